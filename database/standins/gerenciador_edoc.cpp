// Stand-ins of KORVEL_NFE.PKG_NOTA_FISCAL and KORVEL_FIS.PKG_CTE that the e-document manager calls:
// the typed line of an issued invoice's boleto, the cancellation of an NF-e and of a CT-e, the
// emission mode recorded on an NF-e, its denial, its carrier-rule check, and the user the session's writes are recorded under.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"
#include "platform/oracle/errors.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// The first typed line of the boletos of the outgoing invoice's titles; Null when it has none.
Variant linhaDigitavelNota(Session& session, const std::vector<Variant>& args)
{
    return session.selectValue(QStringLiteral("SELECT MIN(B.LINHA_DIGITAVEL) FROM KORVEL_FIN.TITULO_RECEBER_BOLETO B,"
                                              " KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER R"
                                              " WHERE R.SEQUENCIAL_TITULO_RECEBER = B.SEQUENCIAL_TITULO_RECEBER"
                                              " AND R.SEQUENCIAL_NOTA_SAIDA = :NOTA"),
                               {{QStringLiteral("NOTA"), argumento(args, 0)}});
}

// (id_nota_fiscal, reimprime_nota, justificativa, data_cancelamento, motivo, id_recepcao_fisica,
// sequencia_pedido_destino): the invoice becomes cancelled with its justification and date. An
// invoice cancelled already is refused: its stock and titles were given back once.
void cancelarNfe(Session& session, std::vector<Variant>& args)
{
    if (session.selectValue(QStringLiteral("SELECT SITUACAO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID"),
                            {{QStringLiteral("ID"), argumento(args, 0)}})
            .AsString()
        == QLatin1String("C"))
        oracle::raiseOra(20003, QStringLiteral("Nota fiscal já está cancelada"));
    const int n = session.execute(
        QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'C', JUSTIFICATIVA_CANCELAMENTO = :J,"
                       " DATA_CANCELAMENTO = NVL(:D, SYSDATE), USUARIO_CANCELAMENTO = USER WHERE ID_NOTA_FISCAL = :ID"),
        {{QStringLiteral("J"), argumento(args, 2)}, {QStringLiteral("D"), argumento(args, 3)}, {QStringLiteral("ID"), argumento(args, 0)}});
    if (n == 0)
        oracle::raiseOra(20001, QStringLiteral("Nota fiscal não encontrada"));
}

// (id_cte, data_cancelamento, situacao): the CT-e takes the state with its cancellation date.
void cancelarCte(Session& session, std::vector<Variant>& args)
{
    const Variant data = argumento(args, 1);
    const int n = session.execute(QStringLiteral("UPDATE KORVEL_FIS.CTE SET SITUACAO = NVL(:S, 'C'),"
                                                 " DATA_CANCELAMENTO = NVL(TO_DATE(:D, 'dd/mm/yyyy hh24:mi:ss'), SYSDATE) WHERE ID_CTE = :ID"),
                                  {{QStringLiteral("S"), argumento(args, 2)},
                                   {QStringLiteral("D"), data.IsNull() ? Variant() : Variant(data.AsString())},
                                   {QStringLiteral("ID"), argumento(args, 0)}});
    if (n == 0)
        oracle::raiseOra(20001, QStringLiteral("CT-e não encontrado"));
}

// (p_id_nota, p_forma_emissao, p_justificativa): the mode an NF-e is sent in and why.
void setarFormaEmissao(Session& session, std::vector<Variant>& args)
{
    session.execute(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET FORMA_EMISSAO = :F, JUSTIFICATIVA_CONTINGENCIA = :J"
                                   " WHERE ID_NOTA_FISCAL = :ID"),
                    {{QStringLiteral("F"), argumento(args, 1)}, {QStringLiteral("J"), argumento(args, 2)}, {QStringLiteral("ID"), argumento(args, 0)}});
}

// (id_nota): the invoice the authority denied.
void denegarNfe(Session& session, std::vector<Variant>& args)
{
    if (session.execute(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET SITUACAO = 'G' WHERE ID_NOTA_FISCAL = :ID"),
                        {{QStringLiteral("ID"), argumento(args, 0)}})
        == 0)
        oracle::raiseOra(20001, QStringLiteral("Nota fiscal não encontrada"));
}

