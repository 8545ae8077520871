// The romaneio and trip tabs: what each tab sets up when it becomes active, the trip shown for a
// romaneio whose invoices have CT-e, the ticked CT-e of the CT-e and trip grids, the
// observations of a trip's CT-e and the undoing of the billing of CT-e.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_Textos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

bool comLinhas(TQuery* q) { return q && q->Active() && !q->IsEmpty(); }

// The print group starts after the operations group's last button, whose width this form's
// captions set; a fixed column would put it over "Inutiliza".
void posicionaImpressao(TLabel* rotulo, TSpeedButton* imprime)
{
    rotulo->SetLeft(342);
    imprime->SetLeft(342);
}

// Every record of the grid whose tick reads "1" gives its CT-e id to key list 1, in grid order.
void juntaMarcados(const TF_eDoc* form, TcxGridDBTableView* grade, bool viagem)
{
    TcxGridColumn* sel = grade->GetColumnByFieldName(QStringLiteral("SEL"));
    TcxGridColumn* id = grade->GetColumnByFieldName(QStringLiteral("ID_CTE"));
    if (!sel || !id)
        return;
    for (int registro : form->linhasGradeCTe(viagem)) {
        if (VarToStr(grade->DataController()->Values(registro, sel->Index())).trimmed() != QLatin1String("1"))
            continue;
        const Variant v = grade->DataController()->Values(registro, id->Index());
        U_Rotinas_BD::InsereClausulaIn(1, Variant(v.IsNull() ? 0.0 : v.AsFloat()));
    }
}

} // namespace

void TF_eDoc::PageControl1Change(QObject*) { configurarAbaAtiva(); }

void TF_eDoc::configurarAbaAtiva()
{
    TTabSheet* aba = PageControl1->ActivePage();
    if (aba == TabSheetViagem) {
        if (v_sequencial_romaneio_viagem != 0) {
            Q_Viagem->Close();
            Q_Viagem->ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsInteger(v_sequencial_romaneio_viagem);
            Q_Viagem->Open();
        }
        if (!comLinhas(Q_Viagem))
            return;
        for (TControl* b : std::initializer_list<TControl*>{btnDocumentos, btnPreview, btnExporta, btnInutiliza})
            b->SetVisible(true);
        for (TControl* b : std::initializer_list<TControl*>{btnComprovante, btnTermoCompromisso, btnEncerra, BtnCertificados})
            b->SetVisible(false);
        LblDanfeDacte->SetCaption(QStringLiteral("DACTE"));
        posicionaImpressao(LblDanfeDacte, btnImprime);
        setarParametrosEDoc(Q_Viagem->FieldByName(QStringLiteral("CNPJ"))->Value());
        carregarModosCTe();
        consultarStatusCTe();
    } else if (aba == TabSheetRomaneio) {
        for (TControl* b : std::initializer_list<TControl*>{btnComprovante, btnDocumentos, btnTermoCompromisso, btnPreview, btnExporta,
                                                            btnInutiliza})
            b->SetVisible(true);
        for (TControl* b : std::initializer_list<TControl*>{btnEncerra, BtnCertificados})
            b->SetVisible(false);
        LblDanfeDacte->SetCaption(QStringLiteral("DAMDFE"));
        posicionaImpressao(LblDanfeDacte, btnImprime);
        setarParametrosEDoc(Variant());
        carregarModosNFe();
    } else if (aba == TabSheetMDFe) {
        for (TControl* b : std::initializer_list<TControl*>{btnEncerra, btnPreview, btnExporta})
            b->SetVisible(true);
        for (TControl* b : std::initializer_list<TControl*>{btnInserirCondutor, btnComprovante, btnInutiliza, btnDocumentos,
                                                            btnTermoCompromisso, BtnCertificados})
            b->SetVisible(false);
        LblDanfeDacte->SetCaption(QStringLiteral("DAMDFE"));
        posicionaImpressao(LblDanfeDacte, btnImprime);
        btnEncerra->SetLeft(11);
        btnEncerra->SetTop(84);
        visaoMDFe->carregarModosMDFe();
        visaoMDFe->consultarStatusMDFe();
    }
}

void TF_eDoc::habilitaEdoc_Nfe_Cte(int sequencial_romaneio)
{
    Q_Viagem->Close();
    Q_Viagem->SQL().SetText(Q_ViagemCteNfe->SQL().Text());
    Q_Viagem->ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsInteger(sequencial_romaneio);
    Q_Viagem->Open();
    if (comLinhas(Q_Viagem))
        TabSheetViagem->SetTabVisible(true);
}

void TF_eDoc::selecionarRomaneio(int sequencial_romaneio)
{
    Q_VerificaFat_NFe_CTe->Close();
    Q_VerificaFat_NFe_CTe->ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsInteger(sequencial_romaneio);
    Q_VerificaFat_NFe_CTe->Open();
    if (!comLinhas(Q_VerificaFat_NFe_CTe))
        return;
    v_id_viagem_romaneio = int(Q_VerificaFat_NFe_CTe->FieldByName(QStringLiteral("id_cte_viagem"))->AsInteger());
    v_sequencial_romaneio_viagem = sequencial_romaneio;
    habilitaEdoc_Nfe_Cte(sequencial_romaneio);
}

