// Stand-ins of the receivable titles' boleto routines: the our-number (the next number of the
// title's bank counter, or of its account's when the bank numbers per account), the installment,
// the open and updated values, and the beneficiary code as the remittance files write it.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"
#include "platform/oracle/errors.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// Argument: the title. A title that already has a number keeps it.
void geraNossoNumero(Session& s, std::vector<Variant>& args)
{
    const Binds t{{QStringLiteral("T"), argumento(args, 0)}};
    const auto rows = linhas(s, QStringLiteral(
        "SELECT T.CODIGO_BANCO, NVL(T.SEQUENCIAL_CONTA_CORRENTE, B.SEQUENCIAL_CONTA_CORRENTE), NVL(B.TIPO_NUMERACAO_BOLETO, 'B'), "
        "       T.NUMERO_TITULO_BANCO "
        "  FROM KORVEL_FIN.TITULO_RECEBER T, KORVEL_FIN.BANCO B "
        " WHERE B.CODIGO_BANCO(+) = T.CODIGO_BANCO AND T.SEQUENCIAL_TITULO_RECEBER = :T"), t);
    if (rows.empty())
        oracle::raiseOra(20001, QStringLiteral("Título a receber não encontrado para gerar o nosso número"));
    const auto& r = rows.front();
    if (!r[3].IsNull() && r[3].AsString().trimmed() != QLatin1String("."))
        return;
    if (r[0].IsNull())
        oracle::raiseOra(20002, QStringLiteral("Título a receber sem banco de cobrança: nosso número não gerado"));
    Variant numero;
    if (r[2].AsString() == QLatin1String("C")) {
        if (r[1].IsNull())
            oracle::raiseOra(20003, QStringLiteral("Título a receber sem conta corrente: nosso número não gerado"));
        const Binds c{{QStringLiteral("C"), r[1]}};
        s.execute(QStringLiteral("UPDATE KORVEL_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = NVL(NUMERO_BOLETO, 0) + 1 "
                                 " WHERE SEQUENCIAL_CONTA_CORRENTE = :C"), c);
        numero = s.selectValue(QStringLiteral("SELECT NUMERO_BOLETO FROM KORVEL_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :C"), c);
    } else {
        const Binds b{{QStringLiteral("B"), r[0]}};
        s.execute(QStringLiteral("UPDATE KORVEL_FIN.BANCO SET NUMERO_BOLETO = NVL(NUMERO_BOLETO, 0) + 1 WHERE CODIGO_BANCO = :B"), b);
        numero = s.selectValue(QStringLiteral("SELECT NUMERO_BOLETO FROM KORVEL_FIN.BANCO WHERE CODIGO_BANCO = :B"), b);
    }
    if (numero.IsNull())
        oracle::raiseOra(20004, QStringLiteral("Contador de nosso número não encontrado"));
    s.execute(QStringLiteral("UPDATE KORVEL_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = :N WHERE SEQUENCIAL_TITULO_RECEBER = :T"),
              {{QStringLiteral("N"), QString::number(numero.AsInteger())}, {QStringLiteral("T"), argumento(args, 0)}});
}

// The title's installment among the titles of its invoice (by due date), as three digits; "001"
// for a title of no invoice.
Variant parcela(Session& s, const std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return Variant();
    const Variant n = s.selectValue(QStringLiteral(
        "SELECT COUNT(DISTINCT O.SEQUENCIAL_TITULO_RECEBER) FROM KORVEL_FIN.TITULO_RECEBER T, KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER R, "
        "       KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER RO, KORVEL_FIN.TITULO_RECEBER O "
        " WHERE T.SEQUENCIAL_TITULO_RECEBER = :T AND R.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER "
        "   AND RO.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA AND O.SEQUENCIAL_TITULO_RECEBER = RO.SEQUENCIAL_TITULO_RECEBER "
        "   AND (NVL(O.DATA_VENCIMENTO, T.DATA_VENCIMENTO) < T.DATA_VENCIMENTO "
        "        OR (NVL(O.DATA_VENCIMENTO, T.DATA_VENCIMENTO) = T.DATA_VENCIMENTO "
        "            AND O.SEQUENCIAL_TITULO_RECEBER <= T.SEQUENCIAL_TITULO_RECEBER))"),
        {{QStringLiteral("T"), args[0]}});
    const qint64 numero = n.IsNull() || n.AsInteger() == 0 ? 1 : n.AsInteger();
    return QStringLiteral("%1").arg(numero, 3, 10, QLatin1Char('0'));
}

