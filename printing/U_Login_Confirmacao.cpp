/*
 * Asks for a user name and password and checks them on a connection of the dialog's own, apart
 * from the main one. Showing the form opens Query1, through which B_OKClick reaches the main
 * connection's parameters; it lends them to Database_Login with the typed name and password put
 * in, then asks the database to confirm the pair. The outcome is left in conectou, and after a
 * match in current_user, for the caller to read once the dialog has closed. A mismatch and a check
 * that could not be made both keep the dialog open, with different messages.
 */
#include "printing/U_Login_Confirmacao.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

#include <QStyle>

namespace korvel::printing {

using namespace korvel::ui;

// The constructor does not set this pointer; the destructor clears it when it points to the form
// being destroyed.
TF_Login_Confirmacao* F_Login_Confirmacao = nullptr;

namespace txt {
const QString NaoCombinam = QStringLiteral("Senha e usuário não combinam !");
// A check that could not be made is no wrong password: the clerk is told to try again.
const QString SemConferencia = QStringLiteral("Não foi possível conferir a senha agora (servidor indisponível). Tente novamente.");
} // namespace txt

TF_Login_Confirmacao::TF_Login_Confirmacao(QWidget* owner) : TFilter(owner)
{
    setObjectName(QStringLiteral("F_Login_Confirmacao"));
    SetCaption(QStringLiteral("Login"));
    SetClientSize(330, 150);

    Image1 = new TLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(32, 32));
    Image1->SetBounds(12, 44, 40, 40);
    Label1 = new TLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->SetCaption(QStringLiteral("Digite o nome do usuário e a senha"));
    Label1->SetBounds(60, 38, 260, 18);
    Label2 = new TLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->SetCaption(QStringLiteral("Usuário"));
    Label2->SetBounds(60, 68, 60, 18);
    Usuario = new TEdit(this);
    Usuario->setObjectName(QStringLiteral("Usuario"));
    Usuario->SetBounds(124, 64, 190, 22);
    Usuario->SetCharCase(ecUpperCase);
    Label3 = new TLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->SetCaption(QStringLiteral("Senha"));
    Label3->SetBounds(60, 100, 60, 18);
    Senha = new TEdit(this);
    Senha->setObjectName(QStringLiteral("Senha"));
    Senha->SetBounds(124, 96, 190, 22);
    // The module's passwords are kept in lower case: what is typed in capitals is tried in lower case.
    Senha->SetCharCase(ecLowerCase);
    Senha->setEchoMode(QLineEdit::Password);
    setTabOrder(Usuario, Senha);

    Query1 = new TQuery(this);
    Query1->setObjectName(QStringLiteral("Query1"));
    Query1->SetDatabaseName(QStringLiteral("Data_Base"));
    // The row is not read in this class: Query1 is there so that B_OKClick can get at the main
    // connection through Query1->Database().
    Query1->SQL().Add(QStringLiteral("SELECT /*PRG #4760*/ * FROM DUAL"));
    Database_Login = new TDatabase(this);
    Database_Login->setObjectName(QStringLiteral("Database_Login"));
    // This name must differ from Data_Base: the checking query in B_OKClick uses it to run on this
    // connection rather than on the main one.
    Database_Login->SetDatabaseName(QStringLiteral("Database_Senha"));
    // The name and password come from the dialog's own fields, so the connection must not ask for
    // them.
    Database_Login->SetLoginPrompt(false);

    OnActivate = [this](QObject* s) { FormActivate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnClose = [this](QObject* s, TCloseAction& a) { FormClose(s, a); };
    OnKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject* s) { B_CancelaClick(s); };
    Usuario->OnExit = [this](QObject* s) { UsuarioExit(s); };
    Usuario->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers m) { UsuarioKeyDown(s, k, m); };
    Senha->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers m) { SenhaKeyDown(s, k, m); };
}

TF_Login_Confirmacao::~TF_Login_Confirmacao()
{
    // Destroying another instance must leave the pointer to the current one alone.
    if (F_Login_Confirmacao == this)
        F_Login_Confirmacao = nullptr;
}

// Replaces whatever the name field holds with the user that RetornaUsuario gives, on every
// activation of the form.
void TF_Login_Confirmacao::FormActivate(QObject*)
{
    QString usuario;
    U_Rotinas_BD::RetornaUsuario(usuario);
    Usuario->SetText(usuario);
}

void TF_Login_Confirmacao::FormShow(QObject*) { Query1->Open(); }

