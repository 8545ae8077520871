#pragma once
// The cargo insurer's endorsement service (SOAP, RPC style): its interface ATMWebSvrPortType, the
// registration of the interface and the getter of a proxy bound to the service's address.
#include <QString>

#include <memory>

namespace korvel::net::soap {
class THTTPRIO;
struct InterfaceInfo;
} // namespace korvel::net::soap

namespace korvel::edoc::U_AverbacaoSeguroATM {

extern const ::korvel::net::soap::InterfaceInfo ATMWebSvrPortType_Info;

// The service's operations through a transport: the caller's, or one of its own that lives as long
// as the interface. Every operation answers the service's text.
class ATMWebSvrPortType {
public:
    explicit ATMWebSvrPortType(::korvel::net::soap::THTTPRIO& rio);
    explicit ATMWebSvrPortType(std::unique_ptr<::korvel::net::soap::THTTPRIO> own);
    ~ATMWebSvrPortType();

    ::korvel::net::soap::THTTPRIO& Transport() const { return *rio_; }

    QString averbaCTe(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlCTe);
    QString averbaCTe20(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlCTe);
    QString averbaNFe(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlNFe);
    QString averbaNFe20(const QString& usuario, const QString& senha, const QString& codatm, const QString& xmlNFe);
    QString listaErros(const QString& usuario, const QString& senha, const QString& codatm);

private:
    ::korvel::net::soap::THTTPRIO* rio_;
    std::unique_ptr<::korvel::net::soap::THTTPRIO> own_;
};

// The service's address: the installation setting ATM_AVERBACAO_HOST (scheme and host, https for
// a secured service) followed by the endpoint's path; without the setting the call is refused, so
// no insurer's address is ever built in.
QString EnderecoAverbacao(bool UseWSDL);

// The interface bound to Addr (the default address when empty) through HTTPRIO, or through a
// transport of its own when none is given; with UseWSDL, Addr is the description whose port
// "ATMWebSvrPort" of the service "ATMWebSvr" gives the address.
std::unique_ptr<ATMWebSvrPortType> ObtemServicoAverbacao(bool UseWSDL = false, const QString& Addr = {},
                                                         ::korvel::net::soap::THTTPRIO* HTTPRIO = nullptr);

void Initialization();

} // namespace korvel::edoc::U_AverbacaoSeguroATM
