// The items of an invoice and what follows from them: header totals and weights, the tax lines
// generated from the items beside the typed and withheld ones, and the checks that refuse an
// item or another tax. Invoices are written as the item editor stores them, then the detail
// form's routines run on the browse row as the clerk's actions do.
#include "module_fixture.h"
#include "ui_test_support.h"

#include "framework/bases/U_PesquisaGlobal5.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Outra_Tributacao_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Tributacao_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QScrollBar>
#include <QTableView>
#include "platform/ui/services.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_itens_tributacao_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

// Fixture for the invoice item and tax tests. SetUp writes the master data, opens nothing yet, and
// builds the detail form over Q_Nota, the browse query the form knows as MainTable. A test then
// writes its invoices by SQL, calls naNota to put the browse row and the item query on one of
// them, sets form flags where needed and calls the form's routines directly. Results are read back
// from the tables through Rows, um and linhas, so a value left only in a dataset does not pass for
// a stored one.
class ItensNota : public korvel::test::ModuleFixture {
protected:
    // The base fixture comes first, because the inserts below need the session it provides. The
    // datasource and Q_Nota must exist before the form is created, since the form receives the
    // datasource in its constructor call.
    void SetUp() override
    {
        ModuleFixture::SetUp();
        // Script problems reported by UiScript become test failures here. The reporter is global
        // to UiScript, so TearDown clears it again.
        UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        Attach();
        // Several tests rest on what these rows leave out. Tax 23 and tax 1 have no
        // PAIS_TIPO_IMPOSTO row, so country 55 does not offer them. Retention code 5952 exists but
        // is not permitted for tax 20, which accepts only the row with id 7, code 1708. Material
        // 1003 has no sales product but is the one with a unit factor, 12 for 'PCT'. Adding a row
        // to complete the data would change those results.
        for (const char* s : {
                 "INSERT INTO KORVEL_FIS.EMPRESA (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Frigorífico Araguaia S/A')",
                 "INSERT INTO KORVEL_MAT.FORNECEDOR (CODIGO_FORNECEDOR, RAZAO_SOCIAL, CGC) VALUES (10, 'Embalagens Minuano Ltda', '61590328000108')",
                 "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, RESSARCIMENTO_ST) VALUES (5, 'Compras', 0)",
                 "INSERT INTO KORVEL.CONFIG_KORVEL (GERAR_ITEM_ENTRADA, CODIGO_PAIS_EMPRESA) VALUES (1, 55)",
                 "INSERT INTO KORVEL_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO, CODIGO_EMPRESA, NOME) VALUES (1, 1, 'Central')",
                 "INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (1001, 'Bandeja isopor', 'UN')",
                 "INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (1002, 'Sal grosso', 'KG')",
                 "INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (1003, 'Luvas nitrílicas', 'CX')",
                 "INSERT INTO KORVEL_MAT.MATERIAL_CONVERSAO (CODIGO_MATERIAL, UNIDADE, FATOR) VALUES (1003, 'PCT', 12)",
                 "INSERT INTO KORVEL_VEN.EMBALAGEM (ID_EMBALAGEM, DESCRICAO, PESO) VALUES (1, 'Caixa', 0.2)",
                 "INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, APURACAO_QUANTIDADE_EXPEDIDA, PESO_LIQUIDO, "
                 "QUANTIDADE_EMBALAGEM, EMBALAGEM_INDIVIDUAL, EMBALAGEM_COLETIVA, ID_EMBALAGEM) VALUES ('BAND', 1001, 0, 2.5, 10, 0.05, 0.3, 1)",
                 "INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL, APURACAO_QUANTIDADE_EXPEDIDA, PESO_LIQUIDO) "
                 "VALUES ('SAL', 1002, 0, 1)",
                 "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES ('1.101', 'Compra', 'DE', 'E')",
                 "INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES ('2.101', 'Compra FE', 'FE', 'E')",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
                 "SUBSTITUICAO_TRIBUTARIA) VALUES ('000', 'Tributada', 1, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
                 "SUBSTITUICAO_TRIBUTARIA) VALUES ('040', 'Isenta', 2, 0)",
                 "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
                 "SUBSTITUICAO_TRIBUTARIA) VALUES ('010', 'Com ST', 1, 1)",
                 "INSERT INTO KORVEL_FIS.PAIS (CODIGO_PAIS, NOME, ID_PAIS) VALUES (55, 'Brasil', 1)",
                 "INSERT INTO KORVEL_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, INCLUIR_DIRF, ENTRADA) VALUES (1, 'ICMS', 0, 0, 1)",
                 "INSERT INTO KORVEL_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, INCLUIR_DIRF, ENTRADA) VALUES (20, 'IRRF', 1, 1, 1)",
                 "INSERT INTO KORVEL_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, INCLUIR_DIRF, ENTRADA) VALUES (21, 'Taxa', 0, 0, 1)",
                 "INSERT INTO KORVEL_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, INCLUIR_DIRF, ENTRADA, "
                 "BASE_CALCULO_CUMULATIVA) VALUES (22, 'INSS', 1, 0, 1, 1)",
                 "INSERT INTO KORVEL_FIS.TIPO_IMPOSTO (CODIGO_TIPO_IMPOSTO, DESCRICAO, RETENCAO_FONTE, INCLUIR_DIRF, ENTRADA) VALUES (23, 'Fora', 0, 0, 1)",
                 "INSERT INTO KORVEL_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 20)",
                 "INSERT INTO KORVEL_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 21)",
                 "INSERT INTO KORVEL_FIS.PAIS_TIPO_IMPOSTO (ID_PAIS, CODIGO_TIPO_IMPOSTO) VALUES (1, 22)",
                 "INSERT INTO KORVEL_FIS.TIPO_RETENCAO_IRRF (ID_TIPO_RETENCAO_IRRF, CODIGO_RETENCAO, DESCRICAO) VALUES (7, 1708, 'Serviços')",
                 "INSERT INTO KORVEL_FIS.TIPO_RETENCAO_IRRF (ID_TIPO_RETENCAO_IRRF, CODIGO_RETENCAO, DESCRICAO) VALUES (8, 5952, 'CSRF')",
                 "INSERT INTO KORVEL_FIS.TIPO_IMPOSTO_RET_PERMITIDO (CODIGO_TIPO_IMPOSTO, ID_TIPO_RETENCAO_IRRF) VALUES (20, 7)",
                 "COMMIT"})
            run(s);
        // Owner of the browse query, its update object and the datasource. Resetting it in
        // TearDown ends their life together, after the form that uses them is gone.
        dono = std::make_unique<QObject>();
        Q_Nota = new TQuery(dono.get());
        Q_Nota->SetDatabaseName(QStringLiteral("Data_Base"));
        // The constant 55 stands in the row as the supplier's country, which notaDoPais later
        // replaces. The (+) keeps an invoice whose category has no row, as happens when a test
        // sets category 99; its two category columns are then null.
        Q_Nota->SQL().Add(QStringLiteral(
            "SELECT N.*, 55 CODIGO_PAIS, C.EH_FRETE, C.EXIGE_OS_MNT_APLICACAO_DIRETA FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C "
            "WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA(+) = N.SEQUENCIAL_CATEGORIA_ENTRADA ORDER BY N.SEQUENCIAL_NOTA_ENTRADA"));
        // With cached updates a posted header change stays in the dataset until it is applied, and
        // the update object below says how it is written.
        Q_Nota->SetCachedUpdates(true);
        auto* upd = new TUpdateSQL(dono.get());
        // Only these seven header columns are written back. A test that changes another header
        // field through Q_Nota will not find it in the table. The row is found by the key's old
        // value, :OLD_SEQUENCIAL_NOTA_ENTRADA.
        upd->ModifySQL().Add(QStringLiteral(
            "UPDATE KORVEL_MAT.NOTA_ENTRADA SET VALOR_TOTAL = :VALOR_TOTAL, FRETE = :FRETE, SUBSTITUICAO_ICMS = :SUBSTITUICAO_ICMS, "
            "VALOR_IMPOSTO_IMPORTACAO = :VALOR_IMPOSTO_IMPORTACAO, PESO_BRUTO = :PESO_BRUTO, PESO_LIQUIDO = :PESO_LIQUIDO, "
            "DESCONTOS = :DESCONTOS WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"));
        Q_Nota->SetUpdateObject(upd);
        ds = new TDataSource(dono.get());
        ds->SetDataSet(Q_Nota);
        // The global form variable and the fixture's own pointer name the same form. TearDown
        // frees it through the pointer.
        F_Nota_Entrada_Detalhe_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Novo>(nullptr, ds);
        form = F_Nota_Entrada_Detalhe_Novo;
        // The form's routines read and change the invoice header through MainTable, so it has to
        // be set before a test calls them. One test swaps it for a narrower query and must put it
        // back.
        form->MainTable = Q_Nota;
    }
    void TearDown() override
    {
        // This global switches refusals from messages to exceptions. A test that stops at a failed
        // ASSERT while it is on would otherwise pass it on to the next test.
        vImportacaoMultiCTe = false;
        // The form goes before the datasets it is bound to. The check covers a SetUp that stopped
        // before the form was created.
        if (form)
            form->Free();
        dono.reset();
        // An empty reporter, so that nothing reports into a finished test.
        UiScript::SetFailureReporter({});
        ModuleFixture::TearDown();
    }
    void run(const char* s) { session->execute(QString::fromUtf8(s)); }
    void run(const QString& s) { session->execute(s); }
    QString um(const QString& s)
    {
        const auto r = Rows(s);
        return r.empty() ? QStringLiteral("<none>") : r[0][0];
    }
    // Puts the browse row on the invoice and opens the items for it.
    void naNota(int chave)
    {
        // Closed and opened again, so that rows written by run since the last call are read. Tests
        // that change the invoice, its category or its supplier by SQL therefore call this once
        // more before using the form.
        if (Q_Nota->Active())
            Q_Nota->Close();
        Q_Nota->Open();
        // A failed ASSERT leaves only this helper; the calling test goes on. The item query then
        // still stands on its former invoice.
        ASSERT_TRUE(Q_Nota->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(chave)));
        // The key is a parameter of the item query, so the query is closed, given the new key and
        // opened again. Its cursor starts over, and a test that needs a certain item has to locate
        // it afterwards.
        form->Q_Item_Entrada->Close();
        form->Q_Item_Entrada->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(Variant(chave));
        form->Q_Item_Entrada->Open();
    }
    // One text per tax line: tax, CFOP, taxation type, rate, base, credited tax and origin,
    // separated by blanks. Order 7 sorts by origin first, so generated lines (A, also used for a
    // null origin) stand before typed ones (M). A line without a CFOP shows two blanks in a row,
    // as in "20  1 1.50 1000.00 15.00 M".
    QStringList linhas(int chave)
    {
        QStringList out;
        for (const auto& r : Rows(QStringLiteral("SELECT CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_TRIBUTACAO, "
                                                 "TO_CHAR(ALIQUOTA, 'FM990.00'), TO_CHAR(BASE_CALCULO, 'FM999990.00'), "
                                                 "TO_CHAR(IMPOSTO_CREDITADO, 'FM999990.00'), NVL(ORIGEM, 'A') FROM KORVEL_MAT.TRIBUTACAO_ENTRADA "
                                                 "WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY 7, 1, 2, 3, 4").arg(chave)))
            out << QStringList(r.begin(), r.end()).join(QLatin1Char(' '));
        return out;
    }
    // Invoice 500: three items in two CFOPs, one exempt, with IPI, PIS, DIFAL, ST, freight and
    // import tax. Invoice 501: one item and a service amount.
    void notasExemplo()
    {
        // Keys 1 to 3 belong to invoice 500, and 4 and 5 to invoice 501. Item 5 has no amount,
        // CFOP or tax code, but its 3 KG count in the weight. The headers are stored without ST,
        // freight, import tax, total and weights, so these can only come from the routines under
        // test. Invoice 501 is marked IMPORTADA, which the delete test uses.
        for (const char* s : {
                 "INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA, SERIE, "
                 "DATA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, SITUACAO, TOTAL_PRODUTOS, VALOR_SERVICO, DESPESAS_ACESSORIAS, VALOR_IPI, "
                 "DESCONTOS, IMPORTADA) VALUES (500, 1, 10, 7001, '1', TRUNC(SYSDATE), 5, 'A', 1750, 0, 10, 50, 30, 0)",
                 "INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                 "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, QUANTIDADE_CAIXA, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, "
                 "BASE_CALCULO_ICMS, ICMS, VALOR_ICMS_NFE, IPI, BASE_CALCULO_IPI, VALOR_IPI_NFE, VALOR_IPI, VALOR_ICMS_ST, VALOR_FRETE) "
                 "VALUES (1, 500, 1001, 1, 'UN', 100, 10, 1000, '1.101', '000', 1000, 12, 120, 5, 1000, 50, 50, 15, 20)",
                 "INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                 "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, BASE_CALCULO_ICMS, "
                 "ICMS, VALOR_ICMS_NFE, DIFERENCIAL_ALIQUOTA, ALIQUOTA_PERCENTUAL_PIS, BASE_CALCULO_PIS, VALOR_PIS_NFE, VALOR_FRETE) "
                 "VALUES (2, 500, 1002, 1, 'KG', 250.5, 500, '1.101', '000', 500, 12, 60, 6, 1.65, 500, 8.25, 10)",
                 "INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                 "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, ICMS, "
                 "VALOR_FRETE, VALOR_ICMS_ST, VALOR_IMPOSTO_IMPORTACAO) VALUES (3, 500, 1003, 1, 'CX', 5, 250, '2.101', '040', 0, 5.55, 4.45, 12.34)",
                 "INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA, SERIE, "
                 "DATA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, SITUACAO, TOTAL_PRODUTOS, VALOR_SERVICO, DESPESAS_ACESSORIAS, VALOR_IPI, "
                 "DESCONTOS, IMPORTADA) VALUES (501, 1, 10, 7002, '1', TRUNC(SYSDATE), 5, 'A', 80, 20, 0, 0, 0, 1)",
                 "INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                 "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_TOTAL, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, BASE_CALCULO_ICMS, "
                 "ICMS, VALOR_ICMS_NFE) VALUES (4, 501, 1001, 1, 'UN', 4, 80, '1.101', '000', 80, 7, 5.6)",
                 "INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                 "CODIGO_UNIDADE_MEDIDA, QUANTIDADE, VALOR_TOTAL) VALUES (5, 501, 1002, 1, 'KG', 3, 0)",
                 "COMMIT"})
            run(s);
    }

    // Invoice 600 of a foreign supplier (the domestic code validations do not apply to its items),
    // imported, with a double DIFAL base, and its item 61: 100 trays at 10.00 in stock.
    void itemDeFornecedorEstrangeiro()
    {
        // Item 61 is stored with a unit cost of 99 although 1000 over 100 units is 10, so a
        // recomputed cost can be told from an untouched one. It has no boxes, no IPI code and no
        // reduction rate, and only warehouse 1 holds a stock row for its material. The posting
        // tests each break one of these conditions.
        for (const char* s : {
                 "INSERT INTO KORVEL_MAT.ESTOQUE (CODIGO_ALMOXARIFADO, CODIGO_MATERIAL, ATIVO) VALUES (1, 1001, 1)",
                 "INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA, SERIE, "
                 "DATA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, SITUACAO, TOTAL_PRODUTOS, VALOR_SERVICO, DESPESAS_ACESSORIAS, VALOR_IPI, "
                 "DESCONTOS, IMPORTADA, FORMA_CALCULO_DIFAL) VALUES (600, 1, 10, 7100, '1', TRUNC(SYSDATE), 5, 'A', 1000, 0, 0, 0, 0, 1, 'D')",
                 "INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
                 "CODIGO_UNIDADE_MEDIDA, UNIDADE_ENTRADA, QUANTIDADE, QUANTIDADE_UND, QUANTIDADE_CONVERSAO, QUANTIDADE_CAIXA, "
                 "VALOR_UNITARIO_ITEM, VALOR_MERCADORIA, VALOR_TOTAL, VALOR_UNITARIO, CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA, "
                 "BASE_CALCULO_ICMS, ICMS, VALOR_ICMS_NFE, CREDITA_ICMS, UTILIZACAO) VALUES (61, 600, 1001, 1, 'UN', 'UN', 100, 100, 100, 0, "
                 "10, 1000, 1000, 99, '1.101', '040', 0, 0, 0, 1, 'C')",
                 "COMMIT"})
            run(s);
        // The country code 598 differs from the company's, which makes the supplier foreign. The
        // browse query is closed afterwards, so a test has to call naNota(600) before it uses the
        // form.
        notaDoPais(598);
    }
    // The browse row with the supplier's country code given.
    void notaDoPais(int pais)
    {
        // The text is replaced on a closed query and the query stays closed; naNota opens it. A
        // caller that skips naNota has no browse row.
        Q_Nota->Close();
        Q_Nota->SQL().Clear();
        // The same columns as in SetUp, with the country code filled in. A column added to one of
        // the two statements is needed in the other as well, since the form reads the same row in
        // both cases.
        Q_Nota->SQL().Add(QStringLiteral("SELECT N.*, %1 CODIGO_PAIS, C.EH_FRETE, C.EXIGE_OS_MNT_APLICACAO_DIRETA FROM KORVEL_MAT.NOTA_ENTRADA N, "
                                         "KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA(+) = "
                                         "N.SEQUENCIAL_CATEGORIA_ENTRADA ORDER BY N.SEQUENCIAL_NOTA_ENTRADA").arg(pais));
    }

    std::unique_ptr<QObject> dono;
    // Belongs to dono, like ds; neither is deleted on its own.
    TQuery* Q_Nota = nullptr;
    TDataSource* ds = nullptr;
    // Not owned by a smart pointer: TearDown calls Free on it, before dono is reset.
    TF_Nota_Entrada_Detalhe_Novo* form = nullptr;
};

