#include "framework/bases/U_PesquisaGlobal2.h"

#include "platform/data/query.h"

namespace korvel::framework {

using namespace korvel::ui;

TF_PesquisaGlobal2* F_PesquisaGlobal2 = nullptr;

namespace {
// Built when first asked for: the forms are created while the library loads, and nothing may
// depend on the order in which its units' variables are made.
const QStringList& operadores2()
{
    static const QStringList lista = {QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"),
                               QStringLiteral("="), QStringLiteral("<"), QStringLiteral("<="),
                               QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")};
    return lista;
}
}

TF_PesquisaGlobal2::TF_PesquisaGlobal2(QWidget* owner)
    : TF_PesquisaBase(owner, QStringLiteral("F_PesquisaGlobal2"), QStringLiteral("B_Pesquisa"), QStringLiteral("&Pesquisar"), operadores2())
{
    B_Pesquisa = B_Busca;
    B_Pesquisa->OnClick = [this](QObject* s) { B_PesquisaClick(s); };
    E_Pesquisa->OnKeyDown = [this](QObject*, TKey& Key, Qt::KeyboardModifiers) {
        if (Key == VK_RETURN) {
            Key = VK_NONE;
            B_Pesquisa->Click();
        }
    };
    OnShow = [this](QObject* s) { FormShow(s); };
}

void TF_PesquisaGlobal2::Open(const QString& SQL, int ResultField, Variant& Result, pgStyle Style,
                              const Variant& DefaultOperator, const Variant& DefaultField)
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
    Query->SQL().Assign(sql);
    Query->Open();
    E_Pesquisa->SetText(QString());
    preparaPainel(Style, DefaultField, DefaultOperator, false);
    if (ShowModal() == mrOk && Query->Active() && !Query->IsEmpty())
        Result = Query->Fields(ResultField - 1)->Value();
}

void TF_PesquisaGlobal2::FormShow(QObject*)
{
    if (Tag() == 1) {
        E_Pesquisa->SetFocus();
        E_Pesquisa->SelectAll();
    } else {
        DBGrid1->SetFocus();
    }
}

void TF_PesquisaGlobal2::B_PesquisaClick(QObject*) { pesquisa(); }

} // namespace korvel::framework
