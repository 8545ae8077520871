// Cargo-insurance endorsement of the company's CT-e from the manager: on demand from the trip and
// CT-e views and after every send, resolve or cancellation; a cancelled CT-e has its endorsement
// cancelled. The outcome is stored on the CT-e's insurance, its trip orders and the MDF-e carrying it.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_Grade.h"
#include "edoc/U_AverbacaoSeguro.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/datetime.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;
using namespace korvel::edoc::U_AverbacaoSeguro;

namespace {

// Sends CT-e one by one to ExecutaAverbacaoCTe and writes each answer to the database. Both
// buttons lead to btnAverbarSeguroClick, which hands the selection to averbarSeguroCTe; that runs
// processarAverbacaoCTe first on the selection and then on the pending cancellations, and
// gravarRetornoAverbacao stores the outcomes. The second pass reuses key list 1 and
// Q_CTeSelecionado, so the clerk's selection has to be saved before it and put back after it. The
// writing statements are PL/SQL blocks with their own COMMIT, so a later failure does not undo
// earlier ones.
std::unique_ptr<TQuery> comando(const QString& sql)
{
    // No parent object: the unique_ptr is the sole owner and frees the query when the caller's
    // scope ends, also on an exception.
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(sql);
    return q;
}

} // namespace

// The trip button is made only if pnlBotoesViagem can already be found under the form, so the trip
// view has to be built before this runs. The CT-e button does not depend on that.
void TF_eDoc::montaAverbacao()
{
    // The trip view's button sits beside its other buttons; the CT-e view gets a bar of its own.
    if (auto* barra = findChild<TPanel*>(QStringLiteral("pnlBotoesViagem"))) {
        btnAverbarSeguro = botaoAcao(barra, QStringLiteral("btnAverbarSeguro"), QStringLiteral("Averbar Seguro"), 262, 3, 110);
        btnAverbarSeguro->OnClick = [this](QObject* s) { btnAverbarSeguroClick(s); };
    }
    auto* barraCTe = barraBotoes(TabSheetCTe, QStringLiteral("pnlBotoesCTe"));
    btnAverbarSeguroManual = botaoAcao(barraCTe, QStringLiteral("btnAverbarSeguroManual"), QStringLiteral("Averbar Seguro"), 4, 3, 110);
    btnAverbarSeguroManual->OnClick = [this](QObject* s) { btnAverbarSeguroClick(s); };
    TabSheetCTe->AlignControls();
}

void TF_eDoc::btnAverbarSeguroClick(QObject*)
{
    if (FSemControle) {
        MessageDlg(QStringLiteral("Atenção! \"Não poder ser efetuada a Averbação do Documento Fiscal\"! Processo sem Controle."), mtWarning,
                   {mbOK});
        // Abort raises EAbort outside the try below, so it leaves the handler and nothing is sent.
        Abort();
    }
    try {
        RichProgresso->clear();
        exibirLog(QStringLiteral("Iniciando processo de Averbação Seguro CTe..."), QColor(Qt::black));
        averbarSeguroCTe(visaoCTe->selecionarCTe(), false);
    } catch (const std::exception&) {
        // The run reports its own failures in the progress log.
    }
}

