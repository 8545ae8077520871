#pragma once
// The accounting inconsistencies that a failed posting recorded, listed for the clerk to read and
// print.
#include "framework/forms/C_Form5.h"

namespace korvel { class TQuery; class TDataSource; }
namespace korvel::ui { class TcxGrid; class TcxGridDBTableView; }
namespace korvel::report { class TppReport; class TQRLabel; }

namespace korvel::framework {

class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget* owner = nullptr);

    TQuery* Q_Inconsistencia;
    TDataSource* DS_Inconsistencia;
    ui::TcxGrid* cxGrid1;
    ui::TcxGridDBTableView* cxGrid1DBTableView1;
    ui::TSpeedButton* B_Imprime;
    // The printed list: A4 portrait, one line per inconsistency with its whole description.
    report::TppReport* Relatorio;
    report::TQRLabel* pplbEmpresa;
    report::TQRLabel* pplbPeriodo;

    QString sEmpresaContabil;
    QString sPeriodoContabil;

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void B_ImprimeClick(QObject* Sender);
    void RelatorioBeforePrint(QObject* Sender);

private:
    void buildRelatorio();
};

} // namespace korvel::framework
