#pragma once
// The columns of a payment modality that a bar-code type's field map may fill: the boleto's own
// data. Every other column (keys, the paying bank, the amount paid, the payee's account) stays out
// of reach of a map, whoever wrote the map and however it reached the database.
#include <QString>
#include <QStringList>

namespace korvel::payables {

const QStringList& CamposCodBarPermitidos();
// Compared exactly: the names are upper case, as the data dictionary spells them.
bool CampoCodBarPermitido(const QString& NomeCampo);

} // namespace korvel::payables
