// The routing and trip-monitoring provider with its own registers, against a fake provider on
// 127.0.0.1: a romaneio sent as a billed trip with its deliveries, NF-e and lines, sent again and
// cancelled; the orders with every register they name; the vehicle of a load; the routes planned
// since the last import coming back as romaneios; and a routing cancelled. The tests check the
// requests the provider receives, the ids kept on the rows, the console's log and the progress.
#include "webhooks_fixture.h"
#include "tests/support/qstring_print.h"

#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "platform/core/datetime.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/services.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>

#include "module_fixture.h"
#include "test_support.h"

using namespace korvel;
using U_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens;
using Tabela = std::vector<std::vector<QString>>;

namespace {

// The hash, the at sign and the blank change under percent encoding, so the token request shows
// whether it was applied. The letters and digits between them stay as they are, so one search of
// the log finds the password encoded or not.
const QString kSenhaRavex = QStringLiteral("Rx#s3nh@ 9");
// Used where the value depends on the moment of the send and can't be compared with a fixed text.
// It checks the shape alone, milliseconds and final Z included, not whether month or hour are in
// range.
const QRegularExpression kDataHora(QStringLiteral(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z$)"));

// Fills the database with one complete load and lends the helpers the tests share. A test queues
// the provider's replies in the order the form will ask, opens the form with Abre, calls a
// button's handler, and then compares the recorded requests, the ids stored on the rows, the log
// and the progress text. A reply too many or out of order shifts the answers of the calls after
// it.
class MonitoramentoRavex : public test::WebhookFixture {
protected:
    void SetUp() override
    {
        test::WebhookFixture::SetUp();
        // An ASSERT that fails in the base SetUp leaves only that function, so without this return
        // the inserts would run on a session that may not have been set up.
        if (HasFatalFailure())
            return;
        Insert("KORVEL.CONFIG_KORVEL", {{"ATIVA_LOG_AUDITORIA", 0}});
        Insert("KORVEL_FIS.EMPRESA", {{"CODIGO_EMPRESA", 1}, {"RAZAO_SOCIAL", "Frigorífico Vale Verde S.A."}, {"CGC", "01234567000190"}});
        // Ties company 1 to API 42, whose address and resources follow. The two other ids come
        // back in the bodies: 7 as unidadeId and 9 as embarcadorId.
        Insert("KORVEL_VEN.PARAMETROS", {{"CODIGO_EMPRESA", 1}, {"LAYOUT_INTEGRACAO", "X"}, {"UTILIZA_MONITORAMENTO_VIAGEM", 1},
                                        {"ID_API_RAVEX", 42}, {"ID_EMPRESA_RAVEX", 7}, {"ID_EMBARCADOR_RAVEX", 9}});
        // The address is that of the current fake service, so a test that replaces service must
        // write the new address here too. No token is stored, which is why the first call of a
        // fresh test asks for one.
        Insert("KORVEL_MAT.INTEGRACAO_API", {{"ID_INTEGRACAO_API", 42}, {"NOME", "Monitoramento Ravex"}, {"URL", service->BaseUrl()},
                                            {"USUARIO", "frigo.rx"}, {"SENHA", kSenhaRavex}});
        // The second text is the name the form looks a call up by, the third its path. A name
        // after a colon is replaced by an encoded value, as "VF 1" in /viagens/VF%201/cancelar.
        // Paths ending in a slash or question mark get the value appended, as in
        // /viagens/identificador/900.
        const std::tuple<int, const char*, const char*> recursos[] = {
            {500, "Authenticate", "/token"},
            {501, "localizarViagemFaturadaIdentificador", "/viagens/identificador/"},
            {502, "enviarViagemFaturada", "/viagens"},
            {503, "cancelarViagemFaturada", "/viagens/:id_viagem_monitoramento/cancelar"},
            {504, "localizarEntrega", "/viagens/:id_viagem_monitoramento/entregas/ponto/:id_integracao_ravex_pedido"},
            {505, "enviarEntregas", "/viagens/:id_viagem_monitoramento/entregas"},
            {506, "enviarNotasFiscais", "/viagens/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas"},
            {507, "enviarItensNotasFiscais",
             "/viagens/:id_viagem_monitoramento/entregas/:id_entrega_monitoramento/notas/:id_integracao_monitoramento_nota/itens"},
            {510, "enviarGrupoReferencia", "/grupos"},
            {511, "obterEstado", "/estados?sigla=:sigla&pais=:pais"},
            {512, "obterCidade", "/cidades?estadoId=:estadoId&nome=:nome"},
            {513, "enviarPontoReferencia", "/pontos"},
            {514, "AlterarPontoReferencia", "/pontos/"},
            {515, "enviarProdutos", "/produtos"},
            {516, "enviarPedido", "/pedidos"},
            {517, "enviarItensPedido", "/pedidos/:id_pedido/itens"},
            {520, "enviarTipoVeiculo", "/tipos-veiculo"},
            {521, "localizarTransportadora", "/transportadoras/cnpj/"},
            {522, "enviarVeiculo", "/veiculos"},
            {523, "alterarVeiculo", "/veiculos/"},
            {530, "obterRotas", "/rotas?"},
            {531, "obterItensRota", "/rotas/:id_rota/pedidos"},
            {532, "cancelarRota", "/roteirizacoes/:roteiro_integracao_ravex/cancelar"},
            {533, "cancelarPedido", "/roteirizacoes/:roteiro_integracao_ravex/pedidos/cancelar"}};
        // Each call belongs to API 42 through this row. Tests make a call unavailable by moving
        // its row to API 43 or deleting it.
        for (const auto& [id, nome, servico] : recursos)
            Insert("KORVEL_MAT.INTEGRACAO_RECURSO",
                   {{"ID_INTEGRACAO_RECURSO", id}, {"ID_INTEGRACAO_API", 42}, {"NOME_RECURSO", nome}, {"STORED_PROCEDURE", servico}});

        Insert("KORVEL_FRO.TIPO_FROTA", {{"CODIGO_TIPO", 3}, {"DESCRICAO", "Truck refrigerado"}, {"CAPACIDADE_KG", 12000}, {"CAPACIDADE_M3", 30}});
        Insert("KORVEL_FRO.PROPRIETARIO", {{"CODIGO_PROPRIETARIO", 4}, {"DESCRICAO", "Transportes Serra Ltda"}, {"CNPJ_CPF", "11222333000181"}});
        // The vehicle of romaneio 900. Its own tare of 8500.75 goes in the vehicle's body, while
        // weight and volume there come from the fleet type: 12000 and 30.
        Insert("KORVEL_FRO.EQUIPAMENTO", {{"CODIGO_EQUIPAMENTO", 7}, {"CODIGO_EMPRESA", 1}, {"DESCRICAO", "Scania P310"}, {"NUMERO_PLACA", "ABC1D23"},
                                         {"TIPO_RODADO", 5}, {"CODIGO_TIPO", 3}, {"CODIGO_PROPRIETARIO", 4}, {"NUMERO_PATRIMONIO", "F-07"},
                                         {"TARA_KG", 8500.75}});
        // Same type and owner as vehicle 7 but a heavier tare, so the fleet type's body must show
        // 9100.5 and not 8500.75. Its plate is also the one the second planned route names.
        Insert("KORVEL_FRO.EQUIPAMENTO", {{"CODIGO_EQUIPAMENTO", 8}, {"CODIGO_EMPRESA", 1}, {"NUMERO_PLACA", "QWE2R34"}, {"TIPO_RODADO", 1},
                                         {"CODIGO_TIPO", 3}, {"CODIGO_PROPRIETARIO", 4}, {"TARA_KG", 9100.5}});
        // Has no trip id yet, so the first send has to create the trip. Tests that start from a
        // known trip set the id themselves.
        Insert("KORVEL_VEN.ROMANEIO", {{"SEQUENCIAL_ROMANEIO", 900}, {"CODIGO_EMPRESA", 1}, {"CODIGO_VEICULO", 7}, {"PLACA_VEICULO", "ABC1D23"},
                                      {"KM_FINAL", 152.34}, {"DATA_SAIDA", Variant::FromDate(EncodeDate(2026, 12, 17))}});

        Insert("KORVEL_FIN.TIPO_CLIENTE", {{"SEQUENCIAL_TIPO_CLIENTE", 2}, {"DESCRICAO", "Açougue"}, {"ID_INTEGRACAO_RAVEX", "GR-2"}});
        // This customer already has the provider's ids for its point, state and city, so orders of
        // it cause no register calls unless a test clears them. The coordinates are texts with a
        // decimal comma and must leave as -27.0086 and -51.1513.
        Insert("KORVEL_FIN.CLIENTE", {{"CODIGO_CLIENTE", 301}, {"RAZAO_SOCIAL", "Açougue São João Ltda"}, {"CGC", "12345678000195"}, {"UF", "SC"},
                                     {"CIDADE", "Videira"}, {"BAIRRO", "Centro"}, {"ENDERECO", "Rua Conceição"}, {"NUMERO", "45"},
                                     {"LATITUDE", "-27,0086"}, {"LONGITUDE", "-51,1513"}, {"SEQUENCIAL_TIPO_CLIENTE", 2},
                                     {"ID_INTEGRACAO_RAVEX", "PR-301"}, {"ID_UF_RAVEX", "UF-42"}, {"ID_CIDADE_RAVEX", "CI-8"}});
        // City and coordinates differ from the customer's, so the body of a delivery shows which
        // of the two addresses was used.
        Insert("KORVEL_FIN.LOCAL_ENTREGA", {{"SEQUENCIAL_LOCAL_ENTREGA", 55}, {"CODIGO_CLIENTE", 301}, {"CIDADE", "Fraiburgo"}, {"UF", "SC"},
                                           {"BAIRRO", "Centro"}, {"LATITUDE", "-27,01"}, {"LONGITUDE", "-50,92"}});
        // Loaded first, therefore delivered last: the send goes through the orders from the
        // highest ORDEM_CARREGAMENTO down, so 7002 goes up before 7001. This one has no delivery
        // place and uses the customer's coordinates.
        Insert("KORVEL_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", 7001}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 900}, {"CODIGO_CLIENTE", 301},
                                    {"ORDEM_CARREGAMENTO", 1}});
        Insert("KORVEL_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", 7002}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 900}, {"CODIGO_CLIENTE", 301},
                                    {"ORDEM_CARREGAMENTO", 2}, {"SEQUENCIAL_LOCAL_ENTREGA", 55}});
        Insert("KORVEL_NFE.NOTA_FISCAL", {{"ID_NOTA_FISCAL", 71}, {"SITUACAO", "A"}, {"NUMERO_DOCUMENTO", 5501}, {"SERIE", "1"}, {"PESO_BRUTO", 1234.5},
                                         {"PESO_LIQUIDO", 1200}, {"VALOR_TOTAL", 1000.25}, {"QUANTIDADE_VOLUMES", 10}});
        Insert("KORVEL_NFE.NOTA_FISCAL", {{"ID_NOTA_FISCAL", 72}, {"SITUACAO", "A"}, {"NUMERO_DOCUMENTO", 5502}, {"SERIE", "1"}, {"PESO_BRUTO", 300.25},
                                         {"PESO_LIQUIDO", 290}, {"VALOR_TOTAL", 234.25}, {"QUANTIDADE_VOLUMES", 3}});
        Insert("KORVEL_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", 61}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 900}, {"SEQUENCIAL_PEDIDO", 7001},
                                        {"ID_NOTA_FISCAL", 71}, {"PESO_BRUTO", 1234.5}, {"PESO_LIQUIDO", 1200}, {"VALOR_TOTAL", 1000.25},
                                        {"QUANTIDADE_VOLUMES", 10}});
        Insert("KORVEL_MAT.NOTA_SAIDA", {{"SEQUENCIAL_NOTA_SAIDA", 62}, {"CODIGO_EMPRESA", 1}, {"SEQUENCIAL_ROMANEIO", 900}, {"SEQUENCIAL_PEDIDO", 7002},
                                        {"ID_NOTA_FISCAL", 72}, {"PESO_BRUTO", 300.25}, {"PESO_LIQUIDO", 290}, {"VALOR_TOTAL", 234.25},
                                        {"QUANTIDADE_VOLUMES", 3}});
        // Reaches NF-e 71 through the trip row and nota de saída 61. Nothing links it to NF-e 72,
        // so one note must carry the transport document's members and the other must leave them
        // out.
        Insert("KORVEL_FIS.CTE", {{"ID_CTE", 81}, {"CODIGO_EMPRESA", 1}, {"NUMERO_DOCUMENTO", 3301}, {"SITUACAO", "A"}, {"VALOR_TOTAL_CARGA", 150.5},
                                 {"DATA_EMISSAO", Variant::FromDate(EncodeDate(2026, 12, 16) + 14.0 / 24)}});
        Insert("KORVEL_FIS.CTE_VIAGEM", {{"ID_CTE_VIAGEM", 91}, {"ID_CTE", 81}});
        Insert("KORVEL_FIS.CTE_VIAGEM_PEDIDO", {{"ID_CTE_VIAGEM_PEDIDO", 1}, {"ID_CTE_VIAGEM", 91}, {"SEQUENCIAL_NOTA_SAIDA", 61}});
        Insert("KORVEL_VEN.PRODUTO", {{"CODIGO_PRODUTO", "P01"}, {"DESCRICAO", "Picanha"}, {"PESO_BRUTO", 1.1}, {"ID_INTEGRACAO_RAVEX", "PRD-1"}});
        Insert("KORVEL_VEN.PRODUTO", {{"CODIGO_PRODUTO", "P02"}, {"DESCRICAO", "Linguiça"}, {"PESO_BRUTO", 2.25}, {"ID_INTEGRACAO_RAVEX", "PRD-2"}});
        // A line in KG weighs its quantity, so this one weighs 100.5 whatever the product's unit
        // weight. The CX line below weighs quantity times the product's gross weight, 3 x 2.25 =
        // 6.75.
        Insert("KORVEL_NFE.ITEM_NOTA", {{"ID_ITEM_NOTA", 711}, {"ID_NOTA_FISCAL", 71}, {"CODIGO_PRODUTO", "P01"}, {"DESCRICAO", "Picanha"},
                                       {"UNIDADE_MEDIDA", "KG"}, {"QUANTIDADE", 100.5}, {"QUANTIDADE_VOLUMES", 4}, {"VALOR_UNITARIO", 12.9}});
        Insert("KORVEL_NFE.ITEM_NOTA", {{"ID_ITEM_NOTA", 712}, {"ID_NOTA_FISCAL", 71}, {"CODIGO_PRODUTO", "P02"}, {"DESCRICAO", "Linguiça"},
                                       {"UNIDADE_MEDIDA", "CX"}, {"QUANTIDADE", 3}, {"QUANTIDADE_VOLUMES", 3}, {"VALOR_UNITARIO", 40}});
        Insert("KORVEL_NFE.ITEM_NOTA", {{"ID_ITEM_NOTA", 721}, {"ID_NOTA_FISCAL", 72}, {"CODIGO_PRODUTO", "P01"}, {"DESCRICAO", "Picanha"},
                                       {"UNIDADE_MEDIDA", "KG"}, {"QUANTIDADE", 20}, {"QUANTIDADE_VOLUMES", 1}, {"VALOR_UNITARIO", 12.9}});
        // The rows are committed together at the end; Oracle shows them to other sessions only
        // from here on.
        session->commit();
    }
    // The form is destroyed before the base fixture takes down what the form was opened on.
    void TearDown() override
    {
        form.reset();
        test::WebhookFixture::TearDown();
    }

    // Commits at once, so the change also holds for work done on another session and survives a
    // rollback made later on this one.
    void run(const QString& sql)
    {
        session->execute(sql, {});
        session->commit();
    }
    Tabela Linhas(const QString& sql) { return test::RowsOf(*session, sql); }
    // Opens a fresh form, with an empty progress text, and calls FormShow by hand because the
    // window is not shown by a user. The company and romaneio must be set before FormShow runs.
    // The new form is built before the old one is destroyed, and a reference from an earlier call
    // is dangling afterwards.
    TF_IntegracaoMonitoramentoViagens& Abre(double romaneio = 900)
    {
        form = std::make_unique<TF_IntegracaoMonitoramentoViagens>();
        form->vCodigoEmpresa = 1;
        form->vSequencialRomaneio = romaneio;
        form->FormShow(form.get());
        return *form;
    }
    QString Progresso() const { return form->memoRetorno->Text(); }
    // Blank lines are dropped so that last() is the last message. contains() on this list compares
    // whole lines, unlike contains() on Progresso(), which finds a text anywhere.
    QStringList Linhas() const
    {
        QStringList l = form->memoRetorno->Lines();
        l.removeAll(QString());
        return l;
    }
    QList<test::RecordedRequest> Pedidos() const { return service->Requests(); }
    // A body that isn't a JSON object gives an empty one, whose values read as empty texts, so a
    // wrong body shows up as a failed comparison. The member order is lost here; Membros reads it
    // from the raw text.
    static QJsonObject Objeto(const QByteArray& corpo) { return QJsonDocument::fromJson(corpo).object(); }
    // The members of a body in the order they were written.
    static QStringList Membros(const QByteArray& corpo)
    {
        // Nested members are listed flat with the outer ones, and a name must consist of
        // unaccented letters, so one with a digit or an underscore would not appear in the list.
        QStringList nomes;
        const QRegularExpression membro(QStringLiteral(R"x("([A-Za-z]+)":)x"));
        for (auto it = membro.globalMatch(QString::fromUtf8(corpo)); it.hasNext();)
            nomes << it.next().captured(1);
        return nomes;
    }
    // Must be queued before the other replies whenever no token is stored, because the form asks
    // for the token first. The value returned here is the one expected in each later Authorization
    // header and searched for in the log.
    void Token() { service->Reply(200, R"({"access_token":"rx-1","token_type":"bearer"})"); }
    // An accepted reply, with the provider's id as data when one is given. dado is inserted
    // without escaping, so it must not hold quotes. Without it there is no data member, which a
    // search takes as nothing found and a send would have no id to keep.
    static QByteArray Ok(const QByteArray& dado = {}) { return dado.isEmpty() ? R"({"success":true})" : R"({"success":true,"data":")" + dado + R"("})"; }
    // Identifier and key of the log rows of one resource, in the order they were written, so a
    // comparison with the whole table also shows that no other row was logged for it.
    Tabela Log(const QString& recurso)
    {
        return Linhas("select l.identificador, l.chave from korvel_mat.integracao_log l, korvel_mat.integracao_recurso r"
                      " where r.id_integracao_recurso = l.id_integracao_recurso and r.nome_recurso = '" + recurso + "'"
                      " order by l.id_integracao_log");
    }

    std::unique_ptr<TF_IntegracaoMonitoramentoViagens> form;
};

