// Set-up of the manager form and what it asks the manager about the manager itself: the emission
// mode at opening and its change, the service status, automatic numbering, the FS-DA permission,
// the EPEC control and indicator, the certificate's expiry, the communication panel, a paralysed
// tax authority and the audit row of the manager's returns.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc_Textos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"
#include "platform/ui/timers.h"

#include <QDir>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

// True when the query exists, is open and has a row. The pointer is tested first, so a null query
// gives false instead of being dereferenced; the field reads guarded by it here fall back to
// defaults.
bool aberta(TQuery* q) { return q && q->Active() && !q->IsEmpty(); }

// Turns the manager's mode word into the row that carregarModosNFe gives that mode in comboModo: 0
// normal, 1 FS-DA, 2 the SVC in use, 3 EPEC. Case is ignored, so "svcrs" becomes "SVCRS" and gives
// 2. A missing or unknown word gives -1, which lerModoEmissaoManager takes as "leave the combo as
// it is".
int indiceDoModo(const QString& modo)
{
    const QString m = modo.toUpper();
    if (m == QLatin1String("NORMAL"))
        return 0;
    if (m == QLatin1String("FSDA") || m == QLatin1String("FS"))
        return 1;
    // Both SVC words share a row because the combo has a single SVC entry, whose text comes from
    // the company's parameters.
    if (m == QLatin1String("SVCAN") || m == QLatin1String("SVCRS"))
        return 2;
    if (m == QLatin1String("EPEC"))
        return 3;
    return -1;
}

} // namespace

void TF_eDoc::FormCreate(QObject* Sender)
{
    // The base form's set-up runs first, so the values assigned below are the ones that stand when
    // creation ends.
    TF_Single_Form5::FormCreate(Sender);
    FSemControle = false;
    vParametroDataFaturamento = 0;
    vDataFaturamento.clear();
    V_ValidaSigSifApuracaoFechamentoAbate = false;
    V_ExistGuiaRecolhimento = false;
    TabSheetDFe->SetTabVisible(false);
}

// Opens Q_Parametros once and then leaves it alone. While it is open, a change of company is not
// noticed: the row stays that of the company it was opened for. Code that needs fresh values must
// close it first, as carregarModosNFe does.
void TF_eDoc::abrirParametros()
{
    if (Q_Parametros->Active())
        return;
    TQuery* ativa = retornaQueryAtiva();
    // The company comes from the active query's current row when there is such a query, otherwise
    // from vCodigoEmpresa.
    Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))
        ->SetAsFloat(ativa ? ativa->FieldByName(QStringLiteral("codigo_empresa"))->AsFloat() : vCodigoEmpresa);
    Q_Parametros->Open();
}

// Asks the manager to change the NF-e emission mode and tells the user how it went. Both outcomes
// end in a dialog and a normal return, so the caller learns nothing of a refusal; only an abort
// leaves as an exception. An empty mode sends no request.
void TF_eDoc::AlterarModoNFeParametros(const QString& modo)
{
    if (modo.isEmpty())
        return;
    try {
        // The request carries the mode without its hyphen, "FS-DA" as "FSDA"; other words go as
        // they came. The messages below still show the caller's spelling.
        const QString palavra = modo == QLatin1String("FS-DA") ? QStringLiteral("FSDA") : modo;
        const QString retorno = requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfe/modo") + montaConsulta({{QStringLiteral("Modo"), palavra}}));
        validaException(retorno);
        // Only a reply that accepts the change counts as one: its first field reads "OK".
        const int p = delimitador.isEmpty() ? -1 : int(retorno.indexOf(delimitador));
        // With "|" as delimiter, a reply "ok|done" gives "ok", which passes because case is
        // ignored. Without a configured delimiter, or when the reply does not hold it, the whole
        // reply is the field and must itself read "OK".
        const QString primeiro = (p < 0 ? retorno : retorno.left(p)).trimmed();
        // Thrown inside the try on purpose of its handler: the catch below shows it under the same
        // heading as a communication error.
        if (primeiro.compare(QLatin1String("OK"), Qt::CaseInsensitive) != 0)
            throw Exception(txt::ModoNaoConfirmado + (retorno.trimmed().isEmpty() ? txt::RespostaVazia : semSegredos(retorno.trimmed())));
        if (modo.toUpper() != QLatin1String("NORMAL"))
            MessageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência ") + modo + QLatin1Char('\r'), mtInformation, {mbOK});
        else
            MessageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para ") + modo, mtInformation, {mbOK});
    } catch (const EAbort&) {
        // An abort is a silent stop, so it goes on to the caller without the error dialog of the
        // other failures.
        throw;
    } catch (const std::exception& e) {
        MessageDlg(txt::ProblemasModo + QLatin1Char('\r') + semSegredos(ExceptionMessage(e)), mtError, {mbOK});
    }
}

