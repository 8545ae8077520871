/*
 * Declares one print routine per layout, all with the same signature: an owner object, the printer
 * to write to and the sequence number of the invoice. A caller can thus choose a layout through a
 * single function-pointer type. QObject and TRDprint are only forward-declared, which is enough to
 * pass their pointers; code that uses the printer itself must include its full definition.
 */
#pragma once
// The per-customer layouts behind the print entry points: each prints one incoming invoice on a
// customer's pre-printed continuous form; every layout of the print entry points is carried.

class QObject;
namespace korvel::dotmatrix { class TRDprint; }

namespace U_Impressao_Nota_Entrada {

using korvel::dotmatrix::TRDprint;

// The invoice is named by its number alone, carried as a double, which holds whole numbers exactly
// up to 9007199254740992.
void ImprimeNotaEntradaDunvale(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaCelvora(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaGandolimPirelva(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaTrovila(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaTrovilaNovo(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
// The Sondrel layouts are separate functions, and nothing here chooses between them: the caller
// must call the right variant.
void ImprimeNotaEntradaSondrel(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaSondrelContinuo(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaSondrelLostreno(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaSondrelFarnelo(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaSondrelQuimbra(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaSondrelVarelda(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaBrestovaCP(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaCalvesto(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaFerlupa(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaJurmelo(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaMorvane(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaTusquel(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaPelbrano(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);

} // namespace U_Impressao_Nota_Entrada
