#include "syncengine.h"

#include "cardpatch.h"
#include "davurl.h"
#include "davxml.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace carddav {
namespace {

constexpr std::size_t kMultigetBatch = 500;
constexpr std::size_t kWriteBatch = 32;

bool success(int status) { return status >= 200 && status < 300; }

}  // namespace

std::string SyncResult::summary() const {
    if (!status.ok()) return status.text();
    std::vector<std::string> parts;
    auto count = [&](int n, const char* what) {
        if (n > 0) parts.push_back(std::to_string(n) + " " + what);
    };
    count(downloaded, "received");
    count(uploaded, "sent");
    count(deletedHere, "deleted here");
    count(deletedThere, "deleted on the server");
    if (conflicts > 0)
        parts.push_back(std::to_string(conflicts) + " changed on both sides (the book's version is kept as the copy)");
    if (inexact > 0)
        parts.push_back(std::to_string(inexact) + " shown only as far as the book can hold them");
    std::string unread;
    if (!leftOut.empty()) {
        unread = leftOut.size() == 1 ? " One card could not be read and was left out: "
                                     : " " + std::to_string(leftOut.size()) + " cards could not be read and were left out: ";
        constexpr std::size_t kNamed = 5;   // the status bar is one line
        for (std::size_t i = 0; i < leftOut.size() && i < kNamed; ++i) unread += (i ? ", " : "") + leftOut[i];
        if (leftOut.size() > kNamed) unread += " and " + std::to_string(leftOut.size() - kNamed) + " more";
        unread += ".";
    }
    if (parts.empty()) return (leftOut.empty() ? "In step with the server." : "Synced." ) + unread;
    std::string out = "Synced: ";
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
    return out + "." + unread;
}

namespace {

enum class Side { Same, Changed, Gone, Unknown, Absent, Missed };

// Whether card text can travel in an XML reply: valid UTF-8 without NUL.
bool Carriable(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == 0) return false;
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Lead bytes of 2, 3 and 4 byte forms; overlong and surrogate forms are refused.
        std::size_t n = 0;
        unsigned char lo = 0x80, hi = 0xbf;
        if (c >= 0xc2 && c <= 0xdf) n = 1;
        else if (c >= 0xe0 && c <= 0xef) {
            n = 2;
            if (c == 0xe0) lo = 0xa0;
            if (c == 0xed) hi = 0x9f;
        } else if (c >= 0xf0 && c <= 0xf4) {
            n = 3;
            if (c == 0xf0) lo = 0x90;
            if (c == 0xf4) hi = 0x8f;
        } else {
            return false;
        }
        if (i + n >= text.size()) return false;
        for (std::size_t k = 1; k <= n; ++k) {
            const auto b = static_cast<unsigned char>(text[i + k]);
            if (k == 1 ? (b < lo || b > hi) : (b & 0xc0) != 0x80) return false;
        }
        i += n + 1;
    }
    return true;
}

// "Ann Smith (/c/ann.vcf)": the card's FN when it has a readable one.
std::string NameOfCard(std::string_view href, std::string_view bytes) {
    std::string name;
    for (std::size_t at = 0; at < bytes.size();) {
        std::size_t end = bytes.find('\n', at);
        if (end == std::string_view::npos) end = bytes.size();
        std::string_view line = bytes.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.size() > 3 && (line[0] == 'F' || line[0] == 'f') && (line[1] == 'N' || line[1] == 'n') &&
            (line[2] == ':' || line[2] == ';')) {
            const std::size_t colon = line.find(':');
            if (colon != std::string_view::npos) {
                for (char c : line.substr(colon + 1, 80))
                    if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7f) name += c;
            }
            break;
        }
        at = end + 1;
    }
    return name.empty() ? std::string(href) : name + " (" + std::string(href) + ")";
}

class Syncer {
public:
    Syncer(HttpClient& client, std::span<const Entry> entries, const SyncState& state,
           const CustomCaptions& captions, const SyncProgress& progress)
        : client_(client), entries_(entries), captions_(captions), progress_(progress) {
        result_.state = state;
        result_.snapshotSize = static_cast<int>(entries.size());
        if (std::optional<DavUrl> c = DavUrl::parse(state.settings.collection)) collection_ = c->withSlash();
    }