// Returns the raw status reply, both as the result and in retorno, for ValidarStatusNFeParametros
// to read. An empty text means that the certificate has expired and the panel already says so, so
// callers test for it before parsing. Other failures leave as an Exception whose text has passed
// through semSegredos.
QString TF_eDoc::ConsultarStatusNFeParametros(QString& retorno)
{
    retorno.clear();
    try {
        retorno = requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfe/status"));
        // Tested before validaException, so an expired certificate ends in the panel and an empty
        // answer instead of going through the general error check.
        if (TrataCertificadoVencido(retorno)) {
            retorno.clear();
            return retorno;
        }
        validaException(retorno);
        return retorno;
    } catch (const std::exception& e) {
        throw Exception(semSegredos(ExceptionMessage(e)));
    }
}

// Fills the status from the reply's keys. The mode words are compared exactly, case included, and
// a word outside the list leaves status.Modo as the caller set it. These numbers are not combo
// rows: "SVCRS" is 5 here but row 2 in validarStatus.
void TF_eDoc::ValidarStatusNFeParametros(const QString& retorno, TStatusNFCe& status)
{
    // Each value is read by its key, whatever the length of the values before it.
    status.Ambiente = ValorChave(retorno, QStringLiteral("AMBIENTE"));
    const QString modo = ValorChave(retorno, QStringLiteral("MODOATUAL"));
    if (modo == QLatin1String("Normal"))
        status.Modo = 0;
    else if (modo == QLatin1String("FSDA") || modo == QLatin1String("FS"))
        status.Modo = 1;
    else if (modo == QLatin1String("DPEC"))
        status.Modo = 2;
    else if (modo == QLatin1String("SCAN"))
        status.Modo = 3;
    else if (modo == QLatin1String("SVCAN") || modo == QLatin1String("EPEC"))
        status.Modo = 4;
    else if (modo == QLatin1String("SVCRS"))
        status.Modo = 5;
    status.SitScan = ValorChave(retorno, QStringLiteral("SCAN"));
    // The key NORMAL carries the state of the normal service; the mode in use comes under
    // MODOATUAL, so the two must not be mixed up.
    status.SitSefaz = ValorChave(retorno, QStringLiteral("NORMAL"));
}

// Reduces the CT-e configuration to two words, NORMAL or CONTINGENCIA, returned and also left in
// modo. Contingency needs "MODOOPERACAO=FSDA" somewhere in the reply, in upper or lower case;
// whatever else comes back counts as NORMAL. The environment label, the combo and the reason box
// are touched in the contingency case alone.
QString TF_eDoc::retornaModoCTe(QString& modo)
{
    const QString retorno = requisicaoGet(QStringLiteral("/ManagerAPIWeb/cte/modo?getconfig"));
    validaException(retorno);
    if (!retorno.toUpper().contains(QLatin1String("MODOOPERACAO=FSDA"))) {
        modo = QStringLiteral("NORMAL");
        return modo;
    }
    modo = QStringLiteral("CONTINGENCIA");
    const QString ambiente = ValorChave(retorno, QStringLiteral("AMBIENTE"));
    // The first character decides: a value starting with 2 is shown as Homologação, and anything
    // else, an empty value included, as Produção.
    lblAmbiente->SetCaption(ambiente.startsWith(QLatin1Char('2')) ? QStringLiteral("Homologação") : QStringLiteral("Produção"));
    comboModo->SetItemIndex(1);
    GroupBoxMotivoContingencia->SetVisible(true);
    return modo;
}

