// The NF-e view's print and preview: the manager renders each marked invoice on its printer or as a
// PDF; the PDFs are merged and printed or shown, and a cancelled invoice printed with the mark goes
// out as the local copy. The NFS-e page prints through the same run with its own renderings.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_NFSe.h"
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

// Builds the manager's rendering requests and runs the selection through them for paper or screen.
// Each run sorts invoices two ways: those the manager can render become requests, while ids for
// the local report go into In-list 5, which is cleared at the start. Downloaded PDFs are merged
// into one file before use, and Q_DanfeConferencia is reopened only after the loop, when the list
// is complete. Errors inside the loop are kept as text and shown after the temporary files are
// removed.
QString TVisaoNFe::requisicaoImpressaoNFe(const QString& chave, bool pdf) const
{
    if (pdf)
        return QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=") + CodificaURL(chave) + QStringLiteral("&url=1&ModoImpressao=PDF");
    // The printer name is encoded like the key, since a space or an & in it would break the query
    // string.
    return QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=") + CodificaURL(chave) + QStringLiteral("&Impressora=")
           + CodificaURL(f.impressoraEDocSelecionada()) + QStringLiteral("&ModoImpressao=Impressora&quantidade=1&Url=0");
}

// The NF-e (or NFS-e) print of the marked documents: the manager's renderings on its printer, or
// their PDFs merged and sent to the chosen one.
void TVisaoNFe::imprimirNFe()
{
    // Declared first, so it is destroyed last among the locals and covers the early return after a
    // failure as well.
    ReabilitaBotoes reabilita{&f};
    U_Rotinas_BD::LimpaClausulaIn(5);
    f.habilitaBotoes(false, false);
    QStringList naoImpressos;
    QStringList arquivos;
    bool impresso = false;
    QString falha;
    // Lives outside the try because the local copy step after it reads the selection again.
    TQuery* selecao = nullptr;
    try {
        selecao = f.selecionarNFe();
        // Abort raises EAbort, which the empty handler below swallows, so the clerk sees this
        // warning and no error box.
        if (selecao->IsEmpty()) {
            MessageDlg(kNenhumSelecionado, mtWarning, {mbOK});
            Abort();
        }
        // Must come before the first request, because it settles how the manager prints the
        // taxable unit.
        atualizarUnidadeTributadaManager();
        // Read once, before the loop, so a single row's setting decides the route for the whole
        // selection.
        const bool viaPDF = selecao->FieldByName(QStringLiteral("imprime_documento_pdf"))->AsInteger() != 0;
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            const QString situacao = campo(selecao, "situacao");
            // Form 1 needs state A; any other form is rendered in every state. So state C with
            // form 1 is not rendered, while state C with form 2 is.
            const bool renderiza = situacao == QLatin1String("A") || selecao->FieldByName(QStringLiteral("forma_emissao"))->AsInteger() != 1;
            const QString numero = campo(selecao, "numero_documento");
            const double id = selecao->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat();
            if (!viaPDF) {
                if (renderiza) {
                    f.imprimirNoManager(f.abaNFSeAtiva() ? f.visaoNFSe->requisicaoImpressaoNFSe(selecao, false)
                                                     : requisicaoImpressaoNFe(campo(selecao, "chave_acesso"), false));
                    impresso = true;
                } else if (situacao == QLatin1String("C") && selecao->FieldByName(QStringLiteral("NFE_TARJA_CANCELADA"))->AsInteger() == 1) {
                    // The manager prints nothing for this invoice; its id is kept for the local
                    // copy made after the loop.
                    U_Rotinas_BD::InsereClausulaIn(5, Variant(id));
                    impresso = true;
                } else {
                    naoImpressos << numero;
                }
            } else if (renderiza) {
                arquivos << (f.abaNFSeAtiva() ? f.baixarPDFManager(f.visaoNFSe->requisicaoImpressaoNFSe(selecao, true), QStringLiteral("NFS-e ") + numero)
                                            : f.baixarPDFManager(requisicaoImpressaoNFe(campo(selecao, "chave_acesso"), true), QStringLiteral("NF-e ") + numero));
            } else {
                // On the PDF route the id goes to the list whatever the state or mark, and the
                // number is not reported in naoImpressos.
                U_Rotinas_BD::InsereClausulaIn(5, Variant(id));
            }
        }
        if (!arquivos.isEmpty()) {
            const QString juntado = f.juntarPDFs(arquivos, QStringLiteral("Danfe"));
            // Once merged, the parts leave the list, so the removal loop below acts only when a
            // download or the merge failed.
            arquivos.clear();
            f.imprimirPDF(juntado);
            impresso = true;
        }
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        // The text passes through semSegredos before it reaches the log or the message box.
        falha = f.semSegredos(ExceptionMessage(e));
    }
    for (const QString& a : arquivos)
        QFile::remove(a);
    // A failure is said as such; what was printed before it stays printed.
    if (!falha.isEmpty()) {
        f.exibirLog(falha, QColor(Qt::red));
        MessageDlg(QStringLiteral("Não foi possível imprimir os documentos.\r") + falha, mtError, {mbOK});
        // Leaves before both the result notice and the local copy.
        return;
    }
    f.avisoResultadoImpressao(naoImpressos, impresso);

    // The last selected invoice, cancelled and printed with the mark, goes out as the local copy.
    if (!f.abaNFSeAtiva() && temLinhas(selecao) && campo(selecao, "situacao") == QLatin1String("C")
        && selecao->FieldByName(QStringLiteral("NFE_TARJA_CANCELADA"))->AsInteger() == 1) {
        // Reopened so that the query runs after the loop has filled the list.
        f.Q_DanfeConferencia->Close();
        f.Q_DanfeConferencia->Open();
        if (!f.Q_DanfeConferencia->IsEmpty()) {
            f.habilitaBotoes(false, false);
            f.marcaDagua(QStringLiteral("Documento"), QStringLiteral(" "), QStringLiteral("Cancelado"));
            ReabilitaBotoes depois{&f};
            f.imprimeRelatorio(f.Relatorio, false);
        }
    }
}

