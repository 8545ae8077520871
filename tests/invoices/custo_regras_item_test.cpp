// An item's cost net of the taxes the company recovers, the entry-tax rules chosen by priority,
// the tax-code checks with their refusals, the ICMS relief split and the DIFAL figures. Every
// expected figure is worked out by hand in the comment of its table.
#include "module_fixture.h"
#include "ui_test_support.h"

#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/U_RegraImpostoEntrada.h"
#include "invoices/tributacao_item_entrada.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_custo_regras_item_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

// Figures are compared as text with a fixed number of decimals, so an expectation pins the digits
// exactly instead of allowing a floating-point tolerance. Two decimals suit amounts; unit costs
// are checked with four.
QString fixo(const Valor& v, int casas = 2) { return v.Fixo(casas); }

// Each test builds its invoices with nota and item, brings one item into edit with editaItem,
// fills its fields with poe, calls the editor or a free check function, and reads the outcome with
// campo. The editor, the bound edits and the helpers all work on one dataset, the form's
// Q_Item_Entrada, so a value set by one is what the others see.
class CustoItem : public korvel::test::ModuleFixture {
protected:
    void SetUp() override
    {
        ModuleFixture::SetUp();
        // A mismatch found by a UiScript becomes a non-fatal test failure, so the test goes on and
        // TearDown still frees the forms. TearDown takes this reporter away again.
        UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        Attach();
        // The tests refer to these rows by key. Supplier 10 is a legal entity (501, type J) and 11
        // a natural person (502, type F); category 6 differs from 5 by its ST refund flag;
        // material 1002 has classification 77, which carries its own DIFAL form U, while 1001 has
        // no classification. CFOP 1.101 is an entry and 5.101 an exit. Rows that others refer to
        // come first, and INICIO_IMPOSTO_ENTRADA_AUTO is left empty, so a test that needs the
        // automatic mode has to set it.
        for (const char* s : {
                 "INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL, UF) VALUES (1, 'Frigorífico Araguaia S/A', 'GO')",
                 "INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE) VALUES (501, 'Embalagens Minuano Ltda', 'J')",
                 "INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, NOME, TIPO_ENTIDADE) VALUES (502, 'João Pereira', 'F')",
                 "INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC, ID_ENTIDADE) VALUES (10, 'Embalagens Minuano Ltda', "
                 "'61590328000108', 501)",
                 "INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, ID_ENTIDADE) VALUES (11, 'João Pereira', 502)",
                 "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, RESSARCIMENTO_ST, DEVOLUCAO) "
                 "VALUES (5, 'Compras', 0, 0)",
                 "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, RESSARCIMENTO_ST, DEVOLUCAO) "
                 "VALUES (6, 'Ressarcimento ST', 1, 0)",
                 "INSERT INTO KORVEL.CONFIG_KORVEL (GERAR_ITEM_ENTRADA, CODIGO_PAIS_EMPRESA, ATIVA_NOTA_ENTRADA_UNIFICADA) VALUES (1, 55, 1)",
                 "INSERT INTO KORVEL_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME) VALUES (1, 1, 'Central')",
                 "INSERT INTO KORVEL_FIS.CLASSIFICACAO_FISCAL (ID_CLASSIFICACAO_FISCAL, CODIGO_NCM, POSSUI_EXCECAO_REGRA_DIFAL, "
                 "FORMA_CALCULO_DIFAL) VALUES (77, '39241000', 1, 'U')",
                 "INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (1001, 'Bandeja isopor', 'UN')",
                 "INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA, ID_CLASSIFICACAO_FISCAL) "
                 "VALUES (1002, 'Pote plástico', 'UN', 77)",
                 "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES ('1.101', 'Compra', 'DE', 'E')",
                 "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES ('5.101', 'Venda', 'DS', 'S')",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, DIFERIMENTO) "
                 "VALUES ('000', 'Tributada', 1, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, DIFERIMENTO) "
                 "VALUES ('051', 'Diferimento', 1, 1)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, DIFERIMENTO) "
                 "VALUES ('040', 'Isenta', 2, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, DIFERIMENTO) "
                 "VALUES ('090', 'Outras', 3, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) "
                 "VALUES ('00', 'E', 1, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) "
                 "VALUES ('50', 'S', 1, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, OPERACAO, CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO) "
                 "VALUES ('02', 'E', 2, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, "
                 "TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA) VALUES ('50', 'E', 1, 0, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, "
                 "TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA) VALUES ('70', 'E', 2, 0, 1)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, OPERACAO, CODIGO_TIPO_TRIBUTACAO, "
                 "TRIBUTADO_ALIQUOTA_ZERO, PERMITE_PESSOA_FISICA) VALUES ('01', 'S', 1, 0, 1)",
                 "INSERT INTO KORVEL_FIS.TIPO_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (101, 'Alíquota básica')",
                 "INSERT INTO KORVEL_FIS.TIPO_CREDITO_CFOP (CODIGO_TIPO_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (101, '1.101')",
                 "INSERT INTO KORVEL_FIS.BASE_CREDITO_PIS_COFINS (CODIGO_CREDITO, DESCRICAO) VALUES (1, 'Aquisição de bens para revenda')",
                 "INSERT INTO KORVEL_FIS.BASE_CREDITO_CFOP (CODIGO_BASE_CREDITO, CODIGO_NATUREZA_OPERACAO) VALUES (1, '1.101')",
                 "COMMIT"})
            run(s);
        // Parent of the browse query and its data source. Neither is deleted by name: both go when
        // dono is reset.
        dono = std::make_unique<QObject>();
        Q_Nota = new TQuery(dono.get());
        Q_Nota->SetDatabaseName(QStringLiteral("Data_Base"));
        // The fixed columns stand in the browse row beside the invoice's own. Country 55 is also
        // the company's country in CONFIG_KORVEL, which makes the invoices domestic, and SP to GO
        // makes them interstate, whatever supplier the invoice has.
        Q_Nota->SQL().Add(QStringLiteral(
            "SELECT N.*, 55 CODIGO_PAIS, 'SP' UF_CLIENTE_FORNECEDOR, 'GO' UF_EMPRESA, 0 NATUREZA_ESTABELECIMENTO, 0 ENQUADRAMENTO "
            "FROM KORVEL_MAT.NOTA_ENTRADA N ORDER BY N.SEQUENCIAL_NOTA_ENTRADA"));
        ds = new TDataSource(dono.get());
        ds->SetDataSet(Q_Nota);
        // The new form is kept both in the program-wide pointer and in the fixture's own member;
        // both name the same object, which TearDown frees through the member.
        F_Nota_Entrada_Detalhe_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Novo>(nullptr, ds);
        form = F_Nota_Entrada_Detalhe_Novo;
        form->MainTable = Q_Nota;
        // The editor is built without a parent and shares the detail form's item query as its main
        // table. That is why a test can set fields through the form's query and have the editor
        // calculate from them, and why the editor must be deleted by hand before the form.
        editor = new TF_Nota_Entrada_Detalhe_Item_Novo(nullptr);
        editor->MainTable = form->Q_Item_Entrada;
        // Parent of the edits and check boxes the tests create, so they need no deletion of their
        // own.
        painel = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        // Teardown runs from the users to what they use: the edits are bound to the form's item
        // data source, the editor works on the form's item query, and the form was created over
        // the data source owned by dono. Freeing dono or the form earlier would leave the
        // remaining objects pointing at deleted ones.
        painel.reset();
        delete editor;
        // The form pointer is still null when SetUp stopped before creating it; deleting a null
        // editor above needs no such test.
        if (form)
            form->Free();
        dono.reset();
        UiScript::SetFailureReporter({});
        ModuleFixture::TearDown();
    }
    // The text is read as UTF-8 because the seed rows hold accented names. Neither overload issues
    // a commit; a test that needs one runs COMMIT as a statement of its own.
    void run(const char* s) { session->execute(QString::fromUtf8(s)); }
    void run(const QString& s) { session->execute(s); }
    QString um(const QString& s)
    {
        const auto r = Rows(s);
        return r.empty() ? QStringLiteral("<none>") : r[0][0];
    }
    // Inserts an invoice of company 1 with freight 0. The complemento text is raw SQL for two
    // columns at once, the number and series of the invoice being complemented, as in "5001, '1'";
    // null writes NULL to both. It names the numero of the other invoice, not its chave.
    void nota(int chave, int numero, const char* serie, double total, double descontos, double despesas, const char* complemento = nullptr,
              int categoria = 5, int fornecedor = 10)
    {
        // Each arg call fills the lowest numbered marker still open, so the calls follow the
        // marker numbers and not their place in the text: %9, the supplier, stands third in the
        // VALUES list but is filled last. A new column needs its marker and its arg call kept in
        // step.
        run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA, "
                           "SERIE, DATA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, SITUACAO, TOTAL_PRODUTOS, DESCONTOS, DESPESAS_ACESSORIAS, "
                           "FRETE, NOTA_COMPLEMENTO, SERIE_COMPLEMENTO) VALUES (%1, 1, %9, %2, '%3', TRUNC(SYSDATE), %8, 'A', %4, %5, %6, 0, %7)")
                .arg(chave)
                .arg(numero)
                .arg(QString::fromLatin1(serie))
                .arg(total)
                .arg(descontos)
                .arg(despesas)
                .arg(complemento ? QString::fromLatin1(complemento) : QStringLiteral("NULL, NULL"))
                .arg(categoria)
                .arg(fornecedor));
    }
    // The one quantity goes into both QUANTIDADE_UND and QUANTIDADE_CONVERSAO, since the marker %4
    // appears twice and arg replaces both. Quantity 0 makes the item of a complement that adds
    // value but no units.
    void item(int chave, int notaChave, double mercadoria, double quantidade, int material = 1001)
    {
        run(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
                           "CODIGO_ALMOXARIFADO, VALOR_MERCADORIA, QUANTIDADE_UND, QUANTIDADE_CONVERSAO) VALUES (%1, %2, %5, 1, %3, %4, %4)")
                .arg(chave)
                .arg(notaChave)
                .arg(mercadoria)
                .arg(quantidade)
                .arg(material));
    }
    // Puts the invoice on the browse row and its item in edit.
    TQuery* editaItem(int notaChave, int itemChave)
    {
        // Commits the rows the test has inserted or updated so far, before the form's queries read
        // them.
        run("COMMIT");
        // An open query would go on showing the rows it fetched earlier, so it is closed and
        // opened again to pick up invoices added since the last call.
        if (Q_Nota->Active())
            Q_Nota->Close();
        Q_Nota->Open();
        // Locate is what moves the cursor to the invoice, so this call does work as well as
        // checking it. The expectation is non-fatal: after a failed Locate the helper carries on
        // from another row.
        EXPECT_TRUE(Q_Nota->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(notaChave)));
        TQuery* q = form->Q_Item_Entrada;
        q->Close();
        // The item query is bound to the invoice by hand here, and must be closed and reopened for
        // the new value to take effect.
        q->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(Variant(notaChave));
        q->Open();
        EXPECT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(itemChave)));
        // The row is left in edit with nothing posted. Callers end with Cancel, so the next use
        // starts again from the stored item instead of the values of the previous case.
        q->Edit();
        return q;
    }
    // An empty Variant clears the field, which the unit price cases use to start without a price.
    void poe(TQuery* q, const char* campo, const Variant& v) { q->FieldByName(QString::fromLatin1(campo))->SetValue(v); }
    // Reads the field through Valor, so a number comes back as text with fixed decimals. An empty
    // field reads as zero: a unit price that stays empty is expected as "0.0000000000".
    QString campo(TQuery* q, const char* nome, int casas = 2) { return Valor::De(q->FieldByName(QString::fromLatin1(nome))).Fixo(casas); }
    // Makes a currency edit bound to one field of the item row. The check functions take edits
    // rather than fields, so this is how a value set with poe reaches them and how a value they
    // clear gets back to campo.
    TcxDBCurrencyEdit* edit(const char* campoItem)
    {
        auto* e = new TcxDBCurrencyEdit(painel.get());
        e->SetDataSource(form->DS_Item_Entrada);
        e->SetDataField(QString::fromLatin1(campoItem));
        return e;
    }

    // Only these two own what they point to. Q_Nota and ds belong to dono, while form and editor
    // are freed explicitly in TearDown.
    std::unique_ptr<QObject> dono;
    std::unique_ptr<QWidget> painel;
    TQuery* Q_Nota = nullptr;
    TDataSource* ds = nullptr;
    TF_Nota_Entrada_Detalhe_Novo* form = nullptr;
    TF_Nota_Entrada_Detalhe_Item_Novo* editor = nullptr;
};

