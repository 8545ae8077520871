/*
 * Edits the description of one paper layout and opens its design in the report designer with real
 * data behind it. The button first saves a pending record, then DesignReport has LoadReport build
 * a fresh report, point the preview queries at a sample invoice and receipt, and load the stored
 * bytes. When the designer closes, DesignerClose writes the design back to the row and commits.
 * CurrentReport, the queries and the pipelines are members or children of the form, rebuilt or
 * rebound at each opening, so the order inside LoadReport matters.
 */
#include "edoc/dialogs/U_LayoutNotaFiscalDetalhe.h"

#include "edoc/U_eDoc.h"

#include "framework/core/U_Datamodule_Library.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/report/designer.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

TF_LayoutNotaFiscalDetalhe* F_LayoutNotaFiscalDetalhe = nullptr;

namespace {
namespace layoutnotafiscaldetalhe_local {

// Makes a query on the "Data_Base" connection name with no SQL yet; the caller sets the text, at
// once or just before use.
TQuery* novaConsulta(QObject* dono, const QString& nome)
{
    auto* q = new TQuery(dono);
    q->setObjectName(nome);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    return q;
}

TDataSource* novaFonte(QObject* dono, const QString& nome, TDataSet* ds)
{
    auto* f = new TDataSource(dono);
    f->setObjectName(nome);
    f->SetDataSet(ds);
    return f;
}

// The connection whose transaction DesignReport opens and ppQ_ReportsAfterPost commits.
TDatabase* banco() { return U_Datamodule_Library::DataModule_Library->Database1; }

} // namespace layoutnotafiscaldetalhe_local
} // namespace

