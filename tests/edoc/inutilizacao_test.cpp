// Disabling a range of NF-e and NFS-e numbers: what is checked before anything is sent, the request
// the manager gets, every kind of reply and failure (only an accepted one stores a row), the ranges
// listed for each kind, and the manager's button that opens the dialog.
#include "edoc_fixture.h"

#include "edoc/dialogs/U_Inutilizacao_eDoc.h"

#include <QTest>

using namespace korvel;
using namespace korvel::ui;
using korvel::edoc::TF_Inutilizacao_eDoc;
using korvel::test::texto;

namespace edoc_inutilizacao_test {

// Every click on B_Grava in these tests meets this question first, even when the entry is then
// refused.
const QString kConfirma = QStringLiteral("Deseja realmente Inutilizar essa faixa de numeração?");
// 31 characters, well inside the limits of 15 and 60 that other tests try out.
const QString kMotivo = QStringLiteral("Falha no sistema de faturamento");

class Inutilizacao : public test::ManagerFixture {
protected:
    void TearDown() override
    {
        // The pointer is null in tests that never call abre, such as the one for the manager's
        // button.
        if (dialogo)
            dialogo->Free();
        dialogo = nullptr;
        // The kind of numbers is shared by all instances of the dialog: a temporary one can set it
        // and the static tipoInutilizacao() reads it. It goes back to 0 here so that a test with
        // kind 1 does not leak into the next.
        TF_Inutilizacao_eDoc(nullptr).setarTipoInutilizacao(0);
        test::ManagerFixture::TearDown();
    }
    // Opens the dialog for NF-e (0) or NFS-e (1). The kind is set between creating and showing, so
    // the dialog appears with it already chosen.
    TF_Inutilizacao_eDoc* abre(double tipo = 0)
    {
        // The manager is prepared here and not in a SetUp, which lets a test change the connection
        // parameters before it calls abre.
        preparaManager();
        dialogo = CreateForm<TF_Inutilizacao_eDoc>(form, form);
        dialogo->setarTipoInutilizacao(tipo);
        dialogo->Show();
        return dialogo;
    }
    // Types as the clerk does, so the first keystroke begins the range.
    void digita(const QString& serie, const QString& inicial, const QString& final_, const QString& motivo)
    {
        for (auto [e, t] : {std::pair{dialogo->DBEdit1, serie}, {dialogo->DBEdit2, inicial}, {dialogo->DBEdit3, final_},
                            {dialogo->DBEdit4, motivo}}) {
            // An empty value leaves its field untouched, without even a keystroke. In the case
            // without a series, the first key therefore falls in DBEdit2.
            if (t.isEmpty())
                continue;
            // The first key as a keystroke; the rest (accents too) as typed text.
            QTest::keyClicks(e, t.left(1));
            // insert puts the rest at the cursor, right after the first key: "2010" is the key 2
            // followed by the text "010".
            e->insert(t.mid(1));
        }
    }
    // Counts the ranges of both kinds. Tests compare it with a count taken before the click, since
    // the table already holds demo rows.
    int faixas() { return valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.INUTILIZACAO_NFE")).toInt(); }
    // Walks the data set behind the dialog's list and gives "series:first number" in list order,
    // so value(0) is the range at the top. The data set is left at its end.
    QStringList listadas()
    {
        QStringList r;
        TQuery* q = dialogo->Q_Inutilizacoes;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName(QStringLiteral("SERIE"))->AsString() + QLatin1Char(':')
                     + q->FieldByName(QStringLiteral("NUMERO_INICIAL"))->AsString();
        return r;
    }

    TF_Inutilizacao_eDoc* dialogo = nullptr;
};

TEST_F(Inutilizacao, AnAcceptedRangeIsSentAsTheFormAndStoredWithItsProtocol)
{
    manager.Reply(200, "152260000009001|102|Inutilizacao de numero homologado", "text/plain");
    abre();
    EXPECT_EQ(dialogo->Caption(), QStringLiteral("Inutilização"));
    EXPECT_EQ(dialogo->B_Grava->Caption(), QStringLiteral("&Inutilizar"));
    const int antes = faixas();
    // One number and a reason of exactly 15 characters are enough.
    digita(QStringLiteral("1"), QStringLiteral("2010"), QStringLiteral("2010"), QStringLiteral("Nota & rejeição"));
    UiScript script;
    // The calls can be chained, and their order is the order of the boxes. The second box joins
    // the code and the text of the reply, without the protocol.
    script.ExpectMessage(kConfirma, mrYes).ExpectMessage(QStringLiteral("102 Inutilizacao de numero homologado"), mrOk);
    dialogo->B_Grava->Click();
    ASSERT_EQ(script.Pending(), 0);
    EXPECT_EQ(script.Shown().last().icon, mtInformation);

    // An ASSERT, because first() on an empty list would be invalid.
    ASSERT_EQ(manager.RequestCount(), 1);
    const test::RecordedRequest r = manager.Requests().first();
    EXPECT_EQ(r.method, QStringLiteral("POST"));
    EXPECT_EQ(r.target, QStringLiteral("/ManagerAPIWeb/nfe/inutiliza"));
    EXPECT_EQ(r.Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    // The whole body is compared, so both the order of the fields and the encoding are fixed: a
    // space becomes +, the & becomes %26, and ç and ã become the two UTF-8 bytes of each.
    EXPECT_EQ(texto(r.body), QStringLiteral("Grupo=trindade&CNPJ=47382916000117&Ano=26&Serie=1&NFIni=2010&NFFin=2010"
                                            "&Justificativa=Nota+%26+rejei%C3%A7%C3%A3o"));
    // The cookie names the company; its password goes only over an encrypted connection.
    EXPECT_EQ(texto(r.Header("Cookie")), QStringLiteral("ManagerAPIWeb=cnpj=47382916000117&grupo=trindade&usuario=fiscal;"));

    EXPECT_EQ(faixas(), antes + 1);
    // The limit of 1000 picks the row stored by this test and leaves the demo rows out. The
    // operation is 1 although the test never touched cmbOperacao.
    EXPECT_EQ(valor(QStringLiteral("SELECT SERIE || '/' || NUMERO_INICIAL || '/' || NUMERO_FINAL || '/' || CODIGO_EMPRESA || '/'"
                                   " || NUMERO_PROTOCOLO || '/' || INDICADOR_OPERACAO || '/' || MOTIVO FROM KORVEL_MAT.INUTILIZACAO_NFE"
                                   " WHERE ID_INUTILIZACAO_NFE >= 1000")),
              QStringLiteral("1/2010/2010/1/152260000009001/1/Nota & rejeição"));
    EXPECT_EQ(valor(QStringLiteral("SELECT USUARIO_CRIACAO FROM KORVEL_MAT.INUTILIZACAO_NFE WHERE ID_INUTILIZACAO_NFE >= 1000")),
              valor(QStringLiteral("SELECT USER FROM DUAL")));
    // The protocol is the part of the reply before the first |, and it can be read without an
    // instance of the dialog.
    EXPECT_EQ(TF_Inutilizacao_eDoc::ultimoProtocolo(), QStringLiteral("152260000009001"));
    // The new range heads the list, and the entry is empty for the next one.
    EXPECT_EQ(listadas().value(0), QStringLiteral("1:2010"));
    for (TEdit* e : {dialogo->DBEdit1, dialogo->DBEdit2, dialogo->DBEdit3, dialogo->DBEdit4})
        EXPECT_TRUE(e->Text().isEmpty()) << e->objectName().toStdString();
    screenshot(dialogo, QStringLiteral("inutilizacao_edoc.png"));

    // A second range gets a key of its own.
    manager.Reply(200, "152260000009003|102|Inutilizacao de numero homologado", "text/plain");
    // The same dialog is used without reopening it, so this also shows that a cleared entry can
    // start another range. The script can be reused because its first two boxes are spent.
    digita(QStringLiteral("1"), QStringLiteral("2015"), QStringLiteral("2016"), kMotivo);
    script.ExpectMessage(kConfirma, mrYes).ExpectMessage(QStringLiteral("Inutilizacao"), mrOk);
    dialogo->B_Grava->Click();
    EXPECT_EQ(faixas(), antes + 2);
}

// The operation is copied into the record when typing begins. Choosing 0, typing and then choosing
// 1 must store 0; reading the box at the click would store 1.
TEST_F(Inutilizacao, TheOperationStoredIsTheOneChosenAtTheFirstKeystroke)
{
    manager.Reply(200, "152260000009002|102|Inutilizacao de numero homologado", "text/plain");
    abre();
    dialogo->cmbOperacao->SetItemIndex(0);
    digita(QStringLiteral("1"), QStringLiteral("2020"), QStringLiteral("2021"), kMotivo);
    dialogo->cmbOperacao->SetItemIndex(1);
    UiScript script;
    script.ExpectMessage(kConfirma, mrYes).ExpectMessage(QStringLiteral("Inutilizacao"), mrOk);
    dialogo->B_Grava->Click();
    EXPECT_EQ(valor(QStringLiteral("SELECT INDICADOR_OPERACAO FROM KORVEL_MAT.INUTILIZACAO_NFE WHERE NUMERO_INICIAL = 2020")),
              QStringLiteral("0"));
}

// --- entries refused before anything is sent ----------------------------------------------------

struct CasoEntrada {
    // Becomes the text of the case in a failure message. It has spaces, so the test names use the
    // index instead.
    const char* what;
    const char* serie;
    const char* inicial;
    const char* final_;
    const char* motivo;
    const char* mensagem;
    // Three kinds of missing value and the short reason show an error; a range the wrong way round
    // shows a warning.
    TMsgDlgType icone;
};
void PrintTo(const CasoEntrada& c, std::ostream* os) { *os << c.what; }

class EntradaRecusada : public Inutilizacao, public ::testing::WithParamInterface<CasoEntrada> {};

TEST_P(EntradaRecusada, ShowsItsMessageAndSendsNothing)
{
    const CasoEntrada& c = GetParam();
    abre();
    digita(QString::fromUtf8(c.serie), QString::fromUtf8(c.inicial), QString::fromUtf8(c.final_), QString::fromUtf8(c.motivo));
    // Counted after typing and before the click, so a row written by the click would be noticed.
    const int antes = faixas();
    UiScript script;
    script.ExpectMessage(kConfirma, mrYes).ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
    // The checks run after the yes. A failed one shows its message and then raises EAbort, which
    // reaches the test because Click is called directly.
    EXPECT_THROW(dialogo->B_Grava->Click(), EAbort) << "a silent abort";
    ASSERT_EQ(script.Shown().size(), 2);
    EXPECT_EQ(script.Shown().last().icon, c.icone);
    EXPECT_EQ(manager.RequestCount(), 0);
    EXPECT_EQ(faixas(), antes);
    EXPECT_EQ(dialogo->DBEdit4->Text(), QString::fromUtf8(c.motivo)) << "what was typed stays";
}

// Each case breaks one rule and keeps the others. Of 12 and 9, text order would put "12" first and
// let the range pass, so the numbers must be compared as numbers. "Motivo curto 1" has 14
// characters, one short of the 15 accepted above.
INSTANTIATE_TEST_SUITE_P(
    Casos, EntradaRecusada,
    ::testing::Values(
        CasoEntrada{"no first number", "1", "", "10", "Falha no sistema de faturamento", "O Campo faixa inicial deve ser preenchido!", mtError},
        CasoEntrada{"no last number", "1", "10", "", "Falha no sistema de faturamento", "O Campo faixa final deve ser preenchido!", mtError},
        CasoEntrada{"no series", "", "10", "12", "Falha no sistema de faturamento", "O Campo Série deve ser preenchido!", mtError},
        CasoEntrada{"last below first", "1", "12", "9", "Falha no sistema de faturamento",
                    "O campo faixa inicial não pode ser maior que o campo faixa final!", mtWarning},
        CasoEntrada{"a reason of 14 characters", "1", "10", "12", "Motivo curto 1",
                    "O Campo motivo deve ser preenchido e ter mais de 15 caracteres!", mtError}),
    [](const ::testing::TestParamInfo<CasoEntrada>& i) { return std::to_string(i.index); });

TEST_F(Inutilizacao, TheReasonStopsAtSixtyCharacters)
{
    abre();
    // Sent as keystrokes so that the field's own limit applies: of the 70 keys the last 10 are
    // dropped.
    QTest::keyClicks(dialogo->DBEdit4, QString(70, QLatin1Char('x')));
    EXPECT_EQ(dialogo->DBEdit4->Text().size(), 60);
}

// --- replies and failures: none stores a row ------------------------------------------------------

struct CasoFalha {
    const char* what;
    int status;  // 0: nothing listens
    QByteArray corpo;
    // What follows the fixed heading in the box; the test puts the heading and a CR in front of
    // it.
    const char* mensagem;
};
void PrintTo(const CasoFalha& c, std::ostream* os) { *os << c.what; }

class RespostaRecusada : public Inutilizacao, public ::testing::WithParamInterface<CasoFalha> {};

TEST_P(RespostaRecusada, ShowsTheFailureAndStoresNothing)
{
    const CasoFalha& c = GetParam();
    // For a refused connection the parameters point at a port where nobody answers. This has to
    // happen before abre, which prepares the manager.
    if (c.status == 0)
        parametros(QStringLiteral("127.0.0.1"), test::RefusingPort());
    else
        manager.Reply(c.status, c.corpo, "text/plain");
    abre();
    digita(QStringLiteral("1"), QStringLiteral("2030"), QStringLiteral("2032"), kMotivo);
    const int antes = faixas();
    UiScript script;
    script.ExpectMessage(kConfirma, mrYes)
        .ExpectMessage(QStringLiteral("Problemas ao inutilizar faixa de numeração!\r") + QString::fromUtf8(c.mensagem), mrOk);
    dialogo->B_Grava->Click();
    ASSERT_EQ(script.Shown().size(), 2);
    EXPECT_EQ(script.Shown().last().icon, mtError);
    EXPECT_EQ(faixas(), antes);
    // The box can repeat text from the reply or from the connection, so the password is looked for
    // there.
    EXPECT_FALSE(script.Shown().last().text.contains(test::kSenha));
    EXPECT_EQ(dialogo->DBEdit2->Text(), QStringLiteral("2030")) << "the entry stays for another try";
}

// The first two replies show what follows the second comma, and a 102 further on does not turn
// them into a success; nor does it for the exception. Without a comma the whole reply is shown.
// For HTTP 500 the status line is shown, not the body.
INSTANTIATE_TEST_SUITE_P(
    Casos, RespostaRecusada,
    ::testing::Values(
        CasoFalha{"a rejection", 200, "1,241,Rejeicao: Um numero da faixa ja foi utilizado|102|",
                  "Rejeicao: Um numero da faixa ja foi utilizado|102|"},
        CasoFalha{"a rejection with the accent in lower case", 200, "0,563,rejeição: duplicidade de inutilização|102|",
                  "rejeição: duplicidade de inutilização|102|"},
        CasoFalha{"an exception with the success code", 200, "EXCEPTION,EManager,Certificado vencido|102|", "Certificado vencido|102|"},
        CasoFalha{"no success code and no comma", 200, "Servico indisponivel", "Servico indisponivel"},
        CasoFalha{"HTTP 500", 500, "erro", "HTTP/1.1 500 Internal Server Error"},
        CasoFalha{"connection refused", 0, "", "Socket Error # 10061"}),
    [](const ::testing::TestParamInfo<CasoFalha>& i) { return std::to_string(i.index); });

// --- the ranges listed and the NFS-e kind ---------------------------------------------------------

TEST_F(Inutilizacao, EachKindListsItsRangesWithAProtocolOnly)
{
    // The expected order is not by number: series 900 comes first, then 1990 before 1850. Its
    // range 15 is also the one entry of kind 1.
    abre(0);
    EXPECT_EQ(listadas(), (QStringList{QStringLiteral("900:15"), QStringLiteral("1:1990"), QStringLiteral("1:1850")}));
    // The dialog goes before the form it was created on. Both pointers are cleared so that abre
    // can build new ones and TearDown does not free them twice.
    dialogo->Free();
    dialogo = nullptr;
    form->Free();
    form = nullptr;
    abre(1);
    EXPECT_EQ(listadas(), (QStringList{QStringLiteral("900:15")}));
}

TEST_F(Inutilizacao, TheNFSeKindSendsToItsOwnAddress)
{
    manager.Reply(200, "900000000000031|102|Inutilizacao homologada", "text/plain");
    // The reply has the same shape as for NF-e; what changes with the kind is the address, checked
    // below in full.
    abre(1);
    digita(QStringLiteral("900"), QStringLiteral("31"), QStringLiteral("31"), kMotivo);
    UiScript script;
    script.ExpectMessage(kConfirma, mrYes).ExpectMessage(QStringLiteral("Inutilizacao homologada"), mrOk);
    dialogo->B_Grava->Click();
    ASSERT_EQ(manager.RequestCount(), 1);
    EXPECT_EQ(manager.Requests().first().target, QStringLiteral("/ManagerAPIWeb/nfse/inutiliza"));
    EXPECT_EQ(listadas().value(0), QStringLiteral("900:31"));
}

TEST_F(Inutilizacao, NoIsAnsweredWithoutSending)
{
    abre();
    digita(QStringLiteral("1"), QStringLiteral("2040"), QStringLiteral("2041"), kMotivo);
    UiScript script;
    // One box is scripted, since after a no nothing else appears. The click also returns normally,
    // without the EAbort of a refused entry.
    script.ExpectMessage(kConfirma, mrNo);
    dialogo->B_Grava->Click();
    EXPECT_EQ(manager.RequestCount(), 0);
}

// --- the manager's button ------------------------------------------------------------------------

TEST_F(Inutilizacao, TheManagersButtonClearsTheLogAndOpensTheDialogForItsPagesKind)
{
    preparaManager();
    struct Caso {
        const char* pagina;
        TTabSheet* aba;
        double tipo;
    } casos[] = {{"NF-e", form->TabSheetNFe, 0}, {"NFS-e", form->TabSheetNFSe, 1}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.pagina);
        // Sets the opposite kind first. Otherwise the value left by an earlier step could equal
        // the expected one and hide a click that sets nothing.
        TF_Inutilizacao_eDoc(nullptr).setarTipoInutilizacao(c.tipo == 0 ? 1 : 0);
        c.aba->SetTabVisible(true);
        form->PageControl1->SetActivePage(c.aba);
        // Gives the log a line to lose, so an empty log in the dialog proves that the click
        // cleared it.
        form->exibirLog(QStringLiteral("linha de uma operação anterior"), QColor(Qt::black));
        bool aberto = false;
        UiScript script;
        // The checks sit inside the callback because they concern the moment when the dialog is
        // open. Click returns after the callback has closed it, and aberto then tells that it ran
        // at all.
        script.ExpectModal(QStringLiteral("F_Inutilizacao_eDoc"), [&](TForm* f) {
            aberto = true;
            EXPECT_EQ(f->Caption(), QStringLiteral("Inutilização"));
            EXPECT_EQ(TF_Inutilizacao_eDoc::tipoInutilizacao(), c.tipo) << "the page's kind of numbers is disabled";
            EXPECT_TRUE(form->RichProgresso->toPlainText().isEmpty()) << "the click clears the progress log first";
            f->SetModalResult(mrCancel);
        });
        form->btnInutiliza->Click();
        EXPECT_TRUE(aberto);
    }
}

} // namespace edoc_inutilizacao_test
