// Cancelling CT-e: the run over the selected CT-e, the request of one CT-e with its database
// cancellation in the same transaction, the manager's reply read, and the CT-e facts the request
// needs (its category, its settled titles, its state at the manager and its cancellation event).
#include "edoc/U_eDoc_TransacaoPropria.h"
#include "edoc/U_eDoc_CTe.h"
#include "framework/core/U_Rotinas_BD.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/dialogs/U_eDocCancelamento.h"

#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"
#include "platform/ui/services.h"
#include "platform/ui/timers.h"

#include <optional>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

using U_Rotinas_BD::NovaConsulta;

// The piece before the delimiter, taken out with it; without the delimiter the piece is empty and
// the text stays.
QString cortaPeca(QString& texto, const QString& delimitador)
{
    // Each call takes the next piece off the front of the caller's text: with "|" as the
    // delimiter, "77|135|ok" gives "77" and leaves "135|ok".
    const int p = delimitador.isEmpty() ? -1 : int(texto.indexOf(delimitador));
    if (p < 0)
        return QString();
    const QString peca = texto.left(p);
    texto = texto.mid(p + delimitador.size());
    return peca;
}

// Only a CT-e still at P goes back to A. The block commits, so cancelarCTe calls it after undoing
// its transaction.
void voltaCTeParaAutorizado(double id_cte)
{
    auto q = NovaConsulta(QStringLiteral("BEGIN\n"
                                         "  UPDATE KORVEL_FIS.cte SET situacao = 'A' WHERE id_cte = :id_cte AND situacao = 'P';\n"
                                         "  COMMIT;\n"
                                         "END;"));
    q->ParamByName(QStringLiteral("id_cte"))->SetAsFloat(id_cte);
    q->ExecSQL();
}

} // namespace

// Expects the dialog already created by cancelarCTeFacade and takes its answer from the shared
// f.cancelamento. An exception in one CT-e ends the run and skips the refresh below, while one
// that fails a check in cancelarCTe is passed over with a warning.
void TVisaoCTe::gerenciaCancelamentoCTe(TQuery* query)
{
    if (!F_eDocCancelamento)
        throw Exception(QStringLiteral("O diálogo de cancelamento não foi criado."));
    F_eDocCancelamento->MemoJustificativaCancelamento->clear();
    F_eDocCancelamento->validaReimpressao(f.vReimprimeCancelamento);
    F_eDocCancelamento->ShowModal();
    if (!f.cancelamento.cancelamento_nota)
        return;
    consultarStatusCTe();
    for (query->First(); !query->Eof(); query->Next())
        cancelarCTe(query->FieldByName(QStringLiteral("id_cte"))->AsFloat());
    // The CT-e list is refreshed with the clerk's marks kept; it is open only on the CT-e view.
    if (f.Q_Cte->Active()) {
        // Reopening loses the ticks, so the selection is walked a second time to set sel again; a
        // CT-e no longer in the list is skipped because Locate fails.
        f.Q_Cte->Close();
        f.Q_Cte->Open();
        for (query->First(); !query->Eof(); query->Next())
            if (f.Q_Cte->Locate(QStringLiteral("id_cte"), query->FieldByName(QStringLiteral("id_cte"))->Value())) {
                f.Q_Cte->Edit();
                f.Q_Cte->FieldByName(QStringLiteral("sel"))->SetAsInteger(1);
                f.Q_Cte->Post();
            }
    }
}

