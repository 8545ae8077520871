// Trip monitoring of a romaneio against fake providers on 127.0.0.1: the manager hands the
// romaneio over as it does after transmitting its documents (company, romaneio, FormShow, then
// the send), and the clerk's buttons resolve and cancel. The tests check the requests the
// providers receive, the romaneio's monitoring status and provider ids, the console's log rows
// and the progress lines the clerk reads.
#include "webhooks_fixture.h"
#include "tests/support/qstring_print.h"

#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "platform/core/datetime.h"
#include "platform/oracle/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/services.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "module_fixture.h"
#include "test_support.h"

using namespace korvel;
using U_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens;
using Tabela = std::vector<std::vector<QString>>;

namespace {

// Used with the trimmed user to work out the Basic header that each Trafegus request must carry.
const QString kSenhaTrafegus = QStringLiteral("Tr4f#s3nha");
// Travels as the uuid member of the PathFind token request. The log is later searched to make sure
// that request was not recorded.
const QString kSenhaPathFind = QStringLiteral("uuid-7f1c-segredo");

// Sets up romaneio 900 with its vehicle, driver, assistant, carrier, two orders and two invoices,
// plus two provider APIs that both point at the same fake service. It starts on layout T; the
// PathFind tests switch the parameter to P. The replies are queued in the order the form will ask
// for them, so a test also fixes the order of the calls.
class MonitoramentoViagens : public test::WebhookFixture {
protected:
    void SetUp() override
    {
        test::WebhookFixture::SetUp();
        if (HasFatalFailure())
            return;
        // This code goes out as the X-App-Trafegus header, and one of the tests removes it to see
        // the send refused.
        qputenv("KORVEL_TRAFEGUS_APP_CODE", "123");
        const QString base = service->BaseUrl();
        Insert("KORVEL_FIS.EMPRESA", {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Frigorífico Vale Verde S.A."},
                                     {"NOME_FANTASIA", "Frigo Vale Verde"}, {"CGC", "01234567000190"},
                                     {"ENDERECO", "Rodovia SC 350"}, {"NUMERO", "km 12"}, {"BAIRRO", "Distrito Industrial"},
                                     {"CIDADE", "Caçador"}, {"UF", "SC"}, {"CEP", "89500000"}});
        // Both API ids are filled in, so changing LAYOUT_INTEGRACAO alone is enough to move a test
        // from Trafegus, API 40, to PathFind, API 41.
        Insert("KORVEL_VEN.PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"LAYOUT_INTEGRACAO", "T"}, {"UTILIZA_MONITORAMENTO_VIAGEM", 1},
                                        {"ID_API_CARGA_TRAFEGUS", 40}, {"ID_API_CARGA_PATHFIND", 41}, {"CODIGO_PGR_PADRAO", "77"}});
        // The user has spaces around it, and the Authorization header is expected without them.
        // The same goes for the DOMINIO of the PathFind row below, which arrives as OP-9.
        Insert("KORVEL_MAT.INTEGRACAO_API", {{"ID_INTEGRACAO_API", 40}, {"NOME", "Monitoramento Trafegus"}, {"URL", base},
                                            {"USUARIO", " frigo.vv "}, {"SENHA", kSenhaTrafegus}});
        Insert("KORVEL_MAT.INTEGRACAO_API", {{"ID_INTEGRACAO_API", 41}, {"NOME", "Roteirizador PathFind"}, {"URL", base},
                                            {"USUARIO", "frigo.pf"}, {"SENHA", kSenhaPathFind}, {"DOMINIO", " OP-9 "}});
        // Resource id, API, resource name and path. A search path ends in a slash and the key is
        // added to it, while a path with a colon has that segment replaced by the trip or route
        // id. Some names differ in case from the others, and the form must still find the ones it
        // asks for.
        const std::tuple<int, int, const char*, const char*> recursos[] = {
            {400, 40, "Authenticate", "/auth"},
            {401, 40, "BuscarVeiculo", "/veiculo/"},
            {402, 40, "EnviarVeiculo", "/veiculo"},
            {403, 40, "BuscarMotorista", "/motorista/"},
            {404, 40, "EnviarMotorista", "/motorista"},
            {405, 40, "BuscarAjudante", "/ajudante/"},
            {406, 40, "EnviarAjudante", "/ajudante"},
            {407, 40, "BuscarTransportador", "/transportador/"},
            {408, 40, "EnviarTransportador", "/transportador"},
            {409, 40, "InserirViagem", "/viagem"},
            {410, 40, "AtualizarViagem", "/viagem/:id_viagem/status"},
            {411, 40, "CANCELARVIAGEM", "/viagem/:id_viagem/status"},
            {420, 41, "Authenticate", "/auth/token"},
            {421, 41, "confirmarCarregamento", "/carregamento"},
            {422, 41, "consultarliberacaoViagem", "/rotas/:idRoute/liberacao"},
            {423, 41, "liberarViagem", "/rotas/:idRoute/liberacao"},
            {424, 41, "CONSULTALIBERACAOVIAGEM", "/rotas/:idRoute/status"},
            {425, 41, "reverterliberacaoViagem", "/rotas/:idRoute/reversao"}};
        for (const auto& [id, api, nome, servico] : recursos)
            Insert("KORVEL_MAT.INTEGRACAO_RECURSO", {{"ID_INTEGRACAO_RECURSO", id}, {"ID_INTEGRACAO_API", api},
                                                    {"NOME_RECURSO", nome}, {"STORED_PROCEDURE", servico}});

