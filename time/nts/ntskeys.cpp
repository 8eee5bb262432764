#include "ntskeys.h"

#include "keregistry.h"

#include <QMetaObject>

#include <openssl/ssl.h>

#include <mutex>

// The worker reaches the object through this, under its lock, so it never
// posts to an object being destroyed; a result posted before the
// destruction is dropped with the object's queued events.
struct NtsKeys::Relay {
    std::mutex lock;
    NtsKeys* owner = nullptr;
};

NtsKeys::NtsKeys(QObject* parent)
    : QObject(parent), association_(std::make_unique<nts::Association>(nts::KeSettings{})),
      relay_(std::make_shared<Relay>()) {
    relay_->owner = this;
    // A key establishment may still run on its thread when the program
    // ends (SIGTERM, Exit): OpenSSL must not tear itself down under it.
    // The first initialisation decides, and this runs before any thread.
    OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

NtsKeys::~NtsKeys() {
    std::lock_guard guard(relay_->lock);
    relay_->owner = nullptr;
}

void NtsKeys::prepare(const nts::KeSettings& settings) {
    const nts::KeSettings& held = association_->settings();
    const bool same = held.host == settings.host && held.port == settings.port && held.caFile == settings.caFile;
    if (same && association_->state().ok() && association_->cookies() >= kCookiesPerExchange) {
        QMetaObject::invokeMethod(this, &NtsKeys::ready, Qt::QueuedConnection);
        return;
    }
    // One still running for the same settings answers this request too
    // (its deadline bounds it).
    if (same && pending_ != 0) return;
    if (!same) association_ = std::make_unique<nts::Association>(settings);
    const quint64 serial = ++serial_;
    pending_ = serial;
    // The whole program's key establishments, one per server at a time: the
    // other window's for the same server, if one runs, answers this too.
    nts::KeRegistry::establish(settings, [relay = relay_, serial](nts::KeOutcome result) {
        auto outcome = std::make_shared<nts::KeOutcome>(std::move(result));
        std::lock_guard guard(relay->lock);
        if (NtsKeys* owner = relay->owner)
            QMetaObject::invokeMethod(
                owner, [owner, serial, outcome] { owner->adopt(serial, outcome); }, Qt::QueuedConnection);
    });
}

void NtsKeys::adopt(quint64 serial, std::shared_ptr<nts::KeOutcome> outcome) {
    // Only the latest key establishment counts; an older one's keys are
    // wiped with its outcome.
    if (serial != pending_) return;
    pending_ = 0;
    association_->adopt(std::move(*outcome));
    const nts::KeOutcome& state = association_->state();
    if (state.ok())
        emit ready();
    else
        emit failed(QString::fromStdString(nts::keFailureText(association_->settings().host, state)));
}

void NtsKeys::forget() {
    association_ = std::make_unique<nts::Association>(association_->settings());
    pending_ = 0;
}

QString ntsHostReport(const nts::KeOutcome& outcome) {
    return QStringLiteral("NTS: offered\r\nAlgorithm: ") + QString::fromStdString(outcome.algorithm) +
           QStringLiteral("\r\nCertificate: ") + QString::fromStdString(outcome.certSubject) +
           QStringLiteral("\r\nExpires: ") + QString::fromStdString(outcome.certExpiry);
}
