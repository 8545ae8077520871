// The asset page of the item editor: a weighbridge bought as a fixed asset gets one asset per
// unit, its codes drawn from the sequence, and its ICMS credit spread over monthly instalments
// whose months follow their numbers; the instalments must add up to the credit; removing an
// item's instalments goes with the caller's own work.
#include "paginas_item_fixture.h"

#include "platform/data/database.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_editor_item_patrimonio_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

class EditorPatrimonio : public korvel::test::PaginasDoItem {
protected:
    void SetUp() override
    {
        PaginasDoItem::SetUp();
        for (const char* s : {
                 "INSERT INTO KORVEL_FIS.CATEGORIA (ID_CATEGORIA, DESCRICAO, CALCULAR_DEPRECIACAO, TAXA_DEPRECIACAO, VIDA_UTIL) VALUES (1, "
                 "'Máquinas e equipamentos', 1, 10, 10)",
                 // Codes typed by hand before the sequence was used: 1 and 2, and one far ahead.
                 "INSERT INTO KORVEL_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_EMPRESA) VALUES (1, 1, 'Trator', 1)",
                 "INSERT INTO KORVEL_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_EMPRESA) VALUES (2, 2, 'Silo metálico', 1)",
                 "INSERT INTO KORVEL_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_EMPRESA) VALUES (3, 500, 'Secador de grãos', 1)",
                 "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_ORDEM_COMPRA, ESTOQUE, "
                 "CREDITA_ICMS, CREDITA_IPI, RESSARCIMENTO_ST, EH_FRETE, CONTROLE_PATRIMONIAL, OPERACAO_CONTROLE_PATRIMONIAL) VALUES (33, "
                 "'Transferência de imobilizado', 0, 1, 1, 0, 0, 0, 1, 'T')",
                 "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_ORDEM_COMPRA, ESTOQUE, "
                 "CREDITA_ICMS, CREDITA_IPI, RESSARCIMENTO_ST, EH_FRETE, CONTROLE_PATRIMONIAL, OPERACAO_CONTROLE_PATRIMONIAL) VALUES (34, "
                 "'Retorno de conserto', 0, 1, 1, 0, 0, 0, 1, 'R')",
                 "COMMIT"})
            run(s);
    }
    // A stored asset item of its own invoice in the category, the editor opened on it at the
    // asset page; the location question on closing (no cost object given) is answered Yes.
    void naPaginaDoBem(int chave, int categoria, double quantidade, const std::function<void(TForm*)>& acao)
    {
        nota(chave, 20, categoria);
        item(chave, chave, 2001, "UN", quantidade, 5000, "1.551");
        naNota(chave);
        noEditor(
            [&](TForm* f) {
                editor->PageControl1->SetActivePage(editor->tsPatrimonio);
                QApplication::processEvents();
                acao(f);
            },
            {QStringLiteral("deverá ser igual a quantidade Compra do Item da Nota")});
    }
    // The item's stored instalments as number, year and month the page shows them.
    std::vector<std::vector<QString>> parcelasNaPagina()
    {
        std::vector<std::vector<QString>> r;
        TQuery* q = editor->Q_CiapBem;
        for (q->First(); !q->Eof(); q->Next())
            r.push_back({q->FieldByName(QStringLiteral("NUMERO_PARCELA"))->AsString(), q->FieldByName(QStringLiteral("ANO"))->AsString(),
                         q->FieldByName(QStringLiteral("MES"))->AsString()});
        return r;
    }
};

