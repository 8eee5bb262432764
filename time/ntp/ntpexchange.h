// One NTP exchange with one host, as a state machine without sockets or
// timers: a few samples, each a request with a fresh random transmit cookie,
// the replies matched to them, and at the end the sample of least delay.
// The caller (a Qt socket, a test, a benchmark) sends what request() gives,
// feeds what arrives from the server's address to receive(), and calls
// finish() when it stops waiting.
//
// An authenticated variant plugs in through Seal: it supplies the bytes of
// each request and verifies each reply; the exchange itself is unchanged.
#pragma once

#include "ntpproto.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace ntp {

class Seal {
public:
    virtual ~Seal() = default;
    // The datagram that carries `request`. Plain NTP: its 48 bytes alone.
    // Empty when it cannot be sealed (no cookie left).
    virtual std::vector<std::uint8_t> seal(const Header& request);
    // Empty when `datagram`, whose header answers our request, is genuine;
    // otherwise the reason it is refused, for the status line.
    virtual std::string verify(std::span<const std::uint8_t> datagram, const Header& reply);
    // Shown in the status line before the offset ("NTS, "), empty for plain NTP.
    virtual std::string label() const { return {}; }
};

struct ExchangeResult {
    enum class Kind {
        Synchronised,    // at least one sample: best
        Kissed,          // a Kiss-o'-Death ended the exchange: kiss, kissCode
        Unsynchronised,  // the server says its clock is not synchronised
        Refused,         // only replies the Seal refused: refusal
        NoReply,         // nothing usable came back
    };
    Kind kind = Kind::NoReply;
    Sample best;
    int samples = 0;       // accepted samples
    Header reply;          // the header of the best sample (or of the kiss)
    Kiss kiss = Kiss::None;
    std::string kissCode;  // "RATE", "DENY", ...
    std::string refusal;   // the Seal's reason
};

class Exchange {
public:
    static constexpr int kDefaultSamples = 4;

    // `random` gives the transmit cookies; by default the system's random source.
    explicit Exchange(Seal& seal, int samples = kDefaultSamples, std::function<std::uint64_t()> random = {});

    // Whether another request should be sent (samples left, not ended).
    bool wantsRequest() const { return !ended_ && sent_ < samples_; }
    // The datagram of the next sample, about to be sent at t1 (our clock).
    // Empty when the seal has nothing to seal with: nothing is to be sent,
    // and the exchange asks for no more.
    std::vector<std::uint8_t> request(std::int64_t t1UnixNanos);

    enum class Taken {
        Ignored,  // not an answer to a request of ours (stale, duplicate, forged, too short)
        Sample,   // a sample was added
        Refused,  // an answer the Seal refused
        Ended,    // a kiss or an unsynchronised server: stop asking now
    };
    // A datagram from the server's address, received at t4 (our clock).
    Taken receive(std::span<const std::uint8_t> datagram, std::int64_t t4UnixNanos);

    // Every request sent has been answered (or the exchange ended).
    bool settled() const { return ended_ || (sent_ == samples_ && pending_.empty()); }
    bool ended() const { return ended_; }
    int sent() const { return sent_; }

    ExchangeResult finish() const;

private:
    struct Pending {
        Timestamp cookie;
        std::int64_t t1;
    };

    Seal& seal_;
    int samples_;
    std::function<std::uint64_t()> random_;
    int sent_ = 0;
    bool ended_ = false;
    std::vector<Pending> pending_;
    std::vector<Sample> accepted_;
    std::vector<Header> headers_;
    ExchangeResult endResult_;
    std::string refusal_;
};

}  // namespace ntp
