// A system library that only a rarely used service needs (CUPS for a
// printer's answer, GIO for an address scheme's handler), opened the first
// time that service is asked for. Linked at start it would be loaded, with
// everything it needs, by every start of every program: a few milliseconds
// of mapping and symbol lookup before the first window.
//
// A library or function that is missing gives nullptr and a reason for the
// caller to report; nothing is called through a null pointer.
#pragma once

#include <mutex>
#include <string>

class LateLibrary {
public:
    // `soname` is the library's versioned name ("libcups.so.2"), the ABI its
    // headers were compiled against.
    explicit LateLibrary(const char* soname) : soname_(soname) {}
    LateLibrary(const LateLibrary&) = delete;
    LateLibrary& operator=(const LateLibrary&) = delete;

    // The function `name` of the type `F` names (decltype(&name)), or
    // nullptr, with why(), when the library cannot be opened or lacks it.
    template <class F>
    F function(const char* name) {
        return reinterpret_cast<F>(symbol(name));
    }

    // Sets `slot` to the function `name`, as function() does; missedAny()
    // then says whether one of the functions bound so far was not found.
    template <class F>
    void bind(F& slot, const char* name) {
        slot = function<F>(name);
        if (!slot) missed_ = true;
    }
    bool missedAny() const { return missed_; }

    // Why the last function() gave nullptr.
    std::string why() const;

private:
    void* symbol(const char* name);

    const char* soname_;
    std::once_flag opened_;
    void* handle_ = nullptr;
    bool missed_ = false;   // set only by bind(), which callers run once
    mutable std::mutex mutex_;   // guards failure_
    std::string failure_;
};
