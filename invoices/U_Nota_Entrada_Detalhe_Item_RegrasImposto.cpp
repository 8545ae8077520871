// The rule window: three queries, each selecting one rule by its identifier, shown in three
// vertical grids; an identifier of 0 or of a rule deleted since shows an empty grid.
#include "invoices/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"

#include "framework/forms/toolbar_strip.h"
#include "platform/data/query.h"
#include "platform/ui/cxvgrid.h"

#include <QResizeEvent>

namespace korvel::invoices {

using namespace korvel::ui;

// Starts null and the constructor does not set it, so the code that creates the window has to
// assign it before others use it.
TF_Nota_Entrada_Detalhe_Item_RegrasImposto* F_Nota_Entrada_Detalhe_Item_RegrasImposto = nullptr;

namespace {
namespace nota_entrada_detalhe_item_regras_imposto_local {

// Builds a query without opening it; FormShow opens it once the identifier is known. The lines are
// read as UTF-8 because some carry accented text such as 'Operador Logístico'.
TQuery* consultaRegra(QObject* dono, const char* nome, std::initializer_list<const char*> linhas)
{
    auto* q = new TQuery(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const char* l : linhas)
        q->SQL().Add(QString::fromUtf8(l));
    return q;
}

// Fills the group box with a grid of one row per pair, in the order given: caption first, then
// field name. Captions are read as UTF-8 for their accents.
TcxDBVerticalGrid* gradeRegra(TGroupBox* caixa, const char* nome, TDataSource* fonte,
                              std::initializer_list<std::pair<const char*, const char*>> linhas)
{
    auto* g = new TcxDBVerticalGrid(caixa);
    g->setObjectName(QString::fromLatin1(nome));
    g->SetAlign(alClient);
    g->SetCaptionWidth(130);
    for (const auto& [legenda, campo] : linhas)
        g->AddRow(QString::fromUtf8(legenda), QString::fromLatin1(campo));
    g->SetDataSource(fonte);
    return g;
}

// Dates with their time, rates and values with two decimals.
void formataRegraImposto(TDataSet* ds, std::initializer_list<const char*> taxas)
{
    // Dates are found by field type, so a date column added to the rule table is formatted without
    // being listed. Minutes are written nn because mm is the month.
    for (int i = 0; i < ds->FieldCount(); ++i)
        if (dynamic_cast<TDateTimeField*>(ds->Fields(i)))
            ds->Fields(i)->SetDisplayFormat(QStringLiteral("dd/mm/yyyy hh:nn"));
    // FindField gives null for a column the query does not have, and that name is skipped.
    for (const char* t : taxas)
        if (TField* f = ds->FindField(QString::fromLatin1(t)))
            f->SetDisplayFormat(QStringLiteral("#,0.00"));
}

} // namespace nota_entrada_detalhe_item_regras_imposto_local
} // namespace

// Builds in order of dependency: the queries, their data sources, then the boxes and the grids
// bound to those sources.
TF_Nota_Entrada_Detalhe_Item_RegrasImposto::TF_Nota_Entrada_Detalhe_Item_RegrasImposto(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Item_RegrasImposto"));
    SetCaption(QStringLiteral("Regras de Impostos de Entrada"));
    SetClientSize(1008, 561);
    SetPosition(poScreenCenter);
    SetBorderIcons(biSystemMenu | biMaximize);
    framework::InstallToolbarStrip(this, 60, 36, false);
    B_Sair = framework::AddToolbarButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                                         framework::ToolbarGlyph::Close);
    // Setting a modal result ends the ShowModal call in ChamaTela.
    B_Sair->OnClick = [this](QObject*) { SetModalResult(mrCancel); };