        // The CPF and CNPJ kept on the entities are the keys of the searches: 501 for the driver,
        // 502 for the assistant and 503 for the carrier.
        Insert("KORVEL_VEN.ENTIDADE", {{"ID_ENTIDADE", 501}, {"NOME", "João Gonçalves"}, {"CPF_CNPJ", "12345678909"}});
        Insert("KORVEL_VEN.ENTIDADE", {{"ID_ENTIDADE", 502}, {"NOME", "Zé Ajudante"}, {"CPF_CNPJ", "98765432100"}});
        Insert("KORVEL_VEN.ENTIDADE", {{"ID_ENTIDADE", 503}, {"NOME", "Transportes Serra"}, {"CPF_CNPJ", "11222333000181"}});
        Insert("KORVEL_RH.FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 11}, {"NOME", "João Gonçalves"}, {"ID_ENTIDADE", 501}});
        Insert("KORVEL_RH.FUNCIONARIO", {{"CODIGO_FUNCIONARIO", 12}, {"NOME", "Zé Ajudante"}, {"ID_ENTIDADE", 502}});
        // A TIPO_RODADO of 3 is expected at the provider as tipo_veiculo 2.
        Insert("KORVEL_FRO.EQUIPAMENTO", {{"CODIGO_EQUIPAMENTO", 7}, {"CODIGO_EMPRESA", 1}, {"DESCRICAO", "Scania R450"},
                                         {"NUMERO_PLACA", "ABC1D23"}, {"UF_PLACA", "SC"}, {"TIPO_RODADO", 3}});
        Insert("KORVEL_VEN.TRANSPORTADORA", {{"SEQUENCIAL_TRANSPORTADORA", 5}, {"ID_ENTIDADE", 503},
                                            {"RAZAO_SOCIAL", "Transportes Serra Ltda"}, {"CGC", "11222333000181"}});
        // The plate is stored with a space, and the form shows and sends it as ABC1D23. The
        // polyline goes unchanged into the trip's coordenadas.
        Insert("KORVEL_VEN.ROMANEIO", {{"SEQUENCIAL_ROMANEIO", 900}, {"CODIGO_EMPRESA", 1}, {"CODIGO_VEICULO", 7},
                                      {"PLACA_VEICULO", "ABC 1D23"}, {"CODIGO_MOTORISTA", 11}, {"CODIGO_ENTREGADOR", 12},
                                      {"SEQUENCIAL_TRANSPORTADORA", 5}, {"POLYLINE_ROTEIRIZADOR", "u~l~Fnyps@"}});
        Insert("KORVEL_FIN.CIDADE", {{"CODIGO_CIDADE", 8}, {"ID_CIDADE", 8}, {"NOME", "Videira"}, {"UF", "SC"},
                                    {"CODIGO_MUNICIPIO_IBGE", "4219309"}});
        // These texts are cleaned on the way to the provider: accents are dropped from the name
        // and the street, the CEP loses its hyphen, and the latitude -27.0086123 is cut to
        // -27.008612.
        Insert("KORVEL_FIN.CLIENTE", {{"CODIGO_CLIENTE", 301}, {"RAZAO_SOCIAL", "Açougue São João Ltda"},
                                     {"NOME_FANTAZIA", "AÇOUGUE SÃO JOÃO"}, {"CGC", "12345678000195"}, {"UF", "SC"},
                                     {"ENDERECO", "RUA CONCEIÇÃO"}, {"NUMERO", "45"}, {"BAIRRO", "Centro"}, {"CIDADE", "Videira"},
                                     {"CEP", "89560-000"}, {"ID_CIDADE", 8}, {"LATITUDE", "-27.0086123"}, {"LONGITUDE", "-51.1513456"}});
        // Both orders are for the same customer, with the same loading position and route 123.
        // Trafegus therefore gets one place for them, and PathFind gets one route with the points
        // A and B.
        Insert("KORVEL_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", 7001}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 900},
                                    {"CODIGO_CLIENTE", 301}, {"ORDEM_CARREGAMENTO", 1}, {"ROTA_MONITORAMENTO_ID", 123},
                                    {"ROTA_MONITORAMENTO_POI", "A"}});
        Insert("KORVEL_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", 7002}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 900},
                                    {"CODIGO_CLIENTE", 301}, {"ORDEM_CARREGAMENTO", 1}, {"ROTA_MONITORAMENTO_ID", 123},
                                    {"ROTA_MONITORAMENTO_POI", "B"}});
        Insert("KORVEL_NFE.NOTA_FISCAL", {{"ID_NOTA_FISCAL", 71}, {"NUMERO_DOCUMENTO", 5501}, {"VALOR_TOTAL", 1000.25}});
        // The two invoices make up the trip's value: 1000.25 + 234.25 = 1234.5. Just this first
        // one has a fiscal document, which supplies the number 5501 sent to the provider.
        Insert("KORVEL_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", 61}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 900},
                                        {"SEQUENCIAL_PEDIDO", 7001}, {"CODIGO_CLIENTE", 301}, {"UF", "SC"}, {"UF_DEST", "SC"},
                                        {"VALOR_TOTAL", 1000.25}, {"ID_NOTA_FISCAL", 71}});
        Insert("KORVEL_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", 62}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 900},
                                        {"SEQUENCIAL_PEDIDO", 7002}, {"CODIGO_CLIENTE", 301}, {"UF", "SC"}, {"UF_DEST", "SC"},
                                        {"VALOR_TOTAL", 234.25}});
        // The freight document reaches invoice 61 through its trip and the order row below.
        // Invoice 62 has none, so the place in the request lists a single document with a single
        // invoice.
        Insert("KORVEL_FIS.CTE", {{"ID_CTE", 81}, {"CODIGO_EMPRESA", 1}, {"NUMERO_DOCUMENTO", 3301}, {"SITUACAO", "A"},
                                 {"VALOR_PRESTACAO_SERVICO_TOTAL", 150.5}});
        Insert("KORVEL_FIS.CTE_VIAGEM", {{"ID_CTE_VIAGEM", 91}, {"ID_CTE", 81}});
        Insert("KORVEL_FIS.CTE_VIAGEM_PEDIDO", {{"ID_CTE_VIAGEM_PEDIDO", 1}, {"ID_CTE_VIAGEM", 91}, {"SEQUENCIAL_NOTA_SAIDA", 61}});
        session->commit();
    }
    void TearDown() override
    {
        // The form goes first, while the session and the service of the base are still there for
        // its destructor.
        form.reset();
        qunsetenv("KORVEL_TRAFEGUS_APP_CODE");
        test::WebhookFixture::TearDown();
    }

    // Committed at once, so the changes of one case in a loop are still there in the next unless
    // that case sets the rows again.
    void run(const QString& sql)
    {
        session->execute(sql, {});
        session->commit();
    }
    Tabela Linhas(const QString& sql) { return test::RowsOf(*session, sql); }
    // A missing status is read as the text null, which keeps it apart from status 0. The row for
    // romaneio 900 has to exist, since the first cell is taken without a check.
    QString Status() { return Linhas("select nvl(status_monitoramento, 'null') from korvel_ven.romaneio where sequencial_romaneio = 900")[0][0]; }

    // The manager's hand-over: the form for the company and romaneio, shown without a window.
    TF_IntegracaoMonitoramentoViagens& Abre()
    {
        // The new form replaces the one from an earlier call, so a reference kept from before is
        // no longer valid. The company and the romaneio must be set before FormShow, which loads
        // the form for them.
        form = std::make_unique<TF_IntegracaoMonitoramentoViagens>();
        form->vCodigoEmpresa = 1;
        form->vSequencialRomaneio = 900;
        form->FormShow(form.get());
        return *form;
    }
    QString Progresso() const { return form->memoRetorno->Text(); }
    QList<test::RecordedRequest> Pedidos() const { return service->Requests(); }
    // A body that is not a JSON object gives an empty object instead of an error, so a wrong body
    // shows up as a missing member in the comparison.
    static QJsonObject Objeto(const QByteArray& corpo) { return QJsonDocument::fromJson(corpo).object(); }

    // Every register already known at the provider.
    void RegistrosConhecidos()
    {
        service->Reply(200, R"({"veiculo":[{"codigo":"V-88"}]})");
        service->Reply(200, R"({"motorista":[{"codigo":"M-5"}]})");
        service->Reply(200, R"({"ajudante":[{"codigo":"A-9"}]})");
        service->Reply(200, R"({"transportador":[{"codigo":"T-1"}]})");
    }

    // Owned by the fixture so that TearDown can destroy it at the right moment.
    std::unique_ptr<TF_IntegracaoMonitoramentoViagens> form;
};

