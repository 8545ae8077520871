#pragma once
// The statements the save of the mapping form runs for every item: each text prepared once for
// the whole save and bound again for each row, instead of parsed and prepared per row.
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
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

class ConsultasGravacao {
public:
    using Valores = std::vector<std::pair<QString, Variant>>;
    ConsultasGravacao();
    ~ConsultasGravacao();
    ConsultasGravacao(const ConsultasGravacao&) = delete;
    ConsultasGravacao& operator=(const ConsultasGravacao&) = delete;

    // The statement of these lines on Data_Base, closed, with the values bound; a statement is
    // used again only once its caller is done with it.
    TQuery* prepara(const QStringList& linhas, const Valores& valores = {});
    // The same, opened.
    TQuery* abre(const QStringList& linhas, const Valores& valores = {});
    // Executed; the rows it changed.
    int executa(const QStringList& linhas, const Valores& valores = {});
    // A lookup of a code table that no step of the save writes (tax codes, units): from
    // iniciaGravacao to libera it is read once for each set of values, the items that share a
    // code reading it from the first; at other times it is `abre`.
    TQuery* abreCodigo(const QStringList& linhas, const Valores& valores = {});
    void iniciaGravacao();
    // Every statement released, as at the end of a save; the codes read are forgotten.
    void libera();

private:
    invoices::detalhe::ConsultasMantidas preparadas_;
};

} // namespace korvel::xml_import
