// Where the sync's password goes, and the transport's limits: the rules on
// their own, then the real transport and discovery against quirkserver.py
// playing hostile servers (redirects elsewhere, look-alike host names,
// endless and silent replies, certificates that are wrong in each way).
#include "discovery.h"
#include "peers.h"
#include "qthttp.h"
#include "quirkpeer.h"
#include "serveraccess.h"
#include "syncengine.h"

#include <QElapsedTimer>
#include <QNetworkProxy>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>

using namespace carddav;

namespace {

TEST(ServerAddress, LoopbackIsAParsedAddressOrLocalhostNeverAPrefix) {
    struct Row {
        const char* url;
        bool ok;
    } rows[] = {
        {"https://dav.example.org/", true},
        {"http://127.0.0.1:5232", true},
        {"http://127.9.8.7/", true},
        {"http://localhost/dav", true},
        {"http://LOCALHOST./dav", true},
        {"http://[::1]:80/", true},
        {"http://[::ffff:127.0.0.1]/", true},
        {"http://127.attacker.test/", false},
        {"http://127.0.0.1.evil.test/", false},
        {"http://localhost.example.org/", false},
        {"http://127.0.0.1@evil.example/", false},
        {"http://[::2]/", false},
        {"http://dav.example.org/", false},
    };
    for (const Row& r : rows) {
        const Status s = CheckServerAddress(r.url);
        EXPECT_EQ(s.ok(), r.ok) << r.url;
        if (!r.ok) EXPECT_EQ(s.text(), "Plain http is only for a server on this machine; use an https address.") << r.url;
    }
    EXPECT_EQ(CheckServerAddress("ftp://127.0.0.1/").text(), "The server's address must begin with https://.");
}

TEST(ServerAddress, ThePasswordGoesOnlyToTheExactOriginsOverHttpsOrToThisMachine) {
    ServerAccess https = AccessTo("https://dav.example.org/dav/", "ann", "pw");
    ServerAccess local = AccessTo("http://127.0.0.1:5232", "ann", "pw");
    ServerAccess plain = AccessTo("http://dav.example.org/", "ann", "pw");
    struct Row {
        const ServerAccess* access;
        const char* url;
        bool carries;
    } rows[] = {
        {&https, "https://dav.example.org/dav/ann/contacts/", true},
        {&https, "https://DAV.example.org:443/other/", true},
        {&https, "http://dav.example.org/dav/", false},        // plain http
        {&https, "https://dav.example.org:8443/dav/", false},  // another port
        {&https, "https://evil.example/dav/", false},
        {&https, "https://dav.example.org.evil.test/", false},
        {&local, "http://127.0.0.1:5232/ann/", true},
        {&local, "http://127.0.0.2:5232/ann/", false},         // another loopback address
        {&local, "http://127.0.0.1:5233/ann/", false},
        {&local, "http://127.attacker.test:5232/", false},
        {&local, "http://127.0.0.1.evil.test:5232/", false},
        {&plain, "http://dav.example.org/", false},            // never in clear text elsewhere
    };
    for (const Row& r : rows) EXPECT_EQ(PasswordMayGoTo(*r.access, r.url), r.carries) << r.url;
    https.origins.push_back("https://dav2.example.org");
    EXPECT_TRUE(PasswordMayGoTo(https, "https://dav2.example.org/x/"));
}

TEST(ServerAddress, FingerprintsAsOpensslPrintsThem) {
    EXPECT_EQ(GroupedFingerprint(std::string("\x96\x8c\xaa\x01", 4)), "96:8C:AA:01");
    EXPECT_TRUE(SameFingerprint("96:8C:AA:01", "968caa01"));
    EXPECT_FALSE(SameFingerprint("96:8C:AA:01", "968caa02"));
    EXPECT_FALSE(SameFingerprint("", ""));
    EXPECT_FALSE(SameFingerprint("zz", "zz"));
}

TEST(BookServerRecord, KeptPerBookAndOnlyItNamesWhereThePasswordGoes) {
    ScratchFolder dir;
    const std::string file = dir.file("Contacts.ini");
    const std::string book = dir.file("Bücher [alt].bok");
    spit(book, "");
    BookServer s;
    s.server = "https://dav.example.org";
    s.user = "ann@example.org";
    s.collection = "https://dav2.example.org/ann/contacts/";
    s.origins = {"https://dav.example.org", "https://dav2.example.org"};
    s.pinHost = "dav2.example.org";
    s.pin = "96:8C:AA";
    ASSERT_TRUE(SaveBookServer(file, book, s).ok());
    const std::optional<BookServer> back = LoadBookServer(file, dir.file(".") + "/Bücher [alt].bok");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->server, s.server);
    EXPECT_EQ(back->user, s.user);
    EXPECT_EQ(back->collection, s.collection);
    EXPECT_EQ(back->origins, s.origins);
    EXPECT_EQ(back->pinHost, s.pinHost);
    EXPECT_EQ(back->pin, s.pin);
    EXPECT_FALSE(LoadBookServer(file, dir.file("other.bok")));

