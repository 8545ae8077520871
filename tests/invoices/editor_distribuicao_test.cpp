// The item editor's financial distribution as the purchasing clerk uses it: lines typed in the
// distribution dialog that must add up to the item's value, the refusals of a line, the dialog's
// layout for each kind of category, an apportionment table applied in one step.
#include "editor_paginas_fixture.h"

#include "invoices/U_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo.h"
#include "platform/ui/cxgrid.h"

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_editor_distribuicao_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

// Name under which a UiScript expects the distribution dialog. A test stores an invoice and its
// item with nota and item, goes to it with naNota, and works in the item editor inside noEditor.
// What the clerk does in the dialog is queued with ExpectModal before the click that opens it, and
// the messages to be answered are queued just before the step that raises them. Once the editor
// has closed, the stored lines are read back from the database. A text in noEditor's second
// argument is the warning expected on leaving the item.
const QString kDialogo = QStringLiteral("F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo");

class EditorDistribuicao : public korvel::test::EditorPaginas {
protected:
    // Reads the form's global pointer at each call, so the queued steps reach the dialog as it
    // stands when they run, not when they were queued.
    TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo* dialogo() const { return F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo; }
    QString linhas(int nota)
    {
        // A line is written account/cost object/value, so one without a cost object shows an empty
        // middle part, as in 3102//200.00. Lines are sorted by falling value, which gives a fixed
        // order while the values of an invoice differ. The value is shown with two decimals, so a
        // third one cannot be seen here.
        QStringList r;
        for (const auto& l : Rows(QStringLiteral("SELECT CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, TO_CHAR(VALOR, 'FM9990.00') FROM "
                                                 "KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1 ORDER BY VALOR DESC")
                                      .arg(nota)))
            r << l[0] + QLatin1Char('/') + l[1] + QLatin1Char('/') + l[2];
        return r.join(QStringLiteral("; "));
    }
    // Types a line's account, cost object and value into the open dialog.
    void linha(TForm* d, const QString& conta, const QString& objeto, const QString& valor)
    {
        // The field names do not follow the clerk's order: DBEdit2 is the account, DBEdit1 the
        // cost object and DBEdit3 the value. The account goes first because the cost object is
        // checked against it. The last argument of digita is the field the clerk goes to next;
        // leaving a field is what runs its check, so the value too is left before the line is
        // saved.
        digita(d, dialogo()->DBEdit2, conta, dialogo()->DBEdit1);
        digita(d, dialogo()->DBEdit1, objeto, dialogo()->DBEdit3);
        digita(d, dialogo()->DBEdit3, valor, dialogo()->DBEdit2);
    }
};

