// The schema and demo scripts: they split into statements, load into a fresh engine, and the demo
// data set is consistent; session-private tables stay private.
#include "database/database.h"
#include "platform/core/datetime.h"
#include "platform/oracle/engine.h"
#include "test_support.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>

using korvel::Variant;
using korvel::database::createFreshDatabase;
using korvel::database::splitScript;

namespace {

// Options by value: designated initializers that leave members out make GCC 12 warn.
korvel::database::FreshDatabaseOptions opcoes(bool demo, std::optional<korvel::TDateTime> day = std::nullopt,
                                              const QString& user = QStringLiteral("KORVEL")) {
    // Members not assigned here keep the defaults of FreshDatabaseOptions. A day left out stays
    // nullopt, so a test passes one when it needs a fixed date.
    korvel::database::FreshDatabaseOptions o;
    o.demo = demo;
    o.sysdate = day;
    o.user = user;
    return o;
}

// Each case pairs a script with the exact list splitScript must return, so both the cut points and
// the trimmed text are checked. A plain statement loses its closing semicolon, while a PL/SQL
// block keeps the one after END because it belongs to the block.
TEST(SplitScript, EndsStatementsOnlyOutsideQuotesAndComments) {
    struct Case {
        const char* script;
        QStringList statements;
    };
    // The block cases hold the hardest rule: from DECLARE or BEGIN on, semicolons stop ending
    // statements, and a slash alone on its line closes the block, with spaces around it allowed.
    // The end of the script closes a last block too. BEGIN counts only as a word of its own at the
    // start of a statement, so neither 'BEGIN; x' in quotes nor the column begin_date opens a
    // block. Comments before a statement are dropped, but one inside a block stays in its text.
    const Case cases[] = {
        {"CREATE TABLE A (X NUMBER);\nCREATE TABLE B (Y NUMBER)\n;\n", {"CREATE TABLE A (X NUMBER)", "CREATE TABLE B (Y NUMBER)"}},
        {"INSERT INTO A VALUES ('x;y');", {"INSERT INTO A VALUES ('x;y')"}},
        {"INSERT INTO A VALUES ('it''s; ok');", {"INSERT INTO A VALUES ('it''s; ok')"}},
        {"-- a comment; with a semicolon\nSELECT 1 FROM DUAL;", {"SELECT 1 FROM DUAL"}},
        {"/* block; comment */ SELECT 2 FROM DUAL;\n-- trailing comment\n", {"SELECT 2 FROM DUAL"}},
        {"SELECT 3 FROM DUAL", {"SELECT 3 FROM DUAL"}},
        {";;\n  ;", {}},
        {"UPDATE A SET X = 1;\n-- the block\nDECLARE\n  n NUMBER;\nBEGIN\n  n := 1;\n  UPDATE A SET X = n; -- x\nEND;\n/\nSELECT 4 FROM DUAL;\n",
         {"UPDATE A SET X = 1", "DECLARE\n  n NUMBER;\nBEGIN\n  n := 1;\n  UPDATE A SET X = n; -- x\nEND;", "SELECT 4 FROM DUAL"}},
        {"begin\n  null;\nend;\n  /  \nbegin null; end;", {"begin\n  null;\nend;", "begin null; end;"}},
        {"INSERT INTO A VALUES ('BEGIN; x');\nSELECT begin_date FROM A;", {"INSERT INTO A VALUES ('BEGIN; x')", "SELECT begin_date FROM A"}},
    };
    // EXPECT rather than ASSERT lets the remaining cases run after a mismatch, and the script
    // itself is printed as the label of the failing case.
    for (const Case& c : cases)
        EXPECT_EQ(splitScript(QString::fromUtf8(c.script)), c.statements) << c.script;
}

// Every table the framework reads, with a few of its columns, answers a query on a fresh database.
TEST(Schema, LoadsIntoAFreshEngineWithEveryTableTheFrameworkReads) {
    // Default options are used here, and the queries check names, not data. A table may be empty
    // and still pass.
    auto fresh = createFreshDatabase();
    oracle::Session& s = *fresh.session;
    const char* queries[] = {
        "SELECT NAME, C_VALUE, N_VALUE FROM KORVEL.KORVEL_SESSION",
        "SELECT ATIVA_LOG_AUDITORIA, ATIVA_NOTA_ENTRADA_UNIFICADA, IMPRIME_NOTA_ENTRADA, DATA_SISTEMA_CUSTO_NE, "
        "CALCULO_FATURAMENTO, CODIGO_PAIS_EMPRESA, MOEDA_NACIONAL, INICIO_IMPOSTO_ENTRADA_AUTO, "
        "VALIDA_SITUACAO_NE_FECHAMENTO, GERAR_ITEM_ENTRADA, PLANO_CONTAS_UNIFICADO, APROVACAO_PAGAMENTO, "
        "VERSAO_CONTROLE_ESTOQUE, COMPRA_GRADE, UTILIZA_FECHAMENTO_FIN_FRETE, INSERE_TITULO_AUTOMATICO_NF, "
        "UTILIZA_MATERIAL_FORNECEDOR, VALIDAR_CNPJ_CPF, RECIBO_TITULO_PAGAR, IMPRIME_RECIBO_PAGAR, UTILIZA_ACADEMICO, "
        "UTILIZA_REPLICACAO_DADOS, MOEDA_ESTRANGEIRA1, MOEDA_ESTRANGEIRA2, CONTA_MOEDA_INTERNACIONAL, MASCARA_CNPJ, "
        "MASCARA_CPF, IMPRIME_DUPLICATA, INICIO_NOVA_DEV_FINANCEIRA, INICIO_BAIXA_OC_FECHAMENTO, CALCULO_MORA, "
        "CALCULO_MULTA, IMPRIME_CERTIFICADO_INSPECAO, IMPRIME_GUIA_TRANSITO, CODIGO_FUNCAO_MOTORISTA, RECUPERA_IPI "
        "FROM KORVEL.CONFIG_KORVEL",
        "SELECT CHAVE, NUMERO, DATA, CARACTER FROM KORVEL.CLAUSULA_IN",
        "SELECT USUARIO, DATA, FORM, ACTION, OBSERVACAO FROM KORVEL.LOG_KORVEL",
        "SELECT UPPER(MIN(NAME)) NAME FROM KORVEL.PARAMETERS",
        "SELECT USUARIO, PROGRAMA, NO_INSERT, NO_UPDATE, NO_DELETE FROM KORVEL.DIREITO_TELA",
        "SELECT CODIGO_ERRO, MENSAGEM FROM KORVEL.MENSAGEM_ERRO",
        "SELECT CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE, LOGOTIPO FROM KORVEL_FIS.EMPRESA",
        "SELECT CODIGO_EMPRESA, CODIGO_EMPRESA_FILIAL FROM KORVEL_FIS.FILIAL",
        "SELECT CODIGO_SITUACAO_TRIBUTARIA, DIFERIMENTO FROM KORVEL_FIS.SITUACAO_TRIBUTARIA",
        "SELECT CODIGO_EMPRESA, DATA, CHAVE, ESPECIE, DOCUMENTO, DESCRICAO_ERRO FROM KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO",
        "SELECT ID_ENTIDADE, ATIVA FROM KORVEL_VEN.ENTIDADE",
        "SELECT A.NOME, A.URL, R.NOME_RECURSO FROM KORVEL_MAT.INTEGRACAO_API A, KORVEL_MAT.INTEGRACAO_RECURSO R "
        "WHERE A.ID_INTEGRACAO_API = R.ID_INTEGRACAO_API",
        "SELECT ID_INTEGRACAO_LOG, JSON_ENVIO FROM KORVEL_MAT.INTEGRACAO_LOG",
        "SELECT CODIGO_FORNECEDOR, CGC FROM KORVEL_MAT.FORNECEDOR",
        "SELECT CODIGO_MATERIAL, NOME FROM KORVEL_MAT.MATERIAL",
        "SELECT OPERACAO_ST_DIEF, OPERACAO_ST_DIEF_SEM FROM KORVEL_MAT.NATUREZA_OPERACAO WHERE TIPO_NATUREZA IN ('DE','FE')",
        "SELECT N.CODIGO_INDICE, I.DESCONTO_NOTA, I.DESPESAS_ACESSORIAS, I.VALOR_TOTAL FROM KORVEL_MAT.ITEM_ENTRADA I, "
        "KORVEL_MAT.NOTA_ENTRADA N WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA",
        "SELECT USERNAME, CTE_PERMITIR_FATURAR FROM KORVEL_RH.FUNCIONARIO",
        "SELECT ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO FROM KORVEL_FIN.HOMOLOGACAO_BOLETO",
        "SELECT CODIGO_EMPRESA, NUMERO_TITULO FROM KORVEL_FIN.LIBERACAO_VENCIMENTO_PAGAR",
    };
    // A query that throws becomes a recorded failure with its SQL and the engine's message, and
    // the loop goes on. One run therefore lists all the missing tables and columns instead of
    // stopping at the first.
    for (const char* sql : queries) {
        try {
            auto stmt = s.prepare(QString::fromUtf8(sql));
            stmt->execute();
            // Rows are fetched to the end and thrown away, so an error that shows up only while
            // stepping is caught as well as one from prepare or execute.
            while (stmt->next()) {
            }
        } catch (const std::exception& e) {
            ADD_FAILURE() << sql << "\n" << e.what();
        }
    }
    // Keys come from the sequences, starting above the demo rows.
    EXPECT_EQ(s.selectValue(QStringLiteral("SELECT KORVEL_MAT.SQ_NOTA_ENTRADA.NEXTVAL SEQUENCIAL FROM DUAL")).AsInteger(), 1000);
    // The second draw must follow the first by one, which shows that the sequence moved on and did
    // not just return its start value again.
    EXPECT_EQ(s.selectValue(QStringLiteral("SELECT KORVEL_MAT.SQ_NOTA_ENTRADA.NEXTVAL SEQUENCIAL FROM DUAL")).AsInteger(), 1001);
}

// Checks the type in two places: what the statement reports for a column, and what kind of Variant
// the value arrives in. SQLite has no date storage class of its own, so a Date result has to come
// from the type the schema declares.
TEST(Schema, DeclaredTypesComeBackAsDatesNumbersAndTexts) {
    // The demo data is needed because the test reads a row of CONFIG_KORVEL.
    auto fresh = createFreshDatabase(opcoes(true));
    auto stmt = fresh.session->prepare(QStringLiteral(
        "SELECT DATA_SISTEMA_CUSTO_NE, CODIGO_PAIS_EMPRESA, CALCULO_FATURAMENTO FROM KORVEL.CONFIG_KORVEL"));
    stmt->execute();
    // ASSERT stops the test when there is no row, since the value checks below would have nothing
    // to read.
    ASSERT_TRUE(stmt->next());
    EXPECT_EQ(stmt->column(0).type, oracle::ColumnType::Date);
    EXPECT_EQ(stmt->column(1).type, oracle::ColumnType::Number);
    EXPECT_EQ(stmt->column(2).type, oracle::ColumnType::Text);
    EXPECT_EQ(stmt->value(0).type(), Variant::Type::Date);
    EXPECT_EQ(stmt->value(1).AsInteger(), 1058);
    EXPECT_EQ(stmt->value(2).AsString(), QStringLiteral("METODO_A"));
}

// Check digits of a CNPJ (14 digits) or a CPF (11 digits).
bool validTaxNumber(const QString& number) {
    // Computes one check digit: the weighted sum of the first count digits modulo 11, where a
    // remainder of 0 or 1 gives 0 and any other gives 11 minus the remainder. The result is thus a
    // single digit. For the CPF 12345678909 the first sum is 210, remainder 1, digit 0; the second
    // sum is 255, remainder 2, digit 9.
    auto digit = [&](int count, const std::vector<int>& weights) {
        int sum = 0;
        // The weights must hold at least count entries, as they are indexed in step with the
        // digits. The callers below pass 12 and 13 for a CNPJ, 9 and 10 for a CPF, each with a
        // list of that length.
        for (int i = 0; i < count; ++i)
            sum += number[i].digitValue() * weights[i];
        return sum % 11 < 2 ? 0 : 11 - sum % 11;
    };
    if (number.size() == 14) {
        // The second check digit also covers the first one, so its list is one weight longer.
        // Dropping the leading weight gives the list for the first digit: 13 weights become 12,
        // starting at 5.
        const std::vector<int> w2 = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
        const std::vector<int> w1(w2.begin() + 1, w2.end());
        return digit(12, w1) == number[12].digitValue() && digit(13, w2) == number[13].digitValue();
    }
    if (number.size() == 11) {
        // The same scheme for a CPF: ten weights from 11 down to 2 for the second digit, and the
        // nine from 10 down to 2 for the first.
        const std::vector<int> w2 = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
        const std::vector<int> w1(w2.begin() + 1, w2.end());
        return digit(9, w1) == number[9].digitValue() && digit(10, w2) == number[10].digitValue();
    }
    // Any other length is refused, which includes an empty text and a number stored with its dots
    // and dashes.
    return false;
}

// Checks the demo data in three steps: the rows that other tests and screens name, the links
// between tables, and the check digits of the tax numbers. Sizes are mostly lower bounds, so
// adding demo rows does not break the test.
TEST(DemoData, LoadsOnTopOfTheSchemaAndHoldsTogether) {
    auto fresh = createFreshDatabase(opcoes(true));
    oracle::Session& s = *fresh.session;
    // Shortens the many checks that read a single number; it uses the session s, so it is valid
    // only while fresh lives.
    auto count = [&](const char* sql) { return s.selectValue(QString::fromUtf8(sql)).AsInteger(); };

    EXPECT_EQ(count("SELECT COUNT(*) FROM KORVEL.CONFIG_KORVEL"), 1);
    EXPECT_EQ(s.selectValue(QStringLiteral("select UPPER(min(name)) NAME from KORVEL.parameters")).AsString(),
              QStringLiteral("SERRA DOURADA"));
    EXPECT_EQ(s.selectValue(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1")).AsString(),
              QStringLiteral("Frigorífico Serra Dourada Ltda"));
    // Company 1 is left out of the count, so the two rows asked for are real branches and not the
    // company listed under itself.
    EXPECT_GE(count("SELECT COUNT(*) FROM KORVEL_FIS.FILIAL WHERE CODIGO_EMPRESA = 1 AND CODIGO_EMPRESA_FILIAL <> 1"), 2);
    EXPECT_GE(count("SELECT COUNT(*) FROM KORVEL_MAT.FORNECEDOR"), 5);
    EXPECT_GE(count("SELECT COUNT(*) FROM KORVEL_MAT.MATERIAL"), 5);
    EXPECT_GE(count("SELECT COUNT(*) FROM KORVEL_RH.FUNCIONARIO"), 3);

    // Every branch, supplier and employee points at a row that exists.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KORVEL_FIS.FILIAL F WHERE NOT EXISTS "
                    "(SELECT 1 FROM KORVEL_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = F.CODIGO_EMPRESA_FILIAL)"), 0);
    // These queries count orphans, so zero is the passing result. A row whose key is NULL counts
    // as an orphan too, because a comparison with NULL is not true and NOT EXISTS then holds.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KORVEL_MAT.FORNECEDOR F WHERE NOT EXISTS "
                    "(SELECT 1 FROM KORVEL_VEN.ENTIDADE E WHERE E.ID_ENTIDADE = F.ID_ENTIDADE)"), 0);
    // The link for an employee is by user name: each one needs at least one row of screen rights
    // in DIREITO_TELA.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KORVEL_RH.FUNCIONARIO F WHERE NOT EXISTS "
                    "(SELECT 1 FROM KORVEL.DIREITO_TELA D WHERE D.USUARIO = F.USERNAME)"), 0);

    // Every tax number carries valid check digits; a party abroad has none.
    const char* numbers[] = {"SELECT CGC FROM KORVEL_FIS.EMPRESA", "SELECT CGC FROM KORVEL_MAT.FORNECEDOR",
                             "SELECT CPF_CNPJ FROM KORVEL_VEN.ENTIDADE WHERE NVL(UF, ' ') <> 'EX'"};
    // Covers the rows that the third query above leaves out. The NVL in that query matters: a
    // party with a NULL state would otherwise drop out of the check, since NULL <> 'EX' is not
    // true.
    EXPECT_EQ(count("SELECT COUNT(*) FROM KORVEL_VEN.ENTIDADE WHERE UF = 'EX' AND CPF_CNPJ IS NOT NULL"), 0);
    // Counts the numbers looked at. Without it the loop would pass on empty tables, having checked
    // nothing.
    int checked = 0;
    for (const char* sql : numbers) {
        auto stmt = s.prepare(QString::fromUtf8(sql));
        stmt->execute();
        while (stmt->next()) {
            // The message names the query and the number, so a bad demo row can be found from the
            // test output alone.
            EXPECT_TRUE(validTaxNumber(stmt->value(0).AsString())) << sql << ": " << stmt->value(0).AsString().toStdString();
            ++checked;
        }
    }
    EXPECT_GE(checked, 15);
}

