#pragma once
// The exception window: every exception that escapes a handler of a module window ends here. The
// database turns the raw message into a text for the user; the raw one is kept for support.
#include "platform/ui/forms.h"

#include <QString>
#include <exception>

class QLabel;
namespace korvel::ui { class TMemo; class TSpeedButton; class TPopupMenu; class TMenuItem; }

namespace korvel::framework {

class TF_Erro : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_Erro(QWidget* owner = nullptr);

    ui::TMemo* Memo1;
    ui::TSpeedButton* SpeedButton1;
    ui::TPopupMenu* PopupMenu1;
    ui::TMenuItem* Copiarinformaestcnicas1;
    ui::TMenuItem* Fechar1;
    QLabel* Image1;
    QLabel* Image2;

    // The raw message of the last exception shown.
    QString sMensagemTecnica;

    // The application's exception handler.
    void Translate(QObject* Sender, const std::exception& E);
    void SpeedButton1Click(QObject* Sender);
    void Copiarinformaestcnicas1Click(QObject* Sender);
};

extern TF_Erro* F_Erro;

} // namespace korvel::framework
