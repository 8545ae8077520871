// Small database operations of the manager form that its flows call: storing a document's request
// block, the cancellation of an NF-e and a CT-e in the database, a few yes/no checks, the recipient's
// XML of a consult reply, refreshing a document's number in the grids, and company lookups.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Textos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

namespace {

using U_Rotinas_BD::NovaConsulta;

} // namespace

// Joins the lines of the block with CRLF and overwrites what the invoice had stored before. An id
// that matches no invoice updates nothing and is not reported.
void TF_eDoc::gravarTX2NFe(const TNFe& nfe)
{
    // The stored block only helps a later look at what was sent: a failure never stops a send.
    try {
        auto q = NovaConsulta(QStringLiteral("update KORVEL_NFE.NOTA_FISCAL set arquivo_tx2 = :tx2 where id_nota_fiscal = :id_nota_fiscal"));
        q->ParamByName(QStringLiteral("tx2"))->SetAsMemo(nfe.NFe.join(QStringLiteral("\r\n")));
        q->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsInteger(nfe.id_nota);
        q->ExecSQL();
    } catch (const std::exception&) {
    }
}

// The CT-e counterpart of gravarTX2NFe: a failed update is swallowed here too, so the caller
// cannot tell whether the block was stored.
void TF_eDoc::gravarTX2CTe(const TCTe& cte)
{
    try {
        auto q = NovaConsulta(QStringLiteral("update KORVEL_FIS.CTE set ARQUIVO_TX2 = :tx2 where id_cte = :id_cte"));
        q->ParamByName(QStringLiteral("tx2"))->SetAsMemo(cte.CTe.join(QStringLiteral("\r\n")));
        q->ParamByName(QStringLiteral("id_cte"))->SetAsFloat(cte.id_cte);
        q->ExecSQL();
    } catch (const std::exception&) {
    }
}

// Only remembers the answers; nothing reaches the database until cancelarNFeBanco reads them. It
// does not touch vVariosDocumentosComLeitor, which decides there whether these answers or the
// invoice's own values are used.
void TF_eDoc::dadosCancelamento(const QString& justificativa, const QString& motivo, int reimprime, int id_recepcao_produto,
                                int sequencial_pedido_destino, bool cancelamento_nota)
{
    cancelamento.justificativa = justificativa;
    cancelamento.motivo = motivo;
    cancelamento.reimprime = reimprime;
    cancelamento.id_recepcao_produto = id_recepcao_produto;
    cancelamento.sequencial_pedido_destino = sequencial_pedido_destino;
    cancelamento.cancelamento_nota = cancelamento_nota;
}

