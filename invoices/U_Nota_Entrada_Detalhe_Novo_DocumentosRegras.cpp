// The related documents an invoice refers to, as they are typed: the add and modify actions that
// open the referenced-documents dialog on the list's row, the new row's defaults, and the save
// rules that identify the document and decide what the row stores.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/U_Nota_entrada_Detalhe_Documento_Referenciados_Novo.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/text/U_Digitos_Verificadores.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

#include <cmath>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

namespace {
namespace nota_entrada_detalhe_novo_documentos_regras_local {

// The invoice's own key column in MainTable. The rules below read it to limit their queries to
// this invoice's related documents and to recognise the invoice itself when a search finds it.
const QString kChaveDocs = QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");

// A figure as the apportionment messages show it: plain, without thousands or trailing zeros.
QString numeroSimplesDocs(double v)
{
    // Two fixed decimals mean the text starts out with a point, and the loop runs only while that
    // point is there. So 12.50 becomes "12.5" and 1500.00 becomes "1500": once the point is
    // chopped off, the zeros of the whole part are out of reach.
    QString t = QString::number(v, 'f', 2);
    while (t.contains(QLatin1Char('.')) && (t.endsWith(QLatin1Char('0')) || t.endsWith(QLatin1Char('.'))))
        t.chop(1);
    return t;
}

// Refuses the save: shows the message and then raises through Abort, so nothing after a call to it
// runs. The save rules rely on this and carry on below each check as if it had passed. Since it
// raises, it belongs only where the caller expects the whole action to stop.
[[noreturn]] void recusaDocs(const QString& texto, TMsgDlgType tipo = mtInformation)
{
    MessageDlg(texto, tipo, {mbOK});
    Abort();
}

// The one-letter kinds a new row may be stored with. The same TIPO field can also hold a
// descriptive text, such as the "Inconsistência" that B_modificaRefClick looks for, and such a
// text or a blank fails this test. The comparison is exact, so lower case or padding fails too.
bool ehCodigoTipo(const QString& t)
{
    return t == QLatin1String("E") || t == QLatin1String("S") || t == QLatin1String("R") || t == QLatin1String("P") || t == QLatin1String("C")
           || t == QLatin1String("I");
}

} // namespace nota_entrada_detalhe_novo_documentos_regras_local
} // namespace

