#pragma once
// The engine's report designer: edits the bands of a report and the printables on them
// (position, size, text or field of a pipeline, font, alignment, bar code) over the pipelines
// the caller offers, with the report laid out again in a live preview after every change. The
// caller owns the report and decides in the close query whether to keep the changes.
#include "platform/ui/forms.h"

#include <vector>

namespace korvel {
class TDataSet;
}

namespace korvel::ui {
class TButton;
class TCheckBox;
class TComboBox;
class TEdit;
class TLabel;
class TListBox;
class TPanel;
}

namespace korvel::report {

class TQuickRep;
class TQRBand;
class TQRPrintable;
class TQRPreview;
class TppDBPipeline;

class TppDesigner : public ui::TForm {
    Q_OBJECT
public:
    explicit TppDesigner(QWidget* owner = nullptr);

    // The report to edit and the pipelines its printables may read.
    void SetReport(TQuickRep* report, const std::vector<TppDBPipeline*>& pipelines);
    TQuickRep* Report() const { return report_; }
    // Set by every change made here; the caller clears it after saving.
    bool Modified = false;

    ui::TComboBox* CB_PipelinePrincipal;
    ui::TListBox* LB_Bandas;
    ui::TComboBox* CB_TipoBanda;
    ui::TButton* B_NovaBanda;
    ui::TButton* B_RemoveBanda;
    ui::TEdit* E_AlturaBanda;
    ui::TComboBox* CB_PipelineBanda;
    ui::TButton* B_AplicaBanda;
    ui::TListBox* LB_Elementos;
    ui::TComboBox* CB_TipoElemento;
    ui::TButton* B_NovoElemento;
    ui::TButton* B_RemoveElemento;
    ui::TEdit* E_Esquerda;
    ui::TEdit* E_Topo;
    ui::TEdit* E_Largura;
    ui::TEdit* E_Altura;
    ui::TEdit* E_Texto;
    ui::TComboBox* CB_Pipeline;
    ui::TComboBox* CB_Campo;
    ui::TEdit* E_TamanhoFonte;
    ui::TCheckBox* CK_Negrito;
    ui::TComboBox* CB_Alinhamento;
    ui::TButton* B_Aplica;
    ui::TButton* B_Fechar;
    ui::TLabel* L_Status;
    TQRPreview* Preview;

    TQRBand* BandaAtual() const;
    TQRPrintable* ElementoAtual() const;
    // Lays the report out again and shows it; a failure is shown in the status line.
    void AtualizaPreview();

private:
    void novaBanda();
    void removeBanda();
    void aplicaBanda();
    void novoElemento();
    void removeElemento();
    void aplica();
    void mostraBandas(int selecionada);
    void mostraElementos(int selecionado);
    void mostraElemento();
    void mostraCampos();
    void mudou();
    TDataSet* pipeline(const QString& nome) const;
    QStringList nomesPipelines() const;
    TQuickRep* report_ = nullptr;
    std::vector<TppDBPipeline*> pipelines_;
    bool mostrando_ = false;
};

} // namespace korvel::report
