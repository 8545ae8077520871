// The items of an invoice: the item query and its update object, the defaults of a new item,
// the checks before an item is stored, what follows a store or a delete, the selection of
// items and the bulk delete; also the statements of the two tax-line datasets.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/entrytax/U_Rotinas_BD_Tributacao.h"
#include "framework/forms/screen_helpers.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Outra_Tributacao_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Tributacao_Novo.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "invoices/tributacao_item_entrada.h"
#include "platform/core/erro_interno.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

#include <QApplication>

#include <cmath>
#include <memory>

namespace korvel::invoices {

using namespace korvel::ui;

namespace {
namespace nota_entrada_detalhe_novo_itens_local {

// Carries an invoice's items from reading to storing on Q_Item_Entrada, with the tax-line datasets
// set up beside them. configuraItensTributacao installs the statements and events, so it has to
// run first. A post passes through Q_Item_EntradaBeforePost and its helpers, which fill derived
// fields or refuse by exception; the after-post event then applies the cached row and calls for
// the tax lines and the header's totals. vSelecao marks posts that merely tick rows, and
// atualizandoCustoItens_ marks the walk that refreshes unit costs; both cut that path short.
// Deletes clear the dependent rows in the item's transaction.
std::unique_ptr<TQuery> sql(const QString& texto)
{
    auto q = std::make_unique<TQuery>();
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    q->SQL().Add(texto);
    return q;
}

// The list is emptied before the lines are added, so setting a statement again replaces it and
// does not append to the old text.
void texto(TStrings& destino, std::initializer_list<const char*> linhas)
{
    destino.Clear();
    for (const char* l : linhas)
        destino.Add(QString::fromUtf8(l));
}

// Every name given here is a literal of this file.
TField* f(TDataSet* ds, const char* nome)
{
    // campoLiteral is tried first; a field it does not give is looked up by name. Callers use the
    // result without a null test, so an optional column has to go through FindField instead.
    if (TField* c = detalhe::campoLiteral(ds, nome))
        return c;
    return ds->FieldByName(QString::fromLatin1(nome));
}
// An empty field counts as 0. A test such as num(q, "VALOR_UNITARIO_ITEM") <= 0 therefore catches
// null as well, but it cannot tell a null from a typed zero.
double num(TDataSet* ds, const char* nome)
{
    TField* c = f(ds, nome);
    return c->IsNull() ? 0.0 : c->AsFloat();
}
// Wider than IsNull: a text made up of blanks counts as empty too.
bool vazio(TDataSet* ds, const char* nome) { return f(ds, nome)->IsNull() || f(ds, nome)->AsString().trimmed().isEmpty(); }

// Columns the item's change and insert write from the field of the same name; the amounts
// listed in kZeroParaNulo store 0 for an empty field.
const char* const kColunasItem[] = {
    "CODIGO_ALMOXARIFADO", "CODIGO_MATERIAL", "VALOR_TOTAL", "UTILIZACAO", "ICMS", "IPI", "QUANTIDADE", "VALOR_UNITARIO",
    "REDUCAO_ICMS", "CODIGO_UNIDADE_MEDIDA", "QUANTIDADE_CONVERSAO", "VALOR_MERCADORIA", "VALOR_IPI", "VALOR_UNITARIO_ITEM",
    "VALOR_DESCONTO_ITEM", "QUANTIDADE_UND", "UNIDADE_ENTRADA", "QUANTIDADE_CAIXA", "DETALHES", "CODIGO_SITUACAO_TRIBUTARIA",
    "CODIGO_NATUREZA_OPERACAO", "ALIQUOTA_PIS", "ALIQUOTA_COFINS", "SITUACAO_TRIBUTARIA_IPI", "BASE_CALCULO_ICMS_ST",
    "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST", "VALOR_ICMS_ST", "BASE_CALCULO_ICMS", "VALOR_ICMS_NFE",
    "DIFERENCIAL_ALIQUOTA", "VALOR_FRETE", "BASE_CALCULO_IPI", "VALOR_IPI_NFE", "ALIQUOTA_ICMS_INTERNO",
    "SITUACAO_TRIBUTARIA_PIS", "SITUACAO_TRIBUTARIA_COFINS", "ALIQUOTA_PERCENTUAL_COFINS", "ALIQUOTA_PERCENTUAL_PIS",
    "VALOR_PIS_NFE", "VALOR_COFINS_NFE", "BASE_CALCULO_PIS", "BASE_CALCULO_COFINS", "DESPESAS_ACESSORIAS",
    "TRIBUTACAO_ALTERADA_MANUAL", "DESTACA_IPI_BASE_CALCULO_ICMS", "VALOR_IMPOSTO_IMPORTACAO", "FORMATO_ICMS_ST_RETIDO",
    "BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO", "VALOR_ICMS_ST_RETIDO",
    "IMPRIME_OBS_LIVROS", "IMPRIME_OBS_ALIQUOTA_ICMS", "IMPRIME_OBS_VALOR_ICMS", "IMPRIME_OBS_BASE_CALCULO_ICMS",
    "IMPRIME_OBS_CST_ICMS_NOTA", "IMPRIME_OBS_ALIQUOTA_REDUCAO", "NAO_CONSIDERA_DESCONTO", "SEQUENCIAL_NOTA_SAIDA",
    "VALOR_ICMS_DESTACADO_NFE", "ICMS_DIFERIDO",
    // The rest of the item record: relief, DIFAL, credit flags, rules, assets, import, retention.
    "NCM", "QUANTIDADE_CONFERIDA", "QUANTIDADE_AUXILIAR", "APLICACAO_DIRETA", "PERCENTUAL_DESCONTO_ITEM", "PERCENTUAL_DESCONTO",
    "VALOR_DESCONTO", "PERCENTUAL_ACRESCIMO", "VALOR_ACRESCIMO", "MODALIDADE_ICMS", "ALIQUOTA_DESONERACAO", "VALOR_DESONERACAO",
    "MOTIVO_DESONERACAO_ICMS", "COD_AJUSTE_ICMS_DESONERADO", "ID_PARAMETRO_IMP_ENT_ICMS", "MODALIDADE_ICMS_ST",
    "ID_PARAMETRO_IMP_ENT_IPI", "CODIGO_BASE_CREDITO", "CODIGO_TIPO_CREDITO", "CREDITO_PRESUMIDO_PIS_COFINS",
    "ID_PARAMETRO_IMP_ENT_PISCOFINS", "BASE_CALCULO_ISS", "ALIQUOTA_ISS", "VALOR_ISS", "IVA_INCISO", "IVA_CAIXA",
    "ALIQUOTA_ESTADO_ORIGEM", "BASE_DIFERENCIAL_ALIQUOTA", "LIBERA_BASE_DIF_ALIQUOTA", "VALOR_DIFERENCIAL_ALIQUOTA",
    "FORMA_CALCULO_DIFAL", "DIFAL_BASE_ICMS_DESTINO", "DIFAL_ALIQUOTA_ICMS_DESTINO", "DIFAL_ALIQUOTA_REDUCAO_DESTINO",
    "DIFAL_VALOR_ICMS_DESTINO", "DIFAL_ALIQUOTA_INTERESTADUAL", "DIFAL_VALOR_ICMS_INICIO", "DIFAL_PERCENTUAL_PARTILHA",
    "DIFAL_PERCENTUAL_POBREZA", "DIFAL_VALOR_COMBATE_POBREZA", "CREDITA_ICMS", "CREDITA_IPI", "CREDITA_PIS", "CREDITA_COFINS",
    "CREDITA_ICMS_ST", "CREDITA_DIFERENCIAL_ALIQUOTA", "ID_BEM", "CODIGO_BEM_INICIAL", "DESCRICAO_BEM", "COMPLEMENTO_BEM",
    "ID_CATEGORIA_BEM", "ID_MARCA_BEM", "ID_MODELO_BEM", "NUMERO_SERIE_BEM", "NUMERO_PLACA_REGISTRO", "VALOR_BASE_DEPRECIACAO_BEM",
    "VIDA_UTIL_BEM", "TAXA_DEPRECIACAO_BEM", "VALOR_DEPRECIACAO_ACUMULADA", "CODIGO_OBJETO_CUSTO_BEM", "ID_LOCAL_BEM",
    "RESPONSAVEL_BEM", "OBSERVACAO_LOCAL_BEM", "ID_AGREGADO", "GERAR_CIAP_BEM", "VALOR_BASE_CIAP_BEM", "NUMERO_PARCELA_CIAP_BEM",
    "VALOR_ORIGINAL_CIAP_BEM", "NUMERO_DI", "DATA_REGISTRO_DI", "TIPO_DI", "ID_ENTIDADE_EXPORTADOR", "NUMERO_ACDRAW",
    "LOCAL_DESEMBARACO", "UF_DESEMBARACO", "DATA_DESEMBARACO", "BASE_CALCULO_IMPORTACAO", "DESPESAS_ADUANEIRAS", "IOF",
    "TPVIA_TRANSPORTE_INTERMEDIARIO", "IMPORT_VALOR_ADICIONAL_RENOV", "IMPORT_TIPO_INTERMEDIADOR", "IMPORT_ID_ENTIDADE_INTER",
    "PREV_POSSUI_CONTRIBUICAO", "CODIGO_TIPO_IMPOSTO", "CODIGO_TIPO_SERVICO", "PREV_BASE_CALCULO", "PREV_ALIQUOTA",
    "PREV_RETENCAO_SUBCONTRATADO", "PREV_BASE_15_ANOS", "PREV_BASE_20_ANOS", "PREV_BASE_25_ANOS", "PREV_ALIQUOTA_15_ANOS",
    "PREV_ALIQUOTA_20_ANOS", "PREV_ALIQUOTA_25_ANOS", "PREV_RETENCAO_PRINCIPAL", "PREV_RETENCAO_ADICIONAL",
    "LIBERA_RETENCAO_PRINCIPAL", "LIBERA_RETENCAO_ADICIONAL", "POSSUI_EXCECAO_BASE_PIS_COFINS", "DEDUZ_ICMS_BASE_PIS",
    "DEDUZ_ICMS_BASE_COFINS", "DEDUZ_FECP_BASE_PIS", "DEDUZ_FECP_BASE_COFINS"};
// These names work through valorDe alone, so a name has an effect here when it also stands in
// kColunasItem, spelled the same way.
const char* const kZeroParaNulo[] = {"VALOR_TOTAL", "ICMS", "IPI", "QUANTIDADE", "VALOR_UNITARIO", "REDUCAO_ICMS",
                                     "QUANTIDADE_CONVERSAO", "VALOR_MERCADORIA", "VALOR_IPI", "QUANTIDADE_UND",
                                     "QUANTIDADE_CONFERIDA", "PERCENTUAL_DESCONTO", "PERCENTUAL_ACRESCIMO", "VALOR_DESCONTO",
                                     "VALOR_ACRESCIMO", "CREDITA_ICMS", "CREDITA_IPI", "ALIQUOTA_DESONERACAO", "VALOR_DESONERACAO"};
// These columns are written from fields named with a trailing 1. The item query returns them under
// that name with null turned into 0, and a new item's defaults set the same names.
const char* const kLiberados[] = {"LIBERADO_VALOR_ICMS_NFE", "LIBERADO_VALOR_IPI_NFE", "LIBERADO_VALOR_PIS_NFE",
                                  "LIBERADO_VALOR_COFINS_NFE", "LIBERADO_VALOR_ISS"};

// Gives the value side of one column: VALOR_TOTAL becomes NVL(:VALOR_TOTAL, 0) because it is
// listed in kZeroParaNulo, while NCM becomes plain :NCM and can store a null.
QString valorDe(const char* coluna)
{
    for (const char* z : kZeroParaNulo)
        if (qstrcmp(z, coluna) == 0)
            return QStringLiteral("NVL(:%1, 0)").arg(QString::fromLatin1(coluna));
    return QStringLiteral(":%1").arg(QString::fromLatin1(coluna));
}

// Generates the three statements of the item from the column lists, so a column added to
// kColunasItem reaches both the update and the insert. The item query must then return a field of
// that name, since the parameters are bound by field name.
void montaAtualizacaoItem(TUpdateSQL* u)
{
    // cols and vals are parallel: entry n of one belongs to entry n of the other. Whatever is
    // added to cols needs its counterpart in vals at the same point, or the insert stores values
    // under the wrong columns.
    QStringList sets, cols, vals;
    for (const char* c : kColunasItem) {
        const QString nome = QString::fromLatin1(c);
        sets << QStringLiteral("%1 = %2").arg(nome, valorDe(c));
        cols << nome;
        vals << valorDe(c);
    }
    for (const char* c : kLiberados) {
        const QString nome = QString::fromLatin1(c);
        // LIBERADO_VALOR_ISS, for example, is written from :LIBERADO_VALOR_ISS1.
        const QString parametro = QStringLiteral(":") + nome + QStringLiteral("1");
        sets << nome + QStringLiteral(" = ") + parametro;
        cols << nome;
        vals << parametro;
    }
    // The rates as written follow the rates bound; the first ICMS code is the code the row was
    // inserted with, kept by later changes; the DIEF operation is only changed, the material
    // sequence only inserted.
    cols << QStringLiteral("ALIQUOTA_ICMS_NFE") << QStringLiteral("ALIQUOTA_IPI_NFE") << QStringLiteral("LIBERA_VALOR_DESONERACAO")
         << QStringLiteral("SITUACAO_TRIBUTARIA_ICMS") << QStringLiteral("SEQUENCIAL_MATERIAL");
    // These five values follow the order of the five columns appended just before. On insert,
    // SITUACAO_TRIBUTARIA_ICMS takes the current CODIGO_SITUACAO_TRIBUTARIA; the update writes it
    // back from its own field.
    vals << QStringLiteral(":ICMS") << QStringLiteral(":IPI") << QStringLiteral("NVL(:LIBERA_VALOR_DESONERACAO1, 0)")
         << QStringLiteral(":CODIGO_SITUACAO_TRIBUTARIA") << QStringLiteral(":SEQUENCIAL_MATERIAL");
    sets << QStringLiteral("ALIQUOTA_ICMS_NFE = :ICMS") << QStringLiteral("ALIQUOTA_IPI_NFE = :IPI")
         << QStringLiteral("LIBERA_VALOR_DESONERACAO = NVL(:LIBERA_VALOR_DESONERACAO1, 0)")
         << QStringLiteral("SITUACAO_TRIBUTARIA_ICMS = :SITUACAO_TRIBUTARIA_ICMS") << QStringLiteral("OPERACAO_ST_DIEF = :OPERACAO_ST_DIEF");
    // The update and the delete find the row by the key it was read with. The insert names the
    // invoice and item keys apart from the lists, as the update must not change them.
    u->ModifySQL().Clear();
    u->ModifySQL().Add(QStringLiteral("UPDATE /*PRG #1754*/ KORVEL_MAT.ITEM_ENTRADA SET %1 WHERE SEQUENCIAL_ITEM_ENTRADA = "
                                      ":OLD_SEQUENCIAL_ITEM_ENTRADA").arg(sets.join(QStringLiteral(", "))));
    u->InsertSQL().Clear();
    u->InsertSQL().Add(QStringLiteral("INSERT /*PRG #1754*/ INTO KORVEL_MAT.ITEM_ENTRADA(SEQUENCIAL_NOTA_ENTRADA, "
                                      "SEQUENCIAL_ITEM_ENTRADA, %1) VALUES(:SEQUENCIAL_NOTA_ENTRADA, :SEQUENCIAL_ITEM_ENTRADA, %2)")
                           .arg(cols.join(QStringLiteral(", ")), vals.join(QStringLiteral(", "))));
    u->DeleteSQL().Clear();
    u->DeleteSQL().Add(QStringLiteral("DELETE /*PRG #1754*/ FROM KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = "
                                      ":OLD_SEQUENCIAL_ITEM_ENTRADA"));
}

// The item editor is made with the detail form and lives as long as it: an item's checks without
// it are the program's fault.
[[noreturn]] void semEditorDeItem() { ErroInterno(QStringLiteral("o editor de itens da nota não foi criado")); }

// An item refused at its post: a multi-CT-e import stops as a whole, a clerk is told why.
void recusaItem(const QString& texto, bool multiCte)
{
    // Both ways out are exceptions, so code after a call to recusaItem does not run and the post
    // stops. With multiCte false the message is shown even while the import is running.
    if (multiCte && vImportacaoMultiCTe)
        throw Exception(QStringLiteral("Multi CTe importado com inconsistências."));
    MessageDlg(texto, mtError, {mbOK});
    Abort();
}

// The invoice's items with what the grid and the item editor show beside each row.
void textoConsultaItens(TStrings& destino)
{
    // Material and warehouse are joined plainly, so an item needs both to be listed; the ICMS
    // code, CFOP, outgoing invoice, book entries and PIS/COFINS code are outer joined and may be
    // absent. ALIQUOTAESTADOORIGEM is derived when no origin rate is stored and both other rates
    // are above 0: an internal rate of 18 with a differential of 6 gives 12. SELECIONADO is a
    // constant 0 that serves as the tick box and has no column in the table.
    texto(destino, {
        // The taxation type of the item's ICMS code comes first: the item row has a column of
        // the same name that is never written, and a field is found by its first column.
        "SELECT /*PRG #1754*/ ST.CODIGO_TIPO_TRIBUTACAO, I.*, 0 SELECIONADO,",
        "       NVL(I.LIBERADO_VALOR_ICMS_NFE, 0) LIBERADO_VALOR_ICMS_NFE1, NVL(I.LIBERADO_VALOR_IPI_NFE, 0) LIBERADO_VALOR_IPI_NFE1,",
        "       NVL(I.LIBERADO_VALOR_PIS_NFE, 0) LIBERADO_VALOR_PIS_NFE1, NVL(I.LIBERADO_VALOR_COFINS_NFE, 0) LIBERADO_VALOR_COFINS_NFE1,",
        "       NVL(I.LIBERADO_VALOR_ISS, 0) LIBERADO_VALOR_ISS1, NVL(I.LIBERA_VALOR_DESONERACAO, 0) LIBERA_VALOR_DESONERACAO1,",
        "       MATERIAL.CODIGO_MATERIAL \"MATERIAL.CODIGO_MATERIAL\", A.CODIGO_ALMOXARIFADO \"A.CODIGO_ALMOXARIFADO\",",
        "       I.CODIGO_UNIDADE_MEDIDA \"UM.CODIGO_UNIDADE_MEDIDA\", I.VALOR_TOTAL \"I.VALOR_TOTAL\",",
        // A product returned through an occurrence bulletin of the invoice is named as it was
        // sold: its export description when the bulletin's order shipped it in a container.
        "       NVL((SELECT MIN(CASE WHEN (SELECT COUNT(*) FROM KORVEL_VEN.CONTAINER_PRODUTO CP",
        "                                   WHERE CP.SEQUENCIAL_PEDIDO = BO.SEQUENCIAL_PEDIDO",
        "                                     AND CP.SEQUENCIAL_PRODUTO = PB.SEQUENCIAL_PRODUTO) > 0",
        "                            THEN PB.DESCRICAO_EXPORTACAO ELSE PB.DESCRICAO_FATURAMENTO END)",
        "              FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV BO, KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM BI, KORVEL_VEN.PRODUTO PB",
        "             WHERE BO.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA",
        "               AND BI.ID_BOLETIM_OCORRENCIA_DEV = BO.ID_BOLETIM_OCORRENCIA_DEV",
        "               AND PB.SEQUENCIAL_PRODUTO = BI.SEQUENCIAL_PRODUTO AND PB.CODIGO_MATERIAL = I.CODIGO_MATERIAL),",
        "           MATERIAL.NOME) NOME_MATERIAL, MATERIAL.NOME DESCRICAO_MATERIAL,",
        "       MATERIAL.CODIGO_UNIDADE_MEDIDA UNIDADE_ESTOQUE,",
        "       DECODE(MATERIAL.UTILIZA_LOTE_VALIDADE, 1, 'S', 'N') UTILIZA_LOTE_VALIDADE,",
        "       A.NOME NOME_ALMOXARIFADO,",
        "       KORVEL_MAT.CUSTO_MEDIO(I.CODIGO_MATERIAL, SYSDATE, N.CODIGO_EMPRESA) CUSTO_MEDIO,",
        "       (SELECT MAX(MF.CODIGO_MATERIAL_FORNECEDOR) FROM KORVEL_MAT.MATERIAL_FORNECEDOR MF",
        "         WHERE MF.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND MF.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR) CODIGO_MATERIAL_FORNECEDOR,",
        "       N.CODIGO_EMPRESA, N.TOTAL_PRODUTOS TOTAL_PRODUTOS_NOTA, N.DESCONTOS DESCONTOS_NOTA,",
        "       N.DESPESAS_ACESSORIAS DESPESAS_ACESSORIAS_NOTA, N.FRETE FRETE_NOTA, N.CODIGO_FORNECEDOR,",
        "       SUBSTR(TO_CHAR(MATERIAL.CODIGO_MATERIAL, 'FM000009') || ' - ' || MATERIAL.NOME, 1, 200) MATERIAL,",
        "       SUBSTR(TO_CHAR(A.CODIGO_ALMOXARIFADO, 'FM0009') || ' - ' || A.NOME, 1, 50) ALMOXARIFADO,",
        "       ST.DESCRICAO DESCRICAO_SITUACAO_TRIBUTARIA, NAT.NOME DESCRICAO_NATUREZA_OPERACAO,",
        "       0 PREV_TOTAL_PRINCIPAL, 0 PREV_TOTAL_ADICIONAL, 0 PREV_TOTAL_GERAL,",
        "       NS.NOTA_SAIDA NOTA_REMESSA,",
        "       MATERIAL.ID_CLASSIFICACAO_FISCAL,",
        "       (SELECT CF.CODIGO_NCM FROM KORVEL_FIS.CLASSIFICACAO_FISCAL CF",
        "         WHERE CF.ID_CLASSIFICACAO_FISCAL = MATERIAL.ID_CLASSIFICACAO_FISCAL) CODIGO_NCM,",
        "       (SELECT UM.DESCRICAO FROM KORVEL_MAT.UNIDADE_MEDIDA UM",
        "         WHERE UM.CODIGO_UNIDADE_MEDIDA = I.UNIDADE_ENTRADA) DESC_UNIDADE_ENTRADA,",
        "       (SELECT SO.DESCRICAO FROM KORVEL_FIS.SITUACAO_TRIBUTARIA SO",
        "         WHERE SO.CODIGO_SITUACAO_TRIBUTARIA = I.IMPRIME_OBS_CST_ICMS_NOTA) DESC_CST_OBS_ICMS,",
        "       (SELECT SI.DESCRICAO FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI SI",
        "         WHERE SI.CODIGO_SITUACAO_IPI = I.SITUACAO_TRIBUTARIA_IPI) DESCRICAO_SITUACAO_IPI,",
        "       (SELECT SP.DESCRICAO FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SP",
        "         WHERE SP.CODIGO_SITUACAO_PIS_COFINS = I.SITUACAO_TRIBUTARIA_PIS) DESCRICAO_SITUACAO_PIS_COFINS,",
        "       (SELECT BC.DESCRICAO FROM KORVEL_FIS.BASE_CREDITO_PIS_COFINS BC",
        "         WHERE BC.CODIGO_CREDITO = I.CODIGO_BASE_CREDITO) DESCRICAO_BASE_CREDITO,",
        "       (SELECT TC.DESCRICAO FROM KORVEL_FIS.TIPO_CREDITO_PIS_COFINS TC",
        "         WHERE TC.CODIGO_CREDITO = I.CODIGO_TIPO_CREDITO) DESCRICAO_TIPO_CREDITO,",
        // The asset, tax-kind and service-kind descriptions and the process sums of the
        // asset and retention pages.
        "       (SELECT CB.DESCRICAO FROM KORVEL_FIS.CATEGORIA CB WHERE CB.ID_CATEGORIA = I.ID_CATEGORIA_BEM) DESC_CATEGORIA,",
        "       NVL((SELECT CB.CALCULAR_DEPRECIACAO FROM KORVEL_FIS.CATEGORIA CB",
        "         WHERE CB.ID_CATEGORIA = I.ID_CATEGORIA_BEM), 1) CALCULAR_DEPRECIACAO,",
        "       (SELECT MB.CODIGO_MARCA_BEM FROM KORVEL_FIS.MARCA_BEM MB WHERE MB.ID_MARCA_BEM = I.ID_MARCA_BEM) CODIGO_MARCA_BEM,",
        "       (SELECT MB.DESCRICAO FROM KORVEL_FIS.MARCA_BEM MB WHERE MB.ID_MARCA_BEM = I.ID_MARCA_BEM) DESC_MARCA_BEM,",
        "       (SELECT MO.CODIGO_MODELO_BEM FROM KORVEL_FIS.MODELO_BEM MO WHERE MO.ID_MODELO_BEM = I.ID_MODELO_BEM) CODIGO_MODELO_BEM,",
        "       (SELECT MO.DESCRICAO FROM KORVEL_FIS.MODELO_BEM MO WHERE MO.ID_MODELO_BEM = I.ID_MODELO_BEM) DESC_MODELO_BEM,",
        "       (SELECT BR.CODIGO_BEM FROM KORVEL_FIS.BEM BR WHERE BR.ID_BEM = I.ID_BEM) CODIGO_BEM,",
        "       (SELECT OC.DESCRICAO FROM KORVEL_GER.OBJETO_CUSTO OC",
        "         WHERE OC.CODIGO_OBJETO_CUSTO = I.CODIGO_OBJETO_CUSTO_BEM) DESC_OBJETO_CUSTO,",
        "       (SELECT LB.DESCRICAO FROM KORVEL_FIS.LOCAL LB WHERE LB.ID_LOCAL = I.ID_LOCAL_BEM) DESC_LOCAL,",
        "       (SELECT BA.CODIGO_BEM FROM KORVEL_FIS.BEM BA WHERE BA.ID_BEM = I.ID_AGREGADO) CODIGO_AGREGADO,",
        "       (SELECT BA.DESCRICAO FROM KORVEL_FIS.BEM BA WHERE BA.ID_BEM = I.ID_AGREGADO) DESC_AGREGADO,",
        "       (SELECT TIP.DESCRICAO FROM KORVEL_FIS.TIPO_IMPOSTO TIP",
        "         WHERE TIP.CODIGO_TIPO_IMPOSTO = I.CODIGO_TIPO_IMPOSTO) DESCRICAO_TIPO_IMPOSTO,",
        "       (SELECT NVL(TIP.PERMITIR_ALIQUOTAS_DIVERSAS, 0) FROM KORVEL_FIS.TIPO_IMPOSTO TIP",
        "         WHERE TIP.CODIGO_TIPO_IMPOSTO = I.CODIGO_TIPO_IMPOSTO) PERMITIR_ALIQUOTAS_DIVERSAS,",
        "       (SELECT RS.DESCRICAO FROM KORVEL_FIS.V_REINF_CLASSIFICACAO_SERVICOS RS",
        "         WHERE RS.CODIGO = I.CODIGO_TIPO_SERVICO) DESCRICAO_TIPO_SERVICO,",
        "       NVL((SELECT SUM(PR.VALOR) FROM KORVEL_MAT.ITEM_ENTRADA_PROCESSO PR",
        "         WHERE PR.SEQUENCIAL_ITEM_ENTRADA = I.SEQUENCIAL_ITEM_ENTRADA AND PR.TIPO = 'P'), 0) PREV_VALOR_PROCESSO_PRINCIPAL,",
        "       NVL((SELECT SUM(PR.VALOR) FROM KORVEL_MAT.ITEM_ENTRADA_PROCESSO PR",
        "         WHERE PR.SEQUENCIAL_ITEM_ENTRADA = I.SEQUENCIAL_ITEM_ENTRADA AND PR.TIPO = 'A'), 0) PREV_VALOR_PROCESSO_ADICIONAL,",
        "       (SELECT ES.NOME FROM KORVEL_MAT.ESTADO ES WHERE ES.UF = I.UF_DESEMBARACO AND ES.UF <> 'EX') UF_DESEMBARACO_DESCRICAO,",
        "       (SELECT MIN(FE.CODIGO_FORNECEDOR) FROM KORVEL_MAT.FORNECEDOR FE",
        "         WHERE FE.ID_ENTIDADE = I.ID_ENTIDADE_EXPORTADOR) CODIGO_FORNECEDOR_EXPORTADOR,",
        "       (SELECT FE.RAZAO_SOCIAL FROM KORVEL_MAT.FORNECEDOR FE WHERE FE.CODIGO_FORNECEDOR = (SELECT MIN(FX.CODIGO_FORNECEDOR)",
        "          FROM KORVEL_MAT.FORNECEDOR FX WHERE FX.ID_ENTIDADE = I.ID_ENTIDADE_EXPORTADOR)) RAZAO_FORNECEDOR_EXPORTADOR,",
        "       (SELECT EI.NOME FROM KORVEL_VEN.ENTIDADE EI WHERE EI.ID_ENTIDADE = I.IMPORT_ID_ENTIDADE_INTER) NOME_INTERMEDIADOR,",
        "       CASE WHEN I.DIFERENCIAL_ALIQUOTA > 0 AND I.ALIQUOTA_ESTADO_ORIGEM IS NULL AND I.ALIQUOTA_ICMS_INTERNO > 0",
        "            THEN I.ALIQUOTA_ICMS_INTERNO - I.DIFERENCIAL_ALIQUOTA END ALIQUOTAESTADOORIGEM,",
        "       (SELECT 'Pedido: ' || BD.NUMERO_PEDIDO || ' - ' || DECODE(BD.OPERACAO, 'I', 'Integral', 'Parcial')",
        "          FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV BD WHERE BD.ID_BOLETIM_OCORRENCIA_DEV = I.ID_BOLETIM_OCORRENCIA_DEV) DESC_BOLETIM,",
        "       (SELECT SP.DESCRICAO FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SP",
        "         WHERE SP.CODIGO_SITUACAO_PIS_COFINS = I.SITUACAO_TRIBUTARIA_PIS) DESCRICAO_SITUACAO_PIS_COFINS,",
        "       (SELECT MIN(FE.ID_ENTIDADE) FROM KORVEL_MAT.FORNECEDOR FE",
        "         WHERE FE.ID_ENTIDADE = I.ID_ENTIDADE_EXPORTADOR) ID_FORNECEDOR_EXPORTADOR,",
        "       (SELECT EI.ID_ENTIDADE FROM KORVEL_VEN.ENTIDADE EI WHERE EI.ID_ENTIDADE = I.IMPORT_ID_ENTIDADE_INTER) ID_ENTIDADE_INTERMEDIADOR,",
        "       SIGN((SELECT COUNT(*) FROM KORVEL_VEN.PRODUTO PC, KORVEL_VEN.COMPOSICAO CO",
        "              WHERE PC.CODIGO_MATERIAL = I.CODIGO_MATERIAL AND CO.SEQUENCIAL_PRODUTO = PC.SEQUENCIAL_PRODUTO)) POSSUI_COMPOSICAO,",
        // The item's book entries: exempt and other ICMS and IPI, the PIS/COFINS credit by market.
        "       NVL(LI.VALOR_ICMS_ISENTAS, 0) VALOR_ICMS_ISENTAS, NVL(LI.VALOR_ICMS_OUTRAS, 0) VALOR_ICMS_OUTRAS,",
        "       NVL(LI.VALOR_IPI_ISENTAS, 0) VALOR_IPI_ISENTAS, NVL(LI.VALOR_IPI_OUTRAS, 0) VALOR_IPI_OUTRAS,",
        "       NVL(LP.VALOR_PIS_MI, 0) VALOR_PIS_MI, NVL(LP.VALOR_PIS_NT, 0) VALOR_PIS_NT, NVL(LP.VALOR_PIS_EX, 0) VALOR_PIS_EX,",
        "       NVL(LP.VALOR_COFINS_MI, 0) VALOR_COFINS_MI, NVL(LP.VALOR_COFINS_NT, 0) VALOR_COFINS_NT,",
        "       NVL(LP.VALOR_COFINS_EX, 0) VALOR_COFINS_EX,",
        "       NVL(LP.BASE_PIS_NT, 0) BASE_PIS_NT, NVL(LP.BASE_PIS_MI, 0) BASE_PIS_MI, NVL(LP.BASE_PIS_EX, 0) BASE_PIS_EX,",
        "       NVL(LP.BASE_COFINS_NT, 0) BASE_COFINS_NT, NVL(LP.BASE_COFINS_MI, 0) BASE_COFINS_MI,",
        "       NVL(LP.BASE_COFINS_EX, 0) BASE_COFINS_EX,",
        "       NVL(LP.BASE_PIS_MI, 0) + NVL(LP.BASE_PIS_NT, 0) + NVL(LP.BASE_PIS_EX, 0) BASE_CREDITO_PIS,",
        "       NVL(LP.VALOR_PIS_MI, 0) + NVL(LP.VALOR_PIS_NT, 0) + NVL(LP.VALOR_PIS_EX, 0) VALOR_CREDITO_PIS,",
        "       NVL(LP.BASE_COFINS_MI, 0) + NVL(LP.BASE_COFINS_NT, 0) + NVL(LP.BASE_COFINS_EX, 0) BASE_CREDITO_COFINS,",
        "       NVL(LP.VALOR_COFINS_MI, 0) + NVL(LP.VALOR_COFINS_NT, 0) + NVL(LP.VALOR_COFINS_EX, 0) VALOR_CREDITO_COFINS,",
        // The account of the invoice's first cost-distribution row.
        "       (SELECT CC.CONTA FROM KORVEL_FIS.CONTA_CONTABIL CC, KORVEL_MAT.NOTA_ENTRADA_CUSTO NC",
        "         WHERE NC.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA AND CC.CODIGO_CONTA_CONTABIL = NC.CODIGO_CONTA_CONTABIL",
        "           AND NC.ID_NOTA_ENTRADA_CUSTO = (SELECT MIN(N2.ID_NOTA_ENTRADA_CUSTO) FROM KORVEL_MAT.NOTA_ENTRADA_CUSTO N2",
        "                                            WHERE N2.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA",
        "                                              AND N2.CODIGO_CONTA_CONTABIL IS NOT NULL)) CODIGO_CONTA_CONTABIL,",
        "       NVL(SPC.POSSUI_EXCECAO_BASE_PIS_COFINS, 0) POSSUI_EXCECAO_BASE_PIS_COFINS,",
        "       NVL(SPC.DEDUZ_ICMS_BASE_PIS, 0) DEDUZ_ICMS_BASE_PIS, NVL(SPC.DEDUZ_ICMS_BASE_COFINS, 0) DEDUZ_ICMS_BASE_COFINS,",
        "       NVL(SPC.DEDUZ_FECP_BASE_PIS, 0) DEDUZ_FECP_BASE_PIS, NVL(SPC.DEDUZ_FECP_BASE_COFINS, 0) DEDUZ_FECP_BASE_COFINS",
        "  FROM KORVEL_MAT.ITEM_ENTRADA I, KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.MATERIAL MATERIAL, KORVEL_MAT.ALMOXARIFADO A,",
        "       KORVEL_FIS.SITUACAO_TRIBUTARIA ST, KORVEL_MAT.NATUREZA_OPERACAO NAT, KORVEL_MAT.NOTA_SAIDA NS,",
        "       KORVEL_FIS.V_NOTA_ENTRADA_ICMS LI, KORVEL_FIS.V_NOTA_ENTRADA_PIS_COFINS LP, KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS SPC",
        " WHERE I.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
        "   AND I.CODIGO_ALMOXARIFADO > 0 AND I.CODIGO_MATERIAL > 0 AND I.SEQUENCIAL_NOTA_ENTRADA > 0",
        "   AND N.SEQUENCIAL_NOTA_ENTRADA = I.SEQUENCIAL_NOTA_ENTRADA",
        "   AND MATERIAL.CODIGO_MATERIAL = I.CODIGO_MATERIAL",
        "   AND A.CODIGO_ALMOXARIFADO = I.CODIGO_ALMOXARIFADO",
        "   AND ST.CODIGO_SITUACAO_TRIBUTARIA(+) = I.CODIGO_SITUACAO_TRIBUTARIA",
        "   AND NAT.CODIGO_NATUREZA_OPERACAO(+) = I.CODIGO_NATUREZA_OPERACAO",
        "   AND NS.SEQUENCIAL_NOTA_SAIDA(+) = I.SEQUENCIAL_NOTA_SAIDA",
        "   AND LI.ID_ITEM_NOTA(+) = I.SEQUENCIAL_ITEM_ENTRADA",
        "   AND LP.ID_ITEM_NOTA(+) = I.SEQUENCIAL_ITEM_ENTRADA",
        "   AND SPC.CODIGO_SITUACAO_PIS_COFINS(+) = I.SITUACAO_TRIBUTARIA_PIS",
        " ORDER BY I.SEQUENCIAL_ITEM_ENTRADA"});
}

} // namespace nota_entrada_detalhe_novo_itens_local
} // namespace

// Wires the item and tax-line datasets, their update objects and the controls around them. The
// handlers capture this form and read its members when they fire, not now.
void TF_Nota_Entrada_Detalhe_Novo::configuraItensTributacao()
{
    nota_entrada_detalhe_novo_itens_local::textoConsultaItens(Q_Item_Entrada->SQL());
    nota_entrada_detalhe_novo_itens_local::montaAtualizacaoItem(Upd_Item_Entrada);
    {
        // The handler already on AfterOpen is copied into the new one and runs first; a plain
        // assignment would lose it. As the wrapper wraps whatever it finds, calling this method
        // twice on a form would run Q_Item_EntradaAfterOpenGrade twice per opening.
        auto formatos = Q_Item_Entrada->AfterOpen;
        Q_Item_Entrada->AfterOpen = [this, formatos](TDataSet* ds) {
            if (formatos)
                formatos(ds);
            Q_Item_EntradaAfterOpenGrade(ds);
        };
    }
    Q_Item_Entrada->BeforeScroll = [this](TDataSet*) { Q_Item_EntradaBeforeScroll(); };
    Q_Item_Entrada->AfterScroll = [this](TDataSet*) { Q_Item_EntradaAfterScroll(); };
    // Insert and edit both put the selection flag off, so an item that is being typed goes through
    // the full checks at its post. A loop that ticks rows has to raise the flag after Edit, as
    // MarcaDesmarcaItens does.
    Q_Item_Entrada->BeforeInsert = [this](TDataSet*) { vSelecao = false; };
    Q_Item_Entrada->BeforeEdit = [this](TDataSet*) { vSelecao = false; };
    Q_Item_Entrada->AfterInsert = [this](TDataSet*) { Q_Item_EntradaAfterInsert(); };
    Q_Item_Entrada->AfterEdit = [this](TDataSet*) { Q_Item_EntradaAfterEdit(); };
    Q_Item_Entrada->BeforePost = [this](TDataSet*) { Q_Item_EntradaBeforePost(); };
    Q_Item_Entrada->AfterPost = [this](TDataSet*) { Q_Item_EntradaAfterPost(); };
    Q_Item_Entrada->BeforeDelete = [this](TDataSet*) { Q_Item_EntradaBeforeDelete(); };
    Q_Item_Entrada->AfterDelete = [this](TDataSet*) { Q_Item_EntradaAfterDelete(); };
    b_exclui_item->OnClick = [this](QObject* s) { b_exclui_itemClick(s); };
    b_MarcarTodos->OnClick = [this](QObject*) { MarcaDesmarcaItens(1); };
    b_DesmarcarTodos->OnClick = [this](QObject*) { MarcaDesmarcaItens(0); };

    // Type 1 is named IVA for a company of country 5860 and ICMS otherwise. With :frete = 0 the
    // lines of types 1, 2, 3, 4 and 11 are listed; with :frete = 1 type 11 is left out. Sorting is
    // by the decoded name, so COFINS comes before ICMS and IPI.
    nota_entrada_detalhe_novo_itens_local::texto(Q_Grid_Tributacao->SQL(), {
        "select /*PRG #1754*/ decode(v.codigo_tipo_imposto, 1, decode(c.codigo_pais_empresa,5860,'IVA','ICMS'),2,'IPI',3,'PIS',"
        "4,'COFINS',11,'ISS') TIPO_IMPOSTO, v.* from KORVEL_MAT.v_tributacao_entrada v, KORVEL.config_korvel c where "
        "sequencial_nota_entrada = :sequencial_nota_entrada and ((codigo_tipo_imposto in (1,2,3,4,11) AND (:frete = 0)) OR "
        "(codigo_tipo_imposto in (1,2,3,4) AND (:frete = 1))) and codigo_tipo_tributacao in (1,2,3,4,5) order by tipo_imposto"});
    // The update does not touch ORIGEM, so a changed line keeps the origin it was inserted with.
    // The insert below writes ORIGEM from the field of that name.
    nota_entrada_detalhe_novo_itens_local::texto(UpdateSQL1->ModifySQL(), {
        "update KORVEL_MAT.TRIBUTACAO_ENTRADA set SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO = "
        ":CODIGO_TIPO_IMPOSTO, CODIGO_TIPO_TRIBUTACAO = :CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO = "
        ":CODIGO_NATUREZA_OPERACAO, BASE_CALCULO = :BASE_CALCULO, ALIQUOTA = :ALIQUOTA, IMPOSTO_CREDITADO = :IMPOSTO_CREDITADO, "
        "OBSERVACOES = :OBSERVACOES, REDUCAO_BASE_ICMS = :REDUCAO_BASE_ICMS, IMPOSTO_CALCULADO = :IMPOSTO_CALCULADO, "
        "ID_TRIBUTACAO_BASE = :ID_TRIBUTACAO_BASE, ALIQUOTA_ICMS_CORRESP = :ALIQUOTA_ICMS_CORRESP where "
        "SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA"});
    nota_entrada_detalhe_novo_itens_local::texto(UpdateSQL1->InsertSQL(), {
        "insert into KORVEL_MAT.TRIBUTACAO_ENTRADA (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO, "
        "CODIGO_TIPO_TRIBUTACAO, CODIGO_NATUREZA_OPERACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, OBSERVACOES, "
        "REDUCAO_BASE_ICMS, ID_TRIBUTACAO_BASE, ALIQUOTA_ICMS_CORRESP, ORIGEM) values (:SEQUENCIAL_TRIBUTACAO_ENTRADA, "
        ":SEQUENCIAL_NOTA_ENTRADA, :CODIGO_TIPO_IMPOSTO, :CODIGO_TIPO_TRIBUTACAO, :CODIGO_NATUREZA_OPERACAO, :BASE_CALCULO, "
        ":ALIQUOTA, :IMPOSTO_CREDITADO, :OBSERVACOES, :REDUCAO_BASE_ICMS, :ID_TRIBUTACAO_BASE, :ALIQUOTA_ICMS_CORRESP, :ORIGEM)"});
    nota_entrada_detalhe_novo_itens_local::texto(UpdateSQL1->DeleteSQL(), {
        "delete from KORVEL_MAT.TRIBUTACAO_ENTRADA where SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA"});
    Q_Grid_Tributacao->AfterInsert = [this](TDataSet*) { Q_Grid_TributacaoAfterInsert(); };
    Q_Grid_Tributacao->BeforePost = [this](TDataSet*) { Q_Grid_TributacaoBeforePost(); };
    b_processar->OnClick = [this](QObject* s) { b_gera_tributacaoClick(s); };

    // With :codigo_pais 55 the types shown in the other tax grid are left out here, and with
    // another country all types pass. The last branch adds type 11 back when :frete = 1, which is
    // the case in which the other grid drops it.
    nota_entrada_detalhe_novo_itens_local::texto(Q_Outra_Tributacao->SQL(), {
        "select /*PRG #1754*/ v.*, t.descricao nome_imposto, t.retencao_fonte retencao_fonte_imposto, t.base_calculo_cumulativa, "
        "t.tipo_aliquota_imp_retencao from KORVEL_FIS.tipo_imposto t, KORVEL_MAT.v_tributacao_entrada v where "
        "t.codigo_tipo_imposto = v.codigo_tipo_imposto and v.sequencial_nota_entrada = :sequencial_nota_entrada and "
        "(((:codigo_pais = 55) and (v.codigo_tipo_imposto not in (1,2,3,4,11)) or (:codigo_pais <> 55))OR ((:frete = 1) AND "
        "(v.codigo_tipo_imposto NOT IN (1,2,3,4)))) and v.codigo_tipo_tributacao = 1"});
    // Typed lines are written with their origin, so that a regeneration keeps them.
    nota_entrada_detalhe_novo_itens_local::texto(Upd_Outra_Tributacao->ModifySQL(), {
        "update KORVEL_MAT.tributacao_entrada set SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO = "
        ":CODIGO_TIPO_IMPOSTO, BASE_CALCULO = NVL(:BASE_CALCULO, 0), ALIQUOTA = NVL(:ALIQUOTA, 0), IMPOSTO_CREDITADO = "
        "NVL(:IMPOSTO_CREDITADO, 0), DESTACADO = :DESTACADO, ID_TIPO_RETENCAO_IRRF = :ID_TIPO_RETENCAO_IRRF, "
        "LIBERADO_IMPOSTO_CREDITADO = :LIBERADO_IMPOSTO_CREDITADO, ORIGEM = 'M' where SEQUENCIAL_TRIBUTACAO_ENTRADA = "
        ":OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA"});
    // CODIGO_TIPO_TRIBUTACAO is fixed at 1, the value the query above filters on, so an inserted
    // line is still listed when the query is read again. Empty base, rate and tax are stored as 0.
    nota_entrada_detalhe_novo_itens_local::texto(Upd_Outra_Tributacao->InsertSQL(), {
        "insert into KORVEL_MAT.tributacao_entrada (SEQUENCIAL_TRIBUTACAO_ENTRADA, SEQUENCIAL_NOTA_ENTRADA, CODIGO_TIPO_IMPOSTO, "
        "CODIGO_TIPO_TRIBUTACAO, BASE_CALCULO, ALIQUOTA, IMPOSTO_CREDITADO, CODIGO_NATUREZA_OPERACAO, DESTACADO, "
        "ID_TIPO_RETENCAO_IRRF, LIBERADO_IMPOSTO_CREDITADO, ORIGEM) values (:SEQUENCIAL_TRIBUTACAO_ENTRADA, "
        ":SEQUENCIAL_NOTA_ENTRADA, :CODIGO_TIPO_IMPOSTO, 1, NVL(:BASE_CALCULO, 0), NVL(:ALIQUOTA, 0), NVL(:IMPOSTO_CREDITADO, 0), "
        ":CODIGO_NATUREZA_OPERACAO, :DESTACADO, :ID_TIPO_RETENCAO_IRRF, :LIBERADO_IMPOSTO_CREDITADO, 'M')"});
    nota_entrada_detalhe_novo_itens_local::texto(Upd_Outra_Tributacao->DeleteSQL(), {
        "delete from KORVEL_MAT.tributacao_entrada where SEQUENCIAL_TRIBUTACAO_ENTRADA = :OLD_SEQUENCIAL_TRIBUTACAO_ENTRADA"});
    Q_Outra_Tributacao->AfterInsert = [this](TDataSet*) { Q_Outra_TributacaoAfterInsert(); };
    Q_Outra_Tributacao->BeforePost = [this](TDataSet*) { Q_Outra_TributacaoBeforePost(); };
    Q_Outra_Tributacao->AfterPost = [this](TDataSet*) { Q_Outra_TributacaoAfterPost(); };
    Q_Outra_Tributacao->AfterScroll = [this](TDataSet*) { Q_Outra_TributacaoAfterScroll(); };

    // The tax-line box: the CFOP combo with its search, the line click, the typed lines.
    SpeedButton1 = new TSpeedButton(Edit1->parentWidget());
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->SetCaption(QStringLiteral("..."));
    // The button is placed from the edit's own position. For an edit at left 100 with width 60 it
    // starts at 162 and is 24 wide, and the label then moves to 192.
    SpeedButton1->SetBounds(Edit1->Left() + Edit1->Width() + 2, Edit1->Top(), 24, 24);
    Label32->SetLeft(SpeedButton1->Left() + 30);
    Edit1->OnExit = [this](QObject* s) { Edit1Exit(s); };
    // F3 in the CFOP edit does the same as the search button, and nothing while that button is
    // disabled.
    Edit1->OnKeyDown = [this](QObject*, TKey& key, Qt::KeyboardModifiers) {
        if (key == VK_F3 && SpeedButton1->Enabled())
            SpeedButton1->Click();
    };
    SpeedButton1->OnClick = [this](QObject* s) { SpeedButton1Click(s); };
    // A line the clerk clicks on; a reload moving the current line does not count.
    view_Tributacao->OnFocusedRecordChanged = [this](TcxGridTableView*, int, int) {
        // The focus may be on the grid or on a widget inside it, hence both tests. With the focus
        // elsewhere, or nowhere, the change of row is ignored.
        QWidget* foco = QApplication::focusWidget();
        if (foco && (foco == grd_Tributacao || grd_Tributacao->isAncestorOf(foco)))
            view_TributacaoCellClick();
    };
    DS_Grid_Tributacao->OnDataChange = [this](TDataSource*, TField*) { ds_grid_tributacaoDataChange(); };
    b_adiciona_tributacao->OnClick = [this](QObject* s) { b_adiciona_tributacaoClick(s); };
    b_exclui_tributacao->OnClick = [this](QObject* s) { b_exclui_tributacaoClick(s); };
    b_add_tributacao->OnClick = [this](QObject* s) { b_add_tributacaoClick(s); };
    b_modifica_tributacao->OnClick = [this](QObject* s) { b_modifica_tributacaoClick(s); };
    b_del_tributacao->OnClick = [this](QObject* s) { b_del_tributacaoClick(s); };
    view_OutrosImpostos->OnCellDblClick = [this](TcxGridTableView*, int, TcxGridColumn*) {
        if (b_modifica_tributacao->Enabled())
            b_modifica_tributacao->Click();
    };

    b_add_item->OnClick = [this](QObject* s) { b_add_itemClick(s); };
    b_modifica_item->OnClick = [this](QObject* s) { b_modifica_itemClick(s); };
    // Click() runs the handler whatever the button's state, so b_modifica_itemClick tests Enabled
    // itself.
    view_ItensEntrada->OnCellDblClick = [this](TcxGridTableView*, int, TcxGridColumn*) { b_modifica_item->Click(); };
    // The pop-up of the item grid forwards to its buttons.
    PopupMenu4 = new TPopupMenu(this, QStringLiteral("PopupMenu4"));
    TMenuItem* adiciona = PopupMenu4->Add(QStringLiteral("Adiciona3"), QStringLiteral("Adiciona"), TextToShortCut(QStringLiteral("Ins")));
    TMenuItem* modifica = PopupMenu4->Add(QStringLiteral("Modifica3"), QStringLiteral("Modifica"), TextToShortCut(QStringLiteral("Enter")));
    TMenuItem* exclui = PopupMenu4->Add(QStringLiteral("Exclui3"), QStringLiteral("Exclui"), TextToShortCut(QStringLiteral("Ctrl+Del")));
    // "Seleciona" has no step of its own, so the menu does not offer it.
    adiciona->OnClick = [this](QObject*) { b_add_item->Click(); };
    modifica->OnClick = [this](QObject*) { b_modifica_item->Click(); };
    exclui->OnClick = [this](QObject*) { b_exclui_item->Click(); };
    adiciona->SetLinkedControl(b_add_item);
    modifica->SetLinkedControl(b_modifica_item);
    exclui->SetLinkedControl(b_exclui_item);
    grd_ItensEntrada->SetPopupMenu(PopupMenu4);
    // The selection box is not ticked while an item is being edited.
    DS_Item_Entrada->OnStateChange = [this](TDataSource*) {
        // The column is looked up on each state change, as the view may not have it. When the
        // dataset returns to browsing, the same line makes the box tickable again.
        if (TcxGridColumn* sel = view_ItensEntrada->GetColumnByFieldName(QStringLiteral("SELECIONADO")))
            sel->SetReadOnly(Q_Item_Entrada->State() == dsEdit || Q_Item_Entrada->State() == dsInsert);
    };
    // The search box: the field is chosen with the mouse, the text locates the item.
    cbCampoPesq->SetStyle(csDropDownList);
    // A field is chosen from the start because edtPesqChange compares the combo's text and takes
    // whatever is not "Código" as a search by name.
    cbCampoPesq->SetItemIndex(0);
    // Clearing the text fires edtPesqChange, which returns at once on an empty text, so the
    // current item does not move when the field is changed.
    cbCampoPesq->OnSelect = [this](QObject*) {
        edtPesquisaItem->SetText(QString());
        if (edtPesquisaItem->CanFocus())
            edtPesquisaItem->SetFocus();
    };
    edtPesquisaItem->OnChange = [this](QObject*) { edtPesqChange(); };
}

// Moves the grid to the item that matches the search text as it is typed. It relocates the current
// row and filters nothing.
void TF_Nota_Entrada_Detalhe_Novo::edtPesqChange()
{
    const QString texto = edtPesquisaItem->Text();
    if (texto.isEmpty() || !Q_Item_Entrada->Active())
        return;
    // The invoice key is part of both searches, with the code or the name as its second part.
    const Variant nota = nota_entrada_detalhe_novo_itens_local::f(MainTable, "SEQUENCIAL_NOTA_ENTRADA")->Value();
    if (cbCampoPesq->Text() == QStringLiteral("Código")) {
        bool numero = false;
        const qint64 codigo = texto.trimmed().toLongLong(&numero);
        // A text that is not a whole number cannot be a material code and is wiped. The wipe calls
        // this method again through OnChange, and that call ends at the empty-text test.
        if (!numero) {
            edtPesquisaItem->SetText(QString());
            return;
        }
        Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA;CODIGO_MATERIAL"), {nota, Variant(codigo)},
                               loCaseInsensitive | loPartialKey);
    } else {
        // With a partial key and case ignored, typing "par" stops at the first item whose name
        // begins with those letters, in upper or lower case.
        Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA;NOME_MATERIAL"), {nota, Variant(texto)},
                               loCaseInsensitive | loPartialKey);
    }
}

