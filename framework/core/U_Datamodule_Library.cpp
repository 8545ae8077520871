/*
 * Configures the shared Oracle connection, the language dispatcher and the grid localizer, and
 * prepares the database session once connected. The constructor only sets the connection's
 * properties; the session work sits in the AfterConnect handler, which enables the role, sets the
 * NLS parameters and then the company. Statements find the connection by the name Data_Base, so
 * that name must stay the same everywhere.
 */
#include "framework/core/U_Datamodule_Library.h"

#include "platform/core/settings.h"
#include "platform/core/variant.h"
#include "platform/data/database.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/lang/silang.h"
#include "platform/localizer/cxlocalizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <memory>

namespace U_Datamodule_Library {

TDataModule_Library* DataModule_Library = nullptr;

QString RolePassword()
{
    const QString senha = korvel::RequiredInstallationSetting(QStringLiteral("ROLE_PASSWORD"));
    // The statement carries the password as a word of its text: anything but letters and digits
    // would change the statement, and the message must not repeat what was set.
    for (const QChar c : senha)
        if (c.unicode() > 127 || !c.isLetterOrNumber())
            throw korvel::Exception(QStringLiteral(
                "A configuração ROLE_PASSWORD da instalação só pode ter letras e dígitos; corrija-a."));
    return senha;
}

// The password is part of the statement's text, so an error that quotes the statement would carry
// it. Each handler below therefore rebuilds the error with the password masked.
void SetRole(const QString& databaseName)
{
    const QString senha = RolePassword();
    korvel::TQuery q(nullptr);
    q.SetDatabaseName(databaseName);
    q.SQL().Add(QStringLiteral("SET ROLE KORVEL_USER IDENTIFIED BY ") + senha);
    // Case is ignored because a message may repeat the statement in other letters: with the
    // password abc, "BY ABC" becomes "BY ***".
    auto semSenha = [&](const char* text) {
        return QString::fromUtf8(text).replace(senha, QStringLiteral("***"), Qt::CaseInsensitive);
    };
    // The kinds of error are rebuilt one by one, the most specific first, so that the caller still
    // receives the same kind and, for an engine error, its native code.
    try {
        q.ExecSQL();
    } catch (const korvel::EDBEngineError& e) {
        throw korvel::EDBEngineError(e.NativeError(), semSenha(e.what()));
    } catch (const korvel::EDatabaseError& e) {
        throw korvel::EDatabaseError(semSenha(e.what()));
    } catch (const korvel::Exception& e) {
        throw korvel::Exception(semSenha(e.what()));
    }
}

TDataModule_Library::TDataModule_Library(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("DataModule_Library"));

    Database1 = new korvel::TDatabase(this);
    Database1->setObjectName(QStringLiteral("Database1"));
    Database1->SetDatabaseName(QStringLiteral("Data_Base"));
    Database1->SetDriverName(QStringLiteral("ORACLE"));
    Database1->SetLoginPrompt(false);
    Database1->SetSessionName(QStringLiteral("Default"));
    // Design values: the embedded installation's database and user; DBSync replaces the whole list.
    Database1->Params().SetText(QStringLiteral("SERVER NAME=%1\nUSER NAME=KORVEL\nDEFAULT COMPANY=1")
                                    .arg(korvel::InstallationSetting(QStringLiteral("DATABASE"), QStringLiteral(":memory:"))));
    Database1->AfterConnect = [this](korvel::TDatabase* sender) { Database1AfterConnect(sender); };

    siLangDispatcher_Main = new korvel::lang::TsiLangDispatcher(this);
    siLangDispatcher_Main->setObjectName(QStringLiteral("siLangDispatcher_Main"));
    siLangDispatcher_Main->SetLangNames({QStringLiteral("Portuguese"), QStringLiteral("Spanish"), QStringLiteral("English")});
    siLangDispatcher_Main->SetActiveLanguage(1);

    cxLocalizer = new korvel::localizer::TcxLocalizer(this);
    cxLocalizer->setObjectName(QStringLiteral("cxLocalizer"));

    // Comes last because it uses cxLocalizer, which must exist by then.
    DataModuleCreate(this);
}

TDataModule_Library::~TDataModule_Library() = default;

void TDataModule_Library::DataModuleCreate(QObject*)
{
    // The host's executable, not this library: the file is installed beside the host.
    const QString path = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("traducaodevexpress.ini"));
    // Without the file the localizer stays inactive and construction goes on.
    if (!QFileInfo::exists(path))
        return;
    cxLocalizer->LoadFromFile(path);
    cxLocalizer->SetLanguageIndex(1);
    cxLocalizer->SetActive(true);
}

void TDataModule_Library::Database1AfterConnect(korvel::TDatabase*)
{
    auto q = std::make_unique<korvel::TQuery>(nullptr);
    q->SetDatabaseName(QStringLiteral("Data_Base"));

    // The role comes before the package calls so that they run with it enabled. An error in one
    // step leaves the handler and skips the later ones.
    SetRole(QStringLiteral("Data_Base"));

    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("BEGIN KORVEL.SET_NLS_PARAMETERS; END;"));
    q->ExecSQL();

    double empresa = 1;
    // Text that is not a number gives company 1; the variable is set again so that the result does
    // not depend on what a failed conversion leaves in it.
    if (!korvel::TryStrToFloat(Database1->Params().Values(QStringLiteral("DEFAULT COMPANY")), empresa))
        empresa = 1;
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(:empresa); END;"));
    q->ParamByName(QStringLiteral("empresa"))->SetAsFloat(empresa);
    q->ExecSQL();
}

// Makes the same package call as the connect handler. When Database1 connects again by itself,
// that handler puts DEFAULT COMPANY back.
void TDataModule_Library::SetEmpresa(double empresa)
{
    auto q = std::make_unique<korvel::TQuery>(nullptr);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().Add(QStringLiteral("BEGIN KORVEL.PKG_KORVEL.SET_EMPRESA(:empresa); END;"));
    q->ParamByName(QStringLiteral("empresa"))->SetAsFloat(empresa);
    q->ExecSQL();
}

} // namespace U_Datamodule_Library