// Invoice: products 4000.00, discount 100.00, other expenses 40.00. Item: goods 1000.00 for 10
// units, IPI 50.00 at 5 %, ICMS 12 %, PIS 16.50, COFINS 76.00, ST 30.00, own freight 20.00.
// Share 25 %: discount 25.00, expenses 10.00. Gross 1000 + 50 - 25 + 10 + 20 = 1055.00.
// ICMS credit 12 % of 975.00 = 117.00; with 33.33 % reduction 975 - 324.9675 = 650.03 gives
// 78.00; with 100 % the unreduced 975.00 gives 117.00 again. IPI credit 5 % of 1000 = 50.00.
// Retained ST 12.34 counts only while the ST is 0. DIFAL single base: 6 % of the ICMS base
// 125.00 = 7.50, added with its credit box off; double base (12 % origin, 18 % internal):
// (125 - 15) / 0.82 = 134.15 and 134.15 x 18 % - 15 = 9.15.
TEST_F(CustoItem, CostPerStockUnitSubtractsEachRecoverableTaxAndAddsTheBorneOnes)
{
    // The five integers are the item's CREDITA_ flags, 0 or 1. A null formaFornecedor stores NULL
    // as the supplier's DIFAL form; custo is the expected cost per stock unit with four decimals.
    struct Caso {
        const char* nome;
        int icms, ipi, pis, cofins, st;
        double reducao, stValor, stRetido, diferencial;
        const char* formaFornecedor;
        const char* custo;
    };
    // Each cost is the gross 1055.00, less the credits and plus the borne taxes, over 10 units.
    // With ICMS alone: (1055 - 117) / 10 = 93.80. With all five flags: 1055 - 117 - 50 - 16.50 -
    // 76 + 30 = 825.50, so 82.55. The ST works the other way round from the rest: its flag set to
    // 1 adds the 30.00, and with 0 the ST stays out of the cost.
    const Caso casos[] = {
        {"nenhum crédito", 0, 0, 0, 0, 0, 0, 30, 0, 0, nullptr, "105.5000"},
        {"ICMS", 1, 0, 0, 0, 0, 0, 30, 0, 0, nullptr, "93.8000"},
        {"ICMS com redução", 1, 0, 0, 0, 0, 33.33, 30, 0, 0, nullptr, "97.7000"},
        {"ICMS com redução total", 1, 0, 0, 0, 0, 100, 30, 0, 0, nullptr, "93.8000"},
        {"IPI", 0, 1, 0, 0, 0, 0, 30, 0, 0, nullptr, "100.5000"},
        {"PIS", 0, 0, 1, 0, 0, 0, 30, 0, 0, nullptr, "103.8500"},
        {"COFINS", 0, 0, 0, 1, 0, 0, 30, 0, 0, nullptr, "97.9000"},
        {"ST somada", 0, 0, 0, 0, 1, 0, 30, 0, 0, nullptr, "108.5000"},
        {"ST retida sem ST", 0, 0, 0, 0, 1, 0, 0, 12.34, 0, nullptr, "106.7340"},
        {"ST retida com ST", 0, 0, 0, 0, 1, 0, 5, 12.34, 0, nullptr, "106.0000"},
        {"todos", 1, 1, 1, 1, 1, 0, 30, 0, 0, nullptr, "82.5500"},
        {"DIFAL base única", 0, 0, 0, 0, 0, 0, 30, 0, 6, "U", "106.2500"},
        {"DIFAL base dupla", 0, 0, 0, 0, 0, 0, 30, 0, 6, "D", "106.4150"},
    };
    nota(600, 9001, "1", 4000, 100, 40);
    item(6001, 600, 1000, 10);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // The DIFAL form belongs to the supplier and not to the item, so it is stored before
        // editaItem, which commits it and then opens the item.
        run(QStringLiteral("UPDATE KORVEL_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = %1 WHERE CODIGO_FORNECEDOR = 10")
                .arg(c.formaFornecedor ? QStringLiteral("'%1'").arg(QString::fromLatin1(c.formaFornecedor)) : QStringLiteral("NULL")));
        TQuery* q = editaItem(600, 6001);
        // The DIFAL credit flag is 0 in every case, so a nonzero DIFAL rate always raises the
        // cost; the cases with rate 0 are not touched by it.
        for (auto [nome, v] : {std::pair{"CREDITA_ICMS", c.icms}, {"CREDITA_IPI", c.ipi}, {"CREDITA_PIS", c.pis},
                               {"CREDITA_COFINS", c.cofins}, {"CREDITA_ICMS_ST", c.st}, {"CREDITA_DIFERENCIAL_ALIQUOTA", 0}})
            poe(q, nome, Variant(v));
        poe(q, "VALOR_IPI", Variant(50.0));
        poe(q, "IPI", Variant(5));
        poe(q, "ICMS", Variant(12));
        poe(q, "REDUCAO_ICMS", Variant(c.reducao));
        poe(q, "VALOR_PIS_NFE", Variant(16.5));
        poe(q, "VALOR_COFINS_NFE", Variant(76.0));
        poe(q, "VALOR_ICMS_ST", Variant(c.stValor));
        poe(q, "VALOR_ICMS_ST_RETIDO", Variant(c.stRetido));
        poe(q, "VALOR_FRETE", Variant(20.0));
        // This base serves the DIFAL figures only. The ICMS credit comes from the goods less their
        // share of the discount, 975.00: taken from 125.00 it would be 15.00 instead of the 117.00
        // expected.
        poe(q, "BASE_CALCULO_ICMS", Variant(125.0));
        poe(q, "DIFERENCIAL_ALIQUOTA", Variant(c.diferencial));
        poe(q, "ALIQUOTA_ESTADO_ORIGEM", Variant(12));
        poe(q, "ALIQUOTA_ICMS_INTERNO", Variant(18));
        // A starting cost that no case produces. The editor must keep it as the old average cost,
        // checked below as 1.00, while the field itself receives the new one.
        poe(q, "VALOR_UNITARIO", Variant(1.0));
        editor->Valor_Unitario(nullptr);
        EXPECT_EQ(campo(q, "VALOR_UNITARIO", 4), QString::fromLatin1(c.custo));
        EXPECT_EQ(fixo(editor->Custo_medio_unit_old), QStringLiteral("1.00"));
        EXPECT_EQ(editor->Custo_medio_unit_new.Fixo(4), QString::fromLatin1(c.custo));
        // The calculation also writes the invoice's product total into the item row. It is the
        // divisor of the item's share: 1000 / 4000 = 25 %.
        EXPECT_EQ(campo(q, "TOTAL_PRODUTOS_NOTA"), QStringLiteral("4000.00"));
        q->Cancel();
    }
}

