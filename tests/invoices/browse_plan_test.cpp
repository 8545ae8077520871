// How SQLite runs the invoice list's statement: each invoice's subqueries (last manifestation
// event, transfers, multi-CT-e items, customer returns, the received-document row) must look their
// rows up by index. Scanning one of those tables per listed invoice made a list of 100k invoices
// with one event each take half a minute.
#include "browse_fixture.h"

#include <sqlite3.h>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_browse_plan_test {

using namespace korvel;

namespace {

class BrowsePlan : public test::BrowseFixture {
protected:
    // The plan's lines ("SCAN N", "SEARCH DC USING INDEX ...") of a statement's SQLite text.
    QStringList plano(const QString& sqliteText)
    {
        QStringList out;
        sqlite3_stmt* st = nullptr;
        const QByteArray u = (QStringLiteral("EXPLAIN QUERY PLAN ") + sqliteText).toUtf8();
        EXPECT_EQ(sqlite3_prepare_v2(session->database().handle(), u.constData(), u.size(), &st, nullptr), SQLITE_OK)
            << sqlite3_errmsg(session->database().handle());
        while (st && sqlite3_step(st) == SQLITE_ROW)
            out << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
        sqlite3_finalize(st);
        return out;
    }
};

TEST_F(BrowsePlan, TheListsSubqueriesReadTheirTablesByIndex)
{
    auto* f = abreLista();
    ASSERT_TRUE(f->Q_Nota_Entrada->Active());
    auto st = session->prepare(f->Q_Nota_Entrada->SQL().Text());
    const QStringList linhas = plano(st->translatedSql());
    ASSERT_FALSE(linhas.isEmpty());

    // Alias of each table read per listed invoice, and the index it must be read by.
    const struct { const char* alias; const char* indice; } porNota[] = {
        {"H2", "IX_HISTORICO_MANIFESTO_CHAVE"},
        {"ET", "IX_ENTRADA_TRANSFERENCIA_NOTA"},
        {"IM", "IX_ITEM_MULTICTE_CHAVE"},
        {"DC", "IX_DEVOLUCAO_CLIENTE_NOTA"},
        {"MR", "IX_MDE_CONSULTARETORNO_CHAVE"},
    };
    for (const auto& c : porNota) {
        const QString alias = QString::fromLatin1(c.alias);
        QStringList doAlias;
        for (const QString& l : linhas)
            if (l.startsWith(QStringLiteral("SCAN ") + alias + QLatin1Char(' ')) || l == QStringLiteral("SCAN ") + alias
                || l.startsWith(QStringLiteral("SEARCH ") + alias + QLatin1Char(' ')))
                doAlias << l;
        ASSERT_FALSE(doAlias.isEmpty()) << c.alias << " not in the plan:\n" << linhas.join('\n').toStdString();
        for (const QString& l : doAlias) {
            EXPECT_TRUE(l.startsWith(QStringLiteral("SEARCH "))) << l.toStdString();
            EXPECT_TRUE(l.contains(QString::fromLatin1(c.indice))) << l.toStdString();
        }
    }
}

TEST_F(BrowsePlan, TheInvoicesOfTheCompanyAndPeriodAreReadByTheirIndex)
{
    // The list's filters are written with binds that may lift them; run with the form's own
    // values, the company and the period in force reach the index of the invoices.
    auto* f = abreLista();
    auto st = session->prepare(f->Q_Nota_Entrada->SQL().Text());
    for (int i = 0; i < f->Q_Nota_Entrada->ParamCount(); ++i) {
        TParam* p = f->Q_Nota_Entrada->Params()[i];
        st->bind(p->Name(), p->Value());
    }
    st->execute();
    const QStringList linhas = plano(st->executedSql());
    QString principal;
    for (const QString& l : linhas)
        if (l.startsWith(QStringLiteral("SCAN N ")) || l == QStringLiteral("SCAN N") || l.startsWith(QStringLiteral("SEARCH N ")))
            principal = l;
    EXPECT_TRUE(principal.contains(QStringLiteral("IX_NOTA_ENTRADA_EMPRESA (CODIGO_EMPRESA=? AND DATA_ENTRADA>? AND DATA_ENTRADA<?)")))
        << linhas.join('\n').toStdString();
}

// A plant's file is analysed while it is small and then grows for years: with the statistics still
// saying a few rows, every table the list joins must be searched by index, never scanned per
// listed invoice (that made the list quadratic: 113 s at 100k invoices).
TEST_F(BrowsePlan, EveryJoinedTableIsSearchedByIndexWithTheStatisticsOfASmallDatabase)
{
    sqlite3* db = session->database().handle();
    auto exec = [db](const char* sql) { ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db); };
    // Grown behind the engine's back, as years of work do between two analyses.
    exec("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < 20000)"
         " INSERT INTO \"KORVEL_NFE.NOTA_FISCAL\" (ID_NOTA_FISCAL, SITUACAO, EMITENTE) SELECT 100000 + i, 'A', 0 FROM g");
    exec("WITH RECURSIVE g(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM g WHERE i < 20000)"
         " INSERT INTO \"KORVEL_MAT.NOTA_ENTRADA\" (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE,"
         "  CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_ENTRADA, ORIGEM, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE,"
         "  ID_MODELO_DOCUMENTO_EFD, ID_NOTA_FISCAL, CHAVE_ACESSO_NFE)"
         " SELECT 100000 + i, 1 + i % 2, i, '1', 'NFe', 10, 46000 - i / 20, 46000 - i / 20, 'M', 'F', 1, 1, 1, 100000 + i,"
         "  '5224' || printf('%040d', i) FROM g");
    exec("INSERT INTO \"KORVEL_NFE.HISTORICO_MANIFESTO\" (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO, DATA_EVENTO)"
         " SELECT SEQUENCIAL_NOTA_ENTRADA, CHAVE_ACESSO_NFE, 'CC', DATA_ENTRADA FROM \"KORVEL_MAT.NOTA_ENTRADA\""
         " WHERE SEQUENCIAL_NOTA_ENTRADA > 100000");
    // The statistics are still the small database's: SQLite reads them when a statement is prepared
    // after they were loaded, so they are loaded again to be sure the plan below uses them.
    exec("ANALYZE sqlite_schema");

