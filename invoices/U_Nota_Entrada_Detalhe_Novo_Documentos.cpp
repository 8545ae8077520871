// The related-documents tab of the invoice detail form: the documents an invoice refers to, of
// one type for the whole list, listed by kind and removed one by one.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <map>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

namespace {
namespace nota_entrada_detalhe_novo_documentos_local {

// Builds one UNION ALL query from eight selects over NOTA_ENTRADA_DOCUMENTOS and runs the form's
// list of related documents on it. configuraDocumentos loads that SQL and wires the events, so it
// has to come before refrescaDocumentos, which reopens the list after a removal. Whether the list
// holds rows decides if the document type may still be changed, and the type held in MainTable
// decides which controls and grid columns show. Showing the tab opens Q_Parametros first, because
// the visibility of the freight column depends on it.
const QString kNota = QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");

// The columns every select of the list gives, with the value a select leaves them.
const std::vector<std::pair<const char*, const char*>> kColunas = {
    {"TIPO", "CAST(NULL AS VARCHAR2(30))"},
    {"ESPECIE", "CAST(NULL AS VARCHAR2(10))"},
    {"SERIE", "CAST(NULL AS VARCHAR2(10))"},
    {"NUMERO_DOCUMENTO", "CAST(NULL AS VARCHAR2(20))"},
    {"DATA_EMISSAO", "CAST(NULL AS DATE)"},
    {"DATA_ENTRADA", "CAST(NULL AS DATE)"},
    {"CLIENTE_FORNECEDOR", "CAST(NULL AS VARCHAR2(100))"},
    {"VALOR_TOTAL", "0"},
    {"ID_NOTA_ENTRADA_DOCUMENTOS", "D.ID_NOTA_ENTRADA_DOCUMENTOS"},
    {"CODIGO_FORNECEDOR", "CAST(NULL AS VARCHAR2(14))"},
    {"CODIGO_ENTIDADE", "CAST(NULL AS NUMBER(12))"},
    {"DESCRICAO_FORNECEDOR", "CAST(NULL AS VARCHAR2(100))"},
    {"DESCRICAO_NOTA", "CAST(NULL AS VARCHAR2(60))"},
    {"ID_RECEBIMENTO_GADO", "D.ID_RECEBIMENTO_GADO"},
    {"ID_NOTA_FISCAL_PRODUTOR", "D.ID_NOTA_FISCAL_PRODUTOR"},
    {"SEQUENCIAL_NOTA_ENTRADA", "D.SEQUENCIAL_NOTA_ENTRADA"},
    {"SEQUENCIAL_NOTA_SAIDA", "CAST(NULL AS NUMBER(12))"},
    {"NOTA_ENTRADA_RELACIONADA", "D.NOTA_ENTRADA_RELACIONADA"},
    {"NOTA_SAIDA_RELACIONADA", "D.NOTA_SAIDA_RELACIONADA"},
    {"SEQUENCIAL_ROMANEIO", "D.SEQUENCIAL_ROMANEIO"},
    {"VALOR_FRETE", "0"},
    {"CHAVE_ACESSO", "CAST(NULL AS VARCHAR2(44))"},
    {"VALOR_RATEIO", "0"},
    {"NP_MODELO_DOCUMENTO_FISCAL", "D.NP_MODELO_DOCUMENTO_FISCAL"},
    {"NP_ID_PROPRIEDADE_RURAL", "D.NP_ID_PROPRIEDADE_RURAL"},
    {"DESC_PROPRIEDADE_RURAL", "CAST(NULL AS VARCHAR2(100))"},
    {"NP_ID_ENTIDADE", "D.NP_ID_ENTIDADE"},
    {"ID_CTE", "D.ID_CTE"},
};

// Gives the SQL expression for the TIPO column: a row of type 'I' is shown as an inconsistency
// whatever it links, and other rows get the given label. For "Entrada" the result is
// DECODE(D.TIPO, 'I', 'Inconsistência', 'Entrada'). The text goes between SQL quotes unescaped, so
// a label must not contain an apostrophe. It is read as UTF-8, which "Saída" needs.
QString rotulo(const char* texto)
{
    return QStringLiteral("DECODE(D.TIPO, 'I', 'Inconsistência', '%1')").arg(QString::fromUtf8(texto));
}

// Builds one branch of the union. valores maps a column name to the SQL expression that replaces
// its default, de is the list of tables joined to D, and onde holds the conditions that join them.
// A name in valores that is not in kColunas is ignored without an error, so a new column has to be
// added to kColunas first.
QString select(const std::map<QString, QString>& valores, const QString& de, const QString& onde)
{
    // The loop runs over kColunas and not over valores, so each branch gives the same columns in
    // the same order. UNION ALL matches columns by position, and the typed CAST(NULL ...) defaults
    // keep the data types compatible between branches.
    QStringList colunas;
    for (const auto& [nome, padrao] : kColunas) {
        const QString n = QString::fromLatin1(nome);
        const auto it = valores.find(n);
        // The expression is followed by the column name as its alias. ESPECIE becomes "N.ESPECIE
        // ESPECIE" where a branch supplies it and "CAST(NULL AS VARCHAR2(10)) ESPECIE" where it
        // does not.
        colunas << (it != valores.end() ? it->second : QString::fromLatin1(padrao)) + QLatin1Char(' ') + n;
    }
    // The fixed text ends in a comma before de and in AND before onde, so neither may be empty; a
    // branch with no table of its own passes DUAL, whose single row leaves the number of rows
    // unchanged. The invoice filter is added here, so callers give only the conditions of their
    // own kind.
    return QStringLiteral("SELECT ") + colunas.join(QStringLiteral(", ")) + QStringLiteral(" FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS D, ") + de
           + QStringLiteral(" WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND ") + onde;
}

// The related-documents list: one select per kind of document a row links.
QStringList listaDocumentos()
{
    // Shared start of the conditions of selects 1 to 6. It leaves out rows with a typed producer
    // invoice number and rows of type 'C', which selects 7 and 8 are written for. As SQL
    // comparisons with null are not true, a row without a TIPO is left out as well. The text ends
    // in AND, so a further condition must follow it.
    const QString semProdutor = QStringLiteral("D.NP_NUMERO_NOTA_FISCAL_PRODUTOR IS NULL AND D.TIPO <> 'C' AND ");
    // Expressions common to selects 1 and 2, which differ in where the partner comes from: the
    // client or the supplier of the related invoice. The invoice number goes through TO_CHAR
    // because the column is text in the other branches, and Oracle refuses a union that mixes
    // numbers and text in one position.
    const std::map<QString, QString> entrada = {
        {QStringLiteral("TIPO"), rotulo("Entrada")},
        {QStringLiteral("ESPECIE"), QStringLiteral("N.ESPECIE")},
        {QStringLiteral("SERIE"), QStringLiteral("N.SERIE")},
        {QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("TO_CHAR(N.NOTA_ENTRADA)")},
        {QStringLiteral("DATA_EMISSAO"), QStringLiteral("N.DATA_EMISSAO")},
        {QStringLiteral("DATA_ENTRADA"), QStringLiteral("N.DATA_ENTRADA")},
        {QStringLiteral("VALOR_TOTAL"), QStringLiteral("N.VALOR_TOTAL")},
        {QStringLiteral("CHAVE_ACESSO"), QStringLiteral("NF.CHAVE_ACESSO_NFE")},
        {QStringLiteral("VALOR_RATEIO"), QStringLiteral("NVL(D.VALOR_RATEIO, 0)")},
    };
    // Takes base by value, so the shared maps entrada and produtor stay as they are and can serve
    // two selects each. Where both maps have a key, the entry of mais wins.
    auto com = [](std::map<QString, QString> base, const std::map<QString, QString>& mais) {
        for (const auto& [k, v] : mais)
            base[k] = v;
        return base;
    };
    // Inner joins decide whether a row appears in a select, while the (+) joins only add details:
    // an invoice without a NOTA_FISCAL record is still listed, with an empty access key. In select
    // 2 the freight is summed over orders that pass an EXISTS test, so an order with a freight of
    // 100 delivered by two related invoices adds 100 and not 200. That sum depends on the main
    // invoice alone and is therefore the same on each row of the select.
    QStringList selects;
    // 1. Incoming invoice of a client.
    selects << select(com(entrada, {{QStringLiteral("CLIENTE_FORNECEDOR"), QStringLiteral("CL.RAZAO_SOCIAL")},
                                    {QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("CL.CGC")}}),
                      QStringLiteral("KORVEL_MAT.NOTA_ENTRADA N, KORVEL_FIN.CLIENTE CL, KORVEL_NFE.NOTA_FISCAL NF"),
                      semProdutor + QStringLiteral("N.SEQUENCIAL_NOTA_ENTRADA = D.NOTA_ENTRADA_RELACIONADA AND CL.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
                                                   " AND NF.ID_NOTA_FISCAL(+) = N.ID_NOTA_FISCAL"));
    // 2. Incoming invoice of a supplier, with the freight of the orders its related invoices deliver.
    selects << select(com(entrada, {{QStringLiteral("CLIENTE_FORNECEDOR"), QStringLiteral("F.RAZAO_SOCIAL")},
                                    {QStringLiteral("DESCRICAO_FORNECEDOR"), QStringLiteral("F.RAZAO_SOCIAL")},
                                    {QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("F.CGC")},
                                    {QStringLiteral("VALOR_FRETE"),
                                     QStringLiteral("NVL((SELECT SUM(OC.FRETE) FROM KORVEL_MAT.ORDEM_COMPRA OC WHERE EXISTS (SELECT 1"
                                                    " FROM KORVEL_MAT.ORDEM_COMPRA_ENTREGUE E, KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS R"
                                                    " WHERE R.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA"
                                                    " AND E.SEQUENCIAL_NOTA_ENTRADA = R.NOTA_ENTRADA_RELACIONADA"
                                                    " AND E.ANO_ORDEM_COMPRA = OC.ANO_ORDEM_COMPRA AND E.NUMERO_ORDEM_COMPRA = OC.NUMERO_ORDEM_COMPRA)), 0)")}}),
                      QStringLiteral("KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.FORNECEDOR F, KORVEL_NFE.NOTA_FISCAL NF"),
                      semProdutor + QStringLiteral("N.SEQUENCIAL_NOTA_ENTRADA = D.NOTA_ENTRADA_RELACIONADA AND F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"
                                                   " AND NF.ID_NOTA_FISCAL(+) = N.ID_NOTA_FISCAL"));
    // 3. Outgoing invoice.
    selects << select({{QStringLiteral("TIPO"), rotulo("Saída")},
                       {QStringLiteral("ESPECIE"), QStringLiteral("S.ESPECIE")},
                       {QStringLiteral("SERIE"), QStringLiteral("S.SERIE")},
                       {QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("TO_CHAR(S.NOTA_SAIDA)")},
                       {QStringLiteral("DATA_EMISSAO"), QStringLiteral("S.DATA_EMISSAO")},
                       {QStringLiteral("DATA_ENTRADA"), QStringLiteral("S.DATA_EMISSAO")},
                       {QStringLiteral("CLIENTE_FORNECEDOR"), QStringLiteral("CL.RAZAO_SOCIAL")},
                       {QStringLiteral("VALOR_TOTAL"), QStringLiteral("S.VALOR_TOTAL")},
                       {QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), QStringLiteral("S.SEQUENCIAL_NOTA_SAIDA")},
                       {QStringLiteral("SEQUENCIAL_ROMANEIO"), QStringLiteral("NVL(D.SEQUENCIAL_ROMANEIO, S.SEQUENCIAL_ROMANEIO)")},
                       {QStringLiteral("CHAVE_ACESSO"), QStringLiteral("NF.CHAVE_ACESSO_NFE")},
                       {QStringLiteral("VALOR_FRETE"), QStringLiteral("NVL(P.VALOR_FRETE_PAGAR, 0)")}},
                      QStringLiteral("KORVEL_MAT.NOTA_SAIDA S, KORVEL_FIN.CLIENTE CL, KORVEL_NFE.NOTA_FISCAL NF, KORVEL_VEN.PEDIDO P"),
                      semProdutor + QStringLiteral("S.SEQUENCIAL_NOTA_SAIDA = D.NOTA_SAIDA_RELACIONADA AND CL.CODIGO_CLIENTE(+) = S.CODIGO_CLIENTE"
                                                   " AND NF.ID_NOTA_FISCAL(+) = S.ID_NOTA_FISCAL AND P.SEQUENCIAL_PEDIDO(+) = S.SEQUENCIAL_PEDIDO"));
    // 4 and 5. Producer invoice of a cattle purchase, without and with its receipt on the row.
    const std::map<QString, QString> produtor = {
        {QStringLiteral("TIPO"), rotulo("Recebimento")},
        {QStringLiteral("ESPECIE"), QStringLiteral("NP.ESPECIE")},
        {QStringLiteral("SERIE"), QStringLiteral("NP.SERIE")},
        {QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("TO_CHAR(NP.NUMERO_NOTA)")},
        {QStringLiteral("DATA_EMISSAO"), QStringLiteral("NP.DATA_EMISSAO")},
        {QStringLiteral("DATA_ENTRADA"), QStringLiteral("NP.DATA_EMISSAO")},
        {QStringLiteral("VALOR_TOTAL"), QStringLiteral("NP.VALOR_TOTAL")},
        {QStringLiteral("DESCRICAO_NOTA"), QStringLiteral("NP.NUMERO_NOTA || ' - ' || TO_CHAR(NP.DATA_EMISSAO, 'DD/MM/YYYY')")},
        {QStringLiteral("CLIENTE_FORNECEDOR"), QStringLiteral("(SELECT MIN(F.RAZAO_SOCIAL) FROM KORVEL_MAT.FORNECEDOR F WHERE F.ID_ENTIDADE = NP.ID_ENTIDADE)")},
    };
    // The row has no receipt of its own, so receipt and freight are looked up through the cattle
    // purchase order of the producer invoice. An order can have several receipts, and MIN reduces
    // them to the one value a scalar subquery may return: with receipts 41 and 57 the row shows
    // 41. Without a receipt MIN gives null, which NVL turns into 0 for the freight.
    selects << select(com(produtor, {{QStringLiteral("VALOR_FRETE"),
                                      QStringLiteral("NVL((SELECT MIN(RG.VALOR_FRETE) FROM KORVEL_PEC.RECEBIMENTO_GADO RG"
                                                     " WHERE RG.ID_ORDEM_COMPRA_GADO = NP.ID_ORDEM_COMPRA_GADO), 0)")},
                                     {QStringLiteral("ID_RECEBIMENTO_GADO"),
                                      QStringLiteral("(SELECT MIN(RG.ID_RECEBIMENTO_GADO) FROM KORVEL_PEC.RECEBIMENTO_GADO RG"
                                                     " WHERE RG.ID_ORDEM_COMPRA_GADO = NP.ID_ORDEM_COMPRA_GADO)")}}),
                      QStringLiteral("KORVEL_PEC.NOTA_FISCAL_PRODUTOR NP"),
                      semProdutor + QStringLiteral("NP.ID_NOTA_FISCAL_PRODUTOR = D.ID_NOTA_FISCAL_PRODUTOR AND D.ID_RECEBIMENTO_GADO IS NULL"));
    // Counterpart of the select above for rows that name their receipt. The join on
    // ID_RECEBIMENTO_GADO cannot match a null, so a producer invoice row does not come out of
    // both. The receipt id needs no entry here, since the default already reads it from D.
    selects << select(com(produtor, {{QStringLiteral("VALOR_FRETE"), QStringLiteral("NVL(RG.VALOR_FRETE, 0)")}}),
                      QStringLiteral("KORVEL_PEC.NOTA_FISCAL_PRODUTOR NP, KORVEL_PEC.RECEBIMENTO_GADO RG"),
                      semProdutor + QStringLiteral("NP.ID_NOTA_FISCAL_PRODUTOR = D.ID_NOTA_FISCAL_PRODUTOR AND RG.ID_RECEBIMENTO_GADO = D.ID_RECEBIMENTO_GADO"));
    // 6. A row that links nothing: what the import read of a document it did not find.
    selects << select({{QStringLiteral("TIPO"), rotulo("Recebimento")},
                       {QStringLiteral("ESPECIE"), QStringLiteral("D.MODELO")},
                       {QStringLiteral("SERIE"), QStringLiteral("D.SERIE")},
                       {QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("D.NUMERO_DOCUMENTO")},
                       {QStringLiteral("DATA_EMISSAO"), QStringLiteral("D.DATA_EMISSAO")},
                       {QStringLiteral("CHAVE_ACESSO"), QStringLiteral("D.CHAVE_ACESSO")},
                       {QStringLiteral("DESCRICAO_FORNECEDOR"), QStringLiteral("DECODE(D.MODELO, 'NFP', 'NFP não encontrada', 'nfe não encontrada')")}},
                      QStringLiteral("DUAL"),
                      semProdutor + QStringLiteral("D.NOTA_ENTRADA_RELACIONADA IS NULL AND D.NOTA_SAIDA_RELACIONADA IS NULL"
                                                   " AND D.ID_NOTA_FISCAL_PRODUTOR IS NULL AND D.ID_CTE IS NULL"));
    // 7. Producer invoice typed by hand.
    selects << select({{QStringLiteral("TIPO"), rotulo("Nota Fiscal Produtor")},
                       {QStringLiteral("ESPECIE"), QStringLiteral("D.NP_ESPECIE")},
                       {QStringLiteral("SERIE"), QStringLiteral("D.NP_SERIE")},
                       {QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("D.NP_NUMERO_NOTA_FISCAL_PRODUTOR")},
                       {QStringLiteral("DATA_EMISSAO"), QStringLiteral("D.NP_DATA_EMISSAO")},
                       {QStringLiteral("DATA_ENTRADA"), QStringLiteral("D.NP_DATA_EMISSAO")},
                       {QStringLiteral("CHAVE_ACESSO"), QStringLiteral("D.NP_CHAVE_ACESSO")},
                       {QStringLiteral("VALOR_TOTAL"), QStringLiteral("NVL(D.VALOR_RATEIO, 0)")},
                       {QStringLiteral("VALOR_RATEIO"), QStringLiteral("NVL(D.VALOR_RATEIO, 0)")},
                       {QStringLiteral("CLIENTE_FORNECEDOR"), QStringLiteral("E.NOME")},
                       {QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("E.CPF_CNPJ")},
                       {QStringLiteral("CODIGO_ENTIDADE"), QStringLiteral("E.CODIGO_ENTIDADE")},
                       {QStringLiteral("DESC_PROPRIEDADE_RURAL"), QStringLiteral("PR.DESCRICAO")}},
                      QStringLiteral("KORVEL_VEN.ENTIDADE E, KORVEL_PEC.PROPRIEDADE_RURAL PR"),
                      QStringLiteral("D.TIPO IN ('P', 'I') AND E.ID_ENTIDADE = D.NP_ID_ENTIDADE AND PR.ID_PROPRIEDADE_RURAL(+) = D.NP_ID_PROPRIEDADE_RURAL"));
    // 8. CT-e, with the invoice's supplier (else its client) as partner.
    selects << select({{QStringLiteral("TIPO"), QStringLiteral("'CT-e'")},
                       {QStringLiteral("ESPECIE"), QStringLiteral("TO_CHAR(C.ESPECIE)")},
                       {QStringLiteral("SERIE"), QStringLiteral("TO_CHAR(C.SERIE)")},
                       {QStringLiteral("NUMERO_DOCUMENTO"), QStringLiteral("TO_CHAR(C.NUMERO)")},
                       {QStringLiteral("DATA_EMISSAO"), QStringLiteral("C.DATA_EMISSAO")},
                       {QStringLiteral("DATA_ENTRADA"), QStringLiteral("C.DATA_EMISSAO")},
                       {QStringLiteral("VALOR_TOTAL"), QStringLiteral("C.VALOR_PRESTACAO_SERVICO_TOTAL")},
                       {QStringLiteral("CHAVE_ACESSO"), QStringLiteral("C.CHAVE_ACESSO")},
                       {QStringLiteral("VALOR_RATEIO"), QStringLiteral("NVL(D.VALOR_RATEIO, 0)")},
                       {QStringLiteral("CLIENTE_FORNECEDOR"),
                        QStringLiteral("NVL((SELECT F.RAZAO_SOCIAL FROM KORVEL_MAT.FORNECEDOR F WHERE F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR),"
                                       " (SELECT CL.RAZAO_SOCIAL FROM KORVEL_FIN.CLIENTE CL WHERE CL.CODIGO_CLIENTE = N.CODIGO_CLIENTE))")}},
                      QStringLiteral("KORVEL_FIS.CTE C, KORVEL_MAT.NOTA_ENTRADA N"),
                      QStringLiteral("D.TIPO = 'C' AND C.ID_CTE = D.ID_CTE AND N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA"));
    // Each select becomes one entry of the list, and configuraDocumentos adds the entries to the
    // query in this order.
    QStringList linhas;
    // The first entry has its leading "SELECT", six characters long, replaced by the same word
    // with a comment after it. This relies on select() starting its text with exactly that word.
    // The other entries are prefixed with UNION ALL, which keeps duplicate rows and does not sort.
    for (int i = 0; i < selects.size(); ++i)
        linhas << (i == 0 ? selects[i].replace(0, 6, QStringLiteral("SELECT /*PRG #1754*/")) : QStringLiteral("UNION ALL ") + selects[i]);
    // The 9 is a column position: the ninth entry of kColunas is ID_NOTA_ENTRADA_DOCUMENTOS, so
    // rows are listed by their own id. Inserting or moving a column ahead of it in kColunas
    // changes the sort order unless this number is changed too.
    linhas << QStringLiteral(" ORDER BY 9");
    return linhas;
}

} // namespace nota_entrada_detalhe_novo_documentos_local
} // namespace

