#pragma once
// The material receipt of an incoming invoice: its items with the quantity invoiced and the
// quantity checked, the purchase orders it delivered, and who authorized, bought and received.
// The caller opens the four queries for the invoice and names the receiving user.
#include "framework/print/U_Relatorio_Default.h"

namespace korvel {
class TQuery;
}

namespace korvel::printing {

class TF_Relatorio_Recibo_Nota : public framework::TF_Relatorio_Default {
    Q_OBJECT
public:
    explicit TF_Relatorio_Recibo_Nota(QObject* owner = nullptr);

    TQuery* Q_Recibo;
    TQuery* Q_Ordem_Compra;
    TQuery* Q_Executor;
    TQuery* Q_Autorizante;
    report::TQRBand* QRBand1;   // column header, on every page
    report::TQRLabel* QRLabel9;  // purchase orders
    report::TQRLabel* QRLabel20; // authorizers
    report::TQRLabel* QRLabel21; // executors
    report::TQRLabel* QRLabel22; // receiving user
    report::TQRBand* QRBand3;   // one line per item

    void QRBand1BeforePrint(report::TQRBand* Sender, bool& PrintBand);
};

extern TF_Relatorio_Recibo_Nota* F_Relatorio_Recibo_Nota;

// What the caller does before printing: clears the four lists, reopens the queries for the
// invoice (in this order: receipt, orders, executors, authorizers) and names the receiver.
void PreparaReciboNota(TF_Relatorio_Recibo_Nota* recibo, double SequencialNotaEntrada, const QString& Receptor);

} // namespace korvel::printing
