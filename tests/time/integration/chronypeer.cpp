#include "chronypeer.h"

#include "xinetdpeer.h"

#include <arpa/inet.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

bool askNtp(std::uint16_t port, unsigned char (&reply)[48], int timeoutMs, const std::string& address) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    unsigned char request[48] = {0x23};
    request[47] = 1;  // a transmit timestamp that is not zero
    sockaddr_in to = loopback(port, address);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
              ::send(fd, request, sizeof request, 0) == static_cast<ssize_t>(sizeof request);
    if (ok) {
        pollfd p{fd, POLLIN, 0};
        ok = ::poll(&p, 1, timeoutMs) > 0 && ::recv(fd, reply, sizeof reply, 0) == static_cast<ssize_t>(sizeof reply);
    }
    ::close(fd);
    return ok;
}

bool ChronyPeer::start(std::string& error, const Options& options) {
    const std::string address = options.address;
    return daemon_.start(
        error, {.program = "chronyd",
                .package = "chrony",
                .serves = "serve NTP",
                .prepare =
                    [&options](const std::string& folder) {
                        const std::uint16_t port = freeLoopbackUdpPort();
                        const std::string conf = folder + "/chrony.conf";
                        std::ofstream out(conf);
                        out << "port " << port << "\n"
                            << "bindaddress " << options.address << "\n"
                               "cmdport 0\n"
                               "allow 127.0.0.1\n"
                               // Its key establishment also listens on IPv6, where a
                               // name such as localhost may lead first (Debian's
                               // /etc/hosts has ::1 before 127.0.0.1).
                               "allow ::1\n"
                            << (options.synchronised ? "local stratum 3\n" : "")
                            << "pidfile " << folder << "/chronyd.pid\n"
                            << "driftfile " << folder << "/chrony.drift\n"
                            << options.extra << "\n";
                        // -U: no root needed; -u: stay the user running the tests (root
                        // would otherwise become _chrony, who cannot write the scratch folder).
                        return PeerProcess::Launch{port, {"-U", "-x", "-d", "-f", conf, "-u", testUserName()}};
                    },
                .answers =
                    [address](std::uint16_t port) {
                        unsigned char reply[48];
                        return askNtp(port, reply, 200, address);
                    }});
}
