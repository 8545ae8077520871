// The tx2 request format: one tag query's row written as field lines, and the batch number.
#include "edoc_fixture.h"

#include "platform/data/query.h"

using namespace korvel;

namespace edoc_tx2_test {

// Checks the pieces of the tx2 text one at a time: each test puts its rows in place, prepares the
// form, calls one method with a string list of its own and compares the whole list, so order and
// spelling count. The methods append to the list they are given, which is why a test clears it or
// takes a new one between calls. Other tests look at exceptions, the log or the requests sent to
// the manager. The CSRT hash needs neither form nor database and is tested without the fixture.
class Tx2 : public test::ManagerFixture {
protected:
    // Returns the query already open, so its row can be read at once. The caller owns it, and it
    // has to outlive the call that reads from it.
    std::unique_ptr<TQuery> consultaDe(const QString& sql)
    {
        // Created without an owner, so the unique_ptr is the only one to delete it.
        auto q = std::make_unique<TQuery>(nullptr);
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().SetText(sql);
        q->Open();
        return q;
    }
};

TEST_F(Tx2, ARowBecomesItsFieldLinesWithoutTheKeyAndWithoutNulls)
{
    preparaManager();
    // One row with a column for each rule: tpNF_B11 is NULL and gets no line, CNPJ_E02 is a blank
    // and keeps its tag with an empty value, and id_nota is the key and is left out. Names go out
    // in capitals whatever their case in the query.
    auto q = consultaDe(QStringLiteral("SELECT 'NFe' || '5226' ID_A03, NULL tpNF_B11, ' ' CNPJ_E02,\n"
                                       "       ' linha um ' || CHR(13) || CHR(10) || '  linha dois ' infCpl_Z03, 2001 nNF_B08, 1 id_nota\n"
                                       "  FROM dual"));
    QStringList tx2{QStringLiteral("INCLUIR")};
    // The list already holds INCLUIR, which must stay in front: fields are added behind what is
    // there. In infCpl_Z03 the outer blanks go, and the line break with the blanks around it
    // shrinks to a single space, so a value can never break its line in two.
    form->adicionarCamposTX2(tx2, q.get());
    EXPECT_EQ(tx2, (QStringList{QStringLiteral("INCLUIR"), QStringLiteral("ID_A03=NFe5226"), QStringLiteral("CNPJ_E02="),
                                QStringLiteral("INFCPL_Z03=linha um linha dois"), QStringLiteral("NNF_B08=2001")}));
    // A query of its key alone writes nothing.
    auto chave = consultaDe(QStringLiteral("SELECT 1 chave FROM dual"));
    form->adicionarCamposTX2(tx2, chave.get());
    // Still the five lines from before.
    EXPECT_EQ(tx2.size(), 5);
}

// The number is both returned and written as a line into the list.
TEST_F(Tx2, EachBatchDrawsTheNextNumber)
{
    preparaManager();
    QStringList a, b;
    const double primeiro = form->visaoNFe->gerarNumeroLote(a);
    const double segundo = form->visaoNFe->gerarNumeroLote(b);
    // Exact comparison is fine although the numbers are doubles, since a double holds whole
    // numbers of this kind without rounding.
    EXPECT_EQ(segundo, primeiro + 1);
    // Converted to an integer before printing, because QString::number on a double keeps six
    // significant digits by default and would write 1234567 as 1.23457e+06.
    EXPECT_EQ(a, QStringList{QStringLiteral("NumLote=") + QString::number(qint64(primeiro))});
}

TEST_F(Tx2, EachAuthorisedReaderIsAPartByTheLengthOfItsTaxNumber)
{
    // A number of 14 digits, which goes out as CNPJ_GA02.
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ, ATIVA)"
                       " VALUES (7001, 7001, 'Contabilidade Serra', 'J', '11222333000181', 1)"));
    // A number of 11 digits, which goes out as CPF_GA03.
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE (ID_ENTIDADE, CODIGO_ENTIDADE, NOME, TIPO_ENTIDADE, CPF_CNPJ, ATIVA)"
                       " VALUES (7002, 7002, 'Contador Autônomo', 'F', '12345678909', 1)"));
    run(QStringLiteral("INSERT INTO KORVEL_NFE.NOTA_FISCAL_AUTORIZA_XML (ID_NOTA_FISCAL_AUTORIZA_XML, ID_NOTA_FISCAL, ID_ENTIDADE) VALUES (1, 1, 7001)"));
    run(QStringLiteral("INSERT INTO KORVEL_NFE.NOTA_FISCAL_AUTORIZA_XML (ID_NOTA_FISCAL_AUTORIZA_XML, ID_NOTA_FISCAL, ID_ENTIDADE) VALUES (2, 1, 7002)"));
    preparaManager();
    QStringList tx2;
    form->visaoNFe->adicionarParteAutorizacaoXML(tx2, test::kNFeDemo);
    // Every reader gets its own INCLUIRPARTE and SALVARPARTE pair, here in the order of the rows'
    // ids.
    EXPECT_EQ(tx2, (QStringList{QStringLiteral("INCLUIRPARTE=AUTXML"), QStringLiteral("CNPJ_GA02=11222333000181"),
                                QStringLiteral("SALVARPARTE=AUTXML"), QStringLiteral("INCLUIRPARTE=AUTXML"),
                                QStringLiteral("CPF_GA03=12345678909"), QStringLiteral("SALVARPARTE=AUTXML")}));
    tx2.clear();
    // An invoice without readers adds no line at all, not even an empty part.
    form->visaoNFe->adicionarParteAutorizacaoXML(tx2, 999);
    EXPECT_TRUE(tx2.isEmpty());
}

