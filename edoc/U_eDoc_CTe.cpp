// The CT-e and trip views of the manager form: their queries and grids, the two entry points that
// prepare and show them, the CT-e selection gathered from the active grid into key list 1, the
// marks kept over a refresh, and the statements that move a CT-e between its states.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc_Selecao.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_Grade.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/U_eDoc_VisaoTransporte.h"
#include "edoc/dialogs/U_Inutilizacao_CTe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

// Builds a query bound to Data_Base with its text set, but neither opens it nor fills its
// parameters; whoever uses it sets values such as :sequencial_romaneio before Open. The query
// belongs to dono, so it must not be freed separately.
TQuery* consultaCTe(QObject* dono, const QString& nome, const QString& sql)
{
    auto* q = new TQuery(dono);
    q->setObjectName(nome);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().SetText(sql);
    return q;
}


// One anonymous block with its own commit; a failure names what was being written.
void executaBlocoCTe(const QString& sql, double id_cte, const QString& falha, const std::function<void(TQuery&)>& outros = {})
{
    // The query is local to the try, so it is destroyed whether the block runs or fails. The
    // COMMIT inside the block ends the whole transaction of its connection: work the caller left
    // pending there is committed as well, so don't call this halfway through something that may
    // have to be rolled back.
    try {
        TQuery q(nullptr);
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(sql);
        // Bound before outros runs, so every block passed here must name :id_cte; outros only adds
        // the parameters that are particular to one statement.
        q.ParamByName(QStringLiteral("id_cte"))->SetAsFloat(id_cte);
        // An empty std::function throws when called, hence the test for blocks whose only
        // parameter is the id.
        if (outros)
            outros(q);
        q.ExecSQL();
    } catch (const std::exception& e) {
        // With no text from the caller the database's message goes up alone. Otherwise the
        // caller's text comes first and the database's message follows on the next line.
        if (falha.isEmpty())
            throw Exception(ExceptionMessage(e));
        throw Exception(falha + QLatin1Char('\r') + ExceptionMessage(e));
    }
}

} // namespace

// Fills the operations table of the base class with this view's own versions. The lambdas hold
// this and read the form when they are called, not here, so the view must stay alive and at the
// same address for as long as the table can be used.
TVisaoCTe::TVisaoCTe(TF_eDoc& form) : TVisaoEDoc(form)
{
    // The CT-e tab has no setup of its own; the trip tab's is this view's.
    operacoes_.configurarAba = [this] {
        if (f.PageControl1->ActivePage() == f.TabSheetViagem)
            configurarAbaViagem();
    };
    // The selection is gathered anew on each call, so sending works on the ticks as they stand at
    // that moment. The dataset handed over is the form's shared Q_CTeSelecionado, not a copy.
    operacoes_.enviar = [this] { enviarCTeFacade(selecionarCTe()); };
    operacoes_.resolver = [this] { resolverCTeFacade(selecionarCTe()); };
    operacoes_.consultarStatus = [this] { consultarStatusCTe(); };
    operacoes_.alterarModo = [this] { alterarModoCTe(f.retornaFormaEmissaoCTe().descricao); };
    operacoes_.imprimir = [this] { f.imprimirDocumentosTransporte(); };
    operacoes_.preview = [this] { f.previewCTe(); };
    operacoes_.selecionar = [this] { return selecionarCTe(); };
    operacoes_.verificaSelecaoExportacao = [this](TQuery* q) { verificaSelecaoExportaXMLCTe(q); };
    // Reads the key from the row on which linha stands; moving from row to row is left to the
    // caller.
    operacoes_.exportarXml = [this](TQuery* linha, const QString& pasta) {
        f.exportarXmlCTe(linha->FieldByName(QStringLiteral("chave_acesso"))->AsString(), pasta);
    };
    // The selection is checked before the question is put, and gathered again after a yes. The
    // second call reopens the same dataset, so the resend starts at the first row wherever the
    // check left the cursor. Answering no sends nothing, though key list 1 has been rewritten by
    // then.
    operacoes_.reenviarEmail = [this] {
        verificaSelecaoReenviarEmailCTe(selecionarCTe());
        if (MessageDlg(QStringLiteral("Deseja reenviar o email da CTe?"), mtConfirmation, {mbYes, mbNo}) == mrYes) {
            f.RichProgresso->clear();
            f.habilitaBotoes(false, false);
            f.gerenciaReenvioEmailsCte(selecionarCTe());
        }
    };
    operacoes_.cancelar = [this] {
        // Declared before the cancellation so that it lives until the lambda ends, and is
        // destroyed both when cancelarCTeFacade returns and when it raises.
        ReabilitaBotoes reabilita{&f};
        cancelarCTeFacade();
    };
    operacoes_.consultarPorChave = [this](const QString& chave, TRetornoManager& retorno, double id) {
        consultarCTePorChave(chave, retorno, id);
    };
    operacoes_.inutilizar = [this] {
        // The dialog is released by the destructor of the local guard below, so an exception out
        // of ShowModal frees it too. Nothing may use the pointer after this lambda.
        auto* dialogo = CreateForm<TF_Inutilizacao_CTe>(&f, &f);
        struct Libera {
            TF_Inutilizacao_CTe* d;
            ~Libera() { d->Free(); }
        } libera{dialogo};
        dialogo->ShowModal();
    };
}

