// Printing and preview of the issued documents: the manager renders an authorised document on
// its own printer or as a PDF, which is downloaded, merged and opened or printed through the
// desktop; what it cannot render yet goes to the local conference report. Also the supplier's
// document behind an imported invoice, and the wiring of this concern's buttons.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_NFSe.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_Textos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/files/U_Rotinas_BD_Arquivos.h"
#include "framework/print/U_Preview.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/net/download.h"
#include "platform/net/http.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>
#include <QUrl>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {




// A piece of a file name made only of letters, digits, "-" and "_", whatever the text holds.
QString parteNome(const QString& texto)
{
    // The test is plain ASCII, so accents, spaces, dots and slashes are dropped: "NF-e 123/4"
    // becomes "NF-e1234". A text with nothing left gives "documento", and a long one is cut to 60
    // characters.
    QString s;
    for (QChar c : texto)
        if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            || (c >= QLatin1Char('a') && c <= QLatin1Char('z')) || c == QLatin1Char('-') || c == QLatin1Char('_'))
            s += c;
    return s.isEmpty() ? QStringLiteral("documento") : s.left(60);
}

// A new empty file of the temporary folder whose name starts with the prefix: two operations
// never share a file, even within the same second.
QString reservaTemporario(const QString& prefixo)
{
    // Qt replaces the XXXXXX with characters that make the name unique, and creates the file when
    // it is opened.
    QTemporaryFile t(QDir(QDir::tempPath()).filePath(prefixo + QStringLiteral("-XXXXXX.pdf")));
    // Without this the file would be deleted when t goes out of scope and its name would no longer
    // be reserved. The caller owns the file from here and has to remove it.
    t.setAutoRemove(false);
    if (!t.open())
        throw Exception(QStringLiteral("Não foi possível criar um arquivo na pasta temporária: ") + t.errorString());
    const QString nome = t.fileName();
    t.close();
    return nome;
}

} // namespace

void TF_eDoc::montaImpressao()
{
    // The conference reports and their queries.
    auto consulta = [this](const QString& nome) {
        // The form owns each query, so they are freed with it.
        auto* q = new TQuery(this);
        q->setObjectName(nome);
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        return q;
    };
    Q_DanfeConferencia = consulta(QStringLiteral("Q_DanfeConferencia"));
    Q_DanfeConferenciaItem = consulta(QStringLiteral("Q_DanfeConferenciaItem"));
    Q_DanfeConferenciaFatura = consulta(QStringLiteral("Q_DanfeConferenciaFatura"));
    Q_UsuarioPreferencias = consulta(QStringLiteral("Q_UsuarioPreferencias"));
    Q_LayoutArquivoCampos = consulta(QStringLiteral("Q_LayoutArquivoCampos"));
    // The join keeps only the layout's fields that the view of available fields also lists. The
    // text is only set here; whoever opens the query must first fill the layout's parameter.
    Q_LayoutArquivoCampos->SQL().SetText(QStringLiteral(
        "SELECT A.CAMPO, A.DESCRICAO, A.FORMATO, A.ORDEM\n"
        "  FROM KORVEL_VEN.V_ARQUIVO_EXPEDICAO A, KORVEL_VEN.V_EXP_EXPEDICAO_CAMPOS_DISP D\n"
        " WHERE D.CAMPO = A.CAMPO\n"
        "   AND A.ID_LAYOUT_ARQUIVO_EXP_REC = :ID_LAYOUT_ARQUIVO_EXP_REC\n"
        " ORDER BY A.ORDEM"));
    criaRelatorioConferencia();
    montaConferenciaCTe();
    montaConferenciaNFSe();
    montaAbastecimentoViagem();
    montaComprovantes();

    btnImprime->OnClick = [this](QObject* s) { btnImprimeClick(s); };
    btnPreview->OnClick = [this](QObject* s) { btnPreviewClick(s); };
    btnExporta->OnClick = [this](QObject*) { exportarXmlFacade(); };
    btnReenvia->OnClick = [this](QObject*) { reenviarEmailFacade(); };
    btnComprovante->OnClick = [this](QObject* s) { btnComprovanteClick(s); };
    CheckUtilizaImpressaoEdoc->OnClick = [this](QObject* s) { CheckUtilizaImpressaoEdocClick(s); };
    ComboBoxImpressoras->OnSelect = [this](QObject* s) { ComboBoxImpressorasCloseUp(s); };
    // Closing saves the printer preference and empties the log. The bool is left untouched, so
    // this handler does not refuse the close.
    OnCloseQuery = [this](QObject*, bool&) {
        gravarPreferenciaImpressora();
        RichProgresso->clear();
    };
}

