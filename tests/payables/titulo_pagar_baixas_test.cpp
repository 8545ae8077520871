// The payment history of a title with every kind of payment (the bank's, invoice-style ones
// approved and awaiting approval, a reversed payment and its reversal), the amounts settled per
// currency, and the portfolio value that the payment-modality rows leave on the title.
#include "payables_fixture.h"

#include "platform/ui/dbcontrols.h"

using namespace korvel;
using namespace korvel::payables;
using namespace korvel::ui;

namespace {

class HistoricoCompleto : public korvel::test::PayablesFixture {
protected:
    void SetUp() override
    {
        PayablesFixture::SetUp();
        // Title 4 (20931, settled by the cheque of the demo) also received a payment later reversed,
        // two invoice-style payments (one abated by a return invoice, from receivables) and one
        // waiting for approval; an approved workflow row is already an invoice-style payment.
        for (const char* sql : {
                 "INSERT INTO KORVEL_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_ESPECIE_MOVIMENTO,"
                 " DOCUMENTO, SITUACAO, DATA, USUARIO_CRIACAO) VALUES (7002, 901, '2', '000777', 'N', TRUNC(SYSDATE) - 8, 'JOSE.LIMA')",
                 "INSERT INTO KORVEL_FIN.MOVIMENTO_BANCARIO (SEQUENCIAL_MOVIMENTO_BANCARIO, SEQUENCIAL_CONTA_CORRENTE, CODIGO_ESPECIE_MOVIMENTO,"
                 " DOCUMENTO, SITUACAO, DATA, USUARIO_CRIACAO) VALUES (7003, 901, '9', '000778', 'N', TRUNC(SYSDATE) - 6, 'MARIA.OLIVEIRA')",
                 "INSERT INTO KORVEL_FIN.ESTORNO_PAGAMENTO (ID_ESTORNO_PAGAMENTO, ID_MOVIMENTO_ESTORNADO, ID_MOVIMENTO_GERADO, DATA, USUARIO_CRIACAO,"
                 " DATA_CRIACAO) VALUES (1, 7002, 7003, TRUNC(SYSDATE) - 6, 'MARIA.OLIVEIRA', TRUNC(SYSDATE) - 6)",
                 "INSERT INTO KORVEL_FIN.ESTORNO_PAGAMENTO_TITULO (ID_ESTORNO_PAGAMENTO, SEQUENCIAL_TITULO_PAGAR, CODIGO_TIPO_BAIXA, ACRESCIMOS,"
                 " DESCONTOS, VALOR_LIQUIDO, VALOR_BRUTO, MOEDA_PAGAMENTO) VALUES (1, 4, 'PAG', 0, 0, 100, 100, 1)",
                 "INSERT INTO KORVEL_MAT.NOTA_DEVOLUCAO (ID_NOTA_DEVOLUCAO, NUMERO_NOTA_SAIDA) VALUES (41, '5531')",
                 "INSERT INTO KORVEL_MAT.NOTA_DEVOLUCAO_ABATIMENTO (ID_NOTA_DEVOLUCAO, ID_PAGAMENTO_FATURA) VALUES (41, 1)",
                 "INSERT INTO KORVEL_FIN.PAGAMENTO_FATURA (ID_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, DATA, CODIGO_TIPO_BAIXA, USUARIO,"
                 " DATA_CRIACAO, ACRESCIMO1, DESCONTO1, VALOR_LIQUIDO, VALOR_BRUTO, ORIGEM_LANCAMENTO)"
                 " VALUES (1, 4, TRUNC(SYSDATE) - 5, 'DEV', 'ANA.SOUZA', TRUNC(SYSDATE) - 5, 2, 1, 50, 49, 'LTR')",
                 "INSERT INTO KORVEL_FIN.PAGAMENTO_FATURA (ID_PAGAMENTO_FATURA, SEQUENCIAL_TITULO_PAGAR, DATA, CODIGO_TIPO_BAIXA, USUARIO,"
                 " DATA_CRIACAO, VALOR_LIQUIDO, VALOR_BRUTO) VALUES (2, 4, TRUNC(SYSDATE) - 4, 'FAT', 'ANA.SOUZA', TRUNC(SYSDATE) - 4, 20, 20)",
                 "INSERT INTO KORVEL_GER.PAGAMENTO_FATURA_WF (ID_PAGAMENTO_FATURA_WF, SEQUENCIAL_TITULO_PAGAR, DATA, CODIGO_TIPO_BAIXA, USUARIO,"
                 " DATA_CRIACAO, VALOR_LIQUIDO, VALOR_BRUTO, SITUACAO) VALUES (1, 4, TRUNC(SYSDATE) - 3, 'FAT', 'JOSE.LIMA', TRUNC(SYSDATE) - 3, 30, 30, 'P')",
                 "INSERT INTO KORVEL_GER.PAGAMENTO_FATURA_WF (ID_PAGAMENTO_FATURA_WF, SEQUENCIAL_TITULO_PAGAR, DATA, CODIGO_TIPO_BAIXA, USUARIO,"
                 " DATA_CRIACAO, VALOR_LIQUIDO, VALOR_BRUTO, SITUACAO) VALUES (2, 4, TRUNC(SYSDATE) - 2, 'FAT', 'JOSE.LIMA', TRUNC(SYSDATE) - 2, 20, 20, 'A')"})
            run(QString::fromLatin1(sql));
    }
    static QStringList linhas(TQuery* q, const std::vector<const char*>& campos)
    {
        QStringList out;
        for (q->First(); !q->Eof(); q->Next()) {
            QStringList l;
            for (const char* c : campos)
                l << q->FieldByName(QString::fromLatin1(c))->DisplayText();
            out << l.join(QLatin1Char('|'));
        }
        q->First();
        return out;
    }
};

TEST_F(HistoricoCompleto, EveryKindOfPaymentIsListedAndAReversalCancelsThePaymentItReversed)
{
    trabalhaNoTitulo(4, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        TQuery* b = d->Q_Baixa;
        EXPECT_EQ(linhas(b, {"ESTORNO", "SITUACAO", "CODIGO_TIPO_BAIXA", "USUARIO", "CODIGO_BANCO", "CODIGO_AGENCIA", "NUMERO_CONTA",
                             "DOCUMENTO", "ACRESCIMOS", "DESCONTOS", "VALOR_LIQUIDO", "VALOR_BRUTO", "CIFRA", "DESCRICAO_ORIGEM_LANCAMENTO"}),
                  (QStringList{
                      "0|Aprovado|PAG|ANA.SOUZA|237|3391|45012-7|(2) 000512|0,00|0,00|912,75|912,75|R$|Pagar",
                      // The reversed payment under its own movement's date and user, the reversal red.
                      "0|Aprovado|PAG|JOSE.LIMA|237|3391|45012-7|(2) 000777|0,00|0,00|100,00|100,00|R$|Pagar",
                      "1|Aprovado|PAG|MARIA.OLIVEIRA|237|3391|45012-7|(9) 000778|0,00|0,00|100,00|100,00|R$|Pagar",
                      // Invoice-style payments: no bank, the return invoice or the title's species and number.
                      "0|Aprovado|DEV|ANA.SOUZA|0||0|(DEV-NF: 5531)|2,00|1,00|50,00|49,00|R$|Receber",
                      "0|Aprovado|FAT|ANA.SOUZA|0||0|(DUP) 20931|0,00|0,00|20,00|20,00|R$|Pagar",
                      "0|Aguardando Aprovação|FAT|JOSE.LIMA|0||0|(DUP) 20931|0,00|0,00|30,00|30,00|R$|Pagar"}));
        EXPECT_EQ(d->CorBaixa(2), QColor(Qt::red));
        EXPECT_EQ(d->CorBaixa(1), QColor(Qt::black));
        // Settled: the approved payments of both kinds; the reversal and what it reversed cancel out.
        EXPECT_EQ(b->FieldByName(QStringLiteral("VALOR_LIQUIDADO"))->DisplayText(), QStringLiteral("982,75"));
        EXPECT_EQ(d->Q_Resumo->FieldByName(QStringLiteral("VALOR_LIQUIDADO_N"))->DisplayText(), QStringLiteral("982,75"));
        EXPECT_EQ(d->Q_Resumo->FieldByName(QStringLiteral("VALOR_LIQUIDADO1_E"))->DisplayText(), QStringLiteral("0,00"));

        // Outside the modality rows: every gross amount, less the reversal.
        EXPECT_DOUBLE_EQ(d->TotalPagoSemModalidade(), 912.75 + 100 - 100 + 49 + 20 + 30);
        // A bank payment made through a modality row counts no more; the other kinds always do.
        run(QStringLiteral("UPDATE KORVEL_FIN.PAGAMENTO_TITULO SET ID_TITULO_PAGAR_MODALIDADE = 1 WHERE ID_PAGAMENTO_TITULO = 1"));
        EXPECT_DOUBLE_EQ(d->TotalPagoSemModalidade(), 100 - 100 + 49 + 20 + 30);
        EXPECT_EQ(d->Q_Baixa->RecordCount(), 5);
    });
}

