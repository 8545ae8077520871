// Stand-ins of the functions the NF-e import text reads: the access key of the company's own
// entry, the states' IBGE codes, the state registration as the tax authority wants it, the
// invoice's natures of operation as one text, its ICMS-ST totals, and the company's registration
// as substitute taxpayer in the state of a returning client.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

#include <QHash>

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// The ASCII digits: another script's digits are no part of a tax document's number.
QString digitos(const QString& texto)
{
    QString r;
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            r += c;
    return r;
}

const QHash<QString, QString>& codigosUf()
{
    static const QHash<QString, QString> t = {
        {"RO", "11"}, {"AC", "12"}, {"AM", "13"}, {"RR", "14"}, {"PA", "15"}, {"AP", "16"}, {"TO", "17"},
        {"MA", "21"}, {"PI", "22"}, {"CE", "23"}, {"RN", "24"}, {"PB", "25"}, {"PE", "26"}, {"AL", "27"},
        {"SE", "28"}, {"BA", "29"}, {"MG", "31"}, {"ES", "32"}, {"RJ", "33"}, {"SP", "35"}, {"PR", "41"},
        {"SC", "42"}, {"RS", "43"}, {"MS", "50"}, {"MT", "51"}, {"GO", "52"}, {"DF", "53"}};
    return t;
}

Variant codigoUfIbge(Session&, const std::vector<Variant>& args)
{
    const Variant uf = argumento(args, 0);
    if (uf.IsNull())
        return Variant();
    const auto it = codigosUf().constFind(uf.AsString().trimmed().toUpper());
    return it == codigosUf().constEnd() ? Variant() : Variant(*it);
}

// The registration's digits; an exempt registration stays "ISENTO", an empty one is none.
Variant completarIe(Session&, const std::vector<Variant>& args)
{
    const Variant ie = argumento(args, 0);
    if (ie.IsNull())
        return Variant();
    const QString texto = ie.AsString().trimmed();
    if (texto.compare(QLatin1String("ISENTO"), Qt::CaseInsensitive) == 0)
        return Variant(QStringLiteral("ISENTO"));
    const QString d = digitos(texto);
    return d.isEmpty() ? Variant() : Variant(d);
}

// The distinct natures of the invoice's items and tax rows, in code order, by name.
Variant concatenaCfopEntrada(Session& session, const std::vector<Variant>& args)
{
    const Variant nota = argumento(args, 0);
    if (nota.IsNull())
        return Variant();
    const auto rows = linhas(session,
                             QStringLiteral("SELECT N.CODIGO_NATUREZA_OPERACAO, N.NOME FROM KORVEL_MAT.NATUREZA_OPERACAO N"
                                            " WHERE N.CODIGO_NATUREZA_OPERACAO IN (SELECT I.CODIGO_NATUREZA_OPERACAO FROM KORVEL_MAT.ITEM_ENTRADA I"
                                            "                                       WHERE I.SEQUENCIAL_NOTA_ENTRADA = :NOTA"
                                            "                                      UNION SELECT T.CODIGO_NATUREZA_OPERACAO FROM KORVEL_MAT.TRIBUTACAO_ENTRADA T"
                                            "                                       WHERE T.SEQUENCIAL_NOTA_ENTRADA = :NOTA)"
                                            " ORDER BY 1"),
                             {{QStringLiteral("NOTA"), nota}});
    QStringList nomes;
    for (const auto& r : rows)
        if (!nomes.contains(r[1].AsString()))
            nomes << r[1].AsString();
    return nomes.isEmpty() ? Variant() : Variant(nomes.join(QStringLiteral(" / ")));
}

Variant somaItens(Session& session, const std::vector<Variant>& args, const QString& coluna)
{
    const Variant nota = argumento(args, 0);
    if (nota.IsNull())
        return Variant();
    return session.selectValue(
        QStringLiteral("SELECT NVL(SUM(%1), 0) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA").arg(coluna),
        {{QStringLiteral("NOTA"), nota}});
}

