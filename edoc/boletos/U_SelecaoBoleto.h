#pragma once
// The selection of the titles to print as boletos: one row per open receivable title with the
// title, its drawee, the beneficiary's account, the bank, the collection kind with its wallet and
// the value of the run's value option. Two designs: the order-linked one (the titles of the
// invoices' orders) and the invoice-linked one (the titles related to the invoices themselves).
// Both carry two switchable blocks: "CRITERIO-00" (titles in key list 10) and "CRITERIO-01"
// (invoices in key list 9), inactive in the design text.
#include "platform/core/datetime.h"

#include <QString>

namespace korvel {
class TQuery;
}

namespace korvel::edoc::boletos {

// The design texts, as the boleto dialog keeps them at creation.
QString SqlBoletoLaser();    // order-linked
QString SqlBoletoAvulso();   // invoice-linked

enum class TCriterioBoleto { Titulos, Notas };   // key list 10 or key list 9

// Puts the design text into the query, switches on the block of the criterion with its ORDER BY
// (invoice then title for the invoices, title alone for the titles) and binds the value option
// and its base date; the caller opens it.
void PreparaSelecaoBoleto(TQuery& query, const QString& desenho, TCriterioBoleto criterio, int opcaoValor,
                          TDateTime dataBase);

} // namespace korvel::edoc::boletos
