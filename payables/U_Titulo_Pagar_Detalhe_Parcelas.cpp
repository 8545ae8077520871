// The payable detail form's installment button: the title is saved, the installment dialog is
// prepared for the contract or the normal series, and afterwards the form edits the last
// installment created (or the same title when none was).
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "payables/U_GerarParcelasContasPagar.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <QLocale>

namespace korvel::payables {

using namespace korvel::ui;

void TF_Titulo_Pagar_Detalhe::criaParcelas()
{
    F_GerarParcelasContasPagar = ui::CreateForm<TF_GerarParcelasContasPagar>(this);
    F_GerarParcelasContasPagar->Detalhe = this;
    b_parcela->SetHint(QStringLiteral("Gera as parcelas do Título"));
    b_parcela->OnClick = [this](QObject* s) { b_parcelaClick(s); };
}

void TF_Titulo_Pagar_Detalhe::b_parcelaClick(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (DBEdit7->Text().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Valor deve ser digitado !"), mtError, {mbOK});
        if (DBEdit4->CanFocus())
            DBEdit4->SetFocus();
        return;
    }
    GeraCustoTituloPagar();
    if (AtivaOuDesativa && t->FieldByName(QStringLiteral("DATA_BAIXA"))->IsNull() && comum::emEdicao(t)) {
        if (Browse->utiliza_devolucao)
            Gravar(t);
        else
            Grava();
    }
    TF_GerarParcelasContasPagar* dialogo = F_GerarParcelasContasPagar;
    const double valor = t->FieldByName(QStringLiteral("VALOR"))->AsFloat();
    const bool contrato = Browse->v_CadastroContrato != 0;
    if (contrato) {
        // The number of installments the contract holds at this value, as the shortest decimal.
        const double parcelas = valor == 0 ? 0 : Browse->v_ValorContrato / valor;
        dialogo->Edit1->SetText(QLocale().toString(parcelas, 'g', QLocale::FloatingPointShortest));
    } else {
        dialogo->Edit1->SetText(QStringLiteral("1"));
    }
    dialogo->Label7->SetCaption(korvel::FormatFloat(QStringLiteral("##,###,##0.00"), valor));
    dialogo->cxDateEdit1->SetDate(t->FieldByName(QStringLiteral("DATA_VENCIMENTO_ORIGINAL"))->AsDateTime());
    dialogo->AdrockRadioGroup1->SetItemIndex(contrato ? 0 : 2);
    for (TControl* c : {static_cast<TControl*>(dialogo->Label5), static_cast<TControl*>(dialogo->Label8),
                        static_cast<TControl*>(dialogo->Label6), static_cast<TControl*>(dialogo->DBText1)})
        c->SetVisible(contrato);
    dialogo->ShowModal();
    if (contrato) {
        B_SairClick(B_Sair);
        return;
    }
    Variant chave = dialogo->v_new_sequencial != 0 ? Variant(dialogo->v_new_sequencial) : t->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
    t->Close();
    const QString principal = Browse->GetSQLPrincipal();
    if (!principal.isEmpty())
        t->SQL().SetText(principal);
    QString usuario;
    U_Rotinas_BD::RetornaUsuario(usuario);
    t->ParamByName(QStringLiteral("empresa"))->SetValue(Variant(0));
    t->ParamByName(QStringLiteral("Usuario"))->SetAsString(usuario);
    t->ParamByName(QStringLiteral("chave"))->SetValue(chave);
    for (const char* p : {"aberto", "liquidado", "vencido"})
        t->ParamByName(QString::fromLatin1(p))->SetAsString(QStringLiteral("S"));
    t->Open();
    t->Edit();
    ReabreCustos();
    PageControl1->SetActivePage(TabSheet1);
    if (DBDateEdit2->Enabled() && DBDateEdit2->CanFocus())
        DBDateEdit2->SetFocus();
    gerou_parcela = 1;
}

} // namespace korvel::payables
