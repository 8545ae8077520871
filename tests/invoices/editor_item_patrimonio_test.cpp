// The asset page of the item editor: a weighbridge bought as a fixed asset gets one asset per
// unit, its codes drawn from the sequence, and its ICMS credit spread over monthly instalments
// whose months follow their numbers; the instalments must add up to the credit; removing an
// item's instalments goes with the caller's own work.
#include "paginas_item_fixture.h"

#include "platform/data/database.h"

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
                 "COMMIT"})
            run(s);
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

} // namespace
