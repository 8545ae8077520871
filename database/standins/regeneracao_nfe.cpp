// Stand-ins of KORVEL_NFE.PKG_NOTA_FISCAL.GERAR_NFE and KORVEL_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE as
// the regeneration of an issued NF-e uses them: the NF-e of a document takes the document's total
// again, and each line of the document is written again as the NF-e line that names it.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"
#include "platform/oracle/errors.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// The document a kind of origin names: its table and key, and where its total is.
QString documentoOrigem(const QString& origem)
{
    if (origem == QLatin1String("F") || origem == QLatin1String("A") || origem == QLatin1String("DE"))
        return QStringLiteral("SELECT VALOR_TOTAL FROM KORVEL_MAT.NOTA_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :NOTA");
    if (origem == QLatin1String("ES") || origem == QLatin1String("DS") || origem == QLatin1String("FE") || origem == QLatin1String("FEA")
        || origem == QLatin1String("FEM"))
        return QStringLiteral("SELECT VALOR_TOTAL FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA");
    return {};
}

// One document line of an origin by its key (:ITEM): the document's key, then code, description,
// unit, quantity, unit value, total and the ICMS situation, base, rate and value.
QStringList linhasOrigem(const QString& origem)
{
    const QString especie = QStringLiteral(
        "SELECT I.SEQUENCIAL_NOTA_ENTRADA, TO_CHAR(I.ID_ESPECIE_GADO), E.DESCRICAO, NVL(I.CODIGO_UNIDADE_MEDIDA, 'CB'), I.QUANTIDADE,"
        " I.VALOR_UNITARIO, I.VALOR_TOTAL, I.SITUACAO_TRIBUTARIA_ICMS, I.BASE_CALCULO_ICMS, I.ALIQUOTA_ICMS_NFE, I.VALOR_ICMS_NFE"
        " FROM KORVEL_PEC.ITEM_ESPECIE_NOTA I LEFT JOIN KORVEL_PEC.ESPECIE_GADO E ON E.ID_ESPECIE_GADO = I.ID_ESPECIE_GADO"
        " WHERE I.ID_ITEM_ESPECIE_NOTA = :ITEM");
    const QString descrito = QStringLiteral(
        "SELECT I.SEQUENCIAL_NOTA_ENTRADA, TO_CHAR(I.ID_ITEM_DESCRICAO_NOTA), SUBSTR(I.DESCRICAO, 1, 120), I.CODIGO_UNIDADE_MEDIDA,"
        " CASE WHEN NVL(I.QUANTIDADE, 0) = 0 THEN I.PESO ELSE I.QUANTIDADE END, I.VALOR_UNITARIO, I.VALOR_TOTAL_ITEM,"
        " I.SITUACAO_TRIBUTARIA_ICMS, I.BASE_CALCULO_ICMS, I.ALIQUOTA_ICMS_NFE, I.VALOR_ICMS_NFE"
        " FROM KORVEL_PEC.ITEM_DESCRICAO_NOTA I WHERE I.ID_ITEM_DESCRICAO_NOTA = :ITEM");
    if (origem == QLatin1String("F"))
        return {QStringLiteral(
            "SELECT I.SEQUENCIAL_NOTA_SAIDA, I.CODIGO_PRODUTO, P.DESCRICAO, I.CODIGO_UNIDADE_MEDIDA, I.QUANTIDADE, I.VALOR_UNITARIO,"
            " ROUND(I.QUANTIDADE * I.VALOR_UNITARIO, 2), I.SITUACAO_TRIBUTARIA_ICMS, I.BASE_CALCULO_ICMS, I.ALIQUOTA_ICMS_NFE, I.VALOR_ICMS_NFE"
            " FROM KORVEL_VEN.ITEM_SAIDA_PRODUTO I LEFT JOIN KORVEL_VEN.PRODUTO P ON P.CODIGO_PRODUTO = I.CODIGO_PRODUTO"
            " WHERE I.SEQUENCIAL_ITEM_SAIDA = :ITEM")};
    if (origem == QLatin1String("A"))
        return {QStringLiteral(
            "SELECT I.SEQUENCIAL_NOTA_SAIDA, I.CODIGO_PRODUTO, SUBSTR(I.DESCRICAO, 1, 120), I.CODIGO_UNIDADE_MEDIDA, I.QUANTIDADE,"
            " I.VALOR_UNITARIO, I.VALOR_TOTAL, I.SITUACAO_TRIBUTARIA_ICMS, I.BASE_CALCULO_ICMS, I.ALIQUOTA_ICMS_NFE, I.VALOR_ICMS_NFE"
            " FROM KORVEL_MAT.ITEM_NOTA_SERVICO I WHERE I.SEQUENCIAL_ITEM_NOTA_SERVICO = :ITEM")};
    if (origem == QLatin1String("ES"))
        return {QStringLiteral(
            "SELECT I.SEQUENCIAL_NOTA_ENTRADA, TO_CHAR(I.CODIGO_MATERIAL), SUBSTR(NVL(I.DETALHES, M.NOME), 1, 120), I.UNIDADE_ENTRADA,"
            " I.QUANTIDADE, I.VALOR_UNITARIO, I.VALOR_TOTAL, I.SITUACAO_TRIBUTARIA_ICMS, I.BASE_CALCULO_ICMS, I.ALIQUOTA_ICMS_NFE,"
            " I.VALOR_ICMS_NFE"
            " FROM KORVEL_MAT.ITEM_ENTRADA I LEFT JOIN KORVEL_MAT.MATERIAL M ON M.CODIGO_MATERIAL = I.CODIGO_MATERIAL"
            " WHERE I.SEQUENCIAL_ITEM_ENTRADA = :ITEM")};
    // A settlement's NF-e names the lines of both livestock tables under one origin; their ids
    // come from one sequence, so a line is found in the one table that has it.
    if (origem == QLatin1String("FE"))
        return {especie, descrito};
    if (origem == QLatin1String("FEA"))
        return {especie};
    if (origem == QLatin1String("FEM"))
        return {descrito};
    if (origem == QLatin1String("DS"))
        return {QStringLiteral(
            "SELECT D.SEQUENCIAL_NOTA_ENTRADA, I.CODIGO_PRODUTO, P.DESCRICAO, NULL, I.PESO, I.VALOR_UNITARIO,"
            " ROUND(I.PESO * I.VALOR_UNITARIO, 2), I.SITUACAO_TRIBUTARIA_ICMS, I.BASE_CALCULO_ICMS, I.ALIQUOTA_ICMS_NFE, I.VALOR_ICMS_NFE"
            " FROM KORVEL_VEN.DEVOLUCAO_CLIENTE_ITEM I JOIN KORVEL_VEN.DEVOLUCAO_CLIENTE D ON D.ID_DEVOLUCAO_CLIENTE = I.ID_DEVOLUCAO_CLIENTE"
            " LEFT JOIN KORVEL_VEN.PRODUTO P ON P.CODIGO_PRODUTO = I.CODIGO_PRODUTO WHERE I.ID_DEVOLUCAO_CLIENTE_ITEM = :ITEM")};
    if (origem == QLatin1String("DE"))
        return {QStringLiteral(
            "SELECT N.SEQUENCIAL_NOTA_SAIDA, NULL, SUBSTR(I.DESCRICAO, 1, 120), I.CODIGO_UNIDADE_MEDIDA, I.QUANTIDADE, I.VALOR_UNITARIO,"
            " I.VALOR_TOTAL, I.SITUACAO_TRIBUTARIA_ICMS, I.BASE_CALCULO_ICMS, I.ALIQUOTA_ICMS_NFE, I.VALOR_ICMS_NFE"
            " FROM KORVEL_PEC.ITEM_NOTA_DEVOLUCAO I JOIN KORVEL_MAT.NOTA_DEVOLUCAO N ON N.ID_NOTA_DEVOLUCAO = I.ID_NOTA_DEVOLUCAO"
            " WHERE I.ID_ITEM_NOTA_DEVOLUCAO = :ITEM")};
    return {};
}

