#pragma once
// Readers of the mapping grids' fields that the saves of every layout's form share.
#include "invoices/valores_decimais.h"
#include "platform/data/db.h"

#include <QString>

namespace korvel::xml_import::campos {

inline TField* campo(TDataSet* t, const char* nome) { return t->FieldByName(QString::fromLatin1(nome)); }
inline QString texto(TDataSet* t, const char* nome) { return campo(t, nome)->AsString(); }
inline invoices::Valor valor(TDataSet* t, const char* nome) { return invoices::Valor::De(campo(t, nome)); }
// A tax code as the tables key it: at least three digits.
inline QString tresDigitos(const QString& codigo) { return codigo.size() >= 3 ? codigo : codigo.rightJustified(3, QLatin1Char('0')); }
// Whether the row's "group the material" box is ticked, however the grid wrote it.
inline bool marcado(TDataSet* t)
{
    const QString m = texto(t, "AgruparMaterial").trimmed();
    return !m.isEmpty() && m != QLatin1String("0") && m.compare(QLatin1String("False"), Qt::CaseInsensitive) != 0;
}

} // namespace korvel::xml_import::campos
