// The invoice detail form's controls as rows: what each one is, where it stands, what it shows and
// which field of the invoice it edits. The constructor builds them in this order.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Textos.h"

#include "framework/forms/leiaute_tela.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"

namespace korvel::invoices {

using namespace korvel::ui;
using framework::em;
using P = framework::Peca;
using enum framework::Marca;
namespace txt = detalhe_txt;

// The tool bar's own buttons and the header's left half: company, supplier, category, access key, currency,
// document and numbers.
std::vector<framework::ItemLeiaute> TF_Nota_Entrada_Detalhe_Novo::leiauteCabecalho()
{
    // Rows are built from top to bottom and .pai names the parent, so Panel1 comes before
    // pnTopoEsquerdo, which comes before the controls that stand on it; ToolBar1 has no row here
    // and must already exist. The designated initializers have to keep the member order of
    // ItemLeiaute or the code won't compile. The hidden edtCodTransparente and edtCNPJTransparente
    // repeat the x, y and w of DBEdit1 (100, 34, 70) and DBEdtCNPJPessoa (174, 34, 130), so move
    // each pair together. The two SEFAZ marks share x 136 in the same way, and LblResultadoSefaz
    // ends exactly at its panel's edge, 148 + 16 = 164.
    return {
        {.peca = P::BotaoBarra, .nome = QStringLiteral("b_conferir_nota"), .pai = QStringLiteral("ToolBar1"), .texto = txt::FecharNota, .w = 96, .membro = em(b_conferir_nota), .dica = QStringLiteral("Fecha/Reabre a Nota")},
        {.peca = P::BotaoBarra, .nome = QStringLiteral("btnProtocolo"), .pai = QStringLiteral("ToolBar1"), .texto = QStringLiteral("Protocolo"), .w = 80, .membro = em(btnProtocolo), .dica = QStringLiteral("Imprime Protocolo de Pagamento")},
        {.peca = P::Painel, .nome = QStringLiteral("Panel1"), .h = 220, .alinha = alTop, .membro = em(Panel1)},
        {.peca = P::Painel, .nome = QStringLiteral("pnTopoEsquerdo"), .pai = QStringLiteral("Panel1"), .w = 680, .alinha = alLeft, .membro = em(pnTopoEsquerdo)},
        {.peca = P::Painel, .nome = QStringLiteral("pnTopoDireito"), .pai = QStringLiteral("Panel1"), .alinha = alClient, .membro = em(pnTopoDireito)},
        {.peca = P::Rotulo, .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("Empresa"), .x = 8, .y = 10, .w = 90},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit5"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "CODIGO_EMPRESA", .x = 100, .y = 6, .w = 60, .marcas = Cabecalho, .membro = em(DBEdit5)},
        {.peca = P::Botao, .nome = QStringLiteral("b_empresa"), .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("..."), .x = 162, .y = 6, .w = 24, .membro = em(b_empresa)},
        {.peca = P::DBTexto, .nome = QStringLiteral("lblRazaoSocialEmpresa"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "RAZAO_SOCIAL_EMPRESA", .x = 190, .y = 10, .w = 280, .marcas = Cabecalho, .membro = em(lblRazaoSocialEmpresa)},
        {.peca = P::Rotulo, .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("Data Entrada"), .x = 476, .y = 10, .w = 80},
        {.peca = P::DBData, .nome = QStringLiteral("DBDateEdit1"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "DATA_ENTRADA", .x = 560, .y = 6, .w = 110, .marcas = Cabecalho, .membro = em(DBDateEdit1)},
        {.peca = P::Rotulo, .nome = QStringLiteral("Label1"), .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("Fornecedor"), .x = 8, .y = 38, .w = 90, .membro = em(Label1)},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit1"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "CODIGO_FORNECEDOR", .x = 100, .y = 34, .w = 70, .marcas = Cabecalho, .membro = em(DBEdit1)},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdtCNPJPessoa"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "CGC_FORNECEDOR", .x = 174, .y = 34, .w = 130, .marcas = Cabecalho, .membro = em(DBEdtCNPJPessoa)},
        {.peca = P::Edit, .nome = QStringLiteral("edtCodTransparente"), .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("Código"), .x = 100, .y = 34, .w = 70, .h = 24, .marcas = Oculto, .membro = em(edtCodTransparente)},
        {.peca = P::Edit, .nome = QStringLiteral("edtCNPJTransparente"), .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("CNPJ"), .x = 174, .y = 34, .w = 130, .h = 24, .marcas = Oculto, .membro = em(edtCNPJTransparente)},
        {.peca = P::Botao, .nome = QStringLiteral("b_fornecedor"), .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("..."), .x = 306, .y = 34, .w = 24, .membro = em(b_fornecedor)},
        {.peca = P::DBTexto, .nome = QStringLiteral("lblNomeFornecedor"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "NOME_CLIENTE_FORNECEDOR", .x = 334, .y = 38, .w = 296, .marcas = Cabecalho, .membro = em(lblNomeFornecedor)},
        {.peca = P::Rotulo, .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("Categoria"), .x = 8, .y = 66, .w = 90},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit28"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "SEQUENCIAL_CATEGORIA_ENTRADA", .x = 100, .y = 62, .w = 70, .marcas = Cabecalho, .membro = em(DBEdit28)},
        {.peca = P::Botao, .nome = QStringLiteral("b_categoria"), .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("..."), .x = 172, .y = 62, .w = 24, .membro = em(b_categoria)},
        {.peca = P::DBTexto, .nome = QStringLiteral("lblNomeCategoria"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "NOME_CATEGORIA", .x = 200, .y = 66, .w = 430, .marcas = Cabecalho, .membro = em(lblNomeCategoria)},
        {.peca = P::Painel, .nome = QStringLiteral("Panel25"), .pai = QStringLiteral("pnTopoEsquerdo"), .y = 90, .w = 640, .h = 28, .membro = em(Panel25)},
        {.peca = P::Rotulo, .pai = QStringLiteral("Panel25"), .texto = QStringLiteral("Chave Acesso"), .x = 8, .y = 4, .w = 90},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit_ChaveAcessoNFe"), .pai = QStringLiteral("Panel25"), .campo = "CHAVE_ACESSO_NFE", .x = 100, .w = 372, .marcas = Cabecalho, .membro = em(DBEdit_ChaveAcessoNFe)},
        {.peca = P::Painel, .nome = QStringLiteral("PnConsultaChaveAcesso"), .pai = QStringLiteral("Panel25"), .x = 476, .w = 164, .h = 26, .membro = em(PnConsultaChaveAcesso)},
        {.peca = P::Botao, .nome = QStringLiteral("SBConsultaSEFAZ"), .pai = QStringLiteral("PnConsultaChaveAcesso"), .texto = QStringLiteral("Consultar"), .w = 62, .membro = em(SBConsultaSEFAZ)},
        {.peca = P::Botao, .nome = QStringLiteral("SBSinconizaSEFAZ"), .pai = QStringLiteral("PnConsultaChaveAcesso"), .texto = QStringLiteral("Sincronizar"), .x = 64, .w = 70, .membro = em(SBSinconizaSEFAZ)},
        {.peca = P::Rotulo, .nome = QStringLiteral("imgSefazOk"), .pai = QStringLiteral("PnConsultaChaveAcesso"), .texto = QStringLiteral("✔"), .x = 136, .y = 4, .w = 12, .h = 18, .membro = em(imgSefazOk)},
        {.peca = P::Rotulo, .nome = QStringLiteral("imgSefazErro"), .pai = QStringLiteral("PnConsultaChaveAcesso"), .texto = QStringLiteral("✖"), .x = 136, .y = 4, .w = 12, .h = 18, .membro = em(imgSefazErro)},
        {.peca = P::Rotulo, .nome = QStringLiteral("LblResultadoSefaz"), .pai = QStringLiteral("PnConsultaChaveAcesso"), .x = 148, .y = 4, .w = 16, .h = 18, .membro = em(LblResultadoSefaz)},
        {.peca = P::Rotulo, .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("Moeda"), .x = 8, .y = 124, .w = 90},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit31"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "CODIGO_INDICE", .x = 100, .y = 120, .w = 50, .marcas = Cabecalho, .membro = em(DBEdit31)},
        {.peca = P::Botao, .nome = QStringLiteral("b_moeda"), .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("..."), .x = 152, .y = 120, .w = 24, .membro = em(b_moeda)},
        {.peca = P::Rotulo, .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("UF Destino"), .x = 182, .y = 124, .w = 64},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtUFDestino"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "UF_DESTINO", .x = 248, .y = 120, .w = 36, .marcas = Cabecalho, .membro = em(edtUFDestino)},
        {.peca = P::Rotulo, .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("Espécie"), .x = 292, .y = 124, .w = 50},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtEspecie"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "ESPECIE", .x = 344, .y = 120, .w = 56, .marcas = Cabecalho, .membro = em(edtEspecie)},
        {.peca = P::Rotulo, .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("Série"), .x = 406, .y = 124, .w = 36},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit3"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "SERIE", .x = 444, .y = 120, .w = 40, .marcas = Cabecalho, .membro = em(DBEdit3)},
        {.peca = P::Rotulo, .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("Modelo"), .x = 490, .y = 124, .w = 46},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtModeloDocumento"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "CODIGO_MODELO_DOCUMENTO", .x = 538, .y = 120, .w = 40, .marcas = Cabecalho, .membro = em(edtModeloDocumento)},
        {.peca = P::Rotulo, .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("Data Emissão"), .x = 8, .y = 152, .w = 90},
        {.peca = P::DBData, .nome = QStringLiteral("dbDataEmissao"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "DATA_EMISSAO", .x = 100, .y = 148, .w = 110, .marcas = Cabecalho, .membro = em(dbDataEmissao)},
        {.peca = P::Painel, .nome = QStringLiteral("panel_propriedade"), .pai = QStringLiteral("pnTopoEsquerdo"), .x = 216, .y = 148, .w = 420, .h = 26, .membro = em(panel_propriedade)},
        {.peca = P::Rotulo, .pai = QStringLiteral("panel_propriedade"), .texto = QStringLiteral("Propriedade Rural"), .y = 4, .w = 110},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit32"), .pai = QStringLiteral("panel_propriedade"), .campo = "ID_PROPRIEDADE_RURAL", .x = 112, .w = 80, .marcas = Cabecalho, .membro = em(DBEdit32)},
        {.peca = P::Botao, .nome = QStringLiteral("b_propriedade"), .pai = QStringLiteral("panel_propriedade"), .texto = QStringLiteral("..."), .x = 194, .w = 24, .membro = em(b_propriedade)},
        {.peca = P::Rotulo, .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("Nota"), .x = 8, .y = 180, .w = 90},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtNotaEntrada"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "NOTA_ENTRADA", .x = 100, .y = 176, .w = 130, .marcas = Cabecalho, .membro = em(edtNotaEntrada)},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtDocumento"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "DOCUMENTO", .x = 240, .y = 176, .w = 70, .marcas = Cabecalho, .membro = em(edtDocumento)},
        {.peca = P::Rotulo, .nome = QStringLiteral("lblA"), .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("a"), .x = 232, .y = 180, .w = 8, .h = 18, .membro = em(lblA)},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtNumeroComplemento"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "NUMERO_COMPLEMENTO", .x = 316, .y = 176, .w = 70, .marcas = Cabecalho, .membro = em(edtNumeroComplemento)},
        {.peca = P::Rotulo, .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("Nota Origem"), .x = 396, .y = 180, .w = 76},
        {.peca = P::DBEdit, .nome = QStringLiteral("dbNFOrigem"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "NOTA_COMPLEMENTO", .x = 474, .y = 176, .w = 74, .marcas = Cabecalho, .membro = em(dbNFOrigem)},
        {.peca = P::Botao, .nome = QStringLiteral("b_NF_Origem"), .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("..."), .x = 550, .y = 176, .w = 24, .membro = em(b_NF_Origem)},
        {.peca = P::Rotulo, .nome = QStringLiteral("LblSerieComplemento"), .pai = QStringLiteral("pnTopoEsquerdo"), .texto = QStringLiteral("/"), .x = 578, .y = 180, .w = 8, .h = 18, .membro = em(LblSerieComplemento)},
        {.peca = P::DBEdit, .nome = QStringLiteral("dbSerieOrigem"), .pai = QStringLiteral("pnTopoEsquerdo"), .campo = "SERIE_COMPLEMENTO", .x = 588, .y = 176, .w = 40, .marcas = Cabecalho, .membro = em(dbSerieOrigem)},
    };
}

// The header's right half: three columns of boxes; the constructor stacks each column's visible boxes.
std::vector<framework::ItemLeiaute> TF_Nota_Entrada_Detalhe_Novo::leiauteColunas()
{
    // Needs pnTopoDireito from leiauteCabecalho, and leiauteVinculos later fills several of these
    // boxes by name. The boxes give only .h because stacking sets their position, so the order of
    // the rows is the order from top to bottom. Panel1 is 220 high and limits each column: the
    // second uses 74 + 140 = 214, and the first starts at 28 + 78 = 106 with its Oculto boxes left
    // out. Showing grbContratoDespesas brings it to 206, and another 46 pixel panel on top of that
    // would pass 220. The column panels have no .membro, so they are reached through their names.
    return {
        {.peca = P::Painel, .nome = QStringLiteral("pnColunaDireita1"), .pai = QStringLiteral("pnTopoDireito"), .w = 230, .alinha = alLeft},
        {.peca = P::Painel, .nome = QStringLiteral("pnColunaDireita2"), .pai = QStringLiteral("pnTopoDireito"), .w = 230, .alinha = alLeft},
        {.peca = P::Painel, .nome = QStringLiteral("pnColunaDireita3"), .pai = QStringLiteral("pnTopoDireito"), .alinha = alClient},
        {.peca = P::Painel, .nome = QStringLiteral("PnRecepcao"), .pai = QStringLiteral("pnColunaDireita1"), .h = 28, .membro = em(PnRecepcao)},
        {.peca = P::Rotulo, .pai = QStringLiteral("PnRecepcao"), .texto = QStringLiteral("Recepção"), .x = 4, .y = 6, .w = 70},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit16"), .pai = QStringLiteral("PnRecepcao"), .campo = "ID_RECEPCAO_PRODUTO", .x = 76, .y = 2, .w = 100, .marcas = Cabecalho, .membro = em(DBEdit16)},
        {.peca = P::Caixa, .nome = QStringLiteral("grbSituacao"), .pai = QStringLiteral("pnColunaDireita1"), .texto = QStringLiteral("Situação"), .h = 78, .membro = em(grbSituacao)},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtDescricaoSituacao"), .pai = QStringLiteral("grbSituacao"), .campo = "DESCRICAO_SITUACAO", .x = 8, .y = 20, .w = 200, .marcas = Cabecalho | SomenteLeitura | SemTab, .membro = em(edtDescricaoSituacao)},
        {.peca = P::Rotulo, .pai = QStringLiteral("grbSituacao"), .texto = QStringLiteral("Senha"), .x = 8, .y = 52, .w = 44},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtSenha"), .pai = QStringLiteral("grbSituacao"), .campo = "SEQUENCIAL_NOTA_ENTRADA", .x = 54, .y = 48, .w = 100, .marcas = Cabecalho | SomenteLeitura | SemTab, .membro = em(edtSenha)},
        {.peca = P::Caixa, .nome = QStringLiteral("grbContratoDespesas"), .pai = QStringLiteral("pnColunaDireita1"), .texto = QStringLiteral("Contrato de Despesas"), .h = 100, .marcas = Oculto, .membro = em(grbContratoDespesas)},
        {.peca = P::Rotulo, .pai = QStringLiteral("grbContratoDespesas"), .texto = QStringLiteral("Contrato"), .x = 8, .y = 22, .w = 60},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtContrato"), .pai = QStringLiteral("grbContratoDespesas"), .campo = "ID_CONTRATO", .x = 70, .y = 18, .w = 90, .marcas = Cabecalho, .membro = em(edtContrato)},
        {.peca = P::Botao, .nome = QStringLiteral("btnContrato"), .pai = QStringLiteral("grbContratoDespesas"), .texto = QStringLiteral("..."), .x = 162, .y = 18, .w = 24, .membro = em(btnContrato)},
        {.peca = P::Rotulo, .pai = QStringLiteral("grbContratoDespesas"), .texto = QStringLiteral("Parcela"), .x = 8, .y = 48, .w = 60},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtParcela"), .pai = QStringLiteral("grbContratoDespesas"), .campo = "NUMERO_TITULO", .x = 70, .y = 44, .w = 90, .marcas = Cabecalho, .membro = em(edtParcela)},
        {.peca = P::Botao, .nome = QStringLiteral("btnParcela"), .pai = QStringLiteral("grbContratoDespesas"), .texto = QStringLiteral("..."), .x = 162, .y = 44, .w = 24, .membro = em(btnParcela)},
        {.peca = P::Rotulo, .pai = QStringLiteral("grbContratoDespesas"), .texto = QStringLiteral("Vencimento"), .x = 8, .y = 74, .w = 60},
        {.peca = P::DBData, .nome = QStringLiteral("edtDataVencimento"), .pai = QStringLiteral("grbContratoDespesas"), .campo = "VENCIMENTO_PARCELA", .x = 70, .y = 70, .w = 110, .marcas = Cabecalho, .membro = em(edtDataVencimento)},
        {.peca = P::Painel, .nome = QStringLiteral("PnlContaCorrente"), .pai = QStringLiteral("pnColunaDireita1"), .h = 46, .marcas = Oculto, .membro = em(PnlContaCorrente)},
        {.peca = P::Rotulo, .pai = QStringLiteral("PnlContaCorrente"), .texto = QStringLiteral("Fechamento Comissão Venda"), .x = 4, .y = 4, .w = 200},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtContaCorrenteAgente"), .pai = QStringLiteral("PnlContaCorrente"), .campo = "ID_CONTA_CORRENTE_AGENTE", .x = 4, .y = 20, .w = 100, .marcas = Cabecalho, .membro = em(edtContaCorrenteAgente)},
        {.peca = P::Painel, .nome = QStringLiteral("Pnl_FechamentoComissaEntidade"), .pai = QStringLiteral("pnColunaDireita1"), .h = 46, .marcas = Oculto, .membro = em(Pnl_FechamentoComissaEntidade)},
        {.peca = P::Rotulo, .nome = QStringLiteral("Lb_ComissaoEntidade"), .pai = QStringLiteral("Pnl_FechamentoComissaEntidade"), .texto = txt::ComissaoCompra, .x = 4, .y = 4, .w = 200, .h = 18, .membro = em(Lb_ComissaoEntidade)},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBE_ComissaoEntidade"), .pai = QStringLiteral("Pnl_FechamentoComissaEntidade"), .campo = "ID_CONTA_CORRENTE_ENTIDADE", .x = 4, .y = 20, .w = 100, .marcas = Cabecalho, .membro = em(DBE_ComissaoEntidade)},
        {.peca = P::Caixa, .nome = QStringLiteral("gbOrdemAbastecimento"), .pai = QStringLiteral("pnColunaDireita2"), .texto = QStringLiteral("Ordens de Abastecimento"), .h = 74, .membro = em(gbOrdemAbastecimento)},
        {.peca = P::Caixa, .nome = QStringLiteral("GroupBox1"), .pai = QStringLiteral("pnColunaDireita2"), .texto = QStringLiteral("Ordens de Compra"), .h = 140, .membro = em(GroupBox1)},
        {.peca = P::Caixa, .nome = QStringLiteral("GroupBox6"), .pai = QStringLiteral("pnColunaDireita3"), .texto = QStringLiteral("Boletim Ocorrência"), .h = 74, .membro = em(GroupBox6)},
        {.peca = P::Caixa, .nome = QStringLiteral("groupOrdemCompraAnimais"), .pai = QStringLiteral("pnColunaDireita3"), .texto = QStringLiteral("Ordens de Compra de Animais"), .h = 104, .membro = em(groupOrdemCompraAnimais)},
        {.peca = P::Caixa, .nome = QStringLiteral("gbCartaFrete"), .pai = QStringLiteral("pnColunaDireita3"), .texto = QStringLiteral("Carta Frete"), .h = 104, .marcas = Oculto, .membro = em(gbCartaFrete)},
    };
}

// The page control under the header: transport, accounting and electric-energy data.
std::vector<framework::ItemLeiaute> TF_Nota_Entrada_Detalhe_Novo::leiautePaginaInferior()
{
    // pnlPageControl2 has no .pai and is alTop like Panel1, so it relies on being built after the
    // header to stand below it. Each page nests the same way: page control, tab, panel, then
    // controls. PnlTransporte takes a fixed 820 on the left, enough for edtUFPlaca, which ends at
    // 760 + 36 = 796, and PnlQuantVol fills the rest. The 95 pixels also hold the tab strip,
    // leaving room for two lines of fields, at y 6 and y 34. cbTipoFrete gives no .valores, so its
    // .itens are the bare codes and not descriptions.
    return {
        {.peca = P::Painel, .nome = QStringLiteral("pnlPageControl2"), .h = 95, .alinha = alTop, .membro = em(pnlPageControl2)},
        {.peca = P::Paginas, .nome = QStringLiteral("PageControl2"), .pai = QStringLiteral("pnlPageControl2"), .alinha = alClient, .membro = em(PageControl2)},
        {.peca = P::Aba, .nome = QStringLiteral("tbsTransporte"), .pai = QStringLiteral("PageControl2"), .texto = QStringLiteral("Transporte"), .membro = em(tbsTransporte)},
        {.peca = P::Painel, .nome = QStringLiteral("PnlTransporte"), .pai = QStringLiteral("tbsTransporte"), .w = 820, .alinha = alLeft, .membro = em(PnlTransporte)},
        {.peca = P::Rotulo, .pai = QStringLiteral("PnlTransporte"), .texto = QStringLiteral("Modalidade Frete"), .x = 8, .y = 10, .w = 100},
        {.peca = P::DBCombo, .nome = QStringLiteral("cbTipoFrete"), .pai = QStringLiteral("PnlTransporte"), .campo = "TIPO_FRETE", .x = 110, .y = 6, .w = 60, .h = 24, .marcas = Cabecalho, .membro = em(cbTipoFrete),
         .itens = {QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("9")}},
        {.peca = P::Rotulo, .pai = QStringLiteral("PnlTransporte"), .texto = QStringLiteral("Modalidade Transporte"), .x = 180, .y = 10, .w = 130},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit17"), .pai = QStringLiteral("PnlTransporte"), .campo = "CODIGO_MODALIDADE_TRANSPORTE", .x = 312, .y = 6, .w = 36, .marcas = Cabecalho, .membro = em(DBEdit17)},
        {.peca = P::Botao, .nome = QStringLiteral("b_modalidade"), .pai = QStringLiteral("PnlTransporte"), .texto = QStringLiteral("..."), .x = 350, .y = 6, .w = 24, .membro = em(b_modalidade)},
        {.peca = P::Rotulo, .pai = QStringLiteral("PnlTransporte"), .texto = QStringLiteral("Transportadora"), .x = 382, .y = 10, .w = 90},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit13"), .pai = QStringLiteral("PnlTransporte"), .campo = "SEQUENCIAL_TRANSPORTADORA", .x = 474, .y = 6, .w = 56, .marcas = Cabecalho, .membro = em(DBEdit13)},
        {.peca = P::Botao, .nome = QStringLiteral("b_transportadora"), .pai = QStringLiteral("PnlTransporte"), .texto = QStringLiteral("..."), .x = 532, .y = 6, .w = 24, .membro = em(b_transportadora)},
        {.peca = P::Rotulo, .nome = QStringLiteral("lblPlacaVeiculo"), .pai = QStringLiteral("PnlTransporte"), .texto = QStringLiteral("Placa Veículo / UF"), .x = 564, .y = 10, .w = 110, .h = 18, .membro = em(lblPlacaVeiculo)},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtPlacaVeiculo"), .pai = QStringLiteral("PnlTransporte"), .campo = "PLACA_VEICULO", .x = 676, .y = 6, .w = 80, .marcas = Cabecalho, .membro = em(edtPlacaVeiculo)},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtUFPlaca"), .pai = QStringLiteral("PnlTransporte"), .campo = "UF_PLACA", .x = 760, .y = 6, .w = 36, .marcas = Cabecalho, .membro = em(edtUFPlaca)},
        {.peca = P::Rotulo, .pai = QStringLiteral("PnlTransporte"), .texto = QStringLiteral("Cidade Origem"), .x = 8, .y = 38, .w = 100},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit19"), .pai = QStringLiteral("PnlTransporte"), .campo = "ORIGEM_FRETE", .x = 110, .y = 34, .w = 56, .marcas = Cabecalho, .membro = em(DBEdit19)},
        {.peca = P::Botao, .nome = QStringLiteral("btnCidadeOrigem"), .pai = QStringLiteral("PnlTransporte"), .texto = QStringLiteral("..."), .x = 168, .y = 34, .w = 24, .membro = em(btnCidadeOrigem)},
        {.peca = P::Rotulo, .pai = QStringLiteral("PnlTransporte"), .texto = QStringLiteral("Cidade Destino"), .x = 200, .y = 38, .w = 100},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit22"), .pai = QStringLiteral("PnlTransporte"), .campo = "DESTINO_FRETE", .x = 302, .y = 34, .w = 56, .marcas = Cabecalho, .membro = em(DBEdit22)},
        {.peca = P::Botao, .nome = QStringLiteral("btnCidadeDestino"), .pai = QStringLiteral("PnlTransporte"), .texto = QStringLiteral("..."), .x = 360, .y = 34, .w = 24, .membro = em(btnCidadeDestino)},
        {.peca = P::Painel, .nome = QStringLiteral("PnlQuantVol"), .pai = QStringLiteral("tbsTransporte"), .alinha = alClient, .membro = em(PnlQuantVol)},
        {.peca = P::Rotulo, .pai = QStringLiteral("PnlQuantVol"), .texto = QStringLiteral("Qtde Volumes"), .x = 8, .y = 10, .w = 118},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtQuantidadeVolumes"), .pai = QStringLiteral("PnlQuantVol"), .campo = "QUANTIDADE_VOLUMES", .x = 128, .y = 6, .w = 80, .marcas = Cabecalho, .membro = em(edtQuantidadeVolumes)},
        {.peca = P::Rotulo, .pai = QStringLiteral("PnlQuantVol"), .texto = QStringLiteral("Espécie Volumes"), .x = 8, .y = 38, .w = 118},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtEspecieVolumes"), .pai = QStringLiteral("PnlQuantVol"), .campo = "ESPECIE_VOLUMES", .x = 128, .y = 34, .w = 120, .marcas = Cabecalho, .membro = em(edtEspecieVolumes)},
        {.peca = P::Aba, .nome = QStringLiteral("tbsContabil"), .pai = QStringLiteral("PageControl2"), .texto = QStringLiteral("Contábil"), .membro = em(tbsContabil)},
        {.peca = P::Painel, .nome = QStringLiteral("PnlOBjCustoEmpenho"), .pai = QStringLiteral("tbsContabil"), .alinha = alClient, .membro = em(PnlOBjCustoEmpenho)},
        {.peca = P::Rotulo, .nome = QStringLiteral("L_Empenho"), .pai = QStringLiteral("PnlOBjCustoEmpenho"), .texto = txt::Empenho, .x = 8, .y = 10, .w = 100, .h = 18, .membro = em(L_Empenho)},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtEmpenho"), .pai = QStringLiteral("PnlOBjCustoEmpenho"), .campo = "CODIGO_EMPENHO", .x = 110, .y = 6, .w = 90, .marcas = Cabecalho, .membro = em(edtEmpenho)},
        {.peca = P::Rotulo, .pai = QStringLiteral("PnlOBjCustoEmpenho"), .texto = QStringLiteral("Objeto de Custo"), .x = 220, .y = 10, .w = 100},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtObjetoCusto"), .pai = QStringLiteral("PnlOBjCustoEmpenho"), .campo = "CODIGO_OBJETO_CUSTO", .x = 322, .y = 6, .w = 90, .marcas = Cabecalho, .membro = em(edtObjetoCusto)},
        {.peca = P::Aba, .nome = QStringLiteral("tbsEnergia"), .pai = QStringLiteral("PageControl2"), .texto = QStringLiteral("Energia"), .membro = em(tbsEnergia)},
        {.peca = P::Painel, .nome = QStringLiteral("pnlNotaEnergiaEletrica"), .pai = QStringLiteral("tbsEnergia"), .alinha = alClient, .membro = em(pnlNotaEnergiaEletrica)},
        {.peca = P::Rotulo, .pai = QStringLiteral("pnlNotaEnergiaEletrica"), .texto = QStringLiteral("Grupo Tensão"), .x = 8, .y = 10, .w = 90},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtGrupoTensao"), .pai = QStringLiteral("pnlNotaEnergiaEletrica"), .campo = "CODIGO_GRUPO_TENSAO", .x = 100, .y = 6, .w = 60, .marcas = Cabecalho, .membro = em(edtGrupoTensao)},
        {.peca = P::Rotulo, .pai = QStringLiteral("pnlNotaEnergiaEletrica"), .texto = QStringLiteral("Tipo Ligação"), .x = 180, .y = 10, .w = 90},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtTipoLigacao"), .pai = QStringLiteral("pnlNotaEnergiaEletrica"), .campo = "CODIGO_TIPO_LIGACAO", .x = 272, .y = 6, .w = 60, .marcas = Cabecalho, .membro = em(edtTipoLigacao)},
    };
}

// The bottom: the invoice's totals, weights and the notes.
std::vector<framework::ItemLeiaute> TF_Nota_Entrada_Detalhe_Novo::leiauteRodape()
{
    // The totals stand on a grid of 126 pixels, 118 of field and 8 of gap: the first is at x 8,
    // the second at 134, and the eighth at 8 + 7 * 126 = 890, ending at 1008. A new total in the
    // middle means shifting the label and the field of each one after it. Panel3 takes 50 of the
    // 118 pixels of pnBottom, which leaves 68 for the weights and the notes. GroupBox4 is alClient
    // and comes after the left and right boxes, so it gets the width they leave. DBEdit6 and
    // DBEdit26 are the two totals shown read-only.
    return {
        {.peca = P::Painel, .nome = QStringLiteral("pnBottom"), .h = 118, .alinha = alBottom, .membro = em(pnBottom)},
        {.peca = P::Painel, .nome = QStringLiteral("Panel3"), .pai = QStringLiteral("pnBottom"), .h = 50, .alinha = alTop, .membro = em(Panel3)},
        {.peca = P::Rotulo, .pai = QStringLiteral("Panel3"), .texto = QStringLiteral("Valor Produtos"), .x = 8, .y = 2, .w = 120},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit7"), .pai = QStringLiteral("Panel3"), .campo = "TOTAL_PRODUTOS", .x = 8, .y = 20, .w = 118, .marcas = Cabecalho, .membro = em(DBEdit7)},
        {.peca = P::Rotulo, .pai = QStringLiteral("Panel3"), .texto = QStringLiteral("Frete"), .x = 134, .y = 2, .w = 120},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit6"), .pai = QStringLiteral("Panel3"), .campo = "FRETE", .x = 134, .y = 20, .w = 118, .marcas = Cabecalho | SomenteLeitura | CorMenu, .membro = em(DBEdit6)},
        {.peca = P::Rotulo, .pai = QStringLiteral("Panel3"), .texto = QStringLiteral("IPI"), .x = 260, .y = 2, .w = 120},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit27"), .pai = QStringLiteral("Panel3"), .campo = "VALOR_IPI", .x = 260, .y = 20, .w = 118, .marcas = Cabecalho, .membro = em(DBEdit27)},
        {.peca = P::Rotulo, .pai = QStringLiteral("Panel3"), .texto = QStringLiteral("Valor Serviço"), .x = 386, .y = 2, .w = 120},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit29"), .pai = QStringLiteral("Panel3"), .campo = "VALOR_SERVICO", .x = 386, .y = 20, .w = 118, .marcas = Cabecalho, .membro = em(DBEdit29)},
        {.peca = P::Rotulo, .pai = QStringLiteral("Panel3"), .texto = QStringLiteral("Descontos"), .x = 512, .y = 2, .w = 120},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit8"), .pai = QStringLiteral("Panel3"), .campo = "DESCONTOS", .x = 512, .y = 20, .w = 118, .marcas = Cabecalho, .membro = em(DBEdit8)},
        {.peca = P::Rotulo, .pai = QStringLiteral("Panel3"), .texto = QStringLiteral("Despesas Acessórias"), .x = 638, .y = 2, .w = 120},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit9"), .pai = QStringLiteral("Panel3"), .campo = "DESPESAS_ACESSORIAS", .x = 638, .y = 20, .w = 118, .marcas = Cabecalho, .membro = em(DBEdit9)},
        {.peca = P::Rotulo, .pai = QStringLiteral("Panel3"), .texto = QStringLiteral("ICMS Substituição"), .x = 764, .y = 2, .w = 120},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit26"), .pai = QStringLiteral("Panel3"), .campo = "SUBSTITUICAO_ICMS", .x = 764, .y = 20, .w = 118, .marcas = Cabecalho | SomenteLeitura | CorMenu, .membro = em(DBEdit26)},
        {.peca = P::Rotulo, .pai = QStringLiteral("Panel3"), .texto = QStringLiteral("Valor Total"), .x = 890, .y = 2, .w = 120},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit10"), .pai = QStringLiteral("Panel3"), .campo = "VALOR_TOTAL", .x = 890, .y = 20, .w = 118, .marcas = Cabecalho, .membro = em(DBEdit10)},
        {.peca = P::Painel, .nome = QStringLiteral("Panel35"), .pai = QStringLiteral("pnBottom"), .w = 250, .alinha = alLeft, .membro = em(Panel35)},
        {.peca = P::Painel, .nome = QStringLiteral("PnlPeso"), .pai = QStringLiteral("Panel35"), .alinha = alClient, .membro = em(PnlPeso)},
        {.peca = P::Rotulo, .pai = QStringLiteral("PnlPeso"), .texto = QStringLiteral("Peso Bruto"), .x = 8, .y = 8, .w = 80},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtPesoBruto"), .pai = QStringLiteral("PnlPeso"), .campo = "PESO_BRUTO", .x = 90, .y = 4, .w = 110, .marcas = Cabecalho, .membro = em(edtPesoBruto)},
        {.peca = P::Rotulo, .pai = QStringLiteral("PnlPeso"), .texto = QStringLiteral("Peso Líquido"), .x = 8, .y = 38, .w = 80},
        {.peca = P::DBEdit, .nome = QStringLiteral("edtPesoLiquido"), .pai = QStringLiteral("PnlPeso"), .campo = "PESO_LIQUIDO", .x = 90, .y = 34, .w = 110, .marcas = Cabecalho, .membro = em(edtPesoLiquido)},
        {.peca = P::Caixa, .nome = QStringLiteral("grpInformacoesfisco"), .pai = QStringLiteral("pnBottom"), .texto = QStringLiteral(" Informações Adicionais do Fisco  "), .w = 420, .alinha = alRight, .marcas = Oculto, .membro = em(grpInformacoesfisco)},
        {.peca = P::DBMemo, .nome = QStringLiteral("memoInformacoesFisco"), .pai = QStringLiteral("grpInformacoesfisco"), .campo = "INFORMACOES_ADICIONAIS_FISCO", .alinha = alClient, .marcas = Cabecalho, .membro = em(memoInformacoesFisco)},
        {.peca = P::Caixa, .nome = QStringLiteral("GroupBox4"), .pai = QStringLiteral("pnBottom"), .texto = QStringLiteral(" Observação "), .alinha = alClient, .membro = em(GroupBox4)},
        {.peca = P::DBMemo, .nome = QStringLiteral("memoObservacoes"), .pai = QStringLiteral("GroupBox4"), .campo = "OBSERVACOES", .alinha = alClient, .marcas = Cabecalho, .membro = em(memoObservacoes)},
    };
}

// The contents of the header's boxes: the grids of the invoice's links and the freight letter.
std::vector<framework::ItemLeiaute> TF_Nota_Entrada_Detalhe_Novo::leiauteVinculos()
{
    // The parents are boxes from leiauteColunas, so that list must be built first. The data
    // sources in .fonte are read when this method runs and must be set by then. A row with .campo
    // either carries Cabecalho or names its own .fonte, as the DS_CartaFrete texts do.
    // AlinhaFilhos goes on each container placed by x and y whose child is alClient. In
    // cxDB_RegraFinanceira .itens and .valores pair by position, so "Reembolso" stores R and
    // "Compensação" stores C. The hidden GRB_RegraFinanceira ends at 66 + 40 = 106 while GroupBox6
    // is 74 high, so showing it needs a taller box.
    return {
        {.peca = P::Botao, .nome = QStringLiteral("SpeedButton8"), .pai = QStringLiteral("GroupBox6"), .texto = QStringLiteral("+"), .x = 6, .y = 18, .w = 24, .membro = em(SpeedButton8)},
        {.peca = P::Botao, .nome = QStringLiteral("SpeedButton9"), .pai = QStringLiteral("GroupBox6"), .texto = QStringLiteral("-"), .x = 32, .y = 18, .w = 24, .membro = em(SpeedButton9)},
        {.peca = P::Painel, .nome = QStringLiteral("pnBO"), .pai = QStringLiteral("GroupBox6"), .x = 60, .y = 16, .w = 150, .h = 50, .marcas = AlinhaFilhos},
        {.peca = P::Grade, .nome = QStringLiteral("grd_BO"), .pai = QStringLiteral("pnBO"), .alinha = alClient, .membro = em(grd_BO), .visao = QStringLiteral("view_BO"), .membroVisao = em(view_BO), .fonte = DS_BO, .colunas = {{"ID_BOLETIM_OCORRENCIA_DEV", QStringLiteral("B.O."), 46}, {"DATA", QStringLiteral("Data"), 70}, {"SEQUENCIAL_PEDIDO", QStringLiteral("Pedido"), 54}, {"DESC_RECEPCAO_FISICA", QStringLiteral("Recepção Física"), 40}, {"NF", QStringLiteral("N.F."), 54}, {"TIPO_DEVOLUCAO", QStringLiteral("Tipo Devolução"), 100}}},
        {.peca = P::Caixa, .nome = QStringLiteral("GRB_RegraFinanceira"), .pai = QStringLiteral("GroupBox6"), .x = 4, .y = 66, .w = 220, .h = 40, .marcas = Oculto | AlinhaFilhos, .membro = em(GRB_RegraFinanceira)},
        {.peca = P::DBRadio, .nome = QStringLiteral("cxDB_RegraFinanceira"), .pai = QStringLiteral("GRB_RegraFinanceira"), .campo = "REGRA_FINANCEIRA_DEVOLUCAO", .alinha = alClient, .marcas = Cabecalho, .membro = em(cxDB_RegraFinanceira),
         .itens = {QStringLiteral("Reembolso"), QStringLiteral("Compensação")}, .valores = {QStringLiteral("R"), QStringLiteral("C")}, .colunasRadio = 2},
        {.peca = P::Botao, .nome = QStringLiteral("btnAdicionaOc"), .pai = QStringLiteral("groupOrdemCompraAnimais"), .texto = QStringLiteral("+"), .x = 6, .y = 18, .w = 24, .membro = em(btnAdicionaOc)},
        {.peca = P::Botao, .nome = QStringLiteral("btnExcluiOc"), .pai = QStringLiteral("groupOrdemCompraAnimais"), .texto = QStringLiteral("-"), .x = 6, .y = 44, .w = 24, .membro = em(btnExcluiOc)},
        {.peca = P::Painel, .nome = QStringLiteral("pnOrdCompAnimais"), .pai = QStringLiteral("groupOrdemCompraAnimais"), .x = 34, .y = 16, .w = 180, .h = 84, .marcas = AlinhaFilhos},
        {.peca = P::Grade, .nome = QStringLiteral("grd_OrdCompAnimais"), .pai = QStringLiteral("pnOrdCompAnimais"), .alinha = alClient, .membro = em(grd_OrdCompAnimais), .visao = QStringLiteral("view_OrdCompAnimais"), .membroVisao = em(view_OrdCompAnimais), .fonte = dsOrdCompAnimais, .colunas = {{"ID_ORDEM_COMPRA_GADO", QStringLiteral("Número"), 60}, {"PECUARISTA", QStringLiteral("Pecuarista"), 110}, {"PROPRIEDADE", QStringLiteral("Propriedade"), 110}, {"VALOR_TOTAL", QStringLiteral("Valor Total"), 90}}},
        {.peca = P::Botao, .nome = QStringLiteral("b_add_ordem"), .pai = QStringLiteral("GroupBox1"), .texto = QStringLiteral("+"), .x = 6, .y = 18, .w = 24, .membro = em(b_add_ordem)},
        {.peca = P::Botao, .nome = QStringLiteral("b_exclui_ordem"), .pai = QStringLiteral("GroupBox1"), .texto = QStringLiteral("-"), .x = 6, .y = 44, .w = 24, .membro = em(b_exclui_ordem)},
        {.peca = P::Painel, .nome = QStringLiteral("pnOrdemCompra"), .pai = QStringLiteral("GroupBox1"), .x = 34, .y = 16, .w = 186, .h = 88, .marcas = AlinhaFilhos},
        {.peca = P::Grade, .nome = QStringLiteral("grd_Ordem_Compra"), .pai = QStringLiteral("pnOrdemCompra"), .alinha = alClient, .membro = em(grd_Ordem_Compra), .visao = QStringLiteral("view_Ordem_Compra"), .membroVisao = em(view_Ordem_Compra), .fonte = DS_Ordem_Compra_Entregue, .colunas = {{"ANO_ORDEM_COMPRA", QStringLiteral("Ano"), 40}, {"NUMERO_ORDEM_COMPRA", QStringLiteral("Número"), 60}, {"CODIGO_EMPENHO", QStringLiteral("Conta Contábil"), 90}, {"PRAZO_PAGAMENTO", QStringLiteral("Prazo Pagamento"), 140}}},
        {.peca = P::Painel, .nome = QStringLiteral("panel_Solicitante"), .pai = QStringLiteral("GroupBox1"), .x = 4, .y = 108, .w = 220, .h = 28, .membro = em(panel_Solicitante)},
        {.peca = P::Rotulo, .pai = QStringLiteral("panel_Solicitante"), .texto = QStringLiteral("Solicitante"), .x = 2, .y = 4, .w = 70},
        {.peca = P::DBEdit, .nome = QStringLiteral("DBEdit11"), .pai = QStringLiteral("panel_Solicitante"), .campo = "CODIGO_FUNCIONARIO", .x = 74, .w = 90, .marcas = Cabecalho, .membro = em(DBEdit11)},
        {.peca = P::Botao, .nome = QStringLiteral("b_solicitante"), .pai = QStringLiteral("panel_Solicitante"), .texto = QStringLiteral("..."), .x = 166, .w = 24, .membro = em(b_solicitante)},
        {.peca = P::Botao, .nome = QStringLiteral("btnAdicionaOrdemAbastecimento"), .pai = QStringLiteral("gbOrdemAbastecimento"), .texto = QStringLiteral("+"), .x = 6, .y = 18, .w = 24, .membro = em(btnAdicionaOrdemAbastecimento)},
        {.peca = P::Botao, .nome = QStringLiteral("btnExcluiOrdemAbastecimento"), .pai = QStringLiteral("gbOrdemAbastecimento"), .texto = QStringLiteral("-"), .x = 6, .y = 44, .w = 24, .membro = em(btnExcluiOrdemAbastecimento)},
        {.peca = P::Painel, .nome = QStringLiteral("pnOrdemAbastecimento"), .pai = QStringLiteral("gbOrdemAbastecimento"), .x = 34, .y = 16, .w = 186, .h = 54, .marcas = AlinhaFilhos},
        {.peca = P::Grade, .nome = QStringLiteral("grd_OrdemAbastecimento"), .pai = QStringLiteral("pnOrdemAbastecimento"), .alinha = alClient, .membro = em(grd_OrdemAbastecimento), .visao = QStringLiteral("view_OrdemAbastecimento"), .membroVisao = em(view_OrdemAbastecimento), .fonte = DS_OrdemAbastecimento, .colunas = {{"CODIGO_ORDEM_ABASTECIMENTO", QStringLiteral("Abastecimento"), 100}, {"ID_CTE_VIAGEM", QStringLiteral("Viagem"), 60}, {"DATA_EMISSAO", QStringLiteral("Data Emissão"), 90}}},
        {.peca = P::Rotulo, .pai = QStringLiteral("gbCartaFrete"), .texto = QStringLiteral("Chave CTe"), .x = 6, .y = 16, .w = 100, .h = 12},
        {.peca = P::DBTexto, .nome = QStringLiteral("lblChaveCTe"), .pai = QStringLiteral("gbCartaFrete"), .campo = "CHAVE_CTE", .x = 108, .y = 16, .w = 110, .h = 12, .membro = em(lblChaveCTe), .fonte = DS_CartaFrete},
        {.peca = P::Rotulo, .pai = QStringLiteral("gbCartaFrete"), .texto = QStringLiteral("Número CTe"), .x = 6, .y = 28, .w = 100, .h = 12},
        {.peca = P::DBTexto, .nome = QStringLiteral("lblNumeroCTe"), .pai = QStringLiteral("gbCartaFrete"), .campo = "NUMERO_CTE", .x = 108, .y = 28, .w = 110, .h = 12, .membro = em(lblNumeroCTe), .fonte = DS_CartaFrete},
        {.peca = P::Rotulo, .pai = QStringLiteral("gbCartaFrete"), .texto = QStringLiteral("Valor CTe"), .x = 6, .y = 40, .w = 100, .h = 12},
        {.peca = P::DBTexto, .nome = QStringLiteral("lblValorCTe"), .pai = QStringLiteral("gbCartaFrete"), .campo = "VALOR_CTE", .x = 108, .y = 40, .w = 110, .h = 12, .membro = em(lblValorCTe), .fonte = DS_CartaFrete},
        {.peca = P::Rotulo, .pai = QStringLiteral("gbCartaFrete"), .texto = QStringLiteral("Chave Carta Frete"), .x = 6, .y = 52, .w = 100, .h = 12},
        {.peca = P::DBTexto, .nome = QStringLiteral("lblChaveCartaFrete"), .pai = QStringLiteral("gbCartaFrete"), .campo = "CHAVE_CARTA_FRETE", .x = 108, .y = 52, .w = 110, .h = 12, .membro = em(lblChaveCartaFrete), .fonte = DS_CartaFrete},
        {.peca = P::Rotulo, .pai = QStringLiteral("gbCartaFrete"), .texto = QStringLiteral("Carta Frete"), .x = 6, .y = 64, .w = 100, .h = 12},
        {.peca = P::DBTexto, .nome = QStringLiteral("lblCartaFrete"), .pai = QStringLiteral("gbCartaFrete"), .campo = "NUMERO_CARTA_FRETE", .x = 108, .y = 64, .w = 110, .h = 12, .membro = em(lblCartaFrete), .fonte = DS_CartaFrete},
        {.peca = P::Rotulo, .pai = QStringLiteral("gbCartaFrete"), .texto = QStringLiteral("Vlr Carta Frete"), .x = 6, .y = 76, .w = 100, .h = 12},
        {.peca = P::DBTexto, .nome = QStringLiteral("lblValorCartaFrete"), .pai = QStringLiteral("gbCartaFrete"), .campo = "VALOR_CARTA_FRETE", .x = 108, .y = 76, .w = 110, .h = 12, .membro = em(lblValorCartaFrete), .fonte = DS_CartaFrete},
        {.peca = P::Rotulo, .pai = QStringLiteral("gbCartaFrete"), .texto = QStringLiteral("Empresa"), .x = 6, .y = 88, .w = 100, .h = 12},
        {.peca = P::DBTexto, .nome = QStringLiteral("lblEmpresaCartaFrete"), .pai = QStringLiteral("gbCartaFrete"), .campo = "EMPRESA_CTE", .x = 108, .y = 88, .w = 110, .h = 12, .membro = em(lblEmpresaCartaFrete), .fonte = DS_CartaFrete},
    };
}

// The main page control and its first page; the items' grid is built on it apart.
std::vector<framework::ItemLeiaute> TF_Nota_Entrada_Detalhe_Novo::leiautePaginas()
{
    // PageControl1 is alClient with no .pai, so it gets the height left by the panels aligned to
    // the top and bottom of the form: Panel1, pnlPageControl2 and pnBottom alone take 220 + 95 +
    // 118 = 433. It must exist before leiauteAbasImpostosFinanceiro and leiauteAbasDocumentos are
    // built, because their tabs name it as parent. Tabs follow the order of building, which keeps
    // TabSheetItens first. The & in a caption marks the next letter as its shortcut, here T; the
    // later pages use O and A, so a new caption should pick another letter.
    return {
        {.peca = P::Paginas, .nome = QStringLiteral("PageControl1"), .alinha = alClient, .membro = em(PageControl1)},
        {.peca = P::Aba, .nome = QStringLiteral("TabSheetItens"), .pai = QStringLiteral("PageControl1"), .texto = QStringLiteral("I&tens"), .membro = em(TabSheetItens)},
    };
}

// The taxes, freight apportionment and financial pages.
std::vector<framework::ItemLeiaute> TF_Nota_Entrada_Detalhe_Novo::leiauteAbasImpostosFinanceiro()
{
    // Siblings with the same alignment stack in row order: in GrCusto the 30 pixel
    // pnDistribuicaoFinanceiraTopo lies above the 32 pixel Panel16, and the grid gets what remains
    // of the 180, less the frame. Aligned bars and boxes come before the alClient sibling that
    // fills the rest, as with GrOutrosImpostos and GrIcmsIpi. Each column entry is field name,
    // heading and width; the field must exist in the data set behind .fonte, and the same field
    // may have different headings, as IMPOSTO_CREDITADO does in the two tax grids. Buttons step by
    // 82 pixels, 80 wide plus a gap of 2: 4, 86, 168.
    return {
        {.peca = P::Aba, .nome = QStringLiteral("TabSheetImpostos"), .pai = QStringLiteral("PageControl1"), .texto = QStringLiteral("Imp&ostos"), .membro = em(TabSheetImpostos)},
        {.peca = P::Caixa, .nome = QStringLiteral("GrOutrosImpostos"), .pai = QStringLiteral("TabSheetImpostos"), .texto = QStringLiteral(" Outros Impostos "), .h = 170, .alinha = alBottom, .membro = em(GrOutrosImpostos)},
        {.peca = P::Caixa, .nome = QStringLiteral("GrIcmsIpi"), .pai = QStringLiteral("TabSheetImpostos"), .texto = QStringLiteral(" ICMS/IPI/PIS/COFINS/ISS "), .alinha = alClient, .membro = em(GrIcmsIpi)},
        {.peca = P::Painel, .nome = QStringLiteral("Panel8"), .pai = QStringLiteral("GrIcmsIpi"), .h = 34, .alinha = alTop, .membro = em(Panel8)},
        {.peca = P::Rotulo, .pai = QStringLiteral("Panel8"), .texto = QStringLiteral("Natureza Operação"), .x = 6, .y = 8, .w = 110, .membro = em(lblNaturezaOperacao)},
        {.peca = P::Combo, .nome = QStringLiteral("Edit1"), .pai = QStringLiteral("Panel8"), .x = 118, .y = 4, .w = 100, .h = 24, .membro = em(Edit1)},
        {.peca = P::Rotulo, .nome = QStringLiteral("Label32"), .pai = QStringLiteral("Panel8"), .x = 224, .y = 8, .w = 300, .h = 18, .membro = em(Label32)},
        {.peca = P::Botao, .nome = QStringLiteral("b_processar"), .pai = QStringLiteral("Panel8"), .texto = QStringLiteral("Processar"), .x = 530, .y = 4, .w = 80, .membro = em(b_processar)},
        {.peca = P::Botao, .nome = QStringLiteral("b_adiciona_tributacao"), .pai = QStringLiteral("Panel8"), .texto = QStringLiteral("Adiciona"), .x = 614, .y = 4, .w = 80, .membro = em(b_adiciona_tributacao)},
        {.peca = P::Botao, .nome = QStringLiteral("b_exclui_tributacao"), .pai = QStringLiteral("Panel8"), .texto = QStringLiteral("Exclui"), .x = 698, .y = 4, .w = 80, .membro = em(b_exclui_tributacao)},
        {.peca = P::Grade, .nome = QStringLiteral("grd_Tributacao"), .pai = QStringLiteral("GrIcmsIpi"), .alinha = alClient, .membro = em(grd_Tributacao), .visao = QStringLiteral("view_Tributacao"), .membroVisao = em(view_Tributacao), .fonte = DS_Grid_Tributacao, .colunas = {{"TIPO_IMPOSTO", QStringLiteral("Tipo Imposto"), 90}, {"CODIGO_NATUREZA_OPERACAO", QStringLiteral("Natureza"), 70}, {"DESCRICAO_NATUREZA_OPERACAO", QStringLiteral("Descrição"), 200}, {"TRIBUTACAO", QStringLiteral("Tipo"), 110}, {"BASE_CALCULO", QStringLiteral("Base Cálculo"), 110}, {"ALIQUOTA", QStringLiteral("Alíquota"), 80}, {"IMPOSTO_CREDITADO", QStringLiteral("Valor Imposto"), 110}, {"OBSERVACOES", QStringLiteral("Observações"), 220}}},
        {.peca = P::Painel, .nome = QStringLiteral("Panel12"), .pai = QStringLiteral("GrOutrosImpostos"), .h = 32, .alinha = alTop, .membro = em(Panel12)},
        {.peca = P::Botao, .nome = QStringLiteral("b_add_tributacao"), .pai = QStringLiteral("Panel12"), .texto = QStringLiteral("Adiciona"), .x = 4, .y = 4, .w = 80, .membro = em(b_add_tributacao)},
        {.peca = P::Botao, .nome = QStringLiteral("b_modifica_tributacao"), .pai = QStringLiteral("Panel12"), .texto = QStringLiteral("Modifica"), .x = 86, .y = 4, .w = 80, .membro = em(b_modifica_tributacao)},
        {.peca = P::Botao, .nome = QStringLiteral("b_del_tributacao"), .pai = QStringLiteral("Panel12"), .texto = QStringLiteral("Exclui"), .x = 168, .y = 4, .w = 80, .membro = em(b_del_tributacao)},
        {.peca = P::Painel, .nome = QStringLiteral("Panel13"), .pai = QStringLiteral("GrOutrosImpostos"), .alinha = alClient, .membro = em(Panel13)},
        {.peca = P::Grade, .nome = QStringLiteral("grd_OutrosImpostos"), .pai = QStringLiteral("Panel13"), .alinha = alClient, .membro = em(grd_OutrosImpostos), .visao = QStringLiteral("view_OutrosImpostos"), .membroVisao = em(view_OutrosImpostos), .fonte = DS_Outra_Tributacao, .colunas = {{"NOME_IMPOSTO", QStringLiteral("Imposto"), 200}, {"BASE_CALCULO", QStringLiteral("Base Cálculo"), 110}, {"ALIQUOTA", QStringLiteral("Alíquota"), 80}, {"IMPOSTO_CREDITADO", QStringLiteral("Valor"), 110}}},
        {.peca = P::Aba, .nome = QStringLiteral("TabSheetFrete"), .pai = QStringLiteral("PageControl1"), .texto = QStringLiteral("Rateio de Frete"), .membro = em(TabSheetFrete)},
        {.peca = P::Painel, .nome = QStringLiteral("panelFrete"), .pai = QStringLiteral("TabSheetFrete"), .h = 32, .alinha = alTop, .membro = em(panelFrete)},
        {.peca = P::Botao, .nome = QStringLiteral("b_add_frete"), .pai = QStringLiteral("panelFrete"), .texto = QStringLiteral("Adiciona"), .x = 4, .y = 4, .w = 80, .membro = em(b_add_frete)},
        {.peca = P::Botao, .nome = QStringLiteral("b_exclui_frete"), .pai = QStringLiteral("panelFrete"), .texto = QStringLiteral("Exclui"), .x = 86, .y = 4, .w = 80, .membro = em(b_exclui_frete)},
        {.peca = P::Grade, .nome = QStringLiteral("grd_FreteNota"), .pai = QStringLiteral("TabSheetFrete"), .alinha = alClient, .membro = em(grd_FreteNota), .visao = QStringLiteral("view_FreteNota"), .membroVisao = em(view_FreteNota), .fonte = DS_Frete_Nota, .colunas = {{"SEQUENCIAL_NOTA_ENTRADA_FRETE", QStringLiteral("Nota"), 100}, {"VALOR_FRETE", QStringLiteral("Valor Frete"), 110}}},
        {.peca = P::Aba, .nome = QStringLiteral("TabSheetCusto"), .pai = QStringLiteral("PageControl1"), .texto = QStringLiteral("Fin&anceiro"), .membro = em(TabSheetCusto)},
        {.peca = P::Caixa, .nome = QStringLiteral("GrCusto"), .pai = QStringLiteral("TabSheetCusto"), .texto = QStringLiteral(" Distribuição Financeira "), .h = 180, .alinha = alTop, .membro = em(GrCusto)},
        {.peca = P::Painel, .nome = QStringLiteral("pnDistribuicaoFinanceiraTopo"), .pai = QStringLiteral("GrCusto"), .h = 30, .alinha = alTop, .membro = em(pnDistribuicaoFinanceiraTopo)},
        {.peca = P::Rotulo, .pai = QStringLiteral("pnDistribuicaoFinanceiraTopo"), .texto = QStringLiteral("Conta Contábil / Empenho da nota"), .x = 6, .y = 6, .w = 240},
        {.peca = P::Painel, .nome = QStringLiteral("Panel16"), .pai = QStringLiteral("GrCusto"), .h = 32, .alinha = alTop, .membro = em(Panel16)},
        {.peca = P::Botao, .nome = QStringLiteral("b_AdicionaCusto"), .pai = QStringLiteral("Panel16"), .texto = QStringLiteral("Adiciona"), .x = 4, .y = 4, .w = 80, .membro = em(b_AdicionaCusto)},
        {.peca = P::Botao, .nome = QStringLiteral("b_ModificaCusto"), .pai = QStringLiteral("Panel16"), .texto = QStringLiteral("Modifica"), .x = 86, .y = 4, .w = 80, .membro = em(b_ModificaCusto)},
        {.peca = P::Botao, .nome = QStringLiteral("b_ExcluiCusto"), .pai = QStringLiteral("Panel16"), .texto = QStringLiteral("Exclui"), .x = 168, .y = 4, .w = 80, .membro = em(b_ExcluiCusto)},
        {.peca = P::Rotulo, .nome = QStringLiteral("lblValorNota"), .pai = QStringLiteral("Panel16"), .texto = QStringLiteral("Valor Nota"), .x = 280, .y = 8, .w = 160, .membro = em(lblValorNota)},
        {.peca = P::Rotulo, .nome = QStringLiteral("lblDistribuido"), .pai = QStringLiteral("Panel16"), .texto = QStringLiteral("Distribuído"), .x = 450, .y = 8, .w = 160, .membro = em(lblDistribuido)},
        {.peca = P::Rotulo, .nome = QStringLiteral("lblADistribuir"), .pai = QStringLiteral("Panel16"), .texto = QStringLiteral("A Distribuir"), .x = 620, .y = 8, .w = 160, .membro = em(lblADistribuir)},
        {.peca = P::Grade, .nome = QStringLiteral("grd_DistribuicaoCusto"), .pai = QStringLiteral("GrCusto"), .alinha = alClient, .membro = em(grd_DistribuicaoCusto), .visao = QStringLiteral("view_DistribuicaoCusto"), .membroVisao = em(view_DistribuicaoCusto), .fonte = DS_DistribuicaoCusto, .colunas = {{"CODIGO_EMPENHO", QStringLiteral("Código"), 70}, {"DESCRICAO_EMPENHO", QStringLiteral("Empenho"), 220}, {"CONTA", QStringLiteral("Conta"), 100}, {"DESCRICAO_CONTA_CONTABIL", QStringLiteral("Descrição Conta"), 200}, {"DESCRICAO_OBJETO_CUSTO", QStringLiteral("Objeto de Custo"), 200}, {"VALOR", QStringLiteral("Valor"), 100}}},
        {.peca = P::Paginas, .nome = QStringLiteral("pgcTitulos"), .pai = QStringLiteral("TabSheetCusto"), .alinha = alClient, .membro = em(pgcTitulos)},
        {.peca = P::Aba, .nome = QStringLiteral("tbsTituloPagar"), .pai = QStringLiteral("pgcTitulos"), .texto = txt::TitulosPagar, .membro = em(tbsTituloPagar)},
        {.peca = P::Aba, .nome = QStringLiteral("tbsTituloReceber"), .pai = QStringLiteral("pgcTitulos"), .texto = QStringLiteral(" Título a Receber Compensados "), .membro = em(tbsTituloReceber)},
        {.peca = P::Grade, .nome = QStringLiteral("grd_Titulo_Compensacao"), .pai = QStringLiteral("tbsTituloReceber"), .alinha = alClient, .membro = em(grd_Titulo_Compensacao), .visao = QStringLiteral("view_Titulo_Compensacao"), .membroVisao = em(view_Titulo_Compensacao), .fonte = DS_Titulo_Compensacao, .colunas = {{"NUMERO_TITULO", QStringLiteral("Título"), 100}, {"DATA_VENCIMENTO", QStringLiteral("Vencimento"), 100}, {"VALOR_TITULO", QStringLiteral("Valor"), 100}, {"VALOR_COMPENSADO", QStringLiteral("Compensado"), 100}}},
        {.peca = P::Caixa, .nome = QStringLiteral("GrTitulo"), .pai = QStringLiteral("TabSheetCusto"), .texto = QStringLiteral(" Titulos a Pagar "), .alinha = alClient, .membro = em(GrTitulo)},
        {.peca = P::Painel, .nome = QStringLiteral("PanelTitulos"), .pai = QStringLiteral("GrTitulo"), .h = 32, .alinha = alTop, .membro = em(PanelTitulos)},
        {.peca = P::Botao, .nome = QStringLiteral("b_add_vencimento"), .pai = QStringLiteral("PanelTitulos"), .texto = QStringLiteral("Adiciona"), .x = 4, .y = 4, .w = 80, .membro = em(b_add_vencimento)},
        {.peca = P::Botao, .nome = QStringLiteral("b_modifica_vencimento"), .pai = QStringLiteral("PanelTitulos"), .texto = QStringLiteral("Modifica"), .x = 86, .y = 4, .w = 80, .membro = em(b_modifica_vencimento)},
        {.peca = P::Botao, .nome = QStringLiteral("b_exclui_vencimento"), .pai = QStringLiteral("PanelTitulos"), .texto = QStringLiteral("Exclui"), .x = 168, .y = 4, .w = 80, .membro = em(b_exclui_vencimento)},
        {.peca = P::Grade, .nome = QStringLiteral("grd_Titulo_Pagar"), .pai = QStringLiteral("GrTitulo"), .alinha = alClient, .membro = em(grd_Titulo_Pagar), .visao = QStringLiteral("view_Titulo_Pagar"), .membroVisao = em(view_Titulo_Pagar), .fonte = DS_Titulo_Pagar, .colunas = {{"NUMERO_TITULO", QStringLiteral("Título"), 110}, {"DATA_EMISSAO", QStringLiteral("Emissão"), 100}, {"DATA_VENCIMENTO", QStringLiteral("Vencimento"), 100}, {"VALOR_TITULO", QStringLiteral("Valor"), 110}, {"SITUACAO", QStringLiteral("Situação"), 70}}},
    };
}

// The fixed-asset history, invoices, related documents, attachments and conference pages.
std::vector<framework::ItemLeiaute> TF_Nota_Entrada_Detalhe_Novo::leiauteAbasDocumentos()
{
    // These tabs join PageControl1 after the financial ones, in this order. On
    // tsDocumentosRelacionados two alTop bars of 32 stack in row order, so the grid starts 64
    // pixels down. In checkRateioManual the caption is in .texto, and .itens holds the two field
    // values, "1" and "0", so their order matters. A column may have a fourth entry, its number
    // format: with "0.00" the value 1234.5 shows as 1234.50, and in the longer format the part
    // after the semicolon serves negative amounts. b_EnviarAnalise belongs to ToolBar1, not to a
    // page; being built last puts it after the buttons from leiauteCabecalho.
    return {
        {.peca = P::Aba, .nome = QStringLiteral("TabSheetEquipamento"), .pai = QStringLiteral("PageControl1"), .texto = QStringLiteral("Histórico do Bem"), .membro = em(TabSheetEquipamento)},
        {.peca = P::Painel, .nome = QStringLiteral("PanelEquipamento"), .pai = QStringLiteral("TabSheetEquipamento"), .h = 32, .alinha = alTop, .membro = em(PanelEquipamento)},
        {.peca = P::Botao, .nome = QStringLiteral("b_add_historico"), .pai = QStringLiteral("PanelEquipamento"), .texto = QStringLiteral("Adiciona"), .x = 4, .y = 4, .w = 80, .membro = em(b_add_historico)},
        {.peca = P::Botao, .nome = QStringLiteral("b_modifica_historico"), .pai = QStringLiteral("PanelEquipamento"), .texto = QStringLiteral("Modifica"), .x = 86, .y = 4, .w = 80, .membro = em(b_modifica_historico)},
        {.peca = P::Botao, .nome = QStringLiteral("b_exclui_historico"), .pai = QStringLiteral("PanelEquipamento"), .texto = QStringLiteral("Exclui"), .x = 168, .y = 4, .w = 80, .membro = em(b_exclui_historico)},
        {.peca = P::Grade, .nome = QStringLiteral("grd_HistoricoEquip"), .pai = QStringLiteral("TabSheetEquipamento"), .alinha = alClient, .membro = em(grd_HistoricoEquip), .visao = QStringLiteral("view_HistoricoEquip"), .membroVisao = em(view_HistoricoEquip), .fonte = DS_HistoricoEquip, .colunas = {{"CODIGO_BEM", QStringLiteral("Bem"), 80}, {"DESCRICAO_BEM", QStringLiteral("Descrição"), 260}, {"HISTORICO", QStringLiteral("Histórico"), 400}}},
        {.peca = P::Aba, .nome = QStringLiteral("TabInvoice"), .pai = QStringLiteral("PageControl1"), .texto = QStringLiteral("Invoices"), .membro = em(TabInvoice)},
        {.peca = P::Painel, .nome = QStringLiteral("PanelInvoice"), .pai = QStringLiteral("TabInvoice"), .h = 32, .alinha = alTop, .membro = em(PanelInvoice)},
        {.peca = P::Botao, .nome = QStringLiteral("b_add_invoice"), .pai = QStringLiteral("PanelInvoice"), .texto = QStringLiteral("Adiciona"), .x = 4, .y = 4, .w = 80, .membro = em(b_add_invoice)},
        {.peca = P::Botao, .nome = QStringLiteral("b_exclui_invoice"), .pai = QStringLiteral("PanelInvoice"), .texto = QStringLiteral("Exclui"), .x = 86, .y = 4, .w = 80, .membro = em(b_exclui_invoice)},
        {.peca = P::Botao, .nome = QStringLiteral("b_pesquisa_invoice"), .pai = QStringLiteral("PanelInvoice"), .texto = QStringLiteral("Número Invoice..."), .x = 168, .y = 4, .w = 120, .membro = em(b_pesquisa_invoice)},
        {.peca = P::Grade, .nome = QStringLiteral("grd_Invoice"), .pai = QStringLiteral("TabInvoice"), .alinha = alClient, .membro = em(grd_Invoice), .visao = QStringLiteral("view_Invoice"), .membroVisao = em(view_Invoice), .fonte = DS_NotaEntradaInvoice, .colunas = {{"CODIGO_EMPRESA", QStringLiteral("Empresa"), 60}, {"NUMERO_INVOICE", QStringLiteral("Número Invoice"), 120}, {"ID_ORDEM_VENDA", QStringLiteral("Ordem de Venda"), 110}, {"DESCRICAO", QStringLiteral("Descrição"), 260}, {"VALOR", QStringLiteral("Valor Despesa"), 110, "0.00"}}},
        {.peca = P::Aba, .nome = QStringLiteral("tsDocumentosRelacionados"), .pai = QStringLiteral("PageControl1"), .texto = QStringLiteral("Documentos Relacionados"), .membro = em(tsDocumentosRelacionados)},
        {.peca = P::Painel, .nome = QStringLiteral("PanelTipoDocumentos"), .pai = QStringLiteral("tsDocumentosRelacionados"), .h = 32, .alinha = alTop, .membro = em(PanelTipoDocumentos)},
        {.peca = P::Rotulo, .pai = QStringLiteral("PanelTipoDocumentos"), .texto = QStringLiteral("Tipo"), .x = 6, .y = 8, .w = 40},
        {.peca = P::DBCombo, .nome = QStringLiteral("dbcomboTipo"), .pai = QStringLiteral("PanelTipoDocumentos"), .campo = "TIPO_DOCUMENTOS_RELACIONADOS", .x = 48, .y = 4, .w = 70, .h = 24, .marcas = Cabecalho, .membro = em(dbcomboTipo), .itens = {QStringLiteral("NE"), QStringLiteral("NS"), QStringLiteral("RG"), QStringLiteral("NP"), QStringLiteral("CT")}},
        {.peca = P::DBCheck, .nome = QStringLiteral("checkRateioManual"), .pai = QStringLiteral("PanelTipoDocumentos"), .texto = QStringLiteral("Rateio Manual"), .campo = "RATEIO_MANUAL", .x = 130, .y = 6, .w = 120, .h = 20, .marcas = Cabecalho, .membro = em(checkRateioManual), .itens = {QStringLiteral("1"), QStringLiteral("0")}},
        {.peca = P::Painel, .nome = QStringLiteral("Panel22"), .pai = QStringLiteral("tsDocumentosRelacionados"), .h = 32, .alinha = alTop, .membro = em(Panel22)},
        {.peca = P::Botao, .nome = QStringLiteral("b_add_documento"), .pai = QStringLiteral("Panel22"), .texto = QStringLiteral("Adiciona"), .x = 4, .y = 4, .w = 80, .membro = em(b_add_documento)},
        {.peca = P::Botao, .nome = QStringLiteral("b_exclui_documento"), .pai = QStringLiteral("Panel22"), .texto = QStringLiteral("Exclui"), .x = 86, .y = 4, .w = 80, .membro = em(b_exclui_documento)},
        {.peca = P::Botao, .nome = QStringLiteral("b_referenciados"), .pai = QStringLiteral("Panel22"), .texto = QStringLiteral("Referenciados"), .x = 168, .y = 4, .w = 100, .membro = em(b_referenciados)},
        {.peca = P::Grade, .nome = QStringLiteral("grd_DocRelacionados"), .pai = QStringLiteral("tsDocumentosRelacionados"), .alinha = alClient, .membro = em(grd_DocRelacionados), .visao = QStringLiteral("view_DocRelacionados"), .membroVisao = em(view_DocRelacionados), .fonte = DS_DocumentosRelacionados, .colunas = {{"TIPO", QStringLiteral("Tipo"), 110}, {"VALOR_RATEIO", QStringLiteral("Rateio"), 80, " ,0.00;- ,0.00"}, {"ESPECIE", QStringLiteral("Espécie"), 60}, {"SERIE", QStringLiteral("Série"), 50}, {"NUMERO_DOCUMENTO", QStringLiteral("Documento"), 90}, {"DATA_ENTRADA", QStringLiteral("Data Entrada"), 90}, {"DATA_EMISSAO", QStringLiteral("Data Emissão"), 90}, {"CLIENTE_FORNECEDOR", QStringLiteral("Cliente/Fornecedor"), 240}, {"VALOR_TOTAL", QStringLiteral("Valor Documento"), 110, " ,0.00;- ,0.00"}, {"VALOR_FRETE", QStringLiteral("Valor Frete"), 90, " ,0.00;- ,0.00"}, {"SEQUENCIAL_ROMANEIO", QStringLiteral("Romaneio"), 80}}},
        {.peca = P::Aba, .nome = QStringLiteral("tabAnexos"), .pai = QStringLiteral("PageControl1"), .texto = QStringLiteral("Anexos"), .membro = em(tabAnexos)},
        {.peca = P::Painel, .nome = QStringLiteral("Panel26"), .pai = QStringLiteral("tabAnexos"), .h = 32, .alinha = alTop, .membro = em(Panel26)},
        {.peca = P::Botao, .nome = QStringLiteral("B_AdicionaAnexos"), .pai = QStringLiteral("Panel26"), .texto = QStringLiteral("Adiciona Anexo"), .x = 4, .y = 4, .w = 110, .membro = em(B_AdicionaAnexos)},
        {.peca = P::Botao, .nome = QStringLiteral("B_ModificaAnexos"), .pai = QStringLiteral("Panel26"), .texto = QStringLiteral("Modifica Anexo"), .x = 118, .y = 4, .w = 110, .membro = em(B_ModificaAnexos)},
        {.peca = P::Botao, .nome = QStringLiteral("B_ExcluiAnexos"), .pai = QStringLiteral("Panel26"), .texto = QStringLiteral("Exclui Anexo"), .x = 232, .y = 4, .w = 110, .membro = em(B_ExcluiAnexos)},
        {.peca = P::Grade, .nome = QStringLiteral("grd_Anexos"), .pai = QStringLiteral("tabAnexos"), .alinha = alClient, .membro = em(grd_Anexos), .visao = QStringLiteral("view_Anexos"), .membroVisao = em(view_Anexos), .fonte = DS_NotaEntradaAnexos, .colunas = {{"ORIGEM", QStringLiteral("Origem"), 160}, {"DESCRICAO", QStringLiteral("Descrição"), 420}, {"NOME_ARQUIVO", QStringLiteral("Arquivo"), 260}}},
        {.peca = P::Aba, .nome = QStringLiteral("TabSheetConferencia"), .pai = QStringLiteral("PageControl1"), .texto = QStringLiteral("Conferência"), .membro = em(TabSheetConferencia)},
        {.peca = P::Painel, .nome = QStringLiteral("PanelConferencia"), .pai = QStringLiteral("TabSheetConferencia"), .h = 32, .alinha = alTop, .membro = em(PanelConferencia)},
        {.peca = P::Botao, .nome = QStringLiteral("b_baixar"), .pai = QStringLiteral("PanelConferencia"), .texto = QStringLiteral("&Baixar Divergências"), .x = 4, .y = 4, .w = 140, .membro = em(b_baixar)},
        {.peca = P::Botao, .nome = QStringLiteral("b_reabrir"), .pai = QStringLiteral("PanelConferencia"), .texto = QStringLiteral("&Reabrir Divergências"), .x = 148, .y = 4, .w = 140, .membro = em(b_reabrir)},
        {.peca = P::BotaoBarra, .nome = QStringLiteral("b_EnviarAnalise"), .pai = QStringLiteral("ToolBar1"), .texto = QStringLiteral("Enviar para Análise"), .w = 130, .membro = em(b_EnviarAnalise)},
    };
}

} // namespace korvel::invoices