void TF_eDoc::btnImprimeClick(QObject*) { imprimeFacade(); }

void TF_eDoc::btnPreviewClick(QObject*) { previewFacade(); }

// --- the manager's renderings --------------------------------------------------------------------

QString TF_eDoc::requisicaoImpressaoCTe(const QString& chave, bool pdf) const
{
    // With url=1 the reply is the address of a PDF, which baixarPDFManager then fetches. The other
    // form carries the printer's name and has the manager print one copy itself.
    if (pdf)
        return QStringLiteral("/ManagerAPIWeb/cte/imprime?ChaveNota=") + CodificaURL(chave) + QStringLiteral("&url=1");
    // The CT-e goes to the printer the clerk chose too, like every other document.
    return QStringLiteral("/ManagerAPIWeb/cte/imprime?ChaveNota=") + CodificaURL(chave) + QStringLiteral("&Url=2&Impressora=")
           + CodificaURL(impressoraEDocSelecionada()) + QStringLiteral("&ModoImpressao=impressora&quantidade=1");
}

void TF_eDoc::imprimirNoManager(const QString& caminho)
{
    // A refusal can arrive as ordinary reply text, so the text is searched for EXCEPTION in any
    // letter case and turned into an exception. A caller that gets control back may count the
    // document as accepted by the manager.
    const QString resposta = requisicaoGet(caminho);
    validaException(resposta);
    if (resposta.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive))
        throw Exception(semSegredos(resposta.trimmed()));
}

QString TF_eDoc::baixarPDFManager(const QString& caminho, const QString& documento)
{
    const QString resposta = requisicaoGet(caminho).trimmed();
    validaException(resposta);
    if (resposta.contains(QLatin1String("EXCEPTION"), Qt::CaseInsensitive))
        throw Exception(semSegredos(resposta));
    // The reply names the PDF; only an address on the manager's own server is fetched.
    const QUrl endereco(resposta, QUrl::StrictMode);
    const QString esquema = endereco.scheme().toLower();
    if (resposta.isEmpty() || !endereco.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https"))
        || endereco.host().compare(QUrl(ServerURL).host(), Qt::CaseInsensitive) != 0)
        throw Exception(QStringLiteral("O Manager eDoc indicou para o documento ") + documento
                        + QStringLiteral(" um endereço que não é do seu servidor: ") + semSegredos(resposta.left(200)));
    // Reserved only after the address has passed the checks, so the throws above leave no file
    // behind. The document's text, such as "NF-e 123", becomes the prefix "NF-e123".
    const QString arquivo = reservaTemporario(parteNome(documento));
    try {
        net::HttpOptions opcoes = net::DownloadOptions();
        // The host was compared only for the address in the reply; following a redirect could
        // fetch from another host without that comparison.
        opcoes.followRedirects = false;
        // The download waits as long as the manager's own connection does, instead of using the
        // default limits of DownloadOptions.
        opcoes.timeoutMs = IdHTTP1->Options().timeoutMs;
        opcoes.connectTimeoutMs = IdHTTP1->Options().connectTimeoutMs;
        net::DownloadToFile(endereco.toString(), arquivo, opcoes);
    } catch (const std::exception& e) {
        // The reserved file may be empty or half written, and the caller never learns its name
        // when this throws, so it has to be removed here.
        QFile::remove(arquivo);
        throw Exception(QStringLiteral("Não foi possível baixar o PDF do documento ") + documento + QStringLiteral(": ")
                        + semSegredos(ExceptionMessage(e)));
    }
    QFile f(arquivo);
    // A PDF starts with these five bytes. An error page, a file shorter than five bytes or one
    // that cannot be opened all give false.
    const bool pdf = f.open(QIODevice::ReadOnly) && f.read(5) == QByteArrayLiteral("%PDF-");
    // Closed before the removal below, because some systems refuse to delete an open file.
    f.close();
    if (!pdf) {
        QFile::remove(arquivo);
        throw Exception(QStringLiteral("O Manager eDoc não devolveu um PDF para o documento ") + documento + QLatin1Char('.'));
    }
    // The caller now owns the file: it either passes it to juntarPDFs, which deletes it, or
    // removes it itself.
    return arquivo;
}

