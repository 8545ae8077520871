// Reading a CNAB 240 return of bank 104 with 200,000 detail records (100,000 titles, a segment T
// and a segment U each): from the file on disk, and from lines already in memory.
#include "boleto/U_Cobranca.h"
#include "boleto/beBancoClasse.h"
#include "bench/smoke.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace korvel;

namespace {

// Has to be even, as each title takes two records: Retorno writes kDetalhes / 2 pairs, while its
// trailers count kDetalhes itself.
const int kDetalhes = bench::sized(200000, 2);

// Lays each text over a blank record at its 1-based column, so {9, "00001"} covers columns 9 to
// 13. Fields are applied in the order given and a later one wins where two overlap. A text running
// past column 240 would lengthen the record.
QString Registro(std::initializer_list<std::pair<int, QString>> campos)
{
    QString r(240, QLatin1Char(' '));
    for (const auto& [de, texto] : campos)
        r.replace(de - 1, texto.size(), texto);
    return r;
}

// Pads with zeros on the left, N(12, 5) giving "00012". A number wider than largura is not cut.
QString N(qint64 v, int largura) { return QString::number(v).rightJustified(largura, QLatin1Char('0')); }

QStringList Retorno()
{
    QStringList l;
    l.reserve(kDetalhes + 4);
    l << Registro({{1, "1040000"}, {8, "0"}, {18, "2"}, {19, "12345678000190"}, {33, "0000000000123456"},
                   {53, "01234"}, {58, "5"}, {59, "000000056789"}, {71, "0"}, {73, "FRIGORIFICO BOA CARNE LTDA"},
                   {143, "2"}, {144, "18032025"}});
    l << Registro({{1, "1040001"}, {8, "1T01"}, {184, "00000321"}, {192, "18032025"}});
    const char* ocorrencias[] = {"02", "06", "09", "17", "28"};
    for (int i = 0; i < kDetalhes / 2; ++i) {
        // Title i takes sequence numbers 2i + 1 and 2i + 2, so title 3 has 7 in its T and 8 in its
        // U, and the two must stay adjacent. The occurrence codes rotate every five titles.
        l << Registro({{1, "1040001"}, {8, "3"}, {9, N(2 * i + 1, 5)}, {14, "T"}, {16, ocorrencias[i % 5]},
                       {47, N(1000000 + i, 10)}, {59, N(i, 11)}, {74, "10042025"}, {82, N(10000 + i * 7, 15)},
                       {133, "1"}, {134, N(12345678909LL + i, 15)}, {149, "SACADO NUMERO " + QString::number(i)},
                       {199, N(250, 15)}, {214, "          "}});
        // The date at column 146 is zeros when i % 5 is 0, which are exactly the titles whose T
        // carries occurrence "02".
        l << Registro({{1, "1040001"}, {8, "3"}, {9, N(2 * i + 2, 5)}, {14, "U"}, {18, N(i % 300, 15)},
                       {33, N(0, 15)}, {48, N(0, 15)}, {63, N(12, 15)}, {108, N(75, 15)}, {123, N(0, 15)},
                       {146, i % 5 == 0 ? "00000000" : "17032025"}});
    }
    // The batch counts its details plus its own header and trailer, 200,002 for 200,000 details.
    // The file trailer below adds the file's two records, giving 200,004.
    l << Registro({{1, "1040001"}, {8, "5"}, {18, N(kDetalhes + 2, 6)}});
    l << Registro({{1, "1049999"}, {8, "9"}, {18, "000001"}, {24, N(kDetalhes + 4, 6)}});
    return l;
}

void Contadores(benchmark::State& state, const TbeCobranca& cob)
{
    // The same collection is read again in each iteration, so this also fails if a second reading
    // adds to the titles instead of replacing them.
    if (cob.Titulos().Count() != kDetalhes / 2)
        state.SkipWithError("the return gave another number of titles");
    state.counters["registros/s"] =
        benchmark::Counter(double(kDetalhes), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["titulos/s"] =
        benchmark::Counter(double(kDetalhes / 2), benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LerRetornoCNAB240_Arquivo(benchmark::State& state)
{
    RegistrarClassesBanco();
    // Removes the folder when destroyed, so it has to outlive the timed loop that reads from it.
    QTemporaryDir pasta;
    const QString arquivo = QDir(pasta.path()).filePath("retorno_104.ret");
    U_Cobranca::GravarLinhas(arquivo, Retorno());
    TbeCobranca cob;
    cob.NomeArquivo = arquivo;
    for (auto _ : state)
        benchmark::DoNotOptimize(cob.LerRetorno());
    Contadores(state, cob);
}
BENCHMARK(BM_LerRetornoCNAB240_Arquivo)->Unit(benchmark::kMillisecond);

void BM_LerRetornoCNAB240_Linhas(benchmark::State& state)
{
    RegistrarClassesBanco();
    const QStringList linhas = Retorno();
    // Found by class name, hence after the registration, and created once so that the loop times
    // only the reading.
    const auto banco = ProcurarClasseBanco("TbeBanco104")();
    TbeCobranca cob;
    for (auto _ : state)
        benchmark::DoNotOptimize(banco->LerRetorno(&cob, linhas));
    Contadores(state, cob);
}
BENCHMARK(BM_LerRetornoCNAB240_Linhas)->Unit(benchmark::kMillisecond);

} // namespace
