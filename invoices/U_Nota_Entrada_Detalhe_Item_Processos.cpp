/*
 * Attaches administrative or judicial process suspensions, each with a value, to one
 * incoming-invoice item and one TIPO. The constructor builds the grid, the cached query and its
 * update statements; FormShow then binds item, company and TIPO and opens the query. A new row
 * gets its key on insert, its process from the search and its value from the grid. Posting checks
 * the row and writes it to the database at once, and a deletion goes through the same write step.
 */
#include "invoices/U_Nota_Entrada_Detalhe_Item_Processos.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/toolbar_strip.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace item;
using detalhe::emEdicao;

namespace {
namespace nota_entrada_detalhe_item_processos_local {

// The process number is kept as its digits and read grouped as its mask types it: seven, two,
// four, one, two and four digits with points between.
QString numeroProcessoAgrupado(const QString& digitos)
{
    // The groups add up to 20 digits, so 12345678920208260100 reads 1234567.89.2020.8.26.0100.
    static const int grupos[] = {7, 2, 4, 1, 2, 4};
    QString r;
    int pos = 0;
    for (int g : grupos) {
        // A short number stops at its last digit with no trailing point: 123456789 gives
        // 1234567.89.
        if (pos >= digitos.size())
            break;
        if (pos > 0)
            r += QLatin1Char('.');
        r += digitos.mid(pos, g);
        pos += g;
    }
    // Digits beyond the twentieth follow the last group without a point, so an overlong number is
    // still shown whole.
    return r + digitos.mid(pos);
}

} // namespace nota_entrada_detalhe_item_processos_local
} // namespace