// Invoice 700 carries 100 units for 1000.00; 701 complements it with 200.00 and no quantity:
// either item costs (1000 + 200) / 100 = 12. Invoices 702 and 703 name each other as the
// invoice they complement: the walks stop at the invoice met again, 702's 300.00 for 3 units and
// 703's 60.00 give 120. A return category matches its complements by client, so the supplier's
// complement 705 does not count for the return invoice 704 (80.00 for 4 units: 20).
TEST_F(CustoItem, ComplementChainsSpreadTheirValueOverTheFirstInvoicesQuantityAndStopAtALoop)
{
    // Complements are linked by invoice number and series: 701 names 5001, the number of invoice
    // 700, and not its key.
    nota(700, 5001, "1", 1000, 0, 0);
    nota(701, 5002, "1", 200, 0, 0, "5001, '1'");
    nota(702, 5003, "1", 300, 0, 0, "5004, '1'");
    nota(703, 5004, "1", 60, 0, 0, "5003, '1'");
    run("INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, RESSARCIMENTO_ST, DEVOLUCAO) VALUES (7, 'Devolução', 0, 1)");
    nota(704, 5005, "1", 80, 0, 0, nullptr, 7);
    // The helper always writes a supplier, so the return invoice is turned into a client's one
    // after the insert.
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET CODIGO_CLIENTE = 30, CODIGO_FORNECEDOR = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 704");
    // Number and series match the return invoice, but 705 is a supplier's invoice. If it were
    // counted, 704 would cost (80 + 500) / 4 = 145 instead of 20.
    nota(705, 5006, "1", 500, 0, 0, "5005, '1'");
    // Each item carries its invoice's whole product total, so no share of the invoice has to be
    // worked out. The complements have quantity 0 and can only take their divisor from the invoice
    // they complement.
    item(7001, 700, 1000, 100);
    item(7011, 701, 200, 0);
    item(7021, 702, 300, 3);
    item(7031, 703, 60, 0);
    item(7041, 704, 80, 4);
    item(7051, 705, 500, 0);
    struct Caso {
        int nota, item;
        const char* custo;
    };
    // The first chain is entered from both ends, at the complement 701 and at the invoice 700, and
    // must give the same 12. For the loop, entering at 702 gives (300 + 60) / 3 = 120, each value
    // counted once.
    const Caso casos[] = {{701, 7011, "12.0000"}, {700, 7001, "12.0000"}, {702, 7021, "120.0000"}, {704, 7041, "20.0000"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nota);
        TQuery* q = editaItem(c.nota, c.item);
        editor->Valor_Unitario(nullptr);
        EXPECT_EQ(campo(q, "VALOR_UNITARIO", 4), QString::fromLatin1(c.custo));
        q->Cancel();
    }
}

// 90.00 with 10 % off for 3 units: 100 / 3 = 33.333...; a price already there stays; with no
// purchase quantity the price stays empty. 4 x 2.53125 = 10.125 is rounded by the database to
// 10.13; a discount above it is refused and zeroed. Truncation keeps 12.34 of 12.349 either sign.
TEST_F(CustoItem, UnitPriceGoodsValueAndTotalFollowQuantityPriceAndDiscount)
{
    nota(800, 8001, "1", 100, 0, 0);
    item(8001, 800, 0, 3);
    TQuery* q = editaItem(800, 8001);
    // An empty unitario means no price yet, the only state in which the editor fills one in.
    struct CasoUnitario {
        double mercadoria, percentual, quantidade;
        Variant unitario;
        const char* esperado;
    };
    // The discount is undone before dividing: 90 / (1 - 0.10) = 100, then 100 / 3. Without a
    // discount it is 90 / 3 = 30. In the last row the quantity is 0, so no division takes place
    // and the field stays empty.
    const CasoUnitario unitarios[] = {
        {90, 10, 3, Variant(), "33.3333333333"},
        {90, 0, 3, Variant(), "30.0000000000"},
        {90, 10, 3, Variant(5.0), "5.0000000000"},
        {90, 10, 0, Variant(), "0.0000000000"},
    };
    // All cases share one edit of the row, without a Cancel between them, so each must set all
    // four fields; one left out would keep the value of the case before.
    for (const CasoUnitario& c : unitarios) {
        poe(q, "VALOR_MERCADORIA", Variant(c.mercadoria));
        poe(q, "PERCENTUAL_DESCONTO_ITEM", Variant(c.percentual));
        poe(q, "QUANTIDADE_CONVERSAO", Variant(c.quantidade));
        poe(q, "VALOR_UNITARIO_ITEM", c.unitario);
        editor->Valor_Unitario_Item(nullptr);
        EXPECT_EQ(campo(q, "VALOR_UNITARIO_ITEM", 10), QString::fromLatin1(c.esperado)) << c.quantidade;
    }
    poe(q, "QUANTIDADE_CONVERSAO", Variant(4));
    // 2.53125 has an exact binary form, so 4 times it is exactly 10.125 and the rounding really
    // meets a tie. Less the 0.13 discount set below, 10.13 gives the goods value 10.00.
    poe(q, "VALOR_UNITARIO_ITEM", Variant(2.53125));
    poe(q, "PERCENTUAL_DESCONTO_ITEM", Variant(0));
    poe(q, "VALOR_DESCONTO_ITEM", Variant(0.13));
    editor->Valor_Total_Item(nullptr);
    EXPECT_EQ(campo(q, "VALOR_MERCADORIA"), QStringLiteral("10.00"));
    {
        // The refusal has a script of its own, limited to this block. The discount of 11 is above
        // the 10.13 total, so the editor shows the message, sets the discount to 0 and leaves the
        // goods at the full 10.13.
        UiScript script;
        script.ExpectMessage(QStringLiteral("O Valor do Desconto não pode ser maior que o Total de Produtos/Serviços."), mrOk);
        poe(q, "VALOR_DESCONTO_ITEM", Variant(11));
        editor->Valor_Total_Item(nullptr);
        EXPECT_EQ(campo(q, "VALOR_DESCONTO_ITEM"), QStringLiteral("0.00"));
        EXPECT_EQ(campo(q, "VALOR_MERCADORIA"), QStringLiteral("10.13"));
    }
    // The total builds on the goods value left by the block above: 10.13 + 1.50 + 0.37 = 12.00.
    // The editor keeps the same figure in new_total_item.
    poe(q, "VALOR_IPI", Variant(1.5));
    poe(q, "VALOR_ICMS_ST", Variant(0.37));
    editor->Valor_Total(nullptr);
    EXPECT_EQ(campo(q, "VALOR_TOTAL"), QStringLiteral("12.00"));
    EXPECT_EQ(fixo(editor->new_total_item), QStringLiteral("12.00"));
    // RedondaValores cuts toward zero, so the negative value gives -12.34 and not -12.35.
    EXPECT_EQ(fixo(editor->RedondaValores(Valor::Texto("12.349"), 2)), QStringLiteral("12.34"));
    EXPECT_EQ(fixo(editor->RedondaValores(Valor::Texto("-12.349"), 2)), QStringLiteral("-12.34"));
    // Redonda, in contrast, rounds. The figure is passed as text because 2.675 as a double lies
    // slightly below the tie and could come out as 2.67.
    EXPECT_EQ(fixo(editor->Redonda(Valor::Texto("2.675"), 2)), QStringLiteral("2.68"));
    q->Cancel();
}

