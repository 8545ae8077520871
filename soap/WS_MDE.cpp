/*
 * Describes the received-documents interface to the SOAP runtime, makes its two queries and
 * prepares the client they run on. A caller obtains a bound transport from GetISDM, builds an ISDM
 * on it and keeps the transport alive while calling. Each query passes its arguments to Invoke by
 * position and converts the reply to a byte or a list of records. Interface and types are
 * registered as the module loads.
 */
#include "soap/WS_MDE.h"

#include "platform/core/settings.h"
#include "soap/soap_appserver.h"
#include "soap/soap_model.h"

#include <iterator>

namespace korvel::soap::WS_MDE {

#include "soap/soap_define.h"
#include "soap/WS_MDE_types.def"
#include "soap/soap_undef.h"

using namespace ::korvel::net::soap;

namespace {
constexpr ParamDir In = ParamDir::In, InOut = ParamDir::InOut, Out = ParamDir::Out;

const ParamInfo kXmlArmazenado[] = {{"grupo", Kind::String, nullptr, In}, {"chave", Kind::String, nullptr, In}};
// ConsultaNotasDestinadas passes its values in this same order; a parameter added or moved here
// has to change there too.
const ParamInfo kConsultaNotasDestinadas[] = {{"grupo", Kind::String, nullptr, In}, {"cnpj", Kind::String, nullptr, In},
    {"datainicial", Kind::String, nullptr, In}, {"datafinal", Kind::String, nullptr, In}, {"limit", Kind::Int, nullptr, In},
    {"customwhere", Kind::String, nullptr, In}};
// The byte result is described as an integer, so XmlArmazenado reads it from the integer member
// and narrows it.
constexpr ParamInfo kByteResult{"", Kind::Int, nullptr, Out};
constexpr ParamInfo kNFeResult{"", Kind::Array, &NFeStructArray_Info, Out};

const OperationInfo kOperations[] = {
    SOAP_APPSERVER_OPERATIONS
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

NFeStructArray Records(const SoapValue& v) {
    NFeStructArray out;
    // Only pointers are copied, so the records in the list are the reply's own. The cast is
    // unchecked and relies on kNFeResult naming the NFeStruct array.
    for (TRemotable* o : v.objects) out.append(static_cast<NFeStruct*>(o));
    return out;
}

UnitCounter gCounter;
// Runs Initialization at load, so it stays below gCounter and the tables that Initialization uses.
const struct AtLoad {
    AtLoad() { Initialization(); }
} gAtLoad;
} // namespace

const InterfaceInfo ISDM_Info{"ISDM", "{C5A3E1D2-6B4F-4E8A-9D17-2F0B8C6A4E31}", kOperations,
                                 int(std::size(kOperations))};

quint8 ISDM::XmlArmazenado(const QString& grupo, const QString& chave) {
    SoapValue a = Text(grupo), b = Text(chave), r;
    rio_.Invoke(ISDM_Info, QStringLiteral("XmlArmazenado"), {{&a}, {&b}}, &r);
    // Keeps the low eight bits: 1 stays 1, while 256 would become 0.
    return quint8(r.integer);
}

NFeStructArray ISDM::ConsultaNotasDestinadas(const QString& grupo, const QString& cnpj, const QString& datainicial,
                                             const QString& datafinal, int limit, const QString& customwhere) {
    SoapValue a = Text(grupo), b = Text(cnpj), c = Text(datainicial), d = Text(datafinal), e = Int(limit), f = Text(customwhere), r;
    rio_.Invoke(ISDM_Info, QStringLiteral("ConsultaNotasDestinadas"), {{&a}, {&b}, {&c}, {&d}, {&e}, {&f}}, &r);
    return Records(r);
}

QString EnderecoISDM(bool UseWSDL) {
    // Trimming comes before the test, so a setting of blanks alone counts as missing and throws.
    // "host/" without UseWSDL gives "host/XmlDbWS.dll/soap/ISDM".
    QString host = ::korvel::InstallationSetting(QStringLiteral("ISDM_HOST")).trimmed();
    if (host.isEmpty())
        throw ::korvel::Exception(QStringLiteral("Endereço do serviço de documentos destinados não configurado (ISDM_HOST)."));
    while (host.endsWith(QLatin1Char('/'))) host.chop(1);
    return host + (UseWSDL ? QStringLiteral("/XmlDbWS.dll/wsdl/ISDM") : QStringLiteral("/XmlDbWS.dll/soap/ISDM"));
}

std::unique_ptr<THTTPRIO> GetISDM(bool UseWSDL, const QString& Addr) {
    // The setting is read only when Addr is empty, so a call with its own address works without
    // ISDM_HOST. A given Addr is used unchanged, and with UseWSDL it has to be the description's
    // address.
    const QString endereco = Addr.isEmpty() ? EnderecoISDM(UseWSDL) : Addr;
    auto rio = std::make_unique<THTTPRIO>();
    // With the description the address is the one its port names.
    rio->Bind(endereco, UseWSDL, QStringLiteral("ISDMservice"), QStringLiteral("ISDMPort"));
    return rio;
}

void Initialization() {
    if (!gCounter.Enter()) return;
    TInvokableClassRegistry& inv = InvRegistry();
    inv.SetCurrentUnit(QStringLiteral("WS_MDE"));
    inv.RegisterInterface(ISDM_Info, QStringLiteral("urn:U_SDM-ISDM"), QStringLiteral("utf-8"), {}, {});
    // The placeholder stands for the operation's name, so XmlArmazenado has the action
    // "urn:U_SDM-ISDM#XmlArmazenado".
    inv.RegisterDefaultSOAPAction(ISDM_Info, QStringLiteral("urn:U_SDM-ISDM#%operationName%"));
    inv.SetCurrentUnit({});
    RegisterTypes(QStringLiteral("WS_MDE"), kTypes, std::size(kTypes));
}

void Finalization() { gCounter.Leave(); }

} // namespace korvel::soap::WS_MDE
