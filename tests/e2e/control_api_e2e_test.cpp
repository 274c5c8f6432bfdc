// The Control API over real sockets: every protocol, the route table, the
// refusals, and the connection behaviour a client relies on.

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "harness.hpp"

namespace tessarn::e2e {
namespace {

// Fails unless the header occurs exactly once, matched by name without regard to case through
// header_values, and only then checks its value; a duplicated content-type is a failure, not a
// match.
void expect_one_header(const HttpReply& reply, const std::string& name, const std::string& value) {
    const auto values = reply.header_values(name);
    ASSERT_EQ(values.size(), 1u) << name;
    EXPECT_EQ(values[0], value) << name;
}

// Checks what every reply shares: every header name arrives in lower case, there is exactly one
// date header in the fixed day-name, day, month, year, time GMT form the regex spells out, and,
// except on h2c, exactly one content-length equal to the body's byte count, e.g. "23" for a
// 23-byte body.
void expect_common_headers(Protocol protocol, const HttpReply& reply) {
    for (const auto& [name, value] : reply.headers) {
        for (char c : name) EXPECT_FALSE(c >= 'A' && c <= 'Z') << "header name " << name;
    }
    const auto date = reply.header_values("date");
    ASSERT_EQ(date.size(), 1u);
    EXPECT_TRUE(std::regex_match(date[0], std::regex(R"([A-Z][a-z]{2}, \d\d [A-Z][a-z]{2} \d{4} \d\d:\d\d:\d\d GMT)")))
        << date[0];
    const auto length = reply.header_values("content-length");
    // On h2c the content-length values are looked up but never checked, because the helper returns
    // before the count and value assertions.
    if (protocol == Protocol::H2c) return;
    ASSERT_EQ(length.size(), 1u);
    EXPECT_EQ(length[0], std::to_string(reply.body.size()));
}

TEST(ControlApi, PingNamesTheDigestOnEveryProtocol) {
    for (Protocol protocol : ALL_PROTOCOLS) {
        // The route covers "/ping" and anything below it, with or without a query; all five of
        // these paths must yield the digest, while "/PING" and "/pingx" in the next test must not.
        for (const char* path : {"/ping", "/ping/", "/ping/x", "/ping/x/y", "/ping?x=1"}) {
            SCOPED_TRACE(std::string(protocol_name(protocol)) + " " + path);
            // A std::nullopt body sends no body at all, and the empty header list leaves the
            // request as curl builds it.
            const HttpReply reply = send(protocol, {"GET", path, std::nullopt, {}});
            ASSERT_EQ(reply.error, "");
            EXPECT_EQ(reply.status, 200);
            expect_one_header(reply, "content-type", "text/plain; charset=utf-8");
            expect_common_headers(protocol, reply);
            EXPECT_EQ(reply.body, expected_digest());
        }
    }
}

TEST(ControlApi, UnroutedRequestsAreMethodNotAllowed) {
    // Each pair must be refused with 405, whether the path is unknown, differs only in case, or is
    // known but asked with another method; "//" reaches the service unchanged because send sets
    // CURLOPT_PATH_AS_IS.
    const std::pair<const char*, const char*> cases[] = {
        {"GET", "/PING"}, {"GET", "/pingx"}, {"GET", "//"},     {"GET", "/"},
        {"PUT", "/stop"}, {"POST", "/ping"}, {"GET", "/stop"},  {"GET", "/nothing"},
        {"DELETE", "/logs"}, {"OPTIONS", "/ping"},
    };
    for (Protocol protocol : ALL_PROTOCOLS) {
        for (const auto& [method, path] : cases) {
            SCOPED_TRACE(std::string(protocol_name(protocol)) + " " + method + " " + path);
            const HttpReply reply = send(protocol, {method, path, std::nullopt, {}});
            ASSERT_EQ(reply.error, "");
            EXPECT_EQ(reply.status, 405);
            expect_one_header(reply, "content-type", "text/plain; charset=utf-8");
            expect_common_headers(protocol, reply);
            EXPECT_EQ(reply.body, "HTTP method not allowed");
        }
        // HEAD is a method of its own: refused, and no body comes back.
        EXPECT_EQ(send(protocol, {"HEAD", "/ping", std::nullopt, {}}).status, 405);
    }
}

TEST(ControlApi, StopAndLogsAnswerOnEveryProtocol) {
    for (Protocol protocol : ALL_PROTOCOLS) {
        SCOPED_TRACE(protocol_name(protocol));
        // POST /stop answers 200 with an empty body; this test starts no child before it.
        const HttpReply stop = send(protocol, {"POST", "/stop", std::nullopt, {}});
        EXPECT_EQ(stop.status, 200);
        expect_one_header(stop, "content-type", "text/plain; charset=utf-8");
        expect_common_headers(protocol, stop);
        EXPECT_EQ(stop.body, "");

        // logs_text fetches the same route again over HTTP/1.1, so the two bodies match only if
        // nothing writes to the log between the two requests.
        const HttpReply logs = send(protocol, {"GET", "/logs", std::nullopt, {}});
        EXPECT_EQ(logs.status, 200);
        // Unlike the other routes, the log's content type carries no charset parameter.
        expect_one_header(logs, "content-type", "text/plain");
        expect_common_headers(protocol, logs);
        EXPECT_EQ(logs.body, logs_text());
    }
}

// Each case posts a body to /start and expects the exact status and text. An empty header list
// still gets an empty "Content-Type:" from send, so those bodies reach the JSON parser untyped,
// while text/plain and application/x+json are refused with 415.
TEST(ControlApi, StartBodyRefusals) {
    struct Case {
        std::vector<std::string> headers;
        std::string body;
        long status;
        std::string reply;
    };
    // The parser's messages carry positions: "{}" lacks path at column 2, and the one-element
    // array ["a"] fails at column 5, read as a positional form of the two-field struct.
    const Case cases[] = {
        {{"Content-Type: text/plain"}, start_body("a", "b"), 415,
         "The request's content-type is not supported"},
        {{"Content-Type: application/x+json"}, start_body("a", "b"), 415,
         "The request's content-type is not supported"},
        {{}, "", 400, "Request body deserialize error: EOF while parsing a value at line 1 column 0"},
        {{"Content-Type: application/json"}, "{}", 400,
         "Request body deserialize error: missing field `path` at line 1 column 2"},
        {{}, R"(["a"])", 400,
         "Request body deserialize error: invalid length 1, expected struct StartParams with 2 elements at line 1 column 5"},
    };
    for (Protocol protocol : ALL_PROTOCOLS) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(protocol_name(protocol)) + " " + c.body);
            const HttpReply reply = send(protocol, {"POST", "/start", c.body, c.headers});
            ASSERT_EQ(reply.error, "");
            EXPECT_EQ(reply.status, c.status);
            expect_one_header(reply, "content-type", "text/plain; charset=utf-8");
            EXPECT_EQ(reply.body, c.reply);
        }
    }
}

