#include "ntsseal.h"

#include <algorithm>

namespace nts {

std::vector<std::uint8_t> NtsSeal::seal(const ntp::Header& request) {
    const ntp::HeaderBytes header = ntp::encodeHeader(request);
    SealedRequest sealed = association_.seal(header);
    if (!sealed.packet.empty()) pending_.emplace_back(request.transmit.raw(), sealed.id);
    return std::move(sealed.packet);
}

std::string NtsSeal::verify(std::span<const std::uint8_t> datagram, const ntp::Header& reply) {
    const auto match = std::find_if(pending_.begin(), pending_.end(),
                                    [&](const auto& p) { return p.first == reply.origin.raw(); });
    last_ = match == pending_.end() ? ReplyCheck::IdMismatch : association_.open(datagram, match->second);
    if (last_ != ReplyCheck::Authentic) return kRefused;
    pending_.erase(match);
    return {};
}

}  // namespace nts