// Walks the whole Trafegus chain with a mix of answers: the vehicle and the assistant are found,
// the driver and the carrier are not and have to be created. That makes eight requests, followed
// by checks of the bodies, the ids saved, the log and the progress.
TEST_F(MonitoramentoViagens, TrafegusSendFindsOrCreatesTheRegistersThenRegistersAndEffectuatesTheTrip)
{
    // The 3000 extra characters make the reply long, and the log must keep it whole. It is plain
    // ASCII, so its byte count can be compared with the database's length in characters.
    const QByteArray achado = R"({"veiculo":[{"codigo":"V-88","observacao":")" + QByteArray(3000, 'x') + R"("}]})";
    service->Reply(200, achado);
    // A successful status with a message and no code means that the driver is unknown, so the next
    // reply answers a POST. The bare object queued for the carrier is read the same way.
    service->Reply(200, R"({"mensagem":"Motorista não encontrado"})");
    service->Reply(200, R"({"codigo_motorista":"M-5"})");
    // The code is accepted inside a nested member too, here under data, so the assistant counts as
    // found.
    service->Reply(200, R"({"data":{"codigo":"A-9"}})");
    service->Reply(200, R"({})");
    service->Reply(200, R"({"codigo_transportador":"T-1"})");
    service->Reply(200, R"({"cod_viagem":"VG-4711"})");
    service->Reply(201, R"({"status":"ok"})");

    auto& f = Abre();
    EXPECT_EQ(f.Caption(), "Integração Monioramento de Viagem - Trafegus");
    EXPECT_EQ(f.vIdApi, 40);
    EXPECT_EQ(f.edtPlaca->Caption(), "ABC1D23");
    f.btn_EnviaClick(f.btn_Envia);

    EXPECT_TRUE(f.vViagemFaturada) << Progresso().toStdString();
    const auto pedidos = Pedidos();
    ASSERT_EQ(pedidos.size(), 8) << Progresso().toStdString();
    // The reply queue and this list match one to one. A search that finds nothing is followed at
    // once by the POST of the same register, before the next register is searched.
    const std::pair<const char*, const char*> esperados[] = {
        {"GET", "/veiculo/ABC1D23"}, {"GET", "/motorista/12345678909"}, {"POST", "/motorista"}, {"GET", "/ajudante/98765432100"},
        {"GET", "/transportador/11222333000181"}, {"POST", "/transportador"}, {"POST", "/viagem"}, {"PUT", "/viagem/VG-4711/status"}};
    // The user is written here without the spaces of the stored row, so the comparison also proves
    // that it was trimmed.
    const QByteArray basico = "Basic " + QByteArray("frigo.vv:" + kSenhaTrafegus.toUtf8()).toBase64();
    for (int i = 0; i < pedidos.size(); ++i) {
        EXPECT_EQ(pedidos[i].method, esperados[i].first) << i;
        EXPECT_EQ(pedidos[i].path, esperados[i].second) << i;
        EXPECT_EQ(pedidos[i].Header("X-App-Trafegus"), "123") << i;
        EXPECT_EQ(pedidos[i].Header("Authorization"), basico) << i;
    }
    // Names travel in UTF-8, accents kept.
    EXPECT_EQ(QString::fromUtf8(pedidos[2].body), R"({"motorista":[{"cpf_motorista":"12345678909","nome":"João Gonçalves"}]})");
    EXPECT_EQ(QString::fromUtf8(pedidos[5].body),
              R"({"transportador":[{"documento_transportador":"11222333000181","tipo_pessoa":"pjur","nome":"Transportes Serra Ltda","razao_social":"Transportes Serra Ltda"}]})");
    // The body starts with a space, and the comparison is byte for byte.
    EXPECT_EQ(pedidos[7].body, QByteArray(R"( {"status_viagem": {"id_novo_status": 1}})"));

    const QJsonObject documento = Objeto(pedidos[6].body);
    // Written indented, members in the order of the provider's layout.
    EXPECT_TRUE(pedidos[6].body.startsWith("{\n  \"viagem\": [\n    {\n      \"viag_codigo_externo\": \"900\",\n"))
        << pedidos[6].body.left(120).toStdString();
    ASSERT_EQ(documento.value("viagem").toArray().size(), 1);
    const QJsonObject viagem = documento.value("viagem").toArray().first().toObject();
    EXPECT_EQ(viagem.value("viag_codigo_externo").toString(), "900");
    EXPECT_EQ(viagem.value("viag_ttra_codigo").toString(), "1");
    EXPECT_EQ(viagem.value("viag_pgpg_codigo").toString(), "77");
    EXPECT_EQ(viagem.value("documento_transportador").toString(), "11222333000181");
    // The trip's value is written with a point, while the value of an invoice further down has a
    // comma, 1000,25.
    EXPECT_EQ(viagem.value("viag_valor_carga").toString(), "1234.5");
    EXPECT_EQ(viagem.value("veiculos").toArray(), (QJsonArray{QJsonObject{{"placa", "ABC1D23"}}}));
    EXPECT_EQ(viagem.value("motoristas").toArray(), (QJsonArray{QJsonObject{{"cpf_moto", "12345678909"}}}));
    EXPECT_EQ(viagem.value("coordenadas").toString(), "u~l~Fnyps@");
    // The start is taken from the running clock, so just its form is checked: milliseconds and
    // then Z or an offset.
    EXPECT_TRUE(viagem.value("viag_previsao_inicio").toString().contains(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}(Z|[+-]\d\d:\d\d)$)")))
        << viagem.value("viag_previsao_inicio").toString().toStdString();
    const QJsonObject origem = viagem.value("origem").toObject();
    EXPECT_EQ(origem.value("vloc_descricao").toString(), "Frigo Vale Verde");
    // At the origin this member holds the city's name with its accent. In the delivery place it
    // holds the IBGE code 4219309.
    EXPECT_EQ(origem.value("cida_descricao_ibge").toString(), "Caçador");
    EXPECT_EQ(origem.value("sigla_estado").toString(), "SC");
    const QJsonArray locais = viagem.value("locais").toArray();
    ASSERT_EQ(locais.size(), 1);
    const QJsonObject local = locais.first().toObject();
    EXPECT_EQ(local.value("vloc_descricao").toString(), "ACOUGUE SAO JOAO");
    // The place joins street and number with a comma, while the destination below gives the street
    // alone.
    EXPECT_EQ(local.value("logradouro").toString(), "RUA CONCEICAO,45");
    EXPECT_EQ(local.value("cep").toString(), "89560000");
    EXPECT_EQ(local.value("cida_descricao_ibge").toString(), "4219309");
    EXPECT_EQ(local.value("refe_latitude").toString(), "-27.008612");
    const QJsonArray conhecimentos = local.value("conhecimentos").toArray();
    ASSERT_EQ(conhecimentos.size(), 1);
    EXPECT_EQ(conhecimentos.first().toObject().value("vlco_numero").toString(), "3301");
    EXPECT_EQ(conhecimentos.first().toObject().value("notas_fiscais").toArray(),
              (QJsonArray{QJsonObject{{"vnfi_numero", "5501"}, {"vnfi_pedido", "7001"}, {"vnfi_valor", "1000,25"}}}));
    EXPECT_EQ(viagem.value("destino").toObject().value("logradouro").toString(), "RUA CONCEICAO");
    EXPECT_TRUE(viagem.value("destino").toObject().contains("conhecimentos"));

    // The trip's id is saved and status 2 marks it as effectuated. Status 1, seen in a later test,
    // is a trip registered but not yet effectuated.
    EXPECT_EQ(Linhas("select status_monitoramento, id_viagem_trafegus from korvel_ven.romaneio where sequencial_romaneio = 900"),
              (Tabela{{"2", "VG-4711"}}));
    EXPECT_EQ(Linhas("select id_integracao_trafegus from korvel_fro.equipamento where codigo_equipamento = 7"), (Tabela{{"V-88"}}));
    // The assistant's code is kept in the same column as the driver's, since both are employees.
    EXPECT_EQ(Linhas("select codigo_funcionario, id_motorista_trafegus from korvel_rh.funcionario order by 1"),
              (Tabela{{"11", "M-5"}, {"12", "A-9"}}));
    // Eight requests leave six rows: the two searches that found nothing, for the driver and the
    // carrier, are not logged. The key differs by step, being the romaneio for the vehicle and the
    // trip, the entity for the driver and assistant, and the CNPJ for the carrier.
    EXPECT_EQ(Linhas("select r.nome_recurso, l.identificador, l.chave, l.situacao, l.mensagem_retorno"
                     "  from korvel_mat.integracao_log l, korvel_mat.integracao_recurso r"
                     " where r.id_integracao_recurso = l.id_integracao_recurso order by l.id_integracao_log"),
              (Tabela{{"BuscarVeiculo", "BuscarVeiculo Placa: ABC1D23 CONSULTA", "900", "Integração Concluida", "Sucesso"},
                      {"EnviarMotorista", "EnviarMotorista Romaneio: 900 INCLUSÃO", "501", "Integração Concluida", "Sucesso"},
                      {"BuscarAjudante", "BuscarAjudante Romaneio:900 CONSULTA", "502", "Integração Concluida", "Sucesso"},
                      {"EnviarTransportador", "EnviarTransportador Romaneio: 900 INCLUSÃO", "11222333000181", "Integração Concluida", "Sucesso"},
                      {"InserirViagem", "InserirViagem Romaneio: 900 INCLUSÃO", "900", "Integração Concluida", "Sucesso"},
                      {"AtualizarViagem", "Efetivando viagem INCLUSÃO", "900", "Integração Concluida", "Sucesso"}}));
    // The search's log row holds the address it called and the whole reply, with a real date.
    EXPECT_EQ(Linhas("select json_envio, length(json_retorno), to_char(timestamp_log, 'YYYY') from korvel_mat.integracao_log"
                     " where id_integracao_recurso = 401"),
              (Tabela{{service->BaseUrl() + "/veiculo/ABC1D23", QString::number(achado.size()),
                       QString::number(QDate::currentDate().year())}}));
    for (const char* linha : {"Veículo encontrado, iniciando atualização do veículo", "Motorista não encontrado, iniciando inclusão do motorista",
                              "Motorista enviado com sucesso!", "Transportador não encontrado, iniciando inclusão do transportador",
                              "Viagem enviado com sucesso!", "Viagem Efetivada com sucesso!"})
        EXPECT_TRUE(Progresso().contains(QString::fromUtf8(linha))) << linha << "\n" << Progresso().toStdString();
}

