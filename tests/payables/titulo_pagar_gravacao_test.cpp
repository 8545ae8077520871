// The payable detail form's save button, the title number's clean-up, the minimum term from issue
// to due date checked when a title is saved, the close, the reload of the stored row, and the
// payment history with its printed report.
#include "payables_fixture.h"

#include "framework/bases/C_DetailGrid2.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/grids.h"

#include <QProcess>

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;

namespace {

class Salvar : public korvel::test::PayablesFixture {
protected:
    QString titulo(const char* coluna, int chave = 2)
    {
        return valor(QStringLiteral("SELECT %1 FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = %2").arg(QString::fromLatin1(coluna)).arg(chave));
    }
};

TEST_F(Salvar, TheSaveButtonAsksForTheNumberFirstAndThenForTheSpecies)
{
    struct Caso { const char* numero; const char* especie; const char* mensagem; };
    const Caso casos[] = {{"", "", "Numero do Titulo Precisa Ser Preenchido !"},
                          {"88120", "", "Espécie de Título não permitida para o usuário! Por favor, verifique!"}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.mensagem);
        trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
            d->MainTable->FieldByName(QStringLiteral("NUMERO_TITULO"))->SetAsString(QString::fromLatin1(c.numero));
            d->MainTable->FieldByName(QStringLiteral("CODIGO_ESPECIE"))->SetAsString(QString::fromLatin1(c.especie));
            script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
            QTest::mouseClick(d->B_Grava, Qt::LeftButton);
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_TRUE(d->isVisible());
            EXPECT_EQ(d->MainTable->State(), dsEdit);
        });
        EXPECT_EQ(titulo("NUMERO_TITULO"), QStringLiteral("88120"));
    }
}

TEST_F(Salvar, TheNumberIsStoredWithSignsAndAccentedVowelsReplaced)
{
    const std::pair<const char*, const char*> casos[] = {
        {"NFº12$ó", "NF.12.o"}, {"Ç-ç/Ñ", "Ç-ç/Ñ"}, {"ÁÉÍÓÚ àèìòù", "AEIOU aeiou"}, {"a@b^c`d~eªf´g", "a.b.c.d.e.f.g"}};
    for (const auto& [digitado, guardado] : casos)
        EXPECT_EQ(TF_Titulo_Pagar_Detalhe::LimpaNumeroTitulo(QString::fromUtf8(digitado)), QString::fromUtf8(guardado)) << digitado;

    // Typed into the field and saved.
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        d->DBEdit1->SetFocus();
        d->DBEdit1->SetText(QString::fromUtf8("NFº12$ó-Ç"));
        RunHandler(d, [&] { d->SetActiveControl(d->DBEdit2); });
        EXPECT_EQ(d->MainTable->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString(), QString::fromUtf8("NF.12.o-Ç"));
        QTest::mouseClick(d->B_Grava, Qt::LeftButton);
        EXPECT_EQ(d->ModalResult(), mrCancel);
    });
    EXPECT_EQ(titulo("NUMERO_TITULO"), QString::fromUtf8("NF.12.o-Ç"));
}

TEST_F(Salvar, TheWholeRemarkIsWrittenAndTheAuditRowFailsTheSaveWithIt)
{
    // A remark longer than 255 characters goes through the form whole.
    const QString longa = QString(QStringLiteral("Entrega parcial conferida na portaria; ")).repeated(10);
    ASSERT_GT(longa.size(), 255);
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        d->MainTable->FieldByName(QStringLiteral("OBSERVACAO"))->SetAsString(longa);
        QTest::mouseClick(d->B_Grava, Qt::LeftButton);
    });
    EXPECT_EQ(titulo("OBSERVACAO"), longa);
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL.LOG_KORVEL WHERE FORM = 'F_Titulo_Pagar'"), QStringLiteral("1"));

    // Without the audit table the save fails as a whole: the error is shown, the title unchanged.
    run(QStringLiteral("DROP TABLE KORVEL.LOG_KORVEL"));
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        d->MainTable->FieldByName(QStringLiteral("VALOR"))->SetValue(Variant(1999.99));
        QTest::mouseClick(d->B_Grava, Qt::LeftButton);
        EXPECT_EQ(d->ModalResult(), mrNone);
        EXPECT_EQ(d->MainTable->State(), dsEdit);
        ASSERT_EQ(erros.size(), 1);
        EXPECT_TRUE(erros[0].contains(QStringLiteral("LOG_KORVEL"), Qt::CaseInsensitive)) << erros[0].toStdString();
        erros.clear();
        // The change is still the form's: leaving asks about it.
        script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
    });
    EXPECT_EQ(titulo("VALOR"), QStringLiteral("1830,4"));
}

