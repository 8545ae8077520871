#pragma once
#include "boleto/slips/beBoletoForm.h"

namespace korvel {

// The slip form of bank 021.
class TBoleto021 : public TBoletoForm {
    Q_OBJECT
public:
    TBoleto021();
};

} // namespace korvel
