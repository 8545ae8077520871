// Registration of every stand-in with the engine.
#include "database/database.h"
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

#include <QSet>

#include <stdexcept>

namespace korvel::database {

namespace standins {

namespace {
// The names the registration under way has given a body; null outside a registration.
thread_local QSet<QString>* registrados = nullptr;
} // namespace

// The outer pass's pointer is saved before being replaced, so passes can nest, each with its own
// set of names. The thread-local pointer aims at a member of this object, so the pass must stay at
// the same address while it is active.
RegistrationPass::RegistrationPass() : anterior_(registrados) { registrados = &nomes_; }
// Puts back the outer pass's set, or null for the outermost, also when an exception unwinds the
// scope. Nested passes must therefore end in reverse order.
RegistrationPass::~RegistrationPass() { registrados = anterior_; }

void RegistrationPass::claim(const QString& name)
{
    // With no pass active on this thread, nothing is recorded and repeated names are accepted.
    if (!registrados)
        return;
    // Upper case makes names differing only in case collide: "Korvel.Parcela" and "KORVEL.PARCELA"
    // count as one.
    const QString nome = name.toUpper();
    // Tested before inserting, because QSet::insert accepts a duplicate silently.
    if (registrados->contains(nome))
        throw std::logic_error(("Rotina registrada duas vezes: " + nome).toStdString());
    registrados->insert(nome);
}

} // namespace standins

void registerStandIns(oracle::Database& db) {
    oracle::Registry& registry = db.registry();
    // Must precede the first registration and live until the last, so that names are compared
    // across all groups.
    standins::RegistrationPass pass;
    standins::registerKorvel(registry);
    standins::registerKorvelFis(registry);
    standins::registerKorvelFin(registry);
    standins::registerNotaEntrada(registry);
    standins::registerKorvelMatDetalhe(registry);
    standins::registerImpressaoNotaEntrada(registry);
    standins::registerImpressaoCliente(registry);
    standins::registerKorvelVenCartao(registry);
    standins::registerItensNotaEntrada(registry);
    standins::registerTituloPagar(registry);
    standins::registerKorvelMonitoramento(registry);
    standins::registerPacoteItemEntrada(registry);
    standins::registerCustoTituloPagar(registry);
    standins::registerFechamentoNota(registry);
    standins::registerAcoesNotaEntrada(registry);
    standins::registerMde(registry);
    standins::registerPkgEntidade(registry);
    standins::registerTitulosNotaEntrada(registry);
    standins::registerTituloPagarDetalhe(registry);
    standins::registerTituloPagarSatelites(registry);
    standins::registerEditorItemEntrada(registry);
    standins::registerPatrimonioItemEntrada(registry);
    standins::registerDistribuicaoItemEntrada(registry);
    standins::registerOrdensDocumentosNota(registry);
    standins::registerGravacaoImportacaoXml(registry);
    standins::registerArquivoTextoNfe(registry);
    standins::registerGerenciadorEdoc(registry);
    // VALOR_ATUALIZADO reaches VALOR_ABERTO through SQL, a name this group does not register
    // itself.
    standins::registerBoletosEdoc(registry);
    standins::registerCteEdoc(registry);
    standins::registerTx2NFe(registry);
    standins::registerCupomPdv(registry);
    standins::registerCartasFrete(registry);
    standins::registerRegeneracaoNfe(registry);
    standins::registerServicosFaturamento(registry);
    standins::registerPapeisImpressos(registry);
    // Last: the twins name functions registered above.
    standins::registerServerTwins(registry);
}

} // namespace korvel::database