// Runs the two passes and leaves the CT-e view as the clerk had it. The query passed in may be
// Q_CTeSelecionado itself, the dataset that the pending pass reopens with other rows; that is why
// the ids are copied out before anything is sent.
void TF_eDoc::averbarSeguroCTe(TQuery* query, bool consultarStatus)
{
    // The clerk's selection, which the pending cancellations' walk replaces in key list 1.
    QList<Variant> selecionados;
    for (query->First(); !query->Eof(); query->Next())
        selecionados << query->FieldByName(QStringLiteral("ID_CTE"))->Value();
    // Does nothing when the caller passed another dataset. Otherwise list 1 is rebuilt from the
    // copy: with 10 and 11 selected and 7 pending, the second pass leaves only 7 in the list, and
    // this puts 10 and 11 back before reopening.
    auto restauraSelecao = [&] {
        if (query != Q_CTeSelecionado)
            return;
        U_Rotinas_BD::LimpaClausulaIn(1);
        for (const Variant& id : selecionados)
            U_Rotinas_BD::InsereClausulaIn(1, id);
        Q_CTeSelecionado->Close();
        Q_CTeSelecionado->Open();
    };
    try {
        if (!query->IsEmpty() && consultarStatus)
            visaoCTe->consultarStatusCTe();
        // The selection must go first, because selecionarCTeAverbacaoPendente replaces the rows it
        // is read from. The restore then comes before the marking, which works from the same
        // query.
        processarAverbacaoCTe(query);
        processarAverbacaoCTe(selecionarCTeAverbacaoPendente());
        restauraSelecao();
        visaoCTe->remarcarSelecaoCTe(query);
    } catch (const EAbort&) {
        // Caught ahead of the general handler, so an abort reaches the caller without a red line
        // in the log.
        throw;
    } catch (const std::exception& e) {
        // The text is taken before the restore is tried, and a failure of the restore is dropped,
        // so the log shows the error that stopped the run and the marks are still set.
        const QString mensagem = ExceptionMessage(e);
        try {
            restauraSelecao();
        } catch (const std::exception&) {
        }
        visaoCTe->remarcarSelecaoCTe(query);
        exibirLog(mensagem, QColor(Qt::red));
    }
}

// Each row decides its own operation: SITUACAO "C" gives tipo 1, a cancellation, and any other
// value gives tipo 0, an endorsement. An exception ends the walk, and averbarSeguroCTe logs it. A
// CT-e without a web service or an insurer is passed over with nothing stored or logged.
void TF_eDoc::processarAverbacaoCTe(TQuery* query)
{
    for (query->First(); !query->Eof(); query->Next()) {
        const bool cancelamento = query->FieldByName(QStringLiteral("SITUACAO"))->AsString() == QLatin1String("C");
        const int tipo = cancelamento ? 1 : 0;
        const QString rotulo = cancelamento ? QStringLiteral("Cancelamento Averbação") : QStringLiteral("Averbado");
        const double id_cte = query->FieldByName(QStringLiteral("ID_CTE"))->AsFloat();
        const TXMLAverbacao retorno = ExecutaAverbacaoCTe(tipo, id_cte);
        switch (retorno.tipoRetorno) {
        case trAverbado:
            exibirLog(QString(), QColor(Qt::darkGreen));
            // Stored before the success line is written, so a failed write never shows as a
            // success in the log.
            gravarRetornoAverbacao(retorno, tipo, id_cte);
            exibirLog(QStringLiteral("Averbação Seguro. CTe ") + retorno.NumDoc + QLatin1Char(' ') + rotulo
                          + QStringLiteral(" com Sucesso! Protocolo Averbação: ") + retorno.ProtocoloAverbacao,
                      QColor(Qt::darkGreen));
            break;
        case trErroAverbacao:
            exibirLog(QString(), QColor(Qt::red));
            gravarRetornoAverbacao(retorno, tipo, id_cte);
            // The document number comes from the row here, whereas the success lines take it from
            // the reply.
            exibirLog(QStringLiteral("Averbação Seguro. CTe ") + query->FieldByName(QStringLiteral("NUMERO_DOCUMENTO"))->AsString()
                          + QStringLiteral(". Erro: ") + retorno.CodigoErro + QStringLiteral(" | ") + retorno.DescCompletaErro,
                      QColor(Qt::red));
            break;
        case trTeste:
            exibirLog(QString(), QColor(Qt::darkGreen));
            // gravarRetornoAverbacao counts a test reply as a success, so it is stored just like a
            // real endorsement.
            gravarRetornoAverbacao(retorno, tipo, id_cte);
            exibirLog(QStringLiteral("Averbação Seguro. CTe ") + retorno.NumDoc + QStringLiteral(" Averbado com Sucesso! Protocolo Averbação: ")
                          + retorno.ProtocoloAverbacao,
                      QColor(Qt::darkGreen));
            break;
        case trNaoUtilizaWebService:
        case trNaoPossuiSeguradora:
            break;
        }
    }
}

