/*
 * Carries an order's card payment through the Cielo checkout: creating, changing and removing
 * payment links, reading payments, and capturing or voiding a transaction. Each public operation
 * fills a small description of itself and passes it to one shared routine, which reads the order,
 * applies the refusals, renews the access token, sends the request and hands the reply to that
 * operation's write-back. Write-backs that need the reply parse it first, then change the order
 * and its history in one committed block. Results travel as text: "OK" for success, otherwise a
 * message for the user.
 */
#include "integrations/Cielo.API.Checkout.h"

#include "integrations/Integracao_Console.h"
#include "integrations/TolvexCheckout.API.Conn.h"
#include "platform/core/variant.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/net/rest.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QUrl>
#include <cmath>
#include <functional>
#include <memory>

namespace Cielo::API::Checkout {

using Integracao_Console::TJsonObjeto;
using korvel::TQuery;
using TolvexCheckout::API::Conn::TAutenticacao;
using TolvexCheckout::API::Conn::TTolvexCheckoutConn;

namespace {

const QString kRetornoVazio = QStringLiteral("Retorno da API vazio. Por favor verifique.");
// 360 hours expressed in days, the unit of the date values, so adding it moves a date 15 days
// ahead.
constexpr double kQuinzeDias = 360.0 / 24.0;

} // namespace

// The order as the operations read it: amounts in cents and the weight in thousandths, as text
// of digits. Named outside the file's private helpers because the class's operations table holds
// functions of it.
struct TDadosPedido {
    QString numeroPedido, sequencialPedido, idLink, orderNumberLink, situacao, cartaoSituacao;
    int tipoIntegracaoApi = 0;
    QString idIntegracaoApi;
    // valorTotal is the price sent in a link. valorEnviado is the amount of the newest history row
    // and valorTotalNota the sum of the order's receivable titles; capture and void compare these
    // two. Weight and description come from carregaItens, the rest from abrePedido.
    QString valorTotal, valorEnviado, valorTotalNota, peso, descricaoProdutos;
};

namespace {

// Rounding matters because a product such as 19.99 * 100 may land just under 1999, and truncation
// would then lose a cent.
QString centesimos(double valor) { return QString::number(std::llround(valor * 100.0)); }
QString milesimos(double valor) { return QString::number(std::llround(valor * 1000.0)); }

// Brazilian number text with group separators, right-aligned to the width of its picture.
QString numeroFormatado(double valor, int casas, int largura, const QString& prefixo = QString())
{
    static const QLocale brasil(QLocale::Portuguese, QLocale::Brazil);
    // With the prefix R$, 1234.5 at two places becomes "R$1.234,50", 10 characters, and gets two
    // leading blanks in a width of 12. A longer text is kept whole and widens the column.
    QString texto = prefixo + brasil.toString(valor, 'f', casas);
    return texto.rightJustified(largura, QLatin1Char(' '));
}

// One row of the item query, which turns null numbers into 0. The calculations below therefore
// take a 0 weight or quantity as not recorded and fall back to another source.
struct TItem {
    double quantidade, quantidadePeso, quantidadeExpedido, pesoMedio, pesoLiquido, valorUnitario;
    bool expedido;
    QString embalagem, tipoUnidade, unidadePeso, descricao;
};

// For type "U" the count is multiplied by the average stock weight, or by the product's net weight
// when there is no average: 3 units averaging 2.5 weigh 7.5. For other types the quantity is taken
// as the weight itself.
double pesoNaoExpedido(const TItem& i)
{
    if (i.tipoUnidade == QLatin1String("U"))
        return i.quantidade * (i.pesoMedio != 0 ? i.pesoMedio : i.pesoLiquido);
    return i.quantidade;
}

double pesoExpedido(const TItem& i) { return i.quantidadePeso != 0 ? i.quantidadePeso : i.quantidade; }

// Picks the quantity the unit price applies to, then rounds to cents. A "U" item priced by KG is
// charged by weight, so before shipping 3 units averaging 2.5 at 10.00 come to 7.5 * 10.00 =
// 75.00. Once shipped, the recorded weight or shipped count takes precedence, and a 0 there falls
// back to a figure based on the ordered quantity.
double valorItem(const TItem& i)
{
    const bool unidade = i.tipoUnidade == QLatin1String("U");
    const bool quilo = i.unidadePeso.trimmed().toUpper() == QLatin1String("KG");
    double quantidade;
    if (i.expedido) {
        if (unidade && quilo)
            quantidade = i.quantidadePeso != 0 ? i.quantidadePeso : i.quantidade * i.pesoMedio;
        else if (unidade)
            quantidade = i.quantidadeExpedido != 0 ? i.quantidadeExpedido : i.quantidade;
        else
            quantidade = i.quantidadePeso != 0 ? i.quantidadePeso : i.quantidade;
    } else {
        quantidade = (unidade && quilo) ? i.quantidade * i.pesoMedio : i.quantidade;
    }
    return std::round(i.valorUnitario * quantidade * 100.0) / 100.0;
}

// Needs sequencialPedido to be set already, so abrePedido calls it last. The left join keeps items
// whose product row is missing; an order without items ends with weight "0" and an empty
// description.
void carregaItens(TTolvexCheckoutConn& conn, TDadosPedido& p)
{
    TQuery q(nullptr);
    q.SetDatabaseName(conn.FDConnection->DatabaseName());
    q.SQL().Add(QStringLiteral("select nvl(i.quantidade, 0) quantidade, nvl(i.quantidade_peso, 0) quantidade_peso,"));
    q.SQL().Add(QStringLiteral("       nvl(i.quantidade_expedido, 0) quantidade_expedido, nvl(i.expedido, 0) expedido,"));
    q.SQL().Add(QStringLiteral("       i.embalagem, i.tipo_unidade_medida, nvl(i.peso_medio_estoque, 0) peso_medio,"));
    q.SQL().Add(QStringLiteral("       nvl(pr.peso_liquido, 0) peso_liquido, nvl(i.valor_unitario, 0) valor_unitario,"));
    q.SQL().Add(QStringLiteral("       nvl(pr.codigo_unidade_peso, pr.codigo_unidade_medida) unidade, pr.descricao"));
    q.SQL().Add(QStringLiteral("  from korvel_ven.item_pedido i left join korvel_ven.produto pr on pr.codigo_produto = i.codigo_produto"));
    q.SQL().Add(QStringLiteral(" where i.sequencial_pedido = :p order by i.sequencial_item_pedido"));
    q.ParamByName(QStringLiteral("p"))->SetAsString(p.sequencialPedido);
    q.Open();
    double peso = 0;
    QStringList entradas;
    for (; !q.Eof(); q.Next()) {
        auto f = [&q](const char* n) { return q.FieldByName(QLatin1String(n)); };
        const TItem i{f("QUANTIDADE")->AsFloat(), f("QUANTIDADE_PESO")->AsFloat(), f("QUANTIDADE_EXPEDIDO")->AsFloat(),
                      f("PESO_MEDIO")->AsFloat(), f("PESO_LIQUIDO")->AsFloat(), f("VALOR_UNITARIO")->AsFloat(),
                      f("EXPEDIDO")->AsInteger() == 1, f("EMBALAGEM")->AsString(), f("TIPO_UNIDADE_MEDIDA")->AsString(),
                      f("UNIDADE")->AsString(), f("DESCRICAO")->AsString()};
        // The total and the text may use different weights: a shipped item adds its shipped weight
        // to the total, but its line shows that weight only when its packaging is "L".
        peso += i.expedido ? pesoExpedido(i) : pesoNaoExpedido(i);
        const double pesoDescricao = (i.expedido && i.embalagem == QLatin1String("L")) ? pesoExpedido(i) : pesoNaoExpedido(i);
        entradas << i.descricao.left(20).leftJustified(20, QLatin1Char(' ')) + QStringLiteral(" - ")
                        + numeroFormatado(pesoDescricao, 3, 10) + QStringLiteral("(KG) - ")
                        + numeroFormatado(valorItem(i), 2, 12, QStringLiteral("R$")) + QLatin1Char('|');
    }
    p.peso = milesimos(peso);
    // Nine entries of the normal 53 characters take 485 with their commas, so the cut at 512 falls
    // 26 characters into the tenth. The commas that follow a bar are removed after the cut, which
    // leaves 503 characters in this example.
    p.descricaoProdutos = entradas.join(QLatin1Char(',')).left(512).replace(QStringLiteral("|,"), QStringLiteral("|"));
}

// The order query; false when there is no such order.
bool abrePedido(TTolvexCheckoutConn& conn, const QString& chave, TDadosPedido& p)
{
    TQuery q(nullptr);
    q.SetDatabaseName(conn.FDConnection->DatabaseName());
    q.SQL().Add(QStringLiteral("select p.numero_pedido, p.sequencial_pedido, p.id_link, p.order_number_link, p.situacao, p.cartao_situacao,"));
    q.SQL().Add(QStringLiteral("       e.tipo_integracao_api, e.id_integracao_api,"));
    q.SQL().Add(QStringLiteral("       nvl(korvel_ven.pkg_pedido.busca_valor_pre_autorizacao(p.sequencial_pedido), 0) valor_total,"));
    q.SQL().Add(QStringLiteral("       nvl((select h.valor from korvel_ven.historico_transacao_cartao h"));
    q.SQL().Add(QStringLiteral("             where h.id_historico_transacao_cartao = (select max(h2.id_historico_transacao_cartao)"));
    q.SQL().Add(QStringLiteral("                  from korvel_ven.historico_transacao_cartao h2 where h2.sequencial_pedido = p.sequencial_pedido)), 0) valor_enviado,"));
    // This sum stays null when the order has no titles, and that null is tested further down.
    // Turning it into 0 here would change the amount that capture and void work with.
    q.SQL().Add(QStringLiteral("       (select sum(t.valor) from korvel_fin.titulo_receber t, korvel_fin.relacionamento_titulo_receber r"));
    q.SQL().Add(QStringLiteral("         where r.sequencial_titulo_receber = t.sequencial_titulo_receber"));
    q.SQL().Add(QStringLiteral("           and r.sequencial_pedido = p.sequencial_pedido) valor_titulos"));
    q.SQL().Add(QStringLiteral("  from korvel_ven.pedido p left join korvel_fin.especie_cobranca e on e.id_especie_cobranca = p.id_especie_cobranca"));
    q.SQL().Add(QStringLiteral(" where p.sequencial_pedido = :sequencial_pedido"));
    bool numero = false;
    const double valorChave = chave.trimmed().toDouble(&numero);
    // A key that is not a number is bound as 0 instead of raising an error, so it ends in an
    // ordinary search for order 0.
    q.ParamByName(QStringLiteral("sequencial_pedido"))->SetAsFloat(numero ? valorChave : 0);
    q.Open();
    if (q.IsEmpty())
        return false;
    auto f = [&q](const char* n) { return q.FieldByName(QLatin1String(n)); };
    p.numeroPedido = f("NUMERO_PEDIDO")->AsString();
    p.sequencialPedido = f("SEQUENCIAL_PEDIDO")->AsString();
    p.idLink = f("ID_LINK")->AsString();
    p.orderNumberLink = f("ORDER_NUMBER_LINK")->AsString();
    p.situacao = f("SITUACAO")->AsString();
    p.cartaoSituacao = f("CARTAO_SITUACAO")->AsString();
    p.tipoIntegracaoApi = f("TIPO_INTEGRACAO_API")->AsInteger();
    p.idIntegracaoApi = f("ID_INTEGRACAO_API")->AsString();
    p.valorTotal = centesimos(f("VALOR_TOTAL")->AsFloat());
    const double enviado = f("VALOR_ENVIADO")->AsFloat();
    p.valorEnviado = centesimos(enviado);
    // Without titles the invoiced amount is taken as equal to the amount sent, so verificaValores
    // passes and parametroTransacao adds no amount.
    p.valorTotalNota = f("VALOR_TITULOS")->IsNull() ? p.valorEnviado : centesimos(f("VALOR_TITULOS")->AsFloat());
    q.Close();
    carregaItens(conn, p);
    return true;
}

// Provider dates carry a zone suffix but are read as the local clock reading they show.
korvel::TDateTime dataIso(const QString& texto)
{
    // The first 19 characters reach through the seconds, so fractions and an offset such as -03:00
    // are dropped and no zone conversion takes place. Blank or malformed text throws, so a reply
    // without a required date stops its write-back before anything is changed.
    QString t = texto.trimmed();
    if (t.endsWith(QLatin1Char('Z')))
        t.chop(1);
    const QDateTime dt = QDateTime::fromString(t.left(19), Qt::ISODate);
    if (!dt.isValid())
        throw korvel::Exception(QStringLiteral("'%1' não é uma data válida").arg(texto));
    return korvel::ToDateTime(dt);
}

// Null, a missing field, a boolean, an object and an array all give an empty string. Seventeen
// digits keep long numeric identifiers out of exponent form, and 15000 still reads "15000".
QString texto(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    return QString();
}

// Accepts a JSON number, cut toward zero, or a string holding a whole number: "1500" passes, while
// "15.00", a blank or a missing field throws. A reply without its price is therefore an error and
// not a price of 0.
qint64 inteiro(const QJsonValue& v)
{
    if (v.isDouble())
        return qint64(v.toDouble());
    bool ok = false;
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (!ok)
        throw korvel::Exception(QStringLiteral("'%1' não é um valor inteiro válido").arg(v.toString()));
    return n;
}

// A blank reply and one that is not a JSON object get separate messages. Both throw, so the
// write-backs that call this first do not reach their database writes with an unusable reply.
QJsonObject objetoResposta(const QString& resposta)
{
    if (resposta.trimmed().isEmpty())
        throw korvel::Exception(kRetornoVazio);
    const QJsonDocument d = QJsonDocument::fromJson(resposta.toUtf8());
    if (!d.isObject())
        throw korvel::Exception(QStringLiteral("Retorno da API não é um objeto JSON."));
    return d.object();
}

void adicionaParametro(TQuery& q, const char* nome, const korvel::Variant& valor)
{
    q.ParamByName(QLatin1String(nome))->SetValue(valor);
}

korvel::Variant data(korvel::TDateTime d) { return korvel::Variant::FromDate(d); }
korvel::Variant nulo() { return korvel::Variant(); }

// One history row of the order, on the operation's connection (committed by the caller's block).
void insereHistorico(TTolvexCheckoutConn& conn, const QString& pedido, const QString& operacao,
                     const korvel::Variant& dataEvento, const korvel::Variant& vigencia, const korvel::Variant& valor,
                     int status, const korvel::Variant& link, const korvel::Variant& bandeira = {},
                     const korvel::Variant& autorizacao = {})
{
    TQuery q(nullptr);
    q.SetDatabaseName(conn.FDConnection->DatabaseName());
    q.SQL().Add(QStringLiteral("insert into korvel_ven.historico_transacao_cartao"));
    q.SQL().Add(QStringLiteral("  (id_historico_transacao_cartao, sequencial_pedido, operacao, data, data_evento, vigencia_autorizacao,"));
    q.SQL().Add(QStringLiteral("   valor, status, bandeira, codigo_autorizacao, link_preautorizacao)"));
    q.SQL().Add(QStringLiteral("values (korvel_ven.sq_historico_transacao_cartao.nextval, :pedido, :operacao, :data, :evento, :vigencia,"));
    q.SQL().Add(QStringLiteral("   :valor, :status, :bandeira, :autorizacao, :link)"));
    adicionaParametro(q, "pedido", korvel::Variant(pedido.toDouble()));
    adicionaParametro(q, "operacao", korvel::Variant(operacao));
    // data is the moment the row is written, while data_evento is when the event took place; for
    // payment lookups that is the provider's createdDate.
    adicionaParametro(q, "data", data(korvel::ui::Now()));
    adicionaParametro(q, "evento", dataEvento);
    adicionaParametro(q, "vigencia", vigencia);
    adicionaParametro(q, "valor", valor);
    adicionaParametro(q, "status", korvel::Variant(status));
    adicionaParametro(q, "bandeira", bandeira);
    adicionaParametro(q, "autorizacao", autorizacao);
    adicionaParametro(q, "link", link);
    q.ExecSQL();
}

// Values are bound by name and nothing is committed here, so several calls inside one bloco
// succeed or fail together.
void executa(TTolvexCheckoutConn& conn, const QString& sql, const std::vector<std::pair<const char*, korvel::Variant>>& params)
{
    TQuery q(nullptr);
    q.SetDatabaseName(conn.FDConnection->DatabaseName());
    q.SQL().SetText(sql);
    for (const auto& [nome, valor] : params)
        adicionaParametro(q, nome, valor);
    q.ExecSQL();
}

// A block of writes that commits at its end and leaves nothing behind when it fails.
void bloco(TTolvexCheckoutConn& conn, const std::function<void()>& escritas)
{
    // The commit is inside the try, so a failing commit is rolled back too, and the exception
    // still reaches the caller. Do not nest these blocks on one connection: the inner commit would
    // make the outer writes permanent too early.
    try {
        escritas();
        conn.FDConnection->Commit();
    } catch (...) {
        conn.FDConnection->Rollback();
        throw;
    }
}

struct TMapaStatus {
    QString situacao, cartao, operacao;
};

} // namespace

// Turns the provider's status word, in Portuguese or English and in any letter case, into the code
// kept in the history. An unknown or blank word gives 0, for which the payment lookups write
// nothing, just as for pending.
int RetornaStatusCielo(const QString& status)
{
    const QString s = status.trimmed().toUpper();
    static const std::vector<std::pair<int, QStringList>> tabela = {
        {1, {QStringLiteral("PENDENTE"), QStringLiteral("PENDING")}},
        {2, {QStringLiteral("PAGO"), QStringLiteral("PAID")}},
        {3, {QStringLiteral("NEGADO"), QStringLiteral("DENIED")}},
        {4, {QStringLiteral("EXPIRADO"), QStringLiteral("EXPIRED")}},
        {5, {QStringLiteral("CANCELADO"), QStringLiteral("CANCELED"), QStringLiteral("ANULADO"), QStringLiteral("VOIDED")}},
        {6, {QStringLiteral("NÃO FINALIZADO"), QStringLiteral("NOT FINISHED")}},
        {7, {QStringLiteral("AUTORIZADO"), QStringLiteral("AUTHORIZED")}},
        {8, {QStringLiteral("CHARGEBACK")}},
    };
    for (const auto& [codigo, palavras] : tabela)
        if (palavras.contains(s))
            return codigo;
    return 0;
}

namespace {

// Searches depth first and stops at the first field of that name, ignoring case. Qt keeps object
// keys sorted, so "first" means key order and not the order in the text, and of an array only the
// first element is searched. A match that holds null, a boolean, an object or an array still ends
// the search, with an empty text.
bool procuraCampo(const QJsonValue& v, const QString& campo, QString& achado)
{
    if (v.isObject()) {
        const QJsonObject o = v.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (it.key().compare(campo, Qt::CaseInsensitive) == 0) {
                achado = texto(it.value());
                return true;
            }
            if (procuraCampo(it.value(), campo, achado))
                return true;
        }
    } else if (v.isArray() && !v.toArray().isEmpty()) {
        return procuraCampo(v.toArray().first(), campo, achado);
    }
    return false;
}

} // namespace

