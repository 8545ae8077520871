/*
 * Fills a form's translation table from a list of entries, then puts the table's texts on the
 * form's child objects whose names match the entries.
 */
#include "framework/bases/translation.h"

#include "framework/core/U_Datamodule_Library.h"
#include "platform/lang/silang.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"

namespace korvel::framework {

lang::TsiLang* CriaTabelaTraducao(QObject* form, const QString& name, const std::vector<TranslationEntry>& entries)
{
    // Without the data module the table is built with a null dispatcher.
    lang::TsiLangDispatcher* dispatcher =
        U_Datamodule_Library::DataModule_Library ? U_Datamodule_Library::DataModule_Library->siLangDispatcher_Main : nullptr;
    auto* table = new lang::TsiLang(form, dispatcher);
    table->setObjectName(name);
    for (const TranslationEntry& e : entries)
        table->AddString(e.Name, e.Texts);
    return table;
}

void AplicaTraducao(QObject* form, lang::TsiLang* table, const std::vector<TranslationEntry>& entries)
{
    if (!table)
        return;
    for (const TranslationEntry& e : entries) {
        // "B_Novo.Hint" names the hint of B_Novo; a plain name its caption.
        const bool hint = e.Name.endsWith(QLatin1String(".Hint"));
        // Five characters is the length of ".Hint". An entry that matches no child object, such as
        // a plain string id, is skipped below.
        QObject* target = form->findChild<QObject*>(hint ? e.Name.chopped(5) : e.Name);
        if (!target)
            continue;
        const QString text = table->GetText(e.Name);
        if (hint) {
            // The control must wrap exactly this object; a control found for some other widget
            // does not take the text.
            if (ui::TControl* c = ui::ControlOf(target); c && c->Widget() == target)
                c->SetHint(text);
            continue;
        }
        if (auto* item = qobject_cast<ui::TMenuItem*>(target))
            item->SetCaption(text);
        else if (ui::TControl* c = ui::ControlOf(target); c && c->Widget() == target)
            c->SetCaption(text);
    }
}

} // namespace korvel::framework
