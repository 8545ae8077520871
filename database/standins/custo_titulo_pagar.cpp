// Stand-ins of the accounting functions the payable cost distribution calls: the ledger account a
// commitment posts to through a company's cost object, and whether a ledger account has children.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// The account of the commitment for the company and cost object (Null when none is set).
Variant procuraContaEmpenho(Session& session, const std::vector<Variant>& args)
{
    if (args.size() < 3 || args[0].IsNull() || args[1].IsNull())
        return Variant();
    return session.selectValue(
        QStringLiteral("SELECT MAX(EC.CONTA) FROM KORVEL_GER.EMPENHO_CONTA EC WHERE EC.CODIGO_EMPENHO = :EMPENHO "
                       "AND EC.CODIGO_EMPRESA = :EMPRESA AND (:OBJETO IS NULL OR EC.CODIGO_OBJETO_CUSTO = :OBJETO)"),
        {{QStringLiteral("EMPENHO"), args[0]}, {QStringLiteral("EMPRESA"), args[1]}, {QStringLiteral("OBJETO"), args[2]}});
}

// 1 when some account hangs below this one, else 0.
Variant possuiFilhos(Session& session, const std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return 0;
    return session.selectValue(
        QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM KORVEL_FIS.CONTA_CONTABIL C WHERE C.CODIGO_CONTA_PAI = :CONTA) THEN 1 ELSE 0 END FROM DUAL"),
        {{QStringLiteral("CONTA"), args[0]}});
}

} // namespace

void registerCustoTituloPagar(oracle::Registry& registry)
{
    using oracle::ColumnType;
    addFunction(registry, QStringLiteral("KORVEL_FIN.PROCURA_CONTA_EMPENHO"), procuraContaEmpenho, ColumnType::Text, 3);
    addFunction(registry, QStringLiteral("KORVEL_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS"), possuiFilhos, ColumnType::Number, 1);
}

} // namespace korvel::database::standins
