/*
 * Sets up a queue e-mail with its recipient entity in place and keeps that entity's tags in the
 * order added, looked up by placeholder.
 */
#include "integrations/U_Notificacoes.h"

namespace U_Notificacoes {

TNotificacoes::TNotificacoes()
    : Entidade(std::make_shared<TEntidade>())
{
}

bool TEntidade::adicionarTag(const std::shared_ptr<TTag>& tag)
{
    ListaTags.emplace_back(tag->variavel.AsString(), tag);
    return true;
}

bool TEntidade::adicionarTag(const korvel::Variant& variavel, const korvel::Variant& valor)
{
    auto tag = std::make_shared<TTag>();
    tag->variavel = variavel;
    tag->valor = valor;
    return adicionarTag(tag);
}

TTag* TEntidade::tag(const QString& variavel) const
{
    // When a placeholder was added twice, the first one added is found.
    for (const auto& [nome, t] : ListaTags)
        if (nome.compare(variavel, Qt::CaseInsensitive) == 0)
            return t.get();
    return nullptr;
}

} // namespace U_Notificacoes
