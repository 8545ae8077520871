// How SQLite runs the invoice list's statement: each invoice's subqueries (last manifestation
// event, transfers, multi-CT-e items, customer returns, the received-document row) must look their
// rows up by index. Scanning one of those tables per listed invoice made a list of 100k invoices
// with one event each take half a minute.
#include "browse_fixture.h"

#include <sqlite3.h>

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

} // namespace
