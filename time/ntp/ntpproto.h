// NTP client mode (RFC 5905, used the SNTPv4 way of RFC 4330): the 48-byte
// header and the extension fields after it, timestamps and their eras, the
// offset and delay of one exchange, the choice among samples, Kiss-o'-Death
// and the checks a reply must pass. Plain C++: no clock, no socket, no Qt.
//
// Instants are nanoseconds since the Unix epoch (what CLOCK_REALTIME gives);
// on the wire they are 64-bit NTP timestamps, 32 bits of seconds since
// 1 January 1900 00:00:00 UTC (modulo 2^32: the era is not sent) and 32 bits
// of fraction. A timestamp names an instant only together with a pivot: the
// instant in the era that puts it within 68 years of the pivot.
//
// The offset and delay come from differences of timestamps taken modulo
// 2^64, so they are right across an era boundary as long as the two clocks
// are less than 68 years apart.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace ntp {

inline constexpr std::uint16_t kPort = 123;
inline constexpr std::size_t kHeaderSize = 48;
// Seconds from 1900-01-01 (the NTP prime epoch) to 1970-01-01.
inline constexpr std::int64_t kUnixEpochIn1900 = 2208988800LL;
inline constexpr std::int64_t kNanosPerSecond = 1000000000LL;

struct Timestamp {
    std::uint32_t seconds = 0;
    std::uint32_t fraction = 0;

    std::uint64_t raw() const { return (std::uint64_t{seconds} << 32) | fraction; }
    static Timestamp fromRaw(std::uint64_t raw) {
        return {static_cast<std::uint32_t>(raw >> 32), static_cast<std::uint32_t>(raw)};
    }
    bool isZero() const { return seconds == 0 && fraction == 0; }
    friend bool operator==(const Timestamp&, const Timestamp&) = default;
};

// An instant (Unix nanoseconds) as an NTP timestamp, seconds modulo 2^32.
Timestamp toTimestamp(std::int64_t unixNanos);
// The instant a timestamp names in the era nearest to `pivotUnixNanos`.
std::int64_t toUnixNanos(Timestamp t, std::int64_t pivotUnixNanos);

enum class Mode : std::uint8_t { Client = 3, Server = 4 };

struct Header {
    std::uint8_t leap = 0;     // 0..3; 3: the server's clock is not synchronised
    std::uint8_t version = 4;  // 1..7
    std::uint8_t mode = static_cast<std::uint8_t>(Mode::Client);
    std::uint8_t stratum = 0;  // 0: Kiss-o'-Death (or unspecified), 16+: unsynchronised
    std::int8_t poll = 0;
    std::int8_t precision = 0;
    std::uint32_t rootDelay = 0;       // NTP short format, 16.16 seconds
    std::uint32_t rootDispersion = 0;  // NTP short format, 16.16 seconds
    std::uint32_t referenceId = 0;     // the kiss code when stratum is 0
    Timestamp reference, origin, receive, transmit;
    friend bool operator==(const Header&, const Header&) = default;
};

using HeaderBytes = std::array<std::uint8_t, kHeaderSize>;

HeaderBytes encodeHeader(const Header& header);
// The header of a datagram; nullopt when it is shorter than 48 bytes.
std::optional<Header> decodeHeader(std::span<const std::uint8_t> datagram);

// The bytes after the header (extension fields, a MAC), possibly empty.
std::span<const std::uint8_t> afterHeader(std::span<const std::uint8_t> datagram);

// Extension fields (RFC 7822): 16-bit type, 16-bit length of the whole
// field including these 4 bytes, then the value, padded to a multiple of 4.
struct ExtensionField {
    std::uint16_t type = 0;
    std::span<const std::uint8_t> value;  // the field's bytes after its 4-byte head, padding included
};
// Appends one field, padding `value` with zeros to a multiple of 4 and the
// whole field to at least `minimumLength` bytes.
void appendExtensionField(std::vector<std::uint8_t>& out, std::uint16_t type, std::span<const std::uint8_t> value,
                          std::size_t minimumLength = 16);
