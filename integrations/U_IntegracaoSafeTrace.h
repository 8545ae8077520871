#pragma once
// Meat traceability of a romaneio's orders: each qualifying order's report is built from the
// database, kept in KORVEL_VEN.SAFETRACE and SAFETRACE_PEDIDO, and handed to the traceability
// sender; a failed send marks the romaneio pending and queues an e-mail notice.
//
// The sender is a plug-in with one C function of four texts (address, report, user, password)
// that answers the service's reply; it is loaded, for each order, only from the installation
// setting SAFETRACE_LIBRARY, by default DLLSafeTrace.so in the host program's folder.
#include "integrations/WSIntegracaoSafeTrace.h"

#include <QString>
#include <memory>

class QColor;
namespace korvel::ui {
class TRichEdit;
}

namespace U_IntegracaoSafeTrace {

// The sender's function: texts in the Latin-1 code page, terminated by zeros; the reply stays
// valid until the next call or until the library is released.
using TEnvioXML = const char* (*)(const char* url, const char* xml, const char* usuario, const char* senha);

// Reports every qualifying order of the romaneio; does nothing when the company's integration is
// off. With GravarXML false the report is built but not stored, and what is stored is sent.
// A failure raises "Falha no envio do XML. Erro: " and its message.
void EnviaRomaneioSafeTrace(double codigoEmpresa, double sequencialRomaneio, bool GravarXML);

// The report of the romaneio's qualifying orders (of one order, unless sequencialPedido is 0).
std::unique_ptr<WSIntegracaoSafeTrace::romaneio> GeraRomaneioSafeTrace(double sequencialRomaneio, double sequencialPedido);
void CarregaDadosRomaneioSafeTrace(WSIntegracaoSafeTrace::romaneio& r, double sequencialRomaneio, double sequencialPedido);
// Stores the romaneio's report and each of its orders' reports (update or insert).
void GravaXMLSafeTrace(const WSIntegracaoSafeTrace::romaneio& r, double sequencialRomaneio);
// Hands the order's stored reports to the sender on a connection of its own; the replies joined.
QString EnviaXMLPedidoSafeTrace(const QString& url, const QString& usuario, const QString& senha,
                                double sequencialRomaneio, double sequencialPedido);
QString ChamaDLLSafeTrace(const QString& url, const QString& xml, const QString& usuario, const QString& senha);
void GeraNotificacaoFalhaSafeTrace(const QString& destinatario, const QString& resposta, double codigoEmpresa,
                                   double idAutoTexto, double sequencialRomaneio);
void EscreveLogSafeTrace(korvel::ui::TRichEdit* log, const QString& texto, const QColor& cor);

// Where the sender is loaded from.
QString CaminhoBibliotecaSafeTrace();

} // namespace U_IntegracaoSafeTrace
