// The payable titles the import proposes, as the clerk works them: for a CT-e, every confirmed
// category rebuilds them from the document's billing group or from the carrier's freight
// instalment plan; the clerk adds and deletes CT-e titles and picks their supplier; advance titles
// stay as they were picked, drawn in blue.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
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

namespace {

Ref<IXMLNode> filhoTitulo(const Ref<IXMLNode>& no, const QString& nome)
{
    return no ? no->ChildNodes()->FindNode(nome) : Ref<IXMLNode>();
}

// The emission date "dd/mm/yyyy" of the loading; an empty or broken text raises the platform's
// conversion error, as the plan cannot be dated without it.
double emissaoDosTitulos(const QString& texto)
{
    const QDate d = QDate::fromString(texto, QStringLiteral("dd/MM/yyyy"));
    if (!d.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date").arg(texto));
    return EncodeDate(d.year(), d.month(), d.day());
}

} // namespace

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ligaEventosTitulos()
{
    RxMTitulos->OnNewRecord = [this](TDataSet* d) { RxMTitulosNewRecord(d); };
    RxMTitulos->FieldByName(QStringLiteral("Fornecedor"))->OnChange = [this](TField* f) { RxMTitulosfornecedorChange(f); };
    TcxGridColumn* fornecedor = cxGrid2DBTableView1->GetColumnByFieldName(QStringLiteral("Fornecedor"));
    fornecedor->SetButtonEditable(true);
    fornecedor->OnButtonClick = [this](TcxGridColumn* c, int registro) {
        if (registro >= 0)
            cxGrid2DBTableView1->DataController()->SetFocusedRecordIndex(registro);
        cxGrid2DBTableView1FornedeorPropertiesButtonClick(c);
    };
    cxGrid2DBTableView1->OnEditKeyDown = [this](TcxGridTableView*, TcxGridColumn* item, TKey& key) {
        if (key == ui::VK_F3 && item && item->FieldName() == QLatin1String("Fornecedor")) {
            key = VK_NONE;
            cxGrid2DBTableView1FornedeorPropertiesButtonClick(item);
        }
    };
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

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::geraTitulosAutomaticos()
{
    if (vTipoDocumentoXML == QLatin1String("NFe"))
        return;
    Q_VerificaTransportadora->Close();
    Q_VerificaTransportadora->ParamByName(QStringLiteral("CODIGO_FORNECEDOR"))->SetAsFloat(codFornec);
    Q_VerificaTransportadora->ParamByName(QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"))
        ->SetValue(Variant(edt_CategoriaEntrada->Text().trimmed().toLongLong()));
    Q_VerificaTransportadora->Open();
    auto campo = [this](const char* nome) { return Q_VerificaTransportadora->FieldByName(QString::fromLatin1(nome)); };

    sbInserirTitulo->SetEnabled(true);
    sbExcluirTitulo->SetEnabled(true);
    cxGrid2DBTableView1->SetEditing(true);
    RxMTitulos->EmptyTable();
    int sequencial = 0;
    auto novoTitulo = [&](const Variant& valor, const Variant& vencimento, int aprovado, const QString& razao) {
        RxMTitulos->Append();
        RxMTitulos->FieldByName(QStringLiteral("Valor"))->SetValue(valor);
        RxMTitulos->FieldByName(QStringLiteral("NumeroDuplicata"))->SetAsString(NumeroNota.left(7));
        RxMTitulos->FieldByName(QStringLiteral("DataVencimento"))->SetValue(vencimento);
        RxMTitulos->FieldByName(QStringLiteral("Fornecedor"))->SetAsFloat(codFornec);
        // The carrier's name replaces the supplier's, empty when the issuer has no carrier record.
        RxMTitulos->FieldByName(QStringLiteral("RazaoSocial"))->SetAsString(razao);
        RxMTitulos->FieldByName(QStringLiteral("Sequencial"))->SetAsInteger(sequencial++);
        RxMTitulos->FieldByName(QStringLiteral("Aprovado"))->SetAsInteger(aprovado);
        RxMTitulos->Post();
    };

    const bool plano = !Q_VerificaTransportadora->IsEmpty() && campo("GERA_TITULO_FRETE_AUTO")->AsInteger() == 1;
    if (!plano) {
        const QString razao = Q_VerificaTransportadora->IsEmpty() ? QString() : campo("RAZAO_SOCIAL")->AsString();
        auto inf = DocXMLCTe->Get_CTe()->Get_infCte();
        Ref<IXMLNode> cobr = filhoTitulo(filhoTitulo(Ref<IXMLNode>(inf), QStringLiteral("infCTeNorm")), QStringLiteral("cobr"));
        const Variant emissao = DataEmissao.isEmpty() || DataEmissao == QLatin1String("//") ? Variant()
                                                                                             : Variant::FromDate(emissaoDosTitulos(DataEmissao));
        const Ref<IXMLNode> fatura = filhoTitulo(cobr, QStringLiteral("fat"));
        for (Ref<IXMLNode> no = fatura; no; no = no->NextSibling()) {
            // Only the invoice node carries the original value; the duplicates follow without one.
            Ref<IXMLNode> original = filhoTitulo(no, QStringLiteral("vOrig"));
            const Variant valor = original && !original->Text().trimmed().isEmpty() ? NumeroDocumento(original->Text()) : Variant();
            novoTitulo(valor, emissao, 0, razao);
        }
        // Billed by its duplicates alone: each one is a title of its own value and due date (the
        // emission date when it gives none), as when the document was loaded, so a confirmed
        // category does not leave the carrier's bill without a title.
        if (!fatura) {
            for (Ref<IXMLNode> no = filhoTitulo(cobr, QStringLiteral("dup")); no; no = no->NextSibling()) {
                if (no->NodeName() != QLatin1String("dup"))
                    continue;
                const Ref<IXMLNode> valor = filhoTitulo(no, QStringLiteral("vDup"));
                const Ref<IXMLNode> vencimento = filhoTitulo(no, QStringLiteral("dVenc"));
                const QString data = vencimento ? vencimento->Text().trimmed() : QString();
                const QDate dia = QDate::fromString(data, QStringLiteral("yyyy-MM-dd"));
                novoTitulo(valor && !valor->Text().trimmed().isEmpty() ? NumeroDocumento(valor->Text()) : Variant(),
                           dia.isValid() ? Variant::FromDate(EncodeDate(dia.year(), dia.month(), dia.day())) : emissao, 0, razao);
            }
        }
        RxMTitulos->First();
        return;
    }

    sbInserirTitulo->SetEnabled(false);
    sbExcluirTitulo->SetEnabled(false);
    cxGrid2DBTableView1->SetEditing(false);
    const Variant totalDocumento = NumeroDocumento(ValorTotal);
    if (totalDocumento.IsNull())
        throw EConvertError(QStringLiteral("'' is not a valid floating point value"));
    const Valor total = Valor::De(totalDocumento);
    const double emissao = emissaoDosTitulos(DataEmissao);
    Valor acumulado;
    for (Q_VerificaTransportadora->First(); !Q_VerificaTransportadora->Eof(); Q_VerificaTransportadora->Next()) {
        const qint64 numero = campo("NUMERO")->AsInteger();
        const qint64 ultima = campo("ULTIMA_PARCELA")->AsInteger();
        Valor valor;
        if (numero != ultima) {
            valor = (Valor::De(campo("PERCENTUAL")) * total / Valor(100)).Arredonda(2);
            acumulado += valor;
        } else {
            // The last instalment takes what the others left, whatever its percentage.
            valor = total - acumulado;
        }
        if (valor > Valor(0))
            novoTitulo(valor.AsVariant(), Variant::FromDate(emissao + campo("DIAS_VENCIMENTO")->AsFloat()),
                       numero == 1 && ultima > 1 ? 1 : 0, campo("RAZAO_SOCIAL")->AsString());
    }
    RxMTitulos->First();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::sbInserirTituloClick(QObject*)
{
    if (vTipoDocumentoXML == QLatin1String("NFe"))
        return;
    RxMTitulos->Append();
    RxMTitulos->FieldByName(QStringLiteral("Valor"))->SetAsFloat(0);
    RxMTitulos->FieldByName(QStringLiteral("NumeroDuplicata"))->SetAsString(QStringLiteral("0"));
    RxMTitulos->FieldByName(QStringLiteral("DataVencimento"))
        ->SetValue(DataEmissao.isEmpty() || DataEmissao == QLatin1String("//") ? Variant() : Variant::FromDate(emissaoDosTitulos(DataEmissao)));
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
    if (Sender->AsString().isEmpty())
        return;
    auto q = invoices::detalhe::abre({QStringLiteral("SELECT RAZAO_SOCIAL FROM KORVEL_MAT.FORNECEDOR WHERE CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR")},
                                     {{QStringLiteral("CODIGO_FORNECEDOR"), Variant(Sender->AsFloat())}});
    if (q->IsEmpty())
        throw Exception(QStringLiteral("Fornecedor não existe!"));
    if (RxMTitulos->State() != dsEdit && RxMTitulos->State() != dsInsert)
        RxMTitulos->Edit();
    RxMTitulos->FieldByName(QStringLiteral("RazaoSocial"))->SetAsString(q->Fields(0)->AsString());
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMTitulosNewRecord(TDataSet* DataSet)
{
    DataSet->FieldByName(QStringLiteral("Adiantamento"))->SetAsInteger(0);
    DataSet->FieldByName(QStringLiteral("Sequencial"))->SetAsInteger(0);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid2DBTableView1FornedeorPropertiesButtonClick(QObject*)
{
    if (RxMTitulos->IsEmpty() || RxMTitulos->FieldByName(QStringLiteral("Adiantamento"))->AsInteger() == 1)
        return;
    const QString codigo = AbrePesquisa(6);
    if (codigo.isEmpty())
        return;
    if (RxMTitulos->State() != dsEdit && RxMTitulos->State() != dsInsert)
        RxMTitulos->Edit();
    RxMTitulos->FieldByName(QStringLiteral("Fornecedor"))->SetAsString(codigo);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid2DBTableView1CustomDrawCell(int Record, TcxCellStyle& Style)
{
    Style.TextColor = QColor(Qt::black);
    TcxGridColumn* c = cxGrid2DBTableView1->GetColumnByFieldName(QStringLiteral("Adiantamento"));
    if (VarToStr(cxGrid2DBTableView1->DataController()->Values(Record, c->Index())) == QLatin1String("1"))
        Style.TextColor = QColor(Qt::blue);
}

} // namespace korvel::xml_import
