#pragma once
// The purchase-order view of the manager form: the invoices of a cattle purchase order's
// settlements, its entry point, its grid and marks, and the marked rows gathered for a flow. Its
// list is invoices: the dispatchers run the NF-e view's operations on it.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Visao.h"

namespace korvel::edoc {

class TVisaoOrdemCompra : public TVisaoEDoc {
public:
    explicit TVisaoOrdemCompra(TF_eDoc& form);

    // Builds the purchase-order grid on its page.
    void montaVisaoOrdemCompra();
    // Entry point: the invoices of a cattle purchase order's settlements, shown modally.
    void gerenciarOrdemCompra(int id_ordem_compra);
    void marcarOrdemCompra(int valor);
    void inverterOrdemCompra();
    // The marked rows of the purchase-order grid into key list 1.
    void selecionarNotasOrdemCompra();
    // A slaughter date of the order's lots is closed in the SIGSIF slaughter statement.
    bool existeApuracaoSigSifFechada(int id_ordem_compra_gado);
};

} // namespace korvel::edoc
