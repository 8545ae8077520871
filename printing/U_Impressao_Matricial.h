#pragma once
// The dot-matrix print routines of incoming invoices: each prints one invoice on a customer's
// pre-printed continuous form through the caller's printer component and marks it as printed.
// Arguments: the owner of the routine's queries, the printer component and the invoice key.
class QObject;
namespace korvel::dotmatrix { class TRDprint; }

namespace U_Impressao_Matricial {

using korvel::dotmatrix::TRDprint;

// One page per invoice, with the amount in words and up to three duplicates; the invoices of
// companies 4 and 5 go to their plants' forms.
void ImprimeNotaEntradaSondrel(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
// The two plant forms: duplicates two per line, no amount in words, a stub at the foot.
void ImprimeNotaEntradaSondrelLostreno(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaSondrelQuimbra(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);

// Forms that take any number of items: the running total is carried to the next page, whose
// header is printed again.
void ImprimeNotaEntradaGandolimPirelva(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaSondrelContinuo(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaSondrelFarnelo(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaSondrelVarelda(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);

// The supplier-register forms: a single page whose duplicates flow along the lines, and a
// goods-and-services form over as many pages as needed, shown in the preview first.
void ImprimeNotaEntradaDunvale(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaCelvora(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
// A single page numbered, on the first print, from the company's invoice series; and a single
// page whose mark follows the company's sales parameters.
void ImprimeNotaEntradaBrestovaCP(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaTusquel(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);

// One single-page form with two sets of positions; company 3's invoices go to its own form.
void ImprimeNotaEntradaCalvesto(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaJurmelo(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);

// One single-page form with two sets of positions: the client and the fall-back carrier of the
// owner's current invoice record (its published Q_Nota_Entrada), shown in the preview first.
void ImprimeNotaEntradaFerlupa(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
void ImprimeNotaEntradaMorvane(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);

// The company's own numbered forms, reached from the invoice list: the client (or the rural
// property chosen for the print) of the owner's current invoice record; the first print gives
// the invoice the next number of its company's series. Long invoices carry the running total.
void ImprimeNotaEntradaTrovila(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
// The same form with the item's IPI rate and value.
void ImprimeNotaEntradaTrovilaNovo(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);
// The client-block form of 166 columns, which asks for the printer on every print.
void ImprimeNotaEntradaPelbrano(QObject* Owner, TRDprint* Printer, double SequencialNotaEntrada);

} // namespace U_Impressao_Matricial