QString getCamposJsonString(const QString& json, const QString& campo)
{
    const QJsonDocument d = QJsonDocument::fromJson(json.toUtf8());
    QString achado;
    // Text that is not valid JSON is searched as an empty array, so it gives the same empty result
    // as an absent field.
    const QJsonValue raiz = d.isObject() ? QJsonValue(d.object()) : QJsonValue(d.array());
    procuraCampo(raiz, campo, achado);
    return achado;
}

// Describes one operation to TCieloCheckout::executa. The flags start off and the body starts
// empty, so an operation sets only what differs. verifica and parametro may stay unset because
// executa tests them; gravaRetorno is called without a test and must be set.
struct TCieloCheckout::TOperacao {
    QString recurso;
    QString letra;
    enum class Corpo { Vazio, LinkCriacao, Link } corpo = Corpo::Vazio;
    std::function<QString(const TDadosPedido&)> verifica;   // the refusal text, empty to go on
    std::function<QString(const TDadosPedido&)> parametro;  // the path after the service path
    std::function<void(TTolvexCheckoutConn&, const TDadosPedido&, const QString&)> gravaRetorno;
    bool exigeLink = false;
    bool verificaVigencia = false;
    bool atualizaPercentual = false;
    bool dispensaRetorno = false;  // the write-back reads no reply
};