// Worked by hand. 500: ST 15 + 4.45; freight 20 + 10 + 5.55; total 1750 + 35.55 + 10 + 50 +
// 19.45 - 30; net weight 10 boxes x 2.5 + 250.5 KG (the gloves are no sales product), tare
// 10 x 0.05 + 0.2 + 0.3 once for the trays. 501: 4 trays without boxes weigh 4 x 2.5, the
// products and services 80 + 20.
TEST_F(ItensNota, TotalsAndWeightsOfTheInvoicesComeFromTheirStoredItems)
{
    // For each invoice the header amounts, total and weights are worked out, stored and read back.
    // Both invoices run through the same form, so amounts left over from invoice 500 would show up
    // in the zeros expected of 501.
    notasExemplo();
    struct Caso {
        int chave;
        const char *st, *frete, *importacao, *total, *liquido, *bruto, *icmsCreditado;
    };
    // The tare is 1.00 in both rows, 276.50 - 275.50 and 14.00 - 13.00, although 501 states no
    // boxes. The import tax of 12.34 is reported but is no part of the 1835.00. The net 13.00 of
    // 501 is 4 x 2.5 for the trays plus the 3 KG of item 5. The last column of 500 is 120 + 60 of
    // ICMS plus the 30 of DIFAL.
    const Caso casos[] = {
        {500, "19.45", "35.55", "12.34", "1835.00", "275.50", "276.50", "210.00"},
        {501, "0.00", "0.00", "0.00", "100.00", "13.00", "14.00", "5.60"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.chave);
        naNota(c.chave);
        // The amounts taken from the items come first, since the total of 500 contains their
        // freight of 35.55 and ST of 19.45. Grava has to follow the calculations, because the
        // check below reads the table and not the dataset. The tax lines are generated last and
        // feed the credited ICMS.
        form->AtualizaValorNota();
        form->Valor_Total(nullptr);
        form->PesoNota();
        form->Grava();
        form->b_gera_tributacaoClick(nullptr);
        // The amounts are compared as text with two places, so the check is exact to the cent and
        // free of floating-point tolerance.
        const auto r = Rows(QStringLiteral("SELECT TO_CHAR(SUBSTITUICAO_ICMS, 'FM99990.00'), TO_CHAR(FRETE, 'FM99990.00'), "
                                           "TO_CHAR(VALOR_IMPOSTO_IMPORTACAO, 'FM99990.00'), TO_CHAR(VALOR_TOTAL, 'FM99990.00'), "
                                           "TO_CHAR(PESO_LIQUIDO, 'FM99990.00'), TO_CHAR(PESO_BRUTO, 'FM99990.00') "
                                           "FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(c.chave));
        // Stops here when the invoice has no row, since r[0] would be read beyond the end of the
        // result.
        ASSERT_EQ(r.size(), 1u);
        EXPECT_EQ(r[0], (std::vector<QString>{c.st, c.frete, c.importacao, c.total, c.liquido, c.bruto}));
        EXPECT_EQ(QString::number(form->ValorNotaTransferenciaICMS(c.chave), 'f', 2), QString::fromLatin1(c.icmsCreditado));
    }
    // Key 0 names no invoice and gives 0 instead of an exception.
    EXPECT_EQ(form->ValorNotaTransferenciaICMS(0), 0.0);
}

// One line per tax, CFOP, taxation type and rate: the exempt item's ICMS line carries its total
// and no tax, the DIFAL line 6 % of its item's ICMS base.
TEST_F(ItensNota, GeneratedTaxLinesGroupTheItemsByTaxCfopTypeAndRate)
{
    // Generates the lines of one invoice only and compares the whole list, so an extra line fails
    // as much as a missing one.
    notasExemplo();
    naNota(500);
    form->b_gera_tributacaoClick(nullptr);
    // Items 1 and 2 share tax 1, CFOP 1.101, type 1 and 12 %, hence one line of 1000 + 500 with
    // 120 + 60. The DIFAL of item 2 is 6 % of 500 = 30 and stands apart as type 4. Tax 2 is 5 % of
    // 1000 = 50, and tax 3 is 1.65 % of 500 = 8.25.
    EXPECT_EQ(linhas(500), (QStringList{"1 1.101 1 12.00 1500.00 180.00 A", "1 1.101 4 6.00 500.00 30.00 A",
                                        "1 2.101 2 0.00 250.00 0.00 A", "2 1.101 1 5.00 1000.00 50.00 A",
                                        "3 1.101 1 1.65 500.00 8.25 A"}));
    // The generation works on the invoice of the browse row: invoice 501 has items with ICMS and
    // still gets no line.
    EXPECT_EQ(linhas(501), QStringList());
}

// A typed other tax is stored as a typed line: generating again replaces every generated line,
// changed items included, and keeps it.
TEST_F(ItensNota, RegenerationReplacesGeneratedLinesAndKeepsTypedOnes)
{
    // Two typed lines are added by different ways, one by SQL and one through the form's query,
    // then an item changes and the generation runs twice.
    notasExemplo();
    naNota(500);
    form->Valor_Total(nullptr);
    form->Grava();
    form->b_gera_tributacaoClick(nullptr);
    // Origin 'M' is what marks the line as typed. Its tax and CFOP equal those of generated lines,
    // so a delete that went by tax and CFOP instead of origin would take it away.
    run("INSERT INTO KORVEL_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_NATUREZA_OPERACAO, "
        "CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, ORIGEM) "
        "VALUES (90, 500, '1.101', 1, 3, 40, 0, 0, 'M')");
    run("COMMIT");
    // The query takes the invoice, the country and the freight flag as parameters, and these are
    // set before it is opened.
    TQuery* q = form->Q_Outra_Tributacao;
    q->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(Variant(500));
    q->ParamByName(QStringLiteral("codigo_pais"))->SetValue(Variant(55));
    q->ParamByName(QStringLiteral("frete"))->SetValue(Variant(0));
    q->Open();
    q->Insert();
    q->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->SetValue(Variant(20));
    // The clerk's code 1708 is given, not the key of the retention type. The post has to find the
    // key, 7.
    q->FieldByName(QStringLiteral("CODIGO_RETENCAO"))->SetValue(Variant(1708));
    q->FieldByName(QStringLiteral("BASE_CALCULO"))->SetValue(Variant(1000));
    q->FieldByName(QStringLiteral("ALIQUOTA"))->SetValue(Variant(1.5));
    q->FieldByName(QStringLiteral("IMPOSTO_CREDITADO"))->SetValue(Variant(15));
    q->Post();
    // The row is in the table directly after Post, without ApplyUpdates. The tax is withheld at
    // source, so DESTACADO is 0; the retention key 7 comes from code 1708; origin M and taxation
    // type 1 are filled in without having been set here.
    EXPECT_EQ(Rows(QStringLiteral("SELECT DESTACADO, ID_TIPO_RETENCAO_IRRF, ORIGEM, CODIGO_TIPO_TRIBUTACAO FROM KORVEL_MAT.TRIBUTACAO_ENTRADA "
                                  "WHERE CODIGO_TIPO_IMPOSTO = 20")),
              (std::vector<std::vector<QString>>{{"0", "7", "M", "1"}}));
    // At 10 % item 1 no longer shares a rate with item 2. The former line of 1500.00 must split
    // into 1000.00 with 100.00 and 500.00 with 60.00.
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET VALOR_ICMS_NFE = 100, BASE_CALCULO_ICMS = 1000, ICMS = 10 WHERE SEQUENCIAL_ITEM_ENTRADA = 1");
    run("COMMIT");
    // Run twice in a row, because lines that were added without removing the former ones would
    // appear double after the second run.
    form->b_gera_tributacaoClick(nullptr);
    form->b_gera_tributacaoClick(nullptr);
    // Six generated lines, then the two typed ones. The line of tax 20 has no CFOP, which leaves
    // the double blank after the 20.
    EXPECT_EQ(linhas(500), (QStringList{"1 1.101 1 10.00 1000.00 100.00 A", "1 1.101 1 12.00 500.00 60.00 A",
                                        "1 1.101 4 6.00 500.00 30.00 A", "1 2.101 2 0.00 250.00 0.00 A",
                                        "2 1.101 1 5.00 1000.00 50.00 A", "3 1.101 1 1.65 500.00 8.25 A",
                                        "1 1.101 3 0.00 40.00 0.00 M", "20  1 1.50 1000.00 15.00 M"}));
}

// A generation that fails leaves the previous lines: the delete and the generation are one step.
TEST_F(ItensNota, FailingGenerationKeepsThePreviousLines)
{
    // Compares the stored lines before and after a generation that breaks off.
    notasExemplo();
    naNota(500);
    form->b_gera_tributacaoClick(nullptr);
    const QStringList antes = linhas(500);
    // Makes sure there is something to lose: two empty lists would be equal as well.
    ASSERT_EQ(antes.size(), 5);
    // Without this sequence the generation cannot finish. The former lines have to survive, so the
    // failure must also undo a delete that was already made.
    run("DROP SEQUENCE KORVEL_MAT.SQ_TRIBUTACAO_ENTRADA");
    EXPECT_THROW(form->b_gera_tributacaoClick(nullptr), std::exception);
    EXPECT_EQ(linhas(500), antes);
}

// Each refusal of another tax, and the base that passes once both amounts are rounded to cents.
TEST_F(ItensNota, OtherTaxChecksRefuseEachFault)
{
    // Runs each case as one insert into the open query of other taxes. The accepted cases stay in
    // the table and are counted at the end.
    notasExemplo();
    naNota(500);
    // The base is checked against the invoice total, so the total of 1835.00 has to be worked out
    // and stored before the first case.
    form->AtualizaValorNota();
    form->Valor_Total(nullptr);
    form->Grava();
    struct Caso {
        int tipo;
        int retencao;   // 0: none
        double base;
        const char* mensagem;   // nullptr: accepted
    };
    // Taxes 23 and 1 are not linked to country 55. Tax 20 needs a retention code, and 5952 exists
    // but is not permitted for it. For tax 21 the base 1835.01 is one cent above the total, while
    // 1835.004 becomes 1835.00 and passes. Tax 22 has a cumulative base, so 5000 is accepted
    // although it is far above the total.
    const Caso casos[] = {
        {23, 0, 100, "Tipo imposto inválido !"},
        {1, 0, 100, "Tipo imposto inválido !"},
        {20, 0, 100, "Atenção! É obrigatório informar o Código de Retenção. Por favor verifique."},
        {20, 5952, 100, "Atenção! Este tipo de retenção não é permitido para este imposto! Verifique o cadastro de Tipo Imposto!"},
        {21, 0, 1835.01, "ATENÇÃO: a base de cálculo informada (1835,01) está maior que o total da nota (1835,00)"},
        {21, 0, 1835.004, nullptr},
        {22, 0, 5000, nullptr},
    };
    TQuery* q = form->Q_Outra_Tributacao;
    q->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(Variant(500));
    q->ParamByName(QStringLiteral("codigo_pais"))->SetValue(Variant(55));
    q->ParamByName(QStringLiteral("frete"))->SetValue(Variant(0));
    q->Open();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.tipo);
        // A new script for each case, so that a message expected by one case cannot be used up by
        // the next.
        UiScript script;
        if (c.mensagem)
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        q->Insert();
        q->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->SetValue(Variant(c.tipo));
        if (c.retencao)
            q->FieldByName(QStringLiteral("CODIGO_RETENCAO"))->SetValue(Variant(c.retencao));
        q->FieldByName(QStringLiteral("BASE_CALCULO"))->SetValue(Variant(c.base));
        // The message must be announced before the post. The refusal ends in EAbort with the row
        // still in insert, as the clerk would find it, and Cancel drops it so that the next Insert
        // starts with an empty row.
        if (c.mensagem) {
            EXPECT_THROW(q->Post(), EAbort);
            EXPECT_EQ(q->State(), dsInsert);
            q->Cancel();
        } else {
            q->Post();
        }
        // Nothing pending means the announced message did appear; an EAbort without its message
        // fails here.
        EXPECT_EQ(script.Pending(), 0);
    }
    // Exactly the two accepted cases, 21 and 22, were stored.
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.TRIBUTACAO_ENTRADA WHERE ORIGEM = 'M'")), QStringLiteral("2"));
    // The withheld tax is not part of the supplier's invoice; the other keeps its default.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CODIGO_TIPO_IMPOSTO, DESTACADO FROM KORVEL_MAT.TRIBUTACAO_ENTRADA WHERE ORIGEM = 'M' ORDER BY 1")),
              (std::vector<std::vector<QString>>{{"21", "1"}, {"22", "0"}}));
}

// A new item takes its defaults, and the tax codes of the invoice's item with the highest key.
TEST_F(ItensNota, NewItemTakesTheDefaultsAndTheTaxCodesOfTheLastItem)
{
    // Looks at the row right after Insert, before a value is typed, and cancels it each time.
    notasExemplo();
    naNota(500);
    TQuery* q = form->Q_Item_Entrada;
    // Item 1 has CFOP 1.101 and code 000, item 3 has 2.101 and 040. Standing on item 1 shows that
    // the new row copies the item with the highest key and not the current one.
    q->First();
    q->Insert();
    EXPECT_EQ(q->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->AsInteger(), 500);
    // The example items hold the keys 1 to 5, two of them in the other invoice, so a new key must
    // lie above 5 to be free.
    EXPECT_GT(q->FieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->AsInteger(), 5);
    EXPECT_EQ(q->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))->AsString(), QStringLiteral("2.101"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"))->AsString(), QStringLiteral("040"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("SITUACAO_TRIBUTARIA_PIS"))->AsString(), QStringLiteral("70"));
    EXPECT_EQ(q->FieldByName(QStringLiteral("VALOR_ICMS_ST"))->AsString(), QStringLiteral("0"));
    // Zeros, ones and the category's DIFAL credit (none given: empty).
    EXPECT_EQ((QStringList{q->FieldByName(QStringLiteral("GERAR_CIAP_BEM"))->AsString(),
                           q->FieldByName(QStringLiteral("LIBERA_VALOR_DESONERACAO1"))->AsString(),
                           q->FieldByName(QStringLiteral("CALCULAR_DEPRECIACAO"))->AsString(),
                           q->FieldByName(QStringLiteral("IMPORT_TIPO_INTERMEDIADOR"))->AsString(),
                           q->FieldByName(QStringLiteral("CREDITA_DIFERENCIAL_ALIQUOTA"))->AsString()}),
              (QStringList{"0", "0", "1", "1", ""}));
    q->Cancel();
    // The category's credit flags; a category without a row credits ICMS and not IPI.
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET CREDITA_ICMS = 0, CREDITA_IPI = 1, CREDITA_DIFERENCIAL_ALIQUOTA = 1");
    // The update has no condition, but category 5 is the only one stored, so it alone changes.
    run("COMMIT");
    // Category 5 passes on its three flags as they stand: 0, 1, 1. Category 99 has no row, and the
    // outer join leaves its flags without a source: ICMS is then credited, IPI is not, and the
    // DIFAL flag stays empty.
    for (const auto& [categoria, esperado] : {std::pair{5, QStringList{"0", "1", "1"}}, std::pair{99, QStringList{"1", "0", ""}}}) {
        SCOPED_TRACE(categoria);
        run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SEQUENCIAL_CATEGORIA_ENTRADA = %1 WHERE SEQUENCIAL_NOTA_ENTRADA = 500").arg(categoria));
        run("COMMIT");
        // The browse row must be read again to carry the new category. The pointer q stays valid,
        // since naNota closes and opens the same query object.
        naNota(500);
        q->Insert();
        EXPECT_EQ((QStringList{q->FieldByName(QStringLiteral("CREDITA_ICMS"))->AsString(), q->FieldByName(QStringLiteral("CREDITA_IPI"))->AsString(),
                               q->FieldByName(QStringLiteral("CREDITA_DIFERENCIAL_ALIQUOTA"))->AsString()}),
                  esperado);
        q->Cancel();
    }
}

