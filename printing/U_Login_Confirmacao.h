#pragma once
// The confirmation of a user's password before an operation goes on: the name and password
// typed are checked on a connection of the dialog's own; the caller reads whether they matched
// and decides what the confirmed user may do.
#include "framework/forms/C_Filter.h"

namespace korvel {
class TDatabase;
class TQuery;
}
namespace korvel::ui {
class TEdit;
class TLabel;
}

namespace korvel::printing {

class TF_Login_Confirmacao : public framework::TFilter {
public:
    explicit TF_Login_Confirmacao(QWidget* owner = nullptr);
    ~TF_Login_Confirmacao() override;

    ui::TLabel* Image1;
    ui::TLabel* Label1;
    ui::TLabel* Label2;
    ui::TLabel* Label3;
    ui::TEdit* Usuario;
    ui::TEdit* Senha;
    TQuery* Query1;
    TDatabase* Database_Login;

    bool conectou = false;
    QString current_user;
    int codigo_user = 0;

    // The employee flag PERMITE_CLIENTE_DEV_ROMANEIO of the user in the dialog.
    bool permiteClienteDevRomaneio();

    void FormActivate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormClose(QObject* Sender, ui::TCloseAction& Action);
    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void UsuarioExit(QObject* Sender);
    void UsuarioKeyDown(QObject* Sender, ui::TKey& Key, Qt::KeyboardModifiers Shift);
    void SenhaKeyDown(QObject* Sender, ui::TKey& Key, Qt::KeyboardModifiers Shift);
    void FormKeyPress(QObject* Sender, QChar& Key);
};

extern TF_Login_Confirmacao* F_Login_Confirmacao;

} // namespace korvel::printing
