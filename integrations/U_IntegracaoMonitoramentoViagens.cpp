// The trip-monitoring form's frame: screen, company parameters and romaneio, validation of the
// romaneio's monitoring status, dispatch of each button by layout letter, progress log, log
// writer and small routines.
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "integrations/U_IntegracaoMonitoramentoViagens_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/core/settings.h"
#include "platform/core/variant.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/net/http.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

#include <QApplication>
#include <QPalette>

namespace U_IntegracaoMonitoramentoViagens {

using korvel::TQuery;
using korvel::Variant;
using namespace korvel::ui;

// The destructor resets this pointer only when it still points to the form being destroyed, so
// destroying another instance leaves it alone.
TF_IntegracaoMonitoramentoViagens* F_IntegracaoMonitoramentoViagens = nullptr;

namespace {

// FormShow rebuilds the caption from this base each time and adds the provider's name by layout
// letter, so showing the form again does not pile up suffixes.
const QString kTituloBase = QStringLiteral("Integração Monioramento de Viagem");
const QString kApiNaoParametrizada = QStringLiteral(
    "Atenção, API para comunicação com sistema de monitoramento não parametrizada. Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento");

// Where progress lines go while its window is visible. Nothing here creates or deletes the object,
// so whoever registers it must withdraw it with DefineLogGerenciador(nullptr) before it dies;
// exibirLog calls it on every line.
TLogGerenciador* logGerenciador = nullptr;


// Builds a query under the given owner and leaves it closed. Each use closes it, binds its
// parameters and opens it again, so what a query holds is the state of the database at its last
// opening. The lines go in one by one and form a single statement, which is why they carry their
// own leading blanks.
TQuery* consulta(QObject* dono, const QString& nome, const QStringList& linhas)
{
    auto* q = new TQuery(dono);
    q->setObjectName(nome);
    q->SetDatabaseName(kDataBase);
    for (const QString& l : linhas)
        q->SQL().Add(l);
    return q;
}

TLabel* rotulo(QWidget* pai, const QString& nome, const QString& texto, int x, int y, int largura, bool negrito = false)
{
    auto* l = new TLabel(pai);
    l->setObjectName(nome);
    l->SetCaption(texto);
    l->SetBounds(x, y, largura, 18);
    if (negrito) {
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
    }
    return l;
}

// The visibility is fixed at creation because several buttons share a place: three are created at
// x 326 and three at x 432, all hidden. Code that shows one of them has to keep the others at the
// same place hidden.
TButton* botao(QWidget* pai, const QString& nome, const QString& texto, int x, int y, bool visivel)
{
    auto* b = new TButton(pai);
    b->setObjectName(nome);
    b->SetCaption(texto);
    b->SetBounds(x, y, 100, 28);
    b->SetVisible(visivel);
    return b;
}

} // namespace

// A null log, or one whose window is not visible, sends the progress lines back to the form's own
// box.
void DefineLogGerenciador(TLogGerenciador* log)
{
    logGerenciador = log;
}

QString CodigoAplicacaoTrafegus()
{
    return korvel::InstallationSetting(QStringLiteral("TRAFEGUS_APP_CODE")).trimmed();
}

// Only the screen, the HTTP client and the closed queries are made here. Company and romaneio are
// read in FormShow, so the caller sets vCodigoEmpresa and vSequencialRomaneio between construction
// and showing.
TF_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens(QWidget* owner)
    : TForm(owner)
{
    setObjectName(QStringLiteral("F_IntegracaoMonitoramentoViagens"));
    SetCaption(kTituloBase);
    http_ = std::make_unique<korvel::net::HttpClient>();
    // A plain pointer to the client owned by http_; it is valid as long as http_ keeps that object
    // and must not be deleted.
    restClient = http_.get();
    restClient->Options().followRedirects = true;
    // Ten seconds, in milliseconds. The calls run inside the click handlers, so this limit also
    // bounds how long the screen can wait on a server that does not answer.
    restClient->Options().timeoutMs = 10000;
    // Every status comes back as a reply: the calls judge it themselves.
    restClient->Options().raiseFromStatus = 0;
    // montaTela ends by calling criaConsultasApisul, so the queries of letter A are made before
    // those of the next two calls. Code there cannot use a query built by criaConsultas.
    montaTela();
    criaConsultas();
    criaConsultasRavex();
    OnShow = [this](QObject* s) { FormShow(s); };
}

TF_IntegracaoMonitoramentoViagens::~TF_IntegracaoMonitoramentoViagens()
{
    // The test keeps the global pointer intact when it already refers to another instance.
    if (F_IntegracaoMonitoramentoViagens == this)
        F_IntegracaoMonitoramentoViagens = nullptr;
}

void TF_IntegracaoMonitoramentoViagens::montaTela()
{
    SetClientSize(640, 430);
    pnlCabecalho = new TPanel(this);
    pnlCabecalho->setObjectName(QStringLiteral("pnlCabecalho"));
    pnlCabecalho->SetBounds(0, 0, 640, 84);
    lblRomaneio = rotulo(pnlCabecalho, QStringLiteral("lblRomaneio"), QStringLiteral("Romaneio:"), 12, 10, 90);
    lblTransportador = rotulo(pnlCabecalho, QStringLiteral("lblTransportador"), QStringLiteral("Transportador:"), 12, 34, 90);
    lblPlaca = rotulo(pnlCabecalho, QStringLiteral("lblPlaca"), QStringLiteral("Placa:"), 12, 58, 90);
    edtRomaneio = rotulo(pnlCabecalho, QStringLiteral("edtRomaneio"), QString(), 108, 10, 200, true);
    edtCodigoTransportador = rotulo(pnlCabecalho, QStringLiteral("edtCodigoTransportador"), QString(), 108, 34, 70, true);
    edtNomeTransportador = rotulo(pnlCabecalho, QStringLiteral("edtNomeTransportador"), QString(), 182, 34, 440, true);
    edtPlaca = rotulo(pnlCabecalho, QStringLiteral("edtPlaca"), QString(), 108, 58, 200, true);

    gbProgresso = new TGroupBox(this);
    gbProgresso->setObjectName(QStringLiteral("gbProgresso"));
    gbProgresso->SetCaption(QStringLiteral("Progresso"));
    gbProgresso->SetBounds(6, 88, 628, 270);
    memoRetorno = new TRichEdit(gbProgresso);
    memoRetorno->setObjectName(QStringLiteral("memoRetorno"));
    memoRetorno->SetBounds(8, 20, 612, 242);
    memoRetorno->SetReadOnly(true);
    memoRetorno->OnChange = [this](QObject* s) { memoRetornoPropertiesChange(s); };
    mmRequest = new TMemo(gbProgresso);
    mmRequest->setObjectName(QStringLiteral("mmRequest"));
    mmRequest->SetVisible(false);

    gbOperacoes = new TGroupBox(this);
    gbOperacoes->setObjectName(QStringLiteral("gbOperacoes"));
    gbOperacoes->SetCaption(QStringLiteral("Operações"));
    gbOperacoes->SetBounds(6, 362, 628, 62);
    btn_Envia = botao(gbOperacoes, QStringLiteral("btn_Envia"), QStringLiteral("Envia"), 8, 24, true);
    btnCorrige = botao(gbOperacoes, QStringLiteral("btnCorrige"), QStringLiteral("Resolve"), 114, 24, true);
    btnCancela = botao(gbOperacoes, QStringLiteral("btnCancela"), QStringLiteral("Cancela"), 220, 24, true);
    btnEnviaCarga = botao(gbOperacoes, QStringLiteral("btnEnviaCarga"), QStringLiteral("Envia Carga"), 326, 24, false);
    btnEnviaPedidos = botao(gbOperacoes, QStringLiteral("btnEnviaPedidos"), QStringLiteral("Envia Pedidos"), 326, 24, false);
    btnProcessaRetorno = botao(gbOperacoes, QStringLiteral("btnProcessaRetorno"), QStringLiteral("Processa Retorno"), 432, 24, false);
    btnCancelaRota = botao(gbOperacoes, QStringLiteral("btnCancelaRota"), QStringLiteral("Cancelar Rotas"), 432, 24, false);
    btnApisulEnvia = botao(gbOperacoes, QStringLiteral("btnApisulEnvia"), QStringLiteral("Envia Apisul"), 326, 24, false);
    btnApisulCancela = botao(gbOperacoes, QStringLiteral("btnApisulCancela"), QStringLiteral("Cancela Apisul"), 432, 24, false);
    btnApisulBusca = botao(gbOperacoes, QStringLiteral("btnApisulBusca"), QStringLiteral("Busca Apisul"), 520, 24, false);

    // These seven handlers run their operation through executaAcao, which resets the state and
    // turns a failure into a log line and a log row. The risk-management handlers further down are
    // also started by code: for layout A the Envia, Resolve and Cancela operations authenticate
    // and then click the matching button.
    btn_Envia->OnClick = [this](QObject* s) { btn_EnviaClick(s); };
    btnCorrige->OnClick = [this](QObject* s) { btnCorrigeClick(s); };
    btnCancela->OnClick = [this](QObject* s) { btnCancelaClick(s); };
    btnEnviaCarga->OnClick = [this](QObject* s) { btnEnviaCargaClick(s); };
    btnEnviaPedidos->OnClick = [this](QObject* s) { btnEnviaPedidosClick(s); };
    btnProcessaRetorno->OnClick = [this](QObject* s) { btnProcessaRetornoClick(s); };
    btnCancelaRota->OnClick = [this](QObject* s) { btnCancelaRotaClick(s); };
    // The risk-management buttons, with their transport and queries.
    btnApisulEnvia->OnClick = [this](QObject* s) { btnApisulEnviaClick(s); };
    btnApisulCancela->OnClick = [this](QObject* s) { btnApisulCancelaClick(s); };
    btnApisulBusca->OnClick = [this](QObject* s) { btnApisulBuscaClick(s); };
    criaConsultasApisul();
}

void TF_IntegracaoMonitoramentoViagens::criaConsultas()
{
    // One row per company: the layout letter that decides which provider is used, and one API id
    // column per provider. FormShow picks the id that belongs to the letter and keeps it in
    // vIdApi.
    Q_Parametros = consulta(this, QStringLiteral("Q_Parametros"), {
        QStringLiteral("select p.layout_integracao, p.id_api_carga_pathfind, p.id_api_carga_trafegus, p.codigo_pgr_padrao,"),
        QStringLiteral("       p.id_api_ravex, p.id_empresa_ravex, p.id_embarcador_ravex, p.id_api_apisul, p.cnpj_embarcador_apisullog"),
        QStringLiteral("  from korvel_ven.parametros p"),
        QStringLiteral(" where p.codigo_empresa = :codigo_empresa")});

    // Gives one row per order of the romaneio, with the romaneio's own columns repeated in each.
    // Orders and vehicle are inner joins, so a romaneio without orders, or whose vehicle is not
    // found, comes back empty; a missing driver only leaves the driver's columns null. The order
    // number is padded to 15 digits, 123 becoming 000000000000123. The decode maps tipo_rodado 0,
    // 3, 1, 4, 5, 2 to '1', '2', '3', '5', '6', '7', and other values to null.
    Q_Romaneio = consulta(this, QStringLiteral("Q_Romaneio"), {
        QStringLiteral("select nvl(r.id_viagem_trafegus, '0') id_viagem_trafegus,"),
        QStringLiteral("       nvl(p.rota_monitoramento_id, 0) rota_monitoramento_id,"),
        QStringLiteral("       lpad(p.sequencial_pedido, 15, '0') sequencial_pedido,"),
        QStringLiteral("       nvl(r.status_monitoramento, '0') status_monitoramento,"),
        QStringLiteral("       r.sequencial_romaneio,"),
        QStringLiteral("       case when p.rota_monitoramento_id is null then 1 else 0 end rota_monitoramento_pendente,"),
        QStringLiteral("       r.codigo_veiculo, r.codigo_motorista,"),
        QStringLiteral("       replace(r.placa_veiculo, ' ', '') placa_veiculo,"),
        QStringLiteral("       decode(e.tipo_rodado, 0, '1', 3, '2', 1, '3', 4, '5', 5, '6', 2, '7', '') tipo_rodado,"),
        QStringLiteral("       en.cpf_cnpj cpf_cnpj_motorista, f.nome, f.id_entidade id_entidade_motorista, f.id_motorista_trafegus,"),
        QStringLiteral("       r.polyline_roteirizador"),
        QStringLiteral("  from korvel_ven.romaneio r, korvel_ven.pedido p, korvel_rh.funcionario f, korvel_ven.entidade en,"),
        QStringLiteral("       korvel_fro.equipamento e"),
        QStringLiteral(" where p.sequencial_romaneio = r.sequencial_romaneio"),
        QStringLiteral("   and f.codigo_funcionario (+) = r.codigo_motorista"),
        QStringLiteral("   and en.id_entidade (+) = f.id_entidade"),
        QStringLiteral("   and e.codigo_equipamento = r.codigo_veiculo"),
        QStringLiteral("   and r.codigo_empresa = :codigo_empresa"),
        QStringLiteral("   and r.sequencial_romaneio = :sequencial_romaneio"),
        QStringLiteral(" order by p.sequencial_pedido")});

    // All the tables around the romaneio are outer joined, so an existing romaneio still returns a
    // row when it has no delivery helper, carrier or vehicle. For that reason an empty result
    // cannot tell whether there is a helper: possui_entregador does, being 1 when at least one of
    // the two codes is filled in. OperacaoEnvia tests that column.
    Q_BuscaAjudanteRomaneio = consulta(this, QStringLiteral("Q_BuscaAjudanteRomaneio"), {
        QStringLiteral("select en1.cpf_cnpj cpf_cnpj_entregador, f1.nome entregador_nome, f1.id_entidade id_entidade_entregador,"),
        QStringLiteral("       en2.cpf_cnpj cpf_cnpj_entregador2, f2.nome entregador_nome2, f2.id_entidade id_entidade_entregador2,"),
        QStringLiteral("       t.razao_social transportador, e.descricao descricao_veiculo,"),
        QStringLiteral("       case when r.codigo_entregador is not null or r.codigo_entregador2 is not null then 1 else 0 end possui_entregador"),
        QStringLiteral("  from korvel_ven.romaneio r, korvel_rh.funcionario f1, korvel_ven.entidade en1, korvel_rh.funcionario f2,"),
        QStringLiteral("       korvel_ven.entidade en2, korvel_ven.transportadora t, korvel_fro.equipamento e"),
        QStringLiteral(" where f1.codigo_funcionario (+) = r.codigo_entregador"),
        QStringLiteral("   and en1.id_entidade (+) = f1.id_entidade"),
        QStringLiteral("   and f2.codigo_funcionario (+) = r.codigo_entregador2"),
        QStringLiteral("   and en2.id_entidade (+) = f2.id_entidade"),
        QStringLiteral("   and t.sequencial_transportadora (+) = r.sequencial_transportadora"),
        QStringLiteral("   and e.codigo_equipamento (+) = r.codigo_veiculo"),
        QStringLiteral("   and r.sequencial_romaneio = :sequencial_romaneio"),
        QStringLiteral("   and r.codigo_empresa = :codigo_empresa")});

    // A null status reads as '0', the same value statusLido gives when there is no row. The
    // integration id is split at its first slash: '123/2024' gives NumeroSMP '123' and AnoSMP
    // '2024'. Without a slash NumeroSMP is null and AnoSMP takes the whole text, because instr
    // returns 0 and substr then starts at 1.
    Q_ValidaStatusRomaneio = consulta(this, QStringLiteral("Q_ValidaStatusRomaneio"), {
        QStringLiteral("select nvl(r.status_monitoramento, '0') status_monitoramento,"),
        QStringLiteral("       case when instr(r.id_integracao_apisul, '/') > 0"),
        QStringLiteral("            then substr(r.id_integracao_apisul, 1, instr(r.id_integracao_apisul, '/') - 1) end NumeroSMP,"),
        QStringLiteral("       substr(r.id_integracao_apisul, instr(r.id_integracao_apisul, '/') + 1) AnoSMP"),
        QStringLiteral("  from korvel_ven.romaneio r"),
        QStringLiteral(" where r.codigo_empresa = :codigo_empresa"),
        QStringLiteral("   and r.sequencial_romaneio = :sequencial_romaneio")});

    // Lists the orders that still lack a monitoring route id, so here an empty result is the good
    // one. The next query works the other way round: it lists what has been filled in, and
    // ValidaParametrizacao fails when it is empty.
    Q_ValidaRotaIdRomaneio = consulta(this, QStringLiteral("Q_ValidaRotaIdRomaneio"), {
        QStringLiteral("select p.sequencial_pedido"),
        QStringLiteral("  from korvel_ven.pedido p"),
        QStringLiteral(" where p.sequencial_romaneio = :sequencial_romaneio"),
        QStringLiteral("   and p.rota_monitoramento_id is null"),
        QStringLiteral(" order by p.sequencial_pedido")});

    Q_ValidaRotaMonitoramentoPOI = consulta(this, QStringLiteral("Q_ValidaRotaMonitoramentoPOI"), {
        QStringLiteral("select distinct p.rota_monitoramento_id, p.rota_monitoramento_poi"),
        QStringLiteral("  from korvel_ven.pedido p"),
        QStringLiteral(" where p.sequencial_romaneio = :sequencial_romaneio"),
        QStringLiteral("   and p.rota_monitoramento_poi is not null"),
        QStringLiteral(" order by p.rota_monitoramento_id, p.rota_monitoramento_poi")});

    // The address of a call is the API's base URL joined to the resource's stored_procedure
    // column, with no separator added, so any slash has to be in one of the two columns. Resource
    // names are compared in upper case on both sides. ponteiro_integracao, read here as
    // datainicial, is the column gravarLogIntegracao updates after logging a call.
    Q_ParametrosIntegracao = consulta(this, QStringLiteral("Q_ParametrosIntegracao"), {
        QStringLiteral("select api.id_integracao_api, api.nome integracao, trim(api.dominio) operador,"),
        QStringLiteral("       trim(api.usuario) usuario, trim(api.senha) senha, trim(api.token) token,"),
        QStringLiteral("       upper(r.nome_recurso) nome_recurso, api.url || r.stored_procedure recurso,"),
        QStringLiteral("       r.id_integracao_recurso, r.ponteiro_integracao datainicial"),
        QStringLiteral("  from korvel_mat.integracao_api api, korvel_mat.integracao_recurso r"),
        QStringLiteral(" where r.id_integracao_api = api.id_integracao_api"),
        QStringLiteral("   and upper(r.nome_recurso) = upper(:nome_recurso)"),
        QStringLiteral("   and api.id_integracao_api = :id_integracao_api")});

    // The token's expiry is kept with the token itself.
    Q_ValidaToken = consulta(this, QStringLiteral("Q_ValidaToken"), {
        QStringLiteral("select api.nome integracao, trim(api.token) token, api.validade_token"),
        QStringLiteral("  from korvel_mat.integracao_api api"),
        QStringLiteral(" where api.id_integracao_api = :id_integracao_api")});

    criaConsultasTrafegus();
}

// The provider Trafegus's trip, vehicle, driver, places and documents.
void TF_IntegracaoMonitoramentoViagens::criaConsultasTrafegus()
{
    // The trip type is '2' as soon as one invoice goes to a state other than its own and '1'
    // otherwise; an invoice with a null state does not count as different. A romaneio with
    // situacao 'C' or without invoices gives no row. The cargo value adds up the romaneio's
    // invoices, nulls as zero, rounded to cents. Binding codigo_empresa as 0 lifts the company
    // filter.
    Q_InserirViagemTrafegus = consulta(this, QStringLiteral("Q_InserirViagemTrafegus"), {
        QStringLiteral("select r.sequencial_romaneio viag_codigo_externo,"),
        QStringLiteral("       case when exists (select 1 from korvel_mat.nota_saida n2"),
        QStringLiteral("                          where n2.sequencial_romaneio = r.sequencial_romaneio and n2.uf_dest <> n2.uf)"),
        QStringLiteral("            then '2' else '1' end viag_ttra_codigo,"),
        QStringLiteral("       pa.codigo_pgr_padrao viag_pgpg_codigo,"),
        QStringLiteral("       t.cgc documento_transportador, t.razao_social, t.id_entidade,"),
        QStringLiteral("       (select round(sum(nvl(n3.valor_total, 0)), 2) from korvel_mat.nota_saida n3"),
        QStringLiteral("         where n3.sequencial_romaneio = r.sequencial_romaneio) viag_valor_carga"),
        QStringLiteral("  from korvel_ven.romaneio r, korvel_ven.transportadora t, korvel_ven.parametros pa"),
        QStringLiteral(" where t.sequencial_transportadora = r.sequencial_transportadora"),
        QStringLiteral("   and pa.codigo_empresa (+) = r.codigo_empresa"),
        QStringLiteral("   and nvl(r.situacao, 'A') <> 'C'"),
        QStringLiteral("   and exists (select 1 from korvel_mat.nota_saida n where n.sequencial_romaneio = r.sequencial_romaneio)"),
        QStringLiteral("   and r.sequencial_romaneio = :sequencial_romaneio"),
        QStringLiteral("   and (r.codigo_empresa = :codigo_empresa or :codigo_empresa = 0)")});

    Q_VeiculoTrafegus = consulta(this, QStringLiteral("Q_VeiculoTrafegus"), {
        QStringLiteral("select e.numero_placa placa, e.uf_placa"),
        QStringLiteral("  from korvel_ven.romaneio r, korvel_fro.equipamento e"),
        QStringLiteral(" where e.codigo_equipamento = r.codigo_veiculo"),
        QStringLiteral("   and r.sequencial_romaneio = :sequencial_romaneio")});

    // Inner joins throughout: a romaneio without a driver, or a driver without an entity record,
    // returns no row rather than a row with blanks.
    Q_MotoristaTrafegus = consulta(this, QStringLiteral("Q_MotoristaTrafegus"), {
        QStringLiteral("select f.nome motorista_nome, en.cpf_cnpj cpf_moto"),
        QStringLiteral("  from korvel_ven.romaneio r, korvel_rh.funcionario f, korvel_ven.entidade en"),
        QStringLiteral(" where f.codigo_funcionario = r.codigo_motorista"),
        QStringLiteral("   and en.id_entidade = f.id_entidade"),
        QStringLiteral("   and r.sequencial_romaneio = :sequencial_romaneio")});

    // The company row supplies the address, while the coordinates come from the client registered
    // with the same cgc. That client is optional: without it the origin still comes back, with
    // null latitude, longitude and client code.
    Q_OrigemEmpresaTrafegus = consulta(this, QStringLiteral("Q_OrigemEmpresaTrafegus"), {
        QStringLiteral("select e.nome_fantasia, e.endereco, e.cep, e.numero, e.bairro, e.cidade, e.uf,"),
        QStringLiteral("       c.latitude refe_latitude, c.longitude refe_longitude, c.codigo_cliente"),
        QStringLiteral("  from korvel_ven.romaneio r, korvel_fis.empresa e, korvel_fin.cliente c"),
        QStringLiteral(" where e.codigo_empresa = r.codigo_empresa"),
        QStringLiteral("   and c.cgc (+) = e.cgc"),
        QStringLiteral("   and r.sequencial_romaneio = :sequencial_romaneio")});

    // The delivery places: the client, or the one the goods are sent to, with the order's own
    // delivery place in place of the client's address when it has one; places abroad are left out.
    const QStringList entregas = {
        QStringLiteral("  from (select c.codigo_cliente, p.ordem_carregamento,"),
        QStringLiteral("               substr(translate(c.nome_fantazia, 'ÇÃÕ', 'CAO'), 1, 30) nome_fantasia,"),
        QStringLiteral("               trim(translate(decode(le.sequencial_local_entrega, null, c.endereco, le.endereco), 'ÇÃÕ', 'CAO')) rua,"),
        QStringLiteral("               trim(decode(le.sequencial_local_entrega, null, c.numero, le.numero)) numero,"),
        QStringLiteral("               decode(le.sequencial_local_entrega, null, c.cidade, le.cidade) municipio,"),
        QStringLiteral("               decode(le.sequencial_local_entrega, null, c.bairro, le.bairro) bairro,"),
        QStringLiteral("               decode(le.sequencial_local_entrega, null, c.uf, le.uf) estado,"),
        QStringLiteral("               decode(le.sequencial_local_entrega, null, c.cep, le.cep) cep,"),
        QStringLiteral("               decode(le.sequencial_local_entrega, null, c.latitude, le.latitude) latitude,"),
        QStringLiteral("               decode(le.sequencial_local_entrega, null, c.longitude, le.longitude) longitude,"),
        QStringLiteral("               decode(le.sequencial_local_entrega, null, c.id_cidade, le.id_cidade) id_cidade,"),
        QStringLiteral("               substr(replace(replace(replace(c.cgc, '.', ''), '/', ''), '-', ''), 1, 14) cnpj"),
        QStringLiteral("          from korvel_ven.pedido p, korvel_fin.cliente c, korvel_fin.local_entrega le"),
        QStringLiteral("         where p.sequencial_romaneio = :sequencial_romaneio"),
        QStringLiteral("           and c.codigo_cliente = nvl(p.codigo_cliente_remessa, p.codigo_cliente)"),
        QStringLiteral("           and le.sequencial_local_entrega (+) = p.sequencial_local_entrega) d,"),
        QStringLiteral("       korvel_fin.cidade ci"),
        QStringLiteral(" where ci.id_cidade (+) = d.id_cidade"),
        QStringLiteral("   and nvl(d.estado, ' ') <> 'EX'")};
    // The street is cut so that street, comma and number fit in 50 characters. With a street of 48
    // and a number of 4, 48 + 1 + 4 is 53, so the street keeps 49 - 4 = 45 characters and the
    // result is 45 + 1 + 4 = 50. Cutting the joined text instead would lose the end of the number.
    QStringList locais = {
        QStringLiteral("select distinct d.codigo_cliente, d.ordem_carregamento, d.nome_fantasia,"),
        QStringLiteral("       case when length(d.rua) + 1 + nvl(length(d.numero), 0) > 50"),
        QStringLiteral("            then substr(d.rua, 1, 49 - nvl(length(d.numero), 0)) else d.rua end || ',' || d.numero endereco,"),
        QStringLiteral("       d.numero, substr(d.municipio, 1, 30) municipio, substr(d.bairro, 1, 30) bairro, d.estado,"),
        QStringLiteral("       korvel.so_numero(d.cep) cep, substr(d.latitude, 1, 10) latitude, substr(d.longitude, 1, 10) longitude,"),
        QStringLiteral("       d.cnpj, ci.codigo_municipio_ibge")};
    // The shared text supplies FROM and WHERE for this query and the next one, so its column names
    // must suit both select lists. With select distinct, Oracle accepts only selected columns in
    // the order by, so ordem_carregamento and codigo_cliente have to stay in both lists.
    locais << entregas << QStringLiteral(" order by d.ordem_carregamento, d.codigo_cliente");
    Q_LocalEntregaTrafegus = consulta(this, QStringLiteral("Q_LocalEntregaTrafegus"), locais);

    // Here the street and its number stay in separate columns, the street uncut, unlike the list
    // above.
    QStringList ultima = {
        QStringLiteral("select * from ("),
        QStringLiteral("select distinct d.codigo_cliente, d.ordem_carregamento, d.nome_fantasia, d.rua endereco,"),
        QStringLiteral("       d.numero, substr(d.municipio, 1, 30) municipio, substr(d.bairro, 1, 30) bairro, d.estado,"),
        QStringLiteral("       korvel.so_numero(d.cep) cep, substr(d.latitude, 1, 10) latitude, substr(d.longitude, 1, 10) longitude,"),
        QStringLiteral("       d.cnpj, ci.codigo_municipio_ibge")};
    // The row limit sits outside the ordered subquery because Oracle numbers rows before sorting
    // them; inside, it would keep an arbitrary row. What remains is the place with the lowest
    // ordem_carregamento, and nulls sort last.
    ultima << entregas << QStringLiteral(" order by d.ordem_carregamento, d.codigo_cliente) where rownum <= 1");
    Q_ClienteUltimaEntregaTrafegus = consulta(this, QStringLiteral("Q_ClienteUltimaEntregaTrafegus"), ultima);

    // The path from invoice to transport document goes through the trip's order rows, so one
    // document carrying several invoices of the client would appear several times; distinct
    // reduces it to one. Only documents with situacao 'A' count, and a company bound as 0 means
    // all companies.
    Q_ConhecimentosTrafegus = consulta(this, QStringLiteral("Q_ConhecimentosTrafegus"), {
        QStringLiteral("select distinct ct.numero_documento, ct.valor_prestacao_servico_total, ct.id_cte"),
        QStringLiteral("  from korvel_fis.cte ct, korvel_fis.cte_viagem v, korvel_fis.cte_viagem_pedido vp, korvel_mat.nota_saida n"),
        QStringLiteral(" where v.id_cte = ct.id_cte"),
        QStringLiteral("   and vp.id_cte_viagem = v.id_cte_viagem"),
        QStringLiteral("   and n.sequencial_nota_saida = vp.sequencial_nota_saida"),
        QStringLiteral("   and ct.situacao = 'A'"),
        QStringLiteral("   and n.sequencial_romaneio = :sequencial_romaneio"),
        QStringLiteral("   and n.codigo_cliente = :codigo_cliente"),
        QStringLiteral("   and (n.codigo_empresa = :codigo_empresa or :codigo_empresa = 0)"),
        QStringLiteral(" order by ct.id_cte")});

    // Takes the first document by ordem_carregamento, then by id. The order is outer joined, so an
    // invoice without one stays a candidate but sorts after those that have a loading position.
    // The limit is again applied outside the sorted subquery.
    Q_ConhecimentoUltimaEntregaTrafegus = consulta(this, QStringLiteral("Q_ConhecimentoUltimaEntregaTrafegus"), {
        QStringLiteral("select * from ("),
        QStringLiteral("select ct.numero_documento, ct.valor_prestacao_servico_total, ct.id_cte"),
        QStringLiteral("  from korvel_fis.cte ct, korvel_fis.cte_viagem v, korvel_fis.cte_viagem_pedido vp, korvel_mat.nota_saida n,"),
        QStringLiteral("       korvel_nfe.nota_fiscal nf, korvel_ven.pedido p"),
        QStringLiteral(" where v.id_cte = ct.id_cte"),
        QStringLiteral("   and vp.id_cte_viagem = v.id_cte_viagem"),
        QStringLiteral("   and n.sequencial_nota_saida = vp.sequencial_nota_saida"),
        QStringLiteral("   and nf.id_nota_fiscal = n.id_nota_fiscal"),
        QStringLiteral("   and p.sequencial_pedido (+) = n.sequencial_pedido"),
        QStringLiteral("   and ct.situacao = 'A'"),
        QStringLiteral("   and n.sequencial_romaneio = :sequencial_romaneio"),
        QStringLiteral("   and (n.codigo_empresa = :codigo_empresa or :codigo_empresa = 0)"),
        QStringLiteral(" order by p.ordem_carregamento, ct.id_cte) where rownum <= 1")});

    // Lists the invoices of one transport document. It is also filtered by romaneio, because the
    // document's rows alone would not exclude invoices that belong to a different one.
    Q_NFeConhecimentosTrafegus = consulta(this, QStringLiteral("Q_NFeConhecimentosTrafegus"), {
        QStringLiteral("select nf.numero_documento vnfi_numero, n.sequencial_pedido vnfi_pedido, nf.valor_total vnfi_valor"),
        QStringLiteral("  from korvel_fis.cte_viagem v, korvel_fis.cte_viagem_pedido vp, korvel_mat.nota_saida n, korvel_nfe.nota_fiscal nf"),
        QStringLiteral(" where v.id_cte = :id_cte"),
        QStringLiteral("   and vp.id_cte_viagem = v.id_cte_viagem"),
        QStringLiteral("   and n.sequencial_nota_saida = vp.sequencial_nota_saida"),
        QStringLiteral("   and nf.id_nota_fiscal = n.id_nota_fiscal"),
        QStringLiteral("   and n.sequencial_romaneio = :sequencial_romaneio"),
        QStringLiteral("   and (n.codigo_empresa = :codigo_empresa or :codigo_empresa = 0)"),
        QStringLiteral(" order by nf.numero_documento")});
}

// Before the parameters are opened, or for a company without a parameter row, the result is an
// empty text. No comparison with a letter then matches, so the operations fall through without
// calling a provider's steps.
QString TF_IntegracaoMonitoramentoViagens::layout() const
{
    return Q_Parametros->Active() && !Q_Parametros->IsEmpty()
               ? Q_Parametros->FieldByName(QStringLiteral("layout_integracao"))->AsString().trimmed()
               : QString();
}

// The number is held as a double and converted to an integer first: QString::number on the double
// would write 1234567 as 1.23457e+06, which would be useless as a log key.
QString TF_IntegracaoMonitoramentoViagens::romaneioTexto() const
{
    return QString::number(qint64(vSequencialRomaneio));
}

void TF_IntegracaoMonitoramentoViagens::FormShow(QObject*)
{
    // The parameters must be opened before the romaneio is loaded, since CarregaDadosRomaneio asks
    // layout() for the letter. The query is closed first so that a form shown again for another
    // company does not keep the old row.
    Q_Parametros->Close();
    Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))->SetAsInteger(vCodigoEmpresa);
    Q_Parametros->Open();
    const QString letra = layout();
    auto idApi = [this](const char* campo) { return int(Q_Parametros->FieldByName(QLatin1String(campo))->AsInteger()); };
    // The letter picks both the API id used by the later calls and the caption. A letter outside
    // these four changes neither, so vIdApi keeps the value it had.
    if (letra == QLatin1String("P")) {
        vIdApi = idApi("id_api_carga_pathfind");
        SetCaption(kTituloBase + QStringLiteral(" - PathFind"));
    } else if (letra == QLatin1String("T")) {
        vIdApi = idApi("id_api_carga_trafegus");
        SetCaption(kTituloBase + QStringLiteral(" - Trafegus"));
    } else if (letra == QLatin1String("X")) {
        vIdApi = idApi("id_api_ravex");
        SetCaption(kTituloBase + QStringLiteral(" - Ravex"));
    } else if (letra == QLatin1String("A")) {
        vIdApi = idApi("id_api_apisul");
        SetCaption(kTituloBase + QStringLiteral(" - ApisulLog"));
    }
    CarregaDadosRomaneio(vSequencialRomaneio, vCodigoEmpresa);
}

