// A pseudo-terminal pair standing in for a modem: the program opens the
// device (the slave side); the test reads from the master side exactly the
// bytes the modem would receive.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

class Pty {
public:
    Pty() {
        char name[256] = {};
        if (::openpty(&master_, &slave_, name, nullptr, nullptr) == 0) device_ = name;
        // The slave stays open here too, so the master never sees a hang-up
        // between dials.
    }
    ~Pty() {
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;

    const std::string& device() const { return device_; }

    // What has arrived: waits until `atLeast` bytes came (or a few seconds
    // passed), then takes whatever else is already there.
    std::string read(std::size_t atLeast) {
        std::string got;
        for (int waits = 0; got.size() < atLeast && waits < 50; ++waits) take(got, 100);
        take(got, 50);
        return got;
    }

private:
    void take(std::string& got, int waitMs) {
        pollfd p{master_, POLLIN, 0};
        while (::poll(&p, 1, waitMs) > 0 && (p.revents & POLLIN)) {
            char buffer[256];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) return;
            got.append(buffer, static_cast<std::size_t>(n));
            waitMs = 0;
        }
    }

    int master_ = -1;
    int slave_ = -1;
    std::string device_;
};
