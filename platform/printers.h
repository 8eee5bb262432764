// The line printer on a real printer: QPainter on the QPrinter the print
// dialog set up (a system printer through CUPS, or a PDF file).
//
// Lines start at the top of the printable area (the margins widened to it,
// keepInsidePrintableArea()) and follow each other by the
// font's line spacing; a line that would not fit starts a new page. The
// document is only drawn, and sent, by endJob(): Qt cannot withdraw a
// document once begun, so a job dropped before its end, or one that prints
// nothing, sends nothing.
// A font name the system lacks falls back through fontconfig to the face it
// names as the substitute ("arial" becomes Liberation Sans on Debian, which
// has the same metrics).
#pragma once

#include "lineprinter.h"

#include <QPainter>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QPrinter;

class QtLinePrinter : public LinePrinter {
public:
    explicit QtLinePrinter(QPrinter& printer);
    ~QtLinePrinter() override;   // abandons a job not ended

    void setFont(std::string_view name, double points) override;
    void print(std::string_view text) override;
    void tab(int column) override;
    void newLine() override;
    Status endJob() override;

    // The font a job starts with.
    static QString defaultFontName();

private:
    struct Step {
        enum Kind { Font, Text, Tab, NewLine } kind;
        std::string text;   // font name or text
        double value = 0;   // points or column
    };
    // Draws the steps; false when the printer failed.
    bool draw(QPainter& painter);

    QPrinter& printer_;
    std::vector<Step> steps_;
    bool ended_ = false;
};

// Widens `printer`'s margins where they reach into the part of the paper
// its printer cannot print on (as CUPS or the print device tells it), so a
// printout starts inside the printable area, not at the paper's corner.
void keepInsidePrintableArea(QPrinter& printer);

// How a window gets the line printer for the printer its dialog set up;
// tests give a recording one.
using LinePrinterFactory = std::function<std::unique_ptr<LinePrinter>(QPrinter&)>;
std::unique_ptr<LinePrinter> openQtLinePrinter(QPrinter& printer);
