#include "timeclient.h"

#include "pictures.h"
#include "timedate.h"
#include "trust.h"

#include <QCoreApplication>
#include <QPointer>

#include <chrono>
#include <cstdlib>

namespace {

// The platform's remedy names the program by a placeholder; show the real path.
QString withProgramPath(const std::string& message) {
    QString text = QString::fromStdString(message);
    text.replace(QStringLiteral("<path of time>"), QCoreApplication::applicationFilePath());
    return text;
}

std::int64_t monotonicNanos() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

const QString kSystemKeeps = QStringLiteral("The system keeps this clock by NTP; Orvane shows the difference only");

}  // namespace

TimeClient::TimeClient(Clock& clock, const TimeZone& zone, QObject* parent)
    : QObject(parent), clock_(clock), zone_(zone), ntp_(clock), nts_(clock) {
    connect(&request_, &TimeRequest::replied, this, &TimeClient::Winsock1_DataArrival);
    connect(&request_, &TimeRequest::failed, this, &TimeClient::Winsock1_Error);
    connect(&ntp_, &NtpRequest::finished, this, &TimeClient::ntpFinished);
    connect(&ntp_, &NtpRequest::failed, this, &TimeClient::Winsock1_Error);
    connect(&nts_, &NtsExchange::finished, this, &TimeClient::ntsFinished);
    connect(&nts_, &NtsExchange::failed, this, &TimeClient::ntsFailed);
    putOff_.setSingleShot(true);
    connect(&putOff_, &QTimer::timeout, this, &TimeClient::BeginSync);
}

int TimeClient::state() const {
    return std::max({request_.state(), ntp_.state(), putOff_.isActive() ? 1 : 0, nts_.state()});
}

void TimeClient::close() {
    ++attempt_;
    putOff_.stop();
    request_.close();
    ntp_.close();
    nts_.close();
}

void TimeClient::BeginSync() { begin(false); }

void TimeClient::BeginSyncByHand() { begin(true); }

void TimeClient::begin(bool byHand) {
    close();
    byHand_ = byHand;
    attemptHost_ = host_;
    if (protocol_ == modGeneral::Protocol::Time) {
        request_.start(host_, port_);
        return;
    }
    ntp::HostPolicy& policy = policies_[host_];
    if (policy.refused()) {
        Outcome outcome;
        outcome.status = ntptext::refusedHost(host_, QStringLiteral("DENY or RSTR"));
        outcome.errorIcon = true;
        const unsigned attempt = attempt_;
        QTimer::singleShot(0, this, [this, attempt, outcome] { emitIfCurrent(attempt, outcome); });
        return;
    }
    const std::int64_t now = monotonicNanos();
    if (!policy.mayAsk(now)) {
        putOff_.start(static_cast<int>((policy.nextAllowed() - now) / 1000000 + 1));
        return;
    }
    policy.asked(now);
    attemptStarted_ = now;
    if (protocol_ == modGeneral::Protocol::Nts) {
        nts::KeSettings settings;
        settings.host = host_.toStdString();
        settings.port = ntsPort_;
        settings.caFile = ntsCaFile_.toStdString();
        settings.timeoutMs = trust::kKeyEstablishmentDeadlineMs;
        nts_.start(settings);
        return;
    }
    ntp_.start(host_, port_);
}

void TimeClient::ntsFailed(const QString& reason) {
    Outcome outcome;
    outcome.status = reason;
    outcome.errorIcon = true;
    outcome.clockLeft = true;
    emit synced(outcome);
}

void TimeClient::ntsFinished(const ntp::ExchangeResult& result, const QString& text) {
    ntp::HostPolicy& policy = policies_[attemptHost_];
    if (result.kind != ntp::ExchangeResult::Kind::Synchronised) {
        if (result.kind == ntp::ExchangeResult::Kind::Kissed) policy.kissed(result.kiss, monotonicNanos());
        if (result.kind == ntp::ExchangeResult::Kind::NoReply) policy.unanswered(attemptStarted_);
        ntsFailed(text);
        return;
    }
    policy.answered();
    // The key establishment may send NTP elsewhere: say where it went.
    synchronised(result, nts_.seal(), nts_.elsewhere() ? QStringLiteral(" from ") + nts_.ntpEndpoint() : QString());
}

