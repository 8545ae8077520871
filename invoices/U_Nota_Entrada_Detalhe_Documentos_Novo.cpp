// The documents picker of an incoming invoice. Unlike the referenced-documents dialog it is bound
// to no dataset: the clerk types or picks an incoming invoice, an outgoing invoice or a whole
// romaneio and each relation is inserted at once, with its kind (E or S) and no apportionment.
#include "invoices/U_Nota_Entrada_Detalhe_Documentos_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Documentos_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/toolbar_strip.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

// Relates other documents to the incoming invoice held by Nota, from one page for incoming
// invoices and one for outgoing invoices or a whole romaneio. Each search field has an enter
// handler that remembers its text and an exit handler that reacts when the text changed; the
// search buttons go through pesquisa, which leaves the picked key in result and runs the exit
// handler itself. The exit handlers of the number fields move result into nota_entrada_relacionada
// or nota_saida_relacionada, and the save path looks the key up only when that is still null.
// Saving acts on the active page alone: grava calls gravaEntrada or gravaSaida, these check and
// call insere, and the fields are cleared after a success. Nota has to be set before a search for
// an invoice or a save.
TF_Nota_Entrada_Detalhe_Documentos_Novo* F_Nota_Entrada_Detalhe_Documentos_Novo = nullptr;

namespace {
namespace nota_entrada_detalhe_documentos_novo_local {

bool vazioSel(const QString& s) { return s.trimmed().isEmpty(); }
// A blank field becomes a null value, which the search statements read as no filter through their
// ":X IS NULL" branch; other text is trimmed so that stray spaces do not spoil the comparison.
Variant textoSel(const QString& s) { return vazioSel(s) ? Variant() : Variant(s.trimmed()); }

// Not related to this invoice yet, neither cancelled nor denied.
const char* const kSaidaLivre = " AND S.SITUACAO NOT IN ('R', 'C') AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS D"
                                " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :NOTA AND D.NOTA_SAIDA_RELACIONADA = S.SEQUENCIAL_NOTA_SAIDA)";

} // namespace nota_entrada_detalhe_documentos_novo_local
} // namespace

