// Closing, reopening and writing off an incoming invoice as a clerk does it from the invoice
// list, on a database file (the supervisor confirmation and the web hook open connections of
// their own on it), with the web-hook service a fake on 127.0.0.1.
#include "browse_fixture.h"
#include "fake_service.h"
#include "module_fixture.h"
#include "test_support.h"
#include "ui_test_support.h"

#include "database/database.h"
#include "invoices/U_Consulta_Divergencia_Baixar.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "module/U_Modulo.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/oracle/c_api.h"
#include "platform/oracle/engine.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/screenshot.h"
#include "printing/U_Login_Confirmacao.h"

#include <QApplication>
#include <QTest>
#include <QTabBar>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <map>
#include <string_view>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_fechamento_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

using korvel::test::kHoje;  // 2026-01-15

class Fechamento : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        path = QDir(test::freshTempDir(QStringLiteral("fechamento_") + QString::fromUtf8(info->name()))).filePath("korvel.db");
        database = korvel::database::openDatabase(path, true, kHoje + 0.4).database;
        handle = korvel_ora_open(path.toUtf8().constData(), nullptr);
        ASSERT_NE(handle, nullptr) << korvel_ora_last_error();
        session = oracle::sessionFromHandle(handle);
        session->setSysdate(kHoje + 0.4);
        U_Modulo::InicializaModulo();
        const std::pair<const char*, QString> params[] = {
            {"*BDE*SERVER NAME", path}, {"*BDE*USER NAME", "KORVEL"}, {"*BDE*PASSWORD", "host-secret"}, {"*BDE*DEFAULT COMPANY", "1"}};
        double n = 1;
        for (const auto& p : params)
            session->execute("insert into korvel.korvel_session (name, c_value, n_value) values (:n, :v, :o)",
                             {{"n", QString::fromUtf8(p.first)}, {"v", p.second}, {"o", n++}});
        session->execute("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(1); END;");
        session->commit();
        U_Modulo::DBSync(handle);
        ApplyDesktopLook();
        UiScript::SetFailureReporter([](const QString& text) { ADD_FAILURE() << text.toStdString(); });
        SetApplicationExceptionHandler([this](QObject*, const std::exception& e) { erros << ExceptionMessage(e); });
        // Invoice 901 of company 1: products of 100 on one item of 100, as typed, open.
        run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, "
            "DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, ORIGEM, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, "
            "ID_MODELO_DOCUMENTO_EFD, IMPORTADA) VALUES (901, 1, 8812, '1', 'NF', 10, TRUNC(SYSDATE) - 2, TRUNC(SYSDATE) - 1, 100, 100, "
            "'M', 'A', 2, 1, 3, 0)");
        run("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE, "
            "VALOR_UNITARIO, VALOR_MERCADORIA, VALOR_DESCONTO_ITEM, VALOR_TOTAL) VALUES (9011, 901, 1001, 1, 100, 100, 0, 100)");
    }
    void TearDown() override
    {
        if (lista)
            lista->Free();
        lista = nullptr;
        service.reset();
        SetApplicationExceptionHandler({});
        UiScript::SetFailureReporter({});
        U_Modulo::LibExit();
        U_Modulo::FinalizaModulo();
        korvel_ora_close(handle);
        handle = nullptr;
        session = nullptr;
        database.reset();
    }
    void run(const char* sql)
    {
        session->execute(QString::fromUtf8(sql));
        session->commit();
    }
    std::vector<std::vector<QString>> Rows(const QString& sql)
    {
        auto reader = database->openSession();
        return test::RowsOf(*reader, sql);
    }
    QString valor(const QString& sql) { return Rows(sql).at(0).at(0); }
    QString situacao() { return valor("SELECT SITUACAO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 901"); }
    // As the clerk's click runs it: a refusal ends quietly, an error reaches the exception window.
    static void clica(TSpeedButton* b) { RunHandler(b, [b] { b->Click(); }); }

    // Opens the list on the invoice and runs the clerk's steps on its detail form; what the steps
    // are asked comes after the form in the script.
    void naNota(const std::function<void(TF_Nota_Entrada_Detalhe_Novo*)>& passos, const std::function<void(UiScript&)>& pedidos = {})
    {
        if (!lista) {
            lista = CreateForm<TF_Nota_Entrada_Novo>(nullptr);
            lista->Show();
        }
        for (TCheckBox* c : {lista->CkbFechadas, lista->CkbCanceladas, lista->CkbDenegadas})
            c->SetChecked(true);
        lista->btnLocaliza->Click();
        ASSERT_TRUE(lista->Q_Nota_Entrada->Locate("SEQUENCIAL_NOTA_ENTRADA", Variant(qint64(901))));
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm* f) {
            auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(f);
            passos(d);
            if (d->isVisible()) {
                d->MainTable->Cancel();
                clica(d->B_Sair);
            }
        });
        if (pedidos)
            pedidos(script);
        lista->B_Altera->Click();
        EXPECT_EQ(script.Pending(), 0);
    }
    // Closes the invoice and shows its conference tab on a screen of 1366 by 740.
    static void fechaNaConferencia(TF_Nota_Entrada_Detalhe_Novo* d)
    {
        clica(d->b_conferir_nota);
        d->PageControl1->SetActivePage(d->TabSheetConferencia);
        d->setWindowState(Qt::WindowNoState);
        d->setGeometry(0, 0, 1366, 740);
        QApplication::processEvents();
    }
    // The divergence dialog a verification with findings shows.
    static void divergencias(UiScript& s, int vezes = 1)
    {
        for (int i = 0; i < vezes; ++i)
            s.ExpectModal(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"), [](TForm* f) { f->Close(); });
    }

    QString path;
    std::shared_ptr<oracle::Database> database;
    korvel_ora_session* handle = nullptr;
    oracle::Session* session = nullptr;
    TF_Nota_Entrada_Novo* lista = nullptr;
    std::unique_ptr<test::FakeService> service;
    QStringList erros;
};

// Closing gives F with nothing open, V with warnings only and D with a mandatory divergence.
TEST_F(Fechamento, ClosingSetsTheStatusFromTheDivergencesFound)
{
    struct Caso {
        const char* preparo;
        const char* esperado;
        bool dialogo;
        const char* legenda;
    };
    const Caso casos[] = {
        {"UPDATE KORVEL_MAT.NOTA_ENTRADA SET PESO_BRUTO = NULL, PESO_LIQUIDO = NULL, TOTAL_PRODUTOS = 100 WHERE SEQUENCIAL_NOTA_ENTRADA = 901",
         "F", false, "&Reabrir Nota"},
        {"UPDATE KORVEL_MAT.NOTA_ENTRADA SET PESO_BRUTO = 10, PESO_LIQUIDO = 12, TOTAL_PRODUTOS = 100 WHERE SEQUENCIAL_NOTA_ENTRADA = 901",
         "V", true, "&Fechar Nota"},
        {"UPDATE KORVEL_MAT.NOTA_ENTRADA SET PESO_BRUTO = 10, PESO_LIQUIDO = 12, TOTAL_PRODUTOS = 130 WHERE SEQUENCIAL_NOTA_ENTRADA = 901",
         "D", true, "&Fechar Nota"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.esperado);
        run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'A' WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
        run(c.preparo);
        QString legenda;
        bool baixar = false;
        naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
            clica(d->b_conferir_nota);
            legenda = d->b_conferir_nota->Caption();
            baixar = d->b_baixar->Enabled();
        }, [&](UiScript& script) {
            if (c.dialogo)
                divergencias(script);
            if (QString::fromLatin1(c.esperado) == QLatin1String("D"))
                script.ExpectMessage(QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"), mrYes);
        });
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        erros.clear();
        EXPECT_EQ(situacao(), QString::fromLatin1(c.esperado));
        EXPECT_EQ(legenda, QString::fromLatin1(c.legenda));
        EXPECT_EQ(baixar, QString::fromLatin1(c.esperado) != QLatin1String("F"));
    }
    // The verification's rows: the mandatory one and the warning, pending.
    EXPECT_EQ(Rows("SELECT TIPO, VALOR_A, VALOR_B, SITUACAO FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA WHERE SEQUENCIAL_NOTA_ENTRADA = 901 "
                   "ORDER BY TIPO DESC"),
              (std::vector<std::vector<QString>>{{"O", "130,00", "100,00", "P"}, {"A", "12,00", "10,00", "P"}}));
}

// The close of an imported invoice refreshes every item's cost through the item checks, all of
// them or none: an item refused (a substitution tax code without its ST base) leaves the items
// before it as they were, the box names the item, and the invoice ends with warnings.
TEST_F(Fechamento, TheRefreshOfTheItemsOfAnImportedInvoiceIsAllOrNothing)
{
    run("UPDATE KORVEL_FIS.SITUACAO_TRIBUTARIA SET SUBSTITUICAO_TRIBUTARIA = 1 WHERE CODIGO_SITUACAO_TRIBUTARIA = '090'");
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET IMPORTADA = 1, PESO_BRUTO = NULL, PESO_LIQUIDO = NULL, TOTAL_PRODUTOS = 150, VALOR_TOTAL = 150"
        " WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    // Two domestic purchases for industrialization, ICMS at 12 %, IPI and PIS/COFINS not taxed.
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET CODIGO_SITUACAO_TRIBUTARIA = '000', QUANTIDADE_UND = 1, QUANTIDADE_CONVERSAO = 1,"
        " VALOR_UNITARIO_ITEM = 100, CODIGO_ALMOXARIFADO = 1, CODIGO_NATUREZA_OPERACAO = '1.101', CODIGO_BASE_CREDITO = 2,"
        " CODIGO_TIPO_CREDITO = 101, BASE_CALCULO_ICMS = 100, ICMS = 12, VALOR_ICMS_NFE = 12, SITUACAO_TRIBUTARIA_IPI = '03',"
        " SITUACAO_TRIBUTARIA_PIS = '70' WHERE SEQUENCIAL_ITEM_ENTRADA = 9011");
    run("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE, QUANTIDADE_UND,"
        " QUANTIDADE_CONVERSAO, VALOR_UNITARIO, VALOR_UNITARIO_ITEM, VALOR_MERCADORIA, VALOR_DESCONTO_ITEM, VALOR_TOTAL,"
        " CODIGO_SITUACAO_TRIBUTARIA, CODIGO_ALMOXARIFADO, CODIGO_NATUREZA_OPERACAO, CODIGO_BASE_CREDITO, CODIGO_TIPO_CREDITO,"
        " BASE_CALCULO_ICMS, ICMS, VALOR_ICMS_NFE, SITUACAO_TRIBUTARIA_IPI, SITUACAO_TRIBUTARIA_PIS)"
        " VALUES (9012, 901, 1002, 1, 1, 1, 50, 50, 50, 0, 50, '000', 1, '1.101', 2, 101, 50, 12, 6, '03', '70')");
    struct Caso {
        const char* segundo;  // the second item's ICMS code
        const char* recusa;   // the box of the refusal; nullptr: none
        const char* situacao;
        bool primeiroRefeito;  // the first item's cost is the refreshed one
    };
    const Caso casos[] = {
        {"000", nullptr, "F", true},
        {"090", "Informe Base Calculo ICMS ST (item 2, material 1002)", "V", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.segundo);
        run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'A' WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
        // A cost the refresh puts right.
        run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET VALOR_UNITARIO = 0.01 WHERE SEQUENCIAL_ITEM_ENTRADA = 9011");
        session->execute("UPDATE KORVEL_MAT.ITEM_ENTRADA SET CODIGO_SITUACAO_TRIBUTARIA = :C WHERE SEQUENCIAL_ITEM_ENTRADA = 9012",
                         {{"C", QString::fromLatin1(c.segundo)}});
        session->commit();
        naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_conferir_nota); },
               [&](UiScript& script) {
                   if (c.recusa) {
                       script.ExpectMessage(QString::fromUtf8(c.recusa), mrOk);
                       divergencias(script);
                   }
               });
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        erros.clear();
        EXPECT_EQ(situacao(), QString::fromLatin1(c.situacao));
        EXPECT_EQ(valor("SELECT VALOR_UNITARIO FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = 9011") != QStringLiteral("0,01"),
                  c.primeiroRefeito);
    }
}

