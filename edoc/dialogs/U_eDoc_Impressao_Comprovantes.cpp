/*
 * Lets the clerk choose which of two delivery documents to produce and whether to preview or print
 * them. Both action buttons end in confirma, which records the choice in vVisualiza and sets the
 * modal result to mrOk; nothing is printed here. The opener reads the check boxes and vVisualiza
 * after an mrOk.
 */
#include "edoc/dialogs/U_eDoc_Impressao_Comprovantes.h"

#include "platform/core/exceptions.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

TF_eDoc_Impressao_Comprovantes::TF_eDoc_Impressao_Comprovantes(QWidget* owner) : TF_Print_Form5(owner)
{
    setObjectName(QStringLiteral("F_eDoc_Impressao_Comprovantes"));
    SetCaption(QStringLiteral("Impressão Comprovantes"));
    SetClientSize(414, 151);
    auto caixa = [this](const char* nome, const QString& texto, int y) {
        auto* c = new TcxCheckBox(this);
        c->setObjectName(QString::fromLatin1(nome));
        c->SetCaption(texto);
        c->SetBounds(40, y, 300, 22);
        // Both documents start ticked, so confirming straight away asks for the two of them.
        c->SetChecked(true);
        return c;
    };
    cbxComprovanteEntrega = caixa("cbxComprovanteEntrega", QStringLiteral("Comprovante de Entrega"), 70);
    cbxRelacaoCanhotos = caixa("cbxRelacaoCanhotos", QStringLiteral("Relação de Canhotos"), 105);
    B_Imprime->SetCaption(QStringLiteral("Im&prime"));
    B_Visualiza->OnClick = [this](QObject* s) { B_VisualizaClick(s); };
    B_Imprime->OnClick = [this](QObject* s) { B_ImprimeClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
}

void TF_eDoc_Impressao_Comprovantes::FormShow(QObject* Sender)
{
    TF_Print_Form5::FormShow(Sender);
    // The base's translation gives the print button its usual caption; this one keeps its own.
    B_Imprime->SetCaption(QStringLiteral("Im&prime"));
    // Clears the choice of an earlier showing; the check boxes are not touched and keep their last
    // state.
    vVisualiza = false;
}

void TF_eDoc_Impressao_Comprovantes::confirma(bool visualiza)
{
    if (!cbxComprovanteEntrega->Checked() && !cbxRelacaoCanhotos->Checked()) {
        MessageDlg(QStringLiteral("Não foi selecionado uma opção para impressão!"), mtWarning, {mbOK});
        // Abort leaves before the modal result is set, so the dialog is not confirmed with nothing
        // chosen.
        Abort();
    }
    // Set before the modal result, so the choice is in place by the time the opener sees mrOk.
    vVisualiza = visualiza;
    SetModalResult(mrOk);
}

void TF_eDoc_Impressao_Comprovantes::B_ImprimeClick(QObject*)
{
    confirma(false);
}

void TF_eDoc_Impressao_Comprovantes::B_VisualizaClick(QObject* Sender)
{
    // The base's preview handling comes first; confirma then checks the boxes and confirms.
    TF_Print_Form5::B_VisualizaClick(Sender);
    confirma(true);
}

void TF_eDoc_Impressao_Comprovantes::B_SairClick(QObject*)
{
    SetModalResult(mrCancel);
}

} // namespace korvel::edoc
