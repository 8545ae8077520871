#include "framework/bases/C_DetailGrid5.h"

#include "framework/bases/data_controls.h"
#include "framework/bases/protocolo_edicao.h"
#include "framework/bases/screen_rights.h"
#include "framework/bases/sql_markers.h"
#include "framework/bases/translation.h"
#include "framework/forms/enter_key_rule.h"
#include "platform/data/query.h"
#include "platform/lang/silang.h"
#include "platform/ui/grids.h"
#include "platform/ui/services.h"

#include <QStyle>

namespace korvel::framework {

using namespace korvel::ui;

namespace {

const std::vector<TranslationEntry>& tabelaDetailGrid5()
{
    static const std::vector<TranslationEntry> t = {
        {QStringLiteral("Novo1"), {QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New")}},
        {QStringLiteral("B_Novo"), {QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New")}},
        {QStringLiteral("Sair1"), {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")}},
        {QStringLiteral("B_Sair"), {QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit")}},
        {QStringLiteral("Adiciona1"), {QStringLiteral("&Adiciona"), QStringLiteral("&Añade"), QStringLiteral("&Adds")}},
        {QStringLiteral("Exclui1"), {QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete")}},
        {QStringLiteral("Grava1"), {QStringLiteral("&Grava"), QString(), QString()}},
        {QStringLiteral("B_Grava"), {QStringLiteral("&Grava"), QString(), QString()}},
        {QStringLiteral("Modifica1"), {QStringLiteral("&Modifica"), QString(), QString()}},
        {QStringLiteral("B_Novo.Hint"), {QStringLiteral("Gravar e inserir um registro"), QString(), QString()}},
        {QStringLiteral("B_Grava.Hint"), {QStringLiteral("Gravar e fechar a tela"), QString(), QString()}},
        {QStringLiteral("B_Sair.Hint"), {QStringLiteral("Fechar a janela"), QString(), QString()}},
        {QStringLiteral("IDS_0"), {QStringLiteral("Deseja excluir registro?"), QStringLiteral("Desea borrar el registro?"), QStringLiteral("Do you delete record?")}},
        {QStringLiteral("IDS_1"), {QStringLiteral("Dados alterados. Deseja gravar o registro?"), QStringLiteral("Desea gravar el registro?"), QStringLiteral("Do you save record?")}},
    };
    return t;
}

} // namespace

TF_DetailGrid5::TF_DetailGrid5(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_DetailGrid5"));
    SetCaption(QStringLiteral("F_DetailGrid5"));
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    SetBorderIcons(biSystemMenu | biMinimize);
    SetClientSize(520, 300);
    InstallToolbarStrip(this, 67, 40, false);
    Template_Separator1 = new TToolButton(ToolBar1, tbsSeparator);
    Template_Separator1->setObjectName(QStringLiteral("Template_Separator1"));
    ToolBar1->Place(Template_Separator1);
    B_Novo = AddToolbarButton(ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Gravar e inserir um registro"));
    B_Novo->SetGlyph(ui::StandardIcon(B_Novo, QStyle::SP_FileIcon));
    B_Grava = AddToolbarButton(ToolBar1, QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStringLiteral("Gravar e fechar a tela"), ToolbarGlyph::Ok);
    Template_Separator2 = new TToolButton(ToolBar1, tbsSeparator);
    Template_Separator2->setObjectName(QStringLiteral("Template_Separator2"));
    ToolBar1->Place(Template_Separator2);
    B_Sair = AddToolbarButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), ToolbarGlyph::Close);
    // The newer toolbar: glyphs above the captions.
    for (TSpeedButton* b : {B_Novo, B_Grava, B_Sair}) {
        b->setIconSize(QSize(16, 16));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    }

    PopupMenu1 = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Novo1 = PopupMenu1->Add(QStringLiteral("Novo1"), QStringLiteral("&Novo"), TextToShortCut(QStringLiteral("Ins")));
    Grava1 = PopupMenu1->Add(QStringLiteral("Grava1"), QStringLiteral("&Grava"), TextToShortCut(QStringLiteral("Ctrl+S")));
    N1 = PopupMenu1->Add(QStringLiteral("N1"), QStringLiteral("-"));
    Sair1 = PopupMenu1->Add(QStringLiteral("Sair1"), QStringLiteral("&Sair"), TextToShortCut(QStringLiteral("Esc")));
    SetPopupMenu(PopupMenu1);
    PopupMenu2 = new TPopupMenu(this, QStringLiteral("PopupMenu2"));
    Adiciona1 = PopupMenu2->Add(QStringLiteral("Adiciona1"), QStringLiteral("&Adiciona"), TextToShortCut(QStringLiteral("Ins")));
    Modifica1 = PopupMenu2->Add(QStringLiteral("Modifica1"), QStringLiteral("&Modifica"), TextToShortCut(QStringLiteral("Enter")));
    Exclui1 = PopupMenu2->Add(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), TextToShortCut(QStringLiteral("Ctrl+Del")));
    siLang_F_DetailGrid5 = CriaTabelaTraducao(this, QStringLiteral("siLang_F_DetailGrid5"), tabelaDetailGrid5());

    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
    Novo1->OnClick = [this](QObject* s) { Novo1Click(s); };
    Grava1->OnClick = [this](QObject* s) { Grava1Click(s); };
    Sair1->OnClick = [this](QObject* s) { Sair1Click(s); };
    Novo1->SetLinkedControl(B_Novo);
    Grava1->SetLinkedControl(B_Grava);
    Sair1->SetLinkedControl(B_Sair);
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnActivate = [this](QObject* s) { FormActivate(s); };
    OnClose = [this](QObject* s, TCloseAction& a) { FormClose(s, a); };
    OnKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
}

void TF_DetailGrid5::leDireitos() { AplicaDireitosTela(*this); }

void TF_DetailGrid5::NovoRegistro(TQuery*& MTable)
{
    leDireitos();
    NovoRegistroProtocolo(*this, MTable);
}

void TF_DetailGrid5::AlteraRegistro(TQuery*& MTable)
{
    MainTable = MTable;
    leDireitos();
    AlteraRegistroProtocolo(*this);
}

void TF_DetailGrid5::FormActivate(QObject*) { MontaVistaSomenteLeitura(*this); }

// Each control gets back the state it had, not simply enabled.
void TF_DetailGrid5::ConsultaRegistro(TQuery*& MTable) { ConsultaRegistroProtocolo(*this, MTable, true); }

void TF_DetailGrid5::ExcluiRegistro(TQuery*& MTable, bool Pergunta, int& Retorno)
{
    if (Pergunta)
        Retorno = MessageDlg(siLang_F_DetailGrid5->GetText(QStringLiteral("IDS_0")), mtConfirmation, {mbYes, mbNo});
    if (Retorno != mrYes)
        return;
    ExcluiRegistroCorrente(*this, MTable);
}

void TF_DetailGrid5::Novo() { MainTable->Insert(); }

void TF_DetailGrid5::Altera()
{
    if (MainTable->State() != dsEdit && MainTable->State() != dsInsert)
        MainTable->Edit();
}

// Unlike the older form, the save leaves running the leave-field handler to its callers.
void TF_DetailGrid5::Grava() { GravaRegistro(*this); }

void TF_DetailGrid5::Cancela() { MainTable->CancelUpdates(); }

void TF_DetailGrid5::ExecutaOnExit() { ExecutaOnExitBase(this); }

void TF_DetailGrid5::CliqueTitulo(TColumn* Column)
{
    if (TQuery* q = ConsultaDaColuna(Column))
        OrdenaPorLinhas(q, Column->FieldName(), MarcaWhereQuando::SemMarcaOrderBy);
}

void TF_DetailGrid5::B_NovoClick(QObject* Sender)
{
    ExecutaOnExit();
    GravaEInsere(*this, Sender);
}

void TF_DetailGrid5::B_GravaClick(QObject*)
{
    ExecutaOnExit();
    Grava();
    Close();
}

void TF_DetailGrid5::B_SairClick(QObject*) { Close(); }
// The menu's items press their buttons as a clerk would: a button the form hid or disabled
// (a form without a record to add or save) is not pressed through its item either.
void TF_DetailGrid5::Novo1Click(QObject*)
{
    if (B_Novo->Visible() && B_Novo->Enabled())
        B_Novo->Click();
}
void TF_DetailGrid5::Grava1Click(QObject*)
{
    if (B_Grava->Visible() && B_Grava->Enabled())
        B_Grava->Click();
}
void TF_DetailGrid5::Sair1Click(QObject*) { B_Sair->Click(); }

void TF_DetailGrid5::FormCreate(QObject*)
{
    OnCommit = [](bool) {};
    FirstTabField = ActiveControl();
    AplicaTraducao(this, siLang_F_DetailGrid5, tabelaDetailGrid5());
}

void TF_DetailGrid5::FormShow(QObject*)
{
    if (FirstTabField && FirstTabField->CanFocus())
        FirstTabField->SetFocus();
}

void TF_DetailGrid5::FormClose(QObject*, TCloseAction& Action)
{
    if (MainTable && (MainTable->State() == dsEdit || MainTable->State() == dsInsert))
        ExecutaOnExit();
    PerguntaAoFechar(*this, siLang_F_DetailGrid5->GetText(QStringLiteral("IDS_1")), Action);
}

void TF_DetailGrid5::FormKeyPress(QObject*, QChar& Key) { ApplyEnterKeyRule(this, Key, EnterKeyVariant::C); }

} // namespace korvel::framework
