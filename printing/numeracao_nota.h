#pragma once
// The first-print numbering of the forms that give an invoice the next number of its company's
// outgoing-invoice series: the series is locked, the number goes to the series, to the invoice
// (with its print mark) and to the stock-ledger rows of its items, and to the caller's record.
#include <QString>
#include <optional>

class QObject;
namespace korvel { class TQuery; }

namespace U_Impressao_Matricial::numeracao {

struct TNumeracao {
    QString tag;          // the layout's SQL tag, empty for none
    double empresa = 0;   // the invoice's company
    double chave = 0;     // SEQUENCIAL_NOTA_ENTRADA
    // The rural property chosen for the print, stored with the number when given.
    std::optional<double> propriedade;
};

// Numbers the invoice, keeping the number only once the form has gone out: the constructor
// draws the number in a transaction of the record's connection (one of its own when none is
// active, else under a savepoint of the active one, left to its owner to commit) and the record
// takes it as a posted change; Confirma commits it (ours only) and accepts the record's change.
// Without Confirma (the print failed or was given up) the transaction or the savepoint is undone
// and the record's change dropped, so the series, the invoice and its print mark stay as they
// were. A series held by another workstation past the wait raises a message that asks to try
// again, and a company without a series is refused with a message and the silent abort.
class TNotaNumerada {
public:
    TNotaNumerada(korvel::TQuery* registro, const TNumeracao& n);
    ~TNotaNumerada();
    TNotaNumerada(const TNotaNumerada&) = delete;
    TNotaNumerada& operator=(const TNotaNumerada&) = delete;
    double Numero() const { return numero_; }
    void Confirma();

private:
    void desfaz() noexcept;
    korvel::TQuery* registro_;
    bool propria_ = false;
    bool pendente_ = false;
    double numero_ = 0;
};

// The series' next number with the six-digit rule: a number whose last six digits are zeros
// (1000000, 2000000...) is skipped, since only the last six are printed.
double SemZerosNoFinal(double numero);
// The invoice number as printed on the form: plain digits, the last six when longer.
QString UltimosSeisDigitos(double numero);

// The caller's current invoice record (its published Q_Nota_Entrada), open; refuses otherwise.
korvel::TQuery* RegistroDoChamador(QObject* owner);
// The rural property the pre-print dialog chose (the owner's id_propriedade), 0 for none.
double PropriedadeDoChamador(QObject* owner);

// Raised instead of printing nothing when a client-block header query finds no row: names the
// invoice, the client or the carrier that is missing (transportadora < 0: no fall-back carrier).
[[noreturn]] void NotaSemCabecalhoCliente(double chave, double cliente, double transportadora);

} // namespace U_Impressao_Matricial::numeracao
