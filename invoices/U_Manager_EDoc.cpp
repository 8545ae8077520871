/*
 * Builds the manager's address and sets up an HTTP client's headers and credentials from the
 * company's access data.
 */
#include "invoices/U_Manager_EDoc.h"

#include "platform/net/http.h"

namespace korvel::invoices {

const ParametroManager kParametrosManager[6] = {
    {"XML_HOST", "Atenção! Host não configurado!"},   {"XML_PORTA", "Atenção! Porta não configurada!"},
    {"XML_GRUPO", "Atenção! Grupo não configurado!"}, {"XML_USUARIO", "Atenção! Usuario não configurado!"},
    {"XML_SENHA", "Atenção! Senha não configurada!"}, {"EDOC_DELIMITADOR", "Atenção! Delimitador não configurado!"},
};

// Host "srv" with port "8080" gives "srv:8080" before the scheme is added; both parts are trimmed
// first.
QString EnderecoManager(const QString& host, const QString& porta)
{
    QString url = host.trimmed() + QLatin1Char(':') + porta.trimmed();
    if (!host.trimmed().startsWith(QLatin1String("http"), Qt::CaseInsensitive))
        url = QStringLiteral("http://") + url;
    return url;
}

void PreparaClienteManager(net::HttpClient& http, const AcessoManager& acesso)
{
    // Clearing first keeps a reused client from carrying a previous company's cnpj and grupo.
    http.CustomHeaders().clear();
    http.CustomHeaders().append({QByteArrayLiteral("encode"), QByteArrayLiteral("true")});
    http.CustomHeaders().append({QByteArrayLiteral("cnpj"), acesso.cnpj.toUtf8()});
    http.CustomHeaders().append({QByteArrayLiteral("grupo"), acesso.grupo.toUtf8()});
    AutenticaManager(http, acesso);
}

void AutenticaManager(net::HttpClient& http, const AcessoManager& acesso)
{
    // Earlier credentials are dropped before the scheme is tested, so a client once used with
    // https does not keep them for a plain address.
    http.ClearBasicAuthentication();
    if (acesso.url.trimmed().startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        http.SetBasicAuthentication(acesso.usuario, acesso.senha);
}

} // namespace korvel::invoices
