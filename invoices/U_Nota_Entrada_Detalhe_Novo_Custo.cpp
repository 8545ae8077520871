// The cost distribution of an invoice on its financial tab: the rows that split its value over
// commitments, cost objects and ledger accounts, their totals and the title buttons that wait for a
// complete distribution, adding, changing and deleting rows through the distribution dialog with
// the user's rights, the checks before a row is stored, the allocation tables, and the header's
// default commitment and cost object.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Novo.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

#include <QLocale>
#include <cmath>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

namespace {
namespace nota_entrada_detalhe_novo_custo_local {

// Used both as field name and as SQL parameter name, so the queries have to call their parameter
// exactly like the column.
const QString kChave = QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");

namespace txt {
const QString DataCusto = QStringLiteral("Data de Entrada menor que a Data do Sistema de Custo!!!");
const QString SemSaldo = QStringLiteral("Não há mais Saldo a ser Distribuído!!!");
const QString DoItem = QStringLiteral(
    "Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da distribuição do item. Por favor, altere a distribuição pelo item !");
const QString Automatica = QStringLiteral("Não é permitido alterar esta Distribuição Financeira pois ela é proveniente da distribuição do item.");
const QString AutomaticaDica = QStringLiteral("Caso deseje alterá-lo, verifique as configurações de Conta Contábil e Objeto de Custo do Material!");
const QString ObjetoEmpenho = QStringLiteral("Objeto Custo e Empenho não cadastrados ou não permitido para o usuário!");
const QString ObjetoConta = QStringLiteral("Objeto Custo e Conta Contábil não cadastrados ou não permitido para o usuário!");
const QString GrupoEmpenho = QStringLiteral("O empenho deve pertencer a um grupo de empenho do tipo 'Despesas' ou 'Não Operacionais' !");
const QString ContaInvalida = QStringLiteral("Conta Contábil inválida !");
const QString ContaNaoFolha = QStringLiteral("Conta Contábil não é do último nível !");
const QString ObjetoNaoPermitido = QStringLiteral("Objeto de Custo não permitido para esta Conta Contábil! Verificar Tabela de Rateio! ");
const QString ContaEmpresa = QStringLiteral(
    "Conta Contábil inválida, não pertencente á empresa ou não visível no Módulo Financeiro! É necessário configurá-la no cadastro de Plano de Contas! ");
} // namespace txt

// Accounts of the invoice's company or of a company it is a branch of.
const char* const kEscopoEmpresa =
    "(CC.CODIGO_EMPRESA = :CODIGO_EMPRESA OR CC.CODIGO_EMPRESA IN (SELECT FI.CODIGO_EMPRESA FROM KORVEL_FIS.FILIAL FI"
    " WHERE FI.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))";
// Restricts a query to accounts without children, the last level of the plan. Like the company
// scope above, it expects KORVEL_FIS.CONTA_CONTABIL under the alias CC.
const char* const kFolha = "KORVEL_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) = 0";

// Formats with Brazilian separators whatever the workstation's locale is: 1234.5 becomes 1.234,50.
QString formata(double v)
{
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br.toString(v, 'f', 2);
}

// Rounds to whole cents so that a balance can be compared with 0. Sums of doubles leave tiny
// remainders, as 0.1 + 0.2 - 0.3 does, and without rounding such a remainder would count as an
// undistributed value.
double centavos(double v) { return std::round(v * 100.0) / 100.0; }

// Shows the message and leaves through Abort, so control never returns to the caller and nothing
// after a call needs guarding. Callers that must move the focus between the two steps write them
// out themselves.
[[noreturn]] void recusa(const QString& texto, TMsgDlgType tipo)
{
    MessageDlg(texto, tipo, {mbOK});
    Abort();
}

} // namespace nota_entrada_detalhe_novo_custo_local
} // namespace

