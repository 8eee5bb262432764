#include "qthttp.h"

#include <QCryptographicHash>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslError>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace carddav {
namespace {

std::string duration(int ms) {
    if (ms >= 60000 && ms % 60000 == 0) return std::to_string(ms / 60000) + (ms == 60000 ? " minute" : " minutes");
    if (ms >= 1000 && ms % 1000 == 0) return std::to_string(ms / 1000) + " s";
    return std::to_string(ms) + " ms";
}

std::string size(std::size_t bytes) {
    if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

// Why a request ended without an answer, beside Qt's own reasons.
enum class Ended { Normally, Cancelled, TooLarge, AnnouncedTooLarge, Deadline };

// How much of a reply Qt's network thread may read ahead of us. Over
// HTTP/1.1 it stops reading the socket while this much waits, so what a
// reply holds in memory is what we took plus this; 1 MiB keeps a loopback
// or LAN server at full speed.
constexpr qint64 kReadAhead = qint64{1} << 20;

// A reply's body as it arrives: in the parts Qt hands over, joined once
// it is complete, so that holding it never costs a growing buffer's spare
// room and copies on top of the cap.
struct Incoming {
    std::vector<QByteArray> parts;
    std::size_t size = 0;

    void joinInto(std::string& body) {
        body.clear();
        body.reserve(size);
        for (QByteArray& p : parts) {
            body.append(p.constData(), static_cast<std::size_t>(p.size()));
            p = QByteArray();  // freed as it is copied: the body is held once, not twice
        }
        parts.clear();
        size = 0;
    }
    void drop() {
        parts.clear();
        parts.shrink_to_fit();
        size = 0;
    }
};

}  // namespace

std::string CertificateProblem(const QList<QSslError>& errors) {
    // One phrase each, in this order, whatever order the errors came in.
    enum Kind { SelfSigned, Expired, NotYet, OtherName, UnknownAuthority, Revoked, Other };
    std::set<int> kinds;
    std::vector<std::string> others;
    QString names;
    for (const QSslError& e : errors) {
        switch (e.error()) {
        case QSslError::SelfSignedCertificate:
        case QSslError::SelfSignedCertificateInChain: kinds.insert(SelfSigned); break;
        case QSslError::CertificateExpired: kinds.insert(Expired); break;
        case QSslError::CertificateNotYetValid: kinds.insert(NotYet); break;
        case QSslError::HostNameMismatch:
            kinds.insert(OtherName);
            if (!e.certificate().isNull()) {
                QStringList all = e.certificate().subjectAlternativeNames().values();
                if (all.isEmpty()) all = e.certificate().subjectInfo(QSslCertificate::CommonName);
                all.removeDuplicates();
                names = all.join(QStringLiteral(", "));
            }
            break;
        case QSslError::UnableToGetIssuerCertificate:
        case QSslError::UnableToGetLocalIssuerCertificate:
        case QSslError::UnableToVerifyFirstCertificate:
        case QSslError::CertificateUntrusted:
        case QSslError::InvalidCaCertificate: kinds.insert(UnknownAuthority); break;
        case QSslError::CertificateRevoked: kinds.insert(Revoked); break;
        default: others.push_back(e.errorString().toStdString()); break;
        }
    }
    std::vector<std::string> parts;
    for (int k : kinds) {
        switch (k) {
        case SelfSigned: parts.emplace_back("it is self-signed"); break;
        case Expired: parts.emplace_back("it has expired"); break;
        case NotYet: parts.emplace_back("it is not valid yet"); break;
        case OtherName:
            parts.push_back("it was issued for another name" +
                            (names.isEmpty() ? std::string() : " (" + names.toStdString() + ")"));
            break;
        case UnknownAuthority:
            // A self-signed certificate is its own unknown authority: one phrase says it.
            if (!kinds.count(SelfSigned)) parts.emplace_back("it was issued by an authority this system does not know");
            break;
        case Revoked: parts.emplace_back("it has been revoked"); break;
        }
    }
    for (std::string& o : others) parts.push_back(std::move(o));
    if (parts.empty()) return "the system does not trust it";
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? " and " : "") + parts[i];
    return out;
}

