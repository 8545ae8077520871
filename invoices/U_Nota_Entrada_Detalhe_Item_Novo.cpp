// The item editor's window: the code and values panels, the tax group with its pages, the stock
// group with the cost-credit boxes, the bottom pages, the queries it keeps and the binding of
// every handler; the other tax pages lay themselves out in their own sources.
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"

#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Tela.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"

#include <QGuiApplication>
#include <QMoveEvent>
#include <QScreen>


namespace korvel::invoices {

using namespace korvel::ui;
using namespace item::tela;

// Starts null, and the constructor does not set it. The destructor clears it when it points at the
// instance being destroyed, so code that reaches the editor through it must first check for null.
TF_Nota_Entrada_Detalhe_Item_Novo* F_Nota_Entrada_Detalhe_Item_Novo = nullptr;

// Builds the window in dependency order: panels and tab sheets, then the queries with their list
// sources, then alignment, and the event handlers last. Binding dereferences the control pointers,
// so a control created after the ligaEventos calls would be used before it exists. The data source
// is not set here; ligaDados does that, because it needs MainTable.
TF_Nota_Entrada_Detalhe_Item_Novo::TF_Nota_Entrada_Detalhe_Item_Novo(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Novo"));
    SetCaption(QStringLiteral("Detalhes Item Entrada"));
    // 40 pixels wider than designed: the average unit cost beside its caption shows its seven
    // decimal places in the screens' font.
    SetClientSize(924, 708);

    // The upper panel takes the first 470 pixels and PageControl1 the remaining 238, which
    // together make the 708 of client height. The width of 884 is only a starting value: alTop
    // stretches the panel to the 924 of the window, which gbEstoque needs because it ends at 694 +
    // 226 = 920.
    PanelSuperior = cria<TPanel>(this, "PanelSuperior", 0, 0, 884, 470);
    PanelSuperior->SetAlign(alTop);
    PanelSuperior->SetBevelOuter(bvNone);
    criaCodigo();
    criaValores();
    criaTributacao();
    criaEstoque();
    criaPaginasInferiores();
    // These pages fill tab sheets made by criaTributacao and criaPaginasInferiores, so their calls
    // have to stay below both.
    criaPaginaPatrimonio();
    criaPaginaPatrimonioCiap();
    criaPaginaLote();
    criaPaginaPrevidencia();

    // One set of category flags, selected by the sequential number of the invoice's category. NVL
    // turns a missing special-regime flag into 0, so readers need not handle null there. The alias
    // follows the closing parenthesis without a space across the two string pieces, which SQL
    // accepts.
    Q_Categoria = consulta(this, "Q_Categoria",
                           QStringLiteral("SELECT c.controle_patrimonial, c.operacao_controle_patrimonial, c.solicitar_boletim_ocorrencia, "
                                          "c.nota_complemento, c.importacao, c.NOTA_TRANSFERENCIA_ICMS, NVL(POSSUI_REGIME_ESPECIAL,0)"
                                          "POSSUI_REGIME_ESPECIAL, c.objeto_custo_item_nota_entrada, c.utiliza_quantidade_caixa FROM "
                                          "KORVEL_MAT.categoria_nota_entrada c WHERE c.sequencial_categoria_entrada = "
                                          ":sequencial_categoria_entrada"));
    // Offers only the units that have a conversion row for the material. The inner join leaves the
    // list empty for a material without conversions, and :material has to be set again and the
    // query reopened when the product changes.
    Q_Unidade = consulta(this, "Q_Unidade",
                         QStringLiteral("SELECT Unidade_Medida.codigo_unidade_medida, Unidade_Medida.descricao FROM KORVEL_MAT.Unidade_Medida, "
                                        "KORVEL_MAT.Conversao_Unidade WHERE (Conversao_Unidade.Unidade_Medida_Conversao = "
                                        "Unidade_Medida.Codigo_Unidade_Medida) AND (Conversao_Unidade.Codigo_Material = :material) ORDER BY "
                                        "Unidade_Medida.codigo_unidade_medida"));
    DS_Unidade = new TDataSource(this);
    DS_Unidade->setObjectName(QStringLiteral("DS_Unidade"));
    DS_Unidade->SetDataSet(Q_Unidade);
    // The combo was created in criaValores, before this query existed, so its list is attached
    // here. It has two separate links: the list source supplies the units to choose from, while
    // the data source set by ligaDados holds the item's chosen code.
    DBLookupComboBox1->SetListSource(DS_Unidade);
    DBLookupComboBox1->SetKeyField(QStringLiteral("CODIGO_UNIDADE_MEDIDA"));
    DBLookupComboBox1->SetListField(QStringLiteral("DESCRICAO"));
    // The first SELECT adds a row with a null code, so that "no format" can be chosen. It also
    // names the two result columns; UNION ALL matches columns by position, so the view behind
    // FIST.* must return exactly two, code first and description second.
    Q_FormatoIcmsStRetido = consulta(this, "Q_FormatoIcmsStRetido",
                                     QStringLiteral("SELECT NULL CODIGO, '' DESCRICAO FROM DUAL UNION ALL SELECT FIST.* FROM "
                                                    "KORVEL_FIS.VW_FORMATO_ICMS_ST_RETIDO FIST"));
    DS_FormatoIcmsStRetido = new TDataSource(this);
    DS_FormatoIcmsStRetido->setObjectName(QStringLiteral("DS_FormatoIcmsStRetido"));
    DS_FormatoIcmsStRetido->SetDataSet(Q_FormatoIcmsStRetido);
    // Finds the PIS/COFINS credit base and credit type of a CFOP. MIN without GROUP BY gives
    // exactly one row in B and one in T, null when nothing is linked and the smallest code when
    // several are. With bases 3 and 7 and no type, the result is base 3 with a null type. The
    // outer joins keep the row when a description is missing, and the last condition returns no
    // row when both codes are null.
    Q_BaseCreditoCFOP = consulta(this, "Q_BaseCreditoCFOP",
                                 QStringLiteral("SELECT /*PRG# 6775*/ B.CODIGO_BASE_CREDITO, BC.DESCRICAO DESCRICAO_BASE_CREDITO, "
                                                "T.CODIGO_TIPO_CREDITO, TC.DESCRICAO DESCRICAO_TIPO_CREDITO FROM "
                                                "(SELECT MIN(BCF.CODIGO_BASE_CREDITO) CODIGO_BASE_CREDITO FROM KORVEL_MAT.NATUREZA_OPERACAO N, "
                                                "KORVEL_FIS.BASE_CREDITO_CFOP BCF WHERE BCF.CODIGO_NATUREZA_OPERACAO(+) = "
                                                "N.CODIGO_NATUREZA_OPERACAO AND N.CODIGO_NATUREZA_OPERACAO = :CFOP) B, "
                                                "(SELECT MIN(TCF.CODIGO_TIPO_CREDITO) CODIGO_TIPO_CREDITO FROM KORVEL_MAT.NATUREZA_OPERACAO N, "
                                                "KORVEL_FIS.TIPO_CREDITO_CFOP TCF WHERE TCF.CODIGO_NATUREZA_OPERACAO(+) = "
                                                "N.CODIGO_NATUREZA_OPERACAO AND N.CODIGO_NATUREZA_OPERACAO = :CFOP) T, "
                                                "KORVEL_FIS.BASE_CREDITO_PIS_COFINS BC, KORVEL_FIS.TIPO_CREDITO_PIS_COFINS TC WHERE "
                                                "BC.CODIGO_CREDITO(+) = B.CODIGO_BASE_CREDITO AND TC.CODIGO_CREDITO(+) = T.CODIGO_TIPO_CREDITO "
                                                "AND (B.CODIGO_BASE_CREDITO IS NOT NULL OR T.CODIGO_TIPO_CREDITO IS NOT NULL)"));

    AlignControls();
    FirstTabField = DBEdit1;
    // From here on only handlers are bound. ligaEventos also reaches boxes that lie outside the
    // ICMS page, through CaixasLiberacao, so all page-building calls must have finished.
    ligaEventos();
    ligaEventosPatrimonio();
    ligaEventosLote();
    ligaEventosPrevidencia();
    ligaEventosTributos();
    ligaEventosDifal();
}

TF_Nota_Entrada_Detalhe_Item_Novo::~TF_Nota_Entrada_Detalhe_Item_Novo()
{
    // Another editor may have taken over the global pointer by now. The comparison keeps this
    // destructor from wiping out a pointer to a window that is still open.
    if (F_Nota_Entrada_Detalhe_Item_Novo == this)
        F_Nota_Entrada_Detalhe_Item_Novo = nullptr;
}

// Product code, remittance note, manufacturer's code and direct application sit side by side
// (their order is PosicionaPaineisProduto's); the description and details below them.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaCodigo()
{
    // Each code has its caption, edit and button in a panel of its own, so the group can be moved
    // or hidden as one. The starting positions leave 4 pixels between panels: 4 + 170 = 174, and
    // the next begins at 178.
    PanelCodigo = cria<TPanel>(PanelSuperior, "PanelCodigo", 0, 0, 878, 92);
    PanelCodigo->SetBevelOuter(bvNone);
    PanelProduto = cria<TPanel>(PanelCodigo, "PanelProduto", 4, 2, 170, 42);
    PanelProduto->SetBevelOuter(bvNone);
    DBEdit1 = campo(PanelProduto, "DBEdit1", "CODIGO_MATERIAL", QStringLiteral("Código Produto"), 0, 2, 120);
    b_fornecedor = pesquisa(PanelProduto, "b_fornecedor", DBEdit1, QStringLiteral("Pesquisa Material"));
    PanelNotaRemessa = cria<TPanel>(PanelCodigo, "PanelNotaRemessa", 178, 2, 150, 42);
    PanelNotaRemessa->SetBevelOuter(bvNone);
    edtNotaRemessa = campo(PanelNotaRemessa, "edtNotaRemessa", "NOTA_REMESSA", QStringLiteral("Nota Remessa"), 0, 2, 100);
    btnNotaRemessa = pesquisa(PanelNotaRemessa, "btnNotaRemessa", edtNotaRemessa, QStringLiteral("Pesquisa Nota Remessa"));
    PanelFabricante = cria<TPanel>(PanelCodigo, "PanelFabricante", 332, 2, 150, 42);
    PanelFabricante->SetBevelOuter(bvNone);
    item::tela::rotulo(PanelFabricante, QStringLiteral("Código Fabricante"), 0, 2, 140);
    // Unlike the edits around it, this one has no data field, so the item's record neither fills
    // it nor receives its text; code has to do both.
    Edit1 = cria<TEdit>(PanelFabricante, "Edit1", 0, 17, 140, 21);
    PanelAplicacaoDireta = cria<TPanel>(PanelCodigo, "PanelAplicacaoDireta", 486, 2, 130, 42);
    PanelAplicacaoDireta->SetBevelOuter(bvNone);
    cbTipoAplicacao = caixa(PanelAplicacaoDireta, "cbTipoAplicacao", "APLICACAO_DIRETA", QStringLiteral("Aplicação Direta"), 4, 19, 120);
    // Starts disabled: the box shows the item's direct-application flag without letting the clerk
    // tick it.
    cbTipoAplicacao->SetEnabled(false);
    DBEdit2 = campo(PanelCodigo, "DBEdit2", "NOME_MATERIAL", QStringLiteral("Descrição"), 4, 44, 420);
    somenteLeitura(DBEdit2);
    item::tela::rotulo(PanelCodigo, QStringLiteral("Detalhes"), 432, 44);
    DBMemo1 = cria<TDBMemo>(PanelCodigo, "DBMemo1", 432, 59, 440, 30);
    DBMemo1->SetDataField(QStringLiteral("DETALHES"));
}

// Lays out two rows, the stock room, quantities and unit at height 2 and the money values at
// height 48.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaValores()
{
    // Begins at 92, exactly where PanelCodigo ends, and runs to 192; the tax and stock groups
    // follow at 194. A change of height here means moving those groups too.
    PanelValores = cria<TPanel>(PanelSuperior, "PanelValores", 0, 92, 878, 100);
    PanelValores->SetBevelOuter(bvNone);
    DBEdit11 = campo(PanelValores, "DBEdit11", "CODIGO_ALMOXARIFADO", QStringLiteral("Almoxarifado"), 4, 2, 60);
    b_almoxarifado = pesquisa(PanelValores, "b_almoxarifado", DBEdit11, QStringLiteral("Pesquisa Almoxarifado"));
    // The empty caption is deliberate, since the stock room's name shares the caption of the code
    // edit to its left.
    DBEdit10 = campo(PanelValores, "DBEdit10", "NOME_ALMOXARIFADO", QString(), 92, 2, 220);
    somenteLeitura(DBEdit10);
    // The caption is a separate label held in a member, so code can change or hide it apart from
    // the edit. That is why DBEdit19 below gets an empty caption at the same position.
    lblQuantidadeCaixa = item::tela::rotulo(PanelValores, QStringLiteral("Quantidade Caixas / Peças"), 322, 2, 150);
    DBEdit19 = campo(PanelValores, "DBEdit19", "QUANTIDADE_CAIXA", QString(), 322, 2, 120);
    // Despite its field name, this is the quantity in the purchase unit chosen in the combo beside
    // it. The quantity in the stock unit is QUANTIDADE_UND, in DBEdit5.
    DBEdit13 = campo(PanelValores, "DBEdit13", "QUANTIDADE_CONVERSAO", QStringLiteral("Quantidade Compra"), 476, 2, 100);
    DBLookupComboBox1 = cria<TDBLookupComboBox>(PanelValores, "DBLookupComboBox1", 578, 17, 120, 21);
    DBLookupComboBox1->SetDataField(QStringLiteral("CODIGO_UNIDADE_MEDIDA"));
    DBEdit5 = campo(PanelValores, "DBEdit5", "QUANTIDADE_UND", QStringLiteral("Quantidade Estoque"), 706, 2, 100);
    DBText2 = texto(PanelValores, "DBText2", "DESC_UNIDADE_ENTRADA", 810, 20, 66);

    // The price per unit on the invoice. It is a different field from VALOR_UNITARIO, which the
    // stock group shows as the unit cost.
    DBEdit3 = campo(PanelValores, "DBEdit3", "VALOR_UNITARIO_ITEM", QStringLiteral("Valor Unitário"), 4, 48, 100);
    DBEdit17 = campo(PanelValores, "DBEdit17", "VALOR_DESCONTO_ITEM", QStringLiteral("Desconto"), 112, 48, 90);
    DBEdit12 = campo(PanelValores, "DBEdit12", "PERCENTUAL_DESCONTO_ITEM", QStringLiteral("%"), 206, 48, 50);
    DBEdit14 = campo(PanelValores, "DBEdit14", "VALOR_MERCADORIA", QStringLiteral("Valor Total"), 264, 48, 110);
    DBEdit15 = campo(PanelValores, "DBEdit15", "VALOR_IPI", QStringLiteral("Valor IPI"), 382, 48, 90);
    DBEdit46 = campo(PanelValores, "DBEdit46", "VALOR_FRETE", QStringLiteral("Frete"), 480, 48, 90);
    DBEdit47 = campo(PanelValores, "DBEdit47", "DESPESAS_ACESSORIAS", QStringLiteral("Despesas Acessórias"), 578, 48, 110);
    // Accessory expenses and the invoice discount are display-only on the item, so ligaEventos
    // gives these two edits no enter or exit handlers.
    somenteLeitura(DBEdit47);
    DBEdit48 = campo(PanelValores, "DBEdit48", "DESCONTO_NOTA", QStringLiteral("Desconto Nota"), 706, 48, 110);
    somenteLeitura(DBEdit48);
}

// The tax group: CFOP, NCM, the discount box and the rules button over the tax pages.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaTributacao()
{
    gbTributacao = cria<TGroupBox>(PanelSuperior, "gbTributacao", 4, 194, 686, 272);
    gbTributacao->SetCaption(QStringLiteral("Tributação"));
    DBEdit18 = campo(gbTributacao, "DBEdit18", "CODIGO_NATUREZA_OPERACAO", QStringLiteral("CFOP"), 8, 16, 60);
    b_cfop = pesquisa(gbTributacao, "b_cfop", DBEdit18, QStringLiteral("Pesquisa CFOP"));
    DBText3 = texto(gbTributacao, "DBText3", "DESCRICAO_NATUREZA_OPERACAO", 98, 34, 196);
    DBEdit21 = campo(gbTributacao, "DBEdit21", "CODIGO_NCM", QStringLiteral("Código NCM"), 300, 16, 90);
    somenteLeitura(DBEdit21);
    cbNaoConsideraDesconto = caixa(gbTributacao, "cbNaoConsideraDesconto", "NAO_CONSIDERA_DESCONTO",
                                   QStringLiteral("Não Considerar Desconto nos Impostos"), 400, 33, 250);
    btnVisualizaRegrasImpostos = cria<TSpeedButton>(gbTributacao, "btnVisualizaRegrasImpostos", 656, 31, 24, 23);
    btnVisualizaRegrasImpostos->SetCaption(QStringLiteral("?"));
    btnVisualizaRegrasImpostos->SetHint(QStringLiteral("Visualizar Regras de Impostos"));
    // Hidden at first, though its click is bound in ligaEventos like the others, so showing the
    // button is enough to put it to use.
    btnVisualizaRegrasImpostos->SetVisible(false);

    // All eight sheets are created before any is filled, so the order of these calls alone sets
    // the order of the tabs. tsPrevidencia stays empty until the constructor calls
    // criaPaginaPrevidencia.
    PageControl4 = cria<TPageControl>(gbTributacao, "PageControl4", 6, 60, 674, 206);
    tsICMS = pagina(PageControl4, "tsICMS", QStringLiteral("ICMS"));
    tsICMSST = pagina(PageControl4, "tsICMSST", QStringLiteral("ICMS ST"));
    tsIPI = pagina(PageControl4, "tsIPI", QStringLiteral("IPI"));
    tsPISCOFINS = pagina(PageControl4, "tsPISCOFINS", QStringLiteral("PIS/COFINS"));
    tsISS = pagina(PageControl4, "tsISS", QStringLiteral("ISS"));
    tsIVA = pagina(PageControl4, "tsIVA", QStringLiteral("IVA"));
    tsDifal = pagina(PageControl4, "tsDifal", QStringLiteral("Difal"));
    tsPrevidencia = pagina(PageControl4, "tsPrevidencia", QStringLiteral("Previdência"));
    criaPaginaIcms();
    chkModalidadeIcmsST = caixa(tsICMSST, "chkModalidadeIcmsST", "MODALIDADE_ICMS_ST", QStringLiteral("Base ICMS ST Calculada com Pauta"),
                                8, 8, 220);
    chkModalidadeIcmsST->SetEnabled(false);
    criaPaginasTributos();
    criaPaginaDifal();
}

// The left side edits the ICMS of the item itself. The group on the right holds the supplier's
// ICMS for the book remarks in its own IMPRIME_OBS fields, so the two sets of rates, bases and
// values can differ.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaPaginaIcms()
{
    QWidget* p = tsICMS;
    DBEdit20 = campo(p, "DBEdit20", "CODIGO_SITUACAO_TRIBUTARIA", QStringLiteral("CST"), 8, 4, 50);
    b_STributaria = pesquisa(p, "b_STributaria", DBEdit20, QStringLiteral("Pesquisa Situação Tributária"));
    DBText4 = texto(p, "DBText4", "DESCRICAO_SITUACAO_TRIBUTARIA", 88, 22, 250);
    DBEdit4 = campo(p, "DBEdit4", "ICMS", QStringLiteral("Alíquota"), 8, 44, 60);
    DBEdit16 = campo(p, "DBEdit16", "REDUCAO_ICMS", QStringLiteral("Redução"), 76, 44, 60);
    DBEdit43 = campo(p, "DBEdit43", "BASE_CALCULO_ICMS", QStringLiteral("Base Cálculo"), 144, 44, 96);
    // A box without a caption, placed right after the edit it belongs to: the base ends at 144 +
    // 96 = 240 and the box starts at 242. Only the hint explains it. The box for the ICMS value
    // follows the same pattern, 354 and 356.
    chkLiberadaBaseICMS = caixa(p, "chkLiberadaBaseICMS", "TRIBUTACAO_ALTERADA_MANUAL", QString(), 242, 61, 17);
    chkLiberadaBaseICMS->SetHint(QStringLiteral("Alterar o valor da base de cálculo"));
    DBEdit44 = campo(p, "DBEdit44", "VALOR_ICMS_NFE", QStringLiteral("Valor ICMS"), 264, 44, 90);
    chkLiberadoICMS = caixa(p, "chkLiberadoICMS", "LIBERADO_VALOR_ICMS_NFE1", QString(), 356, 61, 17);
    chkLiberadoICMS->SetHint(QStringLiteral("Alterar o valor do imposto"));
    edtIcmsDiferido = campo(p, "edtIcmsDiferido", "ICMS_DIFERIDO", QStringLiteral("% Diferido"), 8, 86, 60);
    // Kept in its own field, apart from VALOR_ICMS_NFE. It follows DBEdit44 as that text changes,
    // yet has enter and exit handlers of its own.
    Edt_ValorIcmsDestacadoNfe = campo(p, "Edt_ValorIcmsDestacadoNfe", "VALOR_ICMS_DESTACADO_NFE", QStringLiteral("ICMS Destacado Nota"),
                                      72, 86, 96);
    chkModalidadeIcms = caixa(p, "chkModalidadeIcms", "MODALIDADE_ICMS", QStringLiteral("Base ICMS Calculada com Pauta"), 8, 132, 210);
    chkModalidadeIcms->SetEnabled(false);

    gbObservacaoLivros = cria<TGroupBox>(p, "gbObservacaoLivros", 382, 2, 284, 172);
    gbObservacaoLivros->SetCaption(QStringLiteral("ICMS da Nota do Fornecedor"));
    cbImprimeObsLivros = caixa(gbObservacaoLivros, "cbImprimeObsLivros", "IMPRIME_OBS_LIVROS", QStringLiteral("Imprime na OBS. dos Livros"),
                               8, 18, 200);
    edtObsCst = campo(gbObservacaoLivros, "edtObsCst", "IMPRIME_OBS_CST_ICMS_NOTA", QStringLiteral("CST Nota"), 8, 38, 50);
    b_ObsCst = pesquisa(gbObservacaoLivros, "b_ObsCst", edtObsCst, QStringLiteral("Pesquisa Situação Tributária"));
    DBText5 = texto(gbObservacaoLivros, "DBText5", "DESC_CST_OBS_ICMS", 86, 56, 190);
    edtObsAliquota = campo(gbObservacaoLivros, "edtObsAliquota", "IMPRIME_OBS_ALIQUOTA_ICMS", QStringLiteral("Alíquota"), 8, 80, 60);
    edtObsReducao = campo(gbObservacaoLivros, "edtObsReducao", "IMPRIME_OBS_ALIQUOTA_REDUCAO", QStringLiteral("Redução"), 76, 80, 60);
    edtObsBase = campo(gbObservacaoLivros, "edtObsBase", "IMPRIME_OBS_BASE_CALCULO_ICMS", QStringLiteral("Base Cálculo"), 8, 122, 110);
    edtObsValor = campo(gbObservacaoLivros, "edtObsValor", "IMPRIME_OBS_VALOR_ICMS", QStringLiteral("Valor ICMS"), 126, 122, 100);
}

// The stock group: the item's cost per stock unit and the six boxes that say which taxes the
// cost leaves out (-) or takes in (+).
void TF_Nota_Entrada_Detalhe_Item_Novo::criaEstoque()
{
    // Sits beside gbTributacao, which ends at 690. It uses the extra width of the window, so
    // narrowing the client area below 920 would cut it off.
    gbEstoque = cria<TGroupBox>(PanelSuperior, "gbEstoque", 694, 194, 226, 89);
    gbEstoque->SetCaption(QStringLiteral("Estoque"));
    cbCreditaICMS = caixa(gbEstoque, "cbCreditaICMS", "CREDITA_ICMS", QStringLiteral("ICMS (-)"), 8, 16, 80);
    cbCreditaIPI = caixa(gbEstoque, "cbCreditaIPI", "CREDITA_IPI", QStringLiteral("IPI (-)"), 8, 32, 80);
    cbCreditaPIS = caixa(gbEstoque, "cbCreditaPIS", "CREDITA_PIS", QStringLiteral("PIS (-)"), 8, 48, 80);
    cbCreditaCOFINS = caixa(gbEstoque, "cbCreditaCOFINS", "CREDITA_COFINS", QStringLiteral("COFINS (-)"), 86, 16, 92);
    // This field and CREDITA_DIFERENCIAL_ALIQUOTA share the CREDITA_ prefix of the other four, but
    // by their captions a tick adds the tax to the cost instead of taking it out. Code that treats
    // all six alike must allow for the opposite sign.
    cbCreditaICMSST = caixa(gbEstoque, "cbCreditaICMSST", "CREDITA_ICMS_ST", QStringLiteral("ICMS ST (+)"), 86, 32, 92);
    cbCreditaDIF = caixa(gbEstoque, "cbCreditaDIF", "CREDITA_DIFERENCIAL_ALIQUOTA", QStringLiteral("DIF (+)"), 86, 48, 92);
    lblCustoMedio = item::tela::rotulo(gbEstoque, QStringLiteral("Custo Médio Unitário"), 6, 68, 114);
    // Built by hand because its caption stands to the left instead of above: the label ends at 6 +
    // 114 = 120 and the edit starts at 122.
    DBEdit9 = cria<TDBEdit>(gbEstoque, "DBEdit9", 122, 64, 96, 21);
    DBEdit9->SetDataField(QStringLiteral("VALOR_UNITARIO"));
    somenteLeitura(DBEdit9);
}

// The bottom pages hold what the item refers to once it is stored; each is shown only for the
// invoices that use it.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaPaginasInferiores()
{
    PageControl1 = cria<TPageControl>(this, "PageControl1", 0, 470, 884, 238);
    // Takes whatever height PanelSuperior leaves free, so the bottom pages grow and shrink with
    // the window while the upper part keeps its height.
    PageControl1->SetAlign(alClient);
    tsDistribuicao = pagina(PageControl1, "tsDistribuicao", QStringLiteral("Distribuição Financeira"));
    tsLote = pagina(PageControl1, "tsLote", QStringLiteral("Lote Validade"));
    tsPatrimonio = pagina(PageControl1, "tsPatrimonio", QStringLiteral("Patrimônio"));
    tsImportacao = pagina(PageControl1, "tsImportacao", QStringLiteral("Importação"));
    // Only the distribution and import pages are filled here; the constructor fills the asset and
    // batch pages afterwards.
    criaPaginaDistribuicao();
    criaPaginaImportacao();
}

// Connects controls to the methods that do the work. Each lambda captures only this and looks up
// members when it runs, but the controls being assigned to must already exist.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventos()
{
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    // The close action is passed by reference, so FormClose can change what happens to the window.
    OnClose = [this](QObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](QObject* s) { FormDestroy(s); };
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };

