#include "fields.h"

namespace nts {

namespace {

std::uint16_t be16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] << 8 | p[1]); }

void put16(Bytes& out, std::size_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

std::size_t padded(std::size_t n) { return (n + 3) & ~std::size_t{3}; }

}  // namespace

std::optional<AuthenticatorBody> readAuthenticator(std::span<const std::uint8_t> body) {
    if (body.size() < 4) return std::nullopt;
    const std::size_t nonceLength = be16(&body[0]);
    const std::size_t cipherLength = be16(&body[2]);
    const std::size_t noncePadded = padded(nonceLength);
    if (body.size() - 4 < noncePadded || body.size() - 4 - noncePadded < padded(cipherLength))
        return std::nullopt;
    return AuthenticatorBody{body.subspan(4, nonceLength), body.subspan(4 + noncePadded, cipherLength)};
}

Bytes authenticatorBody(std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> ciphertext) {
    Bytes out;
    put16(out, nonce.size());
    put16(out, ciphertext.size());
    out.insert(out.end(), nonce.begin(), nonce.end());
    out.resize(4 + padded(nonce.size()), 0);
    out.insert(out.end(), ciphertext.begin(), ciphertext.end());
    out.resize(4 + padded(nonce.size()) + padded(ciphertext.size()), 0);
    return out;
}

}  // namespace nts
