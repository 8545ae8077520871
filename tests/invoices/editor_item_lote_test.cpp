// The batch page of the item editor: soy seed received by the kilo is split into batches of its
// packagings, each with its expiry and manufacturer's batch number; the batch total in kilos must
// be the item's stock quantity, compared at the quantity's precision; removing from an empty
// list does nothing.
#include "paginas_item_fixture.h"

#include "framework/bases/U_PesquisaGlobal.h"

#include <cmath>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_editor_item_lote_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

class EditorLote : public korvel::test::PaginasDoItem {
protected:
    void SetUp() override
    {
        PaginasDoItem::SetUp();
        for (const char* s : {
                 "INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, SEQUENCIAL_PRODUTO, DESCRICAO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, "
                 "QUANTIDADE_CAIXA) VALUES ('SJ-KG', 1, 'Semente de soja a granel', 2002, 'KG', 1)",
                 "INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, SEQUENCIAL_PRODUTO, DESCRICAO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, "
                 "QUANTIDADE_CAIXA) VALUES ('SJ-40', 2, 'Semente de soja saco 40 kg', 2002, 'SC', 40)",
                 "INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, SEQUENCIAL_PRODUTO, DESCRICAO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, "
                 "QUANTIDADE_CAIXA) VALUES ('SJ-20', 3, 'Semente de soja saco 20 kg', 2002, 'SC', 20)",
                 // A sample pack: a third of a kilo, kept with four decimals.
                 "INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, SEQUENCIAL_PRODUTO, DESCRICAO, CODIGO_MATERIAL, CODIGO_UNIDADE_MEDIDA, "
                 "QUANTIDADE_CAIXA) VALUES ('SJ-AM', 4, 'Semente de soja amostra', 2002, 'UN', 0.3333)",
                 "COMMIT"})
            run(s);
    }
    void lote(int id, int item, int produto, const char* quantidade, const char* lote = "L-01")
    {
        run(QStringLiteral("INSERT INTO KORVEL_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_PRODUTO, QUANTIDADE, "
                           "DATA_VALIDADE, NUMERO_LOTE_FABRICA) VALUES (%1, %2, %3, %4, TRUNC(SYSDATE) + 200, '%5')")
                .arg(id)
                .arg(item)
                .arg(produto)
                .arg(QString::fromLatin1(quantidade), QString::fromLatin1(lote)));
        run("COMMIT");
    }
    std::vector<std::vector<QString>> lotesGravados(int item)
    {
        return Rows(QStringLiteral("SELECT P.CODIGO_PRODUTO, TO_CHAR(L.QUANTIDADE, 'FM99990.000'), L.NUMERO_LOTE_FABRICA FROM "
                                   "KORVEL_MAT.LOTE_VALIDADE L, KORVEL_VEN.PRODUTO P WHERE L.SEQUENCIAL_ITEM_ENTRADA = %1 AND "
                                   "P.SEQUENCIAL_PRODUTO = L.SEQUENCIAL_PRODUTO ORDER BY L.ID_LOTE_VALIDADE")
                        .arg(item));
    }
    static QStringList coluna(TQuery* q, const char* nome)
    {
        QStringList r;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName(QString::fromUtf8(nome))->AsString();
        return r;
    }
    void preencheLote(const char* quantidade, const char* numero)
    {
        TQuery* q = editor->Q_LoteValidade;
        q->FieldByName(QStringLiteral("QUANTIDADE"))->SetText(QString::fromLatin1(quantidade));
        q->FieldByName(QStringLiteral("DATA_VALIDADE"))->SetAsDateTime(std::floor(Now()) + 365);
        q->FieldByName(QStringLiteral("NUMERO_LOTE_FABRICA"))->SetText(QString::fromLatin1(numero));
    }
};