// Three weighbridges: the first code is proposed from the sequence past the codes in use (not
// the highest plus one), the other two come from the sequence as the item is written; a credit of
// 100 over 48 instalments proposes 2,083 an instalment, the last taking the rest; each
// instalment's month is the entry month plus its number less one, whatever order the rows are in.
TEST_F(EditorPatrimonio, AnAssetItemGetsOneAssetPerUnitAndItsCreditInMonthlyInstalments)
{
    nota(800, 20, 30, "2026-03-10");
    item(800, 8801, 2001, "UN", 3, 5000, "1.551");
    naNota(800);
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](TForm* f) {
        ASSERT_TRUE(editor->tsPatrimonio->TabVisible());
        EXPECT_TRUE(editor->tsObjetoCusto->TabVisible()) << "an acquisition places its assets by cost object";
        EXPECT_FALSE(editor->tsAgregado->TabVisible()) << "three units are not added to an existing asset";
        editor->PageControl1->SetActivePage(editor->tsPatrimonio);
        QApplication::processEvents();
        RunHandler(f, [&] { editor->DBEdit34->SetFocus(); });
        EXPECT_EQ(campo("CODIGO_BEM_INICIAL"), QStringLiteral("3")) << "the sequence's first code not in use";
        digita(f, editor->edtDescricaoBem, QStringLiteral("Balança rodoviária 80 t"), editor->DBEdit22);
        digita(f, editor->DBEdit22, QStringLiteral("1"), editor->DBEdit25);
        EXPECT_EQ(campo("DESC_CATEGORIA"), QStringLiteral("Máquinas e equipamentos"));
        EXPECT_EQ(campo("TAXA_DEPRECIACAO_BEM"), QStringLiteral("10"));
        EXPECT_EQ(campo("VIDA_UTIL_BEM"), QStringLiteral("10"));
        EXPECT_FALSE(editor->DBEdit31->Enabled()) << "the category fixes the rate";

        editor->cbGerarCIAP->click();
        EXPECT_EQ(campo("NUMERO_PARCELA_CIAP_BEM"), QStringLiteral("48")) << "an acquisition always takes 48";
        digita(f, editor->DBValorCredito, QStringLiteral("100"), editor->DBEdit34);
        EXPECT_EQ(dinheiro("VALOR_ORIGINAL_CIAP_BEM"), QStringLiteral("100.00"));
        QTest::mouseClick(editor->bGerarParcelas, Qt::LeftButton);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_DOUBLE_EQ(editor->edtValorParcela->Value(), 2.083);
        EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) || '/' || TO_CHAR(SUM(VALOR), 'FM990.0000') FROM KORVEL_MAT.ITEM_ENTRADA_BEM_CIAP "
                                    "WHERE SEQUENCIAL_ITEM_ENTRADA = 8801")),
                  QStringLiteral("48/100.0000"));
        EXPECT_EQ(um(QStringLiteral("SELECT TO_CHAR(VALOR, 'FM990.0000') FROM KORVEL_MAT.ITEM_ENTRADA_BEM_CIAP WHERE "
                                    "SEQUENCIAL_ITEM_ENTRADA = 8801 AND NUMERO_PARCELA = 48")),
                  QStringLiteral("2.0990")) << "100 - 47 x 2,083";

        // The instalments stored in reverse order: the months still follow the numbers.
        const auto guardadas = Rows(QStringLiteral("SELECT ID_ITEM_ENTRADA_BEM_CIAP, NUMERO_PARCELA, TO_CHAR(VALOR, 'FM990.0000') FROM KORVEL_MAT.ITEM_ENTRADA_BEM_CIAP "
                                                   "WHERE SEQUENCIAL_ITEM_ENTRADA = 8801 ORDER BY NUMERO_PARCELA DESC"));
        run("DELETE FROM KORVEL_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = 8801");
        for (const auto& p : guardadas)
            run(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA_BEM_CIAP (ID_ITEM_ENTRADA_BEM_CIAP, SEQUENCIAL_ITEM_ENTRADA, NUMERO_PARCELA, "
                               "VALOR) VALUES (%1, 8801, %2, %3)")
                    .arg(p[0], p[1], p[2]));
        run("COMMIT");
        editor->Q_CiapBem->Close();
        editor->Q_CiapBem->Open();
        const auto parcelas = parcelasNaPagina();
        ASSERT_EQ(parcelas.size(), 48u);
        const std::vector<std::vector<QString>> esperadas{{"1", "2026", "03"}, {"10", "2026", "12"}, {"11", "2027", "01"},
                                                          {"13", "2027", "03"}, {"48", "2030", "02"}};
        for (const auto& e : esperadas)
            EXPECT_EQ(parcelas[size_t(e[0].toInt() - 1)], e);

        editor->pcPatrimonio->SetActivePage(editor->tsLocalizacao);
        fotografa(f, editor->PageControl1, editor->tsPatrimonio, QStringLiteral("invoices_item_assets.png"));
        editor->pcPatrimonio->SetActivePage(editor->tsCIAP);
        fotografa(f, editor->PageControl1, editor->tsPatrimonio, QStringLiteral("invoices_item_assets_ciap.png"));

        // No cost object was given: the clerk goes on.
        script.ExpectMessage(QStringLiteral("deverá ser igual a quantidade Compra do Item da Nota"), mrYes);
        QTest::mouseClick(editor->B_Grava, Qt::LeftButton);
    });
    editor->AlteraRegistro(form->Q_Item_Entrada);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();

    const auto bens = Rows(QStringLiteral("SELECT CODIGO_BEM, DESCRICAO, ID_CATEGORIA, TO_CHAR(VALOR_BASE_CIAP, 'FM990.00'), NUMERO_PARCELA_CIAP, "
                                          "CODIGO_EMPRESA FROM KORVEL_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 8801 ORDER BY CODIGO_BEM"));
    const std::vector<std::vector<QString>> esperados{{"3", "Balança rodoviária 80 t", "1", "100.00", "48", "1"},
                                                      {"4", "Balança rodoviária 80 t", "1", "100.00", "48", "1"},
                                                      {"5", "Balança rodoviária 80 t", "1", "100.00", "48", "1"}};
    EXPECT_EQ(bens, esperados);
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.BEM WHERE CODIGO_BEM = 501")), QStringLiteral("0"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT S.NUMERO_ITEM, B.CODIGO_BEM FROM KORVEL_MAT.ITEM_ENTRADA_BEM S, KORVEL_FIS.BEM B WHERE "
                                  "S.SEQUENCIAL_ITEM_ENTRADA = 8801 AND B.ID_BEM = S.ID_BEM ORDER BY S.NUMERO_ITEM")),
              (std::vector<std::vector<QString>>{{"1", "3"}, {"2", "4"}, {"3", "5"}}))
        << "one serial row per asset";
}

