// The item editor's DIFAL and ICMS relief: the DIFAL group of the ICMS page (rates of origin and
// destination, the differential, the DIFAL base and value), the "DIFAL" page that shares the
// DIFAL between the two states and figures the poverty fund, the automatic "DIF (+)" box, and
// the relief rate, value, reason and adjustment code by the company's billing method.
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Tela.h"

#include "framework/core/U_Rotinas_BD.h"
#include "invoices/tributacao_item_entrada.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <QPalette>

#include <functional>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
using namespace item::tela;
using detalhe::emEdicao;

namespace {
namespace nota_entrada_detalhe_item_novo_difal_local {

// A caption of two lines over its edit, for the narrow columns of the DIFAL group.
TDBEdit* campoDifal(QWidget* pai, const char* nome, const char* coluna, const QString& legenda, int x, int y, int w)
{
    // The caption takes 26 pixels and the edit starts right under it, so y is the top of the
    // caption: with y = 12 the edit lies at 38 and ends at 59, inside the 62 pixels of gbDifal.
    // The label is 4 wider than the edit to give the words room to wrap.
    auto* l = new TLabel(pai);
    l->SetCaption(legenda);
    l->SetBounds(x, y, w + 4, 26);
    l->setWordWrap(true);
    l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
    auto* e = cria<TDBEdit>(pai, nome, x, y + 26, w, 21);
    e->SetDataField(QString::fromLatin1(coluna));
    return e;
}

// Enabling and colour change together here; a caller that must keep a colour set elsewhere calls
// SetEnabled directly instead, as HabilitaCamposDifalIcms does for the base.
void abreCampoDifal(TControl* c, bool on)
{
    c->SetEnabled(on);
    c->SetColor(on ? clWindow() : QColor(0xF4, 0xF7, 0xFC));
}

// A null control, or one that cannot take the focus at the moment, is skipped, so callers need not
// test the state of the page first.
void focaCampoDifal(TControl* c)
{
    if (c && c->CanFocus())
        c->SetFocus();
}

} // namespace nota_entrada_detalhe_item_novo_difal_local
} // namespace