// The close of a domestic supplier's imported invoice runs each item through the tax-code
// checks on the editor's rate and value edits, which read the item being refreshed although the
// editor never showed it: an item of 12 % closes without a word, one of 0 % is told (the ICMS
// message leaves the item postable).
TEST_F(Fechamento, TheCloseChecksEachItemsOwnRatesThoughTheEditorNeverShowedIt)
{
    run("UPDATE KORVEL_FIS.PAIS SET CODIGO_PAIS = 55 WHERE ID_PAIS = (SELECT ID_PAIS FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = 1)");
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET IMPORTADA = 1, PESO_BRUTO = NULL, PESO_LIQUIDO = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    struct Caso {
        double aliquota;
        const char* aviso;  // nullptr: none
    };
    const Caso casos[] = {{12, nullptr}, {0, "A alíquota de ICMS deve ser maior que zero. Por favor verifique!"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.aliquota);
        run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'A' WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
        session->execute("UPDATE KORVEL_MAT.ITEM_ENTRADA SET CODIGO_NATUREZA_OPERACAO = '1.101', CODIGO_SITUACAO_TRIBUTARIA = '000',"
                         " BASE_CALCULO_ICMS = 100, ICMS = :A, VALOR_ICMS_NFE = :A, SITUACAO_TRIBUTARIA_IPI = '03',"
                         " SITUACAO_TRIBUTARIA_PIS = '70', SITUACAO_TRIBUTARIA_COFINS = '70', CODIGO_BASE_CREDITO = 2,"
                         " CODIGO_TIPO_CREDITO = 101, QUANTIDADE_UND = 1, QUANTIDADE_CONVERSAO = 1, VALOR_UNITARIO_ITEM = 100,"
                         " CODIGO_ALMOXARIFADO = 1 WHERE SEQUENCIAL_ITEM_ENTRADA = 9011",
                         {{"A", c.aliquota}});
        session->commit();
        naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_conferir_nota); },
               [&](UiScript& script) {
                   if (c.aviso)
                       script.ExpectMessage(QString::fromUtf8(c.aviso), mrOk);
               });
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        erros.clear();
        EXPECT_EQ(situacao(), QStringLiteral("F"));
    }
}

// A closed invoice reopens to A with its write-off cleared; a closed tax period refuses it.
TEST_F(Fechamento, ReopeningAClosedInvoice)
{
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'F', VALOR_RESSARCIMENTO = 15, USUARIO_BAIXA_DIVERGENCIA = 'ANA.SOUZA', "
        "DATA_BAIXA_DIVERGENCIA = SYSDATE, JUSTIFICATIVA_BAIXA_DIVERGEN = 'ok' WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET BASE_CALCULO_ICMS = 100 WHERE SEQUENCIAL_ITEM_ENTRADA = 9011");
    run("INSERT INTO KORVEL_FIS.APURACAO_ICMS (ID_APURACAO_ICMS, CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, DATA_FECHAMENTO) "
        "VALUES (1, 1, TRUNC(SYSDATE) - 30, TRUNC(SYSDATE), TRUNC(SYSDATE))");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        EXPECT_EQ(d->b_conferir_nota->Caption(), QStringLiteral("&Reabrir Nota"));
        clica(d->b_conferir_nota);
    }, [](UiScript& script) {
        script.ExpectMessage(QStringLiteral("Não é possível reabrir a nota porque a Apuração ICMS/IPI deste período já está fechada."), mrOk);
    });
    EXPECT_EQ(situacao(), QStringLiteral("F"));
    run("UPDATE KORVEL_FIS.APURACAO_ICMS SET DATA_FECHAMENTO = NULL");
    QString legenda;
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        clica(d->b_conferir_nota);
        legenda = d->b_conferir_nota->Caption();
        EXPECT_EQ(d->Tipo_Operacao, QStringLiteral("D"));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(legenda, QStringLiteral("&Fechar Nota"));
    EXPECT_EQ(Rows("SELECT SITUACAO, VALOR_RESSARCIMENTO, NVL(USUARIO_BAIXA_DIVERGENCIA, '-'), NVL(JUSTIFICATIVA_BAIXA_DIVERGEN, '-'), "
                   "NVL(TO_CHAR(DATA_BAIXA_DIVERGENCIA), '-') FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 901"),
              (std::vector<std::vector<QString>>{{"A", "0", "-", "-", "-"}}));
}

// Reopening with approved payables is refused before any of its writes: the return lot stays finished.
TEST_F(Fechamento, ReopeningChecksTheFinancialApprovalBeforeWritingAnything)
{
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    run("UPDATE KORVEL.CONFIG_KORVEL SET APROVACAO_PAGAMENTO = 1");
    run("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, "
        "NUMERO_TITULO, VALOR_TITULO, SITUACAO_APROVACAO, ORIGEM) VALUES (7001, 901, 1, 10, '8812/1', 100, 'A', 'N')");
    run("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SEQUENCIAL_PEDIDO) VALUES (61, 1, 3001, '1', 71)");
    run("INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, NUMERO_PEDIDO, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_PEDIDO) "
        "VALUES (51, 71, 901, 71)");
    run("INSERT INTO KORVEL_VEN.LOTE_DEVOLUCAO (ID_LOTE_DEVOLUCAO, ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_SAIDA, DATA_FIM_PROCESSO, "
        "USUARIO_FIM_PROCESSO) VALUES (41, 51, 61, TRUNC(SYSDATE) - 1, 'ANA.SOUZA')");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_conferir_nota); }, [](UiScript& script) {
        script.ExpectMessage(QStringLiteral("Os títulos a pagar dessa nota já passaram por aprovação financeira!"), mrOk);
    });
    EXPECT_EQ(situacao(), QStringLiteral("F"));
    EXPECT_EQ(Rows("SELECT NVL(USUARIO_FIM_PROCESSO, '-') FROM KORVEL_VEN.LOTE_DEVOLUCAO"), (std::vector<std::vector<QString>>{{"ANA.SOUZA"}}));
}

// Saving recomputes the status, except for a cancelled or denied invoice, and a closed one
// whose warnings were written off.
TEST_F(Fechamento, SavingLeavesCancelledDeniedAndWrittenOffInvoicesAsTheyAre)
{
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET PESO_BRUTO = 10, PESO_LIQUIDO = 12 WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    struct Caso {
        const char* situacao;
        bool baixada;
        const char* esperado;
    };
    for (const Caso& c : {Caso{"C", false, "C"}, Caso{"R", false, "R"}, Caso{"F", true, "F"}}) {
        SCOPED_TRACE(c.situacao);
        session->execute("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = :S, DATA_BAIXA_DIVERGENCIA = CASE WHEN :B = 1 THEN SYSDATE END "
                         "WHERE SEQUENCIAL_NOTA_ENTRADA = 901",
                         {{"S", QString::fromLatin1(c.situacao)}, {"B", c.baixada ? 1 : 0}});
        session->commit();
        naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->B_Grava); });
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        erros.clear();
        EXPECT_EQ(situacao(), QString::fromLatin1(c.esperado));
    }
}

// A write-off of warnings confirmed by a supervisor allowed for the company closes the invoice.
TEST_F(Fechamento, WriteOffConfirmedByASupervisor)
{
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET PESO_BRUTO = 10, PESO_LIQUIDO = 12, SITUACAO = 'V' WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    run("UPDATE KORVEL_MAT.PARAMETRO_MATERIAIS SET PERMITE_BAIXAR_DIVERGENCIA_NE = 1 WHERE CODIGO_EMPRESA = 1");
    run("INSERT INTO KORVEL_MAT.PARAMETRO_MATERIAIS (CODIGO_EMPRESA, PERMITE_BAIXAR_DIVERGENCIA_NE) "
        "SELECT 1, 1 FROM DUAL WHERE NOT EXISTS (SELECT 1 FROM KORVEL_MAT.PARAMETRO_MATERIAIS WHERE CODIGO_EMPRESA = 1)");
    run("INSERT INTO KORVEL_MAT.PARAMETRO_MATERIAIS_USUARIO_CP (CODIGO_EMPRESA, USUARIO) VALUES (1, 'CARLOS.LIMA')");
    run("BEGIN KORVEL.PKG_SEGURANCA.DEFINE_SENHA('CARLOS.LIMA', 'sup3r#vis'); KORVEL.PKG_SEGURANCA.DEFINE_SENHA('JOAO.REIS', 'outra'); END;");
    auto supervisor = [](const char* usuario, const char* senha) {
        return [=](TForm* f) {
            auto* l = static_cast<printing::TF_Login_Confirmacao*>(f);
            l->Usuario->SetText(QString::fromLatin1(usuario));
            l->Senha->SetText(QString::fromLatin1(senha));
            l->B_OK->Click();
        };
    };
    // A supervisor of the right password but not listed for the company is refused.
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_baixar); }, [&](UiScript& script) {
        script.ExpectModal(QStringLiteral("F_Login_Confirmacao"), supervisor("JOAO.REIS", "outra"));
        script.ExpectMessage(QStringLiteral("ATENÇÃO! Usuário sem permissão para Baixar Divergência!\rVerifique"), mrOk);
    });
    EXPECT_EQ(situacao(), QStringLiteral("V"));
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_baixar); }, [&](UiScript& script) {
        script.ExpectModal(QStringLiteral("F_Login_Confirmacao"), supervisor("carlos.lima", "sup3r#vis"));
        script.ExpectModal(QStringLiteral("F_Consulta_Divergencia_Baixar"), [](TForm* f) {
            auto* j = static_cast<TF_Consulta_Divergencia_Baixar*>(f);
            j->B_OK->Click();   // empty: refused, stays open
            j->Memo1->SetText(QStringLiteral("Peso conferido na balança da portaria."));
            j->B_OK->Click();
        });
        script.ExpectMessage(QStringLiteral("Justificativa inválida !"), mrOk);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows("SELECT SITUACAO, USUARIO_BAIXA_DIVERGENCIA, JUSTIFICATIVA_BAIXA_DIVERGEN FROM KORVEL_MAT.NOTA_ENTRADA "
                   "WHERE SEQUENCIAL_NOTA_ENTRADA = 901"),
              (std::vector<std::vector<QString>>{{"F", "KORVEL", "Peso conferido na balança da portaria."}}));
}

