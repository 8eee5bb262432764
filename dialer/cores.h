// Threads for big pieces of work.
//
// usableCores() is how many threads a big piece of work may use: the
// processors this program may run on (taskset, cgroups' cpusets), not all
// the machine has, so a program pinned to one core does not pay for
// threads that take turns.
#pragma once

#include <cstddef>

std::size_t usableCores();

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

// Threads kept for a piece of work done in several steps, each step split
// into parts that run side by side: the threads start once for all steps
// (starting one costs tens of microseconds; the caller starts one, and
// threads start the rest two at a time), and the calling thread works too.
class SideBySide {
public:
    // This thread and threads - 1 helpers (none for 0 or 1). A helper that
    // cannot be started is done without: the others take its parts.
    explicit SideBySide(std::size_t threads);
    ~SideBySide();
    SideBySide(const SideBySide&) = delete;
    SideBySide& operator=(const SideBySide&) = delete;
    std::size_t threads() const { return threads_; }
    // Part `part` of `parts` of `count` things: [first, second).
    static std::pair<std::size_t, std::size_t> share(std::size_t part, std::size_t parts, std::size_t count) {
        return {count * part / parts, count * (part + 1) / parts};
    }
    // Runs work(part) for every part in [0, parts), each once, on the
    // threads; returns once every part is done. An exception in a part
    // ends the program.
    void run(std::size_t parts, const std::function<void(std::size_t)>& work);

private:
    std::thread start(std::size_t member);
    void serve(std::size_t member);
    void doParts(const std::function<void(std::size_t)>& work, std::size_t parts);

    const std::size_t threads_;
    std::mutex mutex_;
    std::condition_variable wake_, idle_;
    const std::function<void(std::size_t)>* work_ = nullptr;
    std::size_t parts_ = 0;
    std::atomic<std::size_t> busy_{0};  // helpers doing parts; watched without the lock
    std::atomic<std::size_t> next_{0};
    std::atomic<std::uint64_t> round_{0};  // watched without the lock while waiting
    std::atomic<bool> ending_{false};
    std::thread first_;
};
