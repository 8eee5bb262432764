#include "addresses.h"

#include <QUrl>

QString mailtoAddress(const QString& email) {
    // Everything but the characters of a plain address is encoded, so "?",
    // "&", "#" and line breaks stay part of the address.
    const QByteArray encoded = QUrl::toPercentEncoding(email.trimmed(), "@+!$'*=~");
    return QStringLiteral("mailto:") + QString::fromLatin1(encoded);
}

std::optional<QString> webAddress(const QString& text) {
    const QString typed = text.trimmed();
    if (typed.isEmpty()) return std::nullopt;
    // Without "://" the text is a bare host name, as users type "www.example.com".
    const bool hasScheme = typed.contains(QLatin1String("://"));
    const QUrl url(hasScheme ? typed : QStringLiteral("http://") + typed, QUrl::TolerantMode);
    const QString s = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() || (s != QLatin1String("http") && s != QLatin1String("https")
                                                   && s != QLatin1String("ftp")))
        return std::nullopt;
    return url.toString(QUrl::FullyEncoded);
}
