// The host test of the Time Settings window: one request to the host under
// test with an 11-tick time-out on a 1000 ms test timer. The clock is never
// set by a test. The window shows finished()'s message through the Dialogs
// seam (modal, inside its slot); when the slots return the bar goes back to 0
// and ended() tells the window to set the Test button back to "&Test".
//
//   reply      progress 10, "Host validated.", information icon, text
//              "Response from " + host + CR LF + CR LF + "Date:  " + long
//              date + CR LF + "Time:  " + time
//   11th tick  "Host not useable.", warning, "No or slow response from host."
//   error      progress 0, "Host not useable.", warning,
//              "Error: " + number + ", " + description
//
// The test asks the host by every protocol at once and says which it
// answers: the chosen protocol's reply validates the host (its time is the
// one shown), and a line "Answers:  " names every protocol that replied,
// NTP and NTS with their offset and delay. Once the chosen protocol has had
// its say, the others get kGraceMs more. When the chosen one fails and
// another answers, the message says so.
//
// NTS is a key establishment (fresh for each test) and one sealed request.
// Every report says whether the host offers it: when it does, "NTS:
// offered", the algorithm, the certificate's subject and expiry; when not,
// "NTS: not offered (<why>)". With NTS chosen, a host that does
// not offer it, or not acceptably, is not useable and the message says why
// ("NTS key establishment with <host> failed: certificate not trusted: ...").
//
// Tests drive the timer by calling Timer1_Timer() instead of waiting (they
// may stop Timer1 first; the test stays running until it ends).
#pragma once

#include "clock.h"
#include "dialogs.h"
#include "modGeneral.h"
#include "ntprequest.h"
#include "ntsexchange.h"
#include "timerequest.h"
#include "timezone.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class HostTest : public QObject {
    Q_OBJECT
public:
    static constexpr int kProgressMaximum = 10;
    static constexpr int kTimeoutTicks = 11;
    static constexpr int kGraceMs = 2000;

    struct Outcome {
        QString title;
        QString text;
        Dialogs::Icon icon = Dialogs::Icon::Warning;
        bool validated = false;
    };

    HostTest(const TimeZone& zone, const Clock& clock, QObject* parent = nullptr);

    // The stored Port, or 0: each protocol's own.
    void setRemotePort(quint16 port) { port_ = port; }
    void setProtocol(modGeneral::Protocol protocol) { protocol_ = protocol; }
    // NTS: the key establishment port and trusted authorities (empty: the system's).
    void setNts(quint16 kePort, const QString& caFile) {
        ntsPort_ = kePort;
        ntsCaFile_ = caFile;
    }
    NtpRequest& ntpRequest() { return ntp_; }
    NtsExchange& ntsExchange() { return nts_; }

    // Starts a test of `host` (counter 0, progress 0, timer on).
    void start(const QString& host);
    // "&Stop": closes the test connection, stops the timer, progress 0, ended().
    void stop();

    bool isRunning() const { return running_; }
    QString TestHost() const { return testHost_; }
    int TestCounter() const { return counter_; }
    int progress() const { return progress_; }

    QTimer Timer1;  // 1000 ms test timer

public slots:
    void Timer1_Timer();

signals:
    void progressChanged(int value);
    void finished(const HostTest::Outcome& outcome);
    // The test is over (reply, error, time-out or stop): caption "&Test".
    void ended();

private:
    // What one protocol's probe came back with.
    struct Probe {
        bool done = false;
        bool answered = false;
        LocalDateTime received;
        QString detail;  // NTP: the measurement; a failure: why
    };

    void Winsock1_DataArrival(const timeproto::TimeReply& reply);
    void Winsock1_Error(const SocketErrorReport& error);
    void ntpFinished(const ntp::ExchangeResult& result);
    void ntsFinished(const ntp::ExchangeResult& result, const QString& text);
    QString ntsLines() const;
    void probeDone(modGeneral::Protocol protocol);
    void report();
    Probe& probe(modGeneral::Protocol protocol) {
        switch (protocol) {
        case modGeneral::Protocol::Time: return time_;
        case modGeneral::Protocol::Ntp: return ntpProbe_;
        case modGeneral::Protocol::Nts: break;
        }
        return ntsProbe_;
    }
    // A protocol other than the chosen one that answered, if any.
    const modGeneral::Protocol* otherAnswered();
    void closeAll();
    void setProgress(int value);
    void end();

    const TimeZone& zone_;
    const Clock& clock_;
    TimeRequest Winsock1;
    NtpRequest ntp_;
    NtsExchange nts_;
    quint16 ntsPort_ = modGeneral::kNtsKePort;
    QString ntsCaFile_;
    QTimer grace_;
    Probe time_, ntpProbe_, ntsProbe_;
    modGeneral::Protocol protocol_ = modGeneral::Protocol::Time;
    QString testHost_;
    bool running_ = false;
    int counter_ = 0;
    int progress_ = 0;
    quint16 port_ = 0;
};
