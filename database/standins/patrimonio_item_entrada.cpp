// Stand-ins of what the database does for the assets, CIAP instalments and batches of an
// incoming-invoice item: the serial rows and assets the item package creates, the item's trigger
// that keeps one asset and one serial row per whole unit of an asset item as it is written, the
// CIAP instalments of an asset's credit, the first batches of a material, and the conversion of
// a product's quantity into its material's stock unit.
#include "database/standins/standins.h"
#include "database/standins/numero.h"

#include "platform/oracle/engine.h"
#include "platform/oracle/errors.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

qint64 inteiro(const Variant& v) { return v.IsNull() ? 0 : qint64(v.AsFloat()); }

// The asset columns an item fills, with the position (from 0) of the item package's INCLUIR_BEM
// argument that carries each.
const std::pair<int, const char*> kColunasBem[] = {
    {3, "DESCRICAO"},        {4, "COMPLEMENTO"},         {5, "ID_CATEGORIA"},       {6, "ID_MARCA_BEM"},
    {7, "ID_MODELO_BEM"},    {8, "VALOR_AQUISICAO"},     {9, "VALOR_BASE_DEPRECIACAO"}, {10, "VIDA_UTIL"},
    {11, "TAXA_DEPRECIACAO"}, {12, "VALOR_DEPRECIACAO_ACUMULADA"}, {13, "CODIGO_OBJETO_CUSTO"}, {14, "ID_LOCAL"},
    {15, "RESPONSAVEL"},     {17, "OBSERVACAO_LOCAL"},   {19, "VALOR_BASE_CIAP"},   {20, "CREDITA_PIS"},
    {21, "ALIQUOTA_PIS"},    {22, "CREDITA_COFINS"},     {23, "ALIQUOTA_COFINS"},   {24, "ID_AGREGADO"},
    {25, "NUMERO_PARCELA_CIAP"}, {26, "VALOR_ORIGINAL_CIAP"}};

// The same values as the stored item holds them, in the same order.
const char* const kItemComoBem =
    "I.DESCRICAO_BEM, I.COMPLEMENTO_BEM, I.ID_CATEGORIA_BEM, I.ID_MARCA_BEM, I.ID_MODELO_BEM, I.VALOR_UNITARIO_ITEM, "
    "I.VALOR_BASE_DEPRECIACAO_BEM, I.VIDA_UTIL_BEM, I.TAXA_DEPRECIACAO_BEM, I.VALOR_DEPRECIACAO_ACUMULADA, I.CODIGO_OBJETO_CUSTO_BEM, "
    "I.ID_LOCAL_BEM, I.RESPONSAVEL_BEM, I.OBSERVACAO_LOCAL_BEM, I.VALOR_BASE_CIAP_BEM, I.CREDITA_PIS, I.ALIQUOTA_PIS, I.CREDITA_COFINS, "
    "I.ALIQUOTA_COFINS, I.ID_AGREGADO, I.NUMERO_PARCELA_CIAP_BEM, I.VALOR_ORIGINAL_CIAP_BEM";

// A code no asset has: drawn from the sequence, passing over the codes typed by hand.
Variant codigoLivre(Session& session)
{
    for (;;) {
        const Variant codigo = session.selectValue(QStringLiteral("SELECT KORVEL_FIS.SQ_CODIGO_BEM.NEXTVAL FROM DUAL"));
        if (session.selectValue(QStringLiteral("SELECT 1 FROM KORVEL_FIS.BEM WHERE CODIGO_BEM = :C"), {{QStringLiteral("C"), codigo}}).IsNull())
            return codigo;
    }
}

void criaBem(Session& session, const Variant& item, const Variant& empresa, const Variant& codigo, const std::vector<Variant>& valores)
{
    QStringList colunas{QStringLiteral("ID_BEM"), QStringLiteral("CODIGO_BEM"), QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("SEQUENCIAL_ITEM_ENTRADA")};
    QStringList parametros{QStringLiteral("KORVEL_FIS.SQ_BEM.NEXTVAL"), QStringLiteral(":CODIGO"), QStringLiteral(":EMPRESA"), QStringLiteral(":ITEM")};
    Binds binds = {{QStringLiteral("CODIGO"), codigo}, {QStringLiteral("EMPRESA"), empresa}, {QStringLiteral("ITEM"), item}};
    for (size_t i = 0; i < std::size(kColunasBem) && i < valores.size(); ++i) {
        colunas << QString::fromLatin1(kColunasBem[i].second);
        parametros << QStringLiteral(":V%1").arg(i);
        binds.push_back({QStringLiteral("V%1").arg(i), valores[i]});
    }
    session.execute(QStringLiteral("INSERT INTO KORVEL_FIS.BEM (%1) VALUES (%2)").arg(colunas.join(QStringLiteral(", ")), parametros.join(QStringLiteral(", "))),
                    binds);
}

