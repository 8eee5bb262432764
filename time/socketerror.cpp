#include "socketerror.h"

#include <iterator>

namespace {

// Qt's error kinds with the Winsock numbers of the same failures. Where Qt
// files several failures under one kind, the description tells them apart:
// the first row whose text is contained in the description wins, and the
// row without text is the kind's default.
struct Row {
    QAbstractSocket::SocketError error;
    const char* text;  // nullptr: any description
    int number;
};

constexpr Row kTable[] = {
    {QAbstractSocket::ConnectionRefusedError, nullptr, 10061},         // WSAECONNREFUSED
    {QAbstractSocket::RemoteHostClosedError, nullptr, 10054},          // WSAECONNRESET
    {QAbstractSocket::HostNotFoundError, nullptr, 11001},              // WSAHOST_NOT_FOUND
    {QAbstractSocket::SocketAccessError, nullptr, 10013},              // WSAEACCES
    {QAbstractSocket::SocketResourceError, nullptr, 10055},            // WSAENOBUFS
    {QAbstractSocket::SocketTimeoutError, nullptr, 10060},             // WSAETIMEDOUT
    {QAbstractSocket::DatagramTooLargeError, nullptr, 10040},          // WSAEMSGSIZE
    {QAbstractSocket::NetworkError, "timed out", 10060},               // WSAETIMEDOUT
    {QAbstractSocket::NetworkError, "Network unreachable", 10051},     // WSAENETUNREACH
    {QAbstractSocket::NetworkError, nullptr, 10065},                   // WSAEHOSTUNREACH
    {QAbstractSocket::AddressInUseError, nullptr, 10048},              // WSAEADDRINUSE
    {QAbstractSocket::SocketAddressNotAvailableError, nullptr, 10049}, // WSAEADDRNOTAVAIL
    {QAbstractSocket::UnsupportedSocketOperationError, nullptr, 10045},// WSAEOPNOTSUPP
    {QAbstractSocket::UnfinishedSocketOperationError, nullptr, 10036}, // WSAEINPROGRESS
    {QAbstractSocket::ProxyAuthenticationRequiredError, nullptr, 10013},
    {QAbstractSocket::ProxyConnectionRefusedError, nullptr, 10061},
    {QAbstractSocket::ProxyConnectionClosedError, nullptr, 10054},
    {QAbstractSocket::ProxyConnectionTimeoutError, nullptr, 10060},
    {QAbstractSocket::ProxyNotFoundError, nullptr, 11001},
    {QAbstractSocket::TemporaryError, nullptr, 10035},                 // WSAEWOULDBLOCK
    {QAbstractSocket::OperationError, nullptr, 10022},                 // WSAEINVAL
};
constexpr int kUnknownNumber = 10022;  // WSAEINVAL: every other failure

}  // namespace

SocketErrorReport winsockError(QAbstractSocket::SocketError error, const QString& description) {
    for (const Row& row : kTable) {
        if (row.error != error) continue;
        if (row.text && !description.contains(QLatin1String(row.text), Qt::CaseInsensitive)) continue;
        return {row.number, description, {}};
    }
    return {kUnknownNumber, description, {}};
}

QString errorStatus(int number, const QString& description) {
    return QStringLiteral("Error: ") + QString::number(number) + QStringLiteral(", ") + description;
}

QString errorStatus(const SocketErrorReport& report) {
    return report.status.isEmpty() ? errorStatus(report.number, report.description) : report.status;
}
