// The manager's trip-monitoring walks over the romaneios of the selected invoices (which romaneio
// goes, which is left out, the lines each leaves), the "Monitoramento" button's question, and the
// buttons the CT-e marked in the CT-e grid allow.
#include "cte_fixture.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/ui/controls.h"

using namespace korvel;
using namespace korvel::ui;

namespace edoc_viagens_monitoramento_test {

// Checks which romaneios the monitoring walks pick up and which CT-e buttons a marked document
// enables. SetUp builds four romaneios that differ in one respect: 9811 is ready, 9812 has a
// pending invoice, 9813's carrier uses no monitoring, and 9814 is cancelled after being sent. The
// tests then call a walk on the form and count or match its log lines. No service address is
// configured, so a romaneio that gets as far as the send shows it through an error line of its
// own. The grid test at the end has its own fixture and needs none of these rows.
class MonitoramentoViagem : public test::CTeFixture {
protected:
    void SetUp() override
    {
        CTeFixture::SetUp();
        // The carriers come before the romaneios that name them. 9814 alone has a monitoring
        // status and a protocol, which mark a trip already sent.
        for (const char* sql : {
                 "UPDATE KORVEL_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = 1, LAYOUT_INTEGRACAO = 'R', WEB_SERVICE_URL = NULL"
                 " WHERE CODIGO_EMPRESA = 1",
                 "INSERT INTO KORVEL_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, UTILIZA_SISTEMA_MONITORAMENTO) VALUES (9811, 'Monitorada', 1)",
                 "INSERT INTO KORVEL_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, RAZAO_SOCIAL, UTILIZA_SISTEMA_MONITORAMENTO) VALUES (9812, 'Sem monitoramento', 0)",
                 "INSERT INTO KORVEL_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA) VALUES (9811, 1, 9811)",
                 "INSERT INTO KORVEL_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA) VALUES (9812, 1, 9811)",
                 "INSERT INTO KORVEL_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA) VALUES (9813, 1, 9812)",
                 "INSERT INTO KORVEL_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA, STATUS_MONITORAMENTO, PROTOCOLO_ENVIO_MONI)"
                 " VALUES (9814, 1, 9811, 'A', 777)",
             })
            run(QString::fromUtf8(sql));
        // Invoice, romaneio, state: 9812 still has an invoice pending; 9814's invoice was cancelled.
        nota(88201, 9811, "I");
        // The two invoices of 9812 are in different states, so the romaneio is ready by one of
        // them and held back by the other.
        nota(88202, 9812, "I");
        nota(88203, 9812, "G");
        nota(88204, 9813, "I");
        nota(88205, 9814, "C");
        U_Rotinas_BD::LimpaClausulaIn(1);
        // 88203 is left out on purpose: the invoice that holds back 9812 is not selected, so the
        // walk must look at the romaneio's invoices and not just at the selection.
        for (int id : {88201, 88202, 88204, 88205})
            U_Rotinas_BD::InsereClausulaIn(1, Variant(double(id)));
        preparaManager();
    }
    // The id fills every %1, so the row's key, its invoice number and its ID_NOTA_FISCAL are the
    // same value.
    void nota(int id, int romaneio, const char* situacao)
    {
        run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO,"
                           " SITUACAO) VALUES (%1, 1, %1, %1, %2, '%3')")
                .arg(id)
                .arg(romaneio)
                .arg(QLatin1String(situacao)));
    }
};

TEST_F(MonitoramentoViagem, OnlyARomaneioOfAMonitoredCarrierWithNothingPendingIsSentAndItsFailureIsItsOwnLine)
{
    form->enviarXMLMonitoramento();
    const QString log = logText();
    // The heading is written once per romaneio that goes, so a count of one shows that the other
    // three left no trace.
    EXPECT_EQ(log.count(QStringLiteral("Iniciando o envio do XML da Viagem...")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Iniciando o envio do XML da Viagem... Romaneio: 9811\nErro: URL do webservice não está parametrizado!")))
        << log.toStdString();
}

TEST_F(MonitoramentoViagem, ACancelledRomaneiosTripIsCancelledAtTheService)
{
    form->cancelarIntegracaoMonitoramento();
    const QString log = logText();
    // 9814 is the only trip with a cancelled invoice and a protocol, so only one heading may
    // appear. The error's text is left open below.
    EXPECT_EQ(log.count(QStringLiteral("Iniciando o cancelamento da Integração da Viagem...")), 1) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("Erro: "))) << log.toStdString();
}

