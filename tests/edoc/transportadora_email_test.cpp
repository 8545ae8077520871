// The carrier's e-mail about the authorised invoices of its romaneios, queued in KORVEL.NOTIFICACAO:
// one message per romaneio and address, its template's placeholders filled, filed under its own
// invoice and company.
#include "edoc_fixture.h"

#include "platform/data/query.h"

using namespace korvel;

namespace edoc_transportadora_email_test {

// Builds a small set of carriers, romaneios and invoices, hands a query of marked invoices to
// EnviarEmailTransportadora, then reads back the rows it queued and the log it wrote. SetUp holds
// the data the tests share, selecao() makes the marked set, and a test that needs more invoices,
// fewer addresses or no template changes the tables before it calls the form. A message counts as
// produced once its row is in KORVEL.NOTIFICACAO with ENVIADO still 0.
class EmailTransportadora : public test::ManagerFixture {
protected:
    // Carrier 9801 has the e-mail switch on and two addresses. Carrier 9802 has an address and a
    // template too, so only its switch can keep it from being mailed. Romaneios 9801 and 9802
    // share a carrier but belong to companies 1 and 2, which exposes a message filed under the
    // wrong company.
    void SetUp() override
    {
        ManagerFixture::SetUp();
        for (const char* sql : {
                 "INSERT INTO KORVEL_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, RAZAO_SOCIAL, ENVIAR_EMAIL_TRANSPORTADORA, ID_AUTO_TEXTO)"
                 " VALUES (9801, 98801, 'Frigotrans Cargas Ltda', 1, 9801)",
                 "INSERT INTO KORVEL_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, RAZAO_SOCIAL, ENVIAR_EMAIL_TRANSPORTADORA, ID_AUTO_TEXTO)"
                 " VALUES (9802, 98802, 'Rodoleste Transportes', 0, 9801)",
                 "INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (98801, 98801, 'FA', 'expedicao@frigotrans.com.br')",
                 "INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (98802, 98801, 'FA', 'trafego@frigotrans.com.br')",
                 "INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL) VALUES (98803, 98802, 'FA', 'rodoleste@exemplo.com.br')",
                 "INSERT INTO KORVEL.AUTO_TEXTO (ID_AUTO_TEXTO, ID_PROCESSO_NOTIFICACAO, ASSUNTO, MENSAGEM) VALUES (9801, 44,"
                 " 'Romaneio <SEQUENCIAL_ROMANEIO> - placa <placa_veiculo>',"
                 " 'Prezados <razao_social_transportadora>, seguem as notas da <Razao_Social_Empresa> (placa <placa_veiculo>):' || CHR(13) || CHR(10) ||"
                 " '<lista_dados_notas>Atenciosamente')",
                 "UPDATE KORVEL_FIS.EMPRESA SET MAIL_FATURAMENTO_SAIDA = 'faturamento' || CODIGO_EMPRESA || '@korvel.com.br'",
                 "INSERT INTO KORVEL_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA, PLACA_VEICULO) VALUES (9801, 1, 9801, 'ABC1D23')",
                 "INSERT INTO KORVEL_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA, PLACA_VEICULO) VALUES (9802, 2, 9801, 'XYZ9K88')",
                 "INSERT INTO KORVEL_VEN.ROMANEIO (SEQUENCIAL_ROMANEIO, CODIGO_EMPRESA, SEQUENCIAL_TRANSPORTADORA, PLACA_VEICULO) VALUES (9803, 1, 9802, 'QQQ1A11')",
             })
            run(QString::fromUtf8(sql));
        // Invoice, romaneio, company, number, state.
        nota(88001, 9801, 1, 5001, "A");
        // Shares romaneio 9801 with 88001, so both have to end up in one message.
        nota(88002, 9801, 1, 5002, "A");
        nota(88003, 9802, 2, 5003, "A");
        // State P on the same romaneio as 88001 and 88002: its number 5004 must stay out of their
        // message.
        nota(88004, 9801, 1, 5004, "P");
        // Authorised, but its romaneio 9803 goes with the carrier whose switch is off, so it must
        // yield no message.
        nota(88005, 9803, 1, 5005, "A");
        preparaManager();
    }
    // Writes one invoice as two rows tied by ID_NOTA_FISCAL: the electronic document with its
    // state and key, and the outgoing invoice with its romaneio, date, weight and value. Use a
    // fresh id for each call, because the key, the outgoing invoice's own id and the order number
    // are all derived from it.
    void nota(int id, int romaneio, int empresa, int numero, const char* situacao)
    {
        // QString::arg fills the lowest-numbered marker still left, so the calls follow the marker
        // numbers and not the column order. %1 occurs twice, which gives id 88001 the key
        // CHAVE88001.
        run(QStringLiteral("INSERT INTO KORVEL_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO, CODIGO_EMPRESA, NUMERO_DOCUMENTO, CHAVE_ACESSO)"
                           " VALUES (%1, '%2', %3, %4, 'CHAVE%1')")
                .arg(id)
                .arg(QLatin1String(situacao))
                .arg(empresa)
                .arg(numero));
        // Here marker 2 is the romaneio, although it stands late in the value list, so swapping
        // two arg calls would put values in the wrong columns. The order number is the id less
        // 80000: 88001 gives 8001, the Pedido expected in the message.
        run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, ID_NOTA_FISCAL, SEQUENCIAL_PEDIDO,"
                           " SEQUENCIAL_ROMANEIO, DATA_EMISSAO, PESO_BRUTO, VALOR_TOTAL)"
                           " VALUES (%1, %3, %4, %1, %5, %2, TO_DATE('17/12/2026', 'DD/MM/YYYY'), 1250.5, 3400.75)")
                .arg(id)
                .arg(romaneio)
                .arg(empresa)
                .arg(numero)
                .arg(id - 80000));
    }
    // The selection as the send buttons pass it: the marked invoices, in id order.
    TQuery* selecao(const QString& ids)
    {
        // The fixture owns the query, so the returned pointer is good until the next call replaces
        // it or the test ends.
        selecao_ = std::make_unique<TQuery>(nullptr);
        selecao_->SetDatabaseName(QStringLiteral("Data_Base"));
        // The ids are pasted into the IN list as they stand, so the caller has to pass at least
        // one number, separated by commas.
        selecao_->SQL().SetText(QStringLiteral("SELECT SITUACAO, ID_NOTA_FISCAL, CODIGO_EMPRESA FROM KORVEL_NFE.NOTA_FISCAL"
                                               " WHERE ID_NOTA_FISCAL IN (%1) ORDER BY ID_NOTA_FISCAL").arg(ids));
        selecao_->Open();
        return selecao_.get();
    }
    std::unique_ptr<TQuery> selecao_;
};

