// Stand-ins of the accounting functions the payable cost distribution calls: the ledger account a
// commitment posts to through a company's cost object (whether an account has children is answered
// by the invoice detail's stand-in, one for the whole module).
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

} // namespace

void registerCustoTituloPagar(oracle::Registry& registry)
{
    using oracle::ColumnType;
    addFunction(registry, QStringLiteral("KORVEL_FIN.PROCURA_CONTA_EMPENHO"), procuraContaEmpenho, ColumnType::Text, 3);
}

} // namespace korvel::database::standins
