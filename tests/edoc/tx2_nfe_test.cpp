// The whole tx2 block of the demo's NF-e being typed, each compared byte for byte with its
// expected block in tests/fixtures/tx2_nfe, and the header's rules around it.
#include "edoc_fixture.h"

#include "platform/data/query.h"
#include "platform/ui/controls.h"

#include <QFile>
#include <QIODevice>

using namespace korvel;

namespace edoc_tx2_nfe_test {

class Tx2NFe : public test::ManagerFixture {
protected:
    void SetUp() override
    {
        test::ManagerFixture::SetUp();
        // Company 1's technical responsible, who signs its NF-e with the installation's CSRT.
        run(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET CNPJ_RESP_TECNICO = '09876543000121', CONTATO_RESP_TECNICO = 'Carlos Menezes',"
                           " EMAIL_RESP_TECNICO = 'suporte@korvel.com.br', FONE_RESP_TECNICO = '6230001234', ENVIA_HASH_RESP_TECNICO = 1,"
                           " ID_CSRT_RESP_TECNICO = '01' WHERE CODIGO_EMPRESA = 1"));
        qputenv("KORVEL_EDOC_CSRT", "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
    }
    void TearDown() override
    {
        qunsetenv("KORVEL_EDOC_CSRT");
        test::ManagerFixture::TearDown();
    }
    edoc::TNFe monta(int id)
    {
        if (!form) {
            preparaManager();
            form->Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsInteger(1);
            form->Q_ParametrosVendas->Open();
            form->Q_Parametros->Close();
            form->Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))->SetAsInteger(1);
            form->Q_Parametros->Open();
            // The environment as the status request leaves it.
            form->lblAmbiente->SetCaption(QStringLiteral("Homologação"));
        }
        edoc::TNFe nfe;
        nfe.id_nota = id;
        form->montarTX2NFe(nfe);
        return nfe;
    }
    static QByteArray esperado(int id)
    {
        QFile f(test::fixturePath(QStringLiteral("tx2_nfe/%1.tx2").arg(id)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        return f.readAll();
    }
};

struct CasoBloco {
    const char* nome;
    int id;
};

class Bloco : public Tx2NFe, public ::testing::WithParamInterface<CasoBloco> {};

TEST_P(Bloco, TheBlockIsTheExpectedOneByteForByteAndIsStored)
{
    const CasoBloco& c = GetParam();
    const edoc::TNFe nfe = monta(c.id);
    const QByteArray texto = nfe.NFe.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    const QByteArray bloco = esperado(c.id);
    EXPECT_EQ(texto, bloco);
    if (texto != bloco) {
        // The block built, beside the test binary, for a look at what differs.
        QFile f(test::binaryDir() + QStringLiteral("/tx2_nfe_%1.tx2").arg(c.id));
        if (f.open(QIODevice::WriteOnly))
            f.write(texto);
    }
    EXPECT_EQ(nfe.chave_acesso, valor(QStringLiteral("SELECT chave_acesso FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = %1").arg(c.id)));
    EXPECT_EQ(valor(QStringLiteral("SELECT arquivo_tx2 FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = %1").arg(c.id)),
              nfe.NFe.join(QStringLiteral("\r\n")));
}

INSTANTIATE_TEST_SUITE_P(
    Demo, Bloco,
    ::testing::Values(CasoBloco{"Sale_in_the_state_with_its_bill_and_boleto", 9801},
                      CasoBloco{"Interstate_with_ICMS_ST_paid_two_ways", 9802},
                      CasoBloco{"Export_with_its_boarding_drawback_and_observation", 9803},
                      CasoBloco{"Diesel_with_two_fuel_origins", 9804},
                      CasoBloco{"Import_with_DI_two_additions_and_notes_not_yet_in_force", 9805}),
    [](const ::testing::TestParamInfo<CasoBloco>& i) { return std::string(i.param.nome); });

} // namespace edoc_tx2_nfe_test
