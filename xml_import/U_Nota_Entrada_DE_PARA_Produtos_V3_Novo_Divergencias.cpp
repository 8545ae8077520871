// The current form's divergence report, the one both mapping forms share.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/relatorio_divergencia.h"

namespace korvel::xml_import {

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::criaRelatorioDivergencia()
{
    // The callback runs when the report prints, so it reaches the parts through this form's
    // members, which are filled just below.
    comum::RelatorioDivergencia r = comum::criaRelatorioDivergencia(this, [this] { ppRDivergenciaBeforePrint(); });
    Q_Divergencia = r.Q_Divergencia;
    ppRDivergencia = r.ppRDivergencia;
    ppLabelEmpresaDivergencia = r.empresa;
    ppLabelUsuarioDivergencia = r.usuario;
    ppImagemLogoDivergencia = r.logo;
}

namespace {
// Gathers the members back into the bundle the shared routines take. The values are matched by
// position, so their order must follow the fields of RelatorioDivergencia.
comum::RelatorioDivergencia partes(TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo& f)
{
    return {f.Q_Divergencia, f.ppRDivergencia, f.ppLabelEmpresaDivergencia, f.ppLabelUsuarioDivergencia, f.ppImagemLogoDivergencia};
}
} // namespace

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ppRDivergenciaBeforePrint()
{
    comum::RelatorioDivergencia r = partes(*this);
    comum::antesDeImprimirDivergencia(r, CodigoEmpresa);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::B_NovoClick(QObject*)
{
    // The report is built at the first click and reused afterwards; ppRDivergencia being set is
    // the mark that it exists.
    if (!ppRDivergencia)
        criaRelatorioDivergencia();
    comum::RelatorioDivergencia r = partes(*this);
    comum::mostraDivergencias(r, CodigoEmpresa);
}

} // namespace korvel::xml_import
