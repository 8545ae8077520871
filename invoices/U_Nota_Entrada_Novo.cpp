/*
 * Runs the list screen of incoming invoices, with its search line, company, period and status
 * filters, coloured grid and the buttons that hand a row to the detail form. The constructor
 * builds queries and controls and wires events, FormCreate checks that the screen is switched on,
 * keeps the design SQL and creates the detail form, and FormShow loads captions, colours and first
 * parameters. After that a search, a tab change or a new company ends in btnLocalizaClick, which
 * reloads the active tab. The cursor of Q_Empresa is the selected company that the other methods
 * read, with 0 meaning all permitted companies. The flag vAtivaCadNotaEntrada, set in FormCreate,
 * decides whether FormShow and FormDestroy do their work.
 */
#include "invoices/U_Nota_Entrada_Novo.h"
#include "invoices/U_Nota_Entrada_Novo_Comum.h"
#include "invoices/aberturas_importacao.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/bases/translation.h"
#include "framework/forms/screen_helpers.h"
#include "framework/text/U_Digitos_Verificadores.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <QFontMetrics>
#include <QHash>
#include <QMetaObject>
#include <QRegularExpression>
#include <cmath>
#include <memory>
#include <set>

namespace korvel::invoices {

using namespace korvel::ui;
using korvel::framework::TF_EntryGrid2;

bool vImportacaoMultiCTe = false;
bool vImportacaoComInconsistencia = false;
// The destructor sets this back to null when it still points at the form being destroyed, so it
// does not outlive that form.
TF_Nota_Entrada_Novo* F_Nota_Entrada_Novo = nullptr;

namespace {
namespace nota_entrada_novo_local {

// The form's texts, in one place.
namespace txt {
const QString Caption = QStringLiteral("Notas Entrada");
const QString TelaDesativada = QStringLiteral(
    "É necessário configurar o sistema para ativar a utilização da tela! Ative o parâmetro \"Ativa Nota de Entrada "
    "Unificada\" nas Configurações do Sistema!\" ");
const QString EmpresaNaoSelecionada = QStringLiteral("Empresa não foi selecionada.");
const QString Informacao = QStringLiteral("Informação");
} // namespace txt

// The captions the language dispatcher translates; the other languages keep the Portuguese text
// until their translations are entered.
const std::vector<framework::TranslationEntry>& tabelaTraducao()
{
    // Each entry pairs a component name with its texts, the Portuguese one first. The names must
    // equal the object names given in the constructor and its helpers, such as lblEmpresa. The
    // table is built once and returned by reference, so the constructor and FormCreate work from
    // the same entries.
    static const std::vector<framework::TranslationEntry> t = {
        {QStringLiteral("tsNotasEntrada"), {QStringLiteral("Notas de Entrada"), QString(), QString()}},
        {QStringLiteral("tsImportacaoXML"), {QStringLiteral("Importação XML"), QString(), QString()}},
        {QStringLiteral("tsMultiCTe"), {QStringLiteral("Multi CTe"), QString(), QString()}},
        {QStringLiteral("btnLocaliza"), {QStringLiteral("&Localiza"), QString(), QString()}},
        {QStringLiteral("lblPesquisa"), {QStringLiteral("Pesquisar por"), QString(), QString()}},
        {QStringLiteral("lblEmpresa"), {QStringLiteral("Empresa"), QString(), QString()}},
        {QStringLiteral("lblPeriodo"), {QStringLiteral("Período de entrada"), QString(), QString()}},
    };
    return t;
}

// Colour constants by their platform names; numbers are blue-green-red, as the platform stores them.
QColor corPorNome(const QString& nome)
{
    // Keys are in lower case because the lookup lowers the name first. The values here are
    // red-green-blue, unlike the numeric form handled further down: clred is 0xFF0000 in this
    // table, while as a number the same red is $0000FF.
    static const QHash<QString, QRgb> cores = {
        {QStringLiteral("clblack"), 0x000000},   {QStringLiteral("clmaroon"), 0x800000}, {QStringLiteral("clgreen"), 0x008000},
        {QStringLiteral("clolive"), 0x808000},   {QStringLiteral("clnavy"), 0x000080},   {QStringLiteral("clpurple"), 0x800080},
        {QStringLiteral("clteal"), 0x008080},    {QStringLiteral("clgray"), 0x808080},   {QStringLiteral("clgrey"), 0x808080},
        {QStringLiteral("clsilver"), 0xC0C0C0},  {QStringLiteral("clred"), 0xFF0000},    {QStringLiteral("cllime"), 0x00FF00},
        {QStringLiteral("clyellow"), 0xFFFF00},  {QStringLiteral("clblue"), 0x0000FF},   {QStringLiteral("clfuchsia"), 0xFF00FF},
        {QStringLiteral("claqua"), 0x00FFFF},    {QStringLiteral("clwhite"), 0xFFFFFF},  {QStringLiteral("clmoneygreen"), 0xC0DCC0},
        {QStringLiteral("clskyblue"), 0xA6CAF0}, {QStringLiteral("clcream"), 0xFFFBF0},  {QStringLiteral("clmedgray"), 0xA4A0A0},
    };
    // Spaces around the name are dropped before both the lookup and the numeric reading.
    const QString n = nome.trimmed();
    const auto it = cores.constFind(n.toLower());
    if (it != cores.constEnd())
        return QColor(*it);
    bool ok = false;
    // A leading $ marks hexadecimal, anything else is read as decimal, so "$0000FF" and "255" give
    // the same number.
    const qint64 bgr = n.startsWith(QLatin1Char('$')) ? n.mid(1).toLongLong(&ok, 16) : n.toLongLong(&ok, 10);
    // The lowest byte is red, the middle one green and the highest blue. $00FF8000 is 0xFF8000,
    // which gives red 0x00, green 0x80 and blue 0xFF. Negative numbers and those above 0xFFFFFF
    // are not plain colours and fall through to black.
    if (ok && bgr >= 0 && bgr <= 0xFFFFFF)
        return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    // A name that is no colour leaves the text black.
    return QColor(Qt::black);
}








// The invoice list's statement: every invoice column, its partner, company, category, document
// and lookup descriptions, the status text and the manifestation state of its key.
QStringList sqlNotaEntrada()
{
    // Company 0 lists the companies the user may see, otherwise just the one given. The partner
    // comes from the supplier when it has a CGC, else from the client. Manifest history is joined
    // on its highest id per access key, so older events do not multiply rows. An invoice whose
    // divergence was written off also counts as closed, whatever its SITUACAO. The DATA and CHAVE
    // comment markers are working parts of the text: Q_Nota_EntradaBeforeOpen switches the
    // sections by those names, so they must stay as written.
    return {
        QStringLiteral("SELECT /*PRG# 1753*/ N.SEQUENCIAL_NOTA_ENTRADA, N.CODIGO_EMPRESA, N.NOTA_ENTRADA, N.SERIE, N.ESPECIE, N.SENHA,"),
        QStringLiteral("       N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE, N.DATA_EMISSAO, N.DATA_ENTRADA, N.DESPESAS_ACESSORIAS, N.DESCONTOS,"),
        QStringLiteral("       N.TOTAL_PRODUTOS, N.VALOR_SERVICO, N.VALOR_IPI, N.FRETE, N.SUBSTITUICAO_ICMS, N.VALOR_TOTAL, N.NOTA_SAIDA,"),
        QStringLiteral("       N.ORIGEM, N.CONFERIDA, N.OBSERVACOES, N.SITUACAO, N.SITUACAO SITUACAO_NOTA, N.SITUACAO_ANTERIOR,"),
        QStringLiteral("       N.SEQUENCIAL_CATEGORIA_ENTRADA, N.CODIGO_OBJETO_CUSTO, N.CODIGO_EMPENHO, N.DOCUMENTO, N.NUMERO_COMPLEMENTO,"),
        QStringLiteral("       N.CODIGO_INDICE, N.ID_PROPRIEDADE_RURAL, N.UF_DESTINO, N.NOTA_COMPLEMENTO, N.SERIE_COMPLEMENTO,"),
        QStringLiteral("       N.CODIGO_FUNCIONARIO, N.SEQUENCIAL_TRANSPORTADORA, N.CHAVE_ACESSO_NFE, N.ID_BOLETIM_OCORRENCIA_DEV,"),
        QStringLiteral("       N.PLACA_VEICULO, N.UF_PLACA, N.TIPO_FRETE, N.ID_RECEPCAO_PRODUTO, N.ID_MODALIDADE_TRANSPORTE,"),
        QStringLiteral("       N.ID_CONTA_CORRENTE_AGENTE, N.PESO_BRUTO, N.PESO_LIQUIDO, N.ID_ORDEM_COMPRA_ANIMAL, N.VALOR_IMPOSTO_IMPORTACAO,"),
        QStringLiteral("       N.ID_MODELO_DOCUMENTO_EFD, N.ESPECIE_VOLUMES, N.QUANTIDADE_VOLUMES, N.ID_CONTROLE_TIMBRADO, N.FORMA_PAGAMENTO,"),
        QStringLiteral("       N.IMPORTADA, N.TIPO_DOCUMENTOS_RELACIONADOS, N.RATEIO_MANUAL, N.ID_CONTRATO, N.SEQUENCIAL_TITULO_PAGAR,"),
        QStringLiteral("       N.VENCIMENTO_PARCELA, N.CODIGO_TIPO_LIGACAO, N.CODIGO_GRUPO_TENSAO, N.ID_CONTA_CORRENTE_ENTIDADE, N.VOUCHER,"),
        QStringLiteral("       N.VOUCHER_UTILIZADO, N.ORIGEM_FRETE, N.DESTINO_FRETE, N.REGRA_FINANCEIRA_DEVOLUCAO,"),
        QStringLiteral("       N.INFORMACOES_ADICIONAIS_FISCO, N.VALOR_RESSARCIMENTO, N.USUARIO_BAIXA_DIVERGENCIA, N.DATA_BAIXA_DIVERGENCIA,"),
        QStringLiteral("       N.JUSTIFICATIVA_BAIXA_DIVERGEN, N.ID_NOTA_FISCAL, N.IMPORTACAO_TOLVEX_API, N.SEQUENCIAL_CARTA_FRETE,"),
        QStringLiteral("       DECODE(F.CGC, NULL, CL.CODIGO_CLIENTE, F.CODIGO_FORNECEDOR) CODIGO_CLIENTE_FORNECEDOR,"),
        QStringLiteral("       DECODE(F.CGC, NULL, CL.RAZAO_SOCIAL, F.RAZAO_SOCIAL) NOME_CLIENTE_FORNECEDOR,"),
        QStringLiteral("       F.RAZAO_SOCIAL RAZAO_SOCIAL_FORNECEDOR, F.CGC CGC_FORNECEDOR, F.CGC_MATRIZ, F.UF UF_FORNECEDOR,"),
        QStringLiteral("       CL.RAZAO_SOCIAL RAZAO_SOCIAL_CLIENTE, CL.CGC CGC_CLIENTE,"),
        QStringLiteral("       NVL(PR.UF, DECODE(F.CGC, NULL, CL.UF, F.UF)) UF_CLIENTE_FORNECEDOR,"),
        QStringLiteral("       NVL(EF.TIPO_ENTIDADE, EC.TIPO_ENTIDADE) TIPO_ENTIDADE, CL.ID_ENTIDADE,"),
        QStringLiteral("       CASE WHEN C.DEVOLUCAO = 1 THEN"),
        QStringLiteral("              CASE WHEN NVL(EC.SIMPLES_NACIONAL, 0) = 1 THEN 2 WHEN NVL(CL.CONSUMIDOR_FINAL, 0) = 1 THEN 1 ELSE 0 END"),
        QStringLiteral("            ELSE CASE WHEN NVL(EF.SIMPLES_NACIONAL, 0) = 1 THEN 2 ELSE 0 END END ENQUADRAMENTO,"),
        QStringLiteral("       F.NATUREZA_ESTABELECIMENTO, NVL(F.FORMA_CALCULO_DIFAL, 'U') FORMA_CALCULO_DIFAL,"),
        QStringLiteral("       F.LIMINAR_EXCLUIR_ICMS_BASE_PIS, F.ORGAO_PUBLICO, F.SUFRAMA, F.DATA_VALIDADE_SUFRAMA,"),
        QStringLiteral("       E.RAZAO_SOCIAL RAZAO_SOCIAL_EMPRESA, E.UF UF_EMPRESA, P.CODIGO_PAIS,"),
        QStringLiteral("       NVL(E.DEDUZ_ICMS_PIS, 0) DEDUZ_ICMS_PIS, NVL(E.DEDUZ_ICMS_COFINS, 0) DEDUZ_ICMS_COFINS,"),
        QStringLiteral("       NVL(E.DEDUZ_FECP_BASE_PIS, 0) DEDUZ_FECP_BASE_PIS, NVL(E.DEDUZ_FECP_BASE_COFINS, 0) DEDUZ_FECP_BASE_COFINS,"),
        QStringLiteral("       SUBSTR(C.DESCRICAO, 1, 40) NOME_CATEGORIA, C.OBRIGATORIO_TITULO_PAGAR, C.EH_FRETE,"),
        QStringLiteral("       C.IMPRIME_NOTA_DEVOLUCAO IMPRIME_NOTA, C.REGISTRO_88_GRF, C.CREDITO_CIAP, C.LIVRO_FISCAL, C.CONTABILIZAR,"),
        QStringLiteral("       C.IMPORTACAO, C.EXIGE_ORDEM_COMPRA_ANIMAIS, C.EXIGE_OS_MNT_APLICACAO_DIRETA, C.CATEGORIA_NOTA_COMPLEMENTO,"),
        QStringLiteral("       C.REALIZAR_APONTAMENTO_RET_REM, C.DEVOLUCAO,"),
        QStringLiteral("       NVL(MD.CODIGO_MODELO_DOCUMENTO, MC.CODIGO_MODELO_DOCUMENTO) CODIGO_MODELO_DOCUMENTO,"),
        QStringLiteral("       NVL(MD.DESCRICAO, MC.DESCRICAO) DESCRICAO_MODELO_DOCUMENTO,"),
        QStringLiteral("       SUBSTR(CASE WHEN NF.ID_NOTA_FISCAL IS NOT NULL AND NF.EMITENTE = 0"),
        QStringLiteral("                   THEN KORVEL_NFE.DESCRICAO_SITUACAO(NF.SITUACAO, 'NF')"),
        QStringLiteral("                   ELSE KORVEL_NFE.DESCRICAO_SITUACAO(N.SITUACAO, 'NE') END, 1, 255) DESC_SITUACAO,"),
        QStringLiteral("       CASE WHEN NF.ID_NOTA_FISCAL IS NOT NULL"),
        QStringLiteral("            THEN KORVEL_NFE.DESCRICAO_FORMA_EMISSAO(NVL(NF.FORMA_EMISSAO, 1)) END DESC_FORMA_EMISSAO,"),
        QStringLiteral("       CASE WHEN NF.ID_NOTA_FISCAL IS NOT NULL"),
        QStringLiteral("            THEN NF.USUARIO_CRIACAO || ' ' || TO_CHAR(NF.DATA_CRIACAO, 'DD/MM/YYYY HH24:MI') END CRIACAO,"),
        QStringLiteral("       FU.NOME, EMP.DESCRICAO DESCRICAO_EMPENHO, OC.DESCRICAO DESCRICAO_OBJETO_CUSTO, I.DESCRICAO DESCRICAO_INDICE,"),
        QStringLiteral("       PR.DESCRICAO DESC_PROPRIEDADE_RURAL, T.RAZAO_SOCIAL, MT.CODIGO_MODALIDADE_TRANSPORTE,"),
        QStringLiteral("       MT.DESCRICAO DESCRICAO_MODALIDADE_TRANSP, NVL(MT.UTILIZA_PLACA, 1) UTILIZA_PLACA,"),
        QStringLiteral("       CT.NUMERO_TIMBRADO, CT.DATA_VALIDADE, TP.NUMERO_TITULO, TP.VALOR_TITULO,"),
        QStringLiteral("       UPPER(TRIM(CO.DESCRICAO)) DESCRICAO_CONTRATO, TL.DESCRICAO DESC_TIPO_LIGACAO, GT.DESCRICAO DESC_GRUPO_TENSAO,"),
        QStringLiteral("       CO1.NOME CID_ORIG_DESC, CO2.NOME CID_DEST_DESC,"),
        QStringLiteral("       CASE WHEN BO.ID_BOLETIM_OCORRENCIA_DEV IS NOT NULL"),
        QStringLiteral("            THEN 'Pedido: ' || BO.NUMERO_PEDIDO || ' - ' || DECODE(BO.OPERACAO, 'I', 'Integral', 'Parcial') END DESC_BOLETIM,"),
        QStringLiteral("       CASE WHEN N.DATA_BAIXA_DIVERGENCIA IS NOT NULL THEN 'FECHADA'"),
        QStringLiteral("            ELSE DECODE(N.SITUACAO, 'A', 'ABERTA', 'D', 'DIVERGÊNCIAS', 'V', 'ADVERTÊNCIAS', 'F', 'FECHADA',"),
        QStringLiteral("                        'C', 'CANCELADA', 'R', 'DENEGADA', 'O', 'AG. ANÁLISE', 'L', 'ANALISADO', 'FECHADA') END DESCRICAO_SITUACAO,"),
        QStringLiteral("       (SELECT COUNT(*) FROM KORVEL_MAT.ENTRADA_TRANSFERENCIA ET"),
        QStringLiteral("         WHERE ET.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA) TRANSFERENCIA,"),
        QStringLiteral("       DECODE(N.IMPORTADA, 1, 'Sim', 'Não') IMPORTADA_D,"),
        QStringLiteral("       CASE WHEN EXISTS (SELECT 1 FROM KORVEL_VEN.ITEM_MULTICTE IM WHERE IM.CTE_CHAVE_ACESSO = N.CHAVE_ACESSO_NFE)"),
        QStringLiteral("            THEN 'Sim' ELSE 'Não' END MULTICTE,"),
        QStringLiteral("       CASE WHEN HM.EVENTO IN ('CO', '1') THEN 'Sim/Confirmado' END MDE,"),
        QStringLiteral("       DECODE(HM.EVENTO, '1', 'Confirmação da Operação', 'CO', 'Confirmação da Operação',"),
        QStringLiteral("                         '2', 'Ciência da Operação', 'CC', 'Ciência da Operação',"),
        QStringLiteral("                         '3', 'Desconhecimento', 'DO', 'Desconhecimento',"),
        QStringLiteral("                         '4', 'Operação não Realizada', 'OR', 'Operação não Realizada',"),
        QStringLiteral("                         'X', 'Desacordo', 'CX', 'Cancelamento Desacordo') ULTIMO_EVENTO,"),
        QStringLiteral("       MR.SITUACAO, MR.ESPECIE, MR.ARQUIVO_XML_INVALIDO,"),
        QStringLiteral("       :CHAVE WP_CHAVE, :DATA_INICIAL WP_DATA_INICIAL, :DATA_FINAL WP_DATA_FINAL,"),
        QStringLiteral("       :ELIMINAR_FILTRO_DATA ELIMINAR_FILTRO_DATA"),
        QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA N"),
        QStringLiteral("  JOIN KORVEL_FIS.EMPRESA E ON E.CODIGO_EMPRESA = N.CODIGO_EMPRESA"),
        QStringLiteral("  JOIN KORVEL_FIS.PAIS P ON P.ID_PAIS = E.ID_PAIS"),
        QStringLiteral("  JOIN KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C ON C.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"),
        QStringLiteral("  JOIN KORVEL_FIN.INDICE I ON I.CODIGO_INDICE = N.CODIGO_INDICE"),
        QStringLiteral("  LEFT JOIN KORVEL_MAT.FORNECEDOR F ON F.CODIGO_FORNECEDOR = N.CODIGO_FORNECEDOR"),
        QStringLiteral("  LEFT JOIN KORVEL_VEN.ENTIDADE EF ON EF.ID_ENTIDADE = F.ID_ENTIDADE"),
        QStringLiteral("  LEFT JOIN KORVEL_FIN.CLIENTE CL ON CL.CODIGO_CLIENTE = N.CODIGO_CLIENTE"),
        QStringLiteral("  LEFT JOIN KORVEL_VEN.ENTIDADE EC ON EC.ID_ENTIDADE = CL.ID_ENTIDADE"),
        QStringLiteral("  LEFT JOIN KORVEL_PEC.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = N.ID_PROPRIEDADE_RURAL"),
        QStringLiteral("  LEFT JOIN KORVEL_FIS.MODELO_DOCUMENTO_EFD MD ON MD.ID_MODELO_DOCUMENTO_EFD = N.ID_MODELO_DOCUMENTO_EFD"),
        QStringLiteral("  LEFT JOIN KORVEL_FIS.MODELO_DOCUMENTO_EFD MC ON MC.ID_MODELO_DOCUMENTO_EFD = C.ID_MODELO_DOCUMENTO_EFD"),
        QStringLiteral("  LEFT JOIN KORVEL_NFE.NOTA_FISCAL NF ON NF.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL"),
        QStringLiteral("  LEFT JOIN KORVEL_RH.FUNCIONARIO FU ON FU.CODIGO_FUNCIONARIO = N.CODIGO_FUNCIONARIO"),
        QStringLiteral("  LEFT JOIN KORVEL_GER.EMPENHO EMP ON EMP.CODIGO_EMPENHO = N.CODIGO_EMPENHO"),
        QStringLiteral("  LEFT JOIN KORVEL_GER.OBJETO_CUSTO OC ON OC.CODIGO_OBJETO_CUSTO = N.CODIGO_OBJETO_CUSTO"),
        QStringLiteral("  LEFT JOIN KORVEL_VEN.TRANSPORTADORA T ON T.SEQUENCIAL_TRANSPORTADORA = N.SEQUENCIAL_TRANSPORTADORA"),
        QStringLiteral("  LEFT JOIN KORVEL_MAT.MODALIDADE_TRANSPORTE MT ON MT.ID_MODALIDADE_TRANSPORTE = N.ID_MODALIDADE_TRANSPORTE"),
        QStringLiteral("  LEFT JOIN KORVEL_FIS.CONTROLE_TIMBRADO CT ON CT.ID_CONTROLE_TIMBRADO = N.ID_CONTROLE_TIMBRADO"),
        QStringLiteral("  LEFT JOIN KORVEL_FIN.TITULO_PAGAR TP ON TP.SEQUENCIAL_TITULO_PAGAR = N.SEQUENCIAL_TITULO_PAGAR"),
        QStringLiteral("  LEFT JOIN KORVEL_FIN.CONTRATO CO ON CO.ID_CONTRATO = N.ID_CONTRATO"),
        QStringLiteral("  LEFT JOIN KORVEL_MAT.TIPO_LIGACAO TL ON TL.CODIGO_TIPO_LIGACAO = N.CODIGO_TIPO_LIGACAO"),
        QStringLiteral("  LEFT JOIN KORVEL_MAT.GRUPO_TENSAO GT ON GT.CODIGO_GRUPO_TENSAO = N.CODIGO_GRUPO_TENSAO"),
        QStringLiteral("  LEFT JOIN KORVEL_FIN.CIDADE CO1 ON CO1.CODIGO_CIDADE = N.ORIGEM_FRETE"),
        QStringLiteral("  LEFT JOIN KORVEL_FIN.CIDADE CO2 ON CO2.CODIGO_CIDADE = N.DESTINO_FRETE"),
        QStringLiteral("  LEFT JOIN KORVEL_VEN.BOLETIM_OCORRENCIA_DEV BO ON BO.ID_BOLETIM_OCORRENCIA_DEV = N.ID_BOLETIM_OCORRENCIA_DEV"),
        QStringLiteral("  LEFT JOIN KORVEL_NFE.HISTORICO_MANIFESTO HM ON HM.ID_HISTORICO_MANIFESTO ="),
        QStringLiteral("            (SELECT MAX(H2.ID_HISTORICO_MANIFESTO) FROM KORVEL_NFE.HISTORICO_MANIFESTO H2"),
        QStringLiteral("              WHERE H2.CHAVE_ACESSO = N.CHAVE_ACESSO_NFE)"),
        QStringLiteral("  LEFT JOIN KORVEL_FIS.MDE_CONSULTARETORNO MR ON MR.CHAVE_ACESSO = N.CHAVE_ACESSO_NFE"),
        QStringLiteral(" WHERE N.SEQUENCIAL_NOTA_ENTRADA > 0"),
        QStringLiteral("   AND (N.CODIGO_EMPRESA = :CODIGO_EMPRESA"),
        QStringLiteral("        OR (:CODIGO_EMPRESA = 0"),
        QStringLiteral("            AND N.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM TABLE(KORVEL.EMPRESAS_PERMITIDAS()) EP)))"),
        QStringLiteral("   AND N.ORIGEM IN ('M', 'D', 'R', 'A')"),
        QStringLiteral("   AND NOT EXISTS (SELECT 1 FROM KORVEL_VEN.DEVOLUCAO_CLIENTE DC"),
        QStringLiteral("                    WHERE DC.SEQUENCIAL_NOTA_ENTRADA = N.SEQUENCIAL_NOTA_ENTRADA)"),
        QStringLiteral("   AND (   (N.SITUACAO = 'A' AND :ABERTA = 'S')"),
        QStringLiteral("        OR (N.SITUACAO = 'D' AND :DIVERGENTE = 'S')"),
        QStringLiteral("        OR (N.SITUACAO = 'V' AND :ADVERTENCIA = 'S')"),
        QStringLiteral("        OR ((N.SITUACAO = 'F' OR N.DATA_BAIXA_DIVERGENCIA IS NOT NULL) AND :FECHADA = 'S')"),
        QStringLiteral("        OR (N.SITUACAO = 'C' AND :CANCELADA = 'S')"),
        QStringLiteral("        OR (N.SITUACAO = 'R' AND :DENEGADA = 'S')"),
        QStringLiteral("        OR (N.SITUACAO = 'O' AND :AG_ANALISE = 'S')"),
        QStringLiteral("        OR (N.SITUACAO = 'L' AND :ANALISADO = 'S'))"),
        QStringLiteral("   AND (NVL(C.UTILIZA_PERMISSAO_USUARIO, 0) = 0"),
        QStringLiteral("        OR EXISTS (SELECT 1 FROM KORVEL_MAT.CATEGORIA_ENTRADA_USUARIO CU"),
        QStringLiteral("                    WHERE CU.SEQUENCIAL_CATEGORIA_ENTRADA = N.SEQUENCIAL_CATEGORIA_ENTRADA"),
        QStringLiteral("                      AND UPPER(CU.USUARIO) = USER))"),
        QStringLiteral("   AND (:SEQUENCIAL_NOTA_ENTRADA IS NULL OR N.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA)"),
        QStringLiteral("/*FILTRO*/"),
        QStringLiteral("/*CHAVE(R) AND N.SEQUENCIAL_NOTA_ENTRADA = ::CHAVE CHAVE(R)*/"),
        QStringLiteral("/*DATA(I)*/ AND (:ELIMINAR_FILTRO_DATA = 1 OR N.DATA_ENTRADA BETWEEN :DATA_INICIAL AND :DATA_FINAL) /*DATA(F)*/"),
        QStringLiteral(" ORDER BY N.DATA_ENTRADA DESC, N.SEQUENCIAL_NOTA_ENTRADA DESC"),
    };
}

// What the update object writes: the insert carries the carrier too, so a new invoice keeps it.
QStringList sqlInsert()
{
    // The parameters carry the names of the list statement's columns, from which the update object
    // fills them, so a column renamed there must be renamed here. A supplier or client code of 0
    // is stored as null, so an invoice with only one of the two partners does not point to a
    // partner numbered 0. Empty amounts such as freight and discounts become 0 and an empty
    // CONFERIDA becomes 'N', while VALOR_TOTAL goes in as it stands.
    return {
        QStringLiteral("INSERT /*PRG #1753*/ INTO KORVEL_MAT.NOTA_ENTRADA"),
        QStringLiteral("  (SEQUENCIAL_NOTA_ENTRADA, NOTA_ENTRADA, SERIE, ESPECIE, SENHA, VOUCHER, VOUCHER_UTILIZADO,"),
        QStringLiteral("   CODIGO_EMPRESA, CODIGO_FORNECEDOR, CODIGO_CLIENTE, DATA_EMISSAO, DATA_ENTRADA, DESPESAS_ACESSORIAS,"),
        QStringLiteral("   DESCONTOS, TOTAL_PRODUTOS, VALOR_SERVICO, VALOR_IPI, FRETE, SUBSTITUICAO_ICMS, VALOR_TOTAL, NOTA_SAIDA,"),
        QStringLiteral("   ORIGEM, CONFERIDA, OBSERVACOES, SITUACAO, SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_OBJETO_CUSTO,"),
        QStringLiteral("   CODIGO_EMPENHO, DOCUMENTO, NUMERO_COMPLEMENTO, CODIGO_INDICE, ID_PROPRIEDADE_RURAL, UF_DESTINO,"),
        QStringLiteral("   NOTA_COMPLEMENTO, SERIE_COMPLEMENTO, CODIGO_FUNCIONARIO, SEQUENCIAL_TRANSPORTADORA, CHAVE_ACESSO_NFE,"),
        QStringLiteral("   ID_BOLETIM_OCORRENCIA_DEV, PLACA_VEICULO, UF_PLACA, TIPO_FRETE, ID_RECEPCAO_PRODUTO,"),
        QStringLiteral("   ID_MODALIDADE_TRANSPORTE, ID_CONTA_CORRENTE_AGENTE, PESO_BRUTO, PESO_LIQUIDO, ID_ORDEM_COMPRA_ANIMAL,"),
        QStringLiteral("   VALOR_IMPOSTO_IMPORTACAO, ID_MODELO_DOCUMENTO_EFD, ESPECIE_VOLUMES, QUANTIDADE_VOLUMES,"),
        QStringLiteral("   ID_CONTROLE_TIMBRADO, FORMA_PAGAMENTO, IMPORTADA, TIPO_DOCUMENTOS_RELACIONADOS, RATEIO_MANUAL,"),
        QStringLiteral("   ID_CONTRATO, SEQUENCIAL_TITULO_PAGAR, VENCIMENTO_PARCELA, CODIGO_TIPO_LIGACAO, CODIGO_GRUPO_TENSAO,"),
        QStringLiteral("   ID_CONTA_CORRENTE_ENTIDADE, ORIGEM_FRETE, DESTINO_FRETE, REGRA_FINANCEIRA_DEVOLUCAO,"),
        QStringLiteral("   INFORMACOES_ADICIONAIS_FISCO, VALOR_RESSARCIMENTO)"),
        QStringLiteral("VALUES"),
        QStringLiteral("  (:SEQUENCIAL_NOTA_ENTRADA, :NOTA_ENTRADA, :SERIE, :ESPECIE, NVL(:SENHA, 0), :VOUCHER, :VOUCHER_UTILIZADO,"),
        QStringLiteral("   :CODIGO_EMPRESA, DECODE(:CODIGO_FORNECEDOR, 0, NULL, :CODIGO_FORNECEDOR),"),
        QStringLiteral("   DECODE(:CODIGO_CLIENTE, 0, NULL, :CODIGO_CLIENTE), :DATA_EMISSAO, :DATA_ENTRADA,"),
        QStringLiteral("   NVL(:DESPESAS_ACESSORIAS, 0), NVL(:DESCONTOS, 0), NVL(:TOTAL_PRODUTOS, 0), NVL(:VALOR_SERVICO, 0),"),
        QStringLiteral("   NVL(:VALOR_IPI, 0), NVL(:FRETE, 0), NVL(:SUBSTITUICAO_ICMS, 0), :VALOR_TOTAL, :NOTA_SAIDA,"),
        QStringLiteral("   :ORIGEM, NVL(:CONFERIDA, 'N'), :OBSERVACOES, :SITUACAO, :SEQUENCIAL_CATEGORIA_ENTRADA, :CODIGO_OBJETO_CUSTO,"),
        QStringLiteral("   :CODIGO_EMPENHO, :DOCUMENTO, :NUMERO_COMPLEMENTO, :CODIGO_INDICE, :ID_PROPRIEDADE_RURAL, :UF_DESTINO,"),
        QStringLiteral("   :NOTA_COMPLEMENTO, :SERIE_COMPLEMENTO, :CODIGO_FUNCIONARIO, :SEQUENCIAL_TRANSPORTADORA, :CHAVE_ACESSO_NFE,"),
        QStringLiteral("   :ID_BOLETIM_OCORRENCIA_DEV, :PLACA_VEICULO, :UF_PLACA, :TIPO_FRETE, :ID_RECEPCAO_PRODUTO,"),
        QStringLiteral("   :ID_MODALIDADE_TRANSPORTE, :ID_CONTA_CORRENTE_AGENTE, :PESO_BRUTO, :PESO_LIQUIDO, :ID_ORDEM_COMPRA_ANIMAL,"),
        QStringLiteral("   :VALOR_IMPOSTO_IMPORTACAO, :ID_MODELO_DOCUMENTO_EFD, :ESPECIE_VOLUMES, :QUANTIDADE_VOLUMES,"),
        QStringLiteral("   :ID_CONTROLE_TIMBRADO, :FORMA_PAGAMENTO, :IMPORTADA, :TIPO_DOCUMENTOS_RELACIONADOS, :RATEIO_MANUAL,"),
        QStringLiteral("   :ID_CONTRATO, :SEQUENCIAL_TITULO_PAGAR, :VENCIMENTO_PARCELA, :CODIGO_TIPO_LIGACAO, :CODIGO_GRUPO_TENSAO,"),
        QStringLiteral("   :ID_CONTA_CORRENTE_ENTIDADE, :ORIGEM_FRETE, :DESTINO_FRETE, :REGRA_FINANCEIRA_DEVOLUCAO,"),
        QStringLiteral("   :INFORMACOES_ADICIONAIS_FISCO, :VALOR_RESSARCIMENTO)"),
    };
}

QStringList sqlModify()
{
    // The access key is replaced only when the category does not print the note and the stored row
    // was not imported; in other cases the stored key stays, even if the row on screen carries
    // another. IMPORTADA inside that test is the value in the table before this update, not the
    // new one. The write-off user, date and justification appear here and not in the insert, since
    // they belong to an invoice that already exists. The row is found by the key as it was read,
    // through the OLD_ parameter.
    return {
        QStringLiteral("UPDATE /*PRG #1753*/ KORVEL_MAT.NOTA_ENTRADA SET"),
        QStringLiteral("  NOTA_ENTRADA = :NOTA_ENTRADA, SERIE = :SERIE, ESPECIE = :ESPECIE,"),
        QStringLiteral("  CODIGO_EMPRESA = :CODIGO_EMPRESA, CODIGO_FORNECEDOR = :CODIGO_FORNECEDOR,"),
        QStringLiteral("  CODIGO_CLIENTE = DECODE(:CODIGO_CLIENTE, 0, NULL, :CODIGO_CLIENTE),"),
        QStringLiteral("  DATA_EMISSAO = :DATA_EMISSAO, DATA_ENTRADA = :DATA_ENTRADA,"),
        QStringLiteral("  DESPESAS_ACESSORIAS = NVL(:DESPESAS_ACESSORIAS, 0), DESCONTOS = NVL(:DESCONTOS, 0),"),
        QStringLiteral("  TOTAL_PRODUTOS = NVL(:TOTAL_PRODUTOS, 0), VALOR_SERVICO = NVL(:VALOR_SERVICO, 0),"),
        QStringLiteral("  VALOR_IPI = NVL(:VALOR_IPI, 0), FRETE = NVL(:FRETE, 0), SUBSTITUICAO_ICMS = NVL(:SUBSTITUICAO_ICMS, 0),"),
        QStringLiteral("  VALOR_TOTAL = NVL(:VALOR_TOTAL, 0), NOTA_SAIDA = :NOTA_SAIDA, ORIGEM = :ORIGEM,"),
        QStringLiteral("  CONFERIDA = NVL(:CONFERIDA, 'N'), OBSERVACOES = :OBSERVACOES, SITUACAO = :SITUACAO,"),
        QStringLiteral("  SEQUENCIAL_CATEGORIA_ENTRADA = :SEQUENCIAL_CATEGORIA_ENTRADA, CODIGO_OBJETO_CUSTO = :CODIGO_OBJETO_CUSTO,"),
        QStringLiteral("  CODIGO_EMPENHO = :CODIGO_EMPENHO, DOCUMENTO = :DOCUMENTO, NUMERO_COMPLEMENTO = :NUMERO_COMPLEMENTO,"),
        QStringLiteral("  CODIGO_INDICE = :CODIGO_INDICE, ID_PROPRIEDADE_RURAL = :ID_PROPRIEDADE_RURAL, UF_DESTINO = :UF_DESTINO,"),
        QStringLiteral("  NOTA_COMPLEMENTO = :NOTA_COMPLEMENTO, SERIE_COMPLEMENTO = :SERIE_COMPLEMENTO,"),
        QStringLiteral("  CODIGO_FUNCIONARIO = :CODIGO_FUNCIONARIO, SEQUENCIAL_TRANSPORTADORA = :SEQUENCIAL_TRANSPORTADORA,"),
        QStringLiteral("  CHAVE_ACESSO_NFE = CASE WHEN :IMPRIME_NOTA = 0 AND NVL(IMPORTADA, 0) <> 1"),
        QStringLiteral("                          THEN :CHAVE_ACESSO_NFE ELSE CHAVE_ACESSO_NFE END,"),
        QStringLiteral("  ID_BOLETIM_OCORRENCIA_DEV = :ID_BOLETIM_OCORRENCIA_DEV, PLACA_VEICULO = :PLACA_VEICULO, UF_PLACA = :UF_PLACA,"),
        QStringLiteral("  TIPO_FRETE = :TIPO_FRETE, ID_RECEPCAO_PRODUTO = :ID_RECEPCAO_PRODUTO,"),
        QStringLiteral("  ID_MODALIDADE_TRANSPORTE = :ID_MODALIDADE_TRANSPORTE, ID_CONTA_CORRENTE_AGENTE = :ID_CONTA_CORRENTE_AGENTE,"),
        QStringLiteral("  PESO_BRUTO = :PESO_BRUTO, PESO_LIQUIDO = :PESO_LIQUIDO, ID_ORDEM_COMPRA_ANIMAL = :ID_ORDEM_COMPRA_ANIMAL,"),
        QStringLiteral("  VALOR_IMPOSTO_IMPORTACAO = :VALOR_IMPOSTO_IMPORTACAO, ID_MODELO_DOCUMENTO_EFD = :ID_MODELO_DOCUMENTO_EFD,"),
        QStringLiteral("  ESPECIE_VOLUMES = :ESPECIE_VOLUMES, QUANTIDADE_VOLUMES = :QUANTIDADE_VOLUMES,"),
        QStringLiteral("  ID_CONTROLE_TIMBRADO = :ID_CONTROLE_TIMBRADO, FORMA_PAGAMENTO = :FORMA_PAGAMENTO, IMPORTADA = :IMPORTADA,"),
        QStringLiteral("  TIPO_DOCUMENTOS_RELACIONADOS = :TIPO_DOCUMENTOS_RELACIONADOS, RATEIO_MANUAL = :RATEIO_MANUAL,"),
        QStringLiteral("  ID_CONTRATO = :ID_CONTRATO, SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR,"),
        QStringLiteral("  VENCIMENTO_PARCELA = :VENCIMENTO_PARCELA, CODIGO_TIPO_LIGACAO = :CODIGO_TIPO_LIGACAO,"),
        QStringLiteral("  CODIGO_GRUPO_TENSAO = :CODIGO_GRUPO_TENSAO, ID_CONTA_CORRENTE_ENTIDADE = :ID_CONTA_CORRENTE_ENTIDADE,"),
        QStringLiteral("  ORIGEM_FRETE = :ORIGEM_FRETE, DESTINO_FRETE = :DESTINO_FRETE,"),
        QStringLiteral("  REGRA_FINANCEIRA_DEVOLUCAO = :REGRA_FINANCEIRA_DEVOLUCAO,"),
        QStringLiteral("  INFORMACOES_ADICIONAIS_FISCO = :INFORMACOES_ADICIONAIS_FISCO,"),
        QStringLiteral("  VALOR_RESSARCIMENTO = NVL(:VALOR_RESSARCIMENTO, 0),"),
        QStringLiteral("  USUARIO_BAIXA_DIVERGENCIA = :USUARIO_BAIXA_DIVERGENCIA, DATA_BAIXA_DIVERGENCIA = :DATA_BAIXA_DIVERGENCIA,"),
        QStringLiteral("  JUSTIFICATIVA_BAIXA_DIVERGEN = :JUSTIFICATIVA_BAIXA_DIVERGEN"),
        QStringLiteral(" WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"),
    };
}





} // namespace nota_entrada_novo_local
} // namespace

namespace lista {

// The whole part of a date is its day and the fraction its time, so 46000.61 becomes 46000, the
// same day at midnight.
TDateTime semHora(TDateTime d) { return std::floor(d); }

// Builds an unopened query with no owner: the returned pointer alone keeps it alive, and it goes
// away when the caller's variable leaves scope. Callers set the parameters and then call Open or
// ExecSQL themselves.
std::unique_ptr<TQuery> consulta(const QStringList& linhas)
{
    auto q = std::make_unique<TQuery>(nullptr);
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const QString& l : linhas)
        q->SQL().Add(l);
    return q;
}

TField* campo(TDataSet* ds, const char* nome) { return ds->FieldByName(QString::fromLatin1(nome)); }

// Enables or disables one control of the detail form. A null control is skipped, so callers need
// not test each one. With pintar the background follows the state, window colour when on and menu
// colour when off, so that a locked field looks locked; buttons and date fields are passed without
// it and keep their own look.
void habilitaDetalhe(TControl* c, bool on, bool pintar)
{
    if (!c)
        return;
    c->SetEnabled(on);
    if (pintar)
        c->SetColor(on ? clWindow() : clMenu());
}

} // namespace lista


