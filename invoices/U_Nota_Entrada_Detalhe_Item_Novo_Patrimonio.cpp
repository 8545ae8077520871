// The item editor's asset page: the assets an item of an asset-controlled category brings (an
// acquisition or a transfer creates them, a return from repair names an existing one), their
// category, brand, model, depreciation, location and aggregate, the serial numbers and plates,
// and the calls that have the database create and rewrite the assets as the item is saved.
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Tela.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/database.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
using namespace item::tela;
using detalhe::emEdicao;
using detalhe::habilita;

namespace {
namespace nota_entrada_detalhe_item_novo_patrimonio_local {

const QString kMensagemCodigoExistente = QStringLiteral("O Código do Bem informado já existe! Por favor verifique");

// A code no asset has yet: the database's sequence, passing over codes typed by hand.
Variant proximoCodigoBem()
{
    // Each pass draws a new number, so the loop ends at the first one with no row in BEM. If 500
    // and 501 were already typed by hand, the sequence gives 500, then 501, and 502 is returned.
    // The lookup has no company filter, so a code used in another company is passed over too.
    for (;;) {
        const double codigo = U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_FIS.SQ_CODIGO_BEM"));
        auto q = detalhe::abre({QStringLiteral("SELECT 1 FROM KORVEL_FIS.BEM WHERE CODIGO_BEM = :CODIGO")}, {{QStringLiteral("CODIGO"), Variant(codigo)}});
        // The sequence value arrives as a double; the cast makes the returned Variant hold an
        // integer code.
        if (q->IsEmpty())
            return Variant(qint64(codigo));
    }
}

// An asset of that code that another item (or no item) created; the company is checked only
// when given.
bool codigoDeOutroItem(const Variant& codigo, const Variant& item, const Variant& empresa)
{
    // A blank code belongs to nobody, so the answer is false without a query. DBEdit34Exit relies
    // on this when the user clears the field.
    if (codigo.IsNull() || VarToStr(codigo).trimmed().isEmpty())
        return false;
    // NVL is what brings in assets that no item created. Their SEQUENCIAL_ITEM_ENTRADA is null,
    // and in SQL a comparison of null with :ITEM is neither true nor false, so without the -1
    // those rows would drop out and their codes would look free.
    QString sql = QStringLiteral("SELECT 1 FROM KORVEL_FIS.BEM WHERE CODIGO_BEM = :CODIGO AND NVL(SEQUENCIAL_ITEM_ENTRADA, -1) <> :ITEM");
    detalhe::Valores valores{{QStringLiteral("CODIGO"), codigo}, {QStringLiteral("ITEM"), item}};
    // DBEdit34Exit gives the invoice's company and so looks only there; GerarBem gives a null one
    // and looks in all companies. The parameter is added together with its condition, so that the
    // values match the placeholders in the text.
    if (!empresa.IsNull()) {
        sql += QStringLiteral(" AND CODIGO_EMPRESA = :EMPRESA");
        valores.push_back({QStringLiteral("EMPRESA"), empresa});
    }
    return !detalhe::abre({sql}, valores)->IsEmpty();
}

// Assets with no write-off date, for the searches of the returned asset and of the aggregate. The
// column order matters: both callers pass 2 and store what comes back as an asset code, so the
// code has to stay in the second column.
const char* const kBensNaoBaixados =
    "SELECT DESCRICAO \"Descrição\", CODIGO_BEM \"Código\" FROM KORVEL_FIS.BEM WHERE DATA_BAIXA IS NULL ORDER BY CODIGO_BEM";

} // namespace nota_entrada_detalhe_item_novo_patrimonio_local
} // namespace

// True for an acquisition (A) or a transfer (T) of an asset-controlled category. A return (R)
// names an asset that already exists and gives false. GerarBem uses this as its gate, and
// PreparaPaginaPatrimonio repeats the same A or T test to choose what to show.
bool TF_Nota_Entrada_Detalhe_Item_Novo::operacaoGeraBem() const
{
    return controle_patrimonial == 1 && (vOperacaoControlePatrimonial == QLatin1String("A") || vOperacaoControlePatrimonial == QLatin1String("T"));
}

