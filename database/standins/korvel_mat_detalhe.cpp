// Stand-in of KORVEL_MAT.PKG_NOTA_ENTRADA.VERIFICANOTAREFERENCIADA: whether an invoice's cost
// accounts are restricted by the invoices it refers to.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// Argument: the invoice key. 1 when the invoice refers to other incoming invoices through its
// related documents (their accounts apply); 2 when it refers only to outgoing invoices (the
// stock expense accounts of its items' groups apply); else 0 (no restriction).
Variant verificaNotaReferenciada(Session& session, const std::vector<Variant>& args) {
    if (args.empty() || args[0].IsNull())
        return 0;
    const Variant found = session.selectValue(
        QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS "
                       "WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND NOTA_ENTRADA_RELACIONADA IS NOT NULL"),
        {{QStringLiteral("NOTA"), args[0]}});
    if (found.AsInteger() > 0)
        return 1;
    const Variant saidas = session.selectValue(
        QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS "
                       "WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND NOTA_SAIDA_RELACIONADA IS NOT NULL"),
        {{QStringLiteral("NOTA"), args[0]}});
    return saidas.AsInteger() > 0 ? 2 : 0;
}

} // namespace

// Argument: an accounting account's key. 1 when other accounts hang below it (it is a group,
// not an account that takes entries), else 0.
Variant possuiFilhos(Session& session, const std::vector<Variant>& args) {
    if (args.empty() || args[0].IsNull())
        return 0;
    const Variant filhos = session.selectValue(
        QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.CONTA_CONTABIL WHERE ID_CONTA_CONTABIL_PAI = :CONTA"),
        {{QStringLiteral("CONTA"), args[0]}});
    return filhos.AsInteger() > 0 ? 1 : 0;
}

void registerKorvelMatDetalhe(oracle::Registry& registry) {
    addFunction(registry, QStringLiteral("KORVEL_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS"), possuiFilhos, oracle::ColumnType::Number, 1);
    addFunction(registry, QStringLiteral("KORVEL_MAT.PKG_NOTA_ENTRADA.VERIFICANOTAREFERENCIADA"),
                verificaNotaReferenciada, oracle::ColumnType::Number, 1);
}

} // namespace korvel::database::standins
