// The clerk's choice of the manager's printer: the company's list read with its blanks and empty
// pieces, the saved printer selected again, and the preference written every time the form
// closes.
#include "edoc_fixture.h"

using namespace korvel;
using namespace korvel::ui;

namespace edoc_preferencias_test {

class Preferencias : public test::ManagerFixture {
protected:
    void SetUp() override
    {
        test::ManagerFixture::SetUp();
        run(QStringLiteral("INSERT INTO KORVEL_RH.FUNCIONARIO (CODIGO_FUNCIONARIO, NOME, USERNAME, ID_ENTIDADE, CODIGO_EMPRESA)"
                           " SELECT 199, 'Sessão de teste', USER, 77, 1 FROM DUAL"));
        run(QStringLiteral("UPDATE KORVEL_NFE.PARAMETROS SET IMPRESSORAS_EDOC = ' Fiscal 01 ; ;Expedição Laser;  ' WHERE CODIGO_EMPRESA = 1"));
    }
    void preferencia(int usa, const QString& impressora)
    {
        run(QStringLiteral("INSERT INTO KORVEL.USUARIO_PREFERENCIAS (ID_USUARIO_PREFERENCIAS, UTILIZA_IMPRESSAO_EDOC, IMPRESSORA, ID_ENTIDADE)"
                           " VALUES (KORVEL.SQ_USUARIO_PREFERENCIAS.NEXTVAL, %1, '%2', 77)")
                .arg(usa)
                .arg(impressora));
    }
    void fecha()
    {
        bool pode = true;
        form->OnCloseQuery(form, pode);
    }
    QString linhas()
    {
        return valor(QStringLiteral("SELECT LISTAGG(UTILIZA_IMPRESSAO_EDOC || ':' || IMPRESSORA || ':' || ID_ENTIDADE, ',')"
                                    " WITHIN GROUP (ORDER BY ID_USUARIO_PREFERENCIAS) FROM KORVEL.USUARIO_PREFERENCIAS"));
    }
};

TEST_F(Preferencias, TheSavedPrinterIsChosenAgainAndSentToTheManager)
{
    preferencia(1, QStringLiteral("Expedição Laser"));
    preparaManager();
    form->carregarPreferenciaImpressora();
    EXPECT_EQ(form->vIdEntidadeUsuario, 77);
    EXPECT_TRUE(form->CheckUtilizaImpressaoEdoc->Checked());
    EXPECT_FALSE(form->ComboBoxImpressoras->isHidden());
    EXPECT_EQ(form->ComboBoxImpressoras->Items(), (QStringList{QStringLiteral("Fiscal 01"), QStringLiteral("Expedição Laser")}));
    EXPECT_EQ(form->ComboBoxImpressoras->Text(), QStringLiteral("Expedição Laser"));
    EXPECT_EQ(form->impressoraEDocSelecionada(), QStringLiteral("Expedição Laser"));
    EXPECT_TRUE(form->visaoNFe->requisicaoImpressaoNFe(QStringLiteral("5226"), false).contains(QStringLiteral("&Impressora=Expedi%C3%A7%C3%A3o+Laser&")));
    fecha();
    EXPECT_EQ(linhas(), QStringLiteral("1:Expedição Laser:77")) << "closing writes the same row again";
}

TEST_F(Preferencias, APrinterNoLongerConfiguredLeavesTheFirstOneChosenAndSaved)
{
    preferencia(1, QStringLiteral("Etiquetas 02"));
    preparaManager();
    form->carregarPreferenciaImpressora();
    EXPECT_EQ(form->ComboBoxImpressoras->ItemIndex(), 0);
    EXPECT_EQ(form->impressoraEDocSelecionada(), QString()) << "the first entry is the manager's default";
    fecha();
    EXPECT_EQ(linhas(), QStringLiteral("1:Fiscal 01:77"));
}

TEST_F(Preferencias, AUserWithoutAPreferenceGetsItsRowWhenTheFormCloses)
{
    preparaManager();
    form->carregarPreferenciaImpressora();
    EXPECT_FALSE(form->CheckUtilizaImpressaoEdoc->Checked());
    EXPECT_TRUE(form->ComboBoxImpressoras->isHidden());
    EXPECT_EQ(form->impressoraEDocSelecionada(), QString());
    fecha();
    EXPECT_EQ(linhas(), QStringLiteral("0::77"));
    // Ticked and a printer chosen; unticking again clears and hides the list.
    form->carregarPreferenciaImpressora();
    form->CheckUtilizaImpressaoEdoc->SetChecked(true);
    form->ComboBoxImpressoras->SetItemIndex(1);
    fecha();
    EXPECT_EQ(linhas(), QStringLiteral("1:Expedição Laser:77")) << "the row is updated, no second one";
    form->CheckUtilizaImpressaoEdoc->SetChecked(false);
    EXPECT_TRUE(form->ComboBoxImpressoras->Items().isEmpty());
    fecha();
    EXPECT_EQ(linhas(), QStringLiteral("0::77"));
}

// The form opened over a key list the host wrote (rows of a temporary table, in the session's
// open transaction): closing it still commits the preference, so that the row is not left
// locked against the same user's other workstations.
TEST_F(Preferencias, ThePreferenceIsCommittedOverTheHostsKeyList)
{
    preferencia(1, QStringLiteral("Expedição Laser"));
    session->commit();
    preparaManager();
    form->carregarPreferenciaImpressora();
    U_Rotinas_BD::LimpaClausulaIn(1);
    U_Rotinas_BD::InsereClausulaIn(1, Variant(test::kNFeDemo));
    ASSERT_TRUE(session->inTransaction());
    fecha();
    EXPECT_FALSE(session->inTransaction()) << "the preference was written and left uncommitted";
    EXPECT_EQ(linhas(), QStringLiteral("1:Expedição Laser:77"));
}

} // namespace edoc_preferencias_test
