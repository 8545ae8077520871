// Cancelling issued documents: the "Cancela" button and its facade, the cancellation runs over the
// selected NF-e, and the request of one NF-e (or NFS-e): the database cancellation and the manager's
// request go in one transaction, so a refused request leaves the invoice as it was.
#include "edoc/U_eDoc_TransacaoPropria.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/dialogs/U_eDocCancelamento.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"
#include "platform/ui/services.h"

#include <optional>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

using U_Rotinas_BD::NovaConsulta;

TDatabase* bancoDados() { return TDatabase::FindDatabase(QStringLiteral("Data_Base")); }

// The reply without its first `n` delimited pieces (a missing delimiter leaves what is there).
QString semPecas(QString texto, const QString& delimitador, int n)
{
    // With "|" as the delimiter, n = 2 turns "a|b|text" into "text", and "a|b" into "b", because
    // the second search finds nothing and the loop ends.
    for (int i = 0; i < n && !delimitador.isEmpty(); ++i) {
        const int p = int(texto.indexOf(delimitador));
        if (p < 0)
            break;
        texto = texto.mid(p + delimitador.size());
    }
    return texto;
}

// Turns an invoice the manager still has authorised back to authorised: the P written before the
// request only marks a cancellation under way.
void voltaParaAutorizada(double id_nota_fiscal)
{
    // Only a row still at P is touched, so an invoice that another step has moved on keeps its
    // state. The block commits, so a caller must undo its own transaction first, otherwise the
    // pending database cancellation could be committed along with it.
    auto q = NovaConsulta(QStringLiteral("BEGIN\n"
                                         "  UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'A'\n"
                                         "   WHERE id_nota_fiscal = :id_nota AND situacao = 'P';\n"
                                         "  COMMIT;\n"
                                         "END;"));
    q->ParamByName(QStringLiteral("id_nota"))->SetAsFloat(id_nota_fiscal);
    q->ExecSQL();
}

} // namespace

// The NF-e view's cancellation: the selected invoices cancelled through the cancellation dialog.
void TVisaoNFe::cancelarNFeSelecao()
{
    verificaSelecaoCancelamento(f.selecionarNFe());
    if (MessageDlg(QStringLiteral("Deseja realmente Cancelar esta(s) NFe(s)?"), mtConfirmation, {mbYes, mbNo}) == mrYes) {
        bool falhou = false;
        try {
            F_eDocCancelamento = CreateForm<TF_eDocCancelamento>(&f, &f);
            // Frees the dialog however the block is left and sets the global back to null, which
            // is what the guard in gerenciaCancelamento tests. On an exception this runs before
            // the catch below, since the stack unwinds first.
            struct Libera {
                ~Libera()
                {
                    if (F_eDocCancelamento)
                        F_eDocCancelamento->Free();
                    F_eDocCancelamento = nullptr;
                }
            } libera;
            f.RichProgresso->clear();
            // The justification and the flag are shared state of the form. Both are cleared so
            // that an earlier cancellation does not carry over: a dialog closed without setting
            // cancelamento_nota then cancels nothing.
            f.cancelamento.justificativa.clear();
            f.cancelamento.cancelamento_nota = false;
            f.habilitaBotoes(false, false);
            try {
                gerenciaCancelamento(f.selecionarNFe());
            } catch (...) {
                // The outer catch ends the exception here, so the flag is what tells the code
                // after it that the run failed and the monitoring step must be left out.
                falhou = true;
                throw;
            }
        } catch (const std::exception& e) {
            f.remarcarSelecaoNFe(f.Q_NFeSelecionada);
            f.exibirLog(QString(), QColor(Qt::red));
            f.exibirLog(ExceptionMessage(e), QColor(Qt::red));
        }
        if (!falhou && f.utilizaSistemaMonitoramento)
            f.cancelarIntegracaoMonitoramento();
    }
    if (f.cancelamento.cancelamento_nota && f.TabSheetNFe->TabVisible())
        f.GroupCancelamento->SetVisible(true);
}

