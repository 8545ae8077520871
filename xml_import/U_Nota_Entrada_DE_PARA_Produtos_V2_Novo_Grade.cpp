// The item fields' own checks, which the matching's writes pass through as a clerk's edits do: a
// material completes its row (name, units, factor, direct application, warehouse), an entry CFOP
// must be one of the row's candidates, and each company tax code must exist and decides whether
// its rate stays open.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"
#include "xml_import/de_para_comum.h"
#include "xml_import/de_para_comum_tela.h"
#include "xml_import/textos_de_para.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/valores_decimais.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

namespace korvel::xml_import {

using namespace korvel::ui;
using invoices::Valor;
using invoices::detalhe::abre;

// Wires the header, titles, searches, distribution and purchase orders first, then the events of
// the item table and its grid. The handlers capture the form's raw pointer, so they must not
// outlive the form.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::ligaEventos()
{
    comum::ligaCabecalho(this);
    // F3 in this form's category edit opens the category search.
    edt_CategoriaEntrada->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers) { edt_CategoriaEntradaKeyDown(s, k); };
    ligaEventosTitulos();
    ligaPesquisas();
    ligaDistribuicao();
    ligaOrdemCompra();

    TRxMemoryData* t = RxMemoryData;
    auto campo = [t](const char* nome) { return t->FieldByName(QString::fromLatin1(nome)); };
    t->OnNewRecord = [this](TDataSet* d) { RxMemoryDataNewRecord(d); };
    t->AfterOpen = [this](TDataSet* d) { RxMemoryDataAfterOpen(d); };
    t->AfterScroll = [this](TDataSet* d) { RxMemoryDataAfterScroll(d); };
    // An open that took place before the handler was assigned has not run it, so it is called once
    // by hand here.
    RxMemoryDataAfterOpen(t);
    campo("ProdutoPara")->OnChange = [this](TField* f) { RxMemoryDataProdutoParaChange(f); };
    comum::ligaCodigosItem(this);
    cxGrid1DBBandedTableView1->OnEditKeyDown = [this](TcxGridTableView*, TcxGridColumn* item, TKey& key) {
        cxGrid1DBBandedTableView1EditKeyDown(item, key);
    };
}

// --- the material of a row ---------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::AtualizaFatorConversao(const QString& CodigoMaterial, const QString& UnidadeDANFE)
{
    // Takes the factor the view gives for this material and unit. When there is no conversion row
    // the method leaves FatorConversao as it was, which refrescaLinha relies on when it calls this
    // twice.
    auto q = abre({QStringLiteral("SELECT FATOR_CONVERSAO FROM KORVEL_MAT.V_CONVERSAO_UNIDADE"),
                   QStringLiteral(" WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL AND UNIDADE_MEDIDA_CONVERSAO = :UNIDADE")},
                  {{QStringLiteral("CODIGO_MATERIAL"), Variant(CodigoMaterial)}, {QStringLiteral("UNIDADE"), Variant(UnidadeDANFE)}});
    if (q->IsEmpty())
        return;
    editaItem();
    RxMemoryData->FieldByName(QStringLiteral("FatorConversao"))->SetValue(q->Fields(0)->Value());
    postaItem();
}

