// A bank return of a million records, CNAB 240 (a segment T and a segment U per title, bank 104)
// and CNAB 400 (one record per title, bank 104): the return read from its file into the
// collection's titles, against the floor of reading the same file and splitting it into lines.
// Counters: the heap the read titles hold, per title, and the process's peak memory during the read.
// The titles built with no file at all show what the title model alone costs.
#include "boleto/U_Cobranca.h"
#include "boleto/beBancoClasse.h"
#include "bench/smoke.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstring>
#include <fstream>
#include <malloc.h>

using namespace korvel;

namespace retorno_1m {

const int kRegistros = bench::sized(1000000);

// A record of `largura` blanks with the given texts at their 1-based columns.
QByteArray Registro(int largura, std::initializer_list<std::pair<int, QByteArray>> campos)
{
    QByteArray r(largura, ' ');
    for (const auto& [de, texto] : campos)
        r.replace(de - 1, texto.size(), texto);
    return r + "\r\n";
}

QByteArray N(qint64 v, int largura) { return QByteArray::number(v).rightJustified(largura, '0'); }

// Written record by record, so that the file never has to be held whole.
QString Gravar(const QTemporaryDir& pasta, int largura)
{
    const QString arquivo = QDir(pasta.path()).filePath(largura == 240 ? "retorno_240.ret" : "retorno_400.ret");
    QFile f(arquivo);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the return file");
    const char* ocorrencias[] = {"02", "06", "09", "17", "28"};
    if (largura == 240) {
        const int titulos = kRegistros / 2;
        f.write(Registro(240, {{1, "1040000"}, {8, "0"}, {18, "2"}, {19, "12345678000190"}, {33, "0000000000123456"},
                               {53, "01234"}, {58, "5"}, {59, "000000056789"}, {71, "0"},
                               {73, "FRIGORIFICO BOA CARNE LTDA"}, {143, "2"}, {144, "18032025"}}));
        f.write(Registro(240, {{1, "1040001"}, {8, "1T01"}, {184, "00000321"}, {192, "18032025"}}));
        for (int i = 0; i < titulos; ++i) {
            f.write(Registro(240, {{1, "1040001"}, {8, "3"}, {9, N(2 * i + 1, 5)}, {14, "T"}, {16, ocorrencias[i % 5]},
                                   {47, N(1000000 + i, 10)}, {59, N(i, 11)}, {74, "10042025"}, {82, N(10000 + i * 7, 15)},
                                   {133, "1"}, {134, N(12345678909LL + i, 15)}, {149, "SACADO NUMERO " + QByteArray::number(i)},
                                   {199, N(250, 15)}}));
            f.write(Registro(240, {{1, "1040001"}, {8, "3"}, {9, N(2 * i + 2, 5)}, {14, "U"}, {18, N(i % 300, 15)},
                                   {33, N(0, 15)}, {48, N(0, 15)}, {63, N(12, 15)}, {108, N(75, 15)}, {123, N(0, 15)},
                                   {146, i % 5 == 0 ? "00000000" : "17032025"}}));
        }
        f.write(Registro(240, {{1, "1040001"}, {8, "5"}, {18, N(kRegistros + 2, 6)}}));
        f.write(Registro(240, {{1, "1049999"}, {8, "9"}, {18, "000001"}, {24, N(kRegistros + 4, 6)}}));
    } else {
        f.write(Registro(400, {{1, "02RETORNO01COBRANCA"}, {47, "FRIGORIFICO BOA CARNE LTDA"}, {77, "104"},
                               {95, "180325"}, {390, "00321"}}));
        for (int i = 0; i < kRegistros; ++i)
            f.write(Registro(400, {{1, "1"}, {2, "02"}, {4, "12345678000190"}, {18, "1234"}, {22, "00000056789"}, {33, "0"},
                                   {38, "DOC" + N(i, 10)}, {63, N(i, 10)}, {80, "0" + QByteArray(ocorrencias[i % 5])},
                                   {107, "01"}, {153, N(10000 + i * 7, 13)}, {176, N(250, 13)}, {215, N(0, 13)},
                                   {228, N(0, 13)}, {241, N(i % 300, 13)}, {267, N(75, 13)}, {280, N(0, 13)},
                                   {294, "170325"}, {325, "SACADO NUMERO " + QByteArray::number(i)}, {395, N((i + 2) % 1000000, 6)}}));
        f.write(Registro(400, {{1, "9"}, {395, N((kRegistros + 2) % 1000000, 6)}}));
    }
    return arquivo;
}

// The heap in use, the blocks the allocator maps on their own included (a title list's blocks can be
// large enough to be mapped).
size_t BytesAlocados()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// The process's peak resident memory starts again from what it holds now.
void ZerarPico()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

double PicoMB()
{
    std::ifstream status("/proc/self/status");
    std::string linha;
    while (std::getline(status, linha))
        if (linha.rfind("VmHWM:", 0) == 0)
            return std::stod(linha.substr(6)) / 1024.0;
    return 0;
}

void LerRetorno(benchmark::State& state)
{
    const int largura = int(state.range(0));
    const int esperados = largura == 240 ? kRegistros / 2 : kRegistros;
    RegistrarClassesBanco();
    QTemporaryDir pasta;
    const QString arquivo = Gravar(pasta, largura);
    double bytesPorTitulo = 0, pico = 0;
    int titulos = 0;
    malloc_trim(0);   // what the benchmarks before freed is given back: the titles find no memory in place
    for (auto _ : state) {
        ZerarPico();
        const size_t antes = BytesAlocados();
        TbeCobranca cob;
        cob.NomeArquivo = arquivo;
        benchmark::DoNotOptimize(cob.LerRetorno());
        titulos = cob.Titulos().Count();
        bytesPorTitulo = titulos ? double(BytesAlocados() - antes) / titulos : 0;
        pico = PicoMB();
        state.PauseTiming();
        cob.Titulos().Clear();
        state.ResumeTiming();
    }
    if (titulos != esperados)
        state.SkipWithError("the return gave another number of titles");
    state.counters["titulos"] = titulos;
    state.counters["bytes_por_titulo"] = bytesPorTitulo;
    state.counters["pico_MB"] = pico;
}
BENCHMARK(LerRetorno)->Name("BM_LerRetorno1M")->ArgName("layout")->Arg(240)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);

