// The demo data set as a clerk meets it: every demo invoice with an access key passes the save's
// check of that key against the invoice, whatever the day the demo was loaded; the registers hold
// what every road of the demo reads; the collected documents carry keys of their own date.
#include "database/database.h"
#include "database/embedded_scripts.h"
#include "framework/text/U_Digitos_Verificadores.h"
#include "platform/core/datetime.h"
#include "platform/oracle/engine.h"

#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(DemoData, EveryAccessKeyMatchesItsInvoiceOnAnyDayTheDemoIsLoaded) {
    // Days where the last weeks cross a month and a year.
    const korvel::TDateTime days[] = {korvel::EncodeDate(2026, 1, 15), korvel::EncodeDate(2026, 3, 2),
                                      korvel::EncodeDate(2027, 12, 31)};
    for (const korvel::TDateTime day : days) {
        SCOPED_TRACE(korvel::ToQDateTime(day).toString(QStringLiteral("dd/MM/yyyy")).toStdString());
        // The demo loaded on that day (the program's image of it, which the collected documents'
        // case below takes too: a copy of the image is the database the scripts build).
        korvel::database::FreshDatabaseOptions demo;
        demo.demo = true;
        demo.sysdate = day + 0.4;
        auto fresh = korvel::database::createFreshDatabase(demo);
        oracle::Session& s = *fresh.session;
        // The fields the save reads: the supplier's (or client's) state and CNPJ, the company's
        // CNPJ, number, series, model and date of issue.
        auto st = s.prepare(QStringLiteral(
            "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.CHAVE_ACESSO_NFE, E.CODIGO_ORGAO_SEFAZ, NVL(F.CGC, L.CGC), C.CGC, N.NOTA_ENTRADA, N.SERIE,"
            "       M.CODIGO_MODELO_DOCUMENTO, N.DATA_EMISSAO"
            "  FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.FORNECEDOR F, KORVEL_FIN.CLIENTE L, KORVEL_MAT.ESTADO E,"
            "       KORVEL_FIS.EMPRESA C, KORVEL_FIS.MODELO_DOCUMENTO_EFD M"
            " WHERE F.CODIGO_FORNECEDOR (+) = N.CODIGO_FORNECEDOR AND L.CODIGO_CLIENTE (+) = N.CODIGO_CLIENTE"
            "   AND E.UF = NVL(F.UF, L.UF) AND C.CODIGO_EMPRESA = N.CODIGO_EMPRESA"
            "   AND M.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD AND M.ELETRONICO = 1"
            " ORDER BY N.SEQUENCIAL_NOTA_ENTRADA"));
        st->execute();
        int checked = 0;
        while (st->next()) {
            SCOPED_TRACE(st->value(0).AsString().toStdString());
            QString mensagens;
            const QString divergencia = korvel::U_Digitos_Verificadores::ValidaChaveAcesso(
                st->value(1).AsString(), int(st->value(2).AsInteger()), st->value(3).AsString(), st->value(4).AsString(),
                int(st->value(5).AsInteger()), st->value(6).AsString().toInt(), st->value(7).AsString().toInt(),
                st->value(8).AsDateTime(), mensagens);
            EXPECT_EQ(divergencia, QString()) << st->value(1).AsString().toStdString();
            ++checked;
        }
        EXPECT_EQ(checked, 16) << "every electronic demo invoice has its key";
        // The manifestation history names the first invoice's key.
        EXPECT_EQ(s.selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_NFE.HISTORICO_MANIFESTO H, KORVEL_MAT.NOTA_ENTRADA N"
                                               " WHERE N.CHAVE_ACESSO_NFE = H.CHAVE_ACESSO AND N.SEQUENCIAL_NOTA_ENTRADA = 1")).AsInteger(), 2);
    }
}

// The rows a register lacks for the road through the demo: each statement counts them.
struct Lacuna {
    const char* what;
    const char* sql;
};

class DemoRegisters : public ::testing::TestWithParam<Lacuna> {
protected:
    static void SetUpTestSuite()
    {
        fresh = new korvel::database::FreshDatabase(korvel::database::createFreshDatabase());
        fresh->session->setSysdate(korvel::EncodeDate(2026, 1, 15) + 0.4);
        korvel::database::loadDemo(*fresh->session);
    }
    static void TearDownTestSuite()
    {
        delete fresh;
        fresh = nullptr;
    }
    static korvel::database::FreshDatabase* fresh;
};
korvel::database::FreshDatabase* DemoRegisters::fresh = nullptr;

