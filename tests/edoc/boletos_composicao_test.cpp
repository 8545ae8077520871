// Boletos of the manager: a title of each of the 28 banks composed from its selection row on the
// boleto engine, rendered to PDF and its bar code read back by zbarimg; and two clients' titles
// composed on the same slip component, one after the other.
#include "boletos_apoio.h"

#include "boleto/beBancoClasse.h"
#include "boleto/beCodigoBarra.h"
#include "boleto/slips/beBoletoSaida.h"
#include "edoc/boletos/U_ComposicaoBoleto.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/datetime.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace teste_composicao_boleto {

using namespace korvel;
using namespace korvel::edoc::boletos;
using namespace korvel::test::boletos;

struct CasoBanco {
    const char *banco, *ag, *dag, *posto, *conta, *dconta, *ced, *dced, *emp, *conv, *nn, *cart;
    double valor;
    int ano, mes, dia;
    // What the composition must put on the slip.
    const char *carteira, *codigoCedente, *convenio, *local;
};

// Agency, account and codes of each bank as its own rules take them; the beneficiary code reaches
// the slip as a number with nine digits (seven for bank 33 with a short code), the agreement
// comes from the bank's own column (Daycoval's operation for 224 and 707, the payment agreement
// for 246 and 643).
const CasoBanco kBancos[] = {
    {"1", "3064", "", "", "", "", "12345678", "", "1234567", "", "12345670000000001", "18", 150.0, 2026, 12, 16, "18", "012345678", "1234567", "Campo Verde"},
    {"4", "0016", "", "", "1234567", "8", "", "", "", "", "7654321", "21", 1234.56, 2026, 12, 16, "21", "000000000", "", "Campo Verde"},
    {"21", "0123", "", "", "1234567890", "1", "", "", "", "", "00012345", "11", 1234.56, 2026, 12, 16, "11", "000000000", "", "Campo Verde"},
    {"33", "4042", "", "", "", "", "1234567", "", "", "", "123456789012", "101", 1234.56, 2026, 12, 16, "101", "1234567", "", "Campo Verde"},
    {"94", "0001", "", "", "", "", "123456789012", "", "", "", "1234567890", "01", 1234.56, 2026, 12, 16, "01", "123456789012", "", "Campo Verde"},
    {"104", "1234", "", "", "", "", "123456", "7", "", "", "14000000012345678", "RG", 1234.56, 2026, 12, 16, "RG", "000123456", "", "Campo Verde"},
    {"212", "0001", "", "", "", "", "", "", "1234567", "", "0012345678", "110", 1234.56, 2026, 12, 16, "110", "000000000", "1234567", "Campo Verde"},
    {"224", "0002", "", "", "", "", "", "", "", "7654321", "9876543210", "121", 1234.56, 2026, 12, 16, "121", "000000000", "7654321", "Campo Verde"},
    {"237", "1234", "", "", "0012345", "", "0012345", "", "", "", "00000000123", "09", 1234.56, 2026, 12, 16, "09", "000012345", "", "Campo Verde"},
    {"246", "0003", "", "", "", "", "", "", "", "1111111", "0000000042", "110", 1234.56, 2026, 12, 16, "110", "000000000", "1111111", "Campo Verde"},
    {"275", "0501", "", "", "6703255", "1", "", "", "", "", "0000001234567", "2", 1234.56, 2026, 12, 16, "2", "000000000", "", "Campo Verde"},
    {"329", "0001", "", "", "0000123", "", "1234567", "", "", "", "00000000789", "01", 1234.56, 2026, 12, 16, "01", "001234567", "", "Campo Verde"},
    {"341", "0057", "", "", "12345", "", "12345", "7", "", "", "12345678", "109", 1234.56, 2026, 12, 16, "109", "000012345", "", "APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ"},
    {"347", "0123", "", "", "", "", "1234567", "", "", "", "0000000654321", "01", 1234.56, 2026, 12, 16, "01", "001234567", "", "Campo Verde"},
    {"356", "0501", "", "", "6703255", "", "", "", "", "", "0000001234567", "20", 1234.56, 2026, 12, 16, "20", "000000000", "", "Campo Verde"},
    {"399", "0123", "", "", "12345", "67", "", "", "", "", "0000123456", "X", 1234.56, 2026, 12, 16, "CSB", "000000000", "", "Campo Verde"},
    {"409", "1234", "5", "", "", "", "123456", "", "", "", "0012345678", "5", 1234.56, 2026, 3, 9, "5", "000123456", "", "Campo Verde"},
    {"422", "01234", "", "", "00123456", "", "", "9", "", "", "87654321", "02", 1234.56, 2026, 12, 16, "02", "000000000", "", "Campo Verde"},
    {"453", "0123", "", "", "", "", "", "", "", "", "7654321", "CV", 1234.56, 2026, 12, 16, "CV", "000000000", "", "Campo Verde"},
    {"457", "0001", "", "", "0000456", "", "", "", "", "", "00000001234", "02", 1234.56, 2026, 12, 16, "02", "000000000", "", "Campo Verde"},
    {"479", "", "", "", "", "", "123456789", "", "", "", "12345678", "1", 1234.56, 2026, 12, 16, "1", "123456789", "", "Campo Verde"},
    {"604", "0004", "", "", "", "", "", "", "2222222", "", "0000000077", "110", 1234.56, 2026, 12, 16, "110", "000000000", "2222222", "Campo Verde"},
    {"643", "0005", "", "", "", "", "", "", "", "3333333", "0000000088", "112", 1234.56, 2026, 12, 16, "112", "000000000", "3333333", "Campo Verde"},
    {"653", "", "", "", "", "", "", "", "87654321", "", "12345678", "121", 1234.56, 2026, 12, 16, "121", "000000000", "87654321", "Campo Verde"},
    {"707", "0006", "9", "", "", "", "", "", "", "4444444", "0000000099", "121", 1234.56, 2026, 12, 16, "121", "000000000", "4444444", "Campo Verde"},
    {"745", "", "", "", "", "", "", "", " 123456789 ", "", "12345678901", "112", 1234.56, 2026, 12, 16, "112", "000000000", " 123456789 ", "Campo Verde"},
    {"748", "0165", "", "02", "", "", "12345", "", "", "", "26200001", "1", 1234.56, 2026, 12, 16, "1", "000012345", "", "Campo Verde"},
    {"756", "3069", "", "", "", "", "0000123456", "7", "", "", "0000089", "1", 1234.56, 2026, 12, 16, "1", "000123456", "", "Campo Verde"},
};

