// The main window's exchange: BeginSync asks the current host by the chosen
// protocol, the reply sets the clock (only when it differs), and synced()
// hands the main window its changes: the txtStatus text, the lblLastSync
// text, the tray tip's measurement and which tray icon to show.
//
//   Time Protocol reply, clock equal or set
//                    "Synchronized with " + host, lastSync = the received time
//   NTP reply, clock slewed or stepped (or within a nanosecond)
//                    "Synchronized with " + host + " (offset +3.2 ms, delay 0.9 ms)"
//   the system keeps the clock by NTP (timedated says so)
//                    "The system keeps this clock by NTP; Orvane shows the
//                    difference only" + the difference; the clock is left alone
//   connection error "Error: " + number + ", " + description, picIcon
//   clock could not be set
//                    "Error: " + errno + ", " + what failed and the remedy +
//                    "; the server's time is " + the received time, picIcon
//   NTP without a time (kiss, unsynchronised, no reply): one line why, picIcon
//   NTS reply        as NTP, the measurement "(NTS, offset …, delay …)"
//   NTS key establishment failed
//                    "NTS key establishment with " + host + " failed: " + why
//                    (certificate not trusted, name mismatch, no common
//                    algorithm, the server's error record, ...), picIcon
//   NTS replies not authentic
//                    "unauthenticated reply refused from " + NTP server + " ("
//                    + why + ")", picIcon; the clock is left alone
//
// With NTS chosen nothing falls back to plain NTP or the Time Protocol: a
// failure is reported as such. Key establishment (on a worker thread) runs
// when no cookies are held; its server names the NTP server and port.
//
// Setting the clock: with CAP_SYS_TIME directly (a Time Protocol reply as
// date then time; NTP steps when the offset is 1 s or more and slews below);
// without it through timedated's SetTime, which asks polkit; without either,
// the direct attempt fails with the remedy in the status.
//
// NTP and NTS take the floor and the panic threshold (trust.h): a time
// before the floor is refused; a step of more than 1000 s is refused
// unattended with the difference in the status, and asked of the user
// (confirm) when the user started the sync; the first sync after start on
// a clock before the floor is exempt. The Time Protocol takes the floor,
// and refuses a reply that took over 2 s to arrive. Every exchange has its
// deadline: "no answer from <host> within N s".
//
// NTP obeys the host's Kiss-o'-Death and the minimum poll interval, which
// doubles while the host does not answer: an exchange asked for too early is
// put off until the host allows it, and a host that said DENY or RSTR is not
// asked again.
#pragma once

#include "clock.h"
#include "clocksync.h"
#include "modGeneral.h"
#include "ntprequest.h"
#include "ntsexchange.h"
#include "timerequest.h"
#include "timezone.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <functional>
#include <memory>

class TimeDate;

class TimeClient : public QObject {
    Q_OBJECT
public:
    struct Outcome {
        QString status;       // txtStatus
        QString lastSync;     // lblLastSync; empty: leave the label as it is
        QString measurement;  // NTP: "(offset …, delay …)" for the tray tip; else empty
        bool errorIcon = false;  // true: picIcon, false: the window's own icon
        bool clockSet = false;   // the clock was changed (or a change was asked of timedated)
        bool clockLeft = false;  // a reply came, or none, and the clock was not set for a reason
    };
    // Asked when a sync the user started would step the clock past the
    // panic threshold; true sets it. Unset: never confirmed.
    using Confirm = std::function<bool(const QString& question)>;

    TimeClient(Clock& clock, const TimeZone& zone, QObject* parent = nullptr);

    void setRemoteHost(const QString& host) { host_ = host; }
    QString remoteHost() const { return host_; }
    void setRemotePort(quint16 port) { port_ = port; }
    quint16 remotePort() const { return port_; }
    void setProtocol(modGeneral::Protocol protocol) { protocol_ = protocol; }
    modGeneral::Protocol protocol() const { return protocol_; }
    // NTS: the key establishment port and the trusted authorities (empty:
    // the system's store).
    void setNts(quint16 kePort, const QString& caFile) {
        ntsPort_ = kePort;
        ntsCaFile_ = caFile;
    }
    // The system's time service; nullptr (the default): none is asked.
    void setTimeDate(TimeDate* timeDate) { timeDate_ = timeDate; }
    void setConfirm(Confirm confirm) { confirm_ = std::move(confirm); }
    // The NTP exchange, for its options and seal.
    NtpRequest& ntpRequest() { return ntp_; }
    // The NTS exchange, for its NTP exchange's options.
    NtsExchange& ntsExchange() { return nts_; }

    // 0 closed; above 0 while an attempt is in flight (or put off).
    int state() const;
    void close();

public slots:
    // Close the connection, ask again from a fresh local port.
    void BeginSync();
    // The same, started by the user ("&Start"): a large step may be confirmed.
    void BeginSyncByHand();

signals:
    void synced(const TimeClient::Outcome& outcome);

private:
    enum class Route { SystemKeeps, Direct, TimeDated };

    void Winsock1_DataArrival(const timeproto::TimeReply& reply);
    void Winsock1_Error(const SocketErrorReport& error);
    void begin(bool byHand);
    void ntpFinished(const ntp::ExchangeResult& result);
    void ntsFinished(const ntp::ExchangeResult& result, const QString& text);
    void ntsFailed(const QString& reason);
    void synchronised(const ntp::ExchangeResult& result, const ntp::Seal& seal, const QString& via);
    // Which way the clock may be set, asked afresh before each setting.
    void route(std::function<void(Route)> then);
    void finishSetting(const Status& status, Outcome outcome, const LocalDateTime& received);
    void emitIfCurrent(unsigned attempt, const Outcome& outcome);

    Clock& clock_;
    const TimeZone& zone_;
    TimeDate* timeDate_ = nullptr;
    TimeRequest request_;
    NtpRequest ntp_;
    NtsExchange nts_;
    Confirm confirm_;
    quint16 ntsPort_ = modGeneral::kNtsKePort;
    QString ntsCaFile_;
    bool byHand_ = false;       // the attempt in flight was started by the user
    bool firstSync_ = true;     // no exchange has ended since the program started
    QTimer putOff_;  // an exchange waiting for the host's poll interval
    std::map<QString, ntp::HostPolicy> policies_;
    modGeneral::Protocol protocol_ = modGeneral::Protocol::Time;
    QString host_;
    QString attemptHost_;  // the host the attempt in flight was sent to
    quint16 port_ = 37;
    unsigned attempt_ = 0;  // answers of an older attempt are dropped
    std::int64_t attemptStarted_ = 0;  // monotonic nanoseconds
};
