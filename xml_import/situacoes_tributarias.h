#pragma once
// The company's tax situations of the codes an item is saved with, as the saves of the older
// layouts' forms read them. A code is looked up as the company's table holds it ("03") and in
// its three-digit form ("003"): the padded form alone misses the table's codes.
#include <QString>

namespace korvel::xml_import::situacoes {

// IPI: credited when the code's tax type is 1 or the code is unknown.
bool ipiCreditado(const QString& codigo);

struct Icms {
    bool creditado = true;     // tax type 1, or unknown code
    bool substituicao = false; // the code carries ICMS-ST
};
Icms icms(const QString& codigo);

// PIS/COFINS: credited when the code is unknown, or of tax type 1 and not taxed at rate zero.
bool pisCofinsCreditado(const QString& codigo);

} // namespace korvel::xml_import::situacoes
