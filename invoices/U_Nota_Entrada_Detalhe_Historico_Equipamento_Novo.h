#pragma once
// The equipment-history dialog of an incoming invoice: which asset one purchase of the invoice
// served, chosen among the assets its items' cost distribution names, with an observation.
#include "framework/bases/C_DetailGrid2.h"

namespace korvel::ui {
class TDBEdit;
class TDBMemo;
class TDBText;
}

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Novo;

class TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo(QWidget* owner = nullptr);
    ~TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo() override;

    TF_Nota_Entrada_Detalhe_Novo* Nota = nullptr;
    ui::TDBEdit* DBEdit4;   // CODIGO_BEM
    ui::TSpeedButton* b_equipamento;
    ui::TDBText* DBText5;   // DESCRICAO
    ui::TDBMemo* DBMemo1;   // OBSERVACOES

    void Liga(TF_Nota_Entrada_Detalhe_Novo* Form);
    void FormShow(QObject* Sender);
    void b_equipamentoClick(QObject* Sender);
    void DBEdit4Exit(QObject* Sender);

    // The assets the invoice's items name in their cost distribution; alias B, the invoice bound
    // as :SEQUENCIAL_NOTA_ENTRADA.
    static QString BensDaNota();
};

extern TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo* F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo;

} // namespace korvel::invoices
