// The NFS-e side of the manager's actions: the ticked NFS-e sent as one request, each answer of
// the manager read and settled into the invoice's state, the verification key typed for an NFS-e
// the city hall left without one, the resolve of NFS-e still processing, the discard of rejected
// ones at the manager, the service-status display and the e-mail through the manager.
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_Selecao.h"
#include "edoc/U_eDoc_NFSe.h"
#include "framework/core/U_Rotinas_BD.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/dialogs/U_eDocSetaChaveNFSe.h"

#include "platform/core/files.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/net/download.h"
#include "platform/net/http.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"
#include "platform/ui/services.h"
#include "platform/ui/timers.h"

#include <QDir>
#include <QSet>
#include <QFile>
#include <QUrl>

#include <algorithm>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

// The order of these names matters: a reply is read by position, not by name. lerRetornoNFSe slips
// an empty field in after the second one, so nprotocolo,idintegracao,motivo is read as protocol,
// integration id, empty code, reason. The consults by handle, by integration id and by RPS share
// this list, so one reader serves them all; a field added or moved here has to be matched there.
const QString kCamposNFSe =
    QStringLiteral("nprotocolo,idintegracao,motivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nrps,serie,nprotcanc");

// Splits a reply into its non-blank lines, whichever line ending it uses. Lines are kept
// untrimmed. A blank reply gives an empty list, which is why callers take the first line with
// value(0): it yields an empty string instead of failing.
QStringList linhasNFSe(const QString& resposta)
{
    QString t = resposta;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList r;
    for (const QString& l : t.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            r << l;
    return r;
}

// The text between the marker and the next ")" after it; empty when the marker is missing.
QString entre(const QString& texto, const QString& marca, int& desde)
{
    // The search starts at desde, which each hit moves on, so successive calls walk the text from
    // left to right. With "rps(12) série(1)" the first call finds its marker at 0, takes "12" and
    // leaves desde at 6, the closing bracket; the second call searches from there and takes "1". A
    // missing marker leaves desde where it was.
    const int a = int(texto.indexOf(marca, desde, Qt::CaseInsensitive));
    if (a < 0)
        return QString();
    const int inicio = a + int(marca.size());
    const int b = int(texto.indexOf(QLatin1Char(')'), inicio));
    // Without a closing bracket the value runs to the end of the text, and desde goes there too,
    // so a later call finds nothing more.
    desde = b < 0 ? int(texto.size()) : b;
    return (b < 0 ? texto.mid(inicio) : texto.mid(inicio, b - inicio)).trimmed();
}

using U_Rotinas_BD::NovaConsulta;

} // namespace

// Decided by the wording alone: the word NENHUM anywhere in the reply, in any letter case, means
// nothing was found. Every other text counts as found, an error message included, so callers also
// pass the reply through validaException.
bool TVisaoNFSe::nfseEncontrada(const QString& retorno) { return !retorno.toUpper().contains(QLatin1String("NENHUM")); }

void TVisaoNFSe::atualizaStatusNFSe()
{
    // The button doubles as the guard: while it is disabled, a further call returns here and
    // leaves the display as it is.
    if (!f.btnAtualizaStatus->Enabled())
        return;
    try {
        f.btnAtualizaStatus->SetEnabled(false);
        f.TrataCertificadoVencido(QString());
        f.lblAmbiente->SetCaption(QStringLiteral("Produção"));
        f.comboModo->SetItemIndex(0);
        f.comboModo->SetEnabled(false);
        f.GroupBoxMotivoContingencia->SetVisible(false);
        f.lblSefaz->SetCaption(QStringLiteral("-"));
        f.lblScan->SetCaption(QStringLiteral("-"));
        f.TimerAtualizaStatus->SetEnabled(false);
    } catch (const std::exception& e) {
        throw Exception(ExceptionMessage(e));
    }
}

void TVisaoNFSe::enviarNFSeFacade(TQuery* query)
{
    // The step runs inside processaLoteNFSe before that call returns, so capturing by reference is
    // sound. The boletos come after the whole batch has been answered. An NFS-e refused in its own
    // reply line does not hold them back, since enviarLoteNFSe logs that failure itself; a failure
    // while building or posting the batch does, because it leaves the step early.
    processaLoteNFSe(query, QStringLiteral("E"), [&] {
        enviarLoteNFSe(query);
        f.exibirLog(QString(), QColor(Qt::black));
        f.gerarBoletosAposEnvio(query);
    });
}

