// The other operations on an issued coupon, through the manager: the cancellation (the cash
// closing rule, and a transaction that commits only when the manager confirms), the disabling of
// numbers never issued, printing and second copies, the preview, the buyer's e-mail and the
// recovery of the authorised XML; and the download of a PDF the manager points to.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc_Cupom.h"
#include "edoc/U_eDoc_Cupom_Interno.h"

#include "platform/core/exceptions.h"
#include "platform/net/http.h"
#include "platform/net/secrets.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QDir>
#include <QTemporaryFile>
#include <QFile>
#include <QUrl>

namespace korvel::edoc {

using namespace korvel::ui;
using cupom::consulta;

namespace {

// A key as a file name: its letters and digits only.
QString nomeSeguro(const QString& chave)
{
    // Accented letters are dropped as well as punctuation, so no slash, dot or colon from the key
    // can reach the path built from this name. A key with nothing left gives "documento", so the
    // name is never empty.
    QString n;
    for (const QChar c : chave)
        if (c.isLetterOrNumber() && c.unicode() < 128)
            n += c;
    return n.isEmpty() ? QStringLiteral("documento") : n;
}

// Fields are counted from 1, as the callers number them. A reply with fewer fields gives an empty
// string instead of an error.
QString campo(const QString& r, const QString& d, int n) { return r.split(d).value(n - 1); }
QString restoDepois(const QString& r, const QString& d, int n)
{
    // Starting one delimiter length before the text makes the first search begin at 0. With "," as
    // delimiter, "10,20,a,b" and n = 2, p goes from -1 to 2, then to 5, and the result is "a,b": a
    // description that contains the delimiter stays whole, where campo would cut it.
    int p = -int(d.size());
    for (int i = 0; i < n; ++i) {
        p = int(r.indexOf(d, p + d.size()));
        // Fewer than n delimiters means there is no remainder, so the result is empty.
        if (p < 0)
            return QString();
    }
    return r.mid(p + d.size());
}

} // namespace

// Resolves the address the manager returned, checks it against the base, downloads it and leaves
// the PDF in a temporary file whose path is returned. Every failure is raised as an exception, so
// a returned path points to a file that was written in full.
QString cupom::baixarPDF(net::HttpClient& cliente, const QString& base, const QString& endereco, const QString& chave)
{
    const QUrl origem(base);
    QUrl url(endereco.trimmed());
    // An address without a scheme, such as "/pdf/1.pdf", is completed from the base. This must
    // come before the host check, because "//other/1.pdf" also counts as relative and shows its
    // host only once resolved.
    if (url.isRelative())
        url = origem.resolved(url);
    // The empty host is refused separately, since two empty hosts would compare as equal.
    const bool mesmoHost = (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"))
                           && url.host().compare(origem.host(), Qt::CaseInsensitive) == 0 && !url.host().isEmpty();
    if (!mesmoHost)
        throw Exception(QStringLiteral("O endereço do PDF não pertence ao Manager eDoc: ") + net::RedactUrl(url.toString()));
    const net::HttpResponse r = cliente.Get(url.toString());
    // An error page or a text message can arrive in place of the document. Checking the signature
    // keeps it from being saved as .pdf and handed to the viewer or the printer.
    if (!r.body.startsWith("%PDF-"))
        throw Exception(QStringLiteral("O arquivo recebido do Manager eDoc não é um PDF: ") + net::RedactUrl(url.toString()));
    // A name of its own, made by the system's call: a predictable one in the shared temporary folder
    // could be a link another user laid there first.
    QTemporaryFile f(QDir(QDir::tempPath()).filePath(nomeSeguro(chave) + QStringLiteral("-XXXXXX.pdf")));
    // Otherwise the destructor would delete the file on return, before the program that opens or
    // prints it could read it. Nothing here deletes it later.
    f.setAutoRemove(false);
    // A short write counts as a failure, and the flush brings out errors that would otherwise stay
    // in the buffer until the file is closed.
    if (!f.open() || f.write(r.body) != r.body.size() || !f.flush())
        throw Exception(QStringLiteral("Não foi possível gravar o arquivo ") + f.fileName() + QStringLiteral(": ") + f.errorString());
    return f.fileName();
}

// True when the coupon's own register has a closing dated at or after the coupon's creation.
// CancelarNFCe refuses the cancellation in that case.
bool TVisaoCupom::existeFechamentoCaixa(double idCupom)
{
    auto q = consulta(QStringLiteral("SELECT COUNT(1) FECHAMENTO FROM KORVEL_PDV.FECHAMENTO F, KORVEL_PDV.CUPOM C WHERE DATA_FECHAMENTO >= C.CRIACAO_DATA"
                                     " AND F.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV AND C.ID_CUPOM = :ID_CUPOM"));
    q->ParamByName(QStringLiteral("ID_CUPOM"))->SetAsFloat(idCupom);
    q->Open();
    // COUNT yields one row even when nothing matches, so an unknown coupon reads as 0 and gives
    // false.
    return q->Fields(0)->AsInteger() > 0;
}

// Marks the coupon as cancelled before the manager has been asked. The caller must hold a
// transaction it can roll back, because nothing here undoes the change if the manager refuses.
void TVisaoCupom::cancelarCupomBanco(TDateTime data, const QString& motivo, const QString& usuario, double idCupom)
{
    // Both updates travel in one block, so a failure in either reaches the caller as a single
    // Exception, and CancelarNFCe then stops before sending its request.
    try {
        // The date goes as a date, not as text in the workstation's format.
        auto q = consulta(QStringLiteral(
            "BEGIN\n"
            "  UPDATE KORVEL_PDV.CUPOM SET SITUACAO = 'C', CANCELAMENTO_DATA = :CANCELAMENTO_DATA, CANCELAMENTO_MOTIVO = :MOTIVO,\n"
            "         CANCELAMENTO_USER = :USERNAME, SITUACAO_WS_OFFLINE = 'P'\n"
            "   WHERE ID_CUPOM = :ID_CUPOM;\n"
            "  UPDATE KORVEL_PDV.CUPOM_RECEBIMENTO SET RECEBIMENTO_ENVIADO = 0\n"
            "   WHERE ID_CUPOM = :ID_CUPOM\n"
            "     AND EXISTS (SELECT 1 FROM KORVEL_PDV.FORMA_PAGAMENTO F WHERE F.ATIVO = 1 AND F.CODIGO_FORMA_PGTO_SEFAZ = '05');\n"
            "END;"));
        q->ParamByName(QStringLiteral("CANCELAMENTO_DATA"))->SetAsDateTime(data);
        q->ParamByName(QStringLiteral("MOTIVO"))->SetAsString(motivo);
        q->ParamByName(QStringLiteral("USERNAME"))->SetAsString(usuario);
        q->ParamByName(QStringLiteral("ID_CUPOM"))->SetAsFloat(idCupom);
        cupom::executa(*q);
    } catch (const std::exception& e) {
        throw Exception(ExceptionMessage(e));
    }
}

// Works in the order database, manager, status query: the row is marked first, the request is sent
// next, and the commit depends on the situation read back afterwards. A refusal by the manager
// returns normally with the reason in the log, while an error ends in Abort, so a normal return
// does not prove that the coupon was cancelled.
void TVisaoCupom::CancelarNFCe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, ui::TRichEdit* mmFita,
                           const QString& UserName, TTipoEnvioNFCe TipoEnvio)
{
    // The colour and weight are set just before each line is logged, so every call states its own
    // and none depends on the line before it.
    auto linha = [&](const QString& texto, const QColor& cor, bool negrito) {
        corFita(mmFita, cor, negrito);
        RegistrarLogNFCe(texto, mmFita, id_Cupom);
    };
    linha(cupom::kSeparador, cupom::preto(), false);
    linha(QStringLiteral("Cancelando ") + cupom::palavra(TipoEnvio) + QStringLiteral("..."), cupom::preto(), false);
    // This row supplies both the situation to check and the key sent in the request. The
    // chave_Acesso argument is used only for the later status query, so it must belong to the same
    // coupon.
    auto q = consulta(QStringLiteral("SELECT CANCELAMENTO_DATA, SITUACAO, CANCELAMENTO_MOTIVO, NUMERO_CUPOM, DATA_EMISSAO, CHAVE_ACESSO, ID_CUPOM"
                                     " FROM KORVEL_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM"));
    q->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(id_Cupom);
    q->Open();
    // A missing coupon is treated like one that is not authorised. The method leaves before any
    // transaction is opened, so there is nothing to undo.
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("SITUACAO"))->AsString() != QLatin1String("A")) {
        MessageDlg(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal de consumidor eletrônica na situação \"Autorizada\"!"),
                   mtWarning, {mbOK});
        linha(cupom::kSeparador, cupom::preto(), false);
        return;
    }
    TDatabase* db = q->Database();
    // A transaction already open belongs to the caller. It is noted here so that encerra commits
    // or rolls back only one started by this method.
    const bool propria = !db->InTransaction();
    if (propria) {
        db->StartTransaction();
        cupom::transacaoAberta() = true;
    }
    // Each way out of the try block passes through here once. The second InTransaction test avoids
    // committing or rolling back a transaction that has already ended.
    auto encerra = [&](bool confirmar) {
        cupom::transacaoAberta() = false;
        if (!propria || !db->InTransaction())
            return;
        if (confirmar)
            db->Commit();
        else
            db->Rollback();
    };
    try {
        // Checked before the update and the request, so a closed register leaves both the row and
        // the manager untouched.
        if (existeFechamentoCaixa(id_Cupom))
            throw Exception(QStringLiteral("Fechamento de caixa já realizado."));
        // Done before the request so that a database error stops the cancellation while the
        // manager still knows nothing of it.
        cancelarCupomBanco(fDataServidor(), Justificativa, UserName, id_Cupom);
        TQuery* p = parametrosNFCe();
        if (!p->Active())
            p->Open();
        // Each value encoded: a justification's "&" or "=" adds no field.
        const QString resposta = f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/") + cupom::caminho(TipoEnvio) + QStringLiteral("/cancela"),
                                                {{QStringLiteral("ChaveNota"), q->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString()},
                                                 {QStringLiteral("Justificativa"), Justificativa},
                                                 {QStringLiteral("CNPJ"), p->IsEmpty() ? QString() : p->FieldByName(QStringLiteral("CNPJ"))->AsString()},
                                                 {QStringLiteral("Grupo"), p->IsEmpty() ? QString() : p->FieldByName(QStringLiteral("EDOC_GRUPO"))->AsString()}});
        f.validaException(resposta);
        TRetornoManager r;
        // With "," as delimiter, a reply "10,20,done,ok" gives protocol "10", code "20" and
        // description "done,ok".
        r.protocoloCancelamento = campo(resposta, f.delimitador, 1);
        r.codigoRetorno = campo(resposta, f.delimitador, 2);
        r.descricaoRetorno = restoDepois(resposta, f.delimitador, 2);
        // Kept apart because r is passed on to the status query, and the refusal line below must
        // show the answer to the cancellation itself.
        const QString descricao = r.descricaoRetorno;
        consultarNFCePorChave(chave_Acesso, TipoEnvio, r, id_Cupom);
        // The situation found by the status query decides, not the code in the cancellation reply.
        // Anything but "C" logs the manager's description and rolls back, which returns the coupon
        // to its earlier situation.
        if (r.situacao != QLatin1String("C")) {
            linha(QStringLiteral("   ") + descricao, cupom::vermelho(), true);
            encerra(false);
        } else {
            try {
                auto u = consulta(QStringLiteral("BEGIN UPDATE KORVEL_PDV.CUPOM SET KORVEL_PDV.CUPOM.CANCELAMENTO_PROTOCOLO = :CANCELAMENTO_PROTOCOLO"
                                                 " WHERE KORVEL_PDV.CUPOM.ID_CUPOM = :P_ID_CUPOM; COMMIT; END;"));
                u->ParamByName(QStringLiteral("CANCELAMENTO_PROTOCOLO"))->SetAsString(r.protocoloCancelamento);
                u->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(id_Cupom);
                u->ExecSQL();
            } catch (const std::exception& e) {
                throw Exception(QStringLiteral("Ocorreu o seguinte erro ao atualizar no banco de dados o XML de cancelamento: ") + ExceptionMessage(e));
            }
            linha(QStringLiteral("   Evento Registrado e Vinculado a ") + cupom::palavra(TipoEnvio) + QLatin1Char('!'), cupom::verde(), true);
            encerra(true);
        }
    } catch (const EAbort&) {
        // An abort is passed on as it is, with no dialog or log line, but the transaction must
        // still be closed first.
        encerra(false);
        throw;
    } catch (const std::exception& e) {
        // Filtered once, before the text reaches either the dialog or the log.
        const QString msg = f.semSegredos(ExceptionMessage(e));
        MessageDlg(QStringLiteral("Ocorreu um erro durante o cancelamento do Cupom! ") + msg, mtError, {mbOK});
        encerra(false);
        linha(QStringLiteral("   ") + msg, cupom::vermelho(), true);
        linha(cupom::kSeparador, cupom::preto(), false);
        // The user has already seen the message, so the call ends with an abort rather than a
        // second error. The closing separator is written above because the one after the try block
        // is not reached.
        Abort();
    }
    linha(cupom::kSeparador, cupom::preto(), false);
}

