// NTS key establishment (RFC 8915 section 4) as a client: TLS 1.3 with ALPN
// "ntske/1", the server's certificate checked against the trust store and
// the host name (or address), the request, the answer, and the two keys from
// the TLS exporter. Blocking, with one deadline for the whole (every address
// of the name in turn, TLS, the answer): callers run it off the
// user-interface thread. A server that resets the connection ends it with
// an error, never a SIGPIPE.
#pragma once

#include "session.h"

#include <cstdint>
#include <string>

namespace nts {

constexpr std::uint16_t kDefaultKePort = 4460;
constexpr std::uint16_t kDefaultNtpPort = 123;

struct KeSettings {
    std::string host;
    std::uint16_t port = kDefaultKePort;
    // Empty: the system's trust store. Otherwise a PEM file of the only
    // authorities trusted.
    std::string caFile;
    // The whole key establishment, connects and answer together.
    int timeoutMs = 10000;
};

// An answer is a few records: 8 cookies of at most kMaxCookieSize and a few
// small ones. Past this it is refused, with this reason.
constexpr std::size_t kMaxAnswerSize = 65536;

enum class KeFailure {
    None,
    Connect,                // no connection (refused, unreachable, unknown host)
    Timeout,                // no answer in time
    CertificateNotTrusted,  // the chain does not lead to a trusted authority
    NameMismatch,           // the certificate is for another name
    Handshake,              // TLS failed otherwise, or no "ntske/1"
    NoCommonAlgorithm,
    ServerError,            // the server's Error record
    Malformed,              // an answer that breaks the rules
};

struct KeOutcome {
    KeFailure failure = KeFailure::None;
    std::string reason;  // one line, for the status line and the host test
    CookieJar jar;
    std::string ntpServer;  // where the NTP requests go
    std::uint16_t ntpPort = kDefaultNtpPort;
    std::string algorithm;    // "AEAD_AES_SIV_CMAC_256"
    std::string certSubject;  // e.g. "CN=time.example.org"
    std::string certExpiry;   // "2027-12-24 16:00:00 UTC"

    bool ok() const { return failure == KeFailure::None; }
};

KeOutcome establishKeys(const KeSettings& settings);
// The same over `fd`, a non-blocking stream socket already connected to the
// server (kept open): the TLS and the exchange alone, SIGPIPE kept away as
// above.
KeOutcome establishKeysOver(const KeSettings& settings, int fd);

}  // namespace nts
