// The SOAP trip monitoring of a romaneio: the trip read from the romaneio, its invoices and their
// items, sent to the trip-planning service and cancelled there; the copies of the messages and
// the service's answer kept on the romaneio.
#include "integrations/U_IntegracaoMonitoramento.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "platform/data/query.h"
#include "platform/net/soap.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"
#include "soap/WSIntegracaoRavex.h"

#include <QXmlStreamWriter>

#include <cmath>
#include <memory>

namespace U_IntegracaoMonitoramento {

using korvel::TQuery;
using korvel::Variant;
namespace rv = korvel::soap::WSIntegracaoRavex;
namespace sr = korvel::net::soap;

namespace {

// Database name given to the queries in this unit, both those built by consulta and the two
// updates that write to the romaneio.
const QString kDataBase = QStringLiteral("Data_Base");
// The service numbers the items of an invoice in one byte.
constexpr int kMaximoItensNota = 255;

// The romaneios whose invoices a trip carries: the romaneio itself unless its load went on in
// transshipments, and those transshipments.
const QString kConjuntoRomaneios = QStringLiteral(
    "(select r2.sequencial_romaneio from korvel_ven.romaneio r2"
    "  where (r2.sequencial_romaneio = :sequencial_romaneio and nvl(r2.possui_romaneio_transbordo, 0) = 0)"
    "     or (r2.sequencial_romaneio_mestre = :sequencial_romaneio and r2.transbordo_carga = 1))");

// Returns the query closed: the caller binds the parameters and then opens it. The TQuery gets no
// owner, so the unique_ptr alone frees it, also when an exception leaves the calling function.
std::unique_ptr<TQuery> consulta(const QStringList& linhas)
{
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(kDataBase);
    for (const QString& l : linhas)
        q->SQL().Add(l);
    return q;
}

// The company's trip-monitoring parameters.
struct TParametros {
    // False until a parameter row proves otherwise, so a company without one counts as not using
    // the service.
    bool ativo = false;
    QString url, usuario, senha, cancelamento;
};

// Reads the one set of settings that both sending and cancelling start from. No row is not an
// error: the defaults come back, ativo is false and the callers stop without a message.
TParametros leParametros(double ACodigoEmpresa)
{
    auto q = consulta({QStringLiteral("select p.utiliza_monitoramento_viagem, p.layout_integracao, p.web_service_url,"),
                       QStringLiteral("       p.web_service_usuario, p.web_service_senha, p.codigo_cancelamento"),
                       QStringLiteral("  from korvel_ven.parametros p"),
                       QStringLiteral(" where p.codigo_empresa = :codigo_empresa")});
    q->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(ACodigoEmpresa);
    q->Open();
    TParametros p;
    if (q->IsEmpty())
        return p;
    auto campo = [&](const char* nome) { return q->FieldByName(QLatin1String(nome)); };
    // Both conditions must hold: the flag set to 1 and the layout "R". A flag of 1 with another
    // layout, or a null flag with layout "R", leaves the service off for the company.
    p.ativo = !campo("utiliza_monitoramento_viagem")->IsNull() && campo("utiliza_monitoramento_viagem")->AsInteger() == 1
              && campo("layout_integracao")->AsString() == QLatin1String("R");
    p.url = campo("web_service_url")->AsString();
    p.usuario = campo("web_service_usuario")->AsString();
    p.senha = campo("web_service_senha")->AsString();
    p.cancelamento = campo("codigo_cancelamento")->AsString();
    return p;
}

// The first missing setting of the service, or empty when all are there.
QString faltaParametro(const TParametros& p)
{
    // The tests run in a fixed order and the first hit wins: with both the URL and the password
    // empty, only the URL is reported, and the password shows up on the next try.
    if (p.url.isEmpty())
        return QStringLiteral("URL do webservice não está parametrizado!");
    if (p.usuario.isEmpty())
        return QStringLiteral("O Usuário do webservice não está parametrizado!");
    if (p.senha.isEmpty())
        return QStringLiteral("A Senha do webservice não está parametrizado!");
    return QString();
}

// Boxes a double for the SOAP records, whose setters take pointers. The callers pass the new
// object straight to a setter and keep no pointer of their own.
sr::TXSDecimal* decimal(double valor)
{
    auto* d = new sr::TXSDecimal;
    d->SetAsDouble(valor);
    return d;
}

// A total as one-decimal value, written with the XML's own separator.
sr::TXSDecimal* total(double valor)
{
    // Rounds half away from zero before formatting: 12.25 becomes 122.5, then 123, and is written
    // as "12.3". QString::number ignores the system locale, so the separator is a point on a
    // machine set to Portuguese too.
    auto* d = new sr::TXSDecimal;
    d->XSToNative(QString::number(std::round(valor * 10) / 10, 'f', 1));
    return d;
}

// A coordinate kept as text, read whatever separator it was typed with.
sr::TXSDecimal* coordenada(const QString& texto)
{
    // "-23,55" is read as "-23.55". Blank text becomes "0", so the delivery still carries a
    // coordinate instead of text that cannot be parsed.
    auto* d = new sr::TXSDecimal;
    const QString t = texto.trimmed();
    d->XSToNative(t.isEmpty() ? QStringLiteral("0") : QString(t).replace(QLatin1Char(','), QLatin1Char('.')));
    return d;
}

// A date of 0, which this unit uses for "unset", still yields an object holding 0, not a null
// pointer.
sr::TXSDateTime* dataHora(korvel::TDateTime valor)
{
    auto* d = new sr::TXSDateTime;
    d->SetAsDateTime(valor);
    return d;
}

// Turns a null date into 0. The searches for the latest estimate depend on this, since 0 loses
// against any real present-day date, and carregaItens tests for 0 to recognise a product without
// an expiry date.
korvel::TDateTime dataDe(korvel::TField* f)
{
    return f->IsNull() ? 0.0 : f->AsDateTime();
}

// Binds the romaneio and opens at once, so any other parameter of the query has to be bound before
// this call, as carregaNotas does with the place and the customer.
void abre(TQuery& q, double ARomaneio)
{
    q.ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsFloat(ARomaneio);
    q.Open();
}

// Fills one invoice with its items, numbered from 1 in the order of sequencial_item_saida. The
// number of the invoice serves only the error message. Either the whole list reaches the invoice
// or an exception leaves and the items built so far are deleted.
void carregaItens(rv::NotaFiscal* nota, double sequencialNota, const QString& numero)
{
    // The inner select b is grouped by product before it is joined, so an invoice item stays one
    // row however many batches the order used for it. It is an outer join: an item whose product
    // is not on the order is still sent. The unit comes from the item, or from the product when
    // the item has none.
    auto q = consulta({
        QStringLiteral("select i.codigo_produto, pr.descricao, um.descricao unidade, i.quantidade, i.valor_unitario, i.peso,"),
        QStringLiteral("       b.data_producao, b.data_validade, b.peso_lote, b.tara_lote, b.tara_embalagem, b.peso_embarque"),
        QStringLiteral("  from korvel_ven.item_saida_produto i, korvel_mat.nota_saida n, korvel_ven.produto pr,"),
        QStringLiteral("       korvel_mat.unidade_medida um,"),
        // What the batches of each product of the invoice's order weigh and when they were made.
        QStringLiteral("       (select ip.codigo_produto, min(l.data_producao) data_producao, min(l.data_validade) data_validade,"),
        QStringLiteral("               sum(nvl(ipl.peso, 0)) peso_lote, sum(l.tara_total) tara_lote,"),
        QStringLiteral("               sum(nvl(l.quantidade, 0) * nvl(pr2.embalagem_individual, 0) + nvl(em.peso, 0)"),
        QStringLiteral("                   + nvl(pr2.embalagem_coletiva, 0)) tara_embalagem,"),
        QStringLiteral("               sum(case when ip.modo_embarque = 'B' then ip.quantidade_peso_bruto"),
        QStringLiteral("                        else nvl(ip.quantidade_peso, 0)"),
        QStringLiteral("                             + case when pr2.tipo_classificacao = 'CCO' then 0"),
        QStringLiteral("                                    else (nvl(pr2.embalagem_individual, 0) * nvl(pr2.quantidade_embalagem, 0)"),
        QStringLiteral("                                          + nvl(em.peso, 0) + nvl(pr2.tara_producao, 0)) * ip.quantidade_faturar end"),
        QStringLiteral("                   end) peso_embarque"),
        QStringLiteral("          from korvel_ven.item_pedido ip, korvel_ven.item_pedido_lote ipl, korvel_pcp.lote_entrada l,"),
        QStringLiteral("               korvel_ven.produto pr2, korvel_ven.embalagem em"),
        QStringLiteral("         where ip.sequencial_pedido = (select n2.sequencial_pedido from korvel_mat.nota_saida n2"),
        QStringLiteral("                                        where n2.sequencial_nota_saida = :sequencial_nota_saida)"),
        QStringLiteral("           and ipl.sequencial_item_pedido (+) = ip.sequencial_item_pedido"),
        QStringLiteral("           and l.id_lote_entrada (+) = ipl.id_lote_entrada"),
        QStringLiteral("           and pr2.codigo_produto = ip.codigo_produto"),
        QStringLiteral("           and em.id_embalagem (+) = pr2.id_embalagem"),
        QStringLiteral("         group by ip.codigo_produto) b"),
        QStringLiteral(" where n.sequencial_nota_saida = :sequencial_nota_saida"),
        QStringLiteral("   and n.situacao = 'I'"),
        QStringLiteral("   and i.sequencial_nota_saida = n.sequencial_nota_saida"),
        QStringLiteral("   and pr.codigo_produto = i.codigo_produto"),
        QStringLiteral("   and um.codigo_unidade_medida = nvl(i.codigo_unidade_medida, pr.codigo_unidade_medida)"),
        QStringLiteral("   and b.codigo_produto (+) = i.codigo_produto"),
        QStringLiteral(" order by i.sequencial_item_saida")});
    q->ParamByName(QStringLiteral("sequencial_nota_saida"))->SetAsFloat(sequencialNota);
    q->Open();
    rv::ArrayOfItem itens;
    // Raised before it is used, so the first item gets 1.
    int sequencia = 0;
    // Taken once, so that the days left of all the items are counted from the same instant.
    const korvel::TDateTime agora = korvel::ui::Now();
    // Deletes what is still in the list when the function ends by any path. It has to be declared
    // after itens, because locals are destroyed in reverse order and the guard must run while the
    // list still exists.
    struct Descarte {
        rv::ArrayOfItem& itens;
        ~Descarte() { qDeleteAll(itens); }
    } descarte{itens};
    for (q->First(); !q->Eof(); q->Next()) {
        auto campo = [&](const char* nome) { return q->FieldByName(QLatin1String(nome)); };
        // The 255th item passes and the 256th raises, before an object is made for it. The
        // exception goes up through carregaNotas and CarregaViagemRomaneio, which delete their
        // lists, and EnviaViagemMonitoramento turns it into the message for the user, so no
        // shortened invoice is sent.
        if (++sequencia > kMaximoItensNota) {
            throw korvel::Exception(QStringLiteral("A nota fiscal %1 tem mais de %2 itens, o máximo que o monitoramento aceita por nota.")
                                        .arg(numero)
                                        .arg(kMaximoItensNota));
        }
        auto* item = new rv::Item;
        // Appended before it is filled, so the guard also covers an item whose fields fail to
        // load.
        itens.append(item);
        item->SetSequencia(sequencia);
        item->SetCodigo(campo("codigo_produto")->AsString());
        item->SetDescricao(campo("descricao")->AsString());
        item->SetUnidade(campo("unidade")->AsString());
        item->SetQuantidade(decimal(campo("quantidade")->AsFloat()));
        item->SetValorUnitario(decimal(campo("valor_unitario")->AsFloat()));
        item->SetPesoUnitario(decimal(campo("peso")->AsFloat()));
        item->SetPesoTotalLiquido(decimal(campo("peso")->AsFloat()));
        const double pesoLote = campo("peso_lote")->AsFloat();
        // The tare of the batches wins when it is above zero; otherwise the packaging weight
        // stands in for it. With peso_lote 100, tara_lote 0 and tara_embalagem 3 the gross weight
        // is 103.
        const double tara = campo("tara_lote")->AsFloat() > 0 ? campo("tara_lote")->AsFloat() : campo("tara_embalagem")->AsFloat();
        // With no batch weight the tare is left out and the weight from the order's own quantities
        // is used as it is: peso_lote 0 and peso_embarque 80 give 80.
        item->SetPesoTotalBruto(decimal(pesoLote == 0 ? campo("peso_embarque")->AsFloat() : tara + pesoLote));
        item->SetCubagemUnitaria(decimal(0));
        item->SetPesoLiquidoUnitario(decimal(0));
        // The query brings no batch code, since it sums the batches of each product, so the field
        // carries a single space.
        item->SetLote(QStringLiteral(" "));
        const korvel::TDateTime validade = dataDe(campo("data_validade"));
        item->SetFabricadoEm(dataHora(dataDe(campo("data_producao"))));
        item->SetValidoAte(dataHora(validade));
        // A TDateTime counts days, with the time as the fraction. An expiry of 45010 seen at
        // 45000.75 leaves 9.25, sent as 9. Truncation goes toward zero, so half a day past the
        // expiry still gives 0 and older ones turn negative. A missing expiry gives 0 instead of a
        // large negative number.
        item->SetDiasValidade(validade == 0 ? 0 : int(std::trunc(validade - agora)));
    }
    nota->SetItens(itens);
    // The invoice holds the items from here on. Emptying the local list leaves the guard nothing
    // to delete; without this line it would free the items the invoice now points to.
    itens.clear();
}

// Loads the invoices of one delivery point with their items and hands back the unrounded sums of
// their gross weight and value. A null localEntrega selects by customer instead of by place.
void carregaNotas(rv::Entrega* entrega, double ARomaneio, const Variant& localEntrega, const Variant& cliente,
                  double& peso, double& valor)
{
    // With place 7, the first test takes the orders for place 7. With a null place that comparison
    // is never true in SQL, and the second branch takes the orders of the customer whose place is
    // null or 0. This has to stay in step with the grouping in CarregaViagemRomaneio, or an
    // invoice would land under the wrong delivery or under none.
    auto q = consulta({
        QStringLiteral("select n.sequencial_nota_saida, n.nota_saida, n.serie, p.ordem_carregamento, c.razao_social,"),
        QStringLiteral("       n.observacoes_corpo, n.observacoes_adicionais, n.peso_bruto, n.peso_liquido, n.valor_total,"),
        QStringLiteral("       nvl(p.data_entrega, n.data_saida) estimativa, p.codigo_representante,"),
        QStringLiteral("       rp.razao_social representante_nome, rp.fone representante_fone, rp.e_mail representante_email"),
        QStringLiteral("  from korvel_mat.nota_saida n, korvel_ven.pedido p, korvel_fin.cliente c, korvel_fin.representante rp"),
        QStringLiteral(" where p.sequencial_pedido = n.sequencial_pedido"),
        QStringLiteral("   and n.situacao = 'I'"),
        QStringLiteral("   and n.sequencial_romaneio in ") + kConjuntoRomaneios,
        // A delivery point is the order's place, or the customer for its orders without one.
        QStringLiteral("   and (nvl(p.sequencial_local_entrega, -1) = :sequencial_local_entrega"),
        QStringLiteral("        or (:sequencial_local_entrega is null and p.codigo_cliente = :codigo_cliente"),
        QStringLiteral("            and nvl(p.sequencial_local_entrega, 0) = 0))"),
        QStringLiteral("   and c.codigo_cliente = p.codigo_cliente"),
        QStringLiteral("   and rp.codigo_representante (+) = p.codigo_representante")});
    // Passed on as a Variant and not as a number, because the SQL tests this parameter for null to
    // switch from place to customer.
    q->ParamByName(QStringLiteral("sequencial_local_entrega"))->SetValue(localEntrega);
    q->ParamByName(QStringLiteral("codigo_cliente"))->SetValue(cliente);
    abre(*q, ARomaneio);
    // A first pass finds the latest estimate among the invoices of this delivery, and the second
    // loop then gives that date to each of them. With invoices for the 10th and the 12th, both are
    // sent with the 12th. The query is rewound with First between the passes.
    korvel::TDateTime estimativa = 0;
    for (q->First(); !q->Eof(); q->Next())
        estimativa = std::max(estimativa, dataDe(q->FieldByName(QStringLiteral("estimativa"))));
    rv::ArrayOfNotaFiscal notas;
    // Reset here because the loop below adds to them; a delivery without invoices reports 0 for
    // both.
    peso = valor = 0;
    try {
        for (q->First(); !q->Eof(); q->Next()) {
            auto campo = [&](const char* nome) { return q->FieldByName(QLatin1String(nome)); };
            auto* nota = new rv::NotaFiscal;
            // Put in the list at once, so the catch below frees this invoice too if a field or its
            // items fail to load.
            notas.append(nota);
            nota->SetNumero(campo("nota_saida")->AsString());
            nota->SetSerie(int(campo("serie")->AsInteger()));
            nota->SetTipoOperacao(QStringLiteral("E"));
            nota->SetDivisaoEmpresarial(1);
            // Narrowed to a signed 16-bit number before it is sent; loading orders up to 32767
            // pass unchanged.
            nota->SetSequencia(int(qint16(campo("ordem_carregamento")->AsInteger())));
            nota->SetReferencia(campo("razao_social")->AsString());
            nota->SetObservacoes(campo("observacoes_corpo")->AsString() + QLatin1Char(' ') + campo("observacoes_adicionais")->AsString());
            nota->SetPeso(decimal(campo("peso_bruto")->AsFloat()));
            nota->SetPesoLiquido(decimal(campo("peso_liquido")->AsFloat()));
            nota->SetValor(decimal(campo("valor_total")->AsFloat()));
            nota->SetCubagem(decimal(0));
            nota->SetEstimativaInicio(dataHora(estimativa));
            nota->SetEstimativaFim(dataHora(estimativa));
            nota->SetCodigoVendedor(campo("codigo_representante")->AsString());
            nota->SetNomeVendedor(campo("representante_nome")->AsString());
            nota->SetFoneVendedor(campo("representante_fone")->AsString());
            nota->SetEmailVendedor(campo("representante_email")->AsString());
            const QString branco = QStringLiteral(" ");
            // The twelve contact fields of promoter, supervisor and manager have no column in the
            // query. The loop goes through pointers to the setters, so each of them gets the same
            // single space; only the representative's four fields above carry data.
            for (auto setter : {&rv::NotaFiscal::SetCodigoPromotor, &rv::NotaFiscal::SetCodigoSupervisor, &rv::NotaFiscal::SetCodigoGerente,
                                &rv::NotaFiscal::SetNomePromotor, &rv::NotaFiscal::SetNomeSupervisor, &rv::NotaFiscal::SetNomeGerente,
                                &rv::NotaFiscal::SetFonePromotor, &rv::NotaFiscal::SetFoneSupervisor, &rv::NotaFiscal::SetFoneGerente,
                                &rv::NotaFiscal::SetEmailPromotor, &rv::NotaFiscal::SetEmailSupervisor, &rv::NotaFiscal::SetEmailGerente})
                (nota->*setter)(branco);
            // Summed from the raw columns; the caller rounds the finished sum, not the single
            // invoices.
            peso += campo("peso_bruto")->AsFloat();
            valor += campo("valor_total")->AsFloat();
            // Opens one more query for each invoice. A failure inside arrives at the catch below
            // with this invoice already listed.
            carregaItens(nota, campo("sequencial_nota_saida")->AsFloat(), campo("nota_saida")->AsString());
        }
    } catch (...) {
        qDeleteAll(notas);
        throw;
    }
    // Stands after the try block: once the delivery has the list, the catch that deletes it can no
    // longer run.
    entrega->SetNotasFiscais(notas);
}

} // namespace

// Appends a line to the on-screen log and makes it visible at once, even while the caller keeps
// the thread busy. Black is recognised by its three colour components alone, so transparency plays
// no part.
void EscreveLogMonitoramento(korvel::ui::TRichEdit* ALog, const QString& ATexto, const QColor& ACor)
{
    const bool preto = ACor.red() == 0 && ACor.green() == 0 && ACor.blue() == 0;
    ALog->AppendColored(ATexto, ACor, !preto);
    // Focus is requested only when the control can take it, so the log can be written while its
    // window is hidden or disabled.
    if (ALog->CanFocus())
        ALog->SetFocus();
    ALog->repaint();
    // Handles waiting events before returning, so a click made in the meantime may run its handler
    // inside this call. Callers should not leave half-changed state behind when they log.
    korvel::ui::ProcessMessages();
}

// Builds the trip from the top down: the header from the romaneio, one delivery for each place or
// customer, and through carregaNotas and carregaItens the invoices and their items. An unknown
// romaneio leaves AViagem untouched. Other failures are raised after the partly built deliveries
// have been deleted.
void CarregaViagemRomaneio(rv::Viagem* AViagem, double ASequencialRomaneio)
{
    // Driver, the driver's entity and the weighing are outer joins and may be absent. Company,
    // postcode, city, sales region and parameters are inner joins: if one of them is missing, the
    // query is empty and nothing is loaded.
    auto viagem = consulta({
        QStringLiteral("select r.sequencial_romaneio, e.cgc, ci.codigo_municipio_ibge, r.sequencial_transportadora,"),
        QStringLiteral("       r.sequencial_regiao_venda, rv.nome regiao, pa.temperatura_minima, pa.temperatura_maxima,"),
        QStringLiteral("       pa.tipo_monitoramento, f.nome motorista, en.fone fone_motorista, r.placa_veiculo, pe.peso_bruto"),
        QStringLiteral("  from korvel_ven.romaneio r, korvel_fis.empresa e, korvel_fin.cep cp, korvel_fin.cidade ci,"),
        QStringLiteral("       korvel_fin.regiao_venda rv, korvel_ven.parametros pa, korvel_rh.funcionario f,"),
        QStringLiteral("       korvel_ven.entidade en, korvel_pec.pesagem pe"),
        QStringLiteral(" where e.codigo_empresa = r.codigo_empresa"),
        QStringLiteral("   and cp.cep = e.cep"),
        QStringLiteral("   and ci.codigo_cidade = cp.codigo_cidade"),
        QStringLiteral("   and rv.sequencial_regiao_venda = r.sequencial_regiao_venda"),
        QStringLiteral("   and pa.codigo_empresa = r.codigo_empresa"),
        QStringLiteral("   and f.codigo_funcionario (+) = r.codigo_motorista"),
        QStringLiteral("   and en.id_entidade (+) = f.id_entidade"),
        QStringLiteral("   and pe.id_pesagem (+) = r.id_pesagem"),
        QStringLiteral("   and r.sequencial_romaneio = :sequencial_romaneio")});
    abre(*viagem, ASequencialRomaneio);
    if (viagem->IsEmpty())
        return;
    auto campo = [&](const char* nome) { return viagem->FieldByName(QLatin1String(nome)); };
    // Goes through qint64 to print every digit. QString::number on the double itself keeps six
    // significant digits and would turn 123456789 into "1.23457e+08". CancelaViagemMonitoramento
    // reads this same text back as the key of the romaneio.
    AViagem->SetIdentificador(QString::number(qint64(ASequencialRomaneio)));
    AViagem->SetIdCliente(0);
    AViagem->SetIdEmbarcador(0);
    AViagem->SetIdUnidade(0);
    AViagem->SetIdCooperativa(0);
    AViagem->SetViagemPrioritaria(0);
    AViagem->SetCNPJUnidade(campo("cgc")->AsString());
    AViagem->SetIdTransportadora(int(campo("sequencial_transportadora")->AsInteger()));
    AViagem->SetCodigoOrigem(campo("codigo_municipio_ibge")->AsString());
    AViagem->SetOrigem(QStringLiteral(" "));
    AViagem->SetProduto(QStringLiteral(" "));
    AViagem->SetObservacoes(QStringLiteral(" "));
    AViagem->SetCodigoDestino(campo("sequencial_regiao_venda")->AsString());
    AViagem->SetDestino(campo("regiao")->AsString());
    AViagem->SetTemperaturaMinima(int(campo("temperatura_minima")->AsInteger()));
    AViagem->SetTemperaturaMaxima(int(campo("temperatura_maxima")->AsInteger()));
    AViagem->SetMotorista(campo("motorista")->AsString());
    AViagem->SetFoneMotorista(campo("fone_motorista")->AsString());
    AViagem->SetPlaca(campo("placa_veiculo")->AsString());
    AViagem->SetTipo(campo("tipo_monitoramento")->AsString());
    // The weight of the trip is the gross weight of the weighing, not the sum of its deliveries;
    // the value further down is summed from the invoices.
    AViagem->SetPeso(decimal(campo("peso_bruto")->AsFloat()));
    AViagem->SetCubagem(decimal(0));

    // One row for each delivery point. Two orders for place 7 from customers 1 and 2 share the
    // group (7, 0) and make one delivery; without a place they fall into (0, 1) and (0, 2) and
    // make two. The decodes on the place then choose whether code, address and coordinates come
    // from the place or from the customer. Rows come in loading order.
    auto entregas = consulta({
        QStringLiteral("select max(p.ordem_carregamento) sequencia, max(p.sequencial_local_entrega) sequencial_local_entrega,"),
        QStringLiteral("       max(c.codigo_cliente) codigo_cliente,"),
        QStringLiteral("       max(decode(le.sequencial_local_entrega, null, c.cgc, le.codigo_local)) codigo,"),
        QStringLiteral("       max(c.razao_social) referencia,"),
        QStringLiteral("       max(decode(le.sequencial_local_entrega, null, c.endereco, le.endereco) || ' '"),
        QStringLiteral("           || decode(le.sequencial_local_entrega, null, c.numero, le.numero)) endereco,"),
        QStringLiteral("       max(decode(le.sequencial_local_entrega, null, c.bairro, le.bairro)) bairro,"),
        QStringLiteral("       max(decode(le.sequencial_local_entrega, null, c.cidade, le.cidade)) cidade,"),
        QStringLiteral("       max(decode(le.sequencial_local_entrega, null, c.latitude, le.latitude)) latitude,"),
        QStringLiteral("       max(decode(le.sequencial_local_entrega, null, c.longitude, le.longitude)) longitude,"),
        QStringLiteral("       max(nvl(p.data_entrega, n.data_saida)) estimativa"),
        QStringLiteral("  from korvel_mat.nota_saida n, korvel_ven.pedido p, korvel_fin.cliente c, korvel_fin.local_entrega le"),
        QStringLiteral(" where p.sequencial_pedido = n.sequencial_pedido"),
        QStringLiteral("   and n.situacao = 'I'"),
        QStringLiteral("   and p.sequencial_romaneio in ") + kConjuntoRomaneios,
        QStringLiteral("   and c.codigo_cliente = p.codigo_cliente"),
        QStringLiteral("   and le.sequencial_local_entrega (+) = p.sequencial_local_entrega"),
        QStringLiteral(" group by nvl(p.sequencial_local_entrega, 0), decode(p.sequencial_local_entrega, null, c.codigo_cliente, 0)"),
        QStringLiteral(" order by 1")});
    abre(*entregas, ASequencialRomaneio);
    // Every delivery expects the latest date of the whole trip.
    korvel::TDateTime estimativa = 0;
    // Runs through all rows before any delivery is built, because the first delivery already needs
    // the latest date. Null dates count as 0 and lose.
    for (entregas->First(); !entregas->Eof(); entregas->Next())
        estimativa = std::max(estimativa, dataDe(entregas->FieldByName(QStringLiteral("estimativa"))));

    // Owned by this function until SetEntregas takes it; until then the catch has to free it.
    rv::ArrayOfEntrega lista;
    double valorViagem = 0;
    // Range of the estimates over the deliveries, with 0 for unset. As each delivery gets the same
    // trip-wide date, both end at that date; without deliveries both stay 0.
    korvel::TDateTime inicio = 0, fim = 0;
    try {
        for (entregas->First(); !entregas->Eof(); entregas->Next()) {
            auto col = [&](const char* nome) { return entregas->FieldByName(QLatin1String(nome)); };
            auto* entrega = new rv::Entrega;
            // Listed before it is filled, so a failure in its fields or invoices frees it with the
            // others.
            lista.append(entrega);
            entrega->SetSequencia(int(qint16(col("sequencia")->AsInteger())));
            entrega->SetCodigo(col("codigo")->AsString());
            entrega->SetReferencia(col("referencia")->AsString());
            entrega->SetEndereco(col("endereco")->AsString());
            entrega->SetBairro(col("bairro")->AsString());
            entrega->SetCidade(col("cidade")->AsString());
            entrega->SetLatitude(coordenada(col("latitude")->AsString()));
            entrega->SetLongitude(coordenada(col("longitude")->AsString()));
            entrega->SetEstimativaInicio(dataHora(estimativa));
            entrega->SetEstimativaFim(dataHora(estimativa));
            entrega->SetCubagem(decimal(0));
            double peso = 0, valor = 0;
            // The place and the customer go on as the grouped row has them, a null place included,
            // which is what tells carregaNotas to select by customer.
            carregaNotas(entrega, ASequencialRomaneio, col("sequencial_local_entrega")->Value(), col("codigo_cliente")->Value(),
                         peso, valor);
            entrega->SetPeso(total(peso));
            entrega->SetValor(total(valor));
            // Adds the unrounded value, so the rounding of the deliveries does not pile up. Two
            // deliveries of 10.04 are sent as 10.0 each, while the trip gets 20.08, sent as 20.1.
            valorViagem += valor;
            // An unset estimate gives way to the next delivery's.
            if (inicio == 0 || (estimativa != 0 && estimativa < inicio))
                inicio = estimativa;
            if (fim == 0 || estimativa > fim)
                fim = estimativa;
        }
    } catch (...) {
        qDeleteAll(lista);
        // Passed on after the clean-up, so the caller learns of the failure and does not send a
        // trip without its deliveries.
        throw;
    }
    // From here the trip holds the deliveries; the catch above can no longer touch them.
    AViagem->SetEntregas(lista);
    AViagem->SetValor(total(valorViagem));
    AViagem->SetEstimativaInicio(dataHora(inicio));
    AViagem->SetEstimativaFim(dataHora(fim));
}

namespace {

QString textoDecimal(const sr::TXSDecimal* d)
{
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 is written as
    // "0.3". A null value gives empty text, so its element is still written, without content.
    return d ? QString::number(d->AsDouble(), 'g', 15) : QString();
}

// The stored copy shows a date as the value sent.
QString textoData(const sr::TXSDateTime* d)
{
    return d ? korvel::FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss"), d->AsDateTime()) : QString();
}

// Names the lists whose entries are written out in the stored copy, by class and member together.
// Any other array appears as an empty element, so a new list in the trip has to be added here to
// show up.
bool listaCopiada(const sr::ClassInfo& classe, const char* membro)
{
    const QString c = QString::fromUtf8(classe.xmlName), m = QString::fromUtf8(membro);
    return (c == QLatin1String("Viagem") && m == QLatin1String("Entregas"))
           || (c == QLatin1String("Entrega") && m == QLatin1String("NotasFiscais"))
           || (c == QLatin1String("NotaFiscal") && m == QLatin1String("Itens"));
}

// Writes a record by walking the member table of its class, in the order of the table, and calls
// itself for the entries of the copied lists. A trip thus nests as Viagem, Entregas, Entrega,
// NotasFiscais, NotaFiscal, Itens, Item. The caller gives the name of the outer element, since an
// answer is not named after its class.
void AdicionaPropriedadesXML(QXmlStreamWriter& xml, const QString& nome, const sr::TRemotable& objeto)
{
    xml.writeStartElement(nome);
    const sr::ClassInfo& classe = objeto.soap_class();
    for (int i = 0; i < classe.memberCount; ++i) {
        const sr::MemberInfo& m = classe.members[i];
        // The same index reads the description of the member and its value, so the two have to
        // keep the same order.
        const sr::SoapValue& v = objeto.soap_value(i);
        const QString elemento = QString::fromUtf8(m.name);
        switch (m.kind) {
        case sr::Kind::String: xml.writeTextElement(elemento, v.text); break;
        case sr::Kind::Int:
        case sr::Kind::Long: xml.writeTextElement(elemento, QString::number(v.integer)); break;
        case sr::Kind::Boolean: xml.writeTextElement(elemento, v.integer ? QStringLiteral("True") : QStringLiteral("False")); break;
        case sr::Kind::DateTime: xml.writeTextElement(elemento, textoData(v.dateTime)); break;
        case sr::Kind::Decimal: xml.writeTextElement(elemento, textoDecimal(v.decimal)); break;
        case sr::Kind::Array:
            xml.writeStartElement(elemento);
            // The element is opened before this test and closed after it, so a list that is empty
            // or not copied still leaves its tag in the text.
            if (listaCopiada(classe, m.name))
                for (const sr::TRemotable* entrada : v.objects)
                    AdicionaPropriedadesXML(xml, QString::fromUtf8(entrada->soap_class().xmlName), *entrada);
            xml.writeEndElement();
            break;
        default: break;  // a nested record has no element in the copy
        }
    }
    xml.writeEndElement();
}

const char* nomeServico(TServico s)
{
    // Covers the two services there are now; a further TServico value would be written as
    // CancelarViagem until it gets a case of its own.
    return s == TServico::ImportarViagem ? "ImportarViagem" : "CancelarViagem";
}

} // namespace

// Builds the copy kept on the romaneio, not the message on the wire: the service proxy receives
// the objects themselves. A request carries the login and an empty password element; an answer
// carries neither and adds "Response" to the operation's name. A null AObjeto leaves the operation
// without a record.
QString MontaEnvelopeMonitoramento(const sr::TRemotable* AObjeto, const QString& ALogin, TServico AServico, bool ARetorno,
                                   const QString& ANamespace)
{
    const QString soap = QString::fromLatin1(sr::ns::kEnvelope);
    QString texto;
    QXmlStreamWriter xml(&texto);
    // Written before any element is open, the three declarations attach to the next one started,
    // the Envelope.
    xml.writeNamespace(soap, QStringLiteral("soap"));
    xml.writeNamespace(QString::fromLatin1(sr::ns::kXsd), QStringLiteral("xsd"));
    xml.writeNamespace(QString::fromLatin1(sr::ns::kXsi), QStringLiteral("xsi"));
    xml.writeStartElement(soap, QStringLiteral("Envelope"));
    xml.writeStartElement(soap, QStringLiteral("Body"));
    const QString operacao = QString::fromLatin1(nomeServico(AServico)) + (ARetorno ? QStringLiteral("Response") : QString());
    xml.writeStartElement(operacao);
    // Called after the start of the operation element, so the default namespace is declared there
    // and holds for the unprefixed elements inside it. Both callers pass the service URL as the
    // namespace.
    xml.writeDefaultNamespace(ANamespace);
    if (!ARetorno) {
        // The credentials stand in no namespace; the password never leaves the call.
        xml.writeStartElement(QStringLiteral("Login"));
        // An empty xmlns cancels the default namespace that the operation element has just
        // declared.
        xml.writeAttribute(QStringLiteral("xmlns"), QString());
        xml.writeCharacters(ALogin);
        xml.writeEndElement();
        xml.writeStartElement(QStringLiteral("Senha"));
        xml.writeAttribute(QStringLiteral("xmlns"), QString());
        xml.writeEndElement();
    }
    // A request object is named after its class, such as Viagem. An answer repeats the operation's
    // name, so ImportarViagemResponse holds an inner ImportarViagemResponse with the fields.
    if (AObjeto)
        AdicionaPropriedadesXML(xml, ARetorno ? operacao : QString::fromUtf8(AObjeto->soap_class().xmlName), *AObjeto);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndElement();
    return QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-8\"?>") + texto;
}

