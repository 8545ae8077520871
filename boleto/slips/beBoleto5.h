#pragma once
#include "boleto/slips/beBoletoForm.h"

namespace korvel {

// The general slip form: every bank that none of the other three forms takes.
class TBoleto : public TBoletoForm {
    Q_OBJECT
public:
    TBoleto();
};

} // namespace korvel