// Gives the distribution queries their SQL, lays out the grid, creates the allocation and lookup
// controls and connects the events. It opens none of these queries itself.
void TF_Nota_Entrada_Detalhe_Novo::configuraCusto()
{
    // The outer joins keep a row visible when its commitment, cost object or account is missing.
    // The descriptions and CONTA come from the joined tables and are not written back;
    // Q_DistribuicaoCustoBeforePost turns CONTA into the stored account key.
    Q_DistribuicaoCusto->SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1754*/ C.*, E.DESCRICAO DESCRICAO_EMPENHO, O.DESCRICAO DESCRICAO_OBJETO_CUSTO,\n"
        "       CC.DESCRICAO DESCRICAO_CONTA_CONTABIL, CC.CONTA\n"
        "  FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO C, KORVEL_GER.EMPENHO E, KORVEL_GER.OBJETO_CUSTO O, KORVEL_FIS.CONTA_CONTABIL CC\n"
        " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
        "   AND E.CODIGO_EMPENHO(+) = C.CODIGO_EMPENHO\n"
        "   AND O.CODIGO_OBJETO_CUSTO(+) = C.CODIGO_OBJETO_CUSTO\n"
        "   AND CC.CODIGO_CONTA_CONTABIL(+) = C.CODIGO_CONTA_CONTABIL\n"
        " ORDER BY C.ID_NOTA_ENTRADA_CUSTO"));
    // Only the three codes and the value can change; ORIGEM and the invoice key stay as inserted.
    // The row is found by the OLD_ parameter, the key's value before the edit.
    Upd_DistribuicaoCusto->ModifySQL().SetText(QStringLiteral(
        "UPDATE /*PRG #1754*/ KORVEL_MAT.NOTA_ENTRADA_CUSTO SET CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO, CODIGO_EMPENHO = :CODIGO_EMPENHO,"
        " CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL, VALOR = :VALOR WHERE ID_NOTA_ENTRADA_CUSTO = :OLD_ID_NOTA_ENTRADA_CUSTO"));
    // The key is not generated here: Q_DistribuicaoCustoAfterInsert has already taken it from the
    // sequence, along with the invoice key and ORIGEM.
    Upd_DistribuicaoCusto->InsertSQL().SetText(QStringLiteral(
        "INSERT /*PRG #1754*/ INTO KORVEL_MAT.NOTA_ENTRADA_CUSTO (ID_NOTA_ENTRADA_CUSTO, SEQUENCIAL_NOTA_ENTRADA, CODIGO_EMPENHO, CODIGO_OBJETO_CUSTO,"
        " CODIGO_CONTA_CONTABIL, VALOR, ORIGEM) VALUES (:ID_NOTA_ENTRADA_CUSTO, :SEQUENCIAL_NOTA_ENTRADA, :CODIGO_EMPENHO, :CODIGO_OBJETO_CUSTO,"
        " :CODIGO_CONTA_CONTABIL, :VALOR, :ORIGEM)"));
    Upd_DistribuicaoCusto->DeleteSQL().SetText(QStringLiteral(
        "DELETE /*PRG #1754*/ FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO WHERE ID_NOTA_ENTRADA_CUSTO = :OLD_ID_NOTA_ENTRADA_CUSTO"));

    // The base is the invoice's value; an ICMS transfer of value 0 distributes its credited ICMS.
    Q_Total_Custo->SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1754*/ N.VALOR_TOTAL,\n"
        "       (SELECT NVL(SUM(C.VALOR), 0) FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO C WHERE C.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA) VALOR_DISTRIBUIDO,\n"
        "       CASE WHEN NVL(N.VALOR_TOTAL, 0) = 0 AND NVL(CT.NOTA_TRANSFERENCIA_ICMS, 0) = 1\n"
        "            THEN (SELECT NVL(SUM(T.IMPOSTO_CREDITADO), 0) FROM KORVEL_MAT.TRIBUTACAO_ENTRADA T\n"
        "                   WHERE T.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA AND T.CODIGO_TIPO_IMPOSTO = 1\n"
        "                     AND NVL(T.CODIGO_TIPO_TRIBUTACAO, 0) <> 2 AND T.IMPOSTO_CREDITADO > 0)\n"
        "            ELSE NVL(N.VALOR_TOTAL, 0) END\n"
        "       - (SELECT NVL(SUM(C.VALOR), 0) FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO C WHERE C.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA) A_DISTRIBUIR\n"
        "  FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA CT\n"
        " WHERE N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA\n"
        "   AND CT.SEQUENCIAL_CATEGORIA_ENTRADA(+) = N.SEQUENCIAL_CATEGORIA_ENTRADA"));
    // Created only when none exists yet, so a data source already in place stays in use.
    if (!DS_Total_Custo) {
        DS_Total_Custo = new TDataSource(this);
        DS_Total_Custo->setObjectName(QStringLiteral("DS_Total_Custo"));
        DS_Total_Custo->SetDataSet(Q_Total_Custo);
    }
    // Counts the invoice's rows for a commitment that also occurs in the cost objects of its
    // items. Any count above 0 makes b_ModificaCustoClick refuse the change.
    Q_validaAlteracaoDistribuicao->SQL().SetText(QStringLiteral(
        "SELECT /*PRG #1754*/ COUNT(*) QTDE FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO C\n"
        " WHERE C.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND C.CODIGO_EMPENHO = :CODIGO_EMPENHO\n"
        "   AND EXISTS (SELECT 1 FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA OI WHERE OI.SEQUENCIAL_NOTA_ENTRADA = C.SEQUENCIAL_NOTA_ENTRADA\n"
        "                  AND OI.CODIGO_EMPENHO = C.CODIGO_EMPENHO)"));
    // The commitment code doubles as the account number, hence CONTA = TO_CHAR(:CODIGO_EMPENHO).
    // POSSUI_OBJETO_CUSTO is a count and not a flag: with one linked cost object its code is
    // returned too, while with three the count is 3 and CODIGO_OBJETO_CUSTO is null because the
    // choice is open.
    Q_ContaContabil->SQL().SetText(
        QStringLiteral("SELECT /*PRG #1754*/ NVL(CC.POSSUI_CENTRO_CUSTO, 0) POSSUI_CENTRO_CUSTO,\n"
                       "       (SELECT COUNT(*) FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) POSSUI_OBJETO_CUSTO,\n"
                       "       CASE WHEN (SELECT COUNT(*) FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) = 1\n"
                       "            THEN (SELECT MAX(CO.CODIGO_OBJETO_CUSTO) FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL) END CODIGO_OBJETO_CUSTO,\n"
                       "       CC.CODIGO_CONTA_CONTABIL, CC.CONTA,\n"
                       "       (SELECT MAX(O.DESCRICAO) FROM KORVEL_GER.OBJETO_CUSTO O, KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO\n"
                       "         WHERE CO.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL AND O.CODIGO_OBJETO_CUSTO = CO.CODIGO_OBJETO_CUSTO) DESCRICAO\n"
                       "  FROM KORVEL_FIS.CONTA_CONTABIL CC\n"
                       " WHERE CC.CONTA = TO_CHAR(:CODIGO_EMPENHO) AND ")
        + QString::fromLatin1(nota_entrada_detalhe_novo_custo_local::kEscopoEmpresa));

    // The grid as the clerk reads it, with the value's sum.
    struct C {
        const char* campo;
        const char* titulo;
        int largura;
    };
    int i = 0;
    for (const C& c : {C{"CODIGO_EMPENHO", "Cód.", 70}, C{"DESCRICAO_EMPENHO", "Emprenho", 200}, C{"CODIGO_OBJETO_CUSTO", "Cód.", 70},
                       C{"DESCRICAO_OBJETO_CUSTO", "Objeto Custo", 180}, C{"CONTA", "Cód.", 90},
                       C{"DESCRICAO_CONTA_CONTABIL", "Conta Contábil", 200}, C{"VALOR", "Valor", 110}}) {
        // Existing columns are reused by position and only missing ones are created. A grid with
        // four columns gets three new ones; with nine, the first seven are reassigned and the loop
        // below hides the other two.
        TcxGridColumn* col = i < view_DistribuicaoCusto->ColumnCount()
                                 ? view_DistribuicaoCusto->Columns(i)
                                 : view_DistribuicaoCusto->CreateColumn(QStringLiteral("view_DistribuicaoCusto") + QString::fromLatin1(c.campo));
        col->SetFieldName(QString::fromLatin1(c.campo));
        col->SetCaption(QString::fromUtf8(c.titulo));
        col->SetWidth(c.largura);
        col->SetVisible(true);
        if (QLatin1String(c.campo) == QLatin1String("VALOR"))
            col->SetFooterSummary(skSum, QStringLiteral(",0.00"));
        ++i;
    }
    for (; i < view_DistribuicaoCusto->ColumnCount(); ++i)
        view_DistribuicaoCusto->Columns(i)->SetVisible(false);
    view_DistribuicaoCusto->SetShowFooter(true);
    // These lookups go by field name, so they have to come after the loop that assigns the names.
    view_DistribuicaoCustoDESCRICAO_EMPENHO = view_DistribuicaoCusto->GetColumnByFieldName(QStringLiteral("DESCRICAO_EMPENHO"));
    view_DistribuicaoCustoCONTA = view_DistribuicaoCusto->GetColumnByFieldName(QStringLiteral("CONTA"));
    view_DistribuicaoCustoDESCRICAO_CONTA_CONTABIL = view_DistribuicaoCusto->GetColumnByFieldName(QStringLiteral("DESCRICAO_CONTA_CONTABIL"));

    // The allocation table, on a second line under the distribution buttons.
    Panel16->SetHeight(60);
    auto* rotuloTabela = new TLabel(Panel16);
    rotuloTabela->SetCaption(QStringLiteral("Tabela de Rateio"));
    rotuloTabela->SetBounds(8, 37, 100, 16);
    Edit2 = new TEdit(Panel16);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->SetBounds(110, 33, 60, 22);
    SpeedButton2 = new TSpeedButton(Panel16);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->SetCaption(QStringLiteral("..."));
    SpeedButton2->SetBounds(172, 33, 24, 22);
    Label39 = new TLabel(Panel16);
    Label39->setObjectName(QStringLiteral("Label39"));
    Label39->SetBounds(202, 37, 300, 16);
    Label39->SetCaption(QString());
    SpeedButton3 = new TSpeedButton(Panel16);
    SpeedButton3->setObjectName(QStringLiteral("SpeedButton3"));
    SpeedButton3->SetCaption(QStringLiteral("Aplicar Tabela"));
    SpeedButton3->SetHint(QStringLiteral("Inclui a Distribuição Financeira com base na Tabela de Rateio"));
    SpeedButton3->SetBounds(510, 33, 110, 22);
    SpeedButton2->OnClick = [this](QObject* s) { SpeedButton2Click(s); };
    SpeedButton3->OnClick = [this](QObject* s) { SpeedButton3Click(s); };
    Edit2->OnExit = [this](QObject* s) { Edit2Exit(s); };
    // F3 goes straight to the lookup of the allocation table, as the button beside the edit does.
    Edit2->OnKeyDown = [this](QObject*, TKey& k, int) {
        if (k == VK_F3)
            SpeedButton2Click(SpeedButton2);
    };

    // The header's default commitment and cost object.
    auto lupa = [this](TDBEdit* ao, const QString& nome) {
        auto* b = new TSpeedButton(PnlOBjCustoEmpenho);
        b->setObjectName(nome);
        b->SetCaption(QStringLiteral("..."));
        // Puts the button 2 pixels to the right of its edit, so an edit at x 100 with width 60
        // gets it at 162. An edit that reports no height falls back to 22.
        b->SetBounds(ao->x() + ao->width() + 2, ao->y(), 24, ao->height() > 0 ? ao->height() : 22);
        return b;
    };
    b_empenho = lupa(edtEmpenho, QStringLiteral("b_empenho"));
    b_objeto_custo = lupa(edtObjetoCusto, QStringLiteral("b_objeto_custo"));
    b_empenho->OnClick = [this](QObject* s) { b_empenhoClick(s); };
    b_objeto_custo->OnClick = [this](QObject* s) { b_objeto_custoClick(s); };
    // Makes the account check available as a callable member; a call reopens Q_ContaContabil and
    // locks or frees the header's cost object.
    verifica_conta_contabil = [this](const Variant& v) { verificaContaContabil(v); };

    // These handlers form a chain: each scroll reopens Q_Total_Custo, and its AfterOpen refreshes
    // the labels and the title buttons. A code path that changes rows without scrolling has to
    // reopen the totals itself.
    Q_DistribuicaoCusto->AfterInsert = [this](TDataSet* d) { Q_DistribuicaoCustoAfterInsert(d); };
    Q_DistribuicaoCusto->AfterOpen = [this](TDataSet* d) { Q_DistribuicaoCustoAfterOpen(d); };
    Q_DistribuicaoCusto->AfterScroll = [this](TDataSet* d) { Q_DistribuicaoCustoAfterScroll(d); };
    Q_DistribuicaoCusto->BeforePost = [this](TDataSet* d) { Q_DistribuicaoCustoBeforePost(d); };
    Q_Total_Custo->AfterOpen = [this](TDataSet* d) { Q_Total_CustoAfterOpen(d); };

    // Buttons, menu items and the grid's double click share the same methods. A double click is
    // not stopped by a disabled button, which is why the methods test Enabled themselves.
    b_AdicionaCusto->OnClick = [this](QObject* s) { b_AdicionaCustoClick(s); };
    b_ModificaCusto->OnClick = [this](QObject* s) { b_ModificaCustoClick(s); };
    b_ExcluiCusto->OnClick = [this](QObject* s) { b_ExcluiCustoClick(s); };
    AdicionaCusto1->OnClick = [this](QObject* s) { b_AdicionaCustoClick(s); };
    ModificaCusto1->OnClick = [this](QObject* s) { b_ModificaCustoClick(s); };
    ExcluiCusto1->OnClick = [this](QObject* s) { b_ExcluiCustoClick(s); };
    view_DistribuicaoCusto->OnCellDblClick = [this](TcxGridTableView*, int, TcxGridColumn*) { b_ModificaCustoClick(b_ModificaCusto); };

    // The dialog need not exist yet when the form is configured. The methods that open it call
    // Liga again, so it works for this form at that moment.
    if (F_Nota_Entrada_Detalhe_Custo_Novo)
        F_Nota_Entrada_Detalhe_Custo_Novo->Liga(this);
}

