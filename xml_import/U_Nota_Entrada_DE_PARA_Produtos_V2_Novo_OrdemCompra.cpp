// The purchase orders an NF-e is linked to on the version-2 form: the list of "year/number" lines
// with its two buttons, whether the linked orders are direct-application orders, what the orders
// say of a row's direct application and warehouse, the warehouse button, and the cost shares the
// orders propose for a direct-application material.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/de_para_comum.h"

#include "framework/bases/U_PesquisaGlobal.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/valores_decimais.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

#include <QSet>
#include <cmath>

namespace korvel::xml_import {

using namespace korvel::ui;
using invoices::Valor;
using invoices::detalhe::abre;
using invoices::detalhe::Valores;

namespace {

// Orders of both kinds cannot be linked together: their costs are split by different rules, and
// which rule would win would be the database's row order.
const QString kOrdensMisturadas = QStringLiteral(
    "As Ordens de Compra vinculadas misturam ordens de aplicação direta e ordens comuns. Vincule ordens de um só tipo.");

// The DIRETA of the orders of these lines: the set of kinds found (0 or 1 each).
QSet<int> tiposDasOrdens(const QStringList& linhas)
{
    // The helper returns the text that goes inside the IN (...) and is given valores to go with
    // it, so the two must reach the same query together.
    Valores valores;
    const QString ordens = comum::ordensVinculadas(linhas, valores);
    QSet<int> tipos;
    // With no order the clause would read IN (), which Oracle rejects, so the empty set is
    // returned before any query. Callers read an empty set as "no conflict".
    if (ordens.isEmpty())
        return tipos;
    // The key is the year, a slash and the number joined as text, so a line such as 2024/153
    // matches only when it is written exactly as the database joins it.
    auto q = abre({QStringLiteral("SELECT NVL(O.DIRETA, 0) FROM KORVEL_MAT.ORDEM_COMPRA O"),
                   QStringLiteral(" WHERE O.ANO_ORDEM_COMPRA || '/' || O.NUMERO_ORDEM_COMPRA IN (") + ordens + QStringLiteral(")")},
                  valores);
    // Whatever is not 1 counts as 0, and repeated kinds collapse in the set. Three direct orders
    // give {1}; one direct and one common order give {0, 1}, whose size of 2 is what the callers
    // test for.
    for (q->First(); !q->Eof(); q->Next())
        tipos.insert(q->Fields(0)->AsInteger() == 1 ? 1 : 0);
    return tipos;
}

} // namespace

// Connects the order list's two buttons. The memo is read-only because its lines go into the order
// queries as keys, so they should come from the search and not from typing.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::ligaOrdemCompra()
{
    B_OrdemCompra->OnClick = [this](QObject* s) { B_OrdemCompraClick(s); };
    B_LimpaOC->OnClick = [this](QObject* s) { B_LimpaOCClick(s); };
    B_LimpaOC->SetHint(QStringLiteral("Limpar"));
    Memo_OrdemCompra->SetReadOnly(true);
}

// --- the list ----------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::B_OrdemCompraClick(QObject*)
{
    // Each line is the order's year/number, the key every other query of the form reads it by.
    const QStringList sql = {
        QStringLiteral("SELECT SUBSTR(O.ANO_ORDEM_COMPRA || '/' || O.NUMERO_ORDEM_COMPRA, 1, 12) \"Ordem Compra\","),
        QStringLiteral("       O.NUMERO_ORDEM \"Documento\", O.DATA_EMISSAO \"Data\","),
        QStringLiteral("       DECODE(P.NUMERO_PROCESSO, NULL, NULL, SUBSTR(P.ANO_PROCESSO || '/' || P.NUMERO_PROCESSO, 1, 12)) \"Processo Compra\","),
        QStringLiteral("       O.PREVISAO_ENTREGA \"Previsão Entrega\", TRUNC(SYSDATE) - TRUNC(O.PREVISAO_ENTREGA) \"Atraso\","),
        QStringLiteral("       TO_CHAR(O.VALOR_TOTAL * DECODE(NVL(KORVEL_FIN.VALOR_INDICE(O.CODIGO_INDICE, :data_emissao), 0), 0, 1,"),
        QStringLiteral("               KORVEL_FIN.VALOR_INDICE(O.CODIGO_INDICE, :data_emissao)), '999G999G999G999D99') \"Valor\","),
        QStringLiteral("       TO_CHAR(SUM((I.QUANTIDADE - NVL(I.QUANTIDADE_RECEBIDA, 0)) * I.VALOR_UNITARIO)"),
        QStringLiteral("               * DECODE(NVL(KORVEL_FIN.VALOR_INDICE(O.CODIGO_INDICE, :data_emissao), 0), 0, 1,"),
        QStringLiteral("                        KORVEL_FIN.VALOR_INDICE(O.CODIGO_INDICE, :data_emissao)), '999G999G999G999D99') \"Vr.Pendente\","),
        QStringLiteral("       D.DESCRICAO \"Índice\", TO_CHAR(O.VALOR_TOTAL, '999G999G999G999D99') \"Valor Índice\""),
        QStringLiteral("  FROM KORVEL_FIN.INDICE D, KORVEL_MAT.ITEM_COMPRA I, KORVEL_MAT.ORDEM_COMPRA O, KORVEL_MAT.PROCESSO_COMPRA P,"),
        QStringLiteral("       KORVEL_MAT.MATERIAL M, KORVEL_MAT.GRUPO G"),
        QStringLiteral(" WHERE I.ANO_ORDEM_COMPRA = O.ANO_ORDEM_COMPRA AND I.NUMERO_ORDEM_COMPRA = O.NUMERO_ORDEM_COMPRA"),
        QStringLiteral("   AND D.CODIGO_INDICE(+) = O.CODIGO_INDICE"),
        QStringLiteral("   AND P.ANO_PROCESSO(+) = O.ANO_PROCESSO AND P.NUMERO_PROCESSO(+) = O.NUMERO_PROCESSO"),
        QStringLiteral("   AND M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"),
        QStringLiteral("   AND G.CODIGO_FAMILIA(+) = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO(+) = M.CODIGO_GRUPO"),
        QStringLiteral("   AND NVL(I.QUANTIDADE_RECEBIDA, 0) < I.QUANTIDADE AND I.APROVADO = 1"),
        QStringLiteral("   AND O.ENVIADA = 1 AND O.DATA_BAIXA IS NULL AND O.APROVADO = 'S' AND O.CODIGO_EMPRESA = :codigo_empresa"),
        QStringLiteral("   AND O.CODIGO_FORNECEDOR IN (SELECT F.CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR F WHERE F.CGC = :fornecedor"),
        QStringLiteral("        UNION SELECT F.CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR F"),
        QStringLiteral("               WHERE F.CGC_MATRIZ IN (SELECT F2.CGC_MATRIZ FROM KORVEL_MAT.FORNECEDOR F2 WHERE F2.CGC = :fornecedor)"),
        QStringLiteral("        UNION SELECT F.CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR F"),
        QStringLiteral("               WHERE F.CGC IN (SELECT F3.CGC_MATRIZ FROM KORVEL_MAT.FORNECEDOR F3 WHERE F3.CGC = :fornecedor)"),
        QStringLiteral("        UNION SELECT F.CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR F WHERE F.CGC_MATRIZ = :fornecedor)"),
        QStringLiteral(" GROUP BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA, O.NUMERO_ORDEM, O.DATA_EMISSAO, P.ANO_PROCESSO, P.NUMERO_PROCESSO,"),
        QStringLiteral("          O.PREVISAO_ENTREGA, O.VALOR_TOTAL, O.CODIGO_INDICE, D.DESCRICAO"),
        QStringLiteral(" ORDER BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA"),
    };
    // The search window is a shared global form, so its width is set right before it is opened for
    // this query, which has many columns.
    framework::F_PesquisaGlobal->SetWidth(750);
    // The date loses its time of day through floor, and an empty date is bound as null. Where the
    // index value comes back null or 0, the SQL multiplies by 1 instead, so the order's amount is
    // shown unconverted rather than as zero. Vr.Pendente counts only the quantity still to be
    // received: 10 ordered, 4 received, at 5.00 gives 30.00 before the index.
    const Variant escolhida = invoices::detalhe::pesquisaGlobal(
        sql, 1, false,
        {{QStringLiteral("fornecedor"), Variant(CNPJEmitente)},
         {QStringLiteral("data_emissao"), edt_Data->IsEmpty() ? Variant() : Variant::FromDate(std::floor(edt_Data->Date()))},
         {QStringLiteral("codigo_empresa"), Variant(CodigoEmpresa)}});
    // Null or blank means that no order was chosen; the list and the rows stay as they are.
    if (escolhida.IsNull() || escolhida.AsString().trimmed().isEmpty())
        return;
    // The choice is added to a copy of the lines. The memo itself is written only after the check
    // below, so a refused order never shows in the list.
    QStringList linhas = Memo_OrdemCompra->Lines();
    linhas << escolhida.AsString().trimmed();
    // The check covers the whole list with the new order in it. If the memo holds a common order
    // and a direct one is picked, the set is {0, 1} and the order is refused.
    if (tiposDasOrdens(linhas).size() > 1) {
        MessageDlg(prefixoMensagem() + kOrdensMisturadas, mtWarning, {mbOK});
        Abort();
    }
    // This must come before the refresh, because the order queries take their list from the memo.
    // The other way round, the rows would be filled without the order just linked.
    Memo_OrdemCompra->SetLines(linhas);
    // The oldest form refreshes the row the clerk stands on alone.
    if (versao1_)
        RxMemoryDataProdutoParaChange(RxMemoryData->FieldByName(QStringLiteral("ProdutoPara")));
    else
        atualizaDadosMateriais();
}

// Empties the memo and nothing else: neither the rows nor ordemCompraDireta is recomputed here.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::B_LimpaOCClick(QObject*) { Memo_OrdemCompra->SetLines({}); }

// Sets ordemCompraDireta from the orders now in the memo. aplicacaoEAlmoxarifado and
// propoeDistribuicaoCusto choose their queries by that field and do not work it out themselves, so
// this has to run after the list changes and before they do.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::verificaOrdemCompraDireta()
{
    const QSet<int> tipos = tiposDasOrdens(Memo_OrdemCompra->Lines());
    // The field is written only below, so on a mixed list it keeps its earlier value and the
    // caller is stopped by Abort.
    if (tipos.size() > 1) {
        MessageDlg(prefixoMensagem() + kOrdensMisturadas, mtWarning, {mbOK});
        Abort();
    }
    // An empty memo gives an empty set and therefore 0, the same as a list of common orders.
    ordemCompraDireta = tipos.contains(1) ? 1 : 0;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::cxGrid1DBBandedTableView1CodigoAlmoxarifadoPropertiesButtonClick(QObject* Sender)
{
    if (!Sender)
        return;
    // Search 5 offers the company's warehouses that have a stock record of the row's material, so
    // a row without a material has nothing to choose from.
    const QString almoxarifado = retornaPesquisa(5);
    if (almoxarifado.isEmpty())
        return;
    // The row is put in edit only after a warehouse was chosen, so a cancelled search leaves it
    // untouched. It is not posted here, unlike in gravaCodigo.
    editaItem();
    RxMemoryData->FieldByName(QStringLiteral("CodigoAlmoxarifado"))->SetAsString(almoxarifado);
}

// --- the direct application and warehouse of a row ---------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::aplicacaoEAlmoxarifado(const QString& material, bool todasAsLinhas)
{
    // Works on the current record of RxMemoryData: it fills the warehouse and the
    // direct-application flag for the given material and posts the row. The caller has to be
    // standing on the right row.
    TRxMemoryData* t = RxMemoryData;
    Valores valores;
    const QString ordens = comum::ordensVinculadas(Memo_OrdemCompra->Lines(), valores);
    // These two binds follow those of the orders, and EMPRESA has to stay last, because the
    // requisition branch drops it with pop_back.
    valores.emplace_back(QStringLiteral("MATERIAL"), Variant(material));
    valores.emplace_back(QStringLiteral("EMPRESA"), Variant(CodigoEmpresa));
    // The refresh of every row reads the company's warehouses from the table, a single row's
    // change from the view of the warehouses the user may use.
    const QString almoxarifados = todasAsLinhas ? QStringLiteral("KORVEL_MAT.ALMOXARIFADO") : QStringLiteral("KORVEL_MAT.V_ALMOXARIFADO");
    // Three sources, by precedence: a direct order's own item, the requisition behind a common
    // order, and the material's registration when no order is linked. In the direct query, type
    // 'A' gives 1, 'E' gives 0 and other values fall back to the material's flag. The outer join
    // keeps a material that is not on the orders, which then also uses its own flag.
    std::unique_ptr<TQuery> q;
    if (!ordens.isEmpty() && ordemCompraDireta == 1) {
        // A direct order says how its item is spent.
        q = abre({QStringLiteral("SELECT CASE X.TIPO_APLICACAO WHEN 'A' THEN 1 WHEN 'E' THEN 0 ELSE NVL(M.APLICACAO_DIRETA, 0) END APLICACAO_DIRETA,"),
                  QStringLiteral("       M.CODIGO_ALMOXARIFADO"),
                  QStringLiteral("  FROM (SELECT I.CODIGO_MATERIAL, I.TIPO_APLICACAO FROM KORVEL_MAT.ITEM_COMPRA I"),
                  QStringLiteral("         WHERE I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA IN (") + ordens + QStringLiteral(")) X,"),
                  QStringLiteral("       KORVEL_MAT.MATERIAL M, ") + almoxarifados + QStringLiteral(" A"),
                  QStringLiteral(" WHERE X.CODIGO_MATERIAL(+) = M.CODIGO_MATERIAL"),
                  QStringLiteral("   AND A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO AND A.CODIGO_EMPRESA = :EMPRESA"),
                  QStringLiteral("   AND M.CODIGO_MATERIAL = :MATERIAL")},
                 valores);
    } else if (!ordens.isEmpty()) {
        // An order through a requisition: the requisition's use and warehouse.
        valores.pop_back();
        // This query has no :EMPRESA, hence the bind removed above. A material that is not on the
        // orders keeps its own flag; one that is gets 1 only for requisition type 2, so an item
        // with no requisition gets 0. Only the first record is read below, so the ORDER BY makes
        // the lowest requisition id decide; Oracle sorts nulls last, which puts items without a
        // requisition after the others.
        q = abre({QStringLiteral("SELECT CASE WHEN X.CODIGO_MATERIAL IS NULL THEN NVL(M.APLICACAO_DIRETA, 0)"),
                  QStringLiteral("            WHEN X.TIPO = 2 THEN 1 ELSE 0 END APLICACAO_DIRETA,"),
                  QStringLiteral("       NVL(X.CODIGO_ALMOXARIFADO, M.CODIGO_ALMOXARIFADO) CODIGO_ALMOXARIFADO"),
                  QStringLiteral("  FROM (SELECT I.CODIGO_MATERIAL, S.TIPO, S.CODIGO_ALMOXARIFADO, S.ID_SOLICITACAO_COMPRA"),
                  QStringLiteral("          FROM KORVEL_MAT.ITEM_COMPRA I, KORVEL_MAT.SOLICITACAO_COMPRA S"),
                  QStringLiteral("         WHERE S.ID_ITEM_COMPRA(+) = I.ID_ITEM_COMPRA"),
                  QStringLiteral("           AND I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA IN (") + ordens + QStringLiteral(")) X,"),
                  QStringLiteral("       KORVEL_MAT.MATERIAL M"),
                  QStringLiteral(" WHERE X.CODIGO_MATERIAL(+) = M.CODIGO_MATERIAL AND M.CODIGO_MATERIAL = :MATERIAL"),
                  QStringLiteral(" ORDER BY X.ID_SOLICITACAO_COMPRA")},
                 valores);
    } else {
        // Finds a record only if the material's registered warehouse belongs to this company in
        // the chosen table or view.
        q = abre({QStringLiteral("SELECT NVL(M.APLICACAO_DIRETA, 0) APLICACAO_DIRETA, M.CODIGO_ALMOXARIFADO"),
                  QStringLiteral("  FROM KORVEL_MAT.MATERIAL M, ") + almoxarifados + QStringLiteral(" A"),
                  QStringLiteral(" WHERE A.CODIGO_ALMOXARIFADO = M.CODIGO_ALMOXARIFADO AND A.CODIGO_EMPRESA = :EMPRESA"),
                  QStringLiteral("   AND M.CODIGO_MATERIAL = :MATERIAL")},
                 {{QStringLiteral("MATERIAL"), Variant(material)}, {QStringLiteral("EMPRESA"), Variant(CodigoEmpresa)}});
        // Reached when the registered warehouse is not one of this company's. This query has no
        // join that could drop the material, so it returns a record for any registered one. With
        // stock in warehouses 7 and 12 of the company, MIN picks 7.
        if (q->IsEmpty())
            // The lowest warehouse of the company (or of none) holding stock of the material, else its own.
            q = abre({QStringLiteral("SELECT NVL(M.APLICACAO_DIRETA, 0) APLICACAO_DIRETA,"),
                      QStringLiteral("       NVL((SELECT MIN(E.CODIGO_ALMOXARIFADO) FROM KORVEL_MAT.ESTOQUE E, KORVEL_MAT.V_ALMOXARIFADO A"),
                      QStringLiteral("             WHERE E.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"),
                      QStringLiteral("               AND (A.CODIGO_EMPRESA = :EMPRESA OR A.CODIGO_EMPRESA IS NULL)),"),
                      QStringLiteral("           M.CODIGO_ALMOXARIFADO) CODIGO_ALMOXARIFADO"),
                      QStringLiteral("  FROM KORVEL_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = :MATERIAL")},
                     {{QStringLiteral("MATERIAL"), Variant(material)}, {QStringLiteral("EMPRESA"), Variant(CodigoEmpresa)}});
    }
    editaItem();
    // No record gives warehouse 0 and no direct application, so values left from the row's
    // previous material are overwritten in any case.
    t->FieldByName(QStringLiteral("CodigoAlmoxarifado"))->SetAsFloat(q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("CODIGO_ALMOXARIFADO"))->AsFloat());
    t->FieldByName(QStringLiteral("AplicacaoDireta"))->SetAsInteger(q->IsEmpty() ? 0 : int(q->FieldByName(QStringLiteral("APLICACAO_DIRETA"))->AsInteger()));
    postaItem();
}

// --- cost shares from the linked orders -----------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::rateioDasOrdens(double material, bool direta)
{
    // Appends one cost share per account and cost object for the current row of RxMemoryData. The
    // caller positions that row and checks for existing shares, since nothing here looks for
    // shares already appended.
    Valores valores;
    const QString ordens = comum::ordensVinculadas(Memo_OrdemCompra->Lines(), valores);
    // No linked order means nothing to propose; it also keeps an empty IN () out of the SQL.
    if (ordens.isEmpty())
        return;
    // Both versions of the query use the same binds and return the same column names, so the code
    // below does not depend on direta. With direta the values come from the cost lines of the
    // order items; without it, from the item totals, grouped by the requisition's account and cost
    // object.
    valores.emplace_back(QStringLiteral("CODIGO_MATERIAL"), Variant(material));
    // The value of the material on the orders by account and cost object.
    auto q = abre(direta ? QStringList{QStringLiteral("SELECT C.CODIGO_EMPENHO, E.DESCRICAO DESCRICAO_EMPENHO, C.CODIGO_OBJETO_CUSTO,"),
                                       QStringLiteral("       O.DESCRICAO DESCRICAO_OBJETO, SUM(C.VALOR) VALOR"),
                                       QStringLiteral("  FROM KORVEL_MAT.ITEM_COMPRA_CUSTO C, KORVEL_MAT.ITEM_COMPRA I, KORVEL_GER.EMPENHO E,"),
                                       QStringLiteral("       KORVEL_GER.OBJETO_CUSTO O"),
                                       QStringLiteral(" WHERE I.ID_ITEM_COMPRA = C.ID_ITEM_COMPRA AND I.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
                                       QStringLiteral("   AND I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA IN (") + ordens + QStringLiteral(")"),
                                       QStringLiteral("   AND E.CODIGO_EMPENHO(+) = C.CODIGO_EMPENHO AND O.CODIGO_OBJETO_CUSTO(+) = C.CODIGO_OBJETO_CUSTO"),
                                       QStringLiteral(" GROUP BY C.CODIGO_EMPENHO, E.DESCRICAO, C.CODIGO_OBJETO_CUSTO, O.DESCRICAO"),
                                       QStringLiteral(" ORDER BY 1, 3")}
                         : QStringList{QStringLiteral("SELECT S.CODIGO_EMPENHO, E.DESCRICAO DESCRICAO_EMPENHO, S.CODIGO_OBJETO_CUSTO,"),
                                       QStringLiteral("       O.DESCRICAO DESCRICAO_OBJETO, SUM(I.VALOR_TOTAL) VALOR"),
                                       QStringLiteral("  FROM KORVEL_MAT.ITEM_COMPRA I, KORVEL_MAT.SOLICITACAO_COMPRA S, KORVEL_GER.EMPENHO E,"),
                                       QStringLiteral("       KORVEL_GER.OBJETO_CUSTO O"),
                                       QStringLiteral(" WHERE S.ID_ITEM_COMPRA(+) = I.ID_ITEM_COMPRA AND I.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
                                       QStringLiteral("   AND I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA IN (") + ordens + QStringLiteral(")"),
                                       QStringLiteral("   AND E.CODIGO_EMPENHO(+) = S.CODIGO_EMPENHO AND O.CODIGO_OBJETO_CUSTO(+) = S.CODIGO_OBJETO_CUSTO"),
                                       QStringLiteral(" GROUP BY S.CODIGO_EMPENHO, E.DESCRICAO, S.CODIGO_OBJETO_CUSTO, O.DESCRICAO"),
                                       QStringLiteral(" ORDER BY 1, 3")},
                  valores);
    // The query is read twice: the first pass adds up the total, because no group's share can be
    // known before all the values have been seen.
    Valor total;
    for (q->First(); !q->Eof(); q->Next())
        total += Valor::De(q->FieldByName(QStringLiteral("VALOR")));
    // Covers both an empty result and values that add up to zero, and so keeps the division below
    // from having a zero divisor.
    if (total.Zero())
        return;
    TRxMemoryData* t = RxMemoryData;
    TRxMemoryData* d = RxMDistribuicaoCusto;
    // Applies a share to one amount of the item row and rounds to two decimals. Each component is
    // rounded on its own before they are combined.
    auto r = [t](const Valor& rateio, const char* campo) {
        return (rateio * Valor::De(t->FieldByName(QString::fromLatin1(campo)))).ArredondaPar(2);
    };
    for (q->First(); !q->Eof(); q->Next()) {
        // The order values serve only as proportions. Groups worth 300 and 100 give 0.75 and 0.25,
        // whatever the invoice item itself is worth.
        const Valor rateio = Valor::De(q->FieldByName(QStringLiteral("VALOR"))) / total;
        d->Append();
        d->FieldByName(QStringLiteral("Valor"))->SetAsFloat(0);
        // id_item ties the share to its item row, so two rows with the same material keep separate
        // shares.
        d->FieldByName(QStringLiteral("id_item"))->SetValue(t->FieldByName(QStringLiteral("id_item"))->Value());
        // Written as a whole number without decimals, the same form
        // propoeDistribuicaoCustoMaterial uses in its filter.
        d->FieldByName(QStringLiteral("ProdutoPara"))->SetAsString(QString::number(qint64(material)));
        d->FieldByName(QStringLiteral("CodigoAlmoxarifado"))->SetValue(t->FieldByName(QStringLiteral("CodigoAlmoxarifado"))->Value());
        d->FieldByName(QStringLiteral("CodigoContaContabil"))->SetValue(q->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->Value());
        d->FieldByName(QStringLiteral("ContaContabil"))->SetValue(q->FieldByName(QStringLiteral("DESCRICAO_EMPENHO"))->Value());
        // Only a positive code is copied; for an order without a cost object the field stays as
        // Append left it.
        if (q->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->AsFloat() > 0)
            d->FieldByName(QStringLiteral("CodigoObjetoCusto"))->SetAsString(q->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->AsString());
        d->FieldByName(QStringLiteral("ObjetoCusto"))->SetValue(q->FieldByName(QStringLiteral("DESCRICAO_OBJETO"))->Value());
        // The share covers the net cost: product minus discount plus expenses plus freight. With
        // 1000, 100, 20 and 40, a share of 0.75 gives 750 - 75 + 15 + 30 = 720 and one of 0.25
        // gives 240, together the item's 960.
        d->FieldByName(QStringLiteral("Valor"))
            ->SetValue((r(rateio, "ProdutoValor") - r(rateio, "DescontoItem") + r(rateio, "DespesasAcessorias") + r(rateio, "ValorFrete")).AsVariant());
        d->Post();
    }
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::propoeDistribuicaoCustoMaterial(double material)
{
    TRxMemoryData* d = RxMDistribuicaoCusto;
    // The filter makes IsEmpty below answer for this material alone. It is left on when the method
    // returns, so the grid goes on showing only this material's shares.
    d->SetFilter(QStringLiteral("ProdutoPara = ") + QString::number(qint64(material)));
    d->SetFiltered(true);
    // Shares that exist are kept, whether proposed earlier or typed by the clerk, so calling this
    // again does not duplicate them.
    if (!d->IsEmpty())
        return;
    // Passing false takes the shares through the requisitions behind the orders.
    rateioDasOrdens(material, false);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::propoeDistribuicaoCusto()
{
    TRxMemoryData* d = RxMDistribuicaoCusto;
    // The filter has to come off first: with one left by the material button, IsEmpty could report
    // no shares while other materials have some. A single existing share stops the whole proposal.
    d->SetFiltered(false);
    if (!d->IsEmpty())
        return;
    if (!MultiCte_CONTA.trimmed().isEmpty()) {
        // Driven by the multi-CT-e import, where no clerk distributes: the import's own account
        // and cost object take each direct-application item's value.
        TRxMemoryData* t = RxMemoryData;
        // Walks the item table with its own cursor, so the current row is no longer the one the
        // caller left.
        for (t->First(); !t->Eof(); t->Next()) {
            if (t->FieldByName(QStringLiteral("AplicacaoDireta"))->AsInteger() != 1)
                continue;
            d->Append();
            // The three fields that tie a share to its item are copied from the row as they stand,
            // so they must have the same names in both tables.
            for (const char* c : {"id_item", "ProdutoPara", "CodigoAlmoxarifado"})
                d->FieldByName(QString::fromLatin1(c))->SetValue(t->FieldByName(QString::fromLatin1(c))->Value());
            d->FieldByName(QStringLiteral("CodigoContaContabil"))->SetAsString(MultiCte_CONTA.trimmed());
            if (MultiCte_OBJETO_CUSTO > 0)
                d->FieldByName(QStringLiteral("CodigoObjetoCusto"))->SetAsString(QString::number(qint64(MultiCte_OBJETO_CUSTO)));
            // The item's whole net value goes into one share, so no proportions are worked out
            // here.
            d->FieldByName(QStringLiteral("Valor"))->SetValue(Valor::De(t->FieldByName(QStringLiteral("ProdutoValorLiquido"))).ArredondaPar(2).AsVariant());
            d->Post();
        }
        // The import's account takes precedence: linked orders are not consulted even if there are
        // some.
        return;
    }
    // Without linked orders there is nothing to derive proportions from, and the shares are left
    // for the clerk.
    if (Memo_OrdemCompra->Text().trimmed().isEmpty())
        return;
    TRxMemoryData* t = RxMemoryData;
    for (t->First(); !t->Eof(); t->Next()) {
        if (t->FieldByName(QStringLiteral("AplicacaoDireta"))->AsInteger() != 1)
            continue;
        // rateioDasOrdens reads the amounts from the row the loop stands on, so this call depends
        // on the cursor as much as on the material passed.
        const double material = double(comum::inteiroDistribuicao(t->FieldByName(QStringLiteral("ProdutoPara"))->AsString()));
        // The kind of the orders decides where the proportions come from, so
        // verificaOrdemCompraDireta must have run for the present list.
        rateioDasOrdens(material, ordemCompraDireta == 1);
        d->SetFiltered(false);
    }
}

} // namespace korvel::xml_import
