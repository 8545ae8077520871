// The invoice detail form's datasets: the statements of its grids, look-ups and checks, with the
// update objects of those the clerk edits in place.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"

#include "platform/data/query.h"
#include "platform/ui/timers.h"

namespace korvel::invoices {

using namespace korvel::ui;

namespace {
namespace nota_entrada_detalhe_novo_consultas_local {

// Builds a query under the given owner and returns it unopened, with its parameters unset, so the
// code that uses it binds them and then opens or executes it. Each list element becomes one line
// of the SQL text. Literals that follow each other without a comma are joined by the compiler and
// count as a single line, so such pieces need their own space at the joint. An empty list gives a
// query with no statement at all.
TQuery* consulta(QObject* owner, const QString& name, std::initializer_list<const char*> linhas)
{
    auto* q = new TQuery(owner);
    // The object name repeats the member's name in the calls below, so a lookup by name finds the
    // same object as the pointer does.
    q->setObjectName(name);
    // The same database name is set again by hand on the two stored procedures, which this helper
    // does not build; a change here has to be made there too, or they would run against another
    // connection.
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    // The statements hold accented text, such as 'Nota Saída' in the related-document types, so
    // the literals are read as UTF-8. Read as Latin-1, the two bytes of "í" would turn into two
    // wrong characters.
    for (const char* l : linhas)
        q->SQL().Add(QString::fromUtf8(l));
    return q;
}

// Wraps a dataset in the data source that visual controls bind to. The dataset pointer is taken as
// it stands at the call, so the query must already have been created; assigning a new query to the
// member later would leave the source on the old one.
TDataSource* fonte(QObject* owner, const QString& name, TDataSet* ds)
{
    auto* s = new TDataSource(owner);
    s->setObjectName(name);
    s->SetDataSet(ds);
    return s;
}

// A dataset that writes through its update object with cached updates.
TUpdateSQL* atualizacao(TQuery* q, const QString& name, const char* insert, const char* modify, const char* remove)
{
    // The update object takes the query's own parent, so it sits beside the query under the form
    // and not beneath it. The query is dereferenced here, which is why each call comes after the
    // line that creates its query.
    auto* u = new TUpdateSQL(q->parent());
    u->setObjectName(name);
    u->InsertSQL().Add(QString::fromUtf8(insert));
    u->ModifySQL().Add(QString::fromUtf8(modify));
    u->DeleteSQL().Add(QString::fromUtf8(remove));
    // With cached updates, edits, inserts and deletes stay in memory until they are applied. Until
    // then other queries on the same table, such as the totals and counts below, still see the old
    // rows.
    q->SetCachedUpdates(true);
    // On applying, each changed row runs one of the three statements. This is what lets a dataset
    // that reads a join or a view be edited: the SELECT may span several tables while the
    // statements write to just one.
    q->SetUpdateObject(u);
    return u;
}

} // namespace nota_entrada_detalhe_novo_consultas_local
} // namespace

// The items and their taxes.
void TF_Nota_Entrada_Detalhe_Novo::criaConsultasItens()
{
    // The outer join keeps an item whose material code is null or unknown; its description and
    // unit simply come back null. Those two columns belong to MATERIAL and are for display, so the
    // update object below does not write them. Ordering by the item key keeps the rows in a stable
    // order when the grid is reopened.
    Q_Item_Entrada = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_Item_Entrada"), {
        "SELECT /*PRG #1754*/ I.*, M.NOME DESCRICAO_MATERIAL, M.CODIGO_UNIDADE_MEDIDA",
        "  FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.MATERIAL M",
        " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "   AND M.CODIGO_MATERIAL(+) = I.CODIGO_MATERIAL",
        " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA"});
    // The OLD_ prefix binds the value the field had when it was read, so the row is still found if
    // the key was changed in memory. The update writes six columns only: an edit to another column
    // that I.* brings in is not sent to the database. To make a further column editable, add it to
    // both the INSERT and the UPDATE.
    Upd_Item_Entrada = nota_entrada_detalhe_novo_consultas_local::atualizacao(Q_Item_Entrada, QStringLiteral("Upd_Item_Entrada"),
        "INSERT /*PRG #1754*/ INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE, VALOR_UNITARIO, VALOR_MERCADORIA, VALOR_DESCONTO_ITEM, VALOR_TOTAL) VALUES (:SEQUENCIAL_ITEM_ENTRADA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_MATERIAL, :QUANTIDADE, :VALOR_UNITARIO, :VALOR_MERCADORIA, :VALOR_DESCONTO_ITEM, :VALOR_TOTAL)",
        "UPDATE /*PRG #1754*/ KORVEL_MAT.ITEM_ENTRADA SET CODIGO_MATERIAL = :CODIGO_MATERIAL, QUANTIDADE = :QUANTIDADE, VALOR_UNITARIO = :VALOR_UNITARIO, VALOR_MERCADORIA = :VALOR_MERCADORIA, VALOR_DESCONTO_ITEM = :VALOR_DESCONTO_ITEM, VALOR_TOTAL = :VALOR_TOTAL WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA",
        "DELETE /*PRG #1754*/ FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA");
    DS_Item_Entrada = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_Item_Entrada"), Q_Item_Entrada);
    // The item amounts read as the header's: grouped, with their decimals.
    Q_Item_Entrada->AfterOpen = [](TDataSet* ds) {
        // Pairs one display mask with the fields that use it. The initializer list does not own
        // its names, it only refers to an array behind it; that array lives as long as the table
        // below because the table is initialised directly with braces. A Formato filled from a
        // temporary list elsewhere would be left dangling.
        struct Formato {
            const char* formato;
            std::initializer_list<const char*> campos;
        };
        // Static, so the table is built at the first open and reused at later ones. The masks
        // differ in grouping and decimals: 1234.5 shows as 1,234.50 with "###,###,##0.00" or
        // ",0.00", as 1234.50 with "#0.00" and as 1,234.5000 with ",0.0000", using the separators
        // of the locale. QUANTIDADE and VALOR_UNITARIO are in no group and keep their default
        // display.
        static const Formato formatos[] = {
            {"###,###,##0.00",
             {"VALOR_TOTAL", "VALOR_IPI", "VALOR_MERCADORIA", "ICMS", "IPI", "PERCENTUAL_DESCONTO", "PERCENTUAL_ACRESCIMO",
              "VALOR_DESCONTO", "VALOR_ACRESCIMO", "VALOR_BASE_DEPRECIACAO_BEM", "VALOR_DEPRECIACAO_ACUMULADA",
              "BASE_CALCULO_ICMS_ST", "VALOR_ICMS_ST", "VALOR_ICMS_NFE", "BASE_CALCULO_ICMS", "VALOR_FRETE", "VALOR_IPI_NFE",
              "BASE_CALCULO_IPI", "BASE_CALCULO_COFINS", "VALOR_PIS_NFE", "VALOR_COFINS_NFE", "BASE_CALCULO_PIS",
              "BASE_CALCULO_ISS", "VALOR_ISS", "DESPESAS_ACESSORIAS", "DESPESAS_ADUANEIRAS", "IOF", "BASE_CALCULO_IMPORTACAO",
              "VALOR_IMPOSTO_IMPORTACAO", "BASE_CALCULO_ICMS_ST_RETIDO", "DESCONTO_NOTA", "VALOR_ICMS_ST_RETIDO",
              "IMPRIME_OBS_VALOR_ICMS", "IMPRIME_OBS_BASE_CALCULO_ICMS", "DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_INICIO",
              "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_VALOR_COMBATE_POBREZA", "BASE_DIFERENCIAL_ALIQUOTA", "DIFERENCIAL_ALIQUOTA",
              "VALOR_DESONERACAO", "VALOR_ICMS_DESTACADO_NFE", "VALOR_DIFERENCIAL_ALIQUOTA"}},
            {"#0.00",
             {"ALIQUOTA_ICMS_ST", "CREDITO_PRESUMIDO_PIS_COFINS", "ALIQUOTA_ICMS_INTERNO", "ALIQUOTA_ISS", "ALIQUOTA_ICMS_ST_RETIDO",
              "ALIQUOTA_RED_ICMS_ST_RETIDO", "IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_ALIQUOTA_REDUCAO",
              "IMPORT_VALOR_ADICIONAL_RENOV", "DIFAL_ALIQUOTA_ICMS_DESTINO", "DIFAL_PERCENTUAL_PARTILHA",
              "DIFAL_ALIQUOTA_REDUCAO_DESTINO", "DIFAL_ALIQUOTA_INTERESTADUAL", "DIFAL_PERCENTUAL_POBREZA", "ALIQUOTA_DESONERACAO",
              "ALIQUOTA_ESTADO_ORIGEM"}},
            {",0.00", {"PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM", "TAXA_DEPRECIACAO_BEM", "VALOR_ORIGINAL_CIAP_BEM"}},
            {"###,###,##0.0000", {"QUANTIDADE_CONVERSAO", "REDUCAO_ICMS", "ALIQUOTA_REDUCAO_ICMS_ST"}},
            {",0.0000", {"QUANTIDADE_UND", "ICMS_DIFERIDO"}},
            {"#0.0000", {"ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS"}},
        };
        // Runs after each open, when the fields of the result are there to be found. A listed name
        // that the result lacks gives a null field and is skipped, so the list may name more
        // columns than the table has, but a misspelt name also passes silently. Were a name put in
        // two groups, the later group would win. Only the display changes, not the stored value.
        for (const Formato& f : formatos)
            for (const char* campo : f.campos)
                if (TField* field = ds->FindField(QString::fromLatin1(campo)))
                    field->SetDisplayFormat(QString::fromLatin1(f.formato));
    };
    // Gives no row for an unknown material and possibly a null flag for a known one, so a caller
    // has to allow for both cases.
    Q_VerificaLoteValidade = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_VerificaLoteValidade"), {
        "SELECT /*PRG #1754*/ M.UTILIZA_LOTE_VALIDADE FROM KORVEL_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL"});
    // An aggregate without GROUP BY returns one row even for an invoice with no items: QTDE is
    // then 0 but VALOR_TOTAL is null, since the inner NVL only replaces null amounts of existing
    // items. Items of 100, null and 50 give QTDE 3 and VALOR_TOTAL 150.
    Q_ItemNota = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_ItemNota"), {
        "SELECT /*PRG #1754*/ COUNT(*) QTDE, SUM(NVL(I.VALOR_TOTAL, 0)) VALOR_TOTAL FROM KORVEL_MAT.ITEM_ENTRADA I",
        " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"});
    // An existence check: it yields a bare 1 for each matching order item, so what counts is
    // whether the result is empty. It goes from the invoice to its return bulletins, on to their
    // items and the order items behind them, and keeps those with modo_embarque 'L'. The pieces
    // are joined into one SQL line, hence the space at the end of each.
    Q_ItemPedidoBO = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_ItemPedidoBO"), {
        "SELECT 1 FROM KORVEL_VEN.boletim_ocorrencia_dev bo, KORVEL_VEN.boletim_ocorrencia_dev_item boi, KORVEL_VEN.pedido pd, "
        "KORVEL_VEN.item_pedido ip WHERE bo.sequencial_nota_entrada = :sequencial_nota_entrada AND bo.id_boletim_ocorrencia_dev = "
        "boi.id_boletim_ocorrencia_dev AND bo.sequencial_pedido = pd.sequencial_pedido AND pd.sequencial_pedido = ip.sequencial_pedido "
        "AND boi.sequencial_item_pedido = ip.sequencial_item_pedido AND ip.modo_embarque = 'L'"});
    // To be executed, not opened. It writes straight to the table, past the cached rows of
    // Q_Item_Entrada, so that dataset goes on showing the old total until it is read again.
    Q_Atualiza_Item = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_Atualiza_Item"), {
        "UPDATE /*PRG #1754*/ KORVEL_MAT.ITEM_ENTRADA SET VALOR_TOTAL = :VALOR_TOTAL WHERE SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"});
    // A stored procedure is a different class from a query, so owner, name and database are set
    // here one by one. Its parameters are left for the code that calls it.
    SP_CalculoIcms = new TStoredProc(this);
    SP_CalculoIcms->setObjectName(QStringLiteral("SP_CalculoIcms"));
    SP_CalculoIcms->SetDatabaseName(QStringLiteral("Data_Base"));
    SP_CalculoIcms->SetStoredProcName(QStringLiteral("KORVEL_MAT.PKG_NOTA_ENTRADA.CALCULOICMS"));

    // Reads a view, while the update object below writes to the table TRIBUTACAO_ENTRADA. NVL
    // makes a null FRETE count as 0, so :FRETE = 0 shows rows holding null or 0, and :FRETE = 1
    // only those holding 1. A null :FRETE matches nothing, so the parameter has to be set before
    // opening.
    Q_Grid_Tributacao = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_Grid_Tributacao"), {
        "SELECT /*PRG #1754*/ T.* FROM KORVEL_MAT.V_TRIBUTACAO_ENTRADA T",
        " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "   AND NVL(T.RETENCAO_FONTE, 0) = 0 AND NVL(T.FRETE, 0) = :FRETE",
        " ORDER BY T.SEQUENCIAL_TRIBUTACAO_ENTRADA"});
    // FRETE, ORIGEM and the invoice key are written only on insert; the update leaves them alone.
    // A new row therefore needs the FRETE value the grid is filtered by, or it vanishes from the
    // grid at the next open.
    UpdateSQL1 = nota_entrada_detalhe_novo_consultas_local::atualizacao(Q_Grid_Tributacao, QStringLiteral("UpdateSQL1"),
        "INSERT /*PRG #1754*/ INTO KORVEL_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, ISENTAS, OUTRAS, FRETE, ORIGEM) VALUES (:SEQUENCIAL_TRIBUTACAO_ENTRADA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_NATUREZA_OPERACAO, :CODIGO_TIPO_IMPOSTO, :BASE_CALCULO, :ALIQUOTA, :IMPOSTO_CREDITADO, :ISENTAS, :OUTRAS, :FRETE, :ORIGEM)",
        "UPDATE /*PRG #1754*/ KORVEL_MAT.TRIBUTACAO_ENTRADA SET CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO, BASE_CALCULO = :BASE_CALCULO, ALIQUOTA = :ALIQUOTA, IMPOSTO_CREDITADO = :IMPOSTO_CREDITADO, ISENTAS = :ISENTAS, OUTRAS = :OUTRAS WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA",
        "DELETE /*PRG #1754*/ FROM KORVEL_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA");
    DS_Grid_Tributacao = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_Grid_Tributacao"), Q_Grid_Tributacao);
    // The counterpart of Q_Grid_Tributacao: it shows the taxes whose type has RETENCAO_FONTE = 1.
    // A type without a country fits every country, because NVL replaces it with the parameter
    // itself; a type with country 1 appears for :CODIGO_PAIS = 1 and not for 2. A null
    // :CODIGO_PAIS returns no rows, since null never equals null. The inner join also drops a row
    // that has no tax type.
    Q_Outra_Tributacao = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_Outra_Tributacao"), {
        "SELECT /*PRG #1754*/ T.*, TI.DESCRICAO DESCRICAO_IMPOSTO FROM KORVEL_MAT.V_TRIBUTACAO_ENTRADA T, KORVEL_FIS.TIPO_IMPOSTO TI",
        " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "   AND TI.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO",
        "   AND NVL(TI.RETENCAO_FONTE, 0) = 1 AND NVL(TI.CODIGO_PAIS, :CODIGO_PAIS) = :CODIGO_PAIS",
        "   AND NVL(T.FRETE, 0) = :FRETE"});
    // Writes to the same table as UpdateSQL1 but without CODIGO_NATUREZA_OPERACAO, ISENTAS and
    // OUTRAS, so on insert those columns are left to the database. DESCRICAO_IMPOSTO comes from
    // the tax type and is not written.
    Upd_Outra_Tributacao = nota_entrada_detalhe_novo_consultas_local::atualizacao(Q_Outra_Tributacao, QStringLiteral("Upd_Outra_Tributacao"),
        "INSERT /*PRG #1754*/ INTO KORVEL_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, FRETE, ORIGEM) VALUES (:SEQUENCIAL_TRIBUTACAO_ENTRADA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_TIPO_IMPOSTO, :BASE_CALCULO, :ALIQUOTA, :IMPOSTO_CREDITADO, :FRETE, :ORIGEM)",
        "UPDATE /*PRG #1754*/ KORVEL_MAT.TRIBUTACAO_ENTRADA SET CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO, BASE_CALCULO = :BASE_CALCULO, ALIQUOTA = :ALIQUOTA, IMPOSTO_CREDITADO = :IMPOSTO_CREDITADO WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA",
        "DELETE /*PRG #1754*/ FROM KORVEL_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA");
    DS_Outra_Tributacao = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_Outra_Tributacao"), Q_Outra_Tributacao);

    // The parameter is compared with sequencial_nota_frete, not with the column of its own name:
    // it carries the key of the freight invoice. The N and F columns describe the other side, the
    // invoice linked to that freight and its supplier.
    Q_Frete_Nota = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_Frete_Nota"), {
        "select /*PRG #1754*/ a.*, N.nota_entrada, N.Serie, N.Especie, N.Data_entrada, N.valor_total, F.Razao_Social, F.codigo_fornecedor from KORVEL_MAT.frete_nota_entrada a, KORVEL_MAT.nota_entrada N, KORVEL_MAT.fornecedor F where a.sequencial_nota_frete = :sequencial_nota_entrada and N.sequencial_nota_entrada = a.sequencial_nota_entrada and F.codigo_fornecedor = N.codigo_fornecedor"});
    // Both links must be filled on a new row: SEQUENCIAL_NOTA_FRETE with the freight invoice the
    // query filters by, SEQUENCIAL_NOTA_ENTRADA with the invoice linked to it. Swapping them would
    // keep the row out of this dataset.
    Upd_Frete_Nota = nota_entrada_detalhe_novo_consultas_local::atualizacao(Q_Frete_Nota, QStringLiteral("Upd_Frete_Nota"),
        "insert into KORVEL_MAT.frete_nota_entrada (SEQUENCIAL_FRETE_NOTA_ENTRADA, SEQUENCIAL_NOTA_FRETE, SEQUENCIAL_NOTA_ENTRADA) values (:SEQUENCIAL_FRETE_NOTA_ENTRADA, :SEQUENCIAL_NOTA_FRETE, :SEQUENCIAL_NOTA_ENTRADA)",
        "update KORVEL_MAT.frete_nota_entrada set SEQUENCIAL_NOTA_FRETE = :SEQUENCIAL_NOTA_FRETE, SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA where SEQUENCIAL_FRETE_NOTA_ENTRADA = :OLD_SEQUENCIAL_FRETE_NOTA_ENTRADA",
        "delete from KORVEL_MAT.frete_nota_entrada where SEQUENCIAL_FRETE_NOTA_ENTRADA = :OLD_SEQUENCIAL_FRETE_NOTA_ENTRADA");
    DS_Frete_Nota = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_Frete_Nota"), Q_Frete_Nota);
}

