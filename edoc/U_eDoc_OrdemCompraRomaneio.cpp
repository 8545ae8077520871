// The purchase-order and romaneio views of the manager form: the cattle purchase order's invoices
// and the invoices of the romaneios handed over in key list 14, their entry points, the marking
// buttons on their grids, the purchase order's marked rows gathered for a flow, and the romaneio
// grid's export to a spreadsheet.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc_OrdemCompraRomaneio.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_Grade.h"
#include "edoc/U_eDoc_Textos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/files/U_Rotinas_BD_Exportacao.h"
#include "framework/forms/screen_helpers.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

// The romaneios whose invoices the romaneio view lists.
constexpr int kListaRomaneios = 14;
// Above this many invoices, marking the whole romaneio asks whether only the first ones go.
constexpr int kLimiteMarcacaoRomaneio = 50;


// The records of a grid's view in display order, its groups opened first: the rows the clerk sees.
QList<int> registrosVisiveis(TcxGridDBTableView* v)
{
    // Rows under a collapsed group are not among the view's rows, so without this they would be
    // missed. The groups stay open afterwards.
    v->ViewData()->Expand(true);
    QList<int> registros;
    for (int i = 0; i < v->ViewData()->RowCount(); ++i) {
        const TcxGridRow r = v->ViewData()->Rows(i);
        // Group headings take up view rows too but carry no record. With one heading over two
        // invoices RowCount is 3 and the list gets 2 entries.
        if (r.IsData())
            registros << r.RecordIndex();
    }
    return registros;
}

// For each given record of the view, the query row whose field holds the value of the record's
// column gets the mark the function gives it.
void marcaRegistros(TQuery* q, TcxGridDBTableView* v, const QString& campo, const QList<int>& registros,
                    const std::function<int(int)>& marca)
{
    // The field has to be a column of the grid as well as a field of the query. If the grid lacks
    // it, the method returns without marking anything.
    TcxGridColumn* coluna = v->GetColumnByFieldName(campo);
    if (!coluna)
        return;
    // All keys are read before the first write. Locate and Post below move the cursor and change
    // rows the grid is showing, so record indexes are not relied on once the writing starts.
    QList<Variant> chaves;
    for (int r : registros)
        chaves << v->DataController()->Values(r, coluna->Index());
    for (const Variant& chave : chaves) {
        // A key the query no longer finds is skipped and the rest still get their marks.
        if (!q->Locate(campo, chave))
            continue;
        q->Edit();
        // The function receives the present mark: the marking buttons ignore it and return a fixed
        // value, the inverting ones derive the new mark from it. The cursor stays on the last row
        // written, so a caller that wants the first row has to go back itself.
        q->FieldByName(QStringLiteral("SEL"))->SetAsInteger(marca(int(q->FieldByName(QStringLiteral("SEL"))->AsInteger())));
        q->Post();
    }
}

// The dataset's bound controls wait while a romaneio's marks are written, and come back in every case.
struct ControlesSuspensos {
    // Meant to be a named local variable, so that the suspension lasts until its block ends. A
    // copy would enable the controls a second time when destroyed.
    explicit ControlesSuspensos(TQuery* q) : q_(q) { q_->DisableControls(); }
    ~ControlesSuspensos() { q_->EnableControls(); }
    // Borrowed, not owned: the query has to outlive this object.
    TQuery* q_;
};

} // namespace

// Nothing is built here. The purchase-order query, grid and button handlers come from
// montaVisaoOrdemCompra, which has to run before the entry points are used.
TVisaoOrdemCompraRomaneio::TVisaoOrdemCompraRomaneio(TF_eDoc& form) : TVisaoNFe(form) {}