// The fields of `bytes` (what follows the header); nullopt when a length is
// below 4, not a multiple of 4, or runs past the end.
std::optional<std::vector<ExtensionField>> parseExtensionFields(std::span<const std::uint8_t> bytes);

// The request of a client: version 4, mode 3, every other field zero except
// the transmit timestamp, which carries `transmitCookie`: a random value the
// reply must echo as its origin. The client's own send time is kept at home,
// so a request tells the network nothing about this clock.
Header clientRequest(Timestamp transmitCookie);

enum class Kiss { None, Rate, Deny, Rstr, Other };

// The kiss code of a stratum-0 reply (its reference id as four ASCII
// letters); None when the reply is no kiss (another stratum, or no code).
Kiss kissOf(const Header& reply);
std::string kissCode(const Header& reply);  // "RATE", "DENY", ...; empty when none

enum class Verdict {
    Accepted,
    NotAServerReply,    // mode is not 4, or the version is not 1..4
    WrongOrigin,        // origin does not echo our transmit cookie: stale, duplicated or forged
    Kissed,             // stratum 0 with a kiss code: see kissOf()
    Unsynchronised,     // leap indicator 3, stratum 0 without a code, or 16 and above
    NoTimestamps,       // receive or transmit timestamp is zero
};

// The checks of RFC 4330 section 5 on a decoded reply to the request whose
// transmit cookie was `cookie`. The source address is the caller's check.
Verdict checkReply(const Header& reply, Timestamp cookie);

// One exchange's four instants: t1 our send and t4 our receipt (Unix
// nanoseconds, from our clock), t2 the server's receipt and t3 its send (from
// the reply).
struct Sample {
    std::int64_t offsetNanos = 0;  // server clock minus ours, at t4
    std::int64_t delayNanos = 0;   // round trip less the server's own time, never below 0
    std::int64_t serverNanos = 0;  // the server's time at t4 (t4 + offset), in the era nearest our clock
};

Sample measure(std::int64_t t1UnixNanos, Timestamp t2, Timestamp t3, std::int64_t t4UnixNanos);

// The index of the sample with the least delay (the first of equals);
// nullopt when there is none.
std::optional<std::size_t> leastDelay(std::span<const Sample> samples);

// How a client may ask one host (RFC 4330 section 10): no two exchanges
// closer than the minimum poll interval, a Kiss-o'-Death RATE or an
// exchange without an answer doubles the interval (up to a day) until the
// host answers again, DENY and RSTR stop all requests to the host.
// Times are monotonic nanoseconds of the caller's choosing.
class HostPolicy {
public:
    static constexpr std::int64_t kMinimumPollNanos = 15 * kNanosPerSecond;
    static constexpr std::int64_t kMaximumPollNanos = 86400 * kNanosPerSecond;

    // Whether an exchange may start at `now`.
    bool mayAsk(std::int64_t now) const { return !refused_ && now >= nextAllowed_; }
    // When the next exchange may start (meaningless once refused).
    std::int64_t nextAllowed() const { return nextAllowed_; }
    bool refused() const { return refused_; }
    std::int64_t pollNanos() const { return poll_; }

    // An exchange started at `now`.
    void asked(std::int64_t now) { nextAllowed_ = now + poll_; }
    // A kiss arrived at `now`.
    void kissed(Kiss kiss, std::int64_t now);
    // The exchange started at `now` got no answer at all / a time.
    void unanswered(std::int64_t startedAt);
    void answered() { poll_ = kMinimumPollNanos; }

private:
    std::int64_t poll_ = kMinimumPollNanos;
    std::int64_t nextAllowed_ = 0;
    bool refused_ = false;
};

// "+3.2 ms", "-0.4 ms", "+1234.5 ms": one decimal, always signed; and the
// delay without a sign: "0.9 ms".
std::string formatOffset(std::int64_t nanos);
std::string formatDelay(std::int64_t nanos);

}  // namespace ntp
