#pragma once
// The warning shown when an account's our-number range runs out. The next-our-number routine calls
// MostrarMensagemNossoNumero; the warning form installs itself as the one that shows it.
#include "platform/core/variant.h"

#include <QString>
#include <functional>

namespace korvel {

// Caption and fixed text of the warning form.
inline const QString kCaptionMensagemNossoNumero = QStringLiteral("Limite da Faixa de Nosso Número atingido ...");
inline const QString kObservacaoMensagemNossoNumero = QStringLiteral(
    "Observação: Caso não deseje visualizar esta mensagem até que se atualize \n"
    "a Faixa de números válidos, acesse o cadastro de Contas Correntes \n"
    "e desmarque a opção de \"Exibir aviso de término da faixa\".");

// Shows the message modally for the account (SeqNumeroConta) and returns when the clerk closes it.
using TExibeMensagemNossoNumero = std::function<void(const QString& mensagem, const Variant& seqNumeroConta)>;

// The form registers how it is shown; an empty function removes it.
void DefinirExibicaoMensagemNossoNumero(TExibeMensagemNossoNumero exibe);
// Raises when no form is installed, so the warning is never lost in silence.
void MostrarMensagemNossoNumero(const QString& mensagem, const Variant& seqNumeroConta);

} // namespace korvel
