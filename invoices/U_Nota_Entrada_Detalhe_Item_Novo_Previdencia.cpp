// The item editor's social-security retention page: whether the item's service has the
// contribution withheld, its tax and service kinds, the principal retention (base and rate, less
// what subcontractors withheld and what processes suspend) and the additional retention for
// special retirement, the amounts computed by the database and the page's totals.
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Processos.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Tela.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/data/query.h"
#include "platform/ui/services.h"

#include <QPalette>

#include <memory>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
using namespace item::tela;
using detalhe::emEdicao;

namespace {
namespace nota_entrada_detalhe_item_novo_previdencia_local {

const QString kFormatoAliquota = QStringLiteral(",0.00 %");

// The tax kinds a retention of an invoice of that category may use.
QString tiposImposto(const QString& colunas)
{
    // The caller supplies the column list through %1 and must bind :CATEGORIA. The alternatives
    // for the category sit in their own parentheses, so a caller can append a further AND, as
    // edtTipoImpostoExit does with the code. Nulls are settled by NVL: a null ENTRADA counts as 0
    // and leaves the kind out, while a null PERMITIR_TODAS_CATEGORIAS counts as 1 and lets the
    // kind in for any category.
    return QStringLiteral("SELECT /*PRG #1757*/ %1 FROM KORVEL_FIS.TIPO_IMPOSTO T WHERE NVL(T.ENTRADA, 0) = 1 AND "
                          "NVL(T.REINF_RETENCAO_PREVIDENCIARIA, 0) = 1 AND (NVL(T.PERMITIR_TODAS_CATEGORIAS, 1) = 1 OR EXISTS "
                          "(SELECT 1 FROM KORVEL_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA C WHERE C.CODIGO_TIPO_IMPOSTO = "
                          "T.CODIGO_TIPO_IMPOSTO AND C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA))")
        .arg(colunas);
}

// Changes only the read-only state and the colour, never the enabled state, which
// HabilitaCamposPrevidencia controls. A rate can therefore be typed only when the page is open and
// the tax kind allows other rates.
void editavel(TDBEdit* e, bool sim)
{
    e->SetReadOnly(!sim);
    e->SetColor(sim ? clWindow() : clBtnFace());
}

// Unlike editavel, this also sets the enabled state and the text colour, since a computed amount
// takes typing only while its release box is ticked.
void liberaApurada(TDBEdit* e, bool liberada)
{
    e->SetEnabled(liberada);
    e->SetReadOnly(!liberada);
    e->SetColor(liberada ? QColor(0xFF, 0xFF, 0xAE) : clBtnFace());
    QPalette p = e->palette();
    p.setColor(QPalette::Text, liberada ? QColor(Qt::black) : QColor(0x80, 0x80, 0x80));
    e->setPalette(p);
}

} // namespace nota_entrada_detalhe_item_novo_previdencia_local
} // namespace