// Three stages on one form: a first send in which each level needs the id returned by the one
// above it, a second send that must skip what already has an id, and the cancel that clears the
// ids again.
TEST_F(MonitoramentoRavex, ABilledTripGoesUpWithItsDeliveriesNotesAndLinesThenIsSentAgainAndCancelled)
{
    Token();
    // A 404 to the search is an answer and not a failure here: the trip doesn't exist yet, so the
    // next call creates it.
    service->Reply(404, R"({"success":false,"message":"Viagem não encontrada"})");
    // The blank in the id shows the encoding: the addresses must carry VF%201 while the romaneio
    // keeps "VF 1".
    service->Reply(200, Ok("VF 1"));
    // Both orders go to the same point, PR-301. A delivery found there is not taken as this
    // order's own, so a POST still follows, just as it does after the empty answer to the second
    // search.
    service->Reply(200, R"({"success":true,"data":{"id":3}})");
    service->Reply(200, Ok("EN-2"));
    service->Reply(200, Ok());
    // EN-2 was answered first because order 7002 goes up first. The ids are matched to orders
    // below, so a swapped send order would be seen.
    service->Reply(200, Ok("EN-1"));
    service->Reply(200, Ok("NF-71"));
    service->Reply(200, Ok("IT-711"));
    service->Reply(200, Ok("IT-712"));
    service->Reply(200, Ok("NF-72"));
    service->Reply(200, Ok("IT-721"));
    auto& f = Abre();
    EXPECT_EQ(f.Caption(), "Integração Monioramento de Viagem - Ravex");
    f.btn_EnviaClick(f.btn_Envia);

    auto pedidos = Pedidos();
    // One token, the trip's search and its send, two calls for each of the two deliveries, two
    // notes and three lines make 12. It is an ASSERT because the checks below index the list.
    ASSERT_EQ(pedidos.size(), 12) << Progresso().toStdString();
    const std::pair<const char*, const char*> esperados[] = {
        {"POST", "/token"},
        {"GET", "/viagens/identificador/900"},
        {"POST", "/viagens"},
        {"GET", "/viagens/VF%201/entregas/ponto/PR-301"},
        {"POST", "/viagens/VF%201/entregas"},
        {"GET", "/viagens/VF%201/entregas/ponto/PR-301"},
        {"POST", "/viagens/VF%201/entregas"},
        // Each NF-e goes under its own order's delivery.
        {"POST", "/viagens/VF%201/entregas/EN-1/notas"},
        {"POST", "/viagens/VF%201/entregas/EN-1/notas/NF-71/itens"},
        {"POST", "/viagens/VF%201/entregas/EN-1/notas/NF-71/itens"},
        {"POST", "/viagens/VF%201/entregas/EN-2/notas"},
        {"POST", "/viagens/VF%201/entregas/EN-2/notas/NF-72/itens"}};
    for (int i = 0; i < pedidos.size(); ++i) {
        EXPECT_EQ(pedidos[i].method, esperados[i].first) << i;
        EXPECT_EQ(pedidos[i].target, esperados[i].second) << i;
        // The token request itself can't carry the token, so the check starts at the second
        // request.
        if (i > 0) {
            EXPECT_EQ(pedidos[i].Header("Authorization"), "Bearer rx-1") << i;
        }
    }
    // The password grant goes as form fields; the log keeps neither the password nor the token.
    EXPECT_EQ(pedidos[0].Header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(pedidos[0].body, "password=" + QUrl::toPercentEncoding(kSenhaRavex) + "&username=frigo.rx&grant_type=password");
    // The log key is the romaneio being sent, not something the provider returned.
    EXPECT_EQ(Log("Authenticate"), (Tabela{{"Atualização Token INCLUSÃO", "900"}}));
    // Searches the whole log and not just the token's rows, since a later call could also write
    // down its headers or the reply with the token.
    EXPECT_EQ(Linhas("select count(*) from korvel_mat.integracao_log where json_envio like '%s3nh%' or json_retorno like '%rx-1%'"),
              (Tabela{{"0"}}));

    const QJsonObject viagem = Objeto(pedidos[2].body);
    // The order is read from the raw text, as the parsed object would give the names sorted.
    EXPECT_EQ(Membros(pedidos[2].body).mid(0, 4), (QStringList{"identificador", "estimativaInicio", "estimativaFim", "temperaturaMinima"}));
    EXPECT_EQ(viagem.value("identificador").toString(), "900");
    EXPECT_TRUE(kDataHora.match(viagem.value("estimativaInicio").toString()).hasMatch()) << viagem.value("estimativaInicio").toString().toStdString();
    // Weights and values with a decimal point, whatever the workstation's separator.
    EXPECT_EQ(viagem.value("pesoBrutoTotal").toString(), "1534.75");
    // The trip's totals are sums over its two notes: gross 1234.5 + 300.25 = 1534.75, net 1200 +
    // 290 = 1490, value 1000.25 + 234.25 = 1234.5 and boxes 10 + 3 = 13. Whole results carry no
    // decimals.
    EXPECT_EQ(viagem.value("pesoLiquidoTotal").toString(), "1490");
    EXPECT_EQ(viagem.value("valor").toString(), "1234.5");
    EXPECT_EQ(viagem.value("quantidadeCaixas").toString(), "13");
    EXPECT_EQ(viagem.value("tipo").toString(), "DIS");
    // A real boolean, unlike the numbers around it, which go as texts. Comparing with QJsonValue
    // would fail on the text "true".
    EXPECT_EQ(viagem.value("computarIndicador"), QJsonValue(true));
    EXPECT_EQ(viagem.value("embarcadorId").toString(), "9");
    EXPECT_EQ(viagem.value("unidadeId").toString(), "7");

    // The last loaded order is the first delivery, at its delivery place.
    const QJsonObject entrega = Objeto(pedidos[4].body);
    EXPECT_EQ(entrega.value("sequencia").toString(), "1");
    EXPECT_EQ(entrega.value("latitude").toString(), "-27.01");
    EXPECT_EQ(entrega.value("longitude").toString(), "-50.92");
    // The weight of this order's own note, 72, and not the trip's total.
    EXPECT_EQ(entrega.value("pesoBruto").toString(), "300.25");
    EXPECT_EQ(entrega.value("cidade").toString(), "Fraiburgo/SC");
    EXPECT_EQ(entrega.value("tipoCliente").toString(), "Açougue");
    EXPECT_EQ(entrega.value("pontoReferenciaId").toString(), "PR-301");
    // The volume is the number 0 and not the text "0", and a delivery without an appointment sends
    // null instead of leaving the member out.
    EXPECT_EQ(entrega.value("cubagem"), QJsonValue(0));
    EXPECT_TRUE(entrega.value("agendamentoDataHora").isNull());
    // Order 7001 has no delivery place, so its coordinates come from the customer.
    EXPECT_EQ(Objeto(pedidos[6].body).value("latitude").toString(), "-27.0086");

    // The transport document stands between the special-order flag and the sender.
    const QStringList comCte = Membros(pedidos[7].body);
    EXPECT_EQ(comCte.mid(comCte.indexOf("ordemEspecial"), 5),
              (QStringList{"ordemEspecial", "numeroCte", "dataEmissaoCte", "valorCte", "remetenteId"}));
    const QJsonObject nota = Objeto(pedidos[7].body);
    EXPECT_EQ(nota.value("numero").toString(), "5501");
    EXPECT_EQ(nota.value("pesoBruto").toString(), "1234.5");
    EXPECT_EQ(nota.value("numeroCte").toString(), "3301");
    // The database holds 16 December plus 14/24 of a day. The hour is written unchanged before the
    // Z, with no shift from local time.
    EXPECT_EQ(nota.value("dataEmissaoCte").toString(), "2026-12-16T14:00:00.000Z");
    EXPECT_EQ(nota.value("valorCte").toString(), "150.5");
    // numeroPedido carries the id the provider gave the delivery, not the order's number 7001.
    EXPECT_EQ(nota.value("numeroPedido").toString(), "EN-1");
    EXPECT_FALSE(Membros(pedidos[10].body).contains("numeroCte"));
    // The second note sent has sequence 1, the place of its order in the deliveries and not its
    // place among the requests.
    EXPECT_EQ(Objeto(pedidos[10].body).value("sequencia").toString(), "1");
    const QJsonObject linha = Objeto(pedidos[9].body);
    EXPECT_EQ(linha.value("referenciaItem").toString(), "P02");
    // 3 boxes at 2.25 each. The line in KG checked below weighs its quantity instead.
    EXPECT_EQ(linha.value("pesoBruto").toString(), "6.75");
    EXPECT_EQ(linha.value("sequencia").toString(), "2");
    EXPECT_EQ(linha.value("produtoId").toString(), "PRD-2");
    EXPECT_EQ(Objeto(pedidos[8].body).value("pesoLiquido").toString(), "100.5");

    // The ids are stored exactly as the provider sent them, blank included. Everything after this
    // point depends on them: a resend skips the rows that have one, and the cancel builds its
    // address from the trip's.
    EXPECT_EQ(Linhas("select id_viagem_monitoramento from korvel_ven.romaneio where sequencial_romaneio = 900"), (Tabela{{"VF 1"}}));
    EXPECT_EQ(Linhas("select sequencial_pedido, id_entrega_monitoramento from korvel_ven.pedido order by 1"),
              (Tabela{{"7001", "EN-1"}, {"7002", "EN-2"}}));
    EXPECT_EQ(Linhas("select id_nota_fiscal, id_integracao_monitoramento from korvel_nfe.nota_fiscal order by 1"),
              (Tabela{{"71", "NF-71"}, {"72", "NF-72"}}));
    EXPECT_EQ(Linhas("select id_item_nota, id_integracao_monitoramento from korvel_nfe.item_nota order by 1"),
              (Tabela{{"711", "IT-711"}, {"712", "IT-712"}, {"721", "IT-721"}}));
    // The rows come in the order of sending, the last loaded order first.
    EXPECT_EQ(Log("enviarEntregas"), (Tabela{{"Confirmação de Envio de Entrega Concluído INCLUSÃO", "7002"},
                                             {"Confirmação de Envio de Entrega Concluído INCLUSÃO", "7001"}}));
    EXPECT_EQ(Log("enviarItensNotasFiscais").size(), 3u);
    for (const char* texto : {"Viagem Faturada não encontrada", "Viagem Faturada enviada com sucesso", "Entrega encontrada",
                              "Nota Fiscal enviada com sucesso", "Itens da Nota Fiscal enviado com sucesso...", "Notas Fiscal Concluída"})
        EXPECT_TRUE(Progresso().contains(QString::fromUtf8(texto))) << texto;

    // Sent again with one new line: only that line goes, under its NF-e; the token is reused.
    Insert("KORVEL_NFE.ITEM_NOTA", {{"ID_ITEM_NOTA", 713}, {"ID_NOTA_FISCAL", 71}, {"CODIGO_PRODUTO", "P01"}, {"DESCRICAO", "Picanha"},
                                   {"UNIDADE_MEDIDA", "KG"}, {"QUANTIDADE", 2}, {"QUANTIDADE_VOLUMES", 1}, {"VALOR_UNITARIO", 12.9}});
    session->commit();
    // The trip is now found, and since it has an id on the romaneio no second trip is created.
    service->Reply(200, Ok("VF 1"));
    // The two delivery searches are made again even for orders that already have an id; no POST
    // follows them this time.
    service->Reply(200, Ok());
    service->Reply(200, Ok());
    service->Reply(200, Ok("IT-713"));
    f.btn_EnviaClick(f.btn_Envia);
    pedidos = Pedidos();
    // Four more requests: the trip's search, one search for each order and the new line. No token
    // request is among them.
    ASSERT_EQ(pedidos.size(), 16) << Progresso().toStdString();
    EXPECT_EQ(pedidos[12].target, "/viagens/identificador/900");
    EXPECT_EQ(pedidos[15].target, "/viagens/VF%201/entregas/EN-1/notas/NF-71/itens");
    // 2 KG weighs 2; the product's gross weight of 1.1 per unit plays no part for a line in KG.
    EXPECT_EQ(Objeto(pedidos[15].body).value("pesoBruto").toString(), "2");
    for (const char* texto : {"Viagem Faturada encontrada", "Viagem já está integrado com Ravex",
                              "Entrega do pedido: 7002 já está integrado com Ravex",
                              "Nota Fiscal Documento: 5502 Série: 1 já está integrado com Ravex",
                              "Item Nota Fiscal: 711 já está integrado com Ravex"})
        EXPECT_TRUE(Progresso().contains(QString::fromUtf8(texto))) << texto;
    // The new line gets its own id, so a third send would find nothing left to send.
    EXPECT_EQ(Linhas("select id_integracao_monitoramento from korvel_nfe.item_nota where id_item_nota = 713"), (Tabela{{"IT-713"}}));

    // The cancel names the trip in the address and clears every id, so a later send starts over.
    service->Reply(200, Ok("cancelada"));
    {
        ui::UiScript script;
        // The answer must be set up before the click, because the handler asks the question and
        // waits for the reply while it runs.
        script.ExpectMessage("Atenção! Confirma o cancelamento?!", ui::mrYes);
        f.btnCancelaClick(f.btnCancela);
    }
    pedidos = Pedidos();
    ASSERT_EQ(pedidos.size(), 17) << Progresso().toStdString();
    EXPECT_EQ(pedidos[16].method, "PUT");
    EXPECT_EQ(pedidos[16].target, "/viagens/VF%201/cancelar");
    // Compared as raw text: the body holds the reason alone, since the trip is named in the
    // address.
    EXPECT_EQ(pedidos[16].body, R"({"motivoId":20020})");
    EXPECT_TRUE(Progresso().contains("Viagem Faturada cancelada com sucesso"));
    // Counts over whole tables: trip, deliveries, notes and lines must each lose their ids. An id
    // left behind would make the next send skip that row, although the provider's trip is gone.
    EXPECT_EQ(Linhas("select count(*) from korvel_ven.romaneio where id_viagem_monitoramento is not null"), (Tabela{{"0"}}));
    EXPECT_EQ(Linhas("select count(*) from korvel_ven.pedido where id_entrega_monitoramento is not null"), (Tabela{{"0"}}));
    EXPECT_EQ(Linhas("select count(*) from korvel_nfe.nota_fiscal where id_integracao_monitoramento is not null"), (Tabela{{"0"}}));
    EXPECT_EQ(Linhas("select count(*) from korvel_nfe.item_nota where id_integracao_monitoramento is not null"), (Tabela{{"0"}}));
    EXPECT_EQ(Log("cancelarViagemFaturada"), (Tabela{{"Cancelamento Viagem Faturada Concluído INCLUSÃO", ""}}));
    // The picture shows the form with the progress text of all three stages.
    ASSERT_TRUE(ui::SaveScreenshot(&f, QDir(test::freshTempDir("monitoramento_ravex")).filePath("viagem_faturada.png")));
}

// A refusal comes with status 200 and success false, so the status alone doesn't decide. The send
// must stop at the first refused delivery, before the second order and the notes.
TEST_F(MonitoramentoRavex, ARefusedDeliveryStopsTheSendWithoutCallingTheRestIntegrated)
{
    // Without a where clause this reaches romaneio 900, the one row there is. With the id in place
    // the send doesn't create a trip, which leaves the delivery as the first POST.
    run("update korvel_ven.romaneio set id_viagem_monitoramento = 'VF-1'");
    Token();
    service->Reply(200, Ok("VF-1"));
    service->Reply(200, Ok());
    service->Reply(200, R"({"success":false,"message":"Ponto de referência inativo"})");
    auto& f = Abre();
    f.btn_EnviaClick(f.btn_Envia);
    // Token, trip search, delivery search and the refused send. A fifth request would mean that
    // order 7001 was tried as well.
    EXPECT_EQ(service->RequestCount(), 4) << Progresso().toStdString();
    EXPECT_TRUE(f.vErro);
    // The provider's reply is shown whole, so the clerk sees its reason.
    EXPECT_TRUE(Progresso().contains(R"({"success":false,"message":"Ponto de referência inativo"})"));
    // 7001 was never sent, so it must not be reported as done just because the loop over the
    // orders ended.
    EXPECT_FALSE(Progresso().contains("Entrega do pedido: 7001 já está integrado")) << Progresso().toStdString();
    EXPECT_FALSE(Progresso().contains("Enviando Notas Fiscais"));
    EXPECT_EQ(Linhas("select count(*) from korvel_ven.pedido where id_entrega_monitoramento is not null"), (Tabela{{"0"}}));
}

// A resource that is not in the console has no address, so the form must report it and stop,
// leaving the orders without ids. One case loses the first call after the token, the other a call
// in the middle of the send.
TEST_F(MonitoramentoRavex, ACallMissingFromTheConsoleIsNotMadeAndEndsTheSend)
{
    struct Caso {
        int recurso;       // the console row taken away
        int pedidos;       // requests made, the token's included
        QString literal;   // the failure record's resource
        QString linha;     // the failure line
    };
    // Without the trip search only the token is asked for; without the delivery send the token and
    // both searches still go out, which makes 3. The expected vRecurso is the form's own word for
    // the step: "enviarEntrega" has no final s although the resource has one.
    const Caso casos[] = {
        {501, 1, "localizarViagemFaturadaIdentificador",
         "Atenção! Falha no Localiza Viagem Faturada - , verifique no console de integração"},
        {505, 3, "enviarEntrega", "Atenção! Falha no Envio de Entrega - , verique no console de integração"},
    };
    run("update korvel_ven.romaneio set id_viagem_monitoramento = 'VF-1'");
    for (const Caso& c : casos) {
        // A new service for each case starts the request count at zero and drops replies the case
        // before left unused, as the first one does.
        service = std::make_unique<test::FakeService>();
        // The new service has another address. The stored token must go too, or no token request
        // would be made and the reply queued for it would answer the trip search.
        run("update korvel_mat.integracao_api set url = '" + service->BaseUrl() + "', token = null, validade_token = null");
        // The row is moved to an API that the form doesn't use instead of being deleted, so the
        // end of the loop can put it back for the next case.
        run(QString("update korvel_mat.integracao_recurso set id_integracao_api = 43 where id_integracao_recurso = %1").arg(c.recurso));
        Token();
        service->Reply(200, Ok("VF-1"));
        service->Reply(200, Ok());
        auto& f = Abre();
        f.btn_EnviaClick(f.btn_Envia);
        EXPECT_EQ(service->RequestCount(), c.pedidos) << c.recurso;
        const QStringList linhas = Linhas();
        EXPECT_TRUE(linhas.contains("Atenção, recurso login não parametrizado no Console de Integração")) << Progresso().toStdString();
        EXPECT_TRUE(linhas.contains(c.linha)) << Progresso().toStdString();
        EXPECT_TRUE(f.vErro);
        EXPECT_EQ(f.vRecurso, c.literal);
        // Not a status the provider sent, since the replies queued here are all 200: it marks a
        // call that was never made.
        EXPECT_EQ(f.vStatusCode, 999);
        EXPECT_FALSE(Progresso().contains("Notas Fiscal Concluída"));
        EXPECT_EQ(Linhas("select count(*) from korvel_ven.pedido where id_entrega_monitoramento is not null"), (Tabela{{"0"}}));
        run(QString("update korvel_mat.integracao_recurso set id_integracao_api = 42 where id_integracao_recurso = %1").arg(c.recurso));
    }
}

// Three ways to fail: an HTTP error, a refusal with status 200, and a call that isn't in the
// console. After each of them the ids must still be there, because the trip may still exist at the
// provider and a new cancel needs its id.
TEST_F(MonitoramentoRavex, ACancelThatFailsClearsNothing)
{
    struct Caso {
        // SQL run before the case, or null for none. The deletion is not undone, so the case that
        // uses it has to be last.
        const char* ajuste;
        // 0 means that no reply is queued, because no call is expected to reach the provider.
        int status;
        QByteArray resposta;
        int pedidos;  // requests, the token's included
        QString linha;
    };
    // An HTTP error puts the reply inside a failure line, whereas a refusal with status 200 shows
    // the reply by itself as the line.
    const Caso casos[] = {
        {nullptr, 500, R"({"message":"erro interno"})", 2,
         R"(Atenção! Falha no Cancelamento da Viagem Faturada - {"message":"erro interno"}, verique no console de integração)"},
        {nullptr, 200, R"({"success":false,"message":"Viagem em trânsito"})", 2, R"({"success":false,"message":"Viagem em trânsito"})"},
        {"delete from korvel_mat.integracao_recurso where id_integracao_recurso = 503", 0, {}, 1,
         "Atenção, recurso login não parametrizado no Console de Integração"},
    };
    for (const Caso& c : casos) {
        run("update korvel_ven.romaneio set id_viagem_monitoramento = 'VF-1'");
        // Gives each order an id made from its number, such as EN-7001, so that the count of
        // orders without one must stay at 0.
        run("update korvel_ven.pedido set id_entrega_monitoramento = 'EN-' || sequencial_pedido");
        run("update korvel_mat.integracao_api set token = null, validade_token = null");
        if (c.ajuste)
            run(c.ajuste);
        service = std::make_unique<test::FakeService>();
        run("update korvel_mat.integracao_api set url = '" + service->BaseUrl() + "'");
        Token();
        if (c.status)
            service->Reply(c.status, c.resposta);
        auto& f = Abre();
        {
            ui::UiScript script;
            script.ExpectMessage("Confirma o cancelamento", ui::mrYes);
            f.btnCancelaClick(f.btnCancela);
        }
        // The token is still asked for when the cancel has no resource, which makes 1 request; the
        // two other cases add the cancel itself.
        EXPECT_EQ(service->RequestCount(), c.pedidos) << c.status;
        EXPECT_TRUE(Linhas().contains(c.linha)) << Progresso().toStdString();
        EXPECT_FALSE(Progresso().contains("cancelada com sucesso"));
        EXPECT_EQ(Linhas("select id_viagem_monitoramento from korvel_ven.romaneio"), (Tabela{{"VF-1"}}));
        EXPECT_EQ(Linhas("select count(*) from korvel_ven.pedido where id_entrega_monitoramento is null"), (Tabela{{"0"}}));
    }
}

// Order 7003 belongs to a customer the provider doesn't know, so its group, state, city, point and
// products must go up before it, each body using the ids just returned. Order 7004 belongs to a
// known customer and needs none of that. The registers' ids are stored, so nothing is sent twice.
TEST_F(MonitoramentoRavex, OrdersGoUpWithEveryRegisterTheyNameOnce)
{
    Insert("KORVEL_VEN.ENTIDADE", {{"ID_ENTIDADE", 601}, {"NOME", "Maria da Silva"}, {"FONE", "(49) 3566-1234"}});
    Insert("KORVEL_FIN.TIPO_CLIENTE", {{"SEQUENCIAL_TIPO_CLIENTE", 3}, {"DESCRICAO", "Supermercado"}});
    // The document has 11 digits, a person's, and gives "F". The state is PR while the delivery
    // place is in SC, which shows that the place decides which state and city are looked up.
    Insert("KORVEL_FIN.CLIENTE", {{"CODIGO_CLIENTE", 302}, {"ID_ENTIDADE", 601}, {"RAZAO_SOCIAL", "Maria da Silva"}, {"CGC", "12345678909"},
                                 {"UF", "PR"}, {"CIDADE", "Curitiba"}, {"E_MAIL", "maria@exemplo.com.br"}, {"INSCRICAO_ESTADUAL", "ISENTO"},
                                 {"SEQUENCIAL_TIPO_CLIENTE", 3}});
    // Has no district, and the body then carries a single blank. The postal code loses its dash
    // and the coordinates change their comma to a point.
    Insert("KORVEL_FIN.LOCAL_ENTREGA", {{"SEQUENCIAL_LOCAL_ENTREGA", 56}, {"CODIGO_CLIENTE", 302}, {"ENDERECO", "Rua das Flores"}, {"NUMERO", "100"},
                                       {"CIDADE", "São José"}, {"UF", "SC"}, {"CEP", "88100-000"}, {"LATITUDE", "-27,6"}, {"LONGITUDE", "-48,63"}});
    Insert("KORVEL_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", 7003}, {"CODIGO_EMPRESA", 1}, {"CODIGO_CLIENTE", 302}, {"SEQUENCIAL_LOCAL_ENTREGA", 56},
                                {"VALOR", 560.4}, {"OBSERVACAO", "Entregar pela manhã"},
                                {"DATA_ENTREGA", Variant::FromDate(EncodeDate(2026, 12, 19) + 8.0 / 24)},
                                {"DATA_EMISSAO", Variant::FromDate(EncodeDate(2026, 12, 17))}});
    // A customer known at the provider with everything its order names.
    Insert("KORVEL_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", 7004}, {"CODIGO_EMPRESA", 1}, {"CODIGO_CLIENTE", 301}, {"VALOR", 99}});
    Insert("KORVEL_VEN.PRODUTO", {{"CODIGO_PRODUTO", "P03"}, {"SEQUENCIAL_PRODUTO", 33}, {"DESCRICAO", "Costela"}, {"UNIDADE_MEDIDA_INDEA", "KG"},
                                 {"PESO_LIQUIDO", 12.5}, {"PESO_BRUTO", 13}});
    Insert("KORVEL_VEN.PRODUTO", {{"CODIGO_PRODUTO", "P04"}, {"SEQUENCIAL_PRODUTO", 34}, {"DESCRICAO", "Linguiça"}, {"UNIDADE_MEDIDA_INDEA", "CX"},
                                 {"PESO_LIQUIDO", 2.5}, {"PESO_BRUTO", 2.6}});
    // Net weight 0 here and average weight 0 on its order line leave nothing to divide by, so
    // boxes can't be worked out by division for this product.
    Insert("KORVEL_VEN.PRODUTO", {{"CODIGO_PRODUTO", "P05"}, {"SEQUENCIAL_PRODUTO", 35}, {"DESCRICAO", "Miúdos"}, {"UNIDADE_MEDIDA_INDEA", "KG"},
                                 {"PESO_LIQUIDO", 0}});
    // Shipped by weight; weighed without an average weight; by units; the first product again.
    Insert("KORVEL_VEN.ITEM_PEDIDO", {{"SEQUENCIAL_ITEM_PEDIDO", 8001}, {"SEQUENCIAL_PEDIDO", 7003}, {"CODIGO_PRODUTO", "P03"}, {"QUANTIDADE", 100},
                                     {"EXPEDIDO", 1}, {"QUANTIDADE_PESO", 100.5}, {"QUANTIDADE_EXPEDIDO", 8}, {"VALOR_UNITARIO", 12.9}});
    Insert("KORVEL_VEN.ITEM_PEDIDO", {{"SEQUENCIAL_ITEM_PEDIDO", 8002}, {"SEQUENCIAL_PEDIDO", 7003}, {"CODIGO_PRODUTO", "P05"}, {"QUANTIDADE", 20},
                                     {"TIPO_UNIDADE_MEDIDA", "k"}, {"PESO_MEDIO_ESTOQUE", 0}, {"VALOR_UNITARIO", 5}});
    Insert("KORVEL_VEN.ITEM_PEDIDO", {{"SEQUENCIAL_ITEM_PEDIDO", 8003}, {"SEQUENCIAL_PEDIDO", 7003}, {"CODIGO_PRODUTO", "P04"}, {"QUANTIDADE", 3},
                                     {"TIPO_UNIDADE_MEDIDA", "u"}, {"PESO_MEDIO_ESTOQUE", 2.5}, {"VALOR_UNITARIO", 40}});
    // The same product as the first line: it must be registered once and its id used on both
    // lines.
    Insert("KORVEL_VEN.ITEM_PEDIDO", {{"SEQUENCIAL_ITEM_PEDIDO", 8004}, {"SEQUENCIAL_PEDIDO", 7003}, {"CODIGO_PRODUTO", "P03"}, {"QUANTIDADE", 5},
                                     {"TIPO_UNIDADE_MEDIDA", "k"}, {"PESO_MEDIO_ESTOQUE", 2.5}, {"VALOR_UNITARIO", 12.9}});
    Insert("KORVEL_VEN.ITEM_PEDIDO", {{"SEQUENCIAL_ITEM_PEDIDO", 8005}, {"SEQUENCIAL_PEDIDO", 7004}, {"CODIGO_PRODUTO", "P01"}, {"QUANTIDADE", 2},
                                     {"VALOR_UNITARIO", 30}});
    // The chosen orders are read from this table; without rows in it the button reports that no
    // order was selected.
    for (const int pedido : {7003, 7004})
        Insert("KORVEL.CLAUSULA_IN", {{"CHAVE", 1}, {"NUMERO", pedido}});
    session->commit();

    Token();
    service->Reply(200, Ok("GR-3"));
    // The two searches return a list, unlike the sends. The id found here is used in the address
    // of the city search and later stored.
    service->Reply(200, R"({"success":true,"data":[{"id":"UF-42","sigla":"SC"}]})");
    service->Reply(200, R"({"success":true,"data":[{"id":"CI-9","nome":"São José"}]})");
    service->Reply(200, Ok("PR-302"));
    // The products go up in the order of the lines that name them, P03, P05, P04, and not by code.
    // After them come order 7003 with its four lines and then 7004 with its one.
    for (const char* id : {"PRD-3", "PRD-5", "PRD-4", "PD-7003", "IT-8001", "IT-8002", "IT-8003", "IT-8004", "PD-7004", "IT-8005"})
        service->Reply(200, Ok(id));
    auto& f = Abre();
    f.btnEnviaPedidosClick(f.btnEnviaPedidos);

    const auto pedidos = Pedidos();
    ASSERT_EQ(pedidos.size(), 15) << Progresso().toStdString();
    const std::pair<const char*, const char*> esperados[] = {
        {"POST", "/token"}, {"POST", "/grupos"},
        {"GET", "/estados?sigla=SC&pais=Brasil"},
        // The city is looked up within the state just found, its name encoded.
        {"GET", "/cidades?estadoId=UF-42&nome=S%C3%A3o%20Jos%C3%A9"},
        {"POST", "/pontos"}, {"POST", "/produtos"}, {"POST", "/produtos"}, {"POST", "/produtos"}, {"POST", "/pedidos"},
        {"POST", "/pedidos/PD-7003/itens"}, {"POST", "/pedidos/PD-7003/itens"}, {"POST", "/pedidos/PD-7003/itens"},
        {"POST", "/pedidos/PD-7003/itens"}, {"POST", "/pedidos"}, {"POST", "/pedidos/PD-7004/itens"}};
    for (size_t i = 0; i < std::size(esperados); ++i) {
        EXPECT_EQ(pedidos[int(i)].method, esperados[i].first) << i;
        EXPECT_EQ(pedidos[int(i)].target, esperados[i].second) << i;
    }
    // Comparing whole objects also proves that nothing else is in the body.
    EXPECT_EQ(Objeto(pedidos[1].body), (QJsonObject{{"nome", "Supermercado"}}));
    const QJsonObject ponto = Objeto(pedidos[4].body);
    EXPECT_EQ(Membros(pedidos[4].body),
              (QStringList{"codigo", "tipoPessoa", "cnPjCpf", "numeroIdentificacao", "nome", "telefone", "email", "contato", "endereco",
                           "complemento", "bairro", "cep", "latitude", "longitude", "grupoReferenciaId", "cidadeId"}));
    // The phone is stored as (49) 3566-1234 and goes out as digits only; street and number are
    // joined with a comma.
    EXPECT_EQ(ponto.value("tipoPessoa").toString(), "F");
    EXPECT_EQ(ponto.value("telefone").toString(), "4935661234");
    EXPECT_EQ(ponto.value("endereco").toString(), "Rua das Flores, 100");
    EXPECT_EQ(ponto.value("bairro").toString(), " ");
    EXPECT_EQ(ponto.value("cep").toString(), "88100000");
    EXPECT_EQ(ponto.value("latitude").toString(), "-27.6");
    EXPECT_EQ(ponto.value("longitude").toString(), "-48.63");
    // Both ids were answered earlier in this same send, so the group and the city have to be
    // settled before the point is built.
    EXPECT_EQ(ponto.value("grupoReferenciaId").toString(), "GR-3");
    EXPECT_EQ(ponto.value("cidadeId").toString(), "CI-9");
    EXPECT_EQ(Objeto(pedidos[5].body), (QJsonObject{{"codigo", "P03"}, {"descricao", "Costela"}, {"unidade", "KG"}, {"pesoLiquido", "12.5"},
                                                    {"pesoBruto", "13"}}));
    // The order weighs all its products: 100.5 shipped, 20 without an average weight (one box,
    // no division), 3 units of 2.5 and 5 more of the first.
    const QJsonObject pedido = Objeto(pedidos[8].body);
    EXPECT_EQ(pedido.value("numero").toString(), "7003");
    // 100.5 + 20 + 3 x 2.5 + 5 = 133. The order's weights are written with two decimals and are
    // the same for gross and net, while its value of 560.4 gets no padding.
    EXPECT_EQ(pedido.value("pesoBruto").toString(), "133.00");
    EXPECT_EQ(pedido.value("pesoLiquido").toString(), "133.00");
    EXPECT_EQ(pedido.value("valorPedido").toString(), "560.4");
    EXPECT_EQ(pedido.value("estimativaEntrega").toString(), "2026-12-19T08:00:00.000Z");
    EXPECT_EQ(pedido.value("unidadeId").toString(), "7");
    EXPECT_EQ(pedido.value("pontoReferenciaId").toString(), "PR-302");
    EXPECT_EQ(Objeto(pedidos[9].body).value("valorUnitario").toString(), "12.9");
    // The fourth line names P03 again and uses the id from the single product request.
    EXPECT_EQ(Objeto(pedidos[12].body).value("produtoId").toString(), "PRD-3");

    // The state and city ids go to the delivery place, which has the state.
    EXPECT_EQ(Linhas("select id_uf_ravex, id_cidade_ravex from korvel_fin.local_entrega where sequencial_local_entrega = 56"),
              (Tabela{{"UF-42", "CI-9"}}));
    // The customer keeps its empty state id, since its own state is PR and the id found is for SC.
    // The point's id does go to the customer.
    EXPECT_EQ(Linhas("select nvl(id_uf_ravex, '-'), id_integracao_ravex from korvel_fin.cliente where codigo_cliente = 302"),
              (Tabela{{"-", "PR-302"}}));
    EXPECT_EQ(Linhas("select id_integracao_ravex from korvel_fin.tipo_cliente where sequencial_tipo_cliente = 3"), (Tabela{{"GR-3"}}));
    EXPECT_EQ(Linhas("select codigo_produto, id_integracao_ravex from korvel_ven.produto where codigo_produto in ('P03', 'P04', 'P05') order by 1"),
              (Tabela{{"P03", "PRD-3"}, {"P04", "PRD-4"}, {"P05", "PRD-5"}}));
    EXPECT_EQ(Linhas("select sequencial_pedido, id_integracao_ravex from korvel_ven.pedido where sequencial_pedido in (7003, 7004) order by 1"),
              (Tabela{{"7003", "PD-7003"}, {"7004", "PD-7004"}}));
    // Covers the five lines of both orders, the table's only rows here.
    EXPECT_EQ(Linhas("select count(*) from korvel_ven.item_pedido where id_integracao_ravex is null"), (Tabela{{"0"}}));
    // Each order that went up leaves one row, which records that it was sent through the API.
    EXPECT_EQ(Linhas("select sequencial_pedido, situacao_pedido, situacao_integracao, nome_arquivo from korvel_ven.pedido_integracao order by 1"),
              (Tabela{{"7003", "F", "E", "API"}, {"7004", "F", "E", "API"}}));
    // The keys differ by step: the state search is logged under our order number, the sent order
    // under the id the provider returned.
    EXPECT_EQ(Log("obterEstado"), (Tabela{{"ObterEstado INCLUSÃO", "7003"}}));
    EXPECT_EQ(Log("enviarPedido"), (Tabela{{"Confirmação de Envio do Pedido Concluído INCLUSÃO", "PD-7003"},
                                           {"Confirmação de Envio do Pedido Concluído INCLUSÃO", "PD-7004"}}));
    for (const char* texto : {"Integrando Pedido 7003...", "Estado encontrado com sucesso...", "Cidade encontrado com sucesso...",
                              "Produto: 33 enviado com sucesso!", "Pedido 7003 integrado com sucesso...", "Cidade e Estado já parametrizados...",
                              "Pedido 7004 integrado com sucesso..."})
        EXPECT_TRUE(Progresso().contains(QString::fromUtf8(texto))) << texto;

    // Sent again, nothing is left to send; without orders chosen the clerk is told so.
    f.btnEnviaPedidosClick(f.btnEnviaPedidos);
    EXPECT_EQ(service->RequestCount(), 15) << Progresso().toStdString();
    run("delete from korvel.clausula_in");
    f.btnEnviaPedidosClick(f.btnEnviaPedidos);
    EXPECT_EQ(service->RequestCount(), 15);
    // With the selection emptied the form must say so rather than end in silence.
    EXPECT_EQ(Linhas().last(), "Nenhum pedido selecionado para integração.");
}