void TimeClient::emitIfCurrent(unsigned attempt, const Outcome& outcome) {
    if (attempt == attempt_) emit synced(outcome);
}

void TimeClient::route(std::function<void(Route)> then) {
    if (!timeDate_) {
        then(Route::Direct);
        return;
    }
    QPointer<TimeClient> self(this);
    timeDate_->keeping([self, then = std::move(then)](TimeDate::Keeping keeping) {
        if (!self) return;
        if (keeping == TimeDate::Keeping::ByNtp) then(Route::SystemKeeps);
        else if (self->clock_.maySetDirectly() || keeping == TimeDate::Keeping::Unreachable) then(Route::Direct);
        else then(Route::TimeDated);
    });
}

void TimeClient::finishSetting(const Status& status, Outcome outcome, const LocalDateTime& received) {
    if (status.ok()) {
        emit synced(outcome);
        return;
    }
    // The reply came, but the clock is as it was: that is no synchronisation.
    // The server's time is still worth showing.
    outcome.status = errorStatus(status.code(), withProgramPath(status.text())) +
                     QStringLiteral("; the server's time is ") + formatTimeOfDay(received);
    outcome.lastSync.clear();
    outcome.errorIcon = true;
    outcome.clockSet = false;
    outcome.clockLeft = true;
    emit synced(outcome);
}

void TimeClient::Winsock1_DataArrival(const timeproto::TimeReply& reply) {
    const clocksync::Plan plan = clocksync::planReply(reply, zone_, clock_);
    Outcome outcome;
    outcome.status = QStringLiteral("Synchronized with ") + attemptHost_;
    outcome.lastSync = formatTimeOfDay(plan.received);
    if (!plan.refused.ok()) {
        finishSetting(plan.refused, outcome, plan.received);
        return;
    }
    if (!plan.differs()) {
        emit synced(outcome);
        return;
    }
    const unsigned attempt = attempt_;
    route([this, attempt, plan, outcome](Route route) mutable {
        if (attempt != attempt_) return;
        switch (route) {
        case Route::SystemKeeps:
            outcome.status = kSystemKeeps + QStringLiteral(" (difference %1%2 s)")
                                                .arg(plan.difference > 0 ? "+" : "")
                                                .arg(plan.difference);
            emit synced(outcome);
            return;
        case Route::Direct:
            outcome.clockSet = true;
            finishSetting(clocksync::setClock(plan, clock_), outcome, plan.received);
            return;
        case Route::TimeDated: {
            // The whole-second rule differs whenever a second ticks between
            // the two readings; a password prompt is only worth it when the
            // clock really lies a second or more from the middle of the
            // server's second.
            const std::int64_t middle = (plan.serverUtc - ntp::kUnixEpochIn1900) * ntp::kNanosPerSecond +
                                        ntp::kNanosPerSecond / 2;
            if (std::llabs(clock_.nowUnixNanos() - middle) < ntp::kNanosPerSecond) {
                emit synced(outcome);
                return;
            }
            outcome.clockSet = true;
            timeDate_->setTime([plan] { return (plan.serverUtc - ntp::kUnixEpochIn1900) * 1000000; },
                               [self = QPointer<TimeClient>(this), attempt, plan, outcome](const Status& status) {
                                   if (self && attempt == self->attempt_)
                                       self->finishSetting(status, outcome, plan.received);
                               });
            return;
        }
        }
    });
}