// (id_nota): the carrier rules are the installation's; here only an invoice that exists passes.
void validaRegraTransportadora(Session& session, std::vector<Variant>& args)
{
    if (session.selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :ID"),
                            {{QStringLiteral("ID"), argumento(args, 0)}})
            .AsInteger()
        == 0)
        oracle::raiseOra(20002, QStringLiteral("Nota fiscal não encontrada para a regra da transportadora"));
}

// (situacao_mdfe): the state's name as the desk shows it.
Variant descricaoSituacaoMdfe(Session&, const std::vector<Variant>& args)
{
    const QString s = argumento(args, 0).AsString();
    static const QList<QPair<QString, QString>> nomes{{QStringLiteral("D"), QStringLiteral("Digitação")},
                                                      {QStringLiteral("P"), QStringLiteral("Processamento")},
                                                      {QStringLiteral("A"), QStringLiteral("Autorizado")},
                                                      {QStringLiteral("C"), QStringLiteral("Cancelado")},
                                                      {QStringLiteral("G"), QStringLiteral("Denegado")},
                                                      {QStringLiteral("E"), QStringLiteral("Encerrado")}};
    for (const auto& [codigo, nome] : nomes)
        if (codigo == s)
            return Variant(nome);
    return Variant(QStringLiteral("Desconhecida"));
}

// (sequencial_titulo_receber): what was received of a receivable title, 0 when nothing.
Variant valorRecebidoTodos(Session& session, const std::vector<Variant>& args)
{
    const Variant v = session.selectValue(
        QStringLiteral("SELECT NVL(VALOR_RECEBIDO, 0) FROM KORVEL_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T"),
        {{QStringLiteral("T"), argumento(args, 0)}});
    return v.IsNull() ? Variant(0) : v;
}

// (codigo_material): 1 when a product of the material is made of others (it heads a composition).
Variant composicaoVirtual(Session& session, const std::vector<Variant>& args)
{
    const Variant n = session.selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_VEN.PRODUTO P, KORVEL_VEN.COMPOSICAO C"
                                                         " WHERE P.CODIGO_MATERIAL = :M AND C.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO"),
                                          {{QStringLiteral("M"), argumento(args, 0)}});
    return Variant(n.AsInteger() > 0 ? 1 : 0);
}

// The shipped boxes' package, in this database ("") or in a linked one ("MASTER"): table names
// take the link.
QString tabela(const char* nome, const QString& link)
{
    return QString::fromLatin1(nome) + (link.isEmpty() ? QString() : QLatin1Char('@') + link);
}

// (sequencial_item_pedido): the order item's shipped quantity and weight are its boxes'.
void atualizaItemPedido(Session& session, std::vector<Variant>& args, const QString& link)
{
    session.execute(QStringLiteral("UPDATE %1 I SET QUANTIDADE_EXPEDIDO = (SELECT NVL(SUM(NVL(L.QUANTIDADE, 1)), 0) FROM %2 L"
                                   " WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO),"
                                   " QUANTIDADE_PESO = (SELECT NVL(SUM(L.PESO), 0) FROM %2 L WHERE L.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO)"
                                   " WHERE I.SEQUENCIAL_ITEM_PEDIDO = :ITEM")
                        .arg(tabela("KORVEL_VEN.ITEM_PEDIDO", link), tabela("KORVEL_VEN.ITEM_PEDIDO_LOTE", link)),
                    {{QStringLiteral("ITEM"), argumento(args, 0)}});
}

