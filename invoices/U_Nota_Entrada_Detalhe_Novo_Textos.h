/*
 * Gives the code that includes it one shared set of QString constants for captions, questions and
 * warnings; being inline, they have a single definition however many source files include them.
 */
#pragma once
// The invoice detail form's own messages and captions, translated by its language table.
#include <QString>

namespace korvel::invoices::detalhe_txt {
inline const QString Caption = QStringLiteral("Detalhes Nota Entrada");
// The ampersand marks the letter that becomes the keyboard accelerator. The Menu variants below
// carry the same words without it, so a change of wording has to be made in both.
inline const QString FecharNota = QStringLiteral("&Fechar Nota");
inline const QString ReabrirNota = QStringLiteral("&Reabrir Nota");
inline const QString MenuFecharNota = QStringLiteral("Fechar Nota");
inline const QString MenuReabrirNota = QStringLiteral("Reabrir Nota");
inline const QString RegraFinanceira = QStringLiteral("Atenção! Para continuar escolha a Regra Financeira na aba Dados!");
inline const QString Solicitante = QStringLiteral("Informe o solicitante da ordem de compra!");
// Ends in a question, so it needs a dialog that offers a choice, as does Divergencias;
// RegraFinanceira and Solicitante just tell the clerk what to fill in.
inline const QString SomaInvoices = QStringLiteral("A soma das despesas por Invoices deverá ser igual ao Valor total da Nota! Deseja continuar?");
inline const QString Divergencias = QStringLiteral("Ainda possue(m) divergência(s) para esta nota. Deseja realmente sair?");
inline const QString ContaContabil = QStringLiteral("Conta Contábil");
inline const QString Empenho = QStringLiteral("Empenho");
inline const QString ComissaoCompra = QStringLiteral("Fechamento Comissão Compra");
inline const QString FreteCompra = QStringLiteral("Fechamento Frete Compra");
inline const QString TitulosPagar = QStringLiteral(" Títulos a Pagar ");
inline const QString IcmsIpi = QStringLiteral("ICMS/IPI/PIS/COFINS/ISS");
inline const QString Iva = QStringLiteral("IVA");
} // namespace korvel::invoices::detalhe_txt