// The payable titles, the cost distribution, the fixed-asset history and the offset receivables.
void TF_Nota_Entrada_Detalhe_Novo::criaConsultasFinanceiro()
{
    // A title belongs to the invoice either by its own key or through a due-date row in
    // VENCIMENTOS_NOTA. Using OR with a subquery instead of a join lists a title once even when
    // both hold, or when several due-date rows point to it.
    Q_Titulo_Pagar = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_Titulo_Pagar"), {
        "SELECT /*PRG #1754*/ T.* FROM KORVEL_FIN.V_TITULO_PAGAR T",
        " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "    OR T.SEQUENCIAL_TITULO_PAGAR IN (SELECT V.SEQUENCIAL_TITULO_PAGAR FROM KORVEL_MAT.VENCIMENTOS_NOTA V",
        "                                      WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)",
        " ORDER BY T.DATA_VENCIMENTO"});
    // After insertion only number, due date and value can change; company, supplier, issue date
    // and invoice stay as first written. The delete works by title key alone, so it also removes a
    // title that is listed only through VENCIMENTOS_NOTA.
    Upd_Titulo_Pagar = nota_entrada_detalhe_novo_consultas_local::atualizacao(Q_Titulo_Pagar, QStringLiteral("Upd_Titulo_Pagar"),
        "INSERT /*PRG #1754*/ INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR_TITULO) VALUES (:SEQUENCIAL_TITULO_PAGAR, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_EMPRESA, :CODIGO_FORNECEDOR, :NUMERO_TITULO, :DATA_EMISSAO, :DATA_VENCIMENTO, :VALOR_TITULO)",
        "UPDATE /*PRG #1754*/ KORVEL_FIN.TITULO_PAGAR SET NUMERO_TITULO = :NUMERO_TITULO, DATA_VENCIMENTO = :DATA_VENCIMENTO, VALOR_TITULO = :VALOR_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR",
        "DELETE /*PRG #1754*/ FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR");
    DS_Titulo_Pagar = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_Titulo_Pagar"), Q_Titulo_Pagar);
    // Each open takes a new number from the sequence, and a number once taken is not given back,
    // even on rollback. Open it once for each new title, and close and reopen it for the next;
    // gaps in the numbering are normal.
    Q_GeraTituloPagar = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_GeraTituloPagar"), {
        "SELECT /*PRG #1754*/ KORVEL_FIN.SQ_TITULO_PAGAR.NEXTVAL SEQUENCIAL_TITULO_PAGAR FROM DUAL"});
    // Deletes at once, outside the cached updates of Q_Titulo_Pagar, which must be reopened to
    // show it. It covers only titles that carry the invoice key themselves; those reached through
    // VENCIMENTOS_NOTA stay.
    Q_ExcluirTitulos = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_ExcluirTitulos"), {
        "DELETE /*PRG #1754*/ FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"});
    // An existing invoice gives one row even when it has no carrier, so the test is on a null
    // column and not on an empty result.
    Q_VerificaTransportadora = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_VerificaTransportadora"), {
        "SELECT /*PRG #1754*/ N.SEQUENCIAL_TRANSPORTADORA FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"});
    // The commercial-agreement discount of the items of the invoice's return bulletins, which the
    // payable generation puts on the title.
    Q_TaxaDescontoContratual = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_TaxaDescontoContratual"), {
        "SELECT /*PRG #1754*/ MAX(NVL(IP.DESCONTO_CONTRATUAL, 0)) DESCONTO_CONTRATUAL FROM KORVEL_VEN.ITEM_PEDIDO IP, "
        "KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI, KORVEL_VEN.BOLETIM_OCORRENCIA_DEV B "
        "WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV "
        "AND IP.SEQUENCIAL_ITEM_PEDIDO = BI.SEQUENCIAL_ITEM_PEDIDO"});
    Q_Empenho = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_Empenho"), {
        "SELECT /*PRG #1754*/ E.CODIGO_EMPENHO, E.DESCRICAO FROM KORVEL_GER.EMPENHO E WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO"});
    // Reads the PARAMETROS table of the KORVEL_FIN schema. Q_Parametros, further down, starts from
    // the table of the same name in KORVEL_VEN, so the schema prefix matters in both.
    Q_ParametrosFinanceiro = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_ParametrosFinanceiro"), {
        "SELECT /*PRG #1754*/ P.* FROM KORVEL_FIN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"});
    SP_ComplementoTitulo = new TStoredProc(this);
    SP_ComplementoTitulo->setObjectName(QStringLiteral("SP_ComplementoTitulo"));
    SP_ComplementoTitulo->SetDatabaseName(QStringLiteral("Data_Base"));
    SP_ComplementoTitulo->SetStoredProcName(QStringLiteral("KORVEL_FIN.COMPLEMENTO_TITULO"));

    // The outer joins keep a cost line whose EMPENHO or cost object is missing, so the amounts in
    // the grid still add up to the whole distribution. The account hangs on the EMPENHO, not on
    // the cost line: without the first, CONTA and its description are null as well.
    Q_DistribuicaoCusto = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_DistribuicaoCusto"), {
        "SELECT /*PRG #1754*/ C.*, E.DESCRICAO DESCRICAO_EMPENHO, O.DESCRICAO DESCRICAO_OBJETO_CUSTO,",
        "       CC.CONTA, CC.DESCRICAO DESCRICAO_CONTA_CONTABIL",
        "  FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO C, KORVEL_GER.EMPENHO E, KORVEL_GER.OBJETO_CUSTO O, KORVEL_FIS.CONTA_CONTABIL CC",
        " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "   AND E.CODIGO_EMPENHO(+) = C.CODIGO_EMPENHO",
        "   AND O.CODIGO_OBJETO_CUSTO(+) = C.CODIGO_OBJETO_CUSTO",
        "   AND CC.ID_CONTA_CONTABIL(+) = E.ID_CONTA_CONTABIL",
        " ORDER BY C.ID_NOTA_ENTRADA_CUSTO"});
    // ORIGEM is set on insert and kept by the update, so a line that the clerk changes still shows
    // where it came from.
    Upd_DistribuicaoCusto = nota_entrada_detalhe_novo_consultas_local::atualizacao(Q_DistribuicaoCusto, QStringLiteral("Upd_DistribuicaoCusto"),
        "INSERT /*PRG #1754*/ INTO KORVEL_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR, ORIGEM) VALUES (:ID_NOTA_ENTRADA_CUSTO, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_EMPENHO, :CODIGO_OBJETO_CUSTO, :VALOR, :ORIGEM)",
        "UPDATE /*PRG #1754*/ KORVEL_MAT.NOTA_ENTRADA_CUSTO SET CODIGO_EMPENHO = :CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, VALOR = :VALOR WHERE ID_NOTA_ENTRADA_CUSTO = :OLD_ID_NOTA_ENTRADA_CUSTO",
        "DELETE /*PRG #1754*/ FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO WHERE ID_NOTA_ENTRADA_CUSTO = :OLD_ID_NOTA_ENTRADA_CUSTO");
    DS_DistribuicaoCusto = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_DistribuicaoCusto"), Q_DistribuicaoCusto);
    // Here NVL stands outside the SUM, so an invoice without cost lines gives 0 and not null,
    // unlike VALOR_TOTAL in Q_ItemNota. It adds up the table, so lines still held in the cache of
    // Q_DistribuicaoCusto are not counted until they are applied.
    Q_Total_Custo = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_Total_Custo"), {
        "SELECT /*PRG #1754*/ NVL(SUM(C.VALOR), 0) TOTAL FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO C",
        " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"});
    // Returns one row in every case; QTDE is 0 when the invoice has no line for that EMPENHO, so
    // test the value and not whether the result is empty.
    Q_validaAlteracaoDistribuicao = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_validaAlteracaoDistribuicao"), {
        "SELECT /*PRG #1754*/ COUNT(*) QTDE FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO C",
        " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND C.CODIGO_EMPENHO = :CODIGO_EMPENHO"});
    // An inner join, so an EMPENHO without an account gives an empty result, where the
    // distribution grid would show the line with null account columns.
    Q_ContaContabil = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_ContaContabil"), {
        "SELECT /*PRG #1754*/ CC.* FROM KORVEL_FIS.CONTA_CONTABIL CC, KORVEL_GER.EMPENHO E",
        " WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND CC.ID_CONTA_CONTABIL = E.ID_CONTA_CONTABIL"});

    // The outer join keeps a history row that has no asset yet; its asset code and description are
    // then null.
    Q_HistoricoEquip = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_HistoricoEquip"), {
        "SELECT /*PRG #1754*/ H.*, B.CODIGO_BEM, B.DESCRICAO DESCRICAO_BEM",
        "  FROM KORVEL_MAT.HISTORICO_NOTA_EQUIPAMENTO H, KORVEL_FIS.BEM B",
        " WHERE H.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND B.ID_BEM(+) = H.ID_BEM"});
    Upd_HistoricoEquip = nota_entrada_detalhe_novo_consultas_local::atualizacao(Q_HistoricoEquip, QStringLiteral("Upd_HistoricoEquip"),
        "INSERT /*PRG #1754*/ INTO KORVEL_MAT.HISTORICO_NOTA_EQUIPAMENTO (ID_HISTORICO_NOTA_EQUIPAMENTO, SEQUENCIAL_NOTA_ENTRADA, ID_BEM, HISTORICO) VALUES (:ID_HISTORICO_NOTA_EQUIPAMENTO, :SEQUENCIAL_NOTA_ENTRADA, :ID_BEM, :HISTORICO)",
        "UPDATE /*PRG #1754*/ KORVEL_MAT.HISTORICO_NOTA_EQUIPAMENTO SET ID_BEM = :ID_BEM, HISTORICO = :HISTORICO WHERE ID_HISTORICO_NOTA_EQUIPAMENTO = :OLD_ID_HISTORICO_NOTA_EQUIPAMENTO",
        "DELETE /*PRG #1754*/ FROM KORVEL_MAT.HISTORICO_NOTA_EQUIPAMENTO WHERE ID_HISTORICO_NOTA_EQUIPAMENTO = :OLD_ID_HISTORICO_NOTA_EQUIPAMENTO");
    DS_HistoricoEquip = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_HistoricoEquip"), Q_HistoricoEquip);

    // The inner join means an offset shows only while its receivable exists. NUMERO_TITULO,
    // DATA_VENCIMENTO and VALOR_TITULO belong to the receivable and are only read here.
    Q_Titulo_Compensacao = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_Titulo_Compensacao"), {
        "SELECT /*PRG #1754*/ C.*, R.NUMERO_TITULO, R.DATA_VENCIMENTO, R.VALOR_TITULO",
        "  FROM KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO C, KORVEL_FIN.TITULO_RECEBER R",
        " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "   AND R.SEQUENCIAL_TITULO_RECEBER = C.SEQUENCIAL_TITULO_RECEBER"});
    // A row is identified by invoice and receivable together, as there is no key column of its
    // own. The update changes only VALOR_COMPENSADO, so moving an offset to another receivable
    // takes a delete and an insert.
    Up_Titulo_Compensacao = nota_entrada_detalhe_novo_consultas_local::atualizacao(Q_Titulo_Compensacao, QStringLiteral("Up_Titulo_Compensacao"),
        "INSERT /*PRG #1754*/ INTO KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_RECEBER, VALOR_COMPENSADO) VALUES (:SEQUENCIAL_NOTA_ENTRADA, :SEQUENCIAL_TITULO_RECEBER, :VALOR_COMPENSADO)",
        "UPDATE /*PRG #1754*/ KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO SET VALOR_COMPENSADO = :VALOR_COMPENSADO WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA AND SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER",
        "DELETE /*PRG #1754*/ FROM KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA AND SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER");
    DS_Titulo_Compensacao = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_Titulo_Compensacao"), Q_Titulo_Compensacao);
}

