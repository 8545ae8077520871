#include "framework/bases/C_EntryGrid2.h"

#include "framework/bases/C_FiltroGlobal.h"
#include "framework/bases/data_controls.h"
#include "framework/bases/screen_rights.h"
#include "framework/bases/sql_markers.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/cursor_espera.h"
#include "framework/forms/enter_key_rule.h"
#include "framework/print/listagem_grade.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/services.h"

#include <QCursor>
#include <map>
#include <memory>

namespace korvel::framework {

using namespace korvel::ui;

namespace {

// Text-style sort: keeps the text before the ORDER BY marker (or wraps the statement) and
// appends the marker and the ORDER BY line, with or without a direction.
void ordenaTexto(TQuery* q, const QString& field, bool comDirecao)
{
    CursorEspera cursor;
    const QString quotedF = CampoEntreAspas(field);
    const QString before = q->SQL().Text();
    QString text = before;
    const int marker = text.indexOf(QStringLiteral("/* Clausula ORDER BY */"));
    if (marker >= 0)
        text = text.left(marker);
    else
        text = QStringLiteral("SELECT * FROM (") + text + QStringLiteral(") X");
    QString line = QStringLiteral("ORDER BY ") + quotedF;
    if (comDirecao)
        line += before.contains(QStringLiteral("ORDER BY ") + quotedF + QStringLiteral(" ASC /* ORDER ASC */"))
                    ? QStringLiteral(" DESC /* ORDER DESC */")
                    : QStringLiteral(" ASC /* ORDER ASC */");
    TStrings lines;
    lines.SetText(text);
    lines.Add(QStringLiteral("/* Clausula ORDER BY */"));
    lines.Add(line);
    q->SQL().Assign(lines);
    q->Open();
    for (QObject* o = q->parent(); o; o = o->parent())
        if (auto* form = qobject_cast<TF_EntryGrid2*>(o)) {
            if (form->MainTableFiltro == q)
                form->ULTIMO_ORDER_BY_Filtro = quotedF;
            break;
        }
}

// The captions of the listed columns by field name: the filter shows the fields as the grid does.
std::map<QString, QString> legendasDaGrade(TDBGrid* grid, TcxGridTableView* tv, TcxGridBandedTableView* band)
{
    std::map<QString, QString> out;
    if (grid)
        for (int i = 0; i < grid->ColumnCount(); ++i)
            if (TColumn* c = grid->Columns(i); c && !c->FieldName().isEmpty() && !c->TitleCaption().trimmed().isEmpty())
                out.emplace(c->FieldName().toUpper(), c->TitleCaption());
    for (TcxGridTableView* v : {tv, static_cast<TcxGridTableView*>(band)})
        if (v)
            for (int i = 0; i < v->ColumnCount(); ++i)
                if (TcxGridColumn* c = v->Columns(i); c && c->Visible() && !c->FieldName().isEmpty() && !c->Caption().trimmed().isEmpty())
                    out.emplace(c->FieldName().toUpper(), c->Caption());
    return out;
}

} // namespace

void ImprimeListagem(const QString& titulo, TDBGrid* Grid, TcxGridTableView* cxGridTV, TcxGridBandedTableView* cxGridBandTV)
{
    ImprimeListagemGrade(titulo, Grid, cxGridTV, cxGridBandTV);
}

void OrdenaGridPorColuna(TDBGrid*&, TColumn* Column)
{
    if (TQuery* q = ConsultaDaColuna(Column))
        ordenaTexto(q, Column->FieldName(), false);
}

TF_EntryGrid2::TF_EntryGrid2(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_EntryGrid2"));
    SetCaption(QStringLiteral("F_EntryGrid2"));
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    SetClientSize(640, 400);
    InstallToolbarStrip(this, 67, 26, false);
    B_Novo = AddToolbarButton(ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Cria um novo registro"));
    B_Altera = AddToolbarButton(ToolBar1, QStringLiteral("B_Altera"), QStringLiteral("&Altera"), QStringLiteral("Altera o registro corrente"));
    B_Exclui = AddToolbarButton(ToolBar1, QStringLiteral("B_Exclui"), QStringLiteral("&Exclui"), QStringLiteral("Exclui o registro corrente"));
    ToolButton5 = new TToolButton(ToolBar1);
    ToolButton5->setObjectName(QStringLiteral("ToolButton5"));
    ToolBar1->Place(ToolButton5);
    B_Filtro = AddToolbarButton(ToolBar1, QStringLiteral("B_Filtro"), QStringLiteral("&Filtro"), QStringLiteral("Filtra os dados"));
    B_Print = AddToolbarButton(ToolBar1, QStringLiteral("B_Print"), QStringLiteral("&Imprime"), QStringLiteral("Imprime relatório de conferência"));
    B_Print->SetEnabled(false);
    ToolButton6 = new TToolButton(ToolBar1);
    ToolButton6->setObjectName(QStringLiteral("ToolButton6"));
    ToolBar1->Place(ToolButton6);
    B_Sair = AddToolbarButton(ToolBar1, QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"), ToolbarGlyph::Close);

    PopupMenu1 = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Novo1 = PopupMenu1->Add(QStringLiteral("Novo1"), QStringLiteral("&Novo"), TextToShortCut(QStringLiteral("Ins")));
    Altera1 = PopupMenu1->Add(QStringLiteral("Altera1"), QStringLiteral("&Altera"), TextToShortCut(QStringLiteral("Alt+Enter")));
    Exclui1 = PopupMenu1->Add(QStringLiteral("Exclui1"), QStringLiteral("&Exclui"), TextToShortCut(QStringLiteral("Ctrl+Del")));
    N1 = PopupMenu1->Add(QStringLiteral("N1"), QStringLiteral("-"));
    Filtro1 = PopupMenu1->Add(QStringLiteral("Filtro1"), QStringLiteral("&Filtro"), TextToShortCut(QStringLiteral("Ctrl+F")));
    Imprime1 = PopupMenu1->Add(QStringLiteral("Imprime1"), QStringLiteral("&Imprime"), TextToShortCut(QStringLiteral("Ctrl+P")));
    N2 = PopupMenu1->Add(QStringLiteral("N2"), QStringLiteral("-"));
    Sair1 = PopupMenu1->Add(QStringLiteral("Sair1"), QStringLiteral("&Sair"), TextToShortCut(QStringLiteral("Alt+F4")));
    N3 = PopupMenu1->Add(QStringLiteral("N3"), QStringLiteral("-"));
    Permisses1 = PopupMenu1->Add(QStringLiteral("Permisses1"), QStringLiteral("Permissões"));
    // The item has no action of its own: choosing it does nothing.
    Permisses1->OnClick = [](QObject*) {};
    SetPopupMenu(PopupMenu1);

    B_Altera->OnClick = [this](QObject* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](QObject* s) { B_ExcluiClick(s); };
    B_Filtro->OnClick = [this](QObject* s) { B_FiltroClick(s); };
    B_Print->OnClick = [this](QObject* s) { B_PrintClick(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
    Novo1->OnClick = [this](QObject* s) { Novo1Click(s); };
    Altera1->OnClick = [this](QObject* s) { Altera1Click(s); };
    Exclui1->OnClick = [this](QObject* s) { Exclui1Click(s); };
    Filtro1->OnClick = [this](QObject* s) { Filtro1Click(s); };
    Imprime1->OnClick = [this](QObject* s) { Imprime1Click(s); };
    Sair1->OnClick = [this](QObject* s) { Sair1Click(s); };
    // Each item clicks its button, so a disabled button takes its item and shortcut along.
    Novo1->SetLinkedControl(B_Novo);
    Altera1->SetLinkedControl(B_Altera);
    Exclui1->SetLinkedControl(B_Exclui);
    Filtro1->SetLinkedControl(B_Filtro);
    Imprime1->SetLinkedControl(B_Print);
    Sair1->SetLinkedControl(B_Sair);
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnDestroy = [this](QObject* s) { FormDestroy(s); };
    OnKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
}

void TF_EntryGrid2::FormCreate(QObject*) { U_Rotinas_BD::LogAuditoriaAtivo = true; }

void TF_EntryGrid2::FormShow(QObject*)
{
    if (!MainTableFiltro)
        MainTableFiltro = MainTable;
    SQL_INICIAL_Filtro = MainTableFiltro->SQL().Text();
    ProcessMessages();
    AplicaDireitosTela(*this);
    B_Novo->SetEnabled(!NO_Insert);
    B_Altera->SetCaption(NO_Update ? QStringLiteral("&Visualiza") : QStringLiteral("&Altera"));
    B_Exclui->SetEnabled(!NO_Delete);
    Novo1->SetEnabled(B_Novo->Enabled());
    Altera1->SetEnabled(B_Altera->Enabled());
    Exclui1->SetEnabled(B_Exclui->Enabled());
    MainTable->Open();
}

void TF_EntryGrid2::FormDestroy(QObject*)
{
    if (MainTable)
        MainTable->Close();
}

void TF_EntryGrid2::filtra(bool oculto, const QString& condicao)
{
    const QString atual = MainTableFiltro->SQL().Text();
    std::unique_ptr<TF_FiltroGlobal> dialog(new TF_FiltroGlobal(this));
    dialog->SQL_MAINTABLE = SQL_INICIAL_Filtro;
    dialog->MemoWhere->SetText(ULTIMO_CRITERIO_Filtro);
    dialog->CONDICAO_EXTRA = oculto ? condicao : ULTIMA_CONDICAO_EXTRA;
    QStringList ordem;
    {
        TStrings t;
        t.SetCommaText(ULTIMO_ORDER_BY_Filtro);
        ordem = t.Lines();
    }
    dialog->ListFieldOrderSelect->SetItems(ordem);
    dialog->Legendas = legendasDaGrade(Grid, cxGridTV, cxGridBandTV);
    const QString novo = dialog->Filtro(MainTableFiltro, oculto);
    const std::vector<TParametroFiltro> params = dialog->ParametersValues;
    const QString criterio = dialog->MemoWhere->Text();
    TStrings sortList(dialog->CamposOrdenacao());
    const QString extra = dialog->CONDICAO_EXTRA;
    dialog.reset();
    if (novo.trimmed().compare(atual.trimmed(), Qt::CaseInsensitive) == 0)
        return;
    ULTIMO_CRITERIO_Filtro = criterio;
    ULTIMO_ORDER_BY_Filtro = sortList.CommaText();
    if (oculto)
        ULTIMA_CONDICAO_EXTRA = extra;
    SQL_FILTRADO = novo;
    CursorEspera cursor;
    MainTableFiltro->Close();
    MainTableFiltro->SQL().SetText(novo);
    for (const TParametroFiltro& p : params)
        if (TParam* q = MainTableFiltro->Params().FindParam(p.Nome)) {
            q->SetDataType(TFieldType(p.Tipo));
            q->SetValue(p.Valor);
        }
    MainTableFiltro->Open();
}

void TF_EntryGrid2::B_FiltroClick(QObject*) { filtra(false, QString()); }

void TF_EntryGrid2::AplicaFiltro(const QString& Condicao) { filtra(true, Condicao); }

void TF_EntryGrid2::OnCliqueTitulo(TColumn* Column)
{
    if (TQuery* q = ConsultaDaColuna(Column))
        ordenaTexto(q, Column->FieldName(), true);
}

void TF_EntryGrid2::AtualizaValueFields(const QString& pChaveUnica)
{
    TUpdateSQL* upd = MainTable->UpdateObject();
    const QString modify = upd ? upd->ModifySQL().Text() : QString();
    auto q = std::make_unique<TQuery>(nullptr);
    struct Restore {
        TUpdateSQL* upd;
        QString text;
        ~Restore()
        {
            if (upd)
                upd->ModifySQL().SetText(text);
        }
    } restore{upd, modify};
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().Add(QStringLiteral("SELECT * FROM ( ") + SQL_INICIAL_Filtro + QStringLiteral(" )"));
    q->SQL().Add(QStringLiteral(" WHERE ") + pChaveUnica + QStringLiteral(" = :pChaveUnica"));
    for (int i = 0; i < q->ParamCount(); ++i) {
        TParam* p = q->Params().Items(i);
        if (p->Name().compare(QStringLiteral("pChaveUnica"), Qt::CaseInsensitive) == 0) {
            TField* f = MainTable->FieldByName(pChaveUnica);
            p->SetDataType(f->DataType());
            p->SetValue(f->Value());
        } else if (i < MainTable->ParamCount()) {
            p->SetDataType(MainTable->Params().Items(i)->DataType());
            p->SetValue(MainTable->Params().Items(i)->Value());
        }
    }
    q->Open();
    if (q->IsEmpty())
        return;
    // A statement that writes nothing: the row takes the stored values without being pending.
    if (upd)
        upd->ModifySQL().SetText(QStringLiteral("UPDATE DUAL SET DUMMY = DUMMY"));
    MainTable->Edit();
    for (int i = 0; i < q->FieldCount() && i < MainTable->FieldCount(); ++i)
        MainTable->Fields(i)->SetValue(q->Fields(i)->Value());
    MainTable->Post();
    MainTable->ApplyUpdates();
    MainTable->CommitUpdates();
}

void TF_EntryGrid2::B_PrintClick(QObject*)
{
    if (!Grid && !cxGridTV && !cxGridBandTV)
        return;
    ImprimeListagem(QStringLiteral("Listagem ") + Caption(), Grid, cxGridTV, cxGridBandTV);
}

void TF_EntryGrid2::B_SairClick(QObject*) { Close(); }
void TF_EntryGrid2::B_AlteraClick(QObject*) {}
void TF_EntryGrid2::B_ExcluiClick(QObject*) {}
void TF_EntryGrid2::Novo1Click(QObject*) { B_Novo->Click(); }
void TF_EntryGrid2::Altera1Click(QObject*) { B_Altera->Click(); }
void TF_EntryGrid2::Exclui1Click(QObject*) { B_Exclui->Click(); }
void TF_EntryGrid2::Filtro1Click(QObject*) { B_Filtro->Click(); }
void TF_EntryGrid2::Imprime1Click(QObject*) { B_Print->Click(); }
void TF_EntryGrid2::Sair1Click(QObject*) { B_Sair->Click(); }
void TF_EntryGrid2::FormKeyPress(QObject*, QChar& Key) { ApplyEnterKeyRule(this, Key, EnterKeyVariant::B); }

} // namespace korvel::framework
