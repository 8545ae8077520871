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
QStringList Q_NF_DevolucaoSaida();
QStringList Q_NFItem_DevolucaoSaida();
QStringList Q_NF_ReferenciadasDevSaida();
QStringList Q_NF_DevolucaoEntrada();
QStringList Q_NFItem_DevolucaoEntrada();
QStringList Q_NF_ReferenciadasDevEntrada();
QStringList Q_NF_Faturamento();
QStringList Q_NFItem_Faturamento();
// The bill of a sales invoice (`:SEQUENCIAL_NOTA`, `:NFAT` the number its text writes).
QStringList Q_Titulo();
QStringList SelecaoNotaSaidaCliente();
QStringList Q_NF_Avulsa();
QStringList Q_NFItem_Avulsa();
QStringList Q_NF_ReferenciadasAvulsa();
QStringList Q_NF_FaturamentoEntrada();
QStringList Q_NFItem_FaturamentoEntrada();
// A cattle entry's producer invoices total and its settlement's payments (`:SEQUENCIAL_NOTA`).
QStringList Q_TotalNFP();
QStringList Q_NPR();
// The invoice's additional observations (`:SEQUENCIAL_NOTA`, `:TIPO`).
QStringList Q_infCpl();
// Key, number, series and counterpart of an incoming invoice (`:SEQUENCIAL_NOTA`): its supplier
// or entity, or for a client's return its client.
QStringList SelecaoNotaEntrada();
QStringList SelecaoNotaEntradaCliente();
QStringList SelecaoNotaSaidaFornecedor();
// The substitute taxpayer's registration of the NF-e row `:ID_NOTA_FISCAL`; commits.
QStringList AtualizaInscricaoSubstituto();
// The conference copy's rows.
QStringList Q_Relatorio();
QStringList Q_RelatorioItens();
QStringList Q_RelatorioFatura();

} // namespace korvel::edoc::nfe_sql
