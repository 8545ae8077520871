/*
 * Runs the older print dialog and the click guard it shares with the newer one. The constructor
 * builds toolbar, popup menu and default handlers; when OnCreate fires, FormCreate moves the
 * handlers then on the preview and print buttons into the two Evento members and puts the guard in
 * their place. Both buttons share one BotaoClicado, so a running preview holds back print as well.
 * Menu items click their buttons and so pass through the same guard.
 */
#include "framework/print/C_Print_Form.h"

#include "framework/bases/C_Consult_Form5.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/enter_key_rule.h"
#include "framework/forms/toolbar_strip.h"
#include "platform/ui/services.h"

namespace korvel::framework {

using namespace korvel::ui;

void ExecutaBotaoProtegido(TForm* form, bool& BotaoClicado, const TNotifyEvent& Evento, QObject* Sender)
{
    form->SetActiveControl(nullptr);
    // A second click can arrive while the first handler is still on the stack, for instance when
    // that handler shows a modal window.
    if (BotaoClicado)
        return;
    BotaoClicado = true;
    try {
        if (Evento)
            Evento(Sender);
    } catch (...) {
        // Without this reset one failed report would leave both buttons dead for as long as the
        // form lives.
        BotaoClicado = false;
        throw;
    }
    BotaoClicado = false;
}

void ProtegeBotoesImpressao(TForm* form, TSpeedButton* B_Visualiza, TSpeedButton* B_Imprime, bool& BotaoClicado,
                            TNotifyEvent& EventoVisualizaFilho, TNotifyEvent& EventoImprimeFilho)
{
    // The handlers must be copied before OnClick is replaced, and only once per form: a second
    // call would keep the guard itself as the event, and the derived handler would no longer be
    // reached.
    EventoVisualizaFilho = B_Visualiza->OnClick;
    EventoImprimeFilho = B_Imprime->OnClick;
    // The flag and the events are captured by reference, so they must outlive the buttons'
    // handlers. A handler assigned to OnClick after this point replaces the guard.
    B_Visualiza->OnClick = [form, &BotaoClicado, &EventoVisualizaFilho](QObject* s) {
        ExecutaBotaoProtegido(form, BotaoClicado, EventoVisualizaFilho, s);
    };
    B_Imprime->OnClick = [form, &BotaoClicado, &EventoImprimeFilho](QObject* s) {
        ExecutaBotaoProtegido(form, BotaoClicado, EventoImprimeFilho, s);
    };
    BotaoClicado = false;
}

TF_Print_Form::TF_Print_Form(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_Print_Form"));
    SetCaption(QStringLiteral("Relatorio"));
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu);
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    SetClientSize(480, 300);
    // Fills ToolBar1, which has no initial value, so it has to run before the first button is
    // added.
    InstallToolbarStrip(this, 87, 26, false);
    B_Visualiza = AddToolbarButton(ToolBar1, QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                   QStringLiteral("Exibe o relatório no vídeo"));
    B_Imprime = AddToolbarButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"), QStringLiteral("Imprime o relatório"));
    ToolButton7 = new TToolButton(ToolBar1);
    ToolButton7->setObjectName(QStringLiteral("ToolButton7"));
    ToolBar1->Place(ToolButton7);
    B_Sair = AddToolbarButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fecha a tela"),
                              ToolbarGlyph::Close);
    PrintDialog1 = new TPrintDialog(this);
    PrintDialog1->setObjectName(QStringLiteral("PrintDialog1"));
    PopupMenu1 = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Visualiza1 = PopupMenu1->Add(QStringLiteral("Visualiza1"), QStringLiteral("&Visualiza"), TextToShortCut(QStringLiteral("Ctrl+L")));
    Imprime1 = PopupMenu1->Add(QStringLiteral("Imprime1"), QStringLiteral("&Imprime"), TextToShortCut(QStringLiteral("Ctrl+P")));
    N1 = PopupMenu1->Add(QStringLiteral("N1"), QStringLiteral("-"));
    Sair1 = PopupMenu1->Add(QStringLiteral("Sair1"), QStringLiteral("&Sair"), TextToShortCut(QStringLiteral("Esc")));
    SetPopupMenu(PopupMenu1);
    // The menu's items are the toolbar's keys (Esc closes the dialog as "Sair" does): each
    // clicks its button and follows it while the button is disabled.
    Visualiza1->OnClick = [this](QObject*) { B_Visualiza->Click(); };
    Visualiza1->SetLinkedControl(B_Visualiza);
    Imprime1->OnClick = [this](QObject*) { B_Imprime->Click(); };
    Imprime1->SetLinkedControl(B_Imprime);
    Sair1->OnClick = [this](QObject*) { B_Sair->Click(); };
    Sair1->SetLinkedControl(B_Sair);

    // Set here so that a derived constructor, which runs later, can replace them before FormCreate
    // keeps them.
    B_Visualiza->OnClick = [this](QObject* s) { B_VisualizaClick(s); };
    B_Imprime->OnClick = [this](QObject* s) { B_ImprimeClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
}

void TF_Print_Form::FormCreate(QObject*)
{
    ProcessMessages();
    // The derived form's handlers run behind the guard.
    ProtegeBotoesImpressao(this, B_Visualiza, B_Imprime, BotaoClicado, EventoVisualizaFilho, EventoImprimeFilho);
}

void TF_Print_Form::FormShow(QObject*)
{
    // The permission is looked up under the object name, so a derived form that sets its own name
    // is checked under that one. It is asked again at each show, and the linked menu items follow
    // the buttons.
    B_Imprime->SetEnabled(U_Rotinas_BD::VerificaPermissao(QStringLiteral("print"), objectName()));
    B_Visualiza->SetEnabled(U_Rotinas_BD::VerificaPermissao(QStringLiteral("print"), objectName()));
}

void TF_Print_Form::FormKeyPress(QObject*, QChar& Key) { ApplyEnterKeyRule(this, Key, EnterKeyVariant::B); }
void TF_Print_Form::B_SairClick(QObject*) { Close(); }
// Does nothing by itself. It is not virtual, so a derived form supplies its work by assigning
// OnClick, not by declaring a method of the same name.
void TF_Print_Form::B_VisualizaClick(QObject*) {}
void TF_Print_Form::B_ImprimeClick(QObject*) {}
void TF_Print_Form::B_ConfiguraClick(QObject*) { PrintDialog1->Execute(); }

} // namespace korvel::framework
