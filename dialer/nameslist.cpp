#include "nameslist.h"

#include "cp1252.h"
#include "utf8.h"

#include <algorithm>
#include <utility>

namespace {

// Next code point of UTF-8 text; a byte that does not start a valid
// sequence stands for itself, so any text has a key.
char32_t nextCodePoint(std::string_view s, std::size_t& at) {
    const std::size_t from = at;
    return utf8::next(s, at).value_or(static_cast<unsigned char>(s[from]));
}

void appendUtf8(std::string& out, char32_t cp) {
    utf8::append(out, cp == 0 ? 1 : cp);  // the key uses NUL to end its primary part
}

// Lower case without accents: the letter a list box files the name under.
char32_t baseLetter(char32_t cp) {
    cp = cp1252::lowerCase(cp);
    if (cp < 0xDF) return cp;
    if (cp <= 0xFF) {
        // ß à á â ã ä å æ ç è é ê ë ì í î ï ð ñ ò ó ô õ ö ÷ ø ù ú û ü ý þ ÿ
        static constexpr char32_t kBase[] = U"saaaaaaaceeeeiiiidnooooo\u00F7ouuuuy\u00FEy";
        static_assert(sizeof kBase / sizeof kBase[0] == 0xFF - 0xDF + 2);
        return kBase[cp - 0xDF];
    }
    switch (cp) {
    case 0x161: return 's';
    case 0x153: return 'o';
    case 0x17E: return 'z';
    default: return cp;
    }
}

// primary (no case, no accents) + '\0' + secondary (no case).
std::string sortKey(std::string_view text, std::size_t* primaryLength) {
    std::string primary, secondary;
    primary.reserve(text.size() * 2 + 1);
    secondary.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto c = static_cast<unsigned char>(text[at]);
        if (c < 0x80 && c != 0) {  // most names are plain ASCII
            const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 0x20) : static_cast<char>(c);
            primary += lower;
            secondary += lower;
            ++at;
            continue;
        }
        const char32_t cp = nextCodePoint(text, at);
        appendUtf8(primary, baseLetter(cp));
        appendUtf8(secondary, cp1252::lowerCase(cp));
    }
    if (primaryLength) *primaryLength = primary.size();
    primary += '\0';
    primary += secondary;
    return primary;
}

bool startsWith(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

std::string NameSortKey(std::string_view text) { return sortKey(text, nullptr); }

int CompareNames(std::string_view a, std::string_view b) {
    return sortKey(a, nullptr).compare(sortKey(b, nullptr));
}

NamesList::Row NamesList::makeRow(Item item) {
    Row row{std::move(item), {}, 0};
    row.key = sortKey(row.item.text, &row.primaryLength);
    return row;
}

int NamesList::rowOfLink(int link) const {
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].item.link == link) return static_cast<int>(i);
    return -1;
}

int NamesList::rowAfter(const std::string& key) const {
    auto at = std::upper_bound(items_.begin(), items_.end(), key,
                               [](const std::string& k, const Row& r) { return k < r.key; });
    return static_cast<int>(at - items_.begin());
}

int NamesList::rowFor(std::string_view text) const { return rowAfter(sortKey(text, nullptr)); }

int NamesList::insert(std::string text, int link) {
    Row row = makeRow(Item{std::move(text), link});
    const int index = rowAfter(row.key);
    if (observer_) observer_->beforeInsert(index);
    items_.insert(items_.begin() + index, std::move(row));
    if (observer_) observer_->afterInsert();
    return index;
}

void NamesList::removeRow(int row) {
    if (observer_) observer_->beforeRemove(row);
    items_.erase(items_.begin() + row);
    if (observer_) observer_->afterRemove();
}

void NamesList::clear() { assign({}); }

void NamesList::assign(std::vector<Item> items) {
    std::vector<Row> rows;
    rows.reserve(items.size());
    for (Item& item : items) rows.push_back(makeRow(std::move(item)));
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.key < b.key; });
    if (observer_) observer_->beforeReset();
    items_ = std::move(rows);
    if (observer_) observer_->afterReset();
}

void NamesList::relink(const std::vector<int>& newIndexOf) {
    for (Row& row : items_) row.item.link = newIndexOf[static_cast<std::size_t>(row.item.link)];
    if (observer_) observer_->linksChanged();
}

int NamesList::findPrefix(std::string_view typed) const {
    std::size_t primaryLength = 0;
    const std::string key = sortKey(typed, &primaryLength);
    const std::string_view primary(key.data(), primaryLength);
    const std::string_view secondary = std::string_view(key).substr(primaryLength + 1);

    // Items that match without regard to accents stand together in the
    // list; the matches (which regard accents) are among them.
    auto at = std::lower_bound(items_.begin(), items_.end(), primary,
                               [](const Row& r, std::string_view p) { return r.key < p; });
    bool firstMatches = false;
    for (; at != items_.end() && startsWith(std::string_view(at->key).substr(0, at->primaryLength), primary); ++at) {
        if (!startsWith(std::string_view(at->key).substr(at->primaryLength + 1), secondary)) continue;
        if (at == items_.begin()) {
            firstMatches = true;  // the first item comes last in the search
            continue;
        }
        return static_cast<int>(at - items_.begin());
    }
    return firstMatches ? 0 : -1;
}
