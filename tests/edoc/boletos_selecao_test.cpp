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

constexpr TDateTime kDia = 46372;   // 2026-12-16, the demo's day

class SelecaoBoleto : public test::ModuleFixture {
protected:
    void SetUp() override
    {
        freshOptions.demo = true;
        freshOptions.sysdate = kDia + 0.4;
        ModuleFixture::SetUp();
        Attach();
    }
    void run(const QString& sql) { session->execute(sql); }
    QString valor(const QString& sql)
    {
        const auto r = Rows(sql);
        return r.empty() || r[0].empty() ? QString("<nenhuma linha>") : r[0][0];
    }
    // The rows the design selects for the titles (key list 10) or the invoices (key list 9).
    std::vector<TLinhaBoleto> Seleciona(const QString& desenho, TCriterioBoleto criterio, const QList<int>& chaves,
                                        int opcaoValor = 0, TDateTime dataBase = kDia)
    {
        const int lista = criterio == TCriterioBoleto::Titulos ? 10 : 9;
        U_Rotinas_BD::LimpaClausulaIn(lista);
        for (int c : chaves)
            U_Rotinas_BD::InsereClausulaIn(lista, c);
        TQuery q(nullptr);
        q.SetDatabaseName("Data_Base");
        PreparaSelecaoBoleto(q, desenho, criterio, opcaoValor, dataBase);
        q.Open();
        std::vector<TLinhaBoleto> linhas;
        for (; !q.Eof(); q.Next())
            linhas.push_back(TLinhaBoleto::DaLinhaAtual(q));
        q.Close();
        return linhas;
    }
    TLinhaBoleto Titulo(const QString& desenho, int titulo, int opcaoValor = 0, TDateTime dataBase = kDia)
    {
        const auto linhas = Seleciona(desenho, TCriterioBoleto::Titulos, {titulo}, opcaoValor, dataBase);
        EXPECT_EQ(linhas.size(), 1U) << "título " << titulo;
        return linhas.empty() ? TLinhaBoleto() : linhas.front();
    }
};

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
    const QString empresa = valor("SELECT CEP || ' ' || CIDADE || ' ' || UF FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1");
    for (const Desenho& d : kDesenhos) {
        SCOPED_TRACE(d.nome);
        const TLinhaBoleto t = Titulo(d.sql(), 7631);
        for (const char* c : kColunas)
            EXPECT_TRUE(t.Tem(c)) << c;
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
        EXPECT_EQ(t[QString("DATA_VENCIMENTO")].AsDateTime(), kDia + 30);

        // By its invoice the same title, with the same values.
        const auto porNota = Seleciona(d.sql(), TCriterioBoleto::Notas, {7631});
        ASSERT_EQ(porNota.size(), 1U);
        EXPECT_EQ(porNota[0].Texto("SEQUENCIAL_TITULO_RECEBER"), "7631");
        EXPECT_EQ(porNota[0].Texto("ENDERECO_CEDENTE"), t.Texto("ENDERECO_CEDENTE"));
    }
}

} // namespace teste_selecao_boleto
