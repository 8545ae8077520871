// The payable titles of an invoice on its financial tab: the list of the titles generated for it
// and of the advance and contract titles linked to it, their change through the payables forms,
// their deletion or unlinking, the buttons' rules and the check that they add up to the invoice;
// and the list of the receivables that compensate it.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Novo.h"

#include "framework/core/U_Rotinas_BD.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

#include <QLocale>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

namespace {
namespace nota_entrada_detalhe_novo_titulos_pagar_local {

// Serves both as the field name read from MainTable and as the parameter name in the SQL below, so
// the two have to keep the same spelling.
const QString kChave = QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");

namespace txt {
const QString SemDireitoAlterar = QStringLiteral("Usuário não possui direitos para alterar este vencimento !");
const QString SemDireitoExcluir = QStringLiteral("Usuário não possui direitos para excluir este vencimento !");
const QString Desvincular = QStringLiteral("Deseja DESVINCULAR o título de adiantamento da Nota?");
// %1 takes the generated titles' numbers in parentheses and %2 the clause about linked titles.
// Either may be an empty string, which is why no space stands before the markers: each filled-in
// text brings its own.
const QString ExcluiParcelas = QStringLiteral(
    "As parcelas desta nota são geradas automaticamente pela regra do transportador: todos os títulos gerados "
    "para a nota serão excluídos%1%2.\r\rDeseja continuar?");
} // namespace txt

// The columns every branch of the title list reads from the view.
const char* const kColunasTitulo =
    "T.SEQUENCIAL_TITULO_PAGAR, T.SEQUENCIAL_NOTA_ENTRADA, T.NUMERO_TITULO, T.NUMERO_TITULO_BANCO, T.DATA_EMISSAO,"
    " T.DATA_VENCIMENTO_ORIGINAL, T.DATA_VENCIMENTO, T.DATA_DESCONTO, T.CIFRA, T.MORA_DIARIA, T.MULTA, T.VALOR, T.VALOR_PAGO,"
    " T.DESPESAS, T.ABATIMENTO, T.DESCONTO, T.ORIGEM, T.CODIGO_EMPRESA, T.CODIGO_FORNECEDOR, T.CODIGO_EMPENHO,"
    " T.CODIGO_OBJETO_CUSTO, T.CODIGO_INDICE, T.SEQUENCIAL_ESPECIE_TITULO, T.SEQUENCIAL_TRIBUTACAO_ENTRADA,"
    " T.SITUACAO_APROVACAO, T.DATA_BAIXA";

// Formats an amount the Brazilian way with two decimals, so 1234.5 becomes "1.234,50".
// Verifica_Vencimento compares these texts as well as showing them, so the rounding done here also
// decides whether two totals count as equal.
QString formata(double v)
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br.toString(v, 'f', 2);
}

} // namespace nota_entrada_detalhe_novo_titulos_pagar_local
} // namespace

// Sets the list's query, the three statements that write its rows back and the block that removes
// all titles of an invoice at once. It only fills in text; nothing is opened or executed here.
void TF_Nota_Entrada_Detalhe_Novo::configuraSqlTitulosPagar()
{
    // The invoice's own titles (no link row) with their value, and the linked ones with the part
    // this invoice uses; each branch totals itself.
    Q_Titulo_Pagar->SQL().Clear();
    // VALOR_TOTAL is a window sum, repeated on each row of its own branch. Own titles of 100 and
    // 200 both carry 300, and a linked part of 50 carries 50 on its row, not 350.
    Q_Titulo_Pagar->SQL().Add(QStringLiteral("SELECT /*PRG #1754*/ ") + QString::fromLatin1(nota_entrada_detalhe_novo_titulos_pagar_local::kColunasTitulo)
                              + QStringLiteral(", T.VALOR VALOR_TITULO, SUM(T.VALOR) OVER () VALOR_TOTAL"));
    // The NOT EXISTS looks for a link row to any invoice, not just this one. UNION ALL removes no
    // duplicates, so without that test a title that has both the invoice key and a link row would
    // be listed twice.
    for (const char* l : {"  FROM KORVEL_FIN.V_TITULO_PAGAR T",
                          " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
                          "   AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)",
                          "UNION ALL"})
        Q_Titulo_Pagar->SQL().Add(QString::fromLatin1(l));
    // For a linked title VALOR stays the title's full value and VALOR_TITULO is the part taken
    // from the link row: a title of 1,000 linked for 300 shows 300. Both branches must keep the
    // same columns in the same order for the union to work.
    Q_Titulo_Pagar->SQL().Add(QStringLiteral("SELECT ") + QString::fromLatin1(nota_entrada_detalhe_novo_titulos_pagar_local::kColunasTitulo)
                              + QStringLiteral(", VN.VALOR_PAGO VALOR_TITULO, SUM(VN.VALOR_PAGO) OVER () VALOR_TOTAL"));
    // A union is sorted by column position here, and the seventh column of kColunasTitulo is
    // DATA_VENCIMENTO. Inserting or moving a column before it changes the sort without any error.
    for (const char* l : {"  FROM KORVEL_FIN.V_TITULO_PAGAR T, KORVEL_MAT.VENCIMENTOS_NOTA VN",
                          " WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
                          "   AND T.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR",
                          " ORDER BY 7"})
        Q_Titulo_Pagar->SQL().Add(QString::fromLatin1(l));
    // Empty amounts are stored as 0 through NVL, while dates and codes may stay null. ORIGEM is
    // written as the constant 'M', not from the row, and VALOR_PAGO is left out, so an edit of the
    // list does not touch what has been paid.
    const QString campos = QStringLiteral(
        "CODIGO_EMPENHO = :CODIGO_EMPENHO, CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR, DATA_EMISSAO = :DATA_EMISSAO, "
        "DATA_VENCIMENTO_ORIGINAL = :DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO = :DATA_VENCIMENTO, VALOR = NVL(:VALOR, 0), "
        "NUMERO_TITULO = :NUMERO_TITULO, MULTA = NVL(:MULTA, 0), MORA_DIARIA = NVL(:MORA_DIARIA, 0), DESCONTO = NVL(:DESCONTO, 0), "
        "ABATIMENTO = NVL(:ABATIMENTO, 0), DESPESAS = NVL(:DESPESAS, 0), DATA_DESCONTO = :DATA_DESCONTO, "
        "SEQUENCIAL_ESPECIE_TITULO = :SEQUENCIAL_ESPECIE_TITULO, ORIGEM = 'M', CODIGO_EMPRESA = :CODIGO_EMPRESA, "
        "CODIGO_INDICE = :CODIGO_INDICE, NUMERO_TITULO_BANCO = :NUMERO_TITULO_BANCO, CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO");
    // The OLD_ prefix binds the value the key had when the row was read, so the statement finds
    // the right record even if the field was changed in the edit buffer.
    Upd_Titulo_Pagar->ModifySQL().SetText(QStringLiteral("UPDATE /*PRG #1754*/ KORVEL_FIN.TITULO_PAGAR SET ") + campos
                                          + QStringLiteral(" WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR"));
    // The key is not generated here: Q_Titulo_PagarAfterInsert has already put a sequence value in
    // the row. VALOR_PAGO starts at 0, since a new title has no payment yet.
    Upd_Titulo_Pagar->InsertSQL().SetText(QStringLiteral(
        "INSERT /*PRG #1754*/ INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, SEQUENCIAL_NOTA_ENTRADA, VALOR_PAGO, CODIGO_EMPENHO, "
        "CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL, DATA_VENCIMENTO, VALOR, NUMERO_TITULO, MULTA, MORA_DIARIA, DESCONTO, "
        "ABATIMENTO, DESPESAS, DATA_DESCONTO, SEQUENCIAL_ESPECIE_TITULO, ORIGEM, CODIGO_EMPRESA, CODIGO_INDICE, NUMERO_TITULO_BANCO, "
        "CODIGO_OBJETO_CUSTO) VALUES (:SEQUENCIAL_TITULO_PAGAR, :SEQUENCIAL_NOTA_ENTRADA, 0, :CODIGO_EMPENHO, :CODIGO_FORNECEDOR, "
        ":DATA_EMISSAO, :DATA_VENCIMENTO_ORIGINAL, :DATA_VENCIMENTO, NVL(:VALOR, 0), :NUMERO_TITULO, NVL(:MULTA, 0), NVL(:MORA_DIARIA, 0), "
        "NVL(:DESCONTO, 0), NVL(:ABATIMENTO, 0), NVL(:DESPESAS, 0), :DATA_DESCONTO, :SEQUENCIAL_ESPECIE_TITULO, 'M', :CODIGO_EMPRESA, "
        ":CODIGO_INDICE, :NUMERO_TITULO_BANCO, :CODIGO_OBJETO_CUSTO)"));
    Upd_Titulo_Pagar->DeleteSQL().SetText(
        QStringLiteral("DELETE /*PRG #1754*/ FROM KORVEL_FIN.TITULO_PAGAR WHERE SEQUENCIAL_TITULO_PAGAR = :OLD_SEQUENCIAL_TITULO_PAGAR"));

    // Every title of the invoice goes: advance and contract titles are unlinked, the others deleted.
    Q_ExcluirTitulos->SQL().Clear();
    // The order matters: the first two statements find linked titles through VENCIMENTOS_NOTA, so
    // its rows can go only at the end. NVL on ORIGEM is needed because a null compared with NOT IN
    // is neither true nor false, and a title without origin would otherwise be left behind.
    for (const char* l : {
             "BEGIN /*PRG #1754*/",
             "  UPDATE KORVEL_FIN.TITULO_PAGAR T SET T.SEQUENCIAL_NOTA_ENTRADA = NULL",
             "   WHERE T.ORIGEM IN ('A', 'T')",
             "     AND (T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
             "          OR EXISTS (SELECT 1 FROM KORVEL_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
             "                        AND VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR));",
             "  DELETE FROM KORVEL_FIN.TITULO_PAGAR T",
             "   WHERE NVL(T.ORIGEM, 'M') NOT IN ('A', 'T')",
             "     AND (T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
             "          OR EXISTS (SELECT 1 FROM KORVEL_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
             "                        AND VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR));",
             "  DELETE FROM KORVEL_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA;",
             "END;"})
        Q_ExcluirTitulos->SQL().Add(QString::fromLatin1(l));
}

