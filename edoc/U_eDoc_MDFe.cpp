// The MDF-e view of the manager form: its queries and grid, the entry point that shows the MDF-e of
// key list 16, the MDF-e of a romaneio or trip shown in the other views, the marks gathered into
// key list 1, and the view's observations, e-mail, XML export and DAMDFE preview.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc_Selecao.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_Grade.h"
#include "edoc/U_eDoc_MDFe_Interno.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/U_eDoc_VisaoTransporte.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/files/U_Rotinas_BD_Arquivos.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"


namespace korvel::edoc {

using namespace korvel::ui;
using U_Rotinas_BD::NovaConsulta;

namespace {

// The query comes back closed, owned by dono, so nobody has to delete it. Callers bind its
// parameters and open it, or only take its text.
TQuery* consultaMDFe(QObject* dono, const QString& nome, const QString& sql)
{
    auto* q = new TQuery(dono);
    q->setObjectName(nome);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(sql);
    return q;
}


// The %1 is the mark each row starts with: "1" gives "SELECT 1 SEL", every row marked, and "0"
// none. The text stops inside the WHERE clause, so what is appended must begin with AND and bring
// its own ORDER BY. The outer join keeps an MDF-e whose company has no row. TOTAL_QUANTIDADE_DOC
// adds four counts, as in 2 + 0 + 3 + 0 = 5, and is null when one of them is null.
const QString kColunasGrade = QStringLiteral(
    "SELECT %1 SEL, m.ID_MDFE, m.CODIGO_EMPRESA, m.NUMERO_MDFE, m.SERIE, m.DATA_EMISSAO, m.SITUACAO_MDFE, m.FORMA_EMISSAO,\n"
    "       m.CHAVE_ACESSO, m.SEQUENCIAL_ROMANEIO, m.ID_CTE_VIAGEM, m.TOTAL_VALOR_MERCADORIA_TRANSP, m.TOTAL_PESO_BRUTO_CARGA,\n"
    "       m.QUANTIDADE_CTE + m.QUANTIDADE_CT + m.QUANTIDADE_NFE + m.QUANTIDADE_NF TOTAL_QUANTIDADE_DOC,\n"
    "       KORVEL.so_numero(em.cgc) EMITENTE_CNPJ,\n"
    "       SUBSTR(KORVEL_FIS.PKG_MDFE.DESCRICAO_SITUACAO(m.SITUACAO_MDFE), 1, 100) DESCRICAO_SITUACAO,\n"
    "       CASE m.FORMA_EMISSAO WHEN 2 THEN 'Contingência' ELSE 'Normal' END DESCRICAO_FORMA_EMISSAO,\n"
    "       m.NUMERO_PROTOCOLO || ' - ' || TO_CHAR(m.DATA_AUTORIZACAO, 'dd/mm/yyyy HH24:MI:SS') PROTOCOLO\n"
    "  FROM KORVEL_FIS.MDFE m, KORVEL_FIS.EMPRESA em\n"
    " WHERE em.codigo_empresa (+) = m.codigo_empresa\n"
    "   AND m.SITUACAO_FECHAMENTO = 'F'\n");

// The MDF-e of a romaneio (its master's when it has one) and those of a trip CT-e.
const QString kDaViagem = QStringLiteral(
    "   AND (m.SEQUENCIAL_ROMANEIO = (SELECT NVL(r.SEQUENCIAL_ROMANEIO_MESTRE, r.SEQUENCIAL_ROMANEIO) FROM KORVEL_VEN.ROMANEIO r\n"
    "                                  WHERE r.SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO)\n"
    "        OR m.ID_CTE_VIAGEM = :ID_CTE_VIAGEM)\n");

// The MDF-e of the row is in one of the states.
bool situacaoMDFeEm(TQuery* q, std::initializer_list<const char*> estados)
{
    // Read from the row the query stands on; the query is not moved, so this can serve as a test
    // inside a loop over the selection.
    const QString s = q->FieldByName(QStringLiteral("SITUACAO_MDFE"))->AsString();
    for (const char* e : estados)
        if (s == QLatin1String(e))
            return true;
    // An empty state equals none of the letters passed in this file, so such an MDF-e is refused.
    return false;
}

// The MDF-e selection is read from its first row and left on it, by its MDF-e numbers.
const TLeituraSelecao kLeituraMDFe{QStringLiteral("NUMERO_MDFE"), true};

} // namespace

// Fills the table of operations with this view's own actions. The lambdas capture this, so the
// table must not be called after the view is destroyed. Nothing is selected or queried here: marks
// and mode are read when an operation runs.
TVisaoMDFe::TVisaoMDFe(TF_eDoc& form) : TVisaoEDoc(form)
{
    operacoes_.configurarAba = [this] { configurarAbaMDFe(); };
    // The marks are gathered at the moment of the call, so a row marked or unmarked since the last
    // operation counts.
    operacoes_.enviar = [this] { enviarMDFeFacade(selecionarMDFe()); };
    operacoes_.resolver = [this] { resolverMDFeFacade(selecionarMDFe()); };
    operacoes_.consultarStatus = [this] { consultarStatusMDFe(); };
    // The mode is asked for inside the lambda, so it is the one in force at the call and not the
    // one at construction.
    operacoes_.alterarModo = [this] { alterarModoMDFe(retornaModoMDFe().descricao); };
    operacoes_.imprimir = [this] { f.imprimirDocumentosTransporte(); };
    operacoes_.preview = [this] { previewMDFe(); };
    operacoes_.selecionar = [this] { return selecionarMDFe(); };
    operacoes_.verificaSelecaoExportacao = [this](TQuery* q) { verificaSelecaoExportaXMLMDFe(q); };
    operacoes_.exportarXml = [this](TQuery* linha, const QString& pasta) {
        exportarXMLMDFe(linha->FieldByName(QStringLiteral("chave_acesso"))->AsString(), pasta);
    };
    // The selection is checked before the question is asked, and gathered once more after the
    // answer. The second call reopens the query, so the sending starts from freshly read rows.
    operacoes_.reenviarEmail = [this] {
        verificaSelecaoReenviarEmailMDFe(selecionarMDFe());
        if (MessageDlg(QStringLiteral("Deseja reenviar o email da MDFe?"), mtConfirmation, {mbYes, mbNo}) == mrYes) {
            f.RichProgresso->clear();
            f.habilitaBotoes(false, false);
            gerenciaReenvioEmailsMDFe(selecionarMDFe());
        }
    };
    // The MDF-e cancellation enables the buttons by itself.
    operacoes_.cancelar = [this] { cancelarMDFeFacade(); };
    operacoes_.consultarPorChave = [this](const QString& chave, TRetornoManager& retorno, double id) { consultarMDFe(chave, retorno, id); };
    // The MDF-e has no number disabling yet: the clerk is told so.
    operacoes_.inutilizar = [] { MessageDlg(QStringLiteral("Falta Desenvolver!"), mtWarning, {mbOK}); };
}

// Creates the queries, buttons and grid that the other methods use without testing for null, so it
// must run before any of them.
void TVisaoMDFe::montaVisaoMDFe()
{
    // The rows of key list 16 arrive already marked. The text is kept in sqlMDFe_ because
    // habilitaEdocViagem overwrites the one in Q_MDFe, and gerenciarMDFe needs this one to open
    // the view.
    sqlMDFe_ = kColunasGrade.arg(QStringLiteral("1"))
               + QStringLiteral("   AND m.ID_MDFE IN (SELECT k.numero FROM KORVEL.CLAUSULA_IN k WHERE k.chave = 16)\n ORDER BY m.NUMERO_MDFE");
    f.Q_MDFe->SQL().SetText(sqlMDFe_);
    // SEL is a constant of the SELECT and no column of the table. With cached updates the marks
    // that marcaVisao posts stay in the dataset instead of going to the database, and closing the
    // query drops them.
    f.Q_MDFe->SetCachedUpdates(true);
    f.Q_MDFe->AfterOpen = [this](TDataSet*) { Q_MDFeAfterOpen(f.Q_MDFe); };
    // habilitaEdocViagem copies this text into Q_MDFe, so the grid keeps its one data source. Rows
    // brought up this way start unmarked, unlike those of key list 16.
    f.Q_MDFeRomaneioViagem = consultaMDFe(&f, QStringLiteral("Q_MDFeRomaneioViagem"),
                                        kColunasGrade.arg(QStringLiteral("0")) + kDaViagem + QStringLiteral(" ORDER BY m.NUMERO_MDFE"));
    // Same conditions as the query above but with the ID alone, so verificaMDFeViagem can learn
    // whether there is anything to show before Q_MDFe is touched. The two must keep the same
    // filter, or the check and the grid would disagree.
    f.Q_VerificaFatVia_MDFe = consultaMDFe(&f, QStringLiteral("Q_VerificaFatVia_MDFe"),
                                         QStringLiteral("SELECT m.ID_MDFE FROM KORVEL_FIS.MDFE m WHERE m.SITUACAO_FECHAMENTO = 'F'\n") + kDaViagem);
    // The marked MDF-e, through key list 1 which selecionarMDFe fills. The order by number decides
    // which one is first, and the observations use that first row. DATA_HORA_EVENTO joins date and
    // time with a T, as in 2024-03-05T14:07:09; without an authorization date only the T is left.
    f.Q_MDFeSelecionado = consultaMDFe(&f, QStringLiteral("Q_MDFeSelecionado"), QStringLiteral(
        "SELECT m.*, m.CHAVE_ACESSO chave_acesso_mdfe,\n"
        "       SUBSTR(KORVEL_FIS.PKG_MDFE.DESCRICAO_SITUACAO(m.SITUACAO_MDFE), 1, 100) DESCRICAO_SITUACAO,\n"
        "       CASE m.FORMA_EMISSAO WHEN 2 THEN 'Contingência' ELSE 'Normal' END DESCRICAO_FORMA_EMISSAO,\n"
        "       CASE m.TIPO_EMITENTE WHEN 1 THEN 'Prestador de serviço de transporte' WHEN 2 THEN 'Carga própria' END DESCRICAO_TIPO_EMITENTE,\n"
        "       m.QUANTIDADE_CTE + m.QUANTIDADE_CT + m.QUANTIDADE_NFE + m.QUANTIDADE_NF TOTAL_QUANTIDADE_DOC,\n"
        "       TO_CHAR(m.DATA_AUTORIZACAO, 'YYYY-MM-DD') || 'T' || TO_CHAR(m.DATA_AUTORIZACAO, 'HH24:MI:SS') DATA_HORA_EVENTO\n"
        "  FROM KORVEL_FIS.MDFE m\n"
        " WHERE m.ID_MDFE IN (SELECT k.numero FROM KORVEL.CLAUSULA_IN k WHERE k.chave = 1)\n"
        " ORDER BY m.NUMERO_MDFE"));
    // Addresses of type FA from four groups of entities: recipients of the CT-e carried,
    // recipients of the invoices carried, recipients of documents tied to neither, and the entity
    // with the issuer's own CNPJ, compared by digits alone. An entity in several groups counts
    // once, and DISTINCT keeps an address shared by entities from being mailed twice.
    f.Q_MDFeEmail = consultaMDFe(&f, QStringLiteral("Q_MDFeEmail"), QStringLiteral(
        "SELECT DISTINCT ee.EMAIL\n"
        "  FROM KORVEL_VEN.ENTIDADE_EMAIL ee\n"
        " WHERE ee.TIPO_MAIL = 'FA'\n"
        "   AND ee.ID_ENTIDADE IN (SELECT c.DESTINATARIO_ID_ENTIDADE FROM KORVEL_FIS.MDFE_DOCUMENTO d, KORVEL_FIS.CTE c\n"
        "                           WHERE d.ID_MDFE = :ID_MDFE AND c.ID_CTE = d.ID_CTE\n"
        "                          UNION\n"
        "                          SELECT n.ID_ENTIDADE_DEST FROM KORVEL_FIS.MDFE_DOCUMENTO d, KORVEL_NFE.NOTA_FISCAL n\n"
        "                           WHERE d.ID_MDFE = :ID_MDFE AND n.ID_NOTA_FISCAL = d.ID_NOTA_FISCAL\n"
        "                          UNION\n"
        "                          SELECT d.ID_ENTIDADE_DESTINATARIO FROM KORVEL_FIS.MDFE_DOCUMENTO d\n"
        "                           WHERE d.ID_MDFE = :ID_MDFE AND d.ID_CTE IS NULL AND d.ID_NOTA_FISCAL IS NULL\n"
        "                          UNION\n"
        "                          SELECT e.ID_ENTIDADE FROM KORVEL_FIS.MDFE m, KORVEL_FIS.EMPRESA em, KORVEL_VEN.ENTIDADE e\n"
        "                           WHERE m.ID_MDFE = :ID_MDFE AND em.CODIGO_EMPRESA = m.CODIGO_EMPRESA\n"
        "                             AND KORVEL.so_numero(e.CPF_CNPJ) = KORVEL.so_numero(em.CGC))\n"
        " ORDER BY ee.EMAIL"));

    f.DS_MDFe = new TDataSource(&f);
    f.DS_MDFe->setObjectName(QStringLiteral("DS_MDFe"));
    f.DS_MDFe->SetDataSet(f.Q_MDFe);
    auto* barra = barraBotoes(f.TabSheetMDFe, QStringLiteral("pnlBotoesMDFe"));
    // Left 4 and width 100 end at 104; the next button starts at 108, a gap of 4.
    f.btnObservacaoMDFe = botaoAcao(barra, QStringLiteral("btnObservacaoMDFe"), QStringLiteral("Observações"), 4, 3, 100);
    f.btnObservacaoMDFe->OnClick = [this](QObject* s) { btnObservacaoMDFeClick(s); };
    f.btnInserirCondutor = botaoAcao(barra, QStringLiteral("btnInserirCondutor"), QStringLiteral("Inserir Condutor"), 108, 3, 120);
    f.btnInserirCondutor->OnClick = [this](QObject* s) { btnInserirCondutorClick(s); };
    f.btnInserirCondutor->SetVisible(false);
    // Other methods find columns here by field name: selecionarMDFe needs SEL and ID_MDFE,
    // marcaVisao needs NUMERO_MDFE. Take one of them out of the list and the method finds no
    // column and quietly selects or marks nothing.
    f.cxGridDBTVMDFe = montaGrade(f.TabSheetMDFe, &f, QStringLiteral("cxGridMDFe"), f.DS_MDFe,
                                {{"SEL", "", 24},
                                 {"NUMERO_MDFE", "Número", 70},
                                 {"SERIE", "Série", 40},
                                 {"DATA_EMISSAO", "Emissão", 135},
                                 {"DESCRICAO_SITUACAO", "Situação", 95},
                                 {"DESCRICAO_FORMA_EMISSAO", "Modo", 85},
                                 {"TOTAL_QUANTIDADE_DOC", "Documentos", 75},
                                 {"TOTAL_VALOR_MERCADORIA_TRANSP", "Valor Carga", 90},
                                 {"CHAVE_ACESSO", "Chave de Acesso", 300},
                                 {"PROTOCOLO", "Protocolo", 200},
                                 {"SEQUENCIAL_ROMANEIO", "Romaneio", 70},
                                 {"ID_MDFE", "ID", 60}},
                                f.cxGridMDFe);
    f.TabSheetMDFe->AlignControls();
    // A trip's row brings up the MDF-e that carry it.
    f.Q_Viagem->AfterScroll = [this](TDataSet*) { Q_ViagemAfterScroll(f.Q_Viagem); };
    // The close button belongs to the form and is shared with other views; this view supplies its
    // click.
    f.btnEncerra->OnClick = [this](QObject* s) { btnEncerraClick(s); };
}

// Runs after each opening of Q_MDFe, whichever text it holds. FindField gives null for a missing
// field, so a query without these columns still opens. Inside each if, f is the field and hides
// the form. A cargo value of 1234.5 is shown with a thousands separator and two decimals.
void TVisaoMDFe::Q_MDFeAfterOpen(TQuery* q)
{
    if (TField* f = q->FindField(QStringLiteral("TOTAL_VALOR_MERCADORIA_TRANSP")))
        f->SetDisplayFormat(QStringLiteral("#,0.00"));
    if (TField* f = q->FindField(QStringLiteral("TOTAL_QUANTIDADE_DOC")))
        f->SetDisplayFormat(QStringLiteral("#,0"));
}

// The manager opened on MDF-e alone: the other documents' tabs are hidden and the shared buttons
// set for this view, and only then are the documents loaded.
void TVisaoMDFe::gerenciarMDFe()
{
    // Made active before the others are hidden, so the page in use is never one of those being
    // hidden.
    f.PageControl1->SetActivePage(f.TabSheetMDFe);
    for (TTabSheet* t : {f.TabSheetCTe, f.TabSheetNFSe, f.TabSheetOrdemCompra, f.TabSheetRomaneio, f.TabSheetNFe, f.TabSheetViagem, f.TabSheetDFe})
        t->SetTabVisible(false);
    f.TabSheetMDFe->SetTabVisible(true);
    f.btnExportaRomaneioExcel->SetVisible(false);
    f.Panel4->SetVisible(true);
    for (TControl* c : std::initializer_list<TControl*>{f.btnEncerra, f.btnPreview, f.btnExporta})
        c->SetVisible(true);
    for (TControl* c : std::initializer_list<TControl*>{f.btnInserirCondutor, f.btnComprovante, f.btnInutiliza, f.btnDocumentos, f.btnTermoCompromisso,
                                                         f.BtnCertificados})
        c->SetVisible(false);
    f.LblDanfeDacte->SetCaption(QStringLiteral("DAMDFE"));
    // The close button sits among the extras, where the hidden NF-e buttons leave room; on the
    // operations row the certificate panel covers it.
    f.btnEncerra->SetLeft(11);
    f.btnEncerra->SetTop(84);
    // Preview is visible here and takes 351, which moves print to 429. In configurarAbaMDFe
    // preview is hidden and print takes 351 itself.
    f.LblDanfeDacte->SetLeft(350);
    f.btnPreview->SetLeft(351);
    f.btnImprime->SetLeft(429);

    // Hands over the kept text of key list 16, the message for an empty result, the fields that
    // identify the issuer and the loading of the modes.
    abrirVisaoTransporte(f, {f.Q_MDFe, sqlMDFe_, txt::NenhumDocumento, QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("EMITENTE_CNPJ"),
                             QStringLiteral("mdfe"), [this] { carregarModosMDFe(); }});
}

// Turns the marks on the grid into key list 1 and opens the query that reads it. With nothing
// marked the result is an open, empty query and not null, so callers test for rows. Every call
// returns the same object, closed and opened again: rows read from an earlier call are gone after
// the next.
TQuery* TVisaoMDFe::selecionarMDFe()
{
    // Cleared even when nothing turns out to be marked; otherwise the MDF-e of the previous
    // operation would still be in the list and be acted on again.
    U_Rotinas_BD::LimpaClausulaIn(1);
    TcxGridDBTableView* v = f.cxGridDBTVMDFe;
    TcxGridColumn* marca = v->GetColumnByFieldName(QStringLiteral("SEL"));
    TcxGridColumn* id = v->GetColumnByFieldName(QStringLiteral("ID_MDFE"));
    // With the query closed or a column missing the list simply stays empty.
    if (f.Q_MDFe->Active() && marca && id) {
        QList<Variant> marcados;
        // The marks are read from the grid's records and not by walking Q_MDFe, so the clerk's
        // current row does not move. The comparison is by text: an empty mark differs from "1" and
        // counts as unmarked.
        for (int i = 0; i < v->DataController()->RecordCount(); ++i)
            if (VarToStr(v->DataController()->Values(i, marca->Index())) == QLatin1String("1"))
                marcados << v->DataController()->Values(i, id->Index());
        for (const Variant& m : marcados)
            U_Rotinas_BD::InsereClausulaIn(1, Variant(m.AsFloat()));
    }
    // Opening a query that is already open does not run it again, so it is closed first; without
    // that it would still show the previous selection.
    f.Q_MDFeSelecionado->Close();
    f.Q_MDFeSelecionado->Open();
    return f.Q_MDFeSelecionado;
}

namespace {

// Each record the grid's view holds (its groups expanded first), by its MDF-e number: the query row
// of that number gets the mark the function gives its current one; a number not found is skipped.
void marcaVisao(TQuery* q, TcxGridDBTableView* v, const std::function<int(int)>& marca)
{
    v->ViewData()->Expand(true);
    TcxGridColumn* numero = v->GetColumnByFieldName(QStringLiteral("NUMERO_MDFE"));
    if (!numero)
        return;
    // All numbers are copied before any row is edited: Locate and Post move the query the grid is
    // bound to, and reading the grid meanwhile would depend on those moves.
    QList<Variant> numeros;
    for (int i = 0; i < v->DataController()->RecordCount(); ++i)
        numeros << v->DataController()->Values(i, numero->Index());
    for (const Variant& n : numeros) {
        if (!q->Locate(QStringLiteral("NUMERO_MDFE"), n))
            continue;
        // The old mark is read before the edit because the inversion is worked out from it.
        const int atual = q->FieldByName(QStringLiteral("SEL"))->AsInteger();
        q->Edit();
        q->FieldByName(QStringLiteral("SEL"))->SetAsInteger(marca(atual));
        q->Post();
    }
}

} // namespace

// Reopening drops the marks made so far and returns each row to the constant in the SQL; then
// valor is written to the rows in the grid's view, 1 to mark and 0 to unmark.
void TVisaoMDFe::marcarTodosMDFe(int valor)
{
    f.Q_MDFe->Close();
    f.Q_MDFe->Open();
    marcaVisao(f.Q_MDFe, f.cxGridDBTVMDFe, [valor](int) { return valor; });
}

// Does not reopen the query, since the present marks are what it inverts: 1 becomes 0, and 0 or an
// empty mark becomes 1.
void TVisaoMDFe::inverterSelecaoMDFe()
{
    marcaVisao(f.Q_MDFe, f.cxGridDBTVMDFe, [](int atual) { return atual == 1 ? 0 : 1; });
}

// Looks before it replaces: when the romaneio or trip has no MDF-e, Q_MDFe keeps its text and rows
// and the tab stays as it was.
void TVisaoMDFe::verificaMDFeViagem(int sequencial_romaneio, double id_cte_viagem)
{
    f.Q_VerificaFatVia_MDFe->Close();
    f.Q_VerificaFatVia_MDFe->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsInteger(sequencial_romaneio);
    f.Q_VerificaFatVia_MDFe->ParamByName(QStringLiteral("ID_CTE_VIAGEM"))->SetAsFloat(id_cte_viagem);
    f.Q_VerificaFatVia_MDFe->Open();
    if (!f.Q_VerificaFatVia_MDFe->IsEmpty())
        habilitaEdocViagem(sequencial_romaneio, id_cte_viagem);
}

// Puts the romaneio or trip text in Q_MDFe for good: later reopenings, such as those of
// marcarTodosMDFe and configurarAbaMDFe, repeat it with the same parameters.
void TVisaoMDFe::habilitaEdocViagem(int sequencial_romaneio, double id_cte_viagem)
{
    f.Q_MDFe->Close();
    f.Q_MDFe->SQL().SetText(f.Q_MDFeRomaneioViagem->SQL().Text());
    // The parameters exist only once the new text is in place, so they are set after it and before
    // the opening.
    f.Q_MDFe->ParamByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->SetAsInteger(sequencial_romaneio);
    f.Q_MDFe->ParamByName(QStringLiteral("ID_CTE_VIAGEM"))->SetAsFloat(id_cte_viagem);
    f.Q_MDFe->Open();
    // The tab is only ever shown here; an empty result does not hide it.
    if (!f.Q_MDFe->IsEmpty())
        f.TabSheetMDFe->SetTabVisible(true);
}

void TVisaoMDFe::Q_ViagemAfterScroll(TQuery* q)
{
    // While the romaneio tab is visible the trip rows do not drive the MDF-e view. An empty trip
    // query has no row to read either.
    if (f.TabSheetRomaneio->TabVisible() || !q->Active() || q->IsEmpty())
        return;
    const double viagem = q->FieldByName(QStringLiteral("id_cte_viagem"))->AsFloat();
    // AfterScroll can fire again on the same trip, for instance when its query is reopened; the
    // remembered ID saves the queries and keeps the marks already made.
    if (viagem == v_sequencial_viagem_selecionada)
        return;
    v_sequencial_viagem_selecionada = viagem;
    // The trip has no romaneio to pass. The subquery for 0 yields null when no romaneio has that
    // number, and a comparison with null never matches, leaving the match by ID_CTE_VIAGEM.
    verificaMDFeViagem(0, viagem);
}

// Observations.

void TVisaoMDFe::verificaSelecaoObservacaoMDFe(TQuery* q)
{
    // Filled by numerosRecusados along with the list of refused numbers. An empty selection has
    // nothing refused either, so the total is tested first to give the right message.
    int total = 0;
    const QStringList fora = numerosRecusados(q, [](TQuery* r) { return situacaoMDFeEm(r, {"D"}); }, total, kLeituraMDFe);
    if (total == 0)
        recusaSelecao(QStringLiteral("Selecione um mdfe para prosseguir!"));
    if (!fora.isEmpty())
        recusaSelecao(QStringLiteral("Somente é permitido alterar observações de MDFe em digitaçao!"));
}

void TVisaoMDFe::btnObservacaoMDFeClick(QObject*)
{
    TQuery* selecao = selecionarMDFe();
    // The check returns nothing, so a refusal can stop this click only by an exception.
    verificaSelecaoObservacaoMDFe(selecao);
    // The check leaves the query on its first row, so with several MDF-e marked it is the lowest
    // number whose observations are opened.
    f.abreObservacoes(QStringLiteral("ID_MDFE"), selecao->FieldByName(QStringLiteral("ID_MDFE"))->AsFloat());
    f.mostraObservacoes();
}

// E-mail.

void TVisaoMDFe::verificaSelecaoReenviarEmailMDFe(TQuery* q)
{
    // Accepts the states A and C; the numbers of the others go between the two halves of the
    // message.
    checaSelecao(
        q, [](TQuery* r) { return situacaoMDFeEm(r, {"A", "C"}); }, QStringLiteral("Para a(s) mdfe(s) "),
        QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de MDFes Autorizadas ou "
                       "Canceladas! "),
        QStringLiteral("Atenção! Selecione uma MDFe para prosseguir! "), kLeituraMDFe);
}

