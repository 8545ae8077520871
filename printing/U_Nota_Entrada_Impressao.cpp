/*
 * Lets the clerk complete the client, carrier and rural property of an incoming invoice before it
 * is printed. The dialog works directly on the caller's query: FormShow picks the mode, remembers
 * the starting values and puts the record in edit, and the exit handlers look up names for the
 * codes entered. The search buttons go through pesquisa and then run the same exit handlers.
 * B_OKClick checks the client, fills in the remaining fields and saves a record that is being
 * edited, while B_CancelaClick undoes the changes. FormShow has to run first, because the mode and
 * the values to restore come from it.
 */
#include "printing/U_Nota_Entrada_Impressao.h"

#include "framework/bases/U_PesquisaGlobal2.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

namespace korvel::printing {

using namespace korvel::ui;

TF_Nota_Entrada_Impressao* F_Nota_Entrada_Impressao = nullptr;

namespace {

// These two values have branches of their own; any other setting, a null one included, falls into
// the third mode, which hides the property.
const QString kMetodoA = QStringLiteral("METODO_A");
const QString kMetodoC = QStringLiteral("METODO_C");
// The invoice fields this dialog can change, through its bound edits, its exit handlers or
// B_OKClick. FormShow saves them and B_CancelaClick writes them back, so a further field written
// here must be added to the list or it would survive a cancel.
const char* const kCamposDoDialogo[] = {"CODIGO_CLIENTE", "RAZAO_SOCIAL_CLIENTE", "SEQUENCIAL_TRANSPORTADORA",
                                        "ID_PROPRIEDADE_RURAL", "CGC_CLIENTE"};

// The platform's text-to-number conversion, with its error for a text that is no number.
double comoNumero(const QString& texto)
{
    bool ok = false;
    const double v = texto.trimmed().toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
    return v;
}

// A code field as a number, 0 when empty.
double codigo(TField* f) { return f->IsNull() || f->AsString().trimmed().isEmpty() ? 0 : f->AsFloat(); }

} // namespace

// Keeps the caller's query and number by pointer without owning them: both must outlive the
// dialog, and id_propriedade must not be null because FormShow, OK and Cancel write through it.
// DS_Nota_Entrada has to serve the same query, since the bound edits write through the one and the
// code reads through the other.
TF_Nota_Entrada_Impressao::TF_Nota_Entrada_Impressao(QWidget* owner, TQuery* Q_Nota_Entrada, TDataSource* DS_Nota_Entrada,
                                                     double* id_propriedade)
    : TFilter(owner), nota_(Q_Nota_Entrada), id_propriedade_(id_propriedade)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Impressao"));
    SetCaption(QStringLiteral("Impressão"));
    SetClientSize(560, 150);