// The NF-e of a document; a settlement's NF-e is the one of its 'FE' origin whichever part is named.
Variant nfeDoDocumento(Session& session, const Variant& nota, const QString& origem)
{
    const QString origemNfe = origem.startsWith(QLatin1String("FE")) ? QStringLiteral("FE") : origem;
    return session.selectValue(QStringLiteral("SELECT MIN(ID_NOTA_FISCAL) FROM KORVEL_NFE.NOTA_FISCAL"
                                              " WHERE SEQUENCIAL_NOTA = :NOTA AND ORIGEM IN (:ORIGEM, :ORIGEM_NFE)"),
                               {{QStringLiteral("NOTA"), nota}, {QStringLiteral("ORIGEM"), Variant(origem)},
                                {QStringLiteral("ORIGEM_NFE"), Variant(origemNfe)}});
}

// (sequencial_nota, origem, regerar): only regenerating (1) an NF-e the document has is kept here;
// its total follows the document again. Its lines are kept: each is replaced when its document
// line is written again, and a line of a table the regeneration does not walk is not lost.
void gerarNfe(Session& session, std::vector<Variant>& args)
{
    const QString origem = argumento(args, 1).AsString().trimmed().toUpper();
    const QString documento = documentoOrigem(origem);
    if (documento.isEmpty())
        oracle::raiseOra(20002, QStringLiteral("Origem de nota fiscal inválida: ") + origem);
    // The module calls the package only to regenerate (1); another flag is a caller's fault.
    if (argumento(args, 2).IsNull() || argumento(args, 2).AsInteger() != 1)
        oracle::raiseOra(20003, QStringLiteral("GERAR_NFE: o terceiro argumento deve ser 1 (regeneração); recebido: ")
                                    + (argumento(args, 2).IsNull() ? QStringLiteral("nulo") : argumento(args, 2).AsString()));
    const Binds nota{{QStringLiteral("NOTA"), argumento(args, 0)}};
    const auto total = linhas(session, documento, nota);
    if (total.empty())
        oracle::raiseOra(20001, QStringLiteral("Documento de origem não encontrado: ") + argumento(args, 0).AsString());
    const Variant id = nfeDoDocumento(session, argumento(args, 0), origem);
    if (id.IsNull())
        oracle::raiseOra(20001, QStringLiteral("Nota fiscal eletrônica não encontrada para o documento ") + argumento(args, 0).AsString());
    session.execute(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET VALOR_TOTAL = :T WHERE ID_NOTA_FISCAL = :ID"),
                    {{QStringLiteral("T"), total.front().at(0)}, {QStringLiteral("ID"), id}});
}

