// Builds the invoice detail form: its panels, tabs, grids, queries and the language table.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Textos.h"

#include "framework/bases/translation.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/screen_helpers.h"
#include "invoices/U_Consulta_Divergencia_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Anexos_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Documentos_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Historico_Equipamento_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Ordem_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Outra_Tributacao_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Tributacao_Novo.h"
#include "invoices/U_Nota_Entrada_Frete_Novo.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"
#include "platform/ui/timers.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace korvel::invoices {

using namespace korvel::ui;
namespace txt = detalhe_txt;

namespace {

const QString kChave = QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");

template <class T>
T* criaControle(QWidget* parent, const QString& name)
{
    auto* c = new T(parent);
    c->setObjectName(name);
    return c;
}

TPanel* painel(QWidget* parent, const QString& name, TAlign align, int size)
{
    auto* p = criaControle<TPanel>(parent, name);
    p->SetAlign(align);
    if (align == alTop || align == alBottom)
        p->SetHeight(size);
    else if (align == alLeft || align == alRight)
        p->SetWidth(size);
    p->SetBevelOuter(bvNone);
    return p;
}

TGroupBox* caixa(QWidget* parent, const QString& name, const QString& caption)
{
    auto* g = criaControle<TGroupBox>(parent, name);
    g->SetCaption(caption);
    return g;
}

TSpeedButton* botao(QWidget* parent, const QString& name, const QString& caption, int x, int y, int w = 80)
{
    auto* b = criaControle<TSpeedButton>(parent, name);
    b->SetCaption(caption);
    b->SetBounds(x, y, w, 24);
    return b;
}

TLabel* rotulo(QWidget* parent, const QString& caption, int x, int y, int w)
{
    auto* l = new TLabel(parent);
    l->SetCaption(caption);
    l->SetBounds(x, y + 4, w, 18);
    return l;
}

TQuery* consulta(QObject* owner, const QString& name, std::initializer_list<const char*> linhas)
{
    auto* q = new TQuery(owner);
    q->setObjectName(name);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const char* l : linhas)
        q->SQL().Add(QString::fromUtf8(l));
    return q;
}

TDataSource* fonte(QObject* owner, const QString& name, TDataSet* ds)
{
    auto* s = new TDataSource(owner);
    s->setObjectName(name);
    s->SetDataSet(ds);
    return s;
}

// A dataset that writes through its update object with cached updates.
TUpdateSQL* atualizacao(TQuery* q, const QString& name, const char* insert, const char* modify, const char* remove)
{
    auto* u = new TUpdateSQL(q->parent());
    u->setObjectName(name);
    u->InsertSQL().Add(QString::fromUtf8(insert));
    u->ModifySQL().Add(QString::fromUtf8(modify));
    u->DeleteSQL().Add(QString::fromUtf8(remove));
    q->SetCachedUpdates(true);
    q->SetUpdateObject(u);
    return u;
}

struct Coluna {
    const char* field;
    const char* caption;
    int width;
};

TcxGridDBTableView* grade(QObject* owner, QWidget* parent, const QString& gridName, const QString& viewName, TDataSource* ds,
                          std::initializer_list<Coluna> colunas, TcxGrid** grid)
{
    auto* view = new TcxGridDBTableView(owner, viewName);
    for (const Coluna& c : colunas) {
        TcxGridColumn* col = view->CreateColumn(viewName + QString::fromUtf8(c.field));
        col->SetFieldName(QString::fromUtf8(c.field));
        col->SetCaption(QString::fromUtf8(c.caption));
        col->SetWidth(c.width);
    }
    view->DataController()->SetDataSource(ds);
    *grid = criaControle<TcxGrid>(parent, gridName);
    (*grid)->SetView(view);
    (*grid)->SetAlign(alClient);
    return view;
}

const std::vector<framework::TranslationEntry>& tabelaTraducao()
{
    static const std::vector<framework::TranslationEntry> t = {
        {QStringLiteral("b_conferir_nota"), {txt::FecharNota, QString(), QString()}},
        {QStringLiteral("btnProtocolo"), {QStringLiteral("Protocolo"), QString(), QString()}},
        {QStringLiteral("b_EnviarAnalise"), {QStringLiteral("Enviar para Análise"), QString(), QString()}},
        {QStringLiteral("FecharNota1"), {txt::MenuFecharNota, QString(), QString()}},
        {QStringLiteral("BaixarDivergencias1"), {QStringLiteral("Baixar Divergências"), QString(), QString()}},
        {QStringLiteral("ReabrirDivergencias1"), {QStringLiteral("Reabrir Divergências"), QString(), QString()}},
        {QStringLiteral("Protocolo1"), {QStringLiteral("Protocolo"), QString(), QString()}},
        {QStringLiteral("IDS_0"), {txt::RegraFinanceira, QString(), QString()}},
        {QStringLiteral("IDS_1"), {txt::Solicitante, QString(), QString()}},
        {QStringLiteral("IDS_2"), {txt::SomaInvoices, QString(), QString()}},
        {QStringLiteral("IDS_3"), {txt::Divergencias, QString(), QString()}},
    };
    return t;
}

} // namespace