    // Sets the enter and exit handlers of an edit together. The parameters are auto because every
    // lambda has a type of its own.
    auto valor = [](TDBEdit* e, auto entra, auto sai) {
        e->OnEnter = entra;
        e->OnExit = sai;
    };
    valor(DBEdit13, [this](QObject* s) { DBEdit13Enter(s); }, [this](QObject* s) { DBEdit13Exit(s); });
    valor(DBEdit3, [this](QObject* s) { DBEdit3Enter(s); }, [this](QObject* s) { DBEdit3Exit(s); });
    valor(DBEdit12, [this](QObject* s) { DBEdit12Enter(s); }, [this](QObject* s) { DBEdit12Exit(s); });
    valor(DBEdit17, [this](QObject* s) { DBEdit17Enter(s); }, [this](QObject* s) { DBEdit17Exit(s); });
    valor(DBEdit14, [this](QObject* s) { DBEdit14Enter(s); }, [this](QObject* s) { DBEdit14Exit(s); });
    valor(DBEdit15, [this](QObject* s) { DBEdit15Enter(s); }, [this](QObject* s) { DBEdit15Exit(s); });
    valor(DBEdit46, [this](QObject* s) { DBEdit46Enter(s); }, [this](QObject* s) { DBEdit46Exit(s); });
    valor(DBEdit19, [this](QObject* s) { DBEdit19Enter(s); }, [this](QObject* s) { DBEdit19Exit(s); });
    // The unit combo counts as the purchase quantity: its close-up and exit run the same exit.
    DBLookupComboBox1->OnExit = [this](QObject* s) { DBEdit13Exit(s); };
    // DBEdit13Exit can therefore run without DBEdit13Enter before it, with the combo as Sender,
    // and again when the combo loses focus. It must not rely on the enter handler having just run,
    // and repeating it must do no harm.
    DBLookupComboBox1->OnChange = [this](QObject* s) { DBEdit13Exit(s); };
    DBLookupComboBox1->OnKeyUp = [this](QObject* s, TKey& k, Qt::KeyboardModifiers sh) { DBLookupComboBox1KeyUp(s, k, sh); };
    cbNaoConsideraDesconto->OnClick = [this](QObject* s) { cbNaoConsideraDescontoClick(s); };
    PageControl1->OnChange = [this](QObject* s) { PageControl1Change(s); };
    PageControl4->OnChange = [this](QObject* s) { PageControl4Change(s); };

