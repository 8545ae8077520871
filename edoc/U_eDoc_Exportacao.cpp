// Authorised or cancelled documents handed out again: their XML saved into a folder the clerk
// picks, their e-mail resent by the manager to the recipient's invoice addresses, and the e-mail
// lines a tx2 block carries so that the manager mails the document once it is authorised.
#include "edoc/U_eDoc_LinhaCampo.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_NFSe.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/boleto_printing/U_EdocImpressaoBoleto.h"
#include "edoc/U_eDoc_Textos.h"

#include "platform/core/files.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QDir>

#include <algorithm>

namespace korvel::edoc {

using namespace korvel::ui;

// An imported document takes its own path and returns early. Otherwise the active view's selection
// is checked, the clerk confirms and picks a folder, and gerenciaExportacao writes the files.
// Exceptions end here as red log lines on both paths, so callers don't see a std::exception from
// the export.
void TF_eDoc::exportarXmlFacade()
{
    if (documentoImportado()) {
        vTipo = QStringLiteral("Exportar");
        try {
            processarDocumentoImportado();
        } catch (const std::exception& e) {
            exibirLog(ExceptionMessage(e), QColor(Qt::red));
        }
        return;
    }
    try {
        const TOperacoesVisao& visao = visaoAtiva().operacoes();
        // Runs inside the try and before the question, so a selection refused by an exception is
        // logged and the clerk is never asked to confirm.
        visao.verificaSelecaoExportacao(visao.selecionar());
        if (MessageDlg(QStringLiteral("Deseja realmente Exportar o XML?"), mtConfirmation, {mbYes, mbNo}) == mrYes) {
            habilitaBotoes(false, false);
            QString pasta;
            if (SelectDirectory(QStringLiteral("Selecione a pasta"), QString(), pasta)) {
                // The log is cleared only once a folder is chosen; cancelling the dialog leaves
                // the earlier messages on screen.
                RichProgresso->clear();
                gerenciaExportacao(visao.selecionar(), pasta);
                exibirLog(QString(), QColor(Qt::darkGreen));
                exibirLog(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta, QColor(Qt::darkGreen));
            }
        }
    } catch (const std::exception& e) {
        exibirLog(QString(), QColor(Qt::red));
        exibirLog(ExceptionMessage(e), QColor(Qt::red));
    }
    // Reached after success, a refused question, a cancelled folder dialog or a logged error, so
    // the buttons turned off above come back in each case.
    habilitaBotoes(true, false);
}

// Walks the query from its first row and hands each one to the active view. Nothing is caught
// here: an exception at the third row stops the loop, the first two rows stay exported and the
// rest are not tried.
void TF_eDoc::gerenciaExportacao(TQuery* query, const QString& caminho)
{
    const TOperacoesVisao& visao = visaoAtiva().operacoes();
    for (query->First(); !query->Eof(); query->Next())
        visao.exportarXml(query, caminho);
}

void TF_eDoc::exportarXmlCTe(const QString& chave, const QString& pasta)
{
    try {
        exibirLog(QStringLiteral("Recuperando XML"), QColor(Qt::black));
        // The group and CNPJ of the route come from this query. It is opened on first need and
        // left open, so later documents of the same export reuse it.
        if (!Q_Parametros->Active())
            Q_Parametros->Open();
        salvaXmlDoGerenciador(chave, pasta,
                              QStringLiteral("/ManagerAPIWeb/cte/xml")
                                  + montaConsulta({{QStringLiteral("Grupo"), Q_Parametros->FieldByName(QStringLiteral("edoc_grupo"))->AsString()},
                                                   {QStringLiteral("CNPJ"), Q_Parametros->FieldByName(QStringLiteral("cnpj"))->AsString()},
                                                   {QStringLiteral("chavenota"), chave}}));
    } catch (const EAbort&) {
        // Caught ahead of the general handler so that an abort passes on without the error dialog
        // of falhaNaExportacao.
        throw;
    } catch (const std::exception& e) {
        falhaNaExportacao(e);
    }
}

// The XML the manager keeps for the key, saved as <key>.xml in the folder.
void TF_eDoc::salvaXmlDoGerenciador(const QString& chave, const QString& pasta, const QString& rota)
{
    // The key names the file: only a key of digits may, so a reply never picks the path.
    if (chave.isEmpty() || !std::all_of(chave.cbegin(), chave.cend(), [](QChar c) { return c.isDigit(); }))
        throw Exception(QStringLiteral("Chave de acesso inválida: ") + chave);
    const QString retorno = requisicaoGet(rota);
        // Must come before the write: a reply rejected here by an exception leaves no file in the
        // folder.
        validaException(retorno);
        const QString arquivo = QDir(pasta).filePath(chave + QStringLiteral(".xml"));
        QString causa;
        if (!WriteFileWhole(arquivo, retorno.toUtf8(), causa))
            throw Exception(QStringLiteral("Não foi possível gravar ") + arquivo + QStringLiteral(": ") + causa);
}

// Does not return: it shows the message, then throws it again as a new Exception, which stops the
// loop in gerenciaExportacao and reaches the log through exportarXmlFacade. The text passes
// through semSegredos first, so dialog and log get the same filtered message.
void TF_eDoc::falhaNaExportacao(const std::exception& e)
{
    const QString msg = QStringLiteral("Problemas ao exportar XML!\r") + semSegredos(ExceptionMessage(e));
    MessageDlg(msg, mtError, {mbOK});
    habilitaBotoes(true, false);
    throw Exception(msg);
}

void TF_eDoc::reenviarEmailFacade()
{
    // Needs its name: an unnamed temporary would be destroyed at the end of this statement, not
    // after reenviarEmail returns or throws.
    ReabilitaBotoes reabilita{this};
    visaoAtiva().operacoes().reenviarEmail();
}

void TF_eDoc::gerenciaReenvioEmailsCte(TQuery* query)
{
    // The position is the value of tomador_papel, and the text is the prefix of the column names,
    // so order and spelling must match the query.
    static const char* const papeis[] = {"REMETENTE", "EXPEDIDOR", "RECEBEDOR", "DESTINATARIO", "TOMADOR"};
    for (query->First(); !query->Eof(); query->Next()) {
        const int papel = query->FieldByName(QStringLiteral("tomador_papel"))->AsInteger();
        double entidade = 0;
        QString nome;
        // Null is tested apart because 0 is a valid role, REMETENTE. A value of 3 reads
        // DESTINATARIO_ID_ENTIDADE and DESTINATARIO_RAZAO_SOCIAL; null or a value outside 0 to 4
        // sends entity 0 and an empty name on to enviarEmailCTe.
        if (!query->FieldByName(QStringLiteral("tomador_papel"))->IsNull() && papel >= 0 && papel <= 4) {
            const QString prefixo = QString::fromLatin1(papeis[papel]);
            entidade = query->FieldByName(prefixo + QStringLiteral("_ID_ENTIDADE"))->AsFloat();
            nome = query->FieldByName(prefixo + QStringLiteral("_RAZAO_SOCIAL"))->AsString();
        }
        enviarEmailCTe(query->FieldByName(QStringLiteral("chave_acesso"))->AsString(), nome,
                       query->FieldByName(QStringLiteral("numero_documento"))->AsString(), entidade);
    }
}

void TF_eDoc::enviarEmailCTe(const QString& chave, const QString& nome, const QString& numero, double entidade)
{
    enviarEmailDocumento({QStringLiteral("/ManagerAPIWeb/cte/email"), QStringLiteral("Envio de Conhecimento Transporte Eletrônico CT-e: ") + numero,
                          QStringLiteral("Segue em anexo o XML e o PDF do Conhecimento Transporte Eletrônico"),
                          QStringLiteral("Não existe email cadastrado para destinatário: "), QStringLiteral(", cte :"),
                          QStringLiteral("! CTe: ")},
                         chave, nome, numero, entidade);
}

namespace {

// With both values filled, d goes to EmailDestinatario and t to EmailCCo. With only one, that one
// becomes EmailDestinatario, so a copy line never stands without a main recipient. With neither,
// nothing is added.
void linhasEmail(QStringList& linhas, const QString& d, const QString& t)
{
    const bool temD = !d.trimmed().isEmpty(), temT = !t.trimmed().isEmpty();
    if (temD && temT) {
        linhas << LinhaCampo(QStringLiteral("EmailDestinatario"), d) << LinhaCampo(QStringLiteral("EmailCCo"), t);
    } else if (temD || temT) {
        linhas << LinhaCampo(QStringLiteral("EmailDestinatario"), temD ? d : t);
    }
}

} // namespace

// Appends to the block in nfe.NFe, so it has to run before that block is sent.
void TF_eDoc::adicionarEmailTX2NFSe(TNFe& nfe)
{
    QString d, n, t;
    buscarEmailsDestinatario(nfe.id_nota, d, n, t);
    // Without an address the subject and text lines are left out too, and the block stays as it
    // was.
    if (d.trimmed().isEmpty() && t.trimmed().isEmpty())
        return;
    // Lists are joined by semicolons in the block: "a,b" becomes "a;b".
    d.replace(QLatin1Char(','), QLatin1Char(';'));
    t.replace(QLatin1Char(','), QLatin1Char(';'));
    linhasEmail(nfe.NFe, d, t);
    nfe.NFe << QStringLiteral("Assunto=NOTA FISCAL DE SERVICO ELETRONICA : ") + n
            << QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica ");
}

} // namespace korvel::edoc
