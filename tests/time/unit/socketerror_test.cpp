#include "socketerror.h"

#include <gtest/gtest.h>

TEST(SocketError, WinsockNumbersWithQtsDescription) {
    struct Case { QAbstractSocket::SocketError error; const char* description; int number; };
    const Case cases[] = {
        {QAbstractSocket::ConnectionRefusedError, "Connection refused", 10061},
        {QAbstractSocket::HostNotFoundError, "Host not found", 11001},
        {QAbstractSocket::RemoteHostClosedError, "The remote host closed the connection", 10054},
        {QAbstractSocket::SocketTimeoutError, "Socket operation timed out", 10060},
        {QAbstractSocket::NetworkError, "Connection timed out", 10060},
        {QAbstractSocket::NetworkError, "Network unreachable", 10051},
        {QAbstractSocket::NetworkError, "Host unreachable", 10065},
        {QAbstractSocket::AddressInUseError, "The bound address is already in use", 10048},
        {QAbstractSocket::SocketAccessError, "The address is protected", 10013},
        {QAbstractSocket::UnknownSocketError, "Unknown error", 10022},
    };
    for (const Case& c : cases) {
        const SocketErrorReport report = winsockError(c.error, c.description);
        EXPECT_EQ(report.number, c.number) << c.description;
        EXPECT_EQ(report.description, c.description);
    }
    EXPECT_EQ(errorStatus(10061, "Connection refused"), "Error: 10061, Connection refused");
}