// Walks the selection while enviarEmailMDFe walks Q_MDFeEmail, a separate query, so the inner loop
// does not disturb this one. A failure in one MDF-e is logged there and the next is still tried;
// an abort ends the whole run.
void TVisaoMDFe::gerenciaReenvioEmailsMDFe(TQuery* q)
{
    for (q->First(); !q->Eof(); q->Next())
        enviarEmailMDFe(q->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString(), q->FieldByName(QStringLiteral("ID_MDFE"))->AsFloat(),
                        q->FieldByName(QStringLiteral("NUMERO_MDFE"))->AsString());
}

void TVisaoMDFe::enviarEmailMDFe(const QString& chave, double id_mdfe, const QString& numero)
{
    const QString assunto = QStringLiteral("Envio de Manifesto Eletrônico de Documentos Fiscais");
    const QString texto = QStringLiteral("Segue em anexo o XML e o PDF do Manifesto Eletrônico de Documentos Fiscais");
    // The try surrounds the loop over the addresses, so an error at one address also leaves out
    // the remaining addresses of this MDF-e. With no address found, the loop is skipped and
    // nothing is sent.
    try {
        f.exibirLog(QStringLiteral("Configurando envio de email..."), QColor(Qt::black));
        f.exibirLog(QStringLiteral("Carregando parâmetros..."), QColor(Qt::black));
        f.Q_MDFeEmail->Close();
        f.Q_MDFeEmail->ParamByName(QStringLiteral("ID_MDFE"))->SetAsFloat(id_mdfe);
        f.Q_MDFeEmail->Open();
        for (f.Q_MDFeEmail->First(); !f.Q_MDFeEmail->Eof(); f.Q_MDFeEmail->Next()) {
            const QString endereco = f.Q_MDFeEmail->FieldByName(QStringLiteral("EMAIL"))->AsString();
            f.exibirLog(QStringLiteral("Enviando email..."), QColor(Qt::black));
            // One recipient per form; the form's lines travel encoded as one piece.
            const QString resposta = f.requisicaoPostLista(QStringLiteral("/ManagerAPIWeb/mdfe/email"),
                                                         {{QStringLiteral("EmailDestinatario"), endereco},
                                                          {QStringLiteral("ChaveNota"), chave},
                                                          {QStringLiteral("EmailCCo"), QString()},
                                                          {QStringLiteral("EmailCC"), QString()},
                                                          {QStringLiteral("Assunto"), assunto},
                                                          {QStringLiteral("Texto"), texto},
                                                          {QStringLiteral("AnexaPDF"), QStringLiteral("1")}});
            f.exibirLog(QStringLiteral("Recuperando retorno..."), QColor(Qt::black));
            // The answer is checked before the green line is logged, so an answer refused here by
            // an exception is not reported as sent.
            f.validaException(resposta);
            f.exibirLog(resposta + QStringLiteral("! MDFe: ") + numero + QStringLiteral(" ! Destinatário :") + endereco, QColor(Qt::darkGreen));
        }
    } catch (const EAbort&) {
        // Caught ahead of the general handler so that an abort goes on to the caller instead of
        // being logged as an error.
        throw;
    } catch (const std::exception& e) {
        f.habilitaBotoes(true, false);
        // The text of the error goes through semSegredos before it reaches the log on screen.
        f.exibirLog(f.semSegredos(ExceptionMessage(e)), QColor(Qt::red));
    }
}