// Besides the purchase-order page this wires the romaneio export button, so the romaneio view
// depends on it too. Each call creates a new data source and grid, so one call per form is
// intended.
void TVisaoOrdemCompraRomaneio::montaVisaoOrdemCompra()
{
    // The invoices of the order's settlements: the settlement's entries, its return to the
    // rancher and its complementary entry; the ones still to be sent come marked.
    f.Q_OrdemCompra->SQL().SetText(QStringLiteral(
        "SELECT CASE WHEN n.situacao IN ('P', 'D') THEN 1 ELSE 0 END sel,\n"
        "       n.id_nota_fiscal, n.numero_documento, n.serie, n.especie, n.tipo_documento,\n"
        "       DECODE(n.tipo_documento, 1, 'Saída', 'Entrada') tipo, n.situacao,\n"
        "       SUBSTR(KORVEL_NFE.descricao_situacao(n.situacao), 1, 100) situacao_nota,\n"
        "       SUBSTR(KORVEL_NFE.descricao_forma_emissao(n.forma_emissao), 1, 100) modo, n.forma_emissao,\n"
        "       n.chave_acesso, n.id_entidade_dest, n.nome_dest, n.data_emissao, n.valor_total, n.codigo_empresa\n"
        "  FROM KORVEL_NFE.nota_fiscal n\n"
        " WHERE (n.tipo_documento = 0\n"
        "        AND (n.sequencial_nota IN (SELECT anf.sequencial_nota_entrada\n"
        "                                     FROM KORVEL_PEC.acerto_nota_fiscal anf, KORVEL_PEC.acerto a\n"
        "                                    WHERE a.id_acerto = anf.id_acerto\n"
        "                                      AND a.id_ordem_compra_gado = :id_ordem_compra_gado)\n"
        "             OR n.sequencial_nota IN (SELECT a.seq_nota_entrada_complementar FROM KORVEL_PEC.acerto a\n"
        "                                       WHERE a.id_ordem_compra_gado = :id_ordem_compra_gado)))\n"
        "    OR (n.tipo_documento = 1\n"
        "        AND n.sequencial_nota IN (SELECT a.seq_nota_saida_devolucao FROM KORVEL_PEC.acerto a\n"
        "                                   WHERE a.id_ordem_compra_gado = :id_ordem_compra_gado))\n"
        " ORDER BY tipo, n.id_nota_fiscal"));
    // Marks are written to SEL, a value computed by the query. Cached updates let marcaRegistros
    // edit and post it without a table column to receive it.
    f.Q_OrdemCompra->SetCachedUpdates(true);
    // The handler names the purchase-order query itself, so the shared NF-e routine works on this
    // list and not on the NF-e page's. It runs again whenever marcarOrdemCompra reopens the query.
    f.Q_OrdemCompra->AfterOpen = [this](TDataSet*) { f.Q_NFeAfterOpen(f.Q_OrdemCompra); };
    f.DS_OrdemCompra = new TDataSource(&f);
    f.DS_OrdemCompra->setObjectName(QStringLiteral("DS_OrdemCompra"));
    f.DS_OrdemCompra->SetDataSet(f.Q_OrdemCompra);

    auto* barra = barraBotoes(f.TabSheetOrdemCompra, QStringLiteral("pnlBotoesOrdemCompra"));
    f.btnObservacoesCompraGado->setParent(barra);
    f.btnObservacoesCompraGado->SetBounds(4, 3, 100, 26);
    f.btnObservacoesCompraGado->SetVisible(true);
    f.DBTVOrdemCompra = montaGrade(f.TabSheetOrdemCompra, &f, QStringLiteral("cxGridOrdemCompra"), f.DS_OrdemCompra,
                                 {{"SEL", "", 24},
                                  {"TIPO", "Tipo", 60},
                                  {"NUMERO_DOCUMENTO", "Documento", 75},
                                  {"SERIE", "Série", 40},
                                  {"NOME_DEST", "Destinatário", 220},
                                  {"DATA_EMISSAO", "Emissão", 80},
                                  {"SITUACAO_NOTA", "Situação", 95},
                                  {"MODO", "Modo", 60},
                                  {"VALOR_TOTAL", "Valor", 90},
                                  {"CHAVE_ACESSO", "Chave de Acesso", 300},
                                  {"ID_NOTA_FISCAL", "ID", 60}},
                                 f.cxGridOrdemCompra);
    f.DBTVOrdemCompra->setObjectName(QStringLiteral("DBTVOrdemCompra"));
    // This column and the id column below are kept on the form because selecionarNotasOrdemCompra
    // reads both by index. Both are used without a null test, so the field names have to match
    // entries of the list above.
    f.DBTVOrdemCompraSel = f.DBTVOrdemCompra->GetColumnByFieldName(QStringLiteral("SEL"));
    f.DBTVOrdemCompraSel->setObjectName(QStringLiteral("DBTVOrdemCompraSel"));
    f.DBTVOrdemCompraIdNotaFiscal = f.DBTVOrdemCompra->GetColumnByFieldName(QStringLiteral("ID_NOTA_FISCAL"));
    f.DBTVOrdemCompraIdNotaFiscal->setObjectName(QStringLiteral("DBTVOrdemCompraIdNotaFiscal"));
    f.TabSheetOrdemCompra->AlignControls();

    f.btnExportaRomaneioExcel->OnClick = [this](QObject* s) { btnExportaRomaneioExcelClick(s); };

    // The paper-invoice panel's documents button prints the same papers as the manager panel's.
    f.btnDocumentosPy = botaoAcao(f.Pnl_Impressao, QStringLiteral("btnDocumentosPy"), QStringLiteral("Documentos"), 300, 24, 85);
    f.btnDocumentosPy->OnClick = [this](QObject* s) { f.btnDocumentosClick(s); };
}

