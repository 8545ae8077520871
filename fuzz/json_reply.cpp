// A REST service's JSON reply as the integrations read it: the body decoded by the charset its
// Content-Type declares, then searched for a member as the checkout and the trip-monitoring readers do.
#include "fuzz_support.h"
#include "integrations/Cielo.API.Checkout.h"
#include "integrations/U_IntegracaoMonitoramentoViagens.h"
#include "platform/net/http.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Start();
    if (size < 2) return 0;
    static const char* const tipos[] = {"", "application/json", "application/json; charset=utf-8",
                                        "application/json; charset=ISO-8859-1", "text/plain;charset=\"windows-1252\"",
                                        "application/json; charset=nao-existe", "application/json; charset="};
    static const char* const campos[] = {"status", "message", "id", "Token", "errors", "access_token", ""};
    korvel::net::HttpResponse response;
    response.statusCode = 200;
    const char* tipo = tipos[data[0] % (sizeof tipos / sizeof *tipos)];
    if (*tipo) response.headers.append(qMakePair(QByteArray("Content-Type"), QByteArray(tipo)));
    const QString campo = QString::fromLatin1(campos[data[1] % (sizeof campos / sizeof *campos)]);
    response.body = fuzz::Bytes(data + 2, size - 2);
    fuzz::Expected([&] {
        const QString texto = response.Text();
        const QString utf8 = QString::fromUtf8(response.Utf8Body());
        Cielo::API::Checkout::getCamposJsonString(texto, campo);
        U_IntegracaoMonitoramentoViagens::TF_IntegracaoMonitoramentoViagens::getCamposJsonString(utf8, campo);
    });
    return 0;
}
