// The item editor's ICMS-ST, IPI, PIS/COFINS, ISS and IVA pages: their layout, the exits that
// recompute the item's taxes through verifica_situacao, the tax-code checks and defaults, the
// credit base and type of the CFOP, the default PIS/COFINS rates and the PIS/COFINS bases of a
// supplier whose injunction takes the ICMS out of them.
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Tela.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/tributacao_item_entrada.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
using namespace item::tela;
using detalhe::emEdicao;

namespace {
namespace nota_entrada_detalhe_item_novo_tributos_local {

// Open: enabled on the window colour; locked: disabled on the inactive-border colour.
void abreCampoTributo(TControl* c, bool on)
{
    // A null control is skipped, so a caller can pass a control that was not created.
    if (!c)
        return;
    c->SetEnabled(on);
    // The colour changes together with the enabled state, so a locked field differs from an open
    // one at a glance, whatever the kind of control.
    c->SetColor(on ? clWindow() : QColor(0xF4, 0xF7, 0xFC));
}

// Locks a value by making the edit read-only instead of disabling it, so its enabled state is left
// as it was. A control that is not a TCustomEdit fails the cast and takes the grey colour alone.
// The control must not be null, because its colour is set without a test.
void travaValorTributo(TControl* c)
{
    if (auto* e = dynamic_cast<TCustomEdit*>(c))
        e->SetReadOnly(true);
    c->SetColor(clBtnFace());
}

// Undoes the read-only half of travaValorTributo and leaves the colour as it is. In
// LiberaValorTributo each use is followed by a validation or enabling call that receives the same
// edit.
void liberaValorTributo(TControl* c)
{
    if (auto* e = dynamic_cast<TCustomEdit*>(c))
        e->SetReadOnly(false);
}

// Asks CanFocus first, so a null control or one that cannot take the focus leaves it where it is.
// The search handlers also rely on this move: entering an edit runs its OnEnter handler, which
// records the value that the exit handler compares with.
void focaSePuder(TControl* c)
{
    if (c && c->CanFocus())
        c->SetFocus();
}

} // namespace nota_entrada_detalhe_item_novo_tributos_local
} // namespace

// --- layout ----------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::criaPaginasTributos()
{
    // ICMS ST: the credited substitution and the one retained before, without credit.
    chkModalidadeIcmsST->SetBounds(8, 4, 240, 17);
    // The two groups span the page, one over the other, so that the format names fit their box.
    gbIcmsStCredito = cria<TGroupBox>(tsICMSST, "gbIcmsStCredito", 4, 22, 660, 62);
    gbIcmsStCredito->SetCaption(QStringLiteral("Aproveitamento de Crédito"));
    // campo puts the caption at the given y and the 21-high edit 15 below it: y 18 gives an edit
    // from 33 to 54, inside the 62-high group. It binds the column name alone; no data source is
    // given to the edits in this method.
    edtBaseIcmsSt = campo(gbIcmsStCredito, "edtBaseIcmsSt", "BASE_CALCULO_ICMS_ST", QStringLiteral("Base Cálculo"), 8, 18, 90);
    edtAliquotaIcmsSt = campo(gbIcmsStCredito, "edtAliquotaIcmsSt", "ALIQUOTA_ICMS_ST", QStringLiteral("Alíquota"), 104, 18, 60);
    edtReducaoIcmsSt = campo(gbIcmsStCredito, "edtReducaoIcmsSt", "ALIQUOTA_REDUCAO_ICMS_ST", QStringLiteral("Redução"), 170, 18, 60);
    edtValorIcmsSt = campo(gbIcmsStCredito, "edtValorIcmsSt", "VALOR_ICMS_ST", QStringLiteral("Valor ICMS ST"), 236, 18, 80);
    // The credit group ends at 22 + 62 = 84, so this one starts at 88 and leaves a gap of 4.
    // Changing the height of the first group means moving the second.
    gbIcmsStRetido = cria<TGroupBox>(tsICMSST, "gbIcmsStRetido", 4, 88, 660, 88);
    gbIcmsStRetido->SetCaption(QStringLiteral("Sem Aproveitamento de Crédito"));
    rotulo(gbIcmsStRetido, QStringLiteral("Formato"), 8, 21, 50);
    DBLCBFormatoICMSST = cria<TDBLookupComboBox>(gbIcmsStRetido, "DBLCBFormatoICMSST", 60, 18, 400, 21);
    // The combo gets its data field here, while its list source, key and display fields wait for
    // ligaEventosTributos.
    DBLCBFormatoICMSST->SetDataField(QStringLiteral("FORMATO_ICMS_ST_RETIDO"));
    edtBaseIcmsStRetido = campo(gbIcmsStRetido, "edtBaseIcmsStRetido", "BASE_CALCULO_ICMS_ST_RETIDO", QStringLiteral("Base Cálculo"), 8, 44, 90);
    edtAliquotaIcmsStRetido =
        campo(gbIcmsStRetido, "edtAliquotaIcmsStRetido", "ALIQUOTA_ICMS_ST_RETIDO", QStringLiteral("Alíquota"), 104, 44, 60);
    edtReducaoIcmsStRetido =
        campo(gbIcmsStRetido, "edtReducaoIcmsStRetido", "ALIQUOTA_RED_ICMS_ST_RETIDO", QStringLiteral("Redução"), 170, 44, 60);
    edtValorIcmsStRetido = campo(gbIcmsStRetido, "edtValorIcmsStRetido", "VALOR_ICMS_ST_RETIDO", QStringLiteral("Valor ICMS ST"), 236, 44, 80);

    // IPI.
    edtSituacaoIPI = campo(tsIPI, "edtSituacaoIPI", "SITUACAO_TRIBUTARIA_IPI", QStringLiteral("CST"), 8, 4, 50);
    // pesquisa places the button from the finished edit, so the edit must exist first. The edit
    // spans 8 to 58, the button starts at 58 + 2 = 60 and ends at 83, and the description text at
    // 88 follows it.
    b_SituacaoIPI = pesquisa(tsIPI, "b_SituacaoIPI", edtSituacaoIPI, QStringLiteral("Pesquisa Situação Tributária de IPI"));
    DBTextSituacaoIPI = texto(tsIPI, "DBTextSituacaoIPI", "DESCRICAO_SITUACAO_IPI", 88, 22, 400);
    // The column named IPI holds the rate; the tax value is in VALOR_IPI_NFE. The handlers below
    // read the two accordingly.
    edtAliquotaIPI = campo(tsIPI, "edtAliquotaIPI", "IPI", QStringLiteral("Alíquota"), 8, 44, 60);
    edtBaseIPI = campo(tsIPI, "edtBaseIPI", "BASE_CALCULO_IPI", QStringLiteral("Base Cálculo"), 76, 44, 96);
    edtValorIPI = campo(tsIPI, "edtValorIPI", "VALOR_IPI_NFE", QStringLiteral("Valor IPI"), 180, 44, 90);
    // The box stands beside the value edit: that edit ends at 180 + 90 = 270 and spans 59 to 80 in
    // height, so a 17-high box at 272, 61 is centred on it. The PIS, COFINS and ISS boxes follow
    // the same sum, for example 86 + 15 + 2 = 103 for COFINS. The caption is empty, so the hint is
    // what explains the box.
    chkLiberadoIPI = caixa(tsIPI, "chkLiberadoIPI", "LIBERADO_VALOR_IPI_NFE1", QString(), 272, 61, 17);
    chkLiberadoIPI->SetHint(QStringLiteral("Alterar o valor do imposto"));

    // PIS/COFINS: one code for both taxes, the credit base and type of the CFOP, the two bases,
    // rates and values and the presumed credit.
    QWidget* p = tsPISCOFINS;
    // The edit is bound to the PIS column, and the handlers of this page read the joint code from
    // there.
    edtSituacaoPisCofins = campo(p, "edtSituacaoPisCofins", "SITUACAO_TRIBUTARIA_PIS", QStringLiteral("CST"), 8, 4, 50);
    b_SituacaoPisCofins = pesquisa(p, "b_SituacaoPisCofins", edtSituacaoPisCofins, QStringLiteral("Pesquisa Situação Tributária de PIS/Cofins"));
    DBTextSituacaoPisCofins = texto(p, "DBTextSituacaoPisCofins", "DESCRICAO_SITUACAO_PIS_COFINS", 88, 22, 240);
    edtBaseCredito = campo(p, "edtBaseCredito", "CODIGO_BASE_CREDITO", QStringLiteral("Base Crédito"), 336, 4, 50);
    b_BaseCredito = pesquisa(p, "b_BaseCredito", edtBaseCredito, QStringLiteral("Pesquisa Base de Crédito"));
    DBTextBaseCredito = texto(p, "DBTextBaseCredito", "DESCRICAO_BASE_CREDITO", 414, 22, 250);
    edtTipoCredito = campo(p, "edtTipoCredito", "CODIGO_TIPO_CREDITO", QStringLiteral("Tipo Crédito"), 336, 44, 50);
    b_TipoCredito = pesquisa(p, "b_TipoCredito", edtTipoCredito, QStringLiteral("Pesquisa Tipo de Crédito"));
    DBTextTipoCredito = texto(p, "DBTextTipoCredito", "DESCRICAO_TIPO_CREDITO", 414, 62, 250);
    edtBasePIS = campo(p, "edtBasePIS", "BASE_CALCULO_PIS", QStringLiteral("Base PIS"), 8, 44, 96);
    edtAliquotaPIS = campo(p, "edtAliquotaPIS", "ALIQUOTA_PERCENTUAL_PIS", QStringLiteral("Alíq. PIS"), 112, 44, 60);
    edtValorPIS = campo(p, "edtValorPIS", "VALOR_PIS_NFE", QStringLiteral("Valor PIS"), 180, 44, 90);
    chkLiberadoPIS = caixa(p, "chkLiberadoPIS", "LIBERADO_VALOR_PIS_NFE1", QString(), 272, 61, 17);
    chkLiberadoPIS->SetHint(QStringLiteral("Alterar o valor do imposto"));
    edtBaseCOFINS = campo(p, "edtBaseCOFINS", "BASE_CALCULO_COFINS", QStringLiteral("Base COFINS"), 8, 86, 96);
    edtAliquotaCOFINS = campo(p, "edtAliquotaCOFINS", "ALIQUOTA_PERCENTUAL_COFINS", QStringLiteral("Alíq. COFINS"), 112, 86, 60);
    edtValorCOFINS = campo(p, "edtValorCOFINS", "VALOR_COFINS_NFE", QStringLiteral("Valor COFINS"), 180, 86, 90);
    chkLiberadoCOFINS = caixa(p, "chkLiberadoCOFINS", "LIBERADO_VALOR_COFINS_NFE1", QString(), 272, 103, 17);
    chkLiberadoCOFINS->SetHint(QStringLiteral("Alterar o valor do imposto"));
    edtCreditoPresumido = campo(p, "edtCreditoPresumido", "CREDITO_PRESUMIDO_PIS_COFINS", QStringLiteral("Crédito Presumido"), 336, 86, 90);

    // ISS.
    edtBaseISS = campo(tsISS, "edtBaseISS", "BASE_CALCULO_ISS", QStringLiteral("Base Cálculo"), 8, 4, 96);
    edtAliquotaISS = campo(tsISS, "edtAliquotaISS", "ALIQUOTA_ISS", QStringLiteral("Alíquota"), 112, 4, 60);
    edtValorISS = campo(tsISS, "edtValorISS", "VALOR_ISS", QStringLiteral("Valor ISS"), 180, 4, 90);
    chkLiberadoISS = caixa(tsISS, "chkLiberadoISS", "LIBERADO_VALOR_ISS1", QString(), 272, 21, 17);
    chkLiberadoISS->SetHint(QStringLiteral("Alterar o valor do imposto"));

    // IVA: the ICMS fields of the item used for the value-added tax.
    edtRubro = campo(tsIVA, "edtRubro", "CODIGO_SITUACAO_TRIBUTARIA", QStringLiteral("Rubro"), 8, 4, 50);
    b_Rubro = pesquisa(tsIVA, "b_Rubro", edtRubro, QStringLiteral("Pesquisa Rubro"));
    DBTextRubro = texto(tsIVA, "DBTextRubro", "DESCRICAO_SITUACAO_TRIBUTARIA", 88, 22, 300);
    // The column named ICMS holds the rate, as IPI does on its page. Since these columns are
    // shared with the ICMS data of the item, a value typed here changes what any other control
    // bound to them shows.
    edtAliquotaIva = campo(tsIVA, "edtAliquotaIva", "ICMS", QStringLiteral("Alíquota"), 8, 44, 60);
    edtBaseIva = campo(tsIVA, "edtBaseIva", "BASE_CALCULO_ICMS", QStringLiteral("Base Cálculo"), 76, 44, 96);
    edtValorIva = campo(tsIVA, "edtValorIva", "VALOR_ICMS_NFE", QStringLiteral("Impuesto"), 180, 44, 90);
    edtIvaInciso = campo(tsIVA, "edtIvaInciso", "IVA_INCISO", QStringLiteral("Inciso"), 8, 86, 80);
    edtIvaCaixa = campo(tsIVA, "edtIvaCaixa", "IVA_CAIXA", QStringLiteral("Casilla"), 96, 86, 80);
}

