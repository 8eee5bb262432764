#include "aessiv.h"

#include <array>
#include <memory>

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>
#include <openssl/rand.h>

namespace nts {

namespace {

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

// Fetched once: fetching is the costly part of a cipher's set-up.
const EVP_CIPHER* siv() {
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "AES-128-SIV", nullptr);
    return cipher;
}

int length(std::size_t n) { return static_cast<int>(n); }

// SIV takes each associated-data string as one update without output; the
// nonce is the last of them.
bool feedHeaders(EVP_CIPHER_CTX* ctx, std::span<const std::uint8_t> associated,
                 std::span<const std::uint8_t> nonce, bool encrypt) {
    auto update = encrypt ? EVP_EncryptUpdate : EVP_DecryptUpdate;
    int ignored = 0;
    if (update(ctx, nullptr, &ignored, associated.data(), length(associated.size())) != 1) return false;
    if (!nonce.empty() && update(ctx, nullptr, &ignored, nonce.data(), length(nonce.size())) != 1) return false;
    return true;
}

using Block = std::array<std::uint8_t, 16>;

struct MacFree {
    void operator()(EVP_MAC_CTX* c) const { EVP_MAC_CTX_free(c); }
};

// AES-CMAC under the first half of the key, as S2V uses it. The key is set
// up once; each further MAC restarts under it.
class Cmac {
public:
    explicit Cmac(const AeadKey& key) {
        static EVP_MAC* mac = EVP_MAC_fetch(nullptr, "CMAC", nullptr);
        if (!mac) return;
        ctx_.reset(EVP_MAC_CTX_new(mac));
        char cipher[] = "AES-128-CBC";
        const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_CIPHER, cipher, 0),
                                     OSSL_PARAM_construct_end()};
        if (ctx_ && EVP_MAC_init(ctx_.get(), key.data(), 16, params) != 1) ctx_.reset();
    }
    bool operator()(std::span<const std::uint8_t> data, Block& out) {
        std::size_t written = 0;
        if (!ctx_ || (used_ && EVP_MAC_init(ctx_.get(), nullptr, 0, nullptr) != 1)) return false;
        used_ = true;
        return EVP_MAC_update(ctx_.get(), data.data(), data.size()) == 1 &&
               EVP_MAC_final(ctx_.get(), out.data(), &written, out.size()) == 1 && written == out.size();
    }

private:
    std::unique_ptr<EVP_MAC_CTX, MacFree> ctx_;
    bool used_ = false;
};

// Doubling in GF(2^128), as S2V defines it.
Block dbl(const Block& in) {
    Block out{};
    for (std::size_t i = 0; i < 16; ++i)
        out[i] = static_cast<std::uint8_t>(in[i] << 1 | (i + 1 < 16 ? in[i + 1] >> 7 : 0));
    if (in[0] & 0x80) out[15] ^= 0x87;
    return out;
}

// The synthetic IV of an empty plaintext (RFC 5297 section 2.4, the case of
// a last string shorter than a block). OpenSSL's SIV computes its tag only
// when it encrypts at least one byte, and every NTS request seals nothing.
std::optional<Block> emptyPlaintextTag(const AeadKey& key, std::span<const std::uint8_t> associated,
                                       std::span<const std::uint8_t> nonce) {
    Cmac cmac(key);
    Block d{}, m{};
    const Block zero{};
    if (!cmac(zero, d)) return std::nullopt;
    const std::span<const std::uint8_t> strings[] = {associated, nonce};
    for (std::size_t n = 0; n < (nonce.empty() ? 1u : 2u); ++n) {
        if (!cmac(strings[n], m)) return std::nullopt;
        d = dbl(d);
        for (std::size_t i = 0; i < 16; ++i) d[i] ^= m[i];
    }
    d = dbl(d);
    d[0] ^= 0x80;  // the empty string padded: 10*
    Block v{};
    if (!cmac(d, v)) return std::nullopt;
    return v;
}

}  // namespace

std::optional<Bytes> sivSeal(const AeadKey& key, std::span<const std::uint8_t> associated,
                             std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> plaintext) {
    if (plaintext.empty()) {
        const auto tag = emptyPlaintextTag(key, associated, nonce);
        if (!tag) return std::nullopt;
        return Bytes(tag->begin(), tag->end());
    }
    if (!siv()) return std::nullopt;
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_EncryptInit_ex2(ctx.get(), siv(), key.data(), nullptr, nullptr) != 1) return std::nullopt;
    if (!feedHeaders(ctx.get(), associated, nonce, true)) return std::nullopt;
    Bytes out(kSivTagSize + plaintext.size() + 1);
    int written = 0;
    if (EVP_EncryptUpdate(ctx.get(), out.data() + kSivTagSize, &written, plaintext.data(),
                          length(plaintext.size())) != 1)
        return std::nullopt;
    int tail = 0;
    if (EVP_EncryptFinal_ex(ctx.get(), out.data() + kSivTagSize + written, &tail) != 1) return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_GET_TAG, kSivTagSize, out.data()) != 1) return std::nullopt;
    out.resize(kSivTagSize + static_cast<std::size_t>(written + tail));
    return out;
}

std::optional<Bytes> sivOpen(const AeadKey& key, std::span<const std::uint8_t> associated,
                             std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> sealed) {
    if (sealed.size() == kSivTagSize) {
        const auto tag = emptyPlaintextTag(key, associated, nonce);
        if (!tag || CRYPTO_memcmp(tag->data(), sealed.data(), kSivTagSize) != 0) return std::nullopt;
        return Bytes{};
    }
    if (!siv() || sealed.size() < kSivTagSize) return std::nullopt;
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx || EVP_DecryptInit_ex2(ctx.get(), siv(), key.data(), nullptr, nullptr) != 1) return std::nullopt;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_AEAD_SET_TAG, kSivTagSize,
                            const_cast<std::uint8_t*>(sealed.data())) != 1)
        return std::nullopt;
    if (!feedHeaders(ctx.get(), associated, nonce, false)) return std::nullopt;
    const auto ciphertext = sealed.subspan(kSivTagSize);
    Bytes out(ciphertext.size() + 1);
    int written = 0;
    if (EVP_DecryptUpdate(ctx.get(), out.data(), &written, ciphertext.data(), length(ciphertext.size())) != 1)
        return std::nullopt;
    int tail = 0;
    if (EVP_DecryptFinal_ex(ctx.get(), out.data() + written, &tail) != 1) return std::nullopt;
    out.resize(static_cast<std::size_t>(written + tail));
    return out;
}

bool randomBytes(std::span<std::uint8_t> out) {
    return RAND_bytes(out.data(), static_cast<int>(out.size())) == 1;
}

}  // namespace nts
