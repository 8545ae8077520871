#pragma once
// The export of stored supplier XMLs: the incoming invoices of a company and entry period whose
// XML the database keeps, marked by the clerk and written as files into the company's export
// folder, one folder per company tax number and entry month.
#include "framework/bases/C_DetailGrid5.h"

namespace korvel {
class TDataSource;
class TQuery;
}
namespace korvel::ui {
class TcxDateEdit;
class TcxGrid;
class TcxGridDBTableView;
class TDBLookupComboBox;
class TLabel;
class TPanel;
class TSpeedButton;
struct TcxCellStyle;
}

namespace korvel::xml_import {

class TF_Nota_Entrada_ExportarXml : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_ExportarXml(QWidget* owner = nullptr);

    TQuery* Q_Empresa;
    TDataSource* DS_Empresa;
    TQuery* Q_Nota_Entrada;
    TDataSource* DS_Nota_Entrada;
    ui::TDBLookupComboBox* Combo_Empresa;
    ui::TcxDateEdit* DataInicialEd;
    ui::TcxDateEdit* DataFinalEd;
    ui::TLabel* lbCaminho;
    ui::TcxGrid* grd_NotasEntrada;
    ui::TcxGridDBTableView* view_NotasEntrada;
    ui::TSpeedButton* b_SelecionarTodos;
    ui::TSpeedButton* b_DesmarcarTodos;
    ui::TSpeedButton* b_InverterSelecao;
    ui::TLabel* lbLegendaAbertas;
    ui::TLabel* lbLegendaDivergentes;
    ui::TLabel* lbLegendaCanceladas;
    ui::TLabel* lbLegendaFechadas;
    ui::TLabel* lbLegendaAdvertencias;
    ui::TLabel* lbLegendaDenegadas;
    // The company the browse form had selected when it opened the export.
    Variant EmpresaInicial;

    void AtualizaDados();
    void B_GravaClick(QObject* Sender);
    void Combo_EmpresaCloseUp(QObject* Sender);
    void FormShow(QObject* Sender);
    void view_NotasEntradaCustomDrawCell(int Record, ui::TcxCellStyle& Style);

private:
    void criaConsultas();
    void montaFiltros();
    void montaRodape();
    void montaGrade();
    void reabreNotas();
    void marca(int modo);  // 1 all, 0 none, -1 invert
};

} // namespace korvel::xml_import