// Works in two stages that may both happen in one run: the manager's PDFs open as one file, then
// the local report is previewed for the rest. With form 1, an invoice in state A is downloaded and
// one in another state goes to the list. A failure in the first stage is shown but does not end
// the method.
void TVisaoNFe::previewNFe()
{
    TQuery* selecao = nullptr;
    U_Rotinas_BD::LimpaClausulaIn(5);
    f.habilitaBotoes(false, false);
    QStringList sDanfes;
    QString falha;
    try {
        selecao = f.selecionarNFe();
        if (selecao->IsEmpty()) {
            MessageDlg(kNenhumSelecionado, mtWarning, {mbOK});
            Abort();
        }
        atualizarUnidadeTributadaManager();
        f.exibirLog(QStringLiteral("Buscando documentos eletrônicos..."), QColor(Qt::black));
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            const QString numero = campo(selecao, "numero_documento");
            if (campo(selecao, "situacao") == QLatin1String("A") || selecao->FieldByName(QStringLiteral("forma_emissao"))->AsInteger() != 1) {
                f.exibirLog(QStringLiteral("Realizando download da NF-e ") + numero + QStringLiteral(" ..."), QColor(Qt::black));
                sDanfes << f.baixarPDFManager(requisicaoImpressaoNFe(campo(selecao, "chave_acesso"), true), QStringLiteral("NF-e ") + numero);
            } else {
                U_Rotinas_BD::InsereClausulaIn(5, Variant(selecao->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat()));
            }
            // Lets the form repaint its log between downloads; the buttons were disabled above,
            // which keeps a second run from starting meanwhile.
            ProcessMessages();
        }
        if (!sDanfes.isEmpty()) {
            f.exibirLog(QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ..."), QColor(Qt::black));
            const QString juntado = f.juntarPDFs(sDanfes, QStringLiteral("Danfe"));
            sDanfes.clear();
            // The merged file is not in the removal list, because the program that opens it may
            // still be reading it after this method returns.
            if (!U_Rotinas_BD::AbreArquivo(juntado))
                throw Exception(QStringLiteral("Não foi possível abrir o arquivo ") + juntado);
        }
    } catch (const EAbort&) {
    } catch (const std::exception& e) {
        falha = f.semSegredos(ExceptionMessage(e));
    }
    for (const QString& a : sDanfes)
        QFile::remove(a);
    // No guard is active yet, so the buttons are enabled by hand here, after success, abort or
    // failure alike.
    f.habilitaBotoes(true, false);
    if (!falha.isEmpty()) {
        f.exibirLog(falha, QColor(Qt::red));
        MessageDlg(QStringLiteral("Não foi possível visualizar os documentos.\r") + falha, mtError, {mbOK});
    }

    f.Q_DanfeConferencia->Close();
    f.Q_DanfeConferencia->Open();
    // No document for the local report: the preview ends with what the first stage showed.
    if (f.Q_DanfeConferencia->IsEmpty())
        return;
    // True only when the selection has rows, which is what lets the next test read its field.
    const bool cancelada = temLinhas(selecao) && campo(selecao, "situacao") == QLatin1String("C");
    // A cancelled invoice is previewed only when its mark setting is not 0; with 0 the clerk gets
    // the warning instead.
    if (cancelada && selecao->FieldByName(QStringLiteral("NFE_TARJA_CANCELADA"))->AsInteger() == 0) {
        MessageDlg(QStringLiteral("ATENÇÃO! Somente é permitido visualizar uma nota que não esteja cancelada!"), mtWarning, {mbOK});
        return;
    }
    f.Relatorio->DeviceType = QStringLiteral("Screen");
    f.habilitaBotoes(false, false);
    ReabilitaBotoes reabilita{&f};
    // The watermark tells the copies apart: a cancelled invoice reads "Documento Cancelado", any
    // other "Documento para Conferência".
    if (cancelada)
        f.marcaDagua(QStringLiteral("Documento"), QStringLiteral(" "), QStringLiteral("Cancelado"));
    else
        f.marcaDagua(QStringLiteral("Documento"), QStringLiteral("para"), QStringLiteral("Conferência"));
    auto* preview = CreateForm<framework::TF_Preview>(&f);
    // Declared after the button guard, so the preview form is freed first and the guard's
    // destructor runs afterwards, also on an exception.
    struct Solta {
        framework::TF_Preview* p;
        ~Solta() { p->Free(); }
    } solta{preview};
    preview->Execute(f.Relatorio);
}

} // namespace korvel::edoc
