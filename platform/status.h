// The outcome of work that can fail: ok, or an errno-style number and a
// readable text saying what failed. Small enough to return by value.
#pragma once

#include <string>
#include <utility>

class Status {
public:
    Status() = default;
    static Status failure(int code, std::string text) { return Status(code, std::move(text)); }

    bool ok() const { return code_ == 0; }
    int code() const { return code_; }
    const std::string& text() const { return text_; }

private:
    Status(int code, std::string text) : code_(code == 0 ? -1 : code), text_(std::move(text)) {}
    int code_ = 0;
    std::string text_;
};