// Sets the SQL texts and opens nothing. Q_Cte, Q_Viagem and Q_CTeSelecionado must already exist on
// the form; the other three queries are created here with the form as owner. It has to run before
// gerenciarViagem, which passes on the sqlViagem_ filled here.
void TVisaoCTe::montaConsultasCTe()
{
    // The query itself proposes the first ticks: state 'D' with no category gives documento_manual
    // 0 and sel 1; 'D' with documento_manual 1 gives 0; 'A' gives 0. The outer joins keep a CT-e
    // that lacks issuer, category or insurance, and MIN takes one insurance row so that two of
    // them do not list the CT-e twice. Only rows with fechado = 1 appear. A CT-e without protocol
    // shows just " - ", as Oracle joins nulls as empty text.
    f.Q_Cte->SQL().SetText(QStringLiteral(
        "SELECT CASE WHEN c.situacao IN ('P', 'D') AND NVL(cat.documento_manual, 0) = 0 THEN 1 ELSE 0 END sel,\n"
        "       c.id_cte, c.id_cte id_nota_fiscal, c.codigo_empresa, c.especie, c.serie, c.numero_documento, c.data_emissao,\n"
        "       c.situacao, c.forma_emissao, c.tipo_cte, c.chave_acesso, c.versao_modal, c.id_categoria_cte,\n"
        "       KORVEL.so_numero(e.cpf_cnpj) cnpj, e.nome, NVL(cat.documento_manual, 0) documento_manual,\n"
        "       SUBSTR(KORVEL_FIS.pkg_cte.descricao_situacao(c.situacao), 1, 100) Situacao_nota,\n"
        "       SUBSTR(KORVEL_FIS.pkg_cte.descricao_forma_emissao(c.forma_emissao), 1, 100) Modo,\n"
        "       DECODE(c.tipo_cte, 0, 'Normal', 1, 'Complemento de Valores', 2, 'Anulação de Valores', 3, 'Substitutivo') descricao_tipo_cte,\n"
        "       c.numero_protocolo || ' - ' || TO_CHAR(c.data_autorizacao, 'dd/mm/yyyy HH24:MI:SS') protocolo,\n"
        "       c.numero_protocolo_cancelamento || ' - ' || TO_CHAR(c.data_cancelamento, 'dd/mm/yyyy HH24:MI:SS') protocolo_cancelamento,\n"
        "       c.valor_prestacao_servico_total VALOR_PREST_SERVICO_TOTAL, c.valor_total_carga,\n"
        "       s.numero_averbacao, DECODE(s.situacao_averbacao, 'A', 'Aut', 'P', 'Proc', 'C', 'Canc') situacao_averbacao,\n"
        "       '' linha_digitavel, NVL(c.cte_importado_terceiro, 0) cte_importado_terceiro\n"
        "  FROM KORVEL_FIS.cte c, KORVEL_VEN.entidade e, KORVEL_FIS.categoria_cte cat, KORVEL_FIS.cte_seguro s\n"
        " WHERE c.id_cte IN (SELECT k.numero FROM KORVEL.CLAUSULA_IN k WHERE k.chave = 15)\n"
        "   AND c.fechado = 1\n"
        "   AND e.id_entidade (+) = c.emitente_id_entidade\n"
        "   AND cat.id_categoria_cte (+) = c.id_categoria_cte\n"
        "   AND s.id_cte_seguro (+) = (SELECT MIN(s2.id_cte_seguro) FROM KORVEL_FIS.cte_seguro s2\n"
        "                               WHERE s2.id_cte = c.id_cte AND s2.responsavel_seguro = 4)\n"
        " ORDER BY c.numero_documento"));
    // Ticking is an Edit and Post on sel, a computed column with no table column behind it. Cached
    // updates keep the change inside the dataset; without them Post would try to write it to the
    // database. Closing the query drops the ticks.
    f.Q_Cte->SetCachedUpdates(true);
    f.Q_Cte->AfterOpen = [this](TDataSet*) { Q_CteAfterOpen(f.Q_Cte); };

    // The trip's CT-e: those of its orders, or the trip's own when the CT-e has no order; only
    // those the trip's company emitted.
    const QString colunasViagem = QStringLiteral(
        "SELECT CASE WHEN c.situacao IN ('P', 'D') AND NVL(cat.documento_manual, 0) = 0 THEN 1 ELSE 0 END sel,\n"
        "       SUBSTR(KORVEL_FIS.pkg_cte.descricao_situacao(c.situacao), 1, 100) situacao,\n"
        "       c.id_cte, c.id_cte id_nota_fiscal, %1 id_cte_viagem, KORVEL.so_numero(e.cpf_cnpj) cnpj, c.codigo_empresa,\n"
        "       c.chave_acesso, c.valor_total_carga, c.valor_prestacao_servico_total, c.especie, c.serie, c.numero_documento,\n"
        "       c.data_emissao, SUBSTR(KORVEL_FIS.pkg_cte.descricao_forma_emissao(c.forma_emissao), 1, 100) modo, e.nome,\n"
        "       NVL(c.cte_importado_terceiro, 0) cte_importado_terceiro\n");
    // The %1 of the shared column list is filled here with the trip id from v. The NOT EXISTS
    // looks at the orders of all trips, not just this one: if trip 50 has an order for CT-e 7 and
    // its own id_cte is 9, then 7 is listed through the order, and 9 only if no order of any trip
    // names it. Issuer and company are matched on the digits of their registration numbers, so
    // punctuation does not matter.
    sqlViagem_ = colunasViagem.arg(QStringLiteral("v.id_cte_viagem")) + QStringLiteral(
        "  FROM KORVEL_FIS.cte_viagem v, KORVEL_FIS.cte c, KORVEL_VEN.entidade e, KORVEL_FIS.empresa em, KORVEL_FIS.categoria_cte cat\n"
        " WHERE v.id_cte_viagem IN (SELECT k.numero FROM KORVEL.CLAUSULA_IN k WHERE k.chave = 14)\n"
        "   AND c.fechado = 1\n"
        "   AND e.id_entidade = c.emitente_id_entidade\n"
        "   AND em.codigo_empresa = v.codigo_empresa\n"
        "   AND KORVEL.so_numero(e.cpf_cnpj) = KORVEL.so_numero(em.cgc)\n"
        "   AND cat.id_categoria_cte (+) = c.id_categoria_cte\n"
        "   AND (c.id_cte IN (SELECT p.id_cte FROM KORVEL_FIS.cte_viagem_pedido p WHERE p.id_cte_viagem = v.id_cte_viagem)\n"
        "        OR (c.id_cte = v.id_cte AND NOT EXISTS (SELECT 1 FROM KORVEL_FIS.cte_viagem_pedido p2 WHERE p2.id_cte = c.id_cte)))\n"
        " ORDER BY c.especie, c.serie, c.numero_documento");
    // The text is also kept in sqlViagem_, because Q_Viagem can be given a different one later and
    // gerenciarViagem needs this one again.
    f.Q_Viagem->SQL().SetText(sqlViagem_);
    f.Q_Viagem->SetCachedUpdates(true);
    f.Q_Viagem->AfterOpen = [this](TDataSet*) { Q_CteAfterOpen(f.Q_Viagem); };

    // Gives the same columns as the trip query, with the trip id taken from p, but starts from the
    // exit notes of one romaneio. Unlike the trip query it does not require the issuer to be the
    // trip's company, and it keeps a CT-e whose issuer is not found. A column added to the shared
    // list must be valid with the aliases of both queries.
    f.Q_ViagemCteNfe = consultaCTe(&f, QStringLiteral("Q_ViagemCteNfe"), colunasViagem.arg(QStringLiteral("p.id_cte_viagem")) + QStringLiteral(
        "  FROM KORVEL_FIS.cte_viagem_pedido p, KORVEL_MAT.nota_saida s, KORVEL_FIS.cte c, KORVEL_VEN.entidade e,\n"
        "       KORVEL_FIS.categoria_cte cat\n"
        " WHERE s.sequencial_nota_saida = p.sequencial_nota_saida\n"
        "   AND s.sequencial_romaneio = :sequencial_romaneio\n"
        "   AND c.id_cte = p.id_cte\n"
        "   AND c.fechado = 1\n"
        "   AND e.id_entidade (+) = c.emitente_id_entidade\n"
        "   AND cat.id_categoria_cte (+) = c.id_categoria_cte\n"
        " ORDER BY c.especie, c.serie, c.numero_documento"));

    // DISTINCT gives one row per trip: three notes of the romaneio in trip 50 and one in trip 51
    // return two rows.
    f.Q_VerificaFat_NFe_CTe = consultaCTe(&f, QStringLiteral("Q_VerificaFat_NFe_CTe"), QStringLiteral(
        "SELECT DISTINCT p.id_cte_viagem\n"
        "  FROM KORVEL_FIS.CTE_VIAGEM_PEDIDO p, KORVEL_MAT.NOTA_SAIDA s, KORVEL_FIS.CTE c\n"
        " WHERE s.sequencial_nota_saida = p.sequencial_nota_saida\n"
        "   AND c.id_cte = p.id_cte\n"
        "   AND s.sequencial_romaneio = :sequencial_romaneio"));

    // One query for the observations of four tables, with TIPO telling which one a row came from.
    // Each branch has its own id condition, and a comparison with null is never true, so a
    // parameter left null silences its branch. :ID_NOTA_FISCAL feeds both the entry and the exit
    // branch, and an id found in both gives two rows.
    f.Q_Observacoes = consultaCTe(&f, QStringLiteral("Q_Observacoes"),
                                QStringLiteral(
        "SELECT 'ne' TIPO, e.OBSERVACOES_ADICIONAIS OBSERVACOES, e.ID_NOTA_FISCAL FROM KORVEL_MAT.NOTA_ENTRADA e\n"
        " WHERE e.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
        "UNION ALL\n"
        "SELECT 'ns' TIPO, s.OBSERVACOES_CORPO OBSERVACOES, s.ID_NOTA_FISCAL FROM KORVEL_MAT.NOTA_SAIDA s\n"
        " WHERE s.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
        "UNION ALL\n"
        "SELECT 'ct' TIPO, c.OBSERVACOES_GERAIS OBSERVACOES, c.ID_CTE ID_NOTA_FISCAL FROM KORVEL_FIS.CTE c WHERE c.ID_CTE = :ID_CTE\n"
        "UNION ALL\n"
        "SELECT 'mdf' TIPO, m.INFORMACAO_COMPLEMENTAR OBSERVACOES, m.ID_MDFE ID_NOTA_FISCAL FROM KORVEL_FIS.MDFE m\n"
        " WHERE m.ID_MDFE = :ID_MDFE"));

    // Reads back the ids in key list 1, with no condition on fechado. Here situacao is the state's
    // code, such as 'A', while in the trip list the column of the same name holds the description;
    // a test on the code therefore belongs on this dataset, not on Q_Viagem. The parties' names
    // come from subqueries, so an absent party leaves its name null and the row stays.
    f.Q_CTeSelecionado->SQL().SetText(QStringLiteral(
        "SELECT c.id_cte, c.id_cte id_nota_fiscal, c.numero_documento, c.serie, c.especie, c.situacao, c.situacao Situacao,\n"
        "       c.chave_acesso, c.forma_emissao, c.fechado, c.codigo_empresa, c.tipo_cte, c.versao_modal,\n"
        "       SUBSTR(KORVEL_FIS.pkg_cte.descricao_situacao(c.situacao), 1, 100) Situacao_nota,\n"
        "       SUBSTR(KORVEL_FIS.pkg_cte.descricao_forma_emissao(c.forma_emissao), 1, 100) Modo,\n"
        "       NVL(c.cte_importado_terceiro, 0) cte_importado_terceiro, 'Não' Reentrega,\n"
        "       c.emitente_id_entidade, c.tomador_papel, NVL(cc.documento_manual, 0) documento_manual,\n"
        "       NVL(cc.documento_emitido_fora_sistema, 0) documento_emitido_fora_sistema,\n"
        "       CASE WHEN EXISTS (SELECT 1 FROM KORVEL_FIS.cte_carta_frete f, KORVEL_FIS.cte_carta_frete_emissao m\n"
        "                          WHERE f.id_cte = c.id_cte AND m.id_cte_carta_frete = f.sequencial_carta_frete)\n"
        "            THEN 1 ELSE 0 END impressa,\n"
        "       c.remetente_id_entidade, (SELECT e.nome FROM KORVEL_VEN.entidade e WHERE e.id_entidade = c.remetente_id_entidade) remetente_razao_social,\n"
        "       c.expedidor_id_entidade, (SELECT e.nome FROM KORVEL_VEN.entidade e WHERE e.id_entidade = c.expedidor_id_entidade) expedidor_razao_social,\n"
        "       c.recebedor_id_entidade, (SELECT e.nome FROM KORVEL_VEN.entidade e WHERE e.id_entidade = c.recebedor_id_entidade) recebedor_razao_social,\n"
        "       c.destinatario_id_entidade, (SELECT e.nome FROM KORVEL_VEN.entidade e WHERE e.id_entidade = c.destinatario_id_entidade) destinatario_razao_social,\n"
        "       c.tomador_id_entidade, (SELECT e.nome FROM KORVEL_VEN.entidade e WHERE e.id_entidade = c.tomador_id_entidade) tomador_razao_social\n"
        "  FROM KORVEL_FIS.cte c, KORVEL_FIS.categoria_cte cc\n"
        " WHERE c.id_cte IN (SELECT k.numero FROM KORVEL.CLAUSULA_IN k WHERE k.chave = 1)\n"
        "   AND cc.id_categoria_cte (+) = c.id_categoria_cte\n"
        " ORDER BY c.especie, c.serie, c.numero_documento"));
}

