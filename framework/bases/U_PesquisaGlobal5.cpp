#include "framework/bases/U_PesquisaGlobal5.h"

#include "platform/data/query.h"

namespace korvel::framework {

using namespace korvel::ui;

TF_PesquisaGlobal5* F_PesquisaGlobal5 = nullptr;

TF_PesquisaGlobal5::TF_PesquisaGlobal5(QWidget* owner)
    : TF_PesquisaBase(owner, QStringLiteral("F_PesquisaGlobal5"), QStringLiteral("B_Localiza"), QStringLiteral("&Localizar"), OperadoresPesquisa5())
{
    B_Localiza = B_Busca;
    B_Localiza->OnClick = [this](QObject* s) { B_LocalizaClick(s); };
    B_Localiza->SetEnabled(false);
    E_Pesquisa->OnChange = [this](QObject*) { B_Localiza->SetEnabled(!E_Pesquisa->Text().isEmpty()); };
    E_Pesquisa->OnKeyDown = [this](QObject*, TKey& Key, Qt::KeyboardModifiers) {
        if (Key == VK_RETURN && B_Localiza->Enabled()) {
            Key = VK_NONE;
            B_Localiza->Click();
        }
    };
    OnShow = [this](QObject* s) { FormShow(s); };
}

void TF_PesquisaGlobal5::Open(const QString& SQL, int ResultField, Variant& Result, const QString& OrderColumn,
                              pgStyle Style, const Variant& DefaultOperator, const Variant& DefaultField,
                              const QList<QPair<QString, Variant>>& Valores)
{
    struct Fecha {
        TQuery* q;
        ~Fecha() { q->Close(); }
    } fecha{Query};
    Result = Variant();
    Query->Close();
    novaGrade();
    TStrings sql;
    sql.Add(QStringLiteral("SELECT * FROM ("));
    sql.Add(SQL);
    sql.Add(QStringLiteral(")"));
    sql.Add(QStringLiteral("/* Clausula WHERE */"));
    sql.Add(QStringLiteral("/* Clausula ORDER BY */"));
    if (!OrderColumn.trimmed().isEmpty())
        sql.Add(QStringLiteral("ORDER BY \"") + OrderColumn.trimmed() + QLatin1Char('"'));
    Query->SQL().Assign(sql);
    for (const auto& [nome, valor] : Valores)
        if (TParam* p = Query->Params().FindParam(nome))
            p->SetValue(valor);
    Query->Open();
    E_Pesquisa->SetText(QString());
    preparaPainel(Style, DefaultField, DefaultOperator, true);
    for (int i = 0; i < DBGrid1->ColumnCount(); ++i)
        if (DBGrid1->Columns(i)->FieldName().toUpper() == QLatin1String("ROWID"))
            DBGrid1->Columns(i)->SetVisible(false);
    if (ShowModal() == mrOk && Query->Active() && !Query->IsEmpty())
        Result = Query->Fields(ResultField - 1)->Value();
}

void TF_PesquisaGlobal5::FormShow(QObject*)
{
    if (Tag() == 1) {
        E_Pesquisa->SetFocus();
        E_Pesquisa->SelectAll();
    } else {
        DBGrid1->SetFocus();
    }
}

void TF_PesquisaGlobal5::B_LocalizaClick(QObject*)
{
    pesquisa();
    if (Query->RecordCount() == 1)
        B_OK->Click();
    else if (Query->RecordCount() > 1)
        Query->First();
}

} // namespace korvel::framework
