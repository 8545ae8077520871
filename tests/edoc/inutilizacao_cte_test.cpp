// Disabling a range of CT-e numbers for a company and its issuing carrier: the request the
// manager gets, the replies (only an accepted one stores a row, with its company), and the dialog.
#include "edoc_fixture.h"

#include "edoc/dialogs/U_Inutilizacao_CTe.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"

#include <QUrl>

using namespace korvel;
using korvel::edoc::TF_Inutilizacao_CTe;

namespace edoc_inutilizacao_cte_test {

// Cuts the body at & and then at the first = of a piece, and decodes the two halves only
// afterwards. An & typed in the reason arrives encoded, so it cannot split its field. "Serie=1"
// comes back as "Serie = 1", and the fields keep the order in which they were sent.
QStringList camposDe(const QByteArray& corpo)
{
    QStringList campos;
    for (const QByteArray& parte : corpo.split('&')) {
        const int igual = int(parte.indexOf('='));
        // The plus signs become spaces before the percent decoding, which leaves a plus alone. In
        // the other order, an encoded plus (%2B) would end up as a space.
        auto decodifica = [](QByteArray b) { return QUrl::fromPercentEncoding(b.replace('+', ' ')); };
        campos << decodifica(parte.left(igual)) + QStringLiteral(" = ") + decodifica(parte.mid(igual + 1));
    }
    return campos;
}

class InutilizacaoCTe : public test::ManagerFixture {
protected:
    void SetUp() override
    {
        // The base class goes first because the rows below need its database. preparaManager comes
        // last, when both carriers are already stored.
        test::ManagerFixture::SetUp();
        // The company's own carrier (same tax number) and another carrier.
        const QString cgc = valor(QStringLiteral("SELECT KORVEL.so_numero(cgc) FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1"));
        // The tax number is read from company 1 through the same so_numero that the test uses
        // later, so this carrier matches the company whatever number the demo data holds.
        run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ) VALUES (8801, 5801, 'Trindade Transportes', '")
            + cgc + QStringLiteral("')"));
        run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ) VALUES (8802, 5802, 'Rodosul Cargas',"
                           " '12345678000190')"));
        // Both carriers get the flag at 1, yet the dialog proposes 5801. The flag alone does not
        // make a carrier the default; the company's tax number has to match too.
        run(QStringLiteral("INSERT INTO KORVEL_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, GERAR_CONHECIMENTO_TRANSPORTE)"
                           " VALUES (9801, 8801, 1)"));
        run(QStringLiteral("INSERT INTO KORVEL_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, GERAR_CONHECIMENTO_TRANSPORTE)"
                           " VALUES (9802, 8802, 1)"));
        preparaManager();
    }
    void TearDown() override
    {
        // The dialog was created on form, so it is freed before the base class takes its own
        // objects down. The pointer is still null if a test stopped before abre.
        if (dialogo)
            dialogo->Free();
        test::ManagerFixture::TearDown();
    }
    void abre()
    {
        dialogo = ui::CreateForm<TF_Inutilizacao_CTe>(form, form);
        dialogo->Show();
    }
    // Fills the range 120 to 125 of series 1 and leaves the issuer alone. The accents and the & in
    // the reason put the encoding of the request to the test.
    void digita()
    {
        dialogo->DBEdit1->SetText(QStringLiteral("1"));
        dialogo->DBEdit2->SetText(QStringLiteral("120"));
        dialogo->DBEdit3->SetText(QStringLiteral("125"));
        dialogo->DBEdit4->SetText(QStringLiteral("Numeração pulada & não usada"));
    }
    // Gives the whole table as one text, with | between columns and "; " between rows, in key
    // order. An empty table gives an empty text, which is what the refused cases expect. NVL
    // writes "-" for a row without a company, so a lost company shows up in the comparison.
    QString faixas()
    {
        QStringList r;
        for (const auto& l : Rows(QStringLiteral("SELECT serie, numero_inicial, numero_final, NVL(TO_CHAR(codigo_empresa), '-'), numero_protocolo,"
                                                 " id_entidade_emit, motivo FROM KORVEL_FIS.CTE_INUTILIZACAO ORDER BY id_cte_inutilizacao")))
            r << QStringList(l.begin(), l.end()).join(QLatin1Char('|'));
        return r.join(QStringLiteral("; "));
    }
    TF_Inutilizacao_CTe* dialogo = nullptr;
};

