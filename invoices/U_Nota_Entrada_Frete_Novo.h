#pragma once
// The freight apportionment dialog of an incoming invoice: picks the goods invoice (by supplier
// and number) whose freight the open freight invoice pays.
#include "framework/bases/C_DetailGrid2.h"

namespace korvel {
class TDataSource;
}
namespace korvel::ui {
class TDBEdit;
class TDBText;
} // namespace korvel::ui

namespace korvel::invoices {

class TF_Nota_Entrada_Frete_Novo : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Frete_Novo(QWidget* owner = nullptr);

    ui::TDBEdit* DBEdit1;
    ui::TSpeedButton* b_fornecedor;
    ui::TDBText* DBText1;
    ui::TDBEdit* DBEdit2;
    ui::TSpeedButton* b_Nota;

    // The freight invoice's company, whose invoices the dialog offers.
    Variant Empresa;
    // The links' data source, over the dialog's MainTable.
    TDataSource* Fonte = nullptr;

    void FormShow(QObject* Sender);
    void DBEdit1Exit(QObject* Sender);
    void b_fornecedorClick(QObject* Sender);
    void b_NotaClick(QObject* Sender);
    void B_GravaClick(QObject* Sender);
    void B_NovoClick(QObject* Sender);
    void ObtemSequencialNota();
};

extern TF_Nota_Entrada_Frete_Novo* F_Nota_Entrada_Frete_Novo;

} // namespace korvel::invoices
