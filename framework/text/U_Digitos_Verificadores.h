#pragma once
// Check digits of boleto bar codes and typed lines, the modulo-10 and modulo-11 helpers, and the
// check of an electronic-document access key against what was typed on the invoice.
// A character that is not a digit where one is read raises EConvertError, which reaches the caller.
#include "framework/text/U_Utilitarios_Texto.h"

namespace korvel::U_Digitos_Verificadores {

QString CalculaModulo11(const QString& digitos, int pesoMaximo, bool bruto);
void CalculaDVModulo11Peso7(const QString& numero, QString& digito);
int CalculaDigitoVerificador(const QString& digitos, int modulo);
bool ValidaDVCodigoBarras(const QString& codigoBarras);
bool ValidaLinhaDigitavel(const QString& linhaDigitavel);
QString ValidaChaveAcesso(const QString& chaveAcesso, int codigoEstado, const QString& cnpjCpfEmitente,
                          const QString& cnpjCpfAlternativo, int numero, int serie, int modelo,
                          TDateTime dataEmissao, QString& mensagens);

} // namespace korvel::U_Digitos_Verificadores