// Key lists, inconsistencies and session parameters belong to the session that wrote them: another
// session neither sees nor deletes them, and a commit keeps them.
TEST(Schema, TemporaryTablesArePrivateToTheirSession) {
    auto fresh = createFreshDatabase();
    // A second session on the same database, not on a second database; separation between
    // databases would hide a table that is shared by mistake.
    auto other = fresh.database->openSession(QStringLiteral("CARLOS.LIMA"));
    oracle::Session& mine = *fresh.session;
    // Each case holds a statement that writes one row, one that counts it and one that removes it.
    // The count must start at zero for both sessions, so the three cases use three different
    // tables.
    struct Case {
        const char* insert;
        const char* count;
        const char* clear;
    };
    const Case cases[] = {
        {"INSERT INTO KORVEL.CLAUSULA_IN ( CHAVE , NUMERO ) VALUES ( 3 , 4711 )",
         "SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 3", "DELETE KORVEL.CLAUSULA_IN WHERE CHAVE = 3"},
        {"INSERT INTO KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO (CODIGO_EMPRESA, ESPECIE) VALUES (1, 'NFE')",
         "SELECT COUNT(*) FROM KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO", "DELETE KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO"},
        {"INSERT INTO KORVEL.KORVEL_SESSION (NAME, C_VALUE, N_VALUE) VALUES ('*BDE*PASSWORD', 'segredo', 1)",
         "SELECT COUNT(*) FROM KORVEL.KORVEL_SESSION", "delete korvel.korvel_session where name like '*BDE*%'"},
    };
    for (const Case& c : cases) {
        mine.execute(QString::fromUtf8(c.insert));
        // The commit has two effects to rule out: making the row visible to the other session, and
        // emptying the table at the end of the transaction. The checks below cover both.
        mine.commit();
        EXPECT_EQ(other->selectValue(QString::fromUtf8(c.count)).AsInteger(), 0) << c.insert;
        // The delete matches the same row by its condition, yet it runs in the other session. The
        // count of 1 that follows shows it touched nothing of this session's.
        other->execute(QString::fromUtf8(c.clear));
        other->commit();
        EXPECT_EQ(mine.selectValue(QString::fromUtf8(c.count)).AsInteger(), 1) << c.insert;
        mine.execute(QString::fromUtf8(c.clear));
        // The owner's own delete does remove the row, so the count of 1 before it was not a row
        // stuck in the table.
        EXPECT_EQ(mine.selectValue(QString::fromUtf8(c.count)).AsInteger(), 0) << c.insert;
    }
}