// Three checks come first and only warn and return. After them the CT-e is marked as in
// processing, and a failure inside the transaction leaves as an exception.
void TVisaoCTe::cancelarCTe(double id_cte)
{
    if (!f.Q_cancelamentoCTe) {
        f.Q_cancelamentoCTe = new TQuery(&f);
        f.Q_cancelamentoCTe->setObjectName(QStringLiteral("Q_cancelamentoCTe"));
        f.Q_cancelamentoCTe->SetDatabaseName(QStringLiteral("Data_Base"));
        // The joins to issuer, company and state are outer, so a CT-e without one of them still
        // gives its row and can be judged by its state; only the CNPJ or fuso is then null. The
        // cancellation date falls back to the database clock.
        f.Q_cancelamentoCTe->SQL().SetText(QStringLiteral(
            "SELECT c.id_cte, c.justificativa_cancelamento, c.data_cancelamento, c.situacao, c.chave_acesso, en.cpf_cnpj CNPJ,\n"
            "       NVL(c.data_cancelamento, SYSDATE) data_cancelamento_cte, es.fuso_horario fuso\n"
            "  FROM KORVEL_FIS.cte c, KORVEL_VEN.entidade en, KORVEL_FIS.empresa e, KORVEL_MAT.estado es\n"
            " WHERE c.id_cte = :id_cte\n"
            "   AND en.id_entidade (+) = c.emitente_id_entidade\n"
            "   AND e.codigo_empresa (+) = c.codigo_empresa\n"
            "   AND es.uf (+) = e.uf"));
    }
    TQuery* q = f.Q_cancelamentoCTe;
    q->Close();
    q->ParamByName(QStringLiteral("id_cte"))->SetAsFloat(id_cte);
    q->Open();
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("situacao"))->AsString() != QLatin1String("A")) {
        MessageDlg(QStringLiteral("Atenção! Somente é permitido cancelar uma CTe na situação \"Autorizada\"!"), mtWarning, {mbOK});
        return;
    }
    // The first argument is a CT-e id and the second an invoice id, 0 when not in use. The message
    // reads the manifest's state from Q_MDFeDocumentos after this call.
    if (f.verificarDocumentoEmMDFe(id_cte, 0)) {
        MessageDlg(QStringLiteral("Atenção! O CTe não poderá ser cancelado pois está ligado a um MDFe que está com a situação \"")
                       + f.Q_MDFeDocumentos->FieldByName(QStringLiteral("DESCRICAO_SITUACAO"))->AsString() + QStringLiteral("\"!"),
                   mtWarning, {mbOK});
        return;
    }
    if (cteComTituloRecebido(id_cte)) {
        MessageDlg(QStringLiteral("Atenção! O CTe não poderá ser cancelado pois existe titulo receber baixado. Por favor cancele a baixa do "
                                  "Titulo se quiser continuar o Cancelamento!"),
                   mtWarning, {mbOK});
        return;
    }
    const QString chave = q->FieldByName(QStringLiteral("chave_acesso"))->AsString();
    // In this format mm is the month and nn the minutes.
    const QString dataCancelamento =
        FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn:ss"), q->FieldByName(QStringLiteral("data_cancelamento_cte"))->AsDateTime());
    setarSituacaoCTeProcessamento(id_cte);
    f.vUltimaMensagemCancelamentoCTe.clear();
    if (!f.cancelamento.cancelamento_nota)
        return;
    // What the clerk typed comes first, then the justification stored with the CT-e, and a fixed
    // text when the stored one is null.
    if (f.cancelamento.justificativa.trimmed().isEmpty())
        f.cancelamento.justificativa = q->FieldByName(QStringLiteral("justificativa_cancelamento"))->IsNull()
                                         ? QStringLiteral("Erro na Digitação da Nota Fiscal")
                                         : q->FieldByName(QStringLiteral("justificativa_cancelamento"))->AsString();

    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    // Covers both an error reply caught by validaException and a code that
    // validaRetornoCancelamentoCTe does not accept. If requisicaoPost itself fails it stays false
    // and the CT-e stays in processing, as the manager's answer is not known.
    bool recusado = false;
    std::optional<TTransacaoPropria> transacao;
    try {
        f.exibirLog(QStringLiteral("Configurando Cancelamento..."), QColor(Qt::black));
        transacao.emplace(db);
        f.cancelarCTeBanco(id_cte, dataCancelamento);
        if (verificarCTeEmitidoForaSistema(id_cte) == 0) {
            const QList<QPair<QString, QString>> campos{{QStringLiteral("ChaveNota"), chave},
                                                        {QStringLiteral("Justificativa"), f.cancelamento.justificativa},
                                                        {QStringLiteral("fuso"), q->FieldByName(QStringLiteral("fuso"))->AsString()},
                                                        {QStringLiteral("CNPJ"), q->FieldByName(QStringLiteral("CNPJ"))->AsString()},
                                                        {QStringLiteral("Grupo"), f.Q_Parametros->FieldByName(QStringLiteral("edoc_grupo"))->AsString()}};
            f.exibirLog(QStringLiteral("Carregando dados Cancelamento..."), QColor(Qt::black));
            f.exibirLog(QStringLiteral("Recebendo Retorno..."), QColor(Qt::black));
            const QString resposta = f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/cte/cancela"), campos);
            try {
                f.validaException(resposta);
                // Its update has no commit, so it belongs to the open transaction and is confirmed
                // or undone together with the database cancellation.
                validaRetornoCancelamentoCTe(resposta, id_cte);
            } catch (...) {
                recusado = true;
                throw;
            }
            // From here the cancellation stands. An error in setarSituacaoCTeCancelado is outside
            // the inner try, so recusado stays false and the CT-e is not put back to authorised.
            // The "N" leaves out the database cancellation that has already run.
            transacao->confirma();
            setarSituacaoCTeCancelado(id_cte, chave, QStringLiteral("N"));
        } else {
            // Issued outside the system: the authority knows nothing to cancel, the database
            // cancellation is all there is, and it is kept.
            transacao->confirma();
        }
    } catch (const std::exception& e) {
        const QString mensagem = ExceptionMessage(e);
        MessageDlg(QStringLiteral("Ocorreu um erro durante o cancelamento da CTe.\rVerifique a mensagem destacada em vermelho no campo "
                                  "\"Progresso\" !"),
                   mtError, {mbOK});
        // The undo comes before voltaCTeParaAutorizado, which commits. The optional is empty if
        // opening the transaction was what failed.
        if (transacao)
            transacao->desfaz();
        // The manager refused: nothing was cancelled and the CT-e is authorised again.
        if (recusado)
            voltaCTeParaAutorizado(id_cte);
        throw Exception(mensagem);
    }
}

