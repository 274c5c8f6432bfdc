// A service built to allow a file that is not an executable image: the file
// passes the verification, and the failed process creation reaches the
// client and the log as the system's error text.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "../harness.hpp"

namespace tessarn::e2e {
namespace {

// The launch error text the service under test gives for a file that is no
// program: ENOEXEC natively; under Wine, ERROR_BAD_EXE_FORMAT (193) in the
// words of that Wine's FormatMessageW, read through the os_message tool.
std::string expected_launch_error() {
    if (!on_wine()) {
        return std::string(std::strerror(ENOEXEC)) + " (os error " + std::to_string(ENOEXEC) + ")";
    }
    const auto scratch = scratch_directory("os-message");
    const auto output = scratch / "193.txt";
    // Wine's helper processes keep inherited descriptors: output goes to a
    // file, never to a pipe.
    const std::string command = "wine '" TESSARN_WINDOWS_BIN "/os_message.exe' 193 </dev/null >'" +
                                output.string() + "' 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::ifstream in(output);
    std::string message;
    std::getline(in, message);
    while (!message.empty() && (message.back() == '\r' || message.back() == ' ')) message.pop_back();
    EXPECT_FALSE(message.empty());
    return message + " (os error 193)";
}

TEST(NotAnExecutable, TheVerifiedFileFailsToStartWithTheSystemsErrorText) {
    const std::string expected = expected_launch_error();
    const std::string program = service_path(TESSARN_NOT_EXECUTABLE);
    for (Protocol protocol : ALL_PROTOCOLS) {
        SCOPED_TRACE(protocol_name(protocol));
        const HttpReply reply = send(protocol, {"POST", "/start", start_body(program, "x"),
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
