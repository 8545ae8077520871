// The oldest import's average cost of an item it has just written: cents cut from the invoice
// share, the goods valued before the item's own discount, the recoverable taxes taken out, the
// complement chain spread over the first invoice's quantity, and the asset's depreciation base
// that follows the cost only when something it depends on changed.
#include "module_fixture.h"

#include "invoices/U_Custo_Medio_Importacao.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_custo_medio_importacao_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::invoices::custo_importacao;

namespace {

class CustoMedioImportacao : public korvel::test::ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        Attach();
        for (const char* s : {
                 "INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF) VALUES (1, 'Cooperativa Vale do Taquari', 'RS')",
                 "INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, UF) VALUES (20, 'Adubos Serra Ltda', "
                 "'61590328000108', 'RS')",
                 "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, DEVOLUCAO) VALUES (31, 'Compra de "
                 "insumos', 0)",
                 "INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (3001, 'Adubo NPK 10-10-10', 'SC')",
                 "COMMIT"})
            run(s);
    }
    void run(const char* s) { session->execute(QString::fromUtf8(s)); }
    void run(const QString& s) { session->execute(s); }
    void nota(int chave, int numero, const QString& complementa = QStringLiteral("NULL"))
    {
        run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA, SERIE, "
                           "NOTA_COMPLEMENTO, SERIE_COMPLEMENTO, SEQUENCIAL_CATEGORIA_ENTRADA, DATA_ENTRADA, SITUACAO, TOTAL_PRODUTOS, "
                           "DESCONTOS, DESPESAS_ACESSORIAS, FRETE) VALUES (%1, 1, 20, %2, '1', %3, '1', 31, DATE '2026-05-04', 'A', 0, 0, 0, 0)")
                .arg(chave)
                .arg(numero)
                .arg(complementa));
    }
    // An item row of the material, no tax credit; the columns a case changes are set after.
    void item(int chave, int nota, double quantidade, double mercadoria, const QString& outros = QString())
    {
        run(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
                           "QUANTIDADE_UND, VALOR_MERCADORIA, VALOR_DESCONTO_ITEM, VALOR_IPI, IPI, ICMS, REDUCAO_ICMS, VALOR_FRETE, CREDITA_ICMS, "
                           "CREDITA_IPI, CREDITA_PIS, CREDITA_COFINS, CREDITA_ICMS_ST, VALOR_UNITARIO, VALOR_BASE_CIAP_BEM, "
                           "VALOR_BASE_DEPRECIACAO_BEM, FORMA_CALCULO_DIFAL) VALUES (%1, %2, 3001, %3, %4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                           "0, NULL)")
                .arg(chave)
                .arg(nota)
                .arg(quantidade)
                .arg(mercadoria));
        if (!outros.isEmpty())
            run(QStringLiteral("UPDATE KORVEL_MAT.ITEM_ENTRADA SET %1 WHERE SEQUENCIAL_ITEM_ENTRADA = %2").arg(outros).arg(chave));
        run("COMMIT");
    }
    // The row as the import holds it: the item with its invoice's totals, in edit state.
    std::unique_ptr<TQuery> linha(int chave)
    {
        auto q = std::make_unique<TQuery>();
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().Add(QStringLiteral("SELECT I.*, N.TOTAL_PRODUTOS TOTAL_PRODUTOS_NOTA, N.DESCONTOS DESCONTOS_NOTA, N.DESPESAS_ACESSORIAS "
                                    "DESPESAS_ACESSORIAS_NOTA, N.FRETE FRETE_NOTA FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N "
                                    "WHERE I.SEQUENCIAL_ITEM_ENTRADA = %1 AND N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA")
                         .arg(chave));
        q->SetCachedUpdates(true);
        q->Open();
        q->Edit();
        return q;
    }
    std::unique_ptr<TQuery> cabecalho(int chave)
    {
        auto q = std::make_unique<TQuery>();
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().Add(QStringLiteral("SELECT N.*, 'RS' UF_EMPRESA, 'RS' UF_CLIENTE_FORNECEDOR, CAST(NULL AS VARCHAR2(1)) NATUREZA_ESTABELECIMENTO, "
                                    "CAST(NULL AS VARCHAR2(1)) ENQUADRAMENTO FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = %1")
                         .arg(chave));
        q->Open();
        return q;
    }
    static QString dois(double v) { return QString::number(v, 'f', 2); }
    static QString dois(TDataSet* ds, const char* campo) { return dois(ds->FieldByName(QString::fromLatin1(campo))->AsFloat()); }
};

