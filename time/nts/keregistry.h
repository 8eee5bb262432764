// The program's key establishments, one at a time per server: the main
// window's sync and the host test may ask for the same server at once, and
// a server that is asked twice in the same moment learns nothing new from
// the second connection but two sets of cookies to link.
//
//   establish(settings, done)
//        runs establishKeys(settings) on a worker thread; when one already
//        runs for the same server (host, port and trusted authorities), the
//        second asker waits for it instead (bounded by its deadline), and
//        each asker gets the same keys and answer with its own share of the
//        cookies, so that no cookie goes out twice. `done` runs on the
//        worker thread.
#pragma once

#include "keclient.h"

#include <functional>

namespace nts {

class KeRegistry {
public:
    using Done = std::function<void(KeOutcome)>;
    static void establish(const KeSettings& settings, Done done);
    // The cookies of `whole` dealt out in turn to `askers` outcomes, each
    // with the same keys and answer; a failure is copied to each.
    static std::vector<KeOutcome> share(KeOutcome whole, std::size_t askers);
};

}  // namespace nts
