#pragma once
// One addition of an incoming-invoice item's import declaration: its number, manufacturer and
// discount. It edits the item editor's additions query.
#include "framework/bases/C_DetailGrid5.h"

namespace korvel::ui {
class TDBEdit;
class TDBText;
}

namespace korvel::invoices {

class TF_NotaEntradaDetalheItemAdicao_Novo : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_NotaEntradaDetalheItemAdicao_Novo(QWidget* owner = nullptr);
    ~TF_NotaEntradaDetalheItemAdicao_Novo() override;

    ui::TDBEdit* DBEdtNumeroAdicao;  // NUMERO_ADICAO
    ui::TDBEdit* DBEdtCodFabricante; // CODIGO_FORNECEDOR
    ui::TSpeedButton* B_CodFabricante;
    ui::TDBText* DBTxtFabricante;    // RAZAO_SOCIAL_FABRICANTE
    ui::TDBEdit* DBEdtDesconto;      // DESCONTO

    void FormShow(QObject* Sender);
    void B_CodFabricanteClick(QObject* Sender);
    void DBEdtCodFabricanteExit(QObject* Sender);
    void DBEdtCodFabricanteKeyDown(QObject* Sender, ui::TKey& Key, Qt::KeyboardModifiers Shift);
};

extern TF_NotaEntradaDetalheItemAdicao_Novo* F_NotaEntradaDetalheItemAdicao_Novo;

} // namespace korvel::invoices
