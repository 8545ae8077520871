#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc_Retorno.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace korvel::edoc {

namespace {


// The text before the next delimiter, or the rest when there is none; deleted with its delimiter.
QString cortaCampoOuResto(QString& linha, const QString& d)
{
    const int p = d.isEmpty() ? -1 : int(linha.indexOf(d));
    if (p < 0) {
        const QString resto = linha;
        linha.clear();
        return resto;
    }
    const QString campo = linha.left(p);
    linha.remove(0, p + d.size());
    return campo;
}

// A date-time as the manager writes it and the state writers read it ('dd/MM/YYYY HH24:MI:ss').
bool dataDoManager(const QString& texto)
{
    const QString t = texto.trimmed();
    for (const char* formato : {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy"})
        if (QDateTime::fromString(t, QLatin1String(formato)).isValid())
            return true;
    return false;
}

bool chaveDeAcesso(const QString& chave)
{
    static const QRegularExpression digitos(QStringLiteral("^[0-9]{44}$"));
    return digitos.match(chave).hasMatch();
}

// A coupon's date that is there reads as one; one left out is the coupon's own time.
bool dataDoCupom(const QString& texto)
{
    QDateTime lida;
    return texto.trimmed().isEmpty() || lerDataHoraManager(texto, lida);
}

// What a settling state needs of the line; empty when it has it all.
QString faltaNaLinha(const TRetornoManager& r, VisaoConsulta visao)
{
    const QString& s = r.situacao;
    if (s.isEmpty())
        return QString();
    // A field left out shifts every one after it: the key is where the line shows it.
    if (visao != VisaoConsulta::NFSe && !chaveDeAcesso(r.chaveAcesso))
        return QStringLiteral("a chave de acesso");
    const bool cupom = visao == VisaoConsulta::Cupom;
    // A denied coupon is written as authorised first, with its protocol.
    if (s == QLatin1String("A") || (cupom && s == QLatin1String("G"))) {
        if (r.protocolo.trimmed().isEmpty())
            return QStringLiteral("o protocolo de autorização");
        if (cupom ? !dataDoCupom(r.dataAutorizacao) : !dataDoManager(r.dataAutorizacao))
            return QStringLiteral("a data de autorização");
    } else if (s == QLatin1String("C")) {
        if (r.protocoloCancelamento.trimmed().isEmpty())
            return QStringLiteral("o protocolo de cancelamento");
        if (cupom ? !dataDoCupom(r.dataCancelamento) : !dataDoManager(r.dataCancelamento))
            return QStringLiteral("a data de cancelamento");
    } else if (s == QLatin1String("E") && !cupom) {
        if (!dataDoManager(r.dataEncerramento))
            return QStringLiteral("a data de encerramento");
    }
    return QString();
}

// Fields 1 to 12, the same on every view: the protocol and the key, then the return, the state,
// the e-mail, the dates, the number, the series and the cancellation protocol.
void cortaCampos(QString& l, const QString& d, TRetornoManager& retorno)
{
    retorno.protocolo = cortaCampo(l, d);
    retorno.chaveAcesso = cortaCampo(l, d);
    retorno.digitoChaveAcesso = retorno.chaveAcesso.right(1);
    retorno.codigoRetorno = cortaCampo(l, d);
    retorno.descricaoRetorno = cortaCampo(l, d);
    retorno.situacao = cortaCampo(l, d);
    retorno.eMailEnviado = cortaCampo(l, d);
    retorno.destinatariosEmail = cortaCampo(l, d);
    retorno.dataCancelamento = cortaCampo(l, d);
    retorno.dataAutorizacao = cortaCampo(l, d);
    retorno.numero_documento = cortaCampo(l, d);
    retorno.serie_documento = cortaCampoOuResto(l, d);
    retorno.protocoloCancelamento = cortaCampoOuResto(l, d);
}

// Only the letters a to z change case, as the manager's texts are compared on a coupon.
QString maiusculasAscii(QString t)
{
    for (QChar& c : t)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
    return t;
}

// A coupon's state letter from the manager's state and description.
QString estadoDoCupom(const TRetornoManager& retorno)
{
    const QString S = retorno.situacao.toUpper();
    QString estado = retorno.situacao;
    if (S == QLatin1String("AUTORIZADA"))
        estado = QStringLiteral("A");
    else if (S == QLatin1String("CANCELADA"))
        estado = QStringLiteral("C");
    else if (S == QLatin1String("DENEGADA"))
        estado = QStringLiteral("G");
    else if (S == QLatin1String("REJEITADA") || S == QLatin1String("INUTILIZADA"))
        estado = QStringLiteral("D");
    // Answers that mean the document is still on its way, whatever its state says.
    static const QStringList emProcesso = {
        QStringLiteral("INDEVIDO"),           QStringLiteral("EXISTE NFE JA AUTORIZADO"),
        QStringLiteral("LOTE EM PROCESSAMENTO"), QStringLiteral("DUPLICIDADE"),
        QStringLiteral("INVALIDCONTENTTYPE"), QStringLiteral("OPERATION TIMED OUT"),
        QStringLiteral("NAO CONSTA NA BASE DE DADOS DA SEFAZ"), QStringLiteral("NÃO CONSTA NA BASE DE DADOS DA SEFAZ"),
        QStringLiteral("ENVIADA"),            QStringLiteral("ENVIADO"),
    };
    const QString R = maiusculasAscii(retorno.descricaoRetorno);
    for (const QString& t : emProcesso)
        if (R.contains(t))
            return QStringLiteral("P");
    if (R.contains(QLatin1String("NULL")) && !estado.startsWith(QLatin1Char('A')) && !estado.startsWith(QLatin1Char('C'))
        && !estado.startsWith(QLatin1Char('G')))
        return QStringLiteral("P");
    return estado;
}

} // namespace

QString lerLinhaConsulta(const QString& linha, const QString& d, VisaoConsulta visao, TRetornoManager& retorno)
{
    QString l = linha;
    const bool temEpec = l.contains(QLatin1String(" EPEC "));
    cortaCampos(l, d, retorno);
    if (visao == VisaoConsulta::Cupom) {
        if (!l.trimmed().isEmpty())
            retorno.xmlDestinatario = l;
        retorno.situacao = estadoDoCupom(retorno);
        const QString falta = faltaNaLinha(retorno, visao);
        if (!falta.isEmpty())
            retorno.situacao.clear();
        return falta;
    }
    const QString& chave = retorno.chaveAcesso;
    retorno.formaEmissao = chave.mid(34, 1);
    retorno.modeloDocumento = chave.mid(20, 2);
    retorno.EPEC = retorno.modeloDocumento == QLatin1String("55") && (temEpec || retorno.formaEmissao == QLatin1String("4"));
    const bool mdfe = visao == VisaoConsulta::MDFe;
    if (mdfe) {
        retorno.dataEncerramento = cortaCampo(l, d);
        retorno.protocoloEncerramento = cortaCampo(l, d);
    } else if (!l.trimmed().isEmpty()) {
        // The recipient's XML follows its nine-character prefix and ends with its closing tag;
        // without the tag the text is kept whole.
        const QString resto = l.mid(9);
        const QString fecho = visao == VisaoConsulta::CTe ? QStringLiteral("</cteProc>") : QStringLiteral("</nfeProc>");
        const int p = int(resto.indexOf(fecho));
        retorno.xmlDestinatario = p < 0 ? resto : resto.left(p + fecho.size());
    }

    const QString S = retorno.situacao.toUpper();
    const QString R = retorno.descricaoRetorno.toUpper();
    const bool autorizado = R.contains(QLatin1String("AUTORIZADO")) || retorno.EPEC;
    QString estado = retorno.situacao;
    if (S == QLatin1String("ENCERRADA"))
        estado = QStringLiteral("E");
    else if (S == QLatin1String("AUTORIZADA"))
        estado = QStringLiteral("A");
    else if (S == QLatin1String("CANCELADA"))
        estado = QStringLiteral("C");
    else if (S == QLatin1String("DENEGADA"))
        estado = QStringLiteral("G");
    else if (S == QLatin1String("REJEITADA"))
        estado = autorizado ? QStringLiteral("P") : QStringLiteral("D");
    else if (S == QLatin1String("INUTILIZADA"))
        estado = autorizado ? retorno.situacao : QStringLiteral("D");
    else if (S == QLatin1String("RECEBIDA") && autorizado)
        estado = QStringLiteral("P");
    if (R.contains(QLatin1String("INDEVIDO")) || R.contains(QLatin1String("EXISTE CT-E JA AUTORIZADO"))
        || R.contains(QLatin1String("LOTE EM PROCESSAMENTO")) || R.contains(QLatin1String("DUPLICIDADE")))
        estado = QStringLiteral("P");
    else if (R.contains(QLatin1String("POSTERIOR A DATA/HORA")) && mdfe)
        estado = QStringLiteral("P");
    retorno.situacao = estado;
    const QString falta = faltaNaLinha(retorno, visao);
    if (!falta.isEmpty())
        retorno.situacao.clear();
    return falta;
}

bool lerDataHoraManager(const QString& texto, QDateTime& lida)
{
    const QString t = texto.trimmed();
    static const char* const formatos[] = {"dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "dd/MM/yyyy", "yyyy-MM-ddTHH:mm:ss",
                                           "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd"};
    const QString semZona = t.size() > 19 && t.at(10) == QLatin1Char('T') ? t.left(19) : t;
    for (const char* f : formatos) {
        const QDateTime dt = QDateTime::fromString(semZona, QString::fromLatin1(f));
        if (dt.isValid()) {
            lida = dt;
            return true;
        }
    }
    return false;
}

bool documentoDoTipo(const QString& texto, const QString& raiz, QString& veio)
{
    const QString t = texto.trimmed();
    const QString amostra = t.left(200);
    if (t.isEmpty()) {
        veio = QStringLiteral("uma resposta vazia");
        return false;
    }
    QXmlStreamReader r(t);
    QString primeira;
    while (!r.atEnd()) {
        if (r.readNext() == QXmlStreamReader::StartElement && primeira.isEmpty())
            primeira = r.name().toString();
    }
    if (r.hasError() || primeira.isEmpty()) {
        veio = QStringLiteral("um texto que não é um XML inteiro: ") + amostra;
        return false;
    }
    if (primeira != raiz) {
        veio = QStringLiteral("um documento <%1> em vez de <%2>: ").arg(primeira, raiz) + amostra;
        return false;
    }
    return true;
}

} // namespace korvel::edoc
