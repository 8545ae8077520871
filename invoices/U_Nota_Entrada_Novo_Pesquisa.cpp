// The search line above the browse form's tabs: field, operator and text become one more
// condition of the reloaded tab's query; a key search lifts the status and date filters; from a
// multi-CT-e row the clerk jumps to its invoice or collected document.
#include "invoices/U_Nota_Entrada_Novo.h"

#include "framework/bases/U_PesquisaGlobal5Report.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/erro_interno.h"
#include "platform/core/tstrings.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;

namespace {
namespace nota_entrada_novo_pesquisa_local {

// The values are at once the positions in ComboCampo and the column index into kColunas, so a new
// field has to be added to all three in the same place, and to the upper limit tested in
// AplicaPesquisa.
enum Campo { cDocumento = 0, cChave = 1, cCodigo = 2, cCnpj = 3, cNome = 4 };

// The column each tab compares, by field: the list, the import tab and the multi-CT-e tab.
const char* const kColunas[3][5] = {
    {"N.NOTA_ENTRADA", "N.CHAVE_ACESSO_NFE", "DECODE(F.CGC, NULL, N.CODIGO_CLIENTE, N.CODIGO_FORNECEDOR)",
     "NVL(F.CGC, CL.CGC)", "UPPER(DECODE(F.CGC, NULL, CL.RAZAO_SOCIAL, F.RAZAO_SOCIAL))"},
    {"MDE.NNF", "MDE.CHAVE_ACESSO", "F.CODIGO_FORNECEDOR", "MDE.CNPJ_EMITENTE", "UPPER(MDE.NOME_EMITENTE)"},
    {"I.CTE_NUMERO", "I.CTE_CHAVE_ACESSO", "DECODE(F.CGC, NULL, N.CODIGO_CLIENTE, N.CODIGO_FORNECEDOR)", "C.CGC",
     "UPPER(DECODE(F.CGC, NULL, C.RAZAO_SOCIAL, F.RAZAO_SOCIAL))"},
};

} // namespace nota_entrada_novo_pesquisa_local
} // namespace

bool TF_Nota_Entrada_Novo::PesquisaPorChave() const
{
    // Choosing the key field isn't enough: with a blank text there is nothing to search for and
    // the usual filters stay in force.
    return ComboCampo->ItemIndex() == nota_entrada_novo_pesquisa_local::cChave && !Word_Search->Text().trimmed().isEmpty();
}

void TF_Nota_Entrada_Novo::ligaPesquisa()
{
    Word_Search->setProperty("charCaseUpper", true);
    // Qt emits textEdited only for what the user types, so the setText inside doesn't call this
    // handler again.
    QObject::connect(Word_Search, &QLineEdit::textEdited, Word_Search, [this](const QString& t) {
        if (t != t.toUpper()) {
            // Replacing the text sends the cursor to the end; without putting it back, typing in
            // the middle of a word would continue behind it.
            const int pos = Word_Search->cursorPosition();
            Word_Search->setText(t.toUpper());
            Word_Search->setCursorPosition(pos);
        }
    });
    ComboCampo->OnSelect = [this](QObject* s) { ComboCampoCloseUp(s); };
    ComboOperador->OnSelect = [this](QObject* s) { ComboOperadorCloseUp(s); };
    Word_Search->OnChange = [this](QObject* s) { Word_SearchChange(s); };
    Word_Search->OnExit = [this](QObject* s) { Word_SearchExit(s); };
    Word_Search->OnKeyDown = [this](QObject* s, TKey& key, Qt::KeyboardModifiers) { Word_SearchKeyDown(s, key); };
    btnPesquisaEmitente->OnClick = [this](QObject* s) { btnPesquisaEmitenteClick(s); };
}

