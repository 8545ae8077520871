#pragma once
// The module's own export table, read by name: the browse form prints an invoice through the
// entry point that the configuration value imprime_nota_entrada names.
#include <QString>

class QObject;
namespace korvel::dotmatrix { class TRDprint; }

namespace korvel::framework {

// The argument list every print entry point shares.
using TImprimeNotaEntrada = void (*)(QObject* Owner, dotmatrix::TRDprint* Printer, double SequencialNotaEntrada);

// The export of that exact name (case included) of the object this code is part of, or nullptr
// when it exports no such name.
TImprimeNotaEntrada BuscaImpressaoNotaEntrada(const QString& Nome);

} // namespace korvel::framework
