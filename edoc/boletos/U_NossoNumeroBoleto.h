#pragma once
// The title's our-number, drawn by the database, and the check of the number range the bank granted
// to the account: a warning while the range runs out, and a refusal once it is exhausted.
#include "platform/core/variant.h"

#include <QString>

namespace korvel::edoc::boletos {

// The range of the bank's (or account's) counter.
struct TFaixaNossoNumero {
    bool Encontrada = false;          // a row with a range end
    QString TipoNumeracao;            // 'B' per bank, 'C' per account
    double NumeroBoleto = 0;          // the last number used
    double NossoNumeroFim = 0;
    double QuantidadeRestaMsg = 0;
    int FlagMensagem = 0;
    QString NomeBanco, NomeConta;
};

TFaixaNossoNumero CarregaFaixaNossoNumero(const Variant& codigoBanco, const Variant& seqNumeroConta);
// The end message ("... acabou!") and the warning ("... está acabando!!") for the next number.
QString MensagemFimFaixa(const TFaixaNossoNumero& faixa, double proximo);
QString MensagemAvisoFaixa(const TFaixaNossoNumero& faixa, double proximo);

// True when the range is exhausted (the next number lies beyond its end). Shows the end message
// from the range's last number on, and the warning within the account's margin when the account
// asks for it. Never raises.
bool VerificaFaixaNossoNumero(const Variant& codigoBanco, const Variant& seqNumeroConta);

// Draws the title's our-number and reads it back (empty when the database left it null). Runs in a
// transaction of its own when none is open and commits only that one; inside the caller's
// transaction the caller commits, and a failure undoes only the drawing.
QString GerarNossoNumero(const Variant& sequencialTituloReceber);

// The boleto run's step: refuses a title whose range is exhausted with the end message (nothing is
// drawn), draws its our-number, then warns as the range check does.
QString AtribuiNossoNumero(const Variant& sequencialTituloReceber, const Variant& codigoBanco,
                           const Variant& seqNumeroConta);

} // namespace korvel::edoc::boletos
