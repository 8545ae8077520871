/*
 * Gives each test its own database file, a host session on it, the module started on that session,
 * and a seeded romaneio. A test usually opens the form with abreRomaneio, may untick invoices with
 * desmarca, acts, and compares estado before and after. Writes go through the host session and are
 * committed at once, while checks read through a new session each time, so work the form left
 * uncommitted shows up as missing. TearDown undoes SetUp from the form down to the database, and
 * that order has to be kept when something is added to either.
 */
#pragma once
// The manager form on a file copy of the demo database (the web hook and the card service open
// sessions of their own on it), with romaneio 9950 of company 1 billed and still being typed:
// orders 97501 and 97503 with invoices 5701 and 5703, re-delivery order 97502 with 5702, and the
// retained ICMS-ST units their invoices and the demo's authorised 5501 took of purchase 9580.
#include "fake_service.h"
#include "module_fixture.h"
#include "test_support.h"
#include "ui_test_support.h"

#include "database/database.h"
#include "edoc/U_eDoc.h"
#include "framework/core/U_Rotinas_BD.h"
#include "module/U_Modulo.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/services.h"

#include <QDir>

namespace korvel::test {

using Tabela = std::vector<std::vector<QString>>;

// The fixture owns the form and the host handle and releases both in TearDown. The session pointer
// is only a view of the handle and is dropped with it.
class FaturamentoFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The suite and test names go into the folder name, so two tests do not share a database.
        // Parameterised test names hold a slash, and "Story/0" becomes "Story_0" to stay within
        // one folder level.
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = QDir(freshTempDir(QStringLiteral("faturamento_") + QString::fromUtf8(info->test_suite_name()) + QLatin1Char('_')
                                 + QString::fromUtf8(info->name()).replace(QLatin1Char('/'), QLatin1Char('_'))))
                   .filePath(QStringLiteral("korvel.db"));
        database = korvel::database::openDatabase(path, true, TDateTime(46037)).database;
        // Opened on the file the line above prepared, so the two calls cannot change places. A
        // failure here is fatal, and gtest then skips the test body.
        handle = korvel_ora_open(path.toUtf8().constData(), nullptr);
        ASSERT_NE(handle, nullptr) << korvel_ora_last_error();
        session = oracle::sessionFromHandle(handle);
        U_Modulo::InicializaModulo();
        // The parameters the module finds in the host's session table. The server name is the path
        // of this test's own file, which is what leads further sessions to the same data.
        const std::pair<const char*, QString> params[] = {{"*BDE*SERVER NAME", path},
                                                          {"*BDE*USER NAME", QStringLiteral("KORVEL")},
                                                          {"*BDE*PASSWORD", QStringLiteral("host-secret")},
                                                          {"*BDE*DEFAULT COMPANY", QStringLiteral("1")}};
        // Counts up inside the insert, so the four rows get n_value 1 to 4 in the order they are
        // listed.
        double n = 1;
        for (const auto& p : params)
            session->execute(QStringLiteral("insert into korvel.korvel_session (name, c_value, n_value) values (:n, :v, :o)"),
                             {{QStringLiteral("n"), QString::fromUtf8(p.first)}, {QStringLiteral("v"), p.second}, {QStringLiteral("o"), n++}});
        session->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(1); END;"));
        // Must come before the module is attached: sessions other than this one see the parameter
        // rows only once they are committed.
        session->commit();
        U_Modulo::DBSync(handle);
        ui::ApplyDesktopLook();
        // Turns a dialog that does not match the script into a test failure. ADD_FAILURE is not
        // fatal, so the test goes on and may report more.
        ui::UiScript::SetFailureReporter([](const QString& t) { ADD_FAILURE() << t.toStdString(); });
        // Exceptions that reach the UI handler are collected, not reported, so a test that expects
        // none has to check erros itself. The lambda holds this, which is why TearDown must
        // replace the handler before the fixture is destroyed.
        ui::SetApplicationExceptionHandler([this](QObject*, const std::exception& e) { erros << ui::ExceptionMessage(e); });
        // The environment belongs to the whole process, so TearDown removes the variable to keep
        // it from reaching the next test.
        qputenv("KORVEL_EDOC_TIMEOUT_MS", "600");
        semeiaRomaneio();
    }
    void TearDown() override
    {
        // The form goes first, while the module, the session and the database it works on are
        // still there. It is null when a test never opened one.
        if (form)
            form->Free();
        form = nullptr;
        qunsetenv("KORVEL_EDOC_TIMEOUT_MS");
        ui::SetApplicationExceptionHandler({});
        ui::UiScript::SetFailureReporter({});
        // The module is shut down before the handle it was given is closed.
        U_Modulo::LibExit();
        U_Modulo::FinalizaModulo();
        korvel_ora_close(handle);
        handle = nullptr;
        session = nullptr;
        database.reset();
    }

    // Runs one statement and commits it, so that sessions opened later see it. If the statement
    // throws, the commit is not reached.
    void run(const QString& sql)
    {
        session->execute(sql);
        session->commit();
    }
    // Inserts one row from column and value pairs and commits it, so seeding is a series of small
    // transactions, not one that can be rolled back as a whole.
    void insere(const QString& tabela, const korvel::database::Row& linha)
    {
        korvel::database::insertRow(*session, tabela, linha);
        session->commit();
    }
    // Rows read on a session of their own, so that only committed work shows.
    Tabela linhas(const QString& sql)
    {
        auto leitor = database->openSession();
        return RowsOf(*leitor, sql);
    }
    // First column of the first row, as text. A query without rows makes at(0) throw, so use it
    // where a row is certain, such as with COUNT(*).
    QString valor(const QString& sql) { return linhas(sql).at(0).at(0); }

    // Writes the romaneio, then for each order its electronic invoice and its outgoing invoice,
    // then the purchase, and last the ICMS-ST rows that refer to both sides. A new row should come
    // after the rows it points to.
    void semeiaRomaneio()
    {
        run(QStringLiteral("INSERT INTO KORVEL_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, DATA_ROMANEIO, SITUACAO)"
                           " VALUES (9950, 1, TRUNC(SYSDATE), 'A')"));
        // One order with its two invoice rows. The keys run in step: order 97501 has outgoing
        // invoice 9561, electronic invoice 9571 and document number 5701.
        struct Nota {
            int pedido, notaSaida, idNota, numero;
            double total;
            int reentrega;
        };
        const Nota notas[] = {{97501, 9561, 9571, 5701, 1200.5, 0}, {97502, 9562, 9572, 5702, 310, 1}, {97503, 9563, 9573, 5703, 2750.25, 0}};
        for (const Nota& n : notas) {
            insere(QStringLiteral("KORVEL_VEN.PEDIDO"), {{QStringLiteral("SEQUENCIAL_PEDIDO"), n.pedido},
                                                         {QStringLiteral("CODIGO_EMPRESA"), 1},
                                                         {QStringLiteral("SEQUENCIAL_ROMANEIO"), 9950},
                                                         {QStringLiteral("CODIGO_CLIENTE"), 9301},
                                                         {QStringLiteral("REENTREGA"), n.reentrega}});
            insere(QStringLiteral("KORVEL_NFE.NOTA_FISCAL"), {{QStringLiteral("ID_NOTA_FISCAL"), n.idNota},
                                                              {QStringLiteral("SITUACAO"), QStringLiteral("D")},
                                                              {QStringLiteral("EMITENTE"), 1},
                                                              {QStringLiteral("FORMA_EMISSAO"), 1},
                                                              {QStringLiteral("DATA_CRIACAO"), Variant::FromDate(TDateTime(46037))},
                                                              {QStringLiteral("TIPO_DOCUMENTO"), 1},
                                                              {QStringLiteral("CODIGO_EMPRESA"), 1},
                                                              {QStringLiteral("NUMERO_DOCUMENTO"), n.numero},
                                                              {QStringLiteral("SERIE"), QStringLiteral("1")},
                                                              {QStringLiteral("ESPECIE"), QStringLiteral("NFe")},
                                                              {QStringLiteral("NOME_DEST"), QStringLiteral("Açougue São João Ltda")},
                                                              {QStringLiteral("CODIGO_CLIENTE"), 9301},
                                                              {QStringLiteral("DATA_SAIDA_ENTRADA"), Variant::FromDate(TDateTime(46037))},
                                                              {QStringLiteral("VALOR_TOTAL"), n.total}});
            // This row ties the set together, with the romaneio, the order and the electronic
            // invoice on it. The lookup in estado starts here and follows ID_NOTA_FISCAL.
            insere(QStringLiteral("KORVEL_MAT.NOTA_SAIDA"), {{QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), n.notaSaida},
                                                             {QStringLiteral("CODIGO_EMPRESA"), 1},
                                                             {QStringLiteral("NOTA_SAIDA"), n.numero},
                                                             {QStringLiteral("SERIE"), QStringLiteral("1")},
                                                             {QStringLiteral("SEQUENCIAL_ROMANEIO"), 9950},
                                                             {QStringLiteral("SEQUENCIAL_PEDIDO"), n.pedido},
                                                             {QStringLiteral("CODIGO_CLIENTE"), 9301},
                                                             {QStringLiteral("VALOR_TOTAL"), n.total},
                                                             {QStringLiteral("ID_NOTA_FISCAL"), n.idNota}});
        }
        // Purchase 9580: 100 units of material 1001 and 40 of 1002 with ICMS-ST retained.
        insere(QStringLiteral("KORVEL_MAT.NOTA_ENTRADA"), {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), 9580},
                                                           {QStringLiteral("CODIGO_EMPRESA"), 1},
                                                           {QStringLiteral("NOTA_ENTRADA"), 88120},
                                                           {QStringLiteral("SERIE"), QStringLiteral("1")},
                                                           {QStringLiteral("SITUACAO"), QStringLiteral("F")}});
        insere(QStringLiteral("KORVEL_MAT.ITEM_ENTRADA"), {{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), 95801},
                                                           {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), 9580},
                                                           {QStringLiteral("CODIGO_MATERIAL"), 1001},
                                                           {QStringLiteral("QUANTIDADE"), 100}});
        insere(QStringLiteral("KORVEL_MAT.ITEM_ENTRADA"), {{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), 95802},
                                                           {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), 9580},
                                                           {QStringLiteral("CODIGO_MATERIAL"), 1002},
                                                           {QStringLiteral("QUANTIDADE"), 40}});
        // One use of purchase 9580 by an outgoing invoice: the units it took and the units shown
        // as still available.
        struct Controle {
            int id, notaSaida, material;
            double usadas, disponiveis;
        };
        // Invoices 9561 to 9563 are the romaneio's and 9061 lies outside it, so a test can see
        // whether foreign rows change. For material 1001, 100 bought less 30 and 50 used leaves
        // 20, the figure rows 1 and 2 both carry.
        const Controle controles[] = {{1, 9561, 1001, 30, 20}, {2, 9061, 1001, 50, 20}, {3, 9561, 1002, 10, 0},
                                      {4, 9061, 1002, 40, 0},  {5, 9562, 1001, 5, 15},  {6, 9563, 1001, 10, 10}};
        for (const Controle& c : controles)
            insere(QStringLiteral("KORVEL_VEN.CONTROLE_ICMSST_RETIDO"), {{QStringLiteral("ID_CONTROLE_ICMSST_RETIDO"), c.id},
                                                                         {QStringLiteral("SEQUENCIAL_NOTA_SAIDA"), c.notaSaida},
                                                                         {QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), 9580},
                                                                         {QStringLiteral("CODIGO_MATERIAL"), c.material},
                                                                         {QStringLiteral("UNIDADES_UTILIZADAS"), c.usadas},
                                                                         {QStringLiteral("UNIDADES_DISPONIVEIS"), c.disponiveis}});
    }

    // The form on the romaneio view of a romaneio, every row marked.
    edoc::TF_eDoc* abreRomaneio(int romaneio = 9950)
    {
        // The member is overwritten, and TearDown frees only what it points to then, so a test
        // that opens a second form must free the first.
        form = ui::CreateForm<edoc::TF_eDoc>(nullptr);
        form->vIdentificador = QStringLiteral("Ex_F_Nota_Entrada_Novo");
        form->TabSheetRomaneio->SetTabVisible(true);
        form->PageControl1->SetActivePage(form->TabSheetRomaneio);
        // The romaneio view lists the romaneios its caller puts in key list 14.
        U_Rotinas_BD::LimpaClausulaIn(14);
        U_Rotinas_BD::InsereClausulaIn(14, Variant(romaneio));
        // Opened only after the key list is filled, because the query reads the list when it
        // opens.
        form->Q_Romaneio->Open();
        // The view marks only the invoices still to be sent; these stories tick every row.
        for (form->Q_Romaneio->First(); !form->Q_Romaneio->Eof(); form->Q_Romaneio->Next()) {
            form->Q_Romaneio->Edit();
            form->Q_Romaneio->FieldByName(QStringLiteral("sel"))->SetAsInteger(1);
            form->Q_Romaneio->Post();
        }
        // Back to the top, so a test starts on the first invoice and not past the end where the
        // loop stopped.
        form->Q_Romaneio->First();
        return form;
    }
    // Unmarks the romaneio view's row of an invoice number.
    void desmarca(int numero)
    {
        TQuery* q = form->Q_Romaneio;
        // An ASSERT here leaves only this helper, not the test, which would then go on with the
        // row still ticked but already marked as failed.
        ASSERT_TRUE(q->Locate(QStringLiteral("numero_documento"), Variant(double(numero))));
        q->Edit();
        q->FieldByName(QStringLiteral("sel"))->SetAsInteger(0);
        q->Post();
        q->First();
    }
    // What the undo may change: the romaneio's invoices and the retained ICMS-ST rows.
    QStringList estado()
    {
        // Plain text lines, so that two states compare as lists and a failure prints the rows that
        // differ. The ORDER BY clauses keep unchanged data in the same order from call to call.
        QStringList r;
        // The outer join keeps an outgoing invoice whose electronic one is gone: "nota 5701 D"
        // after seeding becomes "nota 5701 -". The count that follows starts at 3 and tells a
        // deleted row from one with an empty status.
        for (const auto& l : linhas(QStringLiteral(
                 "SELECT s.nota_saida || ' ' || NVL(n.situacao, '-') FROM KORVEL_MAT.NOTA_SAIDA s, KORVEL_NFE.NOTA_FISCAL n"
                 " WHERE s.sequencial_romaneio = 9950 AND n.id_nota_fiscal (+) = s.id_nota_fiscal ORDER BY s.nota_saida")))
            r << QStringLiteral("nota ") + l[0];
        r << QStringLiteral("NF-e do romaneio: ")
                 + valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL IN (9571, 9572, 9573)"));
        // Not limited to the romaneio, so rows of invoice 9061 appear as well. The first line
        // after seeding is "icms-st 1: 9561 1001 usadas 30 disponiveis 20".
        for (const auto& l : linhas(QStringLiteral(
                 "SELECT id_controle_icmsst_retido || ': ' || sequencial_nota_saida || ' ' || codigo_material || ' usadas '"
                 " || unidades_utilizadas || ' disponiveis ' || unidades_disponiveis"
                 " FROM KORVEL_VEN.CONTROLE_ICMSST_RETIDO ORDER BY id_controle_icmsst_retido")))
            r << QStringLiteral("icms-st ") + l[0];
        return r;
    }
    // Needs an open form; there is no check for null.
    QString logText() const { return form->RichProgresso->toPlainText(); }
    // Saves a picture below the binary folder and returns its path, also when saving failed, since
    // that failure is not fatal.
    static QString screenshot(QWidget* w, const QString& nome)
    {
        const QString dir = binaryDir() + QStringLiteral("/screenshots");
        QDir().mkpath(dir);
        const QString png = dir + QLatin1Char('/') + nome;
        EXPECT_TRUE(ui::SaveScreenshot(w, png)) << png.toStdString();
        return png;
    }

    QString path;
    std::shared_ptr<oracle::Database> database;
    // Opened in SetUp and closed in TearDown, after the module has let go of it.
    korvel_ora_session* handle = nullptr;
    // Valid only while the handle is open; it is never deleted here.
    oracle::Session* session = nullptr;
    edoc::TF_eDoc* form = nullptr;
    QStringList erros;
};

} // namespace korvel::test
