// quirkserver.py as a peer of a test: started on a port the system picks
// (waiting for its port file), with the quirks and options of the row, and
// ended with the test (the script also ends when its parent does).
#pragma once

#include "peers.h"
#include "scratch.h"

#include <QEventLoop>
#include <QJsonArray>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

class QuirkServer {
public:
    // `name` keeps two servers of one test apart in the scratch folder.
    QuirkServer(const ScratchFolder& dir, QStringList args, const std::string& name = "quirk")
        : root_(dir.path() / name), args_(std::move(args)) {
        std::filesystem::create_directories(root_);
    }
    ~QuirkServer() { stop(); }

    void start() {
        const std::string portFile = (root_ / "port").string();
        QStringList args{QString::fromLocal8Bit(qgetenv("SRC")) + "/tests/dialer/carddav/quirkserver.py",
                         "--port-file", QString::fromStdString(portFile), "--tls-dir",
                         QString::fromStdString(root_.string())};
        process_.setProcessChannelMode(QProcess::ForwardedChannels);
        process_.start("python3", args + args_);
        ASSERT_TRUE(process_.waitForStarted());
        for (int i = 0; i < 200 && !std::filesystem::exists(portFile); ++i) QTest::qWait(25);
        ASSERT_TRUE(std::filesystem::exists(portFile)) << "quirkserver.py did not start";
        port_ = std::stoi(slurp(portFile));
        const int host = args_.indexOf("--host");
        host_ = host >= 0 ? args_.at(host + 1).toStdString() : "127.0.0.1";
        tls_ = args_.contains("--tls");
    }
    void stop() { stopPeer(process_); }

    int port() const { return port_; }
    // scheme://host:port, as typed in the Contacts Server window.
    std::string server() const { return std::string(tls_ ? "https" : "http") + "://" + host_ + ":" + std::to_string(port_); }
    std::string collection() const { return server() + "/c/"; }
    std::string caFile() const { return (root_ / "ca.pem").string(); }

    // Every request so far: method, target, Host header and whether the
    // password came along ("none", "right", "wrong").
    struct Seen {
        std::string method, target, host, credentials;
    };
    std::vector<Seen> seen() const {
        QNetworkAccessManager manager;
        QNetworkReply* reply = manager.get(QNetworkRequest(QUrl(QString::fromStdString(server() + "/_seen"))));
        if (tls_) reply->ignoreSslErrors();   // the test's own look at its own peer
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        std::vector<Seen> out;
        for (const QJsonValue& v : QJsonDocument::fromJson(reply->readAll()).array()) {
            const QJsonArray a = v.toArray();
            out.push_back({a.at(0).toString().toStdString(), a.at(1).toString().toStdString(),
                           a.at(2).toString().toStdString(), a.at(3).toString().toStdString()});
        }
        reply->deleteLater();
        return out;
    }
    // How many requests carried the password, right or wrong.
    int credentialsSeen() const {
        int n = 0;
        for (const Seen& s : seen()) n += s.credentials != "none";
        return n;
    }

private:
    std::filesystem::path root_;
    QStringList args_;
    QProcess process_;
    std::string host_;
    int port_ = 0;
    bool tls_ = false;
};
