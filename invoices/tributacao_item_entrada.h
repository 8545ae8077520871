#pragma once
// The tax-code checks an item shares between the item editor and the detail form's posting:
// the "liberado" boxes of the typed tax values, the ICMS, IPI and PIS/COFINS tax codes with the
// enabling of their rate and value edits, the entry CFOP, the PIS/COFINS credit type and base of
// a CFOP, the natural-person check; the ICMS relief split and the DIFAL form, base and value.
// Database errors reach the caller.
#include "invoices/valores_decimais.h"
#include "platform/core/variant.h"

#include <QString>

namespace korvel::ui {
class TControl;
}

namespace korvel::framework::consultas {
class ConsultasMantidas;
}

namespace korvel::invoices {

namespace detalhe {
using framework::consultas::ConsultasMantidas;
}

using ui::TControl;

// The edits are data-aware edits bound to the item's fields (their fields are read and zeroed);
// a box may be absent (nullptr): then nothing is done for it.
bool HabilitaCampoLiberado(TControl* EditValor, TControl* Liberado);
bool HabilitaCampoValorLiberado(TControl* EditBase, TControl* EditAliquota, TControl* EditValor, TControl* Liberado);

// The code lookups of these checks run on `consultas` when given, where a refresh of the items
// reads each code once (ConsultasMantidas::abreFixa); else on queries of their own.
bool ValidaSituacaoTributariaICMS(const QString& CST, bool Valida, TControl* EditAliquota, double Transferencia,
                                  TControl* EditValor, TControl* Liberado, const QString& Categoria, double RegimeEspecial,
                                  detalhe::ConsultasMantidas* consultas = nullptr);
bool ValidaSituacaoTributariaIPI(const QString& CST, bool Valida, TControl* EditAliquota, TControl* EditValor, TControl* Liberado,
                                 detalhe::ConsultasMantidas* consultas = nullptr);
bool ValidaSituacaoTributariaPisCofins(const QString& CST, bool Valida, TControl* EditAliquotaPis, TControl* EditValorPis,
                                       TControl* EditAliquotaCofins, TControl* EditValorCofins, TControl* LiberadoPis,
                                       TControl* LiberadoCofins, detalhe::ConsultasMantidas* consultas = nullptr);

bool ValidaCFOPEntrada(const Variant& CFOP, detalhe::ConsultasMantidas* consultas = nullptr);
// Descricao is a data-aware display bound to DESCRICAO_TIPO_CREDITO / DESCRICAO_BASE_CREDITO.
bool ValidaTipoCreditoCFOP(TControl* Descricao, const Variant& CFOP, const Variant& Codigo, detalhe::ConsultasMantidas* consultas = nullptr);
bool ValidaBaseCreditoCFOP(TControl* Descricao, const Variant& CFOP, const Variant& Codigo, detalhe::ConsultasMantidas* consultas = nullptr);
bool ValidaSituacaoPisCofinsPessoaFisica(const QString& CST, const Variant& CodigoFornecedor, detalhe::ConsultasMantidas* consultas = nullptr);

// ICMS due on the relieved base and the relieved amount, both to cents (halves to even).
void CalculaICMSDesonerado(Valor& ICMSDevido, Valor& ValorDesonerado, const Valor& Base, const Valor& Aliquota,
                           const Valor& AliquotaDesoneracao);

// A rate that a value is divided "por dentro" by (1 - rate / 100): 100 or more is refused with
// an error message naming what it is and a silent stop.
void ValidaAliquotaPorDentro(const Valor& Aliquota, const QString& Descricao);

// The DIFAL lookups run on `consultas` when given (prepared once there, read afresh each time),
// else on queries of their own.
QString RetornaFormaCalculoDifal(const QString& CST, const QString& UfOrigem, const QString& UfDestino, const Variant& Fornecedor,
                                 const Variant& Material, const Variant& Categoria, const Variant& Natureza,
                                 const Variant& Enquadramento, const Variant& Classificacao, const Variant& CFOP,
                                 TDateTime DataEntrada, detalhe::ConsultasMantidas* consultas = nullptr);
Valor CalculaDiferencialAliquota(const Valor& AliquotaInterna, const Valor& AliquotaOrigem);
Valor CalculaBaseDiferencialAliquota(const QString& Forma, const Valor& ValorMercadoria, const Valor& Diferencial,
                                     const Valor& AliquotaOrigem, const Valor& AliquotaInterna, int BaseLiberada,
                                     const Valor& BaseDigitada, detalhe::ConsultasMantidas* consultas = nullptr);
Valor CalculaValorDiferencialAliquota(const QString& Forma, const Valor& ValorMercadoria, const Valor& Diferencial,
                                      const Valor& AliquotaOrigem, const Valor& AliquotaInterna, const Valor& Base,
                                      detalhe::ConsultasMantidas* consultas = nullptr);
void CalculaDifalItem(const QString& Forma, Valor& ValorDifal, Valor& BaseDifal, const Valor& ValorMercadoria,
                      const Valor& Diferencial, const Valor& AliquotaOrigem, const Valor& AliquotaInterna, int BaseLiberada,
                      const Valor& BaseDigitada, detalhe::ConsultasMantidas* consultas = nullptr);

} // namespace korvel::invoices
