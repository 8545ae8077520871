/*
 * Lists the advance and contract titles of a supplier group that still have an open value, and
 * links the ones the clerk selects to the invoice shown in F_Nota_Entrada_Detalhe_Novo.
 * AbreAdiantamentos has to run before the form is shown, because FormShow walks the open query to
 * decide whether the purchase order column is worth showing. It also keeps its two arguments, so
 * that SpeedButton1Click can run the same list again once the links are written. That click checks
 * the whole selection, links title by title through VinculaTituloNotaEntrada, and then refreshes
 * both this list and the invoice's own title query.
 */
#include "invoices/U_Nota_Entrada_Detalhe_Titulo_Adiantamento.h"

#include "framework/bases/C_EntryGrid2.h"
#include "framework/forms/toolbar_strip.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/grids.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

TF_Nota_Entrada_Detalhe_Titulo_Adiantamento* F_Nota_Entrada_Detalhe_Titulo_Adiantamento = nullptr;

namespace {
namespace nota_entrada_detalhe_titulo_adiantamento_local {

// The supplier group of a tax number: the supplier itself, its head office and the head office's
// branches.
const char* const kGrupoFornecedor =
    "(F.CGC = :CGC_FORNECEDOR OR F.CGC_MATRIZ = (SELECT MAX(F2.CGC_MATRIZ) FROM KORVEL_MAT.FORNECEDOR F2 WHERE F2.CGC = :CGC_FORNECEDOR)"
    " OR F.CGC = (SELECT MAX(F3.CGC_MATRIZ) FROM KORVEL_MAT.FORNECEDOR F3 WHERE F3.CGC = :CGC_FORNECEDOR) OR F.CGC_MATRIZ = :CGC_FORNECEDOR)";

} // namespace nota_entrada_detalhe_titulo_adiantamento_local
} // namespace

