// The outside e-document manager's HTTP interface: the company's connection parameters, the base
// address and the identity header, the request forms, the URL encoding, the detection of the
// manager's exceptions and the reading of one consult line into a document's state.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc_GrupoTX2.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Textos.h"

#include "platform/core/exceptions.h"
#include "platform/core/settings.h"
#include "platform/data/query.h"
#include "platform/net/http.h"
#include "platform/net/secrets.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QApplication>
#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <vector>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

bool caractereLivre(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'!' || c == u'$'
           || c == u'\'' || c == u'(' || c == u')' || c == u'*' || c == u'-' || c == u'.' || c == u'@' || c == u'_';
}


int tempoLimiteMs()
{
    bool ok = false;
    const int ms = InstallationSetting(QStringLiteral("EDOC_TIMEOUT_MS")).trimmed().toInt(&ok);
    return ok && ms > 0 ? ms : 30000;
}

} // namespace

QString CodificaURL(const QString& texto)
{
    QString saida;
    const int fim = int(texto.indexOf(QChar(0)));
    const QString fonte = fim < 0 ? texto : texto.left(fim);
    for (int i = 0; i < fonte.size(); ++i) {
        const char16_t c = fonte.at(i).unicode();
        if (caractereLivre(c)) {
            saida += QChar(c);
        } else if (c == u' ') {
            saida += QLatin1Char('+');
        } else {
            // A surrogate pair is one character: its UTF-8 bytes go together.
            const int n = QChar::isHighSurrogate(c) && i + 1 < fonte.size() && fonte.at(i + 1).isLowSurrogate() ? 2 : 1;
            for (const char b : fonte.mid(i, n).toUtf8())
                saida += QStringLiteral("%%1").arg(uint(uchar(b)), 2, 16, QLatin1Char('0')).toUpper();
            i += n - 1;
        }
    }
    return saida;
}

QString ValorChave(const QString& resposta, const QString& chave)
{
    // Entries end at a line break; the status replies also end them with "|" or ";".
    QString texto = resposta;
    texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QString marca = chave + QLatin1Char('=');
    int p = -1;
    for (int i = int(texto.indexOf(marca)); i >= 0; i = int(texto.indexOf(marca, i + 1))) {
        // A key begins an entry: at the start, after a line break, a blank or an entry's end.
        if (i == 0 || QStringLiteral("\n |;[").contains(texto.at(i - 1))) {
            p = i;
            break;
        }
    }
    if (p < 0)
        return QString();
    QString valor = texto.mid(p + marca.size());
    const int fimLinha = int(valor.indexOf(QLatin1Char('\n')));
    if (fimLinha >= 0)
        valor = valor.left(fimLinha);
    // On one line, the next entry begins with a known key or a section.
    static const QRegularExpression proxima(QStringLiteral("[|; ]+(?=[A-Za-z_]+=|\\[)"));
    const QRegularExpressionMatch m = proxima.match(valor);
    if (m.hasMatch())
        valor = valor.left(m.capturedStart());
    valor.replace(QLatin1Char('|'), QLatin1Char(' '));
    valor.replace(QLatin1Char(';'), QLatin1Char(' '));
    return valor.trimmed();
}

void TF_eDoc::setarParametrosEDoc(const Variant& cnpj)
{
    try {
        TQuery* ativa = retornaQueryAtiva();
        Q_Parametros->Close();
        Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))
            ->SetAsFloat(ativa ? ativa->FieldByName(QStringLiteral("codigo_empresa"))->AsFloat() : vCodigoEmpresa);
        Q_Parametros->Open();
        const std::pair<const char*, const QString*> exigidos[] = {
            {"edoc_host", &txt::HostNaoConfigurado},       {"edoc_porta", &txt::PortaNaoConfigurada},
            {"edoc_grupo", &txt::GrupoNaoConfigurado},     {"edoc_usuario", &txt::UsuarioNaoConfigurado},
            {"edoc_senha", &txt::SenhaNaoConfigurada},     {"edoc_delimitador", &txt::DelimitadorNaoConfigurado},
        };
        for (const auto& [campo, aviso] : exigidos)
            if (Q_Parametros->IsEmpty() || Q_Parametros->FieldByName(QString::fromLatin1(campo))->IsNull())
                throw Exception(*aviso);
        const QString documento = cnpj.IsNull() ? Q_Parametros->FieldByName(QStringLiteral("cnpj"))->AsString() : cnpj.AsString();
        // A host written with its scheme says how it is reached; a bare name is plain http.
        const QString host = Q_Parametros->FieldByName(QStringLiteral("edoc_host"))->AsString().trimmed();
        const QString porta = Q_Parametros->FieldByName(QStringLiteral("edoc_porta"))->AsString().trimmed();
        ServerURL = (host.contains(QLatin1String("://")) ? host : QStringLiteral("http://") + host) + QLatin1Char(':') + porta;
        while (ServerURL.endsWith(QLatin1Char('/')))
            ServerURL.chop(1);
        configuraCliente(documento, Q_Parametros->FieldByName(QStringLiteral("edoc_grupo"))->AsString(),
                         Q_Parametros->FieldByName(QStringLiteral("edoc_usuario"))->AsString(),
                         Q_Parametros->FieldByName(QStringLiteral("edoc_senha"))->AsString());
        delimitador = Q_Parametros->FieldByName(QStringLiteral("edoc_delimitador"))->AsString();
    } catch (const std::exception& e) {
        MessageBox(txt::ErroParametros + QLatin1Char('\r') + semSegredos(ExceptionMessage(e)), Caption(), MB_ICONERROR);
    }
}

