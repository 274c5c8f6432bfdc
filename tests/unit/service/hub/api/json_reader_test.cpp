/*
 * Tests JsonReader, the error-position formatter and the text helpers through the texts they
 * produce. Most cases pass a short input and compare the message that json_error_text builds from
 * a JsonError's message and byte offset. That checks where the reader stopped and how the offset
 * becomes a line and column. A number is either kept, when invalid_type describes the value found
 * where a string was expected, or skipped by skip_value for its syntax only. The JsonText tests
 * cover the shortest plain decimal, quoting for messages and the UTF-8 check those messages rely
 * on.
 */
#include "service/hub/api/json_reader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "service/hub/api/json_error.hpp"
#include "service/hub/api/json_number.hpp"
#include "service/hub/api/json_text.hpp"
#include "unit/support/start_body_cases.hpp"

namespace tessarn {
namespace {

// Every JSONTestSuite parsing document, once as an ignored member (skipped)
// and once where a string is kept (described or rejected).
TEST(JsonReader, JsonTestSuiteCases) { test::check_start_body_cases("jsontestsuite.jsonl"); }

// What the reader says about a value found where a string was expected:
// the description, or the value's own syntax error, with the position.
std::string invalid_type_text(const std::string& input) {
    // invalid_type looks at the value at the start of the input and returns either a description
    // of it or that value's own syntax error. For "-7" the error sits at column 2, the length of
    // the input, because the whole number was read.
    JsonReader reader(input);
    return json_error_text(input, reader.invalid_type("a string"));
}

TEST(JsonReader, NumbersInInvalidTypeTexts) {
    // Integers that fit in 64 bits keep their digits, unsigned up to 18446744073709551615 or
    // signed down to -9223372036854775808. One past either limit becomes a double, printed as its
    // shortest round-trip digits followed by zeros, hence the trailing 000. A minus zero, a
    // fraction or an exponent also make a double.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"0", "integer `0`"},
        {"-7", "integer `-7`"},
        {"18446744073709551615", "integer `18446744073709551615`"},
        {"-9223372036854775808", "integer `-9223372036854775808`"},
        // Beyond 64 bits: a double, written in full.
        {"18446744073709551616", "floating point `18446744073709552000`"},
        {"-9223372036854775809", "floating point `-9223372036854776000`"},
        {"-0", "floating point `-0`"},
        {"-0.0e7", "floating point `-0`"},
        {"1E+2", "floating point `100`"},
        {"123.456e2", "floating point `12345.6`"},
        {"2.5e-5", "floating point `0.000025`"},
        {"0.3333333333333333333333", "floating point `0.3333333333333333`"},
        // The nearest double (ties to even), not a truncation of the digits.
        {"9007199254740993.0", "floating point `9007199254740992`"},
        {"1.7976931348623157e308",
         "floating point `17976931348623157" + std::string(292, '0') + "`"},
        // Too small for a double: zero of the number's sign.
        {"1e-400", "floating point `0`"},
        {"-2e-324", "floating point `-0`"},
        {"1e-2147483649", "floating point `0`"},
        {"0e2147483648", "floating point `0`"},
    };
    // The expected column always equals the input length because each number here is valid and
    // read to its end; "1E+2" has 4 bytes, so column 4.
    for (const auto& [input, description] : cases) {
        EXPECT_EQ(invalid_type_text(input),
                  "invalid type: " + description + ", expected a string at line 1 column " +
                      std::to_string(input.size()))
            << input;
    }
}

TEST(JsonReader, NumberErrorsStopWhereTheReaderStopped) {
    // Columns point at the last byte consumed. "1e400" fails at column 5, after the whole
    // exponent, while "1e99999999999" fails at column 12, the tenth exponent digit. A lone "-" or
    // "1." reports EOF at its last byte; a wrong byte after either is an invalid number at that
    // byte's column.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1e400", "number out of range at line 1 column 5"},
        {"-1.8e308", "number out of range at line 1 column 8"},
        {"1" + std::string(400, '0'), "number out of range at line 1 column 401"},
        // An exponent past 32 bits stops at the digit that overflows it.
        {"1e99999999999", "number out of range at line 1 column 12"},
        {"-", "EOF while parsing a value at line 1 column 1"},
        {"-x", "invalid number at line 1 column 2"},
        {"00", "invalid number at line 1 column 2"},
        {"1.", "EOF while parsing a value at line 1 column 2"},
        {"1.x", "invalid number at line 1 column 3"},
        {"1e", "EOF while parsing a value at line 1 column 2"},
        {"1e-", "EOF while parsing a value at line 1 column 3"},
        {"1e-x", "invalid number at line 1 column 4"},
    };
    for (const auto& [input, text] : cases) EXPECT_EQ(invalid_type_text(input), text) << input;
}

