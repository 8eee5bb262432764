#include "syncengine.h"

#include "cardpatch.h"
#include "davxml.h"

#include <algorithm>
#include <cerrno>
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
    if (parts.empty()) return "In step with the server.";
    std::string out = "Synced: ";
    for (std::size_t i = 0; i < parts.size(); ++i) out += (i ? ", " : "") + parts[i];
    return out + ".";
}

namespace {

enum class Side { Same, Changed, Gone, Unknown };

class Syncer {
public:
    Syncer(HttpClient& client, const std::vector<Entry>& entries, const SyncState& state,
           const CustomCaptions& captions, const SyncProgress& progress)
        : client_(client), entries_(entries), captions_(captions), progress_(progress) {
        result_.state = state;
        collection_ = WithSlash(state.settings.collection);
    }

    SyncResult run();

private:
    bool list();
    bool fetch(const std::vector<std::string>& hrefs);
    bool write();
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
    std::string urlOf(const std::string& href) const { return ResolveUrl(collection_, href); }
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
    void update(int index, Entry e) {
        const int base = static_cast<int>(entries_.size());
        if (index >= base) result_.added[static_cast<std::size_t>(index - base)] = std::move(e);
        else updates_[index] = std::move(e);
    }
    Record fromCard(const std::string& href, int index);
    void conflict(Record& r);

    HttpClient& client_;
    const std::vector<Entry>& entries_;
    const CustomCaptions& captions_;
    const SyncProgress& progress_;
    SyncResult result_;
    std::string collection_;
    int done_ = 0, total_ = 1;

    // The server's side.
    bool full_ = false;                                   // the listing names every card
    std::unordered_map<std::string, std::string> listed_;  // href -> etag
    std::unordered_set<std::string> removed_;
    std::string newToken_;
    std::unordered_map<std::string, std::pair<std::string, std::string>> cards_;  // href -> (etag, card)