    SyncResult run();

private:
    bool list();
    bool listWhole();
    bool fetch(const std::vector<std::string>& hrefs);
    bool fetchSplitting(const std::vector<std::string>& hrefs, int depth);
    bool getOne(const std::string& href);
    bool fetchEtags(const std::vector<std::size_t>& recordsWithout);
    bool write(int round = 0);
    bool tick(int n = 1) {
        done_ += n;
        if (progress_ && !progress_(done_, total_)) {
            result_.cancelled = true;
            result_.status = Status::failure(ECANCELED, "Sync cancelled; what was done is kept.");
            return false;
        }
        return true;
    }
    bool stop(const HttpResponse& r, std::string_view doing) {
        // A request abandoned because the user cancelled is no failure of the server.
        if (progress_ && !progress_(done_, total_)) {
            result_.cancelled = true;
            result_.status = Status::failure(ECANCELED, "Sync cancelled; what was done is kept.");
            return false;
        }
        result_.status = FailureOf(r, doing);
        result_.untrustedCertificate = r.untrustedCertificate;
        result_.certificateFingerprint = r.certificateFingerprint;
        result_.certificateProblem = r.certificateProblem;
        result_.certificateHost = r.certificateHost;
        return false;
    }
    std::string key(std::string_view href) const { return HrefKey(collection_, href); }
    std::string urlOf(const std::string& href) const {
        const std::optional<DavUrl> u = collection_.resolve(href);
        return u ? u->str() : std::string();
    }
    std::string newHref(const std::string& uid) const { return key(collection_.path + uid + ".vcf"); }
    // The content of entry `index` as the sync leaves it (snapshot, update or addition).
    const Entry& entry(int index) const {
        const int base = static_cast<int>(entries_.size());
        if (index >= base) return result_.added[static_cast<std::size_t>(index - base)];
        auto it = updates_.find(index);
        return it != updates_.end() ? it->second : entries_[static_cast<std::size_t>(index)];
    }
    int add(Entry e) {
        result_.added.push_back(std::move(e));
        return static_cast<int>(entries_.size() + result_.added.size() - 1);
    }
    void update(int index, Entry e, const std::string& href) {
        const int base = static_cast<int>(entries_.size());
        if (index >= base) {
            result_.added[static_cast<std::size_t>(index - base)] = std::move(e);
        } else {
            updates_[index] = std::move(e);
            updateHref_[index] = href;
        }
    }
    std::string etagOf(const std::string& href) const {
        auto c = cards_.find(href);
        if (c != cards_.end() && !c->second.first.empty()) return c->second.first;
        auto l = listed_.find(href);
        return l != listed_.end() ? l->second : std::string();
    }
    std::uint64_t cardPrint(const std::string& href) const {
        return Fingerprint(EntryFromCardText(cards_.at(href).second, captions_));
    }
    Record fromCard(const std::string& href, int index);
    void conflict(Record& r);
    // A pending record whose name is taken on the server: ours when the
    // card there has our UID (then the record is confirmed, true).
    bool adopt(Record& r);
    void dropEmpty() {
        std::vector<Record>& records = result_.state.records;
        records.erase(std::remove_if(records.begin(), records.end(), [](const Record& r) { return r.href.empty(); }),
                      records.end());
    }

    HttpClient& client_;
    std::span<const Entry> entries_;
    const CustomCaptions& captions_;
    const SyncProgress& progress_;
    SyncResult result_;
    DavUrl collection_;
    int done_ = 0, total_ = 1;

    // The server's side, by href key.
    bool full_ = false;                                   // the listing names every card
    std::unordered_map<std::string, std::string> listed_;  // href -> etag
    std::unordered_set<std::string> removed_;              // sync-collection said so
    std::string newToken_;
    bool tokenHolds_ = true;                               // nothing was left to ask for again
    std::unordered_map<std::string, std::pair<std::string, std::string>> cards_;  // href -> (etag, card)
    std::unordered_set<std::string> gone_;                 // a 404 for it

    std::map<int, Entry> updates_;
    std::map<int, std::string> updateHref_;
    std::map<int, std::string> deletions_;                 // snapshot index -> href
    // Uploads to make: record index -> kind.
    struct Write {
        enum Kind { Change, Create, Remove } kind;
        std::size_t record;
    };
    std::vector<Write> writes_;
};

