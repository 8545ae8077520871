#pragma once
// Bank files of 400-character records: the layout that banks 341 and 653 share (told once for a bank
// code and name) and bank 104's own.
#include <QString>
#include <QStringList>

namespace korvel {
class TbeCobranca;
class TLinhasRetorno;

namespace beCnab400 {

// Banks 341 and 653: the same records, differing in the bank's code and name only.
bool GerarRemessaPadrao(TbeCobranca* ACobranca, QStringList& Remessa, const QString& codigo, const QString& nome);
bool LerRetornoPadrao(TbeCobranca* ACobranca, const TLinhasRetorno& Retorno, const QString& codigo, const QString& nome);

// Bank 104.
bool GerarRemessaCaixa(TbeCobranca* ACobranca, QStringList& Remessa);
bool LerRetornoCaixa(TbeCobranca* ACobranca, const TLinhasRetorno& Retorno);

} // namespace beCnab400
} // namespace korvel
