// Stand-in of KORVEL_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_DISTRIBUICAO_ENTRADA: the financial
// distribution lines of an incoming-invoice item made from an apportionment table.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;


// Arguments: the table, the warehouse, the material and the invoice. What the item's lines do not
// cover yet is shared by the table's percentages, each share rounded to cents; the last line
// takes the rounding left over, so that a table of 100% leaves nothing to distribute.
void incluirDistribuicaoEntrada(Session& session, std::vector<Variant>& args)
{
    using Binds = std::vector<std::pair<QString, Variant>>;
    const Variant tabela = argumento(args, 0);
    const Binds item = {{QStringLiteral("ALMOXARIFADO"), argumento(args, 1)},
                        {QStringLiteral("MATERIAL"), argumento(args, 2)},
                        {QStringLiteral("NOTA"), argumento(args, 3)}};
    const Variant aDistribuir = session.selectValue(
        QStringLiteral("SELECT ROUND(NVL(SUM(NVL(I.VALOR_TOTAL, 0) + NVL(I.DESPESAS_ACESSORIAS, 0) + NVL(I.VALOR_FRETE, 0) - "
                       "NVL(I.DESCONTO_NOTA, 0)), 0), 2) - (SELECT NVL(SUM(O.VALOR), 0) FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA O WHERE "
                       "O.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND O.CODIGO_MATERIAL = :MATERIAL AND O.CODIGO_ALMOXARIFADO = :ALMOXARIFADO) "
                       "FROM KORVEL_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND I.CODIGO_MATERIAL = :MATERIAL AND "
                       "I.CODIGO_ALMOXARIFADO = :ALMOXARIFADO"),
        item);
    if (aDistribuir.IsNull() || aDistribuir.AsFloat() <= 0)
        return;
    const qint64 saldo = qRound64(aDistribuir.AsFloat() * 100);  // cents
    const Variant percentuais = session.selectValue(
        QStringLiteral("SELECT NVL(SUM(PERCENTUAL), 0) FROM KORVEL_GER.TABELA_RATEIO_ITEM WHERE ID_TABELA_RATEIO = :TABELA"),
        {{QStringLiteral("TABELA"), tabela}});
    const qint64 total = qRound64(double(saldo) * percentuais.AsFloat() / 100.0);
    qint64 dado = 0;
    Variant ultimo(0);
    for (;;) {
        const Binds daTabela = {{QStringLiteral("TABELA"), tabela}, {QStringLiteral("ULTIMO"), ultimo}};
        const Variant linha = session.selectValue(QStringLiteral("SELECT MIN(ID_TABELA_RATEIO_ITEM) FROM KORVEL_GER.TABELA_RATEIO_ITEM "
                                                                 "WHERE ID_TABELA_RATEIO = :TABELA AND ID_TABELA_RATEIO_ITEM > :ULTIMO"),
                                                  daTabela);
        if (linha.IsNull())
            break;
        const Variant seguinte = session.selectValue(QStringLiteral("SELECT MIN(ID_TABELA_RATEIO_ITEM) FROM KORVEL_GER.TABELA_RATEIO_ITEM "
                                                                    "WHERE ID_TABELA_RATEIO = :TABELA AND ID_TABELA_RATEIO_ITEM > :ULTIMO"),
                                                     {{QStringLiteral("TABELA"), tabela}, {QStringLiteral("ULTIMO"), linha}});
        const Binds daLinha = {{QStringLiteral("LINHA"), linha}};
        const double percentual = session.selectValue(QStringLiteral("SELECT NVL(PERCENTUAL, 0) FROM KORVEL_GER.TABELA_RATEIO_ITEM WHERE "
                                                                     "ID_TABELA_RATEIO_ITEM = :LINHA"),
                                                      daLinha)
                                      .AsFloat();
        // The last line takes what the rounding of the others left.
        const qint64 parte = seguinte.IsNull() ? total - dado : qRound64(double(saldo) * percentual / 100.0);
        dado += parte;
        Binds insere = item;
        insere.push_back({QStringLiteral("LINHA"), linha});
        insere.push_back({QStringLiteral("VALOR"), Variant(double(parte) / 100.0)});
        session.execute(QStringLiteral("INSERT INTO KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                                       "CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR) SELECT "
                                       "KORVEL_MAT.SQ_OBJETO_CUSTO_ITEM_ENTRADA.NEXTVAL, :NOTA, :MATERIAL, :ALMOXARIFADO, T.CODIGO_EMPENHO, "
                                       "T.CODIGO_OBJETO_CUSTO, :VALOR FROM KORVEL_GER.TABELA_RATEIO_ITEM T WHERE T.ID_TABELA_RATEIO_ITEM = :LINHA"),
                        insere);
        ultimo = linha;
    }
    session.commit();
}

} // namespace

void registerDistribuicaoItemEntrada(oracle::Registry& registry)
{
    addProcedure(registry, QStringLiteral("KORVEL_GER.PKG_TABELA_RATEIO_ITEM.INCLUIR_DISTRIBUICAO_ENTRADA"), incluirDistribuicaoEntrada, 4);
}

} // namespace korvel::database::standins