// (sequencial_item, origem, regerar): the document line is written again into its document's
// NF-e: over the line generated from it before, else as the NF-e's next line.
void gerarItemNfe(Session& session, std::vector<Variant>& args)
{
    const QString origem = argumento(args, 1).AsString().trimmed().toUpper();
    const QStringList selecoes = linhasOrigem(origem);
    if (selecoes.isEmpty())
        oracle::raiseOra(20002, QStringLiteral("Origem de nota fiscal inválida: ") + origem);
    const Binds item{{QStringLiteral("ITEM"), argumento(args, 0)}};
    std::vector<std::vector<Variant>> linha;
    for (const QString& s : selecoes) {
        linha = linhas(session, s, item);
        if (!linha.empty())
            break;
    }
    if (linha.empty())
        oracle::raiseOra(20001, QStringLiteral("Item de origem não encontrado: ") + argumento(args, 0).AsString());
    const std::vector<Variant>& l = linha.front();
    const Variant id = nfeDoDocumento(session, l.at(0), origem);
    if (id.IsNull())
        oracle::raiseOra(20001, QStringLiteral("Nota fiscal eletrônica não encontrada para o documento ") + l.at(0).AsString());
    Binds b{{QStringLiteral("ID"), id}, {QStringLiteral("ORIGEM"), Variant(origem)}, {QStringLiteral("ITEM"), argumento(args, 0)}};
    const char* nomes[] = {"CODIGO", "DESCRICAO", "UNIDADE", "QUANTIDADE", "UNITARIO", "TOTAL", "CST", "BASE", "ALIQUOTA", "ICMS"};
    for (size_t i = 0; i < std::size(nomes); ++i)
        b.emplace_back(QString::fromLatin1(nomes[i]), l.at(i + 1));
    // A line generated from it before keeps its place in the NF-e.
    const int atualizadas = session.execute(
        QStringLiteral("UPDATE KORVEL_NFE.ITEM_NOTA SET CODIGO_PRODUTO = :CODIGO, DESCRICAO = :DESCRICAO, UNIDADE_MEDIDA = :UNIDADE,"
                       " QUANTIDADE = :QUANTIDADE, VALOR_UNITARIO = :UNITARIO, VALOR_TOTAL = :TOTAL, CST_ICMS = SUBSTR(:CST, 1, 3),"
                       " BASE_ICMS = :BASE, ALIQUOTA_ICMS = :ALIQUOTA, VALOR_ICMS = :ICMS"
                       " WHERE ID_NOTA_FISCAL = :ID AND ORIGEM_ITEM = :ORIGEM AND SEQUENCIAL_ITEM_ORIGEM = :ITEM"),
        b);
    if (atualizadas > 0)
        return;
    session.execute(
        QStringLiteral("INSERT INTO KORVEL_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, NUMERO_ITEM, ORIGEM_ITEM, SEQUENCIAL_ITEM_ORIGEM,"
                       " CODIGO_PRODUTO, DESCRICAO, UNIDADE_MEDIDA, QUANTIDADE, VALOR_UNITARIO, VALOR_TOTAL, CST_ICMS, BASE_ICMS,"
                       " ALIQUOTA_ICMS, VALOR_ICMS)"
                       " SELECT KORVEL_NFE.SQ_ITEM_NOTA.NEXTVAL, :ID, NVL(MAX(NUMERO_ITEM), 0) + 1, :ORIGEM, :ITEM, :CODIGO, :DESCRICAO,"
                       " :UNIDADE, :QUANTIDADE, :UNITARIO, :TOTAL, SUBSTR(:CST, 1, 3), :BASE, :ALIQUOTA, :ICMS"
                       " FROM KORVEL_NFE.ITEM_NOTA WHERE ID_NOTA_FISCAL = :ID"),
        b);
}

} // namespace

void registerRegeneracaoNfe(oracle::Registry& registry)
{
    addProcedure(registry, QStringLiteral("KORVEL_NFE.PKG_NOTA_FISCAL.GERAR_NFE"), gerarNfe, 3);
    addProcedure(registry, QStringLiteral("KORVEL_NFE.PKG_ITEM_NOTA.GERAR_ITEM_NFE"), gerarItemNfe, 3);
}

} // namespace korvel::database::standins
