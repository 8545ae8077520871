/*
 * Keeps one replaceable display function for the whole program and forwards each warning to it.
 */
#include "boleto/U_MensagemNossoNumero.h"

#include "platform/core/exceptions.h"

namespace korvel {

// Built on first use, so a form may register itself even during static initialisation.
static TExibeMensagemNossoNumero& Exibicao()
{
    static TExibeMensagemNossoNumero exibe;
    return exibe;
}

void DefinirExibicaoMensagemNossoNumero(TExibeMensagemNossoNumero exibe) { Exibicao() = std::move(exibe); }

void MostrarMensagemNossoNumero(const QString& mensagem, const Variant& seqNumeroConta)
{
    if (!Exibicao())
        throw Exception(QStringLiteral("O aviso de término da faixa de nosso número não pode ser exibido: %1")
                            .arg(mensagem));
    Exibicao()(mensagem, seqNumeroConta);
}

} // namespace korvel