// DS_MainTable is the list form's own data source, so the controls here show and edit the record
// selected in the list, not a copy.
TF_LayoutNotaFiscalDetalhe::TF_LayoutNotaFiscalDetalhe(QWidget* owner, TDataSource* DS_MainTable) : TF_DetailGrid5(owner), ds_(DS_MainTable)
{
    setObjectName(QStringLiteral("F_LayoutNotaFiscalDetalhe"));
    SetCaption(QStringLiteral("Detalhes Layout Nota Fiscal"));
    SetClientSize(460, 200);
    auto* rotuloCodigo = new TLabel(this);
    rotuloCodigo->SetCaption(QStringLiteral("Código"));
    rotuloCodigo->SetBounds(12, 52, 80, 18);
    DBText1 = new TDBText(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->SetBounds(100, 52, 100, 18);
    DBText1->SetDataSource(ds_);
    DBText1->SetDataField(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"));
    auto* rotuloDescricao = new TLabel(this);
    rotuloDescricao->SetCaption(QStringLiteral("Descrição"));
    rotuloDescricao->SetBounds(12, 82, 80, 18);
    DBEditDescricao = new TDBEdit(this);
    DBEditDescricao->setObjectName(QStringLiteral("DBEditDescricao"));
    DBEditDescricao->SetBounds(100, 78, 340, 24);
    DBEditDescricao->SetCharCase(ecUpperCase);
    DBEditDescricao->SetMaxLength(40);
    DBEditDescricao->SetDataSource(ds_);
    DBEditDescricao->SetDataField(QStringLiteral("DESCRICAO"));
    GroupBoxLayout = new TGroupBox(this);
    GroupBoxLayout->setObjectName(QStringLiteral("GroupBoxLayout"));
    GroupBoxLayout->SetCaption(QStringLiteral("Layout"));
    GroupBoxLayout->SetBounds(12, 112, 428, 70);
    B_AbrirArquivo = new TButton(GroupBoxLayout);
    B_AbrirArquivo->setObjectName(QStringLiteral("B_AbrirArquivo"));
    B_AbrirArquivo->SetCaption(QStringLiteral("A&brir Arquivo"));
    B_AbrirArquivo->SetBounds(12, 26, 140, 28);
    B_AbrirArquivo->OnClick = [this](QObject* s) { B_AbrirArquivoClick(s); };
    SetActiveControl(DBEditDescricao);

    // These two stay without SQL until AtualizaQuerysReport copies it from the manager at each
    // opening of the designer.
    Q_NotaFiscal = layoutnotafiscaldetalhe_local::novaConsulta(this, QStringLiteral("Q_NotaFiscal"));
    Q_ItemNota = layoutnotafiscaldetalhe_local::novaConsulta(this, QStringLiteral("Q_ItemNota"));
    DS_NotaFiscal = layoutnotafiscaldetalhe_local::novaFonte(this, QStringLiteral("DS_NotaFiscal"), Q_NotaFiscal);
    DS_ItemNota = layoutnotafiscaldetalhe_local::novaFonte(this, QStringLiteral("DS_ItemNota"), Q_ItemNota);
    // One VAT-retention receipt with its rates, supplier and currency.
    Q_Imprime_Comprovante_Retencao = layoutnotafiscaldetalhe_local::novaConsulta(this, QStringLiteral("Q_Imprime_Comprovante_Retencao"));
    // The (+) joins keep the receipt when its parameters, supplier or currency are missing; those
    // columns then come back null. TRUNC drops the time of day from the creation date.
    Q_Imprime_Comprovante_Retencao->SQL().SetText(QStringLiteral(
        "SELECT C.ID_RELACIONAMENTO_RETENCAO_IVA, C.NUMERO_COMPROVANTE_RETENCAO, C.DATA_PAGAMENTO_FATURA, F.RAZAO_SOCIAL, F.CGC,\n"
        "       TRUNC(C.DATA_CRIACAO) DATA_COMPROVANTE,\n"
        "       KORVEL_FIS.PKG_COMPROVANTE_RETENCAO_IVA.RETORNA_TITULOS_COMPROVANTE(C.ID_RELACIONAMENTO_RETENCAO_IVA) NUMERO_TITULOS,\n"
        "       C.VALOR_TRANSACAO, C.IVA_INCLUIDO, C.VALOR_TOTAL_TRANSACAO, C.VALOR_RETENCAO5, C.VALOR_RETENCAO10, C.VALOR_TOTAL_RETENCAO,\n"
        "       KORVEL.EXTENSO_ESPANHOL(C.VALOR_TOTAL_RETENCAO, C.CODIGO_INDICE) VALOR_TOTAL_EXTENSO, P.ID_LAYOUT_COMPROVANTE_RETENCAO,\n"
        "       P.RETENCAO_ALIQUOTA_5, P.RETENCAO_ALIQUOTA_10, I.CIFRA\n"
        "  FROM KORVEL_FIS.COMPROVANTE_RETENCAO_IVA C, KORVEL_FIS.PARAMETRO_RETENCAO_IVA P, KORVEL_MAT.FORNECEDOR F, KORVEL_FIN.INDICE I\n"
        " WHERE P.ID_PARAMETRO_RETENCAO_IVA (+) = C.ID_PARAMETRO_RETENCAO_IVA\n"
        "   AND F.CODIGO_FORNECEDOR (+) = C.CODIGO_FORNECEDOR\n"
        "   AND I.CODIGO_INDICE (+) = C.CODIGO_INDICE\n"
        "   AND C.ID_RELACIONAMENTO_RETENCAO_IVA = :ID_RELACIONAMENTO_RETENCAO_IVA"));
    DS_Imprime_Comprovante_Retencao = layoutnotafiscaldetalhe_local::novaFonte(this, QStringLiteral("DS_Imprime_Comprovante_Retencao"), Q_Imprime_Comprovante_Retencao);
    ppQ_Reports = layoutnotafiscaldetalhe_local::novaConsulta(this, QStringLiteral("ppQ_Reports"));
    // The design is looked up by description but saved by id in DesignerClose, so this relies on
    // each layout having its own description.
    ppQ_Reports->SQL().SetText(QStringLiteral("SELECT * FROM KORVEL_FIS.LAYOUT_NOTA_FISCAL L WHERE L.DESCRICAO = :NOME"));
}

void TF_LayoutNotaFiscalDetalhe::B_AbrirArquivoClick(QObject*)
{
    if (MainTable && (MainTable->State() == dsEdit || MainTable->State() == dsInsert)) {
        ExecutaOnExit();
        // The layout's row exists before the designer writes its layout into it.
        Grava();
        // Back to edit state after the save, so the description can still be changed once the
        // designer closes.
        MainTable->Edit();
    }
    // A description of blanks alone counts as empty. LoadReport finds the design by this text, so
    // Abort stops the click before the designer opens.
    if (!MainTable || MainTable->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("É necessário preencher o campo Descrição! Por favor, verifique!"), mtError, {mbOK});
        Abort();
    }
    DesignReport();
}

void TF_LayoutNotaFiscalDetalhe::DesignReport()
{
    // Must come first: SetReport below takes the report and the pipelines that this call creates.
    LoadReport();
    RB_Designer = CreateForm<report::TppDesigner>(this);
    RB_Designer->SetCaption(QStringLiteral("Gerador de Relatórios"));
    RB_Designer->SetPosition(poScreenCenter);
    RB_Designer->setWindowState(Qt::WindowMaximized);
    RB_Designer->OnCloseQuery = [this](QObject* s, bool& podeFechar) { DesignerClose(s, podeFechar); };
    RB_Designer->SetReport(CurrentReport, report::PipelinesOf(this));
    // A transaction may already be open, so one is started only when there is none.
    if (!layoutnotafiscaldetalhe_local::banco()->InTransaction())
        layoutnotafiscaldetalhe_local::banco()->StartTransaction();
    try {
        RB_Designer->ShowModal();
    } catch (...) {
        // The error goes on to the caller, but the designer is freed first and the pointer
        // cleared, since DesignerClose tests it.
        RB_Designer->Free();
        RB_Designer = nullptr;
        throw;
    }
    // Saving in DesignerClose has already committed, so this finds a transaction only when nothing
    // was saved or one was opened afterwards. It also ends a transaction that was open before the
    // designer started.
    if (layoutnotafiscaldetalhe_local::banco()->InTransaction())
        layoutnotafiscaldetalhe_local::banco()->Commit();
    RB_Designer->Free();
    RB_Designer = nullptr;
}

void TF_LayoutNotaFiscalDetalhe::LoadReport()
{
    // The order is fixed: the old pipelines go before AtualizaQuerysReport makes new ones under
    // the same names, and the new ones must exist before LoadLayout receives them.
    NewReport();
    DestroiFonteDados();
    AtualizaQuerysReport();
    const QString nome = MainTable->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
    ppQ_Reports->Close();
    ppQ_Reports->ParamByName(QStringLiteral("NOME"))->SetAsString(nome);
    ppQ_Reports->Open();
    CurrentReport->ReportTitle = nome;
    // When no row has this description, LoadLayout gets an empty array instead of a field read
    // from an empty result.
    const QByteArray layout = ppQ_Reports->IsEmpty() ? QByteArray() : ppQ_Reports->FieldByName(QStringLiteral("LAYOUT"))->AsBytes();
    report::LoadLayout(*CurrentReport, layout, report::PipelinesOf(this));
}

void TF_LayoutNotaFiscalDetalhe::NewReport()
{
    // A fresh report each time keeps the elements of the layout opened before out of this one.
    delete CurrentReport;
    CurrentReport = new report::TppReport(this);
    CurrentReport->setObjectName(QStringLiteral("CurrentReport"));
    CurrentReport->PrinterSettings.PrinterName = QStringLiteral("Epson LX-300");
}

void TF_LayoutNotaFiscalDetalhe::AtualizaQuerysReport()
{
    // The invoice and item queries are the manager's own, so the layout sees what it prints.
    auto* manager = CreateForm<TF_eDoc>(nullptr);
    // Copies the SQL text first and the parameter types after it, because the parameters of the
    // target come from its new text. They are matched by name, and one the target lacks is
    // skipped.
    for (auto [destino, origem] : {std::pair{Q_NotaFiscal, manager->Q_NotaFiscal}, {Q_ItemNota, manager->Q_ItemNota}}) {
        destino->Close();
        destino->SQL().Assign(origem->SQL());
        for (int i = 0; i < origem->Params().Count(); ++i)
            if (TParam* p = destino->Params().FindParam(origem->Params()[i]->Name()))
                p->SetDataType(origem->Params()[i]->DataType());
    }
    manager->Free();
    // The preview shows the latest invoice whose category prints on this layout.
    auto ultima = std::make_unique<TQuery>(nullptr);
    ultima->SetDatabaseName(QStringLiteral("Data_Base"));
    ultima->SQL().SetText(QStringLiteral("SELECT MAX(N.ID_NOTA_FISCAL) FROM KORVEL_NFE.NOTA_FISCAL N, KORVEL_VEN.CATEGORIA_PEDIDO C"
                                         " WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = N.CATEGORIA AND C.ID_LAYOUT_NOTA_FISCAL = :ID"));
    ultima->ParamByName(QStringLiteral("ID"))->SetValue(MainTable->FieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"))->Value());
    ultima->Open();
    // MAX without GROUP BY returns one row even when no invoice matches, so the field can be read
    // without an IsEmpty test; the id is then null.
    const Variant id = ultima->Fields(0)->Value();
    // Both queries get the same id, so the items shown belong to the invoice shown.
    Q_NotaFiscal->ParamByName(QStringLiteral("id_nota_fiscal"))->SetValue(id);
    Q_ItemNota->ParamByName(QStringLiteral("id_nota_fiscal"))->SetValue(id);
    // And the latest retention receipt whose company's parameters print on this layout.
    ultima->Close();
    ultima->SQL().SetText(QStringLiteral("SELECT MAX(C.ID_RELACIONAMENTO_RETENCAO_IVA) FROM KORVEL_FIS.COMPROVANTE_RETENCAO_IVA C,"
                                         " KORVEL_FIS.PARAMETRO_RETENCAO_IVA P WHERE P.ID_PARAMETRO_RETENCAO_IVA = C.ID_PARAMETRO_RETENCAO_IVA"
                                         " AND P.ID_LAYOUT_COMPROVANTE_RETENCAO = :ID"));
    ultima->ParamByName(QStringLiteral("ID"))->SetValue(MainTable->FieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"))->Value());
    ultima->Open();
    // This query keeps its fixed SQL and only gets a new id. If no receipt uses the layout the id
    // is null, the equality matches nothing and the preview has no receipt.
    Q_Imprime_Comprovante_Retencao->Close();
    Q_Imprime_Comprovante_Retencao->ParamByName(QStringLiteral("ID_RELACIONAMENTO_RETENCAO_IVA"))->SetValue(ultima->Fields(0)->Value());
    for (auto [nome, fonte] : {std::pair{QStringLiteral("RBpp_NotaFiscal"), DS_NotaFiscal}, {QStringLiteral("RBpp_ItemNota"), DS_ItemNota},
                               {QStringLiteral("RBpp_Imprime_Comprovante_Retencao"), DS_Imprime_Comprovante_Retencao}}) {
        // The form is the parent, which is how PipelinesOf(this) and DestroiFonteDados reach the
        // pipeline. A name added to this list must be added there too, or the next opening leaves
        // two pipelines with that name.
        auto* pipe = new report::TppDBPipeline(this);
        pipe->setObjectName(nome);
        pipe->UserName = nome;
        pipe->Visible = true;
        // The queries are left closed here; this leaves opening them to the pipeline.
        pipe->OpenDataSource = true;
        pipe->DataSource = fonte;
    }
}

void TF_LayoutNotaFiscalDetalhe::DestroiFonteDados()
{
    // On the first opening findChild returns null for each name, and deleting null does nothing.
    for (const QString& nome : {QStringLiteral("RBpp_NotaFiscal"), QStringLiteral("RBpp_ItemNota"), QStringLiteral("RBpp_Imprime_Comprovante_Retencao")})
        delete findChild<report::TppDBPipeline*>(nome, Qt::FindDirectChildrenOnly);
}

void TF_LayoutNotaFiscalDetalhe::DesignerClose(QObject*, bool& CanClose)
{
    // Returning with CanClose untouched lets the designer close without a question when nothing
    // changed.
    if (!RB_Designer || !RB_Designer->Modified)
        return;
    if (CurrentReport->ReportTitle.isEmpty())
        CurrentReport->ReportTitle = MainTable->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
    const int resposta = MessageDlg(QStringLiteral("Deseja salvar as alterações?"), mtConfirmation, {mbYes, mbNo, mbCancel});
    // Cancel keeps the designer open with its changes, No closes it and drops them, and Yes goes
    // on to the save below.
    if (resposta == mrCancel) {
        CanClose = false;
        return;
    }
    if (resposta != mrYes)
        return;
    const QByteArray layout = report::SaveLayout(*CurrentReport, report::PipelinesOf(this));
    auto grava = std::make_unique<TQuery>(nullptr);
    grava->SetDatabaseName(QStringLiteral("Data_Base"));
    // Writes the design alone, by id, outside MainTable, so the description being edited there is
    // not touched.
    grava->SQL().SetText(QStringLiteral("UPDATE KORVEL_FIS.LAYOUT_NOTA_FISCAL SET LAYOUT = :LAYOUT WHERE ID_LAYOUT_NOTA_FISCAL = :ID"));
    grava->ParamByName(QStringLiteral("LAYOUT"))->SetAsBlob(layout);
    grava->ParamByName(QStringLiteral("ID"))->SetValue(MainTable->FieldByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"))->Value());
    grava->ExecSQL();
    // Cleared only after the UPDATE has run; if that throws, the flag stays set and the next
    // attempt to close asks again.
    RB_Designer->Modified = false;
    ppQ_ReportsAfterPost();
}

void TF_LayoutNotaFiscalDetalhe::ppQ_ReportsAfterPost()
{
    // Commits at once, so the saved design does not wait for DesignReport to finish; the test lets
    // this run with no transaction open.
    if (layoutnotafiscaldetalhe_local::banco()->InTransaction())
        layoutnotafiscaldetalhe_local::banco()->Commit();
}

} // namespace korvel::edoc
