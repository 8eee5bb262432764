// How many threads a big piece of work may use: the processors this
// program may run on (taskset, cgroups' cpusets), not all the machine has,
// so a program pinned to one core does not pay for threads that take turns.
#pragma once

#include <cstddef>

std::size_t usableCores();

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Threads kept for a piece of work done in several steps, each step split
// into parts that run side by side: the threads start once for all steps
// (starting one costs tens of microseconds), and the calling thread works
// too.
class SideBySide {
public:
    // This thread and threads - 1 helpers (none for 0 or 1).
    explicit SideBySide(std::size_t threads);
    ~SideBySide();
    SideBySide(const SideBySide&) = delete;
    SideBySide& operator=(const SideBySide&) = delete;
    std::size_t threads() const { return helpers_.size() + 1; }
    // Runs work(part) for every part in [0, parts) on the threads; returns
    // once every part is done. An exception in a part ends the program.
    void run(std::size_t parts, const std::function<void(std::size_t)>& work);

private:
    void help();
    void takeParts(const std::function<void(std::size_t)>& work, std::size_t parts);
    std::vector<std::thread> helpers_;
    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void(std::size_t)>* work_ = nullptr;
    std::size_t parts_ = 0, busy_ = 0;
    std::atomic<std::size_t> next_{0}, round_{0};
    std::atomic<bool> closing_{false};
};
