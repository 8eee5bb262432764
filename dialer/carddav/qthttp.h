// The sync's HTTP transport on Qt Network: requests of one batch travel at
// once (Qt keeps up to six connections to a server), each with the user's
// credentials (Basic, only ever over https or to this machine) and a
// timeout. Certificates are checked against the system's store; a server
// whose certificate is not trusted there is answered only when its
// SHA-256 fingerprint is the one the user accepted.
#pragma once

#include "syncengine.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <memory>

class QNetworkAccessManager;

namespace carddav {

class QtHttpClient : public HttpClient {
public:
    QtHttpClient(const QString& user, const QString& password, const QString& trustedFingerprint,
                 int timeoutMs = 120000);
    ~QtHttpClient() override;

    std::vector<HttpResponse> send(const std::vector<HttpRequest>& requests) override;
    // Requests in flight are abandoned soon after `cancel` turns true (a
    // program that ends does not wait for a slow server).
    void setCancel(const std::atomic<bool>* cancel) { cancel_ = cancel; }

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    QByteArray authorization_;
    QByteArray trusted_;
    int timeoutMs_;
    const std::atomic<bool>* cancel_ = nullptr;
};

}  // namespace carddav