namespace {

// Price and weight go out as the digit strings prepared with the order: 19.90 is sent as "1990"
// and a weight of 7.5 as "7500". Only a creation asks for the description to be shown.
TJsonObjeto corpoLink(const TDadosPedido& p, bool criacao)
{
    TJsonObjeto o;
    o.Add(QStringLiteral("Type"), QJsonValue(QStringLiteral("Asset")));
    o.Add(QStringLiteral("name"), QJsonValue(QStringLiteral("Pedido (") + p.numeroPedido + QLatin1Char(')')));
    o.Add(QStringLiteral("description"), QJsonValue(p.descricaoProdutos));
    if (criacao)
        o.Add(QStringLiteral("showDescription"), QJsonValue(QStringLiteral("true")));
    o.Add(QStringLiteral("price"), QJsonValue(p.valorTotal));
    o.Add(QStringLiteral("weight"), QJsonValue(p.peso));
    TJsonObjeto frete;
    frete.Add(QStringLiteral("type"), QJsonValue(QStringLiteral("Free")));
    o.Add(QStringLiteral("shipping"), frete);
    o.Add(QStringLiteral("SoftDescriptor"), QJsonValue(QStringLiteral("Pedido") + p.numeroPedido));
    return o;
}

// The token kept in the API row is fetched again from the instant it expires on.
void validaToken(TTolvexCheckoutConn& conn, const QString& chave, const QString& idApi)
{
    TQuery api(nullptr);
    api.SetDatabaseName(conn.FDConnection->DatabaseName());
    api.SQL().Add(QStringLiteral("select id_integracao_api, nome, trim(usuario) usuario, senha, token, validade_token"));
    api.SQL().Add(QStringLiteral("  from korvel_mat.integracao_api where id_integracao_api = :id_integracao_api"));
    api.ParamByName(QStringLiteral("id_integracao_api"))->SetAsString(idApi);
    api.Open();
    // A row without an expiry, or no row at all, goes on to the request as if the token had run
    // out.
    if (!api.IsEmpty() && !api.FieldByName(QStringLiteral("VALIDADE_TOKEN"))->IsNull()) {
        korvel::net::OAuth2Token guardado;
        guardado.expiresAt = api.FieldByName(QStringLiteral("VALIDADE_TOKEN"))->AsDateTime();
        if (!guardado.ExpiredAt(korvel::ui::Now()))
            return;
    }
    api.Close();
    try {
        QString resposta;
        int status = 0;
        QString resultado;
        {
            // The token request has a connection object of its own, confined to this block, so it
            // is gone before the new token is written through conn.
            TTolvexCheckoutConn segunda;
            if (!segunda.RecursoHabilitado(idApi, QStringLiteral("Token")))
                throw korvel::Exception(QStringLiteral("Falha ao gerar o Token de Autenticação."));
            resultado = segunda.RequestJson(idApi, QStringLiteral("I"), segunda.RetornaNomeServico(idApi, QStringLiteral("Token")),
                                            QString(), chave, TJsonObjeto(), QString(), status, resposta, QStringLiteral("I"),
                                            TAutenticacao::BASIC, false, false);
        }
        if (resultado != QLatin1String("OK") || status < 200 || status > 299)
            throw korvel::Exception(QStringLiteral("Falha ao gerar o Token de Autenticação."));
        const korvel::net::OAuth2Token token = korvel::net::ParseTokenReply(objetoResposta(resposta), korvel::ui::Now());
        // Committed apart from the operation's own writes, so the new token is kept even when the
        // request it was fetched for fails.
        bloco(conn, [&] {
            executa(conn, QStringLiteral("update korvel_mat.integracao_api set token = :token, validade_token = :validade "
                                         "where id_integracao_api = :id"),
                    {{"token", korvel::Variant(token.accessToken)}, {"validade", data(token.expiresAt)},
                     {"id", korvel::Variant(idApi.toDouble())}});
        });
    } catch (const std::exception&) {
        // Replaces the cause with one general message, whether the request, the parsing or the
        // storing of the token failed.
        throw korvel::Exception(QStringLiteral("Falha ao gerar novo token."));
    }
}

// Everything taken from the reply is checked or converted before the block opens, so a bad id,
// link, price or date leaves the order as it was. Inside the block the order update, the history
// row and the notification stand or fall together.
void gravaRetornoLink(TTolvexCheckoutConn& conn, const TDadosPedido& p, const QString& resposta)
{
    const QJsonObject o = objetoResposta(resposta);
    const QString id = texto(o.value(QLatin1String("id")));
    const QString url = texto(o.value(QLatin1String("shortUrl")));
    // A link the customer cannot open is no link: nothing is marked pending, logged or notified.
    if (id.trimmed().isEmpty())
        throw korvel::Exception(QStringLiteral("Retorno da API sem o id do link de pagamento. Por favor verifique."));
    const QUrl endereco(url.trimmed(), QUrl::StrictMode);
    if (!endereco.isValid() || endereco.host().isEmpty()
        || (endereco.scheme() != QLatin1String("https") && endereco.scheme() != QLatin1String("http")))
        throw korvel::Exception(QStringLiteral("Retorno da API sem um link de pagamento http(s) válido: \"%1\". Por favor verifique.").arg(url));
    const qint64 preco = inteiro(o.value(QLatin1String("price")));
    const korvel::TDateTime agora = korvel::ui::Now();
    // Without an expirationDate the link counts as valid for 15 days from now. A date that is
    // present but unreadable throws instead of falling back to that.
    const korvel::TDateTime vigencia = o.contains(QLatin1String("expirationDate"))
                                           ? dataIso(texto(o.value(QLatin1String("expirationDate"))))
                                           : agora + kQuinzeDias;
    bloco(conn, [&] {
        executa(conn, QStringLiteral("update korvel_ven.pedido set id_link = :id, url_link = :url, situacao = 'E', cartao_situacao = 'P' "
                                     "where sequencial_pedido = :p"),
                {{"id", korvel::Variant(id)}, {"url", korvel::Variant(url)}, {"p", korvel::Variant(p.sequencialPedido.toDouble())}});
        // The price arrives in cents, so 1990 is stored as 19.90. Status 1 is the pending code of
        // RetornaStatusCielo.
        insereHistorico(conn, p.sequencialPedido, QStringLiteral("A"), data(agora), data(vigencia),
                        korvel::Variant(double(preco) / 100.0), 1, korvel::Variant(url));
        executa(conn, QStringLiteral("BEGIN KORVEL_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO(:p); END;"),
                {{"p", korvel::Variant(p.sequencialPedido.toDouble())}});
    });
}

// Reads no reply. The history row gets status 5, the cancelled code of RetornaStatusCielo, and the
// order's own situacao is left as it is.
void gravaRemocaoLink(TTolvexCheckoutConn& conn, const TDadosPedido& p, const QString&)
{
    bloco(conn, [&] {
        executa(conn, QStringLiteral("update korvel_ven.pedido set id_link = null, url_link = null, cartao_situacao = 'C' "
                                     "where sequencial_pedido = :p"),
                {{"p", korvel::Variant(p.sequencialPedido.toDouble())}});
        insereHistorico(conn, p.sequencialPedido, QStringLiteral("C"), data(korvel::ui::Now()), nulo(), nulo(), 5, nulo());
    });
}

void gravaRetornoPagamentoIDLink(TTolvexCheckoutConn& conn, const TDadosPedido& p, const QString& resposta)
{
    const QJsonObject o = objetoResposta(resposta);
    const QJsonArray pedidos = o.value(QLatin1String("orders")).toArray();
    // A reply without orders changes nothing and the operation still returns "OK". Of several
    // orders only the first is used.
    if (pedidos.isEmpty())
        return;
    const QJsonObject primeiro = pedidos.first().toObject();
    const QString orderNumber = texto(primeiro.value(QLatin1String("orderNumber")));
    const QJsonObject pagamento = primeiro.value(QLatin1String("payment")).toObject();
    // Date and price are converted before the status is looked at, so a malformed one is an error
    // even for a status that would write nothing.
    const korvel::TDateTime evento = dataIso(texto(pagamento.value(QLatin1String("createdDate"))));
    const int codigo = RetornaStatusCielo(texto(pagamento.value(QLatin1String("status"))));
    const qint64 preco = inteiro(pagamento.value(QLatin1String("price")));
    const korvel::TDateTime vigencia = korvel::ui::Now() + kQuinzeDias;

    // Denied differs from expired, cancelled and charged back only in the card letter, "R" instead
    // of "C"; paid and authorised share one set. Pending, not finished and unknown words return
    // here, before replication mode is touched.
    TMapaStatus m;
    if (codigo == 3)
        m = {QStringLiteral("C"), QStringLiteral("R"), QStringLiteral("C")};
    else if (codigo == 4 || codigo == 5 || codigo == 8)
        m = {QStringLiteral("C"), QStringLiteral("C"), QStringLiteral("C")};
    else if (codigo == 2 || codigo == 7)
        m = {QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("P")};
    else
        return;

    // Replication mode is switched off again whatever happens inside the block.
    executa(conn, QStringLiteral("BEGIN KORVEL.PKG_RPL.ENABLE_REPLICATION_MODE; END;"), {});
    // bloco has already committed or rolled back by the time either switch-off runs. The enabling
    // call stays outside the try, so its own failure goes straight to the caller.
    try {
        bloco(conn, [&] {
            // nvl keeps the stored order number when the reply brings none; capture and void build
            // their path from it.
            executa(conn, QStringLiteral("update korvel_ven.pedido set order_number_link = nvl(:orderNumber, order_number_link), "
                                         "situacao = :situacao, cartao_situacao = :cartao, data_alteracao = :agora "
                                         "where sequencial_pedido = :p"),
                    {{"orderNumber", orderNumber.isEmpty() ? nulo() : korvel::Variant(orderNumber)},
                     {"situacao", korvel::Variant(m.situacao)}, {"cartao", korvel::Variant(m.cartao)},
                     {"agora", data(korvel::ui::Now())}, {"p", korvel::Variant(p.sequencialPedido.toDouble())}});
            insereHistorico(conn, p.sequencialPedido, m.operacao, data(evento), data(vigencia),
                            korvel::Variant(double(preco) / 100.0), codigo, nulo());
        });
    } catch (...) {
        executa(conn, QStringLiteral("BEGIN KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE; END;"), {});
        throw;
    }
    executa(conn, QStringLiteral("BEGIN KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE; END;"), {});
}

void gravaRetornoTransacao(TTolvexCheckoutConn& conn, const TDadosPedido& p, const QString& resposta, bool captura)
{
    const QJsonObject o = objetoResposta(resposta);
    const int codigo = int(inteiro(o.value(QLatin1String("status"))));
    if (captura) {
        static const std::map<int, QString> recusas = {
            {1, QStringLiteral("Transação em processamento")}, {6, QStringLiteral("Transação em processamento")},
            {3, QStringLiteral("Transação não autorizada")}, {4, QStringLiteral("Transação expirada")},
            {5, QStringLiteral("Transação cancelada pelo logista")}, {8, QStringLiteral("Transação cancelada pelo cliente")}};
        // For a capture only codes 2 and 7 get past both this table and the range test below, so a
        // refused or still pending one throws before the order is touched.
        if (auto it = recusas.find(codigo); it != recusas.end())
            throw korvel::Exception(QStringLiteral("Erro ao capturar a transação: ") + it->second);
    }
    if (codigo < 1 || codigo > 8)
        return;
    bloco(conn, [&] {
        executa(conn, QStringLiteral("update korvel_ven.pedido set cartao_situacao = :cartao where sequencial_pedido = :p"),
                {{"cartao", korvel::Variant(captura ? QStringLiteral("A") : QStringLiteral("C"))},
                 {"p", korvel::Variant(p.sequencialPedido.toDouble())}});
        // The amount recorded is the invoiced one, turned back from cents: "12345" becomes 123.45.
        insereHistorico(conn, p.sequencialPedido, captura ? QStringLiteral("V") : QStringLiteral("C"), data(korvel::ui::Now()),
                        nulo(), korvel::Variant(p.valorTotalNota.toDouble() / 100.0), codigo, nulo());
    });
}

void gravaRetornoPagamentoOrderNumber(TTolvexCheckoutConn& conn, const TDadosPedido& p, const QString& resposta)
{
    const QJsonObject o = objetoResposta(resposta);
    const QJsonArray itens = o.value(QLatin1String("cart")).toObject().value(QLatin1String("items")).toArray();
    // There are three outcomes: the first item's unitPrice, "0" when that item has none, and blank
    // when the cart has no items. The blank makes inteiro throw further down, but only for a
    // status that is going to be written.
    QString preco;
    if (!itens.isEmpty()) {
        const QJsonObject item = itens.first().toObject();
        preco = item.contains(QLatin1String("unitPrice")) ? texto(item.value(QLatin1String("unitPrice"))) : QStringLiteral("0");
    }
    const QJsonObject pagamento = o.value(QLatin1String("payment")).toObject();
    const korvel::TDateTime evento = dataIso(texto(pagamento.value(QLatin1String("createdDate"))));
    const korvel::TDateTime vigencia = dataIso(texto(pagamento.value(QLatin1String("finishedDate")))) + kQuinzeDias;
    const int codigo = RetornaStatusCielo(texto(pagamento.value(QLatin1String("status"))));
    const QString autorizacao = texto(pagamento.value(QLatin1String("authorizationCode")));
    const QString bandeira = texto(pagamento.value(QLatin1String("brand")));

    // The status groups are those of the lookup by link, but an approved payment is logged as "F"
    // here and "P" there, and the order's situacao is not changed.
    QString cartao, operacao;
    if (codigo == 3)
        cartao = QStringLiteral("R"), operacao = QStringLiteral("C");
    else if (codigo == 4 || codigo == 5 || codigo == 8)
        cartao = QStringLiteral("C"), operacao = QStringLiteral("C");
    else if (codigo == 2 || codigo == 7)
        cartao = QStringLiteral("A"), operacao = QStringLiteral("F");
    else
        return;
    const qint64 centavos = inteiro(QJsonValue(preco));
    bloco(conn, [&] {
        // An order without a card state yet differs from every new state.
        executa(conn, QStringLiteral("update korvel_ven.pedido set cartao_situacao = :cartao where sequencial_pedido = :p "
                                     "and (cartao_situacao is null or cartao_situacao <> :cartao)"),
                {{"cartao", korvel::Variant(cartao)}, {"p", korvel::Variant(p.sequencialPedido.toDouble())}});
        // Runs even when the update matched no row, so looking up the same settled payment again
        // adds another history row.
        insereHistorico(conn, p.sequencialPedido, operacao, data(evento), data(vigencia), korvel::Variant(double(centavos) / 100.0),
                        codigo, nulo(), bandeira.isEmpty() ? nulo() : korvel::Variant(bandeira),
                        autorizacao.isEmpty() ? nulo() : korvel::Variant(autorizacao));
    });
}

// Whether the order's latest authorisation (or, without one, its delivery date) has not passed.
bool autorizacaoVigente(TTolvexCheckoutConn& conn, const QString& pedido)
{
    // Only history rows with operation "A" are joined, so an order without one gives n = 0 and the
    // answer is false. The delivery date stands in when those rows carry no validity date.
    // Aggregates without grouping return one row in every case, so the fields can be read without
    // an empty test.
    TQuery q(nullptr);
    q.SetDatabaseName(conn.FDConnection->DatabaseName());
    q.SQL().Add(QStringLiteral("select count(*) n, case when nvl(max(h.vigencia_autorizacao), max(p.data_entrega)) >= sysdate then 1 else 0 end vigente"));
    q.SQL().Add(QStringLiteral("  from korvel_ven.historico_transacao_cartao h, korvel_ven.pedido p"));
    q.SQL().Add(QStringLiteral(" where h.sequencial_pedido = p.sequencial_pedido and h.operacao = 'A' and p.sequencial_pedido = :p"));
    q.ParamByName(QStringLiteral("p"))->SetAsFloat(pedido.toDouble());
    q.Open();
    return q.FieldByName(QStringLiteral("N"))->AsInteger() > 0 && q.FieldByName(QStringLiteral("VIGENTE"))->AsInteger() == 1;
}

QString textoDe(const std::exception& e) { return korvel::ui::ExceptionMessage(e); }

} // namespace