// Reads the NumeroAutomatico setting of one document type, returned and also left in valor. The
// type must be one of the four upper-case words; another word gives an empty text without a
// request being made.
QString TF_eDoc::retornaNumeracaoAutomatica(const QString& tipo, QString& valor)
{
    valor.clear();
    static const QStringList tipos = {QStringLiteral("NFCE"), QStringLiteral("NFE"), QStringLiteral("MDFE"), QStringLiteral("CTE")};
    if (!tipos.contains(tipo))
        return valor;
    // The type becomes part of the path in lower case: "NFCE" asks under nfce/modo.
    const QString retorno = requisicaoGet(QStringLiteral("/ManagerAPIWeb/") + tipo.toLower() + QStringLiteral("/modo?GetConfig=1"));
    validaException(retorno);
    valor = ValorChave(retorno, QStringLiteral("NumeroAutomatico"));
    return valor;
}

// Guard to call before an operation that automatic numbering forbids: it throws when the manager
// answers "1" and returns quietly otherwise. A type that retornaNumeracaoAutomatica does not know
// yields an empty value and so passes.
void TF_eDoc::verificaNumeracaoAutomatica(const QString& tipo)
{
    static const QList<QPair<QString, QString>> nomes = {{QStringLiteral("NFE"), QStringLiteral("NF-e")},
                                                         {QStringLiteral("CTE"), QStringLiteral("CT-e")},
                                                         {QStringLiteral("MDFE"), QStringLiteral("MDF-e")},
                                                         {QStringLiteral("NFCE"), QStringLiteral("NFC-e")}};
    QString valor;
    if (retornaNumeracaoAutomatica(tipo, valor) != QLatin1String("1"))
        return;
    // The message uses the document's written name, "NFE" as "NF-e", and falls back to the type
    // word when the table has no match.
    QString nome = tipo;
    for (const auto& [t, n] : nomes)
        if (t == tipo)
            nome = n;
    throw Exception(QStringLiteral("Atenção! Operação não permitida!\r    O ducumento ") + nome
                    + QStringLiteral(" está com numeração\r      automática ativa no ManagerEdoc."));
}

// Tells whether the company may use FS-DA. A parameter left null counts as permitted, because nvl
// turns it into 1, while a company with no parameters row is refused. A null company is looked up
// as 0.
bool TF_eDoc::permiteContingenciaFSDA(const Variant& empresa)
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("SELECT nvl(permite_contigencia_FSDA,1) FROM KORVEL_VEN.parametros WHERE codigo_empresa = :codigo_empresa"));
    q.ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(empresa.IsNull() ? 0 : empresa.AsFloat());
    q.Open();
    return !q.IsEmpty() && q.Fields(0)->AsInteger() == 1;
}

// Marks a combo row as unavailable: a 1 in its user data, a suffix on its text and a gray colour.
// The row can still be picked; comboModoChange reads the mark and takes the choice back. Nothing
// is done when FS-DA is permitted, when the index is outside the list or when desabilitar is
// false.
void TF_eDoc::desabilitaItemCombo(TComboBox* combo, int indice, bool desabilitar)
{
    if (!combo || vPermiteContigenciaFSDA || indice < 0 || indice >= combo->count() || !desabilitar)
        return;
    // A row marked before is left alone, otherwise a second call would add the suffix to its text
    // again.
    if (combo->itemData(indice).toInt() == 1)
        return;
    combo->setItemData(indice, 1);
    combo->setItemText(indice, combo->itemText(indice) + QStringLiteral(" (Desabilitado)"));
    combo->setItemData(indice, QColor(Qt::gray), Qt::ForegroundRole);
    // Tag is the row that comboModoChange goes back to. When the row just disabled is the selected
    // one, -1 makes that "no selection" instead of a forbidden row.
    if (combo->ItemIndex() == indice)
        combo->SetTag(-1);
}

// Undoes the choice of a disabled row. Tag keeps the last row accepted: with Tag 0, picking a
// marked row 1 puts the combo back on 0, while picking row 3 is accepted and stored. With FS-DA
// permitted no row is marked by desabilitaItemCombo, so Tag is not kept up.
void TF_eDoc::comboModoChange(QObject*)
{
    if (vPermiteContigenciaFSDA)
        return;
    const int novo = comboModo->ItemIndex();
    if (novo >= 0 && comboModo->itemData(novo).toInt() == 1)
        comboModo->SetItemIndex(comboModo->Tag());
    else
        comboModo->SetTag(novo);
}