// The two statements belong together and in this order. The update replaces whatever invoice
// number the title carried before, and the procedure then works on the title in its new state.
void VinculaTituloNotaEntrada(const Variant& SequencialNotaEntrada, const Variant& SequencialTituloPagar)
{
    consulta({QStringLiteral("UPDATE /*PRG #1754*/ KORVEL_FIN.TITULO_PAGAR SET SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA "
                             "WHERE SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR")},
             {{QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"), SequencialNotaEntrada}, {QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), SequencialTituloPagar}})
        ->ExecSQL();
    // The call passes nothing but the title's key, so the invoice number has to be on the title's
    // row before it runs.
    consulta({QStringLiteral("BEGIN KORVEL_MAT.TRG_TITULO_PAGAR_VENCIMENTOS(:SEQUENCIAL_TITULO_PAGAR); END;")},
             {{QStringLiteral("SEQUENCIAL_TITULO_PAGAR"), SequencialTituloPagar}})
        ->ExecSQL();
}

TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::TF_Nota_Entrada_Detalhe_Titulo_Adiantamento(QWidget* owner) : TF_Single_Form(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Titulo_Adiantamento"));
    SetCaption(QStringLiteral("Titulo Adiantamento"));
    SetClientSize(1000, 380);
    SpeedButton1 = framework::AddToolbarButton(ToolBar1, QStringLiteral("SpeedButton1"), QStringLiteral("Adiciona no Vencimento"),
                                               QStringLiteral("Adiciona no Vencimento"), framework::ToolbarGlyph::Ok);
    SpeedButton1->SetWidth(160);
    ToolBar1->Arrange();

    Q_Titulo_Adiantamento = new TQuery(this);
    Q_Titulo_Adiantamento->setObjectName(QStringLiteral("Q_Titulo_Adiantamento"));
    Q_Titulo_Adiantamento->SetDatabaseName(QStringLiteral("Data_Base"));
    // The outer select exists so that the sums of the inner one can be used by name, here and in
    // the closing filter. A title of 1000.00 with 300.00 used and 200.00 compensated has 500.00
    // open. OC is built as year/number only when both parts are filled and not zero; otherwise the
    // CASE has no branch and gives null, which FormShow counts as no order.
    Q_Titulo_Adiantamento->SQL().Add(QStringLiteral(
        "SELECT /*PRG #1754*/ X.*, X.VALOR - (X.VALOR_USADO + X.VALOR_COMPENSADO) VALOR_ABERTO, CASE WHEN NVL(X.ANO_ORDEM_COMPRA, 0) <> 0 AND NVL(X.NUMERO_ORDEM_COMPRA, 0) <> 0"
        " THEN X.ANO_ORDEM_COMPRA || '/' || X.NUMERO_ORDEM_COMPRA END OC FROM ("));
    // Each sum is wrapped in NVL because a title without links or refunds sums to null, and a null
    // in the subtraction would make the open value null and drop the title from the list. What was
    // refunded counts as used along with what invoices paid. The MAX in the purchase order
    // subqueries keeps each of them to a single row when a title has several advances.
    Q_Titulo_Adiantamento->SQL().Add(QStringLiteral(
        "SELECT T.CODIGO_EMPRESA, T.SEQUENCIAL_TITULO_PAGAR, T.DATA_EMISSAO, T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR,"
        " NVL((SELECT SUM(VN.VALOR_PAGO) FROM KORVEL_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0)"
        "   + NVL((SELECT SUM(KORVEL_FIN.PKG_ADIANTAMENTO_FORNECEDOR.VALOR_RESSARCIMENTO(AF.ID_ADIANTAMENTO_FORNECEDOR)) FROM KORVEL_FIN.ADIANTAMENTO_FORNECEDOR AF"
        "           WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR), 0) VALOR_USADO,"
        " NVL(KORVEL_FIN.PKG_TITULO_PAGAR.VALORCOMPENSACAOADIANTAMENTO(T.SEQUENCIAL_TITULO_PAGAR), 0) VALOR_COMPENSADO,"
        " T.SEQUENCIAL_NOTA_ENTRADA,"
        " (SELECT NVL(SUM(KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(AR.SEQUENCIAL_TITULO_RECEBER)), 0) FROM KORVEL_FIN.ADIANTAMENTO_FORNECEDOR AF,"
        "    KORVEL_FIN.ADIANTAMENTO_RESARCIMENTO AR WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"
        "    AND AR.ID_ADIANTAMENTO_FORNECEDOR = AF.ID_ADIANTAMENTO_FORNECEDOR) RESSARCIMENTO_ABERTO,"
        " T.DATA_BAIXA, DECODE(T.ORIGEM, 'M', 'Materiais', 'T', 'Contratos', 'A', 'Adiantamento', 'D', 'Diversos', 'P', 'Previsões', '') DESCRICAO_ORIGEM,"
        " T.ORIGEM, T.CODIGO_FORNECEDOR, F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR,"
        " (SELECT MAX(AF.ANO_ORDEM_COMPRA) FROM KORVEL_FIN.ADIANTAMENTO_FORNECEDOR AF WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) ANO_ORDEM_COMPRA,"
        " (SELECT MAX(AF.NUMERO_ORDEM_COMPRA) FROM KORVEL_FIN.ADIANTAMENTO_FORNECEDOR AF WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR) NUMERO_ORDEM_COMPRA"
        "  FROM KORVEL_FIN.TITULO_PAGAR T, KORVEL_MAT.FORNECEDOR F"
        " WHERE T.ORIGEM IN ('A', 'T') AND F.CODIGO_FORNECEDOR = T.CODIGO_FORNECEDOR AND ") + QString::fromLatin1(nota_entrada_detalhe_titulo_adiantamento_local::kGrupoFornecedor));
    // The company condition covers the whole family of the invoice's company: itself, its
    // branches, the branches under the same parent, and the parent. With parent 1 and branches 2
    // and 3, an invoice of company 2 finds titles of 2 and 3 through the third branch and of 1
    // through the fourth, while one of company 1 finds 2 and 3 through the second. The outer
    // filter then keeps titles with something left to use.
    Q_Titulo_Adiantamento->SQL().Add(QStringLiteral(
        "   AND (T.CODIGO_EMPRESA = :CODIGO_EMPRESA"
        "        OR T.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA_FILIAL FROM KORVEL_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA = :CODIGO_EMPRESA)"
        "        OR T.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA_FILIAL FROM KORVEL_FIS.FILIAL FI WHERE FI.CODIGO_EMPRESA IN"
        "                                 (SELECT FP.CODIGO_EMPRESA FROM KORVEL_FIS.FILIAL FP WHERE FP.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))"
        "        OR T.CODIGO_EMPRESA IN (SELECT FP.CODIGO_EMPRESA FROM KORVEL_FIS.FILIAL FP WHERE FP.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))"
        ") X WHERE X.VALOR - (X.VALOR_USADO + X.VALOR_COMPENSADO) > 0"
        "   AND (X.VALOR > X.VALOR_USADO"
        "        OR (NOT EXISTS (SELECT 1 FROM KORVEL_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_TITULO_PAGAR = X.SEQUENCIAL_TITULO_PAGAR)"
        "            AND X.SEQUENCIAL_NOTA_ENTRADA IS NULL))"
        " ORDER BY X.ANO_ORDEM_COMPRA, X.NUMERO_ORDEM_COMPRA, X.DATA_VENCIMENTO"));
    // Hooked to the query rather than called once, so that the reopening after a link formats the
    // fields as well.
    Q_Titulo_Adiantamento->AfterOpen = [this](TDataSet* d) { Q_Titulo_AdiantamentoAfterOpen(d); };
    DS_Titulo_Adiantamento = new TDataSource(this);
    DS_Titulo_Adiantamento->setObjectName(QStringLiteral("DS_Titulo_Adiantamento"));
    DS_Titulo_Adiantamento->SetDataSet(Q_Titulo_Adiantamento);

    DBGrid1 = new TDBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetReadOnly(true);
    // SpeedButton1Click links every selected row, so several advances can go to one invoice in a
    // single click.
    DBGrid1->SetMultiSelect(true);
    struct C {
        const char* campo;
        const char* titulo;
        int largura;
    };
    // The titles hold accented letters and are read as UTF-8, while the field names are plain
    // ASCII.
    for (const C& c : {C{"CODIGO_EMPRESA", "Empresa", 60}, C{"DATA_EMISSAO", "Data Emissão", 90}, C{"NUMERO_TITULO", "Número Título", 110},
                       C{"OC", "Ordem Compra", 90}, C{"DESCRICAO_ORIGEM", "Origem", 90}, C{"DATA_VENCIMENTO", "Vencimento", 90},
                       C{"VALOR", "Valor Título", 100}, C{"VALOR_ABERTO", "Valor Aberto", 100}, C{"RESSARCIMENTO_ABERTO", "Ressarcimento em Aberto", 150},
                       C{"DATA_BAIXA", "Data Liquidação", 100}, C{"CODIGO_FORNECEDOR", "Fornecedor", 80},
                       C{"RAZAO_SOCIAL_FORNECEDOR", "Razão Social", 220}})
        DBGrid1->AddColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), c.largura);
    DBGrid1->SetDataSource(DS_Titulo_Adiantamento);
    DBGrid1->OnTitleClick = [this](TColumn* c) { DBGrid1TitleClick(c); };
    SpeedButton1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    AlignControls();
}

// The query is closed first so that the new parameter values take effect on the open. Both
// arguments are kept for the refresh in SpeedButton1Click, which has no other source for them.
void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::AbreAdiantamentos(const QString& CgcFornecedor, const Variant& CodigoEmpresa)
{
    cgc_ = CgcFornecedor;
    empresa_ = CodigoEmpresa;
    Q_Titulo_Adiantamento->Close();
    Q_Titulo_Adiantamento->ParamByName(QStringLiteral("CGC_FORNECEDOR"))->SetAsString(CgcFornecedor);
    Q_Titulo_Adiantamento->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(CodigoEmpresa);
    Q_Titulo_Adiantamento->Open();
}

// Expects the query to be open already. The purchase order column is shown when at least one
// listed title has an order, and hidden when none has.
void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::FormShow(QObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    bool comOrdem = false;
    for (Q_Titulo_Adiantamento->First(); !Q_Titulo_Adiantamento->Eof(); Q_Titulo_Adiantamento->Next())
        comOrdem = comOrdem || !Q_Titulo_Adiantamento->FieldByName(QStringLiteral("OC"))->AsString().trimmed().isEmpty();
    // The walk leaves the cursor past the last row, so it goes back to the first before the clerk
    // sees the grid.
    Q_Titulo_Adiantamento->First();
    // Visibility is set in both directions, since a form shown again for another supplier may need
    // the column it hid before.
    for (int i = 0; i < DBGrid1->ColumnCount(); ++i)
        if (DBGrid1->Columns(i)->FieldName() == QLatin1String("OC"))
            DBGrid1->Columns(i)->SetVisible(comOrdem);
}

void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::Q_Titulo_AdiantamentoAfterOpen(TDataSet* DataSet)
{
    for (const char* n : {"VALOR", "VALOR_ABERTO", "RESSARCIMENTO_ABERTO"})
        DataSet->FieldByName(QString::fromLatin1(n))->SetDisplayFormat(QStringLiteral(",0.00"));
}

void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::DBGrid1TitleClick(TColumn* Column)
{
    TDBGrid* grade = DBGrid1;
    framework::OrdenaGridPorColuna(grade, Column);
}

// Works in three steps: refuse an empty selection, check the titles and collect their keys, then
// link and refresh. Abort leaves the handler by exception, so nothing after a refusal runs.
void TF_Nota_Entrada_Detalhe_Titulo_Adiantamento::SpeedButton1Click(QObject*)
{
    // 1.
    const QList<int> linhas = DBGrid1->SelectedRows();
    if (linhas.isEmpty()) {
        MessageDlg(QStringLiteral("ATENÇÃO: É necessário selecionar o(s) Titulo(s) !"), mtError, {mbOK});
        if (DBGrid1->CanFocus())
            DBGrid1->SetFocus();
        Abort();
    }
    // 2. Every chosen advance must be settled before any of them is linked, so that a refusal
    // leaves the invoice as it was.
    QList<Variant> titulos;
    for (int i = 0; i < linhas.size(); ++i) {
        // Moves the query to the i-th selected row, which is why the fields below can be read
        // straight from Q_Titulo_Adiantamento.
        DBGrid1->GotoSelectedRow(i);
        // An empty settlement date means the advance has not been paid yet. The message names the
        // first such title, and the later ones are not looked at.
        if (Q_Titulo_Adiantamento->FieldByName(QStringLiteral("DATA_BAIXA"))->IsNull()) {
            MessageDlg(QStringLiteral("O adiantamento não está liquidado! Efetue a liquidação deste título (")
                           + Q_Titulo_Adiantamento->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString()
                           + QStringLiteral(") para poder inclui-lo nos Vencimentos desta Nota!"),
                       mtError, {mbOK});
            Abort();
        }
        // Keys are gathered instead of linking here, because the rows after this one have not been
        // checked yet.
        titulos << Q_Titulo_Adiantamento->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
    }
    const Variant nota = F_Nota_Entrada_Detalhe_Novo->MainTable->FieldByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->Value();
    for (const Variant& t : titulos)
        VinculaTituloNotaEntrada(nota, t);
    // 3.
    AbreAdiantamentos(cgc_, empresa_);
    // The invoice form keeps its own query of linked titles, which would go on showing the old set
    // until it is opened again with the invoice's key.
    TQuery* titulosNota = F_Nota_Entrada_Detalhe_Novo->Q_Titulo_Pagar;
    titulosNota->Close();
    titulosNota->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(nota);
    titulosNota->Open();
}

} // namespace korvel::invoices
