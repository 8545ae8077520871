// Stand-ins of the sales packages that the card-payment links use and of the replication switch.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// The order's pre-authorisation surcharge is copied from its charge kind.
void atualizaPercPreAutorizacao(Session& session, std::vector<Variant>& args) {
    session.execute(QStringLiteral(
        "UPDATE KORVEL_VEN.PEDIDO P SET PERC_PRE_AUTORIZADO = "
        "(SELECT E.PREC_ACRESC_PRE_AUTORIZADO FROM KORVEL_FIN.ESPECIE_COBRANCA E WHERE E.ID_ESPECIE_COBRANCA = P.ID_ESPECIE_COBRANCA) "
        "WHERE P.SEQUENCIAL_PEDIDO = :P"),
        {{QStringLiteral("P"), args[0]}});
}

// The amount to pre-authorise: the items' value plus the order's surcharge, rounded to cents.
Variant buscaValorPreAutorizacao(Session& session, const std::vector<Variant>& args) {
    return session.selectValue(QStringLiteral(
        "SELECT ROUND(SUM(NVL(I.VALOR_UNITARIO, 0) * NVL(I.QUANTIDADE, 0)) * (1 + NVL(MAX(P.PERC_PRE_AUTORIZADO), 0) / 100), 2) "
        "FROM KORVEL_VEN.PEDIDO P, KORVEL_VEN.ITEM_PEDIDO I "
        "WHERE I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND P.SEQUENCIAL_PEDIDO = :P"),
        {{QStringLiteral("P"), args[0]}});
}

// Queues the e-mail that hands the customer the order's payment link.
void inserirNotificacaoLinkPgto(Session& session, std::vector<Variant>& args) {
    const Variant id = session.selectValue(QStringLiteral("SELECT KORVEL.SQ_NOTIFICACAO.NEXTVAL FROM DUAL"));
    session.execute(QStringLiteral(
        "INSERT INTO KORVEL.NOTIFICACAO (ID_NOTIFICACAO, DATA_CRIACAO, USUARIO_CRIACAO, TIPO, ASSUNTO, MENSAGEM, ENVIADO, TABELA, CHAVE, CODIGO_EMPRESA) "
        "SELECT :ID, SYSDATE, USER, 'E', 'Link de pagamento do pedido ' || P.NUMERO_PEDIDO, P.URL_LINK, 0, 'KORVEL_VEN.PEDIDO', "
        "TO_CHAR(P.SEQUENCIAL_PEDIDO), P.CODIGO_EMPRESA FROM KORVEL_VEN.PEDIDO P WHERE P.SEQUENCIAL_PEDIDO = :P"),
        {{QStringLiteral("ID"), id}, {QStringLiteral("P"), args[0]}});
}

} // namespace

void registerKorvelVenCartao(oracle::Registry& registry) {
    addProcedure(registry, QStringLiteral("KORVEL_VEN.PKG_PEDIDO.ATUALIZA_PERC_PRE_AUTORIZACAO"), atualizaPercPreAutorizacao, 1);
    addFunction(registry, QStringLiteral("KORVEL_VEN.PKG_PEDIDO.BUSCA_VALOR_PRE_AUTORIZACAO"), buscaValorPreAutorizacao,
                oracle::ColumnType::Number, 1);
    addProcedure(registry, QStringLiteral("KORVEL_VEN.PKG_PEDIDO.INSERIR_NOTIFICACAO_LINK_PGTO"), inserirNotificacaoLinkPgto, 1);
    addProcedure(registry, QStringLiteral("KORVEL.PKG_RPL.ENABLE_REPLICATION_MODE"),
                 [](Session& s, std::vector<Variant>&) { s.setReplicationEnabled(true); }, 0);
    addProcedure(registry, QStringLiteral("KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE"),
                 [](Session& s, std::vector<Variant>&) { s.setReplicationEnabled(false); }, 0);
}

} // namespace korvel::database::standins
