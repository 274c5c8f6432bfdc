#pragma once

#include <string>
#include <string_view>

namespace tessarn::test {

// Lowercase hex of `bytes`: how tests pass arbitrary bytes and whole scripts
// to the demo child as one plain word.
inline std::string hex(std::string_view bytes) {
    static constexpr char DIGITS[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const unsigned char c : bytes) {
        out.push_back(DIGITS[c >> 4]);
        out.push_back(DIGITS[c & 0x0F]);
    }
    return out;
}

}  // namespace tessarn::test
