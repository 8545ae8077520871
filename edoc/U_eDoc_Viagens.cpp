// Around a romaneio once its invoices are authorised or cancelled: the carrier's e-mail listing the
// invoices of each of its romaneios, the trip handed to trip monitoring (its form, or the SOAP
// service directly) or cancelled there, the romaneio sent to meat traceability, and the buttons
// the marked CT-e of the trip and single-CT-e grids allow.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_CTe.h"
#include "integrations/U_IntegracaoMonitoramento.h"
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "integrations/U_IntegracaoSafeTrace.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

// Turns lists of invoice or romaneio keys into notices, service calls and button states. The
// routines take their input from numbered key lists in KORVEL.CLAUSULA_IN: the e-mail fills list
// 15 itself, the form-driven monitoring reads list 14, and the SOAP and traceability walks read
// list 1, so the right list must be filled before the call. The walks go romaneio by romaneio, log
// to the form's progress box and let one romaneio's failure pass so that the next is still tried,
// while an EAbort ends the walk. The two SOAP walks share one query owned by the form, and the
// grid handlers empty and refill list 1 before they set the buttons.
std::unique_ptr<TQuery> consultaViagens(const QString& sql)
{
    // The query has no owner component, so the unique_ptr alone frees it. Passing an owner here as
    // well would give the object two owners.
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(sql);
    return q;
}

// Replaces every occurrence of the marker, ignoring case, so a text written with <PLACA_VEICULO>
// is filled like one with <placa_veiculo>. The text is taken by value, which leaves the caller's
// copy unchanged, and a text without the marker comes back as it was.
QString substitui(QString texto, const QString& marcador, const QString& valor)
{
    return texto.replace(marcador, valor, Qt::CaseInsensitive);
}

} // namespace

