#include "printers.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPrinter>
#include <cups/cups.h>

#include <algorithm>
#include <cerrno>

QtLinePrinter::QtLinePrinter(QPrinter& printer) : printer_(printer) {}

QtLinePrinter::~QtLinePrinter() = default;

QString QtLinePrinter::defaultFontName() { return QGuiApplication::font().family(); }

void QtLinePrinter::setFont(std::string_view name, double points) {
    if (!ended_) steps_.push_back({Step::Font, std::string(name), points});
}

void QtLinePrinter::print(std::string_view text) {
    if (!ended_) steps_.push_back({Step::Text, std::string(text), 0});
}

void QtLinePrinter::tab(int column) {
    if (!ended_) steps_.push_back({Step::Tab, {}, double(column)});
}

void QtLinePrinter::newLine() {
    if (!ended_) steps_.push_back({Step::NewLine, {}, 0});
}

bool QtLinePrinter::draw(QPainter& painter) {
    const double pageHeight = printer_.pageLayout().paintRectPixels(printer_.resolution()).height();
    QFont font = QGuiApplication::font();
    QFontMetricsF metrics(font, &printer_);
    painter.setFont(font);
    double x = 0, y = 0;   // y: top of the current line
    auto newLine = [&] {
        x = 0;
        y += metrics.lineSpacing();
        if (y + metrics.lineSpacing() > pageHeight) {
            if (!printer_.newPage()) return false;
            y = 0;
        }
        return true;
    };
    for (std::size_t i = 0; i < steps_.size(); ++i) {
        const Step& step = steps_[i];
        switch (step.kind) {
        case Step::Font:
            font = QFont(QString::fromStdString(step.text));
            if (step.value > 0) font.setPointSizeF(step.value);
            metrics = QFontMetricsF(font, &printer_);
            painter.setFont(font);
            break;
        case Step::Text: {
            const QString text = QString::fromStdString(step.text);
            painter.drawText(QPointF(x, y + metrics.ascent()), text);
            // Measured only when something follows on the line: most lines end here.
            const bool more = i + 1 < steps_.size() && steps_[i + 1].kind != Step::NewLine;
            if (more) x += metrics.horizontalAdvance(text);
            break;
        }
        case Step::Tab: {
            const double to = step.value * metrics.averageCharWidth();
            if (x > to && !newLine()) return false;
            x = to;
            break;
        }
        case Step::NewLine:
            if (!newLine()) return false;
            break;
        }
    }
    return true;
}

Status QtLinePrinter::endJob() {
    if (ended_) return {};
    ended_ = true;
    const bool output = std::any_of(steps_.begin(), steps_.end(), [](const Step& s) { return s.kind != Step::Font; });
    if (!output) return {};
    QPainter painter;
    if (!painter.begin(&printer_)) return Status::failure(EIO, "The printer could not be opened.");
    const bool drawn = draw(painter);
    const bool finished = painter.end();
    steps_.clear();
    if (!drawn) return Status::failure(EIO, "The printer could not start a new page.");
    if (!finished || printer_.printerState() == QPrinter::Error)
        return Status::failure(EIO, "The printer could not finish the job.");
    // Qt hands a printer's job to CUPS at the end and ignores the answer; a
    // queue that refuses it (stopped, rejecting, gone) must not look printed.
    const bool toCups = printer_.outputFormat() == QPrinter::NativeFormat && printer_.outputFileName().isEmpty();
    if (toCups && cupsLastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
        return Status::failure(EIO, std::string("The printer did not take the job: ") + cupsLastErrorString());
    return {};
}

std::unique_ptr<LinePrinter> openQtLinePrinter(QPrinter& printer) {
    return std::make_unique<QtLinePrinter>(printer);
}