// Gives the related-documents list its SQL, its dataset events and its buttons and menus. The
// menus are created on the first call only, while the SQL and the handlers are simply assigned
// again, so a second call does not double anything.
void TF_Nota_Entrada_Detalhe_Novo::configuraRegrasDocumentos()
{
    // Links given as 0 are stored NULL; the producer-invoice columns only for a typed one (P).
    const QString np = QStringLiteral(
        "DECODE(%1, 'P', :NP_MODELO_DOCUMENTO_FISCAL, NULL), DECODE(%1, 'P', :ESPECIE, NULL), DECODE(%1, 'P', :CHAVE_ACESSO, NULL),"
        " DECODE(%1, 'P', :NUMERO_DOCUMENTO, NULL), DECODE(%1, 'P', :SERIE, NULL), DECODE(%1, 'P', :NP_ID_PROPRIEDADE_RURAL, NULL),"
        " DECODE(%1, 'P', :NP_ID_ENTIDADE, NULL), DECODE(%1, 'P', :DATA_EMISSAO, NULL)");
    // The parameters take the names of the list's fields, so the NP_ columns are fed by general
    // fields such as ESPECIE, SERIE and DATA_EMISSAO. The kind is tested through the :TIPO
    // parameter because no stored row exists yet: with TIPO 'S' and a DATA_EMISSAO on the row,
    // NP_DATA_EMISSAO is still stored as NULL.
    UPD_DocumentosRelacionados->InsertSQL().SetText(
        QStringLiteral("INSERT /*PRG #1754*/ INTO KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA, TIPO,"
                       " NOTA_ENTRADA_RELACIONADA, NOTA_SAIDA_RELACIONADA, ID_NOTA_FISCAL_PRODUTOR, ID_RECEBIMENTO_GADO, SEQUENCIAL_ROMANEIO,"
                       " VALOR_RATEIO, ID_CTE, NP_MODELO_DOCUMENTO_FISCAL, NP_ESPECIE, NP_CHAVE_ACESSO, NP_NUMERO_NOTA_FISCAL_PRODUTOR, NP_SERIE,"
                       " NP_ID_PROPRIEDADE_RURAL, NP_ID_ENTIDADE, NP_DATA_EMISSAO) VALUES (:ID_NOTA_ENTRADA_DOCUMENTOS, :SEQUENCIAL_NOTA_ENTRADA, :TIPO,"
                       " DECODE(:NOTA_ENTRADA_RELACIONADA, 0, NULL, :NOTA_ENTRADA_RELACIONADA), DECODE(:NOTA_SAIDA_RELACIONADA, 0, NULL, :NOTA_SAIDA_RELACIONADA),"
                       " :ID_NOTA_FISCAL_PRODUTOR, :ID_RECEBIMENTO_GADO, :SEQUENCIAL_ROMANEIO, :VALOR_RATEIO, :ID_CTE, ")
        + np.arg(QStringLiteral(":TIPO")) + QStringLiteral(")"));
    // TIPO is not among the columns set, and the DECODEs test the stored column instead of a
    // parameter. A row therefore keeps the kind it was inserted with, whatever the dataset's TIPO
    // says during an edit. The OLD_ parameter finds the row by the key it had before the edit.
    UPD_DocumentosRelacionados->ModifySQL().SetText(
        QStringLiteral("UPDATE /*PRG #1754*/ KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS SET"
                       " NOTA_ENTRADA_RELACIONADA = DECODE(:NOTA_ENTRADA_RELACIONADA, 0, NULL, :NOTA_ENTRADA_RELACIONADA),"
                       " NOTA_SAIDA_RELACIONADA = DECODE(:NOTA_SAIDA_RELACIONADA, 0, NULL, :NOTA_SAIDA_RELACIONADA),"
                       " ID_NOTA_FISCAL_PRODUTOR = :ID_NOTA_FISCAL_PRODUTOR, ID_RECEBIMENTO_GADO = :ID_RECEBIMENTO_GADO, VALOR_RATEIO = :VALOR_RATEIO,"
                       " SEQUENCIAL_ROMANEIO = :SEQUENCIAL_ROMANEIO, ID_CTE = :ID_CTE,"
                       " NP_MODELO_DOCUMENTO_FISCAL = DECODE(TIPO, 'P', :NP_MODELO_DOCUMENTO_FISCAL, NULL), NP_ESPECIE = DECODE(TIPO, 'P', :ESPECIE, NULL),"
                       " NP_CHAVE_ACESSO = DECODE(TIPO, 'P', :CHAVE_ACESSO, NULL), NP_NUMERO_NOTA_FISCAL_PRODUTOR = DECODE(TIPO, 'P', :NUMERO_DOCUMENTO, NULL),"
                       " NP_SERIE = DECODE(TIPO, 'P', :SERIE, NULL), NP_ID_PROPRIEDADE_RURAL = DECODE(TIPO, 'P', :NP_ID_PROPRIEDADE_RURAL, NULL),"
                       " NP_ID_ENTIDADE = DECODE(TIPO, 'P', :NP_ID_ENTIDADE, NULL), NP_DATA_EMISSAO = DECODE(TIPO, 'P', :DATA_EMISSAO, NULL)"
                       " WHERE ID_NOTA_ENTRADA_DOCUMENTOS = :OLD_ID_NOTA_ENTRADA_DOCUMENTOS"));
    // Used by insereNotasRomaneio, once per outgoing invoice. The key comes from the sequence
    // inside the statement, because these rows never pass through the list's dataset, where
    // q_DocumentosRelacionadosAfterInsert would draw it. VALOR_RATEIO is not filled here.
    Q_InsereNotasRomaneioRef->SQL().SetText(
        QStringLiteral("BEGIN INSERT /*PRG #1754*/ INTO KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA,"
                       " NOTA_ENTRADA_RELACIONADA, NOTA_SAIDA_RELACIONADA, TIPO, SEQUENCIAL_ROMANEIO) VALUES (KORVEL_MAT.SQ_NOTA_ENTRADA_DOCUMENTOS.NEXTVAL,"
                       " :sequencial_nota_entrada, DECODE(:nota_entrada_relacionada, 0, NULL, :nota_entrada_relacionada),"
                       " DECODE(:nota_saida_relacionada, 0, NULL, :nota_saida_relacionada), :tipo, :sequencial_romaneio); END;"));
    q_DocumentosRelacionados->AfterInsert = [this](TDataSet* d) { q_DocumentosRelacionadosAfterInsert(d); };
    q_DocumentosRelacionados->BeforePost = [this](TDataSet* d) { q_DocumentosRelacionadosBeforePost(d); };
    b_add_documento->OnClick = [this](QObject* s) { b_addDocumentosRelacionadosClick(s); };
    b_referenciados->OnClick = [this](QObject* s) { B_modificaRefClick(s); };
    // The grid's menu: its "Modifica" adds as well, as the list's own menu always did.
    if (!PopupMenu13) {
        // Two menus: this one belongs to the grid, and pmDocumentosRelacionados to the tab sheet
        // around it. The item pointers are kept in members so that their handlers can be assigned
        // below on each call, outside this block.
        PopupMenu13 = new TPopupMenu(this, QStringLiteral("PopupMenu13"));
        MenuItem13Adiciona = PopupMenu13->Add(QStringLiteral("Adiciona2"), QStringLiteral("Adiciona"), TextToShortCut(QStringLiteral("Ins")));
        MenuItem13Modifica = PopupMenu13->Add(QStringLiteral("Modifica2"), QStringLiteral("Modifica"), TextToShortCut(QStringLiteral("Alt+Enter")));
        MenuItem13Exclui = PopupMenu13->Add(QStringLiteral("Exclui2"), QStringLiteral("Exclui"), TextToShortCut(QStringLiteral("Ctrl+Del")));
        grd_DocRelacionados->SetPopupMenu(PopupMenu13);
        pmDocumentosRelacionados = new TPopupMenu(this, QStringLiteral("pmDocumentosRelacionados"));
        MenuItem16 = pmDocumentosRelacionados->Add(QStringLiteral("MenuItem16"), QStringLiteral("Adiciona"));
        MenuItem17 = pmDocumentosRelacionados->Add(QStringLiteral("MenuItem17"), QStringLiteral("Exclui"));
        tsDocumentosRelacionados->SetPopupMenu(pmDocumentosRelacionados);
    }
    MenuItem13Adiciona->OnClick = [this](QObject* s) { b_addDocumentosRelacionadosClick(s); };
    MenuItem13Modifica->OnClick = [this](QObject* s) { b_addDocumentosRelacionadosClick(s); };
    MenuItem13Exclui->OnClick = [this](QObject* s) { b_delDocumentosRelacionadosClick(s); };
    // The tab sheet's items press the real buttons, and only while those are enabled, so the menu
    // cannot do what the button currently forbids. The grid's add item calls the handler directly,
    // which makes the same Enabled test itself.
    MenuItem16->OnClick = [this](QObject*) {
        if (b_add_documento->Enabled())
            b_add_documento->Click();
    };
    MenuItem17->OnClick = [this](QObject*) {
        if (b_exclui_documento->Enabled())
            b_exclui_documento->Click();
    };
    b_referenciados->SetCaption(QStringLiteral("Modifica"));
    b_referenciados->SetHint(QStringLiteral("Modifica registro "));
    b_add_documento->SetHint(QStringLiteral("Adiciona registro "));
    b_exclui_documento->SetHint(QStringLiteral("Exclui registro "));
    // The two buttons stand side by side: this one covers 86 to 166, and the next starts at 168,
    // leaving a gap of 2. A change of width here has to move the delete button as well.
    b_referenciados->SetBounds(86, 4, 80, b_referenciados->Height());
    b_exclui_documento->SetBounds(168, 4, 80, b_exclui_documento->Height());
    checkRateioManual->OnClick = [this](QObject* s) { checkRateioManualClick(s); };
}

// Shows the apportionment column only while the invoice's RATEIO_MANUAL is 1. The answer comes
// from the field, not from the state of the box.
void TF_Nota_Entrada_Detalhe_Novo::checkRateioManualClick(QObject*)
{
    // The box also reports the values the invoice's list loads into it, before the form has one.
    if (!MainTable || !MainTable->Active())
        return;
    view_DocRelacionadosRateio->SetVisible(inteiro(MainTable->FieldByName(QStringLiteral("RATEIO_MANUAL"))) == 1);
}

