// The NF-e view's table (each dispatcher's NF-e column) and its entry point: one invoice shown
// modally, on the NF-e page or, for an imported invoice, on the received document's page.
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc.h"

#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc_Retorno.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/dialogs/U_Inutilizacao_eDoc.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

// Binds the form's generic operations to this view's routines and runs the showing of one invoice
// from load to result. The lambdas hold this, so the view must outlive every call made through the
// table, and they ask the form for the selection or mode at the moment of the call. gerenciarNFe
// loads in a chain: the invoice gives the company, the company gives the parameters, and these
// with the document's kind settle pages and panels before ShowModal blocks. The result is read
// from Q_NFe after the form closes.
TVisaoNFe::TVisaoNFe(TF_eDoc& form) : TVisaoEDoc(form)
{
    operacoes_.selecionarNotas = [this] { selecionarNotaNFe(); };
    operacoes_.enviar = [this] { enviarNFeFacade(f.selecionarNFe()); };
    operacoes_.resolver = [this] { resolverNFeFacade(f.selecionarNFe()); };
    operacoes_.consultarStatus = [this] { consultarStatusNFe(); };
    // alterarModoNFe shows a refused change itself and returns normally, so the EPEC control is
    // enabled after a refusal too; only an exception that leaves it skips that step.
    operacoes_.alterarModo = [this] {
        alterarModoNFe(f.retornaFormaEmissaoNFe().descricao);
        f.HabilitarControleContingenciaEPEC(true);
    };
    operacoes_.imprimir = [this] { imprimirNFe(); };
    operacoes_.preview = [this] { previewNFe(); };
    operacoes_.selecionar = [this] { return f.selecionarNFe(); };
    operacoes_.verificaSelecaoExportacao = [this](TQuery* q) { verificaSelecaoExportaXml(q); };
    // Both identifiers are passed because exportarXmlNFe uses the id when the NFS-e page is active
    // and the access key otherwise.
    operacoes_.exportarXml = [this](TQuery* linha, const QString& pasta) {
        exportarXmlNFe(linha->FieldByName(QStringLiteral("chave_acesso"))->AsString(), pasta,
                         linha->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat());
    };
    operacoes_.reenviarEmail = [this] { reenviarEmailNFe(); };
    // The guard is a local of the lambda, so its destructor runs once the cancellation ends, also
    // when it throws.
    operacoes_.cancelar = [this] {
        ReabilitaBotoes reabilita{&f};
        cancelarNFeSelecao();
    };
    operacoes_.consultarPorChave = [this](const QString& chave, TRetornoManager& retorno, double id) {
        consultarNFePorChave(chave, retorno, id);
    };
    operacoes_.inutilizar = [this] { inutilizarNumeracao(0); };
}

void TVisaoNFe::inutilizarNumeracao(double tipo)
{
    auto* dialogo = CreateForm<TF_Inutilizacao_eDoc>(&f, &f);
    // Frees the dialog on every way out, including an exception from the two calls below.
    struct Libera {
        TF_Inutilizacao_eDoc* d;
        ~Libera() { d->Free(); }
    } libera{dialogo};
    // The kind must be set first, since ShowModal returns only when the dialog has closed.
    dialogo->setarTipoInutilizacao(tipo);
    dialogo->ShowModal();
}