// The invoice's links (invoices, related documents, orders, bulletins), conference and parameters.
void TF_Nota_Entrada_Detalhe_Novo::criaConsultasVinculos()
{
    // An empty list creates the object without SQL, so it has to be given a statement before it
    // can be opened. Creating it now still lets its update object and data source be attached to
    // it, and those links remain when the text is set later.
    Q_NotaEntradaInvoice = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_NotaEntradaInvoice"), {});
    Upd_NotaEntradaInvoice = nota_entrada_detalhe_novo_consultas_local::atualizacao(Q_NotaEntradaInvoice, QStringLiteral("Upd_NotaEntradaInvoice"), "", "", "");
    DS_NotaEntradaInvoice = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_NotaEntradaInvoice"), Q_NotaEntradaInvoice);
    Q_Invoice = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_Invoice"), {});

    q_DocumentosRelacionados = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("q_DocumentosRelacionados"), {});
    UPD_DocumentosRelacionados = nota_entrada_detalhe_novo_consultas_local::atualizacao(q_DocumentosRelacionados, QStringLiteral("UPD_DocumentosRelacionados"), "", "", "");
    DS_DocumentosRelacionados = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_DocumentosRelacionados"), q_DocumentosRelacionados);
    // A fixed list built from DUAL, with no table and no parameter behind it. The first SELECT
    // names the columns for the whole union, so its aliases must stay if the entries are
    // rearranged. The codes are the values to compare with; the descriptions are only for display.
    Q_TipoDocRelacionados = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_TipoDocRelacionados"), {
        "SELECT /*PRG #1754*/ 'NE' CODIGO, 'Nota Entrada' DESCRICAO FROM DUAL UNION ALL",
        "SELECT 'NS', 'Nota Saída' FROM DUAL UNION ALL",
        "SELECT 'RG', 'Recebimento de Gado' FROM DUAL UNION ALL",
        "SELECT 'NP', 'Nota Fiscal Produtor' FROM DUAL UNION ALL",
        "SELECT 'CT', 'CT-e' FROM DUAL"});
    Q_InsereNotasRomaneioRef = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_InsereNotasRomaneioRef"), {});
    // Calls the package function through a SELECT, so its answer arrives as a field of a single
    // row and is computed afresh at each open.
    Q_VerificaNotasReferenciadas = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_VerificaNotasReferenciadas"), {
        "select KORVEL_MAT.pkg_nota_entrada.verificanotareferenciada(:sequencial_nota_entrada) referenciada from dual"});

    Q_NotaEntradaAnexos = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_NotaEntradaAnexos"), {});
    UPD_NotaEntradaAnexos = nota_entrada_detalhe_novo_consultas_local::atualizacao(Q_NotaEntradaAnexos, QStringLiteral("UPD_NotaEntradaAnexos"), "", "", "");
    DS_NotaEntradaAnexos = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_NotaEntradaAnexos"), Q_NotaEntradaAnexos);

    Q_Ordem_Compra_Entregue = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_Ordem_Compra_Entregue"), {});
    Upd_Ordem_Compra_Entregue = nota_entrada_detalhe_novo_consultas_local::atualizacao(Q_Ordem_Compra_Entregue, QStringLiteral("Upd_Ordem_Compra_Entregue"), "", "", "");
    DS_Ordem_Compra_Entregue = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_Ordem_Compra_Entregue"), Q_Ordem_Compra_Entregue);
    Q_ItensOrdemCompra = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_ItensOrdemCompra"), {});
    qryOrdCompAnimais = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("qryOrdCompAnimais"), {});
    updOrdCompAnimais = nota_entrada_detalhe_novo_consultas_local::atualizacao(qryOrdCompAnimais, QStringLiteral("updOrdCompAnimais"), "", "", "");
    dsOrdCompAnimais = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("dsOrdCompAnimais"), qryOrdCompAnimais);
    // This dataset and Q_BO get a data source but no update object, so they can be shown in a grid
    // but have no statements of their own for writing changes back.
    Q_OrdemAbastecimento = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_OrdemAbastecimento"), {});
    DS_OrdemAbastecimento = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_OrdemAbastecimento"), Q_OrdemAbastecimento);
    Q_BO = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_BO"), {});
    DS_BO = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_BO"), Q_BO);
    Q_Protocolo = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_Protocolo"), {});
    // The conference and closing datasets get their statements from the closing and conference sources.
    Q_DivergenciaRecepcaoFisica = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_DivergenciaRecepcaoFisica"), {});
    DS_DivergenciaRecepcaoFisica = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_DivergenciaRecepcaoFisica"), Q_DivergenciaRecepcaoFisica);
    Q_DivergenciaRecepcaoFisicaDet = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_DivergenciaRecepcaoFisicaDet"), {});
    DS_DivergenciaRecepcaoFisicaDet = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_DivergenciaRecepcaoFisicaDet"), Q_DivergenciaRecepcaoFisicaDet);
    Q_DivergenciaCompra = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_DivergenciaCompra"), {});
    DS_DivergenciaCompra = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_DivergenciaCompra"), Q_DivergenciaCompra);
    Q_ItensOcorencias = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_ItensOcorencias"), {});
    Q_Compra = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_Compra"), {});
    Q_Divergencias = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_Divergencias"), {});
    DS_Divergencias = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_Divergencias"), Q_Divergencias);
    Q_PermissaoBaixarDivergencias = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_PermissaoBaixarDivergencias"), {});
    qryWorkflow = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("qryWorkflow"), {});
    Qr_Ressarcimento = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Qr_Ressarcimento"), {});
    // NVL turns a null flag into 0, but a company with no parameter row still gives an empty
    // result, which the reader has to treat separately.
    Q_ParametrosEDoc = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_ParametrosEDoc"), {
        "SELECT /*PRG #1754*/ NVL(CONSULTA_CHAVE_ACESSO_SEFAZ, 0) CONSULTA_CHAVE_ACESSO_SEFAZ FROM KORVEL_MAT.NOTA_ENTRADA_PARAMETROS",
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"});
    // The interval is in milliseconds, so the timer ticks every 6 seconds once enabled. It is
    // switched off explicitly because a timer of this kind starts enabled; it stays idle until
    // other code turns it on.
    TimerSefaz = new TTimer(this);
    TimerSefaz->setObjectName(QStringLiteral("TimerSefaz"));
    TimerSefaz->SetInterval(6000);
    TimerSefaz->SetEnabled(false);
    // The sales parameters lead and the financial ones are outer-joined, so a company without a
    // financial row still gets its series and species, with UTILIZA_COMPENSACAO_FINANCEIRA null. A
    // company missing from KORVEL_VEN.PARAMETROS gets no row at all, and then not even the '3.10'
    // default applies.
    Q_Parametros = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_Parametros"), {
        "SELECT /*PRG #1754*/ P.SERIE_MATERIA_PRIMA, P.ESPECIE_MATERIA_PRIMA, P.CONTROLA_NUMERACAO_NOTA,",
        "       P.SERIE_DEVOLUCAO_SAIDA, P.ESPECIE_DEVOLUCAO_SAIDA, P.SERIE_NFE_ENT_PRODUTOR_RURAL, P.ESPECIE_NFE_ENT_PRODUTOR_RURAL,",
        "       P.LIMITE_QUEBRA_PESO, NVL(p.versao_xml_nfe, '3.10') VERSAO_XML_NFE, F.UTILIZA_COMPENSACAO_FINANCEIRA",
        "  FROM KORVEL_VEN.PARAMETROS P, KORVEL_FIN.PARAMETROS F",
        " WHERE P.CODIGO_EMPRESA = :codigo_empresa",
        "   AND F.CODIGO_EMPRESA(+) = P.CODIGO_EMPRESA"});
    // NUMERO_CARTA_FRETE is the CT-e series and number put side by side: series 1 and number 234
    // give 1234, and series 001 gives the same, as the conversion drops leading zeros. Both must
    // consist of digits, or the conversion fails the query. The joins are inner, so a freight
    // letter without its CT-e or company returns nothing.
    Q_CartaFrete = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_CartaFrete"), {
        "SELECT /*PRG #1754*/ cte.id_cte CHAVE_CTE, cte.numero NUMERO_CTE, cte.valor_prestacao_servico_total VALOR_CTE,",
        "       cf.sequencial_carta_frete CHAVE_CARTA_FRETE, TO_NUMBER(cte.serie || cte.numero) NUMERO_CARTA_FRETE,",
        "       cf.valor_subcontratacao VALOR_CARTA_FRETE, e.codigo_empresa || ' - ' || e.razao_social EMPRESA_CTE",
        "  FROM KORVEL_FIS.CTE_CARTA_FRETE cf, KORVEL_FIS.CTE cte, KORVEL_FIS.EMPRESA e",
        " WHERE cf.sequencial_carta_frete = :sequencial_carta_frete",
        "   AND cte.id_cte = cf.id_cte AND e.codigo_empresa = cte.codigo_empresa"});
    DS_CartaFrete = nota_entrada_detalhe_novo_consultas_local::fonte(this, QStringLiteral("DS_CartaFrete"), Q_CartaFrete);
    // Passes the event on to the form's own method. Capturing this is sound as long as the query
    // does not outlive the form that owns it, and hooking it up here means the first open is
    // already covered.
    Q_CartaFrete->AfterOpen = [this](TDataSet* ds) { Q_CartaFreteAfterOpen(ds); };
    // The second SELECT adds an empty choice, so a state can be left blank; the CAST gives the
    // null the type of a two-letter code. UNION also removes duplicates, and Oracle sorts nulls
    // last in ascending order, so the blank comes at the end of the list.
    Q_UF = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_UF"), {
        "SELECT /*PRG #1754*/ UF FROM KORVEL_MAT.ESTADO UNION SELECT CAST(NULL AS VARCHAR2(2)) UF FROM DUAL ORDER BY 1"});
    // The first character of the version decides the range: '3.10' gives 3, which is not above 3,
    // so only the six listed codes appear, while '4.00' gives 4 and opens the whole table. A null
    // version leaves just the six. CODIGO turns 0 into 'C' and 1 into 'F' and keeps the others as
    // text, so 9 becomes '9'. The version must begin with a digit.
    Q_ModalidadeFrete = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_ModalidadeFrete"), {
        "SELECT N.CODIGO_MODALIDADE_FRETE, SUBSTR(N.CODIGO_MODALIDADE_FRETE||' - '||N.DESCRICAO,1,120) DESCRICAO, DECODE(N.CODIGO_MODALIDADE_FRETE,0,'C',1,'F',TO_CHAR(N.CODIGO_MODALIDADE_FRETE)) CODIGO FROM KORVEL_FIS.MODALIDADE_FRETE_NFE N WHERE (CODIGO_MODALIDADE_FRETE IN (0,1,2,3,4,9) or TO_NUMBER((SUBSTR(:VERSAO_XML_NFE, 1,1))) > 3)"});
    // Returns a row only if the category sets a freight type, a transport mode or both, so an
    // empty result means there is no default to apply. When there is a row, one of the two may
    // still be null.
    Q_ModalidadeTransporte = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_ModalidadeTransporte"), {
        "select sequencial_categoria_entrada, tipo_frete, id_modalidade_transporte from KORVEL_MAT.categoria_nota_entrada where ( (tipo_frete is not null) or (id_modalidade_transporte is not null) ) and sequencial_categoria_entrada = :sequencial_categoria_entrada"});
    // SERIE_FORMATADA applies the model's own mask to its default series: series '1' with mask
    // '000' gives '001'. LTRIM removes the blank that TO_CHAR keeps for the sign. The series must
    // be numeric, and a null mask gives a null result. The subquery reads the same table by
    // CODIGO, so that code has to be unique or the statement fails.
    Q_EspecieSerie = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_EspecieSerie"), {
        "SELECT E.ESPECIE_PADRAO, E.SERIE_PADRAO, (SELECT LTRIM(TO_CHAR(TO_NUMBER(EF.SERIE_PADRAO), EF.FORMATO_SERIE)) FROM KORVEL_FIS.MODELO_DOCUMENTO_EFD EF WHERE EF.CODIGO = E.CODIGO) SERIE_FORMATADA, E.FORMATO_SERIE FROM KORVEL_FIS.MODELO_DOCUMENTO_EFD E WHERE E.CODIGO = :CODIGO"});
    // Opening this runs the numbering function for the company and note type, so open it only when
    // a number is really needed. Oracle lets a function called from a SELECT change tables only in
    // an autonomous transaction, so such a change would not be undone by a rollback on the form's
    // side.
    Q_NumeroNFe = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("Q_NumeroNFe"), {
        "SELECT /*PRG #1753*/ KORVEL_MAT.GERAR_NUMERO_NFE(:CODIGO_EMPRESA,:TIPO_NOTA) NUMERO_NOTA FROM DUAL"});
    // This list and the next take no parameters, so they can be opened without any preparation and
    // do not depend on the invoice shown.
    qryTipoLigacao = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("qryTipoLigacao"), {
        "SELECT /*PRG #1754*/ T.CODIGO, T.DESCRICAO FROM KORVEL_FIS.V_TIPO_LIGACAO T ORDER BY CODIGO"});
    qryGrupoTensao = nota_entrada_detalhe_novo_consultas_local::consulta(this, QStringLiteral("qryGrupoTensao"), {
        "SELECT /*PRG #1754*/ G.CODIGO, G.DESCRICAO FROM KORVEL_FIS.V_GRUPO_TENSAO G ORDER BY CODIGO"});
}

} // namespace korvel::invoices
