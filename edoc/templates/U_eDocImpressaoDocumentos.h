#pragma once
// TF_eDocImpressaoDocumentos, "Impressão de Documentos": the papers that go with the CT-e the
// manager selected: the subcontracting contract and the declarations of the carriers' clients
// (document templates, engine profile for CT-e), the freight letters and the trip fuelling report
// (the manager's own reports).
#include "framework/print/C_Print_Form5.h"

#include <memory>

namespace korvel {
class TDataSource;
class TQuery;
}
namespace korvel::ui {
class TCheckBox;
}
namespace korvel::report {
class TppDBPipeline;
}

namespace korvel::edoc {

class TF_eDoc;
class TMotorModeloDocumento;

class TF_eDocImpressaoDocumentos : public framework::TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_eDocImpressaoDocumentos(TF_eDoc* manager, QWidget* owner = nullptr);
    ~TF_eDocImpressaoDocumentos() override;

    ui::TCheckBox* chkCartaFrete;
    ui::TCheckBox* chkAbastecimento;
    ui::TCheckBox* chkContrato;
    ui::TCheckBox* chkDeclaracao;
    TQuery* ppQ_Reports;
    TDataSource* ppDS_Reports;
    report::TppDBPipeline* pp_Reports;
    // The template row of a report-type template, which the engine's report path reads.
    TQuery* Q_Modelo;
    std::unique_ptr<TMotorModeloDocumento> Motor;

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void B_VisualizaClick(QObject* Sender);

private:
    TF_eDoc* manager_;
};

extern TF_eDocImpressaoDocumentos* F_eDocImpressaoDocumentos;

} // namespace korvel::edoc