// Builds both pages in code and wires the handlers last, once the controls they name exist. The
// object names match the member names.
TF_Nota_Entrada_Detalhe_Documentos_Novo::TF_Nota_Entrada_Detalhe_Documentos_Novo(QWidget* owner) : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Documentos_Novo"));
    SetCaption(QStringLiteral("Detalhes Documentos Relacionados"));
    SetPosition(poScreenCenter);
    SetClientSize(560, 250);
    B_Novo = framework::AddToolbarButton(ToolBar1, QStringLiteral("B_Novo"), QStringLiteral("&Novo"), QStringLiteral("Gravar e inserir um registro"));
    B_Novo->SetGlyph(ui::StandardIcon(B_Novo, QStyle::SP_FileIcon));
    B_Grava = framework::AddToolbarButton(ToolBar1, QStringLiteral("B_Grava"), QStringLiteral("&Grava"), QStringLiteral("Gravar e fechar a tela"),
                                          framework::ToolbarGlyph::Ok);
    pc_Notas = controleDocumentos<TPageControl>(this, "pc_Notas", 0, 40, 560, 210);
    // With alClient the page control follows the form's client area, so the bounds given above are
    // only its starting size.
    pc_Notas->SetAlign(alClient);
    auto pagina = [this](const char* nome, const QString& legenda) { return paginaDocumentos(pc_Notas, nome, legenda); };
    ts_nota_entrada = pagina("ts_nota_entrada", QStringLiteral("Nota Entrada"));
    ts_nota_saida = pagina("ts_nota_saida", QStringLiteral("Nota Saída"));

    QWidget* p = ts_nota_entrada;
    legendaDocumentos(p, QStringLiteral("Empresa"), 10, 10);
    txt_empresa_ne = controleDocumentos<TLabel>(p, "txt_empresa_ne", 124, 13, 420, 18);
    legendaDocumentos(p, QStringLiteral("CNPJ/CPF"), 10, 40);
    edt_fornecedor_cliente_ne = controleDocumentos<TEdit>(p, "edt_fornecedor_cliente_ne", 124, 40, 150, 24);
    b_fornecedor_cliente_ne = lupaDocumentos(p, "b_fornecedor_cliente_ne", 276, 40);
    txt_fornecedor_cliente_ne = controleDocumentos<TLabel>(p, "txt_fornecedor_cliente_ne", 306, 44, 240, 18);
    legendaDocumentos(p, QStringLiteral("Número"), 10, 70);
    edt_numero_nota_ne = controleDocumentos<TEdit>(p, "edt_numero_nota_ne", 124, 70, 150, 24);
    b_numero_nota_ne = lupaDocumentos(p, "b_numero_nota_ne", 276, 70);
    legendaDocumentos(p, QStringLiteral("Série / Espécie"), 10, 100);
    edt_serie_ne = controleDocumentos<TEdit>(p, "edt_serie_ne", 124, 100, 60, 24);
    edt_especie_ne = controleDocumentos<TEdit>(p, "edt_especie_ne", 188, 100, 70, 24);

    // From here p stands for the outgoing page; the controls created below take it as their
    // parent.
    p = ts_nota_saida;
    legendaDocumentos(p, QStringLiteral("Empresa"), 10, 10);
    txt_empresa_ns = controleDocumentos<TLabel>(p, "txt_empresa_ns", 124, 13, 420, 18);
    legendaDocumentos(p, QStringLiteral("Romaneio"), 10, 40);
    edt_romaneio_ns = controleDocumentos<TEdit>(p, "edt_romaneio_ns", 124, 40, 120, 24);
    b_romaneio_ns = lupaDocumentos(p, "b_romaneio_ns", 246, 40);
    legendaDocumentos(p, QStringLiteral("Número"), 10, 70);
    edt_numero_nota_ns = controleDocumentos<TEdit>(p, "edt_numero_nota_ns", 124, 70, 120, 24);
    b_numero_nota_ns = lupaDocumentos(p, "b_numero_nota_ns", 246, 70);
    txt_numero_documento_ns = controleDocumentos<TLabel>(p, "txt_numero_documento_ns", 276, 74, 270, 18);
    legendaDocumentos(p, QStringLiteral("Série / Espécie"), 10, 100);
    edt_serie_ns = controleDocumentos<TEdit>(p, "edt_serie_ns", 124, 100, 60, 24);
    edt_especie_ns = controleDocumentos<TEdit>(p, "edt_especie_ns", 188, 100, 70, 24);
    for (TEdit* e : {edt_especie_ne, edt_especie_ns})
        e->SetCharCase(ecUpperCase);

    OnShow = [this](QObject* s) { FormShow(s); };
    // The close action is not passed on, so FormClose can clear the fields but cannot change how
    // the form closes.
    OnClose = [this](QObject* s, TCloseAction&) { FormClose(s); };
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    pc_Notas->OnChange = [this](QObject* s) { pc_NotasChange(s); };
    // The template binds the handlers by member name, so renaming a field, a button or one of its
    // Enter, Exit or Click methods here means changing the template as well.
    ligaBuscasNotasEntradaSaida(this);
    // F3 in a field presses its search button.
    const std::pair<TEdit*, TSpeedButton*> buscas[] = {{edt_fornecedor_cliente_ne, b_fornecedor_cliente_ne},
                                                       {edt_numero_nota_ne, b_numero_nota_ne},
                                                       {edt_romaneio_ns, b_romaneio_ns},
                                                       {edt_numero_nota_ns, b_numero_nota_ns}};
    for (const auto& [e, b] : buscas) {
        // A structured binding cannot be captured by a lambda before C++20, hence the plain
        // pointer copy.
        TSpeedButton* botao = b;
        e->OnKeyDown = [botao](QObject*, TKey& key, Qt::KeyboardModifiers) {
            if (key == VK_F3)
                botao->Click();
        };
    }
}

TF_Nota_Entrada_Detalhe_Documentos_Novo::~TF_Nota_Entrada_Detalhe_Documentos_Novo()
{
    // Only the instance the global points to resets it; destroying another instance leaves the
    // global alone.
    if (F_Nota_Entrada_Detalhe_Documentos_Novo == this)
        F_Nota_Entrada_Detalhe_Documentos_Novo = nullptr;
}

// The key is read from the invoice's main table at every call and not kept, so searches and
// inserts follow the record the table stands on at that moment.
Variant TF_Nota_Entrada_Detalhe_Documentos_Novo::chaveNota() const
{
    return Nota->MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value();
}