// Prepares the query and the handlers of the tab without opening the list; the rows come when
// refrescaDocumentos reopens it.
void TF_Nota_Entrada_Detalhe_Novo::configuraDocumentos()
{
    // The query is closed before its text is replaced, and the old lines are cleared because Add
    // appends to what is there.
    q_DocumentosRelacionados->Close();
    q_DocumentosRelacionados->SQL().Clear();
    for (const QString& l : nota_entrada_detalhe_novo_documentos_local::listaDocumentos())
        q_DocumentosRelacionados->SQL().Add(l);
    // The formats are set after opening, when the fields can be looked up by name. The names must
    // match aliases from kColunas.
    q_DocumentosRelacionados->AfterOpen = [](TDataSet* d) {
        for (const char* c : {"VALOR_TOTAL", "VALOR_FRETE", "VALOR_RATEIO"})
            d->FieldByName(QString::fromLatin1(c))->SetDisplayFormat(QStringLiteral("0.00"));
        // The mask has 2+4+14+2+3+9+9+1 = 44 digit places, the length that kColunas gives to
        // CHAVE_ACESSO. In the Delphi mask syntax the 0 after the first semicolon means that the
        // separators are not part of the stored value.
        d->FieldByName(QStringLiteral("CHAVE_ACESSO"))->SetEditMask(QStringLiteral("99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_"));
    };
    // Rows are typed in the referenced-documents dialog (source _DocumentosRegras).
    configuraRegrasDocumentos();
    // Both handlers capture this, so they must not be called once the form is gone.
    b_exclui_documento->OnClick = [this](QObject* s) { b_delDocumentosRelacionadosClick(s); };
    dbcomboTipo->OnSelect = [this](QObject* s) { dbcomboTipoCloseUp(s); };
}

