/*
 * Starts and stops the module inside its host, adopts the host's database session and opens the
 * invoice and document-manager forms. InicializaModulo must run before anything uses gApplication,
 * so the entry points call it first and then create the hidden window that parents their forms.
 * DBSync attaches a session, LibExit drops the error form and data module but keeps gApplication,
 * and FinalizaModulo removes that too. After LibExit the next InicializaModulo rebuilds what was
 * dropped without repeating the one-time registrations.
 */
#include "module/U_Modulo.h"

#include "framework/core/U_Datamodule_Library.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/bases/pesquisas_globais.h"
#include "framework/erro/U_Erro.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_OrdemCompra.h"
#include "edoc/U_eDoc_Romaneio.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "integrations/WSIntegracaoSafeTrace.h"
#include "xml_import/aberturas_lista.h"
#include "boleto/beBancoClasse.h"
#include "boleto/forms/U_MensagemNossoNumeroForm.h"
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/lang/silang.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"
#include "platform/ui/services.h"

#include <QPointer>
#include <functional>
#include <QWidget>
#include <cmath>
#include <memory>

using U_Datamodule_Library::DataModule_Library;
using U_Datamodule_Library::TDataModule_Library;

namespace U_Modulo {

namespace {
// Null before the first InicializaModulo and again after FinalizaModulo; in between it marks the
// registrations as done.
TModuleApplication* gApplication = nullptr;

} // namespace

TModuleApplication::TModuleApplication()
{
    setObjectName(QStringLiteral("Application"));
}

TModuleApplication::~TModuleApplication()
{
    // The window is created without a parent, so no other widget deletes it.
    delete handle_;
}

void TModuleApplication::CreateHandle()
{
    if (handle_)
        return;
    handle_ = new QWidget();
    handle_->setObjectName(QStringLiteral("TApplication"));
    // The window can count as shown for Qt without ever appearing on the screen.
    handle_->setAttribute(Qt::WA_DontShowOnScreen);
}

TModuleApplication* Application()
{
    return gApplication;
}

void InicializaModulo()
{
    if (!gApplication) {
        // What the units register when they load: the boleto engine's bank classes, the
        // traceability service's interface, the import's forms the invoice list opens.
        korvel::RegistrarClassesBanco();
        korvel::xml_import::RegistraAberturasDaLista();
        korvel::InstalaMensagemNossoNumero();
        WSIntegracaoSafeTrace::Initialization();
        gApplication = new TModuleApplication();
    }
    // A host that detached with LibExit and attaches again without unloading the library finds
    // the forms and the data module made anew.
    if (DataModule_Library)
        return;
    // The data module comes last because its pointer marks the module as attached: if an earlier
    // step throws, the next call tries again, and the test on F_Erro avoids a second error form.
    korvel::framework::CriaPesquisasGlobais(nullptr);
    if (!korvel::framework::F_Erro)
        korvel::framework::F_Erro = new korvel::framework::TF_Erro();
    DataModule_Library = new TDataModule_Library(gApplication);
    korvel::DefaultFormatSettings().ShortDateFormat = QStringLiteral("dd/mm/yyyy");
}

void LibExit()
{
    korvel::framework::LiberaPesquisasGlobais();
    if (korvel::framework::F_Erro) {
        korvel::framework::TF_Erro* erro = korvel::framework::F_Erro;
        // The global is cleared and the handler removed before the delete, so an exception raised
        // meanwhile cannot be sent to a form that is being destroyed.
        korvel::framework::F_Erro = nullptr;
        korvel::ui::SetApplicationExceptionHandler({});
        delete erro;
    }
    if (DataModule_Library) {
        TDataModule_Library* dm = DataModule_Library;
        // Cleared first, so code run by the destructor finds no data module, and the next
        // InicializaModulo makes a new one.
        DataModule_Library = nullptr;
        delete dm;
    }
}

void FinalizaModulo()
{
    // The data module was created with gApplication, so it is taken down while that object still
    // exists.
    LibExit();
    // The multi-select search form outlives LibExit: it goes with the module's application.
    korvel::framework::LiberaPesquisaGlobal5Report();
    delete gApplication;
    gApplication = nullptr;
}

void Ex_F_Nota_Entrada_Novo(bool modal)
{
    InicializaModulo();
    gApplication->CreateHandle();
    korvel::invoices::F_Nota_Entrada_Novo =
        korvel::ui::CreateForm<korvel::invoices::TF_Nota_Entrada_Novo>(gApplication->Handle());
    AbreNotaEntrada(korvel::invoices::F_Nota_Entrada_Novo, modal);
}

namespace {

// The manager form as its callers use it: the global instance while it is shown, released after.
void AbreGerenciador(const std::function<void(korvel::edoc::TF_eDoc*)>& prepara)
{
    InicializaModulo();
    gApplication->CreateHandle();
    // The pointer turns null if the form is destroyed during the callback, and Solta then skips
    // the release.
    QPointer<korvel::edoc::TF_eDoc> form = korvel::ui::CreateForm<korvel::edoc::TF_eDoc>(gApplication->Handle());
    korvel::edoc::F_eDoc = form;
    struct Solta {
        QPointer<korvel::edoc::TF_eDoc>& f;
        ~Solta()
        {
            korvel::edoc::F_eDoc = nullptr;
            if (f)
                f->Free();
        }
    } solta{form};
    // The form is released as soon as this returns or throws, so the callback must finish all its
    // work with it.
    prepara(form);
}

} // namespace

void gerenciarOrdemCompra(int id_ordem_compra)
{
    AbreGerenciador([id_ordem_compra](korvel::edoc::TF_eDoc* f) { f->visaoOrdemCompra->gerenciarOrdemCompra(id_ordem_compra); });
}

void gerenciarRomaneio()
{
    AbreGerenciador([](korvel::edoc::TF_eDoc* f) { f->visaoRomaneio->gerenciarRomaneio(); });
}

// Turns the marked session rows into "name=value" lines, in n_value order, then deletes them: a
// row named *BDE*LANGUAGE with the value 2 becomes "LANGUAGE=2". The rows are used up, so a second
// call gets an empty text unless they are written again.
void LeParametrosSessaoBDE(QString& parametros)
{
    auto q = std::make_unique<korvel::TQuery>(nullptr);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().Add(QStringLiteral("select * from korvel.korvel_session where name like '*BDE*%' order by n_value"));
    q->Open();
    QStringList lines;
    while (!q->Eof()) {
        QString name = q->FieldByName(QStringLiteral("NAME"))->AsString();
        name.remove(QStringLiteral("*BDE*"), Qt::CaseSensitive);
        lines << name + QLatin1Char('=') + q->FieldByName(QStringLiteral("C_VALUE"))->AsString();
        q->Next();
    }
    parametros = lines.join(QLatin1Char('\n'));
    q->Close();
    q->SQL().Clear();
    q->SQL().Add(QStringLiteral("delete korvel.korvel_session where name like '*BDE*%'"));
    q->ExecSQL();
}

void DBSync(void* handle)
{
    // Only an engine session may be adopted: anything else is refused before it is used.
    if (!handle)
        throw korvel::Exception(QStringLiteral("DBSync: o handle do banco de dados é nulo."));
    InicializaModulo();
    gApplication->CreateHandle();
    korvel::ui::SetApplicationExceptionHandler([](QObject* sender, const std::exception& e) {
        if (korvel::framework::F_Erro)
            korvel::framework::F_Erro->Translate(sender, e);
    });
    korvel::TDatabase* db = DataModule_Library->Database1;
    // Open datasets and the old connection are closed before another handle takes their place.
    db->CloseDataSets();
    db->Close();
    // The parameters are stored in the session itself, so the handle is set once to read them,
    // taken out while Params is replaced, and set again with the new parameters in place.
    db->SetHandle(handle);
    QString parametros;
    LeParametrosSessaoBDE(parametros);
    db->SetHandle(nullptr);
    db->Params().SetText(parametros);
    db->SetHandle(handle);
    bool ok = false;
    // A missing or non-numeric LANGUAGE fails the conversion and falls back to language 1.
    int language = db->Params().Values(QStringLiteral("LANGUAGE")).toInt(&ok);
    if (!ok)
        language = 1;
    DataModule_Library->siLangDispatcher_Main->SetActiveLanguage(language);
}

void AbreNotaEntrada(korvel::ui::TForm* form, bool modal)
{
    // Shown without waiting: this path neither compares the clocks nor frees the form.
    if (!modal) {
        form->Show();
        return;
    }
    // The form may be destroyed while it is shown, and the guard then prevents a second release.
    QPointer<korvel::ui::TForm> guard(form);
    const korvel::TDateTime servidor = U_Rotinas_BD::RetornaDataServidor();
    const korvel::TDateTime local = korvel::ui::Now();
    // Compared in whole milliseconds: exactly 0.125 day apart still passes, a second more is refused.
    const qint64 diferenca = qint64(std::llround((servidor - local) * 86400000.0));
    // The limit is three hours either way, 3 x 3600000 ms. When it is exceeded the form is never
    // shown, but it is still freed below.
    if (diferenca > 10800000 || diferenca < -10800000)
        korvel::ui::MessageDlg(QString::fromUtf8(kMensagemDataHora), korvel::ui::mtWarning, {korvel::ui::mbOK});
    else
        form->ShowModal();
    // Freed through the form, so that its destroy handler runs.
    if (guard)
        guard->Free();
}

} // namespace U_Modulo
