/*
 * Turns a condition and a sort order chosen in a dialog into a SELECT that wraps the caller's base
 * statement. Filtro is the entry point: it copies the source query's parameters, refills the field
 * lists and either shows the dialog or, when hidden, confirms at once. The buttons only append
 * text to the memo or move entries between the sort lists; B_OKClick reads both, checks the typed
 * text, builds the statement and tries it on Query1 before accepting it. The caller must set
 * SQL_MAINTABLE, and CONDICAO_EXTRA and Legendas where wanted, before calling Filtro, since the
 * later steps read them as shared state.
 */
#include "framework/bases/C_FiltroGlobal.h"

#include "framework/bases/data_controls.h"
#include "framework/bases/literais_sql.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QListWidgetItem>
#include <QRegularExpression>

namespace korvel::framework {

using namespace korvel::ui;

// Walks the text once, taking one token per pass and moving i past it. It checks tokens and
// parenthesis balance, not grammar: "AND AND" gets through here and is left for the trial query in
// B_OKClick. An empty condition passes.
void ValidaCondicaoFiltro(const QString& condicao, const QStringList& campos)
{
    static const QStringList palavras = {QStringLiteral("AND"), QStringLiteral("OR"), QStringLiteral("NOT"),
                                         QStringLiteral("LIKE"), QStringLiteral("BETWEEN"), QStringLiteral("IN"),
                                         QStringLiteral("IS"), QStringLiteral("NULL")};
    static const QStringList funcoes = {QStringLiteral("TO_DATE"), QStringLiteral("UPPER"), QStringLiteral("LOWER"),
                                        QStringLiteral("TRUNC"), QStringLiteral("NVL")};
    // Throws, so nothing after a call to it runs. The branches below count on that: after a
    // missing closing quote, for example, the next step would read past the end of the text.
    auto recusa = [](const QString& what) {
        throw Exception(QStringLiteral("Critério de seleção não permitido: %1\n"
                                       "Use apenas os campos disponíveis, operadores, valores e parênteses.")
                            .arg(what));
    };
    // Field names match without regard to case, so nome and NOME both stand for the same list
    // field.
    auto ehCampo = [&](const QString& name) {
        for (const QString& c : campos)
            if (c.compare(name, Qt::CaseInsensitive) == 0)
                return true;
        return false;
    };
    int depth = 0;
    const QString& s = condicao;
    int i = 0;
    while (i < s.size()) {
        const QChar ch = s[i];
        if (ch.isSpace()) {
            ++i;
        } else if (ch == QLatin1Char('\'')) {
            // Finds the closing quote, taking a doubled quote as part of the text. For 'a''b' the
            // scan meets the pair at 2 and 3, jumps to 4, and stops at the quote in position 5.
            // Whatever lies inside, dashes and parentheses included, is skipped unchecked because
            // it is only data.
            int j = i + 1;
            for (;;) {
                if (j >= s.size())
                    recusa(QStringLiteral("texto sem aspa final"));
                if (s[j] == QLatin1Char('\'')) {
                    if (j + 1 < s.size() && s[j + 1] == QLatin1Char('\'')) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            i = j + 1;
        } else if (ch == QLatin1Char('"')) {
            // Everything between the double quotes must be one whole field name, which is how a
            // name containing spaces can be used; bare words end at the first space.
            const int j = s.indexOf(QLatin1Char('"'), i + 1);
            if (j < 0)
                recusa(QStringLiteral("nome sem aspa final"));
            const QString name = s.mid(i + 1, j - i - 1);
            if (!ehCampo(name))
                recusa(QStringLiteral("campo \"%1\"").arg(name));
            i = j + 1;
        } else if (ch.isDigit() || (ch == QLatin1Char('.') && i + 1 < s.size() && s[i + 1].isDigit())) {
            // A leading dot counts only when a digit follows, so .5 is a number while the dot in
            // X.NOME falls through to the final refusal.
            int j = i;
            while (j < s.size() && (s[j].isDigit() || s[j] == QLatin1Char('.')))
                ++j;
            i = j;
        } else if (ch.isLetter() || ch == QLatin1Char('_')) {
            int j = i;
            while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == QLatin1Char('_') || s[j] == QLatin1Char('$') || s[j] == QLatin1Char('#')))
                ++j;
            const QString word = s.mid(i, j - i);
            const QString upper = word.toUpper();
            // Looks past spaces for an opening parenthesis without consuming it; i still moves
            // only to the end of the word, so the parenthesis is counted on its own pass.
            int k = j;
            while (k < s.size() && s[k].isSpace())
                ++k;
            const bool call = k < s.size() && s[k] == QLatin1Char('(');
            // Keywords pass in either position, so IN (1, 2) is fine. Any other word must be a
            // listed function when a parenthesis follows and a field when none does: UPPER(NOME)
            // passes, UPPER alone passes only if a field has that name. Words that would start a
            // subquery, such as SELECT, are on neither list.
            if (!(palavras.contains(upper) || (call ? funcoes.contains(upper) : ehCampo(word))))
                recusa(word);
            i = j;
        } else if (ch == QLatin1Char('(')) {
            ++depth;
            ++i;
        } else if (ch == QLatin1Char(')')) {
            // Checked at each closing parenthesis, not just at the end, because B_OKClick wraps
            // the text in its own pair. "A = 1) OR (B = 2" balances in total, yet its first
            // parenthesis would close that wrapper; here depth reaches -1 and it is refused.
            if (--depth < 0)
                recusa(QStringLiteral("\")\" sem \"(\""));
            // Comment openers have to be tested before the operator set below, which would accept
            // the two characters one by one. A comment would swallow the closing parenthesis and
            // whatever B_OKClick adds after the condition.
            ++i;
        } else if (ch == QLatin1Char('-') && i + 1 < s.size() && s[i + 1] == QLatin1Char('-')) {
            recusa(QStringLiteral("comentário"));
        } else if (ch == QLatin1Char('/') && i + 1 < s.size() && s[i + 1] == QLatin1Char('*')) {
            recusa(QStringLiteral("comentário"));
        } else if (QStringLiteral("=<>!,+-*/%").contains(ch)) {
            // An exclamation mark is accepted only as the first half of !=; the equals sign is
            // then taken on the next pass.
            if (ch == QLatin1Char('!') && !(i + 1 < s.size() && s[i + 1] == QLatin1Char('=')))
                recusa(QStringLiteral("!"));
            ++i;
        } else {
            recusa(QString(ch));
        }
    }
    // A parenthesis left open would pair with the one B_OKClick adds and upset the grouping of the
    // rest of the statement.
    if (depth != 0)
        recusa(QStringLiteral("parênteses sem fechar"));
}

namespace {

// Position and width are in the parent's coordinates and the height is fixed at 24, which keeps
// each row of operator buttons aligned. The parent given here owns the button.
TSpeedButton* botao(QWidget* parent, const QString& name, const QString& caption, const QString& hint, int x, int y, int w = 36)
{
    auto* b = new TSpeedButton(parent);
    b->setObjectName(name);
    b->SetCaption(caption);
    b->SetHint(hint);
    b->SetBounds(x, y, w, 24);
    return b;
}

TLabel* rotulo(QWidget* parent, const QString& caption, int x, int y)
{
    auto* l = new TLabel(parent);
    l->SetCaption(caption);
    l->SetLeft(x);
    l->SetTop(y);
    return l;
}

} // namespace

// Lays out both tabs and connects the handlers, but loads no fields: the lists stay empty until
// Filtro is called with a query.
TF_FiltroGlobal::TF_FiltroGlobal(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_FiltroGlobal"));
    SetCaption(QStringLiteral("Filtro"));
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    // Room for the lists under the page tabs in the screens' font.
    SetClientSize(560, 384);
    InstallToolbarStrip(this, 67, 26, false);
    B_OK = AddToolbarButton(ToolBar1, QStringLiteral("B_OK"), QStringLiteral("&OK"), QString(), ToolbarGlyph::Ok);
    B_Cancela = AddToolbarButton(ToolBar1, QStringLiteral("B_Cancela"), QStringLiteral("&Cancela"), QString(), ToolbarGlyph::Cancel);

    PageControl1 = new TPageControl(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->SetBounds(6, 48, 548, 330);
    TabSheet1 = new TTabSheet(PageControl1);
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet1->SetCaption(QStringLiteral("Critério de Seleção"));
    TabSheet2 = new TTabSheet(PageControl1);
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet2->SetCaption(QStringLiteral("Classificação"));

    rotulo(TabSheet1, QStringLiteral("Campos disponíveis"), 8, 6);
    ListFieldWhere = new TListBox(TabSheet1);
    ListFieldWhere->setObjectName(QStringLiteral("ListFieldWhere"));
    ListFieldWhere->SetSorted(true);
    ListFieldWhere->SetBounds(8, 24, 170, 240);
    rotulo(TabSheet1, QStringLiteral("Critério"), 190, 6);
    MemoWhere = new TMemo(TabSheet1);
    MemoWhere->setObjectName(QStringLiteral("MemoWhere"));
    MemoWhere->SetBounds(190, 24, 340, 120);
    GroupBox1 = new TGroupBox(TabSheet1);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->SetCaption(QStringLiteral("Operadores"));
    GroupBox1->SetBounds(190, 150, 340, 84);
    QWidget* g = GroupBox1;
    SpeedButton3 = botao(g, QStringLiteral("SpeedButton3"), QStringLiteral("="), QStringLiteral("Igual"), 8, 20);
    SpeedButton6 = botao(g, QStringLiteral("SpeedButton6"), QStringLiteral("<>"), QStringLiteral("Diferente"), 46, 20);
    SpeedButton14 = botao(g, QStringLiteral("SpeedButton14"), QStringLiteral("<"), QStringLiteral("Menor"), 84, 20);
    SpeedButton16 = botao(g, QStringLiteral("SpeedButton16"), QStringLiteral(">"), QStringLiteral("Maior"), 122, 20);
    SpeedButton13 = botao(g, QStringLiteral("SpeedButton13"), QStringLiteral("<="), QStringLiteral("Menor ou Igual"), 160, 20);
    SpeedButton15 = botao(g, QStringLiteral("SpeedButton15"), QStringLiteral(">="), QStringLiteral("Maior ou Igual"), 198, 20);
    SpeedButton4 = botao(g, QStringLiteral("SpeedButton4"), QStringLiteral("("), QStringLiteral("Abre Parênteses"), 236, 20);
    SpeedButton5 = botao(g, QStringLiteral("SpeedButton5"), QStringLiteral(")"), QStringLiteral("Fecha Parênteses"), 274, 20);
    SpeedButton7 = botao(g, QStringLiteral("SpeedButton7"), QStringLiteral("Iniciado por"), QString(), 8, 50, 80);
    SpeedButton11 = botao(g, QStringLiteral("SpeedButton11"), QStringLiteral("Contendo"), QString(), 90, 50, 64);
    SpeedButton10 = botao(g, QStringLiteral("SpeedButton10"), QStringLiteral("Finalizado por"), QString(), 156, 50, 88);
    SpeedButton12 = botao(g, QStringLiteral("SpeedButton12"), QStringLiteral("Período"), QString(), 246, 50, 52);
    SpeedButton9 = botao(g, QStringLiteral("SpeedButton9"), QStringLiteral("E"), QString(), 300, 20, 32);
    SpeedButton8 = botao(g, QStringLiteral("SpeedButton8"), QStringLiteral("OU"), QString(), 300, 50, 32);
    SpeedButton1 = botao(TabSheet1, QStringLiteral("SpeedButton1"), QStringLiteral("&Limpar"), QString(), 190, 242, 70);
    SpeedButton2 = botao(TabSheet1, QStringLiteral("SpeedButton2"), QStringLiteral("&Restaurar"), QString(), 266, 242, 70);

    rotulo(TabSheet2, QStringLiteral("Campos disponíveis"), 8, 6);
    ListFieldOrder = new TListBox(TabSheet2);
    ListFieldOrder->setObjectName(QStringLiteral("ListFieldOrder"));
    ListFieldOrder->SetSorted(true);
    ListFieldOrder->SetBounds(8, 24, 200, 240);
    B_adiciona = botao(TabSheet2, QStringLiteral("B_adiciona"), QStringLiteral("&Adiciona >>"), QString(), 218, 80, 100);
    B_Remove = botao(TabSheet2, QStringLiteral("B_Remove"), QStringLiteral("<< &Remove"), QString(), 218, 112, 100);
    ckDesc = new TCheckBox(TabSheet2);
    ckDesc->setObjectName(QStringLiteral("ckDesc"));
    ckDesc->SetCaption(QStringLiteral("Decrescente"));
    ckDesc->SetBounds(218, 148, 100, 20);
    rotulo(TabSheet2, QStringLiteral("Classificar por"), 328, 6);
    // Left unsorted, unlike the two lists of available fields, because the order of its entries is
    // the order of the sort keys in the statement.
    ListFieldOrderSelect = new TListBox(TabSheet2);
    ListFieldOrderSelect->setObjectName(QStringLiteral("ListFieldOrderSelect"));
    ListFieldOrderSelect->SetBounds(328, 24, 200, 240);

    // Used only for the trial run in B_OKClick; the caller's own query is never opened or changed
    // by this form.
    Query1 = new TQuery(this);
    Query1->setObjectName(QStringLiteral("Query1"));
    Query1->SetDatabaseName(QStringLiteral("Data_Base"));

    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject* s) { B_CancelaClick(s); };
    // The inner handler copies titulo and op, since it runs long after this lambda's arguments are
    // gone.
    auto comparacao = [this](TSpeedButton* b, const QString& titulo, const QString& op) {
        b->OnClick = [this, titulo, op](QObject*) { anexa(Expressao(titulo, op)); };
    };
    comparacao(SpeedButton3, QStringLiteral("Valor igual a"), QStringLiteral("="));
    comparacao(SpeedButton6, QStringLiteral("Diferente de"), QStringLiteral("<>"));
    comparacao(SpeedButton14, QStringLiteral("Menor que"), QStringLiteral("<"));
    comparacao(SpeedButton16, QStringLiteral("Maior que"), QStringLiteral(">"));
    comparacao(SpeedButton13, QStringLiteral("Menor ou igual a"), QStringLiteral("<="));
    comparacao(SpeedButton15, QStringLiteral("Maior ou igual a"), QStringLiteral(">="));
    // The numbers 1, 2 and 3 choose both the prompt title and the placement of the percent signs
    // in ExpressaoLike, so they must stay in step with it.
    SpeedButton7->OnClick = [this](QObject*) { anexa(ExpressaoLike(1)); };
    SpeedButton11->OnClick = [this](QObject*) { anexa(ExpressaoLike(2)); };
    SpeedButton10->OnClick = [this](QObject*) { anexa(ExpressaoLike(3)); };
    SpeedButton12->OnClick = [this](QObject* s) { PeriodoClick(s); };
    // The surrounding spaces matter because anexa joins pieces with no separator of its own.
    SpeedButton9->OnClick = [this](QObject*) { anexa(QStringLiteral(" AND ")); };
    SpeedButton8->OnClick = [this](QObject*) { anexa(QStringLiteral(" OR ")); };
    SpeedButton4->OnClick = [this](QObject*) { anexa(QStringLiteral(" ( ")); };
    SpeedButton5->OnClick = [this](QObject*) { anexa(QStringLiteral(" ) ")); };
    SpeedButton1->OnClick = [this](QObject*) { MemoWhere->SetText(QString()); };
    // Goes back to the text the memo held when Filtro was last called, not to an empty condition.
    SpeedButton2->OnClick = [this](QObject*) { MemoWhere->SetText(StrWhere); };
    B_adiciona->OnClick = [this](QObject* s) { B_adicionaClick(s); };
    // A double click does the same as the button, in both sort lists.
    ListFieldOrder->OnDblClick = [this](QObject* s) { B_adicionaClick(s); };
    B_Remove->OnClick = [this](QObject* s) { B_RemoveClick(s); };
    ListFieldOrderSelect->OnDblClick = [this](QObject* s) { B_RemoveClick(s); };
}

// Adds at the end of the memo, wherever the cursor is. Empty text means the user gave up on the
// prompt, and the memo is then left untouched.
void TF_FiltroGlobal::anexa(const QString& text)
{
    if (!text.isEmpty())
        MemoWhere->SetText(MemoWhere->Text() + text);
}

// Strips surrounding double quotes and looks the name up in upper case, the form in which Legendas
// is keyed. Without a caption, or with a blank one, the field is shown exactly as it was passed
// in.
QString TF_FiltroGlobal::legenda(const QString& campo) const
{
    QString nome = campo;
    if (nome.size() > 1 && nome.startsWith(QLatin1Char('"')) && nome.endsWith(QLatin1Char('"')))
        nome = nome.mid(1, nome.size() - 2);
    const auto it = Legendas.find(nome.toUpper());
    if (it == Legendas.end() || it->second.trimmed().isEmpty())
        return campo;
    // Two fields under one caption stay apart by their names.
    int iguais = 0;
    // The count includes the field itself, so more than 1 means a shared caption. If COD and
    // COD_PAI are both captioned Código, they appear as "Código (COD)" and "Código (COD_PAI)".
    for (const auto& [outro, texto] : Legendas)
        if (texto.compare(it->second, Qt::CaseInsensitive) == 0)
            ++iguais;
    return iguais > 1 ? it->second + QStringLiteral(" (") + nome + QLatin1Char(')') : it->second;
}

// Keeps the field name, with " desc" when descending, in the UserRole data next to the visible
// caption. Code that needs the field must go through campoDoItem, as the visible text may be a
// caption. The new item has no owner until the caller adds it to a list.
QListWidgetItem* TF_FiltroGlobal::item(const QString& campo, bool desc) const
{
    auto* i = new QListWidgetItem(legenda(campo) + (desc ? QStringLiteral(" desc") : QString()));
    i->setData(Qt::UserRole, desc ? campo + QStringLiteral(" desc") : campo);
    return i;
}

QString TF_FiltroGlobal::campoDoItem(const QListWidgetItem* item)
{
    if (!item)
        return QString();
    const QVariant campo = item->data(Qt::UserRole);
    // An entry without stored data is taken to show the field name itself.
    return campo.isValid() ? campo.toString() : item->text();
}

// Gives null when nothing is selected or when Filtro has not yet supplied a query, so callers test
// the result before using it.
TField* TF_FiltroGlobal::campoSelecionado() const
{
    const int i = ListFieldWhere->ItemIndex();
    if (i < 0 || !MTable)
        return nullptr;
    return MTable->FindField(campoDoItem(ListFieldWhere->item(i)));
}

// Picks the literal form by the class of the selected field. Callers make sure a field is selected
// first: with null both casts fail and the value would be handled as a number.
bool TF_FiltroGlobal::literal(const QString& value, QString& out)
{
    TField* f = campoSelecionado();
    if (dynamic_cast<TStringField*>(f)) {
        out = LiteralTexto(value);
        return true;
    }
    if (dynamic_cast<TDateTimeField*>(f)) {
        if (!LiteralData(value, out)) {
            MessageDlg(QStringLiteral("Data Inválida!") + QLatin1Char('\n') + QStringLiteral("Estilo válido : DD/MM/AAAA"), mtError, {mbOK});
            return false;
        }
        return true;
    }
    // Any other field takes a number: written as a numeric literal, never as typed text.
    bool ok = false;
    // A decimal comma becomes a dot, so 1,5 is written as 1.5.
    QString v = value.trimmed();
    v.replace(QLatin1Char(','), QLatin1Char('.'));
    v.toDouble(&ok);
    static const QRegularExpression numero(QStringLiteral("^-?\\d+(\\.\\d+)?$"));
    if (!ok || !numero.match(v).hasMatch()) {
        MessageDlg(QStringLiteral("Valor inválido para o campo: %1").arg(value), mtError, {mbOK});
        return false;
    }
    out = v;
    return true;
}

// Returns a piece such as ' "PRECO" <= 1.5' with a leading space, ready for anexa. Cancelling,
// entering nothing or having no field selected gives an empty string, which anexa ignores.
QString TF_FiltroGlobal::Expressao(const QString& titulo, const QString& operador)
{
    QString value;
    if (!InputQuery(titulo, QString(), value))
        return QString();
    TField* f = campoSelecionado();
    if (!f) {
        MessageDlg(QStringLiteral("Selecione um campo disponível!"), mtError, {mbOK});
        return QString();
    }
    if (value.isEmpty())
        return QString();
    QString lit;
    // The user has already been told what is wrong with the value, so the action just ends and the
    // memo stays as it was.
    if (!literal(value, lit))
        Abort();
    return QStringLiteral(" \"") + f->FieldName() + QLatin1Char('"') + QLatin1Char(' ') + operador + QLatin1Char(' ') + lit;
}

QString TF_FiltroGlobal::ExpressaoLike(int opcao)
{
    static const QStringList titulos = {QStringLiteral("Iniciado por"), QStringLiteral("Contendo"), QStringLiteral("Finalizado por")};
    QString value;
    if (!InputQuery(titulos.value(opcao - 1), QString(), value))
        return QString();
    TField* f = campoSelecionado();
    if (!f)
        throw Exception(QStringLiteral("Nenhum campo foi selecionado !"));
    value = value.trimmed();
    if (value.isEmpty())
        return QString();
    // For the value Ana, option 1 gives Ana%, option 2 gives %Ana% and any other option gives
    // %Ana. The percent signs go in before LiteralTexto so that they end up inside the literal.
    // The value is handled as text whatever the field's type.
    QString pattern = opcao == 1 ? value + QLatin1Char('%') : opcao == 2 ? QLatin1Char('%') + value + QLatin1Char('%') : QLatin1Char('%') + value;
    return QStringLiteral(" \"") + f->FieldName() + QLatin1Char('"') + QStringLiteral(" like ") + LiteralTexto(pattern);
}

void TF_FiltroGlobal::PeriodoClick(QObject*)
{
    // The field is checked before either prompt, so the user does not type two values for nothing.
    TField* f = campoSelecionado();
    if (!f) {
        MessageDlg(QStringLiteral("Selecione um campo disponível!"), mtError, {mbOK});
        return;
    }
    QString v1, v2;
    if (!InputQuery(QStringLiteral("Valor Inicial"), QString(), v1))
        return;
    if (!InputQuery(QStringLiteral("Valor Final"), QString(), v2))
        return;
    QString l1, l2;
    // Both ends must convert before anything is appended, so the memo never receives half a range.
    // For 1 and 10 on COD the piece is ' "COD" BETWEEN 1 AND 10'.
    if (!literal(v1, l1) || !literal(v2, l2))
        Abort();
    anexa(QStringLiteral(" \"") + f->FieldName() + QLatin1Char('"') + QStringLiteral(" BETWEEN ") + l1 + QStringLiteral(" AND ") + l2);
}

void TF_FiltroGlobal::B_adicionaClick(QObject*)
{
    const int i = ListFieldOrder->ItemIndex();
    if (i < 0)
        return;
    // The name is read before the entry is deleted, as it is stored in the entry itself. Moving
    // the entry rather than copying it keeps a field from being chosen twice.
    const QString f = campoDoItem(ListFieldOrder->item(i));
    ListFieldOrder->Delete(i);
    ListFieldOrderSelect->addItem(item(f, ckDesc->Checked()));
}

void TF_FiltroGlobal::B_RemoveClick(QObject*)
{
    const int i = ListFieldOrderSelect->ItemIndex();
    if (i < 0)
        return;
    QString f = campoDoItem(ListFieldOrderSelect->item(i));
    ListFieldOrderSelect->Delete(i);
    // Drops the five characters of " desc", so the field returns to the available list under its
    // plain name and the direction is forgotten.
    if (f.endsWith(QStringLiteral(" desc")))
        f.chop(5);
    ListFieldOrder->addItem(item(f, false));
    if (ListFieldOrder->Sorted())
        ListFieldOrder->sortItems();
}

QStringList TF_FiltroGlobal::CamposOrdenacao() const
{
    QStringList out;
    for (int i = 0; i < ListFieldOrderSelect->count(); ++i)
        out << campoDoItem(ListFieldOrderSelect->item(i));
    return out;
}

// Writes each stored entry in SQL form: "NOME desc" becomes "NOME" in quotes followed by desc, a
// name with a space is quoted whole, and a plain NOME stays bare. The direction must stay outside
// the quotes or it would be read as part of the name.
QString TF_FiltroGlobal::ListaOrdenacao() const
{
    QStringList parts;
    for (const QString& e : CamposOrdenacao()) {
        if (e.endsWith(QStringLiteral(" desc")))
            parts << QLatin1Char('"') + e.left(e.size() - 5) + QStringLiteral("\" desc");
        else if (e.contains(QLatin1Char(' ')))
            parts << QLatin1Char('"') + e + QLatin1Char('"');
        else
            parts << e;
    }
    return parts.join(QLatin1Char(','));
}

// The result can be used as the list's statement either way: confirming gives the newly built one,
// cancelling gives the SQL MainTable already has. The memo and the chosen sort fields carry over
// between calls on the same form, and this is what a hidden call applies again.
QString TF_FiltroGlobal::Filtro(TQuery*& MainTable, bool Oculto)
{
    MTable = MainTable;
    // The base statement is embedded in the new one together with its parameters, so their values
    // are copied here for the trial query to use.
    ParametersValues.clear();
    ParametersCount = MTable->ParamCount();
    for (int i = 0; i < ParametersCount; ++i) {
        TParam* p = MTable->Params().Items(i);
        ParametersValues.push_back({p->Value(), p->Name(), int(p->DataType())});
    }
    const QStringList fields = MTable->FieldNames();
    // Taken before ListFieldOrderSelect is cleared further down; it is the only record of the
    // user's sort fields while the lists are rebuilt.
    const QStringList chosen = CamposOrdenacao();
    ListFieldWhere->clear();
    ListFieldOrder->clear();
    for (const QString& f : fields) {
        ListFieldWhere->addItem(item(f, false));
        // A field already chosen for sorting, in either direction, is kept out of the available
        // list.
        if (!chosen.contains(f) && !chosen.contains(f + QStringLiteral(" desc")))
            ListFieldOrder->addItem(item(f, false));
    }
    ListFieldWhere->sortItems();
    ListFieldOrder->sortItems();
    // The remembered sort fields, shown by their captions as well.
    ListFieldOrderSelect->clear();
    for (QString f : chosen) {
        const bool desc = f.endsWith(QStringLiteral(" desc"));
        if (desc)
            f.chop(5);
        ListFieldOrderSelect->addItem(item(f, desc));
    }
    StrWhere = MemoWhere->Text();
    if (Oculto) {
        // Runs the same checks and trial as the button. If they fail, the exception leaves Filtro
        // and no statement is returned.
        B_OKClick(B_OK);
        return ResultCommand;
    }
    if (ShowModal() == mrOk)
        return ResultCommand;
    return MTable->SQL().Text();
}

void TF_FiltroGlobal::B_OKClick(QObject*)
{
    const QString memo = MemoWhere->Text().trimmed();
    // The hand-typed condition may only use this list's fields, operators, literals and
    // parentheses: it becomes part of the statement.
    if (!memo.isEmpty())
        ValidaCondicaoFiltro(memo, MTable ? MTable->FieldNames() : QStringList());
    // Each part gets its own parentheses because AND binds tighter than OR. With "A = 1 OR B = 2"
    // typed and "C = 3" as the extra condition, the result is (A = 1 OR B = 2) AND (C = 3);
    // without them the extra condition would apply only to B = 2. Only the typed text is
    // validated, so CONDICAO_EXTRA must already be valid SQL from the caller.
    const bool extra = !CONDICAO_EXTRA.trimmed().isEmpty();
    QString c;
    if (!memo.isEmpty() && extra)
        c = QStringLiteral("(") + MemoWhere->Text() + QStringLiteral(") AND (") + CONDICAO_EXTRA + QStringLiteral(")");
    else if (!memo.isEmpty())
        c = QStringLiteral("(") + MemoWhere->Text() + QStringLiteral(")");
    else if (extra)
        c = QStringLiteral("(") + CONDICAO_EXTRA + QStringLiteral(")");
    QString tail;
    if (ListFieldOrderSelect->count() > 0)
        tail = QStringLiteral("/* Clausula ORDER BY */") + QStringLiteral(" order by ") + ListaOrdenacao();
    // Making the base statement a subquery lets the condition and the sort refer to its output
    // columns, whatever joins or conditions it has inside.
    const QString base = QStringLiteral("SELECT * FROM ( ") + SQL_MAINTABLE + QStringLiteral(") X");
    // The trial differs from the final statement only by "1 = 0", which makes the database check
    // names, syntax and sorting while returning no rows. The parentheses around c make that test
    // cover the whole condition.
    const QString trial = base + (c.isEmpty() ? QStringLiteral(" where 1 = 0") : QStringLiteral(" where ") + c + QStringLiteral(" and 1 = 0")) + tail;
    ResultCommand = base + (c.isEmpty() ? QString() : QStringLiteral(" where ") + c) + tail;
    try {
        Query1->Close();
        Query1->SQL().SetText(trial);
        for (const TParametroFiltro& p : ParametersValues)
            if (TParam* q = Query1->Params().FindParam(p.Nome)) {
                q->SetDataType(TFieldType(p.Tipo));
                q->SetValue(p.Valor);
            }
        Query1->Open();
        Query1->Close();
    } catch (const std::exception& e) {
        MessageDlg(QStringLiteral("Erro no filtro!") + QLatin1Char('\n') +
                       QStringLiteral("Verifique se o CRITÉRIO DE SELEÇÃO não possui erros.") + QLatin1Char('\n') +
                       ExceptionMessage(e),
                   mtError, {mbOK});
        // Ends the handler before the modal result is set, so an open dialog stays up with the
        // user's text still there to correct.
        Abort();
    }
    SetModalResult(mrOk);
}

void TF_FiltroGlobal::B_CancelaClick(QObject*) { SetModalResult(mrCancel); }

} // namespace korvel::framework
