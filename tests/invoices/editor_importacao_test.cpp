// The item editor's import page as the clerk fills an imported item: the declaration with its
// clearance state and exporter, the values, the intermediation and two additions of the
// declaration; the invoice's save refusing what the declaration lacks, pointing at the field.
#include "editor_paginas_fixture.h"

#include "invoices/U_NotaEntradaDetalheItemAdicao_Novo.h"

#include <map>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_editor_importacao_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

// Both tests that open the addition dialog pass this name to ExpectModal before the click or
// double click that brings the dialog up.
const QString kAdicao = QStringLiteral("F_NotaEntradaDetalheItemAdicao_Novo");

// Each test starts from invoice 850 with the single item 8501, and the SQL in the tests relies on
// that key. A test that needs a filled import declaration calls declaracaoCompleta itself, before
// it opens the invoice.
class EditorImportacao : public korvel::test::EditorPaginas {
protected:
    void SetUp() override
    {
        EditorPaginas::SetUp();
        nota(850, 12, 21);
        item(850, 8501, "3.101");
    }
    // The declaration of a complete import item, stored.
    void declaracaoCompleta()
    {
        // The dates count back from today, so registration (five days ago) precedes clearance
        // (three days ago) whatever day the tests run. Intermediation type 1 is the first radio
        // choice, own account, which needs no intermediary, so none is set. The save accepts this
        // row as it stands, which lets a test break one column at a time.
        run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET TIPO_DI = 0, NUMERO_DI = '2412345678', DATA_REGISTRO_DI = TRUNC(SYSDATE) - 5, "
            "ID_ENTIDADE_EXPORTADOR = 2, UF_DESEMBARACO = 'SP', LOCAL_DESEMBARACO = 'Santos', DATA_DESEMBARACO = TRUNC(SYSDATE) - 3, "
            "BASE_CALCULO_IMPORTACAO = 1000, DESPESAS_ADUANEIRAS = 35, VALOR_IMPOSTO_IMPORTACAO = 140, IOF = 0, "
            "TPVIA_TRANSPORTE_INTERMEDIARIO = 1, IMPORT_VALOR_ADICIONAL_RENOV = 25, IMPORT_TIPO_INTERMEDIADOR = 1 "
            "WHERE SEQUENCIAL_ITEM_ENTRADA = 8501");
        // Until it is committed, an Oracle change is invisible to other sessions and keeps its row
        // locked, so the data is settled before a test opens the invoice.
        run("COMMIT");
    }
    // The global form pointer is read at each call and not kept, because one test opens the dialog
    // twice and each callback must reach the dialog open at that moment.
    TF_NotaEntradaDetalheItemAdicao_Novo* adicao() const { return F_NotaEntradaDetalheItemAdicao_Novo; }
    // The outer page is activated before the sub-page, and pending events are then processed. Qt's
    // isVisible is true only when the parents are shown too, so the visibility checks and
    // screenshots depend on this call coming first.
    void aba(TTabSheet* t)
    {
        editor->PageControl1->SetActivePage(editor->tsImportacao);
        editor->PageControlImportacao->SetActivePage(t);
        QApplication::processEvents();
    }
};