TEST_F(HistoricoCompleto, InvoiceStylePaymentsCountInTheTitlesOwnCurrency)
{
    // A title in the first foreign currency: its bank payment in reais stays national, the
    // invoice-style ones go to the foreign row.
    run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET MOEDA_ESTRANGEIRA1 = 2, CONTA_MOEDA_INTERNACIONAL = 0"));
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET CODIGO_INDICE = 2 WHERE SEQUENCIAL_TITULO_PAGAR = 4"));
    trabalhaNoTitulo(4, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        EXPECT_EQ(d->Q_Resumo->FieldByName(QStringLiteral("VALOR_LIQUIDADO_N"))->DisplayText(), QStringLiteral("912,75"));
        EXPECT_EQ(d->Q_Resumo->FieldByName(QStringLiteral("VALOR_LIQUIDADO1_E"))->DisplayText(), QStringLiteral("70,00"));
        // Their symbol is the foreign currency's.
        TQuery* b = d->Q_Baixa;
        ASSERT_TRUE(b->Locate(QStringLiteral("CODIGO_TIPO_BAIXA"), Variant(QStringLiteral("FAT"))));
        EXPECT_EQ(b->FieldByName(QStringLiteral("CIFRA"))->AsString(), QStringLiteral("US$"));
    });
    // Only invoice-style payments still give the summary its row.
    run(QStringLiteral("DELETE FROM KORVEL_FIN.PAGAMENTO_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = 4"));
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET CODIGO_INDICE = 1 WHERE SEQUENCIAL_TITULO_PAGAR = 4"));
    trabalhaNoTitulo(4, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        ASSERT_FALSE(d->Q_Resumo->IsEmpty());
        EXPECT_EQ(d->Q_Resumo->FieldByName(QStringLiteral("VALOR_LIQUIDADO_N"))->DisplayText(), QStringLiteral("70,00"));
    });
}