    // Tax situation and ICMS.
    valor(DBEdit20, [this](QObject* s) { DBEdit20Enter(s); }, [this](QObject* s) { DBEdit20Exit(s); });
    DBEdit20->OnKeyPress = [this](QObject* s, QChar& k) { DBEdit20KeyPress(s, k); };
    valor(DBEdit4, [this](QObject* s) { DBEdit4Enter(s); }, [this](QObject* s) { DBEdit4Exit(s); });
    valor(DBEdit16, [this](QObject* s) { DBEdit16Enter(s); }, [this](QObject* s) { DBEdit16Exit(s); });
    valor(DBEdit43, [this](QObject* s) { DBEdit43Enter(s); }, [this](QObject* s) { DBEdit43Exit(s); });
    valor(DBEdit44, [this](QObject* s) { DBEdit44Enter(s); }, [this](QObject* s) { DBEdit44Exit(s); });
    // Every change of the ICMS value's text carries it to the highlighted ICMS.
    DBEdit44->OnChange = [this](QObject*) { atualizaValorIcmsDestacado(); };
    edtIcmsDiferido->OnExit = [this](QObject* s) { edtIcmsDiferidoExit(s); };
    valor(Edt_ValorIcmsDestacadoNfe, [this](QObject* s) { Edt_ValorIcmsDestacadoNfeEnter(s); },
          [this](QObject* s) { Edt_ValorIcmsDestacadoNfeExit(s); });
    // One handler serves all the release boxes, so it has to tell them apart by Sender. A box
    // added to CaixasLiberacao is bound here without further changes.
    for (TDBCheckBox* c : CaixasLiberacao())
        c->OnClick = [this](QObject* s) { chkLiberadoICMSClick(s); };
    b_STributaria->OnClick = [this](QObject* s) { b_STributariaClick(s); };
    // Two of these boxes start disabled, so their clicks matter only once they have been enabled.
    for (TDBCheckBox* c : {cbImprimeObsLivros, chkModalidadeIcms, chkModalidadeIcmsST})
        c->OnClick = [this](QObject* s) { cbImprimeObsLivrosClick(s); };
    b_ObsCst->OnClick = [this](QObject* s) { b_ObsCstClick(s); };
    edtObsCst->OnExit = [this](QObject* s) { edtObsCstExit(s); };
    btnVisualizaRegrasImpostos->OnClick = [this](QObject* s) { btnVisualizaRegrasImpostosClick(s); };