// Reloads the list and then sets the controls by its content. The type applies to the whole list,
// so it can be changed only while the list is empty; otherwise existing rows would stand under a
// type they were not entered for.
void TF_Nota_Entrada_Detalhe_Novo::refrescaDocumentos()
{
    reabre(q_DocumentosRelacionados);
    if (!q_DocumentosRelacionados->IsEmpty()) {
        dbcomboTipo->SetEnabled(false);
        checkRateioManual->SetEnabled(false);
    } else {
        // With no rows left the type is free again. The checkbox is not simply enabled here,
        // because that depends on the type; the combo's handler works it out, and also sets the
        // visible columns.
        dbcomboTipo->SetEnabled(true);
        dbcomboTipoCloseUp(dbcomboTipo);
    }
}

// Applies the document type to the controls, both when the user picks one and when
// refrescaDocumentos finds the list empty. It reads the type from MainTable and ignores its
// argument, so the field must already hold the new value when this runs.
void TF_Nota_Entrada_Detalhe_Novo::dbcomboTipoCloseUp(QObject*)
{
    const QString tipo = MainTable->FieldByName(QStringLiteral("TIPO_DOCUMENTOS_RELACIONADOS"))->AsString();
    const bool ne = tipo == QLatin1String("NE");
    checkRateioManual->SetVisible(ne);
    checkRateioManual->SetEnabled(ne);
    // Manual apportionment exists only for type NE. When the type goes from NE to NS with
    // RATEIO_MANUAL at 1, the checkbox disappears and the flag is set to 0, so that no hidden
    // setting stays behind. Testing for a nonzero value first avoids putting the record into edit
    // mode for nothing.
    if (!ne && inteiro(MainTable->FieldByName(QStringLiteral("RATEIO_MANUAL"))) != 0) {
        // A field can be written only while the dataset is in edit or insert mode. The change is
        // not posted here and stays part of the pending edit of the invoice.
        if (!emEdicao(MainTable))
            MainTable->Edit();
        MainTable->FieldByName(QStringLiteral("RATEIO_MANUAL"))->SetValue(Variant(0));
    }
    mostraColunasDocumentos();
}

