// A SOAP service's reply, read as the reply of one operation of the registered proxies (RPC and
// document style, with references between values), and as one record read on its own.
#include "fuzz_support.h"
#include "platform/net/http.h"
#include "platform/net/soap.h"
#include "soap/InvoiceCareServices1.h"
#include "soap/WSIntegracaoRavex.h"
#include "soap/WS_CEP.h"
#include "soap/WS_SMP.h"

#include <memory>
#include <vector>

using namespace korvel::net::soap;

namespace {

// Frees what the reader made in one parameter or result.
void Release(Kind kind, const void* type, SoapValue& v) {
    if (kind == Kind::Contract) delete v.object;
    if (kind == Kind::DateTime) delete v.dateTime;
    if (kind == Kind::Decimal) delete v.decimal;
    if (kind == Kind::Array && static_cast<const ArrayInfo*>(type)->itemKind == Kind::Contract) qDeleteAll(v.objects);
}

struct Operation {
    const InterfaceInfo* iface;
    const OperationInfo* op;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    static const std::vector<Operation> operations = [] {
        // The units register themselves at load only when something else of theirs is linked.
        korvel::soap::WS_CEP::Initialization();
        korvel::soap::WS_SMP::Initialization();
        korvel::soap::WSIntegracaoRavex::Initialization();
        korvel::soap::InvoiceCareServices1::Initialization();
        std::vector<Operation> all;
        for (const RegisteredInterface& r : InvRegistry().Interfaces())
            for (int i = 0; i < r.info->operationCount; ++i) all.push_back({r.info, &r.info->operations[i]});
        return all;
    }();
    if (size < 1 || operations.empty()) return 0;
    const Operation& o = operations[data[0] % operations.size()];
    korvel::net::HttpResponse response;
    response.statusCode = 200;
    response.body = fuzz::Bytes(data + 1, size - 1);

    std::vector<SoapValue> values(size_t(o.op->paramCount));
    std::vector<CallArg> args;
    for (SoapValue& v : values) args.push_back({&v});
    SoapValue result;
    fuzz::Expected([&] {
        THTTPRIO::ReadResponse(*o.iface, QString::fromUtf8(o.op->name), response, args, &result);
    });
    for (int i = 0; i < o.op->paramCount; ++i)
        if (o.op->params[i].dir != ParamDir::In) Release(o.op->params[i].kind, o.op->params[i].type, values[size_t(i)]);
    if (o.op->hasResult) Release(o.op->result.kind, o.op->result.type, result);

    // The same bytes as one record of the operation's result type, when it is a record.
    if (o.op->hasResult && o.op->result.kind == Kind::Contract)
        fuzz::Expected([&] {
            std::unique_ptr<TRemotable> record(
                ContractFromXml(response.body, *static_cast<const ClassInfo*>(o.op->result.type)));
        });
    return 0;
}