    SyncSettings state;
    state.server = "https://dav.example.org/";
    state.user = "ann@example.org";
    state.collection = "https://dav2.example.org/ann/contacts/";
    EXPECT_TRUE(CheckSetUp(state, back).ok());
    struct Row {
        const char* server;
        const char* user;
        const char* collection;
    } others[] = {
        {"https://127.attacker.test/", "ann@example.org", "https://127.attacker.test/c/"},
        {"https://dav.example.org/", "ann@example.org", "https://evil.example/c/"},   // the book elsewhere
        {"https://dav.example.org/", "bob", "https://dav2.example.org/ann/contacts/"},
        {"https://dav.example.org:8443/", "ann@example.org", "https://dav2.example.org/ann/contacts/"},
    };
    for (const Row& r : others) {
        SyncSettings crafted{r.server, r.user, r.collection};
        const Status asked = CheckSetUp(crafted, back);
        EXPECT_FALSE(asked.ok()) << r.server << " " << r.collection;
        EXPECT_NE(asked.text().find("has not been set up for this book here"), std::string::npos) << asked.text();
    }
    EXPECT_EQ(CheckSetUp(state, std::nullopt).text(),
              "This book's sync file names the server https://dav2.example.org (user \"ann@example.org\"), which has "
              "not been set up for this book here. Sync with it and send the password there?");
}

TEST(CertificateQuestion, SaysWhatIsWrong) {
    struct Row {
        std::vector<QSslError::SslError> errors;
        const char* says;
    } rows[] = {
        {{QSslError::SelfSignedCertificate}, "it is self-signed"},
        {{QSslError::SelfSignedCertificate, QSslError::CertificateUntrusted}, "it is self-signed"},
        {{QSslError::CertificateExpired}, "it has expired"},
        {{QSslError::HostNameMismatch}, "it was issued for another name"},
        {{QSslError::UnableToGetLocalIssuerCertificate, QSslError::UnableToVerifyFirstCertificate},
         "it was issued by an authority this system does not know"},
        {{QSslError::HostNameMismatch, QSslError::CertificateExpired}, "it has expired and it was issued for another name"},
    };
    for (const Row& r : rows) {
        QList<QSslError> errors;
        for (QSslError::SslError e : r.errors) errors.append(QSslError(e));
        EXPECT_EQ(CertificateProblem(errors), r.says);
    }
    EXPECT_EQ(CertificateQuestion("dav.example.org", "it has expired", "96:8C", false),
              "The certificate of dav.example.org is not trusted: it has expired.\n\nSHA-256 fingerprint:\n96:8C\n\n"
              "Trust this certificate for dav.example.org in this book's sync?");
}

// --- the real transport and discovery against scripted servers --------------

constexpr const char* kAuth = "ann:correct horse";

ServerAccess annAt(const QuirkServer& s, const std::string& pin = {}) {
    return AccessTo(s.server(), "ann", "correct horse", pin);
}

void trustCaOf(const QuirkServer& s) {
    QSslConfiguration c = QSslConfiguration::defaultConfiguration();
    c.addCaCertificates(QString::fromStdString(s.caFile()));
    QSslConfiguration::setDefaultConfiguration(c);
}

std::string fingerprintOf(const std::string& pem) {
    QString out;
    run("openssl", {"x509", "-in", QString::fromStdString(pem), "-noout", "-fingerprint", "-sha256"}, &out);
    return out.trimmed().section('=', 1).toStdString();
}