    auto label = [this](const char* nome, const QString& texto, int x, int y) {
        auto* l = new TLabel(this);
        l->setObjectName(QString::fromLatin1(nome));
        l->SetCaption(texto);
        l->SetBounds(x, y, 90, 16);
        return l;
    };
    auto botao = [this](const char* nome, int x, int y) {
        auto* b = new TSpeedButton(this);
        b->setObjectName(QString::fromLatin1(nome));
        b->SetCaption(QStringLiteral("..."));
        b->SetBounds(x, y, 23, 22);
        return b;
    };
    Label2 = label("Label2", QStringLiteral("Cliente"), 8, 44);
    DBEdit1 = new TDBEdit(this);
    DBEdit1->setObjectName(QStringLiteral("DBEdit1"));
    DBEdit1->SetBounds(100, 40, 80, 22);
    DBEdit1->SetDataSource(DS_Nota_Entrada);
    DBEdit1->SetDataField(QStringLiteral("CODIGO_CLIENTE"));
    b_Cliente = botao("b_Cliente", 182, 40);
    DBText1 = new TDBText(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->SetBounds(210, 44, 345, 16);
    DBText1->setStyleSheet(QStringLiteral("color: navy; font-weight: bold;"));
    DBText1->SetDataSource(DS_Nota_Entrada);
    DBText1->SetDataField(QStringLiteral("RAZAO_SOCIAL_CLIENTE"));

    Label3 = label("Label3", QStringLiteral("Transportadora"), 8, 78);
    DBEdit2 = new TDBEdit(this);
    DBEdit2->setObjectName(QStringLiteral("DBEdit2"));
    DBEdit2->SetBounds(100, 74, 80, 22);
    DBEdit2->SetDataSource(DS_Nota_Entrada);
    DBEdit2->SetDataField(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"));
    b_transportadora = botao("b_transportadora", 182, 74);
    Lb_Transportadora = label("Lb_Transportadora", QStringLiteral("-"), 210, 78);
    Lb_Transportadora->SetWidth(345);

    Label1 = label("Label1", QStringLiteral("Propriedade"), 8, 112);
    // Unlike the client and carrier edits this one is not bound to the record: its text gets there
    // through Edit_PropriedadeExit or B_OKClick.
    Edit_Propriedade = new TEdit(this);
    Edit_Propriedade->setObjectName(QStringLiteral("Edit_Propriedade"));
    Edit_Propriedade->SetBounds(100, 108, 80, 22);
    b_propriedade = botao("b_propriedade", 182, 108);
    Lb_Propriedade = label("Lb_Propriedade", QStringLiteral("-"), 210, 112);
    Lb_Propriedade->SetWidth(345);

    // Tab order: client, carrier, property.
    setTabOrder(DBEdit1, DBEdit2);
    setTabOrder(DBEdit2, Edit_Propriedade);
    // The search buttons are left out of the tab order; F3 in the field beside each one does the
    // same as a click.
    b_Cliente->SetTabStop(false);
    b_transportadora->SetTabStop(false);
    b_propriedade->SetTabStop(false);

    OnShow = [this](QObject* s) { FormShow(s); };
    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
    B_Cancela->OnClick = [this](QObject* s) { B_CancelaClick(s); };
    b_Cliente->OnClick = [this](QObject* s) { b_ClienteClick(s); };
    DBEdit1->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
    DBEdit1->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers m) { DBEdit1KeyDown(s, k, m); };
    b_transportadora->OnClick = [this](QObject* s) { b_transportadoraClick(s); };
    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
    DBEdit2->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers m) { DBEdit2KeyDown(s, k, m); };
    b_propriedade->OnClick = [this](QObject* s) { b_propriedadeClick(s); };
    Edit_Propriedade->OnExit = [this](QObject* s) { Edit_PropriedadeExit(s); };
    Edit_Propriedade->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers m) { Edit_PropriedadeKeyDown(s, k, m); };
}

// Prepares the dialog for the current invoice. The order matters: the edits are filled from the
// record, then the starting values are saved, and only then is the record put in edit.
void TF_Nota_Entrada_Impressao::FormShow(QObject*)
{
    // Shows the name of the carrier already on the invoice. The handler changes only a label, so
    // it can run before the record is in edit.
    DBEdit2Exit(nullptr);
    Variant valor;
    U_Rotinas_BD::BuscaConfiguracao(QStringLiteral("calculo_faturamento"), valor);
    modo_ = valor.IsNull() ? QString() : valor.AsString();
    TField* propriedade = nota_->FieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"));
    if (modo_ == kMetodoA) {
        Label1->SetVisible(true);
        Edit_Propriedade->SetVisible(true);
        b_propriedade->SetVisible(true);
        Lb_Propriedade->SetVisible(true);
        Edit_Propriedade->SetText(QString());
        Lb_Propriedade->SetCaption(QStringLiteral("-"));
        Edit_Propriedade->SetText(propriedade->IsNull() ? QString() : propriedade->AsString());
        // In this mode the handler sets only the caption and returns before its write to the
        // record, which is not yet put in edit here.
        Edit_PropriedadeExit(nullptr);
    } else if (modo_ == kMetodoC) {
        // The client is hidden in this mode, and B_OKClick accordingly skips its check that the
        // client exists.
        Label2->SetVisible(false);
        DBEdit1->SetVisible(false);
        b_Cliente->SetVisible(false);
        DBText1->SetVisible(false);
        Edit_Propriedade->SetText(propriedade->IsNull() ? QString() : propriedade->AsString());
    } else {
        Label1->SetVisible(false);
        b_propriedade->SetVisible(false);
        Edit_Propriedade->SetVisible(false);
        Lb_Propriedade->SetVisible(false);
        // The hidden box is emptied on purpose for OK: an empty text makes B_OKClick store null as
        // the invoice's property and leave the caller's number at 0.
        Edit_Propriedade->SetText(QString());
    }
    // Emptied first so that showing the dialog again does not keep the values of an earlier
    // invoice.
    valoresIniciais_.clear();
    for (const char* nome : kCamposDoDialogo)
        valoresIniciais_.emplace_back(QString::fromLatin1(nome), nota_->FieldByName(QString::fromLatin1(nome))->Value());
    // Records who opened the edit. If the record was neither in edit nor in insert, the dialog
    // opens the edit and Cancel may drop it whole; if it was, the pending work belongs to the
    // caller and Cancel restores only the listed fields.
    abriuEdicao_ = nota_->State() != dsEdit && nota_->State() != dsInsert;
    if (abriuEdicao_)
        nota_->Edit();
    *id_propriedade_ = 0;
}

