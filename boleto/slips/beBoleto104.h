#pragma once
#include "boleto/slips/beBoletoForm.h"

namespace korvel {

// The slip form of bank 104.
class TBoleto104 : public TBoletoForm {
    Q_OBJECT
public:
    TBoleto104();
};

} // namespace korvel