QString TF_eDoc::juntarPDFs(const QStringList& arquivos, const QString& prefixo)
{
    // Takes over the input files: they are deleted whether the merge works or fails, so callers
    // must not use them afterwards. The target's name is the prefix, the current date and time,
    // and the unique characters of reservaTemporario.
    const QString destino = reservaTemporario(prefixo + FormatDateTime(QStringLiteral("ddmmyyyyhhnnss"), ui::Now()));
    QString caminho;
    try {
        // Only the bare file name is passed; the full path of the merged file comes back in
        // caminho, and that is the path returned.
        U_Rotinas_BD::JuntaArquivosPDF(arquivos, QFileInfo(destino).fileName(), caminho);
    } catch (...) {
        QFile::remove(destino);
        for (const QString& a : arquivos)
            QFile::remove(a);
        // Rethrows the same exception, so the caller sees the merge's own error after the files
        // are gone.
        throw;
    }
    for (const QString& a : arquivos)
        QFile::remove(a);
    return caminho;
}

void TF_eDoc::imprimirPDF(const QString& arquivo)
{
    // An empty name is passed on as it is, and the error text then calls the printer "padrão".
    const QString impressora = impressoraEDocSelecionada();
    if (!U_Rotinas_BD::ImprimeArquivo(arquivo, impressora))
        throw Exception(QStringLiteral("Não foi possível enviar o arquivo ") + QFileInfo(arquivo).fileName()
                        + QStringLiteral(" para a impressora ")
                        + (impressora.isEmpty() ? QStringLiteral("padrão") : impressora) + QLatin1Char('.'));
}

// --- print -------------------------------------------------------------------------------------

bool TF_eDoc::documentoImportado() const
{
    // The order of the tests matters: the field is read only once the query is known to have rows.
    return vIdentificador == QLatin1String("Ex_F_Nota_Entrada_Novo") && temLinhas(Q_NotasDestinadas)
           && Q_NotasDestinadas->FieldByName(QStringLiteral("Importada"))->AsInteger() == 1;
}

void TF_eDoc::imprimeFacade()
{
    // An imported invoice is handled here and its errors end in the log. For the other documents
    // the active view prints, outside the try, so its exceptions go on to the caller.
    if (documentoImportado()) {
        // processarDocumentoImportado takes no argument and chooses its branch by vTipo, so this
        // must be set before the call.
        vTipo = QStringLiteral("Imprimir");
        try {
            processarDocumentoImportado();
        } catch (const std::exception& e) {
            exibirLog(ExceptionMessage(e), QColor(Qt::red));
        }
        return;
    }
    visaoAtiva().operacoes().imprimir();
}

// --- preview -----------------------------------------------------------------------------------

void TF_eDoc::previewFacade()
{
    // Here the try also covers the active view's preview, unlike imprimeFacade, so a failure of
    // either path ends in the log.
    try {
        if (documentoImportado()) {
            vTipo = QStringLiteral("Visualizar");
            processarDocumentoImportado();
            return;
        }
        visaoAtiva().operacoes().preview();
    } catch (const std::exception& e) {
        exibirLog(ExceptionMessage(e), QColor(Qt::red));
    }
}

// --- the supplier's document of an imported invoice ---------------------------------------------

