/*
 * Shows, in a read-only grid, the payable titles tied to one entry note, with their open and
 * settled values. The constructor prepares the query, its events and the grid without opening
 * anything. The caller sets pb_Sequencial_Nota_Entrada before showing the form; FormShow then
 * reopens the query, whose BeforeOpen event binds that key and whose AfterOpen event formats the
 * values.
 */
#include "payables/U_Titulo_Pagar_Vencimentos_Notas_Entrada.h"

#include "payables/titulo_pagar_comum.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/grids.h"

namespace korvel::payables {

using namespace korvel::ui;

namespace {

// Used in both halves of the UNION, which keeps their columns equal in number, order and type.
// Each half must name the title table T and the species table E.
const char* const kColunasVencimento =
    "DECODE(T.ORIGEM, 'M', 'Notas de Entradas', 'T', 'Contratos', 'A', 'Adiantamento', 'D', 'Outras Despesas', 'P', 'Previsões',"
    " 'C', 'Acadêmico', 'O', 'Conversão', 'L', 'Folha Pagamento', '') ORIGEM, T.SEQUENCIAL_TITULO_PAGAR, E.CODIGO_ESPECIE,"
    " E.DESCRICAO DESCRICAO_ESPECIE, T.NUMERO_TITULO, T.DATA_EMISSAO, T.DATA_VENCIMENTO, T.VALOR,"
    " KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO(T.SEQUENCIAL_TITULO_PAGAR) VALOR_ABERTO,"
    " KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_PAGO(T.SEQUENCIAL_TITULO_PAGAR) VALOR_LIQUIDADO";

} // namespace

TF_Titulo_Pagar_Vencimentos_Notas_Entrada::TF_Titulo_Pagar_Vencimentos_Notas_Entrada(QWidget* owner) : TF_Single_Form5(owner)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_Vencimentos_Notas_Entrada"));
    SetCaption(QStringLiteral("Vencimentos da Nota de Entrada"));
    SetClientSize(820, 300);
    Q_VencimentosNotaEntrada = new TQuery(this);
    Q_VencimentosNotaEntrada->setObjectName(QStringLiteral("Q_VencimentosNotaEntrada"));
    Q_VencimentosNotaEntrada->SetDatabaseName(QStringLiteral("Data_Base"));
    const QString colunas = QString::fromUtf8(kColunasVencimento);
    // The first half takes titles that carry the note's key themselves and have no row in
    // VENCIMENTOS_NOTA; the second takes those linked through that table. The link wins: a title
    // carrying note 5 but linked to note 7 is listed under 7 only. UNION also merges repeated
    // links to the same title, and the LEFT JOINs keep titles that have no species.
    Q_VencimentosNotaEntrada->SQL().Add(
        QStringLiteral("SELECT /* PRG #7927 */ * FROM (SELECT ") + colunas +
        QStringLiteral("  FROM KORVEL_FIN.TITULO_PAGAR T LEFT JOIN KORVEL_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
                       " WHERE T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"
                       "   AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.VENCIMENTOS_NOTA V WHERE V.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)"
                       " UNION SELECT ") + colunas +
        QStringLiteral("  FROM KORVEL_MAT.VENCIMENTOS_NOTA V JOIN KORVEL_FIN.TITULO_PAGAR T ON T.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR"
                       "  LEFT JOIN KORVEL_FIN.ESPECIE_TITULO E ON E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO"
                       " WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA) X ORDER BY X.DATA_EMISSAO, X.DATA_VENCIMENTO"));
    Q_VencimentosNotaEntrada->BeforeOpen = [this](TDataSet* d) { Q_VencimentosNotaEntradaBeforeOpen(d); };
    Q_VencimentosNotaEntrada->AfterOpen = [this](TDataSet* d) { Q_VencimentosNotaEntradaAfterOpen(d); };
    DS_VencimentosNotaEntrada = new TDataSource(this);
    DS_VencimentosNotaEntrada->SetDataSet(Q_VencimentosNotaEntrada);
    DBGrid1 = comum::controle<TDBGrid>(this, QStringLiteral("DBGrid1"), 0, 40, 820, 260);
    DBGrid1->SetAlign(alClient);
    DBGrid1->SetReadOnly(true);
    struct C { const char* campo; const char* titulo; int largura; };
    // Each campo must match a column name or alias in kColunasVencimento. The titles hold accented
    // letters, hence fromUtf8 for them and fromLatin1 for the plain field names.
    for (const C& c : {C{"ORIGEM", "Origem", 110}, C{"SEQUENCIAL_TITULO_PAGAR", "Chave", 60}, C{"CODIGO_ESPECIE", "Espécie", 60},
                       C{"NUMERO_TITULO", "Número Título", 110}, C{"DATA_EMISSAO", "Emissão", 80}, C{"DATA_VENCIMENTO", "Vencimento", 80},
                       C{"VALOR", "Valor", 90}, C{"VALOR_ABERTO", "Aberto", 90}, C{"VALOR_LIQUIDADO", "Liquidado", 90}})
        DBGrid1->AddColumn(QString::fromLatin1(c.campo), QString::fromUtf8(c.titulo), c.largura);
    DBGrid1->SetDataSource(DS_VencimentosNotaEntrada);
    OnShow = [this](QObject* s) { FormShow(s); };
    AlignControls();
}

void TF_Titulo_Pagar_Vencimentos_Notas_Entrada::FormShow(QObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    // Opening a query that is already open would keep its old rows, so it is closed first and each
    // showing reads the current note afresh.
    Q_VencimentosNotaEntrada->Close();
    Q_VencimentosNotaEntrada->Open();
}

void TF_Titulo_Pagar_Vencimentos_Notas_Entrada::Q_VencimentosNotaEntradaBeforeOpen(TDataSet*)
{
    // Bound at each opening rather than in the constructor, so a key assigned after the form was
    // created is still the one used.
    Q_VencimentosNotaEntrada->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(pb_Sequencial_Nota_Entrada);
}

void TF_Titulo_Pagar_Vencimentos_Notas_Entrada::Q_VencimentosNotaEntradaAfterOpen(TDataSet* DataSet)
{
    // Done after opening, when the result's fields are there to be found by name. The mask groups
    // thousands and always shows two decimals, even for zero.
    for (const char* n : {"VALOR", "VALOR_ABERTO", "VALOR_LIQUIDADO"})
        DataSet->FieldByName(QString::fromLatin1(n))->SetDisplayFormat(QStringLiteral("##,###,##0.00"));
}

} // namespace korvel::payables