// --- layout ------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::criaPaginaDifal()
{
    // The ICMS page: the price-list box moves up beside the code, the relief beside the deferral,
    // the DIFAL group below them.
    chkModalidadeIcms->SetBounds(180, 2, 196, 17);
    // The rows of the rate and of the deferral close up so that the group fits under them.
    for (QWidget* w : tsICMS->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // This box gets a fixed place of its own; the continue keeps it out of the shifts below,
        // which would otherwise add to it.
        if (w == gbObservacaoLivros) {
            w->setGeometry(410, 2, 258, w->height());
            continue;
        }
        // The two bands are tested on the position before the move, so a widget shifts once: y =
        // 45 goes to 38, y = 90 goes to 78. The loop must run before the relief fields and gbDifal
        // are created, since they are placed in final coordinates and the relief fields would fall
        // into a band. A second run would shift the rows again.
        if (w->y() >= 40 && w->y() < 80)
            w->move(w->x(), w->y() - 7);
        else if (w->y() >= 80 && w->y() < 125)
            w->move(w->x(), w->y() - 12);
    }
    // Right of the design: "ICMS Destacado Nota" and these captions are wider in the screens' font,
    // so each field starts past the caption before it (the supplier's group moves right for them).
    Edt_AliquotaDesoneracao = campo(tsICMS, "Edt_AliquotaDesoneracao", "ALIQUOTA_DESONERACAO", QStringLiteral("Alíq. Desoneração"), 198, 74, 80);
    Edt_ValorDesoneracao = campo(tsICMS, "Edt_ValorDesoneracao", "VALOR_DESONERACAO", QStringLiteral("Valor Desoneração"), 302, 74, 80);
    chkLiberadaValorDesoneracao = caixa(tsICMS, "chkLiberadaValorDesoneracao", "LIBERA_VALOR_DESONERACAO1", QString(), 386, 91, 17);
    chkLiberadaValorDesoneracao->SetHint(QStringLiteral("Alterar o valor da Desoneração"));

    // The group starts at y = 111, in the space that the second band's shift of 12 pixels opens
    // up, and ends at 173.
    gbDifal = cria<TGroupBox>(tsICMS, "gbDifal", 2, 111, 390, 62);
    gbDifal->SetCaption(QStringLiteral("Diferencial de Alíquota"));
    Edt_AliquotaEstadoOrigem = nota_entrada_detalhe_item_novo_difal_local::campoDifal(gbDifal, "Edt_AliquotaEstadoOrigem", "ALIQUOTA_ESTADO_ORIGEM", QStringLiteral("Alíquota Origem"), 6, 12, 58);
    DBEdit37 = nota_entrada_detalhe_item_novo_difal_local::campoDifal(gbDifal, "DBEdit37", "ALIQUOTA_ICMS_INTERNO", QStringLiteral("Aliq. ICMS Interno"), 70, 12, 60);
    DBEdit45 = nota_entrada_detalhe_item_novo_difal_local::campoDifal(gbDifal, "DBEdit45", "DIFERENCIAL_ALIQUOTA", QStringLiteral("Diferencial Aliquota"), 136, 12, 64);
    // The differential is worked out from the two rates beside it by AtualizaDiferencialAliquota,
    // so the edit is created closed and in the grey of a computed field.
    DBEdit45->SetEnabled(false);
    DBEdit45->SetColor(clMenu());
    DBEditBASEDIFERENCIAL = nota_entrada_detalhe_item_novo_difal_local::campoDifal(gbDifal, "DBEditBASEDIFERENCIAL", "BASE_DIFERENCIAL_ALIQUOTA", QStringLiteral("Base Cálculo"), 206, 12, 80);
    CKLIBERABASEDIF = caixa(gbDifal, "CKLIBERABASEDIF", "LIBERA_BASE_DIF_ALIQUOTA", QString(), 288, 40, 17);
    CKLIBERABASEDIF->SetHint(QStringLiteral("Alterar o valor da base de cálculo diferencial aliquota"));
    Edt_ValorDiferencialAliquota =
        nota_entrada_detalhe_item_novo_difal_local::campoDifal(gbDifal, "Edt_ValorDiferencialAliquota", "VALOR_DIFERENCIAL_ALIQUOTA", QStringLiteral("Valor Dif. Alíquota"), 308, 12, 76);
    Edt_ValorDiferencialAliquota->SetColor(clMenu());

    // The "DIFAL" page: what the destination state takes, the interstate rate, the two shares and
    // the poverty fund.
    QWidget* p = tsDifal;
    // These edits are bound to the DIFAL_ columns of the item. CalculaDifalPartilha reads its
    // rates from those columns and writes its results back to them, so the calculation goes
    // through the dataset and not through the edits.
    edtDifaBaseCalcUFTermino = campo(p, "edtDifaBaseCalcUFTermino", "DIFAL_BASE_ICMS_DESTINO", QStringLiteral("Base Calc. UF Término"), 8, 8, 110);
    edtDifaAliquotaUFDestino = campo(p, "edtDifaAliquotaUFDestino", "DIFAL_ALIQUOTA_ICMS_DESTINO", QStringLiteral("Alíquota UF Término"), 136, 8, 90);
    edtDifaPercentualPartilha = campo(p, "edtDifaPercentualPartilha", "DIFAL_PERCENTUAL_PARTILHA", QStringLiteral("Percentual Partilha"), 250, 8, 90);
    edtAliquotaReducaoUfDest =
        campo(p, "edtAliquotaReducaoUfDest", "DIFAL_ALIQUOTA_REDUCAO_DESTINO", QStringLiteral("Alíq. Redução UF Término"), 364, 8, 110);
    edtDifaAliquotaInterEstadual =
        campo(p, "edtDifaAliquotaInterEstadual", "DIFAL_ALIQUOTA_INTERESTADUAL", QStringLiteral("Alíquota InterEstadual"), 498, 8, 110);
    edtDifaValorICMSInicio = campo(p, "edtDifaValorICMSInicio", "DIFAL_VALOR_ICMS_INICIO", QStringLiteral("Valor ICMS Início"), 8, 56, 110);
    edtDifaValorICMSDestino = campo(p, "edtDifaValorICMSDestino", "DIFAL_VALOR_ICMS_DESTINO", QStringLiteral("Valor ICMS Término"), 136, 56, 110);
    edtDifaPercentualPobreza = campo(p, "edtDifaPercentualPobreza", "DIFAL_PERCENTUAL_POBREZA", QStringLiteral("% Combate Pobreza"), 264, 56, 90);
    edtDifaValorCombatePobreza =
        campo(p, "edtDifaValorCombatePobreza", "DIFAL_VALOR_COMBATE_POBREZA", QStringLiteral("Valor Combate Pobreza"), 378, 56, 110);
    btnCalculoDifal = cria<TButton>(p, "btnCalculoDifal", 518, 70, 90, 25);
    btnCalculoDifal->SetCaption(QStringLiteral("Calcular"));
}

// Needs the controls made by criaPaginaDifal, since it assigns to them without a null test. The
// origin rate, the internal rate and the relief rate have an enter and exit pair: the enter
// handler keeps the old value and the exit handler compares with it.
void TF_Nota_Entrada_Detalhe_Item_Novo::ligaEventosDifal()
{
    Edt_AliquotaEstadoOrigem->OnEnter = [this](QObject* s) { Edt_AliquotaEstadoOrigemEnter(s); };
    Edt_AliquotaEstadoOrigem->OnExit = [this](QObject* s) { Edt_AliquotaEstadoOrigemExit(s); };
    DBEdit37->OnEnter = [this](QObject* s) { DBEdit37Enter(s); };
    DBEdit37->OnExit = [this](QObject* s) { DBEdit37Exit(s); };
    DBEditBASEDIFERENCIAL->OnExit = [this](QObject* s) { DBEditBASEDIFERENCIALExit(s); };
    DBEdit45->OnExit = [this](QObject* s) { DBEdit45Exit(s); };
    CKLIBERABASEDIF->OnClick = [this](QObject* s) { CKLIBERABASEDIFClick(s); };
    btnCalculoDifal->OnClick = [this](QObject* s) { btnCalculoDifalClick(s); };
    edtDifaValorCombatePobreza->OnExit = [this](QObject* s) { edtDifaValorCombatePobrezaExit(s); };
    Edt_AliquotaDesoneracao->OnEnter = [this](QObject* s) { Edt_AliquotaDesoneracaoEnter(s); };
    Edt_AliquotaDesoneracao->OnExit = [this](QObject* s) { Edt_AliquotaDesoneracaoExit(s); };
}

