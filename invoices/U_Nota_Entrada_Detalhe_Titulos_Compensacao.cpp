/*
 * Shows a client's open receivables with a tick box and records the ticked ones as compensation
 * rows of an incoming invoice. The caller sets vSequencialNotaEntrada and the client, currency and
 * company parameters before opening the query; only the invoice number is bound here, by the
 * BeforeOpen handler. Ticks are kept in the query's cached updates, set by the grid or by marca,
 * until btnAdicionaClick reads them back from the grid. The chosen keys then pass through the
 * CLAUSULA_IN table to a single insert. InseriuCompensacao tells the caller afterwards whether the
 * dialog ended with OK.
 */
#include "invoices/U_Nota_Entrada_Detalhe_Titulos_Compensacao.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/screen_helpers.h"
#include "framework/forms/toolbar_strip.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

TF_Nota_Entrada_Detalhe_Titulos_Compensacao* F_Nota_Entrada_Detalhe_Titulos_Compensacao = nullptr;

TF_Nota_Entrada_Detalhe_Titulos_Compensacao::TF_Nota_Entrada_Detalhe_Titulos_Compensacao(QWidget* owner) : TF_Single_Form(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Titulos_Compensacao"));
    SetCaption(QStringLiteral("Adicionar Títulos a Receber"));
    SetClientSize(1000, 400);
    btnAdiciona = framework::AddToolbarButton(ToolBar1, QStringLiteral("btnAdiciona"), QStringLiteral("&OK"),
                                              QStringLiteral("Adiciona à Compensação"), framework::ToolbarGlyph::Ok);
    b_MarcarTodos = framework::AddToolbarButton(ToolBar1, QStringLiteral("b_MarcarTodos"), QStringLiteral("Marcar Todos"), QStringLiteral("Marcar Todos"));
    b_DesmarcarTodos =
        framework::AddToolbarButton(ToolBar1, QStringLiteral("b_DesmarcarTodos"), QStringLiteral("Desmarcar Todos"), QStringLiteral("Desmarcar Todos"));
    b_InverterSelecao =
        framework::AddToolbarButton(ToolBar1, QStringLiteral("b_InverterSelecao"), QStringLiteral("Inverter Seleção"), QStringLiteral("Inverter Seleção"));
    B_Sair->SetCaption(QStringLiteral("&Cancela"));
    for (TSpeedButton* b : {b_MarcarTodos, b_DesmarcarTodos, b_InverterSelecao})
        b->SetWidth(110);

    Q_Titulo_Compensacao = new TQuery(this);
    Q_Titulo_Compensacao->setObjectName(QStringLiteral("Q_Titulo_Compensacao"));
    Q_Titulo_Compensacao->SetDatabaseName(QStringLiteral("Data_Base"));
    // SELECIONADO is a constant 0, so each opening starts with nothing ticked. A null or zero
    // :MOEDA or :CODIGO_EMPRESA switches its own filter off: with :MOEDA 0 titles in any currency
    // are listed, with 2 only those whose CODIGO_INDICE is 2. The NOT EXISTS leaves out
    // receivables already compensating this same invoice, so they cannot be added twice; a row
    // belonging to another invoice does not exclude them. The open value is computed once inside
    // and tested by name outside.
    for (const char* l : {
             "SELECT /*PRG #1754*/ 0 SELECIONADO, R.* FROM (",
             "SELECT T.CODIGO_ESPECIE, T.SEQUENCIAL_TITULO_RECEBER, T.NUMERO_TITULO, T.DATA_EMISSAO, T.DATA_VENCIMENTO,",
             "       SUBSTR(NVL(C.RAZAO_SOCIAL, E.DESCRICAO), 1, 40) FAVORECIDO,",
             "       KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(T.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO,",
             "       T.CODIGO_EMPRESA, T.CODIGO_EMPRESA_LOCAL, I.CIFRA",
             "  FROM KORVEL_FIN.TITULO_RECEBER T",
             "  LEFT JOIN KORVEL_FIN.CLIENTE C ON C.CODIGO_CLIENTE = T.CODIGO_CLIENTE",
             "  LEFT JOIN KORVEL_GER.EMPENHO E ON E.CODIGO_EMPENHO = T.CODIGO_EMPENHO",
             "  LEFT JOIN KORVEL_FIN.INDICE I ON I.CODIGO_INDICE = T.CODIGO_INDICE",
             " WHERE T.DATA_BAIXA IS NULL AND T.CODIGO_CLIENTE = :CODIGO_CLIENTE",
             "   AND (NVL(:MOEDA, 0) = 0 OR T.CODIGO_INDICE = :MOEDA)",
             "   AND (NVL(:CODIGO_EMPRESA, 0) = 0 OR T.CODIGO_EMPRESA = :CODIGO_EMPRESA)",
             "   AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO NC WHERE NC.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
             "                    AND NC.SEQUENCIAL_TITULO_RECEBER = T.SEQUENCIAL_TITULO_RECEBER)",
             ") R WHERE R.VALOR_ABERTO > 0 ORDER BY R.DATA_VENCIMENTO"})
        Q_Titulo_Compensacao->SQL().Add(QString::fromLatin1(l));
    // The selection stays in the dialog: the update object writes nothing.
    Upd_Titulo_Compensacao = new TUpdateSQL(this);
    Upd_Titulo_Compensacao->setObjectName(QStringLiteral("Upd_Titulo_Compensacao"));
    // SELECIONADO belongs to no table, so a posted tick has nowhere to go in the database. Cached
    // updates hold it in memory and let the joined query be edited at all.
    Q_Titulo_Compensacao->SetCachedUpdates(true);
    Q_Titulo_Compensacao->SetUpdateObject(Upd_Titulo_Compensacao);
    // Binding on open means that a reopening after vSequencialNotaEntrada has changed picks up the
    // new invoice.
    Q_Titulo_Compensacao->BeforeOpen = [this](TDataSet* d) { Q_Titulo_CompensacaoBeforeOpen(d); };
    Q_Titulo_Compensacao->AfterOpen = [this](TDataSet* d) { Q_Titulo_CompensacaoAfterOpen(d); };
    DS_Titulo_Compensacao = new TDataSource(this);
    DS_Titulo_Compensacao->setObjectName(QStringLiteral("DS_Titulo_Compensacao"));
    DS_Titulo_Compensacao->SetDataSet(Q_Titulo_Compensacao);

    view_Titulo = new TcxGridDBTableView(this, QStringLiteral("view_Titulo"));
    struct C {
        const char* campo;
        const char* titulo;
        int largura;
    };
    for (const C& c : {C{"SELECIONADO", "", 30}, C{"DATA_VENCIMENTO", "Vencimento", 90}, C{"NUMERO_TITULO", "Título", 100},
                       C{"CODIGO_ESPECIE", "Espécie", 60}, C{"SEQUENCIAL_TITULO_RECEBER", "Chave", 70}, C{"DATA_EMISSAO", "Emissão", 90},
                       C{"FAVORECIDO", "Favorecido", 230}, C{"CODIGO_EMPRESA", "Empresa", 60}, C{"CODIGO_EMPRESA_LOCAL", "Empresa Local", 90},
                       C{"CIFRA", "Moeda", 50}, C{"VALOR_ABERTO", "Valor", 100}}) {
        TcxGridColumn* col = view_Titulo->CreateColumn(QStringLiteral("view_Titulo") + QString::fromLatin1(c.campo));
        col->SetFieldName(QString::fromLatin1(c.campo));
        col->SetCaption(QString::fromUtf8(c.titulo));
        col->SetWidth(c.largura);
        // Only the tick column accepts input. Wrapping the name in QByteArray compares the text;
        // two bare char pointers would be compared by address.
        col->SetReadOnly(QByteArray(c.campo) != "SELECIONADO");
    }
    TcxGridColumn* marca = view_Titulo->GetColumnByFieldName(QStringLiteral("SELECIONADO"));
    marca->SetKind(ckCheckBox);
    // The pair has to match the 0 the query selects and the 1 or 0 that marca writes, otherwise
    // the box would not show the state that btnAdicionaClick tests.
    marca->SetCheckValues(Variant(QStringLiteral("1")), Variant(QStringLiteral("0")));
    // A click on the box is posted at once, so OK sees the last tick even when the clerk has not
    // left that row.
    marca->SetImmediatePost(true);
    view_Titulo->SetEditing(true);
    // The footer adds up the whole column, ticked or not, so it is not the total of the selection.
    view_Titulo->GetColumnByFieldName(QStringLiteral("VALOR_ABERTO"))->SetFooterSummary(skSum, QStringLiteral(",0.00"));
    view_Titulo->SetShowFooter(true);
    view_Titulo->DataController()->SetDataSource(DS_Titulo_Compensacao);
    grdTitulos = new TcxGrid(this);
    grdTitulos->setObjectName(QStringLiteral("grdTitulos"));
    grdTitulos->SetView(view_Titulo);
    grdTitulos->SetAlign(alClient);

    b_MarcarTodos->OnClick = [this](QObject* s) { b_MarcarTodosClick(s); };
    b_DesmarcarTodos->OnClick = [this](QObject* s) { b_DesmarcarTodosClick(s); };
    b_InverterSelecao->OnClick = [this](QObject* s) { b_InverterSelecaoClick(s); };
    btnAdiciona->OnClick = [this](QObject* s) { btnAdicionaClick(s); };
    // The exit button gets the dialog's own handler, so that cancelling also clears
    // InseriuCompensacao.
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    AlignControls();
}