// The instalments are checked against the credit when the item is saved or the editor closes:
// none generated, a count that is not the number chosen, a sum that differs from the credit at
// four decimals. Each refusal is an information message.
TEST_F(EditorPatrimonio, TheInstalmentsMustMatchTheCreditAtFourDecimals)
{
    struct Caso {
        const char* nome;
        int parcelas;
        const char* ultima; // the last instalment's value; the others 2.0830
        const char* mensagem; // empty: accepted
    };
    const Caso casos[] = {
        {"sum equal to the credit", 48, "2.0990", ""},
        {"one ten-thousandth above", 48, "2.0991", "A Soma das parcelas do CIAP (R$ 100,00) não confere com o valor do Crédito (R$ 100,00)"},
        {"one ten-thousandth below", 48, "2.0989", "A Soma das parcelas do CIAP (R$ 100,00) não confere"},
        {"one instalment missing", 47, "2.0830", "A quantidade de parcelas do CIAP não confere com o número de parcelas informado."},
        {"none generated", 0, "", "As parcelas do CIAP não foram geradas."},
    };
    int chave = 8810;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++chave;
        nota(chave, 20, 30);
        item(chave, chave, 2001, "UN", 1, 5000, "1.551");
        run(QStringLiteral("UPDATE KORVEL_MAT.ITEM_ENTRADA SET GERAR_CIAP_BEM = 1, VALOR_BASE_CIAP_BEM = 100, NUMERO_PARCELA_CIAP_BEM = 48, "
                           "VALOR_ORIGINAL_CIAP_BEM = 100 WHERE SEQUENCIAL_ITEM_ENTRADA = %1").arg(chave));
        for (int n = 1; n <= c.parcelas; ++n)
            run(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA_BEM_CIAP (ID_ITEM_ENTRADA_BEM_CIAP, SEQUENCIAL_ITEM_ENTRADA, NUMERO_PARCELA, "
                               "VALOR) VALUES (%1, %2, %3, %4)")
                    .arg(chave * 100 + n)
                    .arg(chave)
                    .arg(n)
                    .arg(n == c.parcelas && n == 48 ? QString::fromLatin1(c.ultima) : QStringLiteral("2.0830")));
        run("COMMIT");
        naNota(chave);
        noEditor(
            [&](TForm*) {
                UiScript script;
                if (*c.mensagem)
                    script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
                EXPECT_EQ(editor->validaSomaParcelaCIAPBem(), !*c.mensagem);
                EXPECT_EQ(script.Pending(), 0);
                // The clerk gives up the credit to leave.
                form->Q_Item_Entrada->FieldByName(QStringLiteral("GERAR_CIAP_BEM"))->SetValue(Variant(0));
            },
            {QStringLiteral("deverá ser igual a quantidade Compra do Item da Nota")});
    }
}

