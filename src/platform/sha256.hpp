#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace tessarn::platform {

// A streaming SHA-256 computation (FIPS 180-4) backed by the system's crypto
// library, which uses the processor's SHA instructions where present:
// OpenSSL's EVP interface on POSIX, CNG (BCrypt) on Windows.
// One computation per object; not shared between threads. Running out of
// memory or a failure of the library is fatal (the process ends).
class Sha256 {
public:
    static constexpr std::size_t DIGEST_SIZE = 32;
    using Digest = std::array<std::uint8_t, DIGEST_SIZE>;

    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;

    void update(std::span<const std::byte> bytes);
    // Ends the computation; the object must not be used afterwards.
    Digest finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace tessarn::platform