// Builds the condition of the search text into the tab's query; false when the text was refused.
bool TF_Nota_Entrada_Novo::AplicaPesquisa(TQuery* Query, int Aba)
{
    // A blank text or no chosen field isn't an error: the query is left as it is and the reload
    // goes on unfiltered.
    QString texto = Word_Search->Text().trimmed();
    const int campo = ComboCampo->ItemIndex();
    if (texto.isEmpty() || campo < 0 || campo > 4)
        return true;
    const bool numerico = campo == nota_entrada_novo_pesquisa_local::cDocumento || campo == nota_entrada_novo_pesquisa_local::cCodigo;
    double numero = 0;
    if (numerico) {
        bool ok = false;
        // The decimal comma is accepted: 12,5 is read as 12.5. A text with a thousands point as
        // well, such as 1.234,5, becomes 1.234.5 and is refused.
        numero = QString(texto).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok) {
            MessageBox(QStringLiteral("Conteúdo digitado é inválido para pesquisar o campo \"") + ComboCampo->Text()
                           + QStringLiteral("\"."),
                       QStringLiteral("Informação"), MB_OK | MB_ICONINFORMATION);
            Word_Search->SetFocus();
            return false;
        }
    }
    if (campo == nota_entrada_novo_pesquisa_local::cChave || campo == nota_entrada_novo_pesquisa_local::cCnpj)
        texto = U_Utilitarios_Texto::SoNumeros(texto);
    // Needed because the name columns are compared through UPPER, and lower-case text would find
    // nothing.
    if (campo == nota_entrada_novo_pesquisa_local::cNome)
        texto = texto.toUpper();
    // Aba picks the row of kColunas: 0 for the invoice list, 1 for the import tab, 2 for the
    // multi-CT-e tab. It isn't range-checked, so callers must keep to these three.
    const QString coluna = QString::fromLatin1(nota_entrada_novo_pesquisa_local::kColunas[Aba][campo]);
    const QString operador = ComboOperador->Text();
    QString condicao;
    QString valorTexto;
    bool comoNumero = false;
    // The first three operators are contains, starts with and ends with: ABC becomes %ABC%, ABC%
    // or %ABC. They bind text even for numeric fields, so 12 with the first one also finds 3124.
    switch (ComboOperador->ItemIndex()) {
    case 0: condicao = QStringLiteral(" LIKE :PESQUISA_TEXTO"); valorTexto = QLatin1Char('%') + texto + QLatin1Char('%'); break;
    case 1: condicao = QStringLiteral(" LIKE :PESQUISA_TEXTO"); valorTexto = texto + QLatin1Char('%'); break;
    case 2: condicao = QStringLiteral(" LIKE :PESQUISA_TEXTO"); valorTexto = QLatin1Char('%') + texto; break;
    default:
        // From position 3 on, the caption of the combo entry is itself the SQL operator, so those
        // entries must be valid SQL and can't be reworded for display.
        condicao = QLatin1Char(' ') + operador + QStringLiteral(" :PESQUISA_TEXTO");
        comoNumero = numerico;
        valorTexto = texto;
        break;
    }
    // The marker is consumed here, so the caller must restore the base SQL before each call. The
    // parameter exists only once this condition is in the text, which is why its value is set
    // afterwards.
    U_Rotinas_BD::SubstituiTextoSQL(*Query, QStringLiteral("/*FILTRO*/"), QStringLiteral(" AND ") + coluna + condicao);
    TParam* p = Query->ParamByName(QStringLiteral("PESQUISA_TEXTO"));
    if (comoNumero)
        p->SetAsFloat(numero);
    else
        p->SetAsString(valorTexto);
    return true;
}

void TF_Nota_Entrada_Novo::ComboCampoCloseUp(QObject*)
{
    // Text typed for one field makes no sense for another, so a change of field starts from an
    // empty search.
    Word_Search->SetText(QString());
    lblEmitente->SetCaption(QString());
    const bool codigo = ComboCampo->ItemIndex() == nota_entrada_novo_pesquisa_local::cCodigo;
    lblEmitente->SetVisible(codigo);
    btnPesquisaEmitente->SetVisible(codigo);
    // The code field shrinks the box to make room for the lookup button and the supplier's name.
    Word_Search->SetWidth(codigo ? 50 : 280);
    // Names start with the contains operator; the other fields start with position 3, the first
    // that compares the value as a whole.
    ComboOperador->SetItemIndex(ComboCampo->ItemIndex() == nota_entrada_novo_pesquisa_local::cNome ? 0 : 3);
    Word_Search->SetFocus();
}

void TF_Nota_Entrada_Novo::ComboOperadorCloseUp(QObject*) { Word_Search->SetFocus(); }

void TF_Nota_Entrada_Novo::Word_SearchChange(QObject*)
{
    // A key search ignores status and dates, so their controls are greyed out while one is typed
    // and come back as soon as the text is erased.
    const bool livre = !PesquisaPorChave();
    for (TControl* c : std::initializer_list<TControl*>{CkbAbertas, CkbDivergentes, CkbFechadas, CkbAdvertencia, CkbCanceladas,
                                                        CkbDenegadas, edtDataInicial, edtDataFinal, edtEmissaoInicial,
                                                        edtEmissaoFinal, edtEmissaoInicialMultiCTe, edtEmissaoFinalMultiCTe,
                                                        lblPeriodo, lblPeriodoEmissao, lblPeriodoEmissaoMultiCTe})
        c->SetEnabled(livre);
}

