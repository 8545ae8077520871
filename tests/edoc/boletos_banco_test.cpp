// Boletos of the manager on the database: the our-number drawn for a title with its range warning
// and refusal, the transaction it runs in, and the homologation check of an account's settings
// with its divergences kept per account, collection type and title.
#include "module_fixture.h"

#include "boleto/U_MensagemNossoNumero.h"
#include "edoc/boletos/U_ComposicaoBoleto.h"
#include "edoc/boletos/U_HomologacaoBoleto.h"
#include "edoc/boletos/U_NossoNumeroBoleto.h"
#include "edoc/boletos/U_RegistroBoletos.h"
#include "fake_service.h"
#include "test_support.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/oracle/engine.h"
#include "platform/ui/services.h"

#include <gtest/gtest.h>

namespace teste_banco_boleto {

using namespace korvel;
using namespace korvel::edoc::boletos;

constexpr TDateTime kDia = 46372;   // 2026-12-16

class BoletosBanco : public test::ModuleFixture {
protected:
    void SetUp() override
    {
        freshOptions.demo = true;
        freshOptions.sysdate = kDia + 0.4;
        ModuleFixture::SetUp();
        Attach();
        run("INSERT INTO KORVEL_FIN.BANCO (CODIGO_BANCO, NOME, TIPO_NUMERACAO_BOLETO, NUMERO_BOLETO) VALUES (8801, 'Banco Faixa', 'B', 0)");
        run("INSERT INTO KORVEL_FIN.AGENCIA (SEQUENCIAL_AGENCIA, CODIGO_BANCO, NOME, CODIGO_AGENCIA) VALUES (88001, 8801, 'Centro', '3064')");
        for (int conta : {88011, 88012})
            run(QString("INSERT INTO KORVEL_FIN.CONTA_CORRENTE (SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_AGENCIA, NUMERO_CONTA, DIGITO, NOME, "
                        " NUMERO_BOLETO, NOSSO_NUMERO_INI, NOSSO_NUMERO_FIM, QUANTIDADE_RESTA_MSG, FLAG_MENSAGEM) "
                        "VALUES (%1, 88001, '%2', '7', 'Cobrança %1', 0, 1, 100, 10, 1)").arg(conta).arg(conta - 76000));
        run("UPDATE KORVEL_FIN.BANCO SET SEQUENCIAL_CONTA_CORRENTE = 88011 WHERE CODIGO_BANCO = 8801");
        for (int t = 880001; t <= 880003; ++t)
            run(QString("INSERT INTO KORVEL_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO, VALOR, CODIGO_BANCO, "
                        " SEQUENCIAL_CONTA_CORRENTE, ID_ESPECIE_COBRANCA) VALUES (%1, 'NF%1', 100, 8801, 88011, 1)").arg(t));
        session->commit();
        DefinirExibicaoMensagemNossoNumero([this](const QString& m, const Variant& conta) {
            mensagens << m;
            contas << conta.AsString();
        });
    }
    void TearDown() override
    {
        DefinirExibicaoMensagemNossoNumero({});
        ModuleFixture::TearDown();
    }
    void run(const QString& sql) { session->execute(sql); }
    QString valor(const QString& sql)
    {
        const auto r = Rows(sql);
        return r.empty() || r[0].empty() ? QString("<nenhuma linha>") : r[0][0];
    }
    QStringList mensagens, contas;
};

// Per-bank ('B') and per-account ('C') counters against the account's range end of 100 with a
// margin of 10: nothing, the running-out warning, or the end message; exhausted only past the end.
TEST_F(BoletosBanco, TheRangeCheckWarnsAtItsThresholdsAndSaysWhenTheRangeIsExhausted)
{
    struct Caso {
        const char* tipo;
        int ultimoBanco, ultimoConta, flag;
        const char* mensagem;   // the start of the message shown, or "" for none
        bool esgotada;
    };
    const Caso casos[] = {
        {"B", 89, 0, 1, "", false},
        {"B", 90, 0, 1, "A faixa de nosso-número atual está acabando!!\rNosso-Número: \r Atual  -> 91\r Limite -> 100\r\r"
                        "Entre em contato com o Banco Banco Faixa, para obter uma nova faixa.", false},
        {"B", 90, 0, 0, "", false},
        {"B", 99, 0, 0, "A faixa de nosso-número acabou!\rNosso-Número: \r Atual  -> 100\r Limite -> 100", false},
        {"B", 100, 0, 1, "A faixa de nosso-número acabou!\rNosso-Número: \r Atual  -> 101\r Limite -> 100", true},
        {"C", 0, 95, 1, "A faixa de nosso-número atual da conta corrente 12011-7(Cobrança 88011) está acabando!!\r"
                        "Nosso-Número: \r Atual  -> 96", false},
        {"C", 100, 100, 1, "A faixa de nosso-número da conta corrente 12011-7(Cobrança 88011) acabou!", true},
        {"X", 100, 100, 1, "", false},   // another numbering reads the counter as 0
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(std::string(c.tipo) + " " + std::to_string(c.ultimoBanco) + "/" + std::to_string(c.ultimoConta));
        run(QString("UPDATE KORVEL_FIN.BANCO SET TIPO_NUMERACAO_BOLETO = '%1', NUMERO_BOLETO = %2 WHERE CODIGO_BANCO = 8801")
                .arg(c.tipo).arg(c.ultimoBanco));
        run(QString("UPDATE KORVEL_FIN.CONTA_CORRENTE SET NUMERO_BOLETO = %1, FLAG_MENSAGEM = %2 WHERE SEQUENCIAL_CONTA_CORRENTE = 88011")
                .arg(c.ultimoConta).arg(c.flag));
        mensagens.clear();
        contas.clear();
        EXPECT_EQ(VerificaFaixaNossoNumero(8801, 88011), c.esgotada);
        if (*c.mensagem) {
            ASSERT_EQ(mensagens.size(), 1);
            EXPECT_TRUE(mensagens[0].startsWith(QString::fromUtf8(c.mensagem))) << mensagens[0].toStdString();
            EXPECT_EQ(contas, QStringList{"88011"});
        } else {
            EXPECT_EQ(mensagens, QStringList());
        }
    }
    // An account without a range end is not checked.
    run("UPDATE KORVEL_FIN.CONTA_CORRENTE SET NOSSO_NUMERO_FIM = NULL WHERE SEQUENCIAL_CONTA_CORRENTE = 88011");
    mensagens.clear();
    EXPECT_FALSE(VerificaFaixaNossoNumero(8801, 88011));
    EXPECT_EQ(mensagens, QStringList());
}

// The run draws numbers up to the range end and then refuses the next title with the end message,
// drawing nothing for it.
TEST_F(BoletosBanco, AnExhaustedRangeIsRefusedWithItsMessageAndNothingIsDrawn)
{
    run("UPDATE KORVEL_FIN.BANCO SET NUMERO_BOLETO = 99 WHERE CODIGO_BANCO = 8801");
    session->commit();
    EXPECT_EQ(AtribuiNossoNumero(880001, 8801, 88011), QString("100"));
    ASSERT_EQ(mensagens.size(), 1);
    EXPECT_TRUE(mensagens[0].startsWith("A faixa de nosso-número acabou!")) << mensagens[0].toStdString();
    try {
        AtribuiNossoNumero(880002, 8801, 88011);
        ADD_FAILURE() << "an exhausted range was not refused";
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().startsWith("A faixa de nosso-número acabou!\rNosso-Número: \r Atual  -> 101\r Limite -> 100"))
            << e.Message().toStdString();
    }
    EXPECT_EQ(valor("SELECT NVL(NUMERO_TITULO_BANCO, '-') FROM KORVEL_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 880002"), "-");
    EXPECT_EQ(valor("SELECT NUMERO_BOLETO FROM KORVEL_FIN.BANCO WHERE CODIGO_BANCO = 8801"), "100");
}

