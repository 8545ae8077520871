#include "framework/bases/pesquisa_base.h"

#include "framework/bases/data_controls.h"
#include "framework/bases/sql_markers.h"
#include "framework/forms/cursor_espera.h"
#include "platform/data/query.h"
#include "platform/ui/dispatch.h"


namespace korvel::framework {

// Built when first asked for: the forms are created while the library loads, and nothing may
// depend on the order in which its units' variables are made.
const QStringList& OperadoresPesquisa5()
{
    static const QStringList lista = {QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("Contendo"),
                                      QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                                      QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    return lista;
}

using namespace korvel::ui;

namespace {
int ultimaLinhaCom(const TStrings& sql, const QString& marker)
{
    for (int i = sql.Count() - 1; i >= 0; --i)
        if (sql[i].contains(marker))
            return i;
    return -1;
}
} // namespace

TF_PesquisaBase::TF_PesquisaBase(QWidget* owner, const QString& name, const QString& searchButton,
                                 const QString& searchCaption, const QStringList& operators)
    : TForm(owner)
{
    setObjectName(name);
    SetCaption(QStringLiteral("Pesquisa"));
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    SetClientSize(620, 420);
    InstallToolbarStrip(this, 67, 26, false);
    B_OK = AddToolbarButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"), QString(), ToolbarGlyph::Ok);
    B_Cancela = AddToolbarButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString(), ToolbarGlyph::Cancel);
    B_Busca = AddToolbarButton(ToolBar1, searchButton, searchCaption, QString());
    B_Tabela = AddToolbarButton(ToolBar1, QStringLiteral("B_Tabela"), QStringLiteral("Tabela"), QString());
    B_Tabela->SetVisible(false);

    Panel_Pesquisa = new TPanel(this);
    Panel_Pesquisa->setObjectName(QStringLiteral("Panel_Pesquisa"));
    Panel_Pesquisa->SetCaption(QString());
    Panel_Pesquisa->SetBevelOuter(bvNone);
    Panel_Pesquisa->SetHeight(58);
    Panel_Pesquisa->SetAlign(alTop);
    auto label = [this](const QString& n, const QString& c, int x) {
        auto* l = new TLabel(Panel_Pesquisa);
        l->setObjectName(n);
        l->SetCaption(c);
        l->SetLeft(x);
        l->SetTop(4);
        return l;
    };
    Label_Campo = label(QStringLiteral("Label_Campo"), QStringLiteral("Campo"), 8);
    Label_Operador = label(QStringLiteral("Label_Operador"), QStringLiteral("Operador"), 170);
    Label_Valor = label(QStringLiteral("Label_Valor"), QStringLiteral("Valor"), 290);
    CB_Campos = new TComboBox(Panel_Pesquisa);
    CB_Campos->setObjectName(QStringLiteral("CB_Campos"));
    CB_Campos->SetBounds(8, 22, 156, 24);
    CB_Operador = new TComboBox(Panel_Pesquisa);
    CB_Operador->setObjectName(QStringLiteral("CB_Operador"));
    CB_Operador->SetItems(operators);
    CB_Operador->SetBounds(170, 22, 114, 24);
    E_Pesquisa = new TEdit(Panel_Pesquisa);
    E_Pesquisa->setObjectName(QStringLiteral("E_Pesquisa"));
    E_Pesquisa->SetBounds(290, 22, 170, 24);
    auto radio = [this](const QString& n, const QString& c, int y) {
        auto* r = new TRadioButton(Panel_Pesquisa);
        r->setObjectName(n);
        r->SetCaption(c);
        r->SetBounds(470, y, 140, 18);
        return r;
    };
    RB_Maiusculas = radio(QStringLiteral("RB_Maiusculas"), QStringLiteral("&Maiúsculas"), 2);
    RB_Minusculas = radio(QStringLiteral("RB_Minusculas"), QStringLiteral("Mi&núsculas"), 20);
    RB_Identico = radio(QStringLiteral("RB_Identico"), QStringLiteral("&Idêntico"), 38);
    RB_Maiusculas->SetChecked(true);

    DBGrid1 = nullptr;
    Query = new TQuery(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->SetDatabaseName(QStringLiteral("Data_Base"));
    DataSource1 = new TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Query);

    PopupMenu1 = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->Add(QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"), TextToShortCut(QStringLiteral("F3")));
    OK1 = PopupMenu1->Add(QStringLiteral("OK1"), QStringLiteral("&OK"), TextToShortCut(QStringLiteral("Enter")));
    Cancelar1 = PopupMenu1->Add(QStringLiteral("Cancelar1"), QStringLiteral("&Cancela"), TextToShortCut(QStringLiteral("Esc")));
    novaGrade();
    PopupMenu2 = new TPopupMenu(this, QStringLiteral("PopupMenu2"));
    Pesquisar2 = PopupMenu2->Add(QStringLiteral("Pesquisar2"), QStringLiteral("&Pesquisar"), TextToShortCut(QStringLiteral("Enter")));
    Panel_Pesquisa->SetPopupMenu(PopupMenu2);
    E_Pesquisa->SetPopupMenu(PopupMenu2);

    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject* s) { B_CancelaClick(s); };
    Pesquisar1->OnClick = [this](QObject*) { B_Busca->Click(); };
    OK1->OnClick = [this](QObject*) { B_OK->Click(); };
    Cancelar1->OnClick = [this](QObject*) { B_Cancela->Click(); };
    Pesquisar1->SetLinkedControl(B_Busca);
    OK1->SetLinkedControl(B_OK);
    Cancelar1->SetLinkedControl(B_Cancela);
    Pesquisar2->OnClick = [this](QObject*) {
        B_Busca->Click();
        DBGrid1->SetFocus();
    };
    AlignControls();
}

void TF_PesquisaBase::novaGrade()
{
    // Every search brings its own columns: the grid is built again for each statement.
    if (DBGrid1)
        delete DBGrid1;
    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetReadOnly(true);
    DBGrid1->SetPopupMenu(PopupMenu1);
    DBGrid1->OnDblClick = [this](QObject*) { B_OK->Click(); };
    DBGrid1->OnTitleClick = [this](TColumn* c) { ordenaPorTitulo(c); };
    DBGrid1->OnKeyDown = [this](QObject*, TKey& Key, Qt::KeyboardModifiers) {
        if (Key == VK_RETURN) {
            Key = VK_NONE;
            B_OK->Click();
        }
    };
    BindGridToDataSource(DBGrid1, DataSource1);
    DBGrid1->show();
    AlignControls();
}

void TF_PesquisaBase::B_OKClick(QObject*) { SetModalResult(mrOk); }
void TF_PesquisaBase::B_CancelaClick(QObject*) { SetModalResult(mrCancel); }

void TF_PesquisaBase::mostraPainel(bool on)
{
    Panel_Pesquisa->SetVisible(on);
    B_Busca->SetVisible(on);
    AlignControls();
}

void TF_PesquisaBase::preparaPainel(pgStyle style, const Variant& defaultField, const Variant& defaultOperator, bool dropRowId)
{
    if (style == pgWordSearch) {
        mostraPainel(true);
        Pesquisar1->SetEnabled(true);
        QStringList fields = Query->FieldNames();
        CB_Campos->SetItems(fields);
        const int df = defaultField.IsNull() ? 1 : int(defaultField.AsInteger());
        CB_Campos->SetItemIndex(df - 1);
        const QString chosen = CB_Campos->Text();
        if (dropRowId) {
            fields.removeIf([](const QString& f) { return f.toUpper() == QLatin1String("ROWID"); });
            CB_Campos->SetItems(fields);
            CB_Campos->SetItemIndex(int(fields.indexOf(chosen)));
        }
        const int op = defaultOperator.IsNull() ? 1 : int(defaultOperator.AsInteger());
        CB_Operador->SetItemIndex(op - 1);
        SetTag(1);
    } else {
        mostraPainel(false);
        Pesquisar1->SetEnabled(false);
        SetTag(0);
    }
}

QString TF_PesquisaBase::valorBusca() const
{
    QString v = E_Pesquisa->Text();
    if (RB_Maiusculas->Checked())
        v = v.toUpper();
    else if (RB_Minusculas->Checked())
        v = v.toLower();
    return v.trimmed();
}

QString TF_PesquisaBase::Predicado(const QString& coluna) const
{
    const QString op = CB_Operador->Text();
    if (op == QLatin1String("Contendo") || op == QLatin1String("Iniciado") || op == QLatin1String("Finalizado"))
        return coluna + QStringLiteral(" LIKE :pValor");
    return coluna + QLatin1Char(' ') + op + QStringLiteral(" :pValor");
}

bool TF_PesquisaBase::condicaoPesquisa(TStrings& sql, QString& padrao) const
{
    const int campo = CB_Campos->ItemIndex();
    if (campo < 0)
        return false;
    const int w = ultimaLinhaCom(sql, QStringLiteral("/* Clausula WHERE */"));
    const int o = ultimaLinhaCom(sql, QStringLiteral("/* Clausula ORDER BY */"));
    if (w < 0)
        return false;
    const int ate = o > w ? o : sql.Count();
    for (int i = ate - 1; i >= w; --i)
        sql.Delete(i);
    QString coluna = QLatin1Char('"') + CB_Campos->Text() + QLatin1Char('"');
    if (RB_Maiusculas->Checked())
        coluna = QStringLiteral("Upper(") + coluna + QLatin1Char(')');
    else if (RB_Minusculas->Checked())
        coluna = QStringLiteral("Lower(") + coluna + QLatin1Char(')');
    const QString v = valorBusca();
    const QString op = CB_Operador->Text();
    padrao = v;
    if (op == QLatin1String("Contendo"))
        padrao = QLatin1Char('%') + v + QLatin1Char('%');
    else if (op == QLatin1String("Iniciado"))
        padrao = v + QLatin1Char('%');
    else if (op == QLatin1String("Finalizado"))
        padrao = QLatin1Char('%') + v;
    sql.Insert(w, QStringLiteral("/* Clausula WHERE */"));
    sql.Insert(w + 1, QStringLiteral("WHERE ") + Predicado(coluna));
    return true;
}

void TF_PesquisaBase::reabre(const TStrings& sql, const QString& padrao)
{
    TrocaSQLMantendoParametros(Query, sql);
    Query->ParamByName(QStringLiteral("pValor"))->SetAsString(padrao);
    Query->Open();
}

void TF_PesquisaBase::pesquisa()
{
    CursorEspera cursor;
    TStrings sql = Query->SQL();
    QString padrao;
    if (condicaoPesquisa(sql, padrao))
        reabre(sql, padrao);
}

void TF_PesquisaBase::ordenaPorTitulo(TColumn* Column)
{
    CursorEspera cursor;
    TStrings sql = Query->SQL();
    const int o = ultimaLinhaCom(sql, QStringLiteral("/* Clausula ORDER BY */"));
    if (o >= 0)
        while (sql.Count() > o)
            sql.Delete(sql.Count() - 1);
    sql.Add(QStringLiteral("/* Clausula ORDER BY */"));
    sql.Add(QStringLiteral("ORDER BY \"") + Column->FieldName() + QLatin1Char('"'));
    TrocaSQLMantendoParametros(Query, sql);
    Query->Open();
}

} // namespace korvel::framework