void TF_eDoc::Q_RomaneioAfterScroll(TQuery* q)
{
    if (!comLinhas(q))
        return;
    const int romaneio = int(q->FieldByName(QStringLiteral("sequencial_romaneio"))->AsInteger());
    if (romaneio == v_sequencial_romaneio_selecionado)
        return;
    v_sequencial_romaneio_selecionado = romaneio;
    selecionarRomaneio(romaneio);
    visaoMDFe->verificaMDFeViagem(romaneio, 0);
}

void TF_eDoc::Q_VerificaControleBeforeOpen(TQuery* q)
{
    q->ParamByName(QStringLiteral("P_NOTA_SAIDA"))
        ->SetAsFloat(comLinhas(Q_Romaneio) ? Q_Romaneio->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->AsFloat() : 0);
}

void TF_eDoc::selecionarCTeAvulso() { juntaMarcados(this, cxGridDBTCTeAvulso, false); }

void TF_eDoc::selecionarCTeViagem() { juntaMarcados(this, cxGridDBTViagem, true); }

void TF_eDoc::verificaSelecaoObservacoesCTe(TQuery* q)
{
    q->First();
    if (q->Eof()) {
        MessageDlg(QStringLiteral("Selecione um conhecimento para prosseguir!"), mtWarning, {mbOK});
        Abort();
    }
    for (; !q->Eof(); q->Next())
        if (q->FieldByName(QStringLiteral("Situacao"))->AsString() != QLatin1String("D")) {
            MessageDlg(QStringLiteral("Somente é permitido alterar observações de conhecimento de transporte em digitaçao!"), mtWarning, {mbOK});
            Abort();
        }
    q->First();
}

void TF_eDoc::btnObservacoesViagemClick(QObject*)
{
    TQuery* selecao = selecionarCTe();
    verificaSelecaoObservacoesCTe(selecao);
    abreObservacoes(QStringLiteral("id_cte"), selecao->FieldByName(QStringLiteral("id_cte"))->AsFloat());
    mostraObservacoes();
}

void TF_eDoc::desfazerFaturamentoCTe(double id_viagem, double id_cte)
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    if (comLinhas(Q_VerificaFat_NFe_CTe)) {
        q.SQL().SetText(QStringLiteral("BEGIN\n  KORVEL_FIS.PKG_CTE.DESFATURAR_CTE_ROMANEIO(0, :p_id_cte);\nEND;"));
    } else {
        q.SQL().SetText(QStringLiteral("BEGIN\n  KORVEL_FIS.PKG_CTE.DESFATURAR_CTE(:p_id_viagem, :p_id_cte);\nEND;"));
        q.ParamByName(QStringLiteral("p_id_viagem"))->SetAsFloat(id_viagem);
    }
    q.ParamByName(QStringLiteral("p_id_cte"))->SetAsFloat(id_cte);
    q.ExecSQL();
}

void TF_eDoc::btnDesfazerFaturamentoCTeClick(QObject*)
{
    U_Rotinas_BD::VerificaPermissaoManifestarCTe();
    TQuery* selecao = selecionarCTe();
    verificaSelecaoFaturamento(selecao);
    if (MessageDlg(QStringLiteral("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    habilitaBotoes(false, false);
    TQuery* lista = PageControl1->ActivePage() == TabSheetViagem ? Q_Viagem : Q_Cte;
    // The CT-e go together: a refusal of one leaves every other one billed as it was. The key
    // lists already hold the session's transaction open, so the run marks where it began.
    auto executa = [](const QString& sql) {
        TQuery q(nullptr);
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(sql);
        q.ExecSQL();
    };
    executa(QStringLiteral("SAVEPOINT desfazer_faturamento_cte"));
    try {
        QList<QPair<double, double>> marcados;
        for (lista->First(); !lista->Eof(); lista->Next()) {
            if (lista->FieldByName(QStringLiteral("sel"))->AsInteger() != 1)
                continue;
            const double viagem = comLinhas(Q_Viagem) && Q_Viagem->FindField(QStringLiteral("id_cte_viagem"))
                                      ? Q_Viagem->FieldByName(QStringLiteral("id_cte_viagem"))->AsFloat()
                                      : 0;
            marcados.append({viagem, lista->FieldByName(QStringLiteral("id_cte"))->AsFloat()});
        }
        for (const auto& [viagem, cte] : marcados)
            desfazerFaturamentoCTe(viagem, cte);
        if (TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base")))
            db->Commit();
        else
            executa(QStringLiteral("COMMIT"));
    } catch (...) {
        try {
            executa(QStringLiteral("ROLLBACK TO SAVEPOINT desfazer_faturamento_cte"));
        } catch (...) {
        }
        habilitaBotoes(true, false);
        remarcarSelecaoCTe(selecao);
        throw;
    }
    MessageDlg(QStringLiteral("Processamento Concluído!"), mtInformation, {mbOK});
    remarcarSelecaoNFe(selecao);
    habilitaBotoes(true, false);
}

} // namespace korvel::edoc
