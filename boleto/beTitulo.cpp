/*
 * Formats text for bank files, copies titles and their parties, composes bar codes and keeps
 * titles in a list that owns them. The field functions trim, upper-case and pad a text to a width;
 * a bank code goes through them before it names the class that ExecutarOperacao looks up, creates
 * for one call and drops. Title calculations take the bank from the cedente's account and hand the
 * title itself to that class. The list builds its own titles in blocks, reuses freed places
 * through a chain starting at livre_, and deletes the titles it adopted.
 */
#include "boleto/beTitulo.h"

#include "boleto/beBancoClasse.h"
#include "boleto/beCodigoBarra.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/variant.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <sys/mman.h>

namespace korvel {

// ---- Field formatting -------------------------------------------------------------------------

static bool Alfanumerico(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

// One character in, one out, so a field keeps its width. The accented letters listed are upper
// case only, which is why the caller upper-cases first: "ã" arrives as "Ã" and leaves as "A". What
// is in neither list becomes a blank.
static QChar CaractereDeArquivo(QChar c)
{
    static const QString pontuacao = QStringLiteral("`~'\"!@#$%^&*()_-+=|/\\{}[]:;,.<>");
    if (c == QLatin1Char(' ') || Alfanumerico(c) || pontuacao.contains(c))
        return c;
    static const struct { const char16_t* de; char16_t para; } trocas[] = {
        {u"ÀÁÂÃÄ", u'A'}, {u"Ç", u'C'}, {u"ÈÉÊË", u'E'}, {u"ÌÍÎÏ", u'I'},
        {u"Ñ", u'N'}, {u"ÒÓÔÕÖ", u'O'}, {u"ÙÚÛÜ", u'U'},
    };
    for (const auto& t : trocas)
        for (const char16_t* p = t.de; *p; ++p)
            if (c.unicode() == *p)
                return QChar(t.para);
    return QLatin1Char(' ');
}

namespace {

// The file's character of each ASCII one: letters upper-cased; digits, the blank and the punctuation
// kept; anything else (a control inside the text) a blank.
struct TabelaAscii {
    char16_t c[128];
    constexpr TabelaAscii() : c{}
    {
        const char* pontuacao = "`~'\"!@#$%^&*()_-+=|/\\{}[]:;,.<>";
        for (int i = 0; i < 128; ++i) {
            bool mantem = i == ' ' || (i >= '0' && i <= '9') || (i >= 'A' && i <= 'Z');
            for (const char* p = pontuacao; *p; ++p)
                mantem = mantem || *p == i;
            c[i] = (i >= 'a' && i <= 'z') ? char16_t(i - 'a' + 'A') : mantem ? char16_t(i) : u' ';
        }
    }
};
// Built at compile time, so formatting an ASCII character costs one array read.
constexpr TabelaAscii kAscii;

inline QChar CaractereFormatado(QChar c)
{
    const char16_t u = c.unicode();
    return u < 128 ? QChar(kAscii.c[u]) : CaractereDeArquivo(c.toUpper());
}

} // namespace

namespace {

// The text's range once the controls and blanks at either end are gone; upper-casing neither makes
// nor removes one, so they are trimmed from the text as given.
inline void Aparar(const QString& texto, qsizetype& i, qsizetype& j)
{
    const QChar* p = texto.constData();
    i = 0;
    j = texto.size();
    // A text of nothing but blanks ends with i equal to j, an empty range, and the second loop
    // then stops at once.
    while (i < j && p[i].unicode() <= ' ')
        ++i;
    while (j > i && p[j - 1].unicode() <= ' ')
        --j;
}

} // namespace

// Writes exactly largura characters, so out must have room for them. " ab1 " in a width of 5,
// right-aligned and filled with '0', trims to 3 characters, lacks 2 and gives "00AB1".
QChar* EscreverCampo(QChar* out, const QString& texto, int largura, bool alinharEsquerda, QChar preenchimento)
{
    // Only a letter or digit may fill a field; any other fill character, '*' for one, turns into a
    // blank.
    char16_t enche = Alfanumerico(preenchimento) ? preenchimento.unicode() : u' ';
    if (enche >= u'a' && enche <= u'z')
        enche = char16_t(enche - u'a' + u'A');
    qsizetype i, j;
    Aparar(texto, i, j);
    qsizetype quantos = j - i;
    // The cut falls on the side away from the alignment: "12345" in 3 positions leaves "345" when
    // right-aligned and "123" when left-aligned.
    if (quantos > largura) {
        if (!alinharEsquerda)
            i = j - largura;
        quantos = largura;
    }
    const qsizetype faltam = largura - quantos;
    if (!alinharEsquerda)
        out = std::fill_n(out, faltam, QChar(enche));
    const QChar* p = texto.constData() + i;
    for (qsizetype k = 0; k < quantos; ++k)
        *out++ = CaractereFormatado(p[k]);
    if (alinharEsquerda)
        out = std::fill_n(out, faltam, QChar(enche));
    return out;
}

qsizetype DigitosSignificativos(const QString& texto)
{
    // The text as the file writes it, without the blanks at its ends and the zeros in front.
    qsizetype i, j;
    Aparar(texto, i, j);
    const QChar* p = texto.constData();
    // Aparar removes only controls and plain blanks. A character the file would write as a blank,
    // such as "§", has to go too, and before the zeros, or it would shield them: "§00120" counts
    // 3, and "000" counts 0.
    while (i < j && CaractereFormatado(p[i]) == QLatin1Char(' '))
        ++i;
    while (j > i && CaractereFormatado(p[j - 1]) == QLatin1Char(' '))
        --j;
    while (i < j && CaractereFormatado(p[i]) == QLatin1Char('0'))
        ++i;
    return j - i;
}

void AcrescentarCampo(QString& destino, const QString& texto, int largura, bool alinharEsquerda, QChar preenchimento)
{
    // A negative width asks for the text's own length once trimmed, so nothing is cut or filled.
    if (largura < 0) {
        qsizetype i, j;
        Aparar(texto, i, j);
        largura = int(j - i);
    }
    const qsizetype antes = destino.size();
    // The new positions hold no meaningful characters until EscreverCampo, which writes all of
    // them.
    destino.resize(antes + largura);
    EscreverCampo(destino.data() + antes, texto, largura, alinharEsquerda, preenchimento);
}

QString FormatarCampo(const QString& texto, int largura, bool alinharEsquerda, QChar preenchimento)
{
    QString r;
    AcrescentarCampo(r, texto, largura, alinharEsquerda, preenchimento);
    return r;
}

// Parses the mask into placeholders and literals, fits the value to the number of placeholders,
// then merges the two. With "!000\.000\.000\-00;0; " there are 11 placeholders, and "12345678901"
// gives "123.456.789-01"; the ten digits "1234567890" get a blank in front and give "
// 12.345.678-90".
QString FormatarMascara(const QString& mascara, const QString& valor)
{
    // Mask ; save-literals flag ; blank character. Only the value's characters fill placeholders.
    const QStringList partes = mascara.split(QLatin1Char(';'));
    const QString m = partes.value(0);
    // A missing or empty third part means '_' as the blank; a missing second part means the value
    // carries no literals.
    const QChar branco = partes.size() > 2 && !partes.at(2).isEmpty() ? partes.at(2).at(0) : QLatin1Char('_');
    const bool salvaLiterais = partes.size() > 1 && partes.at(1) != QLatin1String("0");

    struct Item { bool marcador; QChar c; };
    std::vector<Item> itens;
    bool semBrancosIniciais = false;
    for (int i = 0; i < m.size(); ++i) {
        const QChar c = m.at(i);
        if (c == QLatin1Char('!')) { semBrancosIniciais = true; continue; }
        if (c == QLatin1Char('>') || c == QLatin1Char('<')) continue;
        // The escaped character is a literal even when it is a placeholder letter. A backslash
        // that ends the mask has nothing to escape and falls through to be a literal itself.
        if (c == QLatin1Char('\\') && i + 1 < m.size()) { itens.push_back({false, m.at(++i)}); continue; }
        static const QString marcadores = QStringLiteral("LlAaCc09#");
        itens.push_back({marcadores.contains(c), c});
    }
    int lugares = 0;
    for (const auto& it : itens)
        lugares += it.marcador ? 1 : 0;

    QString v = valor;
    if (salvaLiterais) {   // the value carries the literals too: keep only what fills placeholders
        QString s;
        // Value and mask advance together, so the value's characters standing under literals are
        // dropped: "12-3" under "00\-0;1" leaves "123".
        for (size_t i = 0, k = 0; i < itens.size() && k < size_t(v.size()); ++i, ++k)
            if (itens[i].marcador)
                s += v.at(qsizetype(k));
        v = s;
    }
    // "!" fills the mask from the right: a short value gets blanks in front, a long one loses its
    // leading characters (a CNPJ written with 15 digits keeps its last 14).
    if (v.size() < lugares)
        v = semBrancosIniciais ? QString(lugares - v.size(), branco) + v : v + QString(lugares - v.size(), branco);
    else if (v.size() > lugares)
        v = semBrancosIniciais ? v.right(lugares) : v.left(lugares);
    QString r;
    int k = 0;
    // The value now has exactly as many characters as there are placeholders, so k cannot run past
    // its end.
    for (const auto& it : itens)
        r += it.marcador ? v.at(k++) : it.c;
    return r;
}

// ---- Clock the rules read ----------------------------------------------------------------------

static std::function<QDate()>& Relogio()
{
    // Empty until DefinirRelogioBoleto stores a clock, and DataAtualBoleto then uses the system
    // date. No lock guards it, so it must not be replaced while another thread reads the date.
    static std::function<QDate()> relogio;
    return relogio;
}

QDate DataAtualBoleto() { return Relogio() ? Relogio()() : QDate::currentDate(); }
void DefinirRelogioBoleto(std::function<QDate()> relogio) { Relogio() = std::move(relogio); }

// ---- Dispatch of bank operations ---------------------------------------------------------------

namespace {

// Bank codes become three characters, cut from the left: "1" gives "001", "1234" gives "234" and
// an empty code gives "000", which SetCodigo takes as no bank.
QString CodigoNormalizado(const QString& codigo) { return FormatarCampo(codigo, 3, false, QLatin1Char('0')); }

// Finds the class of the bank, creates an instance for this one call and runs the operation on it.
template <class Chamada>
auto ExecutarOperacao(const QString& codigoBanco, const QString& operacao, const char16_t* semClasse,
                      const char16_t* semOperacao, Chamada chamada)
{
    // The normalized code completes the class name, as in TbeBanco001, and fills %1 in either
    // message, so both messages must contain that marker.
    const QString codigo = CodigoNormalizado(codigoBanco);
    const TbeFabricaBanco fabrica = ProcurarClasseBanco(QStringLiteral("TbeBanco") + codigo);
    if (!fabrica)
        throw Exception(QString::fromUtf16(semClasse).arg(codigo));
    const std::unique_ptr<TbeBancoClasse> banco = fabrica();
    // Asked before the call, so a bank without the operation gets the caller's message instead of
    // a run of the method.
    if (!banco->OfereceOperacao(operacao))
        throw Exception(QString::fromUtf16(semOperacao).arg(codigo));
    // The bank object dies on return. The plain auto return type makes the result a value, but a
    // pointer or view into the object would be left dangling.
    return chamada(*banco);
}

const char16_t kSemBoletos[] = u"Os boletos para o banco %1 não estão disponíveis";

} // namespace

// ---- TbeBanco ----------------------------------------------------------------------------------

void TbeBanco::SetCodigo(const QString& valor)
{
    const QString v = CodigoNormalizado(valor);
    if (v == QLatin1String("000"))
        codigo_.clear();
    else if (v != codigo_)
        codigo_ = v;
}

QString TbeBanco::Digito() const
{
    // With no code there is nothing to compute from; the empty digit is returned without calling
    // Modulo11.
    if (codigo_.isEmpty())
        return QString();
    return Modulo11(codigo_, 9, false);
}

// Throws when the bank has no class or does not offer its name, so callers showing a name must be
// ready for an exception. An empty code is looked up as 000.
QString TbeBanco::Nome() const
{
    return ExecutarOperacao(codigo_, QStringLiteral("GetNomeBanco"), u"O banco %1 não está disponível",
                            u"O nome do banco %1 não está disponível",
                            [](const TbeBancoClasse& b) { return b.GetNomeBanco(); });
}

void TbeBanco::Assign(const TbeBanco& ABanco) { SetCodigo(ABanco.Codigo()); }

// ---- Parties -----------------------------------------------------------------------------------

void TbeContaBancaria::Assign(const TbeContaBancaria& a)
{
    // The correspondent account, CIP, responsibility and the two display flags stay the target's.
    Banco.Assign(a.Banco);
    CodigoAgencia = a.CodigoAgencia;
    DigitoAgencia = a.DigitoAgencia;
    PostoAgencia = a.PostoAgencia;
    NumeroConta = a.NumeroConta;
    DigitoConta = a.DigitoConta;
    NomeCliente = a.NomeCliente;
    TipoConta = a.TipoConta;
    UsoBanco = a.UsoBanco;
    TipoContrato = a.TipoContrato;
    NumeroContrato = a.NumeroContrato;
    DigitoContrato = a.DigitoContrato;
}

void TbeEndereco::Assign(const TbeEndereco& a)
{
    Rua = a.Rua;
    Numero = a.Numero;
    Complemento = a.Complemento;
    Bairro = a.Bairro;
    Cidade = a.Cidade;
    Estado = a.Estado;
    CEP = a.CEP;
    EMail = a.EMail;
}

void TbePessoa::Assign(const TbePessoa& a)
{
    TipoInscricao = a.TipoInscricao;
    NumeroCPFCGC = a.NumeroCPFCGC;
    Nome = a.Nome;
    // These three go through TParte::Assign, which shares the source's values when the result
    // equals them. The account may differ, since its own Assign keeps some of the target's values,
    // and then the target gets a separate copy.
    Adicionais.Assign(a.Adicionais);
    Endereco.Assign(a.Endereco);
    ContaBancaria.Assign(a.ContaBancaria);
}

// IdentificacaoEmpresa and CodigoEmpresaBanco stay the target's. If they differ from the source's,
// the two titles cannot share one cedente after the copy.
void TbeCedente::Assign(const TbeCedente& a)
{
    TbePessoa::Assign(a);
    CodigoConvenio = a.CodigoConvenio;
    CodigoCedente = a.CodigoCedente;
    DigitoCodigoCedente = a.DigitoCodigoCedente;
    LinhaDigitavelRecibPagador = a.LinhaDigitavelRecibPagador;
    Cedente7posicoes = a.Cedente7posicoes;
}

// ---- TbeTitulo ---------------------------------------------------------------------------------

TbeTitulo::TbeTitulo() = default;
TbeTitulo::~TbeTitulo() = default;

void TbeDadosRemessa::Assign(const TbeDadosRemessa& a)
{
    OcorrenciaOriginal = a.OcorrenciaOriginal;
    LocalPagamento = a.LocalPagamento;
    SacadoAvalista.Assign(a.SacadoAvalista);
    NumeroDocumento = a.NumeroDocumento;
    AceiteDocumento = a.AceiteDocumento;
    ImprimeComprovanteEntrega = a.ImprimeComprovanteEntrega;
    ImprimeFichaRegistro = a.ImprimeFichaRegistro;
    DataProcessamento = a.DataProcessamento;
    DataDocumento = a.DataDocumento;
    DataOcorrencia = a.DataOcorrencia;
    DataAbatimento = a.DataAbatimento;
    DataDesconto = a.DataDesconto;
    DataMoraJuros = a.DataMoraJuros;
    DataProtesto = a.DataProtesto;
    DataBaixa = a.DataBaixa;
    DescontoAbatimento = a.DescontoAbatimento;
    ValorCobrado = a.ValorCobrado;
    Instrucoes = a.Instrucoes;
    EmissaoBoleto = a.EmissaoBoleto;
    Parcela = a.Parcela;
    TipoIdentificadorBoleto = a.TipoIdentificadorBoleto;
    CobrancaRegistrada = a.CobrancaRegistrada;
    GeraObsevacaoPadraoVariaveis = a.GeraObsevacaoPadraoVariaveis;
}

void TbeTitulo::Assign(const TbeTitulo& a)
{
    TipoOcorrencia = a.TipoOcorrencia;
    MotivoRejeicaoComando = a.MotivoRejeicaoComando;
    Cedente.Assign(a.Cedente);
    Sacado.Assign(a.Sacado);
    SeuNumero = a.SeuNumero;
    NossoNumero = a.NossoNumero;
    Carteira = a.Carteira;
    EspecieDocumento = a.EspecieDocumento;
    DataVencimento = a.DataVencimento;
    DataCredito = a.DataCredito;
    ValorDocumento = a.ValorDocumento;
    ValorDespesaCobranca = a.ValorDespesaCobranca;
    ValorAbatimento = a.ValorAbatimento;
    ValorDesconto = a.ValorDesconto;
    ValorMoraJuros = a.ValorMoraJuros;
    ValorIOF = a.ValorIOF;
    ValorOutrasDespesas = a.ValorOutrasDespesas;
    ValorOutrosCreditos = a.ValorOutrosCreditos;
    // When neither title ever changed its Remessa, both hold a null pointer and nothing is
    // allocated here.
    Remessa.Assign(a.Remessa);
}

QString TbeTitulo::CalcularDigitoNossoNumero() const
{
    // In this const method Cedente-> reads the shared values; from a non-const method the same
    // expression gives the title its own copy of a shared cedente.
    return ExecutarOperacao(Cedente->ContaBancaria->Banco.Codigo(), QStringLiteral("CalcularDigitoNossoNumero"),
                            kSemBoletos,
                            u"O cálculo do dígito do nosso número para o banco %1 não está disponível",
                            [this](const TbeBancoClasse& b) { return b.CalcularDigitoNossoNumero(*this); });
}

// The amount in whole cents as the currency type holds it (four decimals), rounded half away from zero.
static qint64 ValorEmCentavos(double valor)
{
    // Rounding in two steps hides the binary error of the double. 1.005 is stored slightly below
    // itself and times 100 would round to 100; here it becomes 10050, then 10100 / 100 = 101
    // cents. The sign test makes -1.005 give -101.
    const qint64 dezMilesimos = std::llrint(valor * 10000.0);
    return (dezMilesimos + (dezMilesimos >= 0 ? 50 : -50)) / 100;
}

// The amount and the free field are checked before Remessa is touched, so a title refused by
// either check keeps the ChaveASBACE it had.
std::unique_ptr<TbeCobCodBar> TbeTitulo::CodigoBarra()
{
    auto codigoBarra = std::make_unique<TbeCobCodBar>();
    const QString banco = CodigoNormalizado(Cedente->ContaBancaria->Banco.Codigo());
    const QString fator = FormatarCampo(CalcularFatorVencimento(DataVencimento), 4, false, QLatin1Char('0'));
    const qint64 centavos = ValorEmCentavos(ValorDocumento);
    // Ten digits of cents: a larger or negative amount has no place in the bar code.
    if (centavos < 0 || centavos > 9999999999LL)
        throw Exception(QStringLiteral("Valor do documento %1 fora do limite do código de barras do banco %2 "
                                       "(de 0,00 a 99.999.999,99)")
                            .arg(FloatToStr(ValorDocumento), banco));
    // The range check above guarantees at most ten digits, so padding alone fixes the width:
    // 123.45 gives "0000012345".
    const QString valor = QString::number(centavos).rightJustified(10, QLatin1Char('0'));
    const QString campoLivre = ExecutarOperacao(
        banco, QStringLiteral("GetCampoLivreCodigoBarra"), kSemBoletos,
        u"A geração de código de barras para títulos do banco %1 não está disponível",
        [this](const TbeBancoClasse& b) { return b.GetCampoLivreCodigoBarra(*this); });
    // The other parts have fixed widths, so a free field of another size would change the length
    // of the whole code.
    if (campoLivre.size() != 25)
        throw Exception(QStringLiteral("O campo livre do código de barras do banco %1 tem %2 posições em vez de 25")
                            .arg(banco).arg(campoLivre.size()));
    // 3 digits of bank, the 9, 4 of factor, 10 of amount and 25 of free field: 43 characters, over
    // which the check digit is computed before it takes its own place.
    const QString juntos = banco + QLatin1Char('9') + fator + valor + campoLivre;
    // Only bank 021 has the key; a title that has none keeps reading the empty default.
    if (banco == QLatin1String("021") || !std::as_const(Remessa)->ChaveASBACE.isEmpty())
        Remessa->ChaveASBACE = banco == QLatin1String("021") ? campoLivre : QString();
    // A result of 0 is written as 1, so the bar code never shows 0 as its check digit.
    QString dv = Modulo11(juntos, 9, false);
    if (dv == QLatin1String("0"))
        dv = QStringLiteral("1");
    // The digit goes in fifth, after the bank and the 9, which brings the code to 44 positions.
    codigoBarra->Codigo = juntos.left(4) + dv + juntos.mid(4);
    return codigoBarra;
}

void TbeTitulo::FormatarBoleto(QString& AAgenciaCodigoCedente, QString& ANossoNumero, QString& ACarteira,
                               QString& AEspecieDocumento, QString& AUsoBanco) const
{
    const TbeFabricaBanco fabrica =
        ProcurarClasseBanco(QStringLiteral("TbeBanco") + CodigoNormalizado(Cedente->ContaBancaria->Banco.Codigo()));
    // Not sent through ExecutarOperacao, which would throw: here a bank without a class, or
    // without this operation, is an ordinary case and the five texts keep the caller's values.
    if (!fabrica)
        return;
    const std::unique_ptr<TbeBancoClasse> banco = fabrica();
    if (banco->OfereceOperacao(QStringLiteral("FormatarBoleto")))
        banco->FormatarBoleto(*this, AAgenciaCodigoCedente, ANossoNumero, ACarteira, AEspecieDocumento, AUsoBanco);
}

// Adds the three texts as numbers, so "10", "20" and "5" sum to 35. The first one that does not
// parse throws, naming the text. Whole sums are exact up to 2^53, the limit of a double.
QString TbeTitulo::ModuloHsbc(const QString& Valor1, const QString& Valor2, const QString& Valor3) const
{
    double soma = 0;
    for (const QString* texto : {&Valor1, &Valor2, &Valor3}) {
        double v = 0;
        if (!TryStrToFloat(*texto, v))
            throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(*texto));
        soma += v;
    }
    return FloatToStr(soma);
}

// ---- TbeTituloList -----------------------------------------------------------------------------

static Exception ErroIndiceLista(int indice)
{
    return Exception(QStringLiteral("List index out of bounds (%1)").arg(indice));
}

namespace {
constexpr size_t kTitulosPrimeiroBloco = 16;
constexpr size_t kTitulosMaiorBloco = 4096;
// madvise needs an address on a page boundary, which this gives where pages are 4 KB. The release
// must name the same alignment as the allocation.
constexpr std::align_val_t kAlinhamentoBlocoTitulos{4096};
// Blocks smaller than this are not populated ahead; their pages come as titles are written.
constexpr size_t kBlocoTitulosPreenchido = 256 * 1024;
} // namespace

// The mark in the item decides the route. Deleting a title that lives in a block would hand the
// allocator an address it never gave out.
void TbeTituloList::Descartar(TItem item) noexcept
{
    if (item.Adotado())
        delete item.get();
    else
        DevolverAoBloco(item.get());
}

void TbeTituloList::DevolverAoBloco(TbeTitulo* t) noexcept
{
    // The destructor has to run first, as the link then overwrites the title's first bytes.
    // Freeing A and then B leaves livre_ at B, B pointing to A and A to null, so the next new
    // title takes B's place.
    t->~TbeTitulo();
    void* lugar = t;
    *static_cast<void**>(lugar) = livre_;
    livre_ = lugar;
}

// Frees the bytes only and runs no title's destructor; Clear must have destroyed the titles before
// a block goes.
void TbeTituloList::TLiberarBloco::operator()(std::byte* memoria) const
{
    ::operator delete(memoria, kAlinhamentoBlocoTitulos);
}

TbeTitulo* TbeTituloList::NovoNoBloco()
{
    if (livre_) {
        void* lugar = livre_;
        // The link is read before the new title is constructed over it.
        livre_ = *static_cast<void**>(lugar);
        return new (lugar) TbeTitulo();
    }
    // Only the last block can have unused places, since another is made when it is full. A list
    // grown by Add alone gets blocks of 16, 16, 32, 64 titles and so on, up to 4096.
    if (blocos_.empty() || blocos_.back().usados == blocos_.back().capacidade) {
        // Each block as large as the list already is, within bounds: a slip's single title takes a
        // small one, a return's millionth title one of a few megabytes.
        const size_t capacidade = std::clamp(itens_.size(), kTitulosPrimeiroBloco, kTitulosMaiorBloco);
        const size_t bytes = capacidade * sizeof(TbeTitulo);
        TBloco bloco;
        // Owned from this moment, so the memory is released if blocos_ fails to grow below.
        bloco.memoria.reset(static_cast<std::byte*>(::operator new(bytes, kAlinhamentoBlocoTitulos)));
        bloco.capacidade = capacidade;
        // The pages taken at once instead of one fault at a time; where the system cannot, they are
        // faulted in as they are written, as any memory is.
#ifdef MADV_POPULATE_WRITE
        if (bytes >= kBlocoTitulosPreenchido)
            madvise(bloco.memoria.get(), bytes, MADV_POPULATE_WRITE);
#endif
        // When blocos_ grows, only the owning pointers move. The titles keep their addresses,
        // which itens_ and callers hold.
        blocos_.push_back(std::move(bloco));
    }
    TBloco& b = blocos_.back();
    TbeTitulo* t = new (b.memoria.get() + b.usados * sizeof(TbeTitulo)) TbeTitulo();
    // Never lowered when a title is removed: its place returns through livre_, not through this
    // count.
    ++b.usados;
    return t;
}

// The source may be a title of this same list, since growing the list moves no title. What Assign
// leaves out starts at its default in the copy.
int TbeTituloList::Add(const TbeTitulo& ATitulo)
{
    Acrescentar([&ATitulo](TbeTitulo& copia) { copia.Assign(ATitulo); });
    return Count() - 1;
}

void TbeTituloList::Clear()
{
    // The titles go while their blocks still stand.
    for (const TItem& item : itens_)
        Descartar(item);
    itens_.clear();
    // The chain runs through the blocks freed next; left set, it would make NovoNoBloco construct
    // a title in released memory.
    livre_ = nullptr;
    blocos_.clear();
}

// An Index equal to Count() appends. A bad index throws before the list adopts the title, which
// then still belongs to the caller.
void TbeTituloList::Insert(int Index, TbeTitulo* ATitulo)
{
    if (Index < 0 || Index > Count())
        throw ErroIndiceLista(Index);
    try {
        itens_.insert(itens_.begin() + Index, TItem::Adotado(ATitulo));
    } catch (...) {
        delete ATitulo;   // adopted all the same: the caller gave it away
        throw;
    }
}

// Returns the index the title had, or -1 when it is not in the list. The title is destroyed, so
// ATitulo must not be used afterwards, and the titles behind it move down one index.
int TbeTituloList::Remove(TbeTitulo* ATitulo)
{
    const int i = IndexOf(ATitulo);
    if (i >= 0) {
        Descartar(itens_[size_t(i)]);
        itens_.erase(itens_.begin() + i);
    }
    return i;
}

// Compares addresses, not values: an equal copy is not found. The search is linear.
int TbeTituloList::IndexOf(const TbeTitulo* ATitulo) const
{
    for (int i = 0; i < Count(); ++i)
        if (itens_[size_t(i)].get() == ATitulo)
            return i;
    return -1;
}

// The list keeps ownership; the pointer holds until the title is removed, replaced or cleared.
TbeTitulo* TbeTituloList::GetItem(int Index) const
{
    if (Index < 0 || Index >= Count())
        throw ErroIndiceLista(Index);
    return itens_[size_t(Index)].get();
}

void TbeTituloList::SetItem(int Index, TbeTitulo* ATitulo)
{
    if (Index < 0 || Index >= Count())
        throw ErroIndiceLista(Index);
    // The one it replaces is freed its own way: it may have lived in a block.
    if (itens_[size_t(Index)].get() != ATitulo) {
        // Setting the title already there is skipped, or it would be freed while still listed.
        // Otherwise the slot takes the new title before the old one goes, so the list never holds
        // a freed address.
        const TItem anterior = itens_[size_t(Index)];
        itens_[size_t(Index)] = TItem::Adotado(ATitulo);
        Descartar(anterior);
    }
}

} // namespace korvel