// Asks the manager to disable the range and returns its reply split into fields; no coupon row is
// changed here. With MostrarExcecao false a refusal is not raised, so the caller must look at the
// returned code and description.
TRetornoManager TVisaoCupom::InutilizarNFCe(const QString& Serie, const QString& NotaIni, const QString& NotaFin, const QString& motivo,
                                        bool MostrarExcecao, TTipoEnvioNFCe TipoEnvio)
{
    TQuery* p = parametrosNFCe();
    if (!p->Active())
        p->Open();
    int ano = 0, mes = 0, dia = 0;
    // The year comes from the server's date, not from the workstation's clock.
    DecodeDate(ServerDate(), ano, mes, dia);
    // The year goes as two digits: 2025 gives "25", and 2005 gives 5, padded to "05".
    const QString resposta = f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/") + cupom::caminho(TipoEnvio) + QStringLiteral("/inutiliza"),
                                            {{QStringLiteral("Ano"), QString::number(ano % 100).rightJustified(2, QLatin1Char('0'))},
                                             {QStringLiteral("Serie"), Serie},
                                             {QStringLiteral("NFIni"), NotaIni},
                                             {QStringLiteral("NFFin"), NotaFin},
                                             {QStringLiteral("CNPJ"), p->IsEmpty() ? QString() : p->FieldByName(QStringLiteral("CNPJ"))->AsString()},
                                             {QStringLiteral("Justificativa"), motivo}});
    TRetornoManager r;
    r.protocolo = campo(resposta, f.delimitador, 1);
    r.codigoRetorno = campo(resposta, f.delimitador, 2);
    r.descricaoRetorno = restoDepois(resposta, f.delimitador, 2);
    // The raw reply is kept too, for a caller that needs more than the three fields.
    r.retorno_completo = resposta;
    // Code 102 is the disabling granted: only a refusal is raised.
    if (MostrarExcecao
        && (resposta.contains(QLatin1String("EXCEPTION")) || resposta.contains(QLatin1String("REJEICAO"), Qt::CaseInsensitive)
            || resposta.contains(QStringLiteral("Rejeição"), Qt::CaseInsensitive)))
        throw Exception(f.semSegredos(restoDepois(resposta, f.delimitador, 2)));
    return r;
}