// A point needs the city's id. When the provider doesn't know the city, the send has to end there
// instead of creating a point without one.
TEST_F(MonitoramentoRavex, AReferencePointWithoutTheProvidersCityIsNotSent)
{
    // The point and city ids are removed so that both are needed again. The state id stays, so the
    // city is searched at once within UF-42 and no state request is made.
    run("update korvel_fin.cliente set id_integracao_ravex = null, id_cidade_ravex = null, id_uf_ravex = 'UF-42'");
    Insert("KORVEL_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", 7005}, {"CODIGO_EMPRESA", 1}, {"CODIGO_CLIENTE", 301}});
    Insert("KORVEL.CLAUSULA_IN", {{"CHAVE", 1}, {"NUMERO", 7005}});
    session->commit();
    Token();
    service->Reply(200, R"({"success":false,"message":"Cidade não encontrada"})");
    auto& f = Abre();
    f.btnEnviaPedidosClick(f.btnEnviaPedidos);
    // The token and the city search; neither the point nor the order follows.
    ASSERT_EQ(service->RequestCount(), 2) << Progresso().toStdString();
    EXPECT_EQ(Pedidos()[1].target, "/cidades?estadoId=UF-42&nome=Videira");
    const QStringList linhas = Linhas();
    EXPECT_TRUE(linhas.contains("Cidade não encontrada"));
    EXPECT_TRUE(linhas.contains("cidadeId não encontrada, verifique se a cidade informada do cliente possui cadastro na plataforma Ravex e envie novamente."))
        << Progresso().toStdString();
    // The send ends by an abort whose text reaches the progress after the explanation to the
    // clerk.
    EXPECT_EQ(linhas.last(), "Operation aborted");
}

