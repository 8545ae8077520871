// The buttons of the CT-e, trip and MDF-e views pressed with the mouse on demo documents of each
// state: every press goes to its view's routine, the fake manager receives the requests of that
// routine and the document's row shows what the reply settled.
#include "cte_fixture.h"
#include "impressao_fixture.h"
#include "mdfe_fixture.h"

#include <QTest>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_transporte_botoes_test {

// Minimal documents that the fake manager returns where a routine asks for the XML: a root with
// the document and its protocol as empty elements.
const QByteArray kXmlCTe = "<cteProc versao=\"3.00\"><CTe/><protCTe/></cteProc>";
const QByteArray kXmlMDFe = "<mdfeProc versao=\"3.00\"><MDFe/><protMDFe/></mdfeProc>";
const QString kChave3606 = QStringLiteral("52260147382916000117570010000036061000036066");
const QString kChave3608 = QStringLiteral("52260147382916000117570010000036081000036082");
const QString kChave9705 = QStringLiteral("52260147382916000117580010000007051000097050");

// One press of a button. A reply "PDF:text" is a PDF address on the manager's host and that PDF;
// a message "?text=Yes" is a question answered; "PASTA" the folder dialog; "PREVIEW" the preview
// window of a conference copy, which is closed.
struct Caso {
    // Becomes the last part of the test's name through nomeCaso, so it may hold only letters,
    // digits and underscores and must be unique within its suite.
    const char* nome;
    // Ids in the table of the view under test: CT-e for BotoesCTe, trips for BotoesViagem, MDF-e
    // for BotoesMDFe.
    QList<int> documentos;
    const char* botao;
    // Tested through its first character, like linha below, so "" means none and a null pointer is
    // not allowed.
    const char* antes;                 // a statement run before the view opens ("" for none)
    // Queued in this order with status 200. A "PDF:" entry turns into two replies, so this list
    // can be shorter than pedidos.
    QList<QByteArray> respostas;
    QStringList dialogos;
    // Compared as a whole list: order and repeats count, and an empty list demands that the press
    // sent nothing to the manager.
    QStringList pedidos;               // "METHOD path" of each request the press made
    // Has to yield a single value, because it is compared as text with esperado; cases that need
    // two join them in SQL, as in "A 152260000036011".
    const char* consulta;              // a value of the database afterwards
    const char* esperado;
    const char* linha;                 // a line of the progress log ("" when none is checked)
};

std::string nomeCaso(const ::testing::TestParamInfo<Caso>& i) { return i.param.nome; }
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Caso;
// without it a failing case would be printed as raw bytes.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