// Removing an item's instalments inside a transaction the caller has open leaves the commit to
// the caller: its rollback brings back both its own change and the instalments. On their own the
// instalments are removed for good.
TEST_F(EditorPatrimonio, RemovingTheInstalmentsCommitsNothingOfTheCallers)
{
    struct Caso {
        const char* nome;
        bool transacaoDoChamador;
        const char* parcelasDepois;
        const char* observacaoDepois;
    };
    const Caso casos[] = {{"inside the caller's transaction", true, "2", "antes"}, {"on their own", false, "0", "antes"}};
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    ASSERT_NE(db, nullptr);
    int chave = 8830;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++chave;
        nota(chave, 20, 30);
        item(chave, chave, 2001, "UN", 1, 5000, "1.551");
        run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET OBSERVACOES = 'antes' WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave));
        for (int n = 1; n <= 2; ++n)
            run(QStringLiteral("INSERT INTO KORVEL_MAT.ITEM_ENTRADA_BEM_CIAP (ID_ITEM_ENTRADA_BEM_CIAP, SEQUENCIAL_ITEM_ENTRADA, NUMERO_PARCELA, "
                               "VALOR) VALUES (%1, %2, %3, 50)")
                    .arg(chave * 100 + n)
                    .arg(chave)
                    .arg(n));
        run("COMMIT");
        if (c.transacaoDoChamador) {
            db->StartTransaction();
            TQuery muda;
            muda.SetDatabaseName(QStringLiteral("Data_Base"));
            muda.SQL().Add(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET OBSERVACOES = 'durante' WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave));
            muda.ExecSQL();
        }
        editor->excluirCiapItem(Variant(chave));
        if (db->InTransaction())
            db->Rollback();
        EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = %1").arg(chave)),
                  QString::fromLatin1(c.parcelasDepois));
        EXPECT_EQ(um(QStringLiteral("SELECT OBSERVACOES FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(chave)),
                  QString::fromLatin1(c.observacaoDepois));
    }
}

// The asset category sets the depreciation: a category rate gives the life (100 / rate) and
// locks both fields; a category without a rate leaves them to the clerk, the life following the
// rate typed.
TEST_F(EditorPatrimonio, TheCategoryRateGivesTheLifeAndLocksBothFields)
{
    run("INSERT INTO KORVEL_FIS.CATEGORIA (ID_CATEGORIA, DESCRICAO, CALCULAR_DEPRECIACAO, TAXA_DEPRECIACAO, VIDA_UTIL) VALUES (2, "
        "'Instalações', 1, 12.5, 20)");
    run("INSERT INTO KORVEL_FIS.CATEGORIA (ID_CATEGORIA, DESCRICAO, CALCULAR_DEPRECIACAO, TAXA_DEPRECIACAO, VIDA_UTIL) VALUES (3, "
        "'Benfeitorias', 1, 0, 25)");
    run("INSERT INTO KORVEL_FIS.CATEGORIA (ID_CATEGORIA, DESCRICAO, CALCULAR_DEPRECIACAO, TAXA_DEPRECIACAO, VIDA_UTIL) VALUES (4, "
        "'Terrenos', 0, 0, 0)");
    run("COMMIT");
    struct Caso {
        const char* categoria;
        const char* taxaDigitada; // typed after the category when the fields are open
        bool deprecia;
        bool travados;
        const char* taxa;
        const char* vida;
    };
    const Caso casos[] = {
        {"2", nullptr, true, true, "12,5", "8"},
        {"3", "20", true, false, "20", "5"},
        {"4", nullptr, false, false, "", ""},
    };
    int chave = 8850;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.categoria);
        ++chave;
        naPaginaDoBem(chave, 30, 1, [&](TForm* f) {
            digita(f, editor->DBEdit22, QString::fromLatin1(c.categoria), editor->edtDescricaoBem);
            EXPECT_EQ(editor->tsDepreciacao->TabVisible(), c.deprecia);
            EXPECT_EQ(editor->edtValorBaseDepreciacao->Visible(), c.deprecia);
            if (c.deprecia) {
                EXPECT_EQ(editor->DBEdit31->Enabled(), !c.travados);
                EXPECT_EQ(editor->edtVidaUtil->Enabled(), !c.travados);
            }
            if (c.taxaDigitada) {
                editor->pcPatrimonio->SetActivePage(editor->tsDepreciacao);
                QApplication::processEvents();
                digita(f, editor->DBEdit31, QString::fromLatin1(c.taxaDigitada), editor->edtVidaUtil);
            }
            EXPECT_EQ(campo("TAXA_DEPRECIACAO_BEM"), QString::fromLatin1(c.taxa));
            EXPECT_EQ(campo("VIDA_UTIL_BEM"), QString::fromLatin1(c.vida));
        });
    }
}

