// Stand-in of the entity package's contact lookups: KORVEL_VEN.PKG_ENTIDADE.TELEFONE_ENTIDADE, an
// entity's telephone (of a kind, or its main one when the kind is null).
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

// The register keeps one telephone per entity, so every kind answers with it.
Variant telefoneEntidade(Session& session, const std::vector<Variant>& args) {
    if (args.empty() || args[0].IsNull())
        return Variant();
    return session.selectValue(QStringLiteral("SELECT MAX(FONE) FROM KORVEL_VEN.ENTIDADE WHERE ID_ENTIDADE = :ID"),
                               {{QStringLiteral("ID"), args[0]}});
}

} // namespace

void registerPkgEntidade(oracle::Registry& registry) {
    addFunction(registry, QStringLiteral("KORVEL_VEN.PKG_ENTIDADE.TELEFONE_ENTIDADE"), telefoneEntidade, oracle::ColumnType::Text, 2);
}

} // namespace korvel::database::standins
