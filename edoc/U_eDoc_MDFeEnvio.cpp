// The MDF-e send: the selection's checks, the batch built from each MDF-e's tx2 block, the consult
// of every key the manager accepted, and the state setters that keep KORVEL_FIS.MDFE in step with
// the manager; then the resolve of MDF-e left in processing, the MDF-e service status and the
// emission mode at the manager.
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_MDFe_Interno.h"
#include "edoc/U_eDoc_VisaoTransporte.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"
#include "platform/ui/timers.h"

namespace korvel::edoc {

using namespace korvel::ui;
using U_Rotinas_BD::NovaConsulta;

namespace {

// The text after the first delimiter; the whole line without one.
QString depoisDoDelimitador(const QString& linha, const QString& d)
{
    // An empty delimiter counts as not found, so the line comes back whole instead of being cut at
    // position 0.
    const int p = d.isEmpty() ? -1 : int(linha.indexOf(d));
    // The cut skips the full length of the delimiter. With "|" as the delimiter, "35|KEY|100"
    // gives "KEY|100", which antesDoDelimitador then reduces to "KEY"; this pairing is how the
    // send reads the second field of a reply line.
    return p < 0 ? linha : linha.mid(p + d.size());
}

// The text before the first delimiter, or the whole line when the delimiter is empty or absent. A
// line that is nothing but a key therefore still yields that key.
QString antesDoDelimitador(const QString& linha, const QString& d)
{
    const int p = d.isEmpty() ? -1 : int(linha.indexOf(d));
    return p < 0 ? linha : linha.left(p);
}

// Claims one MDF-e for this send by moving it from 'D' to 'P' in a single conditional UPDATE, so
// the test and the change cannot be split by another session. LINHAS carries the row count out: a
// row already moved on by someone else matches nothing, and the result is false. The commit inside
// the block makes the claim visible to other workstations before anything goes to the manager.
bool tomarMDFeParaEnvio(double id_mdfe)
{
    if (tomarParaEnvio(QStringLiteral("BEGIN\n"
                                       "  UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'P', USUARIO_TRANSMISSAO = TRIM(USER)\n"
                                       "   WHERE ID_MDFE = :ID_MDFE AND NVL(SITUACAO_MDFE, ' ') = 'D';\n"
                                       "  :LINHAS := SQL%ROWCOUNT;\n"
                                       "  COMMIT;\n"
                                       "END;"),
                       QStringLiteral("ID_MDFE"), Variant(id_mdfe), QStringLiteral("Problemas ao setar a MDFe em processamento")))
        return true;
    // The user is told about the MDF-e that was not claimed, but nothing is thrown: the batch loop
    // skips it and carries on with the rest.
    MessageDlg(QStringLiteral("Atenção! Somente é permitido enviar MDFe em Digitação!\rUtilize o botão resolver caso tenha MDFe em "
                              "Processamento."),
               mtWarning, {mbOK});
    return false;
}

// Splits a reply into its non-empty lines whichever line ending it uses: "a\r\nb\r\rc" gives a, b
// and c. Blank lines are dropped, so callers never have to handle an empty one.
QStringList linhas(const QString& texto)
{
    QString t = texto;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}




} // namespace

// The emission mode as the form shows it now. Item 1 of comboModo is contingency, code 2;
// everything else, an unselected combo included, is normal, code 1. The justification is filled in
// both modes, so callers look at the code before using it.
TFormaEmissao TVisaoMDFe::retornaModoMDFe() const
{
    TFormaEmissao forma;
    forma.MotivoContingencia = f.retornaJustificativaContingencia();
    if (f.comboModo->ItemIndex() == 1) {
        forma.codigo = 2;
        forma.descricao = QStringLiteral("CONTINGENCIA");
    } else {
        forma.codigo = 1;
        forma.descricao = QStringLiteral("NORMAL");
    }
    return forma;
}

// Checks the selection for 'E' (send) or 'R' (resolve). A failed check does not end the method:
// the later ones still run, so the user may see several messages before the single false comes
// back.
bool TVisaoMDFe::validaSelecaoMDFe(const QString& operacao)
{
    bool resultado = true;
    if (!f.Q_MDFeSelecionado->Active() || f.Q_MDFeSelecionado->IsEmpty()) {
        MessageDlg(QStringLiteral("Atenção! Selecione um MDFe para prosseguir! "), mtWarning, {mbOK});
        resultado = false;
    }
    // Looks for MDF-e in the wrong state for the operation: anything but 'D' for a send, anything
    // but 'P' for a resolve. The ids come from CLAUSULA_IN under chave 1, which must already hold
    // the selection when this runs. NVL turns a null state into a blank, so such a row counts as
    // wrong instead of slipping through the comparison.
    auto fora = NovaConsulta(QStringLiteral("SELECT m.id_mdfe FROM KORVEL_FIS.MDFE m\n"
                                            " WHERE m.id_mdfe IN (SELECT k.numero FROM KORVEL.CLAUSULA_IN k WHERE k.chave = 1)\n"
                                            "   AND ((:OPERACAO = 'E' AND NVL(m.situacao_mdfe, ' ') <> 'D')\n"
                                            "     OR (:OPERACAO = 'R' AND NVL(m.situacao_mdfe, ' ') <> 'P'))"));
    fora->ParamByName(QStringLiteral("OPERACAO"))->SetAsString(operacao);
    fora->Open();
    if (!fora->IsEmpty()) {
        MessageDlg(operacao == QLatin1String("E")
                       ? QStringLiteral("Atenção! Somente é permitido enviar MDFe em Digitação!\rUtilize o botão resolver caso tenha MDFe em "
                                        "Processamento.")
                       : QStringLiteral("Atenção! Somente é permitido resolver MDFe em Processamento!\rUtilize o botão enviar caso tenha "
                                        "MDFe em Digitação."),
                   mtWarning, {mbOK});
        resultado = false;
    }
    // The contingency reason is demanded only for a send, and one made of spaces counts as
    // missing. It is the text setarFormaEmissaoMDFe later writes to the row.
    if (operacao == QLatin1String("E") && retornaModoMDFe().codigo == 2 && f.retornaJustificativaContingencia().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "), mtWarning, {mbOK});
        resultado = false;
    }
    return resultado;
}

void TVisaoMDFe::enviarMDFeFacade(TQuery* selecao)
{
    // The romaneio's invoices go before its manifest.
    if (selecao->Active() && !selecao->IsEmpty()) {
        // Each row returned is an invoice of the romaneio that holds the manifest back. States
        // 'A', 'T' and 'C' let it pass, and so does 'D' when the invoice was issued with
        // forma_emissao 2; a 'D' with forma_emissao 1 blocks the send.
        auto nota = NovaConsulta(QStringLiteral(
            "SELECT n.situacao\n"
            "  FROM KORVEL_FIS.MDFE m, KORVEL_MAT.NOTA_SAIDA s, KORVEL_NFE.NOTA_FISCAL n\n"
            " WHERE m.id_mdfe = :ID_MDFE\n"
            "   AND s.sequencial_romaneio = :SEQUENCIAL_ROMANEIO\n"
            "   AND n.id_nota_fiscal = s.id_nota_fiscal\n"
            "   AND NVL(n.situacao, ' ') NOT IN ('A', 'T', 'C')\n"
            "   AND NOT (n.situacao = 'D' AND n.forma_emissao = 2)"));
        nota->ParamByName(QStringLiteral("ID_MDFE"))->SetAsFloat(selecao->FieldByName(QStringLiteral("ID_MDFE"))->AsFloat());
        nota->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsFloat(selecao->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->AsFloat());
        nota->Open();
        if (!nota->IsEmpty()) {
            MessageDlg(QStringLiteral("Atenção! Não foi possível transmitir MDFe: Documento ")
                           + selecao->FieldByName(QStringLiteral("NUMERO_MDFE"))->AsString()
                           + QStringLiteral("\rPossui nota(s) em que a situação não está Autorizada, Cancelada ou Contingência."),
                       mtWarning, {mbOK});
            // Leaves through EAbort before any MDF-e has been claimed, so no state has changed and
            // there is nothing to undo.
            Abort();
        }
    }
    if (!validaSelecaoMDFe(QStringLiteral("E")))
        return;
    // The status consult comes before the batch because its reply sets comboModo, and the batch
    // reads its emission mode from there. The progress log is cleared after it, so the log starts
    // with the batch itself.
    try {
        if (!selecao->IsEmpty())
            consultarStatusMDFe();
        f.RichProgresso->clear();
        enviarLoteMDFe(selecao);
        f.exibirLog(QString(), QColor(Qt::black));
        reselecionarMDFe(selecao);
    } catch (const EAbort&) {
        // EAbort is a deliberate stop, not an error: this handler stands ahead of the general one
        // so that an abort is passed on and not logged in red.
        throw;
    } catch (const std::exception& e) {
        // The grid is reopened first, because some MDF-e may already have changed state before the
        // failure; the red message then follows whatever the reopening logs.
        reselecionarMDFe(selecao);
        f.exibirLog(f.semSegredos(ExceptionMessage(e)), QColor(Qt::red));
    }
}

// Claims and assembles the selection's MDF-e, posts them as one batch, consults each key in the
// reply and applies what the manager says about it. The result is the last return applied without
// an error, or an empty one when none was. An error in one document's return is logged and the
// next is tried; an error before that point ends the whole send.
TRetornoManager TVisaoMDFe::enviarLoteMDFe(TQuery* selecao)
{
    TRetornoManager ultimo;
    try {
        f.verificaNumeracaoAutomatica(QStringLiteral("MDFE"));
        f.exibirLog(QStringLiteral("Montando lote de envio MDFe..."), QColor(Qt::black));
        // One lote number is drawn for the whole batch and handed to each MDF-e's tx2 block.
        const double lote = gerarNumeroLoteMDFe();
        // The format line must head the text; the blocks follow it and everything is joined with
        // CRLF in the request.
        QStringList texto{QStringLiteral("Formato=tx2")};
        QString ultimoNumero;
        int adicionados = 0;
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            TMDFe m;
            m.id_mdfe = selecao->FieldByName(QStringLiteral("ID_MDFE"))->AsFloat();
            ultimoNumero = selecao->FieldByName(QStringLiteral("NUMERO_MDFE"))->AsString();
            // One another workstation's send took meanwhile stays out of this batch, with the
            // emission mode that send wrote.
            if (!tomarMDFeParaEnvio(m.id_mdfe))
                continue;
            ++adicionados;
            // The emission mode is written to the row and into m before the block is built, so the
            // stored mode and the batch start from the same reading of the form.
            setarFormaEmissaoMDFe(m);
            montarTX2MDFe(m, lote);
            texto << m.MDFe;
            f.exibirLog(QStringLiteral("MDFe ") + ultimoNumero + QStringLiteral(" adicionado ao lote."), QColor(Qt::black));
        }
        // Every MDF-e of the selection was another send's: there is no batch to send.
        if (adicionados == 0)
            Abort();
        f.exibirLog(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"), QColor(Qt::black));
        // Each MDF-e in the batch already stands in 'P', committed when it was claimed. If the
        // request or anything after it fails, nothing here puts them back to 'D': they stay in
        // processing and are picked up by the resolve.
        const QString resposta = f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/mdfe/envia"),
                                                {{QStringLiteral("arquivo"), texto.join(QStringLiteral("\r\n"))}});
        // The reply is logged before it is validated, so a refusal by the manager is on record
        // too. The text is cut to its first 1800 characters.
        f.Registra_Log_Retorno(QStringLiteral("F_eDoc"), QStringLiteral("insert"),
                             (QStringLiteral("Retorno MDFE - ") + ultimoNumero + QStringLiteral(" - ") + resposta.left(1800)).trimmed());
        f.validaException(resposta);

        // The reply to the send serves only to find the keys; the states come from a separate
        // consult for each key.
        QStringList consultas;
        // A reply line normally has a field before the key, which is dropped first. Lines
        // containing 999 or CONTINGÊNCIA are read as starting with the key itself.
        for (const QString& linha : linhas(resposta)) {
            QString resto = linha;
            if (!linha.contains(QLatin1String("999")) && !linha.toUpper().contains(QStringLiteral("CONTINGÊNCIA")))
                resto = depoisDoDelimitador(linha, f.delimitador);
            // With "|" as delimiter, "35|KEY|100" has lost its first field and gives "KEY", while
            // "KEY|999|text" was left whole and gives the same "KEY". A line with no key is
            // skipped, since a consult without a filter value would not name a document.
            const QString chave = antesDoDelimitador(resto, f.delimitador).trimmed();
            if (chave.isEmpty())
                continue;
            // The reply's code is asked for too: the line is read field by field in the consult's
            // layout (protocol, key, code, reason, state ...), and without it every field after the
            // key would be read one place off.
            consultas << f.requisicaoGet(
                QStringLiteral("/ManagerAPIWeb/mdfe/consulta?Campos=nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,"
                               "dtAutorizacao,nmdf,serie,nprotcanc,dtEncerramento,nprotenc,nlote&Filtro=chave=")
                + CodificaURL(chave));
            f.Registra_Log_Retorno(QStringLiteral("F_eDoc"), QStringLiteral("insert"),
                                 (QStringLiteral("Consulta MDFE - ") + ultimoNumero + QStringLiteral(" - ")
                                  + consultas.join(QStringLiteral("\r\n")).left(1800))
                                     .trimmed());
        }

        // Read once, so that each return of the batch is interpreted under the same emission mode.
        const TFormaEmissao forma = retornaModoMDFe();
        // The consult replies are joined and split again because one reply may bring more than one
        // line. Here the key is the second field without exception, as Campos asks for nprotenvio
        // first and chave next.
        for (const QString& linha : linhas(consultas.join(QStringLiteral("\n")))) {
            const QString chave = antesDoDelimitador(depoisDoDelimitador(linha, f.delimitador), f.delimitador).trimmed();
            // Locate does two jobs: it drops lines whose key is not in the selection, and it moves
            // the selection to the matching row, from which the id is read just below.
            if (chave.isEmpty() || !selecao->Locate(QStringLiteral("CHAVE_ACESSO"), Variant(chave)))
                continue;
            const double id = selecao->FieldByName(QStringLiteral("ID_MDFE"))->AsFloat();
            // Each document has its own try, so a return that cannot be read or stored does not
            // keep the others from being applied.
            try {
                TRetornoManager r;
                // The contingency rules turn the raw line into r; only then can the state be
                // stored and shown, since both steps read r alone.
                f.visaoNFe->aplicarRegrasContingencia(id, chave, r, false, forma.descricao, linha);
                aplicarRetornoMDFe(r, false);
                exibirRetornoMDFe(r);
                ultimo = r;
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception& e) {
                // After a failed return the emission mode is written again from the form. A second
                // failure in doing so is dropped on purpose, so that the log shows the error that
                // started it.
                try {
                    TMDFe m;
                    m.id_mdfe = id;
                    setarFormaEmissaoMDFe(m);
                } catch (const std::exception&) {
                }
                f.exibirLog(f.semSegredos(ExceptionMessage(e)), QColor(Qt::red));
            }
        }
        return ultimo;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw Exception(ExceptionMessage(e));
    }
}

