// Stand-ins of KORVEL_FIS.PKG_CTE that the manager's CT-e views call: the descriptions of a CT-e's
// state and emission mode, and the undoing of a CT-e's billing (from a trip or from a romaneio).
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"
#include "platform/oracle/errors.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;

Variant descricaoSituacao(Session&, const std::vector<Variant>& args)
{
    const Variant s = argumento(args, 0);
    if (s.IsNull())
        return Variant();
    const QString c = s.AsString().trimmed().toUpper();
    if (c == QLatin1String("D"))
        return Variant(QStringLiteral("Digitação"));
    if (c == QLatin1String("P"))
        return Variant(QStringLiteral("Processamento"));
    if (c == QLatin1String("A"))
        return Variant(QStringLiteral("Autorizada"));
    if (c == QLatin1String("C"))
        return Variant(QStringLiteral("Cancelada"));
    if (c == QLatin1String("G"))
        return Variant(QStringLiteral("Denegada"));
    return Variant(QStringLiteral("Desconhecida"));
}

Variant descricaoFormaEmissao(Session&, const std::vector<Variant>& args)
{
    const Variant f = argumento(args, 0);
    if (f.IsNull())
        return Variant();
    switch (f.AsInteger()) {
    case 1: return Variant(QStringLiteral("Normal"));
    case 5: return Variant(QStringLiteral("FS-DA"));
    case 7: return Variant(QStringLiteral("SVC-RS"));
    case 8: return Variant(QStringLiteral("SVC-SP"));
    default: return Variant(QStringLiteral("Desconhecida"));
    }
}

// The billing of a CT-e in typing is undone: the CT-e with all its rows goes, and the trip and its
// orders forget it. A CT-e out of typing, or one a freight letter was paid on, is refused.
void desfaturar(Session& session, const Variant& idCte)
{
    const Binds id{{QStringLiteral("ID"), idCte}};
    const auto cte = linhas(session, QStringLiteral("SELECT SITUACAO, NUMERO_DOCUMENTO FROM KORVEL_FIS.CTE WHERE ID_CTE = :ID"), id);
    if (cte.empty())
        oracle::raiseOra(20101, QStringLiteral("CT-e não encontrado"));
    const QString numero = cte[0][1].AsString();
    if (cte[0][0].AsString() != QLatin1String("D"))
        oracle::raiseOra(20102, QStringLiteral("O CT-e ") + numero + QStringLiteral(" não está em digitação"));
    session.execute(QStringLiteral("UPDATE KORVEL_FIS.CTE_VIAGEM_PEDIDO SET ID_CTE = NULL WHERE ID_CTE = :ID"), id);
    session.execute(QStringLiteral("UPDATE KORVEL_FIS.CTE_VIAGEM SET ID_CTE = NULL WHERE ID_CTE = :ID"), id);
    for (const char* tabela : {"CTE_DOCUMENTO", "CTE_SERVICO_COMPONENTE", "CTE_CARGA", "CTE_SEGURO", "CTE_DOCUMENTO_ANTERIOR",
                               "CTE_VALE_PEDAGIO", "CTE_VEICULO", "CTE_MOTORISTA", "CTE_OBSERVACAO"})
        session.execute(QStringLiteral("DELETE FROM KORVEL_FIS.") + QLatin1String(tabela) + QStringLiteral(" WHERE ID_CTE = :ID"), id);
    session.execute(QStringLiteral("DELETE FROM KORVEL_FIS.CTE_COMPLEMENTO_COMPONENTE WHERE ID_CTE_COMPLEMENTO IN"
                                   " (SELECT ID_CTE_COMPLEMENTO FROM KORVEL_FIS.CTE_COMPLEMENTO WHERE ID_CTE = :ID)"),
                    id);
    session.execute(QStringLiteral("DELETE FROM KORVEL_FIS.CTE_COMPLEMENTO WHERE ID_CTE = :ID"), id);
    // The freight letter is money already paid: checked last, so a refusal comes after the
    // other rows were touched and only the caller's rollback keeps them.
    if (session.selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIS.CTE_CARTA_FRETE WHERE ID_CTE = :ID"), id).AsInteger() > 0)
        oracle::raiseOra(20103, QStringLiteral("O CT-e ") + numero + QStringLiteral(" possui carta frete e não pode ser desfaturado"));
    session.execute(QStringLiteral("DELETE FROM KORVEL_FIS.CTE WHERE ID_CTE = :ID"), id);
}

// (p_id_viagem, p_id_cte)
void desfaturarCte(Session& session, std::vector<Variant>& args) { desfaturar(session, argumento(args, 1)); }

// (p_sequencial_romaneio, p_id_cte)
void desfaturarCteRomaneio(Session& session, std::vector<Variant>& args) { desfaturar(session, argumento(args, 1)); }

} // namespace

void registerCteEdoc(oracle::Registry& registry)
{
    using oracle::ColumnType;
    addFunction(registry, QStringLiteral("KORVEL_FIS.PKG_CTE.DESCRICAO_SITUACAO"), descricaoSituacao, ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL_FIS.PKG_CTE.DESCRICAO_FORMA_EMISSAO"), descricaoFormaEmissao, ColumnType::Text, 1);
    addProcedure(registry, QStringLiteral("KORVEL_FIS.PKG_CTE.DESFATURAR_CTE"), desfaturarCte, 2);
    addProcedure(registry, QStringLiteral("KORVEL_FIS.PKG_CTE.DESFATURAR_CTE_ROMANEIO"), desfaturarCteRomaneio, 2);
}

} // namespace korvel::database::standins
