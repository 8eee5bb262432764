// The program's NTS association, for the window's exchanges and the host
// test: key establishment runs on a worker thread (TLS may take a while on a
// slow network) and reports back on the user-interface thread; the
// exchange then seals its requests and checks its replies with
// nts::NtsSeal on association(), quickly and in place.
//
//   prepare()   ready() at once while cookies for a whole exchange are
//               held for the same settings; otherwise a key
//               establishment, then ready() or
//               failed(one line: "NTS key establishment with <host>
//               failed: <reason>"); while one runs for the same
//               settings, prepare() starts no other: its end answers both;
//               one run by another NtsKeys of the program for the same
//               server is waited for and shared (nts::KeRegistry)
//
// Keys and cookies stay in this object's memory only.
#pragma once

#include "association.h"
#include "ntpexchange.h"

#include <QObject>
#include <QString>

#include <memory>

class NtsKeys : public QObject {
    Q_OBJECT
public:
    // One cookie goes with each request of an exchange.
    static constexpr std::size_t kCookiesPerExchange = ntp::Exchange::kDefaultSamples;

    explicit NtsKeys(QObject* parent = nullptr);
    ~NtsKeys() override;

    void prepare(const nts::KeSettings& settings);
    bool isEstablishing() const { return pending_ != 0; }

    // After ready(): what the host test reports, and where NTP goes.
    const nts::KeOutcome& state() const { return association_->state(); }
    QString ntpServer() const { return QString::fromStdString(state().ntpServer); }
    quint16 ntpPort() const { return state().ntpPort; }
    std::size_t cookies() const { return association_->cookies(); }

    // The association itself, for NTP's exchange (nts::NtsSeal).
    nts::Association& association() { return *association_; }

    // Forgets keys and cookies (the host or its settings changed).
    void forget();

signals:
    void ready();
    void failed(const QString& reason);

private:
    struct Relay;
    void adopt(quint64 serial, std::shared_ptr<nts::KeOutcome> outcome);

    std::unique_ptr<nts::Association> association_;
    std::shared_ptr<Relay> relay_;
    quint64 serial_ = 0;
    quint64 pending_ = 0;
};

// The host test's lines for an association that worked:
//   "NTS: offered", "Algorithm: AEAD_AES_SIV_CMAC_256",
//   "Certificate: CN=...", "Expires: 2027-12-24 16:00:00 UTC"
QString ntsHostReport(const nts::KeOutcome& outcome);
