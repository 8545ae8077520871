// The CT-e's tx2 block, byte for byte, for demo CT-e of each layout (3.00 with an NF-e and a paper
// invoice carried, 4.00 paid by a fourth party with the technical responsible's hash, 2.00 from
// another state with insurance, a toll voucher and five vehicles, and a 3.00 complement with
// retained ICMS and the destination state's share), and the batch header.
#include "edoc_fixture.h"
#include "edoc/U_eDoc_CTe.h"

#include "test_support.h"

#include <QFile>

using namespace korvel;

namespace edoc_cte_tx2_test {

// Puts one known technical responsible in the parameters, so that the blocks built by the derived
// tests can be compared with fixed text. Each test then changes just the columns it is about.
class CTeTx2 : public test::ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        run(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET VERSAO_CTE_MODAL = '3.00', RESP_TECNICO_CNPJ = '47382916000117',"
                           " RESP_TECNICO_CONTATO = 'Carlos Eduardo Lima', RESP_TECNICO_EMAIL = 'ti@serradourada.com.br',"
                           " RESP_TECNICO_FONE = '6235051200', ID_CSRT_RESP_TECNICO = '01',"
                           " RESP_TECNICO_CSRT = 'G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO' WHERE CODIGO_EMPRESA = 1"));
    }
    // Builds the block of one CT-e and returns the record, with the key and lines that
    // montarTX2CTe filled in. The form is prepared on the first call, so a test's own updates to
    // the parameters must run before it.
    edoc::TCTe monta(double id)
    {
        if (!form)
            preparaManager();
        edoc::TCTe cte;
        cte.id_cte = id;
        form->visaoCTe->montarTX2CTe(cte);
        return cte;
    }
};

struct CasoBloco {
    const char* nome;
    int id_cte;
    // Goes into ENVIA_HASH_RESP_TECNICO: 1 for the 4.00 case, 0 for the others.
    int enviaHash;
    const char* chave;
};

class BlocoCTe : public CTeTx2, public ::testing::WithParamInterface<CasoBloco> {};

TEST_P(BlocoCTe, TheStoredBlockIsTheFixtureByteForByte)
{
    const CasoBloco& c = GetParam();
    // Set before monta, which prepares the form and with it the parameters the block is built
    // from.
    run(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET ENVIA_HASH_RESP_TECNICO = %1 WHERE CODIGO_EMPRESA = 1").arg(c.enviaHash));
    const edoc::TCTe cte = monta(c.id_cte);
    EXPECT_EQ(cte.chave_acesso, QLatin1String(c.chave));
    QFile f(test::fixturePath(QStringLiteral("edoc_cte/%1.tx2").arg(c.id_cte)));
    // ASSERT rather than EXPECT: without the fixture the comparisons below would be against an
    // empty array.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    const QByteArray esperado = f.readAll();
    const QByteArray gravado =
        valor(QStringLiteral("SELECT ARQUIVO_TX2 FROM KORVEL_FIS.CTE WHERE ID_CTE = %1").arg(c.id_cte)).toUtf8();
    EXPECT_EQ(gravado, esperado);
    // The lines in memory are joined with CRLF between them and none after the last, so the stored
    // text must not end in a line break either.
    EXPECT_EQ(cte.CTe.join(QStringLiteral("\r\n")).toUtf8(), esperado);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, BlocoCTe,
    ::testing::Values(CasoBloco{"Layout300_nfe_and_paper_invoice", 9601, 0, "52260147382916000117570010000036011000036014"},
                      CasoBloco{"Layout400_fourth_party_payer_with_hash", 9602, 1, "52260147382916000117570010000036021000036020"},
                      CasoBloco{"Layout200_other_state_insured_five_vehicles", 9603, 0, "52260147382916000117570010000036031000036035"},
                      CasoBloco{"Layout300_complement_retained_icms", 9604, 0, "52260147382916000117570010000036041000036040"}),
    [](const ::testing::TestParamInfo<CasoBloco>& i) { return std::string(i.param.nome); });

TEST_F(CTeTx2, ACTeWithoutAKeyIsRefusedAndNothingIsStored)
{
    // The marker 'anterior' stands in the column beforehand, so that a block written before the
    // refusal would show.
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET CHAVE_ACESSO = NULL, ARQUIVO_TX2 = 'anterior' WHERE ID_CTE = 9601"));
    try {
        monta(9601);
        ADD_FAILURE() << "a CT-e without its key was built";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT ARQUIVO_TX2 FROM KORVEL_FIS.CTE WHERE ID_CTE = 9601")), QStringLiteral("anterior"));
}

TEST_F(CTeTx2, TheBatchHeaderIsWrittenUnlessTheLayoutIs400ButANumberIsDrawnEitherWay)
{
    preparaManager();
    QStringList lote;
    const double primeiro = form->visaoCTe->gerarNumeroLoteCTe(lote);
    EXPECT_EQ(lote, (QStringList{QStringLiteral("incluirenviCTe"), QStringLiteral("idLote=") + QString::number(qint64(primeiro)),
                                 QStringLiteral("versao=3.00"), QStringLiteral("salvarenviCTe")}));
    // The trailing blank is deliberate: '4.00 ' must still be taken as layout 4.00.
    run(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET VERSAO_CTE_MODAL = '4.00 ' WHERE CODIGO_EMPRESA = 1"));
    // The open query holds the old row, so it is closed and opened again for the new version to be
    // seen.
    form->Q_Parametros->Close();
    form->Q_Parametros->Open();
    QStringList vazio;
    // The number moves on by one though no header is written: with 50 drawn first, this call gives
    // 51 and an empty list.
    EXPECT_EQ(form->visaoCTe->gerarNumeroLoteCTe(vazio), primeiro + 1);
    EXPECT_TRUE(vazio.isEmpty());
}

TEST_F(CTeTx2, AHomologationCTeOf400CarriesTheSendersNameAndOneOf300TheAuthoritysText)
{
    // Five vehicles on a 3.00 CT-e: four remarks, no vehicle group, no insurance and no toll voucher.
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET VERSAO_MODAL = '3.00', TIPO_AMBIENTE = 2 WHERE ID_CTE = 9603"));
    const QStringList b300 = monta(9603).CTe;
    // filter matches part of a line, while contains below wants a whole line. The group names are
    // therefore looked for as complete lines.
    EXPECT_EQ(b300.filter(QStringLiteral("XCAMPO_89=PLACA")).size(), 4);
    for (const char* grupo : {"incluirveic", "incluirmoto", "incluirseg", "incluirvalePed"})
        EXPECT_FALSE(b300.contains(QLatin1String(grupo))) << grupo;
    EXPECT_TRUE(b300.contains(QStringLiteral("XNOME_168=CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")));
    // Same form, same CT-e: the row is read again on each build, so changing the version in the
    // table is enough.
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET VERSAO_MODAL = '4.00' WHERE ID_CTE = 9603"));
    const QStringList b400 = monta(9603).CTe;
    // Under 4.00 the name of the sender is expected in all four name fields, in homologation too,
    // where 3.00 put the fixed text in XNOME_168.
    for (const char* campo : {"XNOME_97", "XNOME_115", "XNOME_168", "XNOME_202"})
        EXPECT_TRUE(b400.contains(QLatin1String(campo) + QStringLiteral("=Embalagens Plásticas Minuano Ltda"))) << campo;
}

} // namespace edoc_cte_tx2_test
