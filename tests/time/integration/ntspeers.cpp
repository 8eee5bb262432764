#include "ntspeers.h"

#include "loopback.h"
#include "ntpproto.h"
#include "xinetdpeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <openssl/ssl.h>

extern char** environ;

namespace {

int boundSocket(int type, std::uint16_t& port) {
    const int fd = ::socket(AF_INET, type | SOCK_CLOEXEC, 0);
    sockaddr_in a = loopback(port);
    socklen_t size = sizeof a;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    port = ntohs(a.sin_port);
    return fd;
}

pid_t spawn(const std::vector<std::string>& args, const std::string& log) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    posix_spawn_file_actions_adddup2(&files, 1, 2);
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&files);
    return pid;
}

bool run(const std::vector<std::string>& args, const std::string& log) {
    const pid_t pid = spawn(args, log);
    int status = 0;
    return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool makeAuthority(const std::string& folder, const std::string& name, const std::string& cn,
                   const std::string& log) {
    return run({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes",
                "-keyout", folder + "/" + name + ".key", "-out", folder + "/" + name + ".pem", "-days", "2",
                "-subj", "/CN=" + cn},
               log);
}

}  // namespace

bool TestPki::make(const std::string& folder, std::string& error) {
    const std::string log = folder + "/openssl.log";
    caFile = folder + "/ca.pem";
    otherCaFile = folder + "/other-ca.pem";
    serverCert = folder + "/server.pem";
    serverKey = folder + "/server.key";
    std::ofstream(folder + "/server.ext") << "subjectAltName=IP:127.0.0.1,IP:127.0.0.2\n";
    const bool ok =
        makeAuthority(folder, "ca", "Kelmar Test CA", log) &&
        makeAuthority(folder, "other-ca", "Kelmar Untrusted CA", log) &&
        run({"openssl", "req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-keyout",
             serverKey, "-out", folder + "/server.csr", "-subj", "/O=Kelmar Test/CN=127.0.0.1"},
            log) &&
        run({"openssl", "x509", "-req", "-in", folder + "/server.csr", "-CA", caFile, "-CAkey",
             folder + "/ca.key", "-CAcreateserial", "-out", serverCert, "-days", "2", "-extfile",
             folder + "/server.ext"},
            log);
    if (!ok) error = "openssl could not make the test certificates: " + slurp(log);
    return ok;
}

bool ChronyNtsPeer::start(const std::string& folder, const TestPki& pki, std::string& error,
                          const std::string& address, const std::string& ntpServer) {
    kePort_ = freeLoopbackPort();
    ChronyPeer::Options options;
    options.address = address;
    options.extra = "ntsport " + std::to_string(kePort_) + "\nntsserverkey " + pki.serverKey +
                    "\nntsservercert " + pki.serverCert + "\nntsdumpdir " + folder + "\n" +
                    (ntpServer.empty() ? "" : "ntsntpserver " + ntpServer + "\n");
    if (!chrony_.start(error, options)) return false;
    // NTP answers; key establishment listens once its helper is up.
    for (int i = 0; i < 500; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = loopback(kePort_, address);
        const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (up) return true;
        ::usleep(10000);
    }
    error = "chronyd's key establishment never listened: " + chrony_.log();
    stop();
    return false;
}

SSL_CTX* keServerContext(const TestPki& pki, std::string& error) {
    SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
    SSL_CTX_set_min_proto_version(ctx, TLS1_3_VERSION);
    if (SSL_CTX_use_certificate_file(ctx, pki.serverCert.c_str(), SSL_FILETYPE_PEM) != 1 ||
        SSL_CTX_use_PrivateKey_file(ctx, pki.serverKey.c_str(), SSL_FILETYPE_PEM) != 1) {
        SSL_CTX_free(ctx);
        error = "cannot load the server certificate";
        return nullptr;
    }
    SSL_CTX_set_alpn_select_cb(
        ctx,
        [](SSL*, const unsigned char** out, unsigned char* outlen, const unsigned char* in, unsigned int inlen,
           void*) {
            static const unsigned char ours[] = {7, 'n', 't', 's', 'k', 'e', '/', '1'};
            unsigned char* chosen = nullptr;
            if (SSL_select_next_proto(&chosen, outlen, ours, sizeof ours, in, inlen) != OPENSSL_NPN_NEGOTIATED)
                return SSL_TLSEXT_ERR_ALERT_FATAL;
            *out = chosen;
            return SSL_TLSEXT_ERR_OK;
        },
        nullptr);
    return ctx;
}

ScriptedKeServer::~ScriptedKeServer() {
    stopping_ = true;
    if (listener_ >= 0) ::shutdown(listener_, SHUT_RDWR);
    if (thread_.joinable()) thread_.join();
    if (listener_ >= 0) ::close(listener_);
}