namespace {

// The CT-e list and the trip list show the same columns; a column one list lacks has no field there.
struct ColunaTransporte {
    // Must match a column or alias of Q_Cte's SQL; renaming it there means changing it here.
    const char* campoCTe;
    // The same for the trip query, whose alias can differ for the same content, as with
    // VALOR_PRESTACAO_SERVICO_TOTAL.
    const char* campoViagem;
    const char* titulo;
    int largura;
};

// The order of the entries is the column order of both grids. That is why the number appears
// twice: before the series for the CT-e list and after it for the trip list, each time with a null
// on the other side.
const ColunaTransporte kColunasTransporte[] = {
    {"SEL", "SEL", "", 24},
    {nullptr, "ESPECIE", "Espécie", 50},                 // the trip list as its query orders: kind, series, number
    {"NUMERO_DOCUMENTO", nullptr, "Número", 70},         // the CT-e list leads with the number
    {"SERIE", "SERIE", "Série", 40},
    {nullptr, "NUMERO_DOCUMENTO", "Número", 70},
    {"DATA_EMISSAO", "DATA_EMISSAO", "Emissão", 135},
    {"DESCRICAO_TIPO_CTE", nullptr, "Tipo", 150},        // the CT-e query's kind of CT-e
    {"SITUACAO_NOTA", "SITUACAO", "Situação", 95},       // each query names the state's description its own way
    {"MODO", "MODO", "Modo", 60},
    {"VALOR_PREST_SERVICO_TOTAL", "VALOR_PRESTACAO_SERVICO_TOTAL", "Valor Prestação", 95},  // and the service value
    {"VALOR_TOTAL_CARGA", "VALOR_TOTAL_CARGA", "Valor Carga", 90},
    {"CHAVE_ACESSO", "CHAVE_ACESSO", "Chave de Acesso", 300},
    {"PROTOCOLO", nullptr, "Protocolo", 200},             // the CT-e query's protocol and insurance endorsement
    {"NUMERO_AVERBACAO", nullptr, "Averbação", 80},
    {"SITUACAO_AVERBACAO", nullptr, "Sit. Averb.", 60},
    {nullptr, "ID_CTE_VIAGEM", "Viagem", 60},             // the trip query's trip
    {"ID_CTE", "ID_CTE", "ID", 60},
};

// Takes the entries that have a field for the wanted list, in table order. Of the 17 entries,
// false yields 14 columns beginning SEL, NUMERO_DOCUMENTO, SERIE, and true yields 12 beginning
// SEL, ESPECIE, SERIE, NUMERO_DOCUMENTO.
std::vector<ColunaGrade> colunasTransporte(bool viagem)
{
    std::vector<ColunaGrade> colunas;
    for (const ColunaTransporte& c : kColunasTransporte)
        if (const char* campo = viagem ? c.campoViagem : c.campoCTe)
            colunas.push_back({campo, c.titulo, c.largura});
    return colunas;
}

} // namespace

