/*
 * Passes each incoming-invoice print call on to the routine of the same name in
 * U_Impressao_Matricial, with the three arguments unchanged and in the same order. Nothing is
 * checked, kept or caught on the way, so an error raised while printing reaches the caller as it
 * is. A layout's name therefore has to agree in the header, here and in U_Impressao_Matricial.
 */
#include "module/U_Impressao_Nota_Entrada.h"

#include "printing/U_Impressao_Matricial.h"

namespace U_Impressao_Nota_Entrada {

// The namespace in front of the call is essential: without it the name would resolve to this
// function itself and recurse without end. The short names o, p and k are the header's Owner,
// Printer and SequencialNotaEntrada.
void ImprimeNotaEntradaSondrel(QObject* o, TRDprint* p, double k) { U_Impressao_Matricial::ImprimeNotaEntradaSondrel(o, p, k); }
void ImprimeNotaEntradaSondrelLostreno(QObject* o, TRDprint* p, double k) { U_Impressao_Matricial::ImprimeNotaEntradaSondrelLostreno(o, p, k); }
void ImprimeNotaEntradaSondrelQuimbra(QObject* o, TRDprint* p, double k) { U_Impressao_Matricial::ImprimeNotaEntradaSondrelQuimbra(o, p, k); }
void ImprimeNotaEntradaGandolimPirelva(QObject* o, TRDprint* p, double k) { U_Impressao_Matricial::ImprimeNotaEntradaGandolimPirelva(o, p, k); }
void ImprimeNotaEntradaSondrelContinuo(QObject* o, TRDprint* p, double k) { U_Impressao_Matricial::ImprimeNotaEntradaSondrelContinuo(o, p, k); }
void ImprimeNotaEntradaSondrelFarnelo(QObject* o, TRDprint* p, double k) { U_Impressao_Matricial::ImprimeNotaEntradaSondrelFarnelo(o, p, k); }
void ImprimeNotaEntradaSondrelVarelda(QObject* o, TRDprint* p, double k) { U_Impressao_Matricial::ImprimeNotaEntradaSondrelVarelda(o, p, k); }

void ImprimeNotaEntradaDunvale(QObject* o, TRDprint* p, double k) { U_Impressao_Matricial::ImprimeNotaEntradaDunvale(o, p, k); }
void ImprimeNotaEntradaCelvora(QObject* o, TRDprint* p, double k) { U_Impressao_Matricial::ImprimeNotaEntradaCelvora(o, p, k); }
void ImprimeNotaEntradaBrestovaCP(QObject* o, TRDprint* p, double k) { U_Impressao_Matricial::ImprimeNotaEntradaBrestovaCP(o, p, k); }
void ImprimeNotaEntradaTusquel(QObject* o, TRDprint* p, double k) { U_Impressao_Matricial::ImprimeNotaEntradaTusquel(o, p, k); }
void ImprimeNotaEntradaCalvesto(QObject* o, TRDprint* p, double k) { U_Impressao_Matricial::ImprimeNotaEntradaCalvesto(o, p, k); }
void ImprimeNotaEntradaJurmelo(QObject* o, TRDprint* p, double k) { U_Impressao_Matricial::ImprimeNotaEntradaJurmelo(o, p, k); }
void ImprimeNotaEntradaFerlupa(QObject* o, TRDprint* p, double k) { U_Impressao_Matricial::ImprimeNotaEntradaFerlupa(o, p, k); }
void ImprimeNotaEntradaMorvane(QObject* o, TRDprint* p, double k) { U_Impressao_Matricial::ImprimeNotaEntradaMorvane(o, p, k); }
void ImprimeNotaEntradaTrovila(QObject* o, TRDprint* p, double k) { U_Impressao_Matricial::ImprimeNotaEntradaTrovila(o, p, k); }
// This forwards to a layout of its own, apart from ImprimeNotaEntradaTrovila. As all the
// signatures are alike, a forwarder pointed at the wrong layout would still compile.
void ImprimeNotaEntradaTrovilaNovo(QObject* o, TRDprint* p, double k) { U_Impressao_Matricial::ImprimeNotaEntradaTrovilaNovo(o, p, k); }
void ImprimeNotaEntradaPelbrano(QObject* o, TRDprint* p, double k) { U_Impressao_Matricial::ImprimeNotaEntradaPelbrano(o, p, k); }

} // namespace U_Impressao_Nota_Entrada