void TF_Nota_Entrada_Detalhe_Novo::b_add_itemClick(QObject*)
{
    // Tested here because the handler can be reached by a programmatic Click(), not just by the
    // mouse.
    if (!b_add_item->Enabled())
        return;
    // The header is stored before its first item.
    gravaCabecalho();
    TQuery* q = Q_Item_Entrada;
    // The editor inserts into the form's own dataset, so Q_Item_EntradaAfterInsert fills the new
    // row's defaults and the post events run here, not in the editor.
    F_Nota_Entrada_Detalhe_Item_Novo->NovoRegistro(q);
    habilitaDesabilitaCampos();
    // The list is read again because names, descriptions and average cost come from the query's
    // joins and not from the row just typed.
    reabreItens();
}

void TF_Nota_Entrada_Detalhe_Novo::b_modifica_itemClick(QObject*)
{
    // The grid's double click and the pop-up come through Click(), so the button's state has to be
    // tested here.
    if (!b_modifica_item->Enabled())
        return;
    if (!Q_Item_Entrada->Active() || Q_Item_Entrada->IsEmpty())
        Abort();
    // The product of an existing item cannot change.
    nota_entrada_detalhe_novo_itens_local::f(Q_Item_Entrada, "CODIGO_MATERIAL")->SetReadOnly(true);
    // This flag also decides in BeforePostItemEntrada whether a refusal during the cost refresh is
    // raised or shown in a dialog. A change made by hand puts it off.
    vNotaImportacaoXML = false;
    TQuery* q = Q_Item_Entrada;
    F_Nota_Entrada_Detalhe_Item_Novo->AlteraRegistro(q);
    // The lock is lifted once the editor returns, since the same field object serves the next
    // item. Q_Item_EntradaAfterInsert lifts it too, before a new item's product is chosen.
    nota_entrada_detalhe_novo_itens_local::f(Q_Item_Entrada, "CODIGO_MATERIAL")->SetReadOnly(false);
    reabreItens();
}

