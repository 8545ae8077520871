// Stand-in of KORVEL_FIS.PKG_CTE.GERAR_NOTA_ENTRADA_CARTA_FRETE: each freight letter of the CT-e
// becomes an incoming invoice of the CT-e's company that pays it (number and series of the letter).
// Whether a letter already has one is the caller's to check, as the package does not.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"
#include "platform/oracle/errors.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

void gerarNotaEntradaCartaFrete(Session& session, std::vector<Variant>& args)
{
    const Variant idCte = argumento(args, 0);
    if (session.selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.CTE WHERE ID_CTE = :ID"), {{QStringLiteral("ID"), idCte}})
            .AsInteger()
        == 0)
        oracle::raiseOra(20010, QStringLiteral("CT-e não encontrado para gerar a nota de entrada da carta frete"));
    session.execute(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE,"
                                   " ESPECIE, DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, SEQUENCIAL_CARTA_FRETE)"
                                   " SELECT KORVEL_MAT.SQ_NOTA_ENTRADA.NEXTVAL, C.CODIGO_EMPRESA, F.NUMERO_CARTA_FRETE,"
                                   " F.SERIE_CARTA_FRETE, 'CF', F.DATA_EMISSAO, TRUNC(SYSDATE), F.VALOR_SUBCONTRATACAO,"
                                   " F.SEQUENCIAL_CARTA_FRETE"
                                   " FROM KORVEL_FIS.CTE_CARTA_FRETE F, KORVEL_FIS.CTE C"
                                   " WHERE C.ID_CTE = F.ID_CTE AND F.ID_CTE = :ID"),
                    {{QStringLiteral("ID"), idCte}});
}

} // namespace

void registerCartasFrete(oracle::Registry& registry)
{
    addProcedure(registry, QStringLiteral("KORVEL_FIS.PKG_CTE.GERAR_NOTA_ENTRADA_CARTA_FRETE"), gerarNotaEntradaCartaFrete, 1);
}

} // namespace korvel::database::standins