// The cancel starts from an effectuated trip and is asked for twice, first with the answer no and
// then with yes. It sends one PUT on the trip's status and moves the romaneio to 3.
TEST_F(MonitoramentoViagens, TrafegusCancelAsksFirstAndCancelsTheEffectuatedTrip)
{
    // The space and the slash in the trip's id would change the address if they were not encoded.
    run("update korvel_ven.romaneio set status_monitoramento = '2', id_viagem_trafegus = 'VG 7/1' where sequencial_romaneio = 900");
    auto& f = Abre();
    // A send turned away leaves its error behind; the cancel still starts clean and authenticates.
    f.btn_EnviaClick(f.btn_Envia);
    EXPECT_TRUE(f.vErro);
    {
        // The script lives in its own block, so its expected question and answer belong to this
        // one click.
        ui::UiScript script;
        script.ExpectMessage("Atenção! Confirma o cancelamento?!", ui::mrNo);
        f.btnCancelaClick(f.btnCancela);
    }
    EXPECT_EQ(service->RequestCount(), 0);

    service->Reply(201, R"({"status":"cancelada"})");
    {
        ui::UiScript script;
        script.ExpectMessage("Atenção! Confirma o cancelamento?!", ui::mrYes);
        f.btnCancelaClick(f.btnCancela);
    }
    ASSERT_EQ(service->RequestCount(), 1) << Progresso().toStdString();
    // The trip code is one encoded path segment.
    EXPECT_EQ(Pedidos()[0].target, "/viagem/VG%207%2F1/status");
    EXPECT_EQ(Pedidos()[0].Header("Authorization"), "Basic " + QByteArray("frigo.vv:" + kSenhaTrafegus.toUtf8()).toBase64());
    // The effectuation and the cancel use the same address and differ by this number: 1 for the
    // first, 2 for the second.
    EXPECT_EQ(Pedidos()[0].body, QByteArray(R"( {"status_viagem": {"id_novo_status": 2}})"));
    EXPECT_EQ(Status(), "3");
    EXPECT_TRUE(Progresso().contains("Viagem Cancelada com sucesso!"));
    EXPECT_EQ(Linhas("select identificador from korvel_mat.integracao_log"), (Tabela{{"Cancelamento viagem INCLUSÃO"}}));
}

// The provider answers 200 without a trip code, so the message decides. Its text reaches the clerk
// although it arrives inside an array.
TEST_F(MonitoramentoViagens, ARefusedTripShowsTheProvidersTextAndIsNotSent)
{
    RegistrosConhecidos();
    service->Reply(200, R"({"mensagem":["Placa não vinculada à transportadora"]})");
    auto& f = Abre();
    f.btn_EnviaClick(f.btn_Envia);

    EXPECT_FALSE(f.vViagemFaturada);
    // Four searches and the trip. The effectuation must not follow, because there is no trip id to
    // put in its address.
    EXPECT_EQ(service->RequestCount(), 5);
    EXPECT_TRUE(Progresso().contains("Placa não vinculada à transportadora")) << Progresso().toStdString();
    EXPECT_EQ(Status(), "null");
    EXPECT_EQ(Linhas("select situacao, mensagem_retorno from korvel_mat.integracao_log where id_integracao_recurso = 409"),
              (Tabela{{"Integração Pendente (Falha)", "Falha"}}));
}

// The trip is registered but the second step fails, so the romaneio stops at status 1 with the id
// saved. The resolve then has all it needs to finish without registering the trip again.
TEST_F(MonitoramentoViagens, AFailedEffectuationIsNotSentAndTheResolveCompletesIt)
{
    RegistrosConhecidos();
    service->Reply(200, R"({"cod_viagem":"VG-9"})");
    service->Reply(500, R"({"erro":"indisponível"})");
    auto& f = Abre();
    f.btn_EnviaClick(f.btn_Envia);
    EXPECT_FALSE(f.vViagemFaturada) << Progresso().toStdString();
    EXPECT_EQ(Status(), "1");
    // A server error is logged as pending on the server's side, while a refusal inside a valid
    // reply is logged as a plain failure.
    EXPECT_EQ(Linhas("select situacao from korvel_mat.integracao_log where id_integracao_recurso = 410"),
              (Tabela{{"Integração Pendente (Servidor)"}}));

    // A second send is turned away; the resolve effectuates.
    f.btn_EnviaClick(f.btn_Envia);
    EXPECT_TRUE(Progresso().contains("Atenção Viagem Agendada, utilize a opção resolve!"));
    // The first send made six requests: four searches, the trip and its effectuation. The count
    // stays at six because the second one is stopped by the status.
    EXPECT_EQ(service->RequestCount(), 6);
    service->Reply(201, "{}");
    f.btnCorrigeClick(f.btnCorrige);
    // The resolve adds a single request, the status PUT, with no new search and no new trip.
    EXPECT_EQ(service->RequestCount(), 7);
    EXPECT_EQ(Pedidos().last().path, "/viagem/VG-9/status");
    EXPECT_EQ(Status(), "2");
}