// Builds the controls and must run before ligaEventosPrevidencia and PreparaPaginaPrevidencia,
// which use the pointers assigned here. The parent given to each control matters beyond layout:
// HabilitaCamposPrevidencia finds what to lock by walking the direct children of the panels and
// tabs.
void TF_Nota_Entrada_Detalhe_Item_Novo::criaPaginaPrevidencia()
{
    // The box is placed on the tab itself, outside pnlPrevidencia, so locking the page never
    // disables the control that opens it again.
    chkPossuiContribuicao = caixa(tsPrevidencia, "chkPossuiContribuicao", "PREV_POSSUI_CONTRIBUICAO",
                                  QStringLiteral("Possui Retenção da Contribuição Previdenciária"), 6, 4, 320);
    pnlPrevidencia = cria<TPanel>(tsPrevidencia, "pnlPrevidencia", 0, 22, 666, 156);
    pnlPrevidencia->SetBevelOuter(bvNone);
    edtTipoImposto = campo(pnlPrevidencia, "edtTipoImposto", "CODIGO_TIPO_IMPOSTO", QStringLiteral("Tipo Imposto"), 6, 0, 50);
    btnTipoImposto = pesquisa(pnlPrevidencia, "btnTipoImposto", edtTipoImposto, QStringLiteral("Pesquisa Tipo Imposto"));
    DBTextTipoImposto = texto(pnlPrevidencia, "DBTextTipoImposto", "DESCRICAO_TIPO_IMPOSTO", 84, 18, 230);
    edtTipoServico = campo(pnlPrevidencia, "edtTipoServico", "CODIGO_TIPO_SERVICO", QStringLiteral("Tipo Serviço"), 330, 0, 70);
    btnTipoServico = pesquisa(pnlPrevidencia, "btnTipoServico", edtTipoServico, QStringLiteral("Pesquisa Tipo Serviço"));
    DBTextTipoServico = texto(pnlPrevidencia, "DBTextTipoServico", "DESCRICAO_TIPO_SERVICO", 428, 18, 230);

    // The tab control ends at 4 + 488 = 492, which leaves room for the totals panel starting at
    // 500 inside the 666 wide pnlPrevidencia. Widening one means moving the other.
    pcPrevidencia = cria<TPageControl>(pnlPrevidencia, "pcPrevidencia", 4, 40, 488, 112);
    tsRetencaoPrincipal = pagina(pcPrevidencia, "tsRetencaoPrincipal", QStringLiteral("Retenção Principal"));
    tsRetencaoAdicional = pagina(pcPrevidencia, "tsRetencaoAdicional", QStringLiteral("Retenção Adicional"));

    edtPrevBaseCalculo = campo(tsRetencaoPrincipal, "edtPrevBaseCalculo", "PREV_BASE_CALCULO", QStringLiteral("Base Retenção"), 6, 2, 90);
    // The rates have no caption of their own, so they are created directly and bound to their
    // column by hand instead of through campo.
    edtPrincipalAliq = cria<TDBEdit>(tsRetencaoPrincipal, "edtPrincipalAliq", 100, 17, 60, 21);
    edtPrincipalAliq->SetDataField(QStringLiteral("PREV_ALIQUOTA"));
    edtPrincipalRetApurada =
        campo(tsRetencaoPrincipal, "edtPrincipalRetApurada", "PREV_RETENCAO_PRINCIPAL", QStringLiteral("Retenção Apurada (+)"), 170, 2, 90);
    chkLiberaRetencaoPrincipal = caixa(tsRetencaoPrincipal, "chkLiberaRetencaoPrincipal", "LIBERA_RETENCAO_PRINCIPAL", QString(), 264, 19, 20);
    edtRetSubcontratado = campo(tsRetencaoPrincipal, "edtRetSubcontratado", "PREV_RETENCAO_SUBCONTRATADO",
                                QStringLiteral("Ret. Subcontratados (-)"), 306, 2, 90);
    edtProcessoPrincipal = campo(tsRetencaoPrincipal, "edtProcessoPrincipal", "PREV_VALOR_PROCESSO_PRINCIPAL",
                                 QStringLiteral("Não Retidos por Processos (-)"), 6, 42, 90);
    lblPrevProcessoPrincipal = rotulo(tsRetencaoPrincipal, QStringLiteral("Detalhes"), 100, 60, 60);
    // rotulo takes no object name, so the name is set afterwards.
    lblPrevProcessoPrincipal->setObjectName(QStringLiteral("lblPrevProcessoPrincipal"));
    edtTotalPrincipal = campo(tsRetencaoPrincipal, "edtTotalPrincipal", "PREV_TOTAL_PRINCIPAL", QStringLiteral("TOTAL   = "), 306, 42, 90);

    edtBase15 = campo(tsRetencaoAdicional, "edtBase15", "PREV_BASE_15_ANOS", QStringLiteral("15 anos"), 6, 2, 80);
    edtAliq15 = cria<TDBEdit>(tsRetencaoAdicional, "edtAliq15", 90, 17, 56, 21);
    edtAliq15->SetDataField(QStringLiteral("PREV_ALIQUOTA_15_ANOS"));
    edtBase20 = campo(tsRetencaoAdicional, "edtBase20", "PREV_BASE_20_ANOS", QStringLiteral("20 anos"), 156, 2, 80);
    edtAliq20 = cria<TDBEdit>(tsRetencaoAdicional, "edtAliq20", 240, 17, 56, 21);
    edtAliq20->SetDataField(QStringLiteral("PREV_ALIQUOTA_20_ANOS"));
    edtBase25 = campo(tsRetencaoAdicional, "edtBase25", "PREV_BASE_25_ANOS", QStringLiteral("25 anos"), 306, 2, 80);
    edtAliq25 = cria<TDBEdit>(tsRetencaoAdicional, "edtAliq25", 390, 17, 56, 21);
    edtAliq25->SetDataField(QStringLiteral("PREV_ALIQUOTA_25_ANOS"));
    edtAdicionalApurada =
        campo(tsRetencaoAdicional, "edtAdicionalApurada", "PREV_RETENCAO_ADICIONAL", QStringLiteral("Retenção Apurada (+)"), 6, 42, 90);
    chkLiberaRetencaoAdicional = caixa(tsRetencaoAdicional, "chkLiberaRetencaoAdicional", "LIBERA_RETENCAO_ADICIONAL", QString(), 100, 59, 17);
    edtProcessoAdicional = campo(tsRetencaoAdicional, "edtProcessoAdicional", "PREV_VALOR_PROCESSO_ADICIONAL",
                                 QStringLiteral("Não Retido por Processo (-)"), 130, 42, 90);
    lblPrevProcessoAdicional = rotulo(tsRetencaoAdicional, QStringLiteral("Detalhes"), 224, 60, 60);
    lblPrevProcessoAdicional->setObjectName(QStringLiteral("lblPrevProcessoAdicional"));
    edtTotalAdicional = campo(tsRetencaoAdicional, "edtTotalAdicional", "PREV_TOTAL_ADICIONAL", QStringLiteral("TOTAL    ="), 306, 42, 90);

    pnlTotaisPrevidencia = cria<TPanel>(pnlPrevidencia, "pnlTotaisPrevidencia", 500, 62, 160, 60);
    edtTotalGeral = campo(pnlTotaisPrevidencia, "edtTotalGeral", "PREV_TOTAL_GERAL", QStringLiteral("Total Retenção"), 8, 6, 110);

    // The editable fields of the page; the totals, the computed amounts and the process sums are
    // only shown.
    for (TDBEdit* e : {edtTipoImposto, edtTipoServico, edtPrevBaseCalculo, edtRetSubcontratado, edtBase15, edtBase20, edtBase25})
        e->SetTag(1);
    // These amounts come from the calculation or from the processes dialog, so the user never
    // types them. They also carry no tag, which keeps HabilitaCamposPrevidencia from making them
    // writable when the page opens.
    for (TDBEdit* e : {edtProcessoPrincipal, edtTotalPrincipal, edtProcessoAdicional, edtTotalAdicional, edtTotalGeral})
        somenteLeitura(e);
    // The two labels open the processes dialogs, so they are drawn underlined and blue like links.
    for (TLabel* l : {lblPrevProcessoPrincipal, lblPrevProcessoAdicional}) {
        QFont fonte = l->font();
        fonte.setUnderline(true);
        l->setFont(fonte);
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, Qt::blue);
        l->setPalette(p);
    }
}