TEST(Transport, EveryLimitEndsARequestWithItsReason) {
    struct Row {
        const char* quirk;
        TransportLimits limits;
        const char* error;
    } rows[] = {
        {"endless-body", {std::size_t{1} << 20, 60000, 60000},
         "the server's reply was larger than 1 MiB, more than any address book sends, so it was cut off"},
        // A length over the cap ends the request at its headers.
        {"huge-length", {std::size_t{1} << 20, 60000, 60000},
         "the server announced a reply larger than 1 MiB, more than any address book sends, so it was not fetched"},
        {"trickle", {std::size_t{1} << 20, 60000, 1500}, "the server did not finish its reply within 1500 ms"},
        {"silent", {std::size_t{1} << 20, 1000, 60000}, "the server sent nothing for 1 s"},
    };
    for (const Row& r : rows) {
        ScratchFolder dir;
        QuirkServer server(dir, {"--quirk", r.quirk, "--auth", kAuth});
        server.start();
        QtHttpClient client(annAt(server), r.limits);
        const HttpResponse got = client.send({Propfind(server.collection(), "", 1)}).front();
        EXPECT_EQ(got.status, 0) << r.quirk;
        EXPECT_EQ(got.error, r.error) << r.quirk;
        EXPECT_TRUE(got.body.empty()) << r.quirk;
    }
    // The caps as shipped, with their reasons in qthttp.h.
    EXPECT_EQ(TransportLimits{}.maxBody, std::size_t{128} << 20);
    EXPECT_EQ(TransportLimits{}.deadlineMs, 10 * 60 * 1000);
}

TEST(Transport, LookAlikeHostNamesGetNoPassword) {
    // The names resolve to nowhere: an HTTP proxy (the scripted server
    // itself) takes each request, so it arrives whatever its host name.
    ScratchFolder dir;
    QuirkServer server(dir, {"--auth", kAuth});
    server.start();
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::HttpProxy, "127.0.0.1", server.port()));
    const std::string port = std::to_string(server.port());
    {
        QtHttpClient client(annAt(server));
        client.send({Propfind("http://127.attacker.test:" + port + "/c/", "", 0),
                     Propfind("http://127.0.0.1.evil.test:" + port + "/c/", "", 0)});
    }
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
    const std::vector<QuirkServer::Seen> seen = server.seen();
    ASSERT_EQ(seen.size(), 2u);
    for (const QuirkServer::Seen& s : seen) EXPECT_EQ(s.credentials, "none") << s.target << " " << s.host;
    // The origin set up gets it (the rows above did reach this server).
    QtHttpClient client(annAt(server));
    EXPECT_EQ(client.send({Propfind(server.collection(), "", 0)}).front().status, 207);
    EXPECT_EQ(server.seen().back().credentials, "right");
}

// A listing the server keeps for 30 s, cancelled 300 ms in: by the
// transport itself, then by a sync through it.
TEST(Transport, AfterCancelNothingMoreIsSent) {
    for (const bool throughSync : {false, true}) {
        SCOPED_TRACE(throughSync ? "a sync" : "the transport");
        ScratchFolder dir;
        QuirkServer server(dir, {"--quirk", "slow-listing", "--delay", "30", "--auth", kAuth});
        server.start();
        std::atomic<bool> cancel{false};
        QtHttpClient client(annAt(server));
        client.setCancel(&cancel);
        QTimer::singleShot(300, [&] { cancel = true; });
        if (throughSync) {
            SyncState state;
            state.settings.server = server.server();
            state.settings.user = "ann";
            state.settings.collection = server.collection();
            const SyncResult result =
                Sync(client, {}, state, CustomCaptions{}, [&](int, int) { return !cancel.load(); });
            EXPECT_TRUE(result.cancelled);
            EXPECT_EQ(result.status.text(), "Sync cancelled; what was done is kept.");
        } else {
            EXPECT_EQ(client.send({Propfind(server.collection(), "", 1)}).front().error, "cancelled");
            const auto next = client.send({Propfind(server.collection(), "", 1), Report(server.collection(), "", 1)});
            EXPECT_EQ(next.front().error, "cancelled");
        }
        QTest::qWait(200);
        EXPECT_EQ(server.seen().size(), 1u);   // only the one cancelled while under way
    }
}

