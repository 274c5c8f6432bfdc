// A service built to allow a file that is not an executable image: the file
// passes the verification, and the failed process creation reaches the
// client and the log as the system's error text.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../harness.hpp"

namespace tessarn::e2e {
namespace {

TEST(NotAnExecutable, TheVerifiedFileFailsToStartWithTheSystemsErrorText) {
    const std::string expected = std::string(std::strerror(ENOEXEC)) + " (os error " + std::to_string(ENOEXEC) + ")";
    for (Protocol protocol : ALL_PROTOCOLS) {
        SCOPED_TRACE(protocol_name(protocol));
        const HttpReply reply = send(protocol, {"POST", "/start", start_body(TESSARN_NOT_EXECUTABLE, "x"),
                                                {"Content-Type: application/json"}});
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, expected);
        const std::string logs = logs_text();
        ASSERT_GE(logs.size(), expected.size() + 1);
        EXPECT_EQ(logs.substr(logs.size() - expected.size() - 1), expected + "\n");
    }
}

}  // namespace
}  // namespace tessarn::e2e