// A rule at each of the eight ICMS levels, all matching category 5, SP to GO, nature 1, framing
// 2 and classification 77: the lowest level wins, and removing it hands over to the next. Rules
// that set another nature, or that are not yet or no longer valid, are never chosen.
TEST_F(CustoItem, IcmsRuleOfTheMostSpecificLevelWins)
{
    // level: nature, framing, classification (0 unset)
    const int niveis[8][3] = {{1, 2, 77}, {1, 2, 0}, {1, 0, 77}, {0, 2, 77}, {1, 0, 0}, {0, 0, 77}, {0, 2, 0}, {0, 0, 0}};
    // This rule differs from the wanted one by its nature, 2 instead of 1. The last lookup of the
    // test asks for nature 2 and finds it, which shows that the nature alone kept it out before.
    run("INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO, "
        "NATUREZA_ESTABELECIMENTO, CODIGO_NATUREZA_OPERACAO, ALIQUOTA) VALUES (90, 5, 'SP', 'GO', 2, '1.101', 4)");
    // Rules 91 and 92 are as specific as level 1, but one starts tomorrow and the other ended
    // yesterday. If the dates were ignored, they would be taken ahead of level 2 once rule 1 is
    // deleted.
    run("INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO, "
        "NATUREZA_ESTABELECIMENTO, ENQUADRAMENTO_ESTABELECIMENTO, ID_CLASSIFICACAO_FISCAL, DATA_INICIAL) VALUES (91, 5, 'SP', 'GO', 1, 2, 77, TRUNC(SYSDATE) + 1)");
    run("INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO, "
        "NATUREZA_ESTABELECIMENTO, ENQUADRAMENTO_ESTABELECIMENTO, ID_CLASSIFICACAO_FISCAL, DATA_FINAL) VALUES (92, 5, 'SP', 'GO', 1, 2, 77, TRUNC(SYSDATE) - 1)");
    // Rule n + 1 stands at level n + 1 with rate n + 10, so its identifier and rate both tell
    // which level answered. An unset condition is stored as 0 here, not as NULL.
    for (int n = 0; n < 8; ++n)
        run(QStringLiteral("INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, "
                           "UF_DESTINO, NATUREZA_ESTABELECIMENTO, ENQUADRAMENTO_ESTABELECIMENTO, ID_CLASSIFICACAO_FISCAL, ALIQUOTA, "
                           "CODIGO_SITUACAO_TRIBUTARIA, DATA_INICIAL) VALUES (%1, 5, 'SP', 'GO', %2, %3, %4, %5, '000', TRUNC(SYSDATE))")
                .arg(n + 1)
                .arg(niveis[n][0])
                .arg(niveis[n][1])
                .arg(niveis[n][2])
                .arg(n + 10));
    run("COMMIT");
    // Six in the evening of the current day. The rules that start today must already apply at that
    // hour, and the one starting tomorrow must not.
    const TDateTime hoje = session->selectValue(QStringLiteral("SELECT TRUNC(SYSDATE) + 0.75 FROM DUAL")).AsDateTime();
    // At each pass rule n is the lowest level left, because the pass before deleted the one above
    // it. The expected rate n + 9 is the n + 10 of the insert with n counted from 1.
    for (int n = 1; n <= 8; ++n) {
        SCOPED_TRACE(n);
        const TRetornaRegra r = BuscaRegraImpostoICMS(5, QStringLiteral("SP"), QStringLiteral("GO"), 1, 2, 77, hoje);
        // A rule found comes back as 28 values read by position: 0 is the identifier, 9 the tax
        // code and 10 the rate. The assertion is fatal because the lines after it index into the
        // list, and a lookup without a rule returns a single value.
        ASSERT_EQ(r.size(), 28u);
        EXPECT_TRUE(RegraEncontrada(r));
        EXPECT_EQ(r[0].AsInteger(), n);
        EXPECT_EQ(r[9].AsString(), QStringLiteral("000"));
        EXPECT_EQ(r[10].AsInteger(), n + 9);
        run(QStringLiteral("DELETE FROM KORVEL_FIS.PARAMETRO_IMP_ENT_ICMS WHERE ID_PARAMETRO_IMP_ENT_ICMS = %1").arg(n));
    }
    // Only the other nature's rule and the two out of date remain: no rule.
    const TRetornaRegra nenhuma = BuscaRegraImpostoICMS(5, QStringLiteral("SP"), QStringLiteral("GO"), 1, 2, 77, hoje);
    EXPECT_EQ(nenhuma.size(), 1u);
    EXPECT_FALSE(RegraEncontrada(nenhuma));
    EXPECT_EQ(BuscaRegraImpostoICMS(5, QStringLiteral("SP"), QStringLiteral("GO"), 2, 2, 77, hoje)[0].AsInteger(), 90);
}

// IPI: the supplier's own rule, then any supplier's rule of the classification, then the
// category's rule without classification. PIS/COFINS: framing and entity, framing without
// entity, entity without framing, any framing or entity (the lowest identifier among them),
// then no classification.
TEST_F(CustoItem, IpiAndPisCofinsRulesByPriorityReachAnotherSuppliersRuleOnlyWhenNothingCloserExists)
{
    // IPI rule 31 belongs to entity 501, and 33 has no classification. Among the PIS/COFINS rules,
    // 41 has framing 1 and entity 501, 42 only the framing, 43 only the entity, 44 a framing and
    // an entity that no case below asks for, and 45 no classification.
    for (const char* s : {
             "INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_IPI (ID_PARAMETRO_IMP_ENT_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, ID_CLASSIFICACAO_FISCAL, "
             "ID_ENTIDADE, CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA) VALUES (31, 5, 77, 501, '00', 5)",
             "INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_IPI (ID_PARAMETRO_IMP_ENT_IPI, SEQUENCIAL_CATEGORIA_ENTRADA, ID_CLASSIFICACAO_FISCAL, "
             "CODIGO_SITUACAO_TRIBUTARIA, ALIQUOTA) VALUES (33, 5, NULL, '02', 0)",
             "INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_PISCOFINS (ID_PARAMETRO_IMP_ENT_PISCOFINS, SEQUENCIAL_CATEGORIA_ENTRADA, "
             "ID_CLASSIFICACAO_FISCAL, ENQUADRAMENTO_ESTABELECIMENTO, ID_ENTIDADE, CODIGO_SITUACAO_TRIBUTARIA) VALUES (41, 5, 77, 1, 501, '50')",
             "INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_PISCOFINS (ID_PARAMETRO_IMP_ENT_PISCOFINS, SEQUENCIAL_CATEGORIA_ENTRADA, "
             "ID_CLASSIFICACAO_FISCAL, ENQUADRAMENTO_ESTABELECIMENTO, CODIGO_SITUACAO_TRIBUTARIA) VALUES (42, 5, 77, 1, '50')",
             "INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_PISCOFINS (ID_PARAMETRO_IMP_ENT_PISCOFINS, SEQUENCIAL_CATEGORIA_ENTRADA, "
             "ID_CLASSIFICACAO_FISCAL, ID_ENTIDADE, CODIGO_SITUACAO_TRIBUTARIA) VALUES (43, 5, 77, 501, '50')",
             "INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_PISCOFINS (ID_PARAMETRO_IMP_ENT_PISCOFINS, SEQUENCIAL_CATEGORIA_ENTRADA, "
             "ID_CLASSIFICACAO_FISCAL, ENQUADRAMENTO_ESTABELECIMENTO, ID_ENTIDADE, CODIGO_SITUACAO_TRIBUTARIA) VALUES (44, 5, 77, 3, 999, '70')",
             "INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_PISCOFINS (ID_PARAMETRO_IMP_ENT_PISCOFINS, SEQUENCIAL_CATEGORIA_ENTRADA, "
             "CODIGO_SITUACAO_TRIBUTARIA) VALUES (45, 5, '70')",
             "COMMIT"})
        run(s);
    const TDateTime hoje = session->selectValue(QStringLiteral("SELECT SYSDATE FROM DUAL")).AsDateTime();
    struct CasoIpi {
        qint64 classificacao, entidade, regra;
    };
    // Entity 502 has no IPI rule of its own, so it gets 31, the rule of entity 501 for the same
    // classification. Classification 88 has no rule at all and falls to the category's rule 33.
    for (const CasoIpi& c : {CasoIpi{77, 501, 31}, CasoIpi{77, 502, 31}, CasoIpi{88, 501, 33}}) {
        // An IPI rule comes back as 14 values and a PIS/COFINS one as 19, against 28 for ICMS; in
        // all three the identifier is first.
        const TRetornaRegra r = BuscaRegraImpostoIPI(5, c.classificacao, c.entidade, hoje);
        ASSERT_EQ(r.size(), 14u);
        EXPECT_EQ(r[0].AsInteger(), c.regra) << c.classificacao << "/" << c.entidade;
    }
    struct CasoPis {
        qint64 classificacao, enquadramento, entidade, regra;
    };
    // Framing 2 with entity 501 skips 41 and 42 and reaches 43, the rule with the entity alone.
    // Framing 2 with entity 502 matches nothing close, so the lowest identifier of classification
    // 77 answers: 41, ahead of 44. Entity 0 stands for no entity and gives 42.
    const CasoPis pis[] = {{77, 1, 501, 41}, {77, 1, 0, 42}, {77, 1, 502, 42}, {77, 2, 501, 43}, {77, 2, 502, 41}, {88, 1, 501, 45}};
    for (const CasoPis& c : pis) {
        const TRetornaRegra r = BuscaRegraImpostoPisCofins(5, c.classificacao, c.enquadramento, c.entidade, hoje);
        ASSERT_EQ(r.size(), 19u);
        EXPECT_EQ(r[0].AsInteger(), c.regra) << c.classificacao << "/" << c.enquadramento << "/" << c.entidade;
    }
    // Category 6 has no rule at all.
    EXPECT_EQ(BuscaRegraImpostoPisCofins(6, 77, 1, 501, hoje), TRetornaRegra{Variant(0)});
}

