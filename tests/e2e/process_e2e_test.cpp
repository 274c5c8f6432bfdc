// The process hub over real sockets: verification, launch, capture and stop
// of the demo child, natively and as the Windows service under Wine.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "../support/hex_text.hpp"
#include "harness.hpp"

namespace tessarn::e2e {
namespace {

using test::hex;

// The found digest expected for the zero-byte file in the digest test.
const std::string EMPTY_DIGEST = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
// SHA-256 of the 4097 bytes (i * 7) mod 256, i = 0..4096.
const std::string DIGEST_4097 = "b3c52c7e3700a51bffe35b5dcfd05884abef711ef800d8e834956e1a1ffc7608";

// Builds the exact refusal text: 56 characters, the found digest, 81 more, the allowed digest and
// a period, so 202 characters with an empty found digest and 266 with a 64-character one.
std::string mismatch(const std::string& found) {
    return "The SHA256 hash of the program requesting execution is: " + found +
           ". The helper program only allows execution of applications with the SHA256 hash: " +
           expected_digest() + ".";
}

// Sends the JSON with an explicit application/json type, over HTTP/1.1 unless another protocol is
// given.
HttpReply start(const std::string& path, const std::string& arg, Protocol protocol = Protocol::Http11) {
    return send(protocol, {"POST", "/start", start_body(path, arg), {"Content-Type: application/json"}});
}

// Starts the demo child and expects the empty reply.
void start_demo(const std::string& arg, Protocol protocol = Protocol::Http11) {
    // A launch answers 200 with an empty body; a failed ASSERT returns only from this helper, so
    // the calling test goes on.
    const HttpReply reply = start(service_path(demo_program()), arg, protocol);
    ASSERT_EQ(reply.status, 200) << reply.error;
    ASSERT_EQ(reply.body, "") << arg;
}

HttpReply stop(Protocol protocol = Protocol::Http11) {
    return send(protocol, {"POST", "/stop", std::nullopt, {}});
}

// Splits on '\n' and keeps a last line that lacks one; a '\n' right after a line's end is skipped,
// so "a\n\nb" gives {"a","b"} while "a\n\n\nb" keeps one empty line. Carriage returns stay.
std::vector<std::string> lines_of(std::string text) {
    std::vector<std::string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = text.find('\n', at);
        lines.push_back(text.substr(at, end - at));
        at = end == std::string::npos ? text.size() : end + 1;
        if (at < text.size() && text[at] == '\n') ++at;
    }
    return lines;
}

bool has_line(const std::string& text, const std::string& line) {
    for (const auto& each : lines_of(text)) {
        if (each == line) return true;
    }
    return false;
}

// Waits up to 30 seconds for a whole line equal to the text; a line that merely contains it does
// not count.
std::string wait_for_line(const std::string& line) {
    return wait_for_logs([&](const std::string& text) { return has_line(text, line); });
}

// True once the log has stayed the same for a while: every child that was
// stopped has gone silent. False while some child still writes.
bool logs_go_quiet() {
    // Polls every 50 ms and restarts the 2-second quiet window whenever the text changes; gives up
    // if no such window occurs within 30 seconds.
    const auto quiet = std::chrono::milliseconds(2000);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string last = logs_text();
    auto since = std::chrono::steady_clock::now();
    while (std::chrono::steady_clock::now() < deadline) {
        pause_briefly();
        std::string now = logs_text();
        if (now != last) {
            last = std::move(now);
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since >= quiet) {
            return true;
        }
    }
    return false;
}

void write_file(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Process : public ::testing::Test {
protected:
    // Stops whatever child a test left running, so the next test starts without one still writing
    // to the log.
    void TearDown() override { stop(); }
};

TEST_F(Process, StartCapturesTheChildsLinesAndStopEndsItOnEveryProtocol) {
    for (Protocol protocol : ALL_PROTOCOLS) {
        SCOPED_TRACE(protocol_name(protocol));
        // A tag distinct per protocol keeps lines of an earlier round from satisfying the waits of
        // a later one, since stops keep the log.
        const std::string tag = hex(protocol_name(protocol));
        start_demo("lines 2 " + tag + ";tick " + tag + "-tick 50 1200", protocol);
        // Once the second tick line is in, both numbered lines must already be there too.
        const std::string text = wait_for_line(tag + "-tick 2");
        EXPECT_TRUE(has_line(text, tag + " 1"));
        EXPECT_TRUE(has_line(text, tag + " 2"));
        const HttpReply stopped = stop(protocol);
        EXPECT_EQ(stopped.status, 200);
        EXPECT_EQ(stopped.body, "");
        EXPECT_TRUE(logs_go_quiet()) << "the child still writes after the stop";
        EXPECT_TRUE(has_line(logs_text(), tag + " 2")) << "a stop keeps the log";
        // A stop with no child running also answers with an empty body.
        EXPECT_EQ(stop(protocol).body, "");
    }
}

TEST_F(Process, ASecondStartStopsTheFirstChild) {
    start_demo("tick first 20 3000");
    wait_for_line("first 1");
    // The second child sleeps after its one line, so a later change to the log could only come
    // from the first child.
    start_demo("say second;sleep 60000");
    wait_for_line("second");
    EXPECT_TRUE(logs_go_quiet()) << "the first child still writes";
}

TEST_F(Process, AMismatchLeavesTheRunningChildAndTheLogAlone) {
    start_demo("say one;sleep 1500;say two;sleep 60000");
    const std::string before = wait_for_line("one");
    const auto directory = scratch_directory("process-mismatch");
    std::string changed = read_file(demo_program());
    // Flipping the lowest bit of the middle byte keeps the size but changes the digest, so the
    // reply is the 266-character form.
    changed[changed.size() / 2] ^= 0x01;
    write_file(directory / "changed.exe", changed);
    const HttpReply reply = start(service_path(directory / "changed.exe"), "say never");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.size(), 266U) << reply.body;
    // The allowed digest ends the message: 64 hex characters and then the final period, so it
    // starts 65 characters from the end.
    EXPECT_EQ(reply.body.find(expected_digest()), reply.body.size() - 65);
    // The refusal leaves the log exactly as it was when "one" arrived, and "two" arriving later
    // shows the child kept running.
    EXPECT_EQ(logs_text(), before);
    EXPECT_TRUE(has_line(wait_for_line("two"), "two")) << "the running child was disturbed";
}

TEST_F(Process, FilesThatAreNotTheProgramGetTheMismatchMessage) {
    const auto directory = scratch_directory("process-digests");
    std::string pattern(4097, '\0');
    for (std::size_t i = 0; i < pattern.size(); ++i) pattern[i] = static_cast<char>((i * 7) % 256);
    write_file(directory / "4097.bin", pattern);
    write_file(directory / "empty.bin", "");
    const std::string before = logs_text();
    // A missing file is reported with an empty found digest (202 characters); the two existing
    // files report their own digests (266).
    const std::pair<std::string, std::string> cases[] = {
        {service_path(directory / "missing.exe"), ""},
        {service_path(directory / "empty.bin"), EMPTY_DIGEST},
        {service_path(directory / "4097.bin"), DIGEST_4097},
    };
    for (const auto& [path, digest] : cases) {
        const HttpReply reply = start(path, "say never");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, mismatch(digest)) << path;
        EXPECT_EQ(reply.body.size(), digest.empty() ? 202U : 266U);
    }
    // None of the three refusals writes to the log.
    EXPECT_EQ(logs_text(), before);
}

