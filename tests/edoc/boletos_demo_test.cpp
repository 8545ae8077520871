// The demo titles of the 28 banks as the boleto run takes them: selected by their invoice with the
// invoice-linked design, their our-number drawn, composed with the account's agency, the bank's
// observation and the beneficiary company, rendered to PDF and their bar codes read back with
// zbarimg; and the titles of two clients composed one after the other on one slip component.
#include "boletos_apoio.h"
#include "module_fixture.h"

#include "boleto/beBancoClasse.h"
#include "boleto/slips/beBoletoSaida.h"
#include "edoc/boletos/U_ComposicaoBoleto.h"
#include "edoc/boletos/U_HomologacaoBoleto.h"
#include "edoc/boletos/U_Rel_DivergenciaHomologacao.h"
#include "edoc/boletos/U_NossoNumeroBoleto.h"
#include "edoc/boletos/U_SelecaoBoleto.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/services.h"

#include <gtest/gtest.h>

namespace teste_demo_boleto {

using namespace korvel;
using namespace korvel::edoc::boletos;
using namespace korvel::test::boletos;

// TDateTime counts days from 1899-12-30, so 46372 is a whole day with no time part. SetUp gives
// the boleto clock the same date as QDate(2026, 12, 16); change the two together, because the
// document date and the due date are compared exactly with kDia and kDia + 30.
constexpr TDateTime kDia = 46372;   // 2026-12-16, the demo's day

// One row of the bank table below. It stays a plain aggregate so that the table can be written as
// braced lists; the pointers refer to string literals and need no owner.
struct CasoDemo {
    int titulo;   // also its invoice's key
    // These are compared as exact text, so leading zeros and blanks count: bank 745's agreement is
    // expected with a blank on either side, and an empty convenio means the slip must carry none.
    // The bank code also picks the expected payment place and names the test case and its output
    // files.
    const char *banco, *carteira, *codigoCedente, *convenio, *cedente;
};

// What each bank's slip must carry, from the demo's account, bank and wallet: the printed wallet
// (HSBC's registered collection is "CSB"), the beneficiary code with nine digits (seven for a short
// Santander code; the bank's own code where the bank numbers its boletos), the agreement from the
// bank's own column, and the beneficiary's name (Banco Industrial prints the beneficiary's).
const CasoDemo kDemo[] = {
    {7601, "001", "18", "012345678", "1234567", "Cobrança Banco do Brasil"},
    {7602, "004", "21", "000000000", "", "Cobrança Banco do Nordeste"},
    {7603, "021", "11", "000000000", "", "Cobrança Banestes"},
    {7604, "033", "101", "1234567", "", "Cobrança Santander"},
    {7605, "094", "01", "123456789012", "", "Cobrança Banco Finaxis"},
    {7606, "104", "RG", "000123456", "", "Cobrança Caixa Econômica Federal"},
    {7607, "212", "110", "000000000", "1234567", "Cobrança Banco Original"},
    {7608, "224", "121", "000000000", "7654321", "Cobrança Banco Fibra"},
    {7609, "237", "09", "000012345", "", "Cobrança Bradesco"},
    {7610, "246", "110", "000000000", "1111111", "Cobrança Banco ABC Brasil"},
    {7611, "275", "2", "000000000", "", "Cobrança Banco Real"},
    {7612, "329", "01", "001234567", "", "Cobrança QI Sociedade de Crédito"},
    {7613, "341", "109", "000012345", "", "Cobrança Itaú Unibanco"},
    {7614, "347", "01", "001234567", "", "Cobrança Banco Sudameris"},
    {7615, "356", "20", "000000000", "", "Cobrança Banco Real ABN"},
    {7616, "399", "CSB", "000000000", "", "Cobrança HSBC"},
    {7617, "409", "5", "000123456", "", "Cobrança Unibanco"},
    {7618, "422", "02", "000000000", "", "Cobrança Banco Safra"},
    {7619, "453", "CV", "000000000", "", "Cobrança Banco Rural"},
    {7620, "457", "02", "000000000", "", "Cobrança UY3 Sociedade de Crédito"},
    {7621, "479", "1", "123456789", "", "Cobrança Banco Boston"},
    {7622, "604", "110", "000000000", "2222222", "Serra Alta Beneficiária S.A."},
    {7623, "643", "112", "000000000", "3333333", "Cobrança Banco Pine"},
    {7624, "653", "121", "000000000", "87654321", "Cobrança Banco Voiter"},
    {7625, "707", "121", "000000000", "4444444", "Cobrança Banco Daycoval"},
    {7626, "745", "112", "000000000", " 123456789 ", "Cobrança Citibank"},
    {7627, "748", "1", "000012345", "", "Cobrança Sicredi"},
    {7628, "756", "1", "000123456", "", "Cobrança Sicoob"},
};

// Fixture on the demo data with a fixed day. A test normally goes through Seleciona for the rows,
// Parametros for the settings and Compor for the slip; Compor writes the drawn number to the
// title, so composing the same title again does not start from the same state.
class BoletosDemo : public test::ModuleFixture {
protected:
    // GoogleTest calls this once per suite, and both BoletosDemo and the per-bank suite inherit
    // it, so the registration is repeated when the two run in one process.
    static void SetUpTestSuite() { RegistrarClassesBanco(); }
    void SetUp() override
    {
        // The options are filled in first so that they are in place when the base SetUp runs.
        freshOptions.demo = true;
        // 0.4 of a day is 09:36. The database date thus has a time part while kDia has none, and
        // the date checks below still expect whole days.
        freshOptions.sysdate = kDia + 0.4;
        ModuleFixture::SetUp();
        Attach();
        DefinirRelogioBoleto([] { return QDate(2026, 12, 16); });
        // The our-number message goes to a handler that does nothing, so a draw needs no scripted
        // answer in these tests.
        DefinirExibicaoMensagemNossoNumero([](const QString&, const Variant&) {});
    }
    void TearDown() override
    {
        // Both handlers are set through free functions and would outlast this fixture object, so
        // they are replaced by empty ones before the base is torn down.
        DefinirExibicaoMensagemNossoNumero({});
        DefinirRelogioBoleto({});
        ModuleFixture::TearDown();
    }
    // The selection's rows of the invoices (key list 9) or the titles (key list 10).
    std::vector<TLinhaBoleto> Seleciona(const QString& desenho, TCriterioBoleto criterio, const QList<int>& chaves)
    {
        const int lista = criterio == TCriterioBoleto::Titulos ? 10 : 9;
        // Emptied first because a test may call this several times, as the homologation test does;
        // keys of an earlier call would otherwise still be in the list.
        U_Rotinas_BD::LimpaClausulaIn(lista);
        for (int c : chaves)
            U_Rotinas_BD::InsereClausulaIn(lista, c);
        TQuery q(nullptr);
        q.SetDatabaseName("Data_Base");
        PreparaSelecaoBoleto(q, desenho, criterio, 0, kDia);
        q.Open();
        // Callers read the rows after q has been destroyed, so a row has to be taken before the
        // cursor moves on and must not depend on the open query. No match gives an empty vector,
        // which is why the tests check the size before using the first element.
        std::vector<TLinhaBoleto> linhas;
        for (; !q.Eof(); q.Next())
            linhas.push_back(TLinhaBoleto::DaLinhaAtual(q));
        return linhas;
    }
    // One title composed as the run composes it: its our-number drawn (with the range check),
    // then the account's agency, the observation and the beneficiary company read.
    TComposicaoBoleto Compor(TbeTitulo& beBoleto, const TLinhaBoleto& t, const TParametrosComposicao& base, QString& nossoNumero)
    {
        const Variant seq = t["SEQUENCIAL_TITULO_RECEBER"], banco = t["CODIGO_BANCO"], conta = t["SEQ_CONTA_CORRENTE_DEFAULT"];
        // The draw also writes NUMERO_TITULO_BANCO on the title, as the per-bank test reads back.
        // It is a statement of its own because the number must exist before the composition
        // receives it.
        nossoNumero = AtribuiNossoNumero(seq, banco, conta);
        // base is shared by the titles of a run, so the corresponding bank, which belongs to one
        // title, is set on a copy.
        TParametrosComposicao p = base;
        p.Banco_Correspondente = t["BANCO_CORRESPONDENTE"];
        // The four loads are arguments of one call, and C++ leaves their order open, so none of
        // them may rely on another having run first.
        return ComporBoleto(beBoleto, t, nossoNumero, p, CarregaDadosCedente(t["EMPRESA_LOCAL"]),
                            CarregaAgenciaBoleto(conta, t["SEQ_CONTA_CORRESPONDENTE"]), CarregaObservacaoBanco(banco, conta),
                            CarregaDadosObservacao(seq));
    }
    // Reads the invoicing and interest methods from the stored configuration, so the slips follow
    // the demo's settings. The other fields keep their starting values; a test that needs a
    // different method or the discount switch changes the returned object.
    TParametrosComposicao Parametros()
    {
        TParametrosComposicao p;
        Variant v;
        U_Rotinas_BD::BuscaConfiguracao("CALCULO_FATURAMENTO", v);
        p.Metodo_Faturamento = VarToStr(v);
        U_Rotinas_BD::BuscaConfiguracao("CALCULO_MORA", v);
        p.Calculo_Mora = VarToStr(v);
        return p;
    }
};

// Adds one CasoDemo to the fixture per test. SetUp and TearDown run again for each bank, so a
// failing bank does not stop the others.
class BoletosDemoPorBanco : public BoletosDemo, public ::testing::WithParamInterface<CasoDemo> {};

// Follows one title from its invoice key to the printed page: the composed fields are compared
// with the bank's row, then the typed line with the bar code, and last the bar code with what is
// read from the rendered PDF.
TEST_P(BoletosDemoPorBanco, TheDemoTitleIsSelectedComposedAndRenderedWithABarCodeThatReadsBack)
{
    const CasoDemo& c = GetParam();
    const auto linhas = Seleciona(SqlBoletoAvulso(), TCriterioBoleto::Notas, {c.titulo});
    // Has to stop the test here: front() on an empty vector is undefined behaviour.
    ASSERT_EQ(linhas.size(), 1U);
    const TLinhaBoleto& t = linhas.front();
    ASSERT_EQ(t.Texto("SEQUENCIAL_TITULO_RECEBER"), QString::number(c.titulo));

    TbeTitulo beBoleto;
    QString nossoNumero;
    const TComposicaoBoleto r = Compor(beBoleto, t, Parametros(), nossoNumero);
    // The first draw gives 1, which is checked in three places: as returned, as stored on the
    // title and, further down, as held by the component.
    EXPECT_EQ(nossoNumero, "1");
    EXPECT_EQ(Rows(QString("SELECT NUMERO_TITULO_BANCO FROM KORVEL_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = %1").arg(c.titulo)),
              (std::vector<std::vector<QString>>{{"1"}}));

    EXPECT_EQ(beBoleto.Cedente->ContaBancaria->Banco.Codigo(), QString(c.banco));
    EXPECT_EQ(beBoleto.Carteira, QString(c.carteira));
    EXPECT_EQ(beBoleto.Cedente->CodigoCedente, QString(c.codigoCedente));
    EXPECT_EQ(beBoleto.Cedente->CodigoConvenio, QString(c.convenio));
    EXPECT_EQ(QString(beBoleto.Cedente->Nome), QString::fromUtf8(c.cedente));
    EXPECT_EQ(QString(beBoleto.NossoNumero), QString("1"));
    EXPECT_EQ(beBoleto.ValorDocumento, 1234.56);
    // 46372 + 30 = 46402, which is 2027-01-15, so the due date falls in the following year.
    EXPECT_EQ(beBoleto.DataVencimento, kDia + 30);
    EXPECT_EQ(beBoleto.Remessa->DataDocumento, kDia);
    // The invoice number is the key plus 80000, and the suffix is the instalment: title 7601 gives
    // NF87601-1.
    EXPECT_EQ(beBoleto.Remessa->NumeroDocumento, QString("NF%1-1").arg(c.titulo + 80000));
    EXPECT_EQ(beBoleto.EspecieDocumento, edDuplicataMercantil);
    EXPECT_EQ(beBoleto.Remessa->Parcela, QString("001"));
    EXPECT_EQ(QString(beBoleto.Sacado.Nome), QString("Mercado Bom Preço Ltda"));
    EXPECT_EQ(beBoleto.Sacado.TipoInscricao, tiPessoaJuridica);
    EXPECT_EQ(QString(beBoleto.Sacado.NumeroCPFCGC), QString("098765432000110"));
    EXPECT_EQ(QString(beBoleto.Sacado.Endereco->Rua), QString("Rua das Palmeiras 120"));
    EXPECT_EQ(QString(beBoleto.Sacado.Endereco->CEP), QString("78840000"));
    EXPECT_EQ(QString(beBoleto.Sacado.Endereco->Cidade), QString("Campo Verde"));
    EXPECT_EQ(QString(beBoleto.Sacado.Endereco->Estado), QString("MT"));
    // Bank 341 has a payment place text of its own; the other 27 are expected to show Campo Verde,
    // the same text as the drawee's city checked above.
    EXPECT_EQ(r.LocalPagamento, QString(c.banco) == "341" ? QString("APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ") : QString("Campo Verde"));

    const QString codigo = beBoleto.CodigoBarra()->Codigo;
    // A boleto bar code has 44 digits and starts with the three of the bank. A wrong length ends
    // the test, as the checks that follow work on the digits.
    ASSERT_EQ(codigo.size(), 44);
    EXPECT_EQ(codigo.left(3), QString(c.banco));
    EXPECT_EQ(r.LinhaDigitavel, beBoleto.CodigoBarra()->LinhaDigitavel());
    ConfereLinhaDigitavel(r.LinhaDigitavel, codigo);

    QStringList instrucoes;
    const QString pdf = GerarPDF(beBoleto, "X", "A", instrucoes);
    // Must come before the text check, which opens the PDF by this name in the output folder, for
    // example demo_001.pdf, and not by the path held in pdf.
    EXPECT_EQ(LeCodigoBarras(pdf, QString("demo_%1").arg(c.banco)), codigo);
    // The drawee's CNPJ, composed with 15 digits, is printed with its own 14.
    const QString texto = TextoDoPdf(PastaSaida() + QString("/demo_%1.pdf").arg(c.banco));
    EXPECT_TRUE(texto.contains("98.765.432/0001-10")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("MERCADO BOM PREÇO LTDA")) << texto.toStdString();
}

// GoogleTest needs unique names made of letters, digits and underscores; the bank code gives that,
// as in Banco001, as long as no bank is listed twice.
INSTANTIATE_TEST_SUITE_P(VinteOitoBancos, BoletosDemoPorBanco, ::testing::ValuesIn(kDemo),
                         [](const ::testing::TestParamInfo<CasoDemo>& i) { return std::string("Banco") + i.param.banco; });

// The market's title and then the butcher's, selected together and composed on one component: the
// butcher's slip carries nothing of the market's address, guarantor, species, discount, rebate
// or interest.
TEST_F(BoletosDemo, TwoClientsTitlesComposedInARowShareNothing)
{
    // Runs the whole sequence once per invoicing method, because the method changes the species
    // expected on the second slip. SCOPED_TRACE adds the method to the failure messages.
    for (const char* metodo : {"METODO_A", "METODO_E"}) {
        SCOPED_TRACE(metodo);
        const auto linhas = Seleciona(SqlBoletoLaser(), TCriterioBoleto::Titulos, {7631, 7632});
        ASSERT_EQ(linhas.size(), 2U);
        TParametrosComposicao p = Parametros();
        p.Metodo_Faturamento = metodo;
        p.DescontoAbatimentoBoleto = 1;
        // Declared outside the two Compor calls on purpose: the second title has to meet a
        // component still filled by the first.
        TbeTitulo beBoleto;
        QString nn;
        Compor(beBoleto, linhas[0], p, nn);
        // These are ASSERTs because they are the premise of the test: if the first title had left
        // a field blank, finding it blank after the second would prove nothing. The name also
        // confirms that the market's row comes first.
        ASSERT_EQ(QString(beBoleto.Sacado.Nome), QString("Mercado Bom Preço Ltda"));
        ASSERT_EQ(beBoleto.Cedente->Adicionais->EnderecoCedente, QString("Rodovia BR 163,km 12 - Zona Rural - Rio Verde - GO - CEP: 75901030"));
        ASSERT_EQ(QString(beBoleto.Remessa->SacadoAvalista->Nome), QString("Avalista Serra Alta Participações Ltda"));
        // The two fields are added, so the check holds whichever of them receives the 125.
        ASSERT_EQ(beBoleto.ValorDesconto + beBoleto.ValorAbatimento, 125);
        ASSERT_EQ(beBoleto.Remessa->DescontoAbatimento, 12.5);
        ASSERT_DOUBLE_EQ(beBoleto.ValorMoraJuros, 10.25);
        ASSERT_EQ(beBoleto.Remessa->AceiteDocumento, adSim);

        Compor(beBoleto, linhas[1], p, nn);
        EXPECT_EQ(QString(beBoleto.Sacado.Nome), QString("Açougue Boi Gordo de Antônio Lima"));
        EXPECT_EQ(beBoleto.Sacado.TipoInscricao, tiPessoaFisica);
        EXPECT_EQ(QString(beBoleto.Sacado.Endereco->Rua), QString("Rua Sete de Setembro 800"));
        EXPECT_EQ(QString(beBoleto.Sacado.Endereco->Cidade), QString("Rio Verde"));
        EXPECT_EQ(beBoleto.Cedente->Adicionais->EnderecoCedente, QString());
        EXPECT_EQ(QString(beBoleto.Remessa->SacadoAvalista->Nome), QString());
        // The species comes from the second title and the method together: METODO_E gives an
        // invoice, METODO_A a receipt.
        EXPECT_EQ(beBoleto.EspecieDocumento, QString(metodo) == "METODO_E" ? edFatura : edRecibo);
        EXPECT_EQ(beBoleto.ValorDesconto, 0);
        EXPECT_EQ(beBoleto.ValorAbatimento, 0);
        // A date of 0 stands for no date; it has to be cleared along with the amount, or the slip
        // would keep a deadline without a discount.
        EXPECT_EQ(beBoleto.Remessa->DataDesconto, 0);
        EXPECT_EQ(beBoleto.Remessa->DataAbatimento, 0);
        EXPECT_EQ(beBoleto.Remessa->DescontoAbatimento, 0);
        EXPECT_EQ(beBoleto.ValorMoraJuros, 0);
        EXPECT_EQ(beBoleto.Remessa->AceiteDocumento, adNao);

        QStringList instrucoes;
        const QString pdf = GerarPDF(beBoleto, "X", "A", instrucoes);
        const QString texto = TextoDoPdf(pdf);
        QFile::remove(pdf);
        EXPECT_TRUE(texto.contains("BOI GORDO")) << texto.toStdString();
        // The search text is put in capitals because the slip prints the drawee's name that way;
        // the amounts are unchanged by toUpper.
        for (const char* doPrimeiro : {"Rodovia BR 163", "Avalista Serra", "Palmeiras", "Bom Preço", "10,25", "125,00", "12,50"})
            EXPECT_FALSE(texto.contains(QString::fromUtf8(doPrimeiro).toUpper())) << doPrimeiro;
        // Takes back what this pass left uncommitted before the next method composes the same two
        // titles.
        session->rollback();
    }
}

// The market's account in homologation stores the key of its demo title; once homologated, the
// wallet, the fine and the agency post changed since give one divergence each, and the report
// previews them with the account's company, bank, agency and collection kind.
TEST_F(BoletosDemo, AHomologatedAccountsChangedSettingsAreRecordedAndReported)
{
    // HOMOLOGADO is left out, and the check further down reads it as 0, so the account starts in
    // homologation. The record is tied to account 7629 together with collection kind 7609.
    session->execute("INSERT INTO KORVEL_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE) "
                     "VALUES (7601, 7609, 7629)");
    // One complete check of title 7631: select, compose, clear the drawn number and validate. It
    // is run three times: to store the key, to confirm it unchanged, and to find the changes.
    const auto verifica = [&] {
        const auto linhas = Seleciona(SqlBoletoLaser(), TCriterioBoleto::Titulos, {7631});
        EXPECT_EQ(linhas.size(), 1U);
        TbeTitulo beBoleto;
        QString nn;
        const TComposicaoBoleto r = Compor(beBoleto, linhas.front(), Parametros(), nn);
        // The number drawn for the check is not part of the key.
        session->execute("UPDATE KORVEL_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 7631");
        ValidaHomologacaoBoleto(&linhas.front(), TLinhaBoleto(), TLinhaBoleto(), r.V_ObservacaoBoleto, r.V_PostoAgencia,
                                r.V_DadosAgenciaBoleto);
    };
    {
        // The block limits the script to the first check, the one expected to show the message;
        // Pending() at 0 proves that it appeared.
        ui::UiScript script;
        script.ExpectMessage("ATENÇÃO! Conta Corrente em Homologação!", ui::IDOK);
        verifica();
        EXPECT_EQ(script.Pending(), 0);
    }
    // The check stores the key with version 1 but does not homologate the account; HOMOLOGADO
    // stays 0 until the UPDATE that follows.
    EXPECT_EQ(Rows("SELECT HOMOLOGADO, VERSAO_CHAVE_BOLETO FROM KORVEL_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 7601"),
              (std::vector<std::vector<QString>>{{"0", "1"}}));
    session->execute("UPDATE KORVEL_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1 WHERE ID_HOMOLOGACAO_BOLETO = 7601");
    // With nothing changed the composed data must still match the stored key. Without this step,
    // divergences found later could not be put down to the three updates.
    verifica();
    EXPECT_FALSE(ExisteDivergenciaHomologacao(7629, 7609));

    // The three settings lie in three different tables, so the check has to cover the wallet, the
    // collection kind and the account.
    session->execute("UPDATE KORVEL_FIN.CARTEIRA SET CARTEIRA_IMPRESSAO = '06' WHERE CODIGO_CARTEIRA = 7609");
    session->execute("UPDATE KORVEL_FIN.ESPECIE_COBRANCA SET MULTA = 3 WHERE ID_ESPECIE_COBRANCA = 7609");
    session->execute("UPDATE KORVEL_FIN.CONTA_CORRENTE SET POSTO_AGENCIA = '07' WHERE SEQUENCIAL_CONTA_CORRENTE = 7629");
    verifica();
    EXPECT_EQ(Rows("SELECT CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO, SEQUENCIAL_TITULO_RECEBER FROM KORVEL_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO "
                   " WHERE SEQUENCIAL_CONTA_CORRENTE = 7629 AND ID_ESPECIE_COBRANCA = 7609 ORDER BY CAMPO_ALTERADO"),
              (std::vector<std::vector<QString>>{{"Carteira Boleto", "09", "06", "7631"},
                                                 {"Multa", "2", "3", "7631"},
                                                 {"Posto Agência", "", "07", "7631"}}));

    auto* form = ui::CreateForm<TF_Rel_DivergenciaHomologacao>(nullptr);
    // The form has no owner, so this guard frees it when the test ends, including when an
    // exception leaves the test early.
    struct Solta {
        TF_Rel_DivergenciaHomologacao* f;
        ~Solta() { f->Free(); }
    } solta{form};
    const QString pasta = PastaSaida();
    const QString pdf = pasta + "/divergencias_homologacao.pdf";
    ui::UiScript script;
    // Runs while the preview is open inside the print call, so the screenshot and the export are
    // made there. Setting the modal result closes the preview and lets that call return.
    script.ExpectModal("F_Preview", [&](ui::TForm* f) {
        EXPECT_TRUE(ui::SaveScreenshot(f, pasta + "/divergencias_homologacao_preview.png"));
        form->ppRpDivergenciaHomologacao->ExportToPDF(pdf);
        f->SetModalResult(ui::mrOk);
    });
    form->Pr_ImprimeDivergenciaHomologacao(7629, 7609);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_FALSE(form->Q_DivergenciaHomologacaoBoleto->Active());
    EXPECT_EQ(form->ppRpDivergenciaHomologacao->PageCount(), 1);
    // With -layout pdftotext keeps labels and values on their printed lines, and the final dash
    // sends the text to standard output.
    const QString texto = Executar(Programa("pdftotext"), {"-layout", pdf, "-"});
    for (const char* s : {"Divergências Homologação Boleto", "Empresa:", "(01)Frigorífico Serra Dourada Ltda", "Banco:", "237 - Bradesco",
                          "Agência:", "1234 - Cobrança", "Conta Corrente:", "0012345-1 - Bradesco cobrança com avalista",
                          "Espécie Cobrança:", "7609 - Boleto Bradesco", "Campo Alterado", "Valor Antigo", "Valor Novo",
                          "Carteira Boleto", "Multa", "Posto Agência", "Tolvex Software", "Usuário:", "Emissão:", "Página 1"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(s))) << s << "\n" << texto.toStdString();
    // With -singlefile pdftoppm adds no page number, so the image has exactly the name checked
    // next.
    Executar(Programa("pdftoppm"), {"-png", "-r", "80", "-singlefile", pdf, pasta + "/divergencias_homologacao"});
    EXPECT_TRUE(QFileInfo::exists(pasta + "/divergencias_homologacao.png"));
}

} // namespace teste_demo_boleto
