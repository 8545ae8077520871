// The whole tx2 block of the demo's NF-e being typed, each compared byte for byte with its
// expected block in tests/fixtures/tx2_nfe, and the header's rules around it.
#include "edoc_fixture.h"

#include "platform/data/query.h"
#include "platform/ui/controls.h"

#include <QFile>
#include <QIODevice>
#include <QRegularExpression>

using namespace korvel;

namespace edoc_tx2_nfe_test {

// Builds demo invoices through montarTX2NFe and checks both the lines it returns and what it
// leaves in the database, the log and the manager's request list. A test first changes rows with
// run, then calls monta, which prepares the form once, opens the parameter queries and hands back
// the filled TNFe. Bloco compares the whole text with a file, Regra looks for single lines after a
// few statements, and the plain tests cover refusals and the environment lookup. Rows that the
// parameter queries read must be changed before the first monta of a test, because
// Q_ParametrosVendas is opened only there.
class Tx2NFe : public test::ManagerFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first, since run is used right after it. ENVIA_HASH_RESP_TECNICO
        // is put at 1 for the whole suite, so a case that wants a block without the hash lines has
        // to set it back to 0 itself.
        test::ManagerFixture::SetUp();
        // Company 1's technical responsible, who signs its NF-e with the installation's CSRT.
        run(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET CNPJ_RESP_TECNICO = '09876543000141', CONTATO_RESP_TECNICO = 'Carlos Menezes',"
                           " EMAIL_RESP_TECNICO = 'suporte@korvel.com.br', FONE_RESP_TECNICO = '6230001234', ENVIA_HASH_RESP_TECNICO = 1,"
                           " ID_CSRT_RESP_TECNICO = '01' WHERE CODIGO_EMPRESA = 1"));
        // The CSRT reaches the code through the process environment and not through a table. It is
        // set before any block is built, and a test may still remove it before calling monta.
        qputenv("KORVEL_EDOC_CSRT", "G8063VRTNDMO886SFNK5LDUDEI24XJ22YIPO");
    }
    void TearDown() override
    {
        // The variable belongs to the process and not to the fixture object, so leaving it set
        // would let it leak into later tests of the same binary. Removing it twice does no harm,
        // which matters for the test that unsets it itself.
        qunsetenv("KORVEL_EDOC_CSRT");
        test::ManagerFixture::TearDown();
    }
    // Builds the block of one invoice and returns the structure montarTX2NFe filled. It may be
    // called several times in a test; exceptions of the build pass through to the caller, and the
    // refusal tests rely on that.
    edoc::TNFe monta(int id)
    {
        // Only the first call of a test prepares the form. Later calls keep it as the test left
        // it, including the caption of lblAmbiente, so a test can blank the caption and build
        // again without it being restored here.
        if (!form) {
            preparaManager();
            // The parameter goes in before Open, because the query runs with the value it has at
            // that moment. Company 1 is the one whose rows SetUp and the cases change.
            form->Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsInteger(1);
            form->Q_ParametrosVendas->Open();
            // Closed first so that the query runs again with company 1 and reads the rows as the
            // test has just changed them; an open dataset would keep what it read earlier.
            form->Q_Parametros->Close();
            form->Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))->SetAsInteger(1);
            form->Q_Parametros->Open();
            // The environment as the status request leaves it.
            form->lblAmbiente->SetCaption(QStringLiteral("Homologação"));
        }
        edoc::TNFe nfe;
        // The id is the only input. The key and the lines are filled in by montarTX2NFe, so what a
        // test reads from nfe afterwards comes from the build.
        nfe.id_nota = id;
        form->visaoNFe->montarTX2NFe(nfe);
        return nfe;
    }
    // Reads the expected text of an invoice, named by its id: 9804 is tx2_nfe/9804.tx2.
    static QByteArray esperado(int id)
    {
        QFile f(test::fixturePath(QStringLiteral("tx2_nfe/%1.tx2").arg(id)));
        // EXPECT and not ASSERT, because a gtest ASSERT returns without a value and cannot stand
        // in a function that returns one. With a missing file the test goes on with empty bytes
        // and fails at the comparison too. The file is opened without the Text flag, so its CRLF
        // pairs arrive untranslated.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
        return f.readAll();
    }
};

struct CasoBloco {
    // Also the suffix of the test's name, so it must be unique in the suite and made of ASCII
    // letters, digits and underscores.
    const char* nome;
    int id;
};

// WithParamInterface is mixed in because Tx2NFe is already a gtest fixture; TestWithParam would
// bring in a second Test base.
class Bloco : public Tx2NFe, public ::testing::WithParamInterface<CasoBloco> {};

