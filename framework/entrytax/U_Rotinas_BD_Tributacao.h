#pragma once
// Entry-tax routines of the global-routines unit that the incoming-invoice screens share: the ICMS
// base and value of an invoice item with its shares of the invoice's discount and accessory
// expenses, the rounding adjustment of those shares, the deferral field's enabling and the DIEF
// operation code of a nature of operation. Lookups run on the shared connection "Data_Base";
// their database errors reach the caller.
#include "platform/core/variant.h"

#include <QString>

namespace korvel::ui {
class TControl;
}

namespace U_Rotinas_BD {

using korvel::Variant;

// What a caller fills for CalculaICMSItemEntrada, in this order. Flags are 1 for yes. The three
// outputs point to the caller's own values.
struct DadosICMSItemEntrada {
    double ValorPauta = 0;             // tax-table value, rounded to 2 places; 0 without one
    double ModalidadeICMS = 0;         // 1: the base comes from the tax-table value
    Variant DescontoItem;              // the item's own discount; Null counts as 0
    double PercentualDiferimento = 0;  // ICMS_DIFERIDO
    int Transferencia = 0;             // ICMS transfer (or special regime) with tax situation "090"
    int IgnoraDesconto = 0;            // the discount does not reduce the tax base
    double SequencialItem = 0;         // SEQUENCIAL_ITEM_ENTRADA
    double SequencialNota = 0;         // SEQUENCIAL_NOTA_ENTRADA
    int CalculaValor = 0;              // compute the ICMS value
    int AtualizaBase = 0;              // recompute the base even when the item has one
    double* ValorICMS = nullptr;       // output: the ICMS value
    double* DespesasRateio = nullptr;  // output: the item's share of the invoice's expenses
    double* DescontoRateio = nullptr;  // output: the item's share of the invoice's discount
    int AjustaRateio = 0;              // the highest-value item absorbs the rounding differences
    double TipoTributacao = 0;         // codigo_tipo_tributacao; 1: taxed
    double IPIBase = 0;                // the item's IPI when it adds to the ICMS base, else 0
    double Frete = 0;                  // VALOR_FRETE
    double DespesasNota = 0;           // the invoice's DESPESAS_ACESSORIAS
    double TotalNota = 0;              // the invoice's TOTAL_PRODUTOS plus VALOR_SERVICO
    double ValorMercadoria = 0;        // VALOR_MERCADORIA
    double DescontoNota = 0;           // the invoice's DESCONTOS (0 when not apportioned)
};

// Updates the base, the ICMS value and the two shares; an untaxed item gets rate and reduction 0.
void CalculaICMSItemEntrada(double& Aliquota, double& Reducao, double& Base, const DadosICMSItemEntrada& Dados);

// Adds the invoice's rounding differences to the shares when the item is the invoice's stored
// item of highest value.
void AjustaRateioDescontoDespesa(double& DescontoRateio, double& DespesasRateio, double ValorBruto, double DescontoNota,
                                 double DespesasNota, double SequencialItem, double SequencialNota);

// Enables the deferral edit when the tax situation defers ICMS (Flag -1 looks it up for the code);
// otherwise disables it, sets its field to 0 and greys it.
void HabilitaCampoDiferimento(const QString& Codigo, korvel::ui::TControl* Edit, int Flag);

// The DIEF operation code of a nature of operation among the nature types Tipos (a fixed SQL
// list written by the calling code, such as "'DE','FE'"); Null when there is none.
Variant BuscaOperacaoSTDief(const QString& Tipos, Variant& Resultado, double ValorImposto, const QString& CodigoNatureza);

} // namespace U_Rotinas_BD
