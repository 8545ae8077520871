// The newer generation: a supplier list on the newer browse base and its record form on the newer
// record-edit base, driven as a clerk would; the criteria filter; the multi-select search form.
#include "bases_fixture.h"

#include "framework/bases/C_Consult_Form5.h"
#include "framework/bases/C_DetailGrid5.h"
#include "framework/bases/C_EntryGrid5.h"
#include "framework/bases/C_FiltroGlobal2.h"
#include "framework/bases/U_PesquisaGlobal.h"
#include "framework/bases/U_PesquisaGlobal5.h"
#include "framework/bases/U_PesquisaGlobal5Report.h"
#include "framework/bases/data_controls.h"
#include "framework/core/U_Datamodule_Library.h"
#include "module/U_Modulo.h"
#include "platform/core/tstrings.h"
#include "platform/lang/silang.h"
#include "platform/report/preview.h"
#include "platform/ui/cxgrid_db.h"

#include <QProcess>

using namespace korvel;
using namespace korvel::framework;
using namespace korvel::ui;

namespace {

// The record form: code, name and city of one supplier, and a grid the read-only view locks.
class TF_TesteFornecedor5 : public TF_DetailGrid5 {
public:
    // The controls are bound to the data source passed in, which is the list's own, so the form
    // edits the list's current row and not a copy.
    TF_TesteFornecedor5(QWidget* owner, TDataSource* ds) : TF_DetailGrid5(owner)
    {
        // The tests find the modal form by this name, so it must match the one given to
        // ExpectModal.
        setObjectName(QStringLiteral("F_TesteFornecedor5"));
        SetCaption(QStringLiteral("Fornecedor"));
        SetClientSize(460, 270);
        const korvel::test::CamposFornecedor c = korvel::test::criaCamposFornecedor(this, ds, 70);
        E_Codigo = c.E_Codigo;
        E_Razao = c.E_Razao;
        E_Cidade = c.E_Cidade;
        DBGrid_Contatos = c.DBGrid_Contatos;
        // The form definition's active control becomes the first field.
        SetActiveControl(E_Codigo);
        // Counts how often the city field is left, so a test can tell a handler that ran twice
        // from one that ran once.
        E_Cidade->OnExit = [this](QObject*) { ++saidasCidade; };
    }
    TDBEdit* E_Codigo;
    TDBEdit* E_Razao;
    TDBEdit* E_Cidade;
    TDBGrid* DBGrid_Contatos;
    int saidasCidade = 0;
};

// The list: suppliers in a grid; new, change and delete go to the record form.
class TF_TesteFornecedores5 : public TF_EntryGrid5 {
public:
    // Wires the list the way a real one would be: statement and update object first, then the grid
    // on the base's data source, then the record form and the buttons that call it.
    TF_TesteFornecedores5() : TF_EntryGrid5(nullptr)
    {
        setObjectName(QStringLiteral("F_TesteFornecedores5"));
        SetCaption(QStringLiteral("Fornecedores"));
        korvel::test::preparaListaFornecedores(MainTable, UPD_MainTable);
        DBGrid1 = korvel::test::criaGradeFornecedores(this, DS_MainTable);
        // The sort is the base's; the grid only hands over the clicked column.
        DBGrid1->OnTitleClick = [this](TColumn* c) { CliqueTitulo(c); };
        // Runs once the grid exists, so the grid is part of the layout.
        AlignControls();
        // The base class works through its own Grid pointer, which must be given the grid created
        // here.
        Grid = DBGrid1;
        // Owned by the list, so it is destroyed with it. Sharing DS_MainTable is what lets a new
        // or changed record show in the list without a reload.
        F_Detalhe = new TF_TesteFornecedor5(this, DS_MainTable);
        // Called by hand because plain new runs only the constructors. It comes after
        // construction, when the derived form's fields and controls are set.
        F_Detalhe->AfterConstruction();
        B_Novo->OnClick = [this](QObject*) { F_Detalhe->NovoRegistro(MainTable); };
        B_Altera->OnClick = [this](QObject*) { F_Detalhe->AlteraRegistro(MainTable); };
        B_Exclui->OnClick = [this](QObject*) {
            // In and out parameter: as the question is asked here, the starting value is replaced
            // by the user's answer, and the handler does not need it afterwards.
            int retorno = 0;
            F_Detalhe->ExcluiRegistro(MainTable, true, retorno);
        };
    }
    TDBGrid* DBGrid1;
    TF_TesteFornecedor5* F_Detalhe;
};

// The inherited fixture opens the list and types or clicks in it; the tests seed no suppliers
// themselves and count on three being there.
class Bases5 : public korvel::test::ListaFixture<TF_TesteFornecedores5> {
protected:
    // The statement as separate lines, because the filter and the sorts add and replace whole
    // lines.
    static QStringList linhas(TQuery* q) { return q->SQL().Lines(); }
};

// The two lines the list's statement starts with. Expected statements are written as this plus the
// lines that a filter or a sort adds.
const QStringList base = {QStringLiteral("SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL, CIDADE"), QStringLiteral("  FROM KORVEL_MAT.FORNECEDOR")};

// The whole path of a new record: the list's button, insert state, typing, save, and back to a
// list that already shows it.
TEST_F(Bases5, NewSupplierIsSavedAndTheLeaveFieldHandlerRunsOnce)
{
    auto* f = abreLista();
    EXPECT_TRUE(U_Rotinas_BD::LogAuditoriaAtivo);
    EXPECT_EQ(f->F_Detalhe->FirstTabField, f->F_Detalhe->E_Codigo);
    UiScript script;
    // The script has to be queued before the click, because the click does not return until the
    // modal form has closed; the lambda runs while the form is open.
    script.ExpectModal(QStringLiteral("F_TesteFornecedor5"), [&](TForm* form) {
        auto* d = static_cast<TF_TesteFornecedor5*>(form);
        // The dataset is in insert state before anything is typed, so NovoRegistro starts the
        // record and not the first keystroke.
        EXPECT_EQ(d->MainTable->State(), dsInsert);
        EXPECT_EQ(d->ActiveControl(), d->E_Codigo);
        digita(d->E_Codigo, QStringLiteral("10"));
        digita(d->E_Razao, QStringLiteral("Laticínios Moura"));
        digita(d->E_Cidade, QStringLiteral("Rio Verde"));
        EXPECT_TRUE(SaveScreenshot(d, shot(QStringLiteral("bases5_record_form.png"))));
        clica(d->B_Grava);
    });
    clica(f->B_Novo);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    const auto rows = Rows(QStringLiteral("SELECT RAZAO_SOCIAL, CIDADE FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 10"));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0], QStringLiteral("Laticínios Moura"));
    EXPECT_EQ(rows[0][1], QStringLiteral("Rio Verde"));
    // The city is typed last, so saving is what takes the user out of the field. One count means
    // the save neither skipped the leave handler nor ran it again.
    EXPECT_EQ(f->F_Detalhe->saidasCidade, 1);
    EXPECT_EQ(f->MainTable->State(), dsBrowse);
    // Nothing is left in the update cache, and the list went from three rows to four without being
    // reopened.
    EXPECT_FALSE(f->MainTable->UpdatesPending());
    EXPECT_EQ(f->MainTable->RecordCount(), 4);
    EXPECT_TRUE(SaveScreenshot(f, shot(QStringLiteral("bases5_browse_form.png"))));
}

