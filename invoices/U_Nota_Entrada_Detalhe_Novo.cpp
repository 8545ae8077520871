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
#include "payables/nota_de_origem.h"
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
using framework::HabilitaControles;

bool vNotaImportacaoXML = false;
TF_Nota_Entrada_Detalhe_Novo* F_Nota_Entrada_Detalhe_Novo = nullptr;
namespace txt = detalhe_txt;

namespace {
namespace nota_entrada_detalhe_novo_local {

const QString kChave = QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");

bool emEdicao(TDataSet* ds) { return ds->State() == dsEdit || ds->State() == dsInsert; }

void setaCor(TControl* c, bool editavel) { c->SetColor(editavel ? clWindow() : clMenu()); }

void habilitaEdicao(TCustomEdit* e, bool on)
{
    e->SetEnabled(on);
    e->SetReadOnly(!on);
}

} // namespace nota_entrada_detalhe_novo_local
} // namespace

void TF_Nota_Entrada_Detalhe_Novo::registraNotaDeOrigem()
{
    // A payable title opened from the open invoice reads the invoice's row and what its form is doing.
    payables::RegistraNotaDeOrigem([]() -> std::optional<payables::NotaDeOrigem> {
        if (!F_Nota_Entrada_Detalhe_Novo)
            return std::nullopt;
        return payables::NotaDeOrigem{F_Nota_Entrada_Detalhe_Novo->MainTable, F_Nota_Entrada_Detalhe_Novo->flag,
                                      F_Nota_Entrada_Detalhe_Novo->InsereDataVencimentoTitulo};
    });
}


TF_Nota_Entrada_Detalhe_Novo::~TF_Nota_Entrada_Detalhe_Novo()
{
    if (F_Nota_Entrada_Detalhe_Novo == this)
        F_Nota_Entrada_Detalhe_Novo = nullptr;
}

void TF_Nota_Entrada_Detalhe_Novo::SetDS_Nota_Entrada(TDataSource* source)
{
    dsNotaEntrada_ = source;
    for (TControl* c : boundHeader_)
        if (auto* b = dynamic_cast<TDBControlBinding*>(c))
            b->SetDataSource(source);
}

void TF_Nota_Entrada_Detalhe_Novo::FormDestroy(QObject*)
{
    auto libera = [](auto*& f) {
        if (f) {
            f->Free();
            f = nullptr;
        }
    };
    libera(F_Nota_Entrada_Frete_Novo);
    libera(F_Nota_Entrada_Detalhe_Ordem_Novo);
    libera(F_Nota_Entrada_Detalhe_Item_Novo);
    libera(F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo);
    libera(F_Consulta_Divergencia_Detalhe_Novo);
    libera(F_Nota_Entrada_Detalhe_Custo_Novo);
    libera(F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo);
    libera(F_Nota_Entrada_Detalhe_Tributacao_Novo);
    libera(F_Nota_Entrada_Detalhe_Documentos_Novo);
    libera(F_Nota_Entrada_Detalhe_Anexos_Novo);
}

namespace {
namespace nota_entrada_detalhe_novo_local {

Variant configuracao(const char* chave)
{
    Variant v;
    U_Rotinas_BD::BuscaConfiguracao(QString::fromLatin1(chave), v);
    return v;
}

int comoInteiro(const Variant& v) { return v.IsNull() ? 0 : int(v.AsInteger()); }

} // namespace nota_entrada_detalhe_novo_local
} // namespace

TF_Nota_Entrada_Novo* TF_Nota_Entrada_Detalhe_Novo::lista() const
{
    // The list that owns this form; the module's list when it was created elsewhere.
    if (auto* dono = dynamic_cast<TF_Nota_Entrada_Novo*>(parent()))
        return dono;
    return F_Nota_Entrada_Novo;
}

void TF_Nota_Entrada_Detalhe_Novo::reabre(TQuery* q)
{
    q->Close();
    if (TParam* p = q->Params().FindParam(nota_entrada_detalhe_novo_local::kChave))
        p->SetValue(MainTable->FieldByName(nota_entrada_detalhe_novo_local::kChave)->Value());
    q->Open();
}

void TF_Nota_Entrada_Detalhe_Novo::assumeNota(bool sempre)
{
    const bool inserindo = MainTable->State() == dsInsert;
    const Variant chave = inserindo ? Variant() : MainTable->FieldByName(nota_entrada_detalhe_novo_local::kChave)->Value();
    if (!sempre && !inserindo && !notaAssumida_.IsNull() && notaAssumida_ == chave)
        return;
    notaAssumida_ = chave;
    // What the header rules compare with is what the invoice holds: nothing has changed yet.
    v_codigo_modelo_documento_old = inserindo ? QString() : MainTable->FieldByName(QStringLiteral("CODIGO_MODELO_DOCUMENTO"))->AsString();
    v_sequencial_categoria_entrada_old = inserindo ? 0 : MainTable->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->AsFloat();
    v_codigo_cliente_old = MainTable->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->AsFloat();
    v_codigo_fornecedor_old = MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->AsFloat();
    vCGCFornecedorold = MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->AsString();
    // The tax combo is filled from this invoice's own lines when its tab or the show loads them.
    Edit1->SetItems({});
    Edit1->SetText(QString());
    Label32->SetCaption(QString());
}

void TF_Nota_Entrada_Detalhe_Novo::DefineEncontrouDivergencia(bool encontrou)
{
    encontrouDivergencia = encontrou;
    notaEncontrouDivergencia_ = MainTable ? MainTable->FieldByName(nota_entrada_detalhe_novo_local::kChave)->Value() : Variant();
}

