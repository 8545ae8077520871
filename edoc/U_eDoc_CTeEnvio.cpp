// The CT-e send: the dispatcher of the send button, the selection's checks, the two ways to the
// manager (one batch for the older layouts, one request per CT-e for 4.00), the mode recorded on
// each CT-e, the consult by key, and the settlement of a reply into the CT-e's state and XML.
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_NFSe.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/U_eDoc_Apoio.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QXmlStreamReader>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

// Picks one field out of a delimited reply line, counting from 0. With ";" as delimiter, the line
// "9;ABC;100" gives "ABC" for index 1 and an empty string for index 5. The index must not be
// negative, since just the upper bound is checked.
QString campoDaLinha(const QString& linha, const QString& d, int indice)
{
    // Qt splits on an empty separator between the characters, so index 1 would give the first
    // character of the line as if it were a field. An empty result makes the caller skip the line
    // instead.
    if (d.isEmpty())
        return QString();
    const QStringList partes = linha.split(d);
    return indice < partes.size() ? partes.at(indice) : QString();
}

// Claims the CT-e for this send by moving it from 'D' to 'P'. Test and change are one UPDATE, so
// of two workstations racing for the same row the second finds 'P' and changes nothing. The COMMIT
// makes the claim visible to the others before the document is posted.
bool tomarCTeParaEnvio(double id_cte)
{
    if (tomarParaEnvio(QStringLiteral("BEGIN\n"
                                       "  UPDATE KORVEL_FIS.cte SET situacao = 'P', usuario_transmissao = TRIM(USER)\n"
                                       "   WHERE id_cte = :id_cte AND NVL(situacao, ' ') = 'D';\n"
                                       "  :linhas := SQL%ROWCOUNT;\n"
                                       "  COMMIT;\n"
                                       "END;"),
                       QStringLiteral("id_cte"), Variant(id_cte), QStringLiteral("Problemas ao setar a CTe em processamento")))
        return true;
    MessageDlg(QStringLiteral("Atenção! Somente é permitido enviar CTe fechado e em Digitação!\rUtilize o botão resolver caso "
                              "tenha CTe em Processamento."),
               mtWarning, {mbOK});
    return false;
}

} // namespace

