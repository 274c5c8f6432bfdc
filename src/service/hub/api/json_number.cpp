#include "service/hub/api/json_number.hpp"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace tessarn {

namespace {

constexpr std::uint64_t MAX_U64 = std::numeric_limits<std::uint64_t>::max();
constexpr std::int32_t MAX_EXPONENT = std::numeric_limits<std::int32_t>::max();
// The magnitude of the most negative 64-bit integer, 2^63.
constexpr std::uint64_t MIN_I64_MAGNITUDE = std::uint64_t{1} << 63;

bool is_digit(char c) { return c >= '0' && c <= '9'; }

JsonError error_at(std::string_view message, std::size_t stop) {
    return JsonError{std::string(message), stop};
}

// The error for a byte that was looked at but not consumed: it counts
// towards the position unless the input ended there.
JsonError error_past(std::string_view message, std::size_t pos, std::size_t size) {
    return JsonError{std::string(message), pos < size ? pos + 1 : size};
}

// Decimal exponent of the leading significant digit of a mantissa
// ("-0.00123" -> -2, "123.4" -> 3), before the explicit exponent is applied.
// Only called for a mantissa with a nonzero digit.
std::int64_t leading_digit_exponent(std::string_view mantissa) {
    if (!mantissa.empty() && mantissa.front() == '-') mantissa.remove_prefix(1);
    const std::size_t point = mantissa.find('.');
    const std::string_view whole = mantissa.substr(0, point);
    const std::size_t first_whole = whole.find_first_not_of('0');
    if (first_whole != std::string_view::npos) {
        return static_cast<std::int64_t>(whole.size() - first_whole);
    }
    const std::string_view fraction = mantissa.substr(point + 1);
    return -static_cast<std::int64_t>(fraction.find_first_not_of('0'));
}

}  // namespace

std::variant<JsonNumber, JsonError> read_json_number(std::string_view input, std::size_t& pos) {
    const std::size_t size = input.size();
    const std::size_t start = pos;
    const bool negative = input[pos] == '-';
    if (negative) ++pos;
    if (pos == size) return error_at(json_message::EOF_WHILE_PARSING_VALUE, pos);

    // The whole part. Digits beyond 64 bits make the number a double.
    std::uint64_t significand = 0;
    bool nonzero_digit = false;
    bool is_float = false;
    const char first = input[pos++];
    if (first == '0') {
        if (pos < size && is_digit(input[pos])) {
            return error_past(json_message::INVALID_NUMBER, pos, size);
        }
    } else if (is_digit(first)) {
        significand = static_cast<std::uint64_t>(first - '0');
        nonzero_digit = true;
        for (; pos < size && is_digit(input[pos]); ++pos) {
            const auto digit = static_cast<std::uint64_t>(input[pos] - '0');
            if (is_float) continue;
            if (significand > (MAX_U64 - digit) / 10) {
                is_float = true;
            } else {
                significand = significand * 10 + digit;
            }
        }
    } else {
        return error_at(json_message::INVALID_NUMBER, pos);
    }

    if (pos < size && input[pos] == '.') {
        ++pos;
        const std::size_t fraction_start = pos;
        for (; pos < size && is_digit(input[pos]); ++pos) {
            if (input[pos] != '0') nonzero_digit = true;
        }
        if (pos == fraction_start) {
            return error_past(pos < size ? json_message::INVALID_NUMBER
                                         : json_message::EOF_WHILE_PARSING_VALUE,
                              pos, size);
        }
        is_float = true;
    }
    const std::size_t mantissa_end = pos;

    std::int64_t exponent = 0;
    if (pos < size && (input[pos] == 'e' || input[pos] == 'E')) {
        ++pos;
        bool positive_exponent = true;
        if (pos < size && (input[pos] == '+' || input[pos] == '-')) {
            positive_exponent = input[pos] == '+';
            ++pos;
        }
        if (pos == size) return error_at(json_message::EOF_WHILE_PARSING_VALUE, pos);
        const char lead = input[pos++];
        if (!is_digit(lead)) return error_at(json_message::INVALID_NUMBER, pos);
        std::int32_t magnitude = lead - '0';
        for (; pos < size && is_digit(input[pos]);) {
            const std::int32_t digit = input[pos++] - '0';
            if (magnitude > (MAX_EXPONENT - digit) / 10) {
                // An exponent beyond 32 bits: a nonzero number growing by it
                // cannot be represented (the reader stops at this digit); any
                // other such number is a zero.
                if (nonzero_digit && positive_exponent) {
                    return error_at(json_message::NUMBER_OUT_OF_RANGE, pos);
                }
                while (pos < size && is_digit(input[pos])) ++pos;
                return JsonNumber{negative ? -0.0 : 0.0};
            }
            magnitude = magnitude * 10 + digit;
        }
        exponent = positive_exponent ? magnitude : -static_cast<std::int64_t>(magnitude);
        is_float = true;
    }

    if (!is_float) {
        if (!negative) return JsonNumber{significand};
        if (significand == 0) return JsonNumber{-0.0};
        if (significand <= MIN_I64_MAGNITUDE) {
            // 0 - significand in unsigned arithmetic is the two's complement
            // bit pattern of the negative value, also for 2^63.
            return JsonNumber{static_cast<std::int64_t>(std::uint64_t{0} - significand)};
        }
        return JsonNumber{-static_cast<double>(significand)};
    }
    if (!nonzero_digit) return JsonNumber{negative ? -0.0 : 0.0};

    double value = 0;
    const char* const text = input.data() + start;
    const auto [end, ec] = std::from_chars(text, input.data() + pos, value);
    if (ec == std::errc::result_out_of_range) {
        const std::string_view mantissa(text, mantissa_end - start);
        if (leading_digit_exponent(mantissa) + exponent > 0) {
            return error_at(json_message::NUMBER_OUT_OF_RANGE, pos);
        }
        return JsonNumber{negative ? -0.0 : 0.0};
    }
    if (ec != std::errc{} || end != input.data() + pos) {
        // Unreachable for text that passed the syntax checks above.
        return error_at(json_message::INVALID_NUMBER, pos);
    }
    if (std::isinf(value)) return error_at(json_message::NUMBER_OUT_OF_RANGE, pos);
    return JsonNumber{value};
}

