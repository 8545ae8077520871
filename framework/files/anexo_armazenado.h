#pragma once
// Opening a file kept in the database: written under its cleaned stored name into a folder of its
// own in the temporary folder, then handed to the desktop; programs and scripts only after asking.
#include <QByteArray>
#include <QString>

namespace korvel::framework {

void AbreAnexoArmazenado(const QString& NomeArmazenado, const QByteArray& Conteudo);

} // namespace korvel::framework