QString Texto(const char* s) { return QString::fromUtf8(s); }
Variant Ou(const char* s) { return *s ? Variant(Texto(s)) : Variant(); }

// The selection row of a title of the bank, with the drawee every case shares.
TLinhaBoleto LinhaDoBanco(const CasoBanco& c)
{
    TLinhaBoleto t;
    const int banco = Texto(c.banco).toInt();
    t.Definir("SEQUENCIAL_TITULO_RECEBER", 880001);
    t.Definir("CODIGO_BANCO", banco);
    t.Definir("CODIGO_CEDENTE", Ou(c.ced));
    t.Definir("DIGITO_CEDENTE", Ou(c.dced));
    t.Definir("CODIGO_EMPRESA_BANCO", Ou(c.emp));
    t.Definir(banco == 707 || banco == 224 ? "OPERACAO_DAYCOVAL" : "CODIGO_CONVENIO_PAGAMENTO", Ou(c.conv));
    t.Definir("CONTA_CORRENTE_DEFAULT", Ou(c.conta));
    t.Definir("DIGITO_CONTA_CORRENTE_DEFAULT", Ou(c.dconta));
    t.Definir("CARTEIRA_IMPRESSAO", Texto(c.cart));
    t.Definir("COBRANCA_REGISTRADA", 1);
    t.Definir("TIPO_IDENTIFICADOR_BOLETO", 4);
    t.Definir("TIPO_COBRANCA_CARTEIRA", 0);
    t.Definir("CIP", "000");
    t.Definir("PARCELA", banco == 756 ? "1" : "001");
    t.Definir("VALOR", c.valor);
    t.Definir("DATA_VENCIMENTO", Variant::FromDate(EncodeDate(c.ano, c.mes, c.dia)));
    t.Definir("DATA_EMISSAO", Variant::FromDate(EncodeDate(2026, 11, 16)));
    t.Definir("NUMERO_TITULO", "NF1234/1");
    t.Definir("NOME_CEDENTE", "Frigorífico Serra Alta Ltda");
    t.Definir("NOME_BENEFICIARIO", "Serra Alta Beneficiária S.A.");
    t.Definir("NOME_CLIENTE", "Mercado Bom Preço Ltda");
    t.Definir("TIPO_INSCRICAO", "J");
    t.Definir("CNPJ_CLIENTE", "98.765.432/0001-10");
    t.Definir("ENDERECO", "Rua das Palmeiras 120");
    t.Definir("BAIRRO", "Centro");
    t.Definir("CEP", "78840000");
    t.Definir("CIDADE", "Campo Verde");
    t.Definir("UF", "MT");
    t.Definir("ESPECIE_BOLETO", "DM ");
    if (banco == 453)
        t.Definir("IDENTIFICACAO_EMPRESA_COBRANCA", "00001212345678");
    return t;
}

