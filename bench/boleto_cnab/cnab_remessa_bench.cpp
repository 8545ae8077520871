// Writing a remittance file: CNAB 400 (bank 341) of 10k and 100k titles and CNAB 240 (bank 104) of
// 10k and the 49,999 its one batch holds,
// from the collection's titles to the file on disk, as the collection's GerarRemessa does it.
// The titles are built once per size; what is timed is the formatting of every record and the write.
#include "boleto/U_Cobranca.h"
#include "boleto/beBancoClasse.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

using namespace korvel;

namespace remessa_bench {

void PreencherTitulo(TbeTitulo& t, const QString& banco, int n)
{
    TbeCedente& c = t.Cedente;
    c.ContaBancaria->Banco.SetCodigo(banco);
    c.TipoInscricao = tiPessoaJuridica;
    c.NumeroCPFCGC = "12345678000190";
    c.Nome = "Frigorífico Boa Carne Ltda";
    c.CodigoCedente = "123456";
    c.DigitoCodigoCedente = "7";
    c.ContaBancaria->CodigoAgencia = "0057";
    c.ContaBancaria->DigitoAgencia = "5";
    c.ContaBancaria->NumeroConta = "12345";
    c.ContaBancaria->DigitoConta = "8";
    t.SeuNumero = QStringLiteral("NF%1").arg(1000 + n);
    t.NossoNumero = QString::number(2000 + n);
    t.Remessa->NumeroDocumento = QStringLiteral("DOC%1").arg(n);
    t.Carteira = banco == "104" ? "14" : "109";
    t.EspecieDocumento = edDuplicataMercantil;
    t.Remessa->AceiteDocumento = n % 2 ? adSim : adNao;
    t.Remessa->DataDocumento = EncodeDate(2025, 3, 1);
    t.DataVencimento = EncodeDate(2025, 3, 10) + n % 60;
    t.ValorDocumento = 1234.56 + n % 1000;
    t.ValorMoraJuros = 0.41;
    TbePessoa& s = t.Sacado;
    s.TipoInscricao = tiPessoaFisica;
    s.NumeroCPFCGC = "12345678909";
    s.Nome = QStringLiteral("José da Conceição %1").arg(n);
    s.Endereco->Rua = "Rua das Flores";
    s.Endereco->Numero = "120";
    s.Endereco->Complemento = "Sala 3";
    s.Endereco->Bairro = "Centro";
    s.Endereco->CEP = "88015";
    s.Endereco->Cidade = "Florianópolis";
    s.Endereco->Estado = "SC";
}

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
        PreencherTitulo(t, banco, i);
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

BENCHMARK(Cnab400)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
// One batch of CNAB 240 numbers at most 49,999 titles.
BENCHMARK(Cnab240)->Arg(10000)->Arg(49999)->Unit(benchmark::kMillisecond);

} // namespace remessa_bench