// Discovery led elsewhere: each row's first server redirects the well-known
// address to the second, which must never see the password unasked.
TEST(Discovery, RedirectsElsewhereNeverTakeThePassword) {
    struct Row {
        const char* name;
        bool firstTls;
        QStringList second;      // the second server's options
        bool secondTls;
        std::string hostInstead; // the redirect names the second by this host
        const char* status;      // "%s": the second's origin
        bool asks;               // an https origin the user may accept
    } rows[] = {
        {"https to http on another loopback address", true, {"--host", "127.0.0.2"}, false, "",
         "The address books could not be listed: the server sent us on to %s, from https to plain http; the password "
         "does not go there.", false},
        {"https to https on another port", true, {"--tls", "good"}, true, "",
         "The server sends the search on to %s, another server. Send the password there?", true},
        {"http to a look-alike of this machine", false, {}, false, "127.0.0.1.evil.test",
         "The address books could not be listed: the server sent us on to %s, another server on plain http; the "
         "password does not go there.", false},
        {"http to a name starting with 127.", false, {}, false, "127.attacker.test",
         "The address books could not be listed: the server sent us on to %s, another server on plain http; the "
         "password does not go there.", false},
        {"http to another port of this machine", false, {}, false, "",
         "The address books could not be listed: the server sent us on to %s, another server on plain http; the "
         "password does not go there.", false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        ScratchFolder dir;
        QuirkServer second(dir, QStringList{"--auth", kAuth} + r.second, "second");
        second.start();
        std::string target = second.server();
        if (!r.hostInstead.empty())
            target = "http://" + r.hostInstead + ":" + std::to_string(second.port());
        QStringList first{"--auth", kAuth, "--redirect", QString::fromStdString(target + "/p/")};
        if (r.firstTls) first += QStringList{"--tls", "good"};
        QuirkServer server(dir, first, "first");
        server.start();
        if (r.firstTls) trustCaOf(server);
        if (r.secondTls) trustCaOf(second);

        QtHttpClient client(annAt(server));
        const DiscoveryResult found = Discover(client, server.server());
        const std::string origin = ExactOrigin(target);
        std::string expected = r.status;
        expected.replace(expected.find("%s"), 2, origin);
        EXPECT_EQ(found.status.text(), expected);
        EXPECT_EQ(found.leadsTo, r.asks ? origin : "");
        EXPECT_TRUE(found.books.empty());
        EXPECT_TRUE(second.seen().empty());
        EXPECT_EQ(server.credentialsSeen(), 1);   // the well-known request, to the server set up

        if (r.asks) {
            // Accepted once: discovery goes on there, with the password.
            ServerAccess accepted = annAt(server);
            accepted.origins.push_back(origin);
            QtHttpClient next(accepted);
            const DiscoveryResult there = Discover(next, server.server(), {origin});
            ASSERT_TRUE(there.status.ok()) << there.status.text();
            ASSERT_EQ(there.books.size(), 1u);
            EXPECT_EQ(there.books[0].url, second.collection());
            EXPECT_GT(second.credentialsSeen(), 0);
        }
    }
}

TEST(Discovery, ACertificateQuestionSaysWhatIsWrongAndAPinBelongsToOneHost) {
    struct Row {
        const char* tls;
        const char* problem;
    } rows[] = {
        {"self-signed", "it is self-signed"},
        {"expired", "it has expired"},
        {"other-name", "it was issued for another name (dav.example.org)"},
        {"unknown-ca", "it was issued by an authority this system does not know"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.tls);
        ScratchFolder dir;
        QuirkServer server(dir, {"--tls", r.tls, "--auth", kAuth});
        server.start();
        // The row's own authority is trusted (not unknown-ca's issuer), so
        // each row is wrong in its one way.
        trustCaOf(server);
        const std::string fingerprint = fingerprintOf((dir.path() / "quirk" / "server.pem").string());
        ASSERT_NE(fingerprint.find(':'), std::string::npos);

        QtHttpClient client(annAt(server));
        const DiscoveryResult found = Discover(client, server.server());
        EXPECT_TRUE(found.untrustedCertificate);
        EXPECT_EQ(found.certificateProblem, r.problem);
        EXPECT_EQ(found.certificateFingerprint, fingerprint);
        EXPECT_EQ(found.certificateHost, "127.0.0.1");
        EXPECT_EQ(server.credentialsSeen(), 0);

        // The same pin for another host opens nothing.
        ServerAccess elsewhere = annAt(server, fingerprint);
        elsewhere.pinHost = "localhost";
        QtHttpClient wrongHost(elsewhere);
        EXPECT_TRUE(Discover(wrongHost, server.server()).untrustedCertificate);

        QtHttpClient pinned(annAt(server, fingerprint));
        const DiscoveryResult trusted = Discover(pinned, server.server());
        EXPECT_TRUE(trusted.status.ok()) << trusted.status.text();
        EXPECT_EQ(trusted.books.size(), 1u);
    }
}

}  // namespace
