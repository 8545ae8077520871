// The observations editor opened from the manager's buttons: an outgoing and an incoming invoice's
// text loaded and saved, a cancel that writes nothing, and CT-e observations written to every
// selected CT-e once the clerk confirms.
#include "cte_fixture.h"

#include "edoc/dialogs/U_eDocObservacao.h"
#include "platform/data/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTest>

using namespace korvel;
using namespace korvel::ui;

namespace edoc_observacoes_test {

// Types as the clerk would: one key press per character into the focused memo, Enter breaking lines.
void digita(edoc::TF_eDocObservacao* d, const QString& texto)
{
    // Focus comes first so that the typing lands in the memo. Nothing here moves the caret, so the
    // text goes in wherever it stands, or replaces the selection if the caller made one.
    d->DBMemo1->setFocus();
    for (const QChar c : texto) {
        if (c == QLatin1Char('\n')) {
            QTest::keyClick(d->DBMemo1, Qt::Key_Return);
            continue;
        }
        // The character travels as the event's text, with no key code, so letters such as ã or °
        // need no matching key. sendEvent delivers at once, so each character has been handled
        // before the next one is sent.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(d->DBMemo1, &press);
        QCoreApplication::sendEvent(d->DBMemo1, &release);
    }
}

// Each test starts from one NF-e per direction, both in typing and each with a known text. Reading
// back the invoice that was not edited shows that a save stayed on its own side.
class ObservacoesNota : public test::ManagerFixture {
protected:
    void SetUp() override
    {
        test::ManagerFixture::SetUp();
        // NF-e 1 in typing, the body text of its outgoing invoice 9062; NF-e 9071 that of an incoming invoice.
        run(QStringLiteral("UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'D', codigo_empresa = 1 WHERE id_nota_fiscal IN (1, 9071)"));
        // Existing links to both NF-e are cleared on both sides before the new ones are set, so
        // that just one invoice row refers to each of them and the text loaded can come from no
        // other row.
        run(QStringLiteral("UPDATE KORVEL_MAT.nota_entrada SET id_nota_fiscal = NULL WHERE id_nota_fiscal IN (1, 9071)"));
        run(QStringLiteral("UPDATE KORVEL_MAT.nota_saida SET id_nota_fiscal = NULL WHERE id_nota_fiscal IN (1, 9071)"));
        run(QStringLiteral("UPDATE KORVEL_MAT.nota_saida SET id_nota_fiscal = 1, observacoes_corpo = 'Entrega no dock 3'"
                           " WHERE sequencial_nota_saida = 9062"));
        // The incoming invoice has no fixed number: the lowest key present is taken and kept for
        // adicionais(), which must read the same row.
        entrada = valor(QStringLiteral("SELECT MIN(sequencial_nota_entrada) FROM KORVEL_MAT.nota_entrada"));
        run(QStringLiteral("UPDATE KORVEL_MAT.nota_entrada SET id_nota_fiscal = 9071, observacoes_adicionais = 'Devolução parcial'"
                           " WHERE sequencial_nota_entrada = %1").arg(entrada));
    }
    // Read from the table and not from the editor, so the tests compare what was really stored.
    QString corpo() { return valor(QStringLiteral("SELECT observacoes_corpo FROM KORVEL_MAT.nota_saida WHERE sequencial_nota_saida = 9062")); }
    QString adicionais()
    {
        return valor(QStringLiteral("SELECT observacoes_adicionais FROM KORVEL_MAT.nota_entrada WHERE sequencial_nota_entrada = %1").arg(entrada));
    }
    // The observations button of the invoice view pressed on that NF-e; the answer works the editor.
    void observacoes(int id, UiScript& script, std::function<void(edoc::TF_eDocObservacao*)> resposta)
    {
        preparaManager(id);
        // The answer has to be queued before the click, because it runs while the editor is open
        // inside OnClick. When this helper returns, the save or cancel is over and the table can
        // be checked; an empty queue proves that the editor did open.
        script.ExpectModal(QStringLiteral("F_eDocObservacao"),
                           [resposta](TForm* f) { resposta(static_cast<edoc::TF_eDocObservacao*>(f)); });
        form->btnObservacoesCompraGado->OnClick(form);
        EXPECT_EQ(script.Pending(), 0);
    }
    QString entrada;
};

TEST_F(ObservacoesNota, AnOutgoingInvoicesBodyTextLoadsAndIsSavedAsTypedWithALineEndAfterEachLine)
{
    UiScript script;
    observacoes(1, script, [this](edoc::TF_eDocObservacao* d) {
        EXPECT_EQ(d->Caption(), QStringLiteral("Observações"));
        EXPECT_EQ(d->DBMemo1->Text(), QStringLiteral("Entrega no dock 3"));
        EXPECT_FALSE(d->DBMemo1->ReadOnly());
        EXPECT_FALSE(d->B_Novo->isVisibleTo(d));
        digita(d, QStringLiteral(", portão B\nCliente retira às 7h"));
        screenshot(d, QStringLiteral("observacoes_nota_saida.png"));
        RunHandler(d, [d] { d->B_Grava->Click(); });
        EXPECT_NE(d->ModalResult(), mrNone) << "the editor stayed open";
    });
    // Enter is stored as CR LF, and the last line gets one too although none was typed after "7h".
    EXPECT_EQ(corpo(), QStringLiteral("Entrega no dock 3, portão B\r\nCliente retira às 7h\r\n"));
    EXPECT_EQ(adicionais(), QStringLiteral("Devolução parcial"));
}

TEST_F(ObservacoesNota, LeavingWithSairWritesNothing)
{
    UiScript script;
    observacoes(1, script, [](edoc::TF_eDocObservacao* d) {
        digita(d, QStringLiteral(" - urgente"));
        RunHandler(d, [d] { d->B_Sair->Click(); });
    });
    EXPECT_EQ(corpo(), QStringLiteral("Entrega no dock 3"));
}

TEST_F(ObservacoesNota, AnIncomingInvoicesAdditionalTextLoadsAndIsSaved)
{
    UiScript script;
    observacoes(9071, script, [](edoc::TF_eDocObservacao* d) {
        EXPECT_EQ(d->DBMemo1->Text(), QStringLiteral("Devolução parcial"));
        // With the old text selected, the typing replaces it; without this the new words would
        // join "Devolução parcial".
        d->DBMemo1->selectAll();
        digita(d, QStringLiteral("Devolução total"));
        RunHandler(d, [d] { d->B_Grava->Click(); });
    });
    EXPECT_EQ(adicionais(), QStringLiteral("Devolução total\r\n"));
    EXPECT_EQ(corpo(), QStringLiteral("Entrega no dock 3"));
}

// The read-only memo ignores the typing, but Grava still writes: the words stay the same and the
// stored text gains the closing line end.
TEST_F(ObservacoesNota, ACancelledInvoicesTextIsOnlyReadAndGravaWritesItUnchanged)
{
    run(QStringLiteral("UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'C' WHERE id_nota_fiscal = 1"));
    UiScript script;
    observacoes(1, script, [](edoc::TF_eDocObservacao* d) {
        EXPECT_TRUE(d->DBMemo1->ReadOnly());
        digita(d, QStringLiteral(" alterado"));
        RunHandler(d, [d] { d->B_Grava->Click(); });
    });
    EXPECT_EQ(corpo(), QStringLiteral("Entrega no dock 3\r\n"));
}

TEST_F(ObservacoesNota, AnAuthorisedInvoiceIsRefusedAndTheEditorNeverOpens)
{
    run(QStringLiteral("UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'A' WHERE id_nota_fiscal = 1"));
    // The steps of observacoes() are not used here, since it expects the editor to open. The
    // refusal must show its message and then leave the handler through EAbort.
    preparaManager(1);
    UiScript script;
    script.ExpectMessage(QStringLiteral("Somente é permitido alterar observações de notas fiscais em digitaçao!"), mrOk);
    EXPECT_THROW(form->btnObservacoesRomaneio->OnClick(form), EAbort);
    EXPECT_EQ(script.Pending(), 0);
}

TEST_F(ObservacoesNota, AFailingUpdateIsShownAndRolledBack)
{
    // A text longer than the column takes.
    UiScript script;
    observacoes(1, script, [&script](edoc::TF_eDocObservacao* d) {
        // Queued from inside the answer, before Grava is clicked, because the message appears
        // during that click.
        script.ExpectMessage(QStringLiteral("Problemas ao gravar Observações!"), mrOk);
        // The length must stay above the column's limit, or the update succeeds and the expected
        // message never comes.
        d->DBMemo1->SetText(QString(2100, QLatin1Char('x')));
        RunHandler(d, [d] { d->B_Grava->Click(); });
        EXPECT_NE(d->ModalResult(), mrNone) << "the editor stayed open";
    });
    EXPECT_EQ(corpo(), QStringLiteral("Entrega no dock 3"));
}

class ObservacoesCTe : public test::CTeFixture {};

TEST_F(ObservacoesCTe, TwoSelectedCTeGetTheTextOnlyWhenTheClerkConfirms)
{
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET OBSERVACOES_GERAIS = 'Carga refrigerada' WHERE ID_CTE = 9601"));
    run(QStringLiteral("UPDATE KORVEL_FIS.CTE SET OBSERVACOES_GERAIS = NULL WHERE ID_CTE = 9602"));
    const QString pergunta = QStringLiteral("Atenção! Existe mais de uma CTe selecionada.");
    // No has to come before Yes. The starting texts are set once, outside the loop, and a refusal
    // leaves them alone, so the second round still loads "Carga refrigerada". The other way round,
    // it would load the text saved by the first.
    for (const int resposta : {mrNo, mrYes}) {
        SCOPED_TRACE(resposta);
        UiScript script;
        abreViagem({9611}, script, [&](edoc::TF_eDoc* f) {
            marca(f->Q_Viagem, 9601, 1);
            marca(f->Q_Viagem, 9602, 1);
            script.ExpectModal(QStringLiteral("F_eDocObservacao"), [](TForm* t) {
                auto* d = static_cast<edoc::TF_eDocObservacao*>(t);
                EXPECT_EQ(d->DBMemo1->Text(), QStringLiteral("Carga refrigerada"));
                digita(d, QStringLiteral(" -18 °C"));
                RunHandler(d, [d] { d->B_Grava->Click(); });
            });
            script.ExpectMessage(pergunta, resposta);
            f->btnObservacoesViagem->OnClick(f);
        });
        EXPECT_EQ(script.Pending(), 0);
        // This is the text expected in 9602, which starts as NULL and reads back empty after No.
        // CT-e 9601 had a text of its own, so after No it must still hold that one.
        const QString esperado = resposta == mrYes ? QStringLiteral("Carga refrigerada -18 °C\r\n") : QString();
        EXPECT_EQ(cte(9601, "OBSERVACOES_GERAIS"), resposta == mrYes ? esperado : QStringLiteral("Carga refrigerada"));
        EXPECT_EQ(cte(9602, "OBSERVACOES_GERAIS"), esperado);
        // Each round opens its own manager, so this one is freed here, and the pointer is cleared
        // so that the fixture does not keep the address of a form that is gone.
        form->Free();
        form = nullptr;
    }
}

} // namespace edoc_observacoes_test