// Prepares the dialog for each showing: button order, company caption, empty keys and the incoming
// page in front. The edits are not touched here, because limpaCampos empties them when the form
// closes.
void TF_Nota_Entrada_Detalhe_Documentos_Novo::FormShow(QObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    // Novo, Grava, Sair from the left.
    int x = 0;
    // The lefts 0, 1 and 2 give the buttons a rank and not a real position, so Arrange has to run
    // afterwards.
    for (TSpeedButton* b : {B_Novo, B_Grava, B_Sair})
        b->SetLeft(x++);
    ToolBar1->Arrange();
    Variant atual;
    const qint64 codigoEmpresa = U_Rotinas_BD::RetornaEmpresaAtual(atual);
    auto razao = abre({QStringLiteral("SELECT /*PRG #1754*/ RAZAO_SOCIAL FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = :E")},
                      {{QStringLiteral("E"), Variant(codigoEmpresa)}});
    // The company code is padded to two digits, so code 7 gives "07 " followed by the name; when
    // the company is not found the code stands alone.
    const QString empresa = QStringLiteral("%1 %2").arg(codigoEmpresa, 2, 10, QLatin1Char('0')).arg(razao->IsEmpty() ? QString() : razao->Fields(0)->AsString());
    txt_empresa_ne->SetCaption(empresa);
    txt_empresa_ns->SetCaption(empresa);
    txt_fornecedor_cliente_ne->SetCaption(QString());
    txt_numero_documento_ns->SetCaption(QString());
    result = nota_entrada_relacionada = nota_saida_relacionada = Variant();
    pc_Notas->SetActivePage(ts_nota_entrada);
    if (edt_fornecedor_cliente_ne->CanFocus())
        edt_fornecedor_cliente_ne->SetFocus();
}

// Empties both pages, the picked keys and the remembered texts together. If a key outlived its
// text, the next save would relate the previous document without looking up what was typed.
void TF_Nota_Entrada_Detalhe_Documentos_Novo::limpaCampos()
{
    for (TEdit* e : {edt_fornecedor_cliente_ne, edt_numero_nota_ne, edt_serie_ne, edt_especie_ne, edt_romaneio_ns, edt_numero_nota_ns, edt_serie_ns,
                     edt_especie_ns})
        e->SetText(QString());
    txt_fornecedor_cliente_ne->SetCaption(QString());
    txt_numero_documento_ns->SetCaption(QString());
    result = nota_entrada_relacionada = nota_saida_relacionada = Variant();
    seq_anterior = cgc_anterior = rom_anterior = QString();
}

void TF_Nota_Entrada_Detalhe_Documentos_Novo::FormClose(QObject*) { limpaCampos(); }

// Puts the cursor in the first search field of the active page; used on a page change and after
// Novo has saved.
void TF_Nota_Entrada_Detalhe_Documentos_Novo::focaPrimeiro()
{
    TEdit* e = pc_Notas->ActivePage() == ts_nota_saida ? edt_romaneio_ns : edt_fornecedor_cliente_ne;
    if (e->CanFocus())
        e->SetFocus();
}

void TF_Nota_Entrada_Detalhe_Documentos_Novo::pc_NotasChange(QObject*) { focaPrimeiro(); }

// Runs the search and writes the value of the chosen column, counted from 1, into the field, then
// calls the exit handler as if the clerk had left it. For the invoice searches that value is the
// sequential key: a pick of key 5012 shows 5012 until the exit handler replaces it with the
// invoice's own number. A search without a result empties the field and does not call the handler.
void TF_Nota_Entrada_Detalhe_Documentos_Novo::pesquisa(TEdit* edit, const QString& sql, int coluna, const Valores& valores)
{
    sql_busca = sql;
    result = pesquisaGlobal2(sql, coluna, Variant(1), Variant(1), valores);
    if (result.IsNull()) {
        edit->SetText(QString());
        return;
    }
    edit->SetText(result.AsString());
    // result must already be set at this point, since the exit handlers of the number fields tell
    // a picked invoice from a typed number by it.
    if (edit->OnExit)
        edit->OnExit(edit);
}

// --- Nota Entrada ------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Documentos_Novo::edt_fornecedor_cliente_neEnter(QObject*)
{
    cgc_anterior = edt_fornecedor_cliente_ne->Text();
    // Drops what an earlier search left, so that it cannot be taken for the pick of another field.
    result = Variant();
}

