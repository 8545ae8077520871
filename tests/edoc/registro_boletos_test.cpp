// The manager's boleto registration on the demo: the titles of the NF-e view's invoice read with
// the registration's columns, the remittance kind of their account, the our-numbers drawn (a title
// whose number cannot be drawn reported and left out), the titles sent to a fake registration
// service on 127.0.0.1, consulted and printed, and the key lists and datasets left clean.
#include "edoc_fixture.h"

#include "edoc/boletos/U_LinhaBoleto.h"
#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/query.h"
#include "platform/ui/services.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace teste_registro_boletos {

using namespace korvel;
using namespace korvel::test;

class RegistroBoletos : public ManagerFixture {
protected:
    void SetUp() override
    {
        ManagerFixture::SetUp();
        // The demo NF-e's outgoing invoices: the market's and the butcher's of bank 237.
        run("UPDATE KORVEL_MAT.NOTA_SAIDA SET ID_NOTA_FISCAL = 1 WHERE SEQUENCIAL_NOTA_SAIDA IN (7631, 7632)");
        preparaManager();
        for (ui::TTabSheet* t : {form->TabSheetRomaneio, form->TabSheetCTe, form->TabSheetMDFe})
            t->SetTabVisible(false);
        form->TabSheetNFe->SetTabVisible(true);
    }
    QStringList lista(int chave)
    {
        QStringList r;
        for (const auto& l : Rows(QString("SELECT NUMERO FROM KORVEL.CLAUSULA_IN WHERE CHAVE = %1 ORDER BY NUMERO").arg(chave)))
            r << l[0];
        return r;
    }
};

TEST_F(RegistroBoletos, TheRemittanceKindIsTheFirstTitlesAccountsAndSmWithoutOne)
{
    const struct {
        const char* tipo;
        const char* esperado;
    } casos[] = {{"PM", "PM"}, {"PA", "PA"}, {nullptr, "SM"}, {"SM", "SM"}};
    for (const auto& c : casos) {
        run(QString("UPDATE KORVEL_FIN.CONTA_CORRENTE SET TIPO_REMESSA = %1 WHERE SEQUENCIAL_CONTA_CORRENTE = 7629")
                .arg(c.tipo ? QString("'%1'").arg(c.tipo) : QString("NULL")));
        QString tipo;
        form->retornaTipoRemessaPlugBoleto(tipo);
        EXPECT_EQ(tipo, QString(c.esperado)) << (c.tipo ? c.tipo : "nenhum");
    }
    // The NF-e view's invoice gives its titles through key list 10, in invoice and title order,
    // each with the registration's own columns.
    EXPECT_EQ(lista(10), (QStringList{"7631", "7632"}));
    TQuery* t = form->Q_ParametrosPlugBoleto;
    ASSERT_TRUE(t->Active());
    EXPECT_EQ(t->RecordCount(), 2);
    t->First();
    const edoc::boletos::TLinhaBoleto l = edoc::boletos::TLinhaBoleto::DaLinhaAtual(*t);
    EXPECT_EQ(l.Texto("SEQUENCIAL_TITULO_RECEBER"), "7631");
    EXPECT_EQ(l.Texto("SacadoEnderecoPais"), "Brasil");
    EXPECT_EQ(l.Texto("TIPO_IMPRESSAO_PLUGBOLETO"), "0");
    EXPECT_EQ(l.Texto("PARCELA"), "001");
    EXPECT_EQ(l.Texto("CODIGO_CEDENTE_FORMATADO"), "00000000000000012345");
    EXPECT_EQ(l.Texto("NOME_CLIENTE"), "Mercado Bom Preço Ltda");

    // Without the romaneio or the NF-e view the invoices are not read again and the key lists
    // stay as they were.
    form->TabSheetNFe->SetTabVisible(false);
    form->Q_NotaSaidaPlugBoleto->Close();
    U_Rotinas_BD::LimpaClausulaIn(10);
    U_Rotinas_BD::InsereClausulaIn(10, 7632);
    QString tipo;
    form->retornaTipoRemessaPlugBoleto(tipo);
    EXPECT_FALSE(form->Q_NotaSaidaPlugBoleto->Active());
    EXPECT_FALSE(form->Q_NotasPlugBoleto->Active());
    EXPECT_EQ(lista(10), QStringList{"7632"});
}

