// The events that change an authorised MDF-e at the authority: its cancellation with the manager's
// cancellation dialog, its closing at the end of the trip and a further driver. Each posts one
// form per MDF-e, every value URL-encoded, and records the outcome on KORVEL_FIS.MDFE.
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_Selecao.h"
#include "edoc/U_eDoc_MDFe_Interno.h"
#include "edoc/dialogs/U_eDocCancelamento.h"

#include "framework/bases/U_PesquisaGlobal5.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;
using U_Rotinas_BD::NovaConsulta;

namespace {

// Column expression shared by the event queries. It joins date, a literal T, time and the
// session's time zone, so 14:07:09 in a session at -03:00 ends in T14:07:09-03:00. The alias
// DATA_HORA_EVENTO is part of the text, so a query that appends it must put its own comma after it
// if more columns follow.
const QString kDataHoraEvento =
    QStringLiteral("TO_CHAR(SYSDATE, 'YYYY-MM-DD') || 'T' || TO_CHAR(SYSDATE, 'HH24:MI:SS') || SESSIONTIMEZONE DATA_HORA_EVENTO");

// Creates the query once and stores it through the reference in the caller's pointer. On later
// calls q is already set, so nome and sql are ignored. A given pointer must therefore be used with
// one fixed SQL text, and what varies has to go through parameters.
TQuery* consultaEvento(QObject* dono, TQuery*& q, const QString& nome, const QString& sql)
{
    if (!q) {
        q = new TQuery(dono);
        q->setObjectName(nome);
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().SetText(sql);
    }
    return q;
}

// A transaction this step opened is the step's to end; one the caller opened stays the caller's.
struct Transacao {
    // May be null when no database goes by that name. Each method reaches db only after testing it
    // or propria, so the object then does nothing.
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    bool propria = false;
    Transacao()
    {
        // With a transaction already running, propria stays false, and both confirma and desfaz
        // leave that transaction untouched for whoever opened it.
        if (db && !db->InTransaction()) {
            db->StartTransaction();
            propria = true;
        }
    }
    void confirma()
    {
        if (propria && db->InTransaction())
            db->Commit();
        // Cleared after the commit, so the destructor finds nothing left to undo. If Commit
        // throws, propria is still true and desfaz can roll back whatever remains open.
        propria = false;
    }
    void desfaz()
    {
        if (propria && db->InTransaction())
            db->Rollback();
        propria = false;
    }
    // Covers the exits that call neither method, such as the EAbort handlers below that only
    // rethrow: leaving the scope rolls back a transaction opened here.
    ~Transacao() { desfaz(); }
};

} // namespace

// Cancellation.

void TVisaoMDFe::verificaSelecaoCancelamentoMDFe(TQuery* q)
{
    // Reset before each check, because gerenciaCancelamentoMDFe later hands this value to the
    // dialog's validaReimpressao.
    f.vReimprimeCancelamento = QStringLiteral("0");
    // A closed MDF-e (E) may be cancelled as an authorised one.
    checaSelecao(
        q,
        [](TQuery* r) {
            const QString s = r->FieldByName(QStringLiteral("SITUACAO_MDFE"))->AsString();
            return s == QLatin1String("A") || s == QLatin1String("E");
        },
        QStringLiteral("Não é permitido o cancelamento da(s) MDFe(s) "),
        QStringLiteral(" pois somente é permitido o cancelamento de MDFe Autorizadas! "),
        QStringLiteral("Atenção! Selecione uma MDFe para prosseguir! "), TLeituraSelecao{QStringLiteral("NUMERO_MDFE"), true});
}

