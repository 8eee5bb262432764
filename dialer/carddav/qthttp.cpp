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

namespace carddav {

QtHttpClient::QtHttpClient(const QString& user, const QString& password, const QString& trustedFingerprint,
                           int timeoutMs)
    : manager_(std::make_unique<QNetworkAccessManager>()),
      trusted_(trustedFingerprint.toLatin1().toLower()),
      timeoutMs_(timeoutMs) {
    if (!user.isEmpty())
        authorization_ = "Basic " + (user + QLatin1Char(':') + password).toUtf8().toBase64();
    manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

QtHttpClient::~QtHttpClient() = default;

std::vector<HttpResponse> QtHttpClient::send(const std::vector<HttpRequest>& requests) {
    std::vector<HttpResponse> responses(requests.size());
    std::vector<QNetworkReply*> replies;
    QEventLoop loop;
    int open = 0;
    for (std::size_t i = 0; i < requests.size(); ++i) {
        const HttpRequest& r = requests[i];
        QNetworkRequest q{QUrl(QString::fromStdString(r.url))};
        q.setTransferTimeout(timeoutMs_);
        q.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        if (!authorization_.isEmpty()) q.setRawHeader("Authorization", authorization_);
        for (const auto& [name, value] : r.headers)
            q.setRawHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
        QNetworkReply* reply = manager_->sendCustomRequest(q, QByteArray::fromStdString(r.method),
                                                           QByteArray::fromStdString(r.body));
        HttpResponse* out = &responses[i];
        QObject::connect(reply, &QNetworkReply::sslErrors, reply, [this, reply, out](const QList<QSslError>& errors) {
            const QSslCertificate peer = reply->sslConfiguration().peerCertificate();
            const QByteArray print = peer.digest(QCryptographicHash::Sha256).toHex();
            // The user accepted this very certificate (by its fingerprint), so
            // what the system's store cannot vouch for is vouched for.
            if (!trusted_.isEmpty() && print == trusted_) {
                reply->ignoreSslErrors(errors);
                return;
            }
            out->untrustedCertificate = true;
            out->certificateFingerprint = print.toStdString();
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, [&loop, &open] {
            if (--open == 0) loop.quit();
        });
        replies.push_back(reply);
        ++open;
    }
    QTimer watch;
    if (cancel_) {
        QObject::connect(&watch, &QTimer::timeout, &loop, [this, &replies] {
            if (cancel_->load())
                for (QNetworkReply* r : replies)
                    if (r->isRunning()) r->abort();
        });
        watch.start(100);
    }
    if (open > 0) loop.exec();
    for (std::size_t i = 0; i < replies.size(); ++i) {
        QNetworkReply* reply = replies[i];
        HttpResponse& out = responses[i];
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll().toStdString();
        out.etag = reply->rawHeader("ETag").toStdString();
        out.location = reply->rawHeader("Location").toStdString();
        if (out.status == 0) {
            out.error = cancel_ && cancel_->load() ? std::string("cancelled")
                        : reply->error() == QNetworkReply::OperationCanceledError
                            ? std::string("the server did not answer in time")
                            : reply->errorString().toStdString();
        }
        reply->deleteLater();
    }
    return responses;
}

}  // namespace carddav
