/*
 * Describes a SOAP service with two string-returning operations in static tables and implements
 * the client calls for them. At program load a static object runs Initialization, which hands the
 * interface description and the type table to the invocation registry. Each client method packs
 * its arguments into SoapValue objects, passes them with the interface description and the
 * operation's name to rio_.Invoke, and returns the text of the reply. The parameter tables and the
 * argument lists in the methods are written separately, so a change to one must be repeated in the
 * other.
 */
#include "soap/InvoiceCareServices1.h"

#include "soap/soap_model.h"

#include <iterator>

namespace korvel::soap::InvoiceCareServices1 {

#include "soap/soap_define.h"
#include "soap/InvoiceCareServices1_types.def"
#include "soap/soap_undef.h"

using namespace ::korvel::net::soap;

namespace {
const ParamInfo kObterDadosNFe[] = {{"userName", Kind::String, nullptr, ParamDir::In},
    {"Password", Kind::String, nullptr, ParamDir::In}, {"chaveNFe", Kind::String, nullptr, ParamDir::In}};
const ParamInfo kObterListagemNFe[] = {{"userName", Kind::String, nullptr, ParamDir::In},
    {"Password", Kind::String, nullptr, ParamDir::In}, {"tipoNfe", Kind::Int, nullptr, ParamDir::In},
    {"PeriodoMesAno", Kind::String, nullptr, ParamDir::In}};

// The operation names are repeated as literals in the Invoke calls below, so rename both together.
// Parameter counts come from std::size and follow the arrays.
const OperationInfo kOperations[] = {
    {"ObterDadosNFe", kObterDadosNFe, int(std::size(kObterDadosNFe)), true,
     {"", Kind::String, &ObterDadosNFeResult_Info, ParamDir::Out}},
    {"ObterListagemNFe", kObterListagemNFe, int(std::size(kObterListagemNFe)), true,
     {"", Kind::String, &ObterListagemNFeResult_Info, ParamDir::Out}},
};

// The .def list included above is expanded a second time here, with the registration macros, to
// fill this table.
const TypeReg kTypes[] = {
#include "soap/soap_register.h"
#include "soap/InvoiceCareServices1_types.def"
#include "soap/soap_undef.h"
};

SoapValue Text(const QString& s) { SoapValue v; v.text = s; return v; }

// Must stay ahead of gAtLoad: objects in one source file are constructed in order of definition,
// and Initialization uses this counter.
UnitCounter gCounter;
const struct AtLoad {
    AtLoad() { Initialization(); }
} gAtLoad;
} // namespace

const InterfaceInfo InvoiceCareServicesSoap_Info{"InvoiceCareServicesSoap", "{FD8528D2-28B5-6B58-DB7B-2B480F856475}",
                                                 kOperations, int(std::size(kOperations))};

ObterDadosNFeResult InvoiceCareServicesSoap::ObterDadosNFe(const QString& userName, const QString& Password,
                                                           const QString& chaveNFe) {
    SoapValue a = Text(userName), b = Text(Password), c = Text(chaveNFe), r;
    rio_.Invoke(InvoiceCareServicesSoap_Info, QStringLiteral("ObterDadosNFe"), {{&a}, {&b}, {&c}}, &r);
    return r.text;
}

ObterListagemNFeResult InvoiceCareServicesSoap::ObterListagemNFe(const QString& userName, const QString& Password,
                                                                 int tipoNfe, const QString& PeriodoMesAno) {
    SoapValue a = Text(userName), b = Text(Password), c, d = Text(PeriodoMesAno), r;
    // The table declares tipoNfe as Kind::Int, so the value travels in integer and c.text is left
    // unset.
    c.integer = tipoNfe;
    rio_.Invoke(InvoiceCareServicesSoap_Info, QStringLiteral("ObterListagemNFe"), {{&a}, {&b}, {&c}, {&d}}, &r);
    return r.text;
}

void Initialization() {
    // When Enter returns false, nothing below is registered.
    if (!gCounter.Enter()) return;
    TInvokableClassRegistry& inv = InvRegistry();
    const QString ns = QString::fromLatin1(::korvel::net::soap::ns::kServiceDefault);
    inv.SetCurrentUnit(QStringLiteral("InvoiceCareServices1"));
    inv.RegisterInterface(InvoiceCareServicesSoap_Info, ns, QStringLiteral("utf-8"), {}, {});
    // The %operationName% placeholder is registered literally, so one entry serves both
    // operations.
    inv.RegisterDefaultSOAPAction(InvoiceCareServicesSoap_Info, ns + QStringLiteral("%operationName%"));
    inv.RegisterInvokeOptions(InvoiceCareServicesSoap_Info, ioDocument);
    inv.SetCurrentUnit({});
    RegisterTypes(QStringLiteral("InvoiceCareServices1"), kTypes, std::size(kTypes));
}

// Only the counter changes here; the registry entries are not removed.
void Finalization() { gCounter.Leave(); }

} // namespace korvel::soap::InvoiceCareServices1