bool Syncer::listWhole() {
    dav::MultiStatus ms;
    const HttpResponse r = client_.send({Propfind(collection_.str(), dav::PropfindEtags(), 1)}).front();
    if (r.status != 207) return stop(r, "listing the address book");
    if (const Status s = dav::ParseMultiStatus(r.body, ms); !s.ok()) {
        result_.status = Status::failure(EPROTO, "Sync stopped while listing the address book: " + s.text() + ".");
        return false;
    }
    const std::string self = key(collection_.str());
    listed_.clear();
    full_ = true;
    for (const dav::Response& x : ms.responses) {
        const std::string href = key(x.href);
        if (href.empty()) continue;
        if (href == self) {
            if (x.status == 507) full_ = false;  // cut short: absence says nothing
            continue;
        }
        if (x.collection || x.addressBook) continue;
        if (x.found || success(x.status)) listed_[href] = x.etag;
    }
    newToken_.clear();
    return true;
}

bool Syncer::list() {
    if (collection_.host.empty()) {
        result_.status = Status::failure(EINVAL, "Sync stopped: the address book's address is no http or https URL.");
        return false;
    }
    const std::string url = collection_.str();
    const std::string self = key(url);
    dav::MultiStatus ms;
    HttpResponse r;
    auto bySync = [&](const std::string& from) {
        ms = dav::MultiStatus{};
        r = client_.send({Report(url, dav::SyncCollection(from), 0)}).front();
        return r.status == 207 && dav::ParseMultiStatus(r.body, ms).ok();
    };
    auto fatal = [&] { return r.status == 0 || r.status == 401; };
    std::string from = result_.state.syncToken;
    bool listed = !from.empty() && bySync(from);
    full_ = !listed;
    if (!listed) {
        if (!from.empty() && fatal()) return stop(r, "listing the address book");
        // No token, or one the server no longer knows: from the start.
        from.clear();
        listed = bySync(from);
        if (fatal()) return stop(r, "listing the address book");
    }
    if (!listed) return listWhole();
    // Page by page while the server cuts the result short (507 on the
    // collection's own response); each page's token goes on from there.
    for (int page = 0;; ++page) {
        bool truncated = false;
        for (const dav::Response& x : ms.responses) {
            const std::string href = key(x.href);
            if (href.empty()) continue;
            if (href == self) {
                truncated = truncated || x.status == 507;
                continue;
            }
            if (x.collection || x.addressBook) continue;
            if (x.status == 404) {
                removed_.insert(href);
                listed_.erase(href);
            } else if (x.found || success(x.status)) {
                listed_[href] = x.etag;
                removed_.erase(href);
            }
        }
        if (!truncated) {
            newToken_ = ms.syncToken;
            return true;
        }
        // A page that does not move on would page for ever: the whole listing instead.
        constexpr int kMaxPages = 100000;
        if (ms.syncToken.empty() || ms.syncToken == from || page >= kMaxPages) return listWhole();
        from = ms.syncToken;
        if (!bySync(from)) {
            if (fatal()) return stop(r, "listing the address book");
            return listWhole();
        }
        if (!tick(0)) return false;
    }
}

// One card by GET: what a multiget could not carry.
bool Syncer::getOne(const std::string& href) {
    const HttpResponse r = client_.send({{"GET", urlOf(href), {{"Accept", "text/vcard"}}, {}}}).front();
    if (r.status == 404 || r.status == 410) {
        gone_.insert(href);
        return true;
    }
    if (r.status == 0 || r.status == 401) return stop(r, "fetching cards");
    if (r.status != 200) {
        tokenHolds_ = false;
        return true;
    }
    if (!Carriable(r.body)) {
        result_.leftOut.push_back(NameOfCard(href, r.body));
        tokenHolds_ = false;
        return true;
    }
    cards_[href] = {r.etag, r.body};
    return true;
}

bool Syncer::fetchSplitting(const std::vector<std::string>& hrefs, int depth) {
    if (hrefs.empty()) return true;
    const HttpResponse r = client_.send({Report(collection_.str(), dav::Multiget(hrefs), 1)}).front();
    if (r.status != 207) return stop(r, "fetching cards");
    dav::MultiStatus ms;
    if (!dav::ParseMultiStatus(r.body, ms).ok()) {
        if (hrefs.size() == 1) return getOne(hrefs.front());
        const auto half = static_cast<std::ptrdiff_t>(hrefs.size() / 2);
        return fetchSplitting({hrefs.begin(), hrefs.begin() + half}, depth + 1) &&
               fetchSplitting({hrefs.begin() + half, hrefs.end()}, depth + 1);
    }
    std::unordered_set<std::string> asked(hrefs.begin(), hrefs.end());
    for (dav::Response& x : ms.responses) {
        const std::string href = key(x.href);
        if (!asked.count(href)) continue;
        if (x.status == 404 || x.status == 410) {
            gone_.insert(href);
        } else if (x.found && !x.addressData.empty()) {
            cards_[href] = {x.etag, std::move(x.addressData)};
        }
    }
    for (const std::string& h : hrefs)
        if (!cards_.count(h) && !gone_.count(h)) tokenHolds_ = false;  // asked for again next time
    return true;
}