// Opens the romaneio and fills the header from its first row, which is enough because the
// romaneio's columns are the same in each. For layout T it also opens the queries that the send
// will need.
void TF_IntegracaoMonitoramentoViagens::CarregaDadosRomaneio(double ARomaneio, int AEmpresa)
{
    auto abre = [&](TQuery* q) {
        q->Close();
        q->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(AEmpresa);
        q->ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsFloat(ARomaneio);
        q->Open();
    };
    abre(Q_Romaneio);
    const QString letra = layout();
    const bool vazio = Q_Romaneio->IsEmpty();
    // With no row each field gives an empty text, so the header is blanked instead of still
    // showing the romaneio loaded before.
    auto campo = [&](const char* nome) { return vazio ? QString() : Q_Romaneio->FieldByName(QLatin1String(nome))->AsString(); };
    edtRomaneio->SetCaption(campo("sequencial_romaneio"));
    // The code shown beside the driver's name depends on the provider: the employee code for
    // layout P and the entity id for the others.
    edtCodigoTransportador->SetCaption(letra == QLatin1String("P") ? campo("codigo_motorista") : campo("id_entidade_motorista"));
    edtNomeTransportador->SetCaption(campo("nome"));
    edtPlaca->SetCaption(campo("placa_veiculo"));
    // OperacaoEnvia checks that the helper query is open before reading it; if it were not opened
    // here, the helper step would be skipped without a message.
    if (letra == QLatin1String("T")) {
        abre(Q_BuscaAjudanteRomaneio);
        abre(Q_InserirViagemTrafegus);
    }
}

// A line goes to one place only: the manager's log while its window is visible, otherwise the
// form's box. Any colour but black is also written in bold.
void TF_IntegracaoMonitoramentoViagens::exibirLog(const QString& texto, const QColor& cor)
{
    if (logGerenciador && logGerenciador->Visivel()) {
        logGerenciador->exibirLog(texto, cor);
        return;
    }
    memoRetorno->AppendColored(texto, cor, cor != kPreto);
    // The action is still running inside a click handler, so without the repaint and the event
    // processing the lines would all appear together at the end. Other pending events are handled
    // at this point too.
    memoRetorno->repaint();
    ProcessMessages();
}

void TF_IntegracaoMonitoramentoViagens::memoRetornoPropertiesChange(QObject*)
{
}

// --- validation ------------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::ValidaParametrizacao(const QString& ALayout, double)
{
    // The status is read again from the database for each validation, since an earlier action may
    // have changed it. The query stays open afterwards, and statusLido reads the same row when the
    // operations choose their next step.
    Q_ValidaStatusRomaneio->Close();
    Q_ValidaStatusRomaneio->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(vCodigoEmpresa);
    Q_ValidaStatusRomaneio->ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsFloat(vSequencialRomaneio);
    Q_ValidaStatusRomaneio->Open();
    const QString status = statusLido();
    // These compare the whole text that iniciaAcao stored. 'Envia Carga', 'Envia Pedido',
    // 'Processa Retorno' and 'Cancela Rota' match none of the three, so the status rules do not
    // hold those actions back; only the configuration tests and, for layout P, the order tests do.
    const bool envia = actionButton == QLatin1String("Envia");
    const bool resolve = actionButton == QLatin1String("Resolve");
    const bool cancela = actionButton == QLatin1String("Cancela");
    // A company with no parameter row counts as not configured, so it gets the same message as one
    // whose column is null.
    auto nulo = [this](const char* campo) {
        return Q_Parametros->IsEmpty() || Q_Parametros->FieldByName(QLatin1String(campo))->IsNull();
    };
    bool resultado = true;
    // Records a failure without leaving the method, so one validation can write several lines:
    // with layout T, no API id, status '1' and Envia, both the configuration message and the one
    // about the scheduled trip appear. vErro is set as well, for the callers that test it between
    // steps.
    auto falha = [&](const QString& texto) {
        exibirLog(texto, kVermelho);
        vErro = true;
        resultado = false;
    };

    // For layout P a trip can only be cancelled once released, which is status '3'. In layout T
    // the same '3' means already cancelled and is what blocks the cancellation, so the two rules
    // cannot be merged.
    if (ALayout == QLatin1String("P")) {
        if (nulo("id_api_carga_pathfind"))
            falha(kApiNaoParametrizada);
        else if (cancela && status != QLatin1String("3"))
            falha(QStringLiteral("Atenção viagem não liberada!"));
    }
    if (ALayout == QLatin1String("X") && nulo("id_api_ravex"))
        falha(kApiNaoParametrizada);
    if (ALayout == QLatin1String("T")) {
        if (nulo("id_api_carga_trafegus"))
            falha(kApiNaoParametrizada);
        else if (nulo("codigo_pgr_padrao"))
            falha(QStringLiteral("Atenção, Código PGR Padrão para comunicação com sistema de monitoramento não parametrizada. "
                                 "Verifique nos Parâmetros Comerciais, aba Sistema Monitoramento"));
        if (status == QLatin1String("1") && envia)
            falha(QStringLiteral("Atenção Viagem Agendada, utilize a opção resolve!"));
        if (status == QLatin1String("3") && cancela)
            falha(QStringLiteral("Atenção, Viagem Cancelada"));
    }
    // The digits mean different things per provider: '2' is being released in layout P and sent in
    // T, '3' is released in P and cancelled in T. Hence the separate messages. Other letters get
    // only the rule for '0', and X is exempt from all of them.
    if (ALayout != QLatin1String("X")) {
        const bool p = ALayout == QLatin1String("P");
        const bool t = ALayout == QLatin1String("T");
        if (status == QLatin1String("0") && resolve)
            falha(QStringLiteral("Atenção, viagem não enviada, utilize o botão Envia"));
        if (status == QLatin1String("3") && (envia || resolve)) {
            if (p)
                falha(QStringLiteral("Viagem Liberada"));
            else if (t)
                falha(QStringLiteral("Atenção Viagem Cancelada"));
        }
        if (status == QLatin1String("2") && envia) {
            if (p)
                falha(QStringLiteral("Viagem em Liberação, utilize a opção Resolve"));
            else if (t)
                falha(QStringLiteral("Atenção Viagem Enviada!"));
        }
    }
    // The order checks below apply to layout P only, and only when nothing has failed so far, so
    // they do not add messages to an action that is already refused.
    if (ALayout != QLatin1String("P") || !resultado)
        return resultado;

    Q_ValidaRotaIdRomaneio->Close();
    Q_ValidaRotaIdRomaneio->ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsFloat(vSequencialRomaneio);
    Q_ValidaRotaIdRomaneio->Open();
    // One order without a route id is enough to refuse the action. The message names only the
    // first by number; after it is corrected, the next attempt names the next one.
    if (!Q_ValidaRotaIdRomaneio->IsEmpty()) {
        falha(QStringLiteral("Atenção, pedido ") + Q_ValidaRotaIdRomaneio->FieldByName(QStringLiteral("sequencial_pedido"))->AsString()
              + QStringLiteral(" não possui id de monitoramento informado "));
        return resultado;
    }
    // Unlike the route id, which each order must have, a point of interest on a single order of
    // the romaneio satisfies this test.
    Q_ValidaRotaMonitoramentoPOI->Close();
    Q_ValidaRotaMonitoramentoPOI->ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsFloat(vSequencialRomaneio);
    Q_ValidaRotaMonitoramentoPOI->Open();
    // No order is left to name here: the message names the romaneio instead.
    if (Q_ValidaRotaMonitoramentoPOI->IsEmpty())
        falha(QStringLiteral("Atenção, nenhum pedido do romaneio ") + romaneioTexto()
              + QStringLiteral(" possui poi de monitoramento informado "));
    return resultado;
}

