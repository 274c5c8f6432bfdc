/*
 * Checks valid_utf8 against a table of byte strings and the text each should become. Well-formed
 * input, NUL included, passes unchanged, and each ill-formed subpart becomes one replacement
 * character: a truncated sequence gives one, while an overlong, surrogate or out-of-range sequence
 * gives one for each of its bytes.
 */
#include "service/hub/process/valid_utf8.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tessarn {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

struct Case {
    const char* name;
    std::string bytes;
    std::string text;
};

TEST(ValidUtf8, KeepsValidTextAndReplacesEachIllFormedSubpart) {
    const Case cases[] = {
        {"empty", "", ""},
        {"ASCII", "plain text", "plain text"},
        {"two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
        {"highest code point", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
        {"FF", "a\xFF" "b", "a" + R + "b"},
        {"lone continuation", "\x80", R},
        {"truncated three-byte sequence is one", "\xE2\x82", R},
        {"truncated sequence then ASCII", "\xE2\x82x", R + "x"},
        {"truncated four-byte sequence is one", "\xF0\x9F\x98", R},
        {"overlong two bytes", "\xC0\xAF", R + R},
        {"overlong three bytes", "\xE0\x80\xAF", R + R + R},
        {"surrogate", "\xED\xA0\x80", R + R + R},
        {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
        {"invalid after the ASCII fast path", "abcdefghij\xFF", "abcdefghij" + R},
        {"valid character across the fast path's word", "abcdefg\xC3\xA9xyz", "abcdefg\xC3\xA9xyz"},
        {"NUL is valid", std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    // The last cases put an invalid byte or a multibyte character after a run of ASCII, so the
    // ASCII fast path and its hand-over to the byte-wise check are both exercised.
    for (const auto& c : cases) {
        EXPECT_EQ(valid_utf8(c.bytes), c.text) << c.name;
    }
}

}  // namespace
}  // namespace tessarn