// A changed CNPJ/CPF empties the invoice fields and the picked key, because they belonged to the
// previous supplier or client. An unchanged one returns early and keeps them.
void TF_Nota_Entrada_Detalhe_Documentos_Novo::edt_fornecedor_cliente_neExit(QObject*)
{
    cgc_atual = edt_fornecedor_cliente_ne->Text();
    if (cgc_atual == cgc_anterior)
        return;
    txt_fornecedor_cliente_ne->SetCaption(QString());
    for (TEdit* e : {edt_numero_nota_ne, edt_serie_ne, edt_especie_ne})
        e->SetText(QString());
    nota_entrada_relacionada = Variant();
    if (!nota_entrada_detalhe_documentos_novo_local::vazioSel(cgc_atual)) {
        // The number may belong to a client or to a supplier, so both tables are read, and only
        // the first row found gives the name. An unknown number leaves the caption empty and
        // raises no message.
        auto n = abre({QStringLiteral("SELECT /*PRG #1754*/ RAZAO_SOCIAL FROM KORVEL_FIN.CLIENTE WHERE CGC = :CGC"),
                       QStringLiteral("UNION ALL SELECT RAZAO_SOCIAL FROM KORVEL_MAT.FORNECEDOR WHERE CGC = :CGC")},
                      {{QStringLiteral("CGC"), nota_entrada_detalhe_documentos_novo_local::textoSel(cgc_atual)}});
        if (!n->IsEmpty())
            txt_fornecedor_cliente_ne->SetCaption(n->Fields(0)->AsString());
    }
    cgc_anterior = cgc_atual;
}

// Lists only clients and suppliers that have at least one incoming invoice. Column 2, the CNPJ,
// goes into the field.
void TF_Nota_Entrada_Detalhe_Documentos_Novo::b_fornecedor_cliente_neClick(QObject*)
{
    pesquisa(edt_fornecedor_cliente_ne,
             QStringLiteral("SELECT /*PRG #1754*/ C.RAZAO_SOCIAL \"Razão Social\", C.CGC \"CNPJ\", C.CODIGO_CLIENTE \"Código\" FROM KORVEL_FIN.CLIENTE C"
                            " WHERE EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.CODIGO_CLIENTE = C.CODIGO_CLIENTE)"
                            " UNION ALL SELECT F.RAZAO_SOCIAL, F.CGC, F.CODIGO_FORNECEDOR FROM KORVEL_MAT.FORNECEDOR F"
                            " WHERE EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA N WHERE N.CODIGO_FORNECEDOR = F.CODIGO_FORNECEDOR)"),
             2);
}

void TF_Nota_Entrada_Detalhe_Documentos_Novo::edt_numero_nota_neEnter(QObject*)
{
    result = Variant();
    seq_anterior = edt_numero_nota_ne->Text();
}

// Takes over a picked invoice or notes that a number was typed. With a pick, result holds the key
// and the whole page is filled from that invoice; with a typed number result is null, so the key
// becomes null as well and gravaEntrada looks it up from the typed fields.
void TF_Nota_Entrada_Detalhe_Documentos_Novo::edt_numero_nota_neExit(QObject*)
{
    seq_atual = edt_numero_nota_ne->Text();
    // Entering the field sets result to null, so passing through it without typing ends here and
    // keeps the key picked earlier. A pick goes on even when the text looks unchanged.
    if (seq_atual == seq_anterior && result.IsNull())
        return;
    nota_entrada_relacionada = result;
    if (!result.IsNull()) {
        // The outer joins keep the invoice whichever of supplier and client it lacks, and NVL
        // takes the supplier's data first.
        auto n = abre({QStringLiteral("SELECT /*PRG #1754*/ NVL(F.CGC, C.CGC) CGC, NVL(F.RAZAO_SOCIAL, C.RAZAO_SOCIAL) NOME, N.NOTA_ENTRADA, N.SERIE, N.ESPECIE"),
                       QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.FORNECEDOR F, KORVEL_FIN.CLIENTE C"),
                       QStringLiteral(" WHERE N.SEQUENCIAL_NOTA_ENTRADA = :S AND F.CODIGO_FORNECEDOR(+) = N.CODIGO_FORNECEDOR"
                                      " AND C.CODIGO_CLIENTE(+) = N.CODIGO_CLIENTE")},
                      {{QStringLiteral("S"), result}});
        if (!n->IsEmpty()) {
            edt_fornecedor_cliente_ne->SetText(n->FieldByName(QStringLiteral("CGC"))->AsString());
            txt_fornecedor_cliente_ne->SetCaption(n->FieldByName(QStringLiteral("NOME"))->AsString());
            edt_numero_nota_ne->SetText(n->FieldByName(QStringLiteral("NOTA_ENTRADA"))->AsString());
            edt_serie_ne->SetText(n->FieldByName(QStringLiteral("SERIE"))->AsString());
            edt_especie_ne->SetText(n->FieldByName(QStringLiteral("ESPECIE"))->AsString());
            // The CNPJ/CPF was just written by code. Remembering it here keeps a later search that
            // returns the same number from counting as a change and clearing the picked invoice.
            cgc_anterior = edt_fornecedor_cliente_ne->Text();
        }
    } else {
        // Series and kind described the previous number, so the clerk has to give them again for
        // the new one.
        edt_serie_ne->SetText(QString());
        edt_especie_ne->SetText(QString());
    }
    // Read from the field again, because a pick has replaced the key in it with the invoice
    // number.
    seq_anterior = edt_numero_nota_ne->Text();
}