// The switch follows the configured start date by day; a failing lookup is reported with the
// caller's text, never taken for "no rule".
TEST_F(CustoItem, AutomaticModeByStartDayAndALookupFailureIsReported)
{
    // The seeded configuration row has no start date, so the mode is off and the date reads as 0.
    EXPECT_FALSE(VerificaImpostoEntradaAuto());
    EXPECT_DOUBLE_EQ(RetornaInicioImpostoEntradaAuto().AsDateTime(), 0.0);
    // The start is put at noon, so a comparison by time of day would make the result depend on the
    // hour at which the test runs.
    run("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = TRUNC(SYSDATE) + 0.5");
    run("COMMIT");
    EXPECT_TRUE(VerificaImpostoEntradaAuto());
    const TDateTime hoje = session->selectValue(QStringLiteral("SELECT TRUNC(SYSDATE) FROM DUAL")).AsDateTime();
    // With the start at noon today, 02:24 today already counts as in force, since the days are
    // equal. 21:36 yesterday does not, although it is less than a day before the start.
    EXPECT_TRUE(ImpostoEntradaAutoVigente(hoje + 0.1));
    EXPECT_FALSE(ImpostoEntradaAutoVigente(hoje - 0.1));
    // Without any configuration row the mode is off as well, and the start date comes back null.
    run("DELETE FROM KORVEL.CONFIG_KORVEL");
    run("COMMIT");
    EXPECT_FALSE(VerificaImpostoEntradaAuto());
    EXPECT_TRUE(RetornaInicioImpostoEntradaAuto().IsNull());

    // Without its table the lookup query itself fails, which is a different thing from a query
    // that finds no rule.
    run("DROP TABLE KORVEL_FIS.PARAMETRO_IMP_ENT_IPI");
    try {
        BuscaRegraImpostoIPI(5, 77, 501, hoje);
        // Reached only when the lookup returns instead of throwing, so a swallowed error fails the
        // test.
        ADD_FAILURE() << "no error";
    } catch (const std::exception& e) {
        // Only the beginning is compared: the caller's text up to the line break. What follows it
        // is left open.
        EXPECT_TRUE(ExceptionMessage(e).startsWith(
            QStringLiteral("Ocorreu um erro ao buscar as Regras de impostos de IPI para entrada desse produto: \n")))
            << ExceptionMessage(e).toStdString();
    }
}

// Each refusal of the tax-code checks, with what it leaves of the edits.
TEST_F(CustoItem, TaxCodeChecksRefuseWithTheirTextsAndSwitchTheRateEdits)
{
    nota(900, 9901, "1", 100, 0, 0);
    item(9001, 900, 100, 1);
    TQuery* q = editaItem(900, 9001);
    // The checks read the rate and value from these edits and clear them through the same edits,
    // so the effect is visible in the item's fields. The ICMS, IPI and PIS/COFINS tables below all
    // use the one row in edit.
    auto* aliquota = edit("ICMS");
    auto* valorIcms = edit("VALOR_ICMS_NFE");
    auto* aliquotaIpi = edit("IPI");
    auto* valorIpi = edit("VALOR_IPI_NFE");
    auto* aliquotaPis = edit("ALIQUOTA_PERCENTUAL_PIS");
    auto* valorPis = edit("VALOR_PIS_NFE");
    auto* aliquotaCofins = edit("ALIQUOTA_PERCENTUAL_COFINS");
    auto* valorCofins = edit("VALOR_COFINS_NFE");
    auto* caixa = new TcxCheckBox(painel.get());
    // The columns valida, transferencia and categoria are passed straight to the check. The last
    // three are what must hold afterwards: the returned result and whether the rate edit and the
    // box remain enabled.
    struct CasoIcms {
        const char* cst;
        bool valida;
        double aliquota, valor, transferencia;
        const char* categoria;
        const char* mensagem;   // nullptr: none
        bool resultado, aliquotaHabilitada, caixaHabilitada;
    };
    // Only the unknown code 999 is refused. A taxed code with a zero rate or value shows its
    // message and still returns true. With both at 0, only the rate's message is expected. Code
    // 051 is seeded with deferral and may have value 0, and refund category 6 may have both at 0
    // without a message. Exempt 040 always loses the box, but loses the rate edit only when valida
    // is false; 090 on a transfer keeps both.
    const CasoIcms icms[] = {
        {"999", true, 12, 12, 0, "5", "Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!", false, true, true},
        {"000", true, 0, 0, 0, "5", "A alíquota de ICMS deve ser maior que zero. Por favor verifique!", true, true, true},
        {"000", true, 12, 0, 0, "5", "O valor de ICMS deve ser maior que zero. Por favor verifique!", true, true, true},
        {"051", true, 12, 0, 0, "5", nullptr, true, true, true},
        {"000", true, 0, 0, 0, "6", nullptr, true, true, true},
        {"040", true, 12, 12, 0, "5", nullptr, true, true, false},
        {"040", false, 12, 12, 0, "5", nullptr, true, false, false},
        {"090", false, 12, 12, 1, "5", nullptr, true, true, true},
        {"040", false, 12, 12, 1, "5", nullptr, true, false, false},
    };
    for (const CasoIcms& c : icms) {
        SCOPED_TRACE(std::string(c.cst) + (c.valida ? " valida" : "") + " " + c.categoria);
        poe(q, "ICMS", Variant(c.aliquota));
        poe(q, "VALOR_ICMS_NFE", Variant(c.valor));
        // The edit and the box are shared by all the cases, and one case may leave them disabled,
        // so they are enabled again before each call.
        aliquota->SetEnabled(true);
        caixa->SetEnabled(true);
        UiScript script;
        if (c.mensagem)
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        EXPECT_EQ(ValidaSituacaoTributariaICMS(QString::fromLatin1(c.cst), c.valida, aliquota, c.transferencia, valorIcms, caixa,
                                               QString::fromLatin1(c.categoria), 0),
                  c.resultado);
        EXPECT_EQ(aliquota->Enabled(), c.aliquotaHabilitada);
        EXPECT_EQ(caixa->Enabled(), c.caixaHabilitada);
        // A rate edit that gets disabled must also have its field cleared, so that no rate stays
        // stored behind an edit the user cannot reach.
        if (!c.aliquotaHabilitada) {
            EXPECT_EQ(campo(q, "ICMS"), QStringLiteral("0.00"));
        }
        // Zero pending means that the expected message was really shown; without this line a
        // missing message would have to be noticed elsewhere.
        EXPECT_EQ(script.Pending(), 0);
    }
    struct CasoIpi {
        const char* cst;
        double aliquota, valor;
        const char* mensagem;
        bool resultado;
    };
    // Here a zero rate or value makes the check return false, unlike the ICMS one, which only
    // shows its message. Code 77 is not in the table, 50 is seeded as an exit code, and 00 is a
    // taxed entry code that needs both figures above 0.
    const CasoIpi ipi[] = {
        {"77", 5, 5, "Código Situação Tributária de IPI não cadastrado. Por Favor verifique!", false},
        {"50", 5, 5, "Código Situação Tributária de IPI informado não é de operações de entrada. Por Favor verifique!", false},
        {"00", 0, 5, "A alíquota de IPI deve ser maior que zero. Por favor verifique!", false},
        {"00", 5, 0, "O valor de IPI deve ser maior que zero. Por favor verifique!", false},
        {"00", 5, 5, nullptr, true},
    };
    for (const CasoIpi& c : ipi) {
        SCOPED_TRACE(c.cst);
        poe(q, "IPI", Variant(c.aliquota));
        poe(q, "VALOR_IPI_NFE", Variant(c.valor));
        UiScript script;
        if (c.mensagem)
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        EXPECT_EQ(ValidaSituacaoTributariaIPI(QString::fromLatin1(c.cst), true, aliquotaIpi, valorIpi, nullptr), c.resultado);
        // The rate typed by the user must survive the check, also when the code is refused.
        EXPECT_EQ(campo(q, "IPI"), QString::number(c.aliquota, 'f', 2));
    }
    struct CasoPis {
        const char* cst;
        double pis, cofins, valorPis, valorCofins;
        const char* mensagem;
        bool resultado, zerados;
    };
    // One of the two taxes at zero is enough for a refusal: the rows of code 50 have PIS filled in
    // and only the COFINS rate or value at 0. Code 70 is an entry code that is not taxed, so it is
    // accepted and its figures are cleared.
    const CasoPis pis[] = {
        {"88", 1.65, 7.6, 1.65, 7.6, "Código Situação Tributária de PIS/Cofins não cadastrado. Por Favor verifique!", false, false},
        {"01", 1.65, 7.6, 1.65, 7.6, "Código Situação Tributária de PIS/Cofins informado não é de operações de entrada. Por Favor verifique!", false, false},
        {"50", 1.65, 0, 1.65, 7.6, "A alíquota de PIS/Cofins deve ser maior que zero. Por favor verifique!", false, false},
        {"50", 1.65, 7.6, 1.65, 0, "O valor de PIS/Cofins deve ser maior que zero. Por favor verifique!", false, false},
        {"70", 1.65, 7.6, 1.65, 7.6, nullptr, true, true},
    };
    // The edits are not enabled again between these cases. Code 70, which disables the PIS rate,
    // therefore stands last; a row added after it would start from a disabled edit.
    for (const CasoPis& c : pis) {
        SCOPED_TRACE(c.cst);
        poe(q, "ALIQUOTA_PERCENTUAL_PIS", Variant(c.pis));
        poe(q, "ALIQUOTA_PERCENTUAL_COFINS", Variant(c.cofins));
        poe(q, "VALOR_PIS_NFE", Variant(c.valorPis));
        poe(q, "VALOR_COFINS_NFE", Variant(c.valorCofins));
        UiScript script;
        if (c.mensagem)
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        EXPECT_EQ(ValidaSituacaoTributariaPisCofins(QString::fromLatin1(c.cst), true, aliquotaPis, valorPis, aliquotaCofins, valorCofins,
                                                    nullptr, nullptr),
                  c.resultado);
        // A refusal leaves the typed COFINS value as it was; only the accepted untaxed code sets
        // it to 0 and disables the PIS rate edit.
        EXPECT_EQ(campo(q, "VALOR_COFINS_NFE"), c.zerados ? QStringLiteral("0.00") : QString::number(c.valorCofins, 'f', 2));
        EXPECT_EQ(aliquotaPis->Enabled(), !c.zerados);
    }
    q->Cancel();
}

