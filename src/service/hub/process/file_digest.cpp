/*
 * Streams a file through SHA-256 in chunks of DIGEST_READ_SIZE and renders the digest as lowercase
 * hexadecimal.
 */
#include "service/hub/process/file_digest.hpp"

#include <array>

#include "platform/sha256.hpp"

namespace tessarn {

std::optional<std::string> file_digest(platform::ProgramFile& file) {
    std::array<std::byte, DIGEST_READ_SIZE> buffer;
    platform::Sha256 sha256;
    for (;;) {
        const auto got = file.read(buffer);
        // A failed read drops the partial hash, so no digest is returned, even after earlier reads
        // succeeded.
        if (!got) return std::nullopt;
        if (*got == 0) break;
        sha256.update(std::span<const std::byte>(buffer.data(), *got));
    }
    static constexpr char HEX[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * platform::Sha256::DIGEST_SIZE);
    // Each byte gives two digits, high nibble first. For example, 0xA7 becomes "a7", so the
    // 32-byte digest gives 64 characters.
    for (const std::uint8_t byte : sha256.finish()) {
        text.push_back(HEX[byte >> 4]);
        text.push_back(HEX[byte & 0x0F]);
    }
    return text;
}

}  // namespace tessarn
