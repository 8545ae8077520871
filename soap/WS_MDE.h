#pragma once
// The received-documents service's proxy: the interface ISDM (RPC style) and its types, which
// list the documents the tax authority holds as addressed to a company.
#include "platform/net/soap.h"
#include "soap/soap_appserver.h"

#include <memory>

namespace korvel::soap::WS_MDE {

#define SOAP_Q ::korvel::soap::WS_MDE::
#include "soap/soap_forward.h"
#include "soap/WS_MDE_types.def"
#include "soap/soap_undef.h"
#include "soap/soap_declare.h"
#include "soap/WS_MDE_types.def"
#include "soap/soap_undef.h"
#undef SOAP_Q

extern const ::korvel::net::soap::InterfaceInfo ISDM_Info;

// The service's operations through a client the caller owns. Results and the NFeStruct records
// of a reply belong to the caller.
class ISDM : public ::korvel::soap::TAppServerProxy {
public:
    explicit ISDM(::korvel::net::soap::THTTPRIO& rio) : TAppServerProxy(rio, ISDM_Info) {}

    quint8 XmlArmazenado(const QString& grupo, const QString& chave);
    NFeStructArray ConsultaNotasDestinadas(const QString& grupo, const QString& cnpj, const QString& datainicial,
                                           const QString& datafinal, int limit, const QString& customwhere);
};

// The service's address: the installation setting ISDM_HOST names the service's host; then the
// SOAP path, or the WSDL path when asked for the description.
QString EnderecoISDM(bool UseWSDL);

// The client of the interface at Addr (the setting's address when empty). With UseWSDL, Addr is
// the service's description, whose port "ISDMPort" of the service "ISDMservice" gives the address.
std::unique_ptr<::korvel::net::soap::THTTPRIO> GetISDM(bool UseWSDL = false, const QString& Addr = {});

void Initialization();
void Finalization();

} // namespace korvel::soap::WS_MDE