// XML export.

void TVisaoMDFe::verificaSelecaoExportaXMLMDFe(TQuery* q)
{
    // The same states as for the e-mail, A and C. It only judges the selection; the export itself
    // is done by exportarXMLMDFe, one key at a time.
    checaSelecao(
        q, [](TQuery* r) { return situacaoMDFeEm(r, {"A", "C"}); }, QStringLiteral("O(s) MDFe(s) "),
        QStringLiteral(" selecionado(s) não podem ser exportados! Somente é permitido exportar XML de MDFes Autorizados ou Cancelados! "),
        QStringLiteral("Atenção! Selecione uma MDFe para prosseguir! "), kLeituraMDFe);
}

void TVisaoMDFe::exportarXMLMDFe(const QString& chave, const QString& pasta)
{
    try {
        f.exibirLog(QStringLiteral("Recuperando XML"), QColor(Qt::black));
        // The key is encoded because it becomes part of the address; pasta is the folder the
        // caller chose.
        f.salvaXmlDoGerenciador(chave, pasta, QStringLiteral("/ManagerAPIWeb/mdfe/xml?ChaveNota=") + CodificaURL(chave));
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        f.falhaNaExportacao(e);
    }
}

// Preview.

void TVisaoMDFe::previewMDFe()
{
    // Declared before the buttons are disabled so that it covers every way out below: the abort,
    // the early returns and the normal end. No branch enables the buttons itself.
    ReabilitaBotoes reabilita{&f};
    f.habilitaBotoes(false, false);
    TQuery* selecao = selecionarMDFe();
    if (selecao->IsEmpty()) {
        MessageDlg(QStringLiteral("Nenhum Documento Selecionado para ser Impresso!"), mtWarning, {mbOK});
        Abort();
    }
    // Each selected MDF-e ends in one of two lists: the numbers skipped, for the warning, or the
    // PDF files downloaded, for joining.
    QStringList pulados;
    QStringList arquivos;
    try {
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            const QString s = selecao->FieldByName(QStringLiteral("SITUACAO_MDFE"))->AsString();
            const QString numero = selecao->FieldByName(QStringLiteral("NUMERO_MDFE"))->AsString();
            // States E, A and C are printed, and so is any state when the emission form is not 1.
            // State D with form 1 is skipped; state D with form 2 is printed. An empty form reads
            // as 0 and is therefore printed too.
            if (!(s == QLatin1String("E") || s == QLatin1String("A") || s == QLatin1String("C")
                  || selecao->FieldByName(QStringLiteral("FORMA_EMISSAO"))->AsInteger() != 1)) {
                pulados << numero;
                continue;
            }
            const QString chave = selecao->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString();
            // The manager names the PDF; only one on its own host, and a PDF indeed, is taken.
            arquivos << f.baixarPDFManager(QStringLiteral("/ManagerAPIWeb/mdfe/imprime?ChaveNota=") + CodificaURL(chave)
                                             + QStringLiteral("&Url=1"),
                                         QStringLiteral("MDFe ") + numero);
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        // One failed download gives up the whole preview: the files already fetched are removed,
        // and no partial set is joined or opened.
        for (const QString& a : arquivos)
            QFile::remove(a);
        f.exibirLog(ExceptionMessage(e), QColor(Qt::red));
        return;
    }
    const QString aviso = QStringLiteral("Os Documentos ") + pulados.join(QStringLiteral(", "))
                          + QStringLiteral(" não serão impressos pois não se encontram Autorizados, Cancelados ou Denegados!");
    // The selection had at least one row, so no files means that all were skipped and the warning
    // has numbers to name.
    if (arquivos.isEmpty()) {
        MessageDlg(aviso, mtWarning, {mbOK});
        return;
    }
    // Some were skipped and some were not: the warning is shown and the preview goes on with the
    // rest.
    if (!pulados.isEmpty())
        MessageDlg(aviso + QStringLiteral("\rOS outros Documentos Selecionados foram impressos!"), mtWarning, {mbOK});
    // The path of the joined file is kept in a member, so it remains known after this method ends.
    vUltimoPDFMDFe = f.juntarPDFs(arquivos, QStringLiteral("MDFe"));
    if (!U_Rotinas_BD::AbreArquivo(vUltimoPDFMDFe))
        f.exibirLog(QStringLiteral("Não foi possível abrir ") + vUltimoPDFMDFe, QColor(Qt::red));
}

