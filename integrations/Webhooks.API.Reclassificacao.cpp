/*
 * Turns one reclassification, named by an id and a type code, into a JSON document and sends it
 * through a TConexao made for that call. The constructor builds two SQL texts once, one for the
 * header and one for the items; each is a UNION ALL with a branch per type code, so the bound id
 * and tipo decide which branch gives rows. Post_Reclassificacao checks that the resource is
 * enabled, runs the header query and then the item query, nests the items in the header object and
 * returns the request's result. Failures inside its try block come back as message text in the
 * same return value.
 */
#include "integrations/Webhooks.API.Reclassificacao.h"

#include "integrations/Integracao_Console.h"
#include "integrations/Webhooks.API.Conn.h"
#include "platform/data/query.h"
#include "platform/ui/dispatch.h"

#include <memory>

namespace Webhooks::API::Reclassificacao {

using korvel::TQuery;

namespace {

// Each branch compares :tipo with its own constant, so at most one of them yields rows, and a code
// other than OP, NF, FAT or EP yields none. The tests on related tables sit in EXISTS, which keeps
// one row per table, invoice or order however many batches or items match. A branch added here
// needs its counterpart in itensSql, or the call finds a header without items.
void cabecalhoSql(TQuery& q)
{
    auto& s = q.SQL();
    // Reclassification production order: a table of operation 'C' whose order's product has a
    // material with an EFD item type, and whose items put out entry batches.
    s.Add(QStringLiteral("SELECT t.codigo_empresa codigo_empresa,"));
    s.Add(QStringLiteral("       t.data_criacao data,"));
    // The prefix is not always the type code: id 512 gives 'OP512' here, but type NF gives
    // 'NE512', FAT gives 'ROM512' and EP gives 'EP512'.
    s.Add(QStringLiteral("       'OP' || t.id_tabela_pcp documento"));
    s.Add(QStringLiteral("  FROM korvel_pcp.tabela_pcp t"));
    s.Add(QStringLiteral(" WHERE :tipo = 'OP'"));
    // The OP branch of itensSql repeats this test, and the two have to stay alike. A table with
    // another operacao gives no header row, which ends the call with "OK" and sends nothing.
    s.Add(QStringLiteral("   AND t.operacao = 'C'"));
    s.Add(QStringLiteral("   AND t.id_tabela_pcp = :id_reclassificacao"));
    s.Add(QStringLiteral("   AND EXISTS (SELECT 1"));
    s.Add(QStringLiteral("                 FROM korvel_pcp.ordem_producao op, korvel_ven.produto p, korvel_mat.material m,"));
    s.Add(QStringLiteral("                      korvel_fis.tipo_item_efd te, korvel_pcp.item_tabela_pcp it, korvel_pcp.lote_entrada le"));
    s.Add(QStringLiteral("                WHERE op.id_tabela_pcp = t.id_tabela_pcp"));
    s.Add(QStringLiteral("                  AND p.codigo_produto = op.codigo_produto"));
    s.Add(QStringLiteral("                  AND m.codigo_material = p.codigo_material"));
    s.Add(QStringLiteral("                  AND te.id_tipo_item_efd = m.id_tipo_item_efd"));
    s.Add(QStringLiteral("                  AND it.id_tabela_pcp = t.id_tabela_pcp"));
    s.Add(QStringLiteral("                  AND le.id_item_tabela_pcp = it.id_item_tabela_pcp)"));
    s.Add(QStringLiteral("UNION ALL"));
    // Incoming invoice whose received products belong to a composition whose parent's material
    // is among the invoice's items.
    s.Add(QStringLiteral("SELECT ne.codigo_empresa codigo_empresa,"));
    s.Add(QStringLiteral("       ne.data_entrada data,"));
    s.Add(QStringLiteral("       'NE' || ne.sequencial_nota_entrada documento"));
    s.Add(QStringLiteral("  FROM korvel_mat.nota_entrada ne"));
    s.Add(QStringLiteral(" WHERE :tipo = 'NF'"));
    s.Add(QStringLiteral("   AND ne.sequencial_nota_entrada = :id_reclassificacao"));
    s.Add(QStringLiteral("   AND EXISTS (SELECT 1"));
    s.Add(QStringLiteral("                 FROM korvel_mat.fornecedor f, korvel_ven.recepcao_produto r,"));
    s.Add(QStringLiteral("                      korvel_ven.item_recepcao_produto ri, korvel_ven.produto_composicao pc,"));
    s.Add(QStringLiteral("                      korvel_ven.produto pai, korvel_mat.item_entrada ie"));
    s.Add(QStringLiteral("                WHERE f.codigo_fornecedor = ne.codigo_fornecedor"));
    // The invoice has no direct key to the reception, so number, series and the supplier's entity
    // are matched together; the number alone could also match another supplier's invoice.
    s.Add(QStringLiteral("                  AND ne.nota_entrada = r.numero_nota_entrada"));
    s.Add(QStringLiteral("                  AND r.serie = ne.serie"));
    s.Add(QStringLiteral("                  AND r.id_entidade = f.id_entidade"));
    s.Add(QStringLiteral("                  AND ri.id_recepcao_produto = r.id_recepcao_produto"));
    // The received product may stand on either side of the composition. In both cases the parent's
    // material is the one looked for among the invoice's items.
    s.Add(QStringLiteral("                  AND (pc.codigo_produto_pai = ri.codigo_produto OR pc.codigo_produto_filho = ri.codigo_produto)"));
    s.Add(QStringLiteral("                  AND pai.codigo_produto = pc.codigo_produto_pai"));
    s.Add(QStringLiteral("                  AND ie.sequencial_nota_entrada = ne.sequencial_nota_entrada"));
    s.Add(QStringLiteral("                  AND ie.codigo_material = pai.codigo_material)"));
    s.Add(QStringLiteral("UNION ALL"));
    // Orders of the romaneio shipped from batches of an entry movement of a product whose material
    // has an EFD item type.
    s.Add(QStringLiteral("SELECT pd.codigo_empresa codigo_empresa,"));
    s.Add(QStringLiteral("       pd.data_emissao data,"));
    s.Add(QStringLiteral("       'ROM' || pd.sequencial_romaneio documento"));
    s.Add(QStringLiteral("  FROM korvel_ven.pedido pd"));
    s.Add(QStringLiteral(" WHERE :tipo = 'FAT'"));
    // A romaneio can hold several orders, and each order that passes the EXISTS gives a row with
    // the same documento. The caller uses just the first row, while the item query gathers the
    // batches of all the romaneio's orders.
    s.Add(QStringLiteral("   AND pd.sequencial_romaneio = :id_reclassificacao"));
    s.Add(QStringLiteral("   AND EXISTS (SELECT 1"));
    s.Add(QStringLiteral("                 FROM korvel_ven.item_pedido ip, korvel_ven.conta_corrente_produto cc,"));
    s.Add(QStringLiteral("                      korvel_ven.produto p, korvel_mat.material m, korvel_fis.tipo_item_efd t,"));
    s.Add(QStringLiteral("                      korvel_ven.item_pedido_lote l"));
    s.Add(QStringLiteral("                WHERE ip.sequencial_pedido = pd.sequencial_pedido"));
    s.Add(QStringLiteral("                  AND cc.sequencial_conta_corrente = ip.seq_conta_corrente_entrada"));
    s.Add(QStringLiteral("                  AND p.codigo_produto = cc.codigo_produto"));
    s.Add(QStringLiteral("                  AND m.codigo_material = p.codigo_material"));
    s.Add(QStringLiteral("                  AND t.id_tipo_item_efd = m.id_tipo_item_efd"));
    s.Add(QStringLiteral("                  AND l.sequencial_item_pedido = ip.sequencial_item_pedido)"));
    s.Add(QStringLiteral("UNION ALL"));
    // Production order with product composition: an order of the table with a deboning weighing,
    // whose product is the parent of a composition.
    s.Add(QStringLiteral("SELECT t.codigo_empresa codigo_empresa,"));
    s.Add(QStringLiteral("       t.data_criacao data,"));
    s.Add(QStringLiteral("       'EP' || t.id_tabela_pcp documento"));
    s.Add(QStringLiteral("  FROM korvel_pcp.tabela_pcp t"));
    s.Add(QStringLiteral(" WHERE :tipo = 'EP'"));
    s.Add(QStringLiteral("   AND t.id_tabela_pcp = :id_reclassificacao"));
    s.Add(QStringLiteral("   AND EXISTS (SELECT 1"));
    // This checks the weighing and the composition but not the child's output movements, which the
    // item query also demands. A header can therefore be found while the item query stays empty.
    s.Add(QStringLiteral("                 FROM korvel_pcp.ordem_producao op, korvel_pec.pesagem_desossa pd,"));
    s.Add(QStringLiteral("                      korvel_ven.produto_composicao pc"));
    s.Add(QStringLiteral("                WHERE op.id_tabela_pcp = t.id_tabela_pcp"));
    s.Add(QStringLiteral("                  AND pd.id_ordem_producao = op.id_ordem_producao"));
    s.Add(QStringLiteral("                  AND pc.codigo_produto_pai = op.codigo_produto)"));
    // Sorting is by position, data and then documento, across the whole union. It decides which
    // row First() lands on in Post_Reclassificacao: the one with the earliest date.
    s.Add(QStringLiteral(" ORDER BY 2, 3"));
}

// The inner query lists single movements as origin, destination, warehouse, quantity and weight,
// with one branch per type code as in cabecalhoSql. The outer query drops those that change
// nothing and adds up the rest. Columns are matched by position in a UNION ALL, so a column added
// to one branch must be added to the others at the same place.
void itensSql(TQuery& q)
{
    auto& s = q.SQL();
    s.Add(QStringLiteral("SELECT x.origem codigo_produto_origem,"));
    // Source and destination take the same warehouse column: the product code changes, the place
    // does not. The two address columns are a fixed blank.
    s.Add(QStringLiteral("       x.almoxarifado codigo_almoxarifado_origem,"));
    s.Add(QStringLiteral("       ' ' id_endereco_origem,"));
    s.Add(QStringLiteral("       x.destino codigo_produto_destino,"));
    s.Add(QStringLiteral("       x.almoxarifado codigo_almoxarifado_destino,"));
    s.Add(QStringLiteral("       ' ' id_endereco_destino,"));
    // Branches that give a constant 1 make this sum a count of rows. Three batches of 10, 12 and 8
    // with the same products and warehouse become one item with quantidade 3 and peso 30.
    s.Add(QStringLiteral("       SUM(x.quantidade) quantidade,"));
    s.Add(QStringLiteral("       SUM(x.peso) peso"));
    // grupo keeps apart the rows of compositions held in different warehouses.
    s.Add(QStringLiteral("  FROM ("));
    // Reclassification production order: from the order's product to the table item's product,
    // one row per entry batch the item put out.
    s.Add(QStringLiteral("        SELECT op.codigo_produto origem,"));
    s.Add(QStringLiteral("               it.codigo_produto destino,"));
    s.Add(QStringLiteral("               le.codigo_almoxarifado almoxarifado,"));
    s.Add(QStringLiteral("               1 quantidade,"));
    s.Add(QStringLiteral("               NULL grupo,"));
    s.Add(QStringLiteral("               le.peso peso"));
    s.Add(QStringLiteral("          FROM korvel_pcp.tabela_pcp t, korvel_pcp.ordem_producao op, korvel_ven.produto p,"));
    s.Add(QStringLiteral("               korvel_mat.material m, korvel_fis.tipo_item_efd te, korvel_pcp.item_tabela_pcp it,"));
    s.Add(QStringLiteral("               korvel_pcp.lote_entrada le"));
    s.Add(QStringLiteral("         WHERE :tipo = 'OP'"));
    s.Add(QStringLiteral("           AND t.id_tabela_pcp = :id_reclassificacao"));
    s.Add(QStringLiteral("           AND t.operacao = 'C'"));
    s.Add(QStringLiteral("           AND op.id_tabela_pcp = t.id_tabela_pcp"));
    s.Add(QStringLiteral("           AND p.codigo_produto = op.codigo_produto"));
    s.Add(QStringLiteral("           AND m.codigo_material = p.codigo_material"));
    s.Add(QStringLiteral("           AND te.id_tipo_item_efd = m.id_tipo_item_efd"));
    s.Add(QStringLiteral("           AND it.id_tabela_pcp = t.id_tabela_pcp"));
    s.Add(QStringLiteral("           AND le.id_item_tabela_pcp = it.id_item_tabela_pcp"));
    s.Add(QStringLiteral("        UNION ALL"));
    // Invoice: from the composition parent among the invoice's items to the received product.
    s.Add(QStringLiteral("        SELECT (SELECT TO_CHAR(MAX(pai.codigo_material))"));
    // MAX reduces several matching parents to one value: with materials 120 and 450 both on the
    // invoice, the origin is 450. With no match it gives NULL, and the outer WHERE then removes
    // the row. TO_CHAR brings the code to the text type that the union's other branches need in
    // this column.
    s.Add(QStringLiteral("                  FROM korvel_ven.produto_composicao pc, korvel_ven.produto pai, korvel_mat.item_entrada ie"));
    s.Add(QStringLiteral("                 WHERE (pc.codigo_produto_pai = ri.codigo_produto OR pc.codigo_produto_filho = ri.codigo_produto)"));
    s.Add(QStringLiteral("                   AND pai.codigo_produto = pc.codigo_produto_pai"));
    s.Add(QStringLiteral("                   AND ie.sequencial_nota_entrada = ne.sequencial_nota_entrada"));
    s.Add(QStringLiteral("                   AND ie.codigo_material = pai.codigo_material) origem,"));
    s.Add(QStringLiteral("               TO_CHAR(p.codigo_material) destino,"));
    s.Add(QStringLiteral("               ri.codigo_almoxarifado almoxarifado,"));
    // The first matching case wins. With romaneio_composicao 1, the quantity is the sum over the
    // compositions in which the product is a child. Otherwise, an apuracao_quantidade_expedida of
    // 0 or NULL counts the row as 1. In the remaining case the received quantity is used, with 0
    // and NULL turned into 1, so 5 stays 5 and 0 becomes 1.
    s.Add(QStringLiteral("               CASE WHEN p.romaneio_composicao = 1 THEN"));
    s.Add(QStringLiteral("                         (SELECT SUM(pq.quantidade) FROM korvel_ven.produto_composicao pq"));
    s.Add(QStringLiteral("                           WHERE pq.codigo_produto_filho = p.codigo_produto)"));
    s.Add(QStringLiteral("                    WHEN NVL(p.apuracao_quantidade_expedida, 0) = 0 THEN 1"));
    s.Add(QStringLiteral("                    ELSE NVL(DECODE(ri.quantidade, 0, NULL, ri.quantidade), 1) END quantidade,"));
    s.Add(QStringLiteral("               NULL grupo,"));
    s.Add(QStringLiteral("               ri.peso peso"));
    s.Add(QStringLiteral("          FROM korvel_mat.nota_entrada ne, korvel_mat.fornecedor f, korvel_ven.recepcao_produto r,"));
    s.Add(QStringLiteral("               korvel_ven.item_recepcao_produto ri, korvel_ven.produto p"));
    s.Add(QStringLiteral("         WHERE :tipo = 'NF'"));
    s.Add(QStringLiteral("           AND ne.sequencial_nota_entrada = :id_reclassificacao"));
    s.Add(QStringLiteral("           AND f.codigo_fornecedor = ne.codigo_fornecedor"));
    s.Add(QStringLiteral("           AND ne.nota_entrada = r.numero_nota_entrada"));
    s.Add(QStringLiteral("           AND r.serie = ne.serie"));
    s.Add(QStringLiteral("           AND r.id_entidade = f.id_entidade"));
    s.Add(QStringLiteral("           AND ri.id_recepcao_produto = r.id_recepcao_produto"));
    s.Add(QStringLiteral("           AND p.codigo_produto = ri.codigo_produto"));
    s.Add(QStringLiteral("        UNION ALL"));
    // Undone billing: from the batch's product to the entry movement's product.
    s.Add(QStringLiteral("        SELECT l.codigo_produto origem,"));
    s.Add(QStringLiteral("               cc.codigo_produto destino,"));
    s.Add(QStringLiteral("               l.codigo_almoxarifado almoxarifado,"));
    s.Add(QStringLiteral("               1 quantidade,"));
    s.Add(QStringLiteral("               NULL grupo,"));
    s.Add(QStringLiteral("               l.peso peso"));
    s.Add(QStringLiteral("          FROM korvel_ven.pedido pd, korvel_ven.item_pedido ip, korvel_ven.conta_corrente_produto cc,"));
    // Material and item type supply no column here. Their joins act as a filter, the same one as
    // in the header's FAT branch: an entry movement whose product's material has no EFD item type
    // gives no item.
    s.Add(QStringLiteral("               korvel_ven.produto p, korvel_mat.material m, korvel_fis.tipo_item_efd t,"));
    s.Add(QStringLiteral("               korvel_ven.item_pedido_lote l"));
    s.Add(QStringLiteral("         WHERE :tipo = 'FAT'"));
    s.Add(QStringLiteral("           AND pd.sequencial_romaneio = :id_reclassificacao"));
    s.Add(QStringLiteral("           AND ip.sequencial_pedido = pd.sequencial_pedido"));
    s.Add(QStringLiteral("           AND cc.sequencial_conta_corrente = ip.seq_conta_corrente_entrada"));
    s.Add(QStringLiteral("           AND p.codigo_produto = cc.codigo_produto"));
    s.Add(QStringLiteral("           AND m.codigo_material = p.codigo_material"));
    s.Add(QStringLiteral("           AND t.id_tipo_item_efd = m.id_tipo_item_efd"));
    s.Add(QStringLiteral("           AND l.sequencial_item_pedido = ip.sequencial_item_pedido"));
    s.Add(QStringLiteral("        UNION ALL"));
    // Production order with composition: from the child's material to the order's product, one row
    // per output movement of the child that the deboning weighing of this table gave.
    s.Add(QStringLiteral("        SELECT TO_CHAR(f.codigo_material) origem,"));
    s.Add(QStringLiteral("               op.codigo_produto destino,"));
    s.Add(QStringLiteral("               p.codigo_almoxarifado almoxarifado,"));
    s.Add(QStringLiteral("               1 quantidade,"));
    s.Add(QStringLiteral("               pc.codigo_almoxarifado grupo,"));
    // The weight is the weighing's own; the child's movement is only required to have a positive
    // weight and quantity.
    s.Add(QStringLiteral("               pd.peso peso"));
    s.Add(QStringLiteral("          FROM korvel_pcp.tabela_pcp t, korvel_pcp.ordem_producao op, korvel_pec.pesagem_desossa pd,"));
    s.Add(QStringLiteral("               korvel_ven.produto p, korvel_ven.produto_composicao pc, korvel_ven.produto f,"));
    s.Add(QStringLiteral("               korvel_ven.conta_corrente_produto cc, korvel_ven.tipo_movimento tm"));
    s.Add(QStringLiteral("         WHERE :tipo = 'EP'"));
    s.Add(QStringLiteral("           AND t.id_tabela_pcp = :id_reclassificacao"));
    s.Add(QStringLiteral("           AND op.id_tabela_pcp = t.id_tabela_pcp"));
    s.Add(QStringLiteral("           AND pd.id_ordem_producao = op.id_ordem_producao"));
    s.Add(QStringLiteral("           AND p.codigo_produto = op.codigo_produto"));
    s.Add(QStringLiteral("           AND pc.codigo_produto_pai = op.codigo_produto"));
    s.Add(QStringLiteral("           AND f.codigo_produto = pc.codigo_produto_filho"));
    s.Add(QStringLiteral("           AND cc.codigo_produto = pc.codigo_produto_filho"));
    s.Add(QStringLiteral("           AND cc.operacao = 'S'"));
    s.Add(QStringLiteral("           AND cc.quantidade > 0"));
    s.Add(QStringLiteral("           AND cc.peso > 0"));
    // The movement must carry both this table's id as its document and the id of the same
    // weighing, which keeps out the child's movements from other tables and weighings.
    s.Add(QStringLiteral("           AND cc.documento = t.id_tabela_pcp"));
    s.Add(QStringLiteral("           AND cc.id_pesagem_desossa = pd.id_pesagem_desossa"));
    s.Add(QStringLiteral("           AND tm.id_tipo_movimento = cc.id_tipo_movimento"));
    s.Add(QStringLiteral("           AND tm.classificacao = 'R'"));
    s.Add(QStringLiteral("       ) x"));
    s.Add(QStringLiteral(" WHERE x.origem IS NOT NULL"));
    // Goods that keep their code are no reclassification. A NULL destino fails this comparison
    // too, so such a row is dropped as well.
    s.Add(QStringLiteral("   AND x.origem <> x.destino"));
    // grupo is grouped on but not selected, so two items may show the same products and warehouse.
    // In the branches where it is NULL it has no effect, since GROUP BY puts NULLs together.
    s.Add(QStringLiteral(" GROUP BY x.origem, x.destino, x.almoxarifado, x.grupo"));
    s.Add(QStringLiteral(" ORDER BY x.origem, x.destino"));
}

// The id as a number; text that is no whole number reads as 0.
double idNumerico(const QString& texto)
{
    // Blanks around the text are ignored and a fraction is kept: " 42 " gives 42 and "12.5" gives
    // 12.5, while "abc" or an empty text gives 0.
    bool ok = false;
    const double valor = texto.trimmed().toDouble(&ok);
    return ok ? valor : 0;
}

} // namespace

// Both queries are created with this object as owner and get their SQL here once; later calls only
// bind new parameters and reopen them.
TReclassificacao::TReclassificacao(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("TReclassificacao"));
    Q_Reclassificacao = new TQuery(this);
    Q_Reclassificacao->setObjectName(QStringLiteral("TReclassificacao"));
    Q_Reclassificacao->SetDatabaseName(QStringLiteral("Data_Base"));
    cabecalhoSql(*Q_Reclassificacao);
    TItemReclassificacao = new TQuery(this);
    TItemReclassificacao->setObjectName(QStringLiteral("TItemReclassificacao"));
    TItemReclassificacao->SetDatabaseName(QStringLiteral("Data_Base"));
    itensSql(*TItemReclassificacao);
}

