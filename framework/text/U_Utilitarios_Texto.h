#pragma once
// Pure text, number, date and encoding routines shared by every screen and by the boleto engine.
// Texts are UTF-16 strings; positions are 1-based, as everywhere in the module.
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>

namespace korvel {

// The platform's conversion error: a text that should hold a number does not.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// StrToInt with the platform's error: blanks around the digits are refused, like the original.
int StrToInt(const QString& text);
// The value of one digit character; anything else raises EConvertError.
int DigitoValor(QChar c);

namespace U_Utilitarios_Texto {

// Texts.
QString SoNumeros(const QString& texto);
QString RepeteCaractere(QChar caractere, int quantidade);
QString RemoveEspacosDireita(const QString& texto);
QString RemoveEspacosEsquerda(const QString& texto);
QString RemoveEspacos(const QString& texto);
QString PreencheEspacosEsquerda(const QString& texto, int largura);
QString PreencheZerosEsquerda(const QString& texto, int largura);
QString TrocaCaractere(const QString& texto, QChar antigo, QChar novo);
QString ApagaTrecho(const QString& texto, int posicao, int quantidade);
QString RemoveAcentos(const QString& texto);
void SeparaTexto(const QString& texto, const QString& delimitadores, QStringList& partes);
QString RetornaNomeMes(int mes);

// Numbers, dates and variants.
QString FormataNumero15(const QString& texto);
double ConverteTextoNumero(const QString& texto, double padrao);
double ArredondaValor(int casasDecimais, double valor);

struct TDataHoraDecomposta {
    std::uint16_t Ano = 0;
    std::uint16_t Mes = 0;
    std::uint16_t Dia = 0;
    std::uint16_t Hora = 0;
    std::uint16_t Minuto = 0;
    std::uint16_t Segundo = 0;
    std::uint16_t Milissegundo = 0;
};
void DecompoeDataHora(TDataHoraDecomposta& partes, TDateTime dataHora);
void NvlVariant(const Variant& valor, const Variant& padrao, Variant& resultado);
void IfThenVariant(const Variant& condicao, const Variant& seVerdadeiro, const Variant& seFalso, Variant& resultado);

// Hashing and encoding; each character counts as one byte (its low eight bits).
using TSHA1Digest = std::array<std::uint8_t, 20>;
void CalculaSHA1(const QString& texto, TSHA1Digest& digest);
void SHA1Hex(const TSHA1Digest& digest, QString& texto);
void CodificaBase64(const QString& texto, QString& resultado);

// The scrambler's fixed key: the installation's setting CHAVE_CODIFICA_TEXTO (environment or
// korvel.ini); none is built in, so its absence raises an error naming it. Kept out of logs and messages.
QString ChaveCodificaTexto();
// "E" scrambles, "D" unscrambles; any other action gives an empty result.
void CodificaTexto(const QString& acao, const QString& texto, const QString& chaveExtra, QString& resultado);

} // namespace U_Utilitarios_Texto
} // namespace korvel
