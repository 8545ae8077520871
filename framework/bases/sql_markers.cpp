#include "framework/bases/sql_markers.h"

#include "framework/bases/data_controls.h"
#include "framework/forms/cursor_espera.h"
#include "platform/data/query.h"


namespace korvel::framework {

int UltimaLinhaMarcador(const TStrings& sql, const QString& marker)
{
    for (int i = sql.Count() - 1; i >= 1; --i)
        if (sql[i].contains(marker))
            return i;
    return -1;
}

QString CampoEntreAspas(const QString& campo)
{
    QString t = campo;
    t.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

void OrdenaPorLinhas(TQuery* q, const QString& campo, MarcaWhereQuando quando, const QString& direcao)
{
    CursorEspera cursor;
    TStrings sql = q->SQL();
    const bool tinhaWhere = sql.Text().contains(MarcaWhere);
    const int o = UltimaLinhaMarcador(sql, MarcaOrderBy);
    if (o >= 0)
        while (sql.Count() > o)
            sql.Delete(sql.Count() - 1);
    if (quando == MarcaWhereQuando::SemMarcaWhere ? !tinhaWhere : o < 0)
        sql.Add(MarcaWhere);
    sql.Add(MarcaOrderBy);
    sql.Add(QStringLiteral("ORDER BY ") + CampoEntreAspas(campo) + (direcao.isEmpty() ? QString() : QLatin1Char(' ') + direcao));
    TrocaSQLMantendoParametros(q, sql);
    q->Open();
}

void TrocaSQLMantendoParametros(TQuery* q, const TStrings& sql)
{
    std::vector<std::pair<QString, Variant>> params;
    for (int i = 0; i < q->ParamCount(); ++i)
        params.emplace_back(q->Params().Items(i)->Name(), q->Params().Items(i)->Value());
    q->Close();
    q->SQL().Assign(sql);
    for (const auto& [n, v] : params)
        if (TParam* p = q->Params().FindParam(n))
            p->SetValue(v);
}

TQuery* ConsultaDaColuna(ui::TColumn* Column)
{
    if (!Column || !Column->Grid() || !GridSource(Column->Grid()))
        return nullptr;
    return dynamic_cast<TQuery*>(GridSource(Column->Grid())->DataSet());
}

} // namespace korvel::framework
