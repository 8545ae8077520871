/*
 * Asks for an invoice number and lets the dialog be confirmed only if it equals v_numero_nota. The
 * code that opens the dialog must set that field first, as it starts at 0. The check sits in
 * SpeedButton2Click, which passes on to the base's handler only on a match.
 */
#include "edoc/dialogs/U_eDocValidaNumeroNota.h"

#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

TF_eDocValidaNumeroNota::TF_eDocValidaNumeroNota(QWidget* owner) : TFilter5(owner)
{
    setObjectName(QStringLiteral("F_eDocValidaNumeroNota"));
    SetCaption(QStringLiteral("Formulário de Confirmação"));
    SetClientSize(360, 170);
    SetPosition(poScreenCenter);
    GroupBox1 = new TGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->SetCaption(QStringLiteral("Informe o Número da Nota"));
    GroupBox1->SetBounds(8, 48, 344, 100);
    Label1 = new TLabel(GroupBox1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->SetCaption(QStringLiteral("Número"));
    Label1->SetBounds(16, 30, 80, 18);
    Edit1 = new TEdit(GroupBox1);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->SetBounds(16, 50, 150, 24);
    SpeedButton2->OnClick = [this](QObject* s) { SpeedButton2Click(s); };
}

void TF_eDocValidaNumeroNota::SpeedButton2Click(QObject* Sender)
{
    const QString texto = Edit1->Text();
    if (texto.isEmpty()) {
        MessageDlg(QStringLiteral("É necessário informar o número da Nota!"), mtError, {mbOK});
        // The focus goes back to the field so that the clerk can type at once; the base handler is
        // not reached.
        Edit1->SetFocus();
        return;
    }
    // Numbers are compared, not texts, written as the clerk's settings write them.
    double numero = 0;
    // Text that is no number raises an error instead of being compared, since numero would not
    // hold what was typed.
    if (!TryStrToFloat(texto, numero))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
    // Exact comparison of doubles is sound for whole numbers up to 2^53. With 1500 expected, 1500
    // passes and 1501 gets the message and leaves the dialog unconfirmed.
    if (numero != v_numero_nota) {
        MessageDlg(QStringLiteral("O Número de Documento informado (") + texto
                       + QStringLiteral(") não corresponde com a Sequencia correta de Numeração das Notas (")
                       + FloatToStr(v_numero_nota) + QStringLiteral("). Por favor, verifique!"),
                   mtError, {mbOK});
        return;
    }
    TFilter5::SpeedButton2Click(Sender);
}

} // namespace korvel::edoc
