#include "hosttest.h"

#include "clocksync.h"
#include "pictures.h"

HostTest::HostTest(const TimeZone& zone, const Clock& clock, QObject* parent)
    : QObject(parent), zone_(zone), clock_(clock) {
    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &HostTest::Timer1_Timer);
    connect(&Winsock1, &TimeRequest::replied, this, &HostTest::Winsock1_DataArrival);
    connect(&Winsock1, &TimeRequest::failed, this, &HostTest::Winsock1_Error);
}

void HostTest::start(const QString& host) {
    testHost_ = host;
    counter_ = 0;
    setProgress(0);
    running_ = true;
    Winsock1.start(host, port_);
    Timer1.start();
}

void HostTest::stop() {
    Winsock1.close();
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
    Timer1.stop();
    emit finished({QStringLiteral("Host not useable."), QStringLiteral("No or slow response from host."),
                   Dialogs::Icon::Warning, false});
    end();
}

void HostTest::Winsock1_DataArrival(const timeproto::TimeReply& reply) {
    const LocalDateTime received = clocksync::readReply(reply, zone_, clock_);
    Timer1.stop();
    setProgress(kProgressMaximum);
    const QString text = QStringLiteral("Response from ") + testHost_ + QStringLiteral("\r\n\r\nDate:  ") +
                         formatLongDate(received) + QStringLiteral("\r\nTime:  ") + formatTimeOfDay(received);
    emit finished({QStringLiteral("Host validated."), text, Dialogs::Icon::Information, true});
    end();
}

void HostTest::Winsock1_Error(const SocketErrorReport& error) {
    Timer1.stop();
    setProgress(0);
    emit finished({QStringLiteral("Host not useable."), errorStatus(error), Dialogs::Icon::Warning, false});
    Winsock1.close();
    end();
}

void HostTest::end() {
    Timer1.stop();
    running_ = false;
    setProgress(0);
    emit ended();
}

void HostTest::setProgress(int value) {
    if (progress_ == value) return;
    progress_ = value;
    emit progressChanged(value);
}