// One serial row per whole unit, numbered from 1, each with a key of its own; rows beyond the
// quantity go.
void ajustaSeries(Session& session, const Variant& item, qint64 quantidade)
{
    session.execute(QStringLiteral("DELETE FROM KORVEL_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM AND NVL(NUMERO_ITEM, 0) > :QTDE"),
                    {{QStringLiteral("ITEM"), item}, {QStringLiteral("QTDE"), quantidade}});
    for (qint64 n = 1; n <= quantidade; ++n)
        session.execute(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA_BEM (ID_ITEM_ENTRADA_BEM, SEQUENCIAL_ITEM_ENTRADA, NUMERO_ITEM) "
                                       "SELECT KORVEL_MAT.SQ_ITEM_ENTRADA_BEM.NEXTVAL, :ITEM, :N FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM "
                                       "KORVEL_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM AND NUMERO_ITEM = :N)"),
                        {{QStringLiteral("ITEM"), item}, {QStringLiteral("N"), n}});
}

// The item's assets, one per whole unit, with the item's values: the first carries the item's
// first code, the others codes of the sequence; a changed first code renumbers the first asset;
// units no longer there take their assets (not written off) away. Each serial row points at the asset of its number.
void ajustaBens(Session& session, const Variant& item, const Variant& empresa, const Variant& primeiro, qint64 quantidade,
                const std::vector<Variant>& valores)
{
    const Binds chave = {{QStringLiteral("ITEM"), item}};
    auto bens = linhas(session, QStringLiteral("SELECT ID_BEM, CODIGO_BEM FROM KORVEL_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM ORDER BY ID_BEM"),
                       chave);
    if (!bens.empty() && !primeiro.IsNull() && bens[0][1].AsString() != primeiro.AsString())
        session.execute(QStringLiteral("UPDATE KORVEL_FIS.BEM SET CODIGO_BEM = :CODIGO WHERE ID_BEM = :ID"),
                        {{QStringLiteral("CODIGO"), primeiro}, {QStringLiteral("ID"), bens[0][0]}});
    // The assets already there take the item's values as written.
    if (!bens.empty() && !valores.empty()) {
        QStringList sets;
        Binds binds = chave;
        for (size_t i = 0; i < std::size(kColunasBem) && i < valores.size(); ++i) {
            sets << QStringLiteral("%1 = :V%2").arg(QString::fromLatin1(kColunasBem[i].second)).arg(i);
            binds.push_back({QStringLiteral("V%1").arg(i), valores[i]});
        }
        session.execute(QStringLiteral("UPDATE KORVEL_FIS.BEM SET %1 WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM AND DATA_BAIXA IS NULL")
                            .arg(sets.join(QStringLiteral(", "))),
                        binds);
    }
    for (qint64 n = qint64(bens.size()); n < quantidade; ++n)
        criaBem(session, item, empresa, n == 0 ? primeiro : codigoLivre(session), valores);
    for (qint64 n = qint64(bens.size()) - 1; n >= quantidade && n > 0; --n)
        session.execute(QStringLiteral("DELETE FROM KORVEL_FIS.BEM WHERE ID_BEM = :ID AND DATA_BAIXA IS NULL"), {{QStringLiteral("ID"), bens[size_t(n)][0]}});
    ajustaSeries(session, item, quantidade);
    bens = linhas(session, QStringLiteral("SELECT ID_BEM FROM KORVEL_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM ORDER BY ID_BEM"), chave);
    for (size_t n = 0; n < bens.size(); ++n)
        session.execute(QStringLiteral("UPDATE KORVEL_MAT.ITEM_ENTRADA_BEM SET ID_BEM = :BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM AND "
                                       "NUMERO_ITEM = :N AND NVL(ID_BEM, -1) <> :BEM"),
                        {{QStringLiteral("BEM"), bens[n][0]}, {QStringLiteral("ITEM"), item}, {QStringLiteral("N"), qint64(n + 1)}});
}

