#include "session.h"

#include "fields.h"
#include "kerecords.h"

#include <algorithm>

#include <openssl/crypto.h>

namespace nts {

CookieJar::CookieJar(CookieJar&& other) noexcept
    : c2s_(other.c2s_), s2c_(other.s2c_), cookies_(std::move(other.cookies_)) {
    other.clear();
}

CookieJar& CookieJar::operator=(CookieJar&& other) noexcept {
    if (this != &other) {
        clear();
        c2s_ = other.c2s_;
        s2c_ = other.s2c_;
        cookies_ = std::move(other.cookies_);
        other.clear();
    }
    return *this;
}

CookieJar::~CookieJar() { clear(); }

void CookieJar::fill(const AeadKey& c2s, const AeadKey& s2c, std::span<const Bytes> cookies) {
    clear();
    c2s_ = c2s;
    s2c_ = s2c;
    for (const Bytes& cookie : cookies) add(cookie);
}

void CookieJar::clear() {
    OPENSSL_cleanse(c2s_.data(), c2s_.size());
    OPENSSL_cleanse(s2c_.data(), s2c_.size());
    for (Bytes& cookie : cookies_) OPENSSL_cleanse(cookie.data(), cookie.size());
    cookies_.clear();
}

Bytes CookieJar::take() {
    Bytes cookie = std::move(cookies_.front());
    cookies_.pop_front();
    return cookie;
}

void CookieJar::add(Bytes cookie) {
    if (cookie.empty() || cookie.size() > kMaxCookieSize) return;
    // Oldest out first: the newest cookies are the ones the server made last.
    if (cookies_.size() == kJarCapacity) {
        OPENSSL_cleanse(cookies_.front().data(), cookies_.front().size());
        cookies_.pop_front();
    }
    cookies_.push_back(std::move(cookie));
}

std::size_t cookieFieldsInBudget(std::size_t size) {
    const std::size_t field = 4 + ((size + 3) & ~std::size_t{3});
    return kCookieBudget / field;
}

SealedRequest sealRequest(CookieJar& jar, std::span<const std::uint8_t> header) {
    SealedRequest request;
    if (jar.empty() || !randomBytes(request.id)) return request;
    const Bytes cookie = jar.take();
    Bytes& packet = request.packet;
    packet.assign(header.begin(), header.end());
    ntp::appendExtensionField(packet, kUniqueIdentifier, request.id);
    ntp::appendExtensionField(packet, kNtsCookie, cookie);
    // Ask for enough to fill the jar again: the reply brings one cookie plus
    // one per placeholder.
    const std::size_t lacking = kJarCapacity - 1 - std::min(jar.size(), kJarCapacity - 1);
    const std::size_t fit = cookieFieldsInBudget(cookie.size());
    const std::size_t wanted = std::min(lacking, fit > 0 ? fit - 1 : 0);
    const Bytes placeholder(cookie.size(), 0);
    for (std::size_t i = 0; i < wanted; ++i) ntp::appendExtensionField(packet, kCookiePlaceholder, placeholder);
    std::array<std::uint8_t, 16> nonce{};
    if (!randomBytes(nonce)) {
        packet.clear();
        return request;
    }
    const auto sealed = sivSeal(jar.c2s(), packet, nonce, {});
    if (!sealed) {
        packet.clear();
        return request;
    }
    ntp::appendExtensionField(packet, kAuthenticator, authenticatorBody(nonce, *sealed));
    return request;
}

namespace {

bool isNtsNak(std::span<const std::uint8_t> reply) {
    static const std::uint8_t kNtsn[] = {'N', 'T', 'S', 'N'};
    return reply[1] == 0 && std::equal(kNtsn, kNtsn + 4, reply.begin() + 12);
}

}  // namespace

ReplyCheck openReply(CookieJar& jar, std::span<const std::uint8_t> reply, const UniqueId& id) {
    if (reply.size() < ntp::kHeaderSize) return ReplyCheck::Malformed;
    const auto fields = ntp::parseExtensionFields(ntp::afterHeader(reply));
    if (!fields) return ReplyCheck::Malformed;
    const ntp::ExtensionField* idField = nullptr;
    const ntp::ExtensionField* authField = nullptr;
    for (const ntp::ExtensionField& f : *fields) {
        if (f.type == kUniqueIdentifier && !idField && !authField) idField = &f;
        // Whatever follows the authenticator is not covered by it.
        if (f.type == kAuthenticator && !authField) authField = &f;
    }
    if (!idField || idField->value.size() != id.size() || !std::equal(id.begin(), id.end(), idField->value.begin()))
        return ReplyCheck::IdMismatch;
    if (!authField) {
        if (isNtsNak(reply)) {
            jar.clear();
            return ReplyCheck::Refused;
        }
        return ReplyCheck::NoAuthenticator;
    }
    const auto auth = readAuthenticator(authField->value);
    if (!auth) return ReplyCheck::BadAuthenticator;
    if (auth->nonce.size() < kMinNonceSize) return ReplyCheck::ShortNonce;
    const auto plain = sivOpen(jar.s2c(), reply.first(fieldStart(reply, *authField)), auth->nonce, auth->ciphertext);
    if (!plain) return ReplyCheck::BadAuthenticator;
    const auto inner = ntp::parseExtensionFields(*plain);
    if (!inner) return ReplyCheck::Malformed;
    for (const ntp::ExtensionField& f : *inner)
        if (f.type == kNtsCookie) jar.add(Bytes(f.value.begin(), f.value.end()));
    return ReplyCheck::Authentic;
}

std::string describe(ReplyCheck check) {
    switch (check) {
    case ReplyCheck::Authentic: return "authentic";
    case ReplyCheck::Malformed: return "the reply is malformed";
    case ReplyCheck::IdMismatch: return "the reply's identifier is not the request's";
    case ReplyCheck::NoAuthenticator: return "the reply carries no authenticator";
    case ReplyCheck::BadAuthenticator: return "the reply's authenticator does not verify";
    case ReplyCheck::ShortNonce: return "the reply's nonce is shorter than 16 bytes";
    case ReplyCheck::Refused: return "the server refused the cookie";
    }
    return {};
}

}  // namespace nts
