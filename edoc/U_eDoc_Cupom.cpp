// The manager form as a sales point prepares it: the company's and sales point's manager
// parameters, the tape every coupon operation writes its progress on (and its copy in the coupon
// row), the coupon's state writes and the small database services the coupon operations share.
#include "edoc/U_eDoc_Cupom.h"
#include "edoc/U_eDoc_Cupom_Interno.h"
#include "edoc/U_eDoc_Textos.h"

#include "platform/core/exceptions.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>

namespace korvel::edoc {

using namespace korvel::ui;
using cupom::consulta;

namespace {

// Names of dynamic properties stored on the tape widget itself. Colour, weight and line count thus
// belong to the tape, and several tapes can be written in turn without disturbing each other.
const char* const kCorFita = "korvelCorFita";
const char* const kNegritoFita = "korvelNegritoFita";
const char* const kLinhasFita = "korvelLinhasFita";

// A date-time of the manager's replies, never in the workstation's format.
bool lerDataManager(const QString& texto, TDateTime& data)
{
    QDateTime lida;
    if (!lerDataHoraManager(texto, lida))
        return false;
    // Reached only with a readable text; on failure data keeps the caller's value, so the result
    // must be checked before using it.
    data = ToDateTime(lida);
    return true;
}

} // namespace

TVisaoCupom::TVisaoCupom(TF_eDoc& form) : TVisaoEDoc(form) {}

// Creates the sales point's parameter query on first use and returns the same object afterwards.
// The form is its owner, so it is not to be deleted here. It comes back unbound on the first call;
// setarParametrosEDocNFCe closes it, binds both parameters and opens it.
TQuery* TVisaoCupom::parametrosNFCe()
{
    if (!Q_Parametros_NFCe_DBE_) {
        Q_Parametros_NFCe_DBE_ = new TQuery(&f);
        Q_Parametros_NFCe_DBE_->setObjectName(QStringLiteral("Q_Parametros_NFCe_DBE"));
        Q_Parametros_NFCe_DBE_->SetDatabaseName(cupom::kConexaoPDV);
        // A sales point of 0 matches every sales point of the company, and the ordering then makes
        // the lowest number the row that is read. The outer join keeps the row when the company
        // has no PARAMETROS_VENDA. A contingency type that is null or 0 is read as 9.
        Q_Parametros_NFCe_DBE_->SQL().SetText(QStringLiteral(
            "SELECT P.EDOC_USUARIO, P.EDOC_HOST, P.EDOC_PORTA, P.EDOC_GRUPO, P.EDOC_SENHA, P.EDOC_SERIE_SCAN,\n"
            "       P.EDOC_MOTIVOS_CONTINGENCIA, P.EDOC_DELIMITADOR, P.VERSAO_XML_NFCE, P.VERSAO_XML,\n"
            "       KORVEL_PDV.SO_NUMERO(E.CGC) CNPJ, P.IMPRESSORAS_EDOC, PDV.NFCE_IMPRESSORA, PDV.FORMA_IMPRESSAO,\n"
            "       PDV.SERIE_NOTA, VE.SERIE SERIE_NFE, P.CONTINGENCIA_FORMA,\n"
            "       CASE WHEN NVL(P.TIPO_EMISSAO_CONTINGENCIA, 0) = 0 THEN 9 ELSE P.TIPO_EMISSAO_CONTINGENCIA END TIPO_EMISSAO_CONTINGENCIA,\n"
            "       NVL(PDV.CONTINGENCIA_MOTIVO, 'Contingência OFFLINE configurada automaticamente pelo sistema') CONTINGENCIA_MOTIVO,\n"
            "       P.CODIGO_EMPRESA, PDV.SEQUENCIAL_PDV\n"
            "  FROM KORVEL_PDV.PARAMETROS P\n"
            "  JOIN KORVEL_PDV.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
            "  JOIN KORVEL_PDV.PDV PDV ON PDV.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
            "  LEFT JOIN KORVEL_PDV.PARAMETROS_VENDA VE ON VE.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
            " WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
            "   AND (:SEQUENCIAL_PDV = 0 OR PDV.SEQUENCIAL_PDV = :SEQUENCIAL_PDV)\n"
            " ORDER BY PDV.SEQUENCIAL_PDV"));
    }
    return Q_Parametros_NFCe_DBE_;
}

// Loads the manager's connection for a company and hands it to the form: address, identity and
// delimiter. The source is the sales point's own query for tcDBE, the form's Q_Parametros
// otherwise, where the sales point number plays no part. With no row it returns quietly, leaving
// the form's connection and the log origin as they were.
void TVisaoCupom::setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, double Sequencial_PDV, TOrigemEnvio_Log Origem_Envio_log)
{
    FtipoConexao = tipoConexao;
    TQuery* q = nullptr;
    if (tipoConexao == tcDBE) {
        q = parametrosNFCe();
        q->Close();
        q->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsInteger(empresa);
        q->ParamByName(QStringLiteral("SEQUENCIAL_PDV"))->SetAsFloat(Sequencial_PDV);
    } else {
        // This is the query abrirParametros leaves alone once open, so the company set here stays
        // in force for the form's later reads.
        q = f.Q_Parametros;
        q->Close();
        q->ParamByName(QStringLiteral("codigo_empresa"))->SetAsInteger(empresa);
    }
    q->Open();
    if (q->IsEmpty())
        return;
    auto valor = [q](const char* campo) { return q->FieldByName(QString::fromLatin1(campo))->AsString().trimmed(); };
    // Checked in this order, and the first blank setting is the one reported. The checks come
    // before the form is touched, so a missing value does not leave it with half a connection.
    const std::pair<const char*, const QString*> exigidos[] = {
        {"EDOC_HOST", &txt::HostNaoConfigurado},     {"EDOC_PORTA", &txt::PortaNaoConfigurada},
        {"EDOC_GRUPO", &txt::GrupoNaoConfigurado},   {"EDOC_USUARIO", &txt::UsuarioNaoConfigurado},
        {"EDOC_SENHA", &txt::SenhaNaoConfigurada},   {"EDOC_DELIMITADOR", &txt::DelimitadorNaoConfigurado},
    };
    for (const auto& [campo, aviso] : exigidos)
        if (valor(campo).isEmpty())
            throw Exception(*aviso);
    // As for the company's NF-e: a host written with its scheme says how it is reached, a bare
    // name is plain http, and the identity header's values are encoded.
    const QString host = valor("EDOC_HOST");
    f.ServerURL = (host.contains(QLatin1String("://")) ? host : QStringLiteral("http://") + host) + QLatin1Char(':') + valor("EDOC_PORTA");
    f.configuraCliente(valor("CNPJ"), valor("EDOC_GRUPO"), valor("EDOC_USUARIO"), valor("EDOC_SENHA"));
    // Read again without trimming: blanks around the delimiter may belong to it, although one made
    // of blanks alone was refused above as missing.
    f.delimitador = q->FieldByName(QStringLiteral("EDOC_DELIMITADOR"))->AsString();
    fOrigemEnvioNota = Origem_Envio_log;
}

