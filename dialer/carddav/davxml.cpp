#include "davxml.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <expat.h>

namespace dav {
namespace {

// Newer expat deprecates the line number of the platform's width for a
// 64-bit one.
std::uint64_t currentLine(XML_Parser parser) {
#if XML_MAJOR_VERSION > 2 || (XML_MAJOR_VERSION == 2 && XML_MINOR_VERSION >= 9)
    return XML_GetCurrentLineNumber64(parser);
#else
    return XML_GetCurrentLineNumber(parser);
#endif
}

constexpr std::string_view kDav = "DAV:";
constexpr std::string_view kCardDav = "urn:ietf:params:xml:ns:carddav";

// Expat gives names as "namespace" + '\x1f' + "local".
constexpr char kSep = '\x1f';

struct Name {
    std::string_view ns, local;
};

Name split(const char* raw) {
    const std::string_view whole(raw);
    const std::size_t at = whole.rfind(kSep);
    if (at == std::string_view::npos) return {{}, whole};
    return {whole.substr(0, at), whole.substr(at + 1)};
}

// Where in a multistatus the parser stands.
class Reader {
public:
    std::vector<std::string> path;   // "d:response", "d:propstat", ... as ns-tagged locals
    MultiStatus out;
    bool sawMultistatus = false;
    std::string text;
    Response current;
    // Properties of the propstat being read, kept until its status says 200.
    Response pending;
    int propstatStatus = 0;
    std::size_t depthLimit = 64;
    bool tooDeep = false;
    bool entity = false;
    XML_Parser parser = nullptr;

    static std::string tag(Name n) {
        const char prefix = n.ns == kDav ? 'd' : n.ns == kCardDav ? 'c' : '?';
        return std::string(1, prefix) + ":" + std::string(n.local);
    }
    bool under(std::string_view t) const {
        for (const std::string& p : path)
            if (p == t) return true;
        return false;
    }
    std::string_view parent(std::size_t up = 1) const {
        return path.size() > up ? std::string_view(path[path.size() - 1 - up]) : std::string_view();
    }

    void start(const char* raw, const char** attrs) {
        (void)attrs;
        const std::string t = tag(split(raw));
        if (path.size() >= depthLimit) {
            tooDeep = true;
            XML_StopParser(parser, XML_FALSE);
            return;
        }
        path.push_back(t);
        text.clear();
        if (t == "d:multistatus" && path.size() == 1) sawMultistatus = true;
        if (t == "d:response") current = Response{};
        if (t == "d:propstat") {
            pending = Response{};
            propstatStatus = 0;
        }
        if (under("d:prop") && under("d:resourcetype")) {
            if (t == "c:addressbook") pending.addressBook = true;
            if (t == "d:collection") pending.collection = true;
        }
    }

    void end() {
        if (path.empty()) return;
        const std::string t = path.back();
        const std::string_view up = parent();
        if (t == "d:href") {
            if (up == "d:response") current.href = text;
            else if (up == "d:current-user-principal") pending.principal = trim(text);
            else if (up == "d:addressbook-home-set" || (up == "c:addressbook-home-set")) {
                if (pending.homeSet.empty()) pending.homeSet = trim(text);
            }
        } else if (t == "d:status") {
            if (up == "d:response") current.status = StatusCode(text);
            else if (up == "d:propstat") propstatStatus = StatusCode(text);
        } else if (t == "d:getetag" && up == "d:prop") {
            pending.etag = trim(text);
        } else if (t == "c:address-data" && up == "d:prop") {
            pending.addressData = text;
        } else if (t == "d:displayname" && up == "d:prop") {
            pending.displayName = trim(text);
        } else if (t == "d:propstat") {
            if (propstatStatus >= 200 && propstatStatus < 300) {
                current.found = true;
                auto keep = [](std::string& to, std::string& from) {
                    if (!from.empty()) to = std::move(from);
                };
                keep(current.etag, pending.etag);
                keep(current.addressData, pending.addressData);
                keep(current.displayName, pending.displayName);
                keep(current.principal, pending.principal);
                keep(current.homeSet, pending.homeSet);
                current.addressBook = current.addressBook || pending.addressBook;
                current.collection = current.collection || pending.collection;
            }
        } else if (t == "d:response") {
            current.href = trim(current.href);
            out.responses.push_back(std::move(current));
            current = Response{};
        } else if (t == "d:sync-token" && up == "d:multistatus") {
            out.syncToken = trim(text);
        }
        path.pop_back();
        text.clear();
    }