// What the generation of titles reads and writes.
void TF_Nota_Entrada_Detalhe_Novo::configuraSqlGeracaoTitulos()
{
    // One row per instalment rule of the supplier's carrier, with the flag that says whether
    // the generation creates them.
    Q_VerificaTransportadora->SQL().Clear();
    // The left joins keep a row for an invoice whose supplier has no carrier or no instalments;
    // the flag is then 0 or the instalment columns are null. The category is an inner join, so an
    // invoice without one returns no row. The flag needs all three conditions: a freight category,
    // a carrier with a rule and the general setting switched on.
    for (const char* l : {
             "SELECT /*PRG #1754*/ CASE WHEN NVL(C.FRETE, 0) = 1 AND NVL(TR.ID_TRANSP_PARAMETROS_REGRAS, 0) > 0",
             "                           AND NVL((SELECT MAX(K.UTILIZA_FECHAMENTO_FIN_FRETE) FROM KORVEL.CONFIG_KORVEL K), 0) = 1",
             "            THEN 1 ELSE 0 END GERA_TITULO_FRETE_AUTO,",
             "       P.NUMERO, P.PERCENTUAL, P.DIAS_VENCIMENTO,",
             "       (SELECT MAX(P2.NUMERO) FROM KORVEL_VEN.TRANSP_PARAMETROS_PARCELAS P2",
             "         WHERE P2.ID_TRANSP_PARAMETROS_REGRAS = TR.ID_TRANSP_PARAMETROS_REGRAS) ULTIMA_PARCELA,",
             "       NVL(TR.CRITERIO_APROVACAO_PARCELAS, 'T') CRITERIO_APROVACAO_PARCELAS",
             "  FROM KORVEL_MAT.NOTA_ENTRADA N",
             "  JOIN KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA",
             "  LEFT JOIN KORVEL_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR",
             "  LEFT JOIN KORVEL_VEN.TRANSPORTADORA TR ON TR.ID_ENTIDADE = F.ID_ENTIDADE",
             "  LEFT JOIN KORVEL_VEN.TRANSP_PARAMETROS_PARCELAS P ON P.ID_TRANSP_PARAMETROS_REGRAS = TR.ID_TRANSP_PARAMETROS_REGRAS",
             " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
             " ORDER BY P.NUMERO"})
        Q_VerificaTransportadora->SQL().Add(QString::fromLatin1(l));

    // Supplies the commitment recorded on the supplier, which Q_Titulo_PagarAfterInsert uses when
    // the invoice has no delivered purchase order.
    Q_Empenho->SQL().SetText(
        QStringLiteral("SELECT /*PRG #1754*/ CODIGO_EMPENHO FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"));

    // The commercial-agreement flag of the sales parameters, read with the others.
    Q_Parametros->SQL().SetText(Q_Parametros->SQL().Text().replace(
        QStringLiteral("F.UTILIZA_COMPENSACAO_FINANCEIRA"), QStringLiteral("F.UTILIZA_COMPENSACAO_FINANCEIRA, P.GERA_DESC_TIT_ACORDO_COMERCIAL")));

    // A carrier instalment: one title of the invoice, written as the finance schema expects it.
    Q_GeraTituloPagar->SQL().Clear();
    // DATA_VENCIMENTO is bound to both the original and the current due date, so a new instalment
    // starts with the two equal. The nine zeros fill MULTA to JUROS_MORA by position; a column
    // added to the list needs its value at the same place. The block has no COMMIT, so the
    // caller's transaction decides.
    for (const char* l : {
             "BEGIN /*PRG #1754*/",
             "  INSERT INTO KORVEL_FIN.TITULO_PAGAR (SEQUENCIAL_TITULO_PAGAR, CODIGO_FORNECEDOR, DATA_EMISSAO, DATA_VENCIMENTO_ORIGINAL,",
             "         DATA_VENCIMENTO, VALOR, NUMERO_TITULO, NUMERO_TITULO_BANCO, SEQUENCIAL_ESPECIE_TITULO, ORIGEM, CODIGO_EMPRESA,",
             "         CODIGO_EMPRESA_LOCAL, CODIGO_INDICE, SEQUENCIAL_NOTA_ENTRADA, MULTA, MORA_DIARIA, DESCONTO, VALOR_PAGO, ABATIMENTO,",
             "         DESPESAS, DESCONTO_DIARIO, JUROS_MULTA, JUROS_MORA, MODALIDADE_PAGAMENTO)",
             "  VALUES (:SEQUENCIAL_TITULO_PAGAR, :CODIGO_FORNECEDOR, :DATA_EMISSAO, :DATA_VENCIMENTO, :DATA_VENCIMENTO, :VALOR,",
             "         :NUMERO_TITULO, '.', :SEQUENCIAL_ESPECIE_TITULO, 'M', :CODIGO_EMPRESA, :CODIGO_EMPRESA_LOCAL, :CODIGO_INDICE,",
             "         :SEQUENCIAL_NOTA_ENTRADA, 0, 0, 0, 0, 0, 0, 0, 0, 0, '00');",
             "END;"})
        Q_GeraTituloPagar->SQL().Add(QString::fromLatin1(l));

    // The parameter list is built by hand, and cleared first so that a repeated setup does not
    // leave duplicates. The names and directions have to match the stored procedure's own; the
    // last one brings the resulting text back.
    SP_ComplementoTitulo->Params().Clear();
    SP_ComplementoTitulo->Params().CreateParam(ftFloat, QStringLiteral("P_SEQUENCIAL_NOTA_ENTRADA"), ptInput);
    SP_ComplementoTitulo->Params().CreateParam(ftString, QStringLiteral("P_COMPLEMENTO_TITULO"), ptInput);
    SP_ComplementoTitulo->Params().CreateParam(ftString, QStringLiteral("P_NUMERO_COMPLEMENTO"), ptInput);
    SP_ComplementoTitulo->Params().CreateParam(ftString, QStringLiteral("P_COMPLEMENTO_TITULO_NUMERO"), ptOutput);
}

