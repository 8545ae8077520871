// Authorised documents handed out again: the XML export into the chosen folder, the e-mail resend
// with the boleto question, a CT-e's e-mail, and the e-mail lines of a tx2 block.
#include "edoc_fixture.h"

#include <QRegularExpression>
#include <QTemporaryDir>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_exportacao_test {

// Adds two helpers to the manager fixture: one stores an e-mail address for an entity, the other
// brings up the manager on its NF-e page. The stories then drive the form's buttons or methods and
// check what comes out in the tx2 lines, the files, the log and the requests the fake manager
// received. Answers and dialog replies are queued before the click that uses them.
class Exportacao : public test::ManagerFixture {
protected:
    // Stores one address of type 'FA', the type these stories use for every address. The text is
    // pasted between quotes in the SQL, so an address must hold no apostrophe, and QLatin1String
    // limits it to Latin-1 characters.
    void email(int id, int entidade, const char* endereco)
    {
        run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (%1, %2, 'FA', '%3')")
                .arg(id)
                .arg(entidade)
                .arg(QLatin1String(endereco)));
    }
    edoc::TF_eDoc* prepara()
    {
        preparaManager();
        form->PageControl1->SetActivePage(form->TabSheetNFe);
        return form;
    }
};

TEST_F(Exportacao, TheEMailLinesNameTheRecipientAndTheCarrierInCopy)
{
    prepara();
    // Each call gets a fresh TNFe with just id_nota filled, so the exact list compared below can
    // hold only lines that call added.
    edoc::TNFe semEnderecos;
    semEnderecos.id_nota = 1;
    form->visaoNFe->adicionarEmailTX2NFe(semEnderecos);
    EXPECT_EQ(semEnderecos.NFe, (QStringList{QStringLiteral("Assunto=NOTA FISCAL ELETRÔNICA : 2001"),
                                             QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica "),
                                             QStringLiteral("AnexaPDF=1")}))
        << "no address, no address lines; the subject still names the invoice";

    // Two addresses for entity 20, the recipient of invoice 1. The expected line joins them in the
    // order of their ids, 9201 before 9202.
    email(9201, 20, "compras@planalto.com.br");
    email(9202, 20, "fiscal@planalto.com.br");
    // The carrier's address hangs on its entity, not on the carrier row. Both keys are 9203 here,
    // so the e-mail row below and the invoice's carrier link in the UPDATE carry the same number.
    run(QStringLiteral("INSERT INTO KORVEL_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, RAZAO_SOCIAL) VALUES (9203, 9203, 'Rodosul')"));
    email(9204, 9203, "cte@rodosul.com.br");
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SEQUENCIAL_TRANSPORTADORA = 9203 WHERE ID_NOTA_FISCAL = 1"));
    edoc::TNFe nfe;
    nfe.id_nota = 1;
    form->visaoNFe->adicionarEmailTX2NFe(nfe);
    EXPECT_EQ(nfe.NFe, (QStringList{QStringLiteral("EmailDestinatario=compras@planalto.com.br,fiscal@planalto.com.br"),
                                    QStringLiteral("EmailCCo=cte@rodosul.com.br"), QStringLiteral("Assunto=NOTA FISCAL ELETRÔNICA : 2001"),
                                    QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica "),
                                    QStringLiteral("AnexaPDF=1")}));
    // The NFS-e block differs from the NF-e one in three ways this list pins down: addresses are
    // joined with a semicolon instead of a comma, the subject and text name the service invoice,
    // and there is no AnexaPDF line.
    edoc::TNFe nfse;
    nfse.id_nota = 1;
    form->adicionarEmailTX2NFSe(nfse);
    EXPECT_EQ(nfse.NFe, (QStringList{QStringLiteral("EmailDestinatario=compras@planalto.com.br;fiscal@planalto.com.br"),
                                     QStringLiteral("EmailCCo=cte@rodosul.com.br"),
                                     QStringLiteral("Assunto=NOTA FISCAL DE SERVICO ELETRONICA : 2001"),
                                     QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal de Serviço Eletrônica ")}));
    // Only the carrier: it becomes the recipient.
    run(QStringLiteral("DELETE FROM KORVEL_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 20"));
    edoc::TNFe transportadora;
    transportadora.id_nota = 1;
    form->visaoNFe->adicionarEmailTX2NFe(transportadora);
    EXPECT_EQ(transportadora.NFe.first(), QStringLiteral("EmailDestinatario=cte@rodosul.com.br"));
    // Five lines before, four now: recipient, subject, text and AnexaPDF. The carrier's address
    // has moved up to the recipient line, which leaves no room for an EmailCCo line beside it.
    EXPECT_EQ(transportadora.NFe.size(), 4);
}

// A stored address holding a line break stays on its own line of the tx2 block: the break can
// add no field of its own, for the NF-e and the NFS-e blocks alike.
TEST_F(Exportacao, AnAddressWithALineBreakAddsNoFieldToTheBlock)
{
    prepara();
    // The break is built with CHR() so that the stored value really holds it. This address has the
    // CR LF pair and the carrier's below a lone LF; the expected lines show one space for either
    // form.
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (9201, 20, 'FA', "
                       "'compras@planalto.com.br' || CHR(13) || CHR(10) || 'EmailCC=intruso@fora.com')"));
    run(QStringLiteral("INSERT INTO KORVEL_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, RAZAO_SOCIAL) VALUES (9203, 9203, 'Rodosul')"));
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (9204, 9203, 'FA', "
                       "'cte@rodosul.com.br' || CHR(10) || 'Texto=outro')"));
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SEQUENCIAL_TRANSPORTADORA = 9203 WHERE ID_NOTA_FISCAL = 1"));
    // Pairs a label with the call that builds the block, so the same checks run over both
    // builders. With a single address per party, the comma or semicolon between addresses plays no
    // part.
    struct Caso {
        const char* bloco;
        std::function<void(edoc::TNFe&)> adiciona;
    };
    const Caso casos[] = {{"NF-e", [this](edoc::TNFe& n) { form->visaoNFe->adicionarEmailTX2NFe(n); }},
                          {"NFS-e", [this](edoc::TNFe& n) { form->adicionarEmailTX2NFSe(n); }}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.bloco);
        edoc::TNFe nfe;
        nfe.id_nota = 1;
        c.adiciona(nfe);
        // Fatal on purpose: at(0) and at(1) below need two lines to exist, and a shorter block
        // would break the run instead of reporting a failure.
        ASSERT_GE(nfe.NFe.size(), 2);
        EXPECT_EQ(nfe.NFe.at(0), QStringLiteral("EmailDestinatario=compras@planalto.com.br EmailCC=intruso@fora.com"));
        EXPECT_EQ(nfe.NFe.at(1), QStringLiteral("EmailCCo=cte@rodosul.com.br Texto=outro"));
        for (const QString& linha : nfe.NFe)
            EXPECT_FALSE(linha.contains(QLatin1Char('\r')) || linha.contains(QLatin1Char('\n'))) << linha.toStdString();
        EXPECT_TRUE(nfe.NFe.filter(QRegularExpression(QStringLiteral("^(EmailCC=|Texto=outro)"))).isEmpty());
    }
}