TEST_F(Tx2, ANaturalPersonIssuerUsesTheSeries920To969)
{
    preparaManager();
    // The nearest values outside the range; with 920 and 969 below they show that both ends belong
    // to it.
    for (int serie : {919, 970})
        EXPECT_THROW(form->visaoNFe->validarSeriePessoaFisica(serie, true), Exception) << serie;
    for (int serie : {920, 969})
        EXPECT_NO_THROW(form->visaoNFe->validarSeriePessoaFisica(serie, true)) << serie;
    // With the flag false the range does not apply, so series 1 passes.
    EXPECT_NO_THROW(form->visaoNFe->validarSeriePessoaFisica(1, false));
    try {
        form->visaoNFe->validarSeriePessoaFisica(1, true);
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Atenção! Série 1 não permitida para emitente Pessoa Física. Para este tipo de emitente utilize "
                                              "série entre 920 e 969"));
    }
}

TEST_F(Tx2, TheTaxableUnitIsPrintedWhenAnItemIsTaxedInAnotherUnit)
{
    // Both units start equal, the case that needs no separate taxable unit in print.
    run(QStringLiteral("INSERT INTO KORVEL_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, UNIDADE_MEDIDA, UNIDADE_TRIBUTAVEL) VALUES (801, 1, 'CX', 'CX')"));
    preparaManager();
    form->PageControl1->SetActivePage(form->TabSheetNFe);
    // The NF-e has to be selected before the calls below, which take no id and work on the
    // selection.
    form->selecionarNFe();
    // Replies are queued in the order of the three calls that follow.
    manager.Reply(200, "OK", "text/plain");
    manager.Reply(200, "OK", "text/plain");
    // The HTTP status is 200 here too; the failure is told only by the body, which starts with
    // EXCEPTION.
    manager.Reply(200, "EXCEPTION|EModo|Opção desconhecida", "text/plain");
    form->visaoNFe->atualizarUnidadeTributadaManager();
    // The item is now sold in CX and taxed in KG. The selection is not renewed, so the next call
    // has to notice the change by itself.
    run(QStringLiteral("UPDATE KORVEL_NFE.ITEM_NOTA SET UNIDADE_TRIBUTAVEL = 'KG' WHERE ID_ITEM_NOTA = 801"));
    form->visaoNFe->atualizarUnidadeTributadaManager();
    // ASSERT, because the two lines below index the list: 0 for CX with CX, 1 for CX with KG.
    ASSERT_EQ(manager.RequestCount(), 2);
    EXPECT_EQ(manager.Requests()[0].target, QStringLiteral("/ManagerAPIWeb/nfe/modo?ImprimirUnidadeTributada=0"));
    EXPECT_EQ(manager.Requests()[1].target, QStringLiteral("/ManagerAPIWeb/nfe/modo?ImprimirUnidadeTributada=1"));
    EXPECT_THROW(form->visaoNFe->atualizarUnidadeTributadaManager(), Exception) << "an exception reply is no success";
}

