#include "polltimer.h"

#include "keystate.h"

#include <QSocketNotifier>

PollTimer::PollTimer(int intervalMs, QObject* parent) : QObject(parent) {
    ticks_.setInterval(intervalMs);
    longest_.setSingleShot(true);
    connect(&ticks_, &QTimer::timeout, this, &PollTimer::timeout);
    connect(&longest_, &QTimer::timeout, this, &PollTimer::wake);
}

PollTimer::~PollTimer() {
    if (keys_) keys_->setKeyEventHandler({});
}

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

void PollTimer::watch(KeyStateSource* keys) {
    if (keys_) keys_->setKeyEventHandler({});
    notifier_.reset();
    keys_ = keys;
    if (!keys_) return;
    keys_->setKeyEventHandler([this] { keyEvent(); });
    // Watched while stopped too: the news is taken in either way, and a
    // stopped timer ignores the key event.
    if (const int fd = keys_->wakeDescriptor(); fd >= 0) {
        notifier_ = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(notifier_.get(), &QSocketNotifier::activated, this, [this] { keys_->descriptorReadable(); });
    }
}

void PollTimer::sleepUntilKeyEvent(int longestMs) {
    if (!enabled_ || asleep_ || !keys_ || !keys_->announcesKeyEvents()) return;
    ticks_.stop();
    longest_.start(longestMs);
    asleep_ = true;
}

void PollTimer::keyEvent() {
    if (!enabled_) return;
    disarm();
    ticks_.start();   // the beat restarts from this tick
    emit timeout();
}

void PollTimer::wake() {
    if (!asleep_) return;
    disarm();
    ticks_.start();
    emit timeout();
}

void PollTimer::disarm() {
    asleep_ = false;
    longest_.stop();
}
