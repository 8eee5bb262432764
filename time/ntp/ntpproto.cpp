#include "ntpproto.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ntp {
namespace {

std::uint32_t get32(const std::uint8_t* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

void put32(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v >> 24);
    p[1] = static_cast<std::uint8_t>(v >> 16);
    p[2] = static_cast<std::uint8_t>(v >> 8);
    p[3] = static_cast<std::uint8_t>(v);
}

Timestamp getStamp(const std::uint8_t* p) { return {get32(p), get32(p + 4)}; }

void putStamp(std::uint8_t* p, Timestamp t) {
    put32(p, t.seconds);
    put32(p + 4, t.fraction);
}

std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// a - b in units of 2^-32 s, right while the two are within 68 years.
std::int64_t stampDifference(Timestamp a, Timestamp b) { return static_cast<std::int64_t>(a.raw() - b.raw()); }

// 2^-32 s units to nanoseconds, the fraction rounded to nearest; whole
// seconds and fraction apart, so decades cannot overflow.
std::int64_t unitsToNanos(std::int64_t units) {
    const std::int64_t seconds = units >> 32;  // floor
    const std::uint64_t fraction = static_cast<std::uint64_t>(units) & 0xFFFFFFFFULL;
    return seconds * kNanosPerSecond +
           static_cast<std::int64_t>((fraction * static_cast<std::uint64_t>(kNanosPerSecond) + (1ULL << 31)) >> 32);
}

std::string formatMillis(std::int64_t nanos, bool sign) {
    // Tenths of a millisecond, rounded half away from zero.
    const std::int64_t magnitude = nanos < 0 ? -nanos : nanos;
    const std::int64_t tenths = (magnitude + 50000) / 100000;
    char text[48];
    std::snprintf(text, sizeof text, "%s%lld.%lld ms", sign ? (nanos < 0 && tenths != 0 ? "-" : "+") : "",
                  static_cast<long long>(tenths / 10), static_cast<long long>(tenths % 10));
    return text;
}

}  // namespace

Timestamp toTimestamp(std::int64_t unixNanos) {
    const std::int64_t seconds = floorDiv(unixNanos, kNanosPerSecond);
    const std::int64_t nanos = unixNanos - seconds * kNanosPerSecond;
    const auto fraction = static_cast<std::uint32_t>(((static_cast<std::uint64_t>(nanos) << 32) + kNanosPerSecond / 2) /
                                                     kNanosPerSecond);
    // nanos < 10^9, so the rounded fraction stays below 2^32.
    return {static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds + kUnixEpochIn1900)), fraction};
}

std::int64_t toUnixNanos(Timestamp t, std::int64_t pivotUnixNanos) {
    const Timestamp pivot = toTimestamp(pivotUnixNanos);
    return pivotUnixNanos + unitsToNanos(stampDifference(t, pivot));
}

HeaderBytes encodeHeader(const Header& h) {
    HeaderBytes b{};
    b[0] = static_cast<std::uint8_t>(((h.leap & 3) << 6) | ((h.version & 7) << 3) | (h.mode & 7));
    b[1] = h.stratum;
    b[2] = static_cast<std::uint8_t>(h.poll);
    b[3] = static_cast<std::uint8_t>(h.precision);
    put32(&b[4], h.rootDelay);
    put32(&b[8], h.rootDispersion);
    put32(&b[12], h.referenceId);
    putStamp(&b[16], h.reference);
    putStamp(&b[24], h.origin);
    putStamp(&b[32], h.receive);
    putStamp(&b[40], h.transmit);
    return b;
}

std::optional<Header> decodeHeader(std::span<const std::uint8_t> d) {
    if (d.size() < kHeaderSize) return std::nullopt;
    Header h;
    h.leap = d[0] >> 6;
    h.version = (d[0] >> 3) & 7;
    h.mode = d[0] & 7;
    h.stratum = d[1];
    h.poll = static_cast<std::int8_t>(d[2]);
    h.precision = static_cast<std::int8_t>(d[3]);
    h.rootDelay = get32(&d[4]);
    h.rootDispersion = get32(&d[8]);
    h.referenceId = get32(&d[12]);
    h.reference = getStamp(&d[16]);
    h.origin = getStamp(&d[24]);
    h.receive = getStamp(&d[32]);
    h.transmit = getStamp(&d[40]);
    return h;
}

std::span<const std::uint8_t> afterHeader(std::span<const std::uint8_t> datagram) {
    return datagram.size() <= kHeaderSize ? std::span<const std::uint8_t>{} : datagram.subspan(kHeaderSize);
}