TEST_F(Salvar, TheMinimumTermRefusesTheSaveUnlessACommitmentOrAConversionAllowsIt)
{
    // Title 2 runs 15 days from issue to due date.
    run(QStringLiteral("UPDATE KORVEL_FIN.PARAMETROS SET DIAS_MINIMO_VENCIMENTO = 30 WHERE CODIGO_EMPRESA = 1"));
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        d->MainTable->FieldByName(QStringLiteral("NUMERO_TITULO_BANCO"))->SetAsString(QStringLiteral("77001"));
        d->PageControl1->SetActivePage(d->TabSheet2);
        script.ExpectMessage(QStringLiteral("O prazo de vencimento deve ser maior que 30 dias!"), mrOk);
        QTest::mouseClick(d->B_Grava, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(d->ModalResult(), mrNone);
        EXPECT_EQ(d->PageControl1->ActivePage(), d->TabSheet1);
        EXPECT_EQ(d->MainTable->State(), dsEdit);
        EXPECT_FALSE(d->MainTable->UpdatesPending());
    });
    EXPECT_EQ(titulo("NUMERO_TITULO_BANCO"), QStringLiteral("."));

    struct Caso { const char* nome; QStringList preparo; };
    const Caso casos[] = {
        {"a commitment allowing 0 days",
         {QStringLiteral("INSERT INTO KORVEL_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR) VALUES (901, 2, 3101, 510, 1830.40)"),
          QStringLiteral("INSERT INTO KORVEL_FIN.PARAMETROS_EMPENHO (ID_PARAMETRO, CODIGO_EMPENHO, DIAS_MINIMO_VENCIMENTO) VALUES (1, 3101, 0)")}},
        {"a conversion's destination",
         {QStringLiteral("INSERT INTO KORVEL_FIN.ITEM_CONVERSAO_PAGAR (SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM, SEQUENCIAL_TITULO_DESTINO) VALUES (61, 6, 2)")}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        run(QStringLiteral("DELETE FROM KORVEL_FIN.CUSTO_TITULO_PAGAR"));
        run(QStringLiteral("DELETE FROM KORVEL_FIN.PARAMETROS_EMPENHO"));
        run(QStringLiteral("DELETE FROM KORVEL_FIN.ITEM_CONVERSAO_PAGAR"));
        for (const QString& sql : c.preparo)
            run(sql);
        run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET NUMERO_TITULO_BANCO = '.' WHERE SEQUENCIAL_TITULO_PAGAR = 2"));
        trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
            d->MainTable->FieldByName(QStringLiteral("NUMERO_TITULO_BANCO"))->SetAsString(QStringLiteral("77001"));
            QTest::mouseClick(d->B_Grava, Qt::LeftButton);
            EXPECT_EQ(d->ModalResult(), mrCancel);
        });
        EXPECT_EQ(titulo("NUMERO_TITULO_BANCO"), QStringLiteral("77001"));
    }
}

