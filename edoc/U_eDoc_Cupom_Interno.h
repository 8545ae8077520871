#pragma once
// What the coupon sources of the manager form share: the sales point's connection, its queries,
// the tape's colours and separator, and the kind words of the manager's paths.
#include "edoc/U_eDoc.h"

#include "platform/data/query.h"

#include <QColor>

#include <memory>

namespace korvel::edoc::cupom {

// The connection the sales-point application opens and names before it calls the form.
inline const QString kConexaoPDV = QStringLiteral("DBXConnection");
inline const QString kSeparador = QString(40, QLatin1Char('-'));

inline QColor verde() { return QColor(0, 128, 0); }
inline QColor vermelho() { return QColor(Qt::red); }
inline QColor preto() { return QColor(Qt::black); }

// A query of the sales point's connection (or of the module's, for Data_Base).
inline std::unique_ptr<TQuery> consulta(const QString& sql, const QString& conexao = kConexaoPDV)
{
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(conexao);
    q->SQL().SetText(sql);
    return q;
}

// The sales point's connection commits each statement by itself (its driver's default), except
// inside a transaction an operation opened on it (the cancellations).
inline bool& transacaoAberta()
{
    static bool aberta = false;
    return aberta;
}
inline void executa(TQuery& q)
{
    q.ExecSQL();
    if (!transacaoAberta() && q.DatabaseName().compare(kConexaoPDV, Qt::CaseInsensitive) == 0 && q.Database()->InTransaction())
        q.Database()->Commit();
}

// Downloads the PDF a manager's reply points to into the temporary folder as key + ".pdf": only
// from that manager's own host, and only a PDF. Raises otherwise; the file's path.
QString baixarPDF(net::HttpClient& cliente, const QString& base, const QString& endereco, const QString& chave);

// "nfce" for the NFC-e, "nfe" for every other kind: the manager's path of the document.
inline QString caminho(TTipoEnvioNFCe tipo) { return tipo == teNFCE ? QStringLiteral("nfce") : QStringLiteral("nfe"); }
// The kind word of the tape's lines.
inline QString palavra(TTipoEnvioNFCe tipo) { return tipo == teNFCE ? QStringLiteral("NFCe") : QStringLiteral("NFe"); }

} // namespace korvel::edoc::cupom
