#include "service/hub/process/valid_utf8.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace tessarn {

namespace {

constexpr std::string_view REPLACEMENT = "\xEF\xBF\xBD";

// The length of the well-formed sequence starting at `i`, or 0 when it is
// ill-formed; `subpart` then receives the length of its maximal subpart
// (the bytes that one replacement character stands for, at least 1).
std::size_t sequence_length(const std::string& s, std::size_t i, std::size_t& subpart) {
    const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
    const std::uint8_t lead = byte(i);
    std::size_t length;
    std::uint8_t second_low = 0x80;
    std::uint8_t second_high = 0xBF;
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) second_low = 0xA0;   // no overlong forms
        if (lead == 0xED) second_high = 0x9F;  // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) second_low = 0x90;   // no overlong forms
        if (lead == 0xF4) second_high = 0x8F;  // nothing above U+10FFFF
    } else {
        subpart = 1;
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        const std::uint8_t low = k == 1 ? second_low : 0x80;
        const std::uint8_t high = k == 1 ? second_high : 0xBF;
        if (i + k >= s.size() || byte(i + k) < low || byte(i + k) > high) {
            subpart = k;
            return 0;
        }
    }
    return length;
}

}  // namespace

std::string valid_utf8(std::string bytes) {
    std::size_t i = 0;
    std::size_t subpart = 0;
    // Fast path: most lines are valid, and most of their bytes ASCII; scan
    // eight at a time, then sequence by sequence, without copying.
    for (std::uint64_t word; i + sizeof word <= bytes.size(); i += sizeof word) {
        std::memcpy(&word, bytes.data() + i, sizeof word);
        if ((word & 0x8080808080808080ULL) != 0) break;
    }
    while (i < bytes.size()) {
        const std::size_t length = sequence_length(bytes, i, subpart);
        if (length == 0) break;
        i += length;
    }
    if (i == bytes.size()) return bytes;

    std::string out(bytes, 0, i);
    out.reserve(bytes.size() + REPLACEMENT.size());
    while (i < bytes.size()) {
        const std::size_t length = sequence_length(bytes, i, subpart);
        if (length == 0) {
            out += REPLACEMENT;
            i += subpart;
        } else {
            out.append(bytes, i, length);
            i += length;
        }
    }
    return out;
}

}  // namespace tessarn
