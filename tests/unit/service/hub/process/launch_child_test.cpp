/*
 * Runs the demo child through ProcessHub and checks what the hub captures and how it stops
 * children. The child's standard error is cut into lines in the hub's log, and a new start first
 * stops the running child. A NUL argument or a file that is no program gives an error text that is
 * also logged, and the child must hold no extra handle of this process.
 */
#include "service/hub/process/launch_child.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/child_process.hpp"
#include "platform/os_error.hpp"
#include "service/hub/process/command_line.hpp"
#include "unit/service/hub/process/demo_child.hpp"
#include "service/hub/process/process_hub.hpp"

namespace tessarn {
namespace {

class LaunchChild : public ::testing::Test {
protected:
    ProcessHub hub{test::digest_of(test::demo_program())};
    // Declared after hub, so it is destroyed first and the child is stopped while the hub still
    // exists.
    test::StopAtEnd stop{hub};

    std::string start(const std::string& arg) { return hub.start_program({test::demo_program(), arg}); }
    std::vector<std::string> lines() { return test::log_lines(hub.logs_snapshot()); }
};

TEST_F(LaunchChild, StartCapturesTheChildsLinesAndStopEndsIt) {
    ASSERT_EQ(start("lines 3;sleep 60000"), "");
    test::wait_for_line(hub, "line 3");
    // Log entries are separated by one extra line feed, which gives this text for three lines.
    EXPECT_EQ(hub.logs_snapshot(), "line 1\n\nline 2\n\nline 3\n");
    EXPECT_EQ(hub.stop_child(), "");
    // A second stop finds no child and still succeeds, and stopping adds nothing to the log.
    EXPECT_EQ(hub.stop_child(), "");
    EXPECT_EQ(hub.logs_snapshot(), "line 1\n\nline 2\n\nline 3\n");
}

TEST_F(LaunchChild, TheStreamIsCutAtLineFeedsWithInvalidBytesReplaced) {
    const std::string long_text(20000, 'x');
    // a CR LF, b CR CR LF, a line with FF, a line longer than the read
    // buffer, and a last line with a CR but no line feed.
    ASSERT_EQ(start("hex 610d0a620d0d0a61ff620a;say " + long_text + ";say after;hex 7a0d"), "");
    // Waiting for the CR-ended last line shows that it was flushed when the stream closed. In the
    // expected lines, b keeps one of its two CRs and the FF becomes the replacement sequence.
    test::wait_for_line(hub, "z\r");
    EXPECT_EQ(lines(), (std::vector<std::string>{"a", "b\r", "a\xEF\xBF\xBD" "b", long_text, "after", "z\r"}));
}

TEST_F(LaunchChild, OnlyStandardErrorIsCaptured) {
    ASSERT_EQ(start("out to standard output;say to standard error"), "");
    test::wait_for_line(hub, "to standard error");
    // Waiting for quiet gives a standard output line time to show up if it were captured.
    EXPECT_TRUE(test::log_goes_quiet(hub));
    EXPECT_EQ(lines(), std::vector<std::string>{"to standard error"});
}

TEST_F(LaunchChild, AGrandchildKeepsTheStreamOpenAndItsLinesAreCaptured) {
    ASSERT_EQ(start("spawn " + test::hex("sleep 500;say from the grandchild") + ";say child done"), "");
    const std::string text = test::wait_for_line(hub, "from the grandchild");
    // The grandchild writes after its parent is done, so its line is captured only if reading goes
    // on after the child ends.
    EXPECT_EQ(test::log_lines(text), (std::vector<std::string>{"child done", "from the grandchild"}));
}

TEST_F(LaunchChild, AnArgumentWithNulStopsThePreviousChildAndIsReportedAndLogged) {
    ASSERT_EQ(start("tick old 20 3000"), "");
    test::wait_for_line(hub, "old 1");
    // The explicit length 7 keeps the NUL in the argument, so the start is refused with
    // NUL_ARGUMENT_TEXT.
    EXPECT_EQ(start(std::string("say a\0b", 7)), NUL_ARGUMENT_TEXT);
    EXPECT_TRUE(test::log_goes_quiet(hub)) << "the previous child still writes";
    EXPECT_EQ(lines().back(), NUL_ARGUMENT_TEXT);
}

TEST_F(LaunchChild, ASecondStartEndsTheFirstChildBeforeTheNewOneRuns) {
    ASSERT_EQ(start("tick first 20 3000"), "");
    test::wait_for_line(hub, "first 1");
    ASSERT_EQ(start("say second;sleep 60000"), "");
    test::wait_for_line(hub, "second");
    // A quiet log shows that the ticking first child was ended rather than left running beside the
    // second.
    EXPECT_TRUE(test::log_goes_quiet(hub)) << "the first child still writes";
}

// Overlapping starts from several threads each stop the child before them:
// after a final stop no child of any of them writes on.
TEST_F(LaunchChild, OverlappingStartsLeaveNoUntrackedChild) {
    std::vector<std::thread> starters;
    for (int i = 0; i < 4; ++i) {
        starters.emplace_back([this, i] {
            for (int round = 0; round < 3; ++round) {
                // Each start must succeed even while other threads start and stop children at the
                // same time.
                EXPECT_EQ(start("tick t" + std::to_string(i) + "-" + std::to_string(round) + " 20 3000"), "");
            }
        });
    }
    for (auto& starter : starters) starter.join();
    EXPECT_EQ(hub.stop_child(), "");
    EXPECT_TRUE(test::log_goes_quiet(hub)) << "a child runs on untracked";
}

TEST_F(LaunchChild, TheChildHoldsNoHandleOfTheServiceBeyondItsStandardOnes) {
    // An inheritable handle (a descriptor without close-on-exec on Linux)
    // open in this process while the child is created.
    const auto directory = test::scratch_directory("handles");
    std::FILE* open_file = std::fopen((directory / "open.txt").string().c_str(), "w");
    ASSERT_NE(open_file, nullptr);
    ASSERT_EQ(start("fds"), "");
    const std::string text = test::wait_for_logs(hub, [](const std::string& snapshot) {
        // The wait ends once the child's report, starting with fds:, is in the log; the file stays
        // open until then.
        return snapshot.rfind("fds:", 0) == 0;
    });
    std::fclose(open_file);
    EXPECT_EQ(text, "fds:\n");
    std::filesystem::remove_all(directory);
}

TEST(LaunchChildFailure, AFileThatIsNoExecutableImageGivesTheSystemsErrorText) {
    const auto directory = test::scratch_directory("not-executable");
    const auto path = directory / "not-a-program.exe";
    test::write_file(path, "this is text, not a program\n");
    // Adding execute permission makes the failure come from the file's content, not from its
    // permissions.
    std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    ProcessHub hub(test::digest_of(path));
    const std::string reply = hub.start_program({path.string(), "x"});
    EXPECT_EQ(reply, platform::os_error_text(platform::NOT_AN_EXECUTABLE_ERROR));
    // The same error text is also the only log entry.
    EXPECT_EQ(hub.logs_snapshot(), reply + "\n");
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace tessarn