    // The category is inner joined, so a rule whose category is not found gives an empty grid,
    // while the outer join keeps a rule without a classification. An unlisted natureza or
    // enquadramento code decodes to null, but for difal_forma_calculo anything other than 'D',
    // null included, reads 'Base Única (Por Fora)'.
    Q_ICMS = nota_entrada_detalhe_item_regras_imposto_local::consultaRegra(this, "Q_ICMS", {
        "SELECT i.*, c.descricao descricao_categoria_entrada, f.codigo_ncm,",
        "       DECODE(i.natureza_estabelecimento, 1, 'Distribuidor', 2, 'Fabricante', 3, 'Operador Logístico', 4, 'Importador')"
        " descricao_natureza,",
        "       DECODE(i.enquadramento_estabelecimento, 1, 'Consumidor', 2, 'Simples Nacional') descricao_enquadramento,",
        "       DECODE(i.difal_forma_calculo, 'D', 'Base Dupla (Por Dentro)', 'Base Única (Por Fora)') descricao_difal_forma_calculo,",
        "       0 selecionado",
        "  FROM KORVEL_FIS.PARAMETRO_IMP_ENT_ICMS i, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA c, KORVEL_FIS.CLASSIFICACAO_FISCAL f",
        " WHERE c.sequencial_categoria_entrada = i.sequencial_categoria_entrada",
        "   AND f.id_classificacao_fiscal(+) = i.id_classificacao_fiscal",
        "   and i.id_parametro_imp_ent_icms = :id_parametro_imp_ent_icms"});
    // The supplier and the classification are outer joined, so a rule that names neither still
    // appears, with their rows blank.
    Q_IPI = nota_entrada_detalhe_item_regras_imposto_local::consultaRegra(this, "Q_IPI", {
        "SELECT i.*, c.descricao descricao_categoria_entrada, fo.razao_social, fo.cgc, f.codigo_ncm, 0 selecionado",
        "  FROM KORVEL_FIS.PARAMETRO_IMP_ENT_IPI i, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA c, KORVEL_MAT.FORNECEDOR fo,",
        "       KORVEL_FIS.CLASSIFICACAO_FISCAL f",
        " WHERE c.sequencial_categoria_entrada = i.sequencial_categoria_entrada",
        "   AND fo.id_entidade(+) = i.id_entidade",
        "   AND f.id_classificacao_fiscal(+) = i.id_classificacao_fiscal",
        "   and i.id_parametro_imp_ent_ipi = :id_parametro_imp_ent_ipi"});
    // The enquadramento codes have their own texts here: 2 reads 'Pessoa Física', but 'Simples
    // Nacional' in the ICMS rule, so the two lists cannot be shared.
    Q_PISCOFINS = nota_entrada_detalhe_item_regras_imposto_local::consultaRegra(this, "Q_PISCOFINS", {
        "SELECT i.*, c.descricao descricao_categoria_entrada, fo.razao_social, fo.cgc, f.codigo_ncm,",
        "       DECODE(i.enquadramento_estabelecimento, 1, 'Pessoa Jurídica', 2, 'Pessoa Física', 3, 'Consumidor Final')"
        " descricao_enquadramento,",
        "       0 selecionado",
        "  FROM KORVEL_FIS.PARAMETRO_IMP_ENT_PISCOFINS i, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA c, KORVEL_MAT.FORNECEDOR fo,",
        "       KORVEL_FIS.CLASSIFICACAO_FISCAL f",
        " WHERE c.sequencial_categoria_entrada = i.sequencial_categoria_entrada",
        "   AND fo.id_entidade(+) = i.id_entidade",
        "   AND f.id_classificacao_fiscal(+) = i.id_classificacao_fiscal",
        "   and i.id_parametro_imp_ent_piscofins = :id_parametro_imp_ent_piscofins"});
    // Attached before the first Open, so the formats are set each time a rule is loaded.
    Q_ICMS->AfterOpen = [this](TDataSet* d) { Q_ICMSAfterOpen(d); };
    Q_IPI->AfterOpen = [this](TDataSet* d) { Q_IPIAfterOpen(d); };
    Q_PISCOFINS->AfterOpen = [this](TDataSet* d) { Q_PISCOFINSAfterOpen(d); };
    auto fonte = [this](const char* nome, TDataSet* ds) {
        auto* f = new TDataSource(this);
        f->setObjectName(QString::fromLatin1(nome));
        f->SetDataSet(ds);
        return f;
    };
    DS_ICMS = fonte("DS_ICMS", Q_ICMS);
    DS_IPI = fonte("DS_IPI", Q_IPI);
    DS_PISCOFINS = fonte("DS_PISCOFINS", Q_PISCOFINS);