// The refusals that come before the item editor's own validations, shown or, in the driven
// multi-CT-e import, raised.
TEST_F(ItensNota, ItemPostRefusesAStocklessQuantityAndAnImpossibleDeferral)
{
    // Five posts of a new item, each with one fault. The last two repeat faults with the import
    // flag on and expect an exception in place of a message.
    notasExemplo();
    naNota(500);
    form->Estoque = 1;
    struct Caso {
        double quantidade, diferido;
        bool multiCte;
        const char* mensagem;
    };
    // A deferral may lie from 0 to 100; 100.01 and -0.01 miss the limits by a hundredth. The
    // quantity of 2 in those rows keeps the quantity check from answering first. A null message
    // marks the rows where no window may open.
    const Caso casos[] = {
        {0, 0, false, "Quantidade de estoque deve ser maior que ZERO!\rVerifique a quantidade de compra"},
        {2, 100.01, false, "Atenção! O Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!"},
        {2, -0.01, false, "Atenção! O Porcentagem de ICMS Diferido não pode ser Menor que 0(zero)%. Por favor verifique!"},
        {0, 0, true, nullptr},
        {2, 150, true, nullptr},
    };
    TQuery* q = form->Q_Item_Entrada;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.diferido);
        // Set in each round, so a row without the flag does not inherit it from the row before.
        vImportacaoMultiCTe = c.multiCte;
        UiScript script;
        if (c.mensagem)
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        q->Insert();
        q->FieldByName(QStringLiteral("CODIGO_MATERIAL"))->SetValue(Variant(1001));
        q->FieldByName(QStringLiteral("CODIGO_ALMOXARIFADO"))->SetValue(Variant(1));
        q->FieldByName(QStringLiteral("QUANTIDADE_UND"))->SetValue(Variant(c.quantidade));
        q->FieldByName(QStringLiteral("ICMS_DIFERIDO"))->SetValue(Variant(c.diferido));
        if (c.mensagem) {
            EXPECT_THROW(q->Post(), EAbort);
        } else {
            // EAbort is caught ahead of the general exception because it has to be told apart: an
            // abort says nothing to the caller that drives the import, so it counts as a failure
            // here, just like a post that goes through.
            try {
                q->Post();
                ADD_FAILURE() << "posted";
            } catch (const EAbort&) {
                ADD_FAILURE() << "silent abort";
            } catch (const std::exception& e) {
                EXPECT_EQ(ExceptionMessage(e), QStringLiteral("Multi CTe importado com inconsistências."));
            }
        }
        // Whether shown or raised, a refusal leaves the row in insert, and nothing of it has
        // reached the table; the count of three at the end confirms this.
        EXPECT_EQ(q->State(), dsInsert);
        EXPECT_EQ(script.Pending(), 0);
        q->Cancel();
    }
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 500")), QStringLiteral("3"));
}

// The shared posting rules on an item in edit: the stock quantity by the unit's factor, the ICMS
// substitution data each refusal asks for, and the PIS rate and code copied to COFINS.
TEST_F(ItensNota, SharedPostingRulesDeriveTheStockQuantityAndRefuseMissingSubstitutionData)
{
    // Calls the shared routine directly on a row in edit and cancels afterwards, so each case
    // starts from the stored item and the table is never changed.
    notasExemplo();
    naNota(500);
    TQuery* q = form->Q_Item_Entrada;
    // Item 3 is of material 1003, the one with a conversion row, which the quantity check needs.
    ASSERT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(3)));
    struct Caso {
        const char* cst;
        const char* unidade;
        double base, aliquota, valor;
        const char* formato;   // nullptr: none
        double baseRetida, valorRetido;
        const char* mensagem;
        const char* quantidade;   // after an accepted post
        const char* valorFinal;
    };
    // Code 010 has substitution and asks for base, rate and value in turn; with these given, 2 PCT
    // x 12 = 24 units and the value 9 stays. Code 040 has none: a value needs a format, format 2
    // needs base, rate and value, format 1 needs the value. The last row is accepted: 'DZ' has no
    // factor, so the quantity is the typed conversion 7, and the substitution value of 5 is set to
    // 0.
    const Caso casos[] = {
        {"010", "PCT", 0, 18, 9, nullptr, 0, 0, "Informe Base Calculo ICMS ST ", nullptr, nullptr},
        {"010", "PCT", 50, 0, 9, nullptr, 0, 0, "Informe Aliquota ICMS ST ", nullptr, nullptr},
        {"010", "PCT", 50, 18, 0, nullptr, 0, 0, "Informe Valor ICMS ST ", nullptr, nullptr},
        {"010", "PCT", 50, 18, 9, nullptr, 0, 0, nullptr, "24", "9"},
        {"040", "PCT", 0, 0, 5, nullptr, 0, 0,
         "Quando ICMS ST Sem Aproveitamento de Crédito e for informado o valor de ICMS ST, é Obrigatório Informar o Formato!", nullptr, nullptr},
        {"040", "PCT", 0, 0, 5, "2", 0, 3,
         "Quando ICMS ST Sem Aproveitamento de Crédito e Formato ICMS/ST Apurado no Momento da Entrada no Estabecimento, é Obrigatório "
         "Informar Base de Calculo, Aliquota e Valor!", nullptr, nullptr},
        {"040", "PCT", 0, 0, 5, "1", 0, 0,
         "Quando ICMS ST Sem Aproveitamento de Crédito e for informado o Formato, é Obrigatório Informar o valor de ICMS ST!", nullptr, nullptr},
        {"040", "DZ", 0, 0, 5, "2", 40, 3, nullptr, "7", "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem ? c.mensagem : c.cst);
        UiScript script;
        if (c.mensagem)
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        q->Edit();
        // Sets one field of the row in edit by its name. The pointer q is captured by value, so
        // the lambda does not depend on the local variable.
        auto poe = [q](const char* campo, const Variant& v) { q->FieldByName(QString::fromLatin1(campo))->SetValue(v); };
        poe("CODIGO_SITUACAO_TRIBUTARIA", QString::fromLatin1(c.cst));
        poe("UNIDADE_ENTRADA", QString::fromLatin1(c.unidade));
        poe("QUANTIDADE_UND", 2);
        poe("QUANTIDADE_CONVERSAO", 7);
        poe("BASE_CALCULO_ICMS_ST", c.base);
        poe("ALIQUOTA_ICMS_ST", c.aliquota);
        poe("VALOR_ICMS_ST", c.valor);
        // Without a format the field is set to null rather than to an empty text.
        poe("FORMATO_ICMS_ST_RETIDO", c.formato ? Variant(QString::fromLatin1(c.formato)) : Variant());
        poe("BASE_CALCULO_ICMS_ST_RETIDO", c.baseRetida);
        // The rate follows the base: 12 when there is a base, else 0. The row with base 0 and
        // value 3 therefore lacks two of the three data that format 2 asks for.
        poe("ALIQUOTA_ICMS_ST_RETIDO", c.baseRetida > 0 ? 12 : 0);
        poe("VALOR_ICMS_ST_RETIDO", c.valorRetido);
        poe("SITUACAO_TRIBUTARIA_PIS", QStringLiteral("50"));
        poe("ALIQUOTA_PERCENTUAL_PIS", 1.65);
        poe("ALIQUOTA_PERCENTUAL_COFINS", 7.6);
        poe("BASE_CALCULO_PIS", 250);
        if (c.mensagem) {
            EXPECT_THROW(form->BeforePostItemEntrada(), EAbort);
        } else {
            // Called without Post, so only the rules shared by the forms run.
            form->BeforePostItemEntrada();
            EXPECT_EQ(q->FieldByName(QStringLiteral("QUANTIDADE"))->AsString(), QString::fromLatin1(c.quantidade));
            EXPECT_EQ(q->FieldByName(QStringLiteral("VALOR_ICMS_ST"))->AsString(), QString::fromLatin1(c.valorFinal));
            // The COFINS code 50 and the base 250 are taken from PIS; they were not set for
            // COFINS. The rate 7.6 comes from ALIQUOTA_PERCENTUAL_COFINS, and not from the 1.65 of
            // PIS.
            EXPECT_EQ(q->FieldByName(QStringLiteral("SITUACAO_TRIBUTARIA_COFINS"))->AsString(), QStringLiteral("50"));
            EXPECT_EQ(q->FieldByName(QStringLiteral("ALIQUOTA_COFINS"))->AsFloat(), 7.6);
            EXPECT_EQ(q->FieldByName(QStringLiteral("BASE_CALCULO_COFINS"))->AsFloat(), 250.0);
        }
        EXPECT_EQ(script.Pending(), 0);
        q->Cancel();
    }
}

// Deleting selected items takes their additions, asset rows and locations with them; a refused
// confirmation leaves item and rows alone.
TEST_F(ItensNota, DeletingSelectedItemsTakesTheirDependentRowsWithThem)
{
    // The steps build on each other: item 2 is deleted first, and the later counts of invoice 500
    // expect it to be gone.
    notasExemplo();
    // Item 2 has one row in each of the three dependent tables. Item 1 has one addition and a lot
    // whose label is printed, which brings up a second question when it is deleted.
    for (const char* s : {"INSERT INTO KORVEL_MAT.ITEM_ENTRADA_ADICAO (SEQUENCIAL_ITEM_ENTRADA, NUMERO_ADICAO, VALOR) VALUES (2, 1, 10)",
                          "INSERT INTO KORVEL_MAT.ITEM_ENTRADA_BEM (SEQUENCIAL_ITEM_ENTRADA, ID_BEM) VALUES (2, 77)",
                          "INSERT INTO KORVEL_FIS.LOCALIZACAO_BEM (SEQUENCIAL_ITEM_ENTRADA, ID_LOCAL) VALUES (2, 3)",
                          "INSERT INTO KORVEL_MAT.ITEM_ENTRADA_ADICAO (SEQUENCIAL_ITEM_ENTRADA, NUMERO_ADICAO, VALOR) VALUES (1, 1, 10)",
                          "INSERT INTO KORVEL_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, LOTE, ETIQUETA_IMPRESSA) VALUES (1, 1, 'L1', 1)",
                          "COMMIT"})
        run(s);
    naNota(500);
    TQuery* q = form->Q_Item_Entrada;
    // Ticks one item as the grid does. vSelecao is on for this one post and off again at once, so
    // that later posts are not taken for ticks. The ASSERT ends the lambda only, not the test.
    auto marca = [&](int item) {
        ASSERT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(item)));
        q->Edit();
        q->FieldByName(QStringLiteral("SELECIONADO"))->SetValue(Variant(1));
        form->vSelecao = true;
        q->Post();
        form->vSelecao = false;
    };
    // The sum over the three dependent tables, so 0 means that none of them has a row left. The
    // single arg call fills each of the three %1 with the same key.
    auto dependentes = [&](int item) {
        return um(QStringLiteral("SELECT (SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA_ADICAO WHERE SEQUENCIAL_ITEM_ENTRADA = %1) + "
                                 "(SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = %1) + "
                                 "(SELECT COUNT(*) FROM KORVEL_FIS.LOCALIZACAO_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = %1) FROM DUAL").arg(item));
    };
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Não há ítens selecionados!"), mrOk);
        // With nothing ticked the clerk gets a notice, and no confirmation is asked for; the
        // script knows one message only.
        form->b_exclui_itemClick(nullptr);
        EXPECT_EQ(script.Pending(), 0);
    }
    // The count of one below also shows that the tick is seen by the form before the delete reads
    // it.
    marca(2);
    EXPECT_EQ(form->ContaItensSelecionados(), 1);
    {
        // Yes to the question deletes the item; its three dependent rows must be gone too, as the
        // sum of 0 shows.
        UiScript script;
        script.ExpectMessage(QStringLiteral("Deseja excluir todos os registros selecionados?"), mrYes);
        form->b_exclui_itemClick(nullptr);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 2")), QStringLiteral("0"));
    EXPECT_EQ(dependentes(2), QStringLiteral("0"));
    marca(1);
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Deseja excluir todos os registros selecionados?"), mrYes);
        // The delete is confirmed, but the question about the printed labels is answered with no.
        // The routine ends in EAbort before anything is lost: items 1 and 3 are still there, and
        // so is the addition of item 1.
        script.ExpectMessage(QStringLiteral("Existem etiquetas impressas para o lote de validade!"), mrNo);
        EXPECT_THROW(form->b_exclui_itemClick(nullptr), EAbort);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 500")), QStringLiteral("2"));
    EXPECT_EQ(dependentes(1), QStringLiteral("1"));
    // An invoice imported from XML only lets all of its items go at once.
    naNota(501);
    // Invoice 501 is marked as imported and has two items. With only item 4 ticked the delete is
    // refused, and both stay.
    marca(4);
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Selecione Todos os itens para realizar a exclusão."), mrOk);
        EXPECT_THROW(form->b_exclui_itemClick(nullptr), EAbort);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 501")), QStringLiteral("2"));
    // Ticking every item and none: only the boxes change; nothing is stored, no tax line made.
    naNota(500);
    // Stands on the last item on purpose. Ticking walks through the rows, and the position has to
    // be back on item 3 afterwards.
    ASSERT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(3)));
    form->MarcaDesmarcaItens(1);
    // Items 1 and 3 are what is left of invoice 500.
    EXPECT_EQ(form->ContaItensSelecionados(), 2);
    EXPECT_EQ(q->FieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->AsInteger(), 3) << "the current item is kept";
    // The flag that marks a post as a tick must not stay on after the walk, or later posts would
    // count as ticks.
    EXPECT_FALSE(form->vSelecao);
    form->MarcaDesmarcaItens(0);
    EXPECT_EQ(form->ContaItensSelecionados(), 0);
    EXPECT_EQ(linhas(500), QStringList());
}

