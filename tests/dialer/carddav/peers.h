// Real peers of the sync tests: Debian's Radicale on 127.0.0.1 at a port the
// system picks, with htpasswd authentication, over plain http or over TLS
// with a certificate from a test CA (made with openssl); and vdirsyncer as a
// second client ("the phone") that syncs the same address book with a
// folder of .vcf files.
#pragma once

#include "scratch.h"

#include <QDir>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

inline bool run(const QString& program, const QStringList& args, QString* output = nullptr, int timeoutMs = 120000) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    if (!p.waitForFinished(timeoutMs)) {
        p.kill();
        p.waitForFinished();
        return false;
    }
    const QString out = QString::fromUtf8(p.readAll());
    if (output) *output = out;
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << program.toStdString() << " " << args.join(' ').toStdString() << ":\n" << out.toStdString();
        return false;
    }
    return true;
}

// Ends a peer: SIGTERM, then SIGKILL if it lingers.
inline void stopPeer(QProcess& process) {
    if (process.state() == QProcess::NotRunning) return;
    process.terminate();
    if (!process.waitForFinished(5000)) {
        process.kill();
        process.waitForFinished();
    }
}

class Radicale {
public:
    static constexpr const char* kUser = "ann";
    static constexpr const char* kPassword = "correct horse";

    Radicale(const ScratchFolder& dir, bool tls) : dir_(dir), tls_(tls) {
        root_ = dir.path() / "radicale";
        book_ = root_ / "storage" / "collection-root" / kUser / "contacts";
        std::filesystem::create_directories(book_);
        spit((book_ / ".Radicale.props").string(), R"({"tag": "VADDRESSBOOK", "D:displayname": "Contacts"})");
        spit((root_ / "users").string(), std::string(kUser) + ":" + kPassword + "\n");
        if (tls) makeCertificates();
    }
    ~Radicale() { stop(); }

    void start() {
        for (int attempt = 0; attempt < 5; ++attempt) {
            port_ = freePort();
            writeConfig();
            process_.setProcessChannelMode(QProcess::MergedChannels);
            process_.start("radicale", {"-C", QString::fromStdString((root_ / "config").string())});
            ASSERT_TRUE(process_.waitForStarted());
            for (int i = 0; i < 200 && process_.state() == QProcess::Running; ++i) {
                QTcpSocket probe;
                probe.connectToHost("127.0.0.1", port_);
                if (probe.waitForConnected(50)) return;
                QTest::qWait(50);
            }
            process_.kill();
            process_.waitForFinished();
        }
        FAIL() << "Radicale did not start: " << process_.readAll().toStdString();
    }
    void stop() { stopPeer(process_); }
    // As a crash would: no goodbye to anyone.
    void kill() {
        process_.kill();
        process_.waitForFinished();
    }
    qint64 pid() const { return process_.processId(); }

    std::string server() const { return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_); }
    std::string collection() const { return server() + "/" + kUser + "/contacts/"; }
    // The folder that holds the cards, for seeding many at once.
    const std::filesystem::path& folder() const { return book_; }
    std::string caFile() const { return (root_ / "ca.pem").string(); }
    // The SHA-256 fingerprint of the server's certificate, as openssl prints it (96:8C:AA:...).
    std::string fingerprint() const {
        QString out;
        run("openssl", {"x509", "-in", QString::fromStdString((root_ / "server.pem").string()), "-noout",
                        "-fingerprint", "-sha256"}, &out);
        out = out.trimmed().section('=', 1);
        return out.toStdString();
    }