// Chooses the grid columns from the type, the invoice and the company parameters. It changes
// visibility only, so it can be called again at will.
void TF_Nota_Entrada_Detalhe_Novo::mostraColunasDocumentos()
{
    const QString tipo = MainTable->FieldByName(QStringLiteral("TIPO_DOCUMENTOS_RELACIONADOS"))->AsString();
    // Counts as off while the parameters are closed or have no row; the && order keeps the field
    // from being read in those cases.
    const bool fechamentoFrete = Q_Parametros->Active() && !Q_Parametros->IsEmpty()
                                 && inteiro(Q_Parametros->FindField(QStringLiteral("FECHAMENTO_FRETE_FATURAMENTO"))) == 1;
    // Freight shows only if three things hold together: type NS, an invoice marked EH_FRETE, and
    // the parameter FECHAMENTO_FRETE_FATURAMENTO at 1. If the grid has no such column, nothing is
    // done.
    if (TcxGridColumn* c = view_DocRelacionados->GetColumnByFieldName(QStringLiteral("VALOR_FRETE")))
        c->SetVisible(tipo == QLatin1String("NS") && inteiro(MainTable->FindField(QStringLiteral("EH_FRETE"))) == 1 && fechamentoFrete);
    TcxGridColumn* emissao = view_DocRelacionados->GetColumnByFieldName(QStringLiteral("DATA_EMISSAO"));
    TcxGridColumn* entrada = view_DocRelacionados->GetColumnByFieldName(QStringLiteral("DATA_ENTRADA"));
    // One of the two dates shows at a time: the issue date for type CT, the entry date for the
    // others. If either column is missing from the grid, both are left as they are.
    if (emissao && entrada) {
        emissao->SetVisible(tipo == QLatin1String("CT"));
        entrada->SetVisible(!emissao->Visible());
    }
}

