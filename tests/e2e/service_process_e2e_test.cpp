// The native daemon as a process: a taken port is fatal with its one report.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "harness.hpp"

#include <fcntl.h>

extern char** environ;

namespace tessarn::e2e {
namespace {

TEST(ServiceProcess, TakenPortIsFatalWithTheBindReport) {
    if (on_wine()) GTEST_SKIP() << "the Wine service script checks this for the Windows build";
    // The suite's service already holds 127.0.0.1:47890. A second one gets
    // its standard error on a pipe, read to its end.
    int pipe_ends[2];
    ASSERT_EQ(::pipe2(pipe_ends, O_CLOEXEC), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_ends[1], STDERR_FILENO);
    char* argv[] = {const_cast<char*>(TESSARN_SERVICE_PATH), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, TESSARN_SERVICE_PATH, &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_ends[1]);
    std::string output;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0;) output.append(buffer, n);
    ::close(pipe_ends[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_FALSE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_EQ(output,
              "error binding to 127.0.0.1:47890: error creating server listener: "
              "Address already in use (os error 98)\n");
    // The running service is unaffected.
    EXPECT_EQ(send(Protocol::Http11, {"GET", "/ping", std::nullopt, {}}).status, 200);
}

}  // namespace
}  // namespace tessarn::e2e
