// NTS as NTP's seal: each request of an exchange goes out wrapped in NTS
// fields with its own Unique Identifier and cookie, and each reply that
// answers one of them is believed only when its authenticator verifies
// under the server-to-client key. Refusals read
// "unauthenticated reply refused from <host> (<why>)".
#pragma once

#include "association.h"
#include "ntpexchange.h"

#include <utility>
#include <vector>

namespace nts {

class NtsSeal : public ntp::Seal {
public:
    NtsSeal(Association& association, std::string host) : association_(association), host_(std::move(host)) {}

    // Empty when the jar is empty (the caller keys first: Association::ready()).
    std::vector<std::uint8_t> seal(const ntp::Header& request) override;
    std::string verify(std::span<const std::uint8_t> datagram, const ntp::Header& reply) override;
    std::string label() const override { return "NTS"; }

    // The last refusal's kind (Authentic when none).
    ReplyCheck lastCheck() const { return last_; }

private:
    Association& association_;
    std::string host_;
    // The identifier each request carries, by its transmit cookie (which a
    // reply echoes as its origin).
    std::vector<std::pair<std::uint64_t, UniqueId>> pending_;
    ReplyCheck last_ = ReplyCheck::Authentic;
};

}  // namespace nts
