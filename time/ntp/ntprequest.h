// One NTP exchange over UDP (the NTP form of the Winsock1 connection of the
// main window and of the Time Settings window): look the host up, then send
// a few requests spaced apart, each answered or given up at the next send,
// and wait a little after the last. Every reply that comes is read (all
// that wait at each wake-up) and the sample of least delay is the result.
// The socket is connected to the server's address, so datagrams from
// anywhere else never reach the exchange (and are checked against it again
// on arrival); ICMP "port unreachable" comes back as a refused connection.
//
// Every address of the name is tried in turn, as a browser does: the next
// when one refuses, or has not answered the first request by the time the
// second is due. The seal goes on to the next address: NTS's cookies belong
// to the keys, not to an address, so it gets those not yet sent, each goes
// out once, and each request's placeholders ask for the spent ones again;
// when none is left the burst ends with what was sent. The whole exchange
// ends within trust::kNtpDeadlineMs
// ("no answer from <host> within 15 s" when nothing came).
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
#include <vector>

class QSocketNotifier;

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
    // The address the last exchange went to, and its port.
    QHostAddress serverAddress() const { return address_; }
    quint16 serverPort() const { return port_; }
    // "192.0.2.1:123", "[2001:db8::1]:123"
    QString serverEndpoint() const;
    // Datagrams read in the last exchange that were too long for any reply
    // (tests and the log of a hostile server).
    int truncated() const { return truncated_; }

signals:
    void finished(const ntp::ExchangeResult& result);
    void failed(const SocketErrorReport& error);

private:
    void lookedUp(const QList<QHostAddress>& addresses, const SocketErrorReport& error);
    bool openNext();
    void sendNext();
    void onReadable();
    void refused();
    void deadlinePassed();
    void end();
    void closeSocket();

    const Clock& clock_;
    Options options_;
    ntp::Seal plain_;
    ntp::Seal* seal_ = nullptr;
    int fd_ = -1;
    QSocketNotifier* readable_ = nullptr;
    std::unique_ptr<ntp::Exchange> exchange_;
    QTimer next_;
    QTimer deadline_;
    QString host_;
    QList<QHostAddress> addresses_;  // still to try, in the resolver's order
    QHostAddress address_;
    quint16 port_ = 0;
    bool heard_ = false;  // the current address has sent anything
    int truncated_ = 0;
    SocketErrorReport lastError_;
    std::vector<std::uint8_t> buffer_;  // one datagram; see kMaxDatagram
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