// The send and the resolve of the marked NFS-e: the service status first, the marks put back
// however the step ends, a failure written to the log.
void TVisaoNFSe::processaLoteNFSe(TQuery* query, const QString& modo, const std::function<void()>& passo)
{
    // Checked outside the try: when the selection is refused, nothing has been cleared or changed
    // yet, and an exception from the check goes straight to the caller.
    if (!f.visaoNFe->verificaSelecaoEnvio(modo))
        return;
    try {
        if (!query->IsEmpty())
            atualizaStatusNFSe();
        f.RichProgresso->clear();
        passo();
        f.remarcarSelecaoNFe(query);
    } catch (const EAbort&) {
        // An abort ends here silently: the marks return, but no line is logged and the caller sees
        // a normal return. This handler has to stay ahead of the general one, which would log it
        // as an error.
        f.remarcarSelecaoNFe(query);
    } catch (const std::exception& e) {
        f.remarcarSelecaoNFe(query);
        f.exibirLog(ExceptionMessage(e), QColor(Qt::red));
    }
}

void TVisaoNFSe::enviarLoteNFSe(TQuery* query)
{
    f.exibirLog(QStringLiteral("Montando lote de envio NFSe..."), QColor(Qt::black));
    const QString cidade = cidadeNFSe();
    // The request is a list of lines: the layout header first, then the block of each NFS-e in the
    // order of the query. They are joined with CRLF only when posted.
    QStringList texto{QStringLiteral("formato=tx2")};
    if (cidade.toUpper() != QLatin1String("BIRIGUI"))
        texto << QStringLiteral("padrao=TecnoNFSe");
    texto << QStringLiteral("nomecidade=") + cidade;

    // Until the request leaves, an NFS-e put in processing for it has reached nobody: a failure
    // sends each of them back to typing.
    QList<int> lote;
    try {
        for (query->First(); !query->Eof(); query->Next()) {
            TNFe nfe;
            nfe.id_nota = int(query->FieldByName(QStringLiteral("id_nota_fiscal"))->AsInteger());
            // The id joins lote only after its state was changed, so the rollback below touches
            // just the invoices this loop has really put in processing.
            f.visaoNFe->setarSituacaoNFeProcessamento(nfe.id_nota);
            lote << nfe.id_nota;
            // Comes before the block is generated and before the log line reads numero_documento
            // from the query.
            f.atualizarNumeroDocumento(query);
            gerarNFSe(nfe);
            texto << nfe.NFe;
            f.exibirLog(QStringLiteral("NFSe ") + query->FieldByName(QStringLiteral("numero_documento"))->AsString()
                          + QStringLiteral(" adicionada ao lote."),
                      QColor(Qt::black));
        }
    } catch (...) {
        // Each invoice gets a try of its own, so one that cannot be put back does not keep the
        // others in processing. The original failure is then thrown on, and processaLoteNFSe logs
        // it and restores the marks.
        for (int id : lote) {
            try {
                f.visaoNFe->setarSituacaoNFeDigitacao(id);
            } catch (const std::exception& e) {
                f.exibirLog(ExceptionMessage(e), QColor(Qt::red));
            }
        }
        throw;
    }

    f.exibirLog(QStringLiteral("Enviando Lote...aguardando retorno..."), QColor(Qt::black));
    // From here on the rollback no longer applies. If the post fails, by a timeout for example,
    // the manager may already hold the batch, so the invoices stay in processing and resolverNFSe
    // can settle them later.
    const QString resposta = f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/nfse/envia"), {{QStringLiteral("arquivo"), texto.join(QStringLiteral("\r\n"))}});
    // A reply may name an NFS-e on more than one line: its key is asked for, and it is settled, once.
    QSet<QString> atendidas;
    // Taken by value because the body replaces the line with the reply of a consult, and both
    // branches then go through the same reading below.
    for (QString linha : linhasNFSe(resposta)) {
        try {
            if (linha.contains(QLatin1String("EspdManNFSeJaExiste"), Qt::CaseInsensitive)) {
                // The manager already has this RPS, so its present state is consulted and applied
                // as if it were the answer to this send. This path asks for no key and does not
                // touch atendidas.
                linha = consultarNFSeExistente(linha);
            } else {
                // An empty delimiter is ruled out first, because indexOf would report it as found
                // at 0. With "," as delimiter, "H1,25,x" gives p = 2 and handle "H1"; the
                // remainder "25,x" gives q = 2 and integration id "25".
                const int p = f.delimitador.isEmpty() ? -1 : int(linha.indexOf(f.delimitador));
                const QString handle = p < 0 ? QString() : linha.left(p).trimmed();
                if (handle.isEmpty())
                    break;
                f.validaException(linha);
                // The key is asked for the NFS-e this line answers for, named by its integration id.
                QString resto = linha.mid(p + f.delimitador.size());
                const int q = int(resto.indexOf(f.delimitador));
                const QString integracao = (q < 0 ? resto : resto.left(q)).trimmed();
                if (!integracao.isEmpty() && atendidas.contains(integracao))
                    continue;
                // Recorded before the dialog and the requests, so a second line for the same id is
                // skipped even if this one fails halfway. Lines without an id are never treated as
                // repeats.
                atendidas.insert(integracao);
                if (!integracao.isEmpty() && query->Locate(QStringLiteral("id_nota_fiscal"), Variant(integracao.toDouble()))) {
                    // Locate has just moved the query to the invoice of this line, so the number
                    // shown belongs to it. ShowModal holds the loop, and the resolve request
                    // leaves only once the dialog is closed.
                    auto* dialogo = CreateForm<TF_eDocSetaChaveNFSe>(&f);
                    dialogo->edNFSe->SetText(query->FieldByName(QStringLiteral("numero_documento"))->AsString());
                    dialogo->ShowModal();
                    dialogo->Free();
                }
                // The manager settles the NFS-e with the key; its answer is the consult that follows.
                f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/nfse/resolve"), {{QStringLiteral("NomeCidade"), cidade}, {QStringLiteral("Handle"), handle}});
                linha = consultarNFSeHandle(handle);
            }
            // By now the line is a consult reply, from either branch. It is validated whole, but
            // only its first non-blank line is read, as each consult asks about one NFS-e.
            f.validaException(linha);
            TRetornoManager retorno;
            lerRetornoNFSe(linhasNFSe(linha).value(0), retorno);
            // Only an NFS-e of this batch is settled by its answer.
            if (!query->Locate(QStringLiteral("id_nota_fiscal"), Variant(retorno.id_documento))) {
                f.exibirLog(QStringLiteral("Retorno do Manager e-Doc para NFSe fora do lote ignorado: ") + retorno.chaveAcesso, QColor(Qt::black));
                continue;
            }
            aplicarRetornoNFSe(retorno);
            f.exibirRetornoDocumento(retorno, QStringLiteral("NFS-e"));
        } catch (const EAbort&) {
            // An abort ends the whole batch and is absorbed by processaLoteNFSe; replies not yet
            // read stay unapplied.
            throw;
        } catch (const std::exception& e) {
            // Any other failure costs only its own line: it is logged, the marks are put back and
            // the next reply line is read.
            f.exibirLog(ExceptionMessage(e), QColor(Qt::red));
            f.remarcarSelecaoNFe(query);
        }
    }
}