bool ScriptedKeServer::start(const TestPki& pki, Bytes answer, std::string& error, int holdMs) {
    SSL_CTX* ctx = keServerContext(pki, error);
    if (!ctx) return false;
    listener_ = boundSocket(SOCK_STREAM, port_);
    if (listener_ < 0 || ::listen(listener_, 8) != 0) {
        SSL_CTX_free(ctx);
        error = "cannot listen";
        return false;
    }
    thread_ = std::thread([this, ctx, answer = std::move(answer), holdMs] {
        while (!stopping_) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) break;
            ++connections_;
            SSL* ssl = SSL_new(ctx);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) == 1) {
                // The client's request ends with the 4-byte End of Message.
                Bytes request;
                std::uint8_t chunk[512];
                int n = 0;
                while ((n = SSL_read(ssl, chunk, sizeof chunk)) > 0) {
                    request.insert(request.end(), chunk, chunk + n);
                    if (request.size() >= 4 && request[request.size() - 4] == 0x80 &&
                        request[request.size() - 3] == 0 && request[request.size() - 2] == 0 &&
                        request[request.size() - 1] == 0)
                        break;
                }
                if (holdMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
                SSL_write(ssl, answer.data(), static_cast<int>(answer.size()));
                SSL_shutdown(ssl);
            }
            SSL_free(ssl);
            ::close(fd);
        }
        SSL_CTX_free(ctx);
    });
    return true;
}

UdpRelay::~UdpRelay() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (socket_ >= 0) ::close(socket_);
}

bool UdpRelay::start(std::uint16_t serverPort, std::string& error, std::uint16_t port, const std::string& server) {
    serverPort_ = serverPort;
    server_ = server;
    port_ = port;
    socket_ = boundSocket(SOCK_DGRAM, port_);
    if (socket_ < 0) {
        error = "cannot bind the relay";
        return false;
    }
    thread_ = std::thread([this] { run(); });
    return true;
}

Bytes UdpRelay::nakFor(const Bytes& request) {
    // Header and the request's Unique Identifier (its first field).
    Bytes nak(48 + 36, 0);
    if (request.size() < nak.size()) return {};
    nak[0] = 0x24;  // version 4, mode 4 (server), leap 0; stratum 0: a kiss
    const char code[] = "NTSN";
    std::copy(code, code + 4, nak.begin() + 12);
    std::copy(request.begin() + 40, request.begin() + 48, nak.begin() + 24);
    std::copy(request.begin() + 48, request.begin() + 48 + 36, nak.begin() + 48);
    return nak;
}

void UdpRelay::run() {
    while (!stopping_) {
        pollfd p{socket_, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0) continue;
        std::uint8_t buffer[2048];
        sockaddr_in client{};
        socklen_t size = sizeof client;
        const ssize_t n = ::recvfrom(socket_, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&client), &size);
        if (n <= 0) continue;
        const Bytes request(buffer, buffer + n);
        auto reply = mode_ == Mode::Nak ? std::optional<Bytes>(nakFor(request))
                                        : udpExchange(serverPort_, request, 2000, server_);
        if (!reply) continue;
        if (firstReply_.empty()) firstReply_ = *reply;
        switch (mode_.load()) {
        case Mode::Pass: break;
        case Mode::AlterTransmit: (*reply)[47] ^= 0x01; break;
        case Mode::DropAuthenticator: {
            // Fields after the header: cut at the authenticator (type 0x0404).
            std::size_t at = 48;
            while (at + 4 <= reply->size()) {
                const std::size_t length = (*reply)[at + 2] << 8 | (*reply)[at + 3];
                if ((*reply)[at] == 0x04 && (*reply)[at + 1] == 0x04) {
                    reply->resize(at);
                    break;
                }
                if (length == 0) break;
                at += length;
            }
            break;
        }
        case Mode::Nak: break;
        case Mode::ReplayOld: {
            // The old reply, dressed as an answer to this request: its origin
            // made the request's transmit time, as anyone on the path can.
            *reply = firstReply_;
            if (request.size() >= 48 && reply->size() >= 48)
                std::copy(request.begin() + 40, request.begin() + 48, reply->begin() + 24);
            break;
        }
        }
        ::sendto(socket_, reply->data(), reply->size(), 0, reinterpret_cast<sockaddr*>(&client), size);
        ++replies_;
    }
}

Bytes ntpClientHeader() {
    static std::mt19937_64 random{std::random_device{}()};
    const ntp::HeaderBytes header = ntp::encodeHeader(ntp::clientRequest(ntp::Timestamp::fromRaw(random() | 1)));
    return Bytes(header.begin(), header.end());
}

std::optional<Bytes> udpExchange(std::uint16_t port, const Bytes& packet, int timeoutMs, const std::string& address) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return std::nullopt;
    sockaddr_in a = loopback(port, address);
    std::optional<Bytes> reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        ::send(fd, packet.data(), packet.size(), 0) == static_cast<ssize_t>(packet.size())) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) == 1) {
            Bytes buffer(2048);
            const ssize_t n = ::recv(fd, buffer.data(), buffer.size(), 0);
            if (n > 0) {
                buffer.resize(static_cast<std::size_t>(n));
                reply = std::move(buffer);
            }
        }
    }
    ::close(fd);
    return reply;
}