QtHttpClient::QtHttpClient(const ServerAccess& access, TransportLimits limits)
    : manager_(std::make_unique<QNetworkAccessManager>()), access_(access), limits_(limits) {
    if (!access_.user.empty())
        authorization_ = "Basic " + QByteArray::fromStdString(access_.user + ':' + access_.password).toBase64();
    std::fill(access_.password.begin(), access_.password.end(), '\0');
    access_.password.clear();
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QtHttpClient::~QtHttpClient() { authorization_.fill('\0'); }

std::vector<HttpResponse> QtHttpClient::send(const std::vector<HttpRequest>& requests) {
    std::vector<HttpResponse> responses(requests.size());
    if (cancel_ && cancel_->load()) {
        // Cancelled: not one more request goes out.
        for (HttpResponse& r : responses) r.error = "cancelled";
        return responses;
    }
    std::vector<QNetworkReply*> replies;
    std::vector<Ended> ended(requests.size(), Ended::Normally);
    std::vector<Incoming> incoming(requests.size());
    QEventLoop loop;
    int open = 0;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const HttpRequest& r = requests[i];
        QNetworkRequest q{QUrl(QString::fromStdString(r.url))};
        q.setTransferTimeout(limits_.silenceMs);
        q.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        // HTTP/1.1 only: Qt reads an HTTP/2 stream as fast as the server
        // sends, whatever the reply's read buffer, so there nothing but the
        // worker thread's pace would bound what piles up before the cap is
        // looked at. CardDAV servers all speak HTTP/1.1.
        q.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
        if (!authorization_.isEmpty() && PasswordMayGoTo(access_, r.url)) q.setRawHeader("Authorization", authorization_);
        for (const auto& [name, value] : r.headers)
            q.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        QNetworkReply* reply = manager_->sendCustomRequest(q, QByteArray::fromStdString(r.method),
                                                           QByteArray::fromStdString(r.body));
        HttpResponse* out = &responses[i];
        Ended* end = &ended[i];
        Incoming* in = &incoming[i];
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [this, reply, out](const QList<QSslError>& errors) {
            const QSslCertificate peer = reply->sslConfiguration().peerCertificate();
            const std::string print = GroupedFingerprint(peer.digest(QCryptographicHash::Sha256).toStdString());
            const std::string host = reply->url().host().toLower().toStdString();
            // The user accepted this very certificate for this very host, so
            // what the system's store cannot vouch for is vouched for.
            if (!access_.pin.empty() && host == access_.pinHost && SameFingerprint(print, access_.pin)) {
                reply->ignoreSslErrors(errors);
                return;
            }
            out->untrustedCertificate = true;
            out->certificateFingerprint = print;
            out->certificateProblem = CertificateProblem(errors);
            out->certificateHost = host;
        });
        auto refuse = [reply, end, in](Ended why) {
            *end = why;
            in->drop();
            reply->abort();
        };
        // Read as it comes, so that the cap holds on what is in memory.
        auto take = [this, reply, end, in, refuse] {
            if (*end != Ended::Normally || !reply->isOpen()) return;
            while (reply->bytesAvailable() > 0) {
                QByteArray part = reply->read(kReadAhead);
                if (part.isEmpty()) break;
                if (in->size + static_cast<std::size_t>(part.size()) > limits_.maxBody) {
                    refuse(Ended::TooLarge);
                    return;
                }
                in->size += static_cast<std::size_t>(part.size());
                in->parts.push_back(std::move(part));
            }
        };
        // At the headers: a length over the cap is refused before its body
        // is read, and Qt's read-ahead is limited. Qt hands a read buffer's
        // size to its network thread only once that thread holds the
        // request's reply (a size set before is lost), and the headers are
        // the first sign of that which reaches this thread.
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [this, reply, end, refuse] {
            reply->setReadBufferSize(kReadAhead);
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            if (length.isValid() && length.toULongLong() > limits_.maxBody && *end == Ended::Normally)
                refuse(Ended::AnnouncedTooLarge);
        });
        // Qt counts what it has received before it hands it over.
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [this, end, refuse](qint64 received, qint64) {
            if (*end == Ended::Normally && received > 0 && static_cast<quint64>(received) > limits_.maxBody)
                refuse(Ended::TooLarge);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, reply, take);
        auto* deadline = new QTimer(reply);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, reply, [reply, end] {
            if (*end == Ended::Normally && reply->isRunning()) {
                *end = Ended::Deadline;
                reply->abort();
            }
        });
        deadline->start(limits_.deadlineMs);
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&loop, &open, take] {
            take();
            if (--open == 0) loop.quit();
        });
        replies.push_back(reply);
        ++open;
    }
    QTimer watch;
    if (cancel_) {
        QObject::connect(&watch, &QTimer::timeout, &loop, [this, &replies, &ended] {
            if (!cancel_->load()) return;
            for (std::size_t i = 0; i < replies.size(); ++i)
                if (replies[i]->isRunning()) {
                    if (ended[i] == Ended::Normally) ended[i] = Ended::Cancelled;
                    replies[i]->abort();
                }
        });
        watch.start(100);
    }
    if (open > 0) loop.exec();
    for (std::size_t i = 0; i < replies.size(); ++i) {
        QNetworkReply* reply = replies[i];
        HttpResponse& out = responses[i];
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.etag = reply->rawHeader("ETag").toStdString();
        out.location = reply->rawHeader("Location").toStdString();
        if (ended[i] != Ended::Normally) {
            out.status = 0;
            out.body.clear();
        } else {
            incoming[i].joinInto(out.body);
        }
        switch (ended[i]) {
        case Ended::Cancelled: out.error = "cancelled"; break;
        case Ended::TooLarge:
            out.error = "the server's reply was larger than " + size(limits_.maxBody) +
                        ", more than any address book sends, so it was cut off";
            break;
        case Ended::AnnouncedTooLarge:
            out.error = "the server announced a reply larger than " + size(limits_.maxBody) +
                        ", more than any address book sends, so it was not fetched";
            break;
        case Ended::Deadline:
            out.error = "the server did not finish its reply within " + duration(limits_.deadlineMs);
            break;
        case Ended::Normally:
            if (out.status == 0)
                out.error = cancel_ && cancel_->load() ? std::string("cancelled")
                            : reply->error() == QNetworkReply::OperationCanceledError
                                ? "the server sent nothing for " + duration(limits_.silenceMs)
                                : reply->errorString().toStdString();
            break;
        }
        reply->deleteLater();
    }
    return responses;
}

}  // namespace carddav
