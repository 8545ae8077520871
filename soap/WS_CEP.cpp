/*
 * Describes the postal-code interface to the SOAP runtime and makes its ConsultaCep and
 * ConsultaEndereco queries. Each query wraps its arguments in SoapValue objects, passes their
 * addresses to Invoke with the operation's name, and turns the reply's objects into a
 * CepStructArray. Interface and types are registered as the module loads.
 */
#include "soap/WS_CEP.h"

#include "soap/soap_appserver.h"
#include "soap/soap_model.h"

#include <iterator>

namespace korvel::soap::WS_CEP {

#include "soap/soap_define.h"
#include "soap/WS_CEP_types.def"
#include "soap/soap_undef.h"

using namespace ::korvel::net::soap;

namespace {
constexpr ParamDir In = ParamDir::In, InOut = ParamDir::InOut, Out = ParamDir::Out;

// The order here has to match the argument list ConsultaCep gives to Invoke, where the values
// carry no names.
const ParamInfo kConsultaCep[] = {{"pHashAut", Kind::String, nullptr, In}, {"cep", Kind::String, nullptr, In},
    {"pInfo", Kind::String, nullptr, In}};
const ParamInfo kConsultaEndereco[] = {{"pHashAut", Kind::String, nullptr, In}, {"endereco", Kind::String, nullptr, In},
    {"bairro", Kind::String, nullptr, In}, {"nome_munic", Kind::String, nullptr, In}, {"uf", Kind::String, nullptr, In},
    {"limit", Kind::Int, nullptr, In}, {"pInfo", Kind::String, nullptr, In}};
constexpr ParamInfo kCepResult{"", Kind::Array, &CepStructArray_Info, Out};

// The shared operations come from the macro, which brings its own trailing comma. The counts are
// full array sizes, as these parameter arrays have no closing empty entry.
const OperationInfo kOperations[] = {
    SOAP_APPSERVER_OPERATIONS
    {"ConsultaCep", kConsultaCep, int(std::size(kConsultaCep)), true, kCepResult},
    {"ConsultaEndereco", kConsultaEndereco, int(std::size(kConsultaEndereco)), true, kCepResult},
};

const TypeReg kTypes[] = {
#include "soap/soap_register.h"
#include "soap/WS_CEP_types.def"
#include "soap/soap_undef.h"
};

SoapValue Text(const QString& s) { SoapValue v; v.text = s; return v; }
SoapValue Int(int i) { SoapValue v; v.integer = i; return v; }

CepStructArray Records(const SoapValue& v) {
    CepStructArray out;
    // The pointers go over as they are, so the caller receives the reply's own records. The
    // unchecked cast relies on kCepResult describing an array of CepStruct.
    for (TRemotable* o : v.objects) out.append(static_cast<CepStruct*>(o));
    return out;
}

UnitCounter gCounter;
// Kept below gCounter and the tables, which Initialization uses while the module loads.
const struct AtLoad {
    AtLoad() { Initialization(); }
} gAtLoad;
} // namespace

const InterfaceInfo ISDMCep_Info{"ISDMCep", "{FBC15975-7967-BAC4-3087-4AD43087F34B}", kOperations,
                                 int(std::size(kOperations))};

CepStructArray ISDMCep::ConsultaCep(const QString& pHashAut, const QString& cep, const QString& pInfo) {
    SoapValue a = Text(pHashAut), b = Text(cep), c = Text(pInfo), r;
    rio_.Invoke(ISDMCep_Info, QStringLiteral("ConsultaCep"), {{&a}, {&b}, {&c}}, &r);
    return Records(r);
}

CepStructArray ISDMCep::ConsultaEndereco(const QString& pHashAut, const QString& endereco, const QString& bairro,
                                         const QString& nome_munic, const QString& uf, int limit, const QString& pInfo) {
    // limit travels in the integer member, matching Kind::Int in kConsultaEndereco; the other six
    // arguments travel as text.
    SoapValue a = Text(pHashAut), b = Text(endereco), c = Text(bairro), d = Text(nome_munic), e = Text(uf), f = Int(limit),
              g = Text(pInfo), r;
    rio_.Invoke(ISDMCep_Info, QStringLiteral("ConsultaEndereco"), {{&a}, {&b}, {&c}, {&d}, {&e}, {&f}, {&g}}, &r);
    return Records(r);
}

void Initialization() {
    if (!gCounter.Enter()) return;
    TInvokableClassRegistry& inv = InvRegistry();
    inv.SetCurrentUnit(QStringLiteral("WS_CEP"));
    // No ioDocument option is registered, because this interface is RPC style.
    inv.RegisterInterface(ISDMCep_Info, QStringLiteral("urn:U_SDM-ISDMCep"), QStringLiteral("utf-8"), {}, {});
    inv.RegisterDefaultSOAPAction(ISDMCep_Info, QStringLiteral("urn:U_SDM-ISDMCep#%operationName%"));
    inv.SetCurrentUnit({});
    RegisterTypes(QStringLiteral("WS_CEP"), kTypes, std::size(kTypes));
}

void Finalization() { gCounter.Leave(); }

} // namespace korvel::soap::WS_CEP