// Connects the controls to their handlers. The handlers that change an input end in
// CalculaRetencaoPrevidencia, while leaving a computed amount only redoes the totals.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventosPrevidencia()
{
    chkPossuiContribuicao->OnClick = [this](QObject* s) { chkPossuiContribuicaoClick(s); };
    chkLiberaRetencaoPrincipal->OnClick = [this](QObject* s) { chkLiberaRetencaoPrincipalClick(s); };
    chkLiberaRetencaoAdicional->OnClick = [this](QObject* s) { chkLiberaRetencaoAdicionalClick(s); };
    // The flag is read at the moment of the click, not when the handler is connected, so one
    // connection serves both the open and the locked page. The same holds for the other search and
    // the two process links.
    btnTipoImposto->OnClick = [this](QObject* s) {
        if (previdenciaHabilitada_)
            btnTipoImpostoClick(s);
    };
    btnTipoServico->OnClick = [this](QObject* s) {
        if (previdenciaHabilitada_)
            btnTipoServicoClick(s);
    };
    lblPrevProcessoPrincipal->OnClick = [this](QObject* s) {
        if (previdenciaHabilitada_)
            lblPrevProcessoPrincipalClick(s);
    };
    lblPrevProcessoAdicional->OnClick = [this](QObject* s) {
        if (previdenciaHabilitada_)
            lblPrevProcessoAdicionalClick(s);
    };
    edtTipoImposto->OnExit = [this](QObject* s) { edtTipoImpostoExit(s); };
    edtTipoServico->OnExit = [this](QObject* s) { edtTipoServicoExit(s); };
    for (auto [edit, botao] : {std::pair<TDBEdit*, TSpeedButton*>{edtTipoImposto, btnTipoImposto}, {edtTipoServico, btnTipoServico}}) {
        // The button is copied to a plain variable because a structured binding cannot be captured
        // by a lambda before C++20, and the loop variable would be gone by the time a key is
        // pressed.
        TSpeedButton* b = botao;
        // F3 presses the field's search button instead of calling the search, so the check of
        // previdenciaHabilitada_ in the button's handler covers the keyboard too.
        edit->OnKeyDown = [b](QObject*, TKey& key, Qt::KeyboardModifiers) {
            if (key == ui::VK_F3 && b->Enabled())
                b->Click();
        };
    }
    // The amount withheld by subcontractors is not an argument of the database calculation, but it
    // shares this handler because the calculation finishes by redoing the totals, where that
    // amount is subtracted.
    for (TDBEdit* e : {edtPrevBaseCalculo, edtRetSubcontratado, edtBase15, edtBase20, edtBase25})
        e->OnExit = [this](QObject* s) { edtPrevBaseCalculoExit(s); };
    for (TDBEdit* e : {edtPrincipalAliq, edtAliq15, edtAliq20, edtAliq25})
        e->OnExit = [this](QObject* s) { edtPrincipalAliqExit(s); };
    // A released amount is the user's own figure, so leaving it must only refresh the totals and
    // needs no call to the database.
    edtPrincipalRetApurada->OnExit = [this](QObject* s) { edtPrincipalRetApuradaExit(s); };
    edtAdicionalApurada->OnExit = [this](QObject* s) { edtAdicionalApuradaExit(s); };
}