// Seeds one row through the helper and reads it back with a bound key, on a schema without demo
// rows. The null Variant checks that a column can be named and still be given no value.
TEST(FreshDatabase, SeedsRowsThroughInsertRow) {
    auto fresh = createFreshDatabase();
    korvel::database::insertRow(*fresh.session, QStringLiteral("KORVEL_FIS.EMPRESA"),
                                {{QStringLiteral("CODIGO_EMPRESA"), 7},
                                 {QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("Curtume Pantanal Ltda")},
                                 {QStringLiteral("RAMO_ATIVIDADE"), Variant()}});
    EXPECT_EQ(fresh.session->selectValue(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = :e"),
                                         {{QStringLiteral("e"), 7}}).AsString(),
              QStringLiteral("Curtume Pantanal Ltda"));
    // Each fresh database is its own: the row is not in the next one.
    auto next = createFreshDatabase();
    // The first database is still open at this point, so a shared store would show its row here as
    // a count of 1.
    EXPECT_EQ(next.session->selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.EMPRESA")).AsInteger(), 0);
}

// Everything the file holds, read under the engine: each object's definition and every table's
// rows in storage order (the engine's own catalogue tables too), so two databases compare whole.
std::map<QString, QStringList> contentsOf(oracle::Database& db) {
    // Keys carry a prefix, "object " for definitions and "rows " for contents, so a table has one
    // entry of each kind and the two cannot collide.
    std::map<QString, QStringList> out;
    // This is the engine's own SQLite connection, used to read past the Oracle layer. It is
    // borrowed: the function finalizes its statements but does not close the handle.
    sqlite3* h = db.handle();
    QStringList tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
        QStringList row;
        // The sql column is NULL for the indexes SQLite makes itself, and fromUtf8 turns a null
        // pointer into an empty string, so those objects compare by type, name and table.
        for (int i = 0; i < 4; ++i)
            row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i)));
        out[QStringLiteral("object ") + row[1]] << row.join(QLatin1Char('|'));
        // Table names are collected first and their rows are read after this statement is
        // finalized, which lets the one statement pointer be used again.
        if (row[0] == QLatin1String("table"))
            tables << row[1];
    }
    sqlite3_finalize(st);
    for (const QString& t : tables) {
        // Taking the reference creates the entry even when the table has no rows, so an empty
        // table still counts in the size of the map and can be told from a missing one.
        QStringList& rows = out[QStringLiteral("rows ") + t];
        // The name goes in double quotes because the stored names contain dots and dollar signs,
        // such as KORVEL_MAT.NOTA_ENTRADA and KRV$SEQUENCES. Ordering by rowid makes two databases
        // differ if the same rows were inserted in another order.
        const QByteArray sql = QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(t).toUtf8();
        if (sqlite3_prepare_v2(h, sql.constData(), -1, &st, nullptr) != SQLITE_OK) {   // WITHOUT ROWID
            sqlite3_finalize(st);
            // Such a table has no rowid to sort by, so it is read in the order SQLite scans it.
            // The failed prepare left a null statement, and finalizing that does nothing.
            sqlite3_prepare_v2(h, QStringLiteral("SELECT * FROM \"%1\"").arg(t).toUtf8().constData(), -1, &st, nullptr);
        }
        while (sqlite3_step(st) == SQLITE_ROW) {
            QStringList row;
            // The type is asked for before the text, since reading text may convert the value. The
            // "<null>" mark keeps a NULL apart from an empty string, which would otherwise join to
            // the same line.
            for (int i = 0; i < sqlite3_column_count(st); ++i)
                row << (sqlite3_column_type(st, i) == SQLITE_NULL
                            ? QStringLiteral("<null>")
                            : QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))));
            rows << row.join(QLatin1Char('|'));
        }
        sqlite3_finalize(st);
        // The planner's statistics are written in the order SQLite walks its schema's hash.
        if (t == QLatin1String("sqlite_stat1"))
            rows.sort();
    }
    return out;
}