// The supervisor confirmation: the right password passes, whatever the case it is typed in (the
// password box turns it into lower case), a wrong one or another user is refused.
TEST_F(Fechamento, SupervisorConfirmationChecksThePasswordTypedInLowerCase)
{
    run("BEGIN KORVEL.PKG_SEGURANCA.DEFINE_SENHA('CARLOS.LIMA', 'sup3r#vis'); END;");
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL.USUARIO_CREDENCIAL WHERE HASH_SENHA LIKE '%sup3r%' OR SALT LIKE '%sup3r%'"), "0");
    struct Caso {
        const char* usuario;
        const char* senha;   // typed at the keyboard
        bool conecta;
        const char* mensagem;
    };
    const Caso casos[] = {
        {"CARLOS.LIMA", "sup3r#vis", true, nullptr},
        {"CARLOS.LIMA", "SUP3R#VIS", true, nullptr},
        {"CARLOS.LIMA", "Sup3r#Vis", true, nullptr},
        {"CARLOS.LIMA", "errada", false, "Senha e usuário não combinam !"},
        {"NINGUEM", "sup3r#vis", false, "Senha e usuário não combinam !"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.senha);
        auto* l = CreateForm<printing::TF_Login_Confirmacao>(nullptr);
        UiScript script;
        QString digitada;
        script.ExpectModal(QStringLiteral("F_Login_Confirmacao"), [&](TForm*) {
            l->Usuario->SetText(QString::fromLatin1(c.usuario));
            l->Senha->SetFocus();
            QTest::keyClicks(l->Senha, QString::fromLatin1(c.senha));
            digitada = l->Senha->Text();
            l->B_OK->Click();
            if (!c.conecta)
                l->B_Cancela->Click();
        });
        if (c.mensagem)
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
        l->ShowModal();
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(digitada, QString::fromLatin1(c.senha).toLower());
        EXPECT_EQ(l->conectou, c.conecta);
        EXPECT_EQ(l->current_user, c.conecta ? QString::fromLatin1(c.usuario) : QString());
        l->Free();
    }
}

// A check that cannot be made is told apart from a wrong password.
TEST_F(Fechamento, SupervisorConfirmationTellsAnUnmadeCheckApart)
{
    // The connection the check goes through names a database that cannot be opened: no check
    // was made, and the clerk is told so instead of being told the password is wrong.
    QFile naoBanco(QFileInfo(path).dir().filePath("nao_e_banco.db"));
    ASSERT_TRUE(naoBanco.open(QIODevice::WriteOnly));
    naoBanco.write(QByteArray(4096, 'x'));
    naoBanco.close();
    TDatabase fora;
    fora.SetDatabaseName(QStringLiteral("Base_Fora"));
    fora.Params().SetValues(QStringLiteral("SERVER NAME"), naoBanco.fileName());
    auto* l = CreateForm<printing::TF_Login_Confirmacao>(nullptr);
    l->Query1->SetDatabaseName(QStringLiteral("Base_Fora"));
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Login_Confirmacao"), [&](TForm*) {
        l->Usuario->SetText(QStringLiteral("CARLOS.LIMA"));
        l->Senha->SetText(QStringLiteral("Sup3r#Vis"));
        l->B_OK->Click();
        l->B_Cancela->Click();
    });
    script.ExpectMessage(QStringLiteral("Não foi possível conferir a senha agora (servidor indisponível). Tente novamente."), mrOk);
    l->ShowModal();
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_FALSE(l->conectou);
    l->Free();
}

// The supervisor types at the keyboard: Enter in the user box does nothing, Enter in the password
// box confirms, Esc in either box cancels.
TEST_F(Fechamento, SupervisorConfirmationAnswersEnterAndEsc)
{
    run("BEGIN KORVEL.PKG_SEGURANCA.DEFINE_SENHA('CARLOS.LIMA', 'sup3r#vis'); END;");
    struct Caso {
        const char* nome;
        bool escNoUsuario;     // Esc in the user box before anything else
        const char* senha;     // typed into the password box
        Qt::Key tecla;         // then pressed there
        bool conecta;
    };
    const Caso casos[] = {
        {"Enter confirms", false, "sup3r#vis", Qt::Key_Return, true},
        {"Enter of the keypad", false, "sup3r#vis", Qt::Key_Enter, true},
        {"Esc in the password", false, "sup3r#vis", Qt::Key_Escape, false},
        {"Esc in the user", true, "", Qt::Key_unknown, false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        auto* l = CreateForm<printing::TF_Login_Confirmacao>(nullptr);
        UiScript script;
        bool abertaAposEnterNoUsuario = false;
        script.ExpectModal(QStringLiteral("F_Login_Confirmacao"), [&](TForm*) {
            l->activateWindow();
            (void)QTest::qWaitForWindowActive(l);
            l->Usuario->SetFocus();
            l->Usuario->selectAll();
            QTest::keyClicks(l->Usuario, QStringLiteral("carlos.lima"));
            if (c.escNoUsuario) {
                QTest::keyClick(l->Usuario, Qt::Key_Escape);
                return;
            }
            QTest::keyClick(l->Usuario, Qt::Key_Return);
            abertaAposEnterNoUsuario = l->isVisible() && l->ActiveControl() == l->Usuario;
            l->Senha->SetFocus();
            QTest::keyClicks(l->Senha, QString::fromLatin1(c.senha));
            QTest::keyClick(l->Senha, c.tecla);
        });
        l->ShowModal();
        EXPECT_EQ(script.Pending(), 0);
        if (!c.escNoUsuario) {
            EXPECT_TRUE(abertaAposEnterNoUsuario) << "Enter in the user box neither confirms nor moves on";
        }
        EXPECT_FALSE(l->isVisible()) << "the key closed the dialog";
        EXPECT_EQ(l->conectou, c.conecta);
        EXPECT_EQ(l->current_user, c.conecta ? QStringLiteral("CARLOS.LIMA") : QString());
        l->Free();
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Closing an invoice with reclassified products tells the web-hook service; a refusal of the
// service leaves the invoice in its previous status.
TEST_F(Fechamento, ClosingSendsTheReclassificationWebHook)
{
    service = std::make_unique<test::FakeService>();
    const QString url = service->BaseUrl() + QStringLiteral("/webhooks/");
    // The installation's web-hook API gets its address.
    session->execute("UPDATE KORVEL_MAT.INTEGRACAO_API SET URL = :U, USUARIO = 'integrador', SENHA = 'segredo' WHERE NOME = 'TolvexWebhooks'",
                     {{"U", url}});
    session->commit();
    run("INSERT INTO KORVEL_FIS.TIPO_ITEM_EFD (ID_TIPO_ITEM_EFD, CODIGO, DESCRICAO) VALUES (4, '04', 'Produto Acabado')");
    run("INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, ID_TIPO_ITEM_EFD) VALUES (2001, 'Dianteiro', 4)");
    run("UPDATE KORVEL_MAT.MATERIAL SET ID_TIPO_ITEM_EFD = 4 WHERE CODIGO_MATERIAL = 1001");
    run("INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL) VALUES ('P-BOI', 1001)");
    run("INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, CODIGO_MATERIAL) VALUES ('P-DIA', 2001)");
    run("INSERT INTO KORVEL_VEN.PRODUTO_COMPOSICAO (ID_PRODUTO_COMPOSICAO, CODIGO_PRODUTO_PAI, CODIGO_PRODUTO_FILHO, QUANTIDADE) VALUES (1, 'P-BOI', 'P-DIA', 2)");
    run("INSERT INTO KORVEL_MAT.CONTA_CORRENTE_ESTOQUE (SEQUENCIAL_MATERIAL, CODIGO_EMPRESA, CODIGO_MATERIAL) VALUES (55, 1, 2001)");
    run("INSERT INTO KORVEL_MAT.ITEM_ENTRADA_COMPOSTO (ID_ITEM_ENTRADA_COMPOSTO, SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
        "SEQUENCIAL_ESTOQUE, QUANTIDADE, PESO) VALUES (1, 9011, 901, 2001, 55, 2, 200)");
    run("INSERT INTO KORVEL_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, NUMERO_NOTA_ENTRADA, SERIE, ID_ENTIDADE) VALUES (1, 1, 8812, '1', 1)");
    run("INSERT INTO KORVEL_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, CODIGO_PRODUTO, CODIGO_ALMOXARIFADO, "
        "QUANTIDADE, PESO) VALUES (1, 1, 'P-DIA', 3, 1, 101.5)");
    // The parent product itself came in as invoiced: no reception divergence.
    run("INSERT INTO KORVEL_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, CODIGO_PRODUTO, CODIGO_ALMOXARIFADO, "
        "QUANTIDADE, PESO) VALUES (2, 1, 'P-BOI', 3, 1, 1)");
    // A return lot of the invoice's bulletin, finished only by a close that is saved.
    run("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SEQUENCIAL_PEDIDO) VALUES (61, 1, 3001, '1', 71)");
    run("INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, NUMERO_PEDIDO, SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_PEDIDO) "
        "VALUES (51, 71, 901, 71)");
    run("INSERT INTO KORVEL_VEN.LOTE_DEVOLUCAO (ID_LOTE_DEVOLUCAO, ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_SAIDA) VALUES (41, 51, 61)");
    auto lote = [&] { return Rows("SELECT NVL(USUARIO_FIM_PROCESSO, '-'), NVL2(DATA_FIM_PROCESSO, 'data', '-') FROM KORVEL_VEN.LOTE_DEVOLUCAO"); };
    // The service refuses: the status goes back to A, the write-off date stays empty, the lot
    // stays open, and the error reaches the clerk.
    service->Reply(200, R"({"status":"Erro","message":"Produto sem cadastro no destino"})");
    {
        naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_conferir_nota); });
        EXPECT_EQ(erros, (QStringList{"Erro ao comunicar com o WebHooks Produto sem cadastro no destino"}));
        erros.clear();
        EXPECT_EQ(situacao(), QStringLiteral("A"));
        EXPECT_EQ(valor("SELECT NVL(TO_CHAR(DATA_BAIXA_DIVERGENCIA), '-') FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), "-");
        EXPECT_EQ(lote(), (std::vector<std::vector<QString>>{{"-", "-"}}));
    }
    ASSERT_EQ(service->RequestCount(), 1);
    service->Reply(200, R"({"status":"OK","message":"ok"})");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_conferir_nota); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(situacao(), QStringLiteral("F"));
    ASSERT_EQ(service->RequestCount(), 2);
    const QJsonObject m = QJsonDocument::fromJson(service->Requests().at(1).body).object();
    EXPECT_EQ(m.value("documento"), QJsonValue("Reclassificacao"));
    EXPECT_EQ(m.value("operacao"), QJsonValue("insert"));
    EXPECT_EQ(m.value("id_integracao").toInteger(), 901);
    EXPECT_EQ(m.value("dados").toObject().value("documento"), QJsonValue("NE901"));
    // The whole body: the document, the console's operation, the invoice key and the
    // reclassification row with its items.
    EXPECT_EQ(QJsonDocument(m), QJsonDocument::fromJson(R"({"documento":"Reclassificacao","operacao":"insert","id_integracao":901,)"
                                                        R"("dados":{"codigo_empresa":1,"data":"2026-01-14 00:00:00","documento":"NE901",)"
                                                        R"("itens":[{"codigo_produto_origem":"1001","codigo_almoxarifado_origem":3,)"
                                                        R"("id_endereco_origem":" ","codigo_produto_destino":"2001",)"
                                                        R"("codigo_almoxarifado_destino":3,"id_endereco_destino":" ",)"
                                                        R"("quantidade":1,"peso":101.5}]}})"));
    EXPECT_EQ(lote(), (std::vector<std::vector<QString>>{{"KORVEL", "data"}})) << "the lot is finished with the saved close";
    // A later save of the closed invoice changes nothing the service hears of: it is not told again.
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        if (d->MainTable->State() == dsBrowse)
            d->MainTable->Edit();
        RunHandler(d, [d] { d->B_GravaClick(d->B_Grava); });
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(situacao(), QStringLiteral("F"));
    EXPECT_EQ(service->RequestCount(), 2) << "the close was sent once";
}

} // namespace

