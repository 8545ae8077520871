#pragma once
// The entry-tax rules: the automatic entry-tax switch and the lookups of the best ICMS, IPI and
// PIS/COFINS rule for an item, by priority level (the most specific valid rule wins). They read
// only; each runs one statement on the shared connection.
#include "platform/core/variant.h"

#include <QString>
#include <vector>

namespace korvel::invoices {

// The chosen rule's columns in the lookup's order (element 0 the rule's identifier), or the
// single element 0 when no rule matches.
using TRetornaRegra = std::vector<Variant>;

// True only when the configuration row exists and holds a start date.
bool VerificaImpostoEntradaAuto();
// The start date (a null column reads as the date 0); Null without a configuration row.
Variant RetornaInicioImpostoEntradaAuto();
// The mode is in force for a document entered on that day (the start day counts).
bool ImpostoEntradaAutoVigente(TDateTime Data_entrada);

// A database error is raised with the text the callers show ("Ocorreu um erro ao buscar as
// Regras de ... desse produto: " and the error); only "no row" is "no rule".
TRetornaRegra BuscaRegraImpostoICMS(qint64 sequencial_categoria_entrada, const QString& uf_origem, const QString& uf_destino,
                                    qint64 natureza_estabelecimento, qint64 enquadramento_estabelecimento,
                                    qint64 id_classificacao_fiscal, TDateTime Data_entrada);
TRetornaRegra BuscaRegraImpostoIPI(qint64 sequencial_categoria_entrada, qint64 id_classificacao_fiscal, qint64 id_entidade,
                                   TDateTime Data_entrada);
TRetornaRegra BuscaRegraImpostoPisCofins(qint64 sequencial_categoria_entrada, qint64 id_classificacao_fiscal,
                                         qint64 enquadramento_estabelecimento, qint64 id_entidade, TDateTime Data_entrada);

// Element 0 greater than 0.
bool RegraEncontrada(const TRetornaRegra& regra);

} // namespace korvel::invoices
