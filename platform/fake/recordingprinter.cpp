#include "recordingprinter.h"

#include <cerrno>

namespace {

std::size_t characters(const std::string& utf8) {
    std::size_t n = 0;
    for (unsigned char c : utf8)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

class Forward : public LinePrinter {
public:
    explicit Forward(RecordingPrinter& to) : to_(to) {}
    void setFont(std::string_view name, double points) override { to_.setFont(name, points); }
    void print(std::string_view text) override { to_.print(text); }
    void tab(int column) override { to_.tab(column); }
    void newLine() override { to_.newLine(); }
    Status endJob() override { return to_.endJob(); }

private:
    RecordingPrinter& to_;
};

}  // namespace

std::vector<std::string> RecordingPrinter::texts() const {
    std::vector<std::string> out;
    for (const Line& l : lines) out.push_back(l.text);
    return out;
}

void RecordingPrinter::setFont(std::string_view name, double points) {
    if (failed_) return;
    fontName_ = name;
    fontSize_ = points;
    fonts.push_back({fontName_, fontSize_});
}

void RecordingPrinter::print(std::string_view text) {
    if (!failed_) current_ += text;
}

void RecordingPrinter::tab(int column) {
    if (failed_) return;
    const std::size_t at = characters(current_);
    const std::size_t to = column > 0 ? static_cast<std::size_t>(column) : 0;
    if (at > to) newLine();
    current_.append(to - characters(current_), ' ');
}

void RecordingPrinter::newLine() {
    if (failed_) return;
    if (failAfterLines >= 0 && static_cast<int>(lines.size()) >= failAfterLines) {
        failed_ = true;
        return;
    }
    if (linesPerPage > 0 && onPage_ == linesPerPage) {
        ++page;
        onPage_ = 0;
    }
    ++onPage_;
    lines.push_back({current_, fontName_, fontSize_, page});
    current_.clear();
}

Status RecordingPrinter::endJob() {
    ++jobsEnded;
    if (!current_.empty()) newLine();
    const bool failed = failed_ || failAtEnd;
    failed_ = false;
    if (failed) return Status::failure(EIO, "the printer stopped");
    ++jobsSent;
    return {};
}

std::unique_ptr<LinePrinter> RecordingPrinter::job() { return std::make_unique<Forward>(*this); }