namespace {

// Stores both messages whatever the answer was, and the outcome beside them. A protocol above zero
// means accepted: status "A" with date, user and number. Zero or less gives status "P" and clears
// those three columns, so nothing of an earlier sending remains next to a refused one.
void GravaEnvioMonitoramento(const QString& AXmlEnvio, const QString& AXmlRetorno, int AProtocolo, double ARomaneio)
{
    TQuery q(nullptr);
    q.SetDatabaseName(kDataBase);
    q.SQL().Add(QStringLiteral("update korvel_ven.romaneio"));
    q.SQL().Add(QStringLiteral("   set xml_envio_monitoramento = :xml_envio_monitoramento,"));
    q.SQL().Add(QStringLiteral("       xml_retorno_monitoramento = :xml_retorno_monitoramento,"));
    q.SQL().Add(QStringLiteral("       status_monitoramento = :status_monitoramento,"));
    q.SQL().Add(QStringLiteral("       data_envio_monitoramento = :data_envio_monitoramento,"));
    q.SQL().Add(QStringLiteral("       usuario_envio_monitoramento = :usuario_envio_monitoramento,"));
    q.SQL().Add(QStringLiteral("       protocolo_envio_moni = :protocolo_envio_moni"));
    q.SQL().Add(QStringLiteral(" where sequencial_romaneio = :sequencial_romaneio"));
    q.ParamByName(QStringLiteral("xml_envio_monitoramento"))->SetAsMemo(AXmlEnvio);
    q.ParamByName(QStringLiteral("xml_retorno_monitoramento"))->SetAsMemo(AXmlRetorno);
    if (AProtocolo > 0) {
        QString usuario;
        q.ParamByName(QStringLiteral("status_monitoramento"))->SetAsString(QStringLiteral("A"));
        q.ParamByName(QStringLiteral("data_envio_monitoramento"))->SetAsDateTime(U_Rotinas_BD::RetornaDataServidor());
        q.ParamByName(QStringLiteral("usuario_envio_monitoramento"))->SetAsString(U_Rotinas_BD::RetornaUsuario(usuario));
        q.ParamByName(QStringLiteral("protocolo_envio_moni"))->SetAsInteger(AProtocolo);
    } else {
        q.ParamByName(QStringLiteral("status_monitoramento"))->SetAsString(QStringLiteral("P"));
        // An empty Variant writes null to the column.
        q.ParamByName(QStringLiteral("data_envio_monitoramento"))->SetValue(Variant());
        q.ParamByName(QStringLiteral("usuario_envio_monitoramento"))->SetValue(Variant());
        q.ParamByName(QStringLiteral("protocolo_envio_moni"))->SetValue(Variant());
    }
    q.ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsFloat(ARomaneio);
    q.ExecSQL();
}

// Marks the romaneio as cancelled, with date and user. The stored messages and the protocol of the
// sending are not among the columns it sets, so they stay readable after the cancel.
void GravaCancelamentoMonitoramento(int AProtocolo, double ARomaneio)
{
    // A cancel the service refused leaves the trip as it stands there: accepted.
    if (AProtocolo <= 0)
        return;
    QString usuario;
    TQuery q(nullptr);
    q.SetDatabaseName(kDataBase);
    q.SQL().Add(QStringLiteral("update korvel_ven.romaneio"));
    q.SQL().Add(QStringLiteral("   set status_monitoramento = 'C',"));
    q.SQL().Add(QStringLiteral("       data_cancelamento_moni = :data_cancelamento_moni,"));
    q.SQL().Add(QStringLiteral("       usuario_cancelamento_moni = :usuario_cancelamento_moni"));
    q.SQL().Add(QStringLiteral(" where sequencial_romaneio = :sequencial_romaneio"));
    q.ParamByName(QStringLiteral("data_cancelamento_moni"))->SetAsDateTime(U_Rotinas_BD::RetornaDataServidor());
    q.ParamByName(QStringLiteral("usuario_cancelamento_moni"))->SetAsString(U_Rotinas_BD::RetornaUsuario(usuario));
    q.ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsFloat(ARomaneio);
    q.ExecSQL();
}

// Splits the answer into the number that decides how it is stored and the text for the user. An Id
// of 5821 with the message "OK" gives "5821 - OK"; no answer object at all gives 0 and "0 - ",
// which the writers treat as a refusal.
void resposta(const rv::Retorno2* retorno, int& AProtocolo, QString& AMensagem)
{
    AProtocolo = retorno ? retorno->Id() : 0;
    AMensagem = QString::number(AProtocolo) + QStringLiteral(" - ") + (retorno ? retorno->Mensagem() : QString());
}

} // namespace