void TF_Nota_Entrada_Detalhe_Novo::reabreItens()
{
    // The dataset is closed before the parameter changes and opened again to use it. SELECIONADO
    // comes back as 0 on each row and the cursor starts on the first item, so a caller that needs
    // the ticks or the position has to save them first.
    Q_Item_Entrada->Close();
    Q_Item_Entrada->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(nota_entrada_detalhe_novo_itens_local::f(MainTable, "SEQUENCIAL_NOTA_ENTRADA")->Value());
    Q_Item_Entrada->Open();
}

// Fills a new item. The order of the steps matters, because later ones override earlier ones: the
// zeros of step 4 come first, the codes copied from the previous item in step 9 replace what was
// there, and step 11 has the last word on the IPI code.
void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterInsert()
{
    TQuery* q = Q_Item_Entrada;
    const Variant nota = nota_entrada_detalhe_novo_itens_local::f(MainTable, "SEQUENCIAL_NOTA_ENTRADA")->Value();
    TF_Nota_Entrada_Detalhe_Item_Novo* ed = F_Nota_Entrada_Detalhe_Item_Novo;
    // The editor's controls only follow when it edits this row.
    const bool noEditor = ed && ed->MainTable == q;
    // 1. A new item's product and warehouse can be chosen.
    nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_MATERIAL")->SetReadOnly(false);
    // While the editor is on another dataset its controls are left alone, and the row still
    // receives its defaults.
    if (noEditor) {
        ed->b_fornecedor->SetEnabled(true);
        ed->DBEdit11->SetEnabled(true);
        ed->b_almoxarifado->SetEnabled(true);
    }
    // 2. Credit flags of the invoice category.
    auto cat = nota_entrada_detalhe_novo_itens_local::sql(QStringLiteral("Select /*PRG #1754*/ credita_ipi, credita_icms from KORVEL_MAT.categoria_nota_entrada where "
                                  "sequencial_categoria_entrada = :sequencial"));
    cat->ParamByName(QStringLiteral("sequencial"))->SetValue(nota_entrada_detalhe_novo_itens_local::f(MainTable, "SEQUENCIAL_CATEGORIA_ENTRADA")->Value());
    cat->Open();
    // A category that is found gives both credit flags as stored, a null included. With no
    // category row the item credits ICMS (1) and not IPI (0).
    if (!cat->IsEmpty()) {
        if (TField* c = q->FindField(QStringLiteral("CREDITA_ICMS")))
            c->SetValue(cat->FieldByName(QStringLiteral("credita_icms"))->Value());
        if (TField* c = q->FindField(QStringLiteral("CREDITA_IPI")))
            c->SetValue(cat->FieldByName(QStringLiteral("credita_ipi"))->Value());
    } else {
        if (TField* c = q->FindField(QStringLiteral("CREDITA_ICMS")))
            c->SetValue(Variant(1));
        if (TField* c = q->FindField(QStringLiteral("CREDITA_IPI")))
            c->SetValue(Variant(0));
    }
    // 3.
    nota_entrada_detalhe_novo_itens_local::f(q, "SEQUENCIAL_NOTA_ENTRADA")->SetValue(nota);
    // The key comes from the sequence at insert time, not at the post, so a cancelled item leaves
    // a gap in the numbering.
    nota_entrada_detalhe_novo_itens_local::f(q, "SEQUENCIAL_ITEM_ENTRADA")->SetValue(Variant(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_MAT.sq_item_entrada"))));
    // 4.
    for (const char* c : {"VALOR_UNITARIO_ITEM", "VALOR_DESCONTO_ITEM", "VALOR_MERCADORIA", "BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST",
                          "ALIQUOTA_REDUCAO_ICMS_ST", "VALOR_ICMS_ST", "DESPESAS_ACESSORIAS", "TRIBUTACAO_ALTERADA_MANUAL",
                          "ALIQUOTA_PERCENTUAL_PIS", "ALIQUOTA_PERCENTUAL_COFINS", "VALOR_PIS_NFE", "VALOR_COFINS_NFE",
                          "BASE_CALCULO_PIS", "BASE_CALCULO_COFINS", "VALOR_IMPOSTO_IMPORTACAO", "DESTACA_IPI_BASE_CALCULO_ICMS",
                          "DESCONTO_NOTA", "VALOR_ICMS_ST_RETIDO", "IMPRIME_OBS_LIVROS", "NAO_CONSIDERA_DESCONTO",
                          "LIBERADO_VALOR_ICMS_NFE1", "LIBERADO_VALOR_IPI_NFE1", "LIBERADO_VALOR_PIS_NFE1",
                          "LIBERADO_VALOR_COFINS_NFE1", "LIBERADO_VALOR_ISS1", "ICMS_DIFERIDO", "VALOR_ICMS_DESTACADO_NFE",
                          "PERCENTUAL_DESCONTO_ITEM", "APLICACAO_DIRETA", "VALOR_BASE_DEPRECIACAO_BEM", "VIDA_UTIL_BEM",
                          "TAXA_DEPRECIACAO_BEM", "VALOR_DEPRECIACAO_ACUMULADA", "VALOR_BASE_CIAP_BEM", "VALOR_ORIGINAL_CIAP_BEM",
                          "GERAR_CIAP_BEM", "CREDITA_ICMS_ST", "CREDITO_PRESUMIDO_PIS_COFINS", "VALOR_ISS", "ALIQUOTA_ISS",
                          "BASE_CALCULO_ISS", "BASE_CALCULO_IMPORTACAO", "DESPESAS_ADUANEIRAS", "IOF", "IMPORT_VALOR_ADICIONAL_RENOV",
                          "LIBERA_RETENCAO_PRINCIPAL", "LIBERA_RETENCAO_ADICIONAL", "BASE_DIFERENCIAL_ALIQUOTA",
                          "LIBERA_BASE_DIF_ALIQUOTA", "ALIQUOTA_DESONERACAO", "VALOR_DESONERACAO", "LIBERA_VALOR_DESONERACAO1",
                          "ALIQUOTA_ESTADO_ORIGEM", "VALOR_DIFERENCIAL_ALIQUOTA", "PREV_POSSUI_CONTRIBUICAO"})
        nota_entrada_detalhe_novo_itens_local::f(q, c)->SetValue(Variant(0));
    // 5.
    for (const char* c : {"CALCULAR_DEPRECIACAO", "TPVIA_TRANSPORTE_INTERMEDIARIO", "IMPORT_TIPO_INTERMEDIADOR"})
        nota_entrada_detalhe_novo_itens_local::f(q, c)->SetValue(Variant(1));
    // 6.
    {
        // This flag is read from the category in a lookup of its own and stored as it comes,
        // without a fallback value like the two flags of step 2 have.
        Variant difal;
        U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.CATEGORIA_NOTA_ENTRADA"), QStringLiteral("CREDITA_DIFERENCIAL_ALIQUOTA"),
                                      QStringLiteral("SEQUENCIAL_CATEGORIA_ENTRADA"), difal,
                                      nota_entrada_detalhe_novo_itens_local::f(MainTable, "SEQUENCIAL_CATEGORIA_ENTRADA")->Value());
        nota_entrada_detalhe_novo_itens_local::f(q, "CREDITA_DIFERENCIAL_ALIQUOTA")->SetValue(difal);
    }
    // 7.
    if (ipiDeEstrangeiro())
        nota_entrada_detalhe_novo_itens_local::f(q, "SITUACAO_TRIBUTARIA_IPI")->SetValue(Variant(QStringLiteral("003")));
    // 8. An import invoice's declaration type starts at the first.
    if (TField* importacao = MainTable->FindField(QStringLiteral("IMPORTACAO")); importacao && importacao->AsInteger() == 1) {
        // The value is mirrored on the radio group when the editor is showing this row, so that
        // control and field start out equal.
        nota_entrada_detalhe_novo_itens_local::f(q, "TIPO_DI")->SetValue(Variant(0));
        if (noEditor)
            ed->rgTipoDI->SetItemIndex(0);
    }
    // 9. Tax codes of the item with the highest key of the invoice.
    auto ant = nota_entrada_detalhe_novo_itens_local::sql(QStringLiteral("SELECT /*PRG #1754*/ CODIGO_NATUREZA_OPERACAO, CODIGO_SITUACAO_TRIBUTARIA FROM "
                                  "KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_ITEM_ENTRADA = (SELECT MAX(SEQUENCIAL_ITEM_ENTRADA) FROM "
                                  "KORVEL_MAT.ITEM_ENTRADA WHERE SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA )"));
    // The new item is not stored yet, so the highest key belongs to an earlier one: with items 501
    // and 507 stored, the codes of 507 are taken. For the first item MAX gives null, no row is
    // found and nothing is copied.
    ant->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(nota);
    ant->Open();
    if (!ant->IsEmpty()) {
        if (!ant->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))->IsNull()) {
            nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_NATUREZA_OPERACAO")->SetValue(ant->FieldByName(QStringLiteral("CODIGO_NATUREZA_OPERACAO"))->Value());
            // The editor's CFOP exit may refuse the copied CFOP: its silent abort ends the defaults.
            if (noEditor)
                ed->DBEdit18Exit(nullptr);
        }
        // Copied on its own test, so a previous item that lacks a CFOP can still pass on its ICMS
        // code.
        if (!ant->FieldByName(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"))->IsNull())
            nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_SITUACAO_TRIBUTARIA")->SetValue(ant->FieldByName(QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"))->Value());
    }
    // 10.
    nota_entrada_detalhe_novo_itens_local::f(q, "SITUACAO_TRIBUTARIA_PIS")->SetValue(Variant(QStringLiteral("70")));
    // Both codes start out equal, and BeforePostItemEntrada copies the PIS code over the COFINS
    // one at the post, so the PIS field is the one that decides.
    nota_entrada_detalhe_novo_itens_local::f(q, "SITUACAO_TRIBUTARIA_COFINS")->SetValue(Variant(QStringLiteral("70")));
    // 11. A company of country 5860 takes IPI code 003 on every item.
    if (detalhe::inteiro(detalhe::configuracao("CODIGO_PAIS_EMPRESA")) == 5860)
        nota_entrada_detalhe_novo_itens_local::f(q, "SITUACAO_TRIBUTARIA_IPI")->SetValue(Variant(QStringLiteral("003")));
    // 12. The product code can be typed; the intermediary follows the intermediation kind.
    if (noEditor) {
        ed->DBEdit1->SetReadOnly(false);
        ed->DBEdit1->SetEnabled(true);
        detalhe::cor(ed->DBEdit1, true);
        ed->b_fornecedor->SetEnabled(true);
        // ItemIndex counts from 0, so 1 and 2 are the second and third options. The post asks for
        // an intermediary when the stored kind is 2 or 3.
        const int tipo = ed->rgTipoIntermediador->ItemIndex();
        for (TControl* c : std::initializer_list<TControl*>{ed->lblIntermediador, ed->DBIntermediador, ed->b_Intermediador,
                                                            ed->DBTxtIntermediador})
            c->SetVisible(tipo == 1 || tipo == 2);
    }
}