// Adds the press-and-compare step to whichever document fixture is given as Base. A test opens its
// view and gets the documents selected, pressiona() then plays one Caso on the open form, and the
// test ends by reading the database. WithParamInterface is used because Base already brings in the
// GoogleTest fixture class. Members of Base are reached through this->, since names in a dependent
// base are not found otherwise.
template <class Base>
class Botoes : public Base, public ::testing::WithParamInterface<Caso> {
protected:
    // Maps the short name in a case to the form's button. Names not matched by the comparisons end
    // at btnReenvia, which is how "Reenvia" gets there, so a new button needs its own comparison
    // before that last return.
    ui::TSpeedButton* botao(edoc::TF_eDoc* f, const QString& nome)
    {
        if (nome == QLatin1String("Envia"))
            return f->btnEnvia;
        if (nome == QLatin1String("Resolve"))
            return f->btnResolve;
        if (nome == QLatin1String("Imprime"))
            return f->btnImprime;
        if (nome == QLatin1String("Preview"))
            return f->btnPreview;
        if (nome == QLatin1String("Exporta"))
            return f->btnExporta;
        return f->btnReenvia;
    }
    // The case's replies and dialogs queued, the button pressed, the requests it made compared.
    void pressiona(edoc::TF_eDoc* f, const Caso& c)
    {
        // Opening the view may already have made requests; only those from this index on belong to
        // the press.
        const int inicio = this->manager.RequestCount();
        for (const QByteArray& r : c.respostas) {
            // The manager answers a print request with an address, which the form then fetches.
            // "PDF:DACTE 3606" therefore queues the text of that address and then a PDF holding
            // "DACTE 3606", and the case lists the print request followed by kPdf.
            if (r.startsWith("PDF:")) {
                this->manager.Reply(200, (this->manager.BaseUrl() + QStringLiteral("/pdf/d.pdf")).toUtf8(), "text/plain");
                this->manager.Reply(200, test::pdfCom(QString::fromUtf8(r.mid(4))), "application/pdf");
            } else {
                this->manager.Reply(200, r, "text/plain");
            }
        }
        // Everything the press will open has to be scripted before the click, because the dialogs
        // appear while the click is still being handled.
        UiScript script;
        for (const QString& d : c.dialogos) {
            if (d == QLatin1String("PASTA")) {
                script.ExpectFolder(pasta.path());
            } else if (d == QLatin1String("PREVIEW")) {
                // Setting a modal result is what closes the preview window and lets the click
                // return.
                script.ExpectModal(QStringLiteral("F_Preview"), [](TForm* p) { p->SetModalResult(mrOk); });
            } else if (d.startsWith(QLatin1Char('?'))) {
                // The last "=" separates question from answer, so the question itself may contain
                // one. The text starts at index 1, after the leading "?", hence the length igual -
                // 1: "?Deseja reenviar o email da CTe?=No" gives "Deseja reenviar o email da CTe?"
                // and mrNo. An answer other than "Yes" counts as No.
                const int igual = int(d.lastIndexOf(QLatin1Char('=')));
                script.ExpectMessage(d.mid(1, igual - 1), d.mid(igual + 1) == QLatin1String("Yes") ? mrYes : mrNo);
            } else {
                script.ExpectMessage(d, mrOk);
            }
        }
        // Sends a real press and release, so the button's own handler runs and a disabled button
        // would not react. The checks follow at once, so the routine has to be finished when the
        // click returns.
        QTest::mouseClick(botao(f, QString::fromLatin1(c.botao)), Qt::LeftButton);
        // An expected dialog that never opened would still be pending here.
        EXPECT_EQ(script.Pending(), 0);
        QStringList feitos;
        const auto todos = this->manager.Requests();
        for (int i = inicio; i < todos.size(); ++i)
            feitos << todos.at(i).method + QLatin1Char(' ') + todos.at(i).path;
        EXPECT_EQ(feitos, c.pedidos);
        const QString log = f->RichProgresso->toPlainText();
        // Applies to each case: whatever the button, its routine must not log the NaoDisponivel
        // text.
        EXPECT_FALSE(log.contains(edoc::txt::NaoDisponivel)) << log.toStdString();
        // The log line is only searched for, not compared in full, so a case can give just the
        // fixed start of a line that goes on with a path or a name.
        if (*c.linha) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(c.linha))) << log.toStdString();
        }
        // Checked on the Send button whichever one was pressed, including cases that end in a
        // refusal or in a question answered No.
        EXPECT_TRUE(f->btnEnvia->Enabled()) << "the buttons are enabled again";
    }
    // Each test has its own folder, removed with its contents when the fixture is destroyed;
    // exports go here through the "PASTA" dialog.
    QTemporaryDir pasta;
};

// --- the CT-e and trip views --------------------------------------------------------------------

class BotoesCTe : public Botoes<test::CTeFixtureOn<test::ImpressaoFixture>> {};
// A class of its own, because GoogleTest runs each TEST_P of a suite with all the cases of that
// suite: sharing BotoesCTe would play the trip cases on the CT-e view and the reverse.
class BotoesViagem : public BotoesCTe {};