// Tells a search that failed from a search that found nothing. Treating the first as the second
// would create the vehicle again at the provider, so the chain has to end after one request.
TEST_F(MonitoramentoViagens, ARegisterSearchThatFailsStopsTheSendWithTheReasonAndItsLogRow)
{
    // The status and body of the vehicle search, and the text expected at the end of the progress.
    struct Caso {
        int status;
        QByteArray corpo;
        QString linhaVermelha;  // the send's failure text
    };
    const Caso casos[] = {
        {401, R"({"erro":"login"})", "Acesso não Autorizado, verifique as Credenciais no Cadastro de API"},
        {404, "", "Falha de Comunicação, verifique a URL no Cadastro de API"},
        {403, "", "Falha de Comunicação, verifique as regras de Acesso a Internet"},
        // An error page that is not JSON is no answer: the vehicle is not registered a second time.
        {200, "<html>Serviço em manutenção</html>", "Resposta da busca não é um objeto JSON"},
        {200, R"([{"codigo":"V-1"}])", "Resposta da busca não é um objeto JSON"},
    };
    for (const Caso& c : casos) {
        // The log is emptied and committed for each case so that the queries below see one row.
        run("delete from korvel_mat.integracao_log");
        // A new service starts the request count at 0 again. Its address is new as well, so the
        // API rows have to be pointed at it before the form is opened.
        service = std::make_unique<test::FakeService>();
        run("update korvel_mat.integracao_api set url = '" + service->BaseUrl() + "'");
        service->Reply(c.status, c.corpo, c.corpo.startsWith('<') ? "text/html" : "application/json");
        auto& f = Abre();
        f.btn_EnviaClick(f.btn_Envia);
        EXPECT_EQ(service->RequestCount(), 1) << c.status;
        EXPECT_TRUE(Progresso().contains("Atenção! Falha na Busca de Veículo - ")) << Progresso().toStdString();
        // The text must come last, which shows that nothing more was written after the failure.
        EXPECT_TRUE(Progresso().trimmed().endsWith(c.linhaVermelha)) << Progresso().toStdString();
        EXPECT_FALSE(f.vViagemFaturada);
        // A failed search is logged with INCLUSÃO, whereas the one that found its vehicle in the
        // first test has CONSULTA.
        EXPECT_EQ(Linhas("select r.nome_recurso, l.identificador, l.chave from korvel_mat.integracao_log l, korvel_mat.integracao_recurso r"
                         " where r.id_integracao_recurso = l.id_integracao_recurso"),
                  (Tabela{{"BuscarVeiculo", "BuscarVeiculo Placa: ABC1D23 INCLUSÃO", "900"}}))
            << c.status;
        // The failed search's row has no json_envio. A search that finds its vehicle stores the
        // address it called there.
        EXPECT_EQ(Linhas("select count(*) from korvel_mat.integracao_log where id_integracao_recurso = 401 and json_envio is null"),
                  (Tabela{{"1"}}));
    }
}

// A reply in the charset its Content-Type declares is read as the provider wrote it.
TEST_F(MonitoramentoViagens, AReplyInLatin1IsReadByItsDeclaredCharset)
{
    // The second literal is split after the escape because a hexadecimal escape takes in as many
    // digits as follow, and the a and b of the word would be read as part of it.
    service->Reply(200, "{\"veiculo\":[{\"codigo\":\"CA\xc7-88\",\"observacao\":\"Ca\xe7" "amba\"}]}",
                   "application/json; charset=ISO-8859-1");
    auto& f = Abre();
    f.btn_EnviaClick(f.btn_Envia);
    EXPECT_TRUE(Progresso().contains("Veículo encontrado")) << Progresso().toStdString();
    // The Ç is one byte in Latin-1 and not valid on its own in UTF-8, so the saved code comes out
    // right just when the declared charset is used.
    EXPECT_EQ(Linhas("select id_integracao_trafegus from korvel_fro.equipamento where codigo_equipamento = 7"), (Tabela{{"CAÇ-88"}}));
}

// Without the application's code the provider would get an empty header: nothing is sent and
// the clerk is told which setting is missing.
TEST_F(MonitoramentoViagens, TrafegusWithoutTheApplicationCodeSendsNothing)
{
    qunsetenv("KORVEL_TRAFEGUS_APP_CODE");
    // The replies are ready although none should be used, so a count of 0 shows that the form
    // stopped by itself and did not fail for want of an answer.
    RegistrosConhecidos();
    auto& f = Abre();
    f.btn_EnviaClick(f.btn_Envia);
    EXPECT_EQ(service->RequestCount(), 0);
    EXPECT_TRUE(Progresso().contains("TRAFEGUS_APP_CODE")) << Progresso().toStdString();
    EXPECT_FALSE(f.vViagemFaturada);
}

// One send covers both halves: the vehicle's key has to be encoded to be found, and the driver's
// missing key has to stop the chain right after it.
TEST_F(MonitoramentoViagens, KeysInAddressesAreEncodedAndAnEmptyKeyIsRefused)
{
    // A plate with a character that would cut the address.
    run("update korvel_ven.romaneio set placa_veiculo = 'MKZ?1A2' where sequencial_romaneio = 900");
    service->Reply(200, R"({"codigo":"V-2"})");
    run("update korvel_ven.entidade set cpf_cnpj = null where id_entidade = 501");
    auto& f = Abre();
    f.btn_EnviaClick(f.btn_Envia);
    ASSERT_EQ(service->RequestCount(), 1) << Progresso().toStdString();
    // An unencoded question mark would end the path there and leave a search for the plate MKZ.
    EXPECT_EQ(Pedidos()[0].target, "/veiculo/MKZ%3F1A2");
    // The driver without a CPF is not searched with the bare address.
    EXPECT_TRUE(Progresso().contains("Atenção! Falha na Busca de Motorista - ")) << Progresso().toStdString();
    EXPECT_TRUE(Progresso().contains("CPF do motorista não informado, a requisição não foi enviada."));
    EXPECT_FALSE(f.vViagemFaturada);
}

// Runs the form's own checks by layout, status and button. The same digit means different things
// in the two layouts: 3 is cancelled for Trafegus but released for PathFind.
TEST_F(MonitoramentoViagens, TheValidationTurnsActionsAwayWithoutARequest)
{
    // The messages are the complete list the clerk should see, so one too many fails the case as
    // well as one too few.
    struct Caso {
        const char* layout;
        const char* status;  // null: no status
        const char* acao;
        const char* ajuste;  // a change of the rows for the case
        QStringList mensagens;
    };
    const QString api = "Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento";
    const QString pgr = "Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não parametrizada. Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento";
    // In the second case the API and the PGR code are both missing. The API's message is shown
    // along with the one about the status, but the PGR's is not.
    const Caso casos[] = {
        {"T", nullptr, "Envia", "update korvel_ven.parametros set codigo_pgr_padrao = null", {pgr}},
        {"T", "1", "Envia", "update korvel_ven.parametros set id_api_carga_trafegus = null, codigo_pgr_padrao = null",
         {api, "Atenção Viagem Agendada, utilize a opção resolve!"}},
        {"T", "2", "Envia", nullptr, {"Atenção Viagem Enviada!"}},
        {"T", "0", "Resolve", nullptr, {"Atenção, viagem não enviada, utilize o botão Envia"}},
        {"T", "3", "Resolve", nullptr, {"Atenção Viagem Cancelada"}},
        {"T", "3", "Cancela", nullptr, {"Atenção, Viagem Cancelada"}},
        {"P", "3", "Envia", nullptr, {"Viagem Liberada"}},
        {"P", "2", "Envia", nullptr, {"Viagem em Liberação, utilize a opção Resolve"}},
        {"P", "1", "Cancela", nullptr, {"Atenção viagem não liberada!"}},
        {"P", nullptr, "Envia", "update korvel_ven.parametros set id_api_carga_pathfind = null", {api}},
        {"P", nullptr, "Envia", "update korvel_ven.pedido set rota_monitoramento_id = null where sequencial_pedido = 7002",
         {"Atenção, pedido 7002 não possui id de monitoramento informado "}},
        {"P", "1", "Resolve", "update korvel_ven.pedido set rota_monitoramento_poi = null",
         {"Atenção, nenhum pedido do romaneio 900 possui poi de monitoramento informado "}},
    };
    for (const Caso& c : casos) {
        // Each case commits its changes, so the parameters, the orders and the status are put back
        // here before the next adjustment is made. Without this, a code cleared by one case would
        // still be missing in the following ones.
        run(QString("update korvel_ven.parametros set layout_integracao = '%1', id_api_carga_trafegus = 40, id_api_carga_pathfind = 41,"
                    " codigo_pgr_padrao = '77'").arg(c.layout));
        // The points are named after the orders, such as P7001, which keeps them distinct.
        run("update korvel_ven.pedido set rota_monitoramento_id = 123, rota_monitoramento_poi = 'P' || sequencial_pedido");
        if (c.ajuste)
            run(c.ajuste);
        run(c.status ? QString("update korvel_ven.romaneio set status_monitoramento = '%1'").arg(c.status)
                     : QString("update korvel_ven.romaneio set status_monitoramento = null"));
        auto& f = Abre();
        const QString acao = c.acao;
        ui::UiScript script;
        if (acao == "Envia")
            f.btn_EnviaClick(f.btn_Envia);
        else if (acao == "Resolve")
            f.btnCorrigeClick(f.btnCorrige);
        else {
            // The question is expected even for the cancels that are refused, so the confirmation
            // comes before the checks of the status.
            script.ExpectMessage("Confirma o cancelamento", ui::mrYes);
            f.btnCancelaClick(f.btnCancela);
        }
        // Blank lines are dropped, so the comparison is about the messages and not their spacing.
        QStringList linhas = f.memoRetorno->Lines();
        linhas.removeAll(QString());
        EXPECT_EQ(linhas, c.mensagens) << c.layout << " " << (c.status ? c.status : "-") << " " << c.acao;
        EXPECT_TRUE(f.vErro);
        EXPECT_EQ(service->RequestCount(), 0);
    }
    // A refusal by the checks is not an integration attempt, so none of the cases may leave a log
    // row.
    EXPECT_EQ(Linhas("select count(*) from korvel_mat.integracao_log"), (Tabela{{"0"}}));
}