// Writes the form's emission mode to the row and puts its description in mdfe. Of mdfe it reads
// only id_mdfe, so a caller may pass one with nothing else filled. A CASE without ELSE gives NULL:
// with FORMA 1 the contingency date and justification of an earlier attempt are cleared, with
// FORMA 2 they are set.
void TVisaoMDFe::setarFormaEmissaoMDFe(TMDFe& mdfe)
{
    const TFormaEmissao forma = retornaModoMDFe();
    mdfe.descricaoFormaEmissao = forma.descricao;
    mdfe::executaBloco(QStringLiteral("BEGIN\n"
                                "  UPDATE KORVEL_FIS.MDFE\n"
                                "     SET FORMA_EMISSAO = :FORMA,\n"
                                "         CONTINGENCIA_DATA = CASE WHEN :FORMA = 2 THEN :DATA END,\n"
                                "         CONTINGENCIA_JUSTIFICATIVA = CASE WHEN :FORMA = 2 THEN :JUSTIFICATIVA END\n"
                                "   WHERE ID_MDFE = :ID_MDFE;\n"
                                "  COMMIT;\n"
                                "END;"),
                 [&](TQuery& q) {
                     q.ParamByName(QStringLiteral("FORMA"))->SetAsInteger(forma.codigo);
                     // The contingency date is taken from the server, so a wrong clock on the
                     // workstation does not reach the row.
                     q.ParamByName(QStringLiteral("DATA"))->SetAsDateTime(U_Rotinas_BD::RetornaDataServidor());
                     q.ParamByName(QStringLiteral("JUSTIFICATIVA"))->SetAsString(f.retornaJustificativaContingencia());
                     q.ParamByName(QStringLiteral("ID_MDFE"))->SetAsFloat(mdfe.id_mdfe);
                 },
                 QStringLiteral("Problemas ao setar a forma de Emissão do MDFe! "), false);
}