void TF_Nota_Entrada_Detalhe_Documentos_Novo::b_numero_nota_neClick(QObject*)
{
    // The multi-argument arg fills every %2, so the first half reads "KORVEL_FIN.CLIENTE P WHERE
    // P.CODIGO_CLIENTE = N.CODIGO_CLIENTE" and the second half the same for suppliers. Both halves
    // leave out this invoice itself, the invoices already related to it and those in situation R
    // or C.
    const QString partes = QStringLiteral(" FROM KORVEL_MAT.NOTA_ENTRADA N, %1 P WHERE P.%2 = N.%2 AND (P.CGC = :CGC OR :CGC IS NULL)"
                                          " AND N.SITUACAO NOT IN ('R', 'C') AND N.SEQUENCIAL_NOTA_ENTRADA <> :NOTA"
                                          " AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS D WHERE D.SEQUENCIAL_NOTA_ENTRADA = :NOTA"
                                          " AND D.NOTA_ENTRADA_RELACIONADA = N.SEQUENCIAL_NOTA_ENTRADA)");
    pesquisa(edt_numero_nota_ne,
             QStringLiteral("SELECT /*PRG #1754*/ TO_CHAR(N.NOTA_ENTRADA) \"Número Documento\", N.SERIE \"Série\", N.ESPECIE \"Espécie\","
                            " P.RAZAO_SOCIAL \"Fornecedor/Cliente\", N.SEQUENCIAL_NOTA_ENTRADA \"Sequencial\"")
                 + partes.arg(QStringLiteral("KORVEL_FIN.CLIENTE"), QStringLiteral("CODIGO_CLIENTE"))
                 + QStringLiteral(" UNION ALL SELECT TO_CHAR(N.NOTA_ENTRADA), N.SERIE, N.ESPECIE, P.RAZAO_SOCIAL, N.SEQUENCIAL_NOTA_ENTRADA")
                 + partes.arg(QStringLiteral("KORVEL_MAT.FORNECEDOR"), QStringLiteral("CODIGO_FORNECEDOR")),
             5, {{QStringLiteral("CGC"), nota_entrada_detalhe_documentos_novo_local::textoSel(edt_fornecedor_cliente_ne->Text())}, {QStringLiteral("NOTA"), chaveNota()}});
}

// --- Nota Saída --------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Documentos_Novo::edt_romaneio_nsEnter(QObject*) { rom_anterior = edt_romaneio_ns->Text(); }

// A changed romaneio clears the outgoing invoice chosen under the old one. This also matters for
// saving: with the number empty, gravaSaida relates the whole romaneio.
void TF_Nota_Entrada_Detalhe_Documentos_Novo::edt_romaneio_nsExit(QObject*)
{
    rom_atual = edt_romaneio_ns->Text();
    if (rom_atual != rom_anterior) {
        for (TEdit* e : {edt_numero_nota_ns, edt_serie_ns, edt_especie_ns})
            e->SetText(QString());
        txt_numero_documento_ns->SetCaption(QString());
        nota_saida_relacionada = Variant();
    }
    rom_anterior = rom_atual;
}

void TF_Nota_Entrada_Detalhe_Documentos_Novo::b_romaneio_nsClick(QObject*)
{
    pesquisa(edt_romaneio_ns,
             QStringLiteral("SELECT /*PRG #1754*/ R.SEQUENCIAL_ROMANEIO \"Romaneio\", TRUNC(R.DATA_ROMANEIO) \"Data\","
                            " R.PLACA_VEICULO || ' / ' || T.UF_PLACA \"Placa / U.F.\" FROM KORVEL_VEN.ROMANEIO R, KORVEL_VEN.TRANSPORTADORA T"
                            " WHERE T.SEQUENCIAL_TRANSPORTADORA(+) = R.SEQUENCIAL_TRANSPORTADORA ORDER BY R.DATA_ROMANEIO DESC"),
             1);
}

void TF_Nota_Entrada_Detalhe_Documentos_Novo::edt_numero_nota_nsEnter(QObject*)
{
    result = Variant();
    seq_anterior = edt_numero_nota_ns->Text();
}