// Each case needs a new list, since the buttons are checked as they stand on opening.
TEST_F(Bases5, ButtonsFollowTheRightsAndTheListsRows)
{
    struct Caso {
        bool vazia;
        // A value of 1 denies the right, so 0 and 0 is a user who may do everything.
        int noInsert, noDelete;
        bool novo, altera, exclui, imprime;
    };
    // The right to insert alone decides the new button, while an empty list turns off change,
    // delete and print whatever the rights. The empty cases must stay last: the rows they delete
    // are not put back.
    const Caso casos[] = {
        {false, 0, 0, true, true, true, true},
        {false, 0, 1, true, true, false, true},
        {false, 1, 0, false, true, true, true},
        {true, 0, 0, true, false, false, false},
        {true, 1, 0, false, false, false, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "vazia " << c.vazia << " NO_INSERT " << c.noInsert << " NO_DELETE " << c.noDelete);
        if (c.vazia) {
            run("DELETE FROM KORVEL_MAT.FORNECEDOR");
            run("COMMIT");
        }
        // The arguments are no-insert, no-update and no-delete, in that order, and they are set
        // before the list opens.
        direitos(c.noInsert, 0, c.noDelete);
        auto* f = abreLista();
        EXPECT_EQ(f->B_Novo->Enabled(), c.novo);
        EXPECT_EQ(f->B_Altera->Enabled(), c.altera);
        EXPECT_EQ(f->B_Exclui->Enabled(), c.exclui);
        EXPECT_EQ(f->B_Print->Enabled(), c.imprime);
        // The menu entries must follow their buttons, or a denied action could still be reached
        // through the menu.
        EXPECT_EQ(f->Novo1->Enabled(), c.novo);
        EXPECT_EQ(f->Altera1->Enabled(), c.altera);
        EXPECT_EQ(f->Exclui1->Enabled(), c.exclui);
        EXPECT_EQ(f->Imprime1->Enabled(), c.imprime);
        EXPECT_EQ(f->B_Altera->Caption(), QStringLiteral("&Altera"));
        EXPECT_FALSE(f->B_Pesquisa_Principal->Visible());
    }
}

