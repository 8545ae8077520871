// The detail form's key panel: the access key typed for an NF-e checked against the documents the
// tax authority lists as addressed to the company (the received-documents service), the request
// to the e-document manager to synchronize them, and the transient result label.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/forms/cursor_espera.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "invoices/U_Manager_EDoc.h"
#include "invoices/U_Nota_Entrada_Novo_Apoio.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/net/http.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"
#include "platform/ui/timers.h"
#include "soap/WS_MDE.h"

#include <QUrl>
#include <span>
#include <memory>

namespace korvel::invoices {

using namespace korvel::ui;

namespace {
namespace nota_entrada_detalhe_novo_status_chave_local {

namespace txt {
// Texts the user sees while a key is checked or a synchronization runs. They stay in Portuguese
// and are not part of the form's language table, so a change here shows up directly on the screen.
const QString Cancelada = QStringLiteral("Nota Cancelada na SEFAZ!");
// This and the next constant are two halves of one sentence with the status of the document put
// between them, which is why one ends and the other begins with a space. A status of CANCELADA
// gives "...ela se encontra CANCELADA na SEFAZ! Por favor, verifique!".
const QString NaoPermitido = QStringLiteral("Não é permitido gravar essa Nota pois ela se encontra ");
const QString NaSefaz = QStringLiteral(" na SEFAZ! Por favor, verifique!");
const QString NaoLocalizadaLabel = QStringLiteral("Nota não localizada na SEFAZ! Tente a opção Sincronizar!");
const QString NaoLocalizadaDialogo = QStringLiteral(
    "Nota não localizada na SEFAZ! Pode ser que existam Documentos que não foram sincronizados!\rPor favor, informe a "
    "Data de Entrada e Emissão da nota, verifique clicando no botão\r\"Sincronizar com SEFAZ\" e repita a operação! ");
const QString ChaveInvalida = QStringLiteral("Chave de acesso inválida! Informe os 44 dígitos da chave.");
const QString Enviando = QStringLiteral("Enviando solicitação a Sefaz...(esse processo demora um pouco)");
const QString MaisDocumentos = QStringLiteral("Existem mais documentos, por favor repita a operação.");
const QString SincronismoOk = QStringLiteral("Sincronismo OK. Não existem mais documentos para sincronizar.");
const QString Consumo = QStringLiteral("Consumo indevido, tente mais tarde.");
// Not a message but a state: it is stored in ErroChaveAcessoSefaz when a key is malformed or
// cannot be found, in the same field that otherwise holds "N" or the status returned by the
// service.
const QString NaoLocalizada = QStringLiteral("NÃO LOCALIZADA");
const QString HostNaoConfigurado = QStringLiteral("Atenção! Host não configurado para CNPJ ");
} // namespace txt

void corTexto(TLabel* l, const QColor& cor) { apoio::corDoTexto(l, cor); }

// Colour and caption are set before the label becomes visible, so it does not appear with the text
// or colour of an earlier result. The caller keeps TimerSefaz stopped meanwhile, because a tick
// would wipe the message.
void mostra(TLabel* l, const QString& texto, const QColor& cor)
{
    corTexto(l, cor);
    l->SetCaption(texto);
    l->SetVisible(true);
}


} // namespace nota_entrada_detalhe_novo_status_chave_local
} // namespace

// Runs once from the constructor, after the layout has created the panel, buttons and timer it
// works on. Despite their names, imgSefazOk and imgSefazErro are text labels, so their green and
// red are text colours.
void TF_Nota_Entrada_Detalhe_Novo::criaConsultaSefaz()
{
    SBConsultaSEFAZ->SetHint(QStringLiteral("Consultar situação da Nota na SEFAZ."));
    SBSinconizaSEFAZ->SetHint(QStringLiteral("Sincronizar com SEFAZ."));
    imgSefazOk->SetVisible(false);
    imgSefazErro->SetVisible(false);
    nota_entrada_detalhe_novo_status_chave_local::corTexto(imgSefazOk, QColor(0x00, 0x80, 0x00));
    nota_entrada_detalhe_novo_status_chave_local::corTexto(imgSefazErro, QColor(Qt::red));
    LblResultadoSefaz->SetVisible(false);
    // The result is a sentence shown for a few seconds: it lies over the header beside the key,
    // on its own background, rather than in the narrow panel.
    QWidget* cabecalho = Panel25->parentWidget() ? Panel25->parentWidget() : Panel25;
    // In Qt a widget given a new parent is hidden and moved to the parent's origin, so bounds,
    // stacking and visibility are all set after this call.
    LblResultadoSefaz->setParent(cabecalho);
    // The label now counts its position from the header, so the panel's offset is added to that of
    // the key panel inside it. With Panel25 at 200 and the key panel at 300, the label starts at
    // 200 + 300 + 150 = 650.
    LblResultadoSefaz->SetBounds(Panel25->Left() + PnConsultaChaveAcesso->Left() + 150, Panel25->Top() + 4, 460, 18);
    LblResultadoSefaz->setAutoFillBackground(true);
    // The label overlaps its new siblings, so it has to be on top of them to be readable.
    LblResultadoSefaz->raise();
    LblResultadoSefaz->SetVisible(false);
    // In the panel's place, which an imported invoice never shows.
    imgNotaImportada = new TLabel(Panel25);
    imgNotaImportada->setObjectName(QStringLiteral("imgNotaImportada"));
    imgNotaImportada->SetCaption(QStringLiteral("Nota Importada, válida no SEFAZ"));
    imgNotaImportada->setWordWrap(true);
    QFont pequena = imgNotaImportada->font();
    // The size is scaled from the label's own font instead of being fixed, so it follows the
    // form's font: 10 points become 8.5. Together with word wrap this lets the sentence fit in the
    // 28 units of height given below.
    pequena.setPointSizeF(pequena.pointSizeF() * 0.85);
    imgNotaImportada->setFont(pequena);
    nota_entrada_detalhe_novo_status_chave_local::corTexto(imgNotaImportada, QColor(0x00, 0x80, 0x00));
    imgNotaImportada->SetBounds(PnConsultaChaveAcesso->Left(), 0, PnConsultaChaveAcesso->Width(), 28);
    imgNotaImportada->SetVisible(false);
    // The handlers are attached here in code and capture this form, so they are valid only while
    // the form lives.
    SBConsultaSEFAZ->OnClick = [this](QObject* s) { SBConsultaSEFAZClick(s); };
    SBSinconizaSEFAZ->OnClick = [this](QObject* s) { SBSinconizaSEFAZClick(s); };
    TimerSefaz->OnTimer = [this](QObject* s) { TimerSefazTimer(s); };
}

// Each button runs its own action: "Consultar" queries the key, "Sincronizar" asks the manager
// to synchronize.
namespace {
namespace nota_entrada_detalhe_novo_status_chave_local {
// Clears both marks and the message, so that a new action does not start beside the outcome of the
// previous one. ErroChaveAcessoSefaz is left alone: it keeps the last known state until the query
// or the synchronization sets it.
void limpaResultado(TLabel* ok, TLabel* erro, TLabel* rotulo)
{
    ok->SetVisible(false);
    erro->SetVisible(false);
    rotulo->SetCaption(QString());
    rotulo->SetVisible(false);
}
} // namespace nota_entrada_detalhe_novo_status_chave_local
} // namespace

// The old result is cleared before the query because a blank key makes consultaSituacaoSefaz
// return without showing anything; the panel then stays empty instead of keeping the result of
// another key.
void TF_Nota_Entrada_Detalhe_Novo::SBConsultaSEFAZClick(QObject*)
{
    nota_entrada_detalhe_novo_status_chave_local::limpaResultado(imgSefazOk, imgSefazErro, LblResultadoSefaz);
    consultaSituacaoSefaz();
}

// A synchronization asked for by hand also ends in a key query when the manager answers with code
// 137 or 138, so this button can change the marks and the stored state too.
void TF_Nota_Entrada_Detalhe_Novo::SBSinconizaSEFAZClick(QObject*)
{
    nota_entrada_detalhe_novo_status_chave_local::limpaResultado(imgSefazOk, imgSefazErro, LblResultadoSefaz);
    sincronizaManager();
}

// Ends the short life of the result message. Only the label is reset; the green or red mark stays,
// so the outcome can still be seen after the sentence has gone.
void TF_Nota_Entrada_Detalhe_Novo::TimerSefazTimer(QObject*)
{
    if (!LblResultadoSefaz->Visible())
        return;
    LblResultadoSefaz->SetCaption(QString());
    LblResultadoSefaz->SetVisible(false);
    // Messages are shown in red, blue or black, so the text colour goes back to that of the form's
    // palette.
    nota_entrada_detalhe_novo_status_chave_local::corTexto(LblResultadoSefaz, palette().color(QPalette::WindowText));
}

// Loads the connection data of the e-document manager for the current company into the form's
// members. The query and the synchronization both call it first, so a changed parameter takes
// effect on the next action. It throws if anything required is missing, and callers rely on that
// to stop before any request is sent.
void TF_Nota_Entrada_Detalhe_Novo::conectaManagerSefaz()
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    // The left joins keep the company's row even when it has no parameters, so its CNPJ is still
    // available for the error message. TRANSLATE drops the dots, slash and hyphen, turning
    // 11.222.333/0001-44 into 11222333000144; the leading '0' maps to itself and is there because
    // Oracle returns null when the third argument is empty.
    q.SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1754*/ P.XML_USUARIO, P.XML_HOST, P.XML_PORTA, P.XML_GRUPO, P.XML_SENHA, P.EDOC_SERIE_SCAN,\n"
        "       P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR, TRANSLATE(E.CGC, '0./-', '0') CNPJ,\n"
        "       V.IDENTIFICACAO_AMBIENTE_NFE, ES.FUSO_HORARIO\n"
        "  FROM KORVEL_FIS.EMPRESA E\n"
        "  LEFT JOIN KORVEL_NFE.PARAMETROS P ON P.CODIGO_EMPRESA = E.CODIGO_EMPRESA\n"
        "  LEFT JOIN KORVEL_VEN.PARAMETROS V ON V.CODIGO_EMPRESA = E.CODIGO_EMPRESA\n"
        "  LEFT JOIN KORVEL_MAT.ESTADO ES ON ES.UF = E.UF\n"
        " WHERE E.CODIGO_EMPRESA = KORVEL.PKG_KORVEL.GET_EMPRESA"));
    q.Open();
    // No row at all counts as incomplete too. The checks below test IsEmpty before each field for
    // the same reason.
    bool completo = !q.IsEmpty();
    // The five connection parameters; the delimiter's line follows on its own.
    for (const ParametroManager& e : std::span(kParametrosManager, 5))
        if (q.IsEmpty() || q.FieldByName(QString::fromLatin1(e.campo))->IsNull()) {
            // The loop does not stop at the first gap, so a later missing parameter replaces the
            // warning of an earlier one. The span takes the first five entries of
            // kParametrosManager, so the order of that table matters: the connection parameters
            // must stay in front.
            LblResultadoSefaz->SetColor(QColor(Qt::red));
            LblResultadoSefaz->SetCaption(QString::fromUtf8(e.aviso));
            completo = false;
        }
    if (q.IsEmpty() || q.FieldByName(QStringLiteral("EDOC_DELIMITADOR"))->IsNull()) {
        LblResultadoSefaz->SetColor(QColor(Qt::red));
        LblResultadoSefaz->SetCaption(QStringLiteral("Atenção! Delimitador não configurado!"));
        completo = false;
    } else {
        LblResultadoSefaz->SetColor(clBtnFace());
        LblResultadoSefaz->SetCaption(QString());
    }
    // Assigned before the completeness test because the exception text ends with this number; it
    // is empty if the company row was not found.
    vManagerCnpj = q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("CNPJ"))->AsString();
    if (!completo)
        throw Exception(nota_entrada_detalhe_novo_status_chave_local::txt::HostNaoConfigurado + vManagerCnpj);
    // From here on every required field is known to be filled. After a failed check the group,
    // user, password, delimiter and address keep their previous values, since the exception leaves
    // before this point.
    vManagerGrupo = q.FieldByName(QStringLiteral("XML_GRUPO"))->AsString();
    vManagerUsuario = q.FieldByName(QStringLiteral("XML_USUARIO"))->AsString();
    vManagerSenha = q.FieldByName(QStringLiteral("XML_SENHA"))->AsString();
    vManagerDelimitador = q.FieldByName(QStringLiteral("EDOC_DELIMITADOR"))->AsString();
    ServerURL = EnderecoManager(q.FieldByName(QStringLiteral("XML_HOST"))->AsString(),
                                q.FieldByName(QStringLiteral("XML_PORTA"))->AsString());
}

