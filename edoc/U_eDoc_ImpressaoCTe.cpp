// Printing and preview of the transport documents: an MDF-e or CT-e the tax authority accepted (or
// one issued in contingency) is printed by the manager on its own printer; the CT-e preview opens
// the DACTEs the manager renders as PDFs, merged, and shows those it cannot render yet on the local
// conference report of their kind (typed by the system or manual).
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_Textos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/files/U_Rotinas_BD_Arquivos.h"
#include "framework/print/U_Preview.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QFile>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {



} // namespace

// Reports the whole run once. If 10 was left out and 11 printed, the warning names 10 and says the
// others were printed; if nothing was printed, only the first sentence appears. The caller has
// already ended on an empty selection, so a run without prints has numbers to list.
void TF_eDoc::avisoResultadoImpressao(const QStringList& naoImpressos, bool impresso)
{
    const QString aviso = QStringLiteral("Os Documentos ") + naoImpressos.join(QStringLiteral(", "))
                          + QStringLiteral(" não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!");
    if (!impresso)
        MessageDlg(aviso, mtWarning, {mbOK});
    else if (!naoImpressos.isEmpty())
        MessageDlg(aviso + QLatin1Char('\r') + QStringLiteral("OS outros Documentos Selecionados foram impressos!"), mtWarning, {mbOK});
    else
        MessageDlg(QStringLiteral("Documentos impressos na impressora padrão!"), mtInformation, {mbOK});
}

QString TF_eDoc::requisicaoImpressaoMDFe(const QString& chave) const
{
    return QStringLiteral("/ManagerAPIWeb/mdfe/imprime?ChaveNota=") + CodificaURL(chave) + QStringLiteral("&Impressora=")
           + CodificaURL(impressoraEDocSelecionada()) + QStringLiteral("&ModoImpressao=Impressora&quantidade=1&Url=0");
}

void TF_eDoc::imprimirDocumentosTransporte()
{
    const bool mdfe = abaMDFeAtiva();
    // Created before the buttons are disabled, so its destructor runs on every way out, including
    // Abort and an exception from the manager.
    ReabilitaBotoes reabilita{this};
    QStringList naoImpressos;
    habilitaBotoes(false, false);
    TQuery* selecao = mdfe ? visaoMDFe->selecionarMDFe() : visaoCTe->selecionarCTe();
    if (selecao->IsEmpty()) {
        MessageDlg(kNenhumSelecionado, mtWarning, {mbOK});
        Abort();
    }
    bool impresso = false;
    for (selecao->First(); !selecao->Eof(); selecao->Next()) {
        // The two selections name their columns differently, so each read in the loop picks the
        // name by kind.
        const QString situacao = mdfe ? campo(selecao, "SITUACAO_MDFE") : campo(selecao, "situacao");
        const int forma = selecao->FieldByName(mdfe ? QStringLiteral("FORMA_EMISSAO") : QStringLiteral("forma_emissao"))->AsInteger();
        // An MDF-e in "E" passes where a CT-e would not. Any emission form other than 1 passes
        // whatever the state: a CT-e in "D" with form 1 is left out, with form 5 it is sent.
        const bool renderiza = situacao == QLatin1String("A") || situacao == QLatin1String("C")
                               || (mdfe && situacao == QLatin1String("E")) || forma != 1;
        if (!renderiza) {
            naoImpressos << (mdfe ? campo(selecao, "NUMERO_MDFE") : campo(selecao, "numero_documento"));
            continue;
        }
        // A refusal of the manager ends the whole print at that document.
        const QString chave = mdfe ? campo(selecao, "CHAVE_ACESSO") : campo(selecao, "chave_acesso");
        // When this throws, documents already sent stay printed, the later ones are not tried and
        // the closing summary is not shown.
        imprimirNoManager(mdfe ? requisicaoImpressaoMDFe(chave) : requisicaoImpressaoCTe(chave, false));
        impresso = true;
    }
    avisoResultadoImpressao(naoImpressos, impresso);
}

