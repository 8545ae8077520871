// The detail form's key panel against fake outside services on 127.0.0.1: the received-documents
// SOAP service that lists what the tax authority holds for the company, and the e-document
// manager that synchronizes it.
#include "browse_fixture.h"
#include "fake_service.h"

#include "platform/ui/services.h"
#include "platform/ui/timers.h"

#include <QDir>

using namespace korvel;
using namespace korvel::ui;
namespace status_chave_test {

using korvel::test::kHoje;

QByteArray resposta(const QList<QPair<QString, QString>>& notas)
{
    QByteArray itens;
    for (const auto& [chave, situacao] : notas)
        itens += "<item xsi:type=\"NS2:NFeStruct\"><chave xsi:type=\"xsd:string\">" + chave.toUtf8()
                 + "</chave><situacao xsi:type=\"xsd:string\">" + situacao.toUtf8()
                 + "</situacao><serie>1</serie><nnf xsi:type=\"xsd:int\">48211</nnf></item>";
    return "<?xml version=\"1.0\"?><SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\"><SOAP-ENV:Body "
           "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><NS1:ConsultaNotasDestinadasResponse "
           "xmlns:NS1=\"urn:U_SDM-ISDM\"><return xsi:type=\"SOAP-ENC:Array\" xmlns:NS2=\"urn:U_SDM\" SOAP-ENC:arrayType=\"NS2:NFeStruct["
           + QByteArray::number(notas.size()) + "]\">" + itens
           + "</return></NS1:ConsultaNotasDestinadasResponse></SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

class KeyStatus : public test::BrowseFixture {
protected:
    void SetUp() override
    {
        BrowseFixture::SetUp();
        qputenv("KORVEL_ISDM_HOST", sdm.BaseUrl().toUtf8());
        parametros(QStringLiteral("127.0.0.1"), manager.Port());
        abreLista();
        posiciona(1);
        form = lista->F_Detalhe;
        form->MainTable = lista->Q_Nota_Entrada;
        chave = lista->Q_Nota_Entrada->FieldByName("CHAVE_ACESSO_NFE")->AsString();
        ASSERT_EQ(chave.size(), 44);
    }
    void TearDown() override
    {
        qunsetenv("KORVEL_ISDM_HOST");
        qunsetenv("KORVEL_HTTP_CA_FILE");
        BrowseFixture::TearDown();
    }
    void parametros(const QString& host, int porta)
    {
        run("DELETE FROM KORVEL_NFE.PARAMETROS");
        session->execute("INSERT INTO KORVEL_NFE.PARAMETROS (CODIGO_EMPRESA, XML_USUARIO, XML_HOST, XML_PORTA, XML_GRUPO, XML_SENHA,"
                         " EDOC_DELIMITADOR) VALUES (1, 'fiscal', :H, :P, 'serra', 'segredo-123', '|')",
                         {{"H", host}, {"P", QString::number(porta)}});
        session->commit();
    }
    void consultar() { form->SBConsultaSEFAZ->OnClick(form->SBConsultaSEFAZ); }
    void sincronizar() { form->SBSinconizaSEFAZ->OnClick(form->SBSinconizaSEFAZ); }
    QString corpo(int i) { return QString::fromUtf8(sdm.Requests().at(i).body); }

    test::FakeService sdm;
    test::FakeService manager;
    invoices::TF_Nota_Entrada_Detalhe_Novo* form = nullptr;
    QString chave;
};

TEST_F(KeyStatus, AnAuthorizedKeyIsAcceptedAndTheQueryCarriesTheCompanyAndThePeriod)
{
    sdm.Reply(200, resposta({{chave, "AUTORIZADA"}}), "text/xml");
    consultar();
    EXPECT_EQ(form->ErroChaveAcessoSefaz, QStringLiteral("N"));
    EXPECT_TRUE(form->imgSefazOk->isVisibleTo(form));
    EXPECT_FALSE(form->imgSefazErro->isVisibleTo(form));
    EXPECT_TRUE(form->TimerSefaz->Enabled()) << "the label's timer starts again";
    ASSERT_EQ(sdm.RequestCount(), 1);
    EXPECT_EQ(manager.RequestCount(), 0) << "\"Consultar\" only queries the key";
    const auto r = sdm.Requests().first();
    EXPECT_EQ(r.path, QStringLiteral("/XmlDbWS.dll/soap/ISDM"));
    EXPECT_EQ(r.Header("SOAPAction"), QByteArray("\"urn:U_SDM-ISDM#ConsultaNotasDestinadas\""));
    const QString b = corpo(0);
    // The period runs from the emission to the entry date of invoice 1.
    for (const QString& parte : {QStringLiteral(">serra</grupo>"), QStringLiteral(">47382916000117</cnpj>"),
                                 QStringLiteral(">") + FormatDateTime("dd/mm/yyyy", kHoje - 2) + QStringLiteral("</datainicial>"),
                                 QStringLiteral(">") + FormatDateTime("dd/mm/yyyy", kHoje - 1) + QStringLiteral("</datafinal>"),
                                 QStringLiteral(">50</limit>"), QStringLiteral("> chave LIKE '") + chave + QStringLiteral("'</customwhere>")})
        EXPECT_TRUE(b.contains(parte)) << parte.toStdString() << "\n" << b.toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(KeyStatus, ACancelledKeyBlocksTheInvoice)
{
    sdm.Reply(200, resposta({{chave, "CANCELADA"}}), "text/xml");
    UiScript script;
    script.ExpectMessage(QStringLiteral("Não é permitido gravar essa Nota pois ela se encontra CANCELADA na SEFAZ! Por favor, verifique!"), mrOk);
    consultar();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(form->ErroChaveAcessoSefaz, QStringLiteral("CANCELADA"));
    EXPECT_EQ(form->LblResultadoSefaz->Caption(), QStringLiteral("Nota Cancelada na SEFAZ!"));
    EXPECT_TRUE(form->imgSefazErro->isVisibleTo(form));
    // The label is a transient message: the timer's tick clears it.
    form->TimerSefaz->OnTimer(form->TimerSefaz);
    EXPECT_FALSE(form->LblResultadoSefaz->isVisibleTo(form));
    EXPECT_EQ(form->LblResultadoSefaz->Caption(), QString());
}

struct Sincronismo {
    const char* what;
    QByteArray resposta;        // the manager's reply
    int consultas;              // SOAP queries in all
    const char* rotulo;         // the label at the end
    bool dialogo;               // "not found" reported with its dialog
};

class KeySync : public KeyStatus, public ::testing::WithParamInterface<Sincronismo> {};

TEST_P(KeySync, AKeyNotFoundSynchronizesOnceAndThenReports)
{
    const Sincronismo& c = GetParam();
    sdm.SetDefaultReply({200, resposta({}), "text/xml"});
    manager.Reply(200, c.resposta, "text/plain");
    UiScript script;
    if (c.dialogo)
        script.ExpectMessage(QStringLiteral("Nota não localizada na SEFAZ! Pode ser que existam Documentos que não foram sincronizados!"), mrOk);
    consultar();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(sdm.RequestCount(), c.consultas);
    ASSERT_EQ(manager.RequestCount(), 1) << "one synchronization, never a loop";
    EXPECT_EQ(form->LblResultadoSefaz->Caption(), QString::fromUtf8(c.rotulo));
    EXPECT_EQ(form->ErroChaveAcessoSefaz, QStringLiteral("NÃO LOCALIZADA"));
    const auto r = manager.Requests().first();
    EXPECT_EQ(r.method, QStringLiteral("POST"));
    EXPECT_EQ(r.path, QStringLiteral("/ManagerAPIWeb/nfe/envia"));
    EXPECT_EQ(r.body, QByteArray("arquivo=Documento%253Ddfe"));
    EXPECT_EQ(r.Header("Cookie"), QByteArray("ManagerAPIWeb=cnpj=47382916000117&grupo=serra&usuario=fiscal;"));
    EXPECT_FALSE(r.HasHeader("Authorization")) << "no password crosses a plain http connection";
    for (const auto& h : r.headers)
        EXPECT_FALSE(h.second.contains("segredo-123")) << h.first.constData();
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Detail, KeySync, ::testing::Values(
    Sincronismo{"nothing left to synchronize", "137|Nenhum documento localizado", 2,
                "Nota não localizada na SEFAZ! Tente a opção Sincronizar!", true},
    Sincronismo{"more documents to come", "138|Documentos localizados", 2, "Nota não localizada na SEFAZ! Tente a opção Sincronizar!", true},
    Sincronismo{"too many requests", "656|Consumo indevido", 1, "Consumo indevido, tente mais tarde.", false},
    Sincronismo{"an authentication failure", "EXCEPTION,EspdAPIWebAuthenticationException,Usuário ou senha inválidos", 1,
                "Usuário ou senha inválidos", false},
    Sincronismo{"another answer", "215|Falha no schema XML", 1, "215\rFalha no schema XML", false}));

TEST_F(KeyStatus, SincronizarAsksTheManagerFirst)
{
    manager.Reply(200, "656|Consumo indevido", "text/plain");
    sincronizar();
    EXPECT_EQ(manager.RequestCount(), 1);
    EXPECT_EQ(sdm.RequestCount(), 0);
    EXPECT_EQ(form->vSincronizaSefaz, 1);
}

TEST_F(KeyStatus, OnlyAFullKeyOfDigitsIsSent)
{
    sdm.SetDefaultReply({200, resposta({{chave, "AUTORIZADA"}}), "text/xml"});
    // The key typed with the mask's punctuation goes as its digits.
    TQuery* q = lista->Q_Nota_Entrada;
    q->Edit();
    q->FieldByName("CHAVE_ACESSO_NFE")->SetAsString(chave.left(2) + "-" + chave.mid(2, 4) + "-" + chave.mid(6));
    consultar();
    ASSERT_EQ(sdm.RequestCount(), 1);
    EXPECT_TRUE(corpo(0).contains(QStringLiteral("> chave LIKE '") + chave + QStringLiteral("'</customwhere>"))) << corpo(0).toStdString();
    EXPECT_EQ(form->ErroChaveAcessoSefaz, QStringLiteral("N"));
    // A short key or one with a quote never reaches the service.
    for (const QString& errada : {chave.left(43), chave.left(43) + QStringLiteral("' OR '1'='1")}) {
        q->FieldByName("CHAVE_ACESSO_NFE")->SetAsString(errada);
        consultar();
        EXPECT_EQ(sdm.RequestCount(), 1) << errada.toStdString();
        EXPECT_EQ(form->LblResultadoSefaz->Caption(), QStringLiteral("Chave de acesso inválida! Informe os 44 dígitos da chave."));
        EXPECT_EQ(form->ErroChaveAcessoSefaz, QStringLiteral("NÃO LOCALIZADA"));
    }
    q->Cancel();
}

TEST_F(KeyStatus, WithoutAnEmissionDateThePeriodIsTheFifteenDaysUpToTheEntry)
{
    sdm.Reply(200, resposta({{chave, "AUTORIZADA"}}), "text/xml");
    TQuery* q = lista->Q_Nota_Entrada;
    q->Edit();
    q->FieldByName("DATA_EMISSAO")->Clear();
    consultar();
    q->Cancel();
    ASSERT_EQ(sdm.RequestCount(), 1);
    EXPECT_TRUE(corpo(0).contains(QStringLiteral(">") + FormatDateTime("dd/mm/yyyy", kHoje - 16) + QStringLiteral("</datainicial>")));
    EXPECT_TRUE(corpo(0).contains(QStringLiteral(">") + FormatDateTime("dd/mm/yyyy", kHoje - 1) + QStringLiteral("</datafinal>")));
}

TEST_F(KeyStatus, OverHttpsThePasswordGoesAsBasicAuthentication)
{
    test::FakeService seguro(test::FakeService::Transport::Https);
    qputenv("KORVEL_HTTP_CA_FILE", seguro.CaFile().toUtf8());
    parametros(QStringLiteral("https://127.0.0.1"), seguro.Port());
    seguro.Reply(200, "656|Consumo indevido", "text/plain");
    sincronizar();
    ASSERT_EQ(seguro.RequestCount(), 1);
    EXPECT_EQ(seguro.Requests().first().Header("Authorization"), "Basic " + QByteArray("fiscal:segredo-123").toBase64());
    EXPECT_FALSE(seguro.Requests().first().Header("Cookie").contains("senha"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(KeyStatus, MissingManagerParametersStopTheQuery)
{
    run("UPDATE KORVEL_NFE.PARAMETROS SET XML_SENHA = NULL");
    EXPECT_THROW(consultar(), Exception);
    EXPECT_EQ(sdm.RequestCount(), 0);
    EXPECT_TRUE(form->TimerSefaz->Enabled()) << "the timer is restarted after the failure";
}

TEST_F(KeyStatus, TheStatusOfTheCompanysOwnNfe)
{
    EXPECT_EQ(form->retornaSituacaoNfe(Variant(qint64(1))), QStringLiteral("D")) << "no NF-e issued for the invoice";
    run("INSERT INTO KORVEL_NFE.NOTA_FISCAL (ID_NOTA_FISCAL, SITUACAO) VALUES (77, 'C')");
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET ID_NOTA_FISCAL = 77 WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    EXPECT_EQ(form->retornaSituacaoNfe(Variant(qint64(1))), QStringLiteral("C"));
}

} // namespace