TEST_F(Tx2, AnEntryNFeOfACategoryWithoutStockNeedsItsReversingMovement)
{
    // Category 5 no longer moves stock on entry, and this is what makes the reversing movement
    // compulsory.
    run(QStringLiteral("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET ATUALIZA_ESTOQUE_ENTRADA = 'N' WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 5"));
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET CATEGORIA = 5, ORIGEM = 'ES' WHERE ID_NOTA_FISCAL = 1"));
    preparaManager();
    try {
        // The first argument is the direction of the NF-e: 0 for an entry, 1 for an outgoing one.
        form->visaoNFe->validarCategoriaEntrada(QStringLiteral("0"), test::kNFeDemo);
        ADD_FAILURE() << "no refusal";
    } catch (const Exception& e) {
        // The message ends with the category's number and name, set apart by a lone carriage
        // return.
        EXPECT_EQ(e.Message(), QStringLiteral("Atenção! Operação não permitida! É necessário parametrizar o Tipo de Movimentação de "
                                              "Estorno(Saída) na Categoria da Nota!\rCategoria de Entrada: 5-Material de uso e consumo"));
    }
    // An outgoing NF-e is not checked; with the movement set the entry passes.
    form->visaoNFe->validarCategoriaEntrada(QStringLiteral("1"), test::kNFeDemo);
    run(QStringLiteral("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET TIPO_MOVIMENTACAO_CANCELAMENTO = 12 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 5"));
    form->visaoNFe->validarCategoriaEntrada(QStringLiteral("0"), test::kNFeDemo);
    // Three lines for three calls: the refused entry logs only its start, the outgoing NF-e logs
    // nothing, and the accepted entry logs start and end.
    EXPECT_EQ(logText(), QStringLiteral("Validando Categoria da Nota de Entrada\nValidando Categoria da Nota de Entrada\n"
                                        "Categoria da Nota de Entrada Validada!!"));
}

TEST_F(Tx2, AnItemWithTwoFuelOriginsGetsTwoLa18Parts)
{
    run(QStringLiteral("INSERT INTO KORVEL_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, UNIDADE_MEDIDA) VALUES (811, 1, 'L')"));
    // An import indicator left NULL must come out as 0.
    run(QStringLiteral("INSERT INTO KORVEL_NFE.ITEM_NOTA_ORIGEM_COMBUSTIVEL (ID_ITEM_NOTA_ORIGEM_COMBUSTIVEL, ID_ITEM_NOTA, INDICADOR_IMPORTACAO,"
                       " UF_ORIGEM, PERCENTUAL_ORIGEM) VALUES (1, 811, NULL, 'GO', 60)"));
    // The two shares add up to 100.5, which goes through: the method writes each percentage as
    // stored, with four decimals.
    run(QStringLiteral("INSERT INTO KORVEL_NFE.ITEM_NOTA_ORIGEM_COMBUSTIVEL (ID_ITEM_NOTA_ORIGEM_COMBUSTIVEL, ID_ITEM_NOTA, INDICADOR_IMPORTACAO,"
                       " UF_ORIGEM, PERCENTUAL_ORIGEM) VALUES (2, 811, 1, 'SP', 40.5)"));
    // The state codes are read from the same table the rows refer to, so the expected lines follow
    // the data.
    const QString go = valor(QStringLiteral("SELECT CODIGO_ORGAO_SEFAZ FROM KORVEL_MAT.ESTADO WHERE UF = 'GO'"));
    const QString sp = valor(QStringLiteral("SELECT CODIGO_ORGAO_SEFAZ FROM KORVEL_MAT.ESTADO WHERE UF = 'SP'"));
    // An empty code would make the expected line a bare CUFORIG_LA20=, so the test stops here
    // instead of comparing with it.
    ASSERT_FALSE(go.isEmpty());
    preparaManager();
    QStringList tx2;
    form->visaoNFe->adicionarParteOrigemCombustivel(tx2, 811);
    EXPECT_EQ(tx2, (QStringList{QStringLiteral("INCLUIRPARTE=LA18"), QStringLiteral("INDIMPORT_LA19=0"), QStringLiteral("CUFORIG_LA20=") + go,
                                QStringLiteral("PORIG_LA21=60.0000"), QStringLiteral("SALVARPARTE=LA18"), QStringLiteral("INCLUIRPARTE=LA18"),
                                QStringLiteral("INDIMPORT_LA19=1"), QStringLiteral("CUFORIG_LA20=") + sp, QStringLiteral("PORIG_LA21=40.5000"),
                                QStringLiteral("SALVARPARTE=LA18")}));
}