// Has three ways out. A failure only sets SITUACAO_AVERBACAO to 'P'; a successful tipo 0 sets 'A'
// and spreads the number to the trip orders and the MDF-e; the remaining case, a successful
// cancellation, sets 'C' and takes the number off the MDF-e.
void TF_eDoc::gravarRetornoAverbacao(const TXMLAverbacao& retorno, int tipo, double id_cte)
{
    const bool sucesso = retorno.tipoRetorno == trAverbado || retorno.tipoRetorno == trTeste;
    // The result has to fit the TO_DATE mask DD/MM/YYYY HH24:MI:SS used below. A reply with a date
    // has its time joined by one space; a reply without one gets the database server's clock in
    // the same layout.
    const QString data = retorno.DataAverbacao.trimmed().isEmpty()
                             ? ToQDateTime(U_Rotinas_BD::RetornaDataServidor()).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
                             : retorno.DataAverbacao + QLatin1Char(' ') + retorno.HoraAverbacao;
    // Each write is committed at once: the insurer has already recorded it.
    if (!sucesso) {
        // 'P' is the state selecionarCTeAverbacaoPendente looks for, so a cancellation that failed
        // can be tried again in a later run. An endorsement that failed gets 'P' too, but that
        // selection also asks for a cancelled CT-e.
        auto q = comando(QStringLiteral("BEGIN\n"
                                        "  UPDATE KORVEL_FIS.CTE_SEGURO SET SITUACAO_AVERBACAO = 'P' WHERE ID_CTE = :ID_CTE;\n"
                                        "  COMMIT;\n"
                                        "END;"));
        q->ParamByName(QStringLiteral("ID_CTE"))->SetAsFloat(id_cte);
        q->ExecSQL();
        return;
    }
    if (tipo == 0) {
        auto seguro = comando(QStringLiteral("BEGIN\n"
                                             "  UPDATE KORVEL_FIS.CTE_SEGURO\n"
                                             "     SET ORIGEM_AVERBACAO = 'A',\n"
                                             "         XML_RETORNO_AVERBACAO = :XML_RETORNO,\n"
                                             "         NUMERO_AVERBACAO = :NUMERO_AVERBACAO,\n"
                                             "         USUARIO_AVERBACAO = USER,\n"
                                             "         DATA_AVERBACAO = TO_DATE(:DATA_AVERBACAO, 'DD/MM/YYYY HH24:MI:SS'),\n"
                                             "         SITUACAO_AVERBACAO = 'A'\n"
                                             "   WHERE ID_CTE = :ID_CTE;\n"
                                             "  COMMIT;\n"
                                             "END;"));
        // Besides being kept as a record, this reply marks the CT-e as once endorsed: the pending
        // selection requires XML_RETORNO_AVERBACAO to be filled.
        seguro->ParamByName(QStringLiteral("XML_RETORNO"))->SetAsMemo(retorno.XML);
        seguro->ParamByName(QStringLiteral("NUMERO_AVERBACAO"))->SetAsString(retorno.ProtocoloAverbacao);
        seguro->ParamByName(QStringLiteral("DATA_AVERBACAO"))->SetAsString(data);
        seguro->ParamByName(QStringLiteral("ID_CTE"))->SetAsFloat(id_cte);
        seguro->ExecSQL();

        // Only the order insurances whose insurer also appears in the CT-e's own CTE_SEGURO rows
        // receive the number; those of other insurers stay as they are.
        auto pedidos = comando(QStringLiteral("BEGIN\n"
                                              "  UPDATE KORVEL_FIS.CTE_VIAGEM_PEDIDO_SEGURO PS\n"
                                              "     SET PS.NUMERO_AVERBACAO = :NUMERO_AVERBACAO\n"
                                              "   WHERE PS.ID_CTE_VIAGEM_PEDIDO IN (SELECT P.ID_CTE_VIAGEM_PEDIDO FROM KORVEL_FIS.CTE_VIAGEM_PEDIDO P\n"
                                              "                                      WHERE P.ID_CTE = :ID_CTE)\n"
                                              "     AND PS.ID_SEGURADORA IN (SELECT S.ID_SEGURADORA FROM KORVEL_FIS.CTE_SEGURO S WHERE S.ID_CTE = :ID_CTE);\n"
                                              "  COMMIT;\n"
                                              "END;"));
        pedidos->ParamByName(QStringLiteral("NUMERO_AVERBACAO"))->SetAsString(retorno.ProtocoloAverbacao);
        pedidos->ParamByName(QStringLiteral("ID_CTE"))->SetAsFloat(id_cte);
        pedidos->ExecSQL();

        // NOT EXISTS leaves out an MDF-e insurance that already carries this number, so storing
        // the same reply again does not add it there twice. A CT-e on no MDF-e gives no row and
        // nothing is inserted.
        auto mdfe = comando(QStringLiteral("SELECT MS.ID_MDFE_SEGURO\n"
                                           "  FROM KORVEL_FIS.MDFE_SEGURO MS, KORVEL_FIS.MDFE_DOCUMENTO MD\n"
                                           " WHERE MD.ID_MDFE = MS.ID_MDFE\n"
                                           "   AND MD.ID_CTE = :ID_CTE\n"
                                           "   AND NOT EXISTS (SELECT 1 FROM KORVEL_FIS.MDFE_SEGURO_AVERBACAO A\n"
                                           "                    WHERE A.ID_MDFE_SEGURO = MS.ID_MDFE_SEGURO\n"
                                           "                      AND A.NUMERO_AVERBACAO = :NUMERO_AVERBACAO)\n"
                                           " ORDER BY MS.ID_MDFE_SEGURO"));
        mdfe->ParamByName(QStringLiteral("ID_CTE"))->SetAsFloat(id_cte);
        mdfe->ParamByName(QStringLiteral("NUMERO_AVERBACAO"))->SetAsString(retorno.ProtocoloAverbacao);
        mdfe->Open();
        if (!mdfe->IsEmpty()) {
            auto Q_insereAverbacao = comando(QStringLiteral("BEGIN\n"
                                                            "  INSERT INTO KORVEL_FIS.MDFE_SEGURO_AVERBACAO (ID_MDFE_SEGURO_AVERBACAO, ID_MDFE_SEGURO, NUMERO_AVERBACAO)\n"
                                                            "  VALUES (KORVEL_FIS.SQ_MDFE_SEGURO_AVERBACAO.NEXTVAL, :ID_MDFE_SEGURO, :NUMERO_AVERBACAO);\n"
                                                            "  COMMIT;\n"
                                                            "END;"));
            Q_insereAverbacao->ParamByName(QStringLiteral("ID_MDFE_SEGURO"))->SetAsFloat(mdfe->FieldByName(QStringLiteral("ID_MDFE_SEGURO"))->AsFloat());
            Q_insereAverbacao->ParamByName(QStringLiteral("NUMERO_AVERBACAO"))->SetAsString(retorno.ProtocoloAverbacao);
            Q_insereAverbacao->ExecSQL();
        }
        return;
    }

    // Fills the cancellation's own reply, user and date columns and leaves those of the
    // endorsement in place. Moving from 'P' to 'C' also takes the CT-e out of the pending
    // selection.
    auto seguro = comando(QStringLiteral("BEGIN\n"
                                         "  UPDATE KORVEL_FIS.CTE_SEGURO\n"
                                         "     SET XML_RETORNO_CANCELAMENTO = :XML_RETORNO,\n"
                                         "         NUMERO_AVERBACAO = :NUMERO_AVERBACAO,\n"
                                         "         USUARIO_CANCELAMENTO = USER,\n"
                                         "         DATA_CANCELAMENTO = TO_DATE(:DATA_CANCELAMENTO, 'DD/MM/YYYY HH24:MI:SS'),\n"
                                         "         SITUACAO_AVERBACAO = 'C'\n"
                                         "   WHERE ID_CTE = :ID_CTE;\n"
                                         "  COMMIT;\n"
                                         "END;"));
    seguro->ParamByName(QStringLiteral("XML_RETORNO"))->SetAsMemo(retorno.XML);
    seguro->ParamByName(QStringLiteral("NUMERO_AVERBACAO"))->SetAsString(retorno.ProtocoloAverbacao);
    seguro->ParamByName(QStringLiteral("DATA_CANCELAMENTO"))->SetAsString(data);
    seguro->ParamByName(QStringLiteral("ID_CTE"))->SetAsFloat(id_cte);
    seguro->ExecSQL();

    // Matches on both the CT-e and the number, because one MDF-e can hold the numbers of several
    // CT-e and the others must stay.
    auto averbacao = comando(QStringLiteral("SELECT A.ID_MDFE_SEGURO_AVERBACAO\n"
                                            "  FROM KORVEL_FIS.MDFE_SEGURO_AVERBACAO A, KORVEL_FIS.MDFE_SEGURO MS, KORVEL_FIS.MDFE_DOCUMENTO MD\n"
                                            " WHERE A.ID_MDFE_SEGURO = MS.ID_MDFE_SEGURO\n"
                                            "   AND MD.ID_MDFE = MS.ID_MDFE\n"
                                            "   AND MD.ID_CTE = :ID_CTE\n"
                                            "   AND A.NUMERO_AVERBACAO = :NUMERO_AVERBACAO\n"
                                            " ORDER BY A.ID_MDFE_SEGURO_AVERBACAO"));
    averbacao->ParamByName(QStringLiteral("ID_CTE"))->SetAsFloat(id_cte);
    averbacao->ParamByName(QStringLiteral("NUMERO_AVERBACAO"))->SetAsString(retorno.ProtocoloAverbacao);
    averbacao->Open();
    if (!averbacao->IsEmpty()) {
        auto Q_ExcluiAverbacao = comando(QStringLiteral("BEGIN\n"
                                                        "  DELETE FROM KORVEL_FIS.MDFE_SEGURO_AVERBACAO WHERE ID_MDFE_SEGURO_AVERBACAO = :ID_MDFE_SEGURO_AVERBACAO;\n"
                                                        "  COMMIT;\n"
                                                        "END;"));
        Q_ExcluiAverbacao->ParamByName(QStringLiteral("ID_MDFE_SEGURO_AVERBACAO"))
            ->SetAsFloat(averbacao->FieldByName(QStringLiteral("ID_MDFE_SEGURO_AVERBACAO"))->AsFloat());
        Q_ExcluiAverbacao->ExecSQL();
    }
}