TEST_P(Bloco, TheBlockIsTheExpectedOneByteForByteAndIsStored)
{
    const CasoBloco& c = GetParam();
    const edoc::TNFe nfe = monta(c.id);
    // join puts CRLF between the lines but not after the last one, so the closing CRLF is added to
    // match the file. Both sides are compared as UTF-8 bytes, which makes accents and line ends
    // count as well.
    const QByteArray texto = nfe.NFe.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    const QByteArray bloco = esperado(c.id);
    EXPECT_EQ(texto, bloco);
    // EXPECT_EQ does not stop the test, so a mismatch still gets here and the built text can be
    // kept.
    if (texto != bloco) {
        // The block built, beside the test binary, for a look at what differs.
        QFile f(test::binaryDir() + QStringLiteral("/tx2_nfe_%1.tx2").arg(c.id));
        // A file that cannot be opened is passed over, since the test has already failed by now.
        if (f.open(QIODevice::WriteOnly))
            f.write(texto);
    }
    // The key handed back must be the one held in the invoice's row, not a second one made during
    // the build.
    EXPECT_EQ(nfe.chave_acesso, valor(QStringLiteral("SELECT chave_acesso FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = %1").arg(c.id)));
    // The stored text is the same join without the closing CRLF, so it is compared with the joined
    // lines and not with texto.
    EXPECT_EQ(valor(QStringLiteral("SELECT arquivo_tx2 FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = %1").arg(c.id)),
              nfe.NFe.join(QStringLiteral("\r\n")));
}

// The lambda turns nome into the last part of the test's name, so the diesel case ends in
// /Diesel_with_two_fuel_origins and can be picked by a filter. A new case needs its invoice in the
// demo data and a fixture file with the same id.
INSTANTIATE_TEST_SUITE_P(
    Demo, Bloco,
    ::testing::Values(CasoBloco{"Sale_in_the_state_with_its_bill_and_boleto", 9801},
                      CasoBloco{"Interstate_with_ICMS_ST_paid_two_ways", 9802},
                      CasoBloco{"Export_with_its_boarding_drawback_and_observation", 9803},
                      CasoBloco{"Diesel_with_two_fuel_origins", 9804},
                      CasoBloco{"Import_with_DI_two_additions_and_notes_not_yet_in_force", 9805}),
    [](const ::testing::TestParamInfo<CasoBloco>& i) { return std::string(i.param.nome); });

} // namespace edoc_tx2_nfe_test

namespace edoc_tx2_nfe_test {

// One rule of the header, items or payments: what the block of an invoice then holds and lacks.
struct CasoRegra {
    const char* nome;
    int id;
    // Run in list order, so a row that others refer to is listed before them.
    QStringList ajustes;   // statements run before the block is built
    // Whole lines, tag and value, that must each be in the block.
    QStringList presentes;
    // An entry ending in = bans the tag with whatever value, while an entry with a value bans just
    // that exact line.
    QStringList ausentes;
};

class Regra : public Tx2NFe, public ::testing::WithParamInterface<CasoRegra> {};

TEST_P(Regra, TheBlockFollowsTheRule)
{
    const CasoRegra& c = GetParam();
    // All statements run before monta, so the parameter queries it opens already see them.
    for (const QString& sql : c.ajustes)
        run(sql);
    const QStringList bloco = monta(c.id).NFe;
    // contains on a string list compares whole elements. CEAN_I03= is therefore found only when
    // the line has an empty value, and CEAN_I03=SEM GTIN does not satisfy it.
    for (const QString& l : c.presentes)
        EXPECT_TRUE(bloco.contains(l)) << l.toStdString() << "\n" << bloco.join('\n').toStdString();
    // PLACA_X19= becomes the pattern ^PLACA_X19= and so catches PLACA_X19=KDL7C34 too.
    // TPAG_YA02=15 does not end in = and leaves TPAG_YA02=03 alone. The entry goes into the
    // pattern unescaped, which holds as long as tags are letters, digits and underscores.
    for (const QString& l : c.ausentes)
        EXPECT_FALSE(bloco.contains(l) || (l.endsWith(QLatin1Char('=')) && !bloco.filter(QRegularExpression(QLatin1Char('^') + l)).isEmpty()))
            << l.toStdString() << "\n" << bloco.join('\n').toStdString();
}

// A card sale of invoice 9801: its order, the card species of acquirer 1 and the latest transaction.
QStringList vendaCartao(const char* bandeira)
{
    // The rows form a chain: the invoice is reached from the outgoing note, which names order
    // 9801, whose species is of type CT. Of the two transactions the second must win, so the block
    // has authorisation 004512 and not 000111. The invoice's own payment code is cleared last,
    // otherwise it could decide the payment instead of the card.
    return {QStringLiteral("INSERT INTO KORVEL_FIN.CREDENCIADORA_CARTAO (ID_CREDENCIADORA_CARTAO, NOME, CNPJ) VALUES (1, 'Adquirente Sul', '01027058000191')"),
            QStringLiteral("INSERT INTO KORVEL_FIN.ESPECIE_COBRANCA (ID_ESPECIE_COBRANCA, DESCRICAO, TIPO, TIPO_INTEGRACAO_API) VALUES (9801, 'Cartão', 'CT', 1)"),
            QStringLiteral("INSERT INTO KORVEL_VEN.PEDIDO (SEQUENCIAL_PEDIDO, ID_ESPECIE_COBRANCA) VALUES (9801, 9801)"),
            QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SEQUENCIAL_PEDIDO, ID_NOTA_FISCAL)"
                           " VALUES (9801, 1, 2101, '1', 9801, 9801)"),
            QStringLiteral("INSERT INTO KORVEL_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, BANDEIRA,"
                           " CODIGO_AUTORIZACAO) VALUES (1, 9801, 'A', 'VISA', '000111')"),
            QStringLiteral("INSERT INTO KORVEL_VEN.HISTORICO_TRANSACAO_CARTAO (ID_HISTORICO_TRANSACAO_CARTAO, SEQUENCIAL_PEDIDO, OPERACAO, BANDEIRA,"
                           " CODIGO_AUTORIZACAO) VALUES (2, 9801, 'C', '%1', '004512')")
                .arg(QLatin1String(bandeira)),
            QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET FORMA_PGTO_SEFAZ = NULL WHERE ID_NOTA_FISCAL = 9801")};
}