// Adds a related document through the dialog. The work is shared out: AfterInsert fills the new
// row's defaults, the dialog collects the data, and q_DocumentosRelacionadosBeforePost decides
// whether and how the row is stored. The list is refreshed at the end.
void TF_Nota_Entrada_Detalhe_Novo::b_addDocumentosRelacionadosClick(QObject*)
{
    if (!b_add_documento->Enabled())
        return;
    // The header comes first because the new row depends on it: AfterInsert copies the invoice's
    // key from MainTable, and the suggested apportionment is worked out from the NOTA_ENTRADA row
    // in the database.
    if (emEdicao(MainTable))
        gravaCabecalho();
    if (!q_DocumentosRelacionados->Active())
        reabre(q_DocumentosRelacionados);
    auto* dialogo = CreateForm<TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo>(nullptr);
    // q_DocumentosRelacionadosBeforePost has no other way to reach the dialog. Through this global
    // it reads the active page and the invoice keys already found, so it must be set before the
    // dialog can post a row.
    F_Nota_entrada_Detalhe_Documento_Referenciados_Novo = dialogo;
    // Frees the dialog on leaving the method by any path, including an exception raised while the
    // dialog is at work, such as the Abort of a refused save.
    struct Libera {
        TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo* d;
        ~Libera() { d->Free(); }
    } libera{dialogo};
    dialogo->Liga(this);
    TQuery* lista = q_DocumentosRelacionados;
    dialogo->NovoRegistro(lista);
    refrescaDocumentos();
}

// Opens the dialog on the list's current row. It follows the same path as the add action, with two
// differences: a row marked as inconsistent may be refused, and the row has to be found again
// after the header is handled.
void TF_Nota_Entrada_Detalhe_Novo::B_modificaRefClick(QObject*)
{
    if (!b_referenciados->Enabled() || !q_DocumentosRelacionados->Active() || q_DocumentosRelacionados->IsEmpty())
        return;
    // Here TIPO is compared with a descriptive text, not with a one-letter code. The refusal
    // applies only while the invoice is being edited.
    if (q_DocumentosRelacionados->FieldByName(QStringLiteral("TIPO"))->AsString() == QStringLiteral("Inconsistência") && emEdicao(MainTable)) {
        MessageDlg(QStringLiteral("Operação Não Permitida! Não é possível alterar este registro pois não foi encontrado no sistema após a "
                                  "importação!Por favor, exclua e lance-o novamente!"),
                   mtWarning, {mbOK});
        return;
    }
    // The key is noted before gravaCabecalho, since the list may be closed and reopened after it
    // and would then stand on its first row. Locate returns to the chosen row; without it the
    // dialog could open on a different document.
    const Variant linha = q_DocumentosRelacionados->FieldByName(QStringLiteral("ID_NOTA_ENTRADA_DOCUMENTOS"))->Value();
    gravaCabecalho();
    if (!q_DocumentosRelacionados->Active())
        reabre(q_DocumentosRelacionados);
    q_DocumentosRelacionados->Locate(QStringLiteral("ID_NOTA_ENTRADA_DOCUMENTOS"), linha);
    auto* dialogo = CreateForm<TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo>(nullptr);
    F_Nota_entrada_Detalhe_Documento_Referenciados_Novo = dialogo;
    struct Libera {
        TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo* d;
        ~Libera() { d->Free(); }
    } libera{dialogo};
    dialogo->Liga(this);
    // The dialog edits the list's own dataset rather than a copy, so its save goes through the
    // list's BeforePost rules and ModifySQL.
    dialogo->MainTable = q_DocumentosRelacionados;
    dialogo->AlteraRegistro(dialogo->MainTable);
    refrescaDocumentos();
}

