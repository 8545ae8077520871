// The dot-matrix preview: the document's pages as fixed-pitch text, page by page, with a print
// button that lets the document go to the printer and a close button that keeps it back.
#include "platform/dotmatrix/rdprint.h"

#include "platform/ui/controls.h"
#include "platform/ui/forms.h"

#include <QFontDatabase>
#include <QPlainTextEdit>

namespace korvel::dotmatrix {

namespace {

class PreviewForm : public ui::TForm {
public:
    PreviewForm(const TRDDocument& doc) : TForm(nullptr), doc_(doc)
    {
        setObjectName(QStringLiteral("RDprintPreview"));
        SetCaption(QStringLiteral("Visualização"));
        SetClientSize(900, 700);
        auto* bar = new ui::TPanel(this);
        bar->SetHeight(40);
        bar->SetAlign(ui::alTop);
        B_Imprime = new ui::TButton(bar);
        B_Imprime->setObjectName(QStringLiteral("B_Imprime"));
        B_Imprime->SetCaption(QStringLiteral("&Imprime"));
        B_Imprime->SetBounds(6, 6, 80, 28);
        B_Anterior = new ui::TButton(bar);
        B_Anterior->setObjectName(QStringLiteral("B_Anterior"));
        B_Anterior->SetCaption(QStringLiteral("<"));
        B_Anterior->SetBounds(100, 6, 30, 28);
        B_Proxima = new ui::TButton(bar);
        B_Proxima->setObjectName(QStringLiteral("B_Proxima"));
        B_Proxima->SetCaption(QStringLiteral(">"));
        B_Proxima->SetBounds(134, 6, 30, 28);
        L_Pagina = new ui::TLabel(bar);
        L_Pagina->setObjectName(QStringLiteral("L_Pagina"));
        L_Pagina->SetBounds(172, 12, 140, 16);
        B_Sair = new ui::TButton(bar);
        B_Sair->setObjectName(QStringLiteral("B_Sair"));
        B_Sair->SetCaption(QStringLiteral("&Sair"));
        B_Sair->SetBounds(320, 6, 80, 28);
        text_ = new QPlainTextEdit(this);
        text_->setObjectName(QStringLiteral("Texto"));
        text_->setReadOnly(true);
        text_->setLineWrapMode(QPlainTextEdit::NoWrap);
        text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
        text_->setGeometry(0, 40, 900, 660);
        B_Imprime->SetModalResult(ui::mrOk);
        B_Sair->SetModalResult(ui::mrCancel);
        B_Anterior->OnClick = [this](QObject*) { show(page_ - 1); };
        B_Proxima->OnClick = [this](QObject*) { show(page_ + 1); };
        show(0);
    }

    void show(int page)
    {
        if (doc_.Pages.empty())
            return;
        page_ = std::clamp(page, 0, int(doc_.Pages.size()) - 1);
        text_->setPlainText(doc_.Text(page_));
        L_Pagina->SetCaption(QStringLiteral("Página %1 de %2").arg(page_ + 1).arg(doc_.Pages.size()));
    }

protected:
    void resizeEvent(QResizeEvent* e) override
    {
        TForm::resizeEvent(e);
        text_->setGeometry(0, 40, width(), height() - 40);
    }

private:
    const TRDDocument& doc_;
    ui::TButton* B_Imprime;
    ui::TButton* B_Anterior;
    ui::TButton* B_Proxima;
    ui::TButton* B_Sair;
    ui::TLabel* L_Pagina;
    QPlainTextEdit* text_;
    int page_ = 0;
};

} // namespace

bool ShowRDprintPreview(const TRDDocument& document)
{
    std::unique_ptr<PreviewForm> form(ui::CreateForm<PreviewForm>(document));
    return form->ShowModal() == ui::mrOk;
}

} // namespace korvel::dotmatrix
