#pragma once
// The recipient-manifestation dialog and the manifestation history of one access key, the two
// small windows that the browse form opens from its import tab and its lists.
#include "platform/ui/forms.h"

namespace korvel {
class TDataSource;
class TQuery;
}
namespace korvel::ui {
class TButton;
class TComboBox;
class TcxDateEdit;
class TcxGrid;
class TcxGridDBTableView;
class TDBMemo;
class TEdit;
class TMemo;
}

namespace korvel::invoices {

class TF_Notas_Destinadas_Mde : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_Notas_Destinadas_Mde(QWidget* owner = nullptr);

    ui::TMemo* Memo1;        // the access keys, one a line
    ui::TcxDateEdit* cxDataEvento;
    ui::TEdit* edFuso;
    ui::TComboBox* ComboBox1;
    ui::TMemo* Memo2;        // the justification
    ui::TButton* B_Envia;
    ui::TButton* B_Cancela;

    void FormCreate(QObject* Sender);
};

class TF_HistoricoManifesto : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_HistoricoManifesto(QWidget* owner = nullptr);

    TQuery* Q_Historico;
    TDataSource* DS_Historico;
    ui::TButton* B_Grava;
    ui::TcxGrid* grd_Historico;
    ui::TcxGridDBTableView* view_Historico;
    ui::TDBMemo* mmRetorno;
    QString sEspecie;
    QString empresa;

    void B_GravaClick(QObject* Sender);
};

} // namespace korvel::invoices
