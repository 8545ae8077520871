// The material assignment of an item row: a material written into the row, by the matching or
// by the clerk, completes it with the direct-application flag, the name, the stock unit, the unit
// bought in with its conversion factor, and the warehouse (from the purchase orders tied to the
// import when there are any).
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V3_Novo.h"
#include "xml_import/de_para_comum.h"

#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "invoices/valores_decimais.h"
#include "platform/data/memtable.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

namespace korvel::xml_import {

using namespace korvel::ui;
using invoices::Valor;
using invoices::detalhe::abre;
using invoices::detalhe::Valores;

namespace {

// A material code as the number the tables keep; letters raise the conversion error.
double codigoMaterial(const QString& texto)
{
    bool ok = false;
    // The trimmed text is read in the C locale: " 120 " gives 120, while "12,5" fails, and so does
    // an empty text. Callers return on an empty code before coming here, so a row without a
    // material is not an error.
    const double v = texto.trimmed().toDouble(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(texto));
    return v;
}

} // namespace

// The purchase orders listed for the import ("year/number" lines), bound one by one.
QString TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::ordensListadas(Valores& valores)
{
    // The returned text goes between IN ( and ), and the values it names are placed in valores, so
    // both must reach the same query. Callers test for an empty result first, since an empty IN
    // list is not valid SQL.
    return comum::ordensVinculadas(Memo_OrdemCompra->Lines(), valores);
}

// The first listed order by year and number decides: with 2023/15 direct and 2024/3 not, the
// result is 1. It must run before the code that chooses a query by ordemCompraDireta, here and in
// AtualizaMateriaisItens.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::verificaOrdemCompraDireta()
{
    Valores valores;
    const QString ordens = ordensListadas(valores);
    // Reset first, so that a list emptied since the last call does not leave an old 1 behind.
    ordemCompraDireta = 0;
    if (ordens.isEmpty())
        return;
    TQuery* q = consultasItens_.abre({QStringLiteral("SELECT NVL(O.DIRETA, 0) DIRETA FROM KORVEL_MAT.ORDEM_COMPRA O"),
                   QStringLiteral(" WHERE O.ANO_ORDEM_COMPRA || '/' || O.NUMERO_ORDEM_COMPRA IN (") + ordens + QStringLiteral(")"),
                   QStringLiteral(" ORDER BY O.ANO_ORDEM_COMPRA, O.NUMERO_ORDEM_COMPRA")},
                  valores);
    ordemCompraDireta = !q->IsEmpty() && q->Fields(0)->AsInteger() == 1 ? 1 : 0;
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMemoryDataProdutoParaValidate(TField* Sender)
{
    const QString codigo = Sender->AsString();
    if (codigo.isEmpty())
        return;
    // A code with letters raises here, before the row is put in edit and before the query runs.
    const double material = codigoMaterial(codigo);
    editaItem();
    TQuery* q = consultasItens_.abre({QStringLiteral("SELECT NVL(APLICACAO_DIRETA, 0) FROM korvel_mat.material WHERE codigo_material = :CODIGO")},
                                     {{QStringLiteral("CODIGO"), Variant(material)}});
    // A material that is not found counts as 0, the same as a null flag.
    const int aplicacao = q->IsEmpty() ? 0 : int(q->Fields(0)->AsInteger());
    RxMemoryData->FieldByName(QStringLiteral("AplicacaoDireta"))->SetAsInteger(aplicacao);
    if (aplicacao == 1) {
        // The text has already passed codigoMaterial, so what is added to the filter reads as a
        // number. With another flag the filter stays as it was and the panel is hidden.
        RxMDistribuicaoCusto->SetFilter(QStringLiteral("ProdutoPara = ") + codigo);
        RxMDistribuicaoCusto->SetFiltered(true);
    }
    grpDistribuicaoFinanceira->SetVisible(aplicacao == 1);
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMemoryDataProdutoParaChange(TField*) { rxmDataProdutoChange(); }

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::rxmDataProdutoChange()
{
    // Held to the end of the method, because AtualizaFatorConversao can run more than once for the
    // row and repeats its last reading without a query while fatorLido_.ativo is set.
    const ReusoFator reuso(fatorLido_);
    TRxMemoryData* t = RxMemoryData;
    auto f = [t](const char* nome) { return t->FieldByName(QString::fromLatin1(nome)); };
    const QString codigo = f("ProdutoPara")->AsString();
    // Clearing ProdutoPara further down changes this same field; an empty code ends here and
    // starts no second lookup.
    if (codigo.isEmpty())
        return;
    TQuery* q = consultasItens_.abre(comum::sqlMaterialAtivo(), comum::valoresMaterialAtivo(Variant(codigoMaterial(codigo)),
                                                                                               f("UnidadeMedida")->AsString().toUpper()));
    if (q->IsEmpty()) {
        // The row shows the cleared material at once; reopening the memory table would lose its rows.
        f("ProdutoPara")->Clear();
        f("DescricaoProdutoPara")->Clear();
        throw Exception(QStringLiteral("Material não existe ou está bloqueado!"));
    }
    // Read whole before the fields' events run lookups of their own.
    const QString nome = q->FieldByName(QStringLiteral("NOME"))->AsString();
    const QString principal = q->FieldByName(QStringLiteral("UNIDADE_MEDIDA_PRINCIPAL"))->AsString();
    const QString unidade = q->FieldByName(QStringLiteral("CODIGO_UNIDADE_MEDIDA"))->AsString();
    f("DescricaoProdutoPara")->SetAsString(nome);
    f("UnidadeEstoque")->SetAsString(principal);
    // The validation of this field reads ProdutoPara from the row, so the material must already be
    // there when the unit is written.
    f("UnidadeMaterial")->SetAsString(unidade);
    if (!f("UnidadeMaterial")->AsString().isEmpty())
        AtualizaFatorConversao(codigo, f("UnidadeMaterial")->AsString());
    verificaOrdemCompraDireta();
    almoxarifadoEAplicacao();
}

// Expects ProdutoPara filled and ordemCompraDireta already set for the current list by
// verificaOrdemCompraDireta. One of three cases gives the flag and the warehouse, which are then
// written in one edit.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::almoxarifadoEAplicacao()
{
    TRxMemoryData* t = RxMemoryData;
    auto f = [t](const char* nome) { return t->FieldByName(QString::fromLatin1(nome)); };
    const QString codigo = f("ProdutoPara")->AsString();
    const Variant material(codigoMaterial(codigo));
    const Variant empresa(CodigoEmpresa);
    Valores valores;
    const QString ordens = ordensListadas(valores);
    // MATERIAL is used by both order queries. EMPRESA is added in the direct branch alone, because
    // the requisition query has no such parameter.
    valores.emplace_back(QStringLiteral("MATERIAL"), material);
    TQuery* q = nullptr;
    auto abre = [this](const QStringList& linhas, const Valores& v) { return consultasItens_.abre(linhas, v); };
    if (!ordens.isEmpty() && ordemCompraDireta == 1) {
        // Type 'A' gives 1, 'E' gives 0, and other values fall back on the material's flag. A
        // material whose warehouse is not the company's yields no row here, and the item then gets
        // warehouse 0 and flag 0.
        valores.emplace_back(QStringLiteral("EMPRESA"), empresa);
        // A direct order says how its item is spent.
        q = abre({QStringLiteral("SELECT CASE I.TIPO_APLICACAO WHEN 'A' THEN 1 WHEN 'E' THEN 0 ELSE NVL(M.APLICACAO_DIRETA, 0) END APLICACAO_DIRETA,"),
                  QStringLiteral("       M.CODIGO_ALMOXARIFADO"),
                  QStringLiteral("  FROM korvel_mat.item_compra I, korvel_mat.material M, korvel_mat.almoxarifado A"),
                  QStringLiteral(" WHERE I.CODIGO_MATERIAL(+) = M.CODIGO_MATERIAL"),
                  QStringLiteral("   AND I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA IN (") + ordens + QStringLiteral(")"),
                  QStringLiteral("   AND M.CODIGO_ALMOXARIFADO = A.CODIGO_ALMOXARIFADO AND A.CODIGO_EMPRESA = :EMPRESA"),
                  QStringLiteral("   AND M.CODIGO_MATERIAL = :MATERIAL")},
                 valores);
    } else if (!ordens.isEmpty()) {
        // An order through a requisition: the requisition's use and warehouse.
        q = abre({QStringLiteral("SELECT CASE WHEN S.ID_SOLICITACAO_COMPRA IS NULL THEN NVL(M.APLICACAO_DIRETA, 0)"),
                  QStringLiteral("            WHEN S.TIPO = 2 THEN 1 ELSE 0 END APLICACAO_DIRETA,"),
                  QStringLiteral("       NVL(S.CODIGO_ALMOXARIFADO, M.CODIGO_ALMOXARIFADO) CODIGO_ALMOXARIFADO"),
                  QStringLiteral("  FROM korvel_mat.item_compra I, korvel_mat.solicitacao_compra S, korvel_mat.material M"),
                  QStringLiteral(" WHERE S.ID_ITEM_COMPRA(+) = I.ID_ITEM_COMPRA AND I.CODIGO_MATERIAL = M.CODIGO_MATERIAL"),
                  QStringLiteral("   AND I.ANO_ORDEM_COMPRA || '/' || I.NUMERO_ORDEM_COMPRA IN (") + ordens + QStringLiteral(")"),
                  QStringLiteral("   AND M.CODIGO_MATERIAL = :MATERIAL")},
                 valores);
    } else {
        // A null warehouse is compared as -1, so such a material finds a row only when the view
        // lists -1 for the company.
        q = abre({QStringLiteral("SELECT NVL(M.APLICACAO_DIRETA, 0) APLICACAO_DIRETA, NVL(M.CODIGO_ALMOXARIFADO, -1) CODIGO_ALMOXARIFADO"),
                  QStringLiteral("  FROM korvel_mat.material M, korvel_mat.v_almoxarifado A"),
                  QStringLiteral(" WHERE A.CODIGO_ALMOXARIFADO = NVL(M.CODIGO_ALMOXARIFADO, -1) AND A.CODIGO_EMPRESA = :EMPRESA"),
                  QStringLiteral("   AND M.CODIGO_MATERIAL = :MATERIAL")},
                 {{QStringLiteral("MATERIAL"), material}, {QStringLiteral("EMPRESA"), empresa}});
        // With stock rows in warehouses 7, 12 and 15, and 7 registered to another company, the
        // result is 12. With no stock row left, the material's own warehouse is taken whatever its
        // company.
        if (q->IsEmpty())
            // The lowest warehouse of the company holding stock of the material, else its own.
            q = abre({QStringLiteral("SELECT NVL(M.APLICACAO_DIRETA, 0) APLICACAO_DIRETA,"),
                      QStringLiteral("       NVL((SELECT MIN(E.CODIGO_ALMOXARIFADO) FROM korvel_mat.estoque E"),
                      QStringLiteral("             WHERE E.CODIGO_MATERIAL = M.CODIGO_MATERIAL"),
                      QStringLiteral("               AND NOT EXISTS (SELECT 1 FROM korvel_mat.almoxarifado A"),
                      QStringLiteral("                                WHERE A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO"),
                      QStringLiteral("                                  AND A.CODIGO_EMPRESA <> :EMPRESA)),"),
                      QStringLiteral("           M.CODIGO_ALMOXARIFADO) CODIGO_ALMOXARIFADO"),
                      QStringLiteral("  FROM korvel_mat.material M WHERE M.CODIGO_MATERIAL = :MATERIAL")},
                     {{QStringLiteral("MATERIAL"), material}, {QStringLiteral("EMPRESA"), empresa}});
    }
    // Both values are taken out of the query before the row is edited, since writing fields can
    // run other lookups. An empty result writes 0 in both fields.
    const Variant almoxarifado = q->IsEmpty() ? Variant(0.0) : q->FieldByName(QStringLiteral("CODIGO_ALMOXARIFADO"))->Value();
    const Variant aplicacao = q->IsEmpty() ? Variant(0) : q->FieldByName(QStringLiteral("APLICACAO_DIRETA"))->Value();
    editaItem();
    f("CodigoAlmoxarifado")->SetValue(almoxarifado);
    f("AplicacaoDireta")->SetValue(aplicacao);
    postaItem();
    // Second reading, now for the invoice's unit. If the first one, for UnidadeMaterial, gave 12
    // and there is no conversion for UnidadeMedida, 12 stays; if there is one of 1, it replaces
    // the 12.
    AtualizaFatorConversao(codigo, f("UnidadeMedida")->AsString());
}

// A code that is not a number is ignored here without an error, unlike in codigoMaterial. Without
// a conversion row FatorConversao keeps its value.
void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::AtualizaFatorConversao(const QString& CodigoMaterial, const QString& UnidadeDANFE)
{
    bool ok = false;
    const double material = CodigoMaterial.trimmed().toDouble(&ok);
    if (!ok)
        return;
    const QString unidade = UnidadeDANFE.toUpper();
    FatorLido& lido = fatorLido_;
    // Material and unit must both match the last reading: after 10 with "CX", a call for 10 with
    // "cx" is answered from it, because the unit is compared in capitals.
    if (!lido.ativo || !lido.lido || lido.material != material || lido.unidade != unidade) {
        TQuery* q = consultasItens_.abre({QStringLiteral("SELECT FATOR_CONVERSAO FROM KORVEL_MAT.V_CONVERSAO_UNIDADE"),
                                          QStringLiteral(" WHERE CODIGO_MATERIAL = :CODIGO_MATERIAL AND UNIDADE_MEDIDA_CONVERSAO = :UNIDADE")},
                                         {{QStringLiteral("CODIGO_MATERIAL"), Variant(material)}, {QStringLiteral("UNIDADE"), Variant(unidade)}});
        const bool ativo = lido.ativo;
        // A miss is kept too, with existe false, so the same unknown unit is not queried again.
        // The flag ativo is carried over because the whole record is replaced.
        lido = FatorLido{ativo, true, !q->IsEmpty(), material, unidade, q->IsEmpty() ? Variant() : q->Fields(0)->Value()};
    }
    if (!lido.existe)
        return;
    // Copied out before the field is written, so a new reading made by the field's events cannot
    // change it halfway.
    const Variant fator = lido.fator;
    editaItem();
    RxMemoryData->FieldByName(QStringLiteral("FatorConversao"))->SetValue(fator);
    postaItem();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMemoryDataFatorConversaoChange(TField* Sender)
{
    // A number field's text is empty exactly when it holds no value.
    if (Sender->IsNull())
        return;
    TRxMemoryData* t = RxMemoryData;
    editaItem();
    t->FieldByName(QStringLiteral("QuantidadeCompra"))->SetValue(t->FieldByName(QStringLiteral("ProdutoQtde"))->Value());
    // The product is made with Valor and brought to three places: 2.5 units at a factor of 0.3333
    // give 0.83325, stored as 0.833.
    const Valor convertida = (Valor::De(t->FieldByName(QStringLiteral("ProdutoQtde"))) * Valor::De(Sender)).ArredondaPar(3);
    t->FieldByName(QStringLiteral("QuantidadeConvertida"))->SetValue(convertida.AsVariant());
    postaItem();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::RxMemoryDataUnidadeMaterialValidate(TField* Sender)
{
    const QString unidade = Sender->AsString();
    if (unidade.isEmpty())
        return;
    bool ok = false;
    const double material = RxMemoryData->FieldByName(QStringLiteral("ProdutoPara"))->AsString().trimmed().toDouble(&ok);
    TQuery* q = consultasItens_.abre({QStringLiteral("SELECT 1 FROM KORVEL_MAT.Conversao_Unidade"),
                                      QStringLiteral(" WHERE Codigo_Material = :CODIGO_MATERIAL AND UNIDADE_MEDIDA_CONVERSAO = :UNIDADE")},
                                     {{QStringLiteral("CODIGO_MATERIAL"), ok ? Variant(material) : Variant()}, {QStringLiteral("UNIDADE"), Variant(unidade)}});
    if (!q->IsEmpty())
        return;
    MessageBox(QStringLiteral("Unidade de Medida não cadastrada para este material!"), QStringLiteral("Atenção"), MB_ICONINFORMATION);
    Abort();
}

void TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::cxGrid1DBBandedTableView1UnidadeMaterialPropertiesButtonClick(QObject* Sender)
{
    const QString unidade = pesquisaNoCampo(Sender, 7, "UnidadeMaterial");
    if (unidade.isEmpty())
        return;
    const QString material = RxMemoryData->FieldByName(QStringLiteral("ProdutoPara"))->AsString();
    // The factor is read for the unit just picked; writing it also recalculates the quantities
    // through RxMemoryDataFatorConversaoChange.
    if (!material.isEmpty())
        AtualizaFatorConversao(material, unidade);
    postaItem();
}

double TF_Nota_Entrada_DE_PARA_Produtos_V3_Novo::retornaQtd(const QString& Unidade, double QtdeConvertida, double Qtde,
                                                           double CodigoMaterial)
{
    // With calcula_qtd set the caller's converted quantity is returned untouched, and the unit and
    // the material are not looked at.
    if (calcula_qtd)
        return QtdeConvertida;
    auto q = abre({QStringLiteral("SELECT KORVEL_MAT.F_FATOR_CONVERSAO_COMPRA(:CODIGO_MATERIAL, :UNIDADE) FATOR_CONVERSAO FROM DUAL")},
                  {{QStringLiteral("CODIGO_MATERIAL"), Variant(CodigoMaterial)}, {QStringLiteral("UNIDADE"), Variant(Unidade)}});
    // A select from DUAL without a condition returns one row, so no test for an empty result is
    // needed. A quantity of 3 with a factor of 12 gives 36.
    return (Valor::De(Qtde) * Valor::De(q->Fields(0)->Value())).AsFloat();
}

} // namespace korvel::xml_import