// Sets how the lines written from now on will look; lines already on the tape keep their format.
// The choice stays on the widget until the next call.
void TVisaoCupom::corFita(ui::TRichEdit* mmFita, const QColor& cor, bool negrito)
{
    if (!mmFita)
        return;
    mmFita->setProperty(kCorFita, cor);
    mmFita->setProperty(kNegritoFita, negrito);
}

// Logs a coupon operation in two steps: first the coupon's row, then a line on the tape. The row
// is written for the origins oePDV and oeThreadEnvio, or on request, and needs a positive coupon
// id. The text "Gravar" is a command, not a message: it saves the tape and adds no line. As the
// row is written before the new line is added, a closing "Gravar" is what brings the last line
// into it.
void TVisaoCupom::RegistrarLogNFCe(const QString& Ocorrencia, ui::TRichEdit* mmFita, double idCupom)
{
    const bool gravar = Ocorrencia == QLatin1String("Gravar");
    if ((fOrigemEnvioNota == oePDV || fOrigemEnvioNota == oeThreadEnvio || gravar) && idCupom > 0) {
        try {
            // With a tape, its whole content replaces the sales log; without one, the single
            // message replaces the sending log, a different column.
            if (mmFita) {
                QString conteudo = mmFita->toHtml();
                if (fOrigemEnvioNota == oeGerenciadoreDOC && gravar) {
                    // The manager screen adds its tape to what the sales point logged before.
                    auto atual = consulta(QStringLiteral("SELECT LOG_OPERACAO_VENDA FROM KORVEL_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM"));
                    atual->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(idCupom);
                    atual->Open();
                    QTextDocument junto;
                    const QString anterior = atual->IsEmpty() ? QString() : atual->Fields(0)->AsString();
                    // The stored log may be HTML or plain text. Loading it by kind keeps markup
                    // from showing as text and plain line breaks from being lost.
                    if (Qt::mightBeRichText(anterior))
                        junto.setHtml(anterior);
                    else
                        junto.setPlainText(anterior);
                    QTextCursor c(&junto);
                    c.movePosition(QTextCursor::End);
                    // Puts the added tape on a line of its own; with nothing logged before, the
                    // break would leave a blank line at the top.
                    if (!anterior.isEmpty())
                        c.insertBlock();
                    // A fragment carries the colours and weights along, which plain text would
                    // lose.
                    c.insertFragment(QTextDocumentFragment(mmFita->document()));
                    conteudo = junto.toHtml();
                }
                auto q = consulta(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET LOG_OPERACAO_VENDA = :P_DESCRICAO_LOG"
                                                 " WHERE KORVEL_PDV.CUPOM.ID_CUPOM = :P_ID_CUPOM"));
                q->ParamByName(QStringLiteral("P_DESCRICAO_LOG"))->SetAsMemo(conteudo);
                q->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(idCupom);
                cupom::executa(*q);
            } else {
                auto q = consulta(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET LOG_OPERACAO_ENVIO = :P_DESCRICAO_LOG"
                                                 " WHERE KORVEL_PDV.CUPOM.ID_CUPOM = :P_ID_CUPOM"));
                q->ParamByName(QStringLiteral("P_DESCRICAO_LOG"))->SetAsMemo(f.semSegredos(Ocorrencia));
                q->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(idCupom);
                cupom::executa(*q);
            }
        } catch (const EAbort&) {
            // An abort passes as it is; wrapped in the message below it would turn into a visible
            // error.
            throw;
        } catch (const std::exception& e) {
            throw Exception(QStringLiteral("Ocorreu o seguinte erro ao tentar gerar o log no banco de dados: ") + ExceptionMessage(e));
        }
    }
    if (!mmFita || gravar)
        return;
    // A tape on which corFita was not called yet writes in black and normal weight.
    const QVariant cor = mmFita->property(kCorFita);
    QTextCharFormat formato;
    formato.setForeground(cor.isValid() ? cor.value<QColor>() : QColor(Qt::black));
    formato.setFontWeight(mmFita->property(kNegritoFita).toBool() ? QFont::Bold : QFont::Normal);
    // The tape's own line count: an empty first line is a line too.
    const int linhas = mmFita->property(kLinhasFita).toInt();
    QTextCursor c(mmFita->document());
    c.movePosition(QTextCursor::End);
    // The break goes before the line rather than after it, so the tape has no blank line at either
    // end. A tape that already holds text but has no count yet also gets the break.
    if (linhas > 0 || !mmFita->document()->isEmpty())
        c.insertBlock();
    c.insertText(QStringLiteral("   ") + f.semSegredos(Ocorrencia), formato);
    mmFita->setProperty(kLinhasFita, linhas + 1);
    mmFita->ensureCursorVisible();
    mmFita->repaint();
}