// Reads the reply as protocol, code and message, writes the cancellation for an accepted code and
// returns the code. A code not accepted is thrown with the message as its text, before anything is
// written to the database.
QString TVisaoCTe::validaRetornoCancelamentoCTe(const QString& retorno, double id_cte)
{
    QString resto = retorno;
    // The order of these two cuts is the order of the pieces in the reply. A reply with no
    // delimiter leaves both empty and resto whole, so the test below fails and the full reply
    // becomes the error.
    const QString protocolo = cortaPeca(resto, f.delimitador);
    const QString codigo = cortaPeca(resto, f.delimitador);
    f.vUltimaMensagemCancelamentoCTe = resto;
    if (codigo != QLatin1String("101") && codigo != QLatin1String("135"))
        throw Exception(resto);
    auto q = NovaConsulta(QStringLiteral("BEGIN\n"
                                         "  UPDATE KORVEL_FIS.cte SET numero_protocolo_cancelamento = :protocolo,\n"
                                         "         justificativa_cancelamento = :justificativa, usuario_cancelamento = TRIM(USER), situacao = 'C'\n"
                                         "   WHERE id_cte = :id_cte;\n"
                                         "END;"));
    q->ParamByName(QStringLiteral("protocolo"))->SetAsString(protocolo);
    q->ParamByName(QStringLiteral("justificativa"))->SetAsString(f.cancelamento.justificativa);
    q->ParamByName(QStringLiteral("id_cte"))->SetAsFloat(id_cte);
    q->ExecSQL();
    f.exibirLog(QString(), QColor(Qt::darkGreen));
    f.exibirLog(f.vUltimaMensagemCancelamentoCTe, QColor(Qt::darkGreen));
    return codigo;
}

// Stores the XML and date of a cancellation made at the manager. tipo "R" also runs the package's
// own cancellation of the CT-e; cancelarCTe passes "N".
void TVisaoCTe::setarSituacaoCTeCancelado(double id_cte, const QString& chave_acesso, const QString& tipo)
{
    try {
        TRetornoManager retorno;
        consultarCTePorChave(chave_acesso, retorno, id_cte);
        QString xml;
        consultarXMLCancelamentoCTe(chave_acesso, xml);
        // The inner block commits the update and switches replication mode off; the handler
        // switches it off as well before raising the error again, so a failure does not leave the
        // session in that mode. An error there also keeps the part added for "R" from running.
        QString sql = QStringLiteral("BEGIN\n"
                                     "  BEGIN\n"
                                     "    KORVEL.pkg_rpl.enable_replication_mode;\n"
                                     "    UPDATE KORVEL_FIS.cte SET situacao = 'C', xml_cancelamento = :xml_cancelamento,\n"
                                     // A consult without the date keeps the one the cancellation wrote.
                                     "           data_cancelamento = NVL(TO_DATE(:data_cancelamento, 'dd/MM/YYYY HH24:MI:ss'), data_cancelamento)\n"
                                     "     WHERE id_cte = :id_cte;\n"
                                     "    COMMIT;\n"
                                     "    KORVEL.pkg_rpl.disable_replication_mode;\n"
                                     "  EXCEPTION\n"
                                     "    WHEN OTHERS THEN\n"
                                     "      KORVEL.pkg_rpl.disable_replication_mode;\n"
                                     "      RAISE;\n"
                                     "  END;\n");
        // This part runs after the inner block has committed, so its failure does not take back
        // the state, XML and date. :id_cte2 exists only in this text, which is why its value is
        // set under the same test further down.
        if (tipo == QLatin1String("R"))
            sql += QStringLiteral("  KORVEL_FIS.pkg_cte.cancelar_cte(:id_cte2, SYSDATE, 'C');\n  COMMIT;\n");
        sql += QStringLiteral("END;");
        auto q = NovaConsulta(sql);
        if (xml.isEmpty())
            {
            // The type is set before the value is cleared, so the null is bound as a memo and not
            // as an untyped parameter.
            q->ParamByName(QStringLiteral("xml_cancelamento"))->SetDataType(ftMemo);
            q->ParamByName(QStringLiteral("xml_cancelamento"))->Clear();
        }
        else
            q->ParamByName(QStringLiteral("xml_cancelamento"))->SetAsMemo(xml);
        q->ParamByName(QStringLiteral("data_cancelamento"))->SetAsString(retorno.dataCancelamento);
        q->ParamByName(QStringLiteral("id_cte"))->SetAsFloat(id_cte);
        if (tipo == QLatin1String("R"))
            q->ParamByName(QStringLiteral("id_cte2"))->SetAsFloat(id_cte);
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Problemas ao setar a CTe Cancelado\r") + ExceptionMessage(e));
    }
}

