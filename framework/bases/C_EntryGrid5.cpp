#include "framework/bases/C_EntryGrid5.h"

#include "framework/bases/C_FiltroGlobal2.h"
#include "framework/bases/data_controls.h"
#include "framework/bases/screen_rights.h"
#include "framework/bases/sql_markers.h"
#include "framework/bases/translation.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/enter_key_rule.h"
#include "framework/print/listagem_grade.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/lang/silang.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

#include <memory>

namespace korvel::framework {

using namespace korvel::ui;

void ImprimeListagem5(QObject* GradeOuVisao, const QString& titulo)
{
    // A data grid of the newer bases prints on the newer listing, like its views.
    ImprimeListagemGrade(titulo, dynamic_cast<TCustomDBGrid*>(GradeOuVisao), dynamic_cast<TcxGridTableView*>(GradeOuVisao),
                         dynamic_cast<TcxGridBandedTableView*>(GradeOuVisao), true);
}

namespace {

const QStringList sp(const QString& pt, const QString& es, const QString& en) { return {pt, es, en}; }

const std::vector<TranslationEntry>& tabelaEntryGrid5()
{
    static const std::vector<TranslationEntry> t = {
        {QStringLiteral("B_Novo"), sp(QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New"))},
        {QStringLiteral("Novo1"), sp(QStringLiteral("&Novo"), QStringLiteral("&Nuevo"), QStringLiteral("&New"))},
        {QStringLiteral("B_Altera"), sp(QStringLiteral("&Altera"), QStringLiteral("&Edita"), QStringLiteral("&Edit"))},
        {QStringLiteral("Altera1"), sp(QStringLiteral("&Altera"), QStringLiteral("&Edita"), QStringLiteral("&Edit"))},
        {QStringLiteral("B_Exclui"), sp(QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete"))},
        {QStringLiteral("Exclui1"), sp(QStringLiteral("&Exclui"), QStringLiteral("&Borra"), QStringLiteral("&Delete"))},
        {QStringLiteral("B_Filtro"), sp(QStringLiteral("&Filtro"), QStringLiteral("&Filtro"), QStringLiteral("&Filter"))},
        {QStringLiteral("Filtro1"), sp(QStringLiteral("&Filtro"), QStringLiteral("&Filtro"), QStringLiteral("&Filter"))},
        {QStringLiteral("B_Localiza"), sp(QStringLiteral("&Localiza"), QStringLiteral("En&contra"), QStringLiteral("&Find"))},
        {QStringLiteral("B_Print"), sp(QStringLiteral("&Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Print"))},
        {QStringLiteral("Imprime1"), sp(QStringLiteral("&Imprime"), QStringLiteral("&Imprime"), QStringLiteral("&Print"))},
        {QStringLiteral("B_Sair"), sp(QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit"))},
        {QStringLiteral("Sair1"), sp(QStringLiteral("&Sair"), QStringLiteral("&Salir"), QStringLiteral("E&xit"))},
        {QStringLiteral("B_Pesquisa_Principal"), sp(QStringLiteral("&Pesquisa"), QString(), QString())},
        {QStringLiteral("B_Novo.Hint"), sp(QStringLiteral("Cria um novo registro"), QString(), QString())},
        {QStringLiteral("B_Altera.Hint"), sp(QStringLiteral("Altera o registro corrente"), QString(), QString())},
        {QStringLiteral("B_Exclui.Hint"), sp(QStringLiteral("Exclui o registro corrente"), QString(), QString())},
        {QStringLiteral("B_Localiza.Hint"), sp(QStringLiteral("Localiza um registro"), QString(), QString())},
        {QStringLiteral("B_Pesquisa_Principal.Hint"), sp(QStringLiteral("Localiza um registro"), QString(), QString())},
        {QStringLiteral("B_Filtro.Hint"), sp(QStringLiteral("Filtra os dados"), QString(), QString())},
        {QStringLiteral("B_Print.Hint"), sp(QStringLiteral("Imprime relatório de conferência"), QString(), QString())},
        {QStringLiteral("B_Sair.Hint"), sp(QStringLiteral("Fechar a janela"), QString(), QString())},
        {QStringLiteral("IDS_0"), sp(QStringLiteral("Listagem"), QStringLiteral("Listado"), QStringLiteral("Report"))},
        // The standard message dialog's buttons and titles, in Portuguese.
        {QStringLiteral("SMsgDlgYes"), sp(QStringLiteral("&Sim"), QString(), QString())},
        {QStringLiteral("SMsgDlgNo"), sp(QStringLiteral("&Não"), QString(), QString())},
        {QStringLiteral("SMsgDlgCancel"), sp(QStringLiteral("Cancela"), QString(), QString())},
        {QStringLiteral("SMsgDlgConfirm"), sp(QStringLiteral("Confirmação"), QString(), QString())},
        {QStringLiteral("SMsgDlgWarning"), sp(QStringLiteral("Advertência"), QString(), QString())},
        {QStringLiteral("SMsgDlgError"), sp(QStringLiteral("Erro"), QString(), QString())},
        {QStringLiteral("SMsgDlgInformation"), sp(QStringLiteral("Informação"), QString(), QString())},
    };
    return t;
}

TToolButton* divisor(TToolBar* bar, const QString& name, TToolButtonStyle style = tbsDivider)
{
    auto* t = new TToolButton(bar, style);
    t->setObjectName(name);
    bar->Place(t);
    return t;
}

} // namespace

TF_EntryGrid5::TF_EntryGrid5(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_EntryGrid5"));
    SetCaption(QStringLiteral("F_EntryGrid5"));
    SetPosition(poScreenCenter);
    SetClientSize(640, 400);
    Template_Panel1 = new TPanel(this);
    Template_Panel1->setObjectName(QStringLiteral("Template_Panel1"));
    Template_Panel1->SetCaption(QString());
    Template_Panel1->SetBevelOuter(bvNone);
    Template_Panel1->SetHeight(37);
    Template_Panel1->SetAlign(alTop);
    const ToolbarStrip s = BuildToolbarStrip(Template_Panel1, 67, 26, false);
    s.Panel_ToolBar->SetAlign(alClient);
    ToolBar1 = s.ToolBar1;
    Template_Separator1 = divisor(ToolBar1, QStringLiteral("Template_Separator1"), tbsSeparator);
    B_Novo = AddToolbarButton(ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Cria um novo registro"));
    B_Altera = AddToolbarButton(ToolBar1, QStringLiteral("B_Altera"), QStringLiteral("&Altera"), QStringLiteral("Altera o registro corrente"));
    B_Exclui = AddToolbarButton(ToolBar1, QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"), QStringLiteral("Exclui o registro corrente"));
    Template_Separator2 = divisor(ToolBar1, QStringLiteral("Template_Separator2"));
    B_Localiza = AddToolbarButton(ToolBar1, QStringLiteral("B_Localiza"), QStringLiteral("&Localiza"), QStringLiteral("Localiza um registro"));
    B_Pesquisa_Principal = AddToolbarButton(ToolBar1, QStringLiteral("B_Pesquisa_Principal"), QStringLiteral("&Pesquisa"), QStringLiteral("Localiza um registro"));
    B_Pesquisa_Principal->SetVisible(false);
    B_Filtro = AddToolbarButton(ToolBar1, QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"), QStringLiteral("Filtra os dados"));
    B_Print = AddToolbarButton(ToolBar1, QStringLiteral("B_Print"), QStringLiteral("&Imprime"), QStringLiteral("Imprime relatório de conferência"));
    Template_Separator3 = divisor(ToolBar1, QStringLiteral("Template_Separator3"));
    B_Sair = AddToolbarButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a janela"), ToolbarGlyph::Close);
    Template_Panel1->AlignControls();

    PopupMenu1 = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Novo1 = PopupMenu1->Add(QStringLiteral("Novo1"), QStringLiteral("&Novo"), TextToShortCut(QStringLiteral("Ins")));
    Altera1 = PopupMenu1->Add(QStringLiteral("Altera1"), QStringLiteral("&Altera"), TextToShortCut(QStringLiteral("Alt+Enter")));
    Exclui1 = PopupMenu1->Add(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), TextToShortCut(QStringLiteral("Ctrl+Del")));
    N1 = PopupMenu1->Add(QStringLiteral("N1"), QStringLiteral("-"));
    Filtro1 = PopupMenu1->Add(QStringLiteral("Filtro1"), QStringLiteral("&Filtro"), TextToShortCut(QStringLiteral("Ctrl+F")));
    Imprime1 = PopupMenu1->Add(QStringLiteral("Imprime1"), QStringLiteral("&Imprime"), TextToShortCut(QStringLiteral("Ctrl+P")));
    N2 = PopupMenu1->Add(QStringLiteral("N2"), QStringLiteral("-"));
    Sair1 = PopupMenu1->Add(QStringLiteral("Sair1"), QStringLiteral("&Sair"), TextToShortCut(QStringLiteral("Alt+F4")));
    SetPopupMenu(PopupMenu1);

    MainTable = new TQuery(this);
    MainTable->setObjectName(QStringLiteral("MainTable"));
    MainTable->SetDatabaseName(QStringLiteral("Data_Base"));
    MainTable->SetCachedUpdates(true);
    UPD_MainTable = new TUpdateSQL(this);
    UPD_MainTable->setObjectName(QStringLiteral("UPD_MainTable"));
    MainTable->SetUpdateObject(UPD_MainTable);
    MainTable->AfterOpen = [this](TDataSet* d) { MainTableAfterOpen(d); };
    MainTable->AfterPost = [this](TDataSet* d) { MainTableAfterPost(d); };
    MainTable->AfterDelete = [this](TDataSet* d) { MainTableAfterDelete(d); };
    DS_MainTable = new TDataSource(this);
    DS_MainTable->setObjectName(QStringLiteral("DS_MainTable"));
    DS_MainTable->SetDataSet(MainTable);

    Q_Criterio_Filtro2 = new TQuery(this);
    Q_Criterio_Filtro2->setObjectName(QStringLiteral("Q_Criterio_Filtro2"));
    Upd_Criterio = CriaConsultaCriterios(Q_Criterio_Filtro2);

    siLang_F_EntryGrid5 = CriaTabelaTraducao(this, QStringLiteral("siLang_F_EntryGrid5"), tabelaEntryGrid5());

    B_Altera->OnClick = [this](QObject* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](QObject* s) { B_ExcluiClick(s); };
    B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };
    B_Filtro->OnClick = [this](QObject* s) { B_FiltroClick(s); };
    B_Print->OnClick = [this](QObject* s) { B_PrintClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
    Novo1->OnClick = [this](QObject* s) { Novo1Click(s); };
    Altera1->OnClick = [this](QObject* s) { Altera1Click(s); };
    Exclui1->OnClick = [this](QObject* s) { Exclui1Click(s); };
    Filtro1->OnClick = [this](QObject* s) { Filtro1Click(s); };
    Imprime1->OnClick = [this](QObject* s) { Imprime1Click(s); };
    Sair1->OnClick = [this](QObject* s) { Sair1Click(s); };
    Novo1->SetLinkedControl(B_Novo);
    Altera1->SetLinkedControl(B_Altera);
    Exclui1->SetLinkedControl(B_Exclui);
    Filtro1->SetLinkedControl(B_Filtro);
    Imprime1->SetLinkedControl(B_Print);
    Sair1->SetLinkedControl(B_Sair);
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnClose = [this](QObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](QObject* s) { FormDestroy(s); };
    OnKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
}

void TF_EntryGrid5::FormCreate(QObject*)
{
    U_Rotinas_BD::LogAuditoriaAtivo = true;
    AplicaTraducao(this, siLang_F_EntryGrid5, tabelaEntryGrid5());
}

void TF_EntryGrid5::FormShow(QObject*)
{
    Q_Criterio_Filtro2->Open();
    ProcessMessages();
    AplicaDireitosTela(*this);
    MainTable->Open();
    Ativa_Desativa_Botoes();
}

void TF_EntryGrid5::FormClose(QObject*, TCloseAction&) { Q_Criterio_Filtro2->Close(); }

void TF_EntryGrid5::FormDestroy(QObject*) { MainTable->Close(); }

void TF_EntryGrid5::Ativa_Desativa_Botoes()
{
    auto ajusta = [](TSpeedButton* b, bool on) {
        if (b->Visible())
            b->SetEnabled(on);
    };
    ajusta(B_Novo, !NO_Insert);
    const bool linhas = MainTable->Active() && !MainTable->IsEmpty();
    ajusta(B_Altera, linhas);
    ajusta(B_Print, linhas);
    ajusta(B_Exclui, linhas && !NO_Delete);
    Novo1->SetEnabled(B_Novo->Enabled());
    Altera1->SetEnabled(B_Altera->Enabled());
    Exclui1->SetEnabled(B_Exclui->Enabled());
    Imprime1->SetEnabled(B_Print->Enabled());
}

void TF_EntryGrid5::MainTableAfterOpen(TDataSet*) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterPost(TDataSet*) { Ativa_Desativa_Botoes(); }
void TF_EntryGrid5::MainTableAfterDelete(TDataSet*) { Ativa_Desativa_Botoes(); }

void TF_EntryGrid5::CopiaCriterios(TQuery*& Destino, TQuery* Origem)
{
    Destino->Close();
    Destino->Open();
    if (!Origem->Active())
        return;
    Origem->First();
    while (!Origem->Eof()) {
        Destino->Append();
        for (int i = 0; i < Origem->FieldCount() && i < Destino->FieldCount(); ++i)
            Destino->Fields(i)->SetValue(Origem->Fields(i)->Value());
        Destino->Post();
        Origem->Next();
    }
}

void TF_EntryGrid5::B_FiltroClick(QObject*)
{
    // The dialog goes in every case, also when the filter fails.
    struct Libera {
        TF_FiltroGlobal2*& f;
        ~Libera()
        {
            delete f;
            f = nullptr;
        }
    } libera{F_FiltroGlobal2};
    F_FiltroGlobal2 = CreateForm<TF_FiltroGlobal2>(this);
    CopiaCriterios(F_FiltroGlobal2->Q_Criterio, Q_Criterio_Filtro2);
    F_FiltroGlobal2->Filtro(MainTable);
    if (F_FiltroGlobal2->OK)
        CopiaCriterios(Q_Criterio_Filtro2, F_FiltroGlobal2->Q_Criterio);
}

void TF_EntryGrid5::CliqueTitulo(TColumn* Column)
{
    if (TQuery* q = ConsultaDaColuna(Column))
        OrdenaPorLinhas(q, Column->FieldName(), MarcaWhereQuando::SemMarcaWhere);
}

void TF_EntryGrid5::CliqueTituloCxGrid(TcxGridTableView* pGrid, TcxGridColumn* Column)
{
    // The form's own view of that name; the clicked column decides the field. Its current
    // direction is the one the statement's last ORDER BY line gives it.
    TcxGridTableView* view = pGrid ? findChild<TcxGridTableView*>(pGrid->objectName()) : nullptr;
    if (!view)
        view = pGrid;
    if (!view || !Column)
        return;
    auto* controller = dynamic_cast<TcxGridDBDataController*>(view->DataController());
    TQuery* q = controller ? dynamic_cast<TQuery*>(controller->DataSet()) : nullptr;
    if (!q)
        return;
    const TStrings& sql = q->SQL();
    const bool ascendente = sql.Count() > 0 && UltimaLinhaMarcador(sql, MarcaOrderBy) >= 0 &&
                            sql[sql.Count() - 1].trimmed() == QStringLiteral("ORDER BY ") + CampoEntreAspas(Column->FieldName()) + QStringLiteral(" ASC");
    OrdenaPorLinhas(q, Column->FieldName(), MarcaWhereQuando::SemMarcaWhere,
                    ascendente ? QStringLiteral("DESC") : QStringLiteral("ASC"));
}

void TF_EntryGrid5::B_LocalizaClick(QObject*) { SetActiveControl(nullptr); }

void TF_EntryGrid5::B_PrintClick(QObject*)
{
    QObject* alvo = Grid ? static_cast<QObject*>(Grid) : cxGridTV ? static_cast<QObject*>(cxGridTV) : static_cast<QObject*>(cxGridBandTV);
    if (!alvo)
        return;
    ImprimeListagem5(alvo, siLang_F_EntryGrid5->GetText(QStringLiteral("IDS_0")) + QLatin1Char(' ') + Caption());
}

void TF_EntryGrid5::B_SairClick(QObject*) { Close(); }
void TF_EntryGrid5::B_AlteraClick(QObject*) {}
void TF_EntryGrid5::B_ExcluiClick(QObject*) {}
void TF_EntryGrid5::Novo1Click(QObject*) { B_Novo->Click(); }
void TF_EntryGrid5::Altera1Click(QObject*) { B_Altera->Click(); }
void TF_EntryGrid5::Exclui1Click(QObject*) { B_Exclui->Click(); }
void TF_EntryGrid5::Filtro1Click(QObject*) { B_Filtro->Click(); }
void TF_EntryGrid5::Imprime1Click(QObject*) { B_Print->Click(); }
void TF_EntryGrid5::Sair1Click(QObject*) { B_Sair->Click(); }
void TF_EntryGrid5::FormKeyPress(QObject*, QChar& Key) { ApplyEnterKeyRule(this, Key, EnterKeyVariant::B); }

} // namespace korvel::framework