QString TVisaoNFSe::consultarNFSeHandle(const QString& handle)
{
    return f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfse/consulta?Campos=") + kCamposNFSe + QStringLiteral("&visao=TspdNFSe&Filtro=handle=")
                         + CodificaURL(handle));
}

QString TVisaoNFSe::consultarNFSeIntegracao(double id_nota_fiscal)
{
    // The id travels as a double but is written through qint64: QString::number on the double
    // keeps six significant digits, so 1234567 would go out as 1.23457e+06 and match nothing.
    return f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfse/consulta?Campos=") + kCamposNFSe
                         + QStringLiteral("&visao=TspdNFSe&Filtro=idintegracao=") + QString::number(qint64(id_nota_fiscal)));
}

QString TVisaoNFSe::consultarNFSeRps(const QString& cnpj, const QString& rps, const QString& serie)
{
    // The values may come from a reply: each is encoded, so none can add a condition of its own.
    return f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfse/consulta?Campos=") + kCamposNFSe + QStringLiteral("&Visao=TspdNFSe&Filtro=cnpj=")
                         + CodificaURL(cnpj) + QStringLiteral("+and+nrps=") + CodificaURL(rps) + QStringLiteral("+and+serie=")
                         + CodificaURL(serie));
}

QString TVisaoNFSe::consultarNFSeExistente(const QString& linha)
{
    // Both calls share desde, so the series is searched only after the RPS number; swapping them
    // would miss the number. The CNPJ comes from the company's parameters, not from the reply.
    int desde = 0;
    const QString rps = entre(linha, QStringLiteral("rps("), desde);
    const QString serie = entre(linha, QStringLiteral("série("), desde);
    return consultarNFSeRps(f.Q_Parametros->FieldByName(QStringLiteral("cnpj"))->AsString(), rps, serie);
}

