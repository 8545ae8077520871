/*
 * Turns a collection of titles into a bank remittance file, fills one from a bank's return file,
 * and prints one as a text report. Writing and reading both build a class name from the bank code,
 * look up its factory, ask whether the bank offers the operation and then pass it the work. Return
 * bytes go through LinhasRetorno: a byte order mark gives lines decoded at once, otherwise
 * TLinhasRetorno points into the caller's bytes and cuts them as lines are asked for. Those bytes
 * must therefore outlive the line object. Lines to be written are converted to one Windows-1252
 * byte per UTF-16 unit and saved whole.
 */
#include "boleto/U_Cobranca.h"

#include "boleto/beBancoClasse.h"
#include "platform/core/files.h"
#include "platform/core/variant.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <sys/mman.h>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace korvel {

namespace {

// Windows-1252 between 0x80 and 0x9F; the five bytes it leaves undefined stand for themselves.
const char16_t kAnsi80[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Gives exactly one byte for each UTF-16 unit, which GravarLinhas relies on to size its buffer.
// U+00E9 comes back as 0xE9, U+20AC sits at index 0 of the table and becomes 0x80, and a character
// stored as a surrogate pair becomes two question marks.
char ByteAnsi(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return char(u);
    for (int i = 0; i < 32; ++i)
        if (kAnsi80[i] == u)
            return char(0x80 + i);
    return '?';   // what the code page cannot hold, as the system's conversion writes it
}

QString CodigoBancoNormalizado(const QString& codigo) { return FormatarCampo(codigo, 3, false, QLatin1Char('0')); }

// Marked as never returning because both callers go on to call the factory they have just found to
// be null.
[[noreturn]] void SemProcessamento(const QString& codigo)
{
    throw Exception(
        QStringLiteral("Processamento de arquivos remessa / retorno para o banco %1 não está disponível").arg(codigo));
}

// ---- Report helpers ----------------------------------------------------------------------------

// The amount as a Currency (four decimals); one past a Currency's range, or no number at all,
// is refused instead of converted into garbage.
qint64 DezMilesimos(double valor)
{
    // NaN compares false with everything, so the range test alone would let it through. At the
    // limit the product is about 9223372036854770000, still under the qint64 maximum of
    // 9223372036854775807, with room for the 50 that FormatarValor adds.
    if (!std::isfinite(valor) || std::fabs(valor) > 922337203685477.0)
        throw Exception(QStringLiteral("O valor %1 está fora do intervalo de um valor monetário").arg(valor, 0, 'g', 17));
    return std::llround(valor * 10000.0);
}

// "#,##0.00" with the workstation's separators; halves of a cent away from zero, as the mask rounds.
QString FormatarValor(double valor)
{
    const FormatSettings& fs = DefaultFormatSettings();
    const qint64 v = DezMilesimos(valor);
    const bool negativo = v < 0;
    // Rounding works on the magnitude: adding 50 to a negative amount would pull halves towards
    // zero. For 1234.565, v is 12345650, centavos is 123457, and the text is 1234 and 57 before
    // the thousands separator goes in. For -0.005, a is 50 and centavos is 1, so the result is
    // minus one cent.
    const qint64 a = negativo ? -v : v;
    const qint64 centavos = (a + 50) / 100;
    QString inteiro = QString::number(centavos / 100);
    // Works from the right so that positions still to be visited do not shift. For 1234567 the
    // separator goes in at 4 and then at 1. The test i > 0 keeps a three-digit number from
    // starting with a separator.
    for (int i = int(inteiro.size()) - 3; i > 0; i -= 3)
        inteiro.insert(i, fs.ThousandSeparator);
    const QString r = inteiro + fs.DecimalSeparator + QString::number(centavos % 100).rightJustified(2, QLatin1Char('0'));
    // An amount that rounds to nothing loses its sign: -0.004 gives centavos 0 and prints as zero
    // without a minus.
    return negativo && centavos != 0 ? QLatin1Char('-') + r : r;
}

QString FormatarData(TDateTime data) { return FormatDateTime(DefaultFormatSettings().ShortDateFormat, data); }

// Decides which optional report lines appear. Callers join several fields into one argument to ask
// whether at least one of them has content.
bool Preenchido(const QString& s) { return !beRegras::Trim(s).isEmpty(); }

// Appends the lines of one party to the report. The same person layout serves both sides of the
// title; cedente is null for the payer, which leaves out the last line with the assignor's code.
void LinhasPessoa(QStringList& r, const TbePessoa& p, const TbeCedente* cedente)
{
    switch (p.TipoInscricao) {
    case tiPessoaFisica:
        r << QStringLiteral(" Nome / CPF      : ") + p.Nome + QStringLiteral(" / ")
                + FormatarMascara(QStringLiteral("!###\\.###\\.###\\.###\\-##;0; "), p.NumeroCPFCGC);
        break;
    case tiPessoaJuridica:
        r << QStringLiteral(" Nome / CNPJ     : ") + p.Nome + QStringLiteral(" / ")
                + FormatarMascara(QStringLiteral("!##\\.###\\.###\\/####\\-##;0; "), p.NumeroCPFCGC);
        break;
    default:
        // Other registration types have no known mask, so the number is shown as stored.
        r << QStringLiteral(" Nome / Inscrição: ") + p.Nome + QStringLiteral(" / ") + p.NumeroCPFCGC;
        break;
    }
    const TbeEndereco& e = p.Endereco;
    const QString estado = e.Estado, cep = e.CEP;
    // One filled field is enough to print the whole address line; the empty ones still leave their
    // separators.
    if (Preenchido(e.Rua + e.Numero + e.Complemento + e.Bairro + e.Cidade + estado + cep))
        r << QStringLiteral(" Endereço        : ") + e.Rua + QLatin1Char(' ') + e.Numero + QLatin1Char(' ')
                + e.Complemento + QStringLiteral(" - ") + e.Bairro + QStringLiteral(" - ") + e.Cidade
                + QStringLiteral(" - ") + estado + QStringLiteral(" - ")
                + FormatarMascara(QStringLiteral("#####\\-###;0; "), cep);
    const TbeContaBancaria& c = p.ContaBancaria;
    // The bank code alone decides this line: a branch or account number without it is not printed.
    if (Preenchido(c.Banco.Codigo()))
        r << QStringLiteral(" Banco/Ag./Conta : ") + c.Banco.Codigo() + QLatin1Char('-') + c.Banco.Digito()
                + QStringLiteral(" - ") + c.Banco.Nome() + QStringLiteral(" / ") + beRegras::Trim(c.CodigoAgencia)
                + QStringLiteral(" / ") + beRegras::Trim(c.NumeroConta) + QLatin1Char('-') + beRegras::Trim(c.DigitoConta);
    // The pointer must be tested first, since it is null for the payer.
    if (cedente && Preenchido(cedente->CodigoCedente + cedente->DigitoCodigoCedente))
        r << QStringLiteral(" Código cedente  : ") + beRegras::Trim(cedente->CodigoCedente) + QLatin1Char('-')
                + beRegras::Trim(cedente->DigitoCodigoCedente);
}

// Appends one title to the report: a blank line, the filled fields, both parties, the instructions
// and a closing rule. Dates equal to zero and optional amounts that are not above zero count as
// absent, while ValorDocumento is printed whatever its value.
void BlocoTitulo(QStringList& r, const TbeTitulo& t)
{
    r << QString();
    r << QStringLiteral("Tipo ocorrência  : ") + U_Cobranca::TextoOcorrencia(t.TipoOcorrencia);
    if (Preenchido(t.MotivoRejeicaoComando))
        r << QStringLiteral("Motivo rejeição  : ") + t.MotivoRejeicaoComando;
    if (Preenchido(t.SeuNumero))
        r << QStringLiteral("Seu número       : ") + t.SeuNumero;
    if (Preenchido(t.NossoNumero)) {
        QString nn = QStringLiteral("Nosso número     : ") + t.NossoNumero;
        // The check digit is asked of the title only when the assignor's account is set to print
        // it; otherwise the number stands alone.
        if (t.Cedente->ContaBancaria->ImprimirDigitoBoleto == 1)
            nn += QLatin1Char('-') + t.DigitoNossoNumero();
        r << nn;
    }
    if (Preenchido(t.Carteira))
        r << QStringLiteral("Carteira         : ") + t.Carteira;
    if (Preenchido(t.Remessa->NumeroDocumento))
        r << QStringLiteral("Número documento : ") + t.Remessa->NumeroDocumento;
    if (t.Remessa->DataDocumento != 0)
        r << QStringLiteral("Data documento   : ") + FormatarData(t.Remessa->DataDocumento);
    if (t.DataVencimento != 0)
        r << QStringLiteral("Data vencimento  : ") + FormatarData(t.DataVencimento);
    if (t.Remessa->DataOcorrencia != 0)
        r << QStringLiteral("Data ocorrência  : ") + FormatarData(t.Remessa->DataOcorrencia);
    if (t.DataCredito != 0)
        r << QStringLiteral("Data crédito     : ") + FormatarData(t.DataCredito);
    r << QStringLiteral("Valor documento  : ") + FormatarValor(t.ValorDocumento);
    if (t.ValorDespesaCobranca > 0)
        r << QStringLiteral("Despesa cobrança : ") + FormatarValor(t.ValorDespesaCobranca);
    if (t.Remessa->DataAbatimento != 0)
        r << QStringLiteral("Abatimento até   : ") + FormatarData(t.Remessa->DataAbatimento);
    if (t.ValorAbatimento > 0)
        r << QStringLiteral("Valor abatimento : ") + FormatarValor(t.ValorAbatimento);
    // The date changes how the same amount is labelled: with DataDesconto set it is shown as a
    // value per day after the limit date, without it as a plain discount. Interest below follows
    // the same pattern with DataMoraJuros.
    if (t.ValorDesconto > 0) {
        if (t.Remessa->DataDesconto != 0)
            r << QStringLiteral("Desconto até     : ") + FormatarData(t.Remessa->DataDesconto)
              << QStringLiteral("Vr. desconto/dia : ") + FormatarValor(t.ValorDesconto);
        else
            r << QStringLiteral("Valor desconto   : ") + FormatarValor(t.ValorDesconto);
    }
    if (t.ValorMoraJuros > 0) {
        if (t.Remessa->DataMoraJuros != 0)
            r << QStringLiteral("Juros a partir de: ") + FormatarData(t.Remessa->DataMoraJuros)
              << QStringLiteral("Valor juros/dia  : ") + FormatarValor(t.ValorMoraJuros);
        else
            r << QStringLiteral("Valor mora/juros : ") + FormatarValor(t.ValorMoraJuros);
    }
    if (t.ValorOutrosCreditos > 0)
        r << QStringLiteral("Outros acréscimos: ") + FormatarValor(t.ValorOutrosCreditos);
    if (t.ValorIOF > 0)
        r << QStringLiteral("Valor IOF        : ") + FormatarValor(t.ValorIOF);
    // The credit is worked out only for a title with a credit date. With a document of 1000.00, a
    // charge of 2.50 and interest of 5.25, the sum is 10000000 - 25000 + 52500 = 10027500.
    if (t.DataCredito != 0) {
        // In Currency, so the sum is exact to the fourth decimal; IOF is not part of the credit.
        const qint64 credito = DezMilesimos(t.ValorDocumento) - DezMilesimos(t.ValorDespesaCobranca)
            - DezMilesimos(t.ValorAbatimento) - DezMilesimos(t.ValorDesconto) + DezMilesimos(t.ValorMoraJuros)
            + DezMilesimos(t.ValorOutrosCreditos) - DezMilesimos(t.ValorOutrasDespesas);
        // Back to a double because FormatarValor takes one: 10027500 becomes 1002.75 and is
        // converted and rounded to cents there.
        r << QStringLiteral("Valor do crédito : ") + FormatarValor(double(credito) / 10000.0);
    }
    if (t.Remessa->DataProtesto != 0)
        r << QStringLiteral("Protestar em     : ") + FormatarData(t.Remessa->DataProtesto);
    if (t.Remessa->DataBaixa != 0)
        r << QStringLiteral("Baixar em        : ") + FormatarData(t.Remessa->DataBaixa);
    r << QStringLiteral("CEDENTE");
    LinhasPessoa(r, t.Cedente, &*t.Cedente);
    r << QStringLiteral("SACADO");
    LinhasPessoa(r, t.Sacado, nullptr);
    // All instructions go into a single list entry with line breaks inside it, so the number of
    // entries in the report is not its number of printed lines.
    QString instrucoes;
    for (const QString& l : t.Remessa->Instrucoes)
        instrucoes += l + QStringLiteral("\r\n");
    if (Preenchido(instrucoes))
        r << QStringLiteral("<INSTRUÇÕES>     :") << instrucoes;
    r << QString() << QString(80, QLatin1Char('-'));
}

} // namespace

// Keeps the pointer without copying, so the bytes must stay in place for as long as the lines are
// used. A null pointer becomes an empty text of length zero, because the other methods take a null
// bytes_ to mean that the lines are in lista_.
TLinhasRetorno TLinhasRetorno::DeBytesAnsi(const char* bytes, qsizetype tamanho)
{
    TLinhasRetorno r;
    r.bytes_ = bytes ? bytes : "";
    r.tamanho_ = bytes ? tamanho : 0;
    return r;
}

// How many lines the bytes would hold were every line as long as the first, its break included.
static qsizetype LinhasComoAPrimeira(qsizetype tamanho, qsizetype primeira)
{
    // With a first line of 402 bytes, break included, 40200 bytes give 100 + 1 = 101. The lower
    // bound of 1 prevents a division by zero, and the extra one makes up for the part the division
    // drops.
    return tamanho / std::max<qsizetype>(primeira, 1) + 1;
}

// The first CR or LF at or after `de`, or `fim` when there is none, and whether a byte of 0x80 or
// above comes before it: one pass over the line, sixteen bytes a step where the machine has them.
static qsizetype QuebraDeLinha(const char* b, qsizetype de, qsizetype fim, bool& alto)
{
    qsizetype i = de;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    // Gathers, by OR, the blocks passed without a break; a byte of 0x80 or above leaves its top
    // bit set here, so one test at the end covers them all.
    __m128i altos = _mm_setzero_si128();
    // Only whole blocks inside the range are loaded, so no byte past fim is read; the remainder
    // goes to the byte loop below. The load is the unaligned one because a line can start at any
    // address.
    for (; i + 16 <= fim; i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
        const __m128i quebra = _mm_or_si128(_mm_cmpeq_epi8(v, cr), _mm_cmpeq_epi8(v, lf));
        const unsigned quebras = unsigned(_mm_movemask_epi8(quebra));
        if (quebras) {
            // Keeps the bits of the bytes before the break. With the first break at byte 5, the
            // count of trailing zeros is 5 and the mask is 31, covering bytes 0 to 4; a break at
            // byte 0 gives an empty mask. The count is undefined for zero, so it must stay inside
            // this test.
            const unsigned antes = (1u << unsigned(__builtin_ctz(quebras))) - 1;
            // Bytes after the break belong to the next line and must not mark this one, hence the
            // mask on the current block.
            alto = _mm_movemask_epi8(altos) != 0 || (unsigned(_mm_movemask_epi8(v)) & antes) != 0;
            return i + __builtin_ctz(quebras);
        }
        altos = _mm_or_si128(altos, v);
    }
    alto = _mm_movemask_epi8(altos) != 0;
#endif
    // Handles the last bytes, fewer than sixteen after the block loop, or the whole line where
    // SSE2 is absent. In that second case nothing has assigned alto yet and the loop only adds to
    // it, so the caller must pass it in as false, as Cortar does.
    for (; i < fim; ++i) {
        const unsigned char c = static_cast<unsigned char>(b[i]);
        if (c == '\r' || c == '\n')
            break;
        alto |= c >= 0x80;
    }
    return i;
}

// Cuts forward from proximo_ until line i is known or the bytes end; lines already cut cost only
// the loop test. The starts, ends and high-byte marks grow together and share one index. It does
// not report a missing line, so the caller checks the size. Though const, it changes the object,
// so two threads must not read the same one at once.
void TLinhasRetorno::Cortar(qsizetype i) const
{
    // Stopping at tamanho_ means that a final break adds no empty line: A, CR, LF, B, CR, LF gives
    // two lines. Blank lines in the middle are kept as empty ones, so indexes match the file.
    while (qsizetype(inicios_.size()) <= i && proximo_ < tamanho_) {
        bool alto = false;
        const qsizetype quebra = QuebraDeLinha(bytes_, proximo_, tamanho_, alto);
        inicios_.push_back(proximo_);
        fins_.push_back(quebra);
        altos_.push_back(alto);
        // CR followed by LF is one break, while either alone is also a break. The length test
        // comes first so that neither byte is read past the end.
        const bool crlf = quebra + 1 < tamanho_ && bytes_[quebra] == '\r' && bytes_[quebra + 1] == '\n';
        // A last line without a break ends at tamanho_, and the next start stays there instead of
        // passing it, which ends the loop on later calls.
        proximo_ = quebra == tamanho_ ? tamanho_ : quebra + (crlf ? 2 : 1);
        // After the first line proximo_ equals its length with the break, so it can serve to
        // estimate the whole. Records of equal length then fill the three lists without growing
        // them again.
        if (inicios_.size() == 1) {
            const size_t estimativa = size_t(LinhasComoAPrimeira(tamanho_, proximo_));
            inicios_.reserve(estimativa);
            fins_.reserve(estimativa);
            altos_.reserve(estimativa);
        }
    }
}

qsizetype TLinhasRetorno::size() const
{
    if (!bytes_)
        return lista_.size();
    // An index that is never reached makes Cortar run to the end of the bytes, so asking for the
    // size cuts the whole file. Contem and Estimativa answer with far less work when the exact
    // count is not needed.
    Cortar(std::numeric_limits<qsizetype>::max());
    return qsizetype(inicios_.size());
}

// Cuts no further than line i, so the start of a large file can be checked without walking through
// the rest. A negative index is simply absent.
bool TLinhasRetorno::Contem(qsizetype i) const
{
    if (i < 0)
        return false;
    if (!bytes_)
        return i < lista_.size();
    Cortar(i);
    return i < qsizetype(inicios_.size());
}

qsizetype TLinhasRetorno::Estimativa() const
{
    if (!bytes_)
        return lista_.size();
    // Zero lines or one line are counted exactly. From two on the result is a guess based on the
    // first line and may be too low or too high when lengths differ, so it suits reserving space
    // and not bounding a loop.
    if (!Contem(1))
        return Contem(0) ? 1 : 0;
    return LinhasComoAPrimeira(tamanho_, inicios_[1]);
}

// Line i decoded into the next of the two texts kept for it.
QString& TLinhasRetorno::Decodificar(qsizetype i) const
{
    Cortar(i);
    // Cortar fills the lists together, so an index that exists in inicios_ also exists in fins_
    // and altos_.
    const qsizetype inicio = inicios_.at(size_t(i)), n = fins_[size_t(i)] - inicio;
    const char* b = bytes_ + inicio;
    // A text cut before is reused when its reader has let it go (a copy still held keeps its own), so
    // a walk through the file takes no memory per line.
    QString& linha = cortadas_[proxima_++ & 1];
    // Read as Latin-1 first, which turns each byte into one character. Position j in the bytes is
    // therefore position j in the text, and the loop below can correct characters in place.
    linha = QLatin1StringView(b, n);
    // Lines with no high byte skip the second pass. In the others only 0x80 to 0x9F is replaced:
    // byte 0x80 takes entry 0 of the table, U+20AC, while 0xE9 is already right.
    if (altos_[size_t(i)]) {
        QChar* p = linha.data();
        for (qsizetype j = 0; j < n; ++j) {
            const unsigned char u = static_cast<unsigned char>(b[j]);
            if (u >= 0x80 && u < 0xA0)
                p[j] = QChar(kAnsi80[u - 0x80]);
        }
    }
    return linha;
}

// The returned string holds its own share of the text, so unlike a view from Linha it stays good
// after later lines are decoded.
QString TLinhasRetorno::at(qsizetype i) const
{
    if (!bytes_)
        return lista_.at(i);
    return Decodificar(i);
}

// Gives a view of the line, avoiding a decoded copy where it can. A Latin-1 view points into the
// file's bytes and lasts as long as they do. A decoded one points into one of the two kept texts,
// which at() uses as well: it survives one further decoding, and the second one overwrites it.
TVistaLinha TLinhasRetorno::Linha(qsizetype i) const
{
    if (!bytes_)
        return QStringView(lista_.at(i));
    Cortar(i);
    const qsizetype inicio = inicios_.at(size_t(i)), n = fins_[size_t(i)] - inicio;
    const char* b = bytes_ + inicio;
    // Only 0x80 to 0x9F read otherwise in the ANSI code page than in Latin-1.
    bool latin1 = true;
    // The scan runs only when the line has a high byte and stops at the first that Latin-1 would
    // misread. A line with 0xE9 still gets the direct view; one with 0x96 has to be decoded.
    if (altos_[size_t(i)])
        for (qsizetype j = 0; j < n && latin1; ++j) {
            const unsigned char u = static_cast<unsigned char>(b[j]);
            latin1 = u < 0x80 || u >= 0xA0;
        }
    if (latin1)
        return QLatin1StringView(b, n);
    return QStringView(Decodificar(i));
}

// ---- TbeCobranca -------------------------------------------------------------------------------

TbeCobranca::TbeCobranca(QObject* AOwner) : QObject(AOwner), titulos_(std::make_unique<TbeTituloList>()) {}

TbeCobranca::~TbeCobranca() = default;

// Takes ownership of the list. Passing the list already held must do nothing, since resetting to
// the same pointer would delete it while keeping it. Null is replaced by an empty list, so the
// other methods can use titulos_ without a test.
void TbeCobranca::SetTitulos(TbeTituloList* ATitulos)
{
    if (ATitulos != titulos_.get())
        titulos_.reset(ATitulos ? ATitulos : new TbeTituloList);
}

// Lets the bank class fill a list of lines and writes them to NomeArquivo only if it reports
// success; its answer is the result. No titles, no class for the bank or an operation not offered
// raises an exception before anything is written.
bool TbeCobranca::GerarRemessa()
{
    if (titulos_->Count() == 0)
        throw Exception(QStringLiteral("Não há títulos para gerar arquivo remessa. A coleção de títulos está vazia"));
    QStringList remessa;
    // A collection filled from a return file still carries tmRetorno, so it is switched here; a
    // test remittance keeps its own type.
    if (TipoMovimento != tmRemessa && TipoMovimento != tmRemessaTeste)
        TipoMovimento = tmRemessa;
    // The first title chooses the bank; its writer checks every title against its own code.
    const QString codigo = CodigoBancoNormalizado(titulos_->GetItem(0)->Cedente->ContaBancaria->Banco.Codigo());
    const TbeFabricaBanco fabrica = ProcurarClasseBanco(QStringLiteral("TbeBanco") + codigo);
    if (!fabrica)
        SemProcessamento(codigo);
    const std::unique_ptr<TbeBancoClasse> banco = fabrica();
    // A class can exist for the bank and still offer only one of the two directions, so finding it
    // is not enough.
    if (!banco->OfereceOperacao(QStringLiteral("GerarRemessa")))
        throw Exception(QStringLiteral("A geração de arquivo remessa para o banco %1 não está disponível").arg(codigo));
    const bool completo = banco->GerarRemessa(this, remessa);
    if (completo)
        U_Cobranca::GravarLinhas(NomeArquivo, remessa);
    return completo;
}

// Checks the header, picks the layout and bank from it, and lets the bank class fill a temporary
// collection. The result is the bank class's answer, or false for a file of fewer than three
// lines; the other obstacles raise exceptions.
bool TbeCobranca::LerRetorno()
{
    // The file is read into a collection of its own and taken over only when the reading ends without
    // failure, so a bad file leaves this collection exactly as it was.
    if (!QFileInfo(NomeArquivo).isFile())
        throw Exception(QStringLiteral("O arquivo %1 não foi localizado").arg(NomeArquivo));
    QFile arquivo(NomeArquivo);
    if (!arquivo.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(NomeArquivo, arquivo.errorString()));
    // Mapped, not copied: the readers cut each line from the file's bytes as they reach it, and the
    // map lives until the reading ends.
    QByteArray copia;
    // An empty file is not mapped, and a map that fails gives null; both fall back to reading the
    // bytes into copia.
    uchar* mapa = arquivo.size() > 0 ? arquivo.map(0, arquivo.size()) : nullptr;
    if (!mapa)
        copia = arquivo.readAll();
#ifdef MADV_POPULATE_READ
    // Every page of the file mapped at once rather than faulted in as the readers reach it; a system
    // that cannot leaves them to be faulted in.
    else
        madvise(mapa, size_t(arquivo.size()), MADV_POPULATE_READ);
#endif
    // The lines may point into the map or into copia, so arquivo and copia are declared before
    // them and are destroyed after them. Closing the file any earlier would take the map away.
    const TLinhasRetorno retorno = mapa ? U_Cobranca::LinhasRetorno(reinterpret_cast<const char*>(mapa), arquivo.size())
                                        : U_Cobranca::LinhasRetorno(copia.constData(), copia.size());
    // Asking for index 2 cuts just three lines. With fewer, the titles are emptied and the other
    // fields keep their values; this outcome is a false result and not an exception.
    if (!retorno.Contem(2)) {
        titulos_->Clear();
        return false;
    }

    // Starts from the current file name, number and date, so whatever the bank class leaves unset
    // comes back unchanged when the fields are copied at the end.
    TbeCobranca leitura;
    leitura.NomeArquivo = NomeArquivo;
    leitura.NumeroArquivo = NumeroArquivo;
    leitura.DataArquivo = DataArquivo;
    const QString cabecalho = retorno.first();
    QString codigo;
    // The header's length in characters selects the layout. Positions count from zero: at(142) is
    // column 143, where CNAB240 marks the direction of the file with 2 for a return. In the 400
    // layout mid(76, 3) takes columns 77 to 79.
    if (cabecalho.size() == 240) {
        leitura.LayoutArquivo = laCNAB240;
        if (cabecalho.at(142) != QLatin1Char('2'))
            throw Exception(NomeArquivo + QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240"));
        codigo = cabecalho.left(3);
    } else if (cabecalho.size() == 400) {
        leitura.LayoutArquivo = laCNAB400;
        if (!cabecalho.startsWith(QLatin1String("02RETORNO01COBRANCA")))
            throw Exception(NomeArquivo + QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB400"));
        codigo = cabecalho.mid(76, 3);
    } else {
        throw Exception(NomeArquivo
                        + QStringLiteral(" não é um arquivo de retorno de cobrança com layout CNAB240 ou CNAB400"));
    }
    leitura.TipoMovimento = tmRetorno;
    // The code as the header has it: a file of bank "04 " finds no class rather than bank 004's.
    const TbeFabricaBanco fabrica = ProcurarClasseBanco(QStringLiteral("TbeBanco") + codigo);
    if (!fabrica)
        SemProcessamento(codigo);
    const std::unique_ptr<TbeBancoClasse> banco = fabrica();
    if (!banco->OfereceOperacao(QStringLiteral("LerRetorno")))
        throw Exception(QStringLiteral("O processamento de arquivo retorno do banco %1 não está disponível").arg(codigo));
    const bool lido = banco->LerRetorno(&leitura, retorno);

    // Reached only if the bank class did not throw. The titles are taken over even when lido is
    // false, and the previous ones go to leitura, which destroys them on leaving.
    titulos_.swap(leitura.titulos_);
    LayoutArquivo = leitura.LayoutArquivo;
    TipoMovimento = leitura.TipoMovimento;
    DataArquivo = leitura.DataArquivo;
    NumeroArquivo = leitura.NumeroArquivo;
    return lido;
}

// Builds the report in memory without changing the collection: the file's data between two rules,
// then one block per title in list order.
QStringList TbeCobranca::GerarRelatorio() const
{
    QStringList r;
    r << QString(80, QLatin1Char('=')) << QString();
    r << QStringLiteral("Nome do arquivo  : ") + NomeArquivo;
    r << QStringLiteral("Número do arquivo: ") + QString::number(NumeroArquivo);
    r << QStringLiteral("Data do arquivo  : ") + DateTimeToStr(DataArquivo);
    switch (LayoutArquivo) {
    case laCNAB240: r << QStringLiteral("Layout do arquivo: CNAB240"); break;
    case laCNAB400: r << QStringLiteral("Layout do arquivo: CNAB400"); break;
    default: r << QStringLiteral("Layout do arquivo: Outro"); break;
    }
    switch (TipoMovimento) {
    case tmRemessa: r << QStringLiteral("Tipo de movimento: Remessa"); break;
    case tmRetorno: r << QStringLiteral("Tipo de movimento: Retorno"); break;
    case tmRemessaTeste: r << QStringLiteral("Tipo de movimento: Remessa - Teste"); break;
    case tmRetornoTeste: r << QStringLiteral("Tipo de movimento: Retorno - Teste"); break;
    default: r << QStringLiteral("Tipo de movimento: Outro"); break;
    }
    r << QString() << QString(80, QLatin1Char('='));
    for (int i = 0; i < titulos_->Count(); ++i)
        BlocoTitulo(r, *titulos_->GetItem(i));
    return r;
}

// ---- Files -------------------------------------------------------------------------------------

namespace U_Cobranca {

// Writes each line followed by CR and LF, the last one included, in Windows-1252.
void GravarLinhas(const QString& nomeArquivo, const QStringList& linhas)
{
    QByteArray bytes;
    qsizetype total = 0;
    // One byte per UTF-16 unit plus two for the break: a 240-character record takes 242. The
    // buffer is sized once and out runs through it unchecked, so this sum must stay in step with
    // what the loops below write.
    for (const QString& l : linhas)
        total += l.size() + 2;
    bytes.resize(total);
    char* out = bytes.data();
    for (const QString& l : linhas) {
        const char16_t* p = reinterpret_cast<const char16_t*>(l.constData());
        const qsizetype n = l.size();
        qsizetype k = 0;
        // The records are ASCII: four characters at a time while they are, one by one from the first
        // that is not.
        for (; k + 4 <= n; k += 4) {
            std::uint64_t quatro;
            std::memcpy(&quatro, p + k, sizeof quatro);
            // Four 16-bit units are tested together; the mask is the same for each, so byte order
            // does not matter. A unit below 0x80, such as 0x0041, leaves zero, while 0x00E9 leaves
            // 0x0080 and ends the fast loop before anything of that group is written.
            if (quatro & 0xFF80FF80FF80FF80ull)
                break;
            out[0] = char(p[k]);
            out[1] = char(p[k + 1]);
            out[2] = char(p[k + 2]);
            out[3] = char(p[k + 3]);
            out += 4;
        }
        // Takes the last one to three characters, or everything from the first group holding a
        // non-ASCII one; the fast loop is not resumed within the line.
        for (; k < n; ++k)
            *out++ = ByteAnsi(QChar(p[k]));
        *out++ = '\r';
        *out++ = '\n';
    }
    // The bank's program takes the remittance from its folder: whole under its name, or not at all.
    QString causa;
    if (!korvel::WriteFileWhole(nomeArquivo, bytes, causa))
        throw Exception(QStringLiteral("Cannot create file \"%1\". %2").arg(nomeArquivo, causa));
}

namespace {

// Cuts decoded text by the same rules as Cortar, so line numbers do not depend on the file's
// encoding: CR LF is one break, CR or LF alone is one too, and a final break adds no empty line.
QStringList DividirLinhas(const QString& texto)
{
    QStringList linhas;
    const qsizetype n = texto.size();
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        linhas << texto.mid(inicio, i - inicio);
        // Steps over the LF of a pair; otherwise it would count as a second break and add an empty
        // line.
        if (c == QLatin1Char('\r') && i + 1 < n && texto.at(i + 1) == QLatin1Char('\n'))
            ++i;
        inicio = i + 1;
    }
    if (inicio < n)
        linhas << texto.mid(inicio);
    return linhas;
}

} // namespace

// Chooses the decoding by the byte order mark. Marked text is decoded whole into strings and no
// longer needs the bytes; unmarked text is taken as ANSI and keeps pointing at them, so the caller
// must hold them.
TLinhasRetorno LinhasRetorno(const char* bytes, qsizetype tamanho)
{
    const QByteArrayView b(bytes, tamanho);
    // The mark is cut off before decoding so that the header's length and columns count from its
    // first real character, as LerRetorno expects. The same goes for the two-byte UTF-16 marks
    // below.
    if (b.startsWith("\xEF\xBB\xBF"))
        return DividirLinhas(QString::fromUtf8(b.sliced(3)));
    if (b.startsWith("\xFF\xFE") || b.startsWith("\xFE\xFF")) {
        QStringDecoder utf16(b.startsWith("\xFF\xFE") ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
        return DividirLinhas(utf16.decode(b.sliced(2)));
    }
    return TLinhasRetorno::DeBytesAnsi(bytes, tamanho);
}

// Copies every line into a string, so the result stays valid after the bytes are gone, at the cost
// of holding the whole file decoded.
QStringList LerLinhas(const char* bytes, qsizetype tamanho)
{
    const TLinhasRetorno linhas = LinhasRetorno(bytes, tamanho);
    QStringList r;
    // This call to size() cuts the whole file, so the reservation is exact and the size() calls in
    // the loop have nothing left to cut.
    r.reserve(linhas.size());
    for (qsizetype i = 0; i < linhas.size(); ++i)
        r << linhas.at(i);
    return r;
}

QStringList LerLinhas(const QByteArray& bytes) { return LerLinhas(bytes.constData(), bytes.size()); }

// Text for the report's occurrence line. A new value of the type needs its own case here: without
// one it falls to the default and is reported as unidentified, which differs from the two texts
// for other remittance and return occurrences.
QString TextoOcorrencia(TTipoOcorrencia tipo)
{
    switch (tipo) {
    case toRemessaRegistrar: return QStringLiteral("Registrar o título no banco");
    case toRemessaBaixar: return QStringLiteral("Baixar o título no banco");
    case toRemessaDebitarEmConta: return QStringLiteral("Debitar em conta");
    case toRemessaConcederAbatimento: return QStringLiteral("Conceder abatimento");
    case toRemessaCancelarAbatimento: return QStringLiteral("Cancelar abatimento");
    case toRemessaConcederDesconto: return QStringLiteral("Conceder desconto");
    case toRemessaCancelarDesconto: return QStringLiteral("Cancelar desconto");
    case toRemessaAlterarVencimento: return QStringLiteral("Alterar vencimento");
    case toRemessaProtestar: return QStringLiteral("Protestar o título");
    case toRemessaCancelarInstrucaoProtesto: return QStringLiteral("Cancelar instrução de protesto");
    case toRemessaDispensarJuros: return QStringLiteral("Dispensar juros");
    case toRemessaAlterarNomeEnderecoSacado: return QStringLiteral("Alterar nome e endereço do sacado");
    case toRemessaOutrasOcorrencias: return QStringLiteral("Outras ocorrências de remessa");
    case toRetornoRegistroConfirmado: return QStringLiteral("Registro do título foi confirmado");
    case toRetornoRegistroRecusado: return QStringLiteral("Registro do título foi recusado");
    case toRetornoComandoRecusado: return QStringLiteral("Comando recusado");
    case toRetornoLiquidado: return QStringLiteral("O título foi liquidado");
    case toRetornoBaixado: return QStringLiteral("O título foi baixado");
    case toRetornoRecebimentoInstrucaoBaixar: return QStringLiteral("Recebimento de instrução para baixar título");
    case toRetornoBaixaOuLiquidacaoEstornada: return QStringLiteral("Baixa / liquidação estornada");
    case toRetornoTituloEmSer: return QStringLiteral("Título em ser");
    case toRetornoRecebimentoInstrucaoConcederAbatimento:
        return QStringLiteral("Recebimento de instrução para conceder abatimento");
    case toRetornoAbatimentoConcedido: return QStringLiteral("Abatimento concedido");
    case toRetornoRecebimentoInstrucaoCancelarAbatimento:
        return QStringLiteral("Recebimento de instrução para cancelar abatimento");
    case toRetornoAbatimentoCancelado: return QStringLiteral("Abatimento cancelado");
    case toRetornoRecebimentoInstrucaoConcederDesconto:
        return QStringLiteral("Recebimento de instrução para conceder desconto");
    case toRetornoDescontoConcedido: return QStringLiteral("Desconto concedido");
    case toRetornoRecebimentoInstrucaoCancelarDesconto:
        return QStringLiteral("Recebimento de instrução para cancelar desconto");
    case toRetornoDescontoCancelado: return QStringLiteral("Desconto cancelado");
    case toRetornoRecebimentoInstrucaoAlterarDados: return QStringLiteral("Recebimento de instrução para alterar dados");
    case toRetornoDadosAlterados: return QStringLiteral("Dados alterados");
    case toRetornoRecebimentoInstrucaoAlterarVencimento:
        return QStringLiteral("Recebimento de instrução para alterar vencimento");
    case toRetornoVencimentoAlterado: return QStringLiteral("Vencimento alterado");
    case toRetornoRecebimentoInstrucaoProtestar: return QStringLiteral("Recebimento de instrução para protestar título");
    case toRetornoProtestado: return QStringLiteral("Título protestado");
    case toRetornoRecebimentoInstrucaoSustarProtesto:
        return QStringLiteral("Recebimento de instrução para sustar protesto");
    case toRetornoProtestoSustado: return QStringLiteral("Protesto sustado");
    case toRetornoDebitoEmConta: return QStringLiteral("Debitado em conta");
    case toRetornoRecebimentoInstrucaoAlterarNomeSacado:
        return QStringLiteral("Recebimento de instrução para alterar nome do sacado");
    case toRetornoNomeSacadoAlterado: return QStringLiteral("Nome do sacado alterado");
    case toRetornoRecebimentoInstrucaoAlterarEnderecoSacado:
        return QStringLiteral("Recebimento instrução para alterar endereço do sacado");
    case toRetornoEnderecoSacadoAlterado: return QStringLiteral("Endereço do sacado alterado");
    case toRetornoEncaminhadoACartorio: return QStringLiteral("Título encaminhado para cartório");
    case toRetornoRetiradoDeCartorio: return QStringLiteral("Título retirado do cartório");
    case toRetornoRecebimentoInstrucaoDispensarJuros:
        return QStringLiteral("Recebimento de instrucão para dispensar juros");
    case toRetornoJurosDispensados: return QStringLiteral("Juros dispensados");
    case toRetornoManutencaoTituloVencido: return QStringLiteral("Manutenção de título vencido");
    case toRetornoRecebimentoInstrucaoAlterarTipoCobranca:
        return QStringLiteral("Recebimento de instrução para alterar tipo de cobrança");
    case toRetornoTipoCobrancaAlterado: return QStringLiteral("Tipo de cobrança alterado");
    case toRetornoDespesasProtesto: return QStringLiteral("Despesas com protesto");
    case toRetornoDespesasSustacaoProtesto: return QStringLiteral("Despesas com sustação de protesto");
    case toRetornoProtestoOuSustacaoEstornado: return QStringLiteral("Protesto ou sustação estornado");
    case toRetornoDebitoTarifas: return QStringLiteral("Débito de tarifas");
    case toRetornoOutrasOcorrencias: return QStringLiteral("Outra ocorrência de retorno");
    default: return QStringLiteral("Outra ocorrência não identificada");
    }
}

} // namespace U_Cobranca
} // namespace korvel
