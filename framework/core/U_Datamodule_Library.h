#pragma once
// The module's one data module: the single database connection `Database1` (database name
// Data_Base) through which all of the module's SQL runs, the language dispatcher and the grid
// components' localizer.
#include <QObject>
#include <QString>

namespace korvel {
class TDatabase;
namespace lang { class TsiLangDispatcher; }
namespace localizer { class TcxLocalizer; }
} // namespace korvel

namespace U_Datamodule_Library {

class TDataModule_Library : public QObject {
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject* owner = nullptr);
    ~TDataModule_Library() override;

    korvel::TDatabase* Database1;
    korvel::lang::TsiLangDispatcher* siLangDispatcher_Main;
    korvel::localizer::TcxLocalizer* cxLocalizer;

    // Loads the grid components' translation file beside the host executable, when present.
    void DataModuleCreate(QObject* Sender);
    // Runs after Database1 has connected by itself (never after a handle was adopted).
    void Database1AfterConnect(korvel::TDatabase* Sender);
    // Makes the company the session's current company.
    void SetEmpresa(double empresa);
};

extern TDataModule_Library* DataModule_Library;

// The password of the application role, the installation's setting ROLE_PASSWORD (no default:
// its absence, or a value that is not letters and digits, raises an error that names the setting
// and never shows the value).
QString RolePassword();
// Enables the application role on the connection of that database name; a failure's message
// never carries the password.
void SetRole(const QString& databaseName);

} // namespace U_Datamodule_Library
