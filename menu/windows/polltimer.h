// Timer1, the launcher's poll timer: while enabled it ticks every interval,
// like the Windows timer it stands for.
//
// Between ticks the window may tell it that nothing can happen until a key
// event arrives (sleepUntilReadable): it then stops ticking until the key
// source's descriptor turns readable, or `longest` passes, and ticks at
// once when either happens. The tick after a wake-up never sleeps, so a
// descriptor left readable costs regular ticks, never a busy loop.
// isActive() is whether the timer is enabled, asleep or not.
#pragma once

#include <QObject>
#include <QTimer>
#include <memory>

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

    void sleepUntilReadable(int fd, int longestMs);

signals:
    void timeout();

private:
    void tick();
    void wake();
    void disarm();

    QTimer ticks_;
    QTimer longest_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool enabled_ = false;
    bool asleep_ = false;
    bool wakingTick_ = false;
};
