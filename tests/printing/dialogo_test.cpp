// The pre-print dialog as a clerk uses it on the invoice list: the names shown for the codes,
// the searches (the cooperative's properties of the invoice's client only), Cancel, OK with the
// client check, and the print that follows on the saved record.
#include "module_fixture.h"
#include "ui_test_support.h"

#include "database/database.h"
#include "framework/bases/U_PesquisaGlobal2.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "module/U_Impressao_Nota_Entrada.h"
#include "platform/core/exceptions.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/dotmatrix/rdprint.h"
#include "platform/oracle/engine.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/services.h"
#include "printing/U_Nota_Entrada_Impressao.h"

#include <QDir>
#include <QPointer>

namespace {

using namespace korvel;
using namespace korvel::ui;
using printing::TF_Nota_Entrada_Impressao;

// 2026-11-06, the day after the demo invoices of the forms came in.
constexpr TDateTime kHoje = 46332;

// Fixture that logs the list form on to a demo database, parks it on invoice 9101 and plays the
// clerk. A test first sets the mode and queues the searches and messages it expects, then calls
// mostra, which blocks until the dialog closes, and finally compares the list's record with the
// stored row.
class DialogoImpressao : public test::ModuleFixture {
protected:
    void SetUp() override
    {
        freshOptions.demo = true;
        // A TDateTime counts days, so the added 0.4 is the time of day: 0.4 * 24 = 9.6 hours,
        // 09:36. Both options have to be set before the base SetUp runs.
        freshOptions.sysdate = kHoje + 0.4;
        ModuleFixture::SetUp();
        ApplyDesktopLook();
        session->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(3); END;"));
        session->commit();
        Attach();
        session->commit();
        lista = CreateForm<invoices::TF_Nota_Entrada_Novo>(nullptr);
        test::showActive(lista);
        // The dialog works on whatever record is current, so each test depends on this position. A
        // fatal failure here keeps the test body from running, while TearDown still runs.
        ASSERT_TRUE(lista->Q_Nota_Entrada->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(qint64(9101))));
    }
    void TearDown() override
    {
        // The list is still null when SetUp failed before creating it. It is freed while the base
        // fixture is still up.
        if (lista)
            lista->Free();
        ModuleFixture::TearDown();
    }
    // Stores the billing mode that decides which rows the dialog shows. The update has no WHERE,
    // so it applies to the whole table; call it before mostra, which builds the dialog.
    void modo(const char* m)
    {
        session->execute(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET CALCULO_FATURAMENTO = :m"), {{QStringLiteral("m"), QString::fromLatin1(m)}});
        session->commit();
    }
    // Asks the database through the test's own session, so it would also see uncommitted changes;
    // whether a save was committed needs a separate check.
    QString valor(const QString& sql) { return session->selectValue(sql).AsString(); }
    // Reads the list's current record in memory, which can differ from the stored row while an
    // edit is pending.
    QString campo(const char* nome) { return lista->Q_Nota_Entrada->FieldByName(QString::fromLatin1(nome))->AsString(); }
    // What the clerk does: type into an edit and leave it for the next one.
    static void digita(TCustomLineEdit* edit, const QString& texto, TControl* proximo)
    {
        // The focus has to enter the edit and then leave it: the tests read the looked-up name
        // right after this call, and setting the text alone would skip the exit from the field.
        edit->SetFocus();
        edit->SetText(texto);
        proximo->SetFocus();
    }
    // Shows the dialog on the list's current invoice as the print button does.
    int mostra(const std::function<void(TF_Nota_Entrada_Impressao*)>& clerk)
    {
        // ShowModal does not return until the dialog closes, so everything that happens inside it
        // is scripted beforehand. The clerk callback runs while the dialog is open and must end by
        // closing it.
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Impressao"), [&](TForm* f) { clerk(static_cast<TF_Nota_Entrada_Impressao*>(f)); });
        // Searches are expected in the order they were queued. The queue is not emptied
        // afterwards, so a second mostra in the same test would expect them again.
        for (const auto& s : buscas)
            script.ExpectModal(QStringLiteral("F_PesquisaGlobal2"), s);
        for (const auto& m : mensagens)
            script.ExpectMessage(m, mrOk);
        std::unique_ptr<TF_Nota_Entrada_Impressao> dialogo(
            CreateForm<TF_Nota_Entrada_Impressao>(lista, lista->Q_Nota_Entrada, lista->DS_Nota_Entrada, &id_propriedade));
        // The global points at the dialog only while it is shown; it is cleared before the
        // unique_ptr destroys the form on return.
        printing::F_Nota_Entrada_Impressao = dialogo.get();
        const int r = dialogo->ShowModal();
        printing::F_Nota_Entrada_Impressao = nullptr;
        return r;
    }
    // A search answered by choosing the row whose code is given (nullopt: the clerk cancels it).
    void escolhe(std::optional<int> codigo, QString* sql = nullptr, int* linhas = nullptr)
    {
        // The lambda runs later, inside mostra, and holds copies of the two pointers, so the
        // variables they point to must live until mostra returns. The query is read before the
        // search is answered, while its form is still open.
        buscas.push_back([=](TForm* f) {
            auto* busca = static_cast<framework::TF_PesquisaGlobal2*>(f);
            if (sql)
                *sql = busca->Query->SQL().Text();
            if (linhas)
                *linhas = busca->Query->RecordCount();
            if (!codigo) {
                f->SetModalResult(mrCancel);
                return;
            }
            EXPECT_TRUE(busca->Query->Locate(QStringLiteral("Código"), Variant(qint64(*codigo))));
            f->SetModalResult(mrOk);
        });
    }

    invoices::TF_Nota_Entrada_Novo* lista = nullptr;
    // Handed to the dialog by address. It starts at -1 so that a 0 seen later proves that the
    // dialog wrote it.
    double id_propriedade = -1;
    std::vector<std::function<void(TForm*)>> buscas;
    QStringList mensagens;
};

// The clerk changes client 9101 to 9103 and carrier 9101 to 9102 and picks property 9201, then
// cancels. The record, the property handed back and the stored row must all be as before.
TEST_F(DialogoImpressao, CancelarDesfazOQueOBalconistaMudouNaNota)
{
    modo("METODO_A");
    QString sqlPropriedades;
    int propriedades = 0;
    escolhe(9102);                                      // the carrier search
    escolhe(9201, &sqlPropriedades, &propriedades);     // the property search
    const QString png = QDir(test::freshTempDir("printing_dialogo")).filePath("dialogo.png");
    const int r = mostra([&](TF_Nota_Entrada_Impressao* f) {
        EXPECT_EQ(f->Caption(), QStringLiteral("Impressão"));
        EXPECT_EQ(f->DBText1->text(), QStringLiteral("Pecuária Três Lagoas Ltda"));
        EXPECT_EQ(f->Lb_Transportadora->text(), QStringLiteral("Transportes Boiadeiro Goiano Ltda"));
        EXPECT_TRUE(f->Edit_Propriedade->isVisible());
        EXPECT_EQ(lista->Q_Nota_Entrada->State(), dsEdit);
        EXPECT_EQ(id_propriedade, 0);
        // Another client typed in, then the carrier and the property from their searches.
        digita(f->DBEdit1, QStringLiteral("9103"), f->DBEdit2);
        EXPECT_EQ(f->DBText1->text(), QStringLiteral("Cooperativa Agropecuária do Vale do Rio Claro"));
        TKey f3 = VK_F3;
        // The call returns only after the search has closed, answered by the first queued choice,
        // 9102; the name can be checked at once.
        RunHandler(f, [&] { f->DBEdit2KeyDown(f->DBEdit2, f3, {}); });
        EXPECT_EQ(f->Lb_Transportadora->text(), QStringLiteral("PROPRIO"));
        RunHandler(f, [&] { f->b_propriedade->Click(); });
        EXPECT_EQ(f->Edit_Propriedade->Text(), QStringLiteral("9201"));
        EXPECT_EQ(f->Lb_Propriedade->text(), QStringLiteral("Sítio Rio Claro, Estrada Municipal MIN-020"));
        EXPECT_TRUE(SaveScreenshot(f, png));
        RunHandler(f, [&] { f->B_Cancela->Click(); });
    });
    EXPECT_EQ(r, mrCancel);
    // Only the client's own properties were offered, the client code bound, not pasted.
    EXPECT_EQ(propriedades, 1);
    EXPECT_TRUE(sqlPropriedades.contains(QStringLiteral("c.codigo_cliente = :codigo_cliente"))) << sqlPropriedades.toStdString();
    EXPECT_FALSE(sqlPropriedades.contains(QStringLiteral("9103")));
    // Property 9201 was in the edit when the dialog was cancelled, yet it is not handed to the
    // caller.
    EXPECT_EQ(id_propriedade, 0);
    EXPECT_NE(lista->Q_Nota_Entrada->State(), dsEdit);
    EXPECT_EQ(campo("CODIGO_CLIENTE"), QStringLiteral("9101"));
    EXPECT_EQ(campo("SEQUENCIAL_TRANSPORTADORA"), QStringLiteral("9101"));
    EXPECT_EQ(campo("RAZAO_SOCIAL_CLIENTE"), QStringLiteral("Pecuária Três Lagoas Ltda"));
    // A later save of the list's record stores nothing of what was cancelled.
    lista->Q_Nota_Entrada->ApplyUpdates();
    session->commit();
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_CLIENTE || '/' || SEQUENCIAL_TRANSPORTADORA FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9101")),
              QStringLiteral("9101/9101"));
    // QFile::copy does not overwrite an existing file, so a copy from an earlier run has to go
    // first.
    QFile::remove(QDir::temp().filePath("korvel_dialogo_impressao.png"));
    QFile::copy(png, QDir::temp().filePath("korvel_dialogo_impressao.png"));
}