// The dialog's connection ends with the dialog whatever the result; conectou and current_user stay
// readable.
void TF_Login_Confirmacao::FormClose(QObject*, TCloseAction&) { Database_Login->Close(); }

void TF_Login_Confirmacao::UsuarioExit(QObject*) { Usuario->SetText(Usuario->Text().toUpper()); }

// Enter does not move the focus here.
void TF_Login_Confirmacao::FormKeyPress(QObject*, QChar&) {}

void TF_Login_Confirmacao::UsuarioKeyDown(QObject*, TKey& Key, Qt::KeyboardModifiers)
{
    if (Key == VK_ESCAPE)
        B_Cancela->Click();
}

// Enter confirms from the password field only; the name field's handler reacts to Escape alone.
void TF_Login_Confirmacao::SenhaKeyDown(QObject*, TKey& Key, Qt::KeyboardModifiers)
{
    if (Key == VK_RETURN)
        B_OK->Click();
    else if (Key == VK_ESCAPE)
        B_Cancela->Click();
}

// Starts from SemResposta, so only an answer from the database can turn the result into a match or
// a mismatch.
void TF_Login_Confirmacao::B_OKClick(QObject*)
{
    enum { Confere, NaoConfere, SemResposta } resultado = SemResposta;
    try {
        if (!Query1->Active())
            Query1->Open();
        // Closed before the parameters change, so that Open below makes a new connection with what
        // is typed now.
        Database_Login->Close();
        const TStrings& principal = Query1->Database()->Params();
        // The whole set comes first and the name and password after it; the other way round, the
        // main connection's user would overwrite the typed one.
        Database_Login->SetParams(principal);
        Database_Login->Params().SetValues(QStringLiteral("SERVER NAME"), principal.Values(QStringLiteral("SERVER NAME")));
        Database_Login->Params().SetValues(QStringLiteral("USER NAME"), Usuario->Text());
        Database_Login->Params().SetValues(QStringLiteral("PASSWORD"), Senha->Text());
        Database_Login->Open();
        // The database's log-in check: the user exists and the password is that user's.
        TQuery confere;
        confere.SetDatabaseName(Database_Login->DatabaseName());
        confere.SQL().Add(QStringLiteral("SELECT /*PRG #4760*/ KORVEL.PKG_SEGURANCA.VERIFICA_CREDENCIAL(:USUARIO, :SENHA) CONFERE FROM DUAL"));
        confere.ParamByName(QStringLiteral("USUARIO"))->SetAsString(Usuario->Text());
        confere.ParamByName(QStringLiteral("SENHA"))->SetAsString(Senha->Text());
        confere.Open();
        // Only 1 is a match: an answer of 0 or 2 gives NaoConfere.
        resultado = confere.FieldByName(QStringLiteral("CONFERE"))->AsInteger() == 1 ? Confere : NaoConfere;
        confere.Close();
    } catch (const std::exception&) {
        // Not redundant: if the answer was 1 and confere.Close() then throws, resultado already
        // holds Confere and has to be taken back.
        resultado = SemResposta;
    }
    if (resultado == Confere) {
        current_user = Usuario->Text();
        conectou = true;
        Close();
        return;
    }
    // Only a confirmed user keeps the connection open.
    try {
        // A failure to close is swallowed so that the message below still appears.
        Database_Login->Close();
    } catch (...) {
    }
    conectou = false;
    MessageDlg(resultado == NaoConfere ? txt::NaoCombinam : txt::SemConferencia, mtError, {mbOK});
    if (Senha->CanFocus())
        Senha->SetFocus();
}

void TF_Login_Confirmacao::B_CancelaClick(QObject*)
{
    conectou = false;
    Close();
}

// Looks up the name now in the Usuario field, on the main connection, and consults neither
// conectou nor current_user. No matching employee, a null flag or a value other than 1 all give
// false; the row test comes first so that no field is read from an empty result.
bool TF_Login_Confirmacao::permiteClienteDevRomaneio()
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT PERMITE_CLIENTE_DEV_ROMANEIO"));
    q.SQL().Add(QStringLiteral("  FROM KORVEL_RH.FUNCIONARIO"));
    q.SQL().Add(QStringLiteral(" WHERE USERNAME = :USUARIO"));
    q.ParamByName(QStringLiteral("USUARIO"))->SetAsString(Usuario->Text());
    q.Open();
    return !q.IsEmpty() && !q.Fields(0)->IsNull() && q.Fields(0)->AsInteger() == 1;
}

} // namespace korvel::printing
