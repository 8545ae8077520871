// Stand-in of KORVEL_FIN.PKG_TITULO_PAGAR.LiberacaoVencimentoPagar: whether a supervisor released
// a short due date for one title and one user.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// Arguments: company, supplier, title number, released user, due date. 1 when a release of that
// due date (compared by day) exists for them, else 0.
Variant liberacaoVencimentoPagar(Session& session, const std::vector<Variant>& args) {
    for (const Variant& arg : args)
        if (arg.IsNull())
            return 0;
    const Variant found = session.selectValue(
        QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.LIBERACAO_VENCIMENTO_PAGAR "
                       "WHERE CODIGO_EMPRESA = :EMPRESA AND CODIGO_FORNECEDOR = :FORNECEDOR "
                       "AND NUMERO_TITULO = :TITULO AND UPPER(TRIM(USUARIO_LIBERADO)) = :USUARIO "
                       "AND TRUNC(DATA_VENCIMENTO) = TRUNC(:VENCIMENTO)"),
        {{QStringLiteral("EMPRESA"), args[0]},
         {QStringLiteral("FORNECEDOR"), args[1]},
         {QStringLiteral("TITULO"), args[2].AsString().trimmed()},
         {QStringLiteral("USUARIO"), args[3].AsString().trimmed().toUpper()},
         {QStringLiteral("VENCIMENTO"), Variant::FromDate(args[4].AsDateTime())}});
    return found.AsInteger() > 0 ? 1 : 0;
}

} // namespace

void registerKorvelFin(oracle::Registry& registry) {
    addFunction(registry, QStringLiteral("KORVEL_FIN.PKG_TITULO_PAGAR.LIBERACAOVENCIMENTOPAGAR"),
                liberacaoVencimentoPagar, oracle::ColumnType::Number, 5);
}

} // namespace korvel::database::standins