// Showing the editor: the IPI and PIS/COFINS codes are applied once, the DIFAL base box sets its
// edit, the differential and its cost box follow the rates; the DIFAL amount is never typed.
void TF_Nota_Entrada_Detalhe_Item_Novo::PreparaPaginasTributos()
{
    // A refused code has shown its message; the rest of the preparation still runs.
    auto umaVez = [](const std::function<void()>& passo) {
        // Only EAbort is swallowed, so one refused code does not stop the steps after it; other
        // exceptions still leave the method.
        try {
            passo();
        } catch (const EAbort&) {
        }
    };
    // An empty code is not put through its exit handler, so a new item without one is not
    // validated just because the editor opens.
    if (!texto(MainTable, "SITUACAO_TRIBUTARIA_IPI").isEmpty())
        umaVez([this] { edtSituacaoIPIExit(edtSituacaoIPI); });
    if (!texto(MainTable, "SITUACAO_TRIBUTARIA_PIS").isEmpty())
        umaVez([this] { edtSituacaoPisCofinsExit(edtSituacaoPisCofins); });
    // The release box comes first and HabilitaCamposDifalIcms second, because the second has the
    // last word on whether the base is enabled and greys it when the item has no DIFAL. Swapped,
    // the box's handler would recolour a closed base.
    CKLIBERABASEDIFClick(CKLIBERABASEDIF);
    HabilitaCamposDifalIcms();
    Edt_ValorDiferencialAliquota->SetEnabled(false);
    Edt_ValorDiferencialAliquota->SetColor(clMenu());
}

// --- the DIFAL group of the ICMS page ------------------------------------------------------------

bool TF_Nota_Entrada_Detalhe_Item_Novo::VerificaCteDifal()
{
    // The model is tested first, so a note of another model is answered without a query.
    TDataSet* nota = notaAberta();
    if (texto(nota, "CODIGO_MODELO_DOCUMENTO") != QLatin1String("57"))
        return false;
    // The amount is worked out by the database package for the whole note, from its key; this
    // method reduces it to a yes or no, true above zero.
    auto q = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ KORVEL_MAT.PKG_ITEM_ENTRADA.CALCULA_DIFAL_CTE(:SEQUENCIAL_NOTA_ENTRADA) CALCULA "
                                           "FROM KORVEL.DUAL")},
                           {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), bruto(nota, "SEQUENCIAL_NOTA_ENTRADA")}});
    return valor(q.get(), "CALCULA") > Valor();
}

// Opens or closes the DIFAL group from two sources: the type of the item's CFOP, read from its
// table, and V_CteDifal. It changes the controls and writes nothing to the item.
void TF_Nota_Entrada_Detalhe_Item_Novo::HabilitaCamposDifalIcms()
{
    const QString cfop = texto(MainTable, "CODIGO_NATUREZA_OPERACAO");
    QString tipo;
    // Without a CFOP the lookup is skipped and the type stays empty, so V_CteDifal alone decides.
    if (!cfop.isEmpty()) {
        Variant v;
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.NATUREZA_OPERACAO"), QStringLiteral("TIPO_NATUREZA"),
                                      QStringLiteral("CODIGO_NATUREZA_OPERACAO"), v, Variant(cfop));
        tipo = VarToStr(v).trimmed();
    }
    const bool difal = tipo == QLatin1String("FE") || V_CteDifal;
    // With automatic entry tax the three rate edits are left in the state they already have; the
    // base and its release box below still follow the CFOP.
    if (!vImpostoEntradaAutomatico) {
        nota_entrada_detalhe_item_novo_difal_local::abreCampoDifal(DBEdit45, false);
        nota_entrada_detalhe_item_novo_difal_local::abreCampoDifal(Edt_AliquotaEstadoOrigem, difal);
        nota_entrada_detalhe_item_novo_difal_local::abreCampoDifal(DBEdit37, difal);
    }
    // The base's colour is its release box's: only its enabling follows the CFOP.
    DBEditBASEDIFERENCIAL->SetEnabled(difal);
    // The closed grey is forced only when there is no DIFAL. When there is, the colour given by
    // CKLIBERABASEDIFClick stays.
    if (!difal)
        DBEditBASEDIFERENCIAL->SetColor(QColor(0xF4, 0xF7, 0xFC));
    CKLIBERABASEDIF->SetEnabled(difal);
}

