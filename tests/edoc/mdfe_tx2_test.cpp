// The MDF-e's tx2 block, byte for byte, for the three demo romaneios: 9701 with its CT-e unloaded in
// one town, a toll voucher (no contractor), insurance and a PIX payment in instalments; 9702 with
// NF-e, paper NF and paper CT in three towns, a hired vehicle, a CIOT and 1000 kg; 9703 of a company
// where the 2021.001 technical note has not started yet. Then the refusals and switches.
#include "mdfe_fixture.h"

#include "test_support.h"

#include <QFile>

using namespace korvel;

namespace edoc_mdfe_tx2_test {

class MDFeTx2 : public test::MDFeFixture {
protected:
    void SetUp() override
    {
        MDFeFixture::SetUp();
        // Company 2 speaks to the same manager.
        run(QStringLiteral("INSERT INTO KORVEL_NFE.PARAMETROS (CODIGO_EMPRESA, EDOC_HOST, EDOC_PORTA, EDOC_SENHA, EDOC_GRUPO, EDOC_USUARIO,"
                           " EDOC_DELIMITADOR) SELECT 2, EDOC_HOST, EDOC_PORTA, EDOC_SENHA, EDOC_GRUPO, EDOC_USUARIO, EDOC_DELIMITADOR"
                           " FROM KORVEL_NFE.PARAMETROS WHERE CODIGO_EMPRESA = 1"));
    }
    edoc::TMDFe monta(int id, double lote = 41)
    {
        if (!form)
            preparaMDFe({id});
        edoc::TMDFe m;
        m.id_mdfe = id;
        form->visaoMDFe->montarTX2MDFe(m, lote);
        return m;
    }
};

struct CasoBloco {
    const char* nome;
    int id;
    const char* chave;
};

class BlocoMDFe : public MDFeTx2, public ::testing::WithParamInterface<CasoBloco> {};

TEST_P(BlocoMDFe, TheStoredBlockIsTheFixtureByteForByte)
{
    const CasoBloco& c = GetParam();
    const edoc::TMDFe m = monta(c.id);
    EXPECT_EQ(m.chave_acesso, QLatin1String(c.chave));
    QFile f(test::fixturePath(QStringLiteral("edoc_mdfe/%1.tx2").arg(c.id)));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    const QByteArray esperado = f.readAll();
    EXPECT_EQ(m.MDFe.join(QStringLiteral("\r\n")).toUtf8(), esperado);
    EXPECT_EQ(valor(QStringLiteral("SELECT ARQUIVO_TX2 FROM KORVEL_FIS.MDFE WHERE ID_MDFE = %1").arg(c.id)).toUtf8(), esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Romaneios, BlocoMDFe,
    ::testing::Values(CasoBloco{"Romaneio9901_one_town_voucher_pix_instalments", 9701, "52260147382916000117580010000007011000097011"},
                      CasoBloco{"Romaneio9902_three_towns_hired_vehicle_ciot", 9702, "52260147382916000117580010000007021000097027"},
                      CasoBloco{"Romaneio9903_note_2021_001_not_started", 9703, "52260147382916000206580010000007031000097030"}),
    [](const ::testing::TestParamInfo<CasoBloco>& i) { return std::string(i.param.nome); });

TEST_F(MDFeTx2, AnMDFeWithoutAKeyIsRefusedAndTheStoredBlockStays)
{
    run(QStringLiteral("UPDATE KORVEL_FIS.MDFE SET CHAVE_ACESSO = NULL, ARQUIVO_TX2 = 'anterior' WHERE ID_MDFE = 9701"));
    try {
        monta(9701);
        ADD_FAILURE() << "an MDF-e without its key was built";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
    }
    EXPECT_EQ(mdfe(9701, "ARQUIVO_TX2"), QStringLiteral("anterior"));
}

TEST_F(MDFeTx2, TheTechnicalNotesFollowTheirDatesForTheMDFesCompany)
{
    preparaMDFe({9701});
    EXPECT_TRUE(form->visaoMDFe->notaTecnicaVigente(QStringLiteral("2021.001"), QStringLiteral("1.01"), 9701));
    EXPECT_FALSE(form->visaoMDFe->notaTecnicaVigente(QStringLiteral("2021.001"), QStringLiteral("1.01"), 9703));
    EXPECT_TRUE(form->visaoMDFe->notaTecnicaVigente(QStringLiteral("2022.001"), QStringLiteral("1"), 9703));
    // A note without a date is not in force; an MDF-e that does not exist takes the first day of 2021.
    EXPECT_FALSE(form->visaoMDFe->notaTecnicaVigente(QStringLiteral("2099.001"), QStringLiteral("1"), 9701));
    EXPECT_FALSE(form->visaoMDFe->notaTecnicaVigente(QStringLiteral("2021.001"), QStringLiteral("1.01"), 1));
    // Company 2's own date reached: the note holds there too.
    run(QStringLiteral("UPDATE KORVEL_PDV.NOTA_TECNICA_VIGENCIA SET DATA_VIGENCIA = TRUNC(SYSDATE) WHERE CODIGO_EMPRESA = 2"));
    EXPECT_TRUE(form->visaoMDFe->notaTecnicaVigente(QStringLiteral("2021.001"), QStringLiteral("1.01"), 9703));
}

TEST_F(MDFeTx2, TheTechnicalResponsiblesHashIsWrittenOnlyWhenTheCompanySendsIt)
{
    run(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET ID_CSRT_RESP_TECNICO = '01', ENVIA_HASH_RESP_TECNICO = 0 WHERE CODIGO_EMPRESA = 1"));
    QStringList sem = monta(9701).MDFe;
    EXPECT_TRUE(sem.filter(QStringLiteral("IDCSRT_183=")).isEmpty());
    EXPECT_TRUE(sem.filter(QStringLiteral("HASHCSRT_184=")).isEmpty());
    run(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET ENVIA_HASH_RESP_TECNICO = 1 WHERE CODIGO_EMPRESA = 1"));
    form->Q_Parametros->Close();
    form->Q_Parametros->Open();
    qputenv("KORVEL_EDOC_CSRT", "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
    const QStringList com = monta(9701).MDFe;
    qunsetenv("KORVEL_EDOC_CSRT");
    EXPECT_TRUE(com.contains(QStringLiteral("IDCSRT_183=01")));
    EXPECT_TRUE(com.contains(QStringLiteral("HASHCSRT_184=")
                             + edoc::hashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"), test::kChave9701)));
}

} // namespace edoc_mdfe_tx2_test
