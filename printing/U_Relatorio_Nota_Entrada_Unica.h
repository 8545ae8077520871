#pragma once
// The single-invoice report: the invoice's number, companies, dates and totals and its materials
// with their average cost at the moment of printing, for a destination company chosen by the
// clerk. It reads the browse form's current invoice record.
#include "framework/print/U_Relatorio_Default.h"

namespace korvel {
class TQuery;
}

namespace korvel::printing {

class TF_Relatorio_Nota_Entrada_Unica : public framework::TF_Relatorio_Default {
    Q_OBJECT
public:
    // NotaEntrada: the browse form's invoice record, positioned on the invoice to print.
    TF_Relatorio_Nota_Entrada_Unica(QObject* owner, TQuery* NotaEntrada);

    QString EmpresaDestino;

    TQuery* Q_Um;            // the one-row set the body prints over
    TQuery* Q_Item_Entrada;  // the invoice's materials
    report::TQRBand* Corpo;
    report::TQRLabel *NotaEntradaID, *EmpresaOrigemID, *EmpresaDestinoID, *DataEntrada, *DataEmissao, *TotalItens,
        *TotalGeral;
    report::TQRSubDetail* Materiais;
    report::TQRDBText *ItemMaterialID, *ItemMaterialNome, *ItemAlmoxID, *ItemQtde, *ItemUnid, *ItemTotal, *ItemCustoMedio;
    report::TQRSubDetail* QRSubDetail1;

    void F_Relatorio_Nota_Entrada_UnicaBeforePrint(report::TQuickRep* Sender, bool& PrintReport);

private:
    TQuery* nota_;
};

} // namespace korvel::printing
