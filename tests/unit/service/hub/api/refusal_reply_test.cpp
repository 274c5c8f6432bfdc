/*
 * Tests how the refusals of the four routes fold into one, and how a refusal becomes a reply. In
 * the cases combine must follow these rules: a path mismatch gives way to every other kind, and a
 * wrong method gives way to any body or content-type refusal. Among those, the higher status wins,
 * and a tie goes to the later route. refusal_reply then maps each kind to its status and text; a
 * 404 has an empty body and no content type.
 */
#include "service/hub/api/refusal_reply.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace tessarn {
namespace {

RouteRefusal kind(RefusalKind k, std::string cause = {}) { return RouteRefusal{k, std::move(cause)}; }

// Folds the refusals of the four routes in table order, as the routing does.
RouteRefusal chain(const std::vector<RouteRefusal>& refusals) {
    // front() needs at least one refusal; every case passes two or four.
    RouteRefusal combined = refusals.front();
    for (std::size_t i = 1; i < refusals.size(); ++i) combined = combine(combined, refusals[i]);
    return combined;
}

TEST(RefusalReply, CombiningPicksTheDecidingRefusal) {
    using K = RefusalKind;
    const RouteRefusal path = kind(K::PathMismatch);
    const RouteRefusal method = kind(K::WrongMethod);
    const RouteRefusal media = kind(K::UnsupportedContentType);
    // The two 400 refusals differ only by their cause, so a tie case can show which one survived.
    const RouteRefusal unreadable = kind(K::BodyUnreadable, "early");
    const RouteRefusal undecodable = kind(K::BodyNotDecodable, "late");
    struct Case {
        std::vector<RouteRefusal> refusals;  // ping, start, stop, logs
        RouteRefusal decides;
    };
    const Case cases[] = {
        {{method, path, method, path}, method},      // GET /stop
        {{method, media, method, method}, media},    // 415 beats the 405s
        {{method, undecodable, method, method}, undecodable},
        {{path, path, path, path}, path},            // a lone 404 survives
        {{path, method}, method},                    // 404 loses to everything
        {{method, path}, method},
        {{media, unreadable}, media},                // higher status wins
        {{unreadable, media}, media},
        {{unreadable, undecodable}, undecodable},    // a tie goes to the later route
        {{undecodable, unreadable}, unreadable},
    };
    // EXPECT_EQ compares whole RouteRefusal values, kind and cause together.
    for (const Case& c : cases) EXPECT_EQ(chain(c.refusals), c.decides);
}

TEST(RefusalReply, RepliesCarryStatusTypeAndBody) {
    using K = RefusalKind;
    struct Case {
        RouteRefusal refusal;
        unsigned status;
        bool has_type;
        std::string body;
    };
    const Case cases[] = {
        {kind(K::PathMismatch), 404, false, ""},
        {kind(K::WrongMethod), 405, true, "HTTP method not allowed"},
        {kind(K::UnsupportedContentType), 415, true, "The request's content-type is not supported"},
        {kind(K::BodyUnreadable, "bad chunk"), 400, true, "Request body read error: bad chunk"},
        {kind(K::BodyNotDecodable, "EOF while parsing a value at line 1 column 0"), 400, true,
         "Request body deserialize error: EOF while parsing a value at line 1 column 0"},
    };
    for (const Case& c : cases) {
        // The cause is added after a fixed prefix that tells a failed read from a failed decode,
        // as in "Request body read error: bad chunk".
        const Reply reply = refusal_reply(c.refusal);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_EQ(reply.content_type.has_value(), c.has_type);
        if (c.has_type) {
            EXPECT_EQ(*reply.content_type, TEXT_PLAIN_UTF8);
        }
    }
}

}  // namespace
}  // namespace tessarn
