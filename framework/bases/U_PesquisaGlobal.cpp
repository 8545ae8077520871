#include "framework/bases/U_PesquisaGlobal.h"

#include "framework/bases/data_controls.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/services.h"

namespace korvel::framework {

using namespace korvel::ui;

TF_PesquisaGlobal* F_PesquisaGlobal = nullptr;

TF_PesquisaGlobal::TF_PesquisaGlobal(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_PesquisaGlobal"));
    SetCaption(QStringLiteral("Pesquisa"));
    SetKeyPreview(true);
    SetPosition(poScreenCenter);
    SetClientSize(620, 420);
    InstallToolbarStrip(this, 67, 26, false);
    B_OK = AddToolbarButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"), QString(), ToolbarGlyph::Ok);
    B_Cancela = AddToolbarButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString(), ToolbarGlyph::Cancel);
    B_Pesquisa = AddToolbarButton(ToolBar1, QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"), QString());
    B_Tabela = AddToolbarButton(ToolBar1, QStringLiteral("B_Tabela"), QStringLiteral("Tabela"), QString());
    B_Tabela->SetVisible(false);

    Panel_Pesquisa = new TPanel(this);
    Panel_Pesquisa->setObjectName(QStringLiteral("Panel_Pesquisa"));
    Panel_Pesquisa->SetCaption(QString());
    Panel_Pesquisa->SetBevelOuter(bvNone);
    Panel_Pesquisa->SetHeight(40);
    Panel_Pesquisa->SetAlign(alTop);
    E_Pesquisa = new TEdit(Panel_Pesquisa);
    E_Pesquisa->setObjectName(QStringLiteral("E_Pesquisa"));
    E_Pesquisa->SetBounds(8, 8, 240, 24);
    auto radio = [this](const QString& n, const QString& c, int x) {
        auto* r = new TRadioButton(Panel_Pesquisa);
        r->setObjectName(n);
        r->SetCaption(c);
        r->SetBounds(x, 10, 110, 20);
        return r;
    };
    RB_Conteudo = radio(QStringLiteral("RB_Conteudo"), QStringLiteral("Conteúdo"), 260);
    RB_Iniciado = radio(QStringLiteral("RB_Iniciado"), QStringLiteral("Iniciado por"), 370);
    RB_Finalizado = radio(QStringLiteral("RB_Finalizado"), QStringLiteral("Finalizado por"), 480);
    RB_Conteudo->SetChecked(true);

    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetReadOnly(true);
    Query = new TQuery(this);
    Query->setObjectName(QStringLiteral("Query"));
    Query->SetDatabaseName(QStringLiteral("Data_Base"));
    DataSource1 = new TDataSource(this);
    DataSource1->setObjectName(QStringLiteral("DataSource1"));
    DataSource1->SetDataSet(Query);
    BindGridToDataSource(DBGrid1, DataSource1);

    PopupMenu1 = new TPopupMenu(this, QStringLiteral("PopupMenu1"));
    Pesquisar1 = PopupMenu1->Add(QStringLiteral("Pesquisar1"), QStringLiteral("&Pesquisar"), TextToShortCut(QStringLiteral("F3")));
    OK1 = PopupMenu1->Add(QStringLiteral("OK1"), QStringLiteral("&OK"), TextToShortCut(QStringLiteral("Enter")));
    Cancelar1 = PopupMenu1->Add(QStringLiteral("Cancelar1"), QStringLiteral("&Cancela"), TextToShortCut(QStringLiteral("Esc")));
    DBGrid1->SetPopupMenu(PopupMenu1);
    PopupMenu2 = new TPopupMenu(this, QStringLiteral("PopupMenu2"));
    Pesquisar2 = PopupMenu2->Add(QStringLiteral("Pesquisar2"), QStringLiteral("&Pesquisar"), TextToShortCut(QStringLiteral("Enter")));
    E_Pesquisa->SetPopupMenu(PopupMenu2);

    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject* s) { B_CancelaClick(s); };
    B_Pesquisa->OnClick = [this](QObject* s) { B_PesquisaClick(s); };
    Pesquisar1->OnClick = [this](QObject*) { B_Pesquisa->Click(); };
    OK1->OnClick = [this](QObject*) { B_OK->Click(); };
    Cancelar1->OnClick = [this](QObject*) { B_Cancela->Click(); };
    Pesquisar1->SetLinkedControl(B_Pesquisa);
    OK1->SetLinkedControl(B_OK);
    Cancelar1->SetLinkedControl(B_Cancela);
    Pesquisar2->OnClick = [this](QObject*) {
        B_Pesquisa->Click();
        DBGrid1->SetFocus();
    };
    DBGrid1->OnDblClick = [this](QObject*) { B_OK->Click(); };
    DBGrid1->OnTitleClick = [this](TColumn* c) { DBGrid1TitleClick(c); };
    OnShow = [this](QObject* s) { FormShow(s); };
    AlignControls();
}