// Settles the justification, the reception and the destination order, then leaves the whole
// cancellation to the database package. A return without an exception means the procedure ran
// without raising an error.
void TF_eDoc::cancelarNFeBanco(double id_nota_fiscal, TDateTime data_cancelamento)
{
    QString justificativa = cancelamento.justificativa;
    // A justification of blanks counts as missing. The one stored for the invoice is tried next,
    // and a fixed text stands in when there is no row or the column is null.
    if (justificativa.trimmed().isEmpty()) {
        Q_cancelamento->Close();
        Q_cancelamento->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsFloat(id_nota_fiscal);
        Q_cancelamento->Open();
        const bool temJustificativa =
            !Q_cancelamento->IsEmpty() && !Q_cancelamento->FieldByName(QStringLiteral("justificativa_cancelamento"))->IsNull();
        justificativa = temJustificativa ? Q_cancelamento->FieldByName(QStringLiteral("justificativa_cancelamento"))->AsString()
                                         : QStringLiteral("Erro na Digitação da Nota Fiscal");
        // Keeps the text held in cancelamento equal to the one sent to the procedure.
        cancelamento.justificativa = justificativa;
    }
    // The selected invoice's own reception and destination order, when several readers' documents
    // go together; the dialog's answers otherwise; null when neither is given.
    auto valorSelecionado = [this](const char* campo) -> qint64 {
        // Reads the current row of Q_NFeSelecionada, not the row of id_nota_fiscal, so the caller
        // must have that query standing on the invoice being cancelled. A closed query, an absent
        // column and a null value all give 0, which counts as not given.
        TField* f = Q_NFeSelecionada->Active() ? Q_NFeSelecionada->FindField(QString::fromLatin1(campo)) : nullptr;
        return f && !f->IsNull() ? f->AsInteger() : 0;
    };
    // With an answer of 120 and an invoice value of 77, the result is 77 when
    // vVariosDocumentosComLeitor is set and 120 otherwise. With both below 1 the result is null.
    auto escolha = [&](qint64 resposta, qint64 daNota) -> Variant {
        if (resposta < 1 && daNota < 1)
            return Variant();
        return Variant(cancelamento.vVariosDocumentosComLeitor ? daNota : resposta);
    };
    // The user is set in the same block as the cancellation, so both calls run in one session and
    // in this order.
    auto q = NovaConsulta(QStringLiteral("BEGIN\n"
                                         "  KORVEL.PKG_KORVEL.SET_USUARIO(USER);\n"
                                         "  KORVEL_NFE.PKG_NOTA_FISCAL.CANCELAR_NFE(:id_nota_fiscal, :reimprime_nota, :justificativa, :data_cancelamento,\n"
                                         "                                          :motivo_cancelamento, :id_recepcao_fisica, :sequencia_pedido_destino);\n"
                                         "END;"));
    q->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsFloat(id_nota_fiscal);
    q->ParamByName(QStringLiteral("reimprime_nota"))->SetAsInteger(cancelamento.reimprime);
    q->ParamByName(QStringLiteral("justificativa"))->SetAsString(justificativa);
    q->ParamByName(QStringLiteral("data_cancelamento"))->SetAsDateTime(data_cancelamento);
    q->ParamByName(QStringLiteral("motivo_cancelamento"))->SetAsString(cancelamento.motivo);
    const Variant recepcao = escolha(cancelamento.id_recepcao_produto, valorSelecionado("id_recepcao_produto"));
    const Variant destino = escolha(cancelamento.sequencial_pedido_destino, valorSelecionado("sequencial_pedido_destino"));
    if (recepcao.IsNull())
    {
        // A null is bound as a typed null; a cleared parameter alone counts as never given.
        q->ParamByName(QStringLiteral("id_recepcao_fisica"))->SetDataType(ftInteger);
        q->ParamByName(QStringLiteral("id_recepcao_fisica"))->Clear();
    }
    else
        q->ParamByName(QStringLiteral("id_recepcao_fisica"))->SetAsInteger(recepcao.AsInteger());
    if (destino.IsNull()) {
        q->ParamByName(QStringLiteral("sequencia_pedido_destino"))->SetDataType(ftInteger);
        q->ParamByName(QStringLiteral("sequencia_pedido_destino"))->Clear();
    }
    else
        q->ParamByName(QStringLiteral("sequencia_pedido_destino"))->SetAsInteger(destino.AsInteger());
    // A database error is turned into the message of RetornaMensagemErro and thrown again, so a
    // failed cancellation always reaches the caller as an Exception.
    try {
        q->ExecSQL();
    } catch (const std::exception& e) {
        QString texto;
        throw Exception(U_Rotinas_BD::RetornaMensagemErro(ui::ExceptionMessage(e), texto));
    }
}

// Unlike the NF-e's, the date travels as text: it is bound as a string, and its format must be one
// the procedure or the database can convert. An error is thrown again with its own message,
// without passing through RetornaMensagemErro.
void TF_eDoc::cancelarCTeBanco(double id_cte, const QString& data_cancelamento)
{
    auto q = NovaConsulta(QStringLiteral("BEGIN\n"
                                         "  KORVEL.PKG_KORVEL.SET_USUARIO(USER);\n"
                                         "  KORVEL_FIS.PKG_CTE.CANCELAR_CTE(:id_cte, :data_cancelamento, 'C');\n"
                                         "END;"));
    q->ParamByName(QStringLiteral("id_cte"))->SetAsFloat(id_cte);
    q->ParamByName(QStringLiteral("data_cancelamento"))->SetAsString(data_cancelamento);
    try {
        q->ExecSQL();
    } catch (const std::exception& e) {
        throw Exception(ui::ExceptionMessage(e));
    }
}

// An open title is one without data_baixa. List 9 must be filled before the call: an empty list
// counts zero titles and answers true. A title tied to two listed invoices is counted twice, which
// does not matter because only zero is tested.
bool TF_eDoc::semTitulosEmAberto()
{
    // Key list 9 holds the outgoing invoices (sequencial_nota_saida) that get boletos.
    auto q = NovaConsulta(QStringLiteral("SELECT COUNT(*) qtd\n"
                                         "  FROM KORVEL_FIN.TITULO_RECEBER t, KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER r, KORVEL_MAT.NOTA_SAIDA s\n"
                                         " WHERE r.sequencial_titulo_receber = t.sequencial_titulo_receber\n"
                                         "   AND s.sequencial_nota_saida = r.sequencial_nota_saida\n"
                                         "   AND s.sequencial_nota_saida IN (SELECT c.numero FROM KORVEL.CLAUSULA_IN c WHERE c.chave = 9)\n"
                                         "   AND t.data_baixa IS NULL"));
    q->Open();
    // COUNT returns one row even when nothing matches, so the field can be read without an IsEmpty
    // check.
    return q->Fields(0)->AsInteger() == 0;
}

