/*
 * Lets the clerk name an asset on the current row of the invoice's equipment history, by typing
 * its code or picking it from a search. Both ways end in DBEdit4Exit, which looks the code up
 * among the assets named in the invoice's cost distribution and fills the identifier and
 * description from the row found. The data lives in the invoice form's Q_HistoricoEquip, so Liga
 * has to run before the dialog is shown or any handler fires. The search and the check share one
 * condition, so a code offered by the first also passes the second.
 */
#include "invoices/U_Nota_Entrada_Detalhe_Historico_Equipamento_Novo.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;
using payables::comum::controle;
using payables::comum::rotulo;

TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo* F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo = nullptr;

QString TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::BensDaNota()
{
    // EXISTS keeps one row per asset: an asset named on three cost lines of the invoice is still
    // listed once, where a join would list it three times.
    return QStringLiteral("EXISTS (SELECT 1 FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA OI WHERE OI.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                          " AND OI.ID_BEM = B.ID_BEM)");
}

// Builds the controls with their field names only; they show no data until Liga gives them a data
// source.
TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo"));
    SetCaption(QStringLiteral("Detalhes Histórico do Equipamento"));
    SetClientSize(600, 250);
    auto* p = controle<TPanel>(this, QStringLiteral("Panel1"), 0, 0, 600, 220);
    p->SetAlign(alClient);
    rotulo(p, QStringLiteral("Bem"), 8, 12, 80);
    DBEdit4 = controle<TDBEdit>(p, QStringLiteral("DBEdit4"), 100, 10, 90, 22);
    DBEdit4->SetDataField(QStringLiteral("CODIGO_BEM"));
    b_equipamento = controle<TSpeedButton>(p, QStringLiteral("b_equipamento"), 192, 10, 24, 22);
    b_equipamento->SetCaption(QStringLiteral("..."));
    DBText5 = controle<TDBText>(p, QStringLiteral("DBText5"), 222, 13, 360, 16);
    DBText5->SetDataField(QStringLiteral("DESCRICAO"));
    rotulo(p, QStringLiteral("Observações"), 8, 42, 90);
    DBMemo1 = controle<TDBMemo>(p, QStringLiteral("DBMemo1"), 100, 40, 482, 160);
    DBMemo1->SetDataField(QStringLiteral("OBSERVACOES"));
    AlignControls();
    FirstTabField = DBEdit4;
    OnShow = [this](QObject* s) { FormShow(s); };
    b_equipamento->OnClick = [this](QObject* s) { b_equipamentoClick(s); };
    DBEdit4->OnExit = [this](QObject* s) { DBEdit4Exit(s); };
    DBEdit4->OnKeyDown = [this](QObject*, TKey& k, int) {
        if (k == ui::VK_F3)
            b_equipamentoClick(b_equipamento);
    };
}

// Clears the global pointer only when it refers to this instance, so destroying a second dialog
// leaves the registered one reachable.
TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::~TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo()
{
    if (F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo == this)
        F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo = nullptr;
}

// Stores the invoice form and points each data-bound child, at whatever depth, to its history
// source. Form is dereferenced here and must not be null; a bound control created later would need
// its own link.
void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::Liga(TF_Nota_Entrada_Detalhe_Novo* Form)
{
    Nota = Form;
    for (QWidget* w : findChildren<QWidget*>())
        if (auto* ligado = dynamic_cast<TDBControlBinding*>(w))
            ligado->SetDataSource(Form->DS_HistoricoEquip);
}

void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::FormShow(QObject* Sender)
{
    FirstTabField = DBEdit4;
    // Set before the base FormShow runs, so that the base starts with the history query as its
    // main table.
    MainTable = Nota->Q_HistoricoEquip;
    TF_DetailGrid2::FormShow(Sender);
}

void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::b_equipamentoClick(QObject*)
{
    if (DBEdit4->CanFocus())
        DBEdit4->SetFocus();
    const Variant escolhido = detalhe::pesquisaGlobal(
        {QStringLiteral("SELECT B.CODIGO_BEM \"Código\", B.DESCRICAO \"Descrição\", B.ID_BEM \"Código Identificador\" FROM KORVEL_FIS.BEM B"),
         QStringLiteral(" WHERE ") + BensDaNota()},
        1, true, {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Nota->MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value()}});
    // A search that returns nothing leaves the row as it was, without putting it into edit state.
    if (escolhido.IsNull())
        return;
    TQuery* h = Nota->Q_HistoricoEquip;
    if (!detalhe::emEdicao(h))
        h->Edit();
    h->FieldByName(QStringLiteral("CODIGO_BEM"))->SetValue(escolhido);
    // Assigning the field from code does not fire the edit's exit event, so it is called here to
    // check the code and fill ID_BEM and DESCRICAO.
    DBEdit4Exit(DBEdit4);
}

void TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo::DBEdit4Exit(QObject*)
{
    TQuery* h = Nota->Q_HistoricoEquip;
    auto b = detalhe::abre({QStringLiteral("SELECT B.CODIGO_BEM, B.ID_BEM, B.DESCRICAO FROM KORVEL_FIS.BEM B WHERE B.CODIGO_BEM = :CODIGO_BEM AND ") + BensDaNota()},
                           {{QStringLiteral("CODIGO_BEM"), h->FieldByName(QStringLiteral("CODIGO_BEM"))->Value()},
                            {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Nota->MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value()}});
    // An empty code also lands here, since comparing with NULL matches no row. Abort raises an
    // exception, so the assignments below are skipped and the previous identifier and description
    // stay.
    if (b->IsEmpty()) {
        MessageDlg(QStringLiteral("Bem Inválido! Não existe lançamento para o mesmo nesta nota !"), mtInformation, {mbOK});
        if (DBEdit4->CanFocus())
            DBEdit4->SetFocus();
        Abort();
    }
    if (!detalhe::emEdicao(h))
        h->Edit();
    // The indexes follow the SELECT list above: 0 is the code, 1 the identifier, 2 the
    // description. Reordering that list means changing them too.
    detalhe::poe(h->FieldByName(QStringLiteral("CODIGO_BEM")), b->Fields(0)->Value());
    detalhe::poe(h->FieldByName(QStringLiteral("ID_BEM")), b->Fields(1)->Value());
    detalhe::poe(h->FieldByName(QStringLiteral("DESCRICAO")), b->Fields(2)->Value());
}

} // namespace korvel::invoices
