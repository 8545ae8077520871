#include "module/U_Impressao_Nota_Entrada.h"

#include "platform/core/exceptions.h"

namespace U_Impressao_Nota_Entrada {

void LayoutIndisponivel(const char* Rotina)
{
    throw korvel::Exception(
        QStringLiteral("O layout de impressão da nota de entrada \"%1\" não está disponível nesta versão do módulo.")
            .arg(QLatin1String(Rotina)));
}

// No layout is part of this version: nothing reaches the printer, the caller gets the refusal.
void ImprimeNotaEntradaDunvale(QObject*, TRDprint*, double) { LayoutIndisponivel("ImprimeNotaEntradaDunvale"); }
void ImprimeNotaEntradaCelvora(QObject*, TRDprint*, double) { LayoutIndisponivel("ImprimeNotaEntradaCelvora"); }
void ImprimeNotaEntradaGandolimPirelva(QObject*, TRDprint*, double) { LayoutIndisponivel("ImprimeNotaEntradaGandolimPirelva"); }
void ImprimeNotaEntradaTrovila(QObject*, TRDprint*, double) { LayoutIndisponivel("ImprimeNotaEntradaTrovila"); }
void ImprimeNotaEntradaTrovilaNovo(QObject*, TRDprint*, double) { LayoutIndisponivel("ImprimeNotaEntradaTrovilaNovo"); }
void ImprimeNotaEntradaSondrel(QObject*, TRDprint*, double) { LayoutIndisponivel("ImprimeNotaEntradaSondrel"); }
void ImprimeNotaEntradaSondrelContinuo(QObject*, TRDprint*, double) { LayoutIndisponivel("ImprimeNotaEntradaSondrelContinuo"); }
void ImprimeNotaEntradaSondrelLostreno(QObject*, TRDprint*, double) { LayoutIndisponivel("ImprimeNotaEntradaSondrelLostreno"); }
void ImprimeNotaEntradaSondrelFarnelo(QObject*, TRDprint*, double) { LayoutIndisponivel("ImprimeNotaEntradaSondrelFarnelo"); }
void ImprimeNotaEntradaSondrelQuimbra(QObject*, TRDprint*, double) { LayoutIndisponivel("ImprimeNotaEntradaSondrelQuimbra"); }
void ImprimeNotaEntradaSondrelVarelda(QObject*, TRDprint*, double) { LayoutIndisponivel("ImprimeNotaEntradaSondrelVarelda"); }
void ImprimeNotaEntradaBrestovaCP(QObject*, TRDprint*, double) { LayoutIndisponivel("ImprimeNotaEntradaBrestovaCP"); }
void ImprimeNotaEntradaCalvesto(QObject*, TRDprint*, double) { LayoutIndisponivel("ImprimeNotaEntradaCalvesto"); }
void ImprimeNotaEntradaFerlupa(QObject*, TRDprint*, double) { LayoutIndisponivel("ImprimeNotaEntradaFerlupa"); }
void ImprimeNotaEntradaJurmelo(QObject*, TRDprint*, double) { LayoutIndisponivel("ImprimeNotaEntradaJurmelo"); }
void ImprimeNotaEntradaMorvane(QObject*, TRDprint*, double) { LayoutIndisponivel("ImprimeNotaEntradaMorvane"); }
void ImprimeNotaEntradaTusquel(QObject*, TRDprint*, double) { LayoutIndisponivel("ImprimeNotaEntradaTusquel"); }
void ImprimeNotaEntradaPelbrano(QObject*, TRDprint*, double) { LayoutIndisponivel("ImprimeNotaEntradaPelbrano"); }

} // namespace U_Impressao_Nota_Entrada
