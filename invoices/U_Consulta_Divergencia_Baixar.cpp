/*
 * A small modal window that collects the reason for writing divergences off. The constructor
 * builds the memo and wires OK, Cancel and a popup menu to two handlers. The window reports its
 * outcome through the modal result, and the text stays in Memo1 for whoever opened it.
 */
#include "invoices/U_Consulta_Divergencia_Baixar.h"

#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;

TF_Consulta_Divergencia_Baixar* F_Consulta_Divergencia_Baixar = nullptr;

TF_Consulta_Divergencia_Baixar::TF_Consulta_Divergencia_Baixar(QWidget* owner) : TFilter(owner)
{
    setObjectName(QStringLiteral("F_Consulta_Divergencia_Baixar"));
    SetCaption(QStringLiteral("Informe uma Justificativa..."));
    SetClientSize(420, 170);
    Memo1 = new TMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->SetBounds(8, 36, 404, 126);
    // At most 250 characters, as the justification column holds.
    QObject::connect(Memo1, &QPlainTextEdit::textChanged, Memo1, [m = Memo1] {
        const QString t = m->toPlainText();
        // setPlainText fires textChanged again; the second pass sees exactly 250 characters and
        // stops there, so the handler cannot loop.
        if (t.size() > 250)
            m->setPlainText(t.left(250));
    });
    PopupMenu1 = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Cancela1 = PopupMenu1->Add(QStringLiteral("Cancela1"), QStringLiteral("Cancela"));
    Cancela1->SetShortCut(TextToShortCut(QStringLiteral("Esc")));
    // The item stays hidden because it exists only to carry the Esc shortcut to B_CancelaClick.
    Cancela1->SetVisible(false);
    Cancela1->OnClick = [this](QObject* s) { B_CancelaClick(s); };
    SetPopupMenu(PopupMenu1);
    Memo1->SetPopupMenu(PopupMenu1);
    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject* s) { B_CancelaClick(s); };
}

void TF_Consulta_Divergencia_Baixar::B_OKClick(QObject*)
{
    // Text made only of blanks counts as empty. The early return leaves the modal result unset, so
    // the window stays open for another try.
    if (Memo1->Text().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Justificativa inválida !"), mtError, {mbOK});
        if (Memo1->CanFocus())
            Memo1->SetFocus();
        return;
    }
    SetModalResult(mrOk);
}

void TF_Consulta_Divergencia_Baixar::B_CancelaClick(QObject*) { SetModalResult(mrCancel); }

} // namespace korvel::invoices
