// The NF-e's states a send or a resolve writes: each touches its own invoice only and commits.
#include "edoc_fixture.h"

using namespace korvel;

namespace edoc_situacao_test {

class SituacaoNFe : public test::ManagerFixture {
protected:
    QString situacao(int id)
    {
        return valor(QStringLiteral("SELECT situacao FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = ") + QString::number(id));
    }
};

TEST_F(SituacaoNFe, ProcessingAndTypingWriteTheirInvoiceOnly)
{
    preparaManager();
    ASSERT_EQ(situacao(9071), QStringLiteral("A"));
    const QString outrasEmDigitacao =
        valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_NFE.nota_fiscal WHERE situacao = 'D' AND id_nota_fiscal <> 1"));
    form->setarSituacaoNFeProcessamento(test::kNFeDemo);
    EXPECT_EQ(situacao(test::kNFeDemo), QStringLiteral("P"));
    EXPECT_EQ(valor(QStringLiteral("SELECT usuario_transmissao FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = 1")),
              valor(QStringLiteral("SELECT TRIM(USER) FROM dual")));
    form->setarSituacaoNFeDigitacao(test::kNFeDemo);
    EXPECT_EQ(situacao(test::kNFeDemo), QStringLiteral("D"));
    // The other invoices keep their states.
    EXPECT_EQ(situacao(9071), QStringLiteral("A"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_NFE.nota_fiscal WHERE situacao = 'D' AND id_nota_fiscal <> 1")),
              outrasEmDigitacao);
}

TEST_F(SituacaoNFe, AnAuthorisedResultWritesItsProtocolAndDateAndAnyOtherResultNothing)
{
    run(QStringLiteral("UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'P', numero_protocolo = NULL, data_autorizacao = NULL"
                       " WHERE id_nota_fiscal IN (1, 9071)"));
    preparaManager();
    edoc::TRetornoManager r;
    r.id_documento = test::kNFeDemo;
    r.protocolo = QStringLiteral("135260000123456");
    r.dataAutorizacao = QStringLiteral("18/12/2026 10:15:30");
    r.situacao = QStringLiteral("P");
    form->setarSituacaoNFeAutorizada(r);
    EXPECT_EQ(situacao(test::kNFeDemo), QStringLiteral("P"));
    r.situacao = QStringLiteral("A");
    form->setarSituacaoNFeAutorizada(r);
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao || ' ' || numero_protocolo || ' ' || TO_CHAR(data_autorizacao, 'dd/mm/yyyy hh24:mi:ss')"
                                   "  FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = 1")),
              QStringLiteral("A 135260000123456 18/12/2026 10:15:30"));
    EXPECT_EQ(situacao(9071), QStringLiteral("P"));
}

} // namespace edoc_situacao_test