// The load sends the fleet type, then looks the carrier up by its CNPJ. A carrier that isn't found
// lets the vehicle go up without one; a carrier that is found has its id stored on the owner and
// the vehicle is not sent.
TEST_F(MonitoramentoRavex, TheLoadRegistersTheFleetTypeAndTheVehicleUnlessTheCarrierIsKnown)
{
    struct Caso {
        QByteArray transportadora;
        int status;
        bool enviaVeiculo;
        QString proprietario;  // the owner's id afterwards
    };
    const Caso casos[] = {
        {R"({"success":false,"message":"não encontrada"})", 404, true, "-"},
        {R"({"success":true,"data":{"id":"TR-4","cnpj":"11222333000181"}})", 200, false, "TR-4"},
    };
    for (const Caso& c : casos) {
        // The ids from the case before must go, or the fleet type would be taken as already sent
        // and the replies would shift by one call.
        run("update korvel_fro.tipo_frota set id_integracao_ravex = null");
        run("update korvel_fro.proprietario set id_integracao_ravex = null");
        run("update korvel_fro.equipamento set id_integracao_ravex = null");
        service = std::make_unique<test::FakeService>();
        run("update korvel_mat.integracao_api set url = '" + service->BaseUrl() + "', token = null, validade_token = null");
        Token();
        service->Reply(200, Ok("TV-3"));
        // The carrier's answer comes after the fleet type's, and the vehicle's reply is queued
        // only in the case that sends it.
        service->Reply(c.status, c.transportadora);
        if (c.enviaVeiculo)
            service->Reply(200, Ok("VE-7"));
        auto& f = Abre();
        f.btnEnviaCargaClick(f.btnEnviaCarga);

        const auto pedidos = Pedidos();
        ASSERT_EQ(pedidos.size(), c.enviaVeiculo ? 4 : 3) << Progresso().toStdString();
        EXPECT_EQ(pedidos[1].target, "/tipos-veiculo");
        // Named after the owner, the heaviest tare of its vehicles, weight and volume each in its own member.
        EXPECT_EQ(QString::fromUtf8(pedidos[1].body),
                  R"({"nome":"Transportes Serra Ltda","peso":"12000","cubagem":"30","tara":"9100.5","descricao":"","ehCavalo":false})");
        EXPECT_EQ(pedidos[2].method, "GET");
        EXPECT_EQ(pedidos[2].target, "/transportadoras/cnpj/11222333000181");
        EXPECT_EQ(Linhas("select id_integracao_ravex from korvel_fro.tipo_frota"), (Tabela{{"TV-3"}}));
        EXPECT_EQ(Linhas("select nvl(id_integracao_ravex, '-') from korvel_fro.proprietario"), (Tabela{{c.proprietario}}));
        // The message and the vehicle's send go together: the line must appear in the first case
        // and must be missing in the second.
        EXPECT_EQ(Progresso().contains("Transportadora não localizada"), c.enviaVeiculo);
        if (c.enviaVeiculo) {
            EXPECT_EQ(pedidos[3].target, "/veiculos");
            // The carrier's id is empty because the search found none. The type's id is the one
            // just returned, and the tare is the vehicle's own 8500.75, not the 9100.5 sent for
            // the type.
            EXPECT_EQ(QString::fromUtf8(pedidos[3].body),
                      R"({"transportadoraId":"","tipoVeiculoId":"TV-3","frota":"F-07","placa":"ABC1D23","peso":"12000","cubagem":"30",)"
                      R"("tara":"8500.75","eixos":"2","spot":false,"estrangeiro":false})");
            // The log names the id the provider returned and is keyed by our vehicle code.
            EXPECT_EQ(Log("enviarVeiculo"), (Tabela{{"VE-7 INCLUSÃO", "7"}}));
        }
        EXPECT_EQ(Linhas("select nvl(id_integracao_ravex, '-') from korvel_fro.equipamento where codigo_equipamento = 7"),
                  (Tabela{{c.enviaVeiculo ? "VE-7" : "-"}}));
    }
}