TEST_P(DemoRegisters, NothingIsMissing)
{
    EXPECT_EQ(fresh->session->selectValue(QString::fromUtf8(GetParam().sql)).AsInteger(), 0) << GetParam().sql;
}

INSTANTIATE_TEST_SUITE_P(Registros, DemoRegisters, ::testing::Values(
    Lacuna{"a material's unit is registered",
           "SELECT COUNT(*) FROM KORVEL_MAT.MATERIAL M WHERE NOT EXISTS (SELECT 1 FROM KORVEL_MAT.UNIDADE_MEDIDA U"
           " WHERE U.CODIGO_UNIDADE_MEDIDA = M.CODIGO_UNIDADE_MEDIDA)"},
    Lacuna{"a conversion's unit is registered",
           "SELECT COUNT(*) FROM KORVEL_MAT.CONVERSAO_UNIDADE C WHERE NOT EXISTS (SELECT 1 FROM KORVEL_MAT.UNIDADE_MEDIDA U"
           " WHERE U.CODIGO_UNIDADE_MEDIDA = C.UNIDADE_MEDIDA_CONVERSAO)"},
    Lacuna{"a material converts its own unit",
           "SELECT COUNT(*) FROM KORVEL_MAT.MATERIAL M WHERE NOT EXISTS (SELECT 1 FROM KORVEL_MAT.CONVERSAO_UNIDADE C"
           " WHERE C.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND C.UNIDADE_MEDIDA_CONVERSAO = M.CODIGO_UNIDADE_MEDIDA)"},
    Lacuna{"the freight row's unit is registered",
           "SELECT COUNT(*) FROM KORVEL_MAT.PARAMETRO_IMPORT_XML_CTE P WHERE NOT EXISTS (SELECT 1 FROM KORVEL_MAT.UNIDADE_MEDIDA U"
           " WHERE U.CODIGO_UNIDADE_MEDIDA = P.UNIDADE_MEDIDA)"},
    Lacuna{"an ICMS code has its taxation type",
           "SELECT COUNT(*) FROM KORVEL_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_TIPO_TRIBUTACAO IS NULL"},
    Lacuna{"the taxed ICMS code goes to the taxed column",
           "SELECT COUNT(*) FROM KORVEL_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = '000' AND CODIGO_TIPO_TRIBUTACAO <> 1"},
    Lacuna{"all 27 states", "SELECT 27 - COUNT(DISTINCT CODIGO_ORGAO_SEFAZ) FROM KORVEL_MAT.ESTADO"},
    Lacuna{"a supplier's town is registered",
           "SELECT COUNT(*) FROM KORVEL_MAT.FORNECEDOR F WHERE F.CIDADE IS NOT NULL AND NOT EXISTS (SELECT 1 FROM KORVEL_FIN.CIDADE C"
           " WHERE C.NOME = F.CIDADE AND C.UF = F.UF)"},
    Lacuna{"an entity's town is registered",
           "SELECT COUNT(*) FROM KORVEL_VEN.ENTIDADE E WHERE E.CIDADE IS NOT NULL AND NOT EXISTS (SELECT 1 FROM KORVEL_FIN.CIDADE C"
           " WHERE C.NOME = E.CIDADE AND C.UF = E.UF)"},
    Lacuna{"a company's town is registered",
           "SELECT COUNT(*) FROM KORVEL_FIS.EMPRESA E WHERE E.CIDADE IS NOT NULL AND NOT EXISTS (SELECT 1 FROM KORVEL_FIN.CIDADE C"
           " WHERE C.NOME = E.CIDADE AND C.UF = E.UF)"},
    Lacuna{"a town found by its IBGE code has an id",
           "SELECT COUNT(*) FROM KORVEL_FIN.CIDADE WHERE CODIGO_CIDADE > 1000000 AND (CODIGO_MUNICIPIO_IBGE IS NULL OR ID_CIDADE IS NULL)"},
    Lacuna{"an item has an entry IPI code",
           "SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA I WHERE NOT EXISTS (SELECT 1 FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI S"
           " WHERE S.CODIGO_SITUACAO_IPI = I.SITUACAO_TRIBUTARIA_IPI AND S.OPERACAO = 'E')"},
    Lacuna{"an item with IPI has a credited IPI code",
           "SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI S"
           " WHERE S.CODIGO_SITUACAO_IPI = I.SITUACAO_TRIBUTARIA_IPI AND NVL(I.VALOR_IPI, 0) > 0 AND S.CODIGO_TIPO_TRIBUTACAO <> 1"},
    Lacuna{"an item has its quantities",
           "SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA WHERE QUANTIDADE_CONVERSAO IS NULL OR QUANTIDADE_UND IS NULL"},
    Lacuna{"an item's unit is one its material converts",
           "SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA I WHERE NOT EXISTS (SELECT 1 FROM KORVEL_MAT.CONVERSAO_UNIDADE C"
           " WHERE C.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND C.UNIDADE_MEDIDA_CONVERSAO = I.CODIGO_UNIDADE_MEDIDA)"},
    Lacuna{"a company's titles have a default species",
           "SELECT COUNT(*) FROM KORVEL_MAT.PARAMETRO_MATERIAIS P WHERE NOT EXISTS (SELECT 1 FROM KORVEL_FIN.ESPECIE_TITULO E"
           " WHERE E.SEQUENCIAL_ESPECIE_TITULO = P.SEQUENCIAL_ESPECIE_DEFAULT)"},
    Lacuna{"the demo user may distribute costs",
           "SELECT CASE WHEN COUNT(*) > 0 THEN 0 ELSE 1 END FROM KORVEL_GER.OBJETO_CUSTO_FUNCIONARIO O, KORVEL_RH.FUNCIONARIO F"
           " WHERE F.CODIGO_FUNCIONARIO = O.CODIGO_FUNCIONARIO AND F.USERNAME = 'ANA.SOUZA'"},
    Lacuna{"every unit a collected NF-e item comes in is one a material converts",
           "SELECT COUNT(*) FROM KORVEL_MAT.UNIDADE_MEDIDA U, KORVEL_FIS.MDE_XMLNFE X"
           " WHERE INSTR(X.ARQUIVO_XML, '<uCom>' || U.CODIGO_UNIDADE_MEDIDA || '</uCom>') > 0"
           " AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.CONVERSAO_UNIDADE C WHERE C.UNIDADE_MEDIDA_CONVERSAO = U.CODIGO_UNIDADE_MEDIDA)"},
    Lacuna{"a collected material is stocked where it is received",
           "SELECT COUNT(*) FROM KORVEL_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL BETWEEN 5301 AND 5304 AND NOT EXISTS"
           " (SELECT 1 FROM KORVEL_MAT.ESTOQUE E WHERE E.CODIGO_MATERIAL = M.CODIGO_MATERIAL AND E.CODIGO_ALMOXARIFADO = 1)"}));