// Sets the query behind the compensation list and attaches its formatting. The invoice key is used
// in two places of the text, in the outer filter and in the sum of receipts, and both have to
// refer to the same invoice.
void TF_Nota_Entrada_Detalhe_Novo::configuraSqlCompensacao()
{
    // The receivables that compensate the invoice, with what their settlement compensated.
    Q_Titulo_Compensacao->SQL().Clear();
    // The joins can reach one receipt by several paths, for instance two compensation rows of the
    // same receivable. DISTINCT on the receipt key keeps a receipt of 200 at 200 instead of 400.
    // NVL turns the sum into 0 when nothing was settled, and the IN filter lists a receivable once
    // however many compensation rows name it.
    for (const char* l : {
             "SELECT /*PRG #1754*/ R.SEQUENCIAL_TITULO_RECEBER, R.NUMERO_TITULO, R.DATA_EMISSAO, R.DATA_VENCIMENTO, R.VALOR,",
             "       R.MORA_DIARIA, R.MULTA, I.CIFRA, KORVEL_FIN.PKG_TITULO_RECEBER.VALOR_ABERTO(R.SEQUENCIAL_TITULO_RECEBER) VALOR_ABERTO,",
             // Each receipt once: the liquidation that settled the receivable against the
             // compensation row's payable, and only the receipts that liquidation effected.
             "       (SELECT NVL(SUM(X.VALOR_LIQUIDO), 0)",
             "          FROM (SELECT DISTINCT RF.SEQUENCIAL_RECEBIMENTO_FATURA, RF.SEQUENCIAL_TITULO_RECEBER, RF.VALOR_LIQUIDO",
             "                  FROM KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO C2, KORVEL_FIN.TRANSACAO_TITULO_RECEBER TTR,",
             "                       KORVEL_FIN.TRANSACAO_RECEBER_PAGAR TRP, KORVEL_FIN.TRANSACAO_BAIXAS_EFETUADAS TBE,",
             "                       KORVEL_FIN.RECEBIMENTO_FATURA RF",
             "                 WHERE C2.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
             "                   AND TTR.SEQUENCIAL_TITULO_RECEBER = C2.SEQUENCIAL_TITULO_RECEBER",
             "                   AND TRP.ID_TRANSACAO_LIQUIDACAO = TTR.ID_TRANSACAO_LIQUIDACAO",
             "                   AND TRP.SEQUENCIAL_TITULO_PAGAR = C2.SEQUENCIAL_TITULO_PAGAR",
             "                   AND TBE.ID_TRANSACAO_LIQUIDACAO = TTR.ID_TRANSACAO_LIQUIDACAO",
             "                   AND TBE.SEQUENCIAL_RECEBIMENTO_FATURA = TRP.SEQUENCIAL_RECEBIMENTO_FATURA",
             "                   AND RF.SEQUENCIAL_RECEBIMENTO_FATURA = TBE.SEQUENCIAL_RECEBIMENTO_FATURA",
             "                   AND RF.SEQUENCIAL_TITULO_RECEBER = C2.SEQUENCIAL_TITULO_RECEBER) X",
             "         WHERE X.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER) VALOR_COMPENSADO",
             "  FROM KORVEL_FIN.TITULO_RECEBER R LEFT JOIN KORVEL_FIN.INDICE I ON I.CODIGO_INDICE = R.CODIGO_INDICE",
             " WHERE R.SEQUENCIAL_TITULO_RECEBER IN (SELECT C.SEQUENCIAL_TITULO_RECEBER FROM KORVEL_MAT.NOTA_ENTRADA_COMPENSACAO C",
             "                                        WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)",
             " ORDER BY R.DATA_VENCIMENTO"})
        Q_Titulo_Compensacao->SQL().Add(QString::fromLatin1(l));
    // The three write statements are emptied, as this list is for reading: VALOR_ABERTO and
    // VALOR_COMPENSADO are computed by the query and have no column to be written to.
    for (TUpdateSQL* u : {Up_Titulo_Compensacao}) {
        u->InsertSQL().Clear();
        u->ModifySQL().Clear();
        u->DeleteSQL().Clear();
    }
    Q_Titulo_Compensacao->AfterOpen = [this](TDataSet* d) { Q_Titulo_CompensacaoAfterOpen(d); };
}

