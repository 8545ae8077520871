#pragma once
// The base forms' translation tables: each entry names a component (or a string id) and carries
// its Portuguese, Spanish and English texts; an empty text keeps the Portuguese one.
#include <QString>
#include <QStringList>
#include <vector>

class QObject;
namespace korvel::lang { class TsiLang; }

namespace korvel::framework {

struct TranslationEntry {
    QString Name;
    QStringList Texts;
};

// Builds the form's table, linked to the data module's dispatcher when there is one.
lang::TsiLang* CriaTabelaTraducao(QObject* form, const QString& name, const std::vector<TranslationEntry>& entries);
// Puts the active language's captions on the named components (speed buttons and menu items).
void AplicaTraducao(QObject* form, lang::TsiLang* table, const std::vector<TranslationEntry>& entries);

} // namespace korvel::framework