void TVisaoNFSe::lerRetornoNFSe(const QString& linha, TRetornoManager& retorno)
{
    // The NFS-e consult has no status-code field: an empty one goes in its place, so the fields
    // line up with the common reading (protocol, integration id, code, reason, state, ...).
    QString comum = linha;
    // With "|" as delimiter, "123|25|motivo" has its first two at 3 and 6; inserting one at 6
    // gives "123|25||motivo", so the reason moves to the fourth place. A line with fewer than two
    // delimiters is passed on unchanged.
    const QString& d = f.delimitador;
    const int a = d.isEmpty() ? -1 : int(comum.indexOf(d));
    const int b = a < 0 ? -1 : int(comum.indexOf(d, a + d.size()));
    if (b >= 0)
        comum.insert(b, d);
    f.interpretarRetornoManager(comum, retorno, 0);
    // The integration id, read as chaveAcesso, is the invoice's own id. Text that is not a number
    // becomes 0, which aplicarRetornoNFSe refuses; a blank one leaves id_documento as the common
    // reading set it.
    if (!retorno.chaveAcesso.trimmed().isEmpty())
        retorno.id_documento = retorno.chaveAcesso.trimmed().toInt();
    const QString s = retorno.situacao.toUpper();
    // Both words become "D", which makes aplicarRetornoNFSe discard the manager's copy and return
    // the invoice to typing. Other states pass through as they were read.
    if (s == QLatin1String("REGISTRADA") || s == QLatin1String("PENDENTE"))
        retorno.situacao = QStringLiteral("D");
    if (retorno.descricaoRetorno.isEmpty())
        retorno.descricaoRetorno = retorno.descricaoSituacao;
}

void TVisaoNFSe::aplicarRetornoNFSe(const TRetornoManager& retorno)
{
    const int id = int(retorno.id_documento);
    // Refused before any state is touched, so an answer without a usable id changes no invoice.
    if (id <= 0)
        throw Exception(QStringLiteral("Atenção! O Manager eDoc não informou o código de integração da NFSe."));
    // The letters are compared exactly, case included. A state outside A, G, C, P and D leaves the
    // invoice as it is and raises nothing.
    const QString& s = retorno.situacao;
    if (s == QLatin1String("A")) {
        f.visaoNFe->setarSituacaoNFeAutorizada(retorno);
    } else if (s == QLatin1String("G")) {
        f.visaoNFe->setarSituacaoNFeDenegada(id);
    } else if (s == QLatin1String("C")) {
        f.visaoNFe->setarSituacaoNFeCancelada(retorno.chaveAcesso, retorno.protocoloCancelamento, retorno.dataCancelamento, id);
    } else if (s == QLatin1String("P")) {
        f.visaoNFe->setarSituacaoNFeProcessamento(id);
    } else if (s == QLatin1String("D")) {
        // The manager's copy goes first: without it the invoice could not be sent again.
        descartarNFSe(id);
        // Reached only when the discard succeeded: descartarNFSe throws otherwise, and the invoice
        // keeps its present state.
        f.visaoNFe->setarSituacaoNFeDigitacao(id);
    }
}

QString TVisaoNFSe::buscarHandleNFSe(double id_nota_fiscal)
{
    const QString cnpj = f.Q_Parametros->FieldByName(QStringLiteral("cnpj"))->AsString();
    const QString resposta = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfse/consulta?limite=1&Campos=handle&Visao=TspdNFSe&Filtro=cnpj=")
                                           + CodificaURL(cnpj) + QStringLiteral("+and+idintegracao=")
                                           + QString::number(qint64(id_nota_fiscal)));
    // Tested before the general validation, so that a missing NFS-e is reported with the CNPJ and
    // id that were searched.
    if (!nfseEncontrada(resposta))
        throw Exception(QStringLiteral("NFSe não encontrada no Manager e-Doc! CNPJ ") + cnpj + QStringLiteral("Código Integração: ")
                        + QString::number(qint64(id_nota_fiscal)));
    f.validaException(resposta);
    return linhasNFSe(resposta).value(0).trimmed();
}

