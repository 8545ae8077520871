// The DANFE of a supplier's document, asked of the e-document manager the invoice list is
// configured for (or, when the host opened the XML dialog without the list, the one the dialog's
// opening prepared): the manager answers with the address of the PDF, which is downloaded into
// the temporary folder and opened with the desktop's program.
#include "xml_import/U_Dados_XML_Novo.h"
#include "xml_import/de_para_comum.h"

#include "invoices/U_Manager_EDoc.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/core/erro_interno.h"
#include "platform/data/query.h"
#include "platform/net/download.h"
#include "platform/net/http.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QUrl>

namespace korvel::xml_import::comum {

namespace {

// The manager's connection of the list when it is open, else of the XML dialog; a mapping form
// lives under one of the two.
invoices::AcessoManager acessoDoManager()
{
    if (invoices::TF_Nota_Entrada_Novo* lista = invoices::F_Nota_Entrada_Novo) {
        lista->ConectaManagerEDoc();
        TQuery* p = lista->Q_ParametrosEDoc;
        return {lista->ServerURL, p->FieldByName(QStringLiteral("CNPJ"))->AsString(), p->FieldByName(QStringLiteral("XML_GRUPO"))->AsString(),
                p->FieldByName(QStringLiteral("XML_USUARIO"))->AsString(), p->FieldByName(QStringLiteral("XML_SENHA"))->AsString()};
    }
    if (F_Dados_XML_Novo)
        return F_Dados_XML_Novo->acessoManager();
    ErroInterno(QStringLiteral("o DANFE foi pedido sem a lista de notas nem o diálogo de XML abertos"));
}

} // namespace

void abreDanfe(const QString& chave)
{
    const invoices::AcessoManager acesso = acessoDoManager();
    const QUrl base(acesso.url);
    if (acesso.url.trimmed().isEmpty() || !base.isValid() || base.host().isEmpty())
        throw Exception(QStringLiteral("O endereço do gerenciador de documentos eletrônicos não está configurado."));
    net::HttpClient http;
    invoices::PreparaClienteManager(http, acesso);
    const QString endereco = http.Get(acesso.url + QStringLiteral("/ManagerAPIWeb/nfe/imprime?ChaveNota=")
                                      + QString::fromLatin1(QUrl::toPercentEncoding(chave)) + QStringLiteral("&Url=1"))
                                 .Text()
                                 .trimmed();
    // The reply names the PDF: only one the manager itself serves is fetched, never another host
    // the reply might point the workstation to.
    const QUrl pdf = base.resolved(QUrl(endereco));
    if (endereco.isEmpty() || !pdf.isValid() || (pdf.scheme() != QLatin1String("http") && pdf.scheme() != QLatin1String("https"))
        || pdf.host().compare(base.host(), Qt::CaseInsensitive) != 0)
        throw Exception(QStringLiteral("O gerenciador de documentos eletrônicos não devolveu o endereço do DANFE da chave ") + chave
                        + QStringLiteral(" no seu próprio servidor: ") + endereco.left(200));
    // A PDF of the same key left by an earlier view is replaced.
    const QString arquivo = net::TemporaryFolder() + chave + QStringLiteral(".pdf");
    try {
        net::DownloadToFile(pdf.toString(), arquivo);
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Não foi possível baixar o DANFE da chave ") + chave + QStringLiteral(": ") + ui::ExceptionMessage(e));
    }
    if (!ui::ShellExecuteFile(QStringLiteral("open"), arquivo))
        throw Exception(QStringLiteral("Não foi possível abrir o arquivo ") + arquivo);
}

} // namespace korvel::xml_import::comum
