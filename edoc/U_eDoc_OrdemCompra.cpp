// The purchase-order view of the manager form: the cattle purchase order's invoices, their grid,
// the entry point, the marking buttons on the grid and the marked rows gathered for a flow.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc_OrdemCompra.h"
#include "edoc/U_eDoc_Grade.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_Textos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

// Its list is invoices: the NF-e view's operations.
TVisaoOrdemCompra::TVisaoOrdemCompra(TF_eDoc& form) : TVisaoEDoc(form)
{
    // The NF-e view is dereferenced here, so the form has to create it before this view.
    operacoes_ = f.visaoNFe->operacoes();
    // Has to follow the assignment above, which would overwrite it. Replacing this one step makes
    // the borrowed operations gather the marked rows of this grid instead of the current row of
    // the NF-e page.
    operacoes_.selecionarNotas = [this] { selecionarNotasOrdemCompra(); };
}

// Sets up the query text, the data source, the grid and the buttons that the other methods use, so
// it has to run before gerenciarOrdemCompra. It is meant to run once per form: each call creates a
// new data source and a new grid.
void TVisaoOrdemCompra::montaVisaoOrdemCompra()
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
    // SEL is computed by the CASE in the query and has no table column behind it. With cached
    // updates the marks can be edited and posted as ordinary field values while staying in memory.
    f.Q_OrdemCompra->SetCachedUpdates(true);
    // Runs on each opening, including the reopening in marcarOrdemCompra. The lambda holds this
    // view's pointer, so the view has to live as long as the query can be opened.
    f.Q_OrdemCompra->AfterOpen = [this](TDataSet*) { f.Q_NFeAfterOpen(f.Q_OrdemCompra); };
    f.DS_OrdemCompra = new TDataSource(&f);
    f.DS_OrdemCompra->setObjectName(QStringLiteral("DS_OrdemCompra"));
    f.DS_OrdemCompra->SetDataSet(f.Q_OrdemCompra);

    auto* barra = barraBotoes(f.TabSheetOrdemCompra, QStringLiteral("pnlBotoesOrdemCompra"));
    f.btnObservacoesCompraGado->setParent(barra);
    f.btnObservacoesCompraGado->SetBounds(4, 3, 100, 26);
    f.btnObservacoesCompraGado->SetVisible(true);
    // Each entry gives field name, caption and width. SEL and ID_NOTA_FISCAL have to stay in the
    // list: their columns are looked up below and used at once, without a null test.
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
    f.DBTVOrdemCompraSel = f.DBTVOrdemCompra->GetColumnByFieldName(QStringLiteral("SEL"));
    f.DBTVOrdemCompraSel->setObjectName(QStringLiteral("DBTVOrdemCompraSel"));
    f.DBTVOrdemCompraIdNotaFiscal = f.DBTVOrdemCompra->GetColumnByFieldName(QStringLiteral("ID_NOTA_FISCAL"));
    f.DBTVOrdemCompraIdNotaFiscal->setObjectName(QStringLiteral("DBTVOrdemCompraIdNotaFiscal"));
    f.TabSheetOrdemCompra->AlignControls();

    // The paper-invoice panel's documents button prints the same papers as the manager panel's.
    f.btnDocumentosPy = botaoAcao(f.Pnl_Impressao, QStringLiteral("btnDocumentosPy"), QStringLiteral("Documentos"), 300, 24, 85);
    f.btnDocumentosPy->OnClick = [this](QObject* s) { f.btnDocumentosClick(s); };
}