void TVisaoNFSe::descartarNFSe(double id_nota_fiscal)
{
    // A handle that is not found and a discard the manager refuses both leave as one Exception
    // with the same opening words. aplicarRetornoNFSe relies on that throw to stop before it
    // changes the invoice.
    try {
        const QString handle = buscarHandleNFSe(id_nota_fiscal);
        f.validaException(f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/nfse/descarta"),
                                       {{QStringLiteral("NomeCidade"), cidadeNFSe()}, {QStringLiteral("handle"), handle}}));
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Problemas ao descartar NFse do Manager e-Doc!") + ExceptionMessage(e));
    }
}

void TVisaoNFSe::resolverNFSeFacade(TQuery* query)
{
    processaLoteNFSe(query, QStringLiteral("R"), [&] {
        resolverNFSe(query);
        f.exibirLog(QString(), QColor(Qt::black));
    });
}

// Looks each marked NFS-e up by integration id, then by CNPJ, RPS number and series. What is found
// goes through the same reading and settling as a send reply; what neither search finds returns to
// typing.
void TVisaoNFSe::resolverNFSe(TQuery* query)
{
    f.exibirLog(QStringLiteral("Resolvendo..."), QColor(Qt::black));
    const QString cnpj = f.Q_Parametros->FieldByName(QStringLiteral("cnpj"))->AsString();
    for (query->First(); !query->Eof(); query->Next()) {
        const double id = query->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat();
        const QString numero = query->FieldByName(QStringLiteral("numero_documento"))->AsString();
        const QString serie = query->FieldByName(QStringLiteral("serie"))->AsString();
        try {
            f.exibirLog(QStringLiteral("NFSe ") + numero, QColor(Qt::black));
            f.exibirLog(QStringLiteral("Consultando primeira tentativa..."), QColor(Qt::black));
            QString resposta = consultarNFSeIntegracao(id);
            f.validaException(resposta);
            if (!nfseEncontrada(resposta)) {
                f.exibirLog(QStringLiteral("  NFSe não localizada..."), QColor(Qt::black));
                f.exibirLog(QStringLiteral("Consultando segunda tentativa......"), QColor(Qt::black));
                resposta = consultarNFSeRps(cnpj, numero, serie);
                f.validaException(resposta);
            }
            // Asked again because the reply may now be that of the second search.
            if (nfseEncontrada(resposta)) {
                f.exibirLog(QStringLiteral("Resolvendo NFSe..."), QColor(Qt::black));
                TRetornoManager retorno;
                lerRetornoNFSe(linhasNFSe(resposta).value(0), retorno);
                // The answer found by the RPS number is this NFS-e's, whatever id it carries.
                if (retorno.id_documento != id)
                    retorno.id_documento = id;
                aplicarRetornoNFSe(retorno);
                f.exibirRetornoDocumento(retorno, QStringLiteral("NFS-e"));
            } else {
                // There is nothing to discard at the manager here, so only the local state changes
                // and the NFS-e can be sent anew.
                f.visaoNFe->setarSituacaoNFeDigitacao(int(id));
                f.exibirLog(QStringLiteral("  NFSe não localizada, envie-a novamente..."), QColor(Qt::black));
            }
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            // A failure stays with its own NFS-e, and the loop goes on to the next one; only an
            // abort leaves it.
            f.exibirLog(ExceptionMessage(e), QColor(Qt::red));
            f.remarcarSelecaoNFe(query);
        }
    }
}

void TVisaoNFSe::verificaSelecaoReenviarEmailNFSe(TQuery* query)
{
    // The condition looks at the current row of the query it is given and accepts only states A
    // and C. The method returns no verdict, so only an exception out of this check can keep
    // gerenciaReenvioemailsNFSe from going on.
    checaSelecao(
        query,
        [](TQuery* q) {
            const QString s = q->FieldByName(QStringLiteral("situacao"))->AsString();
            return s == QLatin1String("A") || s == QLatin1String("C");
        },
        QStringLiteral("Para a(s) NFSe(s) "),
        QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de NFSes Autorizadas ou "
                       "Canceladas! "),
        QStringLiteral("Atenção! Selecione uma NFS-e para prosseguir! "));
}

