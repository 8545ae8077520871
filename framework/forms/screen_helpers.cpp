#include "framework/forms/screen_helpers.h"

#include "platform/data/query.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/forms.h"
#include "platform/ui/grids.h"

#include <typeinfo>
#include <unordered_map>

namespace korvel::framework {

using namespace korvel::ui;

namespace {

// HabilitaCampoEdicao acts on exact classes: a descendant of a matched class is left alone.
bool isClass(const TControl* c, std::initializer_list<const char*> names)
{
    const QLatin1String n(c->ClassName());
    for (const char* name : names)
        if (n == QLatin1String(name))
            return true;
    return false;
}

template <class... T>
bool isA(TControl* c)
{
    return ((dynamic_cast<T*>(c) != nullptr) || ...);
}

void setReadOnly(TControl* c, bool on)
{
    if (auto* e = dynamic_cast<TCustomEdit*>(c))
        e->SetReadOnly(on);
    else if (auto* g = dynamic_cast<TCustomDBGrid*>(c))
        g->SetReadOnly(on);
    else if (auto* b = dynamic_cast<TCustomComboBox*>(c))
        b->SetReadOnly(on);
}

} // namespace

namespace {

enum class Habilitacao { SomenteLeitura, Habilita, Nada };

// What enabling an area does to a control depends only on its class; the chain of casts that
// tells it is run once per class (the screens enable hundreds of controls at each status change).
Habilitacao habilitacaoDe(TControl* c)
{
    static std::unordered_map<const std::type_info*, Habilitacao> porClasse;
    const std::type_info* tipo = &typeid(*c);
    if (auto it = porClasse.find(tipo); it != porClasse.end())
        return it->second;
    Habilitacao h = Habilitacao::Nada;
    if (isA<TEdit, TDBEdit>(c))
        h = Habilitacao::SomenteLeitura;
    else if (isA<TCustomEdit>(c))
        h = Habilitacao::Habilita;
    else if (isA<TButton, TSpeedButton, TCustomRadioGroup, TCheckBox, TDBCheckBox, TcxDateEdit, TDBDateEdit,
                 TDBLookupComboBox, TcxDBCurrencyEdit, TcxGrid, TcxDBCheckBox, TcxDBSpinEdit>(c))
        h = Habilitacao::Habilita;
    porClasse.emplace(tipo, h);
    return h;
}

void habilitaLista(const QList<TControl*>& filhos, bool enable)
{
    for (TControl* child : filhos) {
        if (child->IsWindowed())
            if (const QList<TControl*> netos = child->ControlList(); !netos.isEmpty())
                habilitaLista(netos, enable);
        switch (habilitacaoDe(child)) {
        case Habilitacao::SomenteLeitura:
            setReadOnly(child, !enable);
            break;
        case Habilitacao::Habilita:
            child->SetEnabled(enable);
            break;
        case Habilitacao::Nada:
            break;
        }
    }
}

} // namespace

void HabilitaControles(TControl* container, bool enable)
{
    if (!container)
        return;
    habilitaLista(container->ControlList(), enable);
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
        if (isA<TCustomEdit>(child)) {
            HabilitaCampoEdicao(child, enable);
            continue;
        }
        if (isA<TButton, TSpeedButton, TRadioGroup, TCheckBox, TDBCheckBox, TcxRadioGroup>(child)) {
            child->SetEnabled(enable == 1);
            continue;
        }
        if (auto* rg = dynamic_cast<TcxDBRadioGroup*>(child)) {
            rg->SetPropertiesReadOnly(enable == 0);
            continue;
        }
        if (isA<TcxDateEdit, TDBDateEdit, TDBLookupComboBox, TcxDBCalcEdit, TDBComboBox>(child))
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

void FechaConsultasForm(TForm* form)
{
    if (!form)
        return;
    // The form's own components: queries of forms it owns belong to those forms.
    for (QObject* child : form->children())
        if (auto* q = dynamic_cast<TQuery*>(child); q && q->Active())
            q->Close();
}

void ReabreMantendoPosicao(TDataSet*& dataSet)
{
    if (!dataSet)
        return;
    TBookmark mark = dataSet->GetBookmark();
    dataSet->Close();
    dataSet->Open();
    if (!dataSet->IsEmpty() && mark && dataSet->BookmarkValid(mark))
        dataSet->GotoBookmark(mark);
    dataSet->FreeBookmark(mark);
}

bool RegistroAlterado(TDataSet* query)
{
    if (!query || !query->Active() || query->IsEmpty())
        return false;
    const TDataSetState state = query->State();
    if (state != dsEdit && state != dsInsert)
        return false;
    for (int i = 0; i < query->FieldCount(); ++i) {
        TField* f = query->Fields(i);
        // Calculated and lookup fields follow the others; only stored values count.
        if (f->FieldKind() != fkData)
            continue;
        if (f->IsBlob()) {
            if (f->Value().AsBytes() != f->OldValue().AsBytes())
                return true;
            continue;
        }
        if (state == dsEdit && VarToStr(f->Value()) != VarToStr(f->OldValue()))
            return true;
        if (state == dsInsert && !f->IsNull())
            return true;
    }
    return false;
}

} // namespace korvel::framework
