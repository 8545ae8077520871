#pragma once
// Registration of the stand-ins, one function per schema.
#include "platform/oracle/engine.h"

namespace korvel::database::standins {

void registerKorvel(oracle::Registry& registry);
void registerKorvelFis(oracle::Registry& registry);
void registerKorvelFin(oracle::Registry& registry);
void registerNotaEntrada(oracle::Registry& registry);
void registerKorvelMatDetalhe(oracle::Registry& registry);
void registerImpressaoNotaEntrada(oracle::Registry& registry);
void registerImpressaoCliente(oracle::Registry& registry);
void registerKorvelVenCartao(oracle::Registry& registry);
void registerItensNotaEntrada(oracle::Registry& registry);
void registerTituloPagar(oracle::Registry& registry);
void registerKorvelMonitoramento(oracle::Registry& registry);
void registerPacoteItemEntrada(oracle::Registry& registry);
void registerCustoTituloPagar(oracle::Registry& registry);
void registerFechamentoNota(oracle::Registry& registry);
void registerAcoesNotaEntrada(oracle::Registry& registry);
void registerMde(oracle::Registry& registry);
void registerDeParaItens(oracle::Registry& registry);

// Adds a routine unless one of that name is registered already, so registering twice is harmless.
inline void addFunction(oracle::Registry& registry, const QString& name, oracle::SqlFunction fn,
                        oracle::ColumnType type, int argCount) {
    if (!registry.find(name))
        registry.addFunction(name, std::move(fn), type, argCount);
}
inline void addProcedure(oracle::Registry& registry, const QString& name, oracle::SqlProcedure proc, int argCount) {
    if (!registry.find(name))
        registry.addProcedure(name, std::move(proc), argCount);
}

} // namespace korvel::database::standins
