// The stand-in for the outside e-document manager: it answers each request by what is asked,
// remembers the batches it was sent (each batch's number and the keys in it) and the
// cancellation, renders the DANFE at an address of its own and hands out the XML it authorised.
#pragma once

#include "fake_service.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <map>
#include <mutex>
#include <optional>

namespace korvel::test {

struct FakeManager {
    QString base;   // the fake service's address, for the DANFE's link
    QString chave;  // the document whose DANFE, XML and cancellation it hands out
    QByteArray pdf;
    QByteArray xml;
    bool cancelada = false;

    std::optional<CannedReply> responde(const RecordedRequest& r);

    // The keys it was sent, each once, and how many batches carried each.
    std::map<QString, int> Enviadas() const;

    // The block that makes a manager on 127.0.0.1 company 1's, its port bound as :PORTA.
    static QString ParametrosEmpresa();

private:
    QString linhaAutorizada(const QString& key) const;
    mutable std::mutex mutex_;
    std::map<QString, QStringList> lotes_;  // batch number -> keys it carried
    std::map<QString, int> enviadas_;
};

} // namespace korvel::test
