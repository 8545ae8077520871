// Stand-in of the our-number routine of the receivable titles: the next number of the title's bank
// counter (or of its account's, when the bank numbers per account) becomes the title's number.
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

} // namespace

void registerBoletosEdoc(oracle::Registry& registry)
{
    addProcedure(registry, QStringLiteral("KORVEL_FIN.PKG_TITULO_RECEBER.GERANOSSONUMERO"), geraNossoNumero, 1);
}

} // namespace korvel::database::standins
