// One client's NTS association with a server: key establishment when there
// are no cookies left, then sealed requests and checked replies. The NTP
// exchange itself (sending, timestamps, offset) stays with the NTP client;
// it hands its header here and reads a reply only once open() calls it
// authentic.
#pragma once

#include "keclient.h"

#include <string>

namespace nts {

class Association {
public:
    explicit Association(KeSettings settings) : settings_(std::move(settings)) {}

    const KeSettings& settings() const { return settings_; }
    // Cookies in hand: the next request needs no key establishment.
    bool ready() const { return state_.ok() && !state_.jar.empty(); }

    // Runs key establishment (blocking) and keeps its outcome: keys,
    // cookies, where NTP goes, the certificate. On failure nothing is held.
    const KeOutcome& establish();
    // establish() only when no cookie is left.
    const KeOutcome& ensureReady();
    // Takes the outcome of a key establishment run elsewhere (a worker
    // thread) with these settings.
    void adopt(KeOutcome outcome) { state_ = std::move(outcome); }

    const KeOutcome& state() const { return state_; }
    std::size_t cookies() const { return state_.jar.size(); }

    SealedRequest seal(std::span<const std::uint8_t> header) { return sealRequest(state_.jar, header); }
    ReplyCheck open(std::span<const std::uint8_t> reply, const UniqueId& id) {
        return openReply(state_.jar, reply, id);
    }

private:
    KeSettings settings_;
    KeOutcome state_ = noKeysYet();
    static KeOutcome noKeysYet();
};

// The status line's texts.
//   "NTS key establishment with <host> failed: <reason>"
//   "unauthenticated reply refused from <host> (<why>)"
std::string keFailureText(const std::string& host, const KeOutcome& outcome);
std::string refusalText(const std::string& host, ReplyCheck check);

}  // namespace nts