TLinhaBoleto AgenciaDoBanco(const CasoBanco& c)
{
    TLinhaBoleto a;
    a.Definir("CODIGO_AGENCIA_DEFAULT", Ou(c.ag));
    a.Definir("DIGITO_AGENCIA_DEFAULT", Ou(c.dag));
    a.Definir("POSTO_AGENCIA", Ou(c.posto));
    return a;
}

TLinhaBoleto Observacao(const char* texto)
{
    TLinhaBoleto o;
    o.Definir("OBSERVACAO_BOLETO", Ou(texto));
    o.Definir("GERAR_OBS_PADRAO_VARIAVEIS", 0);
    return o;
}

class BoletosComposicao : public ::testing::Test {
protected:
    static void SetUpTestSuite() { RegistrarClassesBanco(); }
    void SetUp() override { DefinirRelogioBoleto([] { return QDate(2026, 12, 16); }); }
    void TearDown() override { DefinirRelogioBoleto({}); }
};

class BoletosPorBanco : public BoletosComposicao, public ::testing::WithParamInterface<CasoBanco> {};

TEST_P(BoletosPorBanco, TheComposedTitleRendersABarCodeThatReadsBackAndCarriesItsFields)
{
    const CasoBanco& c = GetParam();
    TbeTitulo beBoleto;
    TParametrosComposicao p;
    p.Metodo_Faturamento = "METODO_A";
    const TComposicaoBoleto r = ComporBoleto(beBoleto, LinhaDoBanco(c), Texto(c.nn), p, TLinhaBoleto(), AgenciaDoBanco(c),
                                             Observacao("Não receber após 30 dias do vencimento."), TDadosObservacao());
    const QString banco = QString("%1").arg(Texto(c.banco).toInt(), 3, 10, QLatin1Char('0'));
    EXPECT_EQ(beBoleto.Cedente->ContaBancaria->Banco.Codigo(), banco);
    EXPECT_EQ(beBoleto.Carteira, Texto(c.carteira));
    EXPECT_EQ(beBoleto.Cedente->CodigoCedente, Texto(c.codigoCedente));
    EXPECT_EQ(beBoleto.Cedente->CodigoConvenio, Texto(c.convenio));
    EXPECT_EQ(QString(beBoleto.NossoNumero), Texto(c.nn));
    EXPECT_EQ(QString(beBoleto.Cedente->Nome), banco == "604" ? QString("Serra Alta Beneficiária S.A.") : QString("Frigorífico Serra Alta Ltda"));
    EXPECT_EQ(beBoleto.Sacado.TipoInscricao, tiPessoaJuridica);
    EXPECT_EQ(QString(beBoleto.Sacado.NumeroCPFCGC), QString("098765432000110"));
    EXPECT_EQ(beBoleto.EspecieDocumento, edDuplicataMercantil);
    EXPECT_EQ(beBoleto.Remessa->NumeroDocumento, QString("NF1234-1"));
    EXPECT_EQ(r.LocalPagamento, Texto(c.local));
    EXPECT_EQ(beBoleto.Remessa->Instrucoes, (QStringList{"  ", "Não receber após 30 dias do vencimento."}));
    EXPECT_EQ(r.Instrucoes[0], QString("Não receber após 30 dias do vencimento."));
    EXPECT_EQ(r.Instrucoes[1], QString());

    const QString codigo = beBoleto.CodigoBarra()->Codigo;
    ASSERT_EQ(codigo.size(), 44);
    EXPECT_EQ(r.LinhaDigitavel, beBoleto.CodigoBarra()->LinhaDigitavel());
    ConfereLinhaDigitavel(r.LinhaDigitavel, codigo);

    QStringList instrucoes;
    const QString pdf = GerarPDF(beBoleto, "X", "A", instrucoes);
    EXPECT_TRUE(instrucoes.contains("Não receber após 30 dias do vencimento.")) << instrucoes.join(" / ").toStdString();
    EXPECT_EQ(LeCodigoBarras(pdf, "boleto_" + banco), codigo);
}