TEST(DemoData, TheCitiesCodesAreIbgeCodesWithTheirCheckDigit)
{
    korvel::database::FreshDatabaseOptions demo;
    demo.demo = true;
    auto fresh = korvel::database::createFreshDatabase(demo);
    auto st = fresh.session->prepare(QStringLiteral("SELECT CODIGO_MUNICIPIO_IBGE, NOME FROM KORVEL_FIN.CIDADE WHERE CODIGO_MUNICIPIO_IBGE IS NOT NULL"));
    st->execute();
    int n = 0;
    while (st->next()) {
        const QString codigo = st->value(0).AsString();
        ASSERT_EQ(codigo.size(), 7) << st->value(1).AsString().toStdString();
        int soma = 0;
        for (int i = 0; i < 6; ++i) {
            const int p = codigo.at(i).digitValue() * (i % 2 == 0 ? 1 : 2);
            soma += p / 10 + p % 10;
        }
        EXPECT_EQ(codigo.at(6).digitValue(), (10 - soma % 10) % 10) << st->value(1).AsString().toStdString();
        ++n;
    }
    EXPECT_GE(n, 14) << "the partners' and companies' towns";
}

// The collected documents, as the tax authority would hand them over on the day the demo is
// loaded: a key's year and month are those of the document's issue and its check digit is right,
// and the stored XML names the same key (its Id, its check-digit element, the CT-e's carried NF-e).
TEST(DemoData, TheCollectedDocumentsKeysFollowTheirDateOfIssue)
{
    const korvel::TDateTime days[] = {korvel::EncodeDate(2026, 1, 15), korvel::EncodeDate(2026, 3, 2),
                                      korvel::EncodeDate(2027, 12, 31)};
    for (const korvel::TDateTime day : days) {
        SCOPED_TRACE(korvel::ToQDateTime(day).toString(QStringLiteral("dd/MM/yyyy")).toStdString());
        korvel::database::FreshDatabaseOptions demo;
        demo.demo = true;
        demo.sysdate = day + 0.4;
        auto fresh = korvel::database::createFreshDatabase(demo);
        oracle::Session& s = *fresh.session;
        auto st = s.prepare(QStringLiteral("SELECT D.CHAVE_ACESSO, TO_CHAR(D.DATA_EMISSAO, 'YYMM'), X.ARQUIVO_XML, D.NNF, D.ESPECIE"
                                           "  FROM KORVEL_FIS.MDE_CONSULTARETORNO D, KORVEL_FIS.MDE_XMLNFE X"
                                           " WHERE X.CHAVE_ACESSO (+) = D.CHAVE_ACESSO ORDER BY D.ID_MDECONSULTARETORNO"));
        st->execute();
        QMap<int, QString> chaves;
        int comXml = 0;
        while (st->next()) {
            const QString chave = st->value(0).AsString();
            SCOPED_TRACE(chave.toStdString());
            ASSERT_EQ(chave.size(), 44);
            EXPECT_EQ(chave.mid(2, 4), st->value(1).AsString());
            int soma = 0, peso = 2;
            for (int i = 42; i >= 0; --i) {
                soma += chave.at(i).digitValue() * peso;
                peso = peso == 9 ? 2 : peso + 1;
            }
            const int resto = soma % 11;
            EXPECT_EQ(chave.at(43).digitValue(), resto <= 1 ? 0 : 11 - resto);
            chaves[int(st->value(3).AsInteger())] = chave;
            const QString xml = st->value(2).AsString();
            if (xml.isEmpty())
                continue;
            ++comXml;
            const QString prefixo = st->value(4).AsString() == QLatin1String("CTE") ? QStringLiteral("CTe") : QStringLiteral("NFe");
            EXPECT_TRUE(xml.contains(QStringLiteral("Id=\"") + prefixo + chave + QLatin1Char('"')));
            EXPECT_TRUE(xml.contains(QStringLiteral("<cDV>") + chave.right(1) + QStringLiteral("</cDV>")));
        }
        EXPECT_EQ(comXml, 2);
        EXPECT_TRUE(s.selectValue(QStringLiteral("SELECT ARQUIVO_XML FROM KORVEL_FIS.MDE_XMLNFE WHERE CHAVE_ACESSO = :C"),
                                  {{QStringLiteral("C"), chaves.value(4567)}})
                        .AsString()
                        .contains(QStringLiteral("<chave>") + chaves.value(9123) + QStringLiteral("</chave>")))
            << "the CT-e carries the NF-e collected with it";
    }
}


