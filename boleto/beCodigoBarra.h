#pragma once
// The 44-digit bar code of a boleto, its typed line and interleaved 2 of 5 picture, the due-date
// factor and the check-digit routines that the bar code and the bank rules share.
// A character that is not a digit in a check-digit routine raises EConvertError.
#include "platform/core/datetime.h"

#include <QImage>
#include <QString>

namespace korvel {

class TbeCobCodBar {
public:
    QString Codigo;

    // The five groups of the typed line, 54 characters for a 44-digit code.
    QString LinhaDigitavel() const;
    // The symbol: narrow element 1 pixel, wide 3, 50 pixels high; width 0 when the code is not digits.
    QImage Imagem() const;
    // The element string (0 narrow, 1 wide, bars and spaces alternating), or "Erro".
    QString CodificarI25() const;
};

QString Modulo10(const QString& digitos);
QString Modulo11(const QString& digitos, int pesoMaximo, bool bruto);
QString Modulo11Safra(const QString& digitos, int pesoMaximo, bool bruto);
QString Modulo10Rural(const QString& digitos);

// Days from 1997-10-07, restarting at 1000 on 2025-02-22. A due date before the base date (an
// unset one included) has no factor and raises.
QString CalcularFatorVencimento(TDateTime dataVencimento);

} // namespace korvel
