// Stand-ins of the database side that closing and reopening an incoming invoice calls: the
// invoice validation and its reception comparison, the key status and the recipient
// confirmation of the fiscal package, the item list in the payable titles' observations, the
// advance balances, and the log-in check of a database user's password.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

#include <QCryptographicHash>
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

// One row per material of the invoice's items, against the reception of the same number and
// series by the supplier's entity. Only the product reception is held by this database: the
// re-billing, adjustment, complement and return columns stay 0. No reception, no rows.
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
    const auto itens = linhas(s, QStringLiteral(
        "SELECT I.CODIGO_MATERIAL, MAX(M.NOME), MAX(NVL(I.UNIDADE_ENTRADA, M.CODIGO_UNIDADE_MEDIDA)), SUM(NVL(I.QUANTIDADE, 0)) "
        "  FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.MATERIAL M "
        " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQ AND M.CODIGO_MATERIAL(+) = I.CODIGO_MATERIAL "
        " GROUP BY I.CODIGO_MATERIAL ORDER BY I.CODIGO_MATERIAL"), chave);
    for (const auto& it : itens) {
        const QString unidade = it[2].IsNull() ? QString() : it[2].AsString().toUpper();
        const double qtdeNota = numero(it[3]);
        const double pesoNota = unidade == QLatin1String("KG") ? qtdeNota : 0.0;
        const auto rec = linhas(s, QStringLiteral(
            "SELECT COUNT(IR.ID_ITEM_RECEPCAO_PRODUTO), NVL(SUM(IR.PESO), 0) "
            "  FROM KORVEL_VEN.ITEM_RECEPCAO_PRODUTO IR, KORVEL_VEN.PRODUTO P, KORVEL_VEN.RECEPCAO_PRODUTO RP, "
            "       KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.FORNECEDOR F "
            " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQ AND F.CODIGO_FORNECEDOR(+) = N.CODIGO_FORNECEDOR "
            "   AND RP.NUMERO_NOTA_ENTRADA = N.NOTA_ENTRADA AND RP.SERIE = N.SERIE "
            "   AND (F.ID_ENTIDADE IS NULL OR RP.ID_ENTIDADE = F.ID_ENTIDADE) "
            "   AND IR.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO AND P.CODIGO_PRODUTO = IR.CODIGO_PRODUTO "
            "   AND P.CODIGO_MATERIAL = :MAT"),
            {{QStringLiteral("SEQ"), args[0]}, {QStringLiteral("MAT"), it[0]}});
        const double qtdeRec = numero(rec[0][0]);
        const double pesoRec = numero(rec[0][1]);
        const double difQtde = unidade == QLatin1String("KG") ? 0.0 : qtdeRec - qtdeNota;
        const double difPeso = unidade == QLatin1String("KG") ? pesoRec - pesoNota : 0.0;
        const double ajuste = std::round(std::fabs(difPeso) * 10000.0) / 10000.0;
        const QString comoResolver = (difQtde != 0 || difPeso != 0)
            ? QStringLiteral("Conferir a recepção física ou emitir nota de complemento ou devolução da diferença.")
            : QString();
        std::vector<Variant> row{it[0], it[1], it[2], qtdeNota, pesoNota, qtdeRec, pesoRec, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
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