// Starts or stops the timer that refreshes the EPEC indicator. The request to enable is a wish:
// without a parameters row, or with ativa_controle_epec other than 1, the timer is switched off
// whatever the caller asked.
void TF_eDoc::HabilitarControleContingenciaEPEC(bool habilitar)
{
    abrirParametros();
    if (aberta(Q_Parametros) && Q_Parametros->FieldByName(QStringLiteral("ativa_controle_epec"))->AsInteger() == 1) {
        const qint64 intervalo = Q_Parametros->FieldByName(QStringLiteral("controle_epec_intervalo"))->AsInteger();
        // A zero interval cannot drive the timer, so it is stopped, the user is warned and Abort
        // ends the caller's operation too, even when the call was meant to disable.
        if (intervalo == 0) {
            TimerStandBy->SetEnabled(false);
            MessageDlg(txt::IntervaloEpec, mtWarning, {mbOK});
            Abort();
        }
        // The parameter is in minutes and the timer counts milliseconds: 5 becomes 300000.
        TimerStandBy->SetInterval(int(intervalo * 60000));
    } else {
        habilitar = false;
    }
    TimerStandBy->SetEnabled(habilitar);
}

// Asks the manager for the certificate's expiry date for one document type, lets the database
// count the days left and shows date and warning in the two labels. Failures are shown in a
// message box and do not reach the caller; an abort does.
void TF_eDoc::VerificaVencimentoCertificado(const QString& tipo)
{
    lblInfoCertificado->SetCaption(QString());
    // Without the company's manager connection there is no one to ask: the setting that is
    // missing has been named already, and the certificate is not to blame for it.
    if (ServerURL.isEmpty())
        return;
    try {
        // Without a parameters row the warning period is 50 days, and group, CNPJ and city are
        // sent empty.
        const qint64 dias = aberta(Q_Parametros) ? Q_Parametros->FieldByName(QStringLiteral("qtd_dias_notificacao"))->AsInteger() : 50;
        const QString grupo = aberta(Q_Parametros) ? Q_Parametros->FieldByName(QStringLiteral("edoc_grupo"))->AsString() : QString();
        const QString cnpj = aberta(Q_Parametros) ? Q_Parametros->FieldByName(QStringLiteral("cnpj"))->AsString() : QString();
        const QString cidade = aberta(Q_Parametros) ? Q_Parametros->FieldByName(QStringLiteral("cidade"))->AsString() : QString();
        QList<QPair<QString, QString>> campos{{QStringLiteral("GETVENCIMENTOCERTIFICADO"), QString()}};
        // The city's name goes along for nfse alone, ahead of the group and the CNPJ.
        if (tipo == QLatin1String("nfse"))
            campos.append({QStringLiteral("nomecidade"), cidade});
        campos.append({QStringLiteral("Grupo"), grupo});
        campos.append({QStringLiteral("CNPJ"), cnpj});
        const QString retorno = requisicaoGet(QStringLiteral("/ManagerAPIWeb/") + tipo + QStringLiteral("/modo") + montaConsulta(campos));
        validaException(retorno);
        const QString data = retorno.trimmed();
        if (data.isEmpty()) {
            lblInfoCertificado->SetCaption(QStringLiteral("Data de Validade do Certificado não encontrada!"));
            return;
        }
        lblInfoDataCertificado->SetCaption(data);
        // Removes the red that an earlier check may have left, so a renewed certificate is not
        // shown as a warning.
        lblInfoDataCertificado->setStyleSheet(QString());
        TQuery q(nullptr);
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        // Both dates lose their time of day, so the difference is in whole calendar days by the
        // database's clock: a certificate expiring at 08:00 tomorrow gives 1, at whatever hour
        // this runs today.
        q.SQL().SetText(QStringLiteral("SELECT trunc(to_date(:data,'DD/MM/YYYY HH24:MI:SS')) - trunc(sysdate) dias FROM dual"));
        q.ParamByName(QStringLiteral("data"))->SetAsString(data);
        q.Open();
        const qint64 faltam = q.IsEmpty() ? 0 : q.Fields(0)->AsInteger();
        QString aviso;
        // The period's last day is left out: with dias at 50, 49 days left give the warning and 50
        // give none. Zero and negative values have their own texts, whatever the period.
        if (faltam > 0 && faltam < dias)
            aviso = QStringLiteral("Faltam ") + QString::number(faltam) + QStringLiteral(" Dia(s) para vencer o Certificado Digital!");
        else if (faltam == 0)
            aviso = QStringLiteral("O Certificado Digital Vence Hoje!");
        else if (faltam < 0)
            aviso = QStringLiteral("O Certificado Digital expirou!");
        lblInfoCertificado->SetCaption(aviso);
        if (!aviso.isEmpty())
            lblInfoDataCertificado->setStyleSheet(QStringLiteral("color: red;"));
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        MessageBox(txt::CertificadoNaoEncontrado + QLatin1Char('\r') + semSegredos(ExceptionMessage(e)), Caption(), MB_ICONERROR);
    }
}