TEST(ControlApi, StartBodiesOfAnySizeAndFramingAreReadWhole) {
    // A 64 MiB body whose bulk is an ignored member, sent plainly, chunked
    // and with Expect: 100-continue (curl adds it for large bodies); the file
    // does not exist, so the reply is the mismatch message.
    const std::string missing = service_path(scratch_directory("big-body") / "missing.exe");
    // 64 << 20 is 67108864 'x' bytes inside an "x" member. start_body(missing, "") begins with the
    // 8 characters {"path": which substr(8) drops, so the body ends
    // ..."path":"<missing>","arg":""} and stays valid JSON.
    std::string body = "{\"x\":\"" + std::string(64 << 20, 'x') + "\",\"path\":";
    body += start_body(missing, "").substr(8);
    for (Protocol protocol : ALL_PROTOCOLS) {
        for (bool chunked : {false, true}) {
            // Only HTTP/1.1 has chunked coding, so HTTP/1.0 and h2c send the body once with a
            // length and HTTP/1.1 sends it twice.
            if (chunked && protocol != Protocol::Http11) continue;
            SCOPED_TRACE(std::string(protocol_name(protocol)) + (chunked ? " chunked" : ""));
            HttpRequest request{"POST", "/start", body, {}, chunked};
            const HttpReply reply = send(protocol, request);
            ASSERT_EQ(reply.error, "");
            EXPECT_EQ(reply.status, 200);
            // The file is missing, so the mismatch message carries an empty found digest: 138
            // fixed characters plus the 64-character allowed digest make 202.
            EXPECT_EQ(reply.body.size(), 202u) << reply.body;
        }
    }
}