// Links each grid to its query through a data source, so reopening Q_Cte or Q_Viagem is enough to
// refresh what is shown. The two queries and the two pages must exist before this runs.
void TVisaoCTe::montaVisoesCTe()
{
    f.DS_Cte = new TDataSource(&f);
    f.DS_Cte->setObjectName(QStringLiteral("DS_Cte"));
    f.DS_Cte->SetDataSet(f.Q_Cte);
    f.DS_Viagem = new TDataSource(&f);
    f.DS_Viagem->setObjectName(QStringLiteral("DS_Viagem"));
    f.DS_Viagem->SetDataSet(f.Q_Viagem);

    f.cxGridDBTCTeAvulso = montaGrade(f.TabSheetCTe, &f, QStringLiteral("cxGridCTeAvulso"), f.DS_Cte, colunasTransporte(false),
                                    f.cxGridCTeAvulso);

    // The trip tab: its two buttons above the grid.
    auto* barra = barraBotoes(f.TabSheetViagem, QStringLiteral("pnlBotoesViagem"));
    f.btnObservacoesViagem = botaoAcao(barra, QStringLiteral("btnObservacoesViagem"), QStringLiteral("Observações"), 4, 3, 100);
    f.btnDesfazerFaturamentoCTe = botaoAcao(barra, QStringLiteral("btnDesfazerFaturamentoCTe"), QStringLiteral("Desfazer Manifestação"), 108, 3, 150);
    f.btnObservacoesViagem->OnClick = [this](QObject* s) { btnObservacoesViagemClick(s); };
    f.btnDesfazerFaturamentoCTe->OnClick = [this](QObject* s) { btnDesfazerFaturamentoCTeClick(s); };
    f.cxGridDBTViagem = montaGrade(f.TabSheetViagem, &f, QStringLiteral("cxGridViagem"), f.DS_Viagem, colunasTransporte(true),
                                 f.cxGridViagem);

    // Done once the grids and the button bar are on their pages, so that the alignment takes all
    // of them into account.
    for (TTabSheet* t : {f.TabSheetCTe, f.TabSheetViagem})
        t->AlignControls();
    f.PageControl1->OnChange = [this](QObject* s) { f.PageControl1Change(s); };
}

