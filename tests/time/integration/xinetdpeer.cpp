#include "xinetdpeer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cstdlib>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

std::string findSystemProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "";
    folders += ":/usr/local/sbin:/usr/sbin:/sbin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::string folder = folders.substr(start, end - start);
        start = end + 1;
        if (folder.empty()) continue;
        const std::string candidate = folder + '/' + name;
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}


bool readTimeReply(std::uint16_t port, unsigned char (&reply)[4], int timeoutMs, bool abortive, int source) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (source > 0) {
        const int on = 1;
        ::setsockopt(fd, IPPROTO_IP, IP_BIND_ADDRESS_NO_PORT, &on, sizeof on);
        sockaddr_in from{};
        from.sin_family = AF_INET;
        from.sin_addr.s_addr = htonl(INADDR_LOOPBACK + static_cast<std::uint32_t>(source));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            ::close(fd);
            return false;
        }
    }
    sockaddr_in address = loopback(port);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    std::size_t got = 0;
    while (ok && got < sizeof reply) {
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) <= 0) { ok = false; break; }
        const ssize_t n = ::recv(fd, reply + got, sizeof reply - got, 0);
        if (n <= 0) { ok = false; break; }
        got += static_cast<std::size_t>(n);
    }
    if (abortive) {
        const linger reset{1, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
    }
    ::close(fd);
    return ok;
}

bool XinetdTimePeer::start(std::string& error) {
    return daemon_.start(
        error, {.program = "xinetd",
                .package = "xinetd",
                .serves = "serve time",
                .prepare =
                    [](const std::string& folder) {
                        const std::uint16_t port = freeLoopbackPort();
                        const std::string conf = folder + "/xinetd.conf";
                        std::ofstream out(conf);
                        out << "defaults\n{\n"
                               "  log_type = FILE " << folder << "/xinetd.log\n"
                               "  log_on_success =\n"
                               "  log_on_failure =\n"
                               "}\n"
                               "service time\n{\n"
                               "  type = INTERNAL UNLISTED\n"
                               "  id = time-stream\n"
                               "  socket_type = stream\n"
                               "  protocol = tcp\n"
                               "  wait = no\n"
                               "  user = " << testUserName() << "\n"
                               "  port = " << port << "\n"
                               "  bind = 127.0.0.1\n"
                               "  cps = 1000000 1\n"
                               "  instances = UNLIMITED\n"
                               "  per_source = UNLIMITED\n"
                               "}\n";
                        return PeerProcess::Launch{
                            port, {"-dontfork", "-f", conf, "-pidfile", folder + "/xinetd.pid"}};
                    },
                .answers =
                    [](std::uint16_t port) {
                        unsigned char reply[4];
                        return readTimeReply(port, reply, 2000);
                    }});
}