// Marks the coupon as authorised ('A') together with its protocol, date and access key, in one
// statement, so the row cannot show the new situation without them.
void TVisaoCupom::setarNFCeAutorizada(const TRetornoManager& retorno)
{
    try {
        // The workstation's clock is used when the reply brings no date. A date that is present
        // but unreadable is an error instead, so a wrong moment is not stored in silence.
        TDateTime autorizacao = Now();
        if (!retorno.dataAutorizacao.trimmed().isEmpty() && !lerDataManager(retorno.dataAutorizacao, autorizacao))
            throw Exception(QStringLiteral("'") + retorno.dataAutorizacao + QStringLiteral("' não é uma data válida"));
        // The block commits by itself, so the authorisation stays even if the caller fails later.
        // An id that matches no row raises no error in it.
        auto q = consulta(QStringLiteral("BEGIN\n"
                                         "  UPDATE KORVEL_PDV.CUPOM SET SITUACAO = 'A', NUMERO_PROTOCOLO = :NUMERO_PROTOCOLO,\n"
                                         "         DATA_AUTORIZACAO = :DATA_AUTORIZACAO, CHAVE_ACESSO = :CHAVE_ACESSO\n"
                                         "   WHERE ID_CUPOM = :ID_CUPOM;\n"
                                         "  COMMIT;\n"
                                         "END;"));
        q->ParamByName(QStringLiteral("NUMERO_PROTOCOLO"))->SetAsString(retorno.protocolo);
        q->ParamByName(QStringLiteral("DATA_AUTORIZACAO"))->SetAsDateTime(autorizacao);
        q->ParamByName(QStringLiteral("CHAVE_ACESSO"))->SetAsString(retorno.chaveAcesso);
        q->ParamByName(QStringLiteral("ID_CUPOM"))->SetAsFloat(retorno.id_documento);
        cupom::executa(*q);
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Ocorreu o seguinte erro ao atualizar a NFCe com autorizada: ") + ExceptionMessage(e));
    }
}

