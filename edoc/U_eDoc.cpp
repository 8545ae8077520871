// The manager form and its views: the components, the NF-e entry point with the NF-e and DF-e
// views, the show handler, the progress log, the dataset of the active view and the selection
// buttons.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_Cupom.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_OrdemCompra.h"
#include "edoc/U_eDoc_Romaneio.h"
#include "edoc/U_eDoc_NFSe.h"
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_Grade.h"
#include "edoc/U_eDoc_Textos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/toolbar_strip.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/net/http.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/menus.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"
#include "platform/ui/timers.h"

#include <QCoreApplication>

namespace korvel::edoc {

using namespace korvel::ui;

// Builds the manager window entirely in code and gives its document views the services they share.
// The constructor creates the view objects, then the datasets, then the controls bound to them,
// and each stage uses pointers set by the one before. An entry point picks the top panel through
// mostraPaineisEmissao, and FormShow then fits the pages under it and adapts the buttons to the
// active page. Flows report through exibirLog, and retornaQueryAtiva tells them which dataset
// holds the current documents. The global pointer is cleared by the destructor of the form it
// points to.
TF_eDoc* F_eDoc = nullptr;

namespace {

// Builds a one-line caption on the given parent. An empty name leaves the object name unset, which
// suits fixed texts that no code looks up. The height is fixed at 16, so a caption that has to
// wrap must be made taller by the caller, as lblInfoCertificado is.
TLabel* rotulo(QWidget* pai, const QString& nome, const QString& texto, int x, int y, int largura = 120)
{
    auto* l = new TLabel(pai);
    if (!nome.isEmpty())
        l->setObjectName(nome);
    l->SetCaption(texto);
    l->SetBounds(x, y, largura, 16);
    return l;
}

// Returns a closed query with its name and database alias set but no SQL. The caller must give it
// a text before opening it.
TQuery* consultaNomeada(QObject* dono, const QString& nome)
{
    auto* q = new TQuery(dono);
    q->setObjectName(nome);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    return q;
}


} // namespace

// The order of the steps matters. The view objects come first because montaConsultas and montaTela
// call into them. They receive the form while its datasets and controls do not exist yet, so a
// view's constructor must not touch those. The datasets precede the screen because montaVisoes
// binds its labels to DS_NFE and DS_NotasDestinadas.
TF_eDoc::TF_eDoc(QWidget* owner) : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_eDoc"));
    SetCaption(QStringLiteral("Gerenciador e-Doc"));
    IdHTTP1 = std::make_unique<net::HttpClient>();
    // The NFS-e, purchase-order and romaneio views start from the NF-e view's table.
    visaoNFe = std::make_unique<TVisaoNFe>(*this);
    visaoOrdemCompra = std::make_unique<TVisaoOrdemCompra>(*this);
    visaoRomaneio = std::make_unique<TVisaoRomaneio>(*this);
    visaoMDFe = std::make_unique<TVisaoMDFe>(*this);
    visaoCTe = std::make_unique<TVisaoCTe>(*this);
    visaoCupom = std::make_unique<TVisaoCupom>(*this);
    visaoNFSe = std::make_unique<TVisaoNFSe>(*this);
    montaConsultas();
    montaTela();
    // These two run after montaTela because they bind buttons that it creates.
    montaImpressaoNotas();
    montaCartaFrete();
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
}

// The global is reset only when it points to this instance, so destroying one form leaves a
// pointer to another form intact.
TF_eDoc::~TF_eDoc()
{
    if (F_eDoc == this)
        F_eDoc = nullptr;
}