namespace {

// The conference tab after a closing with a warning, the supervisor confirmation and the
// justification dialog, as pictures to look at.
TEST_F(Fechamento, ConferenceTabAndDialogsAsPictures)
{
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET PESO_BRUTO = 10, PESO_LIQUIDO = 12, TOTAL_PRODUTOS = 130 WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    const QString pasta = test::binaryDir();
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        fechaNaConferencia(d);
        EXPECT_EQ(d->view_Conferencia->DataController()->RecordCount(), 2);
        EXPECT_TRUE(SaveScreenshot(d, QDir(pasta).filePath("invoices_conferencia.png")));
    }, [&](UiScript& script) {
        script.ExpectModal(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"), [&](TForm* f) {
            EXPECT_TRUE(SaveScreenshot(f, QDir(pasta).filePath("invoices_divergencias.png")));
            f->Close();
        });
        script.ExpectMessage(QStringLiteral("Ainda possue(m) divergência(s)"), mrYes);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    auto* l = CreateForm<printing::TF_Login_Confirmacao>(nullptr);
    auto* j = CreateForm<TF_Consulta_Divergencia_Baixar>(nullptr);
    l->Show();
    j->Show();
    QApplication::processEvents();
    EXPECT_TRUE(SaveScreenshot(l, QDir(pasta).filePath("invoices_login_confirmacao.png")));
    EXPECT_TRUE(SaveScreenshot(j, QDir(pasta).filePath("invoices_justificativa.png")));
    l->Free();
    j->Free();
}

} // namespace

namespace {

const QString kChaveFechamento = QStringLiteral("52260108152437000152550010000088121000088129");

// Closing an NF-e asks the tax authority's state of its key first, and confirms the operation
// for the recipient once, only when every check passed and with the close itself.
TEST_F(Fechamento, ClosingAnNfeChecksItsKeyAndConfirmsTheOperationOnce)
{
    run("UPDATE KORVEL.CONFIG_KORVEL SET VALIDA_SITUACAO_NE_FECHAMENTO = 1");
    session->execute("UPDATE KORVEL_MAT.NOTA_ENTRADA SET ESPECIE = 'NFE', ID_MODELO_DOCUMENTO_EFD = 1, CHAVE_ACESSO_NFE = :K WHERE SEQUENCIAL_NOTA_ENTRADA = 901",
                     {{"K", kChaveFechamento}});
    session->execute("INSERT INTO KORVEL_FIS.MDE_SITUACAO_SEFAZ (CHAVE_ACESSO, SITUACAO) VALUES (:K, '101|Cancelamento de NF-e homologado')",
                     {{"K", kChaveFechamento}});
    session->commit();
    auto confirmacoes = [&] {
        return valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_NFE.HISTORICO_MANIFESTO WHERE EVENTO = '1' AND CHAVE_ACESSO = '%1'")
                         .arg(kChaveFechamento));
    };
    // A key the tax authority does not hold as authorized cannot be closed; its state is the
    // reply's last part.
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_conferir_nota); }, [&](UiScript& script) {
        script.ExpectMessage(QStringLiteral("Nota de Entrada 8812, Chave de Acesso ") + kChaveFechamento
                                 + QStringLiteral(" não pode ser fechada, pois encontra-se com a situação na sefaz de: "
                                                  "Cancelamento de NF-e homologado!"),
                             mrOk);
    });
    EXPECT_EQ(situacao(), QStringLiteral("A"));
    EXPECT_EQ(confirmacoes(), "0");

    // Authorized, but refused by a later check: no confirmation goes out for a close that did not happen.
    session->execute("UPDATE KORVEL_FIS.MDE_SITUACAO_SEFAZ SET SITUACAO = '100|AUTORIZADA|Autorizado o uso da NF-e' WHERE CHAVE_ACESSO = :K",
                     {{"K", kChaveFechamento}});
    session->commit();
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET ORIGEM = 'A' WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_conferir_nota); }, [](UiScript& script) {
        script.ExpectMessage(QStringLiteral("Essa Nota de Entrada foi gerada automaticamente pelo sistema"), mrOk);
    });
    EXPECT_EQ(situacao(), QStringLiteral("A"));
    EXPECT_EQ(confirmacoes(), "0");

    // Closed: confirmed with the close.
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET ORIGEM = 'M' WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_conferir_nota); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(situacao(), QStringLiteral("F"));
    EXPECT_EQ(confirmacoes(), "1");
    EXPECT_EQ(Rows(QStringLiteral("SELECT ESPECIE, CODIGO_EMPRESA FROM KORVEL_NFE.HISTORICO_MANIFESTO WHERE CHAVE_ACESSO = '%1'")
                       .arg(kChaveFechamento)),
              (std::vector<std::vector<QString>>{{"NFE", "1"}}));

    // Reopened and closed again: the key is confirmed already and is not confirmed twice.
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        clica(d->b_conferir_nota);
        ASSERT_EQ(d->b_conferir_nota->Caption(), QStringLiteral("&Fechar Nota"));
        clica(d->b_conferir_nota);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(situacao(), QStringLiteral("F"));
    EXPECT_EQ(confirmacoes(), "1");
}

// A write-off with a mandatory divergence is refused in either mode, even when that divergence
// is marked resolved; the invoice keeps its status and nothing is written.
TEST_F(Fechamento, AWriteOffIsRefusedWhileAMandatoryDivergenceExists)
{
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET PESO_BRUTO = 10, PESO_LIQUIDO = 12, TOTAL_PRODUTOS = 130, SITUACAO = 'D' "
        "WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    struct Caso {
        int forma;
        const char* resolvida;
        const char* mensagem;
    };
    const Caso casos[] = {
        {0, "P", "É necessário resolver todas as divergências do tipo \"Obrigatório!\""},
        {0, "R", "É necessário resolver todas as divergências do tipo \"Obrigatório!\""},
        {1, "R", "Para baixar divergências pelo workflow é necessário resolver todas as divergências do tipo \"Obrigatório!\""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.forma);
        session->execute("UPDATE KORVEL_MAT.NOTA_ENTRADA_PARAMETROS SET FORMA_BAIXAR_DIVERGENCIA = :F WHERE CODIGO_EMPRESA = 1",
                         {{"F", c.forma}});
        session->execute("BEGIN KORVEL_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(901); END;");
        session->execute("UPDATE KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA SET SITUACAO = :S WHERE SEQUENCIAL_NOTA_ENTRADA = 901 AND TIPO = 'O'",
                         {{"S", QString::fromLatin1(c.resolvida)}});
        session->commit();
        naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_baixar); }, [&](UiScript& script) {
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
            script.ExpectMessage(QStringLiteral("Ainda possue(m) divergência(s)"), mrYes);
        });
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        EXPECT_EQ(situacao(), QStringLiteral("D"));
        EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL_MAT.APROVACAO_DIVERGENCIA_WORKFLOW"), "0");
        EXPECT_EQ(valor("SELECT NVL(TO_CHAR(DATA_BAIXA_DIVERGENCIA), '-') FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 901"), "-");
    }
}

// Through the workflow a write-off of warnings only asks for approval: the invoice stays V with
// a pending request and the screen is locked until the approvers decide; a rejection unlocks it.
TEST_F(Fechamento, AWorkflowWriteOffWaitsForTheApproversDecision)
{
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET PESO_BRUTO = 10, PESO_LIQUIDO = 12, SITUACAO = 'V' WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA_PARAMETROS SET FORMA_BAIXAR_DIVERGENCIA = 1 WHERE CODIGO_EMPRESA = 1");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        EXPECT_TRUE(d->pnlWorkflow->Visible());
        EXPECT_FALSE(d->Panel36->Visible());
        EXPECT_TRUE(d->b_baixar->Enabled());
        EXPECT_FALSE(d->b_reabrir->Enabled());
        clica(d->b_baixar);
        // Pending: only the re-validation is offered, the invoice's fields are locked.
        EXPECT_FALSE(d->b_baixar->Enabled());
        EXPECT_TRUE(d->b_reabrir->Enabled());
        EXPECT_FALSE(d->FecharNota1->Enabled());
        EXPECT_TRUE(d->ReabrirDivergencias1->Enabled());
        EXPECT_FALSE(d->edtPesoBruto->Enabled());
        EXPECT_TRUE(d->B_Grava->Enabled());
        EXPECT_EQ(d->qryWorkflow->FieldByName("SITUACAO")->AsString(), QStringLiteral("Pendente"));
    }, [](UiScript& script) {
        script.ExpectModal(QStringLiteral("F_Consulta_Divergencia_Baixar"), [](TForm* f) {
            auto* j = static_cast<TF_Consulta_Divergencia_Baixar*>(f);
            j->Memo1->SetText(QStringLiteral("Diferença de peso aceita pelo comprador."));
            j->B_OK->Click();
        });
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(situacao(), QStringLiteral("V"));
    EXPECT_EQ(Rows("SELECT SEQUENCIAL_NOTA_ENTRADA, USUARIO, SITUACAO, JUSTIFICATIVA, CASE WHEN DATA IS NOT NULL THEN 'data' END "
                   "FROM KORVEL_MAT.APROVACAO_DIVERGENCIA_WORKFLOW"),
              (std::vector<std::vector<QString>>{{"901", "KORVEL", "P", "Diferença de peso aceita pelo comprador.", "data"}}));
    EXPECT_EQ(valor("SELECT JUSTIFICATIVA_BAIXA_DIVERGEN FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 901"),
              QStringLiteral("Diferença de peso aceita pelo comprador."));

    // Opened again while pending: still locked. The approvers reject it; the re-validation reads
    // the decision and the clerk can work and ask again.
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        EXPECT_TRUE(d->b_reabrir->Enabled());
        EXPECT_FALSE(d->edtPesoBruto->Enabled());
        run("UPDATE KORVEL_MAT.APROVACAO_DIVERGENCIA_WORKFLOW SET SITUACAO = 'R'");
        clica(d->b_reabrir);
        EXPECT_EQ(d->qryWorkflow->FieldByName("SITUACAO")->AsString(), QStringLiteral("Reprovado"));
        EXPECT_FALSE(d->b_reabrir->Enabled());
        EXPECT_TRUE(d->b_baixar->Enabled());
        EXPECT_TRUE(d->FecharNota1->Enabled());
        EXPECT_TRUE(d->edtPesoBruto->Enabled());
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(situacao(), QStringLiteral("V"));
}