// Shown each time the editor is: the page locked or open by the retention box, the release
// boxes and their amounts, the totals.
void TF_Nota_Entrada_Detalhe_Item_Novo::PreparaPaginaPrevidencia()
{
    // The display formats are set on the dataset's fields rather than on the edits, and a column
    // absent from the dataset is skipped.
    TDataSet* item = MainTable;
    for (const char* c : {"PREV_ALIQUOTA", "PREV_ALIQUOTA_15_ANOS", "PREV_ALIQUOTA_20_ANOS", "PREV_ALIQUOTA_25_ANOS"})
        if (TField* f = campo(item, c))
            f->SetDisplayFormat(nota_entrada_detalhe_item_novo_previdencia_local::kFormatoAliquota);
    for (const char* c : {"PREV_BASE_CALCULO", "PREV_RETENCAO_PRINCIPAL", "PREV_RETENCAO_SUBCONTRATADO", "PREV_VALOR_PROCESSO_PRINCIPAL",
                          "PREV_TOTAL_PRINCIPAL", "PREV_BASE_15_ANOS", "PREV_BASE_20_ANOS", "PREV_BASE_25_ANOS", "PREV_RETENCAO_ADICIONAL",
                          "PREV_VALOR_PROCESSO_ADICIONAL", "PREV_TOTAL_ADICIONAL", "PREV_TOTAL_GERAL"})
        if (TField* f = campo(item, c))
            f->SetDisplayFormat(QStringLiteral(",0.00"));
    const bool possui = marcado(item, "PREV_POSSUI_CONTRIBUICAO");
    // The lock is applied here from the stored value because the click handler below does nothing
    // when the item is not being edited or the note's SITUACAO is F.
    HabilitaCamposPrevidencia(possui);
    // Running the click handler on display also proposes a base for an item that has the retention
    // ticked but a base of zero.
    if (emEdicao(item))
        chkPossuiContribuicaoClick(chkPossuiContribuicao);
    chkLiberaRetencaoPrincipal->SetEnabled(possui);
    chkLiberaRetencaoAdicional->SetEnabled(possui);
    // This has to come after HabilitaCamposPrevidencia, which enables every control of the tabs
    // alike. Run earlier, it would be undone and an amount that was not released would show as
    // enabled.
    nota_entrada_detalhe_item_novo_previdencia_local::liberaApurada(edtPrincipalRetApurada, possui && marcado(item, "LIBERA_RETENCAO_PRINCIPAL"));
    nota_entrada_detalhe_item_novo_previdencia_local::liberaApurada(edtAdicionalApurada, possui && marcado(item, "LIBERA_RETENCAO_ADICIONAL"));
    tbPrevidenciaShow(tsPrevidencia);
    CalculaTotaisPrevidencia();
}

// Sends the bases and rates to the database, takes back the principal and additional retention,
// and then redoes the totals. An amount whose release box is ticked keeps its current value.
// Outside editing the procedure still runs, but nothing is written to the item.
void TF_Nota_Entrada_Detalhe_Item_Novo::CalculaRetencaoPrevidencia()
{
    TDataSet* item = MainTable;
    // 1.
    TStoredProc calculo;
    calculo.SetDatabaseName(QStringLiteral("Data_Base"));
    calculo.SetStoredProcName(QStringLiteral("KORVEL_MAT.PKG_ITEM_ENTRADA.CALCULAR_IMPOSTOS_PREVIDENCIA"));
    // Each argument is paired with the item's column that feeds it. A null column marks one of the
    // two results, so a new input needs only a new row here with its column named.
    static const std::pair<const char*, const char*> argumentos[] = {
        {"p_prev_base_calculo", "PREV_BASE_CALCULO"},         {"p_prev_aliquota", "PREV_ALIQUOTA"},
        {"p_valor_principal", nullptr},                       {"p_prev_base_15_anos", "PREV_BASE_15_ANOS"},
        {"p_prev_aliquota_15_anos", "PREV_ALIQUOTA_15_ANOS"}, {"p_prev_base_20_anos", "PREV_BASE_20_ANOS"},
        {"p_prev_aliquota_20_anos", "PREV_ALIQUOTA_20_ANOS"}, {"p_prev_base_25_anos", "PREV_BASE_25_ANOS"},
        {"p_prev_aliquota_25_anos", "PREV_ALIQUOTA_25_ANOS"}, {"p_valor_adicional", nullptr}};
    for (const auto& [nome, coluna] : argumentos) {
        // The results are declared as input and output and start at 0, while the inputs carry the
        // column's raw value. edtTipoImpostoExit replaces null bases with 0 before it asks for the
        // calculation.
        TParam* p = calculo.Params().CreateParam(ftFloat, QString::fromLatin1(nome), coluna ? ptInput : ptInputOutput);
        p->SetValue(coluna ? bruto(item, coluna) : Variant(0));
    }
    calculo.ExecProc();
    // 2.
    const bool edicao = emEdicao(item);
    // The release flags are read from the record, not from the boxes, so the boxes' handlers must
    // store the new state before they call this method.
    if (edicao && !marcado(item, "LIBERA_RETENCAO_PRINCIPAL"))
        grava(item, "PREV_RETENCAO_PRINCIPAL", calculo.ParamByName(QStringLiteral("p_valor_principal"))->Value());
    if (edicao && !marcado(item, "LIBERA_RETENCAO_ADICIONAL"))
        grava(item, "PREV_RETENCAO_ADICIONAL", calculo.ParamByName(QStringLiteral("p_valor_adicional"))->Value());
    // 3.
    if (edicao)
        CalculaTotaisPrevidencia();
}