// Alone, the routine commits its drawing; inside the caller's transaction it commits nothing, so
// the caller's own pending changes stay the caller's to commit or undo.
TEST_F(BoletosBanco, TheOurNumberRoutineCommitsOnlyItsOwnTransaction)
{
    TDatabase* db = TDatabase::FindDatabase("Data_Base");
    ASSERT_NE(db, nullptr);
    EXPECT_EQ(GerarNossoNumero(880001), QString("1"));
    EXPECT_FALSE(db->InTransaction());
    session->rollback();
    EXPECT_EQ(valor("SELECT NUMERO_TITULO_BANCO FROM KORVEL_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 880001"), "1");

    db->StartTransaction();
    run("UPDATE KORVEL_FIN.TITULO_RECEBER SET VALOR = 555 WHERE SEQUENCIAL_TITULO_RECEBER = 880003");
    EXPECT_EQ(GerarNossoNumero(880002), QString("2"));
    EXPECT_TRUE(db->InTransaction());
    db->Rollback();
    EXPECT_EQ(valor("SELECT VALOR FROM KORVEL_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 880003"), "100");
    EXPECT_EQ(valor("SELECT NVL(NUMERO_TITULO_BANCO, '-') FROM KORVEL_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 880002"), "-");

    // A failure inside the caller's transaction undoes only the drawing.
    db->StartTransaction();
    run("UPDATE KORVEL_FIN.TITULO_RECEBER SET VALOR = 777 WHERE SEQUENCIAL_TITULO_RECEBER = 880003");
    run("UPDATE KORVEL_FIN.TITULO_RECEBER SET CODIGO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 880002");
    EXPECT_THROW(GerarNossoNumero(880002), std::exception);
    EXPECT_TRUE(db->InTransaction());
    db->Commit();
    EXPECT_EQ(valor("SELECT VALOR FROM KORVEL_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = 880003"), "777");
}