TEST(ControlApi, BrokenChunkedFramingIsAReadError) {
    // The first chunk declares 5 bytes and carries {"pat, but the next size line "zz" is not
    // hexadecimal, so the body cannot be read.
    const std::string request =
        "POST /start HTTP/1.1\r\nHost: 127.0.0.1:47890\r\nTransfer-Encoding: chunked\r\n\r\n"
        "5\r\n{\"pat\r\nzz\r\n";
    const std::string reply = exchange_raw(request);
    // rfind at position 0 only matches at the very start, so this asserts the reply begins with
    // that status line.
    EXPECT_EQ(reply.rfind("HTTP/1.1 400 Bad Request\r\n", 0), 0u) << reply;
    EXPECT_NE(reply.find("\r\n\r\nRequest body read error: "), std::string::npos) << reply;
}

TEST(ControlApi, KeepAliveAndPipelinedRequestsAreAnsweredInOrder) {
    const std::string host = "Host: 127.0.0.1:47890\r\n";
    // Three requests go in one write on one connection; the middle POST /ping must get 405 without
    // closing it, and the last asks for close so exchange_raw sees the peer close instead of
    // waiting out the idle time.
    const std::string pipelined = "GET /ping HTTP/1.1\r\n" + host + "\r\n" +
                                  "POST /ping HTTP/1.1\r\n" + host + "\r\n" +
                                  "GET /logs HTTP/1.1\r\n" + host + "Connection: close\r\n\r\n";
    const std::string reply = exchange_raw(pipelined);
    const auto first = reply.find("HTTP/1.1 200 OK");
    const auto second = reply.find("HTTP/1.1 405 Method Not Allowed");
    // The first and third replies share a status line, so this search starts after first; first <
    // second < third then shows the replies come in request order.
    const auto third = reply.find("HTTP/1.1 200 OK", first + 1);
    ASSERT_NE(first, std::string::npos) << reply;
    ASSERT_NE(second, std::string::npos) << reply;
    ASSERT_NE(third, std::string::npos) << reply;
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_NE(reply.find(expected_digest()), std::string::npos);

    // HTTP/1.0 with keep-alive stays open too.
    const std::string ten = "GET /ping HTTP/1.0\r\nConnection: keep-alive\r\n\r\n"
                            "GET /ping HTTP/1.0\r\n\r\n";
    // The first request asks for keep-alive, so a second 200 OK found after offset 0 shows one
    // connection served both.
    const std::string ten_reply = exchange_raw(ten);
    EXPECT_EQ(ten_reply.find("HTTP/1.0 200 OK"), 0u) << ten_reply;
    EXPECT_NE(ten_reply.find("HTTP/1.0 200 OK", 1), std::string::npos) << ten_reply;
}

TEST(ControlApi, BrowserRequestsAreForbidden) {
    // Each case adds one header: an Origin, a cross-site Sec-Fetch-Site, or a Host naming
    // something other than the loopback address; any one alone makes POST /stop a 403.
    const std::vector<std::string> cases[] = {
        {"Origin: http://127.0.0.1:47890"},
        {"Sec-Fetch-Site: cross-site"},
        {"Host: rebound.example:47890"},
    };
    for (Protocol protocol : {Protocol::Http11, Protocol::H2c}) {
        for (const auto& headers : cases) {
            SCOPED_TRACE(std::string(protocol_name(protocol)) + " " + headers[0]);
            const HttpReply reply = send(protocol, {"POST", "/stop", std::nullopt, headers});
            EXPECT_EQ(reply.status, 403);
            expect_one_header(reply, "content-type", "text/plain; charset=utf-8");
            EXPECT_EQ(reply.body, "Forbidden");
        }
        // Sec-Fetch-Site: none passes, so the refusal depends on that header's value and not on
        // its presence.
        EXPECT_EQ(send(protocol, {"GET", "/ping", std::nullopt, {"Sec-Fetch-Site: none"}}).status, 200);
    }
}

}  // namespace
}  // namespace tessarn::e2e
