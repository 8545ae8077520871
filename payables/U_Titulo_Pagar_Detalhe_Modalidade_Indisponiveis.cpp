// Steps the bank pages ask for that this version of the module does not hold yet: the boleto
// field list and the bills-and-taxes layout of the bar-code capture, and the name lookups of the
// payee's bank and of the Citibank branch.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "payables/titulo_pagar_comum.h"

namespace korvel::payables {

void TF_Titulo_Pagar_Detalhe_Modalidade::MontaGradeCamposBoleto() { comum::naoDisponivel(); }
void TF_Titulo_Pagar_Detalhe_Modalidade::AlternaLayoutContasTributos(const QString&) { comum::naoDisponivel(); }
void TF_Titulo_Pagar_Detalhe_Modalidade::dbeFilialCitiBankExit(QObject*) { comum::naoDisponivel(); }
void TF_Titulo_Pagar_Detalhe_Modalidade::BancoFavorecidoExit(QObject*) { comum::naoDisponivel(); }

} // namespace korvel::payables
