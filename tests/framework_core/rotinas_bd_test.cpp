// The global database routines on a fresh KORVEL database, as the screens call them.
#include "framework/core/U_Rotinas_BD.h"

#include "database/database.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"
#include "platform/ui/services.h"

#include <QBuffer>
#include <gtest/gtest.h>

#include "tests/support/qstring_print.h"

using namespace korvel;
using namespace U_Rotinas_BD;

namespace {

// The module attached to a fresh database: "Data_Base" adopted the host's session.
struct Rotinas : ::testing::Test {
    // Shared ownership keeps the database alive until the members are destroyed, which is after
    // the destructor body has closed the session handle.
    std::shared_ptr<oracle::Database> engine;
    // Borrowed from the handle, so it is valid only until korvel_ora_close. Tests use it to set up
    // rows and session state behind the routines' backs.
    oracle::Session* session = nullptr;
    korvel_ora_session* handle = nullptr;
    TDatabase db;

    explicit Rotinas(const QString& user = QStringLiteral("CLERK"))
    {
        database::FreshDatabaseOptions options;
        options.user = user;
        auto fresh = database::createFreshDatabase(options);
        engine = fresh.database;
        // The session moves into the handle here, so fresh.session can't be used afterwards and
        // the pointer is fetched back from the handle on the next line.
        handle = oracle::handleForSession(std::move(fresh.session));
        session = oracle::sessionFromHandle(handle);
        db.SetDatabaseName(QStringLiteral("Data_Base"));
        db.SetHandle(handle);
        // A dialog that goes against the script is recorded as a non-fatal failure of the running
        // test. The reporter is static, so the destructor has to take it out again.
        ui::UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        // This flag is global and would carry over from one test to the next, so it is reset on
        // both setup and teardown.
        LogAuditoriaAtivo = false;
    }
    ~Rotinas() override
    {
        ui::UiScript::SetFailureReporter({});
        LogAuditoriaAtivo = false;
        // The connection lets go of the handle before it is closed, because db itself is destroyed
        // only after this body and would otherwise still hold a closed handle.
        db.SetHandle(nullptr);
        korvel_ora_close(handle);
    }
    // Runs on the same session the routines use, so they see the inserted rows without a commit.
    void run(const QString& sql) { session->execute(sql); }
    // Turns each row into one string with its columns joined by a bar, so a whole result compares
    // with a string list. Null is written as <null> to keep it apart from empty text: a 7 and a
    // Null give "7|<null>".
    QStringList rows(const QString& sql)
    {
        auto st = session->prepare(sql);
        st->execute();
        QStringList out;
        while (st->next()) {
            QStringList line;
            for (int i = 0; i < st->columnCount(); ++i)
                line << (st->value(i).IsNull() ? QStringLiteral("<null>") : st->value(i).AsString());
            out << line.join(QLatin1Char('|'));
        }
        return out;
    }
};

// The same setup, logged on as the schema owner, for behaviour that depends on the user.
struct RotinasKorvel : Rotinas {
    RotinasKorvel() : Rotinas(QStringLiteral("KORVEL")) {}
};


TEST_F(Rotinas, ConfigurationOnEmptyAndFilledTable)
{
    run("DELETE KORVEL.CONFIG_KORVEL");
    // A starting value other than Null shows that the routine overwrites the out argument even
    // when the table has no row.
    Variant v = 5;
    EXPECT_TRUE(BuscaConfiguracao(QStringLiteral("ativa_log_auditoria"), v).IsNull());
    EXPECT_TRUE(v.IsNull());
    EXPECT_NE(v, Variant(0)); // Null is not 0
    run("INSERT INTO KORVEL.CONFIG_KORVEL (ATIVA_LOG_AUDITORIA, IMPRIME_NOTA_ENTRADA) VALUES (1, 'ImprimeNotaEntrada_01')");
    // The setting name is a column name and matches in any letter case, as this mixed-case
    // spelling and the lower-case one above show.
    EXPECT_EQ(BuscaConfiguracao(QStringLiteral("Imprime_Nota_Entrada"), v).AsString(), QStringLiteral("ImprimeNotaEntrada_01"));
    EXPECT_EQ(BuscaConfiguracao(QStringLiteral("ATIVA_LOG_AUDITORIA"), v).AsInteger(), 1);
    // An unknown column raises an error, while an empty table gives Null, so a misspelt setting
    // can't pass for an unset one.
    EXPECT_THROW(BuscaConfiguracao(QStringLiteral("NAO_EXISTE"), v), EDatabaseError);
}

TEST_F(Rotinas, SequenceValuesAndTheTrimmedNameInTheError)
{
    run("CREATE SEQUENCE KORVEL_MAT.SQ_TESTE START WITH 10");
    // The first call returns the START WITH value itself, 10, and the next one 11. The blanks
    // around the first name don't make it a different sequence.
    EXPECT_EQ(ProximoValorSequencia(QStringLiteral("  KORVEL_MAT.SQ_TESTE ")), 10.0);
    EXPECT_EQ(ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_TESTE")), 11.0);
    try {
        ProximoValorSequencia(QStringLiteral("  KORVEL_MAT.SQ_NADA  "));
        FAIL() << "a missing sequence gave a value";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Sequence KORVEL_MAT.SQ_NADA não existe!"));
    }
}

TEST_F(Rotinas, ClauseInByValueType)
{
    // The expected text lists CHAVE, NUMERO, DATA and CARACTER in that order. The value's type
    // picks which one of the last three is filled, and the other two stay Null; 1.5 goes to NUMERO
    // and reads back with a decimal comma.
    struct Case { Variant value; const char* stored; };
    const Case cases[] = {
        {Variant(42), "7|42|<null>|<null>"},
        {Variant(1.5), "7|1,5|<null>|<null>"},
        {Variant::FromCurrency(2.25), "7|2,25|<null>|<null>"},
        {Variant::FromDate(EncodeDate(2024, 2, 29)), "7|<null>|29/02/2024|<null>"},
        {Variant("ABC"), "7|<null>|<null>|ABC"},
    };
    for (const Case& c : cases) {
        // Clearing the key first leaves exactly one row per case, which the one-element list below
        // relies on.
        LimpaClausulaIn(7);
        InsereClausulaIn(7, c.value);
        EXPECT_EQ(rows("SELECT CHAVE, NUMERO, DATA, CARACTER FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 7"), QStringList{c.stored})
            << c.value.DebugText().toStdString();
    }
    // Boolean, Null and binary values have no column to go to. They must be refused with the
    // message and also leave no row under the key.
    for (const Variant& refused : {Variant(true), Variant(), Variant(QByteArray("x"))}) {
        LimpaClausulaIn(7);
        try {
            InsereClausulaIn(7, refused);
            ADD_FAILURE() << "accepted " << refused.DebugText().toStdString();
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Tipo de dado inválido!"));
        }
        EXPECT_TRUE(rows("SELECT CHAVE FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 7").isEmpty());
    }
    // A list reaches another query through its key; clearing one key leaves the others.
    InsereClausulaIn(7, Variant(1));
    // Key 7 now holds 1 and 3, and key 8 holds 2 until it is cleared, so the query below finds two
    // rows.
    InsereClausulaIn(7, Variant(3));
    InsereClausulaIn(8, Variant(2));
    LimpaClausulaIn(8);
    // AbreConsulta creates the query when given a null pointer; the caller then owns it, hence the
    // unique_ptr.
    TQuery* q = nullptr;
    AbreConsulta(q, QStringLiteral("SELECT NUMERO FROM KORVEL.CLAUSULA_IN WHERE NUMERO IN (SELECT NUMERO FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 7) ORDER BY 1"));
    std::unique_ptr<TQuery> owned(q);
    ASSERT_TRUE(q->Active());
    EXPECT_EQ(q->RecordCount(), 2);
}

TEST(AtivaTrechoSQL, SwitchesBlocksOffAndOnAgain)
{
    const QString ativo = QStringLiteral("SELECT * FROM KORVEL_MAT.NOTA_ENTRADA N WHERE 1 = 1\n"
                                         "/*CHAVE(I)*/  AND N.SEQUENCIAL_NOTA_ENTRADA = DECODE(:CHAVE,0,N.SEQUENCIAL_NOTA_ENTRADA,:CHAVE) /*CHAVE(F)*/\n"
                                         "/*DATA(I)*/ AND N.DATA_ENTRADA BETWEEN :DATA_INICIAL AND :DATA_FINAL /*DATA(F)*/");
    const QString removido = QStringLiteral("SELECT * FROM KORVEL_MAT.NOTA_ENTRADA N WHERE 1 = 1\r\n"
                                            "/*CHAVE(R)  AND N.SEQUENCIAL_NOTA_ENTRADA = DECODE(::CHAVE,0,N.SEQUENCIAL_NOTA_ENTRADA,::CHAVE) CHAVE(R)*/\r\n"
                                            "/*DATA(I)*/ AND N.DATA_ENTRADA BETWEEN :DATA_INICIAL AND :DATA_FINAL /*DATA(F)*/\r\n");
    TQuery q;
    q.SQL().SetText(ativo);
    // Read back from the query because storing the text changes its line ends to CRLF and adds a
    // final one; comparing with ativo directly would fail.
    const QString original = q.SQL().Text();
    ASSERT_NE(q.Params().FindParam(QStringLiteral("CHAVE")), nullptr);
    AtivaTrechoSQL(q, {QStringLiteral("CHAVE")}, false);
    EXPECT_EQ(q.SQL().Text(), removido);
    EXPECT_EQ(q.Params().FindParam(QStringLiteral("CHAVE")), nullptr); // the parser no longer sees it
    // Only DATA_INICIAL and DATA_FINAL are left.
    EXPECT_EQ(q.ParamCount(), 2);
    // A second pass must not double the colons again, or switching back on would not restore the
    // text.
    AtivaTrechoSQL(q, {QStringLiteral("CHAVE")}, false); // already removed: unchanged
    EXPECT_EQ(q.SQL().Text(), removido);
    AtivaTrechoSQL(q, {QStringLiteral("CHAVE")}, true);
    EXPECT_EQ(q.SQL().Text(), original);

    // A name used twice switches both blocks; a name with one marker only is left alone.
    TQuery d;
    d.SQL().SetText(QStringLiteral("A /*X(I)*/ :P /*X(F)*/ B /*X(I)*/ :Q /*X(F)*/ C /*Y(I)*/ :R"));
    // Y comes first and has no closing marker. It is skipped with its :R untouched, and X is still
    // handled after it.
    AtivaTrechoSQL(d, {QStringLiteral("Y"), QStringLiteral("X")}, false);
    EXPECT_EQ(d.SQL().Text(), QStringLiteral("A /*X(R) ::P X(R)*/ B /*X(R) ::Q X(R)*/ C /*Y(I)*/ :R\r\n"));
    AtivaTrechoSQL(d, {QStringLiteral("X")}, true);
    EXPECT_EQ(d.SQL().Text(), QStringLiteral("A /*X(I)*/ :P /*X(F)*/ B /*X(I)*/ :Q /*X(F)*/ C /*Y(I)*/ :R\r\n"));
}

TEST(TextoSQL, ReplaceAndJoinLines)
{
    // Each case gives the text, the part to find, its replacement and the result. In "aaa" the
    // first two letters match and become b, and the single a left over is too short to match
    // again.
    struct Case { const char* texto; const char* antigo; const char* novo; const char* resultado; };
    const Case cases[] = {
        {"a.b.c", ".", "..", "a..b..c"},     // no rescanning of replaced text
        {"AbAB", "ab", "x", "AbAB"},         // case-sensitive
        {"aaa", "aa", "b", "ba"},            // left to right
        {"texto", "", "x", "texto"},         // empty old: unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(SubstituiTexto(QString::fromUtf8(c.texto), QString::fromUtf8(c.antigo), QString::fromUtf8(c.novo)),
                  QString::fromUtf8(c.resultado));
    // The two spaces in the middle fit three trimmed lines joined by one space each, the second
    // line being empty.
    EXPECT_EQ(JuntaLinhas(QStringLiteral("  SELECT *  \r\n\r\n FROM DUAL \n")), QStringLiteral("SELECT *  FROM DUAL"));
    TQuery q;
    // X stands both as the table and as the prefix of a column; both places must change together
    // for the statement to stay valid.
    q.SQL().SetText(QStringLiteral("SELECT :A FROM X\nWHERE X.EMPRESA = 1"));
    SubstituiTextoSQL(q, QStringLiteral("X"), QStringLiteral("KORVEL_FIS.EMPRESA"));
    EXPECT_EQ(q.SQL().Text(), QStringLiteral("SELECT :A FROM KORVEL_FIS.EMPRESA\r\nWHERE KORVEL_FIS.EMPRESA.EMPRESA = 1\r\n"));
}

TEST_F(Rotinas, AuditLogGate)
{
    // A row is written only when the global flag is on and the setting is 0. Null does not count
    // as 0.
    struct Case { const char* config; bool flag; int rows; };
    const Case cases[] = {
        {"0", true, 1},
        {"1", true, 0},     // 1 does not write: only 0 does
        {"NULL", true, 0},
        {"0", false, 0},    // before any browse form was created
    };
    for (const Case& c : cases) {
        run("DELETE KORVEL.LOG_KORVEL");
        run("DELETE KORVEL.CONFIG_KORVEL");
        // The value is put in as SQL text, so "NULL" becomes a real Null and not a string.
        run(QStringLiteral("INSERT INTO KORVEL.CONFIG_KORVEL (ATIVA_LOG_AUDITORIA) VALUES (%1)").arg(QString::fromUtf8(c.config)));
        LogAuditoriaAtivo = c.flag;
        GravaLogAuditoria(QStringLiteral("Nota 100 alterada"), QStringLiteral("ALTERA"), QStringLiteral("F_Nota_Entrada_Novo"));
        EXPECT_EQ(rows("SELECT COUNT(*) FROM KORVEL.LOG_KORVEL").value(0).toInt(), c.rows) << c.config << " " << c.flag;
    }
    EXPECT_EQ(rows("SELECT USUARIO, FORM, ACTION, OBSERVACAO FROM KORVEL.LOG_KORVEL").size(), 0);
    run("DELETE KORVEL.CONFIG_KORVEL");
    run("INSERT INTO KORVEL.CONFIG_KORVEL (ATIVA_LOG_AUDITORIA) VALUES (0)");
    // Settles the deletes made in the loop. Left pending, they could be undone by the rollback
    // below, bringing an old log row back and spoiling the count of 1.
    session->commit();
    LogAuditoriaAtivo = true;
    GravaLogAuditoria(QStringLiteral("Nota 100 alterada"), QStringLiteral("ALTERA"), QStringLiteral("F_Nota_Entrada_Novo"));
    // The arguments come as text, action, form, while the columns here are user, form, action,
    // text. The user name is taken from the session.
    EXPECT_EQ(rows("SELECT USUARIO, FORM, ACTION, OBSERVACAO FROM KORVEL.LOG_KORVEL"),
              QStringList{"CLERK|F_Nota_Entrada_Novo|ALTERA|Nota 100 alterada"});
    // The block commits by itself: the row survives a rollback of the connection.
    db.Rollback();
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KORVEL.LOG_KORVEL"), QStringList{"1"});
}

TEST_F(RotinasKorvel, AuditLogSkipsTheSchemaOwner)
{
    run("DELETE KORVEL.CONFIG_KORVEL");
    run("INSERT INTO KORVEL.CONFIG_KORVEL (ATIVA_LOG_AUDITORIA) VALUES (0)");
    // The setting and the flag are the pair that wrote a row for CLERK, so the user is the only
    // reason for the empty log.
    LogAuditoriaAtivo = true;
    GravaLogAuditoria(QStringLiteral("x"), QStringLiteral("y"), QStringLiteral("z"));
    EXPECT_EQ(rows("SELECT COUNT(*) FROM KORVEL.LOG_KORVEL"), QStringList{"0"});
}

TEST_F(Rotinas, CompanySessionAndInstallation)
{
    run("INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, RAMO_ATIVIDADE) VALUES (3, 'Frigorífico Sul Ltda', 'Abate')");
    run("INSERT INTO KORVEL.PARAMETERS (NAME) VALUES ('planta norte')");
    run("INSERT INTO KORVEL.PARAMETERS (NAME) VALUES ('planta sul')");
    // The company name comes back in upper case, accented letters included (í becomes Í), while
    // the line of business keeps its spelling.
    EXPECT_EQ(RetornaNomeEmpresa(3), QStringLiteral("FRIGORÍFICO SUL LTDA"));
    EXPECT_EQ(RetornaRamoAtividade(3), QStringLiteral("Abate"));
    // An unknown company gives empty text and no error.
    EXPECT_EQ(RetornaRamoAtividade(99), QString());
    QString texto;
    // Two rows exist in PARAMETERS, yet the result is a single name, in upper case.
    EXPECT_EQ(RetornaNomeInstalacao(texto), QStringLiteral("PLANTA NORTE"));
    EXPECT_EQ(RetornaUsuario(texto), QStringLiteral("CLERK"));
    EXPECT_EQ(texto, QStringLiteral("CLERK"));
    session->setUid(57);
    EXPECT_EQ(RetornaCodigoUsuario(), 57);
    // Fixes the server clock. A date is a count of days with the time as a fraction, so 10:30 adds
    // 0.4375 and must not be cut off.
    session->setSysdate(EncodeDate(2024, 6, 1) + EncodeTime(10, 30, 0));
    EXPECT_DOUBLE_EQ(RetornaDataServidor(), EncodeDate(2024, 6, 1) + EncodeTime(10, 30, 0));
    session->setCurrentCompany(Variant(3));
    Variant empresa;
    EXPECT_EQ(RetornaEmpresaAtual(empresa), 3);
    EXPECT_EQ(empresa.AsInteger(), 3);

    // "<Todas>" for 0 or less, without asking the database (here: a closed connection).
    db.SetHandle(nullptr);
    EXPECT_EQ(RetornaNomeEmpresa(0), QStringLiteral("<Todas>"));
    EXPECT_EQ(RetornaNomeEmpresa(-1), QStringLiteral("<Todas>"));
}

TEST_F(Rotinas, CompanyLogo)
{
    // The logo routine takes no argument and reads the row of the session's current company.
    session->setCurrentCompany(Variant(3));
    run("INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (3, 'Sul')");
    EXPECT_EQ(CarregaLogotipoEmpresa(), nullptr); // null logo
    // Width and height differ so that swapped dimensions would show.
    QImage img(4, 3, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    // The image bytes go in as a bound value, since they can't be written into the SQL text as
    // they are.
    auto st = session->prepare("UPDATE KORVEL_FIS.EMPRESA SET LOGOTIPO = :L WHERE CODIGO_EMPRESA = 3");
    st->bind("L", Variant(png));
    st->execute();
    auto logo = CarregaLogotipoEmpresa();
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(logo->size(), QSize(4, 3));
    session->setCurrentCompany(Variant(4)); // no row
    EXPECT_EQ(CarregaLogotipoEmpresa(), nullptr);
}

TEST_F(Rotinas, GenericLookups)
{
    run("INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, NOME_FANTASIA, UF) VALUES (3, 'Sul Ltda', NULL, 'RS')");
    Variant r;
    EXPECT_EQ(BuscaValorCampo(QStringLiteral("KORVEL_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), r, Variant(3)).AsString(),
              QStringLiteral("Sul Ltda"));
    // The extra condition is added to the key test: company 3 exists, but its UF is RS, so no row
    // matches and r is reset to Null.
    EXPECT_TRUE(BuscaValorCampo(QStringLiteral("KORVEL_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"), r, Variant(3),
                                QStringLiteral("UF = 'SC'")).IsNull());
    EXPECT_TRUE(r.IsNull());

    // Returns one parameter per requested column, in the order of the field list, so callers may
    // read them by position.
    auto lista = BuscaValoresCampos(QStringLiteral("KORVEL_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL, NOME_FANTASIA, CODIGO_EMPRESA"),
                                    QStringLiteral("CODIGO_EMPRESA"), Variant(3), QStringLiteral("UF = 'RS'"));
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->Count(), 3);
    EXPECT_EQ((*lista)[0]->Name(), QStringLiteral("RAZAO_SOCIAL"));
    EXPECT_EQ((*lista)[0]->AsString(), QStringLiteral("Sul Ltda"));
    EXPECT_FALSE((*lista)[1]->IsNull()); // a Null column gives empty text
    EXPECT_EQ((*lista)[1]->AsString(), QString());
    EXPECT_EQ((*lista)[2]->DataType(), ftFloat);
    EXPECT_EQ((*lista)[2]->ParamType(), ptInputOutput);
    EXPECT_EQ((*lista)[2]->AsString(), QStringLiteral("3"));
    // No matching row gives a null pointer and not an empty list, so callers must test it before
    // use.
    EXPECT_EQ(BuscaValoresCampos(QStringLiteral("KORVEL_FIS.EMPRESA"), QStringLiteral("UF"), QStringLiteral("CODIGO_EMPRESA"), Variant(9)), nullptr);

    run("INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, NOME, ATIVA) VALUES (11, 'X', 1)");
    EXPECT_EQ(EntidadeAtiva(11), 1);
    // An entity that doesn't exist counts as inactive.
    EXPECT_EQ(EntidadeAtiva(12), 0);
}

TEST_F(Rotinas, OtherDomainChecks)
{
    // The database's own text for an error, or the message itself when it has none.
    run("INSERT INTO KORVEL.MENSAGEM_ERRO (CODIGO_ERRO, MENSAGEM) VALUES (1, 'Registro duplicado')");
    QString msg;
    // The number is taken out of the Oracle text: ORA-00001 is looked up as code 1.
    EXPECT_EQ(RetornaMensagemErro(QStringLiteral("ORA-00001: unique constraint violated"), msg), QStringLiteral("Registro duplicado"));
    EXPECT_EQ(msg, QStringLiteral("Registro duplicado"));
    EXPECT_EQ(RetornaMensagemErro(QStringLiteral("texto livre"), msg), QStringLiteral("texto livre"));
    EXPECT_EQ(RetornaMensagemErro(QString(), msg), QString());
    EXPECT_TRUE(VerificaPermissao(QStringLiteral("IMPRIMIR"), QStringLiteral("F_X")));

    run("INSERT INTO KORVEL_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (1, 'Gateway Cartao', 'http://127.0.0.1:1')");
    run("INSERT INTO KORVEL_MAT.INTEGRACAO_API (ID_INTEGRACAO_API, NOME, URL) VALUES (2, 'Rastreio', NULL)");
    run("INSERT INTO KORVEL_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO) VALUES (1, 1, 'Checkout')");
    run("INSERT INTO KORVEL_MAT.INTEGRACAO_RECURSO (ID_INTEGRACAO_RECURSO, ID_INTEGRACAO_API, NOME_RECURSO) VALUES (2, 2, 'Viagem')");
    // Part of the API name is enough, in any letter case: "cartao" finds "Gateway Cartao".
    EXPECT_TRUE(IntegracaoApiAtiva(QStringLiteral("cartao"), QStringLiteral("CHECKOUT")));
    // The resource must belong to the API that was found; Viagem exists, but under the other one.
    EXPECT_FALSE(IntegracaoApiAtiva(QStringLiteral("cartao"), QStringLiteral("Viagem")));
    EXPECT_FALSE(IntegracaoApiAtiva(QStringLiteral("Rastreio"), QStringLiteral("Viagem"))); // no URL
    // A percent sign is matched as an ordinary character. As a wildcard it would find the first
    // API and return true.
    EXPECT_FALSE(IntegracaoApiAtiva(QStringLiteral("%"), QStringLiteral("Checkout")));

    run("INSERT INTO KORVEL_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO) VALUES (1, 12, 5, 0)");
    EXPECT_TRUE(VerificaHomologacaoBoleto(QStringLiteral("0001-2"), true, 12, 5)); // homologado is not tested
    // The second argument decides whether the user is told; with false the refusal comes back
    // silently.
    EXPECT_FALSE(VerificaHomologacaoBoleto(QStringLiteral("0001-2"), false, 13, 5));
    {
        ui::UiScript script;
        // The charge type is padded to five digits in the message, so 13 appears as 00013.
        script.ExpectMessage(QStringLiteral("ATENÇÃO: Não está homologada a impressão de boleto para a conta 0001-2, espécie de cobrança 00013  e não será possível"), ui::IDOK);
        EXPECT_FALSE(VerificaHomologacaoBoleto(QStringLiteral("0001-2"), true, 13, 5));
        ASSERT_EQ(script.Shown().size(), 1);
        EXPECT_EQ(script.Shown()[0].caption, QStringLiteral(".:: Advertência ::."));
    }
}

TEST_F(Rotinas, ManifestingCTeNeedsThePermission)
{
    run("INSERT INTO KORVEL_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, CTE_PERMITIR_FATURAR) VALUES (1, 'Ana', 'CLERK', NULL)");
    VerificaPermissaoManifestarCTe(); // Null counts as allowed
    // The changes build on each other: first the permission is set to 0, then the employee row
    // goes away. A missing employee is refused, unlike a Null permission.
    for (const char* change : {"UPDATE KORVEL_RH.FUNCIONARIO SET CTE_PERMITIR_FATURAR = 0", "DELETE KORVEL_RH.FUNCIONARIO"}) {
        run(QString::fromUtf8(change));
        ui::UiScript script;
        script.ExpectMessage(QStringLiteral("O seu Usuário não tem Permissão para Manifestar um CTe"), ui::mrOk);
        // The refusal shows its message and then raises EAbort, which stops the caller's action
        // without a second error dialog.
        EXPECT_THROW(VerificaPermissaoManifestarCTe(), EAbort) << change;
    }
}

TEST_F(Rotinas, PaymentDueDateRelease)
{
    run("INSERT INTO KORVEL_FIN.LIBERACAO_VENCIMENTO_PAGAR (CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, USUARIO_LIBERADO,"
        " DATA_VENCIMENTO) VALUES (1, 10, '123/1', 'ANA', TO_DATE('01/07/2024','DD/MM/YYYY'))");
    // Arguments reach the function in their order: company, supplier, title, user, due date.
    EXPECT_EQ(VerificaLiberacaoVencimento(QStringLiteral("123/1"), QStringLiteral("ana"), EncodeDate(2024, 7, 1), 10, 1), 1);
    EXPECT_EQ(VerificaLiberacaoVencimento(QStringLiteral("123/1"), QStringLiteral("ana"), EncodeDate(2024, 7, 2), 10, 1), 0);
    // Supplier and company are swapped here; a zero proves that the two numbers are not mixed up
    // on the way.
    EXPECT_EQ(VerificaLiberacaoVencimento(QStringLiteral("123/1"), QStringLiteral("ana"), EncodeDate(2024, 7, 1), 1, 10), 0);
}

} // namespace
