// The item editor's batch page: the batches (product, quantity, expiry, manufacturer's number,
// certificate, purity and germination) the item's quantity is split into, written one by one as
// they are posted or deleted, their total in the material's stock unit, and the check that the
// total equals the item's stock quantity when the item is saved or the editor closes.
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Tela.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/screen_helpers.h"
#include "platform/data/database.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

#include <QItemSelectionModel>
#include <QTableView>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
using namespace item::tela;
using detalhe::emEdicao;

namespace {
namespace nota_entrada_detalhe_item_novo_lote_local {

// Shows three decimals, with at least one digit before the separator: 1234.5 appears with a
// thousands separator and as 234.500 after it. It affects display only; the closing comparison
// works on four decimals, so a difference of 0.0001 can exist without being visible in the grid.
const QString kFormatoQuantidade = QStringLiteral("###,###,##0.000");
const QString kDivergente = QStringLiteral("Quantidade da Nota divergente da Quantidade do Lote!");

// The stock quantity is kept with four decimals: a total is compared at that precision, so a sum
// of batch quantities that differs only in the binary representation is not refused.
constexpr int kCasasQuantidade = 4;

// The row is found by :OLD_ID_LOTE_VALIDADE, the key as it was before the edit. The product's
// code, description and unit are absent because they come from joined tables, and the item key is
// absent because an edit does not move a batch to another item.
const char* const kModificaLote =
    "update KORVEL_MAT.LOTE_VALIDADE set SEQUENCIAL_PRODUTO = :SEQUENCIAL_PRODUTO, QUANTIDADE = :QUANTIDADE, DATA_VALIDADE = "
    ":DATA_VALIDADE, NUMERO_LOTE_FABRICA = :NUMERO_LOTE_FABRICA, DOCUMENTO = :DOCUMENTO, REFERENCIA = :REFERENCIA, REFERENCIA2 = "
    ":REFERENCIA2 where ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE";
// Used for an invoice whose ORIGEM is R. Whatever else changes in the row in memory, this
// statement can write nothing but the expiry date.
const char* const kModificaValidade =
    "update KORVEL_MAT.LOTE_VALIDADE set DATA_VALIDADE = :DATA_VALIDADE where ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE";

// Hooked to both AfterOpen and AfterInsert of the batch query. A field that is not in the dataset
// is skipped, so a changed select list does not break the open.
void formataLote(TDataSet* ds)
{
    if (TField* d = ds->FindField(QStringLiteral("DATA_VALIDADE")))
        d->SetEditMask(QStringLiteral("!99/99/0000;1;_"));
    if (TField* q = ds->FindField(QStringLiteral("QUANTIDADE")))
        q->SetDisplayFormat(kFormatoQuantidade);
}

} // namespace nota_entrada_detalhe_item_novo_lote_local
} // namespace