// A header change re-apportions the items even where their manual-change flag was never
// written (an invoice without items is left alone); expenses need a products or services
// amount; a refused reprocessing restores the header amounts.
TEST_F(ItensNota, HeaderChangeReprocessingIsAskedForOnlyWhenItApplies)
{
    // The form compares old_ and new_ amounts to see what changed in the header. The test sets
    // these pairs by hand, in place of the edits that would fill them, and calls the routine.
    notasExemplo();
    // Invoice 502 has products of 100 in its header but no item row.
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA, SERIE, "
        "DATA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, SITUACAO, TOTAL_PRODUTOS, DESCONTOS) VALUES (502, 1, 10, 7003, '1', "
        "TRUNC(SYSDATE), 5, 'A', 100, 0)");
    run("COMMIT");
    // No item at all: nothing is reprocessed.
    naNota(502);
    // The discount goes from 0 to 10 and the rest is unchanged. Since there is no item to share
    // it, old_descontos stays 0; a completed run would have moved it to the new amount, as it does
    // further down.
    form->old_total_produtos = form->new_total_produtos = 100;
    form->old_descontos = 0;
    form->new_descontos = 10;
    form->old_despesas_acessorias = form->new_despesas_acessorias = 0;
    form->RecalculaImpostoItens();
    EXPECT_EQ(form->old_descontos, 0.0);
    // Items whose flag is null: reprocessed without a question, each taking its share of the
    // new discount by its goods value (40 over 1000, 500 and 250 of 1750).
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET VALOR_MERCADORIA = VALOR_TOTAL WHERE SEQUENCIAL_NOTA_ENTRADA = 500");
    run("COMMIT");
    naNota(500);
    // COUNT of a column leaves nulls out, so 0 proves that the flag was never written on any of
    // the three items.
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(TRIBUTACAO_ALTERADA_MANUAL) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 500")),
              QStringLiteral("0"));
    form->old_total_produtos = form->new_total_produtos = 1750;
    form->old_descontos = 30;
    form->new_descontos = 40;
    form->old_despesas_acessorias = form->new_despesas_acessorias = 10;
    // The new discount is put into the header and stored before the reprocessing, so that header
    // and form agree on 40.
    Q_Nota->Edit();
    Q_Nota->FieldByName(QStringLiteral("DESCONTOS"))->SetValue(Variant(40));
    form->Grava();
    form->RecalculaImpostoItens();
    // The old amount has moved up to the new one, which marks the change as dealt with.
    EXPECT_EQ(form->old_descontos, 40.0);
    // 40 x 1000 / 1750 = 22.857, 40 x 500 / 1750 = 11.429 and 40 x 250 / 1750 = 5.714. Rounded
    // they give 22.86, 11.43 and 5.71, together 40.00, so no cent is left to place. The flag that
    // was null is now 0.
    EXPECT_EQ(Rows(QStringLiteral("SELECT TO_CHAR(DESCONTO_NOTA, 'FM990.00'), TRIBUTACAO_ALTERADA_MANUAL FROM KORVEL_MAT.ITEM_ENTRADA "
                                  "WHERE SEQUENCIAL_NOTA_ENTRADA = 500 ORDER BY SEQUENCIAL_ITEM_ENTRADA")),
              (std::vector<std::vector<QString>>{{"22.86", "0"}, {"11.43", "0"}, {"5.71", "0"}}));
    // A header still in edit is given up before naNota closes the query.
    if (Q_Nota->State() != dsBrowse)
        Q_Nota->Cancel();
    naNota(500);
    // The pair is set back to 30 and 40, so the same change is pending once more.
    form->old_descontos = 30;
    form->new_descontos = 40;
    // One item with the flag at 1 is enough for the question to appear.
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET TRIBUTACAO_ALTERADA_MANUAL = 1 WHERE SEQUENCIAL_ITEM_ENTRADA = 1");
    run("COMMIT");
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Existem tributações que foram alteradas manualmente"), mrNo);
        Q_Nota->Edit();
        Q_Nota->FieldByName(QStringLiteral("DESCONTOS"))->SetValue(Variant(40));
        // No to the question undoes the header change: the discount field and new_descontos return
        // to 30, the value held in old_descontos, and the products total is 1750 as before.
        form->RecalculaImpostoItens();
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(Q_Nota->FieldByName(QStringLiteral("DESCONTOS"))->AsFloat(), 30.0);
    EXPECT_EQ(Q_Nota->FieldByName(QStringLiteral("TOTAL_PRODUTOS"))->AsFloat(), 1750.0);
    EXPECT_EQ(form->new_descontos, 30.0);
    Q_Nota->Cancel();
    // Expenses on an invoice without products: refused unless it has a services amount.
    struct Caso {
        int chave;
        bool recusa;
    };
    // Both invoices are given products of 0 and expenses of 5. Invoice 500 has a services amount
    // of 0 and is refused; 501 has services of 20, over which expenses can stand.
    for (const Caso c : {Caso{500, true}, Caso{501, false}}) {
        SCOPED_TRACE(c.chave);
        naNota(c.chave);
        form->old_total_produtos = 10;
        form->new_total_produtos = 0;
        form->old_despesas_acessorias = 0;
        form->new_despesas_acessorias = 5;
        form->old_descontos = form->new_descontos = 0;
        UiScript script;
        if (c.recusa) {
            script.ExpectMessage(QStringLiteral("Para informar despesas acessórias o campo Valor Produtos deve ser maior que zero!"), mrOk);
            EXPECT_THROW(form->RecalculaImpostoItens(), EAbort);
        } else {
            form->RecalculaImpostoItens();
        }
        EXPECT_EQ(script.Pending(), 0);
    }
}

// A new header discount shared over the items: 10.00 over 100.01, 100.00 and 99.99 gives 3.33
// each, the missing 0.01 goes to the item of highest value and to its distribution row of
// highest id; when the items do not add up to the products total nothing is placed.
TEST_F(ItensNota, ReprocessingSharesTheHeaderDiscountAndPlacesTheRoundingRemainder)
{
    // Each case builds an invoice of its own with three items and a distribution of the first one,
    // changes the discount from 0 to 10 and reads the shares back.
    struct Caso {
        double totalProdutos;
        QStringList descontos;
        QStringList distribuicao;
    };
    // With 300 each share is 3.33, together 9.99, and the first item takes the missing cent. Its
    // distribution of 60 + 40.01 must come down to 100.01 - 3.34 = 96.67, so the second row
    // becomes 36.67. With 310 the shares are 3.23, together 9.69; the 0.31 missing is no rounding
    // remainder and stays out. The second row is then 96.78 - 60 = 36.78.
    const Caso casos[] = {
        {300, {"3.34", "3.33", "3.33"}, {"60.00", "36.67"}},
        {310, {"3.23", "3.23", "3.23"}, {"60.00", "36.78"}},
    };
    int chave = 600;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.totalProdutos);
        // The invoices are 601 and 602, clear of the keys used by the other helpers. The items
        // take key x 10 + i, for example 6010 to 6012.
        ++chave;
        run(QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NOTA_ENTRADA, "
                           "SERIE, DATA_ENTRADA, SEQUENCIAL_CATEGORIA_ENTRADA, SITUACAO, TOTAL_PRODUTOS, VALOR_SERVICO, "
                           "DESPESAS_ACESSORIAS, DESCONTOS, IMPORTADA) VALUES (%1, 1, 10, %1, '1', TRUNC(SYSDATE), 5, 'A', %2, 0, 0, 10, 0)")
                .arg(chave).arg(c.totalProdutos));
        // They add up to 300.00. The first is the highest by a cent, so it is clear which item has
        // to take the remainder.
        const char* valores[] = {"100.01", "100", "99.99"};
        for (int i = 0; i < 3; ++i)
            run(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
                               "CODIGO_ALMOXARIFADO, QUANTIDADE, QUANTIDADE_UND, VALOR_TOTAL, VALOR_MERCADORIA, CODIGO_NATUREZA_OPERACAO, "
                               "CODIGO_SITUACAO_TRIBUTARIA, ICMS, BASE_CALCULO_ICMS, DESCONTO_NOTA, DESPESAS_ACESSORIAS, "
                               "TRIBUTACAO_ALTERADA_MANUAL, LIBERADO_VALOR_ICMS_NFE) VALUES (%1, %2, %3, 1, 1, 1, %4, %4, '1.101', '000', "
                               "12, %4, 0, 0, 0, 1)")
                    .arg(chave * 10 + i).arg(chave).arg(1001 + i).arg(QString::fromLatin1(valores[i])));
        // Both rows belong to material 1001, the first item. The second has the higher id and has
        // to take the difference, while the first stays at 60.00.
        run(QStringLiteral("INSERT INTO KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                           "CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, VALOR) VALUES (%1, %2, 1001, 1, 60)").arg(chave * 10 + 1).arg(chave));
        run(QStringLiteral("INSERT INTO KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                           "CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, VALOR) VALUES (%1, %2, 1001, 1, 40.01)").arg(chave * 10 + 2).arg(chave));
        run("COMMIT");
        naNota(chave);
        // Only the discount differs between old and new, so the shares come from it alone.
        form->old_total_produtos = form->new_total_produtos = c.totalProdutos;
        form->old_despesas_acessorias = form->new_despesas_acessorias = 0;
        form->old_descontos = 0;
        form->new_descontos = 10;
        form->RecalculaImpostoItens();
        QStringList descontos, distribuicao;
        for (const auto& r : Rows(QStringLiteral("SELECT TO_CHAR(DESCONTO_NOTA, 'FM990.00'), TRIBUTACAO_ALTERADA_MANUAL, "
                                                 "LIBERADO_VALOR_ICMS_NFE FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1 "
                                                 "ORDER BY SEQUENCIAL_ITEM_ENTRADA").arg(chave))) {
            descontos << r[0];
            // The items were stored with LIBERADO_VALOR_ICMS_NFE at 1; the reprocessing sets it
            // back to 0 together with the manual-change flag.
            EXPECT_EQ(r[1], QStringLiteral("0"));
            EXPECT_EQ(r[2], QStringLiteral("0"));
        }
        for (const auto& r : Rows(QStringLiteral("SELECT TO_CHAR(VALOR, 'FM990.00') FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA "
                                                 "WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY ID_OBJETO_CUSTO_ITEM_ENTRADA").arg(chave)))
            distribuicao << r[0];
        EXPECT_EQ(descontos, c.descontos);
        EXPECT_EQ(distribuicao, c.distribuicao);
        EXPECT_EQ(form->old_descontos, 10.0);
        // The tax lines were made too, without a call from here. The three items share CFOP, type
        // and the rate of 12, so there is one ICMS line.
        EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1 AND "
                                    "CODIGO_TIPO_IMPOSTO = 1").arg(chave)),
                  QStringLiteral("1"));
    }
}

// The tax-line grid: ICMS reads "IVA" for a company of country 5860 and a freight invoice hides
// its ISS lines; a line typed by hand takes the CFOP of the combo, the caption of its taxation
// type and the standard observation, and survives a regeneration.
TEST_F(ItensNota, TaxLineGridAndTypedLines)
{
    // Uses the grid query twice over: first to read the lines under different settings, then to
    // type new ones as the form would.
    notasExemplo();
    // The code is written without its point, so that it matches the observation rows, which hold
    // the number 1102.
    run("INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA) VALUES ('1102', 'Compra revenda', 'DE')");
    run("INSERT INTO KORVEL_MAT.OBSERVACAO_IMPOSTO (SEQUENCIAL_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, "
        "CODIGO_EMPRESA, OBSERVACAO) VALUES (1102, 1, 2, NULL, 'Isenção conforme regulamento')");
    // This observation is for company 2 and the invoice belongs to company 1, so a line of type 3
    // must stay without a text.
    run("INSERT INTO KORVEL_MAT.OBSERVACAO_IMPOSTO (SEQUENCIAL_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, "
        "CODIGO_EMPRESA, OBSERVACAO) VALUES (1102, 1, 3, 2, 'Só da empresa 2')");
    run("INSERT INTO KORVEL_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_NATUREZA_OPERACAO, "
        "CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, ORIGEM) VALUES (91, 500, '1.101', 11, 1, 100, 5, 5, 'A')");
    run("COMMIT");
    naNota(500);
    form->b_gera_tributacaoClick(nullptr);
    run("INSERT INTO KORVEL_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_NATUREZA_OPERACAO, "
        "CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, ORIGEM) VALUES (92, 500, '1.101', 11, 1, 100, 5, 5, 'M')");
    run("COMMIT");
    TQuery* g = form->Q_Grid_Tributacao;
    // Reads the grid for a given freight flag and leaves it open on the last call's rows. Each
    // entry joins the name of the tax and of its taxation type.
    auto tipos = [&](int frete) {
        g->Close();
        g->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(Variant(500));
        g->ParamByName(QStringLiteral("frete"))->SetValue(Variant(frete));
        g->Open();
        QStringList out;
        for (g->First(); !g->Eof(); g->Next())
            out << g->FieldByName(QStringLiteral("TIPO_IMPOSTO"))->AsString() + QLatin1Char('/') + g->FieldByName(QStringLiteral("TRIBUTACAO"))->AsString();
        // The statement orders by tax only.
        out.sort();
        return out;
    };
    // Three ICMS lines of the types 1, 2 and 4, one line each of IPI and PIS from the items, and
    // the typed ISS line.
    EXPECT_EQ(tipos(0), (QStringList{"ICMS/Diferença", "ICMS/Isentas", "ICMS/Tributado", "IPI/Tributado", "ISS/Tributado", "PIS/Tributado"}));
    EXPECT_EQ(tipos(1).filter(QStringLiteral("ISS")), QStringList());
    run("UPDATE KORVEL.CONFIG_KORVEL SET CODIGO_PAIS_EMPRESA = 5860");
    run("COMMIT");
    // The three ICMS lines of before, now under the other name. The name follows the company's
    // country each time the query is opened.
    EXPECT_EQ(tipos(1).filter(QStringLiteral("IVA")).size(), 3);
    // The country is put back, since the typed lines that follow are to be named and checked as in
    // a company of country 55.
    run("UPDATE KORVEL.CONFIG_KORVEL SET CODIGO_PAIS_EMPRESA = 55");
    run("COMMIT");
    // Called for its effect: the grid query is left open without the freight filter, ready for the
    // inserts.
    tipos(0);
    // A new line takes its CFOP from this box, so it has to be filled before Insert. The caption
    // beside it is what the form would show for that code.
    form->Edit1->SetText(QStringLiteral("1102"));
    form->Label32->SetCaption(QStringLiteral("Compra revenda"));
    struct Caso {
        int tributacao;
        const char* observacao;
    };
    // Type 2 has an observation for any company and receives it. Type 3 has one for another
    // company only and stays empty.
    for (const Caso c : {Caso{2, "Isenção conforme regulamento"}, Caso{3, ""}}) {
        g->Insert();
        EXPECT_EQ(g->FieldByName(QStringLiteral("ORIGEM"))->AsString(), QStringLiteral("M"));
        g->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->SetValue(Variant(1));
        g->FieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"))->SetValue(Variant(c.tributacao));
        g->FieldByName(QStringLiteral("BASE_CALCULO"))->SetValue(Variant(40));
        g->Post();
        // Observation and caption are there directly after Post, before anything has been written
        // to the table.
        EXPECT_EQ(g->FieldByName(QStringLiteral("OBSERVACOES"))->AsString(), QString::fromUtf8(c.observacao));
        EXPECT_EQ(g->FieldByName(QStringLiteral("TRIBUTACAO"))->AsString(), c.tributacao == 2 ? QStringLiteral("Isentas") : QStringLiteral("Outras"));
    }
    // This query caches its updates: ApplyUpdates writes the two posted lines and CommitUpdates
    // clears the cache. Without them the generation below would find no typed ICMS lines in the
    // table.
    g->ApplyUpdates();
    g->CommitUpdates();
    run("COMMIT");
    form->b_gera_tributacaoClick(nullptr);
    EXPECT_EQ(Rows(QStringLiteral("SELECT CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_TRIBUTACAO, TO_CHAR(BASE_CALCULO, 'FM990.00'), OBSERVACOES "
                                  "FROM KORVEL_MAT.TRIBUTACAO_ENTRADA WHERE ORIGEM = 'M' AND CODIGO_TIPO_IMPOSTO = 1 ORDER BY 2")),
              (std::vector<std::vector<QString>>{{"1102", "2", "40.00", "Isenção conforme regulamento"}, {"1102", "3", "40.00", ""}}));
    // The generated ISS line is gone with the others, the typed one stays.
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) || '/' || MIN(SEQUENCIAL_TRIBUTACAO_ENTRADA) FROM KORVEL_MAT.TRIBUTACAO_ENTRADA WHERE CODIGO_TIPO_IMPOSTO = 11")),
              QStringLiteral("1/92"));
}

