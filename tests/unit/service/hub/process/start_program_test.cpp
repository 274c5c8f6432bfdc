#include "service/hub/process/start_program.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "unit/service/hub/process/demo_child.hpp"
#include "service/hub/process/process_hub.hpp"

namespace tessarn {
namespace {

const std::string EXPECTED = "0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef";
const std::string EMPTY_DIGEST = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

TEST(MismatchMessage, NamesBothDigestsInOneLine) {
    const std::string found = "ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff";
    const std::string message = mismatch_message(found, EXPECTED);
    EXPECT_EQ(message, "The SHA256 hash of the program requesting execution is: " + found +
                           ". The helper program only allows execution of applications with the SHA256 hash: " +
                           EXPECTED + ".");
    EXPECT_EQ(message.size(), 266U);
    EXPECT_EQ(mismatch_message("", EXPECTED).size(), 202U);
    EXPECT_NE(mismatch_message("", EXPECTED).find("is: . The helper program"), std::string::npos);
}

// Files that are not the allowed program, or cannot be read, get the
// mismatch message with their digest (or none) and change nothing.
TEST(StartProgram, RefusesEveryFileButTheAllowedOne) {
    const auto directory = test::scratch_directory("refuse");
    std::string changed = test::read_file(test::demo_program());
    changed[changed.size() / 2] ^= 0x01;
    test::write_file(directory / "changed.exe", changed);
    test::write_file(directory / "empty.exe", "");

    ProcessHub hub(test::digest_of(test::demo_program()));
    hub.log_ring().push("before");
    const std::string expected(hub.expected_digest());
    struct Case {
        const char* name;
        std::string path;
        std::string digest;
    } cases[] = {
        {"missing file", (directory / "missing.exe").string(), ""},
        {"directory", directory.string(), ""},
        {"path with NUL", test::demo_program() + std::string("\0x", 2), ""},
        {"empty file", (directory / "empty.exe").string(), EMPTY_DIGEST},
        {"one byte changed", (directory / "changed.exe").string(), test::digest_of(directory / "changed.exe")},
    };
    for (const auto& c : cases) {
        const std::string reply = hub.start_program({c.path, "say started"});
        EXPECT_EQ(reply, mismatch_message(c.digest, expected)) << c.name;
        EXPECT_EQ(reply.size(), c.digest.empty() ? 202U : 266U) << c.name;
    }
    EXPECT_NE(cases[4].digest, expected);
    EXPECT_EQ(hub.logs_snapshot(), "before\n");
    std::filesystem::remove_all(directory);
}

TEST(StartProgram, AcceptsTheAllowedContentWhereverItLiesAndWhateverItIsCalled) {
    const auto directory = test::scratch_directory("copy");
    const auto copy = directory / "another name.bin";
    std::filesystem::copy_file(test::demo_program(), copy);
    std::filesystem::permissions(copy, std::filesystem::perms::owner_all, std::filesystem::perm_options::add);
    ProcessHub hub(test::digest_of(test::demo_program()));
    test::StopAtEnd stop(hub);
    EXPECT_EQ(hub.start_program({copy.string(), "say from the copy"}), "");
    EXPECT_TRUE(test::has_line(test::wait_for_line(hub, "from the copy"), "from the copy"));
    hub.stop_child();
    std::filesystem::remove_all(directory);
}

TEST(StartProgram, AMismatchLeavesTheRunningChildAndTheLogAlone) {
    ProcessHub hub(test::digest_of(test::demo_program()));
    test::StopAtEnd stop(hub);
    ASSERT_EQ(hub.start_program({test::demo_program(), "say one;sleep 1500;say two;sleep 60000"}), "");
    const std::string before = test::wait_for_line(hub, "one");
    ASSERT_TRUE(test::has_line(before, "one"));

    const auto directory = test::scratch_directory("mismatch");
    test::write_file(directory / "other.exe", "not the program");
    EXPECT_EQ(hub.start_program({(directory / "other.exe").string(), "say never"}).size(), 266U);
    EXPECT_EQ(hub.logs_snapshot(), before);
    // The child was not stopped: it goes on to its next line.
    EXPECT_TRUE(test::has_line(test::wait_for_line(hub, "two"), "two"));
    std::filesystem::remove_all(directory);
}

// Two files of the same build that differ only in their variant marker: the
// allowed one (A) and an impostor (B). Every copy of the marker is changed
// (a debug build may hold more than one).
std::string impostor_of(const std::string& program) {
    const std::string marker = "tessarn-demo-variant:A";
    std::string impostor = program;
    std::size_t found = 0;
    for (std::size_t at = impostor.find(marker); at != std::string::npos; at = impostor.find(marker, at + 1)) {
        impostor[at + marker.size() - 1] = 'B';
        ++found;
    }
    EXPECT_GT(found, 0U);
    return impostor;
}

// While another thread keeps replacing the file at the path with the allowed
// program or the impostor, every start either is refused or runs the
// allowed program: the verified file is the one that runs.
TEST(StartProgram, ReplacingTheFileDuringStartsNeverRunsAnUnverifiedFile) {
    const auto directory = test::scratch_directory("race");
    const std::string allowed = test::read_file(test::demo_program());
    const std::string impostor = impostor_of(allowed);
    const auto path = directory / "program.exe";
    const auto executable = std::filesystem::perms::owner_all;
    test::write_file(path, allowed);
    std::filesystem::permissions(path, executable, std::filesystem::perm_options::add);

    std::atomic<bool> done{false};
    std::thread replacer([&] {
        for (int round = 0; !done; ++round) {
            const auto next = directory / ("next-" + std::to_string(round % 2) + ".exe");
            test::write_file(next, round % 2 == 0 ? impostor : allowed);
            std::filesystem::permissions(next, executable, std::filesystem::perm_options::add);
            std::error_code ignored;  // refused while the service holds the file
            std::filesystem::rename(next, path, ignored);
        }
    });

    ProcessHub hub(test::digest_of(test::demo_program()));
    test::StopAtEnd stop(hub);
    int launched = 0;
    int refused = 0;
    constexpr int LAUNCHES = 20;
    for (int i = 0; launched < LAUNCHES && i < 100000; ++i) {
        const std::string done_line = "done " + std::to_string(i);
        const std::string reply = hub.start_program({path.string(), "variant;say " + done_line});
        if (!reply.empty()) {
            // The impostor's digest, or none where the system refused to open
            // the file while it was being renamed.
            EXPECT_TRUE(reply.size() == 266U || reply.size() == 202U) << reply;
            ++refused;
            continue;
        }
        ++launched;
        const auto lines = test::log_lines(test::wait_for_line(hub, done_line));
        const auto at = std::find(lines.begin(), lines.end(), done_line);
        ASSERT_NE(at, lines.end());
        ASSERT_NE(at, lines.begin());
        EXPECT_EQ(*(at - 1), "variant tessarn-demo-variant:A") << "start " << i;
    }
    done = true;
    replacer.join();
    hub.stop_child();

    EXPECT_EQ(launched, LAUNCHES);
    EXPECT_GT(refused, 0);
    std::filesystem::remove_all(directory);
}

}  // namespace
}  // namespace tessarn
