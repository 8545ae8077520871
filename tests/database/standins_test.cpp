// The stand-ins of the database packages, called the way the module calls them: from SQL and from
// anonymous blocks, in a fresh database with the demo data set.
#include "database/database.h"
#include "database/standins/standins.h"
#include "platform/oracle/engine.h"

#include <gtest/gtest.h>

using korvel::Variant;
using korvel::database::createFreshDatabase;

namespace {

// Each test runs on its own instance of this fixture, and so on its own demo database with one
// open session, s. A test either calls a registered procedure directly through call() or sends SQL
// and blocks through a session, then reads the outcome back with a query. What a routine keeps per
// session is checked by opening further sessions on the same database with sessionOf(). Nothing a
// test inserts or sets reaches the next one, so the tests may run in any order.
class StandIns : public ::testing::Test {
protected:
    // The lambda exists because the demo option must be set before the database is created, and a
    // member initializer has no other place for statements.
    korvel::database::FreshDatabase fresh = [] {
        korvel::database::FreshDatabaseOptions o;
        o.demo = true;
        return createFreshDatabase(o);
    }();
    // Refers to the session that fresh owns. Members are initialized in order of declaration, so
    // this line must stay below fresh.
    oracle::Session& s = *fresh.session;

    // Opens a further session on the same database, logged in as the given user. The caller owns
    // it; held as a local of the test body, it is gone before the fixture's database is destroyed.
    std::unique_ptr<oracle::Session> sessionOf(const QString& user) { return fresh.database->openSession(user); }

