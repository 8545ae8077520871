/*
 * Runs the dialog for one tax row of an incoming invoice, on the row that MainTable holds. Leaving
 * the tax type looks the type up, and the answer decides whether a withholding code is asked for
 * and whether the rate may be typed. Leaving the base or the rate recomputes the tax value, unless
 * the check box has released that value for typing. The invoice itself is read through the invoice
 * form's global pointer, for its status, category and freight mark. The exit handlers of the two
 * codes share one re-entry guard, because they move the focus themselves.
 */
#include "invoices/U_Nota_Entrada_Detalhe_Outra_Tributacao_Novo.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo* F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo = nullptr;

namespace {
namespace nota_entrada_detalhe_outra_tributacao_novo_local {

// Builds one row of the form: the label at x, and the box 104 pixels to its right. With x = 8 and
// w = 70 the box runs from 112 to 182, just short of the search button at 184. Only the field name
// is bound here; the data source comes in FormShow.
TDBEdit* edita(QWidget* pai, const char* nome, const char* campo, const QString& legenda, int x, int y, int w)
{
    auto* l = new TLabel(pai);
    l->SetCaption(legenda);
    l->SetBounds(x, y + 4, 100, 18);
    auto* e = new TDBEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetDataField(QString::fromLatin1(campo));
    e->SetBounds(x + 104, y, w, 24);
    return e;
}

TSpeedButton* lupa(QWidget* pai, const char* nome, int x, int y)
{
    auto* b = new TSpeedButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->SetCaption(QStringLiteral("..."));
    b->SetBounds(x, y, 24, 24);
    return b;
}

// Text that shows a looked-up description. It sits 4 pixels below the row's y, like the labels, to
// line up with the 24-pixel boxes.
TDBText* nome(QWidget* pai, const char* objeto, const char* campo, int x, int y)
{
    auto* t = new TDBText(pai);
    t->setObjectName(QString::fromLatin1(objeto));
    t->SetDataField(QString::fromLatin1(campo));
    t->SetBounds(x, y + 4, 300, 18);
    return t;
}

// A missing or null field counts as 0, so the callers can compare and multiply without testing for
// null.
double numero(TField* f) { return !f || f->IsNull() ? 0.0 : f->AsFloat(); }

// The invoice's header row, or null while the invoice form does not exist.
TDataSet* nota() { return F_Nota_Entrada_Detalhe_Novo ? F_Nota_Entrada_Detalhe_Novo->MainTable : nullptr; }

// No invoice form, no such field, a null and a 0 all mean "not freight". The answer picks which
// tax types the typed lookup and the search leave out.
bool deFrete()
{
    TField* f = nota() ? nota()->FindField(QStringLiteral("EH_FRETE")) : nullptr;
    return f && !f->IsNull() && f->AsInteger() != 0;
}

// The condition on the invoice's category: a tax type restricted to some categories is
// offered only in them.
const QString kCategoria = QStringLiteral(
    " AND ((NVL(T.PERMITIR_TODAS_CATEGORIAS, 1) = 1) OR ((NVL(T.PERMITIR_TODAS_CATEGORIAS, 1) = 0) AND (EXISTS (SELECT 1 FROM "
    "KORVEL_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA TICE WHERE TICE.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA AND "
    "TICE.CODIGO_TIPO_IMPOSTO = T.CODIGO_TIPO_IMPOSTO))) )");

} // namespace nota_entrada_detalhe_outra_tributacao_novo_local
} // namespace

TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo"));
    SetCaption(QStringLiteral("Detalhes Imposto"));
    SetClientSize(560, 220);
    auto* corpo = new TPanel(this);
    corpo->setObjectName(QStringLiteral("Panel1"));
    corpo->SetBevelOuter(bvNone);
    corpo->SetAlign(alClient);
    DBEdit4 = nota_entrada_detalhe_outra_tributacao_novo_local::edita(corpo, "DBEdit4", "CODIGO_TIPO_IMPOSTO", QStringLiteral("Imposto"), 8, 10, 70);
    b_imposto = nota_entrada_detalhe_outra_tributacao_novo_local::lupa(corpo, "b_imposto", 184, 10);
    DBText3 = nota_entrada_detalhe_outra_tributacao_novo_local::nome(corpo, "DBText3", "NOME_IMPOSTO", 212, 10);
    // The withholding row has a panel of its own so that DBEdit4Exit can show or hide its three
    // controls together. Their coordinates are relative to the panel: y = 2 inside it is y = 40 on
    // the form.
    PanelCodigoRetencao = new TPanel(corpo);
    PanelCodigoRetencao->setObjectName(QStringLiteral("PanelCodigoRetencao"));
    PanelCodigoRetencao->SetBevelOuter(bvNone);
    PanelCodigoRetencao->SetBounds(0, 38, 560, 30);
    DBEdit5 = nota_entrada_detalhe_outra_tributacao_novo_local::edita(PanelCodigoRetencao, "DBEdit5", "CODIGO_RETENCAO", QStringLiteral("Código Retenção"), 8, 2, 70);
    b_CodigoRetencao = nota_entrada_detalhe_outra_tributacao_novo_local::lupa(PanelCodigoRetencao, "b_CodigoRetencao", 184, 2);
    DBText1 = nota_entrada_detalhe_outra_tributacao_novo_local::nome(PanelCodigoRetencao, "DBText1", "DESCRICAO_CODIGO_RETENCAO", 212, 2);
    DBEdit1 = nota_entrada_detalhe_outra_tributacao_novo_local::edita(corpo, "DBEdit1", "BASE_CALCULO", QStringLiteral("Base Cálculo"), 8, 76, 120);
    DBEdit2 = nota_entrada_detalhe_outra_tributacao_novo_local::edita(corpo, "DBEdit2", "ALIQUOTA", QStringLiteral("Alíquota"), 8, 106, 120);
    DBEdit3 = nota_entrada_detalhe_outra_tributacao_novo_local::edita(corpo, "DBEdit3", "IMPOSTO_CREDITADO", QStringLiteral("Valor"), 8, 136, 120);
    chkLiberadoImposto = new TDBCheckBox(corpo);
    chkLiberadoImposto->setObjectName(QStringLiteral("chkLiberadoImposto"));
    chkLiberadoImposto->SetDataField(QStringLiteral("LIBERADO_IMPOSTO_CREDITADO"));
    // The same 1 and 0 that chkLiberadoImpostoClick writes to the field; change them together.
    chkLiberadoImposto->SetValueChecked(QStringLiteral("1"));
    chkLiberadoImposto->SetValueUnchecked(QStringLiteral("0"));
    chkLiberadoImposto->SetCaption(QString());
    chkLiberadoImposto->setToolTip(QStringLiteral("Alterar o valor do imposto"));
    chkLiberadoImposto->SetBounds(240, 136, 24, 24);

    OnShow = [this](QObject* s) { FormShow(s); };
    DBEdit4->OnExit = [this](QObject* s) { DBEdit4Exit(s); };
    DBEdit4->OnKeyDown = [this](QObject*, TKey& key, Qt::KeyboardModifiers) {
        // F3 stands for the search button, and the Enabled test keeps it from opening a search
        // where FormShow has disabled the button, as on a row that is not being inserted.
        if (key == VK_F3 && b_imposto->Enabled())
            b_imposto->Click();
    };
    b_imposto->OnClick = [this](QObject* s) { b_impostoClick(s); };
    DBEdit5->OnExit = [this](QObject* s) { DBEdit5Exit(s); };
    DBEdit5->OnKeyDown = [this](QObject*, TKey& key, Qt::KeyboardModifiers) {
        if (key == VK_F3 && b_CodigoRetencao->Enabled())
            b_CodigoRetencao->Click();
    };
    b_CodigoRetencao->OnClick = [this](QObject* s) { b_CodigoRetencaoClick(s); };
    DBEdit1->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
    chkLiberadoImposto->OnClick = [this](QObject* s) { chkLiberadoImpostoClick(s); };
}

