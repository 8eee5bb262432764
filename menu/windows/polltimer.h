// Timer1, the launcher's poll timer: while enabled it ticks every interval,
// like the Windows timer it stands for, and at once when the key source
// reports a key event (a key went down or up); the beat then goes on from
// that tick. So a key pressed while its modifiers are held runs its entry
// without waiting for the next beat, and a held combination still repeats
// once per interval.
//
// Between ticks the window may tell it that nothing can happen until a key
// event arrives (sleepUntilKeyEvent): it then stops ticking until one
// arrives, or `longest` passes. It sleeps only for a source that announces
// its key events. isActive() is whether the timer is enabled, asleep or not.
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

class KeyStateSource;
class QSocketNotifier;

class PollTimer : public QObject {
    Q_OBJECT
public:
    explicit PollTimer(int intervalMs, QObject* parent = nullptr);
    ~PollTimer() override;

    void start();
    void stop();
    bool isActive() const { return enabled_; }
    int interval() const { return ticks_.interval(); }
    bool asleep() const { return asleep_; }

    // The source whose key events tick at once (nullptr: none); its wake
    // descriptor is watched from now on. It must outlive the timer, or be
    // replaced first.
    void watch(KeyStateSource* keys);
    void sleepUntilKeyEvent(int longestMs);
    // A key went down or up: tick now, and keep the beat from here.
    void keyEvent();

signals:
    void timeout();

private:
    void wake();
    void disarm();

    QTimer ticks_;
    QTimer longest_;
    KeyStateSource* keys_ = nullptr;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool enabled_ = false;
    bool asleep_ = false;
};
