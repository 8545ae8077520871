#pragma once
// The NF-e view of the manager form, the operations the dispatchers run on the NF-e, DF-e,
// romaneio and purchase-order pages: their lists are invoices, and the invoices' routines are the
// form's own (send, resolve, status, mode, print, preview, export, e-mail, cancellation).
#include "edoc/U_eDoc_Visao.h"

namespace korvel::edoc {

class TVisaoNFe : public TVisaoEDoc {
public:
    explicit TVisaoNFe(TF_eDoc& form);
};

} // namespace korvel::edoc