// Recognises a paralysed tax authority in a reply and logs it in red. The word and a code must
// both be present: the digits 108 or 109 may turn up inside a longer number, so they mean nothing
// alone. The word without either code returns false, and 108 wins if both occur.
bool TF_eDoc::verificaServicoParalisado(const QString& retorno)
{
    const bool paralisado = retorno.toUpper().contains(QLatin1String("PARALISADO"));
    if (paralisado && retorno.contains(QLatin1String("108"))) {
        exibirLog(QStringLiteral("SEFAZ: Serviço paralizado Momentaneamente"), QColor(Qt::red));
        return true;
    }
    if (paralisado && retorno.contains(QLatin1String("109"))) {
        exibirLog(QStringLiteral("SEFAZ: Serviço paralizado sem Previsão"), QColor(Qt::red));
        return true;
    }
    return false;
}

// Writes one audit row under the database user and server time. Errors of the insert are swallowed
// inside the block, so a failed audit does not stop the operation being recorded; the price is
// that the caller cannot tell.
void TF_eDoc::Registra_Log_Retorno(const QString& form, const QString& acao, const QString& observacao)
{
    // An audit row never keeps the manager's password, even when a reply echoes it.
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    // The COMMIT acts on the whole session, so work still pending on the same session is made
    // permanent with this row.
    q.SQL().SetText(QStringLiteral("BEGIN\n"
                                   "  INSERT INTO KORVEL.LOG_KORVEL (USUARIO, DATA, FORM, ACTION, OBSERVACAO)\n"
                                   "  VALUES (USER, SYSDATE, :FORM, :ACTION, :OBSERVACAO);\n"
                                   "  COMMIT;\n"
                                   "EXCEPTION\n"
                                   "  WHEN OTHERS THEN NULL;\n"
                                   "END;"));
    q.ParamByName(QStringLiteral("FORM"))->SetAsString(form);
    q.ParamByName(QStringLiteral("ACTION"))->SetAsString(acao);
    q.ParamByName(QStringLiteral("OBSERVACAO"))->SetAsString(semSegredos(observacao));
    q.ExecSQL();
}

// Gives the temporary folder, returned and also left in pasta, with a closing slash so that a file
// name can be appended directly. Qt uses "/" on every platform; an empty path stays empty.
QString TF_eDoc::GetNomeDiretorioTemp(QString& pasta)
{
    pasta = QDir::tempPath();
    if (!pasta.isEmpty() && !pasta.endsWith(QLatin1Char('/')))
        pasta += QLatin1Char('/');
    return pasta;
}

// Reads the emission mode for the active tab and sets the screen to match: CT-e through
// retornaModoCTe, MDF-e and NF-e through their own configuration requests. A good reply also hides
// the communication panel; a failure raises FSemControle and shows the panel instead of throwing.
void TF_eDoc::lerModoEmissaoManager()
{
    try {
        if (abaCTeAtiva()) {
            QString modo;
            retornaModoCTe(modo);
        } else {
            const QString retorno = requisicaoGet(abaMDFeAtiva() ? QStringLiteral("/ManagerAPIWeb/mdfe/modo?getconfig")
                                                                 : QStringLiteral("/ManagerAPIWeb/nfe/modo?getconfig"));
            validaException(retorno);
            const int indice = indiceDoModo(ValorChave(retorno, QStringLiteral("ModoOperacao")));
            if (indice >= 0)
                comboModo->SetItemIndex(indice);
            // Follows the row the combo ends up on, even when the reply's mode was unknown and the
            // row did not change. No selection, -1, hides the box.
            GroupBoxMotivoContingencia->SetVisible(comboModo->ItemIndex() > 0);
        }
        exibirFalhaComunicacao(false, QString());
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        FSemControle = true;
        exibirFalhaComunicacao(true, txt::FalhaComunicacao + semSegredos(ExceptionMessage(e)) + QLatin1Char(']'));
    }
}