// Works only from values already in the item, so whoever changes an amount must store it before
// calling. Outside editing it leaves the stored totals alone.
void TF_Nota_Entrada_Detalhe_Item_Novo::CalculaTotaisPrevidencia()
{
    TDataSet* item = MainTable;
    if (!emEdicao(item))
        return;
    // For example, a principal retention of 1100 with 200 withheld by subcontractors and 100
    // suspended by processes gives 800. An additional retention of 300 less 50 suspended gives
    // 250, and the general total is 1050.
    const Valor principal = valor(item, "PREV_RETENCAO_PRINCIPAL") - valor(item, "PREV_RETENCAO_SUBCONTRATADO") - valor(item, "PREV_VALOR_PROCESSO_PRINCIPAL");
    const Valor adicional = valor(item, "PREV_RETENCAO_ADICIONAL") - valor(item, "PREV_VALOR_PROCESSO_ADICIONAL");
    grava(item, "PREV_TOTAL_PRINCIPAL", principal.AsVariant());
    grava(item, "PREV_TOTAL_ADICIONAL", adicional.AsVariant());
    grava(item, "PREV_TOTAL_GERAL", (principal + adicional).AsVariant());
}

// Opens or locks the whole page. It treats released and unreleased amounts alike, so the finer
// states set by liberaApurada have to be applied after it.
void TF_Nota_Entrada_Detalhe_Item_Novo::HabilitaCamposPrevidencia(bool habilitado)
{
    // 1. The searches and the process links answer only while the page is open.
    previdenciaHabilitada_ = habilitado;
    // 2.
    for (QWidget* pai : std::initializer_list<QWidget*>{pnlPrevidencia, pnlTotaisPrevidencia, tsRetencaoPrincipal, tsRetencaoAdicional})
        for (QWidget* w : pai->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
            // Only direct children are visited, so each container that holds controls has to be in
            // the list above. Widgets that are not TControl are passed over.
            auto* c = dynamic_cast<TControl*>(w);
            // The inner containers stay enabled because Qt disables all descendants of a disabled
            // widget. Disabling the tab control would also stop the user from switching tabs to
            // look at a locked item; its contents are locked one by one through the tabs in the
            // list.
            if (!c || w == pcPrevidencia || w == pnlTotaisPrevidencia)
                continue;
            c->SetEnabled(habilitado);
            // Tag 1, set in criaPaginaPrevidencia, marks the fields the user may always type in
            // while the page is open. The rates and the computed amounts lack it because their
            // read-only state depends on other conditions.
            if (auto* e = dynamic_cast<TDBEdit*>(w); e && e->Tag() == 1) {
                e->SetReadOnly(!habilitado);
                e->SetColor(habilitado ? clWhite() : clBtnFace());
            }
        }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::btnTipoImpostoClick(QObject*)
{
    // The search uses the same filter and category as the check in edtTipoImpostoExit, so a kind
    // picked here is also accepted there.
    const Variant codigo = detalhe::pesquisaGlobal2(nota_entrada_detalhe_item_novo_previdencia_local::tiposImposto(QStringLiteral("T.CODIGO_TIPO_IMPOSTO \"Código\", T.DESCRICAO \"Nome\"")),
                                                    1, Variant(1), Variant(2),
                                                    {{QStringLiteral("CATEGORIA"), bruto(notaAberta(), "SEQUENCIAL_CATEGORIA_ENTRADA")}});
    // Closing the search without a choice leaves the current tax kind and its rates untouched.
    if (codigo.IsNull() || VarToStr(codigo).isEmpty())
        return;
    // The code is stored before the exit handler runs, because that handler reads it from the
    // record and not from the edit. Picking from the search and typing the code thus follow the
    // same path.
    if (emEdicao(MainTable))
        grava(MainTable, "CODIGO_TIPO_IMPOSTO", codigo);
    edtTipoImpostoExit(edtTipoImposto);
}

// Checks the tax kind and takes its description and rates into the item. Each exit with a valid
// code copies the rates again, so rates typed by hand are replaced by those of the kind.
void TF_Nota_Entrada_Detalhe_Item_Novo::edtTipoImpostoExit(QObject*)
{
    TDataSet* item = MainTable;
    if (!emEdicao(item))
        return;
    if (texto(item, "CODIGO_TIPO_IMPOSTO").isEmpty()) {
        grava(item, "DESCRICAO_TIPO_IMPOSTO", Variant());
        return;
    }
    // The code is looked up within the kinds allowed for the note's category, so a kind that
    // exists but is not permitted there is reported as not found, just like an unknown code.
    auto tipo = detalhe::abre({nota_entrada_detalhe_item_novo_previdencia_local::tiposImposto(QStringLiteral("T.DESCRICAO, T.REINF_ALIQUOTA_PRINCIPAL, T.REINF_ALIQUOTA_CPRB, "
                                                           "T.REINF_ALIQUOTA_15_ANOS, T.REINF_ALIQUOTA_20_ANOS, T.REINF_ALIQUOTA_25_ANOS, "
                                                           "NVL(T.PERMITIR_ALIQUOTAS_DIVERSAS, 0) PERMITIR_ALIQUOTAS_DIVERSAS"))
                               + QStringLiteral(" AND T.CODIGO_TIPO_IMPOSTO = :CODIGO")},
                              {{QStringLiteral("CATEGORIA"), bruto(notaAberta(), "SEQUENCIAL_CATEGORIA_ENTRADA")},
                               {QStringLiteral("CODIGO"), bruto(item, "CODIGO_TIPO_IMPOSTO")}});
    if (tipo->IsEmpty()) {
        grava(item, "DESCRICAO_TIPO_IMPOSTO", Variant());
        MessageDlg(QStringLiteral("Código tipo imposto informado não foi encontrado.\r Verifique o cadastro de Tipo Imposto!"), mtWarning, {mbOK});
        // Focus goes back to the code only if the edit can take it, as the handler is also called
        // from the search button.
        if (edtTipoImposto->CanFocus())
            edtTipoImposto->SetFocus();
        return;
    }
    // 1.
    grava(item, "DESCRICAO_TIPO_IMPOSTO", bruto(tipo.get(), "DESCRICAO"));
    // 2. A supplier contributing on its gross revenue takes the CPRB rate.
    Variant receitaBruta;
    // The supplier's flag is read with NVL, so a supplier with no value there counts as 0 and
    // takes the principal rate.
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.FORNECEDOR"), QStringLiteral("NVL(PREVIDENCIA_SOBRE_RECEITA_BRU, 0)"),
                                  QStringLiteral("CODIGO_FORNECEDOR"), receitaBruta, bruto(notaAberta(), "CODIGO_FORNECEDOR"));
    // With a principal rate of 11 and a CPRB rate of 3.5, for example, a supplier whose flag is 1
    // gets 3.5 and any other gets 11. This must be stored before the calculation, which reads the
    // rate from the item.
    grava(item, "PREV_ALIQUOTA", bruto(tipo.get(), detalhe::inteiro(receitaBruta) == 1 ? "REINF_ALIQUOTA_CPRB" : "REINF_ALIQUOTA_PRINCIPAL"));
    // 3.
    for (auto [para, de] : {std::pair{"PREV_ALIQUOTA_15_ANOS", "REINF_ALIQUOTA_15_ANOS"}, std::pair{"PREV_ALIQUOTA_20_ANOS", "REINF_ALIQUOTA_20_ANOS"},
                            std::pair{"PREV_ALIQUOTA_25_ANOS", "REINF_ALIQUOTA_25_ANOS"}})
        grava(item, para, bruto(tipo.get(), de));
    // The permission is kept in the item so that tbPrevidenciaShow can open or close the rate
    // fields later without querying the tax kind again.
    grava(item, "PERMITIR_ALIQUOTAS_DIVERSAS", bruto(tipo.get(), "PERMITIR_ALIQUOTAS_DIVERSAS"));
    // 4.
    for (const char* c : {"PREV_BASE_CALCULO", "PREV_RETENCAO_SUBCONTRATADO", "PREV_BASE_15_ANOS", "PREV_BASE_20_ANOS", "PREV_BASE_25_ANOS",
                          "PREV_RETENCAO_ADICIONAL"})
        if (bruto(item, c).IsNull())
            grava(item, c, Variant(0));
    // 5.
    CalculaRetencaoPrevidencia();
    // 6.
    const bool diversas = inteiro(tipo.get(), "PERMITIR_ALIQUOTAS_DIVERSAS") != 0;
    // The kind just chosen may differ from the previous one in allowing other rates, so the four
    // rate fields are switched at once instead of waiting for the page to be shown again.
    for (TDBEdit* e : {edtPrincipalAliq, edtAliq15, edtAliq20, edtAliq25})
        nota_entrada_detalhe_item_novo_previdencia_local::editavel(e, diversas);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::btnTipoServicoClick(QObject*)
{
    // Service kinds do not depend on the note's category, so this search takes no parameters.
    const Variant codigo = detalhe::pesquisaGlobal2(QStringLiteral("SELECT /*PRG #1757*/ CODIGO \"Código\", DESCRICAO \"Descrição\" FROM "
                                                                   "KORVEL_FIS.V_REINF_CLASSIFICACAO_SERVICOS ORDER BY CODIGO"),
                                                    1, Variant(1), Variant(2));
    if (codigo.IsNull() || VarToStr(codigo).isEmpty())
        return;
    if (emEdicao(MainTable))
        grava(MainTable, "CODIGO_TIPO_SERVICO", codigo);
    // The exit handler fills in the description from the code just stored.
    edtTipoServicoExit(edtTipoServico);
}

// Only the description follows from the service kind; it plays no part in the rates or amounts, so
// nothing is recalculated here.
void TF_Nota_Entrada_Detalhe_Item_Novo::edtTipoServicoExit(QObject*)
{
    TDataSet* item = MainTable;
    if (!emEdicao(item))
        return;
    if (texto(item, "CODIGO_TIPO_SERVICO").isEmpty()) {
        grava(item, "DESCRICAO_TIPO_SERVICO", Variant());
        return;
    }
    Variant descricao;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.V_REINF_CLASSIFICACAO_SERVICOS"), QStringLiteral("DESCRICAO"),
                                  QStringLiteral("CODIGO"), descricao, bruto(item, "CODIGO_TIPO_SERVICO"));
    grava(item, "DESCRICAO_TIPO_SERVICO", descricao);
    // A missing row and a blank description are treated the same: the description is stored as
    // null, the user is warned and focus returns to the code. The code itself stays in the item
    // for correction.
    if (descricao.IsNull() || VarToStr(descricao).isEmpty()) {
        grava(item, "DESCRICAO_TIPO_SERVICO", Variant());
        MessageDlg(QStringLiteral("Código tipo serviço informado não foi encontrado."), mtWarning, {mbOK});
        if (edtTipoServico->CanFocus())
            edtTipoServico->SetFocus();
    }
}