// The CFOP, credit and natural-person checks: each refusal's text.
TEST_F(CustoItem, CfopCreditAndNaturalPersonChecksRefuseWithTheirTexts)
{
    struct Caso {
        const char* nome;
        // The call is stored instead of made in the table, because the message script of the case
        // must exist before the check runs.
        std::function<bool()> chama;
        const char* mensagem;
        bool resultado;
    };
    // Type 102 and base 2 are refused because only type 101 and base 1 are linked to CFOP 1.101 in
    // the seed rows; the message shows the CFOP without its dot. Code 50 does not allow natural
    // persons, so it is refused for supplier 11, of type F, and accepted for 10, of type J. A code
    // missing from the table is accepted by this check; the one on the tax code itself is what
    // reports unknown codes.
    const Caso casos[] = {
        {"CFOP inexistente", [] { return ValidaCFOPEntrada(Variant("1.999")); }, "É necessário informar um CFOP válido! Por favor verifique!", false},
        {"CFOP de saída", [] { return ValidaCFOPEntrada(Variant("5.101")); }, "O CFOP informado não é de Entrada! Por favor, verifique! ", false},
        {"CFOP de entrada", [] { return ValidaCFOPEntrada(Variant("1.101")); }, nullptr, true},
        {"tipo de crédito", [] { return ValidaTipoCreditoCFOP(nullptr, Variant("1.101"), Variant(102)); },
         "Tipo de Crédito não permitido para o CFOP 1101! ", false},
        {"tipo de crédito aceito", [] { return ValidaTipoCreditoCFOP(nullptr, Variant("1.101"), Variant(101)); }, nullptr, true},
        {"base de crédito", [] { return ValidaBaseCreditoCFOP(nullptr, Variant("1.101"), Variant(2)); },
         "Base de Crédito não permitido para o CFOP 1101! ", false},
        {"pessoa física", [] { return ValidaSituacaoPisCofinsPessoaFisica(QStringLiteral("50"), Variant(11)); },
         "Situação Tributária 50 de Pis/Cofins não permitida para pessoa física!\nVerifique o parâmetro \"Permite Lançamento para "
         "Pessoa Fisica\" no cadastro de Situação Tributária de Pis/Cofins.",
         false},
        {"pessoa jurídica", [] { return ValidaSituacaoPisCofinsPessoaFisica(QStringLiteral("50"), Variant(10)); }, nullptr, true},
        {"CST fora da tabela", [] { return ValidaSituacaoPisCofinsPessoaFisica(QStringLiteral("99"), Variant(11)); }, nullptr, true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        UiScript script;
        if (c.mensagem)
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        EXPECT_EQ(c.chama(), c.resultado);
        EXPECT_EQ(script.Pending(), 0);
        // The list is tested first because taking the front of an empty list is undefined; a
        // message that never appeared is already caught by the pending count. The comparison is
        // exact, down to the trailing space some texts end with.
        if (c.mensagem && !script.Shown().isEmpty()) {
            EXPECT_EQ(script.Shown().front().text, QString::fromUtf8(c.mensagem));
        }
    }
}

// Relief: base 100 at 18 %: no relief 18.00 due; full relief 18.00 relieved; 33.33 % relief at
// 17 %: 66.67 x 17 % = 11.3339 due (11.33) and 17 - 11.3339 = 5.6661 relieved (5.67); 12.50 at
// 1 % is 0.125, a tie that goes to the even 0.12. DIFAL: |18 - 12| = 6, |7 - 12| = 5; 1000.00
// single base 6 % = 60.00; double base (1000 - 120) / 0.82 = 1073.17, x 18 % - 120 = 73.17; a
// released base of 900.00 stays and gives 54.00.
TEST_F(CustoItem, ReliefSplitAndDifalFiguresWorkedByHand)
{
    // The figures are given as text so that each Valor starts from the exact decimal number rather
    // than from a rounded double.
    struct CasoDesoneracao {
        const char *base, *aliquota, *desoneracao, *devido, *desonerado;
    };
    // The last two rows belong together: 0.125 goes down to 0.12 and 0.135 goes up to 0.14.
    // Rounding ties always up would give 0.13 for the first, and always down 0.13 for the second.
    const CasoDesoneracao desoneracoes[] = {
        {"100", "18", "0", "18.00", "0.00"},
        {"100", "18", "100", "0.00", "18.00"},
        {"100", "17", "33.33", "11.33", "5.67"},
        {"12.5", "1", "0", "0.12", "0.00"},
        {"13.5", "1", "0", "0.14", "0.00"},
    };
    for (const CasoDesoneracao& c : desoneracoes) {
        Valor devido, desonerado;
        CalculaICMSDesonerado(devido, desonerado, Valor::Texto(c.base), Valor::Texto(c.aliquota), Valor::Texto(c.desoneracao));
        EXPECT_EQ(fixo(devido), QString::fromLatin1(c.devido)) << c.base << " " << c.desoneracao;
        EXPECT_EQ(fixo(desonerado), QString::fromLatin1(c.desonerado)) << c.base << " " << c.desoneracao;
    }
    EXPECT_EQ(fixo(CalculaDiferencialAliquota(Valor(18), Valor(12))), QStringLiteral("6.00"));
    EXPECT_EQ(fixo(CalculaDiferencialAliquota(Valor(7), Valor(12))), QStringLiteral("5.00"));
    struct CasoDifal {
        const char* forma;
        int liberada;
        const char *digitada, *base, *valor;
    };
    // The single and the double base ignore the typed base while liberada is 0. With 1 the typed
    // 900.00 is kept as it is and only the value is calculated from it.
    const CasoDifal difais[] = {{"U", 0, "0", "1000.00", "60.00"}, {"D", 0, "0", "1073.17", "73.17"}, {"U", 1, "900", "900.00", "54.00"}};
    for (const CasoDifal& c : difais) {
        // Both results start at 99, a figure no case expects, so a result that the call fails to
        // write shows up.
        Valor valorDifal(99), baseDifal(99);
        // After the two results come the goods value 1000, the DIFAL rate 6, the origin rate 12
        // and the internal rate 18. The single base uses only the 6; the double base works from
        // the 12 and the 18.
        CalculaDifalItem(QString::fromLatin1(c.forma), valorDifal, baseDifal, Valor(1000), Valor(6), Valor(12), Valor(18), c.liberada,
                         Valor::Texto(c.digitada));
        EXPECT_EQ(fixo(baseDifal), QString::fromLatin1(c.base)) << c.forma;
        EXPECT_EQ(fixo(valorDifal), QString::fromLatin1(c.valor)) << c.forma;
    }
    // A destination rate of 100 cannot gross a double base up: refused, not divided by zero.
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("A alíquota interna do ICMS de destino deve ser menor que 100%. Por favor verifique!"), mrOk);
        Valor valorDifal, baseDifal;
        // The refusal shows its message and then throws EAbort, so the caller's calculation stops
        // here.
        EXPECT_THROW(CalculaDifalItem(QStringLiteral("D"), valorDifal, baseDifal, Valor(1000), Valor(88), Valor(12), Valor(100), 0, Valor()),
                     EAbort);
        EXPECT_EQ(script.Pending(), 0);
    }
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("A alíquota de desoneração deve ser menor que 100%. Por favor verifique!"), mrOk);
        // The limit is strict: 100.00 is refused while 99.99 below passes without a message or an
        // exception. The name given as second argument is placed inside the message text.
        EXPECT_THROW(ValidaAliquotaPorDentro(Valor::Texto("100.00"), QStringLiteral("alíquota de desoneração")), EAbort);
        ValidaAliquotaPorDentro(Valor::Texto("99.99"), QStringLiteral("alíquota de desoneração"));
    }
}

// The DIFAL form: the supplier's unless the material's classification has its own, and an ICMS
// rule's only while the automatic mode is on; "U" when nothing answers, the empty form when the
// supplier's is empty.
TEST_F(CustoItem, DifalFormComesFromRuleClassificationOrSupplierInThatOrder)
{
    // Two rules that differ in nature, each with a form found nowhere else, so the letter returned
    // tells which source answered: X or Y for a rule, D for the supplier, U for the classification
    // or the default.
    run("INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO, "
        "NATUREZA_ESTABELECIMENTO, DIFAL_FORMA_CALCULO) VALUES (1, 5, 'SP', 'GO', 1, 'X')");
    run("INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO, "
        "NATUREZA_ESTABELECIMENTO, DIFAL_FORMA_CALCULO) VALUES (2, 5, 'SP', 'GO', 2, 'Y')");
    run("UPDATE KORVEL_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = 'D' WHERE CODIGO_FORNECEDOR = 10");
    run("COMMIT");
    const TDateTime hoje = session->selectValue(QStringLiteral("SELECT SYSDATE FROM DUAL")).AsDateTime();
    // Only the supplier, the material and the nature vary. The tax code, the states, category 5
    // and the CFOP are the same in every call, and match both rules.
    auto forma = [&](int fornecedor, int material, int natureza) {
        return RetornaFormaCalculoDifal(QStringLiteral("000"), QStringLiteral("SP"), QStringLiteral("GO"), Variant(fornecedor),
                                        Variant(material), Variant(5), Variant(natureza), Variant(0), Variant(0), Variant("1.101"), hoje);
    };
    // The rules exist already but the start date is still empty, so they are not used. Material
    // 1001 has no classification and takes the supplier's D; 1002 takes the U of classification
    // 77. Supplier 99 does not exist, which gives U, whereas supplier 11 exists without a form,
    // which gives the empty text.
    EXPECT_EQ(forma(10, 1001, 1), QStringLiteral("D"));
    EXPECT_EQ(forma(10, 1002, 1), QStringLiteral("U"));
    EXPECT_EQ(forma(99, 1001, 1), QStringLiteral("U"));
    EXPECT_EQ(forma(11, 1001, 1), QString());
    // The start lies 30 days ahead and the rules are nevertheless used for today's date: for this
    // lookup it is enough that a start date is set.
    run("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = TRUNC(SYSDATE) + 30");
    run("COMMIT");
    EXPECT_EQ(forma(10, 1002, 1), QStringLiteral("X"));
    EXPECT_EQ(forma(10, 1002, 2), QStringLiteral("Y"));
    // Nature 0 is answered by the rule of nature 1. Nature 3 has no rule, so the answer falls back
    // to the U of the material's classification, even with the automatic mode on.
    EXPECT_EQ(forma(10, 1002, 0), QStringLiteral("X"));
    EXPECT_EQ(forma(10, 1002, 3), QStringLiteral("U"));
}