TEST_F(MonitoramentoViagem, TheButtonAsksFirstAndANoSendsNothing)
{
    // Enabled by hand, so the click does not depend on what the selection allowed.
    form->BtnMonitoramento->SetEnabled(true);
    UiScript script;
    script.ExpectMessage(QStringLiteral("Confirma o envio do XML Viagem para Monitoramento?"), mrNo);
    RunHandler(form, [this] { form->BtnMonitoramento->Click(); });
    EXPECT_EQ(script.Pending(), 0);
    // Both walks begin their lines with this word, so its absence shows that none started.
    EXPECT_FALSE(logText().contains(QStringLiteral("Iniciando")));
}

// The trip handed to the monitoring form: only a romaneio without pending invoices and not yet
// sent; the form's outcome (here: no provider configured) is the romaneio's own line.
TEST_F(MonitoramentoViagem, TheMonitoringFormRunsOnlyForARomaneioReadyToGo)
{
    run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET LAYOUT_INTEGRACAO = 'T' WHERE CODIGO_EMPRESA = 1"));
    // List 14 holds romaneio numbers, unlike list 1, which holds invoice ids.
    U_Rotinas_BD::LimpaClausulaIn(14);
    U_Rotinas_BD::InsereClausulaIn(14, Variant(9812.0));
    form->integrarMonitoramentoViagem();
    EXPECT_EQ(logText().trimmed(), QStringLiteral("Iniciando Integração")) << "a romaneio with a pending invoice waits";

    form->RichProgresso->clear();
    // The list is not emptied first, so it now holds 9812 and 9811. The last check of the test
    // relies on this: 9812 must be skipped again even beside a romaneio that goes.
    U_Rotinas_BD::InsereClausulaIn(14, Variant(9811.0));
    form->integrarMonitoramentoViagem();
    const QString log = logText();
    EXPECT_TRUE(log.startsWith(QStringLiteral("Iniciando Integração"))) << log.toStdString();
    // The failure may come as an exception or as the form's refusal, and either line is accepted.
    EXPECT_TRUE(log.contains(QStringLiteral("Erro: ")) || log.contains(QStringLiteral("Falha ao enviar o integração da Viagem Monitoramento do Romaneio: 9811")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("9812")));
}

// A fixture of its own, so the grid test runs without the trips set up above.
class GradeCTe : public test::CTeFixture {};

// What the CT-e marked last allows: an electronic CT-e every operation, a manual document only its
// printing, one emitted outside the system also its cancellation, nothing marked nothing.
TEST_F(GradeCTe, TheMarkedCTeDecidesWhichButtonsWork)
{
    // Three flags cover six buttons: envia also stands for resolve and documents, and imprime for
    // preview.
    struct Caso {
        const char* nome;
        const char* especie;
        int marca;
        bool envia, imprime, cancela;
    };
    const QList<Caso> casos{
        {"CT-e", "CTe", 1, true, true, true},
        {"manual", "CT", 1, false, true, false},
        {"nenhum", "CTe", 0, false, false, false},
    };
    for (const Caso& c : casos) {
        run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET ESPECIE = '%1' WHERE ID_CTE = 9601").arg(QLatin1String(c.especie)));
        UiScript script;
        abreCTe({9601}, script, [&](edoc::TF_eDoc* f) {
            marca(f->Q_Cte, 9601, c.marca);
            // The mark is written to the dataset, so the grid's edit handler is called by hand to
            // make the buttons follow it.
            f->cxGridDBTCTeAvulsoSelPropertiesEditValueChanged(nullptr);
            EXPECT_EQ(f->btnEnvia->Enabled(), c.envia) << c.nome;
            EXPECT_EQ(f->btnResolve->Enabled(), c.envia) << c.nome;
            EXPECT_EQ(f->btnImprime->Enabled(), c.imprime) << c.nome;
            EXPECT_EQ(f->btnPreview->Enabled(), c.imprime) << c.nome;
            EXPECT_EQ(f->btnCancela->Enabled(), c.cancela) << c.nome;
            EXPECT_EQ(f->btnDocumentos->Enabled(), c.envia) << c.nome;
        });
        EXPECT_EQ(script.Pending(), 0);
        // Freed on each round, so the next case opens a form that reads the changed ESPECIE.
        form->Free();
        form = nullptr;
    }
}

} // namespace edoc_viagens_monitoramento_test
