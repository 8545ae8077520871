// What the editor's life cycle, its ICMS and its CFOP ask of the other pages: the automatic entry
// tax (which raises "não disponível nesta versão do módulo" where its rules would lock the
// fields), the DIFAL recomputation and tab, the supplier's injunction.
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_RegraImpostoEntrada.h"
#include "platform/ui/controls.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
using detalhe::emEdicao;

// A return category never takes the automatic entry tax; an invoice entered before the mode's
// start date is handled by hand. In automatic mode the rules lock the fields they fill.
void TF_Nota_Entrada_Detalhe_Item_Novo::ConfiguraImpostoEntradaAutomatico()
{
    TDataSet* nota = notaAberta();
    auto cat = detalhe::abre({QStringLiteral(" SELECT N.IMPRIME_NOTA_DEVOLUCAO, N.NOTA_TRANSFERENCIA_ICMS, NFE_ESTORNO, DEVOLUCAO FROM "
                                             "KORVEL_MAT.CATEGORIA_NOTA_ENTRADA N WHERE N.SEQUENCIAL_CATEGORIA_ENTRADA = :CODIGO_CATEGORIA ")},
                             {{QStringLiteral("CODIGO_CATEGORIA"), bruto(nota, "SEQUENCIAL_CATEGORIA_ENTRADA")}});
    if (inteiro(cat.get(), "DEVOLUCAO") != 0) {
        vImpostoEntradaAutomatico = false;
        btnVisualizaRegrasImpostos->SetVisible(false);
        return;
    }
    vImpostoEntradaAutomatico = VerificaImpostoEntradaAuto();
    if (!vImpostoEntradaAutomatico) {
        btnVisualizaRegrasImpostos->SetVisible(false);
        return;
    }
    const Variant inicio = RetornaInicioImpostoEntradaAuto();
    const Variant entrada = bruto(nota, "DATA_ENTRADA");
    if (!inicio.IsNull() && !entrada.IsNull() && int(entrada.AsDateTime()) < int(inicio.AsDateTime())) {
        vImpostoEntradaAutomatico = false;
        btnVisualizaRegrasImpostos->SetVisible(false);
        return;
    }
    btnVisualizaRegrasImpostos->SetVisible(true);
    // BloqueiaCamposImpostoAutomatico locks the fields of every tax page.
    naoDisponivel();
}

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
