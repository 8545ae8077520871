#include "fake_manager.h"

#include <QRegularExpression>
#include <QUrl>

namespace korvel::test {

namespace {

CannedReply texto(const QByteArray& b) { return CannedReply{200, b, "text/plain"}; }

} // namespace

// protocol|key|code|reason|state|e-mail sent|addresses|cancelled|authorised|number|series|cancellation protocol
// The protocol and the number are the key's own (its number sits at 26..34), so that each
// document of a batch comes back as itself.
QString FakeManager::linhaAutorizada(const QString& key) const
{
    const QString numero = QString::number(key.mid(25, 9).toLongLong());
    const QString protocolo = QStringLiteral("15226%1").arg(numero.toLongLong(), 10, 10, QLatin1Char('0'));
    if (cancelada && key == chave)
        return protocolo + QLatin1Char('|') + key + QStringLiteral("|101|Cancelamento de NF-e homologado|Cancelada|0||27/12/2026 16:20:00|27/12/2026 10:15:30|")
               + numero + QStringLiteral("|1|") + protocolo.left(13) + QStringLiteral("99");
    return protocolo + QLatin1Char('|') + key + QStringLiteral("|100|Autorizado o uso da NF-e|Autorizada|0|||27/12/2026 10:15:30|") + numero
           + QStringLiteral("|1|");
}

std::optional<CannedReply> FakeManager::responde(const RecordedRequest& r)
{
    std::lock_guard lock(mutex_);
    const QString& c = r.path;
    if (c == QLatin1String("/ManagerAPIWeb/nfe/modo")) {
        if (r.target.contains(QLatin1String("GETVENCIMENTOCERTIFICADO"), Qt::CaseInsensitive))
            return texto("28/12/2030 10:00:00");
        return texto("[Config]\r\nModoOperacao=Normal\r\nNumeroAutomatico=0\r\n");
    }
    if (c == QLatin1String("/ManagerAPIWeb/nfe/envia")) {
        // The batch as the form posts it: arquivo=<lines>, its number and each document's key.
        QByteArray corpo = r.body;
        corpo.replace('+', ' ');
        const QString lote = QUrl::fromPercentEncoding(corpo);
        static const QRegularExpression numero(QStringLiteral("NumLote=(\\d+)"));
        static const QRegularExpression id(QStringLiteral("NFe(\\d{44})"));
        const QString n = numero.match(lote).captured(1);
        QStringList keys;
        for (auto it = id.globalMatch(lote); it.hasNext();) {
            const QString k = it.next().captured(1);
            if (!keys.contains(k))
                keys << k;
        }
        for (const QString& k : keys)
            ++enviadas_[k];
        lotes_[n] = keys;
        return texto("OK|Lote recebido");
    }
    if (c == QLatin1String("/ManagerAPIWeb/nfe/cancela")) {
        cancelada = true;
        return texto("OK|135|Cancelamento de NF-e homologado");
    }
    if (c == QLatin1String("/ManagerAPIWeb/nfe/consulta")) {
        if (r.target.contains(QLatin1String("xmlcancdestinatario")))
            return texto("000000000<procCancNFe versao=\"4.00\"><retCancNFe><chNFe>" + chave.toUtf8() + "</chNFe></retCancNFe></procCancNFe>");
        // A batch's consult answers its documents; any other, the sent documents it names, or
        // every sent one when it names none.
        QStringList keys;
        static const QRegularExpression filtroLote(QStringLiteral("lote=(\\d+)"));
        const auto m = filtroLote.match(r.target);
        if (m.hasMatch()) {
            const auto l = lotes_.find(m.captured(1));
            if (l != lotes_.end())
                keys = l->second;
        } else {
            for (const auto& [k, n] : enviadas_)
                if (r.target.contains(k))
                    keys << k;
            if (keys.isEmpty())
                for (const auto& [k, n] : enviadas_)
                    keys << k;
        }
        QStringList linhas;
        for (const QString& k : keys)
            linhas << linhaAutorizada(k);
        return texto(linhas.join(QStringLiteral("\r\n")).toUtf8());
    }
    if (c == QLatin1String("/ManagerAPIWeb/nfe/xml"))
        return texto(xml);
    if (c == QLatin1String("/ManagerAPIWeb/nfe/imprime"))
        return texto(r.target.contains(QLatin1String("url=1")) ? (base + QStringLiteral("/danfe/") + chave + QStringLiteral(".pdf")).toUtf8()
                                                               : QByteArray("OK"));
    if (c.startsWith(QLatin1String("/danfe/")))
        return CannedReply{200, pdf, "application/pdf"};
    return texto("OK");
}

QString FakeManager::ParametrosEmpresa()
{
    return QStringLiteral("BEGIN\n"
                          "  DELETE FROM KORVEL_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1;\n"
                          "  INSERT INTO KORVEL_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_HOST, EDOC_PORTA, EDOC_GRUPO, EDOC_USUARIO, EDOC_SENHA, EDOC_DELIMITADOR)\n"
                          "  VALUES (1, '127.0.0.1', :PORTA, 'frigorifico', 'fiscal', 'segredo', '|');\n"
                          "END;");
}

std::map<QString, int> FakeManager::Enviadas() const
{
    std::lock_guard lock(mutex_);
    return enviadas_;
}

} // namespace korvel::test