// Works as the exit of the incoming number does: a pick fills the page from the invoice, while a
// typed number leaves the key null for gravaSaida to look up.
void TF_Nota_Entrada_Detalhe_Documentos_Novo::edt_numero_nota_nsExit(QObject*)
{
    seq_atual = edt_numero_nota_ns->Text();
    if (seq_atual == seq_anterior && result.IsNull())
        return;
    nota_saida_relacionada = result;
    if (!result.IsNull()) {
        auto n = abre({QStringLiteral("SELECT /*PRG #1754*/ S.SEQUENCIAL_ROMANEIO, S.NOTA_SAIDA, S.SERIE, S.ESPECIE, CL.RAZAO_SOCIAL"),
                       QStringLiteral("  FROM KORVEL_MAT.NOTA_SAIDA S, KORVEL_FIN.CLIENTE CL"),
                       QStringLiteral(" WHERE S.SEQUENCIAL_NOTA_SAIDA = :S AND CL.CODIGO_CLIENTE(+) = S.CODIGO_CLIENTE")},
                      {{QStringLiteral("S"), result}});
        if (!n->IsEmpty()) {
            edt_romaneio_ns->SetText(n->FieldByName(QStringLiteral("SEQUENCIAL_ROMANEIO"))->AsString());
            edt_numero_nota_ns->SetText(n->FieldByName(QStringLiteral("NOTA_SAIDA"))->AsString());
            edt_serie_ns->SetText(n->FieldByName(QStringLiteral("SERIE"))->AsString());
            edt_especie_ns->SetText(n->FieldByName(QStringLiteral("ESPECIE"))->AsString());
            txt_numero_documento_ns->SetCaption(n->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->AsString());
            // The romaneio now comes from the picked invoice; without this, searching the same
            // romaneio again would count as a change and clear that invoice.
            rom_anterior = edt_romaneio_ns->Text();
        }
    } else {
        edt_serie_ns->SetText(QString());
        edt_especie_ns->SetText(QString());
        txt_numero_documento_ns->SetCaption(QString());
    }
    seq_anterior = edt_numero_nota_ns->Text();
}

// A blank romaneio lists the free outgoing invoices of all romaneios. Column 6, the sequential
// key, is the one returned.
void TF_Nota_Entrada_Detalhe_Documentos_Novo::b_numero_nota_nsClick(QObject*)
{
    pesquisa(edt_numero_nota_ns,
             QStringLiteral("SELECT /*PRG #1754*/ TO_CHAR(S.NOTA_SAIDA) \"Número Documento\", CL.RAZAO_SOCIAL \"Cliente\", S.SEQUENCIAL_ROMANEIO \"Romaneio\","
                            " S.SERIE \"Série\", S.ESPECIE \"Espécie\", S.SEQUENCIAL_NOTA_SAIDA \"Sequencial\""
                            " FROM KORVEL_MAT.NOTA_SAIDA S, KORVEL_FIN.CLIENTE CL WHERE CL.CODIGO_CLIENTE(+) = S.CODIGO_CLIENTE"
                            " AND (S.SEQUENCIAL_ROMANEIO = :ROMANEIO OR :ROMANEIO IS NULL)")
                 + QString::fromLatin1(nota_entrada_detalhe_documentos_novo_local::kSaidaLivre),
             6, {{QStringLiteral("ROMANEIO"), nota_entrada_detalhe_documentos_novo_local::textoSel(edt_romaneio_ns->Text())}, {QStringLiteral("NOTA"), chaveNota()}});
}

// --- saving ------------------------------------------------------------------------------------

void TF_Nota_Entrada_Detalhe_Documentos_Novo::insere(const Variant& entrada, const Variant& saida)
{
    // Zero counts as no document, like null. The kind follows from the same test: a null or 0
    // incoming key with outgoing key 512 stores a null, 512 and S.
    auto zeroNulo = [](const Variant& v) { return v.IsNull() || v.AsFloat() == 0 ? Variant() : v; };
    // The kind goes with every row: the list shows and removes rows by it.
    consulta({QStringLiteral("INSERT /*PRG #1754*/ INTO KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS (ID_NOTA_ENTRADA_DOCUMENTOS, SEQUENCIAL_NOTA_ENTRADA,"
                             " NOTA_ENTRADA_RELACIONADA, NOTA_SAIDA_RELACIONADA, TIPO) VALUES (KORVEL_MAT.sq_nota_entrada_documentos.nextval,"
                             " :SEQUENCIAL_NOTA_ENTRADA, :NOTA_ENTRADA_RELACIONADA, :NOTA_SAIDA_RELACIONADA, :TIPO)")},
             {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), chaveNota()},
              {QStringLiteral("NOTA_ENTRADA_RELACIONADA"), zeroNulo(entrada)},
              {QStringLiteral("NOTA_SAIDA_RELACIONADA"), zeroNulo(saida)},
              {QStringLiteral("TIPO"), Variant(zeroNulo(entrada).IsNull() ? QStringLiteral("S") : QStringLiteral("E"))}})
        ->ExecSQL();
}