// Switches the form between its working state and the communication panel: the progress and
// document groups show exactly when the panel does not. The text's length picks the layout. An
// expired certificate's message has at most 9 + 43 = 52 characters and appears large, bold and
// centred; one of 100 or more is set small and left-aligned.
void TF_eDoc::exibirFalhaComunicacao(bool exibir, const QString& texto)
{
    QFont fonte = MemoMensagemFalhaComunicacao->font();
    if (texto.size() > 99) {
        fonte.setPointSize(8);
        fonte.setBold(false);
        MemoMensagemFalhaComunicacao->SetText(texto);
        MemoMensagemFalhaComunicacao->setFont(fonte);
        MemoMensagemFalhaComunicacao->document()->setDefaultTextOption(QTextOption(Qt::AlignLeft));
    } else {
        fonte.setPointSize(12);
        fonte.setBold(true);
        MemoMensagemFalhaComunicacao->setFont(fonte);
        MemoMensagemFalhaComunicacao->document()->setDefaultTextOption(QTextOption(Qt::AlignHCenter));
        // The two leading line breaks push a short message down from the top edge of the memo.
        MemoMensagemFalhaComunicacao->SetText(QStringLiteral("\r\n\r\n") + texto);
    }
    pnlStatusComunicacaoManager->SetVisible(exibir);
    habilitaBotoes(!exibir, exibir);
    GroupBoxProgresso->SetVisible(!exibir);
    GroupBoxEdoc->SetVisible(!exibir);
}

// Returns true, with the panel shown, when the reply reports an expired certificate; the caller
// must then stop handling the reply. Otherwise it returns false and may hide the panel, so calling
// it is not a plain test.
bool TF_eDoc::TrataCertificadoVencido(const QString& retorno)
{
    const int p = int(retorno.toUpper().indexOf(QLatin1String("CERTIFICADO VENCIDO EM")));
    if (p >= 0) {
        // The 43 characters start at the phrase itself: 22 for its words and 21 for what follows.
        // A shorter reply simply gives fewer.
        exibirFalhaComunicacao(true, QStringLiteral("Atenção! ") + retorno.mid(p, 43));
        return true;
    }
    // Hiding a panel that shows gives the buttons back; one already hidden leaves them as they are.
    if (pnlStatusComunicacaoManager->Visible())
        exibirFalhaComunicacao(false, QString());
    return false;
}

// Puts a status reply on the screen: environment, mode row and the two service states. The mode
// words are matched exactly, unlike in indiceDoModo, and an unknown one leaves the combo's row
// alone. The word is handed back as received, in modoAtual too.
QString TF_eDoc::validarStatus(const QString& retorno, QString& modoAtual)
{
    lblAmbiente->SetCaption(ValorChave(retorno, QStringLiteral("AMBIENTE")));
    modoAtual = ValorChave(retorno, QStringLiteral("MODOATUAL"));
    int indice = -1;
    if (modoAtual == QLatin1String("Normal"))
        indice = 0;
    else if (modoAtual == QLatin1String("FSDA") || modoAtual == QLatin1String("FS"))
        indice = 1;
    else if (modoAtual == QLatin1String("SVCAN") || modoAtual == QLatin1String("SVCRS"))
        indice = 2;
    else if (modoAtual == QLatin1String("EPEC"))
        indice = 3;
    if (indice >= 0)
        comboModo->SetItemIndex(indice);
    // Any row but the first shows the reason box, and so does a combo with no selection.
    GroupBoxMotivoContingencia->SetVisible(comboModo->ItemIndex() != 0);
    lblScan->SetCaption(ValorChave(retorno, QStringLiteral("SCAN")));
    lblSefaz->SetCaption(ValorChave(retorno, QStringLiteral("NORMAL")));
    return modoAtual;
}