// Stores the internal rate against the origin rate as the differential, then lets the credit box
// follow. A frozen note or an item that is not being edited is left untouched.
void TF_Nota_Entrada_Detalhe_Item_Novo::AtualizaDiferencialAliquota()
{
    TDataSet* item = MainTable;
    if (notaCongelada(notaAberta()) || !emEdicao(item))
        return;
    grava(item, "DIFERENCIAL_ALIQUOTA",
          CalculaDiferencialAliquota(valor(item, "ALIQUOTA_ICMS_INTERNO"), valor(item, "ALIQUOTA_ESTADO_ORIGEM")));
    // Must come after the write above: MarcaCreditoDifal reads the differential back from the
    // item, and would otherwise decide on the old one.
    MarcaCreditoDifal();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::MarcaCreditoDifal()
{
    TDataSet* item = MainTable;
    if (notaCongelada(notaAberta()) || !emEdicao(item))
        return;
    // The box is ticked when the company's parameter asks for it and the differential is above
    // zero. In other cases it is unticked, even if the user had ticked it by hand.
    const bool marca = VerificaMarcacaoAutoDifal(bruto(notaAberta(), "CODIGO_EMPRESA")) && valor(item, "DIFERENCIAL_ALIQUOTA") > Valor();
    if (cbCreditaDIF->Checked() != marca)
        cbCreditaDIF->SetChecked(marca);  // its click handler stores the flag and the cost follows
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::VerificaMarcacaoAutoDifal(const Variant& empresa)
{
    // NVL makes a parameter left null count as 0, which means no automatic tick.
    auto q = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ NVL(P.MARCAR_AUTO_NOTA_ENTRADA_DIFAL,0) MARCAR_AUTO_NOTA_ENTRADA_DIFAL FROM "
                                           "KORVEL_MAT.PARAMETRO_MATERIAIS P WHERE P.CODIGO_EMPRESA = :CODIGO_EMPRESA")},
                           {{QStringLiteral("CODIGO_EMPRESA"), empresa}});
    return valor(q.get(), "MARCAR_AUTO_NOTA_ENTRADA_DIFAL") > Valor();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_AliquotaEstadoOrigemEnter(QObject*)
{
    // Kept for the exit handler, which compares with it to tell a real change from merely passing
    // through the field.
    aliq_estado_origem_old = valor(MainTable, "ALIQUOTA_ESTADO_ORIGEM");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_AliquotaEstadoOrigemExit(QObject*)
{
    aliq_estado_origem_new = valor(MainTable, "ALIQUOTA_ESTADO_ORIGEM");
    // Leaving the field with the same rate recalculates nothing, so tabbing through the group does
    // not overwrite stored DIFAL amounts.
    if (aliq_estado_origem_new == aliq_estado_origem_old)
        return;
    // The differential is stored before RecalculaDifal runs, so that the recalculation finds the
    // new one in the item.
    AtualizaDiferencialAliquota();
    RecalculaDifal();
}

// Same enter and exit pair as the origin rate, with its own old and new values.
void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit37Enter(QObject*) { aliq_icms_interno_old = valor(MainTable, "ALIQUOTA_ICMS_INTERNO"); }

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit37Exit(QObject*)
{
    aliq_icms_interno_new = valor(MainTable, "ALIQUOTA_ICMS_INTERNO");
    if (aliq_icms_interno_new == aliq_icms_interno_old)
        return;
    AtualizaDiferencialAliquota();
    RecalculaDifal();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEditBASEDIFERENCIALExit(QObject*)
{
    // There is no old value to compare with here: the differential and the DIFAL are worked out
    // again each time the base is left.
    AtualizaDiferencialAliquota();
    RecalculaDifal();
}

void TF_Nota_Entrada_Detalhe_Item_Novo::DBEdit45Exit(QObject* Sender)
{
    Valor_Unitario(Sender);
    MarcaCreditoDifal();
}

// Reached by the user's click and also from PreparaPaginasTributos when the editor is shown, so it
// must give the right state without a change of the box.
void TF_Nota_Entrada_Detalhe_Item_Novo::CKLIBERABASEDIFClick(QObject*)
{
    TDataSet* item = MainTable;
    if (!emEdicao(item))
        return;
    // The box is stored before the edit is handled, so the item already carries the new release
    // mark if the base is computed again below.
    gravaCaixa(CKLIBERABASEDIF, item);
    // A base that cannot take the focus goes to the second branch whatever the box says: it
    // becomes read-only and nothing is computed. This keeps showing the editor on another page
    // from replacing a stored base.
    if (CKLIBERABASEDIF->Checked() && DBEditBASEDIFERENCIAL->CanFocus()) {
        DBEditBASEDIFERENCIAL->SetReadOnly(false);
    } else {
        // Untied, the computed base comes back.
        if (DBEditBASEDIFERENCIAL->CanFocus())
            CalculaDifalMercadoria();
        // The base is computed first and locked afterwards.
        DBEditBASEDIFERENCIAL->SetReadOnly(true);
    }
    // Grey is the starting colour; HabilitaCampoLiberado runs after it with the release box, so
    // whatever it sets stands.
    DBEditBASEDIFERENCIAL->SetColor(clBtnFace());
    HabilitaCampoLiberado(DBEditBASEDIFERENCIAL, CKLIBERABASEDIF);
}

// --- the DIFAL page ------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::tbDifalShow(QObject*) { nota_entrada_detalhe_item_novo_difal_local::focaCampoDifal(edtDifaBaseCalcUFTermino); }

void TF_Nota_Entrada_Detalhe_Item_Novo::btnCalculoDifalClick(QObject*)
{
    // The split comes first because it rewrites the poverty fund; the fund's exit handler is then
    // called by hand, since a value written by code does not make the user leave the field.
    CalculaDifalPartilha();
    edtDifaValorCombatePobrezaExit(btnCalculoDifal);
}

// The poverty fund comes out of the PIS/COFINS bases of a supplier with the injunction.
void TF_Nota_Entrada_Detalhe_Item_Novo::edtDifaValorCombatePobrezaExit(QObject*)
{
    // The item is worked out again only with the injunction and a highlighted ICMS above zero. The
    // PIS and COFINS flags are passed as true only where the matching release mark is unset, so a
    // value the user has released is not asked for.
    if (VerificaLiminarExclusaoIcms() == 1 && valor(MainTable, "VALOR_ICMS_DESTACADO_NFE") > Valor())
        verificaSituacaoItem(false, false, false, false, true, false, !marcado(MainTable, "LIBERADO_VALOR_PIS_NFE1"),
                             !marcado(MainTable, "LIBERADO_VALOR_COFINS_NFE1"), false, false);
}

// Splits the DIFAL between the two states. It takes its rates from the item, fills in a missing
// share or fund percentage, gets the base and value by the form of calculation, and stores the
// destination base, the two shares and the fund. An item not in edit is left alone.
void TF_Nota_Entrada_Detalhe_Item_Novo::CalculaDifalPartilha()
{
    TDataSet* item = MainTable;
    TDataSet* nota = notaAberta();
    if (!emEdicao(item))
        return;
    // 1. The form of the item, stored whatever comes of the split.
    QString forma;
    // When the note's detail form asks for an occurrence report the form already on the item is
    // kept; otherwise it is worked out from the tax code, the two states, the supplier, the
    // material and the note's data.
    if (detalheNota() && detalheNota()->solicita_boletim_ocorrencia == 1)
        forma = texto(item, "FORMA_CALCULO_DIFAL");
    else
        forma = RetornaFormaCalculoDifal(texto(item, "CODIGO_SITUACAO_TRIBUTARIA"), texto(nota, "UF_CLIENTE_FORNECEDOR"),
                                         texto(nota, "UF_EMPRESA"), bruto(nota, "CODIGO_FORNECEDOR"), bruto(item, "CODIGO_MATERIAL"),
                                         bruto(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"), bruto(nota, "NATUREZA_ESTABELECIMENTO"),
                                         bruto(nota, "ENQUADRAMENTO"), bruto(item, "ID_CLASSIFICACAO_FISCAL"),
                                         bruto(item, "CODIGO_NATUREZA_OPERACAO"), bruto(nota, "DATA_ENTRADA").AsDateTime());
    // The destructor stores the form on every way out, the early returns below and an exception
    // included. An empty form is stored as null.
    struct GuardaForma {
        TDataSet* item;
        QString forma;
        ~GuardaForma() { grava(item, "FORMA_CALCULO_DIFAL", forma.isEmpty() ? Variant() : Variant(forma)); }
    } guarda{item, forma};

    const Valor cem(100);
    const Valor BI = valor(item, "BASE_CALCULO_ICMS"), AI = valor(item, "DIFAL_ALIQUOTA_INTERESTADUAL"),
                AD = valor(item, "DIFAL_ALIQUOTA_ICMS_DESTINO"), RD = valor(item, "DIFAL_ALIQUOTA_REDUCAO_DESTINO");
    // 2.
    if (valor(item, "DIFAL_PERCENTUAL_PARTILHA").Zero())
        grava(item, "DIFAL_PERCENTUAL_PARTILHA", Variant(100));
    // Written as a negated comparison so that a negative percentage becomes 0 as well. The share
    // above differs: there a zero becomes 100, which gives the destination everything.
    if (!(valor(item, "DIFAL_PERCENTUAL_POBREZA") > Valor()))
        grava(item, "DIFAL_PERCENTUAL_POBREZA", Variant(0));
    const Valor PP = valor(item, "DIFAL_PERCENTUAL_PARTILHA"), FP = valor(item, "DIFAL_PERCENTUAL_POBREZA");
    // 4.
    if (!(AD > Valor() && AI > Valor() && PP > Valor())) {
        // Without the rates or the share there is nothing to split, so the four results are zeroed
        // and amounts from an earlier calculation do not stay on the item.
        for (const char* c : {"DIFAL_BASE_ICMS_DESTINO", "DIFAL_VALOR_ICMS_INICIO", "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_VALOR_COMBATE_POBREZA"})
            grava(item, c, Variant(0));
        // Only a missing destination rate is reported and gets the focus; a missing interstate
        // rate ends the calculation without a message.
        if (!(AD > Valor())) {
            MessageDlg(QStringLiteral("A Alíquota UF Término não foi informada.\rPor Favor Verifique!"), mtWarning, {mbOK});
            nota_entrada_detalhe_item_novo_difal_local::focaCampoDifal(edtDifaAliquotaUFDestino);
        }
        return;
    }
    // 3.1
    if (!(valor(item, "VALOR_MERCADORIA") > Valor()))
        return;
    // 3.2
    const Valor d = CalculaDiferencialAliquota(AD, AI);
    // Base first, then value, because the value is computed on this base. The interstate rate goes
    // before the destination rate in both calls.
    Valor r = CalculaBaseDiferencialAliquota(forma, BI, d, AI, AD, 0, Valor());
    const Valor t = CalculaValorDiferencialAliquota(forma, BI, d, AI, AD, r);
    // The ICMS at the interstate rate, which is taken off the destination's tax below: 12% of 1000
    // gives 120.
    const Valor w = (AI * BI / cem).ArredondaPar(2);
    Valor B = t;
    // Only "U" takes the single base; any other form, an empty one included, is handled as double
    // base.
    if (forma != QLatin1String("U")) {
        // 3.3 Double base: the fund on the ICMS base comes out of the DIFAL before the split.
        if (!(RD > Valor()) && !(FP > Valor())) {
            // With neither a reduction nor a fund, the base and value computed above are used as
            // they are.
            grava(item, "DIFAL_BASE_ICMS_DESTINO", r);
        } else {
            // The base is rebuilt net of interstate tax and grossed up again. With a base of 1000,
            // rates of 12 and 18, a fund of 2 and no reduction: G = 1000 - 120 = 880, J = 0.20, L
            // = 880 / 0.80 = 1100, B = 220 - 120 = 100. A reduction of 10 would first bring G down
            // to 792.
            Valor G = RedondaValores(BI - w, 2);
            if (RD > Valor())
                G = RedondaValores(G - RD * G / cem, 2);
            Valor J = (FP + AD) / cem;
            // Rate and fund together may reach 100%, which would make the divisor 1 - J zero. The
            // fund is then left out of J: 98 + 2 falls back to 0.98.
            if (J >= Valor(1) && AD < cem)
                J = AD / cem;
            // J is put through the check before the division below, which needs 1 - J above zero.
            ValidaAliquotaPorDentro(J * cem, QStringLiteral("Alíquota UF Término"));
            const Valor L = RedondaValores(G / (Valor(1) - J), 2);
            grava(item, "DIFAL_BASE_ICMS_DESTINO", L);
            B = RedondaValores(J * L, 2) - w;
        }
        // The fund is taken on the ICMS base and not on the grossed-up one: 2% of 1000 gives 20.
        const Valor F = FP > Valor() ? RedondaValores(FP / cem * BI, 2) : Valor();
        grava(item, "DIFAL_VALOR_COMBATE_POBREZA", F);
        const Valor destino = RedondaValores((B - F) * PP / cem, 2);
        grava(item, "DIFAL_VALOR_ICMS_DESTINO", destino);
        // The origin's share is what remains after the rounded destination share, so the two add
        // up to B - F to the cent. In the example above B - F is 80: a share of 100 gives 80 and
        // 0, a share of 60 gives 48 and 32.
        grava(item, "DIFAL_VALOR_ICMS_INICIO", RedondaValores(B - F - destino, 2));
    } else {
        // 3.4 Single base: the stored destination base is the unreduced one.
        grava(item, "DIFAL_BASE_ICMS_DESTINO", r);
        // The base must be stored before this step, because r is overwritten with the reduced one.
        // If r is 1000, with a reduction of 10 and rates of 12 and 18, r becomes 900 and B = 162 -
        // 120 = 42.
        if (RD > Valor()) {
            r = Redonda(r - RD * r / cem, 2);
            B = (AD / cem * r).ArredondaPar(2) - w;
        }
        grava(item, "DIFAL_VALOR_ICMS_DESTINO", (PP / cem * B).ArredondaPar(2));
        grava(item, "DIFAL_VALOR_ICMS_INICIO", (B * (cem - PP) / cem).ArredondaPar(2));
        // Here the fund is taken on r, reduced if there was a reduction: 2% of 900 gives 18.
        // Unlike the double base, it is not deducted from B before the split.
        grava(item, "DIFAL_VALOR_COMBATE_POBREZA", FP > Valor() ? (FP / cem * r).ArredondaPar(2) : Valor());
    }
}

// --- ICMS relief ----------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_AliquotaDesoneracaoEnter(QObject*)
{
    aliq_Desoneracao_Old = valor(MainTable, "ALIQUOTA_DESONERACAO");
}

void TF_Nota_Entrada_Detalhe_Item_Novo::Edt_AliquotaDesoneracaoExit(QObject*)
{
    aliq_Desoneracao_New = valor(MainTable, "ALIQUOTA_DESONERACAO");
    const bool mudou = aliq_Desoneracao_New != aliq_Desoneracao_Old;
    // A new rate takes back the release of a typed value. This comes before the next call, which
    // reads the stored release mark to choose its last flag.
    if (mudou)
        limpaCaixa(chkLiberadaValorDesoneracao);
    verificaSituacaoItem(false, false, false, false, false, false, false, false, false, !marcado(MainTable, "LIBERA_VALOR_DESONERACAO1"));
    // Runs after the item's situation has been checked, and only for a changed rate, so passing
    // through the field keeps the stored relief.
    if (mudou)
        CalculaDesoneracaoICMS();
}

// Sets the relief value's edit from its release box. Ticked, the edit gets the focus; unticked by
// the user, the item's relief is worked out again; unticked by code, neither happens.
void TF_Nota_Entrada_Detalhe_Item_Novo::LiberaValorDesoneracao(bool marcada, bool peloUsuario)
{
    TDataSet* item = MainTable;
    HabilitaCampoLiberado(Edt_ValorDesoneracao, chkLiberadaValorDesoneracao);
    if (texto(item, "CODIGO_SITUACAO_TRIBUTARIA").isEmpty()) {
        // An item without a tax situation code cannot have its relief released: the box is
        // unticked again and the edit locked.
        if (chkLiberadaValorDesoneracao->Checked())
            chkLiberadaValorDesoneracao->SetChecked(false);
        Edt_ValorDesoneracao->SetReadOnly(true);
    } else {
        Edt_ValorDesoneracao->SetReadOnly(false);
        if (marcada)
            nota_entrada_detalhe_item_novo_difal_local::focaCampoDifal(Edt_ValorDesoneracao);
        else if (peloUsuario)
            verificaSituacaoItem(false, false, false, false, false, false, false, false, false, true);
    }
    // Read again here instead of using the parameter, because the branch above may have unticked
    // the box.
    const bool ligada = chkLiberadaValorDesoneracao->Checked();
    Edt_ValorDesoneracao->SetEnabled(ligada);
    Edt_ValorDesoneracao->SetColor(ligada ? QColor(0xFF, 0xFF, 0xAE) : clBtnFace());
    // The palette is copied after SetColor and only its Text role is changed, so the colour just
    // set is kept.
    QPalette paleta = Edt_ValorDesoneracao->palette();
    paleta.setColor(QPalette::Text, ligada ? QColor(Qt::black) : QColor(Qt::gray));
    Edt_ValorDesoneracao->setPalette(paleta);
}

// Opens the relief fields by the category's special regime, the occurrence report and the reason
// on the item. At the end, with no report, no reason and no regime, what is left of the relief on
// an item in edit is set to zero, writing only the columns that are not zero already.
void TF_Nota_Entrada_Detalhe_Item_Novo::HabilitaCamposDesoneracao()
{
    TDataSet* item = MainTable;
    TDataSet* nota = notaAberta();
    const int boletim = detalheNota() ? detalheNota()->solicita_boletim_ocorrencia : 0;
    const int regime = inteiro(Q_Categoria, "POSSUI_REGIME_ESPECIAL");
    const bool motivo = !texto(item, "MOTIVO_DESONERACAO_ICMS").isEmpty();
    // 1.
    bool taxa = regime == 1;
    // The company is queried only when a report is asked for and the item has no reason yet, since
    // either of the other answers settles it.
    if (boletim == 1 && (motivo || BuscaExigeBeneficioFiscal(bruto(nota, "CODIGO_EMPRESA")) == 1))
        taxa = true;
    // 2.-3.
    const bool valorLiberado = chkLiberadaValorDesoneracao->Checked();
    // The rate follows the rules above, the value follows its release box, and that box can be
    // used only while the rate is open.
    Edt_AliquotaDesoneracao->SetEnabled(taxa);
    Edt_AliquotaDesoneracao->SetColor(taxa ? clWindow() : clMenu());
    Edt_ValorDesoneracao->SetEnabled(valorLiberado);
    Edt_ValorDesoneracao->SetColor(valorLiberado ? clWindow() : clMenu());
    chkLiberadaValorDesoneracao->SetEnabled(taxa);
    // 4.
    if (boletim == 0 && !motivo && regime == 0 && emEdicao(item))
        for (const char* c : {"VALOR_DESONERACAO", "ALIQUOTA_DESONERACAO", "LIBERA_VALOR_DESONERACAO1"})
            if (!valor(item, c).Zero())
                grava(item, c, Variant(0));
}

void TF_Nota_Entrada_Detalhe_Item_Novo::BuscaCodigoAjusteDesoneracao(const QString& uf, QString& codigo, const Variant& categoria)
{
    auto q = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ A.CODIGO_AJUSTE FROM KORVEL_MAT.CATEGORIA_AJUSTES_EFD A WHERE A.UF = :UF AND "
                                           "A.FINALIDADE = 'ID' AND A.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA")},
                           {{QStringLiteral("UF"), Variant(uf)}, {QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), categoria}});
    // The parameter is always overwritten, with an empty text when the category has no code for
    // the state, so a caller that wants to keep a code must test it before calling.
    codigo = q->IsEmpty() ? QString() : texto(q.get(), "CODIGO_AJUSTE");
}