// The title's row of the selection query as the key reads it, for an account and collection type.
TLinhaBoleto Titulo(int titulo, int conta, const QString& carteira)
{
    TLinhaBoleto b;
    b.Definir("SEQUENCIAL_TITULO_RECEBER", titulo);
    b.Definir("SEQ_CONTA_CORRENTE_DEFAULT", conta);
    b.Definir("ID_ESPECIE_COBRANCA", 1);
    b.Definir("CARTEIRA", carteira);
    b.Definir("MULTA", 2);
    b.Definir("NOSSO_NUMERO_FIM", 100);
    return b;
}

class Homologacao : public BoletosBanco {
protected:
    void SetUp() override
    {
        BoletosBanco::SetUp();
        run("INSERT INTO KORVEL_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO) "
            "VALUES (88101, 1, 88011, NULL)");
        run("INSERT INTO KORVEL_FIN.HOMOLOGACAO_BOLETO (ID_HOMOLOGACAO_BOLETO, ID_ESPECIE_COBRANCA, SEQUENCIAL_CONTA_CORRENTE, HOMOLOGADO) "
            "VALUES (88102, 1, 88012, NULL)");
        session->commit();
    }
    void Valida(const TLinhaBoleto& b)
    {
        TLinhaBoleto fin, par;
        fin.Definir("IMPRIME_COMPROVANTE_ENTREGA", 0);
        par.Definir("DESCONTO_ABATIMENTO_BOLETO", 1);
        ValidaHomologacaoBoleto(&b, fin, par, "Não receber após 30 dias.", "02", "3064|1||||");
    }
};

