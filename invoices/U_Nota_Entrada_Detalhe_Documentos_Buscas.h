#pragma once
// The two documents dialogs of the invoice detail (the related documents and the referenced
// ones) start their entry-invoice and exit-invoice pages alike: each search field's enter and
// exit and its search button go to the dialog's handlers of the same names.
#include <QObject>

namespace korvel::invoices {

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
