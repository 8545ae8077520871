#pragma once
// One row of a boleto query (the titles to print, the titles to register) held by column name, so
// the composition, the homologation key and the registration read the same values whether the
// row came from an open dataset or was put together by the caller.
#include "platform/core/variant.h"

#include <QHash>
#include <QString>
#include <memory>

namespace korvel {
class TDataSet;
class TQuery;
}

namespace korvel::edoc::boletos {

class TLinhaBoleto {
public:
    TLinhaBoleto() = default;
    // The current row of an open dataset, every column.
    static TLinhaBoleto DaLinhaAtual(const TDataSet& dados);

    // Column names are compared without regard to case; a column the row lacks reads as Null.
    Variant operator[](const QString& coluna) const { return valores_.value(coluna.toUpper()); }
    void Definir(const QString& coluna, const Variant& valor) { valores_.insert(coluna.toUpper(), valor); }
    bool Tem(const QString& coluna) const { return valores_.contains(coluna.toUpper()); }
    // The column's text, empty for Null.
    QString Texto(const QString& coluna) const;
    // The column read as a number as a field's AsFloat reads it: Null is 0, a text that is not a
    // number raises EConvertError.
    double Numero(const QString& coluna) const { return NumeroDe((*this)[coluna]); }
    static double NumeroDe(const Variant& v);

private:
    QHash<QString, Variant> valores_;
};

// A new query on the shared connection with the statement's text.
inline const QString kDatabaseBoleto = QStringLiteral("Data_Base");
std::unique_ptr<TQuery> ConsultaBoleto(const QString& sql);

} // namespace korvel::edoc::boletos
