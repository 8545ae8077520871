// The tx2 block of a sales-point coupon against hand-written fixtures, the card brands of its
// TEF receipts, the intermediary's part, the payment codes not yet in force and the layouts that
// change the block.
#include "cupom_fixture.h"

using namespace korvel;
using namespace korvel::ui;

namespace edoc_cupom_tx2_test {

// The tests change rows first, load the form with preparaPDV and then ask its coupon view for the
// block or for a part of it. Most compare lines of the form FIELD=value, so the text, the order
// and the absence of a line all matter.
class CupomTx2 : public test::CupomFixture {
protected:
    // Needs the form, so preparaPDV must come first. The block is written into the NFCe list of a
    // local record, which makes each call start from an empty one.
    QStringList bloco(double id, edoc::TTipoEnvioNFCe tipo = edoc::teNFCE)
    {
        edoc::TNFCe nfce;
        nfce.id_NFCe = id;
        nfce.TipoEnvio = tipo;
        form->visaoCupom->montarTX2NFCe(nfce, fita);
        return nfce.NFCe;
    }
    static void comparaLinhas(const QStringList& obtido, const QStringList& esperado)
    {
        for (int i = 0; i < qMax(obtido.size(), esperado.size()); ++i) {
            const QString a = i < obtido.size() ? obtido[i] : QStringLiteral("<nada>");
            const QString b = i < esperado.size() ? esperado[i] : QStringLiteral("<nada>");
            if (a != b) {
                ADD_FAILURE() << "line " << i + 1 << ": got " << a.toStdString() << ", expected " << b.toStdString();
                // Stops at the first difference, since one missing line shifts all the following
                // ones and would report each of them.
                return;
            }
        }
    }
};

TEST_F(CupomTx2, ThreeDemoCouponsWriteTheirBlocksLineForLine)
{
    preparaPDV();
    // The document type goes with the coupon, as the same writer makes the NFC-e and the NF-e
    // blocks.
    const std::tuple<double, edoc::TTipoEnvioNFCe, const char*> casos[] = {
        {test::kCupomAnonimo, edoc::teNFCE, "cupom_4101_nfce_anonimo.tx2"},
        {test::kCupomCpf, edoc::teNFCE, "cupom_4102_nfce_cpf_intermediador.tx2"},
        {test::kCupomNFe, edoc::TeNFE, "cupom_731_nfe_empresa.tx2"},
    };
    for (const auto& [id, tipo, arquivo] : casos) {
        SCOPED_TRACE(arquivo);
        comparaLinhas(bloco(id, tipo), linhasFixture(QString::fromLatin1(arquivo)));
    }
    // Had the label not given the environment, the manager would have been asked for its status,
    // as a later test shows.
    EXPECT_EQ(manager.RequestCount(), 0) << "the environment came from the label";
}

TEST_F(CupomTx2, EachCardBrandGetsItsCodeTheLongerNamesFirst)
{
    // The receipt's operator, else its card administrator, names the brand.
    const std::pair<const char*, const char*> casos[] = {
        {"Visa Electron", "01"},     {"MASTERCARD", "02"},     {"American Express", "03"}, {"AMEREICAN EXPRESS", "99"},
        {"Sorocred", "04"},          {"Diners Club Intl", "05"}, {"Elo Débito", "06"},       {"ALELO REFEIÇÃO", "10"},
        {"Hipercard", "07"},         {"HIPER", "17"},          {"Aura", "08"},             {"Cabal", "09"},
        {"Banes Card", "11"},        {"Calcard", "12"},        {"Credz", "13"},            {"Discover", "14"},
        {"GoodCard", "15"},          {"GreenCard", "16"},      {"JCB", "18"},              {"Mais!", "19"},
        {"Maxvan", "20"},            {"Policard", "21"},       {"RedeCompras", "22"},      {"Sodexo", "23"},
        {"ValeCard", "24"},          {"VeroCheque", "25"},     {"VR Benefícios", "26"},    {"Ticket Restaurante", "27"},
        {"Banricompras", "99"},
    };
    preparaPDV();
    for (const auto& [nome, codigo] : casos) {
        run(QStringLiteral("UPDATE KORVEL_PDV.OPERADORA_CARTAO SET DESCRICAO = '%1' WHERE ID_OPERADORA_CARTAO = 1").arg(QString::fromUtf8(nome)));
        // A new list each round, because the call appends to it and an older brand line would be
        // found first.
        QStringList partes;
        form->visaoCupom->adicionarPagamentosTX2NFCe(partes, test::kCupomAnonimo);
        ASSERT_GE(partes.size(), 7) << nome;
        // Looks at the first brand line; value(0) gives an empty text when there is none, so the
        // case fails without reading past the list.
        EXPECT_EQ(partes.filter(QStringLiteral("TBAND_YA06=")).value(0), QStringLiteral("TBAND_YA06=") + QLatin1String(codigo)) << nome;
    }
    // Without an operator the card administrator's name is read.
    run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM_RECEBIMENTO SET ID_OPERADORA_CARTAO = NULL, NOME_ADMINISTRADORA = 'elo' WHERE ID_CUPOM_RECEBIMENTO = 100101"));
    QStringList partes;
    form->visaoCupom->adicionarPagamentosTX2NFCe(partes, test::kCupomAnonimo);
    EXPECT_EQ(partes.filter(QStringLiteral("TBAND_YA06=")).value(0), QStringLiteral("TBAND_YA06=06"));
}

TEST_F(CupomTx2, ACancelledTefReceiptIsNoPayment)
{
    // The CNC operation belongs to receipt 100102, so that receipt drops out while the other two
    // keep their order, 03 and then 01.
    run(QStringLiteral("INSERT INTO KORVEL_PDV.TEF_OPERACAO (ID_TEF_OPERACAO, ID_CUPOM_RECEBIMENTO, TIPO) VALUES (9, 100102, 'CNC')"));
    preparaPDV();
    QStringList partes;
    form->visaoCupom->adicionarPagamentosTX2NFCe(partes, test::kCupomAnonimo);
    EXPECT_EQ(partes.filter(QStringLiteral("TPAG_YA02=")), (QStringList{QStringLiteral("TPAG_YA02=03"), QStringLiteral("TPAG_YA02=01")}));
}

TEST_F(CupomTx2, TheIntermediaryLineGoesWhenItsNoteIsNotInForce)
{
    preparaPDV();
    // Scheduled for a day before 2021 the note counts as not in force: the line goes, and no YB.
    run(QStringLiteral("UPDATE KORVEL_PDV.NOTA_TECNICA_VIGENCIA SET DATA_VIGENCIA = DATE '2020-12-01'"
                       " WHERE CODIGO_NOTA_TECNICA = '2020.006' AND VERSAO = '1.00'"));
    const QStringList sem = bloco(test::kCupomCpf);
    EXPECT_TRUE(sem.filter(QStringLiteral("INDINTERMED_B25C")).isEmpty());
    EXPECT_FALSE(sem.contains(QStringLiteral("INCLUIRPARTE=YB")));
    EXPECT_TRUE(sem.filter(QStringLiteral("CNPJ_YA05=55666777000190")).isEmpty()) << "the operator's tax number instead";
    // Not in force yet on the server's day: the same.
    run(QStringLiteral("UPDATE KORVEL_PDV.NOTA_TECNICA_VIGENCIA SET DATA_VIGENCIA = DATE '2026-02-01'"
                       " WHERE CODIGO_NOTA_TECNICA = '2020.006' AND VERSAO = '1.00'"));
    // With the note dated 2026-02-01 the intermediary's part must stay out, though this date is
    // well after 2021.
    EXPECT_FALSE(bloco(test::kCupomCpf).contains(QStringLiteral("INCLUIRPARTE=YB")));
}

TEST_F(CupomTx2, PaymentCodesNotYetInForceStopTheBlockWithARedLine)
{
    run(QStringLiteral("UPDATE KORVEL_PDV.NOTA_TECNICA_VIGENCIA SET DATA_VIGENCIA = DATE '2026-03-01'"
                       " WHERE CODIGO_NOTA_TECNICA = '2020.006' AND VERSAO = '1.00'"));
    // Payment form 5 is written as code 17, one of those that wait for the note, and this is the
    // coupon's first receipt.
    run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM_RECEBIMENTO SET CODIGO_FORMA_PAGAMENTO = 5 WHERE ID_CUPOM_RECEBIMENTO = 100501"));
    preparaPDV();
    // Fixes the time at 0.4 of a day past kHoje, that is 9 h 36 min, so the comparison with
    // 01/03/2026 does not depend on the day of the run.
    FakeClock relogio(test::kHoje + 0.4);
    QStringList partes;
    EXPECT_THROW(form->visaoCupom->adicionarPagamentosTX2NFCe(partes, test::kCupomAutorizado), EAbort);
    EXPECT_EQ(logText(), QStringLiteral("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia "
                                        "01/03/2026 00:00:00 para o ambiente de Produção."));
    // The check comes before anything is appended, so a stopped call leaves no half-written
    // payment.
    EXPECT_TRUE(partes.isEmpty());
    // Only the first payment is looked at.
    run(QStringLiteral("INSERT INTO KORVEL_PDV.CUPOM_RECEBIMENTO (ID_CUPOM_RECEBIMENTO, ID_CUPOM, CODIGO_FORMA_PAGAMENTO, VALOR, ORIGEM)"
                       " VALUES (100500, 1005, 1, 1, 'M')"));
    // Receipt 100500 sorts before 100501 and has form 1, so the first payment is now a code
    // already in force, and the 17 after it is written too.
    form->visaoCupom->adicionarPagamentosTX2NFCe(partes, test::kCupomAutorizado);
    EXPECT_EQ(partes.filter(QStringLiteral("TPAG_YA02=")), (QStringList{QStringLiteral("TPAG_YA02=01"), QStringLiteral("TPAG_YA02=17")}));
}

TEST_F(CupomTx2, AnNFeOfLayout310HasNoPaymentsAndItsChangeAfterTheEnd)
{
    // Set before preparaPDV, so the form is loaded with the old layout already in place.
    run(QStringLiteral("UPDATE KORVEL_PDV.PARAMETROS SET VERSAO_XML = '3.10'"));
    run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET VALOR_TROCO = 3.5 WHERE ID_CUPOM = 1003"));
    preparaPDV();
    const QStringList b = bloco(test::kCupomNFe, edoc::TeNFE);
    EXPECT_TRUE(b.filter(QStringLiteral("PARTE=YA")).isEmpty());
    ASSERT_GE(b.size(), 2);
    // In this layout the change is no part of the block: 3.5 is written with two decimals after
    // SALVAR, as the very last line.
    EXPECT_EQ(b.mid(b.size() - 2), (QStringList{QStringLiteral("SALVAR"), QStringLiteral("VALORTROCO=3.50")}));
    EXPECT_TRUE(b.contains(QStringLiteral("VERSAO_A02=3.10")));
    EXPECT_TRUE(b.contains(QStringLiteral("INDPAG_B05=0")));
    EXPECT_TRUE(b.filter(QStringLiteral("VFCPST_W06A")).isEmpty());
}

TEST_F(CupomTx2, InHomologationTheBuyerAndTheFirstItemSaySoAndAnAnonymousBuyerNothing)
{
    run(QStringLiteral("UPDATE KORVEL_PDV.PARAMETROS SET IDENTIFICACAO_AMBIENTE_NFCE = 2"));
    preparaPDV();
    const QStringList cpf = bloco(test::kCupomCpf);
    EXPECT_TRUE(cpf.contains(QStringLiteral("XNOME_E04=NFC-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")));
    // Only the first item's name is replaced; the second keeps its own description.
    EXPECT_EQ(cpf.filter(QStringLiteral("XPROD_I04=")),
              (QStringList{QStringLiteral("XPROD_I04=NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL"),
                           QStringLiteral("XPROD_I04=CARVÃO VEGETAL 5KG")}));
    EXPECT_TRUE(bloco(test::kCupomNFe, edoc::TeNFE).contains(QStringLiteral("XNOME_E04=NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")));
    // An anonymous coupon has no buyer's name line at all, so the homologation text must not
    // create one.
    EXPECT_TRUE(bloco(test::kCupomAnonimo).filter(QStringLiteral("XNOME_E04")).isEmpty());
}

TEST_F(CupomTx2, WithoutTheLabelTheEnvironmentIsAskedOfTheManager)
{
    preparaPDV();
    // An empty caption makes the view turn to the manager's status request.
    form->lblAmbiente->SetCaption(QString());
    manager.SetDefaultReply({200, "AMBIENTE=Homologação|MODOATUAL=Normal|NORMAL=1 - Em operação|[Estatística]", "text/plain"});
    EXPECT_EQ(form->visaoCupom->ambienteNFCe(), QStringLiteral("H"));
    EXPECT_EQ(manager.Requests().value(0).target, QStringLiteral("/ManagerAPIWeb/nfce/status"));
    // An empty reply names no environment, and the result is then P, production.
    manager.SetDefaultReply({200, "", "text/plain"});
    EXPECT_EQ(form->visaoCupom->ambienteNFCe(), QStringLiteral("P"));
}

TEST_F(CupomTx2, AnAddressWithALineBreakStaysOneLine)
{
    // In tx2 each line is a field, so a line feed kept inside the address would add a second
    // CNPJ_C02 to the block.
    run(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET EMAIL = 'a@b.com' || CHR(10) || 'CNPJ_C02=00000000000000' WHERE ID_CUPOM = 1002"));
    preparaPDV();
    const QStringList b = bloco(test::kCupomCpf);
    EXPECT_TRUE(b.contains(QStringLiteral("EmailDestinatario=a@b.com CNPJ_C02=00000000000000")));
    // Anchored at the start of the line, because the address line now holds the text CNPJ_C02= as
    // well and a plain search would count it.
    EXPECT_EQ(b.filter(QRegularExpression(QStringLiteral("^CNPJ_C02="))), QStringList{QStringLiteral("CNPJ_C02=47382916000117")});
}

TEST_F(CupomTx2, TheTextIsKeptInTheCoupon)
{
    preparaPDV();
    edoc::TNFCe nfce;
    nfce.id_NFCe = test::kCupomAnonimo;
    nfce.NFCe = {QStringLiteral("Formato=tx2"), QStringLiteral("INCLUIR"), QStringLiteral("SALVAR")};
    form->visaoCupom->gravarTX2NFCe(nfce);
    // Every line, the last one included, ends in a carriage return and a line feed.
    EXPECT_EQ(cupom(QStringLiteral("TXT2"), test::kCupomAnonimo), QStringLiteral("Formato=tx2\r\nINCLUIR\r\nSALVAR\r\n"));
}

} // namespace edoc_cupom_tx2_test
