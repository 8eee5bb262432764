#include "hostilepeers.h"

#include "aessiv.h"
#include "fields.h"
#include "kerecords.h"
#include "loopback.h"
#include "ntpproto.h"
#include "offsetserver.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <pthread.h>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <ctime>

#include <openssl/ssl.h>

namespace {

int listenOn(int type, std::uint16_t& port) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(0);
    socklen_t size = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0 ||
        (type == SOCK_STREAM && ::listen(fd, 8) != 0)) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

// accept() that gives up when `stopping` is set, polling 50 ms at a time.
int acceptUnless(int listener, const std::atomic<bool>& stopping) {
    while (!stopping) {
        pollfd p{listener, POLLIN, 0};
        if (::poll(&p, 1, 50) > 0) return ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    }
    return -1;
}

// A peer's write to a client that gave up raises SIGPIPE in the writing
// thread: blocked in the servers' own threads only, so that a SIGPIPE of
// the client under test still ends the test binary.
void blockSigpipe() {
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
}

// Closes with a reset instead of an orderly end.
void reset(int fd) {
    const linger hard{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(fd);
}

// Sleeps up to `ms`, waking early when stopping.
void pause(int ms, const std::atomic<bool>& stopping) {
    for (int waited = 0; waited < ms && !stopping; waited += 20)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

}  // namespace

HostileTimeServer::HostileTimeServer(Behaviour behaviour) : behaviour_(behaviour) {
    listener_ = listenOn(SOCK_STREAM, port_);
    thread_ = std::thread([this] {
        blockSigpipe();
        while (!stopping_) {
            const int fd = acceptUnless(listener_, stopping_);
            if (fd < 0) break;
            std::uint8_t reply[4];
            for (int i = 0; i < 4; ++i) reply[i] = static_cast<std::uint8_t>(behaviour_.seconds >> (24 - 8 * i));
            switch (behaviour_.mode) {
            case Mode::Reply: ::send(fd, reply, 4, MSG_NOSIGNAL); break;
            case Mode::Drip:
                for (int i = 0; i < 4 && !stopping_; ++i) {
                    pause(behaviour_.dripMs, stopping_);
                    if (::send(fd, reply + i, 1, MSG_NOSIGNAL) != 1) break;
                }
                break;
            case Mode::Silent:
                while (!stopping_) {
                    pollfd p{fd, POLLIN, 0};
                    // Until the client hangs up.
                    if (::poll(&p, 1, 50) > 0) {
                        char c;
                        if (::recv(fd, &c, 1, 0) <= 0) break;
                    }
                }
                break;
            case Mode::Reset: reset(fd); continue;
            }
            ::close(fd);
        }
    });
}

HostileTimeServer::~HostileTimeServer() {
    stopping_ = true;
    thread_.join();
    ::close(listener_);
}

HostileNtsServer::~HostileNtsServer() {
    stopping_ = true;
    if (ke_.joinable()) ke_.join();
    if (ntp_.joinable()) ntp_.join();
    if (keListener_ >= 0) ::close(keListener_);
    if (ntpSocket_ >= 0) ::close(ntpSocket_);
}

Bytes HostileNtsServer::answer() const {
    using namespace nts;
    Bytes out;
    const std::uint8_t protocol[] = {0, 0};
    const std::uint8_t aead[] = {0, static_cast<std::uint8_t>(kAeadAesSivCmac256)};
    appendKeRecord(out, kNextProtocol, true, protocol);
    appendKeRecord(out, kAeadAlgorithm, false, aead);
    const std::string server = "127.0.0.1";
    appendKeRecord(out, kServer, false, Bytes(server.begin(), server.end()));
    const std::uint8_t port[] = {static_cast<std::uint8_t>(ntpPort_ >> 8), static_cast<std::uint8_t>(ntpPort_)};
    appendKeRecord(out, kPort, false, port);
    if (behaviour_.ke == KeMode::LongAnswer) {
        // Records of a type no client knows, not critical, so skipped: four
        // of 17,500 bytes take the answer well past 64 KiB.
        for (int i = 0; i < 4; ++i) appendKeRecord(out, 0x4000, false, Bytes(17500, 0x11));
    }
    for (int i = 0; i < behaviour_.cookies; ++i)
        appendKeRecord(out, kNewCookie, false, Bytes(behaviour_.cookieSize, static_cast<std::uint8_t>(0xC0 + i)));
    appendKeRecord(out, kEndOfMessage, true, {});
    return out;
}

bool HostileNtsServer::start(const TestPki& pki, const Behaviour& behaviour, std::string& error) {
    behaviour_ = behaviour;
    SSL_CTX* ctx = keServerContext(pki, error);
    if (!ctx) return false;
    keListener_ = listenOn(SOCK_STREAM, kePort_);
    ntpSocket_ = listenOn(SOCK_DGRAM, ntpPort_);
    if (keListener_ < 0 || ntpSocket_ < 0) {
        SSL_CTX_free(ctx);
        error = "cannot listen";
        return false;
    }
    ke_ = std::thread([this, ctx] { serveKe(ctx); });
    ntp_ = std::thread([this] { serveNtp(); });
    return true;
}

void HostileNtsServer::serveKe(void* context) {
    blockSigpipe();
    auto* ctx = static_cast<SSL_CTX*>(context);
    while (!stopping_) {
        const int fd = acceptUnless(keListener_, stopping_);
        if (fd < 0) break;
        if (behaviour_.ke == KeMode::Silent) {
            pause(15000, stopping_);
            ::close(fd);
            continue;
        }
        SSL* ssl = SSL_new(ctx);
        SSL_set_fd(ssl, fd);
        if (SSL_accept(ssl) != 1) {
            SSL_free(ssl);
            ::close(fd);
            continue;
        }
        if (behaviour_.ke == KeMode::Reset) {
            SSL_free(ssl);
            reset(fd);
            continue;
        }
        Bytes request;
        std::uint8_t chunk[512];
        int n = 0;
        while ((n = SSL_read(ssl, chunk, sizeof chunk)) > 0) {
            request.insert(request.end(), chunk, chunk + n);
            if (request.size() >= 4 && request[request.size() - 4] == 0x80 && request[request.size() - 3] == 0 &&
                request[request.size() - 2] == 0 && request[request.size() - 1] == 0)
                break;
        }
        {
            // The keys the client exports, from this side: RFC 8915's label and context.
            const std::uint8_t exporter[] = {0, 0, 0, static_cast<std::uint8_t>(nts::kAeadAesSivCmac256), 1};
            static const char label[] = "EXPORTER-network-time-security";
            std::lock_guard lock(keysLock_);
            keyed_ = SSL_export_keying_material(ssl, s2c_.data(), s2c_.size(), label, sizeof label - 1, exporter,
                                                sizeof exporter, 1) == 1;
        }
        const Bytes out = answer();
        if (behaviour_.ke == KeMode::Drip) {
            for (std::size_t i = 0; i < out.size() && !stopping_; ++i) {
                pause(behaviour_.dripMs, stopping_);
                if (SSL_write(ssl, &out[i], 1) != 1) break;
            }
        } else {
            SSL_write(ssl, out.data(), static_cast<int>(out.size()));
        }
        SSL_shutdown(ssl);
        SSL_free(ssl);
        ::close(fd);
    }
    SSL_CTX_free(ctx);
}

void HostileNtsServer::serveNtp() {
    while (!stopping_) {
        pollfd p{ntpSocket_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        std::vector<std::uint8_t> request(65536);
        sockaddr_in from{};
        socklen_t fromSize = sizeof from;
        const ssize_t n =
            ::recvfrom(ntpSocket_, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n < 48) continue;
        request.resize(static_cast<std::size_t>(n));
        ++requests_;
        if (request.size() > largestRequest_) largestRequest_ = request.size();
        const auto fields = ntp::parseExtensionFields(ntp::afterHeader(request));
        if (!fields) continue;
        const ntp::ExtensionField* id = nullptr;
        std::size_t cookieFields = 0, cookieSize = 0;
        for (const ntp::ExtensionField& f : *fields) {
            if (f.type == nts::kUniqueIdentifier) id = &f;
            if (f.type == nts::kNtsCookie || f.type == nts::kCookiePlaceholder) {
                ++cookieFields;
                cookieSize = f.value.size();
            }
        }
        if (!id) continue;
        std::array<std::uint8_t, 32> key{};
        {
            std::lock_guard lock(keysLock_);
            if (!keyed_) continue;
            key = s2c_;
        }
        Bytes reply(48, 0);
        reply[0] = (4 << 3) | 4;
        reply[1] = 1;
        reply[3] = static_cast<std::uint8_t>(-20);
        std::memcpy(reply.data() + 12, "NTSX", 4);
        std::memcpy(reply.data() + 24, request.data() + 40, 8);  // origin = the client's transmit
        const std::int64_t now = OffsetServer::realNanos() + behaviour_.offsetNanos;
        OffsetServer::putStamp(reply.data() + 16, now - 1000000000LL);
        OffsetServer::putStamp(reply.data() + 32, now);
        OffsetServer::putStamp(reply.data() + 40, now);
        ntp::appendExtensionField(reply, nts::kUniqueIdentifier, id->value);
        // As many new cookies as the request had cookie fields, of its size.
        Bytes plain;
        for (std::size_t i = 0; i < cookieFields; ++i)
            ntp::appendExtensionField(plain, nts::kNtsCookie, Bytes(cookieSize, 0xA5));
        const Bytes nonce(behaviour_.nonceSize, 0x3C);
        nts::AeadKey aeadKey{};
        std::copy(key.begin(), key.end(), aeadKey.begin());
        const auto sealed = nts::sivSeal(aeadKey, reply, nonce, plain);
        if (!sealed) continue;
        ntp::appendExtensionField(reply, nts::kAuthenticator, nts::authenticatorBody(nonce, *sealed));
        ::sendto(ntpSocket_, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from), fromSize);
    }
}