TEST_F(Tx2, AnIndirectExportNestsItsPartInDetExportAndADrawbackAloneMakesItsOwn)
{
    // Item 821 has a drawback number and no indirect export; item 822 below is the opposite case.
    run(QStringLiteral("INSERT INTO KORVEL_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, UNIDADE_MEDIDA, NUMERO_DRAWBACK) VALUES (821, 1, 'KG', '20260001')"));
    run(QStringLiteral("INSERT INTO KORVEL_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, UNIDADE_MEDIDA) VALUES (822, 1, 'KG')"));
    // The export registration has 16 digits, of which NRE_I53 carries the first 12:
    // 2612345678901234 becomes 261234567890. The quantity 1250.5 is written as 1250.5000.
    run(QStringLiteral("INSERT INTO KORVEL_NFE.ITEM_NOTA_EXPORTACAO_INDIRETA (ID_ITEM_NOTA_EXPORTACAO_INDIRETA, ID_ITEM_NOTA,"
                       " REGISTRO_EXPORTACAO, CHAVE_ACESSO_NFE, QUANTIDADE_EXPORTADA)"
                       " VALUES (1, 822, '2612345678901234', '52260147382916000117550010000020011000020010', 1250.5)"));
    preparaManager();
    QStringList so;
    form->visaoNFe->adicionarParteDetExport(so, 821);
    EXPECT_EQ(so, (QStringList{QStringLiteral("INCLUIRPARTE=detExport"), QStringLiteral("nDraw_I51=20260001"),
                               QStringLiteral("SALVARPARTE=detExport")}));
    QStringList indireta;
    form->visaoNFe->adicionarParteDetExport(indireta, 822);
    // ExportInd is opened and saved inside detExport, so the inner part must be closed before the
    // outer one.
    EXPECT_EQ(indireta, (QStringList{QStringLiteral("INCLUIRPARTE=detExport"), QStringLiteral("INCLUIRPARTE=ExportInd"),
                                     QStringLiteral("NRE_I53=261234567890"),
                                     QStringLiteral("CHNFE_I54=52260147382916000117550010000020011000020010"),
                                     QStringLiteral("QEXPORT_I55=1250.5000"), QStringLiteral("SALVARPARTE=ExportInd"),
                                     QStringLiteral("SALVARPARTE=detExport")}));
    QStringList nada;
    // With nothing to export the method must not open a detExport that would stay empty.
    form->visaoNFe->adicionarParteDetExport(nada, 999);
    EXPECT_TRUE(nada.isEmpty());
}

TEST_F(Tx2, AnItemsExportFieldsGoStraightIntoTheItem)
{
    run(QStringLiteral("INSERT INTO KORVEL_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, UNIDADE_MEDIDA, NUMERO_DRAWBACK, REGISTRO_EXPORTACAO)"
                       " VALUES (831, 1, 'KG', '20260001', '261234567890')"));
    run(QStringLiteral("INSERT INTO KORVEL_NFE.ITEM_NOTA (ID_ITEM_NOTA, ID_NOTA_FISCAL, UNIDADE_MEDIDA) VALUES (832, 1, 'KG')"));
    preparaManager();
    // Starts as an item that is already open, since these fields belong to the item and get no
    // part of their own.
    QStringList item{QStringLiteral("INCLUIRITEM")};
    form->visaoNFe->adicionarParteExportacaoItem(item, 831);
    // Item 832 has neither field, so the list stays at the three lines item 831 left.
    form->visaoNFe->adicionarParteExportacaoItem(item, 832);
    EXPECT_EQ(item, (QStringList{QStringLiteral("INCLUIRITEM"), QStringLiteral("NDRAW_I51=20260001"), QStringLiteral("NRE_I53=261234567890")}));
}