// Relies on ValidaParametrizacao having opened the query in the same action. A romaneio that is
// not found reads as '0', not sent yet.
QString TF_IntegracaoMonitoramentoViagens::statusLido() const
{
    return Q_ValidaStatusRomaneio->IsEmpty()
               ? QStringLiteral("0")
               : Q_ValidaStatusRomaneio->FieldByName(QStringLiteral("status_monitoramento"))->AsString().trimmed();
}

// --- dispatch --------------------------------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::OperacaoEnvia(const QString& ALayout, QString&, double AIdApi)
{
    vViagemFaturada = false;
    vErro = false;
    // Layout A skips ValidaParametrizacao, authenticates with its own resource name and hands over
    // to its button's handler. The return keeps it away from the steps below.
    if (ALayout == QLatin1String("A")) {
        if (Autenticacao(QStringLiteral("SMP"), AIdApi))
            btnApisulEnvia->Click();
        return;
    }
    if (!ValidaParametrizacao(ALayout, AIdApi))
        return;
    if (vErro || !Autenticacao(QStringLiteral("Authenticate"), AIdApi))
        return;
    // For layout X this single call carries on with the whole send. ValidaParametrizacao checks
    // only its API id and applies no status rule, so a repeated send is not stopped there.
    if (ALayout == QLatin1String("X")) {
        sequenciaViagemFaturada(AIdApi);
        return;
    }
    // The release is requested only after the loading has been confirmed; a confirmation that
    // returns false ends the action here.
    if (ALayout == QLatin1String("P")) {
        exibirLog(QStringLiteral("Integração Monitoramento de Viagens.."), kPreto);
        if (ConfirmarCarregamento(QStringLiteral("confirmarCarregamento"), AIdApi))
            LiberarViagem(QStringLiteral("consultarliberacaoViagem"), AIdApi);
        return;
    }
    if (ALayout != QLatin1String("T"))
        return;
    // From here layout T is a chain: vehicle, driver, helper, carrier, trip insertion, trip
    // update. Each step runs only if the one before returned true and vErro is still false, so a
    // refused vehicle means that no trip is inserted.
    bool ok = BuscarVeiculoTrafegus(QStringLiteral("BuscarVeiculo"), AIdApi);
    if (ok && !vErro)
        ok = BuscarMotorista(QStringLiteral("BuscarMotorista"), AIdApi);
    // The helper is looked up only when the romaneio has one. Without one the step is skipped and
    // ok stays true, so the chain goes on to the carrier.
    if (ok && !vErro && Q_BuscaAjudanteRomaneio->Active() && !Q_BuscaAjudanteRomaneio->IsEmpty()
        && Q_BuscaAjudanteRomaneio->FieldByName(QStringLiteral("possui_entregador"))->AsInteger() == 1)
        ok = BuscarAjudante(QStringLiteral("BuscarAjudante"), AIdApi);
    if (ok && !vErro)
        ok = BuscarTransportador(QStringLiteral("BuscarTransportador"), AIdApi);
    if (ok && !vErro)
        ok = InserirViagem(QStringLiteral("InserirViagem"), AIdApi);
    if (ok && !vErro)
        AtualizarViagem(QStringLiteral("AtualizarViagem"), AIdApi);
}