// Creates the datasets and sets the SQL of the NF-e, DF-e, parameter and cancellation ones.
// Nothing is opened here: the parameters such as :id_nota_fiscal and :codigo_empresa must be given
// values first.
void TF_eDoc::montaConsultas()
{
    Q_NFe = consultaNomeada(this, QStringLiteral("Q_NFe"));
    // The view row decides whether the desk shows the document, except for the companies of
    // country 5860, which see every document of theirs.
    const QString colunas = QStringLiteral(
        "SELECT n.*, 1 sel, nf.cnpj_emit,\n"
        "       DECODE(n.tipo_documento, 1, 'Saída', 'Entrada') tipo,\n"
        "       SUBSTR(KORVEL_NFE.descricao_situacao(n.situacao), 1, 100) Situacao_nota,\n"
        "       SUBSTR(KORVEL_NFE.descricao_forma_emissao(n.forma_emissao), 1, 100) Modo,\n"
        "       n.numero_protocolo || ' - ' || TO_CHAR(n.data_autorizacao, 'dd/mm/yyyy HH24:MI:SS') protocolo,\n"
        "       n.numero_protocolo_cancelamento || ' - ' || TO_CHAR(n.data_cancelamento, 'dd/mm/yyyy HH24:MI:SS') protocolo_cancelamento,\n"
        "       KORVEL_NFE.pkg_nota_fiscal.linha_digitavel_nota(n.sequencial_nota) linha_digitavel\n"
        "  FROM KORVEL_NFE.nota_fiscal n, KORVEL_NFE.vw_nfe2 nf, KORVEL.config_korvel c\n"
        " WHERE n.id_nota_fiscal = nf.id_nota\n"
        "   AND n.id_nota_fiscal = :id_nota_fiscal\n");
    // The same SELECT is used twice with opposite country tests, so for one configuration row just
    // one branch can return the document and UNION ALL adds no duplicate. A null country becomes
    // 0, which differs from 5860 and falls in the first branch, where visualizar = 1 is required.
    // The shared text ends in a line break, so the extra conditions can be appended directly.
    Q_NFe->SQL().SetText(colunas + QStringLiteral("   AND NVL(c.codigo_pais_empresa, 0) <> 5860\n   AND nf.visualizar = 1\n")
                         + QStringLiteral("UNION ALL\n") + colunas
                         + QStringLiteral("   AND c.codigo_pais_empresa = 5860"));
    // Runs again at every reopening, as remarcarSelecaoNFe does, so the money format is put back
    // each time.
    Q_NFe->AfterOpen = [this](TDataSet*) { Q_NFeAfterOpen(Q_NFe); };
    DS_NFE = new TDataSource(this);
    DS_NFE->setObjectName(QStringLiteral("DS_NFE"));
    DS_NFE->SetDataSet(Q_NFe);

    Q_NotasDestinadas = consultaNomeada(this, QStringLiteral("Q_NotasDestinadas"));
    // The aliases are the field names that the DF-e labels in montaVisoes ask for, so renaming one
    // here means changing that table too. The partner may be a supplier or a customer: both joins
    // are outer and NVL takes the supplier first, then the customer. A situation code of 'R' reads
    // "Denegada" and an unlisted one "Desconhecida". A document of a company outside
    // EMPRESAS_PERMITIDAS gives an empty dataset.
    Q_NotasDestinadas->SQL().SetText(QStringLiteral(
        "SELECT 1 sel, ne.importada, ne.id_nota_fiscal, ne.especie, ne.nota_entrada, ne.chave_acesso_nfe,\n"
        "       NVL(ne.codigo_fornecedor, ne.codigo_cliente) codigo,\n"
        "       NVL(f.razao_social, cl.razao_social) razao_social,\n"
        "       ne.data_emissao, ne.valor_total,\n"
        "       DECODE(ne.situacao, 'A', 'Aberta', 'F', 'Fechada', 'C', 'Cancelada', 'R', 'Denegada', 'D', 'Divergencias',\n"
        "              'V', 'Advertencias', 'O', 'Ag. Análise', 'L', 'Análisado', 'Desconhecida') situacao,\n"
        "       'Importação DFe' modo, '-' protocolo, ne.usuario, ne.codigo_empresa\n"
        "  FROM KORVEL_MAT.nota_entrada ne, KORVEL_MAT.fornecedor f, KORVEL_FIN.cliente cl\n"
        " WHERE ne.id_nota_fiscal = :id_nota_fiscal\n"
        "   AND f.codigo_fornecedor (+) = ne.codigo_fornecedor\n"
        "   AND cl.codigo_cliente (+) = ne.codigo_cliente\n"
        "   AND ne.codigo_empresa IN (SELECT ep.codigo_empresa FROM TABLE(KORVEL.EMPRESAS_PERMITIDAS()) ep)"));
    Q_NotasDestinadas->AfterOpen = [this](TDataSet*) { Q_NFeAfterOpen(Q_NotasDestinadas); };
    DS_NotasDestinadas = new TDataSource(this);
    DS_NotasDestinadas->setObjectName(QStringLiteral("DS_NotasDestinadas"));
    DS_NotasDestinadas->SetDataSet(Q_NotasDestinadas);

    Q_Parametros = consultaNomeada(this, QStringLiteral("Q_Parametros"));
    // One row per company. The company join is inner, but the finance and sales parameters are
    // outer joined, so a company without them still gets its row, with the NVL defaults:
    // environment 2 and boleto e-mail 0. The svc column follows the state: 'SP' is in the list and
    // gives SVC-AN, while 'BA', or a null state, falls to ELSE and gives SVC-RS.
    Q_Parametros->SQL().SetText(QStringLiteral(
        "SELECT p.edoc_usuario, p.edoc_host, p.edoc_porta, p.edoc_grupo, p.edoc_senha, p.edoc_serie_scan,\n"
        "       p.edoc_motivos_contingencia, p.edoc_delimitador, KORVEL.so_numero(e.cgc) cnpj, p.impressoras_edoc,\n"
        "       p.versao_cte_modal,\n"
        "       CASE WHEN e.uf IN ('AC', 'AL', 'AP', 'DF', 'ES', 'MG', 'PB', 'RJ', 'RN', 'RO', 'RR', 'RS', 'SC', 'SE', 'SP', 'TO')\n"
        "            THEN 'SVC-AN' ELSE 'SVC-RS' END svc,\n"
        "       NVL(p.qtd_dias_notificacao, 50) qtd_dias_notificacao, e.cidade, NVL(pf.enviar_email_boleto, 0) enviar_email_boleto,\n"
        "       p.codigo_empresa, NVL(v.identificacao_ambiente_nfe, 2) identificacao_ambiente_nfe, p.id_csrt_resp_tecnico,\n"
        "       NVL(p.envia_hash_resp_tecnico, 0) envia_hash_resp_tecnico, NVL(p.ativa_controle_epec, 0) ativa_controle_epec,\n"
        "       NVL(p.controle_epec_intervalo, 0) controle_epec_intervalo\n"
        "  FROM KORVEL_NFE.PARAMETROS p, KORVEL_FIS.EMPRESA e, KORVEL_FIN.PARAMETROS pf, KORVEL_VEN.PARAMETROS v\n"
        " WHERE e.codigo_empresa = p.codigo_empresa\n"
        "   AND pf.codigo_empresa (+) = p.codigo_empresa\n"
        "   AND v.codigo_empresa (+) = p.codigo_empresa\n"
        "   AND p.codigo_empresa = :codigo_empresa"));

    Q_ParametrosVendas = consultaNomeada(this, QStringLiteral("Q_ParametrosVendas"));
    // The monitoring flag is 1 only when monitoring is switched on and the integration layout is
    // 'R'. A null in either column makes the condition fail and gives 0.
    Q_ParametrosVendas->SQL().SetText(QStringLiteral(
        "SELECT CASE WHEN p.utiliza_monitoramento_viagem = 1 AND p.layout_integracao = 'R' THEN 1 ELSE 0 END UTILIZA_MONITORAMENTO_VIAGEM,\n"
        "       p.IMPRIME_RECIBO_PGTO_ENTREGA, p.UTILIZA_NFE, p.INTEGRA_SAFE_TRACE, p.NAO_ENVIAR_TRANSP_OP_INTERMUN,\n"
        "       p.ID_DOCUMENTO_TERMO_COMPROMISSO, e.TIPO_PESSOA\n"
        "  FROM KORVEL_VEN.PARAMETROS p, KORVEL_FIS.EMPRESA e\n"
        " WHERE e.codigo_empresa = p.codigo_empresa\n"
        "   AND p.codigo_empresa = :CODIGO_EMPRESA"));

    Q_NFeSelecionada = consultaNomeada(this, QStringLiteral("Q_NFeSelecionada"));
    // The invoices come from the ids stored in KORVEL.CLAUSULA_IN under chave 1, so the selection
    // must be written there before opening; with no ids the result is empty. The subqueries use
    // COUNT and MAX so that an invoice with several nota_saida rows still yields one row.
    // Reentrega is 'Sim' when the highest value among the linked orders is 1, and 'Não' otherwise,
    // also when there is no order.
    Q_NFeSelecionada->SQL().SetText(QStringLiteral(
        "SELECT n.id_nota_fiscal, n.serie, n.especie, n.numero_documento, n.situacao, n.chave_acesso,\n"
        "       SUBSTR(KORVEL_NFE.descricao_situacao(n.situacao), 1, 100) Situacao_nota,\n"
        "       SUBSTR(KORVEL_NFE.descricao_forma_emissao(n.forma_emissao), 1, 100) Modo,\n"
        "       n.id_entidade_Dest, n.nome_dest, n.sequencial_nota, n.tipo_documento, n.forma_emissao,\n"
        "       e.razao_social nome_empresa, e.cidade || ' - ' || e.uf cidade, n.codigo_empresa,\n"
        "       NVL(v.NFE_TARJA_CANCELADA, 0) NFE_TARJA_CANCELADA, v.imprime_documento_pdf,\n"
        "       KORVEL_NFE.pkg_nota_fiscal.linha_digitavel_nota(n.sequencial_nota) linha_digitavel,\n"
        "       0 cte_importado_terceiro, 0 id_recepcao_produto, 0 sequencial_pedido_destino,\n"
        "       0 finalizada_tranferencia_pedido, 0 botao_tranferencia_pedido,\n"
        "       (SELECT COUNT(*) FROM KORVEL_MAT.nota_saida s, KORVEL_VEN.item_pedido ip\n"
        "         WHERE s.id_nota_fiscal = n.id_nota_fiscal AND ip.sequencial_pedido = s.sequencial_pedido\n"
        "           AND ip.modo_embarque = 'L') qtd_itens_leitor,\n"
        "       DECODE((SELECT MAX(pd.reentrega) FROM KORVEL_MAT.nota_saida s, KORVEL_VEN.pedido pd\n"
        "                WHERE s.id_nota_fiscal = n.id_nota_fiscal AND pd.sequencial_pedido = s.sequencial_pedido), 1, 'Sim', 'Não') Reentrega,\n"
        "       (SELECT MAX(s.sequencial_pedido) FROM KORVEL_MAT.nota_saida s WHERE s.id_nota_fiscal = n.id_nota_fiscal) sequencial_pedido\n"
        "  FROM KORVEL_NFE.nota_fiscal n, KORVEL_FIS.empresa e, KORVEL_VEN.parametros v\n"
        " WHERE e.codigo_empresa = n.codigo_empresa\n"
        "   AND v.codigo_empresa (+) = e.codigo_empresa\n"
        "   AND n.id_nota_fiscal IN (SELECT c.numero FROM KORVEL.CLAUSULA_IN c WHERE c.chave = 1)\n"
        " ORDER BY n.data_criacao, n.serie, n.especie, n.numero_documento"));
    // With cached updates, posted changes stay in the dataset until they are applied, so these
    // joined and computed rows can be edited in memory without writing to the tables.
    Q_NFeSelecionada->SetCachedUpdates(true);

    Q_CTeSelecionado = consultaNomeada(this, QStringLiteral("Q_CTeSelecionado"));
    Q_cancelamento = consultaNomeada(this, QStringLiteral("Q_cancelamento"));
    // An invoice without a cancellation date gets the database's current time in
    // data_cancelamento_nfe. A filled value in that column is therefore no proof of cancellation;
    // situacao has to be read for that.
    Q_cancelamento->SQL().SetText(QStringLiteral(
        "SELECT n.chave_acesso, n.id_nota_fiscal, n.numero_documento, n.serie, n.situacao, n.justificativa_cancelamento,\n"
        "       n.data_emissao, NVL(n.data_cancelamento, SYSDATE) data_cancelamento_nfe\n"
        "  FROM KORVEL_NFE.nota_fiscal n\n"
        " WHERE n.id_nota_fiscal = :id_nota_fiscal"));
    // The other views' datasets, their texts set with their views; closed until an entry point
    // opens one.
    Q_OrdemCompra = consultaNomeada(this, QStringLiteral("Q_OrdemCompra"));
    Q_Romaneio = consultaNomeada(this, QStringLiteral("Q_Romaneio"));
    Q_Cte = consultaNomeada(this, QStringLiteral("Q_Cte"));
    Q_Viagem = consultaNomeada(this, QStringLiteral("Q_Viagem"));
    Q_NFSe = consultaNomeada(this, QStringLiteral("Q_NFSe"));
    Q_MDFe = consultaNomeada(this, QStringLiteral("Q_MDFe"));
    // These calls come last so that the datasets created above already exist when the views
    // complete their own.
    montaConsultasPlugBoleto();
    visaoCTe->montaConsultasCTe();
    visaoRomaneio->montaConsultasRomaneio();
    visaoNFSe->montaConsultasNFSe();
}

