#pragma once
// TF_eDocSetaChaveNFSe, "Informe Chave NFSe": after an NFS-e was sent, the clerk types the
// verification key the city hall's portal shows, and the dialog writes it, as an authorisation,
// into the outside manager's own NFS-e table ("TspdNFSe"). That database is reached through the
// workstation's ODBC data source "EdocNFSe".
#include "framework/forms/C_Filter.h"

namespace korvel::odbc {
class TOdbcConnection;
}

namespace korvel::ui {
class TEdit;
class TLabel;
}

namespace korvel::edoc {

class TF_eDocSetaChaveNFSe : public framework::TFilter {
    Q_OBJECT
public:
    explicit TF_eDocSetaChaveNFSe(QWidget* owner = nullptr);
    ~TF_eDocSetaChaveNFSe() override;

    ui::TLabel* Label3;
    ui::TEdit* edNFSe;
    ui::TLabel* Label1;
    ui::TEdit* edChave;
    ui::TLabel* Label2;
    odbc::TOdbcConnection* Database1;
    // The update of the RPS's row, its values bound in order.
    QString Q_SetaChave;

    void B_OKClick(QObject* Sender);
};

} // namespace korvel::edoc
