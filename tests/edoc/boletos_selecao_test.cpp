// The selection of the titles to print as boletos, in both designs, on the demo database: every
// column the composition and the homologation key read, the titles it leaves out, the value
// options and the points where the two designs differ.
#include "module_fixture.h"

#include "edoc/boletos/U_LinhaBoleto.h"
#include "edoc/boletos/U_SelecaoBoleto.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/query.h"

#include <gtest/gtest.h>

namespace teste_selecao_boleto {

using namespace korvel;
using namespace korvel::edoc::boletos;

// Checks the query that picks the titles to be printed as boletos. The fixture fills a key list,
// has PreparaSelecaoBoleto set up the query for a design, a criterion, a value option and a base
// date, and turns the result into rows that the tests compare column by column. The tests put the
// same selection through both entries of kDesenhos, so a difference between the designs has to be
// stated as a pair of expected values. The data changes of a case stay uncommitted and are rolled
// back before the next one.
constexpr TDateTime kDia = 46372;   // 2026-12-16, the demo's day

class SelecaoBoleto : public test::ModuleFixture {
protected:
    void SetUp() override
    {
        // The options are filled in before the base SetUp runs, which is when they have to be in
        // place. The clock gets 0.4 of a day, 09:36, so SYSDATE carries a time of day while kDia
        // itself is midnight.
        freshOptions.demo = true;
        freshOptions.sysdate = kDia + 0.4;
        ModuleFixture::SetUp();
        Attach();
    }
    void run(const QString& sql) { session->execute(sql); }
    // A query without rows gives a marker text instead of an empty one, so a missing row can't
    // pass for an empty column.
    QString valor(const QString& sql)
    {
        const auto r = Rows(sql);
        return r.empty() || r[0].empty() ? QString("<nenhuma linha>") : r[0][0];
    }
    // The rows the design selects for the titles (key list 10) or the invoices (key list 9).
    std::vector<TLinhaBoleto> Seleciona(const QString& desenho, TCriterioBoleto criterio, const QList<int>& chaves,
                                        int opcaoValor = 0, TDateTime dataBase = kDia)
    {
        // The two criteria read different key lists, so the list filled here has to match the
        // criterion handed to PreparaSelecaoBoleto below. The list is emptied first, because keys
        // of an earlier call would otherwise join the selection; the other list is left as it was.
        const int lista = criterio == TCriterioBoleto::Titulos ? 10 : 9;
        U_Rotinas_BD::LimpaClausulaIn(lista);
        for (int c : chaves)
            U_Rotinas_BD::InsereClausulaIn(lista, c);
        TQuery q(nullptr);
        q.SetDatabaseName("Data_Base");
        PreparaSelecaoBoleto(q, desenho, criterio, opcaoValor, dataBase);
        q.Open();
        std::vector<TLinhaBoleto> linhas;
        // The rows are gathered while the cursor moves, since the callers read them after the
        // query has been closed and destroyed.
        for (; !q.Eof(); q.Next())
            linhas.push_back(TLinhaBoleto::DaLinhaAtual(q));
        q.Close();
        return linhas;
    }
    // For tests that expect exactly one row. The check is an EXPECT because ASSERT can't be used
    // in a function that returns a value; with no row the caller gets a default TLinhaBoleto and
    // its own comparisons go on.
    TLinhaBoleto Titulo(const QString& desenho, int titulo, int opcaoValor = 0, TDateTime dataBase = kDia)
    {
        const auto linhas = Seleciona(desenho, TCriterioBoleto::Titulos, {titulo}, opcaoValor, dataBase);
        EXPECT_EQ(linhas.size(), 1U) << "título " << titulo;
        return linhas.empty() ? TLinhaBoleto() : linhas.front();
    }
};

// The SQL is held as a function, so its text is built when a test asks for it. The avulso flag
// picks which of two expected values applies to the design.
struct Desenho {
    const char* nome;
    QString (*sql)();
    bool avulso;
};
const Desenho kDesenhos[] = {{"pedido", SqlBoletoLaser, false}, {"nota", SqlBoletoAvulso, true}};

// Every column the boleto dialog, the composition and the homologation key read.
const char* const kColunas[] = {
    "SEQUENCIAL_TITULO_RECEBER", "DATA_EMISSAO", "NUMERO_TITULO_BANCO", "DESCONTO", "DATA_DESCONTO", "MORA_DIARIA",
    "SEQ_CONTA_CORRESPONDENTE", "BANCO_CORRESPONDENTE", "SUPPLIER_CODIGO_AUTORIZACAO", "NUMERO_TITULO", "DATA_VENCIMENTO",
    "DATA_VENCIMENTO_HSBC", "VALOR", "EMPRESA_LOCAL", "CODIGO_EMPRESA", "CNPJ", "NOME_EMPRESA", "EMAIL_FINANCEIRO", "RAZAO_SOCIAL",
    "NOME_CLIENTE", "TIPO_INSCRICAO", "CODIGO_CLIENTE", "CNPJ_CLIENTE", "ENDERECO", "BAIRRO", "CEP", "UF", "CIDADE",
    "ENDERECO_BAIRRO_CLIENTE", "CEP_CIDADE_CLIENTE", "CODIGO_CLIENTE_REPRESENTANTE", "CODIGO_REPRESENTANTE", "COMPLEMENTO_CEDENTE",
    "VALOR_MINIMO_BOLETO", "TAXA_ADICIONAL", "MULTA", "CARTEIRA", "ID_ESPECIE_COBRANCA", "IMPRESSAO_VENCIMENTO_FAT",
    "PERCENTUAL_MORA_DIARIA", "NAO_EMITE_BOLETO_FATURAMENTO", "TIPO_IDENTIFICADOR_BOLETO", "COBRANCA_REGISTRADA", "INSTRUCAO",
    "OBSERVACAO_ESPECIE", "MORA", "CODIGO_BANCO", "NUMERO_DOCUMENTO_BOLETO", "LOCAL_PAGAMENTO", "CARTEIRA_IMPRESSAO",
    "ESPECIE_BOLETO", "DIAS_PROTESTO", "TIPO_COBRANCA_CARTEIRA", "NOME_CEDENTE", "IMPRIME_ENDERECO_CEDENTE", "USO_BANCO_COBRANCA",
    "IMPRIME_DIGITO_VERIFICADOR", "NOSSO_NUMERO_REGRA_PADRAO", "ACEITE_COBRANCA", "CODIGO_EMPRESA_BANCO",
    "IDENTIFICACAO_EMPRESA_COBRANCA", "UTILIZA_COBREBEMX", "LINHA_DIGITAVEL_RECIB_PAGADOR", "NOME_BENEFICIARIO",
    "NOSSO_NUMERO_INI", "NOSSO_NUMERO_FIM", "PREFIXO_BOLETO", "QUANTIDADE_RESTA_MSG", "FLAG_MENSAGEM",
    "SEQ_CONTA_CORRENTE_DEFAULT", "CONTA_CORRENTE_DEFAULT", "DIGITO_CONTA_CORRENTE_DEFAULT", "TIPO_CONTA", "CIP",
    "ENDERECO_CEDENTE", "IMPRIME_SACADOR_AVALISTA", "SACADOR_AVALISTA", "SACADOR_AVALISTA_CNPJ", "BOLETO_RESPONSABILIDADE",
    "CODIGO_CEDENTE", "DIGITO_CEDENTE", "CODIGO_CONVENIO_PAGAMENTO", "OPERACAO_DAYCOVAL", "CODIGO_CEDENTE_DAYCOVAL",
    "DIGITO_CEDENTE_DAYCOVAL", "NOTA_SAIDA", "SEQUENCIAL_NOTA_SAIDA", "COMPLEMENTO", "DESCONTO_ABATIMENTO", "PARCELA",
    "NUMERO_DOCUMENTO", "VALOR_MULTA", "SITUACAO_APROVACAO", "DATA_PROTESTO", "VALOR_DESCONTO", "VENCIMENTO_JULIANO",
    "CODIGO_CEDENTE_FORMATADO"};

// The market's title of bank 237 (its own account prints the beneficiary's address and a
// guarantor; a 5% discount, interest and two rebate instructions), read by title and by invoice.
TEST_F(SelecaoBoleto, BothDesignsGiveEveryColumnOfTheTitleDraweeAccountAndWallet)
{
    // COMPLEMENTO_CEDENTE is expected to be this company line, so the value is read from the
    // database instead of being repeated as a literal.
    const QString empresa = valor("SELECT CEP || ' ' || CIDADE || ' ' || UF FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1");
    for (const Desenho& d : kDesenhos) {
        SCOPED_TRACE(d.nome);
        const TLinhaBoleto t = Titulo(d.sql(), 7631);
        // This loop checks that the columns exist, not what they hold. DATA_PROTESTO, for
        // instance, has to be present here and is expected to be empty further down.
        for (const char* c : kColunas)
            EXPECT_TRUE(t.Tem(c)) << c;
        // The amounts follow from the title's value of 2500: the 2% fine gives VALOR_MULTA 50 and
        // the 5% discount gives VALOR_DESCONTO 125. VENCIMENTO_JULIANO is the day of the year and
        // the last digit of the year, so 15/01/2027 becomes 015 and 7, "0157".
        // CODIGO_CEDENTE_FORMATADO is the CODIGO_CEDENTE padded with zeros on the left.
        // CNPJ_CLIENTE is the one value here that depends on the design: punctuated for the
        // invoice, bare digits for the order.
        const std::pair<const char*, QString> esperados[] = {
            {"NUMERO_TITULO", "NF87631/1"}, {"VALOR", "2500"}, {"EMPRESA_LOCAL", "1"}, {"CODIGO_EMPRESA", "1"},
            {"EMAIL_FINANCEIRO", "financeiro@serraalta.com.br"}, {"NOME_CLIENTE", "Mercado Bom Preço Ltda"},
            {"TIPO_INSCRICAO", "J"}, {"CNPJ_CLIENTE", d.avulso ? "98.765.432/0001-10" : "98765432000110"},
            {"ENDERECO", "Rua das Palmeiras 120"}, {"BAIRRO", "Centro"}, {"CEP", "78840000"}, {"CIDADE", "Campo Verde"}, {"UF", "MT"},
            {"CODIGO_CLIENTE_REPRESENTANTE", "7651/88"}, {"COMPLEMENTO_CEDENTE", empresa}, {"MULTA", "2"}, {"CARTEIRA", "7609"},
            {"CARTEIRA_IMPRESSAO", "09"}, {"ESPECIE_BOLETO", "DM"}, {"TIPO_COBRANCA_CARTEIRA", "0"}, {"CODIGO_BANCO", "237"},
            {"NOME_CEDENTE", "Bradesco cobrança com avalista"}, {"SEQ_CONTA_CORRENTE_DEFAULT", "7629"},
            {"CONTA_CORRENTE_DEFAULT", "0012345"}, {"DIGITO_CONTA_CORRENTE_DEFAULT", "1"}, {"CIP", "000"}, {"ACEITE_COBRANCA", "S"},
            {"IMPRIME_ENDERECO_CEDENTE", "1"}, {"ENDERECO_CEDENTE", "Rodovia BR 163,km 12 - Zona Rural - Rio Verde - GO - CEP: 75901030"},
            {"IMPRIME_SACADOR_AVALISTA", "1"}, {"SACADOR_AVALISTA", "Avalista Serra Alta Participações Ltda"},
            {"SACADOR_AVALISTA_CNPJ", "11.222.333/0001-81"}, {"BOLETO_RESPONSABILIDADE", "B"},
            {"CODIGO_CEDENTE", "0012345"}, {"NOTA_SAIDA", "87631"}, {"SEQUENCIAL_NOTA_SAIDA", "7631"},
            {"DESCONTO_ABATIMENTO", "12,5"}, {"PARCELA", "001"}, {"NUMERO_DOCUMENTO", "NF87631/1"}, {"VALOR_MULTA", "50"},
            {"SITUACAO_APROVACAO", "A"}, {"VALOR_DESCONTO", "125"}, {"NAO_EMITE_BOLETO_FATURAMENTO", "0"},
            {"TIPO_IDENTIFICADOR_BOLETO", "4"}, {"COBRANCA_REGISTRADA", "1"}, {"INSTRUCAO", " "}, {"DATA_PROTESTO", ""},
            {"VENCIMENTO_JULIANO", "0157"}, {"DATA_VENCIMENTO_HSBC", "150127"},
            {"CODIGO_CEDENTE_FORMATADO", "00000000000000012345"}};
        for (const auto& [coluna, esperado] : esperados)
            EXPECT_EQ(t.Texto(coluna), esperado) << coluna;
        // Compared as a date, 30 days after kDia, which is the same 15/01/2027 that the text
        // columns show as "150127".
        EXPECT_EQ(t[QString("DATA_VENCIMENTO")].AsDateTime(), kDia + 30);

        // By its invoice the same title, with the same values.
        const auto porNota = Seleciona(d.sql(), TCriterioBoleto::Notas, {7631});
        // An ASSERT, because the lines below index the first row.
        ASSERT_EQ(porNota.size(), 1U);
        EXPECT_EQ(porNota[0].Texto("SEQUENCIAL_TITULO_RECEBER"), "7631");
        EXPECT_EQ(porNota[0].Texto("ENDERECO_CEDENTE"), t.Texto("ENDERECO_CEDENTE"));
    }
}

// One change of the demo data per case and what each design then gives for one column of the
// title: "-" when the title is not selected, "#n" for the number of rows.
TEST_F(SelecaoBoleto, TheDesignsFollowTheDataAndDifferWhereTheirRulesDo)
{
    // The last two fields are the expected texts of the order design and of the invoice design for
    // the one column named. The value diasBase is added to kDia to give the base date, so 45
    // stands for 30/01/2027.
    struct Caso {
        const char* nome;
        std::vector<const char*> mudancas;
        int titulo, opcaoValor, diasBase;
        const char *coluna, *pedido, *nota;
    };
    // With option 2 and a base date 15 days after the due date, 2500 gains the fine of 50 and 6,15
    // of interest, 0,41 a day, giving 2556,15. The Julian date then follows the base date (030 and
    // 7) while DATA_VENCIMENTO_HSBC keeps the title's own due date. Where the two last texts
    // differ, the designs take the value from different places: the representative comes from the
    // order (88) or from the title (77), and the Daycoval operation from the account (OP1) or from
    // the collection parameters (OP9).
    const Caso casos[] = {
        {"espécie de cobrança que não é boleto", {"UPDATE KORVEL_FIN.ESPECIE_COBRANCA SET TIPO = 'CT' WHERE ID_ESPECIE_COBRANCA = 7609"},
         7631, 0, 0, "VALOR", "-", "-"},
        {"título baixado", {"UPDATE KORVEL_FIN.TITULO_RECEBER SET DATA_BAIXA = SYSDATE WHERE SEQUENCIAL_TITULO_RECEBER = 7631"},
         7631, 0, 0, "VALOR", "-", "-"},
        {"opção 2: vencimento na data base", {}, 7631, 2, 45, "DATA_VENCIMENTO_HSBC", "150127", "150127"},
        {"opção 2: valor atualizado com multa e mora", {}, 7631, 2, 45, "VALOR", "2556,15", "2556,15"},
        {"opção 2: vencimento da data base", {}, 7631, 2, 45, "VENCIMENTO_JULIANO", "0307", "0307"},
        {"opção 1: valor em aberto", {"UPDATE KORVEL_FIN.TITULO_RECEBER SET VALOR_RECEBIDO = 500 WHERE SEQUENCIAL_TITULO_RECEBER = 7631"},
         7631, 1, 0, "VALOR", "2000", "2000"},
        {"vencimento original da espécie",
         {"UPDATE KORVEL_FIN.ESPECIE_COBRANCA SET IMPRESSAO_VENCIMENTO_FAT = 'O' WHERE ID_ESPECIE_COBRANCA = 7609",
          "UPDATE KORVEL_FIN.TITULO_RECEBER SET DATA_VENCIMENTO_ORIGINAL = DATA_VENCIMENTO - 5 WHERE SEQUENCIAL_TITULO_RECEBER = 7631"},
         7631, 0, 0, "DATA_VENCIMENTO_HSBC", "100127", "100127"},
        {"numeração por banco: código do banco", {}, 7601, 0, 0, "CODIGO_CEDENTE", "12345678", "12345678"},
        {"numeração por conta: código da conta", {}, 7605, 0, 0, "CODIGO_CEDENTE", "123456789012", "123456789012"},
        {"documento pelo pedido", {"UPDATE KORVEL_FIN.BANCO SET NUMERO_DOCUMENTO_BOLETO = 'P' WHERE CODIGO_BANCO = 237"},
         7631, 0, 0, "NUMERO_TITULO", "47631", "47631"},
        {"documento pelo pedido (número do documento)", {"UPDATE KORVEL_FIN.BANCO SET NUMERO_DOCUMENTO_BOLETO = 'P' WHERE CODIGO_BANCO = 237"},
         7631, 0, 0, "NUMERO_DOCUMENTO", "47631", "47631"},
        {"documento pela nota", {"UPDATE KORVEL_FIN.BANCO SET NUMERO_DOCUMENTO_BOLETO = 'N' WHERE CODIGO_BANCO = 237"},
         7631, 0, 0, "NUMERO_DOCUMENTO", "87631", "87631"},
        {"instrução que o banco não recebe",
         {"INSERT INTO KORVEL_FIN.INSTRUCAO_BANCO (CODIGO_BANCO, ID_INSTRUCAO_COBRANCA, NAO_ENVIAR) VALUES (237, 7602, 1)"},
         7631, 0, 0, "DESCONTO_ABATIMENTO", "15", "12,5"},
        {"segunda parcela do Sicoob",
         {"INSERT INTO KORVEL_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, CODIGO_EMPRESA, CODIGO_EMPRESA_LOCAL, CODIGO_CLIENTE, "
          " CODIGO_BANCO, ID_ESPECIE_COBRANCA, DATA_EMISSAO, DATA_VENCIMENTO, VALOR) VALUES (7633, 'NF87628/2', 1, 1, 7651, 756, 7628, "
          " TRUNC(SYSDATE), TRUNC(SYSDATE) + 60, 100)",
          "INSERT INTO KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA) VALUES (7633, 7628, 7628)"},
         7633, 0, 0, "PARCELA", "001", "002"},
        {"título de duas notas",
         {"INSERT INTO KORVEL_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO, CODIGO_REPRESENTANTE) VALUES (7634, 47634, 88)",
          "INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SEQUENCIAL_PEDIDO) VALUES (7634, 1, 87634, 7634)",
          "INSERT INTO KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA) VALUES (7631, 7634, 7634)"},
         7631, 0, 0, "#", "2", "2"},
        {"conta correspondente",
         {"UPDATE KORVEL_FIN.TITULO_RECEBER SET SEQ_CONTA_CORRESPONDENTE = 7629, BANCO_CORRESPONDENTE = 237 WHERE SEQUENCIAL_TITULO_RECEBER = 7632"},
         7632, 0, 0, "SACADOR_AVALISTA", "Avalista Serra Alta Participações Ltda", "Avalista Serra Alta Participações Ltda"},
        {"local de pagamento do banco da conta correspondente",
         {"UPDATE KORVEL_FIN.BANCO SET LOCAL_PAGAMENTO = 'PAGÁVEL PREFERENCIALMENTE NO BANCO DO BRASIL' WHERE CODIGO_BANCO = 1",
          "UPDATE KORVEL_FIN.TITULO_RECEBER SET SEQ_CONTA_CORRESPONDENTE = 7601, BANCO_CORRESPONDENTE = 1 WHERE SEQUENCIAL_TITULO_RECEBER = 7632"},
         7632, 0, 0, "LOCAL_PAGAMENTO", "PAGÁVEL PREFERENCIALMENTE NO BANCO DO BRASIL", "PAGÁVEL PREFERENCIALMENTE NO BANCO DO BRASIL"},
        {"responsabilidade da conta correspondente",
         {"UPDATE KORVEL_FIN.CONTA_CORRENTE SET BOLETO_RESPONSABILIDADE = 'C' WHERE SEQUENCIAL_CONTA_CORRENTE = 7629",
          "UPDATE KORVEL_FIN.TITULO_RECEBER SET SEQ_CONTA_CORRESPONDENTE = 7629 WHERE SEQUENCIAL_TITULO_RECEBER = 7632"},
         7632, 0, 0, "BOLETO_RESPONSABILIDADE", "C", "C"},
        {"endereço de cobrança só com o número",
         {"UPDATE KORVEL_FIN.CLIENTE SET ENDERECO_COBRANCA = NULL WHERE CODIGO_CLIENTE = 7651"},
         7631, 0, 0, "ENDERECO", " 120", "Avenida Goiás 55"},
        {"representante do pedido ou do título",
         {"UPDATE KORVEL_FIN.TITULO_RECEBER SET CODIGO_REPRESENTANTE = 77 WHERE SEQUENCIAL_TITULO_RECEBER = 7631"},
         7631, 0, 0, "CODIGO_CLIENTE_REPRESENTANTE", "7651/88", "7651/77"},
        {"operação Daycoval da conta ou dos parâmetros de cobrança",
         {"UPDATE KORVEL_FIN.PARAMETROS_COBRANCA SET CODIGO_OPERACAO = 'OP9' WHERE SEQUENCIAL_CONTA_CORRENTE = 7625",
          "UPDATE KORVEL_FIN.CONTA_CORRENTE SET CODIGO_OPERACAO = 'OP1' WHERE SEQUENCIAL_CONTA_CORRENTE = 7625"},
         7625, 0, 0, "OPERACAO_DAYCOVAL", "OP1", "OP9"},
        {"convênio de pagamento só da conta do título",
         {"UPDATE KORVEL_FIN.TITULO_RECEBER SET SEQUENCIAL_CONTA_CORRENTE = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 7610"},
         7610, 0, 0, "CODIGO_CONVENIO_PAGAMENTO", "", ""},
        {"título sem banco fica fora do desenho da nota",
         {"UPDATE KORVEL_FIN.TITULO_RECEBER SET CODIGO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 7631"},
         7631, 0, 0, "CODIGO_BANCO", "", "-"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The changes run in the order listed, which matters where a later one refers to rows
        // inserted before it, as the second invoice of a title does with its order.
        for (const char* m : c.mudancas)
            run(m);
        // Both designs read the same changed data, so a difference between their results comes
        // from the designs alone.
        for (const Desenho& d : kDesenhos) {
            SCOPED_TRACE(d.nome);
            const auto linhas = Seleciona(d.sql(), TCriterioBoleto::Titulos, {c.titulo}, c.opcaoValor, kDia + c.diasBase);
            const QString esperado = QString::fromUtf8(d.avulso ? c.nota : c.pedido);
            // A title tied to two invoices comes back as two rows. They have to agree on the
            // document number, so the repetition doesn't give the title two different numbers.
            if (QString(c.coluna) == "#") {
                EXPECT_EQ(QString::number(linhas.size()), esperado);
                if (linhas.size() == 2) {
                    EXPECT_EQ(linhas[0].Texto("NUMERO_DOCUMENTO"), linhas[1].Texto("NUMERO_DOCUMENTO"));
                }
            } else if (esperado == "-") {
                EXPECT_TRUE(linhas.empty());
            } else {
                // Stops the test when the title is missing or repeated, since the next line reads
                // the first row.
                ASSERT_EQ(linhas.size(), 1U);
                EXPECT_EQ(linhas[0].Texto(c.coluna), esperado) << c.coluna;
            }
        }
        // The changes were never committed, so this brings back the demo data for the next case.
        // Without it a case would inherit the earlier updates, and cases that insert the same key
        // or alter the same bank would disturb one another.
        session->rollback();
    }
}

// The blocks are switched on one at a time: the titles of key list 10, or the invoices of key
// list 9, in the order the dialog asks for.
TEST_F(SelecaoBoleto, EachCriterionSelectsByItsOwnKeyListInItsOrder)
{
    for (const Desenho& d : kDesenhos) {
        SCOPED_TRACE(d.nome);
        // List 9 gets a key that must have no effect on the selection by title. It is cleared
        // first because the previous pass of the loop leaves its invoices there.
        U_Rotinas_BD::LimpaClausulaIn(9);
        U_Rotinas_BD::InsereClausulaIn(9, 7605);
        // The keys go in unsorted, 7632, 7601, 7631, and the rows must come out ascending, so the
        // order can't be that of insertion. A row for 7605 would show that the list of invoices
        // was read too.
        auto linhas = Seleciona(d.sql(), TCriterioBoleto::Titulos, {7632, 7601, 7631});
        QStringList titulos;
        for (const auto& l : linhas)
            titulos << l.Texto("SEQUENCIAL_TITULO_RECEBER");
        EXPECT_EQ(titulos, (QStringList{"7601", "7631", "7632"}));
        // The same check the other way round: list 10 still holds the three titles from above and
        // now 7628 as well, yet the selection by invoice must give 7602 and 7632 alone.
        U_Rotinas_BD::InsereClausulaIn(10, 7628);
        linhas = Seleciona(d.sql(), TCriterioBoleto::Notas, {7632, 7602});
        titulos.clear();
        for (const auto& l : linhas)
            titulos << l.Texto("SEQUENCIAL_TITULO_RECEBER") + "/" + l.Texto("NOTA_SAIDA");
        EXPECT_EQ(titulos, (QStringList{"7602/87602", "7632/87632"}));
    }
}

} // namespace teste_selecao_boleto
