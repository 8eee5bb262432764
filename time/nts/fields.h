// The NTP extension fields NTS adds (RFC 8915 section 5): Unique
// Identifier, NTS Cookie, Cookie Placeholder, and the Authenticator that
// carries the encrypted fields. The fields' framing is NTP's (ntpproto.h).
#pragma once

#include "ntpproto.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace nts {

using Bytes = std::vector<std::uint8_t>;

enum FieldType : std::uint16_t {
    kUniqueIdentifier = 0x0104,
    kNtsCookie = 0x0204,
    kCookiePlaceholder = 0x0304,
    kAuthenticator = 0x0404,
};

// Where `field`, parsed out of `packet`, starts in it.
inline std::size_t fieldStart(std::span<const std::uint8_t> packet, const ntp::ExtensionField& field) {
    return static_cast<std::size_t>(field.value.data() - packet.data()) - 4;
}

// An Authenticator field's body: nonce and ciphertext lengths, each part
// padded to 4 bytes, then any padding.
struct AuthenticatorBody {
    std::span<const std::uint8_t> nonce;
    std::span<const std::uint8_t> ciphertext;
};
std::optional<AuthenticatorBody> readAuthenticator(std::span<const std::uint8_t> body);
Bytes authenticatorBody(std::span<const std::uint8_t> nonce, std::span<const std::uint8_t> ciphertext);

}  // namespace nts
