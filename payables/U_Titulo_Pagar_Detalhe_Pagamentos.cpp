// The payable detail form's advance balance, the titles an advance paid and the advances that
// paid the title, the conversion the title took part in, and the gross amount paid outside the
// payment-modality rows.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/grids.h"

#include <cmath>

namespace korvel::payables {

using namespace korvel::ui;
using comum::controle;

namespace {

// An advance title counts what compensated or refunded it only while it is a live advance with
// a commitment in its cost rows and no trip advance behind it.
const char* const kAdiantamentoValido =
    " T.ORIGEM = 'A' AND NVL(T.SITUACAO_APROVACAO, 'N') <> 'R'"
    " AND NOT EXISTS (SELECT 1 FROM KORVEL_FIN.ADIANTAMENTO_FORNECEDOR AF2, KORVEL_VEN.ADIANTAMENTO_VIAGEM AV"
    "                  WHERE AF2.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND AV.ID_ADIANTAMENTO_FORNECEDOR = AF2.ID_ADIANTAMENTO_FORNECEDOR)";
const char* const kComEmpenho =
    " AND EXISTS (SELECT 1 FROM KORVEL_FIN.CUSTO_TITULO_PAGAR CT, KORVEL_GER.EMPENHO E WHERE CT.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
    "             AND E.CODIGO_EMPENHO = CT.CODIGO_EMPENHO)";
const char* const kComCusto =
    " AND EXISTS (SELECT 1 FROM KORVEL_FIN.CUSTO_TITULO_PAGAR CT WHERE CT.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)";

QString saldoAdiantamento()
{
    const QString valido = QString::fromLatin1(kAdiantamentoValido);
    const QString empenho = QString::fromLatin1(kComEmpenho);
    return QStringLiteral(
               "SELECT /*PRG #4044*/ MAX(T.VALOR) VALOR_ADIANTAMENTO, SUM(NVL(X.COMPENSADO, 0)) T_COMPENSADO, SUM(NVL(X.RESARCIDO, 0)) T_RESARCIDO,"
               "       MAX(T.VALOR) - (SUM(NVL(X.COMPENSADO, 0)) + SUM(NVL(X.RESARCIDO, 0))) SALDO"
               "  FROM KORVEL_FIN.TITULO_PAGAR T JOIN ("
               // Refunds: what the refund receivables of the advance already received.
               " SELECT T.SEQUENCIAL_TITULO_PAGAR CHAVE, 0 COMPENSADO, NVL(TR.VALOR, TR.VALOR_TITULO) - KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(TR.SEQUENCIAL_TITULO_RECEBER) RESARCIDO"
               "   FROM KORVEL_FIN.TITULO_PAGAR T, KORVEL_FIN.ADIANTAMENTO_FORNECEDOR AF, KORVEL_FIN.ADIANTAMENTO_RESARCIMENTO AR, KORVEL_FIN.TITULO_RECEBER TR"
               "  WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR"
               "    AND TR.SEQUENCIAL_TITULO_RECEBER = AR.SEQUENCIAL_TITULO_RECEBER AND") + valido + empenho +
           QStringLiteral(
               " UNION ALL"
               // Compensations through the invoices' due dates.
               " SELECT T.SEQUENCIAL_TITULO_PAGAR, V.VALOR_PAGO, 0 FROM KORVEL_FIN.TITULO_PAGAR T, KORVEL_MAT.VENCIMENTOS_NOTA V"
               "  WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND") + valido + empenho +
           QStringLiteral(
               " UNION ALL"
               // Compensation by the company's advance occurrence: what the due dates did not take.
               " SELECT T.SEQUENCIAL_TITULO_PAGAR, T.VALOR - NVL((SELECT SUM(V.VALOR_PAGO) FROM KORVEL_MAT.VENCIMENTOS_NOTA V"
               "                                                  WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0), 0"
               "   FROM KORVEL_FIN.TITULO_PAGAR T"
               "  WHERE EXISTS (SELECT 1 FROM KORVEL_FIN.HISTORICO_OCORRENCIA H, KORVEL_FIN.PARAMETROS P"
               "                 WHERE H.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND P.CODIGO_EMPRESA = T.CODIGO_EMPRESA"
               "                   AND H.ID_OCORRENCIA_PAGAR = P.OCORRENCIA_ADIANTAMENTO) AND") + valido + QString::fromLatin1(kComCusto) +
           QStringLiteral(
               " UNION ALL"
               // Compensation by the title's own invoice.
               " SELECT T.SEQUENCIAL_TITULO_PAGAR, LEAST(N.VALOR_TOTAL, T.VALOR), 0 FROM KORVEL_FIN.TITULO_PAGAR T, KORVEL_MAT.NOTA_ENTRADA N"
               "  WHERE N.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA"
               "    AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) AND") +
           valido + empenho +
           QStringLiteral(
               " UNION ALL"
               // Titles settled with the advance.
               " SELECT P.SEQUENCIAL_TITULO_ADIANTAMENTO, P.VALOR_PAGO, 0 FROM KORVEL_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P"
               " UNION ALL"
               // The advance itself, while nothing else speaks of it.
               " SELECT T.SEQUENCIAL_TITULO_PAGAR, 0, 0 FROM KORVEL_FIN.TITULO_PAGAR T"
               "  WHERE T.SEQUENCIAL_NOTA_ENTRADA IS NULL"
               "    AND NOT EXISTS (SELECT 1 FROM KORVEL_FIN.ADIANTAMENTO_FORNECEDOR AF, KORVEL_FIN.ADIANTAMENTO_RESARCIMENTO AR"
               "                     WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR AND AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR)"
               "    AND") + valido + empenho +
           QStringLiteral(") X ON X.CHAVE = T.SEQUENCIAL_TITULO_PAGAR WHERE T.SEQUENCIAL_TITULO_PAGAR = :CHAVE GROUP BY T.SEQUENCIAL_TITULO_PAGAR");
}

TDataSource* fonte(QObject* dono, TDataSet* ds)
{
    auto* f = new TDataSource(dono);
    f->SetDataSet(ds);
    return f;
}


TDBGrid* grade(QWidget* pai, const char* nome, TDataSource* f, std::initializer_list<std::pair<const char*, const char*>> colunas)
{
    auto* g = controle<TDBGrid>(pai, QString::fromLatin1(nome), 4, 20, 860, 100);
    g->SetAlign(alClient);
    g->SetReadOnly(true);
    for (const auto& [campo, titulo] : colunas)
        g->AddColumn(QString::fromLatin1(campo), QString::fromUtf8(titulo), 95);
    g->SetDataSource(f);
    return g;
}

QString conversao(bool origem)
{
    return QStringLiteral(
               "SELECT /*PRG #4044*/ T.SEQUENCIAL_TITULO_PAGAR, T.CODIGO_FORNECEDOR, T.DATA_EMISSAO, T.DATA_VENCIMENTO, %1 VALOR,"
               "       T.CODIGO_EMPRESA_LOCAL, T.CODIGO_EMPRESA, T.NUMERO_TITULO, C.SEQUENCIAL_CONVERSAO, C.DATA, E.CODIGO_ESPECIE"
               "  FROM KORVEL_FIN.ITEM_CONVERSAO_PAGAR I"
               "  JOIN KORVEL_FIN.CONVERSAO_TITULO_PAGAR C ON C.SEQUENCIAL_CONVERSAO = I.SEQUENCIAL_CONVERSAO"
               "  JOIN KORVEL_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = I.%2 AND (C.CODIGO_EMPRESA IS NULL OR C.CODIGO_EMPRESA = T.CODIGO_EMPRESA)"
               "  LEFT JOIN KORVEL_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
               " WHERE I.SEQUENCIAL_CONVERSAO = :SEQUENCIAL_CONVERSAO")
               .arg(origem ? QStringLiteral("I.VALOR") : QStringLiteral("T.VALOR"),
                    origem ? QStringLiteral("SEQUENCIAL_TITULO_ORIGEM") : QStringLiteral("SEQUENCIAL_TITULO_DESTINO")) +
           (origem ? QStringLiteral(" ORDER BY T.SEQUENCIAL_TITULO_PAGAR")
                   : QStringLiteral(" GROUP BY T.SEQUENCIAL_TITULO_PAGAR, T.CODIGO_FORNECEDOR, T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.VALOR,"
                                    " T.CODIGO_EMPRESA_LOCAL, T.CODIGO_EMPRESA, T.NUMERO_TITULO, C.SEQUENCIAL_CONVERSAO, C.DATA, E.CODIGO_ESPECIE"
                                    " ORDER BY T.SEQUENCIAL_TITULO_PAGAR"));
}

} // namespace

void TF_Titulo_Pagar_Detalhe::criaPagamentos()
{
    // The advance's balance and its totals panel.
    Q_Total->SQL().SetText(saldoAdiantamento());
    Q_Total->AfterOpen = [this](TDataSet*) { Q_TotalAfterOpen(Q_Total); };
    auto* dsTotal = fonte(this, Q_Total);
    p_Total->SetAlign(alTop);
    int x = 4;
    for (const auto& [legenda, campo] : {std::pair{"Valor Título", "VALOR_ADIANTAMENTO"}, std::pair{"Compensado", "T_COMPENSADO"},
                                         std::pair{"Ressarcido", "T_RESARCIDO"}, std::pair{"Saldo", "SALDO"}}) {
        comum::rotulo(p_Total, QString::fromUtf8(legenda), x, 10, 80);
        auto* t = controle<TDBText>(p_Total, QStringLiteral("DBText") + QString::fromLatin1(campo), x + 82, 13, 110, 16);
        t->SetDataField(QString::fromLatin1(campo));
        t->SetDataSource(dsTotal);
        x += 215;
    }

    // The titles the advance paid.
    Q_TipoBaixa = comum::consultaDoForm(this, "Q_TipoBaixa", QStringLiteral(
        "SELECT /*PRG #4044*/ P.*, F.RAZAO_SOCIAL, T.NUMERO_TITULO, T.DATA_BAIXA FROM KORVEL_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P,"
        " KORVEL_FIN.TITULO_PAGAR T, KORVEL_MAT.FORNECEDOR F WHERE P.SEQUENCIAL_TITULO_ADIANTAMENTO = :CHAVE"
        " AND T.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR AND F.CODIGO_FORNECEDOR = P.CODIGO_FORNECEDOR"
        " ORDER BY P.SEQUENCIAL_TITULO_PAGAR"));
    // The grid's footer: what the advance paid in all, never shown with a sign.
    auto* rodapeTipoBaixa = controle<TPanel>(gbTipoBaixa, QStringLiteral("PanelTotalTipoBaixa"), 0, 100, 860, 22);
    rodapeTipoBaixa->SetAlign(alBottom);
    auto* totalTipoBaixa = comum::rotulo(rodapeTipoBaixa, QString(), 600, 2, 120);
    totalTipoBaixa->setObjectName(QStringLiteral("lblTotalTipoBaixa"));
    Q_TipoBaixa->AfterOpen = [totalTipoBaixa](TDataSet* d) {
        TField* pago = d->FieldByName(QStringLiteral("VALOR_PAGO"));
        pago->SetDisplayFormat(QStringLiteral(",0.00"));
        double soma = 0;
        for (int i = 0; i < d->RecordCount(); ++i)
            soma += d->RowValue(i, pago).AsFloat();
        totalTipoBaixa->SetCaption(korvel::FormatFloat(QStringLiteral(",0.00"), std::fabs(soma)));
    };
    DBGridTipoBaixa = grade(gbTipoBaixa, "DBGridTipoBaixa", fonte(this, Q_TipoBaixa),
                            {{"SEQUENCIAL_TITULO_PAGAR", "Chave"}, {"NUMERO_TITULO", "Número"}, {"RAZAO_SOCIAL", "Fornecedor"},
                             {"DATA_BAIXA", "Data Baixa"}, {"VALOR_PAGO", "Valor Pago"}});
    gbTipoBaixa->AlignControls();
    DBGridTipoBaixa->OnDblClick = [this](QObject* s) { B_ModificaAnexosClick(s); };

    // The advances that paid the title.
    Q_TitulosAdiantamento->SQL().SetText(QStringLiteral(
        "SELECT /*PRG #4044*/ A.SEQUENCIAL_TITULO_PAGAR, A.NUMERO_TITULO, A.VALOR, A.DATA_BAIXA, A.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL, P.VALOR_PAGO,"
        "       (SELECT SUM(P2.VALOR_PAGO) FROM KORVEL_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P2 WHERE P2.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_PAGAR) TOTAL_PAGO"
        "  FROM KORVEL_FIN.PAGAMENTO_TIT_COM_ADIANTAMENTO P"
        "  JOIN KORVEL_FIN.TITULO_PAGAR A ON A.SEQUENCIAL_TITULO_PAGAR = P.SEQUENCIAL_TITULO_ADIANTAMENTO"
        "  LEFT JOIN KORVEL_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = A.CODIGO_FORNECEDOR"
        " WHERE P.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR ORDER BY A.SEQUENCIAL_TITULO_PAGAR"));
    Q_TitulosAdiantamento->AfterOpen = [](TDataSet* d) {
        for (const char* n : {"VALOR", "VALOR_PAGO", "TOTAL_PAGO"})
            d->FieldByName(QString::fromLatin1(n))->SetDisplayFormat(QStringLiteral(",0.00;-,0.00"));
    };
    auto* dsAdiantamentos = fonte(this, Q_TitulosAdiantamento);
    DBGridAdiantamentos = grade(TabSheetAdiantamento, "DBGridAdiantamentos", dsAdiantamentos,
                                {{"SEQUENCIAL_TITULO_PAGAR", "Chave"}, {"NUMERO_TITULO", "Número Título"}, {"VALOR", "Valor Título"},
                                 {"DATA_BAIXA", "Data Baixa"}, {"RAZAO_SOCIAL", "Fornecedor"}, {"VALOR_PAGO", "Valor Pago"}});
    auto* rodape = controle<TPanel>(TabSheetAdiantamento, QStringLiteral("PanelTotalPago"), 0, 300, 880, 26);
    rodape->SetAlign(alBottom);
    comum::rotulo(rodape, QStringLiteral("Total Pago"), 600, 2, 80);
    auto* total = controle<TDBText>(rodape, QStringLiteral("DBTextTotalPago"), 690, 5, 120, 16);
    total->SetDataField(QStringLiteral("TOTAL_PAGO"));
    total->SetDataSource(dsAdiantamentos);
    TabSheetAdiantamento->AlignControls();

    // The conversion.
    Q_ConversaoOrigem = comum::consultaDoForm(this, "Q_ConversaoOrigem", conversao(true));
    Q_ConversaoDestino->SQL().SetText(conversao(false));
    for (TQuery* q : {Q_ConversaoOrigem, Q_ConversaoDestino})
        q->AfterOpen = [](TDataSet* d) { d->FieldByName(QStringLiteral("VALOR"))->SetDisplayFormat(QStringLiteral(",0.00;-,0.00")); };
    auto* origem = controle<TGroupBox>(TabSheetConversao, QStringLiteral("gbOrigem"), 0, 30, 880, 140);
    origem->SetCaption(QStringLiteral("Origem"));
    auto* destino = controle<TGroupBox>(TabSheetConversao, QStringLiteral("gbDestino"), 0, 172, 880, 140);
    destino->SetCaption(QStringLiteral("Destino"));
    const std::initializer_list<std::pair<const char*, const char*>> colunas = {
        {"CODIGO_EMPRESA_LOCAL", "Local"}, {"CODIGO_EMPRESA", "Empresa"}, {"SEQUENCIAL_TITULO_PAGAR", "Chave"}, {"CODIGO_ESPECIE", "Esp"},
        {"NUMERO_TITULO", "Número Título"}, {"DATA_EMISSAO", "Emissão"}, {"DATA_VENCIMENTO", "Vencimento"}, {"VALOR", "Valor"}};
    dbg_Origem = grade(origem, "dbg_Origem", fonte(this, Q_ConversaoOrigem), colunas);
    auto* dsDestino = fonte(this, Q_ConversaoDestino);
    dbg_Destino = grade(destino, "dbg_Destino", dsDestino, colunas);
    origem->AlignControls();
    destino->AlignControls();
    int xc = 4;
    for (const auto& [legenda, campo] : {std::pair{"Conversão", "SEQUENCIAL_CONVERSAO"}, std::pair{"Data", "DATA"}, std::pair{"Valor", "VALOR"}}) {
        comum::rotulo(TabSheetConversao, QString::fromUtf8(legenda), xc, 4, 70);
        auto* t = controle<TDBText>(TabSheetConversao, QStringLiteral("DBTextConversao") + QString::fromLatin1(campo), xc + 72, 7, 110, 16);
        t->SetDataField(QString::fromLatin1(campo));
        t->SetDataSource(dsDestino);
        xc += 200;
    }
    // The title being shown is drawn navy and bold.
    dbg_Origem->OnDrawColumnCell = [this](int linha, TColumn*, TCustomDBGrid::TCellStyle& estilo) {
        estilo.TextColor = CorConversao(Q_ConversaoOrigem, linha);
        estilo.Bold = estilo.TextColor == QColor(Qt::darkBlue);
    };
    dbg_Destino->OnDrawColumnCell = [this](int linha, TColumn*, TCustomDBGrid::TCellStyle& estilo) {
        estilo.TextColor = CorConversao(Q_ConversaoDestino, linha);
        estilo.Bold = estilo.TextColor == QColor(Qt::darkBlue);
    };
}

void TF_Titulo_Pagar_Detalhe::Q_TotalAfterOpen(TDataSet*)
{
    for (const char* n : {"VALOR_ADIANTAMENTO", "T_COMPENSADO", "T_RESARCIDO", "SALDO"})
        Q_Total->FieldByName(QString::fromLatin1(n))->SetDisplayFormat(QStringLiteral("##,###,##0.00"));
}

void TF_Titulo_Pagar_Detalhe::ReabrePagamentos()
{
    const Variant chave = Browse->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
    Q_TipoBaixa->Close();
    Q_TipoBaixa->ParamByName(QStringLiteral("CHAVE"))->SetValue(chave);
    Q_TipoBaixa->Open();
    auto numero = comum::abreConsulta({QStringLiteral("SELECT SEQUENCIAL_CONVERSAO"), QStringLiteral("FROM KORVEL_FIN.ITEM_CONVERSAO_PAGAR"),
                                       QStringLiteral("WHERE SEQUENCIAL_TITULO_ORIGEM = :SEQUENCIAL_TITULO"),
                                       QStringLiteral("OR SEQUENCIAL_TITULO_DESTINO = :SEQUENCIAL_TITULO")},
                                      {{QStringLiteral("SEQUENCIAL_TITULO"), chave}});
    const Variant conversao = numero->IsEmpty() ? Variant(0) : numero->Fields(0)->Value();
    for (TQuery* q : {Q_ConversaoOrigem, Q_ConversaoDestino}) {
        q->Close();
        q->ParamByName(QStringLiteral("SEQUENCIAL_CONVERSAO"))->SetValue(conversao);
        q->Open();
    }
}

QColor TF_Titulo_Pagar_Detalhe::CorConversao(TDataSet* Lista, int Linha) const
{
    // The title being shown stands out among the conversion's titles, on whichever row it is.
    TField* chave = Lista->FindField(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"));
    if (!chave)
        return QColor(Qt::black);
    const Variant v = Lista->RowValue(Linha, chave);
    const bool proprio = !v.IsNull() && v.AsFloat() == Browse->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->AsFloat();
    return proprio ? QColor(Qt::darkBlue) : QColor(Qt::black);
}

double TF_Titulo_Pagar_Detalhe::TotalPagoSemModalidade()
{
    Q_Baixa->Close();
    Q_Baixa->SQL().SetText(QString(sql_baixa).replace(QStringLiteral("/*FILTRO*/"),
                                                      QStringLiteral("AND pagamento_titulo.id_titulo_pagar_modalidade is null")));
    Q_Baixa->ParamByName(QStringLiteral("sequencial"))->SetValue(Browse->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
    Q_Baixa->ParamByName(QStringLiteral("HOJE"))->SetAsDateTime(std::floor(U_Rotinas_BD::RetornaDataServidor()));
    Q_Baixa->Open();
    if (Q_Baixa->IsEmpty())
        return 0;
    double total = 0;
    Q_Baixa->DisableControls();
    for (Q_Baixa->First(); !Q_Baixa->Eof(); Q_Baixa->Next()) {
        const double bruto = Q_Baixa->FieldByName(QStringLiteral("VALOR_BRUTO"))->AsFloat();
        total += Q_Baixa->FieldByName(QStringLiteral("ESTORNO"))->AsInteger() == 0 ? bruto : -bruto;
    }
    Q_Baixa->First();
    Q_Baixa->EnableControls();
    return total;
}

} // namespace korvel::payables
