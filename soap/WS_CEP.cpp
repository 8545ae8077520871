#include "soap/WS_CEP.h"

#include "soap/soap_model.h"

#include <iterator>

namespace korvel::soap::WS_CEP {

#include "soap/soap_define.h"
#include "soap/WS_CEP_types.def"
#include "soap/soap_undef.h"

using namespace ::korvel::net::soap;

namespace {
constexpr ParamDir In = ParamDir::In, InOut = ParamDir::InOut, Out = ParamDir::Out;
constexpr ParamInfo kNone{"", Kind::AnyType, nullptr, In};
constexpr ParamInfo kAny{"", Kind::AnyType, nullptr, Out};

const ParamInfo kApplyUpdates[] = {{"ProviderName", Kind::String, nullptr, In}, {"Delta", Kind::AnyType, nullptr, In},
    {"MaxErrors", Kind::Int, nullptr, In}, {"OwnerData", Kind::AnyType, nullptr, InOut},
    {"ErrorCount", Kind::Int, nullptr, Out}};
const ParamInfo kGetRecords[] = {{"ProviderName", Kind::String, nullptr, In}, {"Count", Kind::Int, nullptr, In},
    {"Options", Kind::Int, nullptr, In}, {"CommandText", Kind::String, nullptr, In},
    {"Params", Kind::AnyType, nullptr, InOut}, {"OwnerData", Kind::AnyType, nullptr, InOut},
    {"RecsOut", Kind::Int, nullptr, Out}};
const ParamInfo kDataRequest[] = {{"ProviderName", Kind::String, nullptr, In}, {"Data", Kind::AnyType, nullptr, In}};
const ParamInfo kGetParams[] = {{"ProviderName", Kind::String, nullptr, In}, {"OwnerData", Kind::AnyType, nullptr, InOut}};
const ParamInfo kRowRequest[] = {{"ProviderName", Kind::String, nullptr, In}, {"Row", Kind::AnyType, nullptr, In},
    {"RequestType", Kind::Int, nullptr, In}, {"OwnerData", Kind::AnyType, nullptr, InOut}};
const ParamInfo kExecute[] = {{"ProviderName", Kind::String, nullptr, In}, {"CommandText", Kind::String, nullptr, In},
    {"Params", Kind::AnyType, nullptr, InOut}, {"OwnerData", Kind::AnyType, nullptr, InOut}};
const ParamInfo kConsultaCep[] = {{"pHashAut", Kind::String, nullptr, In}, {"cep", Kind::String, nullptr, In},
    {"pInfo", Kind::String, nullptr, In}};
const ParamInfo kConsultaEndereco[] = {{"pHashAut", Kind::String, nullptr, In}, {"endereco", Kind::String, nullptr, In},
    {"bairro", Kind::String, nullptr, In}, {"nome_munic", Kind::String, nullptr, In}, {"uf", Kind::String, nullptr, In},
    {"limit", Kind::Int, nullptr, In}, {"pInfo", Kind::String, nullptr, In}};
constexpr ParamInfo kCepResult{"", Kind::Array, &CepStructArray_Info, Out};

const OperationInfo kOperations[] = {
    {"AS_ApplyUpdates", kApplyUpdates, int(std::size(kApplyUpdates)), true, kAny},
    {"AS_GetRecords", kGetRecords, int(std::size(kGetRecords)), true, kAny},
    {"AS_DataRequest", kDataRequest, int(std::size(kDataRequest)), true, kAny},
    {"AS_GetProviderNames", nullptr, 0, true, kAny},
    {"AS_GetParams", kGetParams, int(std::size(kGetParams)), true, kAny},
    {"AS_RowRequest", kRowRequest, int(std::size(kRowRequest)), true, kAny},
    {"AS_Execute", kExecute, int(std::size(kExecute)), false, kNone},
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
SoapValue Any(const Variant& a) { SoapValue v; v.any = a; return v; }

CepStructArray Records(const SoapValue& v) {
    CepStructArray out;
    for (TRemotable* o : v.objects) out.append(static_cast<CepStruct*>(o));
    return out;
}

UnitCounter gCounter;
const struct AtLoad {
    AtLoad() { Initialization(); }
} gAtLoad;
} // namespace

const InterfaceInfo ISDMCep_Info{"ISDMCep", "{FBC15975-7967-BAC4-3087-4AD43087F34B}", kOperations,
                                 int(std::size(kOperations))};

Variant ISDMCep::AS_ApplyUpdates(const QString& ProviderName, const Variant& Delta, int MaxErrors, Variant& OwnerData,
                                 int& ErrorCount) {
    SoapValue a = Text(ProviderName), b = Any(Delta), c = Int(MaxErrors), d = Any(OwnerData), e, r;
    rio_.Invoke(ISDMCep_Info, QStringLiteral("AS_ApplyUpdates"), {{&a}, {&b}, {&c}, {&d}, {&e}}, &r);
    OwnerData = d.any;
    ErrorCount = int(e.integer);
    return r.any;
}

Variant ISDMCep::AS_GetRecords(const QString& ProviderName, int Count, int Options, const QString& CommandText,
                               Variant& Params, Variant& OwnerData, int& RecsOut) {
    SoapValue a = Text(ProviderName), b = Int(Count), c = Int(Options), d = Text(CommandText), e = Any(Params),
              f = Any(OwnerData), g, r;
    rio_.Invoke(ISDMCep_Info, QStringLiteral("AS_GetRecords"), {{&a}, {&b}, {&c}, {&d}, {&e}, {&f}, {&g}}, &r);
    Params = e.any;
    OwnerData = f.any;
    RecsOut = int(g.integer);
    return r.any;
}

Variant ISDMCep::AS_DataRequest(const QString& ProviderName, const Variant& Data) {
    SoapValue a = Text(ProviderName), b = Any(Data), r;
    rio_.Invoke(ISDMCep_Info, QStringLiteral("AS_DataRequest"), {{&a}, {&b}}, &r);
    return r.any;
}

Variant ISDMCep::AS_GetProviderNames() {
    SoapValue r;
    rio_.Invoke(ISDMCep_Info, QStringLiteral("AS_GetProviderNames"), {}, &r);
    return r.any;
}

Variant ISDMCep::AS_GetParams(const QString& ProviderName, Variant& OwnerData) {
    SoapValue a = Text(ProviderName), b = Any(OwnerData), r;
    rio_.Invoke(ISDMCep_Info, QStringLiteral("AS_GetParams"), {{&a}, {&b}}, &r);
    OwnerData = b.any;
    return r.any;
}

Variant ISDMCep::AS_RowRequest(const QString& ProviderName, const Variant& Row, int RequestType, Variant& OwnerData) {
    SoapValue a = Text(ProviderName), b = Any(Row), c = Int(RequestType), d = Any(OwnerData), r;
    rio_.Invoke(ISDMCep_Info, QStringLiteral("AS_RowRequest"), {{&a}, {&b}, {&c}, {&d}}, &r);
    OwnerData = d.any;
    return r.any;
}

void ISDMCep::AS_Execute(const QString& ProviderName, const QString& CommandText, Variant& Params, Variant& OwnerData) {
    SoapValue a = Text(ProviderName), b = Text(CommandText), c = Any(Params), d = Any(OwnerData);
    rio_.Invoke(ISDMCep_Info, QStringLiteral("AS_Execute"), {{&a}, {&b}, {&c}, {&d}}, nullptr);
    Params = c.any;
    OwnerData = d.any;
}

CepStructArray ISDMCep::ConsultaCep(const QString& pHashAut, const QString& cep, const QString& pInfo) {
    SoapValue a = Text(pHashAut), b = Text(cep), c = Text(pInfo), r;
    rio_.Invoke(ISDMCep_Info, QStringLiteral("ConsultaCep"), {{&a}, {&b}, {&c}}, &r);
    return Records(r);
}

CepStructArray ISDMCep::ConsultaEndereco(const QString& pHashAut, const QString& endereco, const QString& bairro,
                                         const QString& nome_munic, const QString& uf, int limit, const QString& pInfo) {
    SoapValue a = Text(pHashAut), b = Text(endereco), c = Text(bairro), d = Text(nome_munic), e = Text(uf), f = Int(limit),
              g = Text(pInfo), r;
    rio_.Invoke(ISDMCep_Info, QStringLiteral("ConsultaEndereco"), {{&a}, {&b}, {&c}, {&d}, {&e}, {&f}, {&g}}, &r);
    return Records(r);
}

void Initialization() {
    if (!gCounter.Enter()) return;
    TInvokableClassRegistry& inv = InvRegistry();
    inv.SetCurrentUnit(QStringLiteral("WS_CEP"));
    inv.RegisterInterface(ISDMCep_Info, QStringLiteral("urn:U_SDM-ISDMCep"), QStringLiteral("utf-8"), {}, {});
    inv.RegisterDefaultSOAPAction(ISDMCep_Info, QStringLiteral("urn:U_SDM-ISDMCep#%operationName%"));
    inv.SetCurrentUnit({});
    RegisterTypes(QStringLiteral("WS_CEP"), kTypes, std::size(kTypes));
}

void Finalization() { gCounter.Leave(); }

} // namespace korvel::soap::WS_CEP