void TF_IntegracaoMonitoramentoViagens::OperacaoResolve(const QString& ALayout, QString&, double AIdApi)
{
    if (ALayout == QLatin1String("A")) {
        if (Autenticacao(QStringLiteral("SMP"), AIdApi))
            btnApisulBusca->Click();
        return;
    }
    if (!ValidaParametrizacao(ALayout, AIdApi) || !Autenticacao(QStringLiteral("Authenticate"), AIdApi))
        return;
    // Resolve resumes from the stored status. In layout P, '1' asks for the release and '2' asks
    // how a pending release stands; in layout T, '1' repeats the update that follows the
    // insertion. Other combinations end after the authentication.
    const QString status = statusLido();
    if (ALayout == QLatin1String("P")) {
        if (status == QLatin1String("1"))
            LiberarViagem(QStringLiteral("liberarViagem"), AIdApi);
        else if (status == QLatin1String("2"))
            ConsultarLiberacaoViagem(QStringLiteral("consultaliberacaoViagem"), AIdApi);
    } else if (ALayout == QLatin1String("T") && status == QLatin1String("1")) {
        AtualizarViagem(QStringLiteral("AtualizarViagem"), AIdApi);
    }
}

void TF_IntegracaoMonitoramentoViagens::OperacaoCancela(const QString& ALayout, QString&, double AIdApi)
{
    if (ALayout == QLatin1String("A")) {
        if (Autenticacao(QStringLiteral("SMP"), AIdApi))
            btnApisulCancela->Click();
        return;
    }
    if (!ValidaParametrizacao(ALayout, AIdApi))
        return;
    if (vErro || !Autenticacao(QStringLiteral("Authenticate"), AIdApi))
        return;
    // In layout P the status is already known to be '3', since the validation refuses any other.
    // Layout T cancels from '1' or '2': '3' was refused with a message, while '0' ends here
    // without one. Layout X cancels whatever the status.
    const QString status = statusLido();
    if (ALayout == QLatin1String("X"))
        cancelarViagemFaturada(QStringLiteral("cancelarViagemFaturada"), AIdApi);
    else if (ALayout == QLatin1String("P"))
        ReverterLiberacaoViagem(QStringLiteral("reverterliberacaoViagem"), AIdApi);
    else if (ALayout == QLatin1String("T") && (status == QLatin1String("1") || status == QLatin1String("2")))
        CancelarViagem(QStringLiteral("cancelarViagem"), AIdApi);
}

