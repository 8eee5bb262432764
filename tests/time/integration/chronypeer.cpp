#include "chronypeer.h"

#include "xinetdpeer.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <netinet/in.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Steady = std::chrono::steady_clock;

sockaddr_in loopback(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

}  // namespace

std::uint16_t freeLoopbackUdpPort() {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(fd);
    return port;
}

bool askNtp(std::uint16_t port, unsigned char (&reply)[48], int timeoutMs, const std::string& address) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    unsigned char request[48] = {0x23};
    request[47] = 1;  // a transmit timestamp that is not zero
    sockaddr_in to = loopback(port);
    ::inet_pton(AF_INET, address.c_str(), &to.sin_addr);
    bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0 &&
              ::send(fd, request, sizeof request, 0) == static_cast<ssize_t>(sizeof request);
    if (ok) {
        pollfd p{fd, POLLIN, 0};
        ok = ::poll(&p, 1, timeoutMs) > 0 && ::recv(fd, reply, sizeof reply, 0) == static_cast<ssize_t>(sizeof reply);
    }
    ::close(fd);
    return ok;
}

ChronyPeer::~ChronyPeer() { stop(); }

bool ChronyPeer::start(std::string& error, const Options& options) {
    if (findSystemProgram("chronyd").empty()) {
        error = "chronyd is not installed (Debian package chrony)";
        return false;
    }
    try {
        scratch_ = std::make_unique<ScratchFolder>();
    } catch (const std::exception& e) {
        error = e.what();
        return false;
    }
    folder_ = scratch_->path().string();
    for (int attempt = 0; attempt < 5; ++attempt)
        if (startOnce(error, options)) return true;
    stop();
    return false;
}

bool ChronyPeer::startOnce(std::string& error, const Options& options) {
    port_ = freeLoopbackUdpPort();
    const std::string conf = folder_ + "/chrony.conf";
    {
        std::ofstream out(conf);
        out << "port " << port_ << "\n"
            << "bindaddress " << options.address << "\n"
               "cmdport 0\n"
               "allow 127.0.0.1\n"
            << (options.synchronised ? "local stratum 3\n" : "")
            << "pidfile " << folder_ << "/chronyd.pid\n"
            << "driftfile " << folder_ << "/chrony.drift\n"
            << options.extra << "\n";
    }
    const passwd* pw = ::getpwuid(::geteuid());
    const std::string user = pw ? pw->pw_name : "root";
    const std::string chronyd = findSystemProgram("chronyd");
    const std::string output = folder_ + "/chronyd.out";
    pid_ = ::fork();
    if (pid_ == 0) {
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        // -U: no root needed; -u: stay the user running the tests (root
        // would otherwise become _chrony, who cannot write the scratch folder).
        ::execl(chronyd.c_str(), "chronyd", "-U", "-x", "-d", "-f", conf.c_str(), "-u", user.c_str(),
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    if (pid_ < 0) {
        error = std::string("cannot start chronyd: ") + std::strerror(errno);
        return false;
    }
    const auto deadline = Steady::now() + std::chrono::seconds(20);
    while (Steady::now() < deadline) {
        unsigned char reply[48];
        if (askNtp(port_, reply, 200, options.address)) return true;
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = "chronyd did not serve NTP on port " + std::to_string(port_) + ": " + log();
    endProcess();
    return false;
}

std::string ChronyPeer::log() const {
    std::ifstream in(folder_ + "/chronyd.out");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void ChronyPeer::endProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    const auto deadline = Steady::now() + std::chrono::seconds(3);
    while (Steady::now() < deadline) {
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void ChronyPeer::stop() {
    endProcess();
    scratch_.reset();
    folder_.clear();
}