// Sends the trip of a romaneio and reports through its output parameters. AProtocolo of -1 with an
// empty message means the company does not use the service; -1 with a message means a missing
// setting or a failure before the answer was read. Any other number came from the answer, with 0
// also for a missing one. Errors while reading the parameters happen outside the try block and
// reach the caller as exceptions.
void EnviaViagemMonitoramento(double ACodigoEmpresa, double ASequencialRomaneio, bool AGrava, QString& AXmlEnvio,
                              QString& AXmlRetorno, int& AProtocolo, QString& AMensagem)
{
    // Cleared first, because the early returns below leave them as they are and a caller reusing
    // its variables would see the texts of the previous call.
    AXmlEnvio.clear();
    AXmlRetorno.clear();
    AMensagem.clear();
    const TParametros p = leParametros(ACodigoEmpresa);
    AProtocolo = -1;
    if (!p.ativo)
        return;
    AMensagem = faltaParametro(p);
    if (!AMensagem.isEmpty())
        return;
    try {
        auto servico = rv::ObterServicoSiviraFull(false, p.url);
        rv::Viagem viagem;
        CarregaViagemRomaneio(&viagem, ASequencialRomaneio);
        // Made before the call, so the caller gets the text of the request even when the service
        // cannot be reached.
        AXmlEnvio = MontaEnvelopeMonitoramento(&viagem, p.usuario, TServico::ImportarViagem, false, p.url);
        // The answer belongs to this function and is freed when the block ends. It may be null:
        // both the envelope and resposta accept that.
        std::unique_ptr<rv::Retorno2> retorno(servico->ImportarViagem(p.usuario, p.senha, &viagem));
        AXmlRetorno = MontaEnvelopeMonitoramento(retorno.get(), QString(), TServico::ImportarViagem, true, p.url);
        // Has to come before the write, which chooses between status "A" and "P" by the protocol
        // set here.
        resposta(retorno.get(), AProtocolo, AMensagem);
        // Without AGrava the database stays as it was and the result exists only in the output
        // parameters. A call that raised does not get this far, so the romaneio then keeps its
        // former status.
        if (AGrava)
            GravaEnvioMonitoramento(AXmlEnvio, AXmlRetorno, AProtocolo, ASequencialRomaneio);
    } catch (const std::exception& e) {
        // Replaces the message but not AProtocolo. If the service had already answered and the
        // update then failed, the protocol still holds the number from the service beside this
        // error text.
        AMensagem = QStringLiteral("Falha no envio do XML. Erro: ") + QString::fromUtf8(e.what());
    }
}

