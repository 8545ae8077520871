// Cancelling issued documents: the "Cancela" button and its facade, the cancellation runs over the
// selected NF-e, and the request of one NF-e (or NFS-e): the database cancellation and the manager's
// request go in one transaction, so a refused request leaves the invoice as it was.
#include "edoc/U_eDoc_TransacaoPropria.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/dialogs/U_eDocCancelamento.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"
#include "platform/ui/services.h"

#include <optional>

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

using U_Rotinas_BD::NovaConsulta;

TDatabase* bancoDados() { return TDatabase::FindDatabase(QStringLiteral("Data_Base")); }

// The reply without its first `n` delimited pieces (a missing delimiter leaves what is there).
QString semPecas(QString texto, const QString& delimitador, int n)
{
    for (int i = 0; i < n && !delimitador.isEmpty(); ++i) {
        const int p = int(texto.indexOf(delimitador));
        if (p < 0)
            break;
        texto = texto.mid(p + delimitador.size());
    }
    return texto;
}

// Turns an invoice the manager still has authorised back to authorised: the P written before the
// request only marks a cancellation under way.
void voltaParaAutorizada(double id_nota_fiscal)
{
    auto q = NovaConsulta(QStringLiteral("BEGIN\n"
                                         "  UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'A'\n"
                                         "   WHERE id_nota_fiscal = :id_nota AND situacao = 'P';\n"
                                         "  COMMIT;\n"
                                         "END;"));
    q->ParamByName(QStringLiteral("id_nota"))->SetAsFloat(id_nota_fiscal);
    q->ExecSQL();
}

} // namespace

void TF_eDoc::btnCancelaClick(QObject*)
{
    verificaDataFaturamentoRomaneio();
    if (FSemControle) {
        MessageDlg(QStringLiteral("Atenção! \"Não poder ser efetuado o Cancelamento do Documento Fiscal\"! Processo sem Controle."),
                   mtWarning, {mbOK});
        Abort();
    }
    cancelarFacade();
}

void TF_eDoc::cancelarFacade()
{
    visaoAtiva().operacoes().cancelar();
}

// The NF-e view's cancellation: the selected invoices cancelled through the cancellation dialog.
void TF_eDoc::cancelarNFeSelecao()
{
    verificaSelecaoCancelamento(selecionarNFe());
    if (MessageDlg(QStringLiteral("Deseja realmente Cancelar esta(s) NFe(s)?"), mtConfirmation, {mbYes, mbNo}) == mrYes) {
        bool falhou = false;
        try {
            F_eDocCancelamento = CreateForm<TF_eDocCancelamento>(this, this);
            struct Libera {
                ~Libera()
                {
                    if (F_eDocCancelamento)
                        F_eDocCancelamento->Free();
                    F_eDocCancelamento = nullptr;
                }
            } libera;
            RichProgresso->clear();
            cancelamento.justificativa.clear();
            cancelamento.cancelamento_nota = false;
            habilitaBotoes(false, false);
            try {
                gerenciaCancelamento(selecionarNFe());
            } catch (...) {
                falhou = true;
                throw;
            }
        } catch (const std::exception& e) {
            remarcarSelecaoNFe(Q_NFeSelecionada);
            exibirLog(QString(), QColor(Qt::red));
            exibirLog(ExceptionMessage(e), QColor(Qt::red));
        }
        if (!falhou && utilizaSistemaMonitoramento)
            cancelarIntegracaoMonitoramento();
    }
    if (cancelamento.cancelamento_nota && TabSheetNFe->TabVisible())
        GroupCancelamento->SetVisible(true);
}