// Prepares the financial tab: first the SQL, then the grid columns, then the events. The SQL comes
// first so that the columns name fields the queries return and the handlers are in place before a
// list is opened with this text. The handlers capture this form, so they must not be called after
// it is destroyed.
void TF_Nota_Entrada_Detalhe_Novo::configuraTitulosPagar()
{
    configuraSqlTitulosPagar();
    configuraSqlGeracaoTitulos();
    configuraSqlCompensacao();

    // The grids, as the clerk reads them.
    struct C {
        const char* campo;
        const char* titulo;
        // Width given to the grid column as it is, with no scaling done here.
        int largura;
        // When true the column gets a total in the grid's footer; it makes sense only for amounts.
        bool soma;
    };
    // Lays the wanted columns over whatever the view already has. Existing columns are taken over
    // by position, lacking ones are created and surplus ones hidden. With six wanted and eight
    // present, 0 to 5 are rewritten and 6 and 7 hidden; with four present, two are created.
    auto colunas = [](TcxGridDBTableView* v, std::initializer_list<C> lista) {
        int i = 0;
        for (const C& c : lista) {
            TcxGridColumn* col = i < v->ColumnCount() ? v->Columns(i) : v->CreateColumn(v->objectName() + QString::fromLatin1(c.campo));
            col->SetFieldName(QString::fromLatin1(c.campo));
            // Captions hold accented letters and are decoded as UTF-8, while the field names are
            // plain ASCII, for which Latin-1 gives the same result.
            col->SetCaption(QString::fromUtf8(c.titulo));
            col->SetWidth(c.largura);
            if (c.soma)
                col->SetFooterSummary(skSum, QStringLiteral(",0.00"));
            ++i;
        }
        // Continues from the index the loop above stopped at, so only columns beyond the list are
        // hidden. They are not destroyed, which leaves pointers held elsewhere valid.
        for (; i < v->ColumnCount(); ++i)
            v->Columns(i)->SetVisible(false);
        v->SetShowFooter(true);
    };
    // The footer adds VALOR_TITULO rather than VALOR, so a linked title counts with the part this
    // invoice uses. Unlike VALOR_TOTAL, this sum runs over both branches of the list.
    colunas(view_Titulo_Pagar, {{"DATA_VENCIMENTO", "Vencimento", 100, false}, {"NUMERO_TITULO", "Título", 140, false},
                                {"CIFRA", "Moeda", 60, false}, {"MORA_DIARIA", "Mora Diária", 100, false},
                                {"MULTA", "Multa", 100, false}, {"VALOR_TITULO", "Valor", 120, true}});
    colunas(view_Titulo_Compensacao, {{"DATA_VENCIMENTO", "Vencimento", 90, false}, {"SEQUENCIAL_TITULO_RECEBER", "Chave", 80, false},
                                      {"NUMERO_TITULO", "Título", 110, false}, {"VALOR_ABERTO", "Valor Aberto", 100, true},
                                      {"VALOR", "Valor", 100, true}, {"MORA_DIARIA", "Mora Diária", 90, false},
                                      {"MULTA", "Multa", 90, false}, {"CIFRA", "Moeda", 60, false},
                                      {"VALOR_COMPENSADO", "Valor Compensado", 120, true}});

    // AfterScroll is what keeps the buttons in step with the current row, and BeforePost is the
    // last point where a row can still be corrected before the update statements run.
    Q_Titulo_Pagar->AfterOpen = [this](TDataSet* d) { Q_Titulo_PagarAfterOpen(d); };
    Q_Titulo_Pagar->AfterInsert = [this](TDataSet* d) { Q_Titulo_PagarAfterInsert(d); };
    Q_Titulo_Pagar->BeforePost = [this](TDataSet* d) { Q_Titulo_PagarBeforePost(d); };
    Q_Titulo_Pagar->AfterScroll = [this](TDataSet* d) { Q_Titulo_PagarAfterScroll(d); };

    b_add_vencimento->SetHint(QStringLiteral("Adiciona um novo registro"));
    b_modifica_vencimento->SetHint(QStringLiteral("Edita o registro corrente"));
    b_exclui_vencimento->SetHint(QStringLiteral("Exclui o registro corrente"));
    b_add_vencimento->OnClick = [this](QObject* s) { b_add_vencimentoClick(s); };
    b_modifica_vencimento->OnClick = [this](QObject* s) { b_modifica_vencimentoClick(s); };
    b_exclui_vencimento->OnClick = [this](QObject* s) { b_exclui_vencimentoClick(s); };
    // The menu items go through the buttons instead of calling the handlers, so there is one path
    // for each action and a disabled button blocks its menu item too, even if the item itself is
    // still enabled.
    AdicionaTitulo1->OnClick = [this](QObject*) {
        if (b_add_vencimento->Enabled())
            b_add_vencimento->Click();
    };
    ModificaTitulo1->OnClick = [this](QObject*) {
        if (b_modifica_vencimento->Enabled())
            b_modifica_vencimento->Click();
    };
    ExcluiTitulo1->OnClick = [this](QObject*) {
        if (b_exclui_vencimento->Enabled())
            b_exclui_vencimento->Click();
    };
    // A double click on a title means change it, under the same condition as the button. The row
    // and column arguments are ignored because the handler works on the dataset's current record.
    view_Titulo_Pagar->OnCellDblClick = [this](TcxGridTableView*, int, TcxGridColumn*) {
        if (b_modifica_vencimento->Enabled())
            b_modifica_vencimento->Click();
    };
}

// Runs at each opening, so the formats are also set on fields created anew. FindField gives null
// for a name the query lacks, and such a name is skipped instead of stopping the opening. The
// format groups thousands and shows two decimals.
void TF_Nota_Entrada_Detalhe_Novo::Q_Titulo_PagarAfterOpen(TDataSet* DataSet)
{
    for (const char* n : {"VALOR", "VALOR_TITULO", "VALOR_PAGO", "VALOR_TOTAL", "DESPESAS", "ABATIMENTO", "DESCONTO", "MULTA", "MORA_DIARIA"})
        if (TField* f = DataSet->FindField(QString::fromLatin1(n)))
            f->SetDisplayFormat(QStringLiteral(",0.00"));
}

