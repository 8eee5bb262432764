// What an NTS association holds after key establishment, and the two steps
// of each authenticated NTP exchange: wrapping a request's 48-byte header in
// NTS fields, and checking the reply before anything reads its timestamps.
//
// The cookie jar and keys live only in this object's memory; the keys are
// wiped when it goes. Each cookie is used once; every request asks for
// enough new ones (placeholders) to fill the jar again, and an empty jar
// means a new key establishment.
#pragma once

#include "aessiv.h"

#include <array>
#include <cstdint>
#include <deque>
#include <span>
#include <string>

namespace nts {

constexpr std::size_t kJarCapacity = 8;
// A request's cookie and placeholders together, field headers included:
// 8 cookies of 104 bytes, so that a request (and its reply, which brings
// as many cookies back) stays within one unfragmented datagram.
constexpr std::size_t kCookieBudget = 8 * 108;
// The server's nonce: shorter ones give AES-SIV's nonce no strength
// (chrony refuses them too).
constexpr std::size_t kMinNonceSize = 16;
// How many fields of a cookie of `size` bytes (the cookie itself and its
// placeholders) fit in kCookieBudget.
std::size_t cookieFieldsInBudget(std::size_t size);
constexpr std::size_t kUniqueIdSize = 32;
using UniqueId = std::array<std::uint8_t, kUniqueIdSize>;

class CookieJar {
public:
    CookieJar() = default;
    CookieJar(const CookieJar&) = delete;
    CookieJar& operator=(const CookieJar&) = delete;
    CookieJar(CookieJar&& other) noexcept;
    CookieJar& operator=(CookieJar&& other) noexcept;
    ~CookieJar();

    // A fresh association: keys, the first cookies, and where to send NTP.
    void fill(const AeadKey& c2s, const AeadKey& s2c, std::span<const Bytes> cookies);
    // Forgets keys and cookies.
    void clear();

    bool empty() const { return cookies_.empty(); }
    std::size_t size() const { return cookies_.size(); }
    const AeadKey& c2s() const { return c2s_; }
    const AeadKey& s2c() const { return s2c_; }

    Bytes take();
    void add(Bytes cookie);

private:
    AeadKey c2s_{}, s2c_{};
    std::deque<Bytes> cookies_;
};

// A request ready to send and the identifier its reply must carry.
struct SealedRequest {
    Bytes packet;
    UniqueId id{};
};

// Wraps `header` (an NTP client header) with a Unique Identifier, one cookie
// and placeholders (as many as the jar lacks, within kCookieBudget), sealed by the client-to-server key. Takes a cookie from
// the jar, which must not be empty; empty packet if the random source fails.
SealedRequest sealRequest(CookieJar& jar, std::span<const std::uint8_t> header);

enum class ReplyCheck {
    Authentic,
    Malformed,         // not an NTP packet with well-formed fields
    IdMismatch,        // no Unique Identifier, or not ours (e.g. an old reply replayed)
    NoAuthenticator,   // no Authenticator field
    BadAuthenticator,  // the tag does not verify (altered on the way)
    ShortNonce,        // the server's nonce is shorter than kMinNonceSize
    Refused,           // the server's NTS NAK: it no longer takes our cookies
};

// Checks `reply` against the request with `id`; an authentic reply's new
// cookies go into the jar. An NTS NAK (unauthenticated by nature) empties
// the jar so that the next exchange starts with a new key establishment.
ReplyCheck openReply(CookieJar& jar, std::span<const std::uint8_t> reply, const UniqueId& id);

// A short phrase for the log and tests ("the authenticator does not verify").
std::string describe(ReplyCheck check);

}  // namespace nts
