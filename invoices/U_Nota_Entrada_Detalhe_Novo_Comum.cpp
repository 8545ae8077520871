// The invoice's validation, which the detail form, the close and the import run.
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"

#include "platform/data/query.h"

namespace korvel::invoices::detalhe {

void validaNota(const Variant& chave)
{
    consulta({QStringLiteral("BEGIN"), QStringLiteral(" KORVEL_MAT.PKG_NOTA_ENTRADA.VALIDAR_NOTA(:SEQUENCIAL_NOTA);"), QStringLiteral("END;")},
             {{QStringLiteral("SEQUENCIAL_NOTA"), chave}})
        ->ExecSQL();
}

} // namespace korvel::invoices::detalhe
