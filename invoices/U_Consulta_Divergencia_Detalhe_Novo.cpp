/*
 * Shows the divergences of one incoming invoice in a grid that fills the window. The constructor
 * chains query, data source, grid view and grid, so rows fetched by Q_Compra reach the screen
 * without further code. It neither binds SEQUENCIAL_NOTA_ENTRADA nor opens the query, so both must
 * happen before rows can appear. FormShow then hands the keyboard to the grid.
 */
#include "invoices/U_Consulta_Divergencia_Detalhe_Novo.h"

#include "platform/data/query.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"

namespace korvel::invoices {

using namespace korvel::ui;

TF_Consulta_Divergencia_Detalhe_Novo* F_Consulta_Divergencia_Detalhe_Novo = nullptr;

TF_Consulta_Divergencia_Detalhe_Novo::TF_Consulta_Divergencia_Detalhe_Novo(QWidget* owner) : TF_Single_Form(owner)
{
    setObjectName(QStringLiteral("F_Consulta_Divergencia_Detalhe_Novo"));
    SetCaption(QStringLiteral("Detalhes Divergências"));
    SetClientSize(760, 360);
    Q_Compra = new TQuery(this);
    Q_Compra->setObjectName(QStringLiteral("Q_Compra"));
    Q_Compra->SetDatabaseName(QStringLiteral("Data_Base"));
    // NVL keeps rows whose SITUACAO is null, since in Oracle a null compared with 'R' is never
    // true and the row would drop out. NOT EXISTS leaves out a divergence as soon as one
    // NOTA_ENTRADA_OCORR_ITEM row refers to it.
    for (const char* l : {"SELECT /*PRG #1754*/ DV.DESCRICAO OCORRENCIA, DV.VALOR_A, DV.VALOR_B, DV.TIPO",
                          "  FROM KORVEL_MAT.NOTA_ENTRADA_DIVERGENCIA DV",
                          " WHERE DV.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
                          "   AND NVL(DV.SITUACAO, 'P') <> 'R'",
                          "   AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_ENTRADA_OCORR_ITEM IT",
                          "                    WHERE IT.ID_NOTA_ENTRADA_DIVERGENCIA = DV.ID_NOTA_ENTRADA_DIVERGENCIA)",
                          " ORDER BY DV.ID_NOTA_ENTRADA_DIVERGENCIA"})
        Q_Compra->SQL().Add(QString::fromUtf8(l));
    DS_Compra = new TDataSource(this);
    DS_Compra->setObjectName(QStringLiteral("DS_Compra"));
    DS_Compra->SetDataSet(Q_Compra);

    grdDivergenciasDBTableView1 = new TcxGridDBTableView(this, QStringLiteral("grdDivergenciasDBTableView1"));
    struct C { const char* campo; const char* titulo; int largura; };
    // Titles are read as UTF-8 because of accents such as in "Ocorrência"; field names are plain
    // ASCII and also complete each column's object name.
    for (const C& c : {C{"TIPO", "Tipo", 50}, C{"OCORRENCIA", "Ocorrência", 470}, C{"VALOR_A", "Valor A", 110}, C{"VALOR_B", "Valor B", 110}}) {
        TcxGridColumn* col = grdDivergenciasDBTableView1->CreateColumn(QStringLiteral("grdDivergenciasDBTableView1") + QString::fromLatin1(c.campo));
        col->SetFieldName(QString::fromLatin1(c.campo));
        col->SetCaption(QString::fromUtf8(c.titulo));
        col->SetWidth(c.largura);
    }
    grdDivergenciasDBTableView1->DataController()->SetDataSource(DS_Compra);
    // Mandatory divergences in red; the selected row white on dark blue.
    grdDivergenciasDBTableView1->OnGetContentStyle = [this](TcxGridTableView* v, int r, TcxGridColumn*, TcxCellStyle& s) {
        // The focused row returns early, otherwise the TIPO test below would replace its white
        // text with red or black.
        if (r == v->DataController()->FocusedRecordIndex()) {
            s.Color = QColor(10, 36, 106);
            s.TextColor = Qt::white;
            return;
        }
        // TIPO is read from the row being painted, r, and not from the dataset's current record,
        // which need not be the same row.
        TcxGridColumn* tipo = grdDivergenciasDBTableView1->GetColumnByFieldName(QStringLiteral("TIPO"));
        s.TextColor = v->DataController()->Values(r, tipo->Index()).AsString() == QLatin1String("O") ? QColor(Qt::red) : QColor(Qt::black);
    };
    grdDivergencias = new TcxGrid(this);
    grdDivergencias->setObjectName(QStringLiteral("grdDivergencias"));
    grdDivergencias->SetView(grdDivergenciasDBTableView1);
    grdDivergencias->SetAlign(alClient);
    AlignControls();
    OnShow = [this](QObject* s) { FormShow(s); };
}

void TF_Consulta_Divergencia_Detalhe_Novo::FormShow(QObject* Sender)
{
    // The inherited handler runs first, so the focus set here is the last word. CanFocus guards
    // against a grid that cannot take it yet.
    TF_Single_Form::FormShow(Sender);
    if (grdDivergencias->CanFocus())
        grdDivergencias->SetFocus();
}

} // namespace korvel::invoices
