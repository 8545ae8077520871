// The version-2 form's searches: the one dispatcher every search button uses, the buttons of the
// item grid's material, unit, CFOP and tax-code columns, the entry category's search and the
// window of the entry-tax rules a row came from.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/de_para_comum.h"
#include "xml_import/textos_de_para.h"

#include "invoices/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

namespace korvel::xml_import {

using namespace korvel::ui;
using invoices::detalhe::abre;
using invoices::detalhe::Valores;

using comum::ordensVinculadas;

// Connects grid columns to their handlers by field name. Changing a field name means changing it
// here too, because the handlers' own names, such as Column8, do not say which column they serve.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::ligaPesquisas()
{
    TcxGridDBBandedTableView* v = cxGrid1DBBandedTableView1;
    // The column is used without a test, so each field passed to this helper must have a column in
    // the item grid. The lambdas capture by value because they outlive this method.
    auto botao = [v](const char* campo, std::function<void(QObject*)> acao) {
        TcxGridColumn* c = v->GetColumnByFieldName(QString::fromLatin1(campo));
        c->SetButtonEditable(true);
        // The button works on the row it was pressed in.
        c->OnButtonClick = [v, acao](TcxGridColumn* coluna, int registro) {
            // The handlers read and write the current record, so focus moves to the pressed row
            // before the action runs. A negative index names no record and leaves the focus where
            // it is.
            if (registro >= 0)
                v->DataController()->SetFocusedRecordIndex(registro);
            acao(coluna);
        };
    };
    // From here on, each handler opens one kind of search through retornaPesquisa and writes the
    // chosen code into its own field.
    botao("ProdutoPara", [this](QObject* s) { cxGrid1DBBandedTableView1Column2PropertiesButtonClick(s); });
    botao("CfopPara", [this](QObject* s) { cxGrid1DBBandedTableView1Column8PropertiesButtonClick(s); });
    botao("IcmsPara", [this](QObject* s) { cxGrid1DBBandedTableView1Column10PropertiesButtonClick(s); });
    botao("IpiPara", [this](QObject* s) { cxGrid1DBBandedTableView1Column12PropertiesButtonClick(s); });
    botao("CofinsPara", [this](QObject* s) { cxGrid1DBBandedTableView1Column14PropertiesButtonClick(s); });
    botao("UnidadeMaterial", [this](QObject* s) { cxGrid1DBBandedTableView1UnidadeMaterialPropertiesButtonClick(s); });
    botao("CodigoAlmoxarifado", [this](QObject* s) { cxGrid1DBBandedTableView1CodigoAlmoxarifadoPropertiesButtonClick(s); });
    // The distribution grid's account and cost-object buttons, and F3 in their cells.
    TcxGridDBTableView* d = cxGrid5DBTableView1;
    // Unlike the helper for the item grid, this one accepts a grid without the column and then
    // connects nothing.
    auto botaoDistribuicao = [d](const char* campo, std::function<void(QObject*)> acao) {
        TcxGridColumn* c = d->GetColumnByFieldName(QString::fromLatin1(campo));
        if (!c)
            return;
        c->SetButtonEditable(true);
        c->OnButtonClick = [d, acao](TcxGridColumn* coluna, int registro) {
            if (registro >= 0)
                d->DataController()->SetFocusedRecordIndex(registro);
            acao(coluna);
        };
    };
    botaoDistribuicao("CodigoContaContabil", [this](QObject* s) { cxGrid5DBCodigoContaContabilPropertiesButtonClick(s); });
    botaoDistribuicao("CodigoObjetoCusto", [this](QObject* s) { cxGrid5DBCodObjetoCustoPropertiesButtonClick(s); });
    // F3 does the same as pressing the button. It acts only in a button column that has a handler;
    // elsewhere the key goes on untouched.
    d->OnEditKeyDown = [d](TcxGridTableView*, TcxGridColumn* item, TKey& key) {
        if (key != VK_F3 || !item || item->Kind() != ckButton || !item->OnButtonClick)
            return;
        // The key is cleared before the search opens, so that F3 is not handled a second time by
        // something else.
        key = VK_NONE;
        // Passing the focused record sends F3 through the same path as a click, including the
        // focus step.
        item->OnButtonClick(item, d->DataController()->FocusedRecordIndex());
    };
    // The value handed over is the one in the current record's ProdutoPara field, not the text of
    // the cell editor.
    cxGrid1DBBandedTableView1->GetColumnByFieldName(QStringLiteral("ProdutoPara"))->OnEditValueChanged = [this](TcxGridColumn*) {
        cxGrid1DBBandedTableView1ProdutoParaPropertiesValidate(RxMemoryData->FieldByName(QStringLiteral("ProdutoPara"))->Value());
    };
}

// The searches of this form that return a code come through here, so they share the same window
// settings. That is why the SQL has to put the code in column 1. A null result is what callers
// take as nothing chosen.
Variant TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::abrePesquisa(const QString& SQL, const Valores& valores)
{
    // Result column 1, word search, "Contendo" on the second column.
    return invoices::detalhe::pesquisaGlobal5(SQL, 1, Variant(3), Variant(2), valores);
}

// Picks the SQL and binds for a search number, opens the window and returns the code as text.
// Cancelling and an unknown number both give an empty string, so callers need a single test before
// they write. It changes no record itself.
QString TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::retornaPesquisa(int tipo)
{
    // Stays null when there is no row or no material. In SQL an equality with null matches
    // nothing, so the warehouse and unit searches then list nothing instead of every material's
    // entries.
    const Variant material = RxMemoryData->IsEmpty() || RxMemoryData->FieldByName(QStringLiteral("ProdutoPara"))->IsNull()
                                 ? Variant()
                                 : Variant(RxMemoryData->FieldByName(QStringLiteral("ProdutoPara"))->AsString());
    Valores valores;
    QString sql;
    switch (tipo) {
    case 0: {
        // valores is filled here only if orders are linked. The plain material query has no binds,
        // so the list stays empty for it.
        const QString ordens = ordensVinculadas(Memo_OrdemCompra->Lines(), valores);
        // The sort by column 2 puts the order items on top because Oracle places nulls last, and
        // the general list carries NULL in that column. A material on an order therefore appears
        // twice: once with its order and once without. The code stays in column 1 in both forms of
        // the query.
        sql = ordens.isEmpty()
                  ? QStringLiteral("SELECT CODIGO_MATERIAL \"Código\", NOME \"Descrição\" FROM KORVEL_MAT.V_MATERIAL WHERE SITUACAO = 'D'")
                  // The items of the linked orders first, then every active material.
                  : QStringLiteral("SELECT V.CODIGO_MATERIAL \"Código\", SUBSTR(I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA, 1, 15)"
                                   " \"Ordem Compra\", V.NOME \"Descrição\" FROM KORVEL_MAT.ITEM_COMPRA I, KORVEL_MAT.V_MATERIAL V"
                                   " WHERE V.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND V.SITUACAO = 'D'"
                                   " AND I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA IN (")
                        + ordens
                        + QStringLiteral(") UNION ALL SELECT V.CODIGO_MATERIAL, NULL, V.NOME FROM KORVEL_MAT.V_MATERIAL V WHERE V.SITUACAO = 'D'"
                                         " ORDER BY 2, 1");
        break;
    }
    case 1:
        // The CFOP query is built elsewhere in the form and runs without binds, since valores is
        // still empty here.
        sql = candidatasCfop();
        break;
    case 2:
        sql = QStringLiteral("SELECT CODIGO_SITUACAO_TRIBUTARIA \"Código\", DESCRICAO \"Descrição\" FROM KORVEL_FIS.SITUACAO_TRIBUTARIA ORDER BY 1");
        break;
    case 3:
        // Only codes with operation 'E' are offered, here and in the PIS/COFINS search below; the
        // ICMS table above is listed whole.
        sql = QStringLiteral("SELECT CODIGO_SITUACAO_IPI \"Código\", DESCRICAO \"Descrição\" FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI"
                             " WHERE OPERACAO = 'E' ORDER BY 1");
        break;
    case 4:
        sql = QStringLiteral("SELECT CODIGO_SITUACAO_PIS_COFINS \"Código\", DESCRICAO \"Descrição\" FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"
                             " WHERE OPERACAO = 'E' ORDER BY 1");
        break;
    case 5:
        // The stock record only has to exist; its quantity is not tested, so a warehouse with a
        // zero balance is still offered.
        sql = QStringLiteral("SELECT A.CODIGO_ALMOXARIFADO \"Código\", A.NOME \"Descrição\" FROM KORVEL_MAT.V_ALMOXARIFADO A"
                             " WHERE A.CODIGO_EMPRESA = :CODIGO_EMPRESA AND EXISTS (SELECT 1 FROM KORVEL_MAT.ESTOQUE E"
                             " WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO AND E.CODIGO_MATERIAL = :CODIGO_MATERIAL) ORDER BY 1");
        valores = {{QStringLiteral("CODIGO_EMPRESA"), Variant(CodigoEmpresa)}, {QStringLiteral("CODIGO_MATERIAL"), material}};
        break;
    case 6:
        sql = QStringLiteral("SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Razão Social\" FROM KORVEL_MAT.FORNECEDOR ORDER BY 1");
        break;
    case 7:
        // Only units with a conversion registered for this material are offered, so that a factor
        // can be found for the one chosen.
        sql = QStringLiteral("SELECT U.CODIGO_UNIDADE_MEDIDA \"Código\", U.DESCRICAO \"Descrição\" FROM KORVEL_MAT.UNIDADE_MEDIDA U"
                             " WHERE EXISTS (SELECT 1 FROM KORVEL_MAT.CONVERSAO_UNIDADE C WHERE C.CODIGO_MATERIAL = :CODIGO_MATERIAL"
                             " AND C.UNIDADE_MEDIDA_CONVERSAO = U.CODIGO_UNIDADE_MEDIDA) ORDER BY 1");
        valores = {{QStringLiteral("CODIGO_MATERIAL"), material}};
        break;
    case 8:
        // The accounts a direct-application material may be charged to: its group's account, the
        // accounts listed for its group, or every consumption account when the group allows them all.
        sql = QStringLiteral(
            "SELECT DISTINCT E.CODIGO_EMPENHO \"Conta Contábil\", E.DESCRICAO \"Descrição\""
            "  FROM KORVEL_GER.EMPENHO E, KORVEL_GER.GRUPO_EMPENHO GE, KORVEL_MAT.MATERIAL M, KORVEL_MAT.GRUPO G"
            " WHERE GE.ID_GRUPO_EMPENHO = E.ID_GRUPO_EMPENHO AND GE.TIPO IN ('D', 'I') AND E.ATIVO = 1"
            "   AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"
            "   AND ((NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0 AND G.CODIGO_EMPENHO IS NOT NULL AND E.CODIGO_EMPENHO = G.CODIGO_EMPENHO)"
            "     OR (NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0 AND G.CODIGO_EMPENHO IS NULL"
            "         AND E.CODIGO_EMPENHO IN (SELECT O.CODIGO_EMPENHO FROM KORVEL_MAT.GRUPO_OBJETO_EMPENHO O"
            "                                   WHERE O.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND O.CODIGO_GRUPO = G.CODIGO_GRUPO))"
            "     OR NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 1)");
        // The material is bound as a number. With no material, an empty text goes through the same
        // conversion instead of a null.
        valores = {{QStringLiteral("CODIGO_MATERIAL"), Variant(double(comum::inteiroDistribuicao(material.IsNull() ? QString() : material.AsString())))}};
        break;
    case 9: {
        // The user's active cost objects; only those of the row's account when it has several.
        const Variant conta(double(comum::inteiroDistribuicao(RxMDistribuicaoCusto->FieldByName(QStringLiteral("CodigoContaContabil"))->AsString())));
        // Finds the ledger account whose text equals the account code, in this company or in one
        // that has this company as a branch, and counts the cost objects tied to it.
        auto q = abre({QStringLiteral("SELECT C.CODIGO_CONTA_CONTABIL,"),
                       QStringLiteral("       (SELECT COUNT(*) FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO X"),
                       QStringLiteral("         WHERE X.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO"),
                       QStringLiteral("  FROM KORVEL_GER.EMPENHO E, KORVEL_FIS.CONTA_CONTABIL C"),
                       QStringLiteral(" WHERE E.CODIGO_EMPENHO = :codigo_empenho AND C.CONTA = TO_CHAR(E.CODIGO_EMPENHO)"),
                       QStringLiteral("   AND (C.CODIGO_EMPRESA = :codigo_empresa OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA"),
                       QStringLiteral("        FROM KORVEL_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :codigo_empresa))")},
                      {{QStringLiteral("codigo_empenho"), conta}, {QStringLiteral("codigo_empresa"), Variant(CodigoEmpresa)}});
        // The base list ties cost objects to the employee whose user name equals the database
        // user, so two users can see different lists for the same share.
        sql = QStringLiteral(
            "SELECT O.CODIGO_OBJETO_CUSTO \"Código\", O.DESCRICAO \"Descrição\""
            "  FROM KORVEL_GER.OBJETO_CUSTO O, KORVEL_GER.OBJETO_CUSTO_FUNCIONARIO OCF, KORVEL_RH.FUNCIONARIO F"
            " WHERE OCF.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO AND F.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO"
            "   AND UPPER(F.USERNAME) = USER AND O.ATIVO = 1");
        // The restriction starts at two. With none or one tied to the account the user's whole
        // list is shown; with three, only those of the three that the user also has.
        if (!q->IsEmpty() && q->FieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO"))->AsInteger() > 1) {
            sql += QStringLiteral(" AND O.CODIGO_OBJETO_CUSTO IN (SELECT X.CODIGO_OBJETO_CUSTO FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO X"
                                  " WHERE X.CODIGO_CONTA_CONTABIL = :CONTA)");
            // The bind is added together with the clause that names it, so the SQL without the
            // clause is not handed a bind it does not use.
            valores.emplace_back(QStringLiteral("CONTA"), q->FieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL"))->Value());
        }
        break;
    }
    default:
        // Leaves before the window is opened, as there is no SQL to run.
        return QString();
    }
    const Variant r = abrePesquisa(sql, valores);
    return r.IsNull() ? QString() : r.AsString();
}

// Shared by the four tax-code buttons: each names its field and its search number, and the two
// must match, because nothing here checks that a code belongs to the field. In the automatic mode
// it aborts before the search opens.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::gravaCodigo(const char* campo, int tipo, QObject* Sender)
{
    if (!Sender)
        return;
    // The codes come from the entry-tax rules in the automatic mode.
    if (vImpostoEntradaAutomatico)
        Abort();
    // The search runs before the row is put in edit, so cancelling changes neither the value nor
    // the row's state.
    const QString codigo = retornaPesquisa(tipo);
    if (codigo.isEmpty())
        return;
    editaItem();
    RxMemoryData->FieldByName(QString::fromLatin1(campo))->SetAsString(codigo);
    // Posting at once completes the change, so the clerk does not have to leave the row for the
    // code to be kept.
    postaItem();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::cxGrid1DBBandedTableView1Column8PropertiesButtonClick(QObject* Sender)
{
    gravaCodigo("CfopPara", 1, Sender);
}
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::cxGrid1DBBandedTableView1Column10PropertiesButtonClick(QObject* Sender)
{
    gravaCodigo("IcmsPara", 2, Sender);
}
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::cxGrid1DBBandedTableView1Column12PropertiesButtonClick(QObject* Sender)
{
    gravaCodigo("IpiPara", 3, Sender);
}
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::cxGrid1DBBandedTableView1Column14PropertiesButtonClick(QObject* Sender)
{
    // One code serves both PIS and COFINS: search 4 reads the table the two taxes share.
    gravaCodigo("CofinsPara", 4, Sender);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::cxGrid1DBBandedTableView1UnidadeMaterialPropertiesButtonClick(QObject* Sender)
{
    if (!Sender)
        return;
    // Search 7 depends on the row's material, so without one the list is empty and the method ends
    // at the test below.
    const QString unidade = retornaPesquisa(7);
    if (unidade.isEmpty())
        return;
    editaItem();
    TRxMemoryData* t = RxMemoryData;
    t->FieldByName(QStringLiteral("UnidadeMaterial"))->SetAsString(unidade);
    // The material is read from the row because the conversion factor belongs to the pair of
    // material and unit; without a material there is no factor to look up.
    const QString material = t->FieldByName(QStringLiteral("ProdutoPara"))->AsString();
    // The oldest form keeps the factor the row had.
    if (!versao1_ && !material.isEmpty())
        AtualizaFatorConversao(material, unidade);
    // Posted last, so the new unit and the factor that goes with it are saved in the same step.
    postaItem();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::cxGrid1DBBandedTableView1Column2PropertiesButtonClick(QObject* Sender)
{
    if (!Sender)
        return;
    // The chosen code may come from an order line or from the general list; only the code is
    // returned, not the order it was listed under.
    const QString codigo = retornaPesquisa(0);
    if (codigo.isEmpty())
        return;
    TRxMemoryData* t = RxMemoryData;
    editaItem();
    // Writing the material can set off the field's own change handling before the next line runs.
    t->FieldByName(QStringLiteral("ProdutoPara"))->SetAsString(codigo);
    // The oldest form's button stops at the material: its change completes the row.
    if (versao1_)
        return;
    // Edit is asked for again because the work a new material sets off may have posted the row, as
    // aplicacaoEAlmoxarifado does at its end.
    editaItem();
    auto m = abre({QStringLiteral("SELECT APLICACAO_DIRETA FROM KORVEL_MAT.MATERIAL WHERE CODIGO_MATERIAL = :CODIGO")},
                  {{QStringLiteral("CODIGO"), Variant(codigo)}});
    // A material that is not found counts as not directly applied.
    int aplicacao = m->IsEmpty() ? 0 : int(m->Fields(0)->AsInteger());
    // The requisitions can only turn the flag from 0 to 1, so a material that is registered as
    // direct needs no second query.
    if (aplicacao == 0 && !RxMemoryOrdemCompra->IsEmpty()) {
        // A fresh list is needed, since it carries the order binds first and then the two named in
        // the query below.
        Valores valores;
        const QString ordens = ordensVinculadas(Memo_OrdemCompra->Lines(), valores);
        if (!ordens.isEmpty()) {
            valores.emplace_back(QStringLiteral("CODIGO_MATERIAL"), Variant(codigo));
            valores.emplace_back(QStringLiteral("CODIGO_FORNECEDOR"), Variant(codFornec));
            // A requisition for direct application behind one of the supplier's linked orders.
            auto s = abre({QStringLiteral("SELECT 1 FROM KORVEL_MAT.ORDEM_COMPRA O, KORVEL_MAT.SOLICITACAO_COMPRA S"),
                           QStringLiteral(" WHERE S.NUMERO_PROCESSO = O.NUMERO_PROCESSO AND S.ANO_PROCESSO = O.ANO_PROCESSO AND S.TIPO = 2"),
                           QStringLiteral("   AND S.CODIGO_MATERIAL = :CODIGO_MATERIAL AND O.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"),
                           QStringLiteral("   AND O.ANO_ORDEM_COMPRA || '/' || O.NUMERO_ORDEM_COMPRA IN (") + ordens + QStringLiteral(")")},
                          valores);
            // One matching requisition is enough. For example, a material registered with 0 but
            // requested with type 2 in the process of a linked order ends with 1.
            if (!s->IsEmpty())
                aplicacao = 1;
        }
    }
    t->FieldByName(QStringLiteral("AplicacaoDireta"))->SetAsInteger(aplicacao);
    if (aplicacao == 1) {
        // The order table is filled from the memo only while it is empty, so orders already in it
        // are not entered twice.
        if (RxMemoryOrdemCompra->IsEmpty() && !Memo_OrdemCompra->Text().trimmed().isEmpty())
            for (const QString& linha : Memo_OrdemCompra->Lines()) {
                // Blank lines in the memo would otherwise become orders without a number.
                if (linha.trimmed().isEmpty())
                    continue;
                RxMemoryOrdemCompra->Append();
                RxMemoryOrdemCompra->FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))->SetAsString(linha.trimmed());
                RxMemoryOrdemCompra->Post();
            }
        // The row stays in edit for the clerk while its shares are proposed.
        const auto emEdicao = t->State();
        // Posting comes first so that the proposal reads saved amounts from the row. Post is
        // called only from an edit state; in VCL-style datasets it raises an error in browse
        // state.
        if (emEdicao == dsEdit || emEdicao == dsInsert)
            t->Post();
        // Does nothing if the material already has shares, so choosing the same material again
        // keeps what the clerk entered.
        propoeDistribuicaoCustoMaterial(double(comum::inteiroDistribuicao(codigo)));
        editaItem();
        // Limits the distribution grid to the material just chosen, so the clerk sees and edits
        // only its shares.
        RxMDistribuicaoCusto->SetFilter(QStringLiteral("ProdutoPara = ") + codigo);
        RxMDistribuicaoCusto->SetFiltered(true);
    }
    // The distribution panel follows the flag in both directions: changing from a direct material
    // to a stock one hides it again.
    GBDistribuicao->SetVisible(aplicacao == 1);
}

// Despite its name it refuses nothing: a null or blank material is passed over, and any other
// value starts the refresh of the rows' material data.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::cxGrid1DBBandedTableView1ProdutoParaPropertiesValidate(const Variant& Valor)
{
    // The other rows are refreshed first, while the row still holds its previous material.
    if (!Valor.IsNull() && !Valor.AsString().trimmed().isEmpty())
        atualizaDadosMateriais();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::b_PesquisaClick(QObject* Sender)
{
    // Reacts only to the button itself; a call with another sender does nothing.
    if (Sender != b_Pesquisa)
        return;
    const Variant r = abrePesquisa(QStringLiteral("SELECT SEQUENCIAL_CATEGORIA_ENTRADA \"Código\", DESCRICAO \"Descrição\""
                                                  " FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA ORDER BY DESCRICAO"),
                                   {});
    if (r.IsNull())
        return;
    edt_CategoriaEntrada->SetText(r.AsString());
    // The exit handler is called directly because setting the text does not make the focus leave
    // the field. The chosen category is thus handled like a typed one.
    edt_CategoriaEntradaExit(this);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::btnVisualizaRegrasImpostosClick(QObject*)
{
    // Without a row there are no rule ids to show, so the window is not even created.
    if (RxMemoryData->IsEmpty())
        return;
    // One window shared with the item editor, made the first time either asks for it.
    if (!invoices::F_Nota_Entrada_Detalhe_Item_RegrasImposto)
        invoices::F_Nota_Entrada_Detalhe_Item_RegrasImposto = CreateForm<invoices::TF_Nota_Entrada_Detalhe_Item_RegrasImposto>(nullptr);
    // Passes the ids of the ICMS, IPI and PIS/COFINS rules held in the current row; each tax can
    // come from a different rule.
    invoices::F_Nota_Entrada_Detalhe_Item_RegrasImposto->ChamaTela(
        RxMemoryData->FieldByName(QStringLiteral("id_parametro_imp_ent_ICMS"))->AsFloat(),
        RxMemoryData->FieldByName(QStringLiteral("id_parametro_imp_ent_IPI"))->AsFloat(),
        RxMemoryData->FieldByName(QStringLiteral("id_parametro_imp_ent_PISCOFINS"))->AsFloat());
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::cxGrid5DBCodigoContaContabilPropertiesButtonClick(QObject* Sender)
{
    // A share must already exist. The button fills in the current one and never appends, and with
    // an empty table there would be no record to write to.
    if (!Sender || RxMDistribuicaoCusto->IsEmpty())
        return;
    // Search 8 filters by the material of the current item row, while the account is written to
    // the current share, so the two grids need to stand on the same material.
    const QString conta = retornaPesquisa(8);
    if (conta.isEmpty())
        return;
    comum::emEdicao(RxMDistribuicaoCusto);
    // The share stays in edit and is not posted here, so the clerk can go on to the cost object.
    RxMDistribuicaoCusto->FieldByName(QStringLiteral("CodigoContaContabil"))->SetAsString(conta);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::cxGrid5DBCodObjetoCustoPropertiesButtonClick(QObject* Sender)
{
    if (!Sender || RxMDistribuicaoCusto->IsEmpty())
        return;
    // Search 9 reads the account of this share to narrow its list, so choosing the account first
    // gives the more precise choice.
    const QString objeto = retornaPesquisa(9);
    if (objeto.isEmpty())
        return;
    comum::emEdicao(RxMDistribuicaoCusto);
    // Only the code is written here; the share's description field ObjetoCusto is not set by this
    // method.
    RxMDistribuicaoCusto->FieldByName(QStringLiteral("CodigoObjetoCusto"))->SetAsString(objeto);
}

} // namespace korvel::xml_import