// Opens the order's invoices and, if there are any, loads what the window needs before showing it
// modally. The order matters: the company is taken from the rows, and both blocking flags have to
// be ready when the clerk can first press a button.
void TVisaoOrdemCompraRomaneio::gerenciarOrdemCompra(int id_ordem_compra)
{
    // Clears the flags whichever way the method ends, so one order's closed statement or
    // collection slip does not block cancellations made later from another view.
    struct LimpaFlags {
        TF_eDoc* f;
        ~LimpaFlags()
        {
            f->V_ValidaSigSifApuracaoFechamentoAbate = false;
            f->V_ExistGuiaRecolhimento = false;
        }
    } limpa{&f};

    for (TTabSheet* t : {f.TabSheetMDFe, f.TabSheetCTe, f.TabSheetNFSe, f.TabSheetRomaneio, f.TabSheetViagem, f.TabSheetNFe, f.TabSheetDFe})
        t->SetTabVisible(false);
    f.TabSheetOrdemCompra->SetTabVisible(true);
    f.PageControl1->SetActivePage(f.TabSheetOrdemCompra);
    f.btnExportaRomaneioExcel->SetVisible(false);
    f.btnComprovante->SetVisible(false);
    f.DBTVOrdemCompraIdNotaFiscal->SetVisible(false);

    f.Q_OrdemCompra->Close();
    f.Q_OrdemCompra->ParamByName(QStringLiteral("id_ordem_compra_gado"))->SetAsInteger(id_ordem_compra);
    f.Q_OrdemCompra->Open();
    f.V_ValidaSigSifApuracaoFechamentoAbate = false;
    f.V_ExistGuiaRecolhimento = false;
    f.Panel4->SetVisible(true);
    // Returns before the company is read, since there is no row to read it from. LimpaFlags still
    // runs.
    if (!temLinhas(f.Q_OrdemCompra)) {
        MessageDlg(txt::NenhumDocumento, mtWarning, {mbOK});
        return;
    }
    // The Variant is kept beside the number because the two treat null differently: vCodigoEmpresa
    // becomes 0, while existeGuiaRecolhimento gets the null itself.
    const Variant empresa = f.Q_OrdemCompra->FieldByName(QStringLiteral("codigo_empresa"))->Value();
    f.vCodigoEmpresa = empresa.IsNull() ? 0 : empresa.AsFloat();
    f.setarParametrosEDoc(Variant());
    f.VerificaVencimentoCertificado(QStringLiteral("nfe"));
    // Without a parameter row an empty text is handed over, which avoids reading a field of an
    // empty dataset.
    f.carregarMotivosContingencia(temLinhas(f.Q_Parametros) ? f.Q_Parametros->FieldByName(QStringLiteral("edoc_motivos_contingencia"))->AsString()
                                                        : QString());
    f.V_ValidaSigSifApuracaoFechamentoAbate = existeApuracaoSigSifFechada(id_ordem_compra);
    f.V_ExistGuiaRecolhimento = f.existeGuiaRecolhimento(empresa, Variant(id_ordem_compra));
    f.ShowModal();
}