// The load, order and route actions belong to the routing provider; they validate and
// authenticate whatever the letter.
void TF_IntegracaoMonitoramentoViagens::OperacaoEnviaCarga(const QString& ALayout, QString&, double AIdApi)
{
    // The && matters: the provider is contacted only after the validation passes, and the sequence
    // starts only after the authentication succeeds.
    if (ValidaParametrizacao(ALayout, AIdApi) && Autenticacao(QStringLiteral("Authenticate"), AIdApi))
        sequenciaVeiculo(AIdApi);
}

void TF_IntegracaoMonitoramentoViagens::OperacaoEnviaPedido(const QString& ALayout, QString&, double AIdApi)
{
    if (ValidaParametrizacao(ALayout, AIdApi) && Autenticacao(QStringLiteral("Authenticate"), AIdApi))
        sequenciaPedidos(AIdApi);
}

void TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorRetorno(const QString& ALayout, QString&, double AIdApi)
{
    if (ValidaParametrizacao(ALayout, AIdApi) && Autenticacao(QStringLiteral("Authenticate"), AIdApi))
        obterRotas(QStringLiteral("obterRotas"), AIdApi);
}

void TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaRotas(const QString& ALayout, QString&, double AIdApi)
{
    if (ValidaParametrizacao(ALayout, AIdApi) && Autenticacao(QStringLiteral("Authenticate"), AIdApi))
        cancelarRota(QStringLiteral("cancelarRota"), AIdApi);
}

void TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaPedidos(const QString&, QString&, double)
{
}

// --- button handlers -------------------------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::iniciaAcao(const QString& acao)
{
    // Every action starts clean: nothing a previous action left can stop it or be logged with it.
    actionButton = acao;
    vRecurso.clear();
    vJsonEnvio.clear();
    vJsonRetorno.clear();
    vIdentificador.clear();
    vMsgRetorno.clear();
    vStatusCode = 0;
    vErro = false;
    vViagemFaturada = false;
    // textoFalhaEnvio judges by this value before it looks at the exception. Left over from an
    // earlier action, a 403 would make an unrelated error read as a blocked Internet access.
    ultimoStatus_ = 0;
}

