#pragma once
// The warning that an account's our-number range has run out or is about to.
#include "framework/forms/C_Form5.h"
#include "platform/core/variant.h"

namespace korvel::ui { class TLabel; }

namespace korvel {

class TF_MensagemNossoNumero : public framework::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_MensagemNossoNumero(QWidget* owner = nullptr);

    ui::TLabel* lblMensagem;
    ui::TLabel* Label1;
    // The bank account concerned, written by the caller; the form itself does not read it.
    Variant SeqNumeroConta;
};

// Makes the next-our-number routine's warning show this form (module start-up calls it).
void InstalaMensagemNossoNumero();

} // namespace korvel