// An item's cost distribution against the amount it must add up to (total less its discount
// share, plus freight and expenses): a difference of a cent only warns; agreeing amounts with a
// maintenance-order quantity that differs are refused where the category requires orders,
// unless the invoice is closed.
TEST_F(ItensNota, CostDistributionCheckWarnsOnAmountsAndRefusesOrderQuantities)
{
    // Item 1 is checked against one distribution row that each case writes anew.
    notasExemplo();
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET VALOR_MERCADORIA = VALOR_TOTAL, DESCONTO_NOTA = 17.14, DESPESAS_ACESSORIAS = 5.71, "
        "QUANTIDADE_CONVERSAO = 100 WHERE SEQUENCIAL_ITEM_ENTRADA = 1");
    run("COMMIT");
    // The result tells whether the item may stand. A warning can come with true, so message and
    // result are checked apart.
    struct Caso {
        const char* valor;
        int quantidadeOs, exige;
        const char* situacao;
        const char* mensagem;   // nullptr: none
        bool resultado;
    };
    // 1000.00 - 17.14 + 20.00 + 5.71 = 1008.57
    const Caso casos[] = {
        {"1008.57", 100, 1, "A", nullptr, true},
        {"1008.56", 0, 0, "A", "O total do rateio custo ( 1.008,56 ) não confere com o \nvalor da nota ( 1.008,57 ) !", true},
        {"1008.57", 60, 1, "A", "A quantidade ( 60 ) da ordem de serviço na distribuição não confere com a \nquantidade do item ( 100 ) !", false},
        {"1008.57", 60, 0, "A", nullptr, true},
        {"1008.57", 60, 1, "F", nullptr, true},
    };
    int id = 0;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem ? c.mensagem : c.valor);
        // The former row goes first, since the amounts of an item's rows are added up.
        run("DELETE FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA");
        run(QStringLiteral("INSERT INTO KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                           "CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, VALOR, QUANTIDADE_OS_MANUTENCAO) VALUES (%1, 500, 1001, 1, %2, %3)")
                .arg(++id).arg(QString::fromLatin1(c.valor)).arg(c.quantidadeOs));
        run(QStringLiteral("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET EXIGE_OS_MNT_APLICACAO_DIRETA = %1").arg(c.exige));
        run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = '%1' WHERE SEQUENCIAL_NOTA_ENTRADA = 500").arg(QString::fromLatin1(c.situacao)));
        run("COMMIT");
        // The category's requirement and the situation are columns of the browse row, so it has to
        // be read again after the updates.
        naNota(500);
        ASSERT_TRUE(form->Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(1)));
        UiScript script;
        if (c.mensagem)
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        EXPECT_EQ(form->Verifica_RateioItem(), c.resultado);
        EXPECT_EQ(script.Pending(), 0);
    }
    // An item of no amount: any distribution row, even of zero, is reported; none, nothing.
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET VALOR_MERCADORIA = 0 WHERE SEQUENCIAL_ITEM_ENTRADA = 1");
    // Amount and distribution are both zero now, so a plain comparison of the two would find them
    // equal.
    run("UPDATE KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET VALOR = 0, QUANTIDADE_OS_MANUTENCAO = NULL");
    run("COMMIT");
    // The round with the row comes first, because the second round deletes it. The same zero
    // amounts give a warning in the first and silence in the second.
    for (bool comLinha : {true, false}) {
        SCOPED_TRACE(comLinha);
        if (!comLinha) {
            run("DELETE FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA");
            run("COMMIT");
        }
        naNota(500);
        ASSERT_TRUE(form->Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(1)));
        UiScript script;
        if (comLinha)
            script.ExpectMessage(QStringLiteral("O total do rateio custo ( 0,00 ) não confere com o \nvalor da nota ( 0,00 ) !"), mrOk);
        EXPECT_TRUE(form->Verifica_RateioItem());
        EXPECT_EQ(script.Pending(), 0);
    }
}

} // namespace

namespace {

// The browse row as the list gives it: the company's and the partner's states beside the
// invoice, which the CFOP rules of the tax-line box compare.
void comEstados(TQuery* nota, const char* ufEmpresa)
{
    // Replaces the browse statement by one with both states and leaves the query closed. The
    // company's state is a fixed text, the supplier's is read from its row, so a later update of
    // the supplier counts from the next naNota on.
    nota->Close();
    nota->SQL().Clear();
    nota->SQL().Add(QStringLiteral(
        "SELECT N.*, 55 CODIGO_PAIS, C.EH_FRETE, C.EXIGE_OS_MNT_APLICACAO_DIRETA, '%1' UF_EMPRESA, F.UF UF_CLIENTE_FORNECEDOR "
        "FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C, KORVEL_MAT.FORNECEDOR F "
        "WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA(+) = N.SEQUENCIAL_CATEGORIA_ENTRADA AND F.CODIGO_FORNECEDOR(+) = N.CODIGO_FORNECEDOR "
        "ORDER BY N.SEQUENCIAL_NOTA_ENTRADA").arg(QString::fromLatin1(ufEmpresa)));
}

// The CFOP of the tax-line box must suit the states of company and supplier, unless the invoice
// is a freight invoice or the company is of country 5860; a refusal marks the divergence the
// closing reads and keeps the focus.
TEST_F(ItensNota, TheCfopOfTheTaxLinesFollowsTheStatesOfCompanyAndSupplier)
{
    // Leaves the CFOP box with one code per case and looks at the message, the divergence mark and
    // the button.
    notasExemplo();
    run("INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA) VALUES ('3.101', 'Compra importação', 'EI')");
    run("INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, EH_FRETE) VALUES (6, 'Frete', 1)");
    run("COMMIT");
    comEstados(Q_Nota, "GO");
    struct Caso {
        const char* ufFornecedor;
        const char* cfop;
        int categoria;
        int paisEmpresa;
        const char* mensagem;   // nullptr: accepted
    };
    // The company is in GO. A supplier in GO needs a code of kind DE such as 1.101, one in SP a
    // code of kind FE such as 2.101, and state EX one of kind EI such as 3.101. Category 6 is
    // freight and company country 5860 is exempt from the rule, so codes that would be refused
    // pass there. Code 9.999 has no row at all.
    const Caso casos[] = {
        {"GO", "1.101", 5, 55, nullptr},
        {"GO", "2.101", 5, 55, "Não pode utilizar esta CFOP, pois não é de Dentro do Estado!"},
        {"SP", "2.101", 5, 55, nullptr},
        {"SP", "1.101", 5, 55, "Não pode utilizar esta CFOP, pois não é Fora do Estado!"},
        {"EX", "3.101", 5, 55, nullptr},
        {"EX", "2.101", 5, 55, "Não pode utilizar esta CFOP, pois não é Exportação/Importação !"},
        {"SP", "1.101", 6, 55, nullptr},
        {"GO", "2.101", 5, 5860, nullptr},
        {"GO", "9.999", 5, 55, "CFOP inexistente !"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.ufFornecedor) + " " + c.cfop);
        run(QStringLiteral("UPDATE KORVEL_MAT.FORNECEDOR SET UF = '%1'").arg(QString::fromLatin1(c.ufFornecedor)));
        run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SEQUENCIAL_CATEGORIA_ENTRADA = %1 WHERE SEQUENCIAL_NOTA_ENTRADA = 500").arg(c.categoria));
        run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET CODIGO_PAIS_EMPRESA = %1").arg(c.paisEmpresa));
        run("COMMIT");
        naNota(500);
        // Mark and caption are cleared, so that what is found afterwards was set by this case and
        // not by the one before.
        form->encontrouDivergencia = false;
        form->Label32->SetCaption(QString());
        form->Edit1->SetText(QString::fromLatin1(c.cfop));
        UiScript script;
        if (c.mensagem)
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        // The exit handler is called directly; setting the text alone does not leave the box.
        form->Edit1Exit(form->Edit1);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(form->encontrouDivergencia, c.mensagem != nullptr);
        // A refused code still leaves the button usable. Only an empty box or "0" switches it off,
        // as the loop below shows.
        EXPECT_TRUE(form->b_processar->Enabled());
        if (!c.mensagem) {
            EXPECT_FALSE(form->Label32->Caption().isEmpty()) << "the CFOP's name beside it";
        }
    }
    // "Processar" waits for a CFOP.
    for (const char* vazio : {"", "0"}) {
        form->Edit1->SetText(QString::fromLatin1(vazio));
        UiScript script;
        if (*vazio)
            script.ExpectMessage(QStringLiteral("CFOP inexistente !"), mrOk);
        form->Edit1Exit(form->Edit1);
        EXPECT_FALSE(form->b_processar->Enabled()) << vazio;
    }
}

// The reload puts the first line's CFOP into the combo; a click on a line of another CFOP takes
// it; the search offers only entry CFOPs of the kind the states ask for.
TEST_F(ItensNota, TheTaxLineBoxTakesItsCfopFromTheLinesAndFromItsSearch)
{
    // Three ways in which the box gets its code are tried in turn, and each step starts from
    // another code than the one it should end with.
    notasExemplo();
    run("UPDATE KORVEL_MAT.FORNECEDOR SET UF = 'GO'");
    // An entry code of the same kind as 1.101, so the search has two to offer.
    run("INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES ('1.556', 'Uso e consumo', 'DE', 'E')");
    // An exit code of kind DE; it fits the states but must not be offered for an entry.
    run("INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA, OPERACAO) VALUES ('5.101', 'Venda', 'DE', 'S')");
    run("UPDATE KORVEL_MAT.NATUREZA_OPERACAO SET OPERACAO = 'E' WHERE OPERACAO IS NULL");
    run("COMMIT");
    comEstados(Q_Nota, "GO");
    naNota(500);
    form->b_gera_tributacaoClick(nullptr);
    // No generated line has this code, so finding it replaced proves that the reload wrote the
    // box.
    form->Edit1->SetText(QStringLiteral("1.556"));
    form->AtualizaGradesTributacao();
    EXPECT_TRUE(form->Q_Outra_Tributacao->Active()) << "both grids reloaded";
    const QString primeira = form->Q_Grid_Tributacao->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))->AsString();
    EXPECT_EQ(form->Edit1->Text(), primeira);
    EXPECT_EQ(form->Label32->Caption(), um(QStringLiteral("SELECT NOME FROM KORVEL_MAT.NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO = '%1'").arg(primeira)));
    // A line of the other CFOP.
    TQuery* g = form->Q_Grid_Tributacao;
    // Goes to the first line whose code differs from the first line's. The example invoice has
    // lines of 1.101 and 2.101, so there is one.
    for (g->First(); !g->Eof() && g->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))->AsString() == primeira; g->Next()) {
    }
    ASSERT_FALSE(g->Eof());
    const QString outra = g->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))->AsString();
    // The click handler is called directly and reads the line the grid query stands on.
    form->view_TributacaoCellClick();
    EXPECT_EQ(form->Edit1->Text(), outra);
    EXPECT_EQ(form->Label32->Caption(), um(QStringLiteral("SELECT NOME FROM KORVEL_MAT.NATUREZA_OPERACAO WHERE CODIGO_NATUREZA_OPERACAO = '%1'").arg(outra)));
    // Supplier in the company's state: the entry CFOPs "within the state".
    UiScript script;
    QStringList oferecidas;
    // The callback runs when the search window opens, so it has to be announced before the button
    // is clicked. It collects the codes on offer and then picks 1.556, which differs from the code
    // then in the box.
    script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [&](TForm*) {
        auto* p = framework::F_PesquisaGlobal5;
        for (p->Query->First(); !p->Query->Eof(); p->Query->Next())
            oferecidas << p->Query->FieldByName(QStringLiteral("Código"))->AsString();
        ASSERT_TRUE(p->Query->Locate(QStringLiteral("Código"), Variant(QStringLiteral("1.556"))));
        p->B_OK->Click();
    });
    form->SpeedButton1Click(form->SpeedButton1);
    EXPECT_EQ(script.Pending(), 0);
    oferecidas.sort();
    // 2.101 is missing because its kind is FE, and 5.101 because its operation is S.
    EXPECT_EQ(oferecidas, (QStringList{"1.101", "1.556"}));
    EXPECT_EQ(form->Edit1->Text(), QStringLiteral("1.556"));
    EXPECT_EQ(form->Label32->Caption(), QStringLiteral("Uso e consumo"));
}

// Another tax typed in its dialog: a withheld tax asks for its retention code, the value follows
// base and rate until the clerk releases it, a changed base takes the release back; the line is
// stored as a typed line that the next generation keeps. A closed invoice opens the dialog read-only.
TEST_F(ItensNota, AnotherTaxIsTypedInItsDialogAndAClosedInvoiceOnlyShowsIt)
{
    // The dialog runs modal inside the click, so its steps stand in callbacks that are announced
    // beforehand.
    notasExemplo();
    naNota(500);
    // The total is stored first, since the base typed later is checked against it when the line is
    // posted.
    form->AtualizaValorNota();
    form->Valor_Total(nullptr);
    form->Grava();
    // The company's country by its key.
    run("UPDATE KORVEL_FIS.EMPRESA SET ID_PAIS = 1");
    run("COMMIT");
    form->Edit1->SetText(QStringLiteral("1.101"));
    form->AtualizaGradesTributacao();
    // The company refers to its country by the key 1; the parameter has to hold that country's
    // code, 55.
    EXPECT_EQ(form->Q_Outra_Tributacao->ParamByName(QStringLiteral("codigo_pais"))->Value().AsInteger(), 55);
    auto* d = F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo;
    // Leaves a field as the clerk would: it takes the focus, then the form's active control moves
    // on, and the exit handler runs. RunHandler wraps the move because this code runs inside the
    // modal window.
    auto sai = [](TControl* e, TForm* f, TControl* para) {
        e->SetFocus();
        RunHandler(f, [&] { f->SetActiveControl(para); });
    };
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo"), [&](TForm* f) {
        TQuery* q = form->Q_Outra_Tributacao;
        EXPECT_EQ(q->State(), dsInsert);
        EXPECT_TRUE(d->DBEdit4->Enabled()) << "the tax type is chosen on a new line";
        // Tax 20 is withheld and goes into the withholding return, so its name appears and the
        // panel for the retention code opens.
        d->DBEdit4->SetText(QStringLiteral("20"));
        sai(d->DBEdit4, f, d->DBEdit1);
        EXPECT_EQ(q->FieldByName(QStringLiteral("NOME_IMPOSTO"))->AsString(), QStringLiteral("IRRF"));
        EXPECT_TRUE(d->PanelCodigoRetencao->Visible()) << "a tax of the withholding return needs its code";
        d->DBEdit5->SetText(QStringLiteral("1708"));
        sai(d->DBEdit5, f, d->DBEdit1);
        EXPECT_EQ(q->FieldByName(QStringLiteral("DESCRICAO_CODIGO_RETENCAO"))->AsString(), QStringLiteral("Serviços"));
        d->DBEdit1->SetText(QStringLiteral("1000"));
        sai(d->DBEdit1, f, d->DBEdit2);
        // Typed with a decimal comma. 1000 at 1.5 % gives 15.00 once the field is left.
        d->DBEdit2->SetText(QStringLiteral("1,5"));
        sai(d->DBEdit2, f, d->DBEdit1);
        EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("IMPOSTO_CREDITADO"))->AsFloat(), 15.0);
        // Released, the typed value stands while base and rate stay.
        d->chkLiberadoImposto->SetChecked(true);
        EXPECT_FALSE(d->DBEdit3->ReadOnly());
        q->FieldByName(QStringLiteral("IMPOSTO_CREDITADO"))->SetValue(Variant(14.9));
        sai(d->DBEdit2, f, d->DBEdit1);
        EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("IMPOSTO_CREDITADO"))->AsFloat(), 14.9);
        // A new base takes the release back and recomputes.
        d->DBEdit1->SetText(QStringLiteral("800"));
        sai(d->DBEdit1, f, d->DBEdit2);
        EXPECT_FALSE(d->chkLiberadoImposto->Checked());
        EXPECT_TRUE(d->DBEdit3->ReadOnly());
        EXPECT_DOUBLE_EQ(q->FieldByName(QStringLiteral("IMPOSTO_CREDITADO"))->AsFloat(), 12.0);
        EXPECT_TRUE(SaveScreenshot(f, QDir(korvel::test::binaryDir()).filePath(QStringLiteral("invoices_other_tax.png"))));
        // When saving leaves the window open, it is closed by its own button; a window left open
        // would keep the click below from returning.
        d->B_Grava->Click();
        if (f->isVisible())
            d->B_Sair->Click();
    });
    form->b_add_tributacaoClick(form->b_add_tributacao);
    EXPECT_EQ(script.Pending(), 0);
    // The key 7 comes from code 1708, DESTACADO is 0 for a withheld tax, and the release is stored
    // as 0 because the new base took it back.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CODIGO_TIPO_IMPOSTO, TO_CHAR(BASE_CALCULO, 'FM9990.00'), TO_CHAR(IMPOSTO_CREDITADO, 'FM990.00'), "
                                  "DESTACADO, ID_TIPO_RETENCAO_IRRF, LIBERADO_IMPOSTO_CREDITADO, ORIGEM FROM KORVEL_MAT.TRIBUTACAO_ENTRADA "
                                  "WHERE CODIGO_TIPO_IMPOSTO = 20")),
              (std::vector<std::vector<QString>>{{"20", "800.00", "12.00", "0", "7", "0", "M"}}));
    form->b_gera_tributacaoClick(nullptr);
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.TRIBUTACAO_ENTRADA WHERE CODIGO_TIPO_IMPOSTO = 20")), QStringLiteral("1"));

    // The typed line can be changed; a closed invoice only shows it.
    form->AtualizaGradesTributacao();
    // The state of the buttons depends on the line the query stands on, so the typed line is
    // located first.
    ASSERT_TRUE(form->Q_Outra_Tributacao->Locate(QStringLiteral("CODIGO_TIPO_IMPOSTO"), Variant(20)));
    EXPECT_TRUE(form->b_modifica_tributacao->Enabled());
    EXPECT_TRUE(form->b_del_tributacao->Enabled());
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = 500");
    run("COMMIT");
    // The situation is part of the browse row, hence the new read before the grids are loaded
    // again.
    naNota(500);
    form->AtualizaGradesTributacao();
    ASSERT_TRUE(form->Q_Outra_Tributacao->Locate(QStringLiteral("CODIGO_TIPO_IMPOSTO"), Variant(20)));
    EXPECT_FALSE(form->b_del_tributacao->Enabled()) << "a closed invoice keeps its taxes";
    // The dialog still opens for a closed invoice, but its inputs and the save button are
    // disabled; the exit button is what remains.
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo"), [&](TForm*) {
        for (TControl* c : std::initializer_list<TControl*>{d->DBEdit4, d->DBEdit5, d->DBEdit1, d->DBEdit2, d->DBEdit3, d->B_Grava,
                                                           d->chkLiberadoImposto})
            EXPECT_FALSE(c->Enabled());
        d->B_Sair->Click();
    });
    form->b_modifica_tributacaoClick(form->b_modifica_tributacao);
    EXPECT_EQ(script.Pending(), 0);
}

