#include "hosttest.h"

#include "clocksync.h"
#include "pictures.h"
#include "trust.h"

namespace {

QString titleOf(modGeneral::Protocol protocol) {
    const std::string_view title = modGeneral::protocolTitle(protocol);
    return QString::fromLatin1(title.data(), static_cast<qsizetype>(title.size()));
}

}  // namespace

HostTest::HostTest(const TimeZone& zone, const Clock& clock, QObject* parent)
    : QObject(parent), zone_(zone), clock_(clock), ntp_(clock), nts_(clock) {
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &HostTest::Timer1_Timer);
    connect(&Winsock1, &TimeRequest::replied, this, &HostTest::Winsock1_DataArrival);
    connect(&Winsock1, &TimeRequest::failed, this, &HostTest::Winsock1_Error);
    connect(&ntp_, &NtpRequest::finished, this, &HostTest::ntpFinished);
    connect(&ntp_, &NtpRequest::failed, this, [this](const SocketErrorReport& error) {
        ntpProbe_.detail = errorStatus(error);
        probeDone(modGeneral::Protocol::Ntp);
    });
    connect(&nts_, &NtsExchange::finished, this, &HostTest::ntsFinished);
    connect(&nts_, &NtsExchange::failed, this, [this](const QString& text) {
        ntsProbe_.detail = text;
        probeDone(modGeneral::Protocol::Nts);
    });
    // The test counts its own 11 ticks.
    Winsock1.setDeadlineMs(0);
    grace_.setSingleShot(true);
    connect(&grace_, &QTimer::timeout, this, &HostTest::report);
    // A test is one look at the host: one request, not a burst.
    NtpRequest::Options once;
    once.samples = 1;
    once.lastWaitMs = HostTest::kTimeoutTicks * 1000;
    ntp_.setOptions(once);
    nts_.setOptions(once);
}

void HostTest::start(const QString& host) {
    testHost_ = host;
    counter_ = 0;
    setProgress(0);
    running_ = true;
    time_ = {};
    ntpProbe_ = {};
    ntsProbe_ = {};
    grace_.stop();
    Winsock1.start(host, port_ ? port_ : modGeneral::defaultPort(modGeneral::Protocol::Time));
    ntp_.start(host, port_ ? port_ : modGeneral::defaultPort(modGeneral::Protocol::Ntp));
    // A fresh key establishment: the test reports what the server shows now.
    nts::KeSettings settings;
    settings.host = host.toStdString();
    settings.port = ntsPort_;
    settings.caFile = ntsCaFile_.toStdString();
    settings.timeoutMs = trust::kKeyEstablishmentDeadlineMs;
    nts_.start(settings, /*fresh=*/true);
    Timer1.start();
}

void HostTest::stop() {
    closeAll();
    end();
}

void HostTest::closeAll() {
    Winsock1.close();
    ntp_.close();
    // A key establishment still running is dropped when it ends.
    nts_.close();
}

const modGeneral::Protocol* HostTest::otherAnswered() {
    for (const modGeneral::Protocol& p : modGeneral::kProtocols)
        if (p != protocol_ && probe(p).answered) return &p;
    return nullptr;
}

void HostTest::Timer1_Timer() {
    if (!running_) return;
    ++counter_;
    if (counter_ != kTimeoutTicks) {
        setProgress(progress_ + 1);
        return;
    }
    Timer1.stop();
    // Another protocol may have answered in time: say so.
    if (otherAnswered()) {
        time_.done = ntpProbe_.done = ntsProbe_.done = true;
        report();
        return;
    }
    closeAll();
    emit finished({QStringLiteral("Host not useable."), QStringLiteral("No or slow response from host."),
                   Dialogs::Icon::Warning, false});
    end();
}

void HostTest::Winsock1_DataArrival(const timeproto::TimeReply& reply) {
    time_.answered = true;
    time_.received = clocksync::readReply(reply, zone_, clock_);
    probeDone(modGeneral::Protocol::Time);
}

void HostTest::Winsock1_Error(const SocketErrorReport& error) {
    time_.detail = errorStatus(error);
    Winsock1.close();
    probeDone(modGeneral::Protocol::Time);
}

