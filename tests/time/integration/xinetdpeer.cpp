#include "xinetdpeer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

std::string userName() {
    const passwd* pw = ::getpwuid(::geteuid());
    return pw ? pw->pw_name : "root";
}

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool waitExited(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Clock::now() < deadline) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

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

std::uint16_t freeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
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

XinetdTimePeer::~XinetdTimePeer() { stop(); }

bool XinetdTimePeer::start(std::string& error) {
    if (findSystemProgram("xinetd").empty()) {
        error = "xinetd is not installed (Debian package xinetd)";
        return false;
    }
    try {
        scratch_ = std::make_unique<ScratchFolder>();
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    folder_ = scratch_->path().string();
    // The port is free when chosen, but another program may take it first.
    for (int attempt = 0; attempt < 5; ++attempt)
        if (startOnce(error)) return true;
    stop();
    return false;
}

bool XinetdTimePeer::startOnce(std::string& error) {
    port_ = freeLoopbackPort();
    const std::string conf = folder_ + "/xinetd.conf";
    {
        std::ofstream out(conf);
        out << "defaults\n{\n"
               "  log_type = FILE " << folder_ << "/xinetd.log\n"
               "  log_on_success =\n"
               "  log_on_failure =\n"
               "}\n"
               "service time\n{\n"
               "  type = INTERNAL UNLISTED\n"
               "  id = time-stream\n"
               "  socket_type = stream\n"
               "  protocol = tcp\n"
               "  wait = no\n"
               "  user = " << userName() << "\n"
               "  port = " << port_ << "\n"
               "  bind = 127.0.0.1\n"
               "  cps = 1000000 1\n"
               "  instances = UNLIMITED\n"
               "  per_source = UNLIMITED\n"
               "}\n";
    }
    const std::string xinetd = findSystemProgram("xinetd");
    const std::string pidFile = folder_ + "/xinetd.pid";
    const std::string output = folder_ + "/xinetd.out";
    pid_ = ::fork();
    if (pid_ == 0) {
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) { ::dup2(fd, 1); ::dup2(fd, 2); }
        ::execl(xinetd.c_str(), "xinetd", "-dontfork", "-f", conf.c_str(), "-pidfile", pidFile.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid_ < 0) {
        error = std::string("cannot start xinetd: ") + std::strerror(errno);
        return false;
    }
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        unsigned char reply[4];
        if (readTimeReply(port_, reply, 2000)) return true;
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream in(output);
    std::string said((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    error = "xinetd did not serve time on port " + std::to_string(port_) + ": " + said;
    endProcess();
    return false;
}

void XinetdTimePeer::endProcess() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        if (!waitExited(pid_, std::chrono::seconds(3))) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
}

void XinetdTimePeer::stop() {
    endProcess();
    scratch_.reset();
    folder_.clear();
}
