// NTS as NTP's seal: each request of an exchange goes out wrapped in NTS
// fields with its own Unique Identifier and cookie, and each reply that
// answers one of them is believed only when its authenticator verifies
// under the server-to-client key. A refusal reads "unauthenticated reply
// refused" (NTP's status adds the host); lastCheck() says why.
#pragma once

#include "association.h"
#include "ntpexchange.h"

#include <string>
#include <vector>

namespace nts {

inline constexpr char kRefused[] = "unauthenticated reply refused";

class NtsSeal : public ntp::Seal {
public:
    explicit NtsSeal(Association& association) : association_(association) {}

    // Empty when the jar is empty (the caller keys first: Association::ready()).
    std::vector<std::uint8_t> seal(const ntp::Header& request) override;
    std::string verify(std::span<const std::uint8_t> datagram, const ntp::Header& reply) override;
    std::string label() const override { return "NTS"; }

    // The last refusal's kind (Authentic when none).
    ReplyCheck lastCheck() const { return last_; }

private:
    Association& association_;
    // The identifier each request carries, by its transmit cookie (which a
    // reply echoes as its origin).
    std::vector<std::pair<std::uint64_t, UniqueId>> pending_;
    ReplyCheck last_ = ReplyCheck::Authentic;
};

}  // namespace nts