// A foreign supplier's item (the invoice's country is not 55) of a company outside country 5860
// has no IPI of its own: code 003.
bool TF_Nota_Entrada_Detalhe_Novo::ipiDeEstrangeiro()
{
    // A Brazilian invoice by either of Brazil's codes takes no foreign IPI code.
    TField* pais = MainTable->FindField(QStringLiteral("CODIGO_PAIS"));
    // An invoice without the CODIGO_PAIS field is not taken as national; the company's country
    // then decides alone.
    if (pais && detalhe::paisNacional(pais->Value()))
        return false;
    // The configuration is not written by the close's refresh of the item costs: read once for it.
    const quint64 refresco = RefrescoCustoItens();
    // A refresh number of 0 means that none is running, and the configuration is then read on each
    // call. During a refresh it is read once, and the number kept beside it stops a later refresh
    // from using an older value.
    if (refresco == 0 || paisEmpresaRefresco_ != refresco) {
        paisEmpresa_ = detalhe::configuracao("CODIGO_PAIS_EMPRESA");
        paisEmpresaRefresco_ = refresco;
    }
    return detalhe::inteiro(paisEmpresa_) != 5860;
}

void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterEdit()
{
    // An edit fills the code where it is null, so one chosen by the clerk is kept. The insert
    // defaults set it without that test.
    if (ipiDeEstrangeiro() && nota_entrada_detalhe_novo_itens_local::f(Q_Item_Entrada, "SITUACAO_TRIBUTARIA_IPI")->IsNull())
        nota_entrada_detalhe_novo_itens_local::f(Q_Item_Entrada, "SITUACAO_TRIBUTARIA_IPI")->SetValue(Variant(QStringLiteral("003")));
}

