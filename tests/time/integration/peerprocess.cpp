#include "peerprocess.h"

#include "xinetdpeer.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <pwd.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Steady = std::chrono::steady_clock;

bool waitExited(pid_t pid, std::chrono::milliseconds limit) {
    const auto deadline = Steady::now() + limit;
    while (Steady::now() < deadline) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

}  // namespace

std::string testUserName() {
    const passwd* pw = ::getpwuid(::geteuid());
    return pw ? pw->pw_name : "root";
}

bool PeerProcess::start(std::string& error, const Daemon& daemon) {
    const std::string path = findSystemProgram(daemon.program);
    if (path.empty()) {
        error = daemon.program + " is not installed (Debian package " + daemon.package + ")";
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
        if (startOnce(error, daemon, path)) return true;
    stop();
    return false;
}

bool PeerProcess::startOnce(std::string& error, const Daemon& daemon, const std::string& path) {
    const Launch launch = daemon.prepare(folder_);
    port_ = launch.port;
    std::vector<const char*> argv{daemon.program.c_str()};
    for (const std::string& arg : launch.args) argv.push_back(arg.c_str());
    argv.push_back(nullptr);
    output_ = folder_ + "/" + daemon.program + ".out";
    pid_ = ::fork();
    if (pid_ == 0) {
        const int fd = ::open(output_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            ::dup2(fd, 1);
            ::dup2(fd, 2);
        }
        ::execv(path.c_str(), const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    if (pid_ < 0) {
        error = "cannot start " + daemon.program + ": " + std::strerror(errno);
        return false;
    }
    const auto deadline = Steady::now() + std::chrono::seconds(20);
    while (Steady::now() < deadline) {
        if (daemon.answers(port_)) return true;
        if (::waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = daemon.program + " did not " + daemon.serves + " on port " + std::to_string(port_) + ": " + output();
    endProcess();
    return false;
}

std::string PeerProcess::output() const {
    std::ifstream in(output_);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void PeerProcess::endProcess() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    if (!waitExited(pid_, std::chrono::seconds(3))) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
}

void PeerProcess::stop() {
    endProcess();
    scratch_.reset();
    folder_.clear();
    output_.clear();
}
