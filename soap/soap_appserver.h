/*
 * Describes a fixed set of provider operations twice, once as data and once as callable methods,
 * and the two must agree. The tables give each operation's parameters in order, with kind and
 * direction; the macro turns them into rows that an interface places at the head of its own
 * operation list. The proxy then calls the operations under that interface's description, so one
 * proxy class serves every interface whose list starts with these rows.
 */
#pragma once
// The seven generic provider operations that the application-server SOAP interfaces carry before
// their own: the parameter tables for an interface's operation list, and the proxy part that
// calls them.
#include "platform/net/soap.h"

#include <iterator>

namespace korvel::soap {

namespace appserver {
using ::korvel::net::soap::Kind;
using ::korvel::net::soap::ParamDir;
using ::korvel::net::soap::ParamInfo;
// Stands in the result column of an operation that returns nothing; its row also carries false for
// having a result.
inline constexpr ParamInfo kNone{"", Kind::AnyType, nullptr, ParamDir::In};
// The result descriptor shared by the operations that return a Variant.
inline constexpr ParamInfo kAny{"", Kind::AnyType, nullptr, ParamDir::Out};
// Row order is part of the contract: the proxy passes its slots in this order, so a row moved or
// added here needs the same change in the matching method. The macro takes the count with
// std::size, so that follows by itself.
inline const ParamInfo kApplyUpdates[] = {{"ProviderName", Kind::String, nullptr, ParamDir::In},
    {"Delta", Kind::AnyType, nullptr, ParamDir::In}, {"MaxErrors", Kind::Int, nullptr, ParamDir::In},
    {"OwnerData", Kind::AnyType, nullptr, ParamDir::InOut}, {"ErrorCount", Kind::Int, nullptr, ParamDir::Out}};
// Params and OwnerData are InOut and RecsOut is Out, which is why the proxy copies back the fifth,
// sixth and seventh slots.
inline const ParamInfo kGetRecords[] = {{"ProviderName", Kind::String, nullptr, ParamDir::In},
    {"Count", Kind::Int, nullptr, ParamDir::In}, {"Options", Kind::Int, nullptr, ParamDir::In},
    {"CommandText", Kind::String, nullptr, ParamDir::In}, {"Params", Kind::AnyType, nullptr, ParamDir::InOut},
    {"OwnerData", Kind::AnyType, nullptr, ParamDir::InOut}, {"RecsOut", Kind::Int, nullptr, ParamDir::Out}};
inline const ParamInfo kDataRequest[] = {{"ProviderName", Kind::String, nullptr, ParamDir::In},
    {"Data", Kind::AnyType, nullptr, ParamDir::In}};
inline const ParamInfo kGetParams[] = {{"ProviderName", Kind::String, nullptr, ParamDir::In},
    {"OwnerData", Kind::AnyType, nullptr, ParamDir::InOut}};
inline const ParamInfo kRowRequest[] = {{"ProviderName", Kind::String, nullptr, ParamDir::In},
    {"Row", Kind::AnyType, nullptr, ParamDir::In}, {"RequestType", Kind::Int, nullptr, ParamDir::In},
    {"OwnerData", Kind::AnyType, nullptr, ParamDir::InOut}};
// Both InOut rows matter here, as the operation has no result to carry an answer.
inline const ParamInfo kExecute[] = {{"ProviderName", Kind::String, nullptr, ParamDir::In},
    {"CommandText", Kind::String, nullptr, ParamDir::In}, {"Params", Kind::AnyType, nullptr, ParamDir::InOut},
    {"OwnerData", Kind::AnyType, nullptr, ParamDir::InOut}};
} // namespace appserver

// The first seven entries of an application-server interface's operation list.
#define SOAP_APPSERVER_OPERATIONS \
    {"AS_ApplyUpdates", ::korvel::soap::appserver::kApplyUpdates, int(std::size(::korvel::soap::appserver::kApplyUpdates)), true, ::korvel::soap::appserver::kAny}, \
    {"AS_GetRecords", ::korvel::soap::appserver::kGetRecords, int(std::size(::korvel::soap::appserver::kGetRecords)), true, ::korvel::soap::appserver::kAny}, \
    {"AS_DataRequest", ::korvel::soap::appserver::kDataRequest, int(std::size(::korvel::soap::appserver::kDataRequest)), true, ::korvel::soap::appserver::kAny}, \
    {"AS_GetProviderNames", nullptr, 0, true, ::korvel::soap::appserver::kAny}, \
    {"AS_GetParams", ::korvel::soap::appserver::kGetParams, int(std::size(::korvel::soap::appserver::kGetParams)), true, ::korvel::soap::appserver::kAny}, \
    {"AS_RowRequest", ::korvel::soap::appserver::kRowRequest, int(std::size(::korvel::soap::appserver::kRowRequest)), true, ::korvel::soap::appserver::kAny}, \
    {"AS_Execute", ::korvel::soap::appserver::kExecute, int(std::size(::korvel::soap::appserver::kExecute)), false, ::korvel::soap::appserver::kNone},

// The generic operations through the caller's client, for the interface given.
class TAppServerProxy {
public:
    // Keeps references to both arguments and owns neither, so the transport and the description
    // must outlive the proxy.
    TAppServerProxy(::korvel::net::soap::THTTPRIO& rio, const ::korvel::net::soap::InterfaceInfo& info) : rio_(rio), info_(info) {}

    // OwnerData is sent and then overwritten with what came back; ErrorCount is output only, and
    // its value before the call is not sent.
    Variant AS_ApplyUpdates(const QString& ProviderName, const Variant& Delta, int MaxErrors, Variant& OwnerData,
                            int& ErrorCount);
    // Returns the reply's Variant, with RecsOut set from the reply and Params and OwnerData
    // replaced.
    Variant AS_GetRecords(const QString& ProviderName, int Count, int Options, const QString& CommandText,
                          Variant& Params, Variant& OwnerData, int& RecsOut);
    Variant AS_DataRequest(const QString& ProviderName, const Variant& Data);
    Variant AS_GetProviderNames();
    Variant AS_GetParams(const QString& ProviderName, Variant& OwnerData);
    Variant AS_RowRequest(const QString& ProviderName, const Variant& Row, int RequestType, Variant& OwnerData);
    void AS_Execute(const QString& ProviderName, const QString& CommandText, Variant& Params, Variant& OwnerData);

protected:
    ::korvel::net::soap::THTTPRIO& rio_;
    // Names the interface on whose behalf the operations are called; its operation list should
    // begin with SOAP_APPSERVER_OPERATIONS.
    const ::korvel::net::soap::InterfaceInfo& info_;
};

} // namespace korvel::soap
