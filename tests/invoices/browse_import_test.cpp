// The import tab as a clerk uses it: the documents collected for the company, the checks that
// refuse to turn one into an invoice (each written to the tab's log), the ignore switch, the
// forced download, the recipient manifestation and the manifestation history.
#include "browse_fixture.h"

#include <QFontMetrics>
#include <QRegularExpression>

#include "invoices/U_Notas_Destinadas_Mde.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/menus.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/services.h"

#include <QDir>

using namespace korvel;
using namespace korvel::ui;
using korvel::test::kHoje;

namespace importacao_xml_test {

// Access keys have 44 digits: 7 to 20 hold the issuer's CNPJ and 21 to 22 the document model, 55
// for an NF-e and 57 for a CT-e. Only kCte carries 57; the other three are NF-e. The tests rely on
// this mix, for instance when they mark documents of both kinds.
const QString kNfe = QStringLiteral("43260161590328000108550010000091231000091232");      // XML stored, acknowledged
const QString kCte = QStringLiteral("41260123947615000125570010000045671000045670");      // CT-e 3.00, XML stored
const QString kSemXml = QStringLiteral("52260108152437000152550010000048801000048803");   // no XML yet
const QString kCancelada = QStringLiteral("35260157219834000190550010000012341000012342");

// Adds the steps a clerk takes on the import tab to the list fixture. Every helper works through
// lista, so a test calls abreImportacao or abreLista before it positions, marks or reads anything.
// The helpers share the cursor of Q_ImportaXML: most of them move it, and field values must be
// read after positioning again.
class ImportTab : public test::BrowseFixture {
protected:
    // Opens the list, switches to the import tab and widens the period backwards. Only the first
    // date is set; the last one keeps its default, today. With 5 days the period runs from
    // 2026-01-10 to 2026-01-15, which takes in all four demo documents.
    invoices::TF_Nota_Entrada_Novo* abreImportacao(int diasAtras = 5)
    {
        auto* f = abreLista();
        f->pgPrincipal->setCurrentWidget(f->tsImportacaoXML);
        f->edtEmissaoInicial->SetDate(kHoje - diasAtras);
        // The new date reaches the list through this click, which runs the search again.
        clica(f->btnLocaliza);
        return f;
    }
    // Gives the keys in the order the query lists them, so comparisons with its result also check
    // the sorting. The loop leaves the cursor at the end of the data; a test that wants a field
    // afterwards has to locate its document first.
    QStringList chavesListadas()
    {
        QStringList out;
        TQuery* q = lista->Q_ImportaXML;
        for (q->First(); !q->Eof(); q->Next())
            out << q->FieldByName("CHAVE")->AsString();
        return out;
    }
    // An ASSERT leaves just this helper, not the test that called it. A missing key is therefore
    // recorded as a failure with the key in the message, while the caller carries on.
    void posicionaChave(const QString& chave) { ASSERT_TRUE(lista->Q_ImportaXML->Locate("CHAVE", Variant(chave))) << chave.toStdString(); }
    // Ticks a document's mark as the grid's check cell does: the value is posted, then the rule runs.
    void marca(const QString& chave)
    {
        posicionaChave(chave);
        TQuery* q = lista->Q_ImportaXML;
        q->Edit();
        q->FieldByName("CHECK_XML")->SetAsInteger(1);
        q->Post();
        // Writing the field goes past the grid's editor, so the change handler is called by hand.
        // It may take the mark away again, as happens to a CT-e marked after an NF-e; a mark is
        // thus not certain after this call, and marcada tells what became of it.
        RunHandler(lista, [this] { lista->view_ImportacaoXmlCheckPropertiesEditValueChanged(lista); });
    }
    // Reads the mark from the dataset after moving to the document, so it also changes the current
    // record.
    int marcada(const QString& chave)
    {
        posicionaChave(chave);
        return int(lista->Q_ImportaXML->FieldByName("CHECK_XML")->AsInteger());
    }
    QString log() { return lista->redtResultado->Text(); }
    // Generates the invoice of one marked document on a fresh list and cancels the mapping form it
    // opens; gives the form's sender and value captions, empty when no form opened.
    std::pair<QString, QString> mapeamento(const QString& chave)
    {
        abreImportacao();
        marca(chave);
        QString fornecedor, valorNota;
        {
            // The expectation is registered before the click because the form is modal: the click
            // does not return until the callback has set a result. The callback writes to the
            // locals by reference, which works as they outlive the script's block.
            UiScript script;
            script.ExpectModal(QStringLiteral("F_Nota_Entrada_DE_PARA_Produtos_V3_Novo"), [&](TForm* form) {
                auto* rotulo = form->findChild<TLabel*>(QStringLiteral("L_Remetente"));
                // A label that is not found gives an empty text, so the caller's comparison fails
                // with a readable message instead of the test crashing on a null pointer.
                fornecedor = rotulo ? rotulo->Caption() : QString();
                auto* total = form->findChild<TLabel*>(QStringLiteral("L_Valor"));
                valorNota = total ? total->Caption() : QString();
                form->SetModalResult(mrCancel);
            });
            clica(lista->b_importa_nota);
            // Nothing pending means the mapping form did open. The log is printed otherwise, since
            // a refused document has its reason there.
            EXPECT_EQ(script.Pending(), 0) << log().toStdString();
        }
        // Cancelling the mapping form is the clerk's choice and not a refusal, so the closing line
        // of a refused document must be absent.
        EXPECT_FALSE(log().contains(QStringLiteral("Não foi gerado Entrada"))) << log().toStdString();
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        lista->Free();
        // Cleared after the free so that TearDown does not free the form a second time. The next
        // call opens a list of its own, with an empty log and no marks left over.
        lista = nullptr;
        return {fornecedor, valorNota};
    }