// (id_item_pedido_lote): the box's reception-consistency rows follow the order its item is in now.
void atualizaConsistItemRecepcao(Session& session, std::vector<Variant>& args, const QString& link)
{
    const Variant pedido = session.selectValue(QStringLiteral("SELECT I.SEQUENCIAL_PEDIDO FROM %1 L, %2 I WHERE L.ID_ITEM_PEDIDO_LOTE = :B"
                                                              " AND I.SEQUENCIAL_ITEM_PEDIDO = L.SEQUENCIAL_ITEM_PEDIDO")
                                                   .arg(tabela("KORVEL_VEN.ITEM_PEDIDO_LOTE", link), tabela("KORVEL_VEN.ITEM_PEDIDO", link)),
                                               {{QStringLiteral("B"), argumento(args, 0)}});
    if (pedido.IsNull())
        oracle::raiseOra(20010, QStringLiteral("Caixa %1 sem item de pedido").arg(argumento(args, 0).AsString()));
    session.execute(QStringLiteral("UPDATE %1 C SET SEQUENCIAL_PEDIDO = :P WHERE C.NUMERO_CAIXA ="
                                   " (SELECT L.NUMERO_CAIXA FROM %2 L WHERE L.ID_ITEM_PEDIDO_LOTE = :B)")
                        .arg(tabela("KORVEL_VEN.CONSISTENCIA_ITEM_RECEPCAO", link), tabela("KORVEL_VEN.ITEM_PEDIDO_LOTE", link)),
                    {{QStringLiteral("P"), pedido}, {QStringLiteral("B"), argumento(args, 0)}});
}

} // namespace

void registerGerenciadorEdoc(oracle::Registry& registry)
{
    using oracle::ColumnType;
    addFunction(registry, QStringLiteral("KORVEL_NFE.PKG_NOTA_FISCAL.LINHA_DIGITAVEL_NOTA"), linhaDigitavelNota, ColumnType::Text, 1);
    addProcedure(registry, QStringLiteral("KORVEL_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE"), cancelarNfe, 7);
    addProcedure(registry, QStringLiteral("KORVEL_FIS.PKG_CTE.CANCELAR_CTE"), cancelarCte, 3);
    addProcedure(registry, QStringLiteral("KORVEL_NFE.PKG_NOTA_FISCAL.SETARFORMAEMISSAO"), setarFormaEmissao, 3);
    addProcedure(registry, QStringLiteral("KORVEL_NFE.PKG_NOTA_FISCAL.DENEGAR_NFE_FACADE"), denegarNfe, 1);
    addProcedure(registry, QStringLiteral("KORVEL_NFE.PKG_NOTA_FISCAL.VALIDAREGRATRANSPORTADORA"), validaRegraTransportadora, 1);
    addFunction(registry, QStringLiteral("KORVEL_FIS.PKG_MDFE.DESCRICAO_SITUACAO"), descricaoSituacaoMdfe, ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_RECEBIDO_TODOS"), valorRecebidoTodos, ColumnType::Number, 1);
    addFunction(registry, QStringLiteral("KORVEL_MAT.COMPOSICAO_VIRTUAL"), composicaoVirtual, ColumnType::Number, 1);
    for (const QString& link : {QString(), QStringLiteral("MASTER")}) {
        const QString sufixo = link.isEmpty() ? QString() : QLatin1Char('@') + link;
        addProcedure(registry, QStringLiteral("KORVEL_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_ITEM_PEDIDO") + sufixo,
                     [link](Session& s, std::vector<Variant>& a) { atualizaItemPedido(s, a, link); }, 1);
        addProcedure(registry, QStringLiteral("KORVEL_VEN.PKG_ITEM_PEDIDO_LOTE.ATUALIZA_CONSIST_ITEM_RECEPCAO") + sufixo,
                     [link](Session& s, std::vector<Variant>& a) { atualizaConsistItemRecepcao(s, a, link); }, 1);
    }
    // The master database's replication mode is the linked session's: kept apart from this one's.
    addProcedure(registry, QStringLiteral("KORVEL.PKG_RPL.ENABLE_REPLICATION_MODE@MASTER"),
                 [](Session& s, std::vector<Variant>&) { s.setPackageValue(QStringLiteral("PKG_RPL.REPLICACAO@MASTER"), Variant(1)); }, 0);
    addProcedure(registry, QStringLiteral("KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE@MASTER"),
                 [](Session& s, std::vector<Variant>&) { s.setPackageValue(QStringLiteral("PKG_RPL.REPLICACAO@MASTER"), Variant(0)); }, 0);
    // The user of the session is the one its writes are made under already.
    addProcedure(registry, QStringLiteral("KORVEL.PKG_KORVEL.SET_USUARIO"), [](Session&, std::vector<Variant>&) {}, 1);
}

} // namespace korvel::database::standins
