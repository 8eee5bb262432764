// One NTP exchange over UDP (the NTP form of the Winsock1 connection of the
// main window and of the Time Settings window): look the host up, then send
// a few requests spaced apart, each answered or given up at the next send,
// and wait a little after the last. The socket is connected to the server's
// address, so datagrams from anywhere else never reach the exchange (and
// are checked against it again on arrival); ICMP "port unreachable" comes
// back as a refused connection.
//
// The datagrams come from an ntp::Exchange through a ntp::Seal: plain NTP by
// default, an authenticated variant when one is set. At most one of
// finished() and failed() follows each start(); none when the request is
// closed or started again first.
#pragma once

#include "clock.h"
#include "ntpexchange.h"
#include "socketerror.h"

#include <QHostAddress>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class QUdpSocket;

class NtpRequest : public QObject {
    Q_OBJECT
public:
    struct Options {
        int samples = ntp::Exchange::kDefaultSamples;
        int spacingMs = 2000;    // between requests of one exchange (NTP's burst spacing)
        int lastWaitMs = 2000;   // after the last request
    };

    explicit NtpRequest(const Clock& clock, QObject* parent = nullptr);
    ~NtpRequest() override;

    void setOptions(const Options& options) { options_ = options; }
    const Options& options() const { return options_; }
    // The requests' seal; nullptr (the default) is plain NTP. Not owned.
    void setSeal(ntp::Seal* seal) { seal_ = seal; }
    ntp::Seal& seal() { return seal_ ? *seal_ : plain_; }

    // Drops any earlier exchange, then starts one. Returns at once.
    void start(const QString& host, quint16 port);
    void close();
    // 0 when idle; above 0 while looking up or exchanging.
    int state() const { return running_ ? 1 : 0; }
    // The address the last exchange went to.
    QHostAddress serverAddress() const { return address_; }

signals:
    void finished(const ntp::ExchangeResult& result);
    void failed(const SocketErrorReport& error);

private:
    void lookedUp(const QHostAddress& address, const SocketErrorReport& error);
    void sendNext();
    void onReadyRead();
    void onError();
    void end();

    const Clock& clock_;
    Options options_;
    ntp::Seal plain_;
    ntp::Seal* seal_ = nullptr;
    QUdpSocket* socket_ = nullptr;
    std::unique_ptr<ntp::Exchange> exchange_;
    QTimer next_;
    QHostAddress address_;
    quint16 port_ = 0;
    int lookupId_ = -1;
    unsigned attempt_ = 0;  // a late lookup or timer of an earlier start finds a newer number
    bool running_ = false;
};

// What the windows say about an exchange.
namespace ntptext {
// "(offset +3.2 ms, delay 0.9 ms)", or with the seal's label first:
// "(NTS, offset +3.2 ms, delay 0.9 ms)".
QString measurement(const ntp::ExchangeResult& result, const ntp::Seal& seal);
// Why an exchange that ended without a sample gave no time, one line.
QString problem(const ntp::ExchangeResult& result, const QString& host, quint16 port);
// Kiss-o'-Death DENY or RSTR: the host is no longer asked.
QString refusedHost(const QString& host, const QString& code);
}  // namespace ntptext
