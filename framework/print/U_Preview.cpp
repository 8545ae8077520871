/*
 * Builds the preview window and ties its toolbar, popup menu and page edit to one viewer. Execute
 * binds the report and stays in the modal window until it closes. Showing the window applies the
 * page-width zoom and moves the focus to the page edit, whose enter handler prepares the report
 * the first time. In the other direction, the viewer's events refresh the page edit and the status
 * line.
 */
#include "framework/print/U_Preview.h"

#include "framework/forms/toolbar_strip.h"
#include "platform/report/preview.h"
#include "platform/report/report.h"

namespace korvel::framework {

using namespace korvel::ui;

// The constructor does not fill this pointer; it is null until the opener stores a window in it.
TF_Preview* F_Preview = nullptr;

namespace {
// The order matters: AdrockComboBox1Change treats the first three entries by index and reads the
// others as a number followed by one character. A new percentage can go at the end if it keeps the
// form "200%".
const QStringList kZoom = {QStringLiteral("Largura da Página"), QStringLiteral("Página Inteira"),
                           QStringLiteral("Tamanho Normal"), QStringLiteral("10%"), QStringLiteral("25%"),
                           QStringLiteral("50%"), QStringLiteral("75%"), QStringLiteral("100%"), QStringLiteral("150%")};
}

TF_Preview::TF_Preview(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_Preview"));
    SetCaption(QStringLiteral("Visualização"));
    SetPosition(poScreenCenter);
    SetClientSize(1000, 720);
    setWindowState(Qt::WindowMaximized);

    const ToolbarStrip s = BuildToolbarStrip(this, 87, 50, false);
    ToolBar1 = s.ToolBar1;
    B_Sair = AddToolbarButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"),
                              ToolbarGlyph::Close);
    B_Imprime = AddToolbarButton(ToolBar1, QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                 QStringLiteral("Imprimir o relatório"));
    ToolButton1 = new TToolButton(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));
    ToolBar1->Place(ToolButton1);

    GroupBox_Paginacao = new TGroupBox(ToolBar1);
    GroupBox_Paginacao->setObjectName(QStringLiteral("GroupBox_Paginacao"));
    GroupBox_Paginacao->SetCaption(QStringLiteral("Paginação"));
    GroupBox_Paginacao->SetBounds(0, 0, 190, 50);
    // Makes one navigation button; the four differ in name, caption, hint and left edge only. The
    // reference capture is fine because the lambda is used only inside the constructor.
    auto pagina = [&](const char* name, const QString& caption, const QString& hint, int left) {
        auto* b = new TSpeedButton(GroupBox_Paginacao);
        b->setObjectName(QLatin1String(name));
        b->SetCaption(caption);
        b->SetHint(hint);
        b->SetBounds(left, 18, 28, 26);
        return b;
    };
    // The positions are worked out by hand: buttons 28 wide at 6 and 35, the edit from 66 to 122,
    // then buttons at 126 and 155. The last one ends at 183, inside the group's width of 190, so a
    // wider edit means moving the two buttons after it.
    SpeedButton3 = pagina("SpeedButton3", QStringLiteral("|<"), QStringLiteral("Primeira página"), 6);
    SpeedButton4 = pagina("SpeedButton4", QStringLiteral("<"), QStringLiteral("Página anterior"), 35);
    NumEdit1 = new TEdit(GroupBox_Paginacao);
    NumEdit1->setObjectName(QStringLiteral("NumEdit1"));
    NumEdit1->SetBounds(66, 19, 56, 24);
    NumEdit1->setAlignment(Qt::AlignCenter);
    NumEdit1->SetHint(QStringLiteral("Ir para a página ..."));
    NumEdit1->SetText(QStringLiteral("1"));
    SpeedButton5 = pagina("SpeedButton5", QStringLiteral(">"), QStringLiteral("Próxima página"), 126);
    SpeedButton6 = pagina("SpeedButton6", QStringLiteral(">|"), QStringLiteral("Última página"), 155);
    ToolBar1->Place(GroupBox_Paginacao);

    GroupBox_Zoom = new TGroupBox(ToolBar1);
    GroupBox_Zoom->setObjectName(QStringLiteral("GroupBox_Zoom"));
    GroupBox_Zoom->SetCaption(QStringLiteral("Zoom"));
    GroupBox_Zoom->SetBounds(0, 0, 170, 50);
    AdrockComboBox1 = new TComboBox(GroupBox_Zoom);
    AdrockComboBox1->setObjectName(QStringLiteral("AdrockComboBox1"));
    AdrockComboBox1->SetStyle(csDropDownList);
    AdrockComboBox1->SetItems(kZoom);
    AdrockComboBox1->SetBounds(6, 19, 158, 24);
    ToolBar1->Place(GroupBox_Zoom);

    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->SetHeight(22);
    Panel1->SetAlign(alBottom);
    L_Status = new TLabel(Panel1);
    L_Status->setObjectName(QStringLiteral("L_Status"));
    L_Status->SetBounds(6, 3, 600, 16);
    L_Status->SetCaption(QStringLiteral("..."));

    ppViewer1 = new report::TQRPreview(this);
    ppViewer1->setObjectName(QStringLiteral("ppViewer1"));
    ppViewer1->SetAlign(alClient);

    PopupMenu1 = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Imprime1 = PopupMenu1->Add(QStringLiteral("Imprime1"), QStringLiteral("Imprime"), TextToShortCut(QStringLiteral("Ctrl+P")));
    Irparapgina1 = PopupMenu1->Add(QStringLiteral("Irparapgina1"), QStringLiteral("Ir para página ..."),
                                   TextToShortCut(QStringLiteral("Ctrl+G")));
    Zoom1 = PopupMenu1->Add(QStringLiteral("Zoom1"), QStringLiteral("Zoom"), TextToShortCut(QStringLiteral("Ctrl+Z")));
    Sair1 = PopupMenu1->Add(QStringLiteral("Sair1"), QStringLiteral("Sair"), TextToShortCut(QStringLiteral("Esc")));
    SetPopupMenu(PopupMenu1);
    AlignControls();

    // The handlers are attached last, so filling the combo box and writing "1" into the page edit
    // above runs none of them.
    OnShow = [this](QObject* s) { FormShow(s); };
    AdrockComboBox1->OnChange = [this](QObject* s) { AdrockComboBox1Change(s); };
    SpeedButton3->OnClick = [this](QObject* s) { SpeedButton3Click(s); };
    SpeedButton4->OnClick = [this](QObject* s) { SpeedButton4Click(s); };
    SpeedButton5->OnClick = [this](QObject* s) { SpeedButton5Click(s); };
    SpeedButton6->OnClick = [this](QObject* s) { SpeedButton6Click(s); };
    NumEdit1->OnEnter = [this](QObject* s) { NumEdit1Enter(s); };
    NumEdit1->OnExit = [this](QObject* s) { NumEdit1Exit(s); };
    NumEdit1->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers m) { NumEdit1KeyDown(s, k, m); };
    ppViewer1->OnPageChange = [this](report::TQRPreview* v) { ppViewer1PageChange(v); };
    ppViewer1->OnStatusChange = [this](report::TQRPreview* v) { ppViewer1StatusChange(v); };
    B_Imprime->OnClick = [this](QObject* s) { B_ImprimeClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
    Imprime1->OnClick = [this](QObject* s) { Imprime1Click(s); };
    Irparapgina1->OnClick = [this](QObject* s) { Irparapgina1Click(s); };
    Zoom1->OnClick = [this](QObject* s) { Zoom1Click(s); };
    Sair1->OnClick = [this](QObject* s) { Sair1Click(s); };
    Imprime1->SetLinkedControl(B_Imprime);
    Sair1->SetLinkedControl(B_Sair);
}