// Cancelling the whole dataset edit would pass the previous test but fail here, because it would
// also throw away the remark typed in the list. Only the carrier, changed from 9101 to 9102 in the
// dialog, may go back.
TEST_F(DialogoImpressao, CancelarSobreUmaEdicaoJaAbertaDevolveSoOQueODialogoMudou)
{
    modo("OUTRO");
    // The list's record was already being edited when the print button was pressed.
    lista->Q_Nota_Entrada->Edit();
    lista->Q_Nota_Entrada->FieldByName(QStringLiteral("OBSERVACOES"))->SetAsString(QStringLiteral("editada na lista"));
    const int r = mostra([&](TF_Nota_Entrada_Impressao* f) {
        digita(f->DBEdit2, QStringLiteral("9102"), f->DBEdit1);
        EXPECT_EQ(f->Lb_Transportadora->text(), QStringLiteral("PROPRIO"));
        RunHandler(f, [&] { f->B_Cancela->Click(); });
    });
    EXPECT_EQ(r, mrCancel);
    EXPECT_EQ(lista->Q_Nota_Entrada->State(), dsEdit) << "the list's own edit stays open";
    EXPECT_EQ(campo("OBSERVACOES"), QStringLiteral("editada na lista"));
    EXPECT_EQ(campo("SEQUENCIAL_TRANSPORTADORA"), QStringLiteral("9101"));
    lista->Q_Nota_Entrada->Cancel();
}

