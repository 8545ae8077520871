// The module's forms that the enterprise system's own menus open, resolved by name like the other
// entry points. A list of keys comes as a pointer to its first value and the count; exceptions
// reach the host as in exports.cpp.
#include "module/U_Aberturas.h"

#include <QList>

#define KORVEL_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
QList<double> chaves(const double* ids, int quantidade)
{
    QList<double> lista;
    for (int i = 0; ids && i < quantidade; ++i)
        lista << ids[i];
    return lista;
}
} // namespace

KORVEL_EXPORT void gerenciarNFe(int id_nota_fiscal) { U_Modulo::GerenciarNFe(id_nota_fiscal); }

KORVEL_EXPORT void gerenciarNFSe(const double* ids, int quantidade) { U_Modulo::GerenciarNFSe(chaves(ids, quantidade)); }

KORVEL_EXPORT void gerenciarCTe(const double* ids, int quantidade) { U_Modulo::GerenciarCTe(chaves(ids, quantidade)); }

KORVEL_EXPORT void gerenciarViagem(const double* ids, int quantidade) { U_Modulo::GerenciarViagem(chaves(ids, quantidade)); }

KORVEL_EXPORT void gerenciarMDFe(const double* ids, int quantidade) { U_Modulo::GerenciarMDFe(chaves(ids, quantidade)); }

KORVEL_EXPORT void Ex_F_Dados_XML_Novo(int empresa) { U_Modulo::AbreDadosXML(empresa); }

KORVEL_EXPORT void Ex_F_eDocImpressaoBoleto(int empresa, const double* notas, int quantidade)
{
    U_Modulo::AbreImpressaoBoleto(empresa, chaves(notas, quantidade));
}

KORVEL_EXPORT void Ex_F_Titulo_Pagar() { U_Modulo::AbreTitulosPagar(); }

KORVEL_EXPORT void Ex_F_IntegracaoMonitoramentoViagens(int empresa, double sequencial_romaneio)
{
    U_Modulo::AbreMonitoramentoViagem(empresa, sequencial_romaneio);
}
