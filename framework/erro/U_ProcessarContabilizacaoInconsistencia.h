#pragma once
// The accounting inconsistencies that a failed posting recorded, listed for the clerk to read and
// print.
#include "framework/forms/C_Form5.h"

namespace korvel { class TQuery; class TDataSource; }
namespace korvel::ui { class TcxGrid; class TcxGridTableView; }

namespace korvel::framework {

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* owner = nullptr);

    TQuery* Q_Inconsistencia;
    TDataSource* DS_Inconsistencia;
    ui::TcxGrid* cxGrid1;
    ui::TcxGridTableView* cxGrid1DBTableView1;
    ui::TSpeedButton* B_Imprime;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
};

} // namespace korvel::framework
