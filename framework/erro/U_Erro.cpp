/*
 * Shows an exception to the user in one of two ways. Translate receives it: an ordinary error is
 * turned into user text by a database function and shown modally in this window, while a message
 * containing CTB_ONLINE opens the list of accounting inconsistencies instead. The raw text of an
 * ordinary error stays in sMensagemTecnica, so the popup menu can copy it to the clipboard
 * together with the text on screen.
 */
#include "framework/erro/U_Erro.h"

#include "framework/erro/U_ProcessarContabilizacaoInconsistencia.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/menus.h"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QStyle>
#include <QVBoxLayout>
#include <memory>

namespace korvel::framework {

using namespace korvel::ui;

TF_Erro* F_Erro = nullptr;

TF_Erro::TF_Erro(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_Erro"));
    SetCaption(QStringLiteral("Mensagem"));
    SetBorderStyle(bsNone);
    SetPosition(poScreenCenter);
    SetClientSize(460, 190);

    // The window has no border of its own, so this box frame draws its edge; the zero margins
    // below keep it flush with the window.
    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);
    auto* rows = new QVBoxLayout(frame);
    auto* top = new QHBoxLayout();
    rows->addLayout(top, 1);

    Image1 = new QLabel(frame);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    Image1->setAlignment(Qt::AlignTop);
    top->addWidget(Image1);

    Memo1 = new TMemo(frame);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->SetReadOnly(true);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->SetWordWrap(true);
    top->addWidget(Memo1, 1);

    auto* bottom = new QHBoxLayout();
    rows->addLayout(bottom);
    Image2 = new QLabel(frame);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(16, 16));
    bottom->addWidget(Image2);
    bottom->addStretch(1);
    SpeedButton1 = new TSpeedButton(frame);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->SetCaption(QStringLiteral("&OK"));
    SpeedButton1->setMinimumWidth(90);
    bottom->addWidget(SpeedButton1);

    PopupMenu1 = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Copiarinformaestcnicas1 = PopupMenu1->Add(QStringLiteral("Copiarinformaestcnicas1"), QStringLiteral("Copiar informações técnicas"));
    Fechar1 = PopupMenu1->Add(QStringLiteral("Fechar1"), QStringLiteral("Fechar"), TextToShortCut(QStringLiteral("Enter")));
    Memo1->SetPopupMenu(PopupMenu1);

    // The button and the Fechar menu item share one handler, so both close the window with the
    // same modal result.
    SpeedButton1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };
    Fechar1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };
    Copiarinformaestcnicas1->OnClick = [this](QObject* s) { Copiarinformaestcnicas1Click(s); };
}

void TF_Erro::Translate(QObject*, const std::exception& E)
{
    const QString message = ExceptionMessage(E);
    // The marker is matched case-sensitively anywhere in the message, so text placed around it by
    // the database does not hide it.
    if (!message.contains(QLatin1String("CTB_ONLINE"), Qt::CaseSensitive)) {
        // Kept before the lookup replaces it with user text, because the copy command needs the
        // raw form.
        sMensagemTecnica = message;
        auto q = std::make_unique<TQuery>(nullptr);
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().Add(QStringLiteral("select korvel.pkg_erro.mensagem_erro(:1) mensagem from dual"));
        // Bound as a parameter, so quotes inside the message cannot break the statement.
        q->ParamByName(QStringLiteral("1"))->SetAsString(message);
        q->Open();
        Memo1->SetText(q->FieldByName(QStringLiteral("mensagem"))->AsString());
        q->Close();
        ShowModal();
        return;
    }

    // The posting package found accounting inconsistencies: list them instead of a message.
    auto run = [](const QString& text) {
        auto q = std::make_unique<TQuery>(nullptr);
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().Add(text);
        q->ExecSQL();
    };
    run(QStringLiteral("BEGIN") + QStringLiteral("  KORVEL_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;") + QStringLiteral("END;"));
    // Created without an owner, so cleanUp has to delete it on both the normal and the failing
    // path.
    auto* window = new TF_ProcessarContabilizacaoInconsistencia(nullptr);
    auto cleanUp = [&] {
        delete window;
        window = nullptr;
        // The table is private to this session, so the delete clears only what this posting wrote.
        run(QStringLiteral("BEGIN") + QStringLiteral("  KORVEL_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;")
            + QStringLiteral("  DELETE KORVEL_FIS.INCONSISTENCIA_CONTABILIZACAO;") + QStringLiteral("END;"));
    };
    try {
        // Close before Open makes the query read the rows as they stand after the package call
        // above.
        window->Q_Inconsistencia->Close();
        window->Q_Inconsistencia->Open();
        // With no rows the window is never shown, but the cleanup below still runs.
        if (!window->Q_Inconsistencia->IsEmpty())
            window->ShowModal();
    } catch (...) {
        cleanUp();
        throw;
    }
    cleanUp();
}

void TF_Erro::SpeedButton1Click(QObject*)
{
    // Setting a modal result ends the ShowModal call in Translate.
    SetModalResult(mrOk);
}

void TF_Erro::Copiarinformaestcnicas1Click(QObject*)
{
    // Joined with line breaks: heading, displayed text, blank line, second heading, raw text.
    const QStringList lines{QStringLiteral("****** Mensagem Exibida ******"), Memo1->Text(), QString(),
                            QStringLiteral("****** Mensagem Técnica ******"), sMensagemTecnica};
    QApplication::clipboard()->setText(lines.join(QLatin1Char('\n')));
}

} // namespace korvel::framework
