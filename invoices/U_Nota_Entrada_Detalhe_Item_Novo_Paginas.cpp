// What the editor's life cycle, its ICMS and its CFOP ask of the other pages: the DIFAL
// recomputation and tab, the supplier's injunction.
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_RegraImpostoEntrada.h"
#include "platform/ui/controls.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
using detalhe::emEdicao;

void TF_Nota_Entrada_Detalhe_Item_Novo::RecalculaDifal()
{
    if (notaCongelada(notaAberta()))
        return;
    TDataSet* item = MainTable;
    for (const char* c : {"CODIGO_MATERIAL", "ID_CLASSIFICACAO_FISCAL", "CODIGO_NATUREZA_OPERACAO", "CODIGO_SITUACAO_TRIBUTARIA"})
        if (texto(item, c).isEmpty())
            return;
    CalculaDifalMercadoria();
}

// The DIFAL page is there for an interstate or import CFOP and for a transport document with DIFAL.
void TF_Nota_Entrada_Detalhe_Item_Novo::HabilitaAbaDifal()
{
    const QString cfop = texto(MainTable, "CODIGO_NATUREZA_OPERACAO");
    const bool difal = (!cfop.isEmpty() && (cfop.startsWith(QLatin1Char('2')) || cfop.startsWith(QLatin1Char('3')))) || V_CteDifal;
    tsDifal->SetEnabled(difal);
    tsDifal->SetTabVisible(difal);
}

int TF_Nota_Entrada_Detalhe_Item_Novo::VerificaLiminarExclusaoIcms()
{
    Variant liminar;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.Fornecedor"), QStringLiteral("nvl(liminar_excluir_icms_base_pis,0)"),
                                  QStringLiteral("codigo_fornecedor"), liminar, bruto(notaAberta(), "CODIGO_FORNECEDOR"));
    return detalhe::inteiro(liminar);
}

} // namespace korvel::invoices
