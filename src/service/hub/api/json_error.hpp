#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tessarn {

// Where and why the JSON reader stopped. `stop` is the number of input bytes
// the reader had consumed when it stopped; the line and column of the error
// text are computed from it (json_error_text), so the reader never has to
// count lines while it runs.
struct JsonError {
    std::string message;
    std::size_t stop = 0;

    friend bool operator==(const JsonError&, const JsonError&) = default;
};

// The messages of the reader's syntax errors. The texts are part of the
// service's replies and must not change.
namespace json_message {
inline constexpr std::string_view EOF_WHILE_PARSING_LIST = "EOF while parsing a list";
inline constexpr std::string_view EOF_WHILE_PARSING_OBJECT = "EOF while parsing an object";
inline constexpr std::string_view EOF_WHILE_PARSING_STRING = "EOF while parsing a string";
inline constexpr std::string_view EOF_WHILE_PARSING_VALUE = "EOF while parsing a value";
inline constexpr std::string_view EXPECTED_COLON = "expected `:`";
inline constexpr std::string_view EXPECTED_LIST_COMMA_OR_END = "expected `,` or `]`";
inline constexpr std::string_view EXPECTED_OBJECT_COMMA_OR_END = "expected `,` or `}`";
inline constexpr std::string_view EXPECTED_IDENT = "expected ident";
inline constexpr std::string_view EXPECTED_VALUE = "expected value";
inline constexpr std::string_view INVALID_ESCAPE = "invalid escape";
inline constexpr std::string_view INVALID_NUMBER = "invalid number";
inline constexpr std::string_view NUMBER_OUT_OF_RANGE = "number out of range";
inline constexpr std::string_view INVALID_UNICODE_CODE_POINT = "invalid unicode code point";
inline constexpr std::string_view CONTROL_CHARACTER_IN_STRING =
    "control character (\\u0000-\\u001F) found while parsing a string";
inline constexpr std::string_view KEY_MUST_BE_A_STRING = "key must be a string";
inline constexpr std::string_view LONE_LEADING_SURROGATE = "lone leading surrogate in hex escape";
inline constexpr std::string_view UNEXPECTED_END_OF_HEX_ESCAPE = "unexpected end of hex escape";
inline constexpr std::string_view TRAILING_COMMA = "trailing comma";
inline constexpr std::string_view TRAILING_CHARACTERS = "trailing characters";
}  // namespace json_message

// The error as the client reads it: the message, then " at line L column C".
// L counts line feeds before `stop` plus one; C is the number of bytes
// between the last of those line feeds and `stop` (0 right after a line
// feed). `input` is the text the reader was given; `stop` must not exceed its
// size.
std::string json_error_text(std::string_view input, const JsonError& error);

}  // namespace tessarn
