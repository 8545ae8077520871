// The paper invoices of the companies that do not issue NF-e: each selected invoice in typing
// state is laid out with the layout its category names, printed on the user's printer on the
// custom paper form, and marked printed; printed invoices are cancelled through the database.
#include "edoc/U_eDoc.h"
#include "edoc/dialogs/U_eDocCancelamento.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/dialogs/U_LayoutNotaFiscal.h"
#include "edoc/dialogs/U_eDocValidaNumeroNota.h"
#include "edoc/templates/U_MotorModeloDocumento.h"

#include "framework/core/U_Datamodule_Library.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/office/office.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QDateTime>
#include <QDir>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

TQuery* consultaImpressao(QObject* dono, const QString& nome, const QString& sql)
{
    auto* q = new TQuery(dono);
    q->setObjectName(nome);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(sql);
    return q;
}

// The columns both branches give a layout besides the invoice's own.
QString colunasNota(const QString& tipo, const QString& categoria)
{
    return QStringLiteral(
               "SELECT n.*, 1 sel,\n"
               "       SUBSTR(nf.cnpj_dest, 1, LENGTH(nf.cnpj_dest) - 1) || '-' || SUBSTR(nf.cnpj_dest, -1) cnpj_cpf_dest,\n"
               "       nf.municipio_dest, nf.logradouro_dest || ', ' || nf.numero_dest endereco_dest,\n"
               "       TO_CHAR(nf.valor_produtos, 'FM999999990D00') total_produtos,\n"
               "       TO_CHAR(nf.base_icms, 'FM999999990D00') base_calculo_icms,\n"
               "       TO_CHAR(nf.valor_icms, 'FM999999990D00') valor_icms,\n"
               "       TO_CHAR(nf.valor_frete, 'FM999999990D00') valor_frete,\n"
               "       TO_CHAR(nf.valor_outros, 'FM999999990D00') despesas_acessorias,\n"
               "       TO_CHAR(nf.valor_seguro, 'FM999999990D00') valor_seguro,\n"
               "       TO_CHAR(nf.valor_nota, 'FM999999990D00') valor_total_nota,\n"
               "       nf.cnpj_emit, nf.nome_transp razao_social_transp, nf.cnpj_transp,\n"
               "       '")
           + tipo
           + QStringLiteral("' tipo,\n"
                            "       SUBSTR(KORVEL_NFE.descricao_situacao(n.situacao), 1, 100) Situacao_nota,\n"
                            "       c.id_layout_nota_fiscal, c.descricao desc_categoria,\n"
                            "       (SELECT SUM(i.valor_icms) FROM KORVEL_NFE.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal AND i.aliquota_icms = 5) valor_iva_5,\n"
                            "       (SELECT SUM(i.valor_icms) FROM KORVEL_NFE.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal AND i.aliquota_icms = 10) valor_iva_10,\n"
                            "       (SELECT SUM(i.valor_icms) FROM KORVEL_NFE.item_nota i WHERE i.id_nota_fiscal = n.id_nota_fiscal) valor_iva,\n"
                            "       TO_CHAR(SYSDATE, 'HH24:MI:SS') hora_emissao,\n")
           + categoria;
}

} // namespace

