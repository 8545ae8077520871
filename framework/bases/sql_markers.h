#pragma once
// The list statements' comment markers, after which a filter writes its condition and a sort
// its ORDER BY clause, and the line-style title-click sort of the newer forms.
#include <QString>

namespace korvel {
class TQuery;
class TStrings;
}
namespace korvel::ui {
class TColumn;
}

namespace korvel::framework {

inline const QString MarcaWhere = QStringLiteral("/* Clausula WHERE */");
inline const QString MarcaOrderBy = QStringLiteral("/* Clausula ORDER BY */");

// A field name in double quotes, each double quote inside it doubled.
QString CampoEntreAspas(const QString& campo);

// The last line holding the marker, from the second line on (a marker on the first line counts
// as none); -1 when there is none.
int UltimaLinhaMarcador(const TStrings& sql, const QString& marker);

// When should the sort add the WHERE marker line before its ORDER BY lines.
enum class MarcaWhereQuando { SemMarcaWhere, SemMarcaOrderBy };

// Drops the ORDER BY marker line and what follows, appends the marker and "ORDER BY" with the
// quoted field (and the direction, when given) and reopens the query.
void OrdenaPorLinhas(TQuery* q, const QString& campo, MarcaWhereQuando quando, const QString& direcao = QString());

// Replaces the query's statement (closing it); its parameters keep their values by name.
void TrocaSQLMantendoParametros(TQuery* q, const TStrings& sql);

// The query behind the grid of a clicked column, or nullptr.
TQuery* ConsultaDaColuna(ui::TColumn* Column);

} // namespace korvel::framework
