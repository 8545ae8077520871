#pragma once
// The postal-code service's proxy: the interface ISDMCep (RPC style) and its types.
#include "platform/net/soap.h"
#include "soap/soap_appserver.h"

namespace korvel::soap::WS_CEP {

#define SOAP_Q ::korvel::soap::WS_CEP::
#include "soap/soap_forward.h"
#include "soap/WS_CEP_types.def"
#include "soap/soap_undef.h"
#include "soap/soap_declare.h"
#include "soap/WS_CEP_types.def"
#include "soap/soap_undef.h"
#undef SOAP_Q

extern const ::korvel::net::soap::InterfaceInfo ISDMCep_Info;

// The service's operations through a client that the caller obtains for the endpoint's address.
// Results and the CepStruct records of a reply belong to the caller.
class ISDMCep : public ::korvel::soap::TAppServerProxy {
public:
    explicit ISDMCep(::korvel::net::soap::THTTPRIO& rio) : TAppServerProxy(rio, ISDMCep_Info) {}

    CepStructArray ConsultaCep(const QString& pHashAut, const QString& cep, const QString& pInfo);
    CepStructArray ConsultaEndereco(const QString& pHashAut, const QString& endereco, const QString& bairro,
                                    const QString& nome_munic, const QString& uf, int limit, const QString& pInfo);
};

void Initialization();
void Finalization();

} // namespace korvel::soap::WS_CEP
