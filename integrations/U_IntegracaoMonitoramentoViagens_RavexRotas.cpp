// The routes the routing provider planned: each new route becomes a romaneio with its vehicle,
// distance and routing header, and its orders are linked to it in loading order. A route comes in
// whole or not at all; an import that completes moves the import window on. A routing can also be
// cancelled at the provider.
#include "integrations/U_IntegracaoMonitoramentoViagens_Ravex.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/services.h"

#include <QJsonArray>
#include <QUrl>
#include <algorithm>
#include <QJsonDocument>
#include <QJsonObject>

namespace U_IntegracaoMonitoramentoViagens {

using korvel::TQuery;
using korvel::Variant;
using namespace ravex;

namespace {

// Undoes the current route's rows, back to the start of the route.
const QString kInicioRota = QStringLiteral("ROTA_RAVEX");

// Throws instead of returning null, so the transaction helpers and the statements below can use
// the result without a check of their own.
korvel::TDatabase* banco()
{
    korvel::TDatabase* db = korvel::TDatabase::FindDatabase(kDataBase);
    if (!db)
        throw korvel::Exception(QStringLiteral("Conexão ") + kDataBase + QStringLiteral(" não encontrada"));
    return db;
}

// Opens a transaction only when none is open, so nested steps can call it freely: obterRotas calls
// it before the request and again for each route, and obterItensRota joins the transaction its
// caller opened.
void iniciaTransacao()
{
    korvel::TDatabase* db = banco();
    if (!db->InTransaction())
        db->StartTransaction();
}

// Does nothing when no transaction is open. That matters when obterItensRota has already rolled
// back and the failure then passes through the handler of obterRotas, which calls this too.
void desfazTransacao()
{
    korvel::TDatabase* db = banco();
    if (db->InTransaction())
        db->Rollback();
}

// After a commit the savepoint of the route is gone as well, so the next route has to open a
// transaction and set its own savepoint before it writes.
void confirmaTransacao()
{
    korvel::TDatabase* db = banco();
    if (db->InTransaction())
        db->Commit();
}

// Runs a statement without parameters on the kDataBase connection. The savepoint commands go
// through here so that they act on the same transaction as the route's inserts.
void executaSql(const QString& sql)
{
    TQuery q(nullptr);
    q.SetDatabaseName(kDataBase);
    q.SQL().Add(sql);
    q.ExecSQL();
}

// An empty body, malformed JSON and a top-level array all fail the isObject test, because fromJson
// gives a null document when it cannot parse. Each of them ends in the same exception.
QJsonObject objeto(const QByteArray& corpo)
{
    const QJsonDocument doc = QJsonDocument::fromJson(corpo);
    if (!doc.isObject())
        throw korvel::Exception(QStringLiteral("Resposta não é um objeto JSON"));
    return doc.object();
}

// Only an absent member is refused. A member present with the value null is returned as it is,
// which lets obterItensRota tell a null ordemCarregamento from a missing one. The name is matched
// with its exact case.
QJsonValue exigido(const QJsonObject& o, const char* nome)
{
    const QJsonValue v = o.value(QLatin1String(nome));
    if (v.isUndefined())
        throw korvel::Exception(QStringLiteral("Membro ") + QLatin1String(nome) + QStringLiteral(" não encontrado na resposta"));
    return v;
}

// A number sent as a JSON number or as text, with the workstation's separator or a point.
double numeroJson(const QJsonValue& v, const char* nome)
{
    if (v.isDouble())
        return v.toDouble();
    double valor = 0;
    const QString texto = v.isString() ? v.toString().trimmed() : QString();
    bool ok = korvel::TryStrToFloat(texto, valor);
    if (!ok)
        valor = texto.toDouble(&ok);
    if (!ok)
        throw korvel::Exception(QStringLiteral("'") + texto + QStringLiteral("' não é um valor válido para ") + QLatin1String(nome));
    return valor;
}

// Lets an id or a plate arrive quoted or as a bare number. Null, booleans, arrays and objects give
// an empty string, not an error, so the caller gets no exception for them.
QString textoOuNumero(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return numero(v.toDouble());
    return QString();
}

} // namespace

// --- route import ----------------------------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::obterRotas(const QString& ARecurso, double AIdAPI)
{
    exibirLog(QStringLiteral("Localizando Rotas"), kPreto);
    consultaRecurso(ARecurso, AIdAPI, QStringLiteral("obterRotas"));
    // Kept now because obterItensRota calls consultaRecurso for its own resource during the loop.
    // The pointer update at the end must still hit the record of this resource, so it uses this
    // copy, not the query.
    const Variant idRecurso = Q_ParametrosIntegracao->FieldByName(QStringLiteral("id_integracao_recurso"))->Value();
    const QString url = urlRecurso();
    const QString ponteiro = campo(Q_ParametrosIntegracao, "datainicial").trimmed();

    // Declared outside the try so that the handler can still read the status of a call that was
    // answered but failed later.
    TResposta resposta;
    try {
        // The stored text must match this pattern in full, with two-digit day and month:
        // "05/03/2024 08:00:00" is read, "5/3/2024" is not. An empty pointer is invalid too and
        // stops the import, since there is no default start date.
        const QDateTime inicio = QDateTime::fromString(ponteiro, QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        if (!inicio.isValid())
            throw korvel::Exception(QStringLiteral("Data inicial da importação '") + ponteiro
                                    + QStringLiteral("' inválida no recurso obterRotas do console de integração"));
        const korvel::TDateTime de = korvel::ToDateTime(inicio);
        // The window is one day from the last import; it never reaches past now, so that the
        // next import starts where this one ended and no planned route is left behind.
        const korvel::TDateTime ate = de + 1;
        // The parameter name is appended straight to the configured address, which must therefore
        // already end with the character that introduces a parameter. The dates are
        // percent-encoded because characters such as a space, slash or colon have to be escaped
        // inside a query value.
        const QString endereco = url + QStringLiteral("pDataInicial=") + QString::fromLatin1(QUrl::toPercentEncoding(dataHora(de)))
                                 + QStringLiteral("&pDataFinal=") + QString::fromLatin1(QUrl::toPercentEncoding(dataHora(ate)));
        iniciaTransacao();
        resposta = executa(QStringLiteral("GET"), endereco, "{}", false);
        // Server failures go to the handler and leave no log row from this method. Other refusals
        // are logged further down, once the body has been read as JSON.
        if (resposta.status >= 500)
            throw korvel::Exception(QStringLiteral("Falha do servidor (HTTP %1)").arg(resposta.status));
        const QJsonObject retorno = objeto(resposta.corpo);
        const QString primeiroId = membro(resposta, QStringLiteral("id"));
        // Both conditions must hold: HTTP 200 alone is not enough, since the provider reports its
        // own outcome in "success" within the body.
        if (resposta.status != 200 || membro(resposta, QStringLiteral("success")) != QLatin1String("true")) {
            gravarLogIntegracao(ARecurso, TTipoOperacao::toInclusao, QStringLiteral("Rotas Pendente"), resposta.texto, QStringLiteral("{}"),
                                primeiroId, resposta.status, AIdAPI);
            // The commit comes before the Abort so that the log row just written outlives the
            // failure. Left in the open transaction, it would be lost in a rollback.
            confirmaTransacao();
            korvel::Abort();
        }
        vStatusCode = resposta.status;
        // The member must exist, but toArray turns a null or any other non-array value into an
        // empty list, which is then handled as a window without routes.
        const QJsonArray rotas = exigido(retorno, "data").toArray();
        QString resumo;
        // An empty window is a normal result: the loop is skipped, the call is logged and the
        // pointer still moves on, so days without routes do not hold up later ones.
        if (rotas.isEmpty()) {
            exibirLog(QStringLiteral("Nenhuma Roteirização Disponível..."), destaque());
            resumo = QStringLiteral("Roteirização id: ") + vIdRota + QStringLiteral(" concluída...");
        } else {
            exibirLog(QStringLiteral("Rotas Localizadas"), kPreto);
        }
        for (const QJsonValue& item : rotas) {
            const QJsonObject rota = item.toObject();
            const QString idRota = rota.contains(QLatin1String("id"))
                                       ? textoOuNumero(rota.value(QLatin1String("id")))
                                       : getCamposJsonString(QString::fromUtf8(QJsonDocument(rota).toJson(QJsonDocument::Compact)),
                                                             QStringLiteral("id"));
            // A route already imported is not imported twice (the window is asked again after an
            // import that stopped).
            {
                // The lookup covers the company as well as the route id, so the same id under
                // another company does not count as imported. The extra block ends the query
                // before the route's own work begins.
                TQuery ja(nullptr);
                ja.SetDatabaseName(kDataBase);
                ja.SQL().Add(QStringLiteral("select sequencial_romaneio from korvel_ven.romaneio"));
                ja.SQL().Add(QStringLiteral(" where id_integracao_ravex = :rota and codigo_empresa = :empresa"));
                ja.ParamByName(QStringLiteral("rota"))->SetAsString(idRota);
                ja.ParamByName(QStringLiteral("empresa"))->SetAsInteger(vCodigoEmpresa);
                ja.Open();
                if (!ja.IsEmpty()) {
                    exibirLog(QStringLiteral("Roteirização id: ") + idRota + QStringLiteral(" já importada no Romaneio ")
                                  + ja.FieldByName(QStringLiteral("sequencial_romaneio"))->AsString(),
                              destaque());
                    continue;
                }
            }
            exibirLog(QStringLiteral("Iniciando Roteirização"), kPreto);
            const QJsonObject veiculo = exigido(rota, "veiculo").toObject();
            const QString frete = vFretePadrao.trimmed().isEmpty() ? QStringLiteral("0") : vFretePadrao.trimmed();
            // Taken before the vehicle lookup, which receives it, and kept in the member because
            // obterItensRota uses it to link the orders.
            vSequencialRomaneio = Sequence(QStringLiteral("KORVEL_VEN.SQ_ROMANEIO"));
            QString placa;
            // Lookup by key in a QJsonObject is case-sensitive, so the members are walked to
            // accept "placa" as well as "Placa". Without a match the plate stays empty and is
            // passed on that way.
            for (auto it = veiculo.begin(); it != veiculo.end(); ++it)
                if (it.key().compare(QLatin1String("Placa"), Qt::CaseInsensitive) == 0)
                    placa = textoOuNumero(it.value());
            // The provider sends metres and the romaneio stores kilometres: 152300 becomes 152.3.
            // A missing or unreadable distance throws here, before anything of this route is
            // written.
            const double km = numeroJson(exigido(rota, "distanciaAjustadaemMetros"), "distanciaAjustadaemMetros") / 1000;
            const int codigoVeiculo = BuscaEquipamentoPlaca(placa, vCodigoEmpresa, vSequencialRomaneio);
            // obterItensRota puts this member into its address, so it must be set before that
            // call.
            vIdRota = idRota;

            // For the first route the transaction opened before the request is still running.
            // Later routes need a new one, because each finished route commits.
            iniciaTransacao();
            // Must come before the first insert of the route. A refused order rolls back to this
            // point, and rows written earlier than it would stay behind.
            executaSql(QStringLiteral("SAVEPOINT ") + kInicioRota);
            // This key ties the three parts together: the header row, the romaneio and each order
            // row carry the same id_retorno_roteirizador. The cancel can later find the romaneio
            // by it.
            const double cabecalho = Sequence(QStringLiteral("KORVEL_VEN.SQ_RETORNO_ROTEIRIZADOR"));
            const korvel::TDateTime agora = U_Rotinas_BD::RetornaDataServidor();
            QString usuario;
            U_Rotinas_BD::RetornaUsuario(usuario);
            TQuery ins(nullptr);
            ins.SetDatabaseName(kDataBase);
            ins.SQL().Add(QStringLiteral("insert into korvel_ven.retorno_roteirizador"));
            ins.SQL().Add(QStringLiteral("  (id_retorno_roteirizador, codigo_empresa, data_importacao, nome_arquivo, situacao)"));
            ins.SQL().Add(QStringLiteral("values (:id, :empresa, :data, 'Retorno Integração RAVEX', 'F')"));
            ins.ParamByName(QStringLiteral("id"))->SetAsFloat(cabecalho);
            ins.ParamByName(QStringLiteral("empresa"))->SetAsInteger(vCodigoEmpresa);
            ins.ParamByName(QStringLiteral("data"))->SetAsDateTime(agora);
            ins.ExecSQL();

            TQuery rom(nullptr);
            rom.SetDatabaseName(kDataBase);
            rom.SQL().Add(QStringLiteral("insert into korvel_ven.romaneio"));
            rom.SQL().Add(QStringLiteral("  (id_integracao_ravex, id_retorno_roteirizador, sequencial_romaneio, codigo_empresa,"));
            rom.SQL().Add(QStringLiteral("   exportacao, expedido, valor_frete, possui_romaneio_transbordo, km_inicial, vale, sobra, em_expedicao,"));
            rom.SQL().Add(QStringLiteral("   impresso_faturamento, impresso_estoque, nao_possui_bo, nao_possui_cheque, pagar_descarga, pagar_entrega,"));
            rom.SQL().Add(QStringLiteral("   despesa_adicional_frete, expedicao_palm, valor_pedagio, liberado, tipo_transporte, local_expedicao, frete,"));
            rom.SQL().Add(QStringLiteral("   codigo_modalidade_frete, data, data_saida, km_final, km_total_viagem_roteirizacao, usuario_visto,"));
            rom.SQL().Add(QStringLiteral("   codigo_veiculo)"));
            // Values are matched to columns by position. The run of zeros covers exportacao to
            // valor_pedagio, then 1 falls on liberado and 'PR', 'L' and 'E' on tipo_transporte,
            // local_expedicao and frete. The :frete parameter feeds codigo_modalidade_frete, not
            // the column named frete. A new column needs its value at the same place in the list.
            rom.SQL().Add(QStringLiteral("values (:rota, :cabecalho, :romaneio, :empresa, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,"));
            rom.SQL().Add(QStringLiteral("   1, 'PR', 'L', 'E', :frete, :data, :data, :km, :km, :usuario, :veiculo)"));
            rom.ParamByName(QStringLiteral("rota"))->SetAsString(vIdRota);
            rom.ParamByName(QStringLiteral("cabecalho"))->SetAsFloat(cabecalho);
            rom.ParamByName(QStringLiteral("romaneio"))->SetAsFloat(vSequencialRomaneio);
            rom.ParamByName(QStringLiteral("empresa"))->SetAsInteger(vCodigoEmpresa);
            rom.ParamByName(QStringLiteral("frete"))->SetAsString(frete);
            rom.ParamByName(QStringLiteral("data"))->SetAsDateTime(agora);
            // The planned distance goes to both km_final and km_total_viagem_roteirizacao. With
            // km_inicial at 0, the final reading equals the length of the trip.
            rom.ParamByName(QStringLiteral("km"))->SetAsFloat(km);
            rom.ParamByName(QStringLiteral("usuario"))->SetAsString(usuario);
            rom.ParamByName(QStringLiteral("veiculo"))->SetAsInteger(codigoVeiculo);
            rom.ExecSQL();

            const bool vinculada = obterItensRota(QStringLiteral("obterItensRota"), placa, cabecalho, AIdAPI);
            // The route's rows and the log rows of its orders stay; a refused route left only
            // the log rows.
            confirmaTransacao();
            // Returning here skips the pointer update and leaves the remaining routes for the next
            // import. Routes committed earlier in this run will then be recognised by their id and
            // passed over.
            if (!vinculada)
                return true;
            resumo = QStringLiteral("Roteirização id: ") + vIdRota + QStringLiteral(" concluída...");
            exibirLog(resumo, kVerde);
        }
        gravarLogIntegracao(ARecurso, TTipoOperacao::toInclusao, resumo, resposta.texto, QStringLiteral("{}"), primeiroId, resposta.status,
                            AIdAPI);
        confirmaTransacao();
        const korvel::TDateTime agora = korvel::ui::Now();
        TQuery carimbo(nullptr);
        carimbo.SetDatabaseName(kDataBase);
        carimbo.SQL().Add(QStringLiteral("update korvel_mat.integracao_recurso set ponteiro_integracao = :ponteiro"));
        carimbo.SQL().Add(QStringLiteral(" where id_integracao_recurso = :id"));
        // The earlier of the two moments is stored. Starting from 10/03 08:00, the window ends on
        // 11/03 08:00: a run on 10/03 at 15:00 stores 15:00 of that day, while a run on 15/03
        // stores 11/03 08:00. A backlog is therefore worked off by one day at most per run.
        carimbo.ParamByName(QStringLiteral("ponteiro"))->SetAsString(Integracao_Console::TextoPonteiro(std::min(agora, ate)));
        carimbo.ParamByName(QStringLiteral("id"))->SetValue(idRecurso);
        carimbo.ExecSQL();
        return true;
    } catch (const korvel::Exception&) {
        vStatusCode = resposta.status;
        vRecurso = QStringLiteral("obterRotas");
        vJsonEnvio = QStringLiteral("{}");
        vIdentificador = QStringLiteral("Atualização de Rotas Pendente");
        exibirLog(QStringLiteral("Atenção! Falha na Atualização de Rotas"), kVermelho);
        // Only the work since the last commit is undone, so routes finished earlier in the loop
        // remain. The pointer is not moved, and the next import asks for the same window.
        desfazTransacao();
        korvel::Abort();
    }
}

// Links the orders of the route in vIdRota to the romaneio in vSequencialRomaneio, both set by
// obterRotas beforehand. It returns false when an order was refused and the route's rows were
// taken back, and throws on a failed call. On a normal return the transaction stays open, and the
// caller commits it. An empty order list returns true and keeps a romaneio without orders.
bool TF_IntegracaoMonitoramentoViagens::obterItensRota(const QString& ARecurso, const QString& APlaca, double idRetornoRoterizador,
                                                       double AIdAPI)
{
    exibirLog(QStringLiteral("Localizando Ítens Rotas..."), kPreto);
    consultaRecurso(ARecurso, AIdAPI, QStringLiteral("obterItensRotas"));
    const QString endereco = substitui(urlRecurso(), QStringLiteral(":id_rota"), vIdRota);
    iniciaTransacao();
    TResposta resposta;
    try {
        resposta = executa(QStringLiteral("GET"), endereco, "{}", false);
        if (resposta.status >= 500)
            throw korvel::Exception(QStringLiteral("Falha do servidor (HTTP %1)").arg(resposta.status));
        const QJsonObject retorno = objeto(resposta.corpo);
        if (resposta.status != 200 || membro(resposta, QStringLiteral("success")) != QLatin1String("true"))
            korvel::Abort();
        vStatusCode = resposta.status;
        const QString primeiroId = membro(resposta, QStringLiteral("id"));
        const QString romaneio = romaneioTexto();
        bool resultado = true;
        // Lives outside the loop so that an order with a null ordemCarregamento takes the position
        // of the one before it: 1, null, 3 is stored as 1, 1, 3. Nulls at the head of the list get
        // 0. The position is updated even by an order that is skipped afterwards.
        double ordem = 0;
        for (const QJsonValue& item : exigido(retorno, "data").toArray()) {
            const QJsonObject pedido = exigido(item.toObject(), "pedido").toObject();
            const double numeroPedido = numeroJson(exigido(pedido, "numero"), "numero");
            const QJsonValue carregamento = exigido(pedido, "ordemCarregamento");
            if (!carregamento.isNull())
                ordem = numeroJson(carregamento, "ordemCarregamento");
            // Here true means the order cannot be linked. The second check runs only when the
            // first one finds nothing against the order.
            if (ValidaPedidoEmpresa(QString(), vCodigoEmpresa, numeroPedido)
                || ValidaPedidoRomaneio(QString(), vCodigoEmpresa, numeroPedido)) {
                // The route does not come in with an order left out: its romaneio, header and
                // linked orders go, and the next import brings it again.
                if (resultado)
                    executaSql(QStringLiteral("ROLLBACK TO SAVEPOINT ") + kInicioRota);
                resultado = false;
                gravarLogIntegracao(ARecurso, TTipoOperacao::toInclusao, QStringLiteral("Atualização de Ítens Rotas Pendente"),
                                    resposta.texto, QStringLiteral("{}"), primeiroId, resposta.status, AIdAPI);
                // The loop goes on after a refusal so that the remaining orders are checked too
                // and each refused one gets its log row in the same run.
                continue;
            }
            // Unlike a refused order, a cancelled one does not hold the route back: it is logged
            // and left out, and resultado keeps its value.
            if (ValidaPedidoCancelado(QString(), vCodigoEmpresa, numeroPedido, vSequencialRomaneio)) {
                gravarLogIntegracao(ARecurso, TTipoOperacao::toInclusao,
                                    QStringLiteral("O Pedido ") + numero(numeroPedido)
                                        + QStringLiteral(" está cancelado e não será vinculado ao Romaneio ") + romaneio,
                                    resposta.texto, QStringLiteral("{}"), primeiroId, resposta.status, AIdAPI);
                continue;
            }
            // From the first refusal on, the header and the romaneio no longer exist, so a good
            // order must not be inserted or updated against their keys. It is only reported on
            // screen.
            if (!resultado) {
                exibirLog(QStringLiteral("Pedido ") + numero(numeroPedido) + QStringLiteral(" não vinculado: a roteirização ") + vIdRota
                              + QStringLiteral(" não foi importada"),
                          destaque());
                continue;
            }
            TQuery ins(nullptr);
            ins.SetDatabaseName(kDataBase);
            ins.SQL().Add(QStringLiteral("insert into korvel_ven.retorno_roteirizador_pedido"));
            ins.SQL().Add(QStringLiteral("  (id_retorno_roteirizador_pedido, id_retorno_roteirizador, codigo_empresa, placa, ordem_carregamento,"));
            ins.SQL().Add(QStringLiteral("   sequencial_pedido)"));
            ins.SQL().Add(QStringLiteral("values (:id, :cabecalho, :empresa, :placa, :ordem, :pedido)"));
            ins.ParamByName(QStringLiteral("id"))->SetAsFloat(Sequence(QStringLiteral("KORVEL_VEN.SQ_RETORNO_ROTEIRIZADOR_PEDIDO")));
            ins.ParamByName(QStringLiteral("cabecalho"))->SetAsFloat(idRetornoRoterizador);
            ins.ParamByName(QStringLiteral("empresa"))->SetAsInteger(vCodigoEmpresa);
            ins.ParamByName(QStringLiteral("placa"))->SetAsString(APlaca);
            ins.ParamByName(QStringLiteral("ordem"))->SetAsFloat(ordem);
            // The provider's order number is used directly as sequencial_pedido, both in this row
            // and in the update of the order below.
            ins.ParamByName(QStringLiteral("pedido"))->SetAsFloat(numeroPedido);
            ins.ExecSQL();

            QString usuario;
            U_Rotinas_BD::RetornaUsuario(usuario);
            TQuery upd(nullptr);
            upd.SetDatabaseName(kDataBase);
            upd.SQL().Add(QStringLiteral("update korvel_ven.pedido"));
            upd.SQL().Add(QStringLiteral("   set sequencial_romaneio = :romaneio, usuario_inclusao_romaneio = :usuario,"));
            upd.SQL().Add(QStringLiteral("       data_inclusao_romaneio = :data"));
            upd.SQL().Add(QStringLiteral(" where sequencial_pedido = :pedido"));
            upd.ParamByName(QStringLiteral("romaneio"))->SetAsFloat(vSequencialRomaneio);
            upd.ParamByName(QStringLiteral("usuario"))->SetAsString(usuario);
            upd.ParamByName(QStringLiteral("data"))->SetAsDateTime(U_Rotinas_BD::RetornaDataServidor());
            upd.ParamByName(QStringLiteral("pedido"))->SetAsFloat(numeroPedido);
            upd.ExecSQL();
            gravarLogIntegracao(ARecurso, TTipoOperacao::toInclusao, QStringLiteral("Atualização de Ítens Rotas Concluído"), resposta.texto,
                                QStringLiteral("{}"), primeiroId, resposta.status, AIdAPI);
        }
        return resultado;
    } catch (const korvel::Exception&) {
        vStatusCode = resposta.status;
        vRecurso = QStringLiteral("obterRotas");
        vJsonEnvio = QStringLiteral("{}");
        vIdentificador = QStringLiteral("Atualização de Ítens Rotas Pendente");
        exibirLog(QStringLiteral("Atenção! Falha na Atualização de Ítens Rotas - ") + resposta.texto
                      + QStringLiteral(", verifique no console de integração"),
                  kVermelho);
        // A failed call or an unreadable answer rolls back the whole open transaction, not just to
        // the savepoint, so nothing written for this route since the last commit is kept.
        desfazTransacao();
        korvel::Abort();
    }
}

// --- routing cancel --------------------------------------------------------------------------

QString TF_IntegracaoMonitoramentoViagens::rotaDoCancelamento()
{
    TQuery q(nullptr);
    q.SetDatabaseName(kDataBase);
    q.SQL().Add(QStringLiteral("select r.id_integracao_ravex, r.id_retorno_roteirizador, r.sequencial_romaneio from korvel_ven.romaneio r"));
    if (vidRetornoRoteirizador != 0) {
        q.SQL().Add(QStringLiteral(" where r.id_retorno_roteirizador = :chave"));
        q.ParamByName(QStringLiteral("chave"))->SetAsFloat(vidRetornoRoteirizador);
    } else {
        q.SQL().Add(QStringLiteral(" where r.sequencial_romaneio = :chave"));
        q.ParamByName(QStringLiteral("chave"))->SetAsFloat(vSequencialRomaneio);
    }
    q.Open();
    const QString rota = campo(&q, "id_integracao_ravex");
    // A romaneio without a provider id has nothing to cancel there, so the process stops before
    // any request is sent.
    if (rota.trimmed().isEmpty()) {
        exibirLog(QStringLiteral("Atenção! Romaneio ") + romaneioTexto()
                      + QStringLiteral(" não foi importado de uma roteirização Ravex, não há rota a cancelar."),
                  kVermelho);
        korvel::Abort();
    }
    vidRetornoRoteirizador = q.FieldByName(QStringLiteral("id_retorno_roteirizador"))->AsFloat();
    vIdRota = rota;
    return rota;
}

// One description serves both steps of the cancel. cancelarRota runs first, and its success
// callback starts cancelarPedido, whose own callback only reports the end, so the chain stops
// after two calls.
bool TF_IntegracaoMonitoramentoViagens::cancelaRoteirizacao(bool pedidos, const QString& ARecurso, double AIdAPI)
{
    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = pedidos ? QStringLiteral("cancelarPedido") : QStringLiteral("cancelarRota");
    m.progresso = pedidos ? QStringLiteral("Cancelando Pedidos...") : QStringLiteral("Cancelando Rota...");
    // The order step reads vIdRota as the route step left it and does no lookup, so cancelarPedido
    // called on its own needs that member filled beforehand.
    const QString rota = pedidos ? vIdRota : rotaDoCancelamento();
    // The id is captured by value, so the address keeps the route found above even if vIdRota
    // changes later.
    m.endereco = [rota](const QString& url) { return substitui(url, QStringLiteral(":roteiro_integracao_ravex"), rota); };
    m.metodo = QStringLiteral("PUT");
    m.sucesso = [this, pedidos, AIdAPI](const TResposta&) {
        if (pedidos)
            exibirLog(QStringLiteral("Roteirização Cancelada com sucesso..."), kVerde);
        else
            cancelarPedido(QStringLiteral("cancelarPedido"), AIdAPI);
    };
    // The cancel takes its log identifier from "data" in the answer, where the import uses "id".
    m.identificadorDa = [](const TResposta& r) { return membro(r, QStringLiteral("data")); };
    m.pendente = QStringLiteral("Cancelamento da Roteirização Pendente");
    m.textoFalha = pedidos ? QStringLiteral("Atenção! Falha no Cancelamento dos Pedidos da Roteirização - ")
                           : QStringLiteral("Atenção! Falha no Cancelamento da Roteirização - ");
    return membroRavex(m, AIdAPI);
}

bool TF_IntegracaoMonitoramentoViagens::cancelarRota(const QString& ARecurso, double AIdAPI)
{
    return cancelaRoteirizacao(false, ARecurso, AIdAPI);
}

bool TF_IntegracaoMonitoramentoViagens::cancelarPedido(const QString& ARecurso, double AIdAPI)
{
    return cancelaRoteirizacao(true, ARecurso, AIdAPI);
}

} // namespace U_IntegracaoMonitoramentoViagens
