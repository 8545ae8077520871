#pragma once
// The column groups and expressions the statements of every document kind share.
#include <QString>
#include <QStringList>

namespace korvel::edoc::nfe_sql {

// Identification and issuer columns of an incoming invoice NE, its access key by the letter; and
// the same read from an outgoing invoice NS, issued as an exit.
QStringList colunasIdentificacao(const QString& letraChave);
QStringList colunasIdentificacaoSaida();
// The totals of an incoming invoice NE, with the kind's IPI total; and those of an outgoing one NS.
QStringList colunasTotais(const QString& ipi);
QStringList colunasTotaisSaida();
// The freight mode and carrier columns of a document whose freight lies in the record `frete` and
// whose counterpart (client or supplier) is `parte`: a carrier named without a tax number
// (`semCgc`) stands for the counterpart (freight "F") or for the company (freight "C").
// `aposIsento` is what the exempt registration's DECODE writes after its comma.
QStringList colunasTransportador(const QString& frete, const QString& parte, const QString& semCgc, const QString& aposIsento);
// The net and gross weights of the record `registro` as an exit writes them.
QStringList colunasPesoSaida(const QString& registro);
// The item's tax columns over an item T with the common tax columns; the invoice's ICMS base
// expression decides whether the item's base is kept.
QStringList colunasImpostosDevolucao(const QString& baseNota, const QString& qBCProd, const QString& qBCProdCofins);
// The tags every item query derives from its codes, over an inner query named X.
QStringList colunasTags();
// A situation code as the records write it, or the default.
QString cst(const QString& coluna, const char* padrao);
// The phone rule over a text expression.
QString telefone(const QString& expressao);
// An amount in the Brazilian form.
QString brasileiro(const QString& expressao);

} // namespace korvel::edoc::nfe_sql