INSTANTIATE_TEST_SUITE_P(VinteOitoBancos, BoletosPorBanco, ::testing::ValuesIn(kBancos),
                         [](const ::testing::TestParamInfo<CasoBanco>& i) { return std::string("Banco") + i.param.banco; });

// The first client's title carries everything the second's lacks: the beneficiary's address, a
// species, a discount or a rebate, interest and a guarantor. The second is of another run, whose
// value option leaves discounts and interest out, and of a species the composition does not name.
TEST_F(BoletosComposicao, NothingOfTheFirstClientsTitleReachesTheSecondsSlip)
{
    for (const char* metodo : {"METODO_A", "METODO_E"}) {
        SCOPED_TRACE(metodo);
        TbeTitulo beBoleto;
        const CasoBanco& bb = kBancos[0];
        TLinhaBoleto a = LinhaDoBanco(bb);
        a.Definir("IMPRIME_ENDERECO_CEDENTE", 1);
        a.Definir("ENDERECO_CEDENTE", "Rodovia BR 163, km 12 - Zona Rural");
        a.Definir("VALOR_DESCONTO", 7.5);
        a.Definir("DATA_DESCONTO", Variant::FromDate(EncodeDate(2026, 12, 10)));
        a.Definir("MORA_DIARIA", 0.41);
        a.Definir("IMPRIME_SACADOR_AVALISTA", 1);
        a.Definir("SACADOR_AVALISTA", "Avalista Primeiro Cliente Ltda");
        a.Definir("SACADOR_AVALISTA_CNPJ", "11.222.333/0001-81");
        TParametrosComposicao pa;
        pa.Metodo_Faturamento = metodo;
        ComporBoleto(beBoleto, a, "12345670000000001", pa, TLinhaBoleto(), AgenciaDoBanco(bb), Observacao(""), TDadosObservacao());
        ASSERT_EQ(beBoleto.Cedente->Adicionais->EnderecoCedente, QString("Rodovia BR 163, km 12 - Zona Rural"));
        ASSERT_EQ(beBoleto.EspecieDocumento, metodo == QString("METODO_E") ? edFatura : edDuplicataMercantil);
        ASSERT_GT(beBoleto.ValorDesconto + beBoleto.ValorAbatimento, 0);
        ASSERT_GT(beBoleto.ValorMoraJuros, 0);

        TLinhaBoleto b = LinhaDoBanco(bb);
        b.Definir("NOME_CLIENTE", "Açougue Segundo Cliente ME");
        b.Definir("ENDERECO", "Avenida Brasil 900");
        b.Definir("ESPECIE_BOLETO", "DS");
        TParametrosComposicao pb;
        pb.Metodo_Faturamento = "METODO_A";
        pb.OpcaoValor = 2;
        ComporBoleto(beBoleto, b, "12345670000000002", pb, TLinhaBoleto(), AgenciaDoBanco(bb), Observacao(""), TDadosObservacao());
        EXPECT_EQ(beBoleto.Cedente->Adicionais->EnderecoCedente, QString());
        EXPECT_EQ(beBoleto.EspecieDocumento, edRecibo);
        EXPECT_EQ(beBoleto.ValorDesconto, 0);
        EXPECT_EQ(beBoleto.ValorAbatimento, 0);
        EXPECT_EQ(beBoleto.ValorMoraJuros, 0);
        EXPECT_EQ(beBoleto.Remessa->DataDesconto, 0);
        EXPECT_EQ(beBoleto.Remessa->DataAbatimento, 0);
        EXPECT_EQ(QString(beBoleto.Remessa->SacadoAvalista->Nome), QString());
        EXPECT_EQ(QString(beBoleto.Sacado.Nome), QString("Açougue Segundo Cliente ME"));

        // And on the rendered slip: none of the first title's texts.
        QStringList instrucoes;
        const QString pdf = GerarPDF(beBoleto, "X", "A", instrucoes);
        const QString texto = TextoDoPdf(pdf);
        QFile::remove(pdf);
        EXPECT_TRUE(texto.contains("SEGUNDO CLIENTE")) << texto.toStdString();
        for (const char* do1 : {"Rodovia BR 163", "Avalista Primeiro", "0,41", "7,50", "Palmeiras"})
            EXPECT_FALSE(texto.contains(QString::fromUtf8(do1).toUpper())) << do1;
    }
}

