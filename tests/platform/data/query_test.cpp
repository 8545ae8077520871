// The connection and the query through real SQL on the engine.
#include "engine_fixture.h"

#include "platform/core/exceptions.h"
#include "tests/support/test_support.h"

#include <QFile>
#include <functional>

using namespace korvel;
using korvel::test::EngineFixture;

namespace {

struct Notas : EngineFixture {
    Notas()
    {
        run("CREATE TABLE KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA NUMBER(10) NOT NULL PRIMARY KEY,"
            " NOTA_ENTRADA NUMBER(10), SERIE VARCHAR2(5), ESPECIE VARCHAR2(10), DATA_EMISSAO DATE,"
            " VALOR_TOTAL NUMBER(15,2), SITUACAO VARCHAR2(1))");
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (1, 100, '1', 'NFe', TO_DATE('10/01/2024','DD/MM/YYYY'), 150.5, 'A')");
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (2, 101, '1', 'NF', TO_DATE('11/01/2024','DD/MM/YYYY'), 20, 'F')");
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA VALUES (3, 7, 'U', 'CTe', NULL, NULL, 'A')");
        host->commit();
    }
    // The list query of the invoices with its update object, as a browse form holds it.
    void makeList(TQuery& q, TUpdateSQL& upd)
    {
        q.setObjectName(QStringLiteral("Q_Nota_Entrada"));
        q.SetDatabaseName(QStringLiteral("data_base"));
        q.SQL().Add(QStringLiteral("SELECT /*PRG #1753*/ N.*, DECODE(N.SITUACAO,'A','ABERTA','FECHADA') DESCRICAO_SITUACAO"));
        q.SQL().Add(QStringLiteral("FROM KORVEL_MAT.NOTA_ENTRADA N ORDER BY N.SEQUENCIAL_NOTA_ENTRADA"));
        q.SetCachedUpdates(true);
        upd.ModifySQL().Add(QStringLiteral("UPDATE /*PRG #1753*/ KORVEL_MAT.NOTA_ENTRADA SET NOTA_ENTRADA = :NOTA_ENTRADA,"));
        upd.ModifySQL().Add(QStringLiteral("  SERIE = :SERIE, VALOR_TOTAL = NVL(:VALOR_TOTAL,0), SITUACAO = :SITUACAO"));
        upd.ModifySQL().Add(QStringLiteral("WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA AND SERIE = :OLD_SERIE"));
        upd.InsertSQL().Add(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, SERIE, SITUACAO)"));
        upd.InsertSQL().Add(QStringLiteral("VALUES (:SEQUENCIAL_NOTA_ENTRADA, :NOTA_ENTRADA, :SERIE, :SITUACAO)"));
        upd.DeleteSQL().Add(QStringLiteral("DELETE KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"));
        q.SetUpdateObject(&upd);
    }
};


TEST_F(Notas, QueryByNameWithParamsAndTypedFields)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("DATA_BASE")); // any case names the same connection
    q.SQL().Add(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA, SERIE, DATA_EMISSAO, VALOR_TOTAL, 'a::b' LIT"));
    q.SQL().Add(QStringLiteral("FROM KORVEL_MAT.NOTA_ENTRADA"));
    q.SQL().Add(QStringLiteral("WHERE SEQUENCIAL_NOTA_ENTRADA = DECODE(:CHAVE,0,SEQUENCIAL_NOTA_ENTRADA,:CHAVE)"));
    q.SQL().Add(QStringLiteral("ORDER BY 1"));
    // A name repeated in the text is one parameter; a colon inside a literal is no parameter.
    ASSERT_EQ(q.ParamCount(), 1);
    EXPECT_EQ(q.Params()[0]->Name(), QStringLiteral("CHAVE"));
    EXPECT_THROW(q.Open(), EDatabaseError); // no value yet
    q.ParamByName(QStringLiteral("chave"))->SetAsInteger(0);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 3);
    EXPECT_EQ(q.FieldByName(QStringLiteral("LIT"))->AsString(), QStringLiteral("a::b"));
    TField* data = q.FieldByName(QStringLiteral("data_emissao"));
    EXPECT_NE(dynamic_cast<TDateTimeField*>(data), nullptr);
    EXPECT_EQ(data->Value().type(), Variant::Type::Date);
    EXPECT_DOUBLE_EQ(data->AsDateTime(), EncodeDate(2024, 1, 10));
    EXPECT_EQ(data->AsString(), QStringLiteral("10/01/2024"));
    EXPECT_NE(dynamic_cast<TStringField*>(q.FieldByName(QStringLiteral("SERIE"))), nullptr);
    EXPECT_NE(dynamic_cast<TFloatField*>(q.FieldByName(QStringLiteral("VALOR_TOTAL"))), nullptr);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat(), 150.5);
    EXPECT_EQ(q.FieldByName(QStringLiteral("VALOR_TOTAL"))->AsString(), QStringLiteral("150,5"));
    EXPECT_EQ(q.FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->AsInteger(), 1);
    QStringList seen;
    while (!q.Eof()) {
        seen << q.FieldByName(QStringLiteral("SERIE"))->AsString() + QLatin1Char('/') + (q.FieldByName(QStringLiteral("VALOR_TOTAL"))->IsNull() ? QStringLiteral("null") : QStringLiteral("v"));
        q.Next();
    }
    EXPECT_EQ(seen, (QStringList{"1/v", "1/v", "U/null"}));
    EXPECT_THROW(q.FieldByName(QStringLiteral("NADA")), EDatabaseError);

    // Another key: closed, reopened with the parameter's new value.
    q.Close();
    q.ParamByName(QStringLiteral("CHAVE"))->SetAsFloat(2);
    q.Open();
    EXPECT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName(QStringLiteral("SERIE"))->Value(), Variant("1"));

    // Changing the text closes the query and keeps the values of parameters whose names stay.
    q.SQL().Add(QStringLiteral(""));
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(q.ParamByName(QStringLiteral("CHAVE"))->AsInteger(), 2);

    TQuery none;
    none.SetDatabaseName(QStringLiteral("Outra"));
    none.SQL().Add(QStringLiteral("SELECT 1 FROM DUAL"));
    EXPECT_THROW(none.Open(), EDatabaseError);
}