    pnlRegras = new TPanel(this);
    pnlRegras->setObjectName(QStringLiteral("pnlRegras"));
    pnlRegras->SetBevelOuter(bvNone);
    pnlRegras->SetAlign(alClient);
    // The boxes line up from the left in the order they are created, and FormResize gives them
    // their width. Captions are read as Latin-1, so an accented one would need the UTF-8 reading
    // that gradeRegra uses.
    auto caixa = [this](const char* nome, const char* legenda) {
        auto* g = new TGroupBox(pnlRegras);
        g->setObjectName(QString::fromLatin1(nome));
        g->SetCaption(QString::fromLatin1(legenda));
        g->SetAlign(alLeft);
        return g;
    };
    gbICMS = caixa("gbICMS", " ICMS ");
    gbIPI = caixa("gbIPI", " IPI ");
    gbPISCOFINS = caixa("gbPISCOFINS", " PIS/COFINS ");
    // Field names are in upper case because Oracle folds unquoted names and aliases, so
    // descricao_natureza arrives as DESCRICAO_NATUREZA.
    vgICMS = nota_entrada_detalhe_item_regras_imposto_local::gradeRegra(gbICMS, "vgICMS", DS_ICMS,
                        {{"Código Regra", "ID_PARAMETRO_IMP_ENT_ICMS"}, {"Código Categoria", "SEQUENCIAL_CATEGORIA_ENTRADA"},
                         {"Categoria", "DESCRICAO_CATEGORIA_ENTRADA"}, {"UF Origem", "UF_ORIGEM"}, {"UF Destino", "UF_DESTINO"},
                         {"Natureza", "DESCRICAO_NATUREZA"}, {"Enquadramento", "DESCRICAO_ENQUADRAMENTO"}, {"NCM", "CODIGO_NCM"},
                         {"Data Inicial", "DATA_INICIAL"}, {"Data Final", "DATA_FINAL"}, {"CFOP", "CODIGO_NATUREZA_OPERACAO"},
                         {"CST", "CODIGO_SITUACAO_TRIBUTARIA"}, {"Alíquota", "ALIQUOTA"}, {"Redução", "ALIQUOTA_REDUCAO"},
                         {"ST Interna", "PERC_ST_INTERNO"}, {"ST MVA", "PERC_ST_MVA"}, {"ST Redução", "PERC_ST_REDUCAO"},
                         {"Alíquota Diferimento", "ALIQUOTA_DIFERIMENTO"}, {"Usuário Criação", "USUARIO_CRIACAO"},
                         {"Data Criação", "DATA_CRIACAO"}, {"Usuário Alteração", "USUARIO_ALTERACAO"},
                         {"Data Alteração", "DATA_ALTERACAO"}, {"Alíquota Origem", "ALIQUOTA_ORIGEM"},
                         {"Alíq. ICMS Interno", "ALIQUOTA_ICMS_INTERNO"}, {"Alíquota Diferencial", "ALIQUOTA_DIFERENCIAL"},
                         {"Forma Cálculo", "DESCRICAO_DIFAL_FORMA_CALCULO"}});
    // ID_ENTIDADE comes from the rule itself, CNPJ and name from the joined supplier, so an
    // identifier with no supplier found shows with both blank.
    vgIPI = nota_entrada_detalhe_item_regras_imposto_local::gradeRegra(gbIPI, "vgIPI", DS_IPI,
                       {{"Código Regra", "ID_PARAMETRO_IMP_ENT_IPI"}, {"Código Categoria", "SEQUENCIAL_CATEGORIA_ENTRADA"},
                        {"Categoria", "DESCRICAO_CATEGORIA_ENTRADA"}, {"Fornecedor", "ID_ENTIDADE"}, {"CNPJ", "CGC"},
                        {"Razão Social", "RAZAO_SOCIAL"}, {"NCM", "CODIGO_NCM"}, {"Data Inicial", "DATA_INICIAL"},
                        {"Data Final", "DATA_FINAL"}, {"CST", "CODIGO_SITUACAO_TRIBUTARIA"}, {"Alíquota", "ALIQUOTA"},
                        {"Usuário Criação", "USUARIO_CRIACAO"}, {"Data Criação", "DATA_CRIACAO"},
                        {"Usuário Alteração", "USUARIO_ALTERACAO"}, {"Data Alteração", "DATA_ALTERACAO"}});
    vgPISCOFINS = nota_entrada_detalhe_item_regras_imposto_local::gradeRegra(gbPISCOFINS, "vgPISCOFINS", DS_PISCOFINS,
                             {{"Código Regra", "ID_PARAMETRO_IMP_ENT_PISCOFINS"}, {"Código Categoria", "SEQUENCIAL_CATEGORIA_ENTRADA"},
                              {"Categoria", "DESCRICAO_CATEGORIA_ENTRADA"}, {"Fornecedor", "ID_ENTIDADE"}, {"CNPJ", "CGC"},
                              {"Razão Social", "RAZAO_SOCIAL"}, {"Enquadramento", "DESCRICAO_ENQUADRAMENTO"}, {"NCM", "CODIGO_NCM"},
                              {"Data Inicial", "DATA_INICIAL"}, {"Data Final", "DATA_FINAL"}, {"Base de Crédito", "CODIGO_BASE_CREDITO"},
                              {"Tipo de Crédito", "CODIGO_TIPO_CREDITO"}, {"CST", "CODIGO_SITUACAO_TRIBUTARIA"},
                              {"Alíquota PIS", "ALIQUOTA_PIS"}, {"Alíquota COFINS", "ALIQUOTA_COFINS"},
                              {"Crédito Presumido", "CREDITO_PRESUMIDO"}, {"Usuário Criação", "USUARIO_CRIACAO"},
                              {"Data Criação", "DATA_CRIACAO"}, {"Usuário Alteração", "USUARIO_ALTERACAO"},
                              {"Data Alteração", "DATA_ALTERACAO"}});
    // A grid takes the size of its box when the box aligns its children, so this follows the
    // creation of the grids.
    for (TGroupBox* g : {gbICMS, gbIPI, gbPISCOFINS})
        g->AlignControls();
    OnShow = [this](QObject* s) { FormShow(s); };
    AlignControls();
    // Gives the boxes their first widths without waiting for a resize event.
    FormResize(this);
}