TEST_F(CustoMedioImportacao, CentsAreCutNotRounded)
{
    const std::pair<double, double> casos[] = {{33.339, 33.33}, {0.29, 0.29}, {55.5555, 55.55}, {12, 12},
                                               {0.999, 0.99}, {1.005, 1.0}, {180.1, 180.1}, {7.07, 7.07}};
    for (auto [x, esperado] : casos)
        EXPECT_DOUBLE_EQ(TruncaValorCentavos(x), esperado) << x;
}

// One item row valued on its own (the invoice's totals on the row): the goods before the item's
// discount carry the share of the invoice's discount and expenses, cut to cents, and the ICMS
// base; the recoverable taxes come out.
TEST_F(CustoMedioImportacao, TheGoodsBeforeTheItemsDiscountCarryTheShareCutToCents)
{
    struct Caso {
        const char* nome;
        double totalNota, descontosNota, despesasNota;
        const char* colunas; // of the item row
        const char* esperado;
        const char* quantidade;
    };
    // Goods 90 after a discount of 10 on the item: 100 before it; 100 x 100 / 180 = 55,5555...
    // cut to 55,55; 18 x 55,55 % = 10,00.
    const Caso casos[] = {
        {"the discount share", 180, 18, 0, "VALOR_MERCADORIA = 90, VALOR_DESCONTO_ITEM = 10", "90.00", "4"},
        {"and the expenses share", 180, 18, 9, "VALOR_MERCADORIA = 90, VALOR_DESCONTO_ITEM = 10", "95.00", "4"},
        {"no products on the invoice", 0, 18, 9, "VALOR_MERCADORIA = 90, VALOR_DESCONTO_ITEM = 10", "100.00", "4"},
        {"ICMS on the reduced base", 180, 18, 0,
         "VALOR_MERCADORIA = 90, VALOR_DESCONTO_ITEM = 10, CREDITA_ICMS = 1, ICMS = 12, REDUCAO_ICMS = 50", "84.60", "4"},
        {"a base reduced to nothing", 180, 18, 0,
         "VALOR_MERCADORIA = 90, VALOR_DESCONTO_ITEM = 10, CREDITA_ICMS = 1, ICMS = 12, REDUCAO_ICMS = 100", "79.20", "4"},
        {"IPI borne and IPI recovered", 180, 18, 0,
         "VALOR_MERCADORIA = 90, VALOR_DESCONTO_ITEM = 10, VALOR_IPI = 9, IPI = 10, CREDITA_IPI = 1", "90.00", "4"},
        {"IPI borne", 180, 18, 0, "VALOR_MERCADORIA = 90, VALOR_DESCONTO_ITEM = 10, VALOR_IPI = 9, IPI = 10", "99.00", "4"},
        {"PIS, COFINS and ST", 180, 0, 0,
         "VALOR_MERCADORIA = 90, VALOR_DESCONTO_ITEM = 10, CREDITA_PIS = 1, VALOR_PIS_NFE = 1.65, CREDITA_COFINS = 1, "
         "VALOR_COFINS_NFE = 7.6, CREDITA_ICMS_ST = 1, VALOR_ICMS_ST = 4.5, VALOR_FRETE = 3",
         "98.25", "4"},
    };
    int chave = 700;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++chave;
        nota(chave, 5000 + chave);
        run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = %1, DESCONTOS = %2, DESPESAS_ACESSORIAS = %3 WHERE "
                           "SEQUENCIAL_NOTA_ENTRADA = %4")
                .arg(c.totalNota)
                .arg(c.descontosNota)
                .arg(c.despesasNota)
                .arg(chave));
        item(chave, chave, 4, 0, QString::fromLatin1(c.colunas));
        auto nota = cabecalho(chave);
        auto q = linha(chave);
        Entrada e;
        e.nota = nota.get();
        e.item = q.get();
        e.manterFormaDifal = 1;
        Valor quantidade;
        EXPECT_EQ(dois(CalculaValorItemCustoMedio(e, q.get(), quantidade).AsFloat()), QString::fromLatin1(c.esperado));
        EXPECT_EQ(dois(quantidade.AsFloat()), QString::number(QString::fromLatin1(c.quantidade).toDouble(), 'f', 2));
    }
}