TEST_F(Notas, ExecSqlAndEngineErrors)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = :S WHERE SITUACAO = 'A'"));
    q.ParamByName(QStringLiteral("S"))->SetAsString(QStringLiteral("C"));
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 2);
    EXPECT_TRUE(db.InTransaction()); // the session holds the change
    db.Rollback();
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA WHERE SITUACAO = 'C'"), QStringList{"0"});

    q.SQL().SetText(QStringLiteral("SELECT * FROM KORVEL_MAT.NAO_EXISTE"));
    try {
        q.Open();
        FAIL() << "opened a missing table";
    } catch (const EDBEngineError& e) {
        EXPECT_EQ(e.NativeError(), 942);
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("ORA-00942"))) << e.Message().toStdString();
    }
    EXPECT_FALSE(q.Active());
    // A query that returns no rows cannot be opened.
    q.SQL().SetText(QStringLiteral("DELETE KORVEL_MAT.NOTA_ENTRADA WHERE 1 = 0"));
    EXPECT_THROW(q.Open(), EDatabaseError);
}

TEST_F(Notas, TransactionsCommitAndRollBack)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_ENTRADA = :K"));
    EXPECT_FALSE(db.InTransaction());
    db.StartTransaction();
    EXPECT_TRUE(db.InTransaction());
    EXPECT_THROW(db.StartTransaction(), EDatabaseError);
    q.ParamByName(QStringLiteral("K"))->SetAsInteger(1);
    q.ExecSQL();
    db.Commit();
    EXPECT_FALSE(db.InTransaction());
    db.StartTransaction();
    q.ParamByName(QStringLiteral("K"))->SetAsInteger(2);
    q.ExecSQL();
    db.Rollback();
    EXPECT_EQ(rows("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE SITUACAO = 'C'"), QStringList{"1"});
}

