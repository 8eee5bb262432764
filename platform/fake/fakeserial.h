// A serial line for tests: records what was written and fails where told.
#pragma once

#include "serial.h"

#include <cerrno>
#include <string>
#include <vector>

class FakeSerialLine : public SerialLine {
public:
    bool failOpen = false;
    bool failWrite = false;
    std::vector<std::string> opened;  // devices, in order
    std::string written;              // every byte written, across opens
    int closes = 0;

    Status open(const std::string& device) override {
        if (failOpen) return Status::failure(EBUSY, device + " is busy");
        opened.push_back(device);
        open_ = true;
        return {};
    }
    bool isOpen() const override { return open_; }
    void close() override {
        if (open_) ++closes;
        open_ = false;
    }
    Status write(std::string_view bytes) override {
        if (!open_) return Status::failure(EBADF, "not open");
        if (failWrite) return Status::failure(EIO, "write failed");
        written.append(bytes);
        return {};
    }

private:
    bool open_ = false;
};