QString TF_PesquisaGlobal::padrao(const QString& text) const
{
    if (RB_Iniciado->Checked())
        return text + QLatin1Char('%');
    if (RB_Finalizado->Checked())
        return QLatin1Char('%') + text;
    return QLatin1Char('%') + text + QLatin1Char('%');
}

void TF_PesquisaGlobal::Open(Variant& Result)
{
    struct Fecha {
        TQuery* q;
        ~Fecha() { q->Close(); }
    } fecha{Query};
    Result = Variant();
    Results.clear();
    if (ShowModal() == mrOk && Query->Active() && !Query->IsEmpty()) {
        for (int i = 0; i < Query->FieldCount(); ++i)
            Results.push_back(Query->Fields(i)->Value());
        Result = Query->Fields(ResultField - 1)->Value();
    }
}

Variant TF_PesquisaGlobal::GetResults(int Index) const
{
    return Index >= 1 && Index <= int(Results.size()) ? Results[Index - 1] : Variant();
}

void TF_PesquisaGlobal::FormShow(QObject*)
{
    Pesquisar1->SetEnabled(WordSearch);
    E_Pesquisa->SetText(QString());
    Query->Close();
    Panel_Pesquisa->SetVisible(WordSearch);
    AlignControls();
    if (WordSearch) {
        E_Pesquisa->SetFocus();
        Query->ParamByName(QStringLiteral("WordSearch"))->SetAsString(padrao(QString()));
    }
    Query->Open();
}

void TF_PesquisaGlobal::B_PesquisaClick(QObject*)
{
    const QString text = E_Pesquisa->Text().toUpper().trimmed();
    Query->Close();
    if (TParam* p = Query->Params().FindParam(QStringLiteral("WordSearch")))
        p->SetAsString(padrao(text));
    Query->Open();
}

void TF_PesquisaGlobal::B_OKClick(QObject*) { SetModalResult(mrOk); }
void TF_PesquisaGlobal::B_CancelaClick(QObject*) { SetModalResult(mrCancel); }

void TF_PesquisaGlobal::DBGrid1TitleClick(TColumn* Column)
{
    TQuery* q = Query;
    const QString anterior = q->SQL().Text();
    std::vector<std::pair<QString, std::pair<TFieldType, Variant>>> params;
    for (int i = 0; i < q->ParamCount(); ++i)
        params.push_back({q->Params().Items(i)->Name(), {q->Params().Items(i)->DataType(), q->Params().Items(i)->Value()}});
    auto restaura = [&] {
        for (const auto& [n, tv] : params)
            if (TParam* p = q->Params().FindParam(n)) {
                p->SetDataType(tv.first);
                p->SetValue(tv.second);
            }
    };
    QString text = anterior;
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    const QString lower = text.toLower();
    const int w = lower.indexOf(QStringLiteral("where"));
    const int o = lower.indexOf(QStringLiteral("order by"));
    int fimAntes = text.size();
    if (w >= 0)
        fimAntes = w;
    else if (o >= 0)
        fimAntes = o;
    const QString antes = text.left(fimAntes);
    QString condicao;
    if (w >= 0)
        condicao = o > w ? text.mid(w + 6, o - w - 6) : text.mid(w + 6);
    const QString ordemAnterior = o >= 0 ? text.mid(o + 8).trimmed() : QString();
    const QString quotedF = QLatin1Char('"') + Column->FieldName() + QLatin1Char('"');
    QString novo = antes;
    if (!condicao.trimmed().isEmpty())
        novo += QStringLiteral(" where ") + condicao.trimmed();
    const QString direcao = anterior.contains(QStringLiteral(" order by ") + quotedF + QStringLiteral(" ASC /* ORDER ASC */"))
                                ? QStringLiteral(" DESC /* ORDER DESC */")
                                : QStringLiteral(" ASC /* ORDER ASC */");
    if (ordemAnterior != quotedF)
        novo += QStringLiteral(" order by ") + quotedF + direcao;
    try {
        q->Close();
        q->SQL().SetText(novo);
        restaura();
        q->Open();
    } catch (const std::exception&) {
        MessageDlg(QStringLiteral("Erro no filtro!"), mtError, {mbOK});
        q->Close();
        q->SQL().SetText(anterior);
        restaura();
        q->Open();
        Abort();
    }
}

} // namespace korvel::framework
