#include "keclient.h"

#include "kerecords.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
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

std::string endpoint(const KeSettings& s) {
    const bool v6 = s.host.find(':') != std::string::npos;
    return (v6 ? "[" + s.host + "]" : s.host) + ":" + std::to_string(s.port);
}

// Connects with a time-out, then leaves the socket blocking with send and
// receive time-outs for TLS.
KeOutcome connectTo(const KeSettings& s, Socket& socket) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const std::string service = std::to_string(s.port);
    if (const int rc = ::getaddrinfo(s.host.c_str(), service.c_str(), &hints, &found); rc != 0)
        return failed(KeFailure::Connect, "cannot find " + s.host + ": " + ::gai_strerror(rc));
    std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, ::freeaddrinfo);
    std::string lastError = "no address";
    bool timedOut = false;
    for (addrinfo* a = found; a; a = a->ai_next) {
        socket.reset(::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (socket.fd() < 0) {
            lastError = std::strerror(errno);
            continue;
        }
        int rc = ::connect(socket.fd(), a->ai_addr, a->ai_addrlen);
        if (rc != 0 && errno == EINPROGRESS) {
            pollfd p{socket.fd(), POLLOUT, 0};
            rc = ::poll(&p, 1, s.timeoutMs);
            if (rc == 0) {
                timedOut = true;
                continue;
            }
            int error = 0;
            socklen_t size = sizeof error;
            ::getsockopt(socket.fd(), SOL_SOCKET, SO_ERROR, &error, &size);
            rc = error ? -1 : 0;
            errno = error;
        }
        if (rc != 0) {
            lastError = std::strerror(errno);
            continue;
        }
        ::fcntl(socket.fd(), F_SETFL, ::fcntl(socket.fd(), F_GETFL) & ~O_NONBLOCK);
        // The request follows the handshake's last flight at once; waiting
        // for its acknowledgement (Nagle) would cost a delayed-ACK period.
        const int one = 1;
        ::setsockopt(socket.fd(), IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        timeval tv{s.timeoutMs / 1000, (s.timeoutMs % 1000) * 1000};
        ::setsockopt(socket.fd(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        ::setsockopt(socket.fd(), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
        return {};
    }
    if (timedOut) return failed(KeFailure::Timeout, "no answer from " + endpoint(s));
    return failed(KeFailure::Connect, "cannot connect to " + endpoint(s) + ": " + lastError);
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

KeOutcome ioFailure(const KeSettings& s, SSL* ssl, int rc, const char* during) {
    const int kind = SSL_get_error(ssl, rc);
    if ((kind == SSL_ERROR_SYSCALL || kind == SSL_ERROR_WANT_READ || kind == SSL_ERROR_WANT_WRITE) &&
        (errno == EAGAIN || errno == EWOULDBLOCK))
        return failed(KeFailure::Timeout, "no answer from " + endpoint(s));
    return failed(KeFailure::Handshake, std::string("TLS ") + during + " failed: " + tlsErrors());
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

KeOutcome establishKeys(const KeSettings& s) {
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
    if (KeOutcome o = connectTo(s, socket); !o.ok()) return o;

    std::unique_ptr<SSL, SslFree> ssl(SSL_new(ctx.get()));
    SSL_set_fd(ssl.get(), socket.fd());
    static const unsigned char alpn[] = {7, 'n', 't', 's', 'k', 'e', '/', '1'};
    SSL_set_alpn_protos(ssl.get(), alpn, sizeof alpn);
    if (isAddress(s.host)) {
        X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl.get()), s.host.c_str());
    } else {
        SSL_set_tlsext_host_name(ssl.get(), s.host.c_str());
        SSL_set1_host(ssl.get(), s.host.c_str());
    }

    ERR_clear_error();
    if (const int rc = SSL_connect(ssl.get()); rc != 1) {
        const long verify = SSL_get_verify_result(ssl.get());
        if (verify == X509_V_ERR_HOSTNAME_MISMATCH || verify == X509_V_ERR_IP_ADDRESS_MISMATCH)
            return failed(KeFailure::NameMismatch, "name mismatch: the certificate is not for " + s.host);
        if (verify != X509_V_OK)
            return failed(KeFailure::CertificateNotTrusted,
                          std::string("certificate not trusted: ") + X509_verify_cert_error_string(verify));
        return ioFailure(s, ssl.get(), rc, "handshake");
    }
    const unsigned char* chosen = nullptr;
    unsigned int chosenSize = 0;
    SSL_get0_alpn_selected(ssl.get(), &chosen, &chosenSize);
    if (chosenSize != sizeof kAlpn - 1 || std::memcmp(chosen, kAlpn, chosenSize) != 0)
        return failed(KeFailure::Handshake, "the server does not offer NTS key establishment (ntske/1)");

    const Bytes request = keRequest();
    if (const int rc = SSL_write(ssl.get(), request.data(), static_cast<int>(request.size())); rc <= 0)
        return ioFailure(s, ssl.get(), rc, "write");

    Bytes answer;
    KeMessage message;
    for (;;) {
        std::uint8_t chunk[4096];
        const int rc = SSL_read(ssl.get(), chunk, sizeof chunk);
        if (rc <= 0) {
            if (SSL_get_error(ssl.get(), rc) == SSL_ERROR_ZERO_RETURN)
                return failed(KeFailure::Malformed, "the server closed before its answer was complete");
            return ioFailure(s, ssl.get(), rc, "read");
        }
        answer.insert(answer.end(), chunk, chunk + rc);
        message = splitKeRecords(answer);
        if (message.status != KeMessage::NeedMore) break;
        if (answer.size() > 65536) return failed(KeFailure::Malformed, "the server's answer has no end");
    }
    if (message.status == KeMessage::Malformed) return failed(KeFailure::Malformed, "malformed answer");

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
    SSL_shutdown(ssl.get());
    return outcome;
}

}  // namespace nts
