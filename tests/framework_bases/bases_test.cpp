// A supplier list and its record form built on the browse and record-edit bases, driven as a
// clerk would, on a fresh database attached to the module; and the search forms over it.
#include "bases_fixture.h"

#include "framework/bases/C_DetailGrid2.h"
#include "framework/bases/C_EntryGrid2.h"
#include "framework/bases/C_FiltroGlobal.h"
#include "framework/bases/U_PesquisaGlobal5.h"
#include "framework/bases/data_controls.h"
#include "framework/bases/pesquisas_globais.h"
#include "framework/bases/U_PesquisaGlobal.h"
#include "framework/bases/U_PesquisaGlobal2.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/oracle/engine.h"

#include <QDir>
#include <QMenu>

using namespace korvel;
using namespace korvel::framework;
using namespace korvel::ui;

namespace {

// The record form: code, name and city of one supplier, and a grid the read-only view locks.
class TF_TesteFornecedor : public TF_DetailGrid2 {
public:
    TF_TesteFornecedor(QWidget* owner, TDataSource* ds) : TF_DetailGrid2(owner)
    {
        setObjectName(QStringLiteral("F_TesteFornecedor"));
        SetCaption(QStringLiteral("Fornecedor"));
        SetClientSize(460, 260);
        const korvel::test::CamposFornecedor c = korvel::test::criaCamposFornecedor(this, ds, 56);
        E_Codigo = c.E_Codigo;
        E_Razao = c.E_Razao;
        E_Cidade = c.E_Cidade;
        DBGrid_Contatos = c.DBGrid_Contatos;
        FirstTabField = E_Codigo;
        E_Razao->OnExit = [this](QObject*) { ++saidasRazao; };
    }
    TDBEdit* E_Codigo;
    TDBEdit* E_Razao;
    TDBEdit* E_Cidade;
    TDBGrid* DBGrid_Contatos;
    int saidasRazao = 0;
};

// The list: suppliers in a grid; new, change and delete go to the record form.
class TF_TesteFornecedores : public TF_EntryGrid2 {
public:
    TF_TesteFornecedores() : TF_EntryGrid2(nullptr)
    {
        setObjectName(QStringLiteral("F_TesteFornecedores"));
        SetCaption(QStringLiteral("Fornecedores"));
        Q_Fornecedor = new TQuery(this);
        Q_Fornecedor->setObjectName(QStringLiteral("Q_Fornecedor"));
        Q_Fornecedor->SetDatabaseName(QStringLiteral("Data_Base"));
        Q_Fornecedor->SetCachedUpdates(true);
        Upd_Fornecedor = new TUpdateSQL(this);
        korvel::test::preparaListaFornecedores(Q_Fornecedor, Upd_Fornecedor);
        Q_Fornecedor->SetUpdateObject(Upd_Fornecedor);
        DS_Fornecedor = new TDataSource(this);
        DS_Fornecedor->SetDataSet(Q_Fornecedor);
        DBGrid1 = korvel::test::criaGradeFornecedores(this, DS_Fornecedor);
        DBGrid1->OnTitleClick = [this](TColumn* c) { OnCliqueTitulo(c); };
        AlignControls();
        MainTable = Q_Fornecedor;
        Grid = DBGrid1;
        B_Print->SetEnabled(true);
        F_Detalhe = new TF_TesteFornecedor(this, DS_Fornecedor);
        F_Detalhe->AfterConstruction();
        B_Novo->OnClick = [this](QObject*) { F_Detalhe->NovoRegistro(MainTable); };
        B_Altera->OnClick = [this](QObject*) { F_Detalhe->AlteraRegistro(MainTable); };
        B_Exclui->OnClick = [this](QObject*) { F_Detalhe->ExcluiRegistro(MainTable); };
    }
    TQuery* Q_Fornecedor;
    TUpdateSQL* Upd_Fornecedor;
    TDataSource* DS_Fornecedor;
    TDBGrid* DBGrid1;
    TF_TesteFornecedor* F_Detalhe;
};

using Bases = korvel::test::ListaFixture<TF_TesteFornecedores>;

TEST_F(Bases, NewSupplierIsSavedThroughTheRecordForm)
{
    auto* f = abreLista();
    EXPECT_TRUE(U_Rotinas_BD::LogAuditoriaAtivo);
    EXPECT_EQ(f->B_Altera->Caption(), QStringLiteral("&Altera"));
    UiScript script;
    script.ExpectModal(QStringLiteral("F_TesteFornecedor"), [&](TForm* form) {
        auto* d = static_cast<TF_TesteFornecedor*>(form);
        EXPECT_EQ(d->MainTable->State(), dsInsert);
        digita(d->E_Codigo, QStringLiteral("10"));
        digita(d->E_Razao, QStringLiteral("Laticínios Moura"));
        digita(d->E_Cidade, QStringLiteral("Rio Verde"));
        EXPECT_TRUE(SaveScreenshot(d, shot(QStringLiteral("bases_record_form.png"))));
        clica(d->B_Grava);
    });
    clica(f->B_Novo);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    const auto rows = Rows(QStringLiteral("SELECT RAZAO_SOCIAL, CIDADE FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 10"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], QStringLiteral("Laticínios Moura"));
    EXPECT_EQ(rows[0][1], QStringLiteral("Rio Verde"));
    EXPECT_EQ(f->Q_Fornecedor->State(), dsBrowse);
    EXPECT_FALSE(f->Q_Fornecedor->UpdatesPending());
    EXPECT_EQ(f->F_Detalhe->saidasRazao, 1);
    EXPECT_EQ(f->Q_Fornecedor->RecordCount(), 4);
}

TEST_F(Bases, ChangeWithoutTheUpdateRightShowsTheReadOnlyViewAndTheNextNewRecordRestoresIt)
{
    direitos(0, 1, 0);
    auto* f = abreLista();
    EXPECT_EQ(f->B_Altera->Caption(), QStringLiteral("&Visualiza"));
    EXPECT_TRUE(f->B_Altera->Enabled());
    auto* d = f->F_Detalhe;
    d->DBGrid_Contatos->SetReadOnly(false);
    UiScript script;
    script.ExpectModal(QStringLiteral("F_TesteFornecedor"), [&](TForm* form) {
        ativa(form);
        korvel::test::verificaVistaSomenteLeitura(d, true);
        digita(d->E_Razao, QStringLiteral("Nome trocado"));
        clica(d->B_Sair);  // nothing is asked: nothing can be saved
    });
    clica(f->B_Altera);
    EXPECT_EQ(Rows(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 1"))[0][0],
              QStringLiteral("Frigorífico Silva"));
    EXPECT_EQ(f->Q_Fornecedor->State(), dsBrowse);
    EXPECT_GE(d->SavedObjectsCount, 1 + 3 + 7);

    direitos(0, 0, 0);
    script.ExpectModal(QStringLiteral("F_TesteFornecedor"), [&](TForm*) {
        korvel::test::verificaVistaSomenteLeitura(d, false);
        clica(d->B_Sair);
    });
    clica(f->B_Novo);
    EXPECT_EQ(d->SavedObjectsCount, 0);
    EXPECT_EQ(f->Q_Fornecedor->RecordCount(), 3);

    // Consulting switches saving and new records on again afterwards, whatever their state before.
    korvel::test::verificaConsulta(d, f->Q_Fornecedor, false);
}

TEST_F(Bases, FailingSaveRollsBackKeepsTheTypedValuesAndShowsTheTranslatedError)
{
    auto* f = abreLista();
    UiScript script;
    script.ExpectModal(QStringLiteral("F_TesteFornecedor"), [&](TForm* form) {
        auto* d = static_cast<TF_TesteFornecedor*>(form);
        digita(d->E_Codigo, QStringLiteral("2"));  // the code of an existing supplier
        digita(d->E_Razao, QStringLiteral("Cópia de Prado"));
        clica(d->B_Grava);
        EXPECT_EQ(erros, QStringList{QStringLiteral("Já existe um registro com esta chave.")});
        EXPECT_TRUE(d->isVisible());
        EXPECT_TRUE(d->MainTable->State() == dsEdit || d->MainTable->State() == dsInsert);
        EXPECT_EQ(d->MainTable->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->AsString(), QStringLiteral("Cópia de Prado"));
        EXPECT_EQ(d->E_Razao->Text(), QStringLiteral("Cópia de Prado"));
        EXPECT_FALSE(d->MainTable->Database()->InTransaction());
        // Leaving now asks about the unsaved changes; No drops them.
        clica(d->B_Sair);
    });
    script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
    clica(f->B_Novo);
    EXPECT_EQ(Rows(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 2"))[0][0],
              QStringLiteral("Agropecuária Prado"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.FORNECEDOR"))[0][0], QStringLiteral("3"));
    EXPECT_EQ(f->Q_Fornecedor->RecordCount(), 3);
    EXPECT_FALSE(f->Q_Fornecedor->UpdatesPending());
}

// A text typed into an edit that still has the focus is a change of the record: each way of
// closing the form asks about it, and the answer decides what reaches the database.
TEST_F(Bases, ClosingRightAfterTypingAsksAboutTheTypedText)
{
    enum Fecho { Sair, Esc, JanelaFechada };
    struct Caso {
        const char* como;
        Fecho fecho;
        int resposta;
        const char* cidade;
    };
    const Caso casos[] = {
        {"Sair, saved", Sair, mrYes, "Goiânia Norte"},
        {"Sair, dropped", Sair, mrNo, "Goiânia"},
        {"Esc, saved", Esc, mrYes, "Goiânia Norte"},
        {"Esc, dropped", Esc, mrNo, "Goiânia"},
        {"window closed, saved", JanelaFechada, mrYes, "Goiânia Norte"},
        {"window closed, dropped", JanelaFechada, mrNo, "Goiânia"},
    };
    auto* f = abreLista();
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.como);
        run("UPDATE KORVEL_MAT.FORNECEDOR SET CIDADE = 'Goiânia' WHERE CODIGO_FORNECEDOR = 1");
        session->execute(QStringLiteral("COMMIT"));
        f->Q_Fornecedor->Close();
        f->Q_Fornecedor->Open();
        ASSERT_TRUE(f->Q_Fornecedor->Locate(QStringLiteral("CODIGO_FORNECEDOR"), Variant(qint64(1))));
        UiScript script;
        script.ExpectModal(QStringLiteral("F_TesteFornecedor"), [&](TForm* form) {
            auto* d = static_cast<TF_TesteFornecedor*>(form);
            ativa(d);
            d->E_Cidade->SetFocus();
            QTest::keyClick(d->E_Cidade, Qt::Key_End);
            QTest::keyClicks(d->E_Cidade, QStringLiteral(" Norte"));
            EXPECT_EQ(d->ActiveControl(), d->E_Cidade);
            // Nothing was written into the record yet: only the edit holds the text.
            EXPECT_EQ(d->MainTable->FieldByName(QStringLiteral("CIDADE"))->AsString(), QStringLiteral("Goiânia"));
            script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), c.resposta);
            if (c.fecho == Sair)
                clica(d->B_Sair);
            else if (c.fecho == Esc)
                QTest::keyClick(d->E_Cidade, Qt::Key_Escape);
            else
                d->close();
        });
        clica(f->B_Altera);
        // The question was asked and answered: nothing is left in the script.
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_FALSE(f->F_Detalhe->isVisible());
        EXPECT_EQ(Rows(QStringLiteral("SELECT CIDADE FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 1"))[0][0],
                  QString::fromUtf8(c.cidade));
    }
}

// Cancel keeps the form open with the typed text, and a later close asks again.
TEST_F(Bases, CancelKeepsTheTypedTextOnTheForm)
{
    auto* f = abreLista();
    ASSERT_TRUE(f->Q_Fornecedor->Locate(QStringLiteral("CODIGO_FORNECEDOR"), Variant(qint64(2))));
    UiScript script;
    script.ExpectModal(QStringLiteral("F_TesteFornecedor"), [&](TForm* form) {
        auto* d = static_cast<TF_TesteFornecedor*>(form);
        ativa(d);
        d->E_Razao->SetFocus();
        QTest::keyClick(d->E_Razao, Qt::Key_End);
        QTest::keyClicks(d->E_Razao, QStringLiteral(" Ltda"));
        // The close protocol runs at once: mrNone while the form stays open.
        script.ExpectMessage(QStringLiteral("Dados alterados"), mrCancel);
        clica(d->B_Sair);
        EXPECT_EQ(d->EndModalLoop(), mrNone);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->E_Razao->Text(), QStringLiteral("Agropecuária Prado Ltda"));
        script.ExpectMessage(QStringLiteral("Dados alterados"), mrYes);
        clica(d->B_Sair);
    });
    clica(f->B_Altera);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(Rows(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 2"))[0][0],
              QStringLiteral("Agropecuária Prado Ltda"));
}

// A menu item follows the button it clicks: with Imprime disabled, Ctrl+P prints nothing and the
// item shows disabled; enabled, the same keys open the listing.
TEST_F(Bases, ShortcutsOfADisabledButtonDoNothing)
{
    auto* f = abreLista();
    for (const bool ligado : {false, true}) {
        SCOPED_TRACE(ligado);
        f->B_Print->SetEnabled(ligado);
        EXPECT_EQ(f->Imprime1->Usable(), ligado);
        UiScript script;
        bool previa = false;
        if (ligado)
            script.ExpectModal(QStringLiteral("QRPreview"), [&](TForm* p) {
                previa = true;
                p->Close();
            });
        f->DBGrid1->setFocus();
        QTest::keyClick(f->DBGrid1, Qt::Key_P, Qt::ControlModifier);
        // The item clicked from code is refused the same way.
        if (!ligado)
            f->Imprime1->Click();
        EXPECT_EQ(previa, ligado);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The base leaves B_Novo to the derived form; a form that binds none answers that the action has
// no routine (the program's fault) instead of doing nothing, by the button and by its menu item.
TEST_F(Bases, AnActionLeftUnboundIsToldAsTheProgramsFault)
{
    struct SemNovo : TF_EntryGrid2 {
        SemNovo() : TF_EntryGrid2(nullptr) { setObjectName(QStringLiteral("F_SemNovo")); }
    };
    std::unique_ptr<SemNovo> f(CreateForm<SemNovo>());
    // As a person reaches them: the button pressed, the item's shortcut, the item in the menu.
    f->B_Novo->click();
    EXPECT_TRUE(f->PopupMenu1->IsShortCut(TextToShortCut(QStringLiteral("Ins"))));
    std::unique_ptr<QMenu> menu(f->PopupMenu1->BuildMenu(nullptr));
    const int antes = erros.size();
    // "Permissões" has no action of its own on the list's menu: choosing it shows nothing.
    int permissoes = 0;
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("Permissões"))
            a->trigger(), ++permissoes;
    EXPECT_EQ(permissoes, 1);
    EXPECT_EQ(erros.size(), antes) << erros.join('\n').toStdString();
    EXPECT_EQ(erros, QStringList(2, QStringLiteral("Erro interno do módulo: esta ação não tem rotina ligada no formulário.")));
    // Code that clicks the button gets nothing done, and buttons the base handles keep their
    // own action: Sair closes.
    erros.clear();
    f->B_Novo->Click();
    f->B_Sair->click();
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(Bases, DeleteAsksThenRemovesTheRow)
{
    auto* f = abreLista();
    ASSERT_TRUE(f->Q_Fornecedor->Locate(QStringLiteral("CODIGO_FORNECEDOR"), Variant(3)));
    UiScript script;
    script.ExpectMessage(QStringLiteral("Deseja excluir registro?"), mrNo);
    clica(f->B_Exclui);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.FORNECEDOR"))[0][0], QStringLiteral("3"));
    script.ExpectMessage(QStringLiteral("Deseja excluir registro?"), mrYes);
    clica(f->B_Exclui);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 3"))[0][0], QStringLiteral("0"));
    EXPECT_EQ(f->Q_Fornecedor->RecordCount(), 2);
    EXPECT_FALSE(f->Q_Fornecedor->UpdatesPending());

    direitos(0, 0, 1);
    browse.reset();
    f = abreLista();
    EXPECT_FALSE(f->B_Exclui->Enabled());
    EXPECT_FALSE(f->Exclui1->Enabled());
}

TEST_F(Bases, FilterThenSortByAColumnTitle)
{
    auto* f = abreLista();
    const QString base = f->GetSQLPrincipal();
    UiScript script;
    script.ExpectModal(QStringLiteral("F_FiltroGlobal"), [&](TForm* form) {
        auto* dlg = static_cast<TF_FiltroGlobal*>(form);
        // The fields read as the grid's column titles; the condition still names the field.
        EXPECT_EQ(dlg->ListFieldWhere->Items(),
                  (QStringList{QStringLiteral("Cidade"), QStringLiteral("Código"), QStringLiteral("Razão social")}));
        EXPECT_EQ(dlg->ListFieldOrder->Items(), dlg->ListFieldWhere->Items());
        dlg->ListFieldWhere->SetItemIndex(dlg->ListFieldWhere->Items().indexOf(QStringLiteral("Cidade")));
        clica(dlg->SpeedButton11);  // Contendo
        clica(dlg->SpeedButton8);   // OU
        clica(dlg->SpeedButton3);   // =
        EXPECT_TRUE(SaveScreenshot(dlg, shot(QStringLiteral("bases_filter_dialog.png"))));
        clica(dlg->B_OK);
    });
    script.ExpectInput(QString(), QStringLiteral("Goi"));
    script.ExpectInput(QString(), QStringLiteral("Campo Grande"));
    clica(f->B_Filtro);
    const QString filtrado = QStringLiteral("SELECT * FROM ( ") + base +
                             QStringLiteral(") X where ( \"CIDADE\" like '%Goi%' OR  \"CIDADE\" = 'Campo Grande')");
    EXPECT_EQ(f->Q_Fornecedor->SQL().Text().trimmed(), filtrado);
    EXPECT_EQ(nomes(f->Q_Fornecedor), (QStringList{QStringLiteral("Frigorífico Silva"), QStringLiteral("Transportes Ávila")}));
    EXPECT_EQ(f->GetCriterioFiltro(), QStringLiteral(" \"CIDADE\" like '%Goi%' OR  \"CIDADE\" = 'Campo Grande'"));

    TColumn* razao = f->DBGrid1->Columns(1);
    f->OnCliqueTitulo(razao);
    EXPECT_EQ(f->Q_Fornecedor->SQL().Text().trimmed().toStdString(),
              (QStringLiteral("SELECT * FROM (") + filtrado +
                  QStringLiteral("\r\n) X\r\n/* Clausula ORDER BY */\r\nORDER BY \"RAZAO_SOCIAL\" ASC /* ORDER ASC */")).toStdString());
    EXPECT_EQ(nomes(f->Q_Fornecedor), (QStringList{QStringLiteral("Frigorífico Silva"), QStringLiteral("Transportes Ávila")}));
    f->OnCliqueTitulo(razao);
    EXPECT_TRUE(f->Q_Fornecedor->SQL().Text().trimmed().endsWith(
        QStringLiteral(") X\r\n/* Clausula ORDER BY */\r\nORDER BY \"RAZAO_SOCIAL\" DESC /* ORDER DESC */")));
    EXPECT_EQ(f->Q_Fornecedor->SQL().Text().count(QStringLiteral("ORDER BY \"")), 1);
    EXPECT_EQ(nomes(f->Q_Fornecedor), (QStringList{QStringLiteral("Transportes Ávila"), QStringLiteral("Frigorífico Silva")}));
    EXPECT_EQ(f->ULTIMO_ORDER_BY_Filtro, QStringLiteral("\"RAZAO_SOCIAL\""));
    EXPECT_TRUE(SaveScreenshot(f, shot(QStringLiteral("bases_browse_form.png"))));
}

TEST_F(Bases, FreeConditionAcceptsOnlyTheListsFieldsOperatorsAndLiterals)
{
    const QStringList campos = {QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CIDADE")};
    const QStringList aceitos = {
        QStringLiteral("\"CIDADE\" like '%i%' OR CODIGO_FORNECEDOR >= 2"),
        QStringLiteral("( \"RAZAO_SOCIAL\" = 'D''AVILA' ) AND NOT CIDADE IS NULL"),
        QStringLiteral("CODIGO_FORNECEDOR BETWEEN 1 AND 3 AND CODIGO_FORNECEDOR IN (1, 2)"),
        QStringLiteral("UPPER(CIDADE) <> 'X; DROP TABLE'"),
    };
    for (const QString& c : aceitos)
        EXPECT_NO_THROW(ValidaCondicaoFiltro(c, campos)) << c.toStdString();
    const QStringList recusados = {
        QStringLiteral("1 = 1; DELETE FROM KORVEL_MAT.FORNECEDOR"),
        QStringLiteral("CIDADE = 'A' -- resto"),
        QStringLiteral("CIDADE = 'A' /* x */"),
        QStringLiteral("CODIGO_FORNECEDOR IN (SELECT CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR)"),
        QStringLiteral("\"SENHA\" = 'x'"),
        QStringLiteral("CIDADE = 'A') UNION (SELECT 1"),
        QStringLiteral("CIDADE = 'sem fim"),
        QStringLiteral("SYS_CONTEXT('USERENV','DB_NAME') = 'X'"),
    };
    for (const QString& c : recusados)
        EXPECT_THROW(ValidaCondicaoFiltro(c, campos), Exception) << c.toStdString();

    // In the dialog, a refused condition is reported and the list stays as it was.
    auto* f = abreLista();
    const QString antes = f->Q_Fornecedor->SQL().Text();
    UiScript script;
    script.ExpectModal(QStringLiteral("F_FiltroGlobal"), [&](TForm* form) {
        auto* dlg = static_cast<TF_FiltroGlobal*>(form);
        dlg->MemoWhere->SetText(QStringLiteral("1 = 1; DELETE FROM KORVEL_MAT.FORNECEDOR"));
        clica(dlg->B_OK);
        EXPECT_EQ(erros.size(), 1);
        EXPECT_TRUE(erros.value(0).startsWith(QStringLiteral("Critério de seleção não permitido: ;"))) << erros.value(0).toStdString();
        clica(dlg->B_Cancela);
    });
    clica(f->B_Filtro);
    EXPECT_EQ(f->Q_Fornecedor->SQL().Text(), antes);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.FORNECEDOR"))[0][0], QStringLiteral("3"));
}

TEST_F(Bases, SearchFormReturnsTheChosenValueAndNullOnCancel)
{
    CriaPesquisasGlobais(nullptr);
    struct Libera {
        ~Libera() { LiberaPesquisasGlobais(); }
    } libera;
    ASSERT_NE(F_PesquisaGlobal2, nullptr);
    TF_PesquisaGlobal5* pesquisa = F_PesquisaGlobal5;
    ASSERT_NE(pesquisa, nullptr);
    const QString sql = QStringLiteral("SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL, CIDADE FROM KORVEL_MAT.FORNECEDOR");
    Variant result(99);
    UiScript script;
    // A single hit closes with OK by itself.
    script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [&](TForm* form) {
        auto* p = static_cast<TF_PesquisaGlobal5*>(form);
        EXPECT_EQ(p->CB_Campos->Text(), QStringLiteral("RAZAO_SOCIAL"));
        EXPECT_EQ(p->CB_Operador->Text(), QStringLiteral("Contendo"));
        EXPECT_EQ(p->Query->RecordCount(), 3);
        EXPECT_TRUE(SaveScreenshot(p, shot(QStringLiteral("bases_search_form.png"))));
        p->E_Pesquisa->SetText(QStringLiteral("prado"));
        clica(p->B_Localiza);
    });
    pesquisa->Open(sql, 1, result, QStringLiteral("RAZAO_SOCIAL"), pgWordSearch, Variant(3), Variant(2));
    EXPECT_EQ(result.AsInteger(), 2);
    EXPECT_FALSE(pesquisa->Query->Active());

    // "Idêntico" compares the column as it is: the lower-case text finds nothing, two rows stay.
    script.ExpectModal(QStringLiteral("F_PesquisaGlobal5"), [&](TForm* form) {
        auto* p = static_cast<TF_PesquisaGlobal5*>(form);
        p->RB_Identico->SetChecked(true);
        p->E_Pesquisa->SetText(QStringLiteral("PRADO"));
        clica(p->B_Localiza);
        EXPECT_EQ(p->Query->RecordCount(), 0);
        p->E_Pesquisa->SetText(QStringLiteral("il"));
        clica(p->B_Localiza);
        EXPECT_EQ(p->Query->RecordCount(), 2);
        EXPECT_TRUE(p->Query->SQL().Text().contains(QStringLiteral("WHERE \"RAZAO_SOCIAL\" LIKE :pValor")));
        clica(p->B_Cancela);
    });
    pesquisa->Open(sql, 1, result, QString(), pgWordSearch, Variant(3), Variant(2));
    EXPECT_TRUE(result.IsNull());
}

// A double click on a row of the grid chooses that row, as OK does: the mouse lands on the
// grid's viewport, where the clerk sees the rows.
TEST_F(Bases, SearchFormsChooseTheRowDoubleClicked)
{
    CriaPesquisasGlobais(nullptr);
    struct Libera {
        ~Libera() { LiberaPesquisasGlobais(); }
    } libera;
    const QString sql = QStringLiteral("SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL, CIDADE FROM KORVEL_MAT.FORNECEDOR ORDER BY CODIGO_FORNECEDOR");
    for (TF_PesquisaBase* pesquisa : {static_cast<TF_PesquisaBase*>(F_PesquisaGlobal5), static_cast<TF_PesquisaBase*>(F_PesquisaGlobal2)}) {
        ASSERT_NE(pesquisa, nullptr);
        SCOPED_TRACE(pesquisa->objectName().toStdString());
        Variant result(99);
        UiScript script;
        script.ExpectModal(pesquisa->objectName(), [&](TForm* form) {
            auto* p = static_cast<TF_PesquisaBase*>(form);
            ASSERT_EQ(p->Query->RecordCount(), 3);
            QTableView* grade = p->DBGrid1;
            const QRect linha = grade->visualRect(grade->model()->index(1, 1));
            ASSERT_TRUE(linha.isValid());
            QTest::mouseClick(grade->viewport(), Qt::LeftButton, {}, linha.center());
            QTest::mouseDClick(grade->viewport(), Qt::LeftButton, {}, linha.center());
        });
        if (pesquisa == F_PesquisaGlobal5)
            F_PesquisaGlobal5->Open(sql, 1, result, QString(), pgWordSearch, Variant(3), Variant(2));
        else
            F_PesquisaGlobal2->Open(sql, 1, result, pgWordSearch, Variant(3), Variant(2));
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(result.AsInteger(), 2) << "the second supplier, double clicked";
    }
}

} // namespace

namespace {

TEST_F(Bases, WordSearchNarrowsTheCallersQueryAndTitleClicksToggleTheOrder)
{
    CriaPesquisasGlobais(nullptr);
    struct Libera {
        ~Libera() { LiberaPesquisasGlobais(); }
    } libera;
    TF_PesquisaGlobal* p = F_PesquisaGlobal;
    p->Query->SQL().Clear();
    p->Query->SQL().Add(QStringLiteral("SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL FROM KORVEL_MAT.FORNECEDOR"));
    p->Query->SQL().Add(QStringLiteral("WHERE UPPER(RAZAO_SOCIAL) LIKE :WordSearch"));
    p->ResultField = 2;
    p->WordSearch = true;
    Variant result;
    UiScript script;
    script.ExpectModal(QStringLiteral("F_PesquisaGlobal"), [&](TForm*) {
        EXPECT_EQ(p->Query->ParamByName(QStringLiteral("WordSearch"))->AsString(), QStringLiteral("%%"));
        EXPECT_EQ(p->Query->RecordCount(), 3);
        p->E_Pesquisa->SetText(QStringLiteral(" s "));
        clica(p->B_Pesquisa);
        EXPECT_EQ(p->Query->ParamByName(QStringLiteral("WordSearch"))->AsString(), QStringLiteral("%S%"));
        EXPECT_EQ(p->Query->RecordCount(), 2);
        TColumn* nome = p->DBGrid1->Columns(1);
        p->DBGrid1TitleClick(nome);
        EXPECT_TRUE(p->Query->SQL().Text().contains(QStringLiteral(" order by \"RAZAO_SOCIAL\" ASC /* ORDER ASC */")));
        EXPECT_EQ(nomes(p->Query), (QStringList{QStringLiteral("Frigorífico Silva"), QStringLiteral("Transportes Ávila")}));
        // The grid rebuilds its columns when the query reopens: the title clicked is the new one.
        p->DBGrid1TitleClick(p->DBGrid1->Columns(1));
        EXPECT_TRUE(p->Query->SQL().Text().contains(QStringLiteral(" order by \"RAZAO_SOCIAL\" DESC /* ORDER DESC */")));
        EXPECT_EQ(p->Query->ParamByName(QStringLiteral("WordSearch"))->AsString(), QStringLiteral("%S%"));
        EXPECT_EQ(nomes(p->Query), (QStringList{QStringLiteral("Transportes Ávila"), QStringLiteral("Frigorífico Silva")}));
        clica(p->B_OK);
    });
    p->Open(result);
    EXPECT_EQ(result.AsString(), QStringLiteral("Transportes Ávila"));
    EXPECT_EQ(p->GetResults(1).AsInteger(), 3);
    EXPECT_FALSE(p->Query->Active());
}

} // namespace
