#pragma once
// The romaneio view of the manager form: the invoices of the romaneios handed over in key list 14,
// their consults and grid, the entry point, the marks, a romaneio's checks when its row changes and
// the grid's export. Its list is invoices: the dispatchers run the NF-e view's operations on it.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Visao.h"

namespace korvel::edoc {

class TVisaoRomaneio : public TVisaoEDoc {
public:
    explicit TVisaoRomaneio(TF_eDoc& form);

    // The romaneio's invoices and the retained ICMS-ST control they are checked against.
    void montaConsultasRomaneio();
    // The romaneio grid on its page and the export button.
    void montaVisaoRomaneio();
    // Entry point: the invoices of the romaneios the caller put in key list 14 (cleared when the
    // view closes), shown modally.
    void gerenciarRomaneio();
    void marcarRomaneio(int valor);
    // The marked rows into key list 1, the marked re-delivery rows counted.
    void selecionarNotasRomaneio();
    // The romaneio tab's setup when it becomes the active page.
    void configurarAbaRomaneio();
    int V_QtdeReentradaSelecionado = 0;
    void inverterRomaneio();
    void btnExportaRomaneioExcelClick(QObject* Sender);
    void habilitaEdoc_Nfe_Cte(int sequencial_romaneio);
    void selecionarRomaneio(int sequencial_romaneio);
    void Q_RomaneioAfterScroll(TQuery* q);
    void Q_VerificaControleBeforeOpen(TQuery* q);
};

} // namespace korvel::edoc