void TF_eDoc::configuraCliente(const QString& cnpj, const QString& grupo, const QString& usuario, const QString& senha)
{
    vSenhaManager = senha;
    net::HttpOptions& o = IdHTTP1->Options();
    o.timeoutMs = tempoLimiteMs();
    o.connectTimeoutMs = qMin(o.timeoutMs, 10000);
    o.cookies = true;
    o.followRedirects = false;
    o.raiseFromStatus = 300;
    // Every value is encoded, so a typed "&" or "=" never adds a field; the password goes only
    // where the connection is encrypted.
    QString cookie = QStringLiteral("ManagerAPIWeb=cnpj=") + CodificaURL(cnpj) + QStringLiteral("&grupo=") + CodificaURL(grupo)
                     + QStringLiteral("&usuario=") + CodificaURL(usuario);
    if (ServerURL.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        cookie += QStringLiteral("&senha=") + CodificaURL(senha);
    cookie += QLatin1Char(';');
    IdHTTP1->CustomHeaders().clear();
    IdHTTP1->CustomHeaders().append({QByteArrayLiteral("Cookie"), cookie.toUtf8()});
}

namespace {


} // namespace

QString TF_eDoc::semSegredos(QString texto) const
{
    if (vSenhaManager.isEmpty())
        return texto;
    // Every form a manager may echo the password back in (the scrubber's), the client's own URL
    // encoding of it, and its UTF-8 bytes read as Latin-1 (or the other way round).
    net::SecretScrubber segredos;
    segredos.Add(vSenhaManager);
    segredos.Add(CodificaURL(vSenhaManager));
    segredos.Add(QString::fromLatin1(vSenhaManager.toUtf8()));
    segredos.Add(QString::fromUtf8(vSenhaManager.toLatin1()));
    return segredos.Scrub(texto);
}

QString TF_eDoc::montaConsulta(const QList<QPair<QString, QString>>& campos)
{
    QString q;
    for (const auto& [nome, valor] : campos) {
        q += q.isEmpty() ? QLatin1Char('?') : QLatin1Char('&');
        q += nome;
        if (!valor.isNull())
            q += QLatin1Char('=') + CodificaURL(valor);
    }
    return q;
}

QString TF_eDoc::requisicaoGet(const QString& caminho)
{
    if (ServerURL.isEmpty())
        throw Exception(txt::HostNaoConfigurado);
    net::HttpRequest r;
    r.url = ServerURL + caminho;
    r.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("*/*")});
    return enviaAoManager(r);
}

