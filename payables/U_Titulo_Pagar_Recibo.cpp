// The payment receipt of the selected titles of the list: one receipt per creditor, in the layout
// the configuration names, previewed on screen.
#include "payables/U_Titulo_Pagar.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/print/U_Preview.h"
#include "payables/U_Titulo_Pagar_DataPagamento.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/grids.h"
#include "platform/ui/services.h"

namespace korvel::payables {

using namespace korvel::ui;

namespace {

// The latest day a payment (of a title or of an invoice) was made on the listed titles.
Variant UltimaDataPagamento()
{
    auto q = comum::abreConsulta({
        QStringLiteral("SELECT /*PRG #4043*/ MAX(D) DATA FROM ("),
        QStringLiteral(" SELECT TRUNC(P.DATA) D FROM KORVEL_FIN.PAGAMENTO_TITULO P"),
        QStringLiteral("  WHERE P.SEQUENCIAL_TITULO_PAGAR IN (SELECT C.NUMERO FROM KORVEL.CLAUSULA_IN C WHERE C.CHAVE = 0)"),
        QStringLiteral(" UNION ALL SELECT TRUNC(P.DATA) FROM KORVEL_FIN.PAGAMENTO_FATURA P"),
        QStringLiteral("  WHERE P.SEQUENCIAL_TITULO_PAGAR IN (SELECT C.NUMERO FROM KORVEL.CLAUSULA_IN C WHERE C.CHAVE = 0))"),
    });
    return q->FieldByName(QStringLiteral("DATA"))->Value();
}

} // namespace

void TF_Titulo_Pagar::B_ReciboClick(QObject* Sender)
{
    if (!Q_TituloPagar->Active() || Q_TituloPagar->IsEmpty())
        return;
    if (DBGrid1->SelectedRowsCount() == 0) {
        MessageDlg(QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Título(s) !"), mtInformation, {mbOK});
        return;
    }
    if (!F_DataPagamento)
        F_DataPagamento = CreateForm<TF_Titulo_Pagar_DataPagamento>(this);
    TF_Titulo_Pagar_DataPagamento* d = F_DataPagamento;

    // The selected titles become the list the receipt queries read.
    U_Rotinas_BD::LimpaClausulaIn(0);
    Variant empresa;
    Q_TituloPagar->DisableControls();
    try {
        const QList<int> linhas = DBGrid1->SelectedRows();
        for (int i = 0; i < linhas.size(); ++i) {
            DBGrid1->GotoSelectedRow(i);
            U_Rotinas_BD::InsereClausulaIn(0, Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
            if (empresa.IsNull())
                empresa = Q_TituloPagar->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
        }
    } catch (...) {
        Q_TituloPagar->EnableControls();
        throw;
    }
    Q_TituloPagar->EnableControls();

    for (TQuery* q : {d->Q_Empresa_Report, d->Q_Firma}) {
        q->Close();
        q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
        q->Open();
    }

    const QString layout = comum::configuracao(QStringLiteral("IMPRIME_RECIBO_PAGAR")).AsString();
    report::TppReport* recibo = d->ppReport4;
    if (layout == QLatin1String("LAYOUT_B"))
        recibo = d->ppReport1;
    else if (layout == QLatin1String("LAYOUT_C"))
        recibo = d->ppReport2;
    else if (layout == QLatin1String("LAYOUT_D"))
        recibo = d->ppReport3;
    else if (layout == QLatin1String("LAYOUT_E"))
        recibo = d->ppReport5;
    else if (layout == QLatin1String("LAYOUT_F"))
        recibo = d->ppRLayout_F;

    if (recibo == d->ppReport2 || recibo == d->ppReport3) {
        // The receipt of one day's payments: the day asked, the latest one offered.
        const Variant ultima = UltimaDataPagamento();
        if (ultima.IsNull()) {
            MessageDlg(QStringLiteral("Não existe Pagamento nesta data!"), mtWarning, {mbOK});
            return;
        }
        d->data_pagamento->SetDate(ultima.AsDateTime());
        if (d->ShowModal() != mrOk)
            return;
    }

    if (recibo == d->ppReport4) {
        d->Q_Recibo_layoutA->Close();
        d->Q_Recibo_layoutA->Open();
        if (d->Q_Recibo_layoutA->IsEmpty())
            return;
    } else {
        d->Q_Recibo->Close();
        d->Q_Recibo->Open();
        if (d->Q_Recibo->IsEmpty()) {
            MessageDlg(QStringLiteral("Não existe Pagamento nesta data!"), mtWarning, {mbOK});
            return;
        }
        const Variant credor = d->Q_Recibo->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value();
        if (d->AbrePagamento(credor) <= 0) {
            MessageDlg(QStringLiteral("Não existe pagamento para o título ") +
                           Q_TituloPagar->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString() + QStringLiteral("!"),
                       mtWarning, {mbOK});
            return;
        }
    }

    if (Sender == B_Recibo) {
        recibo->DeviceType = QStringLiteral("Screen");
        std::unique_ptr<framework::TF_Preview> preview(CreateForm<framework::TF_Preview>(this));
        framework::F_Preview = preview.get();
        struct Solta {
            ~Solta() { framework::F_Preview = nullptr; }
        } solta;
        preview->Execute(recibo);
    } else {
        recibo->DeviceType = QStringLiteral("Printer");
        recibo->Print();
    }
}

} // namespace korvel::payables