namespace {

// Shared by the four situation writes below: G denied, D being typed, B not transmitted, P in
// processing. It replaces the situation whatever it was, so the caller answers for the order of
// the changes, and it commits at once. Protocol, date and key are not touched. The text in falha
// heads the error message.
void setarSituacaoCupom(double idCupom, const QString& situacao, const QString& falha)
{
    try {
        auto q = consulta(QStringLiteral("BEGIN\n"
                                         "  UPDATE KORVEL_PDV.CUPOM SET SITUACAO = :SITUACAO WHERE ID_CUPOM = :ID_CUPOM;\n"
                                         "  COMMIT;\n"
                                         "END;"));
        q->ParamByName(QStringLiteral("SITUACAO"))->SetAsString(situacao);
        q->ParamByName(QStringLiteral("ID_CUPOM"))->SetAsFloat(idCupom);
        cupom::executa(*q);
    } catch (const std::exception& e) {
        throw Exception(falha + QLatin1Char('\r') + ExceptionMessage(e));
    }
}

} // namespace

void TVisaoCupom::setarNFCeDenegada(double idCupom)
{
    setarSituacaoCupom(idCupom, QStringLiteral("G"), QStringLiteral("Problemas ao setar a situação da NFCe para Denegada!"));
}

void TVisaoCupom::setarNFCeDigitacao(double idCupom)
{
    setarSituacaoCupom(idCupom, QStringLiteral("D"), QStringLiteral("Problemas ao setar a situação da NFCe para Digitação"));
}

void TVisaoCupom::setarSituacaoNFCeNaoTransmitida(double idCupom)
{
    setarSituacaoCupom(idCupom, QStringLiteral("B"), QStringLiteral("Problemas ao setar a situação da NFCe para Não Transmitido"));
}

void TVisaoCupom::setarNFCeProcessamento(double idCupom)
{
    setarSituacaoCupom(idCupom, QStringLiteral("P"), QStringLiteral("Problemas ao setar a situação da NFCe para Em Processamento!"));
}