// The butcher's title has lost its bank: its number cannot be drawn, so it is reported in red and
// never sent, consulted or printed; the market's title gets its number, is registered, its PDF
// stored and the batch printed. Nothing of the run stays in the key lists or open datasets.
TEST_F(RegistroBoletos, TheTitlesAreNumberedRegisteredConsultedAndPrintedAndTheFailedOneIsLeftOut)
{
    run("UPDATE KORVEL_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PM' WHERE SEQUENCIAL_CONTA_CORRENTE = 7629");
    run("UPDATE KORVEL_FIN.TITULO_RECEBER SET CODIGO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 7632");
    FakeService servico;
    ScopedEnv url("KORVEL_PLUGBOLETO_URL", (servico.BaseUrl() + "/").toUtf8().constData());
    ScopedEnv download("KORVEL_PLUGBOLETO_URL_DOWNLOAD", servico.BaseUrl().toUtf8().constData());
    ScopedEnv cnpj("KORVEL_PLUGBOLETO_CNPJ_SH", "01001001000113");
    ScopedEnv token("KORVEL_PLUGBOLETO_TOKEN_SH", "f22b97c0c9a3d41ac0a3875aba69e5aa");
    servico.Reply(200, R"({"_status":"sucesso","_dados":{"_sucesso":[{"idintegracao":"7701"}],"_falha":[]}})");
    for (int vez = 0; vez < 2; ++vez) {   // the consult of each title, then the batch to print
        servico.Reply(200, R"({"_dados":[{"situacao":"SALVO","idintegracao":"7701"}]})");
        servico.Reply(200, R"({"_status":"sucesso","_dados":{"protocolo":"P7701"}})");
        servico.Reply(200, "%PDF-1.4 boleto 7701", "application/pdf");
    }
    QString tipo;
    form->retornaTipoRemessaPlugBoleto(tipo);
    ASSERT_EQ(tipo, "PM");
    ui::FakeClock relogio(kHoje + 0.5);   // the service's pauses before the PDFs pass at once
    ui::UiScript script;
    script.ExpectShell("print");
    form->registrarBoletosPlugBoleto();
    EXPECT_EQ(script.Pending(), 0);

    EXPECT_EQ(Rows("SELECT SEQUENCIAL_TITULO_RECEBER, NVL(NUMERO_TITULO_BANCO, '-'), NVL(ID_INTEGRACAO_PLUGBOLETO, '-') "
                   "  FROM KORVEL_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER IN (7631, 7632) ORDER BY 1"),
              (std::vector<std::vector<QString>>{{"7631", "1", "7701"}, {"7632", "-", "-"}}));
    EXPECT_EQ(Rows("SELECT SEQUENCIAL_TITULO_RECEBER FROM KORVEL_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER IN (7631, 7632)"),
              (std::vector<std::vector<QString>>{{"7631"}}));
    const auto pedidos = servico.Requests();
    ASSERT_EQ(pedidos.size(), 7);
    EXPECT_TRUE(pedidos[0].body.contains("NF87631/1")) << pedidos[0].body.constData();
    for (const auto& p : pedidos) {
        EXPECT_FALSE(p.body.contains("NF87632")) << p.body.constData();
        EXPECT_FALSE(p.target.contains("7632")) << p.target.toStdString();
    }
    const QString log = logText();
    EXPECT_TRUE(log.contains("Boleto do título NF87632/1 não foi incluído: o nosso número não foi gerado.")) << log.toStdString();
    EXPECT_TRUE(log.contains("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde...")) << log.toStdString();
    for (int chave : {9, 10, 12, 13})
        EXPECT_EQ(lista(chave), QStringList()) << chave;
    for (TQuery* q : {form->Q_SolicitaPlugBoleto, form->Q_ParametrosPlugBoleto, form->Q_NotasPlugBoleto, form->Q_NotaSaidaPlugBoleto,
                      form->Q_Obs_Bancos})
        EXPECT_FALSE(q->Active()) << q->objectName().toStdString();
}

// A title that already has its number is sent as it is: nothing is drawn for it, and a run where
// no title reaches the service consults and prints nothing.
TEST_F(RegistroBoletos, ATitleWithItsNumberIsNotNumberedAgainAndNothingSentIsNothingPrinted)
{
    run("UPDATE KORVEL_FIN.TITULO_RECEBER SET NUMERO_TITULO_BANCO = '555' WHERE SEQUENCIAL_TITULO_RECEBER = 7631");
    run("UPDATE KORVEL_FIN.TITULO_RECEBER SET CODIGO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 7632");
    run("UPDATE KORVEL_MAT.NOTA_SAIDA SET ID_NOTA_FISCAL = NULL WHERE SEQUENCIAL_NOTA_SAIDA = 7631");
    FakeService servico;
    ScopedEnv url("KORVEL_PLUGBOLETO_URL", (servico.BaseUrl() + "/").toUtf8().constData());
    form->registrarBoletosPlugBoleto();
    EXPECT_EQ(servico.RequestCount(), 0);
    EXPECT_TRUE(logText().contains("NF87632/1 não foi incluído")) << logText().toStdString();

    run("UPDATE KORVEL_MAT.NOTA_SAIDA SET ID_NOTA_FISCAL = 1 WHERE SEQUENCIAL_NOTA_SAIDA = 7631");
    run("UPDATE KORVEL_MAT.NOTA_SAIDA SET ID_NOTA_FISCAL = NULL WHERE SEQUENCIAL_NOTA_SAIDA = 7632");
    ScopedEnv download("KORVEL_PLUGBOLETO_URL_DOWNLOAD", servico.BaseUrl().toUtf8().constData());
    ScopedEnv cnpj("KORVEL_PLUGBOLETO_CNPJ_SH", "01001001000113");
    ScopedEnv token("KORVEL_PLUGBOLETO_TOKEN_SH", "f22b97c0c9a3d41ac0a3875aba69e5aa");
    servico.Reply(200, R"({"_status":"sucesso","_dados":{"_sucesso":[{"idintegracao":"7705"}],"_falha":[]}})");
    for (int vez = 0; vez < 2; ++vez) {
        servico.Reply(200, R"({"_dados":[{"situacao":"SALVO","idintegracao":"7705"}]})");
        servico.Reply(200, R"({"_status":"sucesso","_dados":{"protocolo":"P7705"}})");
        servico.Reply(200, "%PDF-1.4 boleto 7705", "application/pdf");
    }
    ui::FakeClock relogio(kHoje + 0.5);
    ui::UiScript script;
    script.ExpectShell("print");
    form->registrarBoletosPlugBoleto();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(Rows("SELECT NUMERO_TITULO_BANCO, ID_INTEGRACAO_PLUGBOLETO FROM KORVEL_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 7631"),
              (std::vector<std::vector<QString>>{{"555", "7705"}}));
    EXPECT_EQ(Rows("SELECT NVL(NUMERO_BOLETO, 0) FROM KORVEL_FIN.BANCO WHERE CODIGO_BANCO = 237"), (std::vector<std::vector<QString>>{{"0"}}));
}

} // namespace teste_registro_boletos
