// The clerk sees the our-number range warning with the routine's message and closes it with Ok.
#include "boleto/U_MensagemNossoNumero.h"
#include "boleto/forms/U_MensagemNossoNumeroForm.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

#include <QPointer>
#include <gtest/gtest.h>

using namespace korvel;

// The handler given to the script runs while the form is open: it copies what the form shows into
// locals and clicks B_Sair to close it, so most checks come after the call returns.
TEST(MensagemNossoNumero, ShownModallyWithTheMessageAndReleased)
{
    InstalaMensagemNossoNumero();
    ui::UiScript script;
    // A QPointer turns null when its object is destroyed, which lets the last check detect the
    // release without touching a dead form.
    QPointer<TF_MensagemNossoNumero> shown;
    QString text, caption, observacao;
    Variant conta;
    script.ExpectModal("F_MensagemNossoNumero", [&](ui::TForm* f) {
        shown = static_cast<TF_MensagemNossoNumero*>(f);
        text = shown->lblMensagem->text();
        caption = shown->Caption();
        observacao = shown->Label1->text();
        conta = shown->SeqNumeroConta;
        EXPECT_EQ(shown->B_Sair->text(), "&Ok");
        shown->B_Sair->Click();
    });
    MostrarMensagemNossoNumero(QString::fromUtf8("Restam 5 números na faixa da conta 12345-6."), Variant(qint64(77)));
    EXPECT_EQ(text, QString::fromUtf8("Restam 5 números na faixa da conta 12345-6."));
    EXPECT_EQ(caption, QString::fromUtf8("Limite da Faixa de Nosso Número atingido ..."));
    EXPECT_TRUE(observacao.contains("\"Exibir aviso de término da faixa\"."));
    EXPECT_EQ(conta.AsInteger(), 77);
    EXPECT_TRUE(shown.isNull()) << "released after it closes";
    // Passes an empty value so the display set up for this test does not carry over into later
    // ones.
    DefinirExibicaoMensagemNossoNumero({});
}