// With the divergence console, a divergence handed to it leaves the invoice's own list for the
// purchase list; sending those to analysis locks the invoice in O until the send is undone,
// which the console refuses while it has resolved one.
TEST_F(Fechamento, SendingTheDivergencesToAnalysisLocksTheInvoiceUntilTheSendIsUndone)
{
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET PESO_BRUTO = 10, PESO_LIQUIDO = 12, TOTAL_PRODUTOS = 130, SITUACAO = 'D' "
        "WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    run("BEGIN KORVEL_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(901); END;");
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_OCORRENCIA (ID_NOTA_ENTRADA_OCORRENCIA, SEQUENCIAL_NOTA_ENTRADA, SITUACAO) VALUES (31, 901, 'P')");
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA_OCORR_ITEM (ID_NOTA_ENTRADA_OCORR_ITEM, ID_NOTA_ENTRADA_OCORRENCIA, ID_NOTA_ENTRADA_DIVERGENCIA, "
        "SITUACAO) SELECT 32, 31, ID_NOTA_ENTRADA_DIVERGENCIA, 'P' FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA "
        "WHERE SEQUENCIAL_NOTA_ENTRADA = 901 AND TIPO = 'O'");
    auto ocorrencias = [](TQuery* q) {
        QStringList l;
        for (q->First(); !q->Eof(); q->Next())
            l << q->FieldByName("OCORRENCIA")->AsString();
        return l;
    };
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        d->PageControl1->SetActivePage(d->TabSheetConferencia);
        EXPECT_TRUE(d->tbsDivergenciaCompra->TabVisible());
        EXPECT_TRUE(d->tbsDivergenciaResolvida->TabVisible());
        d->pgcConferencia->SetActivePage(d->tbsDivergenciaNota);
        d->pgcConferenciaChange(d->pgcConferencia);
        EXPECT_EQ(ocorrencias(d->Q_Compra), QStringList{"Peso líquido maior que o peso bruto"}) << "the console's divergence is not listed here";
        d->pgcConferencia->SetActivePage(d->tbsDivergenciaCompra);
        d->pgcConferenciaChange(d->pgcConferencia);
        EXPECT_EQ(ocorrencias(d->Q_DivergenciaCompra), QStringList{"Total dos produtos da nota difere da soma dos itens"});
        EXPECT_TRUE(d->b_EnviarAnalise->Enabled());
        EXPECT_EQ(d->b_EnviarAnalise->Caption(), QStringLiteral("Enviar para Análise"));
        clica(d->b_EnviarAnalise);
        EXPECT_EQ(d->b_EnviarAnalise->Caption(), QStringLiteral("Desfazer Envio"));
        EXPECT_TRUE(d->b_EnviarAnalise->Enabled());
        EXPECT_FALSE(d->B_Grava->Enabled()) << "in analysis the invoice is not saved";
        EXPECT_EQ(d->b_conferir_nota->Caption(), QStringLiteral("&Fechar Nota"));
    }, [](UiScript& script) {
        script.ExpectMessage(QStringLiteral("Confirma o envio das divergências da Nota Fiscal de Entrada para Análise?"), mrYes);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows("SELECT SITUACAO, SITUACAO_ANTERIOR FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 901"),
              (std::vector<std::vector<QString>>{{"O", "D"}}));

    // The console resolved the divergence: the send cannot be undone, and it shows as resolved.
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA SET SITUACAO = 'R' WHERE SEQUENCIAL_NOTA_ENTRADA = 901 AND TIPO = 'O'");
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA_OCORRENCIA SET SITUACAO = 'R' WHERE ID_NOTA_ENTRADA_OCORRENCIA = 31");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        d->PageControl1->SetActivePage(d->TabSheetConferencia);
        d->pgcConferencia->SetActivePage(d->tbsDivergenciaResolvida);
        d->pgcConferenciaChange(d->pgcConferencia);
        EXPECT_EQ(d->Q_ItensOcorencias->RecordCount(), 1);
        d->pgcConferencia->SetActivePage(d->tbsDivergenciaCompra);
        d->pgcConferenciaChange(d->pgcConferencia);
        EXPECT_TRUE(d->Q_DivergenciaCompra->IsEmpty()) << "a resolved occurrence leaves the purchase list";
        d->b_EnviarAnalise->SetCaption(QStringLiteral("Desfazer Envio"));
        clica(d->b_EnviarAnalise);
    }, [](UiScript& script) {
        script.ExpectMessage(QStringLiteral("Deseja \"desfazer\" o envio das divergências"), mrYes);
        script.ExpectMessage(QStringLiteral("É necessário desfazer a Resolução no Console de Divergências Compras Suprimentos"), mrOk);
    });
    EXPECT_EQ(situacao(), QStringLiteral("O"));

    // The resolution undone in the console: the send is undone and the invoice is D again.
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA SET SITUACAO = 'P' WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA_OCORRENCIA SET SITUACAO = 'P' WHERE ID_NOTA_ENTRADA_OCORRENCIA = 31");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        d->PageControl1->SetActivePage(d->TabSheetConferencia);
        d->pgcConferencia->SetActivePage(d->tbsDivergenciaCompra);
        d->pgcConferenciaChange(d->pgcConferencia);
        EXPECT_EQ(d->b_EnviarAnalise->Caption(), QStringLiteral("Desfazer Envio"));
        clica(d->b_EnviarAnalise);
        EXPECT_EQ(d->b_EnviarAnalise->Caption(), QStringLiteral("Enviar para Análise"));
        EXPECT_TRUE(d->B_Grava->Enabled());
    }, [](UiScript& script) {
        script.ExpectMessage(QStringLiteral("Deseja \"desfazer\" o envio das divergências"), mrYes);
        script.ExpectMessage(QStringLiteral("Ainda possue(m) divergência(s)"), mrYes);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows("SELECT SITUACAO, NVL(SITUACAO_ANTERIOR, '-') FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 901"),
              (std::vector<std::vector<QString>>{{"D", "-"}}));
}

// Closing proposes as reimbursement the open balance of the supplier group's advances within
// the company group: automatic, or asked first.
TEST_F(Fechamento, ClosingProposesTheOpenAdvanceBalanceAsReimbursement)
{
    // Company 2 is a branch of company 1 (demo).
    ASSERT_EQ(valor("SELECT COUNT(*) FROM KORVEL_FIS.FILIAL WHERE CODIGO_EMPRESA = 1 AND CODIGO_EMPRESA_FILIAL = 2"), "1");
    // The supplier's head office, and a supplier outside the group.
    run("UPDATE KORVEL_MAT.FORNECEDOR SET CGC_MATRIZ = '08152437000152' WHERE CODIGO_FORNECEDOR = 10");
    run("UPDATE KORVEL_MAT.FORNECEDOR SET CGC_MATRIZ = '08152437000152' WHERE CODIGO_FORNECEDOR = 14");
    struct Titulo {
        int chave, empresa, fornecedor;
        double valor, pago;
    };
    // 7101: the invoice's supplier, 500 with 100 paid; 7102: a head-office sibling at the branch
    // company, 300 with 50 paid; 7103: another group, never counted; 7104: all paid.
    for (const Titulo& t : {Titulo{7101, 1, 10, 500, 100}, Titulo{7102, 2, 14, 300, 50}, Titulo{7103, 1, 11, 900, 10},
                            Titulo{7104, 1, 10, 200, 200}}) {
        session->execute("INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, "
                         "CODIGO_FORNECEDOR, NUMERO_TITULO, VALOR_TITULO, VALOR, ORIGEM) VALUES (:T, 901, :E, :F, 'AD', :V, :V, 'A')",
                         {{"T", t.chave}, {"E", t.empresa}, {"F", t.fornecedor}, {"V", t.valor}});
        session->execute("INSERT INTO KORVEL_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO) "
                         "VALUES (900, :T, :P)",
                         {{"T", t.chave}, {"P", t.pago}});
    }
    session->commit();
    run("UPDATE KORVEL_MAT.PARAMETRO_MATERIAIS SET RESSARCIMENTO_AUTOMATICO = 'S' WHERE CODIGO_EMPRESA = 1");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_conferir_nota); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows("SELECT SITUACAO, VALOR_RESSARCIMENTO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 901"),
              (std::vector<std::vector<QString>>{{"F", "650"}}));

    // Asked first: the question names the amounts, and No proposes nothing.
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'A', VALOR_RESSARCIMENTO = 0 WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    run("UPDATE KORVEL_MAT.PARAMETRO_MATERIAIS SET RESSARCIMENTO_AUTOMATICO = 'P' WHERE CODIGO_EMPRESA = 1");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_conferir_nota); }, [](UiScript& script) {
        script.ExpectMessage(QStringLiteral("ultrapassam o Valor do Acerto (R$ 100,00), restando um Saldo a Compensar de (R$ 650,00)."), mrNo);
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(Rows("SELECT SITUACAO, VALOR_RESSARCIMENTO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 901"),
              (std::vector<std::vector<QString>>{{"F", "0"}}));
}

// A save step that no unit of the form supplied is told as the program's fault and saves nothing,
// instead of being skipped.
TEST_F(Fechamento, ASaveStepNobodySuppliedIsAnInternalErrorInsteadOfSkipped)
{
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        auto guardado = d->EnviaWebHookReclassificacao;
        d->EnviaWebHookReclassificacao = {};
        clica(d->b_conferir_nota);
        d->EnviaWebHookReclassificacao = guardado;
    }, [](UiScript& script) { script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo); });
    ASSERT_FALSE(erros.isEmpty());
    EXPECT_EQ(erros.front(), QStringLiteral("Erro interno do módulo: um passo do formulário não foi fornecido"));
    EXPECT_EQ(situacao(), QStringLiteral("A"));
}

} // namespace

