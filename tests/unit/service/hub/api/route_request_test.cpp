/*
 * Drives route_request with a FakeControlWork and checks the reply for each route. route builds a
 * Request from a Sent value and an in-memory body with no read error. Each test therefore changes
 * only the method, path, content type and body bytes. A route is matched by its first path
 * segment, exactly and with case, and anything after a following slash is ignored. A request that
 * matches no route answers 405 rather than 404, and ping and stop ignore their body.
 */
#include "service/hub/api/route_request.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "unit/service/hub/api/fake_control_work.hpp"

namespace tessarn {
namespace {

struct Sent {
    std::string method;
    std::string path;
    std::optional<std::string> content_type;
    std::string body;
};

Reply route(FakeControlWork& work, const Sent& sent) {
    // The body lives in route's stack frame and the request holds only its address, so it must
    // outlive the route_request call, which it does here.
    RequestBody body{sent.body, std::nullopt};
    Request request;
    request.method = sent.method;
    request.path = sent.path;
    if (sent.content_type) request.content_type = *sent.content_type;
    request.body = &body;
    return route_request(request, work);
}

TEST(RouteRequest, PingAnswersTheDigestWhateverFollowsTheFirstSegment) {
    // "ping" without a leading slash is routed like "/ping", and the body "ignored" must not
    // change the digest reply.
    for (const char* path : {"/ping", "/ping/", "/ping/x/y", "ping"}) {
        FakeControlWork work;
        const Reply reply = route(work, {"GET", path, std::nullopt, "ignored"});
        EXPECT_EQ(reply.status, 200u) << path;
        EXPECT_EQ(reply.content_type, TEXT_PLAIN_UTF8);
        EXPECT_EQ(reply.body, work.digest);
        EXPECT_TRUE(work.calls.empty());
    }
}

TEST(RouteRequest, UnroutedRequestsAreMethodNotAllowed) {
    const Sent cases[] = {
        {"GET", "/PING", {}, ""}, {"GET", "/pingx", {}, ""}, {"GET", "//", {}, ""},
        {"GET", "/", {}, ""},     {"GET", "", {}, ""},       {"HEAD", "/ping", {}, ""},
        {"POST", "/ping", {}, ""}, {"PUT", "/stop", {}, ""}, {"GET", "/stop", {}, ""},
        {"GET", "/start", {}, ""}, {"POST", "/logs", {}, ""}, {"DELETE", "/logs", {}, ""},
        {"post", "/stop", {}, ""},  // methods are case-sensitive
        {"GET", "/%70ing", {}, ""},  // no percent-decoding
    };
    for (const Sent& sent : cases) {
        FakeControlWork work;
        const Reply reply = route(work, sent);
        EXPECT_EQ(reply.status, 405u) << sent.method << " " << sent.path;
        EXPECT_EQ(reply.content_type, TEXT_PLAIN_UTF8);
        EXPECT_EQ(reply.body, "HTTP method not allowed");
        EXPECT_TRUE(work.calls.empty());
    }
}

TEST(RouteRequest, StopAndLogsCallTheirWork) {
    FakeControlWork work;
    const Reply stop = route(work, {"POST", "/stop", std::nullopt, "x"});
    EXPECT_EQ(stop.status, 200u);
    EXPECT_EQ(stop.content_type, TEXT_PLAIN_UTF8);
    // The fake's stop_child returns an empty string, which becomes the empty body of the 200.
    EXPECT_EQ(stop.body, "");

    const Reply logs = route(work, {"GET", "/logs/more", std::nullopt, ""});
    EXPECT_EQ(logs.status, 200u);
    // Logs answer with the TEXT_PLAIN constant rather than TEXT_PLAIN_UTF8, which the other routes
    // use, and "/logs/more" still reaches the logs route.
    EXPECT_EQ(logs.content_type, TEXT_PLAIN);
    EXPECT_EQ(logs.body, work.logs);
    // calls keeps its order across both requests because they share one fake.
    EXPECT_EQ(work.calls, (std::vector<std::string>{"stop", "logs"}));
}

TEST(RouteRequest, StartPassesTheDecodedBodyToTheWork) {
    FakeControlWork work;
    // The raw string holds the JSON escape of two backslashes, which decodes to the single
    // backslash that the C++ literal in StartParams also holds.
    const Reply reply = route(work, {"POST", "/start/extra", "application/json",
                                     R"({"path":"C:\\p.exe","arg":"-d"})"});
    EXPECT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.content_type, TEXT_PLAIN_UTF8);
    EXPECT_EQ(reply.body, "started");
    ASSERT_EQ(work.started.size(), 1u);
    EXPECT_EQ(work.started[0], (StartParams{"C:\\p.exe", "-d"}));
}

TEST(RouteRequest, RefusedStartBodiesBeatTheMethodRefusals) {
    struct Case {
        Sent sent;
        unsigned status;
        std::string body;
    };
    // Although POST /start is the right route, a refused body still decides the reply. Without a
    // content type the body is decoded anyway, so an empty body fails at column 0, and "{}" lacks
    // path at column 2, its closing brace.
    const Case cases[] = {
        {{"POST", "/start", "text/plain", R"({"path":"a","arg":"b"})"}, 415,
         "The request's content-type is not supported"},
        {{"POST", "/start", std::nullopt, ""}, 400,
         "Request body deserialize error: EOF while parsing a value at line 1 column 0"},
        {{"POST", "/start", "application/json", "{}"}, 400,
         "Request body deserialize error: missing field `path` at line 1 column 2"},
    };
    for (const Case& c : cases) {
        FakeControlWork work;
        const Reply reply = route(work, c.sent);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.content_type, TEXT_PLAIN_UTF8);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_TRUE(work.calls.empty());
    }
}

TEST(RouteRequest, UnreadableStartBodyNamesTheReadError) {
    FakeControlWork work;
    // A read error is set and the content type left unset, so the read error is reported and the
    // empty bytes are never decoded.
    RequestBody body{"", std::string("bad chunk")};
    Request request;
    request.method = "POST";
    request.path = "/start";
    request.body = &body;
    const Reply reply = route_request(request, work);
    EXPECT_EQ(reply.status, 400u);
    EXPECT_EQ(reply.body, "Request body read error: bad chunk");
}

}  // namespace
}  // namespace tessarn
