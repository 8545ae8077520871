// The romaneio view's "Envia" against the fake manager: once the romaneio's invoice is authorised
// its carrier's e-mail is queued, and the trip goes to monitoring the way the company's sales
// settings say, and its pallet voucher is previewed; an invoice the manager refuses gets no e-mail.
#include "edoc_fixture.h"

#include "edoc/U_eDoc_Textos.h"
#include "framework/print/U_Preview.h"

#include "platform/data/query.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"

using namespace korvel;
using namespace korvel::ui;

namespace edoc_envio_romaneio_test {

// Demo NF-e 2101 billed on romaneio 9961, whose carrier wants the e-mail at two addresses.
constexpr int kNota = 9801;
// The statements in SetUp write 9961 and 9801 as literals, so changing this constant or kNota
// alone would leave the tests looking for rows that were not inserted.
constexpr int kRomaneio = 9961;
const QString kChave = QStringLiteral("52261247382916000117550010000021011000147207");

// Builds the manager's result line for the invoice. A refused one passes an empty protocol and
// leaves out the time, but the separators stay, so the later fields keep their positions. The
// values go into one arg() call, which replaces the markers in a single pass, so a "%" inside a
// reason would not be taken for another marker.
QByteArray linha(const char* protocolo, const char* codigo, const char* motivo, const char* situacao, const char* autorizacao = "")
{
    return QStringLiteral("%1|%2|%3|%4|%5|0|||%6|2101|1|")
        .arg(QLatin1String(protocolo), kChave, QLatin1String(codigo), QString::fromUtf8(motivo), QLatin1String(situacao),
             QLatin1String(autorizacao))
        .toUtf8();
}

// A plain text reply with HTTP status 200, as a value, so that a test can list the replies of a
// case before queueing them.
test::CannedReply texto(const QByteArray& corpo) { return {200, corpo, "text/plain", {}, 0}; }

class EnvioRomaneio : public test::ManagerFixture {
protected:
    // The rows form one chain: invoice 9801 hangs on romaneio 9961 through NOTA_SAIDA, the
    // romaneio on carrier 9961, and the carrier on entity 99961, which owns the two addresses, and
    // on automatic text 9961. Break one link and the expected e-mails can't be put together. The
    // placeholders of the text give "Romaneio 9961 - placa ABC1D23" as the subject.
    void SetUp() override
    {
        ManagerFixture::SetUp();
        for (const char* sql : {
                 "INSERT INTO KORVEL_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, RAZAO_SOCIAL, ENVIAR_EMAIL_TRANSPORTADORA, ID_AUTO_TEXTO,"
                 " UTILIZA_SISTEMA_MONITORAMENTO) VALUES (9961, 99961, 'Frigotrans Cargas Ltda', 1, 9961, 1)",
                 "INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (99961, 99961, 'FA', 'expedicao@frigotrans.com.br')",
                 "INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (99962, 99961, 'FA', 'trafego@frigotrans.com.br')",
                 "INSERT INTO KORVEL.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM) VALUES (9961, 44,"
                 " 'Romaneio <sequencial_romaneio> - placa <placa_veiculo>', 'Notas: <lista_dados_notas>')",
                 "UPDATE KORVEL_FIS.EMPRESA SET MAIL_FATURAMENTO_SAIDA = 'faturamento@korvel.com.br' WHERE CODIGO_EMPRESA = 1",
                 "INSERT INTO KORVEL_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA, PLACA_VEICULO)"
                 " VALUES (9961, 1, 9961, 'ABC1D23')",
                 "INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, ID_NOTA_FISCAL, SEQUENCIAL_ROMANEIO,"
                 " SITUACAO, DATA_EMISSAO, PESO_BRUTO, VALOR_TOTAL) VALUES (99011, 1, 2101, '1', 9801, 9961, 'I', TRUNC(SYSDATE), 2400, 8640)",
             })
            run(QString::fromUtf8(sql));
    }
    // The form on the romaneio view of romaneio 9961, its invoice marked, as the entry point leaves it.
    void abreRomaneio()
    {
        form = CreateForm<edoc::TF_eDoc>(nullptr);
        form->vIdentificador = QStringLiteral("Ex_F_Nota_Entrada_Novo");
        form->TabSheetRomaneio->SetTabVisible(true);
        form->PageControl1->SetActivePage(form->TabSheetRomaneio);
        // The list has to hold the romaneio before Q_Romaneio is opened on the next line, as a
        // query reads its selection when it opens.
        test::romaneiosNaLista({kRomaneio});
        form->Q_Romaneio->Open();
        form->setarParametrosEDoc(Variant());
        // The sales settings are read at Open, so a test has to update KORVEL_VEN.PARAMETROS
        // before it calls this method.
        form->Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsInteger(1);
        form->Q_ParametrosVendas->Open();
        // The status is not asked in these tests, so the environment it would put on the form is
        // written by hand; that also keeps a status reply out of the queue.
        form->lblAmbiente->SetCaption(QStringLiteral("Homologação"));
    }
    // Queues the configuration, which the send asks for first, and then the case's own replies in
    // their order. They must be in place before the click, because the send runs inside it.
    void envia(const QList<test::CannedReply>& respostas)
    {
        manager.Reply(texto("[Config]\r\nNumeroAutomatico=0\r\n"));
        for (const auto& r : respostas)
            manager.Reply(r);
        form->btnEnvia->Click();
    }
    // The e-mails queued for invoices, in the order they were written. CHAVE holds the invoice's
    // id as text, so both rows of the authorised case begin with "9801".
    std::vector<std::vector<QString>> fila()
    {
        return Rows(QStringLiteral("SELECT CHAVE, DESTINATARIO, ASSUNTO FROM KORVEL.NOTIFICACAO WHERE TABELA = 'KORVEL_NFE.NOTA_FISCAL'"
                                   " ORDER BY ID_NOTIFICACAO"));
    }
};

TEST_F(EnvioRomaneio, TheAuthorisedInvoicesCarrierGetsItsEmailAndARefusedOneNone)
{
    // One run of the send: the replies after the configuration, then the situation the invoice
    // must end in and the queue it must leave.
    struct Caso {
        const char* oQue;
        QList<test::CannedReply> respostas;
        const char* situacao;
        std::vector<std::vector<QString>> fila;
    };
    // Both cases need three replies after the configuration, but the third differs: an authorised
    // invoice has its XML fetched, a refused one is answered with "OK|Descartada". The refused one
    // ends in "D", the same value the loop resets it to, so it is the queue and the log that tell
    // the two cases apart.
    const Caso casos[] = {
        {"authorised",
         {texto("OK|Lote recebido"), texto(linha("152260000009801", "100", "Autorizado o uso da NF-e", "Autorizada", "15/01/2026 10:15:30")),
          texto("<nfeProc versao=\"4.00\"><NFe/><protNFe/></nfeProc>")},
         "A",
         {{"9801", "expedicao@frigotrans.com.br", "Romaneio 9961 - placa ABC1D23"},
          {"9801", "trafego@frigotrans.com.br", "Romaneio 9961 - placa ABC1D23"}}},
        {"rejected",
         {texto("OK|Lote recebido"), texto(linha("", "225", "Rejeicao: Falha no Schema XML da NFe", "Rejeitada")), texto("OK|Descartada")},
         "D",
         {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.oQue);
        // The cases share one database, so the e-mails and the authorisation left by the case
        // before are removed first; otherwise the second would find two e-mails and an invoice
        // already sent.
        run(QStringLiteral("DELETE FROM KORVEL.NOTIFICACAO"));
        run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'D', NUMERO_PROTOCOLO = NULL, DATA_AUTORIZACAO = NULL, ARQUIVO_NFE = NULL"
                           " WHERE ID_NOTA_FISCAL = %1")
                .arg(kNota));
        abreRomaneio();
        UiScript script;
        envia(c.respostas);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = %1").arg(kNota)), QLatin1String(c.situacao));
        std::vector<std::vector<QString>> esperada;
        for (const auto& l : c.fila)
            esperada.push_back(l);
        EXPECT_EQ(fila(), esperada);
        const QString log = logText();
        EXPECT_FALSE(log.contains(edoc::txt::NaoDisponivel)) << log.toStdString();
        // The log must name the romaneio and the carrier exactly when e-mails are expected, so a
        // message without an e-mail fails as well as an e-mail without a message.
        EXPECT_EQ(log.contains(QStringLiteral("E-mail do Romaneio (9961) enviado para Transportadora (Frigotrans Cargas Ltda).")), !c.fila.empty())
            << log.toStdString();
        EXPECT_TRUE(form->btnEnvia->Enabled());
        EXPECT_EQ(manager.UnexpectedCount(), 0);
        // The next round creates its own form, and the null keeps the fixture's pointer from
        // referring to a deleted one after the last round.
        form->Free();
        form = nullptr;
    }
}