// Calls the two update methods directly, without a button, so the test itself must do the steps
// they rely on: get a token, open the vehicle's query and open the order's queries. Each update
// goes to the address of the id stored so far and then stores the id in the reply.
TEST_F(MonitoramentoRavex, RegisterUpdatesGoUnderTheirOwnIds)
{
    run("update korvel_fro.equipamento set id_integracao_ravex = 'VE 7' where codigo_equipamento = 7");
    run("update korvel_fro.tipo_frota set id_integracao_ravex = 'TV-3'");
    run("update korvel_fro.proprietario set id_integracao_ravex = 'TR-4'");
    Insert("KORVEL_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", 7006}, {"CODIGO_EMPRESA", 1}, {"CODIGO_CLIENTE", 301}});
    session->commit();
    Token();
    service->Reply(200, Ok("VE-7b"));
    // Here the id stands beside success instead of in data; it must be found there as well.
    service->Reply(200, R"({"success":true,"id":"PR-301b"})");
    auto& f = Abre();
    f.vCodigoEquipamento = 7;
    // The later calls need the token, so there is no point in going on without one.
    ASSERT_TRUE(f.Autenticacao("Authenticate", 42));
    // The vehicle's body is built from this query, which must be open on vehicle 7 before the
    // call.
    f.Q_Veiculo->ParamByName("codigo_equipamento")->SetAsInteger(7);
    f.Q_Veiculo->Open();
    EXPECT_TRUE(f.alterarVeiculoRavex("alterarVeiculo", 42));
    // The order has to be set first, since the queries opened next lead from it to customer 301,
    // whose point is updated.
    f.vSequencialPedido = 7006;
    f.openQuerys("EnviaPedidoRavex");
    EXPECT_TRUE(f.alterarPontoReferencia("AlterarPontoReferencia", 42));

    const auto pedidos = Pedidos();
    ASSERT_EQ(pedidos.size(), 3) << Progresso().toStdString();
    EXPECT_EQ(pedidos[1].method, "PUT");
    EXPECT_EQ(pedidos[1].target, "/veiculos/VE%207");
    // An update is shorter than the first send: plate, carrier, axles and estrangeiro are left
    // out, and spot is true where the first send has false.
    EXPECT_EQ(QString::fromUtf8(pedidos[1].body), R"({"tipoVeiculoId":"TV-3","frota":"F-07","peso":"12000","cubagem":"30","tara":"8500.75","spot":true})");
    EXPECT_EQ(pedidos[2].method, "PUT");
    EXPECT_EQ(pedidos[2].target, "/pontos/PR-301");
    const QJsonObject ponto = Objeto(pedidos[2].body);
    // The customer's document has 14 digits, a company's, against the 11 of the person in the
    // orders' test.
    EXPECT_EQ(ponto.value("tipoPessoa").toString(), "J");
    EXPECT_EQ(ponto.value("latitude").toString(), "-27.0086");
    // The city is left out of the update although the customer has its id.
    EXPECT_FALSE(ponto.contains("cidadeId"));
    // The id from the reply replaces the one used in the address, VE 7 becoming VE-7b, so a next
    // update goes to the new one.
    EXPECT_EQ(Linhas("select id_integracao_ravex from korvel_fro.equipamento where codigo_equipamento = 7"), (Tabela{{"VE-7b"}}));
    EXPECT_EQ(Linhas("select id_integracao_ravex from korvel_fin.cliente where codigo_cliente = 301"), (Tabela{{"PR-301b"}}));
    EXPECT_EQ(Log("AlterarPontoReferencia"), (Tabela{{"Update de Ponto de Referência Concluído INCLUSÃO", "PR-301b"}}));
}

