/*
 * Edits one ICMS or IPI line of an incoming invoice, bound through Fonte to the dialog's
 * MainTable. HabilitaDesabilita decides what may be typed, from the state of MainTable, the line's
 * ORIGEM and the freight mark on the invoice in F_Nota_Entrada_Detalhe_Novo. FormShow runs it both
 * before and after the base class's show, because the steps between can change that state. Fonte
 * and MainTable must therefore be in place before the dialog is shown. Leaving the type group on a
 * new line also asks the invoice form for the matching note text.
 */
#include "invoices/U_Nota_Entrada_Detalhe_Tributacao_Novo.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/data/query.h"
#include "platform/ui/dbcontrols.h"

namespace korvel::invoices {

using namespace korvel::ui;

TF_Nota_Entrada_Detalhe_Tributacao_Novo* F_Nota_Entrada_Detalhe_Tributacao_Novo = nullptr;

namespace {
namespace nota_entrada_detalhe_tributacao_novo_local {

// Puts a label of 18 pixels over an edit of 24, so a field takes 42 pixels in height; the
// right-hand column places them 46 apart, at 8, 54 and 100. The data source is left unset, since
// Fonte is not known until FormShow.
TDBEdit* edita(QWidget* pai, const char* nome, const char* campo, const QString& legenda, int x, int y, int w)
{
    auto* l = new TLabel(pai);
    l->SetCaption(legenda);
    l->SetBounds(x, y, w, 18);
    auto* e = new TDBEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetDataField(QString::fromLatin1(campo));
    e->SetBounds(x, y + 18, w, 24);
    return e;
}

// Reads a null field as 0, so that the products and the call for the note text get a plain number.
double numero(TField* f) { return f->IsNull() ? 0.0 : f->AsFloat(); }

} // namespace nota_entrada_detalhe_tributacao_novo_local
} // namespace

TF_Nota_Entrada_Detalhe_Tributacao_Novo::TF_Nota_Entrada_Detalhe_Tributacao_Novo(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Tributacao_Novo"));
    SetCaption(QStringLiteral("Nota Entrada Tributação Detalhe "));
    SetClientSize(560, 250);
    PnlTributacao = new TPanel(this);
    PnlTributacao->setObjectName(QStringLiteral("PnlTributacao"));
    PnlTributacao->SetBevelOuter(bvNone);
    PnlTributacao->SetAlign(alClient);
    rtipoimposto = new TDBRadioGroup(PnlTributacao);
    rtipoimposto->setObjectName(QStringLiteral("rtipoimposto"));
    rtipoimposto->SetCaption(QStringLiteral("Tipo Imposto"));
    rtipoimposto->SetDataField(QStringLiteral("CODIGO_TIPO_IMPOSTO"));
    rtipoimposto->SetItems({QStringLiteral("ICMS"), QStringLiteral("IPI")});
    // Values pair with the items by position: choosing IPI stores 2. FormShow accepts only these
    // two codes.
    rtipoimposto->SetValues({QStringLiteral("1"), QStringLiteral("2")});
    rtipoimposto->SetBounds(8, 8, 120, 70);
    cx = new TDBRadioGroup(PnlTributacao);
    cx->setObjectName(QStringLiteral("cx"));
    cx->SetCaption(QStringLiteral("Tipo"));
    cx->SetDataField(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"));
    cx->SetItems({QStringLiteral("Tributado"), QStringLiteral("Isentas"), QStringLiteral("Outras"), QStringLiteral("Diferença"),
                  QStringLiteral("Substituição Tributária")});
    // Each value is the button's index plus one, which HabilitaDesabilita relies on when it opens
    // buttons by index.
    cx->SetValues({QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")});
    cx->SetBounds(136, 8, 200, 130);
    DBEdit1 = nota_entrada_detalhe_tributacao_novo_local::edita(PnlTributacao, "DBEdit1", "BASE_CALCULO", QStringLiteral("Base Cálculo"), 350, 8, 120);
    DBEdit1->SetEnabled(false);
    DBEdit2 = nota_entrada_detalhe_tributacao_novo_local::edita(PnlTributacao, "DBEdit2", "ALIQUOTA", QStringLiteral("Alíquota"), 350, 54, 120);
    DBEdit3 = nota_entrada_detalhe_tributacao_novo_local::edita(PnlTributacao, "DBEdit3", "IMPOSTO_CREDITADO", QStringLiteral("Valor Imposto"), 350, 100, 120);
    DBEdit4 = nota_entrada_detalhe_tributacao_novo_local::edita(PnlTributacao, "DBEdit4", "ALIQUOTA_ICMS_CORRESP", QStringLiteral("Alíquota Correspondente"), 8, 90, 120);
    DBEdit5 = nota_entrada_detalhe_tributacao_novo_local::edita(PnlTributacao, "DBEdit5", "OBSERVACOES", QStringLiteral("Observações"), 8, 146, 530);

    OnShow = [this](QObject* s) { FormShow(s); };
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    rtipoimposto->OnClick = [this](QObject*) { HabilitaDesabilita(); };
    cx->OnExit = [this](QObject* s) { cxExit(s); };
    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
}

// Binds the controls, settles what is editable, lets the base class show the line, and then
// repairs a line without a usable tax type.
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::FormShow(QObject* Sender)
{
    for (TDBControlBinding* c : std::initializer_list<TDBControlBinding*>{DBEdit1, DBEdit2, DBEdit3, DBEdit4, DBEdit5, cx, rtipoimposto})
        c->SetDataSource(Fonte);
    FirstTabField = DBEdit1;
    // The base edit is locked at design; a line that can be typed opens it before the show
    // puts the focus on it.
    HabilitaDesabilita();
    TF_DetailGrid2::FormShow(Sender);
    TField* tipo = MainTable->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"));
    // A line whose tax type is null or a code such as 7 would leave the ICMS/IPI group with no
    // button chosen. It is set to ICMS and Tributado, after putting the table in edit state if it
    // is only browsing.
    if (tipo->IsNull() || (tipo->AsInteger() != 1 && tipo->AsInteger() != 2)) {
        if (MainTable->State() != dsInsert && MainTable->State() != dsEdit)
            MainTable->Edit();
        tipo->SetValue(Variant(1));
        MainTable->FieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"))->SetValue(Variant(1));
    }
    // Repeated because the Edit above may have just moved a line with ORIGEM M into the edit
    // state, which makes it typable. On a new line this call also turns the type just set to 1
    // into 2.
    HabilitaDesabilita();
}

// Locks and greys the fields first and then reopens some of them, so that the early return for a
// line that may not be typed leaves them locked. A line is typable when the invoice is not freight
// and the line is either being inserted, or being edited with ORIGEM M. A line that is merely
// browsed stays locked.
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::HabilitaDesabilita()
{
    if (!MainTable || !F_Nota_Entrada_Detalhe_Novo)
        return;
    // FindField gives null when the invoice's table has no such field; a missing or null mark
    // counts as not freight.
    TField* frete = F_Nota_Entrada_Detalhe_Novo->MainTable->FindField(QStringLiteral("EH_FRETE"));
    const bool deFrete = frete && !frete->IsNull() && frete->AsInteger() != 0;
    const bool inserindo = MainTable->State() == dsInsert;
    const bool manual = MainTable->State() == dsEdit && MainTable->FieldByName(QStringLiteral("ORIGEM"))->AsString() == QLatin1String("M");
    const bool editavel = !deFrete && (inserindo || manual);
    for (TControl* c : std::initializer_list<TControl*>{DBEdit1, rtipoimposto, cx, DBEdit2, DBEdit3, DBEdit4})
        c->SetEnabled(false);
    for (TControl* c : std::initializer_list<TControl*>{DBEdit1, DBEdit2, DBEdit3, DBEdit4})
        c->SetColor(clMenu());
    if (!editavel)
        return;
    DBEdit1->SetEnabled(true);
    rtipoimposto->SetEnabled(true);
    cx->SetEnabled(true);
    cx->SetReadOnly(false);
    // Starts a new line as Isentas, one of the two types left open below. Since a click on the tax
    // type runs this method again, the type goes back to 2 on that click too.
    if (inserindo)
        MainTable->FieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"))->SetValue(Variant(2));
    // A typed line is exempt or other only, and carries no rate or tax value.
    for (int i = 0; i < cx->Items().size(); ++i)
        if (QRadioButton* b = cx->Buttons(i))
            b->setEnabled(i == 1 || i == 2);
    // DBEdit2 and DBEdit3 are left out on purpose of the rule above, and keep the locked state and
    // the grey colour.
    DBEdit4->SetEnabled(true);
    DBEdit5->SetEnabled(true);
    for (TControl* c : std::initializer_list<TControl*>{DBEdit1, DBEdit4, DBEdit5})
        c->SetColor(clWindow());
}

// The type group is opened after the base handler, so a lock left on it by the previous line does
// not carry over to the new one.
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::B_NovoClick(QObject* Sender)
{
    TF_DetailGrid2::B_NovoClick(Sender);
    rtipoimposto->SetEnabled(true);
}

// Runs for new lines only, so the notes of a stored line are not replaced. On a new line each exit
// from the group overwrites OBSERVACOES with the text for the chosen company, type and tax. The
// number from Edit1 becomes 0 when its text does not parse.
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::cxExit(QObject*)
{
    if (!MainTable || MainTable->State() != dsInsert || !F_Nota_Entrada_Detalhe_Novo)
        return;
    TF_Nota_Entrada_Detalhe_Novo* nota = F_Nota_Entrada_Detalhe_Novo;
    MainTable->FieldByName(QStringLiteral("OBSERVACOES"))
        ->SetValue(nota->Observacao_Imposto(nota_entrada_detalhe_tributacao_novo_local::numero(nota->MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))),
                                            nota_entrada_detalhe_tributacao_novo_local::numero(MainTable->FieldByName(QStringLiteral("CODIGO_TIPO_TRIBUTACAO"))),
                                            nota_entrada_detalhe_tributacao_novo_local::numero(MainTable->FieldByName(QStringLiteral("CODIGO_TIPO_IMPOSTO"))),
                                            nota->Edit1->Text().trimmed().toDouble()));
}

// The tax is base times rate over 100: a base of 1000.00 at 18 gives 180.00, and an empty base or
// rate gives 0. Outside insert and edit the method returns at once, because a field cannot be
// written while the table is only browsing.
void TF_Nota_Entrada_Detalhe_Tributacao_Novo::DBEdit2Exit(QObject*)
{
    if (!MainTable || (MainTable->State() != dsInsert && MainTable->State() != dsEdit))
        return;
    MainTable->FieldByName(QStringLiteral("IMPOSTO_CREDITADO"))
        ->SetValue(Variant(nota_entrada_detalhe_tributacao_novo_local::numero(MainTable->FieldByName(QStringLiteral("ALIQUOTA"))) *
                           nota_entrada_detalhe_tributacao_novo_local::numero(MainTable->FieldByName(QStringLiteral("BASE_CALCULO"))) / 100.0));
}

} // namespace korvel::invoices
