// The print entry points: each hands the host's owner component, its dot-matrix printer and the
// invoice's key to its layout routine, unchanged, and lets whatever the routine raises reach the
// caller. Built into the shared library itself so that they stay in its export table.
#include "module/U_Impressao_Nota_Entrada.h"
#include "module/U_Modulo.h"

// Gives the host one C-named function per invoice layout, with the same three arguments
// throughout, so the host chooses a layout by name alone. A call starts the module first, then
// runs the layout routine, and returns when that routine does. With extern "C" the names go into
// the export table unmangled, so two functions here cannot share a name, and nothing checks the
// argument types when the host resolves one. The default visibility keeps them exported even in a
// build that hides symbols by default.
#define KORVEL_EXPORT extern "C" __attribute__((visibility("default")))

using korvel::dotmatrix::TRDprint;
using namespace U_Impressao_Nota_Entrada;

// InicializaModulo comes before the layout routine because a print may be the host's first call
// into the library. It runs again on later prints, so it must stay harmless once the module has
// started. If it raises, the layout routine is not reached.
KORVEL_EXPORT void ex_ImpressaoNotaEntradaDunvale(QObject* owner, TRDprint* printer, double chave) { U_Modulo::InicializaModulo(); ImprimeNotaEntradaDunvale(owner, printer, chave); }
KORVEL_EXPORT void ex_imprime_nota_entrada_celvora(QObject* owner, TRDprint* printer, double chave) { U_Modulo::InicializaModulo(); ImprimeNotaEntradaCelvora(owner, printer, chave); }
KORVEL_EXPORT void ex_ImpressaoNotaEntradaGandolimPirelva(QObject* owner, TRDprint* printer, double chave) { U_Modulo::InicializaModulo(); ImprimeNotaEntradaGandolimPirelva(owner, printer, chave); }
KORVEL_EXPORT void ex_imprime_nota_entrada_trovila(QObject* owner, TRDprint* printer, double chave) { U_Modulo::InicializaModulo(); ImprimeNotaEntradaTrovila(owner, printer, chave); }
KORVEL_EXPORT void ex_ImprimeNotaEntradaTrovilaNovo(QObject* owner, TRDprint* printer, double chave) { U_Modulo::InicializaModulo(); ImprimeNotaEntradaTrovilaNovo(owner, printer, chave); }
// This layout and its variants below take identical arguments, so a wrong name in the host still
// resolves and runs, only with another layout. A new variant needs its own export line, with the
// start-up call in front.
KORVEL_EXPORT void ex_imprime_nota_entrada_sondrel(QObject* owner, TRDprint* printer, double chave) { U_Modulo::InicializaModulo(); ImprimeNotaEntradaSondrel(owner, printer, chave); }
KORVEL_EXPORT void ex_imprime_nota_entrada_sondrel_continuo(QObject* owner, TRDprint* printer, double chave) { U_Modulo::InicializaModulo(); ImprimeNotaEntradaSondrelContinuo(owner, printer, chave); }
KORVEL_EXPORT void ex_imprime_nota_entrada_sondrel_lostreno(QObject* owner, TRDprint* printer, double chave) { U_Modulo::InicializaModulo(); ImprimeNotaEntradaSondrelLostreno(owner, printer, chave); }
KORVEL_EXPORT void ex_imprime_nota_entrada_sondrel_farnelo(QObject* owner, TRDprint* printer, double chave) { U_Modulo::InicializaModulo(); ImprimeNotaEntradaSondrelFarnelo(owner, printer, chave); }
KORVEL_EXPORT void ex_imprime_nota_entrada_sondrel_quimbra(QObject* owner, TRDprint* printer, double chave) { U_Modulo::InicializaModulo(); ImprimeNotaEntradaSondrelQuimbra(owner, printer, chave); }
KORVEL_EXPORT void ex_imprime_nota_entrada_sondrel_varelda(QObject* owner, TRDprint* printer, double chave) { U_Modulo::InicializaModulo(); ImprimeNotaEntradaSondrelVarelda(owner, printer, chave); }
// The lower-case spelling below calls this function, not the layout routine, so the start-up call
// and any change made here serve both names.
KORVEL_EXPORT void ex_imprime_nota_entrada_brestovaCP(QObject* owner, TRDprint* printer, double chave) { U_Modulo::InicializaModulo(); ImprimeNotaEntradaBrestovaCP(owner, printer, chave); }
// The enterprise system's list of exports spells this one in lower case: a host may call either.
KORVEL_EXPORT void ex_imprime_nota_entrada_brestovacp(QObject* owner, TRDprint* printer, double chave) { ex_imprime_nota_entrada_brestovaCP(owner, printer, chave); }
KORVEL_EXPORT void ex_imprime_nota_entrada_calvesto(QObject* owner, TRDprint* printer, double chave) { U_Modulo::InicializaModulo(); ImprimeNotaEntradaCalvesto(owner, printer, chave); }
KORVEL_EXPORT void ex_imprime_nota_entrada_ferlupa(QObject* owner, TRDprint* printer, double chave) { U_Modulo::InicializaModulo(); ImprimeNotaEntradaFerlupa(owner, printer, chave); }
KORVEL_EXPORT void ex_ImprimeNotaEntradaJurmelo(QObject* owner, TRDprint* printer, double chave) { U_Modulo::InicializaModulo(); ImprimeNotaEntradaJurmelo(owner, printer, chave); }
KORVEL_EXPORT void ex_imprime_nota_entrada_morvane(QObject* owner, TRDprint* printer, double chave) { U_Modulo::InicializaModulo(); ImprimeNotaEntradaMorvane(owner, printer, chave); }
KORVEL_EXPORT void ex_imprime_nota_entrada_tusquel(QObject* owner, TRDprint* printer, double chave) { U_Modulo::InicializaModulo(); ImprimeNotaEntradaTusquel(owner, printer, chave); }
KORVEL_EXPORT void ex_imprime_nota_entrada_pelbrano(QObject* owner, TRDprint* printer, double chave) { U_Modulo::InicializaModulo(); ImprimeNotaEntradaPelbrano(owner, printer, chave); }