TEST_F(Exportacao, TheXmlGoesIntoTheChosenFolderUnderItsKey)
{
    prepara();
    // Read from the database rather than written out, because both the file name and the ChaveNota
    // of the request are checked against it.
    const QString chave = valor(QStringLiteral("SELECT CHAVE_ACESSO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = 1"));
    QTemporaryDir pasta;
    manager.Reply(200, "<nfeProc versao=\"4.00\"><NFe/></nfeProc>", "text/xml");
    {
        // The script lives in its own block so that it is gone before the second one below starts.
        // Its two entries are answered in order, the question and then the folder, and Pending()
        // at 0 proves both were asked.
        UiScript script;
        script.ExpectMessage(QStringLiteral("Deseja realmente Exportar o XML?"), mrYes);
        script.ExpectFolder(pasta.path());
        clica(form->btnExporta);
        EXPECT_EQ(script.Pending(), 0);
    }
    QFile f(QDir(pasta.path()).filePath(chave + QStringLiteral(".xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("<nfeProc versao=\"4.00\"><NFe/></nfeProc>"));
    EXPECT_TRUE(logText().endsWith(QStringLiteral("Xml gerado com Sucesso no caminho: ") + pasta.path())) << logText().toStdString();
    // The target includes the query string, so this also checks the key that was sent; other
    // stories compare the path alone.
    EXPECT_EQ(manager.Requests().first().target, QStringLiteral("/ManagerAPIWeb/nfe/xml?ChaveNota=") + chave);
    // The folder dialog cancelled: nothing asked, nothing written, the buttons back.
    UiScript script;
    script.ExpectMessage(QStringLiteral("Deseja realmente Exportar o XML?"), mrYes);
    script.ExpectFolder(QString());
    clica(form->btnExporta);
    // Still the one request of the first export, so the cancelled run never reached the manager.
    EXPECT_EQ(manager.RequestCount(), 1);
    EXPECT_TRUE(form->btnExporta->Enabled() && form->btnEnvia->Enabled());
}

TEST_F(Exportacao, TheResendMailsTheNFeAndAsksForTheBoletosAlsoAfterANo)
{
    email(9201, 20, "compras@planalto.com.br");
    run(QStringLiteral("UPDATE KORVEL_FIN.PARAMETROS SET ENVIAR_EMAIL_BOLETO = 1 WHERE CODIGO_EMPRESA = 1"));
    prepara();
    // One reply is enough: neither the No to the boletos nor the second round below is expected to
    // send a request.
    manager.Reply(200, "OK,E-mail enviado", "text/plain");
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?"), mrYes);
        script.ExpectMessage(QStringLiteral("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?"), mrNo);
        clica(form->btnReenvia);
        EXPECT_EQ(script.Pending(), 0);
    }
    ASSERT_EQ(manager.RequestCount(), 1);
    EXPECT_EQ(manager.Requests().first().path, QStringLiteral("/ManagerAPIWeb/nfe/email"));
    EXPECT_TRUE(logText().endsWith(QStringLiteral("E-mail enviado! Nota: 2001 ! Destinatário :Supermercados Planalto Ltda")));
    UiScript script;
    // The answers are now swapped, No to the NF-e and Yes to the boletos. The request count
    // staying at 1 shows that the earlier Yes did not carry over.
    script.ExpectMessage(QStringLiteral("Deseja reenviar o email da nota Fiscal eletrônica?"), mrNo);
    script.ExpectMessage(QStringLiteral("Deseja reenviar o email dos boletos das nota Fiscal eletrônica?"), mrYes);
    clica(form->btnReenvia);
    EXPECT_EQ(script.Pending(), 0) << "the boleto question comes also after a No";
    EXPECT_EQ(manager.RequestCount(), 1) << "no NF-e e-mail after the No";
    EXPECT_TRUE(form->btnReenvia->Enabled());
}