// After an item is written with its first asset code (the trigger's condition): an item of an
// acquisition or a transfer keeps its assets and serial rows in step with its stock quantity.
void itemEntradaEscrito(Session& session, oracle::TriggerEvent evento, const QString& rowid)
{
    if (evento == oracle::TriggerEvent::Delete)
        return;
    // The item, its invoice's company and category, and the values its assets take, in one read.
    const auto item = linhas(session,
                             QStringLiteral("SELECT I.SEQUENCIAL_ITEM_ENTRADA, I.CODIGO_BEM_INICIAL, I.QUANTIDADE_UND, N.CODIGO_EMPRESA, "
                                            "C.CONTROLE_PATRIMONIAL, C.OPERACAO_CONTROLE_PATRIMONIAL, %1 FROM KORVEL_MAT.ITEM_ENTRADA I, "
                                            "KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C WHERE I.ROWID = :R AND "
                                            "N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA AND "
                                            "C.SEQUENCIAL_CATEGORIA_ENTRADA(+) = N.SEQUENCIAL_CATEGORIA_ENTRADA")
                                 .arg(QLatin1String(kItemComoBem)),
                             {{QStringLiteral("R"), rowid}});
    if (item.empty())
        return;
    const auto& l = item[0];
    const QString operacao = l[5].AsString();
    if (inteiro(l[4]) != 1 || (operacao != QLatin1String("A") && operacao != QLatin1String("T")) || l[1].IsNull())
        return;
    const qint64 quantidade = inteiro(l[2]);
    if (quantidade < 1)
        return;
    ajustaBens(session, l[0], l[3], l[1], quantidade, std::vector<Variant>(l.begin() + 6, l.end()));
}

void geraItemEntradaBem(Session& session, std::vector<Variant>& args) { ajustaSeries(session, argumento(args, 0), inteiro(argumento(args, 1))); }

// The assets created from the item that no serial row refers to any more.
void excluirBem(Session& session, std::vector<Variant>& args)
{
    session.execute(QStringLiteral("DELETE FROM KORVEL_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM AND DATA_BAIXA IS NULL AND ID_BEM NOT IN "
                                   "(SELECT NVL(ID_BEM, -1) FROM KORVEL_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM)"),
                    {{QStringLiteral("ITEM"), argumento(args, 0)}});
}

// The assets of an item not yet written, from the values it is about to be written with: the
// first takes the code given (the 19th argument).
void incluirBem(Session& session, std::vector<Variant>& args)
{
    std::vector<Variant> valores;
    for (const auto& [posicao, coluna] : kColunasBem)
        valores.push_back(argumento(args, size_t(posicao)));
    const Variant empresa = session.selectValue(QStringLiteral("SELECT CODIGO_EMPRESA FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :N"),
                                                {{QStringLiteral("N"), argumento(args, 0)}});
    ajustaBens(session, argumento(args, 2), empresa, argumento(args, 18), std::max<qint64>(1, inteiro(argumento(args, 1))), valores);
}

// The item's instalments, numbered 1 to n: each of the instalment value, the last taking what
// the others leave of the credit; earlier instalments of the item are replaced.
void gerarParcelaItemEntrada(Session& session, std::vector<Variant>& args)
{
    const Variant item = argumento(args, 0);
    const qint64 parcelas = inteiro(argumento(args, 1));
    if (parcelas < 1)
        oracle::raiseOra(20001, QStringLiteral("Número de parcelas do CIAP inválido"));
    Variant parcela = argumento(args, 3);
    if (parcela.IsNull() || parcela.AsFloat() == 0)
        parcela = (Numero::de(argumento(args, 2), session.nls()) / Numero::de(Variant(parcelas), session.nls())).arredondado(3).valor();
    session.execute(QStringLiteral("DELETE FROM KORVEL_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM"), {{QStringLiteral("ITEM"), item}});
    for (qint64 n = 1; n <= parcelas; ++n)
        session.execute(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA_BEM_CIAP (ID_ITEM_ENTRADA_BEM_CIAP, SEQUENCIAL_ITEM_ENTRADA, NUMERO_PARCELA, VALOR) "
                                       "SELECT KORVEL_MAT.SQ_ITEM_ENTRADA_BEM_CIAP.NEXTVAL, :ITEM, :N, DECODE(:N, :TOTAL, :CREDITO - :PARCELA * (:TOTAL - 1), "
                                       ":PARCELA) FROM DUAL"),
                        {{QStringLiteral("ITEM"), item}, {QStringLiteral("N"), n}, {QStringLiteral("TOTAL"), parcelas},
                         {QStringLiteral("CREDITO"), argumento(args, 2)}, {QStringLiteral("PARCELA"), parcela}});
}