// Fills the defaults of a new row. Each row gets a key and the link to the invoice; the
// apportionment and the producer-invoice fields depend on the invoice's settings.
void TF_Nota_Entrada_Detalhe_Novo::q_DocumentosRelacionadosAfterInsert(TDataSet* d)
{
    auto c = [d](const char* n) { return d->FieldByName(QString::fromLatin1(n)); };
    auto n = [this](const char* f) { return MainTable->FieldByName(QString::fromLatin1(f)); };
    // The key is drawn now and not at save time because the save rules need it:
    // validaValorRateioDocRel leaves the row out of the stored sum by this key, and a romaneio row
    // is later identified by it. A row that is given up leaves a gap in the sequence.
    c("ID_NOTA_ENTRADA_DOCUMENTOS")->SetValue(Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_NOTA_ENTRADA_DOCUMENTOS"))));
    c("SEQUENCIAL_NOTA_ENTRADA")->SetValue(n("SEQUENCIAL_NOTA_ENTRADA")->Value());
    // With manual apportionment the row proposes what is still open. On an invoice of 1000 with
    // stored rows of 300 and 200, it starts with 500.
    if (inteiro(n("RATEIO_MANUAL")) == 1)
        c("VALOR_RATEIO")->SetAsFloat(retornaValorPendenteRel());
    // NP invoices refer to producer invoices typed by hand, so the row starts as kind P with
    // species NFP. With that species validaNotaProdutorDigitada asks for no access key; this
    // changes only if the user picks NFe.
    if (n("TIPO_DOCUMENTOS_RELACIONADOS")->AsString() == QLatin1String("NP")) {
        c("ESPECIE")->SetAsString(QStringLiteral("NFP"));
        // FindField gives null when the query has no such column, where FieldByName would raise.
        // That is why these descriptive fields are each tested before use.
        TField* propriedade = MainTable->FindField(QStringLiteral("ID_PROPRIEDADE_RURAL"));
        // Supplier and rural property are taken over together or not at all, because the save
        // later checks that the property belongs to the person on the row. If either is missing,
        // all four fields are cleared and the user chooses both.
        if (!n("CODIGO_FORNECEDOR")->IsNull() && propriedade && !propriedade->IsNull()) {
            c("CODIGO_ENTIDADE")->SetValue(n("CODIGO_FORNECEDOR")->Value());
            if (TField* r = MainTable->FindField(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR")))
                c("CLIENTE_FORNECEDOR")->SetValue(r->Value());
            c("NP_ID_PROPRIEDADE_RURAL")->SetValue(propriedade->Value());
            if (TField* dp = MainTable->FindField(QStringLiteral("DESCRICAO_PROPRIEDADE_RURAL")))
                c("DESC_PROPRIEDADE_RURAL")->SetValue(dp->Value());
        } else {
            for (const char* f : {"CODIGO_ENTIDADE", "CLIENTE_FORNECEDOR", "NP_ID_PROPRIEDADE_RURAL", "DESC_PROPRIEDADE_RURAL"})
                c(f)->Clear();
        }
        c("DATA_EMISSAO")->SetValue(n("DATA_EMISSAO")->Value());
        c("TIPO")->SetAsString(QStringLiteral("P"));
        c("NP_MODELO_DOCUMENTO_FISCAL")->SetValue(Variant(4));
    }
}

// Returns the part of the invoice total that stored rows have not yet taken. The outer join keeps
// an invoice without documents in the result, and the NVL turns its missing value into 0, so the
// whole total comes back. Only saved rows count; the row being typed does not.
double TF_Nota_Entrada_Detalhe_Novo::retornaValorPendenteRel()
{
    auto q = abre({QStringLiteral("SELECT /*PRG #1754*/ ne.valor_total - sum(nvl(t.valor_rateio,0)) valor_Rateio"),
                   QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA ne, KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS t"),
                   QStringLiteral(" WHERE ne.sequencial_nota_entrada = :n AND t.sequencial_nota_entrada(+) = ne.sequencial_nota_entrada"),
                   QStringLiteral(" GROUP BY ne.valor_total")},
                  {{QStringLiteral("n"), MainTable->FieldByName(nota_entrada_detalhe_novo_documentos_regras_local::kChaveDocs)->Value()}});
    if (q->IsEmpty())
        return 0;
    const double v = q->Fields(0)->AsFloat();
    // Rows that already exceed the total give 0 and not a negative proposal: 1000 less 700 and 400
    // is -100, so 0 is returned.
    return v > 0 ? v : 0;
}

// Refuses the save when the apportioned values would exceed the invoice total. Reaching the total
// exactly is allowed, and so is staying below it.
void TF_Nota_Entrada_Detalhe_Novo::validaValorRateioDocRel()
{
    TQuery* d = q_DocumentosRelacionados;
    // The current row is left out of the stored sum and its typed value added afterwards,
    // otherwise an edit would count it twice. With a total of 1000 and rows of 400 and 600,
    // changing 600 to 500 compares 400 + 500 = 900 with 1000 and passes.
    auto outros = abre({QStringLiteral("SELECT /*PRG #1754*/ NVL(SUM(VALOR_RATEIO), 0) FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS"),
                        QStringLiteral(" WHERE SEQUENCIAL_NOTA_ENTRADA = :n AND ID_NOTA_ENTRADA_DOCUMENTOS <> :id")},
                       {{QStringLiteral("n"), MainTable->FieldByName(nota_entrada_detalhe_novo_documentos_regras_local::kChaveDocs)->Value()},
                        {QStringLiteral("id"), d->FieldByName(QStringLiteral("ID_NOTA_ENTRADA_DOCUMENTOS"))->Value()}});
    const double soma = outros->Fields(0)->AsFloat() + d->FieldByName(QStringLiteral("VALOR_RATEIO"))->AsFloat();
    const double total = MainTable->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat();
    // Compared in whole cents, since sums of doubles carry tiny errors. 0.10 + 0.20 comes out
    // slightly above 0.30 and would be refused on a total of 0.30; rounded, both sides are 30.
    if (std::round(total * 100) < std::round(soma * 100))
        nota_entrada_detalhe_novo_documentos_regras_local::recusaDocs(QStringLiteral("Atenção! O valor do Rateio dos documentos referenciados de Entrada R$ ") + nota_entrada_detalhe_novo_documentos_regras_local::numeroSimplesDocs(soma)
                       + QStringLiteral(" ultrapassou o valor da nota Fiscal R$ ") + nota_entrada_detalhe_novo_documentos_regras_local::numeroSimplesDocs(total) + QStringLiteral("! Por Favor Verifique!"),
                   mtError);
}

// Tells whether a document is still free on this invoice: false, after a message, if a stored row
// already links it. The flag picks the column, because incoming and outgoing invoices have
// separate keys. Links on other invoices are not looked at, and the caller has to stop the save
// itself.
bool TF_Nota_Entrada_Detalhe_Novo::verificaNotaRelacionada(const Variant& doc, bool entrada)
{
    const QString coluna = entrada ? QStringLiteral("NOTA_ENTRADA_RELACIONADA") : QStringLiteral("NOTA_SAIDA_RELACIONADA");
    if (!abre({QStringLiteral("SELECT /*PRG #1754*/ 1 FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS WHERE SEQUENCIAL_NOTA_ENTRADA = :n AND ") + coluna
                   + QStringLiteral(" = :doc")},
              {{QStringLiteral("n"), MainTable->FieldByName(nota_entrada_detalhe_novo_documentos_regras_local::kChaveDocs)->Value()}, {QStringLiteral("doc"), doc}})
             ->IsEmpty()) {
        MessageDlg(QStringLiteral("Documento já relacionado!"), mtInformation, {mbOK});
        return false;
    }
    return true;
}

// Runs the search with what is typed on the list's current row. The last value changes with the
// kind of invoice: CODIGO_FORNECEDOR for an incoming one, SEQUENCIAL_ROMANEIO for an outgoing one.
double TF_Nota_Entrada_Detalhe_Novo::sequencial_nota(TTipo_Nota tipo)
{
    TQuery* d = q_DocumentosRelacionados;
    auto texto = [d](const char* c) { return d->FieldByName(QString::fromLatin1(c))->AsString(); };
    return sequencial_nota(tipo, texto("NUMERO_DOCUMENTO"), texto("SERIE"), texto("ESPECIE"),
                           texto(tipo == tn_Entrada ? "CODIGO_FORNECEDOR" : "SEQUENCIAL_ROMANEIO"));
}

// Turns the typed identification into the invoice's key. It succeeds only when exactly one invoice
// matches, that invoice is not the one being edited, and it is neither cancelled nor denied.
// Otherwise it has already shown the reason and returns -1, so callers must test for -1 and need
// no message of their own. The optional flag singles out the refusal for pointing at the same
// invoice.
double TF_Nota_Entrada_Detalhe_Novo::sequencial_nota(TTipo_Nota tipo, const QString& numero, const QString& serie, const QString& especie,
                                                     const QString& parceiroOuRomaneio, bool* propria)
{
    if (propria)
        *propria = false;
    // Blank text is bound as NULL, and the two searches treat that differently. In the incoming
    // one an equality with NULL never holds, so number, series and species must all be given. In
    // the outgoing one the DECODE takes a blank series, species or romaneio to mean that it does
    // not matter.
    auto texto = [](const QString& t) { return t.trimmed().isEmpty() ? Variant() : Variant(t.trimmed()); };
    std::unique_ptr<TQuery> q;
    if (tipo == tn_Entrada) {
        // A blank partner is sent as the word 'null', which the query tests to switch off the CGC
        // condition; the other three conditions still apply.
        const QString cgc = parceiroOuRomaneio.trimmed();
        const QString partes = QStringLiteral(
            "SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.SITUACAO FROM KORVEL_MAT.NOTA_ENTRADA N, %1 P WHERE TO_CHAR(N.NOTA_ENTRADA) = :numero"
            " AND N.SERIE = :serie AND N.ESPECIE = :especie AND P.%2 = N.%2 AND (P.CGC = :cgc OR :cgc = 'null')");
        // The partner may be registered as a client or as a supplier, so the same select runs over
        // both tables, %1 being the table and %2 the joining column. COUNT(*) OVER () repeats the
        // number of rows found on each row, so the first one already tells whether the result is
        // ambiguous.
        q = abre({QStringLiteral("SELECT /*PRG #1754*/ X.SEQUENCIAL_NOTA_ENTRADA CHAVE, X.SITUACAO, COUNT(*) OVER () QUANTIDADE FROM ("),
                  partes.arg(QStringLiteral("KORVEL_FIN.CLIENTE"), QStringLiteral("CODIGO_CLIENTE")), QStringLiteral(" UNION ALL "),
                  partes.arg(QStringLiteral("KORVEL_MAT.FORNECEDOR"), QStringLiteral("CODIGO_FORNECEDOR")), QStringLiteral(") X")},
                 {{QStringLiteral("numero"), texto(numero)},
                  {QStringLiteral("serie"), texto(serie)},
                  {QStringLiteral("especie"), texto(especie)},
                  {QStringLiteral("cgc"), Variant(cgc.isEmpty() ? QStringLiteral("null") : cgc)}});
    } else {
        // With a blank series the condition becomes n.serie = n.serie, true for any invoice that
        // has one. The number is compared as text: "0123" does not find invoice 123, and letters
        // find nothing instead of causing a conversion error.
        q = abre({QStringLiteral("SELECT /*PRG #1754*/ n.sequencial_nota_saida CHAVE, n.SITUACAO, COUNT(*) OVER () QUANTIDADE FROM KORVEL_MAT.NOTA_SAIDA n"),
                  QStringLiteral(" WHERE TO_CHAR(n.nota_saida) = :numero AND n.sequencial_romaneio = decode(:romaneio, '', n.sequencial_romaneio, :romaneio)"),
                  QStringLiteral("   AND n.serie = decode(:serie, '', n.serie, :serie) AND n.especie = decode(:especie, '', n.especie, :especie)")},
                 {{QStringLiteral("numero"), texto(numero)},
                  {QStringLiteral("romaneio"), texto(parceiroOuRomaneio)},
                  {QStringLiteral("serie"), texto(serie)},
                  {QStringLiteral("especie"), texto(especie)}});
    }
    const QString qual = tipo == tn_Entrada ? QStringLiteral("entrada") : QStringLiteral("saída");
    if (q->IsEmpty()) {
        MessageDlg(QStringLiteral("A nota de %1 informada não foi localizada. Por favor, verifique os dados!").arg(qual), mtInformation, {mbOK});
        return -1;
    }
    if (inteiro(q->FieldByName(QStringLiteral("QUANTIDADE"))) > 1) {
        MessageDlg(QStringLiteral("Existe mais de uma nota de %1 cadastrada com os parametros informados. \nPor favor, localize a nota desejada pelo botão de "
                                  "pesquisa!")
                       .arg(qual),
                   mtInformation, {mbOK});
        return -1;
    }
    const double chave = q->FieldByName(QStringLiteral("CHAVE"))->AsFloat();
    // Only an incoming invoice can be the one being edited. An outgoing invoice with the same
    // figure as key comes from another table and is a different document.
    if (tipo == tn_Entrada && chave == MainTable->FieldByName(nota_entrada_detalhe_novo_documentos_regras_local::kChaveDocs)->AsFloat()) {
        if (propria)
            *propria = true;
        MessageDlg(QStringLiteral("Operação não permitida! A Nota Fiscal que está sendo editada não pode ser relacionada a ela mesma!"), mtInformation, {mbOK});
        return -1;
    }
    // The same two situations are left out by insereNotasRomaneio in its query, so a change to one
    // list has to be made in both.
    const QString situacao = q->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    if (situacao == QLatin1String("C") || situacao == QLatin1String("R")) {
        MessageDlg(QStringLiteral("Operação não permitida! Nota Fiscal Cancelada ou Denegada!"), mtInformation, {mbOK});
        return -1;
    }
    return chave;
}

// The whole romaneio on one row: one row per outgoing invoice of it still free for this invoice.
void TF_Nota_Entrada_Detalhe_Novo::insereNotasRomaneio(const QString& romaneio, const Variant& nota)
{
    // The typed number may be a master romaneio or a romaneio of its own. If romaneio 50 has
    // master 40, typing 40 finds its invoices through the NVL and typing 50 finds them through the
    // invoice's own column. The NVL around SITUACAO matters as well: NULL NOT IN ('C', 'R') is not
    // true, and invoices without a situation would drop out.
    QStringList sql = {QStringLiteral("SELECT /*PRG #1754*/ S.SEQUENCIAL_NOTA_SAIDA, S.SEQUENCIAL_ROMANEIO, R.TRANSBORDO_CARGA, R.SEQUENCIAL_ROMANEIO_MESTRE"),
                       QStringLiteral("  FROM KORVEL_MAT.NOTA_SAIDA S, KORVEL_VEN.ROMANEIO R WHERE R.SEQUENCIAL_ROMANEIO(+) = S.SEQUENCIAL_ROMANEIO"),
                       QStringLiteral("   AND (NVL(R.SEQUENCIAL_ROMANEIO_MESTRE, R.SEQUENCIAL_ROMANEIO) = :sequencial_romaneio"
                                      " OR S.SEQUENCIAL_ROMANEIO = :sequencial_romaneio)"),
                       QStringLiteral("   AND NVL(S.SITUACAO, ' ') NOT IN ('C', 'R') AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS D"
                                      " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :nota AND D.NOTA_SAIDA_RELACIONADA = S.SEQUENCIAL_NOTA_SAIDA)")};
    // On a freight invoice, outgoing invoices already linked to another freight invoice are
    // skipped silently. For a single typed invoice, q_DocumentosRelacionadosBeforePost applies the
    // same rule but refuses with a message.
    if (vNF_Frete == 1)
        sql << QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS D, KORVEL_MAT.NOTA_ENTRADA N,"
                              " KORVEL_MAT.CATEGORIA_NOTA_ENTRADA CT WHERE D.NOTA_SAIDA_RELACIONADA = S.SEQUENCIAL_NOTA_SAIDA AND D.TIPO = 'S'"
                              " AND D.SEQUENCIAL_NOTA_ENTRADA <> :nota AND N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA"
                              " AND CT.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA AND CT.FRETE = 1)");
    sql << QStringLiteral(" ORDER BY S.SEQUENCIAL_NOTA_SAIDA");
    auto notas = abre(sql, {{QStringLiteral("sequencial_romaneio"), Variant(romaneio)}, {QStringLiteral("nota"), nota}});
    if (notas->IsEmpty())
        nota_entrada_detalhe_novo_documentos_regras_local::recusaDocs(QStringLiteral("Não existem notas disponíveis para o romaneio informado!"));
    for (notas->First(); !notas->Eof(); notas->Next()) {
        // Decides which romaneio the row records. With TRANSBORDO_CARGA 1 and master 40, an
        // invoice of romaneio 50 is stored under 40; without the transshipment mark, or without a
        // master, it is stored under 50.
        const bool mestre = !notas->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO_MESTRE"))->IsNull()
                            && inteiro(notas->FieldByName(QStringLiteral("TRANSBORDO_CARGA"))) == 1;
        TQuery* ins = Q_InsereNotasRomaneioRef;
        ins->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(nota);
        // The statement turns 0 into NULL, so the rows carry no incoming link.
        ins->ParamByName(QStringLiteral("nota_entrada_relacionada"))->SetValue(Variant(0));
        ins->ParamByName(QStringLiteral("nota_saida_relacionada"))->SetValue(notas->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_SAIDA"))->Value());
        ins->ParamByName(QStringLiteral("tipo"))->SetValue(Variant(QStringLiteral("S")));
        ins->ParamByName(QStringLiteral("sequencial_romaneio"))
            ->SetValue(notas->FieldByName(mestre ? QStringLiteral("SEQUENCIAL_ROMANEIO_MESTRE") : QStringLiteral("SEQUENCIAL_ROMANEIO"))->Value());
        ins->ExecSQL();
    }
}

// A producer invoice typed by hand: its rural property, required fields and access key.
void TF_Nota_Entrada_Detalhe_Novo::validaNotaProdutorDigitada(TDataSet* DataSet)
{
    auto c = [DataSet](const char* n) { return DataSet->FieldByName(QString::fromLatin1(n)); };
    auto vazio = [&c](const char* n) { return c(n)->AsString().trimmed().isEmpty(); };
    // The property must belong to the person on the row, and that person must be related to the
    // entity type with code 5; the PECUARISTA record is optional. A blank property or person
    // matches nothing, so it is already refused here, ahead of the required-field messages.
    auto propriedade = abre({QStringLiteral("SELECT /*PRG #1754*/ PR.ID_PROPRIEDADE_RURAL, PR.UF, PR.CNPJ_PROPRIEDADE, E.CPF_CNPJ, P.POSSUI_CNPJ, P.CPF_CNPJ PCPF,"
                                            " P.CNPJ PCNPJ FROM KORVEL_PEC.PROPRIEDADE_RURAL PR, KORVEL_VEN.ENTIDADE E, KORVEL_VEN.RELACIONAMENTO_ENTIDADE RE,"
                                            " KORVEL_VEN.TIPO_ENTIDADE TE, KORVEL_PEC.PECUARISTA P"),
                             QStringLiteral(" WHERE PR.ID_PROPRIEDADE_RURAL = :propriedade AND E.CODIGO_ENTIDADE = :entidade AND PR.ID_ENTIDADE = E.ID_ENTIDADE"
                                            " AND RE.ID_ENTIDADE = E.ID_ENTIDADE AND TE.ID_TIPO_ENTIDADE = RE.ID_TIPO_ENTIDADE AND TE.CODIGO_TIPO_ENTIDADE = 5"
                                            " AND P.ID_ENTIDADE(+) = E.ID_ENTIDADE")},
                            {{QStringLiteral("propriedade"), c("NP_ID_PROPRIEDADE_RURAL")->Value()}, {QStringLiteral("entidade"), c("CODIGO_ENTIDADE")->Value()}});
    if (propriedade->IsEmpty()) {
        MessageDlg(QStringLiteral("Propriedade Rural inválida para o Pecuarista informado ! "), mtInformation, {mbOK});
        // The rejected property is removed from the row before the save stops, so it does not stay
        // on screen beside a person it does not belong to.
        c("NP_ID_PROPRIEDADE_RURAL")->Clear();
        c("DESC_PROPRIEDADE_RURAL")->Clear();
        Abort();
    }
    // The order of this list is the order of the messages: the loop stops at the first blank
    // field, so the user sees one problem per attempt. The texts are plain char literals with
    // accents, hence the fromUtf8 when they are shown.
    const std::pair<const char*, const char*> obrigatorios[] = {
        {"NP_MODELO_DOCUMENTO_FISCAL", "O modelo do documento fiscal deve ser informado ! "},
        {"ESPECIE", "A Espécie deve ser informada ! "},
        {"NUMERO_DOCUMENTO", "O número do documento fiscal deve ser informado ! "},
        {"SERIE", "A Série deve ser informada ! "},
        {"CODIGO_ENTIDADE", "O Pecuarista deve ser informado ! "},
        {"NP_ID_PROPRIEDADE_RURAL", "A Propriedade Rural deve ser informada ! "},
        {"DATA_EMISSAO", "A Data de Emissão deve ser informada ! "}};
    for (const auto& [campo, texto] : obrigatorios)
        if (vazio(campo))
            nota_entrada_detalhe_novo_documentos_regras_local::recusaDocs(QString::fromUtf8(texto));
    // The access key is required and checked only for species NFe, compared exactly as written.
    // With any other species the save goes on and the key, if typed, is not examined.
    if (c("ESPECIE")->AsString() != QLatin1String("NFe"))
        return;
    const QString chave = c("CHAVE_ACESSO")->AsString().trimmed();
    if (chave.isEmpty())
        nota_entrada_detalhe_novo_documentos_regras_local::recusaDocs(QStringLiteral("A chave de acesso deve ser informada quando espécie for NFe! "));
    auto p = [&propriedade](const char* n) { return propriedade->FieldByName(QString::fromLatin1(n))->AsString().trimmed(); };
    // Finds the document number the key must carry, from the most specific source to the most
    // general: the property's CNPJ, then the PECUARISTA record's CPF or CNPJ as POSSUI_CNPJ says,
    // and last the entity's number.
    QString registrado = p("CNPJ_PROPRIEDADE");
    if (registrado.isEmpty())
        registrado = inteiro(propriedade->FieldByName(QStringLiteral("POSSUI_CNPJ"))) == 0 ? p("PCPF") : p("PCNPJ");
    if (registrado.isEmpty()) {
        // The entity's number is reduced to its digits, since the key holds no punctuation:
        // "12.345" becomes "12345". The two sources before it are only trimmed.
        for (QChar ch : p("CPF_CNPJ"))
            if (ch.isDigit())
                registrado += ch;
    }
    // In an NF-e access key the issuer's number follows two digits of state and four of year and
    // month, so it takes the 7th to the 20th character. It is checked before the full validation
    // so that the message can show both numbers.
    const QString daChave = chave.mid(6, 14);
    if (daChave != registrado)
        nota_entrada_detalhe_novo_documentos_regras_local::recusaDocs(QStringLiteral("O CNPJ ") + daChave + QStringLiteral(" informado na chave de acesso diverge do CNPJ cadastrado na Propriedade rural ou Entidade ")
                       + registrado + QStringLiteral(" !"),
                   mtError);
    // The key also carries the state, so the property's UF is translated into the SEFAZ code that
    // the validation expects. A UF not found in ESTADO is passed as 0.
    auto estado = abre({QStringLiteral("SELECT /*PRG #1754*/ CODIGO_ORGAO_SEFAZ FROM KORVEL_MAT.ESTADO WHERE UF = :uf")},
                       {{QStringLiteral("uf"), Variant(p("UF"))}});
    QString mensagens;
    // The key is compared with what was typed on the row: number, series and issue date. An empty
    // result means it passed; any text returned is shown as the reason for the refusal. A number
    // or series that is not numeric goes in as 0.
    const QString erro = U_Digitos_Verificadores::ValidaChaveAcesso(chave, estado->IsEmpty() ? 0 : inteiro(estado->Fields(0)), registrado, QString(),
                                           c("NUMERO_DOCUMENTO")->AsString().toInt(), c("SERIE")->AsString().toInt(), 55,
                                           c("DATA_EMISSAO")->AsDateTime(), mensagens);
    if (!erro.isEmpty())
        nota_entrada_detalhe_novo_documentos_regras_local::recusaDocs(erro, mtError);
}

// Decides whether the list's row may be stored and with which kind and links. The dialog's active
// page selects the rule that identifies the document, and then come the checks common to the
// kinds: kind present, apportionment, and typed producer invoice. Any refusal raises, which stops
// the post and leaves the row open for correction.
void TF_Nota_Entrada_Detalhe_Novo::q_DocumentosRelacionadosBeforePost(TDataSet* DataSet)
{
    // The dialog may be absent, so each use is guarded. Without it the page rules are skipped, and
    // only a row with ID_NOTA_FISCAL_PRODUTOR gets its kind here.
    TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo* dlg = F_Nota_entrada_Detalhe_Documento_Referenciados_Novo;
    auto c = [DataSet](const char* n) { return DataSet->FieldByName(QString::fromLatin1(n)); };
    auto vazio = [&c](const char* n) { return c(n)->AsString().trimmed().isEmpty(); };
    const Variant nota = MainTable->FieldByName(nota_entrada_detalhe_novo_documentos_regras_local::kChaveDocs)->Value();
    const bool inserindo = DataSet->State() == dsInsert;
    // 1.
    c("SEQUENCIAL_NOTA_ENTRADA")->SetValue(nota);
    TTabSheet* pagina = dlg ? dlg->pc_Notas->ActivePage() : nullptr;
    bool romaneioInteiro = false;
    // Cleared at the start of each save, so that a row key left by an earlier romaneio is not
    // taken for this one.
    if (dlg)
        dlg->chaveLinhaRomaneio = Variant();
    if (dlg && pagina == dlg->TabCTe) {
        // 2.
        if (vazio("ID_CTE"))
            nota_entrada_detalhe_novo_documentos_regras_local::recusaDocs(QStringLiteral("Operação não permitida! CTe não informado!"));
    } else if (dlg && pagina == dlg->ts_nota_entrada) {
        // 3.
        if (vazio("NUMERO_DOCUMENTO") && dlg->nota_entrada_relacionada.IsNull())
            nota_entrada_detalhe_novo_documentos_regras_local::recusaDocs(QStringLiteral("Operação não permitida! Uma nota de entrada deve ser informada!"));
        // A key already held by the dialog is used as it is; only without one are the typed
        // number, series and species searched.
        if (dlg->nota_entrada_relacionada.IsNull()) {
            const double chave = sequencial_nota(tn_Entrada);
            // sequencial_nota has already told the user why, so the save stops without a second
            // message.
            if (chave == -1)
                Abort();
            dlg->nota_entrada_relacionada = Variant(chave);
        }
        // Checked only for a new row. On an edit, the row's own stored link would be found and
        // reported as a duplicate.
        if (inserindo && !verificaNotaRelacionada(dlg->nota_entrada_relacionada, true))
            Abort();
        c("TIPO")->SetAsString(QStringLiteral("E"));
        if (inserindo)
            c("NOTA_ENTRADA_RELACIONADA")->SetValue(dlg->nota_entrada_relacionada);
        // An incoming link excludes an outgoing one. The 0 is stored as NULL by the list's SQL.
        c("NOTA_SAIDA_RELACIONADA")->SetValue(Variant(0));
    } else if (dlg && pagina == dlg->ts_nota_saida) {
        // 4.
        const QString romaneio = !vazio("SEQUENCIAL_ROMANEIO") ? c("SEQUENCIAL_ROMANEIO")->AsString().trimmed() : dlg->edt_romaneio_ns->Text().trimmed();
        if (romaneio.isEmpty() && vazio("NUMERO_DOCUMENTO"))
            nota_entrada_detalhe_novo_documentos_regras_local::recusaDocs(QStringLiteral("Operação não permitida! Um romaneio ou uma nota de saída deve ser informada!"));
        // The number decides between the two ways of working. Romaneio 50 without a number links
        // its available invoices, one row each; romaneio 50 with number 123 links that invoice
        // alone, the romaneio then serving to narrow the search.
        if (!romaneio.isEmpty() && vazio("NUMERO_DOCUMENTO")) {
            // 10.
            romaneioInteiro = true;
            insereNotasRomaneio(romaneio, nota);
            // This row only carried the romaneio: it goes within the same save, by its key alone.
            dlg->chaveLinhaRomaneio = c("ID_NOTA_ENTRADA_DOCUMENTOS")->Value();
        } else {
            if (dlg->nota_saida_relacionada.IsNull()) {
                const double chave = sequencial_nota(tn_Saida);
                if (chave == -1)
                    Abort();
                dlg->nota_saida_relacionada = Variant(chave);
            }
            if (!verificaNotaRelacionada(dlg->nota_saida_relacionada, false))
                Abort();
            c("TIPO")->SetAsString(QStringLiteral("S"));
            c("NOTA_SAIDA_RELACIONADA")->SetValue(dlg->nota_saida_relacionada);
            c("NOTA_ENTRADA_RELACIONADA")->SetValue(Variant(0));
            // 4.6 A freight invoice may not share an outgoing invoice with another freight invoice.
            if (vNF_Frete == 1) {
                // Looks for the same outgoing invoice on another freight invoice. If there are
                // several, the one with the lowest key is named in the message. The date is
                // formatted by the query, so the text does not depend on the workstation's
                // settings.
                auto outra = abre({QStringLiteral("SELECT /*PRG #1754*/ N.ESPECIE, N.NOTA_ENTRADA, N.SERIE, TO_CHAR(N.DATA_ENTRADA, 'DD/MM/YYYY') DATA_ENTRADA"),
                                   QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS D, KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA CT"),
                                   QStringLiteral(" WHERE D.NOTA_SAIDA_RELACIONADA = :saida AND D.TIPO = 'S' AND D.SEQUENCIAL_NOTA_ENTRADA <> :nota"),
                                   QStringLiteral("   AND N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA"),
                                   QStringLiteral("   AND CT.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA AND CT.FRETE = 1"),
                                   QStringLiteral(" ORDER BY N.SEQUENCIAL_NOTA_ENTRADA")},
                                  {{QStringLiteral("saida"), dlg->nota_saida_relacionada}, {QStringLiteral("nota"), nota}});
                if (!outra->IsEmpty())
                    nota_entrada_detalhe_novo_documentos_regras_local::recusaDocs(QStringLiteral("Não é permitido referenciar esta nota de saída neste documento de frete pois ela está sendo referenciada no "
                                              "documento ")
                               + outra->Fields(0)->AsString() + QStringLiteral("-") + outra->Fields(1)->AsString() + QStringLiteral("-")
                               + outra->Fields(2)->AsString() + QStringLiteral(" do dia ") + outra->Fields(3)->AsString() + QStringLiteral("!"));
            }
        }
    } else if (!c("ID_NOTA_FISCAL_PRODUTOR")->IsNull()) {
        // 5.
        c("TIPO")->SetAsString(QStringLiteral("R"));
        // A registered producer invoice is linked by ID_NOTA_FISCAL_PRODUTOR alone, so both
        // invoice links are emptied. A typed one has no such id, skips this branch and keeps the
        // kind P given by AfterInsert.
        c("NOTA_ENTRADA_RELACIONADA")->SetValue(Variant(0));
        c("NOTA_SAIDA_RELACIONADA")->SetValue(Variant(0));
    }
    // A row is never stored without its kind: the list would never show it, nor could it be removed.
    if (inserindo && !romaneioInteiro && !nota_entrada_detalhe_novo_documentos_regras_local::ehCodigoTipo(c("TIPO")->AsString())) {
        // The kind missing at this point tells which document was not found. The incoming and
        // outgoing pages have set theirs above, so outside the CTe page what is lacking is a
        // producer invoice. A whole-romaneio row is exempt, since it only carried the number.
        if (dlg && pagina == dlg->TabCTe)
            nota_entrada_detalhe_novo_documentos_regras_local::recusaDocs(QStringLiteral("Operação não permitida! O CTe informado não foi localizado!"));
        nota_entrada_detalhe_novo_documentos_regras_local::recusaDocs(QStringLiteral("Operação não permitida! Uma nota fiscal de produtor deve ser informada!"));
    }
    // 6.
    const bool rateio = inteiro(MainTable->FieldByName(QStringLiteral("RATEIO_MANUAL"))) == 1;
    // A value left blank reads as 0 and is refused as well. This comes before the check of the
    // sum, so that check works with a value the user has really given.
    if (rateio && c("VALOR_RATEIO")->AsFloat() == 0)
        nota_entrada_detalhe_novo_documentos_regras_local::recusaDocs(QStringLiteral("Atenção! Quando a opção Rateio Manual estiver selecionada para os documentos referenciados é obrigatório preencher o Valor "
                                  "de Rateio!"),
                   mtError);
    if (rateio)
        validaValorRateioDocRel();
    // 7.
    if (MainTable->FieldByName(QStringLiteral("TIPO_DOCUMENTOS_RELACIONADOS"))->AsString() != QLatin1String("NP")) {
        // Only invoices of type NP go on to the producer rules. For the others these two fields
        // are emptied and the save is complete here.
        c("NP_ID_PROPRIEDADE_RURAL")->Clear();
        c("NP_MODELO_DOCUMENTO_FISCAL")->Clear();
        return;
    }
    // 13.
    validaNotaProdutorDigitada(DataSet);
}

} // namespace korvel::invoices