// The identifiers are only stored here; the query stays closed until FormShow binds them.
TF_Nota_Entrada_Detalhe_Item_Processos::TF_Nota_Entrada_Detalhe_Item_Processos(QObject* AOwner, double pSequencialItemEntrada,
                                                                               const QString& pTipo, double pCodigoEmpresa)
    : TF_Single_Form5(qobject_cast<QWidget*>(AOwner)), FSequencialItemEntrada(pSequencialItemEntrada), FCodigoEmpresa(pCodigoEmpresa),
      FTipo(pTipo)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Item_Processos"));
    SetCaption(QStringLiteral("Valores não retidos por Processos Administrativos/Judiciais"));
    SetClientSize(940, 320);

    auto* botoes = new TPanel(this);
    botoes->setObjectName(QStringLiteral("pnlBotoes"));
    botoes->SetBevelOuter(bvNone);
    botoes->SetBounds(840, 40, 100, 280);
    botoes->SetAlign(alRight);
    auto botao = [botoes](const char* nome, const QString& legenda, const QString& dica, int y) {
        auto* b = new TSpeedButton(botoes);
        b->setObjectName(QString::fromLatin1(nome));
        b->SetCaption(legenda);
        b->SetHint(dica);
        b->SetBounds(4, y, 92, 25);
        return b;
    };
    b_add_obj_custo_empenho = botao("b_add_obj_custo_empenho", QStringLiteral("Adiciona"), QStringLiteral("Adiciona um novo registro"), 4);
    b_exc_obj_custo_empenho = botao("b_exc_obj_custo_empenho", QStringLiteral("Exclui   "), QStringLiteral("Exclui o registro corrente"), 32);

    qryItemProcesso = new TQuery(this);
    qryItemProcesso->setObjectName(QStringLiteral("qryItemProcesso"));
    qryItemProcesso->SetDatabaseName(QStringLiteral("Data_Base"));
    // A row appears only when its suspension, process and indicative are found, while TP is outer
    // joined so a type without a description still shows. The company test accepts the companies
    // that have :CODIGO_EMPRESA as a branch with COLIGADA 0 or null, and falls back to the company
    // itself when there is no such branch row. For example, company 12 registered as a branch of
    // 10 sees the processes of 10; without that row it sees those of 12.
    for (const char* l : {
             "SELECT /*PRG #1757*/ P.ID_ITEM_ENTRADA_PROCESSO, P.SEQUENCIAL_ITEM_ENTRADA, P.TIPO, P.ID_REINF_PROCESSO_SUSPENSAO, P.VALOR,",
             "       R.NUMERO_PROCESSO, R.CODIGO_TIPO_PROCESSO, TP.DESCRICAO DESCRICAO_TIPO_PROCESSO, A.CODIGO_SUSPENSAO,",
             "       A.CODIGO_INDICATIVO_SUSPENSAO, I.DESCRICAO DESCRICAO_INDICATIVO_SUSPENSAO, A.DATA_DECISAO",
             "  FROM KORVEL_MAT.ITEM_ENTRADA_PROCESSO P, KORVEL_FIS.REINF_PROCESSO_SUSPENSAO A, KORVEL_FIS.REINF_PROCESSO R,",
             "       KORVEL_FIS.V_REINF_INDICATIVO_SUSPENSAO I, KORVEL_FIS.V_REINF_TIPO_PROCESSO TP",
             " WHERE P.SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA AND P.TIPO = :TIPO",
             "   AND A.ID_REINF_PROCESSO_SUSPENSAO = P.ID_REINF_PROCESSO_SUSPENSAO AND R.ID_REINF_PROCESSO = A.ID_REINF_PROCESSO",
             "   AND I.CODIGO = A.CODIGO_INDICATIVO_SUSPENSAO AND TP.CODIGO(+) = R.CODIGO_TIPO_PROCESSO",
             "   AND R.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVEL_FIS.FILIAL FI",
             "                             WHERE FI.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA AND NVL(FI.COLIGADA, 0) = 0",
             "                            UNION SELECT E.CODIGO_EMPRESA FROM KORVEL_FIS.EMPRESA E WHERE E.CODIGO_EMPRESA = :CODIGO_EMPRESA",
             "                               AND NOT EXISTS (SELECT 1 FROM KORVEL_FIS.FILIAL FX WHERE FX.CODIGO_EMPRESA_FILIAL = E.CODIGO_EMPRESA",
             "                                                  AND NVL(FX.COLIGADA, 0) = 0))",
             " ORDER BY P.ID_ITEM_ENTRADA_PROCESSO"})
        qryItemProcesso->SQL().Add(QString::fromLatin1(l));
    // With cached updates a Post changes only the local cache; the database is written by
    // ApplyUpdates through updItemProcesso. The query joins several tables, so these statements
    // name the one table to write.
    qryItemProcesso->SetCachedUpdates(true);
    updItemProcesso = new TUpdateSQL(this);
    updItemProcesso->setObjectName(QStringLiteral("updItemProcesso"));
    updItemProcesso->InsertSQL().Add(QStringLiteral(
        "INSERT /*PRG #1757*/ INTO KORVEL_MAT.ITEM_ENTRADA_PROCESSO (ID_ITEM_ENTRADA_PROCESSO, SEQUENCIAL_ITEM_ENTRADA, TIPO, "
        "ID_REINF_PROCESSO_SUSPENSAO, VALOR) VALUES (:ID_ITEM_ENTRADA_PROCESSO, :SEQUENCIAL_ITEM_ENTRADA, :TIPO, :ID_REINF_PROCESSO_SUSPENSAO, "
        ":VALOR)"));
    // The OLD_ prefix binds the key as it was read, so the row is found by its stored identifier.
    // Process number, type and decision date are display values from the joins and are not
    // written.
    updItemProcesso->ModifySQL().Add(QStringLiteral(
        "UPDATE /*PRG #1757*/ KORVEL_MAT.ITEM_ENTRADA_PROCESSO SET SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA, TIPO = :TIPO, "
        "ID_REINF_PROCESSO_SUSPENSAO = :ID_REINF_PROCESSO_SUSPENSAO, VALOR = :VALOR WHERE ID_ITEM_ENTRADA_PROCESSO = "
        ":OLD_ID_ITEM_ENTRADA_PROCESSO"));
    updItemProcesso->DeleteSQL().Add(
        QStringLiteral("DELETE /*PRG #1757*/ FROM KORVEL_MAT.ITEM_ENTRADA_PROCESSO WHERE ID_ITEM_ENTRADA_PROCESSO = :OLD_ID_ITEM_ENTRADA_PROCESSO"));
    qryItemProcesso->SetUpdateObject(updItemProcesso);
    dsItemProcesso = new TDataSource(this);
    dsItemProcesso->setObjectName(QStringLiteral("dsItemProcesso"));
    dsItemProcesso->SetDataSet(qryItemProcesso);

    grdProcessosItemEntrada = new TcxGrid(this);
    grdProcessosItemEntrada->setObjectName(QStringLiteral("grdProcessosItemEntrada"));
    grdProcessosItemEntrada->SetBounds(0, 40, 840, 280);
    grdProcessosItemEntrada->SetAlign(alClient);
    grdProcessosItemEntradaDBTableView1 = new TcxGridDBTableView(this, QStringLiteral("grdProcessosItemEntradaDBTableView1"));
    struct Coluna {
        const char* nome;
        const char* campo;
        const char* legenda;
        int largura;
        bool edita;
    };
    static const Coluna colunas[] = {
        {"grdProcessosItemEntradaDBTableView1Column1", "NUMERO_PROCESSO", "Processo", 190, true},
        {"grdProcessosItemEntradaDBTableView1Column2", "DESCRICAO_TIPO_PROCESSO", "Tipo", 100, false},
        {"grdProcessosItemEntradaDBTableView1Column3", "CODIGO_INDICATIVO_SUSPENSAO", "Código Indicativo", 105, false},
        {"grdProcessosItemEntradaDBTableView1Column4", "DESCRICAO_INDICATIVO_SUSPENSAO", "Indicativo de Suspensão", 215, false},
        {"grdProcessosItemEntradaDBTableView1Column5", "DATA_DECISAO", "Data Decisão", 85, false},
        {"grdProcessosItemEntradaDBTableView1Column6", "VALOR", "Valor Retido", 110, true},
    };
    for (const Coluna& c : colunas) {
        TcxGridColumn* col = grdProcessosItemEntradaDBTableView1->CreateColumn(QString::fromLatin1(c.nome));
        col->SetFieldName(QString::fromLatin1(c.campo));
        col->SetCaption(QString::fromUtf8(c.legenda));
        col->SetWidth(c.largura);
        col->SetEditing(c.edita);
    }
    TcxGridColumn* processo = grdProcessosItemEntradaDBTableView1->Columns(0);
    processo->SetKind(ckButton);
    // The number cannot be typed: it changes through the button's search, which also sets the
    // identifier behind it.
    processo->SetReadOnly(true);
    processo->OnButtonClick = [this](TcxGridColumn*, int) { grdProcessosItemEntradaDBTableView1Column1PropertiesButtonClick(nullptr); };
    grdProcessosItemEntradaDBTableView1->Columns(5)->SetFooterSummary(skSum, QStringLiteral("R$ ,0.00"));
    grdProcessosItemEntradaDBTableView1->SetShowFooter(true);
    grdProcessosItemEntradaDBTableView1->DataController()->SetDataSource(dsItemProcesso);
    grdProcessosItemEntradaDBTableView1->DataController()->SetKeyFieldNames(QStringLiteral("ID_ITEM_ENTRADA_PROCESSO"));
    grdProcessosItemEntrada->SetView(grdProcessosItemEntradaDBTableView1);
    AlignControls();

    OnShow = [this](QObject* s) { FormShow(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
    b_add_obj_custo_empenho->OnClick = [this](QObject* s) { b_add_obj_custo_empenhoClick(s); };
    b_exc_obj_custo_empenho->OnClick = [this](QObject* s) { b_exc_obj_custo_empenhoClick(s); };
    qryItemProcesso->AfterOpen = [this](TDataSet* d) { qryItemProcessoAfterOpen(d); };
    qryItemProcesso->AfterInsert = [this](TDataSet* d) { qryItemProcessoAfterInsert(d); };
    qryItemProcesso->BeforePost = [this](TDataSet* d) { qryItemProcessoBeforePost(d); };
    qryItemProcesso->AfterPost = [this](TDataSet* d) { qryItemProcessoAfterPost(d); };
    // A deletion also waits in the cache until applied, so it shares the handler that follows a
    // post.
    qryItemProcesso->AfterDelete = [this](TDataSet* d) { qryItemProcessoAfterPost(d); };
}

void TF_Nota_Entrada_Detalhe_Item_Processos::FormShow(QObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    // Closed first so that a second showing runs the statement again with the current parameters.
    qryItemProcesso->Close();
    qryItemProcesso->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->SetValue(Variant(FSequencialItemEntrada));
    qryItemProcesso->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(Variant(FCodigoEmpresa));
    qryItemProcesso->ParamByName(QStringLiteral("TIPO"))->SetValue(Variant(FTipo));
    qryItemProcesso->Open();
}

void TF_Nota_Entrada_Detalhe_Item_Processos::qryItemProcessoAfterOpen(TDataSet* d)
{
    if (TField* f = campo(d, "NUMERO_PROCESSO")) {
        // The 0 in the mask keeps the typed points out of the field's text, which therefore holds
        // digits only.
        f->SetEditMask(QStringLiteral("9999999\\.99\\.9999\\.9\\.99\\.9999;0;_"));
        f->OnGetText = [](TField*, QString& text, bool exibicao) {
            // Only the display text is grouped; in an editor the mask adds the points itself.
            if (exibicao)
                text = nota_entrada_detalhe_item_processos_local::numeroProcessoAgrupado(text);
        };
    }
    if (TField* f = campo(d, "VALOR"))
        f->SetDisplayFormat(QStringLiteral("R$ ,0.00"));
}

// The key is set before the row is posted because the INSERT statement binds it from the row. Item
// and TIPO come from the window, as the grid has no column for them and the query would not find
// the row again without them.
void TF_Nota_Entrada_Detalhe_Item_Processos::qryItemProcessoAfterInsert(TDataSet* d)
{
    grava(d, "ID_ITEM_ENTRADA_PROCESSO", Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_ITEM_ENTRADA_PROCESSO"))));
    grava(d, "SEQUENCIAL_ITEM_ENTRADA", Variant(FSequencialItemEntrada));
    grava(d, "TIPO", Variant(FTipo));
}

void TF_Nota_Entrada_Detalhe_Item_Processos::qryItemProcessoBeforePost(TDataSet* d)
{
    // A row with a process must carry a value above zero, so 0 is refused and 0.01 passes. A row
    // with no process chosen skips this check.
    if (valor(d, "VALOR") <= Valor() && !bruto(d, "ID_REINF_PROCESSO_SUSPENSAO").IsNull()) {
        MessageDlg(QStringLiteral("O valor retido não foi informado"), mtError, {mbOK});
        // Abort leaves by exception, so the Post does not complete and the caller's next steps,
        // such as the Append of the add button or the closing in B_SairClick, are not reached.
        Abort();
    }
}

// The order matters: ApplyUpdates sends the cached changes to the database, then CommitUpdates
// clears them from the cache so that the next post does not send them again.
void TF_Nota_Entrada_Detalhe_Item_Processos::qryItemProcessoAfterPost(TDataSet*)
{
    qryItemProcesso->ApplyUpdates();
    qryItemProcesso->CommitUpdates();
}

// Sets the process of the current row and leaves the row in edit, so that the value can be entered
// before it is posted.
void TF_Nota_Entrada_Detalhe_Item_Processos::grdProcessosItemEntradaDBTableView1Column1PropertiesButtonClick(QObject*)
{
    TQuery* q = qryItemProcesso;
    const Variant r = detalhe::pesquisaGlobal5(
        QStringLiteral("SELECT /*PRG #1757*/ S.ID_REINF_PROCESSO_SUSPENSAO \"ID\", R.NUMERO_PROCESSO \"Numero Processo\", "
                       "S.CODIGO_INDICATIVO_SUSPENSAO \"Indicativo Suspensão\", DECODE(R.CODIGO_TIPO_PROCESSO, 1, 'Administrativo', 2, 'Judicial') "
                       "\"Tipo Processo\", R.INICIO_VALIDADE \"Inicio Validade\", R.FIM_VALIDADE \"Fim Validade\" FROM "
                       "KORVEL_FIS.REINF_PROCESSO_SUSPENSAO S, KORVEL_FIS.REINF_PROCESSO R WHERE R.ID_REINF_PROCESSO = S.ID_REINF_PROCESSO "
                       "ORDER BY R.NUMERO_PROCESSO"),
        1, Variant(1), Variant(2));
    if (r.IsNull()) {
        // Giving up the search cancels the pending edit. After the add button this removes the row
        // just appended; on a stored row it drops the changes not yet posted.
        if (emEdicao(q))
            q->Cancel();
        return;
    }
    // The search returns only the identifier, so the descriptive columns are read for it here. The
    // outer join keeps the process even when its indicative has no description.
    auto p = detalhe::abre({QStringLiteral("SELECT /*PRG #1757*/ R.NUMERO_PROCESSO, DECODE(R.CODIGO_TIPO_PROCESSO, 1, 'Administrativo', 2, "
                                           "'Judicial') DESCRICAO_TIPO_PROCESSO, S.CODIGO_SUSPENSAO, S.CODIGO_INDICATIVO_SUSPENSAO, "
                                           "I.DESCRICAO DESCRICAO_INDICATIVO_SUSPENSAO, S.DATA_DECISAO"),
                            QStringLiteral("  FROM KORVEL_FIS.REINF_PROCESSO_SUSPENSAO S, KORVEL_FIS.REINF_PROCESSO R, "
                                           "KORVEL_FIS.V_REINF_INDICATIVO_SUSPENSAO I"),
                            QStringLiteral(" WHERE S.ID_REINF_PROCESSO_SUSPENSAO = :ID AND R.ID_REINF_PROCESSO = S.ID_REINF_PROCESSO"),
                            QStringLiteral("   AND I.CODIGO(+) = S.CODIGO_INDICATIVO_SUSPENSAO")},
                           {{QStringLiteral("ID"), r}});
    // After the add button the row is already in insert state; on a stored row, editing must begin
    // before its fields can be set.
    if (!emEdicao(q))
        q->Edit();
    grava(q, "ID_REINF_PROCESSO_SUSPENSAO", r);
    // The joined columns are filled by hand so that the grid shows the new process without
    // reopening the query. If the lookup found nothing they are cleared, so details of the
    // previous process do not stay beside the new identifier.
    for (const char* nome : {"NUMERO_PROCESSO", "DESCRICAO_TIPO_PROCESSO", "CODIGO_SUSPENSAO", "CODIGO_INDICATIVO_SUSPENSAO",
                             "DESCRICAO_INDICATIVO_SUSPENSAO", "DATA_DECISAO"})
        if (campo(q, nome))
            grava(q, nome, p->IsEmpty() ? Variant() : bruto(p.get(), nome));
}

void TF_Nota_Entrada_Detalhe_Item_Processos::b_add_obj_custo_empenhoClick(QObject*)
{
    TQuery* q = qryItemProcesso;
    // A row still being edited is posted first and must pass the value check; if it is refused, no
    // new row is appended.
    if (emEdicao(q))
        q->Post();
    q->Append();
    grdProcessosItemEntradaDBTableView1Column1PropertiesButtonClick(nullptr);
}

void TF_Nota_Entrada_Detalhe_Item_Processos::b_exc_obj_custo_empenhoClick(QObject*)
{
    TQuery* q = qryItemProcesso;
    if (!q->Active() || q->IsEmpty())
        return;
    // Delete fires AfterDelete, which applies the removal to the database at once.
    q->Delete();
    if (grdProcessosItemEntrada->CanFocus())
        grdProcessosItemEntrada->SetFocus();
}

void TF_Nota_Entrada_Detalhe_Item_Processos::B_SairClick(QObject* Sender)
{
    // The pending row is posted before the base class closes the window, so a refused value keeps
    // the window open.
    if (qryItemProcesso->State() == dsEdit || qryItemProcesso->State() == dsInsert)
        qryItemProcesso->Post();
    TF_Single_Form5::B_SairClick(Sender);
}

// Sums VALOR over the rows of the query, including those posted since it was opened, and gives 0
// when it is closed. It walks the query itself, so the current row is lost and the cursor stays at
// the end. Rows of 100.10 and 50.05 give 150.15.
double TF_Nota_Entrada_Detalhe_Item_Processos::valorTotalDosProcessos()
{
    TQuery* q = qryItemProcesso;
    Valor total;
    if (!q->Active())
        return 0;
    for (q->First(); !q->Eof(); q->Next())
        total = total + valor(q, "VALOR");
    return total.AsFloat();
}

} // namespace korvel::invoices