// A line typed in the tax-line dialog asks for the box's CFOP first, can only be exempt or other,
// carries no rate or value, takes the standard observation and survives the next generation.
TEST_F(ItensNota, ATypedTaxLineIsExemptOrOtherAndKeepsItsCfop)
{
    // First the refusal without a CFOP, then a line typed through the dialog, then the rule for
    // deleting lines.
    notasExemplo();
    run("INSERT INTO KORVEL_MAT.NATUREZA_OPERACAO (CODIGO_NATUREZA_OPERACAO, NOME, TIPO_NATUREZA) VALUES ('1102', 'Compra revenda', 'DE')");
    // For tax 2 with type 3 and with a null company, which makes it valid for the invoice's
    // company 1.
    run("INSERT INTO KORVEL_MAT.OBSERVACAO_IMPOSTO (SEQUENCIAL_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO, "
        "CODIGO_EMPRESA, OBSERVACAO) VALUES (1102, 2, 3, NULL, 'Outras de IPI')");
    run("COMMIT");
    comEstados(Q_Nota, "GO");
    run("UPDATE KORVEL_MAT.FORNECEDOR SET UF = 'GO'");
    run("COMMIT");
    // Opened after the supplier's state was set, so the browse row carries GO on both sides and
    // code 1102, of kind DE, is accepted.
    naNota(500);
    form->b_gera_tributacaoClick(nullptr);
    UiScript script;
    // No window is announced here, so the dialog opening in spite of the empty box would be
    // reported by the script.
    script.ExpectMessage(QStringLiteral("Informe a Natureza de Operação!"), mrOk);
    form->Edit1->SetText(QString());
    form->b_adiciona_tributacaoClick(form->b_adiciona_tributacao);
    EXPECT_EQ(script.Pending(), 0);

    form->Edit1->SetText(QStringLiteral("1102"));
    // Leaving the box checks the code and sets the name beside it, as it would before the clerk
    // presses the button.
    form->Edit1Exit(form->Edit1);
    auto* d = F_Nota_Entrada_Detalhe_Tributacao_Novo;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Tributacao_Novo"), [&](TForm* f) {
        TQuery* g = form->Q_Grid_Tributacao;
        EXPECT_EQ(g->FieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"))->AsInteger(), 2) << "a new line starts exempt";
        EXPECT_FALSE(d->DBEdit2->Enabled());
        EXPECT_FALSE(d->DBEdit3->Enabled());
        EXPECT_TRUE(d->DBEdit1->Enabled());
        // Collects the captions of the choices that can be picked; the button at index i belongs
        // to the caption at index i.
        QStringList habilitados;
        for (int i = 0; i < d->cx->Items().size(); ++i)
            if (d->cx->Buttons(i)->isEnabled())
                habilitados << d->cx->Items()[i];
        EXPECT_EQ(habilitados, (QStringList{"Isentas", "Outras"}));
        // The indexes count from 0: the second tax choice is tax 2, and the third taxation choice
        // is type 3, as the stored row shows. The tax is left first, because the observation
        // looked up on leaving the taxation choice depends on both.
        d->rtipoimposto->SetItemIndex(1);
        d->rtipoimposto->DoExit();
        d->cx->SetItemIndex(2);
        // Leaving the taxation choice fills the standard observation.
        d->cx->DoExit();
        EXPECT_EQ(g->FieldByName(QStringLiteral("OBSERVACOES"))->AsString(), QStringLiteral("Outras de IPI"));
        // Only the base is typed. Rate and value are disabled and must be stored as 0.
        d->DBEdit1->SetText(QStringLiteral("75"));
        EXPECT_TRUE(SaveScreenshot(f, QDir(korvel::test::binaryDir()).filePath(QStringLiteral("invoices_tax_line.png"))));
        d->B_Grava->Click();
        if (f->isVisible())
            d->B_Sair->Click();
    });
    form->b_adiciona_tributacaoClick(form->b_adiciona_tributacao);
    EXPECT_EQ(script.Pending(), 0);
    form->b_gera_tributacaoClick(nullptr);
    // Read after another generation, so the row shows both what the dialog stored and that it was
    // kept.
    EXPECT_EQ(Rows(QStringLiteral("SELECT CODIGO_TIPO_IMPOSTO, CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_TRIBUTACAO, TO_CHAR(BASE_CALCULO, 'FM990.00'), "
                                  "ALIQUOTA, IMPOSTO_CREDITADO, OBSERVACOES FROM KORVEL_MAT.TRIBUTACAO_ENTRADA WHERE ORIGEM = 'M'")),
              (std::vector<std::vector<QString>>{{"2", "1102", "3", "75.00", "0", "0", "Outras de IPI"}}));
    // Only typed lines are deleted by hand.
    TQuery* g = form->Q_Grid_Tributacao;
    ASSERT_TRUE(g->Locate(QStringLiteral("ORIGEM"), Variant(QStringLiteral("A"))));
    // Called by hand after the move, so that the button follows the line now current.
    form->ds_grid_tributacaoDataChange();
    EXPECT_FALSE(form->b_exclui_tributacao->Enabled());
    ASSERT_TRUE(g->Locate(QStringLiteral("ORIGEM"), Variant(QStringLiteral("M"))));
    form->ds_grid_tributacaoDataChange();
    EXPECT_TRUE(form->b_exclui_tributacao->Enabled());
}

// The dependent rows of an item go in the item's own transaction: when one of their deletes
// fails, the rows already deleted come back and the item stays.
TEST_F(ItensNota, AFailingDeleteOfAnItemKeepsItsDependentRows)
{
    // The same delete as in the test of dependent rows, but with one of the tables missing.
    notasExemplo();
    // Item 2 has rows in two dependent tables. The third table is dropped, so the delete that
    // reaches for it fails after the confirmation.
    for (const char* s : {"INSERT INTO KORVEL_MAT.ITEM_ENTRADA_ADICAO (SEQUENCIAL_ITEM_ENTRADA, NUMERO_ADICAO, VALOR) VALUES (2, 1, 10)",
                          "INSERT INTO KORVEL_MAT.ITEM_ENTRADA_BEM (SEQUENCIAL_ITEM_ENTRADA, ID_BEM) VALUES (2, 77)", "COMMIT",
                          "DROP TABLE KORVEL_FIS.LOCALIZACAO_BEM"})
        run(s);
    naNota(500);
    TQuery* q = form->Q_Item_Entrada;
    ASSERT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(2)));
    q->Edit();
    q->FieldByName(QStringLiteral("SELECIONADO"))->SetValue(Variant(1));
    form->vSelecao = true;
    q->Post();
    form->vSelecao = false;
    UiScript script;
    script.ExpectMessage(QStringLiteral("Deseja excluir todos os registros selecionados?"), mrYes);
    // Any exception will do; what counts is the state of the tables afterwards.
    EXPECT_ANY_THROW(form->b_exclui_itemClick(nullptr));
    EXPECT_EQ(script.Pending(), 0);
    // The item is still there, and "1/1" says that neither its addition nor its asset row was
    // lost.
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 2")), QStringLiteral("1"));
    EXPECT_EQ(um(QStringLiteral("SELECT (SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA_ADICAO WHERE SEQUENCIAL_ITEM_ENTRADA = 2) || '/' || "
                                "(SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 2) FROM DUAL")),
              QStringLiteral("1/1"));
}

// A total that cannot be computed is reported, not stored as 0.
TEST_F(ItensNota, AnInvoiceTotalThatCannotBeComputedIsReportedNotZeroed)
{
    // Uses a header query of its own that lacks columns the total is made of, such as freight and
    // expenses.
    notasExemplo();
    TQuery parcial(dono.get());
    parcial.SetDatabaseName(QStringLiteral("Data_Base"));
    parcial.SQL().Add(QStringLiteral("SELECT SEQUENCIAL_NOTA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL FROM KORVEL_MAT.NOTA_ENTRADA "
                                     "WHERE SEQUENCIAL_NOTA_ENTRADA = 500"));
    parcial.SetCachedUpdates(true);
    parcial.Open();
    parcial.Edit();
    // A value other than 0 is put in first, so that a total wrongly set to 0 would be noticed.
    parcial.FieldByName(QStringLiteral("VALOR_TOTAL"))->SetValue(Variant(1835));
    TQuery* antes = form->MainTable;
    // The form works on the narrow query for the one call. The former table must be put back
    // before the test ends, because parcial is a local object and is gone by the time TearDown
    // frees the form.
    form->MainTable = &parcial;
    EXPECT_THROW(form->Valor_Total(nullptr), std::exception);
    form->MainTable = antes;
    EXPECT_EQ(parcial.FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat(), 1835.0);
    parcial.Cancel();
}

// The search box of the item grid: a code locates its item, a text the first item whose name
// begins with it, whatever the case; a code that is no number empties the box and stays put.
TEST_F(ItensNota, TheItemSearchLocatesByCodeOrByTheBeginningOfTheName)
{
    // The cases run in order on one open query, each starting from the item where the one before
    // ended.
    notasExemplo();
    naNota(500);
    TQuery* q = form->Q_Item_Entrada;
    struct Caso {
        const char* campo;
        const char* texto;
        int item;            // the current item afterwards
        const char* caixa;   // the box afterwards
    };
    // "10x" follows a search that ended on item 2, so the expected 2 means the position did not
    // move, while the box is emptied. "luv" finds Luvas nitrílicas and "BAND" finds Bandeja
    // isopor, both typed in another case than the stored name.
    const Caso casos[] = {
        {"Código", "1002", 2, "1002"},
        {"Código", "10x", 2, ""},
        {"Descrição", "luv", 3, "luv"},
        {"Descrição", "BAND", 1, "BAND"},
        {"Descrição", "Sal", 2, "Sal"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.campo) + " " + c.texto);
        form->cbCampoPesq->SetText(QString::fromUtf8(c.campo));
        // Makes sure the box took the choice; otherwise the search would run on the wrong field
        // and fail for a misleading reason.
        ASSERT_EQ(form->cbCampoPesq->Text(), QString::fromUtf8(c.campo));
        form->edtPesquisaItem->SetText(QString::fromUtf8(c.texto));
        form->edtPesqChange();
        EXPECT_EQ(q->FieldByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->AsInteger(), c.item);
        EXPECT_EQ(form->edtPesquisaItem->Text(), QString::fromUtf8(c.caixa));
    }
}

// The IPI code of a foreign supplier's item: 003 on a new item and on a changed item without
// one, unless the company is of country 5860, where every new item takes 003.
TEST_F(ItensNota, AForeignSuppliersItemTakesIpiCode003)
{
    notasExemplo();
    struct Caso {
        int paisNota;
        int paisEmpresa;
        const char* novo;       // a new item's IPI code
        const char* alterado;   // item 2 (no IPI code) once put into edit
    };
    // Under company country 5860 a new item gets 003 even for a supplier of country 55, while a
    // changed item keeps its empty code. In the other rows new and changed items agree: empty for
    // a supplier of country 55, 003 for the others.
    const Caso casos[] = {
        {55, 55, "", ""},
        // 1058 is Brazil's central bank code (its CODIGO_BACEN), not a country code: foreign.
        {1058, 55, "003", "003"},
        {598, 55, "003", "003"},
        {598, 5860, "003", ""},
        {55, 5860, "003", ""},
    };
    for (const Caso& c : casos) {
        // Both codes in one number for the trace, for example 598 and 55 as 5980055.
        SCOPED_TRACE(c.paisNota * 10000 + c.paisEmpresa);
        run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET CODIGO_PAIS_EMPRESA = %1").arg(c.paisEmpresa));
        run("COMMIT");
        // The statement is rebuilt with the country first; naNota then opens it.
        notaDoPais(c.paisNota);
        naNota(500);
        TQuery* q = form->Q_Item_Entrada;
        q->Insert();
        EXPECT_EQ(q->FieldByName(QStringLiteral("SITUACAO_TRIBUTARIA_IPI"))->AsString(), QString::fromLatin1(c.novo));
        q->Cancel();
        ASSERT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(2)));
        // Read right after Edit, with no field set and nothing posted: entering edit is what fills
        // the code.
        q->Edit();
        EXPECT_EQ(q->FieldByName(QStringLiteral("SITUACAO_TRIBUTARIA_IPI"))->AsString(), QString::fromLatin1(c.alterado));
        q->Cancel();
    }
}

