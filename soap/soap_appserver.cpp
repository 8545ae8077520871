/*
 * Carries out the provider operations of TAppServerProxy as remote calls. Each method packs its
 * arguments into local SoapValue slots, passes their addresses to the transport with the
 * interface's description and the operation's name, and unpacks the reply from the same slots. The
 * slots must stand in the order of the operation's parameter table in the header, since they go
 * over by position and without names.
 */
#include "soap/soap_appserver.h"

namespace korvel::soap {

using namespace ::korvel::net::soap;

namespace {
// A slot has one field per sort of value, so the field filled here must suit the Kind in the
// parameter table: text for String, integer for Int, any for AnyType.
SoapValue Text(const QString& s) { SoapValue v; v.text = s; return v; }
SoapValue Int(int i) { SoapValue v; v.integer = i; return v; }
SoapValue Any(const Variant& a) { SoapValue v; v.any = a; return v; }
} // namespace

Variant TAppServerProxy::AS_ApplyUpdates(const QString& ProviderName, const Variant& Delta, int MaxErrors, Variant& OwnerData,
                                 int& ErrorCount) {
    SoapValue a = Text(ProviderName), b = Any(Delta), c = Int(MaxErrors), d = Any(OwnerData), e, r;
    rio_.Invoke(info_, QStringLiteral("AS_ApplyUpdates"), {{&a}, {&b}, {&c}, {&d}, {&e}}, &r);
    // The caller's variables are written only once Invoke has returned, so an exception from it
    // leaves them as they were.
    OwnerData = d.any;
    ErrorCount = int(e.integer);
    return r.any;
}

Variant TAppServerProxy::AS_GetRecords(const QString& ProviderName, int Count, int Options, const QString& CommandText,
                               Variant& Params, Variant& OwnerData, int& RecsOut) {
    // e and f go out filled and come back changed, while g and r start empty and are only filled
    // by the reply.
    SoapValue a = Text(ProviderName), b = Int(Count), c = Int(Options), d = Text(CommandText), e = Any(Params),
              f = Any(OwnerData), g, r;
    rio_.Invoke(info_, QStringLiteral("AS_GetRecords"), {{&a}, {&b}, {&c}, {&d}, {&e}, {&f}, {&g}}, &r);
    Params = e.any;
    OwnerData = f.any;
    RecsOut = int(g.integer);
    return r.any;
}

Variant TAppServerProxy::AS_DataRequest(const QString& ProviderName, const Variant& Data) {
    SoapValue a = Text(ProviderName), b = Any(Data), r;
    rio_.Invoke(info_, QStringLiteral("AS_DataRequest"), {{&a}, {&b}}, &r);
    return r.any;
}

Variant TAppServerProxy::AS_GetProviderNames() {
    SoapValue r;
    rio_.Invoke(info_, QStringLiteral("AS_GetProviderNames"), {}, &r);
    return r.any;
}

Variant TAppServerProxy::AS_GetParams(const QString& ProviderName, Variant& OwnerData) {
    SoapValue a = Text(ProviderName), b = Any(OwnerData), r;
    rio_.Invoke(info_, QStringLiteral("AS_GetParams"), {{&a}, {&b}}, &r);
    OwnerData = b.any;
    return r.any;
}

Variant TAppServerProxy::AS_RowRequest(const QString& ProviderName, const Variant& Row, int RequestType, Variant& OwnerData) {
    SoapValue a = Text(ProviderName), b = Any(Row), c = Int(RequestType), d = Any(OwnerData), r;
    rio_.Invoke(info_, QStringLiteral("AS_RowRequest"), {{&a}, {&b}, {&c}, {&d}}, &r);
    OwnerData = d.any;
    return r.any;
}

void TAppServerProxy::AS_Execute(const QString& ProviderName, const QString& CommandText, Variant& Params, Variant& OwnerData) {
    SoapValue a = Text(ProviderName), b = Text(CommandText), c = Any(Params), d = Any(OwnerData);
    // The operation list marks this operation as having no result, hence the null result slot; its
    // answers come back through c and d alone.
    rio_.Invoke(info_, QStringLiteral("AS_Execute"), {{&a}, {&b}, {&c}, {&d}}, nullptr);
    Params = c.any;
    OwnerData = d.any;
}

} // namespace korvel::soap