TCieloCheckout::TCieloCheckout(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("TCieloCheckout"));
}

TCieloCheckout::~TCieloCheckout() = default;

// The order of the steps decides which message the caller gets: order missing, other integration
// kind, no link, then the operation's own refusal, and each of these returns before a request is
// made. One connection object lives for the whole run, so the order read and the write-back share
// it.
QString TCieloCheckout::executa(const TOperacao& op, const QString& AIdPedido, QString& AJsonRetorno)
{
    QString resultado;
    try {
        TTolvexCheckoutConn conn;
        if (op.atualizaPercentual && !AIdPedido.trimmed().isEmpty() && AIdPedido.trimmed() != QLatin1String("0")) {
            // Committed before abrePedido reads the order, so the amounts are read after the
            // update, and it stays committed when a later check refuses. The call is fully
            // qualified because inside the class the name executa means the member and hides the
            // namespace's function.
            bloco(conn, [&] {
                ::Cielo::API::Checkout::executa(conn, QStringLiteral("BEGIN KORVEL_VEN.PKG_PEDIDO.ATUALIZA_PERC_PRE_AUTORIZACAO(:p); END;"),
                                                {{"p", korvel::Variant(AIdPedido.trimmed().toDouble())}});
            });
        }
        TDadosPedido p;
        if (!abrePedido(conn, AIdPedido, p))
            return QStringLiteral("Pedido não foi encontrado, Verifique.");
        if (p.tipoIntegracaoApi != 1)
            return QStringLiteral("Espécie de Cobrança não configurada para Checkout Cielo, Verifique.");
        if (op.exigeLink && p.idLink.trimmed().isEmpty())
            return QStringLiteral("ID Link Checkout Cielo não localizado, Verifique.");
        if (op.verifica) {
            const QString recusa = op.verifica(p);
            if (!recusa.isEmpty())
                return recusa;
        }
        const QString idApi = p.idIntegracaoApi;
        if (!conn.RecursoHabilitado(idApi, op.recurso)) {
            // Nothing was sent, so there is nothing the provider changed to write back.
            if (op.dispensaRetorno)
                return QStringLiteral("OK");
            // No request is made, but the write-back below still runs on whatever AJsonRetorno
            // held on entry; a blank text comes back as the empty-reply message.
            resultado = QStringLiteral("OK");
        } else {
            try {
                const bool vigente = op.verificaVigencia ? autorizacaoVigente(conn, p.sequencialPedido) : false;
                // Must come before the OAuth2 request, which needs a token that has not run out. A
                // failure returns from here and skips the write-back.
                validaToken(conn, AIdPedido, idApi);
                const QString servico = conn.RetornaNomeServico(idApi, op.recurso);
                TJsonObjeto corpo;
                if (op.corpo != TOperacao::Corpo::Vazio)
                    corpo = corpoLink(p, op.corpo == TOperacao::Corpo::LinkCriacao);
                int status = 0;
                resultado = conn.RequestJson(idApi, op.letra, servico, op.recurso, AIdPedido, corpo,
                                             op.parametro ? op.parametro(p) : QString(), status, AJsonRetorno, op.letra,
                                             TAutenticacao::OAUTH2, op.verificaVigencia, vigente);
            } catch (const std::exception& e) {
                return textoDe(e);
            }
        }
        if (resultado == QLatin1String("OK")) {
            try {
                // When a request was sent, the provider has already answered it by now. An error
                // here undoes the database writes alone, so the returned text does not mean that
                // the provider refused.
                op.gravaRetorno(conn, p, AJsonRetorno);
            } catch (const std::exception& e) {
                return textoDe(e);
            }
        }
    } catch (const std::exception& e) {
        return textoDe(e);
    }
    return resultado;
}

