// The sync's HTTP transport on Qt Network: requests of one batch travel at
// once (Qt keeps up to six connections to a server). The user's
// credentials (Basic) go only where the ServerAccess allows: its exact
// origins, over https or to this machine. Certificates are checked against
// the system's store; one the store cannot vouch for is accepted only when
// it is the one the user pinned for that very host. Replies come over
// HTTP/1.1 and are taken as they arrive, Qt reading at most 1 MiB ahead,
// so a reply holds no more than its cap and that in memory.
#pragma once

#include "davhttp.h"
#include "serveraccess.h"

#include <QByteArray>
#include <QList>
#include <atomic>
#include <cstddef>
#include <memory>

class QNetworkAccessManager;
class QSslError;

namespace carddav {

struct TransportLimits {
    // A reply is held whole in memory and parsed whole. The biggest a real
    // server sends is a multiget of a full batch (500 cards) with photos of
    // a few hundred KiB each; 128 MiB holds that and stops an endless or
    // hostile reply long before it costs the desktop its memory.
    std::size_t maxBody = std::size_t{128} << 20;
    // No byte for this long: the server hangs.
    int silenceMs = 2 * 60 * 1000;
    // However it trickles, a request ends after this long (from when it is
    // handed to Qt): a full batch over a slow mobile link takes well under a
    // minute, so ten is a server that will never finish.
    int deadlineMs = 10 * 60 * 1000;
};

class QtHttpClient : public HttpClient {
public:
    explicit QtHttpClient(const ServerAccess& access, TransportLimits limits = {});
    ~QtHttpClient() override;

    std::vector<HttpResponse> send(const std::vector<HttpRequest>& requests) override;
    // Once `cancel` is true nothing more is sent, and requests in flight are
    // abandoned within a tenth of a second (a program that ends does not
    // wait for a slow server).
    void setCancel(const std::atomic<bool>* cancel) { cancel_ = cancel; }

private:
    std::unique_ptr<QNetworkAccessManager> manager_;
    ServerAccess access_;
    QByteArray authorization_;
    TransportLimits limits_;
    const std::atomic<bool>* cancel_ = nullptr;
};

// What is wrong with a certificate, for the user: "it is self-signed",
// "it has expired", "it was issued for another name", "it was issued by an
// authority this system does not know", joined with " and ".
std::string CertificateProblem(const QList<QSslError>& errors);

}  // namespace carddav