// ---------------------------------------------------------------------------------------------

// The invoices of the list with their writes, and the lookups the list reads.
void TF_Nota_Entrada_Novo::criaConsultasLista()
{
    // The form owns this query and the other components made here, so they are released together
    // with it. The statement is added line by line; FormCreate later keeps a copy of the whole
    // text as the base of every reload.
    Q_Nota_Entrada = new TQuery(this);
    Q_Nota_Entrada->setObjectName(QStringLiteral("Q_Nota_Entrada"));
    Q_Nota_Entrada->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const QString& l : nota_entrada_novo_local::sqlNotaEntrada())
        Q_Nota_Entrada->SQL().Add(l);
    // Edits are held in the dataset and written through Upd_Nota_Entrada. The list joins many
    // tables, so its own statement could not say which table to write to; the update object's
    // three statements name NOTA_ENTRADA only.
    Q_Nota_Entrada->SetCachedUpdates(true);
    Q_Nota_Entrada->SetRequestLive(true);
    // Years of invoices: the grid's first rows at once, the others as it scrolls.
    Q_Nota_Entrada->SetFetchRows(100);
    Upd_Nota_Entrada = new TUpdateSQL(this);
    Upd_Nota_Entrada->setObjectName(QStringLiteral("Upd_Nota_Entrada"));
    for (const QString& l : nota_entrada_novo_local::sqlInsert())
        Upd_Nota_Entrada->InsertSQL().Add(l);
    for (const QString& l : nota_entrada_novo_local::sqlModify())
        Upd_Nota_Entrada->ModifySQL().Add(l);
    // Like the update, this finds the row by the key it was read with, so the delete hits the
    // stored invoice even if the key field was touched in the dataset.
    Upd_Nota_Entrada->DeleteSQL().Add(QStringLiteral("DELETE /*PRG #1753*/ FROM KORVEL_MAT.NOTA_ENTRADA"));
    Upd_Nota_Entrada->DeleteSQL().Add(QStringLiteral(" WHERE SEQUENCIAL_NOTA_ENTRADA = :OLD_SEQUENCIAL_NOTA_ENTRADA"));
    // Set after the three statements are filled, so the query is handed a complete update object.
    Q_Nota_Entrada->SetUpdateObject(Upd_Nota_Entrada);
    DS_Nota_Entrada = new TDataSource(this);
    DS_Nota_Entrada->setObjectName(QStringLiteral("DS_Nota_Entrada"));
    DS_Nota_Entrada->SetDataSet(Q_Nota_Entrada);

    Q_Empresa = new TQuery(this);
    Q_Empresa->setObjectName(QStringLiteral("Q_Empresa"));
    Q_Empresa->SetDatabaseName(QStringLiteral("Data_Base"));
    // The caption puts the code in front, padded to two digits: company 3 reads "(03) " followed
    // by its name. Only companies the user has permission for are offered.
    Q_Empresa->SQL().Add(QStringLiteral("SELECT E.CODIGO_EMPRESA, '(' || LPAD(E.CODIGO_EMPRESA, 2, '0') || ') ' || E.RAZAO_SOCIAL NOME, E.CGC"));
    Q_Empresa->SQL().Add(QStringLiteral("  FROM KORVEL_FIS.EMPRESA E"));
    Q_Empresa->SQL().Add(QStringLiteral(" WHERE KORVEL.PERMISSAO_EMPRESA(E.CODIGO_EMPRESA) = 1"));
    Q_Empresa->SQL().Add(QStringLiteral("UNION ALL"));
    // The extra row with code 0 stands for all companies. The list statement tests for that 0, and
    // recarregaParametros and B_NovoClick treat it as no particular company chosen.
    Q_Empresa->SQL().Add(QStringLiteral("SELECT 0 CODIGO_EMPRESA, '<Todas>' NOME, NULL CGC FROM DUAL"));
    Q_Empresa->SQL().Add(QStringLiteral(" ORDER BY 2"));
    DSEmpresa = new TDataSource(this);
    DSEmpresa->setObjectName(QStringLiteral("DSEmpresa"));
    DSEmpresa->SetDataSet(Q_Empresa);

    Q_NotaEntradaParametro = new TQuery(this);
    Q_NotaEntradaParametro->setObjectName(QStringLiteral("Q_NotaEntradaParametro"));
    Q_NotaEntradaParametro->SetDatabaseName(QStringLiteral("Data_Base"));
    // Parameters of one company, reloaded by recarregaParametros: the number mask is applied after
    // each opening of the list, and the console flag decides whether the two analysis boxes are
    // shown.
    Q_NotaEntradaParametro->SQL().Add(QStringLiteral(
        "SELECT MASCARA_NUMERO_DOCUMENTO, PERMITE_VARIAS_ORDENS_COMPRA, UTILIZA_CONSOLE_DIVERGENCIA"));
    Q_NotaEntradaParametro->SQL().Add(QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA_PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));

    Q_ConfigKorvel = new TQuery(this);
    Q_ConfigKorvel->setObjectName(QStringLiteral("Q_ConfigKorvel"));
    Q_ConfigKorvel->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_ConfigKorvel->SQL().Add(QStringLiteral("SELECT CODIGO_PAIS_EMPRESA, CALCULO_FATURAMENTO FROM KORVEL.CONFIG_KORVEL"));

    qryFluxoEntrada = new TQuery(this);
    qryFluxoEntrada->setObjectName(QStringLiteral("qryFluxoEntrada"));
    qryFluxoEntrada->SetDatabaseName(QStringLiteral("Data_Base"));
    qryFluxoEntrada->SQL().Add(QStringLiteral("SELECT FLUXO_ENTRADA FROM KORVEL_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));

    SP_DESCRICAO_SITUACAO_TELAS = new TStoredProc(this);
    SP_DESCRICAO_SITUACAO_TELAS->setObjectName(QStringLiteral("SP_DESCRICAO_SITUACAO_TELAS"));
    SP_DESCRICAO_SITUACAO_TELAS->SetDatabaseName(QStringLiteral("Data_Base"));
    SP_DESCRICAO_SITUACAO_TELAS->SetStoredProcName(QStringLiteral("KORVEL_NFE.DESCRICAO_SITUACAO_TELAS"));
    // The parameter works both ways: it takes a status letter in and brings the caption back in
    // the same place. FormShow therefore sets it again before each call, as the previous call has
    // overwritten it.
    SP_DESCRICAO_SITUACAO_TELAS->Params().CreateParam(ftString, QStringLiteral("SITUACAO"), ptInputOutput);
    // Brings back the colour as text, either a colour name or a number, which corPorNome turns
    // into a real colour.
    SP_DESCRICAO_SITUACAO_TELAS->Params().CreateParam(ftString, QStringLiteral("COR_LABEL"), ptOutput);

    Q_BuscaNFOrigem = new TQuery(this);
    Q_BuscaNFOrigem->setObjectName(QStringLiteral("Q_BuscaNFOrigem"));
    Q_BuscaNFOrigem->SetDatabaseName(QStringLiteral("Data_Base"));
    // Finds the invoice that another one complements, by company, number and series. The partner
    // is compared with the supplier code when DEVOLUCAO is 0 and with the client code otherwise,
    // so a return is matched against the client. The outer join keeps invoices whose category is
    // not found, which then count as DEVOLUCAO 0.
    Q_BuscaNFOrigem->SQL().Add(QStringLiteral("SELECT N.SEQUENCIAL_NOTA_ENTRADA, N.CODIGO_EMPRESA, N.NOTA_ENTRADA, N.SERIE,"));
    Q_BuscaNFOrigem->SQL().Add(QStringLiteral("       N.NOTA_COMPLEMENTO, N.SERIE_COMPLEMENTO, NVL(C.DEVOLUCAO, 0) DEVOLUCAO,"));
    Q_BuscaNFOrigem->SQL().Add(QStringLiteral("       DECODE(NVL(C.DEVOLUCAO, 0), 0, N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE) COD_CLI_FOR"));
    Q_BuscaNFOrigem->SQL().Add(QStringLiteral("  FROM KORVEL_MAT.NOTA_ENTRADA N, KORVEL_MAT.CATEGORIA_NOTA_ENTRADA C"));
    Q_BuscaNFOrigem->SQL().Add(QStringLiteral(" WHERE C.SEQUENCIAL_CATEGORIA_ENTRADA (+) = N.SEQUENCIAL_CATEGORIA_ENTRADA"));
    Q_BuscaNFOrigem->SQL().Add(QStringLiteral("   AND N.CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    Q_BuscaNFOrigem->SQL().Add(QStringLiteral("   AND N.NOTA_ENTRADA = :NOTA_COMPLEMENTO"));
    Q_BuscaNFOrigem->SQL().Add(QStringLiteral("   AND N.SERIE = :SERIE_COMPLEMENTO"));
    Q_BuscaNFOrigem->SQL().Add(QStringLiteral("   AND DECODE(:DEVOLUCAO, 0, N.CODIGO_FORNECEDOR, N.CODIGO_CLIENTE) = :COD_CLI_FOR"));

    Q_TitulosAbertos = new TQuery(this);
    Q_TitulosAbertos->setObjectName(QStringLiteral("Q_TitulosAbertos"));
    Q_TitulosAbertos->SetDatabaseName(QStringLiteral("Data_Base"));
    // Formats are set after opening, when the fields exist. FindField gives null for a column the
    // statement does not bring, so a result without VALOR_TOTAL_ABERTO opens without an error and
    // is left unformatted.
    Q_TitulosAbertos->AfterOpen = [](TDataSet* ds) {
        if (TField* f = ds->FindField(QStringLiteral("VALOR_TOTAL_ABERTO")))
            f->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    };
    Q_BoletimOcorrenciaDev = new TQuery(this);
    Q_BoletimOcorrenciaDev->setObjectName(QStringLiteral("Q_BoletimOcorrenciaDev"));
    Q_BoletimOcorrenciaDev->SetDatabaseName(QStringLiteral("Data_Base"));
    // The same care as for the open titles: the amount gets two decimals only if the opened
    // statement has that column.
    Q_BoletimOcorrenciaDev->AfterOpen = [](TDataSet* ds) {
        if (TField* f = ds->FindField(QStringLiteral("VALOR_TOTAL_BO")))
            f->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    };
}

void TF_Nota_Entrada_Novo::criaLinhaPesquisa()
{
    // The search line above the tabs.
    pnPesquisa = new TPanel(this);
    pnPesquisa->setObjectName(QStringLiteral("pnPesquisa"));
    pnPesquisa->SetAlign(alTop);
    pnPesquisa->SetHeight(36);
    auto* lblPesquisa = new TLabel(pnPesquisa);
    lblPesquisa->setObjectName(QStringLiteral("lblPesquisa"));
    lblPesquisa->SetCaption(QStringLiteral("Pesquisar por"));
    lblPesquisa->SetBounds(8, 10, 80, 18);
    ComboCampo = new TComboBox(pnPesquisa);
    ComboCampo->setObjectName(QStringLiteral("ComboCampo"));
    ComboCampo->SetStyle(csDropDownList);
    // The order matters, because the choice is used by position: FormShow selects index 0, which
    // is the document number. New search fields belong at the end, or the code that works with the
    // indexes has to change with them.
    ComboCampo->SetItems({QStringLiteral("Documento"), QStringLiteral("Chave de Acesso"), QStringLiteral("Código Emitente"),
                          QStringLiteral("CPF/CNPJ Emitente"), QStringLiteral("Nome Emitente")});
    ComboCampo->SetBounds(92, 6, 150, 24);
    ComboOperador = new TComboBox(pnPesquisa);
    ComboOperador->setObjectName(QStringLiteral("ComboOperador"));
    ComboOperador->SetStyle(csDropDownList);
    ComboOperador->SetItems({QStringLiteral("Contendo"), QStringLiteral("Iniciado"), QStringLiteral("Finalizado"), QStringLiteral("="),
                             QStringLiteral("<"), QStringLiteral("<="), QStringLiteral(">"), QStringLiteral(">="), QStringLiteral("<>")});
    // Counting from 0, index 3 is "=", so a search starts as an exact match and not as "Contendo".
    ComboOperador->SetItemIndex(3);
    ComboOperador->SetBounds(248, 6, 100, 24);
    Word_Search = new TEdit(pnPesquisa);
    Word_Search->setObjectName(QStringLiteral("Word_Search"));
    // Ends at 354 + 280 = 634, just before the emitter label at 640. FormShow puts the width back
    // to 280 when it hides the label and its button.
    Word_Search->SetBounds(354, 6, 280, 24);
    lblEmitente = new TLabel(pnPesquisa);
    lblEmitente->setObjectName(QStringLiteral("lblEmitente"));
    lblEmitente->SetBounds(640, 10, 200, 18);
    btnPesquisaEmitente = new TSpeedButton(pnPesquisa);
    btnPesquisaEmitente->setObjectName(QStringLiteral("btnPesquisaEmitente"));
    btnPesquisaEmitente->SetHint(QStringLiteral("Pesquisar Emitente"));
    btnPesquisaEmitente->SetCaption(QStringLiteral("..."));
    btnPesquisaEmitente->SetBounds(846, 6, 24, 24);
    btnLocaliza = new TSpeedButton(pnPesquisa);
    btnLocaliza->setObjectName(QStringLiteral("btnLocaliza"));
    btnLocaliza->SetCaption(QStringLiteral("&Localiza"));
    btnLocaliza->SetHint(QStringLiteral("Localizar os registros de Notas Fiscais"));
    btnLocaliza->SetBounds(876, 5, 90, 26);
}

// The company, the entry period and the status boxes.
void TF_Nota_Entrada_Novo::criaFiltroNotas()
{
    // Sits on the invoices tab, so tsNotasEntrada must exist before this runs, and DSEmpresa too,
    // which criaConsultasLista creates.
    pnFiltroNotas = new TPanel(tsNotasEntrada);
    pnFiltroNotas->setObjectName(QStringLiteral("pnFiltroNotas"));
    pnFiltroNotas->SetAlign(alTop);
    pnFiltroNotas->SetHeight(52);
    lblEmpresa = new TLabel(pnFiltroNotas);
    lblEmpresa->setObjectName(QStringLiteral("lblEmpresa"));
    lblEmpresa->SetCaption(QStringLiteral("Empresa"));
    lblEmpresa->SetBounds(8, 4, 120, 16);
    Combo_Empresa = new TDBLookupComboBox(pnFiltroNotas);
    Combo_Empresa->setObjectName(QStringLiteral("Combo_Empresa"));
    // The combo shows NOME and keeps CODIGO_EMPRESA as its key. The selected company is read from
    // the cursor of Q_Empresa, which is why posicionaEmpresa moves the cursor and the combo
    // together.
    Combo_Empresa->SetListSource(DSEmpresa);
    Combo_Empresa->SetKeyField(QStringLiteral("CODIGO_EMPRESA"));
    Combo_Empresa->SetListField(QStringLiteral("NOME"));
    Combo_Empresa->SetBounds(8, 22, 200, 24);
    lblPeriodo = new TLabel(pnFiltroNotas);
    lblPeriodo->setObjectName(QStringLiteral("lblPeriodo"));
    lblPeriodo->SetCaption(QStringLiteral("Período de entrada"));
    lblPeriodo->SetBounds(214, 4, 200, 16);
    edtDataInicial = new TcxDateEdit(pnFiltroNotas);
    edtDataInicial->setObjectName(QStringLiteral("edtDataInicial"));
    edtDataInicial->SetBounds(214, 22, 96, 24);
    edtDataFinal = new TcxDateEdit(pnFiltroNotas);
    edtDataFinal->setObjectName(QStringLiteral("edtDataFinal"));
    edtDataFinal->SetBounds(314, 22, 96, 24);
    // Makes one status box on a common line at y = 24. The caption is left out on purpose of this
    // helper: FormShow fills text and colour from the stored procedure, and CorSituacao later
    // reads that colour back for the grid.
    auto caixa = [this](const char* nome, int left, int width, bool marcada) {
        auto* c = new TCheckBox(pnFiltroNotas);
        c->setObjectName(QString::fromLatin1(nome));
        c->SetBounds(left, 24, width, 20);
        c->SetChecked(marcada);
        return c;
    };
    // The boxes checked from the start are the ones whose parameters FormShow sets to "S": open,
    // warning, divergent, awaiting analysis and analysed. Cancelled, denied and closed start clear
    // and go out as "N". If a default changes here, the first load in FormShow must change too, or
    // the boxes will not match the rows shown.
    CkbAbertas = caixa("CkbAbertas", 418, 78, true);
    CkbAdvertencia = caixa("CkbAdvertencia", 498, 108, true);
    CkbDivergentes = caixa("CkbDivergentes", 608, 98, true);
    CkbCanceladas = caixa("CkbCanceladas", 708, 94, false);
    CkbDenegadas = caixa("CkbDenegadas", 804, 92, false);
    // This box and the next one are hidden by FormCreate when the company does not use the
    // divergence console. CkbFechadas then moves from 1079 to 897, the place of this box, so no
    // gap is left in the line.
    ChkAgAnalise = caixa("ChkAgAnalise", 897, 90, true);
    ChkAnalisado = caixa("ChkAnalisado", 988, 90, true);
    CkbFechadas = caixa("CkbFechadas", 1079, 90, false);
}

void TF_Nota_Entrada_Novo::criaGradeNotas()
{
    grd_NotasEntrada = new TcxGrid(tsNotasEntrada);
    grd_NotasEntrada->setObjectName(QStringLiteral("grd_NotasEntrada"));
    grd_NotasEntrada->SetAlign(alClient);
    // The view is owned by the form and handed to the grid at the end, once its columns are
    // complete.
    view_NotasEntrada = new TcxGridDBBandedTableView(this, QStringLiteral("view_NotasEntrada"));
    view_NotasEntrada->CreateBand(QString());
    // The grid is for reading only; changes go through the detail form.
    view_NotasEntrada->SetEditing(false);
    view_NotasEntrada->DataController()->SetDataSource(DS_Nota_Entrada);
    // Identifies a row by its internal key, since the visible number can repeat between suppliers
    // and series.
    view_NotasEntrada->DataController()->SetKeyFieldNames(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"));
    struct Coluna {
        const char* campo;
        const char* titulo;
        int largura;
    };
    // One line per visible column, in display order. The field name also forms the component name,
    // so DATA_ENTRADA gives view_NotasEntradaDATA_ENTRADA, and it must match a column of the list
    // statement. Both date columns start at kLarguraColunaData, the width that ajustaColunasData
    // returns to when no text needs more.
    static const Coluna colunas[] = {
        {"CODIGO_EMPRESA", "Emp.", 38},          {"CODIGO_MODELO_DOCUMENTO", "Mod.", 38}, {"ESPECIE", "Esp.", 40},
        {"SERIE", "Série", 40},                  {"NOTA_ENTRADA", "Documento", 72},       {"DESC_SITUACAO", "Situação", 104},
        {"DESC_FORMA_EMISSAO", "Modo", 56},      {"SEQUENCIAL_CATEGORIA_ENTRADA", "Categoria", 66},
        {"CODIGO_CLIENTE_FORNECEDOR", "Remetente", 74}, {"NOME_CLIENTE_FORNECEDOR", "Razão Social", 250},
        {"DATA_EMISSAO", "Emissão", kLarguraColunaData}, {"DATA_ENTRADA", "Entrada", kLarguraColunaData},         {"VALOR_TOTAL", "Valor Total", 92},
        {"CHAVE_ACESSO_NFE", "Chave de Acesso", 300}, {"IMPORTADA_D", "Importada", 68}, {"CRIACAO", "Criação", 140},
        {"ULTIMO_EVENTO", "MDe", 150},          {"MULTICTE", "Multi Cte", 60},
    };
    int ordem = 0;
    for (const Coluna& c : colunas) {
        const QString campo = QString::fromLatin1(c.campo);
        TcxGridColumn* col = view_NotasEntrada->CreateColumn(QStringLiteral("view_NotasEntrada") + campo);
        // Titles hold accented letters such as the one in "Série", so they are read as UTF-8; the
        // field names are plain ASCII and Latin-1 is enough for them.
        col->SetCaption(QString::fromUtf8(c.titulo));
        col->SetFieldName(campo);
        col->SetWidth(c.largura);
        // All columns go into band 0, the only one created. The 18 visible ones take positions 0
        // to 17 and the hidden ones follow from 18, as the counter is carried on into the next
        // loop.
        col->SetPosition(0, ordem++);
    }
    // Columns that are not shown but can still be read by record. SITUACAO must stay among them:
    // view_NotasEntradaCustomDrawCell takes the row's status from it, and without the column all
    // rows would be drawn in black.
    for (const char* oculto : {"SITUACAO", "SEQUENCIAL_NOTA_ENTRADA", "MDE"}) {
        const QString campo = QString::fromLatin1(oculto);
        TcxGridColumn* col = view_NotasEntrada->CreateColumn(QStringLiteral("view_NotasEntrada") + campo);
        col->SetCaption(campo);
        col->SetFieldName(campo);
        col->SetVisible(false);
        col->SetPosition(0, ordem++);
    }
    grd_NotasEntrada->SetView(view_NotasEntrada);
}

// Builds the screen in dependency order: queries first, as the company combo and the grid attach
// to their data sources, then the tabs, then what sits on them, and the events last. Nothing is
// opened by the code shown here; loading is left to FormCreate and FormShow.
TF_Nota_Entrada_Novo::TF_Nota_Entrada_Novo(QWidget* owner) : TF_EntryGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Novo"));
    SetCaption(nota_entrada_novo_local::txt::Caption);
    // Wide enough for the status boxes' line in the screens' font, within a 1366-pixel screen.
    SetClientSize(1350, 660);

    // Has to come before criaFiltroNotas and criaGradeNotas, which use DSEmpresa and
    // DS_Nota_Entrada.
    criaConsultasLista();

    criaLinhaPesquisa();

    // The three tabs.
    pgPrincipal = new TPageControl(this);
    pgPrincipal->setObjectName(QStringLiteral("pgPrincipal"));
    pgPrincipal->SetAlign(alClient);
    tsNotasEntrada = new TTabSheet(pgPrincipal);
    tsNotasEntrada->setObjectName(QStringLiteral("tsNotasEntrada"));
    tsNotasEntrada->SetCaption(QStringLiteral("Notas de Entrada"));
    tsImportacaoXML = new TTabSheet(pgPrincipal);
    tsImportacaoXML->setObjectName(QStringLiteral("tsImportacaoXML"));
    tsImportacaoXML->SetCaption(QStringLiteral("Importação XML"));
    tsMultiCTe = new TTabSheet(pgPrincipal);
    tsMultiCTe->setObjectName(QStringLiteral("tsMultiCTe"));
    tsMultiCTe->SetCaption(QStringLiteral("Multi CTe"));
    // Shown only once the company's sales parameters switch the integration on.
    tsMultiCTe->SetTabVisible(false);

    criaFiltroNotas();

    criaGradeNotas();
    // Gives the base class the grid view it works with.
    cxGridBandTV = view_NotasEntrada;
    // The listing print is not offered on this screen.
    B_Print->SetVisible(false);

    criaAcoes();
    // The aligned panels are laid out now that they exist: the search line takes the top and the
    // page control the rest. The invoices tab needs its own pass for its filter panel and grid.
    AlignControls();
    tsNotasEntrada->AlignControls();
    // The base class's dialog and list logic works on MainTable, here the invoice query.
    MainTable = Q_Nota_Entrada;
    siLang_F_Nota_Entrada_Novo = framework::CriaTabelaTraducao(this, QStringLiteral("siLang_F_Nota_Entrada_Novo"), nota_entrada_novo_local::tabelaTraducao());

    // The dataset's events are attached before its first opening, since BeforeOpen picks the
    // section of the statement that applies and AfterOpen sets the field formats.
    Q_Nota_Entrada->BeforeOpen = [this](TDataSet* d) { Q_Nota_EntradaBeforeOpen(d); };
    Q_Nota_Entrada->AfterOpen = [this](TDataSet* d) { Q_Nota_EntradaAfterOpen(d); };
    Q_Nota_Entrada->AfterInsert = [this](TDataSet* d) { Q_Nota_EntradaAfterInsert(d); };
    Q_Nota_Entrada->BeforePost = [this](TDataSet* d) { Q_Nota_EntradaBeforePost(d); };
    Q_Nota_Entrada->AfterPost = [this](TDataSet* d) { Q_Nota_EntradaAfterPost(d); };
    Q_Nota_Entrada->BeforeDelete = [this](TDataSet* d) { Q_Nota_EntradaBeforeDelete(d); };
    // Colours are asked for cell by cell. The record and column are passed on, and the style is
    // changed in place through the reference.
    view_NotasEntrada->OnGetContentStyle = [this](TcxGridTableView*, int r, TcxGridColumn* c, TcxCellStyle& s) {
        view_NotasEntradaCustomDrawCell(r, c, s);
    };
    view_NotasEntrada->OnCellDblClick = [this](TcxGridTableView*, int, TcxGridColumn*) { view_NotasEntradaDblClick(this); };
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Altera->OnClick = [this](QObject* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](QObject* s) { B_ExcluiClick(s); };
    btnLocaliza->OnClick = [this](QObject* s) { btnLocalizaClick(s); };
    Combo_Empresa->OnSelect = [this](QObject* s) { Combo_EmpresaCloseUp(s); };
    Word_Search->OnKeyDown = [this](QObject* s, TKey& key, Qt::KeyboardModifiers) { Word_SearchKeyDown(s, key); };
    // Connected after the three sheets are in place, because a tab widget already signals a change
    // when its first page is added, and the handler would then try to reload lists still under
    // construction.
    QObject::connect(pgPrincipal, &QTabWidget::currentChanged, this, [this] { pgPrincipalChange(pgPrincipal); });
    // Runs on each move of the cursor, also before the detail form exists, so the handler tests
    // F_Detalhe first.
    Q_Nota_Entrada->AfterScroll = [this](TDataSet* d) { Q_Nota_EntradaAfterScroll(d); };
    criaAbaImportacaoXml();
    criaAbaMultiCte();
    ligaPesquisa();
    // The form's life cycle goes through these hooks: FormCreate once the object is built,
    // FormShow on display, FormClose to choose how it ends and FormDestroy to undo what the first
    // two set up.
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnDestroy = [this](QObject* s) { FormDestroy(s); };
    OnClose = [this](QObject* s, TCloseAction& a) { FormClose(s, a); };
}

TF_Nota_Entrada_Novo::~TF_Nota_Entrada_Novo()
{
    // Another instance may have taken the global pointer in the meantime; in that case it is left
    // alone.
    if (F_Nota_Entrada_Novo == this)
        F_Nota_Entrada_Novo = nullptr;
}

// Gives a status letter the colour of the filter box for the same status, so the boxes serve as
// the legend of the grid. The colours come from FormShow; before it has run, a box still has its
// default text colour.
QColor TF_Nota_Entrada_Novo::CorSituacao(const QString& situacao) const
{
    // Spaces and case are ignored, so "f " counts as F.
    const QString s = situacao.trimmed().toUpper();
    TCheckBox* caixa = nullptr;
    if (s == QLatin1String("D"))
        caixa = CkbDivergentes;
    else if (s == QLatin1String("A"))
        caixa = CkbAbertas;
    else if (s == QLatin1String("F"))
        caixa = CkbFechadas;
    else if (s == QLatin1String("V"))
        caixa = CkbAdvertencia;
    else if (s == QLatin1String("C"))
        caixa = CkbCanceladas;
    else if (s == QLatin1String("R"))
        caixa = CkbDenegadas;
    else if (s == QLatin1String("O"))
        caixa = ChkAgAnalise;
    else if (s == QLatin1String("L"))
        caixa = ChkAnalisado;
    // An empty or unknown status matches no box and is drawn in black.
    if (!caixa)
        return QColor(Qt::black);
    return caixa->palette().color(QPalette::WindowText);
}

// Closing first makes the list of permitted companies be read again. Reopening also puts the
// cursor back at the first row, so a caller that cares about the selection must follow with
// posicionaEmpresa.
void TF_Nota_Entrada_Novo::abreEmpresas()
{
    Q_Empresa->Close();
    Q_Empresa->Open();
}

// Returns the code of the row where the cursor of Q_Empresa stands. When the query is closed or
// has no rows the answer is 0, the same as for "<Todas>", so callers that need one company must
// check for 0.
Variant TF_Nota_Entrada_Novo::empresaSelecionada() const
{
    if (!Q_Empresa->Active() || Q_Empresa->IsEmpty())
        return Variant(qint64(0));
    return Q_Empresa->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value();
}

// Moves the company cursor and then the combo, in that order. The combo receives the code of the
// row actually reached and not the one asked for, so if the code is not in the list, for example a
// company without permission, the two still agree.
void TF_Nota_Entrada_Novo::posicionaEmpresa(const Variant& codigo)
{
    if (!Q_Empresa->Active())
        Q_Empresa->Open();
    Q_Empresa->Locate(QStringLiteral("CODIGO_EMPRESA"), codigo);
    Combo_Empresa->SetKeyValue(empresaSelecionada());
}

// Reloads the invoice parameters for the selected company. The query has no row for "all
// companies", so with 0 selected it falls back to the session's current company: choosing
// "<Todas>" while working in company 3 loads the parameters of 3.
void TF_Nota_Entrada_Novo::recarregaParametros()
{
    Variant atual;
    qint64 empresa = empresaSelecionada().AsInteger();
    if (empresa <= 0)
        empresa = U_Rotinas_BD::RetornaEmpresaAtual(atual);
    // Closed first, so that the new company code takes effect on opening.
    Q_NotaEntradaParametro->Close();
    Q_NotaEntradaParametro->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsInteger(empresa);
    Q_NotaEntradaParametro->Open();
}

// Called when the user picks another company. It replaces the three values that FormShow had read
// for the session's company.
void TF_Nota_Entrada_Novo::leParametrosNFe(const Variant& empresa)
{
    // Whether the company issues NF-e, in which environment and with which emitter: the print,
    // the cancel and the own-entry numbering act for the company whose invoices are listed, not
    // for the session's (a company without sales parameters issues none).
    auto p = lista::consulta({QStringLiteral("SELECT UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE, TIPO_EMISSOR"),
                       QStringLiteral("  FROM KORVEL_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")});
    p->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(empresa);
    p->Open();
    // Without a parameter row all three values become 0. They are written in each case, so nothing
    // from the company chosen before remains.
    utiliza_nfe = p->IsEmpty() ? 0 : int(p->FieldByName(QStringLiteral("UTILIZA_NFE"))->AsInteger());
    tipo_ambiente = p->IsEmpty() ? 0 : int(p->FieldByName(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE"))->AsInteger());
    tipo_emissor = p->IsEmpty() ? 0 : int(p->FieldByName(QStringLiteral("TIPO_EMISSOR"))->AsInteger());
}

// Runs once, before the first display. It decides whether the screen may be used, saves the design
// statements, creates the detail form and arranges the status boxes for the company's settings.
void TF_Nota_Entrada_Novo::FormCreate(QObject* Sender)
{
    // The base class goes first, so the translation that follows acts on a prepared form.
    TF_EntryGrid2::FormCreate(Sender);
    framework::AplicaTraducao(this, siLang_F_Nota_Entrada_Novo, nota_entrada_novo_local::tabelaTraducao());
    vAtivaCadNotaEntrada = true;
    Variant ativa;
    U_Rotinas_BD::BuscaConfiguracao(QStringLiteral("ATIVA_NOTA_ENTRADA_UNIFICADA"), ativa);
    // Only an explicit 0 switches the screen off. A setting that was never recorded comes back
    // null and leaves it on.
    if (!ativa.IsNull() && ativa.AsInteger() == 0) {
        vAtivaCadNotaEntrada = false;
        MessageDlg(nota_entrada_novo_local::txt::TelaDesativada, mtError, {mbOK});
        // The close is queued and runs when control is back in the event loop, so the form is not
        // closed in the middle of its own creation. Until then FormShow may still be called, and
        // the flag set above makes it return early.
        QMetaObject::invokeMethod(this, [this] { Close(); }, Qt::QueuedConnection);
    } else {
        // The texts are kept as designed, before a filter or section switch has changed them.
        // recarregaNotas starts from this copy each time; starting from the query's current text
        // would pile up the filters of earlier searches.
        SQLOriginalNotaEntrada = Q_Nota_Entrada->SQL().Text();
        SQLOriginalImportaXML = Q_ImportaXML->SQL().Text();
        SQLOriginalMultiCTE = Q_MultiCTE->SQL().Text();
        MainTable = Q_Nota_Entrada;
        // The detail form shares the list's data source, so it works on the very row selected in
        // the grid. FormDestroy frees it.
        F_Detalhe = CreateForm<TF_Nota_Entrada_Detalhe_Novo>(this, DS_Nota_Entrada);
        F_Nota_Entrada_Detalhe_Novo = F_Detalhe;
        // The XML dialog lives with the list; nothing here shows it.
        abreImportacao(Aberturas().criaDialogoXml, this);
    }
    abreEmpresas();
    // Opened briefly just to learn whether the divergence console is in use. Both queries are
    // closed again below, and FormShow opens the companies afresh.
    recarregaParametros();
    const bool console = Q_NotaEntradaParametro->FieldByName(QStringLiteral("UTILIZA_CONSOLE_DIVERGENCIA"))->AsInteger() == 1;
    ChkAgAnalise->SetVisible(console);
    ChkAnalisado->SetVisible(console);
    // 1079 is the end of the line with the two analysis boxes shown; 897 is where the first of
    // them would stand.
    CkbFechadas->SetLeft(console ? 1079 : 897);
    Q_Empresa->Close();
    Q_NotaEntradaParametro->Close();
}

// Prepares each display: resets filters and dates, loads captions and colours, selects the
// session's company and loads the list. The order matters from the company on, because the list's
// parameters, the flow setting and the data-dependent column widths each build on the step before.
void TF_Nota_Entrada_Novo::FormShow(QObject* Sender)
{
    // The two buttons take turns: with ignored documents on display only undoing is offered,
    // otherwise only ignoring.
    btnIgnorarImportacao->SetVisible(!cbExibiDocumentosImportacaoXmllgnorada->Checked());
    btnDesfazerIgnorarImportacao->SetVisible(cbExibiDocumentosImportacaoXmllgnorada->Checked());
    // On a switched-off screen FormCreate made no detail form and saved no statements, so the rest
    // is left out; the queued close then ends the form.
    if (!vAtivaCadNotaEntrada)
        return;
    vLimpaMemo = true;
    framework::ReorganizaBotoesToolBar(ToolBar1);
    pgPrincipal->SetActivePage(tsNotasEntrada);
    lblEmitente->SetVisible(false);
    btnPesquisaEmitente->SetVisible(false);
    Word_Search->SetWidth(280);

    // The server's date is used, so a wrong clock on the workstation does not shift the period.
    const TDateTime hoje = lista::semHora(U_Rotinas_BD::RetornaDataServidor());
    // The list starts with the last 60 days: opened on 2 March 2026, the period runs from 1
    // January to 2 March.
    edtDataInicial->SetDate(hoje - 60);
    edtDataFinal->SetDate(hoje);
    // The date filters of the other two tabs start with today only.
    for (TcxDateEdit* e : {edtEmissaoInicial, edtEmissaoFinal, edtEmissaoInicialMultiCTe, edtEmissaoFinalMultiCTe})
        e->SetDate(hoje);
    ComboCampo->SetItemIndex(0);

    if (!Q_ConfigKorvel->Active())
        Q_ConfigKorvel->Open();
    vCalculoFaturamento = Q_ConfigKorvel->FieldByName(QStringLiteral("CALCULO_FATURAMENTO"))->AsString();

    // The letters are those sent to the stored procedure and are not in all cases the ones kept in
    // SITUACAO: open invoices are asked for as D here, while their rows hold A, and divergent ones
    // as I. CorSituacao works with the stored letters, so the two lists must not be merged.
    const std::pair<TCheckBox*, const char*> caixas[] = {
        {CkbAbertas, "D"}, {CkbAdvertencia, "V"}, {CkbDivergentes, "I"}, {CkbCanceladas, "C"},
        {CkbDenegadas, "R"}, {CkbFechadas, "F"}, {ChkAgAnalise, "O"}, {ChkAnalisado, "L"},
    };
    for (const auto& [caixa, codigo] : caixas) {
        // Set again for each box, because the call before has replaced the letter with a caption.
        SP_DESCRICAO_SITUACAO_TELAS->ParamByName(QStringLiteral("SITUACAO"))->SetAsString(QString::fromLatin1(codigo));
        SP_DESCRICAO_SITUACAO_TELAS->ExecProc();
        caixa->SetCaption(SP_DESCRICAO_SITUACAO_TELAS->ParamByName(QStringLiteral("SITUACAO"))->AsString());
        // The palette is copied, changed and set back; only the text colour differs. This is the
        // colour CorSituacao reads for the grid rows.
        QPalette p = caixa->palette();
        p.setColor(QPalette::WindowText, nota_entrada_novo_local::corPorNome(SP_DESCRICAO_SITUACAO_TELAS->ParamByName(QStringLiteral("COR_LABEL"))->AsString()));
        caixa->setPalette(p);
    }

    Variant atual;
    abreEmpresas();
    // The company query has just been reopened and stands on its first row, so it is moved to the
    // session's company before the list takes its company from it.
    posicionaEmpresa(Variant(U_Rotinas_BD::RetornaEmpresaAtual(atual)));
    edtDataInicial->SetDate(hoje - 60);
    edtDataFinal->SetDate(hoje);

    // Parameters are filled while the query is closed and take effect on the next opening.
    Q_Nota_Entrada->Close();
    Q_Nota_Entrada->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsInteger(empresaSelecionada().AsInteger());
    // These two groups repeat the boxes' starting state: five statuses listed, three left out.
    for (const char* p : {"ABERTA", "DIVERGENTE", "ADVERTENCIA", "AG_ANALISE", "ANALISADO"})
        Q_Nota_Entrada->ParamByName(QString::fromLatin1(p))->SetAsString(QStringLiteral("S"));
    for (const char* p : {"FECHADA", "CANCELADA", "DENEGADA"})
        Q_Nota_Entrada->ParamByName(QString::fromLatin1(p))->SetAsString(QStringLiteral("N"));
    // CHAVE at 0 makes Q_Nota_EntradaBeforeOpen use the date section, and ELIMINAR_FILTRO_DATA at
    // 0 keeps the period in force there.
    Q_Nota_Entrada->ParamByName(QStringLiteral("CHAVE"))->SetAsInteger(0);
    Q_Nota_Entrada->ParamByName(QStringLiteral("ELIMINAR_FILTRO_DATA"))->SetAsInteger(0);
    Q_Nota_Entrada->ParamByName(QStringLiteral("DATA_INICIAL"))->SetAsDate(lista::semHora(edtDataInicial->Date()));
    Q_Nota_Entrada->ParamByName(QStringLiteral("DATA_FINAL"))->SetAsDate(lista::semHora(edtDataFinal->Date()));
    // Called only after the parameters are set, since the steps that follow read the list's rows.
    TF_EntryGrid2::FormShow(Sender);
    ajustaColunasData();

    // Switches a setting on in the database package for as long as the screen lives; FormDestroy
    // sends the matching 0. A switched-off screen reaches neither of the two calls, so they stay
    // paired.
    auto q = lista::consulta({QStringLiteral("BEGIN"), QStringLiteral("  KORVEL_MAT.PKG_NOTA_ENTRADA.SET_NOTA_SUPRIMENTO(1);"),
                       QStringLiteral("  COMMIT;"), QStringLiteral("END;")});
    q->ExecSQL();

    qryFluxoEntrada->Close();
    // Takes the company of the list's current row, which may differ from the selected one when all
    // companies are listed. An empty list passes null, and no company matches that.
    qryFluxoEntrada->ParamByName(QStringLiteral("CODIGO_EMPRESA"))
        ->SetValue(Q_Nota_Entrada->IsEmpty() ? Variant() : Q_Nota_Entrada->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
    qryFluxoEntrada->Open();
    vFluxoEntrada = qryFluxoEntrada->FieldByName(QStringLiteral("FLUXO_ENTRADA"))->AsString();
    qryFluxoEntrada->Close();
    v_AprovacaoTituloPagar = false;

    // Read for the session's company, the one just selected above. It fills the same three values
    // as leParametrosNFe, which takes over when another company is picked, and also reads the
    // Multi CTe switch.
    auto p = lista::consulta({QStringLiteral("SELECT UTILIZA_NFE, IDENTIFICACAO_AMBIENTE_NFE, TIPO_EMISSOR,"),
                       QStringLiteral("       NVL(ATIVAR_INTEGRACAO_MULTI_CTE, 0) ATIVAR_INTEGRACAO_MULTI_CTE"),
                       QStringLiteral("  FROM KORVEL_VEN.PARAMETROS WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA")});
    p->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsInteger(U_Rotinas_BD::RetornaEmpresaAtual(atual));
    p->Open();
    utiliza_nfe = int(p->FieldByName(QStringLiteral("UTILIZA_NFE"))->AsInteger());
    tipo_ambiente = int(p->FieldByName(QStringLiteral("IDENTIFICACAO_AMBIENTE_NFE"))->AsInteger());
    tipo_emissor = int(p->FieldByName(QStringLiteral("TIPO_EMISSOR"))->AsInteger());
    // Only the value 1 shows the tab; null is turned into 0 by the statement, so a company that
    // never set the switch does not see it.
    tsMultiCTe->SetTabVisible(p->FieldByName(QStringLiteral("ATIVAR_INTEGRACAO_MULTI_CTE"))->AsInteger() == 1);
}

// Undoes what FormCreate and FormShow set up: the database setting, the detail form and the XML
// import dialog.
void TF_Nota_Entrada_Novo::FormDestroy(QObject* Sender)
{
    if (!vAtivaCadNotaEntrada)
        return;
    TF_EntryGrid2::FormDestroy(Sender);
    auto q = lista::consulta({QStringLiteral("BEGIN"), QStringLiteral("  KORVEL_MAT.PKG_NOTA_ENTRADA.SET_NOTA_SUPRIMENTO(0);"),
                       QStringLiteral("  COMMIT;"), QStringLiteral("END;")});
    q->ExecSQL();
    if (F_Detalhe) {
        // Both pointers are cleared before the form is freed. Q_Nota_EntradaAfterScroll tests
        // F_Detalhe, so an event fired during the release finds null and not a form that is half
        // gone. The global pointer is cleared only if it is this list's detail form.
        TF_Nota_Entrada_Detalhe_Novo* d = F_Detalhe;
        F_Detalhe = nullptr;
        if (F_Nota_Entrada_Detalhe_Novo == d)
            F_Nota_Entrada_Detalhe_Novo = nullptr;
        d->Free();
    }
    // The hook may not be set, and calling an empty function would throw, hence the test.
    if (Aberturas().liberaDialogoXml)
        Aberturas().liberaDialogoXml(this);
}

void TF_Nota_Entrada_Novo::FormClose(QObject*, TCloseAction& Action)
{
    // A modeless list frees itself when it closes; a modal one is freed by whoever showed it.
    if (!Modal())
        Action = caFree;
}

// Adjusts the screen to the tab just selected and loads its data where needed.
void TF_Nota_Entrada_Novo::pgPrincipalChange(QObject* Sender)
{
    const bool lista = pgPrincipal->ActivePage() == tsNotasEntrada;
    // These buttons act on the invoice list alone, so they are disabled on the other two tabs. The
    // casts give the different button types one common pointer type for the loop.
    for (TControl* b : {static_cast<TControl*>(B_Novo), static_cast<TControl*>(B_Altera), static_cast<TControl*>(B_Exclui),
                        static_cast<TControl*>(B_Filtro), static_cast<TControl*>(BtneDoc),
                        static_cast<TControl*>(b_imprime_nota)})
        b->SetEnabled(lista);
    // The invoice and Multi CTe lists are read again on each visit. The XML import list is loaded
    // only when it is closed or empty, so going to another tab and back keeps what was already
    // loaded there.
    if (pgPrincipal->ActivePage() == tsNotasEntrada || pgPrincipal->ActivePage() == tsMultiCTe)
        btnLocalizaClick(Sender);
    else if (pgPrincipal->ActivePage() == tsImportacaoXML && (!Q_ImportaXML->Active() || Q_ImportaXML->IsEmpty()))
        btnLocalizaClick(Sender);
}

void TF_Nota_Entrada_Novo::Combo_EmpresaCloseUp(QObject* Sender)
{
    // The cursor has to move first: both lines below take the company from Q_Empresa and not from
    // the combo, and would otherwise still work with the previous one.
    posicionaEmpresa(Combo_Empresa->KeyValue());
    leParametrosNFe(empresaSelecionada());
    btnLocalizaClick(Sender);
}

// The single entry point for loading, shared by the search button, tab changes and the company
// combo. The active tab decides which list is read. For the XML import, the argument tells whether
// a sender was given; a call with a null Sender passes false.
void TF_Nota_Entrada_Novo::btnLocalizaClick(QObject* Sender)
{
    if (pgPrincipal->ActivePage() == tsNotasEntrada)
        recarregaNotas();
    else if (pgPrincipal->ActivePage() == tsImportacaoXML)
        recarregaImportacaoXml(Sender != nullptr);
    else if (pgPrincipal->ActivePage() == tsMultiCTe)
        recarregaMultiCte();
}

// Rebuilds the invoice list from the design statement plus the applied filter and search, then
// fills every parameter from the screen. If FormCreate has not saved the design text, the query's
// own text serves as the base.
void TF_Nota_Entrada_Novo::recarregaNotas()
{
    // Closed before the text is replaced, as a statement cannot be changed under an open result.
    Q_Nota_Entrada->Close();
    // The design statement, with the filter the clerk applied through the filter dialog.
    Q_Nota_Entrada->SQL().SetText(SQLComFiltro(SQLOriginalNotaEntrada.isEmpty() ? Q_Nota_Entrada->SQL().Text() : SQLOriginalNotaEntrada));
    Q_Nota_Entrada->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsInteger(empresaSelecionada().AsInteger());
    // When the search cannot be applied the method stops here, and the list stays closed because
    // it was closed above.
    if (!AplicaPesquisa(Q_Nota_Entrada, 0))
        return;
    // An access key names a document exactly, so such a search ignores the status boxes and the
    // period. A cancelled invoice from last year is then found even with CkbCanceladas clear and
    // the period set to this month.
    const bool porChave = PesquisaPorChave();
    // Sends "S" when the box is checked or all statuses are wanted, otherwise "N". The statement
    // compares each status with its own parameter, so with all eight at "N" no row qualifies.
    auto status = [this](const char* nome, TCheckBox* caixa, bool todos) {
        Q_Nota_Entrada->ParamByName(QString::fromLatin1(nome))
            ->SetAsString(todos || caixa->Checked() ? QStringLiteral("S") : QStringLiteral("N"));
    };
    status("ABERTA", CkbAbertas, porChave);
    status("DIVERGENTE", CkbDivergentes, porChave);
    status("ADVERTENCIA", CkbAdvertencia, porChave);
    status("FECHADA", CkbFechadas, porChave);
    status("CANCELADA", CkbCanceladas, porChave);
    status("DENEGADA", CkbDenegadas, porChave);
    status("AG_ANALISE", ChkAgAnalise, porChave);
    status("ANALISADO", ChkAnalisado, porChave);
    // With 1 the date condition is true for each row; with 0 the entry date must lie within the
    // period.
    Q_Nota_Entrada->ParamByName(QStringLiteral("ELIMINAR_FILTRO_DATA"))->SetAsInteger(porChave ? 1 : 0);
    // Keeps the statement on its date section; the single-invoice section is used only for a CHAVE
    // other than 0.
    Q_Nota_Entrada->ParamByName(QStringLiteral("CHAVE"))->SetAsInteger(0);
    const TDateTime hoje = lista::semHora(U_Rotinas_BD::RetornaDataServidor());
    // An empty date field counts as today, so with both left empty only today's entries are asked
    // for. The time is cut off in either case.
    auto data = [hoje](TcxDateEdit* e) { return e->IsEmpty() ? hoje : lista::semHora(e->Date()); };
    Q_Nota_Entrada->ParamByName(QStringLiteral("DATA_INICIAL"))->SetAsDate(data(edtDataInicial));
    Q_Nota_Entrada->ParamByName(QStringLiteral("DATA_FINAL"))->SetAsDate(data(edtDataFinal));
    Q_Nota_Entrada->Open();
    view_NotasEntrada->Changed();
    // The texts have changed with the new rows, so the date columns are measured again.
    ajustaColunasData();
}

void TF_Nota_Entrada_Novo::ajustaColunasData()
{
    // A date that carries a time ("02/12/2026 14:35:00") is shown whole: the date columns widen
    // to their longest text and go back to their own width when no row needs more.
    TcxGridDataController* dc = view_NotasEntrada->DataController();
    // Measured with the grid's own font, so the widths follow the font in use.
    const QFontMetrics fm(grd_NotasEntrada->font());
    for (const char* campo : {"DATA_EMISSAO", "DATA_ENTRADA"}) {
        TcxGridColumn* col = view_NotasEntrada->GetColumnByFieldName(QString::fromLatin1(campo));
        if (!col)
            continue;
        // Starting from the standard width makes it the minimum, and also brings a column back
        // after a wider list has been replaced.
        int largura = kLarguraColunaData;
        // Measures the text as displayed, not the raw value, and adds 14 pixels of margin: a text
        // 120 pixels wide asks for a column of 134. An empty list leaves the standard width.
        for (int r = 0; r < dc->RecordCount(); ++r)
            largura = std::max(largura, fm.horizontalAdvance(dc->DisplayText(r, col->Index())) + 14);
        // The width is set only when it differs, which avoids needless repainting.
        if (largura != col->Width())
            col->SetWidth(largura);
    }
}

// Chooses how the list is restricted just before it opens: by period, or by a single invoice when
// CHAVE holds a key.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaBeforeOpen(TDataSet*)
{
    // The date section is switched off first and one section is switched on afterwards, so the two
    // conditions do not apply together.
    U_Rotinas_BD::AtivaTrechoSQL(*Q_Nota_Entrada, {QStringLiteral("DATA")}, false);
    // A missing, null or zero CHAVE means that no single invoice was asked for, and the period
    // applies. With CHAVE at 1500, only the invoice with that internal key is read, whatever its
    // date.
    TParam* chave = Q_Nota_Entrada->Params().FindParam(QStringLiteral("CHAVE"));
    if (!chave || chave->Value().IsNull() || chave->AsFloat() == 0)
        U_Rotinas_BD::AtivaTrechoSQL(*Q_Nota_Entrada, {QStringLiteral("DATA")}, true);
    else
        U_Rotinas_BD::AtivaTrechoSQL(*Q_Nota_Entrada, {QStringLiteral("CHAVE")}, true);
    // The statement accepts null here, meaning no restriction. As the parameter may go out without
    // a value, its type and direction are stated explicitly and not left to be taken from an
    // assigned value.
    if (TParam* p = Q_Nota_Entrada->Params().FindParam(QStringLiteral("SEQUENCIAL_NOTA_ENTRADA"))) {
        p->SetDataType(ftFloat);
        p->SetParamType(ptInput);
    }
}

// Loads the settings that go with the selected company and formats the fields. This is done after
// each opening, since the formats belong to fields that the opening provides.
void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterOpen(TDataSet*)
{
    const bool empresasAbertas = Q_Empresa->Active();
    if (!empresasAbertas)
        abreEmpresas();
    // Read again each time, because the company may have changed since the last opening and
    // FormCreate leaves this query closed.
    recarregaParametros();
    if (!Q_ConfigKorvel->Active())
        Q_ConfigKorvel->Open();
    // The company's own number mask is applied for this one country code only; for the others the
    // number keeps its default look. The same mask serves display and editing.
    if (Q_ConfigKorvel->FieldByName(QStringLiteral("CODIGO_PAIS_EMPRESA"))->AsInteger() == 5860) {
        const QString mascara = Q_NotaEntradaParametro->FieldByName(QStringLiteral("MASCARA_NUMERO_DOCUMENTO"))->AsString();
        Q_Nota_Entrada->FieldByName(QStringLiteral("NOTA_ENTRADA"))->SetDisplayFormat(mascara);
        Q_Nota_Entrada->FieldByName(QStringLiteral("NOTA_ENTRADA"))->SetEditMask(mascara);
    }
    // Amounts always show two decimals and grouped thousands: 0.5 becomes 0.50 and 1234.5 becomes
    // 1,234.50, with the separators of the system's settings. FieldByName is used on purpose of
    // finding a column dropped from the statement at once, as it fails on a missing name.
    for (const char* f : {"TOTAL_PRODUTOS", "DESCONTOS", "FRETE", "DESPESAS_ACESSORIAS", "VALOR_TOTAL", "VALOR_IPI",
                          "VALOR_SERVICO", "VALOR_TITULO"})
        Q_Nota_Entrada->FieldByName(QString::fromLatin1(f))->SetDisplayFormat(QStringLiteral("###,###,##0.00"));
    for (const char* f : {"SUBSTITUICAO_ICMS", "PESO_BRUTO", "PESO_LIQUIDO", "QUANTIDADE_VOLUMES"})
        Q_Nota_Entrada->FieldByName(QString::fromLatin1(f))->SetDisplayFormat(QStringLiteral(",0.00"));
    // The mask has places for the 44 digits of an access key, grouped for reading: 2 + 4 + 14 + 2
    // + 3 + 9 + 9 + 1. The 0 after the first semicolon keeps the dots, dashes and slash out of the
    // stored value, so the field holds digits only, and the underscore marks places still empty.
    Q_Nota_Entrada->FieldByName(QStringLiteral("CHAVE_ACESSO_NFE"))
        ->SetEditMask(QStringLiteral("99-9999-99.999.999/9999-99-99-999-999999999-999999999-9;0;_"));
}

// Styles one cell by the status of its row. The column argument is not used, so the whole row gets
// one colour.
void TF_Nota_Entrada_Novo::view_NotasEntradaCustomDrawCell(int Record, TcxGridColumn*, TcxCellStyle& Style)
{
    TcxGridDataController* dc = view_NotasEntrada->DataController();
    TcxGridColumn* situacao = view_NotasEntrada->GetColumnByFieldName(QStringLiteral("SITUACAO"));
    Style.Bold = false;
    // The status is read from the hidden SITUACAO column of the record being drawn, not from the
    // dataset, whose cursor stands on the selected row.
    Style.TextColor = situacao ? CorSituacao(dc->Values(Record, situacao->Index()).AsString()) : QColor(Qt::black);
    // Comes last so that it overrides the status colour: the selected row is white on dark blue,
    // where most status colours would be hard to read.
    if (Record == dc->FocusedRecordIndex()) {
        Style.TextColor = QColor(Qt::white);
        Style.Color = QColor(0x00, 0x00, 0x80);
    }
}

// Goes through the button, so a double click does whatever B_Altera is wired to do.
void TF_Nota_Entrada_Novo::view_NotasEntradaDblClick(QObject* Sender) { B_Altera->Click(); Q_UNUSED(Sender); }

// Starts a new invoice in the detail form. A specific company must be selected, since an invoice
// belongs to exactly one.
void TF_Nota_Entrada_Novo::B_NovoClick(QObject*)
{
    if (!Q_Empresa->Active())
        abreEmpresas();
    // 0 means "<Todas>" or no company at all.
    if (empresaSelecionada().AsInteger() == 0) {
        MessageBox(nota_entrada_novo_local::txt::EmpresaNaoSelecionada, nota_entrada_novo_local::txt::Informacao, MB_OK | MB_ICONINFORMATION);
        Variant atual;
        // The session's company is proposed and the combo gets the focus, so the user can confirm
        // or change it before clicking again.
        posicionaEmpresa(Variant(U_Rotinas_BD::RetornaEmpresaAtual(atual)));
        Combo_Empresa->SetFocus();
        // Ends the click with a silent exception: the message above has already told the user why,
        // and no record is started.
        Abort();
    }
    // These controls are shared with editing, where B_AlteraClick locks the company and a date
    // field. They must be opened again here, or a new invoice started after an edit would find
    // them locked.
    lista::habilitaDetalhe(F_Detalhe->DBEdit5, true, true);
    lista::habilitaDetalhe(F_Detalhe->b_empresa, true, false);
    lista::habilitaDetalhe(F_Detalhe->DBDateEdit1, true, false);
    lista::habilitaDetalhe(F_Detalhe->dbDataEmissao, true, false);
    TQuery* tabela = Q_Nota_Entrada;
    F_Detalhe->NovoRegistro(tabela);
}

// Opens the selected invoice for editing. Without an open list or a row there is nothing to edit
// and the click does nothing.
void TF_Nota_Entrada_Novo::B_AlteraClick(QObject*)
{
    if (!Q_Nota_Entrada->Active() || Q_Nota_Entrada->IsEmpty())
        return;
    // Company and this date are fixed once the invoice exists, so they are locked before the form
    // appears; only the edit field is also painted as locked.
    lista::habilitaDetalhe(F_Detalhe->DBEdit5, false, true);
    lista::habilitaDetalhe(F_Detalhe->b_empresa, false, false);
    lista::habilitaDetalhe(F_Detalhe->DBDateEdit1, false, false);
    F_Detalhe->PageControl1->SetActivePage(F_Detalhe->TabSheetItens);
    // Tells that this invoice is opened from the list and not from the XML import.
    vNotaImportacaoXML = false;
    // The category's DEVOLUCAO flag decides which partner the detail form works with, so it is
    // passed before the record is opened for editing.
    F_Detalhe->HabilitaFornecedorOuCliente(int(Q_Nota_Entrada->FieldByName(QStringLiteral("DEVOLUCAO"))->AsInteger()));
    TQuery* tabela = Q_Nota_Entrada;
    F_Detalhe->AlteraRegistro(tabela);
}

// Hands the deletion of the selected row to the detail form, which shares the dataset. With a
// closed or empty list it does nothing.
void TF_Nota_Entrada_Novo::B_ExcluiClick(QObject*)
{
    if (!Q_Nota_Entrada->Active() || Q_Nota_Entrada->IsEmpty())
        return;
    TQuery* tabela = Q_Nota_Entrada;
    F_Detalhe->ExcluiRegistro(tabela);
}

// ---------------------------------------------------------------------------------------------
// Header rules.

} // namespace korvel::invoices

namespace korvel::invoices {

void TF_Nota_Entrada_Novo::Q_Nota_EntradaAfterScroll(TDataSet*)
{
    // F_Detalhe is null before FormCreate has made it and after FormDestroy has released it, and
    // the cursor can move at both times. The mark is shown only for a row whose IMPORTADA is 1; on
    // a closed or empty list the field is not read at all and the mark is hidden.
    if (F_Detalhe && F_Detalhe->imgNotaImportada)
        F_Detalhe->imgNotaImportada->SetVisible(Q_Nota_Entrada->Active() && !Q_Nota_Entrada->IsEmpty()
                                                && Q_Nota_Entrada->FieldByName(QStringLiteral("IMPORTADA"))->AsInteger() == 1);
}

} // namespace korvel::invoices
