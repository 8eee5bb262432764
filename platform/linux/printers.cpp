#include "printers.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPrinter>
#include <cerrno>

QtLinePrinter::QtLinePrinter(QPrinter& printer) : printer_(printer), font_(QGuiApplication::font()) {}

QtLinePrinter::~QtLinePrinter() {
    if (begun_ && !ended_) {
        printer_.abort();
        painter_.end();
    }
}

QString QtLinePrinter::defaultFontName() { return QGuiApplication::font().family(); }

bool QtLinePrinter::begin() {
    if (failed_ || ended_) return false;
    if (begun_) return true;
    if (!painter_.begin(&printer_)) {
        failed_ = true;
        return false;
    }
    begun_ = true;
    painter_.setFont(font_);
    pageHeight_ = printer_.pageLayout().paintRectPixels(printer_.resolution()).height();
    x_ = y_ = 0;
    return true;
}

void QtLinePrinter::setFont(std::string_view name, double points) {
    if (failed_) return;
    font_ = QFont(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    if (points > 0) font_.setPointSizeF(points);
    if (begun_) painter_.setFont(font_);
}

void QtLinePrinter::print(std::string_view text) {
    if (!begin()) return;
    const QString s = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    const QFontMetricsF metrics(font_, &printer_);
    painter_.drawText(QPointF(x_, y_ + metrics.ascent()), s);
    x_ += metrics.horizontalAdvance(s);
}

void QtLinePrinter::tab(int column) {
    if (!begin()) return;
    const double to = column * QFontMetricsF(font_, &printer_).averageCharWidth();
    if (x_ > to) newLine();
    x_ = to;
}

void QtLinePrinter::newLine() {
    if (!begin()) return;
    const double spacing = QFontMetricsF(font_, &printer_).lineSpacing();
    x_ = 0;
    y_ += spacing;
    if (y_ + spacing > pageHeight_) {
        if (!printer_.newPage()) {
            failed_ = true;
            return;
        }
        y_ = 0;
    }
}

Status QtLinePrinter::endJob() {
    if (ended_) return {};
    if (!begun_ && !failed_) {
        ended_ = true;
        return {};
    }
    ended_ = true;
    if (failed_) {
        if (begun_) {
            printer_.abort();
            painter_.end();
        }
        return Status::failure(EIO, "The printer could not be used.");
    }
    const bool finished = painter_.end();
    if (!finished || printer_.printerState() == QPrinter::Error)
        return Status::failure(EIO, "The printer could not finish the job.");
    return {};
}

std::unique_ptr<LinePrinter> openQtLinePrinter(QPrinter& printer) {
    return std::make_unique<QtLinePrinter>(printer);
}