// Same treatment for the receivables, including the two amounts the query computes.
void TF_Nota_Entrada_Detalhe_Novo::Q_Titulo_CompensacaoAfterOpen(TDataSet* DataSet)
{
    for (const char* n : {"VALOR", "VALOR_ABERTO", "MULTA", "MORA_DIARIA", "VALOR_COMPENSADO"})
        if (TField* f = DataSet->FindField(QString::fromLatin1(n)))
            f->SetDisplayFormat(QStringLiteral(",0.00"));
}

// A row inserted into the list itself (the form's own flows generate titles instead).
void TF_Nota_Entrada_Detalhe_Novo::Q_Titulo_PagarAfterInsert(TDataSet* DataSet)
{
    // Two short readers: f addresses the new title row, n the current invoice. The row is filled
    // almost wholly from the invoice, so MainTable must stand on the right record when the insert
    // happens.
    auto f = [DataSet](const char* n) { return DataSet->FieldByName(QString::fromLatin1(n)); };
    auto n = [this](const char* c) { return MainTable->FieldByName(QString::fromLatin1(c)); };
    // The key is drawn from the sequence at once, as the insert statement expects it in the row.
    // If the insert is cancelled the number is simply lost, which leaves a gap but no conflict.
    f("SEQUENCIAL_TITULO_PAGAR")->SetValue(
        abre({QStringLiteral("SELECT /*PRG #1754*/ KORVEL_FIN.SQ_TITULO_PAGAR.NEXTVAL SEQUENCIAL FROM DUAL")})->Fields(0)->Value());
    f("SEQUENCIAL_NOTA_ENTRADA")->SetValue(n("SEQUENCIAL_NOTA_ENTRADA")->Value());
    f("CODIGO_EMPRESA")->SetValue(n("CODIGO_EMPRESA")->Value());
    f("CODIGO_FORNECEDOR")->SetValue(n("CODIGO_FORNECEDOR")->Value());
    f("DATA_EMISSAO")->SetValue(n("DATA_ENTRADA")->Value());
    f("CODIGO_INDICE")->SetValue(Variant(1));
    f("ORIGEM")->SetAsString(QStringLiteral("M"));
    // Proposes the whole invoice total, without deducting titles that already exist; the value has
    // to be adjusted when the invoice is split.
    f("VALOR")->SetValue(n("VALOR_TOTAL")->Value());
    // Format 'f' with no decimals writes the number out in full. The default would turn 1234567
    // into "1.23457e+06".
    const QString numero = QString::number(n("NOTA_ENTRADA")->AsFloat(), 'f', 0);
    // With a complement the title number shows a range: invoice 1000 and complement 1003 give
    // "1000 a 1003". The bank number below keeps the plain "1000".
    f("NUMERO_TITULO")->SetAsString(n("NUMERO_COMPLEMENTO")->IsNull() ? numero
                                                                     : numero + QStringLiteral(" a ") + n("NUMERO_COMPLEMENTO")->AsString());
    f("NUMERO_TITULO_BANCO")->SetAsString(numero);
    // Reopened so that the first row read further down reflects the orders delivered up to now.
    reabre(Q_Ordem_Compra_Entregue);
    Q_Empenho->Close();
    Q_Empenho->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetValue(n("CODIGO_FORNECEDOR")->Value());
    Q_Empenho->Open();
    // The supplier's commitment is only the starting value. As soon as there is a delivered
    // purchase order, the function's result replaces it, even when that result is null; a supplier
    // without a row gives an empty value.
    Variant empenho = Q_Empenho->IsEmpty() ? Variant() : Q_Empenho->Fields(0)->Value();
    // The commitment of the requisition of the first delivered purchase order.
    if (!Q_Ordem_Compra_Entregue->IsEmpty()) {
        Q_Ordem_Compra_Entregue->First();
        empenho = abre({QStringLiteral("SELECT /*PRG #1754*/ KORVEL_MAT.F_EMPENHO_SOLICITACAO(:numero_ordem, :ano_ordem) FROM DUAL")},
                       {{QStringLiteral("numero_ordem"), Q_Ordem_Compra_Entregue->FieldByName(QStringLiteral("NUMERO_ORDEM_COMPRA"))->Value()},
                        {QStringLiteral("ano_ordem"), Q_Ordem_Compra_Entregue->FieldByName(QStringLiteral("ANO_ORDEM_COMPRA"))->Value()}})
                      ->Fields(0)
                      ->Value();
    }
    f("CODIGO_EMPENHO")->SetValue(empenho);
    // COALESCE tries three sources in turn: the category's kind, provided it still exists in
    // ESPECIE_TITULO, then the company's default, then 1. The join inside the first subquery makes
    // a kind that no longer exists come out as null, so the next source is used. Selecting from
    // DUAL ensures there is one row to read.
    auto especie = abre({QStringLiteral("SELECT /*PRG #1754*/ COALESCE((SELECT E.SEQUENCIAL_ESPECIE_TITULO FROM KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C,"),
                         QStringLiteral("       KORVEL_FIN.ESPECIE_TITULO E WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA = :CATEGORIA"),
                         QStringLiteral("       AND E.SEQUENCIAL_ESPECIE_TITULO = C.SEQUENCIAL_ESPECIE_TITULO),"),
                         QStringLiteral("       (SELECT P.SEQUENCIAL_ESPECIE_DEFAULT FROM KORVEL_MAT.PARAMETRO_MATERIAIS P WHERE P.CODIGO_EMPRESA = :EMPRESA), 1) ESPECIE"),
                         QStringLiteral("  FROM DUAL")},
                        {{QStringLiteral("CATEGORIA"), n("SEQUENCIAL_CATEGORIA_ENTRADA")->Value()}, {QStringLiteral("EMPRESA"), n("CODIGO_EMPRESA")->Value()}});
    f("SEQUENCIAL_ESPECIE_TITULO")->SetValue(especie->Fields(0)->Value());
}

// Checks the row's company against the user's permission just before it is written. The post is
// not stopped: the row goes on with its company emptied.
void TF_Nota_Entrada_Detalhe_Novo::Q_Titulo_PagarBeforePost(TDataSet* DataSet)
{
    TField* empresa = DataSet->FieldByName(QStringLiteral("CODIGO_EMPRESA"));
    Variant permitida;
    // An SQL function call is passed where a column name would stand, so the database evaluates
    // the permission for the company found by its key.
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.EMPRESA"), QStringLiteral("KORVEL.permissao_empresa(codigo_empresa)"),
                                  QStringLiteral("codigo_empresa"), permitida, empresa->Value());
    // Only the answer 1 keeps the company; any other number clears it.
    if (inteiro(permitida) != 1)
        empresa->Clear();
}

