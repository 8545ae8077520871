#pragma once
// The homologation check of a bank account's boleto settings: while the account is in homologation
// each generation stores the settings as its key; once homologated, each generation compares the
// current settings with the stored key and records one divergence per changed setting, for that
// account, collection type and title only.
#include "edoc/boletos/U_LinhaBoleto.h"

#include <QString>
#include <QStringList>

namespace korvel::edoc::boletos {

struct THomologacaoBoleto {
    double Id_homologacao_boleto = 0;
    Variant Homologado;
    QString Chave_boleto;   // the key text as it was stored
    QString Data_chave_boleto, Usuario_chave_boleto, Versao_chave_boleto, Descricao_conta;
    double Sequencial_titulo_receber = 0, Id_especie_cobranca = 0, sequencial_conta_corrente = 0;
};

// The captions of the key's 58 fields, in order.
const QStringList& CamposChaveHomologacao();

// The key text: the 58 settings joined by "|". boleto is the title's row of the selection query,
// parametrosFinanceiro and parametros the run's parameter rows; the last three are what the
// composition gave for the title.
QString MontaChaveBoleto(const TLinhaBoleto& boleto, const TLinhaBoleto& parametrosFinanceiro,
                         const TLinhaBoleto& parametros, const QString& observacao, const QString& postoAgencia,
                         const QString& dadosAgencia);

// The check for one title (nullptr: no title, nothing is checked). Database errors propagate.
void ValidaHomologacaoBoleto(const TLinhaBoleto* boleto, const TLinhaBoleto& parametrosFinanceiro,
                             const TLinhaBoleto& parametros, const QString& observacao, const QString& postoAgencia,
                             const QString& dadosAgencia);

// The account the check reads for a title: the correspondent account when it has one.
Variant ContaHomologacao(const TLinhaBoleto& boleto);

// Whether the last check of this account and collection type left divergences.
bool ExisteDivergenciaHomologacao(const Variant& contaCorrente, const Variant& idEspecieCobranca);
// Removes the divergences of this account and collection type only.
void ExcluiDivergenciaHomologacao(const Variant& contaCorrente, const Variant& idEspecieCobranca);
bool CarregaHomologacaoBoleto(THomologacaoBoleto& registro, const Variant& contaCorrente, const Variant& idEspecieCobranca);

} // namespace korvel::edoc::boletos