// The beneficiary code of bank 33 keeps seven digits only while it has at most seven; a code that is
// not a number ends the composition.
TEST_F(BoletosComposicao, Bank33KeepsSevenDigitsOnlyForAShortBeneficiaryCode)
{
    for (const auto& [codigo, esperado] : {std::pair{"1234567", "1234567"}, std::pair{"12345678", "012345678"}}) {
        TbeTitulo beBoleto;
        TLinhaBoleto t = LinhaDoBanco(kBancos[3]);
        t.Definir("CODIGO_CEDENTE", codigo);
        QString erro;
        try {
            ComporBoleto(beBoleto, t, "123456789012", TParametrosComposicao(), TLinhaBoleto(), AgenciaDoBanco(kBancos[3]),
                         Observacao(""), TDadosObservacao());
        } catch (const Exception& e) {
            erro = e.Message();
        }
        EXPECT_EQ(beBoleto.Cedente->CodigoCedente, QString(esperado)) << codigo;
        // Nine digits do not fit the bank's bar code: the engine refuses the title.
        EXPECT_EQ(erro.isEmpty(), qstrlen(codigo) == 7) << erro.toStdString();
    }
    TbeTitulo beBoleto;
    TLinhaBoleto t = LinhaDoBanco(kBancos[3]);
    t.Definir("CODIGO_CEDENTE", "12A45");
    EXPECT_THROW(ComporBoleto(beBoleto, t, "1", TParametrosComposicao(), TLinhaBoleto(), TLinhaBoleto(), Observacao(""),
                              TDadosObservacao()),
                 EConvertError);
}

