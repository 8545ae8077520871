#pragma once
// The connection to the outside e-document manager that the browse and detail forms share: its
// address from the company's parameters and the client prepared with the company's identity.
#include <QString>

namespace korvel::net {
class HttpClient;
}

namespace korvel::invoices {

// host + ":" + port, with "http://" in front unless the host names its own scheme.
QString EnderecoManager(const QString& host, const QString& porta);

// The manager's parameters that must be filled, with the warning each one's absence gives, in
// the order the warnings are written; the delimiter comes last.
struct ParametroManager {
    const char* campo;
    const char* aviso;
};
extern const ParametroManager kParametrosManager[6];

struct AcessoManager {
    QString url;
    QString cnpj;
    QString grupo;
    QString usuario;
    QString senha;
};

// The client's headers name the company and its group, and the credentials follow the rule below.
void PreparaClienteManager(net::HttpClient& http, const AcessoManager& acesso);
// The user and password go as basic authentication and only to an https address, so that they
// never cross the network in clear; to a plain http address the client sends none.
void AutenticaManager(net::HttpClient& http, const AcessoManager& acesso);

} // namespace korvel::invoices
