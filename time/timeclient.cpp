#include "timeclient.h"

#include "clocksync.h"
#include "pictures.h"

#include <QCoreApplication>

namespace {

// The platform's remedy names the program by a placeholder; show the real path.
QString withProgramPath(const std::string& message) {
    QString text = QString::fromStdString(message);
    text.replace(QStringLiteral("<path of time>"), QCoreApplication::applicationFilePath());
    return text;
}

}  // namespace

TimeClient::TimeClient(Clock& clock, const TimeZone& zone, QObject* parent)
    : QObject(parent), clock_(clock), zone_(zone) {
    connect(&request_, &TimeRequest::replied, this, &TimeClient::Winsock1_DataArrival);
    connect(&request_, &TimeRequest::failed, this, &TimeClient::Winsock1_Error);
}

void TimeClient::BeginSync() {
    attemptHost_ = host_;
    request_.start(host_, port_);
}

void TimeClient::Winsock1_DataArrival(const timeproto::TimeReply& reply) {
    const clocksync::Result result = clocksync::applyReply(reply, zone_, clock_);
    Outcome outcome;
    if (result.clock.ok()) {
        outcome.status = QStringLiteral("Synchronized with ") + attemptHost_;
        outcome.lastSync = formatTimeOfDay(result.received);
        outcome.clockSet = result.clockTouched;
    } else {
        // The reply came, but the clock is as it was: that is no synchronisation.
        outcome.status = errorStatus(result.clock.code(), withProgramPath(result.clock.text()));
        outcome.errorIcon = true;
    }
    emit synced(outcome);
}

void TimeClient::Winsock1_Error(const SocketErrorReport& error) {
    Outcome outcome;
    outcome.status = errorStatus(error);
    outcome.errorIcon = true;
    emit synced(outcome);
}