// Sets the change and delete buttons for the title the cursor has reached. It runs on moves made
// by code too, such as the loop in b_exclui_vencimentoClick. On an invoice in situation F it
// returns at once and leaves the buttons as they were.
void TF_Nota_Entrada_Detalhe_Novo::Q_Titulo_PagarAfterScroll(TDataSet* DataSet)
{
    if (MainTable->FieldByName(QStringLiteral("SITUACAO"))->AsString() == QLatin1String("F"))
        return;
    // The form-wide condition for changing titles; the rows below can restrict it further but not
    // loosen it.
    const bool livre = v_credito_icms_ativo_permanente == 0;
    if (DataSet->IsEmpty()) {
        b_modifica_vencimento->SetEnabled(false);
        b_exclui_vencimento->SetEnabled(false);
    } else if (!DataSet->FieldByName(QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA"))->IsNull()) {
        // A title tied to a tax entry of the invoice cannot be deleted on its own, though it can
        // still be changed when the form allows it.
        b_exclui_vencimento->SetEnabled(false);
        b_modifica_vencimento->SetEnabled(livre);
    } else {
        b_modifica_vencimento->SetEnabled(livre);
        b_exclui_vencimento->SetEnabled(livre);
    }
    // The menu items copy the buttons' final state, so this has to stay after the branches above.
    ModificaTitulo1->SetEnabled(b_modifica_vencimento->Enabled());
    ExcluiTitulo1->SetEnabled(b_exclui_vencimento->Enabled());
}

// Applies the rules that depend on the invoice as a whole, not on the current title. When neither
// case holds it changes nothing, so the state set earlier, for instance by
// Q_Titulo_PagarAfterScroll, remains.
void TF_Nota_Entrada_Detalhe_Novo::controlaBotoesTitulosPagar()
{
    // Sets each button together with its menu item, so the two cannot drift apart.
    auto poeBotoes = [this](bool adiciona, bool modifica, bool exclui) {
        b_add_vencimento->SetEnabled(adiciona);
        b_modifica_vencimento->SetEnabled(modifica);
        b_exclui_vencimento->SetEnabled(exclui);
        AdicionaTitulo1->SetEnabled(adiciona);
        ModificaTitulo1->SetEnabled(modifica);
        ExcluiTitulo1->SetEnabled(exclui);
    };
    // This case is tested first and wins over the contract rule: with the value 2, all three
    // actions are off even for a contract expense.
    if (vObrigatorioTituloPagar == 2) {
        poeBotoes(false, false, false);
    } else if (contrato_despesa == 1) {
        // Titles of a contract expense can be changed but neither added nor deleted here. With a
        // closed or empty list there is nothing to change, so that is switched off as well; Active
        // is tested first so that IsEmpty is not asked of a closed dataset.
        if (!Q_Titulo_Pagar->Active() || Q_Titulo_Pagar->IsEmpty())
            poeBotoes(false, false, false);
        else
            poeBotoes(false, v_credito_icms_ativo_permanente == 0, false);
    }
}

// Tells whether the carrier's rule generates this invoice's titles. The query is run again at each
// call, so the answer follows changes to the category or carrier. The first row is enough, since
// the flag uses no instalment column; no row at all counts as no.
bool TF_Nota_Entrada_Detalhe_Novo::geraTituloFreteAutomatico()
{
    reabre(Q_VerificaTransportadora);
    return !Q_VerificaTransportadora->IsEmpty() && inteiro(Q_VerificaTransportadora->FieldByName(QStringLiteral("GERA_TITULO_FRETE_AUTO"))) != 0;
}

// The payables browse form of one change or delete: created hidden, released on every way out.
namespace {
namespace nota_entrada_detalhe_novo_titulos_pagar_local {
// Owns the form: the destructor frees it on return and on exception alike. A copy would free it
// twice, so it is meant to be used as a local variable and not passed by value.
struct FormTitulos {
    payables::TF_Titulo_Pagar* f = nullptr;
    FormTitulos() { f = CreateForm<payables::TF_Titulo_Pagar>(nullptr); }
    ~FormTitulos()
    {
        if (f)
            f->Free();
    }
    // The list restricted to one title, as the payables form's own filters let the user see it.
    void abre(const Variant& chave)
    {
        // The query is closed before its parameters change and opened only after AbreTitulos has
        // run. Open, settled and overdue are all set to 'S', so the title's state does not hide
        // it. After this call the dataset holds the title, or is empty if the user may not see it.
        TQuery* q = f->Q_TituloPagar;
        q->Close();
        q->ParamByName(QStringLiteral("CHAVE"))->SetValue(chave);
        q->ParamByName(QStringLiteral("ABERTO"))->SetAsString(QStringLiteral("S"));
        q->ParamByName(QStringLiteral("LIQUIDADO"))->SetAsString(QStringLiteral("S"));
        q->ParamByName(QStringLiteral("VENCIDO"))->SetAsString(QStringLiteral("S"));
        f->AbreTitulos(Variant(0), chave);
        q->Open();
    }
};
} // namespace nota_entrada_detalhe_novo_titulos_pagar_local
} // namespace

// Changes the current title through the payables form, so that form's own rules apply. The guard
// is repeated here because the handler can also be reached by code, and it needs a current row to
// read the key from.
void TF_Nota_Entrada_Detalhe_Novo::b_modifica_vencimentoClick(QObject*)
{
    if (!b_modifica_vencimento->Enabled() || !Q_Titulo_Pagar->Active() || Q_Titulo_Pagar->IsEmpty())
        return;
    // 1.
    flag = QStringLiteral("Modifica");
    vNotaImportacaoXML = false;
    // Copied into a local because the list is reopened at the end and its current row may then be
    // another.
    const Variant chave = Q_Titulo_Pagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
    {
        // 2.
        nota_entrada_detalhe_novo_titulos_pagar_local::FormTitulos titulos;
        // Has to be taken before abre runs, so that the form remembers its query text as it was
        // before the restriction to one title.
        titulos.f->SQL_INICIAL_Filtro = titulos.f->Q_TituloPagar->SQL().Text();
        titulos.f->Q_Empresa->Close();
        titulos.f->Q_Empresa->Open();
        titulos.abre(chave);
        if (titulos.f->Q_TituloPagar->IsEmpty()) {
            // 3.
            MessageDlg(nota_entrada_detalhe_novo_titulos_pagar_local::txt::SemDireitoAlterar, mtInformation, {mbOK});
        } else {
            // 4.
            payables::TF_Titulo_Pagar_Detalhe* d = titulos.f->F_Detalhe;
            // New titles must not be created from this route. The menu item is hidden, disabled
            // and stripped of its shortcut, so it cannot be set off from the keyboard either.
            d->B_Novo->SetVisible(false);
            d->Novo1->SetVisible(false);
            d->Novo1->SetEnabled(false);
            d->Novo1->SetShortCut(0);
            // The origin decides whether deletion removes a title or just unlinks it, so it stays
            // fixed while a title is changed from the invoice.
            d->RG_Origem->SetReadOnly(true);
            d->RG_Origem->SetEnabled(false);
            const QString situacao = MainTable->FieldByName(QStringLiteral("SITUACAO"))->AsString();
            // Tells the detail form to treat the invoice as closed. Situations C, F and R are
            // enough by themselves, and the query is then not run; in any other situation it
            // depends on whether the carrier's rule generates the titles. So situation F gives
            // true at once, and another with the flag at 1 gives true as well.
            d->v_nota_entrada_fechado = situacao == QLatin1String("C") || situacao == QLatin1String("F") || situacao == QLatin1String("R")
                                            ? true
                                            : geraTituloFreteAutomatico();
            // Starts the change as if the user had pressed the form's own button. The form is
            // released when this block ends, so the whole edit has to be finished by the time the
            // click returns.
            titulos.f->B_Altera->Click();
        }
    }
    // 5.
    if (lista())
        MainTable = lista()->Q_Nota_Entrada;
    // Outside the block, so the list is read again after the payables form is gone, and also when
    // the title could not be shown.
    reabre(Q_Titulo_Pagar);
}

// Removes titles by one of three routes: all of the invoice's titles when the carrier's rule
// generates them, the one title through the payables form when it belongs to the invoice, or just
// its link when it is an advance or contract title.
void TF_Nota_Entrada_Detalhe_Novo::b_exclui_vencimentoClick(QObject*)
{
    if (!b_exclui_vencimento->Enabled() || !Q_Titulo_Pagar->Active() || Q_Titulo_Pagar->IsEmpty())
        return;
    // 1.
    b_exclui_vencimento->SetEnabled(false);
    // The keys and the origin are read before anything else, because the loop below and the
    // reopening both move the cursor.
    const Variant nota = MainTable->FieldByName(nota_entrada_detalhe_novo_titulos_pagar_local::kChave)->Value();
    const Variant chave = Q_Titulo_Pagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
    const QString origem = Q_Titulo_Pagar->FieldByName(QStringLiteral("ORIGEM"))->AsString();
    // Its destructor runs on each way out, including the early return and the exception raised by
    // Abort. The button comes back only if a title is left and the form allows changes; with an
    // empty list it stays off.
    struct Reabilita {
        TF_Nota_Entrada_Detalhe_Novo* f;
        ~Reabilita()
        {
            // 5.
            if (f->Q_Titulo_Pagar->Active() && !f->Q_Titulo_Pagar->IsEmpty())
                f->b_exclui_vencimento->SetEnabled(f->v_credito_icms_ativo_permanente == 0);
        }
    } reabilita{this};
    if (geraTituloFreteAutomatico()) {
        // 2. Every title of the invoice goes at once: the clerk is told which before anything is
        // deleted or unlinked.
        QStringList gerados, vinculados;
        // Sorts the title numbers by what will happen to them. Titles 10 and 11 of origin M and 7
        // of origin A give " (10, 11)" for the first marker and a clause ending in "(7)" for the
        // second. The test on origins A and T must match the one in the SQL of Q_ExcluirTitulos,
        // or the clerk would be told something else than what is done.
        for (Q_Titulo_Pagar->First(); !Q_Titulo_Pagar->Eof(); Q_Titulo_Pagar->Next()) {
            const QString numero = Q_Titulo_Pagar->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString();
            const QString o = Q_Titulo_Pagar->FieldByName(QStringLiteral("ORIGEM"))->AsString();
            (o == QLatin1String("A") || o == QLatin1String("T") ? vinculados : gerados) << numero;
        }
        Q_Titulo_Pagar->First();
        // Both texts go into one arg call, which fills the markers in a single pass, so a percent
        // sign in a title number is not taken for a marker.
        const QString texto = nota_entrada_detalhe_novo_titulos_pagar_local::txt::ExcluiParcelas.arg(
            gerados.isEmpty() ? QString() : QStringLiteral(" (") + gerados.join(QStringLiteral(", ")) + QLatin1Char(')'),
            vinculados.isEmpty() ? QString()
                                 : QStringLiteral(" e os adiantamentos e contratos vinculados serão desvinculados (")
                                       + vinculados.join(QStringLiteral(", ")) + QLatin1Char(')'));
        // Anything but a clear yes leaves here with the database untouched; closing the dialog
        // counts as a no.
        if (MessageDlg(texto, mtConfirmation, {mbYes, mbNo}) != mrYes)
            return;
        // One parameter value serves all the places where the block names the invoice. The three
        // statements travel as a single PL/SQL block, so if one fails the effects of the others
        // are undone with it.
        Q_ExcluirTitulos->ParamByName(nota_entrada_detalhe_novo_titulos_pagar_local::kChave)->SetValue(nota);
        Q_ExcluirTitulos->ExecSQL();
        reabre(Q_Titulo_Pagar);
    } else if (origem != QLatin1String("A") && origem != QLatin1String("T")) {
        // 3.
        Variant tributacao, empresa;
        {
            // The braces end the payables form's life before the tax procedure runs and the list
            // is reopened.
            nota_entrada_detalhe_novo_titulos_pagar_local::FormTitulos titulos;
            titulos.f->Q_Empresa->Close();
            titulos.f->Q_Empresa->Open();
            titulos.abre(chave);
            // Taken from the list while it still shows the title; after the deletion and the
            // reopening these values could no longer be read.
            tributacao = Q_Titulo_Pagar->FieldByName(QStringLiteral("SEQUENCIAL_TRIBUTACAO_ENTRADA"))->Value();
            empresa = Q_Titulo_Pagar->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
            // An empty result means the payables filters hide the title from this user, so it is
            // not deleted. The procedure below runs in this case too.
            if (titulos.f->Q_TituloPagar->IsEmpty()) {
                MessageDlg(nota_entrada_detalhe_novo_titulos_pagar_local::txt::SemDireitoExcluir, mtInformation, {mbOK});
            } else {
                titulos.f->v_origem = QStringLiteral("O");
                TQuery* tabela = titulos.f->Q_TituloPagar;
                // Leaves the deletion to the payables detail form, so the checks made there also
                // hold for titles deleted from an invoice.
                titulos.f->F_Detalhe->ExcluiRegistro(tabela);
            }
        }
        // The block contains its own COMMIT, which ends whatever transaction the session has open.
        // Nothing done before it on the same connection can be rolled back afterwards, so this
        // branch must not be made part of a larger transaction.
        consulta({QStringLiteral("BEGIN KORVEL_FIN.pkg_titulo_pagar.atualizaimpostotitulodatapgto(:p_sequencial_nota_entrada,"
                                 ":p_seq_tributacao_entrada,:p_codigo_empresa) ; COMMIT; END;")},
                 {{QStringLiteral("p_sequencial_nota_entrada"), nota}, {QStringLiteral("p_seq_tributacao_entrada"), tributacao},
                  {QStringLiteral("p_codigo_empresa"), empresa}})
            ->ExecSQL();
        if (lista())
            MainTable = lista()->Q_Nota_Entrada;
        reabre(Q_Titulo_Pagar);
        // Comes after the reopening, so the fields are set according to the titles that remain.
        habilitaDesabilitaCampos();
    } else {
        // 4.
        if (origem == QLatin1String("A") && MessageDlg(nota_entrada_detalhe_novo_titulos_pagar_local::txt::Desvincular, mtConfirmation, {mbYes, mbNo}) != mrYes)
            Abort();
        // Needed for the link row's deletion, and read before the list is reopened.
        const Variant fornecedor = Q_Titulo_Pagar->FieldByName(QStringLiteral("CODIGO_FORNECEDOR"))->Value();
        TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
        // Starts a transaction only when none is open. Inside someone else's, the two statements
        // join it, and committing or undoing is left to whoever began it.
        const bool propria = !db->InTransaction();
        if (propria)
            db->StartTransaction();
        try {
            // This and the next statement belong together. With the link row gone but the invoice
            // key still set, the title would show up in the list's first branch as one of the
            // invoice's own; with only the key cleared, it would still be listed as linked.
            consulta({QStringLiteral("Update /*PRG #1754*/ KORVEL_FIN.Titulo_Pagar set sequencial_nota_entrada = null "
                                     "Where Sequencial_titulo_pagar = :sequencial_titulo_pagar")},
                     {{QStringLiteral("sequencial_titulo_pagar"), chave}})
                ->ExecSQL();
            // Supplier, invoice and title are all in the condition, so links of the same title to
            // other invoices survive.
            consulta({QStringLiteral("Delete /*PRG #1754*/ from KORVEL_MAT.vencimentos_nota where sequencial_nota_entrada = :sequencial_nota_entrada "
                                     "and codigo_fornecedor = :codigo_fornecedor and sequencial_titulo_pagar = :sequencial_titulo_pagar")},
                     {{QStringLiteral("sequencial_nota_entrada"), nota}, {QStringLiteral("codigo_fornecedor"), fornecedor},
                      {QStringLiteral("sequencial_titulo_pagar"), chave}})
                ->ExecSQL();
            if (propria)
                db->Commit();
        } catch (...) {
            // Undoes only a transaction begun here, and only if it is still open, as a failed
            // commit may have ended it. The error is passed on in both cases, so the caller sees
            // it and the list is not reopened as if all had gone well.
            if (propria && db->InTransaction())
                db->Rollback();
            throw;
        }
        reabre(Q_Titulo_Pagar);
    }
    // Reached by all three routes, because a removed title can change what was compensated. The
    // query is spared when the tab is not shown.
    if (tbsTituloReceber->TabVisible())
        reabre(Q_Titulo_Compensacao);
}

// Stops the caller when the titles do not add up to the invoice. It returns quietly if they match
// or if the check does not apply, and otherwise leaves by Abort, so code placed after the call
// runs only for an accepted invoice.
void TF_Nota_Entrada_Detalhe_Novo::Verifica_Vencimento()
{
    const double total = MainTable->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat();
    // An invoice without value needs no titles, so there is nothing to compare.
    if (total == 0)
        return;
    Variant obrigatorio;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.Categoria_Nota_Entrada"), QStringLiteral("obrigatorio_titulo_pagar"),
                                  QStringLiteral("Sequencial_Categoria_Entrada"), obrigatorio,
                                  MainTable->FieldByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))->Value());
    // Only categories whose setting is 1 demand the match; with any other value the invoice passes
    // unchecked.
    if (inteiro(obrigatorio) != 1)
        return;
    // Both totals are compared as formatted text, which settles them at two decimals. Sums such as
    // 0.1 + 0.2 differ from 0.3 as doubles, yet both read "0,30".
    const QString nota = nota_entrada_detalhe_novo_titulos_pagar_local::formata(total);
    // The window sums repeat a branch's total on its rows, so own titles of 100 and 200 give two
    // rows of 300. For a linked title the amount is capped at the part used: one title of 1,000
    // linked for 300 counts 300, while one of 200 counts 200.
    auto q = abre({QStringLiteral("SELECT /*PRG #1754*/ SUM(T.VALOR) OVER () TOTAL FROM KORVEL_FIN.TITULO_PAGAR T"),
                   QStringLiteral(" WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"),
                   QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.VENCIMENTOS_NOTA VN WHERE VN.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)"),
                   QStringLiteral("UNION ALL"),
                   QStringLiteral("SELECT CASE WHEN (SUM(T.VALOR) OVER ()) > VN.VALOR_PAGO THEN VN.VALOR_PAGO ELSE (SUM(T.VALOR) OVER ()) END"),
                   QStringLiteral("  FROM KORVEL_FIN.TITULO_PAGAR T, KORVEL_MAT.VENCIMENTOS_NOTA VN"),
                   QStringLiteral(" WHERE VN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND T.SEQUENCIAL_TITULO_PAGAR = VN.SEQUENCIAL_TITULO_PAGAR")},
                  {{nota_entrada_detalhe_novo_titulos_pagar_local::kChave, MainTable->FieldByName(nota_entrada_detalhe_novo_titulos_pagar_local::kChave)->Value()}});
    // Reads the first row, which already carries the sum. No titles at all counts as 0, which
    // cannot equal the nonzero total, so a required title that is absent is reported too.
    const QString titulos = nota_entrada_detalhe_novo_titulos_pagar_local::formata(q->IsEmpty() ? 0 : q->Fields(0)->AsFloat());
    if (titulos != nota) {
        MessageDlg(QStringLiteral("O total dos vencimentos ( ") + titulos + QStringLiteral(" ) não confere com o \r\n")
                       + QStringLiteral("valor total da nota ( ") + nota + QStringLiteral(" ) !"),
                   mtError, {mbOK});
        // Puts the invoice back in edit state so the clerk can correct it straight away. The state
        // is tested first so that an edit already under way is left alone.
        if (!emEdicao(MainTable))
            MainTable->Edit();
        // Raises the silent exception that ends the caller's operation; the clerk has already seen
        // the message.
        Abort();
    }
}

} // namespace korvel::invoices
