// The host prints a demo invoice through each form's entry point to a file, as the enterprise
// system's host calls it; the pages read back from the printer's byte stream must match the
// golden pages kept beside this test, and the fonts the forms name must be switched on.
#include "pagina_impressa.h"
#include "test_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

using korvel::test::ImpressaoLida;
using korvel::test::LeImpressao;

struct HostRun {
    int status = -1;
    QString out;
    QString err;
};

// One database file for the whole suite: printing only sets the print mark.
QString demoDatabase()
{
    static const QString path = QDir(korvel::test::freshTempDir("printing_host")).filePath("demo.db");
    return path;
}

HostRun imprime(const QString& entrada, const QString& chave, const QString& saida)
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    p.setProcessEnvironment(env);
    p.start(KORVEL_HOST_PATH, {"--db", demoDatabase(), "--demo", "--print", entrada, "--invoice", chave, "--output", saida});
    EXPECT_TRUE(p.waitForFinished(120000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QByteArray conteudo(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The server's time of printing is the only thing that changes from one print to the next.
QString semHora(QString texto)
{
    return texto.replace(QRegularExpression(QStringLiteral("\\d\\d:\\d\\d:\\d\\d")), QStringLiteral("##:##:##"));
}

struct CasoForm {
    const char* entrada;
    const char* chave;
    const char* golden;
    int paginas;
};

class FormularioImpresso : public ::testing::TestWithParam<CasoForm> {};

TEST_P(FormularioImpresso, SaiIgualAoGoldenPelaEntradaDoHost)
{
    const CasoForm& c = GetParam();
    const QString saida = QDir(korvel::test::freshTempDir(QStringLiteral("printing_%1").arg(c.golden))).filePath("nota.prn");
    const HostRun r = imprime(c.entrada, c.chave, saida);
    ASSERT_EQ(r.status, 0) << r.out.toStdString() << r.err.toStdString();
    // The output file is the printer: a form that asks for its printer (Tusquel on every print)
    // has nothing to ask, and no question is left unanswered on a run without a display.
    EXPECT_FALSE(r.err.contains(QStringLiteral("sem resposta"))) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("printed %1 page(s) in 1 document(s)").arg(c.paginas))) << r.out.toStdString();
    EXPECT_TRUE(r.out.contains(QStringLiteral("print mark USO_INTERNO = 'I'"))) << r.out.toStdString();

    const ImpressaoLida lida = LeImpressao(conteudo(saida), 20);
    ASSERT_EQ(int(lida.paginas.size()), c.paginas);
    const QString impresso = semHora(lida.Texto());
    const QString arquivo = korvel::test::sourceDir() + QStringLiteral("/tests/printing/golden/%1.txt").arg(c.golden);
    if (qEnvironmentVariableIsSet("KORVEL_GRAVA_GOLDEN")) {
        QFile f(arquivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(impresso.toUtf8());
    }
    const QString golden = QString::fromUtf8(conteudo(arquivo));
    ASSERT_FALSE(golden.isEmpty()) << "no golden page " << arquivo.toStdString();
    const QStringList a = impresso.split(QLatin1Char('\n')), b = golden.split(QLatin1Char('\n'));
    for (int i = 0; i < std::max(a.size(), b.size()); ++i)
        ASSERT_EQ(a.value(i).toStdString(), b.value(i).toStdString()) << c.golden << ", line " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Formularios, FormularioImpresso,
    ::testing::Values(CasoForm{"ex_imprime_nota_entrada_sondrel", "9101", "sondrel", 1},
                      // company 4 through the generic form's entry point: the Lostreno form
                      CasoForm{"ex_imprime_nota_entrada_sondrel", "9102", "sondrel_lostreno", 1},
                      CasoForm{"ex_imprime_nota_entrada_sondrel_quimbra", "9103", "sondrel_quimbra", 1},
                      // 33 items: the running total carried to a second form
                      CasoForm{"ex_ImpressaoNotaEntradaGandolimPirelva", "9104", "gandolim_pirelva", 2},
                      CasoForm{"ex_imprime_nota_entrada_sondrel_continuo", "9105", "sondrel_continuo", 1},
                      CasoForm{"ex_imprime_nota_entrada_sondrel_farnelo", "9106", "sondrel_farnelo", 1},
                      CasoForm{"ex_imprime_nota_entrada_sondrel_varelda", "9107", "sondrel_varelda", 1},
                      // five duplicates flowing onto a second line
                      CasoForm{"ex_ImpressaoNotaEntradaDunvale", "9301", "dunvale", 1},
                      // never printed: the next number of company 4's series 2, stored with the mark
                      CasoForm{"ex_imprime_nota_entrada_brestovaCP", "9303", "brestova_cp", 1},
                      // company 5's parameters ask for the mark; an item of zeros printed whole
                      CasoForm{"ex_imprime_nota_entrada_tusquel", "9304", "tusquel", 1},
                      CasoForm{"ex_imprime_nota_entrada_calvesto", "9304", "calvesto", 1},
                      CasoForm{"ex_ImprimeNotaEntradaJurmelo", "9304", "jurmelo", 1},
                      // company 3 through the Jurmelo entry point: its own form, amount in words, two duplicates
                      CasoForm{"ex_ImprimeNotaEntradaJurmelo", "9301", "calvesto_empresa3", 1}),
    [](const ::testing::TestParamInfo<CasoForm>& i) { return std::string(i.param.golden); });

TEST(FormularioImpressoCodigos, AsFontesDoFormularioSaoLigadasEmVoltaDosTextos)
{
    const QString dir = korvel::test::freshTempDir("printing_codigos");
    const QString sondrel = QDir(dir).filePath("sondrel.prn");
    ASSERT_EQ(imprime("ex_imprime_nota_entrada_sondrel", "9101", sondrel).status, 0);
    const QByteArray bytes = conteudo(sondrel);
    const ImpressaoLida lida = LeImpressao(bytes, 20);
    // Page set-up: reset, 8 lines per inch, 86 lines per page, 20 characters per inch.
    EXPECT_TRUE(bytes.startsWith(QByteArray("\x1b@\x1b" "0\x1b" "C") + char(86) + "\x1bM\x0f"));
    const auto* numero = lida.Trecho(QStringLiteral("004521"));
    ASSERT_NE(numero, nullptr);
    EXPECT_TRUE(numero->expandido);
    EXPECT_EQ(numero->linha, 4);
    const auto* placa = lida.Trecho(QStringLiteral("NKV4B21"));
    ASSERT_NE(placa, nullptr);
    EXPECT_TRUE(placa->condensado12);
    EXPECT_FALSE(placa->expandido);
    const auto* nome = lida.Trecho(QStringLiteral(" 00009101 - Pecuaria"));
    ASSERT_NE(nome, nullptr);
    EXPECT_FALSE(nome->expandido || nome->condensado12 || nome->negrito);
    EXPECT_EQ(lida.paginas.size(), 1u);

    const QString gandolim = QDir(dir).filePath("gandolim.prn");
    ASSERT_EQ(imprime("ex_ImpressaoNotaEntradaGandolimPirelva", "9104", gandolim).status, 0);
    const QByteArray g = conteudo(gandolim);
    const ImpressaoLida lg = LeImpressao(g, 20);
    int topo = 0, canhoto = 0;
    for (const auto& t : lg.trechos) {
        if (t.texto != QLatin1String("088120"))
            continue;
        if (t.linha == 2) {
            ++topo;
            EXPECT_TRUE(t.negrito && t.condensado12) << "page " << t.pagina;
        } else if (t.linha == 83) {
            ++canhoto;
            EXPECT_TRUE(t.condensado12 && !t.negrito) << "page " << t.pagina;
        }
    }
    EXPECT_EQ(topo, 2);
    EXPECT_EQ(canhoto, 2);
    // The nature of operation in 17 characters per inch.
    EXPECT_TRUE(g.contains("\x1bP\x0f" "Compra para industrializa"));
    EXPECT_EQ(lg.paginas.size(), 2u);

    const QString farnelo = QDir(dir).filePath("farnelo.prn");
    ASSERT_EQ(imprime("ex_imprime_nota_entrada_sondrel_farnelo", "9106", farnelo).status, 0);
    EXPECT_TRUE(conteudo(farnelo).contains("\x1bM\x0f" "Compra para industrializa")) << "20 characters per inch";
}

TEST(FormularioImpressoFalhas, OHostSaiComErroQuandoAEntradaRecusaOuFalha)
{
    const QString dir = korvel::test::freshTempDir("printing_falhas");
    struct Caso {
        const char* entrada;
        const char* chave;
        const char* mensagem;
        // What the user is told of a window that could not be shown, or nullptr.
        const char* semTela = nullptr;
    } casos[] = {
        // The client-block and numbered forms read the caller's invoice record, which the host's
        // owner does not have.
        {"ex_imprime_nota_entrada_morvane", "9301", "precisa da nota de entrada aberta no formulário que a chamou"},
        {"ex_imprime_nota_entrada_pelbrano", "9403", "precisa da nota de entrada aberta no formulário que a chamou"},
        {"ex_imprime_nota_entrada_trovila", "9401", "precisa da nota de entrada aberta no formulário que a chamou"},
        {"ex_ImprimeNotaEntradaTrovilaNovo", "9401", "precisa da nota de entrada aberta no formulário que a chamou"},
        {"ex_imprime_nota_entrada_sondrel", "424242", "Nota de entrada 424242 não encontrada para impressão."},
        {"ex_ImpressaoNotaEntradaGandolimPirelva", "424242", "Nota de entrada 424242 não encontrada para impressão."},
        // The goods-and-services form shows its preview, which a host without a display closes
        // unprinted: nothing goes out and the invoice is not marked.
        {"ex_imprime_nota_entrada_celvora", "9302", "returned without printing anything",
         "Sem tela para mostrar a janela \"Visualização\": ela foi fechada sem resposta."},
        {"ex_imprime_nota_entrada_inexistente", "9101", "the module exports no print entry point named ex_imprime_nota_entrada_inexistente"},
    };
    for (const Caso& c : casos) {
        const QString saida = QDir(dir).filePath(QStringLiteral("%1.prn").arg(c.entrada));
        const HostRun r = imprime(c.entrada, c.chave, saida);
        EXPECT_EQ(r.status, 1) << c.entrada;
        EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.mensagem))) << c.entrada << ": " << r.err.toStdString();
        // The user reads the program's own words, not a test harness's.
        EXPECT_FALSE(r.err.contains(QStringLiteral("UI script"))) << c.entrada << ": " << r.err.toStdString();
        if (c.semTela) {
            EXPECT_TRUE(r.err.contains(QString::fromUtf8(c.semTela))) << c.entrada << ": " << r.err.toStdString();
        }
        EXPECT_FALSE(QFile::exists(saida)) << c.entrada;
    }
}

} // namespace