namespace {
// The provider's identifiers are path segments: blanks, slashes and hashes in them are escaped.
QString segmento(const QString& valor) { return QString::fromLatin1(QUrl::toPercentEncoding(valor)); }
// An id such as "a/b c" becomes "a%2Fb%20c" and stays one segment. The trim matches the one
// executa applies when it requires a link.
QString parametroLink(const TDadosPedido& p) { return segmento(p.idLink.trimmed()); }
using Op = TCieloCheckout::TOperacao;
} // namespace

// Sets no link requirement and no path parameter, since the id comes only with the reply. The
// percentage update is asked for so that it runs before the price is read.
QString TCieloCheckout::CriarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno)
{
    Op op;
    op.recurso = QStringLiteral("CriarLinkPagamento");
    op.letra = QStringLiteral("I");
    op.corpo = Op::Corpo::LinkCriacao;
    op.atualizaPercentual = true;
    op.gravaRetorno = gravaRetornoLink;
    return executa(op, AIdPedido, AJsonRetorno);
}

// The write-back is that of a new link, so a successful update puts the order back to pending and
// adds a history row and a notification.
QString TCieloCheckout::AtualizarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno)
{
    Op op;
    op.recurso = QStringLiteral("AtualizarLinkPagamento");
    op.letra = QStringLiteral("U");
    op.corpo = Op::Corpo::Link;
    op.exigeLink = true;
    op.parametro = parametroLink;
    op.gravaRetorno = gravaRetornoLink;
    return executa(op, AIdPedido, AJsonRetorno);
}

