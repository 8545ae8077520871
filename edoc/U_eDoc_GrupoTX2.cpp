/*
 * Turns query rows into tx2 text appended to the caller's list. The part functions only build the
 * markers, GruposTX2 walks the rows, GrupoTX2 frames one row and CamposTX2 writes its field lines.
 */
#include "edoc/U_eDoc_GrupoTX2.h"

#include "edoc/U_eDoc_LinhaCampo.h"

#include "platform/data/query.h"

namespace korvel::edoc {

void CamposTX2(QStringList& lista, TQuery& q)
{
    if (q.FieldCount() < 2)
        return;
    // Stops before the last column: a row of A, B and ID writes A and B.
    for (int i = 0; i < q.FieldCount() - 1; ++i) {
        TField* f = q.Fields(i);
        if (f->IsNull())
            continue;
        lista << LinhaCampo(f->FieldName(), f->AsString());
    }
}

void GrupoTX2(QStringList& lista, TQuery& q, const QString& abre, const QString& fecha, const std::function<void()>& dentro)
{
    lista << abre;
    CamposTX2(lista, q);
    if (dentro)
        dentro();
    lista << fecha;
}

void GruposTX2(QStringList& lista, TQuery& q, const QString& abre, const QString& fecha, const std::function<void()>& dentro)
{
    // Leaves the query at its end, so a second call writes nothing until it is repositioned.
    for (; !q.Eof(); q.Next())
        GrupoTX2(lista, q, abre, fecha, dentro);
}

void ParteTX2(QStringList& lista, TQuery& q, const QString& nome, const std::function<void()>& dentro)
{
    GrupoTX2(lista, q, QStringLiteral("INCLUIRPARTE=") + nome, QStringLiteral("SALVARPARTE=") + nome, dentro);
}

void PartesTX2(QStringList& lista, TQuery& q, const QString& nome)
{
    GruposTX2(lista, q, QStringLiteral("INCLUIRPARTE=") + nome, QStringLiteral("SALVARPARTE=") + nome);
}

} // namespace korvel::edoc