// The selection check and the question come before the try block, so an exception from either goes
// to the caller. From there on, errors other than EAbort end here: the selection is reloaded and
// the text goes to the log in red after passing through semSegredos.
void TVisaoMDFe::cancelarMDFeFacade()
{
    ReabilitaBotoes reabilita{&f};
    verificaSelecaoCancelamentoMDFe(selecionarMDFe());
    if (MessageDlg(QStringLiteral("Deseja realmente Cancelar esta(s) MDFe(s)?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    f.habilitaBotoes(false, false);
    try {
        // The sales parameters of the selected MDF-e's company.
        TQuery* selecao = selecionarMDFe();
        // The query is closed, given its company and reopened, so the parameters belong to the
        // company of the selected row. An empty selection falls back to vCodigoEmpresa.
        f.Q_ParametrosVendas->Close();
        f.Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))
            ->SetAsFloat(selecao->IsEmpty() ? f.vCodigoEmpresa : selecao->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat());
        f.Q_ParametrosVendas->Open();
        F_eDocCancelamento = CreateForm<TF_eDocCancelamento>(&f, &f);
        // Frees the dialog however the block ends. Being local to the try block, it runs before a
        // catch handler does, so the global pointer is already null when the error is logged.
        struct Libera {
            ~Libera()
            {
                if (F_eDocCancelamento)
                    F_eDocCancelamento->Free();
                F_eDocCancelamento = nullptr;
            }
        } libera;
        f.RichProgresso->clear();
        f.cancelamento.justificativa.clear();
        // Must be false before the dialog opens: gerenciaCancelamentoMDFe takes a flag that is
        // still false after ShowModal as a decision not to cancel.
        f.cancelamento.cancelamento_nota = false;
        gerenciaCancelamentoMDFe(selecionarMDFe());
    } catch (const EAbort&) {
        // Handlers are tried in order, so this one has to stand before the std::exception handler
        // for an abort to pass on without being logged.
        throw;
    } catch (const std::exception& e) {
        reselecionarMDFe(f.Q_MDFeSelecionado);
        f.exibirLog(f.semSegredos(ExceptionMessage(e)), QColor(Qt::red));
    }
}

// Needs F_eDocCancelamento to exist already, which the facade ensures. The dialog runs once, and
// its justification serves the whole selection.
void TVisaoMDFe::gerenciaCancelamentoMDFe(TQuery* q)
{
    F_eDocCancelamento->MemoJustificativaCancelamento->clear();
    F_eDocCancelamento->validaReimpressao(f.vReimprimeCancelamento);
    F_eDocCancelamento->ShowModal();
    if (!f.cancelamento.cancelamento_nota)
        return;
    consultarStatusMDFe();
    // The ids are copied first, so the event loop doesn't depend on the cursor of q while the
    // selection's rows are being changed.
    QList<double> ids;
    for (q->First(); !q->Eof(); q->Next())
        ids << q->FieldByName(QStringLiteral("ID_MDFE"))->AsFloat();
    // An MDF-e in the wrong situation is warned about and skipped, but an exception ends the loop.
    // With ids 10, 11 and 12 and a refusal for 11, 12 isn't sent, while 10 keeps the result it
    // already committed in its own transaction.
    for (double id : ids)
        cancelarMDFe(id);
    reselecionarMDFe(q);
}

void TVisaoMDFe::cancelarMDFe(double id_mdfe)
{
    // The outer join keeps the MDF-e row even when its company has no match, so an empty result
    // means that the id itself wasn't found.
    TQuery* q = consultaEvento(&f, f.Q_CancelamentoMDFe, QStringLiteral("Q_CancelamentoMDFe"), QStringLiteral(
        "SELECT m.ID_MDFE, m.JUSTIFICATIVA_CANCELAMENTO, m.DATA_CANCELAMENTO, m.SITUACAO_MDFE, m.CHAVE_ACESSO,\n"
        "       KORVEL.so_numero(em.cgc) CNPJ, NVL(m.DATA_CANCELAMENTO, SYSDATE) DATA_CANCELAMENTO_MDFE,\n       ") + kDataHoraEvento
        + QStringLiteral("\n  FROM KORVEL_FIS.MDFE m, KORVEL_FIS.EMPRESA em\n"
                         " WHERE em.codigo_empresa (+) = m.codigo_empresa\n   AND m.ID_MDFE = :ID_MDFE"));
    q->Close();
    q->ParamByName(QStringLiteral("ID_MDFE"))->SetAsFloat(id_mdfe);
    q->Open();
    // The situation is read again from the table at this point, as the selection may have been
    // loaded before the row last changed.
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("SITUACAO_MDFE"))->AsString() != QLatin1String("A")) {
        MessageDlg(QStringLiteral("Atenção! Somente é permitido cancelar uma MDFe na situação \"Autorizada\"!"), mtWarning, {mbOK});
        return;
    }
    setarSituacaoMDFeProcessamento(id_mdfe);
    f.vUltimaMensagemCancelamento.clear();
    if (!f.cancelamento.cancelamento_nota)
        return;
    f.exibirLog(QStringLiteral("Configurando Cancelamento..."), QColor(Qt::black));
    // Declared outside the try block so that the handler can still call desfaz. It opens before
    // the request, so the update made by validaRetornoCancelamentoMDFe belongs to it.
    Transacao t;
    try {
        const QList<QPair<QString, QString>> campos{
            {QStringLiteral("ChaveNota"), q->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString()},
            {QStringLiteral("Justificativa"), f.cancelamento.justificativa},
            {QStringLiteral("DHEvento"), q->FieldByName(QStringLiteral("DATA_HORA_EVENTO"))->AsString()}};
        f.exibirLog(QStringLiteral("Carregando dados Cancelamento..."), QColor(Qt::black));
        f.exibirLog(QStringLiteral("Recebendo Retorno..."), QColor(Qt::black));
        const QString resposta = f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/mdfe/cancela"), campos);
        f.validaException(resposta);
        validaRetornoCancelamentoMDFe(resposta, id_mdfe);
        t.confirma();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        t.desfaz();
        // Thrown again after the rollback so that the facade reloads the selection and logs the
        // text. This also ends the loop over the remaining ids.
        throw Exception(f.semSegredos(ExceptionMessage(e)));
    }
}