// The document type is decided first, then the configured FORMA_IMPRESSAO. The result is the
// manager's reply when the manager does the printing, and empty when a PDF is opened or printed on
// this machine or when there is nothing to do.
QString TVisaoCupom::ImprimirNFe_NFCeManagerEdoc(const QString& ID_CUPOM, const QString& chave_acesso, TTipoEnvioNFCe TipoEnvio,
                                            const QString& TipoImpressao)
{
    Q_UNUSED(ID_CUPOM);
    if (chave_acesso.isEmpty())
        return QString();
    // "R" asks for the second copy; any other value is handled as a first copy.
    const bool segunda = TipoImpressao == QLatin1String("R");
    try {
        // Types other than teNFCE ignore the configured form: the PDF is opened on screen, for
        // first and second copies alike.
        if (TipoEnvio != teNFCE) {
            const QString endereco = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfe/imprime?chavenota=") + CodificaURL(chave_acesso)
                                                   + QStringLiteral("&url=1&ModoImpressao=PDF"));
            ShellExecuteFile(QStringLiteral("open"), cupom::baixarPDF(*f.IdHTTP1, f.ServerURL, endereco, chave_acesso));
            return QString();
        }
        TQuery* p = parametrosNFCe();
        if (!p->Active())
            p->Open();
        // With no parameter row the form is empty and matches none of the cases below, so the
        // later reads of p's fields happen only when a row exists.
        const QString forma = p->IsEmpty() ? QString() : p->FieldByName(QStringLiteral("FORMA_IMPRESSAO"))->AsString();
        if (forma == QLatin1String("E") && segunda) {
            const QString impressora = p->FieldByName(QStringLiteral("NFCE_IMPRESSORA"))->AsString();
            QString caminho = QStringLiteral("/ManagerAPIWeb/nfce/imprime?ChaveNota=") + CodificaURL(chave_acesso)
                              + QStringLiteral("&Url=0&ModoImpressao=impressora");
            // The printer is named only when one is configured; otherwise the parameter is left
            // out of the request.
            if (!impressora.isEmpty())
                caminho += QStringLiteral("&Impressora=") + CodificaURL(impressora);
            return f.requisicaoGet(caminho + QStringLiteral("&quantidade=1&TextoLivre=SEGUNDA%20VIA"));
        }
        // This form handles both copies. The manager supplies the PDF, this machine prints it, and
        // only the second copy carries the extra text.
        if (forma == QLatin1String("L")) {
            const QString endereco = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfce/imprime?chavenota=") + CodificaURL(chave_acesso)
                                                   + (segunda ? QStringLiteral("&url=1&TextoLivre=SEGUNDA%20VIA") : QStringLiteral("&url=1")));
            ShellExecuteFile(QStringLiteral("print"), cupom::baixarPDF(*f.IdHTTP1, f.ServerURL, endereco, chave_acesso));
            return QString();
        }
        if (forma == QLatin1String("P") && segunda)
            return f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/printmanager"),
                                  {{QStringLiteral("chave"), chave_acesso},
                                   {QStringLiteral("Visao"), QStringLiteral("TspdNFCe")},
                                   {QStringLiteral("sincronizadopm"), QStringLiteral("0")},
                                   {QStringLiteral("cnpj"), p->FieldByName(QStringLiteral("CNPJ"))->AsString()},
                                   {QStringLiteral("grupo"), p->FieldByName(QStringLiteral("EDOC_GRUPO"))->AsString()}});
        // Reached by a first copy under "E" or "P", and by any other form: nothing is printed and
        // no error is raised.
        return QString();
    } catch (const EAbort&) {
        // Kept ahead of the general handler so that an abort is not turned into an error message.
        throw;
    } catch (const std::exception& e) {
        throw Exception(f.semSegredos(ExceptionMessage(e)));
    }
}

