#pragma once
// The divergence report both mapping forms print: the divergences the tax authority returned for
// the company's XMLs imported today.
#include <functional>

class QObject;
namespace korvel {
class TQuery;
namespace report {
class TppReport;
class TQRLabel;
class TQRImage;
} // namespace report
} // namespace korvel

namespace korvel::xml_import::comum {

struct RelatorioDivergencia {
    TQuery* Q_Divergencia = nullptr;
    report::TppReport* ppRDivergencia = nullptr;
    report::TQRLabel* empresa = nullptr;
    report::TQRLabel* usuario = nullptr;
    report::TQRImage* logo = nullptr;
};
// The report and its query, owned by `dono`; `antesDeImprimir` runs before each print.
RelatorioDivergencia criaRelatorioDivergencia(QObject* dono, std::function<void()> antesDeImprimir);
// The company logo the first time, the company's name and the connected user every time.
void antesDeImprimirDivergencia(RelatorioDivergencia& r, double CodigoEmpresa);
// Today's divergences of the company in the preview window.
void mostraDivergencias(RelatorioDivergencia& r, double CodigoEmpresa);

} // namespace korvel::xml_import::comum
