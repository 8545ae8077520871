#pragma once
// The statements of the NF-e text: per document kind the header query (one row per chosen
// invoice, every field already as the text the record writes) and the item query, and the
// lookup of a chosen invoice for the list of those not generated.
#include <QStringList>

namespace korvel::edoc::nfe_sql {

QStringList Q_NF_EntradaSuprimento();
QStringList Q_NFItem_EntradaSuprimento();
QStringList Q_NF_Cooperados();
QStringList Q_NFItem_Cooperados();
// Key, number, series and counterpart of an incoming invoice (`:SEQUENCIAL_NOTA`).
QStringList SelecaoNotaEntrada();
// The conference copy's rows.
QStringList Q_Relatorio();
QStringList Q_RelatorioItens();
QStringList Q_RelatorioFatura();

} // namespace korvel::edoc::nfe_sql
