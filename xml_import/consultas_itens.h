#pragma once
// The lookups the item rows' field events run for every row: each text prepared once for the
// form and bound again for every row. While the matching fills the rows, a lookup of the
// company's code tables with the same values answers from its first read: the matching writes
// only the memory tables, so nothing it does can change what those lookups read.
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "platform/core/variant.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace korvel
{
class TQuery;
}

namespace korvel::xml_import
{

class ConsultasItens
{
public:
    using Valores = std::vector<std::pair<QString, Variant>>;
    ConsultasItens();
    ~ConsultasItens();
    ConsultasItens(const ConsultasItens&) = delete;
    ConsultasItens& operator=(const ConsultasItens&) = delete;

    // The statement of these lines on Data_Base, opened with the values bound, on its first
    // row; read anew at every call, so its caller reads what it needs before it writes a field
    // whose events may run the same statement.
    TQuery* abre(const QStringList& linhas, const Valores& valores = {});
    // The first row of a statement, as its fields give it.
    struct Linha {
        bool achada = false;
        QStringList nomes;
        std::vector<Variant> valores;
        QStringList textos;
        bool IsEmpty() const { return !achada; }
        Variant Valor(int i) const { return achada ? valores[size_t(i)] : Variant(); }
        QString Texto(int i) const { return achada ? textos[i] : QString(); }
        Variant Valor(const QString& nome) const { return Valor(indice(nome)); }
        QString Texto(const QString& nome) const { return Texto(indice(nome)); }
        // The column of that name, in any case, as a dataset finds its fields.
        int indice(const QString& nome) const;
    };
    // The first row of a lookup of tables no step of the matching writes (tax codes, natures
    // of operation, the supplier's and the company's states): inside a
    // matching, the row read first with these values is given again.
    Linha le(const QStringList& linhas, const Valores& valores = {});

    // Inside a matching: true when that query of the form was opened last in this matching
    // with these values, so it still holds their rows; the values are noted otherwise.
    bool mesmaLeitura(const void* consulta, const QString& valores);

    // For the duration of one matching: the reads of each text and values are kept, and
    // released when it ends, whichever way it ends.
    class Associacao
    {
    public:
        explicit Associacao(ConsultasItens& c);
        ~Associacao();
        Associacao(const Associacao&) = delete;
        Associacao& operator=(const Associacao&) = delete;

    private:
        ConsultasItens& c_;
        bool externa_;
    };

private:
    invoices::detalhe::ConsultasMantidas preparadas_;
    QHash<QString, Linha> lidas_;
    QHash<const void*, QString> ultimas_;
    bool guarda_ = false;
};

} // namespace korvel::xml_import