TEST_F(Process, AnArgumentWithNulIsRefusedAfterStoppingTheChild) {
    start_demo("tick nul-before 20 3000");
    wait_for_line("nul-before 1");
    const HttpReply reply = start(service_path(demo_program()), std::string("say a\0b", 7));
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "nul byte found in provided data");
    // The refusal still stops the running child first, and its text is also the last log line.
    EXPECT_TRUE(logs_go_quiet()) << "the previous child still writes";
    EXPECT_EQ(lines_of(logs_text()).back(), "nul byte found in provided data");
}

TEST_F(Process, OnlyStandardErrorIsCapturedIncludingAGrandchildsAndInvalidBytesAreReplaced) {
    // Standard output stays out of the log; the grandchild sleeps before writing, so its line
    // comes after "child done".
    start_demo("out not captured;hex 61ff620a;spawn " + hex("sleep 500;say from the grandchild") +
               ";say child done");
    const std::string text = wait_for_line("from the grandchild");
    const auto lines = lines_of(text);
    ASSERT_GE(lines.size(), 3U);
    // The literal is split after \xBD because a hex escape would otherwise swallow the following
    // b; EF BF BD is the UTF-8 form of U+FFFD, the replacement character.
    EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
              (std::vector<std::string>{"a\xEF\xBF\xBD" "b", "child done", "from the grandchild"}));
    EXPECT_FALSE(has_line(text, "not captured"));
}

