#pragma once
// The lookups the item rows' field events run for every row: each text prepared once for the
// form and bound again for every row. While the matching fills the rows, a lookup of the
// company's code tables with the same values answers from its first read: the matching writes
// only the memory tables, so nothing it does can change what those lookups read.
#include "platform/core/variant.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

namespace korvel {
class TQuery;
}

namespace korvel::xml_import {

class ConsultasItens {
public:
    using Valores = std::vector<std::pair<QString, Variant>>;
    ConsultasItens();
    ~ConsultasItens();
    ConsultasItens(const ConsultasItens&) = delete;
    ConsultasItens& operator=(const ConsultasItens&) = delete;

    // The statement of these lines on Data_Base, opened with the values bound, on its first
    // row. Outside a matching it is read anew at every call; its caller reads what it needs
    // before it writes a field whose events may run the same statement.
    TQuery* abre(const QStringList& linhas, const Valores& valores = {});
    // The same for a lookup of tables no step of the matching writes (tax codes, natures of
    // operation, the supplier's and the company's states): inside a matching, the first read
    // of these values is kept and given again.
    TQuery* abreConstante(const QStringList& linhas, const Valores& valores = {});

    // For the duration of one matching: the reads of each text and values are kept, and
    // released when it ends, whichever way it ends.
    class Associacao {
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
    QHash<QString, std::shared_ptr<TQuery>> preparadas_;
    QHash<QString, std::shared_ptr<TQuery>> lidas_;
    bool guarda_ = false;
};

} // namespace korvel::xml_import