// 1000 kg received: the first visit of the page has the database make the first batch (the
// whole quantity in the bulk product); a 40 kg bag batch is added (the search offers only the
// packagings, not the bulk product), and 5 bags bring the total over the 1000 kg; the bulk batch
// is brought to 800 kg after each of its missing fields is asked for; the item saves and closes
// with 800 kg + 5 x 40 kg.
TEST_F(EditorLote, TheQuantityIsSplitIntoBatchesWhoseTotalMustMatchIt)
{
    nota(810, 20, 31);
    item(810, 8811, 2002, "KG", 1000, 2.5, "1.101");
    naNota(810);
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](TForm* f) {
        ASSERT_TRUE(editor->tsLote->TabVisible());
        // The only bottom page is already the active one: its opening is the page change the
        // clerk makes when other pages are there.
        age(f, [&] { editor->PageControl1Change(editor->PageControl1); });
        EXPECT_EQ(lotesGravados(8811), (std::vector<std::vector<QString>>{{"SJ-KG", "1000.000", ""}})) << "generated at once";
        EXPECT_EQ(coluna(editor->Q_LoteValidade, "CODIGO_PRODUTO"), QStringList{"SJ-KG"});
        EXPECT_EQ(editor->DBTextTotalLote->text(), QStringLiteral("1.000,000"));

        QStringList oferecidos;
        script.ExpectModal(QStringLiteral("F_PesquisaGlobal"), [&](TForm*) {
            auto* p = framework::F_PesquisaGlobal;
            oferecidos = coluna(p->Query, "Código");
            ASSERT_TRUE(p->Query->Locate(QStringLiteral("Código"), Variant(QStringLiteral("SJ-40"))));
            QTest::mouseClick(p->B_OK, Qt::LeftButton);
        });
        QTest::mouseClick(editor->b_AdicionaLote, Qt::LeftButton);
        EXPECT_EQ(oferecidos, (QStringList{"SJ-AM", "SJ-20", "SJ-40"})) << "the packagings, by description";
        EXPECT_EQ(lotesGravados(8811), (std::vector<std::vector<QString>>{{"SJ-KG", "1000.000", ""}, {"SJ-40", "0.000", ""}}))
            << "the new batch is stored at once";
        EXPECT_EQ(editor->Q_LoteValidade->FieldByName(QStringLiteral("CODIGO_PRODUTO"))->AsString(), QStringLiteral("SJ-40"));

        QTest::mouseClick(editor->b_ModificaLote, Qt::LeftButton);
        preencheLote("5", "SJ2026-07");
        script.ExpectMessage(QStringLiteral("Quantidade do Lote não pode ser maior que a Quantidade da Nota !"), mrOk);
        age(f, [&] { editor->Q_LoteValidade->Post(); });
        EXPECT_EQ(editor->DBTextTotalLote->text(), QStringLiteral("1.200,000")) << "stored all the same";

        ASSERT_TRUE(editor->Q_LoteValidade->Locate(QStringLiteral("CODIGO_PRODUTO"), Variant(QStringLiteral("SJ-KG"))));
        QTest::mouseClick(editor->b_ModificaLote, Qt::LeftButton);
        TQuery* q = editor->Q_LoteValidade;
        q->FieldByName(QStringLiteral("QUANTIDADE"))->SetText(QStringLiteral("800"));
        script.ExpectMessage(QStringLiteral("Data de Validade não pode ser nula! "), mrOk);
        age(f, [&] { q->Post(); });
        q->FieldByName(QStringLiteral("DATA_VALIDADE"))->SetAsDateTime(std::floor(Now()));
        script.ExpectMessage(QStringLiteral("Número do Lote não pode ser nulo! "), mrOk);
        age(f, [&] { q->Post(); });
        q->FieldByName(QStringLiteral("NUMERO_LOTE_FABRICA"))->SetText(QStringLiteral("GR-118"));
        script.ExpectMessage(QStringLiteral("Data de Validade tem que ser maior que a Data Atual !"), mrOk);
        age(f, [&] { q->Post(); });
        q->FieldByName(QStringLiteral("DATA_VALIDADE"))->SetAsDateTime(std::floor(Now()) + 1);
        age(f, [&] { q->Post(); });
        EXPECT_EQ(q->State(), dsBrowse);
        EXPECT_EQ(editor->DBTextTotalLote->text(), QStringLiteral("1.000,000"));
        fotografa(f, editor->PageControl1, editor->tsLote, QStringLiteral("invoices_item_batches.png"));
        QTest::mouseClick(editor->B_Grava, Qt::LeftButton);
    });
    editor->AlteraRegistro(form->Q_Item_Entrada);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(lotesGravados(8811), (std::vector<std::vector<QString>>{{"SJ-KG", "800.000", "GR-118"}, {"SJ-40", "5.000", "SJ2026-07"}}));
}

