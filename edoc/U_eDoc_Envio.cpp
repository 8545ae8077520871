// The NF-e's states in the database as the send and the resolve settle them: processing, typing
// again and authorised. Each write commits at once; a failure names what was being written.
#include "edoc/U_eDoc.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dispatch.h"

namespace korvel::edoc {

namespace {

void executaBloco(const QString& sql, const std::function<void(TQuery&)>& parametros, const QString& falha)
{
    try {
        TQuery q(nullptr);
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(sql);
        parametros(q);
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw Exception(falha + QLatin1Char('\r') + ui::ExceptionMessage(e));
    }
}

} // namespace

void TF_eDoc::setarSituacaoNFeProcessamento(int id_nota)
{
    executaBloco(QStringLiteral("BEGIN\n"
                                "  UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'P', usuario_transmissao = TRIM(USER)\n"
                                "   WHERE id_nota_fiscal = :id_nota;\n"
                                "  COMMIT;\n"
                                "END;"),
                 [&](TQuery& q) { q.ParamByName(QStringLiteral("id_nota"))->SetAsInteger(id_nota); },
                 QStringLiteral("Problemas ao setar a NFe em processamento"));
}

void TF_eDoc::setarSituacaoNFeDigitacao(int id_nota)
{
    // Only the invoice being settled goes back to typing, never the others.
    executaBloco(QStringLiteral("BEGIN\n"
                                "  UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'D' WHERE id_nota_fiscal = :id_nota;\n"
                                "  COMMIT;\n"
                                "END;"),
                 [&](TQuery& q) { q.ParamByName(QStringLiteral("id_nota"))->SetAsInteger(id_nota); },
                 QStringLiteral("Problemas ao setar a NFe em digitação"));
}

void TF_eDoc::setarSituacaoNFeAutorizada(const TRetornoManager& retorno)
{
    if (retorno.situacao != QLatin1String("A"))
        return;
    executaBloco(QStringLiteral("BEGIN\n"
                                "  UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'A',\n"
                                "         data_autorizacao = TO_DATE(:data_autorizacao, 'dd/MM/YYYY HH24:MI:ss'),\n"
                                "         numero_protocolo = :numero_protocolo\n"
                                "   WHERE id_nota_fiscal = :id_nota;\n"
                                "  COMMIT;\n"
                                "END;"),
                 [&](TQuery& q) {
                     q.ParamByName(QStringLiteral("data_autorizacao"))->SetAsString(retorno.dataAutorizacao);
                     q.ParamByName(QStringLiteral("numero_protocolo"))->SetAsString(retorno.protocolo);
                     q.ParamByName(QStringLiteral("id_nota"))->SetAsFloat(retorno.id_documento);
                 },
                 QStringLiteral("Problemas ao setar a NFe para Autorizada"));
}

} // namespace korvel::edoc