// In homologation the key is stored as built (never scrambled) with a history row, and the
// warning is shown; homologated, a changed setting becomes one divergence row with its caption.
TEST_F(Homologacao, TheKeyIsStoredAsBuiltAndAChangedSettingBecomesADivergence)
{
    const TLinhaBoleto b = Titulo(880001, 88011, "18");
    {
        ui::UiScript script;
        script.ExpectMessage("ATENÇÃO! Conta Corrente em Homologação!", ui::IDOK);
        Valida(b);
        EXPECT_EQ(script.Pending(), 0);
    }
    TLinhaBoleto fin, par;
    fin.Definir("IMPRIME_COMPROVANTE_ENTREGA", 0);
    par.Definir("DESCONTO_ABATIMENTO_BOLETO", 1);
    const QString chave = MontaChaveBoleto(b, fin, par, "Não receber após 30 dias.", "02", "3064|1||||");
    EXPECT_EQ(chave.split('|').size(), 58);
    EXPECT_EQ(CamposChaveHomologacao().size(), 58);
    EXPECT_EQ(valor("SELECT CHAVE_BOLETO_TEXTO FROM KORVEL_FIN.HOMOLOGACAO_BOLETO WHERE ID_HOMOLOGACAO_BOLETO = 88101"), chave);
    EXPECT_EQ(valor("SELECT NVL(CHAVE_BOLETO, '-') || HOMOLOGADO || VERSAO_CHAVE_BOLETO FROM KORVEL_FIN.HOMOLOGACAO_BOLETO "
                    " WHERE ID_HOMOLOGACAO_BOLETO = 88101"), "-01");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_FIN.HISTORICO_HOMOLOGACAO WHERE SEQUENCIAL_CONTA_CORRENTE = 88011 "
                    " AND SEQUENCIAL_TITULO_RECEBER = 880001 AND TIPO = 'B'"), "1");

    run("UPDATE KORVEL_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1 WHERE ID_HOMOLOGACAO_BOLETO = 88101");
    Valida(b);
    EXPECT_FALSE(ExisteDivergenciaHomologacao(88011, 1));
    Valida(Titulo(880002, 88011, "17"));
    EXPECT_TRUE(ExisteDivergenciaHomologacao(88011, 1));
    const auto rows = Rows("SELECT SEQUENCIAL_TITULO_RECEBER, CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO "
                           "  FROM KORVEL_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO WHERE SEQUENCIAL_CONTA_CORRENTE = 88011");
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0], (std::vector<QString>{"880002", "Carteira", "18", "17"}));

    // A stored key that is missing yields the field-count divergence only, with its error box.
    run("UPDATE KORVEL_FIN.HOMOLOGACAO_BOLETO SET CHAVE_BOLETO_TEXTO = NULL WHERE ID_HOMOLOGACAO_BOLETO = 88101");
    ui::UiScript script;
    script.ExpectMessage("Houve Alteração na quantidade de registro", ui::IDOK);
    Valida(b);
    EXPECT_EQ(Rows("SELECT CAMPO_ALTERADO, VALOR_ANTIGO, VALOR_NOVO FROM KORVEL_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO "
                   " WHERE SEQUENCIAL_CONTA_CORRENTE = 88011"),
              (std::vector<std::vector<QString>>{{"ALTERAÇÃO NA QUANTIDADE DE REGISTRO QUE COMPÕEM A CHAVE", "0", "57"}}));
}

// Two clerks generating boletos of different accounts: each check clears and writes the rows of its
// own account and collection type, so neither loses the other's divergences.
TEST_F(Homologacao, ChecksOfDifferentAccountsKeepEachOthersDivergences)
{
    for (int conta : {88011, 88012}) {
        ui::UiScript script;
        script.ExpectMessage("ATENÇÃO! Conta Corrente em Homologação!", ui::IDOK);
        Valida(Titulo(880001, conta, "18"));
    }
    run("UPDATE KORVEL_FIN.HOMOLOGACAO_BOLETO SET HOMOLOGADO = 1");
    Valida(Titulo(880001, 88011, "17"));
    Valida(Titulo(880003, 88012, "19"));
    EXPECT_TRUE(ExisteDivergenciaHomologacao(88011, 1));
    EXPECT_TRUE(ExisteDivergenciaHomologacao(88012, 1));
    EXPECT_EQ(Rows("SELECT SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_TITULO_RECEBER, VALOR_NOVO FROM KORVEL_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO "
                   " ORDER BY SEQUENCIAL_CONTA_CORRENTE"),
              (std::vector<std::vector<QString>>{{"88011", "880001", "17"}, {"88012", "880003", "19"}}));
    // A title with a correspondent account is checked against that account's row.
    TLinhaBoleto corr = Titulo(880002, 88011, "21");
    corr.Definir("SEQ_CONTA_CORRESPONDENTE", 88012);
    Valida(corr);
    EXPECT_EQ(Rows("SELECT SEQUENCIAL_CONTA_CORRENTE, SEQUENCIAL_TITULO_RECEBER, VALOR_NOVO FROM KORVEL_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO "
                   " ORDER BY SEQUENCIAL_CONTA_CORRENTE, CAMPO_ALTERADO"),
              (std::vector<std::vector<QString>>{{"88011", "880001", "17"}, {"88012", "880002", "21"}, {"88012", "880002", "88012"}, {"88012", "880002", "88011"}}));
}