TEST_P(BotoesCTe, EachButtonGoesToTheCTeRoutine)
{
    const Caso& c = GetParam();
    // Runs before the view opens, so that the view loads the changed state.
    if (*c.antes)
        run(QString::fromUtf8(c.antes));
    // This script serves the opening of the view; pressiona() makes its own for the dialogs of the
    // press.
    UiScript script;
    abreCTe(c.documentos, script, [&](edoc::TF_eDoc* f) {
        // The clerk ticks the case's documents, whatever their state.
        for (int id : c.documentos)
            marca(f->Q_Cte, id, 1);
        pressiona(f, c);
    });
    // Read once the view helper has returned, so it sees what the routine left in the database and
    // not what the grid holds.
    EXPECT_EQ(valor(QString::fromUtf8(c.consulta)), QString::fromUtf8(c.esperado));
}

// The case gives trips and the buttons act on the CT-e inside them: trip 9611 brings in 9601 and
// 9602, numbers 3601 and 3602.
TEST_P(BotoesViagem, EachButtonGoesToTheCTeRoutineOfTheTrip)
{
    const Caso& c = GetParam();
    if (*c.antes)
        run(QString::fromUtf8(c.antes));
    UiScript script;
    abreViagem(c.documentos, script, [&](edoc::TF_eDoc* f) {
        // The trip page has to be the active one before the press, so that the shared buttons work
        // on the trip's CT-e.
        f->PageControl1->SetActivePage(f->TabSheetViagem);
        // Every CT-e of the trip ticked, whatever its state.
        for (f->Q_Viagem->First(); !f->Q_Viagem->Eof(); f->Q_Viagem->Next()) {
            // Each row needs its own Edit and Post around the change, with the Post done before
            // the loop moves on.
            f->Q_Viagem->Edit();
            f->Q_Viagem->FieldByName(QStringLiteral("SEL"))->SetAsInteger(1);
            f->Q_Viagem->Post();
        }
        pressiona(f, c);
    });
    EXPECT_EQ(valor(QString::fromUtf8(c.consulta)), QString::fromUtf8(c.esperado));
}

// These paths carry no document key, so a case proves which service was asked and how often, not
// for which document.
const QString kModoCTe = QStringLiteral("GET /ManagerAPIWeb/cte/modo");
const QString kConsultaCTe = QStringLiteral("GET /ManagerAPIWeb/cte/consulta");
const QString kXmlPedidoCTe = QStringLiteral("GET /ManagerAPIWeb/cte/xml");
const QString kImprimeCTe = QStringLiteral("GET /ManagerAPIWeb/cte/imprime");
// Has to match the path that pressiona() puts in the address of a "PDF:" reply.
const QString kPdf = QStringLiteral("GET /pdf/d.pdf");
// The manager's status line for CT-e 3601, shared by the Send and Resolve cases. Its protocol,
// 152260000036011, is the value the Send case expects to find in NUMERO_PROTOCOLO.
const QByteArray kAutorizada3601 =
    test::linhaCTe(test::kChave3601, "100", "Autorizado o uso do CT-e", "Autorizada", "3601", "152260000036011", "15/01/2026 09:40:00");