// Prepares the tab when it is shown. It does not reload the documents; it works with whatever the
// query holds at that moment.
void TF_Nota_Entrada_Detalhe_Novo::ativaAbaDocumentos()
{
    // The parameters are loaded on the first visit and then kept open. The company code must be
    // set before Open, since the query is run with the value the parameter has at that point.
    if (!Q_Parametros->Active()) {
        Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
        Q_Parametros->Open();
    }
    // This only locks the controls when rows exist. Unlocking is left to refrescaDocumentos, which
    // runs after the list is reloaded.
    if (q_DocumentosRelacionados->Active() && !q_DocumentosRelacionados->IsEmpty()) {
        dbcomboTipo->SetEnabled(false);
        checkRateioManual->SetEnabled(false);
    }
    // Has to follow the opening of Q_Parametros, or the freight column would stay hidden on the
    // first visit.
    mostraColunasDocumentos();
}

// Removes the link row under the cursor, not the document it points to, and then reloads the list.
void TF_Nota_Entrada_Detalhe_Novo::b_delDocumentosRelacionadosClick(QObject*)
{
    // The button state is checked here too, so a call made while the button is disabled does
    // nothing. The other tests ensure that there is a current row to take the id from.
    if (!b_exclui_documento->Enabled() || !q_DocumentosRelacionados->Active() || q_DocumentosRelacionados->IsEmpty())
        return;
    if (MessageDlg(QStringLiteral("Confirma exclusão do registro?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    // The delete and its COMMIT go to the database as one block, so the removal is final at once
    // and cancelling the edit of the invoice does not bring the row back. The COMMIT also ends
    // whatever transaction is open in the same database session. The id works for each kind of
    // document because all eight selects take it from D.
    consulta({QStringLiteral("BEGIN"),
              QStringLiteral("  delete from KORVEL_MAT.nota_entrada_documentos where id_nota_entrada_documentos = :id_nota_entrada_documentos;"),
              QStringLiteral("  COMMIT;"), QStringLiteral("END;")},
             {{QStringLiteral("id_nota_entrada_documentos"),
               q_DocumentosRelacionados->FieldByName(QStringLiteral("ID_NOTA_ENTRADA_DOCUMENTOS"))->Value()}})
        ->ExecSQL();
    // Reloading also updates the controls: removing the last row makes the document type
    // selectable again.
    refrescaDocumentos();
}

} // namespace korvel::invoices
