// Risk management of a romaneio (layout A) against a fake SMP service on 127.0.0.1: the manager
// hands the romaneio to the trip-monitoring form, whose send, resolve and cancel buttons insert,
// look up and cancel the romaneio's SMP. The tests read the envelopes the service receives, the
// SMP key and status kept on the romaneio, the console's log rows and the lines the clerk reads.
#include "webhooks_fixture.h"
#include "tests/support/qstring_print.h"
#include "xml_tree.h"

#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "platform/core/datetime.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

#include "module_fixture.h"
#include "platform/oracle/engine.h"
#include "test_support.h"

using namespace korvel;
using test::XmlNo;
using U_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens;
using Tabela = std::vector<std::vector<QString>>;

namespace {

// The three namespaces a request mixes: the operation element, its token and its argument are in
// the service namespace, the members of smp in the model one, and the members of the lookup
// argument in the "Chamada" one. The tests compare them separately because an element with the
// right name in the wrong namespace is a different element to an XML reader.
const QString kNsServico = QStringLiteral("http://tempuri.org/");
const QString kNsModelo = QStringLiteral("http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo");
const QString kNsChamada = QStringLiteral("http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo.Chamada");

// A reply of the service as its serializer writes it: the inherited members in their own
// namespace (b), the reply's own in the reply namespace (a).
QByteArray Resposta(const char* operacao, const QByteArray& membros)
{
    // Members are pasted in as raw XML, so they must be well formed and use the prefixes a and b
    // bound here; a further prefix has to be declared by the caller. The operation name forms both
    // wrappers: "InsereSMP" gives InsereSMPResponse around InsereSMPResult. A caller can therefore
    // answer a send with another operation's reply just by passing a different name.
    return QByteArray("<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><") + operacao
           + "Response xmlns=\"http://tempuri.org/\"><" + operacao
           + "Result xmlns:a=\"http://schemas.datacontract.org/2004/07/ApisulLog.Integracao.Modelo.Retorno\""
             " xmlns:b=\"http://schemas.datacontract.org/2004/07/ApisulLog.Modelo.Retorno\""
             " xmlns:i=\"http://www.w3.org/2001/XMLSchema-instance\">"
           + membros + "</" + operacao + "Result></" + operacao + "Response></s:Body></s:Envelope>";
}

// Builds one message list in the b namespace, ready to be passed to Resposta as members. With
// "MensagensAviso" and {7, "Sem escolta"} it gives a b:MensagensAviso element holding one
// b:RetornoMensagem with code 7. The texts are not escaped, so they must not contain markup
// characters such as & or <.
QByteArray Mensagem(const char* lista, std::initializer_list<std::pair<int, const char*>> itens)
{
    QByteArray x = QByteArray("<b:") + lista + ">";
    for (const auto& [codigo, texto] : itens)
        x += "<b:RetornoMensagem><b:Codigo>" + QByteArray::number(codigo) + "</b:Codigo><b:Mensagem>" + texto
             + "</b:Mensagem></b:RetornoMensagem>";
    return x + "</b:" + lista + ">";
}

// A SOAP fault, sent with status 500. The form is expected to show its faultstring after "Erro: ",
// so changing that text means changing the lines expected in the failure tests too.
const QByteArray kFalha = R"(<s:Envelope xmlns:s="http://schemas.xmlsoap.org/soap/envelope/"><s:Body><s:Fault>)"
                          R"(<faultcode>s:Client</faultcode><faultstring>Token de acesso expirado</faultstring>)"
                          R"(</s:Fault></s:Body></s:Envelope>)";

// Seeds one complete romaneio, number 900, and drives the real form against the fake service. A
// test sets the reply, opens the form with Abre, calls a click handler directly, then checks three
// places: the recorded requests, the romaneio and log rows in the database, and the form's memo.
// Values in the seed rows are repeated in the expectations, so the two have to change together.
class ApisulSmp : public test::WebhookFixture {
protected:
    void SetUp() override
    {
        test::WebhookFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone. Without this check
        // the seeding would go on with a service or session that may not have been set up.
        if (HasFatalFailure())
            return;
        // Set before a test opens its form, so the send goes to the local service. The first test
        // expects the path "/ApisulLog.Integracao.SMP.svc" below this address.
        qputenv("KORVEL_APISUL_SMP_HOST", (service->BaseUrl() + "/").toUtf8());
        Insert("KORVEL_FIS.EMPRESA", {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Frigorífico Vale Verde S.A."},
                                     {"CGC", "01234567000190"}, {"ENDERECO", "Rodovia SC 350"}, {"NUMERO", "km 12"},
                                     {"CIDADE", "Caçador"}, {"UF", "SC"}, {"CEP", "89500000"}});
        Insert("KORVEL_VEN.PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"LAYOUT_INTEGRACAO", "A"}, {"ID_API_APISUL", 50},
                                        {"CNPJ_EMBARCADOR_APISULLOG", "01234567000190"}});
        // The URL here must play no part: requests reach the fake service, and with the
        // environment variable unset the send is refused instead of falling back to it. The blanks
        // around the token are deliberate test data, since the envelope must carry "8842".
        Insert("KORVEL_MAT.INTEGRACAO_API", {{"ID_INTEGRACAO_API", 50}, {"NOME", "Gerenciamento de Risco"},
                                            {"URL", "https://nao.usado.example"}, {"USUARIO", "frigo.smp"},
                                            {"SENHA", "s3nh4"}, {"TOKEN", " 8842 "}});
        Insert("KORVEL_MAT.INTEGRACAO_RECURSO", {{"ID_INTEGRACAO_RECURSO", 500}, {"ID_INTEGRACAO_API", 50},
                                                {"NOME_RECURSO", "SMP"}, {"STORED_PROCEDURE", "/smp"}});
        // The driver is reached in steps: the romaneio names employee 11, whose ID_ENTIDADE 501
        // leads to this row.
        Insert("KORVEL_VEN.ENTIDADE", {{"ID_ENTIDADE", 501}, {"NOME", "João Gonçalves"}, {"CPF_CNPJ", "12345678909"},
                                      {"TIPO_ENTIDADE", "F"}});
        Insert("KORVEL_RH.FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 11}, {"NOME", "João Gonçalves"}, {"ID_ENTIDADE", 501}});
        Insert("KORVEL_FRO.TIPO_FROTA", {{"CODIGO_TIPO", 3}, {"DESCRICAO", "CAVALO MECANICO"}});
        // Type 3 links to the "CAVALO MECANICO" row, which the envelope must show as TipoVeiculo.
        // The tracker number and manufacturer are expected under Rastreadores.
        Insert("KORVEL_FRO.EQUIPAMENTO", {{"CODIGO_EQUIPAMENTO", 7}, {"CODIGO_EMPRESA", 1}, {"NUMERO_PLACA", "ABC1D23"},
                                         {"CODIGO_TIPO", 3}, {"RASTREADOR", "889977"}, {"ID_FABRICANTE", 14},
                                         {"ID_TIPO_COMUNICACAO", 2}});
        Insert("KORVEL_VEN.TRANSPORTADORA", {{"SEQUENCIAL_TRANSPORTADORA", 5}, {"RAZAO_SOCIAL", "Transportes Serra Ltda"},
                                            {"CGC", "11222333000181"}});
        // Status and SMP key are left unset, so Romaneio() starts as "null", "null". The plate has
        // a hyphen and the departure has a time of 15:40; the envelope must show "ABC1D23" and
        // midnight of the same day.
        Insert("KORVEL_VEN.ROMANEIO", {{"SEQUENCIAL_ROMANEIO", 900}, {"CODIGO_EMPRESA", 1}, {"CODIGO_VEICULO", 7},
                                      {"PLACA_VEICULO", "ABC-1D23"}, {"CODIGO_MOTORISTA", 11}, {"SEQUENCIAL_TRANSPORTADORA", 5},
                                      {"DATA_SAIDA", Variant::FromDate(EncodeDate(2024, 5, 31) + EncodeTime(15, 40, 0, 0))},
                                      {"OBSERVACOES", "Carga refrigerada"}});
        Insert("KORVEL_FIN.CIDADE", {{"CODIGO_CIDADE", 8}, {"ID_CIDADE", 8}, {"NOME", "Videira"}, {"UF", "SC"},
                                    {"CODIGO_MUNICIPIO_IBGE", "4219309"}});
        // Each client covers one rule for the delivery points. 301 has accents that must be gone
        // from Apelido, 302 has a street too long for the address limit, and 303 is in state "EX"
        // and must produce no point.
        const std::tuple<int, const char*, const char*, const char*, const char*> clientes[] = {
            {301, "AÇOUGUE SÃO JOÃO", "RUA A", "100", "SC"},
            {302, "CASA DE CARNES", "AVENIDA DOS IMIGRANTES DA SERRA GAUCHA DO VALE DO RIO", "1234", "RS"},
            {303, "IMPORTADORA", "CALLE 9", "1", "EX"}};
        for (const auto& [codigo, nome, rua, numero, uf] : clientes)
            Insert("KORVEL_FIN.CLIENTE", {{"CODIGO_CLIENTE", codigo}, {"RAZAO_SOCIAL", nome}, {"NOME_FANTAZIA", nome}, {"ENDERECO", rua},
                                         {"NUMERO", numero}, {"CIDADE", "Videira"}, {"UF", uf}, {"CEP", "89560-000"},
                                         {"ID_CIDADE", 8}, {"CGC", "12.345.678/0001-95"}});
        // Order, client and invoice value. The values differ so that a point carrying another
        // order's value, or the sum of them, would be noticed.
        const std::tuple<int, int, double> pedidos[] = {{7001, 301, 1234.5}, {7002, 302, 99.9}, {7003, 303, 10}};
        // Gives the three invoices the distinct keys 61, 62 and 63.
        int nota = 61;
        for (const auto& [pedido, cliente, valor] : pedidos) {
            Insert("KORVEL_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", pedido}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 900},
                                        {"CODIGO_CLIENTE", cliente}});
            Insert("KORVEL_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", nota++}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 900},
                                            {"SEQUENCIAL_PEDIDO", pedido}, {"VALOR_TOTAL", valor}, {"SITUACAO", "I"}});
        }
        session->commit();
    }
    void TearDown() override
    {
        // The form is a member, so without this reset it would live until the fixture object is
        // destroyed, which is after the base TearDown has run.
        form.reset();
        // The environment belongs to the whole process, so a value left here would be seen by
        // later tests in the same run.
        qunsetenv("KORVEL_APISUL_SMP_HOST");
        test::WebhookFixture::TearDown();
    }

    // Commits straight away, like the seeding, so a change made while a form is open does not stay
    // in a pending transaction.
    void run(const QString& sql)
    {
        session->execute(sql, {});
        session->commit();
    }
    Tabela Linhas(const QString& sql) { return test::RowsOf(*session, sql); }
    Tabela Romaneio()
    {
        // Status first, key second. The nvl calls turn a missing value into the text "null", so a
        // cleared column can be compared like any other: a sent romaneio reads "3", "4711/2024"
        // and a cancelled one "0", "null".
        return Linhas("select nvl(status_monitoramento, 'null'), nvl(id_integracao_apisul, 'null') from korvel_ven.romaneio"
                      " where sequencial_romaneio = 900");
    }
    // Company and romaneio are set before FormShow, which runs here by a direct call because no
    // window is shown. Calling Abre again destroys the previous form, so a reference returned
    // earlier must not be used after that.
    TF_IntegracaoMonitoramentoViagens& Abre()
    {
        form = std::make_unique<TF_IntegracaoMonitoramentoViagens>();
        form->vCodigoEmpresa = 1;
        form->vSequencialRomaneio = 900;
        form->FormShow(form.get());
        return *form;
    }
    // Needs a form, so Abre has to come first. The memo keeps the lines of earlier clicks, which
    // is why tests use endsWith to check what the latest click wrote.
    QString Progresso() const { return form->memoRetorno->Text(); }
    void Cancela()
    {
        // The click asks for confirmation, so the answer must be in place before the handler is
        // called, and the script must stay alive until it returns.
        ui::UiScript script;
        script.ExpectMessage("Atenção! Confirma o cancelamento?!", ui::mrYes);
        form->btnCancelaClick(form->btnCancela);
    }

    std::unique_ptr<TF_IntegracaoMonitoramentoViagens> form;
};