// Builds the controls, the queries and their update statements inside tsPatrimonio, which must
// exist by then. The queries are not opened here: the locations are opened by
// PreparaPaginaPatrimonio, the serial rows when their tab is chosen, and Q_Bem when a returned
// asset's code is left. It has to run before ligaEventosPatrimonio, which sets handlers on these
// objects.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaPaginaPatrimonio()
{
    QWidget* p = tsPatrimonio;
    pnlBem = cria<TPanel>(p, "pnlBem", 0, 0, 560, 206);
    pnlBem->SetBevelOuter(bvNone);
    // This caption and DBEdit34 take the same place on the panel as lblBemRetorno and DBEdit29
    // below. They edit different fields, CODIGO_BEM_INICIAL for created assets and CODIGO_BEM for
    // a returned one, and PreparaPaginaPatrimonio shows one pair at a time.
    lblCodigoBem = rotulo(pnlBem, QStringLiteral("Código do Bem"), 6, 2, 90);
    DBEdit34 = cria<TDBEdit>(pnlBem, "DBEdit34", 6, 17, 80, 21);
    DBEdit34->SetDataField(QStringLiteral("CODIGO_BEM_INICIAL"));
    lblBemRetorno = rotulo(pnlBem, QStringLiteral("Código do Bem"), 6, 2, 90);
    DBEdit29 = cria<TDBEdit>(pnlBem, "DBEdit29", 6, 17, 80, 21);
    DBEdit29->SetDataField(QStringLiteral("CODIGO_BEM"));
    SpeedButton8 = pesquisa(pnlBem, "SpeedButton8", DBEdit29, QStringLiteral("Pesquisa Bem"));
    edtDescricaoBem = campo(pnlBem, "edtDescricaoBem", "DESCRICAO_BEM", QStringLiteral("Descrição"), 118, 2, 290);
    edtDescricaoBem->SetCharCase(ecUpperCase);
    // The caption is kept in a member because it is hidden and shown together with its edit,
    // according to whether the item depreciates.
    lblValorBaseDepreciacao = rotulo(pnlBem, QStringLiteral("Valor Base Depreciação"), 416, 2, 140);
    edtValorBaseDepreciacao = cria<TDBEdit>(pnlBem, "edtValorBaseDepreciacao", 416, 17, 110, 21);
    edtValorBaseDepreciacao->SetDataField(QStringLiteral("VALOR_BASE_DEPRECIACAO_BEM"));

    pnlCategoriaBem = cria<TPanel>(pnlBem, "pnlCategoriaBem", 0, 40, 560, 42);
    pnlCategoriaBem->SetBevelOuter(bvNone);
    DBEdit22 = campo(pnlCategoriaBem, "DBEdit22", "ID_CATEGORIA_BEM", QStringLiteral("Categoria do Bem"), 6, 0, 40);
    SpeedButton3 = pesquisa(pnlCategoriaBem, "SpeedButton3", DBEdit22, QStringLiteral("Pesquisa Categoria"));
    dbtDescCategoria = texto(pnlCategoriaBem, "dbtDescCategoria", "DESC_CATEGORIA", 74, 19, 150);
    DBEdit25 = campo(pnlCategoriaBem, "DBEdit25", "CODIGO_MARCA_BEM", QStringLiteral("Marca"), 230, 0, 40);
    B_Marca = pesquisa(pnlCategoriaBem, "B_Marca", DBEdit25, QStringLiteral("Pesquisa Marca"));
    dbtDescMarca = texto(pnlCategoriaBem, "dbtDescMarca", "DESC_MARCA_BEM", 298, 19, 92);
    DBEdit24 = campo(pnlCategoriaBem, "DBEdit24", "CODIGO_MODELO_BEM", QStringLiteral("Modelo"), 396, 0, 40);
    SpeedButton4 = pesquisa(pnlCategoriaBem, "SpeedButton4", DBEdit24, QStringLiteral("Pesquisa Modelo"));
    dbtDescModelo = texto(pnlCategoriaBem, "dbtDescModelo", "DESC_MODELO_BEM", 464, 19, 94);

    pcPatrimonio = cria<TPageControl>(pnlBem, "pcPatrimonio", 2, 84, 556, 120);
    tsSeriePlaca = pagina(pcPatrimonio, "tsSeriePlaca", QStringLiteral("Série e Placa (Registro)"));
    tsDepreciacao = pagina(pcPatrimonio, "tsDepreciacao", QStringLiteral("Depreciação"));
    tsLocalizacao = pagina(pcPatrimonio, "tsLocalizacao", QStringLiteral("Localização"));
    tsCIAP = pagina(pcPatrimonio, "tsCIAP", QStringLiteral("CIAP"));
    tsComplemento = pagina(pcPatrimonio, "tsComplemento", QStringLiteral("Complemento"));
    tsAgregado = pagina(pcPatrimonio, "tsAgregado", QStringLiteral("Agregado"));

    // ROWNUM is given out before an ORDER BY of the same query level, so the rows are sorted
    // inside and numbered outside; that way SEQ runs 1, 2, 3 in the order of ID_ITEM_ENTRADA_BEM.
    // The outer join keeps a serial row whose asset does not exist yet, with an empty CODIGO_BEM.
    Q_SeriePlaca = consulta(this, "Q_SeriePlaca",
                            QStringLiteral("SELECT /*PRG #1757*/ ROWNUM SEQ, X.* FROM (SELECT IB.ID_ITEM_ENTRADA_BEM, IB.SEQUENCIAL_ITEM_ENTRADA, "
                                           "IB.ID_BEM, IB.NUMERO_SERIE, IB.NUMERO_PLACA_REGISTRO, B.CODIGO_BEM FROM KORVEL_MAT.ITEM_ENTRADA_BEM IB, "
                                           "KORVEL_FIS.BEM B WHERE IB.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA AND B.ID_BEM(+) = IB.ID_BEM "
                                           "ORDER BY IB.ID_ITEM_ENTRADA_BEM) X"));
    Q_SeriePlaca->SetCachedUpdates(true);
    Upd_SeriePlaca = new TUpdateSQL(this);
    Upd_SeriePlaca->setObjectName(QStringLiteral("Upd_SeriePlaca"));
    // Only a modify statement is given, since ligaEventosPatrimonio aborts inserts and deletes on
    // this query. OLD_ID_ITEM_ENTRADA_BEM binds the key as it was before the edit. ID_BEM and
    // CODIGO_BEM are left out, so an edit of this grid changes the serial number and the plate but
    // never the link to the asset.
    Upd_SeriePlaca->ModifySQL().Add(QStringLiteral("UPDATE /*PRG #1757*/ KORVEL_MAT.ITEM_ENTRADA_BEM SET SEQUENCIAL_ITEM_ENTRADA = "
                                                   ":SEQUENCIAL_ITEM_ENTRADA, NUMERO_SERIE = :NUMERO_SERIE, NUMERO_PLACA_REGISTRO = "
                                                   ":NUMERO_PLACA_REGISTRO WHERE ID_ITEM_ENTRADA_BEM = :OLD_ID_ITEM_ENTRADA_BEM"));
    Q_SeriePlaca->SetUpdateObject(Upd_SeriePlaca);
    DS_SeriePlaca = fonte(this, "DS_SeriePlaca", Q_SeriePlaca);
    viewSeriePlaca = grade(tsSeriePlaca, "grdSeriePlaca", "viewSeriePlaca", DS_SeriePlaca, 2, 2, 544, 88, grdSeriePlaca);
    coluna(viewSeriePlaca, "SEQ", QStringLiteral("Seq"), 40, false);
    coluna(viewSeriePlaca, "CODIGO_BEM", QStringLiteral("Código Bem"), 80, false);
    coluna(viewSeriePlaca, "NUMERO_SERIE", QStringLiteral("Número de Série"), 200, true);
    coluna(viewSeriePlaca, "NUMERO_PLACA_REGISTRO", QStringLiteral("Número Placa (Registro)"), 200, true);

    DBEdit31 = campo(tsDepreciacao, "DBEdit31", "TAXA_DEPRECIACAO_BEM", QStringLiteral("Taxa Anual"), 6, 4, 70);
    edtVidaUtil = campo(tsDepreciacao, "edtVidaUtil", "VIDA_UTIL_BEM", QStringLiteral("Vida Útil"), 84, 4, 60);
    lblAcumulada = rotulo(tsDepreciacao, QStringLiteral("Acumulada"), 152, 4, 90);
    edtDepreciacaoAcumulada = cria<TDBEdit>(tsDepreciacao, "edtDepreciacaoAcumulada", 152, 19, 100, 21);
    edtDepreciacaoAcumulada->SetDataField(QStringLiteral("VALOR_DEPRECIACAO_ACUMULADA"));
    rotulo(tsDepreciacao, QStringLiteral("Valor Base"), 262, 4, 90);
    // Shows the same field as edtValorBaseDepreciacao at the top of the page, so both follow
    // whatever Base_Depreciacao_Bem or the user writes there.
    dbtValorBase = texto(tsDepreciacao, "dbtValorBase", "VALOR_BASE_DEPRECIACAO_BEM", 262, 22, 110);

    pcLocalizacao = cria<TPageControl>(tsLocalizacao, "pcLocalizacao", 0, 0, 550, 94);
    tsObjetoCusto = pagina(pcLocalizacao, "tsObjetoCusto", QStringLiteral("Objeto Custo"));
    tsGeral = pagina(pcLocalizacao, "tsGeral", QStringLiteral("Geral"));
    // The join to OBJETO_CUSTO is an inner one: a location row whose cost object code is not found
    // there does not appear, and so FechaPatrimonio would not distribute it either.
    Q_Localizacao_Bem = consulta(this, "Q_Localizacao_Bem",
                                 QStringLiteral("SELECT /*PRG #1757*/ L.ID_LOCALIZACAO_BEM, L.SEQUENCIAL_ITEM_ENTRADA, L.CODIGO_OBJETO_CUSTO, "
                                                "O.DESCRICAO, L.QUANTIDADE FROM KORVEL_FIS.LOCALIZACAO_BEM L, KORVEL_GER.OBJETO_CUSTO O WHERE "
                                                "L.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA AND O.CODIGO_OBJETO_CUSTO = L.CODIGO_OBJETO_CUSTO "
                                                "ORDER BY L.ID_LOCALIZACAO_BEM"));
    Q_Localizacao_Bem->SetCachedUpdates(true);
    Upd_Localizacao_Bem = new TUpdateSQL(this);
    Upd_Localizacao_Bem->setObjectName(QStringLiteral("Upd_Localizacao_Bem"));
    // DESCRICAO comes from OBJETO_CUSTO and serves only for display, so neither the insert nor the
    // update writes it. The row's ID and the item's key are filled in by AfterInsert before these
    // statements need them.
    Upd_Localizacao_Bem->InsertSQL().Add(QStringLiteral("INSERT /*PRG #1757*/ INTO KORVEL_FIS.LOCALIZACAO_BEM (ID_LOCALIZACAO_BEM, "
                                                        "SEQUENCIAL_ITEM_ENTRADA, CODIGO_OBJETO_CUSTO, QUANTIDADE) VALUES (:ID_LOCALIZACAO_BEM, "
                                                        ":SEQUENCIAL_ITEM_ENTRADA, :CODIGO_OBJETO_CUSTO, :QUANTIDADE)"));
    Upd_Localizacao_Bem->ModifySQL().Add(QStringLiteral("UPDATE /*PRG #1757*/ KORVEL_FIS.LOCALIZACAO_BEM SET CODIGO_OBJETO_CUSTO = "
                                                        ":CODIGO_OBJETO_CUSTO, QUANTIDADE = :QUANTIDADE WHERE ID_LOCALIZACAO_BEM = "
                                                        ":OLD_ID_LOCALIZACAO_BEM"));
    Upd_Localizacao_Bem->DeleteSQL().Add(QStringLiteral("DELETE /*PRG #1757*/ FROM KORVEL_FIS.LOCALIZACAO_BEM WHERE ID_LOCALIZACAO_BEM = "
                                                        ":OLD_ID_LOCALIZACAO_BEM"));
    Q_Localizacao_Bem->SetUpdateObject(Upd_Localizacao_Bem);
    DS_Localizacao_Bem = fonte(this, "DS_Localizacao_Bem", Q_Localizacao_Bem);
    viewLocalizacao = grade(tsObjetoCusto, "grdLocalizacao", "viewLocalizacao", DS_Localizacao_Bem, 2, 2, 480, 64, grdLocalizacao);
    TcxGridColumn* objeto = coluna(viewLocalizacao, "CODIGO_OBJETO_CUSTO", QStringLiteral("Objeto Custo"), 90, true);
    objeto->SetKind(ckButton);
    coluna(viewLocalizacao, "DESCRICAO", QStringLiteral("Descrição"), 250, false);
    // This footer sum is more than display. It is read back into qtde_objeto, which is compared
    // with the purchase quantity, so removing the summary or renaming the column would break those
    // checks.
    coluna(viewLocalizacao, "QUANTIDADE", QStringLiteral("Quantidade"), 90, true)->SetFooterSummary(skSum, QStringLiteral("0"));
    viewLocalizacao->SetShowFooter(true);
    b_AdicionaHistorico = cria<TSpeedButton>(tsObjetoCusto, "b_AdicionaHistorico", 486, 2, 56, 24);
    b_AdicionaHistorico->SetCaption(QStringLiteral("Adiciona"));
    b_ExcluiHistorico = cria<TSpeedButton>(tsObjetoCusto, "b_ExcluiHistorico", 486, 30, 56, 24);
    b_ExcluiHistorico->SetCaption(QStringLiteral("Exclui"));
    PopupMenuLocalizacao = new TPopupMenu(this, QStringLiteral("PopupMenuLocalizacao"));
    // The menu entries only press the two buttons above, so a change to the add or delete steps is
    // made once, in the buttons' handlers.
    AdicionaLocalizacao = PopupMenuLocalizacao->Add(QStringLiteral("AdicionaLocalizacao"), QStringLiteral("Adiciona"), TextToShortCut(QStringLiteral("Ins")));
    ExcluiLocalizacao =
        PopupMenuLocalizacao->Add(QStringLiteral("ExcluiLocalizacao"), QStringLiteral("Exclui"), TextToShortCut(QStringLiteral("Ctrl+Del")));
    grdLocalizacao->SetPopupMenu(PopupMenuLocalizacao);

    // This caption, its edit, button and description are for a returned asset, which has a single
    // cost object. Created assets take theirs from the rows of tsObjetoCusto, and these controls
    // are then hidden.
    lblObjetoCustoBem = rotulo(tsGeral, QStringLiteral("Objeto Custo"), 6, 0, 90);
    DBEdit23 = cria<TDBEdit>(tsGeral, "DBEdit23", 6, 15, 60, 21);
    DBEdit23->SetDataField(QStringLiteral("CODIGO_OBJETO_CUSTO_BEM"));
    SpeedButton7 = pesquisa(tsGeral, "SpeedButton7", DBEdit23, QStringLiteral("Pesquisa Objeto Custo"));
    dbtDescObjetoCusto = texto(tsGeral, "dbtDescObjetoCusto", "DESC_OBJETO_CUSTO", 94, 18, 150);
    DBEdit28 = campo(tsGeral, "DBEdit28", "ID_LOCAL_BEM", QStringLiteral("Local"), 250, 0, 60);
    SpeedButton5 = pesquisa(tsGeral, "SpeedButton5", DBEdit28, QStringLiteral("Pesquisa Local"));
    dbtDescLocal = texto(tsGeral, "dbtDescLocal", "DESC_LOCAL", 338, 18, 200);
    // The second row keeps its captions beside the fields: the page has room for one row of
    // captions over fields.
    rotulo(tsGeral, QStringLiteral("Responsável"), 6, 43, 70);
    edtResponsavelBem = cria<TDBEdit>(tsGeral, "edtResponsavelBem", 78, 40, 150, 21);
    edtResponsavelBem->SetDataField(QStringLiteral("RESPONSAVEL_BEM"));
    // The name can only be picked with SpeedButton6, not typed, so this field needs no lookup on
    // exit.
    somenteLeitura(edtResponsavelBem);
    SpeedButton6 = pesquisa(tsGeral, "SpeedButton6", edtResponsavelBem, QStringLiteral("Pesquisa Funcionário"));
    rotulo(tsGeral, QStringLiteral("Observações"), 262, 43, 76);
    memoObservacaoLocal = cria<TDBMemo>(tsGeral, "memoObservacaoLocal", 340, 40, 200, 21);
    memoObservacaoLocal->SetDataField(QStringLiteral("OBSERVACAO_LOCAL_BEM"));

    memoComplementoBem = cria<TDBMemo>(tsComplemento, "memoComplementoBem", 2, 2, 544, 86);
    memoComplementoBem->SetDataField(QStringLiteral("COMPLEMENTO_BEM"));
    DBEdit35 = campo(tsAgregado, "DBEdit35", "CODIGO_AGREGADO", QStringLiteral("Bem a ser Agregado"), 6, 4, 80);
    SpeedButton9 = pesquisa(tsAgregado, "SpeedButton9", DBEdit35, QStringLiteral("Pesquisa Bem"));
    dbtDescAgregado = texto(tsAgregado, "dbtDescAgregado", "DESC_AGREGADO", 114, 22, 400);

    // Outer joins, so that an asset without category, brand, model, cost object or place is still
    // found, with those names empty. BEM holds the brand and model as ids; their codes, which the
    // user sees and types, come from the joined tables. DBEdit29Exit copies its columns by name,
    // so an alias changed here has to be changed there too.
    Q_Bem = consulta(this, "Q_Bem",
                     QStringLiteral("SELECT /*PRG #1757*/ B.*, C.DESCRICAO DESC_CATEGORIA, M.CODIGO_MARCA_BEM, M.DESCRICAO DESC_MARCA_BEM, "
                                    "MO.CODIGO_MODELO_BEM, MO.DESCRICAO DESC_MODELO_BEM, O.DESCRICAO DESC_OBJETO_CUSTO, L.DESCRICAO DESC_LOCAL "
                                    "FROM KORVEL_FIS.BEM B, KORVEL_FIS.CATEGORIA C, KORVEL_FIS.MARCA_BEM M, KORVEL_FIS.MODELO_BEM MO, "
                                    "KORVEL_GER.OBJETO_CUSTO O, KORVEL_FIS.LOCAL L WHERE B.CODIGO_BEM = :CODIGO_BEM AND "
                                    "C.ID_CATEGORIA(+) = B.ID_CATEGORIA AND M.ID_MARCA_BEM(+) = B.ID_MARCA_BEM AND "
                                    "MO.ID_MODELO_BEM(+) = B.ID_MODELO_BEM AND O.CODIGO_OBJETO_CUSTO(+) = B.CODIGO_OBJETO_CUSTO AND "
                                    "L.ID_LOCAL(+) = B.ID_LOCAL"));
}

