#pragma once
// The purchase-order and romaneio views of the manager form: the cattle purchase order's invoices
// and the invoices of the romaneios handed over in key list 14, their entry points, the marking
// buttons on their grids, a romaneio's checks when its row changes and the romaneio grid's export.
// Their lists are invoices: the dispatchers run the NF-e view's operations on them.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"

namespace korvel::edoc {

class TVisaoOrdemCompraRomaneio : public TVisaoNFe {
public:
    explicit TVisaoOrdemCompraRomaneio(TF_eDoc& form);

    // Builds the purchase-order grid on its page.
    void montaVisaoOrdemCompra();
    void habilitaEdoc_Nfe_Cte(int sequencial_romaneio);
    void selecionarRomaneio(int sequencial_romaneio);
    void Q_RomaneioAfterScroll(TQuery* q);
    void Q_VerificaControleBeforeOpen(TQuery* q);
    // Entry points: the invoices of a cattle purchase order's settlements, and those of the
    // romaneios the caller put in key list 14 (cleared when the view closes).
    void gerenciarOrdemCompra(int id_ordem_compra);
    void gerenciarRomaneio();
    void marcarOrdemCompra(int valor);
    void marcarRomaneio(int valor);
    void inverterOrdemCompra();
    void inverterRomaneio();
    // The marked rows of the purchase-order grid into key list 1.
    void selecionarNotasOrdemCompra();
    void btnExportaRomaneioExcelClick(QObject* Sender);
    // A slaughter date of the order's lots is closed in the SIGSIF slaughter statement.
    bool existeApuracaoSigSifFechada(int id_ordem_compra_gado);
};

} // namespace korvel::edoc