bool TF_Nota_Entrada_Detalhe_Novo::consultaChaveSefazAtiva()
{
    if (MainTable->FieldByName(QStringLiteral("CODIGO_MODELO_DOCUMENTO"))->AsString() != QLatin1String("55"))
        return false;
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT /*PRG #1754*/ nvl(consulta_chave_acesso_sefaz,0) CONSULTA FROM KORVEL_MAT.NOTA_ENTRADA_PARAMETROS"));
    q.SQL().Add(QStringLiteral(" WHERE codigo_empresa = :codigo_empresa"));
    q.ParamByName(QStringLiteral("codigo_empresa"))->SetValue(MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    q.Open();
    return !q.IsEmpty() && q.FieldByName(QStringLiteral("CONSULTA"))->AsFloat() > 0;
}

void TF_Nota_Entrada_Detalhe_Novo::buscaRessarcimentoAutomatico(QString& resultado)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT /*PRG #1754*/ NVL(RESSARCIMENTO_AUTOMATICO,'N')RESSARCIMENTO_AUTOMATICO FROM KORVEL_MAT.PARAMETRO_MATERIAIS"));
    q.SQL().Add(QStringLiteral(" WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    q.ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    q.Open();
    resultado = q.IsEmpty() ? QStringLiteral("N") : q.FieldByName(QStringLiteral("RESSARCIMENTO_AUTOMATICO"))->AsString();
}

bool TF_Nota_Entrada_Detalhe_Novo::verificaBOPedidoCartao(double sequencialNotaEntrada)
{
    TQuery q;
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("select /*PRG #1754*/ 1 bo_pedido_venda_cartao from KORVEL_VEN.boletim_ocorrencia_dev b, KORVEL_VEN.pedido p, KORVEL_FIN.especie_cobranca ec"));
    q.SQL().Add(QStringLiteral(" where p.sequencial_pedido = b.sequencial_pedido"));
    q.SQL().Add(QStringLiteral("   and ec.id_especie_cobranca = p.id_especie_cobranca"));
    q.SQL().Add(QStringLiteral("   and ec.tipo = 'CT'"));
    q.SQL().Add(QStringLiteral("   and b.sequencial_nota_entrada = :sequencial_nota_entrada"));
    q.ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(Variant(sequencialNotaEntrada));
    q.Open();
    return !q.IsEmpty();
}

void TF_Nota_Entrada_Detalhe_Novo::validaRegraFinanceira()
{
    if (Q_BO->Active() && !Q_BO->IsEmpty() && GRB_RegraFinanceira->Visible() && cxDB_RegraFinanceira->ItemIndex() < 0) {
        MessageDlg(txt::RegraFinanceira, mtWarning, {mbOK});
        Abort();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::exibePlacaVeiculo(bool exibe)
{
    lblPlacaVeiculo->SetVisible(exibe);
    edtPlacaVeiculo->SetVisible(exibe);
    edtUFPlaca->SetVisible(exibe);
}

void TF_Nota_Entrada_Detalhe_Novo::exibePageControlInferior()
{
    pnlPageControl2->SetVisible(tbsTransporte->TabVisible() || tbsContabil->TabVisible() || tbsEnergia->TabVisible());
}

void TF_Nota_Entrada_Detalhe_Novo::exibeConsultaSefaz()
{
    LblResultadoSefaz->SetVisible(false);
    LblResultadoSefaz->SetCaption(QString());
    TimerSefaz->SetEnabled(false);
    if (consultaChaveSefazAtiva() && DBEdit_ChaveAcessoNFe->Enabled() && !DBEdit_ChaveAcessoNFe->ReadOnly() && auxT == 0
        && MainTable->FieldByName(QStringLiteral("IMPORTADA"))->AsInteger() == 0) {
        PnConsultaChaveAcesso->SetVisible(true);
        TimerSefaz->SetEnabled(true);
    } else {
        PnConsultaChaveAcesso->SetVisible(false);
    }
}

void TF_Nota_Entrada_Detalhe_Novo::habilitaDesabilitaCampos()
{
    if (!Q_Item_Entrada->Active())
        reabre(Q_Item_Entrada);
    if (!Q_Titulo_Pagar->Active())
        reabre(Q_Titulo_Pagar);
    const bool travado = !Q_Item_Entrada->IsEmpty() || !Q_Titulo_Pagar->IsEmpty();
    for (TDBEdit* e : {edtDocumento, edtNumeroComplemento, DBEdit1, DBEdtCNPJPessoa, DBEdit31, edtEspecie, DBEdit3})
        nota_entrada_detalhe_novo_local::habilitaEdicao(e, !travado);
    nota_entrada_detalhe_novo_local::habilitaEdicao(edtNotaEntrada, !travado && DBEdit28->Enabled());
    nota_entrada_detalhe_novo_local::habilitaEdicao(DBDateEdit1, !travado);
    nota_entrada_detalhe_novo_local::habilitaEdicao(dbDataEmissao, !travado);
}

void TF_Nota_Entrada_Detalhe_Novo::liberaTela(bool value)
{
    pnTopoEsquerdo->SetEnabled(value);
    B_Grava->SetEnabled(value);
    b_conferir_nota->SetEnabled(value);
    btnProtocolo->SetEnabled(value);
    for (TTabSheet* t : findChildren<TTabSheet*>())
        if (t != TabSheetConferencia && t != tbsDivergenciaCompra && t != TabSheetItens)
            t->SetEnabled(value);
    for (TGroupBox* g : findChildren<TGroupBox*>())
        g->SetEnabled(value);
    b_EnviarAnalise->SetEnabled(true);
}

void TF_Nota_Entrada_Detalhe_Novo::defineAcaoConferir(bool fechar)
{
    acaoFechar_ = fechar;
    acaoFecharNota_ = MainTable && MainTable->Active() ? MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value() : Variant();
    b_conferir_nota->SetCaption(fechar ? txt::FecharNota : txt::ReabrirNota);
    FecharNota1->SetCaption(fechar ? txt::MenuFecharNota : txt::MenuReabrirNota);
}

void TF_Nota_Entrada_Detalhe_Novo::ativaDesativaTela(bool status)
{
    const QString situacao = MainTable->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    // 1. The close/reopen caption.
    defineAcaoConferir(status || situacao == QLatin1String("O"));
    // 2. The editable areas.
    for (TControl* c : std::initializer_list<TControl*>{
             Panel1, Panel7, GroupBox2, cbCampoPesq, grd_ItensEntrada, Panel8, grd_Tributacao, Panel13, grd_OutrosImpostos,
             Panel12, b_del_tributacao, Edit1, grd_FreteNota, panelFrete, pnDistribuicaoFinanceiraTopo, Panel16,
             grd_DistribuicaoCusto, grd_Titulo_Pagar, pgcTitulos, Panel35, Panel3})
        HabilitaControles(c, status);
    // Combos and grids outside a container follow the area too.
    Edit1->SetEnabled(status);
    cbCampoPesq->SetEnabled(status);
    // 3. A fixed-asset ICMS credit locks the payable titles.
    if (status && v_credito_icms_ativo_permanente == 1) {
        for (TSpeedButton* b : {b_add_vencimento, b_modifica_vencimento, b_exclui_vencimento})
            b->SetEnabled(false);
        for (TMenuItem* m : {AdicionaTitulo1, ModificaTitulo1, ExcluiTitulo1})
            m->SetEnabled(false);
    }
    // Category and currency are chosen only while a new invoice is entered: the header's
    // enabling must not give their search buttons back on a changed one.
    if (MainTable->State() != dsInsert) {
        b_categoria->SetEnabled(false);
        b_moeda->SetEnabled(false);
    }
    // 4.
    for (TControl* c : std::initializer_list<TControl*>{TabSheetConferencia, TabSheetEquipamento, TabInvoice, Panel26})
        HabilitaControles(c, status);
    // 5. Related documents typed by hand only where the category allows it.
    if (situacao != QLatin1String("F")) {
        QString permite;
        const Variant categoria = MainTable->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->Value();
        if (!categoria.IsNull()) {
            Variant r;
            U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.Categoria_Nota_Entrada"), QStringLiteral("PERMITIR_DIGITACAO_MANUAL"),
                                          QStringLiteral("Sequencial_Categoria_Entrada"), r, categoria);
            permite = r.IsNull() ? QString() : r.AsString();
        }
        tsDocumentosRelacionados->SetEnabled(permite == QLatin1String("1"));
    }
    // 6.
    pnTopoEsquerdo->SetEnabled(status);
    HabilitaControles(Panel22, status);
    // 7. The change dialogs still show a row of a locked invoice, without saving it.
    if (!status) {
        b_modifica_item->SetEnabled(true);
        b_ModificaCusto->SetEnabled(true);
        b_modifica_vencimento->SetEnabled(v_credito_icms_ativo_permanente == 0);
    }
    // 8. Divergence and protocol buttons (the close button keeps what the show or the analysis
    // lock gave it).
    b_baixar->SetEnabled(situacao == QLatin1String("V") && !b_reabrir->Enabled());
    BaixarDivergencias1->SetEnabled(situacao == QLatin1String("V"));
    ReabrirDivergencias1->SetEnabled(false);
    btnProtocolo->SetEnabled(situacao == QLatin1String("F"));
    Protocolo1->SetEnabled(situacao == QLatin1String("F"));
    // 9. Expense contract.
    const bool aberta = situacao == QLatin1String("A") || situacao == QLatin1String("D");
    for (TControl* c : std::initializer_list<TControl*>{edtContrato, btnContrato, edtParcela, btnParcela, edtDataVencimento})
        c->SetEnabled(aberta);
    // 10. Generated other taxes are changed only by a new generation.
    if (Q_Outra_Tributacao->Active() && !Q_Outra_Tributacao->IsEmpty()) {
        const bool manual = Q_Outra_Tributacao->FieldByName(QStringLiteral("ORIGEM"))->AsString() != QLatin1String("A");
        b_modifica_tributacao->SetEnabled(manual);
        if (!manual)
            b_del_tributacao->SetEnabled(false);
    }
    // 11. Imported invoices keep what the document said.
    const bool importada = MainTable->FieldByName(QStringLiteral("IMPORTADA"))->AsInteger() == 1;
    if (!importada || MainTable->State() == dsInsert) {
        b_add_ordem->SetEnabled(aberta);
    } else {
        for (TControl* c : std::initializer_list<TControl*>{panel_propriedade, Panel25, PnlTransporte, PnlOBjCustoEmpenho, PnlPeso,
                                                             pnlNotaEnergiaEletrica, PnRecepcao, PnlContaCorrente, PnlQuantVol})
            HabilitaControles(c, false);
        b_add_item->SetEnabled(false);
        const QString primeira = situacao.left(1);
        if (primeira != QLatin1String("C") && primeira != QLatin1String("F") && primeira != QLatin1String("O")
            && primeira != QLatin1String("R"))
            nota_entrada_detalhe_novo_local::habilitaEdicao(DBEdit27, true);
        b_add_ordem->SetEnabled(false);
        if (b_add_ordem->OnClick)
            acoesOrdem_[0] = b_add_ordem->OnClick;
        if (b_exclui_ordem->OnClick)
            acoesOrdem_[1] = b_exclui_ordem->OnClick;
        if (btnAdicionaOc->OnClick)
            acoesOrdem_[2] = btnAdicionaOc->OnClick;
        if (btnExcluiOc->OnClick)
            acoesOrdem_[3] = btnExcluiOc->OnClick;
        b_add_ordem->OnClick = nullptr;
        b_exclui_ordem->OnClick = nullptr;
        btnAdicionaOc->OnClick = nullptr;
        btnExcluiOc->OnClick = nullptr;
        groupOrdemCompraAnimais->SetEnabled(true);
    }
    // 12. The order buttons follow their boxes and get their actions back with them.
    btnAdicionaOc->SetEnabled(groupOrdemCompraAnimais->Enabled());
    btnExcluiOc->SetEnabled(groupOrdemCompraAnimais->Enabled());
    if (GroupBox1->Enabled()) {
        if (acoesOrdem_[0])
            b_add_ordem->OnClick = acoesOrdem_[0];
        if (acoesOrdem_[1])
            b_exclui_ordem->OnClick = acoesOrdem_[1];
    }
    if (groupOrdemCompraAnimais->Enabled()) {
        if (acoesOrdem_[2])
            btnAdicionaOc->OnClick = acoesOrdem_[2];
        if (acoesOrdem_[3])
            btnExcluiOc->OnClick = acoesOrdem_[3];
    }
    // 13. A card-charged order's bulletin fixes the financial rule.
    if (GRB_RegraFinanceira->Visible())
        cxDB_RegraFinanceira->SetEnabled(!verificaBOPedidoCartao(MainTable->FieldByName(nota_entrada_detalhe_novo_local::kChave)->AsFloat()));
}

void TF_Nota_Entrada_Detalhe_Novo::FormShow(QObject* Sender)
{
    const bool inserindo = MainTable->State() == dsInsert;
    // A verdict of the divergence verification belongs to the invoice it ran on: a divergence
    // found on one invoice says nothing about the next one shown.
    // A verdict set without naming its invoice belongs to the invoice the form last worked on.
    const Variant chave = MainTable->FieldByName(nota_entrada_detalhe_novo_local::kChave)->Value();
    const Variant notaDoVeredito = notaEncontrouDivergencia_.IsNull() ? ultimaNota_ : notaEncontrouDivergencia_;
    if (inserindo || !(chave == notaDoVeredito))
        encontrouDivergencia = false;
    notaEncontrouDivergencia_ = Variant();
    ultimaNota_ = inserindo ? Variant() : chave;
    assumeNota(true);

    exibeInicio(Sender, inserindo, chave);
    const QString situacao = exibeCabecalho(inserindo);
    exibeParametros();
    exibeEstado(situacao);
}

// Steps 1 to 10 of the show: the variables of the invoice, the tax grids and their totals.
void TF_Nota_Entrada_Detalhe_Novo::exibeInicio(QObject* Sender, bool inserindo, const Variant& chave)
{
    // 1.
    V_Carrega_CPF_CNPJ = false;
    setWindowState(windowState() | Qt::WindowMaximized);
    v_credito_icms_ativo_permanente = 0;
    nao_gravou_detalhe = false;
    v_larguracoluna = 193;
    OnCommit = [this](bool exclusao) { detalhe::executaPasso(EnviaWebHookReclassificacao, exclusao); };
    utiliza_registroc100 = 0;
    vObrigatorioTituloPagar = 0;
    vRealizaApontamentoRetornoNotaRemessa = 0;
    FirstTabField = DBEdit1;
    vCGCFornecedorold = MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->AsString();
    pnlPageControl2->SetHeight(95);
    // 2.
    TF_DetailGrid2::FormShow(Sender);
    // 3.
    quebraPeso = 0;
    utilizaQuantidadeCaixa = 0;
    vNFE_Produtor_Rural = 0;
    vNF_Frete = 0;
    auxT = inserindo ? 0 : 1;
    v_codigo_cliente_old = MainTable->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->AsFloat();
    v_codigo_fornecedor_old = MainTable->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->AsFloat();
    // 4.
    GERAR_ITEM_ENTRADA = quint8(nota_entrada_detalhe_novo_local::comoInteiro(nota_entrada_detalhe_novo_local::configuracao("GERAR_ITEM_ENTRADA")));
    // 5.
    Q_Parametros->Close();
    Q_Parametros->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    Q_Parametros->Open();
    // 6.
    reabre(Q_NotaEntradaAnexos);
    reabre(Q_Ordem_Compra_Entregue);
    reabre(Q_Titulo_Pagar);
    vSelecao = true;
    try {
        reabre(Q_Item_Entrada);
    } catch (...) {
        vSelecao = false;
        throw;
    }
    vSelecao = false;
    reabre(Q_Frete_Nota);
    Q_Grid_Tributacao->Close();
    Q_Grid_Tributacao->ParamByName(nota_entrada_detalhe_novo_local::kChave)->SetValue(chave);
    Q_Grid_Tributacao->ParamByName(QStringLiteral("FRETE"))->SetValue(MainTable->FieldByName(QStringLiteral("EH_FRETE"))->Value());
    Q_Grid_Tributacao->Open();
    qryTipoLigacao->Close();
    qryTipoLigacao->Open();
    qryGrupoTensao->Close();
    qryGrupoTensao->Open();
    // 7.
    configuraAbaEnergia();
    // 8.
    Q_Grid_Tributacao->FieldByName(QStringLiteral("base_calculo"))->SetDisplayFormat(QStringLiteral("#,###,###,##0.00"));
    Q_Grid_Tributacao->FieldByName(QStringLiteral("IMPOSTO_CREDITADO"))->SetDisplayFormat(QStringLiteral("#,###,###,##0.00"));
    Q_Grid_Tributacao->FieldByName(QStringLiteral("ALIQUOTA"))->SetDisplayFormat(QStringLiteral("#,###,###,##0.0000"));
    if (!Q_Grid_Tributacao->IsEmpty())
        Edit1->SetText(Q_Grid_Tributacao->FieldByName(QStringLiteral("codigo_natureza_operacao"))->AsString());
    // 9.
    {
        Variant pais;
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.pais, KORVEL_FIS.empresa"), QStringLiteral("pais.codigo_pais"),
                                      QStringLiteral("empresa.codigo_empresa"), pais,
                                      MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value(),
                                      QStringLiteral("pais.id_pais = empresa.id_pais"));
        Q_Outra_Tributacao->Close();
        Q_Outra_Tributacao->ParamByName(nota_entrada_detalhe_novo_local::kChave)->SetValue(chave);
        Q_Outra_Tributacao->ParamByName(QStringLiteral("codigo_pais"))->SetValue(pais);
        Q_Outra_Tributacao->ParamByName(QStringLiteral("frete"))->SetValue(MainTable->FieldByName(QStringLiteral("EH_FRETE"))->Value());
        Q_Outra_Tributacao->Open();
    }
    // 10.
    reabre(Q_DistribuicaoCusto);
    reabre(q_DocumentosRelacionados);
    Q_TipoDocRelacionados->Close();
    Q_TipoDocRelacionados->Open();
    if (!q_DocumentosRelacionados->IsEmpty()) {
        dbcomboTipo->SetEnabled(false);
        checkRateioManual->SetEnabled(false);
    } else {
        const bool ne = dbcomboTipo->Text() == QLatin1String("NE");
        checkRateioManual->SetVisible(ne);
        checkRateioManual->SetEnabled(ne);
    }
    view_DocRelacionadosRateio->SetVisible(MainTable->FieldByName(QStringLiteral("RATEIO_MANUAL"))->AsInteger() != 0);
}

// Steps 11 to 24: the header's controls by the invoice's situation; the situation as it was read.
QString TF_Nota_Entrada_Detalhe_Novo::exibeCabecalho(bool inserindo)
{
    TField* situacaoField = MainTable->FieldByName(QStringLiteral("SITUACAO"));
    // 11.
    const QString situacao = situacaoField->AsString();
    HabilitaControles(tsDocumentosRelacionados, situacao != QLatin1String("F") && situacao != QLatin1String("C"));
    // 12.
    {
        const bool gerada = !Q_DistribuicaoCusto->IsEmpty()
                            && Q_DistribuicaoCusto->FieldByName(QStringLiteral("ORIGEM"))->AsString() == QLatin1String("A");
        b_ExcluiCusto->SetEnabled(!gerada);
        ExcluiCusto1->SetEnabled(!gerada);
    }
    // 13.
    reabre(Q_Total_Custo);
    reabre(Q_NotaEntradaInvoice);
    // 14.
    if (!Edit1->Text().isEmpty() && MainTable->State() == dsEdit) {
        if (Edit1->CanFocus()) {
            if (Edit1->OnExit)
                Edit1->OnExit(Edit1);
        } else {
            Label32->SetCaption(QString());
        }
    } else {
        Label32->SetCaption(QString());
    }
    // 15.
    PageControl1->SetActivePage(TabSheetItens);
    pgcConferencia->SetActivePageIndex(0);
    // 16.
    const bool complemento = nota_entrada_detalhe_novo_local::comoInteiro(nota_entrada_detalhe_novo_local::configuracao("VISUALIZA_NUMERO_COMPLEMENTO")) == 1;
    edtNumeroComplemento->SetVisible(complemento);
    lblA->SetVisible(complemento);
    // 17.
    if (nota_entrada_detalhe_novo_local::comoInteiro(nota_entrada_detalhe_novo_local::configuracao("Documento_Nota_Entrada")) != 1) {
        edtDocumento->SetVisible(false);
        lblA->SetVisible(false);
        edtNumeroComplemento->SetLeft(240);
        edtDocumento->SetLeft(316);
        setTabOrder(edtNotaEntrada, edtNumeroComplemento);
        setTabOrder(edtNumeroComplemento, edtDocumento);
    } else {
        edtDocumento->SetVisible(true);
        edtDocumento->SetLeft(240);
        edtNumeroComplemento->SetLeft(316);
        setTabOrder(edtNotaEntrada, edtDocumento);
        setTabOrder(edtDocumento, edtNumeroComplemento);
        lblA->SetVisible(edtNumeroComplemento->Visible());
    }
    // 18.
    tbsContabil->SetTabVisible(nota_entrada_detalhe_novo_local::comoInteiro(nota_entrada_detalhe_novo_local::configuracao("Utiliza_Objeto_Custo_Entrada")) == 1);
    // 19.
    {
        const bool recebida = MainTable->FieldByName(QStringLiteral("ORIGEM"))->AsString() == QLatin1String("R");
        HabilitaTitulos(!recebida && v_credito_icms_ativo_permanente == 0);
        GroupBox1->SetEnabled(!recebida);
        b_add_item->SetEnabled(!recebida);
        b_exclui_item->SetEnabled(!recebida);
    }
    // 20. The category exit, with the form as sender. A saved invoice shown is its category and
    // model as they stand: opening it must not put the category's transport defaults over it.
    if (!inserindo) {
        v_codigo_modelo_documento_old = MainTable->FieldByName(QStringLiteral("CODIGO_MODELO_DOCUMENTO"))->AsString();
        v_sequencial_categoria_entrada_old = MainTable->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->AsFloat();
    }
    if (DBEdit28->OnExit)
        DBEdit28->OnExit(this);
    // 21. Category and currency are chosen only for a new invoice.
    {
        for (TControl* c : std::initializer_list<TControl*>{DBEdit28, b_categoria, DBEdit31, b_moeda})
            c->SetEnabled(inserindo);
        DBEdit28->SetReadOnly(!inserindo);
        DBEdit31->SetReadOnly(!inserindo);
        nota_entrada_detalhe_novo_local::setaCor(DBEdit28, inserindo);
        nota_entrada_detalhe_novo_local::setaCor(DBEdit31, inserindo);
        bool focou = false;
        auto foca = [&](TControl* c) {
            if (!focou && c->CanFocus()) {
                c->SetFocus();
                focou = true;
            }
        };
        if (inserindo) {
            for (TControl* c : std::initializer_list<TControl*>{DBEdit28, DBEdtCNPJPessoa, edtNotaEntrada, edtDocumento,
                                                                 edtNumeroComplemento, dbNFOrigem, dbSerieOrigem})
                foca(c);
        } else {
            foca(edtNotaEntrada);
            if (!focou)
                PageControl1->SetActivePage(TabSheetItens);
        }
    }
    // 22.
    b_baixar->SetEnabled(situacao == QLatin1String("V") && !b_reabrir->Enabled());
    BaixarDivergencias1->SetEnabled(situacao == QLatin1String("V"));
    ReabrirDivergencias1->SetEnabled(false);
    b_conferir_nota->SetEnabled(situacao != QLatin1String("C") && situacao != QLatin1String("R"));
    btnProtocolo->SetEnabled(situacao == QLatin1String("F"));
    Protocolo1->SetEnabled(situacao == QLatin1String("F"));
    // 23.
    if (MainTable->State() == dsEdit)
        numero_antigo = MainTable->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsFloat();
    // 24.
    {
        const Variant dataCusto = nota_entrada_detalhe_novo_local::configuracao("Data_Sistema_Custo_NE");
        if (inserindo) {
            GrCusto->SetVisible(!dataCusto.IsNull());
            if (!dataCusto.IsNull()) {
                grd_Titulo_Pagar->SetEnabled(true);
                for (TSpeedButton* b : {b_add_vencimento, b_modifica_vencimento, b_exclui_vencimento})
                    b->SetEnabled(false);
                for (TMenuItem* m : {AdicionaTitulo1, ModificaTitulo1, ExcluiTitulo1})
                    m->SetEnabled(false);
            }
        } else {
            TField* entrada = MainTable->FieldByName(QStringLiteral("DATA_ENTRADA"));
            GrCusto->SetVisible(!dataCusto.IsNull() && !entrada->IsNull() && entrada->AsDateTime() >= dataCusto.AsDateTime());
        }
    }
    return situacao;
}

// Steps 25 to 31: the company's parameters and the category's flags.
void TF_Nota_Entrada_Detalhe_Novo::exibeParametros()
{
    // 25.
    plano_contas_unificado = nota_entrada_detalhe_novo_local::comoInteiro(nota_entrada_detalhe_novo_local::configuracao("plano_contas_unificado"));
    if (plano_contas_unificado == 1) {
        pnDistribuicaoFinanceiraTopo->SetVisible(!TabSheetItens->TabVisible());
        L_Empenho->SetCaption(txt::ContaContabil);
        view_DistribuicaoCustoDESCRICAO_EMPENHO->SetCaption(txt::ContaContabil);
        view_DistribuicaoCustoCONTA->SetVisible(false);
        view_DistribuicaoCustoDESCRICAO_CONTA_CONTABIL->SetVisible(false);
    } else {
        pnDistribuicaoFinanceiraTopo->SetVisible(false);
        L_Empenho->SetCaption(txt::Empenho);
        view_DistribuicaoCustoDESCRICAO_EMPENHO->SetCaption(txt::Empenho);
        view_DistribuicaoCustoCONTA->SetVisible(true);
        view_DistribuicaoCustoDESCRICAO_CONTA_CONTABIL->SetVisible(true);
    }
    // 26.
    if (MainTable->State() == dsEdit && plano_contas_unificado == 1)
        detalhe::executaPasso(verifica_conta_contabil, MainTable->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->Value());
    // 27. Category flags.
    {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(QStringLiteral("SELECT /*PRG #1754*/ CF.OBRIGATORIO_ORDEM_COMPRA, CF.SOLICITAR_BOLETIM_OCORRENCIA,CF.VALIDA_COMISSAO, CF.VALIDA_COMISSAO_COMPRA, CF.VALIDA_FECHAMENTO_FRETE_COMPRA, CF.NOTA_COMPLEMENTO, CF.OBRIGATORIO_TITULO_PAGAR, CF.EFD_REGISTROC100, CF.EXIGE_ORDEM_ABASTECIMENTO, NVL(CF.CONTRATO_DESPESA,0) CONTRATO_DESPESA, NVL(CF.REALIZAR_APONTAMENTO_RET_REM, 0) REALIZAR_APONTAMENTO_RET_REM FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA CF WHERE CF.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA"));
        q.ParamByName(QStringLiteral("CATEGORIA"))->SetValue(MainTable->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->Value());
        q.Open();
        auto campo = [&](const char* n) { return q.FieldByName(QString::fromLatin1(n)); };
        obriga_ordem_compra = campo("OBRIGATORIO_ORDEM_COMPRA")->IsNull() ? 1 : campo("OBRIGATORIO_ORDEM_COMPRA")->AsInteger();
        contrato_despesa = campo("CONTRATO_DESPESA")->AsInteger();
        valida_comissao = campo("VALIDA_COMISSAO")->AsInteger() == 1;
        valida_comissao_compra = campo("VALIDA_COMISSAO_COMPRA")->AsInteger() == 1;
        valida_fechamento_frete_compra = campo("VALIDA_FECHAMENTO_FRETE_COMPRA")->AsInteger() == 1;
        solicita_boletim_ocorrencia = campo("SOLICITAR_BOLETIM_OCORRENCIA")->AsInteger();
        exige_ordem_abastecimento = campo("EXIGE_ORDEM_ABASTECIMENTO")->AsInteger();
        utiliza_registroc100 = campo("EFD_REGISTROC100")->AsInteger();
        vObrigatorioTituloPagar = campo("OBRIGATORIO_TITULO_PAGAR")->AsInteger();
        vRealizaApontamentoRetornoNotaRemessa = campo("REALIZAR_APONTAMENTO_RET_REM")->AsInteger();
    }
    // 28.
    SpeedButton8->SetEnabled(MainTable->State() == dsEdit && solicita_boletim_ocorrencia == 1);
    SpeedButton9->SetEnabled(MainTable->State() == dsEdit && solicita_boletim_ocorrencia == 1);
    // 29.
    {
        TQuery grupo;
        grupo.SetDatabaseName(QStringLiteral("Data_Base"));
        grupo.SQL().Add(QStringLiteral("SELECT /*PRG #1754*/ NVL(ATIVO,0) ATIVO FROM KORVEL_GER.GRUPO_WORKFLOW W WHERE W.ID_TABELA_BASE = 1"));
        grupo.Open();
        utiliza_workflow = grupo.IsEmpty() ? 0 : grupo.FieldByName(QStringLiteral("ATIVO"))->AsInteger();
    }
    panel_Solicitante->SetVisible(utiliza_workflow == 1 && obriga_ordem_compra == 0 && contrato_despesa == 0);
    // 30.
    if (tbsTransporte->TabVisible())
        exibePlacaVeiculo(MainTable->FieldByName(QStringLiteral("UTILIZA_PLACA"))->AsInteger() == 1);
    // 31.
    if (valida_comissao) {
        PnlContaCorrente->SetVisible(true);
        Pnl_FechamentoComissaEntidade->SetVisible(false);
    } else if (valida_comissao_compra || valida_fechamento_frete_compra) {
        PnlContaCorrente->SetVisible(false);
        Pnl_FechamentoComissaEntidade->SetVisible(true);
        Lb_ComissaoEntidade->SetCaption(valida_comissao_compra ? txt::ComissaoCompra
                                                               : txt::FreteCompra);
    } else {
        PnlContaCorrente->SetVisible(false);
        Pnl_FechamentoComissaEntidade->SetVisible(false);
    }
}

// Steps 32 to the end: the old values, the tabs and the locks of the situation read at step 11.
void TF_Nota_Entrada_Detalhe_Novo::exibeEstado(const QString& situacao)
{
    // 32.
    reabre(Q_BO);
    reabre(Q_OrdemAbastecimento);
    reabre(qryOrdCompAnimais);
    valida_ordem_compra_animais = true;
    // 33.
    new_despesas_acessorias = old_despesas_acessorias = MainTable->FieldByName(QStringLiteral("DESPESAS_ACESSORIAS"))->AsFloat();
    new_total_produtos = old_total_produtos = MainTable->FieldByName(QStringLiteral("TOTAL_PRODUTOS"))->AsFloat();
    new_descontos = old_descontos = MainTable->FieldByName(QStringLiteral("DESCONTOS"))->AsFloat();
    // 34.
    if (F_Nota_Entrada_Detalhe_Item_Novo)
        F_Nota_Entrada_Detalhe_Item_Novo->configurarCampoDesconto(QStringLiteral("N"), 0, 0);
    // 35.
    {
        TQuery* config = lista() ? lista()->Q_ConfigKorvel : nullptr;
        const bool iva = config && config->Active() && config->FieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA"))->AsInteger() == 5860;
        if (iva) {
            view_ItensEntradaVALOR_TOTAL->SetCaption(txt::Iva);
            GrIcmsIpi->SetCaption(txt::Iva);
        } else {
            GrIcmsIpi->SetCaption(txt::IcmsIpi);
        }
    }
    // 36.
    if (MainTable->FieldByName(QStringLiteral("TIPO_ENTIDADE"))->AsString() == QLatin1String("E")) {
        TField* numero = MainTable->FieldByName(QStringLiteral("nota_entrada"));
        numero->SetDisplayFormat(QString());
        numero->SetEditMask(QString());
    }
    // 37.
    reabre(Q_VerificaNotasReferenciadas);
    {
        // A list without the freight-letter column shows no freight letter.
        TField* carta = MainTable->FindField(QStringLiteral("SEQUENCIAL_CARTA_FRETE"));
        if (!carta || carta->IsNull()) {
            Q_CartaFrete->Close();
            gbCartaFrete->SetVisible(false);
        } else {
            Q_CartaFrete->Close();
            Q_CartaFrete->ParamByName(QStringLiteral("sequencial_carta_frete"))->SetValue(carta->Value());
            Q_CartaFrete->Open();
            gbCartaFrete->SetVisible(true);
        }
    }
    // 38.
    exibeCamposTransparentes();
    verificaWorkflow();
    habilitaDesabilitaCampos();
    ativaDesativaTela(situacao != QLatin1String("F") && situacao != QLatin1String("C") && situacao != QLatin1String("R")
                      && situacao != QLatin1String("O"));
    // The status' editable areas above re-enable the conference tab; a pending approval's lock,
    // or a rejection's new request, is the workflow's to decide.
    verificaWorkflow();
    exibePageControlInferior();
    Q_EspecieSerie->Close();
    Q_EspecieSerie->Open();
    // 39.
    if (GRB_RegraFinanceira->Visible())
        cxDB_RegraFinanceira->SetEnabled(!verificaBOPedidoCartao(MainTable->FieldByName(nota_entrada_detalhe_novo_local::kChave)->AsFloat()));
    // 40.
    v_codigo_modelo_documento_old = MainTable->FieldByName(QStringLiteral("CODIGO_MODELO_DOCUMENTO"))->AsString();
    v_sequencial_categoria_entrada_old = MainTable->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->AsFloat();
    ErroChaveAcessoSefaz = QStringLiteral("N");
    v_ChaveAcessoNfe.clear();
    vSincronizaSefaz = 0;
    imgSefazOk->SetVisible(false);
    imgSefazErro->SetVisible(false);
    SBSinconizaSEFAZ->SetEnabled(false);
    SBConsultaSEFAZ->SetEnabled(false);
    // 41.
    exibeConsultaSefaz();
    detalhe::executaPasso(verificaHistoricoOrdemCompra);
    verificaPropriedadeRural();
    // 42.
    if (encontrouDivergencia) {
        PageControl1->SetActivePage(TabSheetConferencia);
        if (PageControl1->OnChange)
            PageControl1->OnChange(PageControl1);
    }
    // 43.
    V_Carrega_CPF_CNPJ = true;
    // 44. Awaiting analysis: only the analysis and conference stay usable.
    if (MainTable->FieldByName(QStringLiteral("SITUACAO_NOTA"))->AsString() != QLatin1String("O")) {
        liberaTela(true);
    } else {
        liberaTela(false);
        ativaDesativaTela(false);
        defineAcaoConferir(true);
    }
    // 45. An import hands over the instalment of the expense contract it chose.
    if (vNotaImportacaoXML && contrato_despesa == 1) {
        if (!nota_entrada_detalhe_novo_local::emEdicao(MainTable))
            MainTable->Edit();
        MainTable->FieldByName(QStringLiteral("NUMERO_TITULO"))
            ->SetValue(lista() ? Variant(lista()->v_numero_titulo) : Variant());
        if (edtParcela->OnExit)
            edtParcela->OnExit(edtParcela);
    }
    // 46. Compensation of receivables.
    {
        const bool compensa = Q_Parametros->Active() && !Q_Parametros->IsEmpty()
                              && Q_Parametros->FieldByName(QStringLiteral("UTILIZA_COMPENSACAO_FINANCEIRA"))->AsInteger() == 1
                              && MainTable->FieldByName(QStringLiteral("DEVOLUCAO"))->AsInteger() == 0;
        tbsTituloReceber->SetTabVisible(compensa);
        pgcTitulos->SetVisible(compensa);
        // Half of the tab, never less than the box's own height: a tab not shown yet has no size.
        GrCusto->SetHeight(std::max(180, TabSheetCusto->Height() / 2));
        if (compensa) {
            reabre(Q_Titulo_Compensacao);
            GrTitulo->setParent(tbsTituloPagar);
            GrTitulo->SetCaption(QString());
            GrTitulo->SetVisible(true);
            tbsTituloPagar->AlignControls();
        } else {
            GrTitulo->SetCaption(txt::TitulosPagar);
            GrTitulo->setParent(TabSheetCusto);
            GrTitulo->SetVisible(true);
        }
        TabSheetCusto->AlignControls();
    }
    // 47.
    buscaRessarcimentoAutomatico(V_Ressarcimento_Automatico);

    // The header's link boxes shown for this invoice close up in their columns.
    for (auto* coluna : pnTopoDireito->findChildren<TPanel*>(QRegularExpression(QStringLiteral("^pnColunaDireita"))))
        coluna->AlignControls();
}

void TF_Nota_Entrada_Detalhe_Novo::B_GravaClick(QObject* Sender)
{
    // 1.
    Verifica_Divergencia();
    // 2.
    const QString situacao = MainTable->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    if (situacao != QLatin1String("F") && situacao != QLatin1String("C") && situacao != QLatin1String("R")) {
        if (GroupBox1->Visible() && panel_Solicitante->Visible() && Q_Ordem_Compra_Entregue->IsEmpty()
            && MainTable->FieldByName(QStringLiteral("CODIGO_FUNCIONARIO"))->IsNull()) {
            PageControl1->SetActivePageIndex(0);
            if (DBEdit11->CanFocus())
                DBEdit11->SetFocus();
            MessageDlg(txt::Solicitante, mtError, {mbOK});
            Abort();
        }
        // Leaving the field being typed runs its exit check.
        if (DBEdit1->Enabled() && DBEdit1->CanFocus())
            DBEdit1->SetFocus();
        if (MainTable->FieldByName(QStringLiteral("DATA_BAIXA_DIVERGENCIA"))->IsNull() && b_conferir_nota->Enabled())
            b_conferir_nota->Click();
        if (auxT == 1 && MainTable->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsFloat() != numero_antigo) {
            TQuery q;
            q.SetDatabaseName(QStringLiteral("Data_Base"));
            q.SQL().Add(QStringLiteral("select /*PRG #1754*/ user from dual"));
            q.Open();
            Usuario = q.Fields(0)->AsString();
            Log_Korvel = QStringLiteral("(Alteração) Numero Antigo da Nota: ") + QString::number(numero_antigo, 'f', 0)
                         + QStringLiteral(" - ") + QStringLiteral("Numero Novo da Nota: ")
                         + MainTable->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsString() + QStringLiteral(" - Usuário: ")
                         + Usuario + QStringLiteral(" - Data: ")
                         + QDate(1899, 12, 30).addDays(qint64(std::floor(U_Rotinas_BD::RetornaDataServidor()))).toString(QStringLiteral("dd/MM/yyyy"));
            U_Rotinas_BD::GravaLogAuditoria(Log_Korvel, QStringLiteral("update"), QStringLiteral("F_Nota_Entrada_Detalhe"));
        }
    }
    // 3.
    TF_DetailGrid2::B_GravaClick(Sender);
}

void TF_Nota_Entrada_Detalhe_Novo::B_NovoClick(QObject* Sender)
{
    // 1. No new invoice starts while the current one has open divergences.
    const QString situacao = MainTable->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    if (situacao != QLatin1String("F") && situacao != QLatin1String("C") && situacao != QLatin1String("R")) {
        nota_entrada_detalhe_novo_local::habilitaEdicao(DBEdit1, true);
        nota_entrada_detalhe_novo_local::habilitaEdicao(DBEdtCNPJPessoa, true);
        if (DBEdtCNPJPessoa->CanFocus())
            DBEdtCNPJPessoa->SetFocus();
        Edit1->SetText(QString());
        if (MainTable->FieldByName(QStringLiteral("DATA_BAIXA_DIVERGENCIA"))->IsNull() && b_conferir_nota->Enabled())
            b_conferir_nota->Click();
        if (MainTable->FieldByName(QStringLiteral("SITUACAO"))->AsString() == QLatin1String("D")) {
            if (!nota_entrada_detalhe_novo_local::emEdicao(MainTable))
                MainTable->Edit();
            Abort();
        }
    }
    // 2.
    ativaDesativaTela(true);
    // 3.
    TF_DetailGrid2::B_NovoClick(Sender);
    // 4.
    DBEdit5->SetColor(clWindow());
}

void TF_Nota_Entrada_Detalhe_Novo::FormClose(QObject* Sender, TCloseAction& Action)
{
    // 1.
    if (TabInvoice->TabVisible() && !valor_total_invoice.IsNull()
        && valor_total_invoice.AsFloat() != MainTable->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat()) {
        if (MessageDlg(txt::SomaInvoices,
                       mtConfirmation, {mbYes, mbNo}) == mrNo)
            Abort();
    }
    // 2.
    const bool aprovacao = lista() && lista()->v_AprovacaoTituloPagar;
    if (!aprovacao && MainTable->FieldByName(QStringLiteral("SITUACAO"))->AsString() == QLatin1String("D")) {
        if (MessageDlg(txt::Divergencias, mtConfirmation,
                       {mbYes, mbNo}) == mrNo) {
            Action = caNone;
            if (!nota_entrada_detalhe_novo_local::emEdicao(MainTable))
                MainTable->Edit();
            return;
        }
    }
    // 3.
    TF_DetailGrid2::FormClose(Sender, Action);
    if (Action != caNone)
        desfazVinculosBoletim();
    // 4.
    Q_Item_Entrada->Close();
    Q_DivergenciaRecepcaoFisica->Close();
    Q_DivergenciaRecepcaoFisicaDet->Close();
    // 5. The list shows what was saved.
    if (Action != caNone) {
        if (MainTable->State() != dsInsert)
            ultimaNota_ = MainTable->FieldByName(nota_entrada_detalhe_novo_local::kChave)->Value();
        MainTable->Close();
        if (TF_Nota_Entrada_Novo* l = lista())
            l->DevolveFiltroDaLista(MainTable);
        MainTable->Open();
    }
    // 6.
    TimerSefaz->SetEnabled(false);
}
// The payable titles' buttons and menu items follow one switch; the grid stays readable.
void TF_Nota_Entrada_Detalhe_Novo::HabilitaTitulos(bool habilita)
{
    for (TSpeedButton* b : {b_add_vencimento, b_modifica_vencimento, b_exclui_vencimento})
        b->SetEnabled(habilita);
    for (TMenuItem* m : {AdicionaTitulo1, ModificaTitulo1, ExcluiTitulo1})
        m->SetEnabled(habilita);
    grd_Titulo_Pagar->SetEnabled(true);
}

} // namespace korvel::invoices
