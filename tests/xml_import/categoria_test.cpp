// The entry category the clerk confirms on the mapping form, the automatic entry-tax mode the
// entry date decides, and the steps of the form that come with a later version of the module.
#include "fixture_de_para.h"

#include "invoices/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "platform/report/report.h"

#include <QDir>
#include <QFileInfo>

using namespace korvel;
using namespace korvel::ui;
using korvel::test::MapeamentoForm;
namespace doc = korvel::test::documentos;

namespace de_para_categoria_test {

// Drives the mapping form through its own handlers and checks what a confirmed entry category, an
// entry date or a pressed button leaves in the form. Each test builds the form for an NF-e or a
// CT-e and loads the document through carregado, then types a category through confirma, whose
// raised texts are read from erros. The member old_Categoria separates a first confirmation, which
// reads and matches the items, from a later one, so tests that need the later path set it by hand
// before confirming. Settings of the category and of the entry taxes are written to the database
// by SQL, before the step that depends on them. Windows that open are answered by a script
// registered before the button is clicked.
class Categoria : public test::DeParaFixture {
protected:
    // Any kind other than "NFE" loads the CT-e document, so the argument has to be spelled
    // exactly. The result is also kept in the fixture's form member; a test that loads twice frees
    // the first form before calling this again.
    MapeamentoForm* carregado(const QString& especie = QStringLiteral("NFE"))
    {
        criaForm(especie == "NFE" ? doc::NFe().xml() : doc::CTe().xml(), especie);
        form->CarregaDadosNotaFiscal();
        return form;
    }
    // Types the category and leaves the edit, as the clerk does; what it raises is collected.
    void confirma(const QString& texto)
    {
        // Emptied first so that the list holds what this confirmation raises and nothing from
        // loading the document.
        erros.clear();
        form->edt_CategoriaEntrada->SetText(texto);
        // Setting the text confirms nothing by itself and moves no focus, so the exit handler is
        // run directly with the edit as its sender.
        RunHandler(form, [this] { form->edt_CategoriaEntradaExit(form->edt_CategoriaEntrada); });
    }
};

// One typed text and the state it must lead to. A null sequencial means that no category was
// taken, and the test then also expects an empty grid.
struct CasoCategoria {
    const char* what;
    const char* texto;
    QStringList erros;
    const char* descricao;
    Variant sequencial;  // the confirmed category afterwards
};

class ConfirmacaoDaCategoria : public Categoria, public ::testing::WithParamInterface<CasoCategoria> {};

TEST_P(ConfirmacaoDaCategoria, TheFirstConfirmationChecksTheCategoryAndGoesOnToTheMatching)
{
    const CasoCategoria& c = GetParam();
    carregado();
    confirma(QString::fromUtf8(c.texto));
    EXPECT_EQ(erros, c.erros);
    EXPECT_EQ(form->lblCategoria->Caption(), QString::fromUtf8(c.descricao));
    // A null stays a null Variant, while a confirmed category goes through AsInteger, so that
    // integers are compared: typing "2" must equal the case's qint64(2), whatever type the
    // property itself holds.
    EXPECT_EQ(form->SeqCategoriaEntrada().IsNull() ? Variant() : Variant(form->SeqCategoriaEntrada().AsInteger()), c.sequencial);
    // A known category reads and matches the document's items, one row each.
    EXPECT_EQ(form->RxMemoryData->RecordCount(), c.sequencial.IsNull() ? 0 : int(doc::NFe().itens.size()));
}

// Blank, zero and "2a" count as no category and raise nothing; 99 is a valid number without a row
// in the table and raises the message. In these four cases the description stays empty and no item
// is read.
INSTANTIATE_TEST_SUITE_P(Categoria, ConfirmacaoDaCategoria, ::testing::Values(
    CasoCategoria{"nothing typed", "", {}, "", Variant()},
    CasoCategoria{"zero", "0", {}, "", Variant()},
    CasoCategoria{"not a number", "2a", {}, "", Variant()},
    CasoCategoria{"unknown", "99", {QStringLiteral("Categoria de entrada não cadastrada")}, "", Variant()},
    CasoCategoria{"known: the items are read and matched", "2", {}, "Compra de embalagens e insumos",
                  Variant(qint64(2))}));

// A nullptr sql leaves category 2 as the fixture provides it. The three flags are the expected
// state of the grid: the consignment column, the box column, and whether the two quantity columns
// can be typed into.
struct CasoFlags {
    const char* what;
    const char* sql;
    bool notaRemessa, caixa, quantidadesEditaveis;
};

class FlagsDaCategoria : public Categoria, public ::testing::WithParamInterface<CasoFlags> {};

TEST_P(FlagsDaCategoria, ALaterConfirmationShapesTheGridFromTheCategory)
{
    const CasoFlags& c = GetParam();
    // The flag has to be in the table before confirma, since the confirmation is what shapes the
    // grid from the category's row.
    if (c.sql)
        run(QString::fromLatin1(c.sql));
    carregado();
    form->old_Categoria = 5;  // a category was confirmed before and the items were matched with it
    confirma(QStringLiteral("2"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(form->cxGrid1DBBandedTableView1NotaRemessa->Visible(), c.notaRemessa);
    // The form keeps the same decision twice, as the column's visibility and as this 0 or 1
    // number, and the two must agree.
    EXPECT_EQ(form->vRealizaApontamentoRetornoNotaRemessa, c.notaRemessa ? 1 : 0);
    EXPECT_EQ(form->cxGrid1DBBandedTableView1QtdeCxPc->Visible(), c.caixa);
    // ReadOnly is the opposite of the case's flag, hence the negation. The purchased and the
    // converted quantity are locked or opened together.
    EXPECT_EQ(form->cxGrid1DBBandedTableView1QuantidadeCompra->ReadOnly(), !c.quantidadesEditaveis);
    EXPECT_EQ(form->cxGrid1DBBandedTableView1QuantidadeConvertida->ReadOnly(), !c.quantidadesEditaveis);
    EXPECT_EQ(form->SeqCategoriaEntrada().AsInteger(), 2);
}

// The first case is the baseline with all three expectations false. Each of the others sets one
// column of category 2 and turns one expectation true; a return and a price complement both open
// the quantities.
INSTANTIATE_TEST_SUITE_P(Categoria, FlagsDaCategoria, ::testing::Values(
    CasoFlags{"an ordinary purchase", nullptr, false, false, false},
    CasoFlags{"returns of consigned goods",
              "UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET REALIZAR_APONTAMENTO_RET_REM = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2",
              true, false, false},
    CasoFlags{"counted in boxes",
              "UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET UTILIZA_QUANTIDADE_CAIXA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2",
              false, true, false},
    CasoFlags{"a return", "UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET DEVOLUCAO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2",
              false, false, true},
    CasoFlags{"a price complement",
              "UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET NOTA_COMPLEMENTO = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2",
              false, false, true}));

// Two forms are used in turn. The CT-e one confirms the category it already had and must still
// rebuild its titles; the NF-e one is filled with leftovers of another category, and the
// confirmation must remove them.
TEST_F(Categoria, ACteRebuildsItsTitlesOnEveryConfirmationAndThePanelsOfTheLastCategoryAreCleared)
{
    carregado(QStringLiteral("CTE"));
    // Equal to the category typed below, so the rebuilding cannot be explained by a change of
    // category.
    form->old_Categoria = 3;
    // With the table emptied, the titles found afterwards can only come from the confirmation, not
    // from loading.
    form->RxMTitulos->EmptyTable();
    confirma(QStringLiteral("3"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The billing group: the invoice node with its value, then its duplicate without one.
    EXPECT_EQ(linhas(form->RxMTitulos, {"NumeroDuplicata", "Valor", "DataVencimento", "Sequencial", "Aprovado"}),
              (QStringList{"4711|1875,4|14/01/2026|0|0", "4711||14/01/2026|1|0"}));
    // The first form is released before carregado creates the second, and the member is nulled so
    // that it does not point to a freed form in between.
    form->Free();
    form = nullptr;

    carregado();
    form->old_Categoria = 5;
    // Setting old_Categoria by hand skips the confirmation that would have read the items, so one
    // row is appended to give the later confirmation a grid that is not empty.
    form->RxMemoryData->Append();
    form->RxMemoryData->FieldByName("ProdutoDe")->SetAsString("PLT-0450");
    form->RxMemoryData->FieldByName("IcmsDe")->SetAsString("0");
    form->RxMemoryData->Post();
    // From here to ordem_compra_animais, each value is a leftover that an ordinary purchase
    // category must not keep; the checks after the confirmation go through them one by one.
    form->RxMemoryOcAnimais->Append();
    form->RxMemoryOcAnimais->FieldByName("ID_ORDEM_COMPRA_GADO")->SetAsFloat(5);
    form->RxMemoryOcAnimais->Post();
    form->edtContrato->SetText(QStringLiteral("12"));
    form->NumeroTitulo = QStringLiteral("CT-12/3");
    form->SeqTituloPagar = 77;
    form->ordem_compra_animais = 1;
    confirma(QStringLiteral("2"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_TRUE(form->RxMemoryOcAnimais->IsEmpty());
    EXPECT_EQ(form->edtContrato->Text(), QString());
    EXPECT_EQ(form->NumeroTitulo, QString());
    EXPECT_EQ(form->SeqTituloPagar, 0);
    EXPECT_EQ(form->ordem_compra_animais, 0);
    EXPECT_TRUE(form->grpOrdemCompra->isVisibleTo(form)) << "an ordinary NF-e category ties purchase orders";
}

// The sequence is nothing, date alone, date with "0", date with "2", then no date. Only the fourth
// state hides the hint, so zero counts as no category. No exit handler is run here: the hint
// follows the text itself, not the confirmation.
TEST_F(Categoria, TheHintAsksForDateAndCategoryUntilBothAreThere)
{
    carregado();
    // isVisibleTo(form) tells whether the label would show along with the form, so the answer does
    // not depend on the form itself being on screen.
    EXPECT_TRUE(form->lbPreenchimento->isVisibleTo(form));
    form->edt_Data->SetEditValue(Variant::FromDate(test::kHoje));
    EXPECT_TRUE(form->lbPreenchimento->isVisibleTo(form));
    form->edt_CategoriaEntrada->SetText(QStringLiteral("0"));
    EXPECT_TRUE(form->lbPreenchimento->isVisibleTo(form));
    form->edt_CategoriaEntrada->SetText(QStringLiteral("2"));
    EXPECT_FALSE(form->lbPreenchimento->isVisibleTo(form));
    form->edt_Data->Clear();
    EXPECT_TRUE(form->lbPreenchimento->isVisibleTo(form));
}

// The start of the automatic taxes and the entry date, with the mode they must give. inicio is an
// SQL expression, so NULL and TRUNC(SYSDATE) - 30 are evaluated by the database.
struct CasoModo {
    const char* what;
    const char* inicio;   // INICIO_IMPOSTO_ENTRADA_AUTO, SQL
    int diasEntrada;      // entry date relative to today; 999: empty
    bool automatico;
};

class ModoImpostoAutomatico : public Categoria, public ::testing::WithParamInterface<CasoModo> {};

TEST_P(ModoImpostoAutomatico, TheEntryDateDecidesTheAutomaticEntryTaxes)
{
    const CasoModo& c = GetParam();
    run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = %1").arg(QString::fromLatin1(c.inicio)));
    carregado();
    // With 999 the date edit is not touched at all, which is how the case without an entry date is
    // made.
    if (c.diasEntrada != 999)
        form->edt_Data->SetEditValue(Variant::FromDate(test::kHoje + c.diasEntrada));
    EXPECT_EQ(form->vImpostoEntradaAutomatico, c.automatico);
    EXPECT_EQ(form->btnVisualizaRegrasImpostos->isVisibleTo(form), c.automatico);
}

// The start day itself counts: starting today with an entry today turns the mode on, with an entry
// yesterday it stays off. These two cases hold only while kHoje and the database's SYSDATE are the
// same day.
INSTANTIATE_TEST_SUITE_P(Modo, ModoImpostoAutomatico, ::testing::Values(
    CasoModo{"rules not in use", "NULL", 0, false},
    CasoModo{"in use since last month", "TRUNC(SYSDATE) - 30", 0, true},
    CasoModo{"starting on the entry day", "TRUNC(SYSDATE)", 0, true},
    CasoModo{"entry before the start", "TRUNC(SYSDATE)", -1, false},
    CasoModo{"no entry date yet", "TRUNC(SYSDATE) - 30", 999, false}));

TEST_F(Categoria, TheRulesButtonShowsTheRulesTheCurrentRowWasFilledFrom)
{
    carregado();
    test::showActive(form);
    // Without items nothing opens.
    form->RxMemoryData->EmptyTable();
    {
        // An empty script expects no window. The inner block ends it before the script that
        // expects the rules window is created.
        UiScript script;
        RunHandler(form, [this] { form->btnVisualizaRegrasImpostos->Click(); });
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // The three parameter ids differ, so a window that mixed up ICMS, IPI and PIS/COFINS would
    // fail at least two of the checks.
    form->RxMemoryData->Append();
    form->RxMemoryData->FieldByName("ProdutoDe")->SetAsString("PLT-0450");
    form->RxMemoryData->FieldByName("id_parametro_imp_ent_ICMS")->SetAsFloat(701);
    form->RxMemoryData->FieldByName("id_parametro_imp_ent_IPI")->SetAsFloat(702);
    form->RxMemoryData->FieldByName("id_parametro_imp_ent_PISCOFINS")->SetAsFloat(703);
    form->RxMemoryData->Post();
    UiScript script;
    // Set inside the callback, so the test also fails if the window never opened and its checks
    // never ran.
    bool mostrada = false;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Item_RegrasImposto"), [&](TForm*) {
        auto* w = invoices::F_Nota_Entrada_Detalhe_Item_RegrasImposto;
        mostrada = true;
        EXPECT_EQ(w->vID_ParametroICMS, 701);
        EXPECT_EQ(w->vID_ParametroIPI, 702);
        EXPECT_EQ(w->vID_ParametroPISCOFINS, 703);
        w->B_Sair->Click();
    });
    RunHandler(form, [this] { form->btnVisualizaRegrasImpostos->Click(); });
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(mostrada);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The hidden "Imprimir Divergencias" lists, in the preview window, the divergences the tax
// authority returned for the XMLs the company imported today, with their user and key; another
// day's or another company's are left out.
TEST_F(Categoria, TheDivergenceReportListsTheCompanysXmlsImportedToday)
{
    carregado();
    // The rows are inserted for the form's own company, whatever its number, and empresa + 1
    // serves as the other company.
    const int empresa = int(form->CodigoEmpresa);
    for (const char* s : {"INSERT INTO KORVEL_MAT.DIVERGENCIAS_SEFAZ (CODIGO_RETORNO_SEFAZ, DESCRICAO_SEFAZ) VALUES (539, "
                          "'Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso')",
                          "INSERT INTO KORVEL_MAT.DIVERGENCIAS_SEFAZ (CODIGO_RETORNO_SEFAZ, DESCRICAO_SEFAZ) VALUES (217, "
                          "'Rejeição: NF-e não consta na base de dados da SEFAZ')"})
        run(s);
    // quando is an SQL expression pasted into the INSERT without quotes, unlike usuario and chave,
    // which are quoted there.
    struct Linha {
        int id;
        const char* quando;
        const char* usuario;
        const char* chave;
        int empresa, codigo;
    };
    // Rows 1 and 2, at 9 and 10 o'clock today, are the ones expected. Row 3 fails on the day alone
    // and row 4 on the company alone, so each condition is tried separately.
    const Linha linhas[] = {
        {1, "TRUNC(SYSDATE) + 9/24", "ANA.SOUZA", "43260161590328000108550010000091231000091236", empresa, 539},
        {2, "TRUNC(SYSDATE) + 10/24", "CARLOS.LIMA", "43260161590328000108550010000091241000091241", empresa, 217},
        {3, "TRUNC(SYSDATE) - 1", "ANA.SOUZA", "43260161590328000108550010000091251000091257", empresa, 217},
        {4, "TRUNC(SYSDATE) + 11/24", "ANA.SOUZA", "43260161590328000108550010000091261000091262", empresa + 1, 217},
    };
    // The call to arg with three strings fills %2 to %4 in one pass; the single calls around it
    // fill the lowest marker still left, so their order must follow the column list.
    for (const Linha& l : linhas)
        run(QStringLiteral("INSERT INTO KORVEL_MAT.DIVERGENCIA_XML (ID_DIVERGENCIA_XML, DATA_IMPORTACAO, USUARIO_IMPORTACAO, CHAVE_NFE, "
                           "CODIGO_EMPRESA, CODIGO_RETORNO_SEFAZ) VALUES (%1, %2, '%3', '%4', %5, %6)")
                .arg(l.id)
                .arg(QString::fromLatin1(l.quando), QString::fromLatin1(l.usuario), QString::fromLatin1(l.chave))
                .arg(l.empresa)
                .arg(l.codigo));
    // Once committed, the rows can be seen by other sessions too, not only by the one that
    // inserted them.
    run("COMMIT");
    test::showActive(form);
    erros.clear();
    QStringList chaves, descricoes;
    int paginas = 0;
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* preview) {
        TQuery* q = form->Q_Divergencia;
        // The query is walked while the preview is open, collecting keys and descriptions in the
        // order it delivers them, which the lists below must match.
        for (q->First(); !q->Eof(); q->Next()) {
            chaves << q->FieldByName(QStringLiteral("CHAVE_NFE"))->AsString();
            descricoes << q->FieldByName(QStringLiteral("DESCRICAO_SEFAZ"))->AsString();
        }
        paginas = form->ppRDivergencia->PageCount();
        const QString pasta = test::binaryDir();
        form->ppRDivergencia->ExportToPDF(QDir(pasta).filePath(QStringLiteral("de_para_divergencias.pdf")));
        form->ppRDivergencia->SavePageImage(1, QDir(pasta).filePath(QStringLiteral("de_para_divergencias.png")));
        preview->Close();
    });
    RunHandler(form, [this] { form->B_Novo->Click(); });
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(chaves, (QStringList{QString::fromLatin1(linhas[0].chave), QString::fromLatin1(linhas[1].chave)}));
    EXPECT_EQ(descricoes, (QStringList{QStringLiteral("Rejeição: Duplicidade de NF-e com diferença na Chave de Acesso"),
                                       QStringLiteral("Rejeição: NF-e não consta na base de dados da SEFAZ")}));
    EXPECT_EQ(paginas, 1);
    EXPECT_TRUE(form->ppLabelEmpresaDivergencia->Caption.startsWith(QStringLiteral("Empresa: "))) << form->ppLabelEmpresaDivergencia->Caption.toStdString();
    // "Empresa: " is nine characters long, so a size above 10 means that at least two characters
    // of a name follow it.
    EXPECT_GT(form->ppLabelEmpresaDivergencia->Caption.size(), 10) << "the company's name";
    EXPECT_TRUE(QFileInfo(QDir(test::binaryDir()).filePath(QStringLiteral("de_para_divergencias.pdf"))).size() > 0);
}

TEST_F(Categoria, TheStepsOfALaterVersionSaySoWhenTheClerkReachesThem)
{
    carregado(QStringLiteral("CTE"));
    run("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = TRUNC(SYSDATE) - 30");
    // The entry date is filled in, which leaves the category as the missing entry that the
    // button's check must report.
    form->edt_Data->SetEditValue(Variant::FromDate(test::kHoje));
    test::showActive(form);
    // "&Importar" is part of this version: without a category it stops at its own check.
    EXPECT_EQ(form->B_Grava->Caption(), QStringLiteral("&Importar"));
    erros.clear();
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Categoria de Entrada deve ser informada"), mrOk);
        RunHandler(form, [this] { form->B_Grava->Click(); });
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace de_para_categoria_test