// Takes the code from the record, not from the edit's text, and stores the name found in the
// record, where DBText1 displays it. An empty code is looked up as 0, and a name that stays null
// clears the old one. The record must be in edit.
void TF_Nota_Entrada_Impressao::DBEdit1Exit(QObject*)
{
    Variant nome;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIN.CLIENTE"), QStringLiteral("Razao_Social"), QStringLiteral("CODIGO_CLIENTE"),
                                  nome, codigo(nota_->FieldByName(QStringLiteral("CODIGO_CLIENTE"))));
    nota_->FieldByName(QStringLiteral("RAZAO_SOCIAL_CLIENTE"))->SetValue(nome);
}

// Changes only the label, never the invoice; when no name comes back the label is emptied, so it
// does not keep the previous carrier's name.
void TF_Nota_Entrada_Impressao::DBEdit2Exit(QObject*)
{
    Variant nome;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_VEN.TRANSPORTADORA"), QStringLiteral("Razao_Social"),
                                  QStringLiteral("sequencial_transportadora"), nome,
                                  codigo(nota_->FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"))));
    Lb_Transportadora->SetCaption(nome.IsNull() ? QString() : nome.AsString());
}

void TF_Nota_Entrada_Impressao::Edit_PropriedadeExit(QObject*)
{
    Variant nome;
    const QString texto = Edit_Propriedade->Text();
    // Here only the address is shown; the number reaches the record when B_OKClick runs.
    if (modo_ == kMetodoA) {
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_COOP.Propriedade_Rural"), QStringLiteral("endereco"),
                                      QStringLiteral("id_propriedade_rural"), nome, texto);
        Lb_Propriedade->SetCaption(nome.IsNull() ? QString() : nome.AsString());
        return;
    }
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_PEC.Propriedade_Rural"), QStringLiteral("descricao"),
                                  QStringLiteral("id_propriedade_rural"), nome, texto);
    Lb_Propriedade->SetCaption(nome.IsNull() ? QString() : nome.AsString());
    TField* campo = nota_->FieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"));
    // Outside METODO_A the record follows the box at once: an empty box stores null, "12" stores
    // 12, and a text that is no number raises the conversion error with the field unchanged.
    if (texto.trimmed().isEmpty())
        campo->SetValue(Variant());
    else
        campo->SetAsFloat(comoNumero(texto));
}

// Runs the shared search window and returns what was picked, or null, which the callers take as no
// choice. Each statement passed in lists the description first and the code second, and the
// callers store the result as the code. A client code may be given only if the statement contains
// :codigo_cliente.
Variant TF_Nota_Entrada_Impressao::pesquisa(const QString& sql, const QString& codigoCliente)
{
    using framework::F_PesquisaGlobal2;
    // The search window is created elsewhere and has to exist before any search button is used.
    if (!F_PesquisaGlobal2)
        throw Exception(QStringLiteral("A pesquisa global não foi criada"));
    TQuery* q = F_PesquisaGlobal2->Query;
    q->Close();
    if (!codigoCliente.isEmpty()) {
        // The client code goes in as a bound value: the search keeps parameters whose names
        // stay when it wraps the statement.
        q->SQL().SetText(sql);
        q->ParamByName(QStringLiteral("codigo_cliente"))->SetAsString(codigoCliente);
    }
    Variant resultado;
    F_PesquisaGlobal2->Open(sql, 2, resultado, framework::pgWordSearch, Variant(1), Variant(1));
    return resultado;
}