// The small queries of the composition: the account's own observation or the bank's, the agency
// data of the default and correspondent accounts, the beneficiary company (3 for 1 when billing
// by method E) and the title's related documents.
TEST_F(BoletosBanco, TheCompositionsQueriesReadTheAccountsAgencyCompanyAndDocuments)
{
    run("UPDATE KORVEL_FIN.BANCO SET OBSERVACAO_BOLETO = 'Texto do banco.' WHERE CODIGO_BANCO = 8801");
    run("UPDATE KORVEL_FIN.CONTA_CORRENTE SET UTILIZA_OBSERVACAO_BOLETO = 1, OBSERVACAO_BOLETO = 'Texto da conta.', "
        " GERAR_OBS_PADRAO_VARIAVEIS = 1, POSTO_AGENCIA = '02' WHERE SEQUENCIAL_CONTA_CORRENTE = 88011");
    run("UPDATE KORVEL_FIN.CONTA_CORRENTE SET POSTO_AGENCIA = '05' WHERE SEQUENCIAL_CONTA_CORRENTE = 88012");
    run("UPDATE KORVEL_FIN.AGENCIA SET DIGITO_AGENCIA = '1' WHERE SEQUENCIAL_AGENCIA = 88001");
    const TLinhaBoleto propria = CarregaObservacaoBanco(8801, 88011), doBanco = CarregaObservacaoBanco(8801, 88012);
    EXPECT_EQ(propria.Texto("OBSERVACAO_BOLETO"), "Texto da conta.");
    EXPECT_EQ(propria.Texto("GERAR_OBS_PADRAO_VARIAVEIS"), "1");
    EXPECT_EQ(doBanco.Texto("OBSERVACAO_BOLETO"), "Texto do banco.");
    EXPECT_EQ(doBanco.Texto("GERAR_OBS_PADRAO_VARIAVEIS"), "0");

    const TLinhaBoleto ag = CarregaAgenciaBoleto(88011, 88012);
    EXPECT_EQ((QStringList{ag.Texto("CODIGO_AGENCIA_DEFAULT"), ag.Texto("DIGITO_AGENCIA_DEFAULT"), ag.Texto("NUMERO_CONTA_DEFAULT"),
                           ag.Texto("CODIGO_AGENCIA_CORRESPONDENTE"), ag.Texto("NUMERO_CONTA_CORRESPONDENTE"), ag.Texto("POSTO_AGENCIA")}),
              (QStringList{"3064", "1", "12011", "3064", "12012", "05"}));
    EXPECT_EQ(CarregaAgenciaBoleto(88011, Variant()).Texto("NUMERO_CONTA_CORRESPONDENTE"), QString());

    const QString empresa1 = valor("SELECT RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1");
    const QString empresa3 = valor("SELECT RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = 3");
    ASSERT_NE(empresa1, empresa3);
    run("UPDATE KORVEL.CONFIG_KORVEL SET CALCULO_FATURAMENTO = 'METODO_A'");
    EXPECT_EQ(CarregaDadosCedente(1).Texto("CEDENTE"), empresa1);
    run("UPDATE KORVEL.CONFIG_KORVEL SET CALCULO_FATURAMENTO = 'METODO_E'");
    EXPECT_EQ(CarregaDadosCedente(1).Texto("CEDENTE"), empresa3);

    run("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, NOTA_SAIDA) VALUES (88301, 66123)");
    run("INSERT INTO KORVEL_VEN.PEDIDO (SEQUENCIAL_PEDIDO, NUMERO_PEDIDO) VALUES (88401, 7701)");
    run("INSERT INTO KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, SEQUENCIAL_PEDIDO, SEQUENCIAL_NOTA_SAIDA) "
        "VALUES (880001, 88401, 88301)");
    run("UPDATE KORVEL_FIN.TITULO_RECEBER SET CODIGO_CLIENTE = 4711, CODIGO_REPRESENTANTE = 88 WHERE SEQUENCIAL_TITULO_RECEBER = 880001");
    const TDadosObservacao d = CarregaDadosObservacao(880001);
    EXPECT_EQ((QStringList{d.NotaSaida, d.NumeroPedido, d.CodigoCliente, d.CodigoRepresentante}),
              (QStringList{"66123", "7701", "4711", "88"}));
}