int TF_Nota_Entrada_Detalhe_Item_Novo::BuscaExigeBeneficioFiscal(const Variant& empresa)
{
    auto q = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ NVL(E.EXIGE_BENEFICIO_FISCAL_ICMS,0) EXIGE_BENEFICIO_FISCAL_ICMS FROM "
                                           "KORVEL_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA")},
                           {{QStringLiteral("CODIGO_EMPRESA"), empresa}});
    return inteiro(q.get(), "EXIGE_BENEFICIO_FISCAL_ICMS");
}

bool TF_Nota_Entrada_Detalhe_Item_Novo::VerificaBeneficioICMSEmpresa(const QString& cst, const Variant& empresa)
{
    auto q = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ B.CODIGO_BENEFICIO FROM KORVEL_FIS.EMPRESA_BENEFICIO_ICMS B WHERE "
                                           "B.CODIGO_EMPRESA = :CODIGO_EMPRESA AND B.CODIGO_SITUACAO_TRIBUTARIA = :CODIGO_SITUACAO_TRIBUTARIA")},
                           {{QStringLiteral("CODIGO_EMPRESA"), empresa}, {QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), Variant(cst)}});
    // The existence of a row is the whole answer; the benefit code itself is not used.
    return !q->IsEmpty();
}

// The relief by the company's billing method: on the ICMS base at the relief rate (Simple), or
// grossed up from the goods value "por dentro" (Gross, Reduced with the base reduction).
void TF_Nota_Entrada_Detalhe_Item_Novo::CalculaDesoneracaoICMS()
{
    TDataSet* item = MainTable;
    TDataSet* nota = notaAberta();
    if (!emEdicao(item))
        return;
    Variant metodoV;
    U_Rotinas_BD::BuscaConfiguracao(QStringLiteral("calculo_faturamento"), metodoV);
    const QString m = VarToStr(metodoV).trimmed();
    const Valor cem(100), um(1);
    const Valor a = valor(item, "ALIQUOTA_DESONERACAO"), V = valor(item, "VALOR_MERCADORIA"), B = valor(item, "BASE_CALCULO_ICMS"),
                red = valor(item, "REDUCAO_ICMS");
    const int P = inteiro(item, "POSSUI_RESOLUCAO_ICMS_SEFAZ");
    const int tipo = V_CodigoTipoTributacao;
    const Variant empresa = bruto(nota, "CODIGO_EMPRESA");
    auto codigoAjuste = [&] {
        // A code already on the item wins; the category's code for the company's state is looked
        // up only when it is empty.
        QString codigo = texto(item, "COD_AJUSTE_ICMS_DESONERADO");
        if (codigo.isEmpty())
            BuscaCodigoAjusteDesoneracao(texto(nota, "UF_EMPRESA"), codigo, bruto(nota, "SEQUENCIAL_CATEGORIA_ENTRADA"));
        return codigo;
    };
    // Nenhuma leaves the item as it stands, while Limpa removes an earlier relief; the other three
    // compute a new value.
    enum class Acao { Nenhuma, Limpa, Simples, Bruta, Reduzida };
    auto aplica = [&](Acao acao, int motivo) {
        switch (acao) {
        case Acao::Nenhuma:
            return;
        case Acao::Limpa:
            // The reason and the adjustment code are cleared together with a value above zero.
            // With no value on the item, a reason that stands there is kept.
            if (valor(item, "VALOR_DESONERACAO") > Valor()) {
                grava(item, "VALOR_DESONERACAO", Variant(0));
                grava(item, "MOTIVO_DESONERACAO_ICMS", Variant());
                grava(item, "COD_AJUSTE_ICMS_DESONERADO", Variant());
            }
            return;
        case Acao::Simples: {
            // A relief rate of 12 on an ICMS base of 1000 gives 120. This action stores a reason
            // only for a value above zero and does not touch the adjustment code.
            const Valor v = a / cem * B;
            grava(item, "VALOR_DESONERACAO", v);
            if (v > Valor())
                grava(item, "MOTIVO_DESONERACAO_ICMS", Variant(motivo));
            return;
        }
        case Acao::Bruta:
        case Acao::Reduzida: {
            // Both formulas below divide by 1 - a / 100, so the rate is checked before them.
            ValidaAliquotaPorDentro(a, QStringLiteral("alíquota de desoneração"));
            // With goods of 1000 and a rate of 20, Bruta gives 1000 / 0.8 * 0.2 = 250. Reduzida
            // with a reduction of 50 gives 1000 * 0.9 / 0.8 - 1000 = 125; a reduction of 100 would
            // equal Bruta, and one of 0 would give no relief.
            const Valor v = acao == Acao::Bruta ? V / (um - a / cem) * (a / cem)
                                                : V * (um - a / cem * (um - red / cem)) / (um - a / cem) - V;
            grava(item, "VALOR_DESONERACAO", v);
            if (v > Valor()) {
                // The reason is fixed at 9 for these two actions; the motivo parameter matters to
                // Simples only.
                grava(item, "MOTIVO_DESONERACAO_ICMS", Variant(9));
                const QString codigo = codigoAjuste();
                grava(item, "COD_AJUSTE_ICMS_DESONERADO", codigo.isEmpty() ? Variant() : Variant(codigo));
            }
            return;
        }
        }
    };
    // METODO_H belongs to both groups: it shares the SUFRAMA and public body rule with METODO_M,
    // and the choice of action at the end with the other methods.
    const bool metodoMH = m == QLatin1String("METODO_M") || m == QLatin1String("METODO_H");
    const bool outros = m == QLatin1String("METODO_E") || m == QLatin1String("METODO_H") || m == QLatin1String("METODO_O")
                        || m == QLatin1String("METODO_P");
    if (m != QLatin1String("METODO_M") && !outros)
        return;
    // 1. A SUFRAMA registration in force or a public body.
    const QString suframa = texto(nota, "SUFRAMA");
    const bool orgaoPublico = inteiro(nota, "ORGAO_PUBLICO") == 1;
    const Variant validade = bruto(nota, "DATA_VALIDADE_SUFRAMA");
    // The registration still counts on its last day; without an expiry date it does not count at
    // all.
    const bool suframaValido = !suframa.isEmpty() && !validade.IsNull()
                               && bruto(nota, "DATA_ENTRADA").AsDateTime() <= validade.AsDateTime();
    if (metodoMH && (suframaValido || orgaoPublico)) {
        // Reason 8 is for a public body with no SUFRAMA number. If there is a number, even an
        // expired one, the reason is 7. This case needs no benefit registered for the company and
        // ends the method.
        aplica(Acao::Simples, orgaoPublico && suframa.isEmpty() ? 8 : 7);
        return;
    }
    // For these two methods a SUFRAMA number, in force or not, leaves the relief on the item
    // unchanged.
    if ((m == QLatin1String("METODO_O") || m == QLatin1String("METODO_P")) && !suframa.isEmpty())
        return;
    // 2.
    const bool beneficio = BuscaExigeBeneficioFiscal(empresa) == 1 && a > Valor() && VerificaBeneficioICMSEmpresa(V_CodigoSituacaoTributaria, empresa);
    // The relief needs all three: the company requires the benefit code, the rate is above zero
    // and the tax situation has a benefit registered. If one fails, an earlier relief is removed.
    if (!beneficio) {
        aplica(Acao::Limpa, 0);
        return;
    }
    auto diferimentoOuReducao = [&] {
        // A deferral of 1 gives the gross form and any other value except 0 clears. With no
        // deferral, a reduction type below 1 clears too, so only a real reduction goes on to the
        // next line.
        if (V_Diferimento != 0 || V_CodigoTipoReducao < 1)
            return V_Diferimento == 1 ? Acao::Bruta : Acao::Limpa;
        return red > Valor() ? Acao::Reduzida : Acao::Limpa;
    };
    Acao acao;
    // METODO_M tells P = 0 from any other value and always acts. The other methods act only on P =
    // 1 and otherwise leave the item as it is. In both, type 1 looks at deferral and reduction,
    // while the other types go straight to the gross form.
    if (m == QLatin1String("METODO_M")) {
        if (tipo == 1)
            acao = P == 0 ? Acao::Simples : diferimentoOuReducao();
        else
            acao = P != 0 ? Acao::Bruta : Acao::Simples;
    } else {
        if (tipo == 1)
            acao = P == 1 ? diferimentoOuReducao() : Acao::Nenhuma;
        else
            acao = P == 1 ? Acao::Bruta : Acao::Nenhuma;
    }
    aplica(acao, 9);
}

} // namespace korvel::invoices