// Sends no body. The reply goes through the same write-back as a creation, so it must carry id,
// shortUrl and price to be accepted.
QString TCieloCheckout::ConsultarLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno)
{
    Op op;
    op.recurso = QStringLiteral("ConsultarLinkPagamento");
    op.letra = QStringLiteral("G");
    op.exigeLink = true;
    op.parametro = parametroLink;
    op.gravaRetorno = gravaRetornoLink;
    return executa(op, AIdPedido, AJsonRetorno);
}

QString TCieloCheckout::ExcluirLinkPagamento(const QString& AIdPedido, QString& AJsonRetorno)
{
    Op op;
    op.recurso = QStringLiteral("ExcluirLinkPagamento");
    op.letra = QStringLiteral("D");
    op.exigeLink = true;
    // Makes executa stop before gravaRemocaoLink when the resource is switched off. That function
    // reads no reply and would otherwise clear a link that no request had removed.
    op.dispensaRetorno = true;
    op.parametro = parametroLink;
    op.gravaRetorno = gravaRemocaoLink;
    return executa(op, AIdPedido, AJsonRetorno);
}

QString TCieloCheckout::ConsultarPagamentoIDLink(const QString& AIdPedido, QString& AJsonRetorno)
{
    Op op;
    op.recurso = QStringLiteral("ConsultarPagamentoIDLink");
    op.letra = QStringLiteral("G");
    op.exigeLink = true;
    op.verificaVigencia = true;
    // The suffix is added after the escaping; otherwise its slash would go out as %2F and become
    // part of the id.
    op.parametro = [](const TDadosPedido& p) { return segmento(p.idLink.trimmed()) + QStringLiteral("/payments"); };
    op.gravaRetorno = gravaRetornoPagamentoIDLink;
    return executa(op, AIdPedido, AJsonRetorno);
}