// The last HTTP status decides first, and the exception's own text is used only when the status
// explains nothing. A 404 is taken as a wrong URL only when the caller asks for it, which only the
// Envia button does.
QString TF_IntegracaoMonitoramentoViagens::textoFalhaEnvio(const std::exception& e, bool testa404) const
{
    if ((testa404 && ultimoStatus_ == 404) || ultimoStatus_ == 400)
        return QStringLiteral("Falha de Comunicação, verifique a URL no Cadastro de API");
    if (ultimoStatus_ == 403)
        return QStringLiteral("Falha de Comunicação, verifique as regras de Acesso a Internet");
    if (ultimoStatus_ == 401)
        return QStringLiteral("Acesso não Autorizado, verifique as Credenciais no Cadastro de API");
    // An abort carries no message for the user, so the text stays empty. It is reached only when
    // none of the statuses above applied: an abort after a 401 still gives the credentials text.
    if (dynamic_cast<const korvel::EAbort*>(&e))
        return QString();
    return QString::fromUtf8(e.what());
}

// Writes the failure on the screen and in the integration log. With envio the text comes from
// textoFalhaEnvio, in red, and the row goes to vRecurso; without it the exception's own text is
// shown in black and the row goes to the resource whose parameters were opened last.
void TF_IntegracaoMonitoramentoViagens::registraFalhaAcao(const std::exception& e, bool envio, bool testa404)
{
    QString recurso = vRecurso;
    if (envio) {
        vJsonRetorno = textoFalhaEnvio(e, testa404);
        exibirLog(vJsonRetorno, kVermelho);
    } else {
        vJsonRetorno = dynamic_cast<const korvel::EAbort*>(&e) ? QStringLiteral("Operation aborted") : QString::fromUtf8(e.what());
        exibirLog(vJsonRetorno, kPreto);
        // The name has to be read before gravarLogIntegracao, which reopens this query for the
        // resource it is given. With no open row the name is empty.
        recurso = Q_ParametrosIntegracao->Active() && !Q_ParametrosIntegracao->IsEmpty()
                      ? Q_ParametrosIntegracao->FieldByName(QStringLiteral("nome_recurso"))->AsString()
                      : QString();
    }
    // A call that failed on a reply of a success status is still a failure in the log.
    const int status = vStatusCode >= 200 && vStatusCode <= 299 ? 999 : vStatusCode;
    // A 200 whose reply could not be used is passed as 999 and logged as pending; a 404 or a 0,
    // when no reply arrived, goes through unchanged. The entry is always of the inclusion type,
    // whatever the button.
    gravarLogIntegracao(recurso, TTipoOperacao::toInclusao, vIdentificador, vJsonRetorno, vJsonEnvio, romaneioTexto(), status,
                        vIdApi);
}

// The common path of the seven actions. The state is reset before the try, so what a failure logs
// belongs to this action only. korvel::Exception is handled here, while other exception types go
// on to the caller.
void TF_IntegracaoMonitoramentoViagens::executaAcao(const QString& acao, TOperacao operacao, bool envio, bool testa404)
{
    iniciaAcao(acao);
    QString retorno;
    try {
        (this->*operacao)(layout(), retorno, vIdApi);
    } catch (const korvel::Exception& e) {
        registraFalhaAcao(e, envio, testa404);
    }
}

void TF_IntegracaoMonitoramentoViagens::btn_EnviaClick(QObject*)
{
    executaAcao(QStringLiteral("Envia"), &TF_IntegracaoMonitoramentoViagens::OperacaoEnvia, true, true);
}

void TF_IntegracaoMonitoramentoViagens::btnEnviaCargaClick(QObject*)
{
    executaAcao(QStringLiteral("Envia Carga"), &TF_IntegracaoMonitoramentoViagens::OperacaoEnviaCarga, true, false);
}

void TF_IntegracaoMonitoramentoViagens::btnCorrigeClick(QObject*)
{
    executaAcao(QStringLiteral("Resolve"), &TF_IntegracaoMonitoramentoViagens::OperacaoResolve, false, false);
}