// One title with a received amount above zero is enough to block the cancellation; a null amount
// does not count.
bool TVisaoCTe::cteComTituloRecebido(double id_cte)
{
    auto q = NovaConsulta(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.cte_titulo_receber t\n"
                                         " WHERE t.id_cte = :id_cte\n"
                                         "   AND KORVEL_FIN.pkg_titulo_receber.valor_recebido_todos(t.sequencial_titulo_receber) > 0"));
    q->ParamByName(QStringLiteral("id_cte"))->SetAsFloat(id_cte);
    q->Open();
    return q->Fields(0)->AsInteger() > 0;
}

// No row, as for a CT-e without a category, gives 0, and cancelarCTe then sends the request to the
// manager.
double TVisaoCTe::verificarCTeEmitidoForaSistema(double id_cte)
{
    auto q = NovaConsulta(QStringLiteral("SELECT NVL(cc.documento_emitido_fora_sistema, 0)\n"
                                         "  FROM KORVEL_FIS.cte c, KORVEL_FIS.categoria_cte cc\n"
                                         " WHERE c.id_cte = :id_cte AND cc.id_categoria_cte = c.id_categoria_cte"));
    q->ParamByName(QStringLiteral("id_cte"))->SetAsFloat(id_cte);
    q->Open();
    return q->IsEmpty() ? 0 : q->Fields(0)->AsFloat();
}

// The CT-e or trip view's cancellation: the selected authorised CT-e cancelled one by one, then the
// after-operation step on a fresh selection whatever the run's outcome.
void TVisaoCTe::cancelarCTeFacade()
{
    verificaSelecaoCancelamentoCTe(selecionarCTe());
    if (MessageDlg(QStringLiteral("Deseja realmente Cancelar esta(s) CTe(s)?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    // Holds the outcome until the dialog is freed and the after-operation step has run; the text
    // "\x01" marks a silent abort and other text is an error to show.
    QString falha;
    bool criado = false;
    try {
        f.Q_ParametrosVendas->Close();
        f.Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(
            f.Q_Parametros->Active() && !f.Q_Parametros->IsEmpty()
                ? f.Q_Parametros->FieldByName(QStringLiteral("codigo_empresa"))->AsFloat()
                : f.vCodigoEmpresa);
        f.Q_ParametrosVendas->Open();
        F_eDocCancelamento = CreateForm<TF_eDocCancelamento>(&f, &f);
        // Separates a failure in the set-up from one in the run: without a dialog the
        // after-operation step is left out.
        criado = true;
        f.RichProgresso->clear();
        f.cancelamento.justificativa.clear();
        f.cancelamento.cancelamento_nota = false;
        f.habilitaBotoes(false, false);
        gerenciaCancelamentoCTe(selecionarCTe());
    } catch (const EAbort&) {
        falha = QStringLiteral("\x01");
    } catch (const std::exception& e) {
        falha = ExceptionMessage(e);
    }
    if (F_eDocCancelamento)
        F_eDocCancelamento->Free();
    F_eDocCancelamento = nullptr;
    if (criado)
        processarAposOperacaoCTe(selecionarCTe(), true);
    if (falha == QLatin1String("\x01"))
        Abort();
    if (!falha.isEmpty()) {
        // An error ends here: the ticks are put back and the text goes to the log in red, and the
        // caller gets no exception.
        remarcarSelecaoCTe(f.Q_CTeSelecionado);
        f.exibirLog(QString(), QColor(Qt::red));
        f.exibirLog(falha, QColor(Qt::red));
    }
}

} // namespace korvel::edoc
