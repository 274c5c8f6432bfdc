/*
 * Tests LineSplitter, which takes a stream in arbitrary reads and emits one line per line feed. It
 * drops a single CR before the line feed, keeps empty lines, replaces invalid bytes and emits an
 * unterminated last line on finish.
 */
#include "service/hub/process/line_splitter.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tessarn {
namespace {

std::vector<std::string> split(const std::vector<std::string>& pieces) {
    LineSplitter splitter;
    std::vector<std::string> lines;
    const auto emit = [&](std::string line) { lines.push_back(std::move(line)); };
    for (const auto& piece : pieces) splitter.feed(piece, emit);
    // finish is what produces the unterminated last lines the cases expect.
    splitter.finish(emit);
    return lines;
}

struct SplitCase {
    const char* name;
    std::vector<std::string> pieces;  // as the reads deliver them
    std::vector<std::string> lines;
};

TEST(LineSplitter, CutsLinesAndRemovesTerminators) {
    const std::string long_line(20000, 'x');
    // A CR ends nothing by itself, and only one CR is removed before a line feed. A character
    // split across reads stays whole, while one cut short by the line end is replaced.
    const SplitCase cases[] = {
        {"CR LF and LF", {"a\r\nb\n"}, {"a", "b"}},
        {"empty line kept, last line unterminated", {"a\n\nb"}, {"a", "", "b"}},
        {"only one CR removed", {"a\r\r\n"}, {"a\r"}},
        {"lone CR does not end a line", {"a\rb\n"}, {"a\rb"}},
        {"unterminated last line", {"abc"}, {"abc"}},
        {"unterminated last line keeps its CR", {"abc\r"}, {"abc\r"}},
        {"nothing", {}, {}},
        {"empty reads", {"", ""}, {}},
        {"one empty line", {"\n"}, {""}},
        {"line feed in a later read", {"abc", "\n"}, {"abc"}},
        {"CR and LF in different reads", {"a\r", "\nb\n"}, {"a", "b"}},
        {"line over several reads", {"ab", "c", "d\nef", "g\n"}, {"abcd", "efg"}},
        {"line longer than the read buffer",
         {long_line.substr(0, 8192), long_line.substr(8192, 8192), long_line.substr(16384) + "\n"},
         {long_line}},
        {"invalid byte replaced, later lines kept", {"a\n\xFF\nb\n"}, {"a", "\xEF\xBF\xBD", "b"}},
        {"character split across reads stays whole", {"\xE2\x82", "\xAC\n"}, {"\xE2\x82\xAC"}},
        {"truncated character before LF replaced", {"x\xE2\x82\r\n"}, {"x\xEF\xBF\xBD"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(split(c.pieces), c.lines) << c.name;
    }
}

TEST(LineSplitter, GivesTheSameLinesWhateverTheReadSizes) {
    const std::string stream = "one\r\ntwo\n\nthr\xC3\xA9\xE2\x82\xAC\rx\nlast";
    const std::vector<std::string> whole = split({stream});
    ASSERT_EQ(whole, (std::vector<std::string>{"one", "two", "", "thr\xC3\xA9\xE2\x82\xAC\rx", "last"}));
    // Every read size from 1 byte upward is tried, so a CR LF pair and each multi-byte character
    // get cut at every position.
    for (std::size_t size = 1; size < stream.size(); ++size) {
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at < stream.size(); at += size) pieces.push_back(stream.substr(at, size));
        EXPECT_EQ(split(pieces), whole) << "reads of " << size << " bytes";
    }
}

}  // namespace
}  // namespace tessarn
