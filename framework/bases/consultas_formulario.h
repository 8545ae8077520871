#pragma once
// What the forms of every area share: short-lived queries on the module's connection, the search
// forms with bound values, and the small state and field tests.
#include "platform/core/variant.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvel {
class TDataSet;
class TField;
class TParam;
class TQuery;
namespace ui {
class TControl;
}
} // namespace korvel

namespace korvel::framework::consultas {

using Valores = std::vector<std::pair<QString, Variant>>;

// A query on Data_Base with the given lines and bound values, not yet opened.
std::unique_ptr<TQuery> consulta(const QStringList& linhas, const Valores& valores = {});
// The same, opened.
std::unique_ptr<TQuery> abre(const QStringList& linhas, const Valores& valores = {});

// Lookups a form runs again and again with other values, each text prepared once and only
// bound and reopened afterwards: every open reads the database afresh, nothing of a result is
// kept past the next open of the same text.
class ConsultasMantidas {
public:
    ConsultasMantidas();
    ~ConsultasMantidas();
    ConsultasMantidas(const ConsultasMantidas&) = delete;
    ConsultasMantidas& operator=(const ConsultasMantidas&) = delete;
    // The query of that text with the values bound and opened; its previous rows are gone.
    TQuery* abre(const QStringList& linhas, const Valores& valores = {});
    // The same, bound and closed, for the caller to open or execute.
    TQuery* prepara(const QStringList& linhas, const Valores& valores = {});
    // Every kept query released.
    void libera();
    // A lookup of rows that no step of a refresh writes (codes, configuration): while a refresh
    // runs it is read once for the refresh for each set of values, and read again by the next
    // refresh; at other times it is `abre`.
    TQuery* abreFixa(const QStringList& linhas, const Valores& valores = {});
    void iniciaRefresco();
    void terminaRefresco();

private:
    struct Mantida {
        std::shared_ptr<TQuery> consulta;
        // The parameters the names were last bound to, good while the list keeps its revision.
        std::vector<std::pair<QString, TParam*>> parametros;
        quint64 revisao = 0;
    };
    // A short signature of the lines: their count, and each one's length and a few of its
    // characters. Lines of one signature are told apart by comparing them whole.
    struct Assinatura {
        size_t operator()(const QStringList& linhas) const noexcept;
    };
    // By the lines as given: joining them into one text and hashing all of it for every lookup
    // costs more than the bind.
    std::unordered_map<QStringList, Mantida, Assinatura> consultas_;
    bool refresco_ = false;
    struct Fixa {
        Valores valores;
        std::shared_ptr<TQuery> consulta;
    };
    QHash<QString, std::vector<Fixa>> fixas_;
};

bool emEdicao(TDataSet* ds);
// White while it can be typed in, the menu grey when locked.
void cor(ui::TControl* c, bool editavel);
void habilita(ui::TControl* c, bool on);
// Integer of a value, 0 for Null.
int inteiro(const Variant& v);
int inteiro(TField* f);
Variant configuracao(const char* chave);
// Writes a field only when the value differs, so that a rule restating a value leaves the row
// unmodified.
void poe(TField* f, const Variant& v);
void limpa(TField* f);
// A field of a dataset by its name.
TField* campo(TDataSet* ds, const char* nome);
// The field of that name written in the program (a literal), or null: found once for each field
// list of the dataset, for the lookups run on every row of a walk.
TField* campoLiteral(TDataSet* ds, const char* nome);
// Runs a step of the show or the save that another unit of the form supplies; every unit supplies
// its steps when the form is made, so a step missing is the program's fault, said instead of skipped.
[[noreturn]] void passoNaoFornecido();
template <class Passo, class... Args>
void executaPasso(const Passo& passo, Args&&... args)
{
    if (!passo)
        passoNaoFornecido();
    passo(std::forward<Args>(args)...);
}
// Holds a handler's flag for its scope: an exit that moves the focus leaves its edit again, and
// that second exit finds the flag raised and does nothing.
class Reentrada {
public:
    explicit Reentrada(bool& flag) : flag_(flag), livre_(!flag) { flag_ = true; }
    ~Reentrada()
    {
        if (livre_)
            flag_ = false;
    }
    Reentrada(const Reentrada&) = delete;
    Reentrada& operator=(const Reentrada&) = delete;
    // False inside the handler's own nested run.
    bool livre() const { return livre_; }

private:
    bool& flag_;
    bool livre_;
};

// The search forms. Values are bound by name before the statement opens; the result column is
// 1-based; an empty Variant when nothing was chosen.
Variant pesquisaGlobal(const QStringList& sql, int coluna, bool palavra, const Valores& valores = {});
Variant pesquisaGlobal5(const QString& sql, int coluna, const Variant& operador, const Variant& campo,
                        const Valores& valores = {});
Variant pesquisaGlobal2(const QString& sql, int coluna, const Variant& operador, const Variant& campo,
                        const Valores& valores = {});

} // namespace korvel::framework::consultas