// Shows the three rules and returns when the window closes. The identifiers are stored before
// ShowModal because FormShow reads them as the window appears. Called with 15, 0 and 8 it shows
// ICMS rule 15, an empty IPI grid and PIS/COFINS rule 8.
void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::ChamaTela(double ID_ParametroICMS, double ID_ParametroIPI, double ID_ParametroPISCOFINS)
{
    vID_ParametroICMS = ID_ParametroICMS;
    vID_ParametroIPI = ID_ParametroIPI;
    vID_ParametroPISCOFINS = ID_ParametroPISCOFINS;
    ShowModal();
    Close();
}

void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::FormShow(QObject*)
{
    // Each tuple ties a query to the parameter named in its statement and to its identifier, so
    // renaming a parameter means changing both places.
    for (auto [q, parametro, id] : {std::tuple{Q_ICMS, "id_parametro_imp_ent_icms", vID_ParametroICMS},
                                    std::tuple{Q_IPI, "id_parametro_imp_ent_ipi", vID_ParametroIPI},
                                    std::tuple{Q_PISCOFINS, "id_parametro_imp_ent_piscofins", vID_ParametroPISCOFINS}}) {
        // Closing first makes Open run with the new identifier when the same window is shown again
        // for other rules.
        q->Close();
        q->ParamByName(QString::fromLatin1(parametro))->SetValue(Variant(id));
        q->Open();
    }
}

// The three rules share the width left beside the margins.
void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::FormResize(QObject*)
{
    // 100 pixels are kept free and the fraction is dropped: a width of 1008 gives 302 for each
    // box, 906 together.
    const auto largura = quint16(int((width() - 100) / 3));
    for (TGroupBox* g : {gbICMS, gbIPI, gbPISCOFINS})
        g->SetWidth(largura);
    // The panel has to lay the boxes out again, as each one starts where the box to its left now
    // ends.
    if (pnlRegras)
        pnlRegras->AlignControls();
}

void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::resizeEvent(QResizeEvent* e)
{
    TForm::resizeEvent(e);
    // The panel takes its new size from the form first; FormResize then shares the width and lays
    // out the boxes inside it.
    AlignControls();
    FormResize(this);
}

void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::Q_ICMSAfterOpen(TDataSet* DataSet)
{
    // These are the rate rows of the ICMS grid; a rate added there needs its name here to show two
    // decimals.
    nota_entrada_detalhe_item_regras_imposto_local::formataRegraImposto(DataSet, {"ALIQUOTA", "ALIQUOTA_REDUCAO", "PERC_ST_INTERNO", "PERC_ST_MVA", "PERC_ST_REDUCAO", "ALIQUOTA_DIFERIMENTO",
                      "ALIQUOTA_DIFERENCIAL", "ALIQUOTA_ORIGEM", "ALIQUOTA_ICMS_INTERNO"});
}

void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::Q_IPIAfterOpen(TDataSet* DataSet) { nota_entrada_detalhe_item_regras_imposto_local::formataRegraImposto(DataSet, {"ALIQUOTA"}); }

void TF_Nota_Entrada_Detalhe_Item_RegrasImposto::Q_PISCOFINSAfterOpen(TDataSet* DataSet)
{
    // CREDITO_PRESUMIDO is formatted like the two rates, with two decimals.
    nota_entrada_detalhe_item_regras_imposto_local::formataRegraImposto(DataSet, {"ALIQUOTA_PIS", "ALIQUOTA_COFINS", "CREDITO_PRESUMIDO"});
}

} // namespace korvel::invoices