// The instruction lines by billing method and observation text, and the eight lines stored with
// the slip: cut at each "." of a resolved observation, else the slip's own lines.
TEST_F(BoletosComposicao, InstructionLinesFollowTheMethodAndTheObservation)
{
    struct Caso {
        const char *nome, *metodo, *banco, *observacao;
        int empresa;
        QStringList instrucoes;
        std::array<QString, 8> guardadas;
        bool direta = false;   // the direct laser print
    };
    const QString protesto = "Sujeito a protesto apos 03 dias do vencimento";
    const Caso casos[] = {
        {"metodo B, empresa 1, sem observação", "METODO_B", "237", "", 1,
         {"  ", "PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO", "  ", "C.N.P.J./CEDENTE - 12345678000190", "  ", "  ", "  ",
          "(4711/88) (NF: 88123)"},
         {"  ", "PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO", "  ", "C.N.P.J./CEDENTE - 12345678000190", "  ", "  ", "  ",
          "(4711/88) (NF: 88123)"}},
        {"metodo E, banco 237, sem observação", "METODO_E", "237", "", 2,
         {"Apos o vencimento cobrar 2%", "***Ordem de pagamento nao quita o boleto***", protesto},
         {"Apos o vencimento cobrar 2%", "***Ordem de pagamento nao quita o boleto***", protesto, "", "", "", "", ""}},
        {"observação com dias de protesto e multa", "METODO_A", "237",
         "Multa de <multa>% após o vencimento. Protesto em <dias protesto> dias. Pedido <numero pedido>.", 2,
         {"  ", "Multa de 2,00% após o vencimento. Protesto em 5 dias. Pedido 7001."},
         {"Multa de 2,00% após o vencimento.", "Protesto em 5 dias.", "Pedido 7001.", "", "", "", "", ""}},
        {"observação sem ponto", "METODO_A", "237", "Não receber após 30 dias", 2,
         {"  ", "Não receber após 30 dias"}, {"", "", "", "", "", "", "", ""}},
        {"metodo E, banco 1", "METODO_E", "1", "", 2, {}, {"", "", "", "", "", "", "", ""}},
        {"impressão direta, metodo B, empresa 1: sem protesto", "METODO_B", "237", "", 1,
         {"  ", "C.N.P.J./CEDENTE - 12345678000190", "  ", "  ", "  ", "(4711/88) (NF: 88123)"},
         {"  ", "C.N.P.J./CEDENTE - 12345678000190", "  ", "  ", "  ", "(4711/88) (NF: 88123)", "", ""}, true},
        {"impressão direta, metodo E, banco 1: o protesto antes da ordem", "METODO_E", "1", "", 2,
         {"Apos o vencimento cobrar 2%", protesto, "***Ordem de pagamento nao quita o boleto***"},
         {"Apos o vencimento cobrar 2%", protesto, "***Ordem de pagamento nao quita o boleto***", "", "", "", "", ""}, true},
    };
    TbeTitulo beBoleto;   // one component for the run, as the dialog has
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        const CasoBanco& banco = kBancos[8];
        TLinhaBoleto t = LinhaDoBanco(banco);
        t.Definir("CODIGO_BANCO", Texto(c.banco).toInt());
        t.Definir("EMPRESA_LOCAL", c.empresa);
        t.Definir("VALOR", 1234.56);
        t.Definir("MULTA", 2);
        t.Definir("DIAS_PROTESTO", 5);
        t.Definir("CODIGO_CLIENTE_REPRESENTANTE", "4711/88");
        t.Definir("NOTA_SAIDA", 88123);
        TLinhaBoleto cedente;
        cedente.Definir("CGC", "12345678000190");
        TParametrosComposicao p;
        p.Metodo_Faturamento = c.metodo;
        p.ImpressaoDireta = c.direta;
        TDadosObservacao dados;
        dados.NumeroPedido = "7001";
        const TComposicaoBoleto r =
            ComporBoleto(beBoleto, t, "00000000123", p, cedente, AgenciaDoBanco(banco), Observacao(c.observacao), dados);
        EXPECT_EQ(beBoleto.Remessa->Instrucoes, c.instrucoes);
        EXPECT_EQ(r.Instrucoes, c.guardadas);
        EXPECT_EQ(r.ObservacaoDiasProtesto, QString(c.observacao).contains("<dias protesto>") ? 1 : 0);
    }
}

} // namespace teste_composicao_boleto