// A null result leaves the invoice as it was. Otherwise the code goes into the record first,
// because DBEdit1Exit, called by hand to refresh the name, reads it from there.
void TF_Nota_Entrada_Impressao::b_ClienteClick(QObject*)
{
    DBEdit1->SetFocus();
    const Variant r = pesquisa(QStringLiteral("SELECT razao_social \"Razão Social\", codigo_cliente \"Código\", cgc \"CGC\", "
                                              "nome_fantazia \"Fantasia\" FROM KORVEL_FIN.CLIENTE"));
    if (r.IsNull())
        return;
    nota_->FieldByName(QStringLiteral("CODIGO_CLIENTE"))->SetValue(r);
    DBEdit1Exit(nullptr);
}

void TF_Nota_Entrada_Impressao::b_transportadoraClick(QObject*)
{
    DBEdit2->SetFocus();
    const Variant r = pesquisa(QStringLiteral("SELECT razao_social \"Razão Social\", sequencial_transportadora \"Código\" "
                                              "FROM KORVEL_VEN.TRANSPORTADORA"));
    if (r.IsNull())
        return;
    nota_->FieldByName(QStringLiteral("SEQUENCIAL_TRANSPORTADORA"))->SetValue(r);
    DBEdit2Exit(nullptr);
}

// Searches the source that Edit_PropriedadeExit uses for the same mode, so that the number picked
// can be found again for the caption.
void TF_Nota_Entrada_Impressao::b_propriedadeClick(QObject*)
{
    Edit_Propriedade->SetFocus();
    Variant r;
    if (modo_ == kMetodoA) {
        QString sql = QStringLiteral("SELECT p.endereco \"Endereço\", p.id_propriedade_rural \"Código\" FROM korvel_coop.propriedade_rural p");
        const QString cliente = nota_->FieldByName(QStringLiteral("codigo_cliente"))->AsString().trimmed();
        // Adds the placeholder under the same condition that makes pesquisa bind it. With client
        // 120 the list holds only properties whose id_entidade is that of client 120; with no
        // client it holds them all.
        if (!cliente.isEmpty())
            sql += QStringLiteral(" , korvel_fin.cliente c WHERE c.id_entidade = p.id_entidade AND c.codigo_cliente = :codigo_cliente");
        r = pesquisa(sql, cliente);
    } else {
        r = pesquisa(QStringLiteral("SELECT DESCRICAO \"Descrição\", id_propriedade_rural \"Código\" FROM KORVEL_PEC.PROPRIEDADE_RURAL"));
    }
    if (r.IsNull())
        return;
    // The text must be set before the handler runs, since the handler looks up whatever the box
    // contains.
    Edit_Propriedade->SetText(r.AsString());
    Edit_PropriedadeExit(nullptr);
}

void TF_Nota_Entrada_Impressao::DBEdit1KeyDown(QObject*, TKey& Key, Qt::KeyboardModifiers)
{
    if (Key == VK_F3 && b_Cliente->Enabled())
        b_Cliente->Click();
}

void TF_Nota_Entrada_Impressao::DBEdit2KeyDown(QObject*, TKey& Key, Qt::KeyboardModifiers)
{
    if (Key == VK_F3)
        b_transportadora->Click();
}

void TF_Nota_Entrada_Impressao::Edit_PropriedadeKeyDown(QObject*, TKey& Key, Qt::KeyboardModifiers)
{
    if (Key == VK_F3 && b_propriedade->Enabled())
        b_propriedade->Click();
}