// Tells whether outgoing invoices may be related here, with a message when they may not. Given an
// invoice key it checks that invoice alone and ignores the romaneio; given a null key it checks
// the invoices of the romaneio.
bool TF_Nota_Entrada_Detalhe_Documentos_Novo::romaneioLivre(const Variant& notaSaida, const QString& romaneio)
{
    auto categoria = abre({QStringLiteral("SELECT /*PRG #1754*/ NVL(PERMITE_RELACIONAR_ROMANEIO, 0) FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA"
                                          " WHERE SEQUENCIAL_CATEGORIA_ENTRADA = :C")},
                          {{QStringLiteral("C"), Nota->MainTable->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->Value()}});
    // A category that permits it skips both checks, so an outgoing invoice may then stand in
    // several incoming ones. A missing category or a null flag goes on to the checks.
    if (!categoria->IsEmpty() && categoria->Fields(0)->AsInteger() == 1)
        return true;
    if (!notaSaida.IsNull()) {
        // This query does not leave out the current invoice, so a relation that already exists
        // here refuses the outgoing invoice too.
        auto n = abre({QStringLiteral("SELECT /*PRG #1754*/ N.NOTA_ENTRADA FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS D, KORVEL_MAT.NOTA_ENTRADA N"),
                       QStringLiteral(" WHERE D.NOTA_SAIDA_RELACIONADA = :S AND N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA")},
                      {{QStringLiteral("S"), notaSaida}});
        if (!n->IsEmpty()) {
            MessageDlg(QStringLiteral("Operação não permitida: A Nota Saída Informada já está lançada na Nota Entrada %1 !").arg(n->Fields(0)->AsString()),
                       mtError, {mbOK});
            return false;
        }
        return true;
    }
    // Looks for an invoice of the romaneio that is not yet related here but is related to another
    // incoming invoice; one is enough to refuse the whole romaneio. Invoices already related here
    // are passed over, as gravaSaida will not insert them again.
    auto n = abre({QStringLiteral("SELECT /*PRG #1754*/ N.NOTA_ENTRADA FROM KORVEL_MAT.NOTA_SAIDA S, KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS D,"
                                  " KORVEL_MAT.NOTA_ENTRADA N WHERE S.SEQUENCIAL_ROMANEIO = :ROMANEIO")
                       + QString::fromLatin1(nota_entrada_detalhe_documentos_novo_local::kSaidaLivre),
                   QStringLiteral(" AND D.NOTA_SAIDA_RELACIONADA = S.SEQUENCIAL_NOTA_SAIDA AND D.SEQUENCIAL_NOTA_ENTRADA <> :NOTA"
                                  " AND N.SEQUENCIAL_NOTA_ENTRADA = D.SEQUENCIAL_NOTA_ENTRADA ORDER BY N.NOTA_ENTRADA")},
                  {{QStringLiteral("ROMANEIO"), nota_entrada_detalhe_documentos_novo_local::textoSel(romaneio)}, {QStringLiteral("NOTA"), chaveNota()}});
    if (!n->IsEmpty()) {
        MessageDlg(QStringLiteral("Operação não permitida: Uma ou mais Notas Saída do Romaneio %1 já está(ão) lançada(s) na Nota Entrada %2 !")
                       .arg(romaneio.trimmed(), n->Fields(0)->AsString()),
                   mtError, {mbOK});
        return false;
    }
    return true;
}