// Rebuilds the mode list. The order is a contract: indiceDoModo, validarStatus and
// retornaFormaEmissaoNFe count on Normal, FS-DA, SVC and EPEC being rows 0 to 3.
void TF_eDoc::carregarModosNFe()
{
    const int atual = comboModo->ItemIndex();
    comboModo->clear();
    comboModo->addItem(QStringLiteral("Normal"));
    comboModo->addItem(QStringLiteral("FS-DA"));
    // abrirParametros does nothing on an open query, so closing it here is what makes the svc
    // column be read afresh.
    Q_Parametros->Close();
    abrirParametros();
    // This text is more than a label: retornaFormaEmissaoNFe recognises the SVC by comparing it
    // with "SVC-AN" and "SVC-RS".
    comboModo->addItem(aberta(Q_Parametros) ? Q_Parametros->FieldByName(QStringLiteral("svc"))->AsString() : QStringLiteral("SVC-RS"));
    comboModo->addItem(QStringLiteral("EPEC"));
    // Keeps the row chosen before the rebuild; with none chosen, Normal is taken.
    comboModo->SetItemIndex(atual >= 0 && atual < comboModo->count() ? atual : 0);
    // Clearing the list dropped the mark on FS-DA, so it is set again. This comes after the
    // selection is restored, because desabilitaItemCombo resets Tag when the disabled row is the
    // selected one.
    if (!vPermiteContigenciaFSDA)
        desabilitaItemCombo(comboModo, 1, true);
}

// Splits the configured reasons at semicolons, trimming them and dropping blanks: "a; ;b" gives
// two items, a and b. The loop ends when what is left is blank.
void TF_eDoc::carregarMotivosContingencia(const QString& motivos)
{
    ComboBoxMotivoContingencia->clear();
    QString resto = motivos;
    while (!resto.trimmed().isEmpty()) {
        const int p = int(resto.indexOf(QLatin1Char(';')));
        const QString parte = (p < 0 ? resto : resto.left(p)).trimmed();
        if (!parte.isEmpty())
            ComboBoxMotivoContingencia->addItem(parte);
        resto = p < 0 ? QString() : resto.mid(p + 1);
    }
    // No reason is preselected, so the user has to pick one.
    ComboBoxMotivoContingencia->SetItemIndex(-1);
}

void TF_eDoc::carregarMotivosContingenciaDosParametros()
{
    carregarMotivosContingencia(temLinhas(Q_Parametros) ? Q_Parametros->FieldByName(QStringLiteral("edoc_motivos_contingencia"))->AsString()
                                                      : QString());
}

QString TF_eDoc::retornaJustificativaContingencia() const { return ComboBoxMotivoContingencia->Text(); }

// Translates the selected mode into the emission code and description, with the contingency reason
// attached. Normal, or a text not listed here, leaves code and description as TFormaEmissao starts
// them.
TFormaEmissao TF_eDoc::retornaFormaEmissaoNFe() const
{
    TFormaEmissao f;
    f.MotivoContingencia = retornaJustificativaContingencia();
    const QString texto = comboModo->Text();
    // FS-DA is known by its row, not its text, because desabilitaItemCombo may have added a suffix
    // to the text.
    if (comboModo->ItemIndex() == 1) {
        f.codigo = 5;
        f.descricao = QStringLiteral("FS-DA");
    } else if (texto == QLatin1String("SVC-AN")) {
        f.codigo = 6;
        f.descricao = texto;
    } else if (texto == QLatin1String("SVC-RS")) {
        f.codigo = 7;
        f.descricao = texto;
    } else if (texto == QLatin1String("EPEC")) {
        f.codigo = 4;
        f.descricao = texto;
    }
    return f;
}

void TF_eDoc::btnAtualizaStatusClick(QObject*)
{
    consultarStatusFacade();
}

// Shows how many EPEC documents still wait for authorisation. It runs for emission code 1 alone,
// with the EPEC control active; in other cases the alert stays as it was.
void TF_eDoc::TrataIndicadoresContingencia(const TFormaEmissao& Forma_Emissao)
{
    abrirParametros();
    if (Forma_Emissao.codigo != 1 || !aberta(Q_Parametros)
        || Q_Parametros->FieldByName(QStringLiteral("ativa_controle_epec"))->AsInteger() != 1)
        return;
    qint64 qtd = 0;
    // The lambda reads qtd by reference, so it shows the value at the moment of the call. If the
    // query fails, qtd is still 0: the alert is hidden and the error then goes on.
    auto mostra = [&] {
        lblTextoDocumentosPendentes->SetCaption(
            QStringLiteral("Documentos em Contingência não Autorizados: %1 (Transmitir)").arg(QString::number(qtd)));
        pnlAlerta->SetVisible(qtd > 0);
        pnlAlerta->SetEnabled(pnlAlerta->Visible());
    };
    try {
        TQuery q(nullptr);
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        // Characters 21 and 22 of an access key hold the document model, so 55 keeps the count to
        // NF-e. Emission form '4' is the code retornaFormaEmissaoNFe gives EPEC.
        q.SQL().SetText(QStringLiteral("SELECT COUNT(*) qtd\n"
                                       "  FROM KORVEL_NFE.nota_fiscal n\n"
                                       " WHERE n.chave_acesso IS NOT NULL\n"
                                       "   AND SUBSTR(n.chave_acesso, 21, 2) = '55'\n"
                                       "   AND n.situacao = 'P'\n"
                                       "   AND n.forma_emissao = '4'\n"
                                       "   AND n.codigo_empresa = :codigo_empresa"));
        q.ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(Q_Parametros->FieldByName(QStringLiteral("codigo_empresa"))->AsFloat());
        q.Open();
        qtd = q.FieldByName(QStringLiteral("qtd"))->AsInteger();
    } catch (...) {
        mostra();
        throw;
    }
    mostra();
}

