// A line printer for tests: keeps every line as a fixed-pitch printer would
// print it (a tab pads with blanks to its column), with the font and page it
// was printed in, and counts the jobs. failAfterLines makes the job fail
// once that many lines were printed (the rest is ignored, as a real
// printer's failure would be); failAtEnd makes endJob() fail.
#pragma once

#include "lineprinter.h"

#include <memory>
#include <string>
#include <vector>

class RecordingPrinter : public LinePrinter {
public:
    struct Line {
        std::string text;
        std::string font;
        double size = 0;
        int page = 1;
    };
    struct FontChange {
        std::string name;
        double size = 0;
    };

    int linesPerPage = 0;          // 0: one endless page
    int failAfterLines = -1;       // -1: never
    bool failAtEnd = false;

    std::vector<Line> lines;       // of every job, in order
    std::vector<FontChange> fonts;
    int page = 1;
    int jobsEnded = 0;             // endJob() called
    int jobsSent = 0;              // endJob() succeeded

    std::vector<std::string> texts() const;

    void setFont(std::string_view name, double points) override;
    void print(std::string_view text) override;
    void tab(int column) override;
    void newLine() override;
    Status endJob() override;

    // A job that prints into this recorder, for a window's printer factory.
    std::unique_ptr<LinePrinter> job();

private:
    std::string current_;
    bool failed_ = false;
    int onPage_ = 0;
    std::string fontName_;
    double fontSize_ = 0;
};
