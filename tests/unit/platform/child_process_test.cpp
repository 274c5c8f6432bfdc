/*
 * Spawns the demo child through the platform layer and checks how its end is reported. A child
 * stopped by terminate must give terminated_status of the code passed in. A child that exited by
 * itself must give its own exit code. Each test gets a fresh child from spawn_demo, which opens
 * the program, makes a stderr pipe and hands the pipe's write end to the child.
 */
#include "platform/child_process.hpp"

#include <gtest/gtest.h>

#include <string>

#include "service/hub/process/command_line.hpp"
#include "unit/service/hub/process/demo_child.hpp"

namespace tessarn::platform {
namespace {

OsResult<ChildProcess> spawn_demo(const std::string& script) {
    auto program = ProgramFile::open(test::demo_program());
    EXPECT_TRUE(program);
    auto pipe = create_stderr_pipe();
    EXPECT_TRUE(pipe);
    const std::string command_line = *build_command_line(test::demo_program(), script);
    return spawn_child(*program, {test::demo_program(), command_line, script}, std::move(pipe->write_end));
}

TEST(ChildProcess, ATerminatedChildEndsWithTheStopStatus) {
    auto child = spawn_demo("sleep 60000");
    ASSERT_TRUE(child);
    // A live child must accept termination with result 0, and its status must equal
    // terminated_status(1), not a plain exit code of 1.
    EXPECT_EQ(child->terminate(1), 0);
    const auto status = child->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, terminated_status(1));
}

TEST(ChildProcess, AChildThatEndedByItselfCanStillBeStoppedAndReportsItsExitCode) {
    auto child = spawn_demo("exit 7");
    ASSERT_TRUE(child);
    const auto status = child->wait();
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 7U);
    // The system may refuse the termination of an ended process; either way
    // it must not hang or crash.
    (void)child->terminate(1);
}

}  // namespace
}  // namespace tessarn::platform