// The mode is read from the combo at each tick, so a return to Normal is noticed without
// restarting the timer.
void TF_eDoc::TimerStandByTimer(QObject*) { TrataIndicadoresContingencia(retornaFormaEmissaoNFe()); }

// Ends the wait that consultarStatusServico starts: the button is given back and the timer stops
// itself, so it fires once per start.
void TF_eDoc::TimerAtualizaStatusTimer(QObject*)
{
    btnAtualizaStatus->SetEnabled(true);
    TimerAtualizaStatus->SetEnabled(false);
}

// The CT-e's and MDF-e's service status: the manager's reply read into the panel, the next
// automatic consult timed from now.
void TF_eDoc::consultarStatusServico(const QString& rota, const std::function<void(const QString&)>& interpretar)
{
    // The disabled button doubles as the sign that a consult is running or that the wait after one
    // has not ended; a call in that time is ignored.
    if (!btnAtualizaStatus->Enabled())
        return;
    try {
        btnAtualizaStatus->SetEnabled(false);
        exibirLog(QStringLiteral("Consultando Status do Serviço..."), QColor(Qt::black));
        const QString retorno = requisicaoGet(rota);
        if (TrataCertificadoVencido(retorno)) {
            // TrataCertificadoVencido runs habilitaBotoes while showing the panel, so the button's
            // state is set again after it. The timer is not started on this path.
            btnAtualizaStatus->SetEnabled(false);
            return;
        }
        validaException(retorno);
        interpretar(retorno);
        RichProgresso->clear();
        // Off and on again restarts the count, giving a full interval even if the timer was
        // already running.
        TimerAtualizaStatus->SetEnabled(false);
        TimerAtualizaStatus->SetEnabled(true);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw Exception(semSegredos(ExceptionMessage(e)));
    }
}

// First letter of the environment on the screen, so "Homologação" gives "H". With nothing shown it
// answers "P", in upper case even when maiuscula is false.
QString TF_eDoc::letraAmbiente(bool maiuscula) const
{
    const QString texto = lblAmbiente->Caption().trimmed();
    if (texto.isEmpty())
        return QStringLiteral("P");
    return maiuscula ? texto.left(1).toUpper() : texto.left(1);
}

// Asks the database function for the date a technical note takes effect. The value is passed on as
// a Variant without conversion, so a null result reaches the caller as such. Selecting from dual
// returns one row, hence no test for an empty result.
Variant TF_eDoc::retornaDataVigenciaNotaTecnica(const QString& nota, const QString& modelo, const QString& ambiente, const QString& versao,
                                                double empresa)
{
    auto q = NovaConsulta(QStringLiteral("SELECT KORVEL_PDV.datavigencianotatecnica(:CODTECNICO, :EMPRESA, :MODELO_DOCUMENTO, :VERSAO, :AMBIENTE) FROM dual"));
    q->ParamByName(QStringLiteral("CODTECNICO"))->SetAsString(nota);
    q->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(empresa);
    q->ParamByName(QStringLiteral("MODELO_DOCUMENTO"))->SetAsString(modelo);
    q->ParamByName(QStringLiteral("VERSAO"))->SetAsString(versao);
    q->ParamByName(QStringLiteral("AMBIENTE"))->SetAsString(ambiente);
    q->Open();
    return q->Fields(0)->Value();
}

} // namespace korvel::edoc
