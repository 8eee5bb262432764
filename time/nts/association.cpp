#include "association.h"

namespace nts {

KeOutcome Association::noKeysYet() {
    KeOutcome none;
    none.failure = KeFailure::Connect;
    none.reason = "no key establishment yet";
    return none;
}

const KeOutcome& Association::establish() {
    state_ = establishKeys(settings_);
    return state_;
}

const KeOutcome& Association::ensureReady() {
    if (ready()) return state_;
    return establish();
}

std::string keFailureText(const std::string& host, const KeOutcome& outcome) {
    return "NTS key establishment with " + host + " failed: " + outcome.reason;
}

std::string refusalText(const std::string& host, ReplyCheck check) {
    return "unauthenticated reply refused from " + host + " (" + describe(check) + ")";
}

}  // namespace nts
