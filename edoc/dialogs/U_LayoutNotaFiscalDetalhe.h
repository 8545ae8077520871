#pragma once
// TF_LayoutNotaFiscalDetalhe, "Detalhes Layout Nota Fiscal": the name of one paper-invoice layout
// and the report designer opened on it, over the pipelines the manager's printing offers, so
// that a layout designed here prints there.
#include "framework/bases/C_DetailGrid5.h"

namespace korvel {
class TDataSource;
class TQuery;
}
namespace korvel::ui {
class TButton;
class TDBEdit;
class TDBText;
class TGroupBox;
}
namespace korvel::report {
class TppDesigner;
class TppReport;
}

namespace korvel::edoc {

class TF_LayoutNotaFiscalDetalhe : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    TF_LayoutNotaFiscalDetalhe(QWidget* owner, TDataSource* DS_MainTable);

    ui::TDBText* DBText1;
    ui::TDBEdit* DBEditDescricao;
    ui::TGroupBox* GroupBoxLayout;
    ui::TButton* B_AbrirArquivo;
    TQuery* Q_NotaFiscal;
    TQuery* Q_ItemNota;
    TDataSource* DS_NotaFiscal;
    TDataSource* DS_ItemNota;
    TQuery* Q_Imprime_Comprovante_Retencao;
    TDataSource* DS_Imprime_Comprovante_Retencao;
    TQuery* ppQ_Reports;
    report::TppReport* CurrentReport = nullptr;
    report::TppDesigner* RB_Designer = nullptr;

    void B_AbrirArquivoClick(QObject* Sender);
    void DesignReport();
    void LoadReport();
    void NewReport();
    void AtualizaQuerysReport();
    void DestroiFonteDados();
    void DesignerClose(QObject* Sender, bool& CanClose);
    void ppQ_ReportsAfterPost();

private:
    TDataSource* ds_;
};

extern TF_LayoutNotaFiscalDetalhe* F_LayoutNotaFiscalDetalhe;

} // namespace korvel::edoc
