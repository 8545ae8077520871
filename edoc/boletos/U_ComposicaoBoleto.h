#pragma once
// A receivable title composed as a slip of the boleto engine: the title's row of the selection
// query, the beneficiary's company, the account's agency data and the bank's (or account's)
// observation text give the slip its parties, bank rules, wallet, discounts, interest and
// instruction lines; the engine then gives the bar code and the typed line.
#include "boleto/beTitulo.h"
#include "edoc/boletos/U_LinhaBoleto.h"

#include <QString>
#include <QStringList>
#include <array>

namespace korvel::edoc::boletos {

// What the boleto run holds for all its titles.
struct TParametrosComposicao {
    QString Metodo_Faturamento;        // KORVEL.CONFIG_KORVEL.CALCULO_FATURAMENTO
    QString Calculo_Mora;
    Variant Banco_Correspondente;      // the title's correspondent bank, Null when none
    int OpcaoValor = 0;                // 0 the title's value, 1 open value, 2 updated value
    Variant DescontoAbatimentoBoleto;  // parameters' DESCONTO_ABATIMENTO_BOLETO
    bool TemParametrosFinanceiro = false;
    Variant ImprimeComprovanteEntrega; // financial parameters' IMPRIME_COMPROVANTE_ENTREGA
    // The direct laser print: one beneficiary-code rule for every bank, no protest line in the
    // local company's lines, and the fixed lines of METODO_E for bank 1 too, protest first.
    bool ImpressaoDireta = false;
};

// The title's related documents the observation's placeholders name.
struct TDadosObservacao {
    QString NotaSaida, NumeroPedido, CodigoCliente, CodigoRepresentante;
};

// What the run stores with the slip, and the values the homologation key reads.
struct TComposicaoBoleto {
    QString LinhaDigitavel;
    QString LocalPagamento;             // at most 70 characters
    std::array<QString, 8> Instrucoes;  // each at most 70 characters
    QString V_PostoAgencia, V_DadosAgenciaBoleto, V_ObservacaoBoleto;
    int ObservacaoValorAbatimento = 0, ObservacaoDiasProtesto = 0;
};

// Puts the slip back to its design values, so nothing of the title composed before carries over.
void ReiniciaBoleto(TbeTitulo& beBoleto);

// Composes one title on beBoleto (reset first) and reads back the typed line. dadosCedente is the
// beneficiary company's row (CEDENTE, CGC, ENDERECO, CEP, BAIRRO, CIDADE, UF), agencia the account's
// agency row, observacao the observation row (OBSERVACAO_BOLETO, GERAR_OBS_PADRAO_VARIAVEIS).
// A non-numeric beneficiary code or correspondent bank raises EConvertError.
TComposicaoBoleto ComporBoleto(TbeTitulo& beBoleto, const TLinhaBoleto& titulo, const QString& nossoNumero,
                               const TParametrosComposicao& parametros, const TLinhaBoleto& dadosCedente,
                               const TLinhaBoleto& agencia, const TLinhaBoleto& observacao,
                               const TDadosObservacao& dadosObservacao);

// The observation text with its placeholders resolved, and the two flags it sets.
QString ResolveObservacao(const QString& observacao, const TLinhaBoleto& titulo, const TDadosObservacao& dados,
                          int gerarObsPadraoVariaveis, int opcaoValor, int& observacaoValorAbatimento,
                          int& observacaoDiasProtesto);

// The small queries of the composition, on the shared connection.
TLinhaBoleto CarregaDadosCedente(const Variant& empresa);
TLinhaBoleto CarregaAgenciaBoleto(const Variant& seqContaDefault, const Variant& seqContaCorrespondente);
TLinhaBoleto CarregaObservacaoBanco(const Variant& banco, const Variant& seqContaCorrente);
TDadosObservacao CarregaDadosObservacao(const Variant& sequencialTituloReceber);

} // namespace korvel::edoc::boletos