// Builds the controls from the top down. Panel1 must exist before montaPainelGerenciador, which
// places its panels on it, and both that method and montaVisoes must run before the handlers are
// assigned, because they create comboModo, btnAtualizaStatus and the copy-key menu item used
// there.
void TF_eDoc::montaTela()
{
    resize(980, 605);
    // posicionaVisoes starts from the same 40, so the two values have to change together.
    const int topo = 40;

    pnlAlerta = new TPanel(this);
    pnlAlerta->setObjectName(QStringLiteral("pnlAlerta"));
    pnlAlerta->SetCaption(QString());
    pnlAlerta->SetBounds(0, topo, 980, 28);
    pnlDocumentoContingencia = new TPanel(pnlAlerta);
    pnlDocumentoContingencia->setObjectName(QStringLiteral("pnlDocumentoContingencia"));
    pnlDocumentoContingencia->SetCaption(QString());
    pnlDocumentoContingencia->SetColor(QColor(Qt::red));
    pnlDocumentoContingencia->SetBounds(4, 2, 940, 24);
    // The %s is still literal text here. The bar is hidden below and again in FormShow, so the
    // text has to be completed before the bar is made visible.
    lblTextoDocumentosPendentes = rotulo(pnlDocumentoContingencia, QStringLiteral("lblTextoDocumentosPendentes"),
                                         QStringLiteral("Documentos em Contingência não Autorizados: %s (Transmitir)"), 8, 4, 900);
    lblTextoDocumentosPendentes->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
    lblTextoDocumentosPendentes->setAlignment(Qt::AlignCenter);
    btnContingencia = botaoAcao(pnlAlerta, QStringLiteral("btnContingencia"), QStringLiteral("..."), 948, 2, 28);
    btnContingencia->SetHint(QStringLiteral("Visualizar e Transmitir Documentos EPEC não Autorizados"));
    pnlAlerta->SetVisible(false);

    Panel1 = new TPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->SetCaption(QString());
    // The panel ends at 40 + 296 = 336, which is why montaVisoes first places the pages at 338.
    // Its height also enters the form height that mostraPaineisEmissao computes for a company
    // without NF-e.
    Panel1->SetBounds(0, topo, 980, 296);
    Label15 = rotulo(Panel1, QStringLiteral("Label15"), QStringLiteral("Operações"), 12, 4);
    Label17 = rotulo(Panel1, QStringLiteral("Label17"), QStringLiteral("Extras"), 12, 66);
    LblDanfeDacte = rotulo(Panel1, QStringLiteral("LblDanfeDacte"), QStringLiteral("DANFE"), 342, 4);
    btnEnvia = botaoAcao(Panel1, QStringLiteral("btnEnvia"), QStringLiteral("Envia"), 11, 22);
    btnResolve = botaoAcao(Panel1, QStringLiteral("btnResolve"), QStringLiteral("Resolve"), 90, 22);
    btnCancela = botaoAcao(Panel1, QStringLiteral("btnCancela"), QStringLiteral("Cancela"), 169, 22);
    btnInutiliza = botaoAcao(Panel1, QStringLiteral("btnInutiliza"), QStringLiteral("Inutiliza"), 248, 22);
    btnImprime = botaoAcao(Panel1, QStringLiteral("btnImprime"), QStringLiteral("Imprime"), 342, 22);
    btnPreview = botaoAcao(Panel1, QStringLiteral("btnPreview"), QStringLiteral("Preview"), 421, 22);
    btnReenvia = botaoAcao(Panel1, QStringLiteral("btnReenvia"), QStringLiteral("Reenvia Email"), 500, 22, 90);
    btnExporta = botaoAcao(Panel1, QStringLiteral("btnExporta"), QStringLiteral("Exporta XML"), 591, 22, 85);
    btnEncerra = botaoAcao(Panel1, QStringLiteral("btnEncerra"), QStringLiteral("Encerra"), 677, 22);
    btnEncerra->SetVisible(false);
    btnDocumentos = botaoAcao(Panel1, QStringLiteral("btnDocumentos"), QStringLiteral("Documentos"), 11, 84, 85);
    BtnCertificados = botaoAcao(Panel1, QStringLiteral("BtnCertificados"), QStringLiteral("Certificados"), 97, 84, 85);
    btnComprovante = botaoAcao(Panel1, QStringLiteral("btnComprovante"), QStringLiteral("Comprovantes"), 183, 84, 95);
    BtnMonitoramento = botaoAcao(Panel1, QStringLiteral("BtnMonitoramento"), QStringLiteral("Monitoramento"), 279, 84, 95);
    btnTermoCompromisso = botaoAcao(Panel1, QStringLiteral("btnTermoCompromisso"), QStringLiteral("Termo Compromisso"), 375, 84, 120);
    btnObservacoesRomaneio = botaoAcao(Panel1, QStringLiteral("btnObservacoesRomaneio"), QStringLiteral("Observações"), 496, 84, 90);
    btnObservacoesRomaneio->SetVisible(false);
    // Occupies exactly the same place as btnObservacoesRomaneio. Both start hidden, and at most
    // one of them should be shown at a time.
    btnObservacoesCompraGado = botaoAcao(Panel1, QStringLiteral("btnObservacoesCompraGado"), QStringLiteral("Observações"), 496, 84, 90);
    btnObservacoesCompraGado->SetVisible(false);
    montaPainelGerenciador();

    // The alternative to Panel1, at the same top position. mostraPaineisEmissao shows one and
    // hides the other.
    Pnl_Impressao = new TPanel(this);
    Pnl_Impressao->setObjectName(QStringLiteral("Pnl_Impressao"));
    Pnl_Impressao->SetCaption(QString());
    Pnl_Impressao->SetBounds(0, topo, 980, 70);
    rotulo(Pnl_Impressao, QString(), QStringLiteral("Operações"), 12, 4);
    rotulo(Pnl_Impressao, QString(), QStringLiteral("Cancelamento"), 120, 4);
    rotulo(Pnl_Impressao, QString(), QStringLiteral("Extras"), 300, 4);
    btnImprimeNota = botaoAcao(Pnl_Impressao, QStringLiteral("btnImprimeNota"), QStringLiteral("Imprime"), 11, 24);
    BtnCancelaIntegral = botaoAcao(Pnl_Impressao, QStringLiteral("BtnCancelaIntegral"), QStringLiteral("Integral"), 120, 24);
    BtnCancelaFormulario = botaoAcao(Pnl_Impressao, QStringLiteral("BtnCancelaFormulario"), QStringLiteral("Formulário"), 199, 24);
    Pnl_Impressao->SetVisible(false);

    montaVisoes();
    visaoCTe->montaVisoesCTe();
    montaAverbacao();
    montaViagens();
    visaoNFSe->montaVisaoNFSe();
    visaoMDFe->montaVisaoMDFe();

    Panel4 = new TPanel(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    Panel4->SetCaption(QString());
    Panel4->SetBounds(0, 568, 980, 36);
    // Makes a button of the bottom bar and repeats its caption as its hint. It places the button
    // on Panel4, so Panel4 must be assigned before the first call.
    auto botaoSelecao = [this](const QString& nome, const QString& texto, int x, int largura) {
        auto* b = new TButton(Panel4);
        b->setObjectName(nome);
        b->SetCaption(texto);
        b->SetHint(texto);
        b->SetBounds(x, 5, largura, 26);
        return b;
    };
    b_SelecionarTodos = botaoSelecao(QStringLiteral("b_SelecionarTodos"), QStringLiteral("Selecionar Todos"), 8, 120);
    b_DesmarcarTodos = botaoSelecao(QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"), 132, 120);
    b_InverterSelecao = botaoSelecao(QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"), 256, 120);
    btnExportaRomaneioExcel = botaoSelecao(QStringLiteral("btnExportaRomaneioExcel"), QStringLiteral("Exportar para Excel"), 852, 120);
    btnExportaRomaneioExcel->SetVisible(false);
    b_SelecionarTodos->OnClick = [this](QObject* s) { b_SelecionarTodosClick(s); };
    b_DesmarcarTodos->OnClick = [this](QObject* s) { b_DesmarcarTodosClick(s); };
    b_InverterSelecao->OnClick = [this](QObject* s) { b_InverterSelecaoClick(s); };

    TimerAtualizaStatus = new TTimer(this);
    TimerAtualizaStatus->setObjectName(QStringLiteral("TimerAtualizaStatus"));
    // 180000 ms is three minutes. This timer is enabled from construction on, so its ticks do not
    // depend on the form having been shown.
    TimerAtualizaStatus->SetInterval(180000);
    TimerAtualizaStatus->SetEnabled(true);
    TimerAtualizaStatus->OnTimer = [this](QObject* s) { TimerAtualizaStatusTimer(s); };
    TimerStandBy = new TTimer(this);
    TimerStandBy->setObjectName(QStringLiteral("TimerStandBy"));
    // One minute, but the timer starts disabled and does not tick until it is enabled.
    TimerStandBy->SetInterval(60000);
    TimerStandBy->SetEnabled(false);
    TimerStandBy->OnTimer = [this](QObject* s) { TimerStandByTimer(s); };

    btnAtualizaStatus->OnClick = [this](QObject* s) { btnAtualizaStatusClick(s); };
    // The handlers are attached after montaPainelGerenciador has filled the list and chosen item
    // 0, so that first selection runs neither of them.
    comboModo->OnChange = [this](QObject* s) { comboModoChange(s); };
    comboModo->OnSelect = [this](QObject* s) { comboModoCloseUp(s); };
    ligaBotoesAcao();
    montaImpressao();
    montaDesfazerFaturamento();
    montaDocumentos();
    visaoOrdemCompra->montaVisaoOrdemCompra();
    visaoRomaneio->montaVisaoRomaneio();
}

// Fills Panel1 with the certificate box and the manager area. In the manager area, the
// communication failure panel covers the same rectangle as the progress and settings groups
// together: both reach from 2 to 970. It starts hidden, so the groups are what the user sees at
// first.
void TF_eDoc::montaPainelGerenciador()
{
    pnlVerificaCertificado = new TPanel(Panel1);
    pnlVerificaCertificado->setObjectName(QStringLiteral("pnlVerificaCertificado"));
    pnlVerificaCertificado->SetCaption(QString());
    pnlVerificaCertificado->SetBounds(690, 4, 284, 108);
    rotulo(pnlVerificaCertificado, QString(), QStringLiteral("Validade do Certificado Digital"), 8, 6, 260);
    lblInfoDataCertificado = rotulo(pnlVerificaCertificado, QStringLiteral("lblInfoDataCertificado"), QString(), 8, 30, 260);
    lblInfoCertificado = rotulo(pnlVerificaCertificado, QStringLiteral("lblInfoCertificado"), QString(), 8, 54, 268);
    lblInfoCertificado->setWordWrap(true);
    // rotulo gives a height of 16, too little for wrapped text. From 54, a height of 44 ends at
    // 98, inside the 108 of the panel.
    lblInfoCertificado->SetHeight(44);

    pnlGerenciador = new TPanel(Panel1);
    pnlGerenciador->setObjectName(QStringLiteral("pnlGerenciador"));
    pnlGerenciador->SetCaption(QString());
    pnlGerenciador->SetBounds(4, 116, 972, 176);

    pnlStatusComunicacaoManager = new TPanel(pnlGerenciador);
    pnlStatusComunicacaoManager->setObjectName(QStringLiteral("pnlStatusComunicacaoManager"));
    pnlStatusComunicacaoManager->SetCaption(QString());
    pnlStatusComunicacaoManager->SetBounds(2, 2, 968, 172);
    MemoMensagemFalhaComunicacao = new TMemo(pnlStatusComunicacaoManager);
    MemoMensagemFalhaComunicacao->setObjectName(QStringLiteral("MemoMensagemFalhaComunicacao"));
    MemoMensagemFalhaComunicacao->SetReadOnly(true);
    MemoMensagemFalhaComunicacao->SetBounds(4, 4, 960, 164);
    pnlStatusComunicacaoManager->SetVisible(false);

    GroupBoxProgresso = new TGroupBox(pnlGerenciador);
    GroupBoxProgresso->setObjectName(QStringLiteral("GroupBoxProgresso"));
    GroupBoxProgresso->SetCaption(QStringLiteral("Progresso"));
    GroupBoxProgresso->SetBounds(2, 2, 600, 172);
    RichProgresso = new TRichEdit(GroupBoxProgresso);
    RichProgresso->setObjectName(QStringLiteral("RichProgresso"));
    // Read-only for the user; exibirLog still appends its lines from code.
    RichProgresso->SetReadOnly(true);
    RichProgresso->SetBounds(6, 20, 588, 146);

    GroupBoxEdoc = new TGroupBox(pnlGerenciador);
    GroupBoxEdoc->setObjectName(QStringLiteral("GroupBoxEdoc"));
    GroupBoxEdoc->SetCaption(QStringLiteral("Gerenciador e-Doc"));
    GroupBoxEdoc->SetBounds(606, 2, 364, 172);
    rotulo(GroupBoxEdoc, QString(), QStringLiteral("Ambiente"), 8, 22, 90);
    lblAmbiente = rotulo(GroupBoxEdoc, QStringLiteral("lblAmbiente"), QStringLiteral("-"), 100, 22, 250);
    rotulo(GroupBoxEdoc, QString(), QStringLiteral("Modo"), 8, 46, 90);
    comboModo = new TComboBox(GroupBoxEdoc);
    comboModo->setObjectName(QStringLiteral("comboModo"));
    comboModo->SetStyle(csDropDownList);
    // The order of the items is part of the logic: FormShow disables "FS-DA" by its position, 1.
    // An item inserted before it would make that call disable another mode.
    comboModo->SetItems({QStringLiteral("Normal"), QStringLiteral("FS-DA"), QStringLiteral("SCAN"), QStringLiteral("EPEC")});
    comboModo->SetItemIndex(0);
    comboModo->SetBounds(100, 42, 140, 24);
    btnAtualizaStatus = botaoAcao(GroupBoxEdoc, QStringLiteral("btnAtualizaStatus"), QStringLiteral("Atualiza"), 250, 42, 80);
    btnAtualizaStatus->SetHint(QStringLiteral("Consulta e Atualiza Status Serviço"));
    rotulo(GroupBoxEdoc, QString(), QStringLiteral("Situação SEFAZ"), 8, 72, 90);
    lblSefaz = rotulo(GroupBoxEdoc, QStringLiteral("lblSefaz"), QStringLiteral("-"), 100, 72, 258);
    rotulo(GroupBoxEdoc, QString(), QStringLiteral("Situação SCAN"), 8, 92, 90);
    lblScan = rotulo(GroupBoxEdoc, QStringLiteral("lblScan"), QStringLiteral("-"), 100, 92, 258);
    GroupBoxMotivoContingencia = new TGroupBox(GroupBoxEdoc);
    GroupBoxMotivoContingencia->setObjectName(QStringLiteral("GroupBoxMotivoContingencia"));
    GroupBoxMotivoContingencia->SetCaption(QStringLiteral("Motivo Contingência"));
    GroupBoxMotivoContingencia->SetBounds(6, 112, 170, 54);
    ComboBoxMotivoContingencia = new TComboBox(GroupBoxMotivoContingencia);
    ComboBoxMotivoContingencia->setObjectName(QStringLiteral("ComboBoxMotivoContingencia"));
    // Unlike the mode and printer combos, this one is not restricted to csDropDownList here. Its
    // group stays hidden at the start.
    ComboBoxMotivoContingencia->SetBounds(6, 22, 158, 24);
    GroupBoxMotivoContingencia->SetVisible(false);
    auto* impressao = new TGroupBox(GroupBoxEdoc);
    impressao->setObjectName(QStringLiteral("GroupBoxImpressao"));
    impressao->SetCaption(QStringLiteral("Impressão"));
    impressao->SetBounds(180, 112, 178, 54);
    CheckUtilizaImpressaoEdoc = new TCheckBox(impressao);
    CheckUtilizaImpressaoEdoc->setObjectName(QStringLiteral("CheckUtilizaImpressaoEdoc"));
    CheckUtilizaImpressaoEdoc->SetCaption(QStringLiteral("Utilizar Gerenciador eDoc"));
    CheckUtilizaImpressaoEdoc->SetBounds(6, 14, 168, 18);
    ComboBoxImpressoras = new TComboBox(impressao);
    ComboBoxImpressoras->setObjectName(QStringLiteral("ComboBoxImpressoras"));
    ComboBoxImpressoras->SetStyle(csDropDownList);
    ComboBoxImpressoras->SetItems({QStringLiteral("Impressora Padrão eDoc")});
    ComboBoxImpressoras->SetItemIndex(0);
    ComboBoxImpressoras->SetBounds(6, 30, 166, 22);
}

// Creates the pages and fills two of them, NF-e and DF-e, from tables of captions and fields.
// Other code identifies a page by its pointer, not by its index, so reordering the tabs does not
// affect FormShow or the selection buttons.
void TF_eDoc::montaVisoes()
{
    PageControl1 = new TPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->SetBounds(0, 338, 980, 228);
    auto aba = [this](const QString& nome, const QString& texto) {
        auto* t = new TTabSheet(PageControl1);
        t->setObjectName(nome);
        t->SetCaption(texto);
        return t;
    };
    TabSheetNFe = aba(QStringLiteral("TabSheetNFe"), QStringLiteral("NFe"));
    TabSheetOrdemCompra = aba(QStringLiteral("TabSheetOrdemCompra"), QStringLiteral("Ordem de Compra"));
    TabSheetRomaneio = aba(QStringLiteral("TabSheetRomaneio"), QStringLiteral("Romaneio"));
    TabSheetViagem = aba(QStringLiteral("TabSheetViagem"), QStringLiteral("Viagem"));
    TabSheetCTe = aba(QStringLiteral("TabSheetCTe"), QStringLiteral("CTe"));
    TabSheetNFSe = aba(QStringLiteral("TabSheetNFSe"), QStringLiteral("NFSe"));
    TabSheetMDFe = aba(QStringLiteral("TabSheetMDFe"), QStringLiteral("MDFe"));
    TabSheetDFe = aba(QStringLiteral("TabSheetDFe"), QStringLiteral(" DFe "));

    PopupMenuChave = new TPopupMenu(this, QStringLiteral("PopupMenuChave"));
    CopiarChaveAcesso1 = PopupMenuChave->Add(QStringLiteral("CopiarChaveAcesso1"), QStringLiteral("Copiar Chave Acesso"));

    // Caption and field of each label of the record display, in two columns.
    struct Campo {
        // Column of the dataset, in plain ASCII and upper case. It also becomes part of the
        // label's object name and the key for campoNFe or campoDFe.
        const char* campo;
        // Caption with accents, so it is decoded as UTF-8, while campo is read as Latin-1.
        const char* titulo;
        // 0 for the left half of the page, 1 for the right half; the loops multiply it by 470.
        int coluna;
        int linha;
        int largura;
    };
    static const Campo nfe[] = {
        {"ID_NOTA_FISCAL", "ID", 0, 0, 120},          {"TIPO", "Tipo", 0, 1, 120},
        {"NUMERO_DOCUMENTO", "Documento", 0, 2, 120}, {"ID_ENTIDADE_DEST", "Entidade", 0, 3, 120},
        {"NOME_DEST", "Razão Social", 0, 4, 330},     {"DATA_EMISSAO", "Data Emissão", 0, 5, 160},
        {"VALOR_TOTAL", "Valor", 0, 6, 160},          {"CHAVE_ACESSO", "Chave de Acesso", 1, 0, 330},
        {"SITUACAO_NOTA", "Situação", 1, 1, 330},     {"MODO", "Modo", 1, 2, 330},
        {"PROTOCOLO", "Protocolo", 1, 3, 330},        {"USUARIO_CRIACAO", "Feito por", 1, 4, 330},
    };
    for (const Campo& c : nfe) {
        // For CHAVE_ACESSO, column 1 and row 0, x is 10 + 470 = 480 and y is 10; the value starts
        // at 592 and ends at 922, inside the 980 of the page. The last label on the right is in
        // row 4 and ends at 106 + 16 = 122, which leaves room for the cancellation group at 130.
        const int x = 10 + c.coluna * 470;
        const int y = 10 + c.linha * 24;
        rotulo(TabSheetNFe, QString(), QString::fromUtf8(c.titulo), x, y, 110);
        auto* t = new TDBText(TabSheetNFe);
        t->setObjectName(QStringLiteral("DBText_") + QString::fromLatin1(c.campo));
        t->SetBounds(x + 112, y, c.largura, 16);
        t->setStyleSheet(QStringLiteral("font-weight: bold;"));
        t->SetDataSource(DS_NFE);
        t->SetDataField(QString::fromLatin1(c.campo));
        // Kept so that campoNFe can find the label by its column name, with no separate member for
        // each.
        camposNFe_.append({QString::fromLatin1(c.campo), t});
    }
    // The result is used without a null test, which holds because CHAVE_ACESSO is in the table
    // above. Removing or renaming that entry would make this a call on a null pointer.
    campoNFe(QStringLiteral("CHAVE_ACESSO"))->SetPopupMenu(PopupMenuChave);
    GroupCancelamento = new TGroupBox(TabSheetNFe);
    GroupCancelamento->setObjectName(QStringLiteral("GroupCancelamento"));
    GroupCancelamento->SetCaption(QStringLiteral("Cancelamento"));
    GroupCancelamento->SetBounds(480, 130, 480, 64);
    const std::pair<const char*, const char*> cancel[] = {{"PROTOCOLO_CANCELAMENTO", "Protocolo"}, {"USUARIO_CANCELAMENTO", "Feito por"}};
    // The limit of 2 is the number of entries in the array above, and must grow with it. The rows
    // fall at 18 and 40 inside the group. These labels also join camposNFe_, so campoNFe finds
    // them like the others.
    for (int i = 0; i < 2; ++i) {
        rotulo(GroupCancelamento, QString(), QString::fromUtf8(cancel[i].second), 8, 18 + i * 22, 100);
        auto* t = new TDBText(GroupCancelamento);
        t->setObjectName(QStringLiteral("DBText_") + QString::fromLatin1(cancel[i].first));
        t->SetBounds(112, 18 + i * 22, 350, 16);
        t->setStyleSheet(QStringLiteral("font-weight: bold;"));
        t->SetDataSource(DS_NFE);
        t->SetDataField(QString::fromLatin1(cancel[i].first));
        camposNFe_.append({QString::fromLatin1(cancel[i].first), t});
    }

    // The layout is that of the NF-e page, but the columns are those of Q_NotasDestinadas: the
    // number is NOTA_ENTRADA and the key is CHAVE_ACESSO_NFE.
    static const Campo dfe[] = {
        {"ID_NOTA_FISCAL", "ID", 0, 0, 120},        {"ESPECIE", "Tipo", 0, 1, 120},
        {"NOTA_ENTRADA", "Documento", 0, 2, 120},   {"CODIGO", "Entidade", 0, 3, 120},
        {"RAZAO_SOCIAL", "Razão Social", 0, 4, 330}, {"DATA_EMISSAO", "Data Emissão", 0, 5, 160},
        {"VALOR_TOTAL", "Valor", 0, 6, 160},        {"CHAVE_ACESSO_NFE", "Chave de Acesso", 1, 0, 330},
        {"SITUACAO", "Situação", 1, 1, 330},        {"MODO", "Modo", 1, 2, 330},
        {"PROTOCOLO", "Protocolo", 1, 3, 330},      {"USUARIO", "Feito por", 1, 4, 330},
    };
    for (const Campo& c : dfe) {
        const int x = 10 + c.coluna * 470;
        // Rows are 21 apart here instead of 24: the last one, row 6, starts at 8 + 126 = 134.
        const int y = 8 + c.linha * 21;
        rotulo(TabSheetDFe, QString(), QString::fromUtf8(c.titulo), x, y, 110);
        auto* t = new TDBText(TabSheetDFe);
        // The different prefix keeps object names apart, since columns such as ID_NOTA_FISCAL and
        // VALOR_TOTAL are on both pages.
        t->setObjectName(QStringLiteral("DBTextDFe_") + QString::fromLatin1(c.campo));
        t->SetBounds(x + 112, y, c.largura, 16);
        t->setStyleSheet(QStringLiteral("font-weight: bold;"));
        t->SetDataSource(DS_NotasDestinadas);
        t->SetDataField(QString::fromLatin1(c.campo));
        camposDFe_.append({QString::fromLatin1(c.campo), t});
    }
}

// Goes through the list in order and compares the whole name, case included: "CHAVE_ACESSO" is
// found, "chave_acesso" is not. An unknown name gives a null pointer, so a caller with a name
// outside the table has to test the result.
TDBText* TF_eDoc::campoNFe(const QString& campo) const
{
    for (const auto& [nome, t] : camposNFe_)
        if (nome == campo)
            return t;
    return nullptr;
}

// The same search over the DF-e labels. The names differ from those of the NF-e page: the access
// key is under CHAVE_ACESSO_NFE here.
TDBText* TF_eDoc::campoDFe(const QString& campo) const
{
    for (const auto& [nome, t] : camposDFe_)
        if (nome == campo)
            return t;
    return nullptr;
}

// Only assigns handlers, so every control named here must already exist; the menu item comes from
// montaVisoes, the buttons from montaTela itself.
void TF_eDoc::ligaBotoesAcao()
{
    // Comprovantes, Termo Compromisso and the printing-only panel's buttons are bound by the
    // units that build their flows (printing, the freight letter, the invoices' printing).
    CopiarChaveAcesso1->OnClick = [this](QObject* s) { CopiarChaveAcesso1Click(s); };
    btnEnvia->OnClick = [this](QObject* s) { btnEnviaClick(s); };
    btnResolve->OnClick = [this](QObject* s) { btnResolveClick(s); };
    btnInutiliza->OnClick = [this](QObject* s) { btnInutilizaClick(s); };
    btnCancela->OnClick = [this](QObject* s) { btnCancelaClick(s); };
    btnContingencia->OnClick = [this](QObject* s) { btnContingenciaClick(s); };
    BtnCertificados->OnClick = [this](QObject* s) { BtnCertificadosClick(s); };
    BtnMonitoramento->OnClick = [this](QObject* s) { BtnMonitoramentoClick(s); };
    btnObservacoesRomaneio->OnClick = [this](QObject* s) { btnObservacoesRomaneioClick(s); };
    btnObservacoesCompraGado->OnClick = [this](QObject* s) { btnObservacoesCompraGadoClick(s); };
    btnDocumentos->OnClick = [this](QObject* s) { btnDocumentosClick(s); };
}

// The views fill the form under whichever top panel the entry point left, the selection bar at
// the bottom: the printing panel of a company without NF-e is far shorter than the manager's.
void TF_eDoc::posicionaVisoes()
{
    // If neither top panel is visible, this value stands and the pages start at 42. With Panel1
    // the result is 40 + 296 = 336, with Pnl_Impressao 40 + 70 = 110.
    int topo = 40;
    for (TControl* p : std::initializer_list<TControl*>{Panel1, Pnl_Impressao})
        if (p->Visible())
            topo = std::max(topo, p->Top() + p->Height());
    int fundo = height();
    if (Panel4->Visible()) {
        // Keeps the selection bar against the bottom edge whatever height the entry point chose.
        // Its top then becomes the lower limit for the pages; when the bar is hidden they may use
        // the full height.
        Panel4->SetTop(height() - Panel4->Height());
        fundo = Panel4->Top();
    }
    PageControl1->SetTop(topo + 2);
    // The 4 leaves a gap of 2 above and 2 below. With a form height of 605, the bar starts at 569
    // and, under Panel1, the pages get 569 - 336 - 4 = 229. The minimum of 60 prevents a tiny or
    // negative height on a short form.
    PageControl1->SetHeight(std::max(fundo - topo - 4, 60));
}

// Adapts the window to what the entry point has prepared, so the active page, the open dataset and
// the visible top panel must be set before the form is shown. The steps that depend on the page
// come after the printer preference and the manager's mode have been read.
void TF_eDoc::FormShow(QObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    posicionaVisoes();
    pnlAlerta->SetVisible(false);
    pnlAlerta->SetEnabled(false);
    carregarPreferenciaImpressora();
    lerModoEmissaoManager();
    // For an imported document the settings group is hidden and the method ends here: the button
    // visibility and contingency steps below are not run, and those controls keep their present
    // state.
    if (documentoImportado()) {
        GroupBoxEdoc->SetVisible(false);
        return;
    }
    // The button needs an NF-e with both ORIGEM and SITUACAO equal to 'A'. The row test comes
    // first so that the fields are read only when there is a current record.
    if (PageControl1->ActivePage() == TabSheetNFe && temLinhas(Q_NFe))
        BtnCertificados->SetVisible(Q_NFe->FieldByName(QStringLiteral("ORIGEM"))->AsString() == QLatin1String("A")
                                    && Q_NFe->FieldByName(QStringLiteral("SITUACAO"))->AsString() == QLatin1String("A"));
    else
        BtnCertificados->SetVisible(false);
    TTabSheet* pagina = PageControl1->ActivePage();
    // Purchase order, MDF-e and DF-e are the pages left without this button.
    btnDocumentos->SetVisible(pagina == TabSheetNFe || pagina == TabSheetRomaneio || pagina == TabSheetViagem || pagina == TabSheetCTe
                              || pagina == TabSheetNFSe);
    btnTermoCompromisso->SetVisible(pagina == TabSheetRomaneio);
    btnImprimeNota->SetEnabled(true);
    BtnMonitoramento->SetVisible(utilizaSistemaMonitoramento);
    HabilitarControleContingenciaEPEC(true);
    TrataIndicadoresContingencia(retornaFormaEmissaoNFe());
    vPermiteContigenciaFSDA = permiteContingenciaFSDA(Variant(vCodigoEmpresa));
    comboModo->SetStyle(csDropDownList);
    // Position 1 is "FS-DA" in the list set by montaPainelGerenciador; the other modes are not
    // touched.
    if (!vPermiteContigenciaFSDA)
        desabilitaItemCombo(comboModo, 1, true);
}

// Shows a line of progress and lets the window repaint during a long flow. The colour carries
// meaning: black is ordinary text, any other colour sets the last argument of AppendColored, and
// red also opens a message box for country 5860.
void TF_eDoc::exibirLog(const QString& texto, const QColor& cor)
{
    // The filtered text is used for both the log and the box, so neither gets the raw message. New
    // outputs added here should use linha, not texto.
    const QString linha = semSegredos(texto);
    const bool preto = cor == QColor(Qt::black);
    RichProgresso->AppendColored(linha, cor, !preto);
    // The focus is moved to the log only if it can take it, which is not the case while the form
    // is hidden.
    if (RichProgresso->CanFocus())
        RichProgresso->setFocus();
    // Companies of country 5860 see their failures as boxes too; progress and success lines stay
    // in the log only, so a long flow does not stop at every step.
    if (codigoPais() == 5860 && !linha.isEmpty() && cor == QColor(Qt::red))
        MessageDlg(txt::ErroProcesso + QLatin1Char('\r') + linha, mtWarning, {mbOK});
    // Pending events are handled here, so clicks and timer ticks can run in the middle of the flow
    // that called exibirLog. A caller must not assume that the form's state is unchanged after
    // logging a line.
    ProcessMessages();
}

// Reads the setting once and keeps it for the life of the form; a negative member means it has not
// been read yet. A null setting is stored as 0, which counts as read and is not looked up again. A
// change to the configuration is not seen by a form that has already read it.
int TF_eDoc::codigoPais()
{
    if (codigoPais_ < 0) {
        Variant v;
        U_Rotinas_BD::BuscaConfiguracao(QStringLiteral("CODIGO_PAIS_EMPRESA"), v);
        codigoPais_ = v.IsNull() ? 0 : int(v.AsInteger());
    }
    return codigoPais_;
}

// Picks the dataset by its rows and not by the visible page: the first in this fixed order that
// has any wins. If both Q_NFe and Q_Romaneio hold rows, the result is Q_NFe. An entry point that
// loads another view must therefore leave the earlier datasets without rows. With none filled the
// result is null, and callers have to test for it.
TQuery* TF_eDoc::retornaQueryAtiva()
{
    for (TQuery* q : {Q_NFe, Q_Romaneio, Q_OrdemCompra, Q_Cte, Q_Viagem, Q_NFSe, Q_MDFe})
        if (temLinhas(q))
            return q;
    // The DF-e dataset counts only when the form was opened under this identifier; rows in it are
    // otherwise ignored.
    if (temLinhas(Q_NotasDestinadas) && vIdentificador == QLatin1String("Ex_F_Nota_Entrada_Novo"))
        return Q_NotasDestinadas;
    return nullptr;
}

// Refreshes the active dataset after an operation and marks again the documents listed in selecao,
// since reopening loses marks held only in memory. The selection's cursor is left at its end, so a
// caller that goes on reading it must reposition it.
void TF_eDoc::remarcarSelecaoNFe(TQuery* selecao)
{
    try {
        TQuery* ativa = retornaQueryAtiva();
        if (!ativa)
            return;
        // Closing and opening runs the query again, which brings in the situation and protocol now
        // stored in the database.
        ativa->Close();
        ativa->Open();
        selecao->First();
        while (!selecao->Eof()) {
            // A successful Locate makes that document the current row, which the edit and the
            // situation test below rely on. A document that is no longer in the active dataset is
            // skipped.
            if (ativa->Locate(QStringLiteral("id_nota_fiscal"), selecao->FieldByName(QStringLiteral("id_nota_fiscal"))->Value())) {
                // The one-document view marks its document by itself and takes no edits.
                if (ativa->CanModify()) {
                    ativa->Edit();
                    ativa->FieldByName(QStringLiteral("sel"))->SetAsInteger(1);
                    ativa->Post();
                }
                // 'C' is the situation that brings up the cancellation group. This method only
                // shows the group and does not hide it for other situations.
                if (ativa == Q_NFe && ativa->FieldByName(QStringLiteral("situacao"))->AsString() == QLatin1String("C"))
                    GroupCancelamento->SetVisible(true);
            }
            selecao->Next();
        }
    } catch (const std::exception& e) {
        // The error ends the loop, leaves the remaining documents unmarked and does not reach the
        // caller. Because it is logged in black, exibirLog opens no message box for it, even for
        // country 5860.
        exibirLog(ui::ExceptionMessage(e), QColor(Qt::black));
    }
}

// Serves both the NF-e and the DF-e dataset. FindField gives null for an absent column, so a query
// without VALOR_TOTAL passes through unchanged. A value of 1234.5 is shown with a thousands
// separator and two decimals.
void TF_eDoc::Q_NFeAfterOpen(TQuery* q)
{
    if (TField* f = q->FindField(QStringLiteral("VALOR_TOTAL")))
        f->SetDisplayFormat(QStringLiteral("#,0.00"));
}

// The selection buttons act on the list of the visible page; on the NF-e and DF-e views they do nothing.
void TF_eDoc::b_SelecionarTodosClick(QObject*)
{
    // The visible page decides here, unlike retornaQueryAtiva, which goes by the rows. The NFS-e
    // page has no branch either, so the button does nothing there. A new page with a list needs a
    // branch in all three selection handlers.
    TTabSheet* p = PageControl1->ActivePage();
    if (p == TabSheetOrdemCompra)
        visaoOrdemCompra->marcarOrdemCompra(1);
    else if (p == TabSheetRomaneio)
        visaoRomaneio->marcarRomaneio(1);
    else if (p == TabSheetViagem)
        visaoCTe->marcarViagem(1);
    else if (p == TabSheetCTe)
        visaoCTe->marcarCTe(1);
    else if (p == TabSheetMDFe)
        visaoMDFe->marcarTodosMDFe(1);
}

// Follows the same choice of page as b_SelecionarTodosClick and passes 0, which clears the marks.
void TF_eDoc::b_DesmarcarTodosClick(QObject*)
{
    TTabSheet* p = PageControl1->ActivePage();
    if (p == TabSheetOrdemCompra)
        visaoOrdemCompra->marcarOrdemCompra(0);
    else if (p == TabSheetRomaneio)
        visaoRomaneio->marcarRomaneio(0);
    else if (p == TabSheetViagem)
        visaoCTe->marcarViagem(0);
    else if (p == TabSheetCTe)
        visaoCTe->marcarCTe(0);
    else if (p == TabSheetMDFe)
        visaoMDFe->marcarTodosMDFe(0);
}

// Each view flips its own marks here, so the result depends on the present state of each row;
// pressing the button twice restores the selection.
void TF_eDoc::b_InverterSelecaoClick(QObject*)
{
    TTabSheet* p = PageControl1->ActivePage();
    if (p == TabSheetOrdemCompra)
        visaoOrdemCompra->inverterOrdemCompra();
    else if (p == TabSheetRomaneio)
        visaoRomaneio->inverterRomaneio();
    else if (p == TabSheetViagem)
        visaoCTe->inverterViagem();
    else if (p == TabSheetCTe)
        visaoCTe->inverterCTe();
    else if (p == TabSheetMDFe)
        visaoMDFe->inverterSelecaoMDFe();
}

// Called before the form is shown, because FormShow then places the pages under the panel chosen
// here. Without NF-e it shows the printing panel alone and returns, so neither the manager's
// settings nor the certificate expiry is consulted.
void TF_eDoc::mostraPaineisEmissao(bool utilizaNfe, int alturaEmissao)
{
    if (!utilizaNfe) {
        Panel1->SetVisible(false);
        pnlVerificaCertificado->SetVisible(false);
        Pnl_Impressao->SetVisible(true);
        // Takes the height of the hidden Panel1 off the form: 607 - 296 = 311 with the size set in
        // montaTela. The width stays as it is.
        resize(width(), 607 - Panel1->Height());
        BtnCancelaFormulario->SetEnabled(false);
        return;
    }
    // The settings are put in place first, ahead of the certificate check and the contingency
    // reasons; keep this order when adding steps. The panels are switched afterwards, so an
    // exception in one of these calls leaves Panel1 and Pnl_Impressao as they were.
    setarParametrosEDoc(Variant());
    VerificaVencimentoCertificado(QStringLiteral("nfe"));
    pnlVerificaCertificado->SetVisible(true);
    carregarMotivosContingenciaDosParametros();
    Panel1->SetVisible(true);
    Pnl_Impressao->SetVisible(false);
    resize(width(), alturaEmissao);
}

} // namespace korvel::edoc
