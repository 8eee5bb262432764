// The line printer on a real printer: QPainter on the QPrinter the print
// dialog set up (a system printer through CUPS, or a PDF file).
//
// Lines start at the top of the printable area and follow each other by the
// font's line spacing; a line that would not fit starts a new page. The job
// begins with its first output, so a job that prints nothing sends nothing.
// A font name the system lacks falls back through fontconfig to the face it
// names as the substitute ("arial" becomes Liberation Sans on Debian, which
// has the same metrics).
#pragma once

#include "lineprinter.h"

#include <QFont>
#include <QPainter>
#include <functional>
#include <memory>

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
    bool begin();
    QPrinter& printer_;
    QPainter painter_;
    QFont font_;
    bool begun_ = false;
    bool failed_ = false;
    bool ended_ = false;
    double x_ = 0;
    double y_ = 0;          // top of the current line
    double pageHeight_ = 0;
};

// How a window gets the line printer for the printer its dialog set up;
// tests give a recording one.
using LinePrinterFactory = std::function<std::unique_ptr<LinePrinter>(QPrinter&)>;
std::unique_ptr<LinePrinter> openQtLinePrinter(QPrinter& printer);
