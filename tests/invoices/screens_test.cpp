// The invoice screens as a purchasing clerk reads them on a 1366 x 768 screen: every caption,
// box and button whole, the list's fields by their titles in the filter, amounts in the grid as
// in the footers, the calendar in Portuguese, a typed text never lost, and actions that either
// work or say they are not part of this version. The screenshots land in screenshots/.
#include "browse_fixture.h"
#include "text_check.h"

#include "framework/bases/C_FiltroGlobal.h"
#include "framework/forms/toolbar_strip.h"
#include "platform/ui/listbox.h"
#include "platform/ui/menus.h"
#include "platform/ui/text_fit.h"

#include <QCalendarWidget>
#include <QDir>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>

// Named apart from the other sources of this program, which keep helpers of the same names.
namespace invoices_screens_test {

using namespace korvel;
using namespace korvel::invoices;
using namespace korvel::ui;

namespace {

class TelasDaNota : public korvel::test::BrowseFixture {
protected:
    static QString foto(const QString& name) { return QDir(korvel::test::binaryDir()).filePath(QStringLiteral("screenshots/") + name); }
    // The offscreen screen is 800 x 600: the form is given what a clerk's screen holds.
    static void tamanhoDeTela(TForm* f)
    {
        f->setWindowState(Qt::WindowNoState);
        f->setGeometry(0, 0, 1366, 740);
        QApplication::processEvents();
    }
    static QString juntos(const QStringList& l) { return l.join(QLatin1Char('\n')); }
    // Every page of every page control of the form, each measured in turn.
    static QStringList cortadosEmTodasAsAbas(TForm* f)
    {
        QStringList out;
        out << korvel::test::textosCortados(f);
        for (TPageControl* pc : f->findChildren<TPageControl*>()) {
            if (korvel::test::formaDoControle(pc) != f || !pc->isVisibleTo(f))
                continue;
            const int antes = pc->ActivePageIndex();
            for (int i = 0; i < pc->PageCount(); ++i) {
                if (!pc->Pages(i)->TabVisible())
                    continue;
                pc->SetActivePageIndex(i);
                QApplication::processEvents();
                for (const QString& s : korvel::test::textosCortados(f))
                    if (!out.contains(s))
                        out << s;
            }
            pc->SetActivePageIndex(antes);
        }
        return out;
    }
    void abreDetalhe(int chave, const std::function<void(TF_Nota_Entrada_Detalhe_Novo*)>& acao)
    {
        posiciona(chave);
        UiScript script;
        script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"),
                           [&](TForm* form) { acao(static_cast<TF_Nota_Entrada_Detalhe_Novo*>(form)); });
        clica(lista->B_Altera);
        EXPECT_EQ(script.Pending(), 0);
    }
};

TEST_F(TelasDaNota, TheListReadsWholeAndItsAmountsAsInTheFooter)
{
    auto* f = abreLista();
    tamanhoDeTela(f);
    EXPECT_EQ(korvel::test::textosCortados(f), QStringList()) << juntos(korvel::test::textosCortados(f)).toStdString();
    // The company box tells the companies apart: each name is whole.
    EXPECT_GE(f->Combo_Empresa->count(), 3);
    // Amounts read with the grouping and two decimals that the field's display format gives.
    TcxGridDataController* dc = f->view_NotasEntrada->DataController();
    TcxGridColumn* valor = f->view_NotasEntrada->GetColumnByFieldName(QStringLiteral("VALOR_TOTAL"));
    const QString formato = f->Q_Nota_Entrada->FieldByName(QStringLiteral("VALOR_TOTAL"))->DisplayFormat();
    ASSERT_EQ(formato, QStringLiteral("###,###,##0.00"));
    ASSERT_GT(dc->RecordCount(), 1);
    for (int r = 0; r < dc->RecordCount(); ++r) {
        const double v = dc->Values(r, valor->Index()).AsFloat();
        EXPECT_EQ(dc->DisplayText(r, valor->Index()), korvel::FormatFloat(formato, v)) << "row " << r;
        EXPECT_TRUE(dc->DisplayText(r, valor->Index()).contains(QLatin1Char(','))) << "row " << r;
    }
    EXPECT_TRUE(SaveScreenshot(f, foto(QStringLiteral("invoices_browse.png"))));
    EXPECT_TRUE(erros.isEmpty()) << juntos(erros).toStdString();
}

// A host whose own font is larger than the screens were laid out for (the desktop's default):
// the forms keep their own font, and every caption still fits, "Fechadas" included.
TEST_F(TelasDaNota, TheListReadsWholeInAHostWithALargerFont)
{
    const QFont antes = QApplication::font();
    struct Volta {
        QFont f;
        ~Volta() { QApplication::setFont(f); }
    } volta{antes};
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans"), 11));
    auto* f = abreLista();
    tamanhoDeTela(f);
    EXPECT_EQ(korvel::test::textosCortados(f), QStringList()) << juntos(korvel::test::textosCortados(f)).toStdString();
    EXPECT_LE(f->CkbFechadas->x() + f->CkbFechadas->width(), f->pnFiltroNotas->width());
    EXPECT_GE(f->CkbFechadas->width(), f->CkbFechadas->sizeHint().width());
    EXPECT_TRUE(SaveScreenshot(f, foto(QStringLiteral("invoices_browse_host_font.png"))));
}

// In the window the list opens in, the status boxes' line ends inside it, "Fechadas" whole.
TEST_F(TelasDaNota, TheStatusBoxesFitTheWindowTheListOpensIn)
{
    auto* f = abreLista();
    QApplication::processEvents();
    // The size it opens in fits a clerk's screen.
    EXPECT_LE(f->frameGeometry().width(), 1366);
    QScrollBar* barra = LineScrollBar(f->pnFiltroNotas);
    EXPECT_TRUE(!barra || !barra->isVisible()) << "the line scrolls";
    EXPECT_LE(f->CkbFechadas->geometry().right(), f->pnFiltroNotas->width());
    EXPECT_GE(f->CkbFechadas->width(), TextWidthNeeded(f->CkbFechadas));
    for (TCheckBox* b : {f->CkbAbertas, f->CkbAdvertencia, f->CkbDivergentes, f->CkbCanceladas, f->CkbDenegadas, f->ChkAgAnalise,
                         f->ChkAnalisado})
        if (!b->isHidden()) {
            EXPECT_LT(b->geometry().right(), f->CkbFechadas->x()) << b->objectName().toStdString();
        }
    EXPECT_EQ(korvel::test::textosCortados(f), QStringList()) << juntos(korvel::test::textosCortados(f)).toStdString();
    EXPECT_TRUE(SaveScreenshot(f, foto(QStringLiteral("invoices_browse_own_window.png"))));
}

// An invoice entered with its time of day shows its whole entry date and time; a list whose
// dates carry no time keeps the columns at their own width.
TEST_F(TelasDaNota, DatesWithATimeAreShownWhole)
{
    auto* f = abreLista();
    TcxGridDataController* dc = f->view_NotasEntrada->DataController();
    const QFontMetrics fm(f->grd_NotasEntrada->font());
    for (bool comHora : {false, true}) {
        SCOPED_TRACE(comHora);
        if (comHora) {
            run(QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA SET DATA_ENTRADA = TRUNC(DATA_ENTRADA) + 14.5 / 24 "
                               "WHERE SEQUENCIAL_NOTA_ENTRADA = 2"));
            clica(f->btnLocaliza);
        }
        ASSERT_GT(dc->RecordCount(), 1);
        TcxGridColumn* col = f->view_NotasEntrada->GetColumnByFieldName(QStringLiteral("DATA_ENTRADA"));
        bool hora = false;
        for (int r = 0; r < dc->RecordCount(); ++r) {
            const QString texto = dc->DisplayText(r, col->Index());
            hora = hora || texto.contains(QStringLiteral("14:30"));
            EXPECT_LE(fm.horizontalAdvance(texto) + 8, col->Width()) << texto.toStdString();
        }
        EXPECT_EQ(hora, comHora);
        if (!comHora) {
            EXPECT_LT(col->Width(), 100);
        }
    }
}

