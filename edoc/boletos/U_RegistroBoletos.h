#pragma once
// The titles handed to the boleto registration service: each title without an our-number gets one
// drawn first, and a title whose number cannot be drawn is reported and left out, so no title
// reaches the service without its number.
#include "platform/core/variant.h"

#include <QList>
#include <QString>

namespace korvel {
class TDataSet;
class TQuery;
}
namespace korvel::ui {
class TRichEdit;
}

namespace korvel::edoc::boletos {

struct TNossoNumeroNaoGerado {
    Variant SequencialTituloReceber;
    QString NumeroTitulo;
    QString Erro;
};

// The remittance kind of the titles' default account ("SM" when it has none): "PM" and "PA" go
// through the registration service, the others through the boleto printing.
QString RetornaTipoRemessaPlugBoleto(const Variant& seqContaCorrenteDefault);

// A title's our-number is missing when it is null, blank or ".".
bool NossoNumeroAusente(const Variant& numeroTituloBanco);

// Draws the our-number of the title (its own transaction); on failure returns false with the
// database's message in erro, and the title keeps no number.
bool gerarNossoNumeroTitulo(const Variant& sequencialTituloReceber, QString& erro);

// Draws the number of every title of the open dataset that lacks one; the titles whose number
// could not be drawn, with their errors.
QList<TNossoNumeroNaoGerado> GeraNossoNumerosRegistro(TDataSet& titulos);

// The registration of the titles of the dataset (reopened after the drawing): the titles still
// without a number are written to the log in red and filtered out, the rest are sent.
void RegistraBoletosPlugBoleto(TQuery& titulos, TDataSet& observacao, ui::TRichEdit* log);

} // namespace korvel::edoc::boletos