// Shows the dialog and then cancels the selected invoices one at a time, each request to the
// manager in a transaction of its own. An invoice that fails a check in cancelarNFe only gives a
// warning and the run goes on; an exception ends the run, and the invoices already confirmed stay
// cancelled.
void TVisaoNFe::gerenciaCancelamento(TQuery* query)
{
    f.Q_ParametrosVendas->Close();
    f.Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(
        f.Q_Parametros->Active() && !f.Q_Parametros->IsEmpty() ? f.Q_Parametros->FieldByName(QStringLiteral("codigo_empresa"))->AsFloat()
                                                           : f.vCodigoEmpresa);
    f.Q_ParametrosVendas->Open();
    if (!F_eDocCancelamento)
        throw Exception(QStringLiteral("O diálogo de cancelamento não foi criado."));
    F_eDocCancelamento->MemoJustificativaCancelamento->clear();
    F_eDocCancelamento->validaReimpressao(f.vReimprimeCancelamento);
    F_eDocCancelamento->ShowModal();
    // Copied to the form now because the caller frees the dialog once this method returns.
    f.cancelamento.vVariosDocumentosComLeitor = F_eDocCancelamento->vVariosDocumentosComLeitor;
    if (!f.cancelamento.cancelamento_nota)
        return;

    // No parameter row counts as not using NF-e, and the invoices then take the
    // cancelarNotaImpressa path.
    const bool utilizaNfe = !f.Q_ParametrosVendas->IsEmpty() && f.Q_ParametrosVendas->FieldByName(QStringLiteral("UTILIZA_NFE"))->AsInteger() != 0;
    for (query->First(); !query->Eof(); query->Next()) {
        const double id = query->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat();
        // The check told the clerk that an invoice with a return occurrence cannot be cancelled:
        // it stays out of the run, the others go on.
        if (VerificaBO(int(id)))
            continue;
        if (utilizaNfe)
            cancelarNFe(query->FieldByName(QStringLiteral("chave_acesso"))->AsString(), id);
        else
            f.cancelarNotaImpressa(id);
    }
    f.remarcarSelecaoNFe(query);
}

