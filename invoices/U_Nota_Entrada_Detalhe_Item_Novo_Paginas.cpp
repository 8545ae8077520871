// What the editor's life cycle, its ICMS and its CFOP ask of the pages still to come (ICMS relief, DIFAL, the injunction's PIS/COFINS bases): each
// routine does what its page's rule says for an item that does not use the page, and raises
// "não disponível nesta versão do módulo" for one that does.
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_RegraImpostoEntrada.h"
#include "platform/ui/controls.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
using detalhe::emEdicao;

// The relief fields: without an occurrence report, a relief reason or a special regime they are
// zeroed; otherwise the relief page edits them.
void TF_Nota_Entrada_Detalhe_Item_Novo::HabilitaCamposDesoneracao()
{
    TDataSet* item = MainTable;
    const int boletim = detalheNota() ? detalheNota()->solicita_boletim_ocorrencia : 0;
    const int regime = inteiro(Q_Categoria, "POSSUI_REGIME_ESPECIAL");
    if (boletim == 0 && texto(item, "MOTIVO_DESONERACAO_ICMS").isEmpty() && regime == 0) {
        if (emEdicao(item))
            for (const char* c : {"VALOR_DESONERACAO", "ALIQUOTA_DESONERACAO", "LIBERA_VALOR_DESONERACAO1"})
                if (!valor(item, c).Zero())
                    grava(item, c, Variant(0));
        return;
    }
    naoDisponivel();
}

// With no relief rate and no relief amount every method leaves the item as it is.
void TF_Nota_Entrada_Detalhe_Item_Novo::CalculaDesoneracaoICMS()
{
    if (valor(MainTable, "ALIQUOTA_DESONERACAO").Zero() && valor(MainTable, "VALOR_DESONERACAO").Zero())
        return;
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

// Only a supplier with the injunction has its PIS/COFINS bases without the ICMS.
void TF_Nota_Entrada_Detalhe_Item_Novo::CalculaBasePisCofinsLiminar(const Valor&, const Valor&, const Valor&, const Valor&)
{
    if (VerificaLiminarExclusaoIcms() != 1)
        return;
    naoDisponivel();
}

} // namespace korvel::invoices
