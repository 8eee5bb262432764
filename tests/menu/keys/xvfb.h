// A private X server for tests and benchmarks: Xvfb on a display number it
// picks itself (-displayfd), so parallel runs never collide. Stopped with
// its owner, or with this process if that dies first. -noreset keeps the
// key state when the last client (an xdotool run) disconnects.
#pragma once

#include <string>
#include <sys/types.h>

class Xvfb {
public:
    Xvfb();
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    bool running() const { return !display_.empty(); }
    const std::string& display() const { return display_; }   // ":93"
    const std::string& error() const { return error_; }

    // Runs `xdotool ARGS` against this server; true when it succeeded.
    bool xdotool(const std::string& args) const;

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string error_;
};