// The account's remittance kind decides the road of its titles; none (or no account) is "SM".
TEST_F(BoletosBanco, TheRemittanceKindOfTheDefaultAccountIsSmWhenItHasNone)
{
    run("UPDATE KORVEL_FIN.CONTA_CORRENTE SET TIPO_REMESSA = 'PM' WHERE SEQUENCIAL_CONTA_CORRENTE = 88011");
    EXPECT_EQ(RetornaTipoRemessaPlugBoleto(88011), "PM");
    EXPECT_EQ(RetornaTipoRemessaPlugBoleto(88012), "SM");
    EXPECT_EQ(RetornaTipoRemessaPlugBoleto(Variant()), "SM");
}

// The registration draws the missing numbers; the title whose number cannot be drawn (it has no
// bank) is reported in the log and never sent, the others are registered.
TEST_F(BoletosBanco, ATitleWhoseOurNumberFailsIsReportedAndLeftOutOfTheRegistration)
{
    test::FakeService servico;
    test::ScopedEnv url("KORVEL_PLUGBOLETO_URL", (servico.BaseUrl() + "/").toUtf8().constData());
    test::ScopedEnv download("KORVEL_PLUGBOLETO_URL_DOWNLOAD", servico.BaseUrl().toUtf8().constData());
    test::ScopedEnv cnpj("KORVEL_PLUGBOLETO_CNPJ_SH", "01001001000113");
    test::ScopedEnv token("KORVEL_PLUGBOLETO_TOKEN_SH", "f22b97c0c9a3d41ac0a3875aba69e5aa");
    for (const char* id : {"7701", "7703"})
        servico.Reply(200, QByteArray(R"({"_status":"sucesso","_dados":{"_sucesso":[{"idintegracao":")") + id + R"("}],"_falha":[]}})");
    run("UPDATE KORVEL_FIN.TITULO_RECEBER SET CODIGO_BANCO = NULL WHERE SEQUENCIAL_TITULO_RECEBER = 880002");
    run("UPDATE KORVEL_FIN.TITULO_RECEBER SET DATA_VENCIMENTO = TO_DATE('2027-01-15', 'YYYY-MM-DD')");
    session->commit();
    TQuery titulos(nullptr);
    titulos.SetDatabaseName("Data_Base");
    titulos.SQL().SetText("SELECT T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO_BANCO, 88011 SEQ_CONTA_CORRENTE_DEFAULT, 0 DESCONTO_ABATIMENTO,"
                          " 2 VALOR_MULTA, 30 DIAS_PROTESTO, T.VALOR, T.NUMERO_TITULO, T.DATA_VENCIMENTO, 'Mercado Bom Preço' NOME_CLIENTE,"
                          " '78840000' CEP FROM KORVEL_FIN.TITULO_RECEBER T WHERE T.SEQUENCIAL_TITULO_RECEBER BETWEEN 880001 AND 880003 ORDER BY 1");
    TQuery observacao(nullptr);
    observacao.SetDatabaseName("Data_Base");
    observacao.SQL().SetText("SELECT 'Não receber após o vencimento.' OBSERVACAO_BOLETO FROM DUAL");
    ui::TRichEdit log(nullptr);
    RegistraBoletosPlugBoleto(titulos, observacao, &log);

    EXPECT_EQ(servico.RequestCount(), 2);
    for (const auto& r : servico.Requests())
        EXPECT_FALSE(r.body.contains("NF880002")) << r.body.constData();
    EXPECT_EQ(Rows("SELECT SEQUENCIAL_TITULO_RECEBER, NUMERO_TITULO_BANCO, ID_INTEGRACAO_PLUGBOLETO FROM KORVEL_FIN.TITULO_RECEBER "
                   " WHERE SEQUENCIAL_TITULO_RECEBER BETWEEN 880001 AND 880003 ORDER BY 1"),
              (std::vector<std::vector<QString>>{{"880001", "1", "7701"}, {"880002", "", ""}, {"880003", "2", "7703"}}));
    const QString texto = log.toPlainText();
    EXPECT_TRUE(texto.contains("Boleto do título NF880002 não foi incluído: o nosso número não foi gerado.")) << texto.toStdString();
    EXPECT_TRUE(texto.contains("sem banco de cobrança")) << texto.toStdString();
    EXPECT_FALSE(titulos.Filtered());
}

} // namespace teste_banco_boleto