    // Stores a complete set of manager parameters for company 1, the one SetUp selects. A test
    // that sends manifestation events calls it before opening the tab; without this row the send
    // button ends in the warnings checked by ManifestationNeedsTheManagerParameters.
    void manager(const QString& host = QStringLiteral("127.0.0.1"), const QString& porta = QStringLiteral("8089"))
    {
        session->execute("INSERT INTO KORVEL_NFE.PARAMETROS (CODIGO_EMPRESA, XML_USUARIO, XML_HOST, XML_PORTA, XML_GRUPO,"
                         " XML_SENHA, EDOC_DELIMITADOR) VALUES (1, 'fiscal', :H, :P, 'serra', 'segredo-123', '|')",
                         {{"H", host}, {"P", porta}});
        // The manifestation dialog is expected to show this offset in edFuso.
        session->execute("UPDATE KORVEL_MAT.ESTADO SET FUSO_HORARIO = '-03:00' WHERE UF = 'GO'");
        session->commit();
    }
    // Gives one string per row with the columns joined by a bar, so a whole result compares in one
    // line: a row of GTVe, S and 1 reads "GTVe|S|1". The query needs an ORDER BY when it can
    // return more than one row.
    QStringList linhas(const QString& sql)
    {
        QStringList out;
        for (const auto& r : Rows(sql))
            out << QStringList(r.begin(), r.end()).join(QLatin1Char('|'));
        return out;
    }
};

TEST_F(ImportTab, ListsTheCollectedDocumentsOfTheCompanyWithoutAnInvoice)
{
    auto* f = abreLista();
    f->pgPrincipal->setCurrentWidget(f->tsImportacaoXML);
    EXPECT_EQ(f->edtEmissaoInicial->Date(), kHoje);
    EXPECT_EQ(f->edtEmissaoFinal->Date(), kHoje);
    // No search has been clicked yet: the list is already filled for the default period, and
    // kSemXml is the one demo document dated today.
    EXPECT_EQ(chavesListadas(), QStringList{kSemXml}) << "the period starts and ends today";

    f->edtEmissaoInicial->SetDate(kHoje - 5);
    clica(f->btnLocaliza);
    EXPECT_EQ(chavesListadas(), (QStringList{kCancelada, kSemXml, kCte, kNfe})) << "newest collected first";

    posicionaChave(kCte);
    TQuery* q = f->Q_ImportaXML;
    EXPECT_EQ(q->FieldByName("NOMEEMITENTE")->AsString(), QStringLiteral("Transportadora Rodosul Ltda")) << "read from the CT-e";
    EXPECT_DOUBLE_EQ(q->FieldByName("VALORTOTAL")->AsFloat(), 1875.40);
    EXPECT_EQ(q->FieldByName("XML")->AsString(), QStringLiteral("Sim"));
    EXPECT_EQ(q->FieldByName("MDE")->AsString(), QStringLiteral("Não"));
    posicionaChave(kNfe);
    EXPECT_EQ(q->FieldByName("MDE")->AsString(), QStringLiteral("Sim"));
    EXPECT_EQ(q->FieldByName("MDEDESCRICAO")->AsString(), QStringLiteral("Ciência da Operação"));
    posicionaChave(kSemXml);
    EXPECT_EQ(q->FieldByName("XML")->AsString(), QStringLiteral("Não"));
    // The forced download is offered for the document without an XML and, two lines on, refused
    // for one that has it. The button follows the current record, so each check positions first.
    EXPECT_TRUE(f->btnForcarDownloadXML->Enabled());
    posicionaChave(kNfe);
    EXPECT_FALSE(f->btnForcarDownloadXML->Enabled());

    // A document that became an invoice leaves the list; one of another company never shows.
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET CHAVE_ACESSO_NFE = '%1' WHERE SEQUENCIAL_NOTA_ENTRADA = 1").arg(kNfe));
    // Together the two updates take kNfe and kCancelada out of the four keys listed before. The
    // remaining two must keep their order, kSemXml ahead of kCte.
    run(QStringLiteral("UPDATE KORVEL_FIS.MDE_CONSULTARETORNO SET CODIGO_EMPRESA = 2 WHERE CHAVE_ACESSO = '%1'").arg(kCancelada));
    clica(f->btnLocaliza);
    EXPECT_EQ(chavesListadas(), (QStringList{kSemXml, kCte}));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();

    // The path is relative to the directory the tests run in, and the folder is created before the
    // picture is saved.
    QDir().mkpath(QStringLiteral("screenshots"));
    // A fixed size keeps the picture the same from run to run.
    f->resize(1290, 660);
    ui::SaveScreenshot(f, QStringLiteral("screenshots/import_tab.png"));
}

// The issuer's CNPJ reads with its dots, slash and dash in the grid; the field keeps the digits.
TEST_F(ImportTab, TheIssuersTaxNumberIsShownFormatted)
{
    auto* f = abreLista();
    f->pgPrincipal->setCurrentWidget(f->tsImportacaoXML);
    f->edtEmissaoInicial->SetDate(kHoje - 5);
    clica(f->btnLocaliza);
    TcxGridDataController* dc = f->view_ImportacaoXml->DataController();
    TcxGridColumn* col = f->view_ImportacaoXml->GetColumnByFieldName(QStringLiteral("CNPJ"));
    ASSERT_NE(col, nullptr);
    // Without this check an empty grid would pass, since the loop below would have nothing to
    // compare.
    ASSERT_GT(dc->RecordCount(), 0);
    // Two shapes are accepted: 2, 3, 3, 4 and 2 digits for a CNPJ, 14 in all, and 3, 3, 3 and 2
    // digits for a CPF, 11 in all. The anchors make a text with anything before or after the
    // number fail.
    const QRegularExpression formatado(QStringLiteral("^(\\d\\d\\.\\d{3}\\.\\d{3}/\\d{4}-\\d\\d|\\d{3}\\.\\d{3}\\.\\d{3}-\\d\\d)$"));
    for (int r = 0; r < dc->RecordCount(); ++r) {
        const QString texto = dc->DisplayText(r, col->Index());
        EXPECT_TRUE(formatado.match(texto).hasMatch()) << texto.toStdString();
        // Measures the text in the grid's own font and asks for 8 pixels to spare, so a column too
        // narrow for the formatted number is caught.
        EXPECT_LE(QFontMetrics(f->grd_ImportacaoXml->font()).horizontalAdvance(texto) + 8, col->Width()) << "whole: " << texto.toStdString();
        // Taking dots, slash and dash out of the shown text must give back the stored value, which
        // proves that the formatting changes no digit.
        EXPECT_EQ(QString(texto).remove(QRegularExpression(QStringLiteral("[./-]"))), dc->Values(r, col->Index()).AsString());
    }
    const QString digitos = f->Q_ImportaXML->FieldByName(QStringLiteral("CNPJ"))->AsString();
    EXPECT_FALSE(digitos.contains(QLatin1Char('.'))) << digitos.toStdString();
}

TEST_F(ImportTab, TheImportXmlMenuItemReloadsTheTab)
{
    auto* f = abreLista();
    f->pgPrincipal->setCurrentWidget(f->tsImportacaoXML);
    EXPECT_EQ(chavesListadas(), QStringList{kSemXml});
    // Moves the CT-e's issue date to today, inside the default period. The open list does not know
    // about it until the menu item is clicked, so the second document can only appear through a
    // reload.
    run(QStringLiteral("UPDATE KORVEL_FIS.MDE_CONSULTARETORNO SET DATA_EMISSAO = TRUNC(SYSDATE) WHERE CHAVE_ACESSO = '%1'").arg(kCte));
    ASSERT_EQ(f->ImportaXML1->Caption(), QStringLiteral("Importa XML"));
    f->ImportaXML1->Click();
    EXPECT_EQ(chavesListadas(), (QStringList{kSemXml, kCte}));
}

// Walks through the invoice list by its dataset and checks after each step that the detail form
// has followed. No click is involved: scrolling alone has to refresh the picture.
TEST_F(ImportTab, TheDetailShowsTheImportedPictureForTheRowScrolledTo)
{
    auto* f = abreLista();
    TQuery* q = f->Q_Nota_Entrada;
    std::set<bool> vistas;
    for (q->First(); !q->Eof(); q->Next()) {
        const bool importada = q->FieldByName("IMPORTADA")->AsInteger() == 1;
        // isVisibleTo asks whether the picture would show if the detail form did, so the answer
        // does not depend on whether its parents are on screen.
        EXPECT_EQ(f->F_Detalhe->imgNotaImportada->isVisibleTo(f->F_Detalhe), importada)
            << q->FieldByName("SEQUENCIAL_NOTA_ENTRADA")->AsInteger();
        vistas.insert(importada);
    }
    // Both values must have occurred; with invoices of one kind only, a picture that never changed
    // would also pass the loop.
    EXPECT_EQ(vistas.size(), 2u) << "the list holds invoices of both kinds";
}

TEST_F(ImportTab, ColoursFollowTheManifestationAndStrikeWhatIsNotAuthorized)
{
    auto* f = abreImportacao();
    TcxGridDataController* dc = f->view_ImportacaoXml->DataController();
    // Gives the style the grid would draw for a document. The record index is noted while the
    // document is focused, and the focus then moves to another row, since a selected row may be
    // drawn differently. The other row is kCancelada, or kNfe when kCancelada itself is asked for.
    auto estilo = [&](const QString& chave) {
        posicionaChave(chave);
        const int registro = dc->FocusedRecordIndex();
        posicionaChave(kCancelada == chave ? kNfe : kCancelada);  // draw it unselected
        TcxCellStyle s;
        f->view_ImportacaoXmlCustomDrawCell(registro, nullptr, s);
        return s;
    };
    // The colours are compared with the labels of the tab's legend rather than with fixed values,
    // so the legend and the rows have to change together.
    auto cor = [](TLabel* l) { return l->palette().color(QPalette::WindowText); };
    EXPECT_EQ(estilo(kNfe).TextColor, cor(f->lbXmlBaixado)) << "acknowledged with the XML downloaded";
    EXPECT_EQ(estilo(kSemXml).TextColor, cor(f->lbPendente));
    EXPECT_TRUE(estilo(kCancelada).StrikeOut);
    EXPECT_FALSE(estilo(kNfe).StrikeOut);
}

TEST_F(ImportTab, MarkingAnNfeAndACteTogetherUnmarksTheLastOne)
{
    abreImportacao();
    marca(kNfe);
    marca(kCte);
    // The earlier mark stays and the later one is undone, so the order of the two marca calls
    // decides the outcome.
    EXPECT_EQ(marcada(kNfe), 1);
    EXPECT_EQ(marcada(kCte), 0);
    EXPECT_TRUE(log().contains(QStringLiteral("Não é permitido selecionar NF-e e CTe simultaneamente!")));
    // From NF-e marked and CT-e unmarked the inversion gives the opposite pair, which shows that
    // it works on each document and not on the selection as a whole.
    clica(lista->b_InverterSelecao);
    EXPECT_EQ(marcada(kNfe), 0);
    EXPECT_EQ(marcada(kCte), 1);
    // Unlike marking by hand, this button marks NF-e and CT-e together, and the cancelled document
    // as well. The rule against mixing belongs to the single mark.
    clica(lista->b_SelecionarTodos);
    for (const QString& c : {kNfe, kCte, kSemXml, kCancelada})
        EXPECT_EQ(marcada(c), 1);
    clica(lista->b_DesmarcarTodos);
    for (const QString& c : {kNfe, kCte, kSemXml, kCancelada})
        EXPECT_EQ(marcada(c), 0);
}

// One refusal and what it leaves behind. Statements in antes are seen when the tab loads; those in
// depois change the database under a loaded tab, for states that would keep the document from
// being listed at all. The log line is searched as a part of the log, so it may be a fragment of
// the full message.
struct Recusa {
    const char* what;
    std::vector<QString> antes;      // statements before the tab is loaded
    std::vector<QString> depois;     // statements after it is loaded
    std::vector<QString> marcadas;
    const char* dialogo;             // a warning the clerk sees as well, or nullptr
    QString linha;                   // the log line that says why
    // False where the attempt stops before any document is processed: nothing marked, two marked,
    // or only a cancelled one marked.
    bool naoGerado;                  // the closing "no invoice" line follows
};

// Runs one test body for every entry in the table below, each on a database of its own, as SetUp
// is repeated for each.
class ImportRefusal : public ImportTab, public ::testing::WithParamInterface<Recusa> {};

TEST_P(ImportRefusal, WritesTheReasonToTheLog)
{
    // A reference is enough, as the parameter lives for the whole test.
    const Recusa& c = GetParam();
    for (const QString& s : c.antes)
        run(s);
    abreImportacao();
    for (const QString& s : c.depois)
        run(s);
    // Marked one by one as a clerk would, so the rule against mixing applies here too. The case
    // with two marks uses two NF-e to get past it and reach the limit of one document.
    for (const QString& k : c.marcadas)
        marca(k);
    {
        UiScript script;
        if (c.dialogo)
            script.ExpectMessage(QString::fromUtf8(c.dialogo), mrOk);
        clica(lista->b_importa_nota);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_TRUE(log().contains(c.linha)) << log().toStdString();
    // With nothing marked the key is empty and the search is for the bare sentence, so a closing
    // line for any document at all would fail the case.
    const QString chave = c.marcadas.empty() ? QString() : c.marcadas.front();
    EXPECT_EQ(log().contains(QStringLiteral("Não foi gerado Entrada para a Chave de acesso: ") + chave), c.naoGerado) << log().toStdString();
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    // Counts the invoices that carry the key of a collected document. The expected number is 0,
    // except for the case that uses depois: there the statement itself gave invoice 1 the key of
    // kNfe, so exactly that one is counted and a second would fail.
    EXPECT_EQ(session->selectValue("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA WHERE CHAVE_ACESSO_NFE IS NOT NULL AND CHAVE_ACESSO_NFE IN"
                                   " (SELECT CHAVE_ACESSO FROM KORVEL_FIS.MDE_CONSULTARETORNO)").AsInteger(),
              c.depois.empty() ? 0 : 1)
        << "no invoice is created";
}

// Each entry spoils one thing in the demo data, so the log line can be traced to a single check.
// Rows in MDE_SITUACAO_SEFAZ supply the tax authority's answer: both "CANCELADA" and "NF-e
// CANCELADA" count as cancelled and bring a dialog, while a rejection is logged in its own words.
// History rows refuse a document by their event, even for kNfe, which already has an
// acknowledgement. In the supplier case the registered number ends in 0001-99 and the issuer's in
// 0001-08, so no supplier matches.
INSTANTIATE_TEST_SUITE_P(Import, ImportRefusal, ::testing::Values(
    Recusa{"nothing marked", {}, {}, {}, nullptr, QStringLiteral("Nenhuma nota foi selecionada para gerar a entrada!"), false},
    Recusa{"two marked", {}, {}, {kNfe, kSemXml}, "Não é permitido selecionar mais que 1 nota simultaneamente!",
           QStringLiteral("Não é permitido selecionar mais que 1 nota simultaneamente!"), false},
    Recusa{"without XML", {}, {}, {kSemXml}, nullptr, QStringLiteral("XML não encontrado! Chave de acesso: ") + kSemXml, true},
    Recusa{"cancelled at the tax authority",
           {QStringLiteral("INSERT INTO KORVEL_FIS.MDE_SITUACAO_SEFAZ VALUES ('%1', 'NF-e CANCELADA')").arg(kNfe)}, {}, {kNfe},
           "Essa NF-e foi cancelada na SEFAZ!", QStringLiteral("Essa NF-e foi cancelada na SEFAZ! Chave de acesso: ") + kNfe, true},
    Recusa{"a CT-e cancelled at the tax authority",
           {QStringLiteral("INSERT INTO KORVEL_FIS.MDE_SITUACAO_SEFAZ VALUES ('%1', 'CANCELADA')").arg(kCte)}, {}, {kCte},
           "Esse CT-e foi cancelado na SEFAZ!", QStringLiteral("Esse CT-e foi cancelado na SEFAZ! Chave de acesso: ") + kCte, true},
    Recusa{"not authorized at the tax authority",
           {QStringLiteral("INSERT INTO KORVEL_FIS.MDE_SITUACAO_SEFAZ VALUES ('%1', 'Rejeição: NF-e não consta na base')").arg(kNfe)},
           {}, {kNfe}, nullptr, QStringLiteral("Rejeição: NF-e não consta na base"), true},
    Recusa{"only a cancelled document marked", {}, {}, {kCancelada}, nullptr,
           QStringLiteral("Nenhuma nota foi selecionada para gerar a entrada!"), false},
    Recusa{"unknown operation",
           {QStringLiteral("INSERT INTO KORVEL_NFE.HISTORICO_MANIFESTO (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO) VALUES (900, '%1', '3')").arg(kNfe)},
           {}, {kNfe}, nullptr, QStringLiteral("Não é permitido gerar entrada quando o evento do Manifesto é \"Desconhecimento da Operação\""), true},
    Recusa{"disagreement on a CT-e",
           {QStringLiteral("INSERT INTO KORVEL_NFE.HISTORICO_MANIFESTO (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO) VALUES (900, '%1', 'X')").arg(kCte)},
           {}, {kCte}, nullptr, QStringLiteral("\"Desacordo(CTe)\"! Chave de acesso: ") + kCte, true},
    Recusa{"an NF-e of layout 3.10",
           {QStringLiteral("UPDATE KORVEL_FIS.MDE_XMLNFE SET ARQUIVO_XML = REPLACE(ARQUIVO_XML, '4.00', '3.10') WHERE CHAVE_ACESSO = '%1'").arg(kNfe)},
           {}, {kNfe}, nullptr,
           QStringLiteral("Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe! Chave de Acesso: ") + kNfe, true},
    Recusa{"an NF-e of layout 2.00",
           {QStringLiteral("UPDATE KORVEL_FIS.MDE_XMLNFE SET ARQUIVO_XML = REPLACE(ARQUIVO_XML, 'versao=\"4.00\"', 'versao=\"2.00\"') WHERE CHAVE_ACESSO = '%1'").arg(kNfe)},
           {}, {kNfe}, nullptr,
           QStringLiteral("Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe! Chave de Acesso: ") + kNfe, true},
    Recusa{"an invoice with the key exists", {},
           {QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET CHAVE_ACESSO_NFE = '%1' WHERE SEQUENCIAL_NOTA_ENTRADA = 1").arg(kNfe)},
           {kNfe}, nullptr, QStringLiteral("Uma nota de entrada com esta chave de acesso já existe cadastrada no sistema"), true},
    Recusa{"issuer is no supplier",
           {QStringLiteral("UPDATE KORVEL_VEN.ENTIDADE SET CPF_CNPJ = '61590328000199' WHERE ID_ENTIDADE = 2")}, {}, {kNfe}, nullptr,
           QStringLiteral("Fornecedor não cadastrado! Chave de Acesso: ") + kNfe
               + QStringLiteral(" - CNPJ/CPF do emitente: 61.590.328/0001-08"), true},
    Recusa{"a CT-e of layout 2.00",
           {QStringLiteral("UPDATE KORVEL_FIS.MDE_XMLNFE SET ARQUIVO_XML = REPLACE(ARQUIVO_XML, '3.00', '2.00') WHERE CHAVE_ACESSO = '%1'").arg(kCte)},
           {}, {kCte}, nullptr, QStringLiteral("Versão de XML não suportada! Apenas permitida versão 4.00 do layout da NFe!"), true}));

TEST_F(ImportTab, ADocumentThatPassesEveryCheckOpensTheMappingForm)
{
    // The NF-e and the CT-e lead to the same form, and mapeamento opens a fresh list for each. The
    // value is compared as text, with a dot and two decimals: 4860.00 and 1875.40.
    for (const QString& chave : {kNfe, kCte}) {
        const auto [fornecedor, valorNota] = mapeamento(chave);
        EXPECT_EQ(fornecedor, chave == kNfe ? QStringLiteral("Embalagens Plásticas Minuano Ltda") : QStringLiteral("Transportadora Rodosul Ltda"));
        EXPECT_EQ(valorNota, chave == kNfe ? QStringLiteral("4860.00") : QStringLiteral("1875.40"));
    }
}

// The version is read by searching the text: a 4.00 anywhere wins over a 3.10; a CT-e 4.00 goes
// to the same form as a 3.00.
TEST_F(ImportTab, AnNfeNamingBothLayoutsAndACteOfTheNewLayoutAlsoReachTheMappingForm)
{
    // The pattern takes in the end of the namespace, so only a version that directly follows it
    // becomes 3.10 and the other mentions of 4.00 stay. The refused 3.10 case in the table
    // replaces every 4.00 instead, and that is the whole difference between the two outcomes.
    run(QStringLiteral("UPDATE KORVEL_FIS.MDE_XMLNFE SET ARQUIVO_XML = REPLACE(ARQUIVO_XML, 'nfe\" versao=\"4.00\"', 'nfe\" versao=\"3.10\"')"
                       " WHERE CHAVE_ACESSO = '%1'").arg(kNfe));
    // A REPLACE that finds nothing still succeeds. This makes sure that the stored text did
    // change; otherwise the test would pass on an untouched 4.00 document.
    ASSERT_TRUE(valor(QStringLiteral("SELECT ARQUIVO_XML FROM KORVEL_FIS.MDE_XMLNFE WHERE CHAVE_ACESSO = '%1'").arg(kNfe))
                    .contains(QStringLiteral("versao=\"3.10\"")));
    // Only the version attribute is replaced, so other values in the CT-e that happen to contain
    // 3.00 keep their digits.
    run(QStringLiteral("UPDATE KORVEL_FIS.MDE_XMLNFE SET ARQUIVO_XML = REPLACE(ARQUIVO_XML, 'versao=\"3.00\"', 'versao=\"4.00\"')"
                       " WHERE CHAVE_ACESSO = '%1'").arg(kCte));
    EXPECT_EQ(mapeamento(kNfe).first, QStringLiteral("Embalagens Plásticas Minuano Ltda"));
    EXPECT_EQ(mapeamento(kCte).first, QStringLiteral("Transportadora Rodosul Ltda"));
}

TEST_F(ImportTab, ACancelledAnswerMarksTheCollectedDocumentCancelled)
{
    run(QStringLiteral("INSERT INTO KORVEL_FIS.MDE_SITUACAO_SEFAZ VALUES ('%1', 'CANCELADA')").arg(kNfe));
    abreImportacao();
    marca(kNfe);
    UiScript script;
    script.ExpectMessage(QStringLiteral("Essa NF-e foi cancelada na SEFAZ!"), mrOk);
    clica(lista->b_importa_nota);
    // The answer has to be written to the collected document itself, not only shown; this reads
    // the row in the database and the lines after it read the reloaded tab.
    EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO_NFE FROM KORVEL_FIS.MDE_CONSULTARETORNO WHERE CHAVE_ACESSO = '%1'").arg(kNfe)),
              QStringLiteral("CANCELADA"));
    // The reload may have moved the cursor, so the document is located again before its field is
    // read.
    posicionaChave(kNfe);
    EXPECT_EQ(lista->Q_ImportaXML->FieldByName("SITUACAO")->AsString(), QStringLiteral("CANCELADA")) << "the tab was reloaded";
    EXPECT_FALSE(log().isEmpty()) << "a failed document keeps its log through the reload";
}

TEST_F(ImportTab, AGtveDocumentLeavesTheListOnTheFirstAttempt)
{
    // Replaces the whole stored XML by a single empty element. Its name is what tells this kind
    // apart, as nothing else is left in the document to read.
    run(QStringLiteral("UPDATE KORVEL_FIS.MDE_XMLNFE SET ARQUIVO_XML = '<GTVeProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"/>'"
                       " WHERE CHAVE_ACESSO = '%1'").arg(kCte));
    abreImportacao();
    marca(kCte);
    clica(lista->b_importa_nota);
    EXPECT_TRUE(log().contains(QStringLiteral("Erro ao importar XML - Tipo GTVe!")));
    EXPECT_TRUE(log().contains(QStringLiteral("Chave de Acesso Removida da Listagem")));
    // One attempt sets three columns: the situation, the flag for an invalid XML and the ignore
    // flag. The last is the same flag the ignore button sets, which is why the document then drops
    // out of the normal list.
    EXPECT_EQ(linhas(QStringLiteral("SELECT SITUACAO_NFE, ARQUIVO_XML_INVALIDO, IGNORAR_IMPORTACAO FROM KORVEL_FIS.MDE_CONSULTARETORNO"
                                    " WHERE CHAVE_ACESSO = '%1'").arg(kCte)),
              QStringList{QStringLiteral("GTVe|S|1")});
    EXPECT_FALSE(chavesListadas().contains(kCte));
}

TEST_F(ImportTab, IgnoringADocumentHidesItUntilTheClerkShowsTheIgnoredOnes)
{
    auto* f = abreImportacao();
    // Just one of the two buttons shows at a time; they change places when the ignored documents
    // are displayed, as checked further down.
    EXPECT_TRUE(f->btnIgnorarImportacao->isVisibleTo(f));
    EXPECT_FALSE(f->btnDesfazerIgnorarImportacao->isVisibleTo(f));
    posicionaChave(kSemXml);
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Deseja realmente marcar esse documento como \"Importação de XML ignorada\"?"), mrYes);
        clica(f->btnIgnorarImportacao);
    }
    EXPECT_FALSE(chavesListadas().contains(kSemXml));
    EXPECT_EQ(valor(QStringLiteral("SELECT IGNORAR_IMPORTACAO FROM KORVEL_FIS.MDE_CONSULTARETORNO WHERE CHAVE_ACESSO = '%1'").arg(kSemXml)),
              QStringLiteral("1"));
    // Undoes whatever the session has not committed. The flag is still 1 afterwards, so the click
    // must have committed its own change.
    session->rollback();
    EXPECT_EQ(valor(QStringLiteral("SELECT IGNORAR_IMPORTACAO FROM KORVEL_FIS.MDE_CONSULTARETORNO WHERE CHAVE_ACESSO = '%1'").arg(kSemXml)),
              QStringLiteral("1"))
        << "the statement stands on its own";

    // The check box reloads the list by itself and switches it over instead of adding to it: only
    // the ignored document is listed, not the other three.
    f->cbExibiDocumentosImportacaoXmllgnorada->SetChecked(true);
    EXPECT_EQ(chavesListadas(), QStringList{kSemXml});
    EXPECT_FALSE(f->btnIgnorarImportacao->isVisibleTo(f));
    EXPECT_TRUE(f->btnDesfazerIgnorarImportacao->isVisibleTo(f));
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Deseja realmente desmarcar esse documento"), mrNo);
        clica(f->btnDesfazerIgnorarImportacao);
    }
    // First the answer No, with the document left in place, then Yes; the same question has to
    // come up both times.
    EXPECT_EQ(chavesListadas(), QStringList{kSemXml}) << "No keeps it ignored";
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Deseja realmente desmarcar esse documento"), mrYes);
        clica(f->btnDesfazerIgnorarImportacao);
    }
    // The list still shows ignored documents only, and the last of them has just stopped being
    // one.
    EXPECT_TRUE(chavesListadas().isEmpty());
}

