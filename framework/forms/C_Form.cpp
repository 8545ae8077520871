#include "framework/forms/C_Form.h"

#include "framework/forms/enter_key_rule.h"

namespace korvel::framework {

using namespace korvel::ui;

TF_Single_Form::TF_Single_Form(QWidget* owner) : TF_Global_Form(owner)
{
    setObjectName(QStringLiteral("F_Single_Form"));
    SetBorderStyle(bsSizeable);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetKeyPreview(true);

    B_Sair = AddToolbarButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Cerra la pantalla"), ToolbarGlyph::Close);

    PopupMenu3 = new TPopupMenu(this, QStringLiteral("PopupMenu3"));
    Sair1 = PopupMenu3->Add(QStringLiteral("Sair1"), QStringLiteral("&Salir"), TextToShortCut(QStringLiteral("Esc")));
    SetPopupMenu(PopupMenu3);

    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
    Sair1->OnClick = [this](QObject* s) { Sair1Click(s); };
    Sair1->SetLinkedControl(B_Sair);
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnDestroy = [this](QObject* s) { FormDestroy(s); };
    OnKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
}

void TF_Single_Form::B_SairClick(QObject*) { Close(); }

void TF_Single_Form::Sair1Click(QObject*) { B_Sair->Click(); }

void TF_Single_Form::FormCreate(QObject*)
{
    // The opener's window repaints before this one is built.
    ProcessMessages();
}

void TF_Single_Form::FormShow(QObject*) {}

void TF_Single_Form::FormDestroy(QObject*) {}

void TF_Single_Form::FormKeyPress(QObject*, QChar& Key) { ApplyEnterKeyRule(this, Key, EnterKeyVariant::B); }

} // namespace korvel::framework
