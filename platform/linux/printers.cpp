#include "printers.h"
#include "latelibrary.h"
#include "programname.h"

#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageLayout>
#include <QPrinter>
#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace {

// libcups, opened when a job first asks it something; all of its calls the
// printer uses, or none.
struct Cups {
    decltype(&cupsLastError) lastError = nullptr;
    decltype(&cupsLastErrorString) lastErrorString = nullptr;
    decltype(&cupsGetNamedDest) getNamedDest = nullptr;
    decltype(&cupsCopyDestInfo) copyDestInfo = nullptr;
    decltype(&cupsGetDestMediaBySize) getDestMediaBySize = nullptr;
    decltype(&cupsFreeDestInfo) freeDestInfo = nullptr;
    decltype(&cupsFreeDests) freeDests = nullptr;
    std::string missing;   // why the calls are not there; empty when they are
};

const Cups& cups() {
    static const Cups calls = [] {
        static LateLibrary library("libcups.so.2");
        Cups c;
        library.bind(c.lastError, "cupsLastError");
        library.bind(c.lastErrorString, "cupsLastErrorString");
        library.bind(c.getNamedDest, "cupsGetNamedDest");
        library.bind(c.copyDestInfo, "cupsCopyDestInfo");
        library.bind(c.getDestMediaBySize, "cupsGetDestMediaBySize");
        library.bind(c.freeDestInfo, "cupsFreeDestInfo");
        library.bind(c.freeDests, "cupsFreeDests");
        if (library.missedAny()) {
            c = Cups{};
            c.missing = library.why();
        }
        return c;
    }();
    return calls;
}

}  // namespace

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
    keepInsidePrintableArea(printer_);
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
    if (toCups) {
        const Cups& c = cups();
        if (!c.missing.empty()) return Status::failure(EIO, "The printer's answer could not be read: " + c.missing);
        if (c.lastError() > IPP_STATUS_OK_EVENTS_COMPLETE)
            return Status::failure(EIO, std::string("The printer did not take the job: ") + c.lastErrorString());
    }
    return {};
}

namespace {

// The margins the queue's printer cannot print into for the job's paper,
// as CUPS tells them (hundredths of a millimetre); none when it cannot.
QMarginsF cupsHardMargins(const QPrinter& printer) {
    const QByteArray queue = printer.printerName().toLocal8Bit();
    if (queue.isEmpty()) return {};
    const Cups& c = cups();
    if (!c.missing.empty()) {
        std::fprintf(stderr, "%s: the printer's margins are not known: %s\n", programName(), c.missing.c_str());
        return {};
    }
    cups_dest_t* dest = c.getNamedDest(CUPS_HTTP_DEFAULT, queue.constData(), nullptr);
    if (!dest) return {};
    QMarginsF margins;
    if (cups_dinfo_t* info = c.copyDestInfo(CUPS_HTTP_DEFAULT, dest)) {
        const QSizeF paper = printer.pageLayout().pageSize().size(QPageSize::Millimeter);
        cups_size_t size{};
        const int width = static_cast<int>(paper.width() * 100 + 0.5), length = static_cast<int>(paper.height() * 100 + 0.5);
        if (c.getDestMediaBySize(CUPS_HTTP_DEFAULT, dest, info, width, length, CUPS_MEDIA_FLAGS_DEFAULT, &size)) {
            const double point = 72.0 / 2540.0;   // hundredths of a millimetre in points
            margins = QMarginsF(size.left * point, size.top * point, size.right * point, size.bottom * point);
            if (printer.pageLayout().orientation() == QPageLayout::Landscape)
                margins = QMarginsF(margins.top(), margins.right(), margins.bottom(), margins.left());
        }
        c.freeDestInfo(info);
    }
    c.freeDests(1, dest);
    return margins;
}

}  // namespace

void keepInsidePrintableArea(QPrinter& printer) {
    printer.setFullPage(false);   // the painter's origin at the margins' corner
    const QPageLayout layout = printer.pageLayout();
    const QMarginsF hard = cupsHardMargins(printer);
    const QMarginsF minimum(std::max(hard.left(), layout.minimumMargins().left()),
                            std::max(hard.top(), layout.minimumMargins().top()),
                            std::max(hard.right(), layout.minimumMargins().right()),
                            std::max(hard.bottom(), layout.minimumMargins().bottom()));
    const QMarginsF now = layout.margins(QPageLayout::Point);
    const QMarginsF inside(std::max(now.left(), minimum.left()), std::max(now.top(), minimum.top()),
                           std::max(now.right(), minimum.right()), std::max(now.bottom(), minimum.bottom()));
    if (inside != now) printer.setPageMargins(inside, QPageLayout::Point);
}

std::unique_ptr<LinePrinter> openQtLinePrinter(QPrinter& printer) {
    return std::make_unique<QtLinePrinter>(printer);
}