namespace {

// The conference's reception grid opens each material of the invoice onto the products received
// for it, those composing it included; a material without received products stays closed.
TEST_F(Fechamento, TheReceptionGridOpensEachMaterialOntoItsReceivedProducts)
{
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET POSSUI_RECEPCAO_FISICA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2");
    run("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE, "
        "VALOR_UNITARIO, VALOR_MERCADORIA, VALOR_DESCONTO_ITEM, VALOR_TOTAL) VALUES (9012, 901, 1002, 1, 0, 0, 0, 0)");
    run("INSERT INTO KORVEL_MAT.MATERIAL (CODIGO_MATERIAL, NOME, CODIGO_UNIDADE_MEDIDA) VALUES (2001, 'Dianteiro', 'KG')");
    run("INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL, SEQUENCIAL_PRODUTO) VALUES ('P-BOI', 'Boi inteiro', 1001, 1)");
    run("INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL, SEQUENCIAL_PRODUTO) VALUES ('P-DIA', 'Dianteiro', 2001, 2)");
    run("INSERT INTO KORVEL_VEN.COMPOSICAO (ID_COMPOSICAO, SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_ITEM, QUANTIDADE) VALUES (1, 1, 2, 2)");
    run("INSERT INTO KORVEL_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, NUMERO_NOTA_ENTRADA, SERIE, ID_ENTIDADE) VALUES (1, 1, 8812, '1', 1)");
    int id = 1;
    for (const char* item : {"'P-DIA', 3, 1, 50", "'P-DIA', 3, 1, 51.5", "'P-BOI', 3, 1, 1"})
        run(QStringLiteral("INSERT INTO KORVEL_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, CODIGO_PRODUTO, "
                           "CODIGO_ALMOXARIFADO, QUANTIDADE, PESO) VALUES (%1, 1, %2)")
                .arg(id++)
                .arg(QString::fromLatin1(item))
                .toUtf8()
                .constData());
    const QString pasta = test::binaryDir();
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        fechaNaConferencia(d);
        EXPECT_TRUE(d->grd_RecepcaoFisica->isVisible());
        TcxGridTableView* mestre = d->view_RecepcaoFisica;
        ASSERT_EQ(mestre->ViewData()->RowCount(), 2);
        EXPECT_TRUE(mestre->ViewData()->Rows(0).Expanded()) << "material 1001";
        EXPECT_FALSE(mestre->ViewData()->Rows(1).Expandable()) << "material 1002 received nothing";
        std::vector<int> linhas = mestre->DetailRecords(0);
        QStringList produtos;
        for (int r : linhas)
            produtos << d->view_RecepcaoFisicaDet->DataController()->Values(r, 0).AsString().trimmed();
        EXPECT_EQ(produtos, (QStringList{"P-BOI - Boi inteiro", "P-DIA - Dianteiro"}));
        EXPECT_EQ(d->Q_DivergenciaRecepcaoFisica->RecNo(), 1) << "back on the first row";
        EXPECT_TRUE(SaveScreenshot(d, QDir(pasta).filePath("invoices_conferencia_recepcao.png")));
    }, [&](UiScript& script) { divergencias(script); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

namespace {

// Under each material of the invoice the conference lists every product that moved it, summed
// from each source (worked by hand; material 1001 weighs in KG, 1002 in boxes):
//   P-BOI (counts dispatched quantities): reception items 5 (its 5) + 1 (no quantity: 1) + the
//     material reception's 2, of 100 + 20 + 15 kg, and the bulletin's lot item received back
//     (3, 30 kg): 11 / 165; the lot item re-billed 4 / 40; complement invoice 8813 6 kg; the
//     issued return 2 kg; adjustments 1.5 in and 0.5 out. Another entity's reception of the same
//     number, another invoice's bulletin and adjustment, a cancelled complement and a return not
//     issued count for nothing.
//   P-KIT (assembled from 2 + 3 pieces): an item without origin 5, one cut from P-BOI 1: 6 / 40.
//   P-CX (boxes): 1 piece, no weight.
TEST_F(Fechamento, TheReceptionGridSumsEverySourceOfAProduct)
{
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET POSSUI_RECEPCAO_FISICA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2");
    run("UPDATE KORVEL_MAT.MATERIAL SET CODIGO_UNIDADE_MEDIDA = 'KG' WHERE CODIGO_MATERIAL = 1001");
    run("UPDATE KORVEL_MAT.MATERIAL SET CODIGO_UNIDADE_MEDIDA = 'CX' WHERE CODIGO_MATERIAL = 1002");
    run("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE, "
        "VALOR_UNITARIO, VALOR_MERCADORIA, VALOR_DESCONTO_ITEM, VALOR_TOTAL) VALUES (9012, 901, 1002, 1, 0, 0, 0, 0)");
    run("INSERT INTO KORVEL_VEN.PRODUTO (CODIGO_PRODUTO, DESCRICAO, CODIGO_MATERIAL, SEQUENCIAL_PRODUTO, ROMANEIO_COMPOSICAO, "
        "APURACAO_QUANTIDADE_EXPEDIDA) SELECT 'P-BOI', 'Boi inteiro', 1001, 1, 0, 1 FROM DUAL UNION ALL "
        "SELECT 'P-KIT', 'Kit churrasco', 1001, 3, 1, 0 FROM DUAL UNION ALL SELECT 'P-CX', 'Caixa', 1002, 6, 0, 0 FROM DUAL");
    run("INSERT INTO KORVEL_VEN.COMPOSICAO (ID_COMPOSICAO, SEQUENCIAL_PRODUTO, SEQUENCIAL_PRODUTO_ITEM, QUANTIDADE) "
        "SELECT 1, 3, 4, 2 FROM DUAL UNION ALL SELECT 2, 3, 5, 3 FROM DUAL");
    run("INSERT INTO KORVEL_VEN.RECEPCAO_PRODUTO (ID_RECEPCAO_PRODUTO, CODIGO_EMPRESA, NUMERO_NOTA_ENTRADA, SERIE, ID_ENTIDADE) "
        "SELECT 1, 1, 8812, '1', 1 FROM DUAL UNION ALL SELECT 2, 1, 8812, '1', 999 FROM DUAL");
    run("INSERT INTO KORVEL_VEN.ITEM_RECEPCAO_PRODUTO (ID_ITEM_RECEPCAO_PRODUTO, ID_RECEPCAO_PRODUTO, CODIGO_PRODUTO, QUANTIDADE, PESO, "
        "SEQUENCIAL_PRODUTO_ORIGEM) SELECT 1, 1, 'P-BOI', 5, 100, NULL FROM DUAL UNION ALL SELECT 2, 1, 'P-BOI', 0, 20, NULL FROM DUAL "
        "UNION ALL SELECT 3, 1, 'P-KIT', 1, 30, NULL FROM DUAL UNION ALL SELECT 4, 1, 'P-KIT', 1, 10, 1 FROM DUAL "
        "UNION ALL SELECT 5, 2, 'P-BOI', 7, 70, NULL FROM DUAL UNION ALL SELECT 6, 1, 'P-CX', 1, 12, NULL FROM DUAL");
    run("INSERT INTO KORVEL_VEN.ITEM_RECEPCAO_MATERIAL (ID_ITEM_RECEPCAO_MATERIAL, ID_RECEPCAO_PRODUTO, CODIGO_PRODUTO, QUANTIDADE, PESO) "
        "VALUES (1, 2, 'P-BOI', 2, 15)");
    run("INSERT INTO KORVEL_VEN.BOLETIM_OCORRENCIA_DEV (ID_BOLETIM_OCORRENCIA_DEV, SEQUENCIAL_NOTA_ENTRADA) "
        "SELECT 51, 901 FROM DUAL UNION ALL SELECT 52, 902 FROM DUAL");
    run("INSERT INTO KORVEL_VEN.LOTE_DEVOLUCAO (ID_LOTE_DEVOLUCAO, ID_BOLETIM_OCORRENCIA_DEV) SELECT 41, 51 FROM DUAL UNION ALL SELECT 42, 52 FROM DUAL");
    run("INSERT INTO KORVEL_VEN.ITEM_LOTE_DEVOLUCAO (ID_ITEM_LOTE_DEVOLUCAO, ID_LOTE_DEVOLUCAO, CODIGO_PRODUTO, QUANTIDADE, PESO, REFATURAMENTO) "
        "SELECT 1, 41, 'P-BOI', 3, 30, 0 FROM DUAL UNION ALL SELECT 2, 41, 'P-BOI', 4, 40, 1 FROM DUAL UNION ALL "
        "SELECT 3, 42, 'P-BOI', 9, 90, 0 FROM DUAL");
    run("INSERT INTO KORVEL_MAT.NOTA_ENTRADA (SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, NOTA_ENTRADA, SERIE, ESPECIE, CODIGO_FORNECEDOR, "
        "DATA_EMISSAO, DATA_ENTRADA, TOTAL_PRODUTOS, VALOR_TOTAL, ORIGEM, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_INDICE, "
        "ID_MODELO_DOCUMENTO_EFD, IMPORTADA, NOTA_COMPLEMENTO, SERIE_COMPLEMENTO) "
        "SELECT 903, 1, 8813, '1', 'NF', 10, TRUNC(SYSDATE) - 1, TRUNC(SYSDATE) - 1, 6, 6, 'M', 'F', 2, 1, 3, 0, 8812, '1' FROM DUAL UNION ALL "
        "SELECT 904, 1, 8814, '1', 'NF', 10, TRUNC(SYSDATE) - 1, TRUNC(SYSDATE) - 1, 50, 50, 'M', 'C', 2, 1, 3, 0, 8812, '1' FROM DUAL");
    run("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE, "
        "VALOR_UNITARIO, VALOR_MERCADORIA, VALOR_DESCONTO_ITEM, VALOR_TOTAL) "
        "SELECT 9031, 903, 1001, 6, 1, 6, 0, 6 FROM DUAL UNION ALL SELECT 9041, 904, 1001, 50, 1, 50, 0, 50 FROM DUAL");
    run("INSERT INTO KORVEL_MAT.NOTA_SAIDA (SEQUENCIAL_NOTA_SAIDA, CODIGO_EMPRESA, NOTA_SAIDA, SERIE, SITUACAO) "
        "SELECT 62, 1, 3002, '1', 'I' FROM DUAL UNION ALL SELECT 63, 1, 3003, '1', 'D' FROM DUAL");
    run("INSERT INTO KORVEL_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_SAIDA) SELECT 71, 62 FROM DUAL UNION ALL SELECT 72, 63 FROM DUAL");
    run("INSERT INTO KORVEL_MAT.ITEM_NOTA_DEVOLUCAO (ID_ITEM_NOTA_DEVOLUCAO, ID_NOTA_DEVOLUCAO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE) "
        "SELECT 1, 71, 901, 1001, 2 FROM DUAL UNION ALL SELECT 2, 72, 901, 1001, 40 FROM DUAL");
    run("INSERT INTO KORVEL_MAT.CONTA_CORRENTE_ESTOQUE_AJUSTE (CODIGO_MATERIAL, SEQUENCIAL_NOTA_ENTRADA, QUANTIDADE, OPERACAO) "
        "SELECT 1001, 901, 1.5, 'E' FROM DUAL UNION ALL SELECT 1001, 901, 0.5, 'S' FROM DUAL UNION ALL SELECT 1001, 902, 9, 'E' FROM DUAL");
    // Product, parent material, then pieces and kilograms of reception, re-billing, complement
    // and return, and the adjustments in and out.
    std::vector<std::vector<QString>> linhas, materiais;
    // The material row's columns and the lines' column each sums (the pieces of an adjustment of a
    // kilogram product are its weight).
    static const std::pair<const char*, const char*> kMaterialDasLinhas[] = {
        {"QTDE_RECEPCAO", "QTDE_RECEPCAO"}, {"PESO_RECEPCAO", "PESO_RECEPCAO"}, {"QTDE_REFATURAMENTO", "QTDE_REFATURAMENTO"},
        {"PESO_REFATURAMENTO", "PESO_REFATURAMENTO"}, {"QTDE_NF_COMPLEMENTO", "QTDE_COMPLEMENTO"},
        {"PESO_NF_COMPLEMENTO", "PESO_COMPLEMENTO"}, {"QTDE_NF_DEVOLUCAO", "QTDE_DEVOLUCAO"}, {"PESO_NF_DEVOLUCAO", "PESO_DEVOLUCAO"},
        {"AJUSTE_ENTRADA_PC", ""}, {"AJUSTE_ENTRADA", "QTDE_AJUSTE_ENTRADA"}, {"AJUSTE_SAIDA_PC", ""}, {"AJUSTE_SAIDA", "QTDE_AJUSTE_SAIDA"}};
    const char* const campos[] = {"QTDE_RECEPCAO", "PESO_RECEPCAO", "QTDE_REFATURAMENTO", "PESO_REFATURAMENTO", "QTDE_COMPLEMENTO",
                                  "PESO_COMPLEMENTO", "QTDE_DEVOLUCAO", "PESO_DEVOLUCAO", "QTDE_AJUSTE_ENTRADA", "QTDE_AJUSTE_SAIDA"};
    const QString pasta = test::binaryDir();
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        d->setWindowState(Qt::WindowNoState);
        d->setGeometry(0, 0, 1366, 740);
        QApplication::processEvents();
        QTabBar* abas = d->PageControl1->tabBar();
        QTest::mouseClick(abas, Qt::LeftButton, {}, abas->tabRect(d->PageControl1->indexOf(d->TabSheetConferencia)).center());
        ASSERT_EQ(d->PageControl1->ActivePage(), d->TabSheetConferencia);
        TQuery* q = d->Q_DivergenciaRecepcaoFisicaDet;
        ASSERT_TRUE(q->Active());
        for (q->First(); !q->Eof(); q->Next()) {
            std::vector<QString> l{q->FieldByName(QStringLiteral("PRODUTO"))->AsString().trimmed(),
                                   q->FieldByName(QStringLiteral("CODIGO_MATERIAL_PAI"))->AsString()};
            for (const char* c : campos)
                l.push_back(QString::number(q->FieldByName(QString::fromLatin1(c))->AsFloat(), 'f', 1));
            linhas.push_back(l);
        }
        TQuery* m = d->Q_DivergenciaRecepcaoFisica;
        ASSERT_TRUE(m->Active());
        for (m->First(); !m->Eof(); m->Next()) {
            std::vector<QString> l{m->FieldByName(QStringLiteral("CODIGO_MATERIAL"))->AsString()};
            for (const auto& [mestreCampo, linhaCampo] : kMaterialDasLinhas) {
                (void)linhaCampo;
                l.push_back(QString::number(m->FieldByName(QString::fromLatin1(mestreCampo))->AsFloat(), 'f', 1));
            }
            for (const char* c : {"DIFERENCA_QTDE", "DIFERENCA_PESO"})
                l.push_back(QString::number(m->FieldByName(QString::fromLatin1(c))->AsFloat(), 'f', 1));
            materiais.push_back(l);
        }
        TcxGridTableView* mestre = d->view_RecepcaoFisica;
        ASSERT_EQ(mestre->ViewData()->RowCount(), 2);
        EXPECT_EQ(mestre->DetailRecords(0).size(), 2u) << "material 1001 opens onto P-BOI and P-KIT";
        EXPECT_EQ(mestre->DetailRecords(1).size(), 1u) << "material 1002 onto P-CX";
        EXPECT_TRUE(SaveScreenshot(d, QDir(pasta).filePath("invoices_conferencia_fontes.png")));
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(linhas, (std::vector<std::vector<QString>>{
                          {"P-BOI - Boi inteiro", "1001", "11.0", "165.0", "4.0", "40.0", "6.0", "6.0", "2.0", "2.0", "1.5", "0.5"},
                          {"P-KIT - Kit churrasco", "1001", "6.0", "40.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0"},
                          {"P-CX - Caixa", "1002", "1.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0"}}));
    // Each material's row is the sum of its lines, column by column (the adjustments of a
    // kilogram material count as its weight), and its difference is what arrived (received,
    // re-billed, adjusted out less in) less what is billed (the invoice's 1 kg, the complement,
    // less the return): 1001 (165 + 40) + 40 + 0.5 - 1.5 - (1 + 6 - 2) = 239 kg; 1002 1 - 1 pieces.
    std::map<QString, std::vector<double>> somas;
    for (const auto& l : linhas) {
        std::vector<double>& t = somas[l[1]];
        t.resize(std::size(kMaterialDasLinhas));
        for (size_t i = 0; i < std::size(kMaterialDasLinhas); ++i)
            for (size_t c = 0; c < std::size(campos); ++c)
                if (std::string_view(campos[c]) == kMaterialDasLinhas[i].second)
                    t[i] += l[c + 2].toDouble();
    }
    for (const auto& mat : materiais) {
        SCOPED_TRACE(mat[0].toStdString());
        ASSERT_TRUE(somas.count(mat[0]));
        for (size_t i = 0; i < std::size(kMaterialDasLinhas); ++i)
            EXPECT_EQ(mat[i + 1], QString::number(somas[mat[0]][i], 'f', 1)) << kMaterialDasLinhas[i].first;
    }
    EXPECT_EQ(materiais, (std::vector<std::vector<QString>>{
                             {"1001", "17.0", "205.0", "4.0", "40.0", "6.0", "6.0", "2.0", "2.0", "0.0", "1.5", "0.0", "0.5", "0.0", "239.0"},
                             {"1002", "1.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "0.0"}}));
}

} // namespace

namespace {

// The header shows the freight letter the invoice pays, with its CT-e, amounts and company;
// an invoice without one shows no freight-letter box.
TEST_F(Fechamento, TheHeaderShowsTheInvoicesFreightLetter)
{
    run("INSERT INTO KORVEL_FIS.CTE (ID_CTE, CODIGO_EMPRESA, SERIE, NUMERO, VALOR_PRESTACAO_SERVICO_TOTAL) VALUES (77, 1, '1', 4521, 1850.5)");
    run("INSERT INTO KORVEL_FIS.CTE_CARTA_FRETE (SEQUENCIAL_CARTA_FRETE, ID_CTE, VALOR_SUBCONTRATACAO) VALUES (88, 77, 1200)");
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SEQUENCIAL_CARTA_FRETE = 88 WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        EXPECT_TRUE(d->gbCartaFrete->Visible());
        const std::pair<TDBText*, const char*> esperados[] = {
            {d->lblChaveCTe, "77"},           {d->lblNumeroCTe, "4521"},       {d->lblValorCTe, "1.850,50"},
            {d->lblChaveCartaFrete, "88"},    {d->lblCartaFrete, "14521"},     {d->lblValorCartaFrete, "1.200,00"},
            {d->lblEmpresaCartaFrete, "1 - Frigorífico Serra Dourada Ltda"}};
        for (const auto& [rotulo, texto] : esperados)
            EXPECT_EQ(rotulo->text(), QString::fromUtf8(texto)) << rotulo->objectName().toStdString();
        d->setWindowState(Qt::WindowNoState);
        d->setGeometry(0, 0, 1366, 740);
        QApplication::processEvents();
        EXPECT_TRUE(SaveScreenshot(d, QDir(test::binaryDir()).filePath("invoices_carta_frete.png")));
    });
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SEQUENCIAL_CARTA_FRETE = NULL WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        EXPECT_FALSE(d->gbCartaFrete->Visible());
        EXPECT_FALSE(d->Q_CartaFrete->Active());
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Before the payables get titles, every item the category (or the item's direct application) has
// distributed over cost objects must be distributed for its whole value: the item's total, less the
// invoice's discount share when the invoice has a discount on goods, plus its freight and expenses.
TEST_F(Fechamento, AddingTitlesWaitsUntilEveryDistributedItemIsDistributedWhole)
{
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 1 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2");
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET CODIGO_ALMOXARIFADO = 1 WHERE SEQUENCIAL_ITEM_ENTRADA = 9011");
    run("INSERT INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO, "
        "QUANTIDADE, VALOR_UNITARIO, VALOR_MERCADORIA, VALOR_DESCONTO_ITEM, VALOR_TOTAL, VALOR_FRETE) VALUES (9012, 901, 1002, 1, 1, 50, 50, 0, "
        "50, 5)");
    // 1001 is short of a cent; 1002 holds its 50 and its freight of 5.
    run("INSERT INTO KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
        "CODIGO_ALMOXARIFADO, VALOR) VALUES (1, 901, 1001, 1, 99.99)");
    run("INSERT INTO KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA (ID_OBJETO_CUSTO_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, "
        "CODIGO_ALMOXARIFADO, VALOR) VALUES (2, 901, 1002, 1, 55)");
    const QString recusa = QStringLiteral("Existem os itens (%1) com divergência de rateio de custo. Necessário ajustar antes de adicionar os "
                                          "títulos a pagar!");
    const auto titulos = [this] { return valor("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = 901"); };
    // The check runs before the button's own state is looked at; with the button off, a passed
    // check ends there without a word.
    const auto adiciona = [](TF_Nota_Entrada_Detalhe_Novo* d) {
        d->b_add_vencimento->SetEnabled(false);
        RunHandler(d, [d] { d->b_add_vencimentoClick(d->b_add_vencimento); });
    };
    const auto naPrimeira = [](TF_Nota_Entrada_Detalhe_Novo* d) {
        EXPECT_EQ(d->Q_Item_Entrada->RecNo(), 1) << "the item cursor goes back to the first item";
    };
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        d->Q_Item_Entrada->Last();
        adiciona(d);
        naPrimeira(d);
    }, [&](UiScript& script) { script.ExpectMessage(recusa.arg("1001"), mrOk); });

    // Both short: both listed, in item order.
    run("UPDATE KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET VALOR = 50 WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = 2");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { adiciona(d); }, [&](UiScript& script) { script.ExpectMessage(recusa.arg("1001,1002"), mrOk); });

    // An invoice discount on goods counts the item's share of it off; both distributed whole pass.
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET DESCONTOS = 10 WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET DESCONTO_NOTA = 10, DESPESAS_ACESSORIAS = 0.01 WHERE SEQUENCIAL_ITEM_ENTRADA = 9011");
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET DESCONTO_NOTA = 5 WHERE SEQUENCIAL_ITEM_ENTRADA = 9012");
    run("UPDATE KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET VALOR = 90.01 WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = 1");
    run("UPDATE KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA SET VALOR = 50 WHERE ID_OBJETO_CUSTO_ITEM_ENTRADA = 2");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { adiciona(d); });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();

    // A category without the distribution checks only the items of direct application.
    run("UPDATE KORVEL_MAT.CATEGORIA_NOTA_ENTRADA SET OBJETO_CUSTO_ITEM_NOTA_ENTRADA = 0 WHERE SEQUENCIAL_CATEGORIA_ENTRADA = 2");
    run("DELETE FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { adiciona(d); });
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET APLICACAO_DIRETA = 1 WHERE SEQUENCIAL_ITEM_ENTRADA = 9012");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { adiciona(d); }, [&](UiScript& script) { script.ExpectMessage(recusa.arg("1002"), mrOk); });
    EXPECT_EQ(titulos(), QStringLiteral("0"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The product-mapping form closes the invoice it has just written itself: the key refusal comes
// back to it as an exception, and the divergences found are recorded for the form's show instead
// of being shown.
TEST_F(Fechamento, ClosingFromAnImportRaisesTheKeyRefusalAndOnlyRecordsTheDivergences)
{
    run("UPDATE KORVEL.CONFIG_KORVEL SET VALIDA_SITUACAO_NE_FECHAMENTO = 1");
    session->execute("UPDATE KORVEL_MAT.NOTA_ENTRADA SET ESPECIE = 'NFE', ID_MODELO_DOCUMENTO_EFD = 1, CHAVE_ACESSO_NFE = :K WHERE SEQUENCIAL_NOTA_ENTRADA = 901",
                     {{"K", kChaveFechamento}});
    session->execute("INSERT INTO KORVEL_FIS.MDE_SITUACAO_SEFAZ (CHAVE_ACESSO, SITUACAO) VALUES (:K, '110|Uso Denegado')", {{"K", kChaveFechamento}});
    session->commit();
    struct ModoImportacao {
        ModoImportacao() { vNotaImportacaoXML = true; }
        ~ModoImportacao() { vNotaImportacaoXML = false; }
    };
    const auto fechaImportada = [](TF_Nota_Entrada_Detalhe_Novo* d) {
        ModoImportacao modo;
        d->SequenceNotaEntradaImportacao = 901;
        ASSERT_EQ(d->b_conferir_nota->Caption(), QStringLiteral("&Fechar Nota"));
        RunHandler(d, [d] { d->b_conferir_notaClick(d->b_conferir_nota); });
    };
    naNota(fechaImportada);
    EXPECT_EQ(erros, QStringList{QStringLiteral("Nota de Entrada 8812, Chave de Acesso ") + kChaveFechamento
                                 + QStringLiteral(" não pode ser fechada, pois encontra-se com a situação na sefaz de: Uso Denegado!")});
    erros.clear();
    EXPECT_EQ(situacao(), QStringLiteral("A"));

    // Authorized, with a warning: the invoice goes to V without the divergence dialog, the finding
    // kept for the form.
    session->execute("UPDATE KORVEL_FIS.MDE_SITUACAO_SEFAZ SET SITUACAO = '100|AUTORIZADA' WHERE CHAVE_ACESSO = :K", {{"K", kChaveFechamento}});
    session->commit();
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET PESO_BRUTO = 10, PESO_LIQUIDO = 12 WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    bool encontrou = false;
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        EXPECT_FALSE(d->encontrouDivergencia);
        fechaImportada(d);
        encontrou = d->encontrouDivergencia;
    });
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
    EXPECT_EQ(situacao(), QStringLiteral("V"));
    EXPECT_TRUE(encontrou);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_NFE.HISTORICO_MANIFESTO WHERE EVENTO = '1' AND CHAVE_ACESSO = '%1'")
                        .arg(kChaveFechamento)),
              QStringLiteral("1"));
}

// Only an NF-e that carries a key is checked at the tax authority; a reply without a separator
// names no status.
TEST_F(Fechamento, ClosingChecksTheKeyOfAnNfeThatHasOne)
{
    run("UPDATE KORVEL.CONFIG_KORVEL SET VALIDA_SITUACAO_NE_FECHAMENTO = 1");
    session->execute("UPDATE KORVEL_MAT.NOTA_ENTRADA SET ESPECIE = 'NFE', ID_MODELO_DOCUMENTO_EFD = 1, CHAVE_ACESSO_NFE = :K WHERE SEQUENCIAL_NOTA_ENTRADA = 901",
                     {{"K", kChaveFechamento}});
    session->execute("INSERT INTO KORVEL_FIS.MDE_SITUACAO_SEFAZ (CHAVE_ACESSO, SITUACAO) VALUES (:K, 'Consumo indevido')", {{"K", kChaveFechamento}});
    session->commit();
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_conferir_nota); }, [&](UiScript& script) {
        script.ExpectMessage(QStringLiteral("Nota de Entrada 8812, Chave de Acesso ") + kChaveFechamento
                                 + QStringLiteral(" não pode ser fechada, pois encontra-se com a situação na sefaz de: !"),
                             mrOk);
    });
    EXPECT_EQ(situacao(), QStringLiteral("A"));

