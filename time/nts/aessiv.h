// AEAD_AES_SIV_CMAC_256 (RFC 5297, numbered 15 for NTS): a 32-byte key, one
// associated-data string and a nonce; the output is the 16-byte synthetic IV
// followed by the ciphertext.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace nts {

using Bytes = std::vector<std::uint8_t>;
using AeadKey = std::array<std::uint8_t, 32>;

constexpr std::size_t kSivTagSize = 16;

// Empty nonce: the deterministic form (no nonce component), as RFC 5297's
// first example uses.
std::optional<Bytes> sivSeal(const AeadKey& key, std::span<const std::uint8_t> associated,
                             std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> plaintext);
// Empty when the tag does not verify.
std::optional<Bytes> sivOpen(const AeadKey& key, std::span<const std::uint8_t> associated,
                             std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> sealed);

// Fills `out` from OpenSSL's CSPRNG; false when it fails.
bool randomBytes(std::span<std::uint8_t> out);

}  // namespace nts