// Gets the situation's description from the database, cut to 100 characters. It serves display, so
// a failure gives a warning and an empty text rather than an exception.
QString TVisaoCupom::retornaDescricaoSituacaoNFCe(const QString& situacao)
{
    try {
        auto q = consulta(QStringLiteral("SELECT SUBSTR(KORVEL_PDV.DESCRICAO_SITUACAO(:SITUACAO), 1, 100) DESCRICAO FROM DUAL"));
        q->ParamByName(QStringLiteral("SITUACAO"))->SetAsString(situacao);
        q->Open();
        return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("Ocorreu o seguinte erro ao buscar a situação da NFCe:") + ExceptionMessage(e), mtWarning, {mbOK});
        return QString();
    }
}

// Takes date and time from the database server, so workstations with different clocks agree.
// Database errors pass through as they are.
TDateTime TVisaoCupom::ServerDate()
{
    auto q = consulta(QStringLiteral("SELECT SYSDATE \"Data\" FROM DUAL"));
    q->Open();
    return q->Fields(0)->AsDateTime();
}

// Same value as ServerDate, but a failure reaches the caller as one fixed message, without the
// database's own text.
TDateTime TVisaoCupom::fDataServidor()
{
    try {
        return ServerDate();
    } catch (const std::exception&) {
        throw Exception(QStringLiteral("Erro ao buscar a Data Servidor"));
    }
}

// Takes the XML out of the CDATA section in which the manager wraps it. A text without such an
// opening comes back unchanged, so applying it to bare XML does no harm unless that XML itself has
// a section starting with a tag.
QString TVisaoCupom::removerCDATA(const QString& texto)
{
    static const QString marca = QStringLiteral("<![CDATA[<");
    QString t = texto;
    const int p = int(t.indexOf(marca, 0, Qt::CaseInsensitive));
    if (p < 0)
        return t;
    // The wrapper's opening, not the XML's "<" that follows it.
    t.remove(p, marca.size() - 1);
    // Its closing: after the manager's line marker when it has one, else the last "]]>", so the
    // CDATA sections of the document itself (an NFC-e's QR code) stay whole.
    static const QString fimLinha = QStringLiteral("\\linedelimiter]]>");
    const int l = int(t.indexOf(fimLinha));
    if (l >= 0) {
        // The line marker goes together with the closing, as it is not part of the document.
        t.remove(l, fimLinha.size());
    } else {
        const int f = int(t.lastIndexOf(QLatin1String("]]>")));
        if (f >= 0)
            t.remove(f, 3);
    }
    return t;
}

// Stores the XML sent and the authority's answer in the coupon's row. The XML is unwrapped first,
// the answer is kept as received. Unlike the situation writes, the statement carries no COMMIT of
// its own.
void TVisaoCupom::GravarXMLRetornoSefaz(const QString& XMLEnvio_RetornadoSEFAZ, const QString& RetornoSEFAZ, double id_cupom)
{
    try {
        auto q = consulta(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET XML_SEFAZ = :XML_SEFAZ, RETORNO_SEFAZ = :RETORNO_SEFAZ"
                                         " WHERE ID_CUPOM = :ID_CUPOM"));
        q->ParamByName(QStringLiteral("XML_SEFAZ"))->SetAsMemo(removerCDATA(XMLEnvio_RetornadoSEFAZ));
        q->ParamByName(QStringLiteral("RETORNO_SEFAZ"))->SetAsMemo(RetornoSEFAZ);
        q->ParamByName(QStringLiteral("ID_CUPOM"))->SetAsFloat(id_cupom);
        cupom::executa(*q);
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Ocorreu o seguinte erro ao gravar o XML de retorno: ") + ExceptionMessage(e));
    }
}

// Gives the code of the coupon's document model. An unknown coupon, or one without a linked model,
// finds no row in the join and gives an empty text, which callers must allow for.
QString TVisaoCupom::retornaModeloCupom(double id_cupom)
{
    auto q = consulta(QStringLiteral("SELECT M.CODIGO FROM KORVEL_PDV.MODELO_DOCUMENTO_EFD M, KORVEL_PDV.CUPOM C\n"
                                     " WHERE M.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD AND C.ID_CUPOM = :CUPOM"));
    q->ParamByName(QStringLiteral("CUPOM"))->SetAsFloat(id_cupom);
    q->Open();
    return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
}

} // namespace korvel::edoc