// A complement invoice's item just written: its value and the value of the material on the
// invoice it complements are summed and spread over the first invoice's 100 bags; the asset's
// depreciation base follows a new cost, stays when nothing changed and when the cost is 0.
TEST_F(CustoMedioImportacao, TheChainIsSpreadOverTheFirstInvoicesQuantityAndTheAssetBaseFollows)
{
    // 900: 100 bags for 1000. 901 complements 900 with 50 of price difference.
    nota(900, 6100);
    nota(901, 6101, QStringLiteral("6100"));
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 1000 WHERE SEQUENCIAL_NOTA_ENTRADA = 900");
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET TOTAL_PRODUTOS = 50 WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    item(9001, 900, 100, 1000);
    item(9011, 901, 0, 50);
    struct Caso {
        const char* nome;
        int controle;
        const char* antes; // VALOR_UNITARIO, VALOR_BASE_DEPRECIACAO_BEM before
        double baseAntes;
        const char* custo;
        const char* base;
    };
    const Caso casos[] = {
        {"no asset control", 0, "0", 0, "10.50", "0.00"},
        {"a new cost", 1, "0", 3, "10.50", "10.50"},
        {"the same cost", 1, "10.5", 3, "10.50", "3.00"},
    };
    CadeiaPadrao cadeia;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        run(QStringLiteral("UPDATE KORVEL_MAT.ITEM_ENTRADA SET VALOR_UNITARIO = %1, VALOR_BASE_DEPRECIACAO_BEM = %2 WHERE "
                           "SEQUENCIAL_ITEM_ENTRADA = 9011")
                .arg(QString::fromLatin1(c.antes))
                .arg(c.baseAntes));
        run("COMMIT");
        auto nota = cabecalho(901);
        auto q = linha(9011);
        Entrada e;
        e.nota = nota.get();
        e.item = q.get();
        e.cadeia = cadeia.cadeia();
        e.manterFormaDifal = 1;
        e.controlePatrimonial = c.controle;
        CalculaCustoMedioUnitarioItem(e);
        EXPECT_EQ(dois(q.get(), "VALOR_UNITARIO"), QString::fromLatin1(c.custo)) << "(50 + 1000) / 100";
        EXPECT_EQ(dois(q.get(), "VALOR_BASE_DEPRECIACAO_BEM"), QString::fromLatin1(c.base));
        EXPECT_EQ(dois(e.custoMedio.anterior.AsFloat()), dois(QString::fromLatin1(c.antes).toDouble()));
        EXPECT_EQ(dois(q.get(), "TOTAL_PRODUTOS_NOTA"), QStringLiteral("50.00")) << "the header's values on the row";
    }

    // A cost of 0 leaves the base as it was.
    item(9021, 901, 0, 0);
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET CODIGO_MATERIAL = 3002, VALOR_BASE_DEPRECIACAO_BEM = 7 WHERE SEQUENCIAL_ITEM_ENTRADA = 9021");
    run("COMMIT");
    auto nota = cabecalho(901);
    auto q = linha(9021);
    Entrada e;
    e.nota = nota.get();
    e.item = q.get();
    e.cadeia = cadeia.cadeia();
    e.manterFormaDifal = 1;
    e.controlePatrimonial = 1;
    CalculaCustoMedioUnitarioItem(e);
    EXPECT_EQ(dois(q.get(), "VALOR_UNITARIO"), QStringLiteral("0.00"));
    EXPECT_EQ(dois(q.get(), "VALOR_BASE_DEPRECIACAO_BEM"), QStringLiteral("7.00"));
}

} // namespace

} // namespace invoices_custo_medio_importacao_test
