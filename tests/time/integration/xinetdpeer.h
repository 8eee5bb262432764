// A private xinetd serving its built-in Time Protocol service (time-stream)
// on 127.0.0.1 at a free port: a real peer that nobody here wrote. Runs as
// root or as a normal user, with its own configuration file and folder, in
// the foreground (-dontfork); stopped and removed by the destructor.
#pragma once

#include "loopback.h"
#include "peerprocess.h"

#include <cstdint>
#include <string>

class XinetdTimePeer {
public:
    XinetdTimePeer() = default;
    XinetdTimePeer(const XinetdTimePeer&) = delete;
    XinetdTimePeer& operator=(const XinetdTimePeer&) = delete;

    // False, with the reason in `error`, when xinetd is missing or never
    // answers. Returns once the service has answered one request.
    bool start(std::string& error);
    void stop() { daemon_.stop(); }

    std::uint16_t port() const { return daemon_.port(); }

private:
    PeerProcess daemon_;
};

// The full path of a Debian system program such as rdate or xinetd: searched
// on PATH, then in the sbin folders a normal user's PATH lacks. Empty when
// it is not installed.
std::string findSystemProgram(const std::string& name);

// One plain Time Protocol request: connect, read 4 bytes, close. False when
// the connection fails or closes before 4 bytes. `abortive`: close with a
// reset (SO_LINGER 0), so this side keeps no TIME_WAIT. `source` > 0: send
// from 127.0.0.(1 + source), so many clients' TIME_WAIT entries spread over
// several source addresses instead of exhausting one address's ports.
bool readTimeReply(std::uint16_t port, unsigned char (&reply)[4], int timeoutMs = 5000, bool abortive = false,
                   int source = 0);