// The DIFAL lookups kept prepared for the items of an invoice answer as the fresh ones do, each
// use reading the rules, the configuration and the supplier as they are then; and a kept lookup
// binds each value with its own type (2,5 after 10 is not cut to 2).
TEST_F(CustoItem, KeptDifalLookupsReadTheRowsAsTheyAreNowAndBindEachValueAsItsOwn)
{
    run("INSERT INTO KORVEL_FIS.PARAMETRO_IMP_ENT_ICMS (ID_PARAMETRO_IMP_ENT_ICMS, SEQUENCIAL_CATEGORIA_ENTRADA, UF_ORIGEM, UF_DESTINO, "
        "NATUREZA_ESTABELECIMENTO, DIFAL_FORMA_CALCULO) VALUES (1, 5, 'SP', 'GO', 1, 'X')");
    run("UPDATE KORVEL_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = 'D' WHERE CODIGO_FORNECEDOR = 10");
    run("COMMIT");
    const TDateTime hoje = session->selectValue(QStringLiteral("SELECT SYSDATE FROM DUAL")).AsDateTime();
    // Holds the prepared queries between calls. It is passed by pointer, and a null pointer makes
    // the same functions use a fresh query each time; the test runs both ways side by side.
    detalhe::ConsultasMantidas mantidas;
    auto forma = [&](detalhe::ConsultasMantidas* consultas, int natureza) {
        return RetornaFormaCalculoDifal(QStringLiteral("000"), QStringLiteral("SP"), QStringLiteral("GO"), Variant(10), Variant(1001),
                                        Variant(5), Variant(natureza), Variant(0), Variant(0), Variant("1.101"), hoje, consultas);
    };
    struct Passo {
        const char* mudanca;
        int natureza;
        const char* esperada;
    };
    // The changes add up, so the order of the steps matters. The supplier's D becomes S; setting
    // the start date lets rule 1 answer X; nature 2 has no rule and goes back to S; at last the
    // rule itself changes to Z. A kept query that held on to its earlier rows would repeat the
    // previous letter.
    const Passo passos[] = {
        {nullptr, 1, "D"},
        {"UPDATE KORVEL_MAT.FORNECEDOR SET FORMA_CALCULO_DIFAL = 'S' WHERE CODIGO_FORNECEDOR = 10", 1, "S"},
        {"UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = TRUNC(SYSDATE) + 30", 1, "X"},
        {nullptr, 2, "S"},
        {"UPDATE KORVEL_FIS.PARAMETRO_IMP_ENT_ICMS SET DIFAL_FORMA_CALCULO = 'Z' WHERE ID_PARAMETRO_IMP_ENT_ICMS = 1", 1, "Z"},
    };
    for (const Passo& p : passos) {
        if (p.mudanca) {
            run(p.mudanca);
            run("COMMIT");
        }
        // The kept and the fresh lookup are held to the same expected letter, so a difference
        // between the two shows which one is wrong.
        EXPECT_EQ(forma(&mantidas, p.natureza), QString::fromLatin1(p.esperada)) << (p.mudanca ? p.mudanca : "");
        EXPECT_EQ(forma(nullptr, p.natureza), QString::fromLatin1(p.esperada)) << (p.mudanca ? p.mudanca : "");
    }
    // Two items one after the other on the kept base and value lookups.
    const char* const mercadorias[][3] = {{"1000", "1000.00", "60.00"}, {"1000.50", "1000.50", "60.03"}};
    // The first goods value is whole and the second has cents. If the kept query went on binding
    // whole numbers, the second base would lose its 0.50; 6 % of 1000.50 is 60.03.
    for (const auto& m : mercadorias) {
        Valor valorDifal, baseDifal;
        CalculaDifalItem(QStringLiteral("U"), valorDifal, baseDifal, Valor::Texto(m[0]), Valor(6), Valor(12), Valor(18), 0, Valor(),
                         &mantidas);
        EXPECT_EQ(fixo(baseDifal), QString::fromLatin1(m[1]));
        EXPECT_EQ(fixo(valorDifal), QString::fromLatin1(m[2]));
    }
    // The same text is opened with a whole number, a fraction and an empty value in turn. The
    // fraction must give 5 and not 4, and the empty value must give null instead of reusing the
    // 2.5 bound before.
    const QStringList dobro{QStringLiteral("SELECT :Q * 2 V FROM DUAL")};
    EXPECT_EQ(mantidas.abre(dobro, {{QStringLiteral("Q"), Variant(qint64(10))}})->Fields(0)->AsFloat(), 20.0);
    EXPECT_EQ(mantidas.abre(dobro, {{QStringLiteral("Q"), Variant(2.5)}})->Fields(0)->AsFloat(), 5.0);
    EXPECT_TRUE(mantidas.abre(dobro, {{QStringLiteral("Q"), Variant()}})->Fields(0)->IsNull());
}

// A kept text bound with its names in another order, with some of them, or with a name it does
// not have: each value goes to its own parameter, an unbound one keeps its last value, and an
// unknown name is refused as on a new query.
TEST_F(CustoItem, AKeptLookupBindsEachValueToTheParameterOfItsName)
{
    detalhe::ConsultasMantidas mantidas;
    // The weights keep the parameters apart: A counts tens and B units, so values bound to the
    // wrong names give another number, 21 in place of 12 in the first step.
    const QStringList texto{QStringLiteral("SELECT :A * 10 + :B V"), QStringLiteral("  FROM DUAL")};
    struct Passo {
        detalhe::Valores valores;
        double esperado;  // -1: refused
    };
    // The steps run on one kept query, so their order matters. The third binds only A and keeps B
    // at 3 from the step before: 5 x 10 + 3 = 53. The unknown C is refused, and the query still
    // works afterwards. The lower-case names give 6 x 10 + 7 = 67, so names are matched without
    // regard to case.
    const Passo passos[] = {
        {{{QStringLiteral("A"), Variant(1)}, {QStringLiteral("B"), Variant(2)}}, 12},
        {{{QStringLiteral("B"), Variant(3)}, {QStringLiteral("A"), Variant(4)}}, 43},
        {{{QStringLiteral("A"), Variant(5)}}, 53},
        {{{QStringLiteral("C"), Variant(1)}}, -1},
        {{{QStringLiteral("b"), Variant(7)}, {QStringLiteral("a"), Variant(6)}}, 67},
        {{{QStringLiteral("A"), Variant(2)}, {QStringLiteral("B"), Variant(1)}}, 21},
    };
    int n = 0;
    for (const Passo& p : passos) {
        SCOPED_TRACE(n++);
        // Covers the step with the unknown name: opening must throw, and there is no result to
        // read.
        if (p.esperado < 0) {
            EXPECT_THROW(mantidas.abre(texto, p.valores), Exception);
            continue;
        }
        EXPECT_EQ(mantidas.abre(texto, p.valores)->Fields(0)->AsFloat(), p.esperado);
    }
    // The same text given as one line is the same lookup.
    EXPECT_EQ(mantidas.abre({texto.join(QLatin1Char('\n'))}, {{QStringLiteral("A"), Variant(3)}, {QStringLiteral("B"), Variant(3)}})
                  ->Fields(0)
                  ->AsFloat(),
              33.0);
}