// Refuses work on the distribution when the invoice entered before the cost system's date. With
// that date on the 10th, an entry on the 9th is refused and one on the 10th passes at any hour, as
// floor drops the time. If either date is missing there is no check.
void TF_Nota_Entrada_Detalhe_Novo::regraDataCusto()
{
    const Variant dataCusto = configuracao("Data_Sistema_Custo_NE");
    TField* entrada = MainTable->FieldByName(QStringLiteral("DATA_ENTRADA"));
    if (!dataCusto.IsNull() && !entrada->IsNull() && std::floor(dataCusto.AsDateTime()) > std::floor(entrada->AsDateTime()))
        nota_entrada_detalhe_novo_custo_local::recusa(nota_entrada_detalhe_novo_custo_local::txt::DataCusto, mtWarning);
}

// Fills a new row with all that the user does not enter: its key, the invoice key, the origin and,
// as a proposal, the whole value still open.
void TF_Nota_Entrada_Detalhe_Novo::Q_DistribuicaoCustoAfterInsert(TDataSet* DataSet)
{
    DataSet->FieldByName(QStringLiteral("ID_NOTA_ENTRADA_CUSTO"))
        ->SetValue(Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.SQ_NOTA_ENTRADA_CUSTO"))));
    // The invoice key comes from the list's query when the form has a list, and from the form's
    // own table otherwise.
    TDataSet* nota = lista() ? static_cast<TDataSet*>(lista()->Q_Nota_Entrada) : static_cast<TDataSet*>(MainTable);
    DataSet->FieldByName(nota_entrada_detalhe_novo_custo_local::kChave)->SetValue(nota->FieldByName(nota_entrada_detalhe_novo_custo_local::kChave)->Value());
    // Only the origin A is treated as automatic and protected from change and deletion, so rows
    // added by hand need another mark.
    DataSet->FieldByName(QStringLiteral("ORIGEM"))->SetAsString(QStringLiteral("M"));
    // The totals come from the stored rows, and the new one is not among them yet. An invoice of
    // 1000 with stored rows of 600 and 150 therefore proposes 250. Without the reopening, the
    // proposal could rest on an outdated balance.
    reabre(Q_Total_Custo);
    DataSet->FieldByName(QStringLiteral("VALOR"))->SetValue(Q_Total_Custo->FieldByName(QStringLiteral("A_DISTRIBUIR"))->Value());
}

// Sets the value's display format and fits the height of the distribution box to the number of
// rows each time they are read.
void TF_Nota_Entrada_Detalhe_Novo::Q_DistribuicaoCustoAfterOpen(TDataSet* DataSet)
{
    if (TField* f = DataSet->FindField(QStringLiteral("VALOR")))
        f->SetDisplayFormat(QStringLiteral(",0.00"));
    const int aba = TabSheetCusto->height();
    // An empty distribution takes half the tab. The lower limit at the end still holds: a tab 200
    // high would give 100, which is raised to 115.
    int altura = aba / 2;
    if (!DataSet->IsEmpty()) {
        const int linhas = std::min(DataSet->RecordCount(), 10);
        // The box's caption, the panels, the grid's header and footer, the rows and the frames.
        const int topo = pnDistribuicaoFinanceiraTopo->isVisible() ? pnDistribuicaoFinanceiraTopo->height() : 0;
        // With Panel16 at 60 and no visible top panel, three rows give 18 + 60 + 24 + 28 + 66 + 12
        // - 2 = 206. From ten rows on the height stays at 360 and the grid has to scroll.
        altura = 18 + topo + Panel16->height() + 24 + 28 + linhas * 22 + 12 - 2;
    }
    GrCusto->SetHeight(std::max(altura, 115));
}

// Brings totals and delete controls in line with the current row. On an invoice in situation F it
// does nothing, so the controls keep the state they have.
void TF_Nota_Entrada_Detalhe_Novo::Q_DistribuicaoCustoAfterScroll(TDataSet* DataSet)
{
    if (MainTable->FieldByName(QStringLiteral("SITUACAO"))->AsString() == QLatin1String("F"))
        return;
    reabre(Q_Total_Custo);
    const bool automatica = DataSet->FieldByName(QStringLiteral("ORIGEM"))->AsString() == QLatin1String("A");
    // Only deletion is switched off for an automatic row. Changing stays clickable because
    // b_ModificaCustoClick answers with a message that tells the user where such a row is
    // maintained.
    b_ExcluiCusto->SetEnabled(!automatica);
    ExcluiCusto1->SetEnabled(!automatica);
}

// Writes the three totals to the labels and decides which title actions are open. Every reopening
// of Q_Total_Custo runs it, so callers refresh the buttons just by reopening the query.
void TF_Nota_Entrada_Detalhe_Novo::Q_Total_CustoAfterOpen(TDataSet* DataSet)
{
    for (const char* n : {"VALOR_DISTRIBUIDO", "A_DISTRIBUIR", "VALOR_TOTAL"})
        if (TField* f = DataSet->FindField(QString::fromLatin1(n)))
            f->SetDisplayFormat(QStringLiteral(",0.00"));
    lblValorNota->SetCaption(QStringLiteral("Valor Nota: ") + nota_entrada_detalhe_novo_custo_local::formata(DataSet->FieldByName(QStringLiteral("VALOR_TOTAL"))->AsFloat()));
    lblDistribuido->SetCaption(QStringLiteral("Distribuído: ") + nota_entrada_detalhe_novo_custo_local::formata(DataSet->FieldByName(QStringLiteral("VALOR_DISTRIBUIDO"))->AsFloat()));
    lblADistribuir->SetCaption(QStringLiteral("A Distribuir: ") + nota_entrada_detalhe_novo_custo_local::formata(DataSet->FieldByName(QStringLiteral("A_DISTRIBUIR"))->AsFloat()));
    // The labels need only the totals, but the decision on the titles reads the invoice's date and
    // situation, so it stops here while the main table is not open.
    if (!MainTable || !MainTable->Active())
        return;
    // With the cost system in use for this entry date the titles wait for a complete distribution.
    const Variant dataCusto = configuracao("Data_Sistema_Custo_NE");
    TField* entrada = MainTable->FieldByName(QStringLiteral("DATA_ENTRADA"));
    if (dataCusto.IsNull() || entrada->IsNull() || std::floor(dataCusto.AsDateTime()) > std::floor(entrada->AsDateTime()))
        return;
    const bool fechada = MainTable->FieldByName(QStringLiteral("SITUACAO"))->AsString() == QLatin1String("F");
    const double aDistribuir = nota_entrada_detalhe_novo_custo_local::centavos(DataSet->FieldByName(QStringLiteral("A_DISTRIBUIR"))->AsFloat());
    // Sets each button together with its menu item, so that the two ways to an action cannot
    // differ.
    auto titulos = [this](bool add, bool mod, bool exc) {
        b_add_vencimento->SetEnabled(add);
        b_modifica_vencimento->SetEnabled(mod);
        b_exclui_vencimento->SetEnabled(exc);
        AdicionaTitulo1->SetEnabled(add);
        ModificaTitulo1->SetEnabled(mod);
        ExcluiTitulo1->SetEnabled(exc);
    };
    // A negative balance blocks as well: 1000 distributed as 1000.10 leaves -0.10. The grid itself
    // stays enabled, so the titles can still be looked at.
    if (aDistribuir != 0) {
        grd_Titulo_Pagar->SetEnabled(true);
        titulos(false, false, false);
    } else if (!fechada && vObrigatorioTituloPagar != 2) {
        // The distribution is complete and the invoice still open, so all three title actions are
        // allowed unless v_credito_icms_ativo_permanente is set.
        const bool livre = v_credito_icms_ativo_permanente == 0;
        titulos(livre, livre, livre);
    } else {
        // Reached when the invoice is in situation F or vObrigatorioTituloPagar is 2. Titles can
        // then at most be changed, not added or deleted.
        titulos(false, v_credito_icms_ativo_permanente == 0, false);
    }
}

// Checks the date rule, stores pending header changes and only then looks at the balance, since
// that balance is calculated in the database from the stored invoice.
void TF_Nota_Entrada_Detalhe_Novo::b_AdicionaCustoClick(QObject*)
{
    if (!b_AdicionaCusto->Enabled())
        return;
    // 1.
    regraDataCusto();
    // 2.
    if (emEdicao(MainTable))
        gravaCabecalho();
    // 3.
    reabre(Q_Total_Custo);
    // A balance of 0 alone is not enough to refuse. An invoice of value 0 with nothing distributed
    // also shows 0 and may still receive its first row; 1000 fully distributed is refused.
    if (nota_entrada_detalhe_novo_custo_local::centavos(Q_Total_Custo->FieldByName(QStringLiteral("A_DISTRIBUIR"))->AsFloat()) == 0
        && Q_Total_Custo->FieldByName(QStringLiteral("VALOR_DISTRIBUIDO"))->AsFloat() > 0)
        nota_entrada_detalhe_novo_custo_local::recusa(nota_entrada_detalhe_novo_custo_local::txt::SemSaldo, mtWarning);
    // 4.
    F_Nota_Entrada_Detalhe_Custo_Novo->Liga(this);
    // The dialog inserts into Q_DistribuicaoCusto, so the defaults from its AfterInsert and the
    // checks of its BeforePost apply to what is entered there.
    F_Nota_Entrada_Detalhe_Custo_Novo->NovoRegistro(Q_DistribuicaoCusto);
    reabre(Q_Total_Custo);
}

// Checks the rights of the database user in two stages: the general right to touch the
// distribution, then the right to do so when titles are approved. It returns normally only if both
// allow it; a refusal leaves through Abort.
void TF_Nota_Entrada_Detalhe_Novo::verificaPermissaoCusto(bool exclusao)
{
    const QString acao = exclusao ? QStringLiteral("excluir") : QStringLiteral("alterar");
    // USER is the database login, so a user without a row in FUNCIONARIO gets an empty result and
    // is refused. The one flag PERMITE governs both changing and deleting.
    auto f = abreComValores({QStringLiteral("SELECT /*PRG #1754*/ NVL(F.PERMITE_EXCLUIR_DISTRIB_FIN, 0) PERMITE, F.ALTERAR_DISTRIBUICAO"),
                   QStringLiteral("  FROM KORVEL_RH.FUNCIONARIO F WHERE F.USERNAME = USER")}, {});
    // 1.
    if (f->IsEmpty() || inteiro(f->FieldByName(QStringLiteral("PERMITE"))) == 0)
        nota_entrada_detalhe_novo_custo_local::recusa(QStringLiteral("Usuário não possui permissão para %1 a Distribuição Financeira !").arg(acao), mtInformation);
    // 2.
    if (inteiro(configuracao("APROVACAO_PAGAMENTO")) != 1)
        return;
    // Null counts as permitted here: null or 1 allows the change and only an explicit 0 denies it.
    // PERMITE above works the other way round, where null becomes 0 and denies.
    const bool alteraAprovado = f->FieldByName(QStringLiteral("ALTERAR_DISTRIBUICAO"))->IsNull()
                                || inteiro(f->FieldByName(QStringLiteral("ALTERAR_DISTRIBUICAO"))) != 0;
    const QString recusaAprovado =
        QStringLiteral("Usuário não possui permissão para %1 a Distribuição Financeira de Títulos Aprovados ou Vistados !").arg(acao);
    // Looks at the title under the query's cursor. Situation A or V counts as approved, except for
    // a title of origin P, which never blocks.
    auto aprovado = [this]() {
        const QString s = Q_Titulo_Pagar->FieldByName(QStringLiteral("SITUACAO_APROVACAO"))->AsString();
        return (s == QLatin1String("A") || s == QLatin1String("V"))
               && Q_Titulo_Pagar->FieldByName(QStringLiteral("ORIGEM"))->AsString() != QLatin1String("P");
    };
    // Without titles there is no approval to protect, so the general right already checked is
    // enough.
    if (!Q_Titulo_Pagar->Active() || Q_Titulo_Pagar->IsEmpty())
        return;
    if (exclusao) {
        if (aprovado() && !alteraAprovado)
            nota_entrada_detalhe_novo_custo_local::recusa(recusaAprovado, mtInformation);
        return;
    }
    while (!Q_Titulo_Pagar->Eof()) {
        if (aprovado() && !alteraAprovado)
            nota_entrada_detalhe_novo_custo_local::recusa(recusaAprovado, mtInformation);
        Q_Titulo_Pagar->Next();
    }
}

// Refuses rows that come from the items before it looks at the button or the rights, so the user
// is told the real reason. After that it stores the header, opens the dialog and refreshes the
// totals.
void TF_Nota_Entrada_Detalhe_Novo::b_ModificaCustoClick(QObject*)
{
    if (!Q_DistribuicaoCusto->Active() || Q_DistribuicaoCusto->IsEmpty())
        return;
    // 1.
    Q_validaAlteracaoDistribuicao->Close();
    // Both parameters have to be set while the query is closed, so that opening it counts for the
    // current invoice and row.
    Q_validaAlteracaoDistribuicao->ParamByName(nota_entrada_detalhe_novo_custo_local::kChave)->SetValue(MainTable->FieldByName(nota_entrada_detalhe_novo_custo_local::kChave)->Value());
    Q_validaAlteracaoDistribuicao->ParamByName(QStringLiteral("CODIGO_EMPENHO"))
        ->SetValue(Q_DistribuicaoCusto->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->Value());
    Q_validaAlteracaoDistribuicao->Open();
    if (inteiro(Q_validaAlteracaoDistribuicao->Fields(0)) > 0)
        nota_entrada_detalhe_novo_custo_local::recusa(nota_entrada_detalhe_novo_custo_local::txt::DoItem, mtInformation);
    // 2.
    if (Q_DistribuicaoCusto->FieldByName(QStringLiteral("ORIGEM"))->AsString() == QLatin1String("A"))
        nota_entrada_detalhe_novo_custo_local::recusa(nota_entrada_detalhe_novo_custo_local::txt::Automatica + QLatin1Char('\r') + nota_entrada_detalhe_novo_custo_local::txt::AutomaticaDica, mtInformation);
    // 3.
    if (!b_ModificaCusto->Enabled())
        return;
    vNotaImportacaoXML = false;
    verificaPermissaoCusto(false);
    TF_Nota_Entrada_Detalhe_Custo_Novo* dialogo = F_Nota_Entrada_Detalhe_Custo_Novo;
    dialogo->Liga(this);
    try {
        // Pending header changes are stored first because the totals read the invoice from the
        // database. An invoice in situation F is not stored from here.
        if (emEdicao(MainTable) && MainTable->FieldByName(QStringLiteral("SITUACAO"))->AsString() != QLatin1String("F"))
            gravaCabecalho();
        dialogo->vchecaFormShow = false;
        dialogo->AlteraRegistro(Q_DistribuicaoCusto);
        reabre(Q_Total_Custo);
    } catch (const EAbort&) {
        // An Abort is a refusal on purpose, in this form with its message already shown. Passing
        // it on keeps it out of the general handler, which would report it and open the dialog a
        // second time.
        throw;
    } catch (const std::exception& e) {
        // 4.
        MessageBox(QString::fromUtf8(e.what()), QStringLiteral("Atenção"), MB_OK | MB_ICONWARNING);
        // After any other error the pending header changes are dropped and the record is put back
        // into edit mode, and then the dialog is opened once more. An error in this second attempt
        // is not caught here and reaches the caller.
        if (emEdicao(MainTable))
            MainTable->Cancel();
        MainTable->Edit();
        dialogo->vchecaFormShow = false;
        dialogo->AlteraRegistro(Q_DistribuicaoCusto);
        reabre(Q_Total_Custo);
    }
}

// Relies on the button's state for automatic rows, which Q_DistribuicaoCustoAfterScroll disables,
// and checks the rights before the dialog deletes the row. The totals are reopened last so that
// the released value shows as open again.
void TF_Nota_Entrada_Detalhe_Novo::b_ExcluiCustoClick(QObject*)
{
    if (!b_ExcluiCusto->Enabled() || !Q_DistribuicaoCusto->Active() || Q_DistribuicaoCusto->IsEmpty())
        return;
    verificaPermissaoCusto(true);
    F_Nota_Entrada_Detalhe_Custo_Novo->Liga(this);
    F_Nota_Entrada_Detalhe_Custo_Novo->ExcluiRegistro(Q_DistribuicaoCusto);
    reabre(Q_Total_Custo);
}

// Returns an extra condition on the accounts allowed for the invoice, chosen by the number that
// Q_VerificaNotasReferenciadas gives. The text starts with AND, needs the alias CC, and uses the
// binds :SEQUENCIAL_NOTA_ENTRADA and, for the value 2, :CODIGO_EMPRESA.
QString TF_Nota_Entrada_Detalhe_Novo::restricaoNotaReferenciada()
{
    reabre(Q_VerificaNotasReferenciadas);
    const int referenciada = inteiro(Q_VerificaNotasReferenciadas->Fields(0));
    // With 1, only accounts already used in the distribution of an invoice related to this one are
    // allowed.
    if (referenciada == 1)
        return QStringLiteral(
            " AND EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA_DOCUMENTOS D, KORVEL_MAT.NOTA_ENTRADA_CUSTO NC"
            " WHERE D.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
            " AND NC.SEQUENCIAL_NOTA_ENTRADA = D.NOTA_ENTRADA_RELACIONADA AND NC.CODIGO_CONTA_CONTABIL = CC.CODIGO_CONTA_CONTABIL)");
    // Only the stock expense account of the group of one of the invoice's own items.
    if (referenciada == 2)
        return QStringLiteral(
            " AND EXISTS (SELECT 1 FROM KORVEL_MAT.ITEM_ENTRADA IE, KORVEL_MAT.MATERIAL MM, KORVEL_MAT.GRUPO_CONTA_CONTABIL GC"
            " WHERE IE.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA AND MM.CODIGO_MATERIAL = IE.CODIGO_MATERIAL"
            " AND GC.CODIGO_FAMILIA = MM.CODIGO_FAMILIA AND GC.CODIGO_GRUPO = MM.CODIGO_GRUPO AND GC.CODIGO_EMPRESA = :CODIGO_EMPRESA"
            " AND GC.CONTA_DESPESA_ESTOQUE = CC.CODIGO_CONTA_CONTABIL)");
    // Any other value adds no condition, so callers can append the result without testing it.
    return QString();
}

// Last gate before a distribution row is stored. It checks the pair of commitment and cost object,
// the commitment's group, the typed account and, with a unified plan, the rules of the account
// behind the commitment. Every refusal aborts the post and the row stays in the editor.
void TF_Nota_Entrada_Detalhe_Novo::Q_DistribuicaoCustoBeforePost(TDataSet* DataSet)
{
    auto c = [DataSet](const char* n) { return DataSet->FieldByName(QString::fromLatin1(n)); };
    const Variant empresa = MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
    const Variant nota = MainTable->FieldByName(nota_entrada_detalhe_novo_custo_local::kChave)->Value();
    TF_Nota_Entrada_Detalhe_Custo_Novo* dialogo = F_Nota_Entrada_Detalhe_Custo_Novo;
    const QString restricao = restricaoNotaReferenciada();
    // These two values serve the company scope and the restriction together; each check copies the
    // list and adds its own parameters.
    Valores base = {{QStringLiteral("CODIGO_EMPRESA"), empresa}, {nota_entrada_detalhe_novo_custo_local::kChave, nota}};
    // 1.
    if (!c("CODIGO_EMPENHO")->IsNull() && !c("CODIGO_OBJETO_CUSTO")->IsNull()) {
        Valores v = base;
        v.push_back({QStringLiteral("CODIGO_EMPENHO"), c("CODIGO_EMPENHO")->Value()});
        v.push_back({QStringLiteral("CODIGO_OBJETO_CUSTO"), c("CODIGO_OBJETO_CUSTO")->Value()});
        QStringList sql;
        // With a unified plan the commitment is compared as an account number, and the pair is
        // valid through the accounts linked to the cost object. With separate plans EMPENHO_CONTA
        // lists the valid pairs per company. Both forms also require the cost object to be
        // assigned to the current user.
        if (plano_contas_unificado != 0) {
            sql = {QStringLiteral("SELECT /*PRG #1754*/ 1 FROM KORVEL_GER.OBJETO_CUSTO O, KORVEL_GER.OBJETO_CUSTO_FUNCIONARIO OF2, KORVEL_RH.FUNCIONARIO FU,"),
                   QStringLiteral("       KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO, KORVEL_FIS.CONTA_CONTABIL CC"),
                   QStringLiteral(" WHERE O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO AND O.ATIVO = 1"),
                   QStringLiteral("   AND OF2.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO AND FU.CODIGO_FUNCIONARIO = OF2.CODIGO_FUNCIONARIO AND FU.USERNAME = USER"),
                   QStringLiteral("   AND CO.CODIGO_OBJETO_CUSTO(+) = O.CODIGO_OBJETO_CUSTO AND CC.CODIGO_CONTA_CONTABIL = CO.CODIGO_CONTA_CONTABIL"),
                   QStringLiteral("   AND ") + QString::fromLatin1(nota_entrada_detalhe_novo_custo_local::kEscopoEmpresa) + QStringLiteral(" AND ") + QString::fromLatin1(nota_entrada_detalhe_novo_custo_local::kFolha),
                   QStringLiteral("   AND CC.CONTA = TO_CHAR(:CODIGO_EMPENHO)") + restricao};
        } else {
            sql = {QStringLiteral("SELECT /*PRG #1754*/ 1 FROM KORVEL_GER.EMPENHO_CONTA EC, KORVEL_GER.OBJETO_CUSTO_FUNCIONARIO OF2, KORVEL_RH.FUNCIONARIO FU"),
                   QStringLiteral(" WHERE EC.CODIGO_EMPENHO = :CODIGO_EMPENHO AND EC.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO AND EC.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
                   QStringLiteral("   AND OF2.CODIGO_OBJETO_CUSTO = EC.CODIGO_OBJETO_CUSTO AND FU.CODIGO_FUNCIONARIO = OF2.CODIGO_FUNCIONARIO AND FU.USERNAME = USER")};
        }
        if (abreComValores(sql, v)->IsEmpty()) {
            // With separate plans a pair that is not found is always refused, and the focus goes
            // to the dialog's first edit if the dialog exists.
            if (plano_contas_unificado == 0) {
                MessageDlg(nota_entrada_detalhe_novo_custo_local::txt::ObjetoEmpenho, mtWarning, {mbOK});
                if (dialogo && dialogo->DBEdit1->CanFocus())
                    dialogo->DBEdit1->SetFocus();
                Abort();
            }
            // With a unified plan a pair that is not found is refused at this point only if the
            // account last read into Q_ContaContabil has several cost objects. A count of 3 stops
            // here, while 1 goes on to the later checks.
            if (Q_ContaContabil->Active() && !Q_ContaContabil->IsEmpty()
                && inteiro(Q_ContaContabil->FieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO"))) > 1) {
                MessageDlg(nota_entrada_detalhe_novo_custo_local::txt::ObjetoConta, mtWarning, {mbOK});
                if (dialogo && dialogo->DBEdit1->CanFocus())
                    dialogo->DBEdit1->SetFocus();
                Abort();
            }
        }
    }
    // 2.
    if (!c("CODIGO_EMPENHO")->IsNull()) {
        auto g = abreComValores({QStringLiteral("SELECT /*PRG #1754*/ G.TIPO FROM KORVEL_GER.EMPENHO E, KORVEL_GER.GRUPO_EMPENHO G"),
                       QStringLiteral(" WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND G.ID_GRUPO_EMPENHO = E.ID_GRUPO_EMPENHO AND G.TIPO IN ('D', 'I')")},
                      {{QStringLiteral("CODIGO_EMPENHO"), c("CODIGO_EMPENHO")->Value()}});
        if (g->IsEmpty())
            nota_entrada_detalhe_novo_custo_local::recusa(nota_entrada_detalhe_novo_custo_local::txt::GrupoEmpenho, mtError);
    }
    // 3.
    if (!c("CONTA")->AsString().trimmed().isEmpty()) {
        // The user types the account's number, while the row stores its key. This step translates
        // one into the other within the invoice's company scope.
        Valores v = base;
        v.push_back({QStringLiteral("CONTA"), c("CONTA")->AsString().trimmed()});
        auto cc = abreComValores({QStringLiteral("SELECT /*PRG #1754*/ CC.CODIGO_CONTA_CONTABIL, KORVEL_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(CC.CODIGO_CONTA_CONTABIL) POSSUI_FILHOS"),
                        QStringLiteral("  FROM KORVEL_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = :CONTA AND ") + QString::fromLatin1(nota_entrada_detalhe_novo_custo_local::kEscopoEmpresa)},
                       v);
        if (cc->IsEmpty()) {
            MessageDlg(nota_entrada_detalhe_novo_custo_local::txt::ContaInvalida, mtError, {mbOK});
            if (dialogo && dialogo->DBEdit3->CanFocus())
                dialogo->DBEdit3->SetFocus();
            Abort();
        }
        // An account with children only groups others, so a value may not be booked on it.
        if (inteiro(cc->FieldByName(QStringLiteral("POSSUI_FILHOS"))) == 1)
            nota_entrada_detalhe_novo_custo_local::recusa(nota_entrada_detalhe_novo_custo_local::txt::ContaNaoFolha, mtError);
        // Without this assignment the row would be stored with the previous account key although
        // another number was typed, since CONTA itself is not part of the update statements.
        poe(c("CODIGO_CONTA_CONTABIL"), cc->FieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL"))->Value());
    }
    // 4.
    if (dialogo && dialogo->plano_contas_unificado == 1) {
        // The dialog's check runs first with the commitment being posted, because the lines below
        // read its Q_ContaContabil.
        dialogo->verifica_conta_contabil(c("CODIGO_EMPENHO")->Value());
        TQuery* conta = dialogo->Q_ContaContabil;
        // A closed or empty query counts as 0 for both numbers. No link to a cost object is then
        // demanded, but a cost object that is filled in gets refused below.
        const int objetos = conta->Active() && !conta->IsEmpty() ? inteiro(conta->FieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO"))) : 0;
        const int centro = conta->Active() && !conta->IsEmpty() ? inteiro(conta->FieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO"))) : 0;
        // Once the account has linked cost objects, the row must name an active one of them. A row
        // without a cost object matches nothing in SQL and is refused as well.
        if (objetos >= 1) {
            auto o = abreComValores({QStringLiteral("SELECT /*PRG #1754*/ 1 FROM KORVEL_GER.OBJETO_CUSTO O, KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO"),
                           QStringLiteral(" WHERE O.CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO AND O.ATIVO = 1"),
                           QStringLiteral("   AND CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO AND CO.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL")},
                          {{QStringLiteral("CODIGO_OBJETO_CUSTO"), c("CODIGO_OBJETO_CUSTO")->Value()},
                           {QStringLiteral("CODIGO_CONTA_CONTABIL"), conta->FieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL"))->Value()}});
            if (o->IsEmpty())
                nota_entrada_detalhe_novo_custo_local::recusa(nota_entrada_detalhe_novo_custo_local::txt::ObjetoNaoPermitido, mtError);
        }
        // An account without a cost centre may not carry a cost object, so the field has to be
        // empty here.
        if (centro == 0 && !c("CODIGO_OBJETO_CUSTO")->IsNull())
            nota_entrada_detalhe_novo_custo_local::recusa(QStringLiteral("Objeto de Custo não Permitido! A Conta Contábil ") + c("CODIGO_EMPENHO")->AsString()
                       + QStringLiteral(" não requer Objeto de Custo! Verifique o Cadastro de Plano de Contas !"),
                   mtError);
        if (!c("CODIGO_EMPENHO")->IsNull()) {
            Valores v = base;
            v.push_back({QStringLiteral("CODIGO_EMPENHO"), c("CODIGO_EMPENHO")->Value()});
            // The commitment must be active and financial, and have an account of the same number
            // in the company scope, at the last level and within the restriction for referenced
            // invoices.
            auto e = abreComValores({QStringLiteral("SELECT /*PRG #1754*/ 1 FROM KORVEL_GER.EMPENHO E, KORVEL_FIS.CONTA_CONTABIL CC"),
                           QStringLiteral(" WHERE E.CODIGO_EMPENHO = :CODIGO_EMPENHO AND E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1"),
                           QStringLiteral("   AND CC.CONTA = TO_CHAR(E.CODIGO_EMPENHO) AND ") + QString::fromLatin1(nota_entrada_detalhe_novo_custo_local::kEscopoEmpresa)
                               + QStringLiteral(" AND ") + QString::fromLatin1(nota_entrada_detalhe_novo_custo_local::kFolha) + restricao},
                          v);
            if (e->IsEmpty())
                nota_entrada_detalhe_novo_custo_local::recusa(nota_entrada_detalhe_novo_custo_local::txt::ContaEmpresa, mtError);
        }
    }
}

// Puts the chosen allocation table into the edit and calls Edit2Exit, since setting the text from
// code does not trigger the exit event that loads the description.
void TF_Nota_Entrada_Detalhe_Novo::SpeedButton2Click(QObject*)
{
    if (Edit2->CanFocus())
        Edit2->SetFocus();
    const Variant escolhido = pesquisaGlobal5(
        QStringLiteral("SELECT /*PRG #1754*/ ID_TABELA_RATEIO \"Tabela\", DESCRICAO \"Descrição\" FROM KORVEL_GER.TABELA_RATEIO ORDER BY ID_TABELA_RATEIO"), 1,
        Variant(1), Variant(2));
    if (escolhido.IsNull())
        return;
    Edit2->SetText(escolhido.AsString());
    Edit2Exit(Edit2);
}

// Shows the description for the typed table. An empty edit or a number that is not found leaves
// the label blank, so an old description never stays beside a new number.
void TF_Nota_Entrada_Detalhe_Novo::Edit2Exit(QObject*)
{
    const QString texto = Edit2->Text().trimmed();
    if (texto.isEmpty()) {
        Label39->SetCaption(QString());
        return;
    }
    Variant resultado;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_GER.TABELA_RATEIO"), QStringLiteral("DESCRICAO"), QStringLiteral("ID_TABELA_RATEIO"), resultado,
                               Variant(texto));
    Label39->SetCaption(resultado.IsNull() ? QString() : resultado.AsString());
}

// Lets the database create the distribution rows from an allocation table. The date rule comes
// first, then pending header changes are stored, because the procedure works in the database and
// cannot see edits still held by the form.
void TF_Nota_Entrada_Detalhe_Novo::SpeedButton3Click(QObject*)
{
    regraDataCusto();
    if (emEdicao(MainTable))
        gravaCabecalho();
    const QString texto = Edit2->Text().trimmed();
    if (texto.isEmpty())
        return;
    if (MessageDlg(QStringLiteral("Deseja incluir a Distribuição Financeira com base na Tabela ") + Label39->Caption() + QStringLiteral("?"),
                   mtConfirmation, {mbYes, mbNo})
        != mrYes)
        return;
    bool ok = false;
    // The whole text has to be a number: 12 is accepted, while 12a leaves ok false and raises the
    // exception, so the procedure never receives a wrongly read table.
    const qlonglong tabela = texto.toLongLong(&ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' não é um valor inteiro válido").arg(texto));
    // The block commits by itself, so cancelling in the form afterwards does not remove the new
    // rows. They are not inserted through Q_DistribuicaoCusto, so its AfterInsert and BeforePost
    // do not run for them.
    consulta({QStringLiteral("begin KORVEL_GER.pkg_tabela_rateio_item.incluir_nota_entrada_custo(:p_id_tabela_rateio, :p_sequencial_nota_entrada); commit; end;")},
             {{QStringLiteral("p_id_tabela_rateio"), Variant(tabela)}, {QStringLiteral("p_sequencial_nota_entrada"), MainTable->FieldByName(nota_entrada_detalhe_novo_custo_local::kChave)->Value()}})
        ->ExecSQL();
    // The rows exist only in the database until the query is read again; the totals follow so that
    // the labels and title buttons match them.
    reabre(Q_DistribuicaoCusto);
    reabre(Q_Total_Custo);
}

// Looks up the header's default commitment among the active financial ones and writes the choice
// to the invoice.
void TF_Nota_Entrada_Detalhe_Novo::b_empenhoClick(QObject*)
{
    if (edtEmpenho->CanFocus())
        edtEmpenho->SetFocus();
    QStringList sql = {QStringLiteral("SELECT /*PRG #1754*/ E.DESCRICAO \"Descrição\", E.CODIGO_EMPENHO \"Código\" FROM KORVEL_GER.EMPENHO E"),
                       QStringLiteral(" WHERE E.ATIVO = 1 AND E.TIPO_EMPENHO_FINANCEIRO = 1")};
    // With a unified plan only commitments that are also a last-level account in the company scope
    // are offered. The other branch needs no company, but its condition keeps :CODIGO_EMPRESA in
    // the text because the value is passed in both cases.
    if (plano_contas_unificado == 1)
        sql << QStringLiteral("   AND EXISTS (SELECT 1 FROM KORVEL_FIS.CONTA_CONTABIL CC WHERE CC.CONTA = TO_CHAR(E.CODIGO_EMPENHO) AND ")
                   + QString::fromLatin1(nota_entrada_detalhe_novo_custo_local::kEscopoEmpresa) + QStringLiteral(" AND ") + QString::fromLatin1(nota_entrada_detalhe_novo_custo_local::kFolha) + QStringLiteral(")");
    else
        sql << QStringLiteral("   AND :CODIGO_EMPRESA IS NOT NULL");
    const Variant escolhido = pesquisaGlobal(sql, 2, false, {{QStringLiteral("CODIGO_EMPRESA"), MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value()}});
    if (escolhido.IsNull())
        return;
    if (!emEdicao(MainTable))
        MainTable->Edit();
    MainTable->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->SetValue(escolhido);
    // The field was set from code, so the edit's exit handler, if one is assigned, is called by
    // hand to do what it does after typing.
    if (edtEmpenho->OnExit)
        edtEmpenho->OnExit(edtEmpenho);
}

// Looks up the header's default cost object, with a unified plan after checking the account behind
// the default commitment.
void TF_Nota_Entrada_Detalhe_Novo::b_objeto_custoClick(QObject*)
{
    if (edtObjetoCusto->CanFocus())
        edtObjetoCusto->SetFocus();
    QStringList sql = {QStringLiteral("SELECT /*PRG #1754*/ O.DESCRICAO \"Descrição\", O.CODIGO_OBJETO_CUSTO \"Código\" FROM KORVEL_GER.OBJETO_CUSTO O"),
                       QStringLiteral(" WHERE O.ATIVO = 1")};
    Valores v;
    if (plano_contas_unificado == 1) {
        verificaContaContabil(MainTable->FieldByName(QStringLiteral("CODIGO_EMPENHO"))->Value());
        // The list is narrowed only if the account has several cost objects to choose from. The
        // parameter is added together with the condition that uses it, so text and values stay in
        // step.
        if (!Q_ContaContabil->IsEmpty() && inteiro(Q_ContaContabil->FieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO"))) > 1) {
            sql << QStringLiteral("   AND EXISTS (SELECT 1 FROM KORVEL_FIS.CONTA_CONTABIL_OBJETO_CUSTO CO WHERE CO.CODIGO_OBJETO_CUSTO = O.CODIGO_OBJETO_CUSTO"
                                  " AND CO.CODIGO_CONTA_CONTABIL = :CODIGO_CONTA_CONTABIL)");
            v.push_back({QStringLiteral("CODIGO_CONTA_CONTABIL"), Q_ContaContabil->FieldByName(QStringLiteral("CODIGO_CONTA_CONTABIL"))->Value()});
        }
    }
    const Variant escolhido = pesquisaGlobal(sql, 2, false, v);
    if (escolhido.IsNull())
        return;
    if (!emEdicao(MainTable))
        MainTable->Edit();
    MainTable->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->SetValue(escolhido);
    if (edtObjetoCusto->OnExit)
        edtObjetoCusto->OnExit(edtObjetoCusto);
}

// Reads the account behind a commitment and sets the header's cost object by its rules: filled and
// locked, free to choose, or cleared and locked.
void TF_Nota_Entrada_Detalhe_Novo::verificaContaContabil(const Variant& CodigoEmpenho)
{
    Q_ContaContabil->Close();
    Q_ContaContabil->ParamByName(QStringLiteral("CODIGO_EMPENHO"))->SetValue(CodigoEmpenho);
    Q_ContaContabil->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(MainTable->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    Q_ContaContabil->Open();
    // Two of the three cases below write to the invoice, so edit mode is entered beforehand. A
    // mere check can therefore leave the header in edit state.
    if (!emEdicao(MainTable))
        MainTable->Edit();
    // No account found counts as an account without a cost centre. An empty commitment therefore
    // ends in the last case, which clears and locks the cost object.
    const int centro = Q_ContaContabil->IsEmpty() ? 0 : inteiro(Q_ContaContabil->FieldByName(QStringLiteral("POSSUI_CENTRO_CUSTO")));
    const int objetos = Q_ContaContabil->IsEmpty() ? 0 : inteiro(Q_ContaContabil->FieldByName(QStringLiteral("POSSUI_OBJETO_CUSTO")));
    // Button, read-only state and colour change together, so the field looks as it behaves.
    auto trava = [this](bool livre) {
        b_objeto_custo->SetEnabled(livre);
        edtObjetoCusto->SetReadOnly(!livre);
        cor(edtObjetoCusto, livre);
    };
    // With exactly one linked cost object there is nothing to choose: it is filled in and the
    // field locked. With three, the field is opened for a choice and its present value stays.
    if (centro == 1 && objetos == 1) {
        poe(MainTable->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")), Q_ContaContabil->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO"))->Value());
        // FindField returns null for a column the dataset lacks, where FieldByName would raise.
        // The description is thus filled only if the main table carries it.
        if (TField* d = MainTable->FindField(QStringLiteral("DESCRICAO_OBJETO_CUSTO")))
            poe(d, Q_ContaContabil->FieldByName(QStringLiteral("DESCRICAO"))->Value());
        trava(false);
    } else if (centro != 0) {
        // An invoice in situation F keeps the lock state it has and is not opened for editing
        // here.
        if (MainTable->FieldByName(QStringLiteral("SITUACAO"))->AsString() != QLatin1String("F"))
            trava(true);
    } else {
        // The account takes no cost object, so a value left from an earlier commitment is removed;
        // Q_DistribuicaoCustoBeforePost refuses the same combination in a distribution row.
        limpa(MainTable->FieldByName(QStringLiteral("CODIGO_OBJETO_CUSTO")));
        if (TField* d = MainTable->FindField(QStringLiteral("DESCRICAO_OBJETO_CUSTO")))
            limpa(d);
        trava(false);
    }
}

} // namespace korvel::invoices