// Connects the controls and queries made by criaPaginaPatrimonio, which must have run first.
// Lookup fields follow one pattern: the button stores the chosen code in the item and then calls
// the field's exit handler, so a code that is picked and a code that is typed go through the same
// lookup.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventosPatrimonio()
{
    DBEdit34->OnEnter = [this](QObject* s) { DBEdit34Enter(s); };
    DBEdit34->OnExit = [this](QObject* s) { DBEdit34Exit(s); };
    SpeedButton8->OnClick = [this](QObject* s) { SpeedButton8Click(s); };
    DBEdit29->OnExit = [this](QObject* s) { DBEdit29Exit(s); };
    SpeedButton3->OnClick = [this](QObject* s) { SpeedButton3Click(s); };
    DBEdit22->OnExit = [this](QObject* s) { DBEdit22Exit(s); };
    DBEdit31->OnExit = [this](QObject* s) { DBEdit31Exit(s); };
    B_Marca->OnClick = [this](QObject* s) { B_MarcaClick(s); };
    DBEdit25->OnExit = [this](QObject* s) { DBEdit25Exit(s); };
    SpeedButton4->OnClick = [this](QObject* s) { SpeedButton4Click(s); };
    DBEdit24->OnExit = [this](QObject* s) { DBEdit24Exit(s); };
    SpeedButton7->OnClick = [this](QObject* s) { SpeedButton7Click(s); };
    DBEdit23->OnExit = [this](QObject* s) { DBEdit23Exit(s); };
    SpeedButton5->OnClick = [this](QObject* s) { SpeedButton5Click(s); };
    DBEdit28->OnExit = [this](QObject* s) { DBEdit28Exit(s); };
    SpeedButton6->OnClick = [this](QObject* s) { SpeedButton6Click(s); };
    SpeedButton9->OnClick = [this](QObject* s) { SpeedButton9Click(s); };
    DBEdit35->OnExit = [this](QObject* s) { DBEdit35Exit(s); };
    b_AdicionaHistorico->OnClick = [this](QObject* s) { b_AdicionaHistoricoClick(s); };
    b_ExcluiHistorico->OnClick = [this](QObject* s) { b_ExcluiHistoricoClick(s); };
    AdicionaLocalizacao->OnClick = [this](QObject*) { b_AdicionaHistorico->Click(); };
    ExcluiLocalizacao->OnClick = [this](QObject*) { b_ExcluiHistorico->Click(); };
    pcPatrimonio->OnChange = [this](QObject* s) { pcPatrimonioChange(s); };
    // F3 in a lookup field presses the button beside it.
    for (auto [edit, botao] : {std::pair<TDBEdit*, TSpeedButton*>{DBEdit29, SpeedButton8}, {DBEdit22, SpeedButton3}, {DBEdit25, B_Marca},
                               {DBEdit24, SpeedButton4}, {DBEdit23, SpeedButton7}, {DBEdit28, SpeedButton5}, {DBEdit35, SpeedButton9}}) {
        // A plain local is needed because the names of a structured binding cannot be captured by
        // a lambda before C++20. It is captured by value, since the handler outlives this pass of
        // the loop.
        TSpeedButton* b = botao;
        edit->OnKeyDown = [b](QObject*, TKey& key, Qt::KeyboardModifiers) {
            // The Enabled test makes the key follow the button's rule: with SpeedButton8 disabled
            // because the item already names its asset, F3 opens no search either.
            if (key == ui::VK_F3 && b->Enabled())
                b->Click();
        };
    }

    // Serial rows are only changed: the database adds and removes them.
    Q_SeriePlaca->BeforeInsert = [](TDataSet*) { Abort(); };
    Q_SeriePlaca->BeforeDelete = [](TDataSet*) { Abort(); };
    // The modify statement writes SEQUENCIAL_ITEM_ENTRADA from the row, so the row is given the
    // current item's key before each post.
    Q_SeriePlaca->BeforePost = [this](TDataSet* ds) { grava(ds, "SEQUENCIAL_ITEM_ENTRADA", bruto(MainTable, "SEQUENCIAL_ITEM_ENTRADA")); };
    Q_SeriePlaca->AfterPost = gravaJa;

    // A new row gets its own key from the sequence and the item's key at once, leaving the user
    // only the cost object and the quantity. A row that is then cancelled leaves a gap in the
    // sequence.
    Q_Localizacao_Bem->AfterInsert = [this](TDataSet* ds) {
        grava(ds, "ID_LOCALIZACAO_BEM", Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_FIS.SQ_LOCALIZACAO_BEM"))));
        grava(ds, "SEQUENCIAL_ITEM_ENTRADA", bruto(MainTable, "SEQUENCIAL_ITEM_ENTRADA"));
    };
    // The footer's sum is kept as the rows change; it may not pass the item's purchase quantity.
    auto somaRodape = [this] {
        // qtde_objeto keeps the sum for FechaPatrimonio, which reads it when the page is closed.
        qtde_objeto = Valor::De(viewLocalizacao->FooterSummaryValue(viewLocalizacao->GetColumnByFieldName(QStringLiteral("QUANTIDADE"))));
        // This is a warning and undoes nothing: it runs after the post, so the row is already
        // there. With a purchase quantity of 10, rows of 6 and 5 add up to 11 and bring the
        // message, while 6 and 4 do not. A sum below the quantity passes here and is questioned
        // later by FechaPatrimonio.
        if (qtde_objeto > Valor() && qtde_objeto > valor(MainTable, "QUANTIDADE_CONVERSAO")) {
            MessageDlg(QStringLiteral("A soma das quantidades não poderá ultrapassar a quantidade Compra do Item da Nota! "), mtError, {mbOK});
            if (grdLocalizacao->CanFocus())
                grdLocalizacao->SetFocus();
        }
    };
    Q_Localizacao_Bem->AfterPost = [somaRodape](TDataSet* ds) {
        gravaJa(ds);
        somaRodape();
    };
    // A deletion refreshes the sum as well; otherwise qtde_objeto would still count the removed
    // row when the page is closed.
    Q_Localizacao_Bem->AfterDelete = [somaRodape](TDataSet* ds) {
        gravaJa(ds);
        somaRodape();
    };
    // Typing a cost object's code brings its name; the cell's button searches.
    Q_Localizacao_Bem->OnNewRecord = nullptr;
    viewLocalizacao->GetColumnByFieldName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->OnButtonClick = [this](TcxGridColumn*, int) {
        viewLocalizacaoObjetoCustoButtonClick(viewLocalizacao);
    };
    viewLocalizacao->GetColumnByFieldName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->OnEditValueChanged = [this](TcxGridColumn*) {
        // The description can be written only while the row is being edited or inserted.
        if (!emEdicao(Q_Localizacao_Bem))
            return;
        Variant nome;
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_OBJETO_CUSTO"),
                                      nome, bruto(Q_Localizacao_Bem, "CODIGO_OBJETO_CUSTO"), QStringLiteral("ATIVO = 1"));
        grava(Q_Localizacao_Bem, "DESCRICAO", nome);
    };
}

