// A Debian system daemon run as a test's peer: its own scratch folder, its
// output in a file there, started afresh when another program took the
// port it was given, and ended by SIGTERM (SIGKILL after 3 s). The peers
// (xinetd, chronyd) say how to configure it and how to tell that it answers.
#pragma once

#include "scratch.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

class PeerProcess {
public:
    struct Launch {
        std::uint16_t port;             // the port this try serves on
        std::vector<std::string> args;  // after the program's name
    };
    struct Daemon {
        std::string program;  // "chronyd"
        std::string package;  // "chrony", for the message when it is missing
        std::string serves;   // "serve NTP", for the message when it never answers
        // Writes this try's configuration into `folder`.
        std::function<Launch(const std::string& folder)> prepare;
        // True once the daemon answers on `port`.
        std::function<bool(std::uint16_t port)> answers;
    };

    PeerProcess() = default;
    ~PeerProcess() { stop(); }
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;

    // False, with the reason in `error`, when the program is missing or never
    // answers in five tries. Returns once it has answered.
    bool start(std::string& error, const Daemon& daemon);
    void stop();

    std::uint16_t port() const { return port_; }
    const std::string& folder() const { return folder_; }
    // What the daemon has said so far.
    std::string output() const;

private:
    bool startOnce(std::string& error, const Daemon& daemon, const std::string& path);
    void endProcess();

    std::unique_ptr<ScratchFolder> scratch_;
    std::string folder_, output_;
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

// The name of the user running the tests, for daemons told whom to run as.
std::string testUserName();
