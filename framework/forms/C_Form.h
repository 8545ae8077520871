#pragma once
// The single form of the older generation: a close button, Esc to close and Enter to move
// from field to field.
#include "framework/forms/C_Global_Form.h"
#include "platform/ui/menus.h"

namespace korvel::framework {

class TF_Single_Form : public TF_Global_Form {
    Q_OBJECT
public:
    explicit TF_Single_Form(QWidget* owner = nullptr);

    ui::TSpeedButton* B_Sair;
    ui::TPopupMenu* PopupMenu3;
    ui::TMenuItem* Sair1;

    void B_SairClick(QObject* Sender);
    void Sair1Click(QObject* Sender);
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);
};

} // namespace korvel::framework
