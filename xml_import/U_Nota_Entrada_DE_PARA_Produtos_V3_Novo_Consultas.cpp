/*
 * Runs the save's statements through one store of prepared queries, preparadas_. A save calls
 * iniciaGravacao first and libera last, with the statements it prepares, opens or executes in
 * between.
 */
#include "xml_import/consultas_gravacao.h"

#include "platform/data/query.h"

namespace korvel::xml_import {

ConsultasGravacao::ConsultasGravacao() = default;
ConsultasGravacao::~ConsultasGravacao() = default;

TQuery* ConsultasGravacao::prepara(const QStringList& linhas, const Valores& valores) { return preparadas_.prepara(linhas, valores); }

TQuery* ConsultasGravacao::abre(const QStringList& linhas, const Valores& valores) { return preparadas_.abre(linhas, valores); }

int ConsultasGravacao::executa(const QStringList& linhas, const Valores& valores)
{
    TQuery* q = prepara(linhas, valores);
    q->ExecSQL();
    // A count of zero, a statement that matched no row, is not an error here: the caller judges
    // it.
    return q->RowsAffected();
}

TQuery* ConsultasGravacao::abreCodigo(const QStringList& linhas, const Valores& valores) { return preparadas_.abreFixa(linhas, valores); }

void ConsultasGravacao::iniciaGravacao() { preparadas_.iniciaRefresco(); }

void ConsultasGravacao::libera()
{
    preparadas_.terminaRefresco();
    preparadas_.libera();
}

} // namespace korvel::xml_import
