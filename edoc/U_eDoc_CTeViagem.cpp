// The romaneio and trip tabs: what each tab sets up when it becomes active, the trip shown for a
// romaneio whose invoices have CT-e, the ticked CT-e of the CT-e and trip grids, the
// observations of a trip's CT-e and the undoing of the billing of CT-e.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc_Selecao.h"
#include "edoc/U_eDoc_Grade.h"
#include "edoc/U_eDoc_CTe.h"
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


// Every record of the grid whose tick reads "1" gives its CT-e id to key list 1, in grid order.
void juntaMarcados(const TVisaoCTe* form, TcxGridDBTableView* grade, bool viagem)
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

void TVisaoCTe::selecionarCTeAvulso() { juntaMarcados(this, f.cxGridDBTCTeAvulso, false); }

void TVisaoCTe::selecionarCTeViagem() { juntaMarcados(this, f.cxGridDBTViagem, true); }

void TVisaoCTe::verificaSelecaoObservacoesCTe(TQuery* q)
{
    int total = 0;
    const QStringList fora = numerosRecusados(
        q, [](TQuery* r) { return r->FieldByName(QStringLiteral("Situacao"))->AsString() == QLatin1String("D"); }, total,
        TLeituraSelecao{QStringLiteral("numero_documento"), true});
    if (total == 0)
        recusaSelecao(QStringLiteral("Selecione um conhecimento para prosseguir!"));
    if (!fora.isEmpty())
        recusaSelecao(QStringLiteral("Somente é permitido alterar observações de conhecimento de transporte em digitaçao!"));
}

void TVisaoCTe::btnObservacoesViagemClick(QObject*)
{
    TQuery* selecao = selecionarCTe();
    verificaSelecaoObservacoesCTe(selecao);
    f.abreObservacoes(QStringLiteral("id_cte"), selecao->FieldByName(QStringLiteral("id_cte"))->AsFloat());
    f.mostraObservacoes();
}

void TVisaoCTe::desfazerFaturamentoCTe(double id_viagem, double id_cte)
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    if (temLinhas(f.Q_VerificaFat_NFe_CTe)) {
        q.SQL().SetText(QStringLiteral("BEGIN\n  KORVEL_FIS.PKG_CTE.DESFATURAR_CTE_ROMANEIO(0, :p_id_cte);\nEND;"));
    } else {
        q.SQL().SetText(QStringLiteral("BEGIN\n  KORVEL_FIS.PKG_CTE.DESFATURAR_CTE(:p_id_viagem, :p_id_cte);\nEND;"));
        q.ParamByName(QStringLiteral("p_id_viagem"))->SetAsFloat(id_viagem);
    }
    q.ParamByName(QStringLiteral("p_id_cte"))->SetAsFloat(id_cte);
    q.ExecSQL();
}

void TVisaoCTe::btnDesfazerFaturamentoCTeClick(QObject*)
{
    U_Rotinas_BD::VerificaPermissaoManifestarCTe();
    TQuery* selecao = selecionarCTe();
    f.verificaSelecaoFaturamento(selecao);
    if (MessageDlg(QStringLiteral("Deseja desfazer o faturamento do(s) CTe(s) selecionado(s)?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    f.habilitaBotoes(false, false);
    TQuery* lista = f.PageControl1->ActivePage() == f.TabSheetViagem ? f.Q_Viagem : f.Q_Cte;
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
            const double viagem = temLinhas(f.Q_Viagem) && f.Q_Viagem->FindField(QStringLiteral("id_cte_viagem"))
                                      ? f.Q_Viagem->FieldByName(QStringLiteral("id_cte_viagem"))->AsFloat()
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
        f.habilitaBotoes(true, false);
        remarcarSelecaoCTe(selecao);
        throw;
    }
    MessageDlg(QStringLiteral("Processamento Concluído!"), mtInformation, {mbOK});
    f.remarcarSelecaoNFe(selecao);
    f.habilitaBotoes(true, false);
}

// The trip tab when it becomes the active page: the trips' CT-e, the buttons and print label of a
// CT-e list, and the manager's parameters, modes and status for the trip's issuer.
void TVisaoCTe::configurarAbaViagem()
{
    if (f.v_sequencial_romaneio_viagem != 0) {
        f.Q_Viagem->Close();
        f.Q_Viagem->ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsInteger(f.v_sequencial_romaneio_viagem);
        f.Q_Viagem->Open();
    }
    if (!temLinhas(f.Q_Viagem))
        return;
    for (TControl* b : std::initializer_list<TControl*>{f.btnDocumentos, f.btnPreview, f.btnExporta, f.btnInutiliza})
        b->SetVisible(true);
    for (TControl* b : std::initializer_list<TControl*>{f.btnComprovante, f.btnTermoCompromisso, f.btnEncerra, f.BtnCertificados})
        b->SetVisible(false);
    f.LblDanfeDacte->SetCaption(QStringLiteral("DACTE"));
    posicionaImpressao(f.LblDanfeDacte, f.btnImprime);
    f.setarParametrosEDoc(f.Q_Viagem->FieldByName(QStringLiteral("CNPJ"))->Value());
    f.carregarModosCTe();
    consultarStatusCTe();
}

} // namespace korvel::edoc