// Returns a default TNFe when no document is found. Otherwise the caller waits here until the form
// closes.
TNFe TVisaoNFe::gerenciarNFe(int id_nota_fiscal)
{
    TNFe resultado;
    // Clears the flag on each return and on an exception, so one invoice's answer does not carry
    // over to the next showing.
    struct LimpaGuia {
        TF_eDoc* form;
        ~LimpaGuia() { form->V_ExistGuiaRecolhimento = false; }
    } limpa{&f};

    for (TTabSheet* t : {f.TabSheetDFe, f.TabSheetMDFe, f.TabSheetCTe, f.TabSheetNFSe, f.TabSheetOrdemCompra, f.TabSheetViagem,
                         f.TabSheetRomaneio})
        t->SetTabVisible(false);
    f.btnExportaRomaneioExcel->SetVisible(false);
    f.TabSheetNFe->SetTabVisible(true);
    f.PageControl1->SetActivePage(f.TabSheetNFe);
    f.Panel4->SetVisible(false);
    f.btnComprovante->SetVisible(true);

    f.Q_NFe->Close();
    f.Q_NFe->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsInteger(id_nota_fiscal);
    f.Q_NFe->Open();
    // The received document is loaded only for this identifier. The query is closed in either
    // case, so rows from an earlier invoice cannot pass the check below.
    const bool doBrowse = f.vIdentificador == QLatin1String("Ex_F_Nota_Entrada_Novo");
    f.Q_NotasDestinadas->Close();
    if (doBrowse) {
        f.Q_NotasDestinadas->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsInteger(id_nota_fiscal);
        f.Q_NotasDestinadas->Open();
    }
    // A row in either query is enough here, because an imported document may exist only in
    // Q_NotasDestinadas.
    if (!temLinhas(f.Q_NFe) && !temLinhas(f.Q_NotasDestinadas)) {
        MessageDlg(txt::NenhumDocumento, mtWarning, {mbOK});
        return resultado;
    }

    TQuery* ativa = f.retornaQueryAtiva();
    // A null company becomes 0 for the parameter queries, while the Variant itself is kept for
    // existeGuiaRecolhimento further down.
    const Variant empresa = ativa->FieldByName(QStringLiteral("codigo_empresa"))->Value();
    f.vCodigoEmpresa = empresa.IsNull() ? 0 : empresa.AsFloat();
    // Closing first makes Open run the query again with the new company.
    f.Q_Parametros->Close();
    f.Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(f.vCodigoEmpresa);
    f.Q_Parametros->Open();
    f.Q_ParametrosVendas->Close();
    f.Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(f.vCodigoEmpresa);
    f.Q_ParametrosVendas->Open();
    // With no parameters row this flag and the two after it are false, and the && keeps the field
    // from being read on an empty query. Only the value 1 turns a flag on.
    f.utilizaSistemaMonitoramento = temLinhas(f.Q_ParametrosVendas)
                                  && f.Q_ParametrosVendas->FieldByName(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM"))->AsInteger() == 1;
    f.utilizaIntegracaoSafeTrace = temLinhas(f.Q_ParametrosVendas)
                                 && f.Q_ParametrosVendas->FieldByName(QStringLiteral("INTEGRA_SAFE_TRACE"))->AsInteger() == 1;
    const bool utilizaNfe = temLinhas(f.Q_ParametrosVendas) && f.Q_ParametrosVendas->FieldByName(QStringLiteral("UTILIZA_NFE"))->AsInteger() == 1;

    // Called after ShowModal, so it reports the state Q_NFe holds by then. Without a Q_NFe row the
    // result keeps its defaults.
    auto preencheResultado = [&] {
        if (!temLinhas(f.Q_NFe))
            return;
        resultado.id_nota = int(f.Q_NFe->FieldByName(QStringLiteral("id_nota_fiscal"))->AsInteger());
        resultado.situacao = f.Q_NFe->FieldByName(QStringLiteral("situacao"))->AsString();
        resultado.descricao_situacao = f.Q_NFe->FieldByName(QStringLiteral("SITUACAO_NOTA"))->AsString();
    };

    if (f.documentoImportado()) {
        f.TabSheetNFe->SetTabVisible(false);
        f.TabSheetDFe->SetTabVisible(true);
        f.PageControl1->SetActivePage(f.TabSheetDFe);
        f.comboModo->SetEnabled(false);
        f.Panel1->SetVisible(true);
        // The element type is spelled out because pointers to different control classes give a
        // braced list no single type to deduce.
        for (TControl* c : std::initializer_list<TControl*>{f.pnlVerificaCertificado, f.Pnl_Impressao, f.GroupCancelamento,
                                                            f.GroupBoxEdoc, f.Label15, f.Label17, f.btnEnvia, f.btnResolve,
                                                            f.btnComprovante, f.btnDocumentos, f.btnTermoCompromisso, f.btnEncerra,
                                                            f.btnInutiliza, f.BtnCertificados, f.btnCancela, f.btnReenvia,
                                                            f.BtnMonitoramento})
            c->SetVisible(false);
        for (TControl* c : std::initializer_list<TControl*>{f.btnPreview, f.btnImprime, f.btnExporta})
            c->SetVisible(true);
        // Upper case makes the match ignore case: "Cte" becomes "CTE" and gives DACTE. Other
        // values leave the captions as they are.
        const QString especie = f.Q_NotasDestinadas->FieldByName(QStringLiteral("especie"))->AsString().toUpper();
        if (especie == QLatin1String("NFE")) {
            f.LblDanfeDacte->SetCaption(QStringLiteral("DANFE"));
            f.TabSheetDFe->SetCaption(QStringLiteral(" NFe "));
        } else if (especie == QLatin1String("CTE")) {
            f.LblDanfeDacte->SetCaption(QStringLiteral("DACTE"));
            f.TabSheetDFe->SetCaption(QStringLiteral(" CTe "));
        }
        // Closes the gaps left by the hidden buttons: lefts 11, 90 and 169 are 79 apart, and the
        // last button ends at 169 + 75 = 244.
        f.LblDanfeDacte->SetLeft(14);
        f.btnImprime->SetLeft(11);
        f.btnPreview->SetLeft(90);
        f.btnExporta->SetLeft(169);
        f.btnExporta->SetWidth(75);
        // The print panel is hidden again after setarParametrosEDoc, so it ends up hidden whatever
        // that call shows.
        if (utilizaNfe) {
            f.setarParametrosEDoc(Variant());
            f.Pnl_Impressao->SetVisible(false);
            f.resize(f.width(), 531);
        }
        f.GroupBoxEdoc->SetVisible(false);
        f.ShowModal();
        preencheResultado();
        return resultado;
    }

    // Reached with Q_NFe empty when only Q_NotasDestinadas had a row and the document does not
    // count as imported. Everything below reads Q_NFe.
    if (!temLinhas(f.Q_NFe)) {
        MessageDlg(txt::NenhumDocumento, mtWarning, {mbOK});
        return resultado;
    }
    f.GroupCancelamento->SetVisible(f.Q_NFe->FieldByName(QStringLiteral("situacao"))->AsString() == QLatin1String("C"));
    f.mostraPaineisEmissao(utilizaNfe, 605);
    f.V_ExistGuiaRecolhimento = false;
    // Only origin FE can raise the flag: the invoice's SEQUENCIAL_NOTA leads through
    // ACERTO_NOTA_FISCAL to ACERTO and its order id.
    if (f.Q_NFe->FieldByName(QStringLiteral("ORIGEM"))->AsString() == QLatin1String("FE")) {
        TQuery ordem(nullptr);
        ordem.SetDatabaseName(QStringLiteral("Data_Base"));
        ordem.SQL().SetText(QStringLiteral("SELECT A.ID_ORDEM_COMPRA_GADO\n"
                                           "  FROM KORVEL_PEC.ACERTO_NOTA_FISCAL ANF, KORVEL_PEC.ACERTO A\n"
                                           " WHERE A.ID_ACERTO = ANF.ID_ACERTO\n"
                                           "   AND ANF.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA"));
        ordem.ParamByName(QStringLiteral("SEQUENCIAL_NOTA"))->SetAsFloat(f.Q_NFe->FieldByName(QStringLiteral("SEQUENCIAL_NOTA"))->AsFloat());
        ordem.Open();
        // No row or a null order leaves the flag false. Only the first row is looked at.
        if (!ordem.IsEmpty() && !ordem.FieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO"))->IsNull())
            f.V_ExistGuiaRecolhimento = f.existeGuiaRecolhimento(empresa, ordem.FieldByName(QStringLiteral("ID_ORDEM_COMPRA_GADO"))->Value());
    }
    f.ShowModal();
    preencheResultado();
    return resultado;
}

} // namespace korvel::edoc
