// A traceability sender for the tests, loaded by the module as the real one is: it keeps every
// call it gets and answers the replies the test queued (else "OK").
#include <deque>
#include <string>
#include <vector>

namespace {
struct Chamada {
    std::string url, xml, usuario, senha;
};
std::vector<Chamada> gChamadas;
std::deque<std::string> gRespostas;
std::string gResposta;
} // namespace

extern "C" {

__attribute__((visibility("default"))) const char* envioXML(const char* url, const char* xml, const char* usuario,
                                                            const char* senha)
{
    gChamadas.push_back({url, xml, usuario, senha});
    if (gRespostas.empty()) {
        gResposta = "OK";
    } else {
        gResposta = gRespostas.front();
        gRespostas.pop_front();
    }
    return gResposta.c_str();
}

__attribute__((visibility("default"))) void fake_safetrace_limpa()
{
    gChamadas.clear();
    gRespostas.clear();
}

__attribute__((visibility("default"))) void fake_safetrace_responde(const char* resposta) { gRespostas.emplace_back(resposta); }

__attribute__((visibility("default"))) int fake_safetrace_chamadas() { return int(gChamadas.size()); }

// campo: 0 address, 1 report, 2 user, 3 password.
__attribute__((visibility("default"))) const char* fake_safetrace_chamada(int i, int campo)
{
    const Chamada& c = gChamadas.at(std::size_t(i));
    return (campo == 0 ? c.url : campo == 1 ? c.xml : campo == 2 ? c.usuario : c.senha).c_str();
}
}
