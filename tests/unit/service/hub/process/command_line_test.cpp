/*
 * Tests quote_argument and build_command_line, which turn a program path and one argument into one
 * command line. Fixed cases pin the quoting rules and the refusal of NUL bytes. A round trip then
 * starts the demo child through ProcessHub with generated arguments and checks, from the hex the
 * child logs, that each arrives as exactly one unchanged argument.
 */
#include "service/hub/process/command_line.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "unit/service/hub/process/demo_child.hpp"
#include "service/hub/process/process_hub.hpp"

namespace tessarn {
namespace {

struct QuoteCase {
    const char* name;
    std::string arg;
    std::string written;
};

TEST(QuoteArgument, WritesWhatTheRunTimeParsesBack) {
    // Quotes are added only for a space, a tab or an empty argument, and backslashes are doubled
    // only before a quote or before the closing quote. For a, backslash, quote, b, the one
    // backslash becomes two and a third escapes the quote, giving three.
    const QuoteCase cases[] = {
        {"space quotes", "a b", "\"a b\""},
        {"tab quotes", "a\tb", "\"a\tb\""},
        {"empty is two quotes", "", "\"\""},
        {"quote escaped", "a\"b", "a\\\"b"},
        {"backslash before quote doubled", "a\\\"b", "a\\\\\\\"b"},
        {"two backslashes before quote", "a\\\\\"b", "a\\\\\\\\\\\"b"},
        {"lone quote", "\"", "\\\""},
        {"inner backslashes unchanged", "a\\\\b", "a\\\\b"},
        {"trailing backslash inside quotes doubled", "a b\\", "\"a b\\\\\""},
        {"trailing run inside quotes doubled", "a b\\\\", "\"a b\\\\\\\\\""},
        {"trailing backslash without quotes kept", "ab\\", "ab\\"},
        {"quote and space", "say \"hi\"", "\"say \\\"hi\\\"\""},
        {"other white space does not quote", "a\nb\rc\vd", "a\nb\rc\vd"},
        {"non-ASCII copied", "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC", "\"\xC3\xA9t\xC3\xA9 \xE2\x82\xAC\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(quote_argument(c.arg), c.written) << c.name;
    }
}

TEST(QuoteArgument, RefusesNul) {
    // The length 3 keeps the NUL inside the string, and a NUL in the argument makes
    // build_command_line give no line either.
    EXPECT_EQ(quote_argument(std::string("a\0b", 3)), std::nullopt);
    EXPECT_EQ(build_command_line("C:\\x.exe", std::string("\0", 1)), std::nullopt);
    EXPECT_EQ(NUL_ARGUMENT_TEXT, "nul byte found in provided data");
}

TEST(BuildCommandLine, QuotesThePathAsGivenAndAlwaysAddsOneArgument) {
    // The path is always quoted, even without spaces, and an empty argument still gets its two
    // quotes, so the child sees two arguments.
    EXPECT_EQ(build_command_line("C:\\Program Files\\a.exe", ""), "\"C:\\Program Files\\a.exe\" \"\"");
    EXPECT_EQ(build_command_line("C:\\dir\\", "x y"), "\"C:\\dir\\\" \"x y\"");
    EXPECT_EQ(build_command_line("a.exe", "plain"), "\"a.exe\" plain");
}

// Arguments made of the characters the quoting treats specially, mixed with
// ordinary and non-ASCII ones, in runs.
std::vector<std::string> generated_arguments(std::size_t count) {
    const std::vector<std::string> pieces = {" ",  "\t", "\"", "\\",   "\\\\", "\\\\\\", "a",
                                             "Z",  "-",  "=",  "\xC3\xA9", "\xE2\x82\xAC",
                                             "\xF0\x9F\x98\x80", "'", ";", "%PATH%", "^&|<>"};
    // A fixed seed makes every run generate the same arguments, so a failing index can be
    // reproduced.
    std::mt19937 random(20261215);
    // Hand-picked edge cases come first; the rest are up to eleven random pieces each.
    std::vector<std::string> arguments = {"", " ", "\\", "\"", "\\\"", "a b\\", "a\\\\b", "\"\"", "\\\\ \\\\"};
    while (arguments.size() < count) {
        std::string arg;
        const std::size_t length = random() % 12;
        for (std::size_t i = 0; i < length; ++i) arg += pieces[random() % pieces.size()];
        arguments.push_back(arg);
    }
    return arguments;
}

// The demo child prints the arguments its C run time parsed (and, on
// Windows, says when CommandLineToArgvW disagrees): each generated argument
// must arrive as exactly one argument, unchanged.
TEST(QuoteArgument, RoundTripsThroughTheChildsArgumentParser) {
    ProcessHub hub(test::digest_of(test::demo_program()));
    test::StopAtEnd stop(hub);
    const auto arguments = generated_arguments(200);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        // The demo's `args` reads no further: the rest is the payload.
        const std::string arg = i == 0 ? std::string() : "args" + arguments[i];
        // The marker is pushed before the start so lines_after sees only this case's output.
        const std::string marker = "case " + std::to_string(i);
        hub.log_ring().push(marker);
        ASSERT_EQ(hub.start_program({test::demo_program(), arg}), "");
        const auto text = test::wait_for_logs(hub, [&](const std::string& snapshot) {
            const auto lines = test::lines_after(snapshot, marker);
            return !lines.empty() && lines.back() == "args end";
        });
        // argc, the program name, the argument, the end line: nothing else.
        // (What a sanitizer runtime may print before them is skipped.)
        auto lines = test::lines_after(text, marker);
        while (!lines.empty() && lines.front().rfind("argc ", 0) != 0) lines.erase(lines.begin());
        ASSERT_EQ(lines.size(), 4U) << "argument " << i << ": [" << arg << "]\n"
                                    << ::testing::PrintToString(lines);
        EXPECT_EQ(lines[0], "argc 2") << "argument " << i << ": [" << arg << "]";
        // The argument is compared as hex, so spaces, quotes and line breaks in it cannot blur the
        // log line.
        EXPECT_EQ(lines[2], "arg 1 " + test::hex(arg)) << "argument " << i << ": [" << arg << "]";
    }
}

}  // namespace
}  // namespace tessarn