// The clerk types the declaration of an imported item and adds two additions: the clearance
// state and the exporter are looked up, the additions refuse a missing number or manufacturer,
// and the item and its additions are stored.
TEST_F(EditorImportacao, AnImportItemWithTwoAdditions)
{
    naNota(850);
    TQuery* q = form->Q_Item_Entrada;
    noEditor([&](TForm* f) {
        // A failed ASSERT inside the lambda leaves only the lambda; the database checks after
        // noEditor still run and may fail as a consequence.
        ASSERT_TRUE(editor->tsImportacao->TabVisible());
        EXPECT_FALSE(editor->tsDistribuicao->TabVisible());
        EXPECT_EQ(editor->PageControlImportacao->PageCount(), 4);
        aba(editor->tsDeclaracaoImportacao);
        // This group stores its index as it is: index 1 ends up as TIPO_DI 1. The intermediation
        // groups used further down store index plus one.
        editor->rgTipoDI->SetItemIndex(1);
        digita(f, editor->DBEditNumeroDI, QStringLiteral("2412345678"), editor->DBEditAtoConcessorio);
        digita(f, editor->DBEditDataRegistroDI, QStringLiteral("10/12/2026"), editor->DBEdit66);
        digita(f, editor->DBEdit66, QStringLiteral("EX"), editor->DBEditLocalDesembaraco);
        EXPECT_EQ(campo("UF_DESEMBARACO_DESCRICAO"), QString()) << "EX is never named";
        // The lower-case entry must end up as SP in the field and still find its description,
        // replacing the EX that the save would refuse.
        digita(f, editor->DBEdit66, QStringLiteral("sp"), editor->DBEditLocalDesembaraco);
        EXPECT_EQ(campo("UF_DESEMBARACO"), QStringLiteral("SP"));
        EXPECT_EQ(campo("UF_DESEMBARACO_DESCRICAO"), QStringLiteral("São Paulo"));
        digita(f, editor->DBEditLocalDesembaraco, QStringLiteral("Santos"), editor->DBEditDataDesembaraco);
        digita(f, editor->DBEditDataDesembaraco, QStringLiteral("12/12/2026"), editor->DBEdtExportador);
        // An inactive supplier is no exporter: its name and entity are emptied.
        digita(f, editor->DBEdtExportador, QStringLiteral("13"), editor->DBEditNumeroDI);
        EXPECT_EQ(campo("RAZAO_FORNECEDOR_EXPORTADOR"), QString());
        EXPECT_EQ(campo("ID_ENTIDADE_EXPORTADOR"), QString());
        // The clerk types the supplier code, but the item keeps the entity: code 12 is stored as
        // ID_ENTIDADE_EXPORTADOR 2. The row read back at the end therefore expects 2, not 12.
        digita(f, editor->DBEdtExportador, QStringLiteral("12"), editor->DBEditNumeroDI);
        EXPECT_EQ(editor->DBTxtEsportador->text(), QStringLiteral("Uruguay Envases SA"));
        EXPECT_EQ(campo("ID_ENTIDADE_EXPORTADOR"), QStringLiteral("2"));
        EXPECT_TRUE(SaveScreenshot(f, foto(QStringLiteral("invoices_item_import_declaration.png"))));

        aba(editor->tsValoresImportacao);
        digita(f, editor->DBEditBaseImportacao, QStringLiteral("1000"), editor->DBEditDespesasAduaneiras);
        digita(f, editor->DBEditDespesasAduaneiras, QStringLiteral("0"), editor->DBEditImpostoImportacao);
        digita(f, editor->DBEditImpostoImportacao, QStringLiteral("140"), editor->DBEditIOF);
        // The decimal separator is a comma. The 3,80 typed here reads back as 3,8, because TO_CHAR
        // without a format drops the trailing zero.
        digita(f, editor->DBEditIOF, QStringLiteral("3,80"), editor->DBEditBaseImportacao);
        EXPECT_TRUE(SaveScreenshot(f, foto(QStringLiteral("invoices_item_import_values.png"))));

        aba(editor->tsIntermediador);
        // Index 1 is stored as IMPORT_TIPO_INTERMEDIADOR 2 and brings up the intermediary's edit.
        // The edit must be visible before anything is typed into it, hence the ASSERT on the next
        // line.
        editor->rgTipoIntermediador->SetItemIndex(1);
        ASSERT_TRUE(editor->DBIntermediador->isVisible());
        // Index 0 is stored as transport 1. The choice has to come before the charge is typed,
        // since the charge's edit is shown or hidden by it.
        editor->rgViaTransporteIntermediador->SetItemIndex(0);
        EXPECT_TRUE(editor->DBEValorAdicionalRenovacao->isVisible()) << "sea transport has the merchant-navy charge";
        digita(f, editor->DBEValorAdicionalRenovacao, QStringLiteral("25"), editor->DBIntermediador);
        digita(f, editor->DBIntermediador, QStringLiteral("5"), editor->DBEValorAdicionalRenovacao);
        EXPECT_EQ(editor->DBTxtIntermediador->text(), QStringLiteral("Comercial Importadora Sul Ltda"));
        EXPECT_TRUE(SaveScreenshot(f, foto(QStringLiteral("invoices_item_import_intermediary.png"))));

        aba(editor->tsAdicao);
        UiScript script;
        // The callback is registered before the button is clicked, because the click runs the
        // modal dialog and the test regains control only once it has closed. Messages raised
        // inside the dialog are likewise expected just before the click that causes them.
        script.ExpectModal(kAdicao, [&](TForm* d) {
            // The addition's row points to its item through SEQUENCIAL_ITEM_ENTRADA, so the item's
            // data must already be in the table while the dialog is still open.
            EXPECT_EQ(um(QStringLiteral("SELECT NUMERO_DI FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8501")),
                      QStringLiteral("2412345678"))
                << "the item is stored before its first addition";
            digita(d, adicao()->DBEdtCodFabricante, QStringLiteral("14"), adicao()->DBEdtDesconto);
            EXPECT_EQ(adicao()->DBTxtFabricante->text(), QStringLiteral("Maquinaria Hamburgo GmbH"));
            // The number is left blank on purpose: manufacturer and discount are filled, so the
            // first save can fail only on the missing number.
            digita(d, adicao()->DBEdtDesconto, QStringLiteral("10"), adicao()->DBEdtNumeroAdicao);
            script.ExpectMessage(QStringLiteral("O campo número adição deve ser informado!"), mrOk);
            clica(adicao()->B_Grava);
            EXPECT_EQ(d->ModalResult(), mrNone) << "the addition stays in the dialog";
            digita(d, adicao()->DBEdtNumeroAdicao, QStringLiteral("1"), adicao()->DBEdtCodFabricante);
            QApplication::processEvents();
            EXPECT_TRUE(SaveScreenshot(d, foto(QStringLiteral("invoices_item_import_addition_dialog.png"))));
            clica(adicao()->B_Grava);
        });
        clica(editor->SpeedButton12);
        // The second addition takes the opposite gap, with a number but an unusable manufacturer.
        // It also leaves the discount untouched, which must be stored as null and not as 0.
        script.ExpectModal(kAdicao, [&](TForm* d) {
            digita(d, adicao()->DBEdtNumeroAdicao, QStringLiteral("2"), adicao()->DBEdtCodFabricante);
            digita(d, adicao()->DBEdtCodFabricante, QStringLiteral("13"), adicao()->DBEdtDesconto);
            EXPECT_EQ(adicao()->DBTxtFabricante->text(), QString()) << "an inactive supplier names no manufacturer";
            script.ExpectMessage(QStringLiteral("Código do Fabricante inválido ou não informado!"), mrOk);
            clica(adicao()->B_Grava);
            EXPECT_EQ(d->ModalResult(), mrNone);
            digita(d, adicao()->DBEdtCodFabricante, QStringLiteral("14"), adicao()->DBEdtDesconto);
            clica(adicao()->B_Grava);
        });
        clica(editor->SpeedButton12);
        // Zero pending means both dialogs and both refusal messages really appeared; without this
        // check a dialog that never opened would skip its assertions unnoticed.
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(editor->Q_Adicao->RecordCount(), 2);
        EXPECT_TRUE(SaveScreenshot(f, foto(QStringLiteral("invoices_item_import_additions.png"))));
        clica(editor->B_Grava);
        EXPECT_EQ(q->State(), dsBrowse);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    const auto item = Rows(QStringLiteral(
        "SELECT TIPO_DI, NUMERO_DI, TO_CHAR(DATA_REGISTRO_DI, 'DD/MM/YYYY'), UF_DESEMBARACO, LOCAL_DESEMBARACO, TO_CHAR(DATA_DESEMBARACO, "
        "'DD/MM/YYYY'), ID_ENTIDADE_EXPORTADOR, TO_CHAR(BASE_CALCULO_IMPORTACAO), TO_CHAR(DESPESAS_ADUANEIRAS), TO_CHAR(IOF), "
        "TPVIA_TRANSPORTE_INTERMEDIARIO, TO_CHAR(IMPORT_VALOR_ADICIONAL_RENOV), IMPORT_TIPO_INTERMEDIADOR, IMPORT_ID_ENTIDADE_INTER FROM "
        "KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8501"));
    // This has to be an ASSERT, since item[0] below would read past the end of an empty result.
    ASSERT_EQ(item.size(), 1u);
    EXPECT_EQ(item[0], (std::vector<QString>{"1", "2412345678", "10/12/2026", "SP", "Santos", "12/12/2026", "2", "1000", "0", "3,8", "1",
                                             "25", "2", "5"}));
    // NVL turns a null discount into a dash, so it can be told from a stored 0, and the ORDER BY
    // fixes the order the comparison relies on. Manufacturer code 14 comes back as entity 4.
    const auto adicoes = Rows(QStringLiteral("SELECT NUMERO_ADICAO, CODIGO_FABRICANTE, NVL(TO_CHAR(DESCONTO), '-') FROM "
                                             "KORVEL_MAT.ITEM_ENTRADA_ADICAO WHERE SEQUENCIAL_ITEM_ENTRADA = 8501 ORDER BY NUMERO_ADICAO"));
    EXPECT_EQ(adicoes, (std::vector<std::vector<QString>>{{"1", "4", "10"}, {"2", "4", "-"}}));
}

// Each gap of the declaration refuses the save and brings its sub-page and field forward.
TEST_F(EditorImportacao, TheSaveRefusesAnIncompleteDeclarationAtItsField)
{
    declaracaoCompleta();
    naNota(850);
    // The sub-page is held as a pointer to member because the table is built before noEditor runs;
    // it is resolved against the open editor with editor->*c.pagina.
    struct Caso {
        const char* coluna;
        Variant valor;
        const char* mensagem;
        TTabSheet* TF_Nota_Entrada_Detalhe_Item_Novo::*pagina;
    };
    using E = TF_Nota_Entrada_Detalhe_Item_Novo;
    // Empty and zero are different gaps. TIPO_DI and IOF are refused when null, although the
    // stored declaration holds a valid 0 in both, while the calculation base is refused at 0. A
    // NUMERO_DI of a single blank counts as not informed.
    const std::vector<Caso> casos = {
        {"UF_DESEMBARACO", Variant(QStringLiteral("EX")), "UF do desembaraço deve ser diferente de EX!", &E::tsDeclaracaoImportacao},
        {"TIPO_DI", Variant(), "Para nota de importação é necessário informar o Tipo DI!", &E::tsDeclaracaoImportacao},
        {"NUMERO_DI", Variant(QStringLiteral(" ")), "Para nota de importação é necessário informar o Número DI!",
         &E::tsDeclaracaoImportacao},
        {"ID_ENTIDADE_EXPORTADOR", Variant(), "Código do exportador incorreto ou não informado!", &E::tsDeclaracaoImportacao},
        {"BASE_CALCULO_IMPORTACAO", Variant(0), "informar a base de Cálculo do Imposto de Importação!", &E::tsValoresImportacao},
        {"IOF", Variant(), "informar o imposto sobre operações financeiras (IOF)!", &E::tsValoresImportacao},
    };
    noEditor([&](TForm*) {
        // A new case needs an entry here too, because at() throws for a column the map lacks. The
        // map holds pointers to the editor's controls, so it is built inside the callback.
        const std::map<QString, TControl*> campoDe = {
            {"UF_DESEMBARACO", editor->DBEdit66},         {"TIPO_DI", editor->rgTipoDI},
            {"NUMERO_DI", editor->DBEditNumeroDI},        {"ID_ENTIDADE_EXPORTADOR", editor->DBEdtExportador},
            {"BASE_CALCULO_IMPORTACAO", editor->DBEditBaseImportacao}, {"IOF", editor->DBEditIOF}};
        TQuery* q = form->Q_Item_Entrada;
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.coluna);
            TField* f = q->FieldByName(QString::fromLatin1(c.coluna));
            const Variant antes = f->Value();
            // A field takes a value only while its data set is being edited. After a refused save
            // the item is still in edit, so later passes skip this call.
            if (q->State() == dsBrowse)
                q->Edit();
            f->SetValue(c.valor);
            // The clerk was elsewhere: on the other sub-page and in the quantity.
            editor->PageControlImportacao->SetActivePage(editor->tsAdicao);
            // A fresh script for each case keeps Pending to that case's message alone. The
            // starting sub-page, tsAdicao, belongs to none of the cases, so the page checks pass
            // only if the save itself moved the editor.
            UiScript script;
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
            clica(editor->B_Grava);
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_EQ(editor->PageControl1->ActivePage(), editor->tsImportacao);
            EXPECT_EQ(editor->PageControlImportacao->ActivePage(), editor->*c.pagina);
            EXPECT_EQ(editor->ActiveControl(), campoDe.at(QString::fromLatin1(c.coluna)));
            EXPECT_NE(q->State(), dsBrowse) << "the item stays in the editor";
            // Putting the old value back leaves the next case with exactly one gap; otherwise the
            // save could stop at an earlier fault and show the wrong message.
            f->SetValue(antes);
        }
        // Customs expenses of 0 are accepted.
        q->FieldByName(QStringLiteral("DESPESAS_ADUANEIRAS"))->SetValue(Variant(0));
        // No message is expected here, so this save also shows that every value broken in the loop
        // was restored.
        clica(editor->B_Grava);
        EXPECT_EQ(q->State(), dsBrowse);
    });
    EXPECT_EQ(um(QStringLiteral("SELECT TO_CHAR(DESPESAS_ADUANEIRAS) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8501")),
              QStringLiteral("0"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The intermediation's choices show and empty what depends on them; opening an item shows what
// it holds and empties nothing.
TEST_F(EditorImportacao, TheIntermediationShowsAndEmptiesWhatDependsOnIt)
{
    declaracaoCompleta();
    // Type 3 is the third radio choice, and like the second it shows the intermediary. Entity 5
    // gives the test something to lose when the choice changes.
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET IMPORT_TIPO_INTERMEDIADOR = 3, IMPORT_ID_ENTIDADE_INTER = 5 WHERE SEQUENCIAL_ITEM_ENTRADA = 8501");
    run("COMMIT");
    naNota(850);
    noEditor([&](TForm*) {
        aba(editor->tsIntermediador);
        EXPECT_TRUE(editor->DBEValorAdicionalRenovacao->isVisible());
        EXPECT_EQ(editor->DBEValorAdicionalRenovacao->Text(), QStringLiteral("25,00"));
        ASSERT_TRUE(editor->DBIntermediador->isVisible());
        EXPECT_EQ(editor->DBTxtIntermediador->text(), QStringLiteral("Comercial Importadora Sul Ltda"));
        // The data set is in edit as soon as the item opens, so its state cannot tell whether
        // anything changed. That is why the loop below asks each field for Modified, and why it
        // must run before the choices are altered.
        EXPECT_EQ(form->Q_Item_Entrada->State(), dsEdit);
        for (const char* c : {"TPVIA_TRANSPORTE_INTERMEDIARIO", "IMPORT_VALOR_ADICIONAL_RENOV", "IMPORT_TIPO_INTERMEDIADOR",
                              "IMPORT_ID_ENTIDADE_INTER", "NOME_INTERMEDIADOR", "UF_DESEMBARACO_DESCRICAO", "ID_ENTIDADE_EXPORTADOR"})
            EXPECT_FALSE(form->Q_Item_Entrada->FieldByName(QString::fromLatin1(c))->Modified()) << c << ": showing the item changes nothing";

        // Leaving sea transport sets the charge to 0 instead of null, and going back to sea shows
        // the edit again without recovering the former 25.
        editor->rgViaTransporteIntermediador->SetItemIndex(3);  // air
        EXPECT_FALSE(editor->DBEValorAdicionalRenovacao->isVisible());
        EXPECT_EQ(campo("IMPORT_VALOR_ADICIONAL_RENOV"), QStringLiteral("0"));
        editor->rgViaTransporteIntermediador->SetItemIndex(0);  // sea again
        EXPECT_TRUE(editor->DBEValorAdicionalRenovacao->isVisible());
        EXPECT_EQ(campo("IMPORT_VALOR_ADICIONAL_RENOV"), QStringLiteral("0"));

        // Here the dependent fields become empty, not 0: both the entity and its looked-up name.
        // Choosing an intermediary again shows a blank edit, and the earlier 5 does not return.
        editor->rgTipoIntermediador->SetItemIndex(0);  // own account
        EXPECT_FALSE(editor->DBIntermediador->isVisible());
        EXPECT_EQ(campo("IMPORT_ID_ENTIDADE_INTER"), QString());
        EXPECT_EQ(campo("NOME_INTERMEDIADOR"), QString());
        editor->rgTipoIntermediador->SetItemIndex(1);
        EXPECT_TRUE(editor->DBIntermediador->isVisible());
        EXPECT_EQ(editor->DBIntermediador->Text(), QString());
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Stored additions are changed in the dialog by a double click and removed at once from the
// grid's menu after the question; leaving the item without saving keeps both.
TEST_F(EditorImportacao, AnAdditionIsChangedAndRemovedAtOnce)
{
    declaracaoCompleta();
    // CODIGO_FABRICANTE holds the entity, so the 4 inserted here appears in the dialog as supplier
    // code 14. The second addition has no discount.
    run("INSERT INTO KORVEL_MAT.ITEM_ENTRADA_ADICAO (ID_ITEM_ENTRADA_ADICAO, SEQUENCIAL_ITEM_ENTRADA, NUMERO_ADICAO, CODIGO_FABRICANTE, "
        "DESCONTO) VALUES (1, 8501, 1, 4, 10)");
    run("INSERT INTO KORVEL_MAT.ITEM_ENTRADA_ADICAO (ID_ITEM_ENTRADA_ADICAO, SEQUENCIAL_ITEM_ENTRADA, NUMERO_ADICAO, CODIGO_FABRICANTE) "
        "VALUES (2, 8501, 2, 2)");
    run("COMMIT");
    naNota(850);
    noEditor([&](TForm*) {
        aba(editor->tsAdicao);
        ASSERT_EQ(editor->Q_Adicao->RecordCount(), 2);
        // The double click and the menu act on the current record, so the row is located first. A
        // failed Locate must stop the callback before the wrong addition is changed or removed.
        ASSERT_TRUE(editor->Q_Adicao->Locate(QStringLiteral("NUMERO_ADICAO"), Variant(1)));
        EXPECT_EQ(editor->Q_Adicao->FieldByName(QStringLiteral("DESCONTO"))->DisplayText(), QStringLiteral("10,00"));
        UiScript script;
        script.ExpectModal(kAdicao, [&](TForm* d) {
            EXPECT_EQ(adicao()->DBEdtCodFabricante->Text(), QStringLiteral("14")) << "the manufacturer's supplier code";
            EXPECT_EQ(adicao()->DBTxtFabricante->text(), QStringLiteral("Maquinaria Hamburgo GmbH"));
            digita(d, adicao()->DBEdtCodFabricante, QStringLiteral("12"), adicao()->DBEdtDesconto);
            digita(d, adicao()->DBEdtDesconto, QStringLiteral("7,5"), adicao()->DBEdtNumeroAdicao);
            clica(adicao()->B_Grava);
        });
        // The grid's handler is called directly in place of a real double click. It returns once
        // the dialog has closed, so the pending count can be checked at once.
        editor->cxGrid2DBTableView1->OnCellDblClick(editor->cxGrid2DBTableView1, 0, nullptr);
        EXPECT_EQ(script.Pending(), 0);

        ASSERT_TRUE(editor->Q_Adicao->Locate(QStringLiteral("NUMERO_ADICAO"), Variant(2)));
        // The same menu item is clicked twice, first answered no and then yes, so the count has to
        // stay at 2 before it drops to 1.
        script.ExpectMessage(QStringLiteral("Deseja excluir registro?"), mrNo);
        editor->Exclui4->Click();
        EXPECT_EQ(editor->Q_Adicao->RecordCount(), 2) << "answered no, the addition stays";
        script.ExpectMessage(QStringLiteral("Deseja excluir registro?"), mrYes);
        editor->Exclui4->Click();
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(editor->Q_Adicao->RecordCount(), 1);
    });
    // The editor's own save was never clicked, so what is read here was written by the dialog and
    // the menu alone. Supplier code 12 is stored as entity 2, and the discount went from 10 to
    // 7,5.
    const auto adicoes = Rows(QStringLiteral("SELECT NUMERO_ADICAO, CODIGO_FABRICANTE, NVL(TO_CHAR(DESCONTO), '-') FROM "
                                             "KORVEL_MAT.ITEM_ENTRADA_ADICAO WHERE SEQUENCIAL_ITEM_ENTRADA = 8501 ORDER BY NUMERO_ADICAO"));
    EXPECT_EQ(adicoes, (std::vector<std::vector<QString>>{{"1", "2", "7,5"}}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

} // namespace invoices_editor_importacao_test
