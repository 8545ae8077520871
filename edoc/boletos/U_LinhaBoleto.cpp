/*
 * Fills a row of boleto values from a dataset, converts its columns to text or numbers, and
 * creates the queries on the shared connection.
 */
#include "edoc/boletos/U_LinhaBoleto.h"

#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/data/db.h"
#include "platform/data/query.h"

namespace korvel::edoc::boletos {

TLinhaBoleto TLinhaBoleto::DaLinhaAtual(const TDataSet& dados)
{
    TLinhaBoleto linha;
    // Should two columns share a name, the later one replaces the earlier.
    for (int i = 0; i < dados.FieldCount(); ++i)
        linha.Definir(dados.Fields(i)->FieldName(), dados.Fields(i)->Value());
    return linha;
}

QString TLinhaBoleto::Texto(const QString& coluna) const
{
    const Variant v = (*this)[coluna];
    return v.IsNull() ? QString() : v.AsString();
}

// Blank text reads as 0, like Null.
double TLinhaBoleto::NumeroDe(const Variant& v)
{
    if (v.IsNull())
        return 0;
    if (v.type() == Variant::Type::String) {
        const QString t = v.AsString().trimmed();
        if (t.isEmpty())
            return 0;
        double d = 0;
        // Text refused as it stands is tried again with a decimal comma, so "12.5" also passes as
        // "12,5" where the comma is the separator.
        if (!TryStrToFloat(t, d) && !TryStrToFloat(QString(t).replace(QLatin1Char('.'), QLatin1Char(',')), d))
            throw EConvertError(QStringLiteral("'%1' não é um valor numérico válido").arg(v.AsString()));
        return d;
    }
    return v.AsFloat();
}

std::unique_ptr<TQuery> ConsultaBoleto(const QString& sql)
{
    auto q = std::make_unique<TQuery>();
    q->SetDatabaseName(kDatabaseBoleto);
    q->SQL().SetText(sql);
    return q;
}

} // namespace korvel::edoc::boletos
