// The clerk's road of a send: the manager opened on the demo's sale 2101 being typed, the status
// asked, "Envia" pressed, and the fake manager authorising it; the view shows it authorised.
#include "edoc_fixture.h"

#include "platform/ui/dbcontrols.h"

using namespace korvel;
using namespace korvel::ui;

namespace edoc_envio_road_test {

class EnvioRoad : public test::ManagerFixture {};

TEST_F(EnvioRoad, TheClerkSendsTheSaleAndSeesItAuthorised)
{
    const QString chave = QStringLiteral("52261247382916000117550010000021011000147207");
    // Replies are served in the order they are queued, so this sequence is the conversation
    // itself: the time, the configuration and the status come before the send.
    manager.Reply(200, "04/02/2027 10:00:00", "text/plain");
    manager.Reply(200, "[Config]\r\nModoOperacao=Normal\r\nNumeroAutomatico=0\r\n", "text/plain");
    manager.Reply(200, test::statusReply("Homologação", "Normal", "Serviço SCAN em operação", "107 - Serviço em Operação"), "text/plain");
    // From here on the replies belong to the send: the configuration again, the receipt of the
    // batch, the invoice's result line and the authorised XML.
    manager.Reply(200, "[Config]\r\nModoOperacao=Normal\r\nNumeroAutomatico=0\r\n", "text/plain");
    manager.Reply(200, "OK|Lote recebido", "text/plain");
    // The first field is the protocol and the ninth the authorisation time; the form's PROTOCOLO
    // field later shows the two joined as "152260000009801 - 15/01/2026 10:15:30".
    manager.Reply(200, ("152260000009801|" + chave + "|100|Autorizado o uso da NF-e|Autorizada|0|||15/01/2026 10:15:30|2101|1|").toUtf8(),
                  "text/plain");
    manager.Reply(200, "<nfeProc versao=\"4.00\"><NFe/><protNFe/></nfeProc>", "text/plain");

    bool aberto = false;
    UiScript script;
    // Registered before gerenciarNFe runs, because that call shows F_eDoc modally and the clicks
    // have to happen while it is open.
    script.ExpectModal(QStringLiteral("F_eDoc"), [&](TForm* f) {
        aberto = true;
        auto* m = static_cast<edoc::TF_eDoc*>(f);
        EXPECT_EQ(m->campoNFe("NUMERO_DOCUMENTO")->text(), QStringLiteral("2101"));
        EXPECT_EQ(m->campoNFe("NOME_DEST")->text(), QStringLiteral("Supermercados Bom Preço Ltda"));
        EXPECT_EQ(m->campoNFe("SITUACAO_NOTA")->text(), QStringLiteral("DIGITADA"));
        clica(m->btnAtualizaStatus);
        EXPECT_EQ(m->lblAmbiente->Caption(), QStringLiteral("Homologação"));
        clica(m->btnEnvia);
        EXPECT_EQ(m->campoNFe("SITUACAO_NOTA")->text(), QStringLiteral("AUTORIZADA"));
        EXPECT_TRUE(m->campoNFe("PROTOCOLO")->text().startsWith(QStringLiteral("152260000009801 - 15/01/2026 10:15:30")))
            << m->campoNFe("PROTOCOLO")->text().toStdString();
        const QString log = m->RichProgresso->toPlainText();
        EXPECT_TRUE(log.contains(QStringLiteral("NFe 2101 adicionado ao lote."))) << log.toStdString();
        EXPECT_TRUE(log.contains(QStringLiteral("NFe: 2101 : Autorizado o uso da NF-e"))) << log.toStdString();
        EXPECT_TRUE(m->btnEnvia->Enabled());
        test::ManagerFixture::screenshot(m, QStringLiteral("edoc_nfe_enviada.png"));
        // Ends the modal so that gerenciarNFe can return; the invoice still comes back with
        // situation "A", since the send was complete before the cancel.
        m->SetModalResult(mrCancel);
    });
    form = CreateForm<edoc::TF_eDoc>(nullptr);
    form->vIdentificador = QStringLiteral("Ex_F_Nota_Entrada_Novo");
    const edoc::TNFe nfe = form->visaoNFe->gerenciarNFe(9801);
    // Without this check a form that never opened would skip the expectations inside the handler
    // unnoticed.
    EXPECT_TRUE(aberto);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(nfe.situacao, QStringLiteral("A"));
    // Seven replies were queued and seven requests are expected, so a step that asks twice or not
    // at all shows up here.
    EXPECT_EQ(manager.RequestCount(), 7);
    // The first eight characters, "<nfeProc", are enough to show that the XML of the last reply
    // was stored with the invoice.
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao || ' ' || numero_protocolo || ' ' || SUBSTR(arquivo_nfe, 1, 8) FROM KORVEL_NFE.nota_fiscal"
                                   " WHERE id_nota_fiscal = 9801")),
              QStringLiteral("A 152260000009801 <nfeProc"));
}

} // namespace edoc_envio_road_test
