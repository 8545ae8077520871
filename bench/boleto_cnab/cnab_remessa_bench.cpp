// Writing a remittance file: CNAB 400 (bank 341) of 10k and 100k titles and CNAB 240 (bank 104) of
// 10k and the 49,999 its one batch holds,
// from the collection's titles to the file on disk, as the collection's GerarRemessa does it.
// The titles are built once per size; what is timed is the formatting of every record and the write.
#include "boleto/U_Cobranca.h"
#include "boleto/beBancoClasse.h"
#include "bench/smoke.h"
#include "tests/boleto_cnab/cnab_titulos.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

using namespace korvel;

namespace remessa_bench {

void Remessa(benchmark::State& state, const QString& banco, TLayoutArquivo layout)
{
    RegistrarClassesBanco();
    const int n = int(state.range(0));
    QTemporaryDir pasta;
    TbeCobranca cob;
    cob.NomeArquivo = QDir(pasta.path()).filePath("remessa.rem");
    cob.NumeroArquivo = 321;
    cob.DataArquivo = EncodeDate(2025, 3, 14) + EncodeTime(10, 15, 30);
    cob.LayoutArquivo = layout;
    for (int i = 0; i < n; ++i) {
        TbeTitulo t;
        cnabtest::PreencherTitulo(t, banco, i);
        t.ValorMoraJuros = 0.41;
        cob.Titulos().Add(t);
    }
    for (auto _ : state) {
        if (!cob.GerarRemessa())
            state.SkipWithError("the remittance was not written");
    }
    state.counters["titles"] = n;
    state.counters["per_title"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Cnab400(benchmark::State& state) { Remessa(state, "341", laCNAB400); }
void Cnab240(benchmark::State& state) { Remessa(state, "104", laCNAB240); }

BENCHMARK(Cnab400)->Arg(bench::sized(10000))->Arg(bench::sized(100000))->Unit(benchmark::kMillisecond);
// One batch of CNAB 240 numbers at most 49,999 titles.
BENCHMARK(Cnab240)->Arg(bench::sized(10000))->Arg(bench::sized(49999))->Unit(benchmark::kMillisecond);

} // namespace remessa_bench
