/*
 * Lays out a small modal warning and hooks it to the our-number routine.
 * InstalaMensagemNossoNumero registers a function that creates the form, fills in its message,
 * shows it and destroys it, so the routine can warn without knowing the form. The registration
 * must have run before a warning is to appear this way.
 */
#include "boleto/forms/U_MensagemNossoNumeroForm.h"

#include "boleto/U_MensagemNossoNumero.h"
#include "platform/ui/controls.h"

#include <QFont>
#include <QPointer>

namespace korvel {

using namespace korvel::ui;

TF_MensagemNossoNumero::TF_MensagemNossoNumero(QWidget* owner) : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_MensagemNossoNumero"));
    SetCaption(kCaptionMensagemNossoNumero);
    SetClientSize(469, 225);
    B_Sair->SetCaption(QStringLiteral("&Ok"));

    lblMensagem = new TLabel(this);
    lblMensagem->setObjectName(QStringLiteral("lblMensagem"));
    lblMensagem->setGeometry(5, 51, 455, 123);
    // A fixed size together with word wrap keeps a long message inside its area, above Label1,
    // which starts at 173.
    lblMensagem->SetAutoSize(false);
    lblMensagem->setAlignment(Qt::AlignCenter);
    lblMensagem->setWordWrap(true);
    QFont bold = lblMensagem->font();
    bold.setBold(true);
    bold.setPixelSize(12);
    lblMensagem->setFont(bold);
    lblMensagem->setStyleSheet(QStringLiteral("color: red;"));

    Label1 = new TLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setGeometry(10, 173, 441, 39);
    Label1->SetAutoSize(false);
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setWordWrap(true);
    Label1->SetCaption(kObservacaoMensagemNossoNumero);
}

void InstalaMensagemNossoNumero()
{
    DefinirExibicaoMensagemNossoNumero([](const QString& mensagem, const Variant& seqNumeroConta) {
        // Created without an owner, so nothing else would delete it. QPointer turns null if the
        // form is destroyed while showing, and the delete in Release then does nothing.
        QPointer<TF_MensagemNossoNumero> form = new TF_MensagemNossoNumero();
        // Released when it closes, also when showing it fails.
        struct Release { QPointer<TF_MensagemNossoNumero>& f; ~Release() { delete f.data(); } } release{form};
        form->lblMensagem->SetCaption(mensagem);
        form->SeqNumeroConta = seqNumeroConta;
        form->ShowModal();
    });
}

} // namespace korvel