// Sets 'P' whatever the current state, unlike tomarMDFeParaEnvio, which demands 'D'. It records a
// state the manager has reported and so cannot serve to claim a document for sending.
void TVisaoMDFe::setarSituacaoMDFeProcessamento(double id_mdfe)
{
    mdfe::executaBloco(QStringLiteral("BEGIN\n"
                                "  UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'P', USUARIO_TRANSMISSAO = TRIM(USER) WHERE ID_MDFE = :ID_MDFE;\n"
                                "  COMMIT;\n"
                                "END;"),
                 [&](TQuery& q) { q.ParamByName(QStringLiteral("ID_MDFE"))->SetAsFloat(id_mdfe); },
                 QStringLiteral("Problemas ao setar a MDFe em processamento"));
}

// Stores the authorisation only if the return itself says 'A'; any other state leaves the row
// untouched, so a direct call cannot authorise by mistake.
void TVisaoMDFe::setarSituacaoMDFeAutorizado(const TRetornoManager& retorno)
{
    if (retorno.situacao != QLatin1String("A"))
        return;
    // The date travels as text and must match the mask: day, month, year, then a 24-hour time. MI
    // is minutes in Oracle, where MM is the month. A text in another layout makes TO_DATE fail,
    // and the state is then not changed either, as both are in the same UPDATE.
    mdfe::executaBloco(QStringLiteral("BEGIN\n"
                                "  UPDATE KORVEL_FIS.MDFE\n"
                                "     SET SITUACAO_MDFE = 'A', DATA_AUTORIZACAO = TO_DATE(:DATA, 'dd/MM/YYYY HH24:MI:ss'), NUMERO_PROTOCOLO = :PROTOCOLO\n"
                                "   WHERE ID_MDFE = :ID_MDFE;\n"
                                "  COMMIT;\n"
                                "END;"),
                 [&](TQuery& q) {
                     q.ParamByName(QStringLiteral("DATA"))->SetAsString(retorno.dataAutorizacao.trimmed());
                     q.ParamByName(QStringLiteral("PROTOCOLO"))->SetAsString(retorno.protocolo.trimmed());
                     q.ParamByName(QStringLiteral("ID_MDFE"))->SetAsFloat(retorno.id_documento);
                 },
                 QStringLiteral("Problemas ao setar a MDFe para Autorizada"));
}

