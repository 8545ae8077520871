#include "framework/bases/C_DetailGrid2.h"

#include "framework/bases/data_controls.h"
#include "framework/bases/protocolo_edicao.h"
#include "framework/bases/screen_rights.h"
#include "framework/bases/translation.h"
#include "framework/forms/enter_key_rule.h"
#include "platform/data/query.h"
#include "platform/lang/silang.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/grids.h"
#include "platform/ui/services.h"

#include <QPlainTextEdit>

namespace korvel::framework {

using namespace korvel::ui;

void GravaObjetosSomenteLeitura(TForm* form, TSavedObjects& saved, int& count, QObject* keepButton, QObject* keepItem)
{
    saved.resize(1);
    count = 1;
    for (QObject* o : form->findChildren<QObject*>()) {
        TSavedObject entry;
        if (auto* item = qobject_cast<TMenuItem*>(o)) {
            if (item == keepItem)
                continue;
            entry.SavedObject = item;
            entry.SavedClass = QStringLiteral("TMenuItem");
            entry.Enabled = item->Enabled();
            item->SetEnabled(false);
        } else if (auto* w = qobject_cast<QWidget*>(o)) {
            TControl* c = ControlOf(w);
            if (!c || c->Widget() != w)
                continue;
            const QString cls = QString::fromLatin1(c->ClassName());
            if (cls == QLatin1String("TSpeedButton")) {
                if (o == keepButton)
                    continue;
                entry.SavedObject = o;
                entry.SavedClass = cls;
                entry.Enabled = c->Enabled();
                c->SetEnabled(false);
            } else if (cls == QLatin1String("TDBGrid")) {
                auto* grid = static_cast<TCustomDBGrid*>(w);
                entry.SavedObject = o;
                entry.SavedClass = cls;
                entry.ReadOnly = grid->ReadOnly();
                grid->SetReadOnly(true);
            } else {
                continue;
            }
        } else {
            continue;
        }
        saved.push_back(entry);
        ++count;
    }
}

void RestauraObjetos(TForm* form, TSavedObjects& saved, int& count)
{
    for (int i = 0; i < count && i < int(saved.size()); ++i) {
        const TSavedObject& e = saved[i];
        if (i == 0) {
            if (e.OnShow)
                form->OnShow = e.OnShow;
            continue;
        }
        if (!e.SavedObject)
            continue;
        if (e.SavedClass == QLatin1String("TMenuItem"))
            static_cast<TMenuItem*>(e.SavedObject)->SetEnabled(e.Enabled);
        else if (e.SavedClass == QLatin1String("TSpeedButton"))
            ControlOf(e.SavedObject)->SetEnabled(e.Enabled);
        else if (e.SavedClass == QLatin1String("TDBGrid"))
            static_cast<TCustomDBGrid*>(qobject_cast<QWidget*>(e.SavedObject))->SetReadOnly(e.ReadOnly);
    }
    count = 0;
    saved.resize(1);
}

bool RegistroAlteradoBase(TQuery* table)
{
    if (!table || !table->Active())
        return false;
    // A text typed into a control and not yet written counts as well.
    if ((table->State() == dsEdit || table->State() == dsInsert) && ui::ControlsHoldChange(table))
        return true;
    if (table->State() == dsInsert)
        return table->Modified();
    if (table->State() != dsEdit)
        return false;
    for (int i = 0; i < table->FieldCount(); ++i) {
        TField* f = table->Fields(i);
        if (f->FieldKind() == fkData && !(f->Value() == f->OldValue()))
            return true;
    }
    return false;
}

void ExecutaOnExitBase(TForm* form)
{
    TControl* active = form->ActiveControl();
    auto* edit = dynamic_cast<TDBEdit*>(active);
    if (!edit)
        return;
    TNotifyEvent handler = edit->OnExit;
    edit->OnExit = nullptr;
    struct Restore {
        TForm* form;
        TDBEdit* edit;
        TNotifyEvent handler;
        ~Restore()
        {
            edit->OnExit = handler;
            if (edit->CanFocus())
                form->NoteFocus(edit), edit->setFocus();
        }
    } restore{form, edit, handler};
    // Leaving the edit writes its text into the record; its own exit handler runs once, below.
    form->SetActiveControl(nullptr);
    if (handler)
        handler(edit);
}

namespace {

const std::vector<TranslationEntry>& tabelaDetailGrid2()
{
    static const std::vector<TranslationEntry> t = {
        {QStringLiteral("Novo1"), {QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New")}},
        {QStringLiteral("Sair1"), {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")}},
        {QStringLiteral("Adiciona1"), {QStringLiteral("&Adiciona"), QStringLiteral("&Añade"), QStringLiteral("&Adds")}},
        {QStringLiteral("Exclui1"), {QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete")}},
        {QStringLiteral("Grava1"), {QStringLiteral("&Grava"), QString(), QString()}},
        {QStringLiteral("Modifica1"), {QStringLiteral("&Modifica"), QString(), QString()}},
        {QStringLiteral("IDS_0"), {QStringLiteral("Deseja excluir registro?"), QStringLiteral("Desea borrar el registro?"), QStringLiteral("Do you delete record?")}},
        {QStringLiteral("IDS_1"), {QStringLiteral("Dados alterados. Deseja gravar o registro?"), QStringLiteral("Desea gravar el registro?"), QStringLiteral("Do you save record?")}},
    };
    return t;
}

} // namespace

TF_DetailGrid2::TF_DetailGrid2(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_DetailGrid2"));
    SetCaption(QStringLiteral("F_DetailGrid2"));
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetClientSize(520, 300);
    InstallToolbarStrip(this, 67, 26, false);
    B_Novo = AddToolbarButton(ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Grava e insere um novo registro"));
    B_Grava = AddToolbarButton(ToolBar1, QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStringLiteral("Grava e fecha a tela"), ToolbarGlyph::Ok);
    B_Sair = AddToolbarButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"), ToolbarGlyph::Close);

    PopupMenu1 = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Novo1 = PopupMenu1->Add(QStringLiteral("Novo1"), QStringLiteral("&Novo"), TextToShortCut(QStringLiteral("Ins")));
    Grava1 = PopupMenu1->Add(QStringLiteral("Grava1"), QStringLiteral("&Grava"), TextToShortCut(QStringLiteral("Ctrl+S")));
    N1 = PopupMenu1->Add(QStringLiteral("N1"), QStringLiteral("-"));
    Sair1 = PopupMenu1->Add(QStringLiteral("Sair1"), QStringLiteral("&Sair"), TextToShortCut(QStringLiteral("Esc")));
    SetPopupMenu(PopupMenu1);
    PopupMenu2 = new TPopupMenu(this, QStringLiteral("PopupMenu2"));
    Adiciona1 = PopupMenu2->Add(QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"), TextToShortCut(QStringLiteral("Ins")));
    Modifica1 = PopupMenu2->Add(QStringLiteral("Modifica1"), QStringLiteral("&Modifica"), TextToShortCut(QStringLiteral("Alt+Enter")));
    Exclui1 = PopupMenu2->Add(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), TextToShortCut(QStringLiteral("Ctrl+Del")));
    siLang_F_DetailGrid2 = CriaTabelaTraducao(this, QStringLiteral("siLang_F_DetailGrid2"), tabelaDetailGrid2());

    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
    Novo1->OnClick = [this](QObject* s) { Novo1Click(s); };
    Grava1->OnClick = [this](QObject* s) { Grava1Click(s); };
    Sair1->OnClick = [this](QObject* s) { Sair1Click(s); };
    Novo1->SetLinkedControl(B_Novo);
    Grava1->SetLinkedControl(B_Grava);
    Sair1->SetLinkedControl(B_Sair);
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnActivate = [this](QObject* s) { FormActivate(s); };
    OnClose = [this](QObject* s, TCloseAction& a) { FormClose(s, a); };
    OnKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
}

void TF_DetailGrid2::leDireitos() { AplicaDireitosTela(*this); }

void TF_DetailGrid2::NovoRegistro(TQuery*& MTable)
{
    leDireitos();
    NovoRegistroProtocolo(*this, MTable);
}

void TF_DetailGrid2::AlteraRegistro(TQuery*& MTable)
{
    MainTable = MTable;
    leDireitos();
    AlteraRegistroProtocolo(*this);
}

void TF_DetailGrid2::FormActivate(QObject*) { MontaVistaSomenteLeitura(*this); }

void TF_DetailGrid2::ConsultaRegistro(TQuery*& MTable) { ConsultaRegistroProtocolo(*this, MTable, false); }

void TF_DetailGrid2::ExcluiRegistro(TQuery*& MTable)
{
    if (MessageDlg(QStringLiteral("Deseja excluir registro?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    ExcluiRegistroCorrente(*this, MTable);
}

void TF_DetailGrid2::Novo() { MainTable->Insert(); }

void TF_DetailGrid2::Altera()
{
    if (MainTable->State() != dsEdit && MainTable->State() != dsInsert)
        MainTable->Edit();
}

void TF_DetailGrid2::Grava()
{
    ExecutaOnExit();
    GravaRegistro(*this);
}

void TF_DetailGrid2::Cancela() { MainTable->CancelUpdates(); }

void TF_DetailGrid2::ExecutaOnExit() { ExecutaOnExitBase(this); }

void TF_DetailGrid2::B_NovoClick(QObject* Sender) { GravaEInsere(*this, Sender); }

void TF_DetailGrid2::B_GravaClick(QObject*)
{
    Grava();
    Close();
}

void TF_DetailGrid2::B_SairClick(QObject*) { Close(); }
void TF_DetailGrid2::Novo1Click(QObject*) { B_Novo->Click(); }
void TF_DetailGrid2::Grava1Click(QObject*) { B_Grava->Click(); }
void TF_DetailGrid2::Sair1Click(QObject*) { B_Sair->Click(); }

void TF_DetailGrid2::FormCreate(QObject*)
{
    OnCommit = [](bool) {};
    SavedObjectsCount = 0;
    AplicaTraducao(this, siLang_F_DetailGrid2, tabelaDetailGrid2());
}

void TF_DetailGrid2::FormShow(QObject*)
{
    try {
        if (FirstTabField && FirstTabField->Enabled() && FirstTabField->CanFocus())
            FirstTabField->SetFocus();
    } catch (...) {
    }
}

void TF_DetailGrid2::FormClose(QObject*, TCloseAction& Action)
{
    PerguntaAoFechar(*this, QStringLiteral("Dados alterados. Deseja gravar o registro?"), Action);
}

void TF_DetailGrid2::FormKeyPress(QObject*, QChar& Key) { ApplyEnterKeyRule(this, Key, EnterKeyVariant::C); }

} // namespace korvel::framework