// Serves both lists, whose names for the service value differ. FindField returns null for a column
// the open query lacks, where FieldByName would raise. The format shows 1234.5 with a thousands
// separator and two decimals, and zero as 0 with two decimals. The inner f is the field and hides
// the form of the same name.
void TVisaoCTe::Q_CteAfterOpen(TQuery* q)
{
    for (const char* campo : {"VALOR_PREST_SERVICO_TOTAL", "VALOR_PRESTACAO_SERVICO_TOTAL", "VALOR_TOTAL_CARGA"})
        if (TField* f = q->FindField(QString::fromLatin1(campo)))
            f->SetDisplayFormat(QStringLiteral("#,0.00"));
}

void TVisaoCTe::gerenciarCTe()
{
    f.PageControl1->SetActivePage(f.TabSheetCTe);
    // More than looks depends on this. selecionarCTe, gradeCTeAtiva and remarcarSelecaoCTe tell
    // the CT-e view from the trip view by whether TabSheetCTe is visible, so the trip page is
    // hidden here and the CT-e page shown just below.
    for (TTabSheet* t : {f.TabSheetMDFe, f.TabSheetNFSe, f.TabSheetOrdemCompra, f.TabSheetRomaneio, f.TabSheetNFe, f.TabSheetDFe, f.TabSheetViagem})
        t->SetTabVisible(false);
    f.TabSheetCTe->SetTabVisible(true);
    f.btnExportaRomaneioExcel->SetVisible(false);
    f.Panel4->SetVisible(true);
    f.btnDocumentos->SetVisible(true);
    for (TControl* c : std::initializer_list<TControl*>{f.BtnCertificados, f.btnTermoCompromisso, f.btnComprovante})
        c->SetVisible(false);
    f.LblDanfeDacte->SetCaption(QStringLiteral("DACTE"));

    // The SQL member is left empty because Q_Cte keeps the text montaConsultasCTe gave it; the
    // trip view has to pass its own.
    abrirVisaoTransporte(f, {f.Q_Cte, QString(), txt::NenhumDocumento, QStringLiteral("codigo_empresa"), QStringLiteral("CNPJ"),
                             QStringLiteral("cte"), [this] { f.carregarModosCTe(); }});
}

