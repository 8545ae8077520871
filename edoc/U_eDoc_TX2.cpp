// The manager's tx2 request format: the writer of one tag query's row and the batch number.
#include "edoc/U_eDoc.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/query.h"

namespace korvel::edoc {

void TF_eDoc::adicionarCamposTX2(QStringList& lista, TQuery* q)
{
    // The last column is the query's key, never a field of the document.
    if (q->FieldCount() < 2)
        return;
    for (int i = 0; i < q->FieldCount() - 1; ++i) {
        TField* f = q->Fields(i);
        if (f->IsNull())
            continue;
        lista << f->FieldName() + QLatin1Char('=') + U_Rotinas_BD::JuntaLinhas(f->AsString()).trimmed();
    }
}

double TF_eDoc::gerarNumeroLote(QStringList& lista)
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("SELECT KORVEL_NFE.sq_numero_lote.NEXTVAL FROM dual"));
    q.Open();
    const double numero = q.Fields(0)->AsFloat();
    lista << QStringLiteral("NumLote=") + QString::number(numero, 'g', 15);
    return numero;
}

} // namespace korvel::edoc