// Checks the selection for sending ('E') or resolving ('R'). A failed check does not stop the ones
// after it: each shows its own message and the result is false if one of them failed.
bool TVisaoCTe::validarSelecaoCTe(const QString& operacao)
{
    bool resultado = true;
    if (!f.Q_CTeSelecionado->Active() || f.Q_CTeSelecionado->IsEmpty()) {
        MessageDlg(QStringLiteral("Atenção! Selecione um CTe para prosseguir! "), mtWarning, {mbOK});
        resultado = false;
    }
    TQuery fora(nullptr);
    fora.SetDatabaseName(QStringLiteral("Data_Base"));
    // Looks for offenders, so an empty result means the selection passes. The ids come from
    // CLAUSULA_IN under key 1 and not from the dataset, so that list must be filled beforehand.
    // For 'E' a CT-e in 'P' is returned and blocks the send; for 'R' one in 'D' does. One not
    // closed blocks both. NVL is needed because a null compared with <> would not be returned.
    fora.SQL().SetText(QStringLiteral("SELECT c.numero_documento\n"
                                      "  FROM KORVEL_FIS.CTE c\n"
                                      " WHERE c.id_cte IN (SELECT k.numero FROM KORVEL.CLAUSULA_IN k WHERE k.chave = 1)\n"
                                      "   AND ((:operacao = 'E' AND NVL(c.situacao, ' ') <> 'D')\n"
                                      "     OR (:operacao = 'R' AND NVL(c.situacao, ' ') <> 'P')\n"
                                      "     OR NVL(c.fechado, 0) = 0)"));
    fora.ParamByName(QStringLiteral("operacao"))->SetAsString(operacao);
    fora.Open();
    if (!fora.IsEmpty()) {
        MessageDlg(operacao == QLatin1String("E")
                       ? QStringLiteral("Atenção! Somente é permitido enviar CTe fechado e em Digitação!\rUtilize o botão resolver caso "
                                        "tenha CTe em Processamento.")
                       : QStringLiteral("Atenção! Somente é permitido resolver CTe em Processamento!\rUtilize o botão enviar caso tenha "
                                        "CTe em Digitação."),
                   mtWarning, {mbOK});
        resultado = false;
    }
    // From a romaneio, a CT-e goes only after the NF-e it carries.
    if (f.Q_VerificaFat_NFe_CTe->Active() && !f.Q_VerificaFat_NFe_CTe->IsEmpty() && f.Q_CTeSelecionado->Active()) {
        QStringList pendentes;
        TQuery nota(nullptr);
        nota.SetDatabaseName(QStringLiteral("Data_Base"));
        nota.SQL().SetText(QStringLiteral("SELECT n.numero_documento, n.situacao\n"
                                          "  FROM KORVEL_FIS.CTE_VIAGEM_PEDIDO p, KORVEL_MAT.NOTA_SAIDA s, KORVEL_NFE.NOTA_FISCAL n\n"
                                          " WHERE s.sequencial_nota_saida = p.sequencial_nota_saida\n"
                                          "   AND n.id_nota_fiscal = s.id_nota_fiscal\n"
                                          "   AND p.id_cte = :id_cte\n"
                                          " ORDER BY p.id_cte_viagem_pedido"));
        // Walks the selection dataset itself, so its current row moves.
        for (f.Q_CTeSelecionado->First(); !f.Q_CTeSelecionado->Eof(); f.Q_CTeSelecionado->Next()) {
            // One query serves the whole loop; it is closed so that the next Open runs with the
            // new id.
            nota.Close();
            nota.ParamByName(QStringLiteral("id_cte"))->SetAsFloat(f.Q_CTeSelecionado->FieldByName(QStringLiteral("id_cte"))->AsFloat());
            nota.Open();
            // A CT-e with no linked NF-e has nothing to wait for and passes.
            if (!nota.IsEmpty() && nota.FieldByName(QStringLiteral("situacao"))->AsString() != QLatin1String("A"))
                pendentes << QStringLiteral("CTe ") + f.Q_CTeSelecionado->FieldByName(QStringLiteral("numero_documento"))->AsString()
                                 + QStringLiteral(" - NFe ") + nota.FieldByName(QStringLiteral("numero_documento"))->AsString();
        }
        // Leaves the dataset on its first row instead of at the end, where the walk left it.
        f.Q_CTeSelecionado->First();
        if (operacao == QLatin1String("E") && !pendentes.isEmpty()) {
            MessageDlg(QStringLiteral("Atenção! O(s) CTe(s) possuem NFe(s) que ainda não foram Autorizadas!\rVerifique: \r")
                           + pendentes.join(QLatin1Char(',')),
                       mtWarning, {mbOK});
            resultado = false;
        }
    }
    // Code 5 is the mode for which setarFormaEmissaoCTe stores a justification, so the text is
    // demanded before the send starts. Blanks alone do not count as a text.
    if (operacao == QLatin1String("E") && f.retornaFormaEmissaoCTe().codigo == 5 && f.retornaJustificativaContingencia().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "), mtWarning, {mbOK});
        resultado = false;
    }
    return resultado;
}

// Runs the whole send: checks, service status, the send itself, then the insurance step. Errors
// other than EAbort end here as a red line in the progress log, with the selection marked again,
// so the caller does not see them.
void TVisaoCTe::enviarCTeFacade(TQuery* selecao)
{
    try {
        if (!validarSelecaoCTe(QStringLiteral("E")))
            return;
        // The status reply can move the mode list (see interpretarStatusCTe), so it is asked for
        // before enviarLoteCTe reads the emission mode.
        if (!selecao->IsEmpty())
            consultarStatusCTe();
        f.RichProgresso->clear();
        enviarLoteCTe(selecao);
        f.exibirLog(QString(), QColor(Qt::black));
        processarAposOperacaoCTe(selecao, true);
    } catch (const EAbort&) {
        // The handlers are tried in order, so this one has to stand before the general one for an
        // abort to reach the caller unchanged.
        throw;
    } catch (const std::exception& e) {
        remarcarSelecaoCTe(selecao);
        f.exibirLog(ExceptionMessage(e), QColor(Qt::red));
    }
}