// A window narrower than its lines: the toolbar wraps its buttons and the filter lines scroll,
// so that no button or filter is out of reach; wide again, everything is back in place.
TEST_F(TelasDaNota, ANarrowWindowWrapsTheButtonsAndScrollsTheFilters)
{
    auto* f = abreLista();
    tamanhoDeTela(f);
    const QRect fechadas = f->CkbFechadas->geometry();
    const int faixa = f->Panel_ToolBar->height();
    f->setGeometry(0, 0, 260, 600);
    QApplication::processEvents();
    QList<TSpeedButton*> botoes;
    for (TSpeedButton* b : f->ToolBar1->findChildren<TSpeedButton*>())
        if (b->isVisibleTo(f))
            botoes << b;
    ASSERT_GE(botoes.size(), 5);
    for (TSpeedButton* b : botoes)
        EXPECT_TRUE(f->ToolBar1->rect().contains(b->geometry())) << b->objectName().toStdString();
    EXPECT_GT(f->Panel_ToolBar->height(), faixa) << "the strip holds the second line of buttons";
    for (TPanel* linha : {f->pnPesquisa, f->pnFiltroNotas}) {
        QScrollBar* barra = LineScrollBar(linha);
        ASSERT_TRUE(barra) << linha->objectName().toStdString();
        EXPECT_TRUE(barra->isVisible()) << linha->objectName().toStdString();
    }
    EXPECT_TRUE(SaveScreenshot(f, foto(QStringLiteral("invoices_browse_narrow.png"))));
    QScrollBar* barra = LineScrollBar(f->pnFiltroNotas);
    barra->setValue(barra->maximum());
    EXPECT_LE(f->CkbFechadas->geometry().right(), f->pnFiltroNotas->width()) << "the last filter scrolled into view";
    EXPECT_GE(f->CkbFechadas->x(), 0);
    tamanhoDeTela(f);
    EXPECT_FALSE(LineScrollBar(f->pnFiltroNotas)->isVisible());
    EXPECT_EQ(f->CkbFechadas->geometry(), fechadas);
    EXPECT_EQ(f->Panel_ToolBar->height(), faixa);
    EXPECT_EQ(korvel::test::textosCortados(f), QStringList());
}