// Before an item is stored. Refusals show their message and abort silently; in the driven
// multi-CT-e import the marked ones raise instead.
// A domestic supplier's item: the CFOP, deferral and credit checks, then the tax codes on the item
// editor's rate and value edits.
void TF_Nota_Entrada_Detalhe_Novo::validaItemNacional()
{
    // Called from the post when the invoice's country is national. It changes no field itself: a
    // failed check leaves through Abort or recusaItem, and a return means that the item may go on.
    TQuery* q = Q_Item_Entrada;
    TF_Nota_Entrada_Detalhe_Item_Novo* ed = F_Nota_Entrada_Detalhe_Item_Novo;
    // The codes are not written by the close's refresh of the items: it reads each one once.
    detalhe::ConsultasMantidas* codigos = &consultasItem();
    // 5. A domestic supplier's item: the CFOP, deferral and credit checks, then the tax codes
    // on the item editor's rate and value edits.
    if (detalhe::paisNacional(nota_entrada_detalhe_novo_itens_local::f(MainTable, "CODIGO_PAIS")->Value())) {
        // The multi-CT-e import skips the CFOP check alone; the checks below still run for it.
        if (!vImportacaoMultiCTe && !ValidaCFOPEntrada(nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_NATUREZA_OPERACAO")->Value(), codigos))
            Abort();
        // The accepted range is 0 to 100 with both ends included, and an empty field counts as 0:
        // 100 passes, 100.01 and -1 are refused.
        if (nota_entrada_detalhe_novo_itens_local::num(q, "ICMS_DIFERIDO") > 100)
            nota_entrada_detalhe_novo_itens_local::recusaItem(QStringLiteral("Atenção! O Porcentagem de ICMS Diferido não pode ser maior 100%. Por favor verifique!"), true);
        if (nota_entrada_detalhe_novo_itens_local::num(q, "ICMS_DIFERIDO") < 0)
            nota_entrada_detalhe_novo_itens_local::recusaItem(QStringLiteral("Atenção! O Porcentagem de ICMS Diferido não pode ser Menor que 0(zero)%. Por favor verifique!"),
                   true);
        // The credit base is checked against the CFOP first, then the credit type. When the first
        // returns false the second is not run, and the Abort stops the post.
        if (!ValidaBaseCreditoCFOP(nullptr, nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_NATUREZA_OPERACAO")->Value(), nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_BASE_CREDITO")->Value(), codigos)
            || !ValidaTipoCreditoCFOP(nullptr, nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_NATUREZA_OPERACAO")->Value(), nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_TIPO_CREDITO")->Value(), codigos))
            Abort();
        if (!ed)
            nota_entrada_detalhe_novo_itens_local::semEditorDeItem();
        // The rate and value edits read the item being posted, also when the editor is not
        // showing it (the close's refresh of an imported invoice's items): bound as a show binds them.
        if (ed->MainTable == q && !ed->isVisible())
            ed->ligaDados();
        // The codes are checked in the order ICMS, IPI, PIS/COFINS, and then the PIS code against
        // the supplier. The first one to return false ends the chain. They are given the editor's
        // rate and value edits, which is why the editor has to be bound to this item beforehand.
        if (!ValidaSituacaoTributariaICMS(nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_SITUACAO_TRIBUTARIA")->AsString(), true, ed->DBEdit4,
                                          NFE_transferenciaICMS, ed->DBEdit44, nullptr,
                                          nota_entrada_detalhe_novo_itens_local::f(MainTable, "SEQUENCIAL_CATEGORIA_ENTRADA")->AsString(), 0, codigos)
            || !ValidaSituacaoTributariaIPI(nota_entrada_detalhe_novo_itens_local::f(q, "SITUACAO_TRIBUTARIA_IPI")->AsString(), true, ed->edtAliquotaIPI, ed->edtValorIPI,
                                            nullptr, codigos)
            || !ValidaSituacaoTributariaPisCofins(nota_entrada_detalhe_novo_itens_local::f(q, "SITUACAO_TRIBUTARIA_PIS")->AsString(), true, ed->edtAliquotaPIS,
                                                  ed->edtValorPIS, ed->edtAliquotaCOFINS, ed->edtValorCOFINS, nullptr, nullptr, codigos)
            || !ValidaSituacaoPisCofinsPessoaFisica(nota_entrada_detalhe_novo_itens_local::f(q, "SITUACAO_TRIBUTARIA_PIS")->AsString(), nota_entrada_detalhe_novo_itens_local::f(MainTable, "CODIGO_FORNECEDOR")->Value(), codigos))
            Abort();
    }
}

// The aggregate asset by its code.
void TF_Nota_Entrada_Detalhe_Novo::ligaBemAgregado()
{
    // Turns the typed code into the key that is stored, and brings the description along for
    // display.
    TQuery* q = Q_Item_Entrada;
    // 11. The aggregate asset by its code.
    TField* agregado = q->FindField(QStringLiteral("CODIGO_AGREGADO"));
    TField* descAgregado = q->FindField(QStringLiteral("DESC_AGREGADO"));
    std::unique_ptr<TQuery> bemAgregado;
    // The lookup runs for a code that is present and not blank; otherwise bemAgregado stays null
    // and the clearing branch below is taken.
    if (agregado && !agregado->IsNull() && !agregado->AsString().isEmpty()) {
        bemAgregado = nota_entrada_detalhe_novo_itens_local::sql(QStringLiteral("SELECT /*PRG #1754*/ ID_BEM, DESCRICAO FROM KORVEL_FIS.BEM WHERE CODIGO_BEM = :CODIGO_BEM"));
        bemAgregado->ParamByName(QStringLiteral("CODIGO_BEM"))->SetValue(agregado->Value());
        bemAgregado->Open();
    }
    if (bemAgregado && !bemAgregado->IsEmpty()) {
        nota_entrada_detalhe_novo_itens_local::f(q, "ID_AGREGADO")->SetValue(bemAgregado->FieldByName(QStringLiteral("ID_BEM"))->Value());
        if (descAgregado)
            descAgregado->SetValue(bemAgregado->FieldByName(QStringLiteral("DESCRICAO"))->Value());
    } else {
        // An unknown code ends here just like an empty one. Key and description are cleared
        // together, so the item does not keep the aggregate of a code that is no longer there.
        if (descAgregado)
            descAgregado->SetValue(Variant(QString()));
        nota_entrada_detalhe_novo_itens_local::f(q, "ID_AGREGADO")->Clear();
    }
}