// Every sequence that feeds the key of the table named after it (SQ_X for X, its first column
// SEQUENCIAL_X, ID_X or CODIGO_X) gives next a key the demo has not written: a new invoice,
// item or title never meets a demo row's key.
TEST(DemoData, EveryKeySequenceGivesAKeyTheDemoHasNotWritten)
{
    korvel::database::FreshDatabaseOptions demo;
    demo.demo = true;
    auto fresh = korvel::database::createFreshDatabase(demo);
    oracle::Session& s = *fresh.session;
    static const QRegularExpression criacao(QStringLiteral("CREATE SEQUENCE\\s+(\\w+)\\.SQ_(\\w+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    int conferidas = 0;
    for (int i = 0; i < korvel::database::embedded::schemaScriptCount; ++i) {
        const QString texto = QString::fromUtf8(korvel::database::embedded::schemaScripts[i].text);
        for (auto m = criacao.globalMatch(texto); m.hasNext();) {
            const auto achado = m.next();
            const QString esquema = achado.captured(1).toUpper(), base = achado.captured(2).toUpper();
            std::unique_ptr<oracle::Statement> st;
            try {
                st = s.prepare(QStringLiteral("SELECT * FROM %1.%2 WHERE 1 = 0").arg(esquema, base));
            } catch (const oracle::OracleError&) {
                continue;   // no table of that name: the sequence feeds another's column
            }
            const QString chave = st->column(0).name;
            if (chave != QStringLiteral("SEQUENCIAL_") + base && chave != QStringLiteral("ID_") + base
                && chave != QStringLiteral("CODIGO_") + base)
                continue;
            SCOPED_TRACE((esquema + QStringLiteral(".SQ_") + base).toStdString());
            const qint64 maior = s.selectValue(QStringLiteral("SELECT NVL(MAX(%1), 0) FROM %2.%3").arg(chave, esquema, base)).AsInteger();
            const qint64 proximo = s.selectValue(QStringLiteral("SELECT %1.SQ_%2.NEXTVAL FROM DUAL").arg(esquema, base)).AsInteger();
            EXPECT_GT(proximo, maior) << "the demo's highest " << chave.toStdString();
            ++conferidas;
        }
    }
    EXPECT_GE(conferidas, 15) << "the invoices', items' and titles' sequences among them";
}

}  // namespace