// Marks the invoice as sold through an intermediary and ties it to category 9711. The
// intermediary's data are not here but in the category, which kCategoria fills.
const QString kMarketplace = QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET INDICADOR_INTERMEDIADOR = 1, CATEGORIA = 9711 WHERE ID_NOTA_FISCAL = 9801");
// The tax number comes out twice, in CNPJ_YA05 of the payment and in CNPJ_YB02 of the
// intermediary's part, and the profile becomes IDCADINTTRAN_YB03.
const QString kCategoria = QStringLiteral("UPDATE KORVEL_VEN.CATEGORIA_PEDIDO SET CNPJ_INTERMEDIADOR = '34028316000103', IDENTIFICACAO_PERFIL = 'loja-serra'"
                                          " WHERE SEQUENCIAL_CATEGORIA_PEDIDO = 9711");

// Several cases come in pairs that mark a rule's edge: the vehicle is left out until the
// customer's town is Trindade, and Mastercard gives brand 02 while AMERICAN EXPRESS in capitals
// falls to 99. In the boleto case the links are inserted in reverse, 98012 before 98011, and the
// title 98012 has an account without an agency; the agency must still come from 98011. Its tax
// number 191 is padded with zeros to 14 digits, 00000000000191.
INSTANTIATE_TEST_SUITE_P(
    Casos, Regra,
    ::testing::Values(
        CasoRegra{"Without_the_hash_switch_no_csrt_lines", 9801,
                  {QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET ENVIA_HASH_RESP_TECNICO = 0")},
                  {QStringLiteral("CNPJ_ZD02=09876543000141")}, {QStringLiteral("IDCSRT_ZD08="), QStringLiteral("HASHCSRT_ZD09=")}},
        CasoRegra{"Layout_3_sends_the_payment_indicator_and_no_technical_responsible", 9801,
                  {QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET VERSAO_XML = '3.10'"),
                   QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET INDICADOR_PAGAMENTO = 1 WHERE ID_NOTA_FISCAL = 9801")},
                  {QStringLiteral("VERSAO_A02=3.10"), QStringLiteral("INDPAG_B05=1"), QStringLiteral("CEAN_I03=")},
                  {QStringLiteral("CNPJ_ZD02="), QStringLiteral("HASHCSRT_ZD09="), QStringLiteral("INCLUIRPARTE=YA"), QStringLiteral("CEAN_I03=SEM GTIN")}},
        CasoRegra{"The_vehicle_stays_off_between_towns_when_the_company_says_so", 9801,
                  {QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET NAO_ENVIAR_TRANSP_OP_INTERMUN = 1 WHERE CODIGO_EMPRESA = 1")},
                  {QStringLiteral("XNOME_X06=Expresso Goiano de Cargas Ltda")}, {QStringLiteral("PLACA_X19="), QStringLiteral("UF_X20=")}},
        CasoRegra{"In_the_issuers_own_town_the_vehicle_goes", 9801,
                  {QStringLiteral("UPDATE KORVEL_VEN.PARAMETROS SET NAO_ENVIAR_TRANSP_OP_INTERMUN = 1 WHERE CODIGO_EMPRESA = 1"),
                   QStringLiteral("UPDATE KORVEL_FIN.CLIENTE SET CIDADE = 'Trindade' WHERE CODIGO_CLIENTE = 9801")},
                  {QStringLiteral("PLACA_X19=KDL7C34"), QStringLiteral("UF_X20=GO"), QStringLiteral("CMUN_E10=5221403")}, {}},
        CasoRegra{"Simples_nacional_without_CSOSN_900_sends_no_icms_totals", 9801,
                  {QStringLiteral("UPDATE KORVEL_FIS.EMPRESA SET CODIGO_REGIME_TRIBUTARIO = 1 WHERE CODIGO_EMPRESA = 1")},
                  {QStringLiteral("VBC_W03=0"), QStringLiteral("VICMS_W04=0"), QStringLiteral("CRT_C21=1"), QStringLiteral("CSOSN_N12A=000")},
                  {QStringLiteral("CST_N12=")}},
        CasoRegra{"A_single_phase_CST_sends_the_single_phase_totals", 9804,
                  {QStringLiteral("UPDATE KORVEL_NFE.ITEM_NOTA SET CST_ICMS = '002' WHERE ID_ITEM_NOTA = 98041"),
                   QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET BASE_ICMS = 5000, VALOR_ICMS = 5650 WHERE ID_NOTA_FISCAL = 9804")},
                  {QStringLiteral("VBC_W03=0"), QStringLiteral("QBCMONO_W06B1=5000.00"), QStringLiteral("VICMSMONO_W06C=5650.00")}, {}},
        CasoRegra{"A_marketplace_sale_names_its_intermediary", 9801, {kMarketplace, kCategoria},
                  {QStringLiteral("INDINTERMED_B25C=1"), QStringLiteral("TPINTEGRA_YA04A=1"), QStringLiteral("CNPJ_YA05=34028316000103"),
                   QStringLiteral("INCLUIRPARTE=YB"), QStringLiteral("CNPJ_YB02=34028316000103"), QStringLiteral("IDCADINTTRAN_YB03=loja-serra")},
                  {}},
        CasoRegra{"A_card_sale_pays_by_its_latest_transaction", 9801, vendaCartao("Mastercard"),
                  {QStringLiteral("TPAG_YA02=03"), QStringLiteral("TBAND_YA06=02"), QStringLiteral("CAUT_YA07=004512"),
                   QStringLiteral("CNPJ_YA05=01027058000191"), QStringLiteral("CNPJPAG_YA03C=01027058000191"),
                   QStringLiteral("CNPJRECEB_YA07A=47382916000117"), QStringLiteral("VTROCO_YA09=0.00")},
                  {QStringLiteral("TPAG_YA02=15"), QStringLiteral("INCLUIRPARTE=YB")}},
        CasoRegra{"Only_the_brand_spelt_as_the_list_has_it_maps_to_03", 9801, vendaCartao("AMERICAN EXPRESS"),
                  {QStringLiteral("TBAND_YA06=99")}, {QStringLiteral("TBAND_YA06=03")}},
        CasoRegra{"A_boleto_names_the_agency_of_the_first_title", 9801,
                  {QStringLiteral("INSERT INTO KORVEL_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, NOME, CNPJ, UF) VALUES (9801, 1, 'Trindade',"
                                  " '191', 'GO')"),
                   QStringLiteral("INSERT INTO KORVEL_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA) VALUES (9801, 9801)"),
                   QStringLiteral("INSERT INTO KORVEL_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA) VALUES (9802, NULL)"),
                   QStringLiteral("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, ID_NOTA_FISCAL)"
                                  " VALUES (9801, 1, 2101, '1', 9801)"),
                   QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, SEQUENCIAL_CONTA_CORRENTE)"
                                  " VALUES (98011, '2101-1', 9801)"),
                   QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, SEQUENCIAL_CONTA_CORRENTE)"
                                  " VALUES (98012, '2101-2', 9802)"),
                   QStringLiteral("INSERT INTO KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO,"
                                  " SEQUENCIAL_NOTA_SAIDA) VALUES (98012, 1, 9801)"),
                   QStringLiteral("INSERT INTO KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO,"
                                  " SEQUENCIAL_NOTA_SAIDA) VALUES (98011, 1, 9801)")},
                  {QStringLiteral("TPAG_YA02=15"), QStringLiteral("CNPJPAG_YA03C=00000000000191"), QStringLiteral("UFPAG_YA03D=GO")}, {}},
        CasoRegra{"Before_the_note_the_intermediary_line_goes_and_no_YB", 9805,
                  {QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET INDICADOR_INTERMEDIADOR = 1 WHERE ID_NOTA_FISCAL = 9805")}, {},
                  {QStringLiteral("INDINTERMED_B25C="), QStringLiteral("INCLUIRPARTE=YB"), QStringLiteral("INCLUIRPARTE=I05G")}}),
    [](const ::testing::TestParamInfo<CasoRegra>& i) { return std::string(i.param.nome); });

// Covers both sides of the starting date with one payment code: invoice 9805 is refused with 17
// and invoice 9804 is typed with it, on the same form.
TEST_F(Tx2NFe, APaymentCodeBeforeItsNoteIsRefusedAndTheInvoiceTypedAgain)
{
    // Rio Verde's note 2020.006 starts in thirty days: an instant payment may not go yet. The
    // workstation's day is the demo's.
    ui::FakeClock relogio(test::kHoje + 0.4);
    // SITUACAO is set to P so that the D expected after the refusal can only come from the refusal
    // itself.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET FORMA_PGTO_SEFAZ = '17', SITUACAO = 'P' WHERE ID_NOTA_FISCAL = 9805"));
    EXPECT_THROW(monta(9805), EAbort);
    // The refusal is an exception, yet the change of status has to survive it, so it is read back
    // from the table.
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = 9805")), QStringLiteral("D"));
    EXPECT_TRUE(logText().contains(QStringLiteral("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia 14/02/2026")))
        << logText().toStdString();
    // endsWith also shows that nothing is logged after the refusal. The environment named is the
    // one monta put in the caption.
    EXPECT_TRUE(logText().endsWith(QStringLiteral(" para o ambiente de Homologação."))) << logText().toStdString();
    // Company 1's note is in force: the same code goes.
    const QStringList bloco = monta(9804).NFe;
    EXPECT_TRUE(bloco.contains(QStringLiteral("TPAG_YA02=17")));
}

TEST_F(Tx2NFe, AnInvoiceWithoutItsKeyIsRefusedBeforeAnythingIsStored)
{
    // Without a key the build must stop; the message and the untouched row are checked separately
    // below.
    run(QStringLiteral("UPDATE KORVEL_NFE.NOTA_FISCAL SET CHAVE_ACESSO = NULL WHERE ID_NOTA_FISCAL = 9802"));
    try {
        monta(9802);
        // ADD_FAILURE records a failure without throwing, so a build that goes through is reported
        // here and does not enter the catch.
        ADD_FAILURE() << "no refusal";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
    }
    // NVL turns a NULL into a dash, so the comparison tells a column that was never written from
    // one that holds text.
    EXPECT_EQ(valor(QStringLiteral("SELECT NVL(arquivo_tx2, '-') FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = 9802")), QStringLiteral("-"));
}

TEST_F(Tx2NFe, TheHashNeedsTheInstallationsCsrt)
{
    // Removed after SetUp while the hash switch is still 1, so the build needs a CSRT it cannot
    // get and must throw rather than leave the hash lines out.
    qunsetenv("KORVEL_EDOC_CSRT");
    EXPECT_THROW(monta(9801), Exception);
}

} // namespace edoc_tx2_nfe_test

namespace edoc_tx2_nfe_test {

TEST_F(Tx2NFe, WithoutTheStatusAskedThePaymentsAskTheManagerForTheEnvironment)
{
    // This first build only prepares the form and fills the caption. The second one finds the form
    // ready and leaves the blank caption as it is.
    monta(9801);
    form->lblAmbiente->SetCaption(QString());
    // Queued before the second build, which asks for the status while it runs.
    manager.Reply(200, test::statusReply("Homologação", "Normal", "-", "107 - Serviço em Operação"), "text/plain");
    const QStringList bloco = monta(9801).NFe;
    // One request in all shows that the first build, with its caption filled, asked nothing and
    // that the second asked once. ASSERT protects the call to first() below from an empty list.
    ASSERT_EQ(manager.RequestCount(), 1);
    EXPECT_EQ(manager.Requests().first().target, QStringLiteral("/ManagerAPIWeb/nfce/status"));
    // With the environment taken from the reply, the payment is typed as usual.
    EXPECT_TRUE(bloco.contains(QStringLiteral("TPAG_YA02=15")));
}

} // namespace edoc_tx2_nfe_test