// Skipped numbers are checked for syntax only; the end of the input inside
// one is an invalid number rather than the end of a value.
TEST(JsonReader, SkippedNumbersCheckSyntaxOnly) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"1e400", ""},
        {"-123456789012345678901234567890e99999999999", ""},
        {"-", "invalid number at line 1 column 1"},
        {"1.", "invalid number at line 1 column 2"},
        {"1e+", "invalid number at line 1 column 3"},
        {"01", "invalid number at line 1 column 2"},
        {"[1,-]", "invalid number at line 1 column 5"},
    };
    // An empty expected text means skip_value must return no error. Compare the kept-number table,
    // where "1e400" was out of range and "1." an EOF rather than an invalid number.
    for (const auto& [input, text] : cases) {
        JsonReader reader(input);
        const auto error = reader.skip_value();
        EXPECT_EQ(error ? json_error_text(input, *error) : "", text) << input;
    }
}

TEST(JsonReader, SkipValueChecksStructureWithoutRecursion) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"( {"a" : [1, {"b": null}, "\ud800", true, false], "": {}} )", ""},
        // Not checked when skipped: UTF-8, surrogate pairing.
        {"[\"\xff\xfe\", \"\\udc00\\ud800\"]", ""},
        {"[1,]", "expected value at line 1 column 4"},
        {"{\"a\":1,}", "key must be a string at line 1 column 8"},
        {"[1 2]", "expected `,` or `]` at line 1 column 4"},
        {"{\"a\":1 \"b\"}", "expected `,` or `}` at line 1 column 8"},
        {"{\"a\" 1}", "expected `:` at line 1 column 6"},
        {"{\"a\":[}", "expected value at line 1 column 7"},
        {"[\n\"a\\x\"]", "invalid escape at line 2 column 4"},
        {"[\"a\tb\"]", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
        {"[tru]", "expected ident at line 1 column 5"},
        {"[[[", "EOF while parsing a list at line 1 column 3"},
        {"{\"a\":{", "EOF while parsing an object at line 1 column 6"},
        {"  ", "EOF while parsing a value at line 1 column 2"},
    };
    // Like the number cases, an empty expected text requires skip_value to succeed over the whole
    // input.
    for (const auto& [input, text] : cases) {
        JsonReader reader(input);
        const auto error = reader.skip_value();
        EXPECT_EQ(error ? json_error_text(input, *error) : "", text) << input;
    }
}

