#pragma once
// Bank 104's files of 240-character records: a remittance of one batch with segments P and Q per
// title, and a return whose batch carries segments T and U per title.
#include <QString>
#include <QStringList>

namespace korvel {
class TbeCobranca;
class TLinhasRetorno;

namespace beCnab240Caixa {

bool GerarRemessa(TbeCobranca* ACobranca, QStringList& Remessa);
bool LerRetorno(TbeCobranca* ACobranca, const TLinhasRetorno& Retorno);

} // namespace beCnab240Caixa
} // namespace korvel