void TF_eDoc::montaImpressaoNotas()
{
    Q_NotaFiscal = consultaImpressao(
        this, QStringLiteral("Q_NotaFiscal"),
        colunasNota(QStringLiteral("Saída"), QStringLiteral("       NULL entrada, 'X' saida\n"
                                                              "  FROM KORVEL_NFE.nota_fiscal n, KORVEL_NFE.vw_nfe2 nf, KORVEL_VEN.categoria_pedido c\n"
                                                              " WHERE nf.id_nota (+) = n.id_nota_fiscal\n"
                                                              "   AND c.sequencial_categoria_pedido (+) = n.categoria\n"
                                                              "   AND n.tipo_documento = 1\n"
                                                              "   AND n.id_nota_fiscal = :id_nota_fiscal\n"
                                                              "UNION ALL\n"))
            + colunasNota(QStringLiteral("Entrada"), QStringLiteral("       'X' entrada, NULL saida\n"
                                                                     "  FROM KORVEL_NFE.nota_fiscal n, KORVEL_NFE.vw_nfe2 nf, KORVEL_MAT.categoria_nota_entrada c\n"
                                                                     " WHERE nf.id_nota (+) = n.id_nota_fiscal\n"
                                                                     "   AND c.sequencial_categoria_entrada (+) = n.categoria\n"
                                                                     "   AND n.tipo_documento = 0\n"
                                                                     "   AND n.id_nota_fiscal = :id_nota_fiscal")));
    Q_ItemNota = consultaImpressao(
        this, QStringLiteral("Q_ItemNota"),
        QStringLiteral("SELECT i.codigo_produto,\n"
                       "       DECODE(i.unidade_medida, 'KG', i.quantidade_volumes, i.quantidade) quantidade,\n"
                       "       DECODE(i.unidade_medida, 'KG', i.quantidade, i.quantidade_volumes) peso,\n"
                       "       i.quantidade quantidadeComercial, i.descricao,\n"
                       "       TO_CHAR(i.valor_unitario, 'FM999990D00') valor_unitario,\n"
                       "       DECODE(NVL(i.aliquota_icms, 0), 0, i.valor_total_item, 0) base_iva_isentas,\n"
                       "       DECODE(i.aliquota_icms, 5, i.valor_total_item, 0) base_iva_5,\n"
                       "       DECODE(i.aliquota_icms, 10, i.valor_total_item, 0) base_iva_10,\n"
                       "       i.unidade_medida, TO_CHAR(i.valor_total_item, 'FM999990D00000') total_item,\n"
                       "       i.classificacao_fiscal, i.valor_total_item,\n"
                       "       (SELECT SUM(t.quantidade) FROM KORVEL_NFE.item_nota t WHERE t.id_nota_fiscal = i.id_nota_fiscal) quantidade_total\n"
                       "  FROM KORVEL_NFE.item_nota i\n"
                       " WHERE i.id_nota_fiscal = :id_nota_fiscal\n"
                       " ORDER BY i.id_item_nota"));
    Q_NotaFiscal->AfterScroll = [this](TDataSet* d) { Q_NotaFiscalAfterScroll(d); };
    ppQ_Reports = consultaImpressao(this, QStringLiteral("ppQ_Reports"),
                                    QStringLiteral("SELECT * FROM KORVEL_FIS.LAYOUT_NOTA_FISCAL WHERE ID_LAYOUT_NOTA_FISCAL = :ID_LAYOUT_NOTA_FISCAL"));
    btnImprimeNota->OnClick = [this](QObject* s) { btnImprimeNotaClick(s); };
    BtnCancelaIntegral->OnClick = [this](QObject* s) { BtnCancelaIntegralClick(s); };
    BtnCancelaFormulario->OnClick = [this](QObject* s) { BtnCancelaFormularioClick(s); };
}

void TF_eDoc::btnImprimeNotaClick(QObject*) { imprimirNotasLayout(selecionarNFe()); }

bool TF_eDoc::verificaSelecaoImpressao()
{
    if (!Q_NFeSelecionada->Active() || Q_NFeSelecionada->IsEmpty()) {
        MessageDlg(QStringLiteral("Atenção! Selecione uma nota para prosseguir! "), mtWarning, {mbOK});
        return false;
    }
    if (Q_NFeSelecionada->RecordCount() >= 51) {
        MessageDlg(QStringLiteral("Atenção! Envio não permitido, selecione no máximo 50 Notas"), mtWarning, {mbOK});
        return false;
    }
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(QStringLiteral("SELECT n.numero_documento FROM KORVEL_NFE.nota_fiscal n WHERE n.id_nota_fiscal IN "
                                    "(SELECT c.numero FROM KORVEL.clausula_in c WHERE c.chave = 1) AND n.situacao <> 'D'"));
    q->Open();
    if (!q->IsEmpty()) {
        MessageDlg(QStringLiteral("Atenção! Somente é permitido imprimir Notas em Digitação!"), mtWarning, {mbOK});
        return false;
    }
    return true;
}

void TF_eDoc::AtribuiPropriedadesImpressora()
{
    auto* lista = CreateForm<TF_LayoutNotaFiscal>(nullptr);
    lista->SetCustomForm(QStringLiteral("Custom"), 18, 18);
    opcoesImpressaoNota = TF_LayoutNotaFiscal::OpcoesImpressao();
    lista->Free();
}

void TF_eDoc::CriaNovoReport()
{
    delete CurrentReport;
    CurrentReport = new report::TppReport(this);
    CurrentReport->setObjectName(QStringLiteral("CurrentReport"));
    // The clerk's printer of the manager, as the form keeps it per user.
    if (!Q_UsuarioPreferencias->Active())
        carregarPreferenciaImpressora();
    const QString impressora = Q_UsuarioPreferencias->IsEmpty()
                                   ? QString()
                                   : Q_UsuarioPreferencias->FieldByName(QStringLiteral("IMPRESSORA"))->AsString().trimmed();
    if (!impressora.isEmpty())
        CurrentReport->PrinterSettings.PrinterName = impressora;
}