TEST_F(ApisulSmp, AnSmpIsSentLookedUpAndCancelledWithItsKeyAndStatusOnTheRomaneio)
{
    // Warnings stand before successes in this reply, while the memo is expected to list successes
    // first. IdSMP 99 is a decoy for the key, which must be built from NumeroSMP and AnoSMP as
    // "4711/2024".
    service->Reply(200, Resposta("InsereSMP", "<b:MensagensErro/><b:TransacaoOk>true</b:TransacaoOk>"
                                                  + Mensagem("MensagensAviso", {{7, "Sem escolta"}})
                                                  + Mensagem("MensagensSucesso", {{1, "SMP recebida"}, {3, "SMP aprovada"}})
                                                  + "<a:AnoSMP>2024</a:AnoSMP><a:IdSMP>99</a:IdSMP><a:NumeroSMP>4711</a:NumeroSMP>"),
                   "text/xml");
    auto& f = Abre();
    EXPECT_EQ(f.Caption(), "Integração Monioramento de Viagem - ApisulLog");
    f.btn_EnviaClick(f.btn_Envia);

    // Fatal, because the next line indexes the first request. The memo is printed since it holds
    // the reason when a send fails before reaching the service.
    ASSERT_EQ(service->RequestCount(), 1) << Progresso().toStdString();
    const test::RecordedRequest envio = service->Requests()[0];
    EXPECT_EQ(envio.path, "/ApisulLog.Integracao.SMP.svc");
    // The quotes are part of the header value, as SOAP 1.1 writes it.
    EXPECT_EQ(envio.Header("SOAPAction"), "\"http://tempuri.org/ISMP/InsereSMP\"");
    const XmlNo insere = test::Corpo(envio.body);
    EXPECT_EQ(insere.nome, "InsereSMP");
    EXPECT_EQ(insere.ns, kNsServico);
    EXPECT_EQ(insere.Nomes(), (QStringList{"token", "smp"}));
    EXPECT_EQ(insere["token"].texto, "8842");
    const XmlNo& smp = insere["smp"];
    EXPECT_EQ(smp.ns, kNsServico);
    // Only the members the send assigns travel, in the contract's order and namespace.
    EXPECT_EQ(smp.Nomes(), (QStringList{"CNPJEmbarcador", "CNPJTransportadora", "DataInicioViagem", "IdTipoOperacao",
                                        "Motoristas", "Observacao", "Pontos", "Veiculos"}));
    // The smp element is in the service namespace, but its members are in the model namespace.
    EXPECT_EQ(smp["CNPJEmbarcador"].ns, kNsModelo);
    EXPECT_EQ(smp["CNPJTransportadora"].texto, "11222333000181");
    // The 15:40 of DATA_SAIDA is dropped: only the day travels, as midnight with the -03:00
    // offset.
    EXPECT_EQ(smp["DataInicioViagem"].texto, "2024-05-31T00:00:00-03:00");
    EXPECT_EQ(smp["IdTipoOperacao"].texto, "2");
    EXPECT_EQ(smp["Observacao"].texto, "Carga refrigerada");
    const XmlNo& veiculo = smp["Veiculos"]["VeiculoModeloIntegracao"];
    EXPECT_EQ(smp["Veiculos"].filhos.size(), 1);
    // The names are in alphabetical order, the default order of a data contract. Its reader can
    // silently skip members that arrive out of order, so the order is checked and not just the
    // presence.
    EXPECT_EQ(veiculo.Nomes(), (QStringList{"Autonomo", "EmitenteCNPJ", "IdPerfil", "IdTipoClassificacao", "IdTipoFaturamento",
                                            "Placa", "Rastreadores", "TipoVeiculo"}));
    EXPECT_EQ(veiculo["Placa"].texto, "ABC1D23");
    EXPECT_EQ(veiculo["TipoVeiculo"].texto, "CAVALO MECANICO");
    EXPECT_EQ(veiculo["Autonomo"].texto, "true");
    const XmlNo& rastreador = veiculo["Rastreadores"]["RastreadorModeloIntegracao"];
    EXPECT_EQ(rastreador.Nomes(), (QStringList{"EmitenteCNPJ", "IdFabricante", "IdTipoComunicacao", "Numero"}));
    EXPECT_EQ(rastreador["Numero"].texto, "889977");
    EXPECT_EQ(rastreador["IdFabricante"].texto, "14");
    const XmlNo& motorista = smp["Motoristas"]["MotoristaModeloIntegracao"];
    EXPECT_EQ(motorista.Nomes(), (QStringList{"IdTipoDocumento", "IdTipoMotorista", "Nome", "NumeroDocumento"}));
    EXPECT_EQ(motorista["Nome"].texto, "João Gonçalves");
    EXPECT_EQ(motorista["IdTipoDocumento"].texto, "1");

    // The origin, then one point per order delivered in the country; each carries its own
    // order's value, the street number once, and the address at most 50 characters long.
    const QList<XmlNo> pontos = smp["Pontos"].Todos("SMPPontoModeloIntegracao");
    // Origin plus clients 301 and 302; client 303 is abroad. Fatal because the loop below indexes
    // three points.
    ASSERT_EQ(pontos.size(), 3);
    // What differs from point to point. A null valor marks the origin, which carries no cargo.
    struct Esperado {
        const char* identificador;
        const char* endereco;
        const char* tipo;
        const char* valor;
    };
    // The limit covers street, comma and number together. For client 302, ",1234" takes 5 of the
    // 50 characters, so the street is cut to 45 and ends in "DO VAL"; cutting the joined text
    // instead would lose the number.
    const Esperado esperados[] = {{"1", "Rodovia SC 350,km 12", "1", nullptr},
                                  {"301", "RUA A,100", "2", "1234.5"},
                                  {"302", "AVENIDA DOS IMIGRANTES DA SERRA GAUCHA DO VAL,1234", "2", "99.9"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const XmlNo& p = pontos[i];
        EXPECT_EQ(p["Identificador"].texto, esperados[i].identificador);
        EXPECT_EQ(p["Endereco"].texto, esperados[i].endereco);
        EXPECT_EQ(p["IdTipoPontoSMP"].texto, esperados[i].tipo);
        EXPECT_EQ(p["Pais"].texto, "BR");
        EXPECT_EQ(p["TempoPermanencia"].texto, "1");
        // No district is seeded, so the element must be absent, not empty. Looking up a missing
        // child gives a node whose Existe() is false.
        EXPECT_FALSE(p["Bairro"].Existe());
        // The origin ends here, after checking that it has no cargo; the postcode and cargo checks
        // below are for deliveries.
        if (!esperados[i].valor) {
            EXPECT_FALSE(p["Cargas"].Existe());
            continue;
        }
        // Seeded as "89560-000"; the hyphen must not travel.
        EXPECT_EQ(p["CEP"].texto, "89560000");
        const XmlNo& c = p["Cargas"]["SMPPontoCargaModeloIntegracao"];
        EXPECT_EQ(c.Nomes(), (QStringList{"Projeto", "TipoCarga", "ValorCarga"}));
        EXPECT_EQ(c["Projeto"].texto, "DEMAIS PERCURSOS");
        EXPECT_EQ(c["ValorCarga"].texto, esperados[i].valor);
    }
    // Point 1 is client 301, seeded as "AÇOUGUE SÃO JOÃO".
    EXPECT_EQ(pontos[1]["Apelido"].texto, "ACOUGUE SAO JOAO");

    EXPECT_EQ(Romaneio(), (Tabela{{"3", "4711/2024"}}));
    EXPECT_TRUE(Progresso().contains("Enviando Romaneio:900\n")) << Progresso().toStdString();
    // The lines must be consecutive: both successes, then the warning, then the final
    // confirmation.
    EXPECT_TRUE(Progresso().contains("Código: 1 - SMP recebida\nCódigo: 3 - SMP aprovada\nCódigo: 7 - Sem escolta\nSMP Inserido"))
        << Progresso().toStdString();
    // The log keeps the request, with the session token masked.
    const Tabela log = Linhas("select identificador, situacao, chave, json_envio from korvel_mat.integracao_log");
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0][0], "InsereSMP INCLUSÃO");
    EXPECT_EQ(log[0][1], "Integração Concluida");
    EXPECT_EQ(log[0][2], "900");
    // Two spellings are accepted because the opening tag may carry attributes such as a namespace
    // declaration.
    EXPECT_TRUE(log[0][3].contains("<smp>") || log[0][3].contains("<smp ")) << log[0][3].toStdString();
    EXPECT_TRUE(log[0][3].contains("<token>*****</token>")) << log[0][3].toStdString();
    // Searches the whole logged request for the token's digits, so it also catches a copy outside
    // the token element. It relies on no other seeded value containing 8842.
    EXPECT_FALSE(log[0][3].contains("8842"));

    // A second send is refused without a call.
    f.btn_EnviaClick(f.btn_Envia);
    EXPECT_EQ(service->RequestCount(), 1);
    EXPECT_TRUE(Progresso().endsWith("Romaneio já possui SMP")) << Progresso().toStdString();

    // The reply declares prefix c itself because Resposta binds just a, b and i. Status is the
    // text the clerk should see.
    service->Reply(200, Resposta("BuscaSMP", "<b:MensagensErro/><b:TransacaoOk>true</b:TransacaoOk><a:SMP xmlns:c=\""
                                                 + kNsModelo.toUtf8() + "\"><c:NumeroSMP>4711</c:NumeroSMP><c:Status>Em viagem</c:Status></a:SMP>"),
                   "text/xml");
    f.btnCorrigeClick(f.btnCorrige);
    ASSERT_EQ(service->RequestCount(), 2);
    EXPECT_EQ(service->Requests()[1].Header("SOAPAction"), "\"http://tempuri.org/ISMP/BuscaSMP\"");
    // The stored key "4711/2024" has to be split back into its two parts, number 4711 and year
    // 2024.
    const XmlNo busca = test::Corpo(service->Requests()[1].body)["buscaSMPModeloIntegracao"];
    EXPECT_EQ(busca.Nomes(), (QStringList{"AnoSMP", "NumeroSMP"}));
    EXPECT_EQ(busca["AnoSMP"].ns, kNsChamada);
    EXPECT_EQ(busca["NumeroSMP"].texto, "4711");
    EXPECT_TRUE(Progresso().endsWith("Iniciando Busca Romaneio:900\nEm viagem")) << Progresso().toStdString();
    // A lookup only displays the status it gets; "Em viagem" must not alter the romaneio.
    EXPECT_EQ(Romaneio(), (Tabela{{"3", "4711/2024"}}));

    // SMPCancelada is the member that confirms the cancel. The last test sends false here, with
    // TransacaoOk still true, and expects the key to stay.
    service->Reply(200, Resposta("CancelaSMP", "<b:MensagensErro/><b:TransacaoOk>true</b:TransacaoOk><a:SMPCancelada>true</a:SMPCancelada>"),
                   "text/xml");
    Cancela();
    ASSERT_EQ(service->RequestCount(), 3);
    const XmlNo cancela = test::Corpo(service->Requests()[2].body);
    EXPECT_EQ(cancela.nome, "CancelaSMP");
    EXPECT_EQ(cancela["cancelaSMPModeloIntegracao"].Nomes(), (QStringList{"AnoSMP", "NumeroSMP"}));
    EXPECT_EQ(cancela["cancelaSMPModeloIntegracao"]["AnoSMP"].texto, "2024");
    // The key is cleared, but the status becomes "0" and does not return to null.
    EXPECT_EQ(Romaneio(), (Tabela{{"0", "null"}}));
    EXPECT_TRUE(Progresso().endsWith("Cancelando Romaneio:900\nCancelamento SMP Concluído")) << Progresso().toStdString();
    // Successful lookups and cancels are logged without their request, unlike the send. Comparing
    // the first row with the text read earlier also shows that the later calls left it untouched.
    EXPECT_EQ(Linhas("select identificador, situacao, nvl(json_envio, 'null') from korvel_mat.integracao_log order by id_integracao_log"),
              (Tabela{{"InsereSMP INCLUSÃO", "Integração Concluida", log[0][3]},
                      {"BuscaSMP INCLUSÃO", "Integração Concluida", "null"},
                      {"CancelamentoSMP INCLUSÃO", "Integração Concluida", "null"}}));
}