// Shown each time the editor is: which parts of the page the category's operation uses.
void TF_Nota_Entrada_Detalhe_Item_Novo::PreparaPaginaPatrimonio()
{
    // Works out the page from controle_patrimonial and the operation: A and T create assets, R
    // brings one back. Besides the display it resets state that other methods use: the operation
    // itself, qtde_objeto, and the pair codBemOld and codBemNew.
    TDataSet* item = MainTable;
    const bool ativo = controle_patrimonial == 1;
    if (!ativo)
        vOperacaoControlePatrimonial.clear();
    tsPatrimonio->SetTabVisible(ativo);
    // Both tabs are hidden before the early return below, so for an item without asset control
    // they stay hidden. FechaPatrimonio takes the visibility of tsObjetoCusto as its sign that
    // there are locations to check.
    tsAgregado->SetTabVisible(false);
    tsObjetoCusto->SetTabVisible(false);
    if (!ativo)
        return;
    const QString op = vOperacaoControlePatrimonial;
    const bool retorno = op == QLatin1String("R");
    const bool gera = op == QLatin1String("A") || op == QLatin1String("T");
    // First code of the assets created, or the existing asset that comes back.
    for (TControl* c : std::initializer_list<TControl*>{lblCodigoBem, DBEdit34})
        c->SetVisible(!retorno);
    // The first code can be typed only while the item has none. Once it is stored, the field is
    // locked the next time the editor is shown.
    habilita(DBEdit34, !retorno && texto(item, "CODIGO_BEM_INICIAL").isEmpty());
    for (TControl* c : std::initializer_list<TControl*>{lblBemRetorno, DBEdit29, SpeedButton8})
        c->SetVisible(retorno);
    // The returned asset follows the same rule: it can be typed or searched only while CODIGO_BEM
    // is empty.
    const bool semBem = texto(item, "CODIGO_BEM").isEmpty();
    habilita(DBEdit29, retorno && semBem);
    SpeedButton8->SetEnabled(retorno && semBem);
    habilita(edtDescricaoBem, !retorno);
    pnlCategoriaBem->SetVisible(!retorno);
    lblAcumulada->SetVisible(op == QLatin1String("T") || retorno);
    edtDepreciacaoAcumulada->SetVisible(op == QLatin1String("T") || retorno);
    // An aggregate is offered only for the acquisition of exactly one unit; with a quantity of 2
    // the tab stays hidden.
    tsAgregado->SetTabVisible(op == QLatin1String("A") && valor(item, "QUANTIDADE_CONVERSAO") == Valor(1));
    tsLocalizacao->SetTabVisible(true);
    tsObjetoCusto->SetTabVisible(gera);
    // The cost object is entered in one place only: here for a return, in the rows of
    // tsObjetoCusto for created assets. SpeedButton5Click looks at whether DBEdit23 is visible and
    // enabled to know which of the two applies.
    for (TControl* c : std::initializer_list<TControl*>{lblObjetoCustoBem, DBEdit23, SpeedButton7, dbtDescObjetoCusto})
        c->SetVisible(retorno);
    habilita(DBEdit23, retorno);
    SpeedButton7->SetEnabled(retorno);
    tsSeriePlaca->SetTabVisible(gera);
    tsCIAP->SetTabVisible(gera);
    pnlCiap->SetVisible(gera);
    // The page opens on the location rows. The serial rows are read only by pcPatrimonioChange,
    // when the user goes to their tab.
    if (gera) {
        pcPatrimonio->SetActivePage(tsLocalizacao);
        pcLocalizacao->SetActivePage(tsObjetoCusto);
    }
    // Depreciation: by the item's flag, its rate locked when the asset category fixes one.
    const bool deprecia = !retorno && inteiro(item, "CALCULAR_DEPRECIACAO") == 1;
    // A return hides the depreciation tab and the base value, whatever the item's flag says, since
    // its figures come from the existing asset.
    tsDepreciacao->SetTabVisible(deprecia);
    lblValorBaseDepreciacao->SetVisible(deprecia);
    edtValorBaseDepreciacao->SetVisible(deprecia);
    if (deprecia) {
        Variant taxa;
        // NVL turns a category without a rate into 0, which means that rate and useful life are
        // free to type. Any other value locks both fields, because DBEdit22Exit fills them from
        // the category.
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.CATEGORIA"), QStringLiteral("NVL(TAXA_DEPRECIACAO, 0)"),
                                      QStringLiteral("ID_CATEGORIA"), taxa, bruto(item, "ID_CATEGORIA_BEM"));
        const bool fixa = !Valor::De(taxa).Zero();
        habilita(DBEdit31, !fixa);
        habilita(edtVidaUtil, !fixa);
    }
    Q_Localizacao_Bem->Close();
    // The parameter is set between Close and Open, so the rows are fetched again for the item now
    // shown.
    Q_Localizacao_Bem->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->SetValue(bruto(item, "SEQUENCIAL_ITEM_ENTRADA"));
    Q_Localizacao_Bem->Open();
    // Opening the query posts nothing, so the handlers that keep the sum do not run. Without this
    // line qtde_objeto would still hold the total of the item shown before.
    qtde_objeto = Valor::De(viewLocalizacao->FooterSummaryValue(viewLocalizacao->GetColumnByFieldName(QStringLiteral("QUANTIDADE"))));
    // Both start from the stored code. DBEdit34Exit saves the item only when they differ, so
    // entering and leaving the field without a change does nothing.
    codBemOld = codBemNew = bruto(item, "CODIGO_BEM_INICIAL");
    PreparaCiap();
}