// The clerk spreads a freight item of 1.000,00 over two cost objects. The dialog offers what is
// left; a line above the balance is refused and the dialog stays open; once the item is fully
// distributed no new line opens; the invoice's save agrees only when the lines add up.
TEST_F(EditorDistribuicao, TheLinesOfAnItemMustAddUpToItsValue)
{
    // Category 20 has its items distributed but asks for neither an asset nor a maintenance order,
    // so the dialog opens in its smallest layout. Categories 22 and 23 are used below for the
    // others.
    nota(800, 10, 20);
    item(800, 8001);
    naNota(800);
    noEditor([&](TForm* f) {
        ASSERT_TRUE(editor->tsDistribuicao->TabVisible());
        EXPECT_FALSE(editor->tsImportacao->TabVisible());
        EXPECT_FALSE(editor->Panel5->Visible()) << "no apportionment table without the unified chart";
        EXPECT_EQ(editor->cxGridDistribuicaoDBTableView1->GetColumnByFieldName(QStringLiteral("CODIGO_EMPENHO"))->Caption(),
                  QStringLiteral("Empenho"));
        UiScript script;
        script.ExpectModal(kDialogo, [&](TForm* d) {
            // The edit field shows the bare number, while the label below shows the same balance
            // formatted.
            EXPECT_EQ(dialogo()->DBEdit3->Text(), QStringLiteral("1000")) << "a new line offers what is left";
            EXPECT_EQ(dialogo()->DBTextADistribuir->text(), QStringLiteral("1.000,00"));
            EXPECT_FALSE(dialogo()->DBEdit4->isVisible()) << "the category asks for no asset";
            // The base sizes. With the asset row the group grows to 110, and the fleet or
            // maintenance group makes the dialog itself taller than 276.
            EXPECT_EQ(dialogo()->gbDestino->Height(), 80);
            EXPECT_EQ(dialogo()->height(), 276);
            linha(d, QStringLiteral("3101"), QStringLiteral("50"), QStringLiteral("600"));
            // The descriptions must already be there before the save, as they come from leaving
            // the codes.
            EXPECT_EQ(dialogo()->DBTextEmpenho->text(), QStringLiteral("Fretes sobre compras"));
            EXPECT_EQ(dialogo()->DBTextObjetoCusto->text(), QStringLiteral("Abate"));
            QApplication::processEvents();
            EXPECT_TRUE(SaveScreenshot(d, foto(QStringLiteral("invoices_item_distribution_dialog.png"))));
            clica(dialogo()->B_Grava);
        });
        clica(editor->b_add_obj_custo_empenho);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(linhas(800), QStringLiteral("3101/50/600.00"));
        // This is the editor's DBEdit1, the material, and not the dialog's field of the same name.
        // It opens again once the item has no lines, which the apportionment test checks.
        EXPECT_FALSE(editor->DBEdit1->Enabled()) << "the material of a distributed item stays";

        script.ExpectModal(kDialogo, [&](TForm* d) {
            // 1.000 less the 600 already stored.
            EXPECT_EQ(dialogo()->DBEdit3->Text(), QStringLiteral("400"));
            EXPECT_EQ(dialogo()->DBTextDistribuido->text(), QStringLiteral("600,00"));
            // 500 is above the 400 left, so the save of this line has to be refused.
            linha(d, QStringLiteral("3101"), QStringLiteral("51"), QStringLiteral("500"));
            script.ExpectMessage(QStringLiteral("Valor maior que saldo a ser Distribuído!!!"), mrOk);
            clica(dialogo()->B_Grava);
            EXPECT_TRUE(d->isVisible()) << "the refused line stays in the dialog";
            // Just the value is typed again: the account and cost object of the refused line must
            // still be in the dialog, or the second save could not store 3101/51.
            digita(d, dialogo()->DBEdit3, QStringLiteral("400"), dialogo()->DBEdit2);
            clica(dialogo()->B_Grava);
        });
        clica(editor->b_add_obj_custo_empenho);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(linhas(800), QStringLiteral("3101/50/600.00; 3101/51/400.00"));

        // A message is queued and no window: 600 + 400 leaves a balance of zero, so the button
        // must stop before it opens the dialog.
        script.ExpectMessage(QStringLiteral("Não há mais Saldo a ser Distribuído!!!"), mrOk);
        clica(editor->b_add_obj_custo_empenho);
        EXPECT_EQ(script.Pending(), 0) << "no dialog opens on a fully distributed item";
        EXPECT_EQ(editor->Q_Objeto_Custo_Empenho->RecordCount(), 2);
        editor->PageControl1->SetActivePage(editor->tsDistribuicao);
        QApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(f, foto(QStringLiteral("invoices_item_distribution_page.png"))));
        // The lines add up: the item is saved without a word.
        clica(editor->B_Grava);
        // A posted item goes back to browse; a save that stopped half-way would leave it in edit.
        EXPECT_EQ(form->Q_Item_Entrada->State(), dsBrowse);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();

    // Dearer by 200,00, the item no longer agrees with its lines: the save says so.
    noEditor([&](TForm* f) {
        // The item has a quantity of 10, so a price of 120 makes 1.200,00 while the stored lines
        // stay at 600 + 400.
        digita(f, editor->DBEdit3, QStringLiteral("120"), editor->DBEdit18);
        UiScript script;
        // The warning comes up on the save here, so the script answers it and noEditor gets no
        // text for it.
        script.ExpectMessage(QStringLiteral("O total do rateio custo ( 1.000,00 ) não confere com o \nvalor da nota ( 1.200,00 ) !"), mrOk);
        clica(editor->B_Grava);
        EXPECT_EQ(script.Pending(), 0);
    });
    EXPECT_EQ(um(QStringLiteral("SELECT TO_CHAR(VALOR_MERCADORIA) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8001")),
              QStringLiteral("1200")) << "the warning lets the item pass";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// What the dialog refuses when the clerk leaves a code: each refusal keeps the focus in the
// dialog and writes nothing.
TEST_F(EditorDistribuicao, TheDialogRefusesAccountsAndCostObjectsTheClerkMayNotUse)
{
    // With objeto null the account itself is the code refused. Otherwise the account must pass
    // without a message, and the refusal comes from the cost object.
    struct Caso {
        const char* conta;
        const char* objeto;
        const char* mensagem;
    };
    const Caso casos[] = {
        // No such account.
        {"4444", nullptr, "Este empenho pode não estar cadastrado ou então não permitido para o usuário"},
        // An account of the asset group is no financial expense.
        {"3999", nullptr, "Este empenho pode não estar cadastrado ou então não permitido para o usuário"},
        // The cost object exists but the account is not posted through it.
        {"3102", "50", "Objeto Custo não cadastrado ou não permitido para o usuário ou não está Ativo!"},
        // The account is posted through it, but the clerk may not use it.
        {"3102", "52", "Objeto Custo não cadastrado ou não permitido para o usuário ou não está Ativo!"},
    };
    nota(810, 10, 20);
    item(810, 8101);
    naNota(810);
    noEditor([&](TForm*) {
        // The cases share one editor, but each opens a new line with a script of its own, so
        // Pending tells which case left something unanswered.
        for (const Caso& c : casos) {
            SCOPED_TRACE(std::string(c.conta) + "/" + (c.objeto ? c.objeto : "-"));
            UiScript script;
            script.ExpectModal(kDialogo, [&](TForm* d) {
                // Queued before anything is typed, since the message comes up inside digita, as
                // the refused code is left.
                script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
                digita(d, dialogo()->DBEdit2, QString::fromLatin1(c.conta), dialogo()->DBEdit1);
                TDBEdit* recusado = dialogo()->DBEdit2;
                if (c.objeto) {
                    digita(d, dialogo()->DBEdit1, QString::fromLatin1(c.objeto), dialogo()->DBEdit3);
                    recusado = dialogo()->DBEdit1;
                }
                EXPECT_EQ(d->ActiveControl(), recusado) << "the focus stays on the refused code";
                EXPECT_TRUE(d->isVisible());
                // The clerk empties the code and gives up the line.
                digita(d, recusado, QString(), dialogo()->DBEdit3);
                // An emptied code can be left without a message. The new line still counts as
                // changed, so the exit asks whether to save it, and mrNo drops it.
                script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
                clica(dialogo()->B_Sair);
            });
            clica(editor->b_add_obj_custo_empenho);
            EXPECT_EQ(script.Pending(), 0);
        }
        // Left without a line, the item is told that nothing of it is distributed.
    }, {QStringLiteral("O total do rateio custo ( 0,00 ) não confere com o \nvalor da nota ( 1.000,00 ) !")});
    // None of the four refused lines may have reached the table.
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 810")),
              QStringLiteral("0"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A category that asks for the asset shows its row above the cost object, and an asset's own
// cost object fills the line; a written-off or unknown asset is refused.
TEST_F(EditorDistribuicao, ACategoryThatAsksForTheAssetTakesItsCostObject)
{
    // Asset code 31 has an active equipment and its own cost object 51; code 32 has an inactive
    // equipment. No asset has code 99, which is the unknown one typed below.
    for (const char* s : {"INSERT INTO KORVEL_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO) VALUES (301, 31, "
                          "'Caminhão Volvo FH', 1, 51)",
                          "INSERT INTO KORVEL_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, DESCRICAO, NUMERO_PLACA, ATIVO_INATIVO, "
                          "ID_BEM) VALUES (41, 1, 'Caminhão Volvo FH', 'IXR1A23', 'A', 301)",
                          "INSERT INTO KORVEL_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_EMPRESA) VALUES (302, 32, 'Carreta antiga', 1)",
                          "INSERT INTO KORVEL_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, DESCRICAO, NUMERO_PLACA, ATIVO_INATIVO, "
                          "ID_BEM) VALUES (42, 1, 'Carreta antiga', 'IXR9Z99', 'I', 302)",
                          "COMMIT"})
        run(s);
    nota(820, 10, 22);
    item(820, 8201);
    naNota(820);
    noEditor([&](TForm*) {
        UiScript script;
        script.ExpectModal(kDialogo, [&](TForm* d) {
            EXPECT_TRUE(dialogo()->DBEdit4->isVisible());
            // The asset row adds 30 to the group's 80, yet the dialog keeps its height of 276.
            EXPECT_EQ(dialogo()->gbDestino->Height(), 110);
            EXPECT_EQ(dialogo()->height(), 276) << "no fuel material, no fleet group";
            EXPECT_GT(dialogo()->DBEdit1->Top(), dialogo()->DBEdit4->Top()) << "the asset comes before the cost object";
            digita(d, dialogo()->DBEdit2, QStringLiteral("3101"), dialogo()->DBEdit4);
            // The asset codes are tried in one dialog: 99 is unknown, 32 is inactive and 31
            // passes. The first two need a message queued before the code is typed; for 31 none is
            // queued, as it must be accepted silently.
            script.ExpectMessage(QStringLiteral("ATENÇÃO: O Bem não foi localizado !"), mrOk);
            digita(d, dialogo()->DBEdit4, QStringLiteral("99"), dialogo()->DBEdit1);
            EXPECT_EQ(d->ActiveControl(), dialogo()->DBEdit4);
            script.ExpectMessage(QStringLiteral("ATENÇÃO: O Bem encontra-se Inativo no sistema. Verifique!"), mrOk);
            digita(d, dialogo()->DBEdit4, QStringLiteral("32"), dialogo()->DBEdit1);
            digita(d, dialogo()->DBEdit4, QStringLiteral("31"), dialogo()->DBEdit1);
            EXPECT_EQ(dialogo()->DBTextBem->text(), QStringLiteral("Caminhão Volvo FH"));
            // Nobody typed this code; it came from the asset when its field was left.
            EXPECT_EQ(dialogo()->DBEdit1->Text(), QStringLiteral("51")) << "the asset's own cost object";
            EXPECT_EQ(dialogo()->DBTextObjetoCusto->text(), QStringLiteral("Desossa"));
            QApplication::processEvents();
            EXPECT_TRUE(SaveScreenshot(d, foto(QStringLiteral("invoices_item_distribution_dialog_asset.png"))));
            clica(dialogo()->B_Grava);
        });
        clica(editor->b_add_obj_custo_empenho);
        EXPECT_EQ(script.Pending(), 0);
    });
    // The line stores the asset's key 301 and not the typed code 31. Its value of 1000 was never
    // typed either: it is the balance the dialog offered.
    EXPECT_EQ(um(QStringLiteral("SELECT CODIGO_EMPENHO || '/' || CODIGO_OBJETO_CUSTO || '/' || ID_BEM || '/' || TO_CHAR(VALOR) FROM "
                                "KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 820")),
              QStringLiteral("3101/51/301/1000"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// An apportionment table of 70% and 30% fills the item's lines in one step; removing the lines
// frees the material again.
TEST_F(EditorDistribuicao, AnApportionmentTableFillsTheLinesAtOnce)
{
    // The flag has to be set before the editor opens, since it decides whether the panel with the
    // table shows and whether the column is called Conta Contábil. The two percentages make 100,
    // so the table can use up the whole item.
    for (const char* s : {"UPDATE KORVEL.CONFIG_KORVEL SET PLANO_CONTAS_UNIFICADO = 1",
                          "INSERT INTO KORVEL_GER.TABELA_RATEIO (ID_TABELA_RATEIO, DESCRICAO) VALUES (7, 'Abate e desossa')",
                          "INSERT INTO KORVEL_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO_ITEM, ID_TABELA_RATEIO, CODIGO_EMPENHO, "
                          "CODIGO_OBJETO_CUSTO, PERCENTUAL) VALUES (1, 7, 3101, 50, 70)",
                          "INSERT INTO KORVEL_GER.TABELA_RATEIO_ITEM (ID_TABELA_RATEIO_ITEM, ID_TABELA_RATEIO, CODIGO_EMPENHO, "
                          "CODIGO_OBJETO_CUSTO, PERCENTUAL) VALUES (2, 7, 3101, 51, 30)",
                          "COMMIT"})
        run(s);
    nota(830, 10, 20);
    item(830, 8301);
    naNota(830);
    noEditor([&](TForm* f) {
        ASSERT_TRUE(editor->Panel5->Visible()) << "the unified chart applies tables";
        EXPECT_EQ(editor->cxGridDistribuicaoDBTableView1->GetColumnByFieldName(QStringLiteral("CODIGO_EMPENHO"))->Caption(),
                  QStringLiteral("Conta Contábil"));
        // Leaving Edit2 looks the table up and puts its description in Label29; the same
        // description is then part of the question to confirm.
        digita(f, editor->Edit2, QStringLiteral("7"), editor->DBEdit3);
        EXPECT_EQ(editor->Label29->Caption(), QStringLiteral("Abate e desossa"));
        UiScript script;
        script.ExpectMessage(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela Abate e desossa?"), mrYes);
        clica(editor->SpeedButton2);
        EXPECT_EQ(script.Pending(), 0);
        // 70% of 1.000 is 700 and 30% is 300, which leaves no balance.
        EXPECT_EQ(linhas(830), QStringLiteral("3101/50/700.00; 3101/51/300.00"));
        EXPECT_EQ(editor->Q_Objeto_Custo_Empenho->RecordCount(), 2);
        EXPECT_FALSE(editor->DBEdit1->Enabled());
        QApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(f, foto(QStringLiteral("invoices_item_distribution_table.png"))));
        // One removal per line, each with its own question. After the second the item has no
        // lines, which is why leaving the editor tells of 0,00.
        for (int i = 0; i < 2; ++i) {
            script.ExpectMessage(QStringLiteral("Deseja excluir registro?"), mrYes);
            clica(editor->b_exc_obj_custo_empenho);
        }
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(editor->DBEdit1->Enabled()) << "an item without lines may change its material";
    }, {QStringLiteral("O total do rateio custo ( 0,00 ) não confere com o \nvalor da nota ( 1.000,00 ) !")});
    EXPECT_EQ(um(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 830")),
              QStringLiteral("0"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Under the unified chart the ledger account rules the cost object: an account with a single
// allowed object fills and locks it, one without cost centre clears and locks it, one with
// several leaves it to the clerk among its own.
TEST_F(EditorDistribuicao, TheUnifiedChartsAccountRulesTheCostObject)
{
    // Three kinds of ledger account are set up. 901, behind 3101, has a cost centre and one
    // allowed object, 50. 903, behind the new 3103, has a cost centre and two objects, 50 and 51.
    // Nothing is changed for 3102, which stands for the account without a cost centre. A second
    // object for 901 would turn the first case into the third.
    for (const char* s : {"UPDATE KORVEL.CONFIG_KORVEL SET PLANO_CONTAS_UNIFICADO = 1",
                          "INSERT INTO KORVEL_GER.EMPENHO (CODIGO_EMPENHO, DESCRICAO, ID_GRUPO_EMPENHO, ATIVO, TIPO_EMPENHO_FINANCEIRO, "
                          "CODIGO_CONTA_CONTABIL) VALUES (3103, 'Manutenção de máquinas', 1, 1, 1, 903)",
                          "INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA, "
                          "POSSUI_CENTRO_CUSTO) VALUES (903, 903, '3103', 'Manutenção de máquinas', 1, 1)",
                          "UPDATE KORVEL_FIS.CONTA_CONTABIL SET POSSUI_CENTRO_CUSTO = 1 WHERE CODIGO_CONTA_CONTABIL = 901",
                          "INSERT INTO KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (901, 50)",
                          "INSERT INTO KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (903, 50)",
                          "INSERT INTO KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO (CODIGO_CONTA_CONTABIL, CODIGO_OBJETO_CUSTO) VALUES (903, 51)",
                          "COMMIT"})
        run(s);
    struct Caso {
        const char* conta;
        const char* objetoDigitado;  // nullptr: the clerk leaves the cost object as the account set it
        const char* valor;
        // The cost object and description expected in the dialog before the save, whether the
        // account filled them or the clerk typed them.
        const char* objeto;
        const char* descricao;
        // Covers the read-only field and the disabled search button together, as a lock on one of
        // them alone would still let the object be changed through the other.
        bool travado;
    };
    // The values add up to 300 + 200 + 500 = 1.000, so leaving the editor raises no warning. A new
    // case would have to keep this sum, with values that differ for the order in linhas().
    const Caso casos[] = {
        {"3101", nullptr, "300", "50", "Abate", true},
        {"3102", nullptr, "200", "", "", true},
        {"3103", "51", "500", "51", "Desossa", false},
    };
    nota(840, 10, 20);
    item(840, 8401);
    naNota(840);
    noEditor([&](TForm*) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.conta);
            UiScript script;
            script.ExpectModal(kDialogo, [&](TForm* d) {
                // The focus goes from the account straight to the value, because the cost object
                // may be locked by then.
                digita(d, dialogo()->DBEdit2, QString::fromLatin1(c.conta), dialogo()->DBEdit3);
                EXPECT_EQ(dialogo()->DBEdit1->ReadOnly(), c.travado);
                EXPECT_EQ(dialogo()->b_objeto_custo->Enabled(), !c.travado);
                if (c.objetoDigitado)
                    digita(d, dialogo()->DBEdit1, QString::fromLatin1(c.objetoDigitado), dialogo()->DBEdit3);
                // In the 3102 case both texts must be empty: the account takes no cost object, and
                // the line can still be saved.
                EXPECT_EQ(dialogo()->DBEdit1->Text(), QString::fromLatin1(c.objeto));
                EXPECT_EQ(dialogo()->DBTextObjetoCusto->text(), QString::fromUtf8(c.descricao));
                // Typed over the offered balance, which shrinks from case to case: 1.000, then
                // 700, then 500.
                digita(d, dialogo()->DBEdit3, QString::fromLatin1(c.valor), dialogo()->DBEdit2);
                clica(dialogo()->B_Grava);
            });
            clica(editor->b_add_obj_custo_empenho);
            EXPECT_EQ(script.Pending(), 0);
        }
    });
    EXPECT_EQ(linhas(840), QStringLiteral("3103/51/500.00; 3101/50/300.00; 3102//200.00"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A category that asks for the industrial maintenance order: the dialog grows by the order's
// group and a new line takes the order of the invoice's purchase orders with the item's
// quantity; another order is refused, an unknown number is emptied silently, and the item is
// not saved while the orders' quantity differs from its own.
TEST_F(EditorDistribuicao, AMaintenanceOrderOfThePurchaseOrdersIsRequired)
{
    // The dialog finds an order along this chain: invoice 850 was delivered against purchase order
    // 3001, request 71 belongs to that purchase order, and it names maintenance order 501. Order
    // 502 exists too, but is reached through purchase order 3002, which the invoice does not have.
    // Category 23 requires the order, and its movement type is the one marked 'M'.
    for (const char* s : {"INSERT INTO KORVEL_MAT.TIPO_MOVIMENTACAO (ID_TIPO_MOVIMENTACAO, DESCRICAO, TIPO_OS_APLICACAO_DIRETA) VALUES (5, "
                          "'Aplicação direta em manutenção', 'M')",
                          "INSERT INTO KORVEL_MAT.CATEGORIA_NOTA_ENTRADA (SEQUENCIAL_CATEGORIA_ENTRADA, DESCRICAO, OBRIGATORIO_ORDEM_COMPRA, "
                          "ESTOQUE, CREDITA_ICMS, CREDITA_IPI, RESSARCIMENTO_ST, EH_FRETE, OBJETO_CUSTO_ITEM_NOTA_ENTRADA, "
                          "EXIGE_OS_MNT_APLICACAO_DIRETA, ID_TIPO_MOVIMENTACAO) VALUES (23, 'Peças de manutenção', 0, 1, 1, 0, 0, 0, 1, 1, 5)",
                          "INSERT INTO KORVEL_MAN.ORDEM_SERVICO (SEQUENCIAL_ORDEM_SERVICO, DESCRICAO_ORDEM_SERVICO, DATA_ABERTURA) VALUES (501, "
                          "'Troca de rolamentos da serra', DATE '2026-11-20')",
                          "INSERT INTO KORVEL_MAN.ORDEM_SERVICO (SEQUENCIAL_ORDEM_SERVICO, DESCRICAO_ORDEM_SERVICO, DATA_ABERTURA) VALUES (502, "
                          "'Reforma da câmara fria', DATE '2026-11-25')",
                          "INSERT INTO KORVEL_MAT.SOLICITACAO_COMPRA (ID_SOLICITACAO_COMPRA, SEQUENCIAL_ORDEM_SERVICO, ANO_ORDEM_COMPRA, "
                          "NUMERO_ORDEM_COMPRA, SEQUENCIAL_ITEM) VALUES (71, 501, 2026, 3001, 1)",
                          // A request of another purchase order serves another maintenance order.
                          "INSERT INTO KORVEL_MAT.SOLICITACAO_COMPRA (ID_SOLICITACAO_COMPRA, SEQUENCIAL_ORDEM_SERVICO, ANO_ORDEM_COMPRA, "
                          "NUMERO_ORDEM_COMPRA, SEQUENCIAL_ITEM) VALUES (72, 502, 2026, 3002, 1)",
                          "INSERT INTO KORVEL_MAT.ORDEM_COMPRA_ENTREGUE (SEQUENCIAL_NOTA_ENTRADA, NUMERO_ORDEM_COMPRA, ANO_ORDEM_COMPRA) VALUES "
                          "(850, 3001, 2026)",
                          "COMMIT"})
        run(s);
    nota(850, 10, 23);
    item(850, 8501);
    naNota(850);
    // The editor's refusal when the lines' order quantity, 4, differs from the item's 10.
    const QString quantidade = QStringLiteral("A quantidade ( 4 ) da ordem de serviço na distribuição não confere com a \nquantidade do item "
                                              "( 10 ) ! Por Favor verifique!");
    noEditor([&](TForm*) {
        UiScript script;
        script.ExpectModal(kDialogo, [&](TForm* d) {
            EXPECT_TRUE(dialogo()->gbManutencaoIndustrial->isVisible());
            EXPECT_FALSE(dialogo()->gbOrdemServicoFrotas->isVisible());
            // Measured against the group's own height, so resizing the group does not break the
            // check.
            EXPECT_EQ(dialogo()->height(), 276 + dialogo()->gbManutencaoIndustrial->Height());
            EXPECT_EQ(dialogo()->DBEditNROS->Text(), QStringLiteral("501")) << "the order behind the purchase order";
            EXPECT_EQ(dialogo()->DBEditQtdeOS->Text(), QStringLiteral("10,00")) << "the item's quantity";
            EXPECT_EQ(dialogo()->DBTextOS->text(), QStringLiteral("Troca de rolamentos da serra"));
            linha(d, QStringLiteral("3101"), QStringLiteral("50"), QStringLiteral("1000"));
            QApplication::processEvents();
            EXPECT_TRUE(SaveScreenshot(d, foto(QStringLiteral("invoices_item_distribution_dialog_order.png"))));

            // Order 502 exists, so leaving the field is accepted and its description shows. That
            // it does not belong to the invoice's purchase orders is checked on saving the line.
            digita(d, dialogo()->DBEditNROS, QStringLiteral("502"), dialogo()->DBEditQtdeOS);
            EXPECT_EQ(dialogo()->DBTextOS->text(), QStringLiteral("Reforma da câmara fria"));
            script.ExpectMessage(QStringLiteral("Atenção! A categoria exige que seja informada a ordem de serviço na distribuição financeira do "
                                                "item que esteja relacionado com as Orden(s) de Compra(s) informado(s) na Nota de Entrada!"),
                                 mrOk);
            clica(dialogo()->B_Grava);

            // The unknown number is gone once the field is left, so the save finds no order at
            // all. Hence the shorter message, which asks for an order and does not speak of the
            // purchase orders.
            digita(d, dialogo()->DBEditNROS, QStringLiteral("999"), dialogo()->DBEditQtdeOS);
            EXPECT_EQ(dialogo()->DBEditNROS->Text(), QString()) << "an unknown order is emptied without a word";
            EXPECT_EQ(dialogo()->DBTextOS->text(), QString());
            script.ExpectMessage(QStringLiteral("Atenção! A categoria exige que seja informada a ordem de serviço na distribuição financeira do "
                                                "item!"),
                                 mrOk);
            clica(dialogo()->B_Grava);
            EXPECT_TRUE(d->isVisible());

            digita(d, dialogo()->DBEditNROS, QStringLiteral("501"), dialogo()->DBEditQtdeOS);
            // The dialog takes 4 although the item has 10: the quantities are compared when the
            // item is saved, not the line.
            digita(d, dialogo()->DBEditQtdeOS, QStringLiteral("4"), dialogo()->DBEdit3);
            clica(dialogo()->B_Grava);
        });
        clica(editor->b_add_obj_custo_empenho);
        EXPECT_EQ(script.Pending(), 0);
        // The order's column shows for this category; the fuel test expects it hidden.
        EXPECT_TRUE(editor->cxGridDistribuicaoDBTableView1->GetColumnByFieldName(QStringLiteral("NUM_OS_SERVICO"))->Visible());

        // Unlike the warning on the values, this one stops the save, and the item stays in edit.
        script.ExpectMessage(quantidade, mrOk);
        clica(editor->B_Grava);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(editor->isVisible()) << "the item stays in the editor";
        EXPECT_NE(form->Q_Item_Entrada->State(), dsBrowse);
        // The line is already in the table with 4, although the item was refused: the dialog
        // stores its line by itself.
        EXPECT_EQ(um(QStringLiteral("SELECT NUM_OS_MANUTENCAO_INDUSTRIAL || '/' || TO_CHAR(QUANTIDADE_OS_MANUTENCAO) FROM "
                                    "KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 850")),
                  QStringLiteral("501/4"));

        // The clerk corrects the line's quantity; the item then saves.
        script.ExpectModal(kDialogo, [&](TForm* d) {
            digita(d, dialogo()->DBEditQtdeOS, QStringLiteral("10"), dialogo()->DBEdit3);
            clica(dialogo()->B_Grava);
        });
        // The item has one line, so the button opens that one. Just its quantity changes, and
        // 501/10 below shows that the order was kept.
        clica(editor->b_modify_obj_custo_empenho);
        EXPECT_EQ(script.Pending(), 0);
        clica(editor->B_Grava);
        EXPECT_EQ(form->Q_Item_Entrada->State(), dsBrowse);
    });
    EXPECT_EQ(um(QStringLiteral("SELECT NUM_OS_MANUTENCAO_INDUSTRIAL || '/' || TO_CHAR(QUANTIDADE_OS_MANUTENCAO) FROM "
                                "KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 850")),
              QStringLiteral("501/10"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// What a new line offers takes off the item's share of the invoice discount only while no item
// carries its own discount; a line above the balance by less than half a cent still passes.
TEST_F(EditorDistribuicao, TheBalanceTakesTheInvoiceDiscountShareAndCents)
{
    // oferecido is what a new line shows, digitado what the clerk types instead. The two differ in
    // the first case because the offer takes the discount off and the check on saving the line
    // does not.
    struct Caso {
        int nota;
        bool outroItemComDesconto;
        const char* oferecido;
        const char* digitado;
        bool aceito;
        const char* distribuido;  // as the invoice's check on leaving tells it against the item's 900,00
    };
    // The line's balance counts neither the discount share nor the item's part of the invoice
    // discount; leaving the item compares the lines with the item's value net of that part.
    const Caso casos[] = {
        {860, false, "900", "1000,004", true, "1.000,00"},
        {861, true, "1000", "1000,006", false, "0,00"},
    };
    // Case 860: the offer is 1.000 - 100 = 900, yet 1000,004 passes, being 0,004 above the balance
    // of 1.000. Case 861: the other item has its own discount, so the full 1000 is offered, and
    // 1000,006 is refused for being 0,006 above. The two amounts lie on either side of half a
    // cent.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nota);
        nota(c.nota, 10, 20);
        run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET DESCONTOS = 100 WHERE SEQUENCIAL_NOTA_ENTRADA = %1").arg(c.nota));
        item(c.nota, c.nota * 10 + 1);
        // The second item has a key one higher, 8612 for invoice 861, and in that case it receives
        // the discount of its own.
        item(c.nota, c.nota * 10 + 2);
        if (c.outroItemComDesconto)
            run(QStringLiteral("UPDATE KORVEL_MAT.ITEM_ENTRADA SET VALOR_DESCONTO_ITEM = 5 WHERE SEQUENCIAL_ITEM_ENTRADA = %1").arg(c.nota * 10 + 2));
        // The changes are committed before naNota goes to the invoice, so the discounts are in
        // place when the editor works out the balance.
        run("COMMIT");
        naNota(c.nota);
        noEditor([&](TForm*) {
            UiScript script;
            script.ExpectModal(kDialogo, [&](TForm* d) {
                EXPECT_EQ(dialogo()->DBEdit3->Text(), QString::fromLatin1(c.oferecido));
                linha(d, QStringLiteral("3101"), QStringLiteral("50"), QString::fromLatin1(c.digitado));
                // Queued for the refused case alone: in the accepted one nothing would answer to
                // it, and Pending would not come down to zero.
                if (!c.aceito)
                    script.ExpectMessage(QStringLiteral("Valor maior que saldo a ser Distribuído!!!"), mrOk);
                clica(dialogo()->B_Grava);
                // The refused line has to be given up for the dialog to close. As it is not
                // stored, leaving the item tells of 0,00 against 900,00.
                if (!c.aceito) {
                    EXPECT_TRUE(d->isVisible());
                    script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
                    clica(dialogo()->B_Sair);
                }
            });
            clica(editor->b_add_obj_custo_empenho);
            EXPECT_EQ(script.Pending(), 0);
        }, {QStringLiteral("O total do rateio custo ( %1 ) não confere com o \nvalor da nota ( 900,00 ) !").arg(QString::fromLatin1(c.distribuido))});
        // The third decimal of 1000,004 does not show in this text.
        EXPECT_EQ(linhas(c.nota), c.aceito ? QStringLiteral("3101/50/1000.00") : QString());
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// A fuel material in a category that asks for the asset: the fleet group joins the dialog and
// the grid, the quantity and odometer are required, and a fleet order needs the asset first.
TEST_F(EditorDistribuicao, AFuelLineTakesItsQuantityAndOdometer)
{
    // The material counts as fuel because its family 4 and group 12 are the ones in the company's
    // fleet parameters. Both sides are set here; changing one without the other would keep the
    // fleet group out of the dialog.
    for (const char* s : {"UPDATE KORVEL_MAT.MATERIAL SET CODIGO_FAMILIA = 4, CODIGO_GRUPO = 12 WHERE CODIGO_MATERIAL = 1001",
                          "INSERT INTO KORVEL_FRO.PARAMETRO_EMPRESA (CODIGO_EMPRESA, CODIGO_FAMILIA_COMBUSTIVEL, CODIGO_GRUPO_COMBUSTIVEL) VALUES "
                          "(1, 4, 12)",
                          "INSERT INTO KORVEL_FIS.BEM (ID_BEM, CODIGO_BEM, DESCRICAO, CODIGO_EMPRESA, CODIGO_OBJETO_CUSTO) VALUES (301, 31, "
                          "'Caminhão Volvo FH', 1, 51)",
                          "INSERT INTO KORVEL_FRO.EQUIPAMENTO (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, DESCRICAO, NUMERO_PLACA, ATIVO_INATIVO, "
                          "ID_BEM) VALUES (41, 1, 'Caminhão Volvo FH', 'IXR1A23', 'A', 301)",
                          "COMMIT"})
        run(s);
    nota(870, 10, 22);
    item(870, 8701);
    naNota(870);
    noEditor([&](TForm*) {
        UiScript script;
        script.ExpectModal(kDialogo, [&](TForm* d) {
            EXPECT_TRUE(dialogo()->gbFrotas->isVisible());
            // 76 more than the base height of 276, taken by the fleet group.
            EXPECT_EQ(dialogo()->height(), 352);
            // The fleet group may start right at the lower edge of the destination group, but must
            // not overlap it.
            EXPECT_GT(dialogo()->gbFrotas->Top(), dialogo()->gbDestino->Top() + dialogo()->gbDestino->Height() - 1);
            digita(d, dialogo()->DBEdit2, QStringLiteral("3102"), dialogo()->DBEdit4);
            digita(d, dialogo()->DBEdit4, QStringLiteral("31"), dialogo()->DBEdit1);
            EXPECT_EQ(dialogo()->DBEdit1->Text(), QStringLiteral("51"));
            // The odometer is left empty on purpose: the quantity alone must not be enough to save
            // the line.
            digita(d, dialogo()->DBEditQuantidade, QStringLiteral("250"), dialogo()->DBEdit3);
            script.ExpectMessage(QStringLiteral("O Material pertence a um Grupo da Família combustível. \rOs campos Quantidade e KM Atual são "
                                                "obrigatórios!"),
                                 mrOk);
            clica(dialogo()->B_Grava);
            EXPECT_TRUE(d->isVisible());
            // With the odometer filled in the same dialog, the line is saved with the offered
            // value, so the item is fully distributed and can be left without a warning.
            digita(d, dialogo()->DBEditKm, QStringLiteral("152300"), dialogo()->DBEdit3);
            clica(dialogo()->B_Grava);
        });
        clica(editor->b_add_obj_custo_empenho);
        EXPECT_EQ(script.Pending(), 0);
        editor->PageControl1->SetActivePage(editor->tsDistribuicao);
        QApplication::processEvents();
        // The grid shows the fuel columns for this item, and the maintenance order's column stays
        // hidden.
        for (const char* coluna : {"QUANTIDADE_COMBUSTIVEL", "KM_ATUAL"})
            EXPECT_TRUE(editor->cxGridDistribuicaoDBTableView1->GetColumnByFieldName(QString::fromLatin1(coluna))->Visible()) << coluna;
        EXPECT_FALSE(editor->cxGridDistribuicaoDBTableView1->GetColumnByFieldName(QStringLiteral("NUM_OS_SERVICO"))->Visible());
    });
    EXPECT_EQ(um(QStringLiteral("SELECT CODIGO_EMPENHO || '/' || CODIGO_OBJETO_CUSTO || '/' || ID_BEM || '/' || TO_CHAR(QUANTIDADE_COMBUSTIVEL) "
                                "|| '/' || TO_CHAR(KM_ATUAL) FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 870")),
              QStringLiteral("3102/51/301/250/152300"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The editor's recomputation of the distribution stores the item first, so the lines follow
// the value the clerk just typed, and the page shows them at once; the item stays in edit.
TEST_F(EditorDistribuicao, TheRecomputedDistributionFollowsTheItemJustTyped)
{
    nota(880, 10, 20);
    item(880, 8801);
    // 700 + 200 falls 100 short of the item's 1.000 even before the price changes. The lines go in
    // before naNota, so the page has them when the editor opens, and the fixed keys 1 and 2 let
    // the second line be located below.
    for (const char* s : {"INSERT INTO KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                          "CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR) VALUES (1, 880, 1001, 1, 3101, 50, 700)",
                          "INSERT INTO KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, "
                          "CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR) VALUES (2, 880, 1001, 1, 3101, 51, 200)",
                          "COMMIT"})
        run(s);
    naNota(880);
    noEditor([&](TForm* f) {
        EXPECT_EQ(editor->Q_Objeto_Custo_Empenho->RecordCount(), 2);
        // Typed but not saved: 120 x 10 makes 1.200 in the editor while the table still has the
        // old value.
        digita(f, editor->DBEdit3, QStringLiteral("120"), editor->DBEdit18);
        // Called directly and not through a button; RunHandler runs it for the form.
        RunHandler(f, [&] { editor->AtualizarDistribuicaoFinanceira(); });
        EXPECT_EQ(um(QStringLiteral("SELECT TO_CHAR(VALOR_TOTAL) FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 8801")),
                  QStringLiteral("1200"))
            << "the item is stored first";
        // The first line keeps its 700 and the last takes the rest, 1.200 - 700 = 500. Splitting
        // in proportion to the old values would give other amounts.
        EXPECT_EQ(linhas(880), QStringLiteral("3101/50/700.00; 3101/51/500.00")) << "the last line takes what the lines missed";
        ASSERT_TRUE(editor->Q_Objeto_Custo_Empenho->Locate(QStringLiteral("ID_OBJETO_CUSTO_ITEM_ENTRADA"), Variant(2)));
        // Read from the page's own records, not from the database: without reading the lines again
        // this would still be 200.
        EXPECT_EQ(editor->Q_Objeto_Custo_Empenho->FieldByName(QStringLiteral("VALOR"))->AsFloat(), 500.0) << "the page reads the lines again";
        // Storing the item must not end the clerk's editing, so it has to be back in edit
        // afterwards.
        EXPECT_EQ(form->Q_Item_Entrada->State(), dsEdit);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

} // namespace invoices_editor_distribuicao_test