void TimeClient::ntpFinished(const ntp::ExchangeResult& result) {
    ntp::HostPolicy& policy = policies_[attemptHost_];
    if (result.kind != ntp::ExchangeResult::Kind::Synchronised) {
        if (result.kind == ntp::ExchangeResult::Kind::Kissed) policy.kissed(result.kiss, monotonicNanos());
        if (result.kind == ntp::ExchangeResult::Kind::NoReply) policy.unanswered(attemptStarted_);
        Outcome outcome;
        outcome.status = ntptext::problem(result, attemptHost_, port_);
        outcome.errorIcon = true;
        outcome.clockLeft = true;
        emit synced(outcome);
        return;
    }
    policy.answered();
    synchronised(result, ntp_.seal(), QString());
}

void TimeClient::synchronised(const ntp::ExchangeResult& result, const ntp::Seal& seal, const QString& via) {
    Outcome outcome;
    const std::int64_t offset = result.best.offsetNanos;
    const bool first = firstSync_;
    firstSync_ = false;
    // The server's time now, not when its best sample came: a burst takes seconds.
    const std::int64_t serverNow = clock_.nowUnixNanos() + offset;
    const LocalDateTime received = clocksync::localTimeOf(serverNow, zone_);
    outcome.measurement = ntptext::measurement(result, seal);
    outcome.status = QStringLiteral("Synchronized with ") + attemptHost_ + QLatin1Char(' ') + outcome.measurement + via;
    outcome.lastSync = formatTimeOfDay(received);
    if (offset == 0) {
        emit synced(outcome);
        return;
    }
    auto floorDiv = [](std::int64_t n) {
        std::int64_t q = n / ntp::kNanosPerSecond;
        if (n < 0 && q * ntp::kNanosPerSecond != n) --q;
        return q;
    };
    const trust::Judgement judgement =
        trust::judgeNtp(received, floorDiv(serverNow) + ntp::kUnixEpochIn1900, offset,
                        floorDiv(clock_.nowUnixNanos()) + ntp::kUnixEpochIn1900, clock_.earliestTrusted(), first);
    if (judgement.verdict != trust::Verdict::Take) {
        const bool confirmed = judgement.verdict == trust::Verdict::Panic && byHand_ && confirm_ &&
                               confirm_(QString::fromStdString(trust::panicQuestion(received, offset)));
        if (!confirmed) {
            outcome.status = attemptHost_ + QStringLiteral(": ") + QString::fromStdString(judgement.text);
            outcome.lastSync.clear();
            outcome.errorIcon = true;
            outcome.clockLeft = true;
            emit synced(outcome);
            return;
        }
    }
    const bool step = std::llabs(offset) >= ntp::kNanosPerSecond;
    const unsigned attempt = attempt_;
    route([this, attempt, offset, step, outcome, received](Route route) mutable {
        if (attempt != attempt_) return;
        switch (route) {
        case Route::SystemKeeps:
            outcome.status = kSystemKeeps + QLatin1Char(' ') + outcome.measurement;
            emit synced(outcome);
            return;
        case Route::Direct:
            // Without the right, a small offset is left as the whole-second
            // rule would leave it; a large one fails with the remedy.
            if (!step && !clock_.maySetDirectly()) {
                emit synced(outcome);
                return;
            }
            outcome.clockSet = true;
            finishSetting(step ? clock_.step(offset) : clock_.slew(offset), outcome, received);
            return;
        case Route::TimeDated:
            // A password prompt for less than a second is not worth asking.
            if (!step) {
                emit synced(outcome);
                return;
            }
            outcome.clockSet = true;
            timeDate_->setTime([this, offset] { return (clock_.nowUnixNanos() + offset) / 1000; },
                               [self = QPointer<TimeClient>(this), attempt, outcome, received](const Status& status) {
                                   if (self && attempt == self->attempt_) self->finishSetting(status, outcome, received);
                               });
            return;
        }
    });
}

void TimeClient::Winsock1_Error(const SocketErrorReport& error) {
    Outcome outcome;
    outcome.status = errorStatus(error);
    outcome.errorIcon = true;
    outcome.clockLeft = true;
    emit synced(outcome);
}