// Checks the invoice, marks it as under way, runs the database cancellation in an open
// transaction, asks the manager, and only then confirms or undoes. Failures inside the transaction
// come out as an exception, while the two checks at the top just warn and return.
void TVisaoNFe::cancelarNFe(const QString& chave_acesso, double id_nota_fiscal)
{
    // The row is read again for each invoice, so the test of situacao rests on what the database
    // holds now and not on the list the clerk ticked.
    f.Q_cancelamento->Close();
    f.Q_cancelamento->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsFloat(id_nota_fiscal);
    f.Q_cancelamento->Open();
    if (f.Q_cancelamento->IsEmpty() || f.Q_cancelamento->FieldByName(QStringLiteral("situacao"))->AsString() != QLatin1String("A")) {
        MessageDlg(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Autorizada\"!"), mtWarning,
                   {mbOK});
        return;
    }
    if (f.verificarDocumentoEmMDFe(0, id_nota_fiscal)) {
        MessageDlg(QStringLiteral("Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está com a situação \"")
                       + f.Q_MDFeDocumentos->FieldByName(QStringLiteral("DESCRICAO_SITUACAO"))->AsString() + QStringLiteral("\"!"),
                   mtWarning, {mbOK});
        return;
    }
    const TDateTime dataCancelamento = f.Q_cancelamento->FieldByName(QStringLiteral("data_cancelamento_nfe"))->AsDateTime();
    setarSituacaoNFeProcessamento(int(id_nota_fiscal));
    f.vUltimaMensagemCancelamento.clear();
    if (!f.cancelamento.cancelamento_nota)
        return;

    TDatabase* db = bancoDados();
    // Becomes true only when a reply arrived and validaException threw on it. A request that fails
    // without a reply leaves it false, and the catch then does not set the invoice back to
    // authorised.
    bool recusado = false;
    // Empty until the transaction is opened inside the try, so the catch can tell whether there is
    // one to undo.
    std::optional<TTransacaoPropria> transacao;
    try {
        f.exibirLog(QStringLiteral("Configurando Cancelamento..."), QColor(Qt::black));
        transacao.emplace(db);
        // The database goes first: if it refuses, the exception is raised before the manager has
        // been asked, and the invoice does not end up cancelled there but not here.
        f.cancelarNFeBanco(id_nota_fiscal, dataCancelamento);
        const QString grupo = f.Q_Parametros->FieldByName(QStringLiteral("edoc_grupo"))->AsString();
        const QString cnpj = f.Q_Parametros->FieldByName(QStringLiteral("cnpj"))->AsString();
        TRetornoManager resultado;
        const bool nfse = f.abaNFSeAtiva();
        QList<QPair<QString, QString>> campos;
        if (nfse)
            campos = {{QStringLiteral("NomeCidade"), f.Q_Parametros->FieldByName(QStringLiteral("cidade"))->AsString()},
                      {QStringLiteral("SerieRPS"), f.Q_cancelamento->FieldByName(QStringLiteral("serie"))->AsString()},
                      {QStringLiteral("NumRPS"), f.Q_cancelamento->FieldByName(QStringLiteral("numero_documento"))->AsString()},
                      {QStringLiteral("IDIntegracao"), f.Q_cancelamento->FieldByName(QStringLiteral("id_nota_fiscal"))->AsString()},
                      {QStringLiteral("CNPJ"), cnpj},
                      {QStringLiteral("Grupo"), grupo}};
        else
            // Every value is URL-encoded: a justification with "&" or "=" must not split the body.
            campos = {{QStringLiteral("ChaveNota"), chave_acesso},
                      {QStringLiteral("Justificativa"), f.cancelamento.justificativa},
                      {QStringLiteral("CNPJ"), cnpj},
                      {QStringLiteral("Grupo"), grupo}};
        f.exibirLog(QStringLiteral("Carregando dados Cancelamento..."), QColor(Qt::black));
        f.exibirLog(QStringLiteral("Recebendo Retorno..."), QColor(Qt::black));
        const QString resposta =
            f.requisicaoPost(nfse ? QStringLiteral("/ManagerAPIWeb/nfse/cancela") : QStringLiteral("/ManagerAPIWeb/nfe/cancela"), campos);
        try {
            f.validaException(resposta);
        } catch (...) {
            recusado = true;
            throw;
        }
        // resultado is filled from a new consultation of the invoice and not from the reply to the
        // cancellation, which gives only the message for the log.
        validaRetornoCancelamento(resposta, chave_acesso, resultado, id_nota_fiscal);
        // For an NFS-e the accepted reply is itself the confirmation: the state is set to C here,
        // over what the consultation gave, so the branch that confirms is taken.
        if (nfse) {
            resultado.situacao = QStringLiteral("C");
            resultado.protocoloCancelamento.clear();
            resultado.dataCancelamento = FormatDateTime(QStringLiteral("dd/mm/yyyy"), U_Rotinas_BD::RetornaDataServidor());
            f.vUltimaMensagemCancelamento = QStringLiteral("Cancelamento de NFSe feito com sucesso!");
        }
        if (resultado.situacao != QLatin1String("C")) {
            // Undone before voltaParaAutorizada, whose block commits. A state other than C and A
            // leaves the invoice in processing, since nothing here says how the request ended.
            transacao->desfaz();
            // The manager still has it authorised: the invoice is authorised again, not left
            // waiting in processing.
            if (resultado.situacao == QLatin1String("A"))
                voltaParaAutorizada(id_nota_fiscal);
            f.exibirLog(QString(), QColor(Qt::darkGreen));
        } else {
            // Confirmed before setarSituacaoNFeCancelada, which reads the stored state to decide
            // whether the database cancellation still has to run and ends with a commit of its
            // own.
            transacao->confirma();
            if (!nfse) {
                setarSituacaoNFeCancelada(chave_acesso, resultado.protocoloCancelamento, resultado.dataCancelamento, id_nota_fiscal);
                f.solicitarCancelamentoSupplierPay(id_nota_fiscal);
            }
            f.exibirLog(QString(), QColor(Qt::darkGreen));
        }
        f.exibirLog(f.vUltimaMensagemCancelamento, QColor(Qt::darkGreen));
        f.vUltimaMensagemCancelamento.clear();
    } catch (const std::exception& e) {
        const QString mensagem = ExceptionMessage(e);
        if (!f.Q_ParametrosVendas->Active()) {
            f.Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(
                f.Q_Parametros->FieldByName(QStringLiteral("codigo_empresa"))->AsFloat());
            f.Q_ParametrosVendas->Open();
        }
        const bool utilizaNfe =
            !f.Q_ParametrosVendas->IsEmpty() && f.Q_ParametrosVendas->FieldByName(QStringLiteral("UTILIZA_NFE"))->AsInteger() != 0;
        // With UTILIZA_NFE the dialog only points to the progress log, where cancelarNFeSelecao
        // writes the text thrown below; otherwise the error text is in the dialog itself.
        if (utilizaNfe)
            MessageDlg(QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\rVerifique a mensagem destacada em vermelho no campo "
                                      "\"Progresso\" !"),
                       mtError, {mbOK});
        else
            MessageDlg(QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\rSegue abaixo o erro retornado.\r") + mensagem, mtError,
                       {mbOK});
        if (transacao)
            transacao->desfaz();
        // A manager that answered with its refusal cancelled nothing: the invoice is authorised
        // again. Without an answer its state is not known and stays in processing.
        if (recusado)
            voltaParaAutorizada(id_nota_fiscal);
        throw Exception(mensagem);
    }
}

void TVisaoNFe::validaRetornoCancelamento(const QString& retorno, const QString& chave_acesso, TRetornoManager& resultado,
                                          double id_nota_fiscal)
{
    // The first two pieces of the reply are dropped and the rest is kept as the message for the
    // log. A reply with no delimiter is kept whole.
    f.vUltimaMensagemCancelamento = semPecas(retorno, f.delimitador, 2);
    consultarNFePorChave(chave_acesso, resultado, id_nota_fiscal);
}

