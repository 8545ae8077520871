#pragma once
// The payment-modality window opened from title 2's detail form: a modality added or changed by a
// callback, then saved; a refusal expected keeps the window, which is then left without saving.
#include "payables_fixture.h"

#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"
#include "platform/ui/dispatch.h"

namespace korvel::test {

using namespace korvel::payables;
using namespace korvel::ui;

using Preenche = std::function<void(TF_Titulo_Pagar_Detalhe_Modalidade*, TQuery*)>;

inline void poe(TQuery* m, const char* coluna, const Variant& v) { m->FieldByName(QString::fromLatin1(coluna))->SetValue(v); }

// Clicks a radio item on its mark, as the clerk does.
inline void clicaItem(TDBRadioGroup* g, int item)
{
    QRadioButton* b = g->Buttons(item);
    QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(6, b->height() / 2));
}

class Modalidade : public PayablesFixture {
protected:
    // Opens title 2 (pending, overdue, company 1) and adds a modality filled by the callback; then
    // the modality window is saved. A refusal expected leaves the window open: it is closed without
    // saving.
    void adiciona(const Preenche& preenche, const QString& recusa = QString()) { trabalha(true, preenche, recusa); }
    // The same on the title's first modality, with the change button.
    void modifica(const Preenche& preenche) { trabalha(false, preenche, QString()); }
    void trabalha(bool novo, const Preenche& preenche, const QString& recusa)
    {
        trabalhaNoTitulo(2, [&](TF_Titulo_Pagar_Detalhe* d, UiScript& script) {
            script.ExpectModal(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"), [&](TForm* janela) {
                auto* w = static_cast<TF_Titulo_Pagar_Detalhe_Modalidade*>(janela);
                preenche(w, d->Q_Titulo_Modalidade);
                if (!recusa.isEmpty())
                    script.ExpectMessage(recusa, mrOk);
                QTest::mouseClick(w->B_Grava, Qt::LeftButton);
                if (!recusa.isEmpty()) {
                    EXPECT_TRUE(w->isVisible()) << "a refused modality keeps its window";
                    script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
                    QTest::mouseClick(w->B_Sair, Qt::LeftButton);
                }
            });
            QTest::mouseClick(novo ? d->SpeedButton1 : d->SpeedButton2, Qt::LeftButton);
        });
    }
    // Types into an edit and leaves it, as the clerk does.
    static void digita(TForm* f, TDBEdit* e, const QString& texto)
    {
        e->SetFocus();
        e->SetText(texto);
        RunHandler(f, [&] { f->SetActiveControl(nullptr); });
    }
    int modalidades() { return valor(QStringLiteral("SELECT COUNT(*) FROM KORVEL_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = 2")).toInt(); }
    QString da(const char* coluna)
    {
        return valor(QStringLiteral("SELECT %1 FROM KORVEL_FIN.TITULO_PAGAR_MODALIDADE WHERE SEQUENCIAL_TITULO_PAGAR = 2").arg(QString::fromLatin1(coluna)));
    }
};

} // namespace korvel::test