    // CFOP and the cost-credit boxes.
    valor(DBEdit18, [this](QObject* s) { DBEdit18Enter(s); }, [this](QObject* s) { DBEdit18Exit(s); });
    b_cfop->OnClick = [this](QObject* s) { b_cfopClick(s); };
    // The six boxes share a handler because each of them changes the same result, the unit cost.
    for (TDBCheckBox* c : {cbCreditaICMS, cbCreditaIPI, cbCreditaPIS, cbCreditaCOFINS, cbCreditaICMSST, cbCreditaDIF})
        c->OnClick = [this](QObject* s) { CaixaCreditoClick(s); };

    // F3 in a code edit clicks its search button when the button is enabled.
    for (auto [edit, botao] : {std::pair<TDBEdit*, TSpeedButton*>{DBEdit20, b_STributaria}, {DBEdit18, b_cfop}, {edtObsCst, b_ObsCst},
                               {DBEdit1, b_fornecedor}, {DBEdit11, b_almoxarifado}, {edtNotaRemessa, btnNotaRemessa}}) {
        // A plain copy of the pointer is needed because structured bindings cannot be captured by
        // lambdas before C++20. Capturing it by value also keeps it valid after the loop has moved
        // on.
        TSpeedButton* b = botao;
        edit->OnKeyDown = [b](QObject*, TKey& key, Qt::KeyboardModifiers) {
            // Going through Click() runs whatever handler the button has when the key is pressed.
            // The pairs can therefore include buttons whose OnClick is not set above, such as
            // b_fornecedor and b_almoxarifado.
            if (key == VK_F3 && b->Enabled())
                b->Click();
        };
    }

