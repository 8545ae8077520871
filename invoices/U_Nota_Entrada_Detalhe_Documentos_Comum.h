#pragma once
// What the two documents dialogs of the invoice detail (the related documents and the referenced
// ones) start alike: the pages of their page control, and on the entry-invoice and exit-invoice
// pages each search field's enter and exit and its search button going to the dialog's handlers of
// the same names.
#include "platform/ui/controls.h"

#include <QObject>
#include <QString>

namespace korvel::invoices {

// A control of the dialogs' pages, named and placed; a caption at the left of a field; a search button.
template <class C>
C* controleDocumentos(QWidget* pai, const char* nome, int x, int y, int w, int h)
{
    auto* c = new C(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetBounds(x, y, w, h);
    return c;
}

inline ui::TLabel* legendaDocumentos(QWidget* pai, const QString& texto, int x, int y, int w = 110)
{
    auto* l = new ui::TLabel(pai);
    l->SetCaption(texto);
    l->SetBounds(x, y + 3, w, 18);
    return l;
}

inline ui::TSpeedButton* lupaDocumentos(QWidget* pai, const char* nome, int x, int y)
{
    auto* b = controleDocumentos<ui::TSpeedButton>(pai, nome, x, y, 24, 24);
    b->SetCaption(QStringLiteral("..."));
    return b;
}

inline ui::TTabSheet* paginaDocumentos(ui::TPageControl* paginas, const char* nome, const QString& legenda)
{
    auto* t = new ui::TTabSheet(paginas);
    t->setObjectName(QString::fromLatin1(nome));
    t->SetCaption(legenda);
    return t;
}

template <class Dialogo>
void ligaBuscasNotasEntradaSaida(Dialogo* d)
{
    d->edt_fornecedor_cliente_ne->OnEnter = [d](QObject* s) { d->edt_fornecedor_cliente_neEnter(s); };
    d->edt_fornecedor_cliente_ne->OnExit = [d](QObject* s) { d->edt_fornecedor_cliente_neExit(s); };
    d->b_fornecedor_cliente_ne->OnClick = [d](QObject* s) { d->b_fornecedor_cliente_neClick(s); };
    d->edt_numero_nota_ne->OnEnter = [d](QObject* s) { d->edt_numero_nota_neEnter(s); };
    d->edt_numero_nota_ne->OnExit = [d](QObject* s) { d->edt_numero_nota_neExit(s); };
    d->b_numero_nota_ne->OnClick = [d](QObject* s) { d->b_numero_nota_neClick(s); };
    d->edt_romaneio_ns->OnEnter = [d](QObject* s) { d->edt_romaneio_nsEnter(s); };
    d->edt_romaneio_ns->OnExit = [d](QObject* s) { d->edt_romaneio_nsExit(s); };
    d->b_romaneio_ns->OnClick = [d](QObject* s) { d->b_romaneio_nsClick(s); };
    d->edt_numero_nota_ns->OnEnter = [d](QObject* s) { d->edt_numero_nota_nsEnter(s); };
    d->edt_numero_nota_ns->OnExit = [d](QObject* s) { d->edt_numero_nota_nsExit(s); };
    d->b_numero_nota_ns->OnClick = [d](QObject* s) { d->b_numero_nota_nsClick(s); };
}

} // namespace korvel::invoices