QString TVisaoMDFe::validaRetornoCancelamentoMDFe(const QString& retorno, double id_mdfe)
{
    // The reply is read as protocol, code, message. With | as delimiter, P1|135|Done|ok gives P1,
    // 135 and the message Done|ok, since everything from the third part on is joined again. With
    // no delimiter set, the whole reply is the first part and the code is empty.
    const QStringList partes = f.delimitador.isEmpty() ? QStringList{retorno} : retorno.split(f.delimitador);
    const QString protocolo = partes.value(0).trimmed();
    const QString codigo = partes.value(1).trimmed();
    f.vUltimaMensagemCancelamento = partes.mid(2).join(f.delimitador).trimmed();
    // Any code other than 135, including a missing one, throws before the table is touched. The
    // raw reply serves as the error text when there is no message part.
    if (codigo != QLatin1String("135"))
        throw Exception(f.vUltimaMensagemCancelamento.isEmpty() ? retorno : f.vUltimaMensagemCancelamento);
    // Protocol, justification, user and situation C are written in one statement, so the row can't
    // hold just some of them. There is no commit here: that is left to cancelarMDFe. USER is the
    // account of the database session.
    auto q = NovaConsulta(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET NUMERO_PROTOCOLO_CANCELAMENTO = :PROTOCOLO, JUSTIFICATIVA_CANCELAMENTO = :JUSTIFICATIVA,"
                                         " USUARIO_CANCELAMENTO = TRIM(USER), SITUACAO_MDFE = 'C' WHERE ID_MDFE = :ID_MDFE"));
    q->ParamByName(QStringLiteral("PROTOCOLO"))->SetAsString(protocolo);
    q->ParamByName(QStringLiteral("JUSTIFICATIVA"))->SetAsString(f.cancelamento.justificativa);
    q->ParamByName(QStringLiteral("ID_MDFE"))->SetAsFloat(id_mdfe);
    q->ExecSQL();
    f.exibirLog(QString(), QColor(Qt::darkGreen));
    f.exibirLog(f.vUltimaMensagemCancelamento, QColor(Qt::darkGreen));
    return codigo;
}

// Closing.

void TVisaoMDFe::btnEncerraClick(QObject*) { encerrarFacade(); }