TReclassificacao::~TReclassificacao() = default;

// The returned string carries every outcome: "OK" when there is nothing to send, the result of
// RequestJson, or the text of a failure. The caller has to tell them apart by content, as the HTTP
// status stays in a local variable.
QString TReclassificacao::Post_Reclassificacao(const QString& AId_Reclassificacao, const QString& AOperacao,
                                               const QString& ATipoReclassificacao, const QString& AJsonRetorno)
{
    using Webhooks::API::Conn::TConexao;
    // Opening the connection reports its own failure; the request then fails on first use.
    auto conexao = std::make_unique<TConexao>(nullptr);
    const QString api = QString::fromLatin1(kApiWebhooks);
    const QString recurso = QString::fromLatin1(kRecursoReclassificacao);
    // This check stands before the try block, so an exception raised by it would reach the caller
    // instead of becoming text.
    if (!conexao->RecursoHabilitado(api, recurso))
        return QStringLiteral("OK");

    try {
        const double id = idNumerico(AId_Reclassificacao);
        // The queries are members and are left open at the end of a call, so each is closed before
        // its parameters change and Open runs it again.
        Q_Reclassificacao->Close();
        Q_Reclassificacao->ParamByName(QStringLiteral("id_reclassificacao"))->SetAsFloat(id);
        Q_Reclassificacao->ParamByName(QStringLiteral("tipo"))->SetAsString(ATipoReclassificacao);
        Q_Reclassificacao->Open();
        if (Q_Reclassificacao->IsEmpty())
            return QStringLiteral("OK");

        TItemReclassificacao->Close();
        TItemReclassificacao->ParamByName(QStringLiteral("id_reclassificacao"))->SetAsFloat(id);
        TItemReclassificacao->ParamByName(QStringLiteral("tipo"))->SetAsString(ATipoReclassificacao);
        TItemReclassificacao->Open();
        // Unlike a missing header, this counts as a failure: the exception is caught below and its
        // text returned, with nothing sent. It happens, for example, when every row has the same
        // origin and destination.
        if (TItemReclassificacao->IsEmpty())
            throw korvel::Exception(QStringLiteral("Não foi encontrado o item para a Reclassificacao informada: ") + AId_Reclassificacao);

        const QString operacao = conexao->RetornaOperacao(AOperacao);
        const QString servico = conexao->RetornaNomeServico(api, recurso);

        Q_Reclassificacao->First();
        Integracao_Console::TJsonObjeto dados = Integracao_Console::RegistroJson(*Q_Reclassificacao);
        // The items go into dados before dados goes into mensagem, so the nesting comes out right
        // whether or not Add copies its argument.
        dados.Add(QStringLiteral("itens"), Integracao_Console::RegistrosJson(*TItemReclassificacao));

        Integracao_Console::TJsonObjeto mensagem;
        mensagem.Add(QStringLiteral("documento"), QJsonValue(QStringLiteral("Reclassificacao")));
        mensagem.Add(QStringLiteral("operacao"), QJsonValue(operacao));
        bool inteiro = false;
        // A whole number is parsed directly, without passing through a double, so long ids keep
        // all their digits. Text such as "12.5" fails here and the double read earlier is used.
        const qint64 idInteiro = AId_Reclassificacao.trimmed().toLongLong(&inteiro);
        mensagem.Add(QStringLiteral("id_integracao"), inteiro ? QJsonValue(idInteiro) : QJsonValue(id));
        mensagem.Add(QStringLiteral("dados"), dados);

        int status = 0;
        // The request always goes out with the method for "I". The caller's AOperacao reaches the
        // API only through the operacao member, and is passed here as the method name for the log.
        return conexao->RequestJson(api, QStringLiteral("I"), servico, AId_Reclassificacao, mensagem, status,
                                    AOperacao, AJsonRetorno);
    } catch (const std::exception& e) {
        return korvel::ui::ExceptionMessage(e);
    }
}

} // namespace Webhooks::API::Reclassificacao