namespace {

const char kAguardandoManager[] = "korvelAguardandoManager";

// While the manager has not answered, the form's action buttons and its mode list wait with the
// clerk under the wait pointer; they come back as they were once the reply is in.
class EsperaManager {
public:
    explicit EsperaManager(TF_eDoc& form) : form_(form)
    {
        form_.setProperty(kAguardandoManager, true);
        for (TControl* c : std::initializer_list<TControl*>{form.btnEnvia, form.btnResolve, form.btnCancela, form.btnImprime, form.btnPreview,
                                                            form.btnReenvia, form.btnExporta, form.btnInutiliza, form.btnEncerra,
                                                            form.btnAtualizaStatus, form.btnObservacoesRomaneio, form.btnObservacoesCompraGado,
                                                            form.btnDocumentos, form.btnTermoCompromisso, form.btnComprovante, form.comboModo})
            if (c && c->Enabled()) {
                c->SetEnabled(false);
                desligados_.push_back(c);
            }
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~EsperaManager()
    {
        QApplication::restoreOverrideCursor();
        for (TControl* c : desligados_)
            c->SetEnabled(true);
        form_.setProperty(kAguardandoManager, QVariant());
    }
    EsperaManager(const EsperaManager&) = delete;
    EsperaManager& operator=(const EsperaManager&) = delete;

private:
    TF_eDoc& form_;
    std::vector<TControl*> desligados_;
};

} // namespace

// An error status keeps what the manager said with it: its EXCEPTION line is the reason the
// clerk needs, not the bare status. One request at a time: what would start another while one
// waits (a handler the wait let run) is told to wait for the answer.
QString TF_eDoc::enviaAoManager(const net::HttpRequest& r)
{
    if (property(kAguardandoManager).toBool())
        throw Exception(QStringLiteral("Aguarde! O Manager eDoc ainda não respondeu à solicitação anterior."));
    EsperaManager espera(*this);
    try {
        return IdHTTP1->Send(r).Text();
    } catch (const net::EHttpProtocolError& e) {
        const QString corpo = semSegredos(e.ErrorMessage().trimmed());
        if (corpo.isEmpty())
            throw;
        validaException(corpo);
        throw Exception(semSegredos(e.Message()) + QLatin1Char('\r') + corpo);
    }
}

QString TF_eDoc::requisicaoPost(const QString& caminho, const QList<QPair<QString, QString>>& campos)
{
    if (ServerURL.isEmpty())
        throw Exception(txt::HostNaoConfigurado);
    QStringList linhas;
    for (const auto& [nome, valor] : campos)
        if (!valor.isEmpty())
            linhas << nome + QLatin1Char('=') + CodificaURL(valor);
    net::HttpRequest r;
    r.method = QStringLiteral("POST");
    r.url = ServerURL + caminho;
    r.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("*/*")});
    r.body = linhas.join(QLatin1Char('&')).toUtf8();
    r.contentType = QStringLiteral("application/x-www-form-urlencoded");
    return enviaAoManager(r);
}

// The manager says "exception" in its reply's first field; a document that merely contains the
// word (an authorised XML, a reason text) is not an error.
bool TF_eDoc::validaExceptionSemRetornarExcecao(const QString& retorno) const
{
    const int p = delimitador.isEmpty() ? -1 : int(retorno.indexOf(delimitador));
    const QString primeiro = (p < 0 ? retorno : retorno.left(p)).trimmed();
    return primeiro.startsWith(QLatin1String("EXCEPTION"), Qt::CaseInsensitive);
}

void TF_eDoc::validaException(const QString& retorno)
{
    if (!validaExceptionSemRetornarExcecao(retorno))
        return;
    QString resto = retorno;
    cortaCampo(resto, delimitador);
    const QString nome = cortaCampo(resto, delimitador);
    throw Exception(semSegredos(nome + QLatin1Char(' ') + resto));
}

void TF_eDoc::interpretarRetornoManager(const QString& linha, TRetornoManager& retorno, double id_documento)
{
    retorno = TRetornoManager();
    retorno.id_documento = id_documento;
    try {
        const VisaoConsulta visao = abaMDFeAtiva() ? VisaoConsulta::MDFe
                                    : abaCTeAtiva() ? VisaoConsulta::CTe
                                    : abaNFSeAtiva() ? VisaoConsulta::NFSe
                                                     : VisaoConsulta::NFe;
        // A line short of a field its state needs settles nothing: the document stays as it was.
        const QString falta = lerLinhaConsulta(linha, delimitador, visao, retorno);
        if (!falta.isEmpty())
            exibirLog(QStringLiteral("Retorno do Manager eDoc sem ") + falta + QStringLiteral("; o documento fica como estava: ")
                          + semSegredos(linha.trimmed().left(300)),
                      QColor(Qt::red));
        const QString& estado = retorno.situacao;
        if (!estado.isEmpty())
            retorno.descricaoSituacao = abaNFSeAtiva() ? estado : retornaDescricaoSituacao(estado);
    } catch (const std::exception& e) {
        throw Exception(txt::ProblemasDocumento + QLatin1Char('\r') + ExceptionMessage(e));
    }
}

QString TF_eDoc::retornaDescricaoSituacao(const QString& situacao)
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("SELECT SUBSTR(KORVEL_NFE.descricao_situacao(:situacao), 1, 100) descricao FROM dual"));
    q.ParamByName(QStringLiteral("situacao"))->SetAsString(situacao);
    q.Open();
    return q.IsEmpty() ? QString() : q.Fields(0)->AsString();
}

void TF_eDoc::adicionarCamposTX2(QStringList& lista, TQuery* q) { CamposTX2(lista, *q); }

} // namespace korvel::edoc