// Builds the page's queries, update statements, grid, buttons and labels. It must run before
// ligaEventosLote, which uses these objects without testing them. The queries are only defined
// here; AbreLotes and AbreTotalLote give them the item key and open them.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaPaginaLote()
{
    // Two sources feed the list: batches that carry the item key themselves, and batches tied to
    // the item by a transfer row, which show the transferred quantity. UNION ALL removes no
    // duplicates, so NOT EXISTS does it: a batch of 50 that also has a transfer row of 20 for this
    // item is listed through the transfer alone, with 20. The outer joins keep a batch whose
    // product or unit is not found.
    Q_LoteValidade = consulta(this, "Q_LoteValidade",
                              QStringLiteral("SELECT LV.ID_LOTE_VALIDADE, LV.SEQUENCIAL_ITEM_ENTRADA, LV.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, "
                                             "P.DESCRICAO, U.DESCRICAO DESCRICAO_UNIDADE_MEDIDA, LV.QUANTIDADE, LV.DATA_VALIDADE, "
                                             "LV.NUMERO_LOTE_FABRICA, LV.DOCUMENTO, LV.REFERENCIA, LV.REFERENCIA2, LV.ID_ITEM_COMPRA, "
                                             "LV.ID_DEVOLUCAO_CLIENTE_ITEM, LV.ETIQUETA_IMPRESSA FROM KORVEL_MAT.LOTE_VALIDADE LV, "
                                             "KORVEL_VEN.PRODUTO P, KORVEL_MAT.UNIDADE_MEDIDA U WHERE LV.SEQUENCIAL_ITEM_ENTRADA = "
                                             ":SEQUENCIAL_ITEM_ENTRADA AND P.SEQUENCIAL_PRODUTO(+) = LV.SEQUENCIAL_PRODUTO AND "
                                             "U.CODIGO_UNIDADE_MEDIDA(+) = P.CODIGO_UNIDADE_MEDIDA AND NOT EXISTS (SELECT 1 FROM "
                                             "KORVEL_MAT.LOTE_VALIDADE_TRANSFERENCIA T WHERE T.ID_LOTE_VALIDADE = LV.ID_LOTE_VALIDADE AND "
                                             "T.SEQUENCIAL_ITEM_ENTRADA = LV.SEQUENCIAL_ITEM_ENTRADA) "
                                             "UNION ALL "
                                             "SELECT LV.ID_LOTE_VALIDADE, NVL(LV.SEQUENCIAL_ITEM_ENTRADA, T.SEQUENCIAL_ITEM_ENTRADA) "
                                             "SEQUENCIAL_ITEM_ENTRADA, LV.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, U.DESCRICAO "
                                             "DESCRICAO_UNIDADE_MEDIDA, T.QUANTIDADE, LV.DATA_VALIDADE, LV.NUMERO_LOTE_FABRICA, LV.DOCUMENTO, "
                                             "LV.REFERENCIA, LV.REFERENCIA2, LV.ID_ITEM_COMPRA, LV.ID_DEVOLUCAO_CLIENTE_ITEM, "
                                             "LV.ETIQUETA_IMPRESSA FROM KORVEL_MAT.LOTE_VALIDADE_TRANSFERENCIA T, KORVEL_MAT.LOTE_VALIDADE LV, "
                                             "KORVEL_VEN.PRODUTO P, KORVEL_MAT.UNIDADE_MEDIDA U WHERE T.SEQUENCIAL_ITEM_ENTRADA = "
                                             ":SEQUENCIAL_ITEM_ENTRADA AND LV.ID_LOTE_VALIDADE = T.ID_LOTE_VALIDADE AND "
                                             "P.SEQUENCIAL_PRODUTO(+) = LV.SEQUENCIAL_PRODUTO AND U.CODIGO_UNIDADE_MEDIDA(+) = "
                                             "P.CODIGO_UNIDADE_MEDIDA"));
    // The select joins several tables, so its rows have no single table to be written back to.
    // Changes stay in the cache until they are applied through the statements of Upd_LoteValidade,
    // which touch LOTE_VALIDADE alone.
    Q_LoteValidade->SetCachedUpdates(true);
    Upd_LoteValidade = new TUpdateSQL(this);
    Upd_LoteValidade->setObjectName(QStringLiteral("Upd_LoteValidade"));
    // The key is supplied by the program, not by the statement: b_AdicionaLoteClick draws it from
    // the sequence before inserting. Certificate, purity and germination may still be empty at
    // that moment, as may the expiry and the manufacturer's number.
    Upd_LoteValidade->InsertSQL().Add(QStringLiteral("insert into KORVEL_MAT.LOTE_VALIDADE (ID_LOTE_VALIDADE, SEQUENCIAL_ITEM_ENTRADA, "
                                                     "SEQUENCIAL_PRODUTO, QUANTIDADE, DATA_VALIDADE, NUMERO_LOTE_FABRICA, DOCUMENTO, REFERENCIA, "
                                                     "REFERENCIA2) values (:ID_LOTE_VALIDADE, :SEQUENCIAL_ITEM_ENTRADA, :SEQUENCIAL_PRODUTO, "
                                                     ":QUANTIDADE, :DATA_VALIDADE, :NUMERO_LOTE_FABRICA, :DOCUMENTO, :REFERENCIA, :REFERENCIA2)"));
    // A starting value: PreparaPaginaLote replaces this statement each time it runs, according to
    // the invoice's origin.
    Upd_LoteValidade->ModifySQL().Add(QString::fromLatin1(nota_entrada_detalhe_item_novo_lote_local::kModificaLote));
    Upd_LoteValidade->DeleteSQL().Add(QStringLiteral("delete from KORVEL_MAT.LOTE_VALIDADE where ID_LOTE_VALIDADE = :OLD_ID_LOTE_VALIDADE"));
    Q_LoteValidade->SetUpdateObject(Upd_LoteValidade);
    DS_LoteValidade = fonte(this, "DS_LoteValidade", Q_LoteValidade);

    // Each quantity is converted for its product before the sum, so batches in different
    // packagings can be added together. The figures come from the stored rows, not from the grid,
    // so a change counts here only after it has been written and the query reopened. With no
    // batches the sum still returns one row, holding null.
    Q_TotalLote = consulta(this, "Q_TotalLote",
                           QStringLiteral("SELECT /*PRG #1757*/ SUM(QUANTIDADE) QUANTIDADE FROM (SELECT "
                                          "KORVEL_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA(LV.SEQUENCIAL_PRODUTO, LV.QUANTIDADE) "
                                          "QUANTIDADE FROM KORVEL_MAT.LOTE_VALIDADE LV WHERE LV.SEQUENCIAL_ITEM_ENTRADA = "
                                          ":SEQUENCIAL_ITEM_ENTRADA UNION ALL SELECT "
                                          "KORVEL_VEN.PKG_CONTA_CORRENTE_PRODUTO.QUANTIDADE_CONVERTIDA(LV.SEQUENCIAL_PRODUTO, T.QUANTIDADE) "
                                          "QUANTIDADE FROM KORVEL_MAT.LOTE_VALIDADE_TRANSFERENCIA T, KORVEL_MAT.LOTE_VALIDADE LV WHERE "
                                          "T.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA AND LV.ID_LOTE_VALIDADE = T.ID_LOTE_VALIDADE)"));
    DS_TotalLote = fonte(this, "DS_TotalLote", Q_TotalLote);

    // The three columns given false (batch number, code and description) are the same three that
    // BloqueiaColunasLote keeps closed to editing on an ordinary invoice.
    viewLote = grade(tsLote, "DBGrid2", "viewLote", DS_LoteValidade, 2, 2, 780, 170, DBGrid2);
    coluna(viewLote, "ID_LOTE_VALIDADE", QStringLiteral("Nº Lote"), 60, false);
    coluna(viewLote, "CODIGO_PRODUTO", QStringLiteral("Código"), 70, false);
    coluna(viewLote, "DESCRICAO", QStringLiteral("Produto"), 180, false);
    coluna(viewLote, "DESCRICAO_UNIDADE_MEDIDA", QStringLiteral("Unidade"), 70, true);
    coluna(viewLote, "QUANTIDADE", QStringLiteral("Qtde"), 70, true);
    coluna(viewLote, "DATA_VALIDADE", QStringLiteral("Validade"), 75, true);
    coluna(viewLote, "NUMERO_LOTE_FABRICA", QStringLiteral("N° Lote Fábrica"), 90, true);
    coluna(viewLote, "DOCUMENTO", QStringLiteral("At./Cert."), 60, true);
    coluna(viewLote, "REFERENCIA", QStringLiteral("Pureza"), 50, true);
    coluna(viewLote, "REFERENCIA2", QStringLiteral("Germinação"), 60, true);

    b_AdicionaLote = cria<TSpeedButton>(tsLote, "b_AdicionaLote", 788, 2, 80, 24);
    b_AdicionaLote->SetCaption(QStringLiteral("Adiciona"));
    b_AdicionaLote->SetHint(QStringLiteral("Adiciona um novo registro"));
    b_ModificaLote = cria<TSpeedButton>(tsLote, "b_ModificaLote", 788, 30, 80, 24);
    b_ModificaLote->SetCaption(QStringLiteral("Modifica"));
    b_ModificaLote->SetHint(QStringLiteral("Edita o registro corrente"));
    b_ExcluiLote = cria<TSpeedButton>(tsLote, "b_ExcluiLote", 788, 58, 80, 24);
    b_ExcluiLote->SetCaption(QStringLiteral("Exclui   "));
    b_ExcluiLote->SetHint(QStringLiteral("Exclui o registro corrente"));
    // The menu items bring the Ins and Ctrl+Del shortcuts to the grid; their handlers pass on to
    // the buttons, so there is one path for adding and one for deleting.
    PopupMenu3 = new TPopupMenu(this, QStringLiteral("PopupMenu3"));
    Adiciona2 = PopupMenu3->Add(QStringLiteral("Adiciona2"), QStringLiteral("Adiciona"), TextToShortCut(QStringLiteral("Ins")));
    Exclui2 = PopupMenu3->Add(QStringLiteral("Exclui2"), QStringLiteral("Exclui"), TextToShortCut(QStringLiteral("Ctrl+Del")));
    DBGrid2->SetPopupMenu(PopupMenu3);

    lblTotalLote = rotulo(tsLote, QStringLiteral("Total do Lote"), 2, 180, 80);
    // Both labels sit side by side but read different sources: PreparaPaginaLote points this one
    // at DS_TotalLote, while the unit beside it stays with the item.
    DBTextTotalLote = texto(tsLote, "DBTextTotalLote", "QUANTIDADE", 86, 180, 100);
    DBTextUnidadeLote = texto(tsLote, "DBTextUnidadeLote", "CODIGO_UNIDADE_MEDIDA", 190, 180, 60);
}