void HostTest::ntpFinished(const ntp::ExchangeResult& result) {
    if (result.kind == ntp::ExchangeResult::Kind::Synchronised) {
        ntpProbe_.answered = true;
        ntpProbe_.received = clocksync::localTimeOf(clock_.nowUnixNanos() + result.best.offsetNanos, zone_);
        ntpProbe_.detail = ntptext::measurement(result, ntp_.seal());
    } else {
        ntpProbe_.detail = ntptext::problem(result, testHost_, port_ ? port_ : modGeneral::kNtpPort);
    }
    probeDone(modGeneral::Protocol::Ntp);
}

void HostTest::ntsFinished(const ntp::ExchangeResult& result, const QString& text) {
    if (result.kind == ntp::ExchangeResult::Kind::Synchronised) {
        ntsProbe_.answered = true;
        const std::int64_t unixSeconds = result.best.serverNanos / ntp::kNanosPerSecond;
        ntsProbe_.received = timeproto::dateTimeFromSeconds(
            timeproto::localSeconds(unixSeconds + ntp::kUnixEpochIn1900, zone_.query()));
        ntsProbe_.detail = ntptext::measurement(result, ntp::Seal{});
    } else {
        ntsProbe_.detail = text;
    }
    probeDone(modGeneral::Protocol::Nts);
}

QString HostTest::ntsLines() const {
    if (nts_.keyed()) return QStringLiteral("\r\n\r\n") + ntsHostReport(nts_.keys());
    // Said for every host: no key establishment is an answer too. With NTS
    // chosen the failure itself is the message.
    if (protocol_ == modGeneral::Protocol::Nts) return {};
    QString why = ntsProbe_.detail;
    const QString prefix = QStringLiteral("NTS key establishment with ") + testHost_ + QStringLiteral(" failed: ");
    if (why.startsWith(prefix)) why = why.mid(prefix.size());
    if (why.isEmpty()) why = QStringLiteral("no answer in time");
    return QStringLiteral("\r\n\r\nNTS: not offered (") + why + QLatin1Char(')');
}

void HostTest::probeDone(modGeneral::Protocol protocol) {
    if (!running_) return;
    probe(protocol).done = true;
    if (time_.done && ntpProbe_.done && ntsProbe_.done) {
        grace_.stop();
        report();
    } else if (protocol == protocol_ && !grace_.isActive()) {
        grace_.start(kGraceMs);
    }
}

void HostTest::report() {
    if (!running_) return;
    Timer1.stop();
    const QString nts = ntsLines();
    closeAll();
    const Probe& chosen = probe(protocol_);
    const modGeneral::Protocol* other = otherAnswered();

    QStringList answers;
    for (modGeneral::Protocol p : modGeneral::kProtocols) {
        const Probe& each = probe(p);
        if (!each.answered) continue;
        answers << (p == modGeneral::Protocol::Time ? titleOf(p) : titleOf(p) + QLatin1Char(' ') + each.detail);
    }
    if (chosen.answered) {
        setProgress(kProgressMaximum);
        const QString text = QStringLiteral("Response from ") + testHost_ + QStringLiteral("\r\n\r\nDate:  ") +
                             formatLongDate(chosen.received) + QStringLiteral("\r\nTime:  ") +
                             formatTimeOfDay(chosen.received) + QStringLiteral("\r\n\r\nAnswers:  ") +
                             answers.join(QStringLiteral(", ")) + nts;
        emit finished({QStringLiteral("Host validated."), text, Dialogs::Icon::Information, true});
    } else {
        setProgress(0);
        QString text = chosen.detail.isEmpty() ? QStringLiteral("No or slow response from host.") : chosen.detail;
        text += nts;
        if (other)
            text += QStringLiteral("\r\n\r\nThe host answers ") + answers.join(QStringLiteral(", ")) +
                    QStringLiteral(": choose ") + titleOf(*other) + QStringLiteral(" to use it.");
        emit finished({QStringLiteral("Host not useable."), text, Dialogs::Icon::Warning, false});
    }
    end();
}

void HostTest::end() {
    Timer1.stop();
    grace_.stop();
    running_ = false;
    setProgress(0);
    emit ended();
}

void HostTest::setProgress(int value) {
    if (progress_ == value) return;
    progress_ = value;
    emit progressChanged(value);
}
