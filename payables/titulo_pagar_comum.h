#pragma once
// What the payables sources share: short-lived queries on the module's connection with bound
// values, configuration values, and the refusal that ends a rule after its message.
#include "platform/core/variant.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

class QObject;
class QWidget;

namespace korvel {
class TDataSet;
class TField;
class TQuery;
namespace ui { class TControl; class TLabel; }
} // namespace korvel

namespace korvel::payables::comum {

using Valores = std::vector<std::pair<QString, Variant>>;

// A query on Data_Base with the given lines and bound values, opened.
std::unique_ptr<TQuery> abreConsulta(const QStringList& linhas, const Valores& valores = {});
// Runs a statement without rows.
void executa(const QStringList& linhas, const Valores& valores = {});
// Runs the statements in order on a connection of their own and commits them there: they take
// effect at once, and neither commit nor undo anything else pending on the module's connection.
// A failure rolls them back and is raised.
void executaAParte(const std::vector<std::pair<QStringList, Valores>>& comandos);
// A query owned by a form, named as its component, on Data_Base with the text; not opened.
TQuery* consultaDoForm(QObject* dono, const char* nome, const QString& sql);
// The session's database user.
QString usuarioBanco();
Variant configuracao(const QString& chave);
// True when the configuration value equals the number (Null matches nothing).
bool configuracaoIgual(const QString& chave, qint64 numero);
bool emEdicao(const TDataSet* ds);
int inteiro(const Variant& v);
// Shows the message with the dialog type and abandons the operation silently.
[[noreturn]] void recusa(const QString& mensagem, int tipoDialogo);
// The value truncated toward zero to the places, in decimal arithmetic.
double truncaDecimal(double valor, int casas);
// Editable white, locked grey; Enabled follows.
void habilitaCor(ui::TControl* c, bool on);
// A control of a form's layout: named, placed and sized.
template <class C>
C* controle(QWidget* pai, const QString& nome, int x, int y, int w, int h)
{
    auto* c = new C(pai);
    c->setObjectName(nome);
    c->SetBounds(x, y, w, h);
    return c;
}
// A caption beside a field, a little below the field's top.
ui::TLabel* rotulo(QWidget* pai, const QString& texto, int x, int y, int w = 120);
// Devolution mode saves a child row at once, outside the form's transaction; a failure leaves
// the row in edit and reaches the caller.
void gravaSemTransacao(TQuery* q);

} // namespace korvel::payables::comum