// Ties the page's objects to their handlers; it needs criaPaginaLote to have run. The batch rules
// live in these dataset events, so they hold whether a row is posted by a button, by leaving a
// column or by FechaLote.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventosLote()
{
    b_AdicionaLote->OnClick = [this](QObject* s) { b_AdicionaLoteClick(s); };
    b_ModificaLote->OnClick = [this](QObject* s) { b_ModificaLoteClick(s); };
    b_ExcluiLote->OnClick = [this](QObject* s) { b_ExcluiLoteClick(s); };
    Adiciona2->OnClick = [this](QObject* s) { Adiciona2Click(s); };
    Exclui2->OnClick = [this](QObject* s) { Exclui2Click(s); };

    Q_LoteValidade->AfterOpen = nota_entrada_detalhe_item_novo_lote_local::formataLote;
    Q_LoteValidade->AfterInsert = nota_entrada_detalhe_item_novo_lote_local::formataLote;
    // A grid can start a new row by itself, for example when moving past the last one. Such an
    // insert is refused until b_AdicionaLoteClick has set tagLoteValidade to 1.
    Q_LoteValidade->BeforeInsert = [this](TDataSet*) {
        if (tagLoteValidade == 0)
            Abort();
    };
    Q_LoteValidade->BeforePost = [this](TDataSet* ds) {
        // Abort raises a silent exception that stops the Post, so the row stays in edit with its
        // values and the focus goes to the column to be corrected.
        auto recusaNaColuna = [this](const QString& mensagem, const char* coluna) {
            MessageDlg(mensagem, mtError, {mbOK});
            viewLote->SetFocusedColumn(viewLote->GetColumnByFieldName(QString::fromLatin1(coluna)));
            Abort();
        };
        // These checks are skipped while a batch is being added, because b_AdicionaLoteClick posts
        // the new row with quantity 0 and without expiry or manufacturer's number.
        // b_ModificaLoteClick and PreparaPaginaLote clear the flag and bring the checks back.
        if (!ClickAdiciona) {
            const Valor quantidade = valor(ds, "QUANTIDADE");
            if (quantidade.Zero())
                recusaNaColuna(QStringLiteral("Quantidade do Lote não pode ser zero! "), "QUANTIDADE");
            if (texto(ds, "DATA_VALIDADE").isEmpty())
                recusaNaColuna(QStringLiteral("Data de Validade não pode ser nula! "), "DATA_VALIDADE");
            if (texto(ds, "NUMERO_LOTE_FABRICA").isEmpty())
                recusaNaColuna(QStringLiteral("Número do Lote não pode ser nulo! "), "NUMERO_LOTE_FABRICA");
            // The expiry must be strictly later than the server's date: with the server on 10 May,
            // 10 May is refused and 11 May accepted. An empty date has already been turned away
            // above, so AsDateTime has a value to read.
            if (!(campo(ds, "DATA_VALIDADE")->AsDateTime() > U_Rotinas_BD::RetornaDataServidor()))
                recusaNaColuna(QStringLiteral("Data de Validade tem que ser maior que a Data Atual !"), "DATA_VALIDADE");
        }
        // Checked even while adding: AbreLotes and AbreTotalLote look batches up by this key, so a
        // row without it would belong to no item and vanish from the list.
        if (texto(ds, "SEQUENCIAL_ITEM_ENTRADA").isEmpty())
            recusa(QStringLiteral("Sequencial Item Entrada não pode ser nulo !"));
    };
    // Runs after the row is accepted in memory. A row without a product code is dropped, and Abort
    // then keeps the write and the total check below from running on a row that no longer exists.
    Q_LoteValidade->AfterPost = [this](TDataSet* ds) {
        if (texto(ds, "CODIGO_PRODUTO").isEmpty()) {
            ds->Delete();
            Abort();
        }
        // The write comes before the total because Q_TotalLote sums stored rows. For an item of
        // 100, batches of 60 and 50 give 110 and are refused. A total below the item's quantity is
        // accepted here, since more batches may follow; FechaLote and ConfereTotalLote demand
        // equality.
        gravaJa(ds);
        AbreTotalLote();
        if (valor(Q_TotalLote, "QUANTIDADE") > valor(MainTable, "QUANTIDADE_UND"))
            recusa(QStringLiteral("Quantidade do Lote não pode ser maior que a Quantidade da Nota !"));
    };
    // A deletion is written at once too, so the total that b_ExcluiLoteClick reopens afterwards no
    // longer includes the batch.
    Q_LoteValidade->AfterDelete = gravaJa;
    Q_TotalLote->AfterOpen = [](TDataSet* ds) {
        if (TField* q = ds->FindField(QStringLiteral("QUANTIDADE")))
            q->SetDisplayFormat(nota_entrada_detalhe_item_novo_lote_local::kFormatoQuantidade);
    };

    // Leaving a grid column: the column left is the one that was current before.
    if (QTableView* tabela = DBGrid2->Table(); tabela && tabela->selectionModel())
        QObject::connect(tabela->selectionModel(), &QItemSelectionModel::currentChanged, this,
                         [this](const QModelIndex& atual, const QModelIndex& anterior) {
                             // Moving up or down within the same column is not leaving it, and the
                             // first cell to become current has no previous one.
                             if (!anterior.isValid() || atual.column() == anterior.column())
                                 return;
                             // The table's column number is used as a position among the visible
                             // columns, not among all of the view's columns. The bound test covers
                             // a column that has been hidden in the meantime.
                             const QList<TcxGridColumn*> visiveis = viewLote->VisibleColumns();
                             if (anterior.column() < visiveis.size())
                                 DBGrid2ColExit(visiveis.at(anterior.column()));
                         });
}