// A weighbridge back from repair: the page asks for the existing asset (no new code, no
// category, serial or CIAP pages; the cost object is the item's own); a code no asset has
// changes nothing, the asset's code brings its description, category, brand, model, place and
// depreciation into the item, and saving the item creates no asset.
TEST_F(EditorPatrimonio, AnAssetBackFromRepairBringsItsDataAndCreatesNoAsset)
{
    for (const char* s : {
             "INSERT INTO KORVEL_FIS.MARCA_BEM (ID_MARCA_BEM, CODIGO_MARCA_BEM, DESCRICAO) VALUES (7, 11, 'Toledo')",
             "INSERT INTO KORVEL_FIS.MODELO_BEM (ID_MODELO_BEM, CODIGO_MODELO_BEM, ID_MARCA_BEM, DESCRICAO) VALUES (9, 21, 7, 'Conquista 80')",
             "INSERT INTO KORVEL_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (5, 'Recepção de grãos', 1)",
             "INSERT INTO KORVEL_FIS.LOCAL (ID_LOCAL, DESCRICAO, CODIGO_OBJETO_CUSTO) VALUES (4, 'Portaria norte', 5)",
             "INSERT INTO KORVEL_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_EMPRESA, ID_CATEGORIA, ID_MARCA_BEM, ID_MODELO_BEM, NUMERO_SERIE, "
             "VALOR_BASE_DEPRECIACAO, VIDA_UTIL, TAXA_DEPRECIACAO, VALOR_DEPRECIACAO_ACUMULADA, CODIGO_OBJETO_CUSTO, ID_LOCAL, RESPONSAVEL) "
             "VALUES (10, 700, 'BALANÇA RODOVIÁRIA 60 T', 1, 1, 7, 9, 'TL-88231', 42000, 10, 10, 12600, 5, 4, 'Ana Ribeiro')",
             "COMMIT"})
        run(s);
    nota(860, 20, 34);
    item(860, 8860, 2001, "UN", 1, 3800, "1.551");
    naNota(860);
    noEditor([&](TForm* f) {
        ASSERT_TRUE(editor->tsPatrimonio->TabVisible());
        EXPECT_FALSE(editor->DBEdit34->Visible()) << "no new code for a returned asset";
        EXPECT_TRUE(editor->DBEdit29->Visible());
        EXPECT_TRUE(editor->DBEdit29->Enabled());
        EXPECT_FALSE(editor->pnlCategoriaBem->Visible());
        EXPECT_FALSE(editor->edtDescricaoBem->Enabled());
        for (TTabSheet* t : {editor->tsSeriePlaca, editor->tsCIAP, editor->tsDepreciacao, editor->tsObjetoCusto})
            EXPECT_FALSE(t->TabVisible()) << t->Caption().toStdString();
        EXPECT_FALSE(editor->pnlCiap->Visible());
        EXPECT_TRUE(editor->DBEdit23->Visible()) << "the returned asset's own cost object";
        EXPECT_TRUE(editor->edtDepreciacaoAcumulada->Visible());
        editor->PageControl1->SetActivePage(editor->tsPatrimonio);
        editor->pcPatrimonio->SetActivePage(editor->tsLocalizacao);
        editor->pcLocalizacao->SetActivePage(editor->tsGeral);
        QApplication::processEvents();

        digita(f, editor->DBEdit29, QStringLiteral("999"), editor->DBEdit28);
        for (const char* c : {"ID_BEM", "DESCRICAO_BEM", "ID_MARCA_BEM", "DESC_MARCA_BEM"})
            EXPECT_EQ(campo(c), QString()) << c;

        digita(f, editor->DBEdit29, QStringLiteral("700"), editor->DBEdit28);
        const std::vector<std::pair<const char*, const char*>> esperados{
            {"ID_BEM", "10"}, {"DESCRICAO_BEM", "BALANÇA RODOVIÁRIA 60 T"}, {"ID_CATEGORIA_BEM", "1"},
            {"DESC_CATEGORIA", "Máquinas e equipamentos"}, {"ID_MARCA_BEM", "7"}, {"CODIGO_MARCA_BEM", "11"},
            {"DESC_MARCA_BEM", "Toledo"}, {"ID_MODELO_BEM", "9"}, {"CODIGO_MODELO_BEM", "21"},
            {"DESC_MODELO_BEM", "Conquista 80"}, {"NUMERO_SERIE_BEM", "TL-88231"}, {"VALOR_BASE_DEPRECIACAO_BEM", "42000"},
            {"VALOR_DEPRECIACAO_ACUMULADA", "12600"}, {"CODIGO_OBJETO_CUSTO_BEM", "5"}, {"DESC_OBJETO_CUSTO", "Recepção de grãos"},
            {"ID_LOCAL_BEM", "4"}, {"DESC_LOCAL", "Portaria norte"}, {"RESPONSAVEL_BEM", "Ana Ribeiro"}};
        for (const auto& [coluna, esperado] : esperados)
            EXPECT_EQ(campo(coluna), QString::fromUtf8(esperado)) << coluna;
        fotografa(f, editor->PageControl1, editor->tsPatrimonio, QStringLiteral("invoices_item_asset_return.png"));
        QTest::mouseClick(editor->B_Grava, Qt::LeftButton);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT ID_BEM, ID_MARCA_BEM, ID_MODELO_BEM FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8860")),
              (std::vector<std::vector<QString>>{{"10", "7", "9"}}));
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.BEM")), QStringLiteral("4")) << "no asset created";
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 8860")), QStringLiteral("0"));
}

// Five silos placed over three cost objects, 2, 1 and 0 (the rest): a fourth row that takes the
// sum past the purchase quantity is refused with a message and removed by the clerk; on closing,
// the sum short of five needs a Yes, then the first two assets, the third and the last two take
// the three cost objects.
TEST_F(EditorPatrimonio, TheLocationRowsPlaceTheAssetsOnTheirCostObjects)
{
    for (const char* s : {"INSERT INTO KORVEL_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (5, 'Recepção de grãos', 1)",
                          "INSERT INTO KORVEL_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (6, 'Secagem', 1)",
                          "INSERT INTO KORVEL_GER.OBJETO_CUSTO (CODIGO_OBJETO_CUSTO, DESCRICAO, ATIVO) VALUES (7, 'Armazenagem', 1)", "COMMIT"})
        run(s);
    nota(870, 20, 30);
    item(870, 8870, 2001, "UN", 5, 900, "1.551");
    // The item's first code: the database creates its five assets as the item is written.
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET CODIGO_BEM_INICIAL = 40, DESCRICAO_BEM = 'SILO 300 T' WHERE SEQUENCIAL_ITEM_ENTRADA = 8870");
    for (const char* s : {"INSERT INTO KORVEL_FIS.LOCALIZACAO_BEM (ID_LOCALIZACAO_BEM, SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO, QUANTIDADE) "
                          "VALUES (101, 8870, 5, 2)",
                          "INSERT INTO KORVEL_FIS.LOCALIZACAO_BEM (ID_LOCALIZACAO_BEM, SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO, QUANTIDADE) "
                          "VALUES (102, 8870, 6, 1)",
                          "INSERT INTO KORVEL_FIS.LOCALIZACAO_BEM (ID_LOCALIZACAO_BEM, SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO, QUANTIDADE) "
                          "VALUES (103, 8870, 7, 0)",
                          "COMMIT"})
        run(s);
    ASSERT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 8870")), QStringLiteral("5"));
    naNota(870);
    noEditor(
        [&](TForm* f) {
            ASSERT_TRUE(editor->tsObjetoCusto->TabVisible());
            EXPECT_EQ(editor->qtde_objeto, Valor(3));
            UiScript script;
            age(f, [&] { editor->b_AdicionaHistorico->Click(); });
            TQuery* q = editor->Q_Localizacao_Bem;
            ASSERT_EQ(q->State(), dsInsert);
            q->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->SetValue(Variant(6));
            q->FieldByName(QStringLiteral("QUANTIDADE"))->SetValue(Variant(3));
            script.ExpectMessage(QStringLiteral("A soma das quantidades não poderá ultrapassar a quantidade Compra do Item da Nota! "), mrOk);
            age(f, [&] { q->Post(); });
            EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.LOCALIZACAO_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 8870")), QStringLiteral("4"))
                << "the row is stored all the same";
            ASSERT_TRUE(q->Locate(QStringLiteral("QUANTIDADE"), Variant(3)));
            script.ExpectMessage(QStringLiteral("Deseja excluir registro?"), mrYes);
            age(f, [&] { editor->b_ExcluiHistorico->Click(); });
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.LOCALIZACAO_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 8870")), QStringLiteral("3"));
            EXPECT_EQ(editor->qtde_objeto, Valor(3)) << "the footer's sum follows the removal";
            EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        },
        {QStringLiteral("A soma das quantidades informada na aba Patrimônio->Localização->Objeto Custo deverá ser igual a quantidade Compra")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT CODIGO_OBJETO_CUSTO FROM KORVEL_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = 8870 ORDER BY ID_BEM")),
              (std::vector<std::vector<QString>>{{"5"}, {"5"}, {"6"}, {"7"}, {"7"}}));
}

// The first code typed is refused when another item's asset of the same company has it; another
// company's asset or a free code does not stop the field.
TEST_F(EditorPatrimonio, TheFirstCodeTypedIsRefusedWhenTheCompanyHasItAlready)
{
    run("INSERT INTO KORVEL_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_EMPRESA) VALUES (4, 600, 'Caminhão', 2)");
    run("COMMIT");
    struct Caso {
        const char* codigo;
        bool recusado;
    };
    const Caso casos[] = {{"500", true}, {"600", false}, {"900", false}};
    int chave = 8870;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.codigo);
        chave += 2;
        naPaginaDoBem(chave, 30, 2, [&](TForm* f) {
            UiScript script;
            if (c.recusado)
                script.ExpectMessage(QStringLiteral("O Código do Bem informado já existe! Por favor verifique"), mrOk);
            RunHandler(f, [&] { editor->DBEdit34->SetFocus(); });
            editor->DBEdit34->SetText(QString::fromLatin1(c.codigo));
            RunHandler(f, [&] { f->SetActiveControl(editor->edtDescricaoBem); });
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_EQ(f->ActiveControl() == editor->DBEdit34, c.recusado) << "the focus goes back to a refused code";
            EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
            if (c.recusado) {
                // The clerk gives up the code to leave.
                editor->DBEdit34->SetText(QString());
                form->Q_Item_Entrada->FieldByName(QStringLiteral("CODIGO_BEM_INICIAL"))->Clear();
            }
        });
        const QString guardado = um(QStringLiteral("SELECT NVL(TO_CHAR(CODIGO_BEM_INICIAL), '-') FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = %1").arg(chave));
        if (c.recusado)
            EXPECT_EQ(guardado, QStringLiteral("-")) << "a refused code is not saved";
        else
            EXPECT_EQ(guardado, QString::fromLatin1(c.codigo)) << "a changed first code saves the item at once";
    }
}