struct Caso {
    const char* nome;
    QByteArray resposta;
    const char* mensagem;   // the box shown after the request
    const char* faixas;     // the rows after it
};
// GoogleTest calls this to print a parameter; a failure then shows the case's name instead of the
// raw bytes of the struct.
void PrintTo(const Caso& c, std::ostream* os) { *os << c.nome; }

class Respostas : public InutilizacaoCTe, public ::testing::WithParamInterface<Caso> {};

TEST_P(Respostas, OnlyAnAcceptedReplyStoresTheRangeWithItsProtocolCompanyAndCarrier)
{
    const Caso& c = GetParam();
    // The reply is set up before the click, because the request goes out while the click is being
    // handled.
    manager.Reply(200, c.resposta, "text/plain");
    abre();
    EXPECT_EQ(dialogo->lblEmitente->Caption(), QStringLiteral("Trindade Transportes"));
    EXPECT_EQ(dialogo->edtEmitente->Text(), QStringLiteral("5801"));
    digita();
    ui::UiScript script;
    // The boxes are scripted in the order they appear: the question first, then the result.
    // Pending() at zero below shows that both came up.
    script.ExpectMessage(QStringLiteral("Deseja realmente Inutilizar essa faixa de numeração?"), ui::mrYes);
    script.ExpectMessage(QString::fromUtf8(c.mensagem), ui::mrOk);
    ui::RunHandler(dialogo, [this] { dialogo->B_Grava->Click(); });
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(faixas(), QString::fromUtf8(c.faixas));
    ASSERT_EQ(manager.Requests().size(), 1);
    const test::RecordedRequest pedido = manager.Requests().first();
    EXPECT_EQ(pedido.path, QStringLiteral("/ManagerAPIWeb/cte/inutiliza"));
    const QString cgc = valor(QStringLiteral("SELECT KORVEL.so_numero(cgc) FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1"));
    // toInt drops a leading zero, so a year written 05 is expected as 5 in the request.
    const QString ano = QString::number(valor(QStringLiteral("SELECT TO_CHAR(SYSDATE, 'YY') FROM DUAL")).toInt());
    // The last form field repeats the other six as "name=value" lines, each ended by CR LF. Both
    // values go into one arg call, so nothing inside them is taken for a placeholder.
    const QString arquivo = QStringLiteral("Ano=%1\r\ncnpj=%2\r\nSerie=1\r\nCTIni=120\r\nCTFin=125\r\nJustificativa=Numeração pulada & não usada\r\n")
                                .arg(ano, cgc);
    // Both sides are joined into one text, so the order of the fields counts and a mismatch prints
    // the whole request.
    EXPECT_EQ(camposDe(pedido.body).join(QStringLiteral(" & ")), (QStringList{QStringLiteral("Ano = ") + ano, QStringLiteral("cnpj = ") + cgc, QStringLiteral("Serie = 1"),
                                                  QStringLiteral("CTIni = 120"), QStringLiteral("CTFin = 125"),
                                                  QStringLiteral("Justificativa = Numeração pulada & não usada"),
                                                  QStringLiteral("arquivo = ") + arquivo})
                                                     .join(QStringLiteral(" & ")));
    EXPECT_TRUE(pedido.Header("Cookie").contains(QByteArray("cnpj=") + cgc.toUtf8()));
}

