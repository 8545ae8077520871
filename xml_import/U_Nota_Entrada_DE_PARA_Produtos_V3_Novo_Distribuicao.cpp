// The cost distribution of direct-application rows: a material spent at once is charged to
// ledger accounts and cost objects. The box shows while the current item row is a direct
// application, with the shares of that row's material; the save writes them with the invoice.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/de_para_comum.h"
#include "xml_import/textos_de_para.h"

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

namespace {

// A code as a whole number; 0 when it is not one.
using comum::inteiroDistribuicao;

} // namespace

// Ties the distribution tables, their grid and the two buttons to this form's handlers. The
// tables' fields and the grid's columns must exist by then, since they are looked up by field
// name.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ligaEventosDistribuicao()
{
    TRxMemoryData* d = RxMDistribuicaoCusto;
    d->FieldByName(QStringLiteral("CodigoContaContabil"))->OnChange = [this](TField* f) { RxMDistribuicaoCustoCodigoContaContabilChange(f); };
    d->FieldByName(QStringLiteral("CodigoObjetoCusto"))->OnChange = [this](TField* f) { RxMDistribuicaoCustoCodigoObjetoCustoChange(f); };
    RxMDistribuicaoCustoAux->FieldByName(QStringLiteral("CodigoObjetoCusto"))->OnChange = [this](TField* f) {
        RxMDistribuicaoCustoCodigoObjetoCustoChange(f);
    };
    d->BeforePost = [this](TDataSet* s) { RxMDistribuicaoCustoBeforePost(s); };
    // Shares belong to a material: two rows of the same material show the same ones.
    d->SetOnFilterRecord([this](TDataSet* s, bool& aceita) {
        // The codes are compared as numbers, so "0123" and "123" are the same material, and a code
        // that is no number counts as 0. The item side is read from the current row of
        // RxMemoryData when the filter runs, so a move to another item needs the filter applied
        // again, which mostraDistribuicao does.
        aceita = inteiroDistribuicao(s->FieldByName(QStringLiteral("ProdutoPara"))->AsString())
                 == inteiroDistribuicao(RxMemoryData->FieldByName(QStringLiteral("ProdutoPara"))->AsString());
    });
    RxMDistribuicaoCustoAux->SetOnFilterRecord([this](TDataSet* s, bool& aceita) {
        // The auxiliary table follows CodigoProdutoAux instead of the current item row, read at
        // the moment the filter runs.
        aceita = inteiroDistribuicao(s->FieldByName(QStringLiteral("ProdutoPara"))->AsString()) == inteiroDistribuicao(CodigoProdutoAux);
    });
    d->FieldByName(QStringLiteral("Valor"))->SetDisplayFormat(QStringLiteral(",0.00"));
    // Moving to another item row is what shows, hides or refilters the distribution box.
    RxMemoryData->AfterScroll = [this](TDataSet* s) { RxMemoryDataAfterScroll(s); };
    BIncluirDistribuicao->OnClick = [this](QObject* s) { BIncluirDistribuicaoClick(s); };
    BExcluirDistribuicao->OnClick = [this](QObject* s) { BExcluirDistribuicaoClick(s); };

    TcxGridDBTableView* v = cxGrid5DBTableView1;
    v->GetColumnByFieldName(QStringLiteral("CodigoContaContabil"))->SetCaption(QStringLiteral("Código"));
    v->GetColumnByFieldName(QStringLiteral("CodigoObjetoCusto"))->SetCaption(QStringLiteral("Código"));
    // Makes a column a button column. The view and the action are captured by value because the
    // click handler outlives this method.
    auto botao = [v](const char* campo, std::function<void(QObject*)> acao) {
        TcxGridColumn* c = v->GetColumnByFieldName(QString::fromLatin1(campo));
        c->SetButtonEditable(true);
        c->OnButtonClick = [v, acao](TcxGridColumn* col, int registro) {
            // The clicked row becomes the focused one before the action runs, because the action
            // writes to the current record. A negative index names no row and leaves the focus
            // where it is.
            if (registro >= 0)
                v->DataController()->SetFocusedRecordIndex(registro);
            acao(col);
        };
    };
    botao("CodigoContaContabil", [this](QObject* s) { cxGrid5DBCodigoContaContabilPropertiesButtonClick(s); });
    botao("CodigoObjetoCusto", [this](QObject* s) { cxGrid5DBCodObjetoCustoPropertiesButtonClick(s); });
    v->OnEditKeyDown = [v](TcxGridTableView*, TcxGridColumn* item, TKey& key) {
        // F3 stands for a click on the button of the focused row. Other keys, and columns without
        // a button or an action, are left to the grid.
        if (key != ui::VK_F3 || !item || item->Kind() != ckButton || !item->OnButtonClick)
            return;
        // The key is cleared before the search opens, so the grid does not handle the same F3
        // again.
        key = VK_NONE;
        item->OnButtonClick(item, v->DataController()->FocusedRecordIndex());
    };
}