// When the detail form has the assets of a new item generated, a code any other asset has (here
// another company's) gives way to the next free one of the sequence; a free code is left to the
// database's item trigger; an item with no asset data and no CIAP creates nothing.
TEST_F(EditorPatrimonio, GeneratingANewItemsAssetsReplacesACodeAnyAssetHas)
{
    run("INSERT INTO KORVEL_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_EMPRESA) VALUES (4, 600, 'Caminhão', 2)");
    run("COMMIT");
    struct Caso {
        const char* nome;
        const char* descricao;
        const char* codigo;
        const char* codigoFinal;
        const char* series;
        const char* bensDoGerar; // assets the generation itself creates
    };
    const Caso casos[] = {
        {"nothing typed", "", "600", "", "0", "0"},
        {"another company's code", "PRENSA HIDRÁULICA", "600", "3", "2", "2"},
        {"a free code", "PRENSA HIDRÁULICA", "900", "", "2", "0"},
    };
    int chave = 8880;
    for (const Caso& g : casos) {
        SCOPED_TRACE(g.nome);
        ++chave;
        naPaginaDoBem(chave, 30, 2, [&](TForm* f) {
            if (*g.descricao)
                digita(f, editor->edtDescricaoBem, QString::fromUtf8(g.descricao), editor->DBEdit22);
            editor->codBemNew = Variant(QString::fromLatin1(g.codigo));
            EXPECT_TRUE(editor->GerarBem());
            EXPECT_EQ(campo("CODIGO_BEM_INICIAL"), QString::fromLatin1(g.codigoFinal));
            EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA_BEM WHERE SEQUENCIAL_ITEM_ENTRADA = %1").arg(chave)),
                      QString::fromLatin1(g.series));
            EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = %1").arg(chave)),
                      QString::fromLatin1(g.bensDoGerar));
            if (*g.codigoFinal) {
                EXPECT_EQ(um(QStringLiteral("SELECT MIN(CODIGO_BEM) FROM KORVEL_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = %1").arg(chave)),
                          QString::fromLatin1(g.codigoFinal));
            }
            EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
            form->Q_Item_Entrada->Cancel();
        });
    }
}

