// The payable titles the import proposes, as the clerk works them: for a CT-e, every confirmed
// category rebuilds them from the document's billing group or from the carrier's freight
// instalment plan; the clerk adds and deletes CT-e titles and picks their supplier; advance titles
// stay as they were picked, drawn in blue.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/de_para_comum.h"
#include "xml_import/textos_de_para.h"

#include "bindings/procCTe_v200.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/valores_decimais.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

#include <QDate>

namespace korvel::xml_import {

using namespace korvel::ui;
using invoices::Valor;


// Ties the titles table and its grid to their handlers, then fills and edits the rows those
// handlers watch. Writing Fornecedor, whether by the grid, the search button or the insert button,
// runs the change handler that fills RazaoSocial, so the three paths share one lookup. The
// Adiantamento flag, 0 on a new row and 1 on an advance, decides whether a row can be edited and
// how it is coloured. This wiring has to run before rows are appended, or they miss their
// defaults.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ligaEventosTitulos()
{
    RxMTitulos->OnNewRecord = [this](TDataSet* d) { RxMTitulosNewRecord(d); };
    RxMTitulos->FieldByName(QStringLiteral("Fornecedor"))->OnChange = [this](TField* f) { RxMTitulosfornecedorChange(f); };
    comum::ligaPesquisaFornecedor(cxGrid2DBTableView1, [this](QObject* s) { cxGrid2DBTableView1FornedeorPropertiesButtonClick(s); });
    // An advance title stays as it was picked.
    cxGrid2DBTableView1->OnEditing = [this](TcxGridTableView*, int registro, TcxGridColumn*, bool& permite) {
        TcxGridColumn* c = cxGrid2DBTableView1->GetColumnByFieldName(QStringLiteral("Adiantamento"));
        if (VarToStr(cxGrid2DBTableView1->DataController()->Values(registro, c->Index())) == QLatin1String("1"))
            permite = false;
    };
    cxGrid2DBTableView1->OnGetContentStyle = [this](TcxGridTableView*, int registro, TcxGridColumn*, TcxCellStyle& estilo) {
        cxGrid2DBTableView1CustomDrawCell(registro, estilo);
    };
}

// The insert, delete and proposal methods return at once for an NF-e, so here the buttons and the
// grid keep the state they had.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::geraTitulosAutomaticos()
{
    if (vTipoDocumentoXML == QLatin1String("NFe"))
        return;
    // A blank or non-numeric category text converts to 0 rather than failing.
    const bool editaveis = comum::propoeTitulosCTe({Q_VerificaTransportadora, RxMTitulos, codFornec,
                                                    edt_CategoriaEntrada->Text().trimmed().toLongLong(), NumeroNota, DataEmissao,
                                                    ValorTotal, Ref<IXMLNode>(DocXMLCTe->Get_CTe()->Get_infCte())});
    // One answer from the proposal governs both buttons and grid editing, so the three cannot
    // drift apart.
    sbInserirTitulo->SetEnabled(editaveis);
    sbExcluirTitulo->SetEnabled(editaveis);
    cxGrid2DBTableView1->SetEditing(editaveis);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::sbInserirTituloClick(QObject*)
{
    if (vTipoDocumentoXML == QLatin1String("NFe"))
        return;
    // Append runs RxMTitulosNewRecord, which sets Adiantamento to 0 and so leaves the new row open
    // to editing.
    RxMTitulos->Append();
    RxMTitulos->FieldByName(QStringLiteral("Valor"))->SetAsFloat(0);
    RxMTitulos->FieldByName(QStringLiteral("NumeroDuplicata"))->SetAsString(QStringLiteral("0"));
    RxMTitulos->FieldByName(QStringLiteral("DataVencimento"))
        ->SetValue(comum::dataDeTexto(DataEmissao));
    // Fornecedor must be set before RazaoSocial: its change handler writes the registered name,
    // which the next line replaces with the sender's caption. In the reverse order the caption
    // would be lost.
    RxMTitulos->FieldByName(QStringLiteral("Fornecedor"))->SetAsFloat(codFornec);
    RxMTitulos->FieldByName(QStringLiteral("RazaoSocial"))->SetAsString(L_Remetente->Caption());
    RxMTitulos->Post();
    if (cxGrid2->CanFocus())
        cxGrid2->SetFocus();
    cxGrid2DBTableView1->SetFocusedColumn(cxGrid2DBTableView1->GetColumnByFieldName(QStringLiteral("Fornecedor")));
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::sbExcluirTituloClick(QObject*)
{
    if (vTipoDocumentoXML == QLatin1String("NFe"))
        return;
    if (!RxMTitulos->IsEmpty())
        RxMTitulos->Delete();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMTitulosfornecedorChange(TField* Sender)
{
    // Clearing the code leaves the previous name in place and spares the query.
    if (Sender->AsString().isEmpty())
        return;
    auto q = invoices::detalhe::abre({QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR")},
                                     {{QStringLiteral("CODIGO_FORNECEDOR"), Variant(Sender->AsFloat())}});
    // An unknown code raises before RazaoSocial is touched.
    if (q->IsEmpty())
        throw Exception(QStringLiteral("Fornecedor não existe!"));
    // During an insert the row is already in dsInsert, so Edit is called only from a browsing
    // state.
    if (RxMTitulos->State() != dsEdit && RxMTitulos->State() != dsInsert)
        RxMTitulos->Edit();
    RxMTitulos->FieldByName(QStringLiteral("RazaoSocial"))->SetAsString(q->Fields(0)->AsString());
}

// These are defaults only: the advance form overwrites both fields with the title's key and 1
// after its own Append.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMTitulosNewRecord(TDataSet* DataSet)
{
    DataSet->FieldByName(QStringLiteral("Adiantamento"))->SetAsInteger(0);
    DataSet->FieldByName(QStringLiteral("Sequencial"))->SetAsInteger(0);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid2DBTableView1FornedeorPropertiesButtonClick(QObject*)
{
    // The button tests the advance flag itself, so the supplier of an advance stays locked without
    // relying on OnEditing.
    if (RxMTitulos->IsEmpty() || RxMTitulos->FieldByName(QStringLiteral("Adiantamento"))->AsInteger() == 1)
        return;
    const QString codigo = AbrePesquisa(6);
    if (codigo.isEmpty())
        return;
    if (RxMTitulos->State() != dsEdit && RxMTitulos->State() != dsInsert)
        RxMTitulos->Edit();
    // This assignment triggers the change handler, which brings the name along.
    RxMTitulos->FieldByName(QStringLiteral("Fornecedor"))->SetAsString(codigo);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid2DBTableView1CustomDrawCell(int Record, TcxCellStyle& Style)
{
    Style.TextColor = QColor(Qt::black);
    TcxGridColumn* c = cxGrid2DBTableView1->GetColumnByFieldName(QStringLiteral("Adiantamento"));
    // The flag is read from the record being painted, not from the table's current row, which may
    // be another one.
    if (VarToStr(cxGrid2DBTableView1->DataController()->Values(Record, c->Index())) == QLatin1String("1"))
        Style.TextColor = QColor(Qt::blue);
}

} // namespace korvel::xml_import