    for (const char* outra : {"UPDATE KORVEL_MAT.NOTA_ENTRADA SET ESPECIE = 'CTE' WHERE SEQUENCIAL_NOTA_ENTRADA = 901",
                              "UPDATE KORVEL_MAT.NOTA_ENTRADA SET ESPECIE = 'nfe', CHAVE_ACESSO_NFE = NULL, ID_MODELO_DOCUMENTO_EFD = 3 "
                              "WHERE SEQUENCIAL_NOTA_ENTRADA = 901"}) {
        SCOPED_TRACE(outra);
        run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'A' WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
        run(outra);
        naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_conferir_nota); });
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        erros.clear();
        EXPECT_EQ(situacao(), QStringLiteral("F"));
    }
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_NFE.HISTORICO_MANIFESTO WHERE CHAVE_ACESSO = '%1'").arg(kChaveFechamento)),
              QStringLiteral("0"))
        << "nothing was confirmed";
}

// An invoice the accounting interface created is kept by its own maintenance screen.
TEST_F(Fechamento, AnInvoiceOfTheAccountingInterfaceIsNeitherClosedNorReopenedHere)
{
    const QString recusa = QStringLiteral("Esse Documento foi importado pela API Contábil e não pode ser Reaberto! Para manutenção utilizar o "
                                          "cadastro de Manutenção Nota Entrada! ");
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET IMPORTACAO_TOLVEX_API = 'API' WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    for (const char* antes : {"A", "F"}) {
        SCOPED_TRACE(antes);
        run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = '%1' WHERE SEQUENCIAL_NOTA_ENTRADA = 901").arg(QLatin1String(antes)).toUtf8().constData());
        naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_conferir_nota); },
               [&](UiScript& script) { script.ExpectMessage(recusa, mrOk); });
        EXPECT_EQ(situacao(), QString::fromLatin1(antes));
    }
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// Reopening names the closed tax periods the invoice's items fall in, both in one message.
TEST_F(Fechamento, ReopeningNamesTheClosedTaxPeriodsTheItemsFallIn)
{
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO = 'F' WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    // Every item is booked in the ICMS/IPI book (untaxed values under exempt or other), so a closed
    // ICMS period holding the entry date counts even with no ICMS base; the PIS/COFINS book only
    // holds items with a base, so a closed PIS/COFINS period does not count yet.
    run("INSERT INTO KORVEL_FIS.APURACAO_ICMS (ID_APURACAO_ICMS, CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, DATA_FECHAMENTO) "
        "VALUES (1, 1, TRUNC(SYSDATE) - 30, TRUNC(SYSDATE), TRUNC(SYSDATE))");
    run("INSERT INTO KORVEL_FIS.APURACAO_PIS_COFINS (ID_APURACAO_PIS_COFINS, CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, DATA_FECHAMENTO) "
        "VALUES (1, 1, TRUNC(SYSDATE) - 30, TRUNC(SYSDATE), TRUNC(SYSDATE))");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_conferir_nota); }, [](UiScript& script) {
        script.ExpectMessage(QStringLiteral("Não é possível reabrir a nota porque a Apuração ICMS/IPI deste período já está fechada. Por favor, "
                                            "reabra a apuração para prosseguir com a reabertura da Nota!"),
                             mrOk);
    });
    EXPECT_EQ(situacao(), QStringLiteral("F"));
    run("UPDATE KORVEL_MAT.ITEM_ENTRADA SET BASE_CALCULO_PIS = 100 WHERE SEQUENCIAL_ITEM_ENTRADA = 9011");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_conferir_nota); }, [](UiScript& script) {
        script.ExpectMessage(QStringLiteral("Não é possível reabrir a nota porque as Apurações ICMS/IPI e PIS/COFINS deste período já estão "
                                            "fechadas. Por favor, reabra as apurações para prosseguir com a reabertura da Nota!"),
                             mrOk);
    });
    EXPECT_EQ(situacao(), QStringLiteral("F"));
    // An ICMS period still open, or one of another company, does not count.
    run("UPDATE KORVEL_FIS.APURACAO_ICMS SET DATA_FECHAMENTO = NULL WHERE ID_APURACAO_ICMS = 1");
    run("INSERT INTO KORVEL_FIS.APURACAO_ICMS (ID_APURACAO_ICMS, CODIGO_EMPRESA, DATA_INICIAL, DATA_FINAL, DATA_FECHAMENTO) "
        "VALUES (2, 2, TRUNC(SYSDATE) - 30, TRUNC(SYSDATE), TRUNC(SYSDATE))");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) { clica(d->b_conferir_nota); }, [](UiScript& script) {
        script.ExpectMessage(QStringLiteral("Não é possível reabrir a nota porque a Apuração PIS/COFINS deste período já está fechada. Por favor, "
                                            "reabra a apuração para prosseguir com a reabertura da Nota!"),
                             mrOk);
    });
    EXPECT_EQ(situacao(), QStringLiteral("F"));
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