// Expects the caller to have filled key list 14. It loads the invoices and the company's
// parameters, chooses between the electronic and the paper layout, selects the first romaneio and
// shows the window.
void TVisaoOrdemCompraRomaneio::gerenciarRomaneio()
{
    // Its destructor covers the return without rows, an exception and the normal end. The list has
    // to last until then, because marcarRomaneio reopens Q_Romaneio while the window is up; a
    // caller that enters again has to fill it again.
    struct Encerra {
        TF_eDoc* f;
        ~Encerra()
        {
            // Destructors are noexcept by default, so an exception leaving this one would end the
            // program instead of reaching the caller.
            try {
                U_Rotinas_BD::LimpaClausulaIn(kListaRomaneios);
            } catch (const std::exception&) {
                // The list is the caller's; a failure to clear it must not hide the view's own error.
            }
            framework::FechaConsultasForm(f);
        }
    } encerra{&f};

    for (TTabSheet* t : {f.TabSheetMDFe, f.TabSheetCTe, f.TabSheetNFSe, f.TabSheetOrdemCompra, f.TabSheetViagem, f.TabSheetNFe, f.TabSheetDFe})
        t->SetTabVisible(false);
    f.TabSheetRomaneio->SetTabVisible(true);
    f.PageControl1->SetActivePage(f.TabSheetRomaneio);
    f.btnExportaRomaneioExcel->SetVisible(true);
    f.btnComprovante->SetVisible(true);
    f.Panel4->SetVisible(true);

    f.Q_Romaneio->Close();
    f.Q_Romaneio->Open();
    TQuery* ativa = f.retornaQueryAtiva();
    // retornaQueryAtiva may return null; the company is then 0 and both parameter queries below
    // are opened for company 0.
    f.vCodigoEmpresa = ativa ? ativa->FieldByName(QStringLiteral("codigo_empresa"))->AsFloat() : 0;
    f.Q_Parametros->Close();
    f.Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))->SetAsFloat(f.vCodigoEmpresa);
    f.Q_Parametros->Open();
    f.Q_ParametrosVendas->Close();
    f.Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(f.vCodigoEmpresa);
    f.Q_ParametrosVendas->Open();
    // Answers true when the sales parameters have a row and the field is exactly 1. Without a row
    // every option is off, so the NF-e test further down leads to the paper layout.
    // Q_ParametrosVendas has to be open before the first call.
    auto parametro = [this](const char* campo) {
        return temLinhas(f.Q_ParametrosVendas) && f.Q_ParametrosVendas->FieldByName(QString::fromLatin1(campo))->AsInteger() == 1;
    };
    f.utilizaSistemaMonitoramento = parametro("UTILIZA_MONITORAMENTO_VIAGEM");
    f.utilizaIntegracaoSafeTrace = parametro("INTEGRA_SAFE_TRACE");
    // With no invoices the window is not shown. The steps after this read the current row of
    // Q_Romaneio, so they need at least one.
    if (!temLinhas(f.Q_Romaneio))
        return;

    // A company without NF-e gets the paper-invoice panel in place of the manager panel, and
    // neither the certificate check nor the contingency reasons are loaded.
    if (!parametro("UTILIZA_NFE")) {
        f.Panel1->SetVisible(false);
        f.pnlVerificaCertificado->SetVisible(false);
        f.Pnl_Impressao->SetVisible(true);
        // The form shrinks by the height of the panel just hidden: with a Panel1 of 100 it becomes
        // 507 high.
        f.resize(f.width(), 607 - f.Panel1->Height());
        f.BtnCancelaFormulario->SetEnabled(false);
    } else {
        f.setarParametrosEDoc(Variant());
        f.VerificaVencimentoCertificado(QStringLiteral("nfe"));
        f.pnlVerificaCertificado->SetVisible(true);
        f.carregarMotivosContingencia(temLinhas(f.Q_Parametros) ? f.Q_Parametros->FieldByName(QStringLiteral("edoc_motivos_contingencia"))->AsString()
                                                            : QString());
        f.Panel1->SetVisible(true);
        f.Pnl_Impressao->SetVisible(false);
        f.resize(f.width(), 600);
    }
    // The first romaneio is selected explicitly, so its trip data and MDF-e check are done before
    // the window appears, without waiting for the clerk to scroll.
    f.Q_Romaneio->First();
    const int romaneio = int(f.Q_Romaneio->FieldByName(QStringLiteral("sequencial_romaneio"))->AsInteger());
    selecionarRomaneio(romaneio);
    f.visaoMDFe->verificaMDFeViagem(romaneio, 0);
    f.ShowModal();
}

// Reloads the rows first, which discards marks made by hand, then writes valor to the rows in
// view. A row hidden by a filter keeps the mark the query computed for it: 1 for statuses P and D,
// otherwise 0.
void TVisaoOrdemCompraRomaneio::marcarOrdemCompra(int valor)
{
    f.Q_OrdemCompra->Close();
    f.Q_OrdemCompra->Open();
    f.Q_OrdemCompra->First();
    marcaRegistros(f.Q_OrdemCompra, f.DBTVOrdemCompra, QStringLiteral("NUMERO_DOCUMENTO"), registrosVisiveis(f.DBTVOrdemCompra),
                   [valor](int) { return valor; });
}

