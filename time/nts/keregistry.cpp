#include "keregistry.h"

#include <openssl/crypto.h>

#include <map>
#include <mutex>
#include <thread>
#include <tuple>

namespace nts {

namespace {

using ServerKey = std::tuple<std::string, std::uint16_t, std::string>;

struct Running {
    std::mutex lock;
    std::map<ServerKey, std::vector<KeRegistry::Done>> askers;
};

Running& running() {
    static Running* r = new Running;  // worker threads may outlive main's statics
    return *r;
}

}  // namespace

std::vector<KeOutcome> KeRegistry::share(KeOutcome whole, std::size_t askers) {
    std::vector<KeOutcome> out(askers);
    std::vector<std::vector<Bytes>> cookies(askers);
    for (std::size_t i = 0; !whole.jar.empty(); ++i) cookies[i % askers].push_back(whole.jar.take());
    for (std::size_t i = 0; i < askers; ++i) {
        KeOutcome& o = out[i];
        o.failure = whole.failure;
        o.reason = whole.reason;
        o.ntpServer = whole.ntpServer;
        o.ntpPort = whole.ntpPort;
        o.algorithm = whole.algorithm;
        o.certSubject = whole.certSubject;
        o.certExpiry = whole.certExpiry;
        if (whole.ok()) o.jar.fill(whole.jar.c2s(), whole.jar.s2c(), cookies[i]);
        for (Bytes& c : cookies[i]) OPENSSL_cleanse(c.data(), c.size());
    }
    return out;
}

void KeRegistry::establish(const KeSettings& settings, Done done) {
    const ServerKey key{settings.host, settings.port, settings.caFile};
    {
        std::lock_guard guard(running().lock);
        auto [at, first] = running().askers.try_emplace(key);
        at->second.push_back(std::move(done));
        if (!first) return;
    }
    std::thread([settings, key] {
        KeOutcome whole = establishKeys(settings);
        std::vector<Done> askers;
        {
            std::lock_guard guard(running().lock);
            auto at = running().askers.find(key);
            askers = std::move(at->second);
            running().askers.erase(at);
        }
        std::vector<KeOutcome> shares = share(std::move(whole), askers.size());
        for (std::size_t i = 0; i < askers.size(); ++i) askers[i](std::move(shares[i]));
    }).detach();
}

}  // namespace nts
