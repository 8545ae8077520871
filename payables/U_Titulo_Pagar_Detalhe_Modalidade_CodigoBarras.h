#pragma once
// What the bar-code sources of the payment-modality window share: each bank page's boleto sheet
// and bills-and-taxes sheet, and the checks both use. Private to those sources.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

namespace korvel {
class TField;
}
namespace korvel::ui {
class TComLed;
class TDBGrid;
class TEdit;
class TRadioGroup;
}

namespace korvel::payables {

struct TF_Titulo_Pagar_Detalhe_Modalidade::PaginaCodBar {
    int banco = 0;
    int leiaute = 0; // 0 any, 1 a layout other than CNAB 240, 2 CNAB 240
    bool regraContida = false;
    QStringList validadas;
    bool novosBancos = false;
    ui::TTabSheet* aba = nullptr;
    ui::TTabSheet* folha = nullptr;
    ui::TEdit* entrada = nullptr;
    ui::TRadioGroup* escolha = nullptr;
    ui::TLabel* rotuloCodigo = nullptr;
    ui::TDBEdit* bancoForn = nullptr;
    ui::TSpeedButton* pesquisaBanco = nullptr;
    ui::TLabel* nomeBanco = nullptr;
    ui::TSpeedButton* cadastraBanco = nullptr;
    ui::TDBEdit* tipo = nullptr;
    ui::TSpeedButton* pesquisaTipo = nullptr;
    ui::TLabel* rotuloTipo = nullptr;
    ui::TComLed* led = nullptr;
    ui::TLabel* rotuloLeitor = nullptr;
    ui::TSpeedButton* limpa = nullptr;
    ui::TDBGrid* grade = nullptr;
    ui::TDBEdit* campoGrade = nullptr;
};

struct TF_Titulo_Pagar_Detalhe_Modalidade::PaginaContas {
    int banco = 0;
    bool focoNoCodigo = false; // the block checks send the focus to the bar code and block 1
    ui::TTabSheet* folha = nullptr;
    ui::TRadioGroup* escolha = nullptr;
    ui::TDBEdit* codigo = nullptr;
    ui::TDBEdit* blocos[4] = {};
    ui::TDBDateEdit* vencimento = nullptr;
    ui::TDBDateEdit* pagamento = nullptr;
    ui::TDBEdit* valor = nullptr;
    ui::TComLed* led = nullptr;
    ui::TLabel* rotuloLeitor = nullptr;
    ui::TSpeedButton* limpaCodigo = nullptr;
    ui::TSpeedButton* limpaLinha = nullptr;
};

// Moves the focus there once the running exit handler has ended.
void FocaDepois(ui::TControl* c);
// The entry check's message for a code or typed line, empty when it passes.
QString ConfereCodBar(const QString& texto, bool linha);
bool PaginaValida(const TF_Titulo_Pagar_Detalhe_Modalidade::PaginaCodBar& p, const QString& forma);
bool CampoDecimal(const TField* f);
qint64 NumeroDoPedaco(const QString& pedaco);
// A reading of the serial reader put into a bills-and-taxes sheet's bar code.
void EscreveContasCodBar(TF_Titulo_Pagar_Detalhe_Modalidade::PaginaContas& p, const QString& texto);

} // namespace korvel::payables