TEST_F(HistoricoCompleto, AConversionListsItsOriginsByTheirConvertedPartsAndItsDestinationOnce)
{
    // Title 2 was converted from parts of titles 3 and 4.
    run(QStringLiteral("INSERT INTO KORVEL_FIN.CONVERSAO_TITULO_PAGAR (SEQUENCIAL_CONVERSAO, CODIGO_EMPRESA, DATA) VALUES (77, 1, DATE '2026-01-02')"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.ITEM_CONVERSAO_PAGAR (SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM, SEQUENCIAL_TITULO_DESTINO, VALOR)"
                       " VALUES (77, 3, 2, 1000)"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.ITEM_CONVERSAO_PAGAR (SEQUENCIAL_CONVERSAO, SEQUENCIAL_TITULO_ORIGEM, SEQUENCIAL_TITULO_DESTINO, VALOR)"
                       " VALUES (77, 4, 2, 830.40)"));
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        EXPECT_TRUE(d->TabSheetConversao->TabVisible());
        EXPECT_EQ(linhas(d->Q_ConversaoOrigem, {"SEQUENCIAL_TITULO_PAGAR", "NUMERO_TITULO", "VALOR", "CODIGO_ESPECIE"}),
                  (QStringList{"3|4471-1|1.000,00|DUP", "4|20931|830,40|DUP"}));
        EXPECT_EQ(linhas(d->Q_ConversaoDestino, {"SEQUENCIAL_TITULO_PAGAR", "VALOR", "SEQUENCIAL_CONVERSAO"}), (QStringList{"2|1.830,40|77"}));
        // The title being shown stands out in the lists; the others are drawn plain.
        EXPECT_EQ(d->CorConversao(d->Q_ConversaoDestino, 0), QColor(Qt::darkBlue));
        d->Q_ConversaoOrigem->First();
        EXPECT_EQ(d->CorConversao(d->Q_ConversaoOrigem, 0), QColor(Qt::black));
        d->PageControl1->SetActivePage(d->TabSheetConversao);
        // Drawn navy and bold in the grid; the origins regular.
        auto negrito = [](TDBGrid* g, int linha) { return g->model()->index(linha, 0).data(Qt::FontRole).value<QFont>().bold(); };
        EXPECT_TRUE(negrito(d->dbg_Destino, 0));
        EXPECT_FALSE(negrito(d->dbg_Origem, 0));
        EXPECT_FALSE(negrito(d->dbg_Origem, 1));
        EXPECT_TRUE(SaveScreenshot(d, foto(QStringLiteral("payables_conversion.png"))));
    });
    // An origin title shows the same conversion; a title outside any conversion has no tab.
    trabalhaNoTitulo(3, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        EXPECT_TRUE(d->TabSheetConversao->TabVisible());
        // Each row is drawn by its own key, whichever row is current.
        d->Q_ConversaoOrigem->Last();
        EXPECT_EQ(d->CorConversao(d->Q_ConversaoOrigem, 0), QColor(Qt::darkBlue));
        EXPECT_EQ(d->CorConversao(d->Q_ConversaoOrigem, 1), QColor(Qt::black));
    });
    trabalhaNoTitulo(5, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) { EXPECT_FALSE(d->TabSheetConversao->TabVisible()); });
}

