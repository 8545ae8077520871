#include "soap/WS_MDE.h"

#include "platform/core/exceptions.h"
#include "platform/core/settings.h"
#include "soap/soap_model.h"

#include <iterator>

namespace korvel::soap::WS_MDE {

#include "soap/soap_define.h"
#include "soap/WS_MDE_types.def"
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
const ParamInfo kXmlArmazenado[] = {{"grupo", Kind::String, nullptr, In}, {"chave", Kind::String, nullptr, In}};
const ParamInfo kConsultaNotasDestinadas[] = {{"grupo", Kind::String, nullptr, In}, {"cnpj", Kind::String, nullptr, In},
    {"datainicial", Kind::String, nullptr, In}, {"datafinal", Kind::String, nullptr, In}, {"limit", Kind::Int, nullptr, In},
    {"customwhere", Kind::String, nullptr, In}};
constexpr ParamInfo kByteResult{"", Kind::Int, nullptr, Out};
constexpr ParamInfo kNFeResult{"", Kind::Array, &NFeStructArray_Info, Out};

const OperationInfo kOperations[] = {
    {"AS_ApplyUpdates", kApplyUpdates, int(std::size(kApplyUpdates)), true, kAny},
    {"AS_GetRecords", kGetRecords, int(std::size(kGetRecords)), true, kAny},
    {"AS_DataRequest", kDataRequest, int(std::size(kDataRequest)), true, kAny},
    {"AS_GetProviderNames", nullptr, 0, true, kAny},
    {"AS_GetParams", kGetParams, int(std::size(kGetParams)), true, kAny},
    {"AS_RowRequest", kRowRequest, int(std::size(kRowRequest)), true, kAny},
    {"AS_Execute", kExecute, int(std::size(kExecute)), false, kNone},
    {"XmlArmazenado", kXmlArmazenado, int(std::size(kXmlArmazenado)), true, kByteResult},
    {"ConsultaNotasDestinadas", kConsultaNotasDestinadas, int(std::size(kConsultaNotasDestinadas)), true, kNFeResult},
};

const TypeReg kTypes[] = {
#include "soap/soap_register.h"
#include "soap/WS_MDE_types.def"
#include "soap/soap_undef.h"
};

SoapValue Text(const QString& s) { SoapValue v; v.text = s; return v; }
SoapValue Int(int i) { SoapValue v; v.integer = i; return v; }
SoapValue Any(const Variant& a) { SoapValue v; v.any = a; return v; }

NFeStructArray Records(const SoapValue& v) {
    NFeStructArray out;
    for (TRemotable* o : v.objects) out.append(static_cast<NFeStruct*>(o));
    return out;
}

UnitCounter gCounter;
const struct AtLoad {
    AtLoad() { Initialization(); }
} gAtLoad;
} // namespace

const InterfaceInfo ISDM_Info{"ISDM", "{C5A3E1D2-6B4F-4E8A-9D17-2F0B8C6A4E31}", kOperations,
                                 int(std::size(kOperations))};

Variant ISDM::AS_ApplyUpdates(const QString& ProviderName, const Variant& Delta, int MaxErrors, Variant& OwnerData,
                                 int& ErrorCount) {
    SoapValue a = Text(ProviderName), b = Any(Delta), c = Int(MaxErrors), d = Any(OwnerData), e, r;
    rio_.Invoke(ISDM_Info, QStringLiteral("AS_ApplyUpdates"), {{&a}, {&b}, {&c}, {&d}, {&e}}, &r);
    OwnerData = d.any;
    ErrorCount = int(e.integer);
    return r.any;
}

Variant ISDM::AS_GetRecords(const QString& ProviderName, int Count, int Options, const QString& CommandText,
                               Variant& Params, Variant& OwnerData, int& RecsOut) {
    SoapValue a = Text(ProviderName), b = Int(Count), c = Int(Options), d = Text(CommandText), e = Any(Params),
              f = Any(OwnerData), g, r;
    rio_.Invoke(ISDM_Info, QStringLiteral("AS_GetRecords"), {{&a}, {&b}, {&c}, {&d}, {&e}, {&f}, {&g}}, &r);
    Params = e.any;
    OwnerData = f.any;
    RecsOut = int(g.integer);
    return r.any;
}