// Adds what the import of planned routes needs: a pointer that says how far the last import got,
// and orders without a romaneio for the routes to name. The tests fix the clock, because the
// pointer's next value depends on the time of the import.
class RotasRavex : public MonitoramentoRavex {
protected:
    void SetUp() override
    {
        MonitoramentoRavex::SetUp();
        if (HasFatalFailure())
            return;
        // Day first and a 24-hour clock, kept as text in the resource's own row. The next import
        // asks from this moment on.
        run("update korvel_mat.integracao_recurso set ponteiro_integracao = '17/12/2026 08:00:00' where id_integracao_recurso = 530");
        for (const int pedido : {7101, 7102, 7103, 7104, 7105})
            Insert("KORVEL_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", pedido}, {"CODIGO_EMPRESA", 1}, {"CODIGO_CLIENTE", 301}});
        // An order of another company, which company 1 must refuse together with the whole route
        // that names it.
        Insert("KORVEL_VEN.PEDIDO", {{"SEQUENCIAL_PEDIDO", 7201}, {"CODIGO_EMPRESA", 2}, {"CODIGO_CLIENTE", 301}});
        session->commit();
        // The import treats this order as cancelled: it is logged and skipped, without refusing
        // its route.
        run("update korvel_ven.pedido set situacao = 'C' where sequencial_pedido = 7103");
    }
    QString Ponteiro() { return Linhas("select ponteiro_integracao from korvel_mat.integracao_recurso where id_integracao_recurso = 530")[0][0]; }
    // Builds the reply with a route's orders. The second part of a pair goes in without quotes, so
    // "null" becomes a JSON null; {7101, "3"} gives
    // {"id":1,"pedido":{"numero":"7101","ordemCarregamento":3}}. The ids count from 1 in each
    // reply.
    static QByteArray Itens(const std::vector<std::pair<int, const char*>>& itens)
    {
        QByteArray json = R"({"success":true,"data":[)";
        for (size_t i = 0; i < itens.size(); ++i)
            json += (i ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(int(i) + 1) + R"(,"pedido":{"numero":")"
                    + QByteArray::number(itens[i].first) + R"(","ordemCarregamento":)" + itens[i].second + "}}";
        return json + "]}";
    }
};