// Closing first is what makes the new item key take effect. Reopening reads the rows from the
// database again and puts the cursor on the first one, so a caller that needs another position
// must move there itself.
void TF_Nota_Entrada_Detalhe_Item_Novo::AbreLotes()
{
    Q_LoteValidade->Close();
    Q_LoteValidade->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->SetValue(bruto(MainTable, "SEQUENCIAL_ITEM_ENTRADA"));
    Q_LoteValidade->Open();
}

// Call it after a batch is written or deleted and before comparing: an open Q_TotalLote keeps the
// old sum until it is reopened.
void TF_Nota_Entrada_Detalhe_Item_Novo::AbreTotalLote()
{
    Q_TotalLote->Close();
    Q_TotalLote->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->SetValue(bruto(MainTable, "SEQUENCIAL_ITEM_ENTRADA"));
    Q_TotalLote->Open();
}

// Shown each time the editor is: the page's visibility, the batches and their total, and what an
// invoice of a return origin may change.
void TF_Nota_Entrada_Detalhe_Item_Novo::PreparaPaginaLote()
{
    // The batches and the total are opened below whether or not the tab is visible, so the rest of
    // the page finds its datasets open for the current item.
    TDataSet* nota = notaAberta();
    const QString situacao = texto(nota, "SITUACAO");
    const bool lote = texto(MainTable, "UTILIZA_LOTE_VALIDADE") == QLatin1String("S") && inteiro(nota, "TRANSFERENCIA") == 0
                      && situacao != QLatin1String("C") && situacao != QLatin1String("R") && situacao != QLatin1String("O");
    tsLote->SetTabVisible(lote);
    // The editor binds its data controls to the item: the total shows the batch total.
    DBTextTotalLote->SetDataSource(DS_TotalLote);
    AbreLotes();
    AbreTotalLote();
    // An earlier add may have left the flag on; clearing it restores the checks in BeforePost and
    // ConfereTotalLote.
    ClickAdiciona = false;
    // On a return the quantities and products are fixed, so the upper panel, the distribution
    // page, adding and deleting are all closed. Modifying stays available because the expiry date
    // may still be corrected.
    const bool retorno = texto(nota, "ORIGEM") == QLatin1String("R");
    framework::HabilitaControles(PanelSuperior, !retorno);
    tsDistribuicao->SetEnabled(!retorno);
    b_AdicionaLote->SetEnabled(!retorno);
    b_ExcluiLote->SetEnabled(!retorno);
    b_ModificaLote->SetEnabled(true);
    BloqueiaColunasLote(retorno);
    // The statement is a list of lines and Add appends to it. Without Clear, the new update would
    // be joined to the previous one into invalid SQL.
    Upd_LoteValidade->ModifySQL().Clear();
    Upd_LoteValidade->ModifySQL().Add(QString::fromLatin1(retorno ? nota_entrada_detalhe_item_novo_lote_local::kModificaValidade : nota_entrada_detalhe_item_novo_lote_local::kModificaLote));
}

