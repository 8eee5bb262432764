// A private chronyd serving NTP on 127.0.0.1 at a free port: a real peer
// that nobody here wrote. It never touches this machine's clock (-x), runs
// in the foreground (-d) as the user running the tests, with its own
// configuration, pid and drift files in a scratch folder; stopped and
// removed by the destructor.
#pragma once

#include "loopback.h"
#include "peerprocess.h"

#include <cstdint>
#include <string>

class ChronyPeer {
public:
    struct Options {
        bool synchronised = true;  // a "local" line: chrony serves its own clock at stratum 3
        std::string extra;         // more configuration lines ("ratelimit ...")
        std::string address = "127.0.0.1";  // where it listens (any loopback address)
    };

    ChronyPeer() = default;
    ChronyPeer(const ChronyPeer&) = delete;
    ChronyPeer& operator=(const ChronyPeer&) = delete;

    // False, with the reason in `error`, when chronyd is missing or never
    // answers. Returns once it has answered one NTP request.
    bool start(std::string& error, const Options& options);
    bool start(std::string& error) { return start(error, Options{}); }
    void stop() { daemon_.stop(); }

    std::uint16_t port() const { return daemon_.port(); }
    // What chronyd has said so far.
    std::string log() const { return daemon_.output(); }

private:
    PeerProcess daemon_;
};

// One plain NTP client request to `address`:`port`; true when a 48-byte
// answer came back within `timeoutMs`, its first bytes in `reply`.
bool askNtp(std::uint16_t port, unsigned char (&reply)[48], int timeoutMs = 1000,
            const std::string& address = "127.0.0.1");