// Checks, completes and saves in that order. An exception at any step leaves before the modal
// result is set, so the dialog stays open.
void TF_Nota_Entrada_Impressao::B_OKClick(QObject*)
{
    // Taking the focus away makes the field being typed in finish its exit handling, so the last
    // entry is in the record before it is checked.
    SetActiveControl(nullptr);
    if (modo_ != kMetodoC) {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(QStringLiteral("SELECT 1 FROM korvel_fin.cliente "));
        q.SQL().Add(QStringLiteral(" WHERE codigo_cliente = :codigo "));
        // An empty client code is searched as 0 and so meets the same refusal as an unknown one,
        // unless a client 0 exists.
        q.ParamByName(QStringLiteral("codigo"))->SetAsFloat(codigo(nota_->FieldByName(QStringLiteral("codigo_cliente"))));
        q.Open();
        if (q.IsEmpty()) {
            MessageDlg(QStringLiteral("Cliente não cadastrado !"), mtError, {mbOK});
            // Ends the click here, before anything is saved.
            Abort();
        }
    }
    TField* cgcCliente = nota_->FieldByName(QStringLiteral("CGC_CLIENTE"));
    // A number already on the invoice is kept. An empty one is filled from CGC_FORNECEDOR, but
    // only if a client is registered under that same number; otherwise it stays empty.
    if (cgcCliente->AsString().isEmpty()) {
        TQuery q;
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().Add(QStringLiteral(" SELECT CGC FROM KORVEL_FIN.cliente "));
        q.SQL().Add(QStringLiteral("WHERE (cgc = :cgc)"));
        q.ParamByName(QStringLiteral("cgc"))->SetAsString(nota_->FieldByName(QStringLiteral("CGC_FORNECEDOR"))->AsString());
        q.Open();
        cgcCliente->SetAsString(q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("CGC"))->AsString());
    }
    TField* propriedade = nota_->FieldByName(QStringLiteral("ID_PROPRIEDADE_RURAL"));
    // The number goes both to the caller, for this print, and to the invoice. For METODO_A this is
    // the only place where the invoice receives it.
    if (!Edit_Propriedade->Text().trimmed().isEmpty()) {
        const double id = comoNumero(Edit_Propriedade->Text());
        *id_propriedade_ = id;
        propriedade->SetAsFloat(id);
    } else {
        propriedade->SetValue(Variant());
    }
    // Only a record in edit is saved; one still being inserted keeps the new values but is not
    // posted here.
    if (nota_->State() == dsEdit) {
        // The save is a transaction of its own when nothing else is pending, so the invoice
        // is stored before it is printed; a failure takes back what was applied.
        TDatabase* db = nota_->Database();
        // Inside a transaction begun by someone else, commit and rollback are left to whoever
        // began it.
        const bool propria = !db->InTransaction();
        if (propria)
            db->StartTransaction();
        try {
            // Post finishes the edit in the cached record and ApplyUpdates sends it to the
            // database, so neither can be left out or swapped.
            nota_->Post();
            nota_->ApplyUpdates();
            if (propria)
                db->Commit();
        } catch (...) {
            // InTransaction is asked again because a failed Commit may already have ended the
            // transaction.
            if (propria && db->InTransaction())
                db->Rollback();
            // Drops the cached changes that were not stored, then passes the error on so that mrOk
            // is not set.
            nota_->CancelUpdates();
            throw;
        }
        // Comes after Commit because it clears the cached changes: before it, a failed Commit
        // could not have been undone by CancelUpdates.
        nota_->CommitUpdates();
    }
    SetModalResult(mrOk);
}

void TF_Nota_Entrada_Impressao::B_CancelaClick(QObject*)
{
    *id_propriedade_ = 0;
    // Nothing the clerk typed here may reach a later save of the browse form.
    if (abriuEdicao_ && (nota_->State() == dsEdit || nota_->State() == dsInsert)) {
        nota_->Cancel();
    } else if (nota_->State() == dsEdit || nota_->State() == dsInsert) {
        // The edit was open before the dialog, so it stays open: only the listed fields go back,
        // and the caller's other unsaved changes remain.
        for (const auto& [nome, valor] : valoresIniciais_)
            nota_->FieldByName(nome)->SetValue(valor);
    }
    SetModalResult(mrCancel);
}

} // namespace korvel::printing
