#pragma once
// Registration of the stand-ins, one function per schema.
#include "platform/oracle/engine.h"

#include <QSet>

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
void registerPkgEntidade(oracle::Registry& registry);
void registerTitulosNotaEntrada(oracle::Registry& registry);
void registerTituloPagarDetalhe(oracle::Registry& registry);
void registerTituloPagarSatelites(oracle::Registry& registry);
void registerEditorItemEntrada(oracle::Registry& registry);
void registerPatrimonioItemEntrada(oracle::Registry& registry);
void registerDistribuicaoItemEntrada(oracle::Registry& registry);
void registerOrdensDocumentosNota(oracle::Registry& registry);
void registerGravacaoImportacaoXml(oracle::Registry& registry);
void registerArquivoTextoNfe(oracle::Registry& registry);
void registerGerenciadorEdoc(oracle::Registry& registry);
void registerBoletosEdoc(oracle::Registry& registry);
void registerCteEdoc(oracle::Registry& registry);
void registerTx2NFe(oracle::Registry& registry);
void registerCupomPdv(oracle::Registry& registry);
void registerCartasFrete(oracle::Registry& registry);
void registerRegeneracaoNfe(oracle::Registry& registry);
void registerServicosFaturamento(oracle::Registry& registry);
void registerPapeisImpressos(oracle::Registry& registry);
// The stand-ins SQL calls per row, as functions of a database server, and their installation there.
void registerServerTwins(oracle::Registry& registry);
void installServerTwins(oracle::Database& db);
// Those of the invoice's screens (called by the two above).
void registerInvoiceServerTwins(oracle::Registry& registry);
void installInvoiceServerTwins(oracle::Database& db);
// Those of the electronic-document manager's views.
void registerEdocServerTwins(oracle::Registry& registry);
void installEdocServerTwins(oracle::Database& db);
// Those of the printed papers, the payables' payment day and the purchase orders' authority.
void registerPaperServerTwins(oracle::Registry& registry);
void installPaperServerTwins(oracle::Database& db);
// Those of the payables' lists (occurrences, the payment receipt, suppliers) and the outside links.
void registerPayableServerTwins(oracle::Registry& registry);
void installPayableServerTwins(oracle::Database& db);

using Binds = std::vector<std::pair<QString, korvel::Variant>>;
// A routine's argument by position; Null past the arguments given.
inline korvel::Variant argumento(const std::vector<korvel::Variant>& args, size_t i) { return i < args.size() ? args[i] : korvel::Variant(); }
// Every row a statement gives, each as its values in column order.
std::vector<std::vector<korvel::Variant>> linhas(oracle::Session& session, const QString& sql, const Binds& binds);

// One registration of the stand-ins: each name gets one body. A second body for a name inside
// the same registration is a fault of the module and stops its start (the first would win silently).
class RegistrationPass {
public:
    RegistrationPass();
    ~RegistrationPass();
    RegistrationPass(const RegistrationPass&) = delete;
    RegistrationPass& operator=(const RegistrationPass&) = delete;
    // Marks the name as given a body; raises when this registration gave it one already.
    static void claim(const QString& name);

private:
    QSet<QString> nomes_;
    QSet<QString>* anterior_;
};

// Adds a routine unless one of that name is registered already, so registering the stand-ins
// again on the same database is harmless.
inline void addFunction(oracle::Registry& registry, const QString& name, oracle::SqlFunction fn,
                        oracle::ColumnType type, int argCount) {
    RegistrationPass::claim(name);
    if (!registry.find(name))
        registry.addFunction(name, std::move(fn), type, argCount);
}
inline void addProcedure(oracle::Registry& registry, const QString& name, oracle::SqlProcedure proc, int argCount) {
    RegistrationPass::claim(name);
    if (!registry.find(name))
        registry.addProcedure(name, std::move(proc), argCount);
}
inline void addPipelined(oracle::Registry& registry, const QString& name, oracle::SqlPipelined fn,
                         std::vector<oracle::ColumnInfo> columns, int argCount) {
    RegistrationPass::claim(name);
    if (!registry.find(name))
        registry.addPipelined(name, std::move(fn), std::move(columns), argCount);
}

} // namespace korvel::database::standins