void TF_eDoc::previewCTe()
{
    // Lists 5 and 25 are emptied first, so that ids left by an earlier preview do not join this
    // one.
    U_Rotinas_BD::LimpaClausulaIn(5);
    U_Rotinas_BD::LimpaClausulaIn(25);
    bool conferencia = false, manual = false;
    habilitaBotoes(false, false);
    contadorPaginaDacte = 0;
    // Holds the downloaded files that this method must still delete; juntarPDFs takes them over at
    // the merge.
    QStringList dactes;
    QString falha;
    try {
        TQuery* selecao = visaoCTe->selecionarCTe();
        if (selecao->IsEmpty()) {
            MessageDlg(kNenhumSelecionado, mtWarning, {mbOK});
            // Lands in the empty EAbort handler below, so the buttons still come back and no
            // second message appears.
            Abort();
        }
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            const QString situacao = campo(selecao, "situacao");
            const double id = selecao->FieldByName(QStringLiteral("id_cte"))->AsFloat();
            // Splits the selection three ways: "A", "C" or emission form 5 is downloaded; the rest
            // goes to list 5 when documento_manual is 0 and to list 25 otherwise. One selection
            // can fill all three.
            if (situacao == QLatin1String("A") || situacao == QLatin1String("C")
                || selecao->FieldByName(QStringLiteral("forma_emissao"))->AsInteger() == 5) {
                // A failed download ends the loop: rows before it keep their place in the
                // conference lists, rows after it are not looked at.
                dactes << baixarPDFManager(requisicaoImpressaoCTe(campo(selecao, "chave_acesso"), true),
                                           QStringLiteral("CT-e ") + campo(selecao, "numero_documento"));
            } else if (selecao->FieldByName(QStringLiteral("documento_manual"))->AsInteger() == 0) {
                U_Rotinas_BD::InsereClausulaIn(5, Variant(id));
                conferencia = true;
            } else {
                U_Rotinas_BD::InsereClausulaIn(25, Variant(id));
                manual = true;
            }
        }
        if (!dactes.isEmpty()) {
            const QString juntado = juntarPDFs(dactes, QStringLiteral("Dactes"));
            // juntarPDFs has already deleted these files, so the clean-up below has nothing left
            // to do.
            dactes.clear();
            if (!U_Rotinas_BD::AbreArquivo(juntado))
                throw Exception(QStringLiteral("Não foi possível abrir o arquivo ") + juntado);
        }
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        falha = semSegredos(ExceptionMessage(e));
    }
    // Names remain only after a failure. If the merge itself failed the files are already gone,
    // and removing them again does nothing.
    for (const QString& a : dactes)
        QFile::remove(a);
    habilitaBotoes(true, false);
    contadorPaginaDacte = 0;
    // A failure is said as such; the conference copies of the others still follow.
    if (!falha.isEmpty()) {
        exibirLog(falha, QColor(Qt::red));
        MessageDlg(QStringLiteral("Não foi possível visualizar os documentos.\r") + falha, mtError, {mbOK});
    }
    if (conferencia)
        visualizaConferenciaCTe(0, DacteConferencia);
    if (manual)
        visualizaConferenciaCTe(1, ppRCT);
}

void TF_eDoc::visualizaConferenciaCTe(int manual, report::TppReport* relatorio)
{
    // Closed and opened again so that the query runs with the new parameter and reads the lists
    // just filled.
    Q_DacteConferencia->Close();
    Q_DacteConferencia->ParamByName(QStringLiteral("manual"))->SetAsInteger(manual);
    Q_DacteConferencia->Open();
    // Leaves before the buttons are touched, so there is nothing to restore.
    if (Q_DacteConferencia->IsEmpty())
        return;
    relatorio->DeviceType = QStringLiteral("Screen");
    habilitaBotoes(false, false);
    ReabilitaBotoes reabilita{this};
    auto* preview = CreateForm<framework::TF_Preview>(this);
    // Frees the preview form even if Execute throws. It is declared after reabilita and therefore
    // destroyed first: the form is gone before the buttons' guard runs.
    struct Solta {
        framework::TF_Preview* p;
        ~Solta() { p->Free(); }
    } solta{preview};
    preview->Execute(relatorio);
}

} // namespace korvel::edoc
