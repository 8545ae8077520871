/*
 * Writes CNAB 240 remittance files for Caixa (bank 104) from a list of titles, and fills that list
 * again from the bank's return file. GerarRemessa emits a file header, one batch header, segments
 * P and Q for each title and two trailers; each record is built by its own helper, which chains
 * fields from column 1 to column 240. LerRetorno checks the first two lines and then walks the
 * rest, joining each segment T with the U directly after it, if there is one. Problems are
 * reported by exceptions. Record columns count from 1 with both ends included, while indexes into
 * lines count from 0.
 */
#include "boleto/cnab/beCnab240Caixa.h"

#include "boleto/U_Cobranca.h"
#include "boleto/beBancoClasse.h"
#include "boleto/beCodigoBarra.h"
#include "boleto/cnab/beCnabRegistro.h"

#include <cmath>

namespace korvel::beCnab240Caixa {

using beCnab::TLeitor;
using beCnab::TRegistro;
using beCnab::RecusarNumeracao;

namespace {

// Opens every record written, and is also the value that titles and the header of a return file
// are compared with.
const QString kCodigo = QStringLiteral("104");
const QString kNome = QStringLiteral("Caixa Econ. Federal");
// Number of the single batch, repeated in its header, segments and trailer. In the same columns
// the file header carries 0000 and the file trailer 9999.
const QString kLote = QStringLiteral("0001");

// Throws unless the title's beneficiary account is held at bank 104. It runs for every title,
// since the list itself does not guarantee a single bank and each record is stamped with kCodigo
// whatever the title says.
void ExigirBanco(const TbeTitulo& t)
{
    if (FormatarCampo(t.Cedente->ContaBancaria->Banco.Codigo(), 3, false, QLatin1Char('0')) != kCodigo)
        throw Exception(QStringLiteral("O título (Nosso Número: %1) não pertence ao banco %2 (%3)")
                            .arg(t.NossoNumero, kCodigo, kNome));
}

// Being noreturn, this lets the default branch of Movimento end without a return value.
[[noreturn]] void OcorrenciaInvalida(const TbeTitulo& t)
{
    throw Exception(QStringLiteral("Ocorrência inválida em remessa - Nosso número: %1 / Seu número: %2")
                        .arg(t.NossoNumero, t.SeuNumero));
}

// Movement code for columns 16 and 17, the same in both segments of a title. An occurrence without
// a code here stops the whole remittance instead of going out under a general code. Waiving
// interest and changing the payer's name or address share code 31.
QString Movimento(const TbeTitulo& t)
{
    switch (t.TipoOcorrencia) {
    case toRemessaRegistrar: return QStringLiteral("01");
    case toRemessaBaixar: return QStringLiteral("02");
    case toRemessaConcederAbatimento: return QStringLiteral("04");
    case toRemessaCancelarAbatimento: return QStringLiteral("05");
    case toRemessaAlterarVencimento: return QStringLiteral("06");
    case toRemessaConcederDesconto: return QStringLiteral("07");
    case toRemessaCancelarDesconto: return QStringLiteral("08");
    case toRemessaProtestar: return QStringLiteral("09");
    case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("10");
    case toRemessaDispensarJuros:
    case toRemessaAlterarNomeEnderecoSacado: return QStringLiteral("31");
    default: OcorrenciaInvalida(t);
    }
}

// Issue code (position 61) and distribution code (62).
QString Emissao(const TbeTitulo& t)
{
    // There is no default branch: a value outside the four enumerators falls through to the throw
    // below. Each result is two one-digit codes side by side, so "41" puts 4 in column 61 and 1 in
    // column 62.
    switch (t.Remessa->EmissaoBoleto) {
    case ebBancoEmite: return QStringLiteral("11");
    case ebClienteEmite: return QStringLiteral("22");
    case ebBancoReemite: return QStringLiteral("41");
    case ebBancoNaoReemite: return QStringLiteral("52");
    }
    throw Exception(QStringLiteral("Identificação inválida de emissão de boleto em remessa - Nosso número: %1 / Seu "
                                   "número: %2")
                        .arg(t.NossoNumero, t.SeuNumero));
}

// Document kind for columns 107 and 108 of segment P. Unlike Movimento, a kind without its own
// entry is accepted and goes out as 99.
QString Especie(TEspecieDocumento e)
{
    switch (e) {
    case edCheque: return QStringLiteral("01");
    case edDuplicataMercantil: return QStringLiteral("02");
    case edDuplicataMercantialIndicacao: return QStringLiteral("03");
    case edDuplicataServico: return QStringLiteral("04");
    case edDuplicataServicoIndicacao: return QStringLiteral("05");
    case edDuplicataRural: return QStringLiteral("06");
    case edLetraCambio: return QStringLiteral("07");
    case edNotaCreditoComercial: return QStringLiteral("08");
    case edNotaCreditoExportacao: return QStringLiteral("09");
    case edNotaCreditoIndustrial: return QStringLiteral("10");
    case edNotaCreditoRural: return QStringLiteral("11");
    case edNotaPromissoria: return QStringLiteral("12");
    case edNotaPromissoriaRural: return QStringLiteral("13");
    case edTriplicataMercantil: return QStringLiteral("14");
    case edTriplicataServico: return QStringLiteral("15");
    case edNotaSeguro: return QStringLiteral("16");
    case edRecibo: return QStringLiteral("17");
    case edFatura: return QStringLiteral("18");
    case edNotaDebito: return QStringLiteral("19");
    case edApoliceSeguro: return QStringLiteral("20");
    case edMensalidadeEscolar: return QStringLiteral("21");
    case edParcelaConsorcio: return QStringLiteral("22");
    default: return QStringLiteral("99");
    }
}

// Maps the movement code in columns 16 and 17 of a return T segment to an occurrence. Some codes
// merge, 6 and 17 both meaning settled, so the original number cannot be recovered from the
// result. An unlisted code gives toRetornoOutrasOcorrencias, so the title is still read.
TTipoOcorrencia OcorrenciaRetorno(int codigo)
{
    switch (codigo) {
    case 2: return toRetornoRegistroConfirmado;
    case 3: case 30: return toRetornoRegistroRecusado;
    case 6: case 17: return toRetornoLiquidado;
    case 9: return toRetornoBaixado;
    case 12: return toRetornoRecebimentoInstrucaoConcederAbatimento;
    case 13: return toRetornoRecebimentoInstrucaoCancelarAbatimento;
    case 14: return toRetornoRecebimentoInstrucaoAlterarVencimento;
    case 19: return toRetornoRecebimentoInstrucaoProtestar;
    case 20: return toRetornoRecebimentoInstrucaoSustarProtesto;
    case 23: return toRetornoEncaminhadoACartorio;
    case 24: return toRetornoRetiradoDeCartorio;
    case 25: return toRetornoProtestado;
    case 26: return toRetornoComandoRecusado;
    case 27: return toRetornoRecebimentoInstrucaoAlterarDados;
    case 28: return toRetornoDebitoTarifas;
    case 36: return toRetornoRecebimentoInstrucaoConcederDesconto;
    case 37: return toRetornoRecebimentoInstrucaoCancelarDesconto;
    case 43: return toRetornoProtestoOuSustacaoEstornado;
    case 44: return toRetornoBaixaOuLiquidacaoEstornada;
    case 45: return toRetornoDadosAlterados;
    default: return toRetornoOutrasOcorrencias;
    }
}

// Used by both header records. Segment Q passes its own set of codes for the payer, with 9 instead
// of 3 as the third, so the two calls are not interchangeable.
QString InscricaoCabecalho(TTipoInscricao tipo) { return beCnab::CodigoInscricao(tipo, "1", "2", "3"); }

// Modulo 11 of the agency (5) followed by the account (12), weights 2 to 9 from the right.
QString DigitoAgenciaConta(const TbeContaBancaria& c)
{
    // The fixed widths matter because weights are counted from the right. Twelve account digits
    // use weights 2 to 9 and then 2 to 5, so the agency's last digit takes weight 6; a shorter,
    // unpadded account would shift every agency weight and change the digit.
    return Modulo11(FormatarCampo(c.CodigoAgencia, 5, false, QLatin1Char('0'))
                        + FormatarCampo(c.NumeroConta, 12, false, QLatin1Char('0')),
                    9, false);
}

// Whole days from the first date to the second: the difference in milliseconds, truncated.
qint64 DiasEntre(TDateTime de, TDateTime ate)
{
    // Rounding to whole milliseconds comes first, so that a floating-point difference a hair under
    // 5 days still counts as 5 and not 4. A real part of a day is then dropped: 5.75 days gives 5.
    // The absolute value hides the order of the dates, so callers compare them beforehand.
    const qint64 ms = std::llround(std::fabs(ate - de) * 86400000.0);
    return ms / 86400000;
}

} // namespace

// The file has one batch, whose records are numbered in five digits, two per title: a file of more
// titles is refused whole, with the message of its first record past the numbering.
constexpr int kMaximoTitulos = 49999;

namespace {

// The file's header record.
QString CabecalhoArquivo(const TbeCobranca& cob, const TbeCedente& ced, const TbeContaBancaria& cp, const QString& dv)
{
    // The fields must follow one another without gaps or overlaps up to column 240; widening one
    // means moving all those after it. The second constructor argument is the record's line number
    // in the file, here 1.
    return TRegistro(240, 1)
           .Literal(1, 3, kCodigo)
           .Literal(4, 7, QStringLiteral("0000"))
           .Literal(8, 8, QStringLiteral("0"))
           .Brancos(9, 17)
           .Literal(18, 18, InscricaoCabecalho(ced.TipoInscricao))
           .Num(19, 32, QStringLiteral("Cedente->NumeroCPFCGC"), ced.NumeroCPFCGC)
           .Num(33, 48, QStringLiteral("Cedente->CodigoCedente"), ced.CodigoCedente)
           .Brancos(49, 52)
           .Num(53, 57, QStringLiteral("CodigoAgencia"), cp.CodigoAgencia)
           .Num(58, 58, QStringLiteral("DigitoAgencia"), cp.DigitoAgencia)
           .Num(59, 70, QStringLiteral("NumeroConta"), cp.NumeroConta)
           .Num(71, 71, QStringLiteral("DigitoConta"), cp.DigitoConta)
           .Literal(72, 72, dv)
           .Alfa(73, 102, ced.Nome)
           .Alfa(103, 132, QStringLiteral("CAIXA ECONOMICA FEDERAL"))
           .Brancos(133, 142)
           .Literal(143, 143, QStringLiteral("1"))
           .Data(144, 151, cob.DataArquivo)
           .Hora(152, 157, cob.DataArquivo)
           .Num(158, 163, QStringLiteral("NumeroArquivo"), cob.NumeroArquivo)
           .Literal(164, 166, QStringLiteral("030"))
           .Zeros(167, 171)
           .Brancos(172, 191)
           .Alfa(192, 211, cob.TipoMovimento == tmRemessaTeste ? QStringLiteral("REMESSA-TESTE") : QString())
           .Brancos(212, 240)
           .Texto();
}

// The batch's header record.
QString CabecalhoLote(const TbeCobranca& cob, const TbeCedente& ced, const TbeContaBancaria& cp, const QString& dv)
{
    // Repeats the beneficiary data of the file header, but its tax number takes 15 columns instead
    // of 14. Everything from there to the name therefore sits one column further right than in
    // CabecalhoArquivo, and the two layouts cannot share their column numbers.
    return TRegistro(240, 2)
           .Literal(1, 3, kCodigo)
           .Literal(4, 7, kLote)
           .Literal(8, 8, QStringLiteral("1"))
           .Literal(9, 9, QStringLiteral("R"))
           .Literal(10, 11, QStringLiteral("01"))
           .Literal(12, 13, QStringLiteral("00"))
           .Literal(14, 16, QStringLiteral("020"))
           .Brancos(17, 17)
           .Literal(18, 18, InscricaoCabecalho(ced.TipoInscricao))
           .Num(19, 33, QStringLiteral("Cedente->NumeroCPFCGC"), ced.NumeroCPFCGC)
           .Num(34, 49, QStringLiteral("Cedente->CodigoCedente"), ced.CodigoCedente)
           .Brancos(50, 53)
           .Num(54, 58, QStringLiteral("CodigoAgencia"), cp.CodigoAgencia)
           .Num(59, 59, QStringLiteral("DigitoAgencia"), cp.DigitoAgencia)
           .Num(60, 71, QStringLiteral("NumeroConta"), cp.NumeroConta)
           .Num(72, 72, QStringLiteral("DigitoConta"), cp.DigitoConta)
           .Literal(73, 73, dv)
           .Alfa(74, 103, ced.Nome)
           .Brancos(104, 183)
           .Num(184, 191, QStringLiteral("NumeroArquivo"), cob.NumeroArquivo)
           .Data(192, 199, cob.DataArquivo)
           .Brancos(200, 240)
           .Texto();
}

// Segment P of the i-th title: the title, its interest, discount, protest and write-off.
QString SegmentoP(const TbeTitulo& t, int i, int linha, const QString& movimento, const QString& emissao)
{
    // The account comes from this title's own beneficiary, whereas the two header records describe
    // the first title's.
    const TbeContaBancaria& c = t.Cedente->ContaBancaria;
    const bool juros = t.ValorMoraJuros > 0;
    const bool desconto = t.ValorDesconto > 0;
    // A date of 0 means that none was set. Protest, like the write-off below, is asked for only
    // when its date lies after the due date, which also keeps the absolute value in DiasEntre from
    // turning an earlier date into a positive count.
    const bool protesto = t.Remessa->DataProtesto != 0 && t.DataVencimento < t.Remessa->DataProtesto;
    const bool baixa = t.Remessa->DataBaixa != 0 && t.DataVencimento < t.Remessa->DataBaixa;
    TRegistro p(240, linha);
    p.Literal(1, 3, kCodigo)
        .Literal(4, 7, kLote)
        .Literal(8, 8, QStringLiteral("3"))
        .Num(9, 13, QStringLiteral("registro do lote"), 2 * i + 1)
        .Literal(14, 14, QStringLiteral("P"))
        .Brancos(15, 15)
        .Literal(16, 17, movimento)
        .Num(18, 22, QStringLiteral("CodigoAgencia"), c.CodigoAgencia)
        .Num(23, 23, QStringLiteral("DigitoAgencia"), c.DigitoAgencia)
        .Num(24, 35, QStringLiteral("NumeroConta"), c.NumeroConta)
        .Num(36, 36, QStringLiteral("DigitoConta"), c.DigitoConta)
        .Literal(37, 37, DigitoAgenciaConta(c))
        .Brancos(38, 46)
        .Num(47, 57, QStringLiteral("NossoNumero"), t.NossoNumero)
        .Literal(58, 60, QStringLiteral("111"))
        .Literal(61, 62, emissao)
        .Num(63, 73, QStringLiteral("SeuNumero"), t.SeuNumero)
        .Brancos(74, 77)
        .Data(78, 85, t.DataVencimento)
        .Valor(86, 100, QStringLiteral("ValorDocumento"), t.ValorDocumento)
        .Zeros(101, 105)
        .Brancos(106, 106)
        .Literal(107, 108, Especie(t.EspecieDocumento))
        .Literal(109, 109, t.Remessa->AceiteDocumento == adSim ? QStringLiteral("A") : QStringLiteral("N"))
        .Data(110, 117, t.Remessa->DataDocumento);
    // Both branches fill the same columns, 118 to 141, so the record stays continuous whichever
    // one runs. Without interest the date and amount are zeros under code 4.
    if (juros)
        p.Literal(118, 118, QStringLiteral("1"))
            .Data(119, 126, t.Remessa->DataMoraJuros)
            .Valor(127, 141, QStringLiteral("ValorMoraJuros"), t.ValorMoraJuros);
    else
        p.Literal(118, 118, QStringLiteral("4")).Zeros(119, 126).Zeros(127, 141);
    // Same pattern for columns 142 to 165, but here the code for no discount is 0. A zero or
    // negative discount counts as none.
    if (desconto)
        p.Literal(142, 142, QStringLiteral("1"))
            .Data(143, 150, t.Remessa->DataDesconto)
            .Valor(151, 165, QStringLiteral("ValorDesconto"), t.ValorDesconto);
    else
        p.Literal(142, 142, QStringLiteral("0")).Zeros(143, 150).Zeros(151, 165);
    // SeuNumero appears a second time here, as text in 25 columns; in columns 63 to 73 it went
    // through a numeric field.
    p.Valor(166, 180, QStringLiteral("ValorIOF"), t.ValorIOF)
        .Valor(181, 195, QStringLiteral("ValorAbatimento"), t.ValorAbatimento)
        .Alfa(196, 220, t.SeuNumero);
    // The file carries a number of days after the due date, not the protest date itself: due on 10
    // March with protest on 15 March gives 5. The count has two columns.
    if (protesto)
        p.Literal(221, 221, QStringLiteral("1"))
            .Num(222, 223, QStringLiteral("dias para protesto"),
                 DiasEntre(t.DataVencimento, t.Remessa->DataProtesto));
    else
        p.Literal(221, 221, QStringLiteral("3")).Literal(222, 223, QStringLiteral("00"));
    // Counted from the due date as for protest, but with three columns for the days and 2 as the
    // code when no write-off is requested.
    if (baixa)
        p.Literal(224, 224, QStringLiteral("1"))
            .Num(225, 227, QStringLiteral("dias para baixa"), DiasEntre(t.DataVencimento, t.Remessa->DataBaixa));
    else
        p.Literal(224, 224, QStringLiteral("2")).Literal(225, 227, QStringLiteral("000"));
    p.Literal(228, 229, QStringLiteral("09")).Brancos(230, 240);
    return p.Texto();
}

// Segment Q of the i-th title: its payer.
QString SegmentoQ(const TbeTitulo& t, int i, int linha, const QString& movimento)
{
    // Q follows its title's P and carries the next batch number: title i has 2i + 1 in P and 2i +
    // 2 here, so the first title uses 1 and 2 and the second 3 and 4.
    const TbePessoa& s = t.Sacado;
    return TRegistro(240, linha)
           .Literal(1, 3, kCodigo)
           .Literal(4, 7, kLote)
           .Literal(8, 8, QStringLiteral("3"))
           .Num(9, 13, QStringLiteral("registro do lote"), 2 * i + 2)
           .Literal(14, 14, QStringLiteral("Q"))
           .Brancos(15, 15)
           .Literal(16, 17, movimento)
           .Literal(18, 18, beCnab::CodigoInscricao(s.TipoInscricao, "1", "2", "9"))
           .Num(19, 33, QStringLiteral("Sacado->NumeroCPFCGC"), s.NumeroCPFCGC)
           .Alfa(34, 73, s.Nome)
           .Alfa(74, 113, beCnab::EnderecoSacado(s))
           .Alfa(114, 128, s.Endereco->Bairro)
           .EsquerdaZeros(129, 136, s.Endereco->CEP)
           .Alfa(137, 151, s.Endereco->Cidade)
           .DireitaBrancos(152, 153, s.Endereco->Estado)
           .Literal(154, 154, QStringLiteral("0"))
           .Zeros(155, 169)
           .Brancos(170, 240)
           .Texto();
}

// The batch's trailer record, after the n titles' segments.
QString RodapeLote(int linha, int n)
{
    // The batch count takes in its own header and trailer as well as two segments per title: 3
    // titles give 2 * 3 + 2 = 8 records.
    return TRegistro(240, linha)
           .Literal(1, 3, kCodigo)
           .Literal(4, 7, kLote)
           .Literal(8, 8, QStringLiteral("5"))
           .Brancos(9, 17)
           .Num(18, 23, QStringLiteral("registros do lote"), 2 * n + 2)
           .Zeros(24, 29)
           .Zeros(30, 46)
           .Brancos(47, 69)
           .Zeros(70, 75)
           .Zeros(76, 92)
           .Brancos(93, 240)
           .Texto();
}

// The file's trailer record.
QString RodapeArquivo(int linha, int n)
{
    // Counts every line of the file, adding the file header and this trailer to the batch's
    // records: 3 titles give 2 * 3 + 4 = 10.
    return TRegistro(240, linha)
           .Literal(1, 3, kCodigo)
           .Literal(4, 7, QStringLiteral("9999"))
           .Literal(8, 8, QStringLiteral("9"))
           .Brancos(9, 17)
           .Num(18, 23, QStringLiteral("lotes"), 1)
           .Num(24, 29, QStringLiteral("registros do arquivo"), 2 * n + 4)
           .Brancos(30, 240)
           .Texto();
}

} // namespace

// Replaces whatever Remessa held with the complete file, one record per entry. It returns true or
// throws; lines are appended as titles are processed, so after an exception the list must not be
// used as a file.
bool GerarRemessa(TbeCobranca* ACobranca, QStringList& Remessa)
{
    Remessa.clear();
    const TbeTituloList& titulos = ACobranca->Titulos();
    if (titulos.Count() == 0)
        throw Exception(QStringLiteral("Não há títulos para gerar remessa"));
    if (titulos.Count() > kMaximoTitulos)
        RecusarNumeracao(240, 2 * kMaximoTitulos + 4, 9, 13, QStringLiteral("registro do lote"), 2 * kMaximoTitulos + 2);
    // Index 0 exists because an empty list was refused above. Its bank is checked before the
    // headers, since both are made from this title's beneficiary and account.
    const TbeTitulo& primeiro = *titulos.GetItem(0);
    ExigirBanco(primeiro);
    const TbeCedente& ced = primeiro.Cedente;
    const TbeContaBancaria& cp = ced.ContaBancaria;
    const QString dvPrimeiro = DigitoAgenciaConta(cp);

    Remessa << CabecalhoArquivo(*ACobranca, ced, cp, dvPrimeiro);
    Remessa << CabecalhoLote(*ACobranca, ced, cp, dvPrimeiro);

    for (int i = 0; i < titulos.Count(); ++i) {
        const TbeTitulo& t = *titulos.GetItem(i);
        ExigirBanco(t);
        // Both codes are worked out before either segment is added, so an invalid occurrence or
        // issue type never leaves a P without its Q.
        const QString movimento = Movimento(t);
        const QString emissao = Emissao(t);
        const int linha = Remessa.size() + 1;
        Remessa << SegmentoP(t, i, linha, movimento, emissao);
        Remessa << SegmentoQ(t, i, linha + 1, movimento);
    }

    const int n = titulos.Count();
    Remessa << RodapeLote(Remessa.size() + 1, n);
    Remessa << RodapeArquivo(Remessa.size() + 1, n);
    return true;
}

// Rebuilds the title list from a return file. The list is emptied before anything is checked, so
// titles from an earlier reading are gone even when the file is refused. It returns true or
// throws.
bool LerRetorno(TbeCobranca* ACobranca, const TLinhasRetorno& Retorno)
{
    TbeTituloList& titulos = ACobranca->Titulos();
    titulos.Clear();
    if (Retorno.isEmpty())
        throw Exception(QStringLiteral("O retorno está vazio. Não há dados para processar"));
    const QString primeira = Retorno.first();
    // The length is settled before any column is read. The layout is marked laOutro ahead of the
    // throw, so the caller can still see it after catching the exception.
    if (primeira.size() != 240) {
        ACobranca->LayoutArquivo = laOutro;
        throw Exception(QStringLiteral("Tamanho de registro diferente de 240 bytes. Tamanho = %1 bytes")
                            .arg(primeira.size()));
    }
    ACobranca->LayoutArquivo = laCNAB240;
    const TLeitor h(primeira, 1);
    // Column 143 tells the direction of the file: CabecalhoArquivo writes 1 there for a
    // remittance, and a return must have 2.
    if (h.Caractere(143) != QLatin1Char('2'))
        throw Exception(ACobranca->NomeArquivo
                        + QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240"));
    if (h.Texto(1, 3) != kCodigo)
        throw Exception(QStringLiteral("Este não é um retorno de cobrança do banco %1 - %2").arg(kCodigo, kNome));
    if (h.Caractere(8) != QLatin1Char('0'))
        throw Exception(QStringLiteral(
            "Este não é um registro HEADER válido para arquivo de retorno de cobrança com layout CNAB240"));

    // The beneficiary of the file header, held once by every title.
    TParte<TbeCedente> cedente;
    TbeCedente& ced = *cedente;
    // Column 1 to 3 was already found equal to this code, so the constant is used instead of
    // reading it again.
    ced.ContaBancaria->Banco.SetCodigo(kCodigo);
    ced.TipoInscricao = beCnab::InscricaoLida(h.Vista(18, 18), "1", "2");
    ced.NumeroCPFCGC = h.Texto(19, 32);
    ced.CodigoCedente = h.Texto(33, 48);
    ced.ContaBancaria->CodigoAgencia = h.Texto(53, 57);
    ced.ContaBancaria->DigitoAgencia = h.Texto(58, 58);
    ced.ContaBancaria->NumeroConta = h.Texto(59, 70);
    ced.ContaBancaria->DigitoConta = h.Texto(71, 71);
    ced.Nome = h.Aparado(73, 102);

    const QString lote = Retorno.value(1);
    // Index 8 is column 9: T followed by 01 in columns 10 and 11, where a remittance has R and 01.
    // Taking mid of a short line is harmless, so this can run before the length check, and a line
    // that is too short to hold the mark gets this message.
    if (lote.mid(8, 3) != QLatin1String("T01"))
        throw Exception(QStringLiteral("Este não é um lote de retorno de cobrança"));
    beCnab::ExigirTamanho(lote.size(), 2, 240);
    const TLeitor l(lote, 2);
    ACobranca->NumeroArquivo = l.Inteiro(184, 191, true);
    ACobranca->DataArquivo = l.Data(192, 199);

    // Up to the line before the batch trailer. A T takes the U that follows it; any other line there
    // (another segment, a lone U) is passed over, so the walk always moves on.
    const auto antesDoFim = [&Retorno](int i) { return Retorno.Contem(i + 2); };
    beCnab::TTextoRepetido motivo;
    beCnab::TDataRepetida vencimento, credito;
    // A title normally takes two lines, T and U, so half the estimated line count is enough room:
    // about 502 for 500 titles in 1004 lines.
    titulos.SetCapacity(int(Retorno.Estimativa() / 2));
    // Index 2 is the third line, the first one after the file and batch headers. The two last
    // lines, the trailers, are kept out by antesDoFim: in a file of six lines the walk covers
    // indexes 2 and 3.
    int i = 2;
    while (antesDoFim(i)) {
        const TVistaLinha linha = Retorno.Linha(i);
        // The size test must come first, because index 13, the segment letter in column 14, may
        // not exist on a short line. Only lines recognized as T are held to 240 columns; others
        // are skipped whatever their length.
        if (linha.size() < 14 || linha.at(13) != QLatin1Char('T')) {
            ++i;
            continue;
        }
        beCnab::ExigirTamanho(linha.size(), i + 1, 240);
        // A fresh title each time, so a T without its U takes nothing from the previous pair.
        titulos.Acrescentar([&](TbeTitulo& t) {
            t.Cedente = cedente;
            const TLeitor r(linha, i + 1);
            t.TipoOcorrencia = OcorrenciaRetorno(r.Inteiro(16, 17));
            t.NossoNumero = r.Vista(47, 56);
            t.SeuNumero = r.Vista(59, 69);
            t.DataVencimento = vencimento(r, 74, 81);
            t.ValorDocumento = r.Valor(82, 96);
            t.Sacado.TipoInscricao = beCnab::InscricaoLida(r.Vista(133, 133), "1", "2");
            t.Sacado.NumeroCPFCGC = r.Vista(134, 148);
            t.Sacado.Nome = r.Vista(149, 188, true);
            t.ValorDespesaCobranca = r.Valor(199, 213);
            t.MotivoRejeicaoComando = motivo(r.Vista(214, 223));
            // i is captured by reference, so this moves the outer loop past the T. From a T at
            // index 2 the loop resumes at 4 if a U was taken, or at 3 if not, where that line is
            // examined afresh and may itself be a T.
            ++i;
            // Asked again because i has moved: the T may have been the last line before the
            // trailers.
            if (antesDoFim(i)) {
                const TVistaLinha u = Retorno.Linha(i);
                // The U supplies only charges, deductions and the credit date. Without it those
                // fields stay as the new title had them, and the title is kept all the same.
                if (u.size() >= 14 && u.at(13) == QLatin1Char('U')) {
                    beCnab::ExigirTamanho(u.size(), i + 1, 240);
                    const TLeitor s(u, i + 1);
                    t.ValorMoraJuros = s.Valor(18, 32);
                    t.ValorDesconto = s.Valor(33, 47);
                    t.ValorAbatimento = s.Valor(48, 62);
                    t.ValorIOF = s.Valor(63, 77);
                    t.ValorOutrasDespesas = s.Valor(108, 122, true);
                    t.ValorOutrosCreditos = s.Valor(123, 137, true);
                    t.DataCredito = credito(s, 146, 153);
                    ++i;
                }
            }
        });
    }
    return true;
}

} // namespace korvel::beCnab240Caixa
