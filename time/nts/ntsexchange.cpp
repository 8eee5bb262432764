#include "ntsexchange.h"

NtsExchange::NtsExchange(const Clock& clock, QObject* parent) : QObject(parent), ntp_(clock) {
    connect(&keys_, &NtsKeys::ready, this, [this] { keyed(attempt_); });
    connect(&keys_, &NtsKeys::failed, this, [this](const QString& reason) { keyFailed(attempt_, reason); });
    connect(&ntp_, &NtpRequest::finished, this, &NtsExchange::ntpDone);
    connect(&ntp_, &NtpRequest::failed, this, [this](const SocketErrorReport& error) {
        emit failed(errorStatus(error));
    });
}

void NtsExchange::start(const nts::KeSettings& settings, bool fresh) {
    ntp_.close();
    ntp_.setSeal(nullptr);
    seal_.reset();
    ++attempt_;
    settings_ = settings;
    if (fresh) keys_.forget();
    keying_ = true;
    keys_.prepare(settings);
}

void NtsExchange::close() {
    ++attempt_;
    keying_ = false;
    ntp_.close();
}

int NtsExchange::state() const { return std::max(ntp_.state(), keying_ && keys_.isEstablishing() ? 1 : 0); }

bool NtsExchange::elsewhere() const {
    return keys_.ntpServer().toStdString() != settings_.host || keys_.ntpPort() != nts::kDefaultNtpPort;
}

void NtsExchange::keyed(quint64 attempt) {
    if (attempt != attempt_ || !keying_) return;
    keying_ = false;
    seal_ = std::make_unique<nts::NtsSeal>(keys_.association());
    ntp_.setSeal(seal_.get());
    ntp_.start(keys_.ntpServer(), keys_.ntpPort());
}

void NtsExchange::keyFailed(quint64 attempt, const QString& reason) {
    if (attempt != attempt_ || !keying_) return;
    keying_ = false;
    emit failed(reason);
}

void NtsExchange::ntpDone(const ntp::ExchangeResult& result) {
    QString text;
    if (result.kind == ntp::ExchangeResult::Kind::Refused && seal_)
        text = QString::fromStdString(nts::refusalText(ntpEndpoint().toStdString(), seal_->lastCheck()));
    else if (result.kind != ntp::ExchangeResult::Kind::Synchronised)
        text = ntptext::problem(result, ntpEndpoint(), keys_.ntpPort());
    emit finished(result, text);
}
