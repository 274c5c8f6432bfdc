// The native daemon as a process: a taken port is fatal with its one report.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <string>

#include "harness.hpp"

namespace tessarn::e2e {
namespace {

TEST(ServiceProcess, TakenPortIsFatalWithTheBindReport) {
    if (on_wine()) GTEST_SKIP() << "the Wine service script checks this for the Windows build";
    // The suite's service already holds 127.0.0.1:47890.
    const std::string command = std::string(TESSARN_SERVICE_PATH) + " 2>&1 >/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    std::array<char, 512> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) output += buffer.data();
    const int status = ::pclose(pipe);
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(output,
              "error binding to 127.0.0.1:47890: error creating server listener: "
              "Address already in use (os error 98)\n");
    // The running service is unaffected.
    EXPECT_EQ(send(Protocol::Http11, {"GET", "/ping", std::nullopt, {}}).status, 200);
}

}  // namespace
}  // namespace tessarn::e2e
