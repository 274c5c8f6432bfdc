#include "platform/sha256.hpp"

#include <windows.h>
#include <bcrypt.h>

#include "platform/fail_fast.hpp"

namespace tessarn::platform {

namespace {

// The algorithm provider is opened once for the process and never closed;
// CNG allows one provider to serve hash objects on many threads.
BCRYPT_ALG_HANDLE sha256_provider() {
    static const BCRYPT_ALG_HANDLE provider = [] {
        BCRYPT_ALG_HANDLE handle = nullptr;
        if (!BCRYPT_SUCCESS(::BCryptOpenAlgorithmProvider(&handle, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) {
            fail_fast("SHA-256 provider cannot be opened");
        }
        return handle;
    }();
    return provider;
}

struct HashDestroy {
    void operator()(void* hash) const noexcept { ::BCryptDestroyHash(static_cast<BCRYPT_HASH_HANDLE>(hash)); }
};

}  // namespace

struct Sha256::State {
    // Owned by the hash object; CNG allocates it itself when none is given.
    std::unique_ptr<void, HashDestroy> hash;
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    BCRYPT_HASH_HANDLE hash = nullptr;
    if (!BCRYPT_SUCCESS(::BCryptCreateHash(sha256_provider(), &hash, nullptr, 0, nullptr, 0, 0))) {
        fail_fast("SHA-256 cannot be started");
    }
    state_->hash.reset(hash);
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::span<const std::byte> bytes) {
    // BCryptHashData takes a ULONG length; the callers' pieces are far smaller.
    auto* data = reinterpret_cast<PUCHAR>(const_cast<std::byte*>(bytes.data()));
    if (!BCRYPT_SUCCESS(::BCryptHashData(state_->hash.get(), data, static_cast<ULONG>(bytes.size()), 0))) {
        fail_fast("SHA-256 update failed");
    }
}

Sha256::Digest Sha256::finish() {
    Digest digest{};
    if (!BCRYPT_SUCCESS(::BCryptFinishHash(state_->hash.get(), digest.data(), DIGEST_SIZE, 0))) {
        fail_fast("SHA-256 finish failed");
    }
    return digest;
}

}  // namespace tessarn::platform