// Takes one romaneio through the PathFind life cycle on a controlled clock: the send ends at
// status 2, the resolve at 3 once the provider is done, and the reversal at 0. Moving the clock
// across the token's expiry shows when a new token is asked for.
TEST_F(MonitoramentoViagens, PathFindReleaseIsRequestedResolvedAndRevertedInStepWithTheStatus)
{
    run("update korvel_ven.parametros set layout_integracao = 'P'");
    // A date counts days, so hours are fractions of it: 10.0 / 24 is ten in the morning.
    ui::FakeClock relogio(EncodeDate(2026, 12, 17) + 10.0 / 24);
    // The two hours of expira counted from 10:00 give the 12:00 saved as the token's validity.
    service->Reply(200, R"({"token":"tk-1","expira":"2h"})");
    service->Reply(200, R"({"ok":true})");
    // The release is accepted with status 202. It is then still being worked on, which is why the
    // romaneio goes to 2 and not 3.
    service->Reply(202, "");
    auto& f = Abre();
    EXPECT_EQ(f.Caption(), "Integração Monioramento de Viagem - PathFind");
    EXPECT_EQ(f.edtCodigoTransportador->Caption(), "11");
    f.btn_EnviaClick(f.btn_Envia);

    auto pedidos = Pedidos();
    ASSERT_EQ(pedidos.size(), 3) << Progresso().toStdString();
    EXPECT_EQ(pedidos[0].path, "/auth/token");
    EXPECT_EQ(Objeto(pedidos[0].body), (QJsonObject{{"operationCode", "OP-9"}, {"userCode", "frigo.pf"}, {"uuid", kSenhaPathFind}}));
    EXPECT_EQ(pedidos[1].path, "/carregamento");
    // The orders are grouped by route, so the two of them give one element with both points. The
    // route goes out as text although the column holds a number.
    EXPECT_EQ(QJsonDocument::fromJson(pedidos[1].body).array(),
              (QJsonArray{QJsonObject{{"idRoute", "123"}, {"pois", QJsonArray{"A", "B"}}}}));
    EXPECT_EQ(pedidos[1].Header("Authorization"), "Bearer tk-1");
    EXPECT_EQ(pedidos[2].method, "POST");
    EXPECT_EQ(pedidos[2].path, "/rotas/123/liberacao");
    EXPECT_EQ(Status(), "2");
    EXPECT_TRUE(f.vViagemFaturada);
    // The token is kept with its expiry; the log keeps neither the password nor the token.
    EXPECT_EQ(Linhas("select token, to_char(validade_token, 'DD/MM/YYYY HH24:MI') from korvel_mat.integracao_api where id_integracao_api = 41"),
              (Tabela{{"tk-1", "17/12/2026 12:00"}}));
    // The token step is logged, as the next query shows, but neither the credentials sent nor the
    // token received may appear in its row.
    EXPECT_EQ(Linhas("select count(*) from korvel_mat.integracao_log where json_envio like '%uuid%' or json_retorno like '%tk-1%'"),
              (Tabela{{"0"}}));
    EXPECT_EQ(Linhas("select l.identificador from korvel_mat.integracao_log l order by l.id_integracao_log"),
              (Tabela{{"Atualização Token INCLUSÃO"}, {"Confirmação de Careregamento Concluído INCLUSÃO"}, {"Liberação de Viagem Concluído INCLUSÃO"}}));

    // Within the token's life no new token is asked for; a release still pending keeps status 2.
    relogio.Set(EncodeDate(2026, 12, 17) + 11.9 / 24);
    service->Reply(200, R"({"status":"PENDING"})");
    f.btnCorrigeClick(f.btnCorrige);
    ASSERT_EQ(service->RequestCount(), 4);
    EXPECT_EQ(Pedidos()[3].method, "GET");
    EXPECT_EQ(Pedidos()[3].path, "/rotas/123/status");
    EXPECT_EQ(Pedidos()[3].Header("Authorization"), "Bearer tk-1");
    EXPECT_TRUE(Progresso().contains("Processo de Liberação Viagem pendente no Pathfind"));
    EXPECT_EQ(Status(), "2");

    // The same button asks again, and the changed answer, DONE, is what moves the status on.
    service->Reply(200, R"({"status":"DONE"})");
    f.btnCorrigeClick(f.btnCorrige);
    EXPECT_EQ(Status(), "3");

    // Past its expiry a new token is asked for before the reversal.
    relogio.Set(EncodeDate(2026, 12, 17) + 12.1 / 24);
    service->Reply(200, R"({"token":"tk-2"})");
    service->Reply(200, R"({"status":"REVERTED"})");
    {
        ui::UiScript script;
        script.ExpectMessage("Confirma o cancelamento", ui::mrYes);
        f.btnCancelaClick(f.btnCancela);
    }
    pedidos = Pedidos();
    // Three requests from the send, two from the resolves, then the new token and the reversal.
    // The last two are therefore at positions 5 and 6.
    ASSERT_EQ(pedidos.size(), 7) << Progresso().toStdString();
    EXPECT_EQ(pedidos[5].path, "/auth/token");
    EXPECT_EQ(pedidos[6].path, "/rotas/123/reversao");
    EXPECT_EQ(pedidos[6].Header("Authorization"), "Bearer tk-2");
    // A reverted release ends at status 0 and does not go back to having no status.
    EXPECT_EQ(Status(), "0");
    EXPECT_TRUE(Progresso().contains("Liberação de Viagem Cancelada"));
}

