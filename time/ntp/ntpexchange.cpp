#include "ntpexchange.h"

#include <algorithm>
#include <memory>
#include <random>

namespace ntp {

std::vector<std::uint8_t> Seal::seal(const Header& request) {
    const HeaderBytes bytes = encodeHeader(request);
    return {bytes.begin(), bytes.end()};
}

std::string Seal::verify(std::span<const std::uint8_t>, const Header&) { return {}; }

Exchange::Exchange(Seal& seal, int samples, std::function<std::uint64_t()> random)
    : seal_(seal), samples_(std::max(1, samples)), random_(std::move(random)) {
    if (!random_) {
        random_ = [device = std::make_shared<std::random_device>()] {
            return (std::uint64_t{(*device)()} << 32) | (*device)();
        };
    }
}

std::vector<std::uint8_t> Exchange::request(std::int64_t t1UnixNanos) {
    Timestamp cookie = Timestamp::fromRaw(random_());
    if (cookie.isZero()) cookie.fraction = 1;  // a zero transmit would be refused by the server
    std::vector<std::uint8_t> datagram = seal_.seal(clientRequest(cookie));
    if (datagram.empty()) {
        // Nothing left to seal with (NTS: the cookies went to addresses that
        // never answered): the burst ends with the requests already sent.
        samples_ = sent_;
        return datagram;
    }
    pending_.push_back({cookie, t1UnixNanos});
    ++sent_;
    return datagram;
}

Exchange::Taken Exchange::receive(std::span<const std::uint8_t> datagram, std::int64_t t4UnixNanos) {
    if (ended_) return Taken::Ignored;
    const std::optional<Header> reply = decodeHeader(datagram);
    if (!reply) return Taken::Ignored;
    // Each cookie answers once: a copy or a replay of an earlier reply finds none.
    const auto match = std::find_if(pending_.begin(), pending_.end(),
                                    [&](const Pending& p) { return checkReply(*reply, p.cookie) != Verdict::WrongOrigin; });
    if (match == pending_.end()) return Taken::Ignored;
    const Verdict verdict = checkReply(*reply, match->cookie);
    if (verdict == Verdict::NotAServerReply || verdict == Verdict::NoTimestamps) return Taken::Ignored;

    // Kisses and unsynchronised answers are believed only when genuine.
    if (std::string why = seal_.verify(datagram, *reply); !why.empty()) {
        refusal_ = std::move(why);
        return Taken::Refused;
    }
    const Pending request = *match;
    pending_.erase(match);

    if (verdict == Verdict::Kissed || verdict == Verdict::Unsynchronised) {
        ended_ = true;
        endResult_ = {};
        endResult_.reply = *reply;
        if (verdict == Verdict::Kissed) {
            endResult_.kind = ExchangeResult::Kind::Kissed;
            endResult_.kiss = kissOf(*reply);
            endResult_.kissCode = kissCode(*reply);
        } else {
            endResult_.kind = ExchangeResult::Kind::Unsynchronised;
        }
        return Taken::Ended;
    }
    accepted_.push_back(measure(request.t1, reply->receive, reply->transmit, t4UnixNanos));
    headers_.push_back(*reply);
    return Taken::Sample;
}

ExchangeResult Exchange::finish() const {
    // A kiss outranks samples taken before it: the server asked us to stop.
    if (ended_) {
        ExchangeResult r = endResult_;
        r.samples = static_cast<int>(accepted_.size());
        return r;
    }
    ExchangeResult r;
    r.samples = static_cast<int>(accepted_.size());
    const std::optional<std::size_t> best = leastDelay(accepted_);
    if (!best) {
        r.kind = refusal_.empty() ? ExchangeResult::Kind::NoReply : ExchangeResult::Kind::Refused;
        r.refusal = refusal_;
        return r;
    }
    r.kind = ExchangeResult::Kind::Synchronised;
    r.best = accepted_[*best];
    r.reply = headers_[*best];
    return r;
}

}  // namespace ntp