QString TCieloCheckout::ConsultarPagamentoCheckoutOrderNumber(const QString& AIdPedido, QString& AJsonRetorno)
{
    Op op;
    op.recurso = QStringLiteral("ConsultarPagamentoCheckoutOrderNumber");
    op.letra = QStringLiteral("G");
    // In this class the order number is stored by ConsultarPagamentoIDLink, so an order that has
    // none yet is refused here before any request.
    op.verifica = [](const TDadosPedido& p) {
        return p.orderNumberLink.isEmpty() ? QStringLiteral("Order Number Link não gerado para o pedido, Verifique.") : QString();
    };
    op.parametro = [](const TDadosPedido& p) { return segmento(p.orderNumberLink); };
    op.gravaRetorno = gravaRetornoPagamentoOrderNumber;
    return executa(op, AIdPedido, AJsonRetorno);
}

namespace {

QString verificaValores(const TDadosPedido& p)
{
    // Both are whole cents in text, so comparing them as doubles is exact at ordinary amounts:
    // 10000 sent against 12000 invoiced is refused, and equal amounts pass.
    if (p.valorEnviado.toDouble() < p.valorTotalNota.toDouble())
        return QStringLiteral("O Valor Total da Nota Fiscal é maior que o Valor enviado para Pagamento Cartão de Crédito, Verifique.");
    return QString();
}

// The capture or void covers only the invoiced amount when it differs from the authorised one.
QString parametroTransacao(const TDadosPedido& p, const QString& acao)
{
    QString caminho = segmento(p.orderNumberLink) + QLatin1Char('/') + acao;
    // Comparing text is enough because centesimos writes both. With 10000 sent and 8000 invoiced,
    // capturing order number X1 asks for "X1/capture?amount=8000".
    if (p.valorEnviado != p.valorTotalNota)
        caminho += QStringLiteral("?amount=") + segmento(p.valorTotalNota);
    return caminho;
}

} // namespace

