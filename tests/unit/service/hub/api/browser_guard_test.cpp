#include "service/hub/api/browser_guard.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "unit/service/hub/api/fake_control_work.hpp"
#include "service/hub/api/route_request.hpp"

namespace tessarn {
namespace {

// A header left empty stays unset on the request, which differs from an empty value: no Host
// passes, while a Host of "" is refused.
struct Headers {
    std::optional<std::string> host;
    std::optional<std::string> origin;
    std::optional<std::string> sec_fetch_site;
};

TEST(BrowserGuard, RefusesWhatBrowsersSendBeforeAnyRoute) {
    struct Case {
        Headers headers;
        bool refused;
    };
    const Case cases[] = {
        {{}, false},  // HTTP/1.0 without Host, or any native client
        {{"127.0.0.1:47890", {}, {}}, false},
        {{"127.0.0.1", {}, {}}, false},
        {{"localhost:47890", {}, {}}, false},
        {{"localhost", {}, {}}, false},
        {{"localhost", {}, "none"}, false},  // typed into the address bar
        {{"127.0.0.1:47890", "http://127.0.0.1:47890", {}}, true},
        {{{}, "null", {}}, true},
        {{{}, {}, "cross-site"}, true},
        {{{}, {}, "same-origin"}, true},
        {{"attacker.example:47890", {}, {}}, true},  // DNS rebinding
        {{"127.0.0.1:80", {}, {}}, true},
        {{"", {}, {}}, true},
        {{"127.0.0.2", {}, {}}, true},
    };
    for (const Case& c : cases) {
        FakeControlWork work;
        RequestBody body;
        Request request;
        request.method = "POST";
        request.path = "/stop";
        if (c.headers.host) request.host = *c.headers.host;
        if (c.headers.origin) request.origin = *c.headers.origin;
        if (c.headers.sec_fetch_site) request.sec_fetch_site = *c.headers.sec_fetch_site;
        request.body = &body;
        // POST /stop answers 200 when it is not refused, so an allowed case is easy to tell from
        // any 403 or 405.
        const Reply reply = route_request(request, work);
        if (c.refused) {
            EXPECT_EQ(reply.status, 403u);
            EXPECT_EQ(reply.content_type, TEXT_PLAIN_UTF8);
            EXPECT_EQ(reply.body, "Forbidden");
            EXPECT_TRUE(work.calls.empty());
        } else {
            EXPECT_EQ(reply.status, 200u);
            EXPECT_EQ(work.calls.size(), 1u);
        }
    }
}

}  // namespace
}  // namespace tessarn
