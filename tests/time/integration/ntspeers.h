// Real NTS peers for tests and benchmarks, all on 127.0.0.1 at free ports:
//   TestPki         a test authority, a server certificate for 127.0.0.1 and
//                   a second, untrusted authority, made by the openssl tool;
//   ChronyNtsPeer   Debian's chronyd (ChronyPeer) as an NTS server: key
//                   establishment and NTP;
//   ScriptedKeServer a TLS server answering key establishment with bytes a
//                   test chooses (error records, foreign algorithms);
//   UdpRelay        a man in the middle for NTP that can alter, strip or
//                   replay the server's replies (the first it relayed, its
//                   origin rewritten to pass NTP's own check).
#pragma once

#include "chronypeer.h"
#include "scratch.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

using Bytes = std::vector<std::uint8_t>;

struct TestPki {
    // False, with the reason, when the openssl tool fails.
    bool make(const std::string& folder, std::string& error);
    std::string caFile, serverCert, serverKey;  // the server's is for IPs 127.0.0.1 and 127.0.0.2
    std::string otherCaFile;                     // an authority that signed nothing here
};

// A TLS 1.3 server context with the test certificate that selects ALPN
// "ntske/1"; nullptr, with the reason, when the certificate does not load.
struct ssl_ctx_st;
ssl_ctx_st* keServerContext(const TestPki& pki, std::string& error);

class ChronyNtsPeer {
public:
    // Starts chronyd with the certificate on `address` and returns once key
    // establishment accepts connections. `ntpServer`: the NTP server its key
    // establishment names (empty: none, the client's host), so a relay on
    // another address can take chronyd's NTP port.
    bool start(const std::string& folder, const TestPki& pki, std::string& error,
               const std::string& address = "127.0.0.1", const std::string& ntpServer = "");
    void stop() { chrony_.stop(); }

    std::uint16_t kePort() const { return kePort_; }
    std::uint16_t ntpPort() const { return chrony_.port(); }

private:
    ChronyPeer chrony_;
    std::uint16_t kePort_ = 0;
};

class ScriptedKeServer {
public:
    ~ScriptedKeServer();
    // Serves TLS 1.3 with ALPN "ntske/1"; each connection's request is read
    // to its End of Message and answered with `answer`, `holdMs` later.
    bool start(const TestPki& pki, Bytes answer, std::string& error, int holdMs = 0);
    std::uint16_t port() const { return port_; }
    // Connections accepted so far.
    int connections() const { return connections_; }

private:
    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::thread thread_;
};

class UdpRelay {
public:
    // Nak: answers itself with an NTS NAK (kiss "NTSN") carrying the
    // request's identifier, as a server that cannot read the cookie does.
    enum class Mode { Pass, AlterTransmit, DropAuthenticator, ReplayOld, Nak };
    ~UdpRelay();
    // Relays from 127.0.0.1:`port` (0: any free one) to `server`:`serverPort`.
    bool start(std::uint16_t serverPort, std::string& error, std::uint16_t port = 0,
               const std::string& server = "127.0.0.1");
    void setMode(Mode mode) { mode_ = mode; }
    std::uint16_t port() const { return port_; }
    int replies() const { return replies_; }

private:
    void run();
    static Bytes nakFor(const Bytes& request);
    int socket_ = -1;
    std::uint16_t port_ = 0, serverPort_ = 0;
    std::string server_;
    std::atomic<Mode> mode_{Mode::Pass};
    std::atomic<int> replies_{0};
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    Bytes firstReply_;
};

// A plain NTPv4 client header (mode 3) with a random transmit timestamp.
Bytes ntpClientHeader();
// Sends `packet` to address:port and waits for one datagram.
std::optional<Bytes> udpExchange(std::uint16_t port, const Bytes& packet, int timeoutMs = 2000,
                                 const std::string& address = "127.0.0.1");
