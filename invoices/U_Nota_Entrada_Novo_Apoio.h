#pragma once
// Small pieces the browse form's tab sources share: their queries, grid columns and the
// statements that stand on their own.
#include "platform/core/datetime.h"

#include <QString>
#include <cmath>

class QObject;
class QWidget;
class QColor;

namespace korvel {
class TQuery;
}
namespace korvel::ui {
class TcxGridTableView;
}

namespace korvel::invoices::apoio {

inline TDateTime semHora(TDateTime d) { return std::floor(d); }

// A CNPJ (14 digits) or CPF (11 digits) with its dots, slash and dash; any other text as it is.
QString FormataCpfCnpj(const QString& digitos);

// A query of the form on the shared connection, named as its component.
TQuery* novaConsulta(QObject* dono, const char* nome, const QString& sql);

// A column of a tab's grid: its field, caption, width, band and whether it shows.
struct Coluna {
    const char* campo;
    const char* titulo;
    int largura;
    int banda;
    bool visivel;
};
void criaColunas(ui::TcxGridTableView* view, const QString& prefixo, const Coluna* colunas, int quantidade);

// Runs a statement that stands on its own: committed at once unless the connection of the
// open dataset was already in a transaction, which it then joins.
void executaAvulso(TQuery* comando, TQuery* aberta);

// The text colour of a label or check box.
void corDoTexto(QWidget* controle, const QColor& cor);

} // namespace korvel::invoices::apoio