// Acts only on state 'E'. The closing has its own date and protocol columns, so those of the
// authorisation stay on the row.
void TVisaoMDFe::setarSituacaoMDFeEncerrado(const TRetornoManager& retorno)
{
    if (retorno.situacao != QLatin1String("E"))
        return;
    mdfe::executaBloco(QStringLiteral("BEGIN\n"
                                "  UPDATE KORVEL_FIS.MDFE\n"
                                "     SET SITUACAO_MDFE = 'E', DATA_ENCERRAMENTO = TO_DATE(:DATA, 'dd/MM/YYYY HH24:MI:ss'),\n"
                                "         NUMERO_PROTOCOLO_ENCERRAMENTO = :PROTOCOLO, USUARIO_ENCERRAMENTO = TRIM(USER)\n"
                                "   WHERE ID_MDFE = :ID_MDFE;\n"
                                "  COMMIT;\n"
                                "END;"),
                 [&](TQuery& q) {
                     q.ParamByName(QStringLiteral("DATA"))->SetAsString(retorno.dataEncerramento.trimmed());
                     q.ParamByName(QStringLiteral("PROTOCOLO"))->SetAsString(retorno.protocoloEncerramento.trimmed());
                     q.ParamByName(QStringLiteral("ID_MDFE"))->SetAsFloat(retorno.id_documento);
                 },
                 QStringLiteral("Problemas ao setar a MDFe para Encerrada"));
}

