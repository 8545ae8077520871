#pragma once
// Reading back a spreadsheet file the module wrote: a member of the file's zip package, and the
// cells of its first sheet.
#include <QByteArray>
#include <QMap>
#include <QString>

namespace korvel::test {

// The bytes of one member of a zip package (empty when it has none).
QByteArray zipMember(const QString& arquivo, const QString& membro);
// The cells of the first sheet by reference ("A1"), shared strings resolved; Booleans as 0/1.
QMap<QString, QString> xlsxCells(const QString& arquivo);
// How each cell of the first sheet is stored: its type ("s" shared text, "n" number, "b" Boolean,
// "str" formula text) and the number format of its style ("General" when it has none).
struct CelulaXlsx {
    QString tipo;
    QString formato;
};
QMap<QString, CelulaXlsx> xlsxCellKinds(const QString& arquivo);

} // namespace korvel::test