// Stores the box, opens or locks the page to match and proposes a base when there is none. It runs
// on a click and also from PreparaPaginaPrevidencia, so it has to be harmless when repeated: a
// base other than zero is never overwritten.
void TF_Nota_Entrada_Detalhe_Item_Novo::chkPossuiContribuicaoClick(QObject*)
{
    TDataSet* item = MainTable;
    if (!emEdicao(item))
        return;
    // 1.
    if (texto(notaAberta(), "SITUACAO") == QLatin1String("F"))
        return;
    // 2. The box clicked is written first: the fields written below reload the row's controls.
    gravaCaixa(chkPossuiContribuicao, item);
    const bool possui = chkPossuiContribuicao->Checked();
    HabilitaCamposPrevidencia(possui);
    // 3. The proposed base: goods and expenses, less the invoice discount the taxes consider.
    if (possui && valor(item, "PREV_BASE_CALCULO").Zero()) {
        // Goods of 1000, expenses of 50 and a note discount of 30 give a base of 1020. If
        // NAO_CONSIDERA_DESCONTO is marked, the discount is left in and the base is 1050.
        Valor base = valor(item, "VALOR_MERCADORIA") + valor(item, "DESPESAS_ACESSORIAS");
        if (!marcado(item, "NAO_CONSIDERA_DESCONTO"))
            base = base - valor(item, "DESCONTO_NOTA");
        grava(item, "PREV_BASE_CALCULO", base.AsVariant());
    }
    // 4.
    chkLiberaRetencaoPrincipal->SetEnabled(possui);
    chkLiberaRetencaoAdicional->SetEnabled(possui);
}
// Ticking the box hands the amount over to the user and keeps the current value as a starting
// point. Clearing it runs the calculation, which replaces whatever was typed.
void TF_Nota_Entrada_Detalhe_Item_Novo::chkLiberaRetencaoPrincipalClick(QObject*)
{
    // The flag has to reach the record before the calculation below, which checks it there.
    // Otherwise the typed amount would still count as released and would be kept.
    gravaCaixa(chkLiberaRetencaoPrincipal, MainTable);
    const bool liberada = chkLiberaRetencaoPrincipal->Checked();
    nota_entrada_detalhe_item_novo_previdencia_local::liberaApurada(edtPrincipalRetApurada, liberada);
    if (!liberada)
        CalculaRetencaoPrevidencia();
}