// Sets what can be typed so that it agrees with the update statement chosen in PreparaPaginaLote:
// on a return the expiry date alone, otherwise everything but the batch number and the product's
// code and description. Both branches set the state of each column, so switching between invoices
// leaves nothing over from the last one.
void TF_Nota_Entrada_Detalhe_Item_Novo::BloqueiaColunasLote(bool bloqueia)
{
    for (int i = 0; i < viewLote->ColumnCount(); ++i) {
        TcxGridColumn* c = viewLote->Columns(i);
        const QString campo = c->FieldName();
        static const QStringList fixas{QStringLiteral("ID_LOTE_VALIDADE"), QStringLiteral("CODIGO_PRODUTO"), QStringLiteral("DESCRICAO")};
        if (bloqueia)
            c->SetEditing(campo == QLatin1String("DATA_VALIDADE"));
        else
            c->SetEditing(!fixas.contains(campo));
    }
}

// A page change while the batch page is the active one: the batches are opened, and an item
// without any has the database create its first ones at once.
void TF_Nota_Entrada_Detalhe_Item_Novo::AbrePaginaLote()
{
    // The same conditions that exempt an item in FechaLote end this method, so no batches are
    // generated for an item whose total will not be checked.
    TDataSet* nota = notaAberta();
    const QString situacao = texto(nota, "SITUACAO");
    if (texto(MainTable, "UTILIZA_LOTE_VALIDADE") != QLatin1String("S") || inteiro(nota, "TRANSFERENCIA") != 0
        || situacao == QLatin1String("C") || situacao == QLatin1String("R"))
        return;
    DBGrid2->SetEnabled(true);
    // Only the buttons change here; the column locks set by BloqueiaColunasLote stay as they were.
    const bool livre = texto(nota, "ORIGEM") != QLatin1String("R");
    for (TSpeedButton* b : {b_AdicionaLote, b_ModificaLote, b_ExcluiLote})
        b->SetEnabled(livre);
    AbreLotes();
    // Generating only for an empty list keeps a second visit to the page from creating the batches
    // again.
    if (Q_LoteValidade->IsEmpty()) {
        // The block ends with its own COMMIT, so the generated batches stay even if the editor is
        // cancelled afterwards. In Oracle that commit covers whatever else is pending in the same
        // session's transaction.
        auto q = detalhe::consulta({QStringLiteral("BEGIN /*PRG #1757*/ "),
                                    QStringLiteral(" korvel_mat.pkg_lote_validade.gera_lote_validade(:sequencial_item,:codigo_material);"),
                                    QStringLiteral("  COMMIT; "), QStringLiteral("END;")},
                                   {{QStringLiteral("sequencial_item"), bruto(MainTable, "SEQUENCIAL_ITEM_ENTRADA")},
                                    {QStringLiteral("codigo_material"), bruto(MainTable, "CODIGO_MATERIAL")}});
        q->ExecSQL();
        // The procedure inserts directly in the database, behind the open dataset, so both queries
        // must be read again. The list can still be empty if the procedure created nothing, in
        // which case the focus stays where it was.
        AbreLotes();
        AbreTotalLote();
        if (!Q_LoteValidade->IsEmpty()) {
            viewLote->SetFocusedColumn(viewLote->Columns(0));
            if (DBGrid2->CanFocus())
                DBGrid2->SetFocus();
        }
    }
}