TEST_F(Bases5, ChangeWithoutTheUpdateRightShowsTheReadOnlyViewAndTheNextNewRecordRestoresIt)
{
    direitos(0, 1, 0);
    auto* f = abreLista();
    auto* d = f->F_Detalhe;
    // Starts the grid writable, so the lock of the read-only view is a real change and there is
    // something to restore later.
    d->DBGrid_Contatos->SetReadOnly(false);
    UiScript script;
    script.ExpectModal(QStringLiteral("F_TesteFornecedor5"), [&](TForm* form) {
        ativa(form);
        korvel::test::verificaVistaSomenteLeitura(d, true);
        // The typed name must go nowhere: the checks after the click look for the old one both in
        // the table and in the list's dataset.
        digita(d->E_Razao, QStringLiteral("Nome trocado"));
        clica(d->B_Sair);  // nothing is asked: nothing can be saved
    });
    clica(f->B_Altera);
    EXPECT_EQ(Rows(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 1"))[0][0],
              QStringLiteral("Frigorífico Silva"));
    EXPECT_EQ(f->MainTable->State(), dsBrowse);
    EXPECT_EQ(f->MainTable->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->AsString(), QStringLiteral("Frigorífico Silva"));

    // The rights change while the same list stays open, so the record form must read them each
    // time it is shown.
    direitos(0, 0, 0);
    script.ExpectModal(QStringLiteral("F_TesteFornecedor5"), [&](TForm*) {
        korvel::test::verificaVistaSomenteLeitura(d, false);
        clica(d->B_Sair);
    });
    // The new record uses the same form object that was just locked, so the locks have to be
    // undone before it is shown.
    clica(f->B_Novo);
    // No control state is left stored, so a later read-only view starts from the real states and
    // not from locked ones.
    EXPECT_EQ(d->SavedObjectsCount, 0);
    // Leaving an untouched new record drops the inserted row and asks nothing; a question would
    // need an entry in the script.
    EXPECT_EQ(f->MainTable->RecordCount(), 3);

    // Consulting gives each of the four controls back the state it had before.
    korvel::test::verificaConsulta(d, f->MainTable, true);
}

TEST_F(Bases5, FailingSaveRollsBackKeepsTheTypedValuesAndAsksInTheActiveLanguage)
{
    // Chosen before the list is created, so its captions are translated as it opens. The save
    // button's caption is expected to stay the same in this language.
    U_Datamodule_Library::DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(3);
    auto* f = abreLista();
    EXPECT_EQ(f->B_Novo->Caption(), QStringLiteral("&New"));
    EXPECT_EQ(f->B_Localiza->Caption(), QStringLiteral("&Find"));
    EXPECT_EQ(f->F_Detalhe->B_Sair->Caption(), QStringLiteral("E&xit"));
    EXPECT_EQ(f->F_Detalhe->B_Grava->Caption(), QStringLiteral("&Grava"));
    UiScript script;
    script.ExpectModal(QStringLiteral("F_TesteFornecedor5"), [&](TForm* form) {
        auto* d = static_cast<TF_TesteFornecedor5*>(form);
        digita(d->E_Codigo, QStringLiteral("2"));  // the code of an existing supplier
        digita(d->E_Razao, QStringLiteral("Cópia de Prado"));
        clica(d->B_Grava);
        // The database's refusal reaches the user as this one message, and the lines after it
        // check that the form is still open with the typed values.
        EXPECT_EQ(erros, QStringList{QStringLiteral("Já existe um registro com esta chave.")});
        EXPECT_TRUE(d->isVisible());
        // Either state will do, as long as the record can still be edited and saved again.
        EXPECT_TRUE(d->MainTable->State() == dsEdit || d->MainTable->State() == dsInsert);
        EXPECT_EQ(d->E_Razao->Text(), QStringLiteral("Cópia de Prado"));
        EXPECT_EQ(d->MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->AsInteger(), 2);
        // The failed save has rolled back, so no transaction stays open while the user corrects
        // the record.
        EXPECT_FALSE(d->MainTable->Database()->InTransaction());
        clica(d->B_Sair);
    });
    // Queued after the form because it is raised second, when the exit button is clicked inside
    // the form. Answering no drops the record.
    script.ExpectMessage(QStringLiteral("Do you save record?"), mrNo);
    clica(f->B_Novo);
    EXPECT_EQ(Rows(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 2"))[0][0],
              QStringLiteral("Agropecuária Prado"));
    EXPECT_EQ(contagem(), QStringLiteral("3"));
    EXPECT_EQ(f->MainTable->RecordCount(), 3);
    EXPECT_FALSE(f->MainTable->UpdatesPending());

    // The listing is titled with the translated word and the caption.
    const QString pdf = test::freshTempDir(QStringLiteral("bases5_listagem")) + QStringLiteral("/listagem.pdf");
    // The report is exported from inside the preview, while it still exists, and the modal result
    // then closes the preview.
    script.ExpectModal(QStringLiteral("QRPreview"), [&](TForm* preview) {
        static_cast<report::TQRPreviewForm*>(preview)->Viewer->Report()->ExportToPDF(pdf);
        preview->SetModalResult(mrOk);
    });
    f->B_PrintClick(nullptr);
    QProcess texto;
    // The argument "-" makes pdftotext write to standard output. The program must be on the path;
    // if it cannot start, waitForFinished returns false and the test stops there.
    texto.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(texto.waitForFinished());
    EXPECT_TRUE(QString::fromUtf8(texto.readAllStandardOutput()).contains(QStringLiteral("Report Fornecedores")));
}

// The answer travels through retorno: asked, it receives the user's reply; not asked, it brings
// the caller's decision.
TEST_F(Bases5, DeleteAsksOnlyWhenToldAndDeletesOnlyOnYes)
{
    struct Caso {
        bool pergunta;
        int retorno;
        int resposta;  // the answer to the question, when asked
        bool falhaNoCommit;
        bool apaga;
    };
    // With no question, mrYes deletes and mrNo does not. The last case says yes and then fails in
    // the commit hook, so the row has to survive.
    const Caso casos[] = {
        {true, 0, mrNo, false, false},
        {true, 0, mrYes, false, true},
        {false, mrYes, 0, false, true},
        {false, mrNo, 0, false, false},
        {false, mrYes, 0, true, false},
    };
    auto* f = abreLista();
    auto* d = f->F_Detalhe;
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << "pergunta " << c.pergunta << " retorno " << c.retorno << " falha " << c.falhaNoCommit);
        erros.clear();
        // Each case works on whichever row is now first. Two of the five cases delete, so one of
        // the three suppliers remains for the last two.
        f->MainTable->First();
        const int codigo = f->MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->AsInteger();
        const int antes = f->MainTable->RecordCount();
        // The hook is told whether the commit belongs to a deletion, and throws inside it to act
        // as a failure in the middle of the work.
        d->OnCommit = [&](bool exclusao) {
            if (c.falhaNoCommit && exclusao)
                throw Exception(QStringLiteral("Falha no gancho"));
        };
        UiScript script;
        if (c.pergunta)
            script.ExpectMessage(QStringLiteral("Deseja excluir registro?"), c.resposta);
        int retorno = c.retorno;
        try {
            d->ExcluiRegistro(f->MainTable, c.pergunta, retorno);
            // Reached only if nothing was thrown, so in the failing case getting here is itself
            // the error.
            EXPECT_FALSE(c.falhaNoCommit);
        } catch (const Exception& e) {
            EXPECT_TRUE(c.falhaNoCommit) << e.Message().toStdString();
        }
        // Without a question nothing is promised about retorno, so it is compared only when the
        // user was asked.
        if (c.pergunta) {
            EXPECT_EQ(retorno, c.resposta);
        }
        EXPECT_EQ(contagem(QStringLiteral("CODIGO_FORNECEDOR = %1").arg(codigo)), c.apaga ? QStringLiteral("0") : QStringLiteral("1"));
        // After the failed commit the row must be back in the list as well as in the table, with
        // no cached change and no open transaction.
        EXPECT_EQ(f->MainTable->RecordCount(), c.apaga ? antes - 1 : antes);
        EXPECT_FALSE(f->MainTable->UpdatesPending());
        EXPECT_FALSE(f->MainTable->Database()->InTransaction());
    }
    // The hook refers to the loop's variables, which are gone by now, so it is replaced before the
    // form can call it again.
    d->OnCommit = [](bool) {};
}

// One criterion row as a clerk fills it: connector, field, operator and values.
struct Criterio {
    // An empty text means the clerk leaves that control alone, so the new row keeps its default or
    // its null.
    QString conector, campo, operador, valor1, valor2;
};

// Picks an entry of a combo box as the user does from its list.
void escolhe(TDBComboBox* c, const QString& texto)
{
    // Choosing nothing keeps the default that the new row started with.
    if (texto.isEmpty())
        return;
    // The control takes the focus first, as it would under the mouse, which also leaves the
    // previous field.
    c->SetFocus();
    c->setCurrentIndex(int(c->Items().indexOf(texto)));
}

