#pragma once
// The invoice detail form: one incoming invoice with its header, items, taxes, freight,
// payables, costs, orders, related documents, attachments and conference. It edits the browse
// form's current invoice row in place; each tab keeps its own dataset keyed by the invoice key.
#include "framework/bases/C_DetailGrid2.h"

namespace korvel {
class TDataSource;
}

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Novo : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Novo(QWidget* owner = nullptr, TDataSource* notaEntrada = nullptr);
    ~TF_Nota_Entrada_Detalhe_Novo() override;

    // The browse form's data source over its invoice query: every header control is bound to it.
    void SetDS_Nota_Entrada(TDataSource* source);
    TDataSource* DS_Nota_Entrada() const { return dsNotaEntrada_; }

private:
    TDataSource* dsNotaEntrada_ = nullptr;
};

// Set by the product-mapping forms once they have written an invoice: the invoice forms are
// being driven without a clerk.
extern bool vNotaImportacaoXML;

extern TF_Nota_Entrada_Detalhe_Novo* F_Nota_Entrada_Detalhe_Novo;

} // namespace korvel::invoices