TEST_F(Process, TheChildHoldsNoDescriptorOfTheService) {
    // The request's own connection is open in the service while it starts
    // the child.
    start_demo("say fds-next;fds");
    // Waits until the last line starts with "fds:"; the exact "fds:" then means the report lists
    // nothing after its prefix.
    const std::string text = wait_for_logs([](const std::string& logs) {
        const auto lines = lines_of(logs);
        return !lines.empty() && lines.back().rfind("fds:", 0) == 0;
    });
    EXPECT_EQ(lines_of(text).back(), "fds:");
}

// Another process keeps replacing the file at the path with the program or
// with a copy that differs in its variant marker: a start either refuses or
// runs the program whose digest it checked.
TEST_F(Process, ReplacingTheFileDuringStartsNeverRunsAnUnverifiedFile) {
    if (on_wine()) {
        GTEST_SKIP() << "Wine's share modes do not bind renames made by Linux processes; "
                        "the unit tests run this race with a Windows process under Wine";
    }
    const auto directory = scratch_directory("process-race");
    const std::string allowed = read_file(demo_program());
    // The impostor differs only in the last character of each occurrence of this marker, so its
    // digest differs from the allowed one.
    const std::string marker = "tessarn-demo-variant:A";
    std::string impostor = allowed;
    ASSERT_NE(impostor.find(marker), std::string::npos);
    for (std::size_t at = impostor.find(marker); at != std::string::npos; at = impostor.find(marker, at + 1)) {
        impostor[at + marker.size() - 1] = 'B';
    }
    const auto path = directory / "program.exe";
    const auto executable = std::filesystem::perms::owner_all;
    write_file(path, allowed);
    std::filesystem::permissions(path, executable, std::filesystem::perm_options::add);

    std::atomic<bool> done{false};
    // Alternates impostor and allowed copies under two names and renames each over path; rename
    // errors are ignored and the loop simply goes on until done is set.
    std::thread replacer([&] {
        for (int round = 0; !done; ++round) {
            const auto next = directory / ("next-" + std::to_string(round % 2) + ".exe");
            write_file(next, round % 2 == 0 ? impostor : allowed);
            std::filesystem::permissions(next, executable, std::filesystem::perm_options::add);
            std::error_code ignored;
            std::filesystem::rename(next, path, ignored);
        }
    });
    int launched = 0;
    // Up to 20000 attempts to get 10 launches; each attempt is either refused or runs a child.
    for (int i = 0; launched < 10 && i < 20000; ++i) {
        const std::string done_line = "race " + std::to_string(i);
        const HttpReply reply = start(service_path(path), "variant;say " + done_line);
        ASSERT_EQ(reply.status, 200);
        if (!reply.body.empty()) {
            // A refusal is either the 266-character mismatch or the 202-character form with an
            // empty found digest.
            EXPECT_TRUE(reply.body.size() == 266U || reply.body.size() == 202U) << reply.body;
            continue;
        }
        ++launched;
        // The line just before the done line must be the A variant's report, so every launched
        // child is the checked program; k > 0 guarantees such a line exists.
        const auto lines = lines_of(wait_for_line(done_line));
        std::size_t k = 0;
        while (k < lines.size() && lines[k] != done_line) ++k;
        ASSERT_TRUE(k > 0 && k < lines.size());
        EXPECT_EQ(lines[k - 1], "variant tessarn-demo-variant:A");
    }
    done = true;
    replacer.join();
    // Ten launches must happen within the 20000 attempts for the race to count as exercised.
    EXPECT_EQ(launched, 10);
}

}  // namespace
}  // namespace tessarn::e2e