// Closing: the batch total must be the stock quantity; batches left at zero are removed.
bool TF_Nota_Entrada_Detalhe_Item_Novo::FechaLote()
{
    // Returns true when the editor may close and false when the batches do not match the item.
    // Items that do not use batches, transfers, and invoices in situation C or R pass without a
    // check.
    TDataSet* item = MainTable;
    TDataSet* nota = notaAberta();
    const QString situacao = texto(nota, "SITUACAO");
    if (texto(item, "UTILIZA_LOTE_VALIDADE") != QLatin1String("S") || inteiro(nota, "TRANSFERENCIA") != 0
        || situacao == QLatin1String("C") || situacao == QLatin1String("R"))
        return true;
    AbreTotalLote();
    // Both sides are rounded to four decimals before comparing: 10.00004 against 10 counts as
    // equal, 10.0001 against 10 does not.
    if (valor(Q_TotalLote, "QUANTIDADE").Arredonda(nota_entrada_detalhe_item_novo_lote_local::kCasasQuantidade) != valor(item, "QUANTIDADE_UND").Arredonda(nota_entrada_detalhe_item_novo_lote_local::kCasasQuantidade)) {
        MessageDlg(nota_entrada_detalhe_item_novo_lote_local::kDivergente, mtError, {mbOK});
        // The item is put back in edit so that its quantity can be corrected as well as the
        // batches.
        if (!emEdicao(item))
            item->Edit();
        return false;
    }
    // This Post goes through BeforePost and AfterPost, so a refused row aborts out of the method
    // before the deletion below.
    if (emEdicao(Q_LoteValidade))
        Q_LoteValidade->Post();
    // Adding a batch stores it with quantity 0, and one that was never filled in would otherwise
    // remain. The item key limits the deletion to this item's own batches.
    detalhe::consulta({QStringLiteral("DELETE /*PRG #1757*/ FROM KORVEL_MAT.LOTE_VALIDADE "), QStringLiteral(" WHERE QUANTIDADE = 0 "),
                       QStringLiteral("   AND SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA ")},
                      {{QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), bruto(item, "SEQUENCIAL_ITEM_ENTRADA")}})
        ->ExecSQL();
    return true;
}