bool Syncer::fetch(const std::vector<std::string>& hrefs) {
    std::vector<HttpRequest> batch;
    std::vector<std::vector<std::string>> parts;
    for (std::size_t at = 0; at < hrefs.size(); at += kMultigetBatch) {
        parts.emplace_back(hrefs.begin() + static_cast<std::ptrdiff_t>(at),
                           hrefs.begin() + static_cast<std::ptrdiff_t>(std::min(hrefs.size(), at + kMultigetBatch)));
        batch.push_back(Report(collection_.str(), dav::Multiget(parts.back()), 1));
    }
    // A few batches at once: the server works on one while the next travels.
    for (std::size_t at = 0; at < batch.size(); at += 4) {
        std::vector<HttpRequest> some(batch.begin() + static_cast<std::ptrdiff_t>(at),
                                      batch.begin() + static_cast<std::ptrdiff_t>(std::min(batch.size(), at + 4)));
        const std::vector<HttpResponse> replies = client_.send(some);
        for (std::size_t k = 0; k < replies.size(); ++k) {
            const HttpResponse& r = replies[k];
            const std::vector<std::string>& asked = parts[at + k];
            if (r.status != 207) return stop(r, "fetching cards");
            dav::MultiStatus ms;
            if (!dav::ParseMultiStatus(r.body, ms).ok()) {
                // One card the XML cannot carry spoils its batch: find it.
                if (!fetchSplitting(asked, 0)) return false;
                continue;
            }
            std::unordered_set<std::string> wanted(asked.begin(), asked.end());
            for (dav::Response& x : ms.responses) {
                const std::string href = key(x.href);
                if (!wanted.count(href)) continue;
                if (x.status == 404 || x.status == 410) gone_.insert(href);
                else if (x.found && !x.addressData.empty()) cards_[href] = {x.etag, std::move(x.addressData)};
            }
            for (const std::string& h : asked)
                if (!cards_.count(h) && !gone_.count(h)) tokenHolds_ = false;  // asked for again next time
        }
        if (!tick(static_cast<int>(some.size()))) return false;
    }
    return true;
}

// The ETag of cards a write was answered without: PROPFIND, else GET.
bool Syncer::fetchEtags(const std::vector<std::size_t>& without) {
    std::vector<Record>& records = result_.state.records;
    std::vector<HttpRequest> asks;
    for (std::size_t i : without) asks.push_back(Propfind(urlOf(records[i].href), dav::PropfindEtags(), 0));
    const std::vector<HttpResponse> replies = client_.send(asks);
    std::vector<std::size_t> still;
    for (std::size_t k = 0; k < replies.size(); ++k) {
        Record& r = records[without[k]];
        dav::MultiStatus ms;
        if (replies[k].status == 207 && dav::ParseMultiStatus(replies[k].body, ms).ok())
            for (const dav::Response& x : ms.responses)
                if (key(x.href) == r.href && !x.etag.empty()) r.etag = x.etag;
        if (r.etag.empty()) still.push_back(without[k]);
    }
    if (still.empty()) return true;
    asks.clear();
    for (std::size_t i : still) asks.push_back({"GET", urlOf(records[i].href), {{"Accept", "text/vcard"}}, {}});
    const std::vector<HttpResponse> got = client_.send(asks);
    for (std::size_t k = 0; k < got.size(); ++k)
        if (got[k].status == 200) records[still[k]].etag = got[k].etag;
    // Still none: the record keeps no ETag, so the next sync fetches the
    // card and compares it before it writes (never an empty If-Match).
    return true;
}

Record Syncer::fromCard(const std::string& href, int index) {
    const std::string& card = cards_.at(href).second;
    bool exact = true;
    Entry e = EntryFromCardText(card, captions_, &exact);
    Record r;
    r.href = href;
    r.etag = etagOf(href);
    r.uid = CardUid(card);
    r.inexact = !exact;
    r.fingerprint = Fingerprint(e);
    if (!exact) ++result_.inexact;
    if (index < 0) index = add(std::move(e));
    else update(index, std::move(e), href);
    r.entry = index;
    ++result_.downloaded;
    return r;
}

