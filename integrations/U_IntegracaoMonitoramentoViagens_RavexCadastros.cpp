// The registers the routing provider must know before it plans routes or follows a trip: the
// customer's kind, the customer (a reference point) with its state and city, the products, the
// order with its items, and the fleet type, carrier and vehicle of a piece of equipment. Each
// register is sent once; the id the provider gives back is kept on the row it came from.
#include "integrations/U_IntegracaoMonitoramentoViagens_Ravex.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"

#include <QSet>

namespace U_IntegracaoMonitoramentoViagens {

using Integracao_Console::TJsonObjeto;
using korvel::TQuery;
using korvel::Variant;
using namespace ravex;

namespace {

// F for a person's CPF, J for a company's CNPJ.
QString tipoPessoa(const QString& documento)
{
    // Digits are counted instead of taking the text length, because the stored document may carry
    // dots, slashes and dashes that would push an 11-digit CPF past the limit.
    int digitos = 0;
    for (const QChar c : documento)
        if (c.isDigit())
            ++digitos;
    // A document of 14 digits such as 12.345.678/0001-95 gives J, and one of 11 such as
    // 123.456.789-09 gives F. A text without digits counts zero and also gives F.
    return digitos > 11 ? QStringLiteral("J") : QStringLiteral("F");
}

// The reference point of the order's customer, with the delivery place's address when it has one.
TJsonObjeto pontoReferencia(const TQuery* q)
{
    // Body shared by the register and the update of the point. It leaves out cidadeId, which
    // enviarPontoReferencia adds itself after checking that the city is known.
    TJsonObjeto corpo;
    corpo.Add(QStringLiteral("codigo"), texto(q, "codigo_cliente"));
    corpo.Add(QStringLiteral("tipoPessoa"), QJsonValue(tipoPessoa(campo(q, "cgc"))));
    corpo.Add(QStringLiteral("cnPjCpf"), texto(q, "cgc"));
    corpo.Add(QStringLiteral("numeroIdentificacao"), texto(q, "inscricao_estadual"));
    corpo.Add(QStringLiteral("nome"), texto(q, "razao_social"));
    corpo.Add(QStringLiteral("telefone"), texto(q, "telefone"));
    corpo.Add(QStringLiteral("email"), texto(q, "e_mail"));
    corpo.Add(QStringLiteral("contato"), texto(q, "e_mail"));
    corpo.Add(QStringLiteral("endereco"), texto(q, "endereco"));
    corpo.Add(QStringLiteral("complemento"), QJsonValue(QString()));
    corpo.Add(QStringLiteral("bairro"), texto(q, "bairro"));
    corpo.Add(QStringLiteral("cep"), texto(q, "cep"));
    // The coordinates go through decimal and not texto, so that they reach the provider with a
    // decimal point whatever separator the field's text uses.
    corpo.Add(QStringLiteral("latitude"), decimal(q, "latitude"));
    corpo.Add(QStringLiteral("longitude"), decimal(q, "longitude"));
    corpo.Add(QStringLiteral("grupoReferenciaId"), texto(q, "gruporeferenciaid"));
    return corpo;
}

} // namespace

// --- customer's kind, state, city and reference point ----------------------------------------

bool TF_IntegracaoMonitoramentoViagens::enviarGrupoReferencia(const QString& ARecurso, double AIdAPI)
{
    // Q_ValidaClienteRavex must be open on the customer of the current order; sequenciaPedidos
    // opens it through openQuerys before calling here.
    TJsonObjeto corpo;
    corpo.Add(QStringLiteral("nome"), texto(Q_ValidaClienteRavex, "descricao_tipo_cliente"));
    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = QStringLiteral("enviarGrupoReferencia");
    m.progresso = QStringLiteral("Enviando Tipo de Cliente...");
    m.corpo = corpo.ToJson();
    // The write-back runs once the reply has been accepted and reads vSequencialTipoCliente at
    // that moment, so the member must still hold the kind whose description was sent.
    m.sucesso = [this](const TResposta& r) {
        gravaId(QStringLiteral("korvel_fin.tipo_cliente"), QStringLiteral("id_integracao_ravex"), QStringLiteral("sequencial_tipo_cliente"),
                vSequencialTipoCliente, membro(r, QStringLiteral("data")));
        exibirLog(QStringLiteral("Tipo de Cliente enviado com sucesso..."), kVerde);
    };
    m.identificador = QStringLiteral("Confirmação de Envio do Grupo de Referência Concluído");
    // This is the id the row held before the call, copied so that the success log does not depend
    // on the query later. In sequenciaPedidos the column is null at this point, since that is the
    // condition for sending.
    const QString antes = campo(Q_ValidaClienteRavex, "tipo_cliente_integracao_ravex");
    m.chave = [antes](const TResposta&) { return antes; };
    m.recusa = TMembroRavex::Recusa::propria;
    // A refused kind does not stop the order: the result is True with no id written, so the column
    // stays null and a later run sends the kind again.
    m.recusaPropria = [](const TResposta&) { return true; };
    m.pendente = QStringLiteral("Envio de Grupo de Referência Pendente");
    m.textoFalha = QStringLiteral("Atenção! Falha no Envio do Grupo de Referência - ");
    return membroRavex(m, AIdAPI);
}

namespace {

// State and city ids go where the order's state comes from: the delivery place, else the customer.
void gravaIdLocal(const TQuery* pedido, const QString& coluna, const QString& id)
{
    // Both conditions are needed. With identificauf equal to localEntrega and delivery place 57,
    // the id goes to row 57 of local_entrega; with the same mark but a null delivery place there
    // is no row to write, and the customer's row takes it.
    if (campo(pedido, "identificauf") == QLatin1String("localEntrega") && !nulo(pedido, "sequencial_local_entrega"))
        gravaId(QStringLiteral("korvel_fin.local_entrega"), coluna, QStringLiteral("sequencial_local_entrega"),
                pedido->FieldByName(QStringLiteral("sequencial_local_entrega"))->Value(), id);
    else
        gravaId(QStringLiteral("korvel_fin.cliente"), coluna, QStringLiteral("codigo_cliente"),
                pedido->FieldByName(QStringLiteral("codigo_cliente"))->Value(), id);
}

} // namespace

// Looks up the state or the city of the open order at the provider and keeps its id. The two
// lookups differ in the address, the texts and the column written; checks, refusal and failure are
// handled alike. True does not prove that an id was written: it is also the result when nothing
// was found and when an earlier error held the request back.
bool TF_IntegracaoMonitoramentoViagens::obterLocalRavex(bool cidade, const QString& ARecurso, double AIdAPI)
{
    const QString nome = cidade ? QStringLiteral("ObterCidade") : QStringLiteral("ObterEstado");
    if (!cidade)
        exibirLog(QStringLiteral("Buscando Estado..."), kPreto);
    // Flagging checks: no request while an earlier step failed.
    try {
        // The check is made here, before the description is built, because its abort has to become
        // a False result with the error flag set. Left to propagate, it would end the caller
        // without either. Exceptions other than EAbort still pass through.
        consultaRecurso(ARecurso, AIdAPI, cidade ? QStringLiteral("obterCidade") : nome);
    } catch (const korvel::EAbort&) {
        vErro = true;
        return false;
    }
    // An error flag already set skips the request but gives True, so the caller goes on to its
    // next step with the id column unchanged.
    if (vErro)
        return true;
    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = cidade ? QStringLiteral("obterCidade") : nome;
    if (cidade)
        m.progresso = QStringLiteral("Buscando Cidade...");
    // consultaRecurso has already run above, so the shared call is told not to repeat the check.
    m.verificacao = TMembroRavex::Verificacao::feita;
    if (cidade) {
        // The state id is read from the row as it was last opened. After ObterEstado has written a
        // new one, Q_Pedido must be reopened before this point, or the address would carry an
        // empty state.
        const QString estado = campo(Q_Pedido, "id_uf_ravex");
        const QString municipio = campo(Q_Pedido, "cidade");
        // The values are captured as copies, so the address does not depend on where the query
        // stands when it is built. With state 35 and the city Porto Alegre, :estadoId becomes 35
        // and :nome becomes Porto%20Alegre.
        m.endereco = [estado, municipio](const QString& url) {
            return substitui(substitui(url, QStringLiteral(":estadoId"), estado), QStringLiteral(":nome"), municipio);
        };
    } else {
        const QString uf = campo(Q_Pedido, "uf");
        // The state is searched by its abbreviation within a fixed country; both values replace
        // placeholders that the console's address must contain.
        m.endereco = [uf](const QString& url) {
            return substitui(substitui(url, QStringLiteral(":sigla"), uf), QStringLiteral(":pais"), QStringLiteral("Brasil"));
        };
    }
    m.metodo = QStringLiteral("GET");
    m.sucesso = [this, cidade](const TResposta& r) {
        // The lookups find the provider's id in the reply member id, whereas the calls that create
        // a register in this source read it from data.
        gravaIdLocal(Q_Pedido, cidade ? QStringLiteral("id_cidade_ravex") : QStringLiteral("id_uf_ravex"), membro(r, QStringLiteral("id")));
        exibirLog(cidade ? QStringLiteral("Cidade encontrado com sucesso...") : QStringLiteral("Estado encontrado com sucesso..."), kVerde);
    };
    m.identificador = nome;
    const QString pedido = campo(Q_Pedido, "sequencial_pedido");
    m.chave = [pedido](const TResposta&) { return pedido; };
    m.recusa = TMembroRavex::Recusa::propria;
    // Not found is an answer, not a failure: it is shown and the result is True. The column stays
    // null, and for a city that is what later makes enviarPontoReferencia stop with its own
    // message.
    m.recusaPropria = [this, cidade](const TResposta&) {
        exibirLog(cidade ? QStringLiteral("Cidade não encontrada") : QStringLiteral("Estado não encontrada"), destaque());
        return true;
    };
    m.pendente = QStringLiteral("Localiza ") + nome + QStringLiteral(" Pendente");
    m.textoFalha = QStringLiteral("Atenção! Falha no ") + nome + QStringLiteral(" - ");
    // A failed request gives False and sets the error flag, the same outcome as the aborted check
    // above, so the caller handles both with one test.
    m.fim = TMembroRavex::Fim::retornaErro;
    return membroRavex(m, AIdAPI);
}

bool TF_IntegracaoMonitoramentoViagens::ObterEstado(const QString& ARecurso, double AIdAPI)
{
    return obterLocalRavex(false, ARecurso, AIdAPI);
}

// The open Q_Pedido row must already hold the provider's state id, because the city's address is
// built from it.
bool TF_IntegracaoMonitoramentoViagens::ObterCidade(const QString& ARecurso, double AIdAPI)
{
    return obterLocalRavex(true, ARecurso, AIdAPI);
}

bool TF_IntegracaoMonitoramentoViagens::enviarPontoReferencia(const QString& ARecurso, double AIdAPI)
{
    exibirLog(QStringLiteral("Enviando Ponto de Referencia..."), kPreto);
    // The check comes before the test of the city, so an abort here leaves without showing the
    // city message. It is also why the description below is marked as already checked.
    consultaRecurso(ARecurso, AIdAPI, QStringLiteral("enviarPontoReferencia"));
    // Without the provider's city the point would be refused or misplaced: it is not sent.
    if (nulo(Q_Pedido, "id_cidade_ravex")) {
        exibirLog(QStringLiteral("cidadeId não encontrada, verifique se a cidade informada do cliente possui cadastro na plataforma Ravex e envie novamente."),
                  kVermelho);
        // sequenciaPedidos does not catch this abort, so it ends the whole send: the orders after
        // this one in the list are not tried in that run.
        korvel::Abort();
    }
    TJsonObjeto corpo = pontoReferencia(Q_Pedido);
    corpo.Add(QStringLiteral("cidadeId"), texto(Q_Pedido, "id_cidade_ravex"));
    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = QStringLiteral("enviarPontoReferencia");
    m.verificacao = TMembroRavex::Verificacao::feita;
    m.corpo = corpo.ToJson();
    // The id goes to the customer named by vCodigoCliente, not to one read from Q_Pedido, so the
    // member and the open order must refer to the same customer.
    m.sucesso = [this](const TResposta& r) {
        gravaId(QStringLiteral("korvel_fin.cliente"), QStringLiteral("id_integracao_ravex"), QStringLiteral("codigo_cliente"), vCodigoCliente,
                membro(r, QStringLiteral("data")));
        exibirLog(QStringLiteral("Ponto de Referência enviado com sucesso..."), kVerde);
    };
    m.identificador = QStringLiteral("Envio de Ponto de Referência Concluído");
    // The log key is the id the provider has just given, so it can be known only from the reply.
    m.chave = [](const TResposta& r) { return membro(r, QStringLiteral("data")); };
    m.pendente = QStringLiteral("Envio de Ponto de Referência Pendente");
    m.textoFalha = QStringLiteral("Atenção! Falha no Envio do Ponto de Referência - ");
    return membroRavex(m, AIdAPI);
}

bool TF_IntegracaoMonitoramentoViagens::alterarPontoReferencia(const QString& ARecurso, double AIdAPI)
{
    // Updates a point that the provider already knows. Q_Pedido must be open with
    // pontoreferenciaid filled, since that id, appended to the console's address, is what selects
    // the point.
    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = QStringLiteral("AlterarPontoReferencia");
    m.progresso = QStringLiteral("Alterando Ponto de Referência...");
    const QString ponto = campo(Q_Pedido, "pontoreferenciaid");
    m.endereco = [ponto](const QString& url) { return seguidoDe(url, ponto); };
    m.metodo = QStringLiteral("PUT");
    m.corpo = pontoReferencia(Q_Pedido).ToJson();
    // This reply carries the id in the member id, while the one to enviarPontoReferencia carries
    // it in data. Reading the wrong member would write the wrong value over the customer's id.
    m.sucesso = [this](const TResposta& r) {
        gravaId(QStringLiteral("korvel_fin.cliente"), QStringLiteral("id_integracao_ravex"), QStringLiteral("codigo_cliente"), vCodigoCliente,
                membro(r, QStringLiteral("id")));
        exibirLog(QStringLiteral("Ponto de Referência alterado com sucesso..."), kVerde);
    };
    m.identificador = QStringLiteral("Update de Ponto de Referência Concluído");
    m.chave = [](const TResposta& r) { return membro(r, QStringLiteral("id")); };
    m.pendente = romaneioTexto();
    m.textoFalha = QStringLiteral("Atenção! Falha na Alteração do Ponto de Referência - ");
    // Clearing the tail removes the default hint to look at the integration console from the end
    // of the failure message.
    m.cauda.clear();
    return membroRavex(m, AIdAPI);
}

// --- products, order and order items ---------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::enviarProdutos(const QString& ARecurso, double AIdAPI)
{
    // Sends the product of the row where Q_ItemPedido stands. The caller moves the cursor and must
    // set vSequencialProduto from the same row, because the body comes from the query and the
    // write-back key from the member.
    const TQuery* q = Q_ItemPedido;
    TJsonObjeto corpo;
    corpo.Add(QStringLiteral("codigo"), texto(q, "codigo_produto"));
    corpo.Add(QStringLiteral("descricao"), texto(q, "descricao"));
    corpo.Add(QStringLiteral("unidade"), texto(q, "unidade_medida_indea"));
    corpo.Add(QStringLiteral("pesoLiquido"), decimal(q, "peso_liquido"));
    corpo.Add(QStringLiteral("pesoBruto"), decimal(q, "peso_bruto"));
    // The key is held as a double; numero turns 1520.0 into 1520 for the progress line, the log
    // key and the success message.
    const QString produto = numero(vSequencialProduto);
    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = QStringLiteral("enviarProdutos");
    m.progresso = QStringLiteral("Enviando Produto: ") + produto;
    m.corpo = corpo.ToJson();
    m.sucesso = [this, produto](const TResposta& r) {
        gravaId(QStringLiteral("korvel_ven.produto"), QStringLiteral("id_integracao_ravex"), QStringLiteral("sequencial_produto"),
                vSequencialProduto, membro(r, QStringLiteral("data")));
        exibirLog(QStringLiteral("Produto: ") + produto + QStringLiteral(" enviado com sucesso!"), kVerde);
    };
    m.identificador = QStringLiteral("Envio de Produto Concluído");
    m.chave = [produto](const TResposta&) { return produto; };
    m.pendente = QStringLiteral("Envio de Produto Pendente");
    m.textoFalha = QStringLiteral("Atenção! Falha no Envio do Produto - ");
    // A failed request gives False without the error flag, and sequenciaPedidos stops on it. A
    // refused reply follows the default instead and leaves by a silent abort.
    m.fim = TMembroRavex::Fim::retorna;
    return membroRavex(m, AIdAPI);
}

bool TF_IntegracaoMonitoramentoViagens::enviarItensPedido(const QString& ARecurso, double AIdAPI)
{
    // Sends the item of the current row of Q_ItemPedido, under the same agreement as
    // enviarProdutos: vSequencialItemPedido has to come from that row.
    const TQuery* q = Q_ItemPedido;
    TJsonObjeto corpo;
    corpo.Add(QStringLiteral("quantidade"), texto(q, "quantidade"));
    corpo.Add(QStringLiteral("valorUnitario"), decimal(q, "valor_unitario"));
    // The item refers to the product by the provider's id, so the product must be registered and
    // the query reopened before this is read.
    corpo.Add(QStringLiteral("produtoId"), texto(q, "prod_integracao_ravex"));
    const QString item = numero(vSequencialItemPedido);
    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = QStringLiteral("enviarItensPedido");
    m.progresso = QStringLiteral("Enviando Item: ") + item;
    const QString pedido = campo(q, "ped_integracao_ravex");
    // The order's provider id is part of the address, not of the body, which is why the order has
    // to be registered before its items.
    m.endereco = [pedido](const QString& url) { return substitui(url, QStringLiteral(":id_pedido"), pedido); };
    m.corpo = corpo.ToJson();
    m.sucesso = [this, item](const TResposta& r) {
        gravaId(QStringLiteral("korvel_ven.item_pedido"), QStringLiteral("id_integracao_ravex"), QStringLiteral("sequencial_item_pedido"),
                vSequencialItemPedido, membro(r, QStringLiteral("data")));
        exibirLog(QStringLiteral("Itens do Pedido: ") + item + QStringLiteral(" enviado com sucesso..."), kVerde);
    };
    m.identificador = QStringLiteral("Confirmação de Envio de Itens do Pedido Concluído");
    m.chave = [item](const TResposta&) { return item; };
    m.recusa = TMembroRavex::Recusa::propria;
    // A refused item gives False and stops the sequence, unlike a refused customer kind. The order
    // is therefore not marked as integrated while one of its items is missing at the provider.
    m.recusaPropria = [](const TResposta&) { return false; };
    m.pendente = QStringLiteral("Envio de Itens do Pedido Pendente");
    m.textoFalha = QStringLiteral("Atenção! Falha no Envio de Itens do Pedido - ");
    m.fim = TMembroRavex::Fim::retorna;
    return membroRavex(m, AIdAPI);
}

bool TF_IntegracaoMonitoramentoViagens::enviarPedido(const QString& ARecurso, double AIdAPI)
{
    // The weights come from a query of their own, opened for the current company and order. Both
    // members must be set before the call.
    abre(Q_Peso, {{"codigo_empresa", vCodigoEmpresa}, {"sequencial_pedido", vSequencialPedido}});
    // The order weighs what all its products weigh.
    double peso = 0;
    for (Q_Peso->First(); !Q_Peso->Eof(); Q_Peso->Next()) {
        peso += campo(Q_Peso, "peso_bruto").toDouble();
    }
    // Two rows of 12.5 and 7.25 give 19.75, sent as text with two decimals and a point; with no
    // rows the text is 0.00. The same total fills the gross and the net weight of the order.
    const QString pesoTotal = QString::number(peso, 'f', 2);
    const TQuery* q = Q_Pedido;
    TJsonObjeto corpo;
    corpo.Add(QStringLiteral("numero"), texto(q, "sequencial_pedido"));
    corpo.Add(QStringLiteral("estimativaEntrega"), dataHora(q, "data_entrega"));
    corpo.Add(QStringLiteral("dataPedido"), dataHora(q, "data_emissao"));
    corpo.Add(QStringLiteral("pesoBruto"), QJsonValue(pesoTotal));
    corpo.Add(QStringLiteral("pesoLiquido"), QJsonValue(pesoTotal));
    corpo.Add(QStringLiteral("valorPedido"), decimal(q, "valor"));
    corpo.Add(QStringLiteral("observacoes"), texto(q, "observacao"));
    corpo.Add(QStringLiteral("unidadeId"), texto(Q_Parametros, "id_empresa_ravex"));
    // The order refers to its customer by the provider's id. sequenciaPedidos registers the point
    // and reopens Q_Pedido before this call, so that a customer registered a moment ago is already
    // seen here.
    corpo.Add(QStringLiteral("pontoReferenciaId"), texto(q, "pontoreferenciaid"));
    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = QStringLiteral("enviarPedido");
    m.progresso = QStringLiteral("Enviando Pedido");
    m.corpo = corpo.ToJson();
    // No success line is shown here, because the order is not complete until its items have gone;
    // sequenciaPedidos announces it at the end.
    m.sucesso = [this](const TResposta& r) {
        gravaId(QStringLiteral("korvel_ven.pedido"), QStringLiteral("id_integracao_ravex"), QStringLiteral("sequencial_pedido"), vSequencialPedido,
                membro(r, QStringLiteral("data")));
    };
    m.identificador = QStringLiteral("Confirmação de Envio do Pedido Concluído");
    m.chave = [](const TResposta& r) { return membro(r, QStringLiteral("data")); };
    m.pendente = QStringLiteral("Envio de Pedido Pendente");
    m.textoFalha = QStringLiteral("Atenção! Falha no Envio do Pedido - ");
    m.cauda = kCaudaVerique;
    m.fim = TMembroRavex::Fim::retorna;
    return membroRavex(m, AIdAPI);
}

// --- the send of the orders ------------------------------------------------------------------

void TF_IntegracaoMonitoramentoViagens::sequenciaPedidos(double AIdAPI)
{
    TQuery pedidos(nullptr);
    pedidos.SetDatabaseName(kDataBase);
    // The orders to send are the numbers stored in CLAUSULA_IN under key 1, so the selection must
    // be in that table before the call.
    pedidos.SQL().Add(QStringLiteral("SELECT SEQUENCIAL_PEDIDO FROM KORVEL_VEN.PEDIDO WHERE EXISTS"));
    pedidos.SQL().Add(QStringLiteral("  (SELECT 1 FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 1 AND NUMERO = PEDIDO.SEQUENCIAL_PEDIDO)"));
    pedidos.SQL().Add(QStringLiteral(" ORDER BY SEQUENCIAL_PEDIDO"));
    pedidos.Open();
    // The ids are gathered before the first send, so the loop does not rely on this cursor while
    // the steps below open queries and write rows. An empty list shows a notice and the loop does
    // nothing.
    QList<double> lista;
    for (pedidos.First(); !pedidos.Eof(); pedidos.Next())
        lista << pedidos.FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->AsFloat();
    if (lista.isEmpty())
        exibirLog(QStringLiteral("Nenhum pedido selecionado para integração."), destaque());

    // The order of the steps follows what each one needs: kind, state, city, customer, products,
    // order, items. Steps whose id is already stored are skipped, so a run repeated after a
    // failure resumes near where it stopped. A return inside the loop ends the send for the
    // remaining orders too, not just for this one.
    for (const double pedido : lista) {
        // Set before anything else, because the queries below, the write-back of enviarPedido and
        // the integration record all take the order from this member.
        vSequencialPedido = pedido;
        exibirLog(QStringLiteral("Integrando Pedido ") + numero(pedido) + QStringLiteral("..."), kPreto);
        openQuerys(QStringLiteral("EnviaPedidoRavex"));
        if (nulo(Q_ValidaClienteRavex, "tipo_cliente_integracao_ravex")
            && !enviarGrupoReferencia(QStringLiteral("enviarGrupoReferencia"), AIdAPI))
            return;

        // Reopened because the previous step may have written an id, and an open query would still
        // show the row as it was before.
        openQuerys(QStringLiteral("EnviaPedidoRavex"));
        // The city id decides alone: when it is present the state is not looked at. When it is
        // missing, the state is searched first if its id is missing too, and then the city.
        if (nulo(Q_Pedido, "id_cidade_ravex")) {
            if (nulo(Q_Pedido, "id_uf_ravex")) {
                if (!ObterEstado(QStringLiteral("obterEstado"), AIdAPI))
                    return;
                // The city is looked up within the state just found.
                openQuerys(QStringLiteral("EnviaPedidoRavex"));
            }
            if (!ObterCidade(QStringLiteral("obterCidade"), AIdAPI))
                return;
        } else {
            exibirLog(QStringLiteral("Cidade e Estado já parametrizados..."), kPreto);
        }

        if (nulo(Q_ValidaClienteRavex, "cliente_integracao_ravex")) {
            // Brings in the city id that ObterCidade may just have written; without it
            // enviarPontoReferencia would find the column null and abort.
            openQuerys(QStringLiteral("EnviaPedidoRavex"));
            if (!enviarPontoReferencia(QStringLiteral("enviarPontoReferencia"), AIdAPI))
                return;
        }

        abre(Q_ItemPedido, {{"codigo_empresa", vCodigoEmpresa}, {"sequencial_pedido", vSequencialPedido}});
        // A product on two items of the order is registered once.
        QSet<double> enviados;
        for (Q_ItemPedido->First(); !Q_ItemPedido->Eof(); Q_ItemPedido->Next()) {
            // Assigned before the test, since the test looks it up in the set and enviarProdutos
            // uses it as the key of the write-back.
            vSequencialProduto = Q_ItemPedido->FieldByName(QStringLiteral("sequencial_produto"))->AsFloat();
            // The rows were read before the sends, so a product registered in this loop still
            // looks unregistered on a later row. With product 88 on items 1 and 3, the first row
            // sends it and the third is skipped because 88 is in the set.
            if (!nulo(Q_ItemPedido, "prod_integracao_ravex") || enviados.contains(vSequencialProduto))
                continue;
            if (!enviarProdutos(QStringLiteral("enviarProdutos"), AIdAPI))
                return;
            enviados.insert(vSequencialProduto);
        }

        // Brings in the customer's point id, which the order's body needs, and shows whether the
        // order itself was already registered.
        openQuerys(QStringLiteral("EnviaPedidoRavex"));
        if (nulo(Q_Pedido, "ped_integracao_ravex") && !enviarPedido(QStringLiteral("enviarPedido"), AIdAPI))
            return;

        // Opened a second time so that the rows carry the provider ids of the products and of the
        // order written above; enviarItensPedido reads both from them.
        abre(Q_ItemPedido, {{"codigo_empresa", vCodigoEmpresa}, {"sequencial_pedido", vSequencialPedido}});
        int passados = 0;
        for (Q_ItemPedido->First(); !Q_ItemPedido->Eof(); Q_ItemPedido->Next()) {
            vSequencialItemPedido = Q_ItemPedido->FieldByName(QStringLiteral("sequencial_item_pedido"))->AsFloat();
            if (nulo(Q_ItemPedido, "item_integracao_ravex") && !enviarItensPedido(QStringLiteral("enviarItensPedido"), AIdAPI))
                return;
            // Counts the items that are done, whether they were sent now or already had an id from
            // an earlier run.
            ++passados;
        }
        // The loop left the cursor past the last row, and total_registro has to be read from a
        // row.
        Q_ItemPedido->First();
        // With total_registro at 3, the order is recorded when three rows have passed. An order
        // without items is not recorded, and the IsEmpty test also keeps the field from being read
        // without a row.
        if (!Q_ItemPedido->IsEmpty() && passados == Q_ItemPedido->FieldByName(QStringLiteral("total_registro"))->AsInteger()) {
            abre(Q_PedidoIntegracao, {{"sequencial_pedido", vSequencialPedido}});
            TQuery grava(nullptr);
            grava.SetDatabaseName(kDataBase);
            if (!Q_PedidoIntegracao->IsEmpty()) {
                // A record already in situation E is left untouched, so sending the same order
                // again does not write it a second time; in another situation it is updated in
                // place by its own id.
                if (campo(Q_PedidoIntegracao, "situacao_integracao") != QLatin1String("E")) {
                    grava.SQL().Add(QStringLiteral("update korvel_ven.pedido_integracao set situacao_integracao = 'E'"));
                    grava.SQL().Add(QStringLiteral(" where id_pedido_integracao = :id"));
                    grava.ParamByName(QStringLiteral("id"))->SetValue(Q_PedidoIntegracao->FieldByName(QStringLiteral("id_pedido_integracao"))->Value());
                    grava.ExecSQL();
                }
            } else {
                grava.SQL().Add(QStringLiteral("insert into korvel_ven.pedido_integracao"));
                grava.SQL().Add(QStringLiteral("  (id_pedido_integracao, sequencial_pedido, situacao_pedido, situacao_integracao, nome_arquivo)"));
                grava.SQL().Add(QStringLiteral("values (:id, :pedido, 'F', 'E', 'API')"));
                // The order has no integration record yet, so a new one takes its key from the
                // database sequence and starts directly in situation E.
                grava.ParamByName(QStringLiteral("id"))->SetAsFloat(Sequence(QStringLiteral("KORVEL_VEN.SQ_PEDIDO_INTEGRACAO")));
                grava.ParamByName(QStringLiteral("pedido"))->SetAsFloat(vSequencialPedido);
                grava.ExecSQL();
            }
            exibirLog(QStringLiteral("Pedido ") + numero(pedido) + QStringLiteral(" integrado com sucesso..."), kVerde);
        }
        exibirLog(QString(36, QLatin1Char('.')), kPreto);
    }
}

// --- fleet type, carrier and vehicle ---------------------------------------------------------

bool TF_IntegracaoMonitoramentoViagens::enviarTipoVeiculo(const QString& ARecurso, double AIdAPI)
{
    const TQuery* q = Q_TipoVeiculo;
    TJsonObjeto corpo;
    corpo.Add(QStringLiteral("nome"), texto(q, "nome"));
    corpo.Add(QStringLiteral("peso"), decimal(q, "peso"));
    corpo.Add(QStringLiteral("cubagem"), texto(q, "cubagem"));
    corpo.Add(QStringLiteral("tara"), decimal(q, "tara"));
    corpo.Add(QStringLiteral("descricao"), QJsonValue(QString()));
    corpo.Add(QStringLiteral("ehCavalo"), QJsonValue(false));
    // Copied now because it serves later as both the key of the write-back and the key of the
    // success log, after the request has been made.
    const QString tipo = campo(q, "codigo_tipo");
    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = QStringLiteral("enviarTipoVeiculo");
    m.progresso = QStringLiteral("Enviando Tipo Veículo...");
    m.corpo = corpo.ToJson();
    m.sucesso = [this, tipo](const TResposta& r) {
        gravaId(QStringLiteral("korvel_fro.tipo_frota"), QStringLiteral("id_integracao_ravex"), QStringLiteral("codigo_tipo"), tipo,
                membro(r, QStringLiteral("data")));
        exibirLog(QStringLiteral("Tipo Veículo enviado com sucesso..."), kVerde);
    };
    m.identificador = QStringLiteral("Envio de Tipo Veículo Concluído");
    m.chave = [tipo](const TResposta&) { return tipo; };
    m.pendente = QStringLiteral("Envio de Tipo Veículo Pendente");
    m.textoFalha = QStringLiteral("Atenção! Falha no Envio do Tipo Veículo - ");
    return membroRavex(m, AIdAPI);
}

bool TF_IntegracaoMonitoramentoViagens::localizarTransportadora(const QString& ARecurso, double AIdAPI)
{
    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = QStringLiteral("localizarTransportadora");
    m.progresso = QStringLiteral("Localizando Transportadora...");
    // The document is read from Q_TipoVeiculo and the owner's code from Q_Veiculo. Both must be
    // open on the same equipment, or the id found for one carrier would be written on another;
    // sequenciaVeiculo opens them with the same parameter.
    const QString documento = campo(Q_TipoVeiculo, "cnpj_cpf");
    m.endereco = [documento](const QString& url) { return seguidoDe(url, documento); };
    m.metodo = QStringLiteral("GET");
    const QString proprietario = campo(Q_Veiculo, "codigo_proprietario");
    m.sucesso = [this, proprietario](const TResposta& r) {
        vExisteTransportadora = true;
        gravaId(QStringLiteral("korvel_fro.proprietario"), QStringLiteral("id_integracao_ravex"), QStringLiteral("codigo_proprietario"),
                proprietario, membro(r, QStringLiteral("id")));
        exibirLog(QStringLiteral("Atualização Transportadora enviado com sucesso..."), kVerde);
    };
    // The identifier in the success log is the carrier's id from the reply, not a fixed text as in
    // most of the registers here.
    m.identificadorDa = [](const TResposta& r) { return membro(r, QStringLiteral("id")); };
    m.chave = [proprietario](const TResposta&) { return proprietario; };
    m.recusa = TMembroRavex::Recusa::propria;
    // A refusal is read as a carrier the provider does not know. The result stays True so that the
    // caller can tell this case, by vExisteTransportadora, from a request that failed.
    m.recusaPropria = [this](const TResposta&) {
        vExisteTransportadora = false;
        return true;
    };
    m.pendente = QStringLiteral("Consulta de Transportadora Pendente");
    m.textoFalha = QStringLiteral("Atenção! Falha na Consulta da Transportadora - ");
    return membroRavex(m, AIdAPI);
}

namespace {

// Chooses between the body that creates a vehicle and the one that updates it. The carrier, plate,
// axles and foreign mark go out on creation and are left out of an update.
enum class CorpoVeiculo { inclusao, alteracao };

// Weight and tare travel with a decimal point; the weight is the type's capacity in kilograms and
// the volume its capacity in cubic metres.
TJsonObjeto veiculo(const TQuery* q, CorpoVeiculo tipo)
{
    TJsonObjeto corpo;
    if (tipo == CorpoVeiculo::inclusao)
        corpo.Add(QStringLiteral("transportadoraId"), texto(q, "transportadorid"));
    corpo.Add(QStringLiteral("tipoVeiculoId"), texto(q, "tipoveiculoid"));
    corpo.Add(QStringLiteral("frota"), texto(q, "frota"));
    if (tipo == CorpoVeiculo::inclusao)
        corpo.Add(QStringLiteral("placa"), texto(q, "placa"));
    corpo.Add(QStringLiteral("peso"), decimal(q, "peso"));
    corpo.Add(QStringLiteral("cubagem"), texto(q, "cubagem"));
    corpo.Add(QStringLiteral("tara"), decimal(q, "tara"));
    if (tipo == CorpoVeiculo::inclusao) {
        corpo.Add(QStringLiteral("eixos"), texto(q, "tipo_rodado"));
        corpo.Add(QStringLiteral("spot"), QJsonValue(false));
        corpo.Add(QStringLiteral("estrangeiro"), QJsonValue(false));
    } else {
        corpo.Add(QStringLiteral("spot"), QJsonValue(true));
    }
    return corpo;
}

} // namespace

bool TF_IntegracaoMonitoramentoViagens::enviarVeiculoRavex(const QString& ARecurso, double AIdAPI)
{
    // Q_Veiculo must be open on the vehicle. Its carrier and type ids are read from there, so the
    // type has to be registered and the query opened afterwards.
    const QString equipamento = campo(Q_Veiculo, "codigo_equipamento");
    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = QStringLiteral("enviarVeiculo");
    m.progresso = QStringLiteral("Enviando Veículo");
    m.corpo = veiculo(Q_Veiculo, CorpoVeiculo::inclusao).ToJson();
    m.sucesso = [this, equipamento](const TResposta& r) {
        gravaId(QStringLiteral("korvel_fro.equipamento"), QStringLiteral("id_integracao_ravex"), QStringLiteral("codigo_equipamento"),
                equipamento, membro(r, QStringLiteral("data")));
        exibirLog(QStringLiteral("Veículo enviado com sucesso..."), kVerde);
    };
    m.identificadorDa = [](const TResposta& r) { return membro(r, QStringLiteral("data")); };
    m.chave = [equipamento](const TResposta&) { return equipamento; };
    m.pendente = QStringLiteral("Envio de Veículo Pendente");
    m.textoFalha = QStringLiteral("Atenção! Falha no Envio do Veículo - ");
    return membroRavex(m, AIdAPI);
}

bool TF_IntegracaoMonitoramentoViagens::alterarVeiculoRavex(const QString& ARecurso, double AIdAPI)
{
    const QString equipamento = campo(Q_Veiculo, "codigo_equipamento");
    TMembroRavex m;
    m.recurso = ARecurso;
    m.literal = QStringLiteral("alterarVeiculo");
    m.progresso = QStringLiteral("Enviando Atualização Veículo...");
    // The vehicle is updated under its own id at the provider.
    const QString id = campo(Q_Veiculo, "equipamentoid");
    // With id 412, the address is the console's followed by 412. The body carries no plate, so
    // this id is what tells the provider which vehicle to change.
    m.endereco = [id](const QString& url) { return seguidoDe(url, id); };
    m.metodo = QStringLiteral("PUT");
    m.corpo = veiculo(Q_Veiculo, CorpoVeiculo::alteracao).ToJson();
    // The id returned in data is written back on the equipment just as after a creation, although
    // the row already had one to build the address from.
    m.sucesso = [this, equipamento](const TResposta& r) {
        gravaId(QStringLiteral("korvel_fro.equipamento"), QStringLiteral("id_integracao_ravex"), QStringLiteral("codigo_equipamento"),
                equipamento, membro(r, QStringLiteral("data")));
        exibirLog(QStringLiteral("Veículo enviado com sucesso..."), kVerde);
    };
    m.identificadorDa = [](const TResposta& r) { return membro(r, QStringLiteral("data")); };
    m.chave = [equipamento](const TResposta&) { return equipamento; };
    m.pendente = QStringLiteral("Atualização de Veículo Pendente");
    m.textoFalha = QStringLiteral("Atenção! Falha na Atualização do Veículo - ");
    return membroRavex(m, AIdAPI);
}

void TF_IntegracaoMonitoramentoViagens::sequenciaVeiculo(double AIdAPI)
{
    // Zero means that no equipment was chosen, and the vehicle of the current romaneio is taken
    // instead. If that romaneio does not exist the code stays 0 and goes on to the query below.
    double equipamento = vCodigoEquipamento;
    if (equipamento == 0) {
        TQuery q(nullptr);
        q.SetDatabaseName(kDataBase);
        q.SQL().Add(QStringLiteral("select r.codigo_veiculo from korvel_ven.romaneio r where r.sequencial_romaneio = :sequencial_romaneio"));
        q.ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsFloat(vSequencialRomaneio);
        q.Open();
        equipamento = q.IsEmpty() ? 0 : q.FieldByName(QStringLiteral("codigo_veiculo"))->AsFloat();
    }
    abre(Q_TipoVeiculo, {{"codigo_equipamento", equipamento}});
    // Stops with a visible message, not a silent abort, because the steps below need the type's
    // row. The text names the equipment, which the user may not have chosen directly.
    if (Q_TipoVeiculo->IsEmpty())
        throw korvel::Exception(QStringLiteral("Atenção! Equipamento ") + numero(equipamento)
                                + QStringLiteral(" sem tipo de frota ou proprietário cadastrado."));
    // The type goes first because the vehicle's body refers to it by the provider's id. Q_Veiculo
    // is opened only after this step, so it already sees an id written here.
    if (nulo(Q_TipoVeiculo, "id_integracao_ravex") && !enviarTipoVeiculo(QStringLiteral("enviarTipoVeiculo"), AIdAPI))
        return;
    abre(Q_Veiculo, {{"codigo_equipamento", equipamento}});
    // The flag is a member and could keep the answer of an earlier run. Without an owner's
    // document no lookup is made, and it then stays False.
    vExisteTransportadora = false;
    if (!nulo(Q_Veiculo, "cnpj_cpf")) {
        if (!localizarTransportadora(QStringLiteral("localizarTransportadora"), AIdAPI))
            return;
        if (!vExisteTransportadora)
            exibirLog(QStringLiteral("Transportadora não localizada"), destaque());
    }
    if (!vExisteTransportadora && nulo(Q_Veiculo, "equipamentoid"))
        enviarVeiculoRavex(QStringLiteral("enviarVeiculo"), AIdAPI);
}

} // namespace U_IntegracaoMonitoramentoViagens