    std::map<int, Entry> updates_;
    std::set<int> deletions_;
    // Uploads to make: record index -> kind.
    struct Write {
        enum Kind { Change, Create, Remove } kind;
        std::size_t record;
    };
    std::vector<Write> writes_;
};

bool Syncer::list() {
    const std::string& token = result_.state.syncToken;
    dav::MultiStatus ms;
    auto bySync = [&](const std::string& from, HttpResponse& r) {
        r = client_.send({Report(collection_, dav::SyncCollection(from), 0)}).front();
        return r.status == 207 && dav::ParseMultiStatus(r.body, ms).ok();
    };
    HttpResponse r;
    bool listed = !token.empty() && bySync(token, r);
    full_ = !listed;
    if (!listed) {
        if (!token.empty() && (r.status == 0 || r.status == 401)) return stop(r, "listing the address book");
        // No token, or one the server no longer knows: from the start.
        listed = bySync("", r);
        if (r.status == 0 || r.status == 401) return stop(r, "listing the address book");
    }
    if (listed) {
        newToken_ = ms.syncToken;
    } else {
        // No sync-collection here: every card's etag, compared one by one.
        r = client_.send({Propfind(collection_, dav::PropfindEtags(), 1)}).front();
        if (r.status != 207) return stop(r, "listing the address book");
        if (const Status s = dav::ParseMultiStatus(r.body, ms); !s.ok()) {
            result_.status = Status::failure(EPROTO, "Sync stopped while listing the address book: " + s.text() + ".");
            return false;
        }
        newToken_.clear();
    }
    const std::string self = dav::HrefPath(collection_);
    for (const dav::Response& x : ms.responses) {
        std::string href = dav::HrefPath(x.href);
        if (href == self || x.collection || x.addressBook) continue;
        if (x.status == 404) removed_.insert(href);
        else if (x.found || success(x.status)) listed_[href] = x.etag;
    }
    return true;
}

bool Syncer::fetch(const std::vector<std::string>& hrefs) {
    std::vector<HttpRequest> batch;
    for (std::size_t at = 0; at < hrefs.size(); at += kMultigetBatch) {
        std::vector<std::string> part(hrefs.begin() + static_cast<std::ptrdiff_t>(at),
                                      hrefs.begin() + static_cast<std::ptrdiff_t>(std::min(hrefs.size(), at + kMultigetBatch)));
        batch.push_back(Report(collection_, dav::Multiget(part), 1));
    }
    // A few batches at once: the server works on one while the next travels.
    for (std::size_t at = 0; at < batch.size(); at += 4) {
        std::vector<HttpRequest> some(batch.begin() + static_cast<std::ptrdiff_t>(at),
                                      batch.begin() + static_cast<std::ptrdiff_t>(std::min(batch.size(), at + 4)));
        const std::vector<HttpResponse> replies = client_.send(some);
        for (const HttpResponse& r : replies) {
            if (r.status != 207) return stop(r, "fetching cards");
            dav::MultiStatus ms;
            if (const Status s = dav::ParseMultiStatus(r.body, ms); !s.ok()) {
                result_.status = Status::failure(EPROTO, "Sync stopped while fetching cards: " + s.text() + ".");
                return false;
            }
            for (dav::Response& x : ms.responses)
                if (x.found && !x.addressData.empty())
                    cards_[dav::HrefPath(x.href)] = {x.etag, std::move(x.addressData)};
        }
        if (!tick(static_cast<int>(some.size()))) return false;
    }
    return true;
}

Record Syncer::fromCard(const std::string& href, int index) {
    const auto& [etag, card] = cards_.at(href);
    bool exact = true;
    Entry e = EntryFromCardText(card, captions_, &exact);
    Record r;
    r.href = href;
    r.etag = etag.empty() ? listed_[href] : etag;
    r.uid = CardUid(card);
    r.inexact = !exact;
    r.fingerprint = Fingerprint(e);
    if (!exact) ++result_.inexact;
    if (index < 0) index = add(std::move(e));
    else update(index, std::move(e));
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

bool Syncer::write() {
    std::vector<Record>& records = result_.state.records;
    // New entries: every live entry of the book that no record holds.
    std::vector<bool> held(entries_.size() + result_.added.size(), false);
    for (const Record& r : records)
        if (r.entry >= 0) held[static_cast<std::size_t>(r.entry)] = true;
    for (std::size_t i = 0; i < held.size(); ++i) {
        const int index = static_cast<int>(i);
        if (held[i] || entry(index).Deleted || deletions_.count(index)) continue;
        Record r;
        r.uid = NewUid();
        r.href = dav::HrefPath(collection_) + r.uid + ".vcf";
        r.entry = index;
        records.push_back(std::move(r));
        writes_.push_back({Write::Create, records.size() - 1});
    }
    total_ = done_ + static_cast<int>(writes_.size()) + 1;
    std::vector<std::size_t> refetch;   // 412: changed there meanwhile
    for (std::size_t at = 0; at < writes_.size(); at += kWriteBatch) {
        const std::size_t end = std::min(writes_.size(), at + kWriteBatch);
        std::vector<HttpRequest> batch;
        std::vector<Entry> sent;
        for (std::size_t i = at; i < end; ++i) {
            const Write& w = writes_[i];
            Record& r = records[w.record];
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
                    q.body = PatchCard(cards_.at(r.href).second, e, captions_);
                }
                sent.push_back(e);
            }
            batch.push_back(std::move(q));
        }
        const std::vector<HttpResponse> replies = client_.send(batch);
        bool failed = false;
        HttpResponse failure;
        for (std::size_t k = 0; k < replies.size(); ++k) {
            const HttpResponse& reply = replies[k];
            const Write& w = writes_[at + k];
            Record& r = records[w.record];
            if (success(reply.status) || (w.kind == Write::Remove && reply.status == 404)) {
                if (w.kind == Write::Remove) {
                    r.href.clear();  // dropped below
                    ++result_.deletedThere;
                } else {
                    r.etag = reply.etag;
                    r.fingerprint = Fingerprint(sent[k]);
                    r.inexact = false;
                    ++result_.uploaded;
                }
            } else if (reply.status == 412) {
                if (w.kind == Write::Create) {
                    // Someone has that name already: a new one next time.
                    r.href.clear();
                } else {
                    refetch.push_back(w.record);
                }
            } else if (!failed) {
                failed = true;
                failure = reply;
                if (w.kind == Write::Create) r.href.clear();  // not created: still a new entry
            } else if (w.kind == Write::Create) {
                r.href.clear();
            }
        }
        if (failed) {
            // Later creations in this batch that did succeed were kept above.
            records.erase(std::remove_if(records.begin(), records.end(), [](const Record& r) { return r.href.empty(); }),
                          records.end());
            return stop(failure, "sending changes");
        }
        if (!tick(static_cast<int>(batch.size()))) {
            records.erase(std::remove_if(records.begin(), records.end(), [](const Record& r) { return r.href.empty(); }),
                          records.end());
            return false;
        }
    }
    if (!refetch.empty()) {
        std::vector<std::string> hrefs;
        for (std::size_t i : refetch) hrefs.push_back(records[i].href);
        if (!fetch(hrefs)) return false;
        std::vector<std::size_t> gone;
        for (std::size_t i : refetch) {
            Record& r = records[i];
            if (!cards_.count(r.href)) {
                // Deleted there meanwhile: the entry goes up again as a new card.
                r.href.clear();
                continue;
            }
            if (r.entry >= 0 && entry(r.entry).Deleted) {
                // Deleted here, changed there: the change wins.
                r = fromCard(r.href, -1);
            } else if (r.entry >= 0) {
                conflict(r);
            }
        }
        records.erase(std::remove_if(records.begin(), records.end(), [](const Record& r) { return r.href.empty(); }),
                      records.end());
        // The copies made just now go up in a second round.
        writes_.clear();
        return write();
    }
    records.erase(std::remove_if(records.begin(), records.end(), [](const Record& r) { return r.href.empty(); }),
                  records.end());
    return true;
}