// The trip of the sent romaneio: the SOAP trip XML for layout "R" (the switch the entry point reads
// from the same settings), the monitoring integration for "T" and "A", nothing without monitoring.
TEST_F(EnvioRomaneio, TheTripGoesToMonitoringAsTheCompanysSettingsSay)
{
    const QString xml = QStringLiteral("Iniciando o envio do XML da Viagem... Romaneio: 9961");
    const QString integracao = QStringLiteral("Iniciando Integração");
    // The two flags say which of the two log lines the case must produce; no case expects both.
    struct Caso {
        int utiliza;
        const char* layout;
        bool xml, integracao;
    };
    // The first case has layout "T" but monitoring off, and neither line may appear: the layout
    // counts only once monitoring is in use.
    const Caso casos[] = {{0, "T", false, false}, {1, "R", true, false}, {1, "T", false, true}, {1, "A", false, true}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::to_string(c.utiliza) + c.layout);
        run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'D' WHERE ID_NOTA_FISCAL = %1").arg(kNota));
        // Cleared for each case so that the romaneio starts with no monitoring status from the
        // round before.
        run(QStringLiteral("UPDATE KORVEL_VEN.ROMANEIO SET STATUS_MONITORAMENTO = NULL WHERE SEQUENCIAL_ROMANEIO = %1").arg(kRomaneio));
        // Must come before abreRomaneio, which opens the settings query. With the service address
        // empty there is nowhere to deliver the trip, so the checks below look at which road was
        // taken and not at a success.
        run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET UTILIZA_MONITORAMENTO_VIAGEM = %1, LAYOUT_INTEGRACAO = '%2', WEB_SERVICE_URL = NULL"
                           " WHERE CODIGO_EMPRESA = 1")
                .arg(c.utiliza)
                .arg(QLatin1String(c.layout)));
        abreRomaneio();
        // Set by hand because the test does not pass through the entry point; of the four cases
        // only monitoring 1 with layout "R" turns it on.
        form->utilizaSistemaMonitoramento = c.utiliza == 1 && QLatin1String(c.layout) == QLatin1String("R");
        UiScript script;
        envia({texto("OK|Lote recebido"), texto(linha("152260000009801", "100", "Autorizado o uso da NF-e", "Autorizada", "15/01/2026 10:15:30")),
               texto("<nfeProc versao=\"4.00\"><NFe/><protNFe/></nfeProc>")});
        const QString log = logText();
        EXPECT_EQ(log.contains(xml), c.xml) << log.toStdString();
        EXPECT_EQ(log.contains(integracao), c.integracao) << log.toStdString();
        if (c.integracao) {
            // The romaneio of the sent invoice is the one handed over, and its outcome is its own line.
            EXPECT_TRUE(log.contains(QStringLiteral("Erro: ")) || log.contains(QStringLiteral("Falha ao enviar o integração da Viagem Monitoramento do Romaneio: 9961")))
                << log.toStdString();
        }
        EXPECT_FALSE(log.contains(edoc::txt::NaoDisponivel)) << log.toStdString();
        EXPECT_EQ(manager.UnexpectedCount(), 0);
        form->Free();
        form = nullptr;
    }
}

} // namespace edoc_envio_romaneio_test