// Loads the cancellations still to be sent into the shared Q_CTeSelecionado and returns that
// dataset, which belongs to the form, so the caller must not free it. Any pointer already held to
// it sees the new rows as well.
TQuery* TF_eDoc::selecionarCTeAverbacaoPendente()
{
    // MIN picks a single insurance row per CT-e, so none is listed twice. The insurer must allow
    // pending sends, and the day count is inclusive: with NUMERO_DIA_ENVIO at 3, a CT-e issued
    // three days ago is taken and one issued four days ago is not. Times of day are cut off by
    // TRUNC. A null limit makes the comparison fail, so that CT-e is left out.
    auto pendentes = comando(QStringLiteral("SELECT C.ID_CTE\n"
                                            "  FROM KORVEL_FIS.CTE C, KORVEL_FIS.CTE_SEGURO CS, KORVEL_FIS.SEGURADORA S\n"
                                            " WHERE C.SITUACAO = 'C'\n"
                                            "   AND CS.ID_CTE = C.ID_CTE\n"
                                            "   AND S.ID_SEGURADORA = CS.ID_SEGURADORA\n"
                                            "   AND CS.ID_CTE_SEGURO = (SELECT MIN(X.ID_CTE_SEGURO) FROM KORVEL_FIS.CTE_SEGURO X\n"
                                            "                            WHERE X.ID_CTE = C.ID_CTE\n"
                                            "                              AND X.RESPONSAVEL_SEGURO = 4\n"
                                            "                              AND X.SITUACAO_AVERBACAO = 'P'\n"
                                            "                              AND X.XML_RETORNO_AVERBACAO IS NOT NULL)\n"
                                            "   AND S.BO_ENVIAR_AVERBACAO_PENDENTE = 1\n"
                                            "   AND ABS(TRUNC(SYSDATE) - TRUNC(C.DATA_EMISSAO)) <= S.NUMERO_DIA_ENVIO\n"
                                            " ORDER BY C.ID_CTE"));
    pendentes->Open();
    // Cleared even when nothing is pending; the list is then empty rather than still holding the
    // clerk's selection, which would be sent a second time.
    U_Rotinas_BD::LimpaClausulaIn(1);
    for (; !pendentes->Eof(); pendentes->Next())
        U_Rotinas_BD::InsereClausulaIn(1, pendentes->FieldByName(QStringLiteral("ID_CTE"))->Value());
    Q_CTeSelecionado->Close();
    Q_CTeSelecionado->Open();
    return Q_CTeSelecionado;
}

} // namespace korvel::edoc