// The item grid: the product band, the amounts and one band per tax, and what the item query
// reads beside the item row, worked by hand. 500/1: a tray returned through a bulletin whose
// order shipped it in a container bears its export name; its book entry is 1000 + IPI 50 +
// freight 20 + ST 15 = 1085, of which 85 is outside the ICMS base; DIFAL 5 beside a stated
// origin rate gives no origin rate. 500/2: salt is a composed product, its PIS credit of 500 at
// 8.25 goes to export revenue (credit type 301), DIFAL 6 under an internal 18 leaves 12 at origin,
// its book entry 500 + freight 10 leaves 10 outside the base. 500/3: the exempt gloves book
// 250 + freight 5.55 + ST 4.45 = 260 as exempt; their IPI base is empty, so 250 is other IPI.
TEST_F(ItensNota, TheItemGridShowsEachTaxInItsBandBesideTheItemsBookEntries)
{
    // Completes the example invoice with a bulletin, a composition, accounts and credit data, then
    // compares the grid's bands, its fields and the displayed values of the three items.
    notasExemplo();
    for (const char* s : {
             "UPDATE KORVEL_VEN.PRODUTO SET SEQUENCIAL_PRODUTO = 77, DESCRICAO_FATURAMENTO = 'Bandeja EPS 4 cav.', "
             "DESCRICAO_EXPORTACAO = 'EPS tray 4 cells' WHERE CODIGO_PRODUTO = 'BAND'",
             "UPDATE KORVEL_VEN.PRODUTO SET SEQUENCIAL_PRODUTO = 78 WHERE CODIGO_PRODUTO = 'SAL'",
             "INSERT INTO KORVEL_VEN.COMPOSICAO (ID_COMPOSICAO, SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_ITEM, QUANTIDADE) VALUES (1, 78, 77, 2)",
             "INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, NUMERO_PEDIDO, OPERACAO, SEQUENCIAL_NOTA_ENTRADA, "
             "SEQUENCIAL_PEDIDO) VALUES (31, 4410, 'P', 500, 9100)",
             "INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, "
             "SEQUENCIAL_PRODUTO) VALUES (1, 31, 77)",
             "INSERT INTO KORVEL_VEN.CONTAINER_PRODUTO (ID_CONTAINER_PRODUTO, SEQUENCIAL_PEDIDO, SEQUENCIAL_PRODUTO) VALUES (1, 9100, 77)",
             "INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_CONTA_CONTABIL, CONTA, DESCRICAO) VALUES (1, 3101, "
             "'3.1.01.004', 'Embalagens')",
             "INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_CONTA_CONTABIL, CONTA, DESCRICAO) VALUES (2, 3102, "
             "'3.1.01.005', 'Insumos')",
             "INSERT INTO KORVEL_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_CONTA_CONTABIL, VALOR) "
             "VALUES (7, 500, 3102, 50)",
             "INSERT INTO KORVEL_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_CONTA_CONTABIL, VALOR) "
             "VALUES (5, 500, 3101, 1700)",
             "UPDATE KORVEL_MAT.ITEM_ENTRADA SET ID_BOLETIM_OCORRENCIA_DEV = 31, DIFERENCIAL_ALIQUOTA = 5, ALIQUOTA_ICMS_INTERNO = 17, "
             "ALIQUOTA_ESTADO_ORIGEM = 7 WHERE SEQUENCIAL_ITEM_ENTRADA = 1",
             "UPDATE KORVEL_MAT.ITEM_ENTRADA SET CODIGO_TIPO_CREDITO = 301, VALOR_PIS_NFE = 8.25, ALIQUOTA_ICMS_INTERNO = 18 "
             "WHERE SEQUENCIAL_ITEM_ENTRADA = 2",
             "COMMIT"})
        run(s);
    naNota(500);
    TcxGridDBBandedTableView* v = form->view_ItensEntrada;
    QStringList bandas;
    for (int b = 0; b < v->BandCount(); ++b)
        bandas << v->Bands(b)->Caption();
    EXPECT_EQ(bandas, (QStringList{"Produto", "", "ICMS", "ST", "IPI", "DIFAL", "PIS/PASEP", "COFINS"}));
    // Gives the band's caption and the column's own, which shows a column placed in the wrong band
    // as well as a wrong title. A column of the second band, which has no caption, starts with a
    // blank.
    auto banda = [v](const char* campo) {
        TcxGridColumn* c = v->GetColumnByFieldName(QString::fromLatin1(campo));
        return c ? QStringLiteral("%1 %2").arg(v->Bands(c->BandIndex())->Caption(), c->Caption()) : QStringLiteral("<none>");
    };
    EXPECT_EQ(banda("CODIGO_MATERIAL_FORNECEDOR"), QStringLiteral("Produto Cód. Fabricante"));
    EXPECT_EQ(banda("CODIGO_CONTA_CONTABIL"), QStringLiteral(" Conta Contábil"));
    EXPECT_EQ(banda("VALOR_ICMS_ISENTAS"), QStringLiteral("ICMS Isentas"));
    EXPECT_EQ(banda("ALIQUOTA_REDUCAO_ICMS_ST"), QStringLiteral("ST Redução"));
    EXPECT_EQ(banda("VALOR_IPI_OUTRAS"), QStringLiteral("IPI Outras"));
    EXPECT_EQ(banda("DIFAL_VALOR_COMBATE_POBREZA"), QStringLiteral("DIFAL Fundo Combate Pobreza"));
    EXPECT_EQ(banda("BASE_PIS_EX"), QStringLiteral("PIS/PASEP EX"));
    EXPECT_EQ(banda("VALOR_CREDITO_COFINS"), QStringLiteral("COFINS Valor Crédito"));
    // Every column of the grid names a field the item query returns.
    for (int i = 0; i < v->ColumnCount(); ++i)
        EXPECT_TRUE(form->Q_Item_Entrada->FindField(v->Columns(i)->FieldName())) << v->Columns(i)->FieldName().toStdString();

    struct Linha {
        int item;
        const char *nome, *boletim, *composicao, *conta, *icmsIsentas, *icmsOutras, *ipiIsentas, *ipiOutras, *origem, *pisMi,
            *pisEx, *baseCredito, *valorCredito;
    };
    // Item 2 has no IPI base either, so its whole value of 500 counts as other IPI; item 1 has its
    // 1000 as base and leaves 0. Item 1 stays without an origin rate, and 18 less 6 gives 12 for
    // item 2. The PIS amounts for the home market are 0 in each row.
    const Linha esperado[] = {
        {1, "EPS tray 4 cells", "Pedido: 4410 - Parcial", "0", "3.1.01.004", "0,00", "85,00", "0,00", "0,00", "", "0,00", "0,00",
         "0,00", "0,00"},
        {2, "Sal grosso", "", "1", "3.1.01.004", "0,00", "10,00", "0,00", "500,00", "12", "0,00", "500,00", "500,00", "8,25"},
        {3, "Luvas nitrílicas", "", "0", "3.1.01.004", "260,00", "0,00", "0,00", "250,00", "", "0,00", "0,00", "0,00", "0,00"},
    };
    TQuery* q = form->Q_Item_Entrada;
    for (const Linha& l : esperado) {
        SCOPED_TRACE(l.item);
        ASSERT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(l.item)));
        // The displayed text and not the value, so the decimal comma and the two places of the
        // grid are checked along with the amounts.
        auto texto = [q](const char* campo) { return q->FieldByName(QString::fromLatin1(campo))->DisplayText(); };
        EXPECT_EQ((QStringList{texto("NOME_MATERIAL"), texto("DESC_BOLETIM"), texto("POSSUI_COMPOSICAO"), texto("CODIGO_CONTA_CONTABIL"),
                               texto("VALOR_ICMS_ISENTAS"), texto("VALOR_ICMS_OUTRAS"), texto("VALOR_IPI_ISENTAS"), texto("VALOR_IPI_OUTRAS"),
                               texto("ALIQUOTAESTADOORIGEM"), texto("BASE_PIS_MI"), texto("BASE_PIS_EX"), texto("BASE_CREDITO_PIS"),
                               texto("VALOR_CREDITO_PIS")}),
                  (QStringList{l.nome, l.boletim, l.composicao, l.conta, l.icmsIsentas, l.icmsOutras, l.ipiIsentas, l.ipiOutras, l.origem,
                               l.pisMi, l.pisEx, l.baseCredito, l.valorCredito}));
    }
    // The unit cost with its seven places.
    ASSERT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(1)));
    EXPECT_EQ(q->FieldByName(QStringLiteral("VALOR_UNITARIO"))->DisplayFormat(), QStringLiteral("###,##0.0000000"));

    // The tab as the clerk sees it, the product and amounts first, then the tax bands.
    QStringList erros;
    // Collects exceptions that reach the application's handler while the window is shown and
    // painted, where no test assertion would see them. The lambda refers to the local list, so the
    // handler is removed before the test ends.
    SetApplicationExceptionHandler([&erros](QObject*, const std::exception& e) { erros << ExceptionMessage(e); });
    // Only the items tab is looked at: the browse row of this fixture has not the header's columns.
    form->OnShow = nullptr;
    form->resize(1360, 860);
    form->PageControl1->SetActivePage(form->TabSheetItens);
    form->show();
    // Lets the window lay itself out and paint before the picture is taken.
    QApplication::processEvents();
    EXPECT_TRUE(SaveScreenshot(form, QDir(korvel::test::binaryDir()).filePath(QStringLiteral("invoices_item_grid.png"))));
    // Scrolled to the tax bands.
    QScrollBar* rolagem = form->grd_ItensEntrada->Table()->horizontalScrollBar();
    // The positions are shares of the scroll range: 0.42 brings the middle bands into view, and
    // 1.0 the last ones.
    for (const auto& [posicao, nome] : {std::pair{0.42, "invoices_item_grid_icms_ipi.png"}, std::pair{1.0, "invoices_item_grid_difal_pis.png"}}) {
        rolagem->setValue(int(rolagem->maximum() * posicao));
        QApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(form, QDir(korvel::test::binaryDir()).filePath(QString::fromLatin1(nome))));
    }
    form->hide();
    SetApplicationExceptionHandler({});
    EXPECT_TRUE(erros.isEmpty()) << erros.join(QLatin1Char('\n')).toStdString();
}

// The unit cost of every item is worked out again when the first item's codes allow a credit
// (an IPI code of taxation type 1 or none); with codes that credit nothing the items keep it.
TEST_F(ItensNota, TheUnitCostRefreshRunsOnlyWhenTheFirstItemCanCredit)
{
    // IPI code 02 and PIS code 70 are of taxation type 2, IPI code 00 is of type 1. Together with
    // ICMS code 040, also of type 2, these decide whether the refresh has work to do.
    for (const char* s : {
             "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO) "
             "VALUES ('02', 'Isenta', 'E', 2)",
             "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO) "
             "VALUES ('00', 'Tributada', 'E', 1)",
             "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS (CODIGO_SITUACAO_PIS_COFINS, DESCRICAO, OPERACAO, "
             "CODIGO_TIPO_TRIBUTACAO) VALUES ('70', 'Sem crédito', 'E', 2)",
             "COMMIT"})
        run(s);
    itemDeFornecedorEstrangeiro();
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET SITUACAO_TRIBUTARIA_IPI = '02', SITUACAO_TRIBUTARIA_PIS = '70' WHERE SEQUENCIAL_ITEM_ENTRADA = 61");
    run("COMMIT");
    auto custo = [this] {
        return um(QStringLiteral("SELECT TO_CHAR(VALOR_UNITARIO, 'FM990.0000') FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 61"));
    };
    // Exempt ICMS without substitution, exempt IPI and PIS without credit: nothing to do.
    naNota(600);
    // Serves as a probe: the refresh sets this flag to 0 when it goes through the items, so a 1
    // that is still there shows that it left early.
    form->solicita_boletim_ocorrencia = 1;
    form->atualizaDadosCustoMedioUnitario();
    EXPECT_EQ(custo(), QStringLiteral("99.0000"));
    EXPECT_EQ(form->solicita_boletim_ocorrencia, 1);
    // A taxed IPI code: the item is recomputed, 1000 over 100 units, and stored.
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET SITUACAO_TRIBUTARIA_IPI = '00' WHERE SEQUENCIAL_ITEM_ENTRADA = 61");
    run("COMMIT");
    // The item query has to be read again, since the refresh decides by the codes of the row it
    // holds.
    naNota(600);
    form->atualizaDadosCustoMedioUnitario();
    EXPECT_EQ(custo(), QStringLiteral("10.0000"));
    // The flag went to 0 this time, and the item query is back in browse with no edit left open.
    EXPECT_EQ(form->solicita_boletim_ocorrencia, 0);
    EXPECT_EQ(form->Q_Item_Entrada->State(), dsBrowse);
}

// Each refresh of the unit costs reads the tax codes and the invoice's order links as they are
// then: an order link made between two refreshes shows the order history of the item, and an
// ICMS code that comes to ask for a reduction refuses the next refresh's item.
TEST_F(ItensNota, EachUnitCostRefreshReadsTheCodesAndOrderLinksAsTheyAreThen)
{
    // One form goes through three refreshes with changes made by SQL between them, so a lookup
    // kept from an earlier refresh would give the old answer.
    for (const char* s : {
             "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI (CODIGO_SITUACAO_IPI, DESCRICAO, OPERACAO, CODIGO_TIPO_TRIBUTACAO) "
             "VALUES ('00', 'Tributada', 'E', 1)",
             "COMMIT"})
        run(s);
    itemDeFornecedorEstrangeiro();
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET SITUACAO_TRIBUTARIA_IPI = '00' WHERE SEQUENCIAL_ITEM_ENTRADA = 61");
    run("COMMIT");
    auto custo = [this] {
        return um(QStringLiteral("SELECT TO_CHAR(VALOR_UNITARIO, 'FM990.0000') FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 61"));
    };
    // First refresh: the cost of 99 becomes 1000 / 100 = 10, and with no order linked to the
    // invoice the history button is hidden.
    naNota(600);
    form->atualizaDadosCustoMedioUnitario();
    EXPECT_EQ(custo(), QStringLiteral("10.0000"));
    EXPECT_FALSE(form->b_historico_ordem->Visible());

    // Links order 78 of 2026 to invoice 600 and sets the cost back to 99, so that the second
    // refresh has something to correct.
    for (const char* s : {
             "INSERT INTO KORVEL_MAT.ITEM_COMPRA (ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA, SEQUENCIAL_ITEM, CODIGO_MATERIAL, QUANTIDADE, "
             "VALOR_UNITARIO, VALOR_TOTAL) VALUES (2026, 78, 1, 1001, 100, 10, 1000)",
             "INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, ANO_ORDEM_COMPRA, NUMERO_ORDEM_COMPRA) VALUES (600, 2026, 78)",
             "UPDATE KORVEL_MAT.ITEM_ENTRADA SET VALOR_UNITARIO = 99 WHERE SEQUENCIAL_ITEM_ENTRADA = 61", "COMMIT"})
        run(s);
    naNota(600);
    form->atualizaDadosCustoMedioUnitario();
    EXPECT_EQ(custo(), QStringLiteral("10.0000"));
    EXPECT_TRUE(form->b_historico_ordem->Visible());

    // Code 040 is the one item 61 carries, and the item has no reduction rate. From now on the
    // same item fails a check it passed twice.
    run("UPDATE KORVEL_FIS.SITUACAO_TRIBUTARIA SET CODIGO_TIPO_REDUCAO = 1 WHERE CODIGO_SITUACAO_TRIBUTARIA = '040'");
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET VALOR_UNITARIO = 99 WHERE SEQUENCIAL_ITEM_ENTRADA = 61");
    run("COMMIT");
    naNota(600);
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Atenção! Para CST de ICMS que utilize Redução da Base de Cálculo, é necessário informar a "
                                            "Aliquota de Redução."),
                             mrOk);
        // The refresh stops with the message, and the stored cost of 99 shows that the item was
        // not written.
        EXPECT_THROW(form->atualizaDadosCustoMedioUnitario(), EAbort);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(custo(), QStringLiteral("99.0000"));
}

// The company's country code is read again by each refresh of the unit costs: under 5860 a
// foreign supplier's item keeps its empty IPI code, under another code it gets 003.
TEST_F(ItensNota, EachUnitCostRefreshReadsTheCompanysCountryAgain)
{
    // Two refreshes of the same item with the company's country changed in between.
    itemDeFornecedorEstrangeiro();
    // A null code reads as '-', which keeps it apart from a missing row.
    auto ipi = [this] {
        return um(QStringLiteral("SELECT NVL(SITUACAO_TRIBUTARIA_IPI, '-') FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 61"));
    };
    struct Passo {
        int pais;
        const char* esperado;
    };
    // The order matters: 5860 leaves the code empty, and the second step then stores 003. The
    // other way round the item would already carry 003 and the rule for 5860 could not be seen.
    for (const Passo& p : {Passo{5860, "-"}, Passo{1058, "003"}}) {
        run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET CODIGO_PAIS_EMPRESA = %1").arg(p.pais));
        run("COMMIT");
        naNota(600);
        form->atualizaDadosCustoMedioUnitario();
        EXPECT_EQ(ipi(), QString::fromLatin1(p.esperado)) << p.pais;
    }
}