void TF_eDoc::removerFontesDadosNota()
{
    for (const QString& nome : {QStringLiteral("RBpp_NotaFiscal"), QStringLiteral("RBpp_ItemNota"), QStringLiteral("DS_NotaFiscal"),
                                QStringLiteral("DS_ItemNota")})
        delete findChild<QObject*>(nome, Qt::FindDirectChildrenOnly);
    DS_NotaFiscal = nullptr;
    DS_ItemNota = nullptr;
}

void TF_eDoc::criarFontesDadosNota(int id_nota)
{
    for (TQuery* q : {Q_NotaFiscal, Q_ItemNota}) {
        q->Close();
        q->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsInteger(id_nota);
    }
    Q_NotaFiscal->Open();
    Q_ItemNota->Open();
    auto pipeline = [this](const QString& nomeFonte, const QString& nome, TQuery* q) {
        auto* fonte = new TDataSource(this);
        fonte->setObjectName(nomeFonte);
        fonte->SetDataSet(q);
        auto* pipe = new report::TppDBPipeline(this);
        pipe->setObjectName(nome);
        pipe->UserName = nome;
        pipe->Visible = true;
        pipe->OpenDataSource = true;
        pipe->DataSource = fonte;
        return fonte;
    };
    DS_NotaFiscal = pipeline(QStringLiteral("DS_NotaFiscal"), QStringLiteral("RBpp_NotaFiscal"), Q_NotaFiscal);
    DS_ItemNota = pipeline(QStringLiteral("DS_ItemNota"), QStringLiteral("RBpp_ItemNota"), Q_ItemNota);
}

void TF_eDoc::Q_NotaFiscalAfterScroll(TDataSet*)
{
    if (!Q_ItemNota->Active())
        return;
    Q_ItemNota->Close();
    Q_ItemNota->Open();
}

void TF_eDoc::setarSituacaoNotaImpressa(int id_nota)
{
    try {
        auto q = std::make_unique<TQuery>(nullptr);
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().SetText(QStringLiteral("BEGIN\n"
                                        "  UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = :id_nota;\n"
                                        "  COMMIT;\n"
                                        "END;"));
        q->ParamByName(QStringLiteral("id_nota"))->SetAsInteger(id_nota);
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Problemas ao setar a situação da Nota para Impressa! ") + QLatin1Char('\r') + ExceptionMessage(e));
    }
}

QString TF_eDoc::imprimirNoGerenciador(report::TppReport* relatorio, const QString& impressora, const QStringList& opcoes)
{
    relatorio->Prepare();
    QString pasta;
    GetNomeDiretorioTemp(pasta);
    if (pasta.isEmpty())
        pasta = TMotorModeloDocumento::DiretorioTemporario();
    if (!pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    const QString nome = relatorio->ReportTitle.isEmpty() ? relatorio->objectName() : relatorio->ReportTitle;
    const QString pdf = pasta + nome + QLatin1Char('-') + QString::number(QDateTime::currentMSecsSinceEpoch()) + QStringLiteral(".pdf");
    relatorio->ExportToPDF(pdf);
    return office::ImprimeArquivo(pdf, impressora, std::max(1, relatorio->PrinterSettings.Copies), opcoes);
}

void TF_eDoc::imprimirNotasLayout(TQuery* selecao)
{
    if (!verificaSelecaoImpressao())
        return;
    try {
        AtribuiPropriedadesImpressora();
        selecao->First();
        auto* confirma = CreateForm<TF_eDocValidaNumeroNota>(this);
        confirma->v_numero_nota = selecao->FieldByName(QStringLiteral("numero_documento"))->AsFloat();
        const int resposta = confirma->ShowModal();
        confirma->Free();
        if (resposta != mrOk)
            return;
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            const int id = int(selecao->FieldByName(QStringLiteral("id_nota_fiscal"))->AsInteger());
            CriaNovoReport();
            removerFontesDadosNota();
            criarFontesDadosNota(id);
            const Variant layout = Q_NotaFiscal->FieldByName(QStringLiteral("id_layout_nota_fiscal"))->Value();
            ppQ_Reports->Close();
            ppQ_Reports->ParamByName(QStringLiteral("ID_LAYOUT_NOTA_FISCAL"))->SetValue(layout);
            ppQ_Reports->Open();
            if (layout.IsNull() || layout.AsFloat() == 0 || ppQ_Reports->IsEmpty()) {
                MessageDlg(QStringLiteral("Layout não cadastrado na Categoria ") + Q_NotaFiscal->FieldByName(QStringLiteral("desc_categoria"))->AsString()
                               + QStringLiteral("! Por favor, verifique!"),
                           mtError, {mbOK});
                Abort();
            }
            CurrentReport->ReportTitle = ppQ_Reports->FieldByName(QStringLiteral("DESCRICAO"))->AsString();
            report::LoadLayout(*CurrentReport, ppQ_Reports->FieldByName(QStringLiteral("LAYOUT"))->AsBytes(), report::PipelinesOf(this));
            CurrentReport->DeviceType = QStringLiteral("Printer");
            imprimirNoGerenciador(CurrentReport, CurrentReport->PrinterSettings.PrinterName, opcoesImpressaoNota);
            setarSituacaoNotaImpressa(id);
        }
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        // A print that failed says so in the log rather than passing for done.
        exibirLog(QString(), QColor(Qt::red));
        exibirLog(ExceptionMessage(e), QColor(Qt::red));
    }
    remarcarSelecaoNFe(selecao);
}

