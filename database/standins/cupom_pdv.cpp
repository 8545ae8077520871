// Stand-ins of the sales-point schema's functions that the coupon documents read: digits of a
// text, amounts and dates as the tax layouts write them, the coupon states' texts, the payment
// indicator of a coupon and the technical notes' validity dates.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

Variant soNumero(Session&, const std::vector<Variant>& args)
{
    const Variant v = argumento(args, 0);
    if (v.IsNull())
        return Variant();
    QString digitos;
    for (const QChar c : v.AsString())
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    return digitos.isEmpty() ? Variant() : Variant(digitos);
}

// (value, decimals): the amount rounded, with a full stop and exactly that many decimals.
Variant formatValor(Session& session, const std::vector<Variant>& args)
{
    const Variant v = argumento(args, 0);
    if (v.IsNull())
        return Variant();
    const int casas = argumento(args, 1).IsNull() ? 2 : int(argumento(args, 1).AsInteger());
    QString mascara = QStringLiteral("FM999999999999990");
    if (casas > 0)
        mascara += QLatin1Char('.') + QString(casas, QLatin1Char('0'));
    return session.selectValue(QStringLiteral("SELECT TO_CHAR(ROUND(:V, :D), :M) FROM DUAL"),
                               {{QStringLiteral("V"), v}, {QStringLiteral("D"), Variant(qint64(casas))}, {QStringLiteral("M"), Variant(mascara)}});
}

// The emission date-time with the issuer's time zone (Brasília).
Variant formatDate(Session& session, const std::vector<Variant>& args)
{
    const Variant v = argumento(args, 0);
    if (v.IsNull())
        return Variant();
    return session.selectValue(QStringLiteral("SELECT TO_CHAR(:D, 'YYYY-MM-DD\"T\"HH24:MI:SS') || '-03:00' FROM DUAL"),
                               {{QStringLiteral("D"), v}});
}

Variant descricaoSituacao(Session&, const std::vector<Variant>& args)
{
    static const QHash<QString, QString> textos = {
        {QStringLiteral("D"), QStringLiteral("Em Digitação")},   {QStringLiteral("P"), QStringLiteral("Em Processamento")},
        {QStringLiteral("A"), QStringLiteral("Autorizada")},     {QStringLiteral("G"), QStringLiteral("Denegada")},
        {QStringLiteral("C"), QStringLiteral("Cancelada")},      {QStringLiteral("B"), QStringLiteral("Não Transmitida")},
        {QStringLiteral("I"), QStringLiteral("Ignorada")},
    };
    const auto it = textos.constFind(argumento(args, 0).AsString().trimmed().toUpper());
    return it == textos.constEnd() ? Variant() : Variant(*it);
}

// 1 (term) when a receipt of the coupon is the shop's own credit, else 0 (cash).
Variant formaPagamento(Session& session, const std::vector<Variant>& args)
{
    const qint64 n = session
                         .selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_PDV.CUPOM_RECEBIMENTO R, KORVEL_PDV.FORMA_PAGAMENTO F"
                                                     " WHERE F.CODIGO_FORMA_PAGAMENTO = R.CODIGO_FORMA_PAGAMENTO"
                                                     " AND F.CODIGO_FORMA_PGTO_SEFAZ = '05' AND R.ID_CUPOM = :ID"),
                                      {{QStringLiteral("ID"), argumento(args, 0)}})
                         .AsInteger();
    return Variant(n > 0 ? QStringLiteral("1") : QStringLiteral("0"));
}

} // namespace

void registerCupomPdv(oracle::Registry& registry)
{
    using oracle::ColumnType;
    addFunction(registry, QStringLiteral("KORVEL_PDV.SO_NUMERO"), soNumero, ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL_PDV.FORMAT_VALOR_NFCE"), formatValor, ColumnType::Text, 2);
    addFunction(registry, QStringLiteral("KORVEL_PDV.FORMAT_DATE_NFCE"), formatDate, ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL_PDV.DESCRICAO_SITUACAO"), descricaoSituacao, ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL_PDV.RETORNA_FORMA_PGTO_NFCE"), formaPagamento, ColumnType::Text, 1);
}

} // namespace korvel::database::standins