// In the Send case four replies meet four requests in order, mode, submission, status and XML, and
// take 9601 from D to A. Print and Preview sort the selection by state: with 9606 and 9601 one
// print request goes out and 3601 is named in the message. With 9606 and 9605 the authorised one
// is fetched as a PDF, while the typing one opens the conference copy and leaves its id in
// CLAUSULA_IN, hence "1 9605".
INSTANTIATE_TEST_SUITE_P(
    Botoes, BotoesCTe,
    ::testing::Values(
        Caso{"Send_of_a_typing_CTe_authorises_it", {9601}, "Envia", "",
             {"[Config]\r\nNumeroAutomatico=0\r\n", "OK|Lote recebido", kAutorizada3601 + "\r\n", kXmlCTe},
             {},
             {kModoCTe, QStringLiteral("POST /ManagerAPIWeb/cte/envia"), kConsultaCTe, kXmlPedidoCTe},
             "SELECT SITUACAO || ' ' || NUMERO_PROTOCOLO FROM KORVEL_FIS.CTE WHERE ID_CTE = 9601", "A 152260000036011",
             "CTe: 3601 : Resultado: 100  Autorizado o uso do CT-e"},
        Caso{"Resolve_of_a_processing_CTe_settles_the_managers_state", {9601}, "Resolve",
             "UPDATE KORVEL_FIS.CTE SET SITUACAO = 'P' WHERE ID_CTE = 9601",
             {kAutorizada3601, kXmlCTe},
             {},
             {kConsultaCTe, kXmlPedidoCTe},
             "SELECT SITUACAO FROM KORVEL_FIS.CTE WHERE ID_CTE = 9601", "A", "Consultando CTe ..."},
        Caso{"Print_of_an_authorised_and_a_typing_CTe", {9606, 9601}, "Imprime", "",
             {"OK"},
             {QStringLiteral("Os Documentos 3601 não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!\r"
                             "OS outros Documentos Selecionados foram impressos!")},
             {kImprimeCTe},
             "SELECT SITUACAO FROM KORVEL_FIS.CTE WHERE ID_CTE = 9601", "D", ""},
        Caso{"Print_of_typing_CTe_only_prints_nothing", {9601, 9602}, "Imprime", "",
             {},
             {QStringLiteral("Os Documentos 3601, 3602 não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!")},
             {},
             "SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 1", "2", ""},
        Caso{"Preview_of_an_authorised_and_a_manual_typing_CTe", {9606, 9605}, "Preview", "",
             {"PDF:DACTE 3606"},
             {QStringLiteral("PREVIEW")},
             {kImprimeCTe, kPdf},
             "SELECT COUNT(*) || ' ' || NVL(MAX(NUMERO), 0) FROM KORVEL.CLAUSULA_IN WHERE CHAVE IN (5, 25)", "1 9605", ""},
        Caso{"Preview_of_a_typing_CTe_of_the_system_shows_its_conference_copy", {9601}, "Preview", "",
             {},
             {QStringLiteral("PREVIEW")},
             {},
             "SELECT COUNT(*) || ' ' || NVL(MAX(NUMERO), 0) FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 5", "1 9601", ""},
        Caso{"Export_of_an_authorised_CTe_asks_the_managers_copy", {9606}, "Exporta", "",
             {kXmlCTe},
             {QStringLiteral("?Deseja realmente Exportar o XML?=Yes"), QStringLiteral("PASTA")},
             {kXmlPedidoCTe},
             "SELECT SITUACAO FROM KORVEL_FIS.CTE WHERE ID_CTE = 9606", "A", "Xml gerado com Sucesso no caminho: "},
        Caso{"Resend_of_an_authorised_CTe_mails_its_payer", {9606}, "Reenvia", "",
             {"OK,E-mail enviado"},
             {QStringLiteral("?Deseja reenviar o email da CTe?=Yes")},
             {QStringLiteral("POST /ManagerAPIWeb/cte/email")},
             "SELECT SITUACAO FROM KORVEL_FIS.CTE WHERE ID_CTE = 9606", "A",
             "E-mail enviado! CTe: 3606 ! Destinatário :Embalagens Plásticas Minuano Ltda"},
        Caso{"Resend_answered_No_mails_nothing", {9606}, "Reenvia", "",
             {},
             {QStringLiteral("?Deseja reenviar o email da CTe?=No")},
             {},
             "SELECT SITUACAO FROM KORVEL_FIS.CTE WHERE ID_CTE = 9606", "A", ""}),
    nomeCaso);