std::optional<JsonError> skip_json_number(std::string_view input, std::size_t& cursor) {
    // Works on a local copy of the cursor (written back on every exit) so
    // that the digit loops keep it in a register.
    std::size_t pos = cursor;
    const auto finish = [&](std::optional<JsonError> result) {
        cursor = pos;
        return result;
    };
    const std::size_t size = input.size();
    if (input[pos] == '-') ++pos;

    // At the end of the input the reader sees a NUL byte and does not move.
    const char first = pos < size ? input[pos++] : '\0';
    if (first == '0') {
        if (pos < size && is_digit(input[pos])) {
            return finish(error_past(json_message::INVALID_NUMBER, pos, size));
        }
    } else if (is_digit(first)) {
        while (pos < size && is_digit(input[pos])) ++pos;
    } else {
        return finish(error_at(json_message::INVALID_NUMBER, pos));
    }

    if (pos < size && input[pos] == '.') {
        ++pos;
        const std::size_t fraction_start = pos;
        while (pos < size && is_digit(input[pos])) ++pos;
        if (pos == fraction_start) return finish(error_past(json_message::INVALID_NUMBER, pos, size));
    }
    if (pos < size && (input[pos] == 'e' || input[pos] == 'E')) {
        ++pos;
        if (pos < size && (input[pos] == '+' || input[pos] == '-')) ++pos;
        const char lead = pos < size ? input[pos++] : '\0';
        if (!is_digit(lead)) return finish(error_at(json_message::INVALID_NUMBER, pos));
        while (pos < size && is_digit(input[pos])) ++pos;
    }
    return finish(std::nullopt);
}

std::string describe_json_number(const JsonNumber& number) {
    if (const auto* value = std::get_if<std::uint64_t>(&number)) {
        return "integer `" + std::to_string(*value) + "`";
    }
    if (const auto* value = std::get_if<std::int64_t>(&number)) {
        return "integer `" + std::to_string(*value) + "`";
    }
    return "floating point `" + format_plain_shortest(std::get<double>(number)) + "`";
}

std::string format_plain_shortest(double value) {
    // Shortest round-trip digits in scientific form, "-d.ddde-XX", then
    // written out in full.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value,
                                      std::chars_format::scientific);
    const std::string_view scientific(buffer, static_cast<std::size_t>(result.ptr - buffer));

    std::string out;
    std::size_t i = 0;
    if (scientific[i] == '-') {
        out += '-';
        ++i;
    }
    const std::size_t e = scientific.find('e');
    std::string digits;
    for (; i < e; ++i) {
        if (scientific[i] != '.') digits += scientific[i];
    }
    int exponent = 0;
    std::from_chars(scientific.data() + e + 1 + (scientific[e + 1] == '+' ? 1 : 0),
                    scientific.data() + scientific.size(), exponent);

    // Digits before the decimal point.
    const long point = static_cast<long>(exponent) + 1;
    const auto count = static_cast<long>(digits.size());
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (point >= count) {
        out += digits;
        out.append(static_cast<std::size_t>(point - count), '0');
    } else {
        out.append(digits, 0, static_cast<std::size_t>(point));
        out += '.';
        out.append(digits, static_cast<std::size_t>(point), std::string::npos);
    }
    return out;
}

}  // namespace tessarn
