// Stand-ins of the database side that closing and reopening an incoming invoice calls: the
// invoice validation and its reception comparison, the key status and the recipient
// confirmation of the fiscal package, the item list in the payable titles' observations, the
// advance balances, and the log-in check of a database user's password.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

#include <QCryptographicHash>
#include <QHash>
#include <QRandomGenerator>

#include <cmath>

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::ColumnType;
using oracle::Session;


double numero(const Variant& v) { return v.IsNull() ? 0.0 : v.AsFloat(); }

// Amounts as the divergence grid shows them: two decimals, decimal comma.
QString valorTexto(double v) { return QString::number(v, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')); }

// --- comparison of the invoice with its physical reception ----------------------------------

const char* const kColunasRecepcao[] = {
    "CODIGO_MATERIAL", "DESCRICAO_MATERIAL", "UNIDADE_ENTRADA", "QTDE_NOTA", "PESO_NOTA", "QTDE_RECEPCAO", "PESO_RECEPCAO",
    "QTDE_REFATURAMENTO", "PESO_REFATURAMENTO", "AJUSTE_ENTRADA_PC", "AJUSTE_ENTRADA", "AJUSTE_SAIDA_PC", "AJUSTE_SAIDA",
    "QUANTIDADE_SAIDA", "PESO_SAIDA", "QTDE_NF_COMPLEMENTO", "PESO_NF_COMPLEMENTO", "QTDE_NF_DEVOLUCAO", "PESO_NF_DEVOLUCAO",
    "DIFERENCA_QTDE", "DIFERENCA_PESO", "COMO_RESOLVER", "DIFERENCA_AJUSTE_MANUAL", "TOLERANCIA"};

std::vector<oracle::ColumnInfo> colunasRecepcao()
{
    std::vector<oracle::ColumnInfo> cols;
    for (const char* c : kColunasRecepcao) {
        const QString n = QString::fromLatin1(c);
        const bool texto = n == QLatin1String("DESCRICAO_MATERIAL") || n == QLatin1String("UNIDADE_ENTRADA")
                           || n == QLatin1String("COMO_RESOLVER");
        cols.push_back({n, texto ? ColumnType::Text : ColumnType::Number, texto ? 400 : 15, texto ? 0 : 4});
    }
    return cols;
}

// What moved each product of an invoice, from the eight sources its reception lines sum: the
// reception items of materials and of the supplier's products (a composed product counts its
// composition's pieces, one counting dispatched quantities its own quantity, else 1), the return
// lots' items of the invoice's occurrence bulletins received back or re-billed, the complement
// invoices' items, the issued returns' items and the invoice's stock adjustments in and out. Each
// product is kept under the invoice's material it is, or the one whose product it composes.
const QString kMovimentosPorMaterial = QStringLiteral(R"(
SELECT PAI, KG, SUM(QR), SUM(PR * KG), SUM(QF), SUM(PF * KG), SUM(QC), SUM(PC * KG), SUM(QD), SUM(PD * KG), SUM(AE), SUM(AS_)
  FROM (SELECT NVL((SELECT MIN(IE.CODIGO_MATERIAL) FROM KORVEL_MAT.ITEM_ENTRADA IE
                     WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :SEQ AND IE.CODIGO_MATERIAL = NVL(P.CODIGO_MATERIAL, U.CM)),
                   (SELECT MIN(IE.CODIGO_MATERIAL) FROM KORVEL_MAT.ITEM_ENTRADA IE, KORVEL_VEN.PRODUTO PP, KORVEL_VEN.COMPOSICAO C
                     WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :SEQ AND PP.CODIGO_MATERIAL = IE.CODIGO_MATERIAL
                       AND C.SEQUENCIAL_PRODUTO = PP.SEQUENCIAL_PRODUTO AND C.SEQUENCIAL_PRODUTO_ITEM = P.SEQUENCIAL_PRODUTO)) PAI,
               CASE WHEN UPPER(NVL(M.CODIGO_UNIDADE_MEDIDA, 'UN')) = 'KG' THEN 1 ELSE 0 END KG,
               NVL(U.QR, 0) QR, NVL(U.PR, 0) PR, NVL(U.QF, 0) QF, NVL(U.PF, 0) PF, NVL(U.QC, 0) QC, NVL(U.PC, 0) PC,
               NVL(U.QD, 0) QD, NVL(U.PD, 0) PD, NVL(U.AE, 0) AE, NVL(U.AS_, 0) AS_
          FROM (SELECT IM.CODIGO_PRODUTO CP, PR.CODIGO_MATERIAL CM,
                       CASE WHEN NVL(PR.ROMANEIO_COMPOSICAO, 0) = 1
                            THEN (SELECT NVL(SUM(C.QUANTIDADE), 0) FROM KORVEL_VEN.COMPOSICAO C WHERE C.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO)
                            WHEN NVL(PR.APURACAO_QUANTIDADE_EXPEDIDA, 0) <> 0 AND NVL(IM.QUANTIDADE, 0) <> 0 THEN IM.QUANTIDADE
                            ELSE 1 END QR,
                       IM.PESO PR, 0 QF, 0 PF, 0 QC, 0 PC, 0 QD, 0 PD, 0 AE, 0 AS_
                  FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_VEN.RECEPCAO_PRODUTO RP, KORVEL_VEN.ITEM_RECEPCAO_MATERIAL IM, KORVEL_VEN.PRODUTO PR
                 WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQ AND RP.NUMERO_NOTA_ENTRADA = N.NOTA_ENTRADA AND RP.SERIE = N.SERIE
                   AND IM.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO AND PR.CODIGO_PRODUTO = IM.CODIGO_PRODUTO
                UNION ALL
                SELECT IR.CODIGO_PRODUTO, PR.CODIGO_MATERIAL,
                       CASE WHEN NVL(PR.ROMANEIO_COMPOSICAO, 0) = 1 AND IR.SEQUENCIAL_PRODUTO_ORIGEM IS NULL
                            THEN (SELECT NVL(SUM(C.QUANTIDADE), 0) FROM KORVEL_VEN.COMPOSICAO C WHERE C.SEQUENCIAL_PRODUTO = PR.SEQUENCIAL_PRODUTO)
                            WHEN NVL(PR.APURACAO_QUANTIDADE_EXPEDIDA, 0) <> 0 AND NVL(IR.QUANTIDADE, 0) <> 0 THEN IR.QUANTIDADE
                            ELSE 1 END,
                       IR.PESO, 0, 0, 0, 0, 0, 0, 0, 0
                  FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.FORNECEDOR F, KORVEL_VEN.RECEPCAO_PRODUTO RP,
                       KORVEL_VEN.ITEM_RECEPCAO_PRODUTO IR, KORVEL_VEN.PRODUTO PR
                 WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQ AND F.CODIGO_FORNECEDOR(+) = N.CODIGO_FORNECEDOR
                   AND RP.NUMERO_NOTA_ENTRADA = N.NOTA_ENTRADA AND RP.SERIE = N.SERIE
                   AND (F.ID_ENTIDADE IS NULL OR RP.ID_ENTIDADE = F.ID_ENTIDADE)
                   AND IR.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO AND PR.CODIGO_PRODUTO = IR.CODIGO_PRODUTO
                UNION ALL
                SELECT IL.CODIGO_PRODUTO, PR.CODIGO_MATERIAL,
                       CASE WHEN NVL(IL.REFATURAMENTO, 0) = 0 THEN IL.QUANTIDADE ELSE 0 END,
                       CASE WHEN NVL(IL.REFATURAMENTO, 0) = 0 THEN IL.PESO ELSE 0 END,
                       CASE WHEN NVL(IL.REFATURAMENTO, 0) = 1 THEN IL.QUANTIDADE ELSE 0 END,
                       CASE WHEN NVL(IL.REFATURAMENTO, 0) = 1 THEN IL.PESO ELSE 0 END, 0, 0, 0, 0, 0, 0
                  FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV B, KORVEL_VEN.LOTE_DEVOLUCAO L, KORVEL_VEN.ITEM_LOTE_DEVOLUCAO IL, KORVEL_VEN.PRODUTO PR
                 WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQ AND L.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV
                   AND IL.ID_LOTE_DEVOLUCAO = L.ID_LOTE_DEVOLUCAO AND PR.CODIGO_PRODUTO = IL.CODIGO_PRODUTO
                UNION ALL
                SELECT (SELECT MIN(P2.CODIGO_PRODUTO) FROM KORVEL_VEN.PRODUTO P2 WHERE P2.CODIGO_MATERIAL = IC.CODIGO_MATERIAL),
                       IC.CODIGO_MATERIAL, 0, 0, 0, 0, IC.QUANTIDADE, IC.QUANTIDADE, 0, 0, 0, 0
                  FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.NOTA_ENTRADA NC, KORVEL_MAT.ITEM_ENTRADA IC
                 WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQ
                   AND NC.NOTA_COMPLEMENTO = N.NOTA_ENTRADA AND NC.SERIE_COMPLEMENTO = N.SERIE
                   AND NC.CODIGO_EMPRESA = N.CODIGO_EMPRESA AND NC.SEQUENCIAL_NOTA_ENTRADA <> N.SEQUENCIAL_NOTA_ENTRADA
                   AND NVL(NC.CODIGO_FORNECEDOR, 0) = NVL(N.CODIGO_FORNECEDOR, 0) AND NVL(NC.SITUACAO, 'A') <> 'C'
                   AND IC.SEQUENCIAL_NOTA_ENTRADA = NC.SEQUENCIAL_NOTA_ENTRADA
                UNION ALL
                SELECT (SELECT MIN(P2.CODIGO_PRODUTO) FROM KORVEL_VEN.PRODUTO P2 WHERE P2.CODIGO_MATERIAL = ID.CODIGO_MATERIAL),
                       ID.CODIGO_MATERIAL, 0, 0, 0, 0, 0, 0, ID.QUANTIDADE, ID.QUANTIDADE, 0, 0
                  FROM KORVEL_MAT.ITEM_NOTA_DEVOLUCAO ID, KORVEL_MAT.NOTA_DEVOLUCAO ND, KORVEL_MAT.NOTA_SAIDA NS
                 WHERE ID.SEQUENCIAL_NOTA_ENTRADA = :SEQ AND ND.ID_NOTA_DEVOLUCAO = ID.ID_NOTA_DEVOLUCAO
                   AND NS.SEQUENCIAL_NOTA_SAIDA = ND.SEQUENCIAL_NOTA_SAIDA AND NS.SITUACAO = 'I'
                UNION ALL
                SELECT (SELECT MIN(P2.CODIGO_PRODUTO) FROM KORVEL_VEN.PRODUTO P2 WHERE P2.CODIGO_MATERIAL = A.CODIGO_MATERIAL),
                       A.CODIGO_MATERIAL, 0, 0, 0, 0, 0, 0, 0, 0,
                       CASE WHEN A.OPERACAO = 'E' THEN A.QUANTIDADE ELSE 0 END, CASE WHEN A.OPERACAO = 'S' THEN A.QUANTIDADE ELSE 0 END
                  FROM KORVEL_MAT.CONTA_CORRENTE_ESTOQUE_AJUSTE A
                 WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQ) U
          LEFT JOIN KORVEL_VEN.PRODUTO P ON P.CODIGO_PRODUTO = U.CP
          LEFT JOIN KORVEL_MAT.MATERIAL M ON M.CODIGO_MATERIAL = NVL(P.CODIGO_MATERIAL, U.CM))
 WHERE PAI IS NOT NULL
 GROUP BY PAI, KG)");

struct Movimento {
    double recepcaoQtde = 0, recepcaoPeso = 0, refatQtde = 0, refatPeso = 0, complQtde = 0, complPeso = 0, devQtde = 0,
           devPeso = 0, ajusteEntradaPc = 0, ajusteEntrada = 0, ajusteSaidaPc = 0, ajusteSaida = 0;
};

// One row per material of the invoice's items: the sums of its reception lines' sources. An
// adjustment counts as weight for a product kept in kilograms, as pieces for any other. The
// difference is what arrived (received, re-billed, adjusted out) less what is billed (the invoice,
// its complements, less its returns), in weight for a kilogram material, in pieces for any other.
// No reception, no rows.
oracle::PipelinedResult divergenciaNota(Session& s, const std::vector<Variant>& args)
{
    oracle::PipelinedResult r;
    if (args.empty() || args[0].IsNull())
        return r;
    const Binds chave{{QStringLiteral("SEQ"), args[0]}};
    const auto recepcoes = linhas(s, QStringLiteral(
        "SELECT RP.ID_RECEPCAO_PRODUTO FROM KORVEL_VEN.RECEPCAO_PRODUTO RP, KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.FORNECEDOR F "
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQ AND F.CODIGO_FORNECEDOR(+) = N.CODIGO_FORNECEDOR "
        "   AND RP.NUMERO_NOTA_ENTRADA = N.NOTA_ENTRADA AND RP.SERIE = N.SERIE "
        "   AND (F.ID_ENTIDADE IS NULL OR RP.ID_ENTIDADE = F.ID_ENTIDADE)"), chave);
    if (recepcoes.empty())
        return r;
    const double tolerancia = numero(s.selectValue(QStringLiteral(
        "SELECT NVL(P.LIMITE_QUEBRA_PESO, 0) FROM KORVEL_VEN.PARAMETROS P, KORVEL_MAT.NOTA_ENTRADA N "
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQ AND P.CODIGO_EMPRESA = N.CODIGO_EMPRESA"), chave));
    QHash<QString, Movimento> movimentos;
    for (const auto& m : linhas(s, kMovimentosPorMaterial, chave)) {
        Movimento& t = movimentos[m[0].AsString()];
        const bool kg = numero(m[1]) != 0;
        t.recepcaoQtde += numero(m[2]);
        t.recepcaoPeso += numero(m[3]);
        t.refatQtde += numero(m[4]);
        t.refatPeso += numero(m[5]);
        t.complQtde += numero(m[6]);
        t.complPeso += numero(m[7]);
        t.devQtde += numero(m[8]);
        t.devPeso += numero(m[9]);
        (kg ? t.ajusteEntrada : t.ajusteEntradaPc) += numero(m[10]);
        (kg ? t.ajusteSaida : t.ajusteSaidaPc) += numero(m[11]);
    }
    const auto itens = linhas(s, QStringLiteral(
        "SELECT I.CODIGO_MATERIAL, MAX(M.NOME), MAX(NVL(I.UNIDADE_ENTRADA, M.CODIGO_UNIDADE_MEDIDA)), SUM(NVL(I.QUANTIDADE, 0)) "
        "  FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.MATERIAL M "
        " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQ AND M.CODIGO_MATERIAL(+) = I.CODIGO_MATERIAL "
        " GROUP BY I.CODIGO_MATERIAL ORDER BY I.CODIGO_MATERIAL"), chave);
    for (const auto& it : itens) {
        const QString unidade = it[2].IsNull() ? QString() : it[2].AsString().toUpper();
        const bool kg = unidade == QLatin1String("KG");
        const double qtdeNota = numero(it[3]);
        const double pesoNota = kg ? qtdeNota : 0.0;
        const Movimento t = movimentos.value(it[0].AsString());
        const double chegouQtde = t.recepcaoQtde + t.refatQtde + t.ajusteSaidaPc - t.ajusteEntradaPc;
        const double chegouPeso = t.recepcaoPeso + t.refatPeso + t.ajusteSaida - t.ajusteEntrada;
        // Sums of several sources: kept to the four places the grid shows, so no binary remainder is a difference.
        const auto quatro = [](double v) { return std::round(v * 10000.0) / 10000.0; };
        const double difQtde = kg ? 0.0 : quatro(chegouQtde - (qtdeNota + t.complQtde - t.devQtde));
        const double difPeso = kg ? quatro(chegouPeso - (pesoNota + t.complPeso - t.devPeso)) : 0.0;
        const double ajuste = std::fabs(difPeso);
        const QString comoResolver = (difQtde != 0 || difPeso != 0)
            ? QStringLiteral("Conferir a recepção física ou emitir nota de complemento ou devolução da diferença.")
            : QString();
        std::vector<Variant> row{it[0], it[1], it[2], qtdeNota, pesoNota, t.recepcaoQtde, t.recepcaoPeso, t.refatQtde, t.refatPeso,
                                 t.ajusteEntradaPc, t.ajusteEntrada, t.ajusteSaidaPc, t.ajusteSaida,
                                 // No source of the reception lines is an outgoing invoice of its own.
                                 0, 0, t.complQtde, t.complPeso, t.devQtde, t.devPeso,
                                 difQtde, difPeso, comoResolver.isEmpty() ? Variant() : Variant(comoResolver), ajuste, tolerancia};
        r.rows.push_back(row);
    }
    return r;
}

// --- the invoice validation -------------------------------------------------------------------

struct Achado {
    QString tipo;            // O mandatory, A warning
    QString descricao;
    QString valorA, valorB;
    QString tipoDivergencia; // RF physical reception
};

// Regenerates the invoice's divergence rows from what is found now: a finding already listed
// keeps its row and status, a finding gone removes its pending row (rows handed to the
// console or resolved stay).
void validarNota(Session& s, std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return;
    const Variant seq = args[0];
    const Binds chave{{QStringLiteral("SEQ"), seq}};
    std::vector<Achado> achados;
    // The header's goods and services against what the items carry of them, before their
    // discounts and without the IPI or ST that an item's total adds.
    const auto nota = linhas(s, QStringLiteral(
        "SELECT NVL(N.TOTAL_PRODUTOS, 0) + NVL(N.VALOR_SERVICO, 0), N.PESO_BRUTO, N.PESO_LIQUIDO, "
        "       (SELECT NVL(SUM(NVL(I.VALOR_MERCADORIA, 0) + NVL(I.VALOR_DESCONTO_ITEM, 0)), 0) FROM KORVEL_MAT.ITEM_ENTRADA I "
        "         WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA), "
        "       (SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA I WHERE I.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA) "
        "  FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQ"), chave);
    if (nota.empty())
        return;
    const auto& n = nota[0];
    if (numero(n[4]) > 0 && std::fabs(numero(n[0]) - numero(n[3])) >= 0.005)
        achados.push_back({QStringLiteral("O"), QStringLiteral("Total dos produtos da nota difere da soma dos itens"),
                           valorTexto(numero(n[0])), valorTexto(numero(n[3])), QString()});
    if (!n[1].IsNull() && !n[2].IsNull() && numero(n[2]) > numero(n[1]))
        achados.push_back({QStringLiteral("A"), QStringLiteral("Peso líquido maior que o peso bruto"), valorTexto(numero(n[2])),
                           valorTexto(numero(n[1])), QString()});
    for (const auto& row : divergenciaNota(s, {seq}).rows) {
        const double difQtde = numero(row[19]), difPeso = numero(row[20]);
        if (difQtde == 0 && difPeso == 0)
            continue;
        const bool peso = difPeso != 0;
        achados.push_back({QStringLiteral("A"),
                           QStringLiteral("Recepção física difere da nota: material ") + row[0].AsString()
                               + (row[1].IsNull() ? QString() : QStringLiteral(" - ") + row[1].AsString()),
                           valorTexto(peso ? numero(row[4]) : numero(row[3])), valorTexto(peso ? numero(row[6]) : numero(row[5])),
                           QStringLiteral("RF")});
    }
    QStringList vistos;
    for (const Achado& a : achados) {
        vistos << a.descricao;
        const Binds b{{QStringLiteral("SEQ"), seq}, {QStringLiteral("D"), a.descricao}, {QStringLiteral("T"), a.tipo},
                      {QStringLiteral("A"), a.valorA}, {QStringLiteral("B"), a.valorB},
                      {QStringLiteral("TD"), a.tipoDivergencia.isEmpty() ? Variant() : Variant(a.tipoDivergencia)}};
        const int mudou = s.execute(QStringLiteral(
            "UPDATE KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA SET TIPO = :T, VALOR_A = :A, VALOR_B = :B, TIPO_DIVERGENCIA = :TD "
            " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQ AND DESCRICAO = :D"), b);
        if (mudou == 0)
            s.execute(QStringLiteral(
                "INSERT INTO KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA (ID_NOTA_ENTRADA_DIVERGENCIA, SEQUENCIAL_NOTA_ENTRADA, TIPO, DESCRICAO, "
                "VALOR_A, VALOR_B, SITUACAO, TIPO_DIVERGENCIA) "
                "VALUES (KORVEL_MAT.SQ_NOTA_ENTRADA_DIVERGENCIA.NEXTVAL, :SEQ, :T, :D, :A, :B, 'P', :TD)"), b);
    }
    for (const auto& row : linhas(s, QStringLiteral(
             "SELECT D.ID_NOTA_ENTRADA_DIVERGENCIA, D.DESCRICAO FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA D "
             " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQ AND NVL(D.SITUACAO, 'P') = 'P' "
             "   AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA_OCORR_ITEM IT "
             "                    WHERE IT.ID_NOTA_ENTRADA_DIVERGENCIA = D.ID_NOTA_ENTRADA_DIVERGENCIA)"), chave))
        if (!vistos.contains(row[1].IsNull() ? QString() : row[1].AsString()))
            s.execute(QStringLiteral("DELETE FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE ID_NOTA_ENTRADA_DIVERGENCIA = :ID"),
                      {{QStringLiteral("ID"), row[0]}});
}

// --- key status and recipient confirmation ----------------------------------------------------

// --- the item list in the observations of the invoice's payable titles ------------------------

const QString kMarcaItens = QStringLiteral("Itens: ");

const QString kTitulosDaNota = QStringLiteral(
    " WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQ OR SEQUENCIAL_TITULO_PAGAR IN "
    "(SELECT V.SEQUENCIAL_TITULO_PAGAR FROM KORVEL_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQ)");

QString semItens(const QString& obs)
{
    const int at = obs.indexOf(kMarcaItens);
    return at < 0 ? obs : obs.left(at).trimmed();
}

void apagarItensObsTitulo(Session& s, std::vector<Variant>& args)
{
    if (args.empty())
        return;
    for (const auto& t : linhas(s, QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR, OBSERVACAO FROM KORVEL_FIN.TITULO_PAGAR") + kTitulosDaNota,
                                {{QStringLiteral("SEQ"), args[0]}})) {
        const QString obs = semItens(t[1].IsNull() ? QString() : t[1].AsString());
        s.execute(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET OBSERVACAO = :O WHERE SEQUENCIAL_TITULO_PAGAR = :T"),
                  {{QStringLiteral("O"), obs.isEmpty() ? Variant() : Variant(obs)}, {QStringLiteral("T"), t[0]}});
    }
}

void concatenaItensObsTitulo(Session& s, std::vector<Variant>& args)
{
    if (args.empty())
        return;
    QStringList itens;
    for (const auto& i : linhas(s, QStringLiteral(
             "SELECT I.CODIGO_MATERIAL || ' - ' || M.NOME FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.MATERIAL M "
             " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQ AND M.CODIGO_MATERIAL(+) = I.CODIGO_MATERIAL ORDER BY I.SEQUENCIAL_ITEM_ENTRADA"),
                                {{QStringLiteral("SEQ"), args[0]}}))
        itens << (i[0].IsNull() ? QString() : i[0].AsString());
    if (itens.isEmpty())
        return;
    for (const auto& t : linhas(s, QStringLiteral("SELECT SEQUENCIAL_TITULO_PAGAR, OBSERVACAO FROM KORVEL_FIN.TITULO_PAGAR") + kTitulosDaNota,
                                {{QStringLiteral("SEQ"), args[0]}})) {
        const QString antes = semItens(t[1].IsNull() ? QString() : t[1].AsString());
        const QString obs = (antes.isEmpty() ? QString() : antes + QLatin1Char(' ')) + kMarcaItens + itens.join(QStringLiteral("; "));
        s.execute(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET OBSERVACAO = :O WHERE SEQUENCIAL_TITULO_PAGAR = :T"),
                  {{QStringLiteral("O"), obs.left(4000)}, {QStringLiteral("T"), t[0]}});
    }
}

// --- advances ---------------------------------------------------------------------------------

// What of an advance title was already compensated on invoices (its rows of the invoices'
// due-date links of kind 'A').
Variant valorCompensacaoAdiantamento(Session& s, const std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return Variant();
    return s.selectValue(QStringLiteral("SELECT SUM(V.VALOR_PAGO) FROM KORVEL_MAT.VENCIMENTOS_NOTA V "
                                        " WHERE V.SEQUENCIAL_TITULO_PAGAR = :T AND V.TIPO = 'A'"),
                         {{QStringLiteral("T"), args[0]}});
}

Variant valorRessarcimentoAdiantamento(Session& s, const std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return 0;
    const Variant v = s.selectValue(QStringLiteral("SELECT NVL(VALOR_RESSARCIMENTO, 0) FROM KORVEL_FIN.ADIANTAMENTO_FORNECEDOR "
                                                   " WHERE ID_ADIANTAMENTO_FORNECEDOR = :A"),
                                    {{QStringLiteral("A"), args[0]}});
    return v.IsNull() ? Variant(0) : v;
}

// With a day as second argument, a title settled on or before that day is open for nothing.
Variant valorAbertoTituloReceber(Session& s, const std::vector<Variant>& args)
{
    if (args.empty() || args[0].IsNull())
        return 0;
    const Variant dia = args.size() > 1 ? args[1] : Variant();
    const Variant v = s.selectValue(QStringLiteral("SELECT CASE WHEN :DIA IS NOT NULL AND DATA_BAIXA IS NOT NULL AND DATA_BAIXA < TRUNC(:DIA) + 1 THEN 0 "
                                                   "ELSE NVL(VALOR, VALOR_TITULO) - NVL(VALOR_RECEBIDO, 0) END FROM KORVEL_FIN.TITULO_RECEBER "
                                                   " WHERE SEQUENCIAL_TITULO_RECEBER = :T"),
                                    {{QStringLiteral("T"), args[0]}, {QStringLiteral("DIA"), dia}});
    return v.IsNull() ? Variant(0) : v;
}

// --- credentials ------------------------------------------------------------------------------

// The stored form of a password: SHA-256 over the salt and the password, stretched.
QString hashSenha(const QString& salt, const QString& senha)
{
    QByteArray h = (salt + QLatin1Char(':') + senha).toUtf8();
    for (int i = 0; i < 20000; ++i)
        h = QCryptographicHash::hash(h + salt.toLatin1(), QCryptographicHash::Sha256);
    return QString::fromLatin1(h.toHex());
}

// 1 when the user exists and the password is that user's, else 0; the password is compared as typed.
Variant verificaCredencial(Session& s, const std::vector<Variant>& args)
{
    if (args.size() < 2 || args[0].IsNull() || args[1].IsNull())
        return 0;
    const auto row = linhas(s, QStringLiteral("SELECT SALT, HASH_SENHA FROM KORVEL.USUARIO_CREDENCIAL WHERE USERNAME = UPPER(TRIM(:U))"),
                            {{QStringLiteral("U"), args[0]}});
    if (row.empty())
        return 0;
    const QString esperado = row[0][1].AsString();
    const QString obtido = hashSenha(row[0][0].AsString(), args[1].AsString());
    // Every character compared, so the time does not tell how much of the hash matched.
    int diff = esperado.size() ^ obtido.size();
    for (int i = 0; i < std::min(esperado.size(), obtido.size()); ++i)
        diff |= esperado[i].unicode() ^ obtido[i].unicode();
    return diff == 0 ? 1 : 0;
}

// Sets a user's password (a new salt each time); the password itself is never stored.
void defineSenha(Session& s, std::vector<Variant>& args)
{
    if (args.size() < 2 || args[0].IsNull() || args[1].IsNull())
        return;
    quint32 bytes[4];
    QRandomGenerator::system()->fillRange(bytes);
    const QString salt = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(bytes), sizeof bytes).toHex());
    const Binds b{{QStringLiteral("U"), args[0].AsString().trimmed().toUpper()}, {QStringLiteral("S"), salt},
                  {QStringLiteral("H"), hashSenha(salt, args[1].AsString())}};
    if (s.execute(QStringLiteral("UPDATE KORVEL.USUARIO_CREDENCIAL SET SALT = :S, HASH_SENHA = :H WHERE USERNAME = :U"), b) == 0)
        s.execute(QStringLiteral("INSERT INTO KORVEL.USUARIO_CREDENCIAL (USERNAME, SALT, HASH_SENHA) VALUES (:U, :S, :H)"), b);
}

} // namespace

void registerFechamentoNota(oracle::Registry& registry)
{
    addProcedure(registry, QStringLiteral("KORVEL_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA"), validarNota, 1);
    addPipelined(registry, QStringLiteral("KORVEL_MAT.PKG_NOTA_ENTRADA.PPL_DIVERGENCIA_NOTA"), divergenciaNota, colunasRecepcao(), 1);
    // KORVEL_FIS.PKG_MDE's key status and manifestation event are the collected documents' (mde.cpp).
    addProcedure(registry, QStringLiteral("KORVEL_FIN.PKG_TITULO_PAGAR.CONCATENA_ITENS_OBS_TITULO"), concatenaItensObsTitulo, 1);
    addProcedure(registry, QStringLiteral("KORVEL_FIN.PKG_TITULO_PAGAR.APAGAR_ITENS_OBS_TITULO"), apagarItensObsTitulo, 1);
    addFunction(registry, QStringLiteral("KORVEL_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO"), valorCompensacaoAdiantamento,
                ColumnType::Number, 1);
    addFunction(registry, QStringLiteral("KORVEL_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO"), valorRessarcimentoAdiantamento,
                ColumnType::Number, 1);
    addFunction(registry, QStringLiteral("KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO"), valorAbertoTituloReceber, ColumnType::Number, -1);
    addFunction(registry, QStringLiteral("KORVEL.PKG_SEGURANCA.VERIFICA_CREDENCIAL"), verificaCredencial, ColumnType::Number, 2);
    addProcedure(registry, QStringLiteral("KORVEL.PKG_SEGURANCA.DEFINE_SENHA"), defineSenha, 2);
}

} // namespace korvel::database::standins
