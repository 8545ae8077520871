#pragma once
// How the item editor's pages lay out their controls: a named control at its place, a caption
// over its edit, a search button beside its edit, a page of a page control, a query on the
// shared connection, a grid view over a data source and its columns, a statement run at once.
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/cxgrid_db.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"

namespace korvel::invoices::item::tela {

using namespace korvel::ui;

template <class C>
C* cria(QWidget* pai, const char* nome, int x, int y, int w, int h)
{
    auto* c = new C(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetBounds(x, y, w, h);
    return c;
}

inline TLabel* rotulo(QWidget* pai, const QString& texto, int x, int y, int w = 120)
{
    auto* l = new TLabel(pai);
    l->SetCaption(texto);
    l->SetBounds(x, y, w, 15);
    return l;
}

// A caption over its edit, as the editor's panels show them.
inline TDBEdit* campo(QWidget* pai, const char* nome, const char* coluna, const QString& legenda, int x, int y, int w)
{
    if (!legenda.isEmpty())
        rotulo(pai, legenda, x, y, w + 40);
    auto* e = cria<TDBEdit>(pai, nome, x, y + 15, w, 21);
    e->SetDataField(QString::fromLatin1(coluna));
    return e;
}

inline TDBCheckBox* caixa(QWidget* pai, const char* nome, const char* coluna, const QString& legenda, int x, int y, int w)
{
    auto* c = cria<TDBCheckBox>(pai, nome, x, y, w, 17);
    c->SetCaption(legenda);
    c->SetDataField(QString::fromLatin1(coluna));
    c->SetValueChecked(QStringLiteral("1"));
    c->SetValueUnchecked(QStringLiteral("0"));
    return c;
}

inline TSpeedButton* pesquisa(QWidget* pai, const char* nome, TControl* ao, const QString& dica)
{
    auto* b = cria<TSpeedButton>(pai, nome, ao->Left() + ao->Width() + 2, ao->Top(), 23, 21);
    b->SetCaption(QStringLiteral("..."));
    b->SetHint(dica);
    return b;
}

inline TDBText* texto(QWidget* pai, const char* nome, const char* coluna, int x, int y, int w)
{
    auto* t = cria<TDBText>(pai, nome, x, y, w, 17);
    t->SetDataField(QString::fromLatin1(coluna));
    return t;
}

inline TTabSheet* pagina(TPageControl* pai, const char* nome, const QString& legenda)
{
    auto* t = new TTabSheet(pai);
    t->setObjectName(QString::fromLatin1(nome));
    t->SetCaption(legenda);
    return t;
}

inline TQuery* consulta(QObject* dono, const char* nome, const QString& sql)
{
    auto* q = new TQuery(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().Add(sql);
    return q;
}

inline void somenteLeitura(TDBEdit* e)
{
    e->SetReadOnly(true);
    e->SetTabStop(false);
    e->SetColor(clMenu());
}

inline TcxGridColumn* coluna(TcxGridDBTableView* v, const char* campo, const QString& titulo, int largura, bool editavel)
{
    TcxGridColumn* c = v->CreateColumn(QString::fromLatin1(campo));
    c->SetFieldName(QString::fromLatin1(campo));
    c->SetCaption(titulo);
    c->SetWidth(largura);
    c->SetEditing(editavel);
    return c;
}

inline TcxGridDBTableView* grade(QWidget* pai, const char* nome, const char* vista, TDataSource* fonte, int x, int y, int w, int h,
                                 TcxGrid*& controle)
{
    controle = cria<TcxGrid>(pai, nome, x, y, w, h);
    auto* v = new TcxGridDBTableView(controle, QString::fromLatin1(vista));
    v->DataController()->SetDataSource(fonte);
    controle->SetView(v);
    return v;
}

inline TDataSource* fonte(QObject* dono, const char* nome, TDataSet* ds)
{
    auto* f = new TDataSource(dono);
    f->setObjectName(QString::fromLatin1(nome));
    f->SetDataSet(ds);
    return f;
}

inline void executa(const QString& sql, const detalhe::Valores& valores)
{
    auto q = detalhe::consulta({sql}, valores);
    q->ExecSQL();
}

// What a page writes at once (its rows, the instalments, the item saved for them) stays: it is
// committed by itself, so a later failed save of the item, which rolls back the connection's
// work, cannot take it away. Only the pages' own actions call it, never a save in progress.
inline void confirmaJa()
{
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    if (db && db->InTransaction())
        db->Commit();
}

// A cached-updates grid of a page: the row posted or deleted is written and committed at once.
inline void gravaJa(TDataSet* ds)
{
    auto* q = static_cast<TQuery*>(ds);
    q->ApplyUpdates();
    q->CommitUpdates();
    confirmaJa();
}

// A box the user clicked: its field takes the box's state at once, before the click handler
// writes other fields (a change of the row reloads the row's controls from the row).
inline void gravaCaixa(TDBCheckBox* c, TDataSet* ds)
{
    TField* f = ds ? ds->FindField(c->DataField()) : nullptr;
    if (!f || !detalhe::emEdicao(ds))
        return;
    const QString v = c->Checked() ? c->ValueChecked() : c->ValueUnchecked();
    if (f->AsString() != v)
        f->SetText(v);
}

} // namespace korvel::invoices::item::tela
