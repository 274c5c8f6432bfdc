/*
 * Implements Sha256 over OpenSSL's EVP digest interface. The constructor allocates and initialises
 * a context, update feeds it bytes, and finish writes the 32-byte digest; any library failure ends
 * the process through fail_fast.
 */
#include "platform/sha256.hpp"

#include <openssl/evp.h>

#include "platform/fail_fast.hpp"

namespace tessarn::platform {

namespace {

struct ContextFree {
    void operator()(EVP_MD_CTX* context) const noexcept { EVP_MD_CTX_free(context); }
};

}  // namespace

struct Sha256::State {
    // A null result from EVP_MD_CTX_new is caught by the constructor's check.
    std::unique_ptr<EVP_MD_CTX, ContextFree> context{EVP_MD_CTX_new()};
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
    if (!state_->context || EVP_DigestInit_ex(state_->context.get(), EVP_sha256(), nullptr) != 1) {
        fail_fast("SHA-256 cannot be started");
    }
}

Sha256::~Sha256() = default;
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::update(std::span<const std::byte> bytes) {
    if (EVP_DigestUpdate(state_->context.get(), bytes.data(), bytes.size()) != 1) {
        fail_fast("SHA-256 update failed");
    }
}

Sha256::Digest Sha256::finish() {
    Digest digest{};
    unsigned int length = 0;
    // The length check rejects any digest that does not fill the fixed 32-byte array.
    if (EVP_DigestFinal_ex(state_->context.get(), digest.data(), &length) != 1 ||
        length != DIGEST_SIZE) {
        fail_fast("SHA-256 finish failed");
    }
    return digest;
}

}  // namespace tessarn::platform