SyncResult Syncer::run() {
    if (const Status address = CheckServerAddress(collection_); !address.ok()) {
        result_.status = address;
        return result_;
    }
    total_ = 3;
    if (!list() || !tick()) return result_;
    std::vector<Record>& records = result_.state.records;
    const bool stale = result_.state.stale;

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
        else if (removed_.count(r.href) || full_) there[i] = Side::Gone;
        else there[i] = Side::Same;
        const bool need = there[i] == Side::Changed || (here[i] == Side::Changed && there[i] == Side::Same) ||
                          (here[i] == Side::Unknown && there[i] != Side::Gone);
        if (need) wanted.push_back(r.href);
    }
    std::vector<std::string> fresh;
    for (const auto& [href, etag] : listed_)
        if (!known.count(href)) fresh.push_back(href);
    std::sort(fresh.begin(), fresh.end());
    wanted.insert(wanted.end(), fresh.begin(), fresh.end());
    total_ = 2 + static_cast<int>((wanted.size() + kMultigetBatch - 1) / kMultigetBatch) + 1;
    if (!fetch(wanted)) return result_;

    // Nothing was written so far. Now the book's side.
    std::vector<Record> kept;
    std::vector<std::string> unknownHrefs;
    for (std::size_t i = 0; i < records.size(); ++i) {
        Record r = records[i];
        const Side h = here[i], t = there[i];
        const bool fetched = cards_.count(r.href) > 0;
        if ((t == Side::Changed || h == Side::Changed || h == Side::Unknown) && t != Side::Gone && !fetched) {
            // Listed but gone by the time it was fetched: as if deleted there.
            if (h == Side::Same && !stale) {
                deletions_.insert(r.entry);
                ++result_.deletedHere;
            }
            continue;
        }
        if (h == Side::Unknown) {
            if (t != Side::Gone) unknownHrefs.push_back(r.href);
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
                deletions_.insert(r.entry);
                ++result_.deletedHere;
            }
            // A stale state deletes nothing: the entry goes up again as new.
        }
        // Changed here, gone there: the change wins, the entry goes up as a
        // new card. Gone on both sides: forgotten.
    }
    records = std::move(kept);

    // Cards new to this book: an entry with the same content is the same
    // contact (a first sync of a book and a server that both hold it).
    std::unordered_multimap<std::uint64_t, int> unheld;
    {
        std::vector<bool> held(entries_.size(), false);
        for (const Record& r : records)
            if (r.entry >= 0 && r.entry < static_cast<int>(entries_.size())) held[static_cast<std::size_t>(r.entry)] = true;
        for (std::size_t i = 0; i < entries_.size(); ++i)
            if (!held[i] && !entries_[i].Deleted) unheld.emplace(Fingerprint(entries_[i]), static_cast<int>(i));
    }
    fresh.insert(fresh.end(), unknownHrefs.begin(), unknownHrefs.end());
    for (const std::string& href : fresh) {
        auto card = cards_.find(href);
        if (card == cards_.end()) continue;
        bool exact = true;
        const Entry e = EntryFromCardText(card->second.second, captions_, &exact);
        auto same = unheld.find(Fingerprint(e));
        if (same != unheld.end()) {
            Record r;
            r.href = href;
            r.etag = card->second.first.empty() ? listed_[href] : card->second.first;
            r.uid = CardUid(card->second.second);
            r.fingerprint = Fingerprint(e);
            r.inexact = !exact;
            r.entry = same->second;
            unheld.erase(same);
            records.push_back(std::move(r));
        } else {
            records.push_back(fromCard(href, -1));
        }
    }
    // From here on the book's changes stand, whatever the writes do; the
    // server's changes are all in the book, so the new token holds.
    result_.state.syncToken = newToken_;
    result_.state.stale = false;
    if (write()) tick();
    for (int i : deletions_) result_.deleted.push_back(i);
    for (auto& [index, e] : updates_) result_.updated.emplace_back(index, std::move(e));
    return result_;
}

}  // namespace

SyncResult Sync(HttpClient& client, const std::vector<Entry>& entries, const SyncState& state,
                const CustomCaptions& captions, const SyncProgress& progress) {
    return Syncer(client, entries, state, captions, progress).run();
}

}  // namespace carddav
