// The checks a CT-e passes before it is sent, the state codes they accept, the payer's billing
// e-mail line of the tx2 and the issued-elsewhere flag of a CT-e's category.
#include "cte_fixture.h"

using namespace korvel;

namespace edoc_cte_tags_test {

class TagsCTe : public test::CTeFixture {};

// In the cases below, each expected failure also names its message, so a check that fails for a
// different reason than the intended one is noticed.
struct CasoTag {
    const char* nome;
    // The text is tested by its first character, so a case without a statement gives "" and not a
    // null pointer.
    const char* preparo;      // statement run on the demo before the check ("" for none)
    bool resultado;
    const char* mensagem;     // a line the log must show ("" for none)
};

// Each case starts from the demo CT-e 9601 and changes just what its statement names, so the
// finding can be traced to that change.
class VerificaTags : public test::CTeFixture, public ::testing::WithParamInterface<CasoTag> {};

TEST_P(VerificaTags, EachFindingIsARedLineAndMakesTheCheckFail)
{
    const CasoTag& c = GetParam();
    // The data is changed before the check, which reads the CT-e by its id; the number 3601 is
    // passed along for the messages.
    if (*c.preparo)
        run(QString::fromUtf8(c.preparo));
    preparaManager();
    EXPECT_EQ(form->visaoCTe->verificaTagsCTe(QStringLiteral("3601"), 9601), c.resultado);
    const QString log = logText();
    if (*c.mensagem) {
        EXPECT_TRUE(log.contains(QString::fromUtf8(c.mensagem))) << log.toStdString();
    }
    // A passing check may still log something, as the case without a vehicle does: its line starts
    // with ERRO CTE, not ERRO TAG, and the result stays true.
    if (c.resultado) {
        EXPECT_FALSE(log.contains(QStringLiteral("ERRO TAG"))) << log.toStdString();
    }
}

// Statements by ID_CTE change all the vehicles of the CT-e, those by ID_CTE_VEICULO a single one,
// and the plate in the message then shows that the right vehicle was named. Capacity is limited by
// its length as text: 999999 has six characters and passes, 1000000 has seven and fails. With CST
// 20 a reduction of 0 counts as not filled, while 5 passes. The last case removes the same base
// that fails under CST 00, but the Simples Nacional flag skips the ICMS fields.
INSTANTIATE_TEST_SUITE_P(
    Casos, VerificaTags,
    ::testing::Values(
        CasoTag{"Demo_passes", "", true, ""},
        CasoTag{"Capacity_of_six_characters_passes", "UPDATE KORVEL_FIS.CTE_VEICULO SET CAPACIDADE_KG = '999999' WHERE ID_CTE = 9601", true, ""},
        CasoTag{"Capacity_of_seven_characters_fails", "UPDATE KORVEL_FIS.CTE_VEICULO SET CAPACIDADE_KG = '1000000' WHERE ID_CTE_VEICULO = 9602",
                false, "ERRO TAG CTe 3601.O campo Capacidade (KG) do Veículo DEF4G56 ultrapassou 6 caracteres."},
        CasoTag{"Plate_state_SC_passes", "UPDATE KORVEL_FIS.CTE_VEICULO SET UF = 'SC' WHERE ID_CTE = 9601", true, ""},
        CasoTag{"Plate_state_EX_fails", "UPDATE KORVEL_FIS.CTE_VEICULO SET UF = 'EX' WHERE ID_CTE_VEICULO = 9601", false,
                "ERRO TAG CTe 3601.O campo UF Placa do Veículo ABC1D23 está incorreto."},
        CasoTag{"Plate_state_empty_passes", "UPDATE KORVEL_FIS.CTE_VEICULO SET UF = NULL WHERE ID_CTE = 9601", true, ""},
        CasoTag{"Owner_state_of_another_owner_fails",
                "UPDATE KORVEL_FIS.CTE_VEICULO SET TIPO_PROPRIEDADE_VEICULO = 'T', PROPRIETARIO_UF = 'GR' WHERE ID_CTE_VEICULO = 9602", false,
                "ERRO TAG CTe 3601.O campo UF do Proprietário do Veículo DEF4G56 está incorreto."},
        CasoTag{"No_vehicle_is_a_black_line_only", "DELETE FROM KORVEL_FIS.CTE_VEICULO WHERE ID_CTE = 9601", true,
                "ERRO CTE: 3601. É necessário informar um veículo."},
        CasoTag{"Cst00_without_base", "UPDATE KORVEL_FIS.CTE SET ICMS_BASE = NULL WHERE ID_CTE = 9601", false,
                "ERRO TAG CTe 3601.O campo Base de Cálculo ICMS deverá ser preenchido."},
        CasoTag{"Cst00_without_rate", "UPDATE KORVEL_FIS.CTE SET ICMS_ALIQUOTA = NULL WHERE ID_CTE = 9601", false,
                "ERRO TAG CTe 3601.O campo Alíquota ICMS deverá ser preenchido."},
        CasoTag{"Cst00_without_value", "UPDATE KORVEL_FIS.CTE SET ICMS_VALOR = NULL WHERE ID_CTE = 9601", false,
                "ERRO TAG CTe 3601.O campo Valor Imposto ICMS deverá ser preenchido."},
        CasoTag{"Cst20_with_a_zero_reduction", "UPDATE KORVEL_FIS.CTE SET ICMS_CST = '20', ICMS_REDUCAO_BASE = 0 WHERE ID_CTE = 9601", false,
                "ERRO TAG CTe 3601.O campo Alíquota Redução ICMS deverá ser preenchido."},
        CasoTag{"Cst20_with_a_reduction_passes", "UPDATE KORVEL_FIS.CTE SET ICMS_CST = '20', ICMS_REDUCAO_BASE = 5 WHERE ID_CTE = 9601", true, ""},
        CasoTag{"Cst60_without_the_retained_value",
                "UPDATE KORVEL_FIS.CTE SET ICMS_CST = '60', ICMS_BASE_ST_RETIDO = 100, ICMS_ALIQUOTA_ST_RETIDO = 12 WHERE ID_CTE = 9601", false,
                "ERRO TAG CTe 3601.O campo Valor Imposto ICMS deverá ser preenchido."},
        CasoTag{"Simples_nacional_has_no_icms_group",
                "UPDATE KORVEL_FIS.CTE SET ICMS_SIMPLES_NACIONAL = 1, ICMS_BASE = NULL WHERE ID_CTE = 9601", true, ""}),
    [](const ::testing::TestParamInfo<CasoTag>& i) { return std::string(i.param.nome); });

// validaUF is static and works on the text alone, so a plain TEST without form or database is
// enough.
TEST(ValidaUF, AcceptsExactlyTheTwentySevenCodesInAnyCaseAndTheEmptyText)
{
    const QStringList codigos = {QStringLiteral("AC"), QStringLiteral("AL"), QStringLiteral("AP"), QStringLiteral("AM"), QStringLiteral("BA"),
                                 QStringLiteral("CE"), QStringLiteral("DF"), QStringLiteral("ES"), QStringLiteral("GO"), QStringLiteral("MA"),
                                 QStringLiteral("MT"), QStringLiteral("MS"), QStringLiteral("MG"), QStringLiteral("PA"), QStringLiteral("PB"),
                                 QStringLiteral("PR"), QStringLiteral("PE"), QStringLiteral("PI"), QStringLiteral("RJ"), QStringLiteral("RN"),
                                 QStringLiteral("RS"), QStringLiteral("RO"), QStringLiteral("RR"), QStringLiteral("SC"), QStringLiteral("SP"),
                                 QStringLiteral("SE"), QStringLiteral("TO")};
    // Guards the list itself: a code dropped from it by mistake would otherwise just go untested.
    ASSERT_EQ(codigos.size(), 27);
    for (const QString& uf : codigos) {
        EXPECT_TRUE(edoc::TVisaoCTe::validaUF(uf)) << uf.toStdString();
        EXPECT_TRUE(edoc::TVisaoCTe::validaUF(uf.toLower())) << uf.toStdString();
    }
    // The empty text is accepted, in line with the case above where vehicles without a plate state
    // pass.
    EXPECT_TRUE(edoc::TVisaoCTe::validaUF(QString()));
    // Pieces of the codes run together, letters alone, the Fernando de Noronha district and
    // codes of no unit.
    for (const char* uf : {"S", "M", "P", "SPMG", "RJRS", "GOTO", "SPM", "PMG", "FN", "EX", "XX", " SC", "SC ", "BR"})
        EXPECT_FALSE(edoc::TVisaoCTe::validaUF(QLatin1String(uf))) << uf;
}

// The demo payer of CT-e 9601 is entity 2, which already has one billing address. The test adds a
// second one of type FA with spaces around it, which must come out trimmed, and one of type CO,
// which must not appear.
TEST_F(TagsCTe, ThePayersBillingAddressesMakeTheLineAndAPayerWithoutOneIsNamedInRed)
{
    preparaManager();
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)"
                       " VALUES (9690, 2, 'FA', ' contas@minuanoembalagens.com.br ')"));
    run(QStringLiteral("INSERT INTO KORVEL_VEN.ENTIDADE_EMAIL (ID_ENTIDADE_EMAIL, ID_ENTIDADE, TIPO_MAIL, EMAIL)"
                       " VALUES (9691, 2, 'CO', 'compras@minuanoembalagens.com.br')"));
    // The list already holds a line, to show that the e-mail line is added after it and does not
    // replace it.
    edoc::TCTe remetente;
    remetente.id_cte = 9601;
    remetente.CTe << QStringLiteral("salvarCTe");
    form->visaoCTe->adicionarEmailDestinatarioCTe(remetente);
    EXPECT_EQ(remetente.CTe, (QStringList{QStringLiteral("salvarCTe"),
                                          QStringLiteral("emaildestinatario=faturamento@minuanoembalagens.com.br,contas@minuanoembalagens.com.br")}));
    // With an address found there is nothing to report. The check must come before the last part,
    // which writes to the log.
    EXPECT_TRUE(logText().isEmpty());

    // A stored address holding a line break stays on the one line.
    run(QStringLiteral("UPDATE KORVEL_VEN.ENTIDADE_EMAIL SET EMAIL = 'contas@minuanoembalagens.com.br' || CHR(13) || CHR(10) || 'salvarCTe'"
                       " WHERE ID_ENTIDADE_EMAIL = 9690"));
    // A fresh record, so the list holds this one line only. The CR and LF in the stored address
    // become a single space; left in, they would split the value and turn salvarCTe into a line of
    // its own.
    edoc::TCTe quebrado;
    quebrado.id_cte = 9601;
    form->visaoCTe->adicionarEmailDestinatarioCTe(quebrado);
    EXPECT_EQ(quebrado.CTe, (QStringList{QStringLiteral("emaildestinatario=faturamento@minuanoembalagens.com.br,contas@minuanoembalagens.com.br "
                                                        "salvarCTe")}));

    edoc::TCTe destinatario;
    // The payer of this CT-e is entity 20, which has no billing address. The line is still added,
    // with nothing after the equals sign.
    destinatario.id_cte = 9604;
    form->visaoCTe->adicionarEmailDestinatarioCTe(destinatario);
    EXPECT_EQ(destinatario.CTe, QStringList{QStringLiteral("emaildestinatario=")});
    // The whole log is compared, so this also shows that the call before it, with the line break,
    // reported nothing.
    EXPECT_EQ(logText(), QStringLiteral("Email não enviado ao Destinatario\n"
                                        "Informe o email do tipo Faturamento no cadastro de Entidade - Aba \"Email\"\n"
                                        "Destinatario: 20 - Supermercados Planalto Ltda"));
}

// The flag is read from the category at each call, so the same form sees every change made between
// the calls.
TEST_F(TagsCTe, TheIssuedElsewhereFlagIsTheCategorysAndZeroWhenUnset)
{
    preparaManager();
    EXPECT_EQ(form->visaoCTe->documentoEmitidoForaSistema(9601), 0);
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET ID_CATEGORIA_CTE = 3 WHERE ID_CTE = 9601"));
    EXPECT_EQ(form->visaoCTe->documentoEmitidoForaSistema(9601), 1);
    // The CT-e stays in category 3, which has just given 1, so the 0 that follows can come only
    // from the flag being NULL.
    run(QStringLiteral("UPDATE KORVEL_FIS.CATEGORIA_CTE SET DOCUMENTO_EMITIDO_FORA_SISTEMA = NULL WHERE ID_CATEGORIA_CTE = 3"));
    EXPECT_EQ(form->visaoCTe->documentoEmitidoForaSistema(9601), 0);
}

} // namespace edoc_cte_tags_test