void appendExtensionField(std::vector<std::uint8_t>& out, std::uint16_t type, std::span<const std::uint8_t> value,
                          std::size_t minimumLength) {
    std::size_t length = 4 + (value.size() + 3) / 4 * 4;
    length = std::max(length, (minimumLength + 3) / 4 * 4);
    const std::size_t at = out.size();
    out.resize(at + length, 0);
    out[at] = static_cast<std::uint8_t>(type >> 8);
    out[at + 1] = static_cast<std::uint8_t>(type);
    out[at + 2] = static_cast<std::uint8_t>(length >> 8);
    out[at + 3] = static_cast<std::uint8_t>(length);
    std::copy(value.begin(), value.end(), out.begin() + static_cast<std::ptrdiff_t>(at + 4));
}

std::optional<std::vector<ExtensionField>> parseExtensionFields(std::span<const std::uint8_t> bytes) {
    std::vector<ExtensionField> fields;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes.size() - at < 4) return std::nullopt;
        const std::size_t length = (std::size_t{bytes[at + 2]} << 8) | bytes[at + 3];
        if (length < 4 || length % 4 != 0 || length > bytes.size() - at) return std::nullopt;
        fields.push_back({static_cast<std::uint16_t>((bytes[at] << 8) | bytes[at + 1]),
                          bytes.subspan(at + 4, length - 4)});
        at += length;
    }
    return fields;
}

Header clientRequest(Timestamp transmitCookie) {
    Header h;
    h.transmit = transmitCookie;
    return h;
}

std::string kissCode(const Header& reply) {
    if (reply.stratum != 0) return {};
    std::string code;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const char c = static_cast<char>((reply.referenceId >> shift) & 0xFF);
        if (c == 0) break;
        code += (c >= 0x20 && c < 0x7F) ? c : '?';
    }
    return code;
}

Kiss kissOf(const Header& reply) {
    const std::string code = kissCode(reply);
    if (code.empty()) return Kiss::None;
    if (code == "RATE") return Kiss::Rate;
    if (code == "DENY") return Kiss::Deny;
    if (code == "RSTR") return Kiss::Rstr;
    return Kiss::Other;
}

Verdict checkReply(const Header& reply, Timestamp cookie) {
    if (reply.mode != static_cast<std::uint8_t>(Mode::Server) || reply.version < 1 || reply.version > 4)
        return Verdict::NotAServerReply;
    if (reply.origin != cookie) return Verdict::WrongOrigin;
    // A kiss names its code; an unsynchronised server (chrony without a
    // source) also says stratum 0, with no code.
    if (reply.stratum == 0 && !kissCode(reply).empty()) return Verdict::Kissed;
    if (reply.stratum == 0) return Verdict::Unsynchronised;
    if (reply.leap == 3 || reply.stratum >= 16) return Verdict::Unsynchronised;
    if (reply.receive.isZero() || reply.transmit.isZero()) return Verdict::NoTimestamps;
    return Verdict::Accepted;
}

Sample measure(std::int64_t t1UnixNanos, Timestamp t2, Timestamp t3, std::int64_t t4UnixNanos) {
    const Timestamp t1 = toTimestamp(t1UnixNanos);
    const Timestamp t4 = toTimestamp(t4UnixNanos);
    const std::int64_t there = stampDifference(t2, t1);  // t2 - t1
    const std::int64_t back = stampDifference(t3, t4);   // t3 - t4
    Sample s;
    // Halved before they are added: two differences of decades overflow 64 bits.
    s.offsetNanos = unitsToNanos(there / 2 + back / 2 + (there % 2 + back % 2) / 2);
    // (t4 - t1) - (t3 - t2): our round trip in our nanoseconds, less the
    // server's holding time in its units.
    const std::int64_t held = unitsToNanos(stampDifference(t3, t2));
    s.delayNanos = std::max<std::int64_t>(0, (t4UnixNanos - t1UnixNanos) - held);
    s.serverNanos = t4UnixNanos + s.offsetNanos;
    return s;
}

std::optional<std::size_t> leastDelay(std::span<const Sample> samples) {
    if (samples.empty()) return std::nullopt;
    const auto best = std::min_element(samples.begin(), samples.end(),
                                       [](const Sample& a, const Sample& b) { return a.delayNanos < b.delayNanos; });
    return static_cast<std::size_t>(best - samples.begin());
}

void HostPolicy::kissed(Kiss kiss, std::int64_t now) {
    switch (kiss) {
    case Kiss::Rate:
        poll_ = std::min(poll_ * 2, kMaximumPollNanos);
        nextAllowed_ = now + poll_;
        break;
    case Kiss::Deny:
    case Kiss::Rstr:
        refused_ = true;
        break;
    case Kiss::None:
    case Kiss::Other:
        // Unknown codes say nothing about rates; the reply is dropped.
        break;
    }
}

void HostPolicy::unanswered(std::int64_t startedAt) {
    poll_ = std::min(poll_ * 2, kMaximumPollNanos);
    nextAllowed_ = startedAt + poll_;
}

std::string formatOffset(std::int64_t nanos) { return formatMillis(nanos, true); }
std::string formatDelay(std::int64_t nanos) { return formatMillis(nanos, false); }

}  // namespace ntp
