// Server mode over real TCP on loopback: raw clients, the element limit,
// a port held by another program, and Debian's rdate as a real client.
#include "fakeclock.h"
#include "timeserver.h"
#include "xinetdpeer.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>
#include <atomic>
#include <fstream>
#include <thread>
#include <vector>

namespace {

constexpr int kWaitMs = 30000;

// A plain client socket, closed when it goes.
struct Client {
    int fd = -1;
    explicit Client(quint16 port) : Client() { connectTo(port); }
    // The socket alone, to connect later.
    Client() { fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0); }
    void connectTo(quint16 port) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    }
    ~Client() { close(); }
    Client(const Client&) = delete;
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    bool readable() const {
        pollfd p{fd, POLLIN, 0};
        return ::poll(&p, 1, 0) > 0;
    }
    // What is there now: bytes, 0 for end of stream, -1 for nothing yet.
    ssize_t take(QByteArray& into) {
        char buffer[16];
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) into.append(buffer, n);
        return n;
    }
    bool connected = false;
};

struct Server : ::testing::Test {
    FakeClock clock;
    FakeTimeZone zone;
    TimeServer server{clock, zone};
    quint16 port = 0;

    void SetUp() override {
        clock.current = {2000, 1, 1, 0, 0, 0};
        ASSERT_TRUE(server.startServing(0, QHostAddress::LocalHost)) << server.failureText().toStdString();
        port = server.listeningPort();
        EXPECT_TRUE(server.failureText().isEmpty());
    }
    // Connects and waits for the answer (4 bytes, or the end of the stream).
    std::unique_ptr<Client> answered() {
        auto client = std::make_unique<Client>(port);
        EXPECT_TRUE(client->connected);
        EXPECT_TRUE(QTest::qWaitFor([&] { return client->readable(); }, kWaitMs));
        return client;
    }
};

}  // namespace

TEST_F(Server, ClientGetsExactlyFourBytesAndTheConnectionStaysOpen) {
    auto client = answered();
    QByteArray got;
    EXPECT_EQ(client->take(got), 4);
    EXPECT_EQ(got, QByteArray("\xBC\x17\xC2\x00", 4));
    QTest::qWait(200);  // the server must not close nor send more meanwhile
    EXPECT_EQ(client->take(got), -1);
    EXPECT_EQ(server.connectionCount(), 1);
    EXPECT_TRUE(server.elementInUse(1));

    client->close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == 0; }, kWaitMs));
}

TEST_F(Server, ZoneRuleGivesTheSameInstant) {
    zone.info = {1, -60, 0};
    clock.current = {2000, 1, 1, 1, 0, 0};
    auto client = answered();
    QByteArray got;
    client->take(got);
    EXPECT_EQ(got, QByteArray("\xBC\x17\xC2\x00", 4));
}

TEST_F(Server, TheCountWrapsIn2036WithoutClampingOrOverflow) {
    zone.info = {0, 0, 0};
    struct Case { LocalDateTime now; QByteArray bytes; };
    const Case cases[] = {
        {{2036, 2, 7, 6, 28, 15}, QByteArray("\xFF\xFF\xFF\xFF", 4)},
        {{2036, 2, 7, 6, 28, 16}, QByteArray("\x00\x00\x00\x00", 4)},
        {{2036, 2, 7, 6, 28, 32}, QByteArray("\x00\x00\x00\x10", 4)},
        {{2104, 2, 26, 9, 42, 24}, QByteArray("\x80\x00\x00\x00", 4)},
    };
    for (const Case& c : cases) {
        clock.current = c.now;
        auto client = answered();
        QByteArray got;
        client->take(got);
        EXPECT_EQ(got.toHex(), c.bytes.toHex()) << c.now.year;
    }
}

TEST_F(Server, HundredBusyElementsRefuseTheNextAndFreedOnesAreReusedLowestFirst) {
    QSignalSpy answeredSpy(&server, &TimeServer::requestAnswered);
    QSignalSpy closedSpy(&server, &TimeServer::elementClosed);
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 100; ++i) {
        clients.push_back(answered());
        QByteArray got;
        ASSERT_EQ(clients.back()->take(got), 4) << i;
    }
    EXPECT_EQ(server.connectionCount(), 100);

    auto refused = answered();
    QByteArray none;
    EXPECT_EQ(refused->take(none), 0);  // closed at once, no bytes
    ASSERT_TRUE(QTest::qWaitFor([&] { return answeredSpy.size() == 101; }, kWaitMs));
    EXPECT_EQ(answeredSpy.last().at(0).toInt(), 0);
    EXPECT_TRUE(server.isListening());

    clients[70]->close();
    clients[30]->close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return closedSpy.size() == 2; }, kWaitMs));
    const int first = closedSpy.at(0).at(0).toInt(), second = closedSpy.at(1).at(0).toInt();
    auto next = answered();
    ASSERT_TRUE(QTest::qWaitFor([&] { return answeredSpy.size() == 102; }, kWaitMs));
    EXPECT_EQ(answeredSpy.last().at(0).toInt(), std::min(first, second));
    QByteArray got;
    EXPECT_EQ(next->take(got), 4);
    EXPECT_EQ(server.connectionCount(), 99);
}