// The occurrence bulletin's weight break, the asset's CIAP values, the books' notes and the boxes.
void TF_Nota_Entrada_Detalhe_Novo::validaBoletimCiapCaixas()
{
    TQuery* q = Q_Item_Entrada;
    // The editor is used below without a null test. The post calls this after its own test, which
    // stops at semEditorDeItem when there is no editor; another caller would have to do the same.
    TF_Nota_Entrada_Detalhe_Item_Novo* ed = F_Nota_Entrada_Detalhe_Item_Novo;
    // 15.
    quebraPeso = 0;
    // The weight break was set to 0 just above, so the value of the item posted before does not
    // carry over when no bulletin is required.
    if (solicita_boletim_ocorrencia == 1) {
        auto bo = nota_entrada_detalhe_novo_itens_local::sql(QStringLiteral("SELECT /*PRG #1754*/ M.QUEBRA_PESO FROM KORVEL_VEN.BOLETIM_OCORRENCIA_DEV_ITEM I, "
                                     "KORVEL_VEN.BOLETIM_OCORRENCIA_DEV B, KORVEL_VEN.PRODUTO P, KORVEL_VEN.MOTIVO_DEVOLUCAO_VENDA M WHERE "
                                     "I.CODIGO_MOTIVO_DEVOLUCAO_VENDA = M.CODIGO_MOTIVO_DEVOLUCAO_VENDA AND I.SEQUENCIAL_PRODUTO = "
                                     "P.SEQUENCIAL_PRODUTO AND B.ID_BOLETIM_OCORRENCIA_DEV = I.ID_BOLETIM_OCORRENCIA_DEV AND "
                                     "P.CODIGO_MATERIAL = :CODIGO_MATERIAL AND B.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA"));
        bo->ParamByName(QStringLiteral("CODIGO_MATERIAL"))->SetValue(nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_MATERIAL")->Value());
        bo->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(nota_entrada_detalhe_novo_itens_local::f(MainTable, "SEQUENCIAL_NOTA_ENTRADA")->Value());
        bo->Open();
        // The material must appear among the products of a bulletin tied to this invoice;
        // otherwise the item is refused, and as an exception during the multi-CT-e import.
        if (bo->IsEmpty())
            nota_entrada_detalhe_novo_itens_local::recusaItem(QStringLiteral("O Material deverá pertencer ao Boletim de Ocorrência selecionado! "), true);
        // When several bulletin lines match the material, the first row returned decides. A value
        // other than 0 lifts the box-quantity rule of step 18.
        quebraPeso = bo->FieldByName(QStringLiteral("QUEBRA_PESO"))->AsFloat();
    }
    // 16.
    if (nota_entrada_detalhe_novo_itens_local::num(q, "GERAR_CIAP_BEM") != 1) {
        // An item that generates no CIAP keeps no original value, even if one had been typed
        // before the flag was taken off.
        nota_entrada_detalhe_novo_itens_local::f(q, "VALOR_ORIGINAL_CIAP_BEM")->SetValue(Variant(0));
    } else if (ed->controle_patrimonial == 1) {
        const QString op = ed->vOperacaoControlePatrimonial;
        // For A and R the original value is simply the base value. T needs it typed, and any other
        // letter leaves the field as it stands.
        if (op == QLatin1String("A") || op == QLatin1String("R")) {
            nota_entrada_detalhe_novo_itens_local::f(q, "VALOR_ORIGINAL_CIAP_BEM")->SetValue(nota_entrada_detalhe_novo_itens_local::f(q, "VALOR_BASE_CIAP_BEM")->Value());
        } else if (op == QLatin1String("T")) {
            if (nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_ORIGINAL_CIAP_BEM") == 0)
                nota_entrada_detalhe_novo_itens_local::recusaItem(QStringLiteral("Por Favor Informe o Valor Original do CIAP!"), true);
            // With fewer than 48 instalments the original value must exceed the base: 36
            // instalments with a base of 1000 and an original of 1000 is refused, while 48
            // instalments with the same values pass.
            if (nota_entrada_detalhe_novo_itens_local::num(q, "NUMERO_PARCELA_CIAP_BEM") < 48 && nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_BASE_CIAP_BEM") >= nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_ORIGINAL_CIAP_BEM")) {
                // The value is zeroed before the refusal, so a second attempt without a new amount
                // stops at the test for a missing value.
                nota_entrada_detalhe_novo_itens_local::f(q, "VALOR_ORIGINAL_CIAP_BEM")->SetValue(Variant(0));
                nota_entrada_detalhe_novo_itens_local::recusaItem(QStringLiteral("O Valor Original do CIAP tem que ser maior que o Valor Base do Ciap, pois a Quantidade de "
                                      "Parcelas é menor que 48. Por Favor Verifique!"),
                       true);
            }
        }
    }
    // 17.
    if (nota_entrada_detalhe_novo_itens_local::num(q, "IMPRIME_OBS_LIVROS") == 1
        && (nota_entrada_detalhe_novo_itens_local::f(q, "IMPRIME_OBS_CST_ICMS_NOTA")->IsNull() || nota_entrada_detalhe_novo_itens_local::f(q, "IMPRIME_OBS_ALIQUOTA_ICMS")->IsNull()
            || nota_entrada_detalhe_novo_itens_local::f(q, "IMPRIME_OBS_ALIQUOTA_REDUCAO")->IsNull() || nota_entrada_detalhe_novo_itens_local::f(q, "IMPRIME_OBS_BASE_CALCULO_ICMS")->IsNull()
            || nota_entrada_detalhe_novo_itens_local::f(q, "IMPRIME_OBS_VALOR_ICMS")->IsNull()))
        nota_entrada_detalhe_novo_itens_local::recusaItem(QStringLiteral("Após marcar a opção \"Imprime na OBS. dos Livros\" é obrigatório preencher os campos referente ao "
                              "ICMS da nota do fornecedor!"),
               false);
    // 18.
    if (quebraPeso == 0 && utilizaQuantidadeCaixa == 1) {
        // The box quantity is required by default. When vInformarQtdeAuxMovEstoque is 1 it is
        // required just for invoices for which Q_ItemPedidoBO returns a row.
        bool aplica = true;
        if (vInformarQtdeAuxMovEstoque == 1) {
            // Closed and opened for each item checked, so the answer is that of the invoice now in
            // MainTable.
            Q_ItemPedidoBO->Close();
            Q_ItemPedidoBO->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(nota_entrada_detalhe_novo_itens_local::f(MainTable, "SEQUENCIAL_NOTA_ENTRADA")->Value());
            Q_ItemPedidoBO->Open();
            aplica = !Q_ItemPedidoBO->IsEmpty();
        }
        // Reached when no weight break applies. The wording depends on whether a bulletin is
        // required, since the reason given there is the usual cause of the rule.
        if (aplica && nota_entrada_detalhe_novo_itens_local::num(q, "QUANTIDADE_CAIXA") <= 0)
            nota_entrada_detalhe_novo_itens_local::recusaItem(solicita_boletim_ocorrencia == 1
                       ? QStringLiteral("Não é permitido informar \"Quantidade Caixas / Peças\" igual a zero se o Motivo da Devolução "
                                        "informado neste Item do B.O. não estiver configurado como Quebra de Peso! ")
                       : QStringLiteral("A quantidade de \"Quantidade Caixas / Peças\" deve ser maior que zero!"),
                   false);
    }
}

// The DIEF operation the CFOP gives, the ICMS code's reduction and the DIFAL's internal rate.
void TF_Nota_Entrada_Detalhe_Novo::validaOperacaoSituacaoItem()
{
    // Last group of checks of the post. Like the other helpers it relies on the caller having made
    // sure that the item editor exists.
    TQuery* q = Q_Item_Entrada;
    TF_Nota_Entrada_Detalhe_Item_Novo* ed = F_Nota_Entrada_Detalhe_Item_Novo;
    auto foca = [](TControl* c) {
        if (c)
            framework::FocaControle(c);
    };
    // 22.
    auto nvl = [](const Variant& v) { return v.IsNull() ? QStringLiteral("0") : v.AsString(); };
    TField* cfop = nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_NATUREZA_OPERACAO");
    TField* dief = nota_entrada_detalhe_novo_itens_local::f(q, "OPERACAO_ST_DIEF");
    // The operation is derived again when the CFOP has changed and the operation has not. A CFOP
    // going from 1102 to 1403 with the operation untouched is recomputed; if the clerk changed
    // both, the typed operation stays. Null counts as 0 on both sides of each comparison.
    if (nvl(q->OldValueOf(cfop)) != nvl(cfop->Value()) && nvl(q->OldValueOf(dief)) == nvl(dief->Value())) {
        Variant resultado;
        // The amount passed is the ST value plus the withheld ST value, so either one by itself
        // makes it greater than zero.
        dief->SetValue(U_Rotinas_BD::BuscaOperacaoSTDief(QStringLiteral("'DE','FE'"), resultado,
                                                         nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_ICMS_ST") + nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_ICMS_ST_RETIDO"), cfop->AsString()));
    }
    // 23.
    if (!nota_entrada_detalhe_novo_itens_local::vazio(q, "CODIGO_SITUACAO_TRIBUTARIA")) {
        // The query goes through the kept queries of consultasItem, so a walk over many items does
        // not have to read the same ICMS code again for each.
        TQuery* st = consultasItem().abreFixa({QStringLiteral("SELECT * FROM KORVEL_FIS.Situacao_Tributaria WHERE CODIGO_SITUACAO_TRIBUTARIA = "
                                                              ":CODIGO_SITUACAO_TRIBUTARIA")},
                                          {{QStringLiteral("CODIGO_SITUACAO_TRIBUTARIA"), nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_SITUACAO_TRIBUTARIA")->Value()}});
        if (st->IsEmpty())
            nota_entrada_detalhe_novo_itens_local::recusaItem(QStringLiteral("Código Situação Tributária ICMS inválido!"), true);
        const TField* reducao = st->FieldByName(QStringLiteral("CODIGO_TIPO_REDUCAO"));
        // A code with a reduction type above 0 needs a reduction rate on the item; an empty rate
        // counts as 0 and is refused.
        if (!reducao->IsNull() && reducao->AsFloat() > 0 && nota_entrada_detalhe_novo_itens_local::num(q, "REDUCAO_ICMS") == 0) {
            // The import has no clerk at the screen, so the focus is not moved there. Otherwise it
            // is moved before recusaItem, which does not return.
            if (!vImportacaoMultiCTe)
                foca(ed->DBEdit16);
            nota_entrada_detalhe_novo_itens_local::recusaItem(QStringLiteral("Atenção! Para CST de ICMS que utilize Redução da Base de Cálculo, é necessário informar a Aliquota "
                                  "de Redução."),
                   true);
        }
    }
    // 24. The internal-rate edit is on the DIFAL page.
    const TField* forma = MainTable->FindField(QStringLiteral("FORMA_CALCULO_DIFAL"));
    // For form D a differential needs a positive internal rate: a differential of 6 with an
    // internal rate of 0 or empty is refused. An invoice without the FORMA_CALCULO_DIFAL field is
    // not checked.
    if (forma && forma->AsString() == QLatin1String("D") && nota_entrada_detalhe_novo_itens_local::num(q, "DIFERENCIAL_ALIQUOTA") > 0
        && nota_entrada_detalhe_novo_itens_local::num(q, "ALIQUOTA_ICMS_INTERNO") <= 0)
        nota_entrada_detalhe_novo_itens_local::recusaItem(QStringLiteral("Atenção! Para Forma de Base Calculo Dupla é necessário Informar a Aliquota Interna referente ao "
                              "Diferencial de Alíquota."),
               true);
}

// Runs the numbered steps in order, because they build on each other: Valor_Unitario in step 9
// comes before the test for a negative unit cost in step 13, and the weight break read in step 15
// steers step 18. A refusal leaves by an exception, so no later step runs and the row is not
// posted. Ticks and rows without a material return early and skip the checks.
void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaBeforePost()
{
    TQuery* q = Q_Item_Entrada;
    // 1.
    if (nota_entrada_detalhe_novo_itens_local::vazio(q, "UTILIZACAO"))
        nota_entrada_detalhe_novo_itens_local::f(q, "UTILIZACAO")->SetValue(Variant(QStringLiteral("C")));
    // 2.
    TField* sel = nota_entrada_detalhe_novo_itens_local::f(q, "SELECIONADO");
    // An edit that changes SELECIONADO, for example from 0 to 1, is taken as a tick and posts
    // unchecked. vSelecao covers the rows that a mark-all posts without changing their value.
    if ((!sel->IsNull() && q->OldValueOf(sel).AsString() != sel->AsString() && q->State() == dsEdit) || vSelecao)
        return;
    // 3.
    if (nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_MATERIAL")->IsNull())
        return;
    TF_Nota_Entrada_Detalhe_Item_Novo* ed = F_Nota_Entrada_Detalhe_Item_Novo;
    auto foca = [](TControl* c) {
        if (c)
            framework::FocaControle(c);
    };
    // A missing editor, a closed or empty category and a null column all read as 0. In step 4 the
    // item then counts as neither a complement nor an ICMS transfer, so a stock quantity is
    // required of it.
    auto categoriaDoEditor = [ed](const char* coluna) -> double {
        if (!ed || !ed->Q_Categoria->Active() || ed->Q_Categoria->IsEmpty())
            return 0;
        TField* c = ed->Q_Categoria->FindField(QString::fromLatin1(coluna));
        return c && !c->IsNull() ? c->AsFloat() : 0.0;
    };
    // 4.
    if (nota_entrada_detalhe_novo_itens_local::num(q, "QUANTIDADE_UND") <= 0 && (Estoque != 0 || obriga_ordem_compra != 0 || contrato_despesa != 0)
        && categoriaDoEditor("NOTA_COMPLEMENTO") == 0 && categoriaDoEditor("NOTA_TRANSFERENCIA_ICMS") == 0) {
        // The field gets the focus before the refusal, which does not return; during the import no
        // focus is moved.
        if (ed && !vImportacaoMultiCTe)
            foca(ed->DBEdit13);
        nota_entrada_detalhe_novo_itens_local::recusaItem(QStringLiteral("Quantidade de estoque deve ser maior que ZERO!\rVerifique a quantidade de compra ou o fator de "
                              "conversão(Cadastro do Material) da unidade de medida informada!"),
               true);
    }
    // 5.
    if (detalhe::paisNacional(nota_entrada_detalhe_novo_itens_local::f(MainTable, "CODIGO_PAIS")->Value()))
        validaItemNacional();
    // The rest runs on the item editor's routines.
    if (!ed)
        nota_entrada_detalhe_novo_itens_local::semEditorDeItem();
    // 6.-7. Assets and their CIAP credit.
    if (!ed->validaSomaParcelaCIAPBem())
        Abort();
    // An item being changed takes the update of its asset data and one being inserted takes
    // GerarBem. The state is read before the post completes, while it still tells the two apart.
    if (q->State() == dsEdit)
        ed->atualizaDadosBemPatrimonio();
    else
        ed->GerarBem();
    // 8.
    if (nota_entrada_detalhe_novo_itens_local::f(q, "UF_DESEMBARACO")->AsString() == QLatin1String("EX")) {
        // Written out instead of calling recusaItem because this refusal is a warning, and it
        // brings the field into view before it aborts.
        if (vImportacaoMultiCTe)
            throw Exception(QStringLiteral("Multi CTe importado com inconsistências."));
        MessageDlg(QStringLiteral("UF do desembaraço deve ser diferente de EX!"), mtWarning, {mbOK});
        ed->MostraCampoImportacao(QStringLiteral("UF_DESEMBARACO"));
        Abort();
    }
    // 9.
    ed->Valor_Unitario(nullptr);
    ed->verificaSituacaoItem(false, false, false, false, false, false, false, false, false, false);
    // 10.
    TQuery* cat = CategoriaDaNota();
    // The cost distribution is checked when the category asks for one per item, or when the item
    // itself is marked for direct application.
    const bool rateio = (!cat->IsEmpty() && cat->FieldByName(QStringLiteral("objeto_custo_item_nota_entrada"))->AsInteger() == 1)
                        || nota_entrada_detalhe_novo_itens_local::num(q, "APLICACAO_DIRETA") == 1;
    // Verifica_RateioItem returns false just for a service-order quantity that disagrees.
    // Diverging amounts bring a message there but let the post go on.
    if (rateio && !Verifica_RateioItem()) {
        // The row is put back in an editing state before the abort, so that the clerk can correct
        // it.
        if (q->State() != dsEdit && q->State() != dsInsert)
            q->Edit();
        Abort();
    }
    // 11.
    ligaBemAgregado();
    // 12.
    if (!cat->IsEmpty() && !cat->FieldByName(QStringLiteral("importacao"))->IsNull()
        && cat->FieldByName(QStringLiteral("importacao"))->AsInteger() == 1)
        validaDadosImportacao();
    // 13.
    if (nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_UNITARIO") < 0) {
        // Tested after step 9 has recomputed the unit cost. The import gets the exception and no
        // dialog.
        if (vImportacaoMultiCTe)
            throw Exception(QStringLiteral("Multi CTe importado com inconsistências."));
        MessageDlg(QStringLiteral("O Custo Médio Unitário não pode ficar negativo!  Por favor, verifique se o o valor de desconto do "
                                  "item não está maior que o Total de Produtos/Serviços!"),
                   mtWarning, {mbOK});
        Abort();
    }
    // 14.
    BeforePostItemEntrada();
    // 15.-18.
    validaBoletimCiapCaixas();
    // 19.
    const QString almoxarifado = ValidaAlmoxarifado(nota_entrada_detalhe_novo_itens_local::num(q, "CODIGO_MATERIAL"), nota_entrada_detalhe_novo_itens_local::num(MainTable, "CODIGO_EMPRESA"), nota_entrada_detalhe_novo_itens_local::num(q, "CODIGO_ALMOXARIFADO"));
    // ValidaAlmoxarifado answers with the warehouse's name, and an empty text stands for a
    // refusal.
    if (almoxarifado.isEmpty())
        Abort();
    // The name is a display column of the item query. Setting it here shows the warehouse of the
    // code being stored without waiting for the list to be read again.
    nota_entrada_detalhe_novo_itens_local::f(q, "NOME_ALMOXARIFADO")->SetValue(Variant(almoxarifado));
    // 20. The intermediation choice of the import page: own account (1) needs no intermediary.
    if (TField* tipo = q->FindField(QStringLiteral("IMPORT_TIPO_INTERMEDIADOR"));
        tipo && !tipo->IsNull() && (tipo->AsInteger() == 2 || tipo->AsInteger() == 3) && nota_entrada_detalhe_novo_itens_local::f(q, "IMPORT_ID_ENTIDADE_INTER")->IsNull()) {
        MessageDlg(QStringLiteral("Campo Intermediador não informado.(Aba Importação / Intermediador) \rPor favor, verifique!"),
                   mtWarning, {mbOK});
        // The edit is on a page that may not be showing, so the focus is moved when it can be
        // taken; the abort follows in either case.
        if (ed->DBIntermediador->CanFocus())
            ed->DBIntermediador->SetFocus();
        Abort();
    }
    // 21.
    if (vRealizaApontamentoRetornoNotaRemessa == 1) {
        // An empty link reads as 0, so null and zero are both treated as a missing outgoing
        // invoice.
        if (nota_entrada_detalhe_novo_itens_local::num(q, "SEQUENCIAL_NOTA_SAIDA") == 0) {
            MessageDlg(QStringLiteral("Operação não permitida! A Categoria Nota Entrada está configurada para Realizar apontamento de "
                                      "Retorno por Nota de Remessa, portanto, torna-se obrigatório o preenchimento da Nota Remessa!"),
                       mtError, {mbOK});
            foca(ed->edtNotaRemessa);
            Abort();
        }
    } else {
        // When the category does not work by remittance invoice the link is cleared, so a value
        // left from earlier is not stored.
        nota_entrada_detalhe_novo_itens_local::f(q, "SEQUENCIAL_NOTA_SAIDA")->Clear();
    }
    // 22.-24.
    validaOperacaoSituacaoItem();
}

// Fills the fields that follow from others and checks the ST values. It belongs to the post, after
// the unit cost and the assets have been handled, and it overwrites what was typed in the fields
// it derives.
void TF_Nota_Entrada_Detalhe_Novo::BeforePostItemEntrada()
{
    TQuery* q = Q_Item_Entrada;
    // 1.
    TQuery* conv = consultasItem().abre({QStringLiteral("SELECT /*PRG #1754*/ KORVEL_MAT.PKG_CONTA_CORRENTE_ESTOQUE.QUANTIDADE_CONVERTIDA("
                                                        ":MATERIAL,:QUANTIDADE,:UNIDADE) QTDE FROM DUAL")},
                                        {{QStringLiteral("MATERIAL"), nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_MATERIAL")->Value()},
                                         {QStringLiteral("QUANTIDADE"), nota_entrada_detalhe_novo_itens_local::f(q, "QUANTIDADE_UND")->Value()},
                                         {QStringLiteral("UNIDADE"), nota_entrada_detalhe_novo_itens_local::f(q, "UNIDADE_ENTRADA")->Value()}});
    // The stock quantity is the package's conversion of the entered one: 2 boxes of a unit worth
    // 12 give 24. When the function returns nothing or 0, the item's QUANTIDADE_CONVERSAO is used
    // instead.
    const double qtde = conv->FieldByName(QStringLiteral("QTDE"))->AsFloat();
    nota_entrada_detalhe_novo_itens_local::f(q, "QUANTIDADE")->SetValue(qtde > 0 ? Variant(qtde) : nota_entrada_detalhe_novo_itens_local::f(q, "QUANTIDADE_CONVERSAO")->Value());
    // 2. The batch total kept by the item editor must be the stock quantity being saved.
    TF_Nota_Entrada_Detalhe_Item_Novo* ed = F_Nota_Entrada_Detalhe_Item_Novo;
    if (nota_entrada_detalhe_novo_itens_local::f(q, "UTILIZA_LOTE_VALIDADE")->AsString() == QLatin1String("S") && q->State() == dsEdit && ed && !ed->ClickAdiciona
        && !ed->ConfereTotalLote()) {
        // The driven import writes the divergence against its document and stores the item.
        if (vImportacaoMultiCTe) {
            // The log entry needs the document's protocol, so it is written when the list form
            // exists and its import query has a current row. The item goes on to be stored in
            // either case.
            TF_Nota_Entrada_Novo* browse = lista();
            if (browse && browse->Q_MultiCTE->Active() && !browse->Q_MultiCTE->IsEmpty())
                browse->GravaLogErroMultiCTE(browse->Q_MultiCTE->FieldByName(QStringLiteral("PROTOCOLO_INTEGRACAO"))->AsString(),
                                             QStringLiteral("Multi CTe importado com inconsistências."));
        } else {
            MessageDlg(QStringLiteral("Quantidade da Nota divergente da Quantidade do Lote!"), mtError, {mbOK});
            // The row is returned to an editing state before the abort, so the quantity or the
            // batches can be corrected.
            if (q->State() != dsEdit && q->State() != dsInsert)
                q->Edit();
            Abort();
        }
    }
    // 3. The asset's brand and model by their codes; the asset category's depreciation flag.
    auto busca = [](const QString& tabela, const QString& coluna, const QString& chave, const Variant& valor, const QString& extra = {}) {
        Variant r;
        // An empty code gives a null without going to the database, and the caller then decides
        // what a null means for its field.
        if (valor.IsNull() || VarToStr(valor).isEmpty())
            return Variant();
        U_Rotinas_BD::BuscaValorCampo(tabela, coluna, chave, r, valor, extra);
        return r;
    };
    auto preenchido = [](const TField* c) { return c && !c->IsNull() && !c->AsString().isEmpty(); };
    // The brand comes before the model, because the model query binds the ID_MARCA_BEM set here.
    // In the reverse order it would search under the item's former brand.
    if (TField* marca = q->FindField(QStringLiteral("CODIGO_MARCA_BEM")); preenchido(marca))
        nota_entrada_detalhe_novo_itens_local::f(q, "ID_MARCA_BEM")->SetValue(busca(QStringLiteral("KORVEL_FIS.MARCA_BEM"), QStringLiteral("ID_MARCA_BEM"),
                                             QStringLiteral("CODIGO_MARCA_BEM"), marca->Value()));
    // The model belongs to the item's brand, bound as a value: an item without a brand has no model.
    if (TField* modelo = q->FindField(QStringLiteral("CODIGO_MODELO_BEM")); preenchido(modelo)) {
        auto m = nota_entrada_detalhe_novo_itens_local::sql(QStringLiteral("SELECT ID_MODELO_BEM FROM KORVEL_FIS.MODELO_BEM WHERE CODIGO_MODELO_BEM = :CODIGO_MODELO_BEM "
                                    "AND ID_MARCA_BEM = :ID_MARCA_BEM"));
        m->ParamByName(QStringLiteral("CODIGO_MODELO_BEM"))->SetValue(modelo->Value());
        m->ParamByName(QStringLiteral("ID_MARCA_BEM"))->SetValue(nota_entrada_detalhe_novo_itens_local::f(q, "ID_MARCA_BEM")->Value());
        m->Open();
        // A code that does not exist under this brand stores a null, so the item does not keep the
        // model of another brand. A null brand matches nothing in the comparison and gives the
        // same result.
        nota_entrada_detalhe_novo_itens_local::f(q, "ID_MODELO_BEM")->SetValue(m->IsEmpty() ? Variant() : m->Fields(0)->Value());
    }
    if (ed && ed->controle_patrimonial == 1) {
        // DBEdit34 is open while the item has no asset code and closed once it has one.
        if (TField* bem = q->FindField(QStringLiteral("CODIGO_BEM")))
            ed->DBEdit34->SetEnabled(bem->IsNull() || bem->AsString().isEmpty());
        if (TField* deprecia = q->FindField(QStringLiteral("CALCULAR_DEPRECIACAO")); deprecia && !nota_entrada_detalhe_novo_itens_local::f(q, "ID_CATEGORIA_BEM")->IsNull()) {
            // The NVL sits inside the column expression, so a category that leaves the flag empty
            // counts as 1. A null result leaves the item's own flag as it is.
            const Variant calcula = busca(QStringLiteral("KORVEL_FIS.CATEGORIA"), QStringLiteral("NVL(CALCULAR_DEPRECIACAO, 1)"),
                                          QStringLiteral("ID_CATEGORIA"), nota_entrada_detalhe_novo_itens_local::f(q, "ID_CATEGORIA_BEM")->Value());
            if (!calcula.IsNull())
                deprecia->SetValue(calcula);
        }
        // Only an item under asset control has its CIAP base cleared.
        if (nota_entrada_detalhe_novo_itens_local::num(q, "GERAR_CIAP_BEM") == 0)
            nota_entrada_detalhe_novo_itens_local::f(q, "VALOR_BASE_CIAP_BEM")->SetValue(Variant(0));
    }
    // 5.
    TQuery* ress = CategoriaDaNota();
    // The ST rules below hold for categories without ressarcimento_st. With the flag at 1, or with
    // no category found, the ST fields are stored as they were entered.
    if (!ress->IsEmpty() && ress->FieldByName(QStringLiteral("ressarcimento_st"))->AsInteger() == 0) {
        auto erro = [this, q](const QString& texto) {
            // The close's refresh of every item names the item it stopped at; an import, which
            // shows no dialog of its own, is told it as the reason the invoice was not closed.
            if (atualizandoCustoItens_) {
                // A refusal of the third item reads, for instance, "Informe Base Calculo ICMS ST
                // (item 3, material 1520)". The item number is the row's position in the list, not
                // its key.
                const QString motivo = texto.trimmed() + QStringLiteral(" (item ") + QString::number(q->RecNo())
                                       + QStringLiteral(", material ") + nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_MATERIAL")->AsString() + QStringLiteral(")");
                if (vNotaImportacaoXML)
                    throw Exception(motivo);
                MessageDlg(motivo, mtError, {mbOK});
                Abort();
            }
            MessageDlg(texto, mtError, {mbOK});
            Abort();
        };
        // The ICMS codes are not written by any step of the close's refresh of the items.
        TQuery* st = consultasItem().abreFixa({QStringLiteral(" select st.substituicao_tributaria from KORVEL_FIS.situacao_tributaria st "
                                                              "where st.codigo_situacao_tributaria = :situacao_icms ")},
                                          {{QStringLiteral("situacao_icms"), nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_SITUACAO_TRIBUTARIA")->Value()}});
        // Codes with substitution take this branch and must bring base, rate and value of the ST.
        // Anything else, including a code that is not found, takes the one below.
        if (!st->IsEmpty() && st->FieldByName(QStringLiteral("substituicao_tributaria"))->AsInteger() == 1) {
            if (nota_entrada_detalhe_novo_itens_local::num(q, "BASE_CALCULO_ICMS_ST") == 0)
                erro(QStringLiteral("Informe Base Calculo ICMS ST "));
            if (nota_entrada_detalhe_novo_itens_local::num(q, "ALIQUOTA_ICMS_ST") == 0)
                erro(QStringLiteral("Informe Aliquota ICMS ST "));
            if (nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_ICMS_ST") == 0)
                erro(QStringLiteral("Informe Valor ICMS ST "));
            // The format and the withheld base and rates belong to codes without substitution, so
            // they are cleared here once the ST values have passed.
            nota_entrada_detalhe_novo_itens_local::f(q, "FORMATO_ICMS_ST_RETIDO")->Clear();
            for (const char* c : {"BASE_CALCULO_ICMS_ST_RETIDO", "ALIQUOTA_ICMS_ST_RETIDO", "ALIQUOTA_RED_ICMS_ST_RETIDO"})
                nota_entrada_detalhe_novo_itens_local::f(q, c)->SetValue(Variant(0));
        } else {
            // The counterpart for codes without substitution: base and rates of the ordinary ST go
            // to 0. Its value is dealt with next, since format 1 may keep it.
            for (const char* c : {"BASE_CALCULO_ICMS_ST", "ALIQUOTA_ICMS_ST", "ALIQUOTA_REDUCAO_ICMS_ST"})
                nota_entrada_detalhe_novo_itens_local::f(q, c)->SetValue(Variant(0));
            const qint64 formato = nota_entrada_detalhe_novo_itens_local::f(q, "FORMATO_ICMS_ST_RETIDO")->IsNull() ? 0 : nota_entrada_detalhe_novo_itens_local::f(q, "FORMATO_ICMS_ST_RETIDO")->AsInteger();
            // The value is settled before it is tested. Take 50 in VALOR_ICMS_ST: with format 1 it
            // stays, with format 2 it becomes 0, and with no format it is still 50 and the next
            // test refuses it.
            if (formato == 2 || nota_entrada_detalhe_novo_itens_local::f(q, "VALOR_ICMS_ST")->IsNull())
                nota_entrada_detalhe_novo_itens_local::f(q, "VALOR_ICMS_ST")->SetValue(Variant(0));
            if (nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_ICMS_ST") > 0 && formato != 1 && formato != 2)
                erro(QStringLiteral("Quando ICMS ST Sem Aproveitamento de Crédito e for informado o valor de ICMS ST, é Obrigatório "
                                    "Informar o Formato!"));
            // Format 2 needs the withheld base and rate. The withheld value is asked for by the
            // next test, which covers formats 1 and 2 alike.
            if (formato == 2 && (nota_entrada_detalhe_novo_itens_local::num(q, "BASE_CALCULO_ICMS_ST_RETIDO") == 0 || nota_entrada_detalhe_novo_itens_local::num(q, "ALIQUOTA_ICMS_ST_RETIDO") == 0))
                erro(QStringLiteral("Quando ICMS ST Sem Aproveitamento de Crédito e Formato ICMS/ST Apurado no Momento da Entrada no "
                                    "Estabecimento, é Obrigatório Informar Base de Calculo, Aliquota e Valor!"));
            if ((formato == 1 || formato == 2) && nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_ICMS_ST_RETIDO") == 0)
                erro(QStringLiteral("Quando ICMS ST Sem Aproveitamento de Crédito e for informado o Formato, é Obrigatório Informar o "
                                    "valor de ICMS ST!"));
        }
    }
    // 6.
    nota_entrada_detalhe_novo_itens_local::f(q, "SITUACAO_TRIBUTARIA_COFINS")->SetValue(nota_entrada_detalhe_novo_itens_local::f(q, "SITUACAO_TRIBUTARIA_PIS")->Value());
    // Both pairs of rate columns end up with the same rates. The percentage fields are the source,
    // so a rate typed straight into ALIQUOTA_PIS or ALIQUOTA_COFINS is replaced at the post.
    nota_entrada_detalhe_novo_itens_local::f(q, "ALIQUOTA_PIS")->SetValue(nota_entrada_detalhe_novo_itens_local::f(q, "ALIQUOTA_PERCENTUAL_PIS")->Value());
    nota_entrada_detalhe_novo_itens_local::f(q, "ALIQUOTA_COFINS")->SetValue(nota_entrada_detalhe_novo_itens_local::f(q, "ALIQUOTA_PERCENTUAL_COFINS")->Value());
    // 7.
    if (nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_ICMS_DESTACADO_NFE") == 0)
        nota_entrada_detalhe_novo_itens_local::f(q, "BASE_CALCULO_COFINS")->SetValue(nota_entrada_detalhe_novo_itens_local::f(q, "BASE_CALCULO_PIS")->Value());
}

// Stores a posted item and brings the rest of the invoice in step with it. The row is applied
// first, since the totals and the tax lines are worked out afterwards.
void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterPost()
{
    TQuery* q = Q_Item_Entrada;
    TField* sel = nota_entrada_detalhe_novo_itens_local::f(q, "SELECIONADO");
    // A post that changed the tick ends here, before ApplyUpdates, so ticking a row sends nothing
    // to the database by itself.
    if (q->OldValueOf(sel).AsString() != sel->AsString() && !q->OldValueOf(sel).IsNull())
        return;
    // An item without a material, or whose unit or merchandise value is empty, zero or negative,
    // is not applied here and triggers none of the steps below.
    if (nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_MATERIAL")->IsNull() || nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_UNITARIO_ITEM") <= 0 || nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_MERCADORIA") <= 0)
        return;
    // The key is kept now because the steps below may move the dataset; the Locate at the end uses
    // it to return to this item.
    const Variant chave = nota_entrada_detalhe_novo_itens_local::f(q, "SEQUENCIAL_ITEM_ENTRADA")->Value();
    // 1.
    q->ApplyUpdates();
    // CommitUpdates empties the cache of the changes just applied, so the next ApplyUpdates does
    // not send them again.
    q->CommitUpdates();
    // During the cost refresh each item stops here. The discount field, the totals and the tax
    // lines are handled once after the walk, so 200 items cause one regeneration and not 200.
    if (atualizandoCustoItens_)
        return;
    // 2.
    if (!DBEdit8->Enabled() && F_Nota_Entrada_Detalhe_Item_Novo)
        F_Nota_Entrada_Detalhe_Item_Novo->configurarCampoDesconto(QStringLiteral("S"), 0, 0);
    // 3.
    AtualizaValorNota();
    Valor_Total(q);
    // 4. Where purchases come by grid, the product of an item is not typed.
    TF_Nota_Entrada_Detalhe_Item_Novo* ed = F_Nota_Entrada_Detalhe_Item_Novo;
    if (ed) {
        // With compra_grade at 1 the code is locked and its search disabled; with another value
        // both are open again.
        const bool grade = detalhe::inteiro(detalhe::configuracao("compra_grade")) == 1;
        ed->DBEdit1->SetReadOnly(grade);
        ed->b_fornecedor->SetEnabled(!grade);
    }
    // 5.
    habilitaDataEntradaCusto();
    // 6. The item write and the new tax lines become permanent together.
    GeraTributacaoAutomatica(nota_entrada_detalhe_novo_itens_local::f(MainTable, "SEQUENCIAL_NOTA_ENTRADA")->Value());
    // 7.
    if (ed && ed->Q_SeriePlaca) {
        // The query is opened again for the key of the item just stored, so it does not go on
        // showing the rows of the one before.
        ed->Q_SeriePlaca->Close();
        ed->Q_SeriePlaca->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->SetValue(chave);
        ed->Q_SeriePlaca->Open();
    }
    // The header is brought up to date a second time because GeraTributacaoAutomatica has run
    // since the first call.
    AtualizaValorNota();
    Q_Item_Entrada->Locate(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"), chave);
}

// Asks for the confirmations first and deletes afterwards, so a clerk who answers no leaves the
// dependent rows untouched. The Abort keeps the item itself from being deleted.
void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaBeforeDelete()
{
    TQuery* q = Q_Item_Entrada;
    vSelecao = false;
    const Variant item = nota_entrada_detalhe_novo_itens_local::f(q, "SEQUENCIAL_ITEM_ENTRADA")->Value();
    // 2.
    auto lote = nota_entrada_detalhe_novo_itens_local::sql(QStringLiteral("SELECT /*PRG #1754*/ 1 FROM KORVEL_MAT.LOTE_VALIDADE WHERE ETIQUETA_IMPRESSA = 1 AND "
                                   "SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"));
    lote->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->SetValue(item);
    lote->Open();
    // The question is asked when a batch of this item has its label printed. Any answer but yes
    // stops the delete.
    if (!lote->IsEmpty()
        && MessageDlg(QStringLiteral("Atenção!Existem etiquetas impressas para o lote de validade!Se confirmar a exclusão as etiquetas "
                                     "deverão ser substituídas!Deseja continuar?"),
                      mtConfirmation, {mbYes, mbNo}) != mrYes)
        Abort();
    // 3.
    auto ajuste = nota_entrada_detalhe_novo_itens_local::sql(QStringLiteral("select 1 from KORVEL_MAT.conta_corrente_estoque_ajuste WHERE codigo_material = :codigo_material "
                                     "AND sequencial_nota_entrada = :SEQUENCIAL_NOTA_ENTRADA"));
    // The adjustment is sought by material and invoice, not by item, so two items of the same
    // material both bring up the question.
    ajuste->ParamByName(QStringLiteral("codigo_material"))->SetValue(nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_MATERIAL")->Value());
    ajuste->ParamByName(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))->SetValue(nota_entrada_detalhe_novo_itens_local::f(q, "SEQUENCIAL_NOTA_ENTRADA")->Value());
    ajuste->Open();
    if (!ajuste->IsEmpty()
        && MessageDlg(QStringLiteral("Atenção! Este item possui ajuste de recepção física, e caso seja excluído o ajuste será excluído "
                                     "também. Deseja Continuar?"),
                      mtConfirmation, {mbYes, mbNo}) != mrYes)
        Abort();
    // 4.
    if (!DBEdit8->Enabled() && F_Nota_Entrada_Detalhe_Item_Novo)
        F_Nota_Entrada_Detalhe_Item_Novo->configurarCampoDesconto(QStringLiteral("S"), -nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_DESCONTO_ITEM"), 0);
    // 5. The dependent rows go in the item's own transaction: the apply of the delete commits
    // them with the item, a failing delete keeps them.
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    // A transaction that is already open is joined and not nested. This method does not end it:
    // the commit or rollback comes with the apply or from the caller.
    if (db && !db->InTransaction())
        db->StartTransaction();
    // The table names are this fixed list, which is why they can be put into the text; the key is
    // bound as a parameter.
    for (const char* tabela : {"KORVEL_MAT.ITEM_ENTRADA_ADICAO", "KORVEL_MAT.ITEM_ENTRADA_BEM", "KORVEL_FIS.LOCALIZACAO_BEM"}) {
        auto apaga = nota_entrada_detalhe_novo_itens_local::sql(QStringLiteral("DELETE FROM %1 WHERE SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA")
                             .arg(QString::fromLatin1(tabela)));
        apaga->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->SetValue(item);
        apaga->ExecSQL();
    }
    // The CIAP instalments go in the same transaction.
    if (F_Nota_Entrada_Detalhe_Item_Novo)
        F_Nota_Entrada_Detalhe_Item_Novo->excluirCiapItem(item);
    else {
        // Without the editor the instalments are removed directly, so they do not outlive their
        // item.
        auto apaga = nota_entrada_detalhe_novo_itens_local::sql(QStringLiteral("DELETE FROM KORVEL_MAT.ITEM_ENTRADA_BEM_CIAP WHERE SEQUENCIAL_ITEM_ENTRADA = :SEQUENCIAL_ITEM_ENTRADA"));
        apaga->ParamByName(QStringLiteral("SEQUENCIAL_ITEM_ENTRADA"))->SetValue(item);
        apaga->ExecSQL();
    }
}

// Acts when the last item is gone. Until then the invoice may still owe the differential, and its
// payable titles are left alone.
void TF_Nota_Entrada_Detalhe_Novo::Q_Item_EntradaAfterDelete()
{
    if (!Q_Item_Entrada->IsEmpty())
        return;
    auto p = nota_entrada_detalhe_novo_itens_local::sql(QStringLiteral("select nvl(pm.gerar_titulo_pagar_difal,0)gerar_titulo_pagar_difal from KORVEL_MAT.parametro_materiais pm "
                                "where pm.codigo_empresa = :codigo_empresa"));
    p->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(nota_entrada_detalhe_novo_itens_local::f(MainTable, "CODIGO_EMPRESA")->Value());
    p->Open();
    // A company without a parameter row counts as not generating these titles, so nothing is
    // deleted for it.
    if (p->IsEmpty() || p->FieldByName(QStringLiteral("gerar_titulo_pagar_difal"))->AsInteger() != 1)
        return;
    // The subquery narrows the delete to titles born from the invoice's tax lines of type 1 with a
    // differential and taxation type 4. Other payable titles of the same invoice stay.
    auto apaga = nota_entrada_detalhe_novo_itens_local::sql(QStringLiteral(
        "delete from KORVEL_FIN.titulo_pagar where sequencial_nota_entrada = :sequencial_nota_entrada and sequencial_tributacao_entrada in "
        "(select t.sequencial_tributacao_entrada from KORVEL_MAT.tributacao_entrada t where t.sequencial_nota_entrada = "
        ":sequencial_nota_entrada and t.codigo_tipo_tributacao = 4 and t.diferencial_aliquota is not null and t.codigo_tipo_imposto = 1)"));
    apaga->ParamByName(QStringLiteral("sequencial_nota_entrada"))->SetValue(nota_entrada_detalhe_novo_itens_local::f(MainTable, "SEQUENCIAL_NOTA_ENTRADA")->Value());
    apaga->ExecSQL();
}

// What the grid shows ticked, read from its rows without moving the item query.
int TF_Nota_Entrada_Detalhe_Novo::ContaItensSelecionados()
{
    // A view without the tick column counts as nothing selected, and the delete button then ends
    // with its message.
    TcxGridColumn* sel = view_ItensEntrada->GetColumnByFieldName(QStringLiteral("SELECIONADO"));
    if (!sel)
        return 0;
    TcxGridDataController* dados = view_ItensEntrada->DataController();
    int n = 0;
    for (int r = 0; r < dados->RecordCount(); ++r)
        if (sel->IsChecked(dados->Values(r, sel->Index())))
            ++n;
    return n;
}

void TF_Nota_Entrada_Detalhe_Novo::MarcaDesmarcaItens(int valor)
{
    TQuery* q = Q_Item_Entrada;
    // The loop walks the dataset itself, so the position is kept here and put back on both ways
    // out.
    const int rec = q->RecNo();
    try {
        for (q->First(); !q->Eof(); q->Next()) {
            q->Edit();
            nota_entrada_detalhe_novo_itens_local::f(q, "SELECIONADO")->SetValue(Variant(valor));
            // The flag goes up after Edit, because the BeforeEdit event has just put it down. It
            // matters for a row that already has the value: ticking a ticked row changes nothing,
            // so the before-post test on SELECIONADO would not catch it and the full checks would
            // run.
            vSelecao = true;
            q->Post();
        }
    } catch (...) {
        // A failure also restores the position and drops the flag before it is passed on; a flag
        // left raised would let the next post skip its checks.
        if (rec > 0)
            q->SetRecNo(rec);
        vSelecao = false;
        throw;
    }
    // On an empty list there is no position to return to.
    if (rec > 0)
        q->SetRecNo(rec);
    vSelecao = false;
}

void TF_Nota_Entrada_Detalhe_Novo::b_exclui_itemClick(QObject*)
{
    TQuery* q = Q_Item_Entrada;
    // The button's state is tested with the rest because the pop-up arrives here through Click().
    if (!q->Active() || q->IsEmpty() || !b_exclui_item->Enabled())
        return;
    const int selecionados = ContaItensSelecionados();
    // An invoice imported from XML is deleted whole or not at all: with 5 items, ticking 4 is
    // refused, and so is ticking none. This test stands before the next one, so it is the message
    // such an invoice gets.
    if (nota_entrada_detalhe_novo_itens_local::f(MainTable, "IMPORTADA")->AsInteger() == 1 && selecionados != q->RecordCount()) {
        MessageDlg(QStringLiteral("Atenção! \r\nSelecione Todos os itens para realizar a exclusão.\r\nNão é permitido excluir itens "
                                  "individuais quando a Nota Fiscal for importada por XML"),
                   mtWarning, {mbOK});
        Abort();
    }
    if (selecionados == 0) {
        MessageDlg(QStringLiteral("Não há ítens selecionados!"), mtInformation, {mbOK});
        return;
    }
    if (MessageDlg(QStringLiteral("Deseja excluir todos os registros selecionados?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    q->First();
    while (!q->Eof()) {
        // Next is called just for rows that stay. After a delete the dataset already stands on the
        // following row, and another step would jump over it.
        if (nota_entrada_detalhe_novo_itens_local::f(q, "SELECIONADO")->AsInteger() != 1) {
            q->Next();
            continue;
        }
        // Each item is applied and committed by itself, so the items deleted before a failure stay
        // deleted.
        try {
            q->Delete();
            q->ApplyUpdates();
            q->CommitUpdates();
            // The transaction was opened by the before-delete event and may already have ended
            // with the apply, hence the test before committing.
            if (db && db->InTransaction())
                db->Commit();
        } catch (...) {
            // The cached delete is undone so that the row returns to the list, and the rollback
            // brings back the dependent rows removed with it. The exception then ends the loop.
            q->CancelUpdates();
            if (db && db->InTransaction())
                db->Rollback();
            throw;
        }
    }
}

bool TF_Nota_Entrada_Detalhe_Novo::validar_emissao_compra()
{
    auto q = nota_entrada_detalhe_novo_itens_local::sql(QStringLiteral("select c.validar_emissao_ordem_compra from KORVEL_MAT.categoria_nota_entrada c where "
                                "c.sequencial_categoria_entrada = :sequencial_categoria"));
    q->ParamByName(QStringLiteral("sequencial_categoria"))->SetValue(nota_entrada_detalhe_novo_itens_local::f(MainTable, "SEQUENCIAL_CATEGORIA_ENTRADA")->Value());
    q->Open();
    // A category that is not found, or whose flag is empty, counts as not requiring the check.
    return !q->IsEmpty() && q->FieldByName(QStringLiteral("validar_emissao_ordem_compra"))->AsInteger() == 1;
}

// The cost distribution of an item against the amount it must add up to. Both are compared as
// amounts in cents; the message shows them formatted.
bool TF_Nota_Entrada_Detalhe_Novo::Verifica_RateioItem()
{
    TQuery* q = Q_Item_Entrada;
    // Formats an amount with points for thousands and a comma for cents: 1234567.5 becomes
    // "1234567.50" and then 1.234.567,50.
    auto formata = [](double v) {
        QString t = QString::number(v, 'f', 2);
        const qsizetype ponto = t.indexOf(QLatin1Char('.'));
        QString inteiro = t.left(ponto), grupos;
        // The sign is taken off before grouping, as it would otherwise count as a digit: -100 has
        // four characters and would come out as -.100,00.
        const bool negativo = inteiro.startsWith(QLatin1Char('-'));
        if (negativo)
            inteiro.remove(0, 1);
        // Groups of three are cut from the right while more than three digits remain, so 100 gets
        // no point and 1000 becomes 1.000.
        while (inteiro.size() > 3) {
            grupos = QStringLiteral(".") + inteiro.right(3) + grupos;
            inteiro.chop(3);
        }
        return (negativo ? QStringLiteral("-") : QString()) + inteiro + grupos + QStringLiteral(",") + t.mid(ponto + 1);
    };
    // Comparing whole cents hides the rounding of doubles: 10.10 + 20.20 may differ from 30.30 in
    // the last bits, yet both give 3030.
    auto centavos = [](double v) { return qint64(std::nearbyint(v * 100.0)); };
    auto rateio = nota_entrada_detalhe_novo_itens_local::sql(QStringLiteral("SELECT /*PRG #1754*/ NVL(SUM(VALOR),0) TOTAL, SUM(nvl(QUANTIDADE_OS_MANUTENCAO,0)) "
                                     "QUANTIDADE_OS_MANUTENCAO, COUNT(*) LINHAS FROM KORVEL_MAT.OBJETO_CUSTO_ITEM_ENTRADA WHERE "
                                     "SEQUENCIAL_NOTA_ENTRADA = :sequencial_nota_entrada and codigo_material = :codigo_material and "
                                     "codigo_almoxarifado = :codigo_almoxarifado"));
    // The distribution the item editor has open, else the current item's. An editor left from an
    // item seen before is not open: its rows are another item's, maybe another invoice's.
    TF_Nota_Entrada_Detalhe_Item_Novo* ed = F_Nota_Entrada_Detalhe_Item_Novo;
    TDataSet* origem = q;
    if (ed && ed->isVisible() && ed->Q_Objeto_Custo_Empenho && ed->Q_Objeto_Custo_Empenho->Active())
        origem = ed->Q_Objeto_Custo_Empenho;
    // All three keys come from the same source, either the open distribution or the item; mixing
    // the two could add up the rows of another item.
    for (const char* c : {"SEQUENCIAL_NOTA_ENTRADA", "CODIGO_MATERIAL", "CODIGO_ALMOXARIFADO"})
        rateio->ParamByName(QString::fromLatin1(c))->SetValue(nota_entrada_detalhe_novo_itens_local::f(origem, c)->Value());
    rateio->Open();
    const double distribuido = rateio->FieldByName(QStringLiteral("TOTAL"))->AsFloat();
    // 1.
    if (nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_MERCADORIA") == 0) {
        // Rows are counted in the database when the current item is the source; with the editor's
        // distribution open, its own dataset tells whether there are any.
        const bool linhas = origem == q ? rateio->FieldByName(QStringLiteral("LINHAS"))->AsInteger() > 0 : !origem->IsEmpty();
        if (linhas)
            MessageDlg(QStringLiteral("O total do rateio custo ( %1 ) não confere com o \nvalor da nota ( 0,00 ) !").arg(formata(distribuido)),
                       mtWarning, {mbOK});
        // An item without a merchandise value passes in either case. Distribution rows left on it
        // bring a warning and do not stop the post.
        return true;
    }
    // 2.
    double esperado = nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_TOTAL");
    // The expected amount starts from the item's total. With a total of 1000, a share of 50 in the
    // invoice's discount, 30 of freight and 10 of expenses it comes to 990. The discount counts
    // when the invoice has one and has products or services to spread it over.
    if (nota_entrada_detalhe_novo_itens_local::num(MainTable, "DESCONTOS") > 0 && nota_entrada_detalhe_novo_itens_local::num(MainTable, "TOTAL_PRODUTOS") + nota_entrada_detalhe_novo_itens_local::num(MainTable, "VALOR_SERVICO") > 0)
        esperado -= nota_entrada_detalhe_novo_itens_local::num(q, "DESCONTO_NOTA");
    esperado += nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_FRETE") + nota_entrada_detalhe_novo_itens_local::num(q, "DESPESAS_ACESSORIAS");
    // Withheld ST is added when the item has no ordinary ST value: 15 withheld turns the 990 above
    // into 1005.
    if (nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_ICMS_ST") <= 0)
        esperado += nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_ICMS_ST_RETIDO");
    const bool semTotal = nota_entrada_detalhe_novo_itens_local::num(q, "VALOR_TOTAL") == 0;
    // 4. An item without a total has no expected amount to agree with.
    if (semTotal || centavos(esperado) != centavos(distribuido)) {
        // The message leaves the expected amount blank for an item without a total, as there is
        // none to show.
        MessageDlg(QStringLiteral("O total do rateio custo ( %1 ) não confere com o \nvalor da nota ( %2 ) !")
                       .arg(formata(distribuido), semTotal ? QString() : formata(esperado)),
                   mtWarning, {mbOK});
        // A difference in amounts warns and still returns true. The service-order quantity is not
        // compared in that case.
        return true;
    }
    // 5.
    const double qtdeOs = rateio->FieldByName(QStringLiteral("QUANTIDADE_OS_MANUTENCAO"))->AsFloat();
    // The quantities need not agree when the invoice does not demand a service order for direct
    // application, or when its situation is F.
    if (nota_entrada_detalhe_novo_itens_local::num(q, "QUANTIDADE_CONVERSAO") == qtdeOs || nota_entrada_detalhe_novo_itens_local::num(MainTable, "EXIGE_OS_MNT_APLICACAO_DIRETA") != 1
        || nota_entrada_detalhe_novo_itens_local::f(MainTable, "SITUACAO")->AsString() == QLatin1String("F"))
        return true;
    MessageDlg(QStringLiteral("A quantidade ( %1 ) da ordem de serviço na distribuição não confere com a \nquantidade do item ( %2 ) ! "
                              "Por Favor verifique!")
                   .arg(QString::number(qtdeOs), QString::number(nota_entrada_detalhe_novo_itens_local::num(q, "QUANTIDADE_CONVERSAO"))),
               mtError, {mbOK});
    // This is the single result that makes the post stop, in step 10 of Q_Item_EntradaBeforePost.
    return false;
}

} // namespace korvel::invoices

namespace korvel::invoices {

detalhe::ConsultasMantidas& TF_Nota_Entrada_Detalhe_Novo::consultasItem()
{
    // Made on first use and then kept by the form, so the checks of an item and the start and end
    // of a refresh all work on the same object.
    if (!consultasItem_)
        consultasItem_ = std::make_unique<detalhe::ConsultasMantidas>();
    return *consultasItem_;
}

// The form owns the query returned, and a call that reads the category again destroys the former
// one. A caller must not use its pointer after another call: Q_Item_EntradaBeforePost is done with
// its own before step 14, where BeforePostItemEntrada asks for the category anew.
TQuery* TF_Nota_Entrada_Detalhe_Novo::CategoriaDaNota()
{
    const Variant categoria = nota_entrada_detalhe_novo_itens_local::f(MainTable, "SEQUENCIAL_CATEGORIA_ENTRADA")->Value();
    // The kept query is reused during a cost refresh and for the same category. At other times
    // each call reads the table, so a changed setting is seen at once.
    if (RefrescoCustoItens() != 0 && categoriaNota_ && categoriaNota_->Active() && categoriaNotaLida_ == categoria)
        return categoriaNota_.get();
    categoriaNota_ = nota_entrada_detalhe_novo_itens_local::sql(QStringLiteral("select /*PRG #1754*/ * from KORVEL_MAT.categoria_nota_entrada where sequencial_categoria_entrada = "
                                        ":sequencial_categoria_entrada"));
    categoriaNota_->ParamByName(QStringLiteral("sequencial_categoria_entrada"))->SetValue(categoria);
    categoriaNota_->Open();
    // The key is noted after the open has succeeded, so a failed read is not taken for a valid one
    // later.
    categoriaNotaLida_ = categoria;
    return categoriaNota_.get();
}

// Recomputes the unit cost of all items by posting each one again, provided that the codes of the
// first item call for it. Either all items are stored or none is; the tax lines and the header's
// totals follow in one go.
void TF_Nota_Entrada_Detalhe_Novo::atualizaDadosCustoMedioUnitario()
{
    // Starts from the items as stored, with the cursor on the first, whose codes are examined
    // next.
    reabreItens();
    TQuery* q = Q_Item_Entrada;
    if (q->IsEmpty())
        return;
    // The first item's codes tell whether a tax can be credited, and so take part in the cost.
    auto tipo = [](const QString& texto, const char* parametro, const Variant& codigo) {
        auto c = nota_entrada_detalhe_novo_itens_local::sql(texto);
        c->ParamByName(QString::fromLatin1(parametro))->SetValue(codigo);
        c->Open();
        return c;
    };
    // The three taxes are asked in turn, and the first that calls for a refresh spares the
    // remaining queries.
    bool atualiza = false;
    {
        auto ipi = tipo(QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_IPI WHERE CODIGO_SITUACAO_IPI = "
                                       ":CODIGO_SITUACAO_IPI"),
                        "CODIGO_SITUACAO_IPI", nota_entrada_detalhe_novo_itens_local::f(q, "SITUACAO_TRIBUTARIA_IPI")->Value());
        // An IPI code that is not found calls for the refresh as well, so a doubtful case is
        // recomputed and not passed over.
        atualiza = ipi->IsEmpty() || nota_entrada_detalhe_novo_itens_local::num(ipi.get(), "CODIGO_TIPO_TRIBUTACAO") == 1;
    }
    if (!atualiza) {
        auto icms = tipo(QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO, SUBSTITUICAO_TRIBUTARIA, CODIGO_TIPO_REDUCAO FROM "
                                        "KORVEL_FIS.SITUACAO_TRIBUTARIA WHERE CODIGO_SITUACAO_TRIBUTARIA = :CODIGO_SITUACAO_TRIBUTARIA"),
                         "CODIGO_SITUACAO_TRIBUTARIA", nota_entrada_detalhe_novo_itens_local::f(q, "CODIGO_SITUACAO_TRIBUTARIA")->Value());
        // For ICMS either taxation type 1 or substitution is enough, and an unknown code also
        // counts.
        atualiza = icms->IsEmpty() || nota_entrada_detalhe_novo_itens_local::num(icms.get(), "CODIGO_TIPO_TRIBUTACAO") == 1 || nota_entrada_detalhe_novo_itens_local::num(icms.get(), "SUBSTITUICAO_TRIBUTARIA") == 1;
    }
    if (!atualiza) {
        auto pis = tipo(QStringLiteral("SELECT CODIGO_TIPO_TRIBUTACAO, TRIBUTADO_ALIQUOTA_ZERO FROM KORVEL_FIS.SITUACAO_TRIBUTARIA_PIS_COFINS "
                                       "WHERE CODIGO_SITUACAO_PIS_COFINS = :CODIGO_SITUACAO_PIS_COFINS"),
                        "CODIGO_SITUACAO_PIS_COFINS", nota_entrada_detalhe_novo_itens_local::f(q, "SITUACAO_TRIBUTARIA_PIS")->Value());
        // A PIS code of type 1 counts unless it is marked as taxed at rate zero.
        atualiza = pis->IsEmpty() || (nota_entrada_detalhe_novo_itens_local::num(pis.get(), "CODIGO_TIPO_TRIBUTACAO") == 1 && nota_entrada_detalhe_novo_itens_local::num(pis.get(), "TRIBUTADO_ALIQUOTA_ZERO") != 1);
    }
    // The other items are not examined: if the first one's codes call for nothing, the costs stay
    // as they are.
    if (!atualiza)
        return;
    TF_Nota_Entrada_Detalhe_Item_Novo* ed = F_Nota_Entrada_Detalhe_Item_Novo;
    if (!ed)
        nota_entrada_detalhe_novo_itens_local::semEditorDeItem();
    // The items were read just above and nothing has changed them since.
    solicita_boletim_ocorrencia = 0;
    // Each item is recomputed on the editor and stored through the posting checks.
    ed->MainTable = q;
    // The posting checks read the header through MainTable, so it is pointed at the list's invoice
    // query when that exists. It is not set back here.
    if (F_Nota_Entrada_Novo && F_Nota_Entrada_Novo->Q_Nota_Entrada)
        MainTable = F_Nota_Entrada_Novo->Q_Nota_Entrada;
    // The walk changes unit costs only: the header's item totals and the tax lines are brought
    // in step once after it rather than after every item, and the document's total stays as
    // it was imported.
    // The grid follows the walk only once it is over.
    atualizandoCustoItens_ = true;
    // Each walk gets its own number, so a value kept under an earlier number can be told from one
    // read during this walk.
    ++geracaoCustoItens_;
    // The kept category is dropped so that the first item reads it afresh; the following items
    // then share that reading.
    categoriaNota_.reset();
    consultasItem().iniciaRefresco();
    q->DisableControls();
    // Puts the flag down, ends the kept queries and gives the grid back its updates on any way
    // out, an exception included. It holds references, so it has to be destroyed before the things
    // it refers to, as it is here at the end of the method.
    struct Atualizando {
        bool& flag;
        TQuery* itens;
        detalhe::ConsultasMantidas& consultas;
        ~Atualizando()
        {
            flag = false;
            consultas.terminaRefresco();
            itens->EnableControls();
        }
    } atualizando{atualizandoCustoItens_, q, consultasItem()};
    // Each item's post recomputes its unit cost among its checks, from the invoice as it stands.
    // All of the items or none: an item refused puts back the ones refreshed before it.
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    // A transaction opened here is also ended here. If the caller already has one, a savepoint is
    // set instead, so that undoing the walk does not undo the caller's work.
    const bool propria = db && !db->InTransaction();
    if (propria)
        db->StartTransaction();
    else if (db)
        nota_entrada_detalhe_novo_itens_local::sql(QStringLiteral("SAVEPOINT KRV_CUSTO_ITENS"))->ExecSQL();
    try {
        // Nothing is typed between Edit and Post: the post is made for its events, which recompute
        // the cost and apply the row. Edit also puts vSelecao down, so the checks are not skipped.
        for (q->First(); !q->Eof(); q->Next()) {
            q->Edit();
            q->Post();
        }
    } catch (...) {
        // A refused post leaves its row in edit. It is cancelled before the database is rolled
        // back and the list is read again.
        if (q->State() == dsEdit || q->State() == dsInsert)
            q->Cancel();
        if (propria) {
            if (db->InTransaction())
                db->Rollback();
        } else if (db) {
            nota_entrada_detalhe_novo_itens_local::sql(QStringLiteral("ROLLBACK TO SAVEPOINT KRV_CUSTO_ITENS"))->ExecSQL();
        }
        // The rows posted before the failure still show their new costs on the screen, so the list
        // is read again after the rollback. The exception then goes on to the caller.
        reabreItens();
        throw;
    }
    // The transaction may already have been ended by an item's apply, so it is tested before the
    // commit.
    if (propria && db->InTransaction())
        db->Commit();
    // The flag is lowered here and not left to the guard, because the steps below must run as
    // outside a refresh. The guard ends the refresh a second time on leaving, so terminaRefresco
    // has to bear being called twice.
    atualizandoCustoItens_ = false;
    consultasItem().terminaRefresco();
    if (!DBEdit8->Enabled())
        ed->configurarCampoDesconto(QStringLiteral("S"), 0, 0);
    // The tax lines are generated before the totals, so the header is worked out with the new
    // lines in place.
    GeraTributacaoAutomatica(nota_entrada_detalhe_novo_itens_local::f(MainTable, "SEQUENCIAL_NOTA_ENTRADA")->Value());
    AtualizaValorNota();
}

} // namespace korvel::invoices