// The item's save: while batches are not being added, their total must be the stock quantity
// being saved.
bool TF_Nota_Entrada_Detalhe_Item_Novo::ConfereTotalLote()
{
    // b_AdicionaLoteClick saves the item before its batches have quantities, when the total cannot
    // match yet. Without this exit that save would be refused and no first batch could be added.
    if (ClickAdiciona)
        return true;
    AbreTotalLote();
    return valor(Q_TotalLote, "QUANTIDADE").Arredonda(nota_entrada_detalhe_item_novo_lote_local::kCasasQuantidade) == valor(MainTable, "QUANTIDADE_UND").Arredonda(nota_entrada_detalhe_item_novo_lote_local::kCasasQuantidade);
}

// The join pairs each product of the material (A) with each of its products in the stock unit
// whose box holds 1 (B), so the result is the two counts multiplied. Three products of which one
// qualifies as B give 3; a single product that qualifies gives 1; with none qualifying the result
// is 0.
double TF_Nota_Entrada_Detalhe_Item_Novo::ContaProdutosMaterial()
{
    auto q = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ COUNT(*) QUANTIDADE FROM KORVEL_VEN.PRODUTO A, KORVEL_VEN.PRODUTO B, "
                                           "KORVEL_MAT.MATERIAL M WHERE A.CODIGO_MATERIAL = :MATERIAL AND B.CODIGO_MATERIAL = :MATERIAL AND "
                                           "M.CODIGO_MATERIAL = B.CODIGO_MATERIAL AND M.CODIGO_UNIDADE_MEDIDA = B.CODIGO_UNIDADE_MEDIDA AND "
                                           "B.QUANTIDADE_CAIXA = 1")},
                           {{QStringLiteral("MATERIAL"), bruto(MainTable, "CODIGO_MATERIAL")}});
    return q->Fields(0)->AsFloat();
}

