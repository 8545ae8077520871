#pragma once
// The payment-date dialog of the payables list and the payment receipts it holds: one receipt per
// creditor of the selected titles, in the layout the configuration names.
#include "framework/forms/C_Filter.h"

namespace korvel {
class TDataSet;
class TQuery;
}
namespace korvel::report {
class TppReport;
class TQRLabel;
}
namespace korvel::ui {
class TcxDateEdit;
}

namespace korvel::payables {

class TF_Titulo_Pagar_DataPagamento : public framework::TFilter {
    Q_OBJECT
public:
    explicit TF_Titulo_Pagar_DataPagamento(QWidget* owner = nullptr);

    ui::TcxDateEdit* data_pagamento;
    QString v_lista_valor_liquidado = QStringLiteral("N");
    double v_valor_titulo = 0;

    TQuery* Q_Empresa_Report;
    TQuery* Q_Firma;
    TQuery* Q_Recibo;
    TQuery* Q_Pagamento;
    TQuery* Q_HistoricoPagamento;
    TQuery* Q_FormaPagamento;
    TQuery* Q_Recibo_layoutA;

    report::TppReport* ppReport1 = nullptr;    // layout B
    report::TppReport* ppReport2 = nullptr;    // layout C
    report::TppReport* ppReport3 = nullptr;    // layout D
    report::TppReport* ppReport4 = nullptr;    // layout A
    report::TppReport* ppReport5 = nullptr;    // layout E
    report::TppReport* ppRLayout_F = nullptr;  // layout F

    void FormCreate(QObject* Sender);
    void B_OKClick(QObject* Sender);
    void Q_ReciboBeforeOpen(TDataSet* DataSet);
    void Q_FormaPagamentoBeforeOpen(TDataSet* DataSet);
    // Opens the net amount paid of one creditor's listed titles; returns it.
    double AbrePagamento(const Variant& Credor);
    // The phrase of layouts C and D for one creditor: total, final or partial payment, and
    // v_valor_titulo with what the date's payments paid.
    QString FraseHistorico(const Variant& Credor);
    // The date given when it lies from 01/01/1970 to ten years ahead, else null.
    Variant DataValida() const;

private:
    report::TppReport* criaRecibo(const QString& nome, char layout);
    report::TppReport* criaLayoutA();
};

// The amount written out in Portuguese words.
QString ValorPorExtenso(double Valor);

} // namespace korvel::payables
