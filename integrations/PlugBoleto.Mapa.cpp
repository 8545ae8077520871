/*
 * Turns the dataset's current row into members of a JSON object, following tables that pair a
 * dataset column with an API member and a type. Both public renderers go through renderiza, which
 * looks up each entry's column, asks valorDoCampo for the value under the batch or print rules,
 * and inserts the answer unless it is undefined. The two maps are built during static
 * initialization and only read afterwards, so code in another source file must not ask for them
 * from its own static initializers. The text helpers at the end keep no state and do not depend on
 * the maps.
 */
#include "integrations/PlugBoleto.Mapa.h"

#include "platform/core/exceptions.h"
#include "platform/core/variant.h"
#include "platform/data/db.h"

#include <QJsonObject>
#include <QJsonValue>

namespace PlugBoleto {

using korvel::TDataSet;
using korvel::TField;

TDeDadosParaJSON::TDeDadosParaJSON(const QString& ANomeColunaDataSet, const QString& ANomeColunaAPI, TJSONTipoCampo ATipoDoCampoJSon)
    : FNomeColunaDataSet(ANomeColunaDataSet), FNomeColunaAPI(ANomeColunaAPI), FTipoDoCampoJSON(ATipoDoCampoJSon)
{
}

namespace {

TMapaColunas montaMapaTitulo()
{
    struct Linha {
        const char* api;
        const char* coluna;
        TJSONTipoCampo tipo;
    };
    // An entry with an empty column still sends its member: being tpString, it becomes an empty
    // string on each title. Dates are tpString here too, so they go out as the field's own text
    // and not through the dd-mm-yyyy mask. A column named like its API member must come from the
    // title query under that name, or the member falls back to an empty string.
    static const Linha linhas[] = {
        {"TituloLocalPagamento", "LOCAL_PAGAMENTO", tpString},
        {"CedenteContaNumero", "CONTA_CORRENTE_DEFAULT", tpString},
        {"CedenteContaNumeroDV", "DIGITO_CONTA_CORRENTE_DEFAULT", tpString},
        {"CedenteConvenioNumero", "ID_ESPECIE_COBRANCA", tpString},
        {"CedenteContaCodigoBanco", "CODIGO_BANCO", tpString},
        {"SacadoCPFCNPJ", "CNPJ_CLIENTE", tpString},
        {"SacadoEmail", "EMAIL_FINANCEIRO", tpString},
        {"SacadoEnderecoNumero", "ENDERECO_NUMERO_PLUGBOLETO", tpString},
        {"SacadoEnderecoBairro", "BAIRRO", tpString},
        {"SacadoEnderecoCep", "CEP", tpString},
        {"SacadoEnderecoCidade", "CIDADE", tpString},
        {"SacadoEnderecoComplemento", "COMPLEMENTO_CEDENTE", tpString},
        {"SacadoEnderecoLogradouro", "ENDERECO", tpString},
        {"SacadoEnderecoPais", "SacadoEnderecoPais", tpString},
        {"SacadoEnderecoUf", "UF", tpString},
        {"SacadoNome", "NOME_CLIENTE", tpString},
        {"SacadoTelefone", "SacadoTelefone", tpString},
        {"SacadoCelular", "SacadoCelular", tpString},
        {"TituloDataEmissao", "DATA_EMISSAO", tpString},
        {"TituloDataVencimento", "DATA_VENCIMENTO", tpString},
        {"TituloNossoNumero", "NUMERO_TITULO_BANCO", tpString},
        {"TituloNumeroDocumento", "NUMERO_TITULO", tpString},
        {"TituloValor", "VALOR", tpMoney},
        {"TituloAceite", "ACEITE_COBRANCA", tpString},
        {"TituloDocEspecie", "TituloDocEspecie", tpString},
        {"TituloCodDesconto", "", tpString},
        {"TituloDataDesconto", "DATA_DESCONTO", tpString},
        {"TituloValorDescontoTaxa", "DESCONTO", tpString},
        {"TituloCodDesconto2", "", tpString},
        {"TituloDataDesconto2", "", tpString},
        {"TituloValorDescontoTaxa2", "", tpString},
        {"TituloCodigoJuros", "", tpString},
        {"TituloDataJuros", "", tpString},
        {"TituloValorJuros", "", tpString},
        {"TituloCodigoMulta", "TituloCodigoMulta", tpString},
        {"TituloDataMulta", "TituloDataMulta", tpString},
        {"TituloValorMultaTaxa", "MULTA", tpString},
        {"TituloCodProtesto", "TituloCodProtesto", tpString},
        {"TituloPrazoProtesto", "DIAS_PROTESTO", tpString},
        {"TituloCodBaixaDevolucao", "", tpString},
        {"TituloPrazoBaixa", "", tpString},
        {"TituloSacadorAvalista", "", tpString},
        {"TituloSacadorAvalistaEndereco", "", tpString},
        {"TituloSacadorAvalistaCidade", "", tpString},
        {"TituloSacadorAvalistaCEP", "", tpString},
        {"TituloSacadorAvalistaUF", "", tpString},
        {"TituloInscricaoSacadorAvalista", "", tpString},
        {"TituloEmissaoBoleto", "", tpString},
        {"TituloCategoria", "", tpString},
        {"TituloPostagemBoleto", "", tpString},
        {"TituloCodEmissaoBloqueto", "", tpString},
        {"TituloOutrosAcrescimos", "", tpString},
        {"TituloInformacoesAdicionais", "", tpString},
        {"TituloInstrucoes", "", tpString},
        {"TituloParcela", "", tpString},
        {"TituloVariacaoCarteira", "", tpString},
        {"TituloCodigoReferencia", "", tpString},
        {"TituloTipoCobranca", "", tpString},
    };
    TMapaColunas mapa;
    mapa.reserve(std::size(linhas));
    for (const Linha& l : linhas)
        mapa.emplace_back(QString::fromLatin1(l.coluna), QString::fromLatin1(l.api), l.tipo);
    return mapa;
}

const TMapaColunas kMapaTitulo = montaMapaTitulo();
const TMapaColunas kMapaImpressao = {
    TDeDadosParaJSON(QStringLiteral("TIPO_IMPRESSAO_PLUGBOLETO"), QStringLiteral("TipoImpressao"), tpInteger)};

// A field type that neither this test nor campoInteiro accepts makes a tpNumeric entry disappear
// from the JSON, so support for another numeric type starts in one of the two.
bool campoReal(const TField& f)
{
    return f.DataType() == korvel::ftFloat || f.DataType() == korvel::ftCurrency;
}

bool campoInteiro(const TField& f)
{
    switch (f.DataType()) {
    case korvel::ftSmallint:
    case korvel::ftInteger:
    case korvel::ftWord:
    case korvel::ftLargeint:
        return true;
    default:
        return false;
    }
}

// The batch and the print request share the entry types but not all the formats; valorDoCampo
// chooses between them by this value alone.
enum class Regras { Lote, Impressao };

// The member an entry gives for the dataset's row; an undefined value means no member.
QJsonValue valorDoCampo(const TDeDadosParaJSON& e, const TField* f, Regras regras)
{
    const bool lote = regras == Regras::Lote;
    // The field is null both for an entry without a column and for a column the dataset lacks, so
    // a query that omits a column sends the type's default instead of failing. Money is the
    // exception under the print rules, where the member is left out.
    if (!f) {
        switch (e.TipoDoCampoJSON()) {
        case tpString: return QString();
        case tpBoolean: return false;
        case tpDate:
        case tpDateTime: return QJsonValue::Null;
        case tpNumeric:
        case tpInteger: return 0;
        case tpMoney: return lote ? QJsonValue(0) : QJsonValue(QJsonValue::Undefined);
        }
        return QJsonValue::Undefined;
    }
    switch (e.TipoDoCampoJSON()) {
    case tpString: {
        QString texto = f->AsString();
        // Only the capital A with acute accent (U+00C1) is replaced, and only in a batch; other
        // accented letters pass through unchanged.
        if (lote)
            texto.replace(QChar(0x00C1), QLatin1Char('A'));
        return texto;
    }
    case tpNumeric:
        if (campoInteiro(*f))
            return f->AsInteger();
        // A real number goes as text in a batch and as a JSON number in a print request, while
        // whole numbers are JSON numbers in both.
        if (campoReal(*f))
            return lote ? QJsonValue(f->AsString()) : QJsonValue(f->AsFloat());
        return QJsonValue::Undefined;
    case tpInteger: return f->AsInteger();
    case tpBoolean: return f->AsBoolean();
    case tpDate:
        // A blank column has no date to format, so it is sent as JSON null and the mask is never
        // applied to it.
        if (f->AsString().trimmed().isEmpty())
            return QJsonValue::Null;
        return korvel::FormatDateTime(QStringLiteral("dd-mm-yyyy"), f->AsDateTime());
    case tpDateTime:
        if (f->AsString().trimmed().isEmpty())
            return QJsonValue::Null;
        // The two masks differ only in the mark before the milliseconds: a point in a batch, a
        // colon in a print request.
        return korvel::FormatDateTime(lote ? QStringLiteral("dd-mm-yyyy\"T\"hh:nn:ss.zzz") : QStringLiteral("dd-mm-yyyy\"T\"hh:nn:ss:zzz"),
                                      f->AsDateTime());
    case tpMoney:
        // Money is sent as text with two decimals, and only from a real column in a batch. An
        // integer column gives no member, even though a missing column would give 0.
        if (lote && campoReal(*f))
            return korvel::FormatFloat(QStringLiteral("#,##0.00"), f->AsFloat());
        return QJsonValue::Undefined;
    }
    return QJsonValue::Undefined;
}

void renderiza(const TDataSet& dados, const TMapaColunas& mapa, QJsonObject& json, Regras regras)
{
    for (const TDeDadosParaJSON& e : mapa) {
        const TField* f = e.NomeColunaDataSet().isEmpty() ? nullptr : dados.FindField(e.NomeColunaDataSet());
        const QJsonValue v = valorDoCampo(e, f, regras);
        // Inserting an undefined value into a QJsonObject removes the key, so without this test a
        // member already in json under the same name would be lost. A defined value overwrites
        // such a member.
        if (!v.isUndefined())
            json.insert(e.NomeColunaAPI(), v);
    }
}

// Returns 0 to 15, or -1 for a character that is not a hexadecimal digit; callers must test the
// sign before using the result in arithmetic.
int valorHex(QChar c)
{
    const ushort u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

} // namespace

const TMapaColunas& MapaTitulo() { return kMapaTitulo; }
const TMapaColunas& MapaImpressao() { return kMapaImpressao; }

void RenderizaLote(const TDataSet& dados, const TMapaColunas& mapa, QJsonObject& json)
{
    renderiza(dados, mapa, json, Regras::Lote);
}

void RenderizaImpressao(const TDataSet& dados, const TMapaColunas& mapa, QJsonObject& json)
{
    renderiza(dados, mapa, json, Regras::Impressao);
}

// The width of 2 pads with a zero, so a line feed gives "0A" and the letter A gives "41".
QString TFMXUtils::StringToHex(const QString& S)
{
    QString out;
    for (QChar c : S)
        out += QStringLiteral("%1").arg(c.unicode(), 2, 16, QLatin1Char('0')).toUpper();
    return out;
}

QString TFMXUtils::HexToString(const QString& H)
{
    QString out;
    // Digits are taken in pairs, "41" being 4 * 16 + 1 = 65, the letter A. A single digit left
    // over at the end is ignored, whereas a pair with an invalid digit raises.
    for (int i = 0; i + 1 < H.size(); i += 2) {
        const int alto = valorHex(H[i]);
        const int baixo = valorHex(H[i + 1]);
        if (alto < 0 || baixo < 0)
            throw korvel::Exception(QStringLiteral("'%1' não é um valor hexadecimal válido").arg(H.mid(i, 2)));
        out += QChar(alto * 16 + baixo);
    }
    return out.mid(1, 100);
}

QString TFMXUtils::ReplaceHexToString(const QString& H)
{
    // The whole code of each escape counts, so a text keeps every character it was written with
    // (pairs of escapes for characters beyond the first plane join up as they are replaced).
    QString out;
    out.reserve(H.size());
    for (int i = 0; i < H.size();) {
        // A backslash that is last in the text or not followed by a lower-case u is ordinary text
        // and is copied as it is.
        if (H[i] != QLatin1Char('\\') || i + 1 >= H.size() || H[i + 1] != QLatin1Char('u')) {
            out += H[i++];
            continue;
        }
        int codigo = 0;
        bool valido = i + 6 <= H.size();
        for (int k = 2; valido && k < 6; ++k) {
            const int d = valorHex(H[i + k]);
            valido = d >= 0;
            codigo = codigo * 16 + d;
        }
        if (!valido)
            throw korvel::Exception(QStringLiteral("'%1' não é um valor hexadecimal válido").arg(H.mid(i, 6)));
        out += QChar(codigo);
        i += 6;
    }
    return out;
}

QString TFMXUtils::ReplaceCommaText(const QString& ALista)
{
    QString out = ALista;
    out.remove(QLatin1Char('"'));
    return out;
}

// Compatibility decomposition splits a letter from its accent, and the accent is then dropped as a
// non-spacing mark: "ção" becomes "cao". It also unfolds signs such as "º", which becomes "o".
QString TFMXUtils::RemoveAcento(const QString& AInputString)
{
    const QString decomposto = AInputString.normalized(QString::NormalizationForm_KD);
    QString out;
    out.reserve(decomposto.size());
    for (QChar c : decomposto) {
        if (c.category() == QChar::Mark_NonSpacing)
            continue;
        // What is still outside ASCII after decomposition becomes a question mark, so "5€" gives
        // "5?". A character beyond the first plane takes two QChars and gives two marks.
        out += c.unicode() < 128 ? c : QLatin1Char('?');
    }
    return out;
}

} // namespace PlugBoleto
