#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "service/hub/api/json_error.hpp"

namespace tessarn {

// A JSON number as the reader keeps it: a whole number that fits 64 bits as
// an unsigned (non-negative) or signed (negative) integer; anything else,
// including -0 and every number with a fraction or an exponent, as a double.
using JsonNumber = std::variant<std::uint64_t, std::int64_t, double>;

// Reads the number that starts at `pos` (a '-' or a digit; pos < input.size())
// and advances `pos` past it. A double is the correctly rounded value of the
// decimal text; a magnitude too large for a double is "number out of range",
// one too small becomes zero of the number's sign. Errors stop where the
// reader stopped: an unexpected byte is counted, the end of the input is not.
std::variant<JsonNumber, JsonError> read_json_number(std::string_view input, std::size_t& pos);

// Checks the syntax of the number at `pos` (a '-' or a digit) without
// converting it, and advances `pos` past it. Values that are only skipped are
// not checked for range, and the end of the input inside them counts as an
// invalid number.
std::optional<JsonError> skip_json_number(std::string_view input, std::size_t& pos);

// "integer `N`" or "floating point `X`", the description of a number found
// where another type was expected.
std::string describe_json_number(const JsonNumber& number);

// The shortest decimal digits that read back to `value` (finite), written out
// without an exponent: 1e23 -> "100000000000000000000000", -1.5e-7 ->
// "-0.00000015", -0.0 -> "-0".
std::string format_plain_shortest(double value);

}  // namespace tessarn