// Recomputes the converted quantity from the document's quantity and the new factor. A null factor
// leaves the quantities already in the row alone.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RxMemoryDataFatorConversaoChange(TField* Sender)
{
    if (Sender->IsNull())
        return;
    editaItem();
    TRxMemoryData* t = RxMemoryData;
    const Valor quantidade = Valor::De(t->FieldByName(QStringLiteral("ProdutoQtde")));
    if (!versao1_)
        t->FieldByName(QStringLiteral("QuantidadeCompra"))->SetValue(quantidade.AsVariant());
    // The product is cut to three places: 2.5 with a factor of 0.3333 gives 0.83325 and is stored
    // as 0.833.
    t->FieldByName(QStringLiteral("QuantidadeConvertida"))->SetValue((quantidade * Valor::De(Sender)).ArredondaPar(3).AsVariant());
    postaItem();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RxMemoryDataProdutoParaChange(TField*) { refrescaLinha(false); }

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::refrescaMaterial() { refrescaLinha(false); }

// Completes the current row from its material: name and units first, then direct application and
// warehouse, and the conversion factor last. The flag is only handed on to aplicacaoEAlmoxarifado;
// atualizaDadosMateriais passes true from its loop, the single-row callers pass false.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::refrescaLinha(bool todasAsLinhas)
{
    TRxMemoryData* t = RxMemoryData;
    auto f = [t](const char* nome) { return t->FieldByName(QString::fromLatin1(nome)); };
    const QString material = f("ProdutoPara")->AsString();
    // Besides sparing the lookup, this ends the refresh at once if clearing ProdutoPara further
    // down raises the field's change event again.
    if (material.isEmpty())
        return;
    auto m = comum::materialAtivo(Variant(material), f("UnidadeMedida")->AsString());
    if (m->IsEmpty()) {
        MessageBox(prefixoMensagem() + QStringLiteral("Material não existe ou está bloqueado!"), QStringLiteral("Material"), MB_ICONINFORMATION);
        // Only the code and the name are emptied. Units, factor and warehouse keep their values,
        // and this method does not post the row before it returns.
        editaItem();
        f("ProdutoPara")->Clear();
        f("DescricaoProdutoPara")->Clear();
        return;
    }
    editaItem();
    if (versao1_) {
        // The material's whole name and its main unit; the factor comes from the document's unit below.
        comum::poeTextoInteiro(f("DescricaoProdutoPara"), m->FieldByName(QStringLiteral("NOME"))->AsString());
        // UnidadeMaterial means the main unit only in this branch. In the other one the main unit
        // goes to UnidadeEstoque and UnidadeMaterial takes CODIGO_UNIDADE_MEDIDA.
        f("UnidadeMaterial")->SetAsString(m->FieldByName(QStringLiteral("UNIDADE_MEDIDA_PRINCIPAL"))->AsString());
    } else {
        comum::poeTexto(f("DescricaoProdutoPara"), m->FieldByName(QStringLiteral("NOME"))->AsString());
        f("UnidadeEstoque")->SetAsString(m->FieldByName(QStringLiteral("UNIDADE_MEDIDA_PRINCIPAL"))->AsString());
        f("UnidadeMaterial")->SetAsString(m->FieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA"))->AsString());
        // This factor, for the material's own unit, is a fallback for the lookup by the document's
        // unit at the end of the method. With 1 found here and 12 found there the row ends with
        // 12; with nothing found there it keeps 1.
        if (!f("UnidadeMaterial")->AsString().isEmpty())
            AtualizaFatorConversao(material, f("UnidadeMaterial")->AsString());
    }

    // The purchase orders linked to the import decide the direct application and the warehouse.
    verificaOrdemCompraDireta();
    aplicacaoEAlmoxarifado(material, todasAsLinhas);
    AtualizaFatorConversao(material, f("UnidadeMedida")->AsString());
}

// Refreshes every row that has a material, starting only when the current row has one, and returns
// to the row the clerk was on.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::atualizaDadosMateriais()
{
    TRxMemoryData* t = RxMemoryData;
    if (t->IsEmpty() || t->FieldByName(QStringLiteral("ProdutoPara"))->AsString().isEmpty())
        return;
    // Pending edits are posted before the record number is remembered and the cursor starts to
    // move.
    postaItem();
    const int atual = t->RecNo();
    for (t->First(); !t->Eof(); t->Next()) {
        const int linha = t->RecNo();
        if (t->FieldByName(QStringLiteral("ProdutoPara"))->AsString().isEmpty()) {
            MessageBox(prefixoMensagem() + QStringLiteral("Material não existe ou está bloqueado!"), QStringLiteral("Material"), MB_ICONINFORMATION);
            // The loop still advances on this path, so a row without a material gives one message
            // and the walk goes on.
            continue;
        }
        refrescaLinha(true);
        postaItem();
        // Refreshing and posting may leave the cursor elsewhere. Going back to the remembered
        // number makes the test below read this row and lets Next continue from it.
        t->SetRecNo(linha);
        // Costs are proposed only for a direct-application row, and only while purchase orders are
        // linked. The flag is read after the refresh because the refresh decides it.
        if (t->FieldByName(QStringLiteral("AplicacaoDireta"))->AsInteger() == 1 && !RxMemoryOrdemCompra->IsEmpty())
            propoeDistribuicaoCustoMaterial(double(comum::inteiroDistribuicao(t->FieldByName(QStringLiteral("ProdutoPara"))->AsString())));
    }
    t->SetRecNo(atual);
}

// --- the entry CFOP -------------------------------------------------------------------------------------

QString TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::candidatasCfop()
{
    // The oldest form has no entry-CFOP rule.
    if (!versao1_) {
        // The rule has to be built first, since ExisteRegraNFE and SQLRegraCFOPNFE are read right
        // after it.
        MontaRegraCFOP();
        if (ExisteRegraNFE)
            return SQLRegraCFOPNFE;
    }
    // When several suppliers share the CGC, the one with the lowest code gives the state.
    auto fornecedor = abre({QStringLiteral("SELECT UF FROM KORVEL_MAT.FORNECEDOR WHERE CGC = :CGC ORDER BY CODIGO_FORNECEDOR")},
                           {{QStringLiteral("CGC"), Variant(CNPJEmitente)}});
    auto empresa = abre({QStringLiteral("SELECT UF FROM KORVEL_FIS.EMPRESA WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")},
                        {{QStringLiteral("CODIGO_EMPRESA"), Variant(CodigoEmpresa)}});
    // A missing row gives an empty state. Supplier SP and company SP select type DE, SP and MG
    // select FE; a supplier not found against a company in MG also selects FE, while two empty
    // states compare equal and select DE.
    const QString ufFornecedor = fornecedor->IsEmpty() ? QString() : fornecedor->Fields(0)->AsString();
    const QString ufEmpresa = empresa->IsEmpty() ? QString() : empresa->Fields(0)->AsString();
    return QStringLiteral("SELECT CODIGO_NATUREZA_OPERACAO \"Código\", NOME \"Descrição\" FROM KORVEL_MAT.NATUREZA_OPERACAO"
                          " WHERE OPERACAO = 'E' AND TIPO_NATUREZA = '%1'")
        .arg(ufFornecedor == ufEmpresa ? QStringLiteral("DE") : QStringLiteral("FE"));
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RxMemoryDataCfopParaValidate(TField* Sender)
{
    if (!Confere || Sender->AsString().isEmpty())
        return;
    // The candidates are wrapped as a subquery and filtered by column name, so whatever select
    // candidatasCfop returns must expose a column called "Código".
    auto q = abre({QStringLiteral("SELECT * FROM (") + candidatasCfop() + QStringLiteral(") WHERE \"Código\" = :CFOP")},
                  {{QStringLiteral("CFOP"), Variant(Sender->AsString())}});
    if (!q->IsEmpty())
        return;
    ValidaDigitoCFOP();
    MessageDlg(QStringLiteral("CFOP Inválido, ou não cadastrado!"), mtWarning, {mbOK});
    // Abort raises an exception, which stops the write of the field. The clerk has already seen
    // the reason in the dialog.
    Abort();
}

// --- the company's tax codes --------------------------------------------------------------------------------

namespace {

// One kind of tax code: a select with the single parameter :CODIGO whose first column is the
// taxation type, and the message and title of its refusal. Both functions below depend on that
// shape.
struct TabelaCodigo {
    const char* sql;
    const char* mensagem;
    const char* titulo;
};
// This table is read without an operation filter, while the two selects below accept only codes
// with OPERACAO 'E'.
const TabelaCodigo kICMS = {"SELECT CODIGO_TIPO_TRIBUTACAO FROM KORVEL_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :CODIGO",
                            "ICMS inválido.", "ICMS"};
const TabelaCodigo kIPI = {"SELECT CODIGO_TIPO_TRIBUTACAO FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI WHERE OPERACAO = 'E'"
                           " AND CODIGO_SITUACAO_IPI = :CODIGO",
                           "IPI inválido.", "IPI"};
const TabelaCodigo kPisCofins = {"SELECT CODIGO_TIPO_TRIBUTACAO FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE OPERACAO = 'E'"
                                 " AND CODIGO_SITUACAO_PIS_COFINS = :CODIGO",
                                 "PIS/Cofins inválido.", "PIS/Cofins"};

// The code's taxation type; refused with its message when the code is not in its table.
QString confereCodigo(const TabelaCodigo& tabela, const QString& codigo, const QString& prefixo)
{
    auto q = abre({QString::fromUtf8(tabela.sql)}, {{QStringLiteral("CODIGO"), Variant(codigo)}});
    if (q->IsEmpty()) {
        MessageBox(prefixo + QString::fromUtf8(tabela.mensagem), QString::fromUtf8(tabela.titulo), MB_ICONINFORMATION);
        // Abort does not return, so the field below is read only when a row was found.
        Abort();
    }
    return q->Fields(0)->AsString();
}

// The same lookup without a refusal. An empty or unknown code gives an empty type, which the
// callers treat as not taxed because it differs from "1".
QString tipoTributacao(const TabelaCodigo& tabela, const QString& codigo)
{
    if (codigo.isEmpty())
        return QString();
    auto q = abre({QString::fromUtf8(tabela.sql)}, {{QStringLiteral("CODIGO"), Variant(codigo)}});
    return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
}

} // namespace

// Runs before the value is accepted and only refuses; the rate is handled by the change handler.
// An empty code passes, so a clerk can clear the field.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RxMemoryDataIcmsParaValidate(TField* Sender)
{
    if (Confere && !Sender->AsString().isEmpty())
        confereCodigo(kICMS, Sender->AsString(), prefixoMensagem());
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RxMemoryDataIpiParaValidate(TField* Sender)
{
    if (Confere && !Sender->AsString().isEmpty())
        confereCodigo(kIPI, Sender->AsString(), prefixoMensagem());
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RxMemoryDataCofinsParaValidate(TField* Sender)
{
    if (Confere && !Sender->AsString().isEmpty())
        confereCodigo(kPisCofins, Sender->AsString(), prefixoMensagem());
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RxMemoryDataIcmsParaChange(TField* Sender)
{
    // For an NFe the rate column is locked whatever the code is, and the rate in the row is left
    // untouched.
    if (vEspecieXML == QLatin1String("NFe")) {
        cxGrid1DBBandedTableView1AliquotaIcms->SetReadOnly(true);
        return;
    }
    const bool tributado = tipoTributacao(kICMS, Sender->AsString()) == QLatin1String("1");
    // Only type "1" leaves the rate open. With another type, a row that held 18 gets 0 before the
    // column is locked, so no rate remains that the clerk could not edit.
    if (!tributado)
        RxMemoryData->FieldByName(QStringLiteral("AliquotaIcms"))->SetAsFloat(0);
    cxGrid1DBBandedTableView1AliquotaIcms->SetReadOnly(!tributado);
}

// Unlike the ICMS handler, this one does nothing while Confere is off and checks the code again
// itself.
void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RxMemoryDataIpiParaChange(TField* Sender)
{
    if (!Confere)
        return;
    QString tipo;
    // The check stands before the NFe branch, so a code missing from the table aborts for an NFe
    // too, before rate or column changes. An empty code leaves the type empty and counts as not
    // taxed.
    if (!Sender->AsString().isEmpty())
        tipo = confereCodigo(kIPI, Sender->AsString(), prefixoMensagem());
    if (vEspecieXML == QLatin1String("NFe")) {
        cxGrid1DBBandedTableView1AliquotaIPI->SetReadOnly(true);
        return;
    }
    const bool tributado = tipo == QLatin1String("1");
    if (!tributado)
        RxMemoryData->FieldByName(QStringLiteral("AliquotaIPI"))->SetAsFloat(0);
    cxGrid1DBBandedTableView1AliquotaIPI->SetReadOnly(!tributado);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo::RxMemoryDataCofinsParaChange(TField* Sender)
{
    // Starting from false lets an NFe skip the lookup and still reach the two lines that lock the
    // columns, with its rates unchanged.
    bool tributado = false;
    if (vEspecieXML != QLatin1String("NFe")) {
        tributado = tipoTributacao(kPisCofins, Sender->AsString()) == QLatin1String("1");
        // One code governs both contributions, so the PIS and Cofins rates are zeroed together and
        // their columns open or close together.
        if (!tributado) {
            RxMemoryData->FieldByName(QStringLiteral("AliquotaCofins"))->SetAsFloat(0);
            RxMemoryData->FieldByName(QStringLiteral("AliquotaPis"))->SetAsFloat(0);
        }
    }
    cxGrid1DBBandedTableView1AliquotaPis->SetReadOnly(!tributado);
    cxGrid1DBBandedTableView1AliquotaCofins->SetReadOnly(!tributado);
}

} // namespace korvel::xml_import
