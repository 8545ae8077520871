#pragma once
// The installment dialog: turns the current payable title into a series of titles that copy it
// with their own numbers, due dates and values, each with the title's cost rows shared out.
#include "framework/forms/C_Form.h"
#include "platform/core/variant.h"

#include <vector>

namespace korvel::ui {
class TcxDateEdit;
class TDBText;
class TEdit;
class TRadioGroup;
}

namespace korvel::payables {

class TF_Titulo_Pagar_Detalhe;

class TF_GerarParcelasContasPagar : public framework::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_GerarParcelasContasPagar(QWidget* owner = nullptr);

    // The detail form whose current title is split.
    TF_Titulo_Pagar_Detalhe* Detalhe = nullptr;

    ui::TEdit* Edit1;               // Parcelas
    ui::TLabel* Label7;             // the installment value
    ui::TLabel* Label6;             // Valor Contrato
    ui::TLabel* Label5;             // Valor Total Parcela
    ui::TLabel* Label8;             // the contract value
    ui::TDBText* DBText1;
    ui::TRadioGroup* AdrockRadioGroup1;   // Prazo
    ui::TcxDateEdit* cxDateEdit1;   // start date
    ui::TEdit* Edit2;               // days per step
    ui::TEdit* edtDiaFixo;
    ui::TRadioGroup* cxRadioGroup1; // Origem
    ui::TPanel* Panel2;
    ui::TEdit* EditEmpresaLocal;
    ui::TLabel* Label10;
    ui::TSpeedButton* B_Local;
    ui::TcxDateEdit* cxDateEdit2;   // Emissão of a forecast
    ui::TSpeedButton* B_OK;

    // Key of the last title created, 0 when none.
    double v_new_sequencial = 0;
    QString v_numero_titulo;

    void FormShow(QObject* Sender);
    void AdrockRadioGroup1Click(QObject* Sender);
    void cxRadioGroup1Click(QObject* Sender);
    void B_LocalClick(QObject* Sender);
    void EditEmpresaLocalExit(QObject* Sender);
    void Edit1Exit(QObject* Sender);
    void B_OKClick(QObject* Sender);
    // Copies the source title's cost rows to the new title, shared out to the value.
    void CopiaCustoParcela(double Valor, const Variant& NovaChave, const Variant& ChaveOrigem);

    // How the numbers of a series go on from the title's own number: the text before the counter,
    // the first counter and the suffix after it ("" when none).
    struct TNumeracao {
        QString prefixo;
        int inicio = 1;
        QString sufixo;
        QString numero(int k) const;
    };
    static TNumeracao Numeracao(const QString& NumeroTitulo, bool Contrato);
    // Shares of a value over rows in proportion to their amounts, to the cent, none negative; the
    // cents that rounding leaves go to the largest row.
    static std::vector<double> Proporcionais(const std::vector<double>& Pesos, double Valor);

private:
    bool contrato() const;
};

extern TF_GerarParcelasContasPagar* F_GerarParcelasContasPagar;

} // namespace korvel::payables