namespace edoc_envio_romaneio_test {

// An invoice that left with pallets gets its pallet voucher on the screen after the send.
TEST_F(EnvioRomaneio, ThePalletVoucherOfTheSentInvoiceIsPreviewed)
{
    // Changes the row inserted by SetUp, before the form is opened and the invoice sent.
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_SAIDA SET QUANTIDADE_PALLET = 4 WHERE SEQUENCIAL_NOTA_SAIDA = 99011"));
    abreRomaneio();
    UiScript script;
    QString relatorio;
    // The name is copied while the preview is still open, and mrOk then closes it so that the send
    // can go on. If the preview never came, relatorio would stay empty and the comparison below
    // would fail.
    script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* f) {
        relatorio = static_cast<framework::TF_Preview*>(f)->ppViewer1->Report()->objectName();
        f->SetModalResult(mrOk);
    });
    envia({texto("OK|Lote recebido"), texto(linha("152260000009801", "100", "Autorizado o uso da NF-e", "Autorizada", "15/01/2026 10:15:30")),
           texto("<nfeProc versao=\"4.00\"><NFe/><protNFe/></nfeProc>")});
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(relatorio, QStringLiteral("ValePallet"));
    EXPECT_TRUE(logText().contains(QStringLiteral("Envio de email para Transportadora finalizado."))) << "the steps after it go on";
}

} // namespace edoc_envio_romaneio_test