// The purchase and resolved sub-tabs are the divergence console's; with the console, the send to
// analysis waits for a divergence handed to it.
TEST_F(Fechamento, TheConsolesSubTabsAndTheSendToAnalysisFollowTheConsole)
{
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA SET PESO_BRUTO = 10, PESO_LIQUIDO = 12, TOTAL_PRODUTOS = 130, SITUACAO = 'D' "
        "WHERE SEQUENCIAL_NOTA_ENTRADA = 901");
    run("BEGIN KORVEL_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(901); END;");
    const auto sair = [](UiScript& script) {
        script.ExpectMessage(QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?"), mrYes);
    };
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        d->PageControl1->SetActivePage(d->TabSheetConferencia);
        ASSERT_TRUE(d->tbsDivergenciaCompra->TabVisible());
        d->pgcConferencia->SetActivePage(d->tbsDivergenciaCompra);
        d->pgcConferenciaChange(d->pgcConferencia);
        EXPECT_TRUE(d->Q_DivergenciaCompra->IsEmpty());
        EXPECT_FALSE(d->b_EnviarAnalise->Enabled()) << "nothing was handed to the console";
    }, sair);
    run("UPDATE KORVEL_MAT.NOTA_ENTRADA_PARAMETROS SET UTILIZA_CONSOLE_DIVERGENCIA = 0 WHERE CODIGO_EMPRESA = 1");
    naNota([&](TF_Nota_Entrada_Detalhe_Novo* d) {
        d->PageControl1->SetActivePage(d->TabSheetConferencia);
        d->PageControl1Change(d->PageControl1);
        EXPECT_TRUE(d->tbsDivergenciaNota->TabVisible());
        EXPECT_FALSE(d->tbsDivergenciaCompra->TabVisible());
        EXPECT_FALSE(d->tbsDivergenciaResolvida->TabVisible());
        EXPECT_EQ(d->Q_Compra->RecordCount(), 2) << "the invoice's own list holds both divergences";
    }, sair);
    EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
}

} // namespace

} // namespace invoices_fechamento_test
