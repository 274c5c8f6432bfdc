/*
 * Byte-level UTF-8 helpers for the JSON reader, sharing no state. is_valid_utf8 walks the bytes
 * with an eight-byte ASCII fast path and a per-sequence check of the lead and second byte.
 * append_utf8 encodes one code point. quote_for_message escapes control characters for error text,
 * with append_braced_hex as its helper.
 */
#include "service/hub/api/json_text.hpp"

#include <cstdint>
#include <cstring>

namespace tessarn {

namespace {

// One bit per byte of a 64-bit word: a word ANDed with it is zero only when all eight bytes are
// below 0x80.
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;
constexpr std::size_t WORD = sizeof(std::uint64_t);

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

bool is_valid_utf8(std::string_view bytes) noexcept {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        // Plain ASCII runs dominate real paths and arguments: take them a
        // word at a time.
        if (i + WORD <= n) {
            std::uint64_t word;
            // memcpy reads the eight bytes with no alignment requirement on p + i.
            std::memcpy(&word, p + i, WORD);
            if ((word & HIGH_BITS) == 0) {
                i += WORD;
                continue;
            }
        }
        // Reached when fewer than eight bytes remain or the word held a non-ASCII byte. One ASCII
        // byte is stepped here, and the word test is retried from the next position.
        const unsigned char lead = p[i];
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The ranges of the second byte exclude overlong forms, surrogates and
        // code points above U+10FFFF.
        std::size_t length;
        unsigned char second_min = 0x80;
        unsigned char second_max = 0xBF;
        // C0 and C1 are left out because they could only start overlong two-byte forms.
        // Continuation bytes 0x80..0xBF and F5..FF as leads fall to the else branch.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // E0 needs at least A0, or the value would be an overlong form below U+0800. ED is
            // capped at 9F because ED A0..BF encode U+D800..U+DFFF, so ED A0 80 is rejected.
            if (lead == 0xE0) second_min = 0xA0;
            if (lead == 0xED) second_max = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            // F0 needs at least 90 to exclude overlong forms below U+10000, and F4 is capped at 8F
            // to stay within U+10FFFF.
            if (lead == 0xF0) second_min = 0x90;
            if (lead == 0xF4) second_max = 0x8F;
        } else {
            return false;
        }
        // A sequence cut off by the end of the input, such as a lone C3 as the last byte, fails
        // here before any byte past n is read.
        if (n - i < length) return false;
        if (p[i + 1] < second_min || p[i + 1] > second_max) return false;
        for (std::size_t k = 2; k < length; ++k) {
            if (!is_continuation(p[i + k])) return false;
        }
        i += length;
    }
    return true;
}

// The length is chosen from the value. U+00E9 is below 0x800, so it gives 0xC0 | (0xE9 >> 6) = C3,
// then 0x80 | 0x29 = A9. The value is not checked against the header's precondition.
void append_utf8(std::string& out, char32_t code_point) {
    const auto cp = static_cast<std::uint32_t>(code_point);
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

void append_braced_hex(std::string& out, std::uint32_t code_point) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    char digits[8];
    int count = 0;
    // Digits are collected least significant first and written back in reverse. The do-while makes
    // zero give one digit, and eight slots cover all 32 bits.
    do {
        digits[count++] = DIGITS[code_point & 0xF];
        code_point >>= 4;
    } while (code_point != 0);
    out += "\\u{";
    while (count > 0) out += digits[--count];
    out += '}';
}

}  // namespace

std::string quote_for_message(std::string_view text) {
    std::string out;
    // Only a lower bound: each escape adds bytes, and the string grows past it.
    out.reserve(text.size() + 2);
    out += '"';
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char byte = p[i];
        // The named escapes are tried first. NUL, tab, LF and CR would otherwise meet the control
        // test below.
        switch (byte) {
            case '\0': out += "\\0"; continue;
            case '\t': out += "\\t"; continue;
            case '\n': out += "\\n"; continue;
            case '\r': out += "\\r"; continue;
            case '"': out += "\\\""; continue;
            case '\\': out += "\\\\"; continue;
            default: break;
        }
        if (byte < 0x20 || byte == 0x7F) {
            append_braced_hex(out, byte);
        } else if (byte == 0xC2 && i + 1 < n && p[i + 1] >= 0x80 && p[i + 1] <= 0x9F) {
            // U+0080..U+009F, the C1 controls, are the two-byte forms C2 80..C2 9F.
            append_braced_hex(out, p[i + 1]);
            ++i;
        } else {
            // Any other byte, including the tail of a multi-byte sequence, is copied as is,
            // relying on the input being valid UTF-8.
            out += static_cast<char>(byte);
        }
    }
    out += '"';
    return out;
}

}  // namespace tessarn
