// The item editor's life: creation, showing (the layout chosen for the invoice and the item),
// new item, saving, leaving and closing, the bottom and tax page changes and the window's place
// on the screen.
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_RegrasImposto.h"
#include "framework/forms/screen_helpers.h"
#include "platform/data/database.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <QFont>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QPalette>
#include <QScreen>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
using detalhe::emEdicao;
using detalhe::habilita;

// Callers such as bGerarParcelasClick write no return after it and rely on Abort to leave the
// method.
void item::recusa(const QString& mensagem)
{
    MessageDlg(mensagem, mtError, {mbOK});
    Abort();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::FormCreate(QObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
    CriaDialogosDistribuicao();
    // The shared rule window: the latest form created is the one it shows for.
    if (F_Nota_Entrada_Detalhe_Item_RegrasImposto)
        F_Nota_Entrada_Detalhe_Item_RegrasImposto->Free();
    // The global pointer holds one window at a time, which is why the former one is freed just
    // before this line replaces it.
    F_Nota_Entrada_Detalhe_Item_RegrasImposto = CreateForm<TF_Nota_Entrada_Detalhe_Item_RegrasImposto>(nullptr);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::FormDestroy(QObject*) { LiberaDialogosDistribuicao(); }

// What the steps of FormShow share.
struct TF_Nota_Entrada_Detalhe_Item_Novo::ExibicaoItem {
    TDataSet* item = nullptr;
    TDataSet* nota = nullptr;
    // May be null, so each step tests it before reading the invoice window.
    TF_Nota_Entrada_Detalhe_Novo* det = nullptr;
    bool edicao = false;
    // Taken once at the start together with edicao, so the later steps judge by how the window was
    // opened.
    bool insercao = false;
    bool congelada = false;
    QString situacao;
    // Filled at the end of mostraValoresIniciais and read by mostraPaginas, so the first step must
    // have run.
    bool iva = false;
    QObject* Sender = nullptr;
};

// Shows the item in three steps that must keep their order: the first resets the flags and finds
// whether IVA applies, the second opens Q_Categoria and runs the base show, and the third reads
// both results and lays out the pages. ligaDados runs before the item's state is read.
void TF_Nota_Entrada_Detalhe_Item_Novo::FormShow(QObject* Sender)
{
    TDataSet* item = MainTable;
    TDataSet* nota = notaAberta();
    TF_Nota_Entrada_Detalhe_Novo* det = detalheNota();
    ligaDados();
    const bool edicao = item && item->State() == dsEdit;
    const bool insercao = item && item->State() == dsInsert;
    const bool congelada = notaCongelada(nota);
    const QString situacao = texto(nota, "SITUACAO");

    ExibicaoItem x;
    x.Sender = Sender;
    x.item = item;
    x.nota = nota;
    x.det = det;
    x.edicao = edicao;
    x.insercao = insercao;
    x.congelada = congelada;
    x.situacao = situacao;
    mostraValoresIniciais(x);
    mostraRegrasDaCategoria(x);
    mostraPaginas(x);
}

// Steps 1 to 9 of the show: the flags, the imported invoice's locks and the old values of the item.
void TF_Nota_Entrada_Detalhe_Item_Novo::mostraValoresIniciais(ExibicaoItem& x)
{
    TDataSet* item = x.item;
    TDataSet* nota = x.nota;
    TF_Nota_Entrada_Detalhe_Novo* det = x.det;
    const bool congelada = x.congelada;
    // 1.
    ValorUnitarioAntigo = valor(item, "VALOR_UNITARIO");
    Q_FormatoIcmsStRetido->Close();
    Q_FormatoIcmsStRetido->Open();
    // 2.
    executaVerificaSituacao = false;
    // Starts true and is cleared just below when stock quantities are to be typed but
    // Q_ItemPedidoBO has no rows. Step 26 turns that into an editable DBEdit5 and sets the flag
    // again.
    vCalculaQtdeEstoque = true;
    V_CodigoTipoTributacao = 0;
    V_Diferimento = 0;
    V_CodigoTipoReducao = 0;
    V_CodigoSituacaoTributaria.clear();
    V_CteDifal = VerificaCteDifal();
    V_Categoria_CreditaICMS = 0;
    V_Categoria_CreditaIPI = 0;
    // 3.
    if (det && det->vInformarQtdeAuxMovEstoque == 1) {
        det->Q_ItemPedidoBO->Close();
        if (TParam* p = det->Q_ItemPedidoBO->Params().FindParam(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")))
            p->SetValue(bruto(nota, "SEQUENCIAL_NOTA_ENTRADA"));
        det->Q_ItemPedidoBO->Open();
        if (det->Q_ItemPedidoBO->IsEmpty())
            vCalculaQtdeEstoque = false;
    }
    // 4. An open imported invoice keeps what the document says but its unit, boxes and IPI value.
    if (inteiro(nota, "IMPORTADA") == 1 && !congelada) {
        framework::HabilitaControles(PanelCodigo, false);
        framework::HabilitaControles(PanelValores, false);
        // These three come back only after their panels were closed as a whole; the other order
        // would close them again. The cast passes over a control that is not an edit.
        for (TControl* c : std::initializer_list<TControl*>{DBLookupComboBox1, DBEdit19, DBEdit15}) {
            c->SetEnabled(true);
            if (auto* e = dynamic_cast<TCustomEdit*>(c))
                e->SetReadOnly(false);
        }
    } else if (!congelada) {
        framework::HabilitaControles(PanelSuperior, true);
        framework::HabilitaControles(PageControl1, true);
        framework::HabilitaControles(PanelCodigo, true);
        framework::HabilitaControles(PanelValores, true);
        // Opening the panels may open these too, so they are made read-only afterwards. A frozen
        // invoice enters neither branch and keeps its controls as they are.
        for (TDBEdit* e : {DBEdit2, DBEdit10, DBEdit47, DBEdit48, DBEdit21, DBEdit9})
            e->SetReadOnly(true);
    }
    // 5.
    const bool iva = paisIva();
    // With IVA the six credit boxes disappear, and the average cost moves up 51 pixels into their
    // place: the label from 68 to 17, the field from 64 to 13.
    for (TDBCheckBox* c : {cbCreditaICMS, cbCreditaIPI, cbCreditaPIS, cbCreditaCOFINS, cbCreditaICMSST, cbCreditaDIF})
        c->SetVisible(!iva);
    lblCustoMedio->SetTop(iva ? 17 : 68);
    DBEdit9->SetTop(iva ? 13 : 64);
    gbEstoque->SetHeight(iva ? 45 : 89);
    for (TTabSheet* t : {tsICMS, tsICMSST, tsIPI, tsPISCOFINS, tsISS})
        t->SetTabVisible(!iva);
    tsIVA->SetTabVisible(iva);
    PageControl4->SetActivePage(iva ? tsIVA : tsICMS);
    // 6.
    BuscaCreditoCategoria();
    // 7.
    if (emEdicao(item) && texto(item, "ALIQUOTA_ESTADO_ORIGEM").isEmpty() && valor(item, "ALIQUOTAESTADOORIGEM") > Valor())
        grava(item, "ALIQUOTA_ESTADO_ORIGEM", bruto(item, "ALIQUOTAESTADOORIGEM"));
    // 8.
    valor_total_Old = valor_total_New = valor(item, "VALOR_MERCADORIA");
    // Old and new start equal, so a first exit that changed nothing compares as unchanged. A field
    // added to an exit handler's comparison needs its pair set here too, or it is judged by the
    // previous item's value.
    valor_unitario_Old = valor_unitario_new = valor(item, "VALOR_UNITARIO_ITEM");
    quantidade_Old = quantidade_new = qtd_compra_old = qtd_compra_new = valor(item, "QUANTIDADE_CONVERSAO");
    desconto_Old = desconto_New = valor(item, "PERCENTUAL_DESCONTO_ITEM");
    valorDescontoOld = valorDescontoNew = valor(item, "VALOR_DESCONTO_ITEM");
    valor_ipi_Old = valor_ipi_New = valor(item, "VALOR_IPI");
    valor_frete_Old = valor_frete_New = valor(item, "VALOR_FRETE");
    qtde_caixas_Old = qtde_caixas_New = valor(item, "QUANTIDADE_CAIXA");
    qtd_estoque_old = qtd_estoque_new = valor(item, "QUANTIDADE_UND");
    sit_trib_Old = sit_trib_New = texto(item, "CODIGO_SITUACAO_TRIBUTARIA");
    sitTribIPIOld = sitTribIPINew = texto(item, "SITUACAO_TRIBUTARIA_IPI");
    sit_trib_pis_cofins_old = sit_trib_pis_cofins_new = texto(item, "SITUACAO_TRIBUTARIA_PIS");
    aliq_Old = aliq_New = valor(item, "ICMS");
    aliq_red_Old = aliq_red_New = valor(item, "REDUCAO_ICMS");
    base_Old = base_New = valor(item, "BASE_CALCULO_ICMS");
    valor_icms_old = valor_icms_new = valor(item, "VALOR_ICMS_NFE");
    Valor_Icms_Destacado_Nfe_Old = Valor_Icms_Destacado_Nfe_New = valor(item, "VALOR_ICMS_DESTACADO_NFE");
    // 9.
    V_CodigoTipoTributacao = texto(item, "CODIGO_SITUACAO_TRIBUTARIA").isEmpty() ? -1 : inteiro(item, "CODIGO_TIPO_TRIBUTACAO");
    // An item without a tax code passes -1 and not a type of 0, because HabilitaIcmsDestacado
    // opens the field for 0 and keeps it closed for a negative type.
    HabilitaIcmsDestacado(V_CodigoTipoTributacao);
    executaVerificaSituacao = true;
    x.iva = iva;
}

// Steps 10 to 19: what the category and the item's orders and distribution allow.
void TF_Nota_Entrada_Detalhe_Item_Novo::mostraRegrasDaCategoria(ExibicaoItem& x)
{
    TDataSet* item = x.item;
    TDataSet* nota = x.nota;
    TF_Nota_Entrada_Detalhe_Novo* det = x.det;
    const bool edicao = x.edicao;
    const bool insercao = x.insercao;
    // 10.
    Q_Categoria->Close();
    // This query stays open after the step: mostraPaginas reads from it whether the distribution,
    // import and box quantity controls appear.
    Q_Categoria->ParamByName(QStringLiteral("sequencial_categoria_entrada"))->SetValue(bruto(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"));
    Q_Categoria->Open();
    const bool boletim = inteiro(Q_Categoria, "SOLICITAR_BOLETIM_OCORRENCIA") == 1;
    chkModalidadeIcms->SetVisible(boletim);
    chkModalidadeIcmsST->SetVisible(boletim);
    controle_patrimonial = inteiro(Q_Categoria, "CONTROLE_PATRIMONIAL");
    // The CIAP handlers compare this with T to tell a transfer, so it must be read before the
    // asset page is prepared.
    vOperacaoControlePatrimonial = texto(Q_Categoria, "OPERACAO_CONTROLE_PATRIMONIAL");
    // 11.
    if (edicao) {
        verificaSituacaoItem(false, false, false, false, false, false, false, false, false, false);
        cbImprimeObsLivrosClick(cbImprimeObsLivros);
    }
    // 12.
    Cfop_Old = CFOP_new = texto(item, "CODIGO_NATUREZA_OPERACAO");
    CODIGO_BEM_INICIAL_Old = CODIGO_BEM_INICIAL_New = bruto(item, "CODIGO_BEM_INICIAL");
    // 13. The distribution panel and its column caption belong to the distribution page.
    plano_contas_unificado = detalhe::inteiro(detalhe::configuracao("plano_contas_unificado"));
    // 14.
    if (insercao)
        cbTipoAplicacao->SetEnabled(true);
    DBEdit1->SetEnabled(true);
    // 15.
    if (det && det->solicita_boletim_ocorrencia == 0) {
        // When the invoice asks for no occurrence report, the warehouse may be chosen only while
        // the item is being inserted; B_NovoClick opens it again for the next one.
        habilita(DBEdit11, insercao);
        b_almoxarifado->SetEnabled(insercao);
    }
    // 16. Value-only items: neither stock nor order nor occurrence report.
    const bool temOrdem = det && det->Q_Ordem_Compra_Entregue->Active() && !det->Q_Ordem_Compra_Entregue->IsEmpty();
    const bool temBoletim = det && det->Q_BO->Active() && !det->Q_BO->IsEmpty();
    // An item counts as value only when the invoice window has Estoque at 0 and neither purchase
    // order rows nor occurrence rows are loaded. Its quantities, unit price and discounts are then
    // closed and zeroed, so no old amount stays behind the closed fields.
    const bool soValor = det && det->Estoque == 0 && !temOrdem && !temBoletim;
    for (TDBEdit* e : {DBEdit19, DBEdit13, DBEdit3, DBEdit12, DBEdit17})
        habilita(e, !soValor);
    if (soValor && emEdicao(item))
        for (const char* c : {"QUANTIDADE_CAIXA", "QUANTIDADE_CONVERSAO", "QUANTIDADE_UND", "VALOR_UNITARIO_ITEM", "PERCENTUAL_DESCONTO_ITEM",
                              "VALOR_DESCONTO_ITEM"})
            grava(item, c, Variant(0));
    // 17. Without distribution rows the material may change.
    auto temDistribuicao = [&] {
        // Looks for rows by invoice, material and warehouse, which is the key the material would
        // break if it changed.
        auto q = detalhe::abre({QStringLiteral("SELECT 1 FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :nota "
                                               "AND CODIGO_MATERIAL = :material AND CODIGO_ALMOXARIFADO = :almoxarifado")},
                               {{QStringLiteral("nota"), bruto(nota, "SEQUENCIAL_NOTA_ENTRADA")},
                                {QStringLiteral("material"), bruto(item, "CODIGO_MATERIAL")},
                                {QStringLiteral("almoxarifado"), bruto(item, "CODIGO_ALMOXARIFADO")}});
        return !q->IsEmpty();
    };
    TField* material = campo(item, "CODIGO_MATERIAL");
    const bool materialSomenteLeitura = material && material->ReadOnly();
    // Passes over a control that is hidden or disabled, as the steps above leave some fields in
    // that state.
    auto focaSe = [](TControl* c) {
        if (c->Visible() && c->Enabled() && c->CanFocus())
            c->SetFocus();
    };
    // Without compra_grade, an existing item may change its material while it has no distribution
    // rows; with compra_grade at 1 it may not change it at all. In either case an insertion puts
    // the focus on the material.
    if (detalhe::inteiro(detalhe::configuracao("compra_grade")) != 1) {
        const bool livre = !temDistribuicao();
        habilita(DBEdit1, livre);
        b_fornecedor->SetEnabled(!materialSomenteLeitura);
        if (insercao) {
            habilita(DBEdit1, true);
            b_fornecedor->SetEnabled(true);
            focaSe(DBEdit1);
        } else if (DBEdit19->Visible()) {
            focaSe(det && det->Estoque == 1 ? static_cast<TControl*>(DBEdit19) : DBLookupComboBox1);
        } else if (texto(nota, "ORIGEM") == QLatin1String("R")) {
            focaSe(tsLote);
        } else {
            focaSe(det && det->Estoque == 1 ? static_cast<TControl*>(DBEdit13) : DBLookupComboBox1);
        }
    } else if (insercao) {
        habilita(DBEdit1, !temDistribuicao());
        b_fornecedor->SetEnabled(true);
        focaSe(DBEdit1);
    } else {
        habilita(DBEdit1, false);
        b_fornecedor->SetEnabled(false);
        focaSe(DBEdit11->Enabled() ? static_cast<TControl*>(DBEdit11) : DBEdit13);
    }
    // 18.
    if (insercao && isVisible()) {
        habilitaObservacaoLivros(false);
        cbImprimeObsLivros->SetEnabled(false);
    }
    // 19.
    FirstTabField = DBEdit1->Enabled() ? static_cast<TControl*>(DBEdit1) : DBEdit11->Enabled() ? static_cast<TControl*>(DBEdit11) : DBEdit13;
    // The base show runs only here, after FirstTabField has been chosen from the fields that the
    // steps above left enabled.
    TF_DetailGrid2::FormShow(x.Sender);
}

// Steps 20 to the end: the pages of the item and what is typed on them.
void TF_Nota_Entrada_Detalhe_Item_Novo::mostraPaginas(ExibicaoItem& x)
{
    TDataSet* item = x.item;
    TDataSet* nota = x.nota;
    TF_Nota_Entrada_Detalhe_Novo* det = x.det;
    const bool edicao = x.edicao;
    const bool insercao = x.insercao;
    const QString situacao = x.situacao;
    const bool iva = x.iva;
    // 20.
    if (emEdicao(item) && texto(item, "UTILIZACAO").isEmpty())
        grava(item, "UTILIZACAO", Variant(QStringLiteral("C")));
    // 21. The asset locations, additions and distribution reopen with their pages (below).
    Q_Unidade->Close();
    Q_Unidade->ParamByName(QStringLiteral("material"))->SetValue(bruto(item, "CODIGO_MATERIAL"));
    Q_Unidade->Open();
    Qtde_Old = Redonda(valor(item, "QUANTIDADE_CONVERSAO"), 4);
    UNIDADE_MEDIDA_OLD = bruto(item, "CODIGO_UNIDADE_MEDIDA");
    if (det && det->Q_Total_Custo) {
        det->Q_Total_Custo->Close();
        // Each parameter is looked up by name and passed over when the query does not have it, so
        // the query may declare only one of the two.
        for (auto [nome, v] : {std::pair{"SEQUENCIAL_NOTA_ENTRADA", bruto(nota, "SEQUENCIAL_NOTA_ENTRADA")},
                               std::pair{"CODIGO_MATERIAL", bruto(item, "CODIGO_MATERIAL")}})
            if (TParam* p = det->Q_Total_Custo->Params().FindParam(QString::fromLatin1(nome)))
                p->SetValue(v);
        det->Q_Total_Custo->Open();
    }
    Novo_ = false;
    // 22. The distribution page; 32. the import page (13., 21., 35. and 38. with them).
    const bool distribuicao = inteiro(Q_Categoria, "OBJETO_CUSTO_ITEM_NOTA_ENTRADA") != 0 || marcado(item, "APLICACAO_DIRETA");
    const bool importacao = inteiro(Q_Categoria, "IMPORTACAO") == 1;
    // The distribution page appears when either the category asks for it or the item is marked for
    // direct application; the import page depends on the category alone.
    tsDistribuicao->SetTabVisible(distribuicao);
    tsImportacao->SetTabVisible(importacao);
    ClickAdiciona = false;
    PreparaDistribuicaoImportacao(distribuicao, importacao);
    // 23., 25. The batch page.
    PreparaPaginaLote();
    // 30. The asset page.
    PreparaPaginaPatrimonio();
    // 24.
    const bool caixas = inteiro(Q_Categoria, "UTILIZA_QUANTIDADE_CAIXA") == 1;
    lblQuantidadeCaixa->SetVisible(caixas);
    DBEdit19->SetVisible(caixas);
    // 26. The stock quantity is typed only when occurrence items ask for it.
    const bool digitaEstoque = det && det->vInformarQtdeAuxMovEstoque == 1 && !vCalculaQtdeEstoque;
    // The stock quantity opens only when the invoice window asks for it and step 3 found no rows.
    // Otherwise it looks like a label: no frame, no tab stop, bold navy text on the form's colour.
    DBEdit5->SetReadOnly(!digitaEstoque);
    DBEdit5->SetTabStop(digitaEstoque);
    DBEdit5->setFrame(digitaEstoque);
    QFont fonte = DBEdit5->font();
    fonte.setBold(!digitaEstoque);
    DBEdit5->SetFont(fonte);
    QPalette paleta = DBEdit5->palette();
    paleta.setColor(QPalette::Text, digitaEstoque ? QColor(Qt::black) : QColor(0, 0, 128));
    DBEdit5->setPalette(paleta);
    DBEdit5->SetColor(digitaEstoque ? clWindow() : clBtnFace());
    // Must follow step 24, which may just have shown the box quantity; where the stock quantity is
    // typed, the boxes are hidden and emptied.
    if (digitaEstoque) {
        lblQuantidadeCaixa->SetVisible(false);
        DBEdit19->SetVisible(false);
        if (emEdicao(item))
            grava(item, "QUANTIDADE_CAIXA", Variant());
    }
    vCalculaQtdeEstoque = !digitaEstoque;
    // 27.
    if (edicao) {
        Variant tipo;
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.MATERIAL"), QStringLiteral("TIPO_MATERIAL"), QStringLiteral("CODIGO_MATERIAL"),
                                      tipo, bruto(item, "CODIGO_MATERIAL"));
        // The description memo opens only for a material whose TIPO_MATERIAL is S. A new item
        // skips this because it has no material to look up yet.
        habilita(DBMemo1, VarToStr(tipo) == QLatin1String("S"));
    }
    // 28.
    PosicionaPaineisProduto();
    VerificaAplicacaoDiretaMaterial();
    // 29.
    gbTributacao->SetVisible(paisNacional(inteiro(nota, "CODIGO_PAIS")) || iva);
    // 31.
    if (tsPatrimonio->TabVisible() && tsObjetoCusto->TabVisible()) {
        PageControl1->SetActivePage(tsPatrimonio);
        pcLocalizacao->SetActivePage(tsObjetoCusto);
    }
    PageControl4->SetActivePage(iva ? tsIVA : tsICMS);
    // 33.
    const bool leitura = situacao == QLatin1String("F") || situacao == QLatin1String("O");
    // Situations F and O close the whole item, and this comes after the steps that enable
    // controls, or they would open parts of it again.
    if (leitura) {
        framework::HabilitaControles(PanelSuperior, false);
        framework::HabilitaControles(PageControl1, false);
    }
    // B_SairClick reads the state of B_Grava to tell a read-only invoice, so this button must
    // follow leitura.
    for (TControl* c : std::initializer_list<TControl*>{B_Novo, B_Grava})
        c->SetEnabled(!leitura);
    for (TControl* c : std::initializer_list<TControl*>{lblPrevProcessoPrincipal, lblPrevProcessoAdicional})
        c->SetEnabled(!leitura);
    AdicionaLocalizacao->SetEnabled(!leitura);
    ExcluiLocalizacao->SetEnabled(!leitura);
    Novo1->SetEnabled(!leitura);
    Grava1->SetEnabled(!leitura);
    // 34.
    if (emEdicao(item)) {
        // cbGerarCIAPClick writes 48 or null into this field when it runs on a checked box in
        // edit, so the stored number is read back from the table. Without this, a transfer saved
        // with 24 instalments could be shown with none.
        auto parcela = detalhe::abre({QStringLiteral("select numero_parcela_ciap_bem from KORVEL_MAT.item_entrada where "
                                                     "sequencial_item_entrada = :item_entrada")},
                                     {{QStringLiteral("item_entrada"), bruto(item, "SEQUENCIAL_ITEM_ENTRADA")}});
        if (!parcela->IsEmpty())
            grava(item, "NUMERO_PARCELA_CIAP_BEM", parcela->Fields(0)->Value());
    }
    if (edicao && operacaoGeraBem()) {
        Q_SeriePlaca->Close();
        Q_SeriePlaca->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->SetValue(bruto(item, "SEQUENCIAL_ITEM_ENTRADA"));
        Q_SeriePlaca->Open();
    }
    // 35.
    AjustaForm();
    // 36.
    if (det) {
        // A discount on the invoice closes the item's own discounts: with the header's DBEdit8
        // enabled and DESCONTOS at 50, DBEdit12 and DBEdit17 close. The present state is included
        // so that fields closed by step 16 are not opened again.
        const bool livres = !det->DBEdit8->Enabled() || valor(nota, "DESCONTOS").Zero();
        habilita(DBEdit12, livres && DBEdit12->Enabled());
        habilita(DBEdit17, livres && DBEdit17->Enabled());
    }
    // 37.
    old_total_item = new_total_item = insercao ? Valor() : valor(item, "VALOR_MERCADORIA");
    // 39.
    for (TDBCheckBox* c : CaixasLiberacao())
        chkLiberadoICMSClick(c);
    if (DBEdit1->CanFocus() && insercao)
        DBEdit1->SetFocus();
    // Running the tax code's exit brings the controls that depend on it in line with the stored
    // code; without a code there is nothing to apply.
    if (!texto(item, "CODIGO_SITUACAO_TRIBUTARIA").isEmpty())
        DBEdit20Exit(DBEdit20);
    HabilitaAbaDifal();
    PreparaPaginaPrevidencia();
    pcPrevidencia->SetActivePage(tsRetencaoPrincipal);
    ConfiguraImpostoEntradaAutomatico();
    HabilitaCamposDesoneracao();
    PreparaPaginasTributos();
    // Raised last, once each page is ready; B_NovoClick and FormClose lower it again.
    mostrando_ = true;
}

void TF_Nota_Entrada_Detalhe_Item_Novo::B_GravaClick(QObject*)
{
    TDataSet* item = MainTable;
    // 1.
    Valor_Total(nullptr);
    // Total and unit value are recalculated before Grava, so the row is stored with figures that
    // match what was typed.
    Valor_Unitario(nullptr);
    // 2.
    if (TF_Nota_Entrada_Detalhe_Novo* det = detalheNota(); det && det->Q_Total_Custo) {
        det->Q_Total_Custo->Close();
        if (TParam* p = det->Q_Total_Custo->Params().FindParam(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA")))
            p->SetValue(bruto(notaAberta(), "SEQUENCIAL_NOTA_ENTRADA"));
        det->Q_Total_Custo->Open();
    }
    // 3.
    if (marcado(item, "PREV_POSSUI_CONTRIBUICAO") && (valor(item, "CODIGO_TIPO_IMPOSTO").Zero() || valor(item, "CODIGO_TIPO_SERVICO").Zero())) {
        // An item marked as having the contribution must carry both codes; one of the two at zero
        // is enough to stop the save.
        MessageDlg(QStringLiteral("Atenção! Esta Nota exige que seja informado o Tipo Imposto e Tipo Serviço do item da Nota de Entrada!"),
                   mtWarning, {mbOK});
        Abort();
    }
    // 4.
    Grava();
    // Reached only if Grava did not throw. FormClose then runs its own checks, so the window can
    // still stay open after a save.
    Close();
}

// Starts another item in the same window and opens the warehouse, the material and its search,
// which showing an existing item may have closed.
void TF_Nota_Entrada_Detalhe_Item_Novo::B_NovoClick(QObject* Sender)
{
    Novo_ = true;
    // With Tag at 0, a change of the CIAP box while the new row loads cannot clear fields or
    // delete instalments.
    cbGerarCIAP->SetTag(0);
    struct Fim {
        // A reference to Novo_, so the flag is true only during this method and falls back even if
        // the base call throws.
        bool& novo;
        ~Fim() { novo = false; }
    } fim{Novo_};
    mostrando_ = false;
    TF_DetailGrid2::B_NovoClick(Sender);
    habilita(DBEdit11, true);
    b_almoxarifado->SetEnabled(true);
    if (TField* m = campo(MainTable, "CODIGO_MATERIAL"))
        m->SetReadOnly(false);
    b_fornecedor->SetEnabled(true);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::B_SairClick(QObject*)
{
    // An enabled save button means the item may have been changed, and FormClose asks what to do
    // with it. On a read-only invoice the pending changes and the edit are dropped first, so that
    // question has nothing to ask about.
    if (B_Grava->Enabled()) {
        Close();
        return;
    }
    // A read-only invoice: what was looked at is dropped.
    if (TF_Nota_Entrada_Detalhe_Novo* det = detalheNota())
        det->Q_Item_Entrada->CancelUpdates();
    if (MainTable && emEdicao(MainTable))
        MainTable->Cancel();
    Close();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::FormClose(QObject*, TCloseAction& Action)
{
    TDataSet* item = MainTable;
    // 1.-3. The CIAP instalments, asset locations and batches of the item.
    if (!validaSomaParcelaCIAPBem()) {
        Action = caNone;
        return;
    }
    // The batches are checked only when the asset locations pass, since the test stops at the
    // first failure. As with the CIAP check, caNone keeps the window open.
    if (!FechaPatrimonio() || !FechaLote()) {
        Action = caNone;
        return;
    }
    // 4.
    if (MainTable && (MainTable->UpdatesPending() || emEdicao(MainTable))) {
        const int resposta = MessageDlg(QStringLiteral("Dados alterados. Deseja gravar o registro?"), mtConfirmation, {mbYes, mbNo, mbCancel});
        if (resposta == mrCancel) {
            Action = caNone;
            return;
        }
        if (resposta == mrYes) {
            // A failed save must not close the window: Action is set before the exception goes on,
            // so the user sees the error with the typed data still there.
            try {
                Grava();
            } catch (...) {
                Action = caNone;
                throw;
            }
        } else {
            // Answering no does not skip the distribution check for an existing item. If the
            // category or direct application calls for distribution and Verifica_RateioItem fails,
            // the item goes back to edit and the window stays open; otherwise the changes are
            // cancelled.
            if (MainTable->State() == dsEdit || (MainTable->State() != dsInsert && MainTable->UpdatesPending())) {
                auto cat = detalhe::abre({QStringLiteral("select * from KORVEL_MAT.categoria_nota_entrada where sequencial_categoria_entrada = "
                                                         ":sequencial_categoria_entrada")},
                                         {{QStringLiteral("sequencial_categoria_entrada"), bruto(notaAberta(), "SEQUENCIAL_CATEGORIA_ENTRADA")}});
                if ((inteiro(cat.get(), "OBJETO_CUSTO_ITEM_NOTA_ENTRADA") == 1 || marcado(item, "APLICACAO_DIRETA")) && detalheNota()
                    && !detalheNota()->Verifica_RateioItem()) {
                    if (!emEdicao(MainTable))
                        MainTable->Edit();
                    Action = caNone;
                    return;
                }
            } else if (MainTable->State() == dsInsert) {
                grava(item, "CODIGO_MATERIAL", Variant());
            }
            Cancela();
        }
    }
    // Lowered only once the closing is accepted. With Tag still at 1, a later change of the box
    // could clear the CIAP fields of a row.
    cbGerarCIAP->SetTag(0);
    mostrando_ = false;
}

// A new item is stored before a bottom page that refers to it opens.
void TF_Nota_Entrada_Detalhe_Item_Novo::PageControl1Change(QObject*)
{
    // The batch and asset pages work on rows tied to the item's key, which an unsaved item may
    // lack. If Grava throws, neither page is prepared; after a save the item returns to edit so
    // that typing can go on.
    if (MainTable && MainTable->State() == dsInsert) {
        Grava();
        MainTable->Edit();
        tagLoteValidade = 1;
    }
    if (PageControl1->ActivePage() == tsLote)
        AbrePaginaLote();
    else if (PageControl1->ActivePage() == tsPatrimonio)
        TabSheet1Enter(tsPatrimonio);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::PageControl4Change(QObject*)
{
    TTabSheet* p = PageControl4->ActivePage();
    // If DBEdit20 cannot take the focus, the ICMS page falls through to FocaPaginaTributo like the
    // remaining pages.
    if (p == tsICMS && DBEdit20->CanFocus())
        DBEdit20->SetFocus();
    else if (p == tsPrevidencia)
        tbPrevidenciaShow(tsPrevidencia);
    else
        FocaPaginaTributo(p);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::AjustaForm()
{
    bool inferior = false;
    for (TTabSheet* t : {tsDistribuicao, tsLote, tsPatrimonio, tsImportacao})
        inferior = inferior || t->TabVisible();
    PageControl1->SetVisible(inferior);
    // The window is 742 high when at least one lower page is visible and 515 otherwise. Growing
    // may push it past the bottom edge, so it is put back on the screen right after, with 30
    // pixels kept free below.
    resize(width(), inferior ? 742 : 515);
    mantemNaTela(30);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::mantemNaTela(int margemInferior)
{
    QScreen* tela = screen() ? screen() : QGuiApplication::primaryScreen();
    // The move made below raises moveEvent, which calls this method again; the flag stops that
    // second round.
    if (!tela || ajustandoPosicao_)
        return;
    // This is the full screen, taskbar included, which is why the caller may ask for a margin at
    // the bottom.
    const QRect area = tela->geometry();
    const QRect quadro = frameGeometry();
    int x = quadro.x(), y = quadro.y();
    // QRect::right() is the last pixel inside, hence the + 1. On a screen 1920 wide, a window 900
    // wide at x 1100 would end at 2000 and is moved to 1020.
    if (x + quadro.width() > area.right() + 1)
        x = area.right() + 1 - quadro.width();
    if (y + quadro.height() > area.bottom() + 1 - margemInferior)
        y = area.bottom() + 1 - margemInferior - quadro.height();
    // Applied last, so a window larger than the screen keeps its top left corner visible and runs
    // over on the right and bottom.
    x = std::max(x, area.left());
    y = std::max(y, area.top());
    if (x != quadro.x() || y != quadro.y()) {
        ajustandoPosicao_ = true;
        move(x, y);
        ajustandoPosicao_ = false;
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::moveEvent(QMoveEvent* e)
{
    TF_DetailGrid2::moveEvent(e);
    // While being dragged the window may use the full height, so no margin is kept here.
    mantemNaTela(0);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::PosicionaPaineisProduto()
{
    const bool remessa = detalheNota() && detalheNota()->vRealizaApontamentoRetornoNotaRemessa == 1;
    PanelNotaRemessa->SetVisible(remessa);
    // Lays the panels side by side with gaps of 4. With the product panel at 10 and 300 wide, the
    // next starts at 314; a shipment panel 200 wide takes that place and pushes the manufacturer
    // to 518. When it is hidden, no hole is left.
    int x = PanelProduto->Left() + PanelProduto->Width() + 4;
    if (remessa) {
        PanelNotaRemessa->SetLeft(x);
        x += PanelNotaRemessa->Width() + 4;
    }
    PanelFabricante->SetLeft(x);
    PanelAplicacaoDireta->SetLeft(x + PanelFabricante->Width() + 4);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::HabilitaIcmsDestacado(int tipo)
{
    // Type -1, meaning no tax code, and type 1 both keep the field closed; 0, 2 and above open it
    // unless the invoice is frozen.
    const bool habilitado = !notaCongelada(notaAberta()) && tipo >= 0 && tipo != 1;
    Edt_ValorIcmsDestacadoNfe->SetEnabled(habilitado);
    Edt_ValorIcmsDestacadoNfe->SetReadOnly(!habilitado);
    Edt_ValorIcmsDestacadoNfe->SetColor(habilitado ? clWhite() : clMenu());
    QPalette p = Edt_ValorIcmsDestacadoNfe->palette();
    // Sets the colour for the disabled state as well, so the value stays black when the field is
    // closed.
    p.setColor(QPalette::Text, Qt::black);
    Edt_ValorIcmsDestacadoNfe->setPalette(p);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::BuscaCreditoCategoria()
{
    // A null flag in the category reads as 0, so MarcaCreditosImpostos, which asks for 1, grants
    // no credit for it.
    auto q = detalhe::abre({QStringLiteral(" select nvl(credita_ipi,0)credita_ipi,nvl(credita_icms,0)credita_icms from "
                                           "KORVEL_MAT.categoria_nota_entrada c where c.sequencial_categoria_entrada = "
                                           ":sequencial_categoria_entrada ")},
                           {{QStringLiteral("sequencial_categoria_entrada"), bruto(notaAberta(), "SEQUENCIAL_CATEGORIA_ENTRADA")}});
    V_Categoria_CreditaICMS = inteiro(q.get(), "CREDITA_ICMS");
    V_Categoria_CreditaIPI = inteiro(q.get(), "CREDITA_IPI");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::verificaBoletimNotaEntrada()
{
    TF_Nota_Entrada_Detalhe_Novo* det = detalheNota();
    if (!det || det->solicitarBoletimOcorrencia() != 1)
        return;
    const bool vinculado = det->Q_BO->Active() && !det->Q_BO->IsEmpty();
    if (vinculado)
        MessageDlg(QStringLiteral("Não é possível alterar o \"Valor Produtos\", pois existe Boletim de Ocorrencia vinculado na Nota de Entrada "),
                   mtWarning, {mbOK});
    // Set in both directions: the fields close while an occurrence report is linked and open again
    // once there is none. If the invoice asks for no report, the method has already returned and
    // leaves them as they are.
    for (TDBEdit* e : {DBEdit13, DBEdit3, DBEdit14})
        e->SetEnabled(!vinculado);
}

} // namespace korvel::invoices
