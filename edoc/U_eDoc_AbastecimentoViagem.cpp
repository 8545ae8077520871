// The trip-fuelling printout of the CT-e view: the fuelling orders of the trips the selected CT-e
// travel on, in order number, a dividing line after every odd one; printed or previewed as the
// document-printing dialog asks.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_CTe.h"

#include "edoc/relatorio_bandas.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/print/U_Preview.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;
using namespace korvel::report;
using namespace bandas;

// Sets up the query and the report layout that previewAbastecimentoViagem later runs, so it has to
// be called first: the preview uses both objects without testing them. The two methods meet in key
// list 5, which the preview fills with the selected CT-e and the query reads back through
// CLAUSULA_IN to find their trips. The bands hold no data of their own; their BeforePrint handlers
// load the logo and read the current row while the report prints.
void TF_eDoc::montaAbastecimentoViagem()
{
    Q_CTE_Viagem_Abastecimento = new TQuery(this);
    Q_CTE_Viagem_Abastecimento->setObjectName(QStringLiteral("Q_CTE_Viagem_Abastecimento"));
    Q_CTE_Viagem_Abastecimento->SetDatabaseName(QStringLiteral("Data_Base"));
    // MAX keeps one driver name per order, so several CT-e on a trip do not multiply its rows. The
    // outer join on fornecedor keeps an order whose supplier is not found, with an empty name.
    // ROW_NUMBER counts by the same two columns as the final ORDER BY; change one and the other
    // must follow, or pag_par_impar, which runs 1, 0, 1, 0, stops alternating down the page.
    Q_CTE_Viagem_Abastecimento->SQL().SetText(QStringLiteral(
        "SELECT a.id_cte_viagem_abastecimento, a.codigo_ordem_abastecimento, a.numero_ordem, a.litros, a.data_cancelamento,\n"
        "       v.id_cte_viagem, v.descricao viagem, v.data_emissao, f.razao_social fornecedor,\n"
        "       (SELECT MAX(m.nome) FROM KORVEL_FIS.cte_motorista m, KORVEL_FIS.cte_viagem_pedido p2\n"
        "         WHERE p2.id_cte_viagem = a.id_cte_viagem AND m.id_cte = p2.id_cte) motorista,\n"
        "       MOD(ROW_NUMBER() OVER (ORDER BY a.codigo_ordem_abastecimento, a.id_cte_viagem_abastecimento), 2) pag_par_impar\n"
        "  FROM KORVEL_FIS.cte_viagem_abastecimento a, KORVEL_FIS.cte_viagem v, KORVEL_MAT.fornecedor f\n"
        " WHERE a.id_cte_viagem IN (SELECT p.id_cte_viagem FROM KORVEL_FIS.cte_viagem_pedido p\n"
        "                            WHERE p.id_cte IN (SELECT k.numero FROM KORVEL.CLAUSULA_IN k WHERE k.chave = 5))\n"
        "   AND v.id_cte_viagem = a.id_cte_viagem\n"
        "   AND f.codigo_fornecedor (+) = a.codigo_fornecedor\n"
        " ORDER BY a.codigo_ordem_abastecimento, a.id_cte_viagem_abastecimento"));

    ppRViagemAbastecimento = new TppReport(this);
    ppRViagemAbastecimento->setObjectName(QStringLiteral("ppRViagemAbastecimento"));
    ppRViagemAbastecimento->ReportTitle = QStringLiteral("Abastecimento Viagem");
    ppRViagemAbastecimento->DataSet = Q_CTE_Viagem_Abastecimento;
    ppRViagemAbastecimento->PrintIfEmpty = false;
    const int w = ppRViagemAbastecimento->PrintableRect().width();

    auto* topo = ppRViagemAbastecimento->CreateBand(rbPageHeader);
    topo->Name = QStringLiteral("ppHeaderBandAbastecimento");
    topo->Height = 96;
    topo->BeforePrint = [this](TQRBand*, bool&) { carregaLogoRelatorio(ppImageAbastecimento); };
    ppImageAbastecimento = topo->Add<TQRImage>();
    ppImageAbastecimento->Name = QStringLiteral("ppImageAbastecimento");
    ppImageAbastecimento->Left = 0;
    ppImageAbastecimento->Top = 0;
    ppImageAbastecimento->Width = 100;
    ppImageAbastecimento->Height = 60;
    ppImageAbastecimento->Stretch = true;
    rotulo(topo, QStringLiteral("ABASTECIMENTO DE VIAGEM"), 110, 16, w - 110, 12, true)->Alignment = taCenter;
    // Each entry gives title, field, left edge and width: Viagem takes 70 to 260 and Data starts
    // at 262. Litros takes what the printable width leaves, so with w at 740 it is 86 wide.
    const Coluna colunasAbastecimento[] = {
        {"Ordem", "CODIGO_ORDEM_ABASTECIMENTO", 0, 60, taRightJustify, ""},
        {"Viagem", "VIAGEM", 70, 190, taLeftJustify, ""},
        {"Data", "DATA_EMISSAO", 262, 70, taLeftJustify, "dd/mm/yyyy"},
        {"Motorista", "MOTORISTA", 334, 150, taLeftJustify, ""},
        {"Posto", "FORNECEDOR", 486, 166, taLeftJustify, ""},
        {"Litros", "LITROS", 654, w - 654, taRightJustify, "#,##0.000"},
    };
    auto* detalhe = ppRViagemAbastecimento->CreateBand(rbDetail);
    detalhe->Name = QStringLiteral("ppDetailBandAbastecimento");
    detalhe->Height = 22;
    // Runs only at print time, so it can use ppLinhaDivisoria although the line is created further
    // down.
    detalhe->BeforePrint = [this](TQRBand*, bool&) {
        ppLinhaDivisoria->Enabled = Q_CTE_Viagem_Abastecimento->FieldByName(QStringLiteral("PAG_PAR_IMPAR"))->AsInteger() == 1;
    };
    colunas(topo, 76, 8, detalhe, Q_CTE_Viagem_Abastecimento, 2, 8, colunasAbastecimento);
    ppLinhaDivisoria = detalhe->Add<TQRShape>();
    ppLinhaDivisoria->Name = QStringLiteral("ppLinhaDivisoria");
    ppLinhaDivisoria->Shape = qrsHorLine;
    ppLinhaDivisoria->Left = 0;
    ppLinhaDivisoria->Top = 20;
    ppLinhaDivisoria->Width = w;
    ppLinhaDivisoria->Height = 1;
}

