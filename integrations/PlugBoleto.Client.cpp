/*
 * Registers receivable titles as boletos with an HTTP service and later fetches their PDFs.
 * IncluiBoletosPlugBoleto turns the titles into JSON, posts them one by one and saves the returned
 * id on the title's row; the other two entry points start from that id. Both look up the boleto's
 * situation, ask for a print batch, get a protocol, wait, and download the PDF with it.
 * ConsultaBoletosPlugBoleto does this per title and can store the PDF in the database, while
 * ImprimeBoletosPlugBoleto does it for all titles at once and writes a file. Addresses and
 * credentials come from the installation settings, read anew on each run.
 */
#include "integrations/PlugBoleto.Client.h"

#include "framework/core/U_Rotinas_BD.h"
#include "integrations/PlugBoleto.Mapa.h"
#include "platform/core/exceptions.h"
#include "platform/core/settings.h"
#include "platform/core/variant.h"
#include "platform/data/query.h"
#include "platform/net/http.h"
#include "platform/net/secrets.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryFile>

#include <functional>
#include <memory>

namespace PlugBoleto {

using korvel::TDataSet;
using korvel::TField;
using korvel::TQuery;
using korvel::Variant;
using korvel::net::EHttpProtocolError;
using korvel::net::HttpClient;
using korvel::net::HttpResponse;

namespace {

// The connection name that the queries in this code run on; reads and writes must agree on it,
// since ids saved by one step are used by another.
const QString kDataBase = QStringLiteral("Data_Base");
const QString kCaminhoBoletos = QStringLiteral("/api/v1/boletos");

// A setting the registration cannot go without; no provider's address is taken for granted.
QString configuracao(const QString& chave, const QString& padrao = QString())
{
    // A value made of blanks is trimmed to nothing and counts as missing, so the run stops here
    // with the name of the setting instead of sending a blank header or address.
    const QString valor = korvel::InstallationSetting(chave, padrao).trimmed();
    if (valor.isEmpty())
        throw korvel::Exception(QStringLiteral("O registro de boletos não está configurado: falta a configuração %1.").arg(chave));
    return valor;
}

// The paths added later begin with a slash, so a base set as "base//" is cut to "base" and the
// joined address has a single slash.
QString semBarraFinal(QString url)
{
    while (url.endsWith(QLatin1Char('/')))
        url.chop(1);
    return url;
}

QString baseRegistro() { return semBarraFinal(configuracao(QStringLiteral("PLUGBOLETO_URL"))); }
// PDFs are downloaded from an address of their own, so both settings are needed for printing,
// while registering needs just the first.
QString baseDownload() { return semBarraFinal(configuracao(QStringLiteral("PLUGBOLETO_URL_DOWNLOAD"))); }

// One client per kind of call, each with the API's headers; the token is a secret, which the
// HTTP layer keeps out of every log line and message.
std::unique_ptr<HttpClient> CriaHttpPlugBoleto()
{
    const QString cnpjSh = configuracao(QStringLiteral("PLUGBOLETO_CNPJ_SH"));
    const QString token = configuracao(QStringLiteral("PLUGBOLETO_TOKEN_SH"));
    // Without a setting of its own the assignor takes the software house's CNPJ, so this read
    // cannot fail once cnpjSh has been found.
    const QString cedente = configuracao(QStringLiteral("PLUGBOLETO_CNPJ_CEDENTE"), cnpjSh);
    auto http = std::make_unique<HttpClient>();
    http->Options().addressSetting = QStringLiteral("PLUGBOLETO_URL");
    http->SetBasicAuthentication(QString(), QString());
    http->CustomHeaders().append({"cnpj-sh", cnpjSh.toUtf8()});
    http->CustomHeaders().append({"token-sh", token.toUtf8()});
    http->CustomHeaders().append({"cnpj-cedente", cedente.toUtf8()});
    return http;
}

const QString kJson = QStringLiteral("application/json");

QByteArray textoJson(const QJsonArray& a) { return QJsonDocument(a).toJson(QJsonDocument::Compact); }
QByteArray textoJson(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

// The reply as a JSON object; a reply that is none (an empty one among them) is a failure, never
// an answer with nothing in it.
QJsonObject objetoDaResposta(const HttpResponse& r)
{
    // Text that does not parse and a top-level array are both refused. The HTTP code goes into the
    // message because the callers may get here without having looked at it.
    QJsonParseError erro{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.Utf8Body(), &erro);
    if (erro.error != QJsonParseError::NoError || !doc.isObject())
        throw korvel::Exception(QStringLiteral("O serviço de registro de boletos respondeu sem os dados esperados (HTTP %1).").arg(r.statusCode));
    return doc.object();
}

// Reads of a field go through here so that a query lacking a column fails with the column's name
// instead of a null pointer. The reference belongs to the dataset and shows its current record, so
// take the value before moving on.
TField& campoObrigatorio(const TDataSet& dados, const char* nome)
{
    TField* f = dados.FindField(QString::fromLatin1(nome));
    if (!f)
        throw korvel::Exception(QStringLiteral("Campo %1 não encontrado nos dados dos títulos.").arg(QString::fromLatin1(nome)));
    return *f;
}

// The statement must have a :TITULO parameter. The first row alone is used, and a query with no
// row gives a null Variant, which temBoletoGravado relies on.
Variant primeiroValor(const QString& sql, const Variant& titulo, int coluna = 0)
{
    TQuery q(nullptr);
    q.SetDatabaseName(kDataBase);
    q.SQL().SetText(sql);
    q.ParamByName(QStringLiteral("TITULO"))->SetValue(titulo);
    q.Open();
    return q.IsEmpty() ? Variant() : q.Fields(coluna)->Value();
}

// The instruction text with its placeholders replaced; a lookup that fails leaves its own.
QString instrucaoDoTitulo(const TDataSet& titulos, QString texto)
{
    const Variant titulo = campoObrigatorio(titulos, "SEQUENCIAL_TITULO_RECEBER").Value();
    // Edits the by-value copy of the text in place. The lookup is passed as a function so that its
    // query runs only when the placeholder occurs in the text; one lookup then serves all its
    // occurrences.
    auto troca = [&](const char* marca, const std::function<QString()>& valor) {
        const QString m = QString::fromLatin1(marca);
        if (!texto.contains(m))
            return;
        // valor() is evaluated before replace starts, so when it throws the text is untouched, the
        // placeholder remains and the following placeholders are still handled.
        try {
            texto.replace(m, valor());
        } catch (const std::exception&) {
        }
    };
    troca("<numero nota>", [&] {
        return primeiroValor(QStringLiteral("SELECT NS.NOTA_SAIDA FROM KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVEL_MAT.NOTA_SAIDA NS"
                                            " WHERE R.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA AND R.SEQUENCIAL_TITULO_RECEBER = :TITULO"),
                             titulo).AsString();
    });
    troca("<numero pedido>", [&] {
        return primeiroValor(QStringLiteral("SELECT P.NUMERO_PEDIDO FROM KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVEL_VEN.PEDIDO P"
                                            " WHERE R.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO AND R.SEQUENCIAL_TITULO_RECEBER = :TITULO"),
                             titulo).AsString();
    });
    // One statement serves two placeholders: column 0 is the client and column 1 the
    // representative.
    const QString doTitulo = QStringLiteral("SELECT CODIGO_CLIENTE, CODIGO_REPRESENTANTE FROM KORVEL_FIN.TITULO_RECEBER"
                                            " WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO");
    troca("<codigo cliente>", [&] { return primeiroValor(doTitulo, titulo, 0).AsString(); });
    troca("<codigo agente>", [&] { return primeiroValor(doTitulo, titulo, 1).AsString(); });
    // An amount of zero or less replaces the placeholder with nothing, so the sentence about the
    // discount disappears as a whole. The days of protest below follow the same rule.
    troca("<valor abatimento>", [&] {
        const double v = campoObrigatorio(titulos, "DESCONTO_ABATIMENTO").AsFloat();
        return v > 0 ? QStringLiteral(" Conceder Abatimento de R$") + korvel::FormatFloat(QStringLiteral(",0.00"), v) +
                           QStringLiteral(" sobre o Valor do Título")
                     : QString();
    });
    troca("<valor_multa>", [&] { return korvel::FormatFloat(QStringLiteral("####0.00"), campoObrigatorio(titulos, "VALOR_MULTA").AsFloat()); });
    troca("<dias protesto>", [&] {
        const double d = campoObrigatorio(titulos, "DIAS_PROTESTO").AsFloat();
        return d > 0 ? QStringLiteral("Sujeito a Protesto após ") + korvel::FloatToStr(d) + QStringLiteral(" dias do Vencimento") : QString();
    });
    return texto;
}

// Up to eight sentences of the instruction, each as one message line of the boleto.
void adicionaInstrucoes(const TDataSet& titulos, TDataSet& observacao, QJsonObject& json)
{
    // Reopened for each title, so the instruction is read afresh and its placeholders are filled
    // from the title the cursor stands on.
    observacao.Close();
    observacao.Open();
    QString texto = instrucaoDoTitulo(titulos, campoObrigatorio(observacao, "OBSERVACAO_BOLETO").AsString());
    if (texto.trimmed().isEmpty())
        return;
    // Line breaks go before the cut into sentences, so a sentence typed over two lines still
    // becomes one message.
    texto.remove(QLatin1Char('\r'));
    texto.remove(QLatin1Char('\n'));
    for (int n = 1; n <= 8; ++n) {
        // A period closes a sentence and is kept with it: "Pagar no banco. Cobrar multa." gives
        // TituloMensagem01 "Pagar no banco." and TituloMensagem02 "Cobrar multa.". Each is cut to
        // 70 characters, and the loop ends when no period is left.
        const int ponto = texto.indexOf(QLatin1Char('.'));
        if (ponto < 0)
            break;
        const QString frase = TFMXUtils::RemoveAcento(texto.left(ponto + 1).trimmed().left(70));
        texto.remove(0, ponto + 1);
        if (!frase.isEmpty())
            json.insert(QStringLiteral("TituloMensagem%1").arg(n, 2, 10, QLatin1Char('0')), frase);
    }
}

// The provider's error object as the clerk reads it: its text without braces.
QString textoDoErro(const QJsonObject& resposta)
{
    // A step missing from this path yields an empty object or value in Qt rather than an error, so
    // an unexpected reply gives an empty text. Only the first failure is read, which fits a
    // request that carries one title.
    const QJsonObject erro = resposta.value(QStringLiteral("_dados")).toObject().value(QStringLiteral("_falha")).toArray()
                                 .at(0).toObject().value(QStringLiteral("_erro")).toObject();
    const QJsonValue erros = erro.value(QStringLiteral("erros"));
    // The errors may come as an object, a list or a plain value; the first two are written out as
    // compact JSON. {"campo":"x"} ends as "campo":"x" once the braces are gone.
    QString texto = erros.isObject() ? QString::fromUtf8(textoJson(erros.toObject()))
                    : erros.isArray() ? QString::fromUtf8(QJsonDocument(erros.toArray()).toJson(QJsonDocument::Compact))
                                      : erros.toVariant().toString();
    texto = TFMXUtils::ReplaceHexToString(texto);
    texto.remove(QLatin1Char('{'));
    texto.remove(QLatin1Char('}'));
    return texto;
}

QString idComoTexto(const QJsonValue& v)
{
    if (v.isDouble()) {
        // The reader keeps a whole number exactly while it fits 64 bits; past that, or with a
        // fraction, it is a rounded double, and a rounded id names another boleto.
        const QVariant numero = v.toVariant();
        // 1234 becomes "1234" and a text id passes through below. 1.5 is refused here, as saving a
        // rounded id would tie the title to the wrong boleto. A missing value gives an empty text,
        // which protocoloDe and the registration check for.
        if (numero.typeId() == QMetaType::LongLong)
            return QString::number(numero.toLongLong());
        throw korvel::Exception(QStringLiteral("O serviço de registro de boletos devolveu uma identificação que não é um número inteiro exato (%1).")
                                    .arg(QString::number(v.toDouble(), 'g', 17)));
    }
    return v.toString();
}

// The provider's situations that give no PDF: a failed or rejected registration.
bool situacaoFalha(const QJsonValue& situacao)
{
    // Blanks and letter case are ignored, so " Rejeitado " matches. A reply without a situation
    // gives an empty text and does not count as a failure.
    const QString s = situacao.toString().trimmed().toUpper();
    return s == QLatin1String("FALHA") || s == QLatin1String("REJEITADO");
}

// A refusal of the PDF request is told by the reply's own members, not by a word anywhere in it.
bool pedidoRecusado(const QJsonObject& resposta)
{
    if (resposta.value(QStringLiteral("_status")).toString().trimmed().compare(QLatin1String("falha"), Qt::CaseInsensitive) == 0)
        return true;
    // A non-empty failure list is enough, even when the status member is absent or says something
    // else.
    return !resposta.value(QStringLiteral("_dados")).toObject().value(QStringLiteral("_falha")).toArray().isEmpty();
}

QString protocoloDe(const QJsonObject& resposta)
{
    const QString p = idComoTexto(resposta.value(QStringLiteral("_dados")).toObject().value(QStringLiteral("protocolo")));
    // The protocol becomes the last part of the download address, so an empty one has to stop the
    // run before baixaPdf asks for it.
    if (p.isEmpty())
        throw korvel::Exception(QStringLiteral("O serviço de registro de boletos não devolveu o protocolo da impressão."));
    return p;
}

// The body is returned as raw bytes and must not pass through objetoDaResposta, which expects
// JSON. An empty body is a failure, so no blank document is stored or written to disk.
QByteArray baixaPdf(HttpClient& http, const QString& protocolo)
{
    const HttpResponse r = http.Get(baseDownload() + kCaminhoBoletos + QStringLiteral("/impressao/lote/") + protocolo);
    if (r.body.isEmpty())
        throw korvel::Exception(QStringLiteral("O serviço de registro de boletos devolveu um PDF vazio."));
    return r.body;
}

// Shows the failure reason of a boleto and ends the whole consult.
[[noreturn]] void falhaDoBoleto(HttpClient& http, const QString& id)
{
    // The print refusal need not carry the reason, so the boleto is consulted again for its
    // "motivo". This happens before the dialogs, so a failing lookup leaves with its own exception
    // and shows neither of them.
    const HttpResponse r = http.Get(baseRegistro() + kCaminhoBoletos + QStringLiteral("?idIntegracao=") + id);
    const QString motivo = objetoDaResposta(r).value(QStringLiteral("_dados")).toArray().at(0).toObject().value(QStringLiteral("motivo")).toString();
    korvel::ui::MessageDlg(QStringLiteral("Atenção! Boleto em situação de Falha, por favor, verifique os dados do título."), korvel::ui::mtWarning,
                           {korvel::ui::mbOK});
    korvel::ui::MessageDlg(motivo, korvel::ui::mtError, {korvel::ui::mbOK});
    // Must leave by an exception, as the function is declared not to return. In
    // ConsultaBoletosPlugBoleto it also means that the titles after this one are not consulted.
    korvel::Abort();
}

bool temBoletoGravado(const Variant& titulo)
{
    // Selecting the constant 1 makes the test depend on a row being there and not on a column's
    // value: a null can only mean that no row was found.
    return !primeiroValor(QStringLiteral("SELECT 1 FROM KORVEL_FIN.TITULO_RECEBER_BOLETO WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO"), titulo).IsNull();
}

// What the service echoes of the software house's token never reaches the log or a message.
QString semToken(const QString& texto)
{
    korvel::net::SecretScrubber segredos;
    // Read as it stands: a missing token is the registration's own refusal, not the log's.
    segredos.Add(korvel::InstallationSetting(QStringLiteral("PLUGBOLETO_TOKEN_SH")).trimmed());
    return segredos.Scrub(texto);
}

} // namespace

// Does nothing without a log, so callers may pass null. The text is scrubbed as a whole and then
// split, which gives each line of a joined message its own entry in the same color; any color but
// black is also bold.
void AdicionaLinhaLog(korvel::ui::TRichEdit* log, const QString& texto, const QColor& cor)
{
    if (!log)
        return;
    const bool negrito = cor != QColor(Qt::black);
    for (const QString& linha : semToken(texto).split(QLatin1Char('\n')))
        log->AppendColored(linha, cor, negrito);
    // The focus moves only to a log that can take it, which is why both states are tested first.
    if (log->isEnabled() && log->isVisible())
        log->setFocus();
}

// The array follows the order of the dataset, one element per record, and IncluiBoletosPlugBoleto
// relies on that to pair them again. The cursor is left at the end.
QJsonArray MontaJsonBoletos(TDataSet& titulos, TDataSet& observacao)
{
    QJsonArray lote;
    for (titulos.First(); !titulos.Eof(); titulos.Next()) {
        QJsonObject boleto;
        RenderizaLote(titulos, MapaTitulo(), boleto);
        adicionaInstrucoes(titulos, observacao, boleto);
        lote.append(boleto);
    }
    return lote;
}

QJsonObject MontaJsonImpressao(TDataSet& requisicao, const QJsonArray& boletos)
{
    QJsonObject pedido;
    RenderizaImpressao(requisicao, MapaImpressao(), pedido);
    // Inserted after the mapped members, so this list wins over a member of the same name.
    pedido.insert(QStringLiteral("Boletos"), boletos);
    return pedido;
}

void IncluiBoletosPlugBoleto(TDataSet& titulos, TDataSet& observacao, korvel::ui::TRichEdit* log)
{
    using namespace korvel::ui;
    auto http = CriaHttpPlugBoleto();
    const QString url = baseRegistro() + kCaminhoBoletos + QStringLiteral("/lote");
    // The batch is built in full before the first request, so a title with a missing field stops
    // the run while nothing has been sent yet.
    const QJsonArray lote = MontaJsonBoletos(titulos, observacao);
    QStringList erros, sucessos;
    // The lines gathered so far are written even when a failure ends the run, so that every
    // title sent has its outcome in the log.
    auto escreveLog = [&] {
        if (!erros.isEmpty())
            AdicionaLinhaLog(log, erros.join(QLatin1Char('\n')), QColor(Qt::red));
        if (!sucessos.isEmpty())
            AdicionaLinhaLog(log, sucessos.join(QLatin1Char('\n')), QColor(Qt::darkGreen));
    };
    // An outcome the provider's protocol does not name: in the log, or shown when there is none.
    auto informa = [&](const QString& texto) {
        if (log)
            erros << texto;
        else
            MessageDlg(texto, mtWarning, {mbOK});
    };
    try {
        // Building the batch left the cursor at the end. From here it moves in step with the
        // elements: element 0 belongs to the first record, element 1 to the second.
        titulos.First();
        for (const QJsonValue& elemento : lote) {
            const QString nossoNumero = campoObrigatorio(titulos, "NUMERO_TITULO_BANCO").AsString();
            // Each title goes in a list of its own, so a refusal touches that title alone and its
            // outcome can be told by its own number.
            QJsonArray umTitulo;
            umTitulo.append(elemento);
            try {
                const HttpResponse r = http->Post(url, textoJson(umTitulo), kJson);
                // Any other code that arrives as a normal reply, such as 202, counts as not
                // included, and its body is not read.
                if (r.statusCode != 200) {
                    informa(QStringLiteral("Boleto com título nosso número %1 não foi incluído. O serviço respondeu HTTP %2.")
                                .arg(nossoNumero).arg(r.statusCode));
                } else {
                    const QJsonObject resposta = objetoDaResposta(r);
                    const QJsonArray sucesso = resposta.value(QStringLiteral("_dados")).toObject().value(QStringLiteral("_sucesso")).toArray();
                    if (sucesso.isEmpty()) {
                        erros << QStringLiteral("Ocorreu um erro:") + textoDoErro(resposta);
                    } else {
                        const QString id = idComoTexto(sucesso.at(0).toObject().value(QStringLiteral("idintegracao")));
                        // Without the id the title could not be found again for printing, so this
                        // ends the run instead of saving an empty one.
                        if (id.isEmpty())
                            throw korvel::Exception(QStringLiteral("O serviço de registro de boletos aceitou o título sem devolver a sua identificação."));
                        // Noted before the database work, because the service has already accepted
                        // the title; if the update below fails, the log still tells that it was
                        // registered.
                        sucessos << QStringLiteral("Boleto com título nosso número %1 foi incluído.").arg(nossoNumero);
                        TQuery conta(nullptr);
                        conta.SetDatabaseName(kDataBase);
                        conta.SQL().SetText(QStringLiteral("SELECT TIPO_REMESSA FROM KORVEL_FIN.CONTA_CORRENTE WHERE SEQUENCIAL_CONTA_CORRENTE = :CONTA"));
                        conta.ParamByName(QStringLiteral("CONTA"))->SetValue(campoObrigatorio(titulos, "SEQ_CONTA_CORRENTE_DEFAULT").Value());
                        conta.Open();
                        // The remittance type is copied from the title's default account; when the
                        // account is not found an empty text is saved with the id.
                        const QString tipoRemessa = conta.IsEmpty() ? QString() : conta.Fields(0)->AsString();
                        TQuery grava(nullptr);
                        grava.SetDatabaseName(kDataBase);
                        grava.SQL().SetText(QStringLiteral("UPDATE KORVEL_FIN.TITULO_RECEBER SET ID_INTEGRACAO_PLUGBOLETO = :ID, TIPO_REMESSA = :TIPO"
                                                           " WHERE SEQUENCIAL_TITULO_RECEBER = :TITULO"));
                        grava.ParamByName(QStringLiteral("ID"))->SetAsString(id);
                        grava.ParamByName(QStringLiteral("TIPO"))->SetAsString(tipoRemessa);
                        grava.ParamByName(QStringLiteral("TITULO"))->SetValue(campoObrigatorio(titulos, "SEQUENCIAL_TITULO_RECEBER").Value());
                        grava.ExecSQL();
                    }
                }
            } catch (const EHttpProtocolError& e) {
                // A 400 shows the warning dialog with or without a log, since the clerk has to
                // correct the account data. Without a log the service's own message comes first,
                // with the token removed.
                if (e.ErrorCode() == 400) {
                    if (log)
                        erros << QStringLiteral("Boleto com o título nosso número %1 não foi incluído. ").arg(nossoNumero)
                              << QStringLiteral("Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios. ");
                    else
                        MessageDlg(semToken(ExceptionMessage(e)), mtError, {mbOK});
                    MessageDlg(QStringLiteral(" Boleto %1 não Gerado, Verifique os campos Cedente Conta Número, Cedente Código Banco e/ou Cedente Convenio Número. Campos Obrigatórios.")
                                   .arg(nossoNumero),
                               mtWarning, {mbOK});
                } else if (e.ErrorCode() == 403) {
                    if (log)
                        erros << QStringLiteral("Boleto com título nosso número %1 não foi incluído. ").arg(nossoNumero)
                              << QStringLiteral("Número do Banco, Conta e/ou Dígito Verificador Inválidos. ");
                    else
                        MessageDlg(QStringLiteral(" Boleto %1 não Gerado, Número do Banco, Conta e/ou Dígito Verificador Inválidos. ").arg(nossoNumero),
                                   mtWarning, {mbOK});
                } else {
                    informa(QStringLiteral("Boleto com título nosso número %1 não foi incluído. O serviço respondeu HTTP %2.")
                                .arg(nossoNumero).arg(e.ErrorCode()));
                }
            }
            // Stands after the inner catch so that it runs for refused titles too. Skipping it
            // there would pair the next element with the wrong record and save its id on the wrong
            // title.
            titulos.Next();
        }
    } catch (...) {
        // Covers what the inner catch lets through, such as a reply that is not JSON or a failed
        // update; the lines are written and the exception goes on to the caller.
        escreveLog();
        throw;
    }
    escreveLog();
}

void GravaBoletoTitulo(const TDadosBoleto& dados, const QString& origem, const QString& justificativa)
{
    // The origin is stored as a letter: "GESTAO_VENDAS" gives A and "FINANCEIRO" gives M. Any
    // other text is stored as empty, so a new origin needs its case here.
    const QString letra = origem == QLatin1String("GESTAO_VENDAS") ? QStringLiteral("A")
                          : origem == QLatin1String("FINANCEIRO")  ? QStringLiteral("M")
                                                                   : QString();
    TQuery ins(nullptr);
    ins.SetDatabaseName(kDataBase);
    // The key comes from the sequence, and the database fills in its own user and clock, so none
    // of the three is taken from the caller.
    ins.SQL().SetText(QStringLiteral(
        "INSERT INTO KORVEL_FIN.TITULO_RECEBER_BOLETO (ID_TITULO_RECEBER_BOLETO, SEQUENCIAL_TITULO_RECEBER, NOME_ARQUIVO, BOLETO_IMPRESSO,"
        " USUARIO_CRIACAO, DATA_CRIACAO, ORIGEM, VALOR_BOLETO, JUSTIFICATIVA)"
        " VALUES (KORVEL_FIN.SQ_TITULO_RECEBER_BOLETO.NEXTVAL, :TITULO, :NOME, :PDF, USER, SYSDATE, :ORIGEM, :VALOR, :JUSTIFICATIVA)"));
    ins.ParamByName(QStringLiteral("TITULO"))->SetAsFloat(dados.sequencialTitulo);
    ins.ParamByName(QStringLiteral("NOME"))->SetAsString(dados.nomeArquivo);
    ins.ParamByName(QStringLiteral("PDF"))->SetAsBlob(dados.arquivoBoleto);
    ins.ParamByName(QStringLiteral("ORIGEM"))->SetAsString(letra);
    ins.ParamByName(QStringLiteral("VALOR"))->SetAsFloat(dados.valorBoleto);
    ins.ParamByName(QStringLiteral("JUSTIFICATIVA"))->SetAsString(justificativa);
    ins.ExecSQL();
}

void ConsultaBoletosPlugBoleto(TDataSet& requisicao, const QString& origem, const QString& fonte, const QString& justificativa)
{
    using namespace korvel::ui;
    auto http = CriaHttpPlugBoleto();
    auto impressao = CriaHttpPlugBoleto();
    for (requisicao.First(); !requisicao.Eof(); requisicao.Next()) {
        const TField& campoId = campoObrigatorio(requisicao, "ID_INTEGRACAO_PLUGBOLETO");
        // A title without an id was not registered, so there is nothing to ask about and the loop
        // goes on. An id the service returns no boleto for is passed over in the same way.
        if (campoId.IsNull())
            continue;
        const QString id = campoId.AsString();
        const QJsonArray boletos =
            objetoDaResposta(http->Get(baseRegistro() + kCaminhoBoletos + QStringLiteral("?IdIntegracao=") + id)).value(QStringLiteral("_dados")).toArray();
        if (boletos.isEmpty())
            continue;
        // Checked before the print request, so that a rejected boleto is reported with its reason
        // instead of failing later as a missing PDF. It ends the whole run.
        if (situacaoFalha(boletos.at(0).toObject().value(QStringLiteral("situacao"))))
            falhaDoBoleto(*http, id);
        QJsonArray ids;
        ids.append(id);
        const QJsonObject resposta = objetoDaResposta(
            impressao->Post(baseRegistro() + kCaminhoBoletos + QStringLiteral("/impressao/lote"), textoJson(MontaJsonImpressao(requisicao, ids)), kJson));
        if (pedidoRecusado(resposta))
            falhaDoBoleto(*http, id);
        const QString protocolo = protocoloDe(resposta);
        // Gives the service five seconds to produce the PDF. The download is tried once, so a
        // shorter wait raises the chance of asking too early; the calling thread is held
        // meanwhile, for each title.
        Sleep(5000);
        TDadosBoleto dados;
        dados.sequencialTitulo = campoObrigatorio(requisicao, "SEQUENCIAL_TITULO_RECEBER").AsFloat();
        dados.valorBoleto = campoObrigatorio(requisicao, "VALOR").AsFloat();
        // Both values are filled in by one arg call, so a percent sign in the first is not taken
        // for a placeholder. Id 123 gives pb_dd-mm-yyyy_123.pdf with the current date.
        dados.nomeArquivo = QStringLiteral("pb_%1_%2.pdf").arg(korvel::FormatDateTime(QStringLiteral("dd-mm-yyyy"), Now()), id);
        dados.arquivoBoleto = baixaPdf(*impressao, protocolo);
        bool grava = false;
        // "E-DOC" keeps a boleto already stored and adds one only if the title has none, while
        // "TITULOS_RECEBER" adds a row each time. Any other source stores nothing, although the
        // PDF has been downloaded by then.
        if (fonte == QLatin1String("E-DOC"))
            grava = !temBoletoGravado(Variant(dados.sequencialTitulo));
        else if (fonte == QLatin1String("TITULOS_RECEBER"))
            grava = true;
        if (!grava)
            continue;
        try {
            GravaBoletoTitulo(dados, origem, justificativa);
        } catch (const korvel::EAbort&) {
            throw;
        } catch (const std::exception& e) {
            MessageDlg(semToken(ExceptionMessage(e)), mtError, {mbOK});
        }
    }
}

void ImprimeBoletosPlugBoleto(TDataSet& requisicao, const QString& acao, korvel::ui::TRichEdit* log, const QString& pasta)
{
    using namespace korvel::ui;
    auto http = CriaHttpPlugBoleto();
    auto impressao = CriaHttpPlugBoleto();
    // Reopened so that ids saved since the dataset was first read, by a registration just before
    // for instance, are included.
    requisicao.Close();
    requisicao.Open();
    QStringList ids;
    for (requisicao.First(); !requisicao.Eof(); requisicao.Next()) {
        const TField& campoId = campoObrigatorio(requisicao, "ID_INTEGRACAO_PLUGBOLETO");
        if (!campoId.IsNull())
            ids << campoId.AsString();
    }
    try {
        // All ids go into a single query, separated by commas: 12 and 15 become "12,15".
        const QString todos = ids.join(QLatin1Char(',')).remove(QLatin1Char('"'));
        const QJsonArray boletos =
            objetoDaResposta(http->Get(baseRegistro() + kCaminhoBoletos + QStringLiteral("?IdIntegracao=") + todos)).value(QStringLiteral("_dados")).toArray();
        if (boletos.isEmpty())
            AdicionaLinhaLog(log, QStringLiteral("Não foi possível solicitar os Boletos"), QColor(Qt::red));
        QJsonArray lista;
        for (const QJsonValue& b : boletos) {
            const QJsonObject boleto = b.toObject();
            // Failed boletos are left out here without ending the run, unlike in
            // ConsultaBoletosPlugBoleto, so that one of them does not hold back the rest of the
            // batch.
            if (situacaoFalha(boleto.value(QStringLiteral("situacao"))))
                continue;
            const QJsonValue id = boleto.value(QStringLiteral("idintegracao"));
            bool numero = false;
            // An id made of digits is sent as a JSON number, so "123" becomes 123; one with
            // letters fails the conversion and is sent as text.
            const qint64 n = idComoTexto(id).toLongLong(&numero);
            lista.append(numero ? QJsonValue(n) : QJsonValue(idComoTexto(id)));
        }
        const QJsonObject resposta = objetoDaResposta(
            impressao->Post(baseRegistro() + kCaminhoBoletos + QStringLiteral("/impressao/lote"), textoJson(MontaJsonImpressao(requisicao, lista)), kJson));
        const QString protocolo = protocoloDe(resposta);
        // One wait serves the whole batch, since a single protocol covers all its boletos.
        Sleep(6000);
        const QByteArray pdf = baixaPdf(*impressao, protocolo);

        // Without a folder the batch goes to a name of its own in the temporary folder, so that two
        // clerks, or a file the program's folder cannot take, never meet.
        QString arquivo;
        if (!pasta.isEmpty()) {
            // The name is appended directly, so pasta must end with a separator. The name is
            // fixed, and the file of an earlier run in that folder is replaced.
            arquivo = pasta + QStringLiteral("TolvexPlugBoleto.pdf");
            if (QFile::exists(arquivo))
                QFile::remove(arquivo);
            QFile f(arquivo);
            // Comparing the size catches a partial write, such as on a full disk. The file object
            // closes at the end of this block, so the data is on file before another program is
            // asked to open it.
            if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size())
                throw korvel::Exception(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo));
        } else {
            QTemporaryFile f(QDir(QDir::tempPath()).filePath(QStringLiteral("TolvexPlugBoleto-XXXXXX.pdf")));
            // Without this the file would be deleted when f goes out of scope, before the print or
            // open command below could use it.
            f.setAutoRemove(false);
            if (!f.open() || f.write(pdf) != pdf.size())
                throw korvel::Exception(QStringLiteral("Não foi possível gravar o arquivo dos boletos na pasta temporária."));
            // Read after open, which is when the X characters of the template are replaced and the
            // real name is known.
            arquivo = f.fileName();
        }
        // Any other action just leaves the file in place.
        if (acao == QLatin1String("Print"))
            ShellExecuteFile(QStringLiteral("print"), arquivo);
        else if (acao == QLatin1String("Open"))
            ShellExecuteFile(QStringLiteral("open"), arquivo);
    } catch (const EHttpProtocolError& e) {
        const int s = e.ErrorCode();
        // For these codes the clerk sees one general warning, and Abort then keeps the caller from
        // going on as if the file existed.
        if (s == 400 || s == 401 || s == 403 || s == 404) {
            MessageDlg(QStringLiteral("Ocorreu algum Erro ao Solicitar o Processo de Geração de Boletos. "), mtWarning, {mbOK});
            korvel::Abort();
        }
    }
}

} // namespace PlugBoleto