TEST_F(Exportacao, ACTeIsMailedToThePayersAddressesWithTheManagersMarkerRemoved)
{
    email(9201, 31, "frete@expedidor.com.br");
    prepara();
    manager.Reply(200, "OK,E-mail enviado", "text/plain");
    // The last argument, 31, is the entity whose addresses are looked up; it matches the row
    // stored above. The key, name and number go into the request and the log line.
    form->enviarEmailCTe(QStringLiteral("52260147382916000117570010000045671000045670"), QStringLiteral("Expedidor Ltda"), QStringLiteral("4567"), 31);
    ASSERT_EQ(manager.RequestCount(), 1);
    const auto r = manager.Requests().first();
    EXPECT_EQ(r.path, QStringLiteral("/ManagerAPIWeb/cte/email"));
    // The body is form encoded: "=" becomes %3D, the line break %0D%0A, a space "+", and the "ô"
    // its two UTF-8 bytes %C3%B4. The fields are thus still the lines of a tx2 block, one per
    // break.
    EXPECT_TRUE(test::texto(r.body).startsWith(QStringLiteral("EmailDestinatario%3Dfrete@expedidor.com.br%0D%0AChaveNota%3D5226")));
    EXPECT_TRUE(test::texto(r.body).contains(QStringLiteral("Assunto%3DEnvio+de+Conhecimento+Transporte+Eletr%C3%B4nico+CT-e%3A+4567")));
    // The manager answered "OK,E-mail enviado". The log shows the text after the comma, followed
    // by the CT-e number and the payer's name.
    EXPECT_TRUE(logText().endsWith(QStringLiteral("E-mail enviado! CTe: 4567 ! Destinatário :Expedidor Ltda")));
    // Entity 32 has no address stored by this story, so the call ends with a log line and the
    // request count stays at 1.
    form->enviarEmailCTe(QStringLiteral("5226"), QStringLiteral("Sem Email"), QStringLiteral("4568"), 32);
    EXPECT_TRUE(logText().endsWith(QStringLiteral("Não existe email cadastrado para destinatário: Sem Email, cte :4568")));
    EXPECT_EQ(manager.RequestCount(), 1);
}

} // namespace edoc_exportacao_test