// The CT-e or trip view's cancellation: the selected authorised CT-e cancelled one by one, then the
// after-operation step on a fresh selection whatever the run's outcome.
void TF_eDoc::cancelarCTeFacade()
{
    verificaSelecaoCancelamentoCTe(visaoCTe->selecionarCTe());
    if (MessageDlg(QStringLiteral("Deseja realmente Cancelar esta(s) CTe(s)?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    QString falha;
    bool criado = false;
    try {
        Q_ParametrosVendas->Close();
        Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(
            Q_Parametros->Active() && !Q_Parametros->IsEmpty() ? Q_Parametros->FieldByName(QStringLiteral("codigo_empresa"))->AsFloat()
                                                               : vCodigoEmpresa);
        Q_ParametrosVendas->Open();
        F_eDocCancelamento = CreateForm<TF_eDocCancelamento>(this, this);
        criado = true;
        RichProgresso->clear();
        cancelamento.justificativa.clear();
        cancelamento.cancelamento_nota = false;
        habilitaBotoes(false, false);
        visaoCTe->gerenciaCancelamentoCTe(visaoCTe->selecionarCTe());
    } catch (const EAbort&) {
        falha = QStringLiteral("\x01");
    } catch (const std::exception& e) {
        falha = ExceptionMessage(e);
    }
    if (F_eDocCancelamento)
        F_eDocCancelamento->Free();
    F_eDocCancelamento = nullptr;
    if (criado)
        visaoCTe->processarAposOperacaoCTe(visaoCTe->selecionarCTe(), true);
    if (falha == QLatin1String("\x01"))
        Abort();
    if (!falha.isEmpty()) {
        visaoCTe->remarcarSelecaoCTe(Q_CTeSelecionado);
        exibirLog(QString(), QColor(Qt::red));
        exibirLog(falha, QColor(Qt::red));
    }
}

void TF_eDoc::gerenciaCancelamento(TQuery* query)
{
    Q_ParametrosVendas->Close();
    Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(
        Q_Parametros->Active() && !Q_Parametros->IsEmpty() ? Q_Parametros->FieldByName(QStringLiteral("codigo_empresa"))->AsFloat()
                                                           : vCodigoEmpresa);
    Q_ParametrosVendas->Open();
    if (!F_eDocCancelamento)
        throw Exception(QStringLiteral("O diálogo de cancelamento não foi criado."));
    F_eDocCancelamento->MemoJustificativaCancelamento->clear();
    F_eDocCancelamento->validaReimpressao(vReimprimeCancelamento);
    F_eDocCancelamento->ShowModal();
    cancelamento.vVariosDocumentosComLeitor = F_eDocCancelamento->vVariosDocumentosComLeitor;
    if (!cancelamento.cancelamento_nota)
        return;

    const bool utilizaNfe = !Q_ParametrosVendas->IsEmpty() && Q_ParametrosVendas->FieldByName(QStringLiteral("UTILIZA_NFE"))->AsInteger() != 0;
    for (query->First(); !query->Eof(); query->Next()) {
        const double id = query->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat();
        // The check told the clerk that an invoice with a return occurrence cannot be cancelled:
        // it stays out of the run, the others go on.
        if (VerificaBO(int(id)))
            continue;
        if (utilizaNfe)
            cancelarNFe(query->FieldByName(QStringLiteral("chave_acesso"))->AsString(), id);
        else
            cancelarNotaImpressa(id);
    }
    remarcarSelecaoNFe(query);
}

void TF_eDoc::cancelarNFe(const QString& chave_acesso, double id_nota_fiscal)
{
    Q_cancelamento->Close();
    Q_cancelamento->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsFloat(id_nota_fiscal);
    Q_cancelamento->Open();
    if (Q_cancelamento->IsEmpty() || Q_cancelamento->FieldByName(QStringLiteral("situacao"))->AsString() != QLatin1String("A")) {
        MessageDlg(QStringLiteral("Atenção! Somente é permitido cancelar uma nota fiscal eletrônica na situação \"Autorizada\"!"), mtWarning,
                   {mbOK});
        return;
    }
    if (verificarDocumentoEmMDFe(0, id_nota_fiscal)) {
        MessageDlg(QStringLiteral("Atenção! A Nota Fiscal não poderá ser cancelada pois está ligada a um MDFe que está com a situação \"")
                       + Q_MDFeDocumentos->FieldByName(QStringLiteral("DESCRICAO_SITUACAO"))->AsString() + QStringLiteral("\"!"),
                   mtWarning, {mbOK});
        return;
    }
    const TDateTime dataCancelamento = Q_cancelamento->FieldByName(QStringLiteral("data_cancelamento_nfe"))->AsDateTime();
    setarSituacaoNFeProcessamento(int(id_nota_fiscal));
    vUltimaMensagemCancelamento.clear();
    if (!cancelamento.cancelamento_nota)
        return;

    TDatabase* db = bancoDados();
    bool recusado = false;
    std::optional<TTransacaoPropria> transacao;
    try {
        exibirLog(QStringLiteral("Configurando Cancelamento..."), QColor(Qt::black));
        transacao.emplace(db);
        cancelarNFeBanco(id_nota_fiscal, dataCancelamento);
        const QString grupo = Q_Parametros->FieldByName(QStringLiteral("edoc_grupo"))->AsString();
        const QString cnpj = Q_Parametros->FieldByName(QStringLiteral("cnpj"))->AsString();
        TRetornoManager resultado;
        const bool nfse = abaNFSeAtiva();
        QList<QPair<QString, QString>> campos;
        if (nfse)
            campos = {{QStringLiteral("NomeCidade"), Q_Parametros->FieldByName(QStringLiteral("cidade"))->AsString()},
                      {QStringLiteral("SerieRPS"), Q_cancelamento->FieldByName(QStringLiteral("serie"))->AsString()},
                      {QStringLiteral("NumRPS"), Q_cancelamento->FieldByName(QStringLiteral("numero_documento"))->AsString()},
                      {QStringLiteral("IDIntegracao"), Q_cancelamento->FieldByName(QStringLiteral("id_nota_fiscal"))->AsString()},
                      {QStringLiteral("CNPJ"), cnpj},
                      {QStringLiteral("Grupo"), grupo}};
        else
            // Every value is URL-encoded: a justification with "&" or "=" must not split the body.
            campos = {{QStringLiteral("ChaveNota"), chave_acesso},
                      {QStringLiteral("Justificativa"), cancelamento.justificativa},
                      {QStringLiteral("CNPJ"), cnpj},
                      {QStringLiteral("Grupo"), grupo}};
        exibirLog(QStringLiteral("Carregando dados Cancelamento..."), QColor(Qt::black));
        exibirLog(QStringLiteral("Recebendo Retorno..."), QColor(Qt::black));
        const QString resposta =
            requisicaoPost(nfse ? QStringLiteral("/ManagerAPIWeb/nfse/cancela") : QStringLiteral("/ManagerAPIWeb/nfe/cancela"), campos);
        try {
            validaException(resposta);
        } catch (...) {
            recusado = true;
            throw;
        }
        validaRetornoCancelamento(resposta, chave_acesso, resultado, id_nota_fiscal);
        if (nfse) {
            resultado.situacao = QStringLiteral("C");
            resultado.protocoloCancelamento.clear();
            resultado.dataCancelamento = FormatDateTime(QStringLiteral("dd/mm/yyyy"), U_Rotinas_BD::RetornaDataServidor());
            vUltimaMensagemCancelamento = QStringLiteral("Cancelamento de NFSe feito com sucesso!");
        }
        if (resultado.situacao != QLatin1String("C")) {
            transacao->desfaz();
            // The manager still has it authorised: the invoice is authorised again, not left
            // waiting in processing.
            if (resultado.situacao == QLatin1String("A"))
                voltaParaAutorizada(id_nota_fiscal);
            exibirLog(QString(), QColor(Qt::darkGreen));
        } else {
            transacao->confirma();
            if (!nfse) {
                setarSituacaoNFeCancelada(chave_acesso, resultado.protocoloCancelamento, resultado.dataCancelamento, id_nota_fiscal);
                solicitarCancelamentoSupplierPay(id_nota_fiscal);
            }
            exibirLog(QString(), QColor(Qt::darkGreen));
        }
        exibirLog(vUltimaMensagemCancelamento, QColor(Qt::darkGreen));
        vUltimaMensagemCancelamento.clear();
    } catch (const std::exception& e) {
        const QString mensagem = ExceptionMessage(e);
        if (!Q_ParametrosVendas->Active()) {
            Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(
                Q_Parametros->FieldByName(QStringLiteral("codigo_empresa"))->AsFloat());
            Q_ParametrosVendas->Open();
        }
        const bool utilizaNfe =
            !Q_ParametrosVendas->IsEmpty() && Q_ParametrosVendas->FieldByName(QStringLiteral("UTILIZA_NFE"))->AsInteger() != 0;
        if (utilizaNfe)
            MessageDlg(QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\rVerifique a mensagem destacada em vermelho no campo "
                                      "\"Progresso\" !"),
                       mtError, {mbOK});
        else
            MessageDlg(QStringLiteral("Ocorreu um erro durante o cancelamento da NFe.\rSegue abaixo o erro retornado.\r") + mensagem, mtError,
                       {mbOK});
        if (transacao)
            transacao->desfaz();
        // A manager that answered with its refusal cancelled nothing: the invoice is authorised
        // again. Without an answer its state is not known and stays in processing.
        if (recusado)
            voltaParaAutorizada(id_nota_fiscal);
        throw Exception(mensagem);
    }
}

void TF_eDoc::validaRetornoCancelamento(const QString& retorno, const QString& chave_acesso, TRetornoManager& resultado,
                                        double id_nota_fiscal)
{
    vUltimaMensagemCancelamento = semPecas(retorno, delimitador, 2);
    consultarNFePorChave(chave_acesso, resultado, id_nota_fiscal);
}

QString TF_eDoc::retornaXmlCancelamentoNFe(const QString& chave_acesso)
{
    try {
        const QString resposta = requisicaoGet(
            QStringLiteral("/ManagerAPIWeb/nfe/consulta?limite=1&Campos=xmlcancdestinatario&Visao=TspdNFe&Filtro=chave=")
            + CodificaURL(chave_acesso));
        validaException(resposta);
        const QString resto = resposta.mid(9);
        const QString fecho = QStringLiteral("</procCancNFe>");
        const int p = int(resto.indexOf(fecho));
        // A reply that was cut before the closing tag holds no whole XML: nothing is kept.
        return p < 0 ? QString() : resto.left(p + fecho.size());
    } catch (const std::exception&) {
        return QString();
    }
}

void TF_eDoc::setarSituacaoNFeCancelada(const QString& chave_acesso, const QString& protocolo, const QString& data_cancelamento,
                                        double id_nota_fiscal)
{
    try {
        if (!Q_cancelamento->Active() || Q_cancelamento->IsEmpty()
            || Q_cancelamento->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat() != id_nota_fiscal) {
            Q_cancelamento->Close();
            Q_cancelamento->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsFloat(id_nota_fiscal);
            Q_cancelamento->Open();
        }
        // An NFS-e has no NF-e cancellation XML at the manager (its key is the integration id).
        const QString xml = abaNFSeAtiva() ? QString() : retornaXmlCancelamentoNFe(chave_acesso);
        // The database cancellation gives the invoice's stock and titles back: it runs once. The
        // cancellation request ran it already; a settlement that finds the manager's copy
        // cancelled runs it only for an invoice the database has not cancelled yet.
        auto estado = NovaConsulta(QStringLiteral("SELECT situacao FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = :id"));
        estado->ParamByName(QStringLiteral("id"))->SetAsFloat(id_nota_fiscal);
        estado->Open();
        if (estado->IsEmpty() || estado->Fields(0)->AsString() != QLatin1String("C"))
            cancelarNFeBanco(id_nota_fiscal, Q_cancelamento->FieldByName(QStringLiteral("data_cancelamento_nfe"))->AsDateTime());
        auto q = NovaConsulta(QStringLiteral("BEGIN\n"
                                             "  BEGIN\n"
                                             "    KORVEL.pkg_rpl.enable_replication_mode;\n"
                                             "    UPDATE KORVEL_NFE.nota_fiscal SET xml_cancelamento = :xmlCancelamento,\n"
                                             "           numero_protocolo_cancelamento = :numero_protocolo, situacao = 'C',\n"
                                             "           data_cancelamento = TO_DATE(:data_cancelamento, 'dd/MM/YYYY HH24:MI:ss')\n"
                                             "     WHERE id_nota_fiscal = :id_nota_fiscal;\n"
                                             "    KORVEL.pkg_rpl.disable_replication_mode;\n"
                                             "  EXCEPTION\n"
                                             "    WHEN OTHERS THEN\n"
                                             "      KORVEL.pkg_rpl.disable_replication_mode;\n"
                                             "      RAISE;\n"
                                             "  END;\n"
                                             "  COMMIT;\n"
                                             "END;"));
        if (xml.isEmpty()) {
            q->ParamByName(QStringLiteral("xmlCancelamento"))->SetDataType(ftMemo);
            q->ParamByName(QStringLiteral("xmlCancelamento"))->Clear();
        } else
            q->ParamByName(QStringLiteral("xmlCancelamento"))->SetAsMemo(xml);
        q->ParamByName(QStringLiteral("numero_protocolo"))->SetAsString(protocolo);
        q->ParamByName(QStringLiteral("data_cancelamento"))->SetAsString(data_cancelamento);
        q->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsFloat(id_nota_fiscal);
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw Exception(ExceptionMessage(e));
    }
}

void TF_eDoc::solicitarCancelamentoSupplierPay(double id_nota_fiscal) { cancelarFaturamentoSupplierPay(id_nota_fiscal); }

bool TF_eDoc::verificarDocumentoEmMDFe(double id_cte, double id_nota_fiscal)
{
    if (!Q_MDFeDocumentos) {
        Q_MDFeDocumentos = new TQuery(this);
        Q_MDFeDocumentos->setObjectName(QStringLiteral("Q_MDFeDocumentos"));
        Q_MDFeDocumentos->SetDatabaseName(QStringLiteral("Data_Base"));
        Q_MDFeDocumentos->SQL().SetText(QStringLiteral(
            "SELECT m.id_mdfe, m.numero_mdfe, m.situacao_mdfe,\n"
            "       KORVEL_FIS.PKG_MDFE.DESCRICAO_SITUACAO(m.situacao_mdfe) descricao_situacao\n"
            "  FROM KORVEL_FIS.MDFE_DOCUMENTO d, KORVEL_FIS.MDFE m\n"
            " WHERE m.id_mdfe = d.id_mdfe\n"
            "   AND ((:id_cte = 0 AND d.id_nota_fiscal = :id_nota_fiscal) OR (:id_nota_fiscal2 = 0 AND d.id_cte = :id_cte2))\n"
            " ORDER BY m.id_mdfe DESC"));
    }
    Q_MDFeDocumentos->Close();
    Q_MDFeDocumentos->ParamByName(QStringLiteral("id_cte"))->SetAsFloat(id_cte);
    Q_MDFeDocumentos->ParamByName(QStringLiteral("id_cte2"))->SetAsFloat(id_cte);
    Q_MDFeDocumentos->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsFloat(id_nota_fiscal);
    Q_MDFeDocumentos->ParamByName(QStringLiteral("id_nota_fiscal2"))->SetAsFloat(id_nota_fiscal);
    Q_MDFeDocumentos->Open();
    if (Q_MDFeDocumentos->IsEmpty())
        return false;
    const QString s = Q_MDFeDocumentos->FieldByName(QStringLiteral("SITUACAO_MDFE"))->AsString();
    return s != QLatin1String("D") && s != QLatin1String("C");
}

} // namespace korvel::edoc