// A transfer chooses its number of instalments: 3 propose 33,333 each and below 48 the origin's
// full credit must be typed, greater than the unit credit; the item's save refuses a missing or
// too small full credit, and its rollback leaves the instalments generated before. Unticking
// "Gerar CIAP" clears the credit and removes the instalments at once.
TEST_F(EditorPatrimonio, ATransferChoosesItsInstalmentsAndTheFullCreditAtTheOrigin)
{
    nota(890, 20, 33);
    item(890, 8890, 2001, "UN", 1, 5000, "1.551");
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET DESCRICAO_BEM = 'SECADOR 40 T' WHERE SEQUENCIAL_ITEM_ENTRADA = 8890");
    run("COMMIT");
    naNota(890);
    noEditor(
        [&](TForm* f) {
            editor->PageControl1->SetActivePage(editor->tsPatrimonio);
            QApplication::processEvents();
            editor->cbGerarCIAP->click();
            for (TControl* c : std::initializer_list<TControl*>{editor->cbNumeroParcela, editor->edtValorParcela, editor->DBValorOriginalCiap})
                EXPECT_TRUE(c->Visible()) << c->Name().toStdString();
            EXPECT_EQ(campo("NUMERO_PARCELA_CIAP_BEM"), QString()) << "a transfer chooses its number";
            digita(f, editor->DBValorCredito, QStringLiteral("100"), editor->cbNumeroParcela);
            EXPECT_EQ(campo("NUMERO_PARCELA_CIAP_BEM"), QStringLiteral("48")) << "a credit without a number takes 48";
            EXPECT_EQ(dinheiro("VALOR_ORIGINAL_CIAP_BEM"), QStringLiteral("100.00"));
            RunHandler(f, [&] { editor->cbNumeroParcela->SetFocus(); });
            static_cast<QComboBox*>(editor->cbNumeroParcela)->setCurrentIndex(3);
            EXPECT_DOUBLE_EQ(editor->edtValorParcela->Value(), 33.333);
            RunHandler(f, [&] { f->SetActiveControl(editor->DBValorCredito); });
            EXPECT_EQ(campo("NUMERO_PARCELA_CIAP_BEM"), QStringLiteral("3"));
            EXPECT_TRUE(editor->DBValorOriginalCiap->Enabled());
            EXPECT_EQ(dinheiro("VALOR_ORIGINAL_CIAP_BEM"), QStringLiteral("0.00")) << "the full credit must be typed";
            QTest::mouseClick(editor->bGerarParcelas, Qt::LeftButton);
            EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
            EXPECT_EQ(Rows(QStringLiteral("SELECT NUMERO_PARCELA, TO_CHAR(VALOR, 'FM990.000') FROM KORVEL_MAT.ITEM_ENTRADA_BEM_CIAP WHERE "
                                          "SEQUENCIAL_ITEM_ENTRADA = 8890 ORDER BY NUMERO_PARCELA")),
                      (std::vector<std::vector<QString>>{{"1", "33.333"}, {"2", "33.333"}, {"3", "33.334"}}));
            editor->pcPatrimonio->SetActivePage(editor->tsCIAP);
            QApplication::processEvents();
            EXPECT_TRUE(editor->viewCiapBem->GetColumnByFieldName(QStringLiteral("VALOR"))->Editing()) << "a transfer corrects its instalments";
            fotografa(f, editor->PageControl1, editor->tsPatrimonio, QStringLiteral("invoices_item_asset_transfer.png"));

            struct Gravacao {
                const char* original;
                const char* mensagem; // empty: saved
            };
            const Gravacao gravacoes[] = {
                {"0", "Por Favor Informe o Valor Original do CIAP!"},
                {"100", "O Valor Original do CIAP tem que ser maior que o Valor Base do Ciap, pois a Quantidade de Parcelas é menor que 48."},
                {"300", ""},
            };
            for (const Gravacao& g : gravacoes) {
                SCOPED_TRACE(g.original);
                UiScript script;
                if (*g.mensagem)
                    script.ExpectMessage(QString::fromUtf8(g.mensagem), mrOk);
                if (form->Q_Item_Entrada->State() == dsBrowse)
                    form->Q_Item_Entrada->Edit();
                form->Q_Item_Entrada->FieldByName(QStringLiteral("VALOR_ORIGINAL_CIAP_BEM"))->SetValue(Variant(QString::fromLatin1(g.original)));
                age(f, [&] { editor->Grava(); });
                EXPECT_EQ(script.Pending(), 0);
                EXPECT_EQ(um(QStringLiteral("SELECT TO_CHAR(NVL(VALOR_ORIGINAL_CIAP_BEM, 0)) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8890")),
                          *g.mensagem ? QStringLiteral("0") : QStringLiteral("300"));
                EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = 8890")),
                          QStringLiteral("3"))
                    << "a refused save does not take the instalments generated before";
            }
            EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();

            if (form->Q_Item_Entrada->State() == dsBrowse)
                form->Q_Item_Entrada->Edit();
            editor->PageControl1->SetActivePage(editor->tsPatrimonio);
            QApplication::processEvents();
            editor->cbGerarCIAP->click();
            EXPECT_FALSE(editor->DBValorCredito->Visible());
            EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = 8890")), QStringLiteral("0"));
            EXPECT_EQ(Rows(QStringLiteral("SELECT GERAR_CIAP_BEM, TO_CHAR(VALOR_BASE_CIAP_BEM), TO_CHAR(VALOR_ORIGINAL_CIAP_BEM), "
                                          "TO_CHAR(NUMERO_PARCELA_CIAP_BEM) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8890")),
                      (std::vector<std::vector<QString>>{{"0", "0", "0", "0"}}))
                << "cleared and saved at once";
            EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        },
        {QStringLiteral("deverá ser igual a quantidade Compra do Item da Nota")});
}

} // namespace

} // namespace invoices_editor_item_patrimonio_test
