// The reclassification web hook of the invoice detail form, run by the save inside its
// transaction, before the commit.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"

#include "framework/core/U_Rotinas_BD.h"
#include "integrations/Webhooks.API.Reclassificacao.h"
#include "platform/data/query.h"
#include "platform/ui/dispatch.h"

#include <memory>

namespace korvel::invoices {

// Answers whether the note has at least one composite item that counts for reclassification. A row
// must pass every join and EXISTS test below, so one whose material lacks a product, for instance,
// is left out. COUNT(*) without GROUP BY yields one row even when nothing matches, which is why
// the result is read without an empty test.
bool TF_Nota_Entrada_Detalhe_Novo::possuiItemComposto(double sequencialNotaEntrada)
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT COUNT(*) QUANTIDADE"));
    q.SQL().Add(QStringLiteral("  FROM KORVEL_MAT.ITEM_ENTRADA_COMPOSTO i, KORVEL_MAT.ITEM_ENTRADA ie"));
    q.SQL().Add(QStringLiteral(" WHERE ie.SEQUENCIAL_ITEM_ENTRADA = i.SEQUENCIAL_ITEM_ENTRADA"));
    q.SQL().Add(QStringLiteral("   AND i.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"));
    q.SQL().Add(QStringLiteral("   AND EXISTS (SELECT 1 FROM KORVEL_MAT.MATERIAL m WHERE m.CODIGO_MATERIAL = i.CODIGO_MATERIAL)"));
    q.SQL().Add(QStringLiteral("   AND EXISTS (SELECT 1 FROM KORVEL_VEN.PRODUTO p WHERE p.CODIGO_MATERIAL = i.CODIGO_MATERIAL)"));
    q.SQL().Add(QStringLiteral("   AND EXISTS (SELECT 1 FROM KORVEL_MAT.MATERIAL m WHERE m.CODIGO_MATERIAL = ie.CODIGO_MATERIAL)"));
    q.SQL().Add(QStringLiteral("   AND EXISTS (SELECT 1 FROM KORVEL_VEN.PRODUTO p WHERE p.CODIGO_MATERIAL = ie.CODIGO_MATERIAL)"));
    q.SQL().Add(QStringLiteral("   AND EXISTS (SELECT 1 FROM KORVEL_MAT.CONTA_CORRENTE_ESTOQUE ce WHERE ce.SEQUENCIAL_MATERIAL = i.SEQUENCIAL_ESTOQUE)"));
    q.SQL().Add(QStringLiteral("   AND EXISTS (SELECT 1 FROM KORVEL_MAT.MATERIAL m, KORVEL_FIS.TIPO_ITEM_EFD t"));
    q.SQL().Add(QStringLiteral("                WHERE m.CODIGO_MATERIAL = i.CODIGO_MATERIAL AND t.ID_TIPO_ITEM_EFD = m.ID_TIPO_ITEM_EFD)"));
    q.ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetAsFloat(sequencialNotaEntrada);
    q.Open();
    return q.FieldByName(QStringLiteral("QUANTIDADE"))->AsInteger() > 0;
}

void TF_Nota_Entrada_Detalhe_Novo::enviaWebHookReclassificacao(bool exclusao)
{
    if (exclusao)
        return;
    using Webhooks::API::Reclassificacao::TReclassificacao;
    try {
        if (!U_Rotinas_BD::IntegracaoApiAtiva(QString::fromLatin1(Webhooks::API::Reclassificacao::kApiWebhooks),
                                              QString::fromLatin1(Webhooks::API::Reclassificacao::kRecursoReclassificacao)))
            return;
        if (Tipo_Operacao != QLatin1String("I") && Tipo_Operacao != QLatin1String("D"))
            return;
        if (EnviaWebHooks != QLatin1String("S"))
            return;
        TField* chave = MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
        if (!possuiItemComposto(chave->AsFloat()))
            return;
        auto reclassificacao = std::make_unique<TReclassificacao>(nullptr);
        // The reply is plain text: OK means success and any other text becomes the message of the
        // exception. That exit comes before the two resets below, so the hook stays armed for the
        // next attempt.
        const QString resultado = reclassificacao->Post_Reclassificacao(chave->AsString(), Tipo_Operacao,
                                                                        QStringLiteral("NF"), QStringLiteral("N"));
        if (resultado != QLatin1String("OK"))
            throw Exception(resultado);
        // Told once: a later save of the same invoice, whose verification arms the hook again,
        // has no close or reopen of its own to tell.
        EnviaWebHooks = QStringLiteral("N");
        Tipo_Operacao = QStringLiteral("N");
    } catch (const std::exception& e) {
        // Failures of the queries above are reported with this same prefix, not just those of the
        // post.
        throw Exception(QStringLiteral("Erro ao comunicar com o WebHooks ") + ui::ExceptionMessage(e));
    }
}

} // namespace korvel::invoices