// Adds a batch in steps: save the item, let the user pick a product, store a row for it with
// quantity 0, then place the cursor on the quantity. ClickAdiciona is set before the save and the
// Post because both would fail their checks without it.
void TF_Nota_Entrada_Detalhe_Item_Novo::b_AdicionaLoteClick(QObject*)
{
    TQuery* item = MainTable;
    // 1.
    ClickAdiciona = true;
    if (!emEdicao(item))
        return;
    // 2.
    Grava();
    // The save may leave the item out of edit. It is reopened because the test above ends the
    // method when the item is not in edit, which would make the next click on the button do
    // nothing.
    if (!emEdicao(item))
        item->Edit();
    // Must precede the Insert below, or BeforeInsert aborts it.
    tagLoteValidade = 1;
    // 3.
    QStringList sql{QStringLiteral("SELECT /*PRG #1757*/ P.CODIGO_PRODUTO \"Código\", P.DESCRICAO \"Descrição\", U.DESCRICAO \"Unidade Medida\" "),
                    QStringLiteral("  FROM KORVEL_VEN.PRODUTO P, KORVEL_MAT.UNIDADE_MEDIDA U, KORVEL_MAT.MATERIAL M "),
                    QStringLiteral(" WHERE P.CODIGO_MATERIAL = :material "), QStringLiteral("   AND U.CODIGO_UNIDADE_MEDIDA(+) = P.CODIGO_UNIDADE_MEDIDA "),
                    QStringLiteral("   AND M.CODIGO_MATERIAL = P.CODIGO_MATERIAL ")};
    // When the material has a product in the stock unit and others besides, the search offers
    // those in other units. A material with a single product counts 1 at most, so the filter is
    // left out and that product can still be chosen.
    if (ContaProdutosMaterial() > 1)
        sql << QStringLiteral("   AND P.CODIGO_UNIDADE_MEDIDA <> M.CODIGO_UNIDADE_MEDIDA ");
    sql << QStringLiteral("   AND P.DESCRICAO like :wordsearch ") << QStringLiteral(" ORDER BY P.DESCRICAO ");
    const Variant produto = detalhe::pesquisaGlobal(sql, 1, true, {{QStringLiteral("material"), bruto(item, "CODIGO_MATERIAL")}});
    // 4.
    if (!produto.IsNull() && !VarToStr(produto).isEmpty()) {
        // Reading NEXTVAL along with the product gives the batch its key before it is inserted,
        // which later updates and deletions need to find the row. The number is used up even if
        // the insert does not go through.
        auto p = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, U.DESCRICAO "
                                               "DESCRICAO_UNIDADE_MEDIDA, KORVEL_MAT.SQ_LOTE_VALIDADE.NEXTVAL ID_LOTE_VALIDADE FROM "
                                               "KORVEL_VEN.PRODUTO P, KORVEL_MAT.UNIDADE_MEDIDA U WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO AND "
                                               "U.CODIGO_UNIDADE_MEDIDA(+) = P.CODIGO_UNIDADE_MEDIDA")},
                               {{QStringLiteral("CODIGO_PRODUTO"), Variant(VarToStr(produto))}});
        if (!p->IsEmpty()) {
            Q_LoteValidade->Insert();
            grava(Q_LoteValidade, "SEQUENCIAL_ITEM_ENTRADA", bruto(item, "SEQUENCIAL_ITEM_ENTRADA"));
            // The code, description and unit are not stored with the batch, but CODIGO_PRODUTO has
            // to be filled all the same: AfterPost deletes a row in which it is empty.
            for (const char* c : {"ID_LOTE_VALIDADE", "SEQUENCIAL_PRODUTO", "CODIGO_PRODUTO", "DESCRICAO", "DESCRICAO_UNIDADE_MEDIDA"})
                grava(Q_LoteValidade, c, bruto(p.get(), c));
            // Zero adds nothing to the total, so the new row cannot push it over the item's
            // quantity before the user types the real value.
            grava(Q_LoteValidade, "QUANTIDADE", Variant(0));
            Q_LoteValidade->Post();
            // Reading the list again replaces the values filled in by hand with those from the
            // database. The cursor returns to the first row, hence the move to the last.
            AbreLotes();
            Q_LoteValidade->Last();
            if (DBGrid2->CanFocus())
                DBGrid2->SetFocus();
        }
    }
    // 5.
    if (!Q_LoteValidade->IsEmpty()) {
        // Runs even when no product was chosen, as long as the list has rows; the quantity is the
        // value a new batch still lacks.
        viewLote->SetFocusedColumn(viewLote->GetColumnByFieldName(QStringLiteral("QUANTIDADE")));
        if (DBGrid2->CanFocus())
            DBGrid2->SetFocus();
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_ModificaLoteClick(QObject*)
{
    // Cleared before the edit starts, so that posting this row goes through the checks on
    // quantity, expiry and manufacturer's number.
    ClickAdiciona = false;
    Q_LoteValidade->Edit();
}

// Nothing to delete on an empty list.
void TF_Nota_Entrada_Detalhe_Item_Novo::b_ExcluiLoteClick(QObject*)
{
    if (!Q_LoteValidade->Active() || Q_LoteValidade->IsEmpty())
        return;
    if (MessageDlg(QStringLiteral("Deseja excluir registro?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    // AfterDelete writes the deletion before Delete returns, so the total is reopened last and no
    // longer counts the batch.
    Q_LoteValidade->Delete();
    AbreTotalLote();
}

// The shortcut works independently of the button, so the button's state is tested here; otherwise
// Ins would add batches to a return, where the button is disabled.
void TF_Nota_Entrada_Detalhe_Item_Novo::Adiciona2Click(QObject*)
{
    if (b_AdicionaLote->Enabled())
        b_AdicionaLote->Click();
}

// As with adding, a disabled button also blocks Ctrl+Del. The confirmation is asked by the
// button's handler.
void TF_Nota_Entrada_Detalhe_Item_Novo::Exclui2Click(QObject*)
{
    if (b_ExcluiLote->Enabled())
        b_ExcluiLote->Click();
}

// Saves the row as the user moves across it. Leaving the manufacturer's number or the germination
// posts it outright. Leaving the quantity or the expiry posts only an existing row that already
// has quantity, expiry and manufacturer's number, so someone who has typed 10 and not yet a date
// is not stopped by the messages of BeforePost.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBGrid2ColExit(TcxGridColumn* coluna)
{
    TQuery* q = Q_LoteValidade;
    // 1.
    if (!coluna || !q->Active() || q->IsEmpty())
        return;
    const QString campo = coluna->FieldName();
    // 2.
    if (campo == QLatin1String("NUMERO_LOTE_FABRICA") || campo == QLatin1String("REFERENCIA2")) {
        // A row without a product cannot become a batch, so it is removed here rather than posted.
        if (texto(q, "CODIGO_PRODUTO").isEmpty()) {
            q->Delete();
            return;
        }
        // Post is called only in edit, since simply passing through the column changes nothing. It
        // may still be refused by BeforePost, which then moves the focus to the column at fault.
        if (emEdicao(q))
            q->Post();
        return;
    }
    // 3.
    if ((campo == QLatin1String("QUANTIDADE") || campo == QLatin1String("DATA_VALIDADE")) && q->State() == dsEdit
        && !texto(q, "DATA_VALIDADE").isEmpty() && !valor(q, "QUANTIDADE").Zero() && !texto(q, "NUMERO_LOTE_FABRICA").isEmpty())
        q->Post();
}

} // namespace korvel::invoices