void TF_eDoc::processarDocumentoImportado()
{
    // vTipo selects the work: "Exportar" saves the XML stored in the database and does not call
    // the manager, while "Visualizar" and "Imprimir" send the access key to the manager.
    RichProgresso->clear();
    const QString chave = Q_NotasDestinadas->FieldByName(QStringLiteral("chave_acesso_nfe"))->AsString();
    if (vTipo == QLatin1String("Exportar")) {
        // A local query without an owner, gone on every way out of this branch.
        TQuery xml(nullptr);
        xml.SetDatabaseName(QStringLiteral("Data_Base"));
        xml.SQL().SetText(QStringLiteral("SELECT chave_acesso chave, arquivo_zip_nome, arquivo_xml\n"
                                         "  FROM KORVEL_FIS.MDE_XMLNFE\n"
                                         " WHERE chave_acesso = :chave\n"
                                         "   AND arquivo_xml IS NOT NULL"));
        xml.ParamByName(QStringLiteral("chave"))->SetAsString(chave);
        xml.Open();
        // No row means that the key is unknown or that its XML is still null; both are reported as
        // not yet available.
        if (xml.IsEmpty()) {
            exibirLog(QStringLiteral("Documento eletrônico ainda não disponibilizado pela Sefaz..."), QColor(Qt::red));
            return;
        }
        // The proposed name is the stored one without any folder it may carry.
        QString nome = QFileInfo(QString(xml.FieldByName(QStringLiteral("arquivo_zip_nome"))->AsString()).replace(QLatin1Char('\\'), QLatin1Char('/')))
                           .fileName();
        // These values name no file, so the access key, reduced by parteNome, stands in.
        if (nome.isEmpty() || nome == QLatin1String("..") || nome == QLatin1String("."))
            nome = parteNome(chave);
        nome += QStringLiteral(".xml");
        FileDialogOptions o;
        o.Filter = QStringLiteral("Xml Files (.xml)|.xml");
        o.FileName = nome;
        QString escolhido;
        if (!SaveDialog(o, escolhido))
            return;
        // Only the folder of the chosen path counts: choosing /docs/x.xml writes /docs/ plus the
        // proposed name. An existing file of that name is overwritten.
        const QString destino = QDir(QFileInfo(escolhido).absolutePath()).filePath(nome);
        QFile f(destino);
        if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw Exception(QStringLiteral("Não foi possível gravar ") + destino + QStringLiteral(": ") + f.errorString());
        f.write(xml.FieldByName(QStringLiteral("arquivo_xml"))->AsString().toUtf8());
        f.close();
        exibirLog(QStringLiteral("Documento eletrônico salvo na pasta selecionada..."), QColor(Qt::darkGreen));
        return;
    }
    const QString especie = Q_NotasDestinadas->FieldByName(QStringLiteral("especie"))->AsString().toUpper();
    const bool nfe = especie == QLatin1String("NFE");
    // Upper-casing lets "cte" match as well. A species other than these two leaves without a
    // message or a request.
    if (!nfe && especie != QLatin1String("CTE"))
        return;
    const QString numero = Q_NotasDestinadas->FieldByName(QStringLiteral("nota_entrada"))->AsString();
    exibirLog(QStringLiteral("Buscando documento eletrônico..."), QColor(Qt::black));
    exibirLog((nfe ? QStringLiteral("Realizando download da NF-e ") : QStringLiteral("Realizando download da CT-e ")) + numero
                  + QStringLiteral(" ..."),
              QColor(Qt::black));
    // A manager's error goes to the log and ends the operation.
    auto falhou = [this](const std::exception& e) {
        // Abort raises EAbort, so this function does not return. Code after a catch that calls it
        // runs only when the try succeeded, which is why juntado is filled when it is opened.
        exibirLog(semSegredos(ExceptionMessage(e)), QColor(Qt::red));
        Abort();
    };
    if (vTipo == QLatin1String("Visualizar")) {
        QString juntado;
        try {
            const QString pdf = baixarPDFManager(nfe ? visaoNFe->requisicaoImpressaoNFe(chave, true) : requisicaoImpressaoCTe(chave, true),
                                                 (nfe ? QStringLiteral("NF-e ") : QStringLiteral("CT-e ")) + numero);
            exibirLog(QStringLiteral("Donwload realizado com sucesso, abrindo arquivo ..."), QColor(Qt::darkGreen));
            // A single PDF goes through the merge too: it gets the dated name, and the downloaded
            // file is deleted on the way.
            juntado = juntarPDFs({pdf}, nfe ? QStringLiteral("Danfe") : QStringLiteral("Dactes"));
        } catch (const EAbort&) {
            // Caught before the general handler so that a cancelled operation is passed on and not
            // logged as a manager's error.
            throw;
        } catch (const std::exception& e) {
            falhou(e);
        }
        // The merged file is not removed here, since the program that opens it may still be
        // reading it.
        if (!U_Rotinas_BD::AbreArquivo(juntado))
            throw Exception(QStringLiteral("Não foi possível abrir o arquivo ") + juntado);
    } else if (vTipo == QLatin1String("Imprimir")) {
        try {
            // Nothing is downloaded on this path; the manager sends the document to the printer
            // itself.
            imprimirNoManager(nfe ? visaoNFe->requisicaoImpressaoNFe(chave, false) : requisicaoImpressaoCTe(chave, false));
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            falhou(e);
        }
        MessageDlg(QStringLiteral("Documento impresso na impressora padrão!"), mtInformation, {mbOK});
    }
}

} // namespace korvel::edoc