// A code lookup fixed for a refresh of the items' costs is read once per refresh and value,
// again by the next refresh, and afresh at every use outside a refresh.
TEST_F(CustoItem, CodeLookupsFixedForARefreshAreReadAgainByTheNextOneAndAlwaysOutsideOne)
{
    // Two codes with different reduction types, so an answer belonging to the wrong code is seen
    // at once. Code 972, asked for later, is never created.
    run("INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_REDUCAO) VALUES ('970', 'Teste', 0)");
    run("INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_REDUCAO) VALUES ('971', 'Teste', 1)");
    run("COMMIT");
    detalhe::ConsultasMantidas mantidas;
    // Reads the reduction type of a code through the fixed lookup; -1 stands for a code without a
    // row, a value that no row here holds.
    auto reducao = [&](const char* codigo) {
        TQuery* q = mantidas.abreFixa({QStringLiteral("SELECT * FROM KORVEL_FIS.Situacao_Tributaria WHERE CODIGO_SITUACAO_TRIBUTARIA = "
                                                      ":CODIGO_SITUACAO_TRIBUTARIA")},
                                      {{QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), Variant(QString::fromLatin1(codigo))}});
        return q->IsEmpty() ? -1 : int(q->FieldByName(QStringLiteral("CODIGO_TIPO_REDUCAO"))->AsInteger());
    };
    auto muda = [&](const char* codigo, int tipo) {
        run(QStringLiteral("UPDATE KORVEL_FIS.SITUACAO_TRIBUTARIA SET CODIGO_TIPO_REDUCAO = %1 WHERE CODIGO_SITUACAO_TRIBUTARIA = '%2'")
                .arg(tipo)
                .arg(QString::fromLatin1(codigo)));
        run("COMMIT");
    };
    // No refresh is running, so the change made between the two reads must show up at once: 0,
    // then 2.
    EXPECT_EQ(reducao("970"), 0);
    muda("970", 2);
    EXPECT_EQ(reducao("970"), 2);
    // Inside a refresh an answer belongs to the value it was asked with. Code 970 is asked for
    // again after 971 and the missing 972, and must still give 2 and not what the last lookup
    // found.
    mantidas.iniciaRefresco();
    EXPECT_EQ(reducao("970"), 2);
    EXPECT_EQ(reducao("971"), 1);
    EXPECT_EQ(reducao("972"), -1);
    EXPECT_EQ(reducao("970"), 2);
    mantidas.terminaRefresco();
    // Both codes change after the refresh has ended. The read outside it sees the new 3, and the
    // next refresh must see 971 as 0 and not the 1 answered during the first one.
    muda("970", 3);
    muda("971", 0);
    EXPECT_EQ(reducao("970"), 3);
    mantidas.iniciaRefresco();
    EXPECT_EQ(reducao("971"), 0);
    EXPECT_EQ(reducao("970"), 3);
    mantidas.terminaRefresco();
}

// A field found by a literal name is the field of the list the dataset has now: reopened with
// other columns, the name finds the new field or none.
TEST_F(CustoItem, AFieldFoundByItsNameFollowsTheDatasetsColumns)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    struct Passo {
        const char* sql;
        const char* b;   // the value of B, null when there is no B
    };
    // Column B moves from second to first place, disappears, and comes back in second place. A
    // position or field remembered from an earlier opening would return the wrong column or a
    // field that no longer exists.
    const Passo passos[] = {{"SELECT 1 A, 2 B FROM DUAL", "2"}, {"SELECT 3 B FROM DUAL", "3"}, {"SELECT 4 C FROM DUAL", nullptr},
                            {"SELECT 5 A, 6 B FROM DUAL", "6"}};
    for (const Passo& p : passos) {
        // The query is closed before its text changes, and opening it again builds a new list of
        // fields.
        q.Close();
        q.SQL().SetText(QString::fromLatin1(p.sql));
        q.Open();
        TField* b = detalhe::campoLiteral(&q, "B");
        // A name without a column gives a null pointer rather than an error, so the caller has to
        // test for it.
        if (!p.b) {
            EXPECT_EQ(b, nullptr) << p.sql;
            continue;
        }
        ASSERT_NE(b, nullptr) << p.sql;
        // The result must be the very field object the dataset finds by name, not merely one
        // holding the same value.
        EXPECT_EQ(b, q.FindField(QStringLiteral("B")));
        EXPECT_EQ(b->AsString(), QString::fromLatin1(p.b)) << p.sql;
    }
}

// Posting a domestic supplier's item runs the entry-CFOP and the credit checks first: each
// refusal shows its text and keeps the row in edit, unstored.
TEST_F(CustoItem, ItemPostOfADomesticSupplierRefusesAnExitCfopAndCreditsTheCfopDoesNotAllow)
{
    nota(950, 9951, "1", 100, 0, 0);
    item(9501, 950, 100, 1);
    struct Caso {
        const char* cfop;
        int base, tipo;
        const char* mensagem;
    };
    // Each row breaks one rule only: the first two pair a bad CFOP with base 1 and type 101, and
    // the last two pair the valid entry CFOP with one credit code it is not linked to. The message
    // therefore tells which check refused.
    const Caso casos[] = {
        {"5.101", 1, 101, "O CFOP informado não é de Entrada! Por favor, verifique! "},
        {"1.999", 1, 101, "É necessário informar um CFOP válido! Por favor verifique!"},
        {"1.101", 2, 101, "Base de Crédito não permitido para o CFOP 1101! "},
        {"1.101", 1, 102, "Tipo de Crédito não permitido para o CFOP 1101! "},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        TQuery* q = editaItem(950, 9501);
        poe(q, "CODIGO_NATUREZA_OPERACAO", Variant(c.cfop));
        poe(q, "CODIGO_BASE_CREDITO", Variant(c.base));
        poe(q, "CODIGO_TIPO_CREDITO", Variant(c.tipo));
        UiScript script;
        script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        // Post itself is refused: the check shows its message and throws EAbort before anything is
        // stored, and the row remains in edit so the user can correct it.
        EXPECT_THROW(q->Post(), EAbort);
        EXPECT_EQ(q->State(), dsEdit);
        EXPECT_EQ(script.Pending(), 0);
        // Drops the refused values, so the next case starts from the stored item again.
        q->Cancel();
    }
    // Confirms in the table that none of the refused posts was stored: the item was inserted
    // without a CFOP, and the NVL turns that into a dash.
    EXPECT_EQ(um(QStringLiteral("SELECT NVL(CODIGO_NATUREZA_OPERACAO, '-') FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 9501")),
              QStringLiteral("-"));
}

// A typed tax value is offered only on a base and a rate above 0: then the ticked box opens the
// value edit (light yellow); otherwise the box is unticked and the edit stays computed (button
// face, read-only). Without a box nothing changes.
TEST_F(CustoItem, ReleasedValueBoxesOpenTheValueEditOnlyOverABaseAndARate)
{
    nota(960, 9961, "1", 100, 0, 0);
    item(9601, 960, 100, 1);
    TQuery* q = editaItem(960, 9601);
    auto* base = edit("BASE_CALCULO_ICMS");
    auto* aliquota = edit("ICMS");
    auto* valorIcms = edit("VALOR_ICMS_NFE");
    auto* caixa = new TcxCheckBox(painel.get());
    // The first three columns are what the user has: base, rate and a ticked box or not. The other
    // three are the state expected afterwards for the box and the value edit.
    struct Caso {
        double base, aliquota;
        bool marcada, caixaHabilitada, caixaMarcada, editavel;
    };
    // With a base and a rate, the box stays usable and the edit follows the tick. With either of
    // them at 0, the box is disabled and unticked even though the user had ticked it.
    const Caso casos[] = {
        {100, 12, true, true, true, true},
        {100, 12, false, true, false, false},
        {0, 12, true, false, false, false},
        {100, 0, true, false, false, false},
    };
    for (const Caso& c : casos) {
        // The trace shows base plus rate, so the first two cases both appear as 112 and are told
        // apart only by the values in the failing line.
        SCOPED_TRACE(c.base + c.aliquota);
        poe(q, "BASE_CALCULO_ICMS", Variant(c.base));
        poe(q, "ICMS", Variant(c.aliquota));
        // The box is reset before each case, since the cases without a base or a rate leave it
        // disabled and unticked.
        caixa->SetEnabled(true);
        caixa->SetChecked(c.marcada);
        // The function returns true in all four cases, so its result does not say whether the
        // value may be typed; the state of the box and the edit does.
        EXPECT_TRUE(HabilitaCampoValorLiberado(base, aliquota, valorIcms, caixa));
        EXPECT_EQ(caixa->Enabled(), c.caixaHabilitada);
        EXPECT_EQ(caixa->Checked(), c.caixaMarcada);
        EXPECT_EQ(!valorIcms->PropertiesReadOnly(), c.editavel);
        EXPECT_EQ(valorIcms->Color(), c.editavel ? QColor(255, 255, 174) : clBtnFace());
    }
    // HabilitaCampoLiberado looks at the box alone: the edit opens although the last case left the
    // rate at 0.
    caixa->SetChecked(true);
    EXPECT_TRUE(HabilitaCampoLiberado(valorIcms, caixa));
    EXPECT_FALSE(valorIcms->PropertiesReadOnly());
    caixa->SetChecked(false);
    // The box is unticked but not passed, so the edit stays open as it was; the call after it
    // passes the box and closes the edit.
    EXPECT_TRUE(HabilitaCampoLiberado(valorIcms, nullptr));
    EXPECT_FALSE(valorIcms->PropertiesReadOnly());
    EXPECT_TRUE(HabilitaCampoLiberado(valorIcms, caixa));
    EXPECT_TRUE(valorIcms->PropertiesReadOnly());
    // The "090" code of a transfer keeps its box and may be typed; an exempt code of a transfer
    // loses both.
    caixa->SetChecked(true);
    // The edit is still read-only from the call above, so the check itself has to open it for the
    // ticked box.
    EXPECT_TRUE(ValidaSituacaoTributariaICMS(QStringLiteral("090"), false, aliquota, 1, valorIcms, caixa, QStringLiteral("5"), 0));
    EXPECT_TRUE(caixa->Enabled() && caixa->Checked() && !valorIcms->PropertiesReadOnly());
    EXPECT_TRUE(ValidaSituacaoTributariaICMS(QStringLiteral("040"), false, aliquota, 1, valorIcms, caixa, QStringLiteral("5"), 0));
    // All three parts must be false: the box disabled, the box unticked and the edit read-only.
    // The call returned true all the same, because an exempt code is accepted.
    EXPECT_FALSE(caixa->Enabled() || caixa->Checked() || !valorIcms->PropertiesReadOnly());
    q->Cancel();
}

} // namespace

} // namespace invoices_custo_regras_item_test