Variant ISDM::AS_DataRequest(const QString& ProviderName, const Variant& Data) {
    SoapValue a = Text(ProviderName), b = Any(Data), r;
    rio_.Invoke(ISDM_Info, QStringLiteral("AS_DataRequest"), {{&a}, {&b}}, &r);
    return r.any;
}

Variant ISDM::AS_GetProviderNames() {
    SoapValue r;
    rio_.Invoke(ISDM_Info, QStringLiteral("AS_GetProviderNames"), {}, &r);
    return r.any;
}

Variant ISDM::AS_GetParams(const QString& ProviderName, Variant& OwnerData) {
    SoapValue a = Text(ProviderName), b = Any(OwnerData), r;
    rio_.Invoke(ISDM_Info, QStringLiteral("AS_GetParams"), {{&a}, {&b}}, &r);
    OwnerData = b.any;
    return r.any;
}

Variant ISDM::AS_RowRequest(const QString& ProviderName, const Variant& Row, int RequestType, Variant& OwnerData) {
    SoapValue a = Text(ProviderName), b = Any(Row), c = Int(RequestType), d = Any(OwnerData), r;
    rio_.Invoke(ISDM_Info, QStringLiteral("AS_RowRequest"), {{&a}, {&b}, {&c}, {&d}}, &r);
    OwnerData = d.any;
    return r.any;
}

void ISDM::AS_Execute(const QString& ProviderName, const QString& CommandText, Variant& Params, Variant& OwnerData) {
    SoapValue a = Text(ProviderName), b = Text(CommandText), c = Any(Params), d = Any(OwnerData);
    rio_.Invoke(ISDM_Info, QStringLiteral("AS_Execute"), {{&a}, {&b}, {&c}, {&d}}, nullptr);
    Params = c.any;
    OwnerData = d.any;
}

quint8 ISDM::XmlArmazenado(const QString& grupo, const QString& chave) {
    SoapValue a = Text(grupo), b = Text(chave), r;
    rio_.Invoke(ISDM_Info, QStringLiteral("XmlArmazenado"), {{&a}, {&b}}, &r);
    return quint8(r.integer);
}

NFeStructArray ISDM::ConsultaNotasDestinadas(const QString& grupo, const QString& cnpj, const QString& datainicial,
                                             const QString& datafinal, int limit, const QString& customwhere) {
    SoapValue a = Text(grupo), b = Text(cnpj), c = Text(datainicial), d = Text(datafinal), e = Int(limit), f = Text(customwhere), r;
    rio_.Invoke(ISDM_Info, QStringLiteral("ConsultaNotasDestinadas"), {{&a}, {&b}, {&c}, {&d}, {&e}, {&f}}, &r);
    return Records(r);
}

QString EnderecoISDM(bool UseWSDL) {
    QString host = ::korvel::InstallationSetting(QStringLiteral("ISDM_HOST")).trimmed();
    if (host.isEmpty())
        throw ::korvel::Exception(QStringLiteral("Endereço do serviço de documentos destinados não configurado (ISDM_HOST)."));
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    return host + (UseWSDL ? QStringLiteral("/XmlDbWS.dll/wsdl/ISDM") : QStringLiteral("/XmlDbWS.dll/soap/ISDM"));
}

std::unique_ptr<THTTPRIO> GetISDM(bool UseWSDL, const QString& Addr) {
    // The runtime posts to the service's SOAP address; it does not read service descriptions.
    if (UseWSDL)
        throw ::korvel::Exception(QStringLiteral("não disponível nesta versão do módulo"));
    return std::make_unique<THTTPRIO>(Addr.isEmpty() ? EnderecoISDM(false) : Addr);
}

void Initialization() {
    if (!gCounter.Enter()) return;
    TInvokableClassRegistry& inv = InvRegistry();
    inv.SetCurrentUnit(QStringLiteral("WS_MDE"));
    inv.RegisterInterface(ISDM_Info, QStringLiteral("urn:U_SDM-ISDM"), QStringLiteral("utf-8"), {}, {});
    inv.RegisterDefaultSOAPAction(ISDM_Info, QStringLiteral("urn:U_SDM-ISDM#%operationName%"));
    inv.SetCurrentUnit({});
    RegisterTypes(QStringLiteral("WS_MDE"), kTypes, std::size(kTypes));
}

void Finalization() { gCounter.Leave(); }

} // namespace korvel::soap::WS_MDE
