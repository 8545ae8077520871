// Stand-in of KORVEL_PDV.DataVigenciaNotaTecnica, the date from which a technical note of the tax
// authority is in force for a company, document model, layout version and environment.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// (note, company, model, version, environment letter): the company's own date, else the one of
// every company; Null when the note has no date there, so it is not in force.
Variant dataVigenciaNotaTecnica(Session& session, const std::vector<Variant>& args)
{
    return session.selectValue(
        QStringLiteral("SELECT MAX(V.DATA_VIGENCIA) FROM KORVEL_PDV.NOTA_TECNICA_VIGENCIA V"
                       " WHERE V.CODIGO_NOTA_TECNICA = :NOTA AND V.MODELO_DOCUMENTO = NVL(:MODELO, '55') AND V.VERSAO = :VERSAO"
                       "   AND V.AMBIENTE = UPPER(SUBSTR(:AMBIENTE, 1, 1))"
                       "   AND NVL(V.CODIGO_EMPRESA, -1) = (SELECT NVL(MAX(W.CODIGO_EMPRESA), -1) FROM KORVEL_PDV.NOTA_TECNICA_VIGENCIA W"
                       "                                     WHERE W.CODIGO_NOTA_TECNICA = V.CODIGO_NOTA_TECNICA AND W.CODIGO_EMPRESA = :EMPRESA)"),
        {{QStringLiteral("NOTA"), argumento(args, 0)},
         {QStringLiteral("EMPRESA"), argumento(args, 1)},
         {QStringLiteral("MODELO"), argumento(args, 2)},
         {QStringLiteral("VERSAO"), argumento(args, 3)},
         {QStringLiteral("AMBIENTE"), argumento(args, 4)}});
}

} // namespace

void registerTx2NFe(oracle::Registry& registry)
{
    addFunction(registry, QStringLiteral("KORVEL_PDV.DATAVIGENCIANOTATECNICA"), dataVigenciaNotaTecnica, oracle::ColumnType::Date, 5);
}

} // namespace korvel::database::standins