TEST_F(Notas, HandleAdoptionAndParameters)
{
    int connects = 0;
    db.AfterConnect = [&](TDatabase*) { ++connects; };
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(db.Handle(), handle);
    // Parameters are replaced only while the connection is closed.
    TStrings lines;
    lines.SetText(QStringLiteral("LANGUAGE=3\nUSER NAME=u1"));
    EXPECT_THROW(db.SetParams(lines), EDatabaseError);
    EXPECT_THROW(db.Params().Add(QStringLiteral("X=1")), EDatabaseError);

    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("SELECT SERIE FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"));
    q.Open();
    // Releasing the handle closes the datasets and leaves the host's session open.
    db.SetHandle(nullptr);
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(q.Active());
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA"), QStringList{"3"});
    db.SetParams(lines);
    EXPECT_EQ(db.Params().Values(QStringLiteral("language")), QStringLiteral("3"));
    db.SetHandle(handle);
    q.Open();
    EXPECT_EQ(q.FieldByName(QStringLiteral("SERIE"))->AsString(), QStringLiteral("1"));
    EXPECT_EQ(connects, 0); // adopting never runs the after-connect steps

    // What is not an engine session is refused; so is nothing.
    int notASession = 0;
    EXPECT_THROW(db.SetHandle(&notASession), EDatabaseError);
    EXPECT_FALSE(db.Connected());
}

TEST(DatabaseOpen, OwnSessionOnTheNamedDatabaseRunsAfterConnect)
{
    const QString dir = test::freshTempDir(QStringLiteral("data_open"));
    const QString path = dir + QStringLiteral("/korvel.db");
    {
        auto engine = oracle::Database::open(path);
        auto s = engine->openSession();
        s->execute("CREATE TABLE KORVEL.PARAMETERS (NAME VARCHAR2(30))");
        s->execute("INSERT INTO KORVEL.PARAMETERS VALUES ('planta sul')");
        s->commit();
    }
    TDatabase db;
    db.SetDatabaseName(QStringLiteral("Data_Base"));
    QStringList steps;
    db.AfterConnect = [&](TDatabase* d) {
        steps << QStringLiteral("after connect");
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(QStringLiteral("SELECT USER U FROM DUAL"));
        q.Open();
        steps << q.FieldByName(QStringLiteral("U"))->AsString();
        EXPECT_EQ(d, &db);
    };
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("select UPPER(min(name)) NAME from KORVEL.parameters"));
    // Without SERVER NAME there is no database to open.
    EXPECT_THROW(q.Open(), EDatabaseError);
    db.Params().SetText(QStringLiteral("SERVER NAME=") + path + QStringLiteral("\nUSER NAME=clerk"));
    q.Open(); // the query connects its database by itself
    EXPECT_EQ(q.FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("PLANTA SUL"));
    EXPECT_EQ(steps, (QStringList{"after connect", "CLERK"}));
    EXPECT_NE(db.Handle(), nullptr);
    db.Close();
    EXPECT_FALSE(q.Active());

    // A failing after-connect step fails the opening and leaves the connection closed.
    db.AfterConnect = [](TDatabase*) { throw EDatabaseError(QStringLiteral("ORA-01924: role not granted")); };
    EXPECT_THROW(q.Open(), EDatabaseError);
    EXPECT_FALSE(db.Connected());
}

TEST_F(Notas, BlockCommitEndsTheTransaction)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    db.StartTransaction();
    q.SQL().SetText(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_ENTRADA = 1"));
    q.ExecSQL();
    EXPECT_TRUE(db.InTransaction());
    // Packages that commit by themselves end the connection's transaction, as on the server.
    q.SQL().SetText(QStringLiteral("BEGIN\n  UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'C' WHERE SEQUENCIAL_NOTA_ENTRADA = 2;\n  COMMIT;\nEND;"));
    q.ExecSQL();
    EXPECT_FALSE(db.InTransaction());
    db.StartTransaction(); // a new one can start
    db.Rollback();
    EXPECT_EQ(rows("SELECT SEQUENCIAL_NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE SITUACAO = 'C' ORDER BY 1"), (QStringList{"1", "2"}));
}

