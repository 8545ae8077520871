// Stand-ins of the routines a payable title's receipt, links and occurrences call: whether the
// session's user may use an occurrence type, a title's net amount, the listed titles of a
// creditor joined for the receipt, the purchase orders an invoice delivered, and the CPF and
// state-registration formats.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

Variant arg(const std::vector<Variant>& args, size_t i) { return i < args.size() ? args[i] : Variant(); }

// A type listed for some users is theirs only; a type listed for nobody is everyone's.
Variant permissaoUsuario(Session& s, const std::vector<Variant>& args)
{
    const Variant tipo = arg(args, 0);
    if (tipo.IsNull())
        return 0;
    return s.selectValue(QStringLiteral("SELECT CASE WHEN NOT EXISTS (SELECT 1 FROM KORVEL_FIN.OCORRENCIA_PAGAR_USUARIO U WHERE U.ID_OCORRENCIA_PAGAR = :TIPO)"
                                        "              OR EXISTS (SELECT 1 FROM KORVEL_FIN.OCORRENCIA_PAGAR_USUARIO U WHERE U.ID_OCORRENCIA_PAGAR = :TIPO"
                                        "                          AND UPPER(U.USUARIO) = UPPER(USER)) THEN 1 ELSE 0 END FROM DUAL"),
                         {{QStringLiteral("TIPO"), tipo}});
}

// What the title's payments paid net; a title without payments its value with charges today.
Variant valorLiquidoPagar(Session& s, const std::vector<Variant>& args)
{
    const Variant chave = arg(args, 0);
    if (chave.IsNull())
        return Variant();
    return s.selectValue(
        QStringLiteral("SELECT CASE WHEN P.N + F.N > 0 THEN P.V + F.V"
                       "            ELSE KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(:CHAVE, TRUNC(SYSDATE)) END"
                       "  FROM (SELECT COUNT(*) N, NVL(SUM(VALOR_LIQUIDO), 0) V FROM KORVEL_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE) P,"
                       "       (SELECT COUNT(*) N, NVL(SUM(VALOR_LIQUIDO), 0) V FROM KORVEL_FIN.PAGAMENTO_FATURA WHERE SEQUENCIAL_TITULO_PAGAR = :CHAVE) F"),
        {{QStringLiteral("CHAVE"), chave}});
}

// The titles of key list 0 whose creditor (customer, else supplier) is the one given, one value
// each in key order, joined by ", ".
Variant concatenaListados(Session& s, const std::vector<Variant>& args, const QString& expressao)
{
    auto st = s.prepare(QStringLiteral("SELECT ") + expressao +
                        QStringLiteral(" FROM KORVEL_FIN.TITULO_PAGAR T WHERE T.SEQUENCIAL_TITULO_PAGAR IN"
                                       " (SELECT C.NUMERO FROM KORVEL.CLAUSULA_IN C WHERE C.CHAVE = 0)"
                                       " AND NVL(T.CODIGO_CLIENTE, T.CODIGO_FORNECEDOR) = :CREDOR ORDER BY T.SEQUENCIAL_TITULO_PAGAR"));
    st->bind(QStringLiteral("CREDOR"), arg(args, 0));
    st->execute();
    QStringList partes;
    while (st->next())
        if (!st->value(0).IsNull() && !st->value(0).AsString().trimmed().isEmpty())
            partes << st->value(0).AsString();
    return partes.join(QStringLiteral(", "));
}

Variant concatenaNumero(Session& s, const std::vector<Variant>& args) { return concatenaListados(s, args, QStringLiteral("T.NUMERO_TITULO")); }
Variant concatenaEmissao(Session& s, const std::vector<Variant>& args)
{
    return concatenaListados(s, args, QStringLiteral("TO_CHAR(T.DATA_EMISSAO, 'DD/MM/YYYY')"));
}
Variant concatenaVencimento(Session& s, const std::vector<Variant>& args)
{
    return concatenaListados(s, args, QStringLiteral("TO_CHAR(T.DATA_VENCIMENTO, 'DD/MM/YYYY')"));
}
Variant concatenaObservacao(Session& s, const std::vector<Variant>& args) { return concatenaListados(s, args, QStringLiteral("T.OBSERVACAO")); }

// The purchase orders delivered by the invoice, "number/year" joined by ", ".
Variant concatenaOrdemCompra(Session& s, const std::vector<Variant>& args)
{
    auto st = s.prepare(QStringLiteral("SELECT NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE"
                                       " WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA ORDER BY ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA"));
    st->bind(QStringLiteral("NOTA"), arg(args, 0));
    st->execute();
    QStringList partes;
    while (st->next())
        partes << (st->value(1).IsNull() ? st->value(0).AsString() : st->value(0).AsString() + QLatin1Char('/') + st->value(1).AsString());
    return partes.join(QStringLiteral(", "));
}

// 11 digits as a CPF; anything else as it is.
Variant formataCpf(Session&, const std::vector<Variant>& args)
{
    const Variant v = arg(args, 0);
    if (v.IsNull())
        return Variant();
    const QString d = v.AsString().trimmed();
    if (d.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
    return d;
}

// State registrations are shown as stored.
Variant formataInscricao(Session&, const std::vector<Variant>& args)
{
    const Variant v = arg(args, 0);
    return v.IsNull() ? Variant() : Variant(v.AsString().trimmed());
}

} // namespace

void registerTituloPagarSatelites(oracle::Registry& registry)
{
    using oracle::ColumnType;
    addFunction(registry, QStringLiteral("KORVEL_FIN.PKG_OCORRENCIA_PAGAR.PERMISSAO_USUARIO"), permissaoUsuario, ColumnType::Number, 1);
    addFunction(registry, QStringLiteral("KORVEL_FIN.VALOR_LIQUIDO_PAGAR"), valorLiquidoPagar, ColumnType::Number, 1);
    addFunction(registry, QStringLiteral("KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_NUMERO_TITULO"), concatenaNumero, ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_DATA_EMISSAO"), concatenaEmissao, ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_DATA_VENCIMENTO"), concatenaVencimento, ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_OBS_TITULO_RECIBO"), concatenaObservacao, ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL_MAT.PKG_ORDEM_COMPRA_ENTREGUE.CONCATENA_ORDEM_COMPRA"), concatenaOrdemCompra, ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL.FORMATA_CPF"), formataCpf, ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL.FORMATA_RG_INSCRICAO"), formataInscricao, ColumnType::Text, 1);
}

} // namespace korvel::database::standins
