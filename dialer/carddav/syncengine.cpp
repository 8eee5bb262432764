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

std::string origin(const std::string& url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    const std::size_t path = url.find('/', scheme + 3);
    return path == std::string::npos ? url : url.substr(0, path);
}

std::string resolve(const std::string& base, const std::string& href) {
    if (href.find("://") != std::string::npos) return href;
    if (!href.empty() && href.front() == '/') return origin(base) + href;
    const std::size_t slash = base.rfind('/');
    return (slash == std::string::npos ? base + "/" : base.substr(0, slash + 1)) + href;
}

std::string withSlash(std::string url) {
    if (url.empty() || url.back() != '/') url += '/';
    return url;
}

// What went wrong, in one line.
Status failureOf(const HttpResponse& r, std::string_view doing, bool discovering = false) {
    std::string why;
    switch (r.status) {
    case 0: why = r.untrustedCertificate ? "the server's certificate is not trusted" : r.error; break;
    case 401: why = "the server refused the user name or password (401)"; break;
    case 403: why = "the server does not allow it (403)"; break;
    case 404: why = "the address book is not there (404)"; break;
    case 507: why = "the server has no room left (507)"; break;
    default: why = "the server answered " + std::to_string(r.status);
    }
    const int code = r.status == 0 ? EIO : r.status == 401 || r.status == 403 ? EACCES : r.status == 507 ? ENOSPC : EPROTO;
    if (discovering) return Status::failure(code, "The address books could not be listed: " + why + ".");
    return Status::failure(code, "Sync stopped while " + std::string(doing) + ": " + why + ".");
}

bool success(int status) { return status >= 200 && status < 300; }

HttpRequest propfind(const std::string& url, std::string body, int depth) {
    return {"PROPFIND", url,
            {{"Depth", std::to_string(depth)}, {"Content-Type", "application/xml; charset=utf-8"}},
            std::move(body)};
}

HttpRequest report(const std::string& url, std::string body, int depth) {
    return {"REPORT", url,
            {{"Depth", std::to_string(depth)}, {"Content-Type", "application/xml; charset=utf-8"}},
            std::move(body)};
}

Status CheckServerAddressOf(const std::string& url);

// One request, following redirects (a server's well-known address is one).
// The credentials go along, so a redirect to plain http elsewhere is not followed.
HttpResponse sendFollowing(HttpClient& client, HttpRequest request, std::string* finalUrl = nullptr) {
    for (int hops = 0;; ++hops) {
        if (!CheckServerAddressOf(request.url).ok()) {
            HttpResponse refused;
            refused.error = "the server sent us on to " + request.url + ", which is not safe for the password";
            return refused;
        }
        HttpResponse r = std::move(client.send({request}).front());
        if (r.status >= 300 && r.status < 400 && !r.location.empty() && hops < 5) {
            request.url = resolve(request.url, r.location);
            continue;
        }
        if (finalUrl) *finalUrl = request.url;
        return r;
    }
}

Status CheckServerAddressOf(const std::string& url) { return CheckServerAddress(url); }

}  // namespace

Status CheckServerAddress(const std::string& server) {
    auto lowerPrefix = [&](std::string_view p) {
        if (server.size() < p.size()) return false;
        for (std::size_t i = 0; i < p.size(); ++i)
            if (std::tolower(static_cast<unsigned char>(server[i])) != p[i]) return false;
        return true;
    };
    if (lowerPrefix("https://") && server.size() > 8) return {};
    if (lowerPrefix("http://")) {
        std::string host = server.substr(7);
        host = host.substr(0, host.find_first_of("/?#"));
        const std::size_t at = host.rfind('@');
        if (at != std::string::npos) host = host.substr(at + 1);
        if (!host.empty() && host.front() == '[') host = host.substr(1, host.find(']') - 1);
        else host = host.substr(0, host.rfind(':') == std::string::npos ? host.size() : host.rfind(':'));
        if (host == "localhost" || host == "::1" || host.rfind("127.", 0) == 0) return {};
        return Status::failure(EACCES, "Plain http is only for a server on this machine; use an https address.");
    }
    return Status::failure(EINVAL, "The server's address must begin with https://.");
}

DiscoveryResult Discover(HttpClient& client, const std::string& server) {
    DiscoveryResult result;
    result.status = CheckServerAddress(server);
    if (!result.status.ok()) return result;
    auto fail = [&](const HttpResponse& r, std::string_view doing) {
        result.status = failureOf(r, doing, /*discovering=*/true);
        result.untrustedCertificate = r.untrustedCertificate;
        result.certificateFingerprint = r.certificateFingerprint;
        return result;
    };
    // The principal: through the well-known address, else at the address given.
    std::string at;
    dav::MultiStatus ms;
    HttpResponse r = sendFollowing(client, propfind(origin(server) + "/.well-known/carddav", dav::PropfindPrincipal(), 0), &at);
    if (r.status == 0) return fail(r, "looking for the address books");
    std::string principal;
    if (r.status == 207 && dav::ParseMultiStatus(r.body, ms).ok())
        for (const dav::Response& x : ms.responses)
            if (!x.principal.empty()) principal = resolve(at, x.principal);
    if (principal.empty()) {
        r = sendFollowing(client, propfind(server, dav::PropfindPrincipal(), 0), &at);
        if (r.status != 207) return fail(r, "looking for the address books");
        if (const Status s = dav::ParseMultiStatus(r.body, ms); !s.ok()) {
            result.status = s;
            return result;
        }
        for (const dav::Response& x : ms.responses)
            if (!x.principal.empty()) principal = resolve(at, x.principal);
    }
    std::string home;
    if (!principal.empty()) {
        r = sendFollowing(client, propfind(principal, dav::PropfindHomeSet(), 0), &at);
        if (r.status == 207 && dav::ParseMultiStatus(r.body, ms).ok())
            for (const dav::Response& x : ms.responses)
                if (!x.homeSet.empty()) home = resolve(at, x.homeSet);
    }
    if (home.empty()) home = principal.empty() ? server : principal;
    r = sendFollowing(client, propfind(home, dav::PropfindBooks(), 1), &at);
    if (r.status != 207) return fail(r, "listing the address books");
    if (const Status s = dav::ParseMultiStatus(r.body, ms); !s.ok()) {
        result.status = s;
        return result;
    }
    for (const dav::Response& x : ms.responses) {
        if (!x.addressBook) continue;
        const std::string url = withSlash(resolve(at, x.href));
        std::string name = x.displayName;
        if (name.empty()) {
            std::string path = dav::HrefPath(x.href);
            while (!path.empty() && path.back() == '/') path.pop_back();
            name = path.substr(path.rfind('/') + 1);
        }
        result.books.push_back({url, name});
    }
    if (result.books.empty())
        result.status = Status::failure(ENOENT, "The server has no address book for this user.");
    return result;
}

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
        collection_ = withSlash(state.settings.collection);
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
        result_.status = failureOf(r, doing);
        result_.untrustedCertificate = r.untrustedCertificate;
        result_.certificateFingerprint = r.certificateFingerprint;
        return false;
    }
    std::string urlOf(const std::string& href) const { return resolve(collection_, href); }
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
        r = client_.send({report(collection_, dav::SyncCollection(from), 0)}).front();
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
        r = client_.send({propfind(collection_, dav::PropfindEtags(), 1)}).front();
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
        batch.push_back(report(collection_, dav::Multiget(part), 1));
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