void TF_Preview::Execute(report::TppReport* Report)
{
    // This has to be set before ShowModal, because showing the window leads to NumEdit1Enter,
    // which reads it. The window only borrows the report and does not free it, so the report must
    // outlive the modal loop.
    report_ = Report;
    ppViewer1->SetReport(Report);
    ShowModal();
}

void TF_Preview::FormShow(QObject*)
{
    // The reset must come before the zoom call below, which ends by focusing the page edit:
    // NumEdit1Enter prepares the report only while this is false. Showing the same window again
    // therefore prepares the report again.
    Executed = false;
    AdrockComboBox1->SetItemIndex(0);
    // Called directly, so the first zoom does not depend on SetItemIndex raising OnChange.
    AdrockComboBox1Change(AdrockComboBox1);
}

void TF_Preview::AdrockComboBox1Change(QObject*)
{
    const int i = AdrockComboBox1->ItemIndex();
    // From index 3 on, the factor comes from the text: "75%" loses its last character and gives
    // 75. Index 2 gives the same zoom as the "100%" entry. With nothing selected the index is -1
    // and the zoom stays as it is.
    if (i == 0)
        ppViewer1->ZoomToWidth();
    else if (i == 1)
        ppViewer1->ZoomToFit();
    else if (i == 2)
        ppViewer1->SetZoom(100);
    else if (i > 2)
        ppViewer1->SetZoom(AdrockComboBox1->Text().chopped(1).toInt());
    // Besides starting the report on the first showing, this puts the keyboard back where
    // NumEdit1KeyDown can pass keys on to the viewer.
    NumEdit1->SetFocus();
}

