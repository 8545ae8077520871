/*
 * Edits one import addition of an invoice item through controls bound to the item editor's
 * DS_Adicao. The constructor sets only field names and handlers; the data source is attached in
 * FormShow, so the item editor has to exist by then. A manufacturer code reaches the row by typing
 * or by the search button, and both ways end in DBEdtCodFabricanteExit, which looks the code up
 * and fills the name and entity id. That lookup works only while MainTable is being edited or
 * inserted.
 */
#include "invoices/U_NotaEntradaDetalheItemAdicao_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"

#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;

TF_NotaEntradaDetalheItemAdicao_Novo* F_NotaEntradaDetalheItemAdicao_Novo = nullptr;

TF_NotaEntradaDetalheItemAdicao_Novo::TF_NotaEntradaDetalheItemAdicao_Novo(QWidget* owner) : TF_DetailGrid5(owner)
{
    setObjectName(QStringLiteral("F_NotaEntradaDetalheItemAdicao_Novo"));
    SetCaption(QStringLiteral("Adição"));
    SetClientSize(520, 150);
    auto* corpo = new TPanel(this);
    corpo->setObjectName(QStringLiteral("Panel1"));
    corpo->SetBevelOuter(bvNone);
    corpo->SetAlign(alClient);
    // The 4 pixels added to y bring the 18-high caption level with the 24-high edit on the same
    // row: row 42 gives a label at 46, the same top as DBTxtFabricante.
    auto rotulo = [corpo](const QString& t, int y) {
        auto* l = new TLabel(corpo);
        l->SetCaption(t);
        l->SetBounds(8, y + 4, 90, 18);
    };
    // Names the dataset field but leaves the data source unset, so an edit made here shows nothing
    // until FormShow attaches one; an added edit must join the list there too.
    auto edita = [corpo](const char* nome, const char* campo, int x, int y, int w) {
        auto* e = new TDBEdit(corpo);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetDataField(QString::fromLatin1(campo));
        e->SetBounds(x, y, w, 24);
        return e;
    };
    rotulo(QStringLiteral("Adição"), 12);
    DBEdtNumeroAdicao = edita("DBEdtNumeroAdicao", "NUMERO_ADICAO", 100, 12, 80);
    rotulo(QStringLiteral("Fabricante"), 42);
    DBEdtCodFabricante = edita("DBEdtCodFabricante", "CODIGO_FORNECEDOR", 100, 42, 80);
    B_CodFabricante = new TSpeedButton(corpo);
    B_CodFabricante->setObjectName(QStringLiteral("B_CodFabricante"));
    B_CodFabricante->SetCaption(QStringLiteral("..."));
    B_CodFabricante->SetBounds(182, 42, 24, 24);
    DBTxtFabricante = new TDBText(corpo);
    DBTxtFabricante->setObjectName(QStringLiteral("DBTxtFabricante"));
    DBTxtFabricante->SetDataField(QStringLiteral("RAZAO_SOCIAL_FABRICANTE"));
    DBTxtFabricante->SetBounds(210, 46, 300, 18);
    rotulo(QStringLiteral("Desconto"), 72);
    DBEdtDesconto = edita("DBEdtDesconto", "DESCONTO", 100, 72, 110);

    OnShow = [this](QObject* s) { FormShow(s); };
    B_CodFabricante->OnClick = [this](QObject* s) { B_CodFabricanteClick(s); };
    DBEdtCodFabricante->OnExit = [this](QObject* s) { DBEdtCodFabricanteExit(s); };
    DBEdtCodFabricante->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers m) { DBEdtCodFabricanteKeyDown(s, k, m); };
}

TF_NotaEntradaDetalheItemAdicao_Novo::~TF_NotaEntradaDetalheItemAdicao_Novo()
{
    // Clears the global only when it points to this instance, so destroying a second form leaves
    // the pointer to the first intact.
    if (F_NotaEntradaDetalheItemAdicao_Novo == this)
        F_NotaEntradaDetalheItemAdicao_Novo = nullptr;
}