// Changed on both sides: the card updates the entry, and the book's version
// becomes a new entry, marked as the copy, that goes up as a new card.
void Syncer::conflict(Record& r) {
    Entry mine = entry(r.entry);
    const int index = r.entry;
    r = fromCard(r.href, index);
    if (Fingerprint(entry(index)) == Fingerprint(mine)) return;  // the same change on both sides
    std::string comments(kConflictNote);
    if (!mine.field(Field::Comments).empty()) comments += "\r\n" + mine.field(Field::Comments).str();
    mine.field(Field::Comments) = comments;
    add(std::move(mine));
    ++result_.conflicts;
}

bool Syncer::adopt(Record& r) {
    auto card = cards_.find(r.href);
    if (card == cards_.end() || r.uid.empty() || CardUid(card->second.second) != r.uid) return false;
    r.pending = false;
    r.etag = etagOf(r.href);
    // What the server holds may be an earlier version of the entry (the
    // cut-short upload), or the server rewrote it: the entry goes up as a
    // change when it differs.
    r.fingerprint = cardPrint(r.href);
    return true;
}

bool Syncer::write(int round) {
    std::vector<Record>& records = result_.state.records;
    // New entries: every live entry of the book that no record holds.
    std::vector<bool> held(entries_.size() + result_.added.size(), false);
    for (const Record& r : records)
        if (r.entry >= 0 && r.entry < static_cast<int>(held.size())) held[static_cast<std::size_t>(r.entry)] = true;
    for (std::size_t i = 0; i < held.size(); ++i) {
        const int index = static_cast<int>(i);
        if (held[i] || entry(index).Deleted || deletions_.count(index)) continue;
        Record r;
        r.uid = NewUid();
        r.href = newHref(r.uid);
        r.entry = index;
        r.pending = true;
        r.fingerprint = Fingerprint(entry(index));
        records.push_back(std::move(r));
        writes_.push_back({Write::Create, records.size() - 1});
    }
    total_ = done_ + static_cast<int>(writes_.size()) + 1;
    std::vector<std::size_t> refetch;   // 412: changed there meanwhile, or our name is taken
    std::vector<std::size_t> noEtag;    // written, answered without an ETag
    std::vector<std::size_t> again;     // to write once more in the next round
    for (std::size_t at = 0; at < writes_.size(); at += kWriteBatch) {
        const std::size_t end = std::min(writes_.size(), at + kWriteBatch);
        std::vector<HttpRequest> batch;
        std::vector<std::size_t> sentFor;   // index into writes_
        std::vector<Entry> sent;
        for (std::size_t i = at; i < end; ++i) {
            const Write& w = writes_[i];
            Record& r = records[w.record];
            if (w.kind != Write::Create && r.etag.empty()) continue;  // never an empty If-Match; see fetchEtags
            HttpRequest q;
            q.url = urlOf(r.href);
            if (w.kind == Write::Remove) {
                q.method = "DELETE";
                q.headers = {{"If-Match", r.etag}};
                sent.emplace_back();
            } else {
                const Entry& e = entry(r.entry);
                q.method = "PUT";
                q.headers = {{"Content-Type", "text/vcard; charset=utf-8"}};
                if (w.kind == Write::Create) {
                    q.headers.emplace_back("If-None-Match", "*");
                    q.body = NewCard(e, r.uid, captions_);
                } else {
                    q.headers.emplace_back("If-Match", r.etag);
                    auto base = cards_.find(r.href);
                    q.body = base != cards_.end() ? PatchCard(base->second.second, e, captions_)
                                                  : NewCard(e, r.uid, captions_);
                }
                sent.push_back(e);
            }
            batch.push_back(std::move(q));
            sentFor.push_back(i);
        }
        const std::vector<HttpResponse> replies = batch.empty() ? std::vector<HttpResponse>{} : client_.send(batch);
        bool failed = false;
        HttpResponse failure;
        for (std::size_t k = 0; k < replies.size(); ++k) {
            const HttpResponse& reply = replies[k];
            const Write& w = writes_[sentFor[k]];
            Record& r = records[w.record];
            if (success(reply.status) || (w.kind == Write::Remove && reply.status == 404)) {
                if (w.kind == Write::Remove) {
                    r.href.clear();  // dropped below
                    ++result_.deletedThere;
                } else {
                    r.etag = reply.etag;
                    r.pending = false;
                    r.fingerprint = Fingerprint(sent[k]);
                    r.inexact = false;
                    if (r.etag.empty()) noEtag.push_back(w.record);
                    ++result_.uploaded;
                }
            } else if (reply.status == 412) {
                refetch.push_back(w.record);
            } else if (!failed) {
                // Not done: a new card's record stays pending under its
                // name (the request may have got there all the same).
                failed = true;
                failure = reply;
            }
        }
        if (!noEtag.empty() && !failed) {
            if (!fetchEtags(noEtag)) return false;
            noEtag.clear();
        }
        if (failed) {
            dropEmpty();
            return stop(failure, "sending changes");
        }
        if (!tick(static_cast<int>(batch.size()))) {
            dropEmpty();
            return false;
        }
    }
    writes_.clear();
    if (!refetch.empty()) {
        std::vector<std::string> hrefs;
        for (std::size_t i : refetch) {
            hrefs.push_back(records[i].href);
            cards_.erase(records[i].href);
        }
        if (!fetch(hrefs)) return false;
        for (std::size_t i : refetch) {
            Record& r = records[i];
            if (r.pending) {
                if (adopt(r)) {
                    if (Fingerprint(entry(r.entry)) != r.fingerprint) again.push_back(i);
                } else if (!cards_.count(r.href) && !gone_.count(r.href)) {
                    // Not to be read back now: the name stays, and the next sync looks again.
                } else {
                    // Someone else's card has that name: a new one.
                    r.href.clear();
                }
                continue;
            }
            if (!cards_.count(r.href)) {
                // Deleted there meanwhile: the entry goes up again as a new card.
                if (gone_.count(r.href)) r.href.clear();
                continue;
            }
            if (r.entry >= 0 && entry(r.entry).Deleted) {
                // Deleted here, changed there: the change wins.
                r = fromCard(r.href, -1);
            } else if (r.entry >= 0) {
                conflict(r);
            }
        }
    }
    dropEmpty();
    // Changes of confirmed cards, and the copies made just now, go up in
    // another round (a server that keeps answering 412 gets a few).
    constexpr int kRounds = 4;
    if ((refetch.empty() && again.empty()) || round + 1 >= kRounds) return true;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        if (!r.pending && r.entry >= 0 && !entry(r.entry).Deleted && cards_.count(r.href) &&
            Fingerprint(entry(r.entry)) != r.fingerprint)
            writes_.push_back({Write::Change, i});
    }
    return write(round + 1);
}