// Shows the supplier's name for the typed code. It only informs: blank or non-integer text and an
// unknown code clear the caption without a message, and refusing bad input is left to
// AplicaPesquisa.
void TF_Nota_Entrada_Novo::Word_SearchExit(QObject*)
{
    if (ComboCampo->ItemIndex() != nota_entrada_novo_pesquisa_local::cCodigo)
        return;
    const QString texto = Word_Search->Text().trimmed();
    if (texto.isEmpty()) {
        lblEmitente->SetCaption(QString());
        return;
    }
    bool ok = false;
    const qint64 codigo = texto.toLongLong(&ok);
    if (!ok) {
        lblEmitente->SetCaption(QString());
        return;
    }
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().Add(QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO"));
    q.ParamByName(QStringLiteral("CODIGO"))->SetAsInteger(codigo);
    q.Open();
    lblEmitente->SetCaption(q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("RAZAO_SOCIAL"))->AsString());
}

void TF_Nota_Entrada_Novo::Word_SearchKeyDown(QObject* Sender, TKey& Key)
{
    // Enter acts as the locate button and respects its disabled state.
    if (Key == VK_RETURN && btnLocaliza->Enabled())
        btnLocalizaClick(Sender);
}

void TF_Nota_Entrada_Novo::btnPesquisaEmitenteClick(QObject* Sender)
{
    Word_Search->SetFocus();
    auto* pesquisa = framework::F_PesquisaGlobal5Report;
    // The search forms are made when the module starts and live until it ends.
    if (!pesquisa)
        ErroInterno(QStringLiteral("a pesquisa de múltipla seleção não foi criada"));
    // The search form is shared and outlives this call, so settings left by its previous use are
    // cleared before the new SQL goes in.
    pesquisa->parametrosPesquisa.Reset();
    pesquisa->parametrosPesquisa.Sql = QStringLiteral(
        " SELECT CODIGO_FORNECEDOR \"Código\", RAZAO_SOCIAL \"Razão Social\", CGC \"CNPJ\" FROM KORVEL_MAT.FORNECEDOR ");
    auto lista = pesquisa->Open();
    // A null or empty list means nothing was chosen, and the text already in the box is kept. Of
    // several choices only the first is used.
    if (lista && lista->Count() > 0) {
        Word_Search->SetText((*lista)[0]);
        // Called directly so that the name appears at once, without waiting for the box to lose
        // the focus.
        Word_SearchExit(Sender);
    }
}

// Borrows the search line to run a key search on another tab, then puts the clerk's own search
// back. The list that was found stays filtered by the key, as only the three controls are
// restored.
void TF_Nota_Entrada_Novo::btnPosicinarInconcistenciaClick(QObject* Sender)
{
    if (!Q_MultiCTE->Active() || Q_MultiCTE->IsEmpty())
        return;
    const int campo = ComboCampo->ItemIndex();
    const int operador = ComboOperador->ItemIndex();
    const QString texto = Word_Search->Text();
    auto restaura = [&] {
        ComboCampo->SetItemIndex(campo);
        ComboOperador->SetItemIndex(operador);
        Word_Search->SetText(texto);
    };
    try {
        // Key and invoice state are read before the search line and the active page change, while
        // the dataset still stands on the chosen row.
        const QString chave = Q_MultiCTE->FieldByName(QStringLiteral("CTE_CHAVE_ACESSO"))->AsString();
        const bool semNota = Q_MultiCTE->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->IsNull();
        ComboCampo->SetItemIndex(nota_entrada_novo_pesquisa_local::cChave);
        ComboOperador->SetItemIndex(3);
        Word_Search->SetText(chave);
        // Without an entry invoice the document can only be among the collected ones, so the
        // import tab is searched; otherwise the invoice list is.
        if (semNota) {
            pgPrincipal->SetActivePage(tsImportacaoXML);
            btnLocalizaClick(Sender);
        } else {
            pgPrincipal->SetActivePage(tsNotasEntrada);
            btnLocalizaClick(Sender);
            const QString situacao = Q_Nota_Entrada->Active() && !Q_Nota_Entrada->IsEmpty()
                                         ? Q_Nota_Entrada->FieldByName(QStringLiteral("SITUACAO"))->AsString()
                                         : QString();
            // Only an invoice in situation A or D is opened for editing; for the others the jump
            // ends at the filtered list.
            if (situacao == QLatin1String("A") || situacao == QLatin1String("D"))
                B_AlteraClick(Sender);
        }
    } catch (...) {
        // Restored on this path too, or a failed search would leave the key in the clerk's search
        // line.
        restaura();
        throw;
    }
    restaura();
}

} // namespace korvel::invoices
