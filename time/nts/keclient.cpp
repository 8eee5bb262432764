#include "keclient.h"

#include "kerecords.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509v3.h>

namespace nts {

namespace {

constexpr char kAlpn[] = "ntske/1";
constexpr char kExporterLabel[] = "EXPORTER-network-time-security";

struct SslCtxFree {
    void operator()(SSL_CTX* c) const { SSL_CTX_free(c); }
};
struct SslFree {
    void operator()(SSL* s) const { SSL_free(s); }
};

class Socket {
public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }
    void reset(int fd) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = fd;
    }

private:
    int fd_;
};

KeOutcome failed(KeFailure failure, std::string reason) {
    KeOutcome outcome;
    outcome.failure = failure;
    outcome.reason = std::move(reason);
    return outcome;
}

class Deadline {
public:
    explicit Deadline(int ms) : at_(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {}
    int remainingMs() const {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(at_ - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }

private:
    std::chrono::steady_clock::time_point at_;
};

// 1 ready, 0 the deadline passed, -1 poll failed. A signal's EINTR is no
// readiness: poll again for the time left.
int waitFor(int fd, short events, const Deadline& deadline) {
    for (;;) {
        const int ms = deadline.remainingMs();
        if (ms <= 0) return 0;
        pollfd p{fd, events, 0};
        const int rc = ::poll(&p, 1, ms);
        if (rc < 0 && errno == EINTR) continue;
        if (rc < 0) return -1;
        if (rc > 0) return 1;
    }
}

// A write on a socket the peer reset raises SIGPIPE in the writing thread;
// OpenSSL writes with write(), which has no MSG_NOSIGNAL. Blocked here for
// the key establishment's thread, and a pending one taken before unblocking.
class NoSigpipe {
public:
    NoSigpipe() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        wasPending_ = sigismember(&pending, SIGPIPE) == 1;
        pthread_sigmask(SIG_BLOCK, &pipe, &old_);
    }
    ~NoSigpipe() {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        sigset_t pending;
        sigpending(&pending);
        if (!wasPending_ && sigismember(&pending, SIGPIPE) == 1) {
            const timespec now{0, 0};
            while (sigtimedwait(&pipe, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &old_, nullptr);
    }
    NoSigpipe(const NoSigpipe&) = delete;
    NoSigpipe& operator=(const NoSigpipe&) = delete;

private:
    sigset_t old_{};
    bool wasPending_ = false;
};

std::string endpoint(const KeSettings& s) {
    const bool v6 = s.host.find(':') != std::string::npos;
    return (v6 ? "[" + s.host + "]" : s.host) + ":" + std::to_string(s.port);
}

std::string addressText(const sockaddr* a) {
    char text[INET6_ADDRSTRLEN] = "?";
    std::uint16_t port = 0;
    if (a->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(a);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        port = ntohs(v6->sin6_port);
        return "[" + std::string(text) + "]:" + std::to_string(port);
    }
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(a);
    ::inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    port = ntohs(v4->sin_port);
    return std::string(text) + ":" + std::to_string(port);
}

// Tries every address of the name in turn, within the deadline; the socket
// stays non-blocking, TLS waits through waitFor().
KeOutcome connectTo(const KeSettings& s, Socket& socket, const Deadline& deadline) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(s.port);
    if (const int rc = ::getaddrinfo(s.host.c_str(), service.c_str(), &hints, &found); rc != 0)
        return failed(KeFailure::Connect, "cannot find " + s.host + ": " + ::gai_strerror(rc));
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, ::freeaddrinfo);
    std::string lastError = "no address";
    std::vector<std::string> tried;
    bool timedOut = false;
    for (addrinfo* a = found; a; a = a->ai_next) {
        socket.reset(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (socket.fd() < 0) {
            lastError = std::strerror(errno);
            continue;
        }
        int rc = ::connect(socket.fd(), a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            const int ready = waitFor(socket.fd(), POLLOUT, deadline);
            if (ready == 0) {
                timedOut = true;
                break;  // the whole deadline is spent; no other address has time left
            }
            int error = 0;
            socklen_t size = sizeof error;
            if (ready < 0) error = errno;
            else ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size);
            rc = error ? -1 : 0;
            errno = error;
        }
        if (rc != 0) {
            lastError = std::strerror(errno);
            tried.push_back(addressText(a->ai_addr) + ": " + lastError);
            continue;
        }
        // The request follows the handshake's last flight at once; waiting
        // for its acknowledgement (Nagle) would cost a delayed-ACK period.
        const int one = 1;
        ::setsockopt(socket.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        return {};
    }
    if (timedOut) return failed(KeFailure::Timeout, "no answer from " + endpoint(s) + " within " +
                                                       std::to_string((s.timeoutMs + 999) / 1000) + " s");
    if (tried.size() <= 1) return failed(KeFailure::Connect, "cannot connect to " + endpoint(s) + ": " + lastError);
    std::string each;
    for (const std::string& t : tried) each += (each.empty() ? "" : "; ") + t;
    return failed(KeFailure::Connect, "cannot connect to " + endpoint(s) + " at any of its addresses (" + each + ")");
}

std::string tlsErrors() {
    std::string text;
    while (const unsigned long e = ERR_get_error()) {
        char line[256];
        ERR_error_string_n(e, line, sizeof line);
        text = line;  // the last is the nearest to the cause
    }
    return text.empty() ? "the connection closed" : text;
}

KeOutcome timedOut(const KeSettings& s) {
    return failed(KeFailure::Timeout,
                  "no answer from " + endpoint(s) + " within " + std::to_string((s.timeoutMs + 999) / 1000) + " s");
}

KeOutcome ioFailure(SSL* ssl, int rc, const char* during) {
    const int kind = SSL_get_error(ssl, rc);
    if (kind == SSL_ERROR_SYSCALL && errno != 0)
        return failed(KeFailure::Handshake, std::string("TLS ") + during + " failed: " + std::strerror(errno));
    return failed(KeFailure::Handshake, std::string("TLS ") + during + " failed: " + tlsErrors());
}

// One TLS step (handshake, write, read) on the non-blocking socket, waiting
// for the socket within the deadline. `late` is set when the deadline
// passed first.
template <typename Op>
int tlsStep(SSL* ssl, int fd, const Deadline& deadline, bool& late, Op op) {
    late = false;
    for (;;) {
        errno = 0;
        const int rc = op();
        if (rc > 0) return rc;
        const int kind = SSL_get_error(ssl, rc);
        if (kind != SSL_ERROR_WANT_READ && kind != SSL_ERROR_WANT_WRITE) return rc;
        const int ready = waitFor(fd, kind == SSL_ERROR_WANT_READ ? POLLIN : POLLOUT, deadline);
        if (ready == 0) {
            late = true;
            return rc;
        }
        if (ready < 0) return rc;
    }
}

std::string subjectOf(X509* cert) {
    std::unique_ptr<BIO, decltype(&::BIO_free)> bio(BIO_new(BIO_s_mem()), ::BIO_free);
    X509_NAME_print_ex(bio.get(), X509_get_subject_name(cert), 0, XN_FLAG_RFC2253 & ~ASN1_STRFLGS_ESC_MSB);
    char* data = nullptr;
    const long size = BIO_get_mem_data(bio.get(), &data);
    return std::string(data, static_cast<std::size_t>(size));
}

std::string expiryOf(X509* cert) {
    std::tm tm{};
    if (ASN1_TIME_to_tm(X509_get0_notAfter(cert), &tm) != 1) return {};
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S UTC", &tm);
    return text;
}

bool isAddress(const std::string& host) {
    in6_addr any;
    return ::inet_pton(AF_INET, host.c_str(), &any) == 1 || ::inet_pton(AF_INET6, host.c_str(), &any) == 1;
}

// The exporter's key for one direction (RFC 8915 section 5.1).
bool exportKey(SSL* ssl, bool serverToClient, AeadKey& key) {
    const std::uint8_t context[] = {0, kProtocolNtpV4, 0, kAeadAesSivCmac256,
                                    static_cast<std::uint8_t>(serverToClient ? 1 : 0)};
    return SSL_export_keying_material(ssl, key.data(), key.size(), kExporterLabel, sizeof kExporterLabel - 1,
                                      context, sizeof context, 1) == 1;
}

}  // namespace

namespace {

// `given`: a socket already connected, or -1 to connect here.
KeOutcome establish(const KeSettings& s, int given) {
    const NoSigpipe noSigpipe;
    const Deadline deadline(s.timeoutMs);
    std::unique_ptr<SSL_CTX, SslCtxFree> ctx(SSL_CTX_new(TLS_client_method()));
    if (!ctx) return failed(KeFailure::Handshake, "TLS is not available: " + tlsErrors());
    SSL_CTX_set_min_proto_version(ctx.get(), TLS1_3_VERSION);
    SSL_CTX_set_verify(ctx.get(), SSL_VERIFY_PEER, nullptr);
    const bool trusted = s.caFile.empty() ? SSL_CTX_set_default_verify_paths(ctx.get()) == 1
                                          : SSL_CTX_load_verify_locations(ctx.get(), s.caFile.c_str(), nullptr) == 1;
    if (!trusted)
        return failed(KeFailure::CertificateNotTrusted,
                      "certificate not trusted: cannot read the trusted authorities" +
                          (s.caFile.empty() ? std::string() : " in " + s.caFile));

    Socket socket;
    if (given < 0)
        if (KeOutcome o = connectTo(s, socket, deadline); !o.ok()) return o;
    const int fd = given < 0 ? socket.fd() : given;

    std::unique_ptr<SSL, SslFree> ssl(SSL_new(ctx.get()));
    SSL_set_fd(ssl.get(), fd);
    static const unsigned char alpn[] = {7, 'n', 't', 's', 'k', 'e', '/', '1'};
    SSL_set_alpn_protos(ssl.get(), alpn, sizeof alpn);
    if (isAddress(s.host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl.get()), s.host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl.get(), s.host.c_str());
        SSL_set1_host(ssl.get(), s.host.c_str());
    }

