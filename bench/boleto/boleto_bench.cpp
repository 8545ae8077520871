// Bar code and typed line for 100,000 titles spread over the 28 banks.
#include "boleto/beBancoClasse.h"
#include "bench/smoke.h"
#include "boleto/beCodigoBarra.h"

#include <benchmark/benchmark.h>

#include <QRandomGenerator>
#include <memory>
#include <vector>

using namespace korvel;

namespace {

// One account per bank: bank, agency, account, account digit, beneficiary code, its digit,
// agreement, company code, portfolio, our-number length, correspondent, registered.
struct Conta {
    // The rows of kContas fill these fields by position, so adding or moving one here shifts the
    // values in each row. They are texts because leading zeros count: agency "0016" is not 16.
    const char *banco, *ag, *conta, *dconta, *ced, *dced, *conv, *emp, *cart;
    // How many random digits Titulos draws for the title's our-number, from 7 to 17 in the table.
    int tamanhoNN;
    const char* corr;
    int registrada;
};
// Titulos deals these rows out in turn with i % 28, so titles 0 and 28 both belong to bank 001.
// With 100,000 titles that makes 3,571 full rounds and 12 titles more, one extra for each of the
// first twelve rows.
const Conta kContas[] = {
    {"001", "3064", "", "", "12345678", "", "1234567", "", "18", 17, "", 1},
    {"004", "0016", "1234567", "8", "", "", "", "", "21", 7, "", 1},
    {"021", "0123", "1234567890", "1", "", "", "", "", "11", 8, "", 1},
    {"033", "4042", "", "", "1234567", "", "", "", "101", 12, "", 1},
    {"094", "0001", "", "", "123456789012", "", "", "", "01", 10, "", 1},
    {"104", "1234", "", "", "123456", "7", "", "", "RG", 17, "", 1},
    {"212", "0001", "", "", "", "", "1234567", "", "110", 10, "", 1},
    {"224", "0002", "", "", "", "", "7654321", "", "121", 10, "", 1},
    {"237", "1234", "0012345", "", "0012345", "", "", "", "09", 11, "", 1},
    {"246", "0003", "", "", "", "", "1111111", "", "110", 10, "", 1},
    {"275", "0501", "6703255", "1", "", "", "", "", "2", 13, "", 1},
    {"329", "0001", "0000123", "", "1234567", "", "", "", "01", 11, "", 1},
    {"341", "0057", "12345", "", "12345", "7", "", "", "109", 8, "", 1},
    {"347", "0123", "", "", "1234567", "", "", "", "01", 13, "", 1},
    {"356", "0501", "6703255", "", "", "", "", "", "20", 13, "", 1},
    {"399", "0123", "12345", "67", "", "", "", "", "CSB", 10, "", 1},
    {"409", "1234", "", "", "123456", "", "", "", "5", 10, "", 1},
    {"422", "01234", "00123456", "", "", "9", "", "", "02", 8, "", 1},
    {"453", "0123", "", "", "", "", "", "", "CV", 7, "", 1},
    {"457", "0001", "0000456", "", "", "", "", "", "02", 11, "", 1},
    {"479", "", "", "", "123456789", "", "", "", "1", 8, "", 1},
    {"604", "0004", "", "", "", "", "2222222", "", "110", 10, "", 1},
    {"643", "0005", "", "", "", "", "3333333", "", "112", 10, "", 1},
    {"653", "", "", "", "", "", "", "87654321", "121", 8, "", 1},
    {"707", "0006", "", "", "", "", "4444444", "", "121", 10, "", 1},
    {"745", "", "", "", "", "", "123456789", "", "112", 11, "", 1},
    {"748", "0165", "", "", "12345", "", "", "", "1", 8, "", 1},
    {"756", "3069", "", "", "0000123456", "7", "", "", "1", 7, "", 1},
};

std::vector<std::unique_ptr<TbeTitulo>> Titulos(int quantidade)
{
    // The fixed seed gives the same titles on each run, which keeps timings comparable.
    // Our-number, due date and value are drawn from one sequence, so reordering those draws
    // changes the data.
    QRandomGenerator rnd(20261216);
    std::vector<std::unique_ptr<TbeTitulo>> titulos;
    titulos.reserve(size_t(quantidade));
    for (int i = 0; i < quantidade; ++i) {
        const Conta& c = kContas[i % int(std::size(kContas))];
        auto t = std::make_unique<TbeTitulo>();
        TbeContaBancaria& cb = *t->Cedente->ContaBancaria;
        cb.Banco.SetCodigo(c.banco);
        cb.CodigoAgencia = c.ag;
        cb.NumeroConta = c.conta;
        cb.DigitoConta = c.dconta;
        cb.BancoCorrespondente = c.corr;
        cb.TipoContrato = "12";
        cb.NumeroContrato = "1234567";
        cb.DigitoContrato = "8";
        cb.PostoAgencia = "02";
        t->Cedente->CodigoCedente = c.ced;
        t->Cedente->DigitoCodigoCedente = c.dced;
        t->Cedente->CodigoConvenio = c.conv;
        t->Cedente->CodigoEmpresaBanco = c.emp;
        t->Carteira = c.cart;
        t->Remessa->CobrancaRegistrada = c.registrada;
        t->Remessa->Parcela = "1";
        // Drawn digit by digit: leading zeros survive, and the 17 digits of bank 001 would not fit
        // in one bounded int.
        QString nn;
        for (int k = 0; k < c.tamanhoNN; ++k)
            nn += QChar('0' + int(rnd.bounded(10)));
        t->NossoNumero = nn;
        // Adds 0 to 19,999 days, reaching into 2052. The range crosses 2025-02-22, where the bar
        // code's four-digit due factor, counted from this base date, goes from 9999 back to 1000.
        t->DataVencimento = EncodeDate(1997, 10, 7) + rnd.bounded(20000);
        // Drawn as whole cents, from 0.00 to 9,999,999.99, so the amount fits the bar code's ten
        // value digits.
        t->ValorDocumento = double(rnd.bounded(1000000000)) / 100.0;
        titulos.push_back(std::move(t));
    }
    return titulos;
}

void BM_CodigoBarraLinhaDigitavel(benchmark::State& state)
{
    RegistrarClassesBanco();
    const auto titulos = Titulos(bench::sized(100000));
    for (auto _ : state) {
        // Summing the line lengths and handing the sum to DoNotOptimize keeps the compiler from
        // dropping the work. Each title's bar code object is made once and its typed line is read
        // from it.
        qsizetype total = 0;
        for (const auto& t : titulos) {
            const auto cb = t->CodigoBarra();
            total += cb->LinhaDigitavel().size();
        }
        benchmark::DoNotOptimize(total);
    }
    // Uses the real list size, so the rate stays right when bench::sized returns something other
    // than 100,000.
    state.SetItemsProcessed(state.iterations() * qint64(titulos.size()));
}
BENCHMARK(BM_CodigoBarraLinhaDigitavel)->Unit(benchmark::kMillisecond);

} // namespace