TEST_F(EmailTransportadora, EachRomaneiosMessageGoesToEveryAddressWithItsOwnInvoiceKeyAndCompany)
{
    // Four invoices on three romaneios. 88005 drops out with its carrier, which leaves two
    // romaneios times two addresses, four rows.
    form->EnviarEmailTransportadora(selecao(QStringLiteral("88001, 88002, 88003, 88005")));

    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(QStringLiteral("SELECT CHAVE, CODIGO_EMPRESA, REMETENTE, DESTINATARIO, ASSUNTO, MENSAGEM, TABELA, TIPO, ENVIADO,"
                                    " ID_PROCESSO_NOTIFICACAO FROM KORVEL.NOTIFICACAO ORDER BY ID_NOTIFICACAO"));
    q->Open();
    struct Esperado {
        const char* chave;
        int empresa;
        const char* destinatario;
        const char* assunto;
    };
    // Romaneio 9802 is expected before 9801 although its invoice comes later in the selection, so
    // the queueing order is checked as well. 88001 is the key of a message that also lists 88002:
    // a message is filed under the first invoice it lists.
    const QList<Esperado> esperados{
        {"88003", 2, "expedicao@frigotrans.com.br", "Romaneio 9802 - placa XYZ9K88"},
        {"88003", 2, "trafego@frigotrans.com.br", "Romaneio 9802 - placa XYZ9K88"},
        {"88001", 1, "expedicao@frigotrans.com.br", "Romaneio 9801 - placa ABC1D23"},
        {"88001", 1, "trafego@frigotrans.com.br", "Romaneio 9801 - placa ABC1D23"},
    };
    // ASSERT ends the test on a wrong count, because the loop below walks the rows and the
    // expected list in step and would otherwise compare past the end of one of them.
    ASSERT_EQ(q->RecordCount(), esperados.size()) << "the carrier without the e-mail switch gets nothing";
    for (const Esperado& e : esperados) {
        const QString msg = q->FieldByName(QStringLiteral("MENSAGEM"))->AsString();
        EXPECT_EQ(q->FieldByName(QStringLiteral("CHAVE"))->AsString(), QLatin1String(e.chave));
        EXPECT_EQ(q->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsInteger(), e.empresa);
        EXPECT_EQ(q->FieldByName(QStringLiteral("REMETENTE"))->AsString(), QStringLiteral("faturamento%1@korvel.com.br").arg(e.empresa));
        EXPECT_EQ(q->FieldByName(QStringLiteral("DESTINATARIO"))->AsString(), QLatin1String(e.destinatario));
        EXPECT_EQ(q->FieldByName(QStringLiteral("ASSUNTO"))->AsString(), QLatin1String(e.assunto));
        EXPECT_EQ(q->FieldByName(QStringLiteral("TABELA"))->AsString(), QStringLiteral("KORVEL_NFE.NOTA_FISCAL"));
        EXPECT_EQ(q->FieldByName(QStringLiteral("TIPO"))->AsString(), QStringLiteral("E"));
        EXPECT_EQ(q->FieldByName(QStringLiteral("ENVIADO"))->AsInteger(), 0);
        EXPECT_EQ(q->FieldByName(QStringLiteral("ID_PROCESSO_NOTIFICACAO"))->AsInteger(), 44);
        // The template has no "<" outside its placeholders, so one left in the text means a
        // placeholder was not replaced.
        EXPECT_FALSE(msg.contains(QLatin1Char('<'))) << "every placeholder is filled: " << msg.toStdString();
        // The compared text stops before the company's name, which SetUp does not set.
        EXPECT_TRUE(msg.startsWith(QStringLiteral("Prezados Frigotrans Cargas Ltda, seguem as notas da ")));
        EXPECT_TRUE(msg.endsWith(QStringLiteral("Atenciosamente")));
        q->Next();
    }
    q->First();
    // The comma expression moves the cursor before the field is read. Two steps from the first row
    // reach the third, which is the first message of romaneio 9801.
    const QString romaneio9801 = (q->MoveBy(2), q->FieldByName(QStringLiteral("MENSAGEM"))->AsString());
    // The stored 1250.5 and 3400.75 must come out with a decimal comma and no thousands separator.
    // The match runs on into the second invoice, so it also fixes the blank line between the two
    // and their order.
    EXPECT_TRUE(romaneio9801.contains(QStringLiteral("(placa ABC1D23):\r\n     Pedido: 8001\r\n     Nota: 5001\r\n     Data: 17/12/2026\r\n"
                                                     "     Chave de Acesso: CHAVE88001\r\n     Peso Bruto: 1250,5 Kg \r\n"
                                                     "     Valor Total: R$ 3400,75\r\n\r\n     Pedido: 8002\r\n     Nota: 5002\r\n")))
        << romaneio9801.toStdString();
    EXPECT_FALSE(romaneio9801.contains(QStringLiteral("5004"))) << "an invoice not authorised is not listed";
    // Two invoices fit in one message, which holds up to ten.
    EXPECT_FALSE(romaneio9801.contains(QStringLiteral("CONTINUE...")));

    const QString log = logText();
    EXPECT_TRUE(log.startsWith(QStringLiteral("Enviando e-mail para Transportadora ...")));
    EXPECT_TRUE(log.contains(QStringLiteral("E-mail do Romaneio (9802) enviado para Transportadora (Frigotrans Cargas Ltda).")));
    EXPECT_TRUE(log.contains(QStringLiteral("E-mail do Romaneio (9801) enviado para Transportadora (Frigotrans Cargas Ltda).")));
    EXPECT_TRUE(log.trimmed().endsWith(QStringLiteral("Envio de email para Transportadora finalizado.")));
}