// The flag is cleared on every show, so a dialog used a second time does not report the result of
// the first.
void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::FormShow(QObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    framework::ReorganizaBotoesToolBar(ToolBar1);
    InseriuCompensacao = false;
}

// The same field feeds the insert in btnAdicionaClick, so it must keep its value from the opening
// of the list until OK; otherwise the rows would be filtered for one invoice and written to
// another.
void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::Q_Titulo_CompensacaoBeforeOpen(TDataSet*)
{
    Q_Titulo_Compensacao->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(Variant(vSequencialNotaEntrada));
}

void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::Q_Titulo_CompensacaoAfterOpen(TDataSet* DataSet)
{
    DataSet->FieldByName(QStringLiteral("VALOR_ABERTO"))->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
}

// Takes the keys from the grid's records but makes the change in the query, one edit and post for
// each row that differs. With -1, ticks of 1, 0, 1 become 0, 1, 0.
void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::marca(int valor)
{
    TcxGridDataController* dc = view_Titulo->DataController();
    const int coluna = view_Titulo->GetColumnByFieldName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Index();
    // The current title is remembered because the loop moves the cursor. An empty list gives a
    // null here, and the return to the row at the end is then skipped.
    const Variant atual = Q_Titulo_Compensacao->IsEmpty() ? Variant() : Q_Titulo_Compensacao->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Value();
    // All keys are copied before the first edit, since record numbers in the grid need not hold
    // still while rows are being posted.
    std::vector<Variant> chaves;
    for (int r = 0; r < dc->RecordCount(); ++r)
        chaves.push_back(dc->Values(r, coluna));
    for (const Variant& chave : chaves) {
        if (!Q_Titulo_Compensacao->Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), chave))
            continue;
        TField* f = Q_Titulo_Compensacao->FieldByName(QStringLiteral("SELECIONADO"));
        const int antes = inteiro(f);
        // With a negative valor a 1 becomes 0 and anything else becomes 1; otherwise valor itself
        // is the new state.
        const int depois = valor < 0 ? (antes == 1 ? 0 : 1) : valor;
        // A row already in the wanted state is left alone, which spares an edit and a post.
        if (antes == depois)
            continue;
        Q_Titulo_Compensacao->Edit();
        f->SetValue(Variant(depois));
        Q_Titulo_Compensacao->Post();
    }
    if (!atual.IsNull())
        Q_Titulo_Compensacao->Locate(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"), atual);
}