// A new item is saved as soon as the asset page is entered, provided none of the five fields is
// filled yet, and is then put back in edit. The serial and location rows are found by the item's
// key, and DBEdit34Exit saves a changed code only in the dsEdit state, so both need an item that
// is past its insertion.
void TF_Nota_Entrada_Detalhe_Item_Novo::TabSheet1Enter(QObject*)
{
    TDataSet* item = MainTable;
    if (!item || item->State() != dsInsert)
        return;
    for (const char* c : {"CODIGO_BEM_INICIAL", "DESCRICAO_BEM", "ID_CATEGORIA_BEM", "CODIGO_MARCA_BEM", "CODIGO_MODELO_BEM"})
        if (!texto(item, c).isEmpty())
            return;
    Grava();
    item->Edit();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::pcPatrimonioChange(QObject* Sender)
{
    TDataSet* item = MainTable;
    if (pcPatrimonio->ActivePage() == tsSeriePlaca) {
        // Used twice below: once to look, and once more after the item has been saved.
        auto abre = [&] {
            Q_SeriePlaca->Close();
            Q_SeriePlaca->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->SetValue(bruto(item, "SEQUENCIAL_ITEM_ENTRADA"));
            Q_SeriePlaca->Open();
        };
        abre();
        // No serial rows yet means the database has not made them for this item. Saving the item
        // gives it the chance to, and the second read shows the result. Outside editing there is
        // nothing to save and the grid stays empty.
        if (Q_SeriePlaca->IsEmpty() && emEdicao(item)) {
            GravaItemPatrimonio();
            abre();
        }
        // An invoice with SITUACAO F shows its serials and plates without letting them be changed.
        viewSeriePlaca->SetEditing(texto(notaAberta(), "SITUACAO") != QLatin1String("F"));
    } else if (pcPatrimonio->ActivePage() == tsCIAP) {
        // The instalment values of a transfer may be corrected while the invoice is open.
        TcxGridColumn* v = viewCiapBem->GetColumnByFieldName(QStringLiteral("VALOR"));
        v->SetEditing(texto(notaAberta(), "SITUACAO") != QLatin1String("F") && vOperacaoControlePatrimonial == QLatin1String("T"));
    }
    (void)Sender;
}

// Entering an empty field proposes the next free code at once. That draws a number from the
// sequence even if the user then types another code or gives up.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit34Enter(QObject*)
{
    TDataSet* item = MainTable;
    if (texto(item, "CODIGO_BEM_INICIAL").isEmpty() && emEdicao(item))
        grava(item, "CODIGO_BEM_INICIAL", nota_entrada_detalhe_item_novo_patrimonio_local::proximoCodigoBem());
    // The text on screen wins over the stored field, since it may hold something typed but not yet
    // written to the item.
    codBemNew = DBEdit34->Text().trimmed().isEmpty() ? bruto(item, "CODIGO_BEM_INICIAL") : Variant(DBEdit34->Text().trimmed());
}

// Checks the typed code, then saves the item if the code changed. A blank text becomes a null
// code, which the check lets through.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit34Exit(QObject*)
{
    TDataSet* item = MainTable;
    codBemNew = DBEdit34->Text().trimmed().isEmpty() ? Variant() : Variant(DBEdit34->Text().trimmed());
    // Only assets of the invoice's company are searched here, and an asset this item created does
    // not count. GerarBem later repeats the test over all companies and replaces a code that is
    // taken.
    if (nota_entrada_detalhe_item_novo_patrimonio_local::codigoDeOutroItem(codBemNew, bruto(item, "SEQUENCIAL_ITEM_ENTRADA"), bruto(notaAberta(), "CODIGO_EMPRESA"))) {
        MessageDlg(nota_entrada_detalhe_item_novo_patrimonio_local::kMensagemCodigoExistente, mtInformation, {mbOK});
        if (DBEdit34->CanFocus())
            DBEdit34->SetFocus();
        // Abort leaves the handler at this point, so a refused code is not saved and codBemOld
        // keeps the last accepted one.
        Abort();
    }
    // The codes are compared as text because codBemNew comes from the edit while codBemOld may
    // come from the field, so their Variant types can differ. A change is saved here only in
    // dsEdit; an item still being inserted is left alone.
    if (VarToStr(codBemOld) != VarToStr(codBemNew) && item && item->State() == dsEdit) {
        GravaItemPatrimonio();
        // Set only after the save has succeeded. If the save throws, the two codes still differ
        // and the next exit tries again.
        codBemOld = codBemNew;
        // The serial grid shows each asset's code, so it is read again after the save if it is
        // open.
        if (Q_SeriePlaca->Active()) {
            Q_SeriePlaca->Close();
            Q_SeriePlaca->Open();
        }
    }
}

// Saves the item for the asset and CIAP pages without the detail form's item events, in the
// connection's current transaction.
void TF_Nota_Entrada_Detalhe_Item_Novo::GravaItemPatrimonio()
{
    // Declared as TQuery and not TDataSet, because ApplyUpdates and CommitUpdates are called on it
    // below.
    TQuery* item = MainTable;
    const Valor ciap = valor(item, "VALOR_BASE_CIAP_BEM");
    const Valor unitario = valor(item, "VALOR_UNITARIO_ITEM");
    // The CIAP credit per unit must be strictly below the unit price: against a price of 100.00, a
    // credit of 100.00 is refused and 99.99 goes through. This is tested before the events are
    // taken off, so a refusal leaves the dataset as it was.
    if (ciap >= unitario)
        recusa(QStringLiteral("ATENÇÃO! O valor ICMS unitário do CIAP ") + korvel::FormatFloat(QStringLiteral("#,##0.00"), ciap.AsFloat())
               + QStringLiteral(" (Aba Patrimônio) deve ser menor que o valor unitário do item ") + korvel::FormatFloat(QStringLiteral("#,##0.00"), unitario.AsFloat()));
    // The handlers are kept in members and cleared, so that Post does not run the detail form's
    // own steps. Restaura reads them back from the same members.
    eventoBefore = item->BeforePost;
    eventoAfter = item->AfterPost;
    item->BeforePost = nullptr;
    item->AfterPost = nullptr;
    // The destructor runs on a normal return and on an exception alike, so the item cannot be left
    // without its events. Post takes the dataset out of edit, so Edit is called again for the user
    // to go on typing; if Post failed, the item is still in edit or insert and that call is
    // skipped.
    struct Restaura {
        TF_Nota_Entrada_Detalhe_Item_Novo* f;
        TQuery* q;
        ~Restaura()
        {
            q->BeforePost = f->eventoBefore;
            q->AfterPost = f->eventoAfter;
            if (q->State() != dsEdit && q->State() != dsInsert && !q->IsEmpty())
                q->Edit();
        }
    } restaura{this, item};
    // With BeforePost cleared, the detail form's preparation of the item has to be called by hand.
    // It is called only when that form's Q_Item_Entrada is the very dataset being saved.
    if (TF_Nota_Entrada_Detalhe_Novo* det = detalheNota(); det && det->Q_Item_Entrada == item)
        det->BeforePostItemEntrada();
    // The order matters with cached updates: Post puts the change in the cache, ApplyUpdates sends
    // it to the database, and CommitUpdates clears the cache of what was applied. None of them
    // ends the transaction, which stays with its owner.
    item->Post();
    item->ApplyUpdates();
    item->CommitUpdates();
}

// Finds an asset's ID by its code within one company. The answer is 0 both for a blank code and
// for a code that does not exist, so callers have to test for 0 before using it as a key.
Variant TF_Nota_Entrada_Detalhe_Item_Novo::BuscaIdBem(const Variant& codigoBem, const Variant& empresa)
{
    if (codigoBem.IsNull() || VarToStr(codigoBem).trimmed().isEmpty())
        return Variant(0);
    auto q = detalhe::abre({QStringLiteral("SELECT ID_BEM FROM KORVEL_FIS.BEM WHERE CODIGO_BEM = :CODIGO_BEM AND CODIGO_EMPRESA = :CODIGO_EMPRESA")},
                           {{QStringLiteral("CODIGO_BEM"), codigoBem}, {QStringLiteral("CODIGO_EMPRESA"), empresa}});
    return q->IsEmpty() ? Variant(0) : q->Fields(0)->Value();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton8Click(QObject*)
{
    const Variant codigo = detalhe::pesquisaGlobal2(QString::fromUtf8(nota_entrada_detalhe_item_novo_patrimonio_local::kBensNaoBaixados), 2, Variant(1), Variant(1));
    // A null result means nothing was chosen, and the item keeps what it had. The other searches
    // of this page follow the same rule.
    if (codigo.IsNull())
        return;
    if (emEdicao(MainTable))
        grava(MainTable, "CODIGO_BEM", codigo);
    DBEdit29Exit(DBEdit29);
}

// A returned asset brings its data into the item.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit29Exit(QObject*)
{
    TDataSet* item = MainTable;
    // An empty code leaves the item as it is; data copied from an asset named earlier is not
    // cleared.
    if (texto(item, "CODIGO_BEM").isEmpty())
        return;
    Q_Bem->Close();
    Q_Bem->ParamByName(QStringLiteral("CODIGO_BEM"))->SetValue(bruto(item, "CODIGO_BEM"));
    Q_Bem->Open();
    // An unknown code changes nothing in the item, and neither does a known one while the item is
    // not being edited.
    if (Q_Bem->IsEmpty() || !emEdicao(item))
        return;
    // Pairs of a Q_Bem column and the item field it goes to. ID_BEM is what ties the item to the
    // existing asset; the descriptions are copied as well, so that the captions beside the codes
    // are right without further lookups. Each pair is written, so what the item held before in
    // these fields is replaced.
    static const std::pair<const char*, const char*> copias[] = {
        {"DESCRICAO", "DESCRICAO_BEM"}, {"ID_BEM", "ID_BEM"}, {"COMPLEMENTO", "COMPLEMENTO_BEM"}, {"ID_CATEGORIA", "ID_CATEGORIA_BEM"},
        {"ID_MARCA_BEM", "ID_MARCA_BEM"}, {"ID_MODELO_BEM", "ID_MODELO_BEM"}, {"NUMERO_SERIE", "NUMERO_SERIE_BEM"},
        {"VALOR_BASE_DEPRECIACAO", "VALOR_BASE_DEPRECIACAO_BEM"}, {"VIDA_UTIL", "VIDA_UTIL_BEM"}, {"TAXA_DEPRECIACAO", "TAXA_DEPRECIACAO_BEM"},
        {"VALOR_DEPRECIACAO_ACUMULADA", "VALOR_DEPRECIACAO_ACUMULADA"}, {"CODIGO_OBJETO_CUSTO", "CODIGO_OBJETO_CUSTO_BEM"},
        {"ID_LOCAL", "ID_LOCAL_BEM"}, {"RESPONSAVEL", "RESPONSAVEL_BEM"}, {"DESC_CATEGORIA", "DESC_CATEGORIA"},
        {"CODIGO_MARCA_BEM", "CODIGO_MARCA_BEM"}, {"DESC_MARCA_BEM", "DESC_MARCA_BEM"}, {"CODIGO_MODELO_BEM", "CODIGO_MODELO_BEM"},
        {"DESC_MODELO_BEM", "DESC_MODELO_BEM"}, {"DESC_OBJETO_CUSTO", "DESC_OBJETO_CUSTO"}, {"DESC_LOCAL", "DESC_LOCAL"}};
    for (const auto& [de, para] : copias)
        grava(item, para, bruto(Q_Bem, de));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton3Click(QObject*)
{
    const Variant id = detalhe::pesquisaGlobal2(QStringLiteral("SELECT ID_CATEGORIA \"Categoria\", DESCRICAO \"Descrição\" FROM KORVEL_FIS.CATEGORIA "
                                                               "ORDER BY DESCRICAO"),
                                                1, Variant(1), Variant(2));
    if (id.IsNull())
        return;
    if (emEdicao(MainTable))
        grava(MainTable, "ID_CATEGORIA_BEM", id);
    DBEdit22Exit(DBEdit22);
}

// Takes the category's description and depreciation rules into the item. CALCULAR_DEPRECIACAO is
// stored on the item, where PreparaPaginaPatrimonio reads it the next time the editor is shown,
// and the visibility of the depreciation controls is brought up to date here at once.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit22Exit(QObject*)
{
    TDataSet* item = MainTable;
    if (!emEdicao(item))
        return;
    auto cat = detalhe::abre({QStringLiteral("SELECT DESCRICAO, CALCULAR_DEPRECIACAO, NVL(TAXA_DEPRECIACAO, 0) TAXA_DEPRECIACAO FROM "
                                             "KORVEL_FIS.CATEGORIA WHERE ID_CATEGORIA = :ID_CATEGORIA")},
                             {{QStringLiteral("ID_CATEGORIA"), bruto(item, "ID_CATEGORIA_BEM")}});
    grava(item, "DESC_CATEGORIA", bruto(cat.get(), "DESCRICAO"));
    grava(item, "CALCULAR_DEPRECIACAO", bruto(cat.get(), "CALCULAR_DEPRECIACAO"));
    const bool deprecia = inteiro(item, "CALCULAR_DEPRECIACAO") == 1;
    tsDepreciacao->SetTabVisible(deprecia);
    lblValorBaseDepreciacao->SetVisible(deprecia);
    edtValorBaseDepreciacao->SetVisible(deprecia);
    if (!deprecia)
        return;
    const Valor taxa = valor(cat.get(), "TAXA_DEPRECIACAO");
    // A category with a rate sets both the rate and the useful life, which is 100 divided by the
    // yearly rate: 20 gives 5 and 10 gives 10. With a rate of 0 nothing is written, so the item
    // keeps its values, and the division by zero is avoided.
    if (!taxa.Zero()) {
        grava(item, "TAXA_DEPRECIACAO_BEM", taxa);
        grava(item, "VIDA_UTIL_BEM", Valor(100) / taxa);
    }
    // Same rule as in PreparaPaginaPatrimonio: the two fields can be typed only when the category
    // fixes no rate.
    habilita(DBEdit31, taxa.Zero());
    habilita(edtVidaUtil, taxa.Zero());
}

// A typed rate sets the useful life: 25 gives 4. A rate of 0 gives a life of 0 instead of a
// division by zero. It works in this direction only; a typed useful life does not change the rate.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit31Exit(QObject*)
{
    TDataSet* item = MainTable;
    if (!emEdicao(item))
        return;
    const Valor taxa = valor(item, "TAXA_DEPRECIACAO_BEM");
    grava(item, "VIDA_UTIL_BEM", taxa.Zero() ? Valor() : Valor(100) / taxa);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::B_MarcaClick(QObject*)
{
    const Variant codigo = detalhe::pesquisaGlobal2(QStringLiteral("SELECT CODIGO_MARCA_BEM \"Código\", DESCRICAO \"Marca\" FROM KORVEL_FIS.MARCA_BEM "
                                                                   "ORDER BY DESCRICAO"),
                                                    1, Variant(1), Variant(2));
    if (codigo.IsNull())
        return;
    if (emEdicao(MainTable))
        grava(MainTable, "CODIGO_MARCA_BEM", codigo);
    DBEdit25Exit(DBEdit25);
}

// Turns the brand's code into its ID. The user works with the code, but the asset stores
// ID_MARCA_BEM, and the model search and lookup below filter by that ID, so the brand has to be
// settled before the model.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit25Exit(QObject*)
{
    TDataSet* item = MainTable;
    if (texto(item, "CODIGO_MARCA_BEM").isEmpty() || !emEdicao(item))
        return;
    auto marca = detalhe::abre({QStringLiteral("SELECT ID_MARCA_BEM, DESCRICAO FROM KORVEL_FIS.MARCA_BEM WHERE CODIGO_MARCA_BEM = :CODIGO")},
                               {{QStringLiteral("CODIGO"), bruto(item, "CODIGO_MARCA_BEM")}});
    grava(item, "ID_MARCA_BEM", bruto(marca.get(), "ID_MARCA_BEM"));
    grava(item, "DESC_MARCA_BEM", bruto(marca.get(), "DESCRICAO"));
}

// Only models of the item's brand are listed. While ID_MARCA_BEM is null the comparison matches no
// row, so the list is empty until a brand is chosen.
void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton4Click(QObject*)
{
    const Variant codigo = detalhe::pesquisaGlobal2(QStringLiteral("SELECT CODIGO_MODELO_BEM \"Código\", DESCRICAO \"Modelo\" FROM KORVEL_FIS.MODELO_BEM "
                                                                   "WHERE ID_MARCA_BEM = :ID_MARCA_BEM ORDER BY DESCRICAO"),
                                                    1, Variant(1), Variant(2), {{QStringLiteral("ID_MARCA_BEM"), bruto(MainTable, "ID_MARCA_BEM")}});
    if (codigo.IsNull())
        return;
    if (emEdicao(MainTable))
        grava(MainTable, "CODIGO_MODELO_BEM", codigo);
    DBEdit24Exit(DBEdit24);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit24Exit(QObject*)
{
    TDataSet* item = MainTable;
    // The model's code is looked up within its brand, so without a brand there is nothing to
    // search and the item is left unchanged.
    if (texto(item, "CODIGO_MODELO_BEM").isEmpty() || texto(item, "ID_MARCA_BEM").isEmpty() || !emEdicao(item))
        return;
    auto modelo = detalhe::abre({QStringLiteral("SELECT ID_MODELO_BEM, DESCRICAO FROM KORVEL_FIS.MODELO_BEM WHERE CODIGO_MODELO_BEM = :CODIGO "
                                                "AND ID_MARCA_BEM = :ID_MARCA_BEM")},
                                {{QStringLiteral("CODIGO"), bruto(item, "CODIGO_MODELO_BEM")}, {QStringLiteral("ID_MARCA_BEM"), bruto(item, "ID_MARCA_BEM")}});
    grava(item, "ID_MODELO_BEM", bruto(modelo.get(), "ID_MODELO_BEM"));
    grava(item, "DESC_MODELO_BEM", bruto(modelo.get(), "DESCRICAO"));
}

namespace {
namespace nota_entrada_detalhe_item_novo_patrimonio_local {
// Active cost objects only, shared by the field of a returned asset and by the location grid. As
// in kBensNaoBaixados, the code has to stay in the second column, because both callers pass 2 and
// store the result as the code.
const char* const kObjetosAtivos =
    "SELECT DESCRICAO \"Objeto Custo\", CODIGO_OBJETO_CUSTO \"Código\" FROM KORVEL_GER.OBJETO_CUSTO WHERE ATIVO = 1 ORDER BY DESCRICAO";
} // namespace nota_entrada_detalhe_item_novo_patrimonio_local
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton7Click(QObject*)
{
    const Variant codigo = detalhe::pesquisaGlobal2(QString::fromLatin1(nota_entrada_detalhe_item_novo_patrimonio_local::kObjetosAtivos), 2, Variant(1), Variant(1));
    if (codigo.IsNull())
        return;
    if (emEdicao(MainTable))
        grava(MainTable, "CODIGO_OBJETO_CUSTO_BEM", codigo);
    DBEdit23Exit(DBEdit23);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit23Exit(QObject*)
{
    if (!emEdicao(MainTable))
        return;
    Variant nome;
    // Only an active cost object supplies its name, which matches the list offered by the search
    // button.
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_OBJETO_CUSTO"), nome,
                                  bruto(MainTable, "CODIGO_OBJETO_CUSTO_BEM"), QStringLiteral("ATIVO = 1"));
    grava(MainTable, "DESC_OBJETO_CUSTO", nome);
}

// The places offered follow the cost object of a return, or those of the item's location rows.
void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton5Click(QObject*)
{
    TDataSet* item = MainTable;
    // True for a return, where PreparaPaginaPatrimonio shows and enables DBEdit23. For created
    // assets the cost objects are those in the item's location rows. If these rows name 10 and 20,
    // the places of 10, of 20 and those tied to no cost object are offered; a place of 30 is not.
    // The rows are read from the database, so one still being typed does not count.
    const bool porObjeto = DBEdit23->Visible() && DBEdit23->Enabled();
    const QString sql = porObjeto
                            ? QStringLiteral("SELECT DESCRICAO \"Local\", ID_LOCAL \"Código\" FROM KORVEL_FIS.LOCAL WHERE (CODIGO_OBJETO_CUSTO = "
                                             ":CODIGO_OBJETO_CUSTO OR CODIGO_OBJETO_CUSTO IS NULL) ORDER BY DESCRICAO")
                            : QStringLiteral("SELECT DESCRICAO \"Local\", ID_LOCAL \"Código\" FROM KORVEL_FIS.LOCAL WHERE (CODIGO_OBJETO_CUSTO IN "
                                             "(SELECT LB.CODIGO_OBJETO_CUSTO FROM KORVEL_FIS.LOCALIZACAO_BEM LB WHERE LB.SEQUENCIAL_ITEM_ENTRADA = "
                                             ":SEQUENCIAL_ITEM_ENTRADA) OR CODIGO_OBJETO_CUSTO IS NULL) ORDER BY DESCRICAO");
    // Each form of the SQL has its own single placeholder, so the value list has to be chosen by
    // the same condition as the text.
    const detalhe::Valores valores = porObjeto ? detalhe::Valores{{QStringLiteral("CODIGO_OBJETO_CUSTO"), bruto(item, "CODIGO_OBJETO_CUSTO_BEM")}}
                                               : detalhe::Valores{{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), bruto(item, "SEQUENCIAL_ITEM_ENTRADA")}};
    const Variant id = detalhe::pesquisaGlobal2(sql, 2, Variant(1), Variant(1), valores);
    if (id.IsNull())
        return;
    if (emEdicao(item))
        grava(item, "ID_LOCAL_BEM", id);
    DBEdit28Exit(DBEdit28);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit28Exit(QObject*)
{
    if (!emEdicao(MainTable))
        return;
    Variant nome;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.LOCAL"), QStringLiteral("DESCRICAO"), QStringLiteral("ID_LOCAL"), nome,
                                  bruto(MainTable, "ID_LOCAL_BEM"));
    grava(MainTable, "DESC_LOCAL", nome);
}

// The employee's name is stored, not the code: this search passes 2, and NOME is the second
// column. The code is listed only to help in choosing.
void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton6Click(QObject*)
{
    const Variant nome = detalhe::pesquisaGlobal2(QStringLiteral("SELECT CODIGO_FUNCIONARIO \"Código\", NOME \"Nome\" FROM KORVEL_RH.FUNCIONARIO ORDER BY NOME"),
                                                  2, Variant(1), Variant(2));
    if (!nome.IsNull() && emEdicao(MainTable))
        grava(MainTable, "RESPONSAVEL_BEM", nome);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::SpeedButton9Click(QObject*)
{
    const Variant codigo = detalhe::pesquisaGlobal2(QString::fromUtf8(nota_entrada_detalhe_item_novo_patrimonio_local::kBensNaoBaixados), 2, Variant(1), Variant(1));
    if (codigo.IsNull())
        return;
    if (emEdicao(MainTable))
        grava(MainTable, "CODIGO_AGREGADO", codigo);
    DBEdit35Exit(DBEdit35);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit35Exit(QObject*)
{
    TDataSet* item = MainTable;
    if (!emEdicao(item))
        return;
    // Clearing the code also clears the ID and the description. ID_AGREGADO is what GerarBem hands
    // to INCLUIR_BEM, so an ID left behind would still attach the asset to the old aggregate.
    if (texto(item, "CODIGO_AGREGADO").isEmpty()) {
        grava(item, "DESC_AGREGADO", Variant());
        grava(item, "ID_AGREGADO", Variant());
        return;
    }
    auto bem = detalhe::abre({QStringLiteral("SELECT ID_BEM, DESCRICAO FROM KORVEL_FIS.BEM WHERE CODIGO_BEM = :CODIGO_BEM")},
                             {{QStringLiteral("CODIGO_BEM"), bruto(item, "CODIGO_AGREGADO")}});
    grava(item, "DESC_AGREGADO", bruto(bem.get(), "DESCRICAO"));
    grava(item, "ID_AGREGADO", bruto(bem.get(), "ID_BEM"));
}

// The item is saved before the row is added because the location row carries the item's key. Edit
// then lets the user go on with the item, and Append starts the row, whose keys AfterInsert fills
// in.
void TF_Nota_Entrada_Detalhe_Item_Novo::b_AdicionaHistoricoClick(QObject*)
{
    if (emEdicao(MainTable)) {
        Grava();
        MainTable->Edit();
    }
    if (grdLocalizacao->CanFocus())
        grdLocalizacao->SetFocus();
    Q_Localizacao_Bem->Append();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_ExcluiHistoricoClick(QObject*)
{
    if (emEdicao(MainTable)) {
        Grava();
        MainTable->Edit();
    }
    if (Q_Localizacao_Bem->IsEmpty())
        return;
    // Deleting runs AfterDelete, which writes the change and brings qtde_objeto up to date.
    if (MessageDlg(QStringLiteral("Deseja excluir registro?"), mtConfirmation, {mbYes, mbNo}) == mrYes)
        Q_Localizacao_Bem->Delete();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::viewLocalizacaoObjetoCustoButtonClick(QObject*)
{
    const Variant codigo = detalhe::pesquisaGlobal2(QString::fromLatin1(nota_entrada_detalhe_item_novo_patrimonio_local::kObjetosAtivos), 2, Variant(1), Variant(1));
    if (codigo.IsNull())
        return;
    // The button can be pressed on a row that is only being viewed, so the row is put in edit
    // before the code and the description are written.
    if (!emEdicao(Q_Localizacao_Bem))
        Q_Localizacao_Bem->Edit();
    grava(Q_Localizacao_Bem, "CODIGO_OBJETO_CUSTO", codigo);
    Variant nome;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_GER.OBJETO_CUSTO"), QStringLiteral("DESCRICAO"), QStringLiteral("CODIGO_OBJETO_CUSTO"), nome,
                                  codigo, QStringLiteral("ATIVO = 1"));
    grava(Q_Localizacao_Bem, "DESCRICAO", nome);
}

// The closing steps of the page: the location quantities against the purchase quantity, then
// each location row's cost object written on as many of the item's assets.
bool TF_Nota_Entrada_Detalhe_Item_Novo::FechaPatrimonio()
{
    TDataSet* item = MainTable;
    // With the page or the cost object tab hidden there are no locations to close, and true lets
    // the caller go on. The tab is shown only for operations that create assets.
    if (!tsPatrimonio->TabVisible() || !tsObjetoCusto->TabVisible())
        return true;
    const Variant compra = bruto(item, "QUANTIDADE_CONVERSAO");
    // A sum above or below the purchase quantity is questioned, and the user may still go on: with
    // a quantity of 10 and rows adding up to 8, Yes continues and any other answer returns false.
    // Without a purchase quantity nothing is asked.
    if (!compra.IsNull() && qtde_objeto != Valor::De(compra)
        && MessageDlg(QStringLiteral("A soma das quantidades informada na aba Patrimônio->Localização->Objeto Custo deverá ser igual a quantidade "
                                     "Compra do Item da Nota! Deseja continuar?"),
                      mtConfirmation, {mbYes, mbNo})
               != mrYes)
        return false;
    // Reopened so that the distribution works from the rows as the database has them.
    Q_Localizacao_Bem->Close();
    Q_Localizacao_Bem->Open();
    // The assets come in no stated order, so what is settled is how many of them get each cost
    // object, not which ones.
    auto bens = detalhe::abre({QStringLiteral("SELECT ID_BEM FROM KORVEL_FIS.BEM WHERE SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA")},
                              {{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), bruto(item, "SEQUENCIAL_ITEM_ENTRADA")}});
    // One pass through the assets is shared by all location rows; each row goes on where the last
    // one stopped. With five assets and rows of 2 for cost object A and 3 for B, the first two get
    // A and the next three get B. Assets left over after the last row keep the cost object they
    // had, and quantities beyond the last asset are ignored.
    for (Q_Localizacao_Bem->First(); !Q_Localizacao_Bem->Eof() && !bens->Eof(); Q_Localizacao_Bem->Next()) {
        // The fraction is cut off, so a quantity of 2.7 counts as 2.
        const qint64 quantidade = qint64(valor(Q_Localizacao_Bem, "QUANTIDADE").AsFloat());
        // A row with a quantity of zero or less takes all the assets that remain.
        for (qint64 n = 0; !bens->Eof() && (quantidade <= 0 || n < quantidade); ++n, bens->Next())
            executa(QStringLiteral("update KORVEL_FIS.bem set codigo_objeto_custo = :codigo_objeto_custo where id_bem = :id_bem"),
                    {{QStringLiteral("codigo_objeto_custo"), bruto(Q_Localizacao_Bem, "CODIGO_OBJETO_CUSTO")},
                     {QStringLiteral("id_bem"), bens->Fields(0)->Value()}});
    }
    return true;
}

// Has the database package rewrite the item's assets. The return value is true on each path,
// including those with nothing to do; a failure shows itself as an exception from the calls and
// not as false.
bool TF_Nota_Entrada_Detalhe_Item_Novo::GerarBem()
{
    TDataSet* item = MainTable;
    if (!operacaoGeraBem())
        return true;
    // With the CIAP box unticked and description, category, brand and model all blank, the user
    // has said nothing about an asset, and no procedure is called. One filled field or the tick is
    // enough to go on.
    bool vazio = !cbGerarCIAP->Checked();
    for (TControl* c : std::initializer_list<TControl*>{edtDescricaoBem, DBEdit22, DBEdit25, DBEdit24})
        vazio = vazio && dynamic_cast<TCustomLineEdit*>(c)->Text().trimmed().isEmpty();
    if (vazio)
        return true;
    // The item's key is what all three procedures work by, so the item must have one before this
    // point.
    const Variant chave = bruto(item, "SEQUENCIAL_ITEM_ENTRADA");
    executa(QStringLiteral("BEGIN KORVEL_MAT.PKG_ITEM_ENTRADA.GERA_ITEM_ENTRADA_BEM(:SEQUENCIAL_ITEM_ENTRADA, :QUANTIDADE_NEW); END;"),
            {{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), chave}, {QStringLiteral("QUANTIDADE_NEW"), bruto(item, "QUANTIDADE_UND")}});
    // Runs before the code is tested below, so the test sees the assets as they stand after this
    // call.
    executa(QStringLiteral("BEGIN KORVEL_MAT.PKG_ITEM_ENTRADA.EXCLUIR_BEM(:SEQUENCIAL_ITEM_ENTRADA); END;"),
            {{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), chave}});
    // A code another item's asset took, in any company, gives way to a new one.
    if (nota_entrada_detalhe_item_novo_patrimonio_local::codigoDeOutroItem(codBemNew, chave, Variant())) {
        // The new code is put in codBemNew first, as both the argument list and the item's field
        // take it from there.
        codBemNew = nota_entrada_detalhe_item_novo_patrimonio_local::proximoCodigoBem();
        // The arguments are passed by position, so this order has to match the parameter list of
        // INCLUIR_BEM. A name moved or inserted here shifts the ones after it.
        static const char* const argumentos[] = {
            "SEQUENCIAL_NOTA_ENTRADA", "QUANTIDADE_UND", "SEQUENCIAL_ITEM_ENTRADA", "DESCRICAO_BEM", "COMPLEMENTO_BEM", "ID_CATEGORIA_BEM",
            "ID_MARCA_BEM", "ID_MODELO_BEM", "VALOR_UNITARIO_ITEM", "VALOR_BASE_DEPRECIACAO_BEM", "VIDA_UTIL_BEM", "TAXA_DEPRECIACAO_BEM",
            "VALOR_DEPRECIACAO_ACUMULADA", "CODIGO_OBJETO_CUSTO_BEM", "ID_LOCAL_BEM", "RESPONSAVEL_BEM", "ID_BEM", "OBSERVACAO_LOCAL_BEM",
            "CODIGO_BEM_INICIAL", "VALOR_BASE_CIAP_BEM", "CREDITA_PIS", "ALIQUOTA_PIS", "CREDITA_COFINS", "ALIQUOTA_COFINS", "ID_AGREGADO",
            "NUMERO_PARCELA_CIAP_BEM", "VALOR_ORIGINAL_CIAP_BEM"};
        QStringList parametros;
        detalhe::Valores valores;
        for (size_t i = 0; i < std::size(argumentos); ++i) {
            // Parameters are named P1, P2 and so on from their place in the array:
            // CODIGO_BEM_INICIAL is the nineteenth name and becomes :P19.
            const QString nome = QStringLiteral("P%1").arg(i + 1);
            parametros << QLatin1Char(':') + nome;
            const QString coluna = QString::fromLatin1(argumentos[i]);
            // The first code comes from codBemNew because the item's field still holds the code
            // that was taken; it is corrected only after the call. The invoice's key comes from
            // the invoice, and the remaining values from the item.
            valores.push_back({nome, coluna == QLatin1String("CODIGO_BEM_INICIAL") ? codBemNew
                                     : coluna == QLatin1String("SEQUENCIAL_NOTA_ENTRADA") ? bruto(notaAberta(), argumentos[i])
                                                                                           : bruto(item, argumentos[i])});
        }
        executa(QStringLiteral("BEGIN KORVEL_MAT.PKG_ITEM_ENTRADA.INCLUIR_BEM(%1); END;").arg(parametros.join(QStringLiteral(", "))), valores);
        if (emEdicao(item))
            grava(item, "CODIGO_BEM_INICIAL", codBemNew);
    }
    // An open serial grid may show assets and codes that the calls above have replaced, so it is
    // read again.
    if (Q_SeriePlaca->Active()) {
        Q_SeriePlaca->Close();
        Q_SeriePlaca->Open();
    }
    return true;
}

// The item's first asset takes what the item says of it; the others keep their own.
void TF_Nota_Entrada_Detalhe_Item_Novo::atualizaDadosBemPatrimonio()
{
    TDataSet* item = MainTable;
    // The first asset is the one that carries CODIGO_BEM_INICIAL in the invoice's company. If
    // there is no such asset, the ID is 0 and nothing is updated.
    const Variant id = BuscaIdBem(bruto(item, "CODIGO_BEM_INICIAL"), bruto(notaAberta(), "CODIGO_EMPRESA"));
    if (id.IsNull() || id.AsFloat() == 0)
        return;
    // Pairs of a BEM column and the item field that fills it. The column name also serves as the
    // parameter name, so it must be unique in the list, and id_bem must not appear because the
    // WHERE clause uses it.
    static const std::pair<const char*, const char*> colunas[] = {
        {"descricao", "DESCRICAO_BEM"}, {"complemento", "COMPLEMENTO_BEM"}, {"id_categoria", "ID_CATEGORIA_BEM"},
        {"id_marca_bem", "ID_MARCA_BEM"}, {"id_modelo_bem", "ID_MODELO_BEM"}, {"valor_aquisicao", "VALOR_UNITARIO_ITEM"},
        {"valor_base_depreciacao", "VALOR_BASE_DEPRECIACAO_BEM"}, {"valor_depreciacao_acumulada", "VALOR_DEPRECIACAO_ACUMULADA"},
        {"vida_util", "VIDA_UTIL_BEM"}, {"taxa_depreciacao", "TAXA_DEPRECIACAO_BEM"}, {"codigo_objeto_custo", "CODIGO_OBJETO_CUSTO_BEM"},
        {"id_local", "ID_LOCAL_BEM"}, {"responsavel", "RESPONSAVEL_BEM"}, {"observacao_local", "OBSERVACAO_LOCAL_BEM"},
        {"valor_base_ciap", "VALOR_BASE_CIAP_BEM"}, {"credita_pis", "CREDITA_PIS"}, {"aliquota_pis", "ALIQUOTA_PIS"},
        {"credita_cofins", "CREDITA_COFINS"}, {"aliquota_cofins", "ALIQUOTA_COFINS"}, {"numero_parcela_ciap", "NUMERO_PARCELA_CIAP_BEM"},
        {"valor_original_ciap", "VALOR_ORIGINAL_CIAP_BEM"}};
    QStringList sets;
    detalhe::Valores valores{{QStringLiteral("id_bem"), id}};
    for (const auto& [coluna, campoItem] : colunas) {
        // Both %1 are replaced by the same name, so descricao becomes "descricao = :descricao".
        sets << QStringLiteral("%1 = :%1").arg(QString::fromLatin1(coluna));
        valores.push_back({QString::fromLatin1(coluna), bruto(item, campoItem)});
    }
    executa(QStringLiteral("update /*PRG #1757*/ KORVEL_FIS.bem set %1 where id_bem = :id_bem").arg(sets.join(QStringLiteral(", "))), valores);
}

// The depreciation base follows the net unit cost less the CIAP credit, unless it was set and
// nothing it is made of changed since.
void TF_Nota_Entrada_Detalhe_Item_Novo::Base_Depreciacao_Bem()
{
    // Items without asset control have no depreciation base to keep.
    if (controle_patrimonial != 1)
        return;
    TDataSet* item = MainTable;
    // Each pair holds a figure before and after the latest change: unit price, quantity, CIAP base
    // and average unit cost. A difference in one of them is enough to recompute.
    const bool mudou = valor_unitario_Old != valor_unitario_new || quantidade_Old != quantidade_new || valorBaseCiapOld != valorBaseCiapNew
                       || Custo_medio_unit_old != Custo_medio_unit_new;
    // A base other than zero stays while nothing changed, which keeps a value typed by hand. A
    // zero base is worked out again even without a change.
    if (!valor(item, "VALOR_BASE_DEPRECIACAO_BEM").Zero() && !mudou)
        return;
    // With a VALOR_UNITARIO of 1000 and a CIAP base of 120 the result is 880. It is written only
    // while the item is being edited.
    if (emEdicao(item))
        grava(item, "VALOR_BASE_DEPRECIACAO_BEM", valor(item, "VALOR_UNITARIO") - valor(item, "VALOR_BASE_CIAP_BEM"));
}

} // namespace korvel::invoices