TEST_F(Notas, BlockAndStoredProcedureOutParameters)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("BEGIN"));
    q.SQL().Add(QStringLiteral("  SELECT COUNT(*) INTO :TOTAL FROM KORVEL_MAT.NOTA_ENTRADA WHERE SITUACAO = :SIT;"));
    q.SQL().Add(QStringLiteral("END;"));
    q.ParamByName(QStringLiteral("SIT"))->SetAsString(QStringLiteral("A"));
    q.ParamByName(QStringLiteral("TOTAL"))->SetParamType(ptOutput);
    q.ParamByName(QStringLiteral("TOTAL"))->SetDataType(ftFloat);
    q.ExecSQL();
    EXPECT_EQ(q.ParamByName(QStringLiteral("TOTAL"))->AsInteger(), 2);
    EXPECT_EQ(q.ParamByName(QStringLiteral("SIT"))->AsString(), QStringLiteral("A")); // inputs stay as given

    // The screen status procedure: given a code it returns its caption (in out) and colour (out).
    host->database().registry().addProcedure(QStringLiteral("KORVEL_NFE.DESCRICAO_SITUACAO_TELAS"),
        [](oracle::Session&, std::vector<Variant>& args) {
            const QString code = args[0].AsString();
            args[0] = code == QLatin1String("D") ? Variant("Abertas") : Variant("Outras");
            args[1] = code == QLatin1String("D") ? Variant("clGreen") : Variant("clBlack");
        }, 2);
    TStoredProc sp;
    sp.setObjectName(QStringLiteral("SP_DESCRICAO_SITUACAO_TELAS"));
    sp.SetDatabaseName(QStringLiteral("Data_Base"));
    sp.SetStoredProcName(QStringLiteral("KORVEL_NFE.DESCRICAO_SITUACAO_TELAS"));
    sp.Params().CreateParam(ftString, QStringLiteral("SITUACAO"), ptInputOutput);
    sp.Params().CreateParam(ftString, QStringLiteral("COR_LABEL"), ptOutput);
    sp.ParamByName(QStringLiteral("SITUACAO"))->SetAsString(QStringLiteral("D"));
    sp.ExecProc();
    EXPECT_EQ(sp.ParamByName(QStringLiteral("SITUACAO"))->AsString(), QStringLiteral("Abertas"));
    EXPECT_EQ(sp.ParamByName(QStringLiteral("COR_LABEL"))->AsString(), QStringLiteral("clGreen"));
    sp.SetStoredProcName(QStringLiteral("KORVEL_NFE.NAO_EXISTE"));
    EXPECT_THROW(sp.ExecProc(), EDatabaseError);
}

TEST_F(Notas, DecimalAmountsReachTheFieldsExactly)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("DATA_BASE"));
    q.SQL().Add(QStringLiteral("SELECT ROUND(2.675, 2) A, TO_NUMBER('1.234,56','9G999D99') B, 0.1 + 0.2 C, :V * 2 D, SUM(VALOR_TOTAL) + 0.1 E"));
    q.SQL().Add(QStringLiteral("FROM KORVEL_MAT.NOTA_ENTRADA"));
    q.ParamByName(QStringLiteral("V"))->SetAsString(QStringLiteral("1,05"));
    q.Open();
    const struct { const char* field; double value; const char* text; } expected[] = {
        {"A", 2.68, "2,68"}, {"B", 1234.56, "1234,56"}, {"C", 0.3, "0,3"}, {"D", 2.1, "2,1"}, {"E", 170.6, "170,6"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.field);
        EXPECT_EQ(q.FieldByName(QString::fromUtf8(e.field))->AsFloat(), e.value);
        EXPECT_EQ(q.FieldByName(QString::fromUtf8(e.field))->AsString(), QString::fromUtf8(e.text));
    }
}