// Two sends fail at different steps, first at the token and then at the loading confirmation. The
// romaneio must keep having no status through both.
TEST_F(MonitoramentoViagens, PathFindRefusalsKeepTheStatusAndTheOldTokenStaysExpired)
{
    run("update korvel_ven.parametros set layout_integracao = 'P'");
    // The token expired on 1 December and the clock below stands at the 17th, so it must not be
    // used even when no new one can be had.
    run("update korvel_mat.integracao_api set token = 'tk-velho', validade_token = to_date('01/12/2026', 'DD/MM/YYYY') where id_integracao_api = 41");
    ui::FakeClock relogio(EncodeDate(2026, 12, 17) + 10.0 / 24);
    // A token reply without the token: the send stops before any provider call.
    service->Reply(401, R"({"message":"Usuário inválido"})");
    auto& f = Abre();
    f.btn_EnviaClick(f.btn_Envia);
    EXPECT_EQ(service->RequestCount(), 1);
    EXPECT_TRUE(Progresso().contains(R"(Erro ao executar {"message":"Usuário inválido"})")) << Progresso().toStdString();
    // The failed request must not overwrite the old token or extend its date, or the next action
    // would take it for a current one.
    EXPECT_EQ(Linhas("select token, to_char(validade_token, 'DD/MM/YYYY') from korvel_mat.integracao_api where id_integracao_api = 41"),
              (Tabela{{"tk-velho", "01/12/2026"}}));
    EXPECT_EQ(Linhas("select identificador, situacao from korvel_mat.integracao_log"),
              (Tabela{{"Atualização Token Falha INCLUSÃO", "Integração Pendente (Falha)"}}));

    // The next action asks for a token again; a loading confirmation answered 201 is refused.
    service->Reply(200, R"({"token":"tk-3"})");
    // The confirmation was accepted with 200 in the life-cycle test. A 201 is taken as a refusal
    // here, and the reply's text is shown to the clerk.
    service->Reply(201, R"({"motivo":"rota já carregada"})");
    f.btn_EnviaClick(f.btn_Envia);
    // One request from the first send and two from this one: the token and the confirmation. The
    // release is not asked for after a refused confirmation.
    EXPECT_EQ(service->RequestCount(), 3);
    EXPECT_EQ(Status(), "null");
    EXPECT_FALSE(f.vViagemFaturada);
    EXPECT_TRUE(Progresso().contains(R"(Atenção! Falha na Confirmação do Carregamento de Pedidos - {"motivo":"rota já carregada"}, verique no console de integração)"))
        << Progresso().toStdString();
    EXPECT_EQ(Linhas("select identificador, json_envio, situacao from korvel_mat.integracao_log where id_integracao_recurso = 421"),
              (Tabela{{"Confirmação de Careregamento Pendente INCLUSÃO", R"([{"idRoute":"123","pois":["A","B"]}])",
                       "Integração Pendente (Falha)"}}));
}

// The login is checked before the first search, so a console that lacks part of it costs no
// request.
TEST_F(MonitoramentoViagens, ConsoleWithoutCredentialsOrResourceStopsBeforeAnyRequest)
{
    struct Caso {
        const char* ajuste;
        QStringList linhas;
    };
    // The cases build on each other, since each change is committed and not undone. In the second
    // one the password is still missing when the Authenticate resource is deleted, and a further
    // line names the resource and the API.
    const Caso casos[] = {
        {"update korvel_mat.integracao_api set senha = null where id_integracao_api = 40",
         {"Executando Autenticação", "Atenção, recurso login não parametrizado no Console de Integração"}},
        {"delete from korvel_mat.integracao_recurso where id_integracao_recurso = 400",
         {"Executando Autenticação", "Atenção, recurso login não parametrizado no Console de Integração",
          "Atenção, recurso Authenticate não parametrizado na API 40, verifique no console de Integração."}},
    };
    for (const Caso& c : casos) {
        run(c.ajuste);
        auto& f = Abre();
        f.btn_EnviaClick(f.btn_Envia);
        QStringList linhas = f.memoRetorno->Lines();
        linhas.removeAll(QString());
        EXPECT_EQ(linhas, c.linhas);
        EXPECT_EQ(service->RequestCount(), 0);
        // No request was made, so this 999 is the form's own value and not a status from a reply.
        EXPECT_EQ(f.vStatusCode, 999);
        EXPECT_EQ(f.vRecurso, "Authenticate");
    }
}

// Checks the lookup that finds codes in replies of differing shapes. It goes down into a member
// before moving on to the next, so the 7 nested under data wins over the id of 3 that follows it.
TEST_F(MonitoramentoViagens, ReplyMembersAreFoundDepthFirstInTheRepliesOwnOrder)
{
    struct Caso {
        const char* json;
        const char* campo;
        QString esperado;
    };
    // Names are matched without regard to case or outer spaces, as the second case shows. An empty
    // list is passed over and the search goes on to the next member.
    const Caso casos[] = {
        {R"({"data":[{"id":7}],"id":3})", "id", "7"},
        {R"({"ID ":"x"})", "id", "x"},
        {R"([1,2,3])", "id", ""},
        {R"({"a":{"codigo":""},"codigo":"C-2"})", "codigo", "C-2"},
        {R"({"lista":[],"codigo":"C-3"})", "codigo", "C-3"},
        {R"({"lista":[1,{"codigo":"no"}]})", "codigo", ""},
        {R"({"nome":"São José do Cedro"})", "nome", "São José do Cedro"},
        {"<html>erro</html>", "codigo", ""},
        // Numbers are written whole when they are whole and fit an integer; no cast of any other.
        {R"({"id":123456789012})", "id", "123456789012"},
        {R"({"id":1.5})", "id", "1.5"},
        {R"({"id":1e300})", "id", "1e+300"},
        {R"({"id":-9.3e18})", "id", "-9.3e+18"},
    };
    for (const Caso& c : casos)
        EXPECT_EQ(TF_IntegracaoMonitoramentoViagens::getCamposJsonString(QString::fromUtf8(c.json), c.campo), c.esperado) << c.json;
}

// The progress has two possible places, the manager's log and the form's own memo. The choice is
// made when a line is written, so hiding the manager between two clicks is enough to switch.
TEST_F(MonitoramentoViagens, ProgressGoesToTheManagersLogWhileItIsVisible)
{
    // Stands in for the manager's log: it keeps the texts, ignores the colour, and lets the test
    // decide whether it counts as visible.
    struct LogDoGerenciador : U_IntegracaoMonitoramentoViagens::TLogGerenciador {
        bool visivel = true;
        QStringList linhas;
        bool Visivel() const override { return visivel; }
        void exibirLog(const QString& texto, const QColor&) override { linhas << texto; }
    } gerenciador;
    U_IntegracaoMonitoramentoViagens::DefineLogGerenciador(&gerenciador);
    // An effectuated trip makes the send write one known message without calling the provider.
    run("update korvel_ven.romaneio set status_monitoramento = '2'");
    auto& f = Abre();
    f.btn_EnviaClick(f.btn_Envia);
    EXPECT_EQ(gerenciador.linhas.first(), "Atenção Viagem Enviada!");
    EXPECT_TRUE(f.memoRetorno->Text().isEmpty());
    gerenciador.visivel = false;
    gerenciador.linhas.clear();
    f.btn_EnviaClick(f.btn_Envia);
    EXPECT_TRUE(gerenciador.linhas.isEmpty());
    EXPECT_TRUE(f.memoRetorno->Text().contains("Atenção Viagem Enviada!"));
    // The registration outlives the form, so it has to be withdrawn before the local object goes
    // out of scope. Otherwise the next test would write to a destroyed log.
    U_IntegracaoMonitoramentoViagens::DefineLogGerenciador(nullptr);
}