bool TF_Nota_Entrada_Detalhe_Documentos_Novo::gravaEntrada()
{
    if (nota_entrada_detalhe_documentos_novo_local::vazioSel(edt_numero_nota_ne->Text())) {
        MessageDlg(QStringLiteral("Operação não permitida! Uma nota de entrada deve ser informada!"), mtInformation, {mbOK});
        return false;
    }
    // Null means the number was typed and not picked, so the key is looked up from number, series,
    // kind and CNPJ/CPF.
    if (nota_entrada_relacionada.IsNull()) {
        bool propria = false;
        const double chave = Nota->sequencial_nota(TF_Nota_Entrada_Detalhe_Novo::tn_Entrada, edt_numero_nota_ne->Text(), edt_serie_ne->Text(),
                                                   edt_especie_ne->Text(), edt_fornecedor_cliente_ne->Text(), &propria);
        // The fields are cleared before the key is stored below, because limpaCampos also sets
        // nota_entrada_relacionada to null.
        if (propria)
            limpaCampos();
        // -1 stands for no usable invoice. The cursor returns to the number unless the fields have
        // just been cleared.
        if (chave == -1) {
            if (!propria && edt_numero_nota_ne->CanFocus())
                edt_numero_nota_ne->SetFocus();
            return false;
        }
        nota_entrada_relacionada = Variant(chave);
    }
    if (!Nota->verificaNotaRelacionada(nota_entrada_relacionada, true))
        return false;
    insere(nota_entrada_relacionada, Variant());
    return true;
}

// The number decides the mode: with a number one invoice is related, and with only a romaneio all
// of its free invoices are. Both blank is refused.
bool TF_Nota_Entrada_Detalhe_Documentos_Novo::gravaSaida()
{
    const QString romaneio = edt_romaneio_ns->Text();
    const QString numero = edt_numero_nota_ns->Text();
    if (nota_entrada_detalhe_documentos_novo_local::vazioSel(romaneio) && nota_entrada_detalhe_documentos_novo_local::vazioSel(numero)) {
        MessageDlg(QStringLiteral("Operação não permitida! Um romaneio ou uma nota de saída deve ser informada!"), mtInformation, {mbOK});
        return false;
    }
    if (nota_entrada_detalhe_documentos_novo_local::vazioSel(numero)) {
        // The whole romaneio: one row for each of its outgoing invoices still free.
        if (!romaneioLivre(Variant(), romaneio))
            return false;
        // Of a romaneio with invoices 101 and 102, where 101 is already related here, only 102 is
        // returned and inserted. If none is left the clerk is told and nothing is saved.
        auto notas = abre({QStringLiteral("SELECT /*PRG #1754*/ S.SEQUENCIAL_NOTA_SAIDA FROM KORVEL_MAT.NOTA_SAIDA S WHERE S.SEQUENCIAL_ROMANEIO = :ROMANEIO")
                               + QString::fromLatin1(nota_entrada_detalhe_documentos_novo_local::kSaidaLivre) + QStringLiteral(" ORDER BY S.SEQUENCIAL_NOTA_SAIDA")},
                          {{QStringLiteral("ROMANEIO"), nota_entrada_detalhe_documentos_novo_local::textoSel(romaneio)}, {QStringLiteral("NOTA"), chaveNota()}});
        if (notas->IsEmpty()) {
            MessageDlg(QStringLiteral("Não existem notas disponíveis para o romaneio informado!"), mtInformation, {mbOK});
            return false;
        }
        for (notas->First(); !notas->Eof(); notas->Next())
            insere(Variant(), notas->Fields(0)->Value());
        return true;
    }
    if (nota_saida_relacionada.IsNull()) {
        const double chave = Nota->sequencial_nota(TF_Nota_Entrada_Detalhe_Novo::tn_Saida, numero, edt_serie_ns->Text(), edt_especie_ns->Text(), romaneio);
        if (chave == -1)
            return false;
        nota_saida_relacionada = Variant(chave);
    }
    // The checks run in this order and stop at the first refusal, so romaneioLivre is not asked
    // about an invoice already turned down.
    if (!Nota->verificaNotaRelacionada(nota_saida_relacionada, false) || !romaneioLivre(nota_saida_relacionada, romaneio))
        return false;
    insere(Variant(), nota_saida_relacionada);
    return true;
}

// Saves the active page only; text typed on the other page is not saved, yet it is cleared with
// the rest after a success. After a refusal this method clears nothing, so the clerk can correct
// the entry.
bool TF_Nota_Entrada_Detalhe_Documentos_Novo::grava()
{
    if (!(pc_Notas->ActivePage() == ts_nota_saida ? gravaSaida() : gravaEntrada()))
        return false;
    limpaCampos();
    return true;
}

void TF_Nota_Entrada_Detalhe_Documentos_Novo::B_GravaClick(QObject*)
{
    if (grava())
        Close();
}

// Saves and stays open for the next document, so the invoice form's list is refreshed at once and
// the cursor goes back to the first field of the same page.
void TF_Nota_Entrada_Detalhe_Documentos_Novo::B_NovoClick(QObject*)
{
    if (!grava())
        return;
    Nota->refrescaDocumentos();
    focaPrimeiro();
}

} // namespace korvel::invoices