TEST_F(Tx2, TheBillIsOneEntryWithItsTotalsAndOneNumberedEntryPerPositiveInstallment)
{
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET NUMERO_DOCUMENTO = 2001 WHERE ID_NOTA_FISCAL = 1"));
    // The later installment is inserted first, so the order of the entries cannot come from the
    // order of insertion.
    run(QStringLiteral("INSERT INTO KORVEL_NFE.FATURA2 (ID_NOTA_FISCAL, NDUP, DVENC, VDUP) VALUES (1, 'A2', '2027-01-20', 150.5)"));
    run(QStringLiteral("INSERT INTO KORVEL_NFE.FATURA2 (ID_NOTA_FISCAL, NDUP, DVENC, VDUP) VALUES (1, 'A1', '2026-12-20', 100)"));
    // An installment of no value is no installment of the bill.
    run(QStringLiteral("INSERT INTO KORVEL_NFE.FATURA2 (ID_NOTA_FISCAL, NDUP, DVENC, VDUP) VALUES (1, 'A0', '2026-12-10', 0)"));
    preparaManager();
    QStringList tx2;
    form->visaoNFe->adicionarCobrancaTX2NFe(tx2, test::kNFeDemo);
    // The totals add the positive installments, 150.50 and 100.00 to 250.50, with no discount and
    // so the same net value. The entries run by due date and are renumbered: the stored A1 goes
    // out as 001 and A2 as 002. The zero installment has the earliest date but uses up no number.
    EXPECT_EQ(tx2, (QStringList{QStringLiteral("INCLUIRCOBRANCA"), QStringLiteral("NFAT_Y03=2001"), QStringLiteral("VORIG_Y04=250.50"),
                                QStringLiteral("VDESC_Y05=0.00"), QStringLiteral("VLIQ_Y06=250.50"), QStringLiteral("SALVARCOBRANCA"),
                                QStringLiteral("INCLUIRCOBRANCA"), QStringLiteral("NDUP_Y08=001"), QStringLiteral("DVENC_Y09=2026-12-20"),
                                QStringLiteral("VDUP_Y10=100.00"), QStringLiteral("SALVARCOBRANCA"), QStringLiteral("INCLUIRCOBRANCA"),
                                QStringLiteral("NDUP_Y08=002"), QStringLiteral("DVENC_Y09=2027-01-20"), QStringLiteral("VDUP_Y10=150.50"),
                                QStringLiteral("SALVARCOBRANCA")}));
    // Without a positive installment nothing is billed.
    run(QStringLiteral("DELETE FROM KORVEL_NFE.FATURA2 WHERE VDUP > 0"));
    // The zero installment is still in the table, so this shows that rows of no value do not count
    // as a bill. The list is cleared because the method appends.
    tx2.clear();
    form->visaoNFe->adicionarCobrancaTX2NFe(tx2, test::kNFeDemo);
    EXPECT_TRUE(tx2.isEmpty()) << tx2.join(QLatin1Char('|')).toStdString();
}

// Uses TEST and not TEST_F, since hashCSRT depends on its two arguments alone.
TEST(Tx2Hash, TheTechnicalResponsiblesHashIsSha1OfTheCsrtAndTheKeyInBase64)
{
    // The example the tax authority publishes with its rules for the technical responsible.
    const QString hash = edoc::hashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"),
                                        QStringLiteral("41180678393592000146558900000006041028190697"));
    EXPECT_EQ(hash, QStringLiteral("aWv6LeEM4X6u4+qBI2OYZ8grigw="));
    // SHA-1 gives 20 bytes, which Base64 turns into 28 characters including one padding sign; the
    // same hash in hexadecimal would have 40.
    EXPECT_EQ(hash.size(), 28);
    // The key is part of the hash: another document, another hash.
    EXPECT_NE(edoc::hashCSRT(QStringLiteral("G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO"),
                             QStringLiteral("41180678393592000146558900000006041028190698")),
              hash);
}

} // namespace edoc_tx2_test

