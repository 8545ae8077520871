// Stand-ins of the routines the mapping form's save calls after writing an imported invoice: the
// settlement of the purchase orders it delivers and the box quantities of the transfer orders.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// Argument: the invoice. Each order item of the orders the invoice delivers takes as received
// what every invoice delivering that order brought of its material; an order whose items are all
// received is settled on the entry date of the last of them.
void atualizaOrdemCompra(Session& s, std::vector<Variant>& args)
{
    const Binds nota{{QStringLiteral("N"), argumento(args, 0)}};
    s.execute(QStringLiteral(
                  "UPDATE KORVEL_MAT.ITEM_COMPRA IC SET QUANTIDADE_RECEBIDA ="
                  " (SELECT NVL(SUM(IE.QUANTIDADE), 0) FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE E, KORVEL_MAT.ITEM_ENTRADA IE"
                  "   WHERE E.ANO_ORDEM_COMPRA = IC.ANO_ORDEM_COMPRA AND E.NUMERO_ORDEM_COMPRA = IC.NUMERO_ORDEM_COMPRA"
                  "     AND IE.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA AND IE.CODIGO_MATERIAL = IC.CODIGO_MATERIAL)"
                  " WHERE EXISTS (SELECT 1 FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE E WHERE E.SEQUENCIAL_NOTA_ENTRADA = :N"
                  "                 AND E.ANO_ORDEM_COMPRA = IC.ANO_ORDEM_COMPRA AND E.NUMERO_ORDEM_COMPRA = IC.NUMERO_ORDEM_COMPRA)"),
              nota);
    s.execute(QStringLiteral(
                  "UPDATE KORVEL_MAT.ORDEM_COMPRA O SET DATA_BAIXA ="
                  " (SELECT MAX(N.DATA_ENTRADA) FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE E, KORVEL_MAT.NOTA_ENTRADA N"
                  "   WHERE E.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND E.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"
                  "     AND N.SEQUENCIAL_NOTA_ENTRADA = E.SEQUENCIAL_NOTA_ENTRADA)"
                  " WHERE O.DATA_BAIXA IS NULL"
                  "   AND EXISTS (SELECT 1 FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE E WHERE E.SEQUENCIAL_NOTA_ENTRADA = :N"
                  "                 AND E.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND E.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA)"
                  "   AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.ITEM_COMPRA IC WHERE IC.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA"
                  "                     AND IC.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"
                  "                     AND NVL(IC.QUANTIDADE_RECEBIDA, 0) < NVL(IC.QUANTIDADE, 0))"),
              nota);
}

// Argument: the invoice. The plant's transfer orders live in the production schema, which this
// database does not carry: an invoice here never settles boxes of one.
void atualizaQtdeCxNotaEntrada(Session&, std::vector<Variant>&) {}

} // namespace

void registerGravacaoImportacaoXml(oracle::Registry& registry)
{
    addProcedure(registry, QStringLiteral("KORVEL_MAT.PKG_NOTA_ENTRADA.ATUALIZAORDEMCOMPRA"), atualizaOrdemCompra, 1);
    addProcedure(registry, QStringLiteral("KORVEL_PCP.PKG_ORDEM_TRANSFERENCIA.ATUALIZA_QTDE_CX_NOTA_ENTRADA"),
                 atualizaQtdeCxNotaEntrada, 1);
}

} // namespace korvel::database::standins