// Always asks for a second copy, so each of the three known forms prints. The manager's reply is
// dropped, and only an exception tells the caller of a failure.
void TVisaoCupom::ImprimirNFCe(const QString& chave_acesso, ui::TRichEdit* mmFita)
{
    Q_UNUSED(mmFita);
    ImprimirNFe_NFCeManagerEdoc(QString(), chave_acesso, teNFCE, QStringLiteral("R"));
}

void TVisaoCupom::PreviewNFCe(const QString& chave_acesso, ui::TRichEdit* mmFita)
{
    // The log lines carry 0 because this method receives a key and no coupon id.
    RegistrarLogNFCe(cupom::kSeparador, mmFita, 0);
    RegistrarLogNFCe(QStringLiteral("  Gerando PDF..."), mmFita, 0);
    const QString endereco = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfe/imprime?chavenota=") + CodificaURL(chave_acesso)
                                           + QStringLiteral("&url=1&ModoImpressao=PDF"));
    ShellExecuteFile(QStringLiteral("open"), cupom::baixarPDF(*f.IdHTTP1, f.ServerURL, endereco, chave_acesso));
    RegistrarLogNFCe(cupom::kSeparador, mmFita, 0);
}

void TVisaoCupom::EnviarEmailNFCe(double idCupom, const QString& Emails, const QString& Chave_Acesso, ui::TRichEdit* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    // With no address there is nothing to send, and nothing is logged either.
    if (Emails.trimmed().isEmpty())
        return;
    RegistrarLogNFCe(cupom::kSeparador, mmFita, idCupom);
    RegistrarLogNFCe(QStringLiteral("Enviando e-mail..."), mmFita, idCupom);
    const QString resposta = f.requisicaoPostLista(QStringLiteral("/ManagerAPIWeb/") + cupom::caminho(TipoEnvio) + QStringLiteral("/email"),
                                                 {{QStringLiteral("EmailDestinatario"), Emails}, {QStringLiteral("ChaveNota"), Chave_Acesso}});
    // Logged before the check, so the text of a refusal stays in the log even when the next call
    // raises it.
    RegistrarLogNFCe(QStringLiteral("   ") + resposta, mmFita, idCupom);
    // A refused e-mail is not reported as sent.
    f.validaException(resposta);
    RegistrarLogNFCe(QStringLiteral("   E-mail enviado para: ") + Emails, mmFita, idCupom);
    RegistrarLogNFCe(cupom::kSeparador, mmFita, idCupom);
}