TEST_F(Server, ClosesAreSeenWhileRequestsKeepComing) {
    // Clients that reconnect as soon as they have their answer must never
    // find all elements taken by connections already closed.
    std::atomic<int> failures{0}, done{0};
    std::vector<std::thread> clients;
    for (int c = 0; c < 8; ++c) {
        clients.emplace_back([&] {
            for (int i = 0; i < 200; ++i) {
                unsigned char reply[4];
                if (!readTimeReply(port, reply, kWaitMs)) ++failures;
            }
            ++done;
        });
    }
    const bool finished = QTest::qWaitFor([&] { return done == 8; }, 120000);
    for (auto& t : clients) t.join();
    ASSERT_TRUE(finished);
    EXPECT_EQ(failures, 0);
}

TEST_F(Server, KeepsListeningWhenOutOfDescriptors) {
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 6; ++i) clients.push_back(std::make_unique<Client>());
    // Room for two more descriptors only: the third accept fails for want of one.
    const int lowestFree = ::dup(0);
    ::close(lowestFree);
    rlimit before{};
    ::getrlimit(RLIMIT_NOFILE, &before);
    rlimit tight = before;
    tight.rlim_cur = static_cast<rlim_t>(lowestFree + 2);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &tight), 0);
    for (auto& client : clients) client->connectTo(port);
    const bool someAnswered = QTest::qWaitFor([&] { return server.connectionCount() >= 1; }, kWaitMs);
    QTest::qWait(50);
    const int answeredWhileTight = server.connectionCount();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
    ASSERT_TRUE(someAnswered);
    EXPECT_LE(answeredWhileTight, 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.connectionCount() == 6; }, kWaitMs));
    for (auto& client : clients) {
        QByteArray got;
        EXPECT_TRUE(QTest::qWaitFor([&] { return client->readable(); }, kWaitMs));
        EXPECT_EQ(client->take(got), 4);
    }
    EXPECT_TRUE(server.isListening());
}

TEST_F(Server, PortHeldByAnotherProgramIsAClearFailure) {
    FakeClock otherClock;
    TimeServer second(otherClock, zone);
    QSignalSpy changes(&second, &TimeServer::listeningChanged);
    EXPECT_FALSE(second.startServing(port, QHostAddress::LocalHost));
    EXPECT_FALSE(second.isListening());
    EXPECT_EQ(second.failureText(), QString("Error: 10048, Cannot serve time on port %1: "
                                            "The bound address is already in use").arg(port));
    ASSERT_EQ(changes.size(), 1);
    EXPECT_FALSE(changes.at(0).at(0).toBool());
}

TEST_F(Server, PrivilegedPortWithoutTheRightSaysHowToGrantIt) {
    // Without the right to bind below 1024 (a normal user; root here drops to
    // nobody in a child first), listening on the Time Protocol's port fails.
    std::ifstream start("/proc/sys/net/ipv4/ip_unprivileged_port_start");
    int firstFreePort = 1024;
    start >> firstFreePort;
    if (firstFreePort <= 37) GTEST_SKIP() << "this system lets everyone bind port 37";
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(2);
        FakeClock otherClock;
        TimeServer unprivileged(otherClock, zone);
        const bool listening = unprivileged.startServing(37, QHostAddress::LocalHost);
        const QByteArray text = unprivileged.failureText().toUtf8();
        (void)!::write(pipeFds[1], text.constData(), text.size());
        ::_exit(listening ? 1 : 0);
    }
    ::close(pipeFds[1]);
    QByteArray text;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "port 37 could be bound without privilege";
    EXPECT_TRUE(text.startsWith("Error: 10013, Cannot serve time on port 37: The address is protected"))
        << text.toStdString();
    EXPECT_TRUE(text.contains("sudo setcap cap_sys_time,cap_net_bind_service+ep ")) << text.toStdString();
    EXPECT_TRUE(text.contains("ServerPort")) << text.toStdString();
}

TEST_F(Server, StopLeavesAcceptedConnectionsAndStartListensAgain) {
    auto client = answered();
    server.stopServing();
    EXPECT_FALSE(server.isListening());
    EXPECT_FALSE(Client(port).connected);  // nobody listens
    EXPECT_EQ(server.connectionCount(), 1);
    QByteArray got;
    EXPECT_EQ(client->take(got), 4);

    ASSERT_TRUE(server.startServing(port, QHostAddress::LocalHost));
    auto again = answered();
    EXPECT_EQ(again->take(got), 4);
}

TEST_F(Server, RdateReadsTheTime) {
    QProcess rdate;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("TZ", "UTC");
    rdate.setProcessEnvironment(env);
    const std::string program = findSystemProgram("rdate");
    ASSERT_FALSE(program.empty()) << "rdate (Debian package rdate) is missing";
    rdate.start(QString::fromStdString(program), {"-p", "-o", QString::number(port), "127.0.0.1"});
    ASSERT_TRUE(rdate.waitForStarted(kWaitMs)) << rdate.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rdate.state() == QProcess::NotRunning; }, kWaitMs));
    const QString out = QString::fromLocal8Bit(rdate.readAllStandardOutput() + rdate.readAllStandardError());
    EXPECT_EQ(rdate.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("Sat Jan  1 00:00:00") && out.contains("2000")) << out.toStdString();
}
