// The mapping form's screen: the header panel with the document's number, supplier, value, dates
// and category; the banded item grid pairing each supplier value ("DE") with the company's
// ("PARA"); and the panels of payable titles, cost distribution, related documents, purchase
// orders, occurrence bulletins and cattle purchase orders.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/de_para_comum.h"
#include "xml_import/de_para_comum_tela.h"
#include "xml_import/textos_de_para.h"

#include "platform/data/db.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"

#include <QFont>
#include <QPalette>

namespace korvel::xml_import {

using namespace korvel::ui;

namespace {

using comum::ColunaDef;
using comum::componente;
using comum::corDoTexto;
using comum::criaColuna;
using comum::criaGrade;
using comum::grupo;
using comum::rotulo;

} // namespace

// Builds the form's widgets in one top-down pass and keeps pointers to them in members, so the
// rest of the class can fill, show or hide them later. criaTela makes the header, then calls
// criaGradeItens and criaPaineis, adds a hidden progress panel and finally lays out the form.
// Grids are described as tables of ColunaDef rows that shared helpers in comum turn into views
// bound to the form's data sources. The data side has to exist first: RxMemoryData is dereferenced
// here to hook a field's text, and the data sources are handed to the grid builders. Q_FormatoST
// may still be closed at this point, because it is consulted only when a cell's text is asked for.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::criaTela()
{
    // The fixed positions below are worked out for this width: the rightmost header rectangle
    // starts at 1206 and is 70 wide, so it ends at 1276, 4 pixels inside the edge. A narrower form
    // would cut it off.
    SetClientSize(1280, 760);
    B_Novo->SetVisible(false);

    // --- header ---------------------------------------------------------------------------------
    pnlCabecalho = componente<TPanel>(this, "pnlCabecalho");
    pnlCabecalho->SetAlign(alTop);
    // Leaves room for the second line of the header: its buttons start at 56 and are 28 high, so
    // they end at 84 of these 96 pixels.
    pnlCabecalho->SetHeight(96);
    pnlCabecalho->SetBevelOuter(bvNone);
    QWidget* c = pnlCabecalho;
    // The DANFE button on the second line, beside the tax-rule button: the category's name on the
    // first needs the room up to the window's edge.
    const comum::RotulosCabecalho r = comum::cabecalhoDocumento(
        this, c,
        {/*larguraRemetente*/ 380, /*valor*/ 520, /*larguraValor*/ 110, /*emissao*/ 640, /*entrada*/ 760, /*categoria*/ 880,
         /*larguraCategoria*/ 260, QRect(1206, 56, 70, 28), QRect(1000, 56, 200, 28), QStringLiteral("Pesquisar Categoria de Entrada")});
    // The helper hands its labels back in a local struct, so they are copied into members here to
    // stay reachable after this method returns.
    lblNotaEntrada = r.nota;
    lblRemetente = r.remetente;
    lblValor = r.valor;
    lblDataEmissao = r.emissao;
    lblDataEntrada = r.entrada;
    lblCategoriaEntrada = r.categoria;
    const comum::DicasCabecalho dicas = comum::dicasCabecalho(c, 10, 58, 76);
    lblAgruparQtde = dicas.agrupar;
    lbPreenchimento = dicas.preenchimento;

    // --- item grid --------------------------------------------------------------------------------
    criaGradeItens();

    // --- panels under the grid ----------------------------------------------------------------
    criaPaineis();

    // Created after the header, grid and panels, so it stacks above these siblings when it is
    // shown.
    pnlGerandoNota = componente<TPanel>(this, "pnlGerandoNota");
    pnlGerandoNota->SetCaption(txt::GerandoNota);
    // No alignment is set, so the panel floats over the others at a fixed place: 480 plus half of
    // 320 is 640, the middle of the 1280-pixel width.
    pnlGerandoNota->SetBounds(480, 300, 320, 60);
    pnlGerandoNota->SetVisible(false);

    // Runs last, once the form's direct children exist and have their alignment and height set.
    AlignControls();
}

// Builds the item view from one column table, then looks the columns up again by object name to
// fill the members. The order matters: lookup, renaming, hiding, and at the end attaching the view
// to the grid.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::criaGradeItens()
{
    // Each row gives the column's name suffix, caption, dataset field, width and band index,
    // followed by two flags. Suffix and field may differ: "AliqICMS" shows the field AliquotaIcms.
    // Captions repeat ("Código", "DE", "PARA"), so a column is told apart by its suffix and band,
    // not by its caption. The table is static, built on the first call and shared by later
    // instances of the form.
    static const std::vector<ColunaDef> colunas = {
        {"ProdutoDe", "Código", "ProdutoDe", 62, 0, true, false},
        {"ProdutoDescricao", "Descrição", "ProdutoDescricao", 160, 0, true, false},
        {"ProdutoQtde", "Qtde", "ProdutoQtde", 62, 0, true, false},
        {"UnidadeMedida", "Und", "UnidadeMedida", 36, 0, false, false},
        {"ProdutoUnitario", "Unitário", "ProdutoUnitario", 64, 0, true, false},
        {"ProdutoValor", "Valor Bruto", "ProdutoValor", 74, 0, true, false},
        {"ProdutoValorLiquido", "Valor Líquido", "ProdutoValorLiquido", 80, 0, true, false},
        {"ProdutoPara", "Código", "ProdutoPara", 62, 1, false, true},
        {"DescricaoProdutoPara", "Descrição", "DescricaoProdutoPara", 150, 1, true, false},
        {"NotaRemessa", "Nota Remessa", "NotaRemessa", 80, 1, false, true},
        {"UnidadeMaterial", "Und", "UnidadeMaterial", 48, 1, false, true},
        {"QtdeCxPc", "Qtde Cx/Pç", "QtdeCxPc", 70, 1, false, false},
        {"QuantidadeCompra", "Qtde Compra", "QuantidadeCompra", 84, 1, true, false},
        {"FatorConversao", "Fator", "FatorConversao", 44, 1, false, false},
        {"UnidadeEstoque", "Und Estoque", "UnidadeEstoque", 80, 1, true, false},
        {"QuantidadeConvertida", "Qtde Estoque", "QuantidadeConvertida", 86, 1, true, false},
        {"AplicacaoDireta", "Ap.D", "AplicacaoDireta", 34, 1, true, false},
        {"CodigoAlmoxarifado", "Almox", "CodigoAlmoxarifado", 48, 1, false, true},
        {"AgruparMaterial", "Agrupar Qtde*", "AgruparMaterial", 90, 1, false, false},
        {"CfopDe", "DE", "CfopDe", 44, 2, true, false},
        {"CfopPara", "PARA", "CfopPara", 56, 2, false, true},
        {"IcmsDe", "DE", "IcmsDe", 40, 3, true, false},
        {"IcmsPara", "PARA", "IcmsPara", 56, 3, false, true},
        {"AliqICMS", "Alíq.", "AliquotaIcms", 44, 3, false, false},
        {"ReducaoIcms", "% Redução", "ReducaoIcms", 72, 3, false, false},
        {"FORMATO_ICMS_ST_RETIDO", "Formato", "FORMATO_ICMS_ST_RETIDO", 120, 4, false, false},
        {"BASE_CALCULO_ICMS_ST_RETIDO", "Base Cálculo", "BASE_CALCULO_ICMS_ST_RETIDO", 78, 4, false, false},
        {"ALIQUOTA_ICMS_ST_RETIDO", "Alíq.", "ALIQUOTA_ICMS_ST_RETIDO", 44, 4, false, false},
        {"VALOR_ICMS_ST_RETIDO", "Valor", "VALOR_ICMS_ST_RETIDO", 64, 4, false, false},
        {"ALIQUOTA_RED_ICMS_ST_RETIDO", "Alíq Red.", "ALIQUOTA_RED_ICMS_ST_RETIDO", 62, 4, false, false},
        {"IpiDe", "DE", "IpiDe", 40, 5, true, false},
        {"IpiPara", "PARA", "IpiPara", 56, 5, false, true},
        {"ALIQIPI", "Alíq.", "AliquotaIPI", 44, 5, false, false},
        {"CofinsDe", "DE", "CofinsDe", 40, 6, true, false},
        {"CofinsPara", "PARA", "CofinsPara", 56, 6, false, true},
        {"AliqPIS", "Alíq.PIS", "AliquotaPis", 60, 6, false, false},
        {"ColumnALQCOFINS", "Alíq.COF", "AliquotaCofins", 60, 6, false, false},
    };
    // The position of a caption in this list is the band index used in the table above: CfopPara
    // carries 2 and lands under "CFOP", CofinsPara carries 6 and lands under "PIS/COFINS".
    // Inserting or reordering captions means renumbering the rows.
    auto* v = comum::gradeItens(this, cxGrid1, DataSource, {"Itens", "Material", "CFOP", "ICMS", "ICMS ST", "IPI", "PIS/COFINS"}, colunas);
    cxGrid1DBBandedTableView1 = v;
    const QString p = v->objectName();
    // A column's object name is the view's name followed by the suffix from the table. findChild
    // returns null when nothing matches, so a suffix changed in the table but not below leaves a
    // null member, which is noticed only when it is used.
    auto col = [v, &p](const char* nome) { return v->findChild<TcxGridColumn*>(p + QString::fromLatin1(nome)); };
    // The tax columns go by the names the mode switch uses.
    cxGrid1DBBandedTableView1CfopPara = col("CfopPara");
    cxGrid1DBBandedTableView1IcmsPara = col("IcmsPara");
    cxGrid1DBBandedTableViewAliqICMS = col("AliqICMS");
    cxGrid1DBBandedTableView1IpiPara = col("IpiPara");
    cxGrid1DBBandedTableViewALIQIPI = col("ALIQIPI");
    cxGrid1DBBandedTableView1CofinsPara = col("CofinsPara");
    cxGrid1DBBandedTableViewAliqPIS = col("AliqPIS");
    cxGrid1DBBandedTableView1ColumnALQCOFINS = col("ColumnALQCOFINS");
    cxGrid1DBBandedTableView1CfopDe = col("CfopDe");
    cxGrid1DBBandedTableView1IcmsDe = col("IcmsDe");
    cxGrid1DBBandedTableView1IpiDe = col("IpiDe");
    cxGrid1DBBandedTableView1CofinsDe = col("CofinsDe");
    cxGrid1DBBandedTableView1ReducaoIcms = col("ReducaoIcms");
    cxGrid1DBBandedTableView1NotaRemessa = col("NotaRemessa");
    cxGrid1DBBandedTableView1QtdeCxPc = col("QtdeCxPc");
    cxGrid1DBBandedTableView1QuantidadeCompra = col("QuantidadeCompra");
    cxGrid1DBBandedTableView1QuantidadeConvertida = col("QuantidadeConvertida");
    // Renamed with the view's prefix, as the form definition names them.
    cxGrid1DBBandedTableViewAliqICMS->setObjectName(QStringLiteral("cxGrid1DBBandedTableViewAliqICMS"));
    // The renames have to stay after the lookups: col() searches for the view's name plus the
    // suffix, and a renamed column need not match that any more. The COFINS rate column is not
    // renamed and keeps its built name.
    cxGrid1DBBandedTableViewALIQIPI->setObjectName(QStringLiteral("cxGrid1DBBandedTableViewALIQIPI"));
    cxGrid1DBBandedTableViewAliqPIS->setObjectName(QStringLiteral("cxGrid1DBBandedTableViewAliqPIS"));

    // These two columns start hidden but remain part of the view, and their members allow them to
    // be shown later.
    cxGrid1DBBandedTableView1NotaRemessa->SetVisible(false);
    cxGrid1DBBandedTableView1QtdeCxPc->SetVisible(false);

    // The retained ICMS-ST form shows its description from Q_FormatoST.
    RxMemoryData->FieldByName(QStringLiteral("FORMATO_ICMS_ST_RETIDO"))->OnGetText = [this](TField* f, QString& texto, bool) {
        // Cleared first so that the early return below leaves an empty cell.
        texto.clear();
        // A null value must not reach the lookup, where it would be read as an integer index. With
        // the query closed the cell is blank as well; since the query is checked on every call,
        // descriptions appear once it is open and the text is requested again.
        if (f->IsNull() || !Q_FormatoST->Active())
            return;
        // Only the text is replaced: the field itself still holds the integer INDICE. An index
        // with no matching row gives a null result and so an empty text, not the raw number.
        const Variant d = Q_FormatoST->Lookup(QStringLiteral("INDICE"), {Variant(f->AsInteger())}, QStringLiteral("DESCRICAO"));
        texto = d.IsNull() ? QString() : d.AsString();
    };
    // Attached last, when the columns already have their final names and initial visibility.
    cxGrid1->SetView(v);
}

// Fills the area under the item grid from left to right: titles, cost distribution, then a panel
// that takes the rest. pnlPaineis must exist by the time paineisComTitulos returns, because the
// later groups are parented to it. Each container is aligned after its own children have been
// created, working from the inner groups outwards.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::criaPaineis()
{
    // Payable titles, on the left; this form's also show the advances taken in.
    comum::paineisComTitulos(
        this, 600,
        {
            {"Fornecedor", "Fornecedor", "Fornecedor", 70, 0, false, true},
            {"RazaoSocial", "Razão Social", "RazaoSocial", 170, 0, true, false},
            {"NumeroDuplicata", "Duplicata", "NumeroDuplicata", 64, 0, false, false},
            {"DataVencimento", "Data Vencimento", "DataVencimento", 106, 0, false, false},
            {"Valor", "Valor", "Valor", 84, 0, false, false},
            {"AdiantamentoDescricao", "Observação", "AdiantamentoDescricao", 84, 0, true, false},
            {"Aprovado", "Aprovado", "Aprovado", 40, 0, true, false},
            {"SequencialTitulo", "Título", "SequencialTitulo", 40, 0, true, false},
            {"Adiantamento", "Adiantamento", "Adiantamento", 40, 0, true, false},
        },
        {"Aprovado", "SequencialTitulo", "Adiantamento"});

    // Cost distribution of a direct-application row, next to the titles.
    grpDistribuicaoFinanceira = grupo(pnlPaineis, "grpDistribuicaoFinanceira", QStringLiteral("Distribuição Financeira"));
    grpDistribuicaoFinanceira->SetAlign(alLeft);
    grpDistribuicaoFinanceira->SetWidth(420);
    // Starts hidden, as it applies only to direct-application rows.
    grpDistribuicaoFinanceira->SetVisible(false);
    cxGrid5 = componente<TcxGrid>(grpDistribuicaoFinanceira, "cxGrid5");
    cxGrid5->SetAlign(alClient);
    cxGrid5DBTableView1 = criaGrade(cxGrid5, this, "cxGrid5DBTableView1", DS_DistribuicaoCusto, comum::colunasDistribuicao(150, 110));
    cxGrid5DBTableView1->SetShowFooter(true);
    // The column is found by field name and used without a null check, so the shared distribution
    // columns must include the field "Valor". The pattern groups thousands and forces two
    // decimals: 1234.5 shows as 1,234.50, with separators depending on the locale.
    cxGrid5DBTableView1->GetColumnByFieldName(QStringLiteral("Valor"))->SetFooterSummary(skSum, QStringLiteral("###,###,###,##0.00"));
    grpDistribuicaoFinanceira->AlignControls();

    // What stays on the right: related documents of a CT-e, purchase orders, bulletins, cattle orders.
    auto* direita = componente<TPanel>(pnlPaineis, "pnlPaineisDireita");
    // Takes the width left over by the left-aligned groups. It is kept in a local variable because
    // only this method needs it; its parent pnlPaineis holds it afterwards.
    direita->SetAlign(alClient);
    direita->SetBevelOuter(bvNone);

    grpDocumentosReferenciados = grupo(direita, "grpDocumentosReferenciados", QStringLiteral("Documentos Referenciados"));
    // Fills whatever height the top-aligned groups below leave. With the three of them visible
    // they would take 120 + 150 + 120 = 390 pixels, but two start hidden, so at first only the
    // purchase orders' 120 are taken.
    grpDocumentosReferenciados->SetAlign(alClient);
    pnlDocRefNaoEncontradoSaida = componente<TPanel>(grpDocumentosReferenciados, "pnlDocRefNaoEncontradoSaida");
    // Two strips of 22 pixels share the bottom of this group, so the grid loses 44 when both are
    // shown. The blue one concerns outputs and carries its text as the panel's caption; the red
    // one uses a label inside the panel.
    pnlDocRefNaoEncontradoSaida->SetAlign(alBottom);
    pnlDocRefNaoEncontradoSaida->SetHeight(22);
    pnlDocRefNaoEncontradoSaida->SetCaption(txt::DocRefSaida);
    corDoTexto(pnlDocRefNaoEncontradoSaida, Qt::blue);
    pnlDocRefNaoEncontrado = componente<TPanel>(grpDocumentosReferenciados, "pnlDocRefNaoEncontrado");
    pnlDocRefNaoEncontrado->SetAlign(alBottom);
    pnlDocRefNaoEncontrado->SetHeight(22);
    lbDocRefNaoEncontrado = rotulo(pnlDocRefNaoEncontrado, "lbDocRefNaoEncontrado", txt::DocRefNaoEncontrado, 6, 3);
    corDoTexto(lbDocRefNaoEncontrado, Qt::red);
    cxGrid3 = componente<TcxGrid>(grpDocumentosReferenciados, "cxGrid3");
    cxGrid3->SetAlign(alClient);
    // This form's related documents also say whether each is an entry or an output, and which
    // were not found.
    std::vector<ColunaDef> relacionados = comum::colunasDocRelacionados();
    // Works on a local copy, so the shared column list stays as it is. The new column goes before
    // the last shared one: A, B, C becomes A, B, tipo_doc, C, and the next line appends
    // NotaNaoEncontrada at the end. The shared list must not be empty, or end() - 1 would be
    // invalid.
    relacionados.insert(relacionados.end() - 1, {"tipo_doc", "Tipo Doc.", "tipo_doc", 70, 0, true, false});
    relacionados.push_back({"NotaNaoEncontrada", "Não Encontrada", "NotaNaoEncontrada", 40, 0, true, false});
    cxGridDBTableView1 = criaGrade(cxGrid3, this, "cxGridDBTableView1", DS_DocRelacionados, relacionados);
    // Hidden from the user but kept in the view, so the flag still travels with each grid row.
    cxGridDBTableView1->GetColumnByFieldName(QStringLiteral("NotaNaoEncontrada"))->SetVisible(false);
    grpDocumentosReferenciados->AlignControls();

    grpOrdemCompra = grupo(direita, "grpOrdemCompra", QStringLiteral("Ordem Compra"));
    grpOrdemCompra->SetAlign(alTop);
    grpOrdemCompra->SetHeight(120);
    grd_OC = componente<TcxGrid>(grpOrdemCompra, "grd_OC");
    grd_OC->SetAlign(alClient);
    grd_OCDBTableView1 = criaGrade(grd_OC, this, "grd_OCDBTableView1", DS_OrdemCompra,
                                   {
                                       {"NUMERO_ORDEM_COMPRA", "Número", "NUMERO_ORDEM_COMPRA", 80, 0, true, false},
                                       {"ANO_ORDEM_COMPRA", "Ano", "ANO_ORDEM_COMPRA", 50, 0, true, false},
                                       {"CODIGO_EMPENHO", "Conta Contábil", "CODIGO_EMPENHO", 90, 0, true, false},
                                       {"PRAZO_PAGAMENTO", "Prazo Pagamento", "PRAZO_PAGAMENTO", 150, 0, true, false},
                                   });
    Memo_OrdemCompra = componente<TMemo>(grpOrdemCompra, "Memo_OrdemCompra");
    // The memo gets no alignment and stays hidden, which leaves the whole group to the grid.
    Memo_OrdemCompra->SetVisible(false);
    grpOrdemCompra->AlignControls();

    grpBoletimOcorrencia = grupo(direita, "grpBoletimOcorrencia", QStringLiteral("Boletim Ocorrência"));
    grpBoletimOcorrencia->SetAlign(alTop);
    grpBoletimOcorrencia->SetHeight(150);
    // Hidden at first, together with the rule choice and the grid inside it.
    grpBoletimOcorrencia->SetVisible(false);
    rgRegraFinanceira = componente<TRadioGroup>(grpBoletimOcorrencia, "rgRegraFinanceira");
    rgRegraFinanceira->SetCaption(QStringLiteral("Regra Financeira"));
    // The order fixes the item index: 0 is "Reembolso" and 1 is "Compensação". Code that reads the
    // index depends on it. No choice is preselected here.
    rgRegraFinanceira->SetItems({QStringLiteral("Reembolso"), QStringLiteral("Compensação")});
    rgRegraFinanceira->SetColumns(2);
    rgRegraFinanceira->SetAlign(alTop);
    // With two columns both options sit on one line, so 44 pixels are enough; of the group's 150,
    // 106 remain for its caption and the grid.
    rgRegraFinanceira->SetHeight(44);
    grd_BoletimOcorrencia = componente<TcxGrid>(grpBoletimOcorrencia, "grd_BoletimOcorrencia");
    grd_BoletimOcorrencia->SetAlign(alClient);
    grd_BoletimOcorrenciaDBTableView1 = criaGrade(grd_BoletimOcorrencia, this, "grd_BoletimOcorrenciaDBTableView1", DS_BoletimOcorrencia,
                                                  {
                                                      {"ID_BOLETIM_OCORRENCIA_DEV", "B.O.", "ID_BOLETIM_OCORRENCIA_DEV", 60, 0, true, false},
                                                      {"DATA", "Data", "DATA", 84, 0, true, false},
                                                      {"SEQUENCIAL_PEDIDO", "Pedido", "SEQUENCIAL_PEDIDO", 70, 0, true, false},
                                                      {"DESC_RECEPCAO_FISICA", "Recepção", "DESC_RECEPCAO_FISICA", 40, 0, true, false},
                                                      {"NF", "N.F.", "NF", 70, 0, true, false},
                                                      {"TIPO_DEVOLUCAO", "Tipo Devolução", "TIPO_DEVOLUCAO", 90, 0, true, false},
                                                  });
    // The column has to be in the list above for this lookup to find it, even though it is not
    // shown.
    grd_BoletimOcorrenciaDBTableView1->GetColumnByFieldName(QStringLiteral("DESC_RECEPCAO_FISICA"))->SetVisible(false);
    grpBoletimOcorrencia->AlignControls();

    grpOrdemCompraAnimais = grupo(direita, "grpOrdemCompraAnimais", QStringLiteral("Ordem Compra Animais"));
    grpOrdemCompraAnimais->SetAlign(alTop);
    grpOrdemCompraAnimais->SetHeight(120);
    // Like the bulletins, this group starts hidden, while the purchase orders are not hidden here.
    grpOrdemCompraAnimais->SetVisible(false);
    grd_OrdCompAnimais = componente<TcxGrid>(grpOrdemCompraAnimais, "grd_OrdCompAnimais");
    grd_OrdCompAnimais->SetAlign(alClient);
    grd_OrdCompAnimaisDBTableView1 = criaGrade(grd_OrdCompAnimais, this, "grd_OrdCompAnimaisDBTableView1", DS_OcAnimais,
                                               {
                                                   {"ID_ORDEM_COMPRA_GADO", "Número", "ID_ORDEM_COMPRA_GADO", 70, 0, true, false},
                                                   {"PECUARISTA", "Pecuarista", "PECUARISTA", 180, 0, true, false},
                                                   {"PROPRIEDADE", "Propriedade", "PROPRIEDADE", 140, 0, true, false},
                                                   {"VALOR_TOTAL", "Valor Total", "VALOR_TOTAL", 90, 0, true, false},
                                               });
    grpOrdemCompraAnimais->AlignControls();
    // Comes after the groups have been created and sized, and before pnlPaineis, which contains
    // this panel; criaTela then aligns the form itself.
    direita->AlignControls();
    pnlPaineis->AlignControls();
}

} // namespace korvel::xml_import