// The two Print cases differ only in antes: with both CT-e in D the message names 3601 and 3602
// and no request goes out, while with both set to A each gets a print request of its own. Export
// stops at its message without asking for a folder or contacting the manager.
INSTANTIATE_TEST_SUITE_P(
    Botoes, BotoesViagem,
    ::testing::Values(
        Caso{"Print_of_the_trips_CTe_none_authorised", {9611}, "Imprime", "",
             {},
             {QStringLiteral("Os Documentos 3601, 3602 não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!")},
             {},
             "SELECT SITUACAO FROM KORVEL_FIS.CTE WHERE ID_CTE = 9601", "D", ""},
        Caso{"Print_of_the_trips_CTe_once_authorised", {9611}, "Imprime",
             "UPDATE KORVEL_FIS.CTE SET SITUACAO = 'A' WHERE ID_CTE IN (9601, 9602)",
             {"OK", "OK"},
             {QStringLiteral("Documentos impressos na impressora padrão!")},
             {kImprimeCTe, kImprimeCTe},
             "SELECT SITUACAO FROM KORVEL_FIS.CTE WHERE ID_CTE = 9602", "A", ""},
        Caso{"Export_refuses_the_trips_typing_CTe", {9611}, "Exporta", "",
             {},
             {QStringLiteral("A(s) CTe(s) ")},
             {},
             "SELECT SITUACAO FROM KORVEL_FIS.CTE WHERE ID_CTE = 9601", "D", ""}),
    nomeCaso);

// --- the MDF-e view -----------------------------------------------------------------------------

class BotoesMDFe : public Botoes<test::MDFeFixtureOn<test::ImpressaoFixture>> {};

TEST_P(BotoesMDFe, EachButtonGoesToTheMDFeRoutine)
{
    const Caso& c = GetParam();
    if (*c.antes)
        run(QString::fromUtf8(c.antes));
    // The helper returns the form itself, with no callback, so the press happens here directly;
    // nothing is ticked in this test, unlike in the two above.
    edoc::TF_eDoc* f = preparaMDFe(c.documentos);
    pressiona(f, c);
    EXPECT_EQ(valor(QString::fromUtf8(c.consulta)), QString::fromUtf8(c.esperado));
}

// Listed twice in the Send and Resolve cases: the first request gets the status line and the
// second the XML. Export, by contrast, takes the XML from mdfe/xml.
const QString kConsultaMDFe = QStringLiteral("GET /ManagerAPIWeb/mdfe/consulta");