// Works on the marks as they stand, so the query is not reopened. Rows hidden by a filter keep
// theirs.
void TVisaoOrdemCompraRomaneio::inverterOrdemCompra()
{
    marcaRegistros(f.Q_OrdemCompra, f.DBTVOrdemCompra, QStringLiteral("NUMERO_DOCUMENTO"), registrosVisiveis(f.DBTVOrdemCompra),
                   [](int s) { return s == 1 ? 0 : 1; });
}

// Reloads the romaneio's invoices and writes valor to the rows in view. When marking more than 50,
// the clerk may limit it to the first 50 in display order; clearing never asks.
void TVisaoOrdemCompraRomaneio::marcarRomaneio(int valor)
{
    f.Q_Romaneio->Close();
    f.Q_Romaneio->Open();
    f.Q_Romaneio->First();
    // Read after the reopening, so the indexes belong to the rows just loaded, and before the
    // controls are suspended, while the grid still follows the query.
    QList<int> registros = registrosVisiveis(f.cxGridDBTRomaneio);
    ControlesSuspensos suspensos(f.Q_Romaneio);
    // A batch takes at most fifty invoices, so a large romaneio may be marked in parts.
    if (valor == 1 && registros.size() > kLimiteMarcacaoRomaneio
        && MessageBox(QStringLiteral("Deseja selecionar apenas as 50 primeiras NFe´s ?"), QStringLiteral("Atenção"), MB_ICONQUESTION | MB_YESNO)
               == IDYES) {
        // Clears all the rows first, as those beyond the fiftieth would otherwise keep whatever
        // mark the reopened query gave them. With 120 rows and a yes, 120 are set to 0, then 50 to
        // 1, and 70 stay unmarked; with a no, all 120 are marked.
        marcaRegistros(f.Q_Romaneio, f.cxGridDBTRomaneio, QStringLiteral("ID_NOTA_FISCAL"), registros, [](int) { return 0; });
        registros = registros.mid(0, kLimiteMarcacaoRomaneio);
    }
    marcaRegistros(f.Q_Romaneio, f.cxGridDBTRomaneio, QStringLiteral("ID_NOTA_FISCAL"), registros, [valor](int) { return valor; });
    // Marking leaves the cursor on the last row written, so it is brought back to the top while
    // the controls are still suspended.
    f.Q_Romaneio->First();
}

// Flips each row in view from its present mark, 1 to 0 and anything else to 1, without reloading.
// The limit of 50 is not applied here.
void TVisaoOrdemCompraRomaneio::inverterRomaneio()
{
    ControlesSuspensos suspensos(f.Q_Romaneio);
    marcaRegistros(f.Q_Romaneio, f.cxGridDBTRomaneio, QStringLiteral("ID_NOTA_FISCAL"), registrosVisiveis(f.cxGridDBTRomaneio),
                   [](int s) { return s == 1 ? 0 : 1; });
}

void TVisaoOrdemCompraRomaneio::selecionarNotasOrdemCompra()
{
    // Every record of the grid counts, whatever its filter or order shows.
    TcxGridDataController* dados = f.DBTVOrdemCompra->DataController();
    for (int r = 0; r < dados->RecordCount(); ++r) {
        // Read from the grid's records and not by moving through the query, so the clerk's current
        // row does not change.
        if (VarToStr(dados->Values(r, f.DBTVOrdemCompraSel->Index())).trimmed() != QLatin1String("1"))
            continue;
        const Variant id = dados->Values(r, f.DBTVOrdemCompraIdNotaFiscal->Index());
        U_Rotinas_BD::InsereClausulaIn(1, Variant(id.IsNull() ? 0.0 : id.AsFloat()));
    }
}

void TVisaoOrdemCompraRomaneio::btnExportaRomaneioExcelClick(QObject*)
{
    if (temLinhas(f.Q_Romaneio))
        U_Rotinas_BD::ExportaGridExcel(f.cxGridRomaneio);
}