// Best effort: an error or an incomplete reply gives an empty string, and
// setarSituacaoNFeCancelada then stores a null XML and still marks the invoice.
QString TVisaoNFe::retornaXmlCancelamentoNFe(const QString& chave_acesso)
{
    try {
        const QString resposta = f.requisicaoGet(
            QStringLiteral("/ManagerAPIWeb/nfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdNFe&Filtro=chave=")
            + CodificaURL(chave_acesso));
        f.validaException(resposta);
        const QString resto = resposta.mid(9);
        const QString fecho = QStringLiteral("</procCancNFe>");
        // The cut keeps the closing tag and drops what follows it: found at 200, the 14 characters
        // of the tag make the XML 214 characters long.
        const int p = int(resto.indexOf(fecho));
        // A reply that was cut before the closing tag holds no whole XML: nothing is kept.
        return p < 0 ? QString() : resto.left(p + fecho.size());
    } catch (const std::exception&) {
        return QString();
    }
}

// Stores the protocol, date and XML of a cancellation the manager has already made, running the
// database cancellation first if the invoice is not yet at C. It commits on its own.
void TVisaoNFe::setarSituacaoNFeCancelada(const QString& chave_acesso, const QString& protocolo, const QString& data_cancelamento,
                                          double id_nota_fiscal)
{
    try {
        // Reuses the row cancelarNFe left open when it is of this invoice and loads it otherwise,
        // because the cancellation date is read from it further down.
        if (!f.Q_cancelamento->Active() || f.Q_cancelamento->IsEmpty()
            || f.Q_cancelamento->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat() != id_nota_fiscal) {
            f.Q_cancelamento->Close();
            f.Q_cancelamento->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsFloat(id_nota_fiscal);
            f.Q_cancelamento->Open();
        }
        // An NFS-e has no NF-e cancellation XML at the manager (its key is the integration id).
        const QString xml = f.abaNFSeAtiva() ? QString() : retornaXmlCancelamentoNFe(chave_acesso);
        // The database cancellation gives the invoice's stock and titles back: it runs once. The
        // cancellation request ran it already; a settlement that finds the manager's copy
        // cancelled runs it only for an invoice the database has not cancelled yet.
        auto estado = NovaConsulta(QStringLiteral("SELECT situacao FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = :id"));
        estado->ParamByName(QStringLiteral("id"))->SetAsFloat(id_nota_fiscal);
        estado->Open();
        if (estado->IsEmpty() || estado->Fields(0)->AsString() != QLatin1String("C"))
            f.cancelarNFeBanco(id_nota_fiscal, f.Q_cancelamento->FieldByName(QStringLiteral("data_cancelamento_nfe"))->AsDateTime());
        // Replication mode is switched off on the normal path and in the exception handler, which
        // then raises the error again, so a failed update does not leave the session in that mode.
        // The commit comes after the inner block and is not reached on failure.
        auto q = NovaConsulta(QStringLiteral("BEGIN\n"
                                             "  BEGIN\n"
                                             "    KORVEL.pkg_rpl.enable_replication_mode;\n"
                                             "    UPDATE KORVEL_NFE.nota_fiscal SET xml_cancelamento = :xmlCancelamento,\n"
                                             "           numero_protocolo_cancelamento = :numero_protocolo, situacao = 'C',\n"
                                             "           data_cancelamento = TO_DATE(:data_cancelamento, 'dd/MM/YYYY HH24:MI:ss')\n"
                                             "     WHERE id_nota_fiscal = :id_nota_fiscal;\n"
                                             "    KORVEL.pkg_rpl.disable_replication_mode;\n"
                                             "  EXCEPTION\n"
                                             "    WHEN OTHERS THEN\n"
                                             "      KORVEL.pkg_rpl.disable_replication_mode;\n"
                                             "      RAISE;\n"
                                             "  END;\n"
                                             "  COMMIT;\n"
                                             "END;"));
        if (xml.isEmpty()) {
            q->ParamByName(QStringLiteral("xmlCancelamento"))->SetDataType(ftMemo);
            q->ParamByName(QStringLiteral("xmlCancelamento"))->Clear();
        } else
            q->ParamByName(QStringLiteral("xmlCancelamento"))->SetAsMemo(xml);
        q->ParamByName(QStringLiteral("numero_protocolo"))->SetAsString(protocolo);
        q->ParamByName(QStringLiteral("data_cancelamento"))->SetAsString(data_cancelamento);
        q->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsFloat(id_nota_fiscal);
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw Exception(ExceptionMessage(e));
    }
}

} // namespace korvel::edoc