// Module 11 over the 43 digits, weights 2 to 9 from the right; 0 for remainders 0 and 1.
QChar digitoChave(const QString& chave43)
{
    int soma = 0, peso = 2;
    for (int i = chave43.size() - 1; i >= 0; --i) {
        soma += chave43[i].digitValue() * peso;
        peso = peso == 9 ? 2 : peso + 1;
    }
    const int resto = soma % 11;
    return QChar(u'0' + ((resto < 2) ? 0 : 11 - resto));
}

// The key of an invoice the company issues: state, year and month of issue, the company's tax
// number, model 55, series, number, emission type 1, the invoice key as the code, and the check
// digit. The letter says whose key it is: "S" an outgoing invoice, any other an entry.
Variant chaveAcessoNfe(Session& session, const std::vector<Variant>& args)
{
    const Variant nota = argumento(args, 0);
    if (nota.IsNull())
        return Variant();
    const bool saida = argumento(args, 1).AsString().trimmed().toUpper() == QLatin1String("S");
    const auto rows = linhas(session,
                             saida ? QStringLiteral("SELECT E.UF, TO_CHAR(N.DATA_EMISSAO, 'YYMM'), E.CGC, N.SERIE, N.NOTA_SAIDA"
                                                    " FROM KORVEL_MAT.NOTA_SAIDA N, KORVEL_FIS.EMPRESA E"
                                                    " WHERE N.SEQUENCIAL_NOTA_SAIDA = :NOTA AND E.CODIGO_EMPRESA = N.CODIGO_EMPRESA")
                                   : QStringLiteral("SELECT E.UF, TO_CHAR(N.DATA_EMISSAO, 'YYMM'), E.CGC, N.SERIE, N.NOTA_ENTRADA"
                                                    " FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_FIS.EMPRESA E"
                                                    " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND E.CODIGO_EMPRESA = N.CODIGO_EMPRESA"),
                             {{QStringLiteral("NOTA"), nota}});
    if (rows.empty())
        return Variant();
    const auto& r = rows.front();
    const QString uf = codigosUf().value(r[0].AsString().trimmed().toUpper(), QStringLiteral("00"));
    QString serie = digitos(r[3].AsString());
    if (serie.isEmpty())
        serie = QStringLiteral("1");
    const QString chave43 = uf + r[1].AsString().rightJustified(4, u'0') + digitos(r[2].AsString()).rightJustified(14, u'0').right(14)
                            + QStringLiteral("55") + serie.rightJustified(3, u'0').right(3)
                            + digitos(r[4].AsString()).rightJustified(9, u'0').right(9) + QStringLiteral("1")
                            + digitos(nota.AsString()).rightJustified(8, u'0').right(8);
    return Variant(chave43 + digitoChave(chave43));
}

// The distinct natures of the outgoing invoice's tax rows, in code order, by name.
Variant concatenaCfopSaida(Session& session, const std::vector<Variant>& args)
{
    const Variant nota = argumento(args, 0);
    if (nota.IsNull())
        return Variant();
    const auto rows = linhas(session,
                             QStringLiteral("SELECT N.NOME FROM KORVEL_MAT.NATUREZA_OPERACAO N"
                                            " WHERE N.CODIGO_NATUREZA_OPERACAO IN (SELECT T.CODIGO_NATUREZA_OPERACAO FROM KORVEL_FIS.TRIBUTACAO_SAIDA T"
                                            "                                       WHERE T.SEQUENCIAL_NOTA_SAIDA = :NOTA)"
                                            " ORDER BY N.CODIGO_NATUREZA_OPERACAO"),
                             {{QStringLiteral("NOTA"), nota}});
    QStringList nomes;
    for (const auto& r : rows)
        if (!nomes.contains(r[0].AsString()))
            nomes << r[0].AsString();
    return nomes.isEmpty() ? Variant() : Variant(nomes.join(QStringLiteral(" / ")));
}

// A sum over the outgoing invoice's ICMS tax rows.
Variant somaIcmsSaida(Session& session, const std::vector<Variant>& args, const QString& coluna)
{
    const Variant nota = argumento(args, 0);
    if (nota.IsNull())
        return Variant();
    return session.selectValue(
        QStringLiteral("SELECT NVL(SUM(%1), 0) FROM KORVEL_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :NOTA AND CODIGO_TIPO_IMPOSTO = 1")
            .arg(coluna),
        {{QStringLiteral("NOTA"), nota}});
}