    static std::string trim(std::string_view s) {
        while (!s.empty() && (s.front() == ' ' || s.front() == '\n' || s.front() == '\r' || s.front() == '\t'))
            s.remove_prefix(1);
        while (!s.empty() && (s.back() == ' ' || s.back() == '\n' || s.back() == '\r' || s.back() == '\t'))
            s.remove_suffix(1);
        return std::string(s);
    }
};

void XMLCALL onStart(void* data, const char* name, const char** attrs) {
    static_cast<Reader*>(data)->start(name, attrs);
}
void XMLCALL onEnd(void* data, const char*) { static_cast<Reader*>(data)->end(); }
void XMLCALL onText(void* data, const char* s, int len) {
    static_cast<Reader*>(data)->text.append(s, static_cast<std::size_t>(len));
}
// No document type may declare entities: a reply that tries is refused
// rather than expanded (the "billion laughs").
void XMLCALL onEntityDecl(void* data, const XML_Char*, int, const XML_Char*, int, const XML_Char*,
                          const XML_Char*, const XML_Char*, const XML_Char*) {
    auto* reader = static_cast<Reader*>(data);
    reader->entity = true;
    XML_StopParser(reader->parser, XML_FALSE);
}

std::string xmlHead() { return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"; }

std::string propfind(std::string_view props, bool carddav = false) {
    return xmlHead() + "<d:propfind xmlns:d=\"DAV:\"" +
           (carddav ? " xmlns:c=\"urn:ietf:params:xml:ns:carddav\"" : "") + "><d:prop>" + std::string(props) +
           "</d:prop></d:propfind>\n";
}

}  // namespace

Status ParseMultiStatus(std::string_view body, MultiStatus& out) {
    Reader reader;
    XML_Parser parser = XML_ParserCreateNS(nullptr, kSep);
    if (!parser) return Status::failure(ENOMEM, "no memory for the XML reader");
    XML_SetUserData(parser, &reader);
    XML_SetElementHandler(parser, onStart, onEnd);
    XML_SetCharacterDataHandler(parser, onText);
    reader.parser = parser;
    XML_SetEntityDeclHandler(parser, onEntityDecl);
    std::size_t at = 0;
    XML_Status result = XML_STATUS_OK;
    // Expat takes int lengths: feed large bodies in pieces.
    do {
        const std::size_t piece = std::min<std::size_t>(body.size() - at, 1 << 24);
        const bool last = at + piece == body.size();
        result = XML_Parse(parser, body.data() + at, static_cast<int>(piece), last ? XML_TRUE : XML_FALSE);
        at += piece;
        if (result != XML_STATUS_OK || reader.tooDeep) break;
    } while (at < body.size());
    Status status;
    if (reader.entity) {
        status = Status::failure(EPROTO, "the server's reply declares entities");
    } else if (reader.tooDeep) {
        status = Status::failure(EPROTO, "the server's reply nests too deep");
    } else if (result != XML_STATUS_OK) {
        status = Status::failure(EPROTO, std::string("the server's reply is no valid XML (line ") +
                                             std::to_string(currentLine(parser)) + ": " +
                                             XML_ErrorString(XML_GetErrorCode(parser)) + ")");
    } else if (!reader.sawMultistatus) {
        status = Status::failure(EPROTO, "the server's reply has no multistatus");
    }
    XML_ParserFree(parser);
    if (status.ok()) out = std::move(reader.out);
    return status;
}

int StatusCode(std::string_view line) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string_view::npos) return 0;
    int code = 0, digits = 0;
    for (std::size_t i = blank + 1; i < line.size() && digits < 3; ++i, ++digits) {
        if (line[i] < '0' || line[i] > '9') return 0;
        code = code * 10 + (line[i] - '0');
    }
    return digits == 3 ? code : 0;
}

std::string EscapeText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

std::string PropfindPrincipal() { return propfind("<d:current-user-principal/>"); }
std::string PropfindHomeSet() { return propfind("<c:addressbook-home-set/>", true); }
std::string PropfindBooks() { return propfind("<d:resourcetype/><d:displayname/>"); }
std::string PropfindEtags() { return propfind("<d:resourcetype/><d:getetag/>"); }

std::string SyncCollection(std::string_view token) {
    return xmlHead() + "<d:sync-collection xmlns:d=\"DAV:\"><d:sync-token>" + EscapeText(token) +
           "</d:sync-token><d:sync-level>1</d:sync-level><d:prop><d:getetag/></d:prop></d:sync-collection>\n";
}

std::string Multiget(const std::vector<std::string>& hrefs) {
    std::string out = xmlHead() +
                      "<c:addressbook-multiget xmlns:d=\"DAV:\" xmlns:c=\"urn:ietf:params:xml:ns:carddav\">"
                      "<d:prop><d:getetag/><c:address-data/></d:prop>";
    for (const std::string& h : hrefs) out += "<d:href>" + EscapeText(h) + "</d:href>";
    return out + "</c:addressbook-multiget>\n";
}

std::string HrefPath(std::string_view href) {
    const std::size_t scheme = href.find("://");
    if (scheme != std::string_view::npos && scheme < href.find('/')) {
        const std::size_t path = href.find('/', scheme + 3);
        return path == std::string_view::npos ? std::string("/") : std::string(href.substr(path));
    }
    return std::string(href);
}

}  // namespace dav