TEST_F(HistoricoCompleto, CancelledSettlementsAndElectronicPaymentsShowNewestFirstOnlyWhereThereAreAny)
{
    trabalhaNoTitulo(4, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        EXPECT_FALSE(d->TabSheetCancelamento->TabVisible());
        EXPECT_FALSE(d->TabSheet7->TabVisible());
    });
    for (const char* sql : {
             "INSERT INTO KORVEL_FIN.HISTORICO_CANCELAMENTO_LIQUIDA (ID_HISTORICO_CANCELAMENTO, TIPO, ID_DOCUMENTO, DATA, VALOR, USUARIO, DATA_CRIACAO)"
             " VALUES (1, 'P', 4, TRUNC(SYSDATE) - 9, 912.75, 'ANA.SOUZA', TRUNC(SYSDATE) - 8)",
             "INSERT INTO KORVEL_FIN.HISTORICO_CANCELAMENTO_LIQUIDA (ID_HISTORICO_CANCELAMENTO, TIPO, ID_DOCUMENTO, DATA, VALOR, USUARIO, DATA_CRIACAO)"
             " VALUES (2, 'P', 4, TRUNC(SYSDATE) - 7, 1500, 'JOSE.LIMA', TRUNC(SYSDATE) - 6)",
             // A receivable's cancellation with the same key belongs to another title.
             "INSERT INTO KORVEL_FIN.HISTORICO_CANCELAMENTO_LIQUIDA (ID_HISTORICO_CANCELAMENTO, TIPO, ID_DOCUMENTO, DATA, VALOR, USUARIO, DATA_CRIACAO)"
             " VALUES (3, 'R', 4, TRUNC(SYSDATE) - 7, 99, 'JOSE.LIMA', TRUNC(SYSDATE) - 5)",
             "INSERT INTO KORVEL_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NUMERO_PAGAMENTO, DATA_PAGAMENTO) VALUES (801, 15, TRUNC(SYSDATE) - 12)",
             "INSERT INTO KORVEL_FIN.PAGAMENTO_ELETRONICO (SEQUENCIAL_PAGAMENTO, NUMERO_PAGAMENTO, DATA_PAGAMENTO) VALUES (802, 16, TRUNC(SYSDATE) - 11)",
             "INSERT INTO KORVEL_FIN.HISTORICO_CANCELAMENTO_PAGFOR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_PAGAMENTO, RETORNO, DATA_CANCELAMENTO, USUARIO)"
             " VALUES (4, 801, 'R', TRUNC(SYSDATE) - 12, 'ANA.SOUZA')",
             "INSERT INTO KORVEL_FIN.HISTORICO_CANCELAMENTO_PAGFOR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_PAGAMENTO, RETORNO, DATA_CANCELAMENTO, USUARIO)"
             " VALUES (4, 802, 'E', TRUNC(SYSDATE) - 11, 'ANA.SOUZA')"})
        run(QString::fromLatin1(sql));
    trabalhaNoTitulo(4, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        EXPECT_TRUE(d->TabSheetCancelamento->TabVisible());
        EXPECT_EQ(linhas(d->Q_HistoricoCancelamento, {"USUARIO", "VALOR"}), (QStringList{"JOSE.LIMA|1.500,00", "ANA.SOUZA|912,75"}));
        EXPECT_TRUE(d->TabSheet7->TabVisible());
        EXPECT_EQ(linhas(d->Q_HistoricoCancelamentoPagFor, {"NUMERO_PAGAMENTO", "RETORNO"}), (QStringList{"16|Enviado", "15|Rejeitado"}));
        d->PageControl1->SetActivePage(d->TabSheetCancelamento);
        EXPECT_TRUE(SaveScreenshot(d, foto(QStringLiteral("payables_settlement_cancellations.png"))));
    });
}

