#include "framework/forms/screen_helpers.h"

#include "platform/ui/forms.h"
#include "platform/ui/grids.h"

#include <QSet>

namespace korvel::framework {

using namespace korvel::ui;

namespace {

// The exact class names matter here: a descendant of a matched class is left alone. The
// data-aware classes are named too; they answer to these names once they exist.
bool isClass(const TControl* c, std::initializer_list<const char*> names)
{
    const QLatin1String n(c->ClassName());
    for (const char* name : names)
        if (n == QLatin1String(name))
            return true;
    return false;
}

bool isSingleLineOrDataEdit(TControl* c)
{
    return dynamic_cast<TEdit*>(c) || isClass(c, {"TDBEdit"});
}

void setReadOnly(TControl* c, bool on)
{
    if (auto* e = dynamic_cast<TCustomEdit*>(c))
        e->SetReadOnly(on);
    else if (auto* g = dynamic_cast<TCustomDBGrid*>(c))
        g->SetReadOnly(on);
}

} // namespace

void HabilitaControles(TControl* container, bool enable)
{
    if (!container)
        return;
    for (TControl* child : container->ControlList()) {
        if (child->IsWindowed() && child->ControlCount() > 0)
            HabilitaControles(child, enable);
        if (isSingleLineOrDataEdit(child))
            setReadOnly(child, !enable);
        else if (dynamic_cast<TCustomEdit*>(child))
            child->SetEnabled(enable);
        else if (dynamic_cast<TButton*>(child) || dynamic_cast<TSpeedButton*>(child)
                 || dynamic_cast<TCustomRadioGroup*>(child) || dynamic_cast<TCheckBox*>(child)
                 || dynamic_cast<TcxDateEditBase*>(child)
                 || isClass(child, {"TDBCheckBox", "TDBRadioGroup", "TcxDBRadioGroup", "TDBDateEdit",
                                    "TDBLookupComboBox", "TcxDBCurrencyEdit", "TcxGrid", "TcxDBCheckBox",
                                    "TcxDBSpinEdit"}))
            child->SetEnabled(enable);
    }
}

void HabilitaControlesEdicao(TControl* container, int enable)
{
    if (!container)
        return;
    for (TControl* child : container->ControlList()) {
        // An editor with a single inner control is a leaf, not a container.
        if (child->IsWindowed() && child->ControlCount() > 1) {
            HabilitaControlesEdicao(child, enable);
            continue;
        }
        if (dynamic_cast<TCustomEdit*>(child)) {
            HabilitaCampoEdicao(child, enable);
            continue;
        }
        if (dynamic_cast<TButton*>(child) || dynamic_cast<TSpeedButton*>(child) || dynamic_cast<TRadioGroup*>(child)
            || dynamic_cast<TCheckBox*>(child) || dynamic_cast<TcxRadioGroup*>(child)
            || isClass(child, {"TDBCheckBox", "TDBRadioGroup"})) {
            child->SetEnabled(enable == 1);
            continue;
        }
        if (isClass(child, {"TcxDBRadioGroup"})) {
            if (auto* cx = dynamic_cast<TcxCustomEdit*>(child))
                cx->SetPropertiesReadOnly(enable == 0);
            continue;
        }
        if (dynamic_cast<TcxDateEditBase*>(child)
            || isClass(child, {"TDBDateEdit", "TDBLookupComboBox", "TcxDBCalcEdit", "TDBComboBox"}))
            HabilitaCampoEdicao(child, enable);
    }
}

void HabilitaCampoEdicao(TControl* c, int enable)
{
    if (!c)
        return;
    const bool on = enable != 0;
    if (isClass(c, {"TEdit", "TDBEdit", "TDBLookupComboBox", "TDBDateEdit", "TDBComboBox"})) {
        if (on) {
            c->SetEnabled(true);
            setReadOnly(c, false);
            c->SetTabStop(true);
            c->SetColor(clWindow());
        } else {
            setReadOnly(c, true);
            c->SetTabStop(false);
            c->SetColor(clMenu());
        }
    } else if (isClass(c, {"TMemo", "TDBMemo"})) {
        if (on) {
            c->SetEnabled(true);
            setReadOnly(c, false);
            c->SetTabStop(true);
            c->SetColor(clWindow());
        } else {
            setReadOnly(c, true);
            c->SetColor(clMenu());
        }
    } else if (isClass(c, {"TcxDateEdit", "TcxDBDateEdit", "TcxDBCalcEdit"})) {
        auto* cx = dynamic_cast<TcxCustomEdit*>(c);
        if (!cx)
            return;
        if (on) {
            c->SetEnabled(true);
            cx->SetPropertiesReadOnly(false);
            c->SetTabStop(true);
            cx->SetStyleColor(clWindow());
        } else {
            cx->SetPropertiesReadOnly(true);
            c->SetTabStop(false);
            cx->SetStyleColor(clMenu());
        }
    } else if (isClass(c, {"TcxDBMemo"})) {
        auto* cx = dynamic_cast<TcxCustomEdit*>(c);
        if (!cx)
            return;
        cx->SetPropertiesReadOnly(!on);
        cx->SetStyleColor(on ? clWindow() : clMenu());
    }
}

void HabilitaCampo(TControl* control, int enable) { HabilitaCampoEdicao(control, enable); }

void ReorganizaBotoesToolBar(TToolBar* bar)
{
    if (!bar)
        return;
    const QList<TControl*> controls = bar->ControlList();
    const int n = int(controls.size());
    int position = 0;
    for (int t = 0; t < n; ++t) {
        for (TControl* c : controls) {
            if (c->Tag() != t)
                continue;
            if (c->Visible()) {
                c->SetLeft(position);
                position += c->Width();
            }
            break;
        }
    }
}

void FocaControle(TControl* control)
{
    if (!control)
        return;
    QList<TControl*> chain;
    for (TControl* c = control; c && !dynamic_cast<TForm*>(c); c = c->Parent())
        chain.prepend(c);
    for (TControl* c : chain) {
        if (auto* sheet = dynamic_cast<TTabSheet*>(c); sheet && sheet->PageControl())
            sheet->PageControl()->SetActivePage(sheet);
        if (c->CanFocus())
            c->SetFocus();
    }
}

} // namespace korvel::framework