// Two routes written in deliberately different ways: the vehicle before or after the route's id,
// the plate's member name in mixed or upper case, the plate with a dash or a blank, and the metres
// as a number or a text. Both must be read alike: 152340 is 152.34 km and "80500" is 80.5 km.
const QByteArray kDuasRotas = R"({"success":true,"data":[)"
                              R"({"veiculo":{"id":77,"Placa":"ABC-1D23"},"id":"R-1","distanciaAjustadaemMetros":152340},)"
                              R"({"id":"R-2","distanciaAjustadaemMetros":"80500","veiculo":{"PLACA":"QWE 2R34"}}]})";

// The first route comes in without its cancelled order. The second names an order of another
// company and must leave nothing behind, not even the order read before it. A second import then
// brings in just that route.
TEST_F(RotasRavex, PlannedRoutesComeBackAsRomaneiosWithTheirOrdersAndARefusedRouteComesWhole)
{
    ui::FakeClock relogio(EncodeDate(2026, 12, 17) + 10.0 / 24);
    Token();
    service->Reply(200, kDuasRotas);
    service->Reply(200, Itens({{7101, "3"}, {7102, "null"}, {7103, "1"}}));
    // The foreign order stands in the middle, so 7104 has already been handled when the refusal
    // comes and 7105 has not.
    service->Reply(200, Itens({{7104, "1"}, {7201, "2"}, {7105, "3"}}));
    auto& f = Abre();
    f.btnProcessaRetornoClick(f.btnProcessaRetorno);

    auto pedidos = Pedidos();
    ASSERT_EQ(pedidos.size(), 4) << Progresso().toStdString();
    // The window runs from the pointer to one day later, even though that end lies after the fixed
    // clock's 10:00.
    EXPECT_EQ(pedidos[1].target, "/rotas?pDataInicial=2026-12-17T08%3A00%3A00.000Z&pDataFinal=2026-12-18T08%3A00%3A00.000Z");
    EXPECT_EQ(pedidos[2].target, "/rotas/R-1/pedidos");
    EXPECT_EQ(pedidos[3].target, "/rotas/R-2/pedidos");
    // The route's own id, not its vehicle's; the distance in kilometres.
    EXPECT_EQ(Linhas("select r.id_integracao_ravex, r.km_final * 100, r.km_total_viagem_roteirizacao * 100, r.codigo_veiculo, r.liberado,"
                     "       r.tipo_transporte, r.local_expedicao, r.frete, r.codigo_modalidade_frete, r.codigo_empresa,"
                     "       nvl2(r.usuario_visto, 'x', '-'), nvl2(r.data_saida, 'x', '-'), h.nome_arquivo, h.situacao"
                     "  from korvel_ven.romaneio r, korvel_ven.retorno_roteirizador h"
                     " where h.id_retorno_roteirizador = r.id_retorno_roteirizador"),
              (Tabela{{"R-1", "15234", "15234", "7", "1", "PR", "L", "E", "0", "1", "x", "x", "Retorno Integração RAVEX", "F"}}));
    // The number is generated by the import, so it is read here for the comparisons and log texts
    // that follow.
    const QString romaneio = Linhas("select sequencial_romaneio from korvel_ven.romaneio where id_integracao_ravex = 'R-1'")[0][0];
    // A missing loading order repeats the one before; the cancelled order stays out.
    EXPECT_EQ(Linhas("select p.sequencial_pedido, p.ordem_carregamento, p.placa from korvel_ven.retorno_roteirizador_pedido p order by 1"),
              (Tabela{{"7101", "3", "ABC-1D23"}, {"7102", "3", "ABC-1D23"}}));
    // 7101 and 7102 carry the new romaneio. 7103 is cancelled, and 7104 must be free again because
    // its route was refused.
    EXPECT_EQ(Linhas("select sequencial_pedido, nvl(to_char(sequencial_romaneio), '-'), nvl2(usuario_inclusao_romaneio, 'x', '-')"
                     "  from korvel_ven.pedido where sequencial_pedido between 7101 and 7201 order by 1"),
              (Tabela{{"7101", romaneio, "x"}, {"7102", romaneio, "x"}, {"7103", "-", "-"}, {"7104", "-", "-"}, {"7105", "-", "-"},
                      {"7201", "-", "-"}}));
    // Two accepted orders, the cancelled one and the refusal. The refusal's row must outlive the
    // undoing of its route, and no row claims 7104 as done.
    EXPECT_EQ(Log("obterItensRota"), (Tabela{{"Atualização de Ítens Rotas Concluído INCLUSÃO", "1"},
                                             {"Atualização de Ítens Rotas Concluído INCLUSÃO", "1"},
                                             {"O Pedido 7103 está cancelado e não será vinculado ao Romaneio " + romaneio + " INCLUSÃO", "1"},
                                             {"Atualização de Ítens Rotas Pendente INCLUSÃO", "1"}}));
    EXPECT_TRUE(Log("obterRotas").empty());
    // The pointer stays where it was because one route was refused; moving it would put that route
    // outside the next window.
    EXPECT_EQ(Ponteiro(), "17/12/2026 08:00:00");
    EXPECT_TRUE(Linhas().contains("Pedido não é da empresa corrente"));
    EXPECT_TRUE(Linhas().contains("Roteirização id: R-1 concluída..."));

    // Once the order is sorted out the window is asked again: the imported route is not imported
    // twice, the refused one comes in whole and the window moves on to now.
    run("update korvel_ven.pedido set codigo_empresa = 1 where sequencial_pedido = 7201");
    service->Reply(200, kDuasRotas);
    // Only one list of orders is queued: the first route is recognised by the id on its romaneio
    // and its orders aren't asked for again.
    service->Reply(200, Itens({{7104, "1"}, {7201, "2"}, {7105, "3"}}));
    f.btnProcessaRetornoClick(f.btnProcessaRetorno);
    pedidos = Pedidos();
    // Two requests more than before, the routes and the orders of R-2, with the token reused.
    ASSERT_EQ(pedidos.size(), 6) << Progresso().toStdString();
    EXPECT_EQ(pedidos[5].target, "/rotas/R-2/pedidos");
    EXPECT_TRUE(Linhas().contains("Roteirização id: R-1 já importada no Romaneio " + romaneio));
    // Ten times 80.5 is a whole number, so the text compared has no decimal separator. Vehicle 8
    // was found from "QWE 2R34" although its plate is stored without the blank.
    EXPECT_EQ(Linhas("select count(*), max(km_final) * 10, max(codigo_veiculo) from korvel_ven.romaneio where id_integracao_ravex = 'R-2'"),
              (Tabela{{"1", "805", "8"}}));
    EXPECT_EQ(Linhas("select count(*) from korvel_ven.pedido p, korvel_ven.romaneio r"
                     " where r.sequencial_romaneio = p.sequencial_romaneio and r.id_integracao_ravex = 'R-2'"),
              (Tabela{{"3"}}));
    // Keyed by the first id the reply names, the first route's vehicle's here.
    EXPECT_EQ(Log("obterRotas"), (Tabela{{"Roteirização id: R-2 concluída... INCLUSÃO", "77"}}));
    // The pointer moves to the clock's 10:00 and not to the window's end on the next day, or
    // routes planned in between would be missed.
    EXPECT_EQ(Ponteiro(), "17/12/2026 10:00:00");
}

