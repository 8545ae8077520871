#pragma once
// The SOAP trip monitoring of a romaneio (layout R): its trip sent to the trip-planning service
// and cancelled there, with a copy of each request and reply kept on the romaneio together with
// the service's protocol, the status, the user and the dates. The electronic-document manager
// calls it after transmitting or cancelling a romaneio's invoices and writes the progress into
// its own log.
#include <QColor>
#include <QString>

namespace korvel::ui {
class TRichEdit;
}
namespace korvel::net::soap {
class TRemotable;
}
namespace korvel::soap::WSIntegracaoRavex {
class Viagem;
}

namespace U_IntegracaoMonitoramento {

// The service's operations; their names name the operation elements of the copies.
enum class TServico { ImportarViagem = 0, CancelarViagem = 1 };

// Sends the romaneio's trip. The three texts are cleared at entry and the protocol is -1 once
// the parameters are read; on an accepted send the protocol is the service's trip id and the
// message that id, " - " and the service's message. With AGrava the romaneio row is updated.
// Errors while reading the parameters reach the caller; later ones become the message.
void EnviaViagemMonitoramento(double ACodigoEmpresa, double ASequencialRomaneio, bool AGrava, QString& AXmlEnvio,
                              QString& AXmlRetorno, int& AProtocolo, QString& AMensagem);

// Cancels the trip AIdViagem at the service; AIdentificador is the romaneio's key as text.
void CancelaViagemMonitoramento(int AIdViagem, const QString& AIdentificador, const QString& ACnpj,
                                double ACodigoEmpresa, bool AGrava, QString& AXmlRetorno, int& AProtocolo,
                                QString& AMensagem);

// Appends a coloured line (bold unless black) to a log box and lets the screen repaint.
void EscreveLogMonitoramento(korvel::ui::TRichEdit* ALog, const QString& ATexto, const QColor& ACor);

// The trip of a romaneio with its deliveries, invoices and items, read from the database.
void CarregaViagemRomaneio(korvel::soap::WSIntegracaoRavex::Viagem* AViagem, double ASequencialRomaneio);

// The copy of a request (with the login, never the password) or of a reply as a SOAP envelope.
QString MontaEnvelopeMonitoramento(const korvel::net::soap::TRemotable* AObjeto, const QString& ALogin, TServico AServico,
                                   bool ARetorno, const QString& ANamespace);

} // namespace U_IntegracaoMonitoramento