TEST_F(ApisulSmp, FailedSendsShowTheReasonLogItAndLeaveTheRomaneioWithoutSmp)
{
    // One failed send: the reply, a piece of text the memo must contain, and the situation
    // expected in the log.
    struct Caso {
        const char* nome;
        test::CannedReply resposta;
        const char* linha;
        const char* situacao;
    };
    // The situation separates two kinds of failure. A fault or a reply that is not a usable
    // InsereSMP result is logged as "Servidor"; a result that was read but refuses or does not
    // confirm the SMP is logged as "Cliente".
    const Caso casos[] = {
        {"fault", {500, kFalha, "text/xml"}, "Erro: Token de acesso expirado", "Integração Pendente (Servidor)"},
        {"refused",
         {200, Resposta("InsereSMP", Mensagem("MensagensErro", {{12, "Placa inválida"}, {40, "Rota inexistente"}})
                                         + "<b:TransacaoOk>false</b:TransacaoOk>"), "text/xml"},
         "Código: 12 - Mensagem: Placa inválida\nCódigo: 40 - Mensagem: Rota inexistente", "Integração Pendente (Cliente)"},
        // An accepted transaction that confirms nothing registered no SMP.
        {"no success",
         {200, Resposta("InsereSMP", "<b:TransacaoOk>true</b:TransacaoOk><a:AnoSMP>2024</a:AnoSMP><a:NumeroSMP>1</a:NumeroSMP>"),
          "text/xml"},
         "SMP não registrado: o serviço não confirmou a inclusão", "Integração Pendente (Cliente)"},
        // A reply that answers another operation, or none at all, is shown as the failure it is.
        {"another operation's reply",
         {200, Resposta("CancelaSMP", "<b:TransacaoOk>true</b:TransacaoOk>"), "text/xml"},
         "Erro: The reply is for another operation: CancelaSMPResponse instead of InsereSMPResponse",
         "Integração Pendente (Servidor)"},
        {"no result",
         {200, "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
               "<InsereSMPResponse xmlns=\"http://tempuri.org/\"/></s:Body></s:Envelope>", "text/xml"},
         "Erro: The reply of InsereSMP has no InsereSMPResult element", "Integração Pendente (Servidor)"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Leaves the log with the row of the current case alone, so the count of one below holds
        // on every pass. The romaneio needs no reset because a failed send must leave it
        // unchanged.
        run("delete from korvel_mat.integracao_log");
        service->Reply(c.resposta);
        // A new form gives the case its own memo, so lines from the previous case can't satisfy or
        // break the checks.
        auto& f = Abre();
        f.btn_EnviaClick(f.btn_Envia);
        EXPECT_TRUE(Progresso().contains(c.linha)) << Progresso().toStdString();
        EXPECT_FALSE(Progresso().contains("SMP Inserido"));
        EXPECT_EQ(Romaneio(), (Tabela{{"null", "null"}}));
        const Tabela log = Linhas("select identificador, situacao, json_envio from korvel_mat.integracao_log");
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0][0], "InsereSMP INCLUSÃO");
        EXPECT_EQ(log[0][1], c.situacao);
        EXPECT_TRUE(log[0][2].contains("<token>*****</token>")) << log[0][2].toStdString();
    }
    // Five cases, one request each: a failed send is not repeated.
    EXPECT_EQ(service->RequestCount(), 5);

    // Without the service's address the send is refused before anything is sent.
    qunsetenv("KORVEL_APISUL_SMP_HOST");
    // Opened after the variable is removed, so the address is missing whether it is read on
    // opening or on sending.
    auto& f = Abre();
    f.btn_EnviaClick(f.btn_Envia);
    EXPECT_TRUE(Progresso().contains("Erro: Endereço do serviço de SMP não configurado (APISUL_SMP_HOST).")) << Progresso().toStdString();
    // Still the five requests of the loop.
    EXPECT_EQ(service->RequestCount(), 5);
}

