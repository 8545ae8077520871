/*
 * Registers document-style interfaces and runs their calls. Registration records the interface
 * first, then each operation with its parameters and result. For a call, the small Arg functions
 * wrap values into slots, and InvokeOperation hands those to the transport and gives back the
 * reply's object.
 */
#include "soap/soap_operations.h"

#include <vector>

namespace korvel::soap {

namespace sr = ::korvel::net::soap;

void RegisterDocumentInterface(const QString& unit, const sr::InterfaceInfo& iface, const QString& ns,
                               const QString& actionTemplate, const OperationReg* ops, std::size_t count,
                               const QString& resultNs) {
    sr::TInvokableClassRegistry& inv = sr::InvRegistry();
    // Set before the registrations and cleared after the last one, so that they fall under this
    // unit.
    inv.SetCurrentUnit(unit);
    inv.RegisterInterface(iface, ns, QStringLiteral("utf-8"), {}, {});
    inv.RegisterDefaultSOAPAction(iface, actionTemplate);
    inv.RegisterInvokeOptions(iface, sr::ioDocument);
    for (std::size_t i = 0; i < count; ++i) {
        const QString op = QString::fromUtf8(ops[i].name);
        // An operation GetX has its result registered as GetXResult, both as the method's return
        // name and as a parameter entry below.
        const QString returnName = op + QStringLiteral("Result");
        inv.RegisterMethodInfo(iface, op, {}, returnName, sr::kOptional | sr::kNillable);
        for (int p = 0; p < ops[i].paramCount; ++p) {
            const ParamReg& reg = ops[i].params[p];
            if (!reg.name) continue;
            inv.RegisterParamInfo(iface, op, QString::fromUtf8(reg.name), {}, QString::fromUtf8(reg.ns),
                                  QString::fromUtf8(reg.itemName), reg.flags);
        }
        // An operation's own result namespace wins over the interface-wide resultNs, which serves
        // when the operation gives a null one.
        inv.RegisterParamInfo(iface, op, returnName, {}, ops[i].resultNs ? QString::fromUtf8(ops[i].resultNs) : resultNs, {},
                              sr::kNillable);
    }
    inv.SetCurrentUnit({});
}

sr::SoapValue ObjectArg(const sr::TRemotable* object) {
    sr::SoapValue v;
    // The request only reads the contract; the runtime's value slot is not const.
    v.object = const_cast<sr::TRemotable*>(object);
    return v;
}

sr::SoapValue IntsArg(const QList<int>& values) {
    sr::SoapValue v;
    v.ints = values;
    return v;
}

sr::SoapValue TextsArg(const QStringList& texts) {
    sr::SoapValue v;
    v.strings = texts;
    return v;
}

sr::SoapValue BytesArg(const QByteArray& bytes) {
    sr::SoapValue v;
    v.bytes = bytes;
    return v;
}

sr::SoapValue TextArg(const QString& text) {
    sr::SoapValue v;
    v.text = text;
    return v;
}

sr::SoapValue IntArg(qint64 value) {
    sr::SoapValue v;
    v.integer = value;
    return v;
}

// Stores the pointer without copying the decimal, so the caller's object must live until the call
// is over.
sr::SoapValue DecimalArg(const sr::TXSDecimal* value) {
    sr::SoapValue v;
    v.decimal = const_cast<sr::TXSDecimal*>(value);
    return v;
}

sr::SoapValue DateTimeArg(const sr::TXSDateTime* value) {
    sr::SoapValue v;
    v.dateTime = const_cast<sr::TXSDateTime*>(value);
    return v;
}

// Builds pointers into the caller's array, which must stay in place during the call. The count
// leaves out the closing slot the proxies append, so an operation without parameters passes 0. The
// object comes back as its base type, and the proxy casts it to the operation's result class.
sr::TRemotable* InvokeOperation(sr::THTTPRIO& rio, const sr::InterfaceInfo& iface, const char* operation,
                                sr::SoapValue* values, int count) {
    std::vector<sr::CallArg> args;
    args.reserve(size_t(count));
    for (int i = 0; i < count; ++i) args.push_back({&values[i]});
    sr::SoapValue result;
    rio.Invoke(iface, QString::fromUtf8(operation), args, &result);
    return result.object;
}

} // namespace korvel::soap
