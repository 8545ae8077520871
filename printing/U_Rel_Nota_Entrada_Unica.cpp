/*
 * Runs a dialog that shows one invoice taken from the owner form, takes a destination company code
 * and sends the report to preview or to a printer. The constructor builds the controls and wires
 * their events; showing the form copies the invoice's fields into the disabled edits. Leaving the
 * destination edit, or picking a company in the search, looks the code up and sets
 * EmpresaDestinoOK. Both output buttons share one handler, which goes on only with a non-empty
 * code and that flag set, then builds a report for that one run.
 */
#include "printing/U_Rel_Nota_Entrada_Unica.h"

#include "framework/bases/C_Consult_Form5.h"
#include "framework/bases/U_PesquisaGlobal2.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "framework/forms/enter_key_rule.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"
#include "printing/U_Relatorio_Nota_Entrada_Unica.h"
#include "printing/numeracao_nota.h"

#include <memory>

namespace korvel::printing {

using namespace korvel::ui;

namespace {

const QString kDestinoObrigatorio = QStringLiteral("A empresa destino deve ser informada!");
const QString kEmpresaInexistente = QStringLiteral("A empresa %s não existe.");

// The platform's text-to-integer conversion, with its error for a text that is no integer.
qint64 comoInteiro(const QString& texto)
{
    // Blanks around the number are accepted, so " 12 " gives 12; an empty text, "12a" or a value
    // beyond 64 bits clears ok and raises the error.
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return v;
}

} // namespace

TF_Rel_Nota_Entrada_Unica::TF_Rel_Nota_Entrada_Unica(QWidget* owner) : TF_Print_Form(owner)
{
    setObjectName(QStringLiteral("F_Rel_Nota_Entrada_Unica"));
    SetCaption(QStringLiteral("Nota de Entrada"));
    SetClientSize(470, 170);

    auto label = [](QWidget* p, const char* nome, const QString& texto, int x, int y, int w) {
        auto* l = new TLabel(p);
        l->setObjectName(QString::fromLatin1(nome));
        l->SetCaption(texto);
        l->SetBounds(x, y, w, 16);
        return l;
    };
    auto edit = [](QWidget* p, const char* nome, int x, int y, int w, bool leitura) {
        auto* e = new TEdit(p);
        e->setObjectName(QString::fromLatin1(nome));
        e->SetBounds(x, y, w, 22);
        if (leitura) {
            // Disabled as well as read-only, so the display edits can neither be typed in nor take
            // the focus.
            e->SetEnabled(false);
            e->SetReadOnly(true);
        }
        return e;
    };
    LabelNotaEntrada = label(this, "LabelNotaEntrada", QStringLiteral("Nota de Entrada"), 12, 50, 100);
    NotaEntradaID = edit(this, "NotaEntradaID", 116, 46, 110, true);
    GroupBoxEmpresa = new TGroupBox(this);
    GroupBoxEmpresa->setObjectName(QStringLiteral("GroupBoxEmpresa"));
    GroupBoxEmpresa->SetCaption(QStringLiteral("Empresa"));
    GroupBoxEmpresa->SetBounds(8, 78, 454, 84);
    LabelOrigem = label(GroupBoxEmpresa, "LabelOrigem", QStringLiteral("&Origem"), 10, 24, 56);
    EmpresaOrigemID = edit(GroupBoxEmpresa, "EmpresaOrigemID", 70, 20, 56, true);
    EmpresaOrigemRazaoSocial = edit(GroupBoxEmpresa, "EmpresaOrigemRazaoSocial", 156, 20, 288, true);
    LabelDestino = label(GroupBoxEmpresa, "LabelDestino", QStringLiteral("&Destino"), 10, 52, 56);
    EmpresaDestinoID = edit(GroupBoxEmpresa, "EmpresaDestinoID", 70, 48, 56, false);
    BtnPesquisaEmpresaDestino = new TSpeedButton(GroupBoxEmpresa);
    BtnPesquisaEmpresaDestino->setObjectName(QStringLiteral("BtnPesquisaEmpresaDestino"));
    BtnPesquisaEmpresaDestino->SetCaption(QStringLiteral("..."));
    BtnPesquisaEmpresaDestino->SetBounds(128, 48, 24, 22);
    EmpresaDestinoRazaoSocial = edit(GroupBoxEmpresa, "EmpresaDestinoRazaoSocial", 156, 48, 288, true);

    // Only prepared here; EmpresaDestinoIDExit binds :CodEmpresa and opens it for each lookup.
    BuscaEmpresa = new TQuery(this);
    BuscaEmpresa->setObjectName(QStringLiteral("BuscaEmpresa"));
    BuscaEmpresa->SetDatabaseName(QStringLiteral("Data_Base"));
    BuscaEmpresa->SQL().Add(QStringLiteral("SELECT CODIGO_EMPRESA, RAZAO_SOCIAL"));
    BuscaEmpresa->SQL().Add(QStringLiteral("FROM KORVEL_FIS.EMPRESA"));
    BuscaEmpresa->SQL().Add(QStringLiteral("WHERE CODIGO_EMPRESA = :CodEmpresa"));

    EmpresaDestinoID->OnExit = [this](QObject* s) { EmpresaDestinoIDExit(s); };
    BtnPesquisaEmpresaDestino->OnClick = [this](QObject* s) { BtnPesquisaEmpresaDestinoClick(s); };
    // One handler for both: the button pressed decides between preview and print.
    B_Visualiza->OnClick = [this](QObject* s) { B_VisualizaClick(s); };
    B_Imprime->OnClick = [this](QObject* s) { B_VisualizaClick(s); };
    // The handler already set on OnShow is kept and run first; assigning FormShow directly would
    // drop it.
    auto mostra = OnShow;
    OnShow = [this, mostra](QObject* s) {
        if (mostra)
            mostra(s);
        FormShow(s);
    };
    OnKeyPress = [this](QObject* s, QChar& k) { FormKeyPress(s, k); };
}

// Asks for the record through parent() at each call instead of keeping a pointer, so the owner
// given to the constructor has to be the form that holds the invoice.
TQuery* TF_Rel_Nota_Entrada_Unica::nota() const { return U_Impressao_Matricial::numeracao::RegistroDoChamador(parent()); }

void TF_Rel_Nota_Entrada_Unica::FormShow(QObject*)
{
    TQuery* n = nota();
    NotaEntradaID->SetText(n->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsString());
    EmpresaOrigemID->SetText(n->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->AsString());
    EmpresaOrigemRazaoSocial->SetText(n->FieldByName(QStringLiteral("RAZAO_SOCIAL_EMPRESA"))->AsString());
}

void TF_Rel_Nota_Entrada_Unica::EmpresaDestinoIDExit(QObject*)
{
    // Cleared before anything can return or throw, so an empty code, a text that is no number or a
    // failed query leaves the destination unaccepted.
    EmpresaDestinoOK = false;
    const QString texto = EmpresaDestinoID->Text().trimmed();
    if (texto.isEmpty())
        return;
    // Closes the lookup on each way out, also when the conversion or Open throws. It runs after
    // the last line of the method, which still needs the open query.
    struct Fecha {
        TQuery* q;
        ~Fecha() { q->Close(); }
    } fecha{BuscaEmpresa};
    BuscaEmpresa->Close();
    BuscaEmpresa->ParamByName(QStringLiteral("CodEmpresa"))->SetAsInteger(comoInteiro(texto));
    BuscaEmpresa->Open();
    // An unknown code blanks the name and leaves the flag false: with a row for 7 but none for
    // 999, 7 shows its name and is accepted, 999 is not.
    EmpresaDestinoRazaoSocial->SetText(BuscaEmpresa->IsEmpty() ? QString()
                                                                : BuscaEmpresa->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->AsString());
    EmpresaDestinoOK = !BuscaEmpresa->IsEmpty();
}

void TF_Rel_Nota_Entrada_Unica::BtnPesquisaEmpresaDestinoClick(QObject* Sender)
{
    if (EmpresaDestinoID->Enabled())
        EmpresaDestinoID->SetFocus();
    using framework::F_PesquisaGlobal2;
    if (!F_PesquisaGlobal2)
        throw Exception(QStringLiteral("A pesquisa global não foi criada"));
    Variant resultado;
    F_PesquisaGlobal2->Open(QStringLiteral("SELECT CODIGO_EMPRESA \"Código Empresa\", RAZAO_SOCIAL \"Razão Social\" FROM KORVEL_FIS.EMPRESA"),
                            1, resultado, framework::pgWordSearch, Variant(1), Variant(2));
    if (resultado.IsNull())
        return;
    EmpresaDestinoID->SetText(resultado.AsString());
    // Setting the text does not leave the edit, so the lookup is called here to refresh the name
    // and the flag.
    EmpresaDestinoIDExit(Sender);
}

void TF_Rel_Nota_Entrada_Unica::B_VisualizaClick(QObject* Sender)
{
    const QString destino = EmpresaDestinoID->Text();
    if (destino.trimmed().isEmpty()) {
        MessageDlg(kDestinoObrigatorio, mtError, {mbOK});
        EmpresaDestinoID->SetFocus();
        // Abort raises, so the handler ends here without a return and no report is built.
        Abort();
    }
    if (!EmpresaDestinoOK) {
        MessageDlg(QString(kEmpresaInexistente).replace(QStringLiteral("%s"), destino), mtWarning, {mbOK});
        EmpresaDestinoID->SetFocus();
        Abort();
    }
    // The report lives for this click only and reads the owner's record through a pointer it does
    // not own.
    auto relatorio = std::make_unique<TF_Relatorio_Nota_Entrada_Unica>(this, nota());
    relatorio->EmpresaDestino = destino;
    if (Sender == B_Visualiza) {
        relatorio->Preview();
    } else if (PrintDialog1->Execute()) {
        // Reached only when the print dialog is accepted; cancelling it prints nothing.
        relatorio->PrinterSettings.PrinterName = PrintDialog1->Printer;
        relatorio->PrinterSettings.Copies = PrintDialog1->Copies;
        relatorio->Print();
    }
}

void TF_Rel_Nota_Entrada_Unica::FormKeyPress(QObject* Sender, QChar& Key) { TF_Print_Form::FormKeyPress(Sender, Key); }

} // namespace korvel::printing