// Forms open the same short lookup through a new query each time: every one reads the rows as
// they are then, with its own values, whatever query of that text came before; queries of one
// text open at once keep their own rows; and a connection released and adopted again still runs them.
TEST_F(Notas, QueriesOfTheSameTextEachReadTheirOwnRowsAsTheyAreNow)
{
    const QString texto = QStringLiteral("SELECT SERIE, VALOR_TOTAL FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA >= :S ORDER BY 1, 2");
    auto consulta = [&](int de) {
        auto q = std::make_unique<TQuery>();
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().SetText(texto);
        q->ParamByName(QStringLiteral("S"))->SetAsInteger(de);
        q->Open();
        QStringList out;
        for (; !q->Eof(); q->Next())
            out << q->Fields(0)->AsString() + QLatin1Char('/') + q->Fields(1)->AsString();
        return out;
    };
    EXPECT_EQ(consulta(1), (QStringList{"1/20", "1/150,5", "U/"}));
    // Another session's commit is seen by the next query of the text.
    auto outra = host->database().openSession();
    outra->execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET VALOR_TOTAL = 99 WHERE SEQUENCIAL_NOTA_ENTRADA = 3"));
    outra->execute(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, SERIE) VALUES (4, 'Z')"));
    outra->commit();
    EXPECT_EQ(consulta(2), (QStringList{"1/20", "U/99", "Z/"}));

    // Two at once, the first still between its rows.
    TQuery primeira;
    primeira.SetDatabaseName(QStringLiteral("Data_Base"));
    primeira.SetFetchRows(1);
    primeira.SQL().SetText(texto);
    primeira.ParamByName(QStringLiteral("S"))->SetAsInteger(1);
    primeira.Open();
    EXPECT_EQ(consulta(3), (QStringList{"U/99", "Z/"}));
    EXPECT_EQ(primeira.RecordCount(), 4);
    primeira.Last();
    EXPECT_EQ(primeira.Fields(0)->AsString(), QStringLiteral("Z"));
    primeira.Close();

    // A statement run for its effect, then the same text again: each run writes.
    for (int valor : {7, 8}) {
        auto q = std::make_unique<TQuery>();
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().SetText(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET NOTA_ENTRADA = :V WHERE SEQUENCIAL_NOTA_ENTRADA = 4"));
        q->ParamByName(QStringLiteral("V"))->SetAsInteger(valor);
        q->ExecSQL();
        EXPECT_EQ(q->RowsAffected(), 1);
        EXPECT_EQ(rows("SELECT NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 4"), QStringList{QString::number(valor)});
    }
    db.Rollback();

    db.SetHandle(nullptr);
    db.SetHandle(handle);
    EXPECT_EQ(consulta(4), QStringList{"Z/"});
}

// Reopened with other columns, a query has the new fields and none of the old; a column of the
// same name and type keeps its field object.
TEST_F(Notas, ReopenedWithOtherColumnsAQueryHasTheNewFields)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("SELECT SERIE, VALOR_TOTAL FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"));
    q.Open();
    TField* serie = q.FieldByName(QStringLiteral("SERIE"));
    q.SQL().SetText(QStringLiteral("SELECT SITUACAO, SERIE, DATA_EMISSAO VALOR_TOTAL FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"));
    q.Open();
    EXPECT_EQ(q.FieldNames(), (QStringList{"SITUACAO", "SERIE", "VALOR_TOTAL"}));
    EXPECT_EQ(q.FieldByName(QStringLiteral("serie")), serie);
    EXPECT_EQ(q.Fields(1), serie);
    EXPECT_EQ(q.FieldByName(QStringLiteral("SITUACAO"))->AsString(), QStringLiteral("A"));
    EXPECT_NE(dynamic_cast<TDateTimeField*>(q.FieldByName(QStringLiteral("VALOR_TOTAL"))), nullptr);
    EXPECT_DOUBLE_EQ(q.FieldByName(QStringLiteral("VALOR_TOTAL"))->AsDateTime(), EncodeDate(2024, 1, 10));
}

// A query run again binds each position to the parameter of its name as the list stands now:
// new values, a list rebuilt in another order, a new text with the names the other way round,
// and an output parameter read back after each run.
TEST_F(Notas, ARerunQueryBindsEachPlaceToTheParameterOfItsNameAsTheListStandsNow)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("SELECT :A || '-' || :B R FROM DUAL"));
    auto corre = [&q] {
        q.Close();
        q.Open();
        return q.Fields(0)->AsString();
    };
    q.ParamByName(QStringLiteral("A"))->SetAsString(QStringLiteral("a"));
    q.ParamByName(QStringLiteral("B"))->SetAsString(QStringLiteral("b"));
    EXPECT_EQ(corre(), QStringLiteral("a-b"));
    q.ParamByName(QStringLiteral("B"))->SetAsString(QStringLiteral("c"));
    EXPECT_EQ(corre(), QStringLiteral("a-c"));
    // The list made again, B first: the statement stays, the places follow the names.
    q.Params().Clear();
    q.Params().CreateParam(ftString, QStringLiteral("B"), ptInput)->SetAsString(QStringLiteral("y"));
    q.Params().CreateParam(ftString, QStringLiteral("A"), ptInput)->SetAsString(QStringLiteral("x"));
    EXPECT_EQ(corre(), QStringLiteral("x-y"));
    // A new text with the names the other way round keeps the values by name.
    q.SQL().SetText(QStringLiteral("SELECT :B || '-' || :A R FROM DUAL"));
    EXPECT_EQ(corre(), QStringLiteral("y-x"));
    q.ParamByName(QStringLiteral("A"))->SetAsString(QStringLiteral("z"));
    EXPECT_EQ(corre(), QStringLiteral("y-z"));

    TQuery bloco;
    bloco.SetDatabaseName(QStringLiteral("Data_Base"));
    bloco.SQL().SetText(QStringLiteral("BEGIN :R := :E * 2; END;"));
    bloco.ParamByName(QStringLiteral("R"))->SetParamType(ptOutput);
    for (int e : {3, 5}) {
        bloco.ParamByName(QStringLiteral("E"))->SetAsInteger(e);
        bloco.ExecSQL();
        EXPECT_EQ(bloco.ParamByName(QStringLiteral("R"))->AsInteger(), e * 2);
    }
}

} // namespace

