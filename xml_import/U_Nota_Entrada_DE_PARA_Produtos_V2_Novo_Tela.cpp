// The version-2 form's screen: the header with the document's number, supplier, value, dates,
// category and purchase orders; the banded item grid pairing each supplier value ("DE") with the
// company's ("PARA"); and the panels of payable titles, cost distribution and related documents.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/de_para_comum.h"
#include "xml_import/textos_de_para.h"

#include "platform/data/memtable.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"

namespace korvel::xml_import {

using namespace korvel::ui;
using comum::ColunaDef;
using comum::componente;

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::criaTela()
{
    using comum::rotulo;
    SetClientSize(1280, 720);
    B_Novo->SetVisible(false);

    pnlCabecalho = componente<TPanel>(this, "pnlCabecalho");
    pnlCabecalho->SetAlign(alTop);
    pnlCabecalho->SetHeight(112);
    pnlCabecalho->SetBevelOuter(bvNone);
    QWidget* c = pnlCabecalho;
    rotulo(c, "lblNotaEntrada", QStringLiteral("Nota Entrada"), 10, 8);
    L_Documento = rotulo(c, "L_Documento", QString(), 10, 26, true);
    L_Documento->setMinimumWidth(110);
    rotulo(c, "lblRemetente", QStringLiteral("Remetente"), 130, 8);
    L_Remetente = rotulo(c, "L_Remetente", QString(), 130, 26, true);
    L_Remetente->setMinimumWidth(360);
    rotulo(c, "lblValor", QStringLiteral("Valor"), 500, 8);
    L_Valor = rotulo(c, "L_Valor", QString(), 500, 26, true);
    L_Valor->setMinimumWidth(100);
    rotulo(c, "lblDataEmissao", QStringLiteral("Data Emissão"), 610, 8);
    edt_DataEmi = componente<TcxDateEdit>(c, "edt_DataEmi");
    edt_DataEmi->SetBounds(610, 24, 110, 24);
    rotulo(c, "lblDataEntrada", QStringLiteral("Data Entrada"), 730, 8);
    edt_Data = componente<TcxDateEdit>(c, "edt_Data");
    edt_Data->SetBounds(730, 24, 110, 24);
    rotulo(c, "lblCategoriaEntrada", QStringLiteral("Categoria de Entrada"), 850, 8);
    edt_CategoriaEntrada = componente<TcxSpinEdit>(c, "edt_CategoriaEntrada");
    edt_CategoriaEntrada->SetBounds(850, 24, 70, 24);
    b_Pesquisa = componente<TSpeedButton>(c, "b_Pesquisa");
    b_Pesquisa->SetCaption(QStringLiteral("..."));
    b_Pesquisa->SetBounds(922, 24, 26, 24);
    lblCategoria = rotulo(c, "lblCategoria", QString(), 954, 28);
    lblCategoria->setMinimumWidth(200);
    btnPreview = componente<TSpeedButton>(c, "btnPreview");
    btnPreview->SetCaption(QStringLiteral("&DANFE"));
    btnPreview->SetBounds(1170, 20, 90, 30);
    btnVisualizaRegrasImpostos = componente<TSpeedButton>(c, "btnVisualizaRegrasImpostos");
    btnVisualizaRegrasImpostos->SetCaption(QStringLiteral("Visualizar Regras de Impostos"));
    btnVisualizaRegrasImpostos->SetBounds(1000, 60, 200, 28);
    btnVisualizaRegrasImpostos->SetVisible(false);
    Label2 = rotulo(c, "Label2", QStringLiteral("Ordem de Compra"), 10, 58);
    Memo_OrdemCompra = componente<TMemo>(c, "Memo_OrdemCompra");
    Memo_OrdemCompra->SetBounds(10, 74, 180, 34);
    B_OrdemCompra = componente<TSpeedButton>(c, "B_OrdemCompra");
    B_OrdemCompra->SetCaption(QStringLiteral("..."));
    B_OrdemCompra->SetBounds(194, 74, 26, 24);
    B_LimpaOC = componente<TSpeedButton>(c, "B_LimpaOC");
    B_LimpaOC->SetCaption(QStringLiteral("Limpar"));
    B_LimpaOC->SetBounds(224, 74, 60, 24);
    rotulo(c, "lblAgruparQtde", txt::AgruparQtde, 300, 62);
    lbPreenchimento = rotulo(c, "lbPreenchimento", txt::Preenchimento, 300, 84, true);
    comum::corDoTexto(lbPreenchimento, Qt::red);

    criaGradeItens();
    criaPaineis();
    AlignControls();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::criaGradeItens()
{
    cxGrid1 = componente<TcxGrid>(this, "cxGrid1");
    cxGrid1->SetAlign(alTop);
    cxGrid1->SetHeight(262);
    auto* v = new TcxGridDBBandedTableView(this, QStringLiteral("cxGrid1DBBandedTableView1"));
    cxGrid1DBBandedTableView1 = v;
    for (const char* banda : {"Itens", "Material", "CFOP", "ICMS", "IPI", "PIS/COFINS"})
        v->CreateBand(QString::fromUtf8(banda));
    v->DataController()->SetDataSource(DataSource);
    v->SetShowFooter(true);
    const QString p = QStringLiteral("cxGrid1DBBandedTableView1");
    static const std::vector<ColunaDef> colunas = {
        {"ProdutoDe", "Código", "ProdutoDe", 70, 0, true, false},
        {"ProdutoDescricao", "Descrição", "ProdutoDescricao", 170, 0, true, false},
        {"ProdutoQtde", "Qtde", "ProdutoQtde", 62, 0, true, false},
        {"UnidadeMedida", "Und", "UnidadeMedida", 40, 0, true, false},
        {"ProdutoUnitario", "Unitário", "ProdutoUnitario", 70, 0, true, false},
        {"ProdutoValor", "Valor Bruto", "ProdutoValor", 76, 0, true, false},
        {"ProdutoValorLiquido", "Valor Líquido", "ProdutoValorLiquido", 82, 0, true, false},
        {"ProdutoPara", "Código", "ProdutoPara", 62, 1, false, true},
        {"DescricaoProdutoPara", "Descrição", "DescricaoProdutoPara", 150, 1, true, false},
        {"UnidadeMaterial", "Und", "UnidadeMaterial", 48, 1, false, true},
        {"FatorConversao", "Fator", "FatorConversao", 44, 1, false, false},
        {"QuantidadeCompra", "Qtde Compra", "QuantidadeCompra", 78, 1, true, false},
        {"UnidadeEstoque", "Und Estoque", "UnidadeEstoque", 76, 1, true, false},
        {"QuantidadeConvertida", "Qtde Estoque", "QuantidadeConvertida", 80, 1, true, false},
        {"AplicacaoDireta", "Ap.D", "AplicacaoDireta", 34, 1, true, false},
        {"CodigoAlmoxarifado", "Almox", "CodigoAlmoxarifado", 48, 1, false, true},
        {"AgruparMaterial", "Agrupar Qtde*", "AgruparMaterial", 84, 1, false, false},
        {"CfopDe", "DE", "CfopDe", 44, 2, true, false},
        {"CfopPara", "PARA", "CfopPara", 56, 2, false, true},
        {"IcmsDe", "DE", "IcmsDe", 40, 3, true, false},
        {"IcmsPara", "PARA", "IcmsPara", 56, 3, false, true},
        {"AliquotaIcms", "Alíq.", "AliquotaIcms", 44, 3, false, false},
        {"ReducaoIcms", "% Redução", "ReducaoIcms", 66, 3, false, false},
        {"IpiDe", "DE", "IpiDe", 40, 4, true, false},
        {"IpiPara", "PARA", "IpiPara", 56, 4, false, true},
        {"AliquotaIPI", "Alíq.", "AliquotaIPI", 44, 4, false, false},
        {"CofinsDe", "DE", "CofinsDe", 40, 5, true, false},
        {"CofinsPara", "PARA", "CofinsPara", 56, 5, false, true},
        {"AliquotaPis", "Alíq.PIS", "AliquotaPis", 60, 5, false, false},
        {"AliquotaCofins", "Alíq.COF", "AliquotaCofins", 60, 5, false, false},
    };
    int i = 0;
    for (const ColunaDef& def : colunas)
        comum::criaColuna(v, p, def, i++);
    auto col = [v, &p](const char* nome) { return v->findChild<TcxGridColumn*>(p + QString::fromLatin1(nome)); };
    cxGrid1DBBandedTableView1CfopDe = col("CfopDe");
    cxGrid1DBBandedTableView1CfopPara = col("CfopPara");
    cxGrid1DBBandedTableView1IcmsDe = col("IcmsDe");
    cxGrid1DBBandedTableView1IcmsPara = col("IcmsPara");
    cxGrid1DBBandedTableView1AliquotaIcms = col("AliquotaIcms");
    cxGrid1DBBandedTableView1IpiDe = col("IpiDe");
    cxGrid1DBBandedTableView1IpiPara = col("IpiPara");
    cxGrid1DBBandedTableView1AliquotaIPI = col("AliquotaIPI");
    cxGrid1DBBandedTableView1CofinsDe = col("CofinsDe");
    cxGrid1DBBandedTableView1CofinsPara = col("CofinsPara");
    cxGrid1DBBandedTableView1AliquotaPis = col("AliquotaPis");
    cxGrid1DBBandedTableView1AliquotaCofins = col("AliquotaCofins");
    col("AgruparMaterial")->SetKind(ckCheckBox);
    col("AgruparMaterial")->SetCheckValues(Variant(QStringLiteral("S")), Variant());
    col("ProdutoValorLiquido")->SetFooterSummary(skSum, QStringLiteral("###,###,###,##0.00"));
    cxGrid1->SetView(v);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::criaPaineis()
{
    using comum::grupo;
    pnlPaineis = componente<TPanel>(this, "pnlPaineis");
    pnlPaineis->SetAlign(alClient);
    pnlPaineis->SetBevelOuter(bvNone);

    const comum::GrupoTitulos titulos = comum::grupoTitulos(pnlPaineis, this, 560, Ds_Titulos,
                                                            {
                                                                {"Fornecedor", "Fornecedor", "Fornecedor", 70, 0, false, true},
                                                                {"RazaoSocial", "Razão Social", "RazaoSocial", 200, 0, true, false},
                                                                {"NumeroDuplicata", "Duplicata", "NumeroDuplicata", 64, 0, false, false},
                                                                {"DataVencimento", "Data Vencimento", "DataVencimento", 96, 0, false, false},
                                                                {"Valor", "Valor", "Valor", 84, 0, false, false},
                                                            });
    grpTituloPagar = titulos.grupo;
    pTituloPagar = titulos.botoes;
    sbInserirTitulo = titulos.inserir;
    sbExcluirTitulo = titulos.excluir;
    cxGrid2 = titulos.grade;
    cxGrid2DBTableView1 = titulos.visao;

    GBDistribuicao = grupo(pnlPaineis, "GBDistribuicao", QStringLiteral("Distribuição Financeira"));
    GBDistribuicao->SetAlign(alLeft);
    GBDistribuicao->SetWidth(400);
    GBDistribuicao->SetVisible(false);
    pnlDistribuicaoBotoes = componente<TPanel>(GBDistribuicao, "pnlDistribuicaoBotoes");
    pnlDistribuicaoBotoes->SetAlign(alTop);
    pnlDistribuicaoBotoes->SetHeight(30);
    pnlDistribuicaoBotoes->SetBevelOuter(bvNone);
    BIncluirDistribuicao = componente<TSpeedButton>(pnlDistribuicaoBotoes, "BIncluirDistribuicao");
    BIncluirDistribuicao->SetCaption(QStringLiteral("Inclui Distribuição Financeira"));
    BIncluirDistribuicao->SetBounds(4, 3, 180, 24);
    BExcluirDistribuicao = componente<TSpeedButton>(pnlDistribuicaoBotoes, "BExcluirDistribuicao");
    BExcluirDistribuicao->SetCaption(QStringLiteral("Exclui Distribuição Financeira"));
    BExcluirDistribuicao->SetBounds(188, 3, 180, 24);
    cxGrid5 = componente<TcxGrid>(GBDistribuicao, "cxGrid5");
    cxGrid5->SetAlign(alClient);
    cxGrid5DBTableView1 = comum::criaGrade(cxGrid5, this, "cxGrid5DBTableView1", DS_DistribuicaoCusto,
                                           {
                                               {"CodigoContaContabil", "Conta", "CodigoContaContabil", 60, 0, false, true},
                                               {"ContaContabil", "Conta Contábil", "ContaContabil", 140, 0, true, false},
                                               {"CodigoObjetoCusto", "Objeto", "CodigoObjetoCusto", 60, 0, false, true},
                                               {"ObjetoCusto", "Objeto Custo", "ObjetoCusto", 100, 0, true, false},
                                               {"Valor", "Valor", "Valor", 80, 0, false, false},
                                           });
    GBDistribuicao->AlignControls();

    grpDocReferenciados = grupo(pnlPaineis, "grpDocReferenciados", QStringLiteral("Documentos Referenciados"));
    grpDocReferenciados->SetAlign(alClient);
    cxGrid3 = componente<TcxGrid>(grpDocReferenciados, "cxGrid3");
    cxGrid3->SetAlign(alClient);
    cxGridDBTableView1 = comum::criaGrade(cxGrid3, this, "cxGridDBTableView1", DS_DocRelacionados,
                                          {
                                              {"Nota", "Nota", "Nota", 70, 0, true, false},
                                              {"DataEmissao", "Data Emissão", "DataEmissao", 84, 0, true, false},
                                              {"especie", "Espécie", "especie", 50, 0, true, false},
                                              {"serie", "Série", "serie", 40, 0, true, false},
                                              {"Mod", "Modelo", "Mod", 46, 0, true, false},
                                              {"Valor", "Valor", "Valor", 76, 0, true, false},
                                              {"chaveacesso", "Chave Acesso", "chaveacesso", 300, 0, true, false},
                                          });
    grpDocReferenciados->AlignControls();
    pnlPaineis->AlignControls();
}

} // namespace korvel::xml_import