// Checks the typed key and leaves the outcome in three places: the label, the two marks and
// ErroChaveAcessoSefaz. If the service returns no document, it starts one synchronization, which
// calls back here; vSincronizaSefaz keeps the two methods from calling each other without end.
void TF_Nota_Entrada_Detalhe_Novo::consultaSituacaoSefaz()
{
    // The timer is stopped so that it cannot erase a message while the service is being called or
    // a dialog is open. Each way out, including the early returns and exceptions, has to run fim,
    // or the message would never be cleared again.
    TimerSefaz->SetEnabled(false);
    framework::CursorEspera espera;
    auto fim = [this] { TimerSefaz->SetEnabled(true); };
    try {
        // The key is taken from the dataset's field, not from the edit control, so what counts is
        // the value the record holds at this moment.
        const QString digitada = MainTable->FieldByName(QStringLiteral("CHAVE_ACESSO_NFE"))->AsString();
        if (digitada.trimmed().isEmpty()) {
            fim();
            return;
        }
        // Only a full key of digits goes to the service, and it goes as digits alone, so the
        // typed text never becomes part of the service's query.
        const QString chave = U_Utilitarios_Texto::SoNumeros(digitada);
        // The length is tested after everything but digits has been dropped. A key typed as eleven
        // groups of four with ten spaces has 54 characters and still passes with 44 digits, while
        // text without digits becomes empty and is reported as invalid.
        if (chave.size() != 44) {
            nota_entrada_detalhe_novo_status_chave_local::mostra(LblResultadoSefaz, nota_entrada_detalhe_novo_status_chave_local::txt::ChaveInvalida, QColor(Qt::red));
            imgSefazErro->SetVisible(true);
            imgSefazOk->SetVisible(false);
            ErroChaveAcessoSefaz = nota_entrada_detalhe_novo_status_chave_local::txt::NaoLocalizada;
            fim();
            return;
        }
        // Comes after the checks on the key, so a blank or malformed one costs neither a database
        // query nor a service call.
        conectaManagerSefaz();
        auto rio = soap::WS_MDE::GetISDM(false);
        // The proxy works on the object held by rio, so rio must be declared first and outlive it.
        soap::WS_MDE::ISDM servico(*rio);

        TField* entrada = MainTable->FieldByName(QStringLiteral("DATA_ENTRADA"));
        TField* emissao = MainTable->FieldByName(QStringLiteral("DATA_EMISSAO"));
        const TDateTime dataEntrada = entrada->IsNull() ? 0 : entrada->AsDateTime();
        // The search runs from the issue date to the entry date when both are filled; otherwise it
        // starts 15 days before the entry date. An entry on 20/03 with issue on 10/03 searches
        // 10/03 to 20/03, and without an issue date 05/03 to 20/03.
        const TDateTime inicio = !entrada->IsNull() && !emissao->IsNull() ? emissao->AsDateTime() : dataEntrada - 15;
        const QString di = FormatDateTime(QStringLiteral("dd/mm/yyyy"), inicio);
        const QString df = FormatDateTime(QStringLiteral("dd/mm/yyyy"), dataEntrada);

        // The condition has no wildcard, so LIKE asks for the whole key. The quotes are put around
        // it by hand, which works because chave holds exactly 44 digits by now.
        const soap::WS_MDE::NFeStructArray notas = servico.ConsultaNotasDestinadas(
            vManagerGrupo, vManagerCnpj, di, df, 50, QStringLiteral(" chave LIKE '") + chave + QStringLiteral("'"));
        // The returned list holds plain pointers that this method must delete. The destructor does
        // so on normal exit and on exceptions alike; it refers to notas, which is declared earlier
        // and therefore destroyed later.
        struct Libera {
            const soap::WS_MDE::NFeStructArray& lista;
            ~Libera() { qDeleteAll(lista); }
        } libera{notas};
        for (const soap::WS_MDE::NFeStruct* n : notas) {
            // The key is compared again after trimming, so only an entry with exactly this key can
            // set the result.
            if (n->chave().trimmed() != chave)
                continue;
            if (n->situacao() != QLatin1String("AUTORIZADA")) {
                nota_entrada_detalhe_novo_status_chave_local::mostra(LblResultadoSefaz, nota_entrada_detalhe_novo_status_chave_local::txt::Cancelada, QColor(Qt::red));
                imgSefazErro->SetVisible(true);
                imgSefazOk->SetVisible(false);
                // The service's own status is stored, so code reading the field can tell which one
                // it was. It is set before the dialog opens and is therefore already in place
                // while the user reads the message.
                ErroChaveAcessoSefaz = n->situacao();
                MessageDlg(nota_entrada_detalhe_novo_status_chave_local::txt::NaoPermitido + n->situacao() + nota_entrada_detalhe_novo_status_chave_local::txt::NaSefaz, mtError, {mbOK});
            } else {
                LblResultadoSefaz->SetVisible(false);
                imgSefazErro->SetVisible(false);
                imgSefazOk->SetVisible(true);
                // "N" is the value for a key found and authorized; the other outcomes set here
                // store a status or the not-located text.
                ErroChaveAcessoSefaz = QStringLiteral("N");
            }
        }
        if (notas.isEmpty()) {
            // A non-zero flag means a synchronization has already been requested, so an empty list
            // is now final and is reported. Resetting the flag to 0 lets the next query try a
            // synchronization again.
            if (vSincronizaSefaz != 0) {
                nota_entrada_detalhe_novo_status_chave_local::mostra(LblResultadoSefaz, nota_entrada_detalhe_novo_status_chave_local::txt::NaoLocalizadaLabel, QColor(Qt::red));
                imgSefazErro->SetVisible(true);
                imgSefazOk->SetVisible(false);
                MessageDlg(nota_entrada_detalhe_novo_status_chave_local::txt::NaoLocalizadaDialogo, mtError, {mbOK});
                ErroChaveAcessoSefaz = nota_entrada_detalhe_novo_status_chave_local::txt::NaoLocalizada;
                vSincronizaSefaz = 0;
            } else {
                // First empty answer: the manager may not have fetched the document yet, so it is
                // asked to synchronize, and that method repeats this query if the manager's answer
                // allows it.
                sincronizaManager();
            }
        }
    } catch (...) {
        fim();
        throw;
    }
    fim();
}

