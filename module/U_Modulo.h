#pragma once
// The module's entry: start-up when the library loads, attaching to the host's database session,
// opening the incoming-invoice browse form, and shutting down before the host unloads it.
#include <QObject>
#include <QString>

class QWidget;

namespace korvel::ui { class TForm; }

namespace U_Modulo {

// The module's own application object: owner of the module-wide forms and data module, and of
// the hidden window the module's windows belong to.
class TModuleApplication : public QObject {
    Q_OBJECT
public:
    TModuleApplication();
    ~TModuleApplication() override;
    // Creates the hidden application window (once).
    void CreateHandle();
    QWidget* Handle() const { return handle_; }

private:
    QWidget* handle_ = nullptr;
};

TModuleApplication* Application();

// The library's start-up block; runs once when the library is loaded.
void InicializaModulo();
// Releases the module-wide singletons, before the host unloads the library.
void LibExit();
// Attaches the module to the host's database session handle.
void DBSync(void* handle);
// Creates the incoming-invoice browse form and opens it, modal or modeless.
void Ex_F_Nota_Entrada_Novo(bool modal);
// The electronic-document manager on the invoices of a cattle purchase order, and on the
// invoices of the romaneios the caller put in key list 14 of KORVEL.CLAUSULA_IN on the attached
// session; each shows the manager modally and releases it when the clerk closes it.
void gerenciarOrdemCompra(int id_ordem_compra);
void gerenciarRomaneio();
// Releases what the application object still owns, when the library is unloaded.
void FinalizaModulo();

// The session parameters the host left in KORVEL.KORVEL_SESSION, as name=value lines; the rows
// read are deleted.
void LeParametrosSessaoBDE(QString& parametros);

// Shows an already created browse form; modal, it is refused when the server's and the
// workstation's clocks differ by more than 0.125 day, and released afterwards.
void AbreNotaEntrada(korvel::ui::TForm* form, bool modal);

// The exact warning of the clock check.
inline const char* kMensagemDataHora = "Data/hora do servidor é muito diferente do computador local.";

} // namespace U_Modulo