TEST_F(HistoricoCompleto, TheTitlesAnAdvancePaidAreListedWithTheirTotal)
{
    run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET ORIGEM = 'A' WHERE SEQUENCIAL_TITULO_PAGAR = 3"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_TITULO_ADIANTAMENTO, CODIGO_FORNECEDOR, VALOR_PAGO)"
                       " VALUES (2, 3, 13, 150)"));
    run(QStringLiteral("INSERT INTO KORVEL_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_TITULO_ADIANTAMENTO, CODIGO_FORNECEDOR, VALOR_PAGO)"
                       " VALUES (4, 3, 15, 1250.5)"));
    trabalhaNoTitulo(3, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        EXPECT_EQ(linhas(d->Q_TipoBaixa, {"SEQUENCIAL_TITULO_PAGAR", "NUMERO_TITULO", "VALOR_PAGO"}),
                  (QStringList{"2|88120|150,00", "4|20931|1.250,50"}));
        auto* total = d->findChild<TLabel*>(QStringLiteral("lblTotalTipoBaixa"));
        ASSERT_NE(total, nullptr);
        EXPECT_EQ(total->Caption(), QStringLiteral("1.400,50"));
    });
}

TEST_F(HistoricoCompleto, APaymentInAForeignCurrencyOnAnInternationalAccountGetsItsOwnSettledRow)
{
    // The national title's cheque was paid in dollars from an international account.
    run(QStringLiteral("UPDATE KORVEL.CONFIG_KORVEL SET CONTA_MOEDA_INTERNACIONAL = 1"));
    run(QStringLiteral("UPDATE KORVEL_FIN.PAGAMENTO_TITULO SET MOEDA_PAGAMENTO = 2 WHERE ID_PAGAMENTO_TITULO = 1"));
    trabalhaNoTitulo(4, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        EXPECT_TRUE(d->LbEstrangeira1->Visible());
        EXPECT_EQ(d->LbEstrangeira1->Caption(), QStringLiteral("Liquidado (US$) "));
        EXPECT_FALSE(d->LbEstrangeira2->Visible());
        EXPECT_EQ(d->Q_Resumo->FieldByName(QStringLiteral("VALOR_LIQUIDADO1_E"))->DisplayText(), QStringLiteral("912,75"));
        // The invoice-style payments of the national title stay national.
        EXPECT_EQ(d->Q_Resumo->FieldByName(QStringLiteral("VALOR_LIQUIDADO_N"))->DisplayText(), QStringLiteral("70,00"));
    });
}

class Carteira : public korvel::test::PayablesFixture {
protected:
    double carteiraGravada() { return session->selectValue(QStringLiteral("SELECT NVL(VALOR_CARTEIRA, -1) FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = 2")).AsFloat(); }
    static void abaModalidade(TF_Titulo_Pagar_Detalhe* d)
    {
        d->PageControl1->SetActivePage(d->TabSheet3);
        d->PageControl1Change(d->PageControl1);
    }
    void modalidade(int id, double valor, const char* retorno = nullptr)
    {
        run(QStringLiteral("INSERT INTO KORVEL_FIN.TITULO_PAGAR_MODALIDADE (ID_TITULO_PAGAR_MODALIDADE, SEQUENCIAL_TITULO_PAGAR, DESCRICAO_MODALIDADE,"
                           " VALOR) VALUES (%1, 2, 'Crédito Conta Corrente', %2)").arg(id).arg(valor, 0, 'f', 2));
        if (retorno)
            run(QStringLiteral("INSERT INTO KORVEL_FIN.ITEM_PAGAMENTO_ELETRONICO (ID_ITEM_PAGAMENTO_ELETRONICO, SEQUENCIAL_TITULO_PAGAR,"
                               " ID_TITULO_PAGAR_MODALIDADE, RETORNO) VALUES (%1, 2, %2, '%3')").arg(id + 100).arg(id).arg(QLatin1String(retorno)));
    }
};