TEST_F(ApisulSmp, SearchAndCancelNeedAnSmpAndARefusedCancelKeepsIt)
{
    // Opened while the key is still null. The update comes afterwards, so the buttons must read
    // the romaneio when clicked and not rely on what was there at opening.
    auto& f = Abre();
    // A key without a slash counts as an SMP for the send and as none for the others.
    run("update korvel_ven.romaneio set id_integracao_apisul = '4711', status_monitoramento = '3'");
    f.btn_EnviaClick(f.btn_Envia);
    f.btnCorrigeClick(f.btnCorrige);
    Cancela();
    EXPECT_EQ(service->RequestCount(), 0);
    // One line from the lookup and one from the cancel, which is refused even though the clerk
    // confirmed it.
    EXPECT_EQ(Progresso().count("Romaneio não possui SMP, necessita ser enviado"), 2) << Progresso().toStdString();
    EXPECT_TRUE(Progresso().contains("Romaneio já possui SMP"));

    // No where clause is needed with a single romaneio seeded. Status "3" stays from the update
    // above.
    run("update korvel_ven.romaneio set id_integracao_apisul = '4711/2024'");
    service->Reply(200, Resposta("CancelaSMP", "<b:TransacaoOk>true</b:TransacaoOk><a:SMPCancelada>false</a:SMPCancelada>"), "text/xml");
    Cancela();
    EXPECT_EQ(service->RequestCount(), 1);
    // Nothing may follow the opening line: a cancel the service does not confirm adds no success
    // text.
    EXPECT_TRUE(Progresso().endsWith("Cancelando Romaneio:900")) << Progresso().toStdString();
    EXPECT_EQ(Romaneio(), (Tabela{{"3", "4711/2024"}}));
    // Covers all the clicks so far: neither those refused without a call nor the unconfirmed
    // cancel leaves a log row.
    EXPECT_EQ(Linhas("select count(*) from korvel_mat.integracao_log"), (Tabela{{"0"}}));

    // A failed search tells why and aborts.
    service->Reply(500, kFalha, "text/xml");
    f.btnCorrigeClick(f.btnCorrige);
    // The abort ends up as a line in the memo and does not leave the click handler, otherwise the
    // test would stop at the click.
    EXPECT_TRUE(Progresso().contains("Erro: Token de acesso expirado\nOperation aborted")) << Progresso().toStdString();
    // The failed lookup is logged, in contrast to the unconfirmed cancel before it.
    EXPECT_EQ(Linhas("select identificador, situacao from korvel_mat.integracao_log where identificador like 'BuscaSMP%'"),
              (Tabela{{"BuscaSMP INCLUSÃO", "Integração Pendente (Servidor)"}}));
}

} // namespace
