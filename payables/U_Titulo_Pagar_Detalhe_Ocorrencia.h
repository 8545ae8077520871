#pragma once
// The occurrence dialog of a payable title (type, complement and remark of a new occurrence) and
// the window that shows an occurrence's whole remark.
#include "framework/bases/C_DetailGrid2.h"
#include "framework/forms/C_Form.h"

namespace korvel::ui {
class TDBDateEdit;
class TDBEdit;
class TDBMemo;
class TDBText;
class TMaskEdit;
class TMemo;
}

namespace korvel::payables {

class TF_Titulo_Pagar_Detalhe;

class TF_Titulo_Pagar_Detalhe_Ocorrencia : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Titulo_Pagar_Detalhe_Ocorrencia(QWidget* owner = nullptr);

    TF_Titulo_Pagar_Detalhe* Detalhe = nullptr;
    ui::TDBDateEdit* DBDateEdit1;   // Data
    ui::TDBEdit* DBEdit1;           // Ocorrência
    ui::TSpeedButton* B_Ocorrencia;
    ui::TDBText* DBText1;           // the type's description
    ui::TMaskEdit* edtComplemento;  // Complemento, copied into the row as it changes
    ui::TDBMemo* DBMemo1;           // Observação

    void FormShow(QObject* Sender);
    void B_OcorrenciaClick(QObject* Sender);
    void DBEdit1Exit(QObject* Sender);
    void edtComplementoChange(QObject* Sender);
};

class TF_Titulo_Pagar_Ocorrencia : public framework::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Titulo_Pagar_Ocorrencia(QWidget* owner = nullptr);
    ui::TMemo* Memo1;
};

// Whether the session's user may use the occurrence type.
bool PermissaoOcorrencia(const Variant& Tipo);

extern TF_Titulo_Pagar_Detalhe_Ocorrencia* F_Titulo_Pagar_Detalhe_Ocorrencia;

} // namespace korvel::payables
