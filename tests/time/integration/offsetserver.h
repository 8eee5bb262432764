// An NTP server inside the tests whose clock runs `offsetNanos` ahead of this
// machine's, for exact arithmetic: it answers on 127.0.0.1 from a thread of
// its own (so the test's event loop does not delay it), and can lengthen
// either leg of the path, answer unsynchronised or with a kiss, forge the
// origin, or answer from another address. It writes the wire bytes itself,
// not through the client's codec, so a fault there cannot hide in both.
#pragma once

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

class OffsetServer {
public:
    struct Behaviour {
        std::int64_t offsetNanos = 0;
        std::int64_t outNanos = 0;   // the request's leg is this much longer
        std::int64_t backNanos = 0;  // and the reply's
        int leap = 0;
        int stratum = 1;
        std::uint32_t referenceId = 0x4F46534Eu;  // "OFSN"
        bool forgeOrigin = false;       // echo something else than our transmit
        bool fromOtherAddress = false;  // answer from 127.0.0.2
        // Each request's reply leg, in turn (the n-th request takes the n-th,
        // modulo the count); empty: backNanos for all.
        std::vector<std::int64_t> backByRequest{};
    };

    OffsetServer() {
        fd_ = bind(INADDR_LOOPBACK);
        other_ = bind(INADDR_LOOPBACK + 1);
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { serve(); });
    }
    ~OffsetServer() {
        stop_ = true;
        thread_.join();
        ::close(fd_);
        if (other_ >= 0) ::close(other_);
    }
    OffsetServer(const OffsetServer&) = delete;
    OffsetServer& operator=(const OffsetServer&) = delete;

    void set(const Behaviour& behaviour) {
        std::lock_guard lock(mutex_);
        behaviour_ = behaviour;
    }
    std::uint16_t port() const { return port_; }
    int requests() const { return requests_; }
    // How long the legs of the last answer really took beyond loopback's own
    // (a loaded machine oversleeps).
    std::int64_t lastOutNanos() const { return lastOut_; }
    std::int64_t lastBackNanos() const { return lastBack_; }

    // NTP timestamp of Unix nanoseconds: seconds since 1900 modulo 2^32.
    static void putStamp(unsigned char* p, std::int64_t unixNanos) {
        std::int64_t seconds = unixNanos / 1000000000LL;
        std::int64_t nanos = unixNanos % 1000000000LL;
        if (nanos < 0) {
            nanos += 1000000000LL;
            --seconds;
        }
        const auto s = static_cast<std::uint32_t>(static_cast<std::uint64_t>(seconds + 2208988800LL));
        const auto f = static_cast<std::uint32_t>((static_cast<std::uint64_t>(nanos) << 32) / 1000000000ULL);
        for (int i = 0; i < 4; ++i) {
            p[i] = static_cast<unsigned char>(s >> (24 - 8 * i));
            p[4 + i] = static_cast<unsigned char>(f >> (24 - 8 * i));
        }
    }

    static std::int64_t realNanos() {
        timespec ts{};
        clock_gettime(CLOCK_REALTIME, &ts);
        return static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
    }

private:
    static int bind(std::uint32_t host) {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // The kernel's arrival stamp: a busy machine may run this thread late.
        const int on = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_TIMESTAMPNS, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(host);
        ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
        return fd;
    }

    static void wait(std::int64_t nanos) {
        if (nanos > 0) std::this_thread::sleep_for(std::chrono::nanoseconds(nanos));
    }

    void serve() {
        while (!stop_) {
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            unsigned char request[512];
            sockaddr_in from{};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(timespec))];
            iovec io{request, sizeof request};
            msghdr message{};
            message.msg_name = &from;
            message.msg_namelen = sizeof from;
            message.msg_iov = &io;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(fd_, &message, 0);
            if (n < 48) continue;
            const socklen_t length = message.msg_namelen;
            std::int64_t arrived = realNanos();
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_TIMESTAMPNS) continue;
                timespec ts{};
                std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
                arrived = static_cast<std::int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
            }
            Behaviour b;
            {
                std::lock_guard lock(mutex_);
                b = behaviour_;
            }
            const int index = requests_++;
            if (!b.backByRequest.empty())
                b.backNanos = b.backByRequest[static_cast<std::size_t>(index) % b.backByRequest.size()];
            wait(b.outNanos);
            unsigned char reply[48] = {};
            reply[0] = static_cast<unsigned char>((b.leap << 6) | (4 << 3) | 4);
            reply[1] = static_cast<unsigned char>(b.stratum);
            reply[3] = static_cast<unsigned char>(-20);
            for (int i = 0; i < 4; ++i) reply[12 + i] = static_cast<unsigned char>(b.referenceId >> (24 - 8 * i));
            std::memcpy(reply + 24, request + 40, 8);  // origin = the client's transmit
            if (b.forgeOrigin) reply[31] ^= 0x5A;
            const std::int64_t stamped = b.outNanos > 0 ? realNanos() : arrived;
            const std::int64_t received = stamped + b.offsetNanos;
            putStamp(reply + 16, received - 1000000000LL);  // reference: a second ago
            putStamp(reply + 32, received);
            const std::int64_t sent = realNanos();
            putStamp(reply + 40, sent + b.offsetNanos);
            wait(b.backNanos);
            lastOut_ = stamped - arrived;
            lastBack_ = realNanos() - sent;
            ::sendto(b.fromOtherAddress ? other_ : fd_, reply, sizeof reply, 0, reinterpret_cast<sockaddr*>(&from),
                     length);
        }
    }

    int fd_ = -1;
    int other_ = -1;
    std::uint16_t port_ = 0;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::atomic<int> requests_{0};
    std::atomic<std::int64_t> lastOut_{0}, lastBack_{0};
    std::mutex mutex_;
    Behaviour behaviour_;
};
