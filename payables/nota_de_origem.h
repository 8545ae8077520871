#pragma once
// The invoice whose detail form is open, as a payable title's form reads it when the clerk adds
// or opens a title from there. The invoice library sits above this one: its detail form supplies
// the reader when it is made.
#include <QString>
#include <functional>
#include <optional>

namespace korvel {
class TDataSet;
}

namespace korvel::payables {

struct NotaDeOrigem {
    TDataSet* nota = nullptr;     // the invoice's row
    QString flag;                 // what the invoice form is doing ("Adiciona": a title added)
    QString dataVencimento;       // the due date the form hands the new title, empty for none
};

using LeitorNotaDeOrigem = std::function<std::optional<NotaDeOrigem>()>;

void RegistraNotaDeOrigem(LeitorNotaDeOrigem leitor);
// The open invoice form's state; none while no invoice form is open (or none was ever made).
std::optional<NotaDeOrigem> NotaDeOrigemAberta();

} // namespace korvel::payables