// Each check of an item's store that refuses it, on an item of a foreign supplier's invoice
// that is otherwise stored as it is: the message as the clerk reads it, the row kept in edit
// with nothing written; in the driven multi-CT-e import the marked checks raise instead.
TEST_F(ItensNota, EachPostingCheckRefusesTheItemWithItsMessage)
{
    // An ICMS code that asks for a reduction. The item's own code 040 does not, so this check only
    // answers in its own case.
    for (const char* s : {
             "INSERT INTO KORVEL_FIS.SITUACAO_TRIBUTARIA (CODIGO_SITUACAO_TRIBUTARIA, DESCRICAO, CODIGO_TIPO_TRIBUTACAO, "
             "SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO) VALUES ('020', 'Com redução', 1, 0, 1)",
             "COMMIT"})
        run(s);
    itemDeFornecedorEstrangeiro();
    naNota(600);
    TQuery* q = form->Q_Item_Entrada;
    // The item editor's form is given the same query as the grid, so the checks made on a post see
    // the row that is being changed here.
    F_Nota_Entrada_Detalhe_Item_Novo->MainTable = q;
    auto poe = [q](const char* campo, const Variant& v) { q->FieldByName(QString::fromLatin1(campo))->SetValue(v); };
    const QString multiCte = QStringLiteral("Multi CTe importado com inconsistências.");
    // One fault per case. The preparation runs after Edit, because it sets fields of the current
    // row or flags of the form.
    struct Caso {
        const char* descricao;
        std::function<void()> prepara;   // on the row in edit and the form's flags
        const char* mensagem;
        bool marcada;   // raises in the multi-CT-e import
    };
    // The item is valid but for the fault named. Warehouse 2 does not exist, the item has 0 boxes
    // and no internal rate, and the invoice has the double DIFAL form 'D', so a rate difference of
    // 5 is enough for the last message. Four of the nine cases are marked.
    const Caso casos[] = {
        {"clearance state EX", [&] { poe("UF_DESEMBARACO", QStringLiteral("EX")); }, "UF do desembaraço deve ser diferente de EX!", true},
        {"item outside the invoice's bulletin", [&] { form->solicita_boletim_ocorrencia = 1; },
         "O Material deverá pertencer ao Boletim de Ocorrência selecionado! ", true},
        {"book observation without the supplier's ICMS", [&] { poe("IMPRIME_OBS_LIVROS", 1); },
         "Após marcar a opção \"Imprime na OBS. dos Livros\" é obrigatório preencher os campos referente ao ICMS da nota do fornecedor!",
         false},
        {"no boxes where the category counts them", [&] { form->utilizaQuantidadeCaixa = 1; },
         "A quantidade de \"Quantidade Caixas / Peças\" deve ser maior que zero!", false},
        {"warehouse without the material", [&] { poe("CODIGO_ALMOXARIFADO", 2); }, "ATENÇÃO: O almoxarifado 2 não pertence a empresa 1", false},
        {"intermediated import without the intermediary", [&] { poe("IMPORT_TIPO_INTERMEDIADOR", 2); },
         "Campo Intermediador não informado.(Aba Importação / Intermediador) \rPor favor, verifique!", false},
        {"shipment return without its shipment invoice", [&] { form->vRealizaApontamentoRetornoNotaRemessa = 1; },
         "Operação não permitida! A Categoria Nota Entrada está configurada para Realizar apontamento de Retorno por Nota de Remessa, "
         "portanto, torna-se obrigatório o preenchimento da Nota Remessa!",
         false},
        {"reduced ICMS code without its reduction", [&] { poe("CODIGO_SITUACAO_TRIBUTARIA", QStringLiteral("020")); },
         "Atenção! Para CST de ICMS que utilize Redução da Base de Cálculo, é necessário informar a Aliquota de Redução.", true},
        {"double DIFAL base without the internal rate", [&] { poe("DIFERENCIAL_ALIQUOTA", 5); },
         "Atenção! Para Forma de Base Calculo Dupla é necessário Informar a Aliquota Interna referente ao Diferencial de Alíquota.", true},
    };
    // The first pass runs the nine cases with messages, the second repeats the four marked ones
    // with the import flag on.
    for (bool conduzida : {false, true}) {
        for (const Caso& c : casos) {
            if (conduzida && !c.marcada)
                continue;
            SCOPED_TRACE(QStringLiteral("%1%2").arg(QString::fromUtf8(c.descricao), conduzida ? QStringLiteral(" (multi-CT-e)") : QString())
                             .toStdString());
            vImportacaoMultiCTe = conduzida;
            ASSERT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(61)));
            q->Edit();
            // Differs from the stored 100 and is no fault in itself. Had one of the posts slipped
            // through, the check after the loop would read 90.
            poe("QUANTIDADE_CONVERSAO", 90);
            c.prepara();
            UiScript script;
            if (conduzida) {
                // In the import no message is announced, and the refusal must carry the common
                // text. An EAbort would leave the importing code without a reason, so it is
                // counted as a failure.
                try {
                    q->Post();
                    ADD_FAILURE() << "stored";
                } catch (const EAbort&) {
                    ADD_FAILURE() << "a silent abort";
                } catch (const std::exception& e) {
                    EXPECT_EQ(ExceptionMessage(e), multiCte);
                }
            } else {
                script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
                EXPECT_THROW(q->Post(), EAbort);
            }
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_EQ(q->State(), dsEdit);
            q->Cancel();
            // Cancel restores the row but not the form's flags, which would make the next case
            // fail with the wrong message.
            form->solicita_boletim_ocorrencia = 0;
            form->utilizaQuantidadeCaixa = 0;
            form->vRealizaApontamentoRetornoNotaRemessa = 0;
        }
    }
    vImportacaoMultiCTe = false;
    EXPECT_EQ(um(QStringLiteral("SELECT TO_CHAR(QUANTIDADE_CONVERSAO) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 61")),
              QStringLiteral("100"));
    // The same item without a fault is stored.
    ASSERT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(61)));
    // The counter-check: the same change without a fault is stored, so the refusals above came
    // from the faults and not from the item.
    q->Edit();
    poe("QUANTIDADE_CONVERSAO", 90);
    q->Post();
    EXPECT_EQ(um(QStringLiteral("SELECT TO_CHAR(QUANTIDADE_CONVERSAO) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 61")),
              QStringLiteral("90"));
    // A returned item without boxes: accepted when its return reason is a weight loss, refused
    // with the bulletin's own message otherwise.
    for (const char* s : {
             "INSERT INTO KORVEL_VEN.MOTIVO_DEVOLUCAO_VENDA (CODIGO_MOTIVO_DEVOLUCAO_VENDA, QUEBRA_PESO) VALUES (4, 1)",
             "UPDATE KORVEL_VEN.PRODUTO SET SEQUENCIAL_PRODUTO = 77 WHERE CODIGO_PRODUTO = 'BAND'",
             "INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, NUMERO_PEDIDO, OPERACAO, SEQUENCIAL_NOTA_ENTRADA) "
             "VALUES (31, 4410, 'I', 600)",
             "INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, "
             "SEQUENCIAL_PRODUTO, CODIGO_MOTIVO_DEVOLUCAO_VENDA) VALUES (1, 31, 77, 4)",
             "COMMIT"})
        run(s);
    form->solicita_boletim_ocorrencia = 1;
    form->utilizaQuantidadeCaixa = 1;
    // With the weight loss set, 81 is stored. Without it 80 is tried and refused, so the 81 read
    // at the end shows that the second post wrote nothing.
    for (int quebra : {1, 0}) {
        SCOPED_TRACE(quebra);
        run(QStringLiteral("UPDATE KORVEL_VEN.MOTIVO_DEVOLUCAO_VENDA SET QUEBRA_PESO = %1").arg(quebra));
        run("COMMIT");
        ASSERT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(61)));
        q->Edit();
        poe("QUANTIDADE_CONVERSAO", 80 + quebra);
        UiScript script;
        if (quebra) {
            q->Post();
            EXPECT_EQ(form->quebraPeso, 1);
        } else {
            script.ExpectMessage(QStringLiteral("Não é permitido informar \"Quantidade Caixas / Peças\" igual a zero se o Motivo da "
                                                "Devolução informado neste Item do B.O. não estiver configurado como Quebra de Peso! "),
                                 mrOk);
            EXPECT_THROW(q->Post(), EAbort);
            q->Cancel();
        }
        EXPECT_EQ(script.Pending(), 0);
    }
    form->solicita_boletim_ocorrencia = 0;
    form->utilizaQuantidadeCaixa = 0;
    EXPECT_EQ(um(QStringLiteral("SELECT TO_CHAR(QUANTIDADE_CONVERSAO) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 61")),
              QStringLiteral("81"));
}

// Where the category asks for the stock quantity of returns, a box count is required only when
// the invoice's bulletin names an order item shipped loose ("L"); any other bulletin, or none,
// lets an item of no boxes be stored.
TEST_F(ItensNota, TheBoxRuleOfAReturnAppliesOnlyToOrderItemsShippedLoose)
{
    // Three posts of item 61, which has no boxes, under three states of the invoice's bulletin.
    itemDeFornecedorEstrangeiro();
    // Two items of the same order, 901 shipped as 'B' and 902 as 'L', so the cases differ in the
    // shipping mode and not in the order.
    for (const char* s : {
             "INSERT INTO KORVEL_VEN.PEDIDO (SEQUENCIAL_PEDIDO) VALUES (900)",
             "INSERT INTO KORVEL_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO, MODO_EMBARQUE) "
             "VALUES (901, 900, 'BAND', 'B')",
             "INSERT INTO KORVEL_VEN.ITEM_PEDIDO (SEQUENCIAL_ITEM_PEDIDO, SEQUENCIAL_PEDIDO, CODIGO_PRODUTO, MODO_EMBARQUE) "
             "VALUES (902, 900, 'SAL', 'L')",
             "COMMIT"})
        run(s);
    naNota(600);
    TQuery* q = form->Q_Item_Entrada;
    F_Nota_Entrada_Detalhe_Item_Novo->MainTable = q;
    // The first flag asks for a box count, the second stands for the stock quantity of returns.
    // With the first alone an item without boxes is refused, as the test of the posting checks
    // shows; the second narrows the rule.
    form->utilizaQuantidadeCaixa = 1;
    form->vInformarQtdeAuxMovEstoque = 1;
    struct Caso {
        const char* descricao;
        int itemPedido;   // the order item the invoice's bulletin names; 0: no bulletin
        bool recusa;
    };
    const Caso casos[] = {
        {"no bulletin", 0, false},
        {"a bulletin of an item shipped in bulk", 901, false},
        {"a bulletin of an item shipped loose", 902, true},
    };
    // Raised before each post, to 71, 72 and 73, so a stored number proves that this case's post
    // wrote it.
    int quantidade = 70;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        // Each case starts without a bulletin, the rows of the table of items being removed before
        // their headers.
        run("DELETE FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM");
        run("DELETE FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV");
        if (c.itemPedido) {
            run("INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, NUMERO_PEDIDO, OPERACAO, SEQUENCIAL_NOTA_ENTRADA, "
                "SEQUENCIAL_PEDIDO) VALUES (41, 900, 'I', 600, 900)");
            run(QStringLiteral("INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM (ID_BOLETIM_OCORRENCIA_DEV_ITEM, ID_BOLETIM_OCORRENCIA_DEV, "
                               "SEQUENCIAL_ITEM_PEDIDO) VALUES (2, 41, %1)")
                    .arg(c.itemPedido));
        }
        run("COMMIT");
        // The order key reaches the check through the bulletin of the invoice, so the item itself
        // is the same in each case.
        ASSERT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(61)));
        q->Edit();
        q->FieldByName(QStringLiteral("QUANTIDADE_CONVERSAO"))->SetValue(Variant(++quantidade));
        UiScript script;
        if (c.recusa) {
            script.ExpectMessage(QStringLiteral("A quantidade de \"Quantidade Caixas / Peças\" deve ser maior que zero!"), mrOk);
            EXPECT_THROW(q->Post(), EAbort);
            q->Cancel();
        } else {
            EXPECT_NO_THROW(q->Post());
            EXPECT_EQ(um(QStringLiteral("SELECT TO_CHAR(QUANTIDADE_CONVERSAO) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 61")),
                      QString::number(quantidade));
        }
        EXPECT_EQ(script.Pending(), 0);
    }
    form->utilizaQuantidadeCaixa = 0;
    form->vInformarQtdeAuxMovEstoque = 0;
}

// The asset's brand and model ids follow their codes; the model is looked up within the item's
// brand, so a model code without a brand, or of another brand, gives no model.
TEST_F(ItensNota, TheAssetModelIsLookedUpWithinTheItemsBrand)
{
    // Codes and ids differ on purpose: brand code 11 has id 7, brand code 12 has id 8, and model
    // code 21 has id 9 and belongs to brand id 7. A code copied into an id field would show at
    // once.
    itemDeFornecedorEstrangeiro();
    for (const char* s : {
             "INSERT INTO KORVEL_FIS.MARCA_BEM (ID_MARCA_BEM, CODIGO_MARCA_BEM, DESCRICAO) VALUES (7, 11, 'Toledo')",
             "INSERT INTO KORVEL_FIS.MARCA_BEM (ID_MARCA_BEM, CODIGO_MARCA_BEM, DESCRICAO) VALUES (8, 12, 'Filizola')",
             "INSERT INTO KORVEL_FIS.MODELO_BEM (ID_MODELO_BEM, CODIGO_MODELO_BEM, ID_MARCA_BEM, DESCRICAO) VALUES (9, 21, 7, 'Conquista 80')",
             "COMMIT"})
        run(s);
    naNota(600);
    TQuery* q = form->Q_Item_Entrada;
    F_Nota_Entrada_Detalhe_Item_Novo->MainTable = q;
    struct Caso {
        const char *descricao, *marca, *modelo, *idMarca, *idModelo;
    };
    // Model 21 is found under brand 11 only. With brand 12 the brand id 8 is set and the model id
    // stays empty, and without a brand both stay empty; neither case is refused.
    const Caso casos[] = {
        {"a brand and its model", "11", "21", "7", "9"},
        {"a model without a brand", "", "21", "", ""},
        {"a model of another brand", "12", "21", "8", ""},
        {"a brand without a model", "12", "", "8", ""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.descricao);
        ASSERT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(61)));
        q->Edit();
        // An empty text sets the field to null; otherwise the code is given as a number.
        for (const auto& [campo, valor] : {std::pair{"CODIGO_MARCA_BEM", c.marca}, std::pair{"CODIGO_MODELO_BEM", c.modelo}})
            q->FieldByName(QString::fromLatin1(campo))->SetValue(*valor ? Variant(QString::fromLatin1(valor).toInt()) : Variant());
        // The routine is called directly and the row cancelled afterwards, so that each case
        // starts without the ids of the one before.
        EXPECT_NO_THROW(form->BeforePostItemEntrada());
        EXPECT_EQ(q->FieldByName(QStringLiteral("ID_MARCA_BEM"))->AsString(), QString::fromLatin1(c.idMarca));
        EXPECT_EQ(q->FieldByName(QStringLiteral("ID_MODELO_BEM"))->AsString(), QString::fromLatin1(c.idModelo));
        q->Cancel();
    }
}

// An item that generates no CIAP credit has its CIAP base cleared only under asset control.
TEST_F(ItensNota, TheCiapBaseIsClearedOnlyUnderAssetControl)
{
    // The same item and values run twice, with asset control off and then on.
    itemDeFornecedorEstrangeiro();
    naNota(600);
    TQuery* q = form->Q_Item_Entrada;
    F_Nota_Entrada_Detalhe_Item_Novo->MainTable = q;
    // Without asset control the base of 50 is kept, with it the base becomes 0.
    for (const auto& [controle, base] : {std::pair{0, "50"}, std::pair{1, "0"}}) {
        SCOPED_TRACE(controle);
        // The setting is held by the item editor's form, not by the detail form whose routine is
        // called.
        F_Nota_Entrada_Detalhe_Item_Novo->controle_patrimonial = controle;
        ASSERT_TRUE(q->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), Variant(61)));
        q->Edit();
        q->FieldByName(QStringLiteral("GERAR_CIAP_BEM"))->SetValue(Variant(0));
        q->FieldByName(QStringLiteral("VALOR_BASE_CIAP_BEM"))->SetValue(Variant(50));
        EXPECT_NO_THROW(form->BeforePostItemEntrada());
        EXPECT_EQ(q->FieldByName(QStringLiteral("VALOR_BASE_CIAP_BEM"))->AsString(), QString::fromLatin1(base));
        q->Cancel();
    }
    // Put back to off, the value of the first round, so that the setting does not outlast the
    // test.
    F_Nota_Entrada_Detalhe_Item_Novo->controle_patrimonial = 0;
}

} // namespace

} // namespace invoices_itens_tributacao_test
