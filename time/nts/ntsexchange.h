// One NTS exchange, as the main window and the host test both run it: keys
// (a key establishment on a worker thread when no cookies are held, or
// always when asked for fresh ones), then NTP's exchange sealed with them
// at the server and port the key establishment named.
//
//   finished(result, text)
//        result.kind Synchronised: text is empty
//        otherwise text is the status line, naming the address and port
//        NTP went to: "unauthenticated reply refused from 192.0.2.1:123
//        (...)", "No NTP reply from 192.0.2.1:123 (UDP port 123)", ...
//   failed(text)
//        the key establishment failed: "NTS key establishment with <host>
//        failed: <reason>", or NTP's socket failed
//
// At most one of them follows each start(); none after close().
#pragma once

#include "clock.h"
#include "ntprequest.h"
#include "ntskeys.h"
#include "ntsseal.h"

#include <QObject>
#include <QString>

#include <memory>

class NtsExchange : public QObject {
    Q_OBJECT
public:
    explicit NtsExchange(const Clock& clock, QObject* parent = nullptr);

    void setOptions(const NtpRequest::Options& options) { ntp_.setOptions(options); }
    NtpRequest& ntpRequest() { return ntp_; }

    // `fresh`: forget held keys first (the host test reports what the
    // server shows now).
    void start(const nts::KeSettings& settings, bool fresh = false);
    void close();
    // Above 0 while keys are being established or NTP runs.
    int state() const;

    // The association's state: what the host test reports once keyed.
    const nts::KeOutcome& keys() const { return keys_.state(); }
    bool keyed() const { return keys_.state().ok(); }
    // Where NTP went: the key establishment's server, and the address and
    // port asked ("192.0.2.1:123").
    QString ntpServer() const { return keys_.ntpServer(); }
    QString ntpEndpoint() const { return ntp_.serverEndpoint(); }
    // Whether the key establishment sent NTP to another host or port.
    bool elsewhere() const;
    const ntp::Seal& seal() const { return seal_ ? static_cast<const ntp::Seal&>(*seal_) : plain_; }

signals:
    void finished(const ntp::ExchangeResult& result, const QString& text);
    void failed(const QString& text);

private:
    void keyed(quint64 attempt);
    void keyFailed(quint64 attempt, const QString& reason);
    void ntpDone(const ntp::ExchangeResult& result);

    NtsKeys keys_;
    NtpRequest ntp_;
    std::unique_ptr<nts::NtsSeal> seal_;
    ntp::Seal plain_;
    nts::KeSettings settings_;
    quint64 attempt_ = 0;
    bool keying_ = false;
};