// Twelve invoices of one romaneio: ten in the first message, which says it continues, two in the next.
TEST_F(EmailTransportadora, MoreThanTenInvoicesOfARomaneioAreSplitAndTheFirstMessageSaysItContinues)
{
    QStringList ids{QStringLiteral("88001"), QStringLiteral("88002")};
    // Adds 88010 to 88019, so the selection has twelve invoices, already in id order.
    for (int i = 0; i < 10; ++i) {
        nota(88010 + i, 9801, 1, 5010 + i, "A");
        ids << QString::number(88010 + i);
    }
    // With one address left, two rows can only come from the split; with both addresses there
    // would be four.
    run(QStringLiteral("DELETE FROM KORVEL_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE_EMAIL = 98802"));
    form->EnviarEmailTransportadora(selecao(ids.join(QLatin1Char(','))));
    // Lowest and highest id stand for the first and second message, which holds only while there
    // are exactly two rows, as the count below checks.
    const QString primeira = valor(QStringLiteral("SELECT MENSAGEM FROM KORVEL.NOTIFICACAO WHERE ID_NOTIFICACAO = (SELECT MIN(ID_NOTIFICACAO) FROM KORVEL.NOTIFICACAO)"));
    const QString segunda = valor(QStringLiteral("SELECT MENSAGEM FROM KORVEL.NOTIFICACAO WHERE ID_NOTIFICACAO = (SELECT MAX(ID_NOTIFICACAO) FROM KORVEL.NOTIFICACAO)"));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL.NOTIFICACAO")), QStringLiteral("2"));
    // The indented label occurs once per listed invoice, so counting it counts invoices.
    EXPECT_EQ(primeira.count(QStringLiteral("     Nota: ")), 10);
    // The note closes the list inside its placeholder, so the template's last word follows it
    // directly.
    EXPECT_TRUE(primeira.contains(QStringLiteral("\r\n\r\nCONTINUE...Atenciosamente")));
    EXPECT_EQ(segunda.count(QStringLiteral("     Nota: ")), 2);
    EXPECT_FALSE(segunda.contains(QStringLiteral("CONTINUE...")));
    // The first message takes 88001, 88002 and 88010 to 88017, so the second begins at 88018 and
    // is filed under that invoice, not under the first one of the romaneio.
    EXPECT_EQ(valor(QStringLiteral("SELECT CHAVE FROM KORVEL.NOTIFICACAO WHERE ID_NOTIFICACAO = (SELECT MAX(ID_NOTIFICACAO) FROM KORVEL.NOTIFICACAO)")),
              QStringLiteral("88018"));
}

TEST_F(EmailTransportadora, WithoutTemplateOrAddressesTheLogSaysSoAndNothingIsQueued)
{
    run(QStringLiteral("DELETE FROM KORVEL_VEN.ENTIDADE_EMAIL WHERE ID_ENTIDADE = 98801"));
    form->EnviarEmailTransportadora(selecao(QStringLiteral("88003")));
    EXPECT_TRUE(logText().contains(QStringLiteral("Nenhum e-mail da Transportadora (Frigotrans Cargas Ltda) configurado!")));
    // The addresses are still gone, so this second run lacks both and must still report the
    // missing template.
    run(QStringLiteral("DELETE FROM KORVEL.AUTO_TEXTO WHERE ID_AUTO_TEXTO = 9801"));
    form->EnviarEmailTransportadora(selecao(QStringLiteral("88003")));
    EXPECT_TRUE(logText().contains(QStringLiteral("Texto de E-mail da Transportadora (Frigotrans Cargas Ltda) não configurado!")));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL.NOTIFICACAO")), QStringLiteral("0"));
}

} // namespace edoc_transportadora_email_test