// Drops the first nine characters of the reply and cuts after the closing tag of the document type
// shown on the active page. If the tag of ten characters in </nfeProc> starts at position 100 of
// the remainder, 110 characters are kept, so the tag itself stays in. A reply of nine characters
// or fewer gives an empty text.
QString TF_eDoc::extrairXmlDestinatario(const QString& retorno) const
{
    const QString resto = retorno.mid(9);
    const QString fecho = abaCTeAtiva() ? QStringLiteral("</cteProc>") : QStringLiteral("</nfeProc>");
    const int p = int(resto.indexOf(fecho));
    // Without the closing tag the text is kept whole: nothing of a document is cut away.
    return p < 0 ? resto : resto.left(p + fecho.size());
}

// Works like extrairXmlDestinatario but with the event's closing tag, whatever page is active. The
// search stops at the first closing tag, so of several events only the first is returned.
QString TF_eDoc::extrairXMLEventoCTe(const QString& texto) const
{
    const QString resto = texto.mid(9);
    const QString fecho = QStringLiteral("</procEventoCTe>");
    const int p = int(resto.indexOf(fecho));
    return p < 0 ? resto : resto.left(p + fecho.size());
}

// Copies the number, series and access key now in the database into the row of q and into the same
// invoice's row of the active view, without reopening either. An invoice that is not found leaves
// both as they were.
void TF_eDoc::atualizarNumeroDocumento(TQuery* q)
{
    const Variant id = q->FieldByName(QStringLiteral("id_nota_fiscal"))->Value();
    auto n = NovaConsulta(QStringLiteral("SELECT numero_documento, serie, chave_acesso FROM KORVEL_NFE.NOTA_FISCAL WHERE id_nota_fiscal = :id"));
    n->ParamByName(QStringLiteral("id"))->SetAsFloat(id.IsNull() ? 0 : id.AsFloat());
    n->Open();
    if (n->IsEmpty())
        return;
    auto escreve = [&](TQuery* alvo) {
        alvo->Edit();
        for (const char* campo : {"numero_documento", "serie", "chave_acesso"})
            alvo->FieldByName(QString::fromLatin1(campo))->SetValue(n->FieldByName(QString::fromLatin1(campo))->Value());
        alvo->Post();
    };
    // A view that cannot take the row's new values shows them when it is reopened after the send.
    TQuery* ativa = retornaQueryAtiva();
    // The test against q avoids writing the same row twice. Locate moves the active view's cursor
    // to the invoice, and only a row that was found is edited.
    if (ativa && ativa != q && ativa->CanModify() && ativa->Locate(QStringLiteral("id_nota_fiscal"), id))
        escreve(ativa);
    // The current row of q is edited without a CanModify test, so callers must pass a query that
    // accepts edits.
    escreve(q);
    // Lets the grids repaint before the caller goes on. Pending user events are handled here as
    // well, so other handlers of the form may run before this returns.
    ui::ProcessMessages();
}

// Gives 0 when the invoice does not exist, so callers have to treat 0 as no company.
double TF_eDoc::retornaEmpresaDocumento(double id_nota_fiscal)
{
    auto q = NovaConsulta(QStringLiteral("SELECT CODIGO_EMPRESA FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :NOTA"));
    q->ParamByName(QStringLiteral("NOTA"))->SetAsFloat(id_nota_fiscal);
    q->Open();
    return q->IsEmpty() ? 0 : q->Fields(0)->AsFloat();
}

// True needs two things: the company's parameter at 1 and at least one numbered guide on the
// order. False therefore means either that the company does not ask for guides or that none is
// recorded; a company without a parameter row falls in the first case.
bool TF_eDoc::existeGuiaRecolhimento(const Variant& empresa, const Variant& id_ordem_compra_gado)
{
    auto p = NovaConsulta(QStringLiteral("SELECT NVL(INFORMAR_GUIA_RECOLHIMENTO, 0) FROM KORVEL_PEC.PARAMETRO_ORDEM_COMPRA_GADO\n"
                                         " WHERE CODIGO_EMPRESA = :EMPRESA"));
    p->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(empresa.IsNull() ? 0 : empresa.AsFloat());
    p->Open();
    if (p->IsEmpty() || p->Fields(0)->AsInteger() != 1)
        return false;
    // COUNT over the column skips nulls: an order with three guide rows of which one has a number
    // counts 1, and one whose rows all lack the number counts 0.
    auto g = NovaConsulta(QStringLiteral("SELECT COUNT(NUMERO_GUIA) FROM KORVEL_PEC.ORDEM_COMPRA_GUIA_REC_ICMS\n"
                                         " WHERE ID_ORDEM_COMPRA_GADO = :ORDEM"));
    g->ParamByName(QStringLiteral("ORDEM"))->SetAsFloat(id_ordem_compra_gado.IsNull() ? 0 : id_ordem_compra_gado.AsFloat());
    g->Open();
    return g->Fields(0)->AsInteger() > 0;
}