    ERR_clear_error();
    bool late = false;
    if (const int rc = tlsStep(ssl.get(), fd, deadline, late, [&] { return SSL_connect(ssl.get()); }); rc != 1) {
        if (late) return timedOut(s);
        const long verify = SSL_get_verify_result(ssl.get());
        if (verify == X509_V_ERR_HOSTNAME_MISMATCH || verify == X509_V_ERR_IP_ADDRESS_MISMATCH)
            return failed(KeFailure::NameMismatch, "name mismatch: the certificate is not for " + s.host);
        if (verify != X509_V_OK)
            return failed(KeFailure::CertificateNotTrusted,
                          std::string("certificate not trusted: ") + X509_verify_cert_error_string(verify));
        return ioFailure(ssl.get(), rc, "handshake");
    }
    const unsigned char* chosen = nullptr;
    unsigned int chosenSize = 0;
    SSL_get0_alpn_selected(ssl.get(), &chosen, &chosenSize);
    if (chosenSize != sizeof kAlpn - 1 || std::memcmp(chosen, kAlpn, chosenSize) != 0)
        return failed(KeFailure::Handshake, "the server does not offer NTS key establishment (ntske/1)");

    const Bytes request = keRequest();
    if (const int rc = tlsStep(ssl.get(), fd, deadline, late,
                               [&] { return SSL_write(ssl.get(), request.data(), static_cast<int>(request.size())); });
        rc <= 0)
        return late ? timedOut(s) : ioFailure(ssl.get(), rc, "write");

