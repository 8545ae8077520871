// Stand-ins of what the invoice list's actions and the material receipt call in the database:
// the cancellation of a supply invoice, the authority level of a purchase order and the
// punctuation of a tax number.
#include "database/standins/standins.h"

#include "platform/oracle/engine.h"
#include "platform/oracle/errors.h"

namespace korvel::database::standins {

namespace {

using korvel::Variant;
using oracle::Session;
using BindsAcao = std::vector<std::pair<QString, Variant>>;

Variant argAcao(const std::vector<Variant>& args, size_t i) { return i < args.size() ? args[i] : Variant(); }

// Cancels the invoice: its status becomes 'C', the status it had is kept as the previous one.
// An invoice that does not exist is an error, so a cancel of a wrong key is never reported done.
void cancelaNotaSuprimentos(Session& session, std::vector<Variant>& args)
{
    const Variant nota = argAcao(args, 0);
    const int linhas = nota.IsNull() ? 0
        : session.execute(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET SITUACAO_ANTERIOR = SITUACAO, SITUACAO = 'C' "
                                         "WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA AND NVL(SITUACAO, 'A') <> 'C'"),
                          BindsAcao{{QStringLiteral("NOTA"), nota}});
    if (linhas == 0 && session.selectValue(QStringLiteral("SELECT COUNT(*) FROM KORVEL_MAT.NOTA_ENTRADA "
                                                          "WHERE SEQUENCIAL_NOTA_ENTRADA = :NOTA"),
                                           BindsAcao{{QStringLiteral("NOTA"), nota}})
                              .AsInteger() == 0)
        oracle::raiseOra(20001, QStringLiteral("Nota de entrada %1 não encontrada para cancelamento.")
                                    .arg(nota.IsNull() ? QString() : nota.AsString()));
}

Variant alcadaOrdem(Session& session, const std::vector<Variant>& args, const char* coluna)
{
    return session.selectValue(QStringLiteral("SELECT %1 FROM KORVEL_MAT.ORDEM_COMPRA_ALCADA "
                                              "WHERE ANO_ORDEM_COMPRA = :ANO AND NUMERO_ORDEM_COMPRA = :NUMERO")
                                   .arg(QLatin1String(coluna)),
                               BindsAcao{{QStringLiteral("ANO"), argAcao(args, 0)}, {QStringLiteral("NUMERO"), argAcao(args, 1)}});
}

// Authority type of a purchase order: 'E' special, 'N' normal, Null when it has none.
Variant tipoAlcada(Session& session, const std::vector<Variant>& args) { return alcadaOrdem(session, args, "TIPO_ALCADA"); }
Variant sequencialAlcada(Session& session, const std::vector<Variant>& args) { return alcadaOrdem(session, args, "SEQUENCIAL_ALCADA"); }

// A tax number with its punctuation: 14 digits as a company's, 11 as a person's; anything else as it is.
Variant formataCnpj(Session&, const std::vector<Variant>& args)
{
    const Variant v = argAcao(args, 0);
    if (v.IsNull())
        return Variant();
    const QString d = v.AsString().trimmed();
    if (d.size() == 14)
        return QStringLiteral("%1.%2.%3/%4-%5").arg(d.mid(0, 2), d.mid(2, 3), d.mid(5, 3), d.mid(8, 4), d.mid(12, 2));
    if (d.size() == 11)
        return QStringLiteral("%1.%2.%3-%4").arg(d.mid(0, 3), d.mid(3, 3), d.mid(6, 3), d.mid(9, 2));
    return d;
}

} // namespace

void registerAcoesNotaEntrada(oracle::Registry& registry)
{
    using oracle::ColumnType;
    addProcedure(registry, QStringLiteral("KORVEL_MAT.PKG_NOTA_ENTRADA.CANCELA_NOTA_SUPRIMENTOS"), cancelaNotaSuprimentos, 1);
    addFunction(registry, QStringLiteral("KORVEL.FORMATA_CNPJ"), formataCnpj, ColumnType::Text, 1);
    addFunction(registry, QStringLiteral("KORVEL_MAT.TIPO_ALCADA"), tipoAlcada, ColumnType::Text, 2);
    addFunction(registry, QStringLiteral("KORVEL_MAT.SEQUENCIAL_ALCADA"), sequencialAlcada, ColumnType::Number, 2);
}

} // namespace korvel::database::standins