void TVisaoCTe::gerenciarViagem()
{
    // Hiding TabSheetCTe is what makes the selection and refresh methods work on Q_Viagem and its
    // grid. If it stayed visible they would read the CT-e list instead.
    for (TTabSheet* t : {f.TabSheetMDFe, f.TabSheetNFSe, f.TabSheetOrdemCompra, f.TabSheetRomaneio, f.TabSheetNFe, f.TabSheetDFe, f.TabSheetCTe})
        t->SetTabVisible(false);
    f.TabSheetViagem->SetTabVisible(true);
    f.btnExportaRomaneioExcel->SetVisible(false);
    f.Panel4->SetVisible(true);
    f.btnDocumentos->SetVisible(true);
    for (TControl* c : std::initializer_list<TControl*>{f.BtnCertificados, f.btnTermoCompromisso, f.btnComprovante})
        c->SetVisible(false);
    f.LblDanfeDacte->SetCaption(QStringLiteral("DACTE"));

    // Passes the trip SQL explicitly, since a romaneio's text may have taken its place in Q_Viagem
    // since the last time. That SQL reads key list 14, not the 15 of the CT-e view.
    abrirVisaoTransporte(f, {f.Q_Viagem, sqlViagem_, QStringLiteral("Nenhum documento eletrônico a ser gerenciado"),
                             QStringLiteral("codigo_empresa"), QStringLiteral("CNPJ"), QStringLiteral("cte"), [this] { f.carregarModosCTe(); }});
}

// Sets the state whatever it was before and records the database user of the session as the one
// transmitting. An id that does not exist updates no row and raises nothing.
void TVisaoCTe::setarSituacaoCTeProcessamento(double id_cte)
{
    executaBlocoCTe(QStringLiteral("BEGIN\n"
                                   "  UPDATE KORVEL_FIS.cte SET situacao = 'P', usuario_transmissao = TRIM(USER) WHERE id_cte = :id_cte;\n"
                                   "  COMMIT;\n"
                                   "END;"),
                    id_cte, QStringLiteral("Problemas ao setar a CTe em processamento"));
}