QString TF_eDoc::impressoraEDocSelecionada() const
{
    if (CheckUtilizaImpressaoEdoc->Checked() && ComboBoxImpressoras->ItemIndex() != 0)
        return ComboBoxImpressoras->Text();
    return QString();
}

// Does nothing unless the parameter is 1 and the romaneio query is open. Only rows with
// forma_emissao 1 are checked against vDataFaturamento. The walk uses the grid's own query, so its
// current row changes and ends on the first one.
void TF_eDoc::verificaDataFaturamentoRomaneio()
{
    if (vParametroDataFaturamento != 1 || !Q_Romaneio->Active())
        return;
    for (Q_Romaneio->First(); !Q_Romaneio->Eof(); Q_Romaneio->Next())
        if (Q_Romaneio->FieldByName(QStringLiteral("forma_emissao"))->AsInteger() == 1)
            validarDataFaturamento(this, vDataFaturamento, Q_Romaneio->FieldByName(QStringLiteral("DATA_SAIDA_ENTRADA"))->AsString(),
                                   vCodigoEmpresa);
    Q_Romaneio->First();
}

// One query brings both groups, marked D for the recipient and T for the carrier, and each group
// is joined with commas: two D rows and one T row give two addresses in destinatarios and one in
// transportadora.
void TF_eDoc::buscarEmailsDestinatario(double id_nota, QString& destinatarios, QString& numero, QString& transportadora)
{
    auto q = NovaConsulta(QStringLiteral("SELECT 'D' tipo, e.email, n.numero_documento\n"
                                         "  FROM KORVEL_NFE.nota_fiscal n, KORVEL_VEN.entidade_email e\n"
                                         " WHERE e.id_entidade = n.id_entidade_dest AND e.tipo_mail = 'FA' AND n.id_nota_fiscal = :id_nota\n"
                                         "UNION ALL\n"
                                         "SELECT 'T' tipo, e.email, n.numero_documento\n"
                                         "  FROM KORVEL_NFE.nota_fiscal n, KORVEL_VEN.transportadora t, KORVEL_VEN.entidade_email e\n"
                                         " WHERE t.sequencial_transportadora = n.sequencial_transportadora AND e.id_entidade = t.id_entidade\n"
                                         "   AND e.tipo_mail = 'FA' AND n.id_nota_fiscal = :id_nota"));
    q->ParamByName(QStringLiteral("id_nota"))->SetAsFloat(id_nota);
    q->Open();
    QStringList d, t;
    for (; !q->Eof(); q->Next()) {
        (q->Fields(0)->AsString() == QLatin1String("D") ? d : t) << q->Fields(1)->AsString().trimmed();
        // Each row belongs to the same invoice, so the last assignment equals the first. With no
        // row at all numero keeps the caller's value, while both address texts are overwritten
        // with empty ones.
        numero = q->Fields(2)->AsString();
    }
    destinatarios = d.join(QLatin1Char(','));
    transportadora = t.join(QLatin1Char(','));
}

// The caller passes one id and 0 for the other. With (0, 500) the first half of the condition
// looks for invoice 500 and the second is off; with (70, 0) only CT-e 70 is looked for. Two ids
// other than 0 switch both halves off, and the answer is false.
bool TF_eDoc::verificarDocumentoEmMDFe(double id_cte, double id_nota_fiscal)
{
    // The query is built on the first call and kept for later ones, so only the parameters change.
    // It stays open on return, with the manifest's number and situation still readable from it.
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
    // Each id is bound under two names because the text uses it twice, once as the value searched
    // for and once in the test for 0.
    Q_MDFeDocumentos->ParamByName(QStringLiteral("id_cte"))->SetAsFloat(id_cte);
    Q_MDFeDocumentos->ParamByName(QStringLiteral("id_cte2"))->SetAsFloat(id_cte);
    Q_MDFeDocumentos->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsFloat(id_nota_fiscal);
    Q_MDFeDocumentos->ParamByName(QStringLiteral("id_nota_fiscal2"))->SetAsFloat(id_nota_fiscal);
    Q_MDFeDocumentos->Open();
    if (Q_MDFeDocumentos->IsEmpty())
        return false;
    // Only the first row decides, and the descending order makes it the manifest with the highest
    // id_mdfe. Situations D and C give false; any other, even a blank one, gives true.
    const QString s = Q_MDFeDocumentos->FieldByName(QStringLiteral("SITUACAO_MDFE"))->AsString();
    return s != QLatin1String("D") && s != QLatin1String("C");
}

} // namespace korvel::edoc
