// Small helpers of the launcher's unit tests: the shared scratch folder and
// file helpers, and an entry list that records what it was told.
#pragma once

#include "catalogue.h"
#include "scratch.h"

#include <map>
#include <string>

class RecordingList : public EntryList {
public:
    std::map<int, std::string> lines;  // by item data
    int clears = 0;
    void clear() override {
        lines.clear();
        ++clears;
    }
    void addLine(const std::string& text, int index) override { lines[index] = text; }
    void removeLine(int index) override { lines.erase(index); }
};