// The pointer moves to the earlier of now and one day after its old value. From 08:00 today one
// day would pass the clock, so it stops at 10:00; from 10 December it reaches 11 December at 06:30
// and the remaining days need further imports.
TEST_F(RotasRavex, AnImportWithoutRoutesMovesTheWindowOneDayAtMost)
{
    struct Caso {
        const char* ponteiro;
        const char* depois;
    };
    const Caso casos[] = {{"17/12/2026 08:00:00", "17/12/2026 10:00:00"}, {"10/12/2026 06:30:00", "11/12/2026 06:30:00"}};
    ui::FakeClock relogio(EncodeDate(2026, 12, 17) + 10.0 / 24);
    // One token serves both cases, since the form and the service stay the same through the loop.
    Token();
    auto& f = Abre();
    for (const Caso& c : casos) {
        run(QString("update korvel_mat.integracao_recurso set ponteiro_integracao = '%1' where id_integracao_recurso = 530").arg(c.ponteiro));
        service->Reply(200, R"({"success":true,"data":[]})");
        f.btnProcessaRetornoClick(f.btnProcessaRetorno);
        EXPECT_EQ(Ponteiro(), c.depois) << c.ponteiro;
        EXPECT_TRUE(Linhas().contains("Nenhuma Roteirização Disponível...")) << Progresso().toStdString();
    }
    // The identifier has two blanks in a row where a route's id would stand, and the key is empty
    // for the same reason: the replies name no id.
    EXPECT_EQ(Log("obterRotas"), (Tabela{{"Roteirização id:  concluída... INCLUSÃO", ""}, {"Roteirização id:  concluída... INCLUSÃO", ""}}));
}

// The first route is complete before the second one fails on its plate. It stays imported, while
// the pointer doesn't move, so the next import asks for the same window and passes over the route
// already there.
TEST_F(RotasRavex, AnUnknownPlateStopsTheImportKeepingTheRoutesBeforeIt)
{
    ui::FakeClock relogio(EncodeDate(2026, 12, 17) + 10.0 / 24);
    Token();
    service->Reply(200, R"({"success":true,"data":[{"id":"R-1","distanciaAjustadaemMetros":1000,"veiculo":{"placa":"ABC1D23"}},)"
                        R"({"id":"R-3","distanciaAjustadaemMetros":2000,"veiculo":{"placa":"ZZZ9Z99"}}]})");
    service->Reply(200, Itens({{7101, "1"}}));
    auto& f = Abre();
    f.btnProcessaRetornoClick(f.btnProcessaRetorno);
    // Token, routes and the orders of R-1. The plate is checked before a route's orders are asked
    // for, so nothing is requested for R-3.
    EXPECT_EQ(service->RequestCount(), 3);
    const QStringList linhas = Linhas();
    EXPECT_TRUE(linhas.contains("Atenção! Veículo não cadastrado, verifique no console de integração"));
    EXPECT_TRUE(linhas.contains("Atenção! Falha na Atualização de Rotas"));
    EXPECT_EQ(linhas.last(), "Operation aborted");
    EXPECT_EQ(Linhas("select id_integracao_ravex from korvel_ven.romaneio where id_integracao_ravex is not null"), (Tabela{{"R-1"}}));
    // The reason and the plate must be kept in the database even though the import ended by an
    // abort.
    EXPECT_EQ(Linhas("select descricao_inconsistencia, placa from korvel_ven.retorno_roteirizador_inconsis"),
              (Tabela{{"Veículo não cadastrado.", "ZZZ9Z99"}}));
    EXPECT_EQ(Ponteiro(), "17/12/2026 08:00:00");
    // Searched by its text over the whole log, because the check below shows that it isn't filed
    // under obterRotas.
    EXPECT_EQ(Linhas("select count(*) from korvel_mat.integracao_log where identificador = 'Atualização de Rotas Pendente INCLUSÃO'"),
              (Tabela{{"1"}}));
    EXPECT_TRUE(Log("obterRotas").empty());
}

// The cancel takes two calls, the routing and then its orders, and counts as done only when both
// are accepted.
TEST_F(RotasRavex, ARoutingIsCancelledUnderTheRouteOfTheRomaneio)
{
    // The blank in the route's id shows the encoding in both addresses. The 5 is read into the
    // form's vidRetornoRoteirizador, checked below.
    run("update korvel_ven.romaneio set id_integracao_ravex = 'R 9', id_retorno_roteirizador = 5 where sequencial_romaneio = 900");
    struct Caso {
        QByteArray pedidos;  // the reply to the orders' cancel
        // The failure lines expected for the case; an empty list stands for a cancel that worked.
        QStringList vermelhas;
    };
    // In the second case the routing itself is cancelled but its orders are not, and both steps
    // are reported as failed. The second line therefore quotes a reply that says success.
    const Caso casos[] = {
        {R"({"success":true,"data":"pedidos cancelados"})", {}},
        {R"({"success":false,"message":"rota em execução"})",
         {R"(Atenção! Falha no Cancelamento dos Pedidos da Roteirização - {"success":false,"message":"rota em execução"}, verifique no console de integração)",
          R"(Atenção! Falha no Cancelamento da Roteirização - {"success":true,"data":"cancelada"}, verifique no console de integração)"}},
    };
    for (const Caso& c : casos) {
        // Emptied so that the log checks below see the rows of one case alone.
        run("delete from korvel_mat.integracao_log");
        service = std::make_unique<test::FakeService>();
        run("update korvel_mat.integracao_api set url = '" + service->BaseUrl() + "', token = null, validade_token = null");
        Token();
        service->Reply(200, Ok("cancelada"));
        service->Reply(200, c.pedidos);
        auto& f = Abre();
        f.btnCancelaRotaClick(f.btnCancelaRota);
        const auto pedidos = Pedidos();
        ASSERT_EQ(pedidos.size(), 3) << Progresso().toStdString();
        EXPECT_EQ(pedidos[1].method, "PUT");
        EXPECT_EQ(pedidos[1].target, "/roteirizacoes/R%209/cancelar");
        EXPECT_EQ(pedidos[2].target, "/roteirizacoes/R%209/pedidos/cancelar");
        EXPECT_EQ(f.vidRetornoRoteirizador, 5);
        const QStringList linhas = Linhas();
        for (const QString& l : c.vermelhas)
            EXPECT_TRUE(linhas.contains(l)) << l.toStdString() << "\n" << Progresso().toStdString();
        // The success line must appear exactly when no failure line is expected.
        EXPECT_EQ(linhas.contains("Roteirização Cancelada com sucesso..."), c.vermelhas.isEmpty());
        if (c.vermelhas.isEmpty()) {
            // The identifier begins with the text the provider returned as data, and the key is
            // the romaneio.
            EXPECT_EQ(Log("cancelarPedido"), (Tabela{{"pedidos cancelados INCLUSÃO", "900"}}));
        }
        // The routing's own log row depends on the orders' cancel: after the refusal there is
        // none, although the routing's call was accepted.
        EXPECT_EQ(Log("cancelarRota").size(), c.vermelhas.isEmpty() ? 1u : 0u);
    }
    // The romaneio keeps its route and return ids even after a cancel that worked, so the same
    // route can be named again.
    EXPECT_EQ(Linhas("select id_integracao_ravex, id_retorno_roteirizador from korvel_ven.romaneio"), (Tabela{{"R 9", "5"}}));

    // A romaneio that came from no routing names no route: nothing is asked.
    run("update korvel_ven.romaneio set id_integracao_ravex = null, id_retorno_roteirizador = null");
    service = std::make_unique<test::FakeService>();
    run("update korvel_mat.integracao_api set url = '" + service->BaseUrl() + "', token = null, validade_token = null");
    Token();
    auto& f = Abre();
    f.btnCancelaRotaClick(f.btnCancelaRota);
    // The token is asked for before the romaneio's route is looked at, so that single request is
    // still expected.
    EXPECT_EQ(service->RequestCount(), 1);
    EXPECT_TRUE(Linhas().contains("Atenção! Romaneio 900 não foi importado de uma roteirização Ravex, não há rota a cancelar."));
}

} // namespace
