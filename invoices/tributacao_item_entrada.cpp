// The routines work on the editor's own controls, so the editor and the detail form's posting
// apply one rule for each tax code.
#include "invoices/tributacao_item_entrada.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"

#include "platform/core/exceptions.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <QPalette>
#include <memory>

namespace korvel::invoices {

using namespace korvel::ui;

namespace {
namespace tributacao_item_entrada_local {

// The caller can still add lines and bind the parameters before it calls Open().
std::unique_ptr<TQuery> consulta(const QString& texto) { return detalhe::consulta({texto}); }

// Opens the lookup on the kept queries when given, else on a query of its own held by `propria`.
TQuery* abreConsulta(detalhe::ConsultasMantidas* consultas, std::unique_ptr<TQuery>& propria, const QStringList& linhas,
                     const detalhe::Valores& valores)
{
    // With kept queries the pointer belongs to them and `propria` is not touched. Otherwise it
    // points into `propria`, so the caller must keep that variable alive for as long as it reads
    // the row.
    if (consultas)
        return consultas->abre(linhas, valores);
    propria = detalhe::abre(linhas, valores);
    return propria.get();
}

// A lookup of a code table (tax codes, CFOPs, categories, suppliers' entities): on the kept
// queries when given, which a refresh of the items reads once for each set of values, else on a
// query of its own held by `propria`.
TQuery* abreCodigo(detalhe::ConsultasMantidas* consultas, std::unique_ptr<TQuery>& propria, const QStringList& linhas,
                   const detalhe::Valores& valores)
{
    // Fits only rows that do not change while the items are refreshed, since each set of values is
    // read once.
    if (consultas)
        return consultas->abreFixa(linhas, valores);
    propria = detalhe::abre(linhas, valores);
    return propria.get();
}

// An empty text is bound as null. For a state this makes `i.uf_origem = :uf_origem` true for no
// rule, while for the tax code the nvl in the rule condition turns it into '0', which matches
// whatever code the rule holds.
Variant textoOuNulo(const QString& texto) { return texto.isEmpty() ? Variant() : Variant(texto); }

// The rule lookup of the DIFAL form: the most specific entry-tax rule of the route and category,
// then the material's fiscal-classification exception, then the supplier's own form.
const QStringList& textoFormaCalculoDifal()
{
    // Built once, on the first call, and reused afterwards; only the bound values differ between
    // calls.
    static const QStringList linhas = [] {
        // A set column of a rule matches an input of 0 (or none) or the same value; an unset one
        // matches anything.
        auto casa = [](const char* coluna, const char* parametro, const char* vazio) {
            // With 0 as the empty mark, a rule column of 5 accepts the inputs 5, 0 and null and
            // refuses 7: decode turns an empty input into the column's own value, so the
            // comparison holds. The mark is a quoted '0' for the two columns compared as text.
            return QStringLiteral(" and (nvl(i.%1,%3) = %3 or nvl(i.%1,%3) = decode(nvl(:%2,%3),%3,nvl(i.%1,%3),:%2))")
                .arg(QString::fromLatin1(coluna), QString::fromLatin1(parametro), QString::fromLatin1(vazio));
        };
        QStringList l;
        // The outer select only sorts. The caller reads the first row, so the lowest `ordem`
        // decides and the other rows are ignored.
        l << QStringLiteral("select difal_forma_calculo from (");
        // The more of the three optional columns a rule fills, the lower its number: all three
        // give 0, natureza with enquadramento gives 1, the fiscal classification alone 5 and none
        // 7. CFOP and tax code filter the rules but do not change the rank. Between two rules of
        // the same rank the lower identifier comes first.
        l << QStringLiteral("select i.difal_forma_calculo, case"
                            " when nvl(i.natureza_estabelecimento,0) <> 0 and nvl(i.enquadramento_estabelecimento,0) <> 0 and nvl(i.id_classificacao_fiscal,0) <> 0 then 0"
                            " when nvl(i.natureza_estabelecimento,0) <> 0 and nvl(i.enquadramento_estabelecimento,0) <> 0 then 1"
                            " when nvl(i.natureza_estabelecimento,0) <> 0 and nvl(i.id_classificacao_fiscal,0) <> 0 then 2"
                            " when nvl(i.enquadramento_estabelecimento,0) <> 0 and nvl(i.id_classificacao_fiscal,0) <> 0 then 3"
                            " when nvl(i.natureza_estabelecimento,0) <> 0 then 4"
                            " when nvl(i.id_classificacao_fiscal,0) <> 0 then 5"
                            " when nvl(i.enquadramento_estabelecimento,0) <> 0 then 6 else 7 end ordem, i.id_parametro_imp_ent_icms id");
        l << QStringLiteral("  from korvel_fis.parametro_imp_ent_icms i");
        // With 'N' this branch yields no row, which leaves the choice to the material's exception
        // or the supplier's form.
        l << QStringLiteral(" where :imposto_entrada_auto = 'S'");
        l << QStringLiteral("   and i.uf_origem = :uf_origem and i.uf_destino = :uf_destino");
        l << QStringLiteral("   and i.sequencial_categoria_entrada = :sequencial_categoria_entrada");
        // Both ends are compared as whole days and count as inside the period; a null date leaves
        // that end open.
        l << QStringLiteral("   and (trunc(:data_entrada) >= trunc(nvl(i.data_inicial, sysdate)) or (i.data_inicial is null))");
        l << QStringLiteral("   and (trunc(:data_entrada) <= trunc(nvl(i.data_final, sysdate)) or (i.data_final is null))");
        l << casa("natureza_estabelecimento", "natureza_estabelecimento", "0");
        l << casa("enquadramento_estabelecimento", "enquadramento_estabelecimento", "0");
        l << casa("id_classificacao_fiscal", "id_classificacao_fiscal", "0");
        l << casa("codigo_natureza_operacao", "codigo_natureza_operacao", "'0'");
        l << casa("codigo_situacao_tributaria", "codigo_situacao_tributaria", "'0'");
        l << QStringLiteral("union all");
        // The ranks 9 and 10 lie after every rule's rank (0 to 7), so these two branches count
        // only when no rule matched, and the supplier's only when the material has no exception.
        l << QStringLiteral("select cf.forma_calculo_difal, 9 ordem, 0 id from korvel_mat.material m, korvel_fis.classificacao_fiscal cf");
        l << QStringLiteral(" where cf.possui_excecao_regra_difal = 1");
        l << QStringLiteral("   and cf.id_classificacao_fiscal = m.id_classificacao_fiscal");
        l << QStringLiteral("   and m.codigo_material = :codigo_material");
        l << QStringLiteral("union all");
        l << QStringLiteral("select f.forma_calculo_difal, 10 ordem, 0 id from korvel_mat.fornecedor f");
        l << QStringLiteral(" where f.codigo_fornecedor = :codigo_fornecedor");
        l << QStringLiteral(") order by ordem, id");
        return l;
    }();
    return linhas;
}

void erro(const QString& texto) { MessageDlg(texto, mtError, {mbOK}); }

// Gives null for a control that is not data-bound, for a bound one without a field and for a null
// control, so callers need only test the result.
TField* campoDe(TControl* c)
{
    auto* dados = dynamic_cast<TDBControlBinding*>(c);
    return dados ? dados->Field() : nullptr;
}

// Reads a control as a number whatever its kind: the bound field comes first, then the editor's
// value, then the text of a plain edit. A null control, another kind of control or a text that is
// no number gives the default Valor. The checks below compare against that same default, so such a
// control fails every "greater than zero" test.
Valor valorDe(TControl* c)
{
    if (!c)
        return Valor();
    if (TField* campo = campoDe(c))
        return Valor::De(campo);
    if (auto* cx = dynamic_cast<TcxCustomEdit*>(c))
        return Valor::De(cx->EditValue());
    if (auto* e = dynamic_cast<TCustomEdit*>(c)) {
        double v = 0;
        return TryStrToFloat(e->Text(), v) ? Valor::De(v) : Valor();
    }
    return Valor();
}

// Writes through the bound field when there is one, so that the record takes the 0 and not just
// the editor.
void zera(TControl* c)
{
    if (!c)
        return;
    if (TField* campo = campoDe(c))
        campo->SetValue(Variant(0));
    else if (auto* cx = dynamic_cast<TcxCustomEdit*>(c))
        cx->SetEditValue(Variant(0));
}

void somenteLeitura(TControl* c, bool on)
{
    if (auto* cx = dynamic_cast<TcxCustomEdit*>(c))
        cx->SetPropertiesReadOnly(on);
    else if (auto* e = dynamic_cast<TCustomEdit*>(c))
        e->SetReadOnly(on);
}

void corFonte(TControl* c, const QColor& cor)
{
    // Starts from the widget's current palette so that its other colours stay. Both roles are set
    // because widgets differ in which of them they draw their text with.
    QPalette p = c->Widget()->palette();
    p.setColor(QPalette::Text, cor);
    p.setColor(QPalette::WindowText, cor);
    c->Widget()->setPalette(p);
}

// A typed tax value: light yellow and black while it may be typed, button face and gray (and
// read-only) while it is computed.
void valorEditavel(TControl* edit, bool on)
{
    // Null is accepted because some of the edits handed over are optional. Only the look and the
    // read-only state change here; the value itself is kept.
    if (!edit)
        return;
    somenteLeitura(edit, !on);
    edit->SetColor(on ? QColor(255, 255, 174) : clBtnFace());
    corFonte(edit, on ? QColor(Qt::black) : QColor(128, 128, 128));
}

// A rate edit: enabled on the window colour, or disabled on the menu colour with the rate and
// its value zeroed.
void aliquotaHabilitada(TControl* aliquota, TControl* valor, bool on)
{
    // Without a rate control nothing happens at all, so the value is not zeroed either.
    if (!aliquota)
        return;
    aliquota->SetEnabled(on);
    aliquota->SetColor(on ? clWindow() : clMenu());
    // Enabling the rate again does not bring back what was zeroed here; both amounts have to be
    // filled in anew.
    if (!on) {
        zera(aliquota);
        zera(valor);
    }
}

// A null control, or one of neither kind, reads as not ticked.
bool marcado(TControl* box)
{
    if (auto* cx = dynamic_cast<TcxCustomCheckBox*>(box))
        return cx->Checked();
    if (auto* b = dynamic_cast<TCustomCheckBox*>(box))
        return b->Checked();
    return false;
}

void desmarca(TControl* box)
{
    // A box that is already clear is not written to.
    if (!marcado(box))
        return;
    if (auto* cx = dynamic_cast<TcxCustomCheckBox*>(box))
        cx->SetChecked(false);
    else if (auto* b = dynamic_cast<TCustomCheckBox*>(box))
        b->SetChecked(false);
}

// The box is offered only while its tax may be typed; a box that may not is also unticked.
void caixaLiberada(TControl* box, bool oferecida)
{
    // The box must not be null, so callers test it first. After a call with `oferecida` false,
    // marcado(box) is false, which the PIS/COFINS check relies on.
    box->SetEnabled(oferecida);
    if (!oferecida)
        desmarca(box);
}

// The query must stand on a row, so callers test IsEmpty() first. A null column reads as 0, which
// makes an unset flag equal to one that is turned off.
qint64 inteiroDe(TQuery& q, const char* coluna)
{
    TField* c = q.FieldByName(QString::fromLatin1(coluna));
    return c->IsNull() ? 0 : c->AsInteger();
}

// The CFOP as a plain number (the codes are kept with their dot: "1.101" is 1101).
QString cfopSimples(const Variant& cfop)
{
    QString t = VarToStr(cfop);
    t.remove(QLatin1Char('.'));
    return t;
}

// Shared check of the credit type and the credit base: a code is accepted only when the link table
// joins it to the CFOP. Table and column names are literals from the two callers and go into the
// text itself, while the CFOP and the code are bound as parameters.
bool validaCreditoCFOP(TControl* descricao, const Variant& cfop, const Variant& codigo, const char* tabela, const char* tabelaCfop,
                       const char* coluna, const QString& mensagem, detalhe::ConsultasMantidas* consultas)
{
    std::unique_ptr<TQuery> propria;
    TQuery* q = abreCodigo(consultas, propria,
                           {QStringLiteral("select t.codigo_credito \"Código\", t.descricao \"Descrição\" from %1 t, %2 tc where "
                                           "t.codigo_credito = tc.%3 and tc.codigo_natureza_operacao = :codigo_natureza_operacao and "
                                           "t.codigo_credito = :codigo_credito order by t.codigo_credito")
                                .arg(QString::fromLatin1(tabela), QString::fromLatin1(tabelaCfop), QString::fromLatin1(coluna))},
                           {{QStringLiteral("codigo_natureza_operacao"), cfop}, {QStringLiteral("codigo_credito"), codigo}});
    // Without a bound description field the check still gives its result; only the text is not
    // written.
    TField* campo = campoDe(descricao);
    if (!q->IsEmpty()) {
        // Column 1 is the description, so the order of the select list must be kept.
        if (campo)
            campo->SetValue(q->Fields(1)->Value());
        return true;
    }
    // A refused code also empties the description, so that the text of an earlier code does not
    // stay beside it. For the CFOP "1.101" the message then ends in "1101! ".
    if (campo)
        campo->SetValue(Variant(QString()));
    erro(mensagem + cfopSimples(cfop) + QStringLiteral("! "));
    return false;
}

} // namespace tributacao_item_entrada_local
} // namespace

bool HabilitaCampoLiberado(TControl* EditValor, TControl* Liberado)
{
    // Without a box there is nothing to follow, so the edit keeps its state. The result is true on
    // both paths.
    if (!Liberado)
        return true;
    tributacao_item_entrada_local::valorEditavel(EditValor, tributacao_item_entrada_local::marcado(Liberado));
    return true;
}

bool HabilitaCampoValorLiberado(TControl* EditBase, TControl* EditAliquota, TControl* EditValor, TControl* Liberado)
{
    if (!Liberado)
        return true;
    // A value may be typed only over a base and a rate that are both above zero. With a base of
    // 1000 and a rate of 0 the box is disabled and unticked and the value edit becomes read-only;
    // with a rate of 18 the box is offered and the edit follows its tick.
    const bool comValores = tributacao_item_entrada_local::valorDe(EditBase) > Valor() && tributacao_item_entrada_local::valorDe(EditAliquota) > Valor();
    tributacao_item_entrada_local::caixaLiberada(Liberado, comValores);
    tributacao_item_entrada_local::valorEditavel(EditValor, tributacao_item_entrada_local::marcado(Liberado) && comValores);
    return true;
}

// Applies an ICMS code to the item's rate, value and box. False comes back only for a code that is
// not registered, and then no control has been touched. A missing rate or value shows a message
// and the work goes on, so a true result does not mean that the amounts are complete.
bool ValidaSituacaoTributariaICMS(const QString& CST, bool Valida, TControl* EditAliquota, double Transferencia,
                                  TControl* EditValor, TControl* Liberado, const QString& Categoria, double RegimeEspecial,
                                  detalhe::ConsultasMantidas* consultas)
{
    std::unique_ptr<TQuery> propria;
    TQuery* q = tributacao_item_entrada_local::abreCodigo(
        consultas, propria,
        {QStringLiteral("select codigo_tipo_tributacao, diferimento, codigo_tipo_diferimento from "
                        "KORVEL_FIS.SITUACAO_TRIBUTARIA where codigo_situacao_tributaria = :codigo_situacao_tributaria")},
        {{QStringLiteral("codigo_situacao_tributaria"), Variant(CST)}});
    if (q->IsEmpty()) {
        tributacao_item_entrada_local::erro(QStringLiteral("Código Situação Tributária de ICMS não cadastrado. Por Favor verifique!"));
        return false;
    }
    const qint64 tipo = tributacao_item_entrada_local::inteiroDe(*q, "codigo_tipo_tributacao");
    const qint64 diferimento = tributacao_item_entrada_local::inteiroDe(*q, "diferimento");
    qint64 ressarcimento = 0;
    bool ok = false;
    // A category text that is empty or not a number skips the lookup. `ressarcimento` then stays
    // 0, as it does for an unknown category, and the amounts are checked as usual; a category with
    // the flag set turns that check off.
    const qint64 categoria = Categoria.trimmed().toLongLong(&ok);
    if (ok) {
        std::unique_ptr<TQuery> propriaCategoria;
        TQuery* c = tributacao_item_entrada_local::abreCodigo(
            consultas, propriaCategoria,
            {QStringLiteral("select ressarcimento_st from KORVEL_MAT.CATEGORIA_NOTA_ENTRADA where "
                            "sequencial_categoria_entrada = :sequencial_categoria_entrada")},
            {{QStringLiteral("sequencial_categoria_entrada"), Variant(categoria)}});
        if (!c->IsEmpty())
            ressarcimento = tributacao_item_entrada_local::inteiroDe(*c, "ressarcimento_st");
    }
    // Both arguments are flags passed as double, with 1 meaning set. Either one brings in the
    // special treatment, in which a code whose type is not 1 keeps its rate open only if it is
    // "090".
    const bool regime = Transferencia == 1 || RegimeEspecial == 1;
    const bool zeroEspecial = regime && CST == QLatin1String("090");
    // 2. Rate and value messages leave the item postable.
    if (ressarcimento == 0 && tipo == 1 && Valida) {
        // At most one message appears, because the value is looked at only once the rate is above
        // zero. A code with diferimento other than 0 may carry a rate and still have a value of 0.
        if (!(tributacao_item_entrada_local::valorDe(EditAliquota) > Valor()))
            tributacao_item_entrada_local::erro(QStringLiteral("A alíquota de ICMS deve ser maior que zero. Por favor verifique!"));
        else if (!(tributacao_item_entrada_local::valorDe(EditValor) > Valor()) && diferimento == 0)
            tributacao_item_entrada_local::erro(QStringLiteral("O valor de ICMS deve ser maior que zero. Por favor verifique!"));
    }
    // 3.
    const bool desabilita = tipo != 1 && ((!Valida && Transferencia == 0 && RegimeEspecial == 0) || (regime && CST != QLatin1String("090")));
    // Type 1 keeps the rate enabled. For another type, the code "041" with Transferencia 1
    // disables the rate and zeroes rate and value, while "090" with the same flag keeps them. With
    // both flags at 0 `Valida` decides: false disables the rate, true leaves it enabled.
    tributacao_item_entrada_local::aliquotaHabilitada(EditAliquota, EditValor, !desabilita);
    // 5.
    if (Liberado) {
        // The box follows the same two cases that permit a typed value: type 1, or "090" under one
        // of the flags. In every other case it is unticked and the value edit becomes read-only,
        // even where the step above left the rate enabled.
        tributacao_item_entrada_local::caixaLiberada(Liberado, tipo == 1 || zeroEspecial);
        tributacao_item_entrada_local::valorEditavel(EditValor, tributacao_item_entrada_local::marcado(Liberado) && (tipo == 1 || zeroEspecial));
    }
    return true;
}

// Unlike the ICMS check, every failure here returns false, and it does so before a control is
// changed. The edits and the box therefore keep their earlier state until both the code and the
// amounts pass.
bool ValidaSituacaoTributariaIPI(const QString& CST, bool Valida, TControl* EditAliquota, TControl* EditValor, TControl* Liberado,
                                 detalhe::ConsultasMantidas* consultas)
{
    std::unique_ptr<TQuery> propria;
    TQuery* q = tributacao_item_entrada_local::abreCodigo(
        consultas, propria,
        {QStringLiteral("select operacao, codigo_tipo_tributacao, tributado_aliquota_zero from "
                        "KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI where codigo_situacao_ipi = :codigo_situacao_ipi")},
        {{QStringLiteral("codigo_situacao_ipi"), Variant(CST)}});
    if (q->IsEmpty()) {
        tributacao_item_entrada_local::erro(QStringLiteral("Código Situação Tributária de IPI não cadastrado. Por Favor verifique!"));
        return false;
    }
    // The code may be registered and still be refused: its operation has to be exactly "E".
    if (q->FieldByName(QStringLiteral("operacao"))->AsString() != QLatin1String("E")) {
        tributacao_item_entrada_local::erro(QStringLiteral("Código Situação Tributária de IPI informado não é de operações de entrada. Por Favor verifique!"));
        return false;
    }
    const qint64 tipo = tributacao_item_entrada_local::inteiroDe(*q, "codigo_tipo_tributacao");
    const qint64 zero = tributacao_item_entrada_local::inteiroDe(*q, "tributado_aliquota_zero");
    // Amounts are demanded only from a type 1 code without the zero-rate flag, and only when the
    // caller asks for it through `Valida`.
    if (tipo == 1 && zero == 0 && Valida) {
        if (!(tributacao_item_entrada_local::valorDe(EditAliquota) > Valor())) {
            tributacao_item_entrada_local::erro(QStringLiteral("A alíquota de IPI deve ser maior que zero. Por favor verifique!"));
            return false;
        }
        if (!(tributacao_item_entrada_local::valorDe(EditValor) > Valor())) {
            tributacao_item_entrada_local::erro(QStringLiteral("O valor de IPI deve ser maior que zero. Por favor verifique!"));
            return false;
        }
    }
    // `Valida` true keeps the rate enabled for every type. With it false, a type other than 1, or
    // type 1 with the zero-rate flag at 1, disables the rate and zeroes both edits.
    tributacao_item_entrada_local::aliquotaHabilitada(EditAliquota, EditValor, (tipo == 1 && zero != 1) || Valida);
    if (Liberado) {
        // The box depends on the type alone, so a zero-rate code of type 1 still offers it.
        tributacao_item_entrada_local::caixaLiberada(Liberado, tipo == 1);
        tributacao_item_entrada_local::valorEditavel(EditValor, tributacao_item_entrada_local::marcado(Liberado) && tipo == 1);
    }
    return true;
}

// Checks one code for both taxes at once. An unknown code returns immediately. A code that fails
// the operation, rate or value check still has its boxes set before false is returned, but the
// enabled state and the amounts of its edits stay as they were.
bool ValidaSituacaoTributariaPisCofins(const QString& CST, bool Valida, TControl* EditAliquotaPis, TControl* EditValorPis,
                                       TControl* EditAliquotaCofins, TControl* EditValorCofins, TControl* LiberadoPis,
                                       TControl* LiberadoCofins, detalhe::ConsultasMantidas* consultas)
{
    std::unique_ptr<TQuery> propria;
    TQuery* q = tributacao_item_entrada_local::abreCodigo(
        consultas, propria,
        {QStringLiteral("select operacao, codigo_tipo_tributacao, tributado_aliquota_zero from "
                        "KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS where codigo_situacao_pis_cofins = "
                        ":codigo_situacao_pis_cofins")},
        {{QStringLiteral("codigo_situacao_pis_cofins"), Variant(CST)}});
    if (q->IsEmpty()) {
        tributacao_item_entrada_local::erro(QStringLiteral("Código Situação Tributária de PIS/Cofins não cadastrado. Por Favor verifique!"));
        return false;
    }
    const qint64 tipo = tributacao_item_entrada_local::inteiroDe(*q, "codigo_tipo_tributacao");
    const qint64 zero = tributacao_item_entrada_local::inteiroDe(*q, "tributado_aliquota_zero");
    auto caixas = [&] {
        for (auto [box, valor] : {std::pair{LiberadoPis, EditValorPis}, std::pair{LiberadoCofins, EditValorCofins}}) {
            if (!box)
                continue;
            // Types 1 and 3 offer the box. For the others this call unticks it, so marcado(box) is
            // false in the next line and the value becomes read-only; the two calls must stay in
            // this order.
            tributacao_item_entrada_local::caixaLiberada(box, tipo == 1 || tipo == 3);
            tributacao_item_entrada_local::valorEditavel(valor, tributacao_item_entrada_local::marcado(box));
        }
    };
    bool resultado = true;
    // The first condition that holds decides, so at most one message is shown, and the edits are
    // enabled or disabled only when no check has failed.
    if (q->FieldByName(QStringLiteral("operacao"))->AsString() != QLatin1String("E")) {
        tributacao_item_entrada_local::erro(QStringLiteral("Código Situação Tributária de PIS/Cofins informado não é de operações de entrada. Por Favor verifique!"));
        resultado = false;
    } else if (tipo == 1 && zero == 0 && Valida
               && (!(tributacao_item_entrada_local::valorDe(EditAliquotaPis) > Valor()) || !(tributacao_item_entrada_local::valorDe(EditAliquotaCofins) > Valor()))) {
        // One tax without a rate is enough: a PIS rate of 1.65 with a COFINS rate of 0 gives this
        // message.
        tributacao_item_entrada_local::erro(QStringLiteral("A alíquota de PIS/Cofins deve ser maior que zero. Por favor verifique!"));
        resultado = false;
    } else if (tipo == 1 && zero == 0 && Valida && (!(tributacao_item_entrada_local::valorDe(EditValorPis) > Valor()) || !(tributacao_item_entrada_local::valorDe(EditValorCofins) > Valor()))) {
        tributacao_item_entrada_local::erro(QStringLiteral("O valor de PIS/Cofins deve ser maior que zero. Por favor verifique!"));
        resultado = false;
    } else if (tipo == 2 || zero == 1) {
        // Types 1 and 3 also end up here when their zero-rate flag is 1, because this test stands
        // before the one that enables the edits.
        for (TControl* c : {EditAliquotaPis, EditValorPis, EditAliquotaCofins, EditValorCofins}) {
            if (!c)
                continue;
            c->SetEnabled(false);
            c->SetColor(clMenu());
            tributacao_item_entrada_local::zera(c);
        }
    } else if (tipo == 1 || tipo == 3) {
        // Type 3 gets here without its amounts having been checked. Amounts zeroed by an earlier
        // code are not restored.
        for (TControl* c : {EditAliquotaPis, EditValorPis, EditAliquotaCofins, EditValorCofins}) {
            if (!c)
                continue;
            c->SetEnabled(true);
            c->SetColor(clWindow());
        }
    } else {
        // Another type, including a null one read as 0, is refused without a message, and neither
        // the edits nor the boxes are changed.
        return false;
    }
    // Runs after the loops because valorEditavel sets the colour of a value edit that has a box
    // once more, and the box's tick has the last word on whether the value may be typed.
    caixas();
    return resultado;
}

// A null or unknown CFOP finds no row and gets the first message; a registered one must also have
// the operation "E".
bool ValidaCFOPEntrada(const Variant& CFOP, detalhe::ConsultasMantidas* consultas)
{
    std::unique_ptr<TQuery> propria;
    TQuery* q = tributacao_item_entrada_local::abreCodigo(consultas, propria,
                                                          {QStringLiteral("SELECT n.codigo_natureza_operacao, n.operacao "),
                                                           QStringLiteral("  FROM KORVEL_MAT.NATUREZA_OPERACAO n"),
                                                           QStringLiteral(" WHERE n.codigo_natureza_operacao = :codigo_natureza_operacao")},
                                                          {{QStringLiteral("codigo_natureza_operacao"), CFOP}});
    if (q->IsEmpty()) {
        tributacao_item_entrada_local::erro(QStringLiteral("É necessário informar um CFOP válido! Por favor verifique!"));
        return false;
    }
    if (q->FieldByName(QStringLiteral("operacao"))->AsString() != QLatin1String("E")) {
        tributacao_item_entrada_local::erro(QStringLiteral("O CFOP informado não é de Entrada! Por favor, verifique! "));
        return false;
    }
    return true;
}

// The credit table calls its code codigo_credito and the link table calls it codigo_tipo_credito,
// which is why the column name is handed over with the tables.
bool ValidaTipoCreditoCFOP(TControl* Descricao, const Variant& CFOP, const Variant& Codigo, detalhe::ConsultasMantidas* consultas)
{
    return tributacao_item_entrada_local::validaCreditoCFOP(Descricao, CFOP, Codigo, "KORVEL_FIS.TIPO_CREDITO_PIS_COFINS", "KORVEL_FIS.TIPO_CREDITO_CFOP",
                             "codigo_tipo_credito", QStringLiteral("Tipo de Crédito não permitido para o CFOP "), consultas);
}

// Works as ValidaTipoCreditoCFOP does, on the tables of the credit bases, so Descricao is filled
// or emptied in the same way.
bool ValidaBaseCreditoCFOP(TControl* Descricao, const Variant& CFOP, const Variant& Codigo, detalhe::ConsultasMantidas* consultas)
{
    return tributacao_item_entrada_local::validaCreditoCFOP(Descricao, CFOP, Codigo, "KORVEL_FIS.BASE_CREDITO_PIS_COFINS", "KORVEL_FIS.BASE_CREDITO_CFOP",
                             "codigo_base_credito", QStringLiteral("Base de Crédito não permitido para o CFOP "), consultas);
}

bool ValidaSituacaoPisCofinsPessoaFisica(const QString& CST, const Variant& CodigoFornecedor, detalhe::ConsultasMantidas* consultas)
{
    std::unique_ptr<TQuery> propria;
    // The person type is not read from the supplier but from its entity, joined through
    // id_entidade. The tax code's row shares no key with the other two and is picked by its own
    // code.
    TQuery* q = tributacao_item_entrada_local::abreCodigo(
        consultas, propria,
        {QStringLiteral("SELECT e.tipo_entidade, stpc.permite_pessoa_fisica"),
         QStringLiteral("  FROM KORVEL_VEN.ENTIDADE e, KORVEL_MAT.FORNECEDOR f, KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS stpc"),
         QStringLiteral(" WHERE e.id_entidade = f.id_entidade"), QStringLiteral("   and f.codigo_fornecedor = :codigo_fornecedor"),
         QStringLiteral("   AND stpc.codigo_situacao_pis_cofins = :codigo_situacao_pis_cofins")},
        {{QStringLiteral("codigo_fornecedor"), CodigoFornecedor}, {QStringLiteral("codigo_situacao_pis_cofins"), Variant(CST)}});
    // The code is refused only if the entity is of type "F" and the flag is exactly 0. A null
    // flag, another entity type or a lookup without a row, such as a supplier without an entity,
    // counts as permitted.
    if (q->IsEmpty() || q->FieldByName(QStringLiteral("tipo_entidade"))->AsString() != QLatin1String("F")
        || q->FieldByName(QStringLiteral("permite_pessoa_fisica"))->IsNull()
        || q->FieldByName(QStringLiteral("permite_pessoa_fisica"))->AsInteger() != 0)
        return true;
    MessageBox(QStringLiteral("Situação Tributária %1 de Pis/Cofins não permitida para pessoa física!\nVerifique o parâmetro "
                              "\"Permite Lançamento para Pessoa Fisica\" no cadastro de Situação Tributária de Pis/Cofins.")
                   .arg(CST),
               QStringLiteral("..:: Atenção ::.."), MB_OK | MB_ICONWARNING);
    return false;
}

// Splits the full tax into the part still due and the part relieved. With a base of 1000, a rate
// of 18 and a relief of 30, the reduced base is 700, the tax due 126, the full tax 180 and the
// relieved part 54.
void CalculaICMSDesonerado(Valor& ICMSDevido, Valor& ValorDesonerado, const Valor& Base, const Valor& Aliquota,
                           const Valor& AliquotaDesoneracao)
{
    const Valor cem(100);
    const Valor reduzida = Base - Base * AliquotaDesoneracao / cem;
    const Valor devido = reduzida * Aliquota / cem;
    const Valor cheio = Base * Aliquota / cem;
    // Rounding comes last, and the relieved part is taken from the unrounded amounts. Both results
    // are written after all the inputs were read, so a caller may pass one variable as input and
    // output.
    ICMSDevido = devido.ArredondaPar(2);
    ValorDesonerado = (cheio - devido).ArredondaPar(2);
}

// A rate of exactly 100 is refused too. After the message Abort() breaks off the caller's work, so
// the code behind this call runs only with a rate below 100.
void ValidaAliquotaPorDentro(const Valor& Aliquota, const QString& Descricao)
{
    if (Aliquota < Valor(100))
        return;
    tributacao_item_entrada_local::erro(QStringLiteral("A %1 deve ser menor que 100%. Por favor verifique!").arg(Descricao));
    Abort();
}

// Finds the form in two steps: the configuration tells whether the entry-tax rules take part, then
// a single statement ranks the rules, the material's exception and the supplier's form.
QString RetornaFormaCalculoDifal(const QString& CST, const QString& UfOrigem, const QString& UfDestino, const Variant& Fornecedor,
                                 const Variant& Material, const Variant& Categoria, const Variant& Natureza,
                                 const Variant& Enquadramento, const Variant& Classificacao, const Variant& CFOP,
                                 TDateTime DataEntrada, detalhe::ConsultasMantidas* consultas)
{
    QString automatico = QStringLiteral("N");
    {
        // The configuration row is not written by the close's refresh of the items.
        const QStringList configuracao{QStringLiteral("select ativa_nota_entrada_unificada, inicio_imposto_entrada_auto from KORVEL.CONFIG_KORVEL")};
        std::unique_ptr<TQuery> propria;
        TQuery* c = consultas ? consultas->abreFixa(configuracao) : tributacao_item_entrada_local::abreConsulta(nullptr, propria, configuracao, {});
        // 'S' needs all three: a configuration row, a start date that is not blank and a first
        // column above 0. Otherwise 'N' is bound and the rules drop out of the statement.
        if (!c->IsEmpty() && !c->Fields(1)->AsString().trimmed().isEmpty() && c->Fields(0)->AsFloat() > 0)
            automatico = QStringLiteral("S");
    }
    std::unique_ptr<TQuery> propria;
    // Natureza, Enquadramento, Classificacao and CFOP may be null or 0 and then put no limit on
    // the rules. Categoria must hold a value, since a null equals no rule's category.
    TQuery* q = tributacao_item_entrada_local::abreConsulta(consultas, propria, tributacao_item_entrada_local::textoFormaCalculoDifal(),
                             {{QStringLiteral("imposto_entrada_auto"), Variant(automatico)},
                              {QStringLiteral("uf_origem"), tributacao_item_entrada_local::textoOuNulo(UfOrigem)},
                              {QStringLiteral("uf_destino"), tributacao_item_entrada_local::textoOuNulo(UfDestino)},
                              {QStringLiteral("sequencial_categoria_entrada"), Categoria},
                              {QStringLiteral("data_entrada"), Variant::FromDate(DataEntrada)},
                              {QStringLiteral("natureza_estabelecimento"), Natureza},
                              {QStringLiteral("enquadramento_estabelecimento"), Enquadramento},
                              {QStringLiteral("id_classificacao_fiscal"), Classificacao},
                              {QStringLiteral("codigo_natureza_operacao"), CFOP},
                              {QStringLiteral("codigo_situacao_tributaria"), tributacao_item_entrada_local::textoOuNulo(CST)},
                              {QStringLiteral("codigo_material"), Material},
                              {QStringLiteral("codigo_fornecedor"), Fornecedor}});
    // "U" is used only when no row comes back at all. A first row is taken as it stands, even if
    // its form is null, and the rows behind it are not tried.
    return q->IsEmpty() ? QStringLiteral("U") : q->Fields(0)->AsString();
}

// The difference carries no sign: 18 and 12 give 6, and so do 12 and 18. Each call runs a query of
// its own, as the function takes no kept queries.
Valor CalculaDiferencialAliquota(const Valor& AliquotaInterna, const Valor& AliquotaOrigem)
{
    auto q = tributacao_item_entrada_local::consulta(QStringLiteral("SELECT  ABS(NVL(:ALIQUOTA_ICMS,0) - NVL(:ALIQUOTA_ICMS_ORIGEM,0))DIFERENCIAL_ALIQUOTA "));
    // The statement has to be complete before the parameters are bound and the query is opened.
    q->SQL().Add(QStringLiteral("  FROM KORVEL.DUAL"));
    q->ParamByName(QStringLiteral("ALIQUOTA_ICMS"))->SetAsFloat(AliquotaInterna.AsFloat());
    q->ParamByName(QStringLiteral("ALIQUOTA_ICMS_ORIGEM"))->SetAsFloat(AliquotaOrigem.AsFloat());
    q->Open();
    return q->IsEmpty() ? Valor() : Valor::De(q->Fields(0));
}

// The rate check applies to form "D" alone and is skipped when BaseLiberada is 1. An internal rate
// of 18 leaves 82 to divide by; one of 100 would leave 0, so the function ends through Abort()
// before a statement is sent.
Valor CalculaBaseDiferencialAliquota(const QString& Forma, const Valor& ValorMercadoria, const Valor& Diferencial,
                                     const Valor& AliquotaOrigem, const Valor& AliquotaInterna, int BaseLiberada,
                                     const Valor& BaseDigitada, detalhe::ConsultasMantidas* consultas)
{
    // The double base divides by what the destination's internal rate leaves of 100.
    if (Forma == QLatin1String("D") && BaseLiberada != 1)
        ValidaAliquotaPorDentro(AliquotaInterna, QStringLiteral("alíquota interna do ICMS de destino"));
    std::unique_ptr<TQuery> propria;
    // The calculation itself is done by the database package. The release flag and the typed base
    // go to it along with the rates.
    TQuery* q = tributacao_item_entrada_local::abreConsulta(consultas, propria,
                             {QStringLiteral("select korvel_mat.pkg_item_entrada.calcula_base_dif_aliquota(:p_forma_calculo_difal, "
                                             ":p_valor_mercadoria, :p_diferencial_aliquota, :p_aliquota_estado_origem, :p_aliquota_icms_interno, "
                                             ":p_libera_base_dif_aliquota, :p_base_diferencial_aliquota) base_diferencial_aliquota from korvel.dual")},
                             {{QStringLiteral("p_forma_calculo_difal"), tributacao_item_entrada_local::textoOuNulo(Forma)},
                              {QStringLiteral("p_valor_mercadoria"), Variant(ValorMercadoria.AsFloat())},
                              {QStringLiteral("p_diferencial_aliquota"), Variant(Diferencial.AsFloat())},
                              {QStringLiteral("p_aliquota_estado_origem"), Variant(AliquotaOrigem.AsFloat())},
                              {QStringLiteral("p_aliquota_icms_interno"), Variant(AliquotaInterna.AsFloat())},
                              {QStringLiteral("p_libera_base_dif_aliquota"), Variant(qint64(BaseLiberada))},
                              {QStringLiteral("p_base_diferencial_aliquota"), Variant(BaseDigitada.AsFloat())}});
    return q->IsEmpty() ? Valor() : Valor::De(q->Fields(0));
}

// Needs the base that CalculaBaseDiferencialAliquota gives for the same form and rates. In this
// package call the internal rate stands before the origin rate, the reverse of the base call, so
// the two parameter lists must not be copied from one another.
Valor CalculaValorDiferencialAliquota(const QString& Forma, const Valor& ValorMercadoria, const Valor& Diferencial,
                                      const Valor& AliquotaOrigem, const Valor& AliquotaInterna, const Valor& Base,
                                      detalhe::ConsultasMantidas* consultas)
{
    std::unique_ptr<TQuery> propria;
    TQuery* q = tributacao_item_entrada_local::abreConsulta(consultas, propria,
                             {QStringLiteral("select korvel_mat.pkg_item_entrada.calcula_valor_dif_aliquota(:p_forma_calculo_difal, "
                                             ":p_valor_mercadoria, :p_base_diferencial_aliquota, :p_diferencial_aliquota, "
                                             ":p_aliquota_icms_interno, :p_aliquota_estado_origem) Valor_Diferencial_Aliquota from korvel.dual")},
                             {{QStringLiteral("p_forma_calculo_difal"), tributacao_item_entrada_local::textoOuNulo(Forma)},
                              {QStringLiteral("p_valor_mercadoria"), Variant(ValorMercadoria.AsFloat())},
                              {QStringLiteral("p_base_diferencial_aliquota"), Variant(Base.AsFloat())},
                              {QStringLiteral("p_diferencial_aliquota"), Variant(Diferencial.AsFloat())},
                              {QStringLiteral("p_aliquota_icms_interno"), Variant(AliquotaInterna.AsFloat())},
                              {QStringLiteral("p_aliquota_estado_origem"), Variant(AliquotaOrigem.AsFloat())}});
    return q->IsEmpty() ? Valor() : Valor::De(q->FieldByName(QStringLiteral("Valor_Diferencial_Aliquota")));
}

void CalculaDifalItem(const QString& Forma, Valor& ValorDifal, Valor& BaseDifal, const Valor& ValorMercadoria,
                      const Valor& Diferencial, const Valor& AliquotaOrigem, const Valor& AliquotaInterna, int BaseLiberada,
                      const Valor& BaseDigitada, detalhe::ConsultasMantidas* consultas)
{
    // Both results are emptied first, so that a rate refused through Abort() leaves no amounts of
    // an earlier calculation behind. BaseDigitada comes in by reference and is read only after
    // this, so it must not be the same variable as either result.
    ValorDifal = Valor();
    BaseDifal = Valor();
    BaseDifal = CalculaBaseDiferencialAliquota(Forma, ValorMercadoria, Diferencial, AliquotaOrigem, AliquotaInterna, BaseLiberada,
                                               BaseDigitada, consultas);
    // The value is worked out from the base just computed, so the two calls cannot change places.
    ValorDifal = CalculaValorDiferencialAliquota(Forma, ValorMercadoria, Diferencial, AliquotaOrigem, AliquotaInterna, BaseDifal,
                                                 consultas);
}

} // namespace korvel::invoices
