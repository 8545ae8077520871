#pragma once
// The average cost per stock unit of an item the oldest product-mapping import has just written:
// the item's value net of the taxes the company recovers, summed along the chain of complement
// invoices and spread over the stock quantity of the first invoice that carries the material;
// the item's DIFAL before it is valued and the asset's depreciation base after.
#include "invoices/valores_decimais.h"

#include <memory>

namespace korvel {
class TDataSet;
class TQuery;
} // namespace korvel

namespace korvel::invoices::custo_importacao {

// A value before and after the change being valued.
struct Par {
    Valor anterior, novo;
    bool mudou() const { return anterior != novo; }
};

// The three queries of the chain walk: the invoices that complement one (parameters empresa,
// sequencial_nota_entrada, devolucao, cli_for), the invoice one complements (the same), and the
// items of an invoice carrying a material (sequencial_nota_entrada, codigo_material).
struct Cadeia {
    TQuery* complementar = nullptr;
    TQuery* origem = nullptr;
    TQuery* itens = nullptr;
};

// The chain queries with their usual statements, owned by the caller.
struct CadeiaPadrao {
    CadeiaPadrao();
    ~CadeiaPadrao();
    Cadeia cadeia() const { return {complementar.get(), origem.get(), itens.get()}; }
    std::unique_ptr<TQuery> complementar, origem, itens;
};

// What the import hands over for one item.
struct Entrada {
    TDataSet* nota = nullptr; // the invoice header just written
    TDataSet* item = nullptr; // the item row, in edit or insert state
    Cadeia cadeia;
    int manterFormaDifal = 0;   // 1: the item's DIFAL form is used as it is
    int liberaBaseDifal = 0;    // the item's DIFAL base typed by hand
    int controlePatrimonial = 0; // 1: the invoice's category controls assets
    Par valorUnitario, quantidade, baseCiap;
    // Recorded by CalculaCustoMedioUnitarioItem.
    Par custoMedio;
};

// x cut to two decimals, the hundredths absorbing the binary representation error.
double TruncaValorCentavos(double x);

// The value of one item row of the chain net of recoverable taxes; sets the chain quantity.
Valor CalculaValorItemCustoMedio(Entrada& e, TDataSet* linha, Valor& quantidadeCadeia);

// The item's DIFAL form, value and base.
void CalculaDifalCustoMedio(Entrada& e, TDataSet* linha);

// The asset's depreciation base: the cost less the CIAP credit, unless nothing it depends on
// changed.
void CalculaBaseDepreciacaoBem(Entrada& e, TDataSet* linha);

// Recomputes VALOR_UNITARIO of the item row.
void CalculaCustoMedioUnitarioItem(Entrada& e);

} // namespace korvel::invoices::custo_importacao