void TF_Preview::SpeedButton3Click(QObject*) { ppViewer1->FirstPage(); }
void TF_Preview::SpeedButton4Click(QObject*) { ppViewer1->PriorPage(); }
void TF_Preview::SpeedButton5Click(QObject*) { ppViewer1->NextPage(); }
void TF_Preview::SpeedButton6Click(QObject*) { ppViewer1->LastPage(); }

void TF_Preview::NumEdit1Enter(QObject*)
{
    if (Executed || !report_)
        return;
    // The report runs once per showing, when the page edit first takes the focus.
    Executed = true;
    // Executed is already true at this point, so focus coming back to the edit during Prepare
    // cannot start a second run. The viewer is then given the report again, since Execute bound it
    // before it was prepared.
    report_->Prepare();
    ppViewer1->SetReport(report_);
}

// Goes to the typed page and then writes back the page the viewer reports. " 3 " is trimmed and
// asks for page 3; an empty text or "abc" changes no page and is replaced by the current number.
// The range is not checked here: 999 goes to the viewer as typed, and the edit then shows the page
// the viewer is on.
void TF_Preview::vaiParaPagina()
{
    bool ok = false;
    const int page = NumEdit1->Text().trimmed().toInt(&ok);
    if (ok)
        ppViewer1->SetPageNumber(page);
    NumEdit1->SetText(QString::number(ppViewer1->PageNumber()));
}

// Leaving the edit confirms it just as Return does, so a number typed but not entered still
// changes the page.
void TF_Preview::NumEdit1Exit(QObject*) { vaiParaPagina(); }

void TF_Preview::NumEdit1KeyDown(QObject*, TKey& Key, Qt::KeyboardModifiers Shift)
{
    // Return is consumed here. Other keys are offered to the viewer first, and those it does not
    // handle keep their value and go on to the edit as normal typing.
    if (Key == VK_RETURN) {
        vaiParaPagina();
        Key = VK_NONE;
    } else if (ppViewer1->HandleKey(Key, Shift)) {
        Key = VK_NONE;
    }
}

// Keeps the edit in step when the page changes by a button or a key; a number half typed at that
// moment is overwritten.
void TF_Preview::ppViewer1PageChange(QObject*) { NumEdit1->SetText(QString::number(ppViewer1->PageNumber())); }
void TF_Preview::ppViewer1StatusChange(QObject*) { L_Status->SetCaption(ppViewer1->Status()); }
void TF_Preview::B_ImprimeClick(QObject*) { ppViewer1->Print(); }
void TF_Preview::B_SairClick(QObject*) { Close(); }
// Clicks the toolbar button instead of calling the viewer, so menu and button share one handler.
// Sair1Click does the same.
void TF_Preview::Imprime1Click(QObject*) { B_Imprime->Click(); }
// Only moves the focus; the jump itself happens on Return or when the edit loses the focus.
void TF_Preview::Irparapgina1Click(QObject*) { NumEdit1->SetFocus(); }
void TF_Preview::Zoom1Click(QObject*) { AdrockComboBox1->SetFocus(); }
void TF_Preview::Sair1Click(QObject*) { B_Sair->Click(); }

} // namespace korvel::framework
