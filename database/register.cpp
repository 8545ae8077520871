// Registration of every stand-in with the engine.
#include "database/database.h"
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database {

void registerStandIns(oracle::Database& db) {
    oracle::Registry& registry = db.registry();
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
    standins::registerDeParaItens(registry);
    standins::registerGravacaoImportacaoXml(registry);
    standins::registerArquivoTextoNfe(registry);
    standins::registerGerenciadorEdoc(registry);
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
