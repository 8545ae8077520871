#pragma once
// "Divergências Homologação Boleto": the settings of a homologated account that changed since its
// boleto key was stored, as the last check of that account and collection type recorded them,
// previewed with the account's company, bank, agency and collection kind.
#include "platform/core/variant.h"
#include "platform/ui/forms.h"

#include <memory>

namespace korvel {
class TQuery;
}
namespace korvel::report {
class TppReport;
class TQRImage;
class TQRLabel;
}

namespace korvel::edoc::boletos {

class TF_Rel_DivergenciaHomologacao : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_Rel_DivergenciaHomologacao(QWidget* owner = nullptr);
    ~TF_Rel_DivergenciaHomologacao() override;

    TQuery* Q_DivergenciaHomologacaoBoleto;
    std::unique_ptr<report::TppReport> ppRpDivergenciaHomologacao;
    report::TQRImage* ppImgLogo = nullptr;
    report::TQRLabel* ppLblTitulo = nullptr;
    report::TQRLabel* ppLblUsuario = nullptr;

    // Previews the divergences of the account and collection type; the query is closed again
    // afterwards, also when the preview fails.
    void Pr_ImprimeDivergenciaHomologacao(const Variant& contaCorrente, const Variant& idEspecieCobranca);

private:
    void criaRelatorio();
};

} // namespace korvel::edoc::boletos
