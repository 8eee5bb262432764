#include "cores.h"

#include <algorithm>
#include <system_error>

#include <sched.h>
#include <thread>

std::size_t usableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return static_cast<std::size_t>(count);
    }
    const unsigned all = std::thread::hardware_concurrency();
    return all > 0 ? all : 1;
}

SideBySide::SideBySide(std::size_t threads) : threads_(std::max<std::size_t>(threads, 1)) {
    if (threads_ > 1) first_ = start(1);
}

SideBySide::~SideBySide() {
    {
        const std::lock_guard lock(mutex_);
        ending_ = true;
    }
    wake_.notify_all();
    if (first_.joinable()) first_.join();
}

std::thread SideBySide::start(std::size_t member) {
    try {
        return std::thread([this, member] { serve(member); });
    } catch (const std::system_error&) {
        return {};
    }
}

void SideBySide::doParts(const std::function<void(std::size_t)>& work, std::size_t parts) {
    for (std::size_t part; (part = next_++) < parts;) work(part);
}

void SideBySide::serve(std::size_t member) {
    std::thread helpers[2];
    for (std::size_t i = 0; i < 2; ++i)
        if (2 * member + i < threads_) helpers[i] = start(2 * member + i);
    std::uint64_t seen = 0;
    std::unique_lock lock(mutex_);
    for (;;) {
        // Steps of one piece of work come close after each other: a helper
        // that watches a little before it sleeps starts on the next at
        // once, not after the tens of microseconds a wake-up takes.
        if (!ending_ && !(work_ && round_ != seen)) {
            lock.unlock();
            for (int spin = 0; spin < 2000 && round_ == seen && !ending_; ++spin) std::this_thread::yield();
            lock.lock();
        }
        wake_.wait(lock, [&] { return ending_ || (work_ && round_ != seen); });
        if (ending_) break;
        seen = round_;
        const std::function<void(std::size_t)>& work = *work_;
        const std::size_t parts = parts_;
        ++busy_;
        lock.unlock();
        doParts(work, parts);
        lock.lock();
        if (--busy_ == 0) idle_.notify_all();
    }
    lock.unlock();
    for (std::thread& helper : helpers)
        if (helper.joinable()) helper.join();
}

void SideBySide::run(std::size_t parts, const std::function<void(std::size_t)>& work) {
    if (threads_ == 1 || parts <= 1) {
        for (std::size_t part = 0; part < parts; ++part) work(part);
        return;
    }
    {
        const std::lock_guard lock(mutex_);
        next_ = 0;
        work_ = &work;
        parts_ = parts;
        ++round_;
    }
    wake_.notify_all();
    doParts(work, parts);
    std::unique_lock lock(mutex_);
    work_ = nullptr;  // helpers that come now stay out
    if (busy_ > 0) {  // the last parts are under way: watched, as a sleeping caller is slow to wake
        lock.unlock();
        for (int spin = 0; spin < 20000 && busy_ > 0; ++spin) std::this_thread::yield();
        lock.lock();
    }
    idle_.wait(lock, [this] { return busy_ == 0; });
}