TEST_F(TelasDaNota, TheFilterListsTheFieldsByTheGridsTitles)
{
    auto* f = abreLista();
    tamanhoDeTela(f);
    UiScript script;
    script.ExpectModal(QStringLiteral("F_FiltroGlobal"), [&](TForm* form) {
        auto* dlg = static_cast<framework::TF_FiltroGlobal*>(form);
        const QStringList campos = dlg->ListFieldWhere->Items();
        for (const char* titulo : {"Razão Social", "Valor Total", "Chave de Acesso", "Emissão", "Documento"})
            EXPECT_TRUE(campos.contains(QString::fromUtf8(titulo))) << titulo;
        for (const char* nome : {"NOME_CLIENTE_FORNECEDOR", "VALOR_TOTAL", "CHAVE_ACESSO_NFE"})
            EXPECT_FALSE(campos.contains(QString::fromLatin1(nome))) << nome;
        // A field the grid does not show keeps its name.
        EXPECT_TRUE(campos.contains(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")));
        // Picking a title writes the field's name into the condition.
        dlg->ListFieldWhere->SetItemIndex(campos.indexOf(QStringLiteral("Razão Social")));
        clica(dlg->SpeedButton11);
        EXPECT_EQ(dlg->MemoWhere->Text(), QStringLiteral(" \"NOME_CLIENTE_FORNECEDOR\" like '%Silva%'"));
        dlg->MemoWhere->SetText(QString());
        const QStringList cortados = cortadosEmTodasAsAbas(dlg);
        EXPECT_TRUE(cortados.isEmpty()) << juntos(cortados).toStdString();
        EXPECT_TRUE(SaveScreenshot(dlg, foto(QStringLiteral("invoices_filter.png"))));
        clica(dlg->B_Cancela);
    });
    script.ExpectInput(QString(), QStringLiteral("Silva"));
    clica(f->B_Filtro);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_TRUE(erros.isEmpty()) << juntos(erros).toStdString();
}

TEST_F(TelasDaNota, TheDetailReadsWholeOnAnOpenAndOnAClosedInvoice)
{
    auto* f = abreLista();
    f->CkbFechadas->SetChecked(true);
    clica(f->btnLocaliza);
    struct Caso {
        int chave;
        const char* foto;
    };
    for (const Caso& c : {Caso{1, "invoices_detail_open.png"}, Caso{4, "invoices_detail_closed.png"}}) {
        SCOPED_TRACE(c.chave);
        abreDetalhe(c.chave, [&](TF_Nota_Entrada_Detalhe_Novo* d) {
            tamanhoDeTela(d);
            const QStringList cortados = cortadosEmTodasAsAbas(d);
            EXPECT_TRUE(cortados.isEmpty()) << juntos(cortados).toStdString();
            d->PageControl1->SetActivePageIndex(0);
            QApplication::processEvents();
            // The items' amounts read as the header's totals do.
            TcxGridDataController* itens = d->view_ItensEntrada->DataController();
            const int total = d->view_ItensEntradaVALOR_TOTAL->Index();
            for (int r = 0; r < itens->RecordCount(); ++r)
                EXPECT_EQ(itens->DisplayText(r, total), d->MainTable->FieldByName(QStringLiteral("TOTAL_PRODUTOS"))->DisplayText()) << "the invoice's only item";
            EXPECT_TRUE(SaveScreenshot(d, foto(QString::fromLatin1(c.foto))));
            clica(d->B_Sair);
        });
    }
    EXPECT_TRUE(erros.isEmpty()) << juntos(erros).toStdString();
}

TEST_F(TelasDaNota, TheCalendarSpeaksPortuguese)
{
    auto* f = abreLista();
    tamanhoDeTela(f);
    TcxDateEdit* data = f->edtDataInicial;
    data->setFocus();
    // The drop-down button at the right of the date box.
    QTest::mouseClick(data, Qt::LeftButton, Qt::NoModifier, QPoint(data->width() - 8, data->height() / 2));
    QApplication::processEvents();
    QCalendarWidget* calendario = data->calendarWidget();
    ASSERT_TRUE(calendario);
    ASSERT_TRUE(calendario->isVisible());
    EXPECT_EQ(calendario->locale().language(), QLocale::Portuguese);
    // 60 days before the demo day: November 2025, its name as the header shows it.
    QStringList textos;
    for (QToolButton* b : calendario->findChildren<QToolButton*>())
        textos << b->text();
    EXPECT_TRUE(textos.contains(QStringLiteral("novembro"), Qt::CaseInsensitive)) << juntos(textos).toStdString();
    EXPECT_TRUE(SaveScreenshot(calendario, foto(QStringLiteral("invoices_calendar.png"))));
    calendario->window()->hide();
}

// A text typed into the invoice header, with the focus still in its box, is a change: leaving at
// once asks about it instead of dropping it silently.
TEST_F(TelasDaNota, LeavingTheDetailRightAfterTypingAsks)
{
    abreLista();
    const QString sql = QStringLiteral("SELECT TOTAL_PRODUTOS FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1");
    const QString antes = valor(sql);
    posiciona(1);
    UiScript script;
    script.ExpectModal(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"), [&](TForm* form) {
        auto* d = static_cast<TF_Nota_Entrada_Detalhe_Novo*>(form);
        d->activateWindow();
        (void)QTest::qWaitForWindowActive(d);
        d->DBEdit7->SetFocus();
        d->DBEdit7->selectAll();
        QTest::keyClicks(d->DBEdit7, QStringLiteral("987"));
        EXPECT_EQ(d->ActiveControl(), d->DBEdit7);
        // Esc runs the close protocol at once; Cancel keeps the form and the typed text.
        script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrCancel);
        QTest::keyClick(d->DBEdit7, Qt::Key_Escape);
        EXPECT_EQ(d->EndModalLoop(), mrNone);
        EXPECT_TRUE(d->isVisible());
        EXPECT_EQ(d->DBEdit7->Text(), QStringLiteral("987"));
        // Asked again on the next close; No drops the text.
        script.ExpectMessage(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mrNo);
        clica(d->B_Sair);
    });
    clica(lista->B_Altera);
    EXPECT_EQ(script.Pending(), 0);
    EXPECT_EQ(valor(sql), antes);
    EXPECT_TRUE(erros.isEmpty()) << juntos(erros).toStdString();
}

