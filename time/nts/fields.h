// NTP extension fields (RFC 7822) and the four that NTS adds (RFC 8915
// section 5): Unique Identifier, NTS Cookie, Cookie Placeholder, and the
// Authenticator that carries the encrypted fields. A field is a 16-bit type,
// a 16-bit length counting the whole field, and a body padded to 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace nts {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kNtpHeaderSize = 48;

enum FieldType : std::uint16_t {
    kUniqueIdentifier = 0x0104,
    kNtsCookie = 0x0204,
    kCookiePlaceholder = 0x0304,
    kAuthenticator = 0x0404,
};

struct ExtensionField {
    std::uint16_t type = 0;
    std::span<const std::uint8_t> body;  // padding included
    std::size_t offset = 0;              // where the field starts
};

// Appends a field: the body zero-padded to a multiple of 4 and to the
// 16-byte minimum of a field.
void appendExtensionField(Bytes& out, std::uint16_t type, std::span<const std::uint8_t> body);

// The fields of `bytes` from `start` to the end; empty when they do not fill
// it exactly with well-formed fields.
std::optional<std::vector<ExtensionField>> splitExtensionFields(std::span<const std::uint8_t> bytes,
                                                                std::size_t start);

// An Authenticator field's body: nonce and ciphertext lengths, each part
// padded to 4 bytes, then any padding.
struct AuthenticatorBody {
    std::span<const std::uint8_t> nonce;
    std::span<const std::uint8_t> ciphertext;
};
std::optional<AuthenticatorBody> readAuthenticator(std::span<const std::uint8_t> body);
Bytes authenticatorBody(std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> ciphertext);

}  // namespace nts