// Queues the e-mails in two levels of loop over a single cursor: the outer one starts a message,
// the inner one consumes the rows that go into it. The caller's dataset must offer situacao and
// id_nota_fiscal, and it is left at its end because the first loop walks it whole.
void TF_eDoc::EnviarEmailTransportadora(TQuery* notas)
{
    // List 15 is emptied before it is filled, otherwise keys from an earlier call would bring
    // their romaneios into this one. Invoices whose situacao is not A add no key.
    U_Rotinas_BD::LimpaClausulaIn(15);
    for (notas->First(); !notas->Eof(); notas->Next())
        if (notas->FieldByName(QStringLiteral("situacao"))->AsString() == QLatin1String("A"))
            U_Rotinas_BD::InsereClausulaIn(15, notas->FieldByName(QStringLiteral("id_nota_fiscal"))->Value());

    // The marked invoices serve just to find romaneios; the rows are then all the authorised
    // invoices of those romaneios. If one invoice is marked in a romaneio with twelve authorised,
    // the carrier gets all twelve. The order by romaneio is essential, since the loop below
    // detects the end of a romaneio by the change of its number from one row to the next.
    auto Q_Transportadora = consultaViagens(QStringLiteral(
        "SELECT NS.SEQUENCIAL_ROMANEIO, T.SEQUENCIAL_TRANSPORTADORA, T.ID_AUTO_TEXTO, T.E_MAIL, NS.SEQUENCIAL_PEDIDO, NS.NOTA_SAIDA,\n"
        "       NS.DATA_EMISSAO, NF.CHAVE_ACESSO, NS.PESO_BRUTO, NS.VALOR_TOTAL, R.PLACA_VEICULO, T.RAZAO_SOCIAL,\n"
        "       NF.ID_NOTA_FISCAL, NS.CODIGO_EMPRESA\n"
        "  FROM KORVEL_MAT.NOTA_SAIDA NS, KORVEL_NFE.NOTA_FISCAL NF, KORVEL_VEN.ROMANEIO R, KORVEL_VEN.TRANSPORTADORA T\n"
        " WHERE NF.ID_NOTA_FISCAL = NS.ID_NOTA_FISCAL\n"
        "   AND R.SEQUENCIAL_ROMANEIO = NS.SEQUENCIAL_ROMANEIO\n"
        "   AND T.SEQUENCIAL_TRANSPORTADORA = R.SEQUENCIAL_TRANSPORTADORA\n"
        "   AND T.ENVIAR_EMAIL_TRANSPORTADORA = 1\n"
        "   AND NF.SITUACAO = 'A'\n"
        "   AND NS.SEQUENCIAL_ROMANEIO IN (SELECT S.SEQUENCIAL_ROMANEIO FROM KORVEL_MAT.NOTA_SAIDA S\n"
        "                                   WHERE S.ID_NOTA_FISCAL IN (SELECT K.NUMERO FROM KORVEL.CLAUSULA_IN K WHERE K.CHAVE = 15))\n"
        " ORDER BY NS.SEQUENCIAL_ROMANEIO DESC, NS.NOTA_SAIDA"));
    Q_Transportadora->Open();
    // No rows also covers carriers that do not have ENVIAR_EMAIL_TRANSPORTADORA set to 1, so the
    // routine leaves without a word in the log.
    if (Q_Transportadora->IsEmpty())
        return;
    exibirLog(QStringLiteral("Enviando e-mail para Transportadora ..."), QColor(Qt::black));

    auto qryAutoTexto = consultaViagens(QStringLiteral("SELECT ASSUNTO, MENSAGEM, ID_PROCESSO_NOTIFICACAO FROM KORVEL.AUTO_TEXTO\n"
                                                       " WHERE ID_AUTO_TEXTO = :ID_AUTO_TEXTO"));
    // Gives one row per e-mail address of the carrier, with the sender and name of the invoice's
    // company repeated on each. There is no join between company and carrier: the two parameters
    // pick one of each.
    auto Q_DadosEmailTransp = consultaViagens(QStringLiteral(
        "SELECT EE.EMAIL DESTINO, E.MAIL_FATURAMENTO_SAIDA REMETENTE, E.RAZAO_SOCIAL\n"
        "  FROM KORVEL_VEN.TRANSPORTADORA T, KORVEL_VEN.ENTIDADE_EMAIL EE, KORVEL_FIS.EMPRESA E\n"
        " WHERE EE.ID_ENTIDADE = T.ID_ENTIDADE\n"
        "   AND T.SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA\n"
        "   AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        " ORDER BY EE.ID_ENTIDADE_EMAIL"));
    const QString quebra = QStringLiteral("\r\n");
    auto campo = [&](const char* nome) { return Q_Transportadora->FieldByName(QString::fromLatin1(nome)); };

    while (!Q_Transportadora->Eof()) {
        // One message: its romaneio's rows, ten invoices at most. It is filed under its first
        // invoice and that invoice's company, whose addresses and sender it takes.
        const Variant romaneio = campo("SEQUENCIAL_ROMANEIO")->Value();
        // These values are copied because the inner loop moves the cursor past this message's
        // rows, and the log lines after it must still name this romaneio and carrier.
        const QString transportadora = campo("RAZAO_SOCIAL")->AsString();
        const double sequencialTransportadora = campo("SEQUENCIAL_TRANSPORTADORA")->AsFloat();
        const Variant chave = campo("ID_NOTA_FISCAL")->Value();
        const Variant empresa = campo("CODIGO_EMPRESA")->Value();
        // A parameter change takes effect when the query is opened again, so both lookups are
        // closed, given their new values and reopened for each message.
        qryAutoTexto->Close();
        qryAutoTexto->ParamByName(QStringLiteral("ID_AUTO_TEXTO"))->SetValue(campo("ID_AUTO_TEXTO")->Value());
        qryAutoTexto->Open();
        Q_DadosEmailTransp->Close();
        Q_DadosEmailTransp->ParamByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"))->SetAsFloat(sequencialTransportadora);
        Q_DadosEmailTransp->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
        Q_DadosEmailTransp->Open();
        // The company name comes with the address rows, so it is empty when the carrier has no
        // address. That does no harm to a message, because such a message is dropped further down.
        const QString nomeEmpresa = Q_DadosEmailTransp->IsEmpty() ? QString()
                                                                  : Q_DadosEmailTransp->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->AsString();
        // Reads the vehicle plate from the current row, so it has to run before the inner loop
        // advances the cursor. Subject and text both go through it; the invoice list is put in
        // later, once it has been built.
        auto preenche = [&](QString texto) {
            texto = substitui(texto, QStringLiteral("<placa_veiculo>"), campo("PLACA_VEICULO")->AsString());
            texto = substitui(texto, QStringLiteral("<sequencial_romaneio>"), VarToStr(romaneio));
            texto = substitui(texto, QStringLiteral("<razao_social_empresa>"), nomeEmpresa);
            return substitui(texto, QStringLiteral("<razao_social_transportadora>"), transportadora);
        };
        const QString assunto = qryAutoTexto->IsEmpty() ? QString() : preenche(qryAutoTexto->FieldByName(QStringLiteral("ASSUNTO"))->AsString());
        QString mensagem = qryAutoTexto->IsEmpty() ? QString() : preenche(qryAutoTexto->FieldByName(QStringLiteral("MENSAGEM"))->AsString());

        QString lista;
        int notasMensagem = 0;
        bool completa = false;
        // The body runs at least once, so the outer loop moves on by one row or more at each pass
        // and must come to an end.
        while (!completa) {
            lista += QStringLiteral("     Pedido: ") + campo("SEQUENCIAL_PEDIDO")->AsString() + quebra + QStringLiteral("     Nota: ")
                     + campo("NOTA_SAIDA")->AsString() + quebra + QStringLiteral("     Data: ")
                     + FormatDateTime(QStringLiteral("dd/mm/yyyy"), campo("DATA_EMISSAO")->AsDateTime()) + quebra
                     + QStringLiteral("     Chave de Acesso: ") + campo("CHAVE_ACESSO")->AsString() + quebra + QStringLiteral("     Peso Bruto: ")
                     + FloatToStr(campo("PESO_BRUTO")->AsFloat()) + QStringLiteral(" Kg ") + quebra + QStringLiteral("     Valor Total: R$ ")
                     + FloatToStr(campo("VALOR_TOTAL")->AsFloat()) + quebra + quebra;
            ++notasMensagem;
            Q_Transportadora->Next();
            // The end of the romaneio is tested before the limit of ten, so a romaneio of exactly
            // ten invoices gets no continuation mark. With 23 invoices the messages hold 10, 10
            // and 3, and the first two end in CONTINUE... The Eof test comes first so that no
            // field is compared once the rows have run out.
            if (Q_Transportadora->Eof() || campo("SEQUENCIAL_ROMANEIO")->Value() != romaneio) {
                completa = true;
            } else if (notasMensagem >= 10) {
                lista += QStringLiteral("CONTINUE...");
                completa = true;
            }
        }
        mensagem = substitui(mensagem, QStringLiteral("<lista_dados_notas>"), lista);

        // The missing text and the missing addresses are checked here, after the inner loop,
        // because that loop has already moved past the message's rows. A continue placed before it
        // would return to the same row for ever.
        if (qryAutoTexto->IsEmpty()) {
            exibirLog(QStringLiteral("Texto de E-mail da Transportadora (") + transportadora + QStringLiteral(") não configurado!"), QColor(Qt::black));
            continue;
        }
        if (Q_DadosEmailTransp->IsEmpty()) {
            exibirLog(QStringLiteral("Nenhum e-mail da Transportadora (") + transportadora + QStringLiteral(") configurado!"), QColor(Qt::black));
            continue;
        }
        bool enviado = false;
        // Stores one notification per address. The try sits inside the loop, so a failure at one
        // address is logged and the following addresses are still tried.
        for (Q_DadosEmailTransp->First(); !Q_DadosEmailTransp->Eof(); Q_DadosEmailTransp->Next()) {
            try {
                // The block commits by itself, so each notification stands alone and a later
                // failure does not undo those already stored. The row goes in with ENVIADO at 0,
                // and nothing in this routine transmits it.
                auto Q_InserirNotificacao = consultaViagens(QStringLiteral(
                    "BEGIN\n"
                    "  INSERT INTO KORVEL.NOTIFICACAO (ID_NOTIFICACAO, ID_PROCESSO_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO, REMETENTE,\n"
                    "                                  DESTINATARIO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA)\n"
                    "  VALUES (:ID_NOTIFICACAO, :ID_PROCESSO_NOTIFICACAO, SYSDATE, TRIM(USER), :TIPO, :REMETENTE,\n"
                    "          :DESTINATARIO, :ASSUNTO, :MENSAGEM, 0, :TABELA, :CHAVE, :CODIGO_EMPRESA);\n"
                    "  COMMIT;\n"
                    "END;"));
                Q_InserirNotificacao->ParamByName(QStringLiteral("ID_NOTIFICACAO"))
                    ->SetAsFloat(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL.SQ_NOTIFICACAO")));
                Q_InserirNotificacao->ParamByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO"))
                    ->SetValue(qryAutoTexto->FieldByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO"))->Value());
                Q_InserirNotificacao->ParamByName(QStringLiteral("TIPO"))->SetAsString(QStringLiteral("E"));
                Q_InserirNotificacao->ParamByName(QStringLiteral("REMETENTE"))
                    ->SetAsString(Q_DadosEmailTransp->FieldByName(QStringLiteral("REMETENTE"))->AsString());
                Q_InserirNotificacao->ParamByName(QStringLiteral("DESTINATARIO"))
                    ->SetAsString(Q_DadosEmailTransp->FieldByName(QStringLiteral("DESTINO"))->AsString());
                Q_InserirNotificacao->ParamByName(QStringLiteral("ASSUNTO"))->SetAsString(assunto);
                // The body is bound as a memo, unlike the short fields around it, since ten
                // invoices with their access keys make a long text.
                Q_InserirNotificacao->ParamByName(QStringLiteral("MENSAGEM"))->SetAsMemo(mensagem);
                // TABELA and CHAVE together tie the notification to a record: the table name and,
                // as text, the id of the message's first invoice.
                Q_InserirNotificacao->ParamByName(QStringLiteral("TABELA"))->SetAsString(QStringLiteral("KORVEL_NFE.NOTA_FISCAL"));
                Q_InserirNotificacao->ParamByName(QStringLiteral("CHAVE"))->SetAsString(VarToStr(chave));
                Q_InserirNotificacao->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
                Q_InserirNotificacao->ExecSQL();
                // Set after ExecSQL returns, so one stored address is enough for the romaneio's
                // success line, and a message whose inserts all failed gets none.
                enviado = true;
            } catch (const std::exception&) {
                exibirLog(QStringLiteral("Erro ao enviar email. Verifique os dados do Remetente e/ou Destinatário"), QColor(Qt::black));
            }
        }
        if (enviado)
            exibirLog(QStringLiteral("E-mail do Romaneio (") + VarToStr(romaneio) + QStringLiteral(") enviado para Transportadora (") + transportadora
                          + QStringLiteral(")."),
                      QColor(Qt::black));
    }
    exibirLog(QStringLiteral("Envio de email para Transportadora finalizado."), QColor(Qt::black));
}

namespace {

// The columns the monitoring walks read: the master romaneio of a transhipped load, the counts of
// its pending and approved invoices, and its monitoring state (pending when none).
const char* const kColunasRomaneio =
    "       DECODE(R.TRANSBORDO_CARGA, 1, NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO), R.SEQUENCIAL_ROMANEIO) SEQUENCIAL_ROMANEIO,\n"
    "       R.POSSUI_ROMANEIO_TRANSBORDO,\n"
    "       (SELECT COUNT(*) FROM KORVEL_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
    "           AND NVL(S.SITUACAO, 'G') = 'G') POSSUI_NOTA_PENDENTES,\n"
    "       (SELECT COUNT(*) FROM KORVEL_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
    "           AND S.SITUACAO = 'I') POSSUI_NOTA_APROVADAS,\n"
    "       NVL(R.STATUS_MONITORAMENTO, 'P') STATUS_MONITORAMENTO,\n"
    "       R.CODIGO_EMPRESA\n";

} // namespace

// Sends the romaneios of key list 14 by driving the trip monitoring form from code. The query
// keeps companies that have monitoring on and layout T or A. For a transhipped load the number
// sent is that of the master romaneio when there is one, while the invoice counts and the state
// are those of the listed romaneio itself.
void TF_eDoc::integrarMonitoramentoViagem()
{
    auto q = consultaViagens(QStringLiteral("SELECT P.UTILIZA_MONITORAMENTO_VIAGEM,\n") + QString::fromLatin1(kColunasRomaneio)
                             + QStringLiteral("  FROM KORVEL_VEN.ROMANEIO R, KORVEL_VEN.PARAMETROS P\n"
                                              " WHERE P.CODIGO_EMPRESA = R.CODIGO_EMPRESA\n"
                                              "   AND P.UTILIZA_MONITORAMENTO_VIAGEM = 1\n"
                                              "   AND P.LAYOUT_INTEGRACAO IN ('T', 'A')\n"
                                              "   AND R.SEQUENCIAL_ROMANEIO IN (SELECT K.NUMERO FROM KORVEL.CLAUSULA_IN K WHERE K.CHAVE = 14)\n"
                                              " ORDER BY R.SEQUENCIAL_ROMANEIO"));
    q->Open();
    if (!q->IsEmpty())
        exibirLog(QStringLiteral("Iniciando Integração"), QColor(Qt::black));
    for (; !q->Eof(); q->Next()) {
        // A romaneio with no state reads as P through the NVL in the column list, so one never
        // handled before passes the test below just like one marked P or 0.
        const QString status = q->FieldByName(QStringLiteral("STATUS_MONITORAMENTO"))->AsString();
        if (q->FieldByName(QStringLiteral("UTILIZA_MONITORAMENTO_VIAGEM"))->AsInteger() != 1
            || q->FieldByName(QStringLiteral("POSSUI_NOTA_PENDENTES"))->AsInteger() > 0
            || (status != QLatin1String("P") && status != QLatin1String("0")))
            continue;
        const QString romaneio = q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->AsString();
        exibirLog(QString(), QColor(Qt::black));
        try {
            auto* monitoramento = CreateForm<U_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens>(this);
            // Frees the form on every way out of the try block, including an exception and the
            // rethrown EAbort, so a long list of romaneios does not pile up forms.
            struct Libera {
                ui::TForm* f;
                ~Libera() { f->Free(); }
            } libera{monitoramento};
            // Company and romaneio are set before the handlers run, as these fields are how the
            // form is told which trip it is dealing with.
            monitoramento->vCodigoEmpresa = q->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsInteger();
            monitoramento->vSequencialRomaneio = q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->AsFloat();
            // The form is not displayed here: its show handler and its send button's handler are
            // called directly, in the order a user would cause them. The outcome is then read back
            // from its fields.
            monitoramento->FormShow(monitoramento);
            monitoramento->btn_EnviaClick(monitoramento);
            const QString retorno = monitoramento->memoRetorno->toPlainText();
            // The flag on the form decides between success and failure; the text of its return
            // memo is logged in both cases, in green or in red.
            if (monitoramento->vViagemFaturada) {
                exibirLog(QStringLiteral("Envio da Integração Concluída!"), QColor(Qt::darkGreen));
                exibirLog(retorno, QColor(Qt::darkGreen));
            } else {
                exibirLog(QStringLiteral("Erro: ") + retorno, QColor(Qt::red));
            }
        } catch (const EAbort&) {
            // EAbort is caught ahead of std::exception so that it leaves the routine and stops the
            // remaining romaneios. Without this clause the general handler below would log it as
            // an error and carry on.
            throw;
        } catch (const std::exception& e) {
            exibirLog(QStringLiteral("Falha ao enviar o integração da Viagem Monitoramento do Romaneio: ") + romaneio + QStringLiteral(". Erro: ")
                          + ExceptionMessage(e),
                      QColor(Qt::red));
        }
    }
}

// Builds the query at the first call and reopens it at each call, so the rows reflect key list 1
// and the states at that moment. The form owns the object, so callers must not free it. As sending
// and cancelling walk this same cursor, neither may be started from within the other's loop.
TQuery* TF_eDoc::romaneiosMonitoramentoXML()
{
    if (!Q_RomaneioEnvioXMLMonitoramento) {
        Q_RomaneioEnvioXMLMonitoramento = new TQuery(this);
        Q_RomaneioEnvioXMLMonitoramento->setObjectName(QStringLiteral("Q_RomaneioEnvioXMLMonitoramento"));
        Q_RomaneioEnvioXMLMonitoramento->SetDatabaseName(QStringLiteral("Data_Base"));
        // The outer join keeps romaneios that have no carrier; their UTILIZA_SISTEMA_MONITORAMENTO
        // becomes 0 through the NVL, and both callers then skip them.
        Q_RomaneioEnvioXMLMonitoramento->SQL().SetText(
            QStringLiteral("SELECT NVL(T.UTILIZA_SISTEMA_MONITORAMENTO, 0) UTILIZA_SISTEMA_MONITORAMENTO,\n") + QString::fromLatin1(kColunasRomaneio)
            + QStringLiteral("     , R.PROTOCOLO_ENVIO_MONI\n"
                             "  FROM KORVEL_VEN.ROMANEIO R, KORVEL_VEN.TRANSPORTADORA T\n"
                             " WHERE T.SEQUENCIAL_TRANSPORTADORA(+) = R.SEQUENCIAL_TRANSPORTADORA\n"
                             "   AND R.SEQUENCIAL_ROMANEIO IN (SELECT S.SEQUENCIAL_ROMANEIO FROM KORVEL_MAT.NOTA_SAIDA S\n"
                             "                                  WHERE S.ID_NOTA_FISCAL IN (SELECT K.NUMERO FROM KORVEL.CLAUSULA_IN K WHERE K.CHAVE = 1))\n"
                             " ORDER BY R.SEQUENCIAL_ROMANEIO"));
    }
    Q_RomaneioEnvioXMLMonitoramento->Close();
    Q_RomaneioEnvioXMLMonitoramento->Open();
    return Q_RomaneioEnvioXMLMonitoramento;
}

// Hands the romaneios of the invoices in key list 1 to the monitoring service without a form. Here
// it is the carrier's setting that turns monitoring on, not the company's parameters as in
// integrarMonitoramentoViagem.
void TF_eDoc::enviarXMLMonitoramento()
{
    TQuery* q = romaneiosMonitoramentoXML();
    for (; !q->Eof(); q->Next()) {
        // Stricter than the walk through the form: the state must be P, or null read as P, and a
        // romaneio at 0 is skipped here.
        if (q->FieldByName(QStringLiteral("UTILIZA_SISTEMA_MONITORAMENTO"))->AsInteger() != 1
            || q->FieldByName(QStringLiteral("POSSUI_NOTA_PENDENTES"))->AsInteger() > 0
            || q->FieldByName(QStringLiteral("STATUS_MONITORAMENTO"))->AsString() != QLatin1String("P"))
            continue;
        const QString romaneio = q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->AsString();
        try {
            U_IntegracaoMonitoramento::EscreveLogMonitoramento(RichProgresso, QString(), QColor(Qt::black));
            U_IntegracaoMonitoramento::EscreveLogMonitoramento(
                RichProgresso, QStringLiteral("Iniciando o envio do XML da Viagem... Romaneio: ") + romaneio, QColor(Qt::black));
            QString envio, retorno, mensagem;
            // Starts at 0, which the test below treats as failure, so a positive status has to
            // come back from the call before success is logged.
            int status = 0;
            U_IntegracaoMonitoramento::EnviaViagemMonitoramento(q->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat(),
                                                                q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->AsFloat(), true, envio,
                                                                retorno, status, mensagem);
            if (status <= 0) {
                U_IntegracaoMonitoramento::EscreveLogMonitoramento(RichProgresso, QStringLiteral("Erro: ") + mensagem, QColor(Qt::red));
            } else {
                U_IntegracaoMonitoramento::EscreveLogMonitoramento(RichProgresso, QStringLiteral("Envio do XML Concluído!"), QColor(Qt::darkGreen));
                U_IntegracaoMonitoramento::EscreveLogMonitoramento(RichProgresso, mensagem, QColor(Qt::darkGreen));
            }
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            U_IntegracaoMonitoramento::EscreveLogMonitoramento(
                RichProgresso,
                QStringLiteral("Falha ao enviar o XML da Viagem Monitoramento do Romaneio: ") + romaneio + QStringLiteral(". Erro: ") + ExceptionMessage(e),
                QColor(Qt::red));
        }
    }
}

// Cancels at the service the trips whose invoices no longer stand. It uses the same query as
// enviarXMLMonitoramento but the opposite states: A or M here, P there, so one romaneio cannot
// qualify for both on the same reading.
void TF_eDoc::cancelarIntegracaoMonitoramento()
{
    TQuery* q = romaneiosMonitoramentoXML();
    for (; !q->Eof(); q->Next()) {
        const QString status = q->FieldByName(QStringLiteral("STATUS_MONITORAMENTO"))->AsString();
        // The trip is cancelled once no invoice is left either pending or at I. With three
        // invoices, two cancelled and one still at I, POSSUI_NOTA_APROVADAS is 1 and the trip
        // stays as it is.
        if (q->FieldByName(QStringLiteral("UTILIZA_SISTEMA_MONITORAMENTO"))->AsInteger() != 1
            || q->FieldByName(QStringLiteral("POSSUI_NOTA_PENDENTES"))->AsInteger() > 0
            || (status != QLatin1String("A") && status != QLatin1String("M"))
            || q->FieldByName(QStringLiteral("POSSUI_NOTA_APROVADAS"))->AsInteger() != 0)
            continue;
        const QString romaneio = q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->AsString();
        try {
            U_IntegracaoMonitoramento::EscreveLogMonitoramento(RichProgresso, QString(), QColor(Qt::black));
            U_IntegracaoMonitoramento::EscreveLogMonitoramento(RichProgresso, QStringLiteral("Iniciando o cancelamento da Integração da Viagem..."),
                                                               QColor(Qt::black));
            QString retorno, mensagem;
            int situacao = 0;
            // The service is given the protocol stored on the romaneio, PROTOCOLO_ENVIO_MONI,
            // which is why the shared query carries that column although the sending walk does not
            // read it.
            U_IntegracaoMonitoramento::CancelaViagemMonitoramento(q->FieldByName(QStringLiteral("PROTOCOLO_ENVIO_MONI"))->AsInteger(), romaneio,
                                                                  QString(), q->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat(), true,
                                                                  retorno, situacao, mensagem);
            if (situacao <= 0) {
                U_IntegracaoMonitoramento::EscreveLogMonitoramento(RichProgresso, QStringLiteral("Erro: ") + mensagem, QColor(Qt::red));
            } else {
                U_IntegracaoMonitoramento::EscreveLogMonitoramento(RichProgresso, QStringLiteral("Integração Viagem Cancelada! ") + mensagem,
                                                                   QColor(Qt::darkGreen));
                U_IntegracaoMonitoramento::EscreveLogMonitoramento(RichProgresso, mensagem, QColor(Qt::darkGreen));
            }
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            U_IntegracaoMonitoramento::EscreveLogMonitoramento(
                RichProgresso,
                QStringLiteral("Falha ao enviar o XML da Viagem Monitoramento do Romaneio: ") + romaneio + QStringLiteral(". Erro: ") + ExceptionMessage(e),
                QColor(Qt::red));
        }
    }
}

void TF_eDoc::enviarXMLSafeTrace()
{
    auto q = consultaViagens(QStringLiteral(
        "SELECT DISTINCT S.SEQUENCIAL_ROMANEIO, S.CODIGO_EMPRESA\n"
        "  FROM KORVEL_MAT.NOTA_SAIDA S, KORVEL_FIN.CLIENTE C\n"
        " WHERE C.CODIGO_CLIENTE = S.CODIGO_CLIENTE\n"
        "   AND S.SITUACAO = 'I'\n"
        "   AND C.ATIVO_SAFE_TRACE = 1\n"
        "   AND S.SEQUENCIAL_ROMANEIO IS NOT NULL\n"
        "   AND S.ID_NOTA_FISCAL IN (SELECT K.NUMERO FROM KORVEL.CLAUSULA_IN K WHERE K.CHAVE = 1)\n"
        " ORDER BY S.SEQUENCIAL_ROMANEIO"));
    q->Open();
    for (; !q->Eof(); q->Next()) {
        try {
            const QString romaneio = q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->AsString();
            U_IntegracaoSafeTrace::EscreveLogSafeTrace(RichProgresso, QString(), QColor(Qt::black));
            U_IntegracaoSafeTrace::EscreveLogSafeTrace(RichProgresso, QStringLiteral("Iniciando o envio do XML da Safe Trace... Romaneio: ") + romaneio,
                                                       QColor(Qt::black));
            // The call hands back no status here, so returning without an exception is what counts
            // as success for the line logged next.
            U_IntegracaoSafeTrace::EnviaRomaneioSafeTrace(q->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsFloat(),
                                                          q->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->AsFloat(), true);
            U_IntegracaoSafeTrace::EscreveLogSafeTrace(RichProgresso, QStringLiteral("Envio do XML Concluído!"), QColor(Qt::darkGreen));
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception&) {
            // The traceability routine queues its own failure notice.
        }
    }
}

void TF_eDoc::BtnMonitoramentoClick(QObject*)
{
    // The test also covers a call made from code, where a disabled button would not by itself stop
    // the handler.
    if (!BtnMonitoramento->Enabled())
        return;
    if (MessageDlg(QStringLiteral("Confirma o envio do XML Viagem para Monitoramento?"), mtConfirmation, {mbYes, mbNo}) == mrYes)
        enviarXMLMonitoramento();
}

// Sets the buttons from the marked CT-e. The query is closed and reopened because the marks have
// just changed, and then placed on its last row, so with several documents marked the kind of the
// last one decides.
void TF_eDoc::habilitaBotoesCTeMarcado()
{
    Q_CTeSelecionado->Close();
    Q_CTeSelecionado->Open();
    Q_CTeSelecionado->Last();
    const QString especie = Q_CTeSelecionado->IsEmpty() ? QString() : Q_CTeSelecionado->FieldByName(QStringLiteral("especie"))->AsString();
    if (especie == QLatin1String("CTe")) {
        habilitaBotoes(true, true);
    } else if (especie == QLatin1String("CT")) {
        // A manual document only prints.
        habilitaBotoes(false, false);
        btnImprime->SetEnabled(true);
        btnPreview->SetEnabled(true);
        for (TControl* b : std::initializer_list<TControl*>{btnEnvia, btnResolve, btnCancela, btnEncerra, btnReenvia, btnExporta, btnInutiliza,
                                                            btnDocumentos, BtnCertificados})
            b->SetEnabled(false);
        btnTermoCompromisso->SetVisible(false);
    } else {
        habilitaBotoes(false, false);
    }
    // Comes after the branches because they may have switched the cancel button off; a document
    // issued outside the system gets it back whatever its kind. The empty test guards the field
    // read when nothing is marked.
    if (!Q_CTeSelecionado->IsEmpty() && Q_CTeSelecionado->FieldByName(QStringLiteral("documento_emitido_fora_sistema"))->AsInteger() == 1)
        btnCancela->SetEnabled(true);
}

// Connects the tick column of both grids to its handler. A grid without a SEL column is passed
// over, and a second call merely assigns the same handlers again.
void TF_eDoc::montaViagens()
{
    if (TcxGridColumn* c = cxGridDBTViagem->GetColumnByFieldName(QStringLiteral("SEL")))
        c->OnEditValueChanged = [this](TcxGridColumn* col) { cxGridDBTViagemSelPropertiesEditValueChanged(col); };
    if (TcxGridColumn* c = cxGridDBTCTeAvulso->GetColumnByFieldName(QStringLiteral("SEL")))
        c->OnEditValueChanged = [this](TcxGridColumn* col) { cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(col); };
}

void TF_eDoc::cxGridDBTViagemSelPropertiesEditValueChanged(QObject*)
{
    // The order matters: the list is emptied, the view makes its selection, and then the buttons
    // are worked out from it. Both grids use list 1, so a tick in one replaces what the other had
    // put there.
    U_Rotinas_BD::LimpaClausulaIn(1);
    visaoCTe->selecionarCTeViagem();
    habilitaBotoesCTeMarcado();
}

void TF_eDoc::cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(QObject*)
{
    U_Rotinas_BD::LimpaClausulaIn(1);
    visaoCTe->selecionarCTeAvulso();
    habilitaBotoesCTeMarcado();
}

} // namespace korvel::edoc