    auto* f = abreLista();
    ASSERT_TRUE(f->Q_Nota_Entrada->Active());
    auto st = session->prepare(f->Q_Nota_Entrada->SQL().Text());
    for (int i = 0; i < f->Q_Nota_Entrada->ParamCount(); ++i) {
        TParam* p = f->Q_Nota_Entrada->Params()[i];
        st->bind(p->Name(), p->Value());
    }
    st->execute();
    const QStringList linhas = plano(st->executedSql());
    ASSERT_FALSE(linhas.isEmpty());
    const QString todas = linhas.join('\n');
    // Newest first straight from the index: the first rows need no sort of the period's invoices.
    EXPECT_FALSE(todas.contains(QStringLiteral("TEMP B-TREE FOR ORDER BY")) || todas.contains(QStringLiteral("RIGHT PART OF ORDER BY")))
        << todas.toStdString();
    // Every alias of the list's FROM and subqueries, with the index (or key) it is searched by.
    const struct { const char* alias; const char* indice; } tabelas[] = {
        {"N", "IX_NOTA_ENTRADA_EMPRESA"}, {"E", ""}, {"P", ""}, {"C", ""}, {"I", ""}, {"F", ""}, {"EF", ""},
        {"CL", ""}, {"EC", ""}, {"PR", ""}, {"MD", ""}, {"MC", ""}, {"NF", ""}, {"FU", ""}, {"EMP", ""},
        {"OC", ""}, {"T", ""}, {"MT", ""}, {"CT", ""}, {"TP", ""}, {"CO", ""}, {"TL", ""}, {"GT", ""},
        {"CO1", ""}, {"CO2", ""}, {"BO", ""}, {"HM", ""}, {"H2", "IX_HISTORICO_MANIFESTO_CHAVE"},
        {"MR", "IX_MDE_CONSULTARETORNO_CHAVE"}, {"ET", "IX_ENTRADA_TRANSFERENCIA_NOTA"}, {"IM", "IX_ITEM_MULTICTE_CHAVE"},
        {"DC", "IX_DEVOLUCAO_CLIENTE_NOTA"}, {"CU", ""},
    };
    for (const auto& t : tabelas) {
        const QString alias = QString::fromLatin1(t.alias);
        QStringList doAlias;
        for (const QString& l : linhas)
            if (l == QStringLiteral("SCAN ") + alias || l.startsWith(QStringLiteral("SCAN ") + alias + QLatin1Char(' '))
                || l.startsWith(QStringLiteral("SEARCH ") + alias + QLatin1Char(' ')))
                doAlias << l;
        ASSERT_FALSE(doAlias.isEmpty()) << t.alias << " not in the plan:\n" << todas.toStdString();
        for (const QString& l : doAlias) {
            EXPECT_TRUE(l.startsWith(QStringLiteral("SEARCH ")) && l.contains(QStringLiteral(" USING ")))
                << l.toStdString() << "\n" << todas.toStdString();
            EXPECT_TRUE(l.contains(QString::fromLatin1(t.indice))) << l.toStdString();
        }
    }
}

} // namespace

} // namespace invoices_browse_plan_test