// A date parameter reaches the engine as a date, however it was given (as a date, as a day held in
// a date-typed parameter, as its text, from a date field, through an update object); a number
// given for a DATE column is refused as Oracle refuses it.
TEST_F(Notas, ADateParameterIsBoundAsADateAndANumberIsRefused)
{
    const TDateTime dia = EncodeDate(2024, 5, 2);
    TQuery leitura;
    leitura.SetDatabaseName(QStringLiteral("Data_Base"));
    leitura.SQL().SetText(QStringLiteral("SELECT DATA_EMISSAO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1"));
    leitura.Open();
    const struct {
        const char* how;
        std::function<void(TParam*)> give;
        const char* written;   // the DATA_EMISSAO of invoice 3 after the UPDATE, or the error's start
    } cases[] = {
        {"SetAsDateTime", [&](TParam* p) { p->SetAsDateTime(dia + 0.5); }, "02/05/2024 12:00:00"},
        {"SetAsDate", [&](TParam* p) { p->SetAsDate(dia); }, "02/05/2024"},
        {"a day in a date parameter", [&](TParam* p) { p->SetDataType(ftDateTime); p->SetValue(Variant(dia + 1)); }, "03/05/2024"},
        {"its text", [](TParam* p) { p->SetAsString(QStringLiteral("04/05/2024")); }, "04/05/2024"},
        {"a date field's value", [&](TParam* p) { p->SetValue(leitura.FieldByName(QStringLiteral("DATA_EMISSAO"))->Value()); }, "10/01/2024"},
        {"SetAsFloat", [&](TParam* p) { p->SetAsFloat(dia); }, "ORA-00932: inconsistent datatypes: expected DATE got NUMBER"},
        {"SetAsInteger", [&](TParam* p) { p->SetAsInteger(qint64(dia)); }, "ORA-00932"},
    };
    for (const auto& c : cases) {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET DATA_EMISSAO = :DIA WHERE SEQUENCIAL_NOTA_ENTRADA = 3"));
        c.give(q.ParamByName(QStringLiteral("DIA")));
        QString got;
        try {
            q.ExecSQL();
            got = rows(QStringLiteral("SELECT TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY') || DECODE(TO_CHAR(DATA_EMISSAO, 'HH24:MI:SS'), '00:00:00', '', "
                                      "' ' || TO_CHAR(DATA_EMISSAO, 'HH24:MI:SS')) FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 3")).value(0);
        } catch (const EDBEngineError& e) {
            got = e.Message();
        }
        EXPECT_TRUE(got.startsWith(QString::fromUtf8(c.written))) << c.how << ": " << got.toStdString();
        db.Rollback();
    }
    // A date field edited and applied through the update object is written as a date.
    TQuery lista;
    TUpdateSQL upd;
    lista.SetDatabaseName(QStringLiteral("Data_Base"));
    lista.SQL().SetText(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA, DATA_EMISSAO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 3"));
    lista.SetCachedUpdates(true);
    upd.ModifySQL().SetText(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET DATA_EMISSAO = :DATA_EMISSAO WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"));
    lista.SetUpdateObject(&upd);
    lista.Open();
    lista.Edit();
    lista.FieldByName(QStringLiteral("DATA_EMISSAO"))->SetAsDateTime(dia);
    lista.Post();
    lista.ApplyUpdates();
    lista.CommitUpdates();
    EXPECT_EQ(rows(QStringLiteral("SELECT TO_CHAR(DATA_EMISSAO, 'DD/MM/YYYY') FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 3")), QStringList{"02/05/2024"});
    db.Rollback();
}