// Asks the manager to fetch the documents addressed to the company and then, depending on the code
// in the reply, queries the key again. It is reached from the button or from a query that found
// nothing.
void TF_Nota_Entrada_Detalhe_Novo::sincronizaManager()
{
    auto fim = [this] { TimerSefaz->SetEnabled(true); };
    try {
        imgSefazOk->SetVisible(false);
        imgSefazErro->SetVisible(false);
        TimerSefaz->SetEnabled(false);
        LblResultadoSefaz->SetVisible(true);
        conectaManagerSefaz();
        // The key counts as not located from before the request is sent, so a failed request or a
        // refusal leaves that state. Only a later query that finds the document changes it.
        ErroChaveAcessoSefaz = nota_entrada_detalhe_novo_status_chave_local::txt::NaoLocalizada;
        nota_entrada_detalhe_novo_status_chave_local::mostra(LblResultadoSefaz, nota_entrada_detalhe_novo_status_chave_local::txt::Enviando, QColor(Qt::black));

        net::HttpClient http;
        AcessoManager acesso{ServerURL, vManagerCnpj, vManagerGrupo, vManagerUsuario, vManagerSenha};
        // The company, group and user identify the request; the password never travels in a cookie.
        http.CustomHeaders().clear();
        http.CustomHeaders().append({QByteArrayLiteral("Cookie"),
                                     (QStringLiteral("ManagerAPIWeb=cnpj=") + vManagerCnpj + QStringLiteral("&grupo=")
                                      + vManagerGrupo + QStringLiteral("&usuario=") + vManagerUsuario + QLatin1Char(';'))
                                         .toUtf8()});
        // Runs on the same client object that sends the request afterwards, and is where the
        // password from acesso is handed over.
        AutenticaManager(http, acesso);
        // The value is percent-encoded twice, here and again for the form body. "Documento=dfe"
        // becomes Documento%3Ddfe and then Documento%253Ddfe, so one decoding of the form still
        // leaves an encoded value in arquivo.
        const QByteArray arquivo = QUrl::toPercentEncoding(QStringLiteral("Documento=dfe"));
        const QByteArray corpo = QByteArrayLiteral("arquivo=") + QUrl::toPercentEncoding(QString::fromLatin1(arquivo));
        // Must be set before consultaSituacaoSefaz is called below; with the flag at 0, another
        // empty list would start a further synchronization.
        vSincronizaSefaz = 1;
        const QString resposta =
            http.Post(ServerURL + QStringLiteral("/ManagerAPIWeb/nfe/envia"), corpo, QStringLiteral("application/x-www-form-urlencoded"))
                .Text();
        const QString d = vManagerDelimitador;
        LblResultadoSefaz->SetCaption(QString());
        ui::Sleep(300);
        // A code counts only when the configured delimiter follows it directly. With ";" as
        // delimiter, "138;" matches and "1380;" does not. Both 138 and 137 lead to a new query of
        // the key, since documents may have arrived in either case.
        if (resposta.contains(QStringLiteral("138") + d)) {
            nota_entrada_detalhe_novo_status_chave_local::mostra(LblResultadoSefaz, nota_entrada_detalhe_novo_status_chave_local::txt::MaisDocumentos, QColor(Qt::red));
            consultaSituacaoSefaz();
        } else if (resposta.contains(QStringLiteral("137") + d)) {
            nota_entrada_detalhe_novo_status_chave_local::mostra(LblResultadoSefaz, nota_entrada_detalhe_novo_status_chave_local::txt::SincronismoOk, QColor(Qt::blue));
            consultaSituacaoSefaz();
        } else if (resposta.contains(QStringLiteral("656") + d)) {
            // The manager refused the request for excessive use, so the key is not queried again
            // and stays marked as not located.
            nota_entrada_detalhe_novo_status_chave_local::mostra(LblResultadoSefaz, nota_entrada_detalhe_novo_status_chave_local::txt::Consumo, QColor(Qt::red));
        } else {
            QString texto = resposta;
            // Any other reply is shown as it came, made readable: an exception loses its technical
            // prefix, and otherwise each delimiter becomes a line break. The test for an empty
            // delimiter matters because QString::replace with an empty search text would insert a
            // break between all characters.
            if (resposta.contains(QLatin1String("EXCEPTION")))
                texto.remove(QStringLiteral("EXCEPTION,EspdAPIWebAuthenticationException,"));
            else if (!d.isEmpty())
                texto.replace(d, QStringLiteral("\r"));
            nota_entrada_detalhe_novo_status_chave_local::mostra(LblResultadoSefaz, texto, QColor(Qt::red));
            imgSefazErro->SetVisible(true);
            imgSefazOk->SetVisible(false);
        }
    } catch (...) {
        // The timer is started again before the exception goes on to the caller. When this method
        // was called from the query, the query's own handler enables it once more, which does no
        // harm.
        fim();
        throw;
    }
    fim();
}

// Reads the status from the company's own NF-e table, without contacting the service or touching
// the panel. The inner join returns no row when the entry does not exist or has no linked NF-e,
// and the result is then "D"; callers cannot tell these two cases apart.
QString TF_Nota_Entrada_Detalhe_Novo::retornaSituacaoNfe(const Variant& SequencialNotaEntrada)
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT /*PRG #1754*/ N.SITUACAO"));
    q.SQL().Add(QStringLiteral("  FROM KORVEL_NFE.NOTA_FISCAL N, KORVEL_MAT.NOTA_ENTRADA NE"));
    q.SQL().Add(QStringLiteral(" WHERE N.ID_NOTA_FISCAL = NE.ID_NOTA_FISCAL"));
    q.SQL().Add(QStringLiteral("   AND NE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(SequencialNotaEntrada);
    q.Open();
    return q.IsEmpty() ? QStringLiteral("D") : q.FieldByName(QStringLiteral("SITUACAO"))->AsString();
}

} // namespace korvel::invoices