QString TCieloCheckout::CapturarTransacao(const QString& AIdPedido, QString& AJsonRetorno)
{
    Op op;
    op.recurso = QStringLiteral("CapturarTransacao");
    op.letra = QStringLiteral("U");
    // A capture without the provider's order number would reach the service path itself.
    op.verifica = [](const TDadosPedido& p) {
        if (p.orderNumberLink.trimmed().isEmpty())
            return QStringLiteral("Order Number Link não gerado para o pedido, Verifique.");
        return verificaValores(p);
    };
    op.parametro = [](const TDadosPedido& p) { return parametroTransacao(p, QStringLiteral("capture")); };
    op.gravaRetorno = [](TTolvexCheckoutConn& c, const TDadosPedido& p, const QString& r) { gravaRetornoTransacao(c, p, r, true); };
    return executa(op, AIdPedido, AJsonRetorno);
}

QString TCieloCheckout::CancelarTransacao(const QString& AIdPedido, QString& AJsonRetorno)
{
    Op op;
    op.recurso = QStringLiteral("CancelarTransacao");
    op.letra = QStringLiteral("U");
    op.verifica = [](const TDadosPedido& p) {
        // An earlier void, a link removal or a lookup that found the payment cancelled may have
        // stored this letter. It is tested before the amounts, so the user is told of the
        // cancellation first.
        if (p.cartaoSituacao == QLatin1String("C"))
            return QStringLiteral("A Transação já está cancelado no sistema Cielo, Verifique.");
        return verificaValores(p);
    };
    op.parametro = [](const TDadosPedido& p) { return parametroTransacao(p, QStringLiteral("void")); };
    op.gravaRetorno = [](TTolvexCheckoutConn& c, const TDadosPedido& p, const QString& r) { gravaRetornoTransacao(c, p, r, false); };
    return executa(op, AIdPedido, AJsonRetorno);
}

} // namespace Cielo::API::Checkout
