#pragma once
// The export dialog: a format (spreadsheet or PDF) and a path, saved through the export routines
// of a hidden print form.
#include "framework/bases/C_Consult_Form5.h"

namespace korvel {
class TQuery;
}
namespace korvel::report {
class TppReport;
}

namespace korvel::framework {

class TF_RelatorioExportar : public TF_Consult_Form5 {
    Q_OBJECT
public:
    explicit TF_RelatorioExportar(QWidget* owner = nullptr);

    ui::TLabel* Label_Formato;
    ui::TComboBox* cxComboFormaExportar;
    ui::TLabel* Label_Caminho;
    ui::TEdit* caminho;
    ui::TButton* b_arquivo;

    // Set by the opener.
    TQuery* Q_Registro = nullptr;
    report::TppReport* ppRelatorio = nullptr;
    int NumeroTotalColunas = 0;

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void b_arquivoClick(QObject* Sender);
    void B_LocalizaClick(QObject* Sender);
};

extern TF_RelatorioExportar* F_RelatorioExportar;

} // namespace korvel::framework
