// Servers that misbehave on purpose, on 127.0.0.1 at free ports, each on a
// thread of its own:
//   HostileTimeServer  the Time Protocol: a reply, one byte at a time with a
//                      pause between, silence, or a reset
//   HostileNtsServer   NTS end to end: a key establishment over TLS that can
//                      stay silent, drip, reset, send a very long answer or
//                      big cookies; and an NTP responder that seals its
//                      replies with the keys of the last key establishment,
//                      at any time and with any nonce length.
#pragma once

#include "ntspeers.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

class HostileTimeServer {
public:
    enum class Mode { Reply, Drip, Silent, Reset };
    struct Behaviour {
        Mode mode = Mode::Reply;
        std::uint32_t seconds = 0;  // the reply, seconds since 1900
        int dripMs = 0;             // Drip: the pause before each byte
    };
    explicit HostileTimeServer(Behaviour behaviour);
    ~HostileTimeServer();
    HostileTimeServer(const HostileTimeServer&) = delete;
    HostileTimeServer& operator=(const HostileTimeServer&) = delete;
    std::uint16_t port() const { return port_; }

private:
    Behaviour behaviour_;
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

class HostileNtsServer {
public:
    enum class KeMode { Answer, Silent, Drip, Reset, LongAnswer };
    struct Behaviour {
        KeMode ke = KeMode::Answer;
        int dripMs = 2000;          // Drip: the pause before each byte of the answer
        std::size_t cookieSize = 100;
        int cookies = 8;
        std::int64_t offsetNanos = 0;  // the NTP responder's time, from this machine's
        std::size_t nonceSize = 16;
    };
    ~HostileNtsServer();
    bool start(const TestPki& pki, const Behaviour& behaviour, std::string& error);
    std::uint16_t kePort() const { return kePort_; }
    std::uint16_t ntpPort() const { return ntpPort_; }
    int requests() const { return requests_; }
    std::size_t largestRequest() const { return largestRequest_; }

private:
    void serveKe(void* ctx);
    void serveNtp();
    Bytes answer() const;

    Behaviour behaviour_;
    int keListener_ = -1, ntpSocket_ = -1;
    std::uint16_t kePort_ = 0, ntpPort_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::atomic<std::size_t> largestRequest_{0};
    std::mutex keysLock_;
    std::array<std::uint8_t, 32> s2c_{};
    bool keyed_ = false;
    std::thread ke_, ntp_;
};