// Puts the purchase-order page in front, loads the order's invoices, prepares company, parameters
// and certificate, works out the two flags that can block a cancellation, and then stays in the
// modal window until it closes.
void TVisaoOrdemCompra::gerenciarOrdemCompra(int id_ordem_compra)
{
    // The destructor clears both flags on every way out: the early return, an exception or the
    // closing of the window. Left set, they would make verificaSelecaoCancelamento refuse invoices
    // that have nothing to do with this order.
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
    // Hidden from the clerk but still needed: selecionarNotasOrdemCompra reads the ids from this
    // column, so it can't be dropped from the grid.
    f.DBTVOrdemCompraIdNotaFiscal->SetVisible(false);

    f.Q_OrdemCompra->Close();
    f.Q_OrdemCompra->ParamByName(QStringLiteral("id_ordem_compra_gado"))->SetAsInteger(id_ordem_compra);
    f.Q_OrdemCompra->Open();
    f.V_ValidaSigSifApuracaoFechamentoAbate = false;
    f.V_ExistGuiaRecolhimento = false;
    f.Panel4->SetVisible(true);
    // An order without invoices gets a warning and the window is not shown. The return also
    // protects the lines below, which read the company from the current row.
    if (!temLinhas(f.Q_OrdemCompra)) {
        MessageDlg(txt::NenhumDocumento, mtWarning, {mbOK});
        return;
    }
    // The company comes from the row the query opens on and stands for the whole order. A null
    // company becomes 0 in vCodigoEmpresa, while existeGuiaRecolhimento below still receives the
    // null Variant.
    const Variant empresa = f.Q_OrdemCompra->FieldByName(QStringLiteral("codigo_empresa"))->Value();
    f.vCodigoEmpresa = empresa.IsNull() ? 0 : empresa.AsFloat();
    f.setarParametrosEDoc(Variant());
    f.VerificaVencimentoCertificado(QStringLiteral("nfe"));
    f.carregarMotivosContingenciaDosParametros();
    // Both answers are worked out before ShowModal, because the cancellation check reads the flags
    // while the window is open.
    f.V_ValidaSigSifApuracaoFechamentoAbate = existeApuracaoSigSifFechada(id_ordem_compra);
    f.V_ExistGuiaRecolhimento = f.existeGuiaRecolhimento(empresa, Variant(id_ordem_compra));
    f.ShowModal();
}

// Reopening reloads the rows, so earlier marks are dropped and SEL goes back to what the CASE
// gives: 1 for statuses P and D, 0 for the others. Then valor is written over the rows that
// registrosVisiveis returns, whatever mark they had.
void TVisaoOrdemCompra::marcarOrdemCompra(int valor)
{
    f.Q_OrdemCompra->Close();
    f.Q_OrdemCompra->Open();
    f.Q_OrdemCompra->First();
    marcaRegistros(f.Q_OrdemCompra, f.DBTVOrdemCompra, QStringLiteral("NUMERO_DOCUMENTO"), registrosVisiveis(f.DBTVOrdemCompra),
                   [valor](int) { return valor; });
}

// Unlike marcarOrdemCompra this does not reopen the query, as the current marks are its input. A 1
// becomes 0 and any other value becomes 1.
void TVisaoOrdemCompra::inverterOrdemCompra()
{
    marcaRegistros(f.Q_OrdemCompra, f.DBTVOrdemCompra, QStringLiteral("NUMERO_DOCUMENTO"), registrosVisiveis(f.DBTVOrdemCompra),
                   [](int s) { return s == 1 ? 0 : 1; });
}

void TVisaoOrdemCompra::selecionarNotasOrdemCompra()
{
    // Every record of the grid counts, whatever its filter or order shows.
    TcxGridDataController* dados = f.DBTVOrdemCompra->DataController();
    for (int r = 0; r < dados->RecordCount(); ++r) {
        // The mark is compared as trimmed text, so it does not matter whether the grid holds it as
        // a number or a string.
        if (VarToStr(dados->Values(r, f.DBTVOrdemCompraSel->Index())).trimmed() != QLatin1String("1"))
            continue;
        const Variant id = dados->Values(r, f.DBTVOrdemCompraIdNotaFiscal->Index());
        // Adds to list 1 without clearing it first, so whoever starts the flow has to begin with
        // an empty list. A null id is inserted as 0.
        U_Rotinas_BD::InsereClausulaIn(1, Variant(id.IsNull() ? 0.0 : id.AsFloat()));
    }
}

// Follows the order to its settlements, their lots and the slaughter statement of the lot's date.
// The statement has to contain that very lot, so one that merely shares the date does not count.
bool TVisaoOrdemCompra::existeApuracaoSigSifFechada(int id_ordem_compra_gado)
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
    // The count comes back as one row even when it is 0, so no test for an empty result is needed.
    // A statement with a closing date and a null status counts as closed, because NVL compares a
    // blank with A.
    return q.FieldByName(QStringLiteral("QUANTIDADE"))->AsInteger() > 0;
}

} // namespace korvel::edoc