void TVisaoCTe::setarSituacaoCTeAutorizada(const TRetornoManager& retorno)
{
    // Any other state returns without a word and without touching the database, so a caller cannot
    // take a normal return as proof that the CT-e was authorised.
    if (retorno.situacao != QLatin1String("A"))
        return;
    executaBlocoCTe(QStringLiteral("BEGIN\n"
                                   "  UPDATE KORVEL_FIS.cte SET situacao = 'A',\n"
                                   "         data_autorizacao = TO_DATE(:data_autorizacao, 'dd/MM/YYYY HH24:MI:ss'),\n"
                                   "         numero_protocolo = :numero_protocolo\n"
                                   "   WHERE id_cte = :id_cte;\n"
                                   "  COMMIT;\n"
                                   "END;"),
                    retorno.id_documento, QStringLiteral("Problemas ao setar a CTe para Autorizada"), [&](TQuery& q) {
                        // The text must be day first with a 24-hour time, as the mask in the block
                        // demands. Text that does not fit makes TO_DATE fail, and nothing of the
                        // update is kept; empty text stores a null date.
                        q.ParamByName(QStringLiteral("data_autorizacao"))->SetAsString(retorno.dataAutorizacao);
                        q.ParamByName(QStringLiteral("numero_protocolo"))->SetAsString(retorno.protocolo);
                    });
}

// Puts forma_emissao back to 1 along with the state, so an emission form chosen earlier is lost.
// Once the list is reopened the CT-e comes up ticked again, unless its category is a manual one,
// because the list queries set sel for state 'D'.
void TVisaoCTe::setarSituacaoCTeDigitacao(double id_cte)
{
    executaBlocoCTe(QStringLiteral("BEGIN\n"
                                   "  UPDATE KORVEL_FIS.cte SET situacao = 'D', forma_emissao = 1 WHERE id_cte = :id_cte;\n"
                                   "  COMMIT;\n"
                                   "END;"),
                    id_cte, QStringLiteral("Problemas ao setar a CTe em digitação"));
}

// Runs in two committed steps. Replication mode covers only the first update and is switched off
// on both the normal and the error path, before the error is raised again; keep both calls when
// changing the block. If cancelar_cte then fails, the state 'G' is already committed and stays,
// while the error still reaches the caller.
void TVisaoCTe::setarSituacaoCTeDenegado(double id_cte)
{
    // The empty failure text further down makes executaBlocoCTe pass on the database's message
    // with no heading.
    executaBlocoCTe(QStringLiteral("BEGIN\n"
                                   "  BEGIN\n"
                                   "    KORVEL.pkg_rpl.enable_replication_mode;\n"
                                   "    UPDATE KORVEL_FIS.cte SET situacao = 'G' WHERE id_cte = :id_cte;\n"
                                   "    COMMIT;\n"
                                   "    KORVEL.pkg_rpl.disable_replication_mode;\n"
                                   "  EXCEPTION\n"
                                   "    WHEN OTHERS THEN\n"
                                   "      KORVEL.pkg_rpl.disable_replication_mode;\n"
                                   "      RAISE;\n"
                                   "  END;\n"
                                   "  KORVEL_FIS.pkg_cte.cancelar_cte(:id_cte, SYSDATE, 'G');\n"
                                   "  COMMIT;\n"
                                   "END;"),
                    id_cte, QString());
}

// Decides by the visibility of the CT-e tab, not by the active page, which matches the choice
// selecionarCTe makes.
TcxGridDBTableView* TVisaoCTe::gradeCTeAtiva() const { return f.TabSheetCTe->TabVisible() ? f.cxGridDBTCTeAvulso : f.cxGridDBTViagem; }

// The grid is chosen by the parameter instead of the visible tab, so the mark and flip methods get
// the rows of the same grid they change.
QList<int> TVisaoCTe::linhasGradeCTe(bool viagem) const
{
    return registrosVisiveis(viagem ? f.cxGridDBTViagem : f.cxGridDBTCTeAvulso);
}

// Clears list 1 first, as ids left from an earlier selection would otherwise join this one. The
// ticks of the visible view are then written to the list, and closing before opening forces a
// fresh read. The result is the form's own dataset: the next call changes it under anyone still
// holding it, and nobody may free it. An empty list gives an empty dataset.
TQuery* TVisaoCTe::selecionarCTe()
{
    U_Rotinas_BD::LimpaClausulaIn(1);
    if (f.TabSheetCTe->TabVisible())
        selecionarCTeAvulso();
    else
        selecionarCTeViagem();
    f.Q_CTeSelecionado->Close();
    f.Q_CTeSelecionado->Open();
    return f.Q_CTeSelecionado;
}