// Works like the principal release box, but for the additional retention. Each box protects only
// its own amount, so clearing this one leaves a released principal amount as typed.
void TF_Nota_Entrada_Detalhe_Item_Novo::chkLiberaRetencaoAdicionalClick(QObject*)
{
    gravaCaixa(chkLiberaRetencaoAdicional, MainTable);
    const bool liberada = chkLiberaRetencaoAdicional->Checked();
    nota_entrada_detalhe_item_novo_previdencia_local::liberaApurada(edtAdicionalApurada, liberada);
    if (!liberada)
        CalculaRetencaoPrevidencia();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::lblPrevProcessoPrincipalClick(QObject*)
{
    // The first argument selects the retention, 0 for principal and 1 for additional, and the
    // column named is the one that receives the dialog's total.
    AbreProcessosRetencao(0, QStringLiteral("PREV_VALOR_PROCESSO_PRINCIPAL"), bruto(notaAberta(), "CODIGO_EMPRESA"),
                          bruto(MainTable, "SEQUENCIAL_ITEM_ENTRADA"));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::lblPrevProcessoAdicionalClick(QObject*)
{
    AbreProcessosRetencao(1, QStringLiteral("PREV_VALOR_PROCESSO_ADICIONAL"), bruto(notaAberta(), "CODIGO_EMPRESA"),
                          bruto(MainTable, "SEQUENCIAL_ITEM_ENTRADA"));
}

// The item is stored first, so the dialog's rows have their item; its total then replaces the
// item's value not withheld, and the retention is worked out again.
void TF_Nota_Entrada_Detalhe_Item_Novo::AbreProcessosRetencao(int tipo, const QString& campo, const Variant& empresa, const Variant& item)
{
    GravaItemAtual();
    // The caller read the key before the item was stored, so it can be null for a new item. In
    // that case it is read again now that the item has been saved.
    const Variant chave = item.IsNull() ? bruto(MainTable, "SEQUENCIAL_ITEM_ENTRADA") : item;
    struct Libera {
        void operator()(TForm* f) const { f->Free(); }
    };
    // The form is released through Free when the pointer goes out of scope, so it is still alive
    // when its total is read after the dialog closes.
    std::unique_ptr<TF_Nota_Entrada_Detalhe_Item_Processos, Libera> janela(new TF_Nota_Entrada_Detalhe_Item_Processos(
        nullptr, chave.IsNull() ? 0.0 : chave.AsFloat(), tipo == 0 ? QStringLiteral("P") : QStringLiteral("A"), empresa.IsNull() ? 0.0 : empresa.AsFloat()));
    janela->ShowModal();
    // Storing the item may have left the dataset out of editing, and both the total written below
    // and the results of the calculation need it in editing.
    if (!emEdicao(MainTable))
        MainTable->Edit();
    // The total is taken however the dialog was closed, since the result of ShowModal is not
    // consulted. It must be stored before the calculation, whose last step subtracts it in the
    // totals.
    MainTable->FieldByName(campo)->SetValue(Variant(janela->valorTotalDosProcessos()));
    CalculaRetencaoPrevidencia();
}

// Uses the permission saved in the item, so the rate fields come up right for an item whose tax
// kind was chosen earlier.
void TF_Nota_Entrada_Detalhe_Item_Novo::tbPrevidenciaShow(QObject*)
{
    const bool diversas = inteiro(MainTable, "PERMITIR_ALIQUOTAS_DIVERSAS") != 0;
    for (TDBEdit* e : {edtPrincipalAliq, edtAliq15, edtAliq20, edtAliq25})
        nota_entrada_detalhe_item_novo_previdencia_local::editavel(e, diversas);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtPrevBaseCalculoExit(QObject*) { CalculaRetencaoPrevidencia(); }

void TF_Nota_Entrada_Detalhe_Item_Novo::edtPrincipalAliqExit(QObject*) { CalculaRetencaoPrevidencia(); }

// The typed amount replaces the computed one only in the totals; asking the database again would
// change nothing in a released amount.
void TF_Nota_Entrada_Detalhe_Item_Novo::edtPrincipalRetApuradaExit(QObject*) { CalculaTotaisPrevidencia(); }

void TF_Nota_Entrada_Detalhe_Item_Novo::edtAdicionalApuradaExit(QObject*) { CalculaTotaisPrevidencia(); }

} // namespace korvel::invoices