// Cancels a trip, with the same meaning of AProtocolo and AMensagem as in sending. AIdViagem and
// AIdentificador both go to the service, but only AIdentificador leads back to the romaneio. The
// answer is returned as XML to the caller and is not stored.
void CancelaViagemMonitoramento(int AIdViagem, const QString& AIdentificador, const QString& ACnpj, double ACodigoEmpresa,
                                bool AGrava, QString& AXmlRetorno, int& AProtocolo, QString& AMensagem)
{
    AXmlRetorno.clear();
    AMensagem.clear();
    const TParametros p = leParametros(ACodigoEmpresa);
    AProtocolo = -1;
    if (!p.ativo)
        return;
    // Checked again here, since the settings may have changed after the trip was sent.
    AMensagem = faltaParametro(p);
    if (!AMensagem.isEmpty())
        return;
    try {
        auto servico = rv::ObterServicoSiviraFull(false, p.url);
        std::unique_ptr<rv::Retorno2> retorno(
            servico->CancelarViagem(p.usuario, p.senha, AIdViagem, AIdentificador, ACnpj, p.cancelamento));
        AXmlRetorno = MontaEnvelopeMonitoramento(retorno.get(), QString(), TServico::CancelarViagem, true, p.url);
        resposta(retorno.get(), AProtocolo, AMensagem);
        if (AGrava) {
            bool ok = false;
            // The service takes the identifier as text, so it becomes a number only for the
            // update. Spaces around it are accepted; text such as "12A" is not, and raises into
            // the catch below.
            const double romaneio = AIdentificador.trimmed().toDouble(&ok);
            if (!ok)
                throw korvel::Exception(QStringLiteral("'%1' is not a valid floating point value").arg(AIdentificador));
            // Called for a refusal as well; it returns without writing when the protocol is not
            // above zero.
            GravaCancelamentoMonitoramento(AProtocolo, romaneio);
        }
    } catch (const std::exception& e) {
        // As in sending, a failure of the update leaves the protocol of the service's answer in
        // AProtocolo, so a positive number here means the cancel was answered and the romaneio was
        // not marked.
        AMensagem = QStringLiteral("Falha no envio do XML. Erro: ") + QString::fromUtf8(e.what());
    }
}

} // namespace U_IntegracaoMonitoramento