TF_Nota_Entrada_Detalhe_Novo::TF_Nota_Entrada_Detalhe_Novo(QWidget* owner, TDataSource* notaEntrada)
    : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"));
    registraNotaDeOrigem();
    SetCaption(txt::Caption);
    SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    SetClientSize(1280, 760);

    // Toolbar: the base buttons, then close/reopen and the payment protocol.
    b_conferir_nota = criaControle<TSpeedButton>(ToolBar1, QStringLiteral("b_conferir_nota"));
    b_conferir_nota->SetCaption(txt::FecharNota);
    b_conferir_nota->SetHint(QStringLiteral("Fecha/Reabre a Nota"));
    ToolBar1->Place(b_conferir_nota);
    b_conferir_nota->SetWidth(96);
    btnProtocolo = criaControle<TSpeedButton>(ToolBar1, QStringLiteral("btnProtocolo"));
    btnProtocolo->SetCaption(QStringLiteral("Protocolo"));
    btnProtocolo->SetHint(QStringLiteral("Imprime Protocolo de Pagamento"));
    ToolBar1->Place(btnProtocolo);
    btnProtocolo->SetWidth(80);
    ToolBar1->Arrange();
    N2 = PopupMenu1->Add(QStringLiteral("N2"), QStringLiteral("-"));
    FecharNota1 = PopupMenu1->Add(QStringLiteral("FecharNota1"), txt::MenuFecharNota);
    BaixarDivergencias1 = PopupMenu1->Add(QStringLiteral("BaixarDivergencias1"), QStringLiteral("Baixar Divergências"));
    ReabrirDivergencias1 = PopupMenu1->Add(QStringLiteral("ReabrirDivergencias1"), QStringLiteral("Reabrir Divergências"));
    Protocolo1 = PopupMenu1->Add(QStringLiteral("Protocolo1"), QStringLiteral("Protocolo"));
    FecharNota1->OnClick = [this](QObject*) { b_conferir_nota->Click(); };
    Protocolo1->OnClick = [this](QObject*) { btnProtocolo->Click(); };
    FecharNota1->SetLinkedControl(b_conferir_nota);
    Protocolo1->SetLinkedControl(btnProtocolo);

    // --- header ---------------------------------------------------------------------------
    Panel1 = painel(this, QStringLiteral("Panel1"), alTop, 220);
    pnTopoEsquerdo = painel(Panel1, QStringLiteral("pnTopoEsquerdo"), alLeft, 680);
    pnTopoDireito = painel(Panel1, QStringLiteral("pnTopoDireito"), alClient, 0);

    auto dbedit = [this](QWidget* parent, const QString& name, const char* field, int x, int y, int w) {
        auto* e = criaControle<TDBEdit>(parent, name);
        e->SetDataField(QString::fromUtf8(field));
        e->SetBounds(x, y, w, 24);
        boundHeader_ << e;
        return e;
    };
    auto dbdata = [this](QWidget* parent, const QString& name, const char* field, int x, int y, int w) {
        auto* e = criaControle<TDBDateEdit>(parent, name);
        e->SetDataField(QString::fromUtf8(field));
        e->SetBounds(x, y, w, 24);
        boundHeader_ << e;
        return e;
    };
    auto dbtexto = [this](QWidget* parent, const QString& name, const char* field, int x, int y, int w) {
        auto* e = criaControle<TDBText>(parent, name);
        e->SetDataField(QString::fromUtf8(field));
        e->SetBounds(x, y + 4, w, 18);
        boundHeader_ << e;
        return e;
    };

    QWidget* L = pnTopoEsquerdo;
    rotulo(L, QStringLiteral("Empresa"), 8, 6, 90);
    DBEdit5 = dbedit(L, QStringLiteral("DBEdit5"), "CODIGO_EMPRESA", 100, 6, 60);
    b_empresa = botao(L, QStringLiteral("b_empresa"), QStringLiteral("..."), 162, 6, 24);
    lblRazaoSocialEmpresa = dbtexto(L, QStringLiteral("lblRazaoSocialEmpresa"), "RAZAO_SOCIAL_EMPRESA", 190, 6, 280);
    rotulo(L, QStringLiteral("Data Entrada"), 476, 6, 80);
    DBDateEdit1 = dbdata(L, QStringLiteral("DBDateEdit1"), "DATA_ENTRADA", 560, 6, 110);

    Label1 = rotulo(L, QStringLiteral("Fornecedor"), 8, 34, 90);
    Label1->setObjectName(QStringLiteral("Label1"));
    DBEdit1 = dbedit(L, QStringLiteral("DBEdit1"), "CODIGO_FORNECEDOR", 100, 34, 70);
    DBEdtCNPJPessoa = dbedit(L, QStringLiteral("DBEdtCNPJPessoa"), "CGC_FORNECEDOR", 174, 34, 130);
    // Grey placeholders laid over the two edits while both are empty.
    edtCodTransparente = criaControle<TEdit>(L, QStringLiteral("edtCodTransparente"));
    edtCodTransparente->SetBounds(100, 34, 70, 24);
    edtCodTransparente->setPlaceholderText(QStringLiteral("Código"));
    edtCodTransparente->SetVisible(false);
    edtCNPJTransparente = criaControle<TEdit>(L, QStringLiteral("edtCNPJTransparente"));
    edtCNPJTransparente->SetBounds(174, 34, 130, 24);
    edtCNPJTransparente->setPlaceholderText(QStringLiteral("CNPJ"));
    edtCNPJTransparente->SetVisible(false);
    b_fornecedor = botao(L, QStringLiteral("b_fornecedor"), QStringLiteral("..."), 306, 34, 24);
    lblNomeFornecedor = dbtexto(L, QStringLiteral("lblNomeFornecedor"), "NOME_CLIENTE_FORNECEDOR", 334, 34, 296);

    rotulo(L, QStringLiteral("Categoria"), 8, 62, 90);
    DBEdit28 = dbedit(L, QStringLiteral("DBEdit28"), "SEQUENCIAL_CATEGORIA_ENTRADA", 100, 62, 70);
    b_categoria = botao(L, QStringLiteral("b_categoria"), QStringLiteral("..."), 172, 62, 24);
    lblNomeCategoria = dbtexto(L, QStringLiteral("lblNomeCategoria"), "NOME_CATEGORIA", 200, 62, 430);

    Panel25 = criaControle<TPanel>(L, QStringLiteral("Panel25"));
    Panel25->SetBevelOuter(bvNone);
    Panel25->SetBounds(0, 90, 640, 28);
    rotulo(Panel25, QStringLiteral("Chave Acesso"), 8, 0, 90);
    DBEdit_ChaveAcessoNFe = dbedit(Panel25, QStringLiteral("DBEdit_ChaveAcessoNFe"), "CHAVE_ACESSO_NFE", 100, 0, 372);
    PnConsultaChaveAcesso = criaControle<TPanel>(Panel25, QStringLiteral("PnConsultaChaveAcesso"));
    PnConsultaChaveAcesso->SetBevelOuter(bvNone);
    PnConsultaChaveAcesso->SetBounds(476, 0, 164, 26);
    SBConsultaSEFAZ = botao(PnConsultaChaveAcesso, QStringLiteral("SBConsultaSEFAZ"), QStringLiteral("Consultar"), 0, 0, 62);
    SBSinconizaSEFAZ = botao(PnConsultaChaveAcesso, QStringLiteral("SBSinconizaSEFAZ"), QStringLiteral("Sincronizar"), 64, 0, 70);
    imgSefazOk = criaControle<TLabel>(PnConsultaChaveAcesso, QStringLiteral("imgSefazOk"));
    imgSefazOk->SetCaption(QStringLiteral("✔"));
    imgSefazOk->SetBounds(136, 4, 12, 18);
    imgSefazErro = criaControle<TLabel>(PnConsultaChaveAcesso, QStringLiteral("imgSefazErro"));
    imgSefazErro->SetCaption(QStringLiteral("✖"));
    imgSefazErro->SetBounds(136, 4, 12, 18);
    LblResultadoSefaz = criaControle<TLabel>(PnConsultaChaveAcesso, QStringLiteral("LblResultadoSefaz"));
    LblResultadoSefaz->SetBounds(148, 4, 16, 18);

    rotulo(L, QStringLiteral("Moeda"), 8, 120, 90);
    DBEdit31 = dbedit(L, QStringLiteral("DBEdit31"), "CODIGO_INDICE", 100, 120, 50);
    b_moeda = botao(L, QStringLiteral("b_moeda"), QStringLiteral("..."), 152, 120, 24);
    rotulo(L, QStringLiteral("UF Destino"), 182, 120, 64);
    edtUFDestino = dbedit(L, QStringLiteral("edtUFDestino"), "UF_DESTINO", 248, 120, 36);
    rotulo(L, QStringLiteral("Espécie"), 292, 120, 50);
    edtEspecie = dbedit(L, QStringLiteral("edtEspecie"), "ESPECIE", 344, 120, 56);
    rotulo(L, QStringLiteral("Série"), 406, 120, 36);
    DBEdit3 = dbedit(L, QStringLiteral("DBEdit3"), "SERIE", 444, 120, 40);
    rotulo(L, QStringLiteral("Modelo"), 490, 120, 46);
    edtModeloDocumento = dbedit(L, QStringLiteral("edtModeloDocumento"), "CODIGO_MODELO_DOCUMENTO", 538, 120, 40);

    rotulo(L, QStringLiteral("Data Emissão"), 8, 148, 90);
    dbDataEmissao = dbdata(L, QStringLiteral("dbDataEmissao"), "DATA_EMISSAO", 100, 148, 110);
    panel_propriedade = criaControle<TPanel>(L, QStringLiteral("panel_propriedade"));
    panel_propriedade->SetBevelOuter(bvNone);
    panel_propriedade->SetBounds(216, 148, 420, 26);
    rotulo(panel_propriedade, QStringLiteral("Propriedade Rural"), 0, 0, 110);
    DBEdit32 = dbedit(panel_propriedade, QStringLiteral("DBEdit32"), "ID_PROPRIEDADE_RURAL", 112, 0, 80);
    b_propriedade = botao(panel_propriedade, QStringLiteral("b_propriedade"), QStringLiteral("..."), 194, 0, 24);

    rotulo(L, QStringLiteral("Nota"), 8, 176, 90);
    edtNotaEntrada = dbedit(L, QStringLiteral("edtNotaEntrada"), "NOTA_ENTRADA", 100, 176, 130);
    edtDocumento = dbedit(L, QStringLiteral("edtDocumento"), "DOCUMENTO", 240, 176, 70);
    lblA = criaControle<TLabel>(L, QStringLiteral("lblA"));
    lblA->SetCaption(QStringLiteral("a"));
    lblA->SetBounds(232, 180, 8, 18);
    edtNumeroComplemento = dbedit(L, QStringLiteral("edtNumeroComplemento"), "NUMERO_COMPLEMENTO", 316, 176, 70);
    rotulo(L, QStringLiteral("Nota Origem"), 396, 176, 76);
    dbNFOrigem = dbedit(L, QStringLiteral("dbNFOrigem"), "NOTA_COMPLEMENTO", 474, 176, 74);
    b_NF_Origem = botao(L, QStringLiteral("b_NF_Origem"), QStringLiteral("..."), 550, 176, 24);
    LblSerieComplemento = criaControle<TLabel>(L, QStringLiteral("LblSerieComplemento"));
    LblSerieComplemento->SetCaption(QStringLiteral("/"));
    LblSerieComplemento->SetBounds(578, 180, 8, 18);
    dbSerieOrigem = dbedit(L, QStringLiteral("dbSerieOrigem"), "SERIE_COMPLEMENTO", 588, 176, 40);

    // Right part: three columns of link boxes; each column stacks its visible boxes.
    auto* coluna1 = painel(pnTopoDireito, QStringLiteral("pnColunaDireita1"), alLeft, 230);
    auto* coluna2 = painel(pnTopoDireito, QStringLiteral("pnColunaDireita2"), alLeft, 230);
    auto* coluna3 = painel(pnTopoDireito, QStringLiteral("pnColunaDireita3"), alClient, 0);

    PnRecepcao = criaControle<TPanel>(coluna1, QStringLiteral("PnRecepcao"));
    PnRecepcao->SetBevelOuter(bvNone);
    PnRecepcao->SetHeight(28);
    rotulo(PnRecepcao, QStringLiteral("Recepção"), 4, 2, 70);
    DBEdit16 = dbedit(PnRecepcao, QStringLiteral("DBEdit16"), "ID_RECEPCAO_PRODUTO", 76, 2, 100);
    grbSituacao = caixa(coluna1, QStringLiteral("grbSituacao"), QStringLiteral("Situação"));
    grbSituacao->SetHeight(78);
    edtDescricaoSituacao = dbedit(grbSituacao, QStringLiteral("edtDescricaoSituacao"), "DESCRICAO_SITUACAO", 8, 20, 200);
    edtDescricaoSituacao->SetReadOnly(true);
    edtDescricaoSituacao->SetTabStop(false);
    rotulo(grbSituacao, QStringLiteral("Senha"), 8, 48, 44);
    edtSenha = dbedit(grbSituacao, QStringLiteral("edtSenha"), "SEQUENCIAL_NOTA_ENTRADA", 54, 48, 100);
    edtSenha->SetReadOnly(true);
    edtSenha->SetTabStop(false);
    grbContratoDespesas = caixa(coluna1, QStringLiteral("grbContratoDespesas"), QStringLiteral("Contrato de Despesas"));
    grbContratoDespesas->SetHeight(100);
    rotulo(grbContratoDespesas, QStringLiteral("Contrato"), 8, 18, 60);
    edtContrato = dbedit(grbContratoDespesas, QStringLiteral("edtContrato"), "ID_CONTRATO", 70, 18, 90);
    btnContrato = botao(grbContratoDespesas, QStringLiteral("btnContrato"), QStringLiteral("..."), 162, 18, 24);
    rotulo(grbContratoDespesas, QStringLiteral("Parcela"), 8, 44, 60);
    edtParcela = dbedit(grbContratoDespesas, QStringLiteral("edtParcela"), "NUMERO_TITULO", 70, 44, 90);
    btnParcela = botao(grbContratoDespesas, QStringLiteral("btnParcela"), QStringLiteral("..."), 162, 44, 24);
    rotulo(grbContratoDespesas, QStringLiteral("Vencimento"), 8, 70, 60);
    edtDataVencimento = dbdata(grbContratoDespesas, QStringLiteral("edtDataVencimento"), "VENCIMENTO_PARCELA", 70, 70, 110);
    grbContratoDespesas->SetVisible(false);
    PnlContaCorrente = criaControle<TPanel>(coluna1, QStringLiteral("PnlContaCorrente"));
    PnlContaCorrente->SetBevelOuter(bvNone);
    PnlContaCorrente->SetHeight(46);
    rotulo(PnlContaCorrente, QStringLiteral("Fechamento Comissão Venda"), 4, 0, 200);
    edtContaCorrenteAgente = dbedit(PnlContaCorrente, QStringLiteral("edtContaCorrenteAgente"), "ID_CONTA_CORRENTE_AGENTE", 4, 20, 100);
    PnlContaCorrente->SetVisible(false);
    Pnl_FechamentoComissaEntidade = criaControle<TPanel>(coluna1, QStringLiteral("Pnl_FechamentoComissaEntidade"));
    Pnl_FechamentoComissaEntidade->SetBevelOuter(bvNone);
    Pnl_FechamentoComissaEntidade->SetHeight(46);
    Lb_ComissaoEntidade = criaControle<TLabel>(Pnl_FechamentoComissaEntidade, QStringLiteral("Lb_ComissaoEntidade"));
    Lb_ComissaoEntidade->SetCaption(txt::ComissaoCompra);
    Lb_ComissaoEntidade->SetBounds(4, 4, 200, 18);
    DBE_ComissaoEntidade = dbedit(Pnl_FechamentoComissaEntidade, QStringLiteral("DBE_ComissaoEntidade"),
                                      "ID_CONTA_CORRENTE_ENTIDADE", 4, 20, 100);
    Pnl_FechamentoComissaEntidade->SetVisible(false);

    gbOrdemAbastecimento = caixa(coluna2, QStringLiteral("gbOrdemAbastecimento"), QStringLiteral("Ordens de Abastecimento"));
    gbOrdemAbastecimento->SetHeight(74);
    GroupBox1 = caixa(coluna2, QStringLiteral("GroupBox1"), QStringLiteral("Ordens de Compra"));
    GroupBox1->SetHeight(140);

    GroupBox6 = caixa(coluna3, QStringLiteral("GroupBox6"), QStringLiteral("Boletim Ocorrência"));
    GroupBox6->SetHeight(74);
    groupOrdemCompraAnimais = caixa(coluna3, QStringLiteral("groupOrdemCompraAnimais"), QStringLiteral("Ordens de Compra de Animais"));
    groupOrdemCompraAnimais->SetHeight(104);
    gbCartaFrete = caixa(coluna3, QStringLiteral("gbCartaFrete"), QStringLiteral("Carta Frete"));
    gbCartaFrete->SetHeight(104);
    gbCartaFrete->SetVisible(false);

    // --- lower header page control ------------------------------------------------------------
    pnlPageControl2 = painel(this, QStringLiteral("pnlPageControl2"), alTop, 95);
    PageControl2 = criaControle<TPageControl>(pnlPageControl2, QStringLiteral("PageControl2"));
    PageControl2->SetAlign(alClient);
    tbsTransporte = new TTabSheet(PageControl2);
    tbsTransporte->setObjectName(QStringLiteral("tbsTransporte"));
    tbsTransporte->SetCaption(QStringLiteral("Transporte"));
    PnlTransporte = painel(tbsTransporte, QStringLiteral("PnlTransporte"), alLeft, 820);
    rotulo(PnlTransporte, QStringLiteral("Modalidade Frete"), 8, 6, 100);
    cbTipoFrete = criaControle<TDBComboBox>(PnlTransporte, QStringLiteral("cbTipoFrete"));
    cbTipoFrete->SetDataField(QStringLiteral("TIPO_FRETE"));
    cbTipoFrete->SetItems({QStringLiteral("C"), QStringLiteral("F"), QStringLiteral("2"), QStringLiteral("3"),
                           QStringLiteral("4"), QStringLiteral("9")});
    cbTipoFrete->SetBounds(110, 6, 60, 24);
    boundHeader_ << cbTipoFrete;
    rotulo(PnlTransporte, QStringLiteral("Modalidade Transporte"), 180, 6, 130);
    DBEdit17 = dbedit(PnlTransporte, QStringLiteral("DBEdit17"), "CODIGO_MODALIDADE_TRANSPORTE", 312, 6, 36);
    b_modalidade = botao(PnlTransporte, QStringLiteral("b_modalidade"), QStringLiteral("..."), 350, 6, 24);
    rotulo(PnlTransporte, QStringLiteral("Transportadora"), 382, 6, 90);
    DBEdit13 = dbedit(PnlTransporte, QStringLiteral("DBEdit13"), "SEQUENCIAL_TRANSPORTADORA", 474, 6, 56);
    b_transportadora = botao(PnlTransporte, QStringLiteral("b_transportadora"), QStringLiteral("..."), 532, 6, 24);
    lblPlacaVeiculo = criaControle<TLabel>(PnlTransporte, QStringLiteral("lblPlacaVeiculo"));
    lblPlacaVeiculo->SetCaption(QStringLiteral("Placa Veículo / UF"));
    lblPlacaVeiculo->SetBounds(564, 10, 110, 18);
    edtPlacaVeiculo = dbedit(PnlTransporte, QStringLiteral("edtPlacaVeiculo"), "PLACA_VEICULO", 676, 6, 80);
    edtUFPlaca = dbedit(PnlTransporte, QStringLiteral("edtUFPlaca"), "UF_PLACA", 760, 6, 36);
    rotulo(PnlTransporte, QStringLiteral("Cidade Origem"), 8, 34, 100);
    DBEdit19 = dbedit(PnlTransporte, QStringLiteral("DBEdit19"), "ORIGEM_FRETE", 110, 34, 56);
    btnCidadeOrigem = botao(PnlTransporte, QStringLiteral("btnCidadeOrigem"), QStringLiteral("..."), 168, 34, 24);
    rotulo(PnlTransporte, QStringLiteral("Cidade Destino"), 200, 34, 100);
    DBEdit22 = dbedit(PnlTransporte, QStringLiteral("DBEdit22"), "DESTINO_FRETE", 302, 34, 56);
    btnCidadeDestino = botao(PnlTransporte, QStringLiteral("btnCidadeDestino"), QStringLiteral("..."), 360, 34, 24);
    PnlQuantVol = painel(tbsTransporte, QStringLiteral("PnlQuantVol"), alClient, 0);
    // The edits stand right of the captions' full texts ("Quantidade Volumes" is the caption shown).
    rotulo(PnlQuantVol, QStringLiteral("Qtde Volumes"), 8, 6, 118);
    edtQuantidadeVolumes = dbedit(PnlQuantVol, QStringLiteral("edtQuantidadeVolumes"), "QUANTIDADE_VOLUMES", 128, 6, 80);
    rotulo(PnlQuantVol, QStringLiteral("Espécie Volumes"), 8, 34, 118);
    edtEspecieVolumes = dbedit(PnlQuantVol, QStringLiteral("edtEspecieVolumes"), "ESPECIE_VOLUMES", 128, 34, 120);

    tbsContabil = new TTabSheet(PageControl2);
    tbsContabil->setObjectName(QStringLiteral("tbsContabil"));
    tbsContabil->SetCaption(QStringLiteral("Contábil"));
    PnlOBjCustoEmpenho = painel(tbsContabil, QStringLiteral("PnlOBjCustoEmpenho"), alClient, 0);
    L_Empenho = criaControle<TLabel>(PnlOBjCustoEmpenho, QStringLiteral("L_Empenho"));
    L_Empenho->SetCaption(txt::Empenho);
    L_Empenho->SetBounds(8, 10, 100, 18);
    edtEmpenho = dbedit(PnlOBjCustoEmpenho, QStringLiteral("edtEmpenho"), "CODIGO_EMPENHO", 110, 6, 90);
    rotulo(PnlOBjCustoEmpenho, QStringLiteral("Objeto de Custo"), 220, 6, 100);
    edtObjetoCusto = dbedit(PnlOBjCustoEmpenho, QStringLiteral("edtObjetoCusto"), "CODIGO_OBJETO_CUSTO", 322, 6, 90);

    tbsEnergia = new TTabSheet(PageControl2);
    tbsEnergia->setObjectName(QStringLiteral("tbsEnergia"));
    tbsEnergia->SetCaption(QStringLiteral("Energia"));
    pnlNotaEnergiaEletrica = painel(tbsEnergia, QStringLiteral("pnlNotaEnergiaEletrica"), alClient, 0);
    rotulo(pnlNotaEnergiaEletrica, QStringLiteral("Grupo Tensão"), 8, 6, 90);
    edtGrupoTensao = dbedit(pnlNotaEnergiaEletrica, QStringLiteral("edtGrupoTensao"), "CODIGO_GRUPO_TENSAO", 100, 6, 60);
    rotulo(pnlNotaEnergiaEletrica, QStringLiteral("Tipo Ligação"), 180, 6, 90);
    edtTipoLigacao = dbedit(pnlNotaEnergiaEletrica, QStringLiteral("edtTipoLigacao"), "CODIGO_TIPO_LIGACAO", 272, 6, 60);

    // --- bottom panel ----------------------------------------------------------------------------
    pnBottom = painel(this, QStringLiteral("pnBottom"), alBottom, 118);
    Panel3 = painel(pnBottom, QStringLiteral("Panel3"), alTop, 50);
    {
        struct Total { TDBEdit** edit; const char* name; const char* field; const char* caption; };
        const Total totais[] = {
            {&DBEdit7, "DBEdit7", "TOTAL_PRODUTOS", "Valor Produtos"},
            {&DBEdit6, "DBEdit6", "FRETE", "Frete"},
            {&DBEdit27, "DBEdit27", "VALOR_IPI", "IPI"},
            {&DBEdit29, "DBEdit29", "VALOR_SERVICO", "Valor Serviço"},
            {&DBEdit8, "DBEdit8", "DESCONTOS", "Descontos"},
            {&DBEdit9, "DBEdit9", "DESPESAS_ACESSORIAS", "Despesas Acessórias"},
            {&DBEdit26, "DBEdit26", "SUBSTITUICAO_ICMS", "ICMS Substituição"},
            {&DBEdit10, "DBEdit10", "VALOR_TOTAL", "Valor Total"},
        };
        int x = 8;
        for (const Total& t : totais) {
            auto* l = new TLabel(Panel3);
            l->SetCaption(QString::fromUtf8(t.caption));
            l->SetBounds(x, 2, 120, 18);
            *t.edit = dbedit(Panel3, QString::fromUtf8(t.name), t.field, x, 20, 118);
            x += 126;
        }
    }
    // Freight and ICMS-ST come from the items and the apportionment only.
    DBEdit6->SetReadOnly(true);
    DBEdit6->SetColor(clMenu());
    DBEdit26->SetReadOnly(true);
    DBEdit26->SetColor(clMenu());
    Panel35 = painel(pnBottom, QStringLiteral("Panel35"), alLeft, 250);
    PnlPeso = painel(Panel35, QStringLiteral("PnlPeso"), alClient, 0);
    rotulo(PnlPeso, QStringLiteral("Peso Bruto"), 8, 4, 80);
    edtPesoBruto = dbedit(PnlPeso, QStringLiteral("edtPesoBruto"), "PESO_BRUTO", 90, 4, 110);
    rotulo(PnlPeso, QStringLiteral("Peso Líquido"), 8, 34, 80);
    edtPesoLiquido = dbedit(PnlPeso, QStringLiteral("edtPesoLiquido"), "PESO_LIQUIDO", 90, 34, 110);
    grpInformacoesfisco = caixa(pnBottom, QStringLiteral("grpInformacoesfisco"), QStringLiteral(" Informações Adicionais do Fisco  "));
    grpInformacoesfisco->SetAlign(alRight);
    grpInformacoesfisco->SetWidth(420);
    memoInformacoesFisco = criaControle<TDBMemo>(grpInformacoesfisco, QStringLiteral("memoInformacoesFisco"));
    memoInformacoesFisco->SetDataField(QStringLiteral("INFORMACOES_ADICIONAIS_FISCO"));
    memoInformacoesFisco->SetAlign(alClient);
    boundHeader_ << memoInformacoesFisco;
    grpInformacoesfisco->SetVisible(false);
    GroupBox4 = caixa(pnBottom, QStringLiteral("GroupBox4"), QStringLiteral(" Observação "));
    GroupBox4->SetAlign(alClient);
    memoObservacoes = criaControle<TDBMemo>(GroupBox4, QStringLiteral("memoObservacoes"));
    memoObservacoes->SetDataField(QStringLiteral("OBSERVACOES"));
    memoObservacoes->SetAlign(alClient);
    boundHeader_ << memoObservacoes;

    // --- datasets ---------------------------------------------------------------------------------
    Q_Item_Entrada = consulta(this, QStringLiteral("Q_Item_Entrada"), {
        "SELECT /*PRG #1754*/ I.*, M.NOME DESCRICAO_MATERIAL, M.CODIGO_UNIDADE_MEDIDA",
        "  FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.MATERIAL M",
        " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "   AND M.CODIGO_MATERIAL(+) = I.CODIGO_MATERIAL",
        " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA"});
    Upd_Item_Entrada = atualizacao(Q_Item_Entrada, QStringLiteral("Upd_Item_Entrada"),
        "INSERT /*PRG #1754*/ INTO KORVEL_MAT.ITEM_ENTRADA (SEQUENCIAL_ITEM_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, QUANTIDADE, VALOR_UNITARIO, VALOR_MERCADORIA, VALOR_DESCONTO_ITEM, VALOR_TOTAL) VALUES (:SEQUENCIAL_ITEM_ENTRADA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_MATERIAL, :QUANTIDADE, :VALOR_UNITARIO, :VALOR_MERCADORIA, :VALOR_DESCONTO_ITEM, :VALOR_TOTAL)",
        "UPDATE /*PRG #1754*/ KORVEL_MAT.ITEM_ENTRADA SET CODIGO_MATERIAL = :CODIGO_MATERIAL, QUANTIDADE = :QUANTIDADE, VALOR_UNITARIO = :VALOR_UNITARIO, VALOR_MERCADORIA = :VALOR_MERCADORIA, VALOR_DESCONTO_ITEM = :VALOR_DESCONTO_ITEM, VALOR_TOTAL = :VALOR_TOTAL WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA",
        "DELETE /*PRG #1754*/ FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = :OLD_SEQUENCIAL_ITEM_ENTRADA");
    DS_Item_Entrada = fonte(this, QStringLiteral("DS_Item_Entrada"), Q_Item_Entrada);
    // The item amounts read as the header's: grouped, with their decimals.
    Q_Item_Entrada->AfterOpen = [](TDataSet* ds) {
        struct Formato {
            const char* formato;
            std::initializer_list<const char*> campos;
        };
        static const Formato formatos[] = {
            {"###,###,##0.00",
             {"VALOR_TOTAL", "VALOR_IPI", "VALOR_MERCADORIA", "ICMS", "IPI", "PERCENTUAL_DESCONTO", "PERCENTUAL_ACRESCIMO",
              "VALOR_DESCONTO", "VALOR_ACRESCIMO", "VALOR_BASE_DEPRECIACAO_BEM", "VALOR_DEPRECIACAO_ACUMULADA",
              "BASE_CALCULO_ICMS_ST", "VALOR_ICMS_ST", "VALOR_ICMS_NFE", "BASE_CALCULO_ICMS", "VALOR_FRETE", "VALOR_IPI_NFE",
              "BASE_CALCULO_IPI", "BASE_CALCULO_COFINS", "VALOR_PIS_NFE", "VALOR_COFINS_NFE", "BASE_CALCULO_PIS",
              "BASE_CALCULO_ISS", "VALOR_ISS", "DESPESAS_ACESSORIAS", "DESPESAS_ADUANEIRAS", "IOF", "BASE_CALCULO_IMPORTACAO",
              "VALOR_IMPOSTO_IMPORTACAO", "BASE_CALCULO_ICMS_ST_RETIDO", "DESCONTO_NOTA", "VALOR_ICMS_ST_RETIDO",
              "IMPRIME_OBS_VALOR_ICMS", "IMPRIME_OBS_BASE_CALCULO_ICMS", "DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_INICIO",
              "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_VALOR_COMBATE_POBREZA", "BASE_DIFERENCIAL_ALIQUOTA", "DIFERENCIAL_ALIQUOTA",
              "VALOR_DESONERACAO", "VALOR_ICMS_DESTACADO_NFE", "VALOR_DIFERENCIAL_ALIQUOTA"}},
            {"#0.00",
             {"ALIQUOTA_ICMS_ST", "CREDITO_PRESUMIDO_PIS_COFINS", "ALIQUOTA_ICMS_INTERNO", "ALIQUOTA_ISS", "ALIQUOTA_ICMS_ST_RETIDO",
              "ALIQUOTA_RED_ICMS_ST_RETIDO", "IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_ALIQUOTA_REDUCAO",
              "IMPORT_VALOR_ADICIONAL_RENOV", "DIFAL_ALIQUOTA_ICMS_DESTINO", "DIFAL_PERCENTUAL_PARTILHA",
              "DIFAL_ALIQUOTA_REDUCAO_DESTINO", "DIFAL_ALIQUOTA_INTERESTADUAL", "DIFAL_PERCENTUAL_POBREZA", "ALIQUOTA_DESONERACAO",
              "ALIQUOTA_ESTADO_ORIGEM"}},
            {",0.00", {"PERCENTUAL_DESCONTO_ITEM", "VALOR_DESCONTO_ITEM", "TAXA_DEPRECIACAO_BEM", "VALOR_ORIGINAL_CIAP_BEM"}},
            {"###,###,##0.0000", {"QUANTIDADE_CONVERSAO", "REDUCAO_ICMS", "ALIQUOTA_REDUCAO_ICMS_ST"}},
            {",0.0000", {"QUANTIDADE_UND", "ICMS_DIFERIDO"}},
            {"#0.0000", {"ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS"}},
        };
        for (const Formato& f : formatos)
            for (const char* campo : f.campos)
                if (TField* field = ds->FindField(QString::fromLatin1(campo)))
                    field->SetDisplayFormat(QString::fromLatin1(f.formato));
    };
    Q_VerificaLoteValidade = consulta(this, QStringLiteral("Q_VerificaLoteValidade"), {
        "SELECT /*PRG #1754*/ M.UTILIZA_LOTE_VALIDADE FROM KORVEL_MAT.MATERIAL M WHERE M.CODIGO_MATERIAL = :CODIGO_MATERIAL"});
    Q_ItemNota = consulta(this, QStringLiteral("Q_ItemNota"), {
        "SELECT /*PRG #1754*/ COUNT(*) QTDE, SUM(NVL(I.VALOR_TOTAL, 0)) VALOR_TOTAL FROM KORVEL_MAT.ITEM_ENTRADA I",
        " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"});
    Q_ItemPedidoBO = consulta(this, QStringLiteral("Q_ItemPedidoBO"), {
        "SELECT 1 FROM KORVEL_VEN.boletim_ocorrencia_dev bo, KORVEL_VEN.boletim_ocorrencia_dev_item boi, KORVEL_VEN.pedido pd, "
        "KORVEL_VEN.item_pedido ip WHERE bo.sequencial_nota_entrada = :sequencial_nota_entrada AND bo.id_boletim_ocorrencia_dev = "
        "boi.id_boletim_ocorrencia_dev AND bo.sequencial_pedido = pd.sequencial_pedido AND pd.sequencial_pedido = ip.sequencial_pedido "
        "AND boi.sequencial_item_pedido = ip.sequencial_item_pedido AND ip.modo_embarque = 'L'"});
    Q_Atualiza_Item = consulta(this, QStringLiteral("Q_Atualiza_Item"), {
        "UPDATE /*PRG #1754*/ KORVEL_MAT.ITEM_ENTRADA SET VALOR_TOTAL = :VALOR_TOTAL WHERE SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"});
    SP_CalculoIcms = new TStoredProc(this);
    SP_CalculoIcms->setObjectName(QStringLiteral("SP_CalculoIcms"));
    SP_CalculoIcms->SetDatabaseName(QStringLiteral("Data_Base"));
    SP_CalculoIcms->SetStoredProcName(QStringLiteral("KORVEL_MAT.PKG_NOTA_ENTRADA.CALCULOICMS"));

    Q_Grid_Tributacao = consulta(this, QStringLiteral("Q_Grid_Tributacao"), {
        "SELECT /*PRG #1754*/ T.* FROM KORVEL_MAT.V_TRIBUTACAO_ENTRADA T",
        " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "   AND NVL(T.RETENCAO_FONTE, 0) = 0 AND NVL(T.FRETE, 0) = :FRETE",
        " ORDER BY T.SEQUENCIAL_TRIBUTACAO_ENTRADA"});
    UpdateSQL1 = atualizacao(Q_Grid_Tributacao, QStringLiteral("UpdateSQL1"),
        "INSERT /*PRG #1754*/ INTO KORVEL_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, ISENTAS, OUTRAS, FRETE, ORIGEM) VALUES (:SEQUENCIAL_TRIBUTACAO_ENTRADA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_NATUREZA_OPERACAO, :CODIGO_TIPO_IMPOSTO, :BASE_CALCULO, :ALIQUOTA, :IMPOSTO_CREDITADO, :ISENTAS, :OUTRAS, :FRETE, :ORIGEM)",
        "UPDATE /*PRG #1754*/ KORVEL_MAT.TRIBUTACAO_ENTRADA SET CODIGO_NATUREZA_OPERACAO = :CODIGO_NATUREZA_OPERACAO, CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO, BASE_CALCULO = :BASE_CALCULO, ALIQUOTA = :ALIQUOTA, IMPOSTO_CREDITADO = :IMPOSTO_CREDITADO, ISENTAS = :ISENTAS, OUTRAS = :OUTRAS WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA",
        "DELETE /*PRG #1754*/ FROM KORVEL_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA");
    DS_Grid_Tributacao = fonte(this, QStringLiteral("DS_Grid_Tributacao"), Q_Grid_Tributacao);
    Q_Outra_Tributacao = consulta(this, QStringLiteral("Q_Outra_Tributacao"), {
        "SELECT /*PRG #1754*/ T.*, TI.DESCRICAO DESCRICAO_IMPOSTO FROM KORVEL_MAT.V_TRIBUTACAO_ENTRADA T, KORVEL_FIS.TIPO_IMPOSTO TI",
        " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "   AND TI.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO",
        "   AND NVL(TI.RETENCAO_FONTE, 0) = 1 AND NVL(TI.CODIGO_PAIS, :CODIGO_PAIS) = :CODIGO_PAIS",
        "   AND NVL(T.FRETE, 0) = :FRETE"});
    Upd_Outra_Tributacao = atualizacao(Q_Outra_Tributacao, QStringLiteral("Upd_Outra_Tributacao"),
        "INSERT /*PRG #1754*/ INTO KORVEL_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, FRETE, ORIGEM) VALUES (:SEQUENCIAL_TRIBUTACAO_ENTRADA, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_TIPO_IMPOSTO, :BASE_CALCULO, :ALIQUOTA, :IMPOSTO_CREDITADO, :FRETE, :ORIGEM)",
        "UPDATE /*PRG #1754*/ KORVEL_MAT.TRIBUTACAO_ENTRADA SET CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO, BASE_CALCULO = :BASE_CALCULO, ALIQUOTA = :ALIQUOTA, IMPOSTO_CREDITADO = :IMPOSTO_CREDITADO WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA",
        "DELETE /*PRG #1754*/ FROM KORVEL_MAT.TRIBUTACAO_ENTRADA WHERE SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA");
    DS_Outra_Tributacao = fonte(this, QStringLiteral("DS_Outra_Tributacao"), Q_Outra_Tributacao);

    Q_Frete_Nota = consulta(this, QStringLiteral("Q_Frete_Nota"), {
        "select /*PRG #1754*/ a.*, N.nota_entrada, N.Serie, N.Especie, N.Data_entrada, N.valor_total, F.Razao_Social, F.codigo_fornecedor from KORVEL_MAT.frete_nota_entrada a, KORVEL_MAT.nota_entrada N, KORVEL_MAT.fornecedor F where a.sequencial_nota_frete = :sequencial_nota_entrada and N.sequencial_nota_entrada = a.sequencial_nota_entrada and F.codigo_fornecedor = N.codigo_fornecedor"});
    Upd_Frete_Nota = atualizacao(Q_Frete_Nota, QStringLiteral("Upd_Frete_Nota"),
        "insert into KORVEL_MAT.frete_nota_entrada (SEQUENCIAL_FRETE_NOTA_ENTRADA, SEQUENCIAL_NOTA_FRETE, SEQUENCIAL_NOTA_ENTRADA) values (:SEQUENCIAL_FRETE_NOTA_ENTRADA, :SEQUENCIAL_NOTA_FRETE, :SEQUENCIAL_NOTA_ENTRADA)",
        "update KORVEL_MAT.frete_nota_entrada set SEQUENCIAL_NOTA_FRETE = :SEQUENCIAL_NOTA_FRETE, SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA where SEQUENCIAL_FRETE_NOTA_ENTRADA = :OLD_SEQUENCIAL_FRETE_NOTA_ENTRADA",
        "delete from KORVEL_MAT.frete_nota_entrada where SEQUENCIAL_FRETE_NOTA_ENTRADA = :OLD_SEQUENCIAL_FRETE_NOTA_ENTRADA");
    DS_Frete_Nota = fonte(this, QStringLiteral("DS_Frete_Nota"), Q_Frete_Nota);

    Q_Titulo_Pagar = consulta(this, QStringLiteral("Q_Titulo_Pagar"), {
        "SELECT /*PRG #1754*/ T.* FROM KORVEL_FIN.V_TITULO_PAGAR T",
        " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "    OR T.SEQUENCIAL_TITULO_PAGAR IN (SELECT V.SEQUENCIAL_TITULO_PAGAR FROM KORVEL_MAT.VENCIMENTOS_NOTA V",
        "                                      WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)",
        " ORDER BY T.DATA_VENCIMENTO"});
    Upd_Titulo_Pagar = atualizacao(Q_Titulo_Pagar, QStringLiteral("Upd_Titulo_Pagar"),
        "INSERT /*PRG #1754*/ INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPRESA, CODIGO_FORNECEDOR, NUMERO_TITULO, DATA_EMISSAO, DATA_VENCIMENTO, VALOR_TITULO) VALUES (:SEQUENCIAL_TITULO_PAGAR, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_EMPRESA, :CODIGO_FORNECEDOR, :NUMERO_TITULO, :DATA_EMISSAO, :DATA_VENCIMENTO, :VALOR_TITULO)",
        "UPDATE /*PRG #1754*/ KORVEL_FIN.TITULO_PAGAR SET NUMERO_TITULO = :NUMERO_TITULO, DATA_VENCIMENTO = :DATA_VENCIMENTO, VALOR_TITULO = :VALOR_TITULO WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR",
        "DELETE /*PRG #1754*/ FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR");
    DS_Titulo_Pagar = fonte(this, QStringLiteral("DS_Titulo_Pagar"), Q_Titulo_Pagar);
    Q_GeraTituloPagar = consulta(this, QStringLiteral("Q_GeraTituloPagar"), {
        "SELECT /*PRG #1754*/ KORVEL_FIN.SQ_TITULO_PAGAR.NEXTVAL SEQUENCIAL_TITULO_PAGAR FROM DUAL"});
    Q_ExcluirTitulos = consulta(this, QStringLiteral("Q_ExcluirTitulos"), {
        "DELETE /*PRG #1754*/ FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"});
    Q_VerificaTransportadora = consulta(this, QStringLiteral("Q_VerificaTransportadora"), {
        "SELECT /*PRG #1754*/ N.SEQUENCIAL_TRANSPORTADORA FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"});
    // The commercial-agreement discount of the items of the invoice's return bulletins, which the
    // payable generation puts on the title.
    Q_TaxaDescontoContratual = consulta(this, QStringLiteral("Q_TaxaDescontoContratual"), {
        "SELECT /*PRG #1754*/ MAX(NVL(IP.DESCONTO_CONTRATUAL, 0)) DESCONTO_CONTRATUAL FROM KORVEL_VEN.ITEM_PEDIDO IP, "
        "KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI, KORVEL_VEN.BOLETIM_OCORRENCIA_DEV B "
        "WHERE B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND BI.ID_BOLETIM_OCORRENCIA_DEV = B.ID_BOLETIM_OCORRENCIA_DEV "
        "AND IP.SEQUENCIAL_ITEM_PEDIDO = BI.SEQUENCIAL_ITEM_PEDIDO"});
    Q_Empenho = consulta(this, QStringLiteral("Q_Empenho"), {
        "SELECT /*PRG #1754*/ E.CODIGO_EMPENHO, E.DESCRICAO FROM KORVEL_GER.EMPENHO E WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO"});
    Q_ParametrosFinanceiro = consulta(this, QStringLiteral("Q_ParametrosFinanceiro"), {
        "SELECT /*PRG #1754*/ P.* FROM KORVEL_FIN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA"});
    SP_ComplementoTitulo = new TStoredProc(this);
    SP_ComplementoTitulo->setObjectName(QStringLiteral("SP_ComplementoTitulo"));
    SP_ComplementoTitulo->SetDatabaseName(QStringLiteral("Data_Base"));
    SP_ComplementoTitulo->SetStoredProcName(QStringLiteral("KORVEL_FIN.COMPLEMENTO_TITULO"));

    Q_DistribuicaoCusto = consulta(this, QStringLiteral("Q_DistribuicaoCusto"), {
        "SELECT /*PRG #1754*/ C.*, E.DESCRICAO DESCRICAO_EMPENHO, O.DESCRICAO DESCRICAO_OBJETO_CUSTO,",
        "       CC.CONTA, CC.DESCRICAO DESCRICAO_CONTA_CONTABIL",
        "  FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO C, KORVEL_GER.EMPENHO E, KORVEL_GER.OBJETO_CUSTO O, KORVEL_FIS.CONTA_CONTABIL CC",
        " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "   AND E.CODIGO_EMPENHO(+) = C.CODIGO_EMPENHO",
        "   AND O.CODIGO_OBJETO_CUSTO(+) = C.CODIGO_OBJETO_CUSTO",
        "   AND CC.ID_CONTA_CONTABIL(+) = E.ID_CONTA_CONTABIL",
        " ORDER BY C.ID_NOTA_ENTRADA_CUSTO"});
    Upd_DistribuicaoCusto = atualizacao(Q_DistribuicaoCusto, QStringLiteral("Upd_DistribuicaoCusto"),
        "INSERT /*PRG #1754*/ INTO KORVEL_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO, VALOR, ORIGEM) VALUES (:ID_NOTA_ENTRADA_CUSTO, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_EMPENHO, :CODIGO_OBJETO_CUSTO, :VALOR, :ORIGEM)",
        "UPDATE /*PRG #1754*/ KORVEL_MAT.NOTA_ENTRADA_CUSTO SET CODIGO_EMPENHO = :CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, VALOR = :VALOR WHERE ID_NOTA_ENTRADA_CUSTO = :OLD_ID_NOTA_ENTRADA_CUSTO",
        "DELETE /*PRG #1754*/ FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO WHERE ID_NOTA_ENTRADA_CUSTO = :OLD_ID_NOTA_ENTRADA_CUSTO");
    DS_DistribuicaoCusto = fonte(this, QStringLiteral("DS_DistribuicaoCusto"), Q_DistribuicaoCusto);
    Q_Total_Custo = consulta(this, QStringLiteral("Q_Total_Custo"), {
        "SELECT /*PRG #1754*/ NVL(SUM(C.VALOR), 0) TOTAL FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO C",
        " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"});
    Q_validaAlteracaoDistribuicao = consulta(this, QStringLiteral("Q_validaAlteracaoDistribuicao"), {
        "SELECT /*PRG #1754*/ COUNT(*) QTDE FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO C",
        " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND C.CODIGO_EMPENHO = :CODIGO_EMPENHO"});
    Q_ContaContabil = consulta(this, QStringLiteral("Q_ContaContabil"), {
        "SELECT /*PRG #1754*/ CC.* FROM KORVEL_FIS.CONTA_CONTABIL CC, KORVEL_GER.EMPENHO E",
        " WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND CC.ID_CONTA_CONTABIL = E.ID_CONTA_CONTABIL"});

    Q_HistoricoEquip = consulta(this, QStringLiteral("Q_HistoricoEquip"), {
        "SELECT /*PRG #1754*/ H.*, B.CODIGO_BEM, B.DESCRICAO DESCRICAO_BEM",
        "  FROM KORVEL_MAT.HISTORICO_NOTA_EQUIPAMENTO H, KORVEL_FIS.BEM B",
        " WHERE H.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND B.ID_BEM(+) = H.ID_BEM"});
    Upd_HistoricoEquip = atualizacao(Q_HistoricoEquip, QStringLiteral("Upd_HistoricoEquip"),
        "INSERT /*PRG #1754*/ INTO KORVEL_MAT.HISTORICO_NOTA_EQUIPAMENTO (ID_HISTORICO_NOTA_EQUIPAMENTO, SEQUENCIAL_NOTA_ENTRADA, ID_BEM, HISTORICO) VALUES (:ID_HISTORICO_NOTA_EQUIPAMENTO, :SEQUENCIAL_NOTA_ENTRADA, :ID_BEM, :HISTORICO)",
        "UPDATE /*PRG #1754*/ KORVEL_MAT.HISTORICO_NOTA_EQUIPAMENTO SET ID_BEM = :ID_BEM, HISTORICO = :HISTORICO WHERE ID_HISTORICO_NOTA_EQUIPAMENTO = :OLD_ID_HISTORICO_NOTA_EQUIPAMENTO",
        "DELETE /*PRG #1754*/ FROM KORVEL_MAT.HISTORICO_NOTA_EQUIPAMENTO WHERE ID_HISTORICO_NOTA_EQUIPAMENTO = :OLD_ID_HISTORICO_NOTA_EQUIPAMENTO");
    DS_HistoricoEquip = fonte(this, QStringLiteral("DS_HistoricoEquip"), Q_HistoricoEquip);

    Q_Titulo_Compensacao = consulta(this, QStringLiteral("Q_Titulo_Compensacao"), {
        "SELECT /*PRG #1754*/ C.*, R.NUMERO_TITULO, R.DATA_VENCIMENTO, R.VALOR_TITULO",
        "  FROM KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO C, KORVEL_FIN.TITULO_RECEBER R",
        " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "   AND R.SEQUENCIAL_TITULO_RECEBER = C.SEQUENCIAL_TITULO_RECEBER"});
    Up_Titulo_Compensacao = atualizacao(Q_Titulo_Compensacao, QStringLiteral("Up_Titulo_Compensacao"),
        "INSERT /*PRG #1754*/ INTO KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO (SEQUENCIAL_NOTA_ENTRADA, SEQUENCIAL_TITULO_RECEBER, VALOR_COMPENSADO) VALUES (:SEQUENCIAL_NOTA_ENTRADA, :SEQUENCIAL_TITULO_RECEBER, :VALOR_COMPENSADO)",
        "UPDATE /*PRG #1754*/ KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO SET VALOR_COMPENSADO = :VALOR_COMPENSADO WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA AND SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER",
        "DELETE /*PRG #1754*/ FROM KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA AND SEQUENCIAL_TITULO_RECEBER = :OLD_SEQUENCIAL_TITULO_RECEBER");
    DS_Titulo_Compensacao = fonte(this, QStringLiteral("DS_Titulo_Compensacao"), Q_Titulo_Compensacao);

    Q_NotaEntradaInvoice = consulta(this, QStringLiteral("Q_NotaEntradaInvoice"), {});
    Upd_NotaEntradaInvoice = atualizacao(Q_NotaEntradaInvoice, QStringLiteral("Upd_NotaEntradaInvoice"), "", "", "");
    DS_NotaEntradaInvoice = fonte(this, QStringLiteral("DS_NotaEntradaInvoice"), Q_NotaEntradaInvoice);
    Q_Invoice = consulta(this, QStringLiteral("Q_Invoice"), {});

    q_DocumentosRelacionados = consulta(this, QStringLiteral("q_DocumentosRelacionados"), {});
    UPD_DocumentosRelacionados = atualizacao(q_DocumentosRelacionados, QStringLiteral("UPD_DocumentosRelacionados"), "", "", "");
    DS_DocumentosRelacionados = fonte(this, QStringLiteral("DS_DocumentosRelacionados"), q_DocumentosRelacionados);
    Q_TipoDocRelacionados = consulta(this, QStringLiteral("Q_TipoDocRelacionados"), {
        "SELECT /*PRG #1754*/ 'NE' CODIGO, 'Nota Entrada' DESCRICAO FROM DUAL UNION ALL",
        "SELECT 'NS', 'Nota Saída' FROM DUAL UNION ALL",
        "SELECT 'RG', 'Recebimento de Gado' FROM DUAL UNION ALL",
        "SELECT 'NP', 'Nota Fiscal Produtor' FROM DUAL UNION ALL",
        "SELECT 'CT', 'CT-e' FROM DUAL"});
    Q_InsereNotasRomaneioRef = consulta(this, QStringLiteral("Q_InsereNotasRomaneioRef"), {});
    Q_VerificaNotasReferenciadas = consulta(this, QStringLiteral("Q_VerificaNotasReferenciadas"), {
        "select KORVEL_MAT.pkg_nota_entrada.verificanotareferenciada(:sequencial_nota_entrada) referenciada from dual"});

    Q_NotaEntradaAnexos = consulta(this, QStringLiteral("Q_NotaEntradaAnexos"), {});
    UPD_NotaEntradaAnexos = atualizacao(Q_NotaEntradaAnexos, QStringLiteral("UPD_NotaEntradaAnexos"), "", "", "");
    DS_NotaEntradaAnexos = fonte(this, QStringLiteral("DS_NotaEntradaAnexos"), Q_NotaEntradaAnexos);

    Q_Ordem_Compra_Entregue = consulta(this, QStringLiteral("Q_Ordem_Compra_Entregue"), {});
    Upd_Ordem_Compra_Entregue = atualizacao(Q_Ordem_Compra_Entregue, QStringLiteral("Upd_Ordem_Compra_Entregue"), "", "", "");
    DS_Ordem_Compra_Entregue = fonte(this, QStringLiteral("DS_Ordem_Compra_Entregue"), Q_Ordem_Compra_Entregue);
    Q_ItensOrdemCompra = consulta(this, QStringLiteral("Q_ItensOrdemCompra"), {});
    qryOrdCompAnimais = consulta(this, QStringLiteral("qryOrdCompAnimais"), {});
    updOrdCompAnimais = atualizacao(qryOrdCompAnimais, QStringLiteral("updOrdCompAnimais"), "", "", "");
    dsOrdCompAnimais = fonte(this, QStringLiteral("dsOrdCompAnimais"), qryOrdCompAnimais);
    Q_OrdemAbastecimento = consulta(this, QStringLiteral("Q_OrdemAbastecimento"), {});
    DS_OrdemAbastecimento = fonte(this, QStringLiteral("DS_OrdemAbastecimento"), Q_OrdemAbastecimento);
    Q_BO = consulta(this, QStringLiteral("Q_BO"), {});
    DS_BO = fonte(this, QStringLiteral("DS_BO"), Q_BO);
    Q_Protocolo = consulta(this, QStringLiteral("Q_Protocolo"), {});
    // The conference and closing datasets get their statements from the closing and conference sources.
    Q_DivergenciaRecepcaoFisica = consulta(this, QStringLiteral("Q_DivergenciaRecepcaoFisica"), {});
    DS_DivergenciaRecepcaoFisica = fonte(this, QStringLiteral("DS_DivergenciaRecepcaoFisica"), Q_DivergenciaRecepcaoFisica);
    Q_DivergenciaRecepcaoFisicaDet = consulta(this, QStringLiteral("Q_DivergenciaRecepcaoFisicaDet"), {});
    DS_DivergenciaRecepcaoFisicaDet = fonte(this, QStringLiteral("DS_DivergenciaRecepcaoFisicaDet"), Q_DivergenciaRecepcaoFisicaDet);
    Q_DivergenciaCompra = consulta(this, QStringLiteral("Q_DivergenciaCompra"), {});
    DS_DivergenciaCompra = fonte(this, QStringLiteral("DS_DivergenciaCompra"), Q_DivergenciaCompra);
    Q_ItensOcorencias = consulta(this, QStringLiteral("Q_ItensOcorencias"), {});
    Q_Compra = consulta(this, QStringLiteral("Q_Compra"), {});
    Q_Divergencias = consulta(this, QStringLiteral("Q_Divergencias"), {});
    DS_Divergencias = fonte(this, QStringLiteral("DS_Divergencias"), Q_Divergencias);
    Q_PermissaoBaixarDivergencias = consulta(this, QStringLiteral("Q_PermissaoBaixarDivergencias"), {});
    qryWorkflow = consulta(this, QStringLiteral("qryWorkflow"), {});
    Qr_Ressarcimento = consulta(this, QStringLiteral("Qr_Ressarcimento"), {});
    Q_ParametrosEDoc = consulta(this, QStringLiteral("Q_ParametrosEDoc"), {
        "SELECT /*PRG #1754*/ NVL(CONSULTA_CHAVE_ACESSO_SEFAZ, 0) CONSULTA_CHAVE_ACESSO_SEFAZ FROM KORVEL_MAT.NOTA_ENTRADA_PARAMETROS",
        " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"});
    TimerSefaz = new TTimer(this);
    TimerSefaz->setObjectName(QStringLiteral("TimerSefaz"));
    TimerSefaz->SetInterval(6000);
    TimerSefaz->SetEnabled(false);
    Q_Parametros = consulta(this, QStringLiteral("Q_Parametros"), {
        "SELECT /*PRG #1754*/ P.SERIE_MATERIA_PRIMA, P.ESPECIE_MATERIA_PRIMA, P.CONTROLA_NUMERACAO_NOTA,",
        "       P.SERIE_DEVOLUCAO_SAIDA, P.ESPECIE_DEVOLUCAO_SAIDA, P.SERIE_NFE_ENT_PRODUTOR_RURAL, P.ESPECIE_NFE_ENT_PRODUTOR_RURAL,",
        "       P.LIMITE_QUEBRA_PESO, NVL(p.versao_xml_nfe, '3.10') VERSAO_XML_NFE, F.UTILIZA_COMPENSACAO_FINANCEIRA",
        "  FROM KORVEL_VEN.PARAMETROS P, KORVEL_FIN.PARAMETROS F",
        " WHERE P.CODIGO_EMPRESA = :codigo_empresa",
        "   AND F.CODIGO_EMPRESA(+) = P.CODIGO_EMPRESA"});
    Q_CartaFrete = consulta(this, QStringLiteral("Q_CartaFrete"), {
        "SELECT /*PRG #1754*/ cte.id_cte CHAVE_CTE, cte.numero NUMERO_CTE, cte.valor_prestacao_servico_total VALOR_CTE,",
        "       cf.sequencial_carta_frete CHAVE_CARTA_FRETE, TO_NUMBER(cte.serie || cte.numero) NUMERO_CARTA_FRETE,",
        "       cf.valor_subcontratacao VALOR_CARTA_FRETE, e.codigo_empresa || ' - ' || e.razao_social EMPRESA_CTE",
        "  FROM KORVEL_FIS.CTE_CARTA_FRETE cf, KORVEL_FIS.CTE cte, KORVEL_FIS.EMPRESA e",
        " WHERE cf.sequencial_carta_frete = :sequencial_carta_frete",
        "   AND cte.id_cte = cf.id_cte AND e.codigo_empresa = cte.codigo_empresa"});
    DS_CartaFrete = fonte(this, QStringLiteral("DS_CartaFrete"), Q_CartaFrete);
    Q_CartaFrete->AfterOpen = [this](TDataSet* ds) { Q_CartaFreteAfterOpen(ds); };
    Q_UF = consulta(this, QStringLiteral("Q_UF"), {
        "SELECT /*PRG #1754*/ UF FROM KORVEL_MAT.ESTADO UNION SELECT CAST(NULL AS VARCHAR2(2)) UF FROM DUAL ORDER BY 1"});
    Q_ModalidadeFrete = consulta(this, QStringLiteral("Q_ModalidadeFrete"), {
        "SELECT N.CODIGO_MODALIDADE_FRETE, SUBSTR(N.CODIGO_MODALIDADE_FRETE||' - '||N.DESCRICAO,1,120) DESCRICAO, DECODE(N.CODIGO_MODALIDADE_FRETE,0,'C',1,'F',TO_CHAR(N.CODIGO_MODALIDADE_FRETE)) CODIGO FROM KORVEL_FIS.MODALIDADE_FRETE_NFE N WHERE (CODIGO_MODALIDADE_FRETE IN (0,1,2,3,4,9) or TO_NUMBER((SUBSTR(:VERSAO_XML_NFE, 1,1))) > 3)"});
    Q_ModalidadeTransporte = consulta(this, QStringLiteral("Q_ModalidadeTransporte"), {
        "select sequencial_categoria_entrada, tipo_frete, id_modalidade_transporte from KORVEL_MAT.categoria_nota_entrada where ( (tipo_frete is not null) or (id_modalidade_transporte is not null) ) and sequencial_categoria_entrada = :sequencial_categoria_entrada"});
    Q_EspecieSerie = consulta(this, QStringLiteral("Q_EspecieSerie"), {
        "SELECT E.ESPECIE_PADRAO, E.SERIE_PADRAO, (SELECT LTRIM(TO_CHAR(TO_NUMBER(EF.SERIE_PADRAO), EF.FORMATO_SERIE)) FROM KORVEL_FIS.MODELO_DOCUMENTO_EFD EF WHERE EF.CODIGO = E.CODIGO) SERIE_FORMATADA, E.FORMATO_SERIE FROM KORVEL_FIS.MODELO_DOCUMENTO_EFD E WHERE E.CODIGO = :CODIGO"});
    Q_NumeroNFe = consulta(this, QStringLiteral("Q_NumeroNFe"), {
        "SELECT /*PRG #1753*/ KORVEL_MAT.GERAR_NUMERO_NFE(:CODIGO_EMPRESA,:TIPO_NOTA) NUMERO_NOTA FROM DUAL"});
    qryTipoLigacao = consulta(this, QStringLiteral("qryTipoLigacao"), {
        "SELECT /*PRG #1754*/ T.CODIGO, T.DESCRICAO FROM KORVEL_FIS.V_TIPO_LIGACAO T ORDER BY CODIGO"});
    qryGrupoTensao = consulta(this, QStringLiteral("qryGrupoTensao"), {
        "SELECT /*PRG #1754*/ G.CODIGO, G.DESCRICAO FROM KORVEL_FIS.V_GRUPO_TENSAO G ORDER BY CODIGO"});

    // --- header link boxes with their grids ---------------------------------------------------
    SpeedButton8 = botao(GroupBox6, QStringLiteral("SpeedButton8"), QStringLiteral("+"), 6, 18, 24);
    SpeedButton9 = botao(GroupBox6, QStringLiteral("SpeedButton9"), QStringLiteral("-"), 32, 18, 24);
    {
        auto* area = criaControle<TPanel>(GroupBox6, QStringLiteral("pnBO"));
        area->SetBevelOuter(bvNone);
        area->SetBounds(60, 16, 150, 50);
        view_BO = grade(this, area, QStringLiteral("grd_BO"), QStringLiteral("view_BO"), DS_BO,
                        {{"ID_BOLETIM_OCORRENCIA_DEV", "B.O.", 46}, {"DATA", "Data", 70}, {"SEQUENCIAL_PEDIDO", "Pedido", 54},
                         {"DESC_RECEPCAO_FISICA", "Recepção Física", 40}, {"NF", "N.F.", 54}, {"TIPO_DEVOLUCAO", "Tipo Devolução", 100}},
                        &grd_BO);
        area->AlignControls();
    }
    GRB_RegraFinanceira = caixa(GroupBox6, QStringLiteral("GRB_RegraFinanceira"), QString());
    GRB_RegraFinanceira->SetBounds(4, 66, 220, 40);
    cxDB_RegraFinanceira = criaControle<TcxDBRadioGroup>(GRB_RegraFinanceira, QStringLiteral("cxDB_RegraFinanceira"));
    cxDB_RegraFinanceira->SetItems({QStringLiteral("Reembolso"), QStringLiteral("Compensação")});
    cxDB_RegraFinanceira->SetValues({QStringLiteral("R"), QStringLiteral("C")});
    cxDB_RegraFinanceira->SetColumns(2);
    cxDB_RegraFinanceira->SetDataField(QStringLiteral("REGRA_FINANCEIRA_DEVOLUCAO"));
    cxDB_RegraFinanceira->SetAlign(alClient);
    boundHeader_ << cxDB_RegraFinanceira;
    GRB_RegraFinanceira->AlignControls();

    btnAdicionaOc = botao(groupOrdemCompraAnimais, QStringLiteral("btnAdicionaOc"), QStringLiteral("+"), 6, 18, 24);
    btnExcluiOc = botao(groupOrdemCompraAnimais, QStringLiteral("btnExcluiOc"), QStringLiteral("-"), 6, 44, 24);
    {
        auto* area = criaControle<TPanel>(groupOrdemCompraAnimais, QStringLiteral("pnOrdCompAnimais"));
        area->SetBevelOuter(bvNone);
        area->SetBounds(34, 16, 180, 84);
        view_OrdCompAnimais = grade(this, area, QStringLiteral("grd_OrdCompAnimais"), QStringLiteral("view_OrdCompAnimais"),
                                    dsOrdCompAnimais, {{"ID_ORDEM_COMPRA_GADO", "Número", 60}, {"PECUARISTA", "Pecuarista", 110},
                                                      {"PROPRIEDADE", "Propriedade", 110}, {"VALOR_TOTAL", "Valor Total", 90}},
                                    &grd_OrdCompAnimais);
        area->AlignControls();
    }
    b_add_ordem = botao(GroupBox1, QStringLiteral("b_add_ordem"), QStringLiteral("+"), 6, 18, 24);
    b_exclui_ordem = botao(GroupBox1, QStringLiteral("b_exclui_ordem"), QStringLiteral("-"), 6, 44, 24);
    {
        auto* area = criaControle<TPanel>(GroupBox1, QStringLiteral("pnOrdemCompra"));
        area->SetBevelOuter(bvNone);
        area->SetBounds(34, 16, 186, 88);
        view_Ordem_Compra = grade(this, area, QStringLiteral("grd_Ordem_Compra"), QStringLiteral("view_Ordem_Compra"),
                                  DS_Ordem_Compra_Entregue, {{"ANO_ORDEM_COMPRA", "Ano", 40}, {"NUMERO_ORDEM_COMPRA", "Número", 60},
                                                            {"CODIGO_EMPENHO", "Conta Contábil", 90}, {"PRAZO_PAGAMENTO", "Prazo Pagamento", 140}},
                                  &grd_Ordem_Compra);
        area->AlignControls();
    }
    panel_Solicitante = criaControle<TPanel>(GroupBox1, QStringLiteral("panel_Solicitante"));
    panel_Solicitante->SetBevelOuter(bvNone);
    panel_Solicitante->SetBounds(4, 108, 220, 28);
    rotulo(panel_Solicitante, QStringLiteral("Solicitante"), 2, 0, 70);
    DBEdit11 = dbedit(panel_Solicitante, QStringLiteral("DBEdit11"), "CODIGO_FUNCIONARIO", 74, 0, 90);
    b_solicitante = botao(panel_Solicitante, QStringLiteral("b_solicitante"), QStringLiteral("..."), 166, 0, 24);
    btnAdicionaOrdemAbastecimento = botao(gbOrdemAbastecimento, QStringLiteral("btnAdicionaOrdemAbastecimento"), QStringLiteral("+"), 6, 18, 24);
    btnExcluiOrdemAbastecimento = botao(gbOrdemAbastecimento, QStringLiteral("btnExcluiOrdemAbastecimento"), QStringLiteral("-"), 6, 44, 24);
    {
        auto* area = criaControle<TPanel>(gbOrdemAbastecimento, QStringLiteral("pnOrdemAbastecimento"));
        area->SetBevelOuter(bvNone);
        area->SetBounds(34, 16, 186, 54);
        view_OrdemAbastecimento = grade(this, area, QStringLiteral("grd_OrdemAbastecimento"), QStringLiteral("view_OrdemAbastecimento"),
                                        DS_OrdemAbastecimento, {{"CODIGO_ORDEM_ABASTECIMENTO", "Abastecimento", 100}, {"ID_CTE_VIAGEM", "Viagem", 60},
                                                                {"DATA_EMISSAO", "Data Emissão", 90}},
                                        &grd_OrdemAbastecimento);
        area->AlignControls();
    }
    {
        struct Info { TDBText** text; const char* name; const char* caption; const char* field; };
        const Info infos[] = {
            {&lblChaveCTe, "lblChaveCTe", "Chave CTe", "CHAVE_CTE"},
            {&lblNumeroCTe, "lblNumeroCTe", "Número CTe", "NUMERO_CTE"},
            {&lblValorCTe, "lblValorCTe", "Valor CTe", "VALOR_CTE"},
            {&lblChaveCartaFrete, "lblChaveCartaFrete", "Chave Carta Frete", "CHAVE_CARTA_FRETE"},
            {&lblCartaFrete, "lblCartaFrete", "Carta Frete", "NUMERO_CARTA_FRETE"},
            {&lblValorCartaFrete, "lblValorCartaFrete", "Vlr Carta Frete", "VALOR_CARTA_FRETE"},
            {&lblEmpresaCartaFrete, "lblEmpresaCartaFrete", "Empresa", "EMPRESA_CTE"},
        };
        int y = 16;
        for (const Info& i : infos) {
            auto* l = new TLabel(gbCartaFrete);
            l->SetCaption(QString::fromUtf8(i.caption));
            l->SetBounds(6, y, 100, 12);
            *i.text = criaControle<TDBText>(gbCartaFrete, QString::fromUtf8(i.name));
            (*i.text)->SetDataSource(DS_CartaFrete);
            (*i.text)->SetDataField(QString::fromUtf8(i.field));
            (*i.text)->SetBounds(108, y, 110, 12);
            y += 12;
        }
    }

    // --- main page control ----------------------------------------------------------------------
    PageControl1 = criaControle<TPageControl>(this, QStringLiteral("PageControl1"));
    PageControl1->SetAlign(alClient);
    auto aba = [this](TPageControl* pc, const QString& name, const QString& caption) {
        auto* t = new TTabSheet(pc);
        t->setObjectName(name);
        t->SetCaption(caption);
        return t;
    };
    TabSheetItens = aba(PageControl1, QStringLiteral("TabSheetItens"), QStringLiteral("I&tens"));
    montaGradeItens();

    TabSheetImpostos = aba(PageControl1, QStringLiteral("TabSheetImpostos"), QStringLiteral("Imp&ostos"));
    GrOutrosImpostos = caixa(TabSheetImpostos, QStringLiteral("GrOutrosImpostos"), QStringLiteral(" Outros Impostos "));
    GrOutrosImpostos->SetAlign(alBottom);
    GrOutrosImpostos->SetHeight(170);
    GrIcmsIpi = caixa(TabSheetImpostos, QStringLiteral("GrIcmsIpi"), QStringLiteral(" ICMS/IPI/PIS/COFINS/ISS "));
    GrIcmsIpi->SetAlign(alClient);
    Panel8 = painel(GrIcmsIpi, QStringLiteral("Panel8"), alTop, 34);
    lblNaturezaOperacao = rotulo(Panel8, QStringLiteral("Natureza Operação"), 6, 4, 110);
    Edit1 = criaControle<TComboBox>(Panel8, QStringLiteral("Edit1"));
    Edit1->SetBounds(118, 4, 100, 24);
    Label32 = criaControle<TLabel>(Panel8, QStringLiteral("Label32"));
    Label32->SetBounds(224, 8, 300, 18);
    b_processar = botao(Panel8, QStringLiteral("b_processar"), QStringLiteral("Processar"), 530, 4);
    b_adiciona_tributacao = botao(Panel8, QStringLiteral("b_adiciona_tributacao"), QStringLiteral("Adiciona"), 614, 4);
    b_exclui_tributacao = botao(Panel8, QStringLiteral("b_exclui_tributacao"), QStringLiteral("Exclui"), 698, 4);
    view_Tributacao = grade(this, GrIcmsIpi, QStringLiteral("grd_Tributacao"), QStringLiteral("view_Tributacao"), DS_Grid_Tributacao,
                            {{"TIPO_IMPOSTO", "Tipo Imposto", 90}, {"CODIGO_NATUREZA_OPERACAO", "Natureza", 70},
                             {"DESCRICAO_NATUREZA_OPERACAO", "Descrição", 200}, {"TRIBUTACAO", "Tipo", 110},
                             {"BASE_CALCULO", "Base Cálculo", 110}, {"ALIQUOTA", "Alíquota", 80},
                             {"IMPOSTO_CREDITADO", "Valor Imposto", 110}, {"OBSERVACOES", "Observações", 220}},
                            &grd_Tributacao);
    PopupMenu5 = new TPopupMenu(this, QStringLiteral("PopupMenu5"));
    MenuItem1 = PopupMenu5->Add(QStringLiteral("MenuItem1"), QStringLiteral("Adiciona"));
    MenuItem3 = PopupMenu5->Add(QStringLiteral("MenuItem3"), QStringLiteral("Exclui"));
    MenuItem1->OnClick = [this](QObject*) { b_adiciona_tributacao->Click(); };
    MenuItem3->OnClick = [this](QObject*) { b_exclui_tributacao->Click(); };
    MenuItem1->SetLinkedControl(b_adiciona_tributacao);
    MenuItem3->SetLinkedControl(b_exclui_tributacao);
    grd_Tributacao->SetPopupMenu(PopupMenu5);
    Panel12 = painel(GrOutrosImpostos, QStringLiteral("Panel12"), alTop, 32);
    b_add_tributacao = botao(Panel12, QStringLiteral("b_add_tributacao"), QStringLiteral("Adiciona"), 4, 4);
    b_modifica_tributacao = botao(Panel12, QStringLiteral("b_modifica_tributacao"), QStringLiteral("Modifica"), 86, 4);
    b_del_tributacao = botao(Panel12, QStringLiteral("b_del_tributacao"), QStringLiteral("Exclui"), 168, 4);
    Panel13 = painel(GrOutrosImpostos, QStringLiteral("Panel13"), alClient, 0);
    view_OutrosImpostos = grade(this, Panel13, QStringLiteral("grd_OutrosImpostos"), QStringLiteral("view_OutrosImpostos"),
                                DS_Outra_Tributacao,
                                {{"NOME_IMPOSTO", "Imposto", 200}, {"BASE_CALCULO", "Base Cálculo", 110},
                                 {"ALIQUOTA", "Alíquota", 80}, {"IMPOSTO_CREDITADO", "Valor", 110}},
                                &grd_OutrosImpostos);

    TabSheetFrete = aba(PageControl1, QStringLiteral("TabSheetFrete"), QStringLiteral("Rateio de Frete"));
    panelFrete = painel(TabSheetFrete, QStringLiteral("panelFrete"), alTop, 32);
    b_add_frete = botao(panelFrete, QStringLiteral("b_add_frete"), QStringLiteral("Adiciona"), 4, 4);
    b_exclui_frete = botao(panelFrete, QStringLiteral("b_exclui_frete"), QStringLiteral("Exclui"), 86, 4);
    view_FreteNota = grade(this, TabSheetFrete, QStringLiteral("grd_FreteNota"), QStringLiteral("view_FreteNota"), DS_Frete_Nota,
                           {{"SEQUENCIAL_NOTA_ENTRADA_FRETE", "Nota", 100}, {"VALOR_FRETE", "Valor Frete", 110}}, &grd_FreteNota);

    TabSheetCusto = aba(PageControl1, QStringLiteral("TabSheetCusto"), QStringLiteral("Fin&anceiro"));
    GrCusto = caixa(TabSheetCusto, QStringLiteral("GrCusto"), QStringLiteral(" Distribuição Financeira "));
    GrCusto->SetAlign(alTop);
    GrCusto->SetHeight(180);
    pnDistribuicaoFinanceiraTopo = painel(GrCusto, QStringLiteral("pnDistribuicaoFinanceiraTopo"), alTop, 30);
    rotulo(pnDistribuicaoFinanceiraTopo, QStringLiteral("Conta Contábil / Empenho da nota"), 6, 2, 240);
    Panel16 = painel(GrCusto, QStringLiteral("Panel16"), alTop, 32);
    b_AdicionaCusto = botao(Panel16, QStringLiteral("b_AdicionaCusto"), QStringLiteral("Adiciona"), 4, 4);
    b_ModificaCusto = botao(Panel16, QStringLiteral("b_ModificaCusto"), QStringLiteral("Modifica"), 86, 4);
    b_ExcluiCusto = botao(Panel16, QStringLiteral("b_ExcluiCusto"), QStringLiteral("Exclui"), 168, 4);
    lblValorNota = rotulo(Panel16, QStringLiteral("Valor Nota"), 280, 4, 160);
    lblValorNota->setObjectName(QStringLiteral("lblValorNota"));
    lblDistribuido = rotulo(Panel16, QStringLiteral("Distribuído"), 450, 4, 160);
    lblDistribuido->setObjectName(QStringLiteral("lblDistribuido"));
    lblADistribuir = rotulo(Panel16, QStringLiteral("A Distribuir"), 620, 4, 160);
    lblADistribuir->setObjectName(QStringLiteral("lblADistribuir"));
    view_DistribuicaoCusto = grade(this, GrCusto, QStringLiteral("grd_DistribuicaoCusto"), QStringLiteral("view_DistribuicaoCusto"),
                                   DS_DistribuicaoCusto,
                                   {{"CODIGO_EMPENHO", "Código", 70}, {"DESCRICAO_EMPENHO", "Empenho", 220},
                                    {"CONTA", "Conta", 100}, {"DESCRICAO_CONTA_CONTABIL", "Descrição Conta", 200},
                                    {"DESCRICAO_OBJETO_CUSTO", "Objeto de Custo", 200}, {"VALOR", "Valor", 100}},
                                   &grd_DistribuicaoCusto);
    view_DistribuicaoCustoDESCRICAO_EMPENHO = view_DistribuicaoCusto->GetColumnByFieldName(QStringLiteral("DESCRICAO_EMPENHO"));
    view_DistribuicaoCustoCONTA = view_DistribuicaoCusto->GetColumnByFieldName(QStringLiteral("CONTA"));
    view_DistribuicaoCustoDESCRICAO_CONTA_CONTABIL = view_DistribuicaoCusto->GetColumnByFieldName(QStringLiteral("DESCRICAO_CONTA_CONTABIL"));
    PopupMenuCusto = new TPopupMenu(this, QStringLiteral("PopupMenuCusto"));
    AdicionaCusto1 = PopupMenuCusto->Add(QStringLiteral("AdicionaCusto1"), QStringLiteral("Adiciona"));
    ModificaCusto1 = PopupMenuCusto->Add(QStringLiteral("ModificaCusto1"), QStringLiteral("Modifica"));
    ExcluiCusto1 = PopupMenuCusto->Add(QStringLiteral("ExcluiCusto1"), QStringLiteral("Exclui"));
    grd_DistribuicaoCusto->SetPopupMenu(PopupMenuCusto);
    pgcTitulos = criaControle<TPageControl>(TabSheetCusto, QStringLiteral("pgcTitulos"));
    pgcTitulos->SetAlign(alClient);
    tbsTituloPagar = aba(pgcTitulos, QStringLiteral("tbsTituloPagar"), txt::TitulosPagar);
    tbsTituloReceber = aba(pgcTitulos, QStringLiteral("tbsTituloReceber"), QStringLiteral(" Título a Receber Compensados "));
    view_Titulo_Compensacao = grade(this, tbsTituloReceber, QStringLiteral("grd_Titulo_Compensacao"), QStringLiteral("view_Titulo_Compensacao"),
                                    DS_Titulo_Compensacao,
                                    {{"NUMERO_TITULO", "Título", 100}, {"DATA_VENCIMENTO", "Vencimento", 100},
                                     {"VALOR_TITULO", "Valor", 100}, {"VALOR_COMPENSADO", "Compensado", 100}},
                                    &grd_Titulo_Compensacao);
    GrTitulo = caixa(TabSheetCusto, QStringLiteral("GrTitulo"), QStringLiteral(" Titulos a Pagar "));
    GrTitulo->SetAlign(alClient);
    PanelTitulos = painel(GrTitulo, QStringLiteral("PanelTitulos"), alTop, 32);
    b_add_vencimento = botao(PanelTitulos, QStringLiteral("b_add_vencimento"), QStringLiteral("Adiciona"), 4, 4);
    b_modifica_vencimento = botao(PanelTitulos, QStringLiteral("b_modifica_vencimento"), QStringLiteral("Modifica"), 86, 4);
    b_exclui_vencimento = botao(PanelTitulos, QStringLiteral("b_exclui_vencimento"), QStringLiteral("Exclui"), 168, 4);
    view_Titulo_Pagar = grade(this, GrTitulo, QStringLiteral("grd_Titulo_Pagar"), QStringLiteral("view_Titulo_Pagar"), DS_Titulo_Pagar,
                              {{"NUMERO_TITULO", "Título", 110}, {"DATA_EMISSAO", "Emissão", 100},
                               {"DATA_VENCIMENTO", "Vencimento", 100}, {"VALOR_TITULO", "Valor", 110}, {"SITUACAO", "Situação", 70}},
                              &grd_Titulo_Pagar);
    PopupMenuTitulos = new TPopupMenu(this, QStringLiteral("PopupMenuTitulos"));
    AdicionaTitulo1 = PopupMenuTitulos->Add(QStringLiteral("AdicionaTitulo1"), QStringLiteral("Adiciona"));
    ModificaTitulo1 = PopupMenuTitulos->Add(QStringLiteral("ModificaTitulo1"), QStringLiteral("Modifica"));
    ExcluiTitulo1 = PopupMenuTitulos->Add(QStringLiteral("ExcluiTitulo1"), QStringLiteral("Exclui"));
    grd_Titulo_Pagar->SetPopupMenu(PopupMenuTitulos);

    TabSheetEquipamento = aba(PageControl1, QStringLiteral("TabSheetEquipamento"), QStringLiteral("Histórico do Bem"));
    PanelEquipamento = painel(TabSheetEquipamento, QStringLiteral("PanelEquipamento"), alTop, 32);
    b_add_historico = botao(PanelEquipamento, QStringLiteral("b_add_historico"), QStringLiteral("Adiciona"), 4, 4);
    b_modifica_historico = botao(PanelEquipamento, QStringLiteral("b_modifica_historico"), QStringLiteral("Modifica"), 86, 4);
    b_exclui_historico = botao(PanelEquipamento, QStringLiteral("b_exclui_historico"), QStringLiteral("Exclui"), 168, 4);
    view_HistoricoEquip = grade(this, TabSheetEquipamento, QStringLiteral("grd_HistoricoEquip"), QStringLiteral("view_HistoricoEquip"),
                                DS_HistoricoEquip,
                                {{"CODIGO_BEM", "Bem", 80}, {"DESCRICAO_BEM", "Descrição", 260}, {"HISTORICO", "Histórico", 400}},
                                &grd_HistoricoEquip);

    TabInvoice = aba(PageControl1, QStringLiteral("TabInvoice"), QStringLiteral("Invoices"));
    PanelInvoice = painel(TabInvoice, QStringLiteral("PanelInvoice"), alTop, 32);
    b_add_invoice = botao(PanelInvoice, QStringLiteral("b_add_invoice"), QStringLiteral("Adiciona"), 4, 4);
    b_exclui_invoice = botao(PanelInvoice, QStringLiteral("b_exclui_invoice"), QStringLiteral("Exclui"), 86, 4);
    b_pesquisa_invoice = botao(PanelInvoice, QStringLiteral("b_pesquisa_invoice"), QStringLiteral("Número Invoice..."), 168, 4, 120);
    view_Invoice = grade(this, TabInvoice, QStringLiteral("grd_Invoice"), QStringLiteral("view_Invoice"), DS_NotaEntradaInvoice,
                         {{"CODIGO_EMPRESA", "Empresa", 60}, {"NUMERO_INVOICE", "Número Invoice", 120},
                          {"ID_ORDEM_VENDA", "Ordem de Venda", 110}, {"DESCRICAO", "Descrição", 260}, {"VALOR", "Valor Despesa", 110}},
                         &grd_Invoice);
    view_Invoice->GetColumnByFieldName(QStringLiteral("VALOR"))->SetFooterSummary(skSum, QStringLiteral("0.00"));

    tsDocumentosRelacionados = aba(PageControl1, QStringLiteral("tsDocumentosRelacionados"), QStringLiteral("Documentos Relacionados"));
    PanelTipoDocumentos = painel(tsDocumentosRelacionados, QStringLiteral("PanelTipoDocumentos"), alTop, 32);
    rotulo(PanelTipoDocumentos, QStringLiteral("Tipo"), 6, 4, 40);
    dbcomboTipo = criaControle<TDBComboBox>(PanelTipoDocumentos, QStringLiteral("dbcomboTipo"));
    dbcomboTipo->SetItems({QStringLiteral("NE"), QStringLiteral("NS"), QStringLiteral("RG"), QStringLiteral("NP"), QStringLiteral("CT")});
    dbcomboTipo->SetDataField(QStringLiteral("TIPO_DOCUMENTOS_RELACIONADOS"));
    dbcomboTipo->SetBounds(48, 4, 70, 24);
    boundHeader_ << dbcomboTipo;
    checkRateioManual = criaControle<TDBCheckBox>(PanelTipoDocumentos, QStringLiteral("checkRateioManual"));
    checkRateioManual->SetCaption(QStringLiteral("Rateio Manual"));
    checkRateioManual->SetDataField(QStringLiteral("RATEIO_MANUAL"));
    checkRateioManual->SetValueChecked(QStringLiteral("1"));
    checkRateioManual->SetValueUnchecked(QStringLiteral("0"));
    checkRateioManual->SetBounds(130, 6, 120, 20);
    boundHeader_ << checkRateioManual;
    Panel22 = painel(tsDocumentosRelacionados, QStringLiteral("Panel22"), alTop, 32);
    b_add_documento = botao(Panel22, QStringLiteral("b_add_documento"), QStringLiteral("Adiciona"), 4, 4);
    b_exclui_documento = botao(Panel22, QStringLiteral("b_exclui_documento"), QStringLiteral("Exclui"), 86, 4);
    b_referenciados = botao(Panel22, QStringLiteral("b_referenciados"), QStringLiteral("Referenciados"), 168, 4, 100);
    view_DocRelacionados = grade(this, tsDocumentosRelacionados, QStringLiteral("grd_DocRelacionados"), QStringLiteral("view_DocRelacionados"),
                                 DS_DocumentosRelacionados,
                                 {{"TIPO", "Tipo", 110}, {"VALOR_RATEIO", "Rateio", 80}, {"ESPECIE", "Espécie", 60}, {"SERIE", "Série", 50},
                                  {"NUMERO_DOCUMENTO", "Documento", 90}, {"DATA_ENTRADA", "Data Entrada", 90},
                                  {"DATA_EMISSAO", "Data Emissão", 90}, {"CLIENTE_FORNECEDOR", "Cliente/Fornecedor", 240},
                                  {"VALOR_TOTAL", "Valor Documento", 110}, {"VALOR_FRETE", "Valor Frete", 90},
                                  {"SEQUENCIAL_ROMANEIO", "Romaneio", 80}},
                                 &grd_DocRelacionados);
    view_DocRelacionadosRateio = view_DocRelacionados->GetColumnByFieldName(QStringLiteral("VALOR_RATEIO"));
    for (const char* c : {"VALOR_RATEIO", "VALOR_TOTAL", "VALOR_FRETE"})
        view_DocRelacionados->GetColumnByFieldName(QString::fromLatin1(c))->SetFooterSummary(skSum, QStringLiteral(" ,0.00;- ,0.00"));

    tabAnexos = aba(PageControl1, QStringLiteral("tabAnexos"), QStringLiteral("Anexos"));
    Panel26 = painel(tabAnexos, QStringLiteral("Panel26"), alTop, 32);
    B_AdicionaAnexos = botao(Panel26, QStringLiteral("B_AdicionaAnexos"), QStringLiteral("Adiciona Anexo"), 4, 4, 110);
    B_ModificaAnexos = botao(Panel26, QStringLiteral("B_ModificaAnexos"), QStringLiteral("Modifica Anexo"), 118, 4, 110);
    B_ExcluiAnexos = botao(Panel26, QStringLiteral("B_ExcluiAnexos"), QStringLiteral("Exclui Anexo"), 232, 4, 110);
    view_Anexos = grade(this, tabAnexos, QStringLiteral("grd_Anexos"), QStringLiteral("view_Anexos"), DS_NotaEntradaAnexos,
                        {{"ORIGEM", "Origem", 160}, {"DESCRICAO", "Descrição", 420}, {"NOME_ARQUIVO", "Arquivo", 260}},
                        &grd_Anexos);

    TabSheetConferencia = aba(PageControl1, QStringLiteral("TabSheetConferencia"), QStringLiteral("Conferência"));
    PanelConferencia = painel(TabSheetConferencia, QStringLiteral("PanelConferencia"), alTop, 32);
    b_baixar = botao(PanelConferencia, QStringLiteral("b_baixar"), QStringLiteral("&Baixar Divergências"), 4, 4, 140);
    b_reabrir = botao(PanelConferencia, QStringLiteral("b_reabrir"), QStringLiteral("&Reabrir Divergências"), 148, 4, 140);
    // On the toolbar: it stays usable while the invoice awaits analysis and every tab is locked.
    b_EnviarAnalise = criaControle<TSpeedButton>(ToolBar1, QStringLiteral("b_EnviarAnalise"));
    b_EnviarAnalise->SetCaption(QStringLiteral("Enviar para Análise"));
    ToolBar1->Place(b_EnviarAnalise);
    b_EnviarAnalise->SetWidth(130);
    ToolBar1->Arrange();
    montaConferencia();

    // Each column stacks its boxes; a hidden box takes no room.
    for (TPanel* c : {coluna1, coluna2, coluna3}) {
        for (TControl* box : c->ControlList())
            box->SetAlign(alTop);
        c->AlignControls();
    }
    // Shown by the bulletin rules for returns only.
    GRB_RegraFinanceira->SetVisible(false);
    AlignControls();

    siLang_F_Nota_Entrada_Detalhe_Novo = framework::CriaTabelaTraducao(this, QStringLiteral("siLang_F_Nota_Entrada_Detalhe_Novo"),
                                                                      tabelaTraducao());
    OnCreate = [this](QObject* s) { FormCreate(s); };
    montaCabecalho();
    OnShow = [this](QObject* s) { FormShow(s); };
    OnClose = [this](QObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](QObject* s) { FormDestroy(s); };
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    EnviaWebHookReclassificacao = [this](bool exclusao) { enviaWebHookReclassificacao(exclusao); };
    configuraFechamento();

    configuraItensTributacao();
    configuraAnexos();
    configuraBoletins();
    configuraTitulosPagar();
    configuraCusto();
    configuraHistoricoEquipamento();
    configuraContrato();
    configuraOrdens();
    configuraDocumentos();
    configuraAbas();
    criaConsultaSefaz();
    SetDS_Nota_Entrada(notaEntrada);
}

void TF_Nota_Entrada_Detalhe_Novo::FormCreate(QObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
    framework::AplicaTraducao(this, siLang_F_Nota_Entrada_Detalhe_Novo, tabelaTraducao());
    LblResultadoSefaz->SetCaption(QString());
    F_Nota_Entrada_Frete_Novo = CreateForm<TF_Nota_Entrada_Frete_Novo>(nullptr);
    F_Nota_Entrada_Detalhe_Ordem_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Ordem_Novo>(nullptr);
    F_Nota_Entrada_Detalhe_Item_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Item_Novo>(nullptr);
    F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo>(nullptr);
    F_Consulta_Divergencia_Detalhe_Novo = CreateForm<TF_Consulta_Divergencia_Detalhe_Novo>(nullptr);
    F_Nota_Entrada_Detalhe_Custo_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Custo_Novo>(nullptr);
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo>(nullptr);
    F_Nota_Entrada_Detalhe_Tributacao_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Tributacao_Novo>(nullptr);
    F_Nota_Entrada_Detalhe_Documentos_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Documentos_Novo>(nullptr);
    F_Nota_Entrada_Detalhe_Documentos_Novo->Nota = this;
    F_Nota_Entrada_Detalhe_Anexos_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Anexos_Novo>(nullptr);
    codigo_fornecedor_pesquisa_lupa = 0;
}

} // namespace korvel::invoices