// Compares two refusals in the same chain. The trip cannot do without its vehicle, so the first
// ends the send; the assistant is optional, so the second is reported and the chain goes on.
TEST_F(MonitoramentoViagens, ARefusedRegisterStopsTheSendButAMissingAssistantDoesNot)
{
    // The vehicle is refused: the chain ends there, with the provider's error in the progress.
    service->Reply(200, R"({"mensagem":"nada"})");
    // The error is a list here, and it is shown to the clerk as compact JSON. The assistant's
    // error below is plain text and is shown without quotes.
    service->Reply(200, R"({"error":[{"campo":"tipo_veiculo","mensagem":"Tipo inválido"}]})");
    auto& f = Abre();
    f.btn_EnviaClick(f.btn_Envia);
    EXPECT_EQ(service->RequestCount(), 2);
    EXPECT_TRUE(Progresso().contains(R"(Falha! [{"campo":"tipo_veiculo","mensagem":"Tipo inválido"}])")) << Progresso().toStdString();
    EXPECT_TRUE(f.vErro);
    // The vehicle's TIPO_RODADO of 3 arrives as tipo_veiculo 2, inside an array under the
    // register's name.
    EXPECT_EQ(QJsonDocument::fromJson(Pedidos()[1].body).object().value("veiculo").toArray().first().toObject(),
              (QJsonObject{{"placa", "ABC1D23"}, {"tipo_veiculo", "2"}}));

    // The assistant refused: the send goes on to the carrier and the trip.
    service->Reply(200, R"({"veiculo":[{"codigo":"V-88"}]})");
    service->Reply(200, R"({"motorista":[{"codigo":"M-5"}]})");
    // The assistant is not found, so the next reply answers its inclusion, and that one is
    // refused.
    service->Reply(200, R"({})");
    service->Reply(200, R"({"error":"CPF do ajudante inválido"})");
    service->Reply(200, R"({"transportador":[{"codigo":"T-1"}]})");
    service->Reply(200, R"({"cod_viagem":"VG-10"})");
    service->Reply(201, "{}");
    f.btn_EnviaClick(f.btn_Envia);
    // Two requests from the first send and seven from this one: vehicle, driver, assistant
    // searched and sent, carrier, trip and effectuation.
    EXPECT_EQ(service->RequestCount(), 9);
    EXPECT_TRUE(Progresso().contains("Falha! CPF do ajudante inválido"));
    EXPECT_TRUE(f.vViagemFaturada) << Progresso().toStdString();
    EXPECT_EQ(Status(), "2");
    // The refused assistant must not get a code, so a later send has to look for it again.
    EXPECT_EQ(Linhas("select nvl(id_motorista_trafegus, '-') from korvel_rh.funcionario where codigo_funcionario = 12"), (Tabela{{"-"}}));
}

// Calls the three update methods directly, after a login, and checks the address, the body and the
// code saved from the reply. The bodies hold the bare record, without the array that the
// inclusions wrap around it.
TEST_F(MonitoramentoViagens, RegisterUpdatesPutTheRecordUnderItsEncodedKey)
{
    // The driver has a provider code, so that code is the key in the address, with its space
    // encoded. The assistant has none and goes by the CPF.
    run("update korvel_rh.funcionario set id_motorista_trafegus = 'M 5' where codigo_funcionario = 11");
    // The method under test is held as a member pointer, so one loop can run all three. The query
    // and its expected value show what the reply left in the database.
    struct Caso {
        bool (TF_IntegracaoMonitoramentoViagens::*atualizacao)(const QString&, double);
        const char* recurso;
        int status;
        QByteArray resposta;
        QString alvo;
        QByteArray corpo;
        const char* consulta;
        QString gravado;
    };
    const Caso casos[] = {
        {&TF_IntegracaoMonitoramentoViagens::AtualizarVeiculo, "AtualizarVeiculo", 200, R"({"dados":{"codigo":"V-91"}})",
         "/veiculo/ABC1D23", R"({"placa":"ABC1D23","tipo_veiculo":"2"})",
         "select id_integracao_trafegus from korvel_fro.equipamento where codigo_equipamento = 7", "V-91"},
        {&TF_IntegracaoMonitoramentoViagens::AtualizarMotorista, "AtualizarMotorista", 200, R"({"codigo":"M-6"})", "/motorista/M%205",
         R"({"cpf_motorista":"12345678909","nome":"João Gonçalves"})",
         "select id_motorista_trafegus from korvel_rh.funcionario where codigo_funcionario = 11", "M-6"},
        // Any other status changes nothing.
        {&TF_IntegracaoMonitoramentoViagens::AtualizarAjudante, "AtualizarAjudante", 204, R"({"codigo_embarcador":"A-7"})",
         "/ajudante/98765432100", R"({"cpf_ajudante":"98765432100","nome":"Zé Ajudante"})",
         "select nvl(id_motorista_trafegus, '-') from korvel_rh.funcionario where codigo_funcionario = 12", "-"},
    };
    // Starts above the highest resource id in SetUp, 425, to keep the new rows from colliding with
    // it.
    int id = 430;
    for (const Caso& c : casos) {
        // The address starts with a slash, so section 0 is empty and section 1 is the service:
        // veiculo for /veiculo/ABC1D23.
        const QString servico = QString(c.alvo).section('/', 1, 1);
        Insert("KORVEL_MAT.INTEGRACAO_RECURSO", {{"ID_INTEGRACAO_RECURSO", id++}, {"ID_INTEGRACAO_API", 40},
                                                {"NOME_RECURSO", c.recurso}, {"STORED_PROCEDURE", "/" + servico + "/"}});
        session->commit();
        auto& f = Abre();
        // The update methods are called outside the send, so the login the send would do has to be
        // done here first.
        ASSERT_TRUE(f.Autenticacao("Authenticate", 40));
        // Counted after the login, so the one extra request can be put down to the update.
        const int antes = service->RequestCount();
        service->Reply(c.status, c.resposta);
        // True is expected for the 204 as well, so the return value alone does not tell whether a
        // code was saved.
        EXPECT_TRUE((f.*c.atualizacao)(c.recurso, 40)) << c.recurso;
        ASSERT_EQ(service->RequestCount(), antes + 1);
        EXPECT_EQ(Pedidos().last().method, "PUT");
        EXPECT_EQ(Pedidos().last().target, c.alvo);
        EXPECT_EQ(Pedidos().last().body, c.corpo);
        EXPECT_EQ(Linhas(c.consulta), (Tabela{{c.gravado}})) << c.recurso;
    }
    // Two rows for three updates: the 204 leaves no log row. The vehicle is identified by its
    // plate and the driver by the romaneio.
    EXPECT_EQ(Linhas("select identificador from korvel_mat.integracao_log order by id_integracao_log"),
              (Tabela{{"ABC1D23 ALTERAÇÃO"}, {"900 ALTERAÇÃO"}}));
}

// With a letter that matches neither provider no API is chosen, so the id stays 0 and the caption
// gets no provider's name.
TEST_F(MonitoramentoViagens, AnUnknownLayoutLetterKeepsTheDesignCaption)
{
    run("update korvel_ven.parametros set layout_integracao = 'Z'");
    auto& f = Abre();
    EXPECT_EQ(f.Caption(), "Integração Monioramento de Viagem");
    EXPECT_EQ(f.vIdApi, 0);
}

// Uses the refused trip so that the picture shows the form with the romaneio's data and a failure
// in the progress.
TEST_F(MonitoramentoViagens, TheFormShowsTheRomaneioAndItsProgress)
{
    RegistrosConhecidos();
    service->Reply(200, R"({"mensagem":["Placa não vinculada à transportadora"]})");
    auto& f = Abre();
    f.btn_EnviaClick(f.btn_Envia);
    EXPECT_EQ(f.edtRomaneio->Caption(), "900");
    EXPECT_EQ(f.edtNomeTransportador->Caption(), "João Gonçalves");
    EXPECT_TRUE(f.btn_Envia->Visible());
    // The test expects one send button to be on view, and this other one to be hidden for the
    // layout in use.
    EXPECT_FALSE(f.btnEnviaCarga->Visible());
    // A fresh directory keeps a picture from an earlier run from being taken for this one.
    ASSERT_TRUE(ui::SaveScreenshot(&f, QDir(test::freshTempDir("monitoramento_tela")).filePath("monitoramento.png")));
}

} // namespace