// Shared by the send and the resolve as their last step. It has its own try block, so a failure of
// the insurance step is logged without being taken for a failure of the send or resolve that came
// before it.
void TVisaoCTe::processarAposOperacaoCTe(TQuery* selecao, bool status)
{
    try {
        f.averbarSeguroCTe(selecao, status);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        remarcarSelecaoCTe(selecao);
        f.exibirLog(ExceptionMessage(e), QColor(Qt::red));
    }
}

bool TVisaoCTe::validarEnvioCTe(const QString& documento, double id_cte) { return verificaTagsCTe(documento, id_cte); }

// Sends the selection by one of two ways, chosen by the layout in the parameters, and returns the
// last result it got; with none, the returned object is as constructed. The batch way keeps a
// result once it was settled, the 4.00 way after each consult.
TRetornoManager TVisaoCTe::enviarLoteCTe(TQuery* selecao)
{
    TRetornoManager ultimo;
    try {
        f.verificaNumeracaoAutomatica(QStringLiteral("CTE"));
        if (!f.Q_Parametros->Active())
            f.abrirParametros();
        // With no parameter row the version is empty, which differs from "4.00" and so takes the
        // batch way.
        const QString versao = f.Q_Parametros->Active() && !f.Q_Parametros->IsEmpty()
                                   ? f.Q_Parametros->FieldByName(QStringLiteral("versao_cte_modal"))->AsString().trimmed()
                                   : QString();
        // Read once, so the CT-e of one run share the same mode even if the list on the screen
        // changes meanwhile.
        const TFormaEmissao forma = f.retornaFormaEmissaoCTe();
        // Puts a CT-e back to mode 1, which also clears its contingency date and text. It is
        // called from catch blocks, so its own failure is swallowed: thrown from there, it would
        // replace the error being reported and end the loop.
        auto voltaNormal = [this](double id) {
            try {
                TCTe c;
                c.id_cte = id;
                setarFormaEmissaoCTe(c, 1, QString());
            } catch (const std::exception&) {
            }
        };
        const QString enviar = QStringLiteral("/ManagerAPIWeb/cte/envia");

        if (versao != QLatin1String("4.00")) {
            f.exibirLog(QStringLiteral("Montando lote de envio CTe..."), QColor(Qt::black));
            QStringList lista;
            // Besides returning the number, this call writes the batch header into the list, so it
            // comes before the documents are added. The same number filters the consult after the
            // post.
            const double lote = gerarNumeroLoteCTe(lista);
            lista << QStringLiteral("Formato=tx2");
            int adicionados = 0;
            for (selecao->First(); !selecao->Eof(); selecao->Next()) {
                const QString numero = selecao->FieldByName(QStringLiteral("numero_documento"))->AsString();
                const double id = selecao->FieldByName(QStringLiteral("id_cte"))->AsFloat();
                // A CT-e another workstation's send took meanwhile stays out of this batch, its
                // emission mode as that send wrote it.
                if (!validarEnvioCTe(numero, id) || !tomarCTeParaEnvio(id))
                    continue;
                TCTe cte;
                cte.id_cte = id;
                // The mode has to be stored before the tx2 is built, because montarTX2CTe reads
                // the emission mode and the contingency data back from the database.
                setarFormaEmissaoCTe(cte, forma.codigo, f.retornaJustificativaContingencia());
                montarTX2CTe(cte);
                lista << cte.CTe;
                f.exibirLog(QStringLiteral("CTe ") + numero + QStringLiteral(" adicionado ao lote."), QColor(Qt::black));
                ++adicionados;
            }
            if (adicionados > 0)
                f.exibirLog(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"), QColor(Qt::black));
            // The reply to the post is just checked for an error. What became of each CT-e is read
            // by the consult below.
            f.validaException(f.requisicaoPost(enviar, {{QStringLiteral("arquivo"), lista.join(QStringLiteral("\r\n"))}}));
            // The order of the fields matters: chave is the second one, and the loop below reads
            // it by position as index 1.
            const QString consulta = f.requisicaoGet(
                QStringLiteral("/ManagerAPIWeb/cte/consulta?Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,emailtomador,"
                               "dtCancelamento,dtAutorizacao,nct,serie,nprotcanc,xmlcteautorizado&Visao=TspdCTe&Filtro=lote=")
                + QString::number(lote, 'g', 15));
            // Both line endings are brought to one, so that no carriage return stays glued to the
            // last field of a line.
            QString texto = consulta;
            texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
            const QStringList linhas = texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            // Reopened so that the lookups below work on rows read after the claims and the mode
            // updates.
            selecao->Close();
            selecao->Open();
            for (const QString& linha : linhas) {
                const QString chave = campoDaLinha(linha, f.delimitador, 1);
                // Drops lines without a key, or whose key is not in the selection, so just the
                // selected CT-e are settled.
                if (chave.isEmpty() || !selecao->Locate(QStringLiteral("chave_acesso"), Variant(chave)))
                    continue;
                const double id = selecao->FieldByName(QStringLiteral("id_cte"))->AsFloat();
                // The try block is inside the loop: a CT-e that fails to settle is logged and the
                // next line is still handled.
                try {
                    TRetornoManager r;
                    // What this call leaves in r is what the next two lines settle and show.
                    f.visaoNFe->aplicarRegrasContingencia(id, chave, r, false, forma.descricao, linha);
                    // With false, a CT-e that comes back as 'D' is neither discarded at the
                    // manager nor put back to 'D' here; the resolve does that.
                    tratarRetornoCTe(r, false);
                    exibirResultadoCTe(r);
                    ultimo = r;
                } catch (const EAbort&) {
                    throw;
                } catch (const std::exception& e) {
                    // Undoes the emission mode alone; the CT-e's situacao is not touched by this.
                    voltaNormal(id);
                    f.exibirLog(ExceptionMessage(e), QColor(Qt::red));
                }
            }
            return ultimo;
        }

        // Layout 4.00: one request per CT-e, in the order the grid shows them.
        const bool viagem = f.PageControl1->ActivePage() == f.TabSheetViagem;
        TcxGridDBTableView* grade = viagem ? f.cxGridDBTViagem : f.cxGridDBTCTeAvulso;
        TcxGridColumn* colunaNumero = grade->GetColumnByFieldName(QStringLiteral("NUMERO_DOCUMENTO"));
        const int item = colunaNumero ? colunaNumero->Index() : -1;
        // The numbers are copied from the grid before the first request, so the cursor moves made
        // by Locate cannot change the order or the set being walked.
        QStringList numeros;
        for (int registro : linhasGradeCTe(viagem))
            numeros << VarToStr(grade->DataController()->Values(registro, item));
        for (const QString& numero : numeros) {
            if (!selecao->Locate(QStringLiteral("NUMERO_DOCUMENTO"), Variant(numero)))
                continue;
            const double id = selecao->FieldByName(QStringLiteral("id_cte"))->AsFloat();
            const QString chave = selecao->FieldByName(QStringLiteral("chave_acesso"))->AsString();
            // A new list for each CT-e, so a request carries one document at most. It has no batch
            // header, since no batch number is drawn on this way.
            QStringList lista{QStringLiteral("Formato=tx2")};
            TCTe cte;
            cte.id_cte = id;
            cte.chave_acesso = chave;
            if (!validarEnvioCTe(chave, id)) {
                // Nothing of it goes; the post still tells the manager of the empty send.
            } else if (!tomarCTeParaEnvio(id)) {
                // Another workstation's send took it: its post and its result are that send's.
                continue;
            } else {
                // Same order as in the batch: the mode is stored first because the tx2 is read
                // from the database.
                setarFormaEmissaoCTe(cte, forma.codigo, f.retornaJustificativaContingencia());
                montarTX2CTe(cte);
                lista << cte.CTe;
                f.exibirLog(QStringLiteral("CTe ") + numero + QStringLiteral(" enviado a SEFAZ."), QColor(Qt::black));
                f.exibirLog(QStringLiteral("CTe ") + numero + QStringLiteral(" aguardando retorno da SEFAZ"), QColor(Qt::black));
            }
            f.validaException(f.requisicaoPost(enviar, {{QStringLiteral("arquivo"), lista.join(QStringLiteral("\r\n"))}}));
            TRetornoManager r;
            consultarCTePorChave(chave, r, id);
            // Just an authorised reply is settled here. With another state the CT-e keeps the 'P'
            // of its claim, which is the state the resolve button accepts.
            if (r.situacao == QLatin1String("A")) {
                // Covers the settlement alone. An error in the post or in the consult goes to the
                // outer handler and ends the loop.
                try {
                    tratarRetornoCTe(r, false);
                    exibirResultadoCTe(r);
                    f.exibirLog(QString(), QColor(Qt::black));
                } catch (const EAbort&) {
                    throw;
                } catch (const std::exception& e) {
                    voltaNormal(id);
                    f.exibirLog(ExceptionMessage(e), QColor(Qt::red));
                }
            }
            ultimo = r;
        }
        return ultimo;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw Exception(ExceptionMessage(e));
    }
}

// Stores the emission mode and commits at once, so it stays even if a later step fails; the send's
// voltaNormal exists to undo it. With mode 5 the date and the justification are written. With
// another, such as 1, the CASE has no ELSE, yields null and clears both.
void TVisaoCTe::setarFormaEmissaoCTe(TCTe& cte, int forma_emissao, const QString& justificativa)
{
    cte.descricaoFormaEmissao = f.retornaFormaEmissaoCTe().descricao;
    try {
        TQuery q(nullptr);
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(QStringLiteral("BEGIN\n"
                                       "  UPDATE KORVEL_FIS.CTE\n"
                                       "     SET forma_emissao = :p_forma_emissao,\n"
                                       "         contingencia_data = CASE WHEN :p_forma_emissao = 5 THEN :p_data_contingencia END,\n"
                                       "         contingencia_justificativa = CASE WHEN :p_forma_emissao = 5 THEN :p_justificativa END\n"
                                       "   WHERE id_cte = :p_id_cte;\n"
                                       "  COMMIT;\n"
                                       "END;"));
        q.ParamByName(QStringLiteral("p_forma_emissao"))->SetAsInteger(forma_emissao);
        // The server's clock is used, so the contingency time does not depend on the workstation.
        q.ParamByName(QStringLiteral("p_data_contingencia"))->SetAsDateTime(U_Rotinas_BD::RetornaDataServidor());
        q.ParamByName(QStringLiteral("p_justificativa"))->SetAsString(justificativa);
        q.ParamByName(QStringLiteral("p_id_cte"))->SetAsFloat(cte.id_cte);
        q.ExecSQL();
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Problemas ao setar a forma de Emissão do CTe! ") + ExceptionMessage(e));
    }
}

// Asks the manager for one CT-e by key and has the reply read into retorno. Unlike the batch
// consult, this field list asks for no XML, so gravarXMLCTe may have to fetch it.
void TVisaoCTe::consultarCTePorChave(const QString& chave, TRetornoManager& retorno, double id_cte)
{
    const QString resposta = f.requisicaoGet(
        QStringLiteral("/ManagerAPIWeb/cte/consulta?limite=1&Campos=nprotenvio,chave,cstat,motivo,situacao,envemail,emailtomador,"
                       "dtCancelamento,dtAutorizacao,numero,serie&Filtro=chave=")
        + CodificaURL(chave));
    f.interpretarRetornoManager(resposta, retorno, id_cte);
}

// Stores the authorised XML. If it cannot be fetched, or another document came, that is logged and
// the method returns normally, so tratarRetornoCTe still updates the state.
void TVisaoCTe::gravarXMLCTe(const TRetornoManager& retorno)
{
    // The XML that came with the reply is preferred; the manager is asked just when there is none.
    QString xml = retorno.xmlDestinatario;
    if (xml.isEmpty()) {
        try {
            xml = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/cte/xml?ChaveNota=") + CodificaURL(retorno.chaveAcesso));
        } catch (const EAbort&) {
            throw;
        } catch (const std::exception& e) {
            f.exibirLog(QStringLiteral("XML do CTe não recebido do Manager eDoc: ") + f.semSegredos(ExceptionMessage(e)), QColor(Qt::red));
            return;
        }
    }
    // Only the authorised document replaces the one stored: judged by its root, not by a word in it.
    QString veio;
    if (!documentoDoTipo(xml, QStringLiteral("cteProc"), veio)) {
        f.exibirLog(QStringLiteral("XML do CTe não recebido do Manager eDoc; veio ") + f.semSegredos(veio), QColor(Qt::red));
        return;
    }
    try {
        TQuery q(nullptr);
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(QStringLiteral("update korvel_fis.cte set arquivo_cte = :xml where id_cte = :id_cte"));
        q.ParamByName(QStringLiteral("xml"))->SetAsMemo(xml);
        q.ParamByName(QStringLiteral("id_cte"))->SetAsFloat(retorno.id_documento);
        q.ExecSQL();
    } catch (const std::exception& e) {
        // Unlike a missing XML, a failed update is thrown, so the state change that follows in
        // tratarRetornoCTe is not reached.
        throw Exception(QStringLiteral("Problemas ao setar o XML no CTe!\r") + ExceptionMessage(e));
    }
}

void TVisaoCTe::descartarCTe(const QString& chave)
{
    // Declared outside the try block so that the handler can search the raw reply as well as the
    // exception's text.
    QString resposta;
    try {
        resposta = f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/cte/descarta"), {{QStringLiteral("chaveNota"), chave}});
        f.validaException(resposta);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // A manager that no longer has the CT-e has nothing left to discard.
        const QString m = ExceptionMessage(e);
        // The word is cut before its ending so that both "encontrado" and "encontrada" match.
        // Taking this as success lets a discard be repeated.
        if (m.contains(QStringLiteral("não foi encontrad")) || resposta.contains(QStringLiteral("não foi encontrad")))
            return;
        throw Exception(QStringLiteral("Problemas ao descartar CTe do Manager e-Doc!") + m);
    }
}

// Settles a reply: first the XML, then the state that matches the manager's letter. A letter not
// listed changes no state. descartarDigitado is true from the resolve and false from the send.
void TVisaoCTe::tratarRetornoCTe(TRetornoManager& retorno, bool descartarDigitado)
{
    gravarXMLCTe(retorno);
    const QString& s = retorno.situacao;
    if (s == QLatin1String("A"))
        setarSituacaoCTeAutorizada(retorno);
    else if (s == QLatin1String("G"))
        setarSituacaoCTeDenegado(retorno.id_documento);
    else if (s == QLatin1String("C"))
        setarSituacaoCTeCancelado(retorno.id_documento, retorno.chaveAcesso, QStringLiteral("R"));
    else if (s == QLatin1String("P"))
        setarSituacaoCTeProcessamento(retorno.id_documento);
    else if (s == QLatin1String("D") && descartarDigitado) {
        // The discard comes first: if it throws, the CT-e is not put back to 'D' and so cannot be
        // claimed for a new send while the manager may still hold the old one.
        descartarCTe(retorno.chaveAcesso);
        setarSituacaoCTeDigitacao(retorno.id_documento);
    }
}

// Writes one line to the log, coloured by the state. Number 57 with code 100 gives "CTe: 57 :
// Resultado: 100  " followed by the description.
void TVisaoCTe::exibirResultadoCTe(const TRetornoManager& retorno)
{
    const QString& s = retorno.situacao;
    const QString inicio = QStringLiteral("CTe: ") + retorno.numero_documento + QStringLiteral(" : Resultado: ");
    const QString comCodigo = inicio + retorno.codigoRetorno.trimmed() + QStringLiteral("  ") + retorno.descricaoRetorno;
    // This test must come before the general one for 'P': a CT-e pending in FS-DA is shown in
    // green and without the code, while other pending ones go in red.
    if ((s == QLatin1String("P") && retorno.descricaoFormaEmissao == QLatin1String("FS-DA")) || s == QLatin1String("C"))
        f.exibirLog(inicio + retorno.descricaoRetorno, QColor(Qt::darkGreen));
    else if (s == QLatin1String("P") || s == QLatin1String("D") || s == QLatin1String("G"))
        f.exibirLog(comCodigo, QColor(Qt::red));
    else if (s != QLatin1String("A"))
        f.exibirLog(comCodigo, QColor(Qt::black));
    else
        f.exibirLog(comCodigo, QColor(Qt::darkGreen));
}

} // namespace korvel::edoc