TEST_F(Salvar, ClosingAsksOnlyAboutChangesAndNoWritesNothing)
{
    struct Caso { const char* nome; bool altera; };
    const Caso casos[] = {{"changed, answered No", true}, {"unchanged", false}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        if (lista)
            lista->Free();
        abreLista();
        marca(true, true, true);
        lista->B_Pesquisa->Click();
        posiciona(2);
        TF_Titulo_Pagar_Detalhe* detalhe = nullptr;
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe"), [&](TForm* form) {
            detalhe = static_cast<TF_Titulo_Pagar_Detalhe*>(form);
            if (c.altera) {
                detalhe->MainTable->FieldByName(QStringLiteral("NUMERO_TITULO_BANCO"))->SetAsString(QStringLiteral("55"));
                script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
            }
            detalhe->DBEdit1->SetEnabled(false);
            detalhe->LbNacional->SetCaption(QStringLiteral("Liquidado (R$) "));
            QTest::mouseClick(detalhe->B_Sair, Qt::LeftButton);
        });
        QTest::mouseClick(lista->B_Altera, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_TRUE(erros.isEmpty()) << erros.join('\n').toStdString();
        ASSERT_NE(detalhe, nullptr);
        // What the close gives back for the next opening.
        EXPECT_TRUE(detalhe->DBEdit1->Enabled());
        EXPECT_EQ(detalhe->LbNacional->Caption(), QStringLiteral("Liquidado"));
        EXPECT_EQ(detalhe->MainTable->State(), dsBrowse);
        EXPECT_FALSE(detalhe->MainTable->UpdatesPending());
        EXPECT_EQ(titulo("NUMERO_TITULO_BANCO"), QStringLiteral("."));
        EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL.LOG_KORVEL"), QStringLiteral("0"));
    }
}

TEST_F(Salvar, TheReloadTakesTheStoredRowWithoutWritingAnything)
{
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        // The server changed the title meanwhile.
        run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET ABATIMENTO = 30, NUMERO_TITULO_BANCO = 'SRV-1' WHERE SEQUENCIAL_TITULO_PAGAR = 2"));
        const int clausulas = valor("SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN").toInt();
        d->RecarregaTitulo();
        TQuery* t = d->MainTable;
        EXPECT_EQ(t->FieldByName(QStringLiteral("ABATIMENTO"))->AsFloat(), 30.0);
        EXPECT_EQ(t->FieldByName(QStringLiteral("NUMERO_TITULO_BANCO"))->AsString(), QStringLiteral("SRV-1"));
        EXPECT_EQ(t->FieldByName(QStringLiteral("CODIGO_ESPECIE"))->AsString(), QStringLiteral("DUP"));
        EXPECT_FALSE(t->UpdatesPending());
        EXPECT_FALSE(framework::RegistroAlteradoBase(t));
        EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL.CLAUSULA_IN").toInt(), clausulas);
        EXPECT_TRUE(d->Q_Custo_Titulo_Pagar->Active());
    });
    EXPECT_EQ(titulo("NUMERO_TITULO_BANCO"), QStringLiteral("SRV-1"));
    EXPECT_EQ(valor("SELECT COUNT(*) FROM KORVEL.LOG_KORVEL"), QStringLiteral("0"));
}

} // namespace

namespace {

class Historico : public korvel::test::PayablesFixture {
protected:
    static QStringList linha(TQuery* q, const std::vector<const char*>& campos)
    {
        QStringList out;
        for (const char* c : campos)
            out << q->FieldByName(QString::fromLatin1(c))->DisplayText();
        return out;
    }
};

TEST_F(Historico, APaymentShowsItsBankMovementAndTheSummaryItsCurrencies)
{
    trabalhaNoTitulo(4, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        TQuery* b = d->Q_Baixa;
        ASSERT_EQ(b->RecordCount(), 1);
        EXPECT_EQ(linha(b, {"CONCILIADO", "CODIGO_TIPO_BAIXA", "CIFRA", "VALOR_BRUTO", "VALOR_LIQUIDO", "CODIGO_BANCO", "CODIGO_AGENCIA",
                            "NUMERO_CONTA", "DOCUMENTO", "USUARIO", "SITUACAO", "DESCRICAO_ORIGEM_LANCAMENTO", "VALOR_ABERTO", "VALOR_LIQUIDADO"}),
                  (QStringList{"*", "PAG", "R$", "912,75", "912,75", "237", "3391", "45012-7", "(2) 000512", "ANA.SOUZA", "Aprovado", "Pagar",
                               "0,00", "912,75"}));
        EXPECT_TRUE(d->b_imprimir->Enabled());
        EXPECT_EQ(d->CorBaixa(0), QColor(Qt::black));
        EXPECT_EQ(d->Q_Resumo->FieldByName(QStringLiteral("VALOR_LIQUIDADO_N"))->DisplayText(), QStringLiteral("912,75"));
        EXPECT_EQ(d->Q_Resumo->FieldByName(QStringLiteral("VALOR_LIQUIDADO1_E"))->DisplayText(), QStringLiteral("0,00"));
        // The first foreign currency is configured and nothing was paid abroad.
        EXPECT_EQ(d->lbMoedaNacional->Caption(), QStringLiteral("Moeda Nacional (R$) "));
        EXPECT_TRUE(d->LbEstrangeira1->Visible());
        EXPECT_EQ(d->LbEstrangeira1->Caption(), QStringLiteral("Liquidado (US$) "));
        EXPECT_FALSE(d->LbEstrangeira2->Visible());
        EXPECT_EQ(d->DBTextEmAberto->text(), QStringLiteral("0,00"));
    });
    // A title without payments: nothing to print, its updated value is what is open.
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        EXPECT_FALSE(d->b_imprimir->Enabled());
        EXPECT_TRUE(d->Q_Resumo->IsEmpty());
        EXPECT_EQ(d->DBTextEmAberto->DataField(), QStringLiteral("VALOR_ATUALIZADO"));
        script.ExpectMessage(QStringLiteral("Não há Dados para Imprimir! "), mrOk);
        EXPECT_FALSE(RunHandler(d, [&] { d->b_imprimirClick(d->b_imprimir); }));
        EXPECT_EQ(script.Pending(), 0);
    });
}

TEST_F(Historico, ThePrintedHistoryFollowsTheScreensSummaryRows)
{
    const QString pdf = foto(QStringLiteral("payables_payment_history.pdf"));
    QFile::remove(pdf);
    struct Caso { const char* nome; const char* config; bool estrangeira; double emAberto; };
    const Caso casos[] = {{"with the first foreign currency", "UPDATE KORVEL.CONFIG_KORVEL SET MOEDA_ESTRANGEIRA1 = 2", true, 26.194},
                          {"national only", "UPDATE KORVEL.CONFIG_KORVEL SET MOEDA_ESTRANGEIRA1 = NULL", false, 21.96}};
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        run(QString::fromLatin1(c.config));
        trabalhaNoTitulo(4, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
            EXPECT_EQ(d->LbEstrangeira1->Visible(), c.estrangeira);
            int paginas = 0;
            script.ExpectModal(QStringLiteral("F_Preview"), [&](TForm* preview) {
                paginas = d->RB_Relatorio->PageCount();
                if (c.estrangeira) {
                    d->RB_Relatorio->ExportToPDF(pdf);
                    d->RB_Relatorio->SavePageImage(1, foto(QStringLiteral("payables_payment_history.png")));
                }
                preview->Close();
            });
            QTest::mouseClick(d->b_imprimir, Qt::LeftButton);
            EXPECT_EQ(script.Pending(), 0);
            EXPECT_EQ(paginas, 1);
            EXPECT_EQ(d->RB_Relatorio->DeviceType, QStringLiteral("Screen"));
            EXPECT_EQ(d->rbLiquidadoEstrangeiro->Enabled, c.estrangeira);
            EXPECT_EQ(d->rbEmAberto->Top, int(std::lround(c.emAberto * report::PxPerMm)));
            EXPECT_EQ(d->rbLiquidadoNacional->Caption, QStringLiteral("Liquidado"));
            EXPECT_EQ(d->rbValorLiquidadoNacional->Text(), QStringLiteral("912,75"));
        });
    }
    EXPECT_TRUE(QFile::exists(pdf));
}

} // namespace
