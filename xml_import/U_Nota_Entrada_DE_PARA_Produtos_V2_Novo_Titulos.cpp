// The payable titles of a CT-e as the clerk works them: every confirmed category proposes them
// again, from the bill or the carrier's instalment plan, unless the clerk changed them since and
// would rather keep them; the clerk adds and deletes titles and picks their supplier.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/de_para_comum.h"
#include "xml_import/textos_de_para.h"

#include "bindings/procCTe_v200.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

namespace korvel::xml_import {

using namespace korvel::ui;

namespace {
// Keeps the payable titles in RxMTitulos in step with the category and the clerk's own changes.
// Two flags carry the logic: titulosAlterados_ goes up when a title is posted or deleted, and
// propondoTitulos_ is up while geraTitulosAutomaticos writes, so that its own rows do not count as
// the clerk's. The proposal, insertion and deletion all return at once for an NF-e. A supplier set
// in a title, by hand or by the search, passes through RxMTitulosfornecedorChange, which checks it
// and fills in the name.
const QString kTitulosAlterados =
    QStringLiteral("Os títulos a pagar foram alterados. Deseja gerar os títulos novamente para a categoria informada?");
}

// Needs the titles table, its grid and both buttons to exist already, since it attaches handlers
// directly to them.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::ligaEventosTitulos()
{
    sbInserirTitulo->OnClick = [this](QObject* s) { sbInserirTituloClick(s); };
    sbExcluirTitulo->OnClick = [this](QObject* s) { sbExcluirTituloClick(s); };
    RxMTitulos->FieldByName(QStringLiteral("Fornecedor"))->OnChange = [this](TField* f) { RxMTitulosfornecedorChange(f); };
    // One handler serves posting and deleting, because either makes the titles differ from the
    // last proposal.
    auto alterado = [this](TDataSet*) {
        if (!propondoTitulos_)
            titulosAlterados_ = true;
    };
    RxMTitulos->AfterPost = alterado;
    RxMTitulos->AfterDelete = alterado;
    comum::ligaPesquisaFornecedor(cxGrid2DBTableView1, [this](QObject* s) { cxGrid2DBTableView1FornedeorPropertiesButtonClick(s); });
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::geraTitulosAutomaticos()
{
    // An NF-e keeps the titles of its load.
    if (vEspecieXML == QLatin1String("NFe"))
        return;
    // Any answer but Yes leaves the titles and the flag as they are, so the next confirmed
    // category asks again.
    if (titulosAlterados_ && MessageDlg(kTitulosAlterados, mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    propondoTitulos_ = true;
    // The destructor lowers the flag on every way out, exceptions included. If it stayed up, later
    // changes by the clerk would go unnoticed and be replaced without the question.
    struct Fim {
        bool& f;
        ~Fim() { f = false; }
    } fim{propondoTitulos_};
    bool ok = false;
    // A text that is not a whole number, such as "12a" or an empty one, is passed on as category
    // 0.
    const qint64 categoria = edt_CategoriaEntrada->Text().trimmed().toLongLong(&ok);
    const bool editaveis = comum::propoeTitulosCTe({Q_VerificaTransportadora, RxMTitulos, fornecedorTitulos(), ok ? categoria : 0, NumeroNota,
                                                    DataEmissao, ValorTotal, infCteDocumento()});
    sbInserirTitulo->SetEnabled(editaveis);
    sbExcluirTitulo->SetEnabled(editaveis);
    cxGrid2DBTableView1->SetEditing(editaveis);
    titulosAlterados_ = false;
}

double TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::fornecedorTitulos() const { return codFornec; }

Ref<IXMLNode> TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::infCteDocumento() const
{
    // Valid only with a CT-e bound, as DocXMLCTe is used without a test; geraTitulosAutomaticos
    // gets here after its NF-e return.
    return Ref<IXMLNode>(DocXMLCTe->Get_CTe()->Get_infCte());
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::sbInserirTituloClick(QObject*)
{
    if (vEspecieXML == QLatin1String("NFe"))
        return;
    RxMTitulos->Append();
    RxMTitulos->FieldByName(QStringLiteral("Valor"))->SetAsFloat(0);
    RxMTitulos->FieldByName(QStringLiteral("NumeroDuplicata"))->SetAsString(QStringLiteral("0"));
    RxMTitulos->FieldByName(QStringLiteral("DataVencimento"))->SetValue(comum::dataDeTexto(DataEmissao));
    // Setting the supplier runs its change handler, which writes the registered name. The next
    // line then puts the header's caption in its place, so the order decides which name stays.
    RxMTitulos->FieldByName(QStringLiteral("Fornecedor"))->SetAsFloat(fornecedorTitulos());
    RxMTitulos->FieldByName(QStringLiteral("RazaoSocial"))->SetAsString(L_Remetente->Caption());
    // Posting outside a proposal raises titulosAlterados_, so an added title is protected by the
    // question.
    RxMTitulos->Post();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::sbExcluirTituloClick(QObject*)
{
    if (vEspecieXML == QLatin1String("NFe"))
        return;
    if (!RxMTitulos->IsEmpty())
        RxMTitulos->Delete();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::Adiciona1Click(QObject* Sender) { sbInserirTituloClick(Sender); }
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::Exclui1Click(QObject* Sender) { sbExcluirTituloClick(Sender); }

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::cxGrid2DBTableView1FornedeorPropertiesButtonClick(QObject*)
{
    const QString fornecedor = retornaPesquisa(6);
    if (fornecedor.isEmpty())
        return;
    // A field can be written only while its row is in edit or insert state.
    if (RxMTitulos->State() != dsEdit && RxMTitulos->State() != dsInsert)
        RxMTitulos->Edit();
    RxMTitulos->FieldByName(QStringLiteral("Fornecedor"))->SetAsString(fornecedor);
}


void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RxMTitulosfornecedorChange(TField* Sender)
{
    // A cleared supplier is not looked up, and the name already on the row stays.
    if (Sender->IsNull() || Sender->AsString().isEmpty())
        return;
    auto q = invoices::detalhe::abre({QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO")},
                                     {{QStringLiteral("CODIGO"), Sender->Value()}});
    if (q->IsEmpty()) {
        MessageBox(prefixoMensagem() + QStringLiteral("Fornecedor não existe!"), QStringLiteral("Títulos"), MB_ICONINFORMATION);
        // Ends the change here, before the name is read from an empty result.
        Abort();
    }
    if (RxMTitulos->State() != dsEdit && RxMTitulos->State() != dsInsert)
        RxMTitulos->Edit();
    RxMTitulos->FieldByName(QStringLiteral("RazaoSocial"))->SetAsString(q->Fields(0)->AsString());
}

} // namespace korvel::xml_import