// Closing compares the batch total in kilos with the stock quantity at four decimals: 9,999 kg
// for 10 kg is refused, as is a total over it; 30,003 sample packs of 0,3333 kg (9,99999990 kg)
// is 10 kg; batches left at zero go when the editor closes. The same comparison refuses the
// item's save.
TEST_F(EditorLote, TheTotalIsComparedWithTheQuantityAtItsPrecision)
{
    struct Lote {
        int produto;
        const char* quantidade;
    };
    struct Caso {
        const char* nome;
        std::vector<Lote> lotes;
        bool aceito;
        std::vector<std::vector<QString>> ficam; // the batches after an accepted close
    };
    const Caso casos[] = {
        {"a thousandth short", {{1, "9.999"}}, false, {}},
        {"a thousandth over", {{1, "10.001"}}, false, {}},
        {"the sample packs", {{4, "30.003"}, {3, "0"}}, true, {{"SJ-AM", "30.003", "L-01"}}},
        {"bulk and bags", {{1, "2"}, {2, "0.2"}, {2, "0"}}, true, {{"SJ-KG", "2.000", "L-01"}, {"SJ-40", "0.200", "L-01"}}},
    };
    int chave = 8820;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++chave;
        nota(chave, 20, 31);
        item(chave, chave, 2002, "KG", 10, 2.5, "1.101");
        int id = chave * 10;
        for (const Lote& l : c.lotes)
            lote(++id, chave, l.produto, l.quantidade);
        naNota(chave);
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"), [&](TForm* f) {
            EXPECT_EQ(editor->ConfereTotalLote(), c.aceito) << "the item's save";
            if (!c.aceito) {
                script.ExpectMessage(QStringLiteral("Quantidade da Nota divergente da Quantidade do Lote!"), mrOk);
                TCloseAction acao = caHide;
                editor->FormClose(f, acao);
                EXPECT_EQ(acao, caNone) << "the close is refused";
                // The clerk corrects the batch to leave.
                run(QStringLiteral("UPDATE KORVEL_MAT.LOTE_VALIDADE SET QUANTIDADE = 10 WHERE SEQUENCIAL_ITEM_ENTRADA = %1").arg(chave));
                run("COMMIT");
            }
            script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
            editor->B_Sair->Click();
        });
        editor->AlteraRegistro(form->Q_Item_Entrada);
        EXPECT_EQ(script.Pending(), 0);
        if (c.aceito) {
            EXPECT_EQ(lotesGravados(chave), c.ficam);
        }
    }
}

// "Exclui" asks before it removes the current batch, at once; on an empty list it neither asks
// nor fails.
TEST_F(EditorLote, ExcluiRemovesTheCurrentBatchAndDoesNothingOnAnEmptyList)
{
    struct Caso {
        const char* nome;
        int lotes;
        int resposta; // 0: no question
        int ficam;
    };
    const Caso casos[] = {{"empty list", 0, 0, 0}, {"answered No", 2, mrNo, 2}, {"answered Yes", 2, mrYes, 1}};
    int chave = 8840;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ++chave;
        nota(chave, 20, 31);
        item(chave, chave, 2002, "KG", 10, 2.5, "1.101");
        for (int n = 1; n <= c.lotes; ++n)
            lote(chave * 10 + n, chave, 1, "5");
        naNota(chave);
        erros.clear();
        noEditor([&](TForm* f) {
            UiScript script;
            if (c.resposta)
                script.ExpectMessage(QStringLiteral("Deseja excluir registro?"), c.resposta);
            age(f, [&] { editor->Exclui2Click(editor->Exclui2); });
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
            EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.LOTE_VALIDADE WHERE SEQUENCIAL_ITEM_ENTRADA = %1").arg(chave)),
                      QString::number(c.ficam));
            // What is left is made whole again for the close.
            run(QStringLiteral("UPDATE KORVEL_MAT.LOTE_VALIDADE SET QUANTIDADE = 10 / %1 WHERE SEQUENCIAL_ITEM_ENTRADA = %2")
                    .arg(std::max(c.ficam, 1))
                    .arg(chave));
            if (c.ficam == 0)
                lote(chave * 10 + 9, chave, 1, "10");
            run("COMMIT");
        });
    }
}

// On an invoice of a return origin only the expiry of the batches there may change: no batch is
// added or removed, every other column is read-only and the write leaves the quantity alone.
TEST_F(EditorLote, AReturnInvoiceChangesOnlyTheExpiryOfItsBatches)
{
    nota(850, 20, 31);
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET ORIGEM = 'R' WHERE SEQUENCIAL_NOTA_ENTRADA = 850");
    item(850, 8850, 2002, "KG", 10, 2.5, "1.101");
    lote(8501, 8850, 1, "10");
    naNota(850);
    noEditor([&](TForm* f) {
        EXPECT_FALSE(editor->b_AdicionaLote->Enabled());
        EXPECT_FALSE(editor->b_ExcluiLote->Enabled());
        EXPECT_TRUE(editor->b_ModificaLote->Enabled());
        QStringList editaveis;
        for (int i = 0; i < editor->viewLote->ColumnCount(); ++i)
            if (editor->viewLote->Columns(i)->Editing())
                editaveis << editor->viewLote->Columns(i)->FieldName();
        EXPECT_EQ(editaveis, QStringList{QStringLiteral("DATA_VALIDADE")});
        QTest::mouseClick(editor->b_ModificaLote, Qt::LeftButton);
        preencheLote("7", "OUTRO");
        age(f, [&] { editor->Q_LoteValidade->Post(); });
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(Rows(QStringLiteral("SELECT TO_CHAR(QUANTIDADE, 'FM990.000'), NUMERO_LOTE_FABRICA, TO_CHAR(DATA_VALIDADE - TRUNC(SYSDATE)) "
                                      "FROM KORVEL_MAT.LOTE_VALIDADE WHERE ID_LOTE_VALIDADE = 8501")),
                  (std::vector<std::vector<QString>>{{"10.000", "L-01", "365"}}));
    });
}

} // namespace

} // namespace invoices_editor_item_lote_test