void TVisaoNFSe::gerenciaReenvioemailsNFSe(TQuery* query)
{
    verificaSelecaoReenviarEmailNFSe(query);
    if (MessageDlg(QStringLiteral("Deseja reenviar o email da NFS-e?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    f.RichProgresso->clear();
    f.habilitaBotoes(false, false);
    // Has to be a named local: it then lives through the whole loop and ends with the method, also
    // when an exception leaves it.
    ReabilitaBotoes reabilita{&f};
    // enviarEmailNFSe logs its own failures, so one NFS-e that cannot be mailed does not stop the
    // rest; an abort does.
    for (query->First(); !query->Eof(); query->Next())
        enviarEmailNFSe(query->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat(), query->FieldByName(QStringLiteral("nome_dest"))->AsString(),
                        query->FieldByName(QStringLiteral("numero_documento"))->AsString(),
                        query->FieldByName(QStringLiteral("id_entidade_dest"))->AsFloat());
}

void TVisaoNFSe::enviarEmailNFSe(double id_nota_fiscal, const QString& nome, const QString& numero, double id_entidade)
{
    const QString assunto = QStringLiteral("Envio de Nota de Serviço Eletronica - ") + numero;
    const QString texto = QStringLiteral("Segue em anexo o XML e o PDF da Nota de Servico Eletronica, numero documento: ") + numero;
    try {
        f.exibirLog(QStringLiteral("Configurando envio de email..."), QColor(Qt::black));
        f.exibirLog(QStringLiteral("Carregando parâmetros..."), QColor(Qt::black));
        // The grouping gives one row per address, so an address registered twice for the entity
        // gets a single message.
        auto email = NovaConsulta(QStringLiteral("SELECT e.email FROM KORVEL_VEN.entidade_email e\n"
                                                 " WHERE e.id_entidade = :id_entidade AND e.tipo_mail = 'FA'\n"
                                                 " GROUP BY e.email"));
        email->ParamByName(QStringLiteral("id_entidade"))->SetAsFloat(id_entidade);
        email->Open();
        if (email->IsEmpty()) {
            f.exibirLog(QStringLiteral("Não existe email cadastrado para destinatário: ") + nome + QStringLiteral(", nota :") + numero, QColor(Qt::red));
            return;
        }
        // One request goes out per address, and the handle is looked up anew for each. A failure
        // at one address leaves the loop, so the remaining addresses of this NFS-e are not tried.
        for (email->First(); !email->Eof(); email->Next()) {
            const QList<QPair<QString, QString>> campos{
                {QStringLiteral("EmailTomador"), email->FieldByName(QStringLiteral("email"))->AsString()},
                {QStringLiteral("Handle"), buscarHandleNFSe(id_nota_fiscal)},
                {QStringLiteral("CNPJ"), f.Q_Parametros->FieldByName(QStringLiteral("cnpj"))->AsString()},
                {QStringLiteral("NomeCidade"), cidadeNFSe()},
                {QStringLiteral("EmailCCo"), QString()},
                {QStringLiteral("EmailCC"), QString()},
                {QStringLiteral("Assunto"), assunto},
                {QStringLiteral("Texto"), texto},
            };
            f.exibirLog(QStringLiteral("Enviando email..."), QColor(Qt::black));
            const QString retorno = f.requisicaoPostLista(QStringLiteral("/ManagerAPIWeb/nfse/email"), campos);
            f.exibirLog(QStringLiteral("Recuperando retorno..."), QColor(Qt::black));
            f.validaException(retorno);
            QString mostrado = retorno;
            // Only the text for the log loses its "OK,"; the validation above has already seen the
            // reply as it came.
            mostrado.remove(QStringLiteral("OK,"));
            f.exibirLog(mostrado + QStringLiteral("! Nota: ") + numero + QStringLiteral(" ! Destinatário :") + nome, QColor(Qt::darkGreen));
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        f.habilitaBotoes(true, false);
        f.exibirLog(ExceptionMessage(e), QColor(Qt::red));
    }
}

} // namespace korvel::edoc

namespace korvel::edoc {

void TVisaoNFSe::exportarXmlNFSe(const QString& pasta, double id_nota_fiscal)
{
    // The query belongs to the form: whatever row it held is replaced here, and it stays open on
    // this invoice afterwards. It is closed first so that the new parameter takes effect on
    // opening.
    f.Q_cancelamento->Close();
    f.Q_cancelamento->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsFloat(id_nota_fiscal);
    f.Q_cancelamento->Open();
    if (f.Q_cancelamento->IsEmpty())
        throw Exception(QStringLiteral("NFSe não encontrada: ") + QString::number(qint64(id_nota_fiscal)));
    // The RPS number names the file: only a number may, so nothing else picks the path.
    const QString numero = f.Q_cancelamento->FieldByName(QStringLiteral("numero_documento"))->AsString().trimmed();
    // The empty case needs its own test, because all_of is true for an empty range. "15" passes
    // and becomes 15.xml in the folder; "../15" is refused.
    if (numero.isEmpty() || !std::all_of(numero.cbegin(), numero.cend(), [](QChar c) { return c.isDigit(); }))
        throw Exception(QStringLiteral("Número de RPS inválido: ") + numero);
    const QString emissao = FormatDateTime(QStringLiteral("dd/mm/yyyy"), f.Q_cancelamento->FieldByName(QStringLiteral("data_emissao"))->AsDateTime());
    // The range is the invoice's own RPS number, and the town the company's.
    const QString resposta = f.requisicaoPostLista(QStringLiteral("/ManagerAPIWeb/nfse/exportaxml"),
                                                 {{QStringLiteral("DtInicial"), emissao},
                                                  {QStringLiteral("DtFinal"), emissao},
                                                  {QStringLiteral("NInicial"), numero},
                                                  {QStringLiteral("NFinal"), numero},
                                                  {QStringLiteral("Tipo"), QStringLiteral("EMISSAO")},
                                                  {QStringLiteral("NomeCidade"), cidadeNFSe()},
                                                  {QStringLiteral("URL"), QStringLiteral("1")},
                                                  {QStringLiteral("CNPJ"), f.Q_Parametros->FieldByName(QStringLiteral("cnpj"))->AsString()}})
                                 .trimmed();
    // An error reply is reported as such here, before the text is treated as an address.
    f.validaException(resposta);
    // Only an address on the manager's own server is fetched.
    const QUrl endereco(resposta, QUrl::StrictMode);
    const QString esquema = endereco.scheme().toLower();
    // The address must parse strictly, use http or https and have the same host as ServerURL,
    // ignoring case. Otherwise the message quotes at most 200 characters of the reply, passed
    // through semSegredos.
    if (resposta.isEmpty() || !endereco.isValid() || (esquema != QLatin1String("http") && esquema != QLatin1String("https"))
        || endereco.host().compare(QUrl(f.ServerURL).host(), Qt::CaseInsensitive) != 0)
        throw Exception(QStringLiteral("O Manager eDoc indicou para a NFSe ") + numero + QStringLiteral(" um endereço que não é do seu servidor: ")
                        + f.semSegredos(resposta.left(200)));
    const QString arquivo = QDir(pasta).filePath(numero + QStringLiteral(".xml"));
    net::HttpOptions opcoes = net::DownloadOptions();
    // The host was checked on this address alone; a followed redirect could lead to another one
    // after the check.
    opcoes.followRedirects = false;
    opcoes.timeoutMs = f.IdHTTP1->Options().timeoutMs;
    opcoes.connectTimeoutMs = f.IdHTTP1->Options().connectTimeoutMs;
    // Writes directly under the final name, so the content can be checked only once the file is
    // there, and a wrong one has to be deleted again.
    net::DownloadToFile(endereco.toString(), arquivo, opcoes);
    QFile lido(arquivo);
    if (!lido.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Não foi possível ler ") + arquivo);
    const QString texto = QString::fromUtf8(lido.readAll());
    // Closed before the file is removed or rewritten below; Windows can refuse to delete a file
    // that is still open.
    lido.close();
    // Only the NFS-e itself stays under its number: an error page in its place is removed.
    QString veio;
    if (!documentoDoTipo(texto, QStringLiteral("CompNfse"), veio)) {
        QFile::remove(arquivo);
        throw Exception(QStringLiteral("O Manager eDoc não devolveu o XML da NFSe ") + numero + QStringLiteral("; veio ") + f.semSegredos(veio));
    }
    QString causa;
    // The file is written again from the decoded text, so what stays on disk is the very text that
    // was checked, in UTF-8.
    if (!WriteFileWhole(arquivo, texto.toUtf8(), causa))
        throw Exception(QStringLiteral("Não foi possível gravar ") + arquivo + QStringLiteral(": ") + causa);
}

} // namespace korvel::edoc