// A hit needs the order's lot to be listed in a statement for its own slaughter date, with a
// closing date filled in and a status other than A. NVL makes a null status pass that last test,
// which a plain comparison with NULL would not.
bool TVisaoOrdemCompraRomaneio::existeApuracaoSigSifFechada(int id_ordem_compra_gado)
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral(
        "SELECT COUNT(*) QUANTIDADE\n"
        "  FROM KORVEL_PEC.acerto a, KORVEL_PEC.acerto_lote al, KORVEL_PEC.lote_abate la,\n"
        "       KORVEL_PCP.sigsif_apuracao_abate s, KORVEL_PCP.sigsif_apuracao_abate_lote sl\n"
        " WHERE a.id_ordem_compra_gado = :id_ordem_compra_gado\n"
        "   AND al.id_acerto = a.id_acerto\n"
        "   AND la.id_lote_abate = al.id_lote_abate\n"
        "   AND s.data_abate = la.data\n"
        "   AND sl.id_sigsif_apuracao_abate = s.id_sigsif_apuracao_abate\n"
        "   AND sl.id_lote_abate = la.id_lote_abate\n"
        "   AND s.fechamento_data IS NOT NULL\n"
        "   AND NVL(s.situacao, ' ') <> 'A'"));
    q.ParamByName(QStringLiteral("id_ordem_compra_gado"))->SetAsInteger(id_ordem_compra_gado);
    q.Open();
    return q.FieldByName(QStringLiteral("QUANTIDADE"))->AsInteger() > 0;
}

void TVisaoOrdemCompraRomaneio::habilitaEdoc_Nfe_Cte(int sequencial_romaneio)
{
    f.Q_Viagem->Close();
    // Q_Viagem borrows the text of Q_ViagemCteNfe. It has to be closed before the text changes,
    // and the parameter is set afterwards because it belongs to the new text.
    f.Q_Viagem->SQL().SetText(f.Q_ViagemCteNfe->SQL().Text());
    f.Q_Viagem->ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsInteger(sequencial_romaneio);
    f.Q_Viagem->Open();
    // gerenciarRomaneio hides the trip page on entry; it comes into view here once a romaneio has
    // rows to show on it.
    if (temLinhas(f.Q_Viagem))
        f.TabSheetViagem->SetTabVisible(true);
}

// Looks up the romaneio's trip, stores the trip id and the romaneio on the form, and then loads
// the trip page. The id is read from the row found, so a romaneio without one returns first.
void TVisaoOrdemCompraRomaneio::selecionarRomaneio(int sequencial_romaneio)
{
    f.Q_VerificaFat_NFe_CTe->Close();
    f.Q_VerificaFat_NFe_CTe->ParamByName(QStringLiteral("sequencial_romaneio"))->SetAsInteger(sequencial_romaneio);
    f.Q_VerificaFat_NFe_CTe->Open();
    if (!temLinhas(f.Q_VerificaFat_NFe_CTe))
        return;
    f.v_id_viagem_romaneio = int(f.Q_VerificaFat_NFe_CTe->FieldByName(QStringLiteral("id_cte_viagem"))->AsInteger());
    f.v_sequencial_romaneio_viagem = sequencial_romaneio;
    habilitaEdoc_Nfe_Cte(sequencial_romaneio);
}

// Several invoices can share a romaneio, so the trip queries run when the romaneio changes and not
// on each row. Scrolling over rows of romaneios 10, 10 and 11 runs them twice.
void TVisaoOrdemCompraRomaneio::Q_RomaneioAfterScroll(TQuery* q)
{
    if (!temLinhas(q))
        return;
    const int romaneio = int(q->FieldByName(QStringLiteral("sequencial_romaneio"))->AsInteger());
    if (romaneio == f.v_sequencial_romaneio_selecionado)
        return;
    // Stored before the calls below, so a scroll event they might set off for the same romaneio
    // returns at the test above.
    f.v_sequencial_romaneio_selecionado = romaneio;
    selecionarRomaneio(romaneio);
    f.visaoMDFe->verificaMDFeViagem(romaneio, 0);
}

void TVisaoOrdemCompraRomaneio::Q_VerificaControleBeforeOpen(TQuery* q)
{
    // The key is taken from the romaneio row that is current when the query opens, so it has to be
    // reopened to follow the cursor to another invoice. With no rows the parameter is 0.
    q->ParamByName(QStringLiteral("P_NOTA_SAIDA"))
        ->SetAsFloat(temLinhas(f.Q_Romaneio) ? f.Q_Romaneio->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->AsFloat() : 0);
}

} // namespace korvel::edoc
