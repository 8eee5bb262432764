#include "hotkeylist.h"

#include "cp1252.h"
#include "exchangeorder.h"

#include <charconv>
#include <string>

std::optional<double> listFontSize(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    double size = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, size);
    if (text.empty() || error != std::errc() || stop != end) return std::nullopt;
    if (!(size >= 8 && size <= 14)) return std::nullopt;
    return size;
}

std::vector<CatalogueEntry> sortedByDescription(const std::vector<CatalogueEntry>& entries) {
    std::vector<std::string> keys;
    keys.reserve(entries.size());
    for (const CatalogueEntry& e : entries) {
        const std::string padded = fitField(e.description, kDescriptionWidth);
        keys.push_back(cp1252::fromUtf8(padded).value_or(padded));
    }
    // std::string compares bytes as unsigned, i.e. by character code.
    std::vector<CatalogueEntry> sorted;
    sorted.reserve(entries.size());
    for (int from : exchangeOrder(keys)) sorted.push_back(entries[static_cast<std::size_t>(from)]);
    return sorted;
}

void printHotkeyList(LinePrinter& printer, const std::vector<CatalogueEntry>& entries) {
    printer.line("");
    printer.print("DESCRIPTION");
    printer.tab(kHotkeyColumn);
    printer.line("HOTKEY");
    printer.line(std::string(kRuleWidth, '-'));
    for (const CatalogueEntry& e : entries) {
        if (e.deleted == 1) continue;
        printer.print(e.description);
        printer.tab(kHotkeyColumn);
        printer.line(e.hotkeyDisplay);
    }
}