TEST_F(Carteira, ThePortfolioValueIsWhatTheModalityRowsLeaveOfTheNetValue)
{
    // A payment of 300 outside any modality row lowers what is left to pay.
    run(QStringLiteral("INSERT INTO KORVEL_FIN.PAGAMENTO_TITULO (ID_PAGAMENTO_TITULO, SEQUENCIAL_TITULO_PAGAR, DATA, VALOR_LIQUIDO, VALOR_BRUTO)"
                       " VALUES (91, 2, TRUNC(SYSDATE) - 1, 300, 300)"));
    double liquido = 0;
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        // The opening itself writes nothing.
        EXPECT_EQ(carteiraGravada(), -1.0);
        abaModalidade(d);
        liquido = d->MainTable->FieldByName(QStringLiteral("VALOR_LIQUIDO"))->AsFloat();
        EXPECT_GT(liquido, 1830.40) << "overdue: fine and late interest";
        EXPECT_NEAR(d->MainTable->FieldByName(QStringLiteral("VALOR_CARTEIRA"))->AsFloat(), liquido - 300, 0.005);
        EXPECT_EQ(d->MainTable->State(), dsEdit);
        EXPECT_TRUE(d->SpeedButton1->Enabled());
        EXPECT_TRUE(d->edtFavorecido->Enabled());
        EXPECT_TRUE(d->btnFavorecido->Enabled());
        // The full history is back after the filtered count.
        EXPECT_FALSE(d->Q_Baixa->SQL().Text().contains(QStringLiteral("id_titulo_pagar_modalidade is null")));
    });
    EXPECT_NEAR(carteiraGravada(), liquido - 300, 0.005);

    // A stored row of 1000 and a rejected one of 200 (which no longer counts): the remainder.
    modalidade(11, 1000);
    modalidade(12, 200, "R");
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        abaModalidade(d);
        EXPECT_NEAR(d->MainTable->FieldByName(QStringLiteral("VALOR_CARTEIRA"))->AsFloat(), liquido - 300 - 1000, 0.005);
        EXPECT_TRUE(d->SpeedButton1->Enabled());
        // With modality rows the payee is theirs.
        EXPECT_FALSE(d->edtFavorecido->Enabled());
        EXPECT_FALSE(d->btnFavorecido->Enabled());
        EXPECT_TRUE(SaveScreenshot(d, foto(QStringLiteral("payables_detail_modality_rows.png"))));
    });
    EXPECT_NEAR(carteiraGravada(), liquido - 1300, 0.005);

    // Rows covering the whole rest: nothing left to add, and never a negative portfolio value.
    modalidade(13, liquido - 1300 + 50);
    trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
        abaModalidade(d);
        EXPECT_FALSE(d->SpeedButton1->Enabled());
        EXPECT_EQ(d->MainTable->FieldByName(QStringLiteral("VALOR_CARTEIRA"))->AsFloat(), 0.0);
    });
    EXPECT_EQ(carteiraGravada(), 0.0);
}

TEST_F(Carteira, ASettledOrAReadOnlyTitleKeepsItsPortfolioValue)
{
    // Title 4 is settled, title 3 is shown read-only (endorsed in company 1).
    for (int chave : {4, 3}) {
        SCOPED_TRACE(chave);
        run(QStringLiteral("UPDATE KORVEL_FIN.TITULO_PAGAR SET VALOR_CARTEIRA = 7 WHERE SEQUENCIAL_TITULO_PAGAR = %1").arg(chave));
        trabalhaNoTitulo(chave, [&](TF_Titulo_Pagar_Detalhe* d, UiScript&) {
            const TDataSetState antes = d->MainTable->State();
            abaModalidade(d);
            EXPECT_EQ(d->MainTable->State(), antes);
        });
        EXPECT_EQ(valor(QStringLiteral("SELECT VALOR_CARTEIRA FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = %1").arg(chave)),
                  QStringLiteral("7"));
    }
}

} // namespace
