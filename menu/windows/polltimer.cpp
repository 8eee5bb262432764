#include "polltimer.h"

#include <QSocketNotifier>

PollTimer::PollTimer(int intervalMs, QObject* parent) : QObject(parent) {
    ticks_.setInterval(intervalMs);
    longest_.setSingleShot(true);
    connect(&ticks_, &QTimer::timeout, this, &PollTimer::tick);
    connect(&longest_, &QTimer::timeout, this, &PollTimer::wake);
}

PollTimer::~PollTimer() = default;

void PollTimer::start() {
    disarm();
    enabled_ = true;
    ticks_.start();
}

void PollTimer::stop() {
    disarm();
    enabled_ = false;
    ticks_.stop();
}

void PollTimer::tick() { emit timeout(); }

void PollTimer::sleepUntilReadable(int fd, int longestMs) {
    if (!enabled_ || asleep_ || wakingTick_ || fd < 0) return;
    if (!notifier_ || notifier_->socket() != fd) {
        notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, &PollTimer::wake);
    }
    ticks_.stop();
    notifier_->setEnabled(true);
    longest_.start(longestMs);
    asleep_ = true;
}

void PollTimer::wake() {
    if (!asleep_) return;
    disarm();
    ticks_.start();
    wakingTick_ = true;
    emit timeout();
    wakingTick_ = false;
}

void PollTimer::disarm() {
    asleep_ = false;
    longest_.stop();
    if (notifier_) notifier_->setEnabled(false);
}