void TVisaoMDFe::encerrarFacade()
{
    if (!f.abaMDFeAtiva())
        return;
    if (MessageDlg(QStringLiteral("Deseja realmente Encerrar esta(s) MDFe(s)?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    // The progress log is cleared only after a yes, so declining keeps the earlier messages on
    // screen.
    f.RichProgresso->clear();
    ReabilitaBotoes reabilita{&f};
    f.habilitaBotoes(false, false);
    try {
        gerenciaEncerramentoMDFe(selecionarMDFe());
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        reselecionarMDFe(selecionarMDFe());
        f.exibirLog(QString(), QColor(Qt::red));
        f.exibirLog(f.semSegredos(ExceptionMessage(e)), QColor(Qt::red));
    }
}

void TVisaoMDFe::gerenciaEncerramentoMDFe(TQuery* q)
{
    consultarStatusMDFe();
    QList<double> ids;
    for (q->First(); !q->Eof(); q->Next())
        ids << q->FieldByName(QStringLiteral("ID_MDFE"))->AsFloat();
    // Each MDF-e is closed in turn with its own transaction. One that isn't authorised is skipped
    // after a warning, whereas an exception from encerrarMDFe leaves the rest unsent.
    for (double id : ids)
        encerrarMDFe(id);
    reselecionarMDFe(q);
}

namespace {

// Serves both the closing and the further driver, which share one query object and so one SQL
// text. Reopening it on each call evaluates SYSDATE anew, giving each event its own time. A stored
// DATA_ENCERRAMENTO takes precedence over the current date.
TQuery* abreEncerramento(QObject* dono, TQuery*& q, double id_mdfe)
{
    consultaEvento(dono, q, QStringLiteral("Q_EncerramentoMDFe"), QStringLiteral(
        "SELECT m.ID_MDFE, m.DATA_ENCERRAMENTO, m.SITUACAO_MDFE, m.CHAVE_ACESSO, m.EMITENTE_CNPJ CNPJ,\n       ") + kDataHoraEvento
        + QStringLiteral(",\n       TO_CHAR(NVL(m.DATA_ENCERRAMENTO, SYSDATE), 'YYYY-MM-DD') DATA_ENCERRAMENTO_MDFE, m.NUMERO_PROTOCOLO,\n"
                         "       m.EMITENTE_UF_CODIGO_IBGE, m.EMITENTE_MUNICIPIO_CODIGO\n"
                         "  FROM KORVEL_FIS.V_MDFE m\n WHERE m.ID_MDFE = :ID_MDFE"));
    q->Close();
    q->ParamByName(QStringLiteral("ID_MDFE"))->SetAsFloat(id_mdfe);
    q->Open();
    return q;
}

} // namespace

void TVisaoMDFe::encerrarMDFe(double id_mdfe)
{
    TQuery* q = abreEncerramento(&f, f.Q_EncerramentoMDFe, id_mdfe);
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("SITUACAO_MDFE"))->AsString() != QLatin1String("A")) {
        MessageDlg(QStringLiteral("Atenção! Somente é permitido encerrar uma MDFe na situação \"Autorizada\"!"), mtWarning, {mbOK});
        return;
    }
    const QString chave = q->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString();
    f.exibirLog(QStringLiteral("Configurando Encerramento..."), QColor(Qt::black));
    Transacao t;
    try {
        const QList<QPair<QString, QString>> campos{
            {QStringLiteral("ChaveNota"), chave},
            {QStringLiteral("DHEvento"), q->FieldByName(QStringLiteral("DATA_HORA_EVENTO"))->AsString()},
            {QStringLiteral("NumProtocolo"), q->FieldByName(QStringLiteral("NUMERO_PROTOCOLO"))->AsString()},
            {QStringLiteral("SequenciaEvento"), QStringLiteral("1")},
            {QStringLiteral("DataEncerramento"), q->FieldByName(QStringLiteral("DATA_ENCERRAMENTO_MDFE"))->AsString()},
            {QStringLiteral("CodUfEncerramento"), q->FieldByName(QStringLiteral("EMITENTE_UF_CODIGO_IBGE"))->AsString()},
            {QStringLiteral("CodMunicipioEncerramento"), q->FieldByName(QStringLiteral("EMITENTE_MUNICIPIO_CODIGO"))->AsString()}};
        f.exibirLog(QStringLiteral("Carregando dados Encerramento..."), QColor(Qt::black));
        f.exibirLog(QStringLiteral("Recebendo Retorno..."), QColor(Qt::black));
        const QString resposta = f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/mdfe/encerra"), campos);
        f.validaException(resposta);
        f.exibirLog(resposta, QColor(Qt::red));
        f.exibirLog(QStringLiteral("Processando retorno..."), QColor(Qt::black));
        // Ends the transaction before the MDF-e is queried. If a later step throws, propria is
        // already false and desfaz in the handler has nothing to undo.
        t.confirma();
        TRetornoManager r;
        // The order matters: r is passed to the query first, then to the step that sets the
        // situation and the one that shows the result. The reply to the closing request itself is
        // only validated and logged.
        consultarMDFe(chave, r, id_mdfe);
        setarSituacaoMDFeEncerrado(r);
        exibirRetornoMDFe(r);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        const QString mensagem = f.semSegredos(ExceptionMessage(e));
        MessageDlg(QStringLiteral("Ocorreu um erro durante o Encerramento da MDFe.\rVerifique a mensagem destacada em vermelho no campo "
                                  "\"Progresso\" !"),
                   mtError, {mbOK});
        t.desfaz();
        throw Exception(mensagem);
    }
}

// A further driver.

void TVisaoMDFe::btnInserirCondutorClick(QObject*)
{
    selecionarMDFe();
    inserirCondutorMDFe();
}

Variant TVisaoMDFe::pesquisarCondutor()
{
    Variant codigo;
    // Lists the employees whose function is the driver function set in CONFIG_KORVEL. The outer
    // join also shows those without an ENTIDADE row. Choosing one of them makes the inner join in
    // inserirCondutorMDFe come back empty, so that method logs the driver as not found and stops.
    framework::F_PesquisaGlobal5->Open(QStringLiteral("SELECT f.CODIGO_FUNCIONARIO \"Código\", e.CPF_CNPJ \"CPF\", f.NOME \"Nome\"\n"
                                           "  FROM KORVEL_RH.FUNCIONARIO f, KORVEL_VEN.ENTIDADE e, KORVEL.CONFIG_KORVEL c\n"
                                           " WHERE e.ID_ENTIDADE (+) = f.ID_ENTIDADE\n"
                                           "   AND f.CODIGO_FUNCAO = c.CODIGO_FUNCAO_MOTORISTA"),
                            1, codigo, QStringLiteral("Código"), framework::pgWordSearch, Variant(2), Variant(3));
    return codigo;
}

void TVisaoMDFe::inserirCondutorMDFe()
{
    const Variant codigo = pesquisarCondutor();
    // A null code means that no driver was chosen, so nothing is logged or sent.
    if (codigo.IsNull())
        return;
    TQuery* condutor = consultaEvento(&f, f.Q_DadosCondutorMDFe, QStringLiteral("Q_DadosCondutorMDFe"), QStringLiteral(
        "SELECT e.ID_ENTIDADE, KORVEL.so_numero(e.CPF_CNPJ) CPF_CNPJ, NVL(e.NOME, f.NOME) NOME\n"
        "  FROM KORVEL_RH.FUNCIONARIO f, KORVEL_VEN.ENTIDADE e\n"
        " WHERE e.ID_ENTIDADE = f.ID_ENTIDADE\n   AND f.CODIGO_FUNCIONARIO = :CODIGO"));
    condutor->Close();
    condutor->ParamByName(QStringLiteral("CODIGO"))->SetAsFloat(codigo.AsFloat());
    condutor->Open();
    f.exibirLog(QStringLiteral("Configurando a Inserção do Condutor..."), QColor(Qt::black));
    if (condutor->IsEmpty()) {
        f.exibirLog(QStringLiteral("Condutor ") + codigo.AsString() + QStringLiteral("não localizado..."), QColor(Qt::red));
        return;
    }
    TQuery* selecao = selecionarMDFe();
    // Id and situation are copied before the first request, so the check in the loop uses the
    // situation as the selection showed it at this point.
    QList<QPair<double, QString>> documentos;
    for (selecao->First(); !selecao->Eof(); selecao->Next())
        documentos.append({selecao->FieldByName(QStringLiteral("ID_MDFE"))->AsFloat(), selecao->FieldByName(QStringLiteral("SITUACAO_MDFE"))->AsString()});
    for (const auto& [id, situacao] : documentos) {
        // One MDF-e that isn't authorised ends the whole run. For situations A, A, C, A the first
        // two receive the driver, the third brings the warning and the fourth isn't tried.
        if (situacao != QLatin1String("A")) {
            MessageDlg(QStringLiteral("Atenção! Somente é permitido inserir um novo condutor para uma MDFe na situação \"Autorizada\"!"),
                       mtWarning, {mbOK});
            f.RichProgresso->clear();
            return;
        }
        f.exibirLog(QStringLiteral("Configurando a Inserção do Condutor..."), QColor(Qt::black));
        // Created anew on each pass, so each MDF-e is committed or rolled back separately and a
        // failure doesn't undo the drivers recorded before it.
        Transacao t;
        try {
            // The closing query is reused because it already supplies the access key, event time
            // and protocol number that this event needs. Nothing is closed here.
            TQuery* evento = abreEncerramento(&f, f.Q_EncerramentoMDFe, id);
            const QList<QPair<QString, QString>> campos{
                {QStringLiteral("ChaveNota"), evento->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString()},
                {QStringLiteral("DHEvento"), evento->FieldByName(QStringLiteral("DATA_HORA_EVENTO"))->AsString()},
                {QStringLiteral("NumProtocolo"), evento->FieldByName(QStringLiteral("NUMERO_PROTOCOLO"))->AsString()},
                {QStringLiteral("SequenciaEvento"), QStringLiteral("1")},
                {QStringLiteral("Documento"), QStringLiteral("ICO")},
                {QStringLiteral("NomeCondutor"), condutor->FieldByName(QStringLiteral("NOME"))->AsString()},
                {QStringLiteral("CPFCondutor"), condutor->FieldByName(QStringLiteral("CPF_CNPJ"))->AsString()}};
            f.exibirLog(QStringLiteral("Carregando dados Condutor..."), QColor(Qt::black));
            f.exibirLog(QStringLiteral("Recebendo Retorno..."), QColor(Qt::black));
            f.validaException(f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/mdfe/inccond"), campos));
            // Runs only once validaException has let the reply through, so a refusal that it
            // throws on leaves no driver row behind.
            gravarCondutorMDFe(condutor, id);
            t.confirma();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            t.desfaz();
            throw Exception(QStringLiteral("Problemas ao inserir o condutor na MDFe!\r") + f.semSegredos(ExceptionMessage(e)));
        }
    }
}

// Expects condutor to be open on the driver's row, and takes the name and CPF from the same fields
// that were posted. The insert has no commit, so it stands or falls with the transaction of
// inserirCondutorMDFe.
void TVisaoMDFe::gravarCondutorMDFe(TQuery* condutor, double id_mdfe)
{
    auto q = NovaConsulta(QStringLiteral("INSERT INTO KORVEL_FIS.MDFE_MOTORISTA (ID_MDFE_MOTORISTA, ID_MDFE, ID_ENTIDADE, NOME, CPF)\n"
                                         "VALUES (KORVEL_FIS.SQ_MDFE_MOTORISTA.NEXTVAL, :ID_MDFE, :ID_ENTIDADE, :NOME, :CPF)"));
    q->ParamByName(QStringLiteral("ID_MDFE"))->SetAsFloat(id_mdfe);
    q->ParamByName(QStringLiteral("ID_ENTIDADE"))->SetAsFloat(condutor->FieldByName(QStringLiteral("ID_ENTIDADE"))->AsFloat());
    q->ParamByName(QStringLiteral("NOME"))->SetAsString(condutor->FieldByName(QStringLiteral("NOME"))->AsString());
    q->ParamByName(QStringLiteral("CPF"))->SetAsString(condutor->FieldByName(QStringLiteral("CPF_CNPJ"))->AsString());
    q->ExecSQL();
}

} // namespace korvel::edoc
