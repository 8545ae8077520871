// The manager's document printing for the selected CT-e: which papers each CT-e has (contract of a
// subcontracted trip, declarations of the payer's carrier templates, freight letter, fuelling),
// each template produced for its own CT-e in the CT-e order, and what stops a run.
#include "modelos_fixture.h"

#include "edoc/templates/U_MotorModeloDocumento.h"
#include "edoc/templates/U_eDocImpressaoDocumentos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/office/office.h"
#include "platform/report/layout.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"

#include <QFileInfo>

using namespace korvel;
using namespace korvel::ui;
using korvel::edoc::TF_eDocImpressaoDocumentos;

namespace edoc_impressao_documentos_test {

// Shared by both templates. It names no CT-e itself but takes whatever key list 17 holds at the
// time, so the same SQL serves each document as long as the list is refilled for the next CT-e.
const QString kPorCte = QStringLiteral("SELECT C.ID_CTE, C.NUMERO_DOCUMENTO FROM KORVEL_FIS.CTE C"
                                       " WHERE C.ID_CTE IN (SELECT K.NUMERO FROM KORVEL.CLAUSULA_IN K WHERE K.CHAVE = 17)");

// Sets up CT-e whose papers differ on purpose, with the templates, the company parameter and the
// payer link that lead to them. Tests open the dialog with abre, choose boxes and press view or
// print, with the expected messages scripted beforehand.
class ImpressaoDocumentos : public test::ModelosFixture {
protected:
    void SetUp() override
    {
        // The base comes first, since everything below needs its session.
        test::ModelosFixture::SetUp();
        // Three CT-e that are alike apart from id and number, all in status 'A' and paid by entity
        // 9020. The first element spells out std::tuple, which fixes the type and lets the others
        // be plain braces.
        for (auto [id, numero, situacao] : {std::tuple{900, 4567, "A"}, {901, 4568, "A"}, {902, 4569, "A"}})
            session->execute(QStringLiteral("INSERT INTO KORVEL_FIS.CTE (ID_CTE, CODIGO_EMPRESA, SERIE, NUMERO_DOCUMENTO, SITUACAO, FORMA_EMISSAO,"
                                            " TIPO_CTE, TOMADOR_PAPEL, TOMADOR_ID_ENTIDADE) VALUES (:I, 1, '1', :N, :S, 1, 0, 4, 9020)"),
                             {{QStringLiteral("I"), id}, {QStringLiteral("N"), numero}, {QStringLiteral("S"), QString::fromLatin1(situacao)}});
        // 902 replaces 901, so 901 gets no declaration.
        run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET ID_CTE_SUBSTITUIDO = 901 WHERE ID_CTE = 902"));
        run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, CPF_CNPJ) VALUES (9031, 9031, 'Transportes Cerrado', '11222333000144')"));
        run(QStringLiteral("INSERT INTO KORVEL_VEN.TRANSPORTADORA (SEQUENCIAL_TRANSPORTADORA, ID_ENTIDADE, RAZAO_SOCIAL) VALUES (9031, 9031, 'Transportes Cerrado')"));
        // Trip 50 is subcontracted to entity 9031. The two rows after it put 900 and 901 on the
        // trip, which gives both a contract, while 902 stays off it.
        run(QStringLiteral("INSERT INTO KORVEL_FIS.CTE_VIAGEM (ID_CTE_VIAGEM, DESCRICAO, SUBCONTRATACAO, SUBCONTRATADO_ID_ENTIDADE) VALUES (50, 'Goiânia', 1, 9031)"));
        run(QStringLiteral("INSERT INTO KORVEL_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE) VALUES (1, 50, 900)"));
        run(QStringLiteral("INSERT INTO KORVEL_FIS.CTE_VIAGEM_PEDIDO (ID_CTE_VIAGEM_PEDIDO, ID_CTE_VIAGEM, ID_CTE) VALUES (2, 50, 901)"));
        // Only 900 has a freight letter, so the list shows a CA line for it and none for 901.
        run(QStringLiteral("INSERT INTO KORVEL_FIS.CTE_CARTA_FRETE (SEQUENCIAL_CARTA_FRETE, ID_CTE, NUMERO_CARTA_FRETE, VALOR_SUBCONTRATACAO)"
                           " VALUES (1, 900, 123, 2500)"));
        // Builds a small document whose placeholder <<NUMERO_DOCUMENTO>> is cut across two runs,
        // the second in italics. It is filled in only if the text is put together over the run
        // boundary.
        const auto corpo = [](const char* titulo) {
            return test::docx(QStringLiteral("<w:p><w:r><w:t xml:space=\"preserve\">%1 do CT-e &lt;&lt;NUMERO_</w:t></w:r>"
                                             "<w:r><w:rPr><w:i/></w:rPr><w:t>DOCUMENTO&gt;&gt;</w:t></w:r></w:p>")
                                  .arg(QString::fromUtf8(titulo)));
        };
        modelo(70, QStringLiteral("D"), corpo("Contrato"), QStringLiteral("contrato.docx"));
        consulta(701, 70, QStringLiteral("CTE"), kPorCte);
        modelo(71, QStringLiteral("D"), corpo("Declaração"), QStringLiteral("declaracao.docx"));
        consulta(711, 71, QStringLiteral("CTE"), kPorCte);
        // The two templates are reached by different routes: the contract through the company's
        // parameter, the declaration through the row below that links template 71 to payer 9020.
        run(QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET ID_MODELO_DOCUMENTO_CONTRATO = 70 WHERE CODIGO_EMPRESA = 1"));
        run(QStringLiteral("INSERT INTO KORVEL_VEN.DOCUMENTOS_TRANSPORTADORA (ID_DOCUMENTOS_TRANSPORTADORA, CODIGO_EMPRESA, ID_ENTIDADE,"
                           " ID_MODELO_DOCUMENTO) VALUES (1, 1, 9020, 71)"));
        preparaManager(1);
        // Both key lists are emptied and given the same two CT-e. 902 is left out, as its only
        // role is to replace 901.
        U_Rotinas_BD::LimpaClausulaIn(1);
        U_Rotinas_BD::LimpaClausulaIn(16);
        for (int c : {900, 901}) {
            U_Rotinas_BD::InsereClausulaIn(1, Variant(c));
            U_Rotinas_BD::InsereClausulaIn(16, Variant(c));
        }
    }
    void TearDown() override
    {
        // The dialog is created on the manager form, so it is freed before the base takes that
        // form down.
        if (dialogo)
            dialogo->Free();
        dialogo = nullptr;
        test::ModelosFixture::TearDown();
    }
    // Creates and shows the dialog and keeps it in the member for TearDown. Free an open one
    // before calling this again, or the pointer to it is lost.
    TF_eDocImpressaoDocumentos* abre()
    {
        dialogo = CreateForm<TF_eDocImpressaoDocumentos>(form, form);
        // The slash is needed because file names are added straight to this text. It is set before
        // any document is produced, so the copies land in the test's own folder.
        dialogo->Motor->DiretorioTemp = temp.path() + QLatin1Char('/');
        dialogo->Show();
        return dialogo;
    }
    // Walks the dialog's document query in its own order and gives one "CT-e type file" line per
    // row, leaving the cursor at the end. A freight letter has no file name, so its line ends in a
    // space: "900 CA ".
    QStringList linhas()
    {
        QStringList r;
        TQuery* q = dialogo->ppQ_Reports;
        for (q->First(); !q->Eof(); q->Next())
            r << q->FieldByName(QStringLiteral("ID_CTE"))->AsString() + QLatin1Char(' ') + q->FieldByName(QStringLiteral("TIPO"))->AsString()
                     + QLatin1Char(' ') + q->FieldByName(QStringLiteral("NOME_ARQUIVO"))->AsString();
        return r;
    }
    // Removes itself and the produced documents when the fixture is destroyed.
    QTemporaryDir temp;
    TF_eDocImpressaoDocumentos* dialogo = nullptr;
};

TEST_F(ImpressaoDocumentos, EachCteGetsItsOwnContractAndDeclarationInCteOrder)
{
    abre();
    // 900 has all three papers. 901 has just the contract: it has no freight letter, and its
    // declaration falls away because 902 replaces it.
    EXPECT_EQ(linhas(), (QStringList{QStringLiteral("900 CA "), QStringLiteral("900 CO contrato.docx-900"),
                                     QStringLiteral("900 DE declaracao.docx-900"), QStringLiteral("901 CO contrato.docx-901")}));
    for (TCheckBox* c : {dialogo->chkContrato, dialogo->chkDeclaracao, dialogo->chkCartaFrete}) {
        EXPECT_TRUE(c->Enabled()) << c->objectName().toStdString();
        EXPECT_TRUE(c->Checked()) << c->objectName().toStdString();
    }
    // No fuelling order exists for these CT-e, so the box is neither usable nor ticked.
    EXPECT_FALSE(dialogo->chkAbastecimento->Enabled());
    EXPECT_FALSE(dialogo->chkAbastecimento->Checked());
    test::ManagerFixture::screenshot(dialogo, QStringLiteral("impressao_documentos_cte.png"));
    // Without the freight letter three documents remain, which is why the script expects exactly
    // three files to be opened.
    dialogo->chkCartaFrete->SetChecked(false);
    UiScript script;
    script.ExpectShell(QStringLiteral("open")).ExpectShell(QStringLiteral("open")).ExpectShell(QStringLiteral("open"));
    script.ExpectMessage(QStringLiteral("Processo Concluído!"), mrOk);
    dialogo->B_Visualiza->Click();
    // Each entry gives a file name and, after the bar, the text it must hold. In
    // contrato.docx-9012.docx the digits are CT-e 901 and place 2, counted from 0 over the whole
    // run and not per CT-e.
    EXPECT_EQ(script.Pending(), 0);
    // Each CT-e's copy is named after the template, the CT-e and the document's place in the run.
    const QStringList esperados = {QStringLiteral("contrato.docx-9000.docx|Contrato do CT-e 4567"),
                                   QStringLiteral("declaracao.docx-9001.docx|Declaração do CT-e 4567"),
                                   QStringLiteral("contrato.docx-9012.docx|Contrato do CT-e 4568")};
    for (int i = 0; i < esperados.size(); ++i) {
        const QString arquivo = temp.path() + QLatin1Char('/') + esperados[i].section(QLatin1Char('|'), 0, 0);
        // The script's entries are in the order they were shown, so the first three are the opened
        // files and line up with the expected list. The closing message comes after them.
        EXPECT_EQ(script.Shown()[i].value, arquivo);
        // Fatal, because the next line opens the file to read its text.
        ASSERT_TRUE(QFileInfo::exists(arquivo)) << arquivo.toStdString();
        EXPECT_EQ(office::TDocumentoOffice(arquivo).Texto(), esperados[i].section(QLatin1Char('|'), 1));
    }
    // Key list 17 holds the last CT-e produced.
    EXPECT_EQ(Rows(QStringLiteral("SELECT NUMERO FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 17")), (std::vector<std::vector<QString>>{{QStringLiteral("901")}}));
}

TEST_F(ImpressaoDocumentos, NothingRunsWithoutABoxOrWithACteNotAuthorised)
{
    test::ProgramasImpressao programas;
    abre();
    for (TCheckBox* c : {dialogo->chkContrato, dialogo->chkDeclaracao, dialogo->chkCartaFrete})
        c->SetChecked(false);
    UiScript script;
    script.ExpectMessage(QStringLiteral("É Necessário Informar um Tipo de Documento!"), mrOk);
    // The handler is called directly, with the print button as its sender, so that EAbort reaches
    // EXPECT_THROW.
    EXPECT_THROW(dialogo->B_VisualizaClick(dialogo->B_Imprime), EAbort);
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET SITUACAO = 'D' WHERE ID_CTE = 901"));
    // A new dialog is opened after the status change. The script is kept, so its last Pending()
    // check covers the messages of both dialogs.
    dialogo->Free();
    abre();
    // Only the freight letter stays ticked, and only 900 has one. The run still stops at 901,
    // whose number 4568 is the one in the message.
    dialogo->chkContrato->SetChecked(false);
    dialogo->chkDeclaracao->SetChecked(false);
    script.ExpectMessage(QStringLiteral("O CT-e 4568 Não esta com situação Autorizada! Por favor Verifique."), mrOk);
    EXPECT_THROW(dialogo->B_VisualizaClick(dialogo->B_Imprime), EAbort);
    EXPECT_EQ(script.Pending(), 0);
    // Not even the freight letter of the authorised CT-e.
    EXPECT_TRUE(programas.chamadasLp().isEmpty());
}

TEST_F(ImpressaoDocumentos, OnlyTheFreightLetterTickedPrintsItThroughTheManager)
{
    test::ProgramasImpressao programas;
    abre();
    dialogo->chkContrato->SetChecked(false);
    dialogo->chkDeclaracao->SetChecked(false);
    UiScript script;
    script.ExpectMessage(QStringLiteral("Processo Concluído!"), mrOk);
    dialogo->B_Imprime->Click();
    EXPECT_EQ(script.Pending(), 0);
    // One print job for the one letter of 900, and one row recorded in the emission table. The
    // empty DocOpenOffice below shows that no template document was made along the way.
    EXPECT_EQ(programas.chamadasLp().size(), 1);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.CTE_CARTA_FRETE_EMISSAO")), QStringLiteral("1"));
    EXPECT_TRUE(dialogo->Motor->DocOpenOffice.isEmpty());
}

// The fuelling box prints the fuelling orders of the CT-e ticked in the manager, or says there are none.
TEST_F(ImpressaoDocumentos, TheFuellingBoxPrintsTheFuellingOrdersOfTheCTeTickedInTheManager)
{
    test::ProgramasImpressao programas;
    // Order 77 belongs to trip 50, which CT-e 900 is on, so the order is reached from the CT-e
    // through its trip.
    run(QStringLiteral("INSERT INTO KORVEL_FIS.CTE_VIAGEM_ABASTECIMENTO (ID_CTE_VIAGEM_ABASTECIMENTO, ID_CTE_VIAGEM, NUMERO_ORDEM, LITROS,"
                       " CODIGO_ORDEM_ABASTECIMENTO) VALUES (1, 50, 1, 300, 77)"));
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET FECHADO = 1 WHERE ID_CTE = 900"));
    form->TabSheetCTe->SetTabVisible(true);
    form->PageControl1->SetActivePage(form->TabSheetCTe);
    // Key list 15 feeds the CT-e page. The query is closed and opened again because a change to
    // the list does not alter rows already read.
    U_Rotinas_BD::LimpaClausulaIn(15);
    U_Rotinas_BD::InsereClausulaIn(15, Variant(900));
    form->Q_Cte->Close();
    form->Q_Cte->Open();
    // Ticks or unticks CT-e 900 in the manager's grid. The ASSERT leaves only the lambda, so the
    // test carries on after a failed Locate.
    auto marca = [&](int sel) {
        ASSERT_TRUE(form->Q_Cte->Locate(QStringLiteral("ID_CTE"), Variant(900.0)));
        form->Q_Cte->Edit();
        form->Q_Cte->FieldByName(QStringLiteral("SEL"))->SetAsInteger(sel);
        form->Q_Cte->Post();
    };
    // Ticked before the dialog is opened, since the state of the fuelling box is checked right
    // after that.
    marca(1);
    abre();
    EXPECT_TRUE(dialogo->chkAbastecimento->Enabled());
    EXPECT_TRUE(dialogo->chkAbastecimento->Checked());
    for (TCheckBox* c : {dialogo->chkContrato, dialogo->chkDeclaracao, dialogo->chkCartaFrete})
        c->SetChecked(false);
    {
        UiScript script;
        script.ExpectMessage(QStringLiteral("Processo Concluído!"), mrOk);
        dialogo->B_Imprime->Click();
        EXPECT_EQ(script.Pending(), 0);
    }
    EXPECT_EQ(programas.chamadasLp().size(), 1);
    EXPECT_EQ(form->Q_CTE_Viagem_Abastecimento->FieldByName(QStringLiteral("CODIGO_ORDEM_ABASTECIMENTO"))->AsInteger(), 77);
    // Unticked while the same dialog stays open: the next click has to look at the grid again and
    // not reuse what it found before.
    marca(0);
    UiScript script;
    script.ExpectMessage(QStringLiteral("Não foi Encontrado Dados para a Impressão!"), mrOk);
    // Finding nothing to print does not stop the run; the closing message still follows the
    // notice.
    script.ExpectMessage(QStringLiteral("Processo Concluído!"), mrOk);
    dialogo->B_Imprime->Click();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(programas.chamadasLp().size(), 1) << "nothing more printed";
}

// A contract kept as a report layout: each CT-e's report reads its freight letters through the
// detail query, which follows the master's current CT-e.
TEST_F(ImpressaoDocumentos, AReportContractFollowsItsMasterIntoTheDetail)
{
    // These objects serve only to draw the layout and have no SQL. The pipelines are named CTE and
    // CARTAS, the names under which the template's queries 701 and 702 are stored.
    TQuery mestre(nullptr), detalhe(nullptr);
    TDataSource dsMestre(nullptr), dsDetalhe(nullptr);
    dsMestre.SetDataSet(&mestre);
    dsDetalhe.SetDataSet(&detalhe);
    report::TppDBPipeline pMestre, pDetalhe;
    pMestre.UserName = QStringLiteral("CTE");
    pMestre.DataSource = &dsMestre;
    pDetalhe.UserName = QStringLiteral("CARTAS");
    pDetalhe.DataSource = &dsDetalhe;
    // Keeps the pipelines from opening their data sources, which would fail on queries without
    // SQL.
    pMestre.OpenDataSource = pDetalhe.OpenDataSource = false;
    report::TQuickRep desenho;
    desenho.DataSet = &mestre;
    auto* banda = desenho.CreateBand(report::rbDetail);
    banda->Name = QStringLiteral("Contrato");
    auto* t = banda->Add<report::TQRDBText>();
    t->DataSet = &mestre;
    t->DataField = QStringLiteral("NUMERO_DOCUMENTO");
    // The letters sit in a detail section under the contract band, so they print beneath the CT-e
    // they belong to.
    auto* sub = desenho.CreateSubDetail();
    sub->DataSet = &detalhe;
    sub->Master = banda;
    auto* carta = sub->Add<report::TQRDBText>();
    carta->DataSet = &detalhe;
    carta->DataField = QStringLiteral("CARTA");
    // Template 70 turns from a document into a report layout but keeps its id, so the company
    // parameter and query 701 still lead to it.
    session->execute(QStringLiteral("UPDATE KORVEL.MODELO_DOCUMENTO SET TIPO = 'R', MODELO = :M WHERE ID_MODELO_DOCUMENTO = 70"),
                     {{QStringLiteral("M"), Variant(report::SaveLayout(desenho, {&pMestre, &pDetalhe}))}});
    session->commit();
    // The last argument makes 701 the master of this query. Its :ID_CTE takes the value of the
    // column of that name, which kPorCte selects.
    consulta(702, 70, QStringLiteral("CARTAS"),
             QStringLiteral("SELECT 'Carta ' || NUMERO_CARTA_FRETE CARTA FROM KORVEL_FIS.CTE_CARTA_FRETE WHERE ID_CTE = :ID_CTE"), 0, 701);
    // A letter for 901 as well, with a number of its own, so that letters landing under the wrong
    // CT-e can be told apart.
    run(QStringLiteral("INSERT INTO KORVEL_FIS.CTE_CARTA_FRETE (SEQUENCIAL_CARTA_FRETE, ID_CTE, NUMERO_CARTA_FRETE) VALUES (2, 901, 777)"));
    test::ProgramasImpressao programas;
    abre();
    dialogo->chkDeclaracao->SetChecked(false);
    // Turns off the separate freight letter printout only; the letters inside the contract come
    // from the layout. Two contracts remain, hence two print jobs.
    dialogo->chkCartaFrete->SetChecked(false);
    UiScript script;
    script.ExpectMessage(QStringLiteral("Processo Concluído!"), mrOk);
    dialogo->B_Imprime->Click();
    EXPECT_EQ(script.Pending(), 0);
    ASSERT_EQ(programas.chamadasLp().size(), 2);
    const QString primeiro = test::textoPdf(programas.impresso(0));
    const QString segundo = test::textoPdf(programas.impresso(1));
    // Checked in both directions: the first print has CT-e 4567 with letter 123 and not 777, the
    // second has 4568 with 777 and not 123. A detail stuck on one CT-e, or one listing all
    // letters, would fail.
    EXPECT_TRUE(primeiro.contains(QStringLiteral("4567")) && primeiro.contains(QStringLiteral("Carta 123"))) << primeiro.toStdString();
    EXPECT_FALSE(primeiro.contains(QStringLiteral("Carta 777"))) << primeiro.toStdString();
    EXPECT_TRUE(segundo.contains(QStringLiteral("4568")) && segundo.contains(QStringLiteral("Carta 777"))) << segundo.toStdString();
    EXPECT_FALSE(segundo.contains(QStringLiteral("Carta 123"))) << segundo.toStdString();
}

} // namespace edoc_impressao_documentos_test