    // Calls a registered procedure the way a block's call statement does.
    void call(oracle::Session& session, const char* name, std::vector<Variant> args = {}) {
        // Looks the routine up in the registry and so bypasses the parsing of SQL. The arguments
        // are taken by value because a procedure receives them as a modifiable vector.
        const oracle::RoutineInfo* routine = fresh.database->registry().find(QString::fromUtf8(name));
        // Fails for an unknown name and also for a name registered without a procedure body.
        // ASSERT leaves only this helper, so the test that called it carries on with its next
        // line.
        ASSERT_TRUE(routine && routine->procedure) << name;
        routine->procedure(session, args);
    }
};

// The anonymous blocks of the module, verbatim.
using Blocks = StandIns;

// The second session is opened before the company is set, so its null afterwards shows that the
// value is held per session and that an unset company reads as null, not 0.
TEST_F(StandIns, SetEmpresaMakesTheCompanyCurrentForThatSessionOnly) {
    auto other = sessionOf(QStringLiteral("ANA.SOUZA"));
    call(s, "KORVEL.PKG_KORVEL.SET_EMPRESA", {2.0});
    EXPECT_EQ(s.selectValue(QStringLiteral("select KORVEL.PKG_KORVEL.Get_Empresa EMPRESA from dual")).AsInteger(), 2);
    EXPECT_TRUE(other->selectValue(QStringLiteral("select KORVEL.PKG_KORVEL.Get_Empresa EMPRESA from dual")).IsNull());

    // The current company drives queries of the company's own rows.
    EXPECT_EQ(s.selectValue(QStringLiteral("SELECT NOME_FANTASIA FROM KORVEL_FIS.EMPRESA "
                                           "WHERE CODIGO_EMPRESA = KORVEL.PKG_KORVEL.GET_EMPRESA")).AsString(),
              QStringLiteral("Serra Dourada Rio Verde"));
    // A second call on the same session replaces the company set before: 2 becomes 7.
    call(s, "KORVEL.PKG_KORVEL.SET_EMPRESA", {7.0});
    EXPECT_EQ(s.selectValue(QStringLiteral("select KORVEL.PKG_KORVEL.Get_Empresa EMPRESA from dual")).AsInteger(), 7);

    // A code passed as text is a number for the company's rows too; a text that is no number fails.
    call(s, "KORVEL.PKG_KORVEL.SET_EMPRESA", {"3"});
    // The package was given the text "3", and the comparison with the company code still finds the
    // row of company 3.
    EXPECT_EQ(s.selectValue(QStringLiteral("SELECT CIDADE FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = KORVEL.PKG_KORVEL.GET_EMPRESA")).AsString(),
              QStringLiteral("Barretos"));
    // A try block is used instead of EXPECT_THROW because the error's code is checked too.
    // ADD_FAILURE does not throw, so a call that wrongly succeeds is reported and the test goes
    // on.
    try {
        call(s, "KORVEL.PKG_KORVEL.SET_EMPRESA", {"três"});
        ADD_FAILURE() << "no error for a company code that is not a number";
    } catch (const oracle::OracleError& e) {
        // ORA-06502 is Oracle's numeric or value error.
        EXPECT_EQ(e.code(), 6502);
    }
    // The refused call must leave the earlier company in place, so the getter still answers 3.
    EXPECT_EQ(s.selectValue(QStringLiteral("select KORVEL.PKG_KORVEL.Get_Empresa EMPRESA from dual")).AsInteger(), 3);
}

// The rights statement of the browse and record-edit forms, for the demo users.
TEST_F(StandIns, ScreenRightsFollowTheUserAndTheHostsProgram) {
    // One user, optionally with a host program, and the three flags expected for them; 1 means the
    // action is denied.
    struct Case {
        const char* user;
        const char* programa;   // session row PROGRAMA, or none
        int noInsert, noUpdate, noDelete;
    };
    const Case cases[] = {
        {"ANA.SOUZA", nullptr, 0, 0, 0},
        {"CARLOS.LIMA", nullptr, 0, 0, 1},
        {"MARIA.OLIVEIRA", nullptr, 1, 1, 1},
        {"MARIA.OLIVEIRA", "NOTA_ENTRADA", 0, 0, 1},   // the program's own row wins
        {"MARIA.OLIVEIRA", "TITULO_PAGAR", 1, 1, 1},   // no row of that program: the general one
        {"JOAO.NINGUEM", nullptr, 0, 0, 0},            // no rights row at all: nothing denied
    };
    // The rights functions take no arguments and answer for the session's user, so every case
    // opens a session of its own.
    for (const Case& c : cases) {
        auto session = sessionOf(QString::fromUtf8(c.user));
        // The program is handed over as a row of KORVEL_SESSION, inserted in the same session that
        // then asks for the rights. Without a program no row is written and the general rights
        // apply.
        if (c.programa)
            session->execute(QStringLiteral("INSERT INTO KORVEL.KORVEL_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('PROGRAMA', :p, 1)"),
                             {{QStringLiteral("p"), QString::fromUtf8(c.programa)}});
        // NVL turns a null flag into 0, so in this statement a user without a rights row looks the
        // same as one who is denied nothing.
        auto stmt = session->prepare(QStringLiteral(
            "SELECT NVL(KORVEL.pkg_korvel.get_NO_INSERT,0) NO_INSERT, NVL(KORVEL.pkg_korvel.get_NO_UPDATE,0) NO_UPDATE, "
            "NVL(KORVEL.pkg_korvel.get_NO_DELETE,0) NO_DELETE from DUAL"));
        stmt->execute();
        // ASSERT rather than EXPECT: the column reads below need a current row.
        ASSERT_TRUE(stmt->next());
        // Names the user and program in a failure, since the same three checks run for every case.
        const QString label = QStringLiteral("%1 %2").arg(QString::fromUtf8(c.user), QString::fromUtf8(c.programa ? c.programa : ""));
        EXPECT_EQ(stmt->value(stmt->columnIndex(QStringLiteral("NO_INSERT"))).AsInteger(), c.noInsert) << label.toStdString();
        EXPECT_EQ(stmt->value(stmt->columnIndex(QStringLiteral("NO_UPDATE"))).AsInteger(), c.noUpdate) << label.toStdString();
        EXPECT_EQ(stmt->value(stmt->columnIndex(QStringLiteral("NO_DELETE"))).AsInteger(), c.noDelete) << label.toStdString();
    }
    // Without NVL the difference shows: for a user with no rights row the function itself returns
    // null, not 0.
    EXPECT_TRUE(sessionOf(QStringLiteral("JOAO.NINGUEM"))->selectValue(
        QStringLiteral("SELECT KORVEL.PKG_KORVEL.GET_NO_DELETE FROM DUAL")).IsNull());
}

// The exception window's translation and RetornaMensagemErro's lookup.
TEST_F(StandIns, ErrorTextsComeFromTheMessageTableOrThePackagesOwnText) {
    // Gives code 20005 a text of its own in the table. The case below that raises 20005 with
    // "saldo insuficiente" must then show this text instead of the raised one.
    s.execute(QStringLiteral("INSERT INTO KORVEL.MENSAGEM_ERRO (CODIGO_ERRO, MENSAGEM) VALUES (20005, 'Título já liquidado.')"));
    struct Case {
        const char* raw;
        const char* shown;
    };
    // Pairs of raw message and text shown. The ORA code need not open the message: ORA-02292
    // stands on the second line of its case. For ORA-20001 the code prefix and the ORA-06512 line
    // are both dropped, leaving only the raised sentence. A code without a translation, such as
    // ORA-00904 here, and a message without any ORA code come back unchanged.
    const Case cases[] = {
        {"ORA-00001: unique constraint (KORVEL_MAT.PK_FORNECEDOR) violated", "Registro já cadastrado. Verifique os dados informados."},
        {"General SQL error.\nORA-02292: integrity constraint (KORVEL_MAT.FK_ITEM) violated - child record found",
         "Registro possui dependências e não pode ser excluído."},
        {"ORA-20001: Nota fiscal já está fechada.\nORA-06512: at line 4", "Nota fiscal já está fechada."},
        {"ORA-20005: saldo insuficiente\nORA-06512: at line 2", "Título já liquidado."},
        {"ORA-00904: \"VALOR_X\": invalid identifier", "ORA-00904: \"VALOR_X\": invalid identifier"},
        // The demo's text for a missing table names the table, when the message does.
        {"ORA-00942: table or view \"KORVEL_VEN\".\"PARAMETROS\" does not exist",
         "A tabela ou visão KORVEL_VEN.PARAMETROS não existe neste banco de dados. Verifique a instalação do sistema."},
        {"ORA-00942: table or view does not exist", "A tabela ou visão não existe neste banco de dados. Verifique a instalação do sistema."},
        {"Falha de comunicação com o servidor", "Falha de comunicação com o servidor"},
    };
    // Both functions must give the same text for every case. One is called with the bind :1 and
    // the other with a named bind, so both ways of binding are covered.
    for (const Case& c : cases) {
        const Variant raw = QString::fromUtf8(c.raw);
        EXPECT_EQ(s.selectValue(QStringLiteral("select korvel.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                                {{QStringLiteral("1"), raw}}).AsString(),
                  QString::fromUtf8(c.shown)) << c.raw;
        EXPECT_EQ(s.selectValue(QStringLiteral("select korvel.pkg_erro.MENSAGEM_PKG(:mensagem) mensagem from dual"),
                                {{QStringLiteral("mensagem"), raw}}).AsString(),
                  QString::fromUtf8(c.shown)) << c.raw;
    }
    // A null message gives null back, not a default text.
    EXPECT_TRUE(s.selectValue(QStringLiteral("select korvel.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                              {{QStringLiteral("1"), Variant()}}).IsNull());
}

// Unlike the table of cases above, this test feeds the translation with messages that the engine
// itself raised, so the two must agree on the wording of the prefix.
TEST_F(StandIns, AnEngineErrorIsTranslatedForTheUser) {
    // Stays empty when the statement raises nothing; the ASSERT on the prefix then stops the test
    // before an empty text is translated.
    QString raw;
    try {
        // Company 1 is already in the demo data, so the insert breaks a unique key.
        s.execute(QStringLiteral("INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Outra')"));
    } catch (const oracle::OracleError& e) {
        raw = e.message();
    }
    ASSERT_TRUE(raw.startsWith(QStringLiteral("ORA-00001"))) << raw.toStdString();
    EXPECT_EQ(s.selectValue(QStringLiteral("select korvel.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                            {{QStringLiteral("1"), raw}}).AsString(),
              QStringLiteral("Registro já cadastrado. Verifique os dados informados."));

    // A package's own error raised in a block reaches the user as its text alone.
    raw.clear();
    try {
        // The block raises with the negative number -20001, while the message carries it without
        // the sign, as ORA-20001.
        s.execute(QStringLiteral("BEGIN\n  RAISE_APPLICATION_ERROR(-20001, 'Nota fiscal já está fechada.');\nEND;"));
    } catch (const oracle::OracleError& e) {
        raw = e.message();
    }
    ASSERT_TRUE(raw.startsWith(QStringLiteral("ORA-20001"))) << raw.toStdString();
    EXPECT_EQ(s.selectValue(QStringLiteral("select korvel.pkg_erro.mensagem_erro(:1) mensagem from dual"),
                            {{QStringLiteral("1"), raw}}).AsString(),
              QStringLiteral("Nota fiscal já está fechada."));
}

// The CTB_ONLINE path of the exception window: record, list, clear.
TEST_F(StandIns, InconsistenciesOfAFailedPostingAreRecordedListedAndCleared) {
    using korvel::database::anotaInconsistenciaContabil;
    const double day = 45601;   // 2024-11-05
    // Sets a column to its own value. The data stays as it was, but the session now has a change
    // pending, which gives the rollback below something to undo.
    s.execute(QStringLiteral("UPDATE KORVEL_FIS.EMPRESA SET CIDADE = CIDADE WHERE CODIGO_EMPRESA = 1"));
    // Noted first but dated one day later than the second note, so the list further down can only
    // come out right if it is sorted by date and not by order of entry.
    anotaInconsistenciaContabil(s, {1, Variant::FromDate(day + 1), QStringLiteral("1234"), QStringLiteral("NFE"),
                                    QStringLiteral("5521/1"), QStringLiteral("Conta contábil do fornecedor não informada")});
    // The text of 300 characters is longer than the 250 that the list query shows.
    anotaInconsistenciaContabil(s, {1, Variant::FromDate(day), QStringLiteral("1235"), QStringLiteral("CTE"),
                                    QStringLiteral("880/2"), QString(300, QLatin1Char('x'))});
    s.rollback();   // the failed posting's transaction: the notes are package state and stay
    EXPECT_EQ(korvel::database::inconsistenciasPendentes(s), 2);

    // Another session's call writes none of them.
    auto other = sessionOf(QStringLiteral("ANA.SOUZA"));
    // Run while both notes of s are still pending: the call works on the notes of the calling
    // session, here none, so the table stays empty.
    call(*other, "KORVEL_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA");
    EXPECT_EQ(other->selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO")).AsInteger(), 0);

    call(s, "KORVEL_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA");
    // Recording also empties the pending notes, so a second call would not write them again.
    EXPECT_EQ(korvel::database::inconsistenciasPendentes(s), 0);
    // Selects the whole row plus the description cut to 250 characters under its own alias.
    // DESCRICAO is therefore read below, not DESCRIPTION_ERRO's full text.
    auto list = s.prepare(QStringLiteral(
        "SELECT I.*, SUBSTR(I.DESCRICAO_ERRO, 1, 250) DESCRICAO FROM KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO I ORDER BY DATA, ESPECIE"));
    list->execute();
    ASSERT_TRUE(list->next());
    // The earlier date comes first, so the note made second (1235, on day) leads and 1234, on day
    // + 1, follows.
    EXPECT_EQ(list->value(list->columnIndex(QStringLiteral("CHAVE"))).AsString(), QStringLiteral("1235"));
    EXPECT_EQ(list->value(list->columnIndex(QStringLiteral("DATA"))).AsDateTime(), day);
    // 300 characters noted, 250 left after SUBSTR.
    EXPECT_EQ(list->value(list->columnIndex(QStringLiteral("DESCRICAO"))).AsString().size(), 250);
    ASSERT_TRUE(list->next());
    EXPECT_EQ(list->value(list->columnIndex(QStringLiteral("DOCUMENTO"))).AsString(), QStringLiteral("5521/1"));
    EXPECT_EQ(list->value(list->columnIndex(QStringLiteral("CODIGO_EMPRESA"))).AsInteger(), 1);
    // Two notes give exactly two rows; the other session's call added none.
    EXPECT_FALSE(list->next());

    // Clearing takes two steps: the package call for its pending notes and the DELETE for the rows
    // already recorded.
    call(s, "KORVEL_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA");
    s.execute(QStringLiteral("DELETE KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO"));
    EXPECT_EQ(s.selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO")).AsInteger(), 0);
    // With nothing noted, recording writes nothing.
    call(s, "KORVEL_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA");
    EXPECT_EQ(s.selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO")).AsInteger(), 0);
}

// Here the note is dropped before it is recorded. Clearing must bring the pending count to 0, and
// a later recording call must then find nothing to write.
TEST_F(StandIns, ZeraInconsistenciaForgetsWhatWasNotRecorded) {
    korvel::database::anotaInconsistenciaContabil(s, {1, Variant(), QStringLiteral("1"), QStringLiteral("NFE"), QString(), QStringLiteral("erro")});
    call(s, "KORVEL_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA");
    EXPECT_EQ(korvel::database::inconsistenciasPendentes(s), 0);
    call(s, "KORVEL_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA");
    EXPECT_EQ(s.selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO")).AsInteger(), 0);
}

// VerificaLiberacaoVencimento's statement against one release of title 5521 for Carlos.
TEST_F(StandIns, DueDateReleaseIsForOneTitleUserAndDay) {
    const double due = 45620;
    // The row names two users: the one the release is granted to (CARLOS.LIMA) and the one who
    // granted it (ANA.SOUZA). Only the first counts, as the case for ANA.SOUZA below expects 0.
    korvel::database::insertRow(s, QStringLiteral("KORVEL_FIN.LIBERACAO_VENCIMENTO_PAGAR"),
                                {{QStringLiteral("CODIGO_EMPRESA"), 1},
                                 {QStringLiteral("CODIGO_FORNECEDOR"), 11},
                                 {QStringLiteral("NUMERO_TITULO"), QStringLiteral("5521/1")},
                                 {QStringLiteral("USUARIO_LIBERADO"), QStringLiteral("CARLOS.LIMA")},
                                 {QStringLiteral("DATA_VENCIMENTO"), Variant::FromDate(due)},
                                 {QStringLiteral("USUARIO_LIBERACAO"), QStringLiteral("ANA.SOUZA")}});
    struct Case {
        Variant empresa, fornecedor, titulo, usuario, vencimento;
        int liberacao;
    };
    const Variant d = Variant::FromDate(due);
    // The first case matches the release on all five values. Most of the others change a single
    // value and must give 0, so none of the five may be ignored in the comparison. The date is
    // compared by day: due + 0.75 is 18:00 on the same day and still matches, while due + 1 and a
    // null date do not.
    const Case cases[] = {
        {1, 11, "5521/1", "CARLOS.LIMA", d, 1},
        {1, 11, "5521/1", "CARLOS.LIMA", Variant::FromDate(due + 0.75), 1},   // same day, later hour
        {1, 11, "5521/1", "ANA.SOUZA", d, 0},
        {1, 11, "5521/2", "CARLOS.LIMA", d, 0},
        {2, 11, "5521/1", "CARLOS.LIMA", d, 0},
        {1, 12, "5521/1", "CARLOS.LIMA", d, 0},
        {1, 11, "5521/1", "CARLOS.LIMA", Variant::FromDate(due + 1), 0},
        {1, 11, "5521/1", "CARLOS.LIMA", Variant(), 0},
    };
    for (const Case& c : cases) {
        // The names are bound one by one, and the statement selects from KORVEL.dual, so DUAL has
        // to be found with a schema in front as well.
        const Variant got = s.selectValue(
            QStringLiteral("select KORVEL_FIN.pkg_titulo_pagar.LiberacaoVencimentoPagar(:codigo_empresa, :codigo_fornecedor, "
                           ":numero_titulo, :usuario_liberado, :data_vencimento) liberacao from KORVEL.dual"),
            {{QStringLiteral("codigo_empresa"), c.empresa},
             {QStringLiteral("codigo_fornecedor"), c.fornecedor},
             {QStringLiteral("numero_titulo"), c.titulo},
             {QStringLiteral("usuario_liberado"), c.usuario},
             {QStringLiteral("data_vencimento"), c.vencimento}});
        // The values go into the failure text because the cases differ in just one of them.
        EXPECT_EQ(got.AsInteger(), c.liberacao) << c.empresa.DebugText().toStdString() << " " << c.titulo.DebugText().toStdString()
                                               << " " << c.usuario.DebugText().toStdString() << " "
                                               << c.vencimento.DebugText().toStdString();
    }
}

TEST_F(StandIns, SetNlsParametersGivesTheBrazilianFormats) {
    // Sets the opposite formats first. Without this, a session that already starts with the
    // Brazilian ones would pass even if the procedure did nothing.
    s.nls().decimalChar = QLatin1Char('.');
    s.nls().groupChar = QLatin1Char(',');
    s.nls().dateFormat = QStringLiteral("MM/DD/YYYY");
    call(s, "KORVEL.SET_NLS_PARAMETERS");
    // G and D in the mask stand for the session's group and decimal characters, so 1234.5 becomes
    // 1.234,50; FM removes the padding.
    EXPECT_EQ(s.selectValue(QStringLiteral("SELECT TO_CHAR(1234.5, 'FM9G990D00') FROM DUAL")).AsString(), QStringLiteral("1.234,50"));
    // The inner TO_DATE has its own mask and does not depend on the session. The outer TO_CHAR has
    // none, so it shows the session's date format.
    EXPECT_EQ(s.selectValue(QStringLiteral("SELECT TO_CHAR(TO_DATE('2024-11-05', 'YYYY-MM-DD')) FROM DUAL")).AsString(),
              QStringLiteral("05/11/2024"));
}

// The audit block of the global routines, against the real log table.
TEST_F(Blocks, AuditBlockWritesAndCommitsItsRow) {
    // The inner handler swallows every error, so a failed insert would not surface from execute.
    // Only the row read back at the end proves that the block worked.
    const QString block = QStringLiteral(
        "begin\n begin\n  insert into KORVEL.LOG_KORVEL (USUARIO, DATA, FORM, ACTION, OBSERVACAO)\n"
        "    values (USER, sysdate, :form, :action, :log ); \n  commit;\n EXCEPTION WHEN others THEN\n   null;\n end;\nend;");
    auto ana = sessionOf(QStringLiteral("ANA.SOUZA"));
    ana->execute(block, {{QStringLiteral("form"), QStringLiteral("F_Nota_Entrada_Novo")},
                         {QStringLiteral("action"), QStringLiteral("ALTERA")},
                         {QStringLiteral("log"), QStringLiteral("Nota 5521 alterada")}});
    ana->rollback();   // committed by the block: a later rollback keeps it
    // Read from a different session than the one that wrote the row, so it also depends on the
    // commit. USER in the block must have given the name of the session that ran it.
    EXPECT_EQ(s.selectValue(QStringLiteral("SELECT USUARIO FROM KORVEL.LOG_KORVEL WHERE FORM = 'F_Nota_Entrada_Novo'")).AsString(),
              QStringLiteral("ANA.SOUZA"));

}

// The same setter as in the direct calls above, reached this time through a parsed block with a
// bind variable.
TEST_F(Blocks, SetEmpresaThenGetEmpresa) {
    s.execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(:empresa); END;"), {{QStringLiteral("empresa"), 3.0}});
    EXPECT_EQ(s.selectValue(QStringLiteral("select KORVEL.PKG_KORVEL.Get_Empresa EMPRESA from dual")).AsInteger(), 3);
}

TEST_F(Blocks, AfterConnectSetsNlsParameters) {
    // Starts from a point, so that the comma found afterwards must come from the block.
    s.nls().decimalChar = QLatin1Char('.');
    s.execute(QStringLiteral("BEGIN KORVEL.SET_NLS_PARAMETERS; END;"));
    EXPECT_EQ(s.nls().decimalChar, QLatin1Char(','));
}

// The exception window's steps for a message holding CTB_ONLINE, each block as the window sends it.
TEST_F(Blocks, CtbOnlineRecordsListsAndClearsTheInconsistencies) {
    korvel::database::anotaInconsistenciaContabil(s, {1, Variant::FromDate(45600), QStringLiteral("1234"), QStringLiteral("NFE"),
                                                      QStringLiteral("5521/1"), QStringLiteral("Conta contábil não informada")});
    // The routine is written in lower case here and in upper case in the direct calls; both
    // spellings must reach the same body.
    s.execute(QStringLiteral("BEGIN  KORVEL_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;"));
    EXPECT_EQ(s.selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO")).AsInteger(), 1);
    // One block holds both steps: the package call for the pending notes, then the DELETE for the
    // recorded row.
    s.execute(QStringLiteral("BEGIN  KORVEL_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  "
                             "DELETE KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"));
    EXPECT_EQ(s.selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO")).AsInteger(), 0);
    EXPECT_EQ(korvel::database::inconsistenciasPendentes(s), 0);
}

} // namespace

namespace {

// A routine name given two bodies in one registration stops the start; the stand-ins as a whole
// give each name one body, and registering them again on the same database is harmless.
TEST(StandInRegistration, ANameGivenTwoBodiesStopsTheStart) {
    // A bare registry is enough for the name checks; no database is needed until later in the
    // test.
    oracle::Registry registry;
    // The same body is passed both times, so the refusal below rests on the repeated name and not
    // on a difference between bodies.
    auto um = [](oracle::Session&, const std::vector<Variant>&) { return Variant(1); };
    {
        korvel::database::standins::RegistrationPass pass;
        korvel::database::standins::addFunction(registry, QStringLiteral("KORVEL_MAT.F_TESTE"), um, oracle::ColumnType::Number, 0);
        // The name differs from the first only in case and still counts as the same name.
        EXPECT_THROW(korvel::database::standins::addFunction(registry, QStringLiteral("korvel_mat.f_teste"), um,
                                                            oracle::ColumnType::Number, 0),
                     std::logic_error);
        // Functions and procedures share one set of names, so a procedure cannot take a name a
        // function already has.
        EXPECT_THROW(korvel::database::standins::addProcedure(registry, QStringLiteral("KORVEL_MAT.F_TESTE"),
                                                             [](oracle::Session&, std::vector<Variant>&) {}, 0),
                     std::logic_error);
    }
    auto db = oracle::Database::open(QStringLiteral(":memory:"));
    EXPECT_NO_THROW(korvel::database::registerStandIns(*db));
    EXPECT_NO_THROW(korvel::database::registerStandIns(*db));
    // After the second registration the routine can still be found by its name.
    EXPECT_NE(db->registry().find(QStringLiteral("KORVEL_MAT.F_FATOR_CONVERSAO_COMPRA")), nullptr);
}

} // namespace

// The purchase factor the item editor and the XML import read: one body for both.
TEST_F(StandIns, PurchaseFactorOfAMaterialsUnit) {
    // KG is the material's own unit, which has the factor 1. The rows that follow give each other
    // unit a different source for its factor.
    s.execute(QStringLiteral("INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, ATIVO) VALUES (88001, 'Teste', 'KG', 1)"));
    // Both factors are filled, and the purchase factor 25 must win over the general 20.
    s.execute(QStringLiteral("INSERT INTO KORVEL_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO, FATOR_CONVERSAO_COMPRA) "
                             "VALUES (88001, 'CX', 20, 25)"));
    // Without a purchase factor the general one is used, here 50.
    s.execute(QStringLiteral("INSERT INTO KORVEL_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO, FATOR_CONVERSAO_COMPRA) "
                             "VALUES (88001, 'SC', 50, NULL)"));
    // Zero does not count as a factor: with both at 0 the function answers 1.
    s.execute(QStringLiteral("INSERT INTO KORVEL_MAT.CONVERSAO_UNIDADE (CODIGO_MATERIAL, UNIDADE_MEDIDA_CONVERSAO, FATOR_CONVERSAO, FATOR_CONVERSAO_COMPRA) "
                             "VALUES (88001, 'FD', 0, 0)"));
    // PT has no row in CONVERSAO_UNIDADE; its factor 4 comes from this second table.
    s.execute(QStringLiteral("INSERT INTO KORVEL_MAT.MATERIAL_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (88001, 'PT', 4)"));
    struct Caso {
        const char* unidade;
        double fator;
    };
    // LT has no row in either table and falls back to 1.
    for (const Caso& c : {Caso{"KG", 1}, Caso{"kg", 1}, Caso{"CX", 25}, Caso{"SC", 50}, Caso{"PT", 4}, Caso{"FD", 1}, Caso{"LT", 1}}) {
        // Adds the unit to any failure inside the loop, which would otherwise not tell the cases
        // apart.
        SCOPED_TRACE(c.unidade);
        EXPECT_DOUBLE_EQ(s.selectValue(QStringLiteral("SELECT KORVEL_MAT.F_FATOR_CONVERSAO_COMPRA(:M, :U) FATOR_CONVERSAO FROM DUAL"),
                                       {{QStringLiteral("M"), 88001}, {QStringLiteral("U"), QString::fromLatin1(c.unidade)}})
                             .AsFloat(),
                         c.fator);
    }
}

namespace {

// The module regenerates an issued NF-e with the flag 1 only; another flag is told as the
// caller's fault, naming what it passed, and changes nothing.
TEST_F(StandIns, TheNfeGenerationTakesOnlyTheRegenerationFlag) {
    // The flag passed and the way the error message is expected to spell it.
    struct Caso {
        Variant flag;
        const char* recebido;
    };
    // The number 0.0 is reported as "0", without decimals, and a null as "nulo".
    for (const Caso& c : {Caso{0.0, "0"}, Caso{2.0, "2"}, Caso{Variant::Null(), "nulo"}}) {
        SCOPED_TRACE(c.recebido);
        try {
            call(s, "KORVEL_NFE.PKG_NOTA_FISCAL.GERAR_NFE", {1.0, QStringLiteral("ES"), c.flag});
            ADD_FAILURE() << "a flag other than 1 went through";
        } catch (const oracle::OracleError& e) {
            EXPECT_EQ(e.code(), 20003);
            // The whole message is compared, including the ORA prefix that message() carries, so
            // both the position of the argument and the value received are checked.
            EXPECT_EQ(e.message(), QStringLiteral("ORA-20003: GERAR_NFE: o terceiro argumento deve ser 1 (regeneração); recebido: ")
                                       + QLatin1String(c.recebido));
        }
    }
}

} // namespace
