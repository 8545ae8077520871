// The version-2 form's screen: the header with the document's number, supplier, value, dates,
// category and purchase orders; the banded item grid pairing each supplier value ("DE") with the
// company's ("PARA"); and the panels of payable titles, cost distribution and related documents.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/de_para_comum.h"
#include "xml_import/de_para_comum_tela.h"
#include "xml_import/textos_de_para.h"

#include "platform/data/memtable.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"

namespace korvel::xml_import {

using namespace korvel::ui;
using comum::ColunaDef;
using comum::componente;

// Builds the version-2 screen in code, from top to bottom: criaTela lays out the header, then
// hands over to criaGradeItens for the banded item grid and to criaPaineis for the panels
// underneath. The grids are tied to their data sources as they are made, so DataSource,
// DS_DistribuicaoCusto and DS_DocRelacionados have to be set before criaTela runs. Alignment is
// applied from the inside out: each group once its children exist, then the row of panels, and the
// form itself last.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::criaTela()
{
    using comum::rotulo;
    SetClientSize(1280, 720);
    B_Novo->SetVisible(false);

    pnlCabecalho = componente<TPanel>(this, "pnlCabecalho");
    pnlCabecalho->SetAlign(alTop);
    // The height follows from the lowest control: the purchase order memo starts at 74 and is 34
    // high, so it ends at 108 and leaves 4 pixels. A taller memo needs a taller panel.
    pnlCabecalho->SetHeight(112);
    pnlCabecalho->SetBevelOuter(bvNone);
    QWidget* c = pnlCabecalho;
    // The same first line as the current form's, narrower; the purchase orders typed under it.
    comum::cabecalhoDocumento(this, c,
                              {/*larguraRemetente*/ 360, /*valor*/ 500, /*larguraValor*/ 100, /*emissao*/ 610, /*entrada*/ 730,
                               /*categoria*/ 850, /*larguraCategoria*/ 200, QRect(1170, 20, 90, 30), QRect(1000, 60, 200, 28), QString()});
    Label2 = rotulo(c, "Label2", QStringLiteral("Ordem de Compra"), 10, 58);
    Memo_OrdemCompra = componente<TMemo>(c, "Memo_OrdemCompra");
    Memo_OrdemCompra->SetBounds(10, 74, 180, 34);
    B_OrdemCompra = componente<TSpeedButton>(c, "B_OrdemCompra");
    B_OrdemCompra->SetCaption(QStringLiteral("..."));
    // The buttons continue the memo's line with gaps of 4 pixels: the memo ends at 10 + 180 = 190,
    // this button runs from 194 to 220, and the next one starts at 224. Moving one means shifting
    // those to its right.
    B_OrdemCompra->SetBounds(194, 74, 26, 24);
    B_LimpaOC = componente<TSpeedButton>(c, "B_LimpaOC");
    B_LimpaOC->SetCaption(QStringLiteral("Limpar"));
    B_LimpaOC->SetBounds(224, 74, 60, 24);
    // The shared helper places the hints; the preenchimento one is kept in a member so that it can
    // be reached after the screen is built.
    lbPreenchimento = comum::dicasCabecalho(c, 300, 62, 84).preenchimento;

    criaGradeItens();
    criaPaineis();
    AlignControls();
}

// The grid comes from one table of column definitions given to the shared builder; the tax columns
// are then looked up by name and stored in members, and the finished view is set on cxGrid1 at the
// end.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::criaGradeItens()
{
    // The number after the width is the column's band, counted from 0 in the caption list passed
    // to gradeItens: CfopDe has 2 and so lands under "CFOP", AliquotaPis has 5 and lands under
    // "PIS/COFINS". Inserting a band in the middle of that list means renumbering the columns
    // after it. The table is static, so it is built on the first call and shared by later
    // instances of the form.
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
    // This form's grid has no retained ICMS-ST band.
    auto* v = comum::gradeItens(this, cxGrid1, DataSource, {"Itens", "Material", "CFOP", "ICMS", "IPI", "PIS/COFINS"}, colunas);
    cxGrid1DBBandedTableView1 = v;
    const QString p = v->objectName();
    // A column's object name is the view's name followed by the short name from the table above,
    // so "CfopDe" is searched as the view's name plus CfopDe. findChild returns null when nothing
    // matches: a column renamed in the table but not in the lookups below leaves its member null,
    // with no error at this point.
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
    cxGrid1->SetView(v);
}

// Makes the titles panel through the shared helper first, then two groups beside it in the same
// row: cost distribution with a fixed width, and related documents in the space that is left.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::criaPaineis()
{
    using comum::grupo;
    // Keep this call ahead of the groups: they take pnlPaineis as their parent, and this method
    // does not create that panel itself. The columns passed are this form's own choice for the
    // titles grid.
    comum::paineisComTitulos(this, 560,
                             {
                                 {"Fornecedor", "Fornecedor", "Fornecedor", 70, 0, false, true},
                                 {"RazaoSocial", "Razão Social", "RazaoSocial", 200, 0, true, false},
                                 {"NumeroDuplicata", "Duplicata", "NumeroDuplicata", 64, 0, false, false},
                                 {"DataVencimento", "Data Vencimento", "DataVencimento", 96, 0, false, false},
                                 {"Valor", "Valor", "Valor", 84, 0, false, false},
                             });

    GBDistribuicao = grupo(pnlPaineis, "GBDistribuicao", QStringLiteral("Distribuição Financeira"));
    GBDistribuicao->SetAlign(alLeft);
    // Wide enough for the two buttons of the group: the second starts at 188 and is 180 wide, so
    // it ends at 368.
    GBDistribuicao->SetWidth(400);
    // The group starts hidden, so code that wants the cost distribution on screen has to show it
    // explicitly.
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
    // The grid fills what the 30-pixel button panel above it leaves free, and so follows the
    // group's height.
    cxGrid5->SetAlign(alClient);
    cxGrid5DBTableView1 = comum::criaGrade(cxGrid5, this, "cxGrid5DBTableView1", DS_DistribuicaoCusto, comum::colunasDistribuicao(140, 100));
    GBDistribuicao->AlignControls();

    grpDocReferenciados = grupo(pnlPaineis, "grpDocReferenciados", QStringLiteral("Documentos Referenciados"));
    // As the client-aligned member of the row, this group has no width of its own and takes what
    // the left-aligned ones leave.
    grpDocReferenciados->SetAlign(alClient);
    cxGrid3 = componente<TcxGrid>(grpDocReferenciados, "cxGrid3");
    cxGrid3->SetAlign(alClient);
    cxGridDBTableView1 = comum::criaGrade(cxGrid3, this, "cxGridDBTableView1", DS_DocRelacionados, comum::colunasDocRelacionados());
    grpDocReferenciados->AlignControls();
    pnlPaineis->AlignControls();
}

} // namespace korvel::xml_import
