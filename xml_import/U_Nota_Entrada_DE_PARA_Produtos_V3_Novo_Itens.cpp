// The item grid as the clerk edits it: the searches behind its buttons (and F3), the checks of
// the company's tax codes, the ICMS base reduction and the remittance note, the conversion of the
// document's quantity into the stock unit, the cost shares of a direct-application material from
// the purchase orders, and what the tax columns allow and show.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/de_para_comum.h"
#include "xml_import/de_para_comum_tela.h"
#include "xml_import/textos_de_para.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "invoices/valores_decimais.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/services.h"

#include <map>

namespace korvel::xml_import {

using namespace korvel::ui;
using invoices::Valor;
using invoices::detalhe::abre;
using invoices::detalhe::Valores;

namespace {

// The material code is kept as text in the row, so it is converted here for binding: "4711" gives
// 4711, while an empty or non-numeric text gives an empty Variant. A query that compares the
// material with a null value finds no rows, so the searches and checks below treat such a row as
// having no match instead of failing.
Variant materialDaLinha(TDataSet* t)
{
    bool ok = false;
    const double v = t->FieldByName(QStringLiteral("ProdutoPara"))->AsString().trimmed().toDouble(&ok);
    return ok ? Variant(v) : Variant();
}

// The remittance notes of the supplier's entity that carry the material (storage remittances).
const QStringList kNotasRemessa = {
    QStringLiteral("  FROM KORVEL_MAT.NOTA_SAIDA NS, KORVEL_VEN.CATEGORIA_PEDIDO CP, KORVEL_FIN.CLIENTE C, KORVEL_MAT.FORNECEDOR F,"),
    QStringLiteral("       KORVEL_VEN.ITEM_SAIDA_PRODUTO I, KORVEL_VEN.PRODUTO P"),
    QStringLiteral(" WHERE NS.SITUACAO = 'I'"),
    QStringLiteral("   AND CP.SEQUENCIAL_CATEGORIA_PEDIDO = NS.SEQUENCIAL_CATEGORIA_PEDIDO AND CP.REMESSA_ARMAZENAGEM = 1"),
    QStringLiteral("   AND C.CODIGO_CLIENTE = NS.CODIGO_CLIENTE AND C.ID_ENTIDADE = F.ID_ENTIDADE"),
    QStringLiteral("   AND F.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"),
    QStringLiteral("   AND I.SEQUENCIAL_NOTA_SAIDA = NS.SEQUENCIAL_NOTA_SAIDA AND P.CODIGO_PRODUTO = I.CODIGO_PRODUTO"),
    QStringLiteral("   AND P.CODIGO_MATERIAL = :CODIGO_MATERIAL"),
};

} // namespace

// Wires the item table and the grid to this form's handlers. Two levels are involved: field events
// such as OnValidate belong to the data set, while OnEditValueChanged, the buttons and the key
// handler belong to the grid's editors.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ligaEventosItens()
{
    criaConsultasItens();
    TRxMemoryData* t = RxMemoryData;
    auto campo = [t](const char* nome) { return t->FieldByName(QString::fromLatin1(nome)); };
    comum::ligaCodigosItem(this);
    // This form's rows also name the shipment a return answers.
    campo("NotaRemessa")->OnValidate = [this](TField* f) { RxMemoryDataNotaRemessaValidate(f); };
    campo("ProdutoPara")->OnValidate = [this](TField* f) { RxMemoryDataProdutoParaValidate(f); };
    campo("ProdutoPara")->OnChange = [this](TField* f) { RxMemoryDataProdutoParaChange(f); };
    campo("UnidadeMaterial")->OnValidate = [this](TField* f) { RxMemoryDataUnidadeMaterialValidate(f); };
    t->AfterOpen = [this](TDataSet* d) { RxMemoryDataAfterOpen(d); };
    // The handler is called once by hand as well, so the display formats are set even if the table
    // was opened before AfterOpen was assigned.
    RxMemoryDataAfterOpen(t);

    TcxGridDBBandedTableView* v = cxGrid1DBBandedTableView1;
    // Both the view and the action are captured by value because the click handler outlives this
    // method. The field name is used only while wiring, so passing a plain pointer is enough.
    auto botao = [v](const char* campo, std::function<void(QObject*)> acao) {
        // The button works on the row it was pressed in.
        v->GetColumnByFieldName(QString::fromLatin1(campo))->OnButtonClick = [v, acao](TcxGridColumn* c, int registro) {
            // The actions get no row index; they read and write the current row of RxMemoryData,
            // so the focus has to move before the action runs. A negative index leaves the focus
            // where it is.
            if (registro >= 0)
                v->DataController()->SetFocusedRecordIndex(registro);
            acao(c);
        };
    };
    botao("ProdutoPara", [this](QObject* s) { cxGrid1DBBandedTableView1Column2PropertiesButtonClick(s); });
    botao("CfopPara", [this](QObject* s) { cxGrid1DBBandedTableView1Column8PropertiesButtonClick(s); });
    botao("IcmsPara", [this](QObject* s) { cxGrid1DBBandedTableView1Column10PropertiesButtonClick(s); });
    botao("IpiPara", [this](QObject* s) { cxGrid1DBBandedTableView1Column12PropertiesButtonClick(s); });
    botao("CofinsPara", [this](QObject* s) { cxGrid1DBBandedTableView1Column14PropertiesButtonClick(s); });
    botao("CodigoAlmoxarifado", [this](QObject* s) { cxGrid1DBBandedTableView1CodigoAlmoxarifadoPropertiesButtonClick(s); });
    botao("NotaRemessa", [this](QObject* s) { cxGrid1DBBandedTableView1NotaRemessaPropertiesButtonClick(s); });
    botao("UnidadeMaterial", [this](QObject* s) { cxGrid1DBBandedTableView1UnidadeMaterialPropertiesButtonClick(s); });
    // The check receives the value from the data set field, not from the editor, so it sees what
    // was stored in the current row.
    cxGrid1DBBandedTableView1ReducaoIcms->OnEditValueChanged = [this](TcxGridColumn*) {
        cxGrid1DBBandedTableView1ReducaoIcmsPropertiesValidate(RxMemoryData->FieldByName(QStringLiteral("ReducaoIcms"))->Value());
    };
    cxGrid1DBBandedTableView1->GetColumnByFieldName(QStringLiteral("ProdutoPara"))->OnEditValueChanged = [this](TcxGridColumn*) {
        cxGrid1DBBandedTableView1ProdutoParaPropertiesValidate(RxMemoryData->FieldByName(QStringLiteral("ProdutoPara"))->Value());
    };
    // The codes of the company side are typed as well as searched.
    for (const char* c : {"ProdutoPara", "CfopPara", "IcmsPara", "IpiPara", "CofinsPara", "CodigoAlmoxarifado", "NotaRemessa", "UnidadeMaterial"})
        v->GetColumnByFieldName(QString::fromLatin1(c))->SetButtonEditable(true);
    v->OnEditKeyDown = [this](TcxGridTableView*, TcxGridColumn* item, TKey& key) { cxGrid1DBBandedTableView1EditKeyDown(item, key); };

    // The related documents' colours read the situation of each row.
    TcxGridColumn* situacao = cxGridDBTableView1->CreateColumn(QStringLiteral("cxGridDBTableView1situacao"));
    // The column is hidden but must exist: the drawing code reads the situation through a column
    // found by this field name. Without it the situation would read as empty, and each related
    // document whose type starts with E or S would be coloured as a problem.
    situacao->SetFieldName(QStringLiteral("situacao"));
    situacao->SetVisible(false);
    cxGridDBTableView1->OnGetContentStyle = [this](TcxGridTableView*, int record, TcxGridColumn*, TcxCellStyle& style) {
        cxGridDBTableView1CustomDrawCell(record, style);
    };
}

// --- searches ----------------------------------------------------------------------------------

QString TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ExecutaPesquisa(const QString& SQL, int CampoPadrao, const Valores& valores)
{
    // A null result becomes an empty text, which the callers take as "nothing chosen". The values
    // are bound by name to the parameters of the SQL.
    const Variant r = invoices::detalhe::pesquisaGlobal5(SQL, 1, Variant(3), Variant(CampoPadrao), valores);
    return r.IsNull() ? QString() : r.AsString();
}

// Opens the search that belongs to Tipo and returns the chosen code as text. The numbers are a
// contract with the button handlers below: 0 material, 1 CFOP, 2 ICMS, 3 IPI, 4 PIS/Cofins, 5
// warehouse, 10 remittance note. An unknown number returns an empty text, the same as a cancelled
// search, so the row stays untouched.
QString TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::AbrePesquisa(int Tipo)
{
    const Variant material = materialDaLinha(RxMemoryData);
    switch (Tipo) {
    case 0: {
        Valores valores;
        // The call gives the text that goes inside the IN list and fills valores with what that
        // text needs bound, so both must be passed on together to the same query.
        const QString listadas = ordensListadas(valores);
        // With orders listed, their materials come with the order beside them, keyed as
        // year/number, for example 2024/153. The second half of the union adds the whole list of
        // materials in situation D with no order. Oracle sorts nulls last in ascending order, so
        // ORDER BY 2 puts the ordered materials on top, and an ordered material shows up again
        // further down without its order.
        if (!listadas.isEmpty())
            return ExecutaPesquisa(
                QStringLiteral("SELECT V.CODIGO_MATERIAL \"Código\", SUBSTR(I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA, 1, 15) \"Ordem Compra\","
                               " V.NOME \"Descrição\" FROM KORVEL_MAT.ITEM_COMPRA I, KORVEL_MAT.V_MATERIAL V"
                               " WHERE V.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND V.SITUACAO = 'D'"
                               " AND I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA IN (")
                    + listadas
                    + QStringLiteral(") UNION ALL SELECT V.CODIGO_MATERIAL, NULL, V.NOME FROM KORVEL_MAT.V_MATERIAL V WHERE V.SITUACAO = 'D'"
                                     " ORDER BY 2, 1"),
                2, valores);
        QString sql = QStringLiteral("SELECT V.CODIGO_MATERIAL \"Código Material\", V.CODIGO_PRODUTO_IMPORTACAO \"Código Produto\","
                                     " V.NOME \"Descrição\" FROM KORVEL_MAT.V_MATERIAL V WHERE V.SITUACAO = 'D'");
        Valores boletim;
        // Only the first record of RxMemoryBO is considered. When its id is above zero, the search
        // is narrowed to the materials of that bulletin's items; with an id of zero or null it
        // keeps the full list. The restriction and its bound value are added in the same branch,
        // so the SQL never has a parameter without a value.
        if (solicita_boletim_ocorrencia == 1 && !RxMemoryBO->IsEmpty()) {
            RxMemoryBO->First();
            const double id = RxMemoryBO->FieldByName(QStringLiteral("ID_BOLETIM_OCORRENCIA_DEV"))->AsFloat();
            if (id > 0) {
                sql += QStringLiteral(" AND V.CODIGO_MATERIAL IN (SELECT P.CODIGO_MATERIAL FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM B,"
                                      " KORVEL_VEN.PRODUTO P WHERE P.SEQUENCIAL_PRODUTO = B.SEQUENCIAL_PRODUTO"
                                      " AND B.ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM)");
                boletim.emplace_back(QStringLiteral("ID_BOLETIM"), Variant(id));
            }
        }
        return ExecutaPesquisa(sql + QStringLiteral(" ORDER BY 1"), 3, boletim);
    }
    case 1:
        // This has to run before ExisteRegraNFE and SQLRegraCFOPNFE are read on the next line.
        // When no rule exists, the base query takes over.
        MontaRegraCFOP();
        return ExecutaPesquisa(ExisteRegraNFE ? SQLRegraCFOPNFE : SQLRegraCFOPBase(true), 2);
    case 2:
        return ExecutaPesquisa(QStringLiteral("SELECT codigo_situacao_tributaria \"Código\", descricao \"Descrição\""
                                              " FROM KORVEL_FIS.SITUACAO_TRIBUTARIA ORDER BY 1"),
                               2);
    case 3:
        // The filter on Operacao = 'E' is the same one used by the IPI check, so a code offered
        // here is also accepted there. Changing one means changing the other.
        return ExecutaPesquisa(QStringLiteral("SELECT codigo_situacao_ipi \"Código\", descricao \"Descrição\""
                                              " FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI WHERE Operacao = 'E' ORDER BY 1"),
                               2);
    case 4:
        return ExecutaPesquisa(QStringLiteral("SELECT codigo_situacao_pis_cofins \"Código\", descricao \"Descrição\""
                                              " FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS WHERE Operacao = 'E' ORDER BY 1"),
                               2);
    case 5:
        // Offers the warehouses of the current company that already have a stock record for the
        // row's material. A row without a material therefore gets an empty list.
        return ExecutaPesquisa(QStringLiteral("SELECT A.codigo_almoxarifado \"Código\", A.nome \"Descrição\" FROM KORVEL_MAT.V_ALMOXARIFADO A"
                                              " WHERE A.CODIGO_EMPRESA = :CODIGO_EMPRESA AND EXISTS (SELECT 1 FROM KORVEL_MAT.ESTOQUE E"
                                              " WHERE E.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO AND E.CODIGO_MATERIAL = :CODIGO_MATERIAL)"
                                              " ORDER BY 1"),
                               2, {{QStringLiteral("CODIGO_EMPRESA"), Variant(CodigoEmpresa)}, {QStringLiteral("CODIGO_MATERIAL"), material}});
    case 6:
        return ExecutaPesquisa(QStringLiteral("SELECT codigo_fornecedor \"Código\", razao_social \"Razão Social\""
                                              " FROM KORVEL_MAT.FORNECEDOR ORDER BY 1"),
                               2);
    case 7:
        // Lists only units with a registered conversion for the row's material, which is what a
        // quantity conversion needs.
        return ExecutaPesquisa(QStringLiteral("SELECT U.codigo_unidade_medida \"Código\", U.descricao \"Descrição\" FROM KORVEL_MAT.UNIDADE_MEDIDA U"
                                              " WHERE EXISTS (SELECT 1 FROM KORVEL_MAT.CONVERSAO_UNIDADE C WHERE C.CODIGO_MATERIAL = :CODIGO_MATERIAL"
                                              " AND C.UNIDADE_MEDIDA_CONVERSAO = U.CODIGO_UNIDADE_MEDIDA) ORDER BY U.codigo_unidade_medida"),
                               2, {{QStringLiteral("CODIGO_MATERIAL"), material}});
    case 8:
        return pesquisaContaDistribuicao();
    case 9:
        return pesquisaObjetoDistribuicao();
    case 10:
        // Uses the same FROM and WHERE lines as the validation of the note, so whatever is offered
        // here can be found again there. DISTINCT is needed because a note that carries the
        // material on several items would otherwise be listed once per item.
        return ExecutaPesquisa(QStringLiteral("SELECT DISTINCT NS.NOTA_SAIDA \"Nota Saída\", NS.DATA_SAIDA \"Data Saída\"\n")
                                   + kNotasRemessa.join(QLatin1Char('\n')) + QStringLiteral("\n ORDER BY 2"),
                               2, {{QStringLiteral("CODIGO_FORNECEDOR"), Variant(codigo_fornecedor)}, {QStringLiteral("CODIGO_MATERIAL"), material}});
    default:
        return QString();
    }
}

// A button of the row: the search opened and what the clerk chose put in the row's field, the
// row left in edition for what the button does next; a cancelled search gives an empty text.
QString TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::pesquisaNoCampo(QObject* Sender, int Tipo, const char* campo)
{
    if (!Sender)
        return QString();
    // The search runs before the row is put in edition, so cancelling it leaves the row neither
    // changed nor in edit state.
    const QString valor = AbrePesquisa(Tipo);
    if (valor.isEmpty())
        return valor;
    editaItem();
    RxMemoryData->FieldByName(QString::fromLatin1(campo))->SetAsString(valor);
    return valor;
}

// Variant of pesquisaNoCampo for codes that need no further work: the row is posted at once. A
// cancelled search posts nothing, so an edition already in progress is not closed by it.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::pesquisaGravada(QObject* Sender, int Tipo, const char* campo)
{
    if (!pesquisaNoCampo(Sender, Tipo, campo).isEmpty())
        postaItem();
}

// In the automatic mode Abort raises the silent exception, so the click ends here without a
// message and before a search opens. False is returned only when there is no Sender.
bool TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::pesquisaImpostoLiberada(QObject* Sender) const
{
    // The tax codes come from the entry-tax rules in the automatic mode.
    if (vImpostoEntradaAutomatico)
        Abort();
    return Sender != nullptr;
}

// Picks the material and decides whether it is for direct application. The material's own flag is
// asked first; if it is 0, a requisition behind the listed orders can still turn it on. The result
// goes to AplicacaoDireta, and a 1 creates the cost shares if orders are listed, filters them to
// this material and shows their panel. The row is left in edition.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid1DBBandedTableView1Column2PropertiesButtonClick(QObject* Sender)
{
    const QString codigo = pesquisaNoCampo(Sender, 0, "ProdutoPara");
    if (codigo.isEmpty())
        return;
    TRxMemoryData* t = RxMemoryData;
    // Read again after the search, since pesquisaNoCampo has just replaced the field's text; an
    // earlier copy would describe the previous material.
    const Variant material = materialDaLinha(t);
    auto q = abre({QStringLiteral("SELECT NVL(APLICACAO_DIRETA, 0) FROM KORVEL_MAT.MATERIAL WHERE CODIGO_MATERIAL = :CODIGO")},
                  {{QStringLiteral("CODIGO"), material}});
    editaItem();
    int aplicacao = q->IsEmpty() ? 0 : int(q->Fields(0)->AsInteger());
    Valores valores;
    const QString listadas = ordensListadas(valores);
    // Both conditions are needed: without listed orders the IN list would be empty, which is not
    // valid SQL.
    const bool comOrdens = !RxMemoryOrdemCompra->IsEmpty() && !listadas.isEmpty();
    if (aplicacao == 0 && comOrdens) {
        // A requisition for direct application behind one of the supplier's listed orders.
        valores.emplace_back(QStringLiteral("CODIGO_MATERIAL"), material);
        // The parameters are added to the ones ordensListadas already put in valores, because the
        // same query uses the order list too.
        valores.emplace_back(QStringLiteral("CODIGO_FORNECEDOR"), Variant(codFornec));
        auto s = abre({QStringLiteral("SELECT 1 FROM KORVEL_MAT.SOLICITACAO_COMPRA S, KORVEL_MAT.ORDEM_COMPRA O"),
                       QStringLiteral(" WHERE S.ANO_PROCESSO = O.ANO_PROCESSO AND S.NUMERO_PROCESSO = O.NUMERO_PROCESSO AND S.TIPO = 2"),
                       QStringLiteral("   AND S.CODIGO_MATERIAL = :CODIGO_MATERIAL AND O.CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR"),
                       QStringLiteral("   AND O.ANO_ORDEM_COMPRA || '/' || O.NUMERO_ORDEM_COMPRA IN (") + listadas + QStringLiteral(")")},
                      valores);
        if (!s->IsEmpty())
            aplicacao = 1;
    }
    t->FieldByName(QStringLiteral("AplicacaoDireta"))->SetAsInteger(aplicacao);
    if (aplicacao == 1 && comOrdens)
        GeraDistribuicaoCustoOrdemCompra(material.AsFloat());
    if (aplicacao == 1) {
        // Set here too because GeraDistribuicaoCustoOrdemCompra, which applies the same filter, is
        // not called when no orders are listed. Otherwise the panel could show shares of another
        // material.
        RxMDistribuicaoCusto->SetFilter(QStringLiteral("ProdutoPara = ") + codigo);
        RxMDistribuicaoCusto->SetFiltered(true);
    }
    grpDistribuicaoFinanceira->SetVisible(aplicacao == 1);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid1DBBandedTableView1Column8PropertiesButtonClick(QObject* Sender)
{
    if (pesquisaImpostoLiberada(Sender))
        pesquisaGravada(Sender, 1, "CfopPara");
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid1DBBandedTableView1Column10PropertiesButtonClick(QObject* Sender)
{
    if (pesquisaImpostoLiberada(Sender))
        pesquisaGravada(Sender, 2, "IcmsPara");
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid1DBBandedTableView1Column12PropertiesButtonClick(QObject* Sender)
{
    if (pesquisaImpostoLiberada(Sender))
        pesquisaGravada(Sender, 3, "IpiPara");
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid1DBBandedTableView1Column14PropertiesButtonClick(QObject* Sender)
{
    if (pesquisaImpostoLiberada(Sender))
        pesquisaGravada(Sender, 4, "CofinsPara");
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid1DBBandedTableView1CodigoAlmoxarifadoPropertiesButtonClick(QObject* Sender)
{
    // The warehouse stays in edition: the grid stores it with the row.
    pesquisaNoCampo(Sender, 5, "CodigoAlmoxarifado");
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid1DBBandedTableView1NotaRemessaPropertiesButtonClick(QObject* Sender)
{
    pesquisaGravada(Sender, 10, "NotaRemessa");
}

// F3 does the same as pressing the button of the focused column, but only for an NFe outside the
// automatic tax mode. That mode blocks the key for every column, whereas with the mouse it blocks
// only the four tax code buttons.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid1DBBandedTableView1EditKeyDown(TcxGridColumn* Item, TKey& Key)
{
    if (Key != ui::VK_F3 || !Item || vTipoDocumentoXML != QLatin1String("NFe") || vImpostoEntradaAutomatico)
        return;
    // Other columns leave the key untouched, so the grid can still handle it.
    if (Item->Kind() != ckButton || !Item->OnButtonClick)
        return;
    // One press, one search.
    Key = VK_NONE;
    // RecNo counts from 1 and the record index from 0, so the third row is passed as 2. The key is
    // cleared before this call because an Abort raised inside the action would skip anything
    // placed after it.
    Item->OnButtonClick(Item, RxMemoryData->RecNo() - 1);
}

// --- checks of the company's tax codes -----------------------------------------------------------

// A code the clerk (or the matching) writes must be in its table; an empty one passes.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::exigeCodigo(TField* Sender, const QString& sql, const QString& imposto)
{
    // Confere switches the checking off as a whole; with it off, codes are accepted without a
    // lookup. Emptying a field is accepted in both cases.
    if (!Confere || Sender->AsString().isEmpty())
        return;
    if (!consultasItens_.le({sql}, {{QStringLiteral("CODIGO"), Variant(Sender->AsString())}}).IsEmpty())
        return;
    MessageBox(imposto + QStringLiteral(" inválido."), imposto, MB_ICONINFORMATION);
    // The exception raised by Abort leaves the validation, so the code is refused; the clerk has
    // already been told why by the message above.
    Abort();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMemoryDataIcmsParaValidate(TField* Sender)
{
    exigeCodigo(Sender, QStringLiteral("SELECT 1 FROM KORVEL_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :CODIGO"),
                QStringLiteral("ICMS"));
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMemoryDataIpiParaValidate(TField* Sender)
{
    exigeCodigo(Sender, QStringLiteral("SELECT 1 FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI WHERE Operacao = 'E' AND codigo_situacao_ipi = :CODIGO"),
                QStringLiteral("IPI"));
}

// Adjusts the IPI rate to the new code. For an NFe the rate column is locked and its value is left
// alone. For other documents only taxation type 1 opens the column; another type, or an empty
// code, sets the rate to 0 and locks it.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMemoryDataIpiParaChange(TField* Sender)
{
    if (!Confere)
        return;
    QString tipo;
    if (!Sender->AsString().isEmpty()) {
        const ConsultasItens::Linha q = consultasItens_.le({QStringLiteral("SELECT codigo_tipo_tributacao FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI"),
                                                            QStringLiteral(" WHERE Operacao = 'E' AND codigo_situacao_ipi = :CODIGO")},
                                                           {{QStringLiteral("CODIGO"), Variant(Sender->AsString())}});
        // This comes before the test of the document type, so an unknown code raises the error for
        // an NFe as well.
        if (q.IsEmpty())
            throw Exception(QStringLiteral("IPI inválido."));
        tipo = q.Texto(0);
    }
    if (vTipoDocumentoXML == QLatin1String("NFe")) {
        cxGrid1DBBandedTableViewALIQIPI->SetReadOnly(true);
        return;
    }
    const bool tributado = tipo == QLatin1String("1");
    if (!tributado)
        RxMemoryData->FieldByName(QStringLiteral("AliquotaIPI"))->SetAsFloat(0);
    cxGrid1DBBandedTableViewALIQIPI->SetReadOnly(!tributado);
}

// One code serves both taxes, so this method checks it and also fills both rates and, where
// needed, both bases.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMemoryDataCofinsParaValidate(TField* Sender)
{
    if (!Confere || Sender->AsString().isEmpty())
        return;
    // Each rate is the non-cumulative one, or else the cumulative one, or else 0 when the taxation
    // type is not 1. A type 1 code with no rate registered gives null. For instance, 1.65 and 0.65
    // give 1.65; no rates with type 2 give 0; no rates with type 1 give null.
    const ConsultasItens::Linha q = consultasItens_.le(
        {QStringLiteral("SELECT NVL(S.ALIQ_PIS_NAO_CUMULATIVO, NVL(S.ALIQ_PIS_CUMULATIVO,"),
         QStringLiteral("           CASE WHEN NVL(S.CODIGO_TIPO_TRIBUTACAO, 0) <> 1 THEN 0 END)) ALIQ_PIS,"),
         QStringLiteral("       NVL(S.ALIQ_COFINS_NAO_CUMULATIVO, NVL(S.ALIQ_COFINS_CUMULATIVO,"),
         QStringLiteral("           CASE WHEN NVL(S.CODIGO_TIPO_TRIBUTACAO, 0) <> 1 THEN 0 END)) ALIQ_COFINS,"),
         QStringLiteral("       S.CODIGO_TIPO_TRIBUTACAO"),
         QStringLiteral("  FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS S"),
         QStringLiteral(" WHERE S.Operacao = 'E' AND S.codigo_situacao_pis_cofins = :CODIGO")},
        {{QStringLiteral("CODIGO"), Variant(Sender->AsString())}});
    if (q.IsEmpty()) {
        MessageBox(QStringLiteral("PIS/Cofins inválido."), QStringLiteral("PIS/Cofins"), MB_ICONINFORMATION);
        Abort();
    }
    TRxMemoryData* t = RxMemoryData;
    const Variant pis = q.Valor(QStringLiteral("ALIQ_PIS"));
    const Variant cofins = q.Valor(QStringLiteral("ALIQ_COFINS"));
    // A null rate leaves the row's rate and base as they are, while a rate of 0 is written. The
    // base is filled from the net product value only if it is zero and the rate is positive: with
    // a net value of 200.00 and a rate of 1.65, a base of 0 becomes 200.00, but a base of 150.00
    // stays.
    auto aplica = [&](const Variant& taxa, const char* aliquota, const char* base) {
        if (taxa.IsNull())
            return;
        t->FieldByName(QString::fromLatin1(aliquota))->SetValue(taxa);
        TField* b = t->FieldByName(QString::fromLatin1(base));
        if (Valor::De(b).Zero() && Valor::De(taxa) > Valor(0))
            b->SetValue(t->FieldByName(QStringLiteral("ProdutoValorLiquido"))->Value());
    };
    aplica(pis, "AliquotaPis", "BaseCalculoPIS");
    aplica(cofins, "AliquotaCofins", "BaseCalculoCofins");
}

// The taxation type of a code in its table; empty when the code is not there.
static QString tipoTributacao(ConsultasItens& consultas, const char* tabela, const char* coluna, const QString& codigo)
{
    // The table and column names are placed in the SQL text because they cannot be bound as
    // parameters; both callers pass literals. The code typed by the clerk is bound.
    return consultas
        .le({QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO FROM %1 WHERE %2 = :CODIGO").arg(QString::fromLatin1(tabela), QString::fromLatin1(coluna))},
            {{QStringLiteral("CODIGO"), Variant(codigo)}})
        .Texto(0);
}

// Follows the same pattern as the IPI rate, but does not look at Confere and raises no error: a
// code not found in the table counts as not taxed, which sets the rate to 0 and locks the column.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMemoryDataIcmsParaChange(TField* Sender)
{
    if (vTipoDocumentoXML == QLatin1String("NFe")) {
        cxGrid1DBBandedTableViewAliqICMS->SetReadOnly(true);
        return;
    }
    const bool tributado =
        tipoTributacao(consultasItens_, "KORVEL_FIS.SITUACAO_TRIBUTARIA", "CODIGO_SITUACAO_TRIBUTARIA", Sender->AsString()) == QLatin1String("1");
    if (!tributado)
        RxMemoryData->FieldByName(QStringLiteral("AliquotaIcms"))->SetAsFloat(0);
    cxGrid1DBBandedTableViewAliqICMS->SetReadOnly(!tributado);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMemoryDataCofinsParaChange(TField* Sender)
{
    // Starts as locked, which is what an NFe keeps. Other documents open the two columns for
    // taxation type 1 and otherwise have both rates set to 0.
    bool editavel = false;
    if (vTipoDocumentoXML != QLatin1String("NFe")) {
        editavel = tipoTributacao(consultasItens_, "KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS", "CODIGO_SITUACAO_PIS_COFINS", Sender->AsString())
                   == QLatin1String("1");
        if (!editavel) {
            RxMemoryData->FieldByName(QStringLiteral("AliquotaCofins"))->SetAsFloat(0);
            RxMemoryData->FieldByName(QStringLiteral("AliquotaPis"))->SetAsFloat(0);
        }
    }
    // Default rates applied by the matching stay open to the clerk.
    if (permiteAlterarAliqPISCOFINS)
        editavel = true;
    cxGrid1DBBandedTableViewAliqPIS->SetReadOnly(!editavel);
    cxGrid1DBBandedTableView1ColumnALQCOFINS->SetReadOnly(!editavel);
}

// A base reduction is accepted only with ICMS code 020 or 070, compared as exact text, so "20"
// would be refused. Inside this method the name Valor is the parameter and hides the decimal type
// of the same name.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid1DBBandedTableView1ReducaoIcmsPropertiesValidate(const Variant& Valor)
{
    if (Valor.IsNull() || Valor.AsString().trimmed().isEmpty())
        return;
    const QString icms = RxMemoryData->FieldByName(QStringLiteral("IcmsPara"))->AsString();
    if (icms == QLatin1String("020") || icms == QLatin1String("070"))
        return;
    const QString msg = QStringLiteral("Não é possível informar o % Redução para o ICMS Informado. Por Favor, Verifique!");
    // In the multiple CT-e import the problem goes to the caller as an exception with the text,
    // with no dialog and no change to the row.
    if (invoices::vImportacaoMultiCTe)
        throw Exception(msg);
    MessageDlg(msg, mtError, {mbOK});
    // The row must be in edition before the field can be cleared. The focus then goes to the ICMS
    // code, the other value that can resolve the conflict, and Abort ends the edit.
    editaItem();
    RxMemoryData->FieldByName(QStringLiteral("ReducaoIcms"))->Clear();
    cxGrid1DBBandedTableView1->SetFocusedColumn(cxGrid1DBBandedTableView1IcmsPara);
    Abort();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid1DBBandedTableView1ProdutoParaPropertiesValidate(const Variant& Valor)
{
    // A blank code is skipped, so clearing the cell does not start the update of the items'
    // materials.
    if (!Valor.IsNull() && !Valor.AsString().trimmed().isEmpty())
        AtualizaMateriaisItens();
}

// Keeps SequencialNotaSaida in step with the typed note number: emptied with it, filled with the
// key of the note found, and cleared when the number is refused. The lookup depends on the
// supplier and the row's material, so the material has to be filled in before the note.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMemoryDataNotaRemessaValidate(TField* Sender)
{
    TRxMemoryData* t = RxMemoryData;
    if (Sender->AsString().isEmpty()) {
        t->FieldByName(QStringLiteral("SequencialNotaSaida"))->Clear();
        return;
    }
    QStringList sql = {QStringLiteral("SELECT NS.SEQUENCIAL_NOTA_SAIDA")};
    sql << kNotasRemessa << QStringLiteral("   AND NS.NOTA_SAIDA = :NOTA_SAIDA");
    auto q = abre(sql, {{QStringLiteral("CODIGO_FORNECEDOR"), Variant(codigo_fornecedor)},
                        {QStringLiteral("CODIGO_MATERIAL"), materialDaLinha(t)},
                        {QStringLiteral("NOTA_SAIDA"), Variant(Sender->AsFloat())}});
    if (q->IsEmpty()) {
        MessageBox(QStringLiteral("Nota Remessa inválido ou não localizada."), QStringLiteral("Nota Remessa"), MB_ICONINFORMATION);
        // Cleared before Abort so that the row does not keep the key of a previously accepted
        // note.
        t->FieldByName(QStringLiteral("SequencialNotaSaida"))->Clear();
        Abort();
    }
    t->FieldByName(QStringLiteral("SequencialNotaSaida"))->SetValue(q->Fields(0)->Value());
}

// --- cost shares from the purchase orders ---------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::GeraDistribuicaoCustoOrdemCompra(double CodigoMaterial)
{
    // Converted through an integer because QString::number on a double keeps six significant
    // digits: 1234567 would become 1.23457e+06 and the filter would no longer match the code.
    const QString codigo = QString::number(qint64(CodigoMaterial));
    TRxMemoryData* d = RxMDistribuicaoCusto;
    d->SetFilter(QStringLiteral("ProdutoPara = ") + codigo);
    d->SetFiltered(true);
    // Existing shares of the material are kept and not recalculated, so calling this again does
    // not duplicate them. The filter stays on after the method returns.
    if (!d->IsEmpty())
        return;
    Valores valores;
    const QString listadas = ordensListadas(valores);
    if (listadas.isEmpty())
        return;
    valores.emplace_back(QStringLiteral("CODIGO_MATERIAL"), Variant(CodigoMaterial));
    Q_RateioCusto->Close();
    // The outer joins keep order items that have no requisition, account or cost object. Their
    // value still counts in the total, and they form a group with empty codes.
    Q_RateioCusto->SQL().SetText(QStringList{
        QStringLiteral("SELECT i.codigo_material, s.codigo_empenho, e.descricao desc_empenho, s.codigo_objeto_custo,"),
        QStringLiteral("       o.descricao desc_objeto_custo, i.valor_total"),
        QStringLiteral("  FROM korvel_mat.item_compra i, korvel_mat.solicitacao_compra s, korvel_ger.empenho e, korvel_ger.objeto_custo o"),
        QStringLiteral(" WHERE s.id_item_compra(+) = i.id_item_compra"),
        QStringLiteral("   AND e.codigo_empenho(+) = s.codigo_empenho"),
        QStringLiteral("   AND o.codigo_objeto_custo(+) = s.codigo_objeto_custo"),
        QStringLiteral("   AND i.ano_ordem_compra || '/' || i.numero_ordem_compra IN (") + listadas + QStringLiteral(")"),
        QStringLiteral("   AND i.codigo_material = :CODIGO_MATERIAL"),
        QStringLiteral(" ORDER BY s.codigo_empenho, s.codigo_objeto_custo")}.join(QLatin1Char('\n')));
    // Done after the SQL text is set, because the parameters looked up by name come from that
    // text.
    for (const auto& [nome, valor] : valores)
        Q_RateioCusto->ParamByName(nome)->SetValue(valor);
    Q_RateioCusto->Open();

    // One share per account and cost object, by its part of the orders' value.
    struct Grupo {
        Variant empenho, descEmpenho, objeto, descObjeto;
        Valor valor;
    };
    std::vector<Grupo> grupos;
    Valor total;
    auto c = [this](const char* nome) { return Q_RateioCusto->FieldByName(QString::fromLatin1(nome)); };
    for (Q_RateioCusto->First(); !Q_RateioCusto->Eof(); Q_RateioCusto->Next()) {
        const Valor v = Valor::De(c("valor_total"));
        total += v;
        // Groups are matched by the text of both codes, so null codes compare as equal and fall
        // into one group. With items of 300 and 100 on one pair and 600 on another, the groups
        // hold 400 and 600 of a total of 1000, giving shares of 0.4 and 0.6.
        auto it = std::find_if(grupos.begin(), grupos.end(), [&](const Grupo& g) {
            return VarToStr(g.empenho) == c("codigo_empenho")->AsString() && VarToStr(g.objeto) == c("codigo_objeto_custo")->AsString();
        });
        if (it == grupos.end())
            grupos.push_back({c("codigo_empenho")->Value(), c("desc_empenho")->Value(), c("codigo_objeto_custo")->Value(),
                              c("desc_objeto_custo")->Value(), v});
        else
            it->valor += v;
    }
    // Protects the division below; when the items add up to zero, no shares are created.
    if (total.Zero())
        return;
    TRxMemoryData* t = RxMemoryData;
    // Applies the share to one amount of the current item row and rounds it to 2 places, so each
    // amount is rounded on its own before they are added up.
    auto r = [t](const Valor& rateio, const char* campo) { return (rateio * Valor::De(t->FieldByName(QString::fromLatin1(campo)))).ArredondaPar(2); };
    for (const Grupo& g : grupos) {
        const Valor rateio = g.valor / total;
        d->Append();
        d->FieldByName(QStringLiteral("Valor"))->SetAsFloat(0);
        d->FieldByName(QStringLiteral("id_item"))->SetValue(t->FieldByName(QStringLiteral("id_item"))->Value());
        // The same text as in the active filter, so the appended record remains visible under it.
        d->FieldByName(QStringLiteral("ProdutoPara"))->SetAsString(codigo);
        d->FieldByName(QStringLiteral("CodigoAlmoxarifado"))->SetValue(t->FieldByName(QStringLiteral("CodigoAlmoxarifado"))->Value());
        d->FieldByName(QStringLiteral("CodigoContaContabil"))->SetValue(g.empenho);
        d->FieldByName(QStringLiteral("ContaContabil"))->SetValue(g.descEmpenho);
        // A null or zero cost object leaves the code unset instead of storing 0.
        if (!g.objeto.IsNull() && g.objeto.AsFloat() > 0)
            d->FieldByName(QStringLiteral("CodigoObjetoCusto"))->SetAsString(g.objeto.AsString());
        d->FieldByName(QStringLiteral("ObjetoCusto"))->SetValue(g.descObjeto);
        // The discount is subtracted and the other amounts are added. With a share of 0.4, a
        // product value of 100.00, a discount of 10.00, freight of 5.00 and nothing else, the
        // result is 40.00 - 4.00 + 2.00 = 38.00.
        const Valor valor = r(rateio, "ProdutoValor") - r(rateio, "DescontoItem") + r(rateio, "DespesasAcessorias") + r(rateio, "ValorFrete")
                            + r(rateio, "ValorIPI") + r(rateio, "VALOR_ICMS_ST_RETIDO");
        d->FieldByName(QStringLiteral("Valor"))->SetValue(valor.AsVariant());
        d->Post();
    }
}

// --- presentation --------------------------------------------------------------------------------

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMemoryDataAfterOpen(TDataSet* DataSet)
{
    // These formats change only what is shown, not the stored rate. ICMS and IPI show two
    // decimals, PIS and Cofins four, so a PIS rate of 1.65 keeps its full precision on screen.
    DataSet->FieldByName(QStringLiteral("AliquotaIcms"))->SetDisplayFormat(QStringLiteral(",00.00"));
    DataSet->FieldByName(QStringLiteral("AliquotaIPI"))->SetDisplayFormat(QStringLiteral(",00.00"));
    DataSet->FieldByName(QStringLiteral("AliquotaPis"))->SetDisplayFormat(QStringLiteral(",00.0000"));
    DataSet->FieldByName(QStringLiteral("AliquotaCofins"))->SetDisplayFormat(QStringLiteral(",00.0000"));
}

// Runs while the grid is painting, so it reads the values by record index from the data controller
// and does not move the data set. It colours the cell and, as a side effect, shows the matching
// warning panel; nothing in this method hides a panel again.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGridDBTableView1CustomDrawCell(int Record, TcxCellStyle& Style)
{
    if (vTipoDocumentoXML != QLatin1String("CTe"))
        return;
    TcxGridDataController* dc = cxGridDBTableView1->DataController();
    auto valor = [&](const char* campo) {
        TcxGridColumn* c = cxGridDBTableView1->GetColumnByFieldName(QString::fromLatin1(campo));
        // A field without a column gives an empty text instead of an error.
        return c ? VarToStr(dc->Values(Record, c->Index())) : QString();
    };
    const QString tipo = valor("tipo_doc");
    const QString situacao = valor("situacao");
    // Tested first, so a document marked as not found turns red whatever its type or situation.
    // The caption depends on the exact text of the type column.
    if (valor("NotaNaoEncontrada") == QLatin1String("1")) {
        Style.TextColor = Qt::red;
        pnlDocRefNaoEncontrado->SetVisible(true);
        lbDocRefNaoEncontrado->SetCaption(tipo == QStringLiteral("Não Encon.")
                                              ? QStringLiteral("Documento Referenciado não encontrado")
                                              : QStringLiteral("Documento referenciado não encontrado em Notas Entrada ou a Nota de "
                                                               "Entrada não está fechada"));
        lbDocRefNaoEncontrado->adjustSize();
    } else if (tipo.startsWith(QLatin1Char('E')) && situacao != QLatin1String("F")) {
        // A type starting with E is expected to be in situation F; any other situation, including
        // an empty one, leads here.
        Style.TextColor = Qt::red;
        pnlDocRefNaoEncontrado->SetVisible(true);
        lbDocRefNaoEncontrado->SetCaption(
            QStringLiteral("Documento referenciado não encontrado em Notas Entrada ou a Nota de Entrada não está fechada"));
        lbDocRefNaoEncontrado->adjustSize();
    } else if (tipo.startsWith(QLatin1Char('S')) && situacao != QLatin1String("I")) {
        // A type starting with S is expected to be in situation I. It has its own colour and
        // panel, so both kinds of warning can be visible together.
        Style.TextColor = Qt::blue;
        pnlDocRefNaoEncontradoSaida->SetVisible(true);
    }
}

} // namespace korvel::xml_import
