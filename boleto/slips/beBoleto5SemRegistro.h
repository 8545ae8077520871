#pragma once
#include "boleto/slips/beBoletoForm.h"

namespace korvel {

// The slip form of unregistered collection (bank 399), with the older captions.
class TBoletoSemRegistro : public TBoletoForm {
    Q_OBJECT
public:
    TBoletoSemRegistro();
};

} // namespace korvel