// Status F or C closes the invoice for this dialog. Without an invoice form the status is empty
// and counts as open.
bool TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::notaFechada() const
{
    const QString situacao = nota_entrada_detalhe_outra_tributacao_novo_local::nota() ? nota_entrada_detalhe_outra_tributacao_novo_local::nota()->FieldByName(QStringLiteral("SITUACAO"))->AsString() : QString();
    return situacao == QLatin1String("F") || situacao == QLatin1String("C");
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::FormShow(QObject* Sender)
{
    for (TDBControlBinding* c : std::initializer_list<TDBControlBinding*>{DBEdit4, DBText3, DBEdit5, DBText1, DBEdit1, DBEdit2, DBEdit3,
                                                                         chkLiberadoImposto})
        c->SetDataSource(Fonte);
    FirstTabField = DBEdit4;
    TF_DetailGrid2::FormShow(Sender);
    // A row that already has a tax type goes through the typed lookup, to set up the withholding
    // panel and the rate box. The lookup can end in Abort(), hence RunHandler instead of a plain
    // call.
    if (nota_entrada_detalhe_outra_tributacao_novo_local::numero(MainTable->FieldByName(QStringLiteral("codigo_tipo_imposto"))) > 0)
        RunHandler(this, [&] { DBEdit4Exit(this); });
    const QList<TControl*> edicao{DBEdit4, DBEdit5, DBEdit1, DBEdit2, DBEdit3, b_imposto, b_CodigoRetencao, chkLiberadoImposto,
                                  B_Novo, B_Grava};
    if (notaFechada()) {
        for (TMenuItem* m : {Adiciona1, Novo1, Grava1, Modifica1})
            m->SetEnabled(false);
        for (TControl* c : edicao) {
            c->SetEnabled(false);
            c->SetColor(clMenu());
        }
    } else {
        // Enables again what an earlier showing for a closed invoice may have disabled.
        for (TMenuItem* m : {Adiciona1, Novo1, Grava1, Modifica1})
            m->SetEnabled(true);
        for (TControl* c : std::initializer_list<TControl*>{B_Novo, B_Grava, chkLiberadoImposto})
            c->SetEnabled(true);
        for (TControl* c : std::initializer_list<TControl*>{DBEdit1, DBEdit2, DBEdit3})
            habilita(c, true);
        // The tax type and the withholding code can be chosen only while the row is being
        // inserted. On an existing row the base, the rate and the value remain open.
        const bool inserindo = MainTable->State() == dsInsert;
        for (TControl* c : std::initializer_list<TControl*>{DBEdit4, DBEdit5})
            habilita(c, inserindo);
        b_imposto->SetEnabled(inserindo);
        b_CodigoRetencao->SetEnabled(inserindo);
        // The loop above has just enabled the rate box, undoing what DBEdit4Exit did for a
        // fixed-rate type, so it is locked again here.
        if (!inserindo && MainTable->FieldByName(QStringLiteral("TIPO_ALIQUOTA_IMP_RETENCAO"))->AsString() == QLatin1String("F"))
            habilita(DBEdit2, false);
    }
    if (DBEdit4->CanFocus())
        DBEdit4->SetFocus();
    else if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
    // The starting points for the exit handlers. They must be loaded before the focus can leave
    // the base or the rate, or an unchanged figure would look changed and untick the check box.
    baseCalculo_Old = nota_entrada_detalhe_outra_tributacao_novo_local::numero(MainTable->FieldByName(QStringLiteral("BASE_CALCULO")));
    aliquota_Old = nota_entrada_detalhe_outra_tributacao_novo_local::numero(MainTable->FieldByName(QStringLiteral("ALIQUOTA")));
    baseCalculo_New = aliquota_New = 0;
    // Brings the value box's read-only state and colour in line with the check box; it does
    // nothing unless the row is being edited.
    chkLiberadoImpostoClick(chkLiberadoImposto);
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit4Exit(QObject*)
{
    // The SetFocus calls below make the box being left fire its own exit. The guard, shared with
    // DBEdit5Exit, turns such a nested call back before it queries or warns again.
    const Reentrada saida(saindo_);
    if (!saida.livre())
        return;
    TDataSet* q = MainTable;
    // A null PERMITIR_TODAS_CATEGORIAS reads as 1, allowed everywhere, and POSSUI_CATEGORIA is 1
    // when the type is linked to the invoice's category, else 0. A type on the exclusion list
    // gives no row, just like an unknown code.
    auto t = consulta({QStringLiteral(
        "SELECT TI.DESCRICAO ,TI.RETENCAO_FONTE ,TI.INCLUIR_DIRF ,TI.TIPO_ALIQUOTA_IMP_RETENCAO ,TI.ALIQUOTA_FIXA_IMP_RETENCAO "
        ",NVL(TI.PERMITIR_TODAS_CATEGORIAS, 1) PERMITIR_TODAS_CATEGORIAS ,NVL((SELECT 1 FROM KORVEL_FIS.TIPO_IMPOSTO_CATEGORIA_ENTRADA "
        "TICE WHERE TICE.SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA AND TICE.CODIGO_TIPO_IMPOSTO = "
        "TI.CODIGO_TIPO_IMPOSTO), 0) POSSUI_CATEGORIA FROM KORVEL_FIS.TIPO_IMPOSTO TI WHERE TI.CODIGO_TIPO_IMPOSTO = "
        ":CODIGO_TIPO_IMPOSTO ")
        + (nota_entrada_detalhe_outra_tributacao_novo_local::deFrete() ? QStringLiteral("   AND TI.CODIGO_TIPO_IMPOSTO NOT IN (1,2) ")
                     : QStringLiteral("   AND TI.CODIGO_TIPO_IMPOSTO NOT IN (1,2,3,4,8,11)"))},
        {{QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), nota_entrada_detalhe_outra_tributacao_novo_local::nota()->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->Value()},
         {QStringLiteral("CODIGO_TIPO_IMPOSTO"), q->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->Value()}});
    t->Open();
    const bool editando = emEdicao(q);
    if (!t->IsEmpty()) {
        if (editando)
            poe(q->FieldByName(QStringLiteral("nome_imposto")), t->FieldByName(QStringLiteral("DESCRICAO"))->Value());
        // Refused only when the type is restricted and not linked: 0 and 0 warns, while 0 and 1 or
        // 1 and 0 pass. Abort() leaves the handler, so the rate, the panel and the focus stay as
        // they were.
        if (inteiro(t->FieldByName(QStringLiteral("PERMITIR_TODAS_CATEGORIAS"))) == 0 && inteiro(t->FieldByName(QStringLiteral("POSSUI_CATEGORIA"))) <= 0) {
            MessageDlg(QStringLiteral("Atenção! Este tipo de imposto não é permitido para esta operação de entrada! Verifique o cadastro "
                                      "de Tipo Imposto!"),
                       mtWarning, {mbOK});
            Abort();
        }
        if (t->FieldByName(QStringLiteral("TIPO_ALIQUOTA_IMP_RETENCAO"))->AsString() != QLatin1String("F")) {
            if (!notaFechada())
                habilita(DBEdit2, true);
        } else {
            // Type F has a fixed rate: the box is locked and, on a row being edited, the
            // registered rate replaces the row's own, also when the dialog is merely shown. The
            // tax value follows at the next recalculaValor.
            habilita(DBEdit2, false);
            if (editando)
                q->FieldByName(QStringLiteral("ALIQUOTA"))->SetValue(t->FieldByName(QStringLiteral("ALIQUOTA_FIXA_IMP_RETENCAO"))->Value());
        }
    }
    // IsEmpty() is tested first, so no field of an empty result is read. Without a withholding
    // code to ask for, an old one is cleared so that it is not saved behind the hidden panel; the
    // null test avoids touching a row that has none.
    if (t->IsEmpty() || inteiro(t->FieldByName(QStringLiteral("INCLUIR_DIRF"))) != 1) {
        PanelCodigoRetencao->SetVisible(false);
        if (editando && !q->FieldByName(QStringLiteral("CODIGO_RETENCAO"))->IsNull())
            q->FieldByName(QStringLiteral("CODIGO_RETENCAO"))->Clear();
        if (DBEdit1->CanFocus())
            DBEdit1->SetFocus();
    } else {
        // Once the focus is in DBEdit5, leaving it without a valid code warns and aborts.
        PanelCodigoRetencao->SetVisible(true);
        if (DBEdit5->CanFocus())
            DBEdit5->SetFocus();
    }
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::b_impostoClick(QObject*)
{
    if (DBEdit4->CanFocus())
        DBEdit4->SetFocus();
    TQuery* outras = F_Nota_Entrada_Detalhe_Novo->Q_Outra_Tributacao;
    // Offers incoming tax types of the country that the invoice's own tax query was opened with.
    // kCategoria refers to the alias T, so the tax type table must keep that alias here. It
    // applies beforehand the category rule that DBEdit4Exit checks afterwards.
    const Variant r = pesquisaGlobal(
        {QStringLiteral("SELECT t.codigo_tipo_imposto \"Código\", t.descricao \"Nome\" FROM KORVEL_FIS.pais pa, KORVEL_FIS.pais_tipo_imposto "
                        "pt, KORVEL_FIS.tipo_imposto t WHERE pt.id_pais = pa.id_pais AND pt.codigo_tipo_imposto = t.codigo_tipo_imposto AND "
                        "t.entrada = 1"),
         nota_entrada_detalhe_outra_tributacao_novo_local::kCategoria,
         nota_entrada_detalhe_outra_tributacao_novo_local::deFrete() ? QStringLiteral("   AND t.codigo_tipo_imposto not in(1,2)") : QStringLiteral("   AND t.codigo_tipo_imposto not in(1,2,3,4,8,11)"),
         QStringLiteral("   AND pa.codigo_pais = :CODIGO_PAIS")},
        1, false,
        {{QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), nota_entrada_detalhe_outra_tributacao_novo_local::nota()->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->Value()},
         {QStringLiteral("CODIGO_PAIS"), outras->ParamByName(QStringLiteral("codigo_pais"))->Value()}});
    if (r.IsNull())
        return;
    // The dataset must be in edit or insert state before a field is assigned. This comes after the
    // null test, so a search without a choice does not put the row into edit.
    if (!emEdicao(MainTable))
        MainTable->Edit();
    MainTable->FieldByName(QStringLiteral("codigo_tipo_imposto"))->SetValue(r);
    // Assigning the field does not fire the box's exit, so the lookup is called directly to bring
    // the name, the rate and the panel up to date.
    DBEdit4Exit(b_imposto);
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit5Exit(QObject*)
{
    const Reentrada saida(saindo_);
    if (!saida.livre())
        return;
    TDataSet* q = MainTable;
    // An empty, zero or negative code is refused before the database is asked.
    if (nota_entrada_detalhe_outra_tributacao_novo_local::numero(q->FieldByName(QStringLiteral("codigo_retencao"))) <= 0) {
        MessageDlg(QStringLiteral("Atenção! Código Retenção não localizado. Por favor verifique."), mtWarning, {mbOK});
        Abort();
    }
    // The code must exist and also be permitted for the row's tax type, so one that passes for one
    // type can be refused for another.
    auto r = abre({QStringLiteral("SELECT TRI.DESCRICAO FROM KORVEL_FIS.TIPO_IMPOSTO_RET_PERMITIDO TIRP, KORVEL_FIS.TIPO_RETENCAO_IRRF TRI "
                                  "WHERE TRI.ID_TIPO_RETENCAO_IRRF = TIRP.ID_TIPO_RETENCAO_IRRF AND TRI.CODIGO_RETENCAO = :CODIGO_RETENCAO "
                                  "AND TIRP.CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO ")},
                  {{QStringLiteral("CODIGO_RETENCAO"), q->FieldByName(QStringLiteral("codigo_retencao"))->Value()},
                   {QStringLiteral("CODIGO_TIPO_IMPOSTO"), q->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->Value()}});
    if (r->IsEmpty()) {
        MessageDlg(QStringLiteral("Atenção! Este tipo de retenção não é permitido para este imposto! Verifique o cadastro de Tipo Imposto!"),
                   mtWarning, {mbOK});
        Abort();
    }
    if (emEdicao(q))
        poe(q->FieldByName(QStringLiteral("descricao_codigo_retencao")), r->FieldByName(QStringLiteral("DESCRICAO"))->Value());
    if (DBEdit1->CanFocus())
        DBEdit1->SetFocus();
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::b_CodigoRetencaoClick(QObject*)
{
    if (DBEdit5->CanFocus())
        DBEdit5->SetFocus();
    // Lists the codes permitted for the row's tax type. With no type chosen the comparison with
    // null matches nothing and the list is empty.
    const Variant r = pesquisaGlobal(
        {QStringLiteral("SELECT TRI.CODIGO_RETENCAO \"Código Retenção\", TRI.DESCRICAO \"Descrição\" FROM KORVEL_FIS.TIPO_IMPOSTO_RET_PERMITIDO "
                        "TIRP, KORVEL_FIS.TIPO_RETENCAO_IRRF TRI WHERE TRI.ID_TIPO_RETENCAO_IRRF = TIRP.ID_TIPO_RETENCAO_IRRF"),
         QStringLiteral("   AND TIRP.CODIGO_TIPO_IMPOSTO = :CODIGO_TIPO_IMPOSTO"), QStringLiteral(" ORDER BY TRI.CODIGO_RETENCAO ")},
        1, false, {{QStringLiteral("CODIGO_TIPO_IMPOSTO"), MainTable->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))->Value()}});
    if (r.IsNull())
        return;
    if (!emEdicao(MainTable))
        MainTable->Edit();
    MainTable->FieldByName(QStringLiteral("codigo_retencao"))->SetValue(r);
    DBEdit5Exit(b_CodigoRetencao);
}

// Value = rate / 100 * base: a rate of 1.5 on a base of 1000 gives 15. With a null or zero rate
// the value already in the row is kept, not zeroed, and a released value is not touched. A null
// base counts as 0. The result is not rounded here.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::recalculaValor()
{
    TDataSet* q = MainTable;
    if (!emEdicao(q))
        return;
    const double aliquota = nota_entrada_detalhe_outra_tributacao_novo_local::numero(q->FieldByName(QStringLiteral("ALIQUOTA")));
    if (aliquota != 0 && !chkLiberadoImposto->Checked())
        q->FieldByName(QStringLiteral("IMPOSTO_CREDITADO"))
            ->SetValue(Variant(aliquota / 100.0 * nota_entrada_detalhe_outra_tributacao_novo_local::numero(q->FieldByName(QStringLiteral("BASE_CALCULO")))));
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit1Exit(QObject*)
{
    baseCalculo_New = nota_entrada_detalhe_outra_tributacao_novo_local::numero(MainTable->FieldByName(QStringLiteral("BASE_CALCULO")));
    // A typed value holds only for the base it was typed against. The box must be unticked before
    // recalculaValor, which skips a released value: with a rate of 1.5, going from 1000 to 2000
    // then replaces the typed figure with 30.
    if (baseCalculo_New != baseCalculo_Old && chkLiberadoImposto->Checked())
        chkLiberadoImposto->SetChecked(false);
    recalculaValor();
    // Moved on last, so that leaving the box again without a change keeps a value released in the
    // meantime.
    baseCalculo_Old = baseCalculo_New;
}

void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::DBEdit2Exit(QObject*)
{
    aliquota_New = nota_entrada_detalhe_outra_tributacao_novo_local::numero(MainTable->FieldByName(QStringLiteral("ALIQUOTA")));
    // The same rule for the rate: a new rate ends the release and the value is computed again.
    if (aliquota_New != aliquota_Old && chkLiberadoImposto->Checked())
        chkLiberadoImposto->SetChecked(false);
    recalculaValor();
    aliquota_Old = aliquota_New;
}

// Releases the tax value for typing or takes it back. It runs on a click and at the end of
// FormShow, and leaves everything alone when the row is not being edited.
void TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo::chkLiberadoImpostoClick(QObject*)
{
    if (!MainTable || !emEdicao(MainTable))
        return;
    const bool liberado = chkLiberadoImposto->Checked();
    // Written to the field at once, so the row carries the mark whether the call came from a click
    // or from FormShow.
    poe(MainTable->FieldByName(QStringLiteral("LIBERADO_IMPOSTO_CREDITADO")), Variant(liberado ? 1 : 0));
    DBEdit3->SetReadOnly(!liberado);
    // Light yellow while the typed value stands.
    DBEdit3->SetColor(liberado ? QColor(0xFF, 0xFF, 0x80) : clBtnFace());
    if (liberado) {
        if (DBEdit3->CanFocus())
            DBEdit3->SetFocus();
    } else {
        // Taking the release back replaces the typed value with the computed one, unless the rate
        // is zero.
        recalculaValor();
    }
}

} // namespace korvel::invoices