// Connects the controls made by criaPaginasTributos, which must have run before, since each
// control is dereferenced without a test. The handlers capture this, so they are valid as long as
// the form is. Assigning a handler replaces the one that was there.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventosTributos()
{
    // Enter and exit are wired as a pair because they share state: the enter handler stores the
    // current value in a member and the exit handler compares the row with it. An exit without its
    // enter would compare with a value left from an earlier visit or another item.
    auto liga = [](TDBEdit* e, auto entra, auto sai) {
        e->OnEnter = entra;
        e->OnExit = sai;
    };
    // The list of formats exists once the editor's queries do.
    DBLCBFormatoICMSST->SetListSource(DS_FormatoIcmsStRetido);
    DBLCBFormatoICMSST->SetKeyField(QStringLiteral("CODIGO"));
    DBLCBFormatoICMSST->SetListField(QStringLiteral("DESCRICAO"));
    DBLCBFormatoICMSST->OnSelect = [this](QObject* s) { DBLCBFormatoICMSSTCloseUp(s); };
    // The credited and the retained value share one exit handler, which works from the row and not
    // from the edit that was left.
    edtValorIcmsSt->OnExit = [this](QObject* s) { edtValorIcmsStExit(s); };
    edtValorIcmsStRetido->OnExit = [this](QObject* s) { edtValorIcmsStExit(s); };
    liga(edtSituacaoIPI, [this](QObject* s) { edtSituacaoIPIEnter(s); }, [this](QObject* s) { edtSituacaoIPIExit(s); });
    liga(edtAliquotaIPI, [this](QObject* s) { edtAliquotaIPIEnter(s); }, [this](QObject* s) { edtAliquotaIPIExit(s); });
    liga(edtBaseIPI, [this](QObject* s) { edtBaseIPIEnter(s); }, [this](QObject* s) { edtBaseIPIExit(s); });
    // The credit base and type get no enter handler: their exits check the code each time and do
    // not depend on whether it changed.
    edtBaseCredito->OnExit = [this](QObject* s) { edtBaseCreditoExit(s); };
    edtTipoCredito->OnExit = [this](QObject* s) { edtTipoCreditoExit(s); };
    liga(edtSituacaoPisCofins, [this](QObject* s) { edtSituacaoPisCofinsEnter(s); }, [this](QObject* s) { edtSituacaoPisCofinsExit(s); });
    liga(edtBasePIS, [this](QObject* s) { edtBasePISEnter(s); }, [this](QObject* s) { edtBasePISExit(s); });
    liga(edtBaseCOFINS, [this](QObject* s) { edtBaseCOFINSEnter(s); }, [this](QObject* s) { edtBaseCOFINSExit(s); });
    liga(edtAliquotaPIS, [this](QObject* s) { edtAliquotaPISEnter(s); }, [this](QObject* s) { edtAliquotaPISExit(s); });
    liga(edtAliquotaCOFINS, [this](QObject* s) { edtAliquotaCOFINSEnter(s); }, [this](QObject* s) { edtAliquotaCOFINSExit(s); });
    liga(edtBaseISS, [this](QObject* s) { edtBaseISSEnter(s); }, [this](QObject* s) { edtBaseISSExit(s); });
    liga(edtAliquotaISS, [this](QObject* s) { edtAliquotaISSEnter(s); }, [this](QObject* s) { edtAliquotaISSExit(s); });
    liga(edtRubro, [this](QObject* s) { edtRubroEnter(s); }, [this](QObject* s) { edtRubroExit(s); });
    liga(edtAliquotaIva, [this](QObject* s) { edtAliquotaIvaEnter(s); }, [this](QObject* s) { edtAliquotaIvaExit(s); });
    liga(edtBaseIva, [this](QObject* s) { edtBaseIvaEnter(s); }, [this](QObject* s) { edtBaseIvaExit(s); });
    liga(edtValorIva, [this](QObject* s) { edtValorIvaEnter(s); }, [this](QObject* s) { edtValorIvaExit(s); });
    edtRubro->OnKeyPress = [this](QObject* s, QChar& k) { DBEdit20KeyPress(s, k); };
    b_SituacaoIPI->OnClick = [this](QObject* s) { b_SituacaoIPIClick(s); };
    b_SituacaoPisCofins->OnClick = [this](QObject* s) { b_SituacaoPisCofinsClick(s); };
    b_BaseCredito->OnClick = [this](QObject* s) { b_BaseCreditoClick(s); };
    b_TipoCredito->OnClick = [this](QObject* s) { b_TipoCreditoClick(s); };
    b_Rubro->OnClick = [this](QObject* s) { b_RubroClick(s); };
    // F3 in a code edit presses the search button beside it. The first pair spells out its type so
    // that the shorter ones after it can be deduced; a new pair can be added in the short form.
    for (auto [edit, botao] : {std::pair<TDBEdit*, TSpeedButton*>{edtSituacaoIPI, b_SituacaoIPI}, {edtSituacaoPisCofins, b_SituacaoPisCofins},
                               {edtBaseCredito, b_BaseCredito}, {edtTipoCredito, b_TipoCredito}, {edtRubro, b_Rubro}}) {
        // The button is copied to a plain variable because a lambda cannot capture a structured
        // binding before C++20. The lambda then holds the pointer by value, which matters since
        // the key arrives long after the loop has ended.
        TSpeedButton* b = botao;
        edit->OnKeyDown = [b](QObject*, TKey& key, Qt::KeyboardModifiers) {
            // With the button disabled F3 does nothing, so the key cannot open a search that the
            // mouse could not.
            if (key == VK_F3 && b->Enabled())
                b->Click();
        };
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::FocaPaginaTributo(TTabSheet* pagina)
{
    // Pages are told apart by pointer, and a page outside this chain leaves the focus untouched.
    // The DIFAL page has its own show handler and is passed on to it. Moving the focus also runs
    // the OnEnter handler of the target edit, which takes the old value for the comparison on
    // exit.
    if (pagina == tsICMSST)
        nota_entrada_detalhe_item_novo_tributos_local::focaSePuder(edtAliquotaIcmsSt);
    else if (pagina == tsIPI)
        nota_entrada_detalhe_item_novo_tributos_local::focaSePuder(edtSituacaoIPI);
    else if (pagina == tsPISCOFINS)
        nota_entrada_detalhe_item_novo_tributos_local::focaSePuder(edtSituacaoPisCofins);
    else if (pagina == tsISS)
        nota_entrada_detalhe_item_novo_tributos_local::focaSePuder(edtBaseISS);
    else if (pagina == tsIVA)
        nota_entrada_detalhe_item_novo_tributos_local::focaSePuder(edtRubro);
    else if (pagina == tsDifal)
        tbDifalShow(tsDifal);
}

// --- ICMS ST -----------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::HabilitaGruposIcmsSt(int substituicao)
{
    // With automatic entry taxes the rate and reduction of the credited ST keep the state they
    // had, and this method does not touch them. The base and the value follow the substitution in
    // both modes.
    const bool manual = !vImpostoEntradaAutomatico;
    // Exactly one of the two groups is open: 1 opens the credited one and any other number, 0
    // included, opens the retained one.
    const bool comCredito = substituicao == 1;
    // Disabling the group does not recolour what is inside it, so each edit is also set by itself.
    gbIcmsStCredito->SetEnabled(comCredito);
    nota_entrada_detalhe_item_novo_tributos_local::abreCampoTributo(edtBaseIcmsSt, comCredito);
    nota_entrada_detalhe_item_novo_tributos_local::abreCampoTributo(edtValorIcmsSt, comCredito);
    if (manual) {
        nota_entrada_detalhe_item_novo_tributos_local::abreCampoTributo(edtAliquotaIcmsSt, comCredito);
        nota_entrada_detalhe_item_novo_tributos_local::abreCampoTributo(edtReducaoIcmsSt, comCredito);
    }
    gbIcmsStRetido->SetEnabled(!comCredito);
    nota_entrada_detalhe_item_novo_tributos_local::abreCampoTributo(DBLCBFormatoICMSST, !comCredito);
    // A retained ST is typed only for the formats that have one.
    const int formato = inteiro(MainTable, "FORMATO_ICMS_ST_RETIDO");
    // The format comes from the row, so it must be written before this runs. With substituicao 0
    // and format 2 the combo and the four retained edits are open; with format 0 the combo alone
    // is open, so a format can still be chosen; with substituicao 1 the combo and the four edits
    // are closed whatever the format.
    const bool retido = !comCredito && (formato == 1 || formato == 2);
    for (TDBEdit* e : {edtBaseIcmsStRetido, edtAliquotaIcmsStRetido, edtReducaoIcmsStRetido, edtValorIcmsStRetido})
        nota_entrada_detalhe_item_novo_tributos_local::abreCampoTributo(e, retido);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBLCBFormatoICMSSTCloseUp(QObject*)
{
    // The ten flags are positional and easy to shift by one. In the calls of these pages the first
    // two go with the ICMS fields, the third and fifth with a changed IPI or PIS/COFINS code, and
    // the fourth, seventh, eighth and ninth with the IPI, PIS, COFINS and ISS values; the sixth
    // and tenth are false throughout. This call singles out no tax. It comes first so that any
    // change it makes to the retained value is there when edtValorIcmsStExit copies it.
    verificaSituacaoItem(false, false, false, false, false, false, false, false, false, false);
    edtValorIcmsStExit(DBLCBFormatoICMSST);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtValorIcmsStExit(QObject* Sender)
{
    TDataSet* item = MainTable;
    // For formats 1 and 2 the retained value is copied over VALOR_ICMS_ST, whichever of the two
    // edits was left: a retained 50.00 makes it 50.00. For another format, or a row not being
    // edited, the copy is skipped and the totals are still refreshed.
    const int formato = inteiro(item, "FORMATO_ICMS_ST_RETIDO");
    if ((formato == 1 || formato == 2) && emEdicao(item))
        grava(item, "VALOR_ICMS_ST", bruto(item, "VALOR_ICMS_ST_RETIDO"));
    // The totals come after the copy so that they can take the new ST value into account, the item
    // total before the unit value.
    Valor_Total(Sender);
    Valor_Unitario(Sender);
}

// --- IPI -----------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::edtSituacaoIPIEnter(QObject*) { sitTribIPIOld = texto(MainTable, "SITUACAO_TRIBUTARIA_IPI"); }

// Runs when the user leaves the code and also directly after a search. The order matters: check
// the code, write its description, and ask for the recompute last, so a refused code stops before
// the description or the recompute.
void TF_Nota_Entrada_Detalhe_Item_Novo::edtSituacaoIPIExit(QObject*)
{
    TDataSet* item = MainTable;
    if (edtSituacaoIPI->Text().trimmed().isEmpty()) {
        if (emEdicao(item))
            grava(item, "DESCRICAO_SITUACAO_IPI", Variant());
        // An empty code ends here with its description cleared: it is neither checked nor sent to
        // the recompute.
        return;
    }
    sitTribIPINew = texto(item, "SITUACAO_TRIBUTARIA_IPI");
    const bool mudou = sitTribIPINew != sitTribIPIOld;
    // A value freed by hand belonged to the old code, so its box is cleared when the code changes.
    // This has to come before LIBERADO_VALOR_IPI_NFE1 is read for the recompute below, or the old
    // mark would still hold the value back.
    if (mudou)
        limpaCaixa(chkLiberadoIPI);
    // The check stands on the left so that it runs in every case; paisIva() merely lets a refusal
    // pass. Swapping the two would skip the call, which also receives the rate, value and release
    // controls.
    if (!ValidaSituacaoTributariaIPI(sitTribIPINew, false, edtAliquotaIPI, edtValorIPI, chkLiberadoIPI) && !paisIva()) {
        // The page comes to the front before the focus is moved, because an edit on a hidden page
        // cannot take it. Abort then ends the handler and whatever called it, without an error
        // message.
        PageControl4->SetActivePage(tsIPI);
        nota_entrada_detalhe_item_novo_tributos_local::focaSePuder(edtSituacaoIPI);
        Abort();
    }
    Variant descricao;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI"), QStringLiteral("DESCRICAO"),
                                  QStringLiteral("CODIGO_SITUACAO_IPI"), descricao, Variant(sitTribIPINew));
    if (emEdicao(item))
        grava(item, "DESCRICAO_SITUACAO_IPI", descricao);
    sitTribIPINew = texto(item, "SITUACAO_TRIBUTARIA_IPI");
    // The third flag reports a changed code. The fourth asks for the IPI value unless its box is
    // ticked, which protects an amount typed by hand when the user just tabs through.
    verificaSituacaoItem(false, false, mudou, !marcado(item, "LIBERADO_VALOR_IPI_NFE1"), false, false, false, false, false, false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_SituacaoIPIClick(QObject*)
{
    // The focus moves before the search so that edtSituacaoIPIEnter records the code as it stands.
    // The row is written afterwards, and the exit handler can then see the difference; writing
    // first would record the new code as the old one and the change would go unnoticed.
    nota_entrada_detalhe_item_novo_tributos_local::focaSePuder(edtSituacaoIPI);
    // The first number follows the place of the code in the SELECT: 2 here, where the description
    // comes first, and 1 in the searches that list the code first. The result goes straight into
    // the code column, so the number and the column order must change together.
    const Variant r = detalhe::pesquisaGlobal2(QStringLiteral("SELECT Descricao \"Descrição\", Codigo_situacao_ipi \"Código\" FROM "
                                                              "KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI WHERE OPERACAO = 'E' ORDER BY Descricao"),
                                               2, 1, 1);
    if (r.IsNull() || !emEdicao(MainTable))
        return;
    grava(MainTable, "SITUACAO_TRIBUTARIA_IPI", r);
    // Writing the field does not make the edit lose the focus, so the exit handler is called by
    // hand. A code that was searched for thus passes through the same check, description and
    // recompute as a typed one.
    edtSituacaoIPIExit(b_SituacaoIPI);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtAliquotaIPIEnter(QObject*) { aliq_IPI_Old = valor(MainTable, "IPI"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::edtAliquotaIPIExit(QObject*)
{
    aliq_IPI_New = valor(MainTable, "IPI");
    // Comparing with the rate taken on entry decides what happens to a freed value. From 10 to 12
    // the box is cleared and the fourth flag becomes true; leaving 10 as it was keeps a ticked
    // box, and the flag stays false.
    if (aliq_IPI_New != aliq_IPI_Old)
        limpaCaixa(chkLiberadoIPI);
    verificaSituacaoItem(false, false, false, !marcado(MainTable, "LIBERADO_VALOR_IPI_NFE1"), false, false, false, false, false, false);
    // The unit value comes after the recompute so that it can use the new IPI.
    Valor_Unitario(edtAliquotaIPI);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtBaseIPIEnter(QObject*) { base_ipi_old = valor(MainTable, "BASE_CALCULO_IPI"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::edtBaseIPIExit(QObject*)
{
    base_ipi_New = valor(MainTable, "BASE_CALCULO_IPI");
    // As with the rate, a changed base ends the manual release before the mark is read. Passing
    // through the edit without a change keeps the release and the typed value.
    if (base_ipi_New != base_ipi_old)
        limpaCaixa(chkLiberadoIPI);
    verificaSituacaoItem(false, false, false, !marcado(MainTable, "LIBERADO_VALOR_IPI_NFE1"), false, false, false, false, false, false);
}

// --- PIS/COFINS ------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::edtBaseCreditoExit(QObject*)
{
    TDataSet* item = MainTable;
    if (edtBaseCredito->Text().trimmed().isEmpty()) {
        if (emEdicao(item))
            grava(item, "DESCRICAO_BASE_CREDITO", Variant());
        return;
    }
    // The code is judged against the CFOP in the row at this moment, so the CFOP has to be set
    // first. A refusal puts the focus back and aborts, which also stops a caller such as
    // b_BaseCreditoClick.
    if (!ValidaBaseCreditoCFOP(DBTextBaseCredito, bruto(item, "CODIGO_NATUREZA_OPERACAO"), bruto(item, "CODIGO_BASE_CREDITO"))) {
        nota_entrada_detalhe_item_novo_tributos_local::focaSePuder(edtBaseCredito);
        Abort();
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtTipoCreditoExit(QObject*)
{
    TDataSet* item = MainTable;
    if (edtTipoCredito->Text().trimmed().isEmpty()) {
        if (emEdicao(item))
            grava(item, "DESCRICAO_TIPO_CREDITO", Variant());
        return;
    }
    // Same rule as the credit base, checked against the credit types of the CFOP.
    if (!ValidaTipoCreditoCFOP(DBTextTipoCredito, bruto(item, "CODIGO_NATUREZA_OPERACAO"), bruto(item, "CODIGO_TIPO_CREDITO"))) {
        nota_entrada_detalhe_item_novo_tributos_local::focaSePuder(edtTipoCredito);
        Abort();
    }
}

// The credit lists of the item's CFOP; the CFOP is a bound value, never statement text.
void TF_Nota_Entrada_Detalhe_Item_Novo::b_BaseCreditoClick(QObject*)
{
    nota_entrada_detalhe_item_novo_tributos_local::focaSePuder(edtBaseCredito);
    // The join limits the list to the codes linked to the CFOP of the item. A CFOP without links,
    // or a null one, matches no row and gives an empty list.
    const Variant r = detalhe::pesquisaGlobal2(
        QStringLiteral("SELECT t.codigo_credito \"Código\", t.descricao \"Descrição\" FROM KORVEL_FIS.BASE_CREDITO_PIS_COFINS t, "
                       "KORVEL_FIS.BASE_CREDITO_CFOP tc WHERE t.codigo_credito = tc.codigo_base_credito AND tc.codigo_natureza_operacao = "
                       ":codigo_natureza_operacao ORDER BY t.codigo_credito"),
        1, 1, 1, {{QStringLiteral("codigo_natureza_operacao"), bruto(MainTable, "CODIGO_NATUREZA_OPERACAO")}});
    if (r.IsNull() || !emEdicao(MainTable))
        return;
    grava(MainTable, "CODIGO_BASE_CREDITO", r);
    // Called directly so that the chosen code is checked like a typed one; the list was already
    // limited to the CFOP, and this keeps a single path for both.
    edtBaseCreditoExit(b_BaseCredito);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_TipoCreditoClick(QObject*)
{
    nota_entrada_detalhe_item_novo_tributos_local::focaSePuder(edtTipoCredito);
    // The counterpart of the credit base search, over the credit types and their own link table. A
    // null result or a row not being edited ends the handler with nothing written.
    const Variant r = detalhe::pesquisaGlobal2(
        QStringLiteral("SELECT t.codigo_credito \"Código\", t.descricao \"Descrição\" FROM KORVEL_FIS.TIPO_CREDITO_PIS_COFINS t, "
                       "KORVEL_FIS.TIPO_CREDITO_CFOP tc WHERE t.codigo_credito = tc.codigo_tipo_credito AND tc.codigo_natureza_operacao = "
                       ":codigo_natureza_operacao ORDER BY t.codigo_credito"),
        1, 1, 1, {{QStringLiteral("codigo_natureza_operacao"), bruto(MainTable, "CODIGO_NATUREZA_OPERACAO")}});
    if (r.IsNull() || !emEdicao(MainTable))
        return;
    grava(MainTable, "CODIGO_TIPO_CREDITO", r);
    edtTipoCreditoExit(b_TipoCredito);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtSituacaoPisCofinsEnter(QObject*)
{
    sit_trib_pis_cofins_old = texto(MainTable, "SITUACAO_TRIBUTARIA_PIS");
}

// The steps depend on each other: a changed code drops the manual releases, the code is checked,
// its description and then its rates and deduction flags go into the row, and the recompute comes
// last so that it finds them there.
void TF_Nota_Entrada_Detalhe_Item_Novo::edtSituacaoPisCofinsExit(QObject*)
{
    TDataSet* item = MainTable;
    TDataSet* nota = notaAberta();
    // 1.
    if (edtSituacaoPisCofins->Text().trimmed().isEmpty()) {
        if (emEdicao(item))
            grava(item, "DESCRICAO_SITUACAO_PIS_COFINS", Variant());
        return;
    }
    // 2.
    sit_trib_pis_cofins_new = texto(item, "SITUACAO_TRIBUTARIA_PIS");
    const bool mudou = sit_trib_pis_cofins_new != sit_trib_pis_cofins_old;
    // One code governs both taxes, so a change ends both releases. It happens before the marks are
    // read for the recompute at the end.
    if (mudou) {
        limpaCaixa(chkLiberadoPIS);
        limpaCaixa(chkLiberadoCOFINS);
    }
    // 3.
    if (!ValidaSituacaoTributariaPisCofins(sit_trib_pis_cofins_new, false, edtAliquotaPIS, edtValorPIS, edtAliquotaCOFINS, edtValorCOFINS,
                                           chkLiberadoPIS, chkLiberadoCOFINS)
        && !paisIva()) {
        // As for IPI, the page is shown before its edit is focused, and Abort leaves the rates,
        // flags and credit boxes unwritten. Where paisIva() holds, a refused code goes on through
        // the remaining steps.
        PageControl4->SetActivePage(tsPISCOFINS);
        nota_entrada_detalhe_item_novo_tributos_local::focaSePuder(edtSituacaoPisCofins);
        Abort();
    }
    // 4.
    Variant descricao;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS"), QStringLiteral("Descricao"),
                                  QStringLiteral("CODIGO_SITUACAO_PIS_COFINS"), descricao, Variant(sit_trib_pis_cofins_new),
                                  QStringLiteral(" OPERACAO = 'E' "));
    if (emEdicao(item))
        grava(item, "DESCRICAO_SITUACAO_PIS_COFINS", descricao);
    // 5. The code's standard rates by the company's regime (1 or none: non-cumulative).
    if (nota && nota->Active() && texto(nota, "SITUACAO") != QLatin1String("F")) {
        // The two tables are not joined to each other: each is pinned by its own key, so the code
        // and the company meet in one row and the CASE can choose the rate by the regime. If
        // either is not found the result is empty, and the credit boxes, flags and rates keep what
        // they had. A note in situation F does not reach this query either.
        auto q = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ ST.CODIGO_TIPO_TRIBUTACAO, NVL(ST.INCIDE_CUSTO_MEDIO,0) INCIDE_CUSTO_MEDIO,"),
                                QStringLiteral("       CASE WHEN NVL(E.INCIDENCIA_TRIB_PIS_COFINS, 1) = 1 THEN ST.ALIQ_PIS_NAO_CUMULATIVO"),
                                QStringLiteral("            ELSE ST.ALIQ_PIS_CUMULATIVO END ALIQ_PIS_DEFAULT,"),
                                QStringLiteral("       CASE WHEN NVL(E.INCIDENCIA_TRIB_PIS_COFINS, 1) = 1 THEN ST.ALIQ_COFINS_NAO_CUMULATIVO"),
                                QStringLiteral("            ELSE ST.ALIQ_COFINS_CUMULATIVO END ALIQ_COFINS_DEFAULT,"),
                                QStringLiteral("       NVL(ST.POSSUI_EXCECAO_BASE_PIS_COFINS,0) POSSUI_EXCECAO_BASE_PIS_COFINS,"),
                                QStringLiteral("       NVL(ST.DEDUZ_ICMS_BASE_PIS,0) DEDUZ_ICMS_BASE_PIS, NVL(ST.DEDUZ_ICMS_BASE_COFINS,0) DEDUZ_ICMS_BASE_COFINS,"),
                                QStringLiteral("       NVL(ST.DEDUZ_FECP_BASE_PIS,0) DEDUZ_FECP_BASE_PIS, NVL(ST.DEDUZ_FECP_BASE_COFINS,0) DEDUZ_FECP_BASE_COFINS"),
                                QStringLiteral("  FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS ST, KORVEL_FIS.EMPRESA E"),
                                QStringLiteral(" WHERE ST.CODIGO_SITUACAO_PIS_COFINS = :CODIGO_SITUACAO_PIS_COFINS"),
                                QStringLiteral("   AND E.CODIGO_EMPRESA = :CODIGO_EMPRESA")},
                               {{QStringLiteral("CODIGO_SITUACAO_PIS_COFINS"), Variant(sit_trib_pis_cofins_new)},
                                {QStringLiteral("CODIGO_EMPRESA"), bruto(nota, "CODIGO_EMPRESA")}});
        if (!q->IsEmpty()) {
            // Credit needs both conditions: tax type 1 and the code entering the average cost. A
            // null INCIDE_CUSTO_MEDIO counts as 0 and gives no credit.
            const bool credita = inteiro(q.get(), "CODIGO_TIPO_TRIBUTACAO") == 1 && inteiro(q.get(), "INCIDE_CUSTO_MEDIO") == 1;
            for (TDBCheckBox* c : {cbCreditaPIS, cbCreditaCOFINS}) {
                // The click handler has to run for each box even when its state is already right.
                // Setting an unchanged box would not run it, hence the direct call in the other
                // branch; doing both for a changed box would run it twice.
                if (c->Checked() != credita)
                    c->SetChecked(credita);  // runs the box's click handler
                else
                    CaixaCreditoClick(c);
                // The credit now follows from the code, so the user can no longer change the box.
                c->SetEnabled(false);
            }
            if (emEdicao(item)) {
                // The deduction flags are refreshed on each pass, even with the same code, because
                // CalculaBasePisCofinsLiminar reads them from the item and not from the code
                // table.
                for (const char* c : {"POSSUI_EXCECAO_BASE_PIS_COFINS", "DEDUZ_ICMS_BASE_PIS", "DEDUZ_ICMS_BASE_COFINS", "DEDUZ_FECP_BASE_PIS",
                                      "DEDUZ_FECP_BASE_COFINS"})
                    grava(item, c, bruto(q.get(), c));
                // The standard rates replace the rates of the item on a change of code alone. If
                // the user typed 2.00 and passes through the code again, 2.00 stays; choosing
                // another code whose default is 1.65 makes it 1.65.
                if (mudou) {
                    grava(item, "ALIQUOTA_PERCENTUAL_PIS", bruto(q.get(), "ALIQ_PIS_DEFAULT"));
                    grava(item, "ALIQUOTA_PERCENTUAL_COFINS", bruto(q.get(), "ALIQ_COFINS_DEFAULT"));
                }
            }
        }
    }
    // 6.
    verificaSituacaoItem(false, false, false, false, mudou, false, !marcado(item, "LIBERADO_VALOR_PIS_NFE1"),
                         !marcado(item, "LIBERADO_VALOR_COFINS_NFE1"), false, false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_SituacaoPisCofinsClick(QObject*)
{
    // Focus first, for the same reason as in the IPI search: the old code has to be recorded
    // before the row is written.
    nota_entrada_detalhe_item_novo_tributos_local::focaSePuder(edtSituacaoPisCofins);
    const Variant r = detalhe::pesquisaGlobal2(QStringLiteral("SELECT /*PRG #4489*/ codigo_situacao_pis_cofins \"Código\", descricao "
                                                              "\"Descrição\" FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE operacao = "
                                                              "'E' ORDER BY \"Código\""),
                                               1, 1, 1);
    if (r.IsNull() || !emEdicao(MainTable))
        return;
    // The code is one for both taxes, so it goes into both columns before the exit handler runs.
    grava(MainTable, "SITUACAO_TRIBUTARIA_PIS", r);
    grava(MainTable, "SITUACAO_TRIBUTARIA_COFINS", r);
    edtSituacaoPisCofinsExit(b_SituacaoPisCofins);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtBasePISEnter(QObject*) { base_pis_cofins_old = valor(MainTable, "BASE_CALCULO_PIS"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::edtBasePISExit(QObject*)
{
    base_pis_cofins_new = valor(MainTable, "BASE_CALCULO_PIS");
    // A changed PIS base ends the release of both taxes, so both values are asked for again. The
    // COFINS base below affects its own release alone.
    if (base_pis_cofins_new != base_pis_cofins_old) {
        limpaCaixa(chkLiberadoPIS);
        limpaCaixa(chkLiberadoCOFINS);
    }
    verificaSituacaoItem(false, false, false, false, false, false, !marcado(MainTable, "LIBERADO_VALOR_PIS_NFE1"),
                         !marcado(MainTable, "LIBERADO_VALOR_COFINS_NFE1"), false, false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtBaseCOFINSEnter(QObject*) { Base_Calculo_Cofins_old = valor(MainTable, "BASE_CALCULO_COFINS"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::edtBaseCOFINSExit(QObject*)
{
    Base_Calculo_Cofins_new = valor(MainTable, "BASE_CALCULO_COFINS");
    // The PIS release is kept here. The PIS value is still asked for when its box is not ticked,
    // since the seventh flag depends on the mark and not on what changed.
    if (Base_Calculo_Cofins_new != Base_Calculo_Cofins_old)
        limpaCaixa(chkLiberadoCOFINS);
    verificaSituacaoItem(false, false, false, false, false, false, !marcado(MainTable, "LIBERADO_VALOR_PIS_NFE1"),
                         !marcado(MainTable, "LIBERADO_VALOR_COFINS_NFE1"), false, false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtAliquotaPISEnter(QObject*) { aliq_pis_old = valor(MainTable, "ALIQUOTA_PERCENTUAL_PIS"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::edtAliquotaPISExit(QObject*)
{
    aliq_pis_new = valor(MainTable, "ALIQUOTA_PERCENTUAL_PIS");
    if (aliq_pis_new != aliq_pis_old)
        limpaCaixa(chkLiberadoPIS);
    // A rate belongs to one tax, so the COFINS flag stays false and its value is not asked for.
    // The unit value follows the recompute.
    verificaSituacaoItem(false, false, false, false, false, false, !marcado(MainTable, "LIBERADO_VALOR_PIS_NFE1"), false, false, false);
    Valor_Unitario(edtAliquotaPIS);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtAliquotaCOFINSEnter(QObject*) { aliq_cofins_old = valor(MainTable, "ALIQUOTA_PERCENTUAL_COFINS"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::edtAliquotaCOFINSExit(QObject*)
{
    aliq_cofins_new = valor(MainTable, "ALIQUOTA_PERCENTUAL_COFINS");
    // The mirror of the PIS rate: it clears its own release and sets the eighth flag alone.
    if (aliq_cofins_new != aliq_cofins_old)
        limpaCaixa(chkLiberadoCOFINS);
    verificaSituacaoItem(false, false, false, false, false, false, false, !marcado(MainTable, "LIBERADO_VALOR_COFINS_NFE1"), false, false);
    Valor_Unitario(edtAliquotaCOFINS);
}

// A supplier whose injunction takes the ICMS out of the PIS/COFINS bases: the highlighted ICMS
// and the poverty fund come out of each base the flags name (the code's own when it has an
// exception, else the company's).
void TF_Nota_Entrada_Detalhe_Item_Novo::CalculaBasePisCofinsLiminar(const Valor& mercadoria, const Valor& despesas, const Valor& desconto,
                                                                    const Valor& frete)
{
    // Any answer other than 1 leaves the two bases as they are in the row.
    if (VerificaLiminarExclusaoIcms() != 1)
        return;
    TDataSet* item = MainTable;
    int icmsPis = 0, icmsCofins = 0, fecpPis = 0, fecpCofins = 0;
    // The code's flags were copied into the item by edtSituacaoPisCofinsExit. With the exception
    // set they replace the company's as a block: a code flag of 0 means no deduction, even if the
    // company has 1.
    if (inteiro(item, "POSSUI_EXCECAO_BASE_PIS_COFINS") == 1) {
        icmsPis = inteiro(item, "DEDUZ_ICMS_BASE_PIS");
        icmsCofins = inteiro(item, "DEDUZ_ICMS_BASE_COFINS");
        fecpPis = inteiro(item, "DEDUZ_FECP_BASE_PIS");
        fecpCofins = inteiro(item, "DEDUZ_FECP_BASE_COFINS");
    } else {
        auto e = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ NVL(E.DEDUZ_ICMS_PIS,0) DEDUZ_ICMS_PIS, NVL(E.DEDUZ_ICMS_COFINS,0) "
                                               "DEDUZ_ICMS_COFINS, NVL(E.DEDUZ_FECP_BASE_PIS,0) DEDUZ_FECP_BASE_PIS, "
                                               "NVL(E.DEDUZ_FECP_BASE_COFINS,0) DEDUZ_FECP_BASE_COFINS FROM KORVEL_FIS.EMPRESA E WHERE "
                                               "E.CODIGO_EMPRESA = :CODIGO_EMPRESA")},
                               {{QStringLiteral("CODIGO_EMPRESA"), bruto(notaAberta(), "CODIGO_EMPRESA")}});
        icmsPis = inteiro(e.get(), "DEDUZ_ICMS_PIS");
        icmsCofins = inteiro(e.get(), "DEDUZ_ICMS_COFINS");
        fecpPis = inteiro(e.get(), "DEDUZ_FECP_BASE_PIS");
        fecpCofins = inteiro(e.get(), "DEDUZ_FECP_BASE_COFINS");
    }
    if (!emEdicao(item))
        return;
    // Goods of 1000 with expenses of 50, a discount of 100 and freight of 30 give a base of 980.
    // With ICMS of 180 and a fund of 20, both flags give 780 and the ICMS flag alone gives 800.
    const Valor base = mercadoria + despesas - desconto + frete;
    const Valor icms = valor(item, "VALOR_ICMS_DESTACADO_NFE"), fecp = valor(item, "DIFAL_VALOR_COMBATE_POBREZA");
    auto baseSem = [&](int deduzIcms, int deduzFecp) {
        Valor b = base;
        if (deduzIcms == 1)
            b = b - icms;
        if (deduzFecp == 1)
            b = b - fecp;
        // A deduction larger than the base gives zero instead of a negative base: 100 less 180 is
        // stored as 0.
        return b < Valor() ? Valor() : b;
    };
    // The bases are rebuilt from the amounts passed in, not reduced from what the row holds, so
    // running this twice does not deduct twice. PIS and COFINS may end up different because their
    // flags are independent.
    grava(item, "BASE_CALCULO_PIS", baseSem(icmsPis, fecpPis));
    grava(item, "BASE_CALCULO_COFINS", baseSem(icmsCofins, fecpCofins));
}

// A failed lookup is the database's error, shown as such: a rate of 0 in its place would pass for
// an item without credit.
double TF_Nota_Entrada_Detalhe_Item_Novo::BuscaAliquotaPisCofins(TDataSet* QueryItem, int Imposto)
{
    // The outer joins keep the material's row when it has no product or no fiscal classification.
    // The presumed credit of the product's classification wins, and the material's own is used
    // when that one is null.
    auto q = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ NVL(cp.credito_presumido_pis_cofins, cm.credito_presumido_pis_cofins) "
                                           "CREDITO_PRESUMIDO"),
                            QStringLiteral("  FROM KORVEL_MAT.MATERIAL m, KORVEL_VEN.PRODUTO p, KORVEL_FIS.CLASSIFICACAO_FISCAL cp,"),
                            QStringLiteral("       KORVEL_FIS.CLASSIFICACAO_FISCAL cm"),
                            QStringLiteral(" WHERE p.codigo_material(+) = m.codigo_material"),
                            QStringLiteral("   AND cp.id_classificacao_fiscal(+) = p.id_classificacao_fiscal"),
                            QStringLiteral("   AND cm.id_classificacao_fiscal(+) = m.id_classificacao_fiscal"),
                            QStringLiteral("   AND m.codigo_material = :codigo_material")},
                           {{QStringLiteral("codigo_material"), bruto(QueryItem, "CODIGO_MATERIAL")}});
    // The percentage becomes a fraction here: 60 is held as 0.6. A material that is not found
    // counts as having no presumed credit.
    const double presumido = q->IsEmpty() ? 0.0 : valor(q.get(), "CREDITO_PRESUMIDO").AsFloat() / 100;
    const double observacao =
        BuscaAliquotaObservacaoImposto(Imposto, bruto(QueryItem, "CODIGO_NATUREZA_OPERACAO"), bruto(QueryItem, "CODIGO_EMPRESA"));
    // The result is a fraction, not a percentage. A rate of 1.65 gives 0.0165; with a presumed
    // credit of 60 it gives 0.6 * 1.65 / 100 = 0.0099. If no rate is registered the result is 0 in
    // both cases.
    return presumido > 0 ? presumido * observacao / 100 : observacao / 100;
}

double TF_Nota_Entrada_Detalhe_Item_Novo::BuscaAliquotaObservacaoImposto(int Imposto, const Variant& cfop, const Variant& empresa)
{
    // A row without a company is compared as if it carried the one asked for, so it applies to any
    // company. If the company passed in is itself null, the comparison matches nothing and the
    // rate is 0.
    auto q = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ obs.Aliquota FROM KORVEL_MAT.OBSERVACAO_IMPOSTO obs"),
                            QStringLiteral(" WHERE obs.sequencial_natureza_operacao = :sequencial_natureza_operacao"),
                            QStringLiteral("   AND obs.codigo_tipo_imposto = :codigo_tipo_imposto"),
                            QStringLiteral("   AND nvl(obs.codigo_empresa, :codigo_empresa) = :codigo_empresa")},
                           {{QStringLiteral("sequencial_natureza_operacao"), cfop},
                            {QStringLiteral("codigo_tipo_imposto"), Variant(Imposto)},
                            {QStringLiteral("codigo_empresa"), empresa}});
    // Returns the percentage as stored; BuscaAliquotaPisCofins does the division by 100.
    return q->IsEmpty() ? 0.0 : valor(q.get(), "ALIQUOTA").AsFloat();
}

// --- ISS -------------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::edtBaseISSEnter(QObject*) { base_iss_old = valor(MainTable, "BASE_CALCULO_ISS"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::edtBaseISSExit(QObject*)
{
    base_iss_new = valor(MainTable, "BASE_CALCULO_ISS");
    // Base and rate work alike for ISS: a real change ends the release, and the ninth flag then
    // asks for the value. With no change and the box ticked, the flag is false and the typed value
    // is kept.
    if (base_iss_new != base_iss_old)
        limpaCaixa(chkLiberadoISS);
    verificaSituacaoItem(false, false, false, false, false, false, false, false, !marcado(MainTable, "LIBERADO_VALOR_ISS1"), false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtAliquotaISSEnter(QObject*) { aliq_iss_old = valor(MainTable, "ALIQUOTA_ISS"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::edtAliquotaISSExit(QObject*)
{
    aliq_iss_new = valor(MainTable, "ALIQUOTA_ISS");
    // Compared with the rate taken on entry, so passing through the edit does not cost the user a
    // released value.
    if (aliq_iss_new != aliq_iss_old)
        limpaCaixa(chkLiberadoISS);
    verificaSituacaoItem(false, false, false, false, false, false, false, false, !marcado(MainTable, "LIBERADO_VALOR_ISS1"), false);
}

// --- release boxes of the IPI, PIS/COFINS and ISS values ---------------------------------------------

bool TF_Nota_Entrada_Detalhe_Item_Novo::LiberaValorTributo(TDBCheckBox* caixa, bool marcada, bool peloUsuario)
{
    // Handles the four boxes of these pages and returns true for them; false tells the caller that
    // the box belongs elsewhere. marcada is used by the PIS/COFINS branch alone, while peloUsuario
    // decides in each branch whether clearing the box asks for a recompute.
    TDataSet* item = MainTable;
    if (caixa == chkLiberadoIPI) {
        if (texto(item, "SITUACAO_TRIBUTARIA_IPI").isEmpty()) {
            // Clearing a ticked box can run its click handler and lead back here. Testing Checked
            // first ends that: on the second pass the box is already clear.
            if (caixa->Checked())
                caixa->SetChecked(false);
            nota_entrada_detalhe_item_novo_tributos_local::travaValorTributo(edtAliquotaIPI);
            // Without a code there is no value to type either.
            nota_entrada_detalhe_item_novo_tributos_local::travaValorTributo(edtValorIPI);
            return true;
        }
        nota_entrada_detalhe_item_novo_tributos_local::liberaValorTributo(edtAliquotaIPI);
        ValidaSituacaoTributariaIPI(texto(item, "SITUACAO_TRIBUTARIA_IPI"), false, edtAliquotaIPI, edtValorIPI, caixa, consultasDoDetalhe());
        // Ticked, the focus goes to the value to be typed. Cleared by the user, the value is asked
        // for again to replace the typed one. Cleared by code, nothing is asked here, because the
        // exit handlers that clear it make their own recompute call.
        if (caixa->Checked())
            nota_entrada_detalhe_item_novo_tributos_local::focaSePuder(edtValorIPI);
        else if (peloUsuario)
            verificaSituacaoItem(false, false, false, true, false, false, false, false, false, false);
        return true;
    }
    if (caixa == chkLiberadoISS) {
        // Both amounts must be greater than zero, so zero and negative ones count as missing: a
        // base of 1000 with a rate of 0 keeps the ISS value locked.
        if (!(valor(item, "BASE_CALCULO_ISS") > Valor()) || !(valor(item, "ALIQUOTA_ISS") > Valor())) {
            if (caixa->Checked())
                caixa->SetChecked(false);
            // Typed only through its box, which waits for a base and a rate.
            caixa->SetEnabled(false);
            nota_entrada_detalhe_item_novo_tributos_local::travaValorTributo(edtValorISS);
            return true;
        }
        nota_entrada_detalhe_item_novo_tributos_local::liberaValorTributo(edtValorISS);
        // The value edit was made writable just before, so this call decides its final state
        // together with the base, the rate and the box.
        HabilitaCampoValorLiberado(edtBaseISS, edtAliquotaISS, edtValorISS, caixa);
        if (caixa->Checked())
            nota_entrada_detalhe_item_novo_tributos_local::focaSePuder(edtValorISS);
        else if (peloUsuario)
            verificaSituacaoItem(false, false, false, false, false, false, false, false, true, false);
        return true;
    }
    if (caixa == chkLiberadoPIS || caixa == chkLiberadoCOFINS) {
        // Both marks go into the row, whichever box was clicked, before the check for a missing
        // code that may clear them again.
        grava(item, "LIBERADO_VALOR_PIS_NFE1", Variant(chkLiberadoPIS->Checked() ? 1 : 0));
        grava(item, "LIBERADO_VALOR_COFINS_NFE1", Variant(chkLiberadoCOFINS->Checked() ? 1 : 0));
        if (texto(item, "SITUACAO_TRIBUTARIA_PIS").isEmpty()) {
            // The code is shared, so without it neither value can be released, and both boxes and
            // both values are closed together.
            for (TDBCheckBox* c : {chkLiberadoPIS, chkLiberadoCOFINS})
                if (c->Checked())
                    c->SetChecked(false);
            nota_entrada_detalhe_item_novo_tributos_local::travaValorTributo(edtValorPIS);
            nota_entrada_detalhe_item_novo_tributos_local::travaValorTributo(edtValorCOFINS);
            return true;
        }
        nota_entrada_detalhe_item_novo_tributos_local::liberaValorTributo(edtValorPIS);
        nota_entrada_detalhe_item_novo_tributos_local::liberaValorTributo(edtValorCOFINS);
        ValidaSituacaoTributariaPisCofins(texto(item, "SITUACAO_TRIBUTARIA_PIS"), false, edtAliquotaPIS, edtValorPIS, edtAliquotaCOFINS,
                                          edtValorCOFINS, chkLiberadoPIS, chkLiberadoCOFINS, consultasDoDetalhe());
        const bool pis = caixa == chkLiberadoPIS;
        if (marcada)
            nota_entrada_detalhe_item_novo_tributos_local::focaSePuder(pis ? edtValorPIS : edtValorCOFINS);
        else if (peloUsuario)
            verificaSituacaoItem(false, false, false, false, false, false, pis, !pis, false, false);
        return true;
    }
    return false;
}

// --- IVA ---------------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::edtRubroEnter(QObject*) { sit_trib_Old = texto(MainTable, "CODIGO_SITUACAO_TRIBUTARIA"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::edtRubroExit(QObject*)
{
    TDataSet* item = MainTable;
    if (edtRubro->Text().trimmed().isEmpty()) {
        if (emEdicao(item))
            grava(item, "DESCRICAO_SITUACAO_TRIBUTARIA", Variant());
        // Unlike the IPI and PIS/COFINS codes, an empty code here aborts instead of returning, so
        // a caller does not carry on without it.
        Abort();
    }
    const QString anterior = sit_trib_Old;
    sit_trib_New = texto(item, "CODIGO_SITUACAO_TRIBUTARIA");
    const bool mudou = sit_trib_New != anterior;
    Variant descricao;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.SITUACAO_TRIBUTARIA"), QStringLiteral("descricao"),
                                  QStringLiteral("codigo_situacao_tributaria"), descricao, Variant(sit_trib_New));
    if (emEdicao(item))
        grava(item, "DESCRICAO_SITUACAO_TRIBUTARIA", descricao);
    // The observation box as on the ICMS page, with a locked IVA rate in place of a refused code.
    auto tipoDe = [](const QString& cst) {
        // An empty code gives an empty type without a query. The type is compared as trimmed text,
        // so an empty result simply counts as different from 1.
        Variant tipo;
        if (!cst.isEmpty())
            U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.SITUACAO_TRIBUTARIA"), QStringLiteral("codigo_tipo_tributacao"),
                                          QStringLiteral("codigo_situacao_tributaria"), tipo, Variant(cst));
        return VarToStr(tipo).trimmed();
    };
    // Read before the recompute further down, so the observation box follows the rate edit as the
    // user found it.
    const bool bloqueada = !edtAliquotaIva->Enabled();
    if (texto(notaAberta(), "SITUACAO") != QLatin1String("F")) {
        if (bloqueada)
            cbImprimeObsLivros->SetEnabled(true);
        // What counts is whether the tax type moves into or out of 1. From 2 to 1 the box is
        // ticked exactly when the rate is locked; from 1 to 2 its click handler runs with the tick
        // as it stands; from 2 to 3 nothing happens. An item that had no code before goes straight
        // to the click handler.
        if (mudou && !anterior.isEmpty()) {
            const QString tipoAnterior = tipoDe(anterior), tipoNovo = tipoDe(sit_trib_New);
            if (tipoAnterior != QLatin1String("1") && tipoNovo == QLatin1String("1"))
                cbImprimeObsLivros->SetChecked(bloqueada);
            else if (tipoAnterior == QLatin1String("1") && tipoNovo != QLatin1String("1"))
                cbImprimeObsLivrosClick(cbImprimeObsLivros);
        } else if (anterior.isEmpty()) {
            cbImprimeObsLivrosClick(cbImprimeObsLivros);
        }
    } else {
        cbImprimeObsLivros->SetEnabled(false);
    }
    // An unchanged code still asks for the recompute while the inciso edit can take the focus.
    // Otherwise leaving the code untouched passes false for both ICMS flags.
    const bool recalcula = mudou || edtIvaInciso->CanFocus();
    verificaSituacaoItem(recalcula, recalcula, false, false, false, false, false, false, false, false);
    Valor_Unitario(edtRubro);
}

// The ICMS code search of the ICMS page, its observation box and the IVA "Rubro": every code by
// its description.
Variant TF_Nota_Entrada_Detalhe_Item_Novo::PesquisaSituacaoTributaria()
{
    return detalhe::pesquisaGlobal2(QStringLiteral("SELECT Descricao \"Descrição\", Codigo_situacao_tributaria \"Código\" FROM "
                                                   "KORVEL_FIS.SITUACAO_TRIBUTARIA ORDER BY Descricao"),
                                    2, 1, 1);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::b_RubroClick(QObject*)
{
    // Entering the edit records the code in sit_trib_Old before the search result is written;
    // without it edtRubroExit could compare with a stale code.
    nota_entrada_detalhe_item_novo_tributos_local::focaSePuder(edtRubro);
    const Variant r = PesquisaSituacaoTributaria();
    if (r.IsNull() || !emEdicao(MainTable))
        return;
    grava(MainTable, "CODIGO_SITUACAO_TRIBUTARIA", r);
    edtRubroExit(b_Rubro);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtAliquotaIvaEnter(QObject*) { aliq_Old = valor(MainTable, "ICMS"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::edtAliquotaIvaExit(QObject*)
{
    // The unit value runs first here, so the rate compared next is the one in the row after it.
    Valor_Unitario(edtAliquotaIva);
    aliq_New = valor(MainTable, "ICMS");
    const bool mudou = aliq_New != aliq_Old;
    // Both ICMS flags follow the change; with the same rate the call is still made, with no tax
    // singled out.
    verificaSituacaoItem(mudou, mudou, false, false, false, false, false, false, false, false);
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtBaseIvaEnter(QObject*) { base_Old = valor(MainTable, "BASE_CALCULO_ICMS"); }

// A base typed here is the clerk's: the item is marked as taxed by hand.
void TF_Nota_Entrada_Detalhe_Item_Novo::edtBaseIvaExit(QObject*)
{
    base_New = valor(MainTable, "BASE_CALCULO_ICMS");
    if (base_New != base_Old) {
        // The guard lives until the end of this block, so baseIvaDigitada covers both the
        // recompute and the write of the mark, and it is released even if one of them throws.
        detalhe::Reentrada guarda(baseIvaDigitada);
        // The first flag stays false here, whereas a changed code or rate sets both. The manual
        // mark is written after this call, so a recompute that aborts leaves the item unmarked.
        verificaSituacaoItem(false, true, false, false, false, false, false, false, false, false);
        if (emEdicao(MainTable))
            grava(MainTable, "TRIBUTACAO_ALTERADA_MANUAL", Variant(1));
    } else {
        // An unchanged base still passes through the recompute with no flag set and leaves the
        // manual mark as it is.
        verificaSituacaoItem(false, false, false, false, false, false, false, false, false, false);
    }
}

void TF_Nota_Entrada_Detalhe_Item_Novo::edtValorIvaEnter(QObject*) { valor_icms_old = valor(MainTable, "VALOR_ICMS_NFE"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::edtValorIvaExit(QObject*)
{
    valor_icms_new = valor(MainTable, "VALOR_ICMS_NFE");
    // A typed tax value marks the item as taxed by hand but asks for no recompute, so this handler
    // does not replace the amount just typed. An unchanged value leaves the mark alone.
    if (valor_icms_new != valor_icms_old && emEdicao(MainTable))
        grava(MainTable, "TRIBUTACAO_ALTERADA_MANUAL", Variant(1));
}

} // namespace korvel::invoices
