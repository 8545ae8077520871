// The NF-e view's requests for one document: its e-mail to the recipient's billing addresses and
// the download of its XML into a folder.
#include "edoc/U_eDoc_LinhaCampo.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFSe.h"
#include "edoc/U_eDoc_Textos.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/net/http.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QFile>


namespace korvel::edoc {

using namespace korvel::ui;

QString TF_eDoc::requisicaoPostLista(const QString& caminho, const QList<QPair<QString, QString>>& campos)
{
    if (ServerURL.isEmpty())
        throw Exception(txt::HostNaoConfigurado);
    QStringList linhas;
    for (const auto& [nome, valor] : campos)
        if (!valor.isEmpty())
            linhas << LinhaCampo(nome, valor);
    net::HttpRequest r;
    r.method = QStringLiteral("POST");
    r.url = ServerURL + caminho;
    r.headers.append({QByteArrayLiteral("Accept"), QByteArrayLiteral("*/*")});
    // The whole list is one encoded line, so no value can end or add a line of its own.
    r.body = CodificaURL(linhas.join(QStringLiteral("\r\n"))).toUtf8();
    r.contentType = QStringLiteral("application/x-www-form-urlencoded");
    return enviaAoManager(r);
}

// One document's e-mail through the manager, once per billing address of its recipient; what
// differs between the NF-e and the CT-e are the path and the texts.
void TF_eDoc::enviarEmailDocumento(const EmailDocumento& d, const QString& chave, const QString& nome, const QString& numero,
                                   double entidade)
{
    try {
        exibirLog(QStringLiteral("Configurando envio de email..."), QColor(Qt::black));
        exibirLog(QStringLiteral("Carregando parâmetros..."), QColor(Qt::black));
        TQuery email(nullptr);
        email.SetDatabaseName(QStringLiteral("Data_Base"));
        email.SQL().SetText(QStringLiteral("SELECT e.email\n"
                                           "  FROM KORVEL_VEN.entidade_email e\n"
                                           " WHERE e.id_entidade = :id_entidade\n"
                                           "   AND e.tipo_mail = 'FA'\n"
                                           " GROUP BY e.email"));
        email.ParamByName(QStringLiteral("id_entidade"))->SetAsFloat(entidade);
        email.Open();
        if (email.IsEmpty()) {
            exibirLog(d.semEmail + nome + d.documento + numero, QColor(Qt::red));
            return;
        }
        for (email.First(); !email.Eof(); email.Next()) {
            const QList<QPair<QString, QString>> campos{
                {QStringLiteral("EmailDestinatario"), email.FieldByName(QStringLiteral("email"))->AsString()},
                {QStringLiteral("ChaveNota"), chave},
                {QStringLiteral("EmailCCo"), QString()},
                {QStringLiteral("EmailCC"), QString()},
                {QStringLiteral("Assunto"), d.assunto},
                {QStringLiteral("Texto"), d.texto},
                {QStringLiteral("AnexaPDF"), QStringLiteral("1")},
            };
            exibirLog(QStringLiteral("Enviando email..."), QColor(Qt::black));
            const QString retorno = requisicaoPostLista(d.caminho, campos);
            exibirLog(QStringLiteral("Recuperando retorno..."), QColor(Qt::black));
            validaException(retorno);
            QString mostrado = retorno;
            mostrado.remove(QStringLiteral("OK,"));
            exibirLog(mostrado + d.enviado + numero + QStringLiteral(" ! Destinatário :") + nome, QColor(Qt::darkGreen));
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        habilitaBotoes(true, false);
        exibirLog(ExceptionMessage(e), QColor(Qt::red));
    }
}

} // namespace korvel::edoc