// Shows or hides the box, refiltering the shares on the way in. When it hides, the last filter
// stays on the table, so code that needs the shares of all the materials must switch the filter
// off itself, as the save does.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::mostraDistribuicao(bool mostra, const QString& material)
{
    if (mostra) {
        // Switching the filter off and on again makes the table evaluate its rows anew. The filter
        // event compares with the current item row, which may have changed while the filter stayed
        // on.
        RxMDistribuicaoCusto->SetFiltered(false);
        RxMDistribuicaoCusto->SetFilter(QStringLiteral("ProdutoPara = ") + material);
        RxMDistribuicaoCusto->SetFiltered(true);
    }
    grpDistribuicaoFinanceira->SetVisible(mostra);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMemoryDataAfterScroll(TDataSet* DataSet)
{
    // Without an item row there is no material to filter by, so the box is hidden before any field
    // is read.
    if (DataSet->IsEmpty()) {
        grpDistribuicaoFinanceira->SetVisible(false);
        return;
    }
    mostraDistribuicao(DataSet->FieldByName(QStringLiteral("AplicacaoDireta"))->AsInteger() == 1,
                       DataSet->FieldByName(QStringLiteral("ProdutoPara"))->AsString());
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::BIncluirDistribuicaoClick(QObject*)
{
    // The shared routine adds the share from the current item row; the focus then goes to the
    // account column, so the clerk can type or search the account at once.
    comum::incluiDistribuicao(RxMDistribuicaoCusto, RxMemoryData);
    if (cxGrid5->CanFocus())
        cxGrid5->SetFocus();
    cxGrid5DBTableView1->SetFocusedColumn(cxGrid5DBTableView1->GetColumnByFieldName(QStringLiteral("CodigoContaContabil")));
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::BExcluirDistribuicaoClick(QObject*)
{
    comum::excluiLinha(RxMDistribuicaoCusto);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMDistribuicaoCustoCodigoContaContabilChange(TField* Sender)
{
    // Clearing the code is accepted without a look-up; any other code must exist for the company.
    if (Sender->AsString().isEmpty())
        return;
    // A null description is the sign that the account was not found. The exception then leaves
    // before ContaContabil is touched, so no description is written for an unknown code.
    const Variant descricao = comum::descricaoContaContabil(Sender->AsString(), CodigoEmpresa);
    if (descricao.IsNull())
        throw Exception(QStringLiteral("Conta Contábil não existe!"));
    RxMDistribuicaoCusto->FieldByName(QStringLiteral("ContaContabil"))->SetValue(descricao);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMDistribuicaoCustoCodigoObjetoCustoChange(TField* Sender)
{
    // As with the account, a blank code passes without a look-up.
    if (Sender->AsString().isEmpty())
        return;
    const Variant descricao = comum::descricaoObjetoCusto(Sender->AsString());
    if (descricao.IsNull())
        throw Exception(QStringLiteral("Objeto de Custo não existe!"));
    // The code may have been set in the auxiliary table, which leaves the main one out of edit
    // state, and a field takes a value only while its row is being edited.
    comum::emEdicao(RxMDistribuicaoCusto);
    RxMDistribuicaoCusto->FieldByName(QStringLiteral("ObjetoCusto"))->SetValue(descricao);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid5DBCodigoContaContabilPropertiesButtonClick(QObject*)
{
    // The search fills in an existing share and does not create one: with no row it does not even
    // open.
    if (RxMDistribuicaoCusto->IsEmpty())
        return;
    const QString conta = AbrePesquisa(8);
    // An empty answer means nothing was chosen, and the row keeps its account without entering
    // edit state.
    if (conta.isEmpty())
        return;
    // A row just added is still in insert state and must stay so; Edit is called only for a row at
    // rest.
    if (RxMDistribuicaoCusto->State() != dsEdit && RxMDistribuicaoCusto->State() != dsInsert)
        RxMDistribuicaoCusto->Edit();
    // Setting the code fires its change handler, which checks the account and brings the
    // description, so neither is done here.
    RxMDistribuicaoCusto->FieldByName(QStringLiteral("CodigoContaContabil"))->SetAsString(conta);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid5DBCodObjetoCustoPropertiesButtonClick(QObject*)
{
    if (RxMDistribuicaoCusto->IsEmpty())
        return;
    const QString objeto = AbrePesquisa(9);
    if (objeto.isEmpty())
        return;
    if (RxMDistribuicaoCusto->State() != dsEdit && RxMDistribuicaoCusto->State() != dsInsert)
        RxMDistribuicaoCusto->Edit();
    // The change handler of this field fills in ObjetoCusto, by the same path as a typed code.
    RxMDistribuicaoCusto->FieldByName(QStringLiteral("CodigoObjetoCusto"))->SetAsString(objeto);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMDistribuicaoCustoBeforePost(TDataSet* DataSet)
{
    // An exception before the post keeps the row in edit, so the clerk can complete it. Account 41
    // with value 0 is refused; a row with value 0 and no account yet passes. The save posts a
    // pending row too, so this check can also stop the save.
    if (DataSet->FieldByName(QStringLiteral("Valor"))->AsFloat() == 0
        && DataSet->FieldByName(QStringLiteral("CodigoContaContabil"))->AsFloat() > 0)
        throw Exception(QStringLiteral("É necessário informar o Valor! "));
}

// The accounts a direct-application material may be charged to: its group's account, the
// accounts listed for its group, or every consumption account when the group allows them all.
QString TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::pesquisaContaDistribuicao()
{
    // A blank or non-numeric material code is searched as 0.
    const Variant material(double(inteiroDistribuicao(RxMemoryData->FieldByName(QStringLiteral("ProdutoPara"))->AsString())));
    return ExecutaPesquisa(
        QStringLiteral(
            "SELECT DISTINCT E.CODIGO_EMPENHO \"Conta Contábil\", E.DESCRICAO \"Descrição\""
            "  FROM KORVEL_GER.EMPENHO E, KORVEL_GER.GRUPO_EMPENHO GE, KORVEL_MAT.MATERIAL M, KORVEL_MAT.GRUPO G"
            " WHERE GE.ID_GRUPO_EMPENHO = E.ID_GRUPO_EMPENHO AND GE.TIPO IN ('D', 'I') AND NVL(E.ATIVO, 1) = 1"
            "   AND M.CODIGO_MATERIAL = :CODIGO_MATERIAL AND G.CODIGO_FAMILIA = M.CODIGO_FAMILIA AND G.CODIGO_GRUPO = M.CODIGO_GRUPO"
            "   AND ((NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0 AND G.CODIGO_EMPENHO IS NOT NULL AND E.CODIGO_EMPENHO = G.CODIGO_EMPENHO)"
            "     OR (NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 0 AND G.CODIGO_EMPENHO IS NULL"
            "         AND E.CODIGO_EMPENHO IN (SELECT O.CODIGO_EMPENHO FROM KORVEL_MAT.GRUPO_OBJETO_EMPENHO O"
            "                                   WHERE O.CODIGO_FAMILIA = G.CODIGO_FAMILIA AND O.CODIGO_GRUPO = G.CODIGO_GRUPO))"
            "     OR NVL(G.PERMITE_TODAS_CONTAS_CONSUMO, 0) = 1)"
            " ORDER BY 1"),
        2, {{QStringLiteral("CODIGO_MATERIAL"), material}});
}

// The cost objects of the user; only those of the share's account when it has several.
QString TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::pesquisaObjetoDistribuicao()
{
    const Variant conta(double(inteiroDistribuicao(RxMDistribuicaoCusto->FieldByName(QStringLiteral("CodigoContaContabil"))->AsString())));
    // Finds the ledger account whose CONTA is the share's code as text, in this company or in one
    // that lists it as a branch in FILIAL, and counts the cost objects linked to it.
    auto q = abre({QStringLiteral("SELECT E.CODIGO_EMPENHO, C.POSSUI_CENTRO_CUSTO,"),
                   QStringLiteral("       (SELECT COUNT(*) FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO X"),
                   QStringLiteral("         WHERE X.CODIGO_CONTA_CONTABIL = C.CODIGO_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO,"),
                   QStringLiteral("       C.CODIGO_CONTA_CONTABIL, C.CONTA"),
                   QStringLiteral("  FROM KORVEL_GER.EMPENHO E, KORVEL_FIS.CONTA_CONTABIL C"),
                   QStringLiteral(" WHERE E.CODIGO_EMPENHO = :codigo_empenho AND C.CONTA = TO_CHAR(E.CODIGO_EMPENHO)"),
                   QStringLiteral("   AND (C.CODIGO_EMPRESA = :codigo_empresa OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA"),
                   QStringLiteral("        FROM KORVEL_FIS.FILIAL F WHERE F.CODIGO_EMPRESA_FILIAL = :codigo_empresa))")},
                  {{QStringLiteral("codigo_empenho"), conta}, {QStringLiteral("codigo_empresa"), Variant(CodigoEmpresa)}});
    // The user's objects come through the employee whose USERNAME is the database session's user,
    // so the result depends on who is connected.
    QString sql = QStringLiteral(
        "SELECT O.CODIGO_OBJETO_CUSTO \"Código\", O.DESCRICAO \"Descrição\""
        "  FROM KORVEL_GER.OBJETO_CUSTO O, KORVEL_GER.OBJETO_CUSTO_FUNCIONARIO OCF, KORVEL_RH.FUNCIONARIO F"
        " WHERE OCF.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO AND F.CODIGO_FUNCIONARIO = OCF.CODIGO_FUNCIONARIO"
        "   AND UPPER(F.USERNAME) = USER AND NVL(O.ATIVO, 1) = 1");
    invoices::detalhe::Valores valores;
    // The account narrows the list when it has two objects or more. With 0 or 1 linked, or an
    // account not found, the user sees all of his active objects; with 3 linked, those of the 3
    // that are also his.
    if (!q->IsEmpty() && q->FieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO"))->AsInteger() > 1) {
        sql += QStringLiteral(" AND O.CODIGO_OBJETO_CUSTO IN (SELECT X.CODIGO_OBJETO_CUSTO FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO X"
                              " WHERE X.CODIGO_CONTA_CONTABIL = :CONTA)");
        // The value is bound together with the clause that names :CONTA, because the unrestricted
        // statement has no such parameter.
        valores.emplace_back(QStringLiteral("CONTA"), q->FieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL"))->Value());
    }
    // The sort is appended last, since the optional restriction still belongs to the WHERE clause.
    return ExecutaPesquisa(sql + QStringLiteral(" ORDER BY 1"), 2, valores);
}

} // namespace korvel::xml_import