// Asks the manager for the XML of the authorised document with this key, saves it to a temporary
// file and offers to open it. An empty key does nothing, and an empty answer is logged without
// raising an error.
void TVisaoCupom::RecuperarXMLNFCe(const QString& chave_acesso, ui::TRichEdit* mmFita, double id_Cupom, TTipoEnvioNFCe TipoEnvio)
{
    if (chave_acesso.isEmpty())
        return;
    RegistrarLogNFCe(cupom::kSeparador, mmFita, id_Cupom);
    RegistrarLogNFCe(QStringLiteral("Recuperando o xml..."), mmFita, id_Cupom);
    try {
        // The filter joins the key with the authorised situation, so a document in another
        // situation yields no XML and ends in the "not recovered" line.
        const QString resposta = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/") + cupom::caminho(TipoEnvio)
                                               + QStringLiteral("/consulta?&Campos=xmldestinatario&Visao=")
                                               + (TipoEnvio == teNFCE ? QStringLiteral("TspdNFCe") : QStringLiteral("TspdNFe"))
                                               + QStringLiteral("&Filtro=chave=") + CodificaURL(chave_acesso)
                                               + QStringLiteral("+and+situacao=AUTORIZADA&Limite=100&Inicio=0&Ordem=handle%20desc"));
        f.validaException(resposta);
        const QString xml = removerCDATA(resposta);
        if (!xml.trimmed().isEmpty()) {
            // From here to the end of this block f is the file and hides the member f used for the
            // requests above.
            QTemporaryFile f(QDir(QDir::tempPath()).filePath(nomeSeguro(chave_acesso) + QStringLiteral("-XXXXXX.xml")));
            f.setAutoRemove(false);
            // Converted once so that the size check compares bytes with bytes: an accented letter
            // takes two bytes in UTF-8 but counts as one character in the string.
            const QByteArray bytes = xml.toUtf8();
            if (!f.open() || f.write(bytes) != bytes.size() || !f.flush())
                throw Exception(QStringLiteral("Não foi possível gravar o arquivo ") + f.fileName());
            const QString arquivo = f.fileName();
            // Closed before the question is asked, so the viewer does not find the file still held
            // open by this program.
            f.close();
            RegistrarLogNFCe(QStringLiteral("   Arquivo xml gerado em: ") + arquivo, mmFita, id_Cupom);
            // The id is a double, and the default of 6 digits would show 1234567 as 1.23457e+06;
            // with 15 digits it appears in full.
            if (MessageDlg(QStringLiteral("Deseja visualizar o arquivo XML referente ao cupom nº ") + QString::number(id_Cupom, 'g', 15)
                               + QLatin1Char('?'),
                           mtConfirmation, {mbYes, mbNo})
                == mrYes)
                ShellExecuteFile(QStringLiteral("open"), arquivo);
        } else {
            RegistrarLogNFCe(QStringLiteral("  Não foi possível recuperar o xml."), mmFita, id_Cupom);
        }
    } catch (...) {
        // The separator after the try block is skipped on an exception, so the log section is
        // closed here before the error goes on to the caller.
        RegistrarLogNFCe(cupom::kSeparador, mmFita, id_Cupom);
        throw;
    }
    RegistrarLogNFCe(cupom::kSeparador, mmFita, id_Cupom);
}

} // namespace korvel::edoc