    ligaEventosMaterial();
}

// Points the bound controls at the data source of MainTable. It has to run after MainTable is set
// and again when MainTable changes, and it reaches only controls that exist at that moment.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaDados()
{
    TDataSource* fonte = nullptr;
    // When the invoice window is open on this same dataset, its data source is used, so both
    // windows work through one source. The test compares dataset pointers; an open invoice window
    // on another dataset does not count.
    if (F_Nota_Entrada_Detalhe_Novo && F_Nota_Entrada_Detalhe_Novo->Q_Item_Entrada == MainTable)
        fonte = F_Nota_Entrada_Detalhe_Novo->DS_Item_Entrada;
    if (!fonte) {
        // The private source is created once, on first need, and reused by later calls; the form
        // owns it and deletes it.
        if (!dsProprio_) {
            dsProprio_ = new TDataSource(this);
            dsProprio_->setObjectName(QStringLiteral("DS_Item"));
        }
        // Set on each call that uses the private source, since MainTable may have changed since
        // the last one.
        dsProprio_->SetDataSet(MainTable);
        fonte = dsProprio_;
    }
    // findChildren searches all levels, so controls inside panels, groups and hidden pages are
    // included.
    for (QWidget* w : findChildren<QWidget*>()) {
        // The binding is a separate base class of the data controls, not a widget type, hence the
        // dynamic_cast. It gives null for plain panels, labels and buttons, which are skipped.
        auto* b = dynamic_cast<TDBControlBinding*>(w);
        // Controls already on the right source are left alone, so repeated calls do not rebind
        // them. Any other source is replaced, so a bound control under this form cannot keep a
        // different one past this call. The combo's list source is not touched.
        if (b && b->DataSource() != fonte && dynamic_cast<TControl*>(w))
            b->SetDataSource(fonte);
    }
}

// The one list of boxes that release a calculated tax figure for manual change. Only the first two
// are made in criaPaginaIcms, so it must not be used until the other tax pages are built, or it
// would return unset pointers.
std::vector<TDBCheckBox*> TF_Nota_Entrada_Detalhe_Item_Novo::CaixasLiberacao() const
{
    return {chkLiberadaBaseICMS, chkLiberadoICMS, chkLiberadoIPI, chkLiberadoPIS, chkLiberadoCOFINS, chkLiberadoISS, chkLiberadaValorDesoneracao};
}

} // namespace korvel::invoices