// Send accepts only documents in typing and Resolve only those in processing, so 9704 in state P
// and 9705 in state A are refused with a message, no request and an unchanged state. Printing 9704
// to 9707 gives three requests for four documents, since 704 is still processing and is named in
// the message instead. Previewing an authorised MDF-e fetches its PDF and opens no conference
// window, which is why that case lists no dialog.
INSTANTIATE_TEST_SUITE_P(
    Botoes, BotoesMDFe,
    ::testing::Values(
        Caso{"Send_of_a_typing_MDFe_authorises_it", {9701}, "Envia", "",
             {"[Config]\r\nNumeroAutomatico=0\r\n", "Recebido|" + test::kChave9701.toUtf8() + "|Lote 41\r\n",
              test::linhaMDFe(test::kChave9701, "100", "Autorizado o uso do MDF-e", "A", "701", "952260000000701", "15/01/2026 09:40:00"),
              kXmlMDFe},
             {},
             {QStringLiteral("GET /ManagerAPIWeb/mdfe/modo"), QStringLiteral("POST /ManagerAPIWeb/mdfe/envia"), kConsultaMDFe, kConsultaMDFe},
             "SELECT SITUACAO_MDFE || ' ' || NUMERO_PROTOCOLO FROM KORVEL_FIS.MDFE WHERE ID_MDFE = 9701", "A 952260000000701",
             "MDFe: 701 : Resultado: 100  Autorizado o uso do MDF-e"},
        Caso{"Send_of_a_processing_MDFe_is_refused", {9704}, "Envia", "",
             {},
             {QStringLiteral("Atenção! Somente é permitido enviar MDFe em Digitação!")},
             {},
             "SELECT SITUACAO_MDFE FROM KORVEL_FIS.MDFE WHERE ID_MDFE = 9704", "P", ""},
        Caso{"Resolve_of_a_processing_MDFe_settles_the_managers_state", {9704}, "Resolve", "",
             {test::linhaMDFe(QStringLiteral("52260147382916000117580010000007041000097044"), "100", "Autorizado o uso do MDF-e", "A", "704",
                              "952260000000704", "15/01/2026 09:40:00"),
              kXmlMDFe},
             {},
             {kConsultaMDFe, kConsultaMDFe},
             "SELECT SITUACAO_MDFE || ' ' || NUMERO_PROTOCOLO FROM KORVEL_FIS.MDFE WHERE ID_MDFE = 9704", "A 952260000000704",
             "Consultando MDFe ..."},
        Caso{"Resolve_of_an_authorised_MDFe_is_refused", {9705}, "Resolve", "",
             {},
             {QStringLiteral("Atenção! Somente é permitido resolver MDFe em Processamento!")},
             {},
             "SELECT SITUACAO_MDFE FROM KORVEL_FIS.MDFE WHERE ID_MDFE = 9705", "A", ""},
        Caso{"Print_of_authorised_closed_and_cancelled_MDFe_but_not_the_processing_one", {9704, 9705, 9706, 9707}, "Imprime", "",
             {"OK", "OK", "OK"},
             {QStringLiteral("Os Documentos 704 não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!\r"
                             "OS outros Documentos Selecionados foram impressos!")},
             {QStringLiteral("GET /ManagerAPIWeb/mdfe/imprime"), QStringLiteral("GET /ManagerAPIWeb/mdfe/imprime"),
              QStringLiteral("GET /ManagerAPIWeb/mdfe/imprime")},
             "SELECT SITUACAO_MDFE FROM KORVEL_FIS.MDFE WHERE ID_MDFE = 9704", "P", ""},
        Caso{"Preview_of_an_authorised_MDFe_opens_its_DAMDFE", {9705}, "Preview", "",
             {"PDF:DAMDFE 705"},
             {},
             {QStringLiteral("GET /ManagerAPIWeb/mdfe/imprime"), kPdf},
             "SELECT SITUACAO_MDFE FROM KORVEL_FIS.MDFE WHERE ID_MDFE = 9705", "A", ""},
        Caso{"Export_of_an_authorised_MDFe_asks_the_managers_copy", {9705}, "Exporta", "",
             {kXmlMDFe},
             {QStringLiteral("?Deseja realmente Exportar o XML?=Yes"), QStringLiteral("PASTA")},
             {QStringLiteral("GET /ManagerAPIWeb/mdfe/xml")},
             "SELECT SITUACAO_MDFE FROM KORVEL_FIS.MDFE WHERE ID_MDFE = 9705", "A", "Xml gerado com Sucesso no caminho: "},
        Caso{"Resend_asks_first_and_mails_the_authorised_MDFe", {9701}, "Reenvia",
             "UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'A' WHERE ID_MDFE = 9701",
             {"OK"},
             {QStringLiteral("?Deseja reenviar o email da MDFe?=Yes")},
             {QStringLiteral("POST /ManagerAPIWeb/mdfe/email")},
             "SELECT SITUACAO_MDFE FROM KORVEL_FIS.MDFE WHERE ID_MDFE = 9701", "A", "OK! MDFe: 701 ! Destinatário :"},
        Caso{"Resend_answered_No_mails_nothing", {9705}, "Reenvia", "",
             {},
             {QStringLiteral("?Deseja reenviar o email da MDFe?=No")},
             {},
             "SELECT SITUACAO_MDFE FROM KORVEL_FIS.MDFE WHERE ID_MDFE = 9705", "A", ""}),
    nomeCaso);

} // namespace edoc_transporte_botoes_test