SyncResult Syncer::run() {
    if (const Status address = CheckServerAddress(result_.state.settings.collection); !address.ok()) {
        result_.status = address;
        return result_;
    }
    const SyncState before = result_.state;
    total_ = 3;
    if (!list() || !tick()) return result_;
    std::vector<Record>& records = result_.state.records;
    const bool stale = result_.state.stale;
    // Hrefs as an earlier version kept them: in the one spelling.
    for (Record& r : records)
        if (std::string k = key(r.href); !k.empty()) r.href = std::move(k);

    // Each record's two sides.
    std::vector<Side> here(records.size()), there(records.size());
    std::unordered_set<std::string> known;
    std::vector<std::string> wanted;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const Record& r = records[i];
        known.insert(r.href);
        if (r.entry < 0 || r.entry >= static_cast<int>(entries_.size())) here[i] = stale ? Side::Unknown : Side::Gone;
        else if (entries_[static_cast<std::size_t>(r.entry)].Deleted) here[i] = Side::Gone;
        else here[i] = Fingerprint(entries_[static_cast<std::size_t>(r.entry)]) == r.fingerprint ? Side::Same : Side::Changed;
        auto it = listed_.find(r.href);
        if (it != listed_.end()) there[i] = it->second == r.etag && !r.etag.empty() ? Side::Same : Side::Changed;
        else if (removed_.count(r.href)) there[i] = Side::Gone;
        else if (r.pending || full_) there[i] = Side::Absent;  // a 404 says whether it is gone
        else there[i] = r.etag.empty() ? Side::Changed : Side::Same;
        const bool need = there[i] == Side::Changed || there[i] == Side::Absent ||
                          (here[i] == Side::Changed && there[i] == Side::Same) ||
                          (here[i] == Side::Unknown && there[i] != Side::Gone);
        if (need && !(r.pending && there[i] == Side::Absent)) wanted.push_back(r.href);
    }
    std::vector<std::string> fresh;
    for (const auto& [href, etag] : listed_)
        if (!known.count(href)) fresh.push_back(href);
    std::sort(fresh.begin(), fresh.end());
    wanted.insert(wanted.end(), fresh.begin(), fresh.end());
    total_ = 2 + static_cast<int>((wanted.size() + kMultigetBatch - 1) / kMultigetBatch) + 1;
    if (!fetch(wanted)) return result_;
    // Listed whole but not there, and not answered for in the multiget
    // either: only a 404 of its own says it is gone.
    {
        std::vector<std::string> ask;
        for (std::size_t i = 0; i < records.size(); ++i)
            if (there[i] == Side::Absent && !records[i].pending && !cards_.count(records[i].href) &&
                !gone_.count(records[i].href))
                ask.push_back(records[i].href);
        for (const std::string& h : ask)
            if (!getOne(h)) return result_;
    }

    // What the server's side turned out to be, now that the cards are here.
    for (std::size_t i = 0; i < records.size(); ++i) {
        Record& r = records[i];
        Side& t = there[i];
        if (r.pending) continue;
        if (t == Side::Absent || t == Side::Changed) {
            if (gone_.count(r.href)) {
                t = Side::Gone;
            } else if (!cards_.count(r.href)) {
                t = t == Side::Absent ? Side::Missed : (listed_.count(r.href) ? Side::Missed : Side::Same);
            } else if (etagOf(r.href) == r.etag && !r.etag.empty()) {
                t = Side::Same;
            } else if (here[i] != Side::Unknown && cardPrint(r.href) == r.fingerprint) {
                // A new ETag for what was synced last (a server that rewrites
                // the cards it stores, or an ETag the PUT's answer lacked).
                r.etag = etagOf(r.href);
                r.uid = CardUid(cards_.at(r.href).second);
                t = Side::Same;
            } else {
                t = Side::Changed;
            }
        } else if (t == Side::Same && here[i] == Side::Changed && !cards_.count(r.href)) {
            t = gone_.count(r.href) ? Side::Gone : Side::Missed;
        }
    }

    // Nothing was written so far. Now the book's side.
    std::vector<Record> kept;
    std::vector<std::size_t> creations;   // in kept: pending, not on the server
    std::vector<std::string> unknownHrefs;
    for (std::size_t i = 0; i < records.size(); ++i) {
        Record r = records[i];
        const Side h = here[i], t = there[i];
        if (h == Side::Unknown) {
            // A stale state's record that no entry matches: its card is
            // matched by content below, like a new one; never deleted here
            // or there on its account.
            if (cards_.count(r.href) && !gone_.count(r.href)) unknownHrefs.push_back(r.href);
            continue;
        }
        if (r.pending) {
            const bool live = h != Side::Gone;
            if (listed_.count(r.href) && cards_.count(r.href) && adopt(r)) {
                // Our own card from a sync cut short.
                kept.push_back(std::move(r));
                if (!live) writes_.push_back({Write::Remove, kept.size() - 1});
                else if (Fingerprint(entries_[static_cast<std::size_t>(kept.back().entry)]) != kept.back().fingerprint)
                    writes_.push_back({Write::Change, kept.size() - 1});
                continue;
            }
            if (!live) continue;  // deleted before it ever went up
            if (listed_.count(r.href)) {
                if (!cards_.count(r.href)) {
                    kept.push_back(std::move(r));  // not to be read now: looked at again next time
                    continue;
                }
                // The name is someone else's card: a new name.
                r.uid = NewUid();
                r.href = newHref(r.uid);
            }
            kept.push_back(std::move(r));
            creations.push_back(kept.size() - 1);
            continue;
        }
        if (t == Side::Missed) {
            kept.push_back(std::move(r));  // as it was; asked for again next time
            continue;
        }
        if (h == Side::Same && t == Side::Same) {
            kept.push_back(std::move(r));
        } else if (h == Side::Changed && t == Side::Same) {
            kept.push_back(std::move(r));
            writes_.push_back({Write::Change, kept.size() - 1});
        } else if (h == Side::Same && t == Side::Changed) {
            kept.push_back(fromCard(r.href, r.entry));
        } else if (h == Side::Changed && t == Side::Changed) {
            conflict(r);
            kept.push_back(std::move(r));
        } else if (h == Side::Gone && t == Side::Same) {
            kept.push_back(std::move(r));
            writes_.push_back({Write::Remove, kept.size() - 1});
        } else if (h == Side::Gone && t == Side::Changed) {
            kept.push_back(fromCard(r.href, -1));  // the change wins
        } else if (h == Side::Same && t == Side::Gone) {
            if (!stale) {
                deletions_[r.entry] = r.href;
                ++result_.deletedHere;
            }
            // A stale state deletes nothing: the entry goes up again as new.
        }
        // Changed here, gone there: the change wins, the entry goes up as a
        // new card. Gone on both sides: forgotten.
    }

    // Many deletions on the server right after a restart: ask first.
    {
        int removals = 0;
        for (const Write& w : writes_) removals += w.kind == Write::Remove;
        if (before.restored && !before.deletionsConfirmed && removals > kAskBeforeDeleting &&
            removals * 4 > static_cast<int>(before.records.size())) {
            SyncResult ask;
            ask.state = before;
            ask.snapshotSize = result_.snapshotSize;
            ask.deletionsToConfirm = removals;
            ask.status = Status::failure(ECANCELED, "Sync stopped before deleting " + std::to_string(removals) +
                                                        " contacts on the server that are not in this book.");
            return ask;
        }
    }
    records = std::move(kept);

    // Cards new to this book: an entry with the same content is the same
    // contact (a first sync of a book and a server that both hold it).
    std::unordered_multimap<std::uint64_t, int> unheld;
    std::unordered_map<int, std::size_t> creationOf;   // entry -> record
    {
        std::vector<bool> held(entries_.size(), false);
        for (const Record& r : records)
            if (r.entry >= 0 && r.entry < static_cast<int>(entries_.size())) held[static_cast<std::size_t>(r.entry)] = true;
        for (std::size_t c : creations) {
            held[static_cast<std::size_t>(records[c].entry)] = false;
            creationOf[records[c].entry] = c;
        }
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (!held[i] && !entries_[i].Deleted) unheld.emplace(Fingerprint(entries_[i]), static_cast<int>(i));
    }
    fresh.insert(fresh.end(), unknownHrefs.begin(), unknownHrefs.end());
    std::vector<Record> found;
    for (const std::string& href : fresh) {
        auto card = cards_.find(href);
        if (card == cards_.end()) continue;
        bool exact = true;
        const Entry e = EntryFromCardText(card->second.second, captions_, &exact);
        auto same = unheld.find(Fingerprint(e));
        if (same != unheld.end()) {
            Record r;
            r.href = href;
            r.etag = etagOf(href);
            r.uid = CardUid(card->second.second);
            r.fingerprint = Fingerprint(e);
            r.inexact = !exact;
            r.entry = same->second;
            if (auto c = creationOf.find(same->second); c != creationOf.end()) {
                records[c->second] = std::move(r);  // no new card for it after all
                creationOf.erase(c);
            } else {
                found.push_back(std::move(r));
            }
            unheld.erase(same);
        } else {
            found.push_back(fromCard(href, -1));
        }
    }
    for (const auto& [entryIndex, c] : creationOf) writes_.push_back({Write::Create, c});
    std::sort(writes_.begin(), writes_.end(), [](const Write& a, const Write& b) { return a.record < b.record; });
    records.insert(records.end(), std::make_move_iterator(found.begin()), std::make_move_iterator(found.end()));
    // From here on the book's changes stand, whatever the writes do; the
    // server's changes are all in the book, so the new token holds, unless
    // a card is to be asked for again.
    // A stale state's records of cards not to be read now were dropped: a
    // whole listing next time finds those cards again.
    result_.state.syncToken = tokenHolds_ ? newToken_ : stale ? std::string() : before.syncToken;
    result_.state.stale = false;
    result_.state.restored = false;
    result_.state.deletionsConfirmed = false;
    if (write()) tick();
    for (const auto& [i, href] : deletions_) result_.deleted.push_back({i, href});
    for (auto& [index, e] : updates_) result_.updated.push_back({index, updateHref_[index], std::move(e)});
    return result_;
}

}  // namespace

SyncResult Sync(HttpClient& client, std::span<const Entry> entries, const SyncState& state,
                const CustomCaptions& captions, const SyncProgress& progress) {
    return Syncer(client, entries, state, captions, progress).run();
}

}  // namespace carddav