TEST_F(DialogoImpressao, OModoDeFaturamentoEscolheAsLinhasDoDialogo)
{
    struct Caso {
        const char* modo;
        bool cliente;
        bool propriedade;
    } casos[] = {{"METODO_A", true, true}, {"METODO_C", false, true}, {"OUTRO", true, false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.modo);
        // Each pass builds a new dialog after the mode is stored, and cancels it so that the
        // invoice is unchanged for the next case.
        modo(c.modo);
        const int r = mostra([&](TF_Nota_Entrada_Impressao* f) {
            EXPECT_EQ(f->DBEdit1->isVisible(), c.cliente);
            EXPECT_EQ(f->b_Cliente->isVisible(), c.cliente);
            EXPECT_EQ(f->Edit_Propriedade->isVisible(), c.propriedade);
            EXPECT_EQ(f->Lb_Propriedade->isVisible(), c.propriedade);
            EXPECT_TRUE(f->DBEdit2->isVisible());
            RunHandler(f, [&] { f->B_Cancela->Click(); });
        });
        EXPECT_EQ(r, mrCancel);
    }
}

TEST_F(DialogoImpressao, OkRecusaClienteNaoCadastradoEDepoisGravaEImprimeAPropriedade)
{
    modo("METODO_A");
    // Has to be queued before mostra, which copies the expected messages into its script.
    mensagens << QStringLiteral("Cliente não cadastrado !");
    QPointer<TF_Nota_Entrada_Impressao> aberto;
    const int r = mostra([&](TF_Nota_Entrada_Impressao* f) {
        digita(f->DBEdit1, QStringLiteral("777"), f->DBEdit2);
        EXPECT_EQ(f->DBText1->text(), QString());
        RunHandler(f, [&] { f->B_OK->Click(); });
        // A modal result of mrNone keeps ShowModal running, so the same dialog can be corrected
        // and confirmed below.
        EXPECT_EQ(f->ModalResult(), mrNone) << "the dialog stays open";
        digita(f->DBEdit1, QStringLiteral("9102"), f->DBEdit2);
        digita(f->Edit_Propriedade, QStringLiteral("9202"), f->DBEdit2);
        RunHandler(f, [&] { f->B_OK->Click(); });
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(id_propriedade, 9202);
    EXPECT_FALSE(session->inTransaction()) << "the save is committed before the print";
    EXPECT_EQ(valor(QStringLiteral("SELECT CODIGO_CLIENTE || '/' || ID_PROPRIEDADE_RURAL FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9101")),
              QStringLiteral("9102/9202"));

    // Then the installation's form prints the saved client; the print mark commits nothing else.
    auto recorder = std::make_shared<dotmatrix::TRDprintRecorder>();
    dotmatrix::TRDprint printer(lista);
    printer.SetSaida(recorder);
    printer.Tag = 1;
    U_Impressao_Nota_Entrada::ImprimeNotaEntradaSondrel(lista, &printer, lista->Q_Nota_Entrada->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->AsFloat());
    // Fatal on purpose, as the next line indexes the first document.
    ASSERT_EQ(recorder->Documents.size(), 1u);
    const QStringList p = recorder->Documents[0].Pages[0].Lines(86);
    // Index 15 is the sixteenth line, counted from zero. The client code is padded to eight
    // digits, 9102 becoming 00009102, and only the start of the line is compared.
    EXPECT_TRUE(p.at(15).startsWith(QStringLiteral(" 00009102 - Antônio Ribeiro Sobrinho"))) << p.at(15).toStdString();
    EXPECT_EQ(valor(QStringLiteral("SELECT USO_INTERNO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9101")), QStringLiteral("I"));
}

TEST_F(DialogoImpressao, SemPropriedadeNoModoCOkLimpaAPropriedadeDaNota)
{
    modo("METODO_C");
    session->execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET ID_PROPRIEDADE_RURAL = 9101 WHERE SEQUENCIAL_NOTA_ENTRADA = 9101"));
    session->commit();
    // The property was written by SQL behind the dataset's back. Reopening fetches it, and the
    // position on the invoice has to be found again afterwards.
    lista->Q_Nota_Entrada->Close();
    lista->Q_Nota_Entrada->Open();
    ASSERT_TRUE(lista->Q_Nota_Entrada->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(qint64(9101))));
    const int r = mostra([&](TF_Nota_Entrada_Impressao* f) {
        EXPECT_EQ(f->Edit_Propriedade->Text(), QStringLiteral("9101"));
        EXPECT_EQ(f->Lb_Propriedade->text(), QStringLiteral("-"));
        // Two spaces rather than an empty text: blanks alone must also count as no property.
        digita(f->Edit_Propriedade, QStringLiteral("  "), f->DBEdit2);
        RunHandler(f, [&] { f->B_OK->Click(); });
    });
    EXPECT_EQ(r, mrOk);
    EXPECT_EQ(id_propriedade, 0);
    // NVL makes a null visible as a word, so a stored 0 would read as 0 and fail, although the
    // caller's variable does get 0.
    EXPECT_EQ(valor(QStringLiteral("SELECT NVL(TO_CHAR(ID_PROPRIEDADE_RURAL), 'nenhuma') FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 9101")),
              QStringLiteral("nenhuma"));
}

} // namespace