// The beneficiary code as the remittance files carry it: its digits, zero-padded to the width of
// the bank's field (20 positions where the bank gives none of its own).
Variant formataCodigoCedente(Session&, const std::vector<Variant>& args)
{
    const Variant codigo = argumento(args, 1);
    if (codigo.IsNull())
        return Variant();
    // The field is ASCII: another script's digits are not the bank's.
    QString digitos;
    for (QChar c : codigo.AsString())
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos += c;
    if (digitos.isEmpty())
        return Variant();
    const qint64 banco = argumento(args, 0).IsNull() ? 0 : argumento(args, 0).AsInteger();
    int largura = 20;
    switch (banco) {
    case 1: largura = 9; break;
    case 33: largura = 15; break;
    case 104: largura = 16; break;
    case 341: case 409: largura = 12; break;
    case 748: case 756: largura = 10; break;
    default: break;
    }
    return digitos.size() >= largura ? digitos : QString(largura - digitos.size(), QLatin1Char('0')) + digitos;
}

// The open value on the day with its charges: after the due date the fine (a percentage of the
// value) and the daily interest per day late; up to the discount date the discount percentage.
Variant valorAtualizado(Session& s, const std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return Variant();
    const Variant dia = argumento(args, 1).IsNull() ? s.selectValue(QStringLiteral("SELECT TRUNC(SYSDATE) FROM DUAL"), {})
                                                     : argumento(args, 1);
    const Variant aberto = s.selectValue(QStringLiteral("SELECT KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(:T, :DIA) FROM DUAL"),
                                         {{QStringLiteral("T"), args[0]}, {QStringLiteral("DIA"), dia}});
    return s.selectValue(QStringLiteral(
        "SELECT CASE WHEN NVL(:ABERTO, 0) = 0 THEN 0 ELSE ROUND(:ABERTO "
        "  + CASE WHEN T.DATA_VENCIMENTO < TRUNC(:DIA) THEN "
        "      ROUND(:ABERTO * NVL(T.MULTA, 0) / 100, 2) + (TRUNC(:DIA) - T.DATA_VENCIMENTO) * NVL(T.MORA_DIARIA, 0) ELSE 0 END "
        "  - CASE WHEN T.DATA_DESCONTO IS NOT NULL AND TRUNC(:DIA) <= T.DATA_DESCONTO "
        "      THEN ROUND(:ABERTO * NVL(T.DESCONTO, 0) / 100, 2) ELSE 0 END, 2) END "
        "  FROM KORVEL_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER = :T"),
        {{QStringLiteral("T"), args[0]}, {QStringLiteral("DIA"), dia}, {QStringLiteral("ABERTO"), aberto}});
}

// The text without its blanks.
Variant retiraEspacos(Session&, const std::vector<Variant>& args)
{
    const Variant t = argumento(args, 0);
    if (t.IsNull())
        return Variant();
    QString r = t.AsString();
    r.remove(QLatin1Char(' '));
    return r.isEmpty() ? Variant() : Variant(r);
}

} // namespace

void registerBoletosEdoc(oracle::Registry& registry)
{
    addProcedure(registry, QStringLiteral("KORVEL_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO"), geraNossoNumero, 1);
    addFunction(registry, QStringLiteral("KORVEL_FIN.PARCELA"), parcela, oracle::ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL_FIN.PKG_REMESSA.FORMATA_CODIGO_CEDENTE"), formataCodigoCedente, oracle::ColumnType::Text, 2);
    addFunction(registry, QStringLiteral("KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_ATUALIZADO"), valorAtualizado, oracle::ColumnType::Number, 2);
    addFunction(registry, QStringLiteral("KORVEL.RETIRA_ESPACOS"), retiraEspacos, oracle::ColumnType::Text, 1);
}

} // namespace korvel::database::standins