// The export of the stored XMLs to a local folder is a form this version does not hold: the button
// says so instead of doing nothing.
TEST_F(ImportTab, AForcedDownloadBringsTheXmlTheManagerHoldsOrSaysItIsNotThereYet)
{
    auto* f = abreImportacao();
    posicionaChave(kSemXml);
    {
        UiScript script;
        // MDE_XML_EDOC has no row for this key yet, so the click ends in a message and the XML
        // stays absent. Once the row is inserted below, the same click brings it in.
        script.ExpectMessage(QStringLiteral("Arquivo de importação não disponivel no eDoc no momento."), mrOk);
        clica(f->btnForcarDownloadXML);
    }
    EXPECT_EQ(f->Q_ImportaXML->FieldByName("CHAVE")->AsString(), kSemXml) << "the list returns to the document";
    run(QStringLiteral("INSERT INTO KORVEL_FIS.MDE_XML_EDOC VALUES ('%1', '<nfeProc versao=\"4.00\"/>')").arg(kSemXml));
    clica(f->btnForcarDownloadXML);
    EXPECT_EQ(f->Q_ImportaXML->FieldByName("CHAVE")->AsString(), kSemXml);
    // Read without positioning again, because the list has to come back to the same document after
    // it reloads.
    EXPECT_EQ(f->Q_ImportaXML->FieldByName("XML")->AsString(), QStringLiteral("Sim"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// --- recipient manifestation -------------------------------------------------------------------

TEST_F(ImportTab, AConfirmationIsRecordedForEveryMarkedNfe)
{
    // The parameters are stored before the tab opens and before anything is marked, so the dialog
    // finds them when the button is clicked.
    manager();
    abreImportacao();
    marca(kNfe);
    marca(kSemXml);
    QStringList oferecidos;
    UiScript script;
    // The checks on the dialog sit in this callback because the form exists only while the click
    // on b_mde is still running. The offered items are copied out and compared afterwards.
    script.ExpectModal(QStringLiteral("F_Notas_Destinadas_Mde"), [&](TForm* form) {
        auto* d = static_cast<invoices::TF_Notas_Destinadas_Mde*>(form);
        oferecidos = d->ComboBox1->Items();
        EXPECT_TRUE(d->ComboBox1->Enabled());
        EXPECT_EQ(d->edFuso->Text(), QStringLiteral("-03:00"));
        // The keys come in the order of the list, not in the order of marking: kNfe was marked
        // first and still stands second.
        EXPECT_EQ(d->Memo1->Lines(), (QStringList{kSemXml, kNfe}));
        // Position 1 is the confirmation, and the history rows checked below carry 1 as their
        // event.
        d->ComboBox1->SetItemIndex(1);
        QTest::mouseClick(d->B_Envia, Qt::LeftButton);
    });
    clica(lista->b_mde);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(oferecidos, (QStringList{QStringLiteral("Conhecimento da Operação"), QStringLiteral("Confirmação da Operação"),
                                       QStringLiteral("Desconhecimento da Operação"), QStringLiteral("Operação não realizada")}))
        << "an NF-e cannot disagree";
    // The lower bound on the id leaves the demo history out; kNfe has an older event that would
    // otherwise appear as well. One row per marked key is expected, with the species and the
    // company filled in.
    EXPECT_EQ(linhas(QStringLiteral("SELECT CHAVE_ACESSO, EVENTO, ESPECIE, CODIGO_EMPRESA FROM KORVEL_NFE.HISTORICO_MANIFESTO"
                                    " WHERE ID_HISTORICO_MANIFESTO >= 1000 ORDER BY ID_HISTORICO_MANIFESTO")),
              (QStringList{kSemXml + QStringLiteral("|1|NFE|1"), kNfe + QStringLiteral("|1|NFE|1")}));
    // One success line for each of the two keys, so a single line for the whole batch would fail.
    EXPECT_EQ(log().count(QStringLiteral("Operação executada com sucesso!")), 2) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Chave: ") + kNfe));
    // The password is part of the parameters stored by manager, and the log is open to the clerk.
    EXPECT_FALSE(log().contains(QStringLiteral("segredo-123"))) << "the manager's password is never written";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Repeats the event that is already the latest one of the document. The log must report the
// repetition and must not claim a success beside it.
TEST_F(ImportTab, AnEventSentTwiceIsReportedAsAlreadyExecuted)
{
    manager();
    abreImportacao();
    marca(kNfe);
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Notas_Destinadas_Mde"), [&](TForm* form) {
        auto* d = static_cast<invoices::TF_Notas_Destinadas_Mde*>(form);
        d->ComboBox1->SetItemIndex(0);  // the document's acknowledgement is its latest event already
        QTest::mouseClick(d->B_Envia, Qt::LeftButton);
    });
    clica(lista->b_mde);
    EXPECT_TRUE(log().contains(QStringLiteral("Essa operação já foi executada!"))) << log().toStdString();
    EXPECT_FALSE(log().contains(QStringLiteral("Operação executada com sucesso!")));
}

TEST_F(ImportTab, ACteDisagreementAndItsCancellationGoAsTheCodesTheHistoryShows)
{
    manager();
    abreImportacao();
    // Sends the event the dialog proposes for the CT-e and checks which one that is. The mark is
    // set anew on each call, and the final search reloads the tab, so the next call starts from
    // the history the previous one wrote.
    auto envia = [&](int esperado) {
        marca(kCte);
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Notas_Destinadas_Mde"), [&](TForm* form) {
            auto* d = static_cast<invoices::TF_Notas_Destinadas_Mde*>(form);
            EXPECT_EQ(d->ComboBox1->ItemIndex(), esperado);
            EXPECT_FALSE(d->ComboBox1->Enabled()) << "a CT-e's event is fixed";
            // A CT-e event is sent with a written reason, which the clerk types here.
            d->Memo2->SetText(QStringLiteral("Frete cobrado em duplicidade pelo transportador"));
            ui::SaveScreenshot(d, QStringLiteral("screenshots/mde_dialog.png"));
            QTest::mouseClick(d->B_Envia, Qt::LeftButton);
        });
        clica(lista->b_mde);
        EXPECT_EQ(script.Pending(), 0);
        clica(lista->btnLocaliza);
    };
    // The four NF-e operations take positions 0 to 3 of the combo box, and these are the next two.
    // Without history position 4, the disagreement, is proposed; once it is recorded, position 5,
    // its cancellation, takes its place. The two calls therefore cannot be swapped.
    envia(4);
    // The highest id is taken as the latest event of the key, which is how the row just written is
    // found.
    EXPECT_EQ(valor(QStringLiteral("SELECT EVENTO FROM KORVEL_NFE.HISTORICO_MANIFESTO WHERE ID_HISTORICO_MANIFESTO ="
                                   " (SELECT MAX(ID_HISTORICO_MANIFESTO) FROM KORVEL_NFE.HISTORICO_MANIFESTO WHERE CHAVE_ACESSO = '%1')").arg(kCte)),
              QStringLiteral("X"));
    posicionaChave(kCte);
    EXPECT_EQ(lista->Q_ImportaXML->FieldByName("MDEDESCRICAO")->AsString(), QStringLiteral("Desacordo"));
    envia(5);
    posicionaChave(kCte);
    EXPECT_EQ(lista->Q_ImportaXML->FieldByName("MDEDESCRICAO")->AsString(), QStringLiteral("Cancelamento Desacordo"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(ImportTab, ManifestationRefusesMixedCteStatesAndMoreThanFiftyKeys)
{
    manager();
    // Two CT-e in disagreement and one without history are mixed.
    for (int i = 0; i < 2; ++i)
        run(QStringLiteral("INSERT INTO KORVEL_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CHAVE_ACESSO, CODIGO_EMPRESA, SITUACAO_NFE,"
                           " ESPECIE, DATA_EMISSAO) VALUES (%1, '4126012394761500012557001000009%2', 1, 'AUTORIZADA', 'CTE', TRUNC(SYSDATE))")
                .arg(50 + i).arg(i, 13, 10, QLatin1Char('0')));
    // Documents 50 and 51 get the history rows 850 and 851, both in disagreement. kCte has no
    // history, so the three marked together are in different states.
    run("INSERT INTO KORVEL_NFE.HISTORICO_MANIFESTO (ID_HISTORICO_MANIFESTO, CHAVE_ACESSO, EVENTO)"
        " SELECT 800 + ID_MDECONSULTARETORNO, CHAVE_ACESSO, 'X' FROM KORVEL_FIS.MDE_CONSULTARETORNO WHERE ID_MDECONSULTARETORNO >= 50");
    abreImportacao();
    // The keys are collected first and then walked as a separate list, so moving the cursor and
    // marking inside the loop cannot upset it. All the marks go to CT-e, which keeps the rule
    // against mixing with NF-e out of the way.
    for (const QString& k : chavesListadas())
        if (lista->Q_ImportaXML->Locate("CHAVE", Variant(k)) && lista->Q_ImportaXML->FieldByName("ESPECIE")->AsString() == "CTE")
            marca(k);
    clica(lista->b_mde);
    EXPECT_TRUE(log().contains(QStringLiteral("As chaves selecionadas estão com situação MDe Diferentes. Por favor verifique!")))
        << log().toStdString();

    // Fifty NF-e pass the count, fifty-one do not.
    run("DELETE FROM KORVEL_FIS.MDE_CONSULTARETORNO WHERE ESPECIE = 'CTE'");
    // Deleting the CT-e leaves three NF-e, and 48 more make 51, one above the limit. The fixed 25
    // digits and a counter of 19 again add up to 44.
    for (int i = 0; i < 48; ++i)
        session->execute(QStringLiteral("INSERT INTO KORVEL_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CHAVE_ACESSO, CODIGO_EMPRESA,"
                                        " SITUACAO_NFE, ESPECIE, DATA_EMISSAO) VALUES (%1, '5226010815243700015255001%2', 1, 'AUTORIZADA',"
                                        " 'NFE', TRUNC(SYSDATE))")
                             .arg(100 + i).arg(i, 19, 10, QLatin1Char('0')));
    session->commit();
    clica(lista->btnLocaliza);
    // Stops the test if the list is not exactly one over the limit, since neither half of the
    // check below would mean anything then.
    ASSERT_EQ(chavesListadas().size(), 51);
    clica(lista->b_SelecionarTodos);
    clica(lista->b_mde);
    EXPECT_TRUE(log().contains(QStringLiteral("Selecione no mímino 1 chave e no máximo 50 chaves."))) << log().toStdString();
    posicionaChave(kCancelada);
    // Takes one mark away straight in the dataset, without the change handler, to go from 51 to
    // 50. The cancelled document is the one dropped, so the fifty left are the two other demo NF-e
    // and the 48 inserted.
    lista->Q_ImportaXML->Edit();
    lista->Q_ImportaXML->FieldByName("CHECK_XML")->SetAsInteger(0);
    lista->Q_ImportaXML->Post();
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Notas_Destinadas_Mde"), [&](TForm* form) {
        // The dialog opens with all fifty keys, and is cancelled so that no event is sent.
        EXPECT_EQ(static_cast<invoices::TF_Notas_Destinadas_Mde*>(form)->Memo1->Lines().size(), 50);
        form->SetModalResult(mrCancel);
    });
    clica(lista->b_mde);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

TEST_F(ImportTab, ManifestationNeedsTheManagerParameters)
{
    // manager is left out on purpose of this test: company 1 has no parameters here. The first
    // click comes before any mark, so the missing selection is reported ahead of the missing
    // parameters.
    abreImportacao();
    clica(lista->b_mde);
    EXPECT_TRUE(log().contains(QStringLiteral("Nenhuma nota foi selecionada para Manifestar!")));
    marca(kNfe);
    clica(lista->b_mde);
    // A single click must list every missing parameter, not just the first one it meets.
    for (const char* aviso : {"Atenção! Host não configurado!", "Atenção! Porta não configurada!", "Atenção! Grupo não configurado!",
                              "Atenção! Usuario não configurado!", "Atenção! Senha não configurada!",
                              "Atenção! Delimitador não configurado!"})
        EXPECT_TRUE(log().contains(QString::fromUtf8(aviso))) << aviso;
    // The log holds six warnings, yet only one exception reaches the handler, and it names the
    // host. The size is asserted first because the next line reads the first element.
    ASSERT_EQ(erros.size(), 1);
    EXPECT_EQ(erros[0], QStringLiteral("Atenção! Host não configurado para CNPJ 47382916000117"));
}

TEST_F(ImportTab, TheHistoryOfAKeyOpensFromTheMdeCellOfBothLists)
{
    auto* f = abreImportacao();
    TcxGridColumn* mde = f->view_ImportacaoXml->GetColumnByFieldName("MDEDESCRICAO");
    posicionaChave(kCte);
    const int semHistorico = f->view_ImportacaoXml->DataController()->FocusedRecordIndex();
    // The kind of cell is decided row by row: plain text for a key without history, a button for
    // one that has it.
    EXPECT_EQ(mde->KindOf(semHistorico), ckText);
    posicionaChave(kNfe);
    const int registro = f->view_ImportacaoXml->DataController()->FocusedRecordIndex();
    EXPECT_EQ(mde->KindOf(registro), ckButton);
    // Both start with values the checks below reject, so the test fails if the callback never
    // runs.
    int linhasHistorico = -1;
    bool sincronizar = true;
    {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_HistoricoManifesto"), [&](TForm* form) {
            auto* h = static_cast<invoices::TF_HistoricoManifesto*>(form);
            linhasHistorico = h->Q_Historico->RecordCount();
            ui::SaveScreenshot(h, QStringLiteral("screenshots/mde_history.png"));
            sincronizar = h->B_Grava->isVisibleTo(h);
            EXPECT_EQ(h->Q_Historico->FieldByName("DESCR_EVENTO")->AsString(), QStringLiteral("Ciência da Operação"));
            form->SetModalResult(mrOk);
        });
        // The column's click handler is called directly with the row's index, without a mouse
        // click on the cell.
        mde->OnButtonClick(mde, registro);
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(linhasHistorico, 1);
    EXPECT_FALSE(sincronizar) << "from the import tab the history only shows";

    // From the invoice list: the demo invoice 1 is imported and has history.
    f->pgPrincipal->setCurrentWidget(f->tsNotasEntrada);
    // The other list has its own query and cursor, so the invoice is located there before the
    // focused row is asked for.
    posiciona(1);
    TcxGridColumn* ultimo = f->view_NotasEntrada->GetColumnByFieldName("ULTIMO_EVENTO");
    const int r = f->view_NotasEntrada->DataController()->FocusedRecordIndex();
    if (ultimo->KindOf(r) == ckButton) {
        UiScript script;
        script.ExpectModal(QStringLiteral("F_HistoricoManifesto"), [&](TForm* form) {
            auto* h = static_cast<invoices::TF_HistoricoManifesto*>(form);
            // Opened from the invoice list the same form shows this button, which the import tab
            // keeps hidden.
            EXPECT_TRUE(h->B_Grava->isVisibleTo(h));
            // The history must belong to the invoice in focus, so its key is compared with the one
            // stored on the invoice.
            EXPECT_EQ(h->Q_Historico->FieldByName("CHAVE_ACESSO")->AsString(),
                      f->Q_Nota_Entrada->FieldByName("CHAVE_ACESSO_NFE")->AsString());
            form->SetModalResult(mrOk);
        });
        ultimo->OnButtonClick(ultimo, r);
        EXPECT_EQ(script.Pending(), 0);
    } else {
        // A row without the button is a failure and not a silent skip, because the checks on this
        // form would otherwise not run at all.
        ADD_FAILURE() << "the demo invoice 1 carries the history button";
    }
}

} // namespace
