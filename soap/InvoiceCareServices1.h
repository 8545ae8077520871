#pragma once
// The NF-e data service's proxy: the interface InvoiceCareServicesSoap (document style) and its
// two alias result types.
#include "platform/net/soap.h"

namespace korvel::soap::InvoiceCareServices1 {

#define SOAP_Q ::korvel::soap::InvoiceCareServices1::
#include "soap/soap_declare.h"
#include "soap/InvoiceCareServices1_types.def"
#include "soap/soap_undef.h"
#undef SOAP_Q

extern const ::korvel::net::soap::InterfaceInfo InvoiceCareServicesSoap_Info;

// Every call carries the caller's user name and password; the module holds none.
class InvoiceCareServicesSoap {
public:
    explicit InvoiceCareServicesSoap(::korvel::net::soap::THTTPRIO& rio) : rio_(rio) {}
    ObterDadosNFeResult ObterDadosNFe(const QString& userName, const QString& Password, const QString& chaveNFe);
    ObterListagemNFeResult ObterListagemNFe(const QString& userName, const QString& Password, int tipoNfe,
                                            const QString& PeriodoMesAno);

private:
    ::korvel::net::soap::THTTPRIO& rio_;
};

void Initialization();
void Finalization();

} // namespace korvel::soap::InvoiceCareServices1