// A product's quantity in its material's stock unit: the units one package holds.
Variant quantidadeConvertidaProduto(Session& session, const std::vector<Variant>& args)
{
    return session.selectValue(QStringLiteral("SELECT :Q * NVL(MAX(QUANTIDADE_CAIXA), 1) FROM KORVEL_VEN.PRODUTO WHERE SEQUENCIAL_PRODUTO = :P"),
                               {{QStringLiteral("Q"), argumento(args, 1).IsNull() ? Variant(0) : argumento(args, 1)},
                                {QStringLiteral("P"), argumento(args, 0)}});
}

// The first batch of an item without batches: the material's own unit product (else its first
// product) with the item's stock quantity when the product is the unit itself, 0 otherwise.
void geraLoteValidade(Session& session, std::vector<Variant>& args)
{
    const Variant item = argumento(args, 0);
    if (!session.selectValue(QStringLiteral("SELECT 1 FROM KORVEL_MAT.LOTE_VALIDADE WHERE SEQUENCIAL_ITEM_ENTRADA = :ITEM"), {{QStringLiteral("ITEM"), item}})
             .IsNull())
        return;
    const auto produto = linhas(session,
                                QStringLiteral("SELECT P.SEQUENCIAL_PRODUTO, CASE WHEN P.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA AND "
                                               "NVL(P.QUANTIDADE_CAIXA, 1) = 1 THEN 0 ELSE 1 END OUTRA FROM KORVEL_VEN.PRODUTO P, "
                                               "KORVEL_MAT.MATERIAL M WHERE P.CODIGO_MATERIAL = :MATERIAL AND M.CODIGO_MATERIAL = P.CODIGO_MATERIAL "
                                               "ORDER BY 2, P.SEQUENCIAL_PRODUTO"),
                                {{QStringLiteral("MATERIAL"), argumento(args, 1)}});
    if (produto.empty())
        return;
    session.execute(QStringLiteral("INSERT INTO KORVEL_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_PRODUTO, QUANTIDADE) "
                                   "SELECT KORVEL_MAT.SQ_LOTE_VALIDADE.NEXTVAL, :ITEM, :PRODUTO, DECODE(:OUTRA, 0, NVL(I.QUANTIDADE_UND, 0), 0) "
                                   "FROM KORVEL_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_ITEM_ENTRADA = :ITEM"),
                    {{QStringLiteral("ITEM"), item}, {QStringLiteral("PRODUTO"), produto[0][0]}, {QStringLiteral("OUTRA"), produto[0][1]}});
}

} // namespace

void registerPatrimonioItemEntrada(oracle::Registry& registry) {
    addProcedure(registry, QStringLiteral("KORVEL_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA_BEM"), geraItemEntradaBem, 2);
    addProcedure(registry, QStringLiteral("KORVEL_MAT.PKG_ITEM_ENTRADA.EXCLUIR_BEM"), excluirBem, 1);
    addProcedure(registry, QStringLiteral("KORVEL_MAT.PKG_ITEM_ENTRADA.INCLUIR_BEM"), incluirBem, 27);
    addProcedure(registry, QStringLiteral("KORVEL_MAT.PKG_ITEM_ENTRADA_BEM_CIAP.GERAR_PARCELA_ITEM_ENTRADA"), gerarParcelaItemEntrada, 4);
    addProcedure(registry, QStringLiteral("KORVEL_MAT.PKG_LOTE_VALIDADE.GERA_LOTE_VALIDADE"), geraLoteValidade, 2);
    addFunction(registry, QStringLiteral("KORVEL_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA"), quantidadeConvertidaProduto,
                oracle::ColumnType::Number, 2);
    // Most items have no first asset code: the trigger runs only for those that have one.
    registry.addTrigger(QStringLiteral("KORVEL_MAT.ITEM_ENTRADA"), itemEntradaEscrito, QStringLiteral("CODIGO_BEM_INICIAL"));
}

} // namespace korvel::database::standins
