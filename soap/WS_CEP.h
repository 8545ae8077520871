#pragma once
// The postal-code service's proxy: the interface ISDMCep (RPC style) and its types.
#include "platform/net/soap.h"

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
class ISDMCep {
public:
    explicit ISDMCep(::korvel::net::soap::THTTPRIO& rio) : rio_(rio) {}

    Variant AS_ApplyUpdates(const QString& ProviderName, const Variant& Delta, int MaxErrors, Variant& OwnerData,
                            int& ErrorCount);
    Variant AS_GetRecords(const QString& ProviderName, int Count, int Options, const QString& CommandText,
                          Variant& Params, Variant& OwnerData, int& RecsOut);
    Variant AS_DataRequest(const QString& ProviderName, const Variant& Data);
    Variant AS_GetProviderNames();
    Variant AS_GetParams(const QString& ProviderName, Variant& OwnerData);
    Variant AS_RowRequest(const QString& ProviderName, const Variant& Row, int RequestType, Variant& OwnerData);
    void AS_Execute(const QString& ProviderName, const QString& CommandText, Variant& Params, Variant& OwnerData);
    CepStructArray ConsultaCep(const QString& pHashAut, const QString& cep, const QString& pInfo);
    CepStructArray ConsultaEndereco(const QString& pHashAut, const QString& endereco, const QString& bairro,
                                    const QString& nome_munic, const QString& uf, int limit, const QString& pInfo);

private:
    ::korvel::net::soap::THTTPRIO& rio_;
};

void Initialization();
void Finalization();

} // namespace korvel::soap::WS_CEP