TEST(JsonReader, KeptStringsAreDecodedAndChecked) {
    struct Case {
        std::string input;  // after the opening quote
        std::string decoded;
        std::string error;
    };
    const std::vector<Case> cases = {
        {R"(plain")", "plain", ""},
        {R"(\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t", ""},
        {R"(\u00e9\u20AC\ud83d\ude00")", "\u00e9\u20ac\U0001F600", ""},
        {"\xf0\x9f\x98\x80 raw\"", "\U0001F600 raw", ""},
        // Invalid UTF-8 is reported at the closing quote, after the escapes.
        {"\xc3(\\n\"", "", "invalid unicode code point at line 1 column 5"},
        {"\xc3(\\q\"", "", "invalid escape at line 1 column 4"},
        {"\xed\xa0\x80\"", "", "invalid unicode code point at line 1 column 4"},
        {R"(\ud800")", "", "unexpected end of hex escape at line 1 column 7"},
        {R"(\udc00")", "", "lone leading surrogate in hex escape at line 1 column 6"},
        {R"(\u12)", "", "EOF while parsing a string at line 1 column 4"},
        {"a\x01\"", "", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 2"},
        {"abc", "", "EOF while parsing a string at line 1 column 3"},
    };
    for (const auto& c : cases) {
        JsonReader reader(c.input);
        std::string scratch;
        std::string_view text;
        const auto error = reader.read_string(scratch, text);
        if (c.error.empty()) {
            // The streamed error->message is evaluated only when the assertion fails, that is only
            // when error holds a value.
            ASSERT_FALSE(error) << c.input << ": " << error->message;
            EXPECT_EQ(text, c.decoded) << c.input;
            // A successful read consumes up to and including the closing quote, which each case
            // puts last, so the offset equals the input length.
            EXPECT_EQ(reader.offset(), c.input.size()) << c.input;
        } else {
            ASSERT_TRUE(error) << c.input;
            EXPECT_EQ(json_error_text(c.input, *error), c.error) << c.input;
        }
    }
}

TEST(JsonReader, ErrorPositionCountsBytesOfTheLine) {
    const std::string input = "ab\r\ncd\n\n\xc3\xa9x";
    EXPECT_EQ(json_error_text(input, JsonError{"m", 0}), "m at line 1 column 0");
    EXPECT_EQ(json_error_text(input, JsonError{"m", 3}), "m at line 1 column 3");
    EXPECT_EQ(json_error_text(input, JsonError{"m", 4}), "m at line 2 column 0");
    EXPECT_EQ(json_error_text(input, JsonError{"m", 8}), "m at line 4 column 0");
    EXPECT_EQ(json_error_text(input, JsonError{"m", 11}), "m at line 4 column 3");
}

TEST(JsonText, ShortestPlainDecimal) {
    // Values print as the shortest round-trip digits in plain positional form, never with an
    // exponent. 1e23 becomes a 1 followed by 23 zeros, and 5e-324 becomes "0." followed by 323
    // zeros and then 5.
    const std::vector<std::pair<double, std::string>> cases = {
        {0.0, "0"},       {-0.0, "-0"},          {1.0, "1"},
        {100.0, "100"},   {1e23, "100000000000000000000000"},
        {0.1, "0.1"},     {-1.5e-7, "-0.00000015"}, {123.456, "123.456"},
        {5e-324, "0." + std::string(323, '0') + "5"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(format_plain_shortest(value), text) << text;
}

TEST(JsonText, QuotedForMessages) {
    EXPECT_EQ(quote_for_message(""), R"("")");
    EXPECT_EQ(quote_for_message("a\"b\\c'd"), R"("a\"b\\c'd")");
    EXPECT_EQ(quote_for_message(std::string("\0\t\n\r\x01\x1f\x7f", 7)),
              R"("\0\t\n\r\u{1}\u{1f}\u{7f}")");
    // C1 controls are escaped; the characters around them are not.
    EXPECT_EQ(quote_for_message("\u007e\u0080\u009f\u00a0\u2028"),
              "\"~\\u{80}\\u{9f}\u00a0\u2028\"");
}

TEST(JsonText, Utf8Validation) {
    // Accepted sequences must be in shortest form, outside the surrogate range, no higher than
    // U+10FFFF and complete. A lead byte whose continuation bytes are missing, or are replaced by
    // ASCII, fails.
    const std::vector<std::pair<std::string, bool>> cases = {
        {"", true},
        {"plain ascii, longer than a word", true},
        {"\xc2\x80\xdf\xbf", true},
        {"\xe0\xa0\x80\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf", true},
        {"\xf0\x90\x80\x80\xf4\x8f\xbf\xbf", true},
        {"\xc0\x80", false},              // overlong
        {"\xc1\xbf", false},              // overlong
        {"\xe0\x9f\xbf", false},          // overlong
        {"\xed\xa0\x80", false},          // surrogate
        {"\xf0\x8f\xbf\xbf", false},      // overlong
        {"\xf4\x90\x80\x80", false},      // above U+10FFFF
        {"\xf5\x80\x80\x80", false},
        {"\x80", false},
        {"abcdefgh\xe2\x82", false},      // truncated after a full word
        {"\xe2\x82(", false},
    };
    for (const auto& [bytes, valid] : cases) EXPECT_EQ(is_valid_utf8(bytes), valid) << bytes;
}

}  // namespace
}  // namespace tessarn