void TF_eDoc::BtnCancelaIntegralClick(QObject*) { cancelarImpressao(0); }
void TF_eDoc::BtnCancelaFormularioClick(QObject*) { cancelarImpressao(1); }

void TF_eDoc::cancelarImpressao(int imprime)
{
    struct Reabilita {
        TF_eDoc* f;
        ~Reabilita() { f->habilitaControlesImpressao(true, false); }
    } reabilita{this};
    TQuery* selecao = selecionarNFe();
    verificaSelecaoCancelamento(selecao);
    if (MessageDlg(QStringLiteral("Deseja realmente Cancelar esta(s) Nota(s)?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    try {
        F_eDocCancelamento = CreateForm<TF_eDocCancelamento>(this, this);
        struct Libera {
            ~Libera()
            {
                if (F_eDocCancelamento)
                    F_eDocCancelamento->Free();
                F_eDocCancelamento = nullptr;
            }
        } libera;
        F_eDocCancelamento->imprime = imprime;
        cancelamento.justificativa.clear();
        cancelamento.cancelamento_nota = false;
        habilitaControlesImpressao(false, false);
        gerenciaCancelamento(selecionarNFe());
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        remarcarSelecaoNFe(Q_NFeSelecionada);
        exibirLog(QString(), QColor(Qt::red));
        exibirLog(ExceptionMessage(e), QColor(Qt::red));
    }
    if (cancelamento.cancelamento_nota && TabSheetNFe->TabVisible()) {
        // The cancellation box without its protocol panel, which this form does not carry.
        GroupCancelamento->SetHeight(50);
        GroupCancelamento->SetVisible(true);
    }
}

// The paper-invoice panel's documents button comes back on after a failure when the caller asks
// for it; its receipt button is not on this form.
void TF_eDoc::habilitaControlesImpressao(bool habilitar, bool habilitarExcecao)
{
    BtnCancelaIntegral->SetEnabled(habilitar);
    btnDocumentosPy->SetEnabled(habilitar);
    BtnCancelaFormulario->SetEnabled(habilitar && PageControl1->ActivePage() == TabSheetRomaneio);
    if (habilitarExcecao)
        btnDocumentosPy->SetEnabled(true);
}

void TF_eDoc::cancelarNotaImpressa(double id_nota)
{
    Q_cancelamento->Close();
    Q_cancelamento->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsFloat(id_nota);
    Q_cancelamento->Open();
    if (Q_cancelamento->FieldByName(QStringLiteral("situacao"))->AsString() != QLatin1String("A")) {
        MessageDlg(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Impressa\"!"), mtWarning,
                   {mbOK});
        return;
    }
    if (!cancelamento.cancelamento_nota)
        return;
    TDatabase* banco = U_Datamodule_Library::DataModule_Library->Database1;
    try {
        if (!banco->InTransaction())
            banco->StartTransaction();
        cancelarNFeBanco(id_nota, Q_cancelamento->FieldByName(QStringLiteral("data_cancelamento_nfe"))->AsDateTime());
        banco->Commit();
    } catch (const std::exception& e) {
        const QString msg = ExceptionMessage(e);
        if (codigoPais() != 5860)
            MessageDlg(QStringLiteral("Ocorreu um erro durante o cancelamento da Nota.") + QLatin1Char('\r')
                           + QStringLiteral("Verifique a mensagem destacada em vermelho no campo \"\"Progresso\"\" !"),
                       mtError, {mbOK});
        if (banco->InTransaction())
            banco->Rollback();
        throw Exception(msg);
    }
}

} // namespace korvel::edoc