// Reopening the list brings current states but drops the ticks, so they are set again from
// selecao, which is a separate dataset and survives the reload. With 7 and 9 selected and 9 no
// longer listed, 7 is ticked and 9 passed over. Rows the query ticks by itself stay ticked too.
// The loop leaves selecao at its end.
void TVisaoCTe::remarcarSelecaoCTe(TQuery* selecao)
{
    try {
        TQuery* lista = f.TabSheetCTe->TabVisible() ? f.Q_Cte : f.Q_Viagem;
        lista->Close();
        lista->Open();
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            if (lista->Locate(QStringLiteral("id_cte"), selecao->FieldByName(QStringLiteral("id_cte"))->Value())) {
                lista->Edit();
                lista->FieldByName(QStringLiteral("sel"))->SetAsInteger(1);
                lista->Post();
            }
        }
    } catch (const std::exception& e) {
        // A failure here only goes to the log, so the caller carries on, possibly with the list
        // closed or just some of the marks back.
        f.exibirLog(ExceptionMessage(e), QColor(Qt::black));
    }
}

// Reopening first throws away earlier ticks and reloads the rows; the grid's rows are asked for
// only afterwards, so they match the reloaded data. The function ignores the old mark and gives
// valor to each row.
void TVisaoCTe::marcarCTe(int valor)
{
    f.Q_Cte->Close();
    f.Q_Cte->Open();
    f.Q_Cte->First();
    marcaRegistros(f.Q_Cte, f.cxGridDBTCTeAvulso, QStringLiteral("NUMERO_DOCUMENTO"), linhasGradeCTe(false), [valor](int) { return valor; });
}

// Works as marcarCTe does, on whatever SQL Q_Viagem holds at that moment, and with the trip grid's
// rows.
void TVisaoCTe::marcarViagem(int valor)
{
    f.Q_Viagem->Close();
    f.Q_Viagem->Open();
    f.Q_Viagem->First();
    marcaRegistros(f.Q_Viagem, f.cxGridDBTViagem, QStringLiteral("NUMERO_DOCUMENTO"), linhasGradeCTe(true), [valor](int) { return valor; });
}

// Does not reopen the query, unlike marcarCTe: a reload would replace the user's ticks by the
// query's own before they could be flipped. A 1 becomes 0 and any other value becomes 1.
void TVisaoCTe::inverterCTe() { marcaRegistros(f.Q_Cte, f.cxGridDBTCTeAvulso, QStringLiteral("NUMERO_DOCUMENTO"), linhasGradeCTe(false), [](int s) { return s == 1 ? 0 : 1; }); }

void TVisaoCTe::inverterViagem() { marcaRegistros(f.Q_Viagem, f.cxGridDBTViagem, QStringLiteral("NUMERO_DOCUMENTO"), linhasGradeCTe(true), [](int s) { return s == 1 ? 0 : 1; }); }

// The selection's checks.

void TVisaoCTe::verificaSelecaoExportaXMLCTe(TQuery* q)
{
    checaSelecao(q, autorizadaOuCancelada, QStringLiteral("A(s) CTe(s) "),
                 QStringLiteral(" selecionada(s) não podem ser exportadas! Somente é permitido exportar XML de CTes Autorizadas ou "
                                "Canceladas! "),
                 txt::SelecioneCTe);
}

// Accepts the same states as the export check and differs only in its text, so a change to
// autorizadaOuCancelada affects both.
void TVisaoCTe::verificaSelecaoReenviarEmailCTe(TQuery* q)
{
    checaSelecao(q, autorizadaOuCancelada, QStringLiteral("Para a(s) cte(s) "),
                 QStringLiteral(" selecionada(s) não é permitido envio de email! Somente é permitido enviar e-mail de CTes "
                                "Autorizadas ou Canceladas! "),
                 txt::SelecioneCTe);
}

// Expects the dataset of selecionarCTe, because the test compares situacao with the code 'A',
// which the trip list's description would not match. Stricter than the export and e-mail checks:
// an already cancelled CT-e is refused here.
void TVisaoCTe::verificaSelecaoCancelamentoCTe(TQuery* q)
{
    // Reset ahead of the checks, so a value from an earlier cancellation does not remain even when
    // this selection is refused.
    f.vReimprimeCancelamento = QStringLiteral("0");
    checaSelecao(
        q, [](TQuery* r) { return r->FieldByName(QStringLiteral("situacao"))->AsString() == QLatin1String("A"); },
        QStringLiteral("Não é permitido o cancelamento da(s) CTe(s) "),
        QStringLiteral(" pois somente é permitido o cancelamento de CTe Autorizadas! "), txt::SelecioneCTe);
    regraScanCancelamento(q, f.retornaFormaEmissaoNFe().codigo,
                          QStringLiteral("Atenção! Para prosseguir altere o modo de emissão para SCAN, pois existe CTe selecionada "
                                         "transmitida em Contigência SCAN "));
}

} // namespace korvel::edoc
