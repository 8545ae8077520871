// The multi-CT-e tab: the carrier integration's transport documents, and their import without a
// screen, where every problem is written to the document's error column instead of a dialog.
#include "browse_fixture.h"

#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/screenshot.h"
#include "platform/ui/services.h"

using namespace korvel;
using namespace korvel::ui;
using korvel::test::kHoje;

namespace multicte_test {

// The three documents that SetUp stores, numbered 7001 to 7003 in this order: one without XML, one
// of layout 2.00 and one of layout 3.00.
const QString kSemXml = QStringLiteral("41260123947615000125570010000070011000070013");
const QString kV200 = QStringLiteral("41260123947615000125570010000070021000070024");
const QString kV300 = QStringLiteral("41260123947615000125570010000070031000070035");

// Builds a minimal document with an issuer and a total of 850.00, the figure that the distribution
// message shows doubled as 1700. arg() replaces both places marked %1 with the version.
QString cte(const char* versao)
{
    return QStringLiteral("<cteProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"%1\"><CTe><infCte versao=\"%1\">"
                          "<emit><CNPJ>23947615000125</CNPJ></emit><vPrest><vTPrest>850.00</vTPrest></vPrest></infCte></CTe></cteProc>")
        .arg(QString::fromLatin1(versao));
}

// The freight category distributes the CT-e's value once for the multi-CT-e account and once more
// for the category's freight commitment, so the save's distribution check refuses the document.
const QString kDistribuicaoDobrada =
    QStringLiteral("Erro ao importar nota  -  - Valor da Distribuição Financeira 1700 não confere com os itens da nota. Item:5303 = 850");

// Prepares a configuration that lets an import run as far as the save, plus three collected
// documents. Tests then break one setting or add a document of their own.
class MultiCte : public test::BrowseFixture {
protected:
    void SetUp() override
    {
        // Runs first because the statements below need the session and the demo data of the base
        // fixture.
        BrowseFixture::SetUp();
        // Ordinary and complementary documents both get category 3. The cost object can stay 0
        // because account 900 is inserted without a cost centre.
        run("UPDATE KORVEL_VEN.PARAMETROS SET ATIVAR_INTEGRACAO_MULTI_CTE = 1, MULTICTE_CATEGORIA = 3, MULTICTE_COMP_CATEGORIA = 3,"
            " MULTICTE_CONTA_CONTABIL = 900, MULTICTE_OBJETO_CUSTO = 0 WHERE CODIGO_EMPRESA = 1");
        // With the unified chart a commitment code is the ledger account's number, so the freight
        // account doubles as the distribution's commitment.
        run("INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CONTA, DESCRICAO, CODIGO_EMPRESA, POSSUI_CENTRO_CUSTO)"
            " VALUES (900, '31104', 'Fretes sobre compras', 1, 0)");
        // The tax rules start 30 days back, so documents issued today fall after the start.
        run("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = TRUNC(SYSDATE) - 30");
        int id = 1;
        for (const auto& [chave, xml] : std::vector<std::pair<QString, QString>>{{kSemXml, QString()}, {kV200, cte("2.00")},
                                                                                 {kV300, cte("3.00")}}) {
            // The id drives the other values: id 2 gives protocol PRT-2 and number 7002.
            // CTE_FINALIZADO 0 marks the document as still to be imported.
            session->execute("INSERT INTO KORVEL_VEN.ITEM_MULTICTE (ID_ITEM_MULTICTE, PROTOCOLO_INTEGRACAO, CTE_NUMERO, CTE_SERIE,"
                             " CTE_CHAVE_ACESSO, CTE_DATA_EMISSAO, CTE_SITUACAO, CTE_XML, CTE_FINALIZADO)"
                             " VALUES (:ID, :P, :N, '1', :C, TRUNC(SYSDATE), 'A', :X, 0)",
                             {{"ID", id}, {"P", QStringLiteral("PRT-%1").arg(id)}, {"N", 7000 + id}, {"C", chave},
                              {"X", xml.isEmpty() ? Variant() : Variant(xml)}});
            // Advances in step with the list above, which ties each key to its number.
            ++id;
        }
        // Committed, so a rollback during a failing import cannot take the prepared rows away.
        session->commit();
    }
    // Opens the list and changes to the multi-CT-e tab; the change of tab loads Q_MultiCTE, so
    // callers can count or locate rows straight away.
    invoices::TF_Nota_Entrada_Novo* abreMultiCte()
    {
        auto* f = abreLista();
        EXPECT_TRUE(f->tsMultiCTe->TabVisible());
        f->pgPrincipal->setCurrentWidget(f->tsMultiCTe);
        return f;
    }
    // The import button works on the current row, so the query is first moved to the document.
    // Needs the form opened by abreMultiCte. A failed ASSERT leaves this helper, not the calling
    // test.
    void importa(const QString& chave)
    {
        ASSERT_TRUE(lista->Q_MultiCTE->Locate("CTE_CHAVE_ACESSO", Variant(chave))) << chave.toStdString();
        clica(lista->btnImportarMultiCTE);
    }
    // Reads the error column from the table and not from the grid, so it shows what was stored. A
    // null column compares equal to an empty QString. Complementary documents keep theirs in
    // another table, hence the second parameter.
    QString erro(const QString& chave, const char* tabela = "ITEM_MULTICTE")
    {
        return valor(QStringLiteral("SELECT CTE_LOG_ERROS FROM KORVEL_VEN.%1 WHERE CTE_CHAVE_ACESSO = '%2'")
                         .arg(QString::fromLatin1(tabela), chave));
    }
};

// Imports all three documents in one session and checks that each ends with its own message, that
// no dialog state is left behind and that a later import starts afresh.
TEST_F(MultiCte, ARunOverThreeDocumentsRecordsEachOnesOutcome)
{
    auto* f = abreMultiCte();
    ASSERT_EQ(f->Q_MultiCTE->RecordCount(), 3);
    // The first two fail early and the third late; going on to the next one shows that a failure
    // does not block the rest.
    for (const QString& c : {kSemXml, kV200, kV300})
        importa(c);
    EXPECT_EQ(erro(kSemXml), QStringLiteral("Erro ao importar XML do CTe: Chave de Acesso: ") + kSemXml + QStringLiteral(" não encontrada!"));
    EXPECT_EQ(erro(kV200), QStringLiteral("Erro ao importar XML: Operation aborted - Chave de Acesso: ") + kV200);
    // A CT-e 3.00 is driven through the mapping form up to the save, whose distribution check stops it.
    EXPECT_EQ(erro(kV300), kDistribuicaoDobrada);
    EXPECT_TRUE(erros.isEmpty()) << "no failure reaches the exception window: " << erros.join('\n').toStdString();
    // The flag is global and changes how a save reports its problems, so it must be off again
    // after failed imports too.
    EXPECT_FALSE(invoices::vImportacaoMultiCTe);
    EXPECT_EQ(f->Q_MultiCTE->RecordCount(), 3) << "the tab was reloaded and nothing was finished";
    // The tab was reloaded after the imports, so the row is found again by its key before its
    // column is read.
    ASSERT_TRUE(f->Q_MultiCTE->Locate("CTE_CHAVE_ACESSO", Variant(kV200)));
    EXPECT_EQ(f->Q_MultiCTE->FieldByName("CTE_LOG_ERROS")->AsString(), erro(kV200)) << "the grid's error column shows it";

    f->resize(1290, 660);
    ui::SaveScreenshot(f, QStringLiteral("screenshots/multicte_tab.png"));

    // Afterwards the module's exception window is the handler again.
    RunHandler(f, [] { throw Exception(QStringLiteral("falha depois da importação")); });
    // Comparing the whole list shows that this exception arrived and that nothing from the imports
    // had been collected before it.
    EXPECT_EQ(erros, QStringList{QStringLiteral("falha depois da importação")});
    // The document's column still holds the import's message, so the later exception was not
    // written to it.
    EXPECT_EQ(erro(kV300), kDistribuicaoDobrada);

    // A second import clears the column first.
    run("UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL");
    // kV300 still carries the distribution message at this point. The exact comparison below shows
    // that the new text replaces it and is not appended.
    importa(kV300);
    EXPECT_EQ(erro(kV300), QStringLiteral("É necessário ativar as Regras de Imposto Automático para realizar a importação do Multi Cte"));
}

// In the driven import an item whose batches do not add up to its quantity is written against
// the document being imported and its rules go on; the clerk's own save is refused.
TEST_F(MultiCte, ABatchDivergenceIsRecordedAgainstTheDocumentAndTheItemGoesOn)
{
    auto* f = abreMultiCte();
    // No import is started in this test. The row on which the query stands is the document that
    // receives the message when the flag is set.
    ASSERT_TRUE(f->Q_MultiCTE->Locate("CTE_CHAVE_ACESSO", Variant(kV300)));
    ASSERT_FALSE(f->Q_Nota_Entrada->IsEmpty());
    const int nota = f->Q_Nota_Entrada->FieldByName("SEQUENCIAL_NOTA_ENTRADA")->AsInteger();
    // Batch control is turned on for the materials of this invoice, whose items have a quantity
    // but no batches. That difference is what the save has to notice.
    run(QStringLiteral("UPDATE KORVEL_MAT.MATERIAL SET UTILIZA_LOTE_VALIDADE = 1 WHERE CODIGO_MATERIAL IN (SELECT CODIGO_MATERIAL FROM "
                       "KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = %1)")
            .arg(nota));
    run("COMMIT");
    invoices::TF_Nota_Entrada_Detalhe_Novo* d = f->F_Detalhe;
    // The detail form is not opened through the screen here, so the links it needs to the invoice
    // and item queries are set by hand.
    d->MainTable = f->Q_Nota_Entrada;
    TQuery* q = d->Q_Item_Entrada;
    // The query is closed and opened again so that the new parameter takes effect.
    q->Close();
    q->ParamByName("SEQUENCIAL_NOTA_ENTRADA")->SetValue(Variant(nota));
    q->Open();
    ASSERT_FALSE(q->IsEmpty()) << nota;
    // With a quantity of 0 there would be no difference from the missing batches, and nothing to
    // detect.
    ASSERT_GT(q->FieldByName("QUANTIDADE_UND")->AsFloat(), 0) << "no batch holds it";
    invoices::F_Nota_Entrada_Detalhe_Item_Novo->MainTable = q;
    invoices::F_Nota_Entrada_Detalhe_Item_Novo->ClickAdiciona = false;
    const QString inconsistencia = QStringLiteral("Multi CTe importado com inconsistências.");
    // The driven pass comes first and leaves its message in the column; the second pass reads that
    // same text again after the clerk's save was refused.
    for (bool conduzida : {true, false}) {
        SCOPED_TRACE(conduzida);
        q->Edit();
        // The two codes differ on purpose. A rule that runs after the batch check brings COFINS to
        // the PIS code, so 50 in place of 70 shows that processing went past the divergence.
        q->FieldByName("SITUACAO_TRIBUTARIA_PIS")->SetValue(Variant(QStringLiteral("50")));
        q->FieldByName("SITUACAO_TRIBUTARIA_COFINS")->SetValue(Variant(QStringLiteral("70")));
        // A new script for each pass. In the driven pass it expects no message at all.
        UiScript script;
        invoices::vImportacaoMultiCTe = conduzida;
        if (conduzida) {
            EXPECT_NO_THROW(d->BeforePostItemEntrada());
            EXPECT_EQ(q->FieldByName("SITUACAO_TRIBUTARIA_COFINS")->AsString(), QStringLiteral("50")) << "the later rules ran";
        } else {
            script.ExpectMessage(QStringLiteral("Quantidade da Nota divergente da Quantidade do Lote!"), mrOk);
            // The clerk gets the message and EAbort then ends the save, so the item is not posted.
            EXPECT_THROW(d->BeforePostItemEntrada(), EAbort);
        }
        // Reset before the remaining checks because the flag is global and would change the
        // behaviour of later tests.
        invoices::vImportacaoMultiCTe = false;
        // Nothing pending means that the message expected in the clerk's pass was really shown.
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(erro(kV300), inconsistencia) << "only the driven import writes it";
        EXPECT_EQ(erro(kV200), QString());
        // Drops the edited values, so the next pass begins from the stored item.
        q->Cancel();
    }
}

// One faulty configuration: statements run over the valid set-up of the fixture, and the refusal
// they must lead to.
struct ConfigCase {
    const char* what;
    std::vector<const char*> sql;
    const char* inicio;  // the message the error column starts with
};

// Inherits the configuration and documents of MultiCte, so each case needs to state just the
// setting that it spoils.
class MultiCteConfig : public MultiCte, public ::testing::WithParamInterface<ConfigCase> {};

TEST_P(MultiCteConfig, ARefusedConfigurationOnlyWritesItsMessage)
{
    // Run before the form opens. The statements are plain ASCII, so fromLatin1 is enough, whereas
    // the expected messages have accents and go through fromUtf8.
    for (const char* s : GetParam().sql)
        run(QString::fromLatin1(s));
    abreMultiCte();
    importa(kV300);
    // Compares the beginning alone, because the stored message goes on after the part given in the
    // table.
    EXPECT_TRUE(erro(kV300).startsWith(QString::fromUtf8(GetParam().inicio))) << erro(kV300).toStdString();
    EXPECT_EQ(erro(kV200), QString()) << "only the imported document's column changes";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Each case starts from a working set-up. A start date of tomorrow makes today's document too old.
// An account of another company brings up the category message, so the case without an account
// adds a row with id 0 to reach the account message. The last case turns on the cost centre while
// the cost object is still 0.
INSTANTIATE_TEST_SUITE_P(Browse, MultiCteConfig, ::testing::Values(
    ConfigCase{"automatic entry taxes off", {"UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = NULL"},
               "É necessário ativar as Regras de Imposto Automático"},
    ConfigCase{"issued before the rules started", {"UPDATE KORVEL.CONFIG_KORVEL SET INICIO_IMPOSTO_ENTRADA_AUTO = TRUNC(SYSDATE) + 1"},
               "Data de Emissão é \"anterior\" a data de ativação das Regras de Imposto Automático"},
    ConfigCase{"no category", {"UPDATE KORVEL_VEN.PARAMETROS SET MULTICTE_CATEGORIA = NULL WHERE CODIGO_EMPRESA = 1"},
               "Não foi configurado uma \"Categoria de Entrada\""},
    ConfigCase{"an account of another chart", {"UPDATE KORVEL_FIS.CONTA_CONTABIL SET CODIGO_EMPRESA = 2 WHERE ID_CONTA_CONTABIL = 900"},
               "Não foi configurado uma \"Categoria de Entrada\""},
    ConfigCase{"no account", {"UPDATE KORVEL_VEN.PARAMETROS SET MULTICTE_CONTA_CONTABIL = 0 WHERE CODIGO_EMPRESA = 1",
                              "INSERT INTO KORVEL_FIS.CONTA_CONTABIL (ID_CONTA_CONTABIL, CODIGO_EMPRESA) VALUES (0, 1)"},
               "Não foi configurado uma \"Conta Contábil\""},
    ConfigCase{"a cost-centre account without a cost object", {"UPDATE KORVEL_FIS.CONTA_CONTABIL SET POSSUI_CENTRO_CUSTO = 1"},
               "Não foi configurado um \"Objeto de Custo\""}));

TEST_F(MultiCte, AComplementaryCteUsesTheComplementaryCategory)
{
    // Spoils the complementary category alone; the ordinary one keeps its 3, which the second
    // import at the end depends on.
    run("UPDATE KORVEL_VEN.PARAMETROS SET MULTICTE_COMP_CATEGORIA = 0 WHERE CODIGO_EMPRESA = 1");
    const QString chave = QStringLiteral("41260123947615000125570010000070091000070096");
    // The statement is passed complete, without bound values: the key goes in through arg(), then
    // :X is replaced by the quoted XML.
    run(QStringLiteral("INSERT INTO KORVEL_VEN.MULTICTE_COMPLEMENTAR (ID_MULTICTE_COMPLEMENTAR, PROTOCOLO_INTEGRACAO, CTE_NUMERO,"
                       " CTE_CHAVE_ACESSO, CTE_DATA_EMISSAO, CTE_XML, CTE_FINALIZADO) VALUES (9, 'PRT-C9', 7009, '%1', TRUNC(SYSDATE), :X, 0)")
            .arg(chave).replace(":X", "'" + cte("4.00") + "'"));
    // A complementary document is listed just when its key also has a row in this table, so the
    // row is added before the tab is opened.
    run(QStringLiteral("INSERT INTO KORVEL_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CHAVE_ACESSO, CODIGO_EMPRESA, SITUACAO_NFE,"
                       " ESPECIE, DATA_EMISSAO) VALUES (60, '%1', 1, 'AUTORIZADA', 'CTE', TRUNC(SYSDATE))").arg(chave));
    auto* f = abreMultiCte();
    ASSERT_EQ(f->Q_MultiCTE->RecordCount(), 4) << "a complementary CT-e is listed when it was collected";
    ASSERT_TRUE(f->Q_MultiCTE->Locate("CTE_CHAVE_ACESSO", Variant(chave)));
    EXPECT_EQ(f->Q_MultiCTE->FieldByName("TIPO")->AsString(), QStringLiteral("MultiCTe Complementar"));
    importa(chave);
    // The message is looked for in the complementary table, where this document lives.
    EXPECT_TRUE(erro(chave, "MULTICTE_COMPLEMENTAR").startsWith(QStringLiteral("Não foi configurado uma \"Categoria de Entrada\"")));
    // Imported in the same session after the refusal, to show that the category is chosen for each
    // document.
    importa(kV300);
    EXPECT_EQ(erro(kV300), kDistribuicaoDobrada) << "an ordinary CT-e keeps its freight category";
}

TEST_F(MultiCte, TheDocumentSearchComparesTheCteNumberAndPositioningJumpsToTheDocument)
{
    auto* f = abreMultiCte();
    // Item 0 searches by document, which on this tab means the CT-e number: 7002 finds the second
    // prepared document.
    f->ComboCampo->SetItemIndex(0);
    f->Word_Search->SetText(QStringLiteral("7002"));
    clica(f->btnLocaliza);
    ASSERT_EQ(f->Q_MultiCTE->RecordCount(), 1);
    EXPECT_EQ(f->Q_MultiCTE->FieldByName("CTE_CHAVE_ACESSO")->AsString(), kV200);

    // Without an invoice the clerk lands on the collected document's key on the import tab.
    clica(f->btnPosicinarInconcistencia);
    EXPECT_EQ(f->pgPrincipal->ActivePage(), f->tsImportacaoXML);
    EXPECT_EQ(f->Word_Search->Text(), QStringLiteral("7002")) << "the search line is put back";
    EXPECT_EQ(f->ComboCampo->ItemIndex(), 0);

    // With an invoice carrying the key, on the invoice list.
    run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET CHAVE_ACESSO_NFE = '%1' WHERE SEQUENCIAL_NOTA_ENTRADA = 4").arg(kV200));
    f->pgPrincipal->setCurrentWidget(f->tsMultiCTe);
    // Searching again reads the row anew, now with the invoice that carries its key. The text 7002
    // is still in the search line.
    clica(f->btnLocaliza);
    ASSERT_EQ(f->Q_MultiCTE->RecordCount(), 1);
    EXPECT_EQ(f->Q_MultiCTE->FieldByName("DOCUMENTO_NOTA_ENTRADA")->AsString(), QStringLiteral("3310"));
    clica(f->btnPosicinarInconcistencia);
    EXPECT_EQ(f->pgPrincipal->ActivePage(), f->tsNotasEntrada);
    EXPECT_EQ(chaves(), (std::set<int>{4})) << "the closed invoice shows, and is not opened";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Leaves the import tab on one document and imports another from the multi-CT-e tab, then checks
// which of the two collected rows was marked.
TEST_F(MultiCte, AGtveDocumentMarksItsOwnCollectedRowWhateverTheImportListShows)
{
    const QString gtve = QStringLiteral("41260123947615000125640010000070041000070046");
    // The XML has GTVeProc as its root instead of cteProc, which is what sets this document apart
    // from the three prepared ones.
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ITEM_MULTICTE (ID_ITEM_MULTICTE, PROTOCOLO_INTEGRACAO, CTE_NUMERO, CTE_SERIE,"
                       " CTE_CHAVE_ACESSO, CTE_DATA_EMISSAO, CTE_SITUACAO, CTE_XML, CTE_FINALIZADO) VALUES (4, 'PRT-4', 7004, '1', '%1',"
                       " TRUNC(SYSDATE), 'A', '<GTVeProc xmlns=\"http://www.portalfiscal.inf.br/cte\" versao=\"4.00\"/>', 0)")
            .arg(gtve));
    int id = 70;
    // Both documents get a collected row, with ids 70 and 71, and start with the same values, so a
    // difference at the end comes from the import.
    for (const QString& c : {gtve, kV300})
        run(QStringLiteral("INSERT INTO KORVEL_FIS.MDE_CONSULTARETORNO (ID_MDECONSULTARETORNO, CHAVE_ACESSO, CODIGO_EMPRESA, SITUACAO_NFE,"
                           " ESPECIE, DATA_EMISSAO) VALUES (%1, '%2', 1, 'AUTORIZADA', 'CTE', TRUNC(SYSDATE))")
                .arg(id++)
                .arg(c));
    // The import tab was left on another collected document.
    auto* f = abreLista();
    f->pgPrincipal->setCurrentWidget(f->tsImportacaoXML);
    // Widens the period to the last five days; both rows are dated today and fall inside it.
    f->edtEmissaoInicial->SetDate(kHoje - 5);
    clica(f->btnLocaliza);
    // Places the import list on kV300. An import that marked the current row of this list, without
    // looking for the key, would change the wrong document.
    ASSERT_TRUE(f->Q_ImportaXML->Locate("CHAVE", Variant(kV300)));
    f->pgPrincipal->setCurrentWidget(f->tsMultiCTe);
    // Three documents from SetUp and the one added here.
    ASSERT_EQ(f->Q_MultiCTE->RecordCount(), 4);
    importa(gtve);

    EXPECT_EQ(erro(gtve), QStringLiteral("Erro ao importar XML: Operation aborted - Chave de Acesso: ") + gtve);
    // Joins the three marks into one string so that a single comparison covers them. NVL keeps a
    // null visible, as a dash or as 0.
    const QString marcas = QStringLiteral("SELECT NVL(SITUACAO_NFE, '-') || '|' || NVL(ARQUIVO_XML_INVALIDO, '-') || '|' || NVL(IGNORAR_IMPORTACAO, 0)"
                                          " FROM KORVEL_FIS.MDE_CONSULTARETORNO WHERE CHAVE_ACESSO = '%1'");
    // All three marks change together: the status names the document type, the file is flagged as
    // invalid and the row is to be ignored by later imports.
    EXPECT_EQ(valor(marcas.arg(gtve)), QStringLiteral("GTVe|S|1"));
    EXPECT_EQ(valor(marcas.arg(kV300)), QStringLiteral("AUTORIZADA|N|0")) << "the import list's row is left alone";
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace
