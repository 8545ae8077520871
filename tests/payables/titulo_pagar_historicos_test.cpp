// What happened to a payable title besides its values, on its detail form: occurrences added with
// the complement their type asks for and removed under the clerk's rights and the types' order,
// attachments stored with their bytes, opened and removed, the advance's balance, the invoices
// the title pays (let go with the title's own save) and the sales-order panel of compensations.
#include "payables_fixture.h"

#include "payables/U_Titulo_Pagar_Detalhe_Anexos.h"
#include "payables/U_Titulo_Pagar_Detalhe_Ocorrencia.h"
#include "platform/ui/cxgrid.h"

#include <QDir>

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;

namespace {

class Historicos : public korvel::test::PayablesFixture {
protected:
    void SetUp() override
    {
        PayablesFixture::SetUp();
        run(QStringLiteral("INSERT INTO KORVEL_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, COMPLEMENTO, TIPO_COMPLEMENTO, CAMPO_MODIFICACAO, ATUALIZA_TITULO)"
                           " VALUES (3, 'Troca do número', 1, 'C', 'U', 0)"));
        run(QStringLiteral("INSERT INTO KORVEL_FIN.OCORRENCIA_PAGAR (ID_OCORRENCIA_PAGAR, DESCRICAO, COMPLEMENTO, TIPO_COMPLEMENTO, ATUALIZA_TITULO)"
                           " VALUES (4, 'Observação livre', 1, 'N', 0)"));
        run(QStringLiteral("UPDATE KORVEL_RH.FUNCIONARIO SET PERMITE_EXCLUIR_OCORRENCIA = 1 WHERE USERNAME = 'ANA.SOUZA'"));
    }
    // Adds an occurrence of the type on title 3 through its dialog.
    void adicionaOcorrencia(TF_Titulo_Pagar_Detalhe* d, UiScript& script, int tipo, const std::function<void(TF_Titulo_Pagar_Detalhe_Ocorrencia*)>& confere)
    {
        script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Ocorrencia"), [&, tipo](TForm* f) {
            auto* o = static_cast<TF_Titulo_Pagar_Detalhe_Ocorrencia*>(f);
            EXPECT_FALSE(o->DBDateEdit1->Enabled());
            o->MainTable->FieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR"))->SetAsInteger(tipo);
            o->DBEdit1Exit(o->DBEdit1);
            confere(o);
            QTest::mouseClick(o->B_Grava, Qt::LeftButton);
        });
        QTest::mouseClick(d->b_add_ocorrencia, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    }
    void ocorrencia(int id, int tipo, const QString& criacao, const QString& extra = QString())
    {
        run(QStringLiteral("INSERT INTO KORVEL_FIN.HISTORICO_OCORRENCIA (ID_HISTORICO_OCORRENCIA, SEQUENCIAL_TITULO_PAGAR, ID_OCORRENCIA_PAGAR, COMPLEMENTO,"
                           " DATA, USUARIO, DATA_CRIACAO, OBSERVACAO, SEQUENCIAL_NOTA_ENTRADA, ORIGEM) VALUES (%1, 3, %2, '%3', TRUNC(SYSDATE), 'ANA.SOUZA', %4, %5)")
                .arg(id).arg(tipo)
                .arg(tipo == 1 ? QStringLiteral("10") : QStringLiteral("."), criacao, extra.isEmpty() ? QStringLiteral("NULL, NULL, NULL") : extra));
    }
};

TEST_F(Historicos, AnOccurrenceIsAddedWithItsComplementAndRemoved)
{
    trabalhaNoTitulo(3, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        // A type of kind "C" on the title number proposes it; the clerk may keep it.
        adicionaOcorrencia(d, script, 3, [](TF_Titulo_Pagar_Detalhe_Ocorrencia* o) {
            EXPECT_TRUE(o->edtComplemento->Enabled());
            EXPECT_EQ(o->edtComplemento->Text(), QStringLiteral("4471-1"));
            EXPECT_EQ(o->DBText1->text(), QStringLiteral("Troca do número"));
            o->DBMemo1->SetText(QString(300, QLatin1Char('x')));
        });
        // A type without a complement stores ".".
        adicionaOcorrencia(d, script, 2, [](TF_Titulo_Pagar_Detalhe_Ocorrencia* o) { EXPECT_FALSE(o->edtComplemento->Enabled()); });
        EXPECT_EQ(d->Q_HistoricoOcorrencia->RecordCount(), 2);
        EXPECT_EQ(d->MainTable->State(), dsEdit);
        d->PageControl1->SetActivePage(d->TabSheet5);
        EXPECT_TRUE(SaveScreenshot(d, foto(QStringLiteral("payables_occurrences.png"))));
        // The whole remark opens from the description column, the first 250 characters.
        d->Q_HistoricoOcorrencia->First();
        script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Ocorrencia"), [](TForm* f) {
            EXPECT_EQ(static_cast<TF_Titulo_Pagar_Ocorrencia*>(f)->Memo1->Text().size(), 250);
            f->Close();
        });
        d->DBGridOcorrenciaCellClick(d->DBGridOcorrencia->Columns(4));
        d->DBGridOcorrenciaCellClick(d->DBGridOcorrencia->Columns(6));
        EXPECT_EQ(script.Pending(), 0);
        // Removing the second one.
        d->Q_HistoricoOcorrencia->Last();
        script.ExpectMessage(QStringLiteral("Deseja excluir registro?"), mrYes);
        QTest::mouseClick(d->b_del_ocorrencia, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_EQ(d->Q_HistoricoOcorrencia->RecordCount(), 1);
    });
    const auto linhas = Rows(QStringLiteral("SELECT ID_OCORRENCIA_PAGAR, COMPLEMENTO, USUARIO, TO_CHAR(DATA, 'DD/MM/YYYY'), LENGTH(OBSERVACAO)"
                                            "  FROM KORVEL_FIN.HISTORICO_OCORRENCIA WHERE SEQUENCIAL_TITULO_PAGAR = 3"));
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(QStringList(linhas[0].begin(), linhas[0].end()).join('|'), QStringLiteral("3|4471-1|ANA.SOUZA|15/01/2026|300"));
}

TEST_F(Historicos, AnOccurrenceOfARestrictedTypeOrWithoutComplementIsRefused)
{
    run(QStringLiteral("INSERT INTO KORVEL_FIN.OCORRENCIA_PAGAR_USUARIO (ID_OCORRENCIA_PAGAR, USUARIO) VALUES (3, 'CARLOS.LIMA')"));
    trabalhaNoTitulo(3, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Ocorrencia"), [&](TForm* f) {
            auto* o = static_cast<TF_Titulo_Pagar_Detalhe_Ocorrencia*>(f);
            o->MainTable->FieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR"))->SetAsInteger(3);
            script.ExpectMessage(QStringLiteral("Operação não permitida! Usuário: \"ANA.SOUZA\", não tem permissão na oocorrencia a pagar: \"Troca do número\""), mrOk);
            EXPECT_FALSE(RunHandler(o, [&] { o->DBEdit1Exit(o->DBEdit1); }));
            // The save refuses it too, and an empty complement.
            script.ExpectMessage(QStringLiteral("não tem permissão na oocorrencia a pagar"), mrOk);
            EXPECT_FALSE(RunHandler(o, [&] { o->B_GravaClick(o->B_Grava); }));
            o->MainTable->FieldByName(QStringLiteral("ID_OCORRENCIA_PAGAR"))->SetAsInteger(4);
            o->edtComplemento->SetText(QString());
            script.ExpectMessage(QStringLiteral("Por Favor informe o Complemento!"), mrOk);
            EXPECT_FALSE(RunHandler(o, [&] { o->B_GravaClick(o->B_Grava); }));
            o->MainTable->Cancel();
            f->Close();
        });
        QTest::mouseClick(d->b_add_ocorrencia, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
    });
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.HISTORICO_OCORRENCIA WHERE SEQUENCIAL_TITULO_PAGAR = 3")), QStringLiteral("0"));
}

TEST_F(Historicos, DeletingAnOccurrenceFollowsRightsOriginAndTheTitleChangingOrder)
{
    ocorrencia(901, 1, QStringLiteral("SYSDATE - 2"));
    ocorrencia(902, 1, QStringLiteral("SYSDATE - 1"));
    ocorrencia(903, 2, QStringLiteral("SYSDATE"), QStringLiteral("'(CVF) vencimento em dia fixo', 4, 'A'"));
    ocorrencia(904, 2, QStringLiteral("SYSDATE + 0.1"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.OCORRENCIA_LOGISTICA (ID_OCORRENCIA_LOGISTICA, ID_HISTORICO_OCORRENCIA) VALUES (77, 904)"));
    struct Caso { int id; const char* mensagem; bool sai; };
    const Caso casos[] = {
        {901, "As instruções que estão configuradas para atualizar dados do titulo devem ser excluídas de acordo com a ordem de criação", false},
        {903, "A Ocorrência foi gerada automaticamente conforme Regra de Vencimento em dias Fixo", false},
        {904, "A Ocorrência pertence a Ocorrência de Logística (77)", false},
        {902, nullptr, true},
        {901, nullptr, true},
    };
    trabalhaNoTitulo(3, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.id);
            ASSERT_TRUE(d->Q_HistoricoOcorrencia->Locate(QStringLiteral("ID_HISTORICO_OCORRENCIA"), Variant(qint64(c.id))));
            if (c.id != 904)
                script.ExpectMessage(QStringLiteral("Deseja excluir registro?"), mrYes);
            if (c.mensagem)
                script.ExpectMessage(QString::fromUtf8(c.mensagem), mrOk);
            RunHandler(d, [&] { d->b_del_ocorrenciaClick(d->b_del_ocorrencia); });
            EXPECT_EQ(script.Pending(), 0);
        }
    });
    QStringList ficaram;
    for (const auto& l : Rows(QStringLiteral("SELECT ID_HISTORICO_OCORRENCIA FROM KORVEL_FIN.HISTORICO_OCORRENCIA WHERE SEQUENCIAL_TITULO_PAGAR = 3 ORDER BY 1")))
        ficaram << l[0];
    EXPECT_EQ(ficaram, (QStringList{"903", "904"}));
    // Without the employee's right nothing is asked.
    run(QStringLiteral("UPDATE KORVEL_RH.FUNCIONARIO SET PERMITE_EXCLUIR_OCORRENCIA = 0 WHERE USERNAME = 'ANA.SOUZA'"));
    trabalhaNoTitulo(3, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        script.ExpectMessage(QStringLiteral("Usuário não possui permissão para excluir a Ocorrência !"), mrOk);
        EXPECT_FALSE(RunHandler(d, [&] { d->b_del_ocorrenciaClick(d->b_del_ocorrencia); }));
        EXPECT_EQ(script.Pending(), 0);
    });
}

TEST_F(Historicos, AnAttachmentIsStoredWithItsBytesOpenedRedescribedAndRemoved)
{
    const QString pasta = korvel::test::freshTempDir("payables_anexos");
    const QString caminho = QDir(pasta).filePath(QStringLiteral("boleto.pdf"));
    {
        QFile f(caminho);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray("%PDF-1.4 boleto\0\x01\x02", 18));
    }
    auto dialogo = [](UiScript& script, const QString& arquivo, const QString& descricao) {
        script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Anexos"), [arquivo, descricao](TForm* f) {
            auto* a = static_cast<TF_Titulo_Pagar_Detalhe_Anexos*>(f);
            if (!arquivo.isEmpty())
                a->B_ArquivoClick(a->B_Arquivo);
            a->MainTable->FieldByName(QStringLiteral("DESCRICAO"))->SetAsString(descricao);
            if (!RunHandler(a, [&] { a->B_GravaClick(a->B_Grava); })) {
                a->MainTable->Cancel();
                f->SetModalResult(mrCancel);
            }
        });
        if (!arquivo.isEmpty())
            script.ExpectOpenFile({arquivo});
    };
    trabalhaNoTitulo(3, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        d->MainTable->Edit();
        d->PageControl1->SetActivePage(d->TabSheetAnexos);
        EXPECT_TRUE(d->B_AdicionaAnexos->Enabled());
        EXPECT_FALSE(d->B_ModificaAnexos->Enabled());
        // A file that cannot be read leaves no row behind.
        dialogo(script, QDir(pasta).filePath(QStringLiteral("sumiu.pdf")), QStringLiteral("Sem arquivo"));
        QTest::mouseClick(d->B_AdicionaAnexos, Qt::LeftButton);
        EXPECT_EQ(d->Q_TituloPagarAnexos->RecordCount(), 0);
        ASSERT_EQ(erros.size(), 1);
        EXPECT_TRUE(erros.takeFirst().startsWith(QStringLiteral("Não foi possível ler o arquivo")));
        dialogo(script, caminho, QStringLiteral("Boleto do fornecedor"));
        QTest::mouseClick(d->B_AdicionaAnexos, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
        ASSERT_EQ(d->Q_TituloPagarAnexos->RecordCount(), 1);
        EXPECT_TRUE(d->B_ModificaAnexos->Enabled());
        EXPECT_TRUE(SaveScreenshot(d, foto(QStringLiteral("payables_attachments.png"))));
        // Described anew without a file: the bytes stay.
        dialogo(script, QString(), QStringLiteral("Boleto corrigido"));
        QTest::mouseClick(d->B_ModificaAnexos, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
        script.ExpectShell(QStringLiteral("open"));
        d->AbreAnexo();
        EXPECT_EQ(script.Pending(), 0);
    });
    EXPECT_EQ(valor(QStringLiteral("SELECT DESCRICAO || '|' || NOME_ARQUIVO || '|' || LENGTH(ARQUIVO) FROM KORVEL_FIN.TITULO_PAGAR_ANEXOS WHERE SEQUENCIAL_TITULO_PAGAR = 3")),
              QStringLiteral("Boleto corrigido|boleto.pdf|18"));
    trabalhaNoTitulo(3, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
        d->PageControl1->SetActivePage(d->TabSheetAnexos);
        script.ExpectMessage(QStringLiteral("Deseja"), mrYes);
        QTest::mouseClick(d->B_ExcluiAnexos, Qt::LeftButton);
        EXPECT_EQ(script.Pending(), 0);
        EXPECT_FALSE(d->B_ModificaAnexos->Enabled());
    });
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR_ANEXOS WHERE SEQUENCIAL_TITULO_PAGAR = 3")), QStringLiteral("0"));
}

TEST_F(Historicos, TheAdvanceBalanceAddsUpItsCompensationsAndRefundsOnce)
{
    // Advance 3 of 1000: 600 compensated through two invoice due dates, 100 of a refund received.
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET ORIGEM = 'A', VALOR = 1000, SITUACAO_APROVACAO = 'A' WHERE SEQUENCIAL_TITULO_PAGAR = 3"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.CUSTO_TITULO_PAGAR (ID_CUSTO_TITULO_PAGAR, SEQUENCIAL_TITULO_PAGAR, CODIGO_EMPENHO, VALOR) VALUES (9001, 3, 3102, 1000)"));
    run(QStringLiteral("INSERT INTO KORVEL_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO) VALUES (4, 3, 400)"));
    run(QStringLiteral("INSERT INTO KORVEL_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO) VALUES (5, 3, 200)"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.ADIANTAMENTO_FORNECEDOR (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_PAGAR, VALOR_ADIANTAMENTO) VALUES (50, 3, 1000)"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_RECEBER (SEQUENCIAL_TITULO_RECEBER, VALOR_TITULO, VALOR_RECEBIDO) VALUES (9500, 100, 100)"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.ADIANTAMENTO_RESARCIMENTO (ID_ADIANTAMENTO_FORNECEDOR, SEQUENCIAL_TITULO_RECEBER) VALUES (50, 9500)"));
    auto saldo = [&](const char* esperado) {
        trabalhaNoTitulo(3, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
            EXPECT_EQ(d->TabSheet6->Caption(), QStringLiteral("Compensação"));
            ASSERT_EQ(d->Q_Total->RecordCount(), 1);
            QStringList v;
            for (const char* n : {"VALOR_ADIANTAMENTO", "T_COMPENSADO", "T_RESARCIDO", "SALDO"})
                v << d->Q_Total->FieldByName(QString::fromLatin1(n))->DisplayText();
            EXPECT_EQ(v.join('|'), QString::fromUtf8(esperado));
            d->PageControl1->SetActivePage(d->TabSheet6);
            EXPECT_TRUE(SaveScreenshot(d, foto(QStringLiteral("payables_advance_balance.png"))));
        });
    };
    saldo("1.000,00|600,00|100,00|300,00");
    // A title settled with the advance counts as compensated, and is listed.
    run(QStringLiteral("INSERT INTO KORVEL_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_TITULO_ADIANTAMENTO, CODIGO_FORNECEDOR, VALOR_PAGO)"
                       " VALUES (2, 3, 13, 150)"));
    saldo("1.000,00|750,00|100,00|150,00");
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        EXPECT_TRUE(d->TabSheetAdiantamento->TabVisible());
        EXPECT_EQ(d->Q_TitulosAdiantamento->FieldByName(QStringLiteral("TOTAL_PAGO"))->DisplayText(), QStringLiteral("150,00"));
    });
}

TEST_F(Historicos, ChangingTheOriginLetsTheInvoicesGoOnlyWithTheSave)
{
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET ORIGEM = 'M', SEQUENCIAL_NOTA_ENTRADA = 4 WHERE SEQUENCIAL_TITULO_PAGAR = 3"));
    run(QStringLiteral("INSERT INTO KORVEL_MAT.VENCIMENTOS_NOTA (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_PAGAR, VALOR_PAGO) VALUES (5, 3, 200)"));
    auto muda = [&](int resposta, bool grava) {
        trabalhaNoTitulo(3, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
            ASSERT_FALSE(d->Q_NotaEntrada->IsEmpty());
            EXPECT_TRUE(d->B_AnexosNotaEntrada->Enabled());
            if (d->MainTable->State() != dsEdit)
                d->MainTable->Edit();
            d->RG_OrigemEnter(d->RG_Origem);
            script.ExpectMessage(QStringLiteral("As notas relacionadas ao título serão excluidas!"), resposta);
            d->RG_Origem->SetItemIndex(3);
            EXPECT_EQ(script.Pending(), 0);
            if (resposta == mrNo) {
                EXPECT_EQ(d->RG_Origem->ItemIndex(), 0);
            }
            if (grava)
                d->Grava();
        });
    };
    muda(mrNo, false);
    muda(mrYes, false);
    // Leaving without saving keeps the links.
    EXPECT_EQ(valor(QStringLiteral("SELECT NVL(SEQUENCIAL_NOTA_ENTRADA, 0) || '/' || (SELECT COUNT(*) FROM KORVEL_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = 3)"
                                   "  FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 3")),
              QStringLiteral("4/1"));
    muda(mrYes, true);
    EXPECT_EQ(valor(QStringLiteral("SELECT NVL(SEQUENCIAL_NOTA_ENTRADA, 0) || '/' || (SELECT COUNT(*) FROM KORVEL_MAT.VENCIMENTOS_NOTA WHERE SEQUENCIAL_TITULO_PAGAR = 3)"
                                   "  || '/' || ORIGEM FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 3")),
              QStringLiteral("0/0/D"));
}

TEST_F(Historicos, TheSalesOrderPanelShowsForACompensatedTitle)
{
    trabalhaNoTitulo(3, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) { EXPECT_FALSE(d->pnlOrdemVenda->isVisibleTo(d)); });
    run(QStringLiteral("INSERT INTO KORVEL_FIN.CLIENTE (CODIGO_CLIENTE, RAZAO_SOCIAL) VALUES (11, 'Cliente e fornecedor')"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.TIPO_BAIXA (CODIGO_TIPO_BAIXA, DESCRICAO, TIPO, PAGAR) VALUES ('CMP', 'Compensação', 'CD', 1)"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.TRANSACAO_LIQUIDACAO (ID_TRANSACAO_LIQUIDACAO, DATA) VALUES (1, SYSDATE)"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.TRANSACAO_TITULO_PAGAR (ID_TRANSACAO_LIQUIDACAO, SEQUENCIAL_TITULO_PAGAR) VALUES (1, 3)"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.TRANSACAO_TIPO_BAIXA (ID_TRANSACAO_LIQUIDACAO, CODIGO_TIPO_BAIXA) VALUES (1, 'CMP')"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.RECEBIMENTO_FATURA (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_RECEBER, VALOR_LIQUIDO) VALUES (1, 9500, 10)"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.TRANSACAO_RECEBER_PAGAR (SEQUENCIAL_RECEBIMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, ID_TRANSACAO_LIQUIDACAO) VALUES (1, 3, 1)"));
    trabalhaNoTitulo(3, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) { EXPECT_TRUE(d->pnlOrdemVenda->isVisibleTo(d)); });
}

} // namespace
