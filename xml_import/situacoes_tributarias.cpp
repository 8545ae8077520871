#include "xml_import/situacoes_tributarias.h"

#include "framework/bases/consultas_formulario.h"
#include "platform/data/query.h"
#include "xml_import/campos_gravacao.h"

namespace korvel::xml_import::situacoes {

namespace fc = framework::consultas;
using campos::tresDigitos;

bool ipiCreditado(const QString& codigo)
{
    auto ipi = fc::abre({QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI"),
                         QStringLiteral(" WHERE CODIGO_SITUACAO_IPI IN (:C, :C3) ORDER BY CODIGO_SITUACAO_IPI")},
                        {{QStringLiteral("C"), Variant(codigo)}, {QStringLiteral("C3"), Variant(tresDigitos(codigo))}});
    return ipi->IsEmpty() || ipi->Fields(0)->AsString() == QLatin1String("1");
}

Icms icms(const QString& codigo)
{
    auto icms = fc::abre({QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA FROM KORVEL_FIS.SITUACAO_TRIBUTARIA"),
                          QStringLiteral(" WHERE CODIGO_SITUACAO_TRIBUTARIA IN (:C, :C3) ORDER BY CODIGO_SITUACAO_TRIBUTARIA")},
                         {{QStringLiteral("C"), Variant(codigo)}, {QStringLiteral("C3"), Variant(tresDigitos(codigo))}});
    if (icms->IsEmpty())
        return {};
    return {icms->Fields(0)->AsString() == QLatin1String("1"), icms->Fields(1)->AsInteger() == 1};
}

bool pisCofinsCreditado(const QString& codigo)
{
    auto pis = fc::abre({QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"),
                         QStringLiteral(" WHERE CODIGO_SITUACAO_PIS_COFINS = :C")},
                        {{QStringLiteral("C"), Variant(codigo)}});
    return pis->IsEmpty() || (pis->Fields(0)->AsString() == QLatin1String("1") && pis->Fields(1)->AsInteger() != 1);
}

} // namespace korvel::xml_import::situacoes