// The caller has only the key and the id, so the manager is consulted again for the cancellation
// date. A consult that throws stops here with the row unchanged, whereas a missing cancellation
// XML comes back empty and the state is still recorded.
void TVisaoMDFe::setarSituacaoMDFeCancelado(const QString& chave, double id_mdfe)
{
    TRetornoManager consultado;
    consultarMDFe(chave, consultado, id_mdfe);
    const QString xml = buscarXMLCancelamentoMDFe(chave);
    // Replication mode is on only around the UPDATE. The inner block turns it off on an error as
    // well and raises the error again; without that, the session would keep the mode for its later
    // statements. Both requests to the manager are done before the block starts, so the mode is
    // not held while waiting on the network.
    mdfe::executaBloco(QStringLiteral("BEGIN\n"
                                "  KORVEL.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
                                "  BEGIN\n"
                                "    UPDATE KORVEL_FIS.MDFE\n"
                                "       SET SITUACAO_MDFE = 'C', USUARIO_CANCELAMENTO = TRIM(USER), XML_CANCELAMENTO = :XML,\n"
                                "           DATA_CANCELAMENTO = TO_DATE(:DATA, 'DD/MM/YYYY HH24:MI:SS')\n"
                                "     WHERE ID_MDFE = :ID_MDFE;\n"
                                "  EXCEPTION WHEN OTHERS THEN\n"
                                "    KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
                                "    RAISE;\n"
                                "  END;\n"
                                "  KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
                                "  COMMIT;\n"
                                "END;"),
                 [&](TQuery& q) {
                     q.ParamByName(QStringLiteral("XML"))->SetAsMemo(xml);
                     q.ParamByName(QStringLiteral("DATA"))->SetAsString(consultado.dataCancelamento.trimmed());
                     q.ParamByName(QStringLiteral("ID_MDFE"))->SetAsFloat(id_mdfe);
                 },
                 QStringLiteral("Problemas ao setar a MDFe Cancelado"));
}

// Marks the MDF-e 'G' with the same switching of replication mode as the cancellation: off again
// after success and after an error, with the commit last. It passes no error text of its own.
void TVisaoMDFe::setarSituacaoMDFeDenegado(double id_mdfe)
{
    mdfe::executaBloco(QStringLiteral("BEGIN\n"
                                "  KORVEL.PKG_RPL.ENABLE_REPLICATION_MODE;\n"
                                "  BEGIN\n"
                                "    UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'G' WHERE ID_MDFE = :ID_MDFE;\n"
                                "  EXCEPTION WHEN OTHERS THEN\n"
                                "    KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
                                "    RAISE;\n"
                                "  END;\n"
                                "  KORVEL.PKG_RPL.DISABLE_REPLICATION_MODE;\n"
                                "  COMMIT;\n"
                                "END;"),
                 [&](TQuery& q) { q.ParamByName(QStringLiteral("ID_MDFE"))->SetAsFloat(id_mdfe); }, QString());
}

// Puts the MDF-e back to 'D' with normal emission, which makes it eligible for tomarMDFeParaEnvio
// again. The state is not checked first, so the caller must know that the document is to be
// reopened.
void TVisaoMDFe::setarSituacaoMDFeDigitacao(double id_mdfe)
{
    mdfe::executaBloco(QStringLiteral("BEGIN\n"
                                "  UPDATE KORVEL_FIS.MDFE SET SITUACAO_MDFE = 'D', FORMA_EMISSAO = 1 WHERE ID_MDFE = :ID_MDFE;\n"
                                "  COMMIT;\n"
                                "END;"),
                 [&](TQuery& q) { q.ParamByName(QStringLiteral("ID_MDFE"))->SetAsFloat(id_mdfe); },
                 QStringLiteral("Problemas ao setar a MDFe em digitação"));
}

