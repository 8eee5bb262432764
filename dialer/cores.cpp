#include "cores.h"

#include <sched.h>
#include <chrono>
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

SideBySide::SideBySide(std::size_t threads) {
    for (std::size_t t = 1; t < threads; ++t) helpers_.emplace_back([this] { help(); });
}

SideBySide::~SideBySide() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        closing_.store(true);
    }
    changed_.notify_all();
    for (std::thread& helper : helpers_) helper.join();
}

void SideBySide::takeParts(const std::function<void(std::size_t)>& work, std::size_t parts) {
    for (std::size_t part; (part = next_.fetch_add(1, std::memory_order_relaxed)) < parts;) work(part);
}

void SideBySide::help() {
    std::size_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Steps of one piece of work come close after each other: a helper
        // that waits a little before it sleeps starts on the next at once,
        // not after the tens of microseconds a wake-up takes.
        lock.unlock();
        const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(200);
        while (round_.load(std::memory_order_acquire) == seen && !closing_.load(std::memory_order_relaxed) &&
               std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        lock.lock();
        changed_.wait(lock, [&] { return closing_.load(std::memory_order_relaxed) || round_.load() != seen; });
        if (closing_.load(std::memory_order_relaxed)) return;
        seen = round_.load();
        if (!work_) continue;  // woke after the round ended
        // Counted in, so that the round does not end while this helper
        // may still take one of its parts.
        ++busy_;
        const std::function<void(std::size_t)>& work = *work_;
        const std::size_t parts = parts_;
        lock.unlock();
        takeParts(work, parts);
        lock.lock();
        --busy_;
        changed_.notify_all();
    }
}

void SideBySide::run(std::size_t parts, const std::function<void(std::size_t)>& work) {
    if (helpers_.empty() || parts <= 1) {
        for (std::size_t part = 0; part < parts; ++part) work(part);
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    work_ = &work;
    parts_ = parts;
    next_.store(0, std::memory_order_relaxed);
    round_.fetch_add(1, std::memory_order_release);
    lock.unlock();
    changed_.notify_all();
    takeParts(work, parts);
    lock.lock();
    // Every part is taken; done once no helper is still in one.
    changed_.wait(lock, [&] { return busy_ == 0; });
    work_ = nullptr;
}