void TF_eDoc::previewAbastecimentoViagem(bool p_imprimir)
{
    // Emptied first, or the trips of an earlier printout would join this one.
    U_Rotinas_BD::LimpaClausulaIn(5);
    try {
        TQuery* selecao = visaoCTe->selecionarCTe();
        for (selecao->First(); !selecao->Eof(); selecao->Next())
            U_Rotinas_BD::InsereClausulaIn(5, Variant(selecao->FieldByName(QStringLiteral("id_cte"))->AsFloat()));
    } catch (const std::exception&) {
        // What could be selected is printed.
    }
    // An open query would keep the rows of the previous list, so it is closed and opened again
    // once the new keys are in.
    Q_CTE_Viagem_Abastecimento->Close();
    Q_CTE_Viagem_Abastecimento->Open();
    if (Q_CTE_Viagem_Abastecimento->IsEmpty()) {
        MessageDlg(QStringLiteral("Não foi Encontrado Dados para a Impressão!"), mtWarning, {mbOK});
        return;
    }
    if (p_imprimir) {
        imprimeRelatorio(ppRViagemAbastecimento, false);
        return;
    }
    habilitaBotoes(false, false);
    // The destructor makes the restoring call on the way out, also when imprimeRelatorio throws. A
    // direct print has returned above without changing the buttons.
    struct Reabilita {
        TF_eDoc* f;
        ~Reabilita() { f->habilitaBotoes(true, false); }
    } reabilita{this};
    imprimeRelatorio(ppRViagemAbastecimento, true);
}

} // namespace korvel::edoc