// The navigator inserts each new row before the current one: the last row is typed first.
void preencheCriterios(TF_FiltroGlobal2* dlg, const std::vector<Criterio>& criterios)
{
    for (auto it = criterios.rbegin(); it != criterios.rend(); ++it) {
        const Criterio& c = *it;
        QTest::mouseClick(dlg->DBNavigator1->Button(nbInsert), Qt::LeftButton);
        escolhe(dlg->DBComboBox3, c.conector);
        escolhe(dlg->DBComboBox1, c.campo);
        // The operator goes before the values because changing it clears those the new operator
        // does not use.
        escolhe(dlg->DBComboBox2, c.operador);
        if (!c.valor1.isEmpty()) {
            // Each value is typed with its own field focused, so moving on to the next control
            // leaves this one in the usual way.
            dlg->DBEdit1->SetFocus();
            dlg->DBEdit1->SetText(c.valor1);
        }
        if (!c.valor2.isEmpty()) {
            dlg->DBEdit2->SetFocus();
            dlg->DBEdit2->SetText(c.valor2);
        }
    }
}

// Follows one list through a filter, two sorts and the removal of the filter, checking at each
// step that the other part of the statement is kept.
TEST_F(Bases5, CriteriaFilterThenSortByAColumnTitleGiveTheExactStatementAndRows)
{
    auto* f = abreLista();
    UiScript script;
    script.ExpectModal(QStringLiteral("F_FiltroGlobal2"), [&](TForm* form) {
        auto* dlg = static_cast<TF_FiltroGlobal2*>(form);
        EXPECT_EQ(dlg->Q_Criterio->RecordCount(), 0);
        // The first row fills in only a value, so its connector, field and operator must come from
        // the defaults.
        preencheCriterios(dlg, {{QString(), QString(), QString(), QStringLiteral("1"), QString()},
                                {QStringLiteral("OU"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CONTENDO"), QStringLiteral("Prado"), QString()}});
        dlg->Q_Criterio->First();
        // A new row starts as "E", "IGUAL" on the list's first field.
        EXPECT_EQ(dlg->Q_Criterio->FieldByName(QStringLiteral("CONECTOR"))->AsString(), QStringLiteral("E"));
        EXPECT_EQ(dlg->Q_Criterio->FieldByName(QStringLiteral("CAMPO"))->AsString(), QStringLiteral("CODIGO_FORNECEDOR"));
        EXPECT_EQ(dlg->Q_Criterio->FieldByName(QStringLiteral("OPERADOR"))->AsString(), QStringLiteral("IGUAL"));
        EXPECT_TRUE(SaveScreenshot(dlg, shot(QStringLiteral("bases5_filter_dialog.png"))));
        clica(dlg->B_OK);
    });
    clica(f->B_Filtro);
    // The first criterion is written without its connector, although the row holds "E"; the second
    // one's "OU" becomes OR. The value 1 stays bare for a number field, and CONTENDO puts % on
    // both sides of the text.
    QStringList filtrado = base;
    filtrado << QStringLiteral("/* Clausula WHERE */") << QStringLiteral("WHERE ") << QStringLiteral("  \"CODIGO_FORNECEDOR\" = 1")
             << QStringLiteral("OR  \"RAZAO_SOCIAL\" LIKE '%Prado%'");
    EXPECT_EQ(linhas(f->MainTable), filtrado);
    EXPECT_EQ(nomes(f->MainTable), (QStringList{QStringLiteral("Frigorífico Silva"), QStringLiteral("Agropecuária Prado")}));
    // The list keeps the two criteria in its own query after the dialog has been destroyed, and
    // the next opening starts from them.
    EXPECT_EQ(f->Q_Criterio_Filtro2->RecordCount(), 2);
    EXPECT_EQ(f->F_FiltroGlobal2, nullptr);

    f->CliqueTitulo(f->DBGrid1->Columns(1));
    // The sort goes below the filter and leaves its lines untouched.
    EXPECT_EQ(linhas(f->MainTable), filtrado + (QStringList{QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"RAZAO_SOCIAL\"")}));
    EXPECT_EQ(nomes(f->MainTable), (QStringList{QStringLiteral("Agropecuária Prado"), QStringLiteral("Frigorífico Silva")}));
    // A second title replaces the earlier sort, so the expected tail has one ORDER BY line.
    f->CliqueTitulo(f->DBGrid1->Columns(2));
    const QStringList cauda = {QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"CIDADE\"")};
    EXPECT_EQ(linhas(f->MainTable), filtrado + cauda);

    // The remembered rows come back; deleting them all leaves the base statement and its sort.
    script.ExpectModal(QStringLiteral("F_FiltroGlobal2"), [&](TForm* form) {
        auto* dlg = static_cast<TF_FiltroGlobal2*>(form);
        EXPECT_EQ(dlg->Q_Criterio->RecordCount(), 2);
        EXPECT_EQ(dlg->DBComboBox1->Text(), QStringLiteral("CODIGO_FORNECEDOR"));
        // One click for each remembered row; after the first deletion the other row becomes the
        // current one.
        clica(dlg->DBNavigator1->Button(nbDelete));
        clica(dlg->DBNavigator1->Button(nbDelete));
        EXPECT_EQ(dlg->Q_Criterio->RecordCount(), 0);
        clica(dlg->B_OK);
    });
    clica(f->B_Filtro);
    // With no criteria left the WHERE lines go, marker included, while the sort by city stays.
    EXPECT_EQ(linhas(f->MainTable), base + cauda);
    EXPECT_EQ(nomes(f->MainTable), (QStringList{QStringLiteral("Transportes Ávila"), QStringLiteral("Agropecuária Prado"),
                                                QStringLiteral("Frigorífico Silva")}));
    EXPECT_EQ(f->Q_Criterio_Filtro2->RecordCount(), 0);
}

// Each case types one criterion and compares the exact line it becomes, which pins how the value
// is quoted.
TEST_F(Bases5, CriteriaValuesBecomeLiteralsOfTheirFieldsKind)
{
    struct Caso {
        Criterio criterio;
        QString linha;  // the criterion line; empty: refused with "Erro no Critério de Seleção!"
        QStringList nomes;
    };
    // Text is quoted and its inner quotes doubled, so D'AVILA becomes 'D''AVILA'. DENTRO splits at
    // the commas and quotes each piece: the value after the comma, x') OR (1=1, ends up as the
    // literal 'x'') OR (1=1' and matches no supplier. For a number field the pieces stay bare, as
    // in IN (1, 3). The blank at the end of the IS NULL line belongs to the expected text.
    const Caso casos[] = {
        {{QString(), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("IGUAL"), QStringLiteral("D'AVILA"), QString()},
         QStringLiteral("  \"RAZAO_SOCIAL\" = 'D''AVILA'"), {}},
        {{QString(), QStringLiteral("CIDADE"), QStringLiteral("INICIADO"), QStringLiteral("C"), QString()},
         QStringLiteral("  \"CIDADE\" LIKE 'C%'"), {QStringLiteral("Agropecuária Prado"), QStringLiteral("Transportes Ávila")}},
        {{QString(), QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("ENTRE"), QStringLiteral("2"), QStringLiteral("3")},
         QStringLiteral("  \"CODIGO_FORNECEDOR\" BETWEEN 2 AND 3"), {QStringLiteral("Agropecuária Prado"), QStringLiteral("Transportes Ávila")}},
        {{QString(), QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("DENTRO"), QStringLiteral("1, 3"), QString()},
         QStringLiteral("  \"CODIGO_FORNECEDOR\" IN (1, 3)"), {QStringLiteral("Frigorífico Silva"), QStringLiteral("Transportes Ávila")}},
        {{QString(), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("DENTRO"), QStringLiteral("Transportes Ávila,x') OR (1=1"), QString()},
         QStringLiteral("  \"RAZAO_SOCIAL\" IN ('Transportes Ávila', 'x'') OR (1=1')"), {QStringLiteral("Transportes Ávila")}},
        {{QString(), QStringLiteral("CIDADE"), QStringLiteral("NULO"), QString(), QString()},
         QStringLiteral("  \"CIDADE\" IS NULL "), {}},
        // A number field takes only a number: the typed text never reaches the statement.
        {{QString(), QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("IGUAL"), QStringLiteral("1 OR 1=1"), QString()}, QString(), {}},
        {{QString(), QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("MAIOR"), QStringLiteral("1; DELETE FROM KORVEL_MAT.FORNECEDOR"), QString()}, QString(), {}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.criterio.valor1.toStdString());
        erros.clear();
        // A new list for each case, so it starts from the base statement with no remembered
        // criteria.
        auto* f = abreLista();
        UiScript script;
        script.ExpectModal(QStringLiteral("F_FiltroGlobal2"), [&](TForm* form) {
            auto* dlg = static_cast<TF_FiltroGlobal2*>(form);
            preencheCriterios(dlg, {c.criterio});
            clica(dlg->B_OK);
        });
        // The refusal is raised when OK is clicked, so its message is queued behind the dialog.
        if (c.linha.isEmpty())
            script.ExpectMessage(QStringLiteral("Erro no Critério de Seleção!"), mrOk);
        clica(f->B_Filtro);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        // A refused criterion changes nothing: the statement, the rows and the remembered criteria
        // are as they were before the dialog.
        if (c.linha.isEmpty()) {
            EXPECT_EQ(linhas(f->MainTable), base);
            EXPECT_EQ(f->MainTable->RecordCount(), 3);
            EXPECT_EQ(f->Q_Criterio_Filtro2->RecordCount(), 0);
        } else {
            EXPECT_EQ(linhas(f->MainTable), base + (QStringList{QStringLiteral("/* Clausula WHERE */"), QStringLiteral("WHERE "), c.linha}));
            EXPECT_EQ(nomes(f->MainTable), c.nomes);
        }
    }
    // Counts the table itself, so the value holding a DELETE is shown to have run nowhere.
    EXPECT_EQ(contagem(), QStringLiteral("3"));
}

TEST_F(Bases5, OperatorChangesClearTheValuesItDoesNotUse)
{
    auto* f = abreLista();
    UiScript script;
    script.ExpectModal(QStringLiteral("F_FiltroGlobal2"), [&](TForm* form) {
        auto* dlg = static_cast<TF_FiltroGlobal2*>(form);
        preencheCriterios(dlg, {{QString(), QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("ENTRE"), QStringLiteral("1"), QStringLiteral("2")}});
        // ENTRE needs two values and MAIOR one, so the second is cleared and the first stays.
        escolhe(dlg->DBComboBox2, QStringLiteral("MAIOR"));
        EXPECT_TRUE(dlg->Q_Criterio->FieldByName(QStringLiteral("VALOR2"))->IsNull());
        EXPECT_EQ(dlg->Q_Criterio->FieldByName(QStringLiteral("VALOR1"))->AsString(), QStringLiteral("1"));
        // The click handler is what locks a value field that the operator does not use, so it is
        // called directly.
        dlg->DBEdit2Click(dlg->DBEdit2);
        EXPECT_TRUE(dlg->DBEdit2->ReadOnly());
        escolhe(dlg->DBComboBox2, QStringLiteral("NULO"));
        EXPECT_TRUE(dlg->Q_Criterio->FieldByName(QStringLiteral("VALOR1"))->IsNull());
        dlg->DBEdit1Click(dlg->DBEdit1);
        EXPECT_TRUE(dlg->DBEdit1->ReadOnly());
        // Cancelling throws the typed criterion away: neither the statement nor the remembered
        // rows may change.
        clica(dlg->B_Cancela);
    });
    clica(f->B_Filtro);
    EXPECT_EQ(linhas(f->MainTable), base);
    EXPECT_EQ(f->Q_Criterio_Filtro2->RecordCount(), 0);
}

// Tests the search form that the module keeps as a global. The caller fills its parameters and
// calls Open, which shows the form and returns the chosen values, or null when nothing was chosen.
class PesquisaReport : public korvel::test::BasesFixture {
protected:
    void SetUp() override
    {
        BasesFixture::SetUp();
        // One of the three suppliers becomes inactive, so the filter on active rows has something
        // to hide.
        run("UPDATE KORVEL_MAT.FORNECEDOR SET SITUACAO = 'I' WHERE CODIGO_FORNECEDOR = 3");
        run("COMMIT");
        // The module owns this form; the fixture only borrows the pointer and must not free it.
        p = F_PesquisaGlobal5Report;
    }
    // Needed before every Open, because Open resets the parameters when it ends. The result column
    // counts the first data column as 1, with or without SEL: with SEL in front, 1 gives
    // CODIGO_FORNECEDOR, and in a statement without SEL, 2 gives RAZAO_SOCIAL.
    void preenche(bool multi, const QString& sql, int resultField)
    {
        p->parametrosPesquisa.Sql = sql;
        p->parametrosPesquisa.ResultField = Variant(resultField);
        p->parametrosPesquisa.utilizaMultiplasSelecao = multi;
        p->parametrosPesquisa.DefaultOperator = Variant(1);
    }
    static QStringList lista(const std::unique_ptr<TStrings>& l) { return l ? l->Lines() : QStringList{QStringLiteral("<none>")}; }
    // Reads the marks from the current row down, so the query must be on its first row; it is put
    // back there at the end.
    QStringList sels()
    {
        QStringList out;
        for (TQuery* q = p->Query; !q->Eof(); q->Next())
            out << q->FieldByName(QStringLiteral("SEL"))->AsString();
        p->Query->First();
        return out;
    }
    // SEL starts at 0, so no row begins marked. ATIVO is 1 for situation 'A' and 0 for the others.
    const QString comAtivo = QStringLiteral(
        "SELECT 0 SEL, CODIGO_FORNECEDOR, RAZAO_SOCIAL, CIDADE, DECODE(SITUACAO, 'A', 1, 0) ATIVO FROM KORVEL_MAT.FORNECEDOR ORDER BY CODIGO_FORNECEDOR");
    TF_PesquisaGlobal5Report* p = nullptr;
};

TEST_F(PesquisaReport, MultiSelectShowsActiveRowsAndReturnsTheMarkedOnes)
{
    ASSERT_NE(p, nullptr);
    preenche(true, comAtivo, 1);
    UiScript script;
    script.ExpectModal(QStringLiteral("F_PesquisaGlobal5Report"), [&](TForm*) {
        // Shown: one search ran, with only the active rows.
        EXPECT_TRUE(p->pnlMultiplasSelecao->Visible());
        EXPECT_TRUE(p->pnlAtivos->Visible());
        EXPECT_TRUE(p->chkAtivos->Checked());
        EXPECT_FALSE(p->chkInativos->Checked());
        // SEL and ATIVO serve the form itself and are not offered as search fields.
        EXPECT_EQ(p->CB_Campos->Items(), (QStringList{QStringLiteral("CODIGO_FORNECEDOR"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CIDADE")}));
        EXPECT_EQ(p->CB_Campos->Text(), QStringLiteral("RAZAO_SOCIAL"));
        EXPECT_EQ(p->CB_Operador->Text(), QStringLiteral("Iniciado"));
        // The caller's statement is wrapped whole, its ORDER BY included. The test on ATIVO stands
        // after the ORDER BY marker, yet it still belongs to the WHERE: the marker is an SQL
        // comment and no sort follows it.
        EXPECT_EQ(p->Query->SQL().Lines(),
                  (QStringList{QStringLiteral("SELECT T.*  FROM ("), comAtivo, QStringLiteral(") T "), QStringLiteral("/* Clausula WHERE */"),
                               QStringLiteral("WHERE Upper(\"RAZAO_SOCIAL\") LIKE :pValor"), QStringLiteral("/* Clausula ORDER BY */"),
                               QStringLiteral(" AND ATIVO = 1 ")}));
        EXPECT_EQ(p->Query->RecordCount(), 2);
        EXPECT_TRUE(p->Colunas[0]->Visible());
        EXPECT_TRUE(p->Colunas[0]->Caption().isEmpty());
        EXPECT_EQ(p->Colunas[1]->FieldName(), QStringLiteral("CODIGO_FORNECEDOR"));
        EXPECT_TRUE(p->Colunas[3]->Visible());
        EXPECT_FALSE(p->Colunas[4]->Visible());
        EXPECT_FALSE(p->cxGrid1DBTableView1Ativo->Visible());
        // There is no search text yet; the next test types one and finds the button enabled.
        EXPECT_FALSE(p->B_Localiza->Enabled());

        // Both situations: the inactive supplier comes back, drawn in red.
        p->chkInativos->SetChecked(true);  // ticking runs the search
        EXPECT_EQ(p->Query->RecordCount(), 3);
        EXPECT_FALSE(p->Query->SQL().Text().contains(QStringLiteral("AND ATIVO")));
        TcxCellStyle estilo;
        // Record 2 is the inactive supplier, not focused, so it is red. Record 0 has the focus,
        // where the text is white.
        p->cxGrid1DBTableView1->OnGetContentStyle(p->cxGrid1DBTableView1, 2, p->Colunas[2], estilo);
        EXPECT_EQ(estilo.TextColor, QColor(Qt::red));
        TcxCellStyle focada;
        p->cxGrid1DBTableView1->OnGetContentStyle(p->cxGrid1DBTableView1, 0, p->Colunas[2], focada);
        EXPECT_EQ(focada.TextColor, QColor(Qt::white));
        EXPECT_TRUE(SaveScreenshot(p, shot(QStringLiteral("bases5_multiselect_search.png"))));

        p->btnSelecionarTodos->Click();
        EXPECT_EQ(sels(), (QStringList{"1", "1", "1"}));
        p->btnInverterSelecao->Click();
        EXPECT_EQ(sels(), (QStringList{"0", "0", "0"}));
        // The last reading left the query on its first row, so this moves to the second. Inverting
        // walks through the rows and must come back to where it was.
        p->Query->Next();
        p->btnInverterSelecao->Click();
        EXPECT_EQ(p->Query->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->AsInteger(), 2);
        // Clears the marks that the second inversion set on all three rows, so the double click
        // below is the only one and the result is supplier 3 alone.
        p->btnDesmarcarTodos->Click();
        // A double click marks the row it is on and acts as OK.
        p->Query->Last();
        p->cxGrid1DBTableView1->OnCellDblClick(p->cxGrid1DBTableView1, 2, p->Colunas[1]);
    });
    EXPECT_EQ(lista(p->Open()), QStringList{QStringLiteral("3")});
    EXPECT_FALSE(p->Query->Active());
    // The parameters go back to their defaults, so one caller's statement or multi-select cannot
    // leak into the next search.
    EXPECT_TRUE(p->parametrosPesquisa.Sql.isEmpty());
    EXPECT_EQ(p->parametrosPesquisa.ResultField.AsInteger(), 1);
    EXPECT_EQ(p->parametrosPesquisa.DefaultField.AsInteger(), 2);
    EXPECT_EQ(p->parametrosPesquisa.DefaultOperator.AsInteger(), 3);
    EXPECT_FALSE(p->parametrosPesquisa.utilizaMultiplasSelecao);

    // Every marked row, in row order.
    preenche(true, comAtivo, 2);
    // The inactive box was ticked in the previous showing, yet only the two active suppliers come
    // back, so the boxes return to their defaults on each opening.
    script.ExpectModal(QStringLiteral("F_PesquisaGlobal5Report"), [&](TForm*) {
        p->btnSelecionarTodos->Click();
        clica(p->B_OK);
    });
    EXPECT_EQ(lista(p->Open()), (QStringList{QStringLiteral("Frigorífico Silva"), QStringLiteral("Agropecuária Prado")}));
}

TEST_F(PesquisaReport, SingleHitNeitherSituationCancelAndErrors)
{
    // One row found: OK at once, with that row whatever its mark.
    preenche(true, comAtivo, 1);
    UiScript script;
    script.ExpectModal(QStringLiteral("F_PesquisaGlobal5Report"), [&](TForm*) {
        // Typed in lower case and still found, because the search compares in capitals.
        p->E_Pesquisa->SetText(QStringLiteral("agro"));
        EXPECT_TRUE(p->B_Localiza->Enabled());
        clica(p->B_Localiza);
    });
    EXPECT_EQ(lista(p->Open()), QStringList{QStringLiteral("2")});

    // The search that runs on showing may find one row as well: the form closes by itself.
    preenche(true, QStringLiteral("SELECT 0 SEL, CODIGO_FORNECEDOR, RAZAO_SOCIAL FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = 3"), 1);
    // The script does nothing, so the form must close on its own. This statement has no ATIVO
    // column, which is why the inactive supplier 3 can be found.
    script.ExpectModal(QStringLiteral("F_PesquisaGlobal5Report"), [&](TForm*) {});
    EXPECT_EQ(lista(p->Open()), QStringList{QStringLiteral("3")});

    // Neither situation ticked: the search is refused and the list stays.
    preenche(true, comAtivo, 1);
    script.ExpectModal(QStringLiteral("F_PesquisaGlobal5Report"), [&](TForm*) {
        const QString antes = p->Query->SQL().Text();
        // The inactive box starts unticked, so this leaves neither ticked. Changing a box runs the
        // search, which shows the message queued below and leaves the statement as it was.
        p->chkAtivos->SetChecked(false);
        EXPECT_EQ(p->Query->SQL().Text(), antes);
        clica(p->B_Cancela);
    });
    script.ExpectMessage(QStringLiteral("Informe uma das situações, \"Ativo\" ou \"Inativo\" !"), mrOk);
    EXPECT_EQ(lista(p->Open()), QStringList{QStringLiteral("<none>")});

    // Without multi-select and without an active column: the current row's result column.
    preenche(false, QStringLiteral("SELECT CODIGO_FORNECEDOR, RAZAO_SOCIAL FROM KORVEL_MAT.FORNECEDOR ORDER BY 1"), 2);
    script.ExpectModal(QStringLiteral("F_PesquisaGlobal5Report"), [&](TForm*) {
        EXPECT_FALSE(p->pnlAtivos->Visible());
        EXPECT_FALSE(p->pnlMultiplasSelecao->Visible());
        // The mark column stays hidden without multi-select, and the data columns keep their
        // positions from 1 on.
        EXPECT_FALSE(p->Colunas[0]->Visible());
        EXPECT_EQ(p->Colunas[1]->FieldName(), QStringLiteral("CODIGO_FORNECEDOR"));
        EXPECT_FALSE(p->Colunas[3]->Visible());
        EXPECT_EQ(p->Query->RecordCount(), 3);
        p->Query->Last();
        // Enter on the grid acts as OK.
        p->cxGrid1->SetFocus();
        // The key goes to the table inside the grid, the widget that receives the keyboard, and
        // not to the grid around it.
        QTest::keyClick(p->cxGrid1->Table(), Qt::Key_Return);
    });
    EXPECT_EQ(lista(p->Open()), QStringList{QStringLiteral("Transportes Ávila")});

    // A statement the database rejects is swallowed: nothing comes back, the parameters reset.
    preenche(true, QStringLiteral("SELECT * FROM KORVEL_MAT.NAO_EXISTE"), 1);
    // No modal is queued here, because the search is expected to fail without showing the form.
    EXPECT_EQ(lista(p->Open()), QStringList{QStringLiteral("<none>")});
    EXPECT_TRUE(p->parametrosPesquisa.Sql.isEmpty());
    EXPECT_FALSE(p->parametrosPesquisa.utilizaMultiplasSelecao);
}

// The module's end has two steps: LibExit frees two of the search forms and clears their pointers,
// and FinalizaModulo frees the third. After that p no longer points to a form and must not be
// used.
TEST_F(PesquisaReport, LibExitLeavesTheMultiSelectSearchUntilTheModuleUnloads)
{
    ASSERT_NE(F_PesquisaGlobal, nullptr);
    ASSERT_NE(F_PesquisaGlobal5, nullptr);
    U_Modulo::LibExit();
    EXPECT_EQ(F_PesquisaGlobal, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5, nullptr);
    EXPECT_EQ(F_PesquisaGlobal5Report, p);
    U_Modulo::FinalizaModulo();
    EXPECT_EQ(F_PesquisaGlobal5Report, nullptr);
}

} // namespace

namespace {

// The newer forms' title-click sorts rewrite the statement's last lines, each by its own rule.
TEST_F(Bases5, TitleClickSortsWriteTheirLinesAfterTheMarkers)
{
    // Chooses which form's title click is run; the three write their lines differently on the same
    // statement.
    enum Forma { Lista, Detalhe, Consulta };
    struct Caso {
        Forma forma;
        QStringList sql;
        QStringList cauda;  // the lines after the statement's first two
    };
    const QString w = QStringLiteral("/* Clausula WHERE */"), o = QStringLiteral("/* Clausula ORDER BY */");
    const QString ordem = QStringLiteral("ORDER BY \"CIDADE\"");
    // Take the detail form on a statement that already ends with the WHERE marker: it adds another
    // one, giving two WHERE markers, then the ORDER BY marker and the sort. The browse form, given
    // the same statement, gives one.
    const Caso casos[] = {
        // No markers: the WHERE marker line comes before the ORDER BY lines.
        {Lista, base, {w, o, ordem}},
        {Detalhe, base, {w, o, ordem}},
        {Consulta, base, {w, o, ordem}},
        // A WHERE marker and no ORDER BY marker: only the browse form leaves the WHERE marker alone.
        {Lista, base + QStringList{w}, {w, o, ordem}},
        {Detalhe, base + QStringList{w}, {w, w, o, ordem}},
        // An earlier sort is replaced.
        {Consulta, base + QStringList{w, o, QStringLiteral("ORDER BY \"RAZAO_SOCIAL\"")}, {w, o, ordem}},
        // The browse form adds its WHERE marker to a statement that has none; the detail form does not.
        {Lista, base + QStringList{o, QStringLiteral("ORDER BY \"RAZAO_SOCIAL\"")}, {w, o, ordem}},
        {Detalhe, base + QStringList{o, QStringLiteral("ORDER BY \"RAZAO_SOCIAL\"")}, {o, ordem}},
    };
    auto* lista = abreLista();
    // Not tied to the list in any way: it finds the query to sort through the column that was
    // clicked.
    TF_Consult_Form5 consulta;
    for (const Caso& c : casos) {
        SCOPED_TRACE(testing::Message() << int(c.forma) << " " << c.sql.join(" / ").toStdString());
        // Closed before its text is replaced and reopened after, so that the sort starts from a
        // running query on the case's statement.
        lista->MainTable->Close();
        lista->MainTable->SQL().SetText(c.sql.join(QLatin1Char('\n')));
        lista->MainTable->Open();
        // Fetched again for each case, after the query has been reopened.
        TColumn* cidade = lista->DBGrid1->Columns(2);
        if (c.forma == Lista)
            lista->CliqueTitulo(cidade);
        else if (c.forma == Detalhe)
            lista->F_Detalhe->CliqueTitulo(cidade);
        else
            consulta.CliqueTitulo(cidade);
        EXPECT_EQ(linhas(lista->MainTable), base + c.cauda);
        // The first row shows that the rewritten statement was also run. With no rows, value(0)
        // gives an empty text and the check fails without a crash.
        EXPECT_EQ(nomes(lista->MainTable).value(0), QStringLiteral("Transportes Ávila"));
    }
}

TEST_F(Bases5, TitleClickOnATableViewTogglesTheDirection)
{
    auto* f = abreLista();
    // Built by hand, because this list has only the older kind of grid, and bound to the same data
    // source, so the sort acts on the list's query.
    auto* view = new TcxGridDBTableView(f, QStringLiteral("cxGridFornecedoresTV"));
    view->DataController()->SetDataSource(f->DS_MainTable);
    TcxGridColumn* razao = view->CreateColumn(QStringLiteral("cxGridFornecedoresTVRAZAO_SOCIAL"));
    razao->SetFieldName(QStringLiteral("RAZAO_SOCIAL"));
    // Each click replaces the previous sort line and turns the direction round: ascending,
    // descending, ascending again.
    const QStringList esperado[] = {
        base + QStringList{QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"RAZAO_SOCIAL\" ASC")},
        base + QStringList{QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"RAZAO_SOCIAL\" DESC")},
        base + QStringList{QStringLiteral("/* Clausula WHERE */"), QStringLiteral("/* Clausula ORDER BY */"), QStringLiteral("ORDER BY \"RAZAO_SOCIAL\" ASC")},
    };
    for (const QStringList& e : esperado) {
        f->CliqueTituloCxGrid(view, razao);
        EXPECT_EQ(linhas(f->MainTable), e);
    }
    // The third click ended on ascending, so the first name in the alphabet is back on top.
    EXPECT_EQ(nomes(f->MainTable).value(0), QStringLiteral("Agropecuária Prado"));
}

} // namespace

namespace {

TEST_F(Bases5, CriterionLiteralsFollowTheFieldsKind)
{
    // A single row from DUAL gives one field of each kind, text, number and date, without
    // depending on a table.
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT 'X' TEXTO, 1 NUMERO, TRUNC(SYSDATE) DATA FROM DUAL"));
    q.Open();
    struct Caso {
        QString campo, valor, literal;  // literal empty: refused
        bool mensagem;                  // the invalid date's message
    };
    // A decimal comma becomes a point, so 12,5 is written 12.5. A number followed by anything
    // else, such as 3), is refused silently, while 31/02/2024 looks like a date but is no real day
    // and also shows a message.
    const Caso casos[] = {
        {QStringLiteral("TEXTO"), QStringLiteral("D'AVILA"), QStringLiteral("'D''AVILA'"), false},
        {QStringLiteral("TEXTO"), QStringLiteral("x' OR '1'='1"), QStringLiteral("'x'' OR ''1''=''1'"), false},
        {QStringLiteral("NUMERO"), QStringLiteral("12,5"), QStringLiteral("12.5"), false},
        {QStringLiteral("NUMERO"), QStringLiteral("-3"), QStringLiteral("-3"), false},
        {QStringLiteral("NUMERO"), QStringLiteral("3)"), QString(), false},
        {QStringLiteral("DATA"), QStringLiteral("05/03/2024"), QStringLiteral("TO_DATE('05/03/2024', 'DD-MM-YYYY')"), false},
        {QStringLiteral("DATA"), QStringLiteral("31/02/2024"), QString(), true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.valor.toStdString());
        // One script for each case, so a message expected by one cannot be used up by another.
        UiScript script;
        if (c.mensagem)
            script.ExpectMessage(QStringLiteral("Data Inválida!\nFormato válido : DD/MM/AAAA"), mrOk);
        QString literal;
        bool aceito = false;
        // A refusal may come as false or as an exception, and both count as not accepted.
        try {
            aceito = LiteralCriterio(q.FieldByName(c.campo), c.valor, literal);
        } catch (const Exception&) {
            aceito = false;
        }
        EXPECT_EQ(aceito, !c.literal.isEmpty());
        // The literal is compared only when the value was accepted; after a refusal nothing is
        // expected of it.
        if (aceito) {
            EXPECT_EQ(literal, c.literal);
        }
    }
}

} // namespace