private:
    static quint16 freePort() {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        return probe.serverPort();
    }
    void makeCertificates() {
        const QString r = QString::fromStdString(root_.string());
        spit((root_ / "san.ext").string(), "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
        run("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", r + "/ca.key", "-out", r + "/ca.pem",
                        "-days", "2", "-subj", "/CN=Kelmar Test CA",
                        // Python 3.13's ssl (vdirsyncer) wants a CA to say what its key signs.
                        "-addext", "keyUsage=critical,keyCertSign,cRLSign"});
        run("openssl", {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", r + "/server.key", "-out",
                        r + "/server.csr", "-subj", "/CN=127.0.0.1"});
        run("openssl", {"x509", "-req", "-in", r + "/server.csr", "-CA", r + "/ca.pem", "-CAkey", r + "/ca.key",
                        "-CAcreateserial", "-out", r + "/server.pem", "-days", "2", "-extfile", r + "/san.ext"});
    }
    void writeConfig() const {
        std::string c = "[server]\nhosts = 127.0.0.1:" + std::to_string(port_) + "\n";
        if (tls_)
            c += "ssl = True\ncertificate = " + (root_ / "server.pem").string() + "\nkey = " +
                 (root_ / "server.key").string() + "\n";
        c += "[auth]\ntype = htpasswd\nhtpasswd_filename = " + (root_ / "users").string() +
             "\nhtpasswd_encryption = plain\n[storage]\nfilesystem_folder = " + (root_ / "storage").string() +
             "\n[rights]\ntype = owner_only\n[web]\ntype = none\n[logging]\nlevel = warning\n";
        spit((root_ / "config").string(), c);
    }

    const ScratchFolder& dir_;
    bool tls_;
    std::filesystem::path root_, book_;
    quint16 port_ = 0;
    QProcess process_;
};

// vdirsyncer between the server's address book and a folder of .vcf files.
class Phone {
public:
    Phone(const ScratchFolder& dir, const Radicale& server, bool tls) : server_(server), tls_(tls) {
        root_ = dir.path() / "phone";
        cards_ = root_ / "cards";
        std::filesystem::create_directories(cards_);
    }
    void sync() {
        const QString config = QString::fromStdString((root_ / "config").string());
        if (!discovered_) {
            writeConfig();
            ASSERT_TRUE(run("vdirsyncer", {"-c", config, "discover"}));
            discovered_ = true;
        }
        ASSERT_TRUE(run("vdirsyncer", {"-c", config, "sync"}));
    }
    const std::filesystem::path& folder() const { return cards_; }
    // The cards in the folder, by file name.
    std::map<std::string, std::string> cards() const {
        std::map<std::string, std::string> out;
        for (const auto& f : std::filesystem::directory_iterator(cards_))
            if (f.path().extension() == ".vcf") out[f.path().filename().string()] = slurp(f.path().string());
        return out;
    }
    std::string cardWith(std::string_view text) const {
        for (const auto& [name, card] : cards())
            if (card.find(text) != std::string::npos) return name;
        return {};
    }
    void put(const std::string& name, const std::string& card) { spit((cards_ / name).string(), card); }
    void remove(const std::string& name) {
        ASSERT_FALSE(name.empty());
        std::filesystem::remove(cards_ / name);
    }

private:
    void writeConfig() {
        const Radicale& server = server_;
        const bool tls = tls_;
        std::string c = "[general]\nstatus_path = \"" + (root_ / "status").string() +
                        "/\"\n[pair phone]\na = \"phone_local\"\nb = \"phone_remote\"\ncollections = null\n"
                        "conflict_resolution = \"b wins\"\n"
                        "[storage phone_local]\ntype = \"filesystem\"\npath = \"" + cards_.string() +
                        "/\"\nfileext = \".vcf\"\n[storage phone_remote]\ntype = \"carddav\"\nurl = \"" +
                        server.collection() + "\"\nusername = \"" + Radicale::kUser + "\"\npassword = \"" +
                        Radicale::kPassword + "\"\n";
        if (tls) c += "verify = \"" + server.caFile() + "\"\n";
        spit((root_ / "config").string(), c);
    }

    const Radicale& server_;
    bool tls_;
    std::filesystem::path root_, cards_;
    bool discovered_ = false;
};