// The MDF-e tab when it becomes the active page: its documents read again and, when there are any,
// its buttons and print label, the manager's parameters for their issuer, the contingency reasons,
// its modes and status. Preview stays for the manager opened on MDF-e alone (gerenciarMDFe).
void TVisaoMDFe::configurarAbaMDFe()
{
    // Reopening repeats whatever text Q_MDFe holds and drops the marks: rows return to 1 under the
    // text of key list 16 and to 0 under that of a romaneio or trip.
    f.Q_MDFe->Close();
    f.Q_MDFe->Open();
    // Without documents there is no issuer to read, and the buttons stay as the previous tab left
    // them.
    if (!temLinhas(f.Q_MDFe))
        return;
    for (TControl* b : std::initializer_list<TControl*>{f.btnEncerra, f.btnExporta})
        b->SetVisible(true);
    for (TControl* b : std::initializer_list<TControl*>{f.btnInserirCondutor, f.btnComprovante, f.btnDocumentos, f.btnTermoCompromisso,
                                                        f.btnPreview, f.btnInutiliza, f.BtnCertificados})
        b->SetVisible(false);
    f.LblDanfeDacte->SetCaption(QStringLiteral("DAMDFE"));
    f.LblDanfeDacte->SetLeft(350);
    f.btnImprime->SetLeft(351);
    f.btnEncerra->SetLeft(11);
    f.btnEncerra->SetTop(84);
    // The issuer is taken from the first row, where the query stands after opening. This comes
    // before the contingency reasons, which are loaded from these parameters.
    f.setarParametrosEDoc(f.Q_MDFe->FieldByName(QStringLiteral("EMITENTE_CNPJ"))->Value());
    f.carregarMotivosContingenciaDosParametros();
    carregarModosMDFe();
    consultarStatusMDFe();
}

} // namespace korvel::edoc