QStringList sequenceNames(oracle::Database& db) {
    QStringList names;
    sqlite3_stmt* st = nullptr;
    // Sorted by name, so lists taken from different databases can be compared directly. The query
    // goes through the raw handle, like contentsOf, because this is a table of the engine's
    // catalogue.
    sqlite3_prepare_v2(db.handle(), "SELECT SEQUENCE_NAME FROM \"KRV$SEQUENCES\" ORDER BY 1", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return names;
}

// A test's database is a copy of an image the test program built once: it must be the database the
// scripts build, with the engine's catalogue, sequences and stand-ins working on it, and nothing of
// another copy's work.
TEST(FreshDatabase, ACopyOfTheImageIsTheDatabaseTheScriptsBuild) {
    using korvel::database::buildFreshDatabase;
    // The same fixed moment, 09:36 on 15 January 2026, goes to all the databases, so nothing the
    // scripts derive from SYSDATE can differ between them. The fraction 0.4 of a day also shows
    // that the time part survives.
    const korvel::TDateTime day = korvel::EncodeDate(2026, 1, 15) + 0.4;
    const QString folder = korvel::test::freshTempDir(QStringLiteral("image_copy"));
    for (const bool demo : {false, true}) {
        SCOPED_TRACE(demo ? "demo" : "schema");
        // This one is the reference, built by running the scripts. The copy in memory and the new
        // file are both measured against it.
        auto built = buildFreshDatabase(opcoes(demo, day));
        auto copied = createFreshDatabase(opcoes(demo, day));
        EXPECT_EQ(copied.session->sysdate(), day);
        // A new file is written from the same image.
        const QString path = folder + (demo ? QStringLiteral("/demo.db") : QStringLiteral("/schema.db"));
        auto file = korvel::database::openDatabase(path, demo, day);
        // An existing file would be opened with whatever it holds, so the comparison makes sense
        // only for one created just now.
        ASSERT_TRUE(file.created);
        auto fileSession = file.database->openSession();
        // Drawn values live in the engine until they are written out; compare what each holds.
        const QStringList sequences = sequenceNames(*built.database);
        // Rules out an empty or nearly empty list, with which the loop below would agree without
        // comparing much.
        ASSERT_GT(sequences.size(), 20);
        ASSERT_EQ(sequenceNames(*copied.database), sequences);
        ASSERT_EQ(sequenceNames(*file.database), sequences);
        for (const QString& seq : sequences) {
            // Each database gives exactly one value per sequence, so all of them stay in step. The
            // draws use up a value, which is fine because the contents compared later leave out
            // the sequence table.
            const QString next = QStringLiteral("SELECT %1.NEXTVAL FROM DUAL").arg(seq);
            const QString expected = built.session->selectValue(next).AsString();
            ASSERT_EQ(copied.session->selectValue(next).AsString(), expected) << seq.toStdString();
            ASSERT_EQ(fileSession->selectValue(next).AsString(), expected) << seq.toStdString();
        }
        // The sequences' table of a database in memory is not kept up to date with what was
        // drawn: their next values, above, are what must agree.
        auto expected = contentsOf(*built.database);
        // Erasing must remove exactly one entry. If the table had another name, this would fail
        // here instead of leaving a confusing difference below.
        ASSERT_EQ(expected.erase(QStringLiteral("rows KRV$SEQUENCES")), 1u);
        // contentsOf ignores SQLite errors while reading, so a large minimum makes sure there is
        // something to compare.
        ASSERT_GT(expected.size(), 300u);
        if (demo) {
            EXPECT_GT(expected.at(QStringLiteral("rows KORVEL_MAT.NOTA_ENTRADA")).size(), 30);
        }
        for (oracle::Database* db : {copied.database.get(), file.database.get()}) {
            // Tells the two passes apart by address; the file needs one exception that the copy in
            // memory does not.
            const bool onFile = db == file.database.get();
            SCOPED_TRACE(onFile ? "file" : "memory");
            auto actual = contentsOf(*db);
            actual.erase(QStringLiteral("rows KRV$SEQUENCES"));
            // A file opened without the planner's statistics gathers them.
            if (onFile && !demo) {
                // Only the actual side is trimmed. The sizes can then agree only if the schema
                // built by the scripts has no such table, while with demo data the statistics are
                // compared like any other table.
                actual.erase(QStringLiteral("object sqlite_stat1"));
                actual.erase(QStringLiteral("rows sqlite_stat1"));
            }
            // Equal sizes together with each expected name being found below mean the two sets of
            // names are the same, so an extra object in the copy is noticed too.
            EXPECT_EQ(actual.size(), expected.size());
            for (const auto& [name, rows] : expected) {
                auto it = actual.find(name);
                // ASSERT is needed before the iterator is used, since a missing name gives end().
                ASSERT_NE(it, actual.end()) << name.toStdString();
                EXPECT_EQ(it->second.join(QLatin1Char('\n')).toStdString(), rows.join(QLatin1Char('\n')).toStdString()) << name.toStdString();
            }
        }
        // The engine knows the copy's tables, views and temporary tables, and the stand-ins answer.
        for (oracle::Session* s : {copied.session.get(), fileSession.get()}) {
            EXPECT_EQ(s->selectValue(QStringLiteral("SELECT NVL(KORVEL.pkg_korvel.get_NO_DELETE,0) FROM DUAL")).AsInteger(), 0);
            // Runs after the comparison, so changing session state cannot affect it. Company 2 is
            // accepted with the bare schema as well, where EMPRESA has no rows.
            s->execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(2); END;"));
            EXPECT_EQ(s->currentCompany().AsInteger(), 2);
            EXPECT_EQ(s->selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.EMPRESA")).AsInteger(), demo ? 5 : 0);
        }
    }
}

// Changes one copy in several ways, both committed and left open, then takes new copies and looks
// for traces of them. At the end it takes an image of the changed copy itself, to show that there
// the committed changes do carry over.
TEST(FreshDatabase, ACopysChangesNeverReachTheNextCopy) {
    const QString key = QStringLiteral("SELECT KORVEL_MAT.SQ_NOTA_ENTRADA.NEXTVAL FROM DUAL");
    const QString companies = QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.EMPRESA");
    auto first = createFreshDatabase(opcoes(true));
    oracle::Session& a = *first.session;
    // The first key is remembered rather than written as a number, so the test keeps working if
    // the start of the sequence changes.
    const qint64 drawn = a.selectValue(key).AsInteger();
    a.execute(QStringLiteral("DELETE FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = 5"));
    a.execute(QStringLiteral("CREATE TABLE KORVEL.SOBRA (X NUMBER)"));
    a.commit();
    // A second session on the same copy, left in an open transaction.
    auto other = first.database->openSession();
    // Not committed and left pending on purpose: the new copies below are made while this
    // transaction is open, and image() is later tried against it.
    other->execute(QStringLiteral("DELETE FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = 4"));
    // The second draw from the first copy. Its next value is now drawn + 2, which the last check
    // of the test relies on.
    EXPECT_EQ(a.selectValue(key).AsInteger(), drawn + 1);

    auto second = createFreshDatabase(opcoes(true));
    oracle::Session& b = *second.session;
    EXPECT_EQ(b.selectValue(key).AsInteger(), drawn);
    EXPECT_EQ(b.selectValue(companies).AsInteger(), 5);
    // The table was created and committed in the first copy, so an error here proves it is unknown
    // in the second.
    EXPECT_THROW(b.execute(QStringLiteral("INSERT INTO KORVEL.SOBRA VALUES (1)")), oracle::OracleError);
    // Later copies are made ahead while a case works on its own: from the image, not from the
    // copies handed out before, whatever those did meanwhile.
    for (int n = 0; n < 3; ++n) {
        SCOPED_TRACE(n);
        // Removes companies 3, 2 and 1 in turn from the second copy, so it changes again before
        // each new copy is requested.
        b.execute(QStringLiteral("DELETE FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = :c"), {{QStringLiteral("c"), 3 - n}});
        b.commit();
        auto next = createFreshDatabase(opcoes(true));
        // Compares the database pointers, to be sure a new database was handed out and not the one
        // in use.
        EXPECT_NE(next.database, second.database);
        EXPECT_EQ(next.session->selectValue(companies).AsInteger(), 5);
        EXPECT_EQ(next.session->selectValue(key).AsInteger(), drawn);
        EXPECT_THROW(next.session->execute(QStringLiteral("INSERT INTO KORVEL.SOBRA VALUES (1)")), oracle::OracleError);
    }
    // An image is taken only outside transactions: the second session's delete is no part of one.
    EXPECT_THROW(first.database->image(), oracle::OracleError);
    // Ends the open transaction, which both brings back company 4 and lets the image be taken.
    other->rollback();
    auto fromFirst = oracle::Database::openImage(first.database->image());
    auto c = fromFirst->openSession();
    // Of five companies, the committed delete of company 5 counts and the rolled back delete of
    // company 4 does not, which leaves four.
    EXPECT_EQ(c->selectValue(companies).AsInteger(), 4);
    // Two keys were drawn from the first copy, so the image must carry the sequence's position as
    // well as the rows.
    EXPECT_EQ(c->selectValue(key).AsInteger(), drawn + 2);
}

} // namespace

namespace {

// The host's database file: created with the schema and the demo data once, reopened as it is.
TEST(DatabaseFile, IsCreatedWithTheDemoDataOnceAndKeptAfterwards) {
    const QString path = korvel::test::freshTempDir(QStringLiteral("database_file")) + QStringLiteral("/korvel.db");
    {
        // The inner block closes the session and then the database before the file is opened
        // again, so the second open reads what was written to disk.
        auto opened = korvel::database::openDatabase(path, true);
        EXPECT_TRUE(opened.created);
        auto session = opened.database->openSession(QStringLiteral("ANA.SOUZA"));
        EXPECT_EQ(session->selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.EMPRESA")).AsInteger(), 5);
        // Writes a value that differs from the demo data, as a mark. If the scripts ran again on
        // reopening, the mark would be lost.
        session->execute(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET IMPRIME_NOTA_ENTRADA = 'ex_imprime_nota_entrada_celvora'"));
        session->commit();
    }
    auto reopened = korvel::database::openDatabase(path, true);
    // The demo flag is passed again on purpose: for a file that exists it must not lead to a
    // second load. The count of five companies below confirms it from the data.
    EXPECT_FALSE(reopened.created);
    auto session = reopened.database->openSession();
    EXPECT_EQ(session->selectValue(QStringLiteral("SELECT IMPRIME_NOTA_ENTRADA FROM KORVEL.CONFIG_KORVEL")).AsString(),
              QStringLiteral("ex_imprime_nota_entrada_celvora"));
    EXPECT_EQ(session->selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.EMPRESA")).AsInteger(), 5);
    // The stand-ins answer on the reopened file.
    EXPECT_EQ(session->selectValue(QStringLiteral("SELECT NVL(KORVEL.pkg_korvel.get_NO_DELETE,0) FROM DUAL")).AsInteger(), 0);
}

} // namespace

namespace {

// Statements of the framework's global routines, as they are sent, against the demo data set.
TEST(FrameworkStatements, RunOnTheSchemaWithTheDemoData) {
    // The user matters: one of the statements looks up the employee by TRIM(USER), so the session
    // must belong to a user in the demo data.
    auto fresh = createFreshDatabase(opcoes(true, std::nullopt, QStringLiteral("CARLOS.LIMA")));
    oracle::Session& s = *fresh.session;
    s.execute(QStringLiteral("BEGIN KORVEL.SET_NLS_PARAMETERS; END;"));
    // Must come before the cases, as some read the company back through GET_EMPRESA and expect 1.
    // It is bound as the floating value 1.0 and has to return equal to the integer.
    s.execute(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(:empresa); END;"), {{QStringLiteral("empresa"), 1.0}});
    struct Case {
        const char* sql;
        std::vector<std::pair<QString, Variant>> binds;
        Variant first;   // first column of the first row
    };
    // The statements keep their mixed case, table functions and bind names, including the numeric
    // :1, because the engine must take them as sent. In the DECODE case a tax value of 0 selects
    // operacao_st_dief_sem, hence "202". An expected Variant() stands for a column that is NULL.
    const Case cases[] = {
        {"SELECT ativa_log_auditoria FROM KORVEL.CONFIG_KORVEL", {}, 0},
        {"SELECT ATIVA_NOTA_ENTRADA_UNIFICADA FROM KORVEL.CONFIG_KORVEL", {}, 1},
        {"SELECT imprime_nota_entrada FROM KORVEL.CONFIG_KORVEL", {}, "ex_imprime_nota_entrada_tusquel"},
        {"select KORVEL.PKG_KORVEL.Get_Empresa EMPRESA from dual", {}, 1},
        {"SELECT RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA WHERE Codigo_Empresa = :empresa", {{"empresa", 2}},
         "Frigorífico Serra Dourada Ltda - Filial Rio Verde"},
        {"SELECT RAMO_ATIVIDADE FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA", {{"CODIGO_EMPRESA", 1}},
         "Frigorífico - abate de bovinos"},
        {"SELECT LOGOTIPO FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = KORVEL.PKG_KORVEL.GET_EMPRESA", {}, Variant()},
        {"select UPPER(min(name)) NAME from KORVEL.parameters", {}, "SERRA DOURADA"},
        {"SELECT ativa FROM KORVEL_VEN.entidade WHERE id_entidade = :id_entidade", {{"id_entidade", 7}}, 0},
        {"SELECT NVL(cte_permitir_faturar, 1) FROM KORVEL_RH.funcionario WHERE username = TRIM(USER)", {}, 0},
        {"SELECT diferimento FROM KORVEL_FIS.Situacao_Tributaria WHERE codigo_situacao_tributaria = :1", {{"1", "051"}}, 1},
        {"SELECT DECODE(:p_valorImposto, 0, operacao_st_dief_sem, operacao_st_dief) FROM KORVEL_MAT.natureza_operacao "
         "WHERE tipo_natureza IN ('DE','FE') AND codigo_natureza_operacao = :p_codigo_natureza",
         {{"p_valorImposto", 0}, {"p_codigo_natureza", "2.101"}}, "202"},
        {"SELECT COUNT(*) FROM KORVEL_MAT.integracao_api a, KORVEL_MAT.integracao_recurso r "
         "WHERE a.id_integracao_api = r.id_integracao_api AND UPPER(r.nome_recurso) = UPPER(:NomeRecurso) "
         "AND UPPER(a.nome) LIKE '%' || UPPER(:nomeApi) || '%' AND a.url IS NOT NULL",
         {{"NomeRecurso", "Reclassificacao"}, {"nomeApi", "webhook"}}, 0},
        // The companies a user may see read as a view, and still as the table function.
        {"select * from korvel.empresas_permitidas where codigo_empresa = :codigo_empresa", {{"codigo_empresa", 2}}, 2},
        {"SELECT COUNT(*) FROM korvel_fis.empresa e WHERE e.codigo_empresa IN (SELECT ep.codigo_empresa FROM korvel.empresas_permitidas ep)", {},
         5},
        {"SELECT COUNT(*) FROM TABLE(KORVEL.EMPRESAS_PERMITIDAS()) EP WHERE EP.CODIGO_EMPRESA = :CODIGO_EMPRESA", {{"CODIGO_EMPRESA", 1}}, 1},
        {"SELECT COUNT(*) FROM KORVEL_FIN.homologacao_boleto WHERE id_especie_cobranca = :id_especie_cobranca "
         "AND sequencial_conta_corrente = :sequencial_conta_corrente",
         {{"id_especie_cobranca", 1}, {"sequencial_conta_corrente", 1}}, 0},
    };
    for (const Case& c : cases) {
        try {
            // Comparing whole Variants checks the value as it arrives, and DebugText shows what
            // came back when they differ.
            const Variant got = s.selectValue(QString::fromUtf8(c.sql), c.binds);
            EXPECT_EQ(got, c.first) << c.sql << "\n got " << got.DebugText().toStdString();
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.sql << "\n" << e.what();
        }
    }

    // Key lists: the value travels as text and the column's type decides what is stored.
    s.execute(QStringLiteral("INSERT INTO KORVEL.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )"),
              {{QStringLiteral("CHAVE"), 3}, {QStringLiteral("DADOS"), QStringLiteral("4711,5")}});
    // The date is read day first: 05/11/2024 is 5 November, day 45601, whereas month first would
    // give 11 May. Likewise "4711,5" has a decimal comma and is stored as 4711.5.
    s.execute(QStringLiteral("INSERT INTO KORVEL.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )"),
              {{QStringLiteral("CHAVE"), 3}, {QStringLiteral("DADOS"), QStringLiteral("05/11/2024")}});
    // The row written for the date has no NUMERO, and SUM skips it, so the result is the one
    // number stored.
    EXPECT_EQ(s.selectValue(QStringLiteral("SELECT SUM(NUMERO) FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 3")).AsFloat(), 4711.5);
    EXPECT_EQ(s.selectValue(QStringLiteral("SELECT MAX(DATA) FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 3")),
              Variant::FromDate(45601));
    // The delete returns the number of rows it removed: the number row and the date row share key
    // 3.
    EXPECT_EQ(s.execute(QStringLiteral("DELETE KORVEL.CLAUSULA_IN WHERE CHAVE = :Chave"), {{QStringLiteral("Chave"), 3}}), 2);
}

// The item grid's book entries: the accounting value by the taxation type of the item's ICMS and
// IPI codes (taxed when the code has none or is unknown), and the PIS/COFINS credit by the
// hundreds of its credit type, at each edge of the groups.
TEST(Schema, TheItemBookViewsSplitByTaxationTypeAndCreditGroup) {
    auto fresh = createFreshDatabase();
    oracle::Session& s = *fresh.session;
    // Codes 000, 040 and 090 have taxation types 1, 2 and 3, and 060 exists without a type. IPI
    // codes 50, 52 and 99 have the same three types. Codes used below but not listed here, such as
    // ZZZ and 77, are the unknown ones.
    for (const char* sql : {
             "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('000', 1)",
             "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('040', 2)",
             "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('090', 3)",
             "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, CODIGO_TIPO_TRIBUTACAO) VALUES ('060', NULL)",
             "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, CODIGO_TIPO_TRIBUTACAO) VALUES ('50', 1)",
             "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, CODIGO_TIPO_TRIBUTACAO) VALUES ('52', 2)",
             "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, CODIGO_TIPO_TRIBUTACAO) VALUES ('99', 3)",
         })
        s.execute(QString::fromUtf8(sql));
    // Item 1 is taxed: 100 + 10 + 5 + 2 + 3 - 1 = 119, less the ICMS base of 80, leaves 39 as
    // other, and for IPI 100 - 60 leaves 40. Type 2 puts item 2's 50 under exempt, and type 3 puts
    // item 3's full 70 under other despite its base of 70. Item 4 has 30 against a base of 50 and
    // stops at 0 instead of -20. Item 5, with unknown codes, gives 20 - 5 = 15.
    const struct {
        int item;
        const char *total, *ipi, *frete, *despesas, *st, *desconto, *baseIcms, *baseIpi, *cst, *cstIpi, *tipoCredito, *basePis, *baseCofins;
    } itens[] = {
        {1, "100", "10", "5", "2", "3", "1", "80", "60", "000", "50", NULL, "100", "100"},
        {2, "50", NULL, NULL, NULL, NULL, NULL, NULL, NULL, "040", "52", "99", "100", NULL},
        {3, "70", NULL, NULL, NULL, NULL, NULL, "70", NULL, "090", "99", "100", NULL, "100"},
        {4, "30", NULL, NULL, NULL, NULL, NULL, "50", NULL, "060", NULL, "199", "100", "100"},
        {5, "20", NULL, NULL, NULL, NULL, NULL, "5", NULL, "ZZZ", "77", "200", "100", "100"},
        {6, "10", NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "299", "100", "100"},
        {7, "10", NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "300", "100", "100"},
        {8, "10", NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "399", "100", "100"},
        {9, "10", NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "400", "100", "100"},
        {10, "10", NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "-150", "100", "100"},
        {11, "10", NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, "101", "0", NULL},
    };
    // A null pointer becomes a null Variant, so an item can leave a column NULL, which is not the
    // same as "0". Other values travel as text and TO_NUMBER converts them in the insert.
    auto valor = [](const char* v) { return v ? Variant(QString::fromLatin1(v)) : Variant(); };
    // Credit types 100 and 199 land in MI, 200 and 299 in NT, 300 and 399 in EX, and item 1
    // without a type also goes to MI. Types 99, 400 and -150 belong to no group and show zeros
    // throughout. Item 3 keeps its PIS value although its PIS base is NULL and shows as 0. Item 11
    // has a PIS base of 0 and no COFINS base, so it yields no row at all.
    for (const auto& i : itens) {
        // All items belong to note 1 and get the same PIS and COFINS values, 1.65 and 7.6, so a
        // result line shows directly which group the view chose.
        s.execute(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, VALOR_TOTAL, VALOR_IPI,"
                                 " VALOR_FRETE, DESPESAS_ACESSORIAS, VALOR_ICMS_ST, DESCONTO_NOTA, BASE_CALCULO_ICMS, BASE_CALCULO_IPI,"
                                 " CODIGO_SITUACAO_TRIBUTARIA, SITUACAO_TRIBUTARIA_IPI, CODIGO_TIPO_CREDITO, BASE_CALCULO_PIS, BASE_CALCULO_COFINS,"
                                 " VALOR_PIS_NFE, VALOR_COFINS_NFE) VALUES (:ITEM, 1, TO_NUMBER(:T), TO_NUMBER(:IPI), TO_NUMBER(:F), TO_NUMBER(:D),"
                                 " TO_NUMBER(:ST), TO_NUMBER(:DESC), TO_NUMBER(:BI), TO_NUMBER(:BIPI), :CST, :CSTIPI, TO_NUMBER(:TC), TO_NUMBER(:BP),"
                                 " TO_NUMBER(:BC), 1.65, 7.6)"),
                  {{"ITEM", i.item}, {"T", valor(i.total)}, {"IPI", valor(i.ipi)}, {"F", valor(i.frete)}, {"D", valor(i.despesas)},
                   {"ST", valor(i.st)}, {"DESC", valor(i.desconto)}, {"BI", valor(i.baseIcms)}, {"BIPI", valor(i.baseIpi)},
                   {"CST", valor(i.cst)}, {"CSTIPI", valor(i.cstIpi)}, {"TC", valor(i.tipoCredito)}, {"BP", valor(i.basePis)},
                   {"BC", valor(i.baseCofins)}});
    }
    // Turns a result into one line of text per row, values separated by spaces and NULL shown as
    // "-", so an unexpected NULL is told from 0. The lists are compared in order, which is why the
    // queries sort by item. Numbers appear with a decimal comma, as in 1,65.
    auto linhas = [&s](const char* sql) {
        QStringList out;
        auto st = s.prepare(QString::fromUtf8(sql));
        st->execute();
        while (st->next()) {
            QStringList l;
            for (int c = 0; c < st->columnCount(); ++c) l << (st->value(c).IsNull() ? QStringLiteral("-") : st->value(c).AsString());
            out << l.join(QLatin1Char(' '));
        }
        return out;
    };
    // Item, exempt and other ICMS, exempt and other IPI.
    EXPECT_EQ(linhas("SELECT ID_ITEM_NOTA, VALOR_ICMS_ISENTAS, VALOR_ICMS_OUTRAS, VALOR_IPI_ISENTAS, VALOR_IPI_OUTRAS"
                     " FROM KORVEL_FIS.V_NOTA_ENTRADA_ICMS WHERE ID_ITEM_NOTA <= 6 ORDER BY 1"),
              (QStringList{"1 0 39 0 40", "2 50 0 50 0", "3 0 70 0 70", "4 0 0 0 30", "5 0 15 0 20", "6 0 10 0 10"}));
    // Item, then PIS value and base and COFINS value and base of MI, NT and EX; an item without a base has no row.
    EXPECT_EQ(linhas("SELECT ID_ITEM_NOTA, VALOR_PIS_MI, VALOR_PIS_NT, VALOR_PIS_EX, BASE_PIS_MI, BASE_PIS_NT, BASE_PIS_EX,"
                     " VALOR_COFINS_MI, VALOR_COFINS_NT, VALOR_COFINS_EX, BASE_COFINS_MI, BASE_COFINS_NT, BASE_COFINS_EX"
                     " FROM KORVEL_FIS.V_NOTA_ENTRADA_PIS_COFINS ORDER BY 1"),
              (QStringList{"1 1,65 0 0 100 0 0 7,6 0 0 100 0 0", "2 0 0 0 0 0 0 0 0 0 0 0 0", "3 1,65 0 0 0 0 0 7,6 0 0 100 0 0",
                           "4 1,65 0 0 100 0 0 7,6 0 0 100 0 0", "5 0 1,65 0 0 100 0 0 7,6 0 0 100 0",
                           "6 0 1,65 0 0 100 0 0 7,6 0 0 100 0", "7 0 0 1,65 0 0 100 0 0 7,6 0 0 100",
                           "8 0 0 1,65 0 0 100 0 0 7,6 0 0 100", "9 0 0 0 0 0 0 0 0 0 0 0 0", "10 0 0 0 0 0 0 0 0 0 0 0 0"}));
}

} // namespace