    Bytes answer;
    KeMessage message;
    for (;;) {
        std::uint8_t chunk[4096];
        const int rc = tlsStep(ssl.get(), fd, deadline, late, [&] { return SSL_read(ssl.get(), chunk, sizeof chunk); });
        if (rc <= 0) {
            if (late) return timedOut(s);
            if (SSL_get_error(ssl.get(), rc) == SSL_ERROR_ZERO_RETURN)
                return failed(KeFailure::Malformed, "the server closed before its answer was complete");
            return ioFailure(ssl.get(), rc, "read");
        }
        answer.insert(answer.end(), chunk, chunk + rc);
        message = splitKeRecords(answer);
        if (message.status != KeMessage::NeedMore) break;
        if (answer.size() >= kMaxAnswerSize)
            return failed(KeFailure::Malformed, "the server's answer is longer than " + std::to_string(kMaxAnswerSize) +
                                                    " bytes, far more than keys and 8 cookies need");
    }
    if (message.status == KeMessage::Malformed)
        return failed(KeFailure::Malformed, "malformed answer: " + message.problem);

    KeAnswer read = readKeAnswer(message.records);
    switch (read.status) {
    case KeAnswer::Accepted: break;
    case KeAnswer::ServerError:
        return failed(KeFailure::ServerError, "the server's error record: " + read.problem);
    case KeAnswer::NoCommonAlgorithm: return failed(KeFailure::NoCommonAlgorithm, "no common algorithm");
    case KeAnswer::NoCommonProtocol:
    case KeAnswer::NoCookies:
    case KeAnswer::Malformed: return failed(KeFailure::Malformed, "malformed answer: " + read.problem);
    }

    KeOutcome outcome;
    AeadKey c2s{}, s2c{};
    if (!exportKey(ssl.get(), false, c2s) || !exportKey(ssl.get(), true, s2c))
        return failed(KeFailure::Handshake, "TLS key export failed: " + tlsErrors());
    outcome.jar.fill(c2s, s2c, read.cookies);
    OPENSSL_cleanse(c2s.data(), c2s.size());
    OPENSSL_cleanse(s2c.data(), s2c.size());
    outcome.ntpServer = read.server.empty() ? s.host : read.server;
    outcome.ntpPort = read.port.value_or(kDefaultNtpPort);
    outcome.algorithm = "AEAD_AES_SIV_CMAC_256";
    if (X509* cert = SSL_get0_peer_certificate(ssl.get())) {
        outcome.certSubject = subjectOf(cert);
        outcome.certExpiry = expiryOf(cert);
    }
    // A close_notify is a courtesy: never wait for its way out.
    SSL_shutdown(ssl.get());
    return outcome;
}

}  // namespace

KeOutcome establishKeys(const KeSettings& s) { return establish(s, -1); }

KeOutcome establishKeysOver(const KeSettings& s, int fd) { return establish(s, fd); }

}  // namespace nts