// Brings the row in line with one manager return, for both the send and the resolve. The XML goes
// first; when it is missing or of the wrong type gravarXMLMDFe logs that and returns, so the state
// is still applied. A state outside the list changes nothing. A 'D' is acted on only while
// resolving: after a send the MDF-e keeps the 'P' it was claimed with.
void TVisaoMDFe::aplicarRetornoMDFe(const TRetornoManager& retorno, bool resolvendo)
{
    gravarXMLMDFe(retorno);
    const QString& s = retorno.situacao;
    if (s == QLatin1String("E"))
        setarSituacaoMDFeEncerrado(retorno);
    else if (s == QLatin1String("A"))
        setarSituacaoMDFeAutorizado(retorno);
    else if (s == QLatin1String("G"))
        setarSituacaoMDFeDenegado(retorno.id_documento);
    else if (s == QLatin1String("C"))
        setarSituacaoMDFeCancelado(retorno.chaveAcesso, retorno.id_documento);
    else if (s == QLatin1String("P"))
        setarSituacaoMDFeProcessamento(retorno.id_documento);
    else if (s == QLatin1String("D") && resolvendo) {
        // The row is reopened before the manager is asked to discard its copy. If the discard
        // fails its error goes up to the caller, after the step that reopens the row.
        setarSituacaoMDFeDigitacao(retorno.id_documento);
        descartarMDFe(retorno.chaveAcesso);
    }
}

// Keeps the XML that came with the return, or asks the manager for it by key when there was none.
// A failed request or a wrong document is logged and ends the method without throwing, so the
// caller can go on to the state.
void TVisaoMDFe::gravarXMLMDFe(const TRetornoManager& retorno)
{
    QString xml = retorno.xmlDestinatario;
    if (xml.isEmpty()) {
        try {
            xml = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=xml&Visao=TspdMDFe&Filtro=chave=")
                                + CodificaURL(retorno.chaveAcesso));
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            f.exibirLog(QStringLiteral("XML do MDFe não recebido do Manager eDoc: ") + f.semSegredos(ExceptionMessage(e)), QColor(Qt::red));
            return;
        }
    }
    // Only the authorised document takes the place of the XML the MDF-e holds: judged by its root,
    // so a truncated or plain-text reply is refused and a whole one that mentions an exception kept.
    QString veio;
    // On refusal, veio holds what arrived in place of the mdfeProc document, and that goes to the
    // log with secrets masked. The XML already on the row is not overwritten.
    if (!documentoDoTipo(xml, QStringLiteral("mdfeProc"), veio)) {
        f.exibirLog(QStringLiteral("XML do MDFe não recebido do Manager eDoc; veio ") + f.semSegredos(veio), QColor(Qt::red));
        return;
    }
    mdfe::executaBloco(QStringLiteral("BEGIN\n"
                                "  UPDATE KORVEL_FIS.MDFE SET ARQUIVO_MDFE = :XML WHERE ID_MDFE = :ID_MDFE;\n"
                                "  COMMIT;\n"
                                "END;"),
                 [&](TQuery& q) {
                     q.ParamByName(QStringLiteral("XML"))->SetAsMemo(xml);
                     q.ParamByName(QStringLiteral("ID_MDFE"))->SetAsFloat(retorno.id_documento);
                 },
                 QStringLiteral("Problemas ao setar o XML no MDFe!"));
}

// Writes one coloured line for the return. Cancellation and contingency show the description
// without the code, in green; the order matters, as a 'P' in contingency must be caught before the
// general 'P' that is shown in red. 'D' and 'G' are red, 'A' and 'E' green, and an unknown state
// black.
void TVisaoMDFe::exibirRetornoMDFe(const TRetornoManager& retorno)
{
    const QString& s = retorno.situacao;
    const QString inicio = QStringLiteral("MDFe: ") + retorno.numero_documento + QStringLiteral(" : Resultado: ");
    const QString comCodigo = inicio + retorno.codigoRetorno.trimmed() + QStringLiteral("  ") + retorno.descricaoRetorno;
    if (s == QLatin1String("C") || (s == QLatin1String("P") && retorno.descricaoFormaEmissao == QLatin1String("CONTINGENCIA")))
        f.exibirLog(inicio + retorno.descricaoRetorno, QColor(Qt::darkGreen));
    else if (s == QLatin1String("P") || s == QLatin1String("D") || s == QLatin1String("G"))
        f.exibirLog(comCodigo, QColor(Qt::red));
    else if (s == QLatin1String("A") || s == QLatin1String("E"))
        f.exibirLog(comCodigo, QColor(Qt::darkGreen));
    else
        f.exibirLog(comCodigo, QColor(Qt::black));
}

// Consults one key and fills retorno for the given id. The fields in Campos follow the order of
// the batch's consult, without nlote at the end; the reply is read by position, so a field added,
// removed or moved here must be matched where it is interpreted.
void TVisaoMDFe::consultarMDFe(const QString& chave, TRetornoManager& retorno, double id_mdfe)
{
    f.setarParametrosEDoc(Variant());
    const QString resposta = f.requisicaoGet(
        QStringLiteral("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=nprotenvio,chave,cstat,motivo,situacao,envemail,email,dtCancelamento,"
                       "dtAutorizacao,nmdf,serie,nprotcanc,dtencerramento,nprotenc&Filtro=chave=")
        + CodificaURL(chave));
    f.interpretarRetornoManager(resposta, retorno, id_mdfe);
}