// The titles alone, with no file: as many as the return gives, each holding texts of the lengths its
// record gives it (our-number, own number, payer name, and in CNAB 240 the payer's number). What the
// title model costs in memory, below which no reading of the file can come.
void CriarTitulos(benchmark::State& state)
{
    const int largura = int(state.range(0));
    const int quantos = largura == 240 ? kRegistros / 2 : kRegistros;
    const QString linha(400, QLatin1Char('7'));
    double bytesPorTitulo = 0;
    malloc_trim(0);
    for (auto _ : state) {
        const size_t antes = BytesAlocados();
        auto lista = std::make_unique<TbeTituloList>();
        lista->SetCapacity(quantos);
        for (int i = 0; i < quantos; ++i)
            lista->Acrescentar([&](TbeTitulo& t) {
                t.NossoNumero = linha.mid(0, 10);
                t.SeuNumero = linha.mid(10, largura == 240 ? 11 : 25);
                t.Sacado.Nome = linha.mid(40, largura == 240 ? 20 : 30);
                if (largura == 240)
                    t.Sacado.NumeroCPFCGC = linha.mid(80, 15);
            });
        bytesPorTitulo = double(BytesAlocados() - antes) / quantos;
        state.PauseTiming();
        lista.reset();
        state.ResumeTiming();
    }
    state.counters["titulos"] = quantos;
    state.counters["bytes_por_titulo"] = bytesPorTitulo;
}
BENCHMARK(CriarTitulos)->Name("BM_CriarTitulos1M")->ArgName("layout")->Arg(240)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);

// The floor: the same file read and split into its lines, each line made a text once.
void LerESepararLinhas(benchmark::State& state)
{
    QTemporaryDir pasta;
    const QString arquivo = Gravar(pasta, int(state.range(0)));
    qint64 linhas = 0;
    for (auto _ : state) {
        QFile f(arquivo);
        f.open(QIODevice::ReadOnly);
        const char* p = reinterpret_cast<const char*>(f.map(0, f.size()));
        const char* fim = p + f.size();
        linhas = 0;
        qsizetype total = 0;
        while (p < fim) {
            const char* nl = static_cast<const char*>(std::memchr(p, '\n', size_t(fim - p)));
            const char* fimLinha = nl ? nl : fim;
            const qsizetype n = fimLinha - p - (fimLinha > p && fimLinha[-1] == '\r' ? 1 : 0);
            const QString linha = QString::fromLatin1(p, n);
            total += linha.size();
            ++linhas;
            p = nl ? nl + 1 : fim;
        }
        benchmark::DoNotOptimize(total);
    }
    state.counters["linhas"] = double(linhas);
}
BENCHMARK(LerESepararLinhas)->Name("BM_LerESepararLinhas1M")->ArgName("layout")->Arg(240)->Arg(400)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace retorno_1m
