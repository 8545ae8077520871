#include "payables/campos_codigo_barras.h"

namespace korvel::payables {

const QStringList& CamposCodBarPermitidos()
{
    static const QStringList c = {"CODIGO_BANCO",    "CODIGO_EMPRESA_LOCAL",   "CARTEIRA",       "NOSSO_NUMERO",
                                  "FATOR_VENCIMENTO", "DIGITO_CODIGO_BARRA",   "MOEDA",          "VALOR_DOCUMENTO",
                                  "CAMPO_LIVRE",     "CODIGO_BARRA_BOLETO",    "LINHA_DIGITAVEL_BOLETO", "CODIGO_RASTREAMENTO"};
    return c;
}

bool CampoCodBarPermitido(const QString& NomeCampo) { return CamposCodBarPermitidos().contains(NomeCampo); }

} // namespace korvel::payables