// Fetches the cancellation XML and returns it from after the first nine characters of the reply
// through its closing tag. The tag has 15 characters, so one found at position 400 gives 415
// characters. A refused request, an error or a missing tag gives an empty text, which lets the
// cancellation be recorded without its XML.
QString TVisaoMDFe::buscarXMLCancelamentoMDFe(const QString& chave)
{
    try {
        const QString r = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/mdfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdMDFe&Filtro=chave=")
                                        + CodificaURL(chave));
        f.validaException(r);
        const QString marca = QStringLiteral("</procCancMDFe>");
        const QString texto = r.mid(9);
        const int fim = int(texto.indexOf(marca));
        // A reply cut before its closing tag is no cancellation XML.
        return fim < 0 ? QString() : texto.left(fim + marca.size());
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception&) {
        return QString();
    }
}

// Asks the manager to drop its copy of the document. Unlike the XML fetch above, a failure is
// thrown on, with a prefix and with secrets masked, because the caller must know that the manager
// still has it.
void TVisaoMDFe::descartarMDFe(const QString& chave)
{
    try {
        f.validaException(f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/mdfe/descarta"), {{QStringLiteral("chaveNota"), chave}}));
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Problemas ao descartar MDFe do Manager e-Doc!") + f.semSegredos(ExceptionMessage(e)));
    }
}

void TVisaoMDFe::reselecionarMDFe(TQuery* conjunto)
{
    // Only the grid is refreshed: a transaction is the business of whoever opened it, and each
    // step of this view commits or rolls back its own.
    try {
        // Closing and reopening shows the states just written, but it also loses the marks. They
        // are restored from conjunto by ID_MDFE; one that the reopened query no longer returns is
        // skipped.
        TQuery* ativa = f.Q_MDFe;
        ativa->Close();
        ativa->Open();
        // A failure while marking is dropped: the grid is already refreshed, and the remaining
        // rows merely come back unmarked.
        try {
            for (conjunto->First(); !conjunto->Eof(); conjunto->Next())
                if (ativa->Locate(QStringLiteral("ID_MDFE"), conjunto->FieldByName(QStringLiteral("ID_MDFE"))->Value())) {
                    ativa->Edit();
                    ativa->FieldByName(QStringLiteral("SEL"))->SetAsInteger(1);
                    ativa->Post();
                }
        } catch (const std::exception&) {
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // Logged and not thrown, since this also runs inside the callers' error handling, where an
        // exception would hide the first error.
        f.exibirLog(ExceptionMessage(e), QColor(Qt::black));
    }
}

// Resolve.

void TVisaoMDFe::resolverMDFeFacade(TQuery* selecao)
{
    // Describes the MDF-e side of a resolve to the shared loop of the transport documents: its
    // checks, field names and what to do for each row. The callbacks hold this view and the
    // selection by pointer, so both must outlive the call.
    TResolveLote r;
    // A callback and not a stored value, because the status consult may change comboModo and the
    // mode must be the one in force when it is asked for.
    r.codigoModo = [this] { return retornaModoMDFe().codigo; };
    r.validarSelecao = [this] { return validaSelecaoMDFe(QStringLiteral("R")); };
    r.consultarStatus = [this] { consultarStatusMDFe(); };
    r.campoId = QStringLiteral("ID_MDFE");
    r.campoChave = QStringLiteral("CHAVE_ACESSO");
    r.desdeOPrimeiro = false;
    // Each row starts with a fresh return, so nothing from the previous document can be taken for
    // the next one's.
    r.resolver = [this](double id, const QString& chave) {
        TRetornoManager retorno;
        resolverMDFe(id, chave, retorno);
    };
    // The grid comes back with its marks whether the resolve went through or not.
    r.aposSucesso = [this, selecao] { reselecionarMDFe(selecao); };
    r.aposFalha = r.aposSucesso;
    r.mensagem = [this](const QString& m) { return f.semSegredos(m); };
    resolverLoteTransporte(f, selecao, r);
}

// Resolves one MDF-e through the shared routine, which works with the manager while these
// callbacks supply the MDF-e's own consult, undo, state changes and log lines. The outcome is left
// in retorno.
void TVisaoMDFe::resolverMDFe(double id_mdfe, const QString& chave, TRetornoManager& retorno)
{
    TResolveDocumento r;
    r.documento = QStringLiteral("MDFe");
    r.caminho = QStringLiteral("/ManagerAPIWeb/mdfe/resolve");
    r.consultar = [this](const QString& c, TRetornoManager& ret, double id) { consultarMDFe(c, ret, id); };
    // The number logged is that of the grid's current row when the grid is open and has rows;
    // otherwise it is the one in the return.
    r.registrarResposta = [this](const QString& resposta, const TRetornoManager& ret) {
        const QString numero = f.Q_MDFe->Active() && !f.Q_MDFe->IsEmpty() ? f.Q_MDFe->FieldByName(QStringLiteral("NUMERO_MDFE"))->AsString()
                                                                          : ret.numero_documento;
        f.Registra_Log_Retorno(QStringLiteral("F_eDoc"), QStringLiteral("insert"),
                             (QStringLiteral("Resolve MDFE - ") + numero + QStringLiteral(" - ") + resposta.left(1800)).trimmed());
    };
    // Undo reopens the MDF-e for typing, and the manager's copy is discarded only when the shared
    // routine asks for it.
    r.desfazer = [this](double id, const QString& c, bool descartar) {
        setarSituacaoMDFeDigitacao(id);
        if (descartar)
            descartarMDFe(c);
    };
    // The true marks this as a resolve, so a document the manager reports as 'D' is reopened and
    // discarded, which a send does not do.
    r.tratarRetorno = [this](TRetornoManager& ret) { aplicarRetornoMDFe(ret, true); };
    r.exibirResultado = [this](const TRetornoManager& ret) { exibirRetornoMDFe(ret); };
    r.mensagem = [this](const QString& m) { return f.semSegredos(m); };
    resolverDocumentoTransporte(f, r, id_mdfe, chave, retorno);
}

// Service status and mode.

void TVisaoMDFe::consultarStatusMDFe()
{
    f.consultarStatusServico(QStringLiteral("/ManagerAPIWeb/mdfe/status"), [this](const QString& r) { interpretarStatusMDFe(r); });
}

// Reads the status text from left to right: the environment up to MODOATUAL, then the mode, then
// the SEFAZ part. Besides filling labels it sets comboModo, from which retornaModoMDFe takes the
// mode of the next send.
void TVisaoMDFe::interpretarStatusMDFe(const QString& retorno)
{
    QString s = depoisDe(retorno, QStringLiteral("AMBIENTE="));
    f.lblAmbiente->SetCaption(limpaStatus(antesDe(s, QStringLiteral("MODOATUAL"))));
    s = depoisDe(s, QStringLiteral("MODOATUAL="));
    const QString inicio = s.left(10);
    // The length to cut depends on the word: 6 characters for "Normal", 12 for "Contingência". The
    // first ten characters are enough to tell them apart.
    const QString modo = (inicio.toUpper().contains(QLatin1String("NORMAL")) ? s.left(6) : s.left(12)).trimmed();
    // Only the exact text "Normal" selects item 0; any other value selects contingency, and the
    // reason box is shown to match.
    f.comboModo->SetItemIndex(modo == QLatin1String("Normal") ? 0 : 1);
    f.GroupBoxMotivoContingencia->SetVisible(f.comboModo->ItemIndex() == 1);
    // The search is case-sensitive, so the "Normal" of the mode field is not taken for the
    // "NORMAL=" label. Without the label, lblSefaz keeps its old caption.
    const int normal = int(s.indexOf(QLatin1String("NORMAL=")));
    if (normal >= 0) {
        // Skips the 7 characters of "NORMAL=" and 4 more; the caption then runs up to the
        // statistics heading.
        const QString resto = s.mid(normal + 7 + 4);
        f.lblSefaz->SetCaption(limpaStatus(antesDe(resto, QStringLiteral("[Estatística]"))));
    }
}

// Asks the manager to change the emission mode and adapts the reason box to it. The screen changes
// only after both checks on the reply have passed, so a refused change does not announce success.
void TVisaoMDFe::alterarModoMDFe(const QString& modo)
{
    try {
        f.RichProgresso->clear();
        f.exibirLog(QStringLiteral("Solicitando alteração de modo ..."), QColor(Qt::black));
        const QString retorno = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/mdfe/modo") + f.montaConsulta({{QStringLiteral("Modo"), modo}}));
        f.exibirLog(QStringLiteral("recuperando retorno ..."), QColor(Qt::black));
        f.validaException(retorno);
        f.validarModo(retorno);
        // Any mode but NORMAL, in whatever case, is treated as contingency: the reason box is
        // shown and the user is asked to fill it, as validaSelecaoMDFe refuses a contingency send
        // without it.
        if (modo.toUpper() != QLatin1String("NORMAL")) {
            f.GroupBoxMotivoContingencia->SetVisible(true);
            MessageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para Contingência \rInforme o Motivo da Contingência."),
                       mtInformation, {mbOK});
        } else {
            f.GroupBoxMotivoContingencia->SetVisible(false);
            MessageDlg(QStringLiteral("Modo de Emissão alterado com sucesso para Normal"), mtInformation, {mbOK});
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("Problemas ao alterar Modo! Verifique a mensagem em vermelho no campo Progresso!\r")
                       + f.semSegredos(ExceptionMessage(e)),
                   mtError, {mbOK});
        // After a failure the status is consulted again, which sets the combo back to the mode the
        // manager really has. If that fails too, it is only logged, since the user has already
        // seen the first error.
        try {
            consultarStatusMDFe();
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            f.exibirLog(ExceptionMessage(e), QColor(Qt::red));
        }
    }
}

// The order of the items is a contract: retornaModoMDFe and interpretarStatusMDFe work by index, 0
// for normal and 1 for contingency. Normal is selected until a status reply says otherwise.
void TVisaoMDFe::carregarModosMDFe()
{
    f.comboModo->clear();
    f.comboModo->SetItems({QStringLiteral("Normal"), QStringLiteral("Contingência")});
    f.comboModo->SetItemIndex(0);
}

} // namespace korvel::edoc