void TF_NotaEntradaDetalheItemAdicao_Novo::FormShow(QObject* Sender)
{
    // Binding is repeated at each showing, because the item editor and its data source may differ
    // from the previous one. Without an item editor the controls keep whatever source they had.
    if (F_Nota_Entrada_Detalhe_Item_Novo) {
        TDataSource* fonte = F_Nota_Entrada_Detalhe_Item_Novo->DS_Adicao;
        for (TDBEdit* e : {DBEdtNumeroAdicao, DBEdtCodFabricante, DBEdtDesconto})
            e->SetDataSource(fonte);
        DBTxtFabricante->SetDataSource(fonte);
    }
    FirstTabField = DBEdtNumeroAdicao;
    TF_DetailGrid5::FormShow(Sender);
}

void TF_NotaEntradaDetalheItemAdicao_Novo::B_CodFabricanteClick(QObject*)
{
    if (DBEdtCodFabricante->CanFocus())
        DBEdtCodFabricante->SetFocus();
    const Variant r = detalhe::pesquisaGlobal2(QStringLiteral("SELECT /*PRG #1757*/ codigo_fornecedor \"Código\", razao_social \"Razão Social\", "
                                                              "cgc \"CGC\", nome_fantasia \"Fantasia\" FROM KORVEL_MAT.FORNECEDOR "
                                                              "WHERE SITUACAO = 'A' ORDER BY razao_social"),
                                               1, 1, 2);
    // A null result means nothing was chosen, so the row is not put into edit state for it.
    if (r.IsNull() || !MainTable)
        return;
    // Edit state is needed twice: for the write below, and because DBEdtCodFabricanteExit returns
    // at once when the row is only being browsed.
    if (!detalhe::emEdicao(MainTable))
        MainTable->Edit();
    grava(MainTable, "CODIGO_FORNECEDOR", r);
    DBEdtCodFabricanteExit(B_CodFabricante);
}

// Resolves CODIGO_FORNECEDOR among suppliers with SITUACAO 'A'. The typed code stays in its own
// field, while CODIGO_FABRICANTE receives the supplier's ID_ENTIDADE, a different key.
void TF_NotaEntradaDetalheItemAdicao_Novo::DBEdtCodFabricanteExit(QObject*)
{
    if (!MainTable || !detalhe::emEdicao(MainTable))
        return;
    auto f = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ RAZAO_SOCIAL, ID_ENTIDADE FROM KORVEL_MAT.FORNECEDOR "
                                           "WHERE (codigo_fornecedor = :codigo_fornecedor) AND SITUACAO = 'A' ")},
                           {{QStringLiteral("codigo_fornecedor"), Variant(texto(MainTable, "CODIGO_FORNECEDOR"))}});
    // An unknown or inactive code clears the name and the id together, so neither keeps the
    // previous manufacturer's value; the typed code remains and no message appears.
    if (f->IsEmpty()) {
        grava(MainTable, "RAZAO_SOCIAL_FABRICANTE", Variant());
        grava(MainTable, "CODIGO_FABRICANTE", Variant());
        return;
    }
    grava(MainTable, "RAZAO_SOCIAL_FABRICANTE", bruto(f.get(), "RAZAO_SOCIAL"));
    grava(MainTable, "CODIGO_FABRICANTE", bruto(f.get(), "ID_ENTIDADE"));
}

void TF_NotaEntradaDetalheItemAdicao_Novo::DBEdtCodFabricanteKeyDown(QObject*, TKey& Key, Qt::KeyboardModifiers)
{
    // F3 goes through the button's Click, so it does nothing while the button is disabled.
    if (Key == ui::VK_F3 && B_CodFabricante->Enabled())
        B_CodFabricante->Click();
}

} // namespace korvel::invoices
