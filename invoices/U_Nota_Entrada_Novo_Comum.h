#pragma once
// What the sources of the incoming-invoice list share: short-lived queries on the module's
// connection, fields by name, day arithmetic and the detail form's control switches.
#include "platform/core/datetime.h"

#include <QStringList>
#include <memory>

namespace korvel {
class TDataSet;
class TField;
class TQuery;
namespace ui {
class TControl;
}
} // namespace korvel

namespace korvel::invoices::lista {

TDateTime semHora(TDateTime d);
// A query of the form's own on the shared connection.
std::unique_ptr<TQuery> consulta(const QStringList& linhas);
TField* campo(TDataSet* ds, const char* nome);
// Enables or disables a control of the detail form; an edit is greyed while disabled.
void habilitaDetalhe(ui::TControl* c, bool on, bool pintar);

} // namespace korvel::invoices::lista
