// The trip-monitoring form's risk-management actions (layout A): a romaneio sent to the risk
// manager as an SMP, looked up and cancelled through its SOAP service. The SMP key (number/year)
// and the code of the service's last success message stay on the romaneio; every call leaves a
// row in the console's log.
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "integrations/U_IntegracaoMonitoramentoViagens_Comum.h"

#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "platform/data/query.h"
#include "platform/net/soap.h"
#include "platform/ui/controls.h"
#include "soap/WS_SMP.h"

#include <QRegularExpression>

namespace U_IntegracaoMonitoramentoViagens {

using korvel::TQuery;
using korvel::Variant;
namespace smp = korvel::soap::WS_SMP;
namespace sr = korvel::net::soap;

namespace {

// Marks lines that are neither a success nor a failure: the warnings of an accepted SMP, and the
// notice that a romaneio has none to look up or cancel.
const QColor kAzul(0, 0, 255);
const QString kSemSMP = QStringLiteral("Romaneio não possui SMP, necessita ser enviado");

// Builds a query with dono passed as its owner, so nothing in this file deletes it. Each entry of
// linhas becomes one line of the SQL text. The query is left closed, and its parameters are bound
// just before each opening.
TQuery* consultaApisul(QObject* dono, const QString& nome, const QStringList& linhas)
{
    auto* q = new TQuery(dono);
    q->setObjectName(nome);
    q->SetDatabaseName(kDataBase);
    for (const QString& l : linhas)
        q->SQL().Add(l);
    return q;
}

// The delivery points of the romaneio's orders: the client, or the one the goods are sent to,
// with the order's delivery place in place of the client's address when it has one.
const QStringList kEntregasApisul = {
    QStringLiteral("select d.codigo_cliente, d.sequencial_pedido, d.nome_fantasia,"),
    QStringLiteral("       case when length(d.rua) + 1 + nvl(length(d.numero), 0) > 50"),
    QStringLiteral("            then substr(d.rua, 1, 49 - nvl(length(d.numero), 0)) else d.rua end || ',' || d.numero endereco,"),
    QStringLiteral("       d.numero, substr(d.municipio, 1, 30) municipio, substr(d.bairro, 1, 30) bairro, d.estado,"),
    QStringLiteral("       korvel.so_numero(d.cep) cep, substr(d.latitude, 1, 10) latitude, substr(d.longitude, 1, 10) longitude,"),
    QStringLiteral("       d.cnpj, ci.codigo_municipio_ibge, 'DEMAIS PERCURSOS' projeto, 'DIVERSOS' tipo_carga,"),
    // Each point carries the billed value of its own order.
    QStringLiteral("       (select sum(nvl(v.valor_total_contabil, 0)) from korvel_ven.v_relacao_faturamento v"),
    QStringLiteral("         where v.sequencial_romaneio = :sequencial_romaneio and v.sequencial_pedido = d.sequencial_pedido) valor"),
    QStringLiteral("  from (select c.codigo_cliente, p.sequencial_pedido,"),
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
    QStringLiteral("           and p.codigo_empresa = :codigo_empresa"),
    QStringLiteral("           and c.codigo_cliente = nvl(p.codigo_cliente_remessa, p.codigo_cliente)"),
    QStringLiteral("           and le.sequencial_local_entrega (+) = p.sequencial_local_entrega) d,"),
    QStringLiteral("       korvel_fin.cidade ci"),
    QStringLiteral(" where ci.id_cidade (+) = d.id_cidade"),
    QStringLiteral("   and upper(nvl(d.estado, 'EX')) <> 'EX'")};

// A request's text as it may be stored: the session token's value masked.
QString semToken(const QString& requisicao)
{
    // Matches an element named token with or without a namespace prefix and attributes, and keeps
    // both tags as groups 1 and 2. For example, <ns1:token a="b">123</ns1:token> becomes
    // <ns1:token a="b">*****</ns1:token>. The name must be lower case, and the value must hold no
    // nested tag, because [^<]* stops at the first one. The expression is static, so it is
    // compiled only once.
    static const QRegularExpression token(QStringLiteral(R"((<(?:[\w.-]+:)?token(?:\s[^>]*)?>)[^<]*(</(?:[\w.-]+:)?token>))"));
    QString texto = requisicao;
    return texto.replace(token, QStringLiteral("\\1*****\\2"));
}

// Strict conversion for values kept as text but sent as integers. Surrounding blanks are ignored,
// so " 123 " gives 123, while an empty text, "12a" or a number beyond the int range throws instead
// of quietly becoming 0. The exception quotes the text as received, before trimming.
int inteiro(const QString& texto)
{
    bool ok = false;
    const int valor = texto.trimmed().toInt(&ok);
    if (!ok)
        throw korvel::Exception(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return valor;
}

// Formats one service message; with separador " - " and code 7 it gives "Código: 7 - " followed by
// the message text. indice is not checked here, so callers must keep it below lista.size(), as
// their loops do.
QString mensagens(const smp::ArrayOfRetornoMensagem& lista, const QString& separador, int indice)
{
    const smp::RetornoMensagem2* m = lista[indice];
    return QStringLiteral("Código: ") + QString::number(m->Codigo()) + separador + m->Mensagem();
}

} // namespace

// Sets up what the three button handlers rely on, so it has to run before any of them. It creates
// the SOAP transport whose outgoing text is captured, and five queries that stay closed until a
// send opens them.
void TF_IntegracaoMonitoramentoViagens::criaConsultasApisul()
{
    // rio_ holds the ownership and HTTPRIO is just a plain pointer to the same object. Replacing
    // or resetting rio_ without updating HTTPRIO would leave the latter dangling.
    rio_ = std::make_shared<sr::THTTPRIO>();
    HTTPRIO = rio_.get();
    // The callback captures this, so the form has to outlive any call made through this transport.
    HTTPRIO->OnBeforeExecute = [this](const QByteArray& requisicao) { HTTPRIOBeforeExecute(requisicao); };

    // Both joins are inner: a romaneio whose carrier is not found returns no row at all, not a row
    // with an empty carrier CNPJ.
    Q_RomaneioApisul = consultaApisul(this, QStringLiteral("Q_RomaneioApisul"), {
        QStringLiteral("select r.data_saida, t.cgc transportadora_cnpj, r.observacoes"),
        QStringLiteral("  from korvel_ven.romaneio r, korvel_fis.empresa e, korvel_ven.transportadora t"),
        QStringLiteral(" where e.codigo_empresa = r.codigo_empresa"),
        QStringLiteral("   and t.sequencial_transportadora = r.sequencial_transportadora"),
        QStringLiteral("   and r.codigo_empresa = :codigo_empresa"),
        QStringLiteral("   and r.sequencial_romaneio = :sequencial_romaneio")});

    // Only the vehicle itself is required. Fleet type and carrier are outer joined, so a vehicle
    // missing either still comes back with those fields null. The plate loses its blanks and
    // hyphens, so "ABC-1234" is read as "ABC1234".
    Q_VeiculoApisul = consultaApisul(this, QStringLiteral("Q_VeiculoApisul"), {
        QStringLiteral("select replace(replace(r.placa_veiculo, ' ', ''), '-', '') placa, tf.descricao tipofrota,"),
        QStringLiteral("       t.cgc transportadora_cnpj, e.rastreador, e.id_fabricante, e.id_tipo_comunicacao"),
        QStringLiteral("  from korvel_ven.romaneio r, korvel_fro.equipamento e, korvel_fro.tipo_frota tf, korvel_ven.transportadora t"),
        QStringLiteral(" where e.codigo_equipamento = r.codigo_veiculo"),
        QStringLiteral("   and tf.codigo_tipo (+) = e.codigo_tipo"),
        QStringLiteral("   and t.sequencial_transportadora (+) = r.sequencial_transportadora"),
        QStringLiteral("   and r.codigo_empresa = :codigo_empresa"),
        QStringLiteral("   and r.sequencial_romaneio = :sequencial_romaneio")});

    // tipomotorista is derived from the entity's kind: 2 for 'J', and 1 for anything else, null
    // included. The send passes it on as the type of the driver's document. A driver without a
    // linked entity gives no row.
    Q_MotoristaApisul = consultaApisul(this, QStringLiteral("Q_MotoristaApisul"), {
        QStringLiteral("select f.nome motorista_nome, en.cpf_cnpj cpf_cnpj_moto,"),
        QStringLiteral("       case when en.tipo_entidade = 'J' then 2 else 1 end tipomotorista"),
        QStringLiteral("  from korvel_ven.romaneio r, korvel_rh.funcionario f, korvel_ven.entidade en"),
        QStringLiteral(" where f.codigo_funcionario = r.codigo_motorista"),
        QStringLiteral("   and en.id_entidade = f.id_entidade"),
        QStringLiteral("   and r.codigo_empresa = :codigo_empresa"),
        QStringLiteral("   and r.sequencial_romaneio = :sequencial_romaneio")});

    // The origin, the company itself, first; then the delivery points.
    QStringList locais = {
        QStringLiteral("select * from ("),
        QStringLiteral("select 0 ordem, e.codigo_empresa codigo_cliente, to_number(null) sequencial_pedido,"),
        QStringLiteral("       e.razao_social nome_fantasia, e.endereco, e.numero, e.cidade municipio, to_char(null) bairro,"),
        QStringLiteral("       e.uf estado, e.cep, to_char(null) latitude, to_char(null) longitude, to_char(null) cnpj,"),
        QStringLiteral("       to_char(null) codigo_municipio_ibge, 'DEMAIS PERCURSOS' projeto, 'DIVERSOS' tipo_carga,"),
        QStringLiteral("       to_number(null) valor"),
        QStringLiteral("  from korvel_ven.romaneio r, korvel_fis.empresa e"),
        QStringLiteral(" where e.codigo_empresa = r.codigo_empresa"),
        QStringLiteral("   and r.codigo_empresa = :codigo_empresa"),
        QStringLiteral("   and r.sequencial_romaneio = :sequencial_romaneio"),
        QStringLiteral("union all"),
        QStringLiteral("select 1 ordem, x.* from (")};
    // The two halves of the union match by position, so a column added to kEntregasApisul needs a
    // counterpart of the same type in the origin's select; the typed nulls there exist for that
    // reason. ordem sorts the origin (0) ahead of the deliveries (1), which the send depends on.
    // Deliveries whose state is null or 'EX' are dropped by the shared text. It also limits the
    // address to 50 characters: with a 60-character street and number 1234, the street is cut to
    // 45, then the comma and 4 digits follow.
    locais << kEntregasApisul << QStringLiteral(") x) order by ordem, sequencial_pedido");
    Q_LocalEntregaApisul = consultaApisul(this, QStringLiteral("Q_LocalEntregaApisul"), locais);

    // Wraps the same delivery select and narrows it to one order, so the cargo is drawn from the
    // very rows that produced the points. It therefore needs sequencial_pedido in addition to the
    // two parameters abreApisul binds.
    QStringList carga = {QStringLiteral("select x.projeto, x.tipo_carga from (")};
    carga << kEntregasApisul << QStringLiteral(") x where x.sequencial_pedido = :sequencial_pedido");
    Q_CargaApisul = consultaApisul(this, QStringLiteral("Q_CargaApisul"), carga);
}

// Runs just before a request leaves through HTTPRIO and keeps its text in mmRequest.
// btnApisulEnviaClick reads it back from there for the log row, after a reply as well as after a
// failure. The bytes are decoded as UTF-8 so that accented text stays readable.
void TF_IntegracaoMonitoramentoViagens::HTTPRIOBeforeExecute(const QByteArray& requisicao)
{
    mmRequest->SetLines(QString::fromUtf8(requisicao).split(QLatin1Char('\n')));
}

// Opens one of the queries keyed by company and romaneio. It closes first, so the new parameter
// values take effect and the rows are read again, not reused from an earlier send. q must declare
// both parameters. Q_CargaApisul has a third one and is bound by hand instead.
void TF_IntegracaoMonitoramentoViagens::abreApisul(TQuery* q)
{
    q->Close();
    q->ParamByName(QStringLiteral("codigo_empresa"))->SetAsInteger(vCodigoEmpresa);
    q->ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsFloat(vSequencialRomaneio);
    q->Open();
}

// Reads a column from the row that possuiSMP last fetched, so possuiSMP has to be called first for
// the current romaneio. Without a row it returns an empty text, which inteiro would reject.
QString TF_IntegracaoMonitoramentoViagens::campoSMP(const char* campo) const
{
    if (Q_ValidaStatusRomaneio->IsEmpty())
        return QString();
    return Q_ValidaStatusRomaneio->FieldByName(QLatin1String(campo))->AsString();
}

// Fetches the romaneio's status row again on each call, so the answer reflects the database and
// not an earlier click. It is true only when the row exists and campo is not null. The query is
// left open on purpose: campoSMP reads the SMP number and year from it afterwards.
bool TF_IntegracaoMonitoramentoViagens::possuiSMP(const char* campo)
{
    Q_ValidaStatusRomaneio->Close();
    Q_ValidaStatusRomaneio->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(vCodigoEmpresa);
    Q_ValidaStatusRomaneio->ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsFloat(vSequencialRomaneio);
    Q_ValidaStatusRomaneio->Open();
    return !Q_ValidaStatusRomaneio->IsEmpty() && !Q_ValidaStatusRomaneio->FieldByName(QLatin1String(campo))->IsNull();
}

// The token is stored as text in the integration's parameters but the service calls take an
// integer. Anything that is not a whole number throws: the send catches that in its own handler,
// while the search and the cancellation let it leave the click handler.
int TF_IntegracaoMonitoramentoViagens::tokenApisul() const
{
    return inteiro(Q_ParametrosIntegracao->FieldByName(QStringLiteral("token"))->AsString());
}

// Writes one log row for the current romaneio, with the resource name and id taken from
// Q_ParametrosIntegracao. The operation type is the same for all three actions, so AOperacao is
// what tells them apart. AEnvio must already be masked by semToken; the search and the
// cancellation pass it empty.
void TF_IntegracaoMonitoramentoViagens::logApisul(const QString& AOperacao, const QString& ARetorno, const QString& AEnvio,
                                                  int AStatus)
{
    gravarLogIntegracao(Q_ParametrosIntegracao->FieldByName(QStringLiteral("nome_recurso"))->AsString(),
                        TTipoOperacao::toInclusao, AOperacao, ARetorno, AEnvio, romaneioTexto(), AStatus,
                        Q_ParametrosIntegracao->FieldByName(QStringLiteral("id_integracao_api"))->AsFloat());
}

void TF_IntegracaoMonitoramentoViagens::btnApisulEnviaClick(QObject*)
{
    // A year already present means an SMP exists, so sending stops here; going on would register a
    // second one for the same romaneio.
    if (possuiSMP("AnoSMP")) {
        exibirLog(QStringLiteral("Romaneio já possui SMP"), kVerde);
        return;
    }
    exibirLog(QStringLiteral("Enviando Romaneio:") + romaneioTexto(), kPreto);
    // Empties the captured request first. If something fails before the service is called, the log
    // row then carries an empty request and not the one from an earlier send.
    mmRequest->SetLines({});
    const QString operacao = QStringLiteral("InsereSMP");
    // Two levels of handling: the inner try covers only the service call, the outer one everything
    // around it, from reading the token to writing the result on the romaneio.
    try {
        token = tokenApisul();
        abreApisul(Q_RomaneioApisul);
        smp::SMPModeloIntegracao requisicao;
        // Midnight of the departure day in the provider's zone, whatever the time stored.
        auto* inicio = new sr::TXSDateTime;
        requisicao.SetDataInicioViagem(inicio);
        // The offset is a fixed literal and the day is taken as stored, with no zone conversion: a
        // departure at 23:30 stays on its own day and goes out as 00:00:00.000-03:00.
        inicio->XSToNative(korvel::FormatDateTime(QStringLiteral("yyyy-mm-dd"),
                                                  Q_RomaneioApisul->FieldByName(QStringLiteral("data_saida"))->AsDateTime())
                           + QStringLiteral("T00:00:00.000-03:00"));
        requisicao.SetIdTipoOperacao(2);
        requisicao.SetCNPJEmbarcador(Q_Parametros->FieldByName(QStringLiteral("cnpj_embarcador_apisullog"))->AsString());
        requisicao.SetCNPJTransportadora(Q_RomaneioApisul->FieldByName(QStringLiteral("transportadora_cnpj"))->AsString());
        requisicao.SetObservacao(Q_RomaneioApisul->FieldByName(QStringLiteral("observacoes"))->AsString());

        abreApisul(Q_VeiculoApisul);
        // Without a vehicle row SetVeiculos is never called, so the request goes on without a list
        // and not with an empty one. Drivers below follow the same rule.
        if (!Q_VeiculoApisul->IsEmpty()) {
            smp::ArrayOfVeiculoModeloIntegracao veiculos;
            for (Q_VeiculoApisul->First(); !Q_VeiculoApisul->Eof(); Q_VeiculoApisul->Next()) {
                auto campo = [&](const char* nome) { return Q_VeiculoApisul->FieldByName(QLatin1String(nome)); };
                auto* veiculo = new smp::VeiculoModeloIntegracao;
                veiculos.append(veiculo);
                veiculo->SetEmitenteCNPJ(campo("transportadora_cnpj")->AsString());
                veiculo->SetIdTipoClassificacao(1);
                veiculo->SetTipoVeiculo(campo("tipofrota")->AsString());
                veiculo->SetIdPerfil(1);
                veiculo->SetIdTipoFaturamento(2);
                veiculo->SetPlaca(campo("placa")->AsString());
                veiculo->SetAutonomo(true);
                // Each vehicle carries exactly one tracker, built from the same row and wrapped in
                // a one-element array. Its issuer is the carrier too, as for the vehicle.
                auto* rastreador = new smp::RastreadorModeloIntegracao;
                rastreador->SetIdFabricante(int(campo("id_fabricante")->AsInteger()));
                rastreador->SetEmitenteCNPJ(campo("transportadora_cnpj")->AsString());
                rastreador->SetNumero(campo("rastreador")->AsString());
                rastreador->SetIdTipoComunicacao(int(campo("id_tipo_comunicacao")->AsInteger()));
                veiculo->SetRastreadores(smp::ArrayOfRastreadorModeloIntegracao{rastreador});
            }
            requisicao.SetVeiculos(veiculos);
        }

        abreApisul(Q_MotoristaApisul);
        if (!Q_MotoristaApisul->IsEmpty()) {
            smp::ArrayOfMotoristaModeloIntegracao motoristas;
            for (Q_MotoristaApisul->First(); !Q_MotoristaApisul->Eof(); Q_MotoristaApisul->Next()) {
                auto* motorista = new smp::MotoristaModeloIntegracao;
                motoristas.append(motorista);
                motorista->SetNome(Q_MotoristaApisul->FieldByName(QStringLiteral("motorista_nome"))->AsString());
                motorista->SetIdTipoMotorista(1);
                motorista->SetNumeroDocumento(Q_MotoristaApisul->FieldByName(QStringLiteral("cpf_cnpj_moto"))->AsString());
                // The document type varies with the entity, 2 for 'J' and otherwise 1, whereas the
                // driver type set above is the same for every driver.
                motorista->SetIdTipoDocumento(int(Q_MotoristaApisul->FieldByName(QStringLiteral("TipoMotorista"))->AsInteger()));
            }
            requisicao.SetMotoristas(motoristas);
        }

        abreApisul(Q_LocalEntregaApisul);
        smp::ArrayOfSMPPontoModeloIntegracao pontos;
        // Counts the points as they are read. Position 0 is the origin because
        // Q_LocalEntregaApisul sorts it first; changing that order would give a delivery the
        // origin's address handling and point type, and leave it without cargo.
        int posicao = 0;
        for (Q_LocalEntregaApisul->First(); !Q_LocalEntregaApisul->Eof(); Q_LocalEntregaApisul->Next(), ++posicao) {
            auto campo = [&](const char* nome) { return Q_LocalEntregaApisul->FieldByName(QLatin1String(nome)); };
            auto* ponto = new smp::SMPPontoModeloIntegracao;
            pontos.append(ponto);
            ponto->SetIdentificador(campo("codigo_cliente")->AsString());
            ponto->SetApelido(campo("nome_fantasia")->AsString());
            // A delivery's address already ends in its number; the origin's gets it here, once.
            ponto->SetEndereco(posicao == 0 ? campo("endereco")->AsString() + QLatin1Char(',') + campo("numero")->AsString()
                                            : campo("endereco")->AsString());
            ponto->SetCidade(campo("municipio")->AsString());
            ponto->SetEstado(campo("estado")->AsString());
            ponto->SetPais(QStringLiteral("BR"));
            ponto->SetCEP(campo("cep")->AsString());
            ponto->SetTempoPermanencia(1);
            // The origin is sent as type 1 and each delivery as type 2. There is one delivery
            // point per order, so two orders for the same client make two points.
            ponto->SetIdTipoPontoSMP(posicao == 0 ? 1 : 2);
            // The origin has no order and so no cargo. The loop's own step still advances both the
            // query and posicao.
            if (posicao == 0)
                continue;
            // Reopened for every delivery because the order number changes with each point.
            // Closing first makes the new parameters count.
            Q_CargaApisul->Close();
            Q_CargaApisul->ParamByName(QStringLiteral("codigo_empresa"))->SetAsInteger(vCodigoEmpresa);
            Q_CargaApisul->ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsFloat(vSequencialRomaneio);
            Q_CargaApisul->ParamByName(QStringLiteral("sequencial_pedido"))->SetValue(campo("sequencial_pedido")->Value());
            Q_CargaApisul->Open();
            auto* carga = new smp::SMPPontoCargaModeloIntegracao;
            carga->SetProjeto(Q_CargaApisul->FieldByName(QStringLiteral("projeto"))->AsString());
            carga->SetTipoCarga(Q_CargaApisul->FieldByName(QStringLiteral("tipo_carga"))->AsString());
            // The amount travels in the XML's own decimal form, whatever the workstation's.
            auto* valor = new sr::TXSDecimal;
            valor->SetAsDouble(campo("valor")->AsFloat());
            carga->SetValorCarga(valor);
            // One cargo per point, worth the billed total of that point's own order, so the
            // romaneio's value is split across the points and not repeated on each.
            ponto->SetCargas(smp::ArrayOfSMPPontoCargaModeloIntegracao{carga});
        }
        requisicao.SetPontos(pontos);

        std::unique_ptr<smp::RetornoInsereSMP2> retorno;
        try {
            // HTTPRIO is passed so that HTTPRIOBeforeExecute fires and fills mmRequest during the
            // call. The search and the cancellation call the service without it, which is why they
            // log no request text.
            retorno.reset(smp::ObterServicoSMP(false, QString(), HTTPRIO)->InsereSMP(token, &requisicao));
        } catch (const korvel::Exception& e) {
            exibirLog(QStringLiteral("Erro: ") + e.Message(), kVermelho);
            logApisul(operacao, QStringLiteral("Erro: ") + e.Message(), semToken(mmRequest->Text()), 500);
            // The failure has been shown and logged by now. Abort ends the click by raising
            // EAbort, which the outer handler lets through.
            korvel::Abort();
        }
        // Taken once after the call, since each of the outcomes below logs the same masked
        // request.
        const QString enviado = semToken(mmRequest->Text());
        // A missing reply is handled like a refused transaction. The error list is then empty, so
        // no message is shown, but the 400 row is still written.
        if (!retorno || !retorno->TransacaoOk()) {
            const smp::ArrayOfRetornoMensagem erros = retorno ? retorno->MensagensErro() : smp::ArrayOfRetornoMensagem{};
            for (int i = 0; i < erros.size(); ++i)
                exibirLog(mensagens(erros, QStringLiteral(" - Mensagem: "), i), kVermelho);
            logApisul(operacao, memoRetorno->Text(), enviado, 400);
            return;
        }
        const smp::ArrayOfRetornoMensagem sucessos = retorno->MensagensSucesso();
        // An accepted transaction without a success message registered no SMP.
        if (sucessos.isEmpty()) {
            exibirLog(QStringLiteral("SMP não registrado: o serviço não confirmou a inclusão"), kVermelho);
            logApisul(operacao, memoRetorno->Text(), enviado, 400);
            return;
        }
        // The key is number, slash, year: number 1234 and year 2030 give "1234/2030".
        const QString chave = QString::number(retorno->NumeroSMP()) + QLatin1Char('/') + QString::number(retorno->AnoSMP());
        // Every success message updates the same romaneio row. The key is identical each time, but
        // the status is overwritten, so with codes 10 and 12 the romaneio ends up with 12.
        for (int i = 0; i < sucessos.size(); ++i) {
            exibirLog(mensagens(sucessos, QStringLiteral(" - "), i), kVerde);
            TQuery grava(nullptr);
            grava.SetDatabaseName(kDataBase);
            grava.SQL().Add(QStringLiteral("update korvel_ven.romaneio"));
            grava.SQL().Add(QStringLiteral("   set status_monitoramento = :status_monitoramento,"));
            grava.SQL().Add(QStringLiteral("       id_integracao_apisul = :id_integracao_apisul"));
            grava.SQL().Add(QStringLiteral(" where sequencial_romaneio = :sequencial_romaneio"));
            grava.ParamByName(QStringLiteral("status_monitoramento"))->SetAsString(QString::number(sucessos[i]->Codigo()));
            grava.ParamByName(QStringLiteral("id_integracao_apisul"))->SetAsString(chave);
            grava.ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsFloat(vSequencialRomaneio);
            grava.ExecSQL();
        }
        // Warnings are only displayed. They change neither the stored status nor the 200 outcome.
        const smp::ArrayOfRetornoMensagem avisos = retorno->MensagensAviso();
        for (int i = 0; i < avisos.size(); ++i)
            exibirLog(mensagens(avisos, QStringLiteral(" - "), i), kAzul);
        exibirLog(QStringLiteral("SMP Inserido"), kVerde);
        logApisul(operacao, memoRetorno->Text(), enviado, 200);
    } catch (const korvel::EAbort&) {
        // Must stay ahead of the general handler: the inner catch already reported this failure,
        // and handling it again would add a second message and a second log row.
        throw;
    } catch (const korvel::Exception& e) {
        // Reached by failures outside the service call, such as an invalid token, a query error or
        // a failed update of the romaneio. These are reported and logged but do not leave the
        // handler as an exception.
        exibirLog(QStringLiteral("Erro: ") + e.Message(), kVermelho);
        logApisul(operacao, QStringLiteral("Erro: ") + e.Message(), semToken(mmRequest->Text()), 500);
    }
}

// Looks up the SMP stored for the romaneio and shows its status. It changes nothing on the
// romaneio; its only lasting trace is the log row.
void TF_IntegracaoMonitoramentoViagens::btnApisulBuscaClick(QObject*)
{
    if (!possuiSMP("NumeroSMP")) {
        exibirLog(kSemSMP, kAzul);
        return;
    }
    exibirLog(QStringLiteral("Iniciando Busca Romaneio:") + romaneioTexto(), kPreto);
    token = tokenApisul();
    smp::BuscaSMPModeloIntegracao requisicao;
    // Number and year come from the row possuiSMP has just opened. Only the number was checked for
    // null there, so a missing year makes inteiro throw before the service is called.
    requisicao.SetNumeroSMP(inteiro(campoSMP("NumeroSMP")));
    requisicao.SetAnoSMP(inteiro(campoSMP("AnoSMP")));
    const QString operacao = QStringLiteral("BuscaSMP");
    std::unique_ptr<smp::RetornoBuscaSMP2> retorno;
    try {
        retorno.reset(smp::ObterServicoSMP()->BuscaSMP(token, &requisicao));
    } catch (const korvel::Exception& e) {
        exibirLog(QStringLiteral("Erro: ") + e.Message(), kVermelho);
        logApisul(operacao, QStringLiteral("Erro: ") + e.Message(), QString(), 500);
        korvel::Abort();
    }
    // No reply and a refusal take the same path: whatever errors came back are shown, and a single
    // 400 row is logged.
    if (!retorno || !retorno->TransacaoOk()) {
        const smp::ArrayOfRetornoMensagem erros = retorno ? retorno->MensagensErro() : smp::ArrayOfRetornoMensagem{};
        for (int i = 0; i < erros.size(); ++i)
            exibirLog(mensagens(erros, QStringLiteral(" - Mensagem: "), i), kVermelho);
        logApisul(operacao, memoRetorno->Text(), QString(), 400);
        return;
    }
    // Logged as soon as the transaction is accepted, whether or not the reply brings an SMP. The
    // status line below appears only when there is one.
    logApisul(operacao, memoRetorno->Text(), QString(), 200);
    if (retorno->SMP())
        exibirLog(retorno->SMP()->Status(), kVerde);
}

void TF_IntegracaoMonitoramentoViagens::btnApisulCancelaClick(QObject*)
{
    // Read before the SMP check, so an invalid token raises an exception even for a romaneio that
    // has nothing to cancel.
    token = tokenApisul();
    if (!possuiSMP("NumeroSMP")) {
        exibirLog(kSemSMP, kAzul);
        return;
    }
    exibirLog(QStringLiteral("Cancelando Romaneio:") + romaneioTexto(), kPreto);
    smp::CancelaSMPModeloIntegracao requisicao;
    requisicao.SetNumeroSMP(inteiro(campoSMP("NumeroSMP")));
    requisicao.SetAnoSMP(inteiro(campoSMP("AnoSMP")));
    const QString operacao = QStringLiteral("CancelamentoSMP");
    std::unique_ptr<smp::RetornoCancelaSMP2> retorno;
    try {
        retorno.reset(smp::ObterServicoSMP()->CancelaSMP(token, &requisicao));
    } catch (const korvel::Exception& e) {
        exibirLog(QStringLiteral("Erro: ") + e.Message(), kVermelho);
        logApisul(operacao, QStringLiteral("Erro: ") + e.Message(), QString(), 400);
        korvel::Abort();
    }
    if (!retorno || !retorno->TransacaoOk()) {
        const smp::ArrayOfRetornoMensagem erros = retorno ? retorno->MensagensErro() : smp::ArrayOfRetornoMensagem{};
        for (int i = 0; i < erros.size(); ++i)
            exibirLog(mensagens(erros, QStringLiteral(" - Mensagem: "), i), kVermelho);
        logApisul(operacao, memoRetorno->Text(), QString(), 400);
        return;
    }
    // An accepted transaction is not enough: the reply must also flag the SMP as cancelled.
    // Clearing the romaneio without that would lose the key of an SMP that may still be active.
    if (!retorno->SMPCancelada())
        return;
    // Undoes what the send stored: the status goes back to 0 and the key to null.
    TQuery grava(nullptr);
    grava.SetDatabaseName(kDataBase);
    grava.SQL().Add(QStringLiteral("update korvel_ven.romaneio"));
    grava.SQL().Add(QStringLiteral("   set status_monitoramento = 0,"));
    grava.SQL().Add(QStringLiteral("       id_integracao_apisul = null"));
    grava.SQL().Add(QStringLiteral(" where sequencial_romaneio = :sequencial_romaneio"));
    grava.ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsFloat(vSequencialRomaneio);
    grava.ExecSQL();
    // The 200 row and the closing message come after the update, so neither appears if the update
    // throws.
    logApisul(operacao, memoRetorno->Text(), QString(), 200);
    exibirLog(QStringLiteral("Cancelamento SMP Concluído"), kVerde);
}

} // namespace U_IntegracaoMonitoramentoViagens