// The company's registration as substitute taxpayer in the state of the entry's client, none
// when it holds none there.
Variant buscaInscricao(Session& session, const std::vector<Variant>& args)
{
    const Variant nota = argumento(args, 0);
    if (nota.IsNull())
        return Variant();
    return session.selectValue(QStringLiteral("SELECT MAX(S.INSCRICAO_ESTADUAL) FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_FIN.CLIENTE C,"
                                              " KORVEL_FIS.INSCRICAO_SUBSTITUTO S"
                                              " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND C.CODIGO_CLIENTE = N.CODIGO_CLIENTE"
                                              " AND S.CODIGO_EMPRESA = N.CODIGO_EMPRESA AND S.UF = C.UF"),
                               {{QStringLiteral("NOTA"), nota}});
}

// The outgoing invoice's nature of operation: the highest of its tax rows, digits only.
Variant codigoNatureza(Session& session, const std::vector<Variant>& args)
{
    const Variant nota = argumento(args, 0);
    if (nota.IsNull())
        return Variant();
    const Variant v = session.selectValue(
        QStringLiteral("SELECT MAX(CODIGO_NATUREZA_OPERACAO) FROM KORVEL_FIS.TRIBUTACAO_SAIDA WHERE SEQUENCIAL_NOTA_SAIDA = :NOTA"),
        {{QStringLiteral("NOTA"), nota}});
    return v.IsNull() ? Variant() : Variant(digitos(v.AsString()));
}

} // namespace

void registerArquivoTextoNfe(oracle::Registry& registry)
{
    addFunction(registry, QStringLiteral("KORVEL.CODIGO_UF_IBGE"), codigoUfIbge, oracle::ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL.COMPLETAR_IE"), completarIe, oracle::ColumnType::Text, 3);
    addFunction(registry, QStringLiteral("KORVEL_MAT.CONCATENA_CFOP_ENTRADA"), concatenaCfopEntrada, oracle::ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL_MAT.CHAVE_ACESSO_NFE"), chaveAcessoNfe, oracle::ColumnType::Text, 2);
    addFunction(registry, QStringLiteral("KORVEL_MAT.PKG_NOTA_ENTRADA.BUSCA_INSCRICAO"), buscaInscricao, oracle::ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL_VEN.CONCATENA_CFOP_SAIDA"), concatenaCfopSaida, oracle::ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL_VEN.CODIGO_NATUREZA"), codigoNatureza, oracle::ColumnType::Text, 1);
    const std::pair<const char*, const char*> icmsSaida[] = {{"KORVEL_FIS.BASE_ICMS", "BASE_CALCULO"},
                                                             {"KORVEL_FIS.VALOR_ICMS", "IMPOSTO_DEBITADO"},
                                                             {"KORVEL_FIS.BASE_ICMS_SUBSTITUICAO", "BASE_CALCULO_ST"},
                                                             {"KORVEL_FIS.VALOR_ICMS_SUBSTITUICAO", "IMPOSTO_ST"}};
    for (const auto& [funcao, coluna] : icmsSaida) {
        const QString c = QString::fromLatin1(coluna);
        addFunction(
            registry, QString::fromLatin1(funcao), [c](Session& s, const std::vector<Variant>& a) { return somaIcmsSaida(s, a, c); },
            oracle::ColumnType::Number, 1);
    }
    addFunction(
        registry, QStringLiteral("KORVEL_FIS.BASE_ICMS_SUBSTITUICAO_ENTR"),
        [](Session& s, const std::vector<Variant>& a) { return somaItens(s, a, QStringLiteral("BASE_CALCULO_ICMS_ST")); },
        oracle::ColumnType::Number, 1);
    addFunction(
        registry, QStringLiteral("KORVEL_FIS.VALOR_ICMS_SUBSTITUICAO_ENTR"),
        [](Session& s, const std::vector<Variant>& a) { return somaItens(s, a, QStringLiteral("VALOR_ICMS_ST")); },
        oracle::ColumnType::Number, 1);
}

} // namespace korvel::database::standins