void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::b_MarcarTodosClick(QObject*) { marca(1); }
void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::b_DesmarcarTodosClick(QObject*) { marca(0); }
void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::b_InverterSelecaoClick(QObject*) { marca(-1); }

// Collects the ticked keys, puts them in the CLAUSULA_IN table and inserts one compensation row
// for each receivable found there, in due date order. The payable's key is inserted as null.
// Closing comes last, so an error in the insert leaves the dialog open.
void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::btnAdicionaClick(QObject*)
{
    // 1. Only the rows the grid shows count.
    TcxGridDataController* dc = view_Titulo->DataController();
    const int cSel = view_Titulo->GetColumnByFieldName(QStringLiteral("SELECIONADO"))->Index();
    const int cChave = view_Titulo->GetColumnByFieldName(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"))->Index();
    std::vector<Variant> escolhidos;
    // Going through the grid's records rather than the query means that a title ticked and then
    // filtered out of view is not inserted.
    for (int r = 0; r < dc->RecordCount(); ++r)
        if (inteiro(dc->Values(r, cSel)) == 1)
            escolhidos.push_back(dc->Values(r, cChave));
    // Abort skips the rest of the handler, so the dialog stays open with its list for another try.
    if (escolhidos.empty()) {
        MessageDlg(QStringLiteral("Não há Títulos selecionados!"), mtWarning, {mbOK});
        Abort();
    }
    // 2.
    U_Rotinas_BD::LimpaClausulaIn(3);
    // The 3 names the group of keys in CLAUSULA_IN and must be the same in the clearing above,
    // here and in the CHAVE = 3 of the insert. Without the clearing, keys left from an earlier use
    // of the group would be inserted too.
    for (const Variant& chave : escolhidos)
        U_Rotinas_BD::InsereClausulaIn(3, chave);
    InseriuCompensacao = true;
    // 3.
    consulta({QStringLiteral("insert into KORVEL_MAT.nota_entrada_compensacao (id_nota_entrada_compensacao, sequencial_nota_entrada, "
                             "sequencial_titulo_receber, sequencial_titulo_pagar) SELECT NULL, :SEQUENCIAL_NOTA_ENTRADA, T.SEQUENCIAL_TITULO_RECEBER, "
                             "NULL FROM KORVEL_FIN.TITULO_RECEBER T WHERE EXISTS (SELECT 1 FROM KORVEL.CLAUSULA_IN WHERE CHAVE = 3 and NUMERO = "
                             "T.SEQUENCIAL_TITULO_RECEBER) ORDER BY T.DATA_VENCIMENTO")},
             {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), Variant(vSequencialNotaEntrada)}})
        ->ExecSQL();
    Close();
}

// The flag is reset after the base handler, so a cancelled dialog reports that nothing was added
// whatever value the flag had.
void TF_Nota_Entrada_Detalhe_Titulos_Compensacao::B_SairClick(QObject* Sender)
{
    TF_Single_Form::B_SairClick(Sender);
    InseriuCompensacao = false;
}

} // namespace korvel::invoices
