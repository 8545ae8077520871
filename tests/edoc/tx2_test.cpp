// The tx2 request format: one tag query's row written as field lines, and the batch number.
#include "edoc_fixture.h"

#include "platform/data/query.h"

using namespace korvel;

namespace edoc_tx2_test {

class Tx2 : public test::ManagerFixture {
protected:
    std::unique_ptr<TQuery> consultaDe(const QString& sql)
    {
        auto q = std::make_unique<TQuery>(nullptr);
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().SetText(sql);
        q->Open();
        return q;
    }
};

TEST_F(Tx2, ARowBecomesItsFieldLinesWithoutTheKeyAndWithoutNulls)
{
    preparaManager();
    auto q = consultaDe(QStringLiteral("SELECT 'NFe' || '5226' ID_A03, NULL tpNF_B11, ' ' CNPJ_E02,\n"
                                       "       ' linha um ' || CHR(13) || CHR(10) || '  linha dois ' infCpl_Z03, 2001 nNF_B08, 1 id_nota\n"
                                       "  FROM dual"));
    QStringList tx2{QStringLiteral("INCLUIR")};
    form->adicionarCamposTX2(tx2, q.get());
    EXPECT_EQ(tx2, (QStringList{QStringLiteral("INCLUIR"), QStringLiteral("ID_A03=NFe5226"), QStringLiteral("CNPJ_E02="),
                                QStringLiteral("INFCPL_Z03=linha um linha dois"), QStringLiteral("NNF_B08=2001")}));
    // A query of its key alone writes nothing.
    auto chave = consultaDe(QStringLiteral("SELECT 1 chave FROM dual"));
    form->adicionarCamposTX2(tx2, chave.get());
    EXPECT_EQ(tx2.size(), 5);
}

TEST_F(Tx2, EachBatchDrawsTheNextNumber)
{
    preparaManager();
    QStringList a, b;
    const double primeiro = form->gerarNumeroLote(a);
    const double segundo = form->gerarNumeroLote(b);
    EXPECT_EQ(segundo, primeiro + 1);
    EXPECT_EQ(a, QStringList{QStringLiteral("NumLote=") + QString::number(qint64(primeiro))});
}

} // namespace edoc_tx2_test
