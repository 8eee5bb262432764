// An MCI device for tests: records every command string and answers with
// scripted codes (0 unless a command starting with a scripted prefix is sent).
#pragma once

#include "mci.h"

#include <map>
#include <string>
#include <vector>

class FakeMci : public MciDevice {
public:
    std::vector<std::string> commands;
    std::map<std::string, unsigned> failures;  // command prefix -> code

    unsigned sendString(std::string_view command) override {
        commands.emplace_back(command);
        for (const auto& [prefix, code] : failures)
            if (command.substr(0, prefix.size()) == prefix) return code;
        return kMciOk;
    }
    std::string errorString(unsigned code) const override {
        return "MCI error " + std::to_string(code);
    }
};