// Imprime is not offered by the list: its shortcut prints nothing, and the menu shows it off.
TEST_F(TelasDaNota, CtrlPOnTheListPrintsNothingWhileImprimeIsOff)
{
    auto* f = abreLista();
    ASSERT_FALSE(f->B_Print->Enabled());
    EXPECT_FALSE(f->Imprime1->Usable());
    UiScript script;  // a listing preview would be an unexpected window here
    const QStringList falhas = korvel::test::collectScriptFailures([&] {
        f->grd_NotasEntrada->setFocus();
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : f, Qt::Key_P, Qt::ControlModifier);
        f->Imprime1->Click();
        QApplication::processEvents();
    });
    EXPECT_TRUE(falhas.isEmpty()) << juntos(falhas).toStdString();
    EXPECT_TRUE(erros.isEmpty()) << juntos(erros).toStdString();
}

// Every button and menu item of the two screens does something when the clerk presses it: its
// own action, or the answer that the form left it without one.
TEST_F(TelasDaNota, NoButtonOrMenuItemDoesNothing)
{
    auto* f = abreLista();
    // Presses every enabled, visible button and menu item that has no action of its own; the
    // names pressed, and checks that each one answered.
    auto pressionaSemAcao = [this](TForm* form) {
        QStringList pressionados;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            TControl* c = ControlOf(w);
            auto* b = qobject_cast<QAbstractButton*>(w);
            if (!b || !c || c->Widget() != w || korvel::test::formaDoControle(w) != form || c->OnClick
                || !w->isVisibleTo(form) || !w->isEnabled())
                continue;
            if (auto* sb = dynamic_cast<TSpeedButton*>(w); sb && sb->GroupIndex() != 0)
                continue;
            if (auto* tb = dynamic_cast<TButton*>(w); tb && tb->ModalResult() != mrNone)
                continue;
            if (!dynamic_cast<TSpeedButton*>(w) && !dynamic_cast<TButton*>(w))
                continue;
            const int antes = int(erros.size());
            b->click();
            EXPECT_EQ(erros.mid(antes), QStringList{framework::TextoAcaoSemRotina()}) << w->objectName().toStdString();
            pressionados << w->objectName();
        }
        for (TPopupMenu* m : form->findChildren<TPopupMenu*>()) {
            std::unique_ptr<QMenu> menu(m->BuildMenu(nullptr));
            for (int i = 0; i < m->Items()->Count(); ++i) {
                TMenuItem* item = m->Items()->Items(i);
                if (item->IsLine() || !item->Visible() || !item->Usable() || item->OnClick || item->Count() > 0)
                    continue;
                for (QAction* a : menu->actions())
                    if (a->text().section(QLatin1Char('\t'), 0, 0) == item->Caption()) {
                        const int antes = int(erros.size());
                        a->trigger();
                        EXPECT_EQ(erros.mid(antes), QStringList{framework::TextoAcaoSemRotina()})
                            << item->objectName().toStdString();
                        pressionados << item->objectName();
                        break;
                    }
            }
        }
        return pressionados;
    };
    pressionaSemAcao(f);
    QStringList noDetalhe;
    abreDetalhe(1, [&](TF_Nota_Entrada_Detalhe_Novo* d) {
        noDetalhe = pressionaSemAcao(d);
        // The menu twin of the close button clicks it: the invoice is closed without a message
        // (closing an imported invoice stores its items' unit costs again, which the demo item passes).
        EXPECT_TRUE(d->FecharNota1->Usable());
        {
            UiScript fechamento;
            d->FecharNota1->ClickByUser();
            EXPECT_TRUE(fechamento.Shown().isEmpty());
        }
        EXPECT_EQ(valor(QStringLiteral("SELECT SITUACAO FROM KORVEL_MAT.NOTA_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = 1")), QStringLiteral("F"));
        EXPECT_EQ(d->Tipo_Operacao, QStringLiteral("I"));
        // The item grid's pop-up offers only what has a step: add, modify and delete.
        QStringList itens;
        for (int i = 0; i < d->PopupMenu4->Items()->Count(); ++i)
            itens << d->PopupMenu4->Items()->Items(i)->Caption();
        EXPECT_EQ(itens, (QStringList{QStringLiteral("Adiciona"), QStringLiteral("Modifica"), QStringLiteral("Exclui")}));
        clica(d->B_Sair);
    });
    // The close button has its own action now.
    EXPECT_FALSE(noDetalhe.contains(QStringLiteral("b_conferir_nota"))) << juntos(noDetalhe).toStdString();
    EXPECT_FALSE(noDetalhe.contains(QStringLiteral("Seleciona1"))) << juntos(noDetalhe).toStdString();
    erros.removeAll(framework::TextoAcaoSemRotina());
    EXPECT_TRUE(erros.isEmpty()) << juntos(erros).toStdString();
}

} // namespace

} // namespace invoices_screens_test