// An accepted reply reads protocol|102|text, while the two failures are split by commas and show
// their third part under a fixed heading. The names become part of the test names, so they hold
// letters only.
INSTANTIATE_TEST_SUITE_P(
    Casos, Respostas,
    ::testing::Values(Caso{"accepted", "135260000444555|102|Inutilizacao de numero homologado", "Inutilizacao de numero homologado",
                           "1|120|125|1|135260000444555|8801|Numeração pulada & não usada"},
                      Caso{"refused", "0,Rejeicao,Rejeicao: Serie nao habilitada para o emitente", "Problemas ao inutilizar faixa de numeração!\r"
                                                                                                    "Rejeicao: Serie nao habilitada",
                           ""},
                      Caso{"exception", "EXCEPTION,EspdManCTeException,Falha ao assinar o evento",
                           "Problemas ao inutilizar faixa de numeração!\rFalha ao assinar o evento", ""}),
    [](const ::testing::TestParamInfo<Caso>& i) { return std::string(i.param.nome); });

TEST_F(InutilizacaoCTe, ARangeOfACompanyWithoutACarrierOfItsOwnKeepsItsCompany)
{
    // With its flag at 0 the company's own carrier no longer counts, and 8802, still flagged, does
    // not take its place: emitenteDefault gives 0 and the field opens empty.
    run(QStringLiteral("UPDATE KORVEL_VEN.TRANSPORTADORA SET GERAR_CONHECIMENTO_TRANSPORTE = 0 WHERE ID_ENTIDADE = 8801"));
    manager.Reply(200, "135260000444556|102|Inutilizacao homologada", "text/plain");
    abre();
    EXPECT_EQ(TF_Inutilizacao_CTe::emitenteDefault(), 0);
    EXPECT_TRUE(dialogo->edtEmitente->Text().isEmpty());
    digita();
    {
        // Without a carrier nothing is sent.
        ui::UiScript script;
        // This script lives in a block of its own, so it is gone before the second one takes over.
        // The scripted question may be just a part of the text shown.
        script.ExpectMessage(QStringLiteral("Deseja realmente Inutilizar"), ui::mrYes);
        script.ExpectMessage(QStringLiteral("O Emitente deve ser preenchido!"), ui::mrOk);
        ui::RunHandler(dialogo, [this] { dialogo->B_Grava->Click(); });
    }
    dialogo->edtEmitente->SetText(QStringLiteral("5802"));
    // Setting the text does not leave the field, so the exit handler is called by hand. It is what
    // turns code 5802 into the carrier's name.
    dialogo->edtEmitenteExit(nullptr);
    EXPECT_EQ(dialogo->lblEmitente->Caption(), QStringLiteral("Rodosul Cargas"));
    ui::UiScript script;
    script.ExpectMessage(QStringLiteral("Deseja realmente Inutilizar"), ui::mrYes);
    script.ExpectMessage(QStringLiteral("Inutilizacao homologada"), ui::mrOk);
    ui::RunHandler(dialogo, [this] { dialogo->B_Grava->Click(); });
    // The range was not typed again, so the refused click kept the entry. The row holds the
    // carrier's id 8802, not its code 5802, and still company 1.
    EXPECT_EQ(faixas(), QStringLiteral("1|120|125|1|135260000444556|8802|Numeração pulada & não usada"));
    const test::RecordedRequest primeiro = manager.Requests().first();
    // The cookie carries the tax number of the chosen carrier, not the company's. As this is the
    // first request recorded, the click without a carrier sent none.
    EXPECT_TRUE(primeiro.Header("Cookie").contains("cnpj=12345678000190"));
    // The list shows the carrier's range; the new entry waits for its carrier again.
    EXPECT_EQ(dialogo->Q_Inutilizacoes->RecordCount(), 1);
    EXPECT_TRUE(dialogo->idEntidadeEmit.IsNull());
    screenshot(dialogo, QStringLiteral("inutilizacao_cte.png"));
}

} // namespace edoc_inutilizacao_cte_test
