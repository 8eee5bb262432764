#include "hosttest.h"

#include "clocksync.h"
#include "pictures.h"

namespace {

QString titleOf(modGeneral::Protocol protocol) {
    const std::string_view title = modGeneral::protocolTitle(protocol);
    return QString::fromLatin1(title.data(), static_cast<qsizetype>(title.size()));
}

}  // namespace

HostTest::HostTest(const TimeZone& zone, const Clock& clock, QObject* parent)
    : QObject(parent), zone_(zone), clock_(clock), ntp_(clock) {
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &HostTest::Timer1_Timer);
    connect(&Winsock1, &TimeRequest::replied, this, &HostTest::Winsock1_DataArrival);
    connect(&Winsock1, &TimeRequest::failed, this, &HostTest::Winsock1_Error);
    connect(&ntp_, &NtpRequest::finished, this, &HostTest::ntpFinished);
    connect(&ntp_, &NtpRequest::failed, this, [this](const SocketErrorReport& error) {
        ntpProbe_.detail = errorStatus(error);
        probeDone(modGeneral::Protocol::Ntp);
    });
    grace_.setSingleShot(true);
    connect(&grace_, &QTimer::timeout, this, &HostTest::report);
    // A test is one look at the host: one request, not a burst.
    NtpRequest::Options once;
    once.samples = 1;
    once.lastWaitMs = HostTest::kTimeoutTicks * 1000;
    ntp_.setOptions(once);
}

void HostTest::start(const QString& host) {
    testHost_ = host;
    counter_ = 0;
    setProgress(0);
    running_ = true;
    time_ = {};
    ntpProbe_ = {};
    grace_.stop();
    Winsock1.start(host, port_ ? port_ : modGeneral::defaultPort(modGeneral::Protocol::Time));
    ntp_.start(host, port_ ? port_ : modGeneral::defaultPort(modGeneral::Protocol::Ntp));
    Timer1.start();
}

void HostTest::stop() {
    Winsock1.close();
    ntp_.close();
    end();
}

void HostTest::Timer1_Timer() {
    if (!running_) return;
    ++counter_;
    if (counter_ != kTimeoutTicks) {
        setProgress(progress_ + 1);
        return;
    }
    Winsock1.close();
    ntp_.close();
    Timer1.stop();
    // The other protocol may have answered in time: say so.
    if (probe(protocol_ == modGeneral::Protocol::Time ? modGeneral::Protocol::Ntp : modGeneral::Protocol::Time).answered) {
        time_.done = ntpProbe_.done = true;
        report();
        return;
    }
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
        const std::int64_t unixSeconds = result.best.serverNanos / ntp::kNanosPerSecond;
        ntpProbe_.received = timeproto::dateTimeFromSeconds(
            timeproto::localSeconds(unixSeconds + ntp::kUnixEpochIn1900, zone_.query()));
        ntpProbe_.detail = ntptext::measurement(result, ntp_.seal());
    } else {
        ntpProbe_.detail = ntptext::problem(result, testHost_, port_ ? port_ : modGeneral::kNtpPort);
    }
    probeDone(modGeneral::Protocol::Ntp);
}

void HostTest::probeDone(modGeneral::Protocol protocol) {
    if (!running_) return;
    probe(protocol).done = true;
    if (time_.done && ntpProbe_.done) {
        grace_.stop();
        report();
    } else if (protocol == protocol_ && !grace_.isActive()) {
        grace_.start(kGraceMs);
    }
}

void HostTest::report() {
    if (!running_) return;
    Timer1.stop();
    Winsock1.close();
    ntp_.close();
    const Probe& chosen = probe(protocol_);
    const modGeneral::Protocol otherProtocol =
        protocol_ == modGeneral::Protocol::Time ? modGeneral::Protocol::Ntp : modGeneral::Protocol::Time;
    const Probe& other = probe(otherProtocol);

    QStringList answers;
    for (modGeneral::Protocol p : modGeneral::kProtocols) {
        const Probe& each = probe(p);
        if (!each.answered) continue;
        answers << (p == modGeneral::Protocol::Ntp ? titleOf(p) + QLatin1Char(' ') + each.detail : titleOf(p));
    }
    if (chosen.answered) {
        setProgress(kProgressMaximum);
        const QString text = QStringLiteral("Response from ") + testHost_ + QStringLiteral("\r\n\r\nDate:  ") +
                             formatLongDate(chosen.received) + QStringLiteral("\r\nTime:  ") +
                             formatTimeOfDay(chosen.received) + QStringLiteral("\r\n\r\nAnswers:  ") +
                             answers.join(QStringLiteral(", "));
        emit finished({QStringLiteral("Host validated."), text, Dialogs::Icon::Information, true});
    } else {
        setProgress(0);
        QString text = chosen.detail.isEmpty() ? QStringLiteral("No or slow response from host.") : chosen.detail;
        if (other.answered)
            text += QStringLiteral("\r\n\r\nThe host answers ") + answers.join(QStringLiteral(", ")) +
                    QStringLiteral(": choose ") + titleOf(otherProtocol) + QStringLiteral(" to use it.");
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
