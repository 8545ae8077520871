/*
 * Registers the freight-payment interface and its types as the module loads, and runs its single
 * operation over the caller's transport. execute sends one requestTO and collects the reply's
 * records into a responseTO. The namespace comes from an installation setting that is read during
 * registration.
 */
#include "soap/WS_PamCard.h"

#include "platform/core/settings.h"
#include "soap/soap_model.h"

#include <iterator>

namespace korvel::soap::WS_PamCard {

#include "soap/soap_define.h"
#include "soap/WS_PamCard_types.def"
#include "soap/soap_undef.h"

using namespace ::korvel::net::soap;

namespace {

const QString kUnit = QStringLiteral("WS_PamCard");

const ParamInfo kExecute[] = {{"arg0", Kind::Contract, &requestTO::kInfo, ParamDir::In}};
const OperationInfo kOperations[] = {
    {"execute", kExecute, int(std::size(kExecute)), true, {"", Kind::Array, &responseTO_Info, ParamDir::Out}},
};

const TypeReg kTypes[] = {
#include "soap/soap_register.h"
#include "soap/WS_PamCard_types.def"
#include "soap/soap_undef.h"
};

UnitCounter gCounter;
const struct AtLoad {
    AtLoad() { Initialization(); }
} gAtLoad;

} // namespace

const InterfaceInfo WSTransacional_Info{"WSTransacional", "{A6A849BF-5D18-B19D-674A-39B261FB9539}", kOperations,
                                        int(std::size(kOperations))};

responseTO WSTransacional::execute(const requestTO* arg0)
{
    SoapValue a, r;
    // SoapValue::object points to non-const, hence the cast; the parameter is described as In, and
    // nothing here writes through it.
    a.object = const_cast<requestTO*>(arg0);
    rio_.Invoke(WSTransacional_Info, QStringLiteral("execute"), {{&a}}, &r);
    responseTO out;
    for (TRemotable* o : r.objects)
        out.append(static_cast<fieldTO*>(o));
    return out;
}

void Initialization()
{
    if (!gCounter.Enter())
        return;
    // Read only here, so a later change of the setting does not reach the registration. An unset
    // value is not refused: interface and types then go under an empty namespace.
    const QString ns = ::korvel::InstallationSetting(QStringLiteral("PAMCARD_NAMESPACE")).trimmed();
    TInvokableClassRegistry& inv = InvRegistry();
    inv.SetCurrentUnit(kUnit);
    inv.RegisterInterface(WSTransacional_Info, ns, QString(), {}, {});
    inv.RegisterInvokeOptions(WSTransacional_Info, ioDocument);
    // kOperations leaves the result unnamed; its name "return" is given here and has to agree with
    // the RegisterParamInfo call for it below.
    inv.RegisterMethodInfo(WSTransacional_Info, QStringLiteral("execute"), {}, QStringLiteral("return"), 0);
    inv.RegisterParamInfo(WSTransacional_Info, QStringLiteral("execute"), QStringLiteral("arg0"), {}, {}, {}, 0);
    inv.RegisterParamInfo(WSTransacional_Info, QStringLiteral("execute"), QStringLiteral("return"), {}, {},
                          QStringLiteral("fields"), 0);
    inv.SetCurrentUnit({});
    RegisterTypes(kUnit, kTypes, std::size(kTypes));
    // Follows RegisterTypes, which is given no namespace, so that the unit's types share the
    // interface's ns.
    RemClassRegistry().RebindNamespace(kUnit, ns);
}

void Finalization() { gCounter.Leave(); }

} // namespace korvel::soap::WS_PamCard