void TF_IntegracaoMonitoramentoViagens::btnCancelaClick(QObject*)
{
    // The question comes before executaAcao, so answering No leaves the state of the previous
    // action untouched and writes nothing to the log.
    if (MessageDlg(QStringLiteral("Atenção! Confirma o cancelamento?!"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    executaAcao(QStringLiteral("Cancela"), &TF_IntegracaoMonitoramentoViagens::OperacaoCancela, false, false);
}

void TF_IntegracaoMonitoramentoViagens::btnEnviaPedidosClick(QObject*)
{
    // The text stored here is 'Envia Pedido', which is not equal to 'Envia'; changing it to that
    // would subject this action to the status rules of the trip send.
    executaAcao(QStringLiteral("Envia Pedido"), &TF_IntegracaoMonitoramentoViagens::OperacaoEnviaPedido, false, false);
}

void TF_IntegracaoMonitoramentoViagens::btnProcessaRetornoClick(QObject*)
{
    executaAcao(QStringLiteral("Processa Retorno"), &TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorRetorno, false, false);
}

void TF_IntegracaoMonitoramentoViagens::btnCancelaRotaClick(QObject*)
{
    executaAcao(QStringLiteral("Cancela Rota"), &TF_IntegracaoMonitoramentoViagens::OperacaoRoteirizadorCancelaRotas, false, false);
}

// --- log writer and small routines -----------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::gravarLogIntegracao(const QString& ARecurso, TTipoOperacao ATipo,
                                                            const QString& AIdentificador, const QString& ARetorno,
                                                            const QString& AEnvio, const QString& AChave, int AStatusCode,
                                                            double AIdApi)
{
    // Writes one log row for a call and then moves the resource's pointer. The status is
    // translated into a situation text and a flag, and the resource name is resolved to its id,
    // which both statements need.
    const QString identificador = Integracao_Console::IdentificadorLog(AIdentificador, ATipo);
    Integracao_Console::TSituacaoChamada estado = Integracao_Console::SituacaoDoStatus(AStatusCode);
    // The form's own failures (configuration, a reply that failed its test) carry 999.
    if (AStatusCode == 999)
        estado.situacao = QStringLiteral("Integração Pendente (Falha)");
    const QString situacao = estado.situacao;
    const int resolve = estado.resolveIntegracao;

    // This reopens the shared parameters query, so after logging it holds the row of the logged
    // resource. Code that needs the address or credentials of another resource has to call
    // abreRecurso again. A resource not registered for this API yields no row, and the method then
    // returns without logging anything.
    abreRecurso(ARecurso, AIdApi);
    if (Q_ParametrosIntegracao->IsEmpty())
        return;
    const Variant idRecurso = Q_ParametrosIntegracao->FieldByName(QStringLiteral("id_integracao_recurso"))->Value();
    // One instant serves both the log row and the pointer below, so the two agree.
    const korvel::TDateTime agora = Now();
    // In layout T the message column takes the text kept in vMsgRetorno; in the others it repeats
    // the reply. The reply column holds ARetorno in either case.
    const QString mensagem = layout() == QLatin1String("T") ? vMsgRetorno : ARetorno;

    // The whole reply is kept and the row carries a real date.
    Integracao_Console::InsereLogIntegracao(kDataBase, {Sequence(QStringLiteral("KORVEL_MAT.SQ_INTEGRACAO_LOG")), idRecurso.AsFloat(), agora,
                                                        identificador, AChave, situacao, AEnvio, ARetorno, mensagem, resolve});

    // When the name passed is exactly obterRotas, the call is logged but its pointer is not moved
    // here. The comparison is case-sensitive, unlike the lookup in abreRecurso.
    if (ARecurso.compare(QLatin1String("obterRotas"), Qt::CaseSensitive) == 0)
        return;
    TQuery carimbo(nullptr);
    carimbo.SetDatabaseName(kDataBase);
    carimbo.SQL().Add(QStringLiteral("update korvel_mat.integracao_recurso"));
    carimbo.SQL().Add(QStringLiteral("   set ponteiro_integracao = :ponteiro_integracao"));
    carimbo.SQL().Add(QStringLiteral(" where id_integracao_recurso = :id_integracao_recurso"));
    carimbo.ParamByName(QStringLiteral("ponteiro_integracao"))->SetAsString(Integracao_Console::TextoPonteiro(agora));
    carimbo.ParamByName(QStringLiteral("id_integracao_recurso"))->SetValue(idRecurso);
    carimbo.ExecSQL();
}

// The resource is found by name within one API, so the same name may exist under several. Nothing
// is reported when there is no match; the caller has to test IsEmpty.
void TF_IntegracaoMonitoramentoViagens::abreRecurso(const QString& ARecurso, double AIdApi)
{
    Q_ParametrosIntegracao->Close();
    Q_ParametrosIntegracao->ParamByName(QStringLiteral("id_integracao_api"))->SetAsFloat(AIdApi);
    Q_ParametrosIntegracao->ParamByName(QStringLiteral("nome_recurso"))->SetAsString(ARecurso);
    Q_ParametrosIntegracao->Open();
}

// The name is written into the statement because a bind variable cannot stand for a sequence. Each
// call consumes a number, even if the row it was meant for is never written.
double TF_IntegracaoMonitoramentoViagens::Sequence(const QString& ASequence)
{
    try {
        TQuery q(nullptr);
        q.SetDatabaseName(kDataBase);
        q.SQL().Add(QStringLiteral("SELECT ") + ASequence.trimmed() + QStringLiteral(".NEXTVAL SEQUENCIAL FROM DUAL"));
        q.Open();
        return q.FieldByName(QStringLiteral("SEQUENCIAL"))->AsFloat();
    } catch (const std::exception&) {
        // Whatever the cause, the caller gets a korvel::Exception naming the sequence, the type
        // executaAcao handles. The original error's text is not carried along.
        throw korvel::Exception(QStringLiteral("Sequence ") + ASequence + QStringLiteral(" não existe!"));
    }
}

// Returns the code of the active vehicle with this plate. When there is none it does not return:
// it records an inconsistency for the romaneio, commits it, shows the message and aborts, so the
// caller needs no test for a missing vehicle.
int TF_IntegracaoMonitoramentoViagens::BuscaEquipamentoPlaca(const QString& APlaca, int AEmpresa, double ARomaneio)
{
    TQuery q(nullptr);
    q.SetDatabaseName(kDataBase);
    // The vehicle's asset is optional: a plate of equipment with no asset row is still found.
    q.SQL().Add(QStringLiteral("select e.codigo_equipamento"));
    q.SQL().Add(QStringLiteral("  from korvel_fro.equipamento e, korvel_fis.bem b"));
    q.SQL().Add(QStringLiteral(" where e.ativo_inativo = 'A'"));
    q.SQL().Add(QStringLiteral("   and b.id_bem(+) = e.id_bem"));
    // Hyphens and blanks are removed on both sides, so 'ABC-1234' and 'ABC 1234' both compare as
    // 'ABC1234'. Upper and lower case still count as different.
    q.SQL().Add(QStringLiteral("   and replace(replace(e.numero_placa, '-', ''), ' ', '') = replace(replace(:placa, '-', ''), ' ', '')"));
    q.SQL().Add(QStringLiteral(" order by e.codigo_equipamento"));
    q.ParamByName(QStringLiteral("placa"))->SetAsString(APlaca);
    q.Open();
    // If several active vehicles share the plate, the lowest code wins, thanks to the order by.
    if (!q.IsEmpty())
        return int(q.FieldByName(QStringLiteral("codigo_equipamento"))->AsInteger());

    TQuery ins(nullptr);
    ins.SetDatabaseName(kDataBase);
    ins.SQL().Add(QStringLiteral("insert into korvel_ven.retorno_roteirizador_inconsis"));
    ins.SQL().Add(QStringLiteral("  (id_inconsistencia, sequencial_romaneio, descricao_inconsistencia, codigo_empresa, data_importacao,"));
    ins.SQL().Add(QStringLiteral("   sequencial_pedido, placa)"));
    // The order number is a fixed 0, since the inconsistency concerns the vehicle and not a
    // particular order.
    ins.SQL().Add(QStringLiteral("values (:id, :romaneio, :descricao, :empresa, :data, 0, :placa)"));
    ins.ParamByName(QStringLiteral("id"))->SetAsFloat(Sequence(QStringLiteral("KORVEL_VEN.SQ_RETORNO_ROTEIRIZADOR_INCON")));
    ins.ParamByName(QStringLiteral("romaneio"))->SetAsFloat(ARomaneio);
    ins.ParamByName(QStringLiteral("descricao"))->SetAsString(QStringLiteral("Veículo não cadastrado."));
    ins.ParamByName(QStringLiteral("empresa"))->SetAsInteger(AEmpresa);
    // The date comes from the database server, so it does not depend on the workstation's clock.
    ins.ParamByName(QStringLiteral("data"))->SetAsDateTime(U_Rotinas_BD::RetornaDataServidor());
    ins.ParamByName(QStringLiteral("placa"))->SetAsString(APlaca);
    ins.ExecSQL();
    // The commit must come before the abort, otherwise a rollback by a caller would also undo the
    // inconsistency just recorded. It confirms everything pending in that transaction, including
    // what the caller had written before. Outside a transaction there is nothing to confirm.
    korvel::TDatabase* db = korvel::TDatabase::FindDatabase(kDataBase);
    if (db && db->InTransaction())
        db->Commit();
    exibirLog(QStringLiteral("Atenção! Veículo não cadastrado, verifique no console de integração"), kVermelho);
    korvel::Abort();
}

// Returns true when the order fails the check, as do the two methods below, so a caller skips the
// order on true. Here finding a row is the good case, since it proves that the order belongs to
// the company.
bool TF_IntegracaoMonitoramentoViagens::ValidaPedidoEmpresa(const QString&, int AEmpresa, double APedido)
{
    TQuery q(nullptr);
    q.SetDatabaseName(kDataBase);
    q.SQL().Add(QStringLiteral("select 1 from korvel_ven.pedido p where p.sequencial_pedido = :pedido and p.codigo_empresa = :empresa"));
    q.ParamByName(QStringLiteral("pedido"))->SetAsFloat(APedido);
    q.ParamByName(QStringLiteral("empresa"))->SetAsInteger(AEmpresa);
    q.Open();
    if (!q.IsEmpty())
        return false;
    exibirLog(QStringLiteral("Pedido não é da empresa corrente"), kVermelho);
    return true;
}

// The sense is reversed from the method above: a row found means that the order already has a
// romaneio. An order of another company finds no row and gives false here, so only
// ValidaPedidoEmpresa catches that case.
bool TF_IntegracaoMonitoramentoViagens::ValidaPedidoRomaneio(const QString&, int AEmpresa, double APedido)
{
    TQuery q(nullptr);
    q.SetDatabaseName(kDataBase);
    q.SQL().Add(QStringLiteral("select 1 from korvel_ven.pedido p where p.sequencial_pedido = :pedido and p.codigo_empresa = :empresa"));
    q.SQL().Add(QStringLiteral("   and p.sequencial_romaneio is not null"));
    q.ParamByName(QStringLiteral("pedido"))->SetAsFloat(APedido);
    q.ParamByName(QStringLiteral("empresa"))->SetAsInteger(AEmpresa);
    q.Open();
    if (q.IsEmpty())
        return false;
    exibirLog(QStringLiteral("Pedido já está vinculado a um romaneio"), kVermelho);
    return true;
}

// Both 'C' and 'R' are treated as cancelled and give the same message. The romaneio is used only
// in that message and does not take part in the query.
bool TF_IntegracaoMonitoramentoViagens::ValidaPedidoCancelado(const QString&, int AEmpresa, double APedido, double ARomaneio)
{
    TQuery q(nullptr);
    q.SetDatabaseName(kDataBase);
    q.SQL().Add(QStringLiteral("select 1 from korvel_ven.pedido p where p.sequencial_pedido = :pedido and p.codigo_empresa = :empresa"));
    q.SQL().Add(QStringLiteral("   and p.situacao in ('C', 'R')"));
    q.ParamByName(QStringLiteral("pedido"))->SetAsFloat(APedido);
    q.ParamByName(QStringLiteral("empresa"))->SetAsInteger(AEmpresa);
    q.Open();
    if (q.IsEmpty())
        return false;
    // Both numbers arrive as doubles and pass through qint64 so that large ones are written in
    // full and not in exponent form.
    exibirLog(QStringLiteral("O Pedido ") + QString::number(qint64(APedido)) + QStringLiteral(" está cancelado e não será vinculado ao Romaneio ")
                  + QString::number(qint64(ARomaneio)),
              kVermelho);
    return true;
}

} // namespace U_IntegracaoMonitoramentoViagens
