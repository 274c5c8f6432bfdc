#pragma once

#include <string>
#include <string_view>

namespace tessarn {

// Text helpers of the JSON reader: the UTF-8 rules for the strings it keeps,
// and the quoted form of a string inside an error message.

// True if `bytes` is well-formed UTF-8: no overlong forms, no encoded
// surrogates (U+D800..U+DFFF), nothing above U+10FFFF, no truncated sequence.
bool is_valid_utf8(std::string_view bytes) noexcept;

// Appends the UTF-8 form of `code_point`, which must be a Unicode scalar value
// (at most U+10FFFF and not a surrogate).
void append_utf8(std::string& out, char32_t code_point);

// `text` (valid UTF-8) between double quotes, for the invalid-type messages:
// \" and \\ for quote and backslash, \0 \t \n \r for those controls, and
// \u{hex} (lower case, no leading zeros) for every other control character
// (U+0000..U+001F, U+007F, U+0080..U+009F). Everything else is copied as is.
std::string quote_for_message(std::string_view text);

}  // namespace tessarn
