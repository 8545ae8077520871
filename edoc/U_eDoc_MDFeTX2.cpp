// The MDF-e's tx2 block (layout 3.00): the header from KORVEL_FIS.V_MDFE and the company's NF-e
// parameters, then one group per row of each tag query in the manifest's order, the unloading
// towns holding their documents and the insurance its endorsements; the technical notes in force
// for the MDF-e decide some fields.
#include "edoc/U_eDoc_MDFe.h"
#include "edoc/U_eDoc_MDFe_Interno.h"
#include "edoc/U_eDoc_GrupoTX2.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/core/settings.h"
#include "platform/data/query.h"
#include "platform/ui/dispatch.h"

namespace korvel::edoc {

using U_Rotinas_BD::NovaConsulta;

namespace {

// Builds the tx2 text of one MDF-e as a list of lines. montarTX2MDFe writes the header from one
// wide query, then runs the loading groups, the unloading towns and the remaining groups in list
// order, so the position of a group in these lists is its position in the text. A group pairs its
// opening and closing commands with an SQL text, and parameters are bound by name only where that
// text uses them. Technical-note switches reach the SQL as 1 or 0, worked out from the note's
// starting date for the manifest's company and model. Towns and insurance nest further queries,
// tied to the current row. The finished text goes to the manifest's row at the end.
QString valorMDFe(const QString& e) { return QStringLiteral("TO_CHAR(%1, 'FM999999999990.00')").arg(e); }
// Takes an SQL expression and returns SQL text, so the argument is a column or an expression,
// never a value typed by a user. A date of 5 March 2024 comes out as 2024-03-05, and a NULL stays
// NULL.
QString dataMDFe(const QString& e) { return QStringLiteral("TO_CHAR(%1, 'YYYY-MM-DD')").arg(e); }

// The outer joins keep the header when the company has no parameters row or the manifest no fiscal
// classification; those columns then come back NULL. Document counts of zero also become NULL.
// Amounts use a literal point and FM, so 1234.5 gives 1234.50 and 0.5 gives 0.50, with no leading
// blanks. dhEmi_14 joins date, time and the session's zone, as in 2024-03-05T08:30:00-03:00, which
// needs a session zone set as an offset, because SESSIONTIMEZONE can also return a region name.
const QString kCabecalho = QStringLiteral(
    "SELECT '3.00' versao_2,\n"
    "       'MDFe' || v.chave_acesso id_3,\n"
    "       LPAD(v.emitente_uf_codigo_ibge, 2, '0') cUF_5,\n"
    "       v.tipo_ambiente tpAmb_6,\n"
    "       v.tipo_emitente tpEmit_7,\n"
    "       CASE v.tipo_transportador WHEN 'ETC' THEN 1 WHEN 'TAC' THEN 2 WHEN 'CTC' THEN 3 END tpTransp_20,\n"
    "       LPAD(v.modelo, 2, '0') mod_8,\n"
    "       v.serie serie_9,\n"
    "       v.numero_mdfe nMDF_10,\n"
    "       LPAD(v.id_mdfe, 8, '0') cMDF_11,\n"
    "       v.chave_acesso_digito cDV_12,\n"
    "       v.modalidade_transporte modal_13,\n"
    "       TO_CHAR(v.data_emissao, 'YYYY-MM-DD') || 'T' || TO_CHAR(v.data_emissao, 'HH24:MI:SS') || SESSIONTIMEZONE dhEmi_14,\n"
    "       v.forma_emissao tpEmis_15,\n"
    "       v.processo_emissao procEmi_16,\n"
    "       v.processo_emissao_versao verProc_17,\n"
    "       v.uf_carregamento UFIni_18,\n"
    "       v.uf_descarregamento UFFim_19,\n"
    "       v.emitente_cnpj CNPJ_26,\n"
    "       v.emitente_ie IE_27,\n"
    "       v.emitente_razao_social xNome_28,\n"
    "       v.emitente_fantasia xFant_29,\n"
    "       v.emitente_logradouro xLgr_31,\n"
    "       v.emitente_numero nro_32,\n"
    "       v.emitente_complemento xCpl_33,\n"
    "       v.emitente_bairro xBairro_34,\n"
    "       LPAD(v.emitente_municipio_codigo, 7, '0') cMun_35,\n"
    "       v.emitente_municipio xMun_36,\n"
    "       KORVEL.so_numero(v.emitente_cep) CEP_37,\n"
    "       v.emitente_uf UF_38,\n"
    "       v.emitente_fone fone_39,\n"
    "       v.emitente_email email_40,\n"
    "       v.processo_emissao_versao versaoModal_42,\n"
    "       CASE WHEN v.quantidade_cte > 0 THEN v.quantidade_cte END qCTe_69,\n"
    "       CASE WHEN v.quantidade_ct > 0 THEN v.quantidade_ct END qCT_70,\n"
    "       CASE WHEN v.quantidade_nfe > 0 THEN v.quantidade_nfe END qNFe_71,\n"
    "       CASE WHEN v.quantidade_nf > 0 THEN v.quantidade_nf END qNF_72,\n"
    "       TO_CHAR(v.total_valor_mercadoria_transp, 'FM999999999990.00') vCarga_73,\n"
    "       v.total_unidade_medida_carga cUnid_74,\n"
    "       TO_CHAR(v.total_peso_bruto_carga + 0.0001, 'FM999999999990.0000') qCarga_75,\n"
    "       v.informacao_adicional_fisco infAdFisco_79,\n"
    "       v.informacao_complementar infCpl_80,\n"
    "       LPAD(v.tipo_carga, 2, '0') tpCarga_200,\n"
    "       v.produto_predominante xProd_201,\n"
    "       v.produto_ean cEAN_202,\n"
    "       KORVEL.so_numero(cf.codigo_ncm) NCM_203,\n"
    "       KORVEL.so_numero(v.cep_carregamento) CEP_204,\n"
    "       KORVEL.so_numero(v.cep_descarregamento) CEP_207,\n"
    "       p.resp_tecnico_cnpj CNPJ_179,\n"
    "       p.resp_tecnico_contato XCONTATO_180,\n"
    "       p.resp_tecnico_email EMAIL_181,\n"
    "       p.resp_tecnico_fone FONE_182,\n"
    "       CASE WHEN p.envia_hash_resp_tecnico = 1 THEN p.id_csrt_resp_tecnico END idCSRT_183,\n"
    "       CASE WHEN p.envia_hash_resp_tecnico = 1 THEN :hashCSRT END hashCSRT_184,\n"
    "       v.id_mdfe chave\n"
    "  FROM KORVEL_FIS.V_MDFE v, KORVEL_NFE.PARAMETROS p, KORVEL_FIS.CLASSIFICACAO_FISCAL cf\n"
    " WHERE p.codigo_empresa (+) = v.codigo_empresa\n"
    "   AND cf.id_classificacao_fiscal (+) = v.id_classificacao_fiscal\n"
    "   AND v.id_mdfe = :ID_MDFE");

// The documents of one kind unloaded in one town (by its IBGE code), as the nested groups read them.
QString documentos(const QString& campos, const QString& juncoes, const QString& condicoes, int tipo)
{
    // The four texts go in with a single arg call, so a percent sign inside one of them is not
    // taken for a later marker. Extra joins must begin with a comma and extra conditions with a
    // line break and AND, since they are glued straight after the table list and the type number.
    // The town is matched by IBGE code rather than by city code, to agree with the way
    // kMunicipioDescarga groups the towns.
    return QStringLiteral("SELECT %1,\n"
                          "       d.id_mdfe_documento chave\n"
                          "  FROM KORVEL_FIS.MDFE_DOCUMENTO d, KORVEL_FIN.CIDADE ci%2\n"
                          " WHERE ci.codigo_cidade = d.municipio_descarregamento_id\n"
                          "   AND ci.codigo_municipio_ibge = :CODIGO_MUNICIPIO_IBGE\n"
                          "   AND d.id_mdfe = :ID_MDFE\n"
                          "   AND d.modelo_tipo = %3%4\n"
                          " ORDER BY d.id_mdfe_documento")
        .arg(campos, juncoes, QString::number(tipo), condicoes);
}

// A vehicle's owner fields, only when the owner is not the issuer.
QString proprietario(const QString& cpf, const QString& cnpj, const QString& rntrc, const QString& nome, const QString& ie,
                     const QString& uf, const QString& tpProp)
{
    // Both sides need NVL: in Oracle a comparison with NULL is neither true nor false, and an
    // owner without a CPF or CNPJ would never count as different from the issuer. The aliases ve,
    // pr and m are fixed here, so a query using this fragment must give them to the vehicle, the
    // owner's entity and V_MDFE.
    const QString outro = QStringLiteral("ve.proprietario_id_entidade IS NOT NULL AND NVL(KORVEL.so_numero(pr.cpf_cnpj), ' ') <> NVL(m.emitente_cnpj, ' ')");
    // The condition is repeated in each column, so an owner equal to the issuer leaves all seven
    // NULL together. The entity type then picks one of the two document columns: 'F' fills the
    // CPF, 'J' the CNPJ. The text ends in a comma, so the caller has to add more columns after it.
    return QStringLiteral("       CASE WHEN %1 AND pr.tipo_entidade = 'F' THEN KORVEL.so_numero(pr.cpf_cnpj) END %2,\n"
                          "       CASE WHEN %1 AND pr.tipo_entidade = 'J' THEN KORVEL.so_numero(pr.cpf_cnpj) END %3,\n"
                          "       CASE WHEN %1 THEN LPAD(ve.proprietario_rntrc, 8, '0') END %4,\n"
                          "       CASE WHEN %1 THEN pr.nome END %5,\n"
                          "       CASE WHEN %1 THEN ve.proprietario_ie END %6,\n"
                          "       CASE WHEN %1 THEN ve.proprietario_uf END %7,\n"
                          "       CASE WHEN %1 THEN '2' END %8,\n")
        .arg(outro, cpf, cnpj, rntrc, nome, ie, uf, tpProp);
}

// One kind of group: the command that opens it, the command that closes it and the query whose
// rows fill it.
struct Grupo {
    // A plain pointer that is not copied, so it has to point to a string literal or other text
    // that outlives the group.
    const char* abre;
    const char* fecha;
    // Column aliases supply the field names of the text. Parameters may only be names that the
    // caller's binding function knows, such as ID_MDFE and the NT_ switches; any other name would
    // stay unbound.
    QString sql;
};

// The document groups inside one unloading town, in the order they are written. The last argument
// of each is the modelo_tipo it selects, 1 to 4, so a document appears in one group only.
QList<Grupo> gruposDescarga()
{
    // For CT-e and NF-e the key of the linked record wins, and the key stored on the manifest's
    // document is used when there is no linked record or it has no key. The outer joins make this
    // work: with inner joins, documents known only by their key would drop out. The contingency
    // key is sent only when the linked note has forma_emissao 5.
    return {
        {"incluirinfCTe", "salvarinfCTe",
         documentos(QStringLiteral("NVL(c.chave_acesso, d.chave_acesso) chCTe_49"), QStringLiteral(", KORVEL_FIS.CTE c"),
                    QStringLiteral("\n   AND c.id_cte (+) = d.id_cte"), 1)},
        {"incluirinfCT", "salvarinfCT",
         documentos(QStringLiteral("d.numero_documento nCT_52, d.serie serie_53, %1 dEmi_55, %2 vCarga_56")
                        .arg(dataMDFe(QStringLiteral("d.data_emissao")), valorMDFe(QStringLiteral("d.valor"))),
                    QString(), QString(), 2)},
        {"incluirinfNFe", "salvarinfNFe",
         documentos(QStringLiteral("NVL(n.chave_acesso, d.chave_acesso) chNFe_58,\n"
                                   "       CASE WHEN n.forma_emissao = 5 THEN cc.chave_acesso_contingencia END SegCodBarra_59"),
                    QStringLiteral(", KORVEL_NFE.NOTA_FISCAL n, KORVEL_NFE.CHAVE_ACESSO_CONTINGENCIA cc"),
                    QStringLiteral("\n   AND n.id_nota_fiscal (+) = d.id_nota_fiscal\n   AND cc.id_nota_fiscal (+) = d.id_nota_fiscal"), 3)},
        {"incluirinfNF", "salvarinfNF",
         documentos(QStringLiteral("d.emitente_cnpj CNPJ_61, ci.uf UF_62, d.numero_documento nNF_63, d.serie serie_64, %1 dEmi_65, %2 vNF_66,"
                                   " d.pin_suframa PIN_67")
                        .arg(dataMDFe(QStringLiteral("d.data_emissao")), valorMDFe(QStringLiteral("d.valor"))),
                    QString(), QString(), 4)},
    };
}

// Several city records can share one IBGE code, and grouping by the code turns them into a single
// town. MAX is there to settle on one name for it. With two records coded 3550308, one group is
// written and its documents are gathered from both. The row stands for no single record, so chave
// is a constant 0.
const QString kMunicipioDescarga = QStringLiteral(
    "SELECT ci.codigo_municipio_ibge cMunDescarga_46,\n"
    "       MAX(NVL(ci.descricao, ci.nome)) xMunDescarga_47,\n"
    "       0 chave\n"
    "  FROM KORVEL_FIS.MDFE_DOCUMENTO d, KORVEL_FIN.CIDADE ci\n"
    " WHERE ci.codigo_cidade = d.municipio_descarregamento_id\n"
    "   AND d.id_mdfe = :ID_MDFE\n"
    " GROUP BY ci.codigo_municipio_ibge\n"
    " ORDER BY ci.codigo_municipio_ibge");

// Responsible codes 4 and 5 are sent as 1 and 2, and other codes go through unchanged. The chave
// column must keep its name and hold the insurance id, because montarTX2MDFe reads it to find the
// endorsements of each row.
const QString kSeguro = QStringLiteral(
    "SELECT CASE s.responsavel_seguro WHEN 4 THEN 1 WHEN 5 THEN 2 ELSE s.responsavel_seguro END respSeg_153,\n"
    "       s.cnpj_responsavel CNPJ_154, s.nome_seguradora xSeg_156, s.cnpj_seguradora CNPJ_157, s.numero_apolice nApol_158,\n"
    "       s.id_mdfe_seguro chave\n"
    "  FROM KORVEL_FIS.MDFE_SEGURO s\n"
    " WHERE s.id_mdfe = :ID_MDFE\n"
    " ORDER BY s.id_mdfe_seguro");

// Bound by insurance, not by manifest. Oracle treats an empty string as NULL, so the TRIM test
// also drops numbers made only of blanks.
const QString kAverbacao = QStringLiteral(
    "SELECT a.numero_averbacao nAver_159, a.id_mdfe_seguro_averbacao chave\n"
    "  FROM KORVEL_FIS.MDFE_SEGURO_AVERBACAO a\n"
    " WHERE a.id_mdfe_seguro = :ID_MDFE_SEGURO\n"
    "   AND TRIM(a.numero_averbacao) IS NOT NULL\n"
    " ORDER BY a.id_mdfe_seguro_averbacao");

// The groups before and after the unloading towns, in the manifest's order.
QList<Grupo> gruposAntes()
{
    // DISTINCT merges loading places in the same town into one group, so 0 stands in for a row id
    // that would make each row different again. The route states keep the order of their ids, the
    // order in which the groups are written.
    return {
        {"incluirinfMunCarrega", "salvarinfMunCarrega",
         QStringLiteral("SELECT DISTINCT LPAD(c.codigo_municipio_ibge, 7, '0') cMunCarrega_21, SUBSTR(c.nome_municipio, 1, 60) xMunCarrega_22,"
                        " 0 chave\n  FROM KORVEL_FIS.MDFE_LOCAL_CARREGAMENTO c\n WHERE c.id_mdfe = :ID_MDFE\n ORDER BY 1, 2")},
        {"incluirinfPercurso", "salvarinfPercurso",
         QStringLiteral("SELECT p.uf UFPer_24, p.id_mdfe_uf_percurso chave\n  FROM KORVEL_FIS.MDFE_UF_PERCURSO p\n WHERE p.id_mdfe = :ID_MDFE\n"
                        " ORDER BY p.id_mdfe_uf_percurso")},
    };
}

// The order of this list is the order of the text. The opening command incluirseg is also compared
// by name in montarTX2MDFe, so changing it here alone would lose the endorsements nested in the
// insurance.
QList<Grupo> gruposDepois()
{
    // Contractors are left out when the manifest has a complete CIOT or any toll voucher. The CIOT
    // test repeats the filter of the CIOT group, so a CIOT missing its number or its CPF/CNPJ is
    // neither written nor able to hide the contractors. The alias k must be the contractors'
    // table.
    const QString semCiotNemVale = QStringLiteral(
        "   AND NOT EXISTS (SELECT 1 FROM KORVEL_FIS.MDFE_CIOT i WHERE i.id_mdfe = k.id_mdfe AND i.registro_ciot IS NOT NULL AND i.cpf_cnpj IS NOT NULL)\n"
        "   AND NOT EXISTS (SELECT 1 FROM KORVEL_FIS.MDFE_VALE_PEDAGIO vp WHERE vp.id_mdfe = k.id_mdfe)\n");
    // Decides whether bank data goes with a payment. With the note in force and a Pix key present,
    // only the Pix key is sent; with the note off, the bank fields go even if a key is stored;
    // without a key they go in both cases.
    const QString semPix = QStringLiteral("NOT (:NT_2021_001 = 1 AND pf.chave_pix IS NOT NULL)");
    // The main vehicle is ordem 1 and the trailers are 2 to 4. In the Rodo query both vehicle
    // conditions carry the outer join mark; without it on ordem, a manifest with no vehicle would
    // lose the whole group. Components and instalments are not nested in their payment: they cover
    // all the manifest's payments. Instalments are numbered by due date and then id, matching the
    // ORDER BY: ids 7 and 9 due on 10 June and id 8 due on 10 July become 001, 002 and 003.
    return {
        {"incluirlacres", "salvarlacres",
         QStringLiteral("SELECT l.numero_lacre nLacre_77, l.id_mdfe_lacre chave\n  FROM KORVEL_FIS.MDFE_LACRE l\n WHERE l.id_mdfe = :ID_MDFE\n"
                        " ORDER BY l.id_mdfe_lacre")},
        {"incluirRodo", "salvarRodo",
         QStringLiteral("SELECT LPAD(m.rntrc, 8, '0') RNTRC_rodo_2,\n"
                        "       ve.codigo_interno cInt_rodo_5, ve.placa placa_rodo_6, ve.tara tara_rodo_7, ve.capacidade_kg capKG_rodo_8,\n"
                        "       ve.capacidade_m3 capM3_rodo_9,\n")
             + proprietario(QStringLiteral("CPF_rodo_28"), QStringLiteral("CNPJ_rodo_29"), QStringLiteral("RNTRC_rodo_11"),
                            QStringLiteral("xNome_rodo_30"), QStringLiteral("IE_rodo_31"), QStringLiteral("UF_rodo_32"),
                            QStringLiteral("tpProp_33"))
             + QStringLiteral("       ve.tipo_rodado tpRod_rodo_34, ve.tipo_carroceria tpCar_rodo_35, ve.uf UF_rodo_36,\n"
                              "       CASE WHEN :NT_2021_001 = 1 THEN (SELECT LPAD(MAX(vp.combinacao_veicular), 2, '0') FROM KORVEL_FIS.MDFE_VALE_PEDAGIO vp\n"
                              "                                         WHERE vp.id_mdfe = m.id_mdfe) END CATEGCOMBVEIC_RODO_213,\n"
                              "       0 chave\n"
                              "  FROM KORVEL_FIS.V_MDFE m, KORVEL_FIS.MDFE_VEICULO ve, KORVEL_VEN.ENTIDADE pr\n"
                              " WHERE ve.id_mdfe (+) = m.id_mdfe\n"
                              "   AND ve.ordem (+) = 1\n"
                              "   AND pr.id_entidade (+) = ve.proprietario_id_entidade\n"
                              "   AND m.id_mdfe = :ID_MDFE")},
        {"INCLUIRINFCIOT", "SALVARINFCIOT",
         QStringLiteral("SELECT LPAD(c.registro_ciot, 12, '0') CIOT_rodo_3, c.cpf_cnpj CNPJ_rodo_161, c.id_mdfe_ciot chave\n"
                        "  FROM KORVEL_FIS.MDFE_CIOT c\n WHERE c.id_mdfe = :ID_MDFE\n   AND c.registro_ciot IS NOT NULL\n"
                        "   AND c.cpf_cnpj IS NOT NULL\n ORDER BY c.id_mdfe_ciot")},
        {"incluircondutor", "salvarcondutor",
         QStringLiteral("SELECT c.nome xNome_rodo_13, c.cpf CPF_rodo_14, c.id_mdfe_motorista chave\n  FROM KORVEL_FIS.MDFE_MOTORISTA c\n"
                        " WHERE c.id_mdfe = :ID_MDFE\n ORDER BY c.id_mdfe_motorista")},
        {"incluirveicReboque", "salvarveicReboque",
         QStringLiteral("SELECT ve.codigo_interno cInt_rodo_16, ve.placa placa_rodo_17, ve.tara tara_rodo_18, ve.capacidade_kg capKG_rodo_19,\n"
                        "       ve.capacidade_m3 capM3_rodo_20,\n")
             + proprietario(QStringLiteral("CPF_rodo_37"), QStringLiteral("CNPJ_rodo_38"), QStringLiteral("RNTRC_rodo_22"),
                            QStringLiteral("xNome_rodo_39"), QStringLiteral("IE_rodo_40"), QStringLiteral("UF_rodo_41"),
                            QStringLiteral("tpProp_42"))
             + QStringLiteral("       ve.tipo_carroceria tpCar_rodo_43, ve.uf UF_rodo_44,\n"
                              "       ve.ordem chave\n"
                              "  FROM KORVEL_FIS.V_MDFE m, KORVEL_FIS.MDFE_VEICULO ve, KORVEL_VEN.ENTIDADE pr\n"
                              " WHERE ve.id_mdfe = m.id_mdfe\n"
                              "   AND ve.ordem BETWEEN 2 AND 4\n"
                              "   AND ve.codigo_interno IS NOT NULL\n"
                              "   AND pr.id_entidade (+) = ve.proprietario_id_entidade\n"
                              "   AND m.id_mdfe = :ID_MDFE\n"
                              " ORDER BY ve.ordem")},
        {"incluirdisp", "salvardisp",
         QStringLiteral("SELECT vp.cnpj_fornecedor CNPJForn_rodo_25, vp.cnpj_pagador CNPJPg_rodo_26, vp.numero_comprovante nCompra_rodo_27,\n"
                        "       %1 vValePed_rodo_71,\n"
                        "       CASE WHEN :NT_2021_001 = 1 THEN vp.tipo_vale_pedagio END tpValePed_rodo_212,\n"
                        "       vp.id_mdfe_vale_pedagio chave\n"
                        "  FROM KORVEL_FIS.MDFE_VALE_PEDAGIO vp\n WHERE vp.id_mdfe = :ID_MDFE\n ORDER BY vp.id_mdfe_vale_pedagio")
             .arg(valorMDFe(QStringLiteral("vp.valor")))},
        {"INCLUIRINFCONTRATANTE", "SALVARINFCONTRATANTE",
         QStringLiteral("SELECT k.cpf CPF_rodo_172, k.cnpj CNPJ_rodo_173, k.nome xNome_210, k.id_estrangeiro idEstrangeiro_211,\n"
                        "       CASE WHEN :NT_2022_001 = 1 THEN k.numero_contrato END NroContrato_219,\n"
                        "       CASE WHEN :NT_2022_001 = 1 THEN %1 END vContratoGlobal_220,\n"
                        "       k.id_mdfe_contratante chave\n"
                        "  FROM KORVEL_FIS.MDFE_CONTRATANTE k\n WHERE k.id_mdfe = :ID_MDFE\n%2 ORDER BY k.id_mdfe_contratante")
             .arg(valorMDFe(QStringLiteral("k.valor_contrato")), semCiotNemVale)},
        {"incluirseg", "salvarseg", kSeguro},
        {"incluirinfPag", "salvarinfPag",
         QStringLiteral("SELECT e.nome xnome_185,\n"
                        "       CASE WHEN e.tipo_entidade = 'F' THEN KORVEL.so_numero(e.cpf_cnpj) END CPF_186,\n"
                        "       CASE WHEN e.tipo_entidade = 'J' THEN KORVEL.so_numero(e.cpf_cnpj) END CNPJ_187,\n"
                        "       CASE WHEN e.tipo_entidade = 'E' THEN e.cpf_cnpj END idEstrangeiro_188,\n"
                        "       %1 vContrato_189,\n"
                        "       CASE WHEN :NT_2021_001 = 1 AND pf.alto_desempenho = 1 THEN 1 END indAltoDesemp_214,\n"
                        "       pf.tipo_pagamento indPag_190,\n"
                        "       CASE WHEN :NT_2021_001 = 1 THEN pf.chave_pix END PIX_215,\n"
                        "       CASE WHEN %2 THEN LPAD(pf.codigo_banco, 3, '0') END codBanco_191,\n"
                        "       CASE WHEN %2 THEN pf.codigo_agencia END codAgencia_192,\n"
                        "       CASE WHEN %2 THEN pf.cnpj_ipef END CNPJIPEF_193,\n"
                        "       CASE WHEN :NT_2021_002 = 1 AND pf.tipo_pagamento = 1 THEN %3 END vAdiant_216,\n"
                        "       CASE WHEN :NT_2022_001 = 1 AND NVL(pf.antecipa_adiantamento, 0) > 0 THEN pf.antecipa_adiantamento END indAntecipaAdiant_217,\n"
                        "       CASE WHEN :NT_2022_001 = 1 THEN NVL(pf.tipo_antecipacao, 0) END tpAntecip_218,\n"
                        "       pf.id_mdfe_pagamento_frete chave\n"
                        "  FROM KORVEL_FIS.MDFE_PAGAMENTO_FRETE pf, KORVEL_VEN.ENTIDADE e\n"
                        " WHERE e.id_entidade (+) = pf.id_entidade_responsavel\n"
                        "   AND pf.id_mdfe = :ID_MDFE\n"
                        " ORDER BY pf.id_mdfe_pagamento_frete")
             .arg(valorMDFe(QStringLiteral("NVL(pf.valor_contrato, 0)")), semPix, valorMDFe(QStringLiteral("NVL(pf.valor_adiantamento, 0)")))},
        {"incluirComp", "salvarComp",
         QStringLiteral("SELECT LPAD(c.tipo_componente, 2, '0') tpComp_194, %1 vComp_195, SUBSTR(c.descricao, 1, 60) xComp_196,\n"
                        "       c.id_mdfe_componente_pag_frete chave\n"
                        "  FROM KORVEL_FIS.MDFE_COMPONENTES_PAG_FRETE c, KORVEL_FIS.MDFE_PAGAMENTO_FRETE pf\n"
                        " WHERE pf.id_mdfe_pagamento_frete = c.id_mdfe_pagamento_frete\n"
                        "   AND pf.id_mdfe = :ID_MDFE\n"
                        "   AND c.tipo_componente IN (SELECT t.codigo FROM KORVEL_FIS.V_TIPO_COMPONENTE_FRETE t)\n"
                        " ORDER BY pf.id_mdfe_pagamento_frete, c.id_mdfe_componente_pag_frete")
             .arg(valorMDFe(QStringLiteral("c.valor")))},
        // The instalment number counts the MDF-e's instalments by due date.
        {"incluirinfPrazo", "salvarinfPrazo",
         QStringLiteral("SELECT LPAD((SELECT COUNT(*) FROM KORVEL_FIS.MDFE_PAGAMENTO_PRAZO z, KORVEL_FIS.MDFE_PAGAMENTO_FRETE zf\n"
                        "              WHERE zf.id_mdfe_pagamento_frete = z.id_mdfe_pagamento_frete AND zf.id_mdfe = pf.id_mdfe\n"
                        "                AND zf.tipo_pagamento = 1\n"
                        "                AND (z.data_vencimento < pr.data_vencimento\n"
                        "                  OR (z.data_vencimento = pr.data_vencimento AND z.id_mdfe_pagamento_prazo <= pr.id_mdfe_pagamento_prazo))),\n"
                        "            3, '0') nParcela_197,\n"
                        "       %1 dVenc_198, %2 vParcela_199,\n"
                        "       pr.id_mdfe_pagamento_prazo chave\n"
                        "  FROM KORVEL_FIS.MDFE_PAGAMENTO_PRAZO pr, KORVEL_FIS.MDFE_PAGAMENTO_FRETE pf\n"
                        " WHERE pf.id_mdfe_pagamento_frete = pr.id_mdfe_pagamento_frete\n"
                        "   AND pf.id_mdfe = :ID_MDFE\n"
                        "   AND pf.tipo_pagamento = 1\n"
                        " ORDER BY pr.data_vencimento, pr.id_mdfe_pagamento_prazo")
             .arg(dataMDFe(QStringLiteral("pr.data_vencimento")), valorMDFe(QStringLiteral("pr.valor")))},
    };
}

} // namespace

// Returns false, with both outputs untouched, when the manifest does not exist.
bool TVisaoMDFe::retornaEmpresaModeloMDFe(double id_mdfe, double& empresa, QString& modelo)
{
    auto q = NovaConsulta(QStringLiteral("SELECT codigo_empresa, modelo FROM KORVEL_FIS.MDFE WHERE id_mdfe = :ID_MDFE"));
    q->ParamByName(QStringLiteral("ID_MDFE"))->SetAsFloat(id_mdfe);
    q->Open();
    if (q->IsEmpty())
        return false;
    empresa = q->Fields(0)->AsFloat();
    // Trimming turns a model made of blanks into an empty one, which lets the caller's default
    // apply.
    modelo = q->Fields(1)->AsString().trimmed();
    return true;
}

// Looks up the starting date of a technical note for the manifest's own company and model and for
// the current environment.
Variant TVisaoMDFe::retornaDataVigenciaNotaTecnicaMDFe(const QString& nota, const QString& versao, double id_mdfe)
{
    double empresa = 0;
    QString modelo;
    // A manifest that cannot be found gets 1 January 2021, the date notaTecnicaVigente shuts out,
    // so its notes count as not in force.
    if (!retornaEmpresaModeloMDFe(id_mdfe, empresa, modelo))
        return Variant::FromDate(EncodeDate(2021, 1, 1));
    // A manifest saved without a model is looked up as 58, the MDF-e's model code.
    return f.retornaDataVigenciaNotaTecnica(nota, modelo.isEmpty() ? QStringLiteral("58") : modelo, f.letraAmbiente(true), versao, empresa);
}

bool TVisaoMDFe::notaTecnicaVigente(const QString& nota, const QString& versao, double id_mdfe)
{
    const Variant v = retornaDataVigenciaNotaTecnicaMDFe(nota, versao, id_mdfe);
    // No starting date means the note is not in force, and the fields that depend on it stay out.
    if (v.IsNull())
        return false;
    const double d = v.AsDateTime();
    // The lower bound is strict because 1 January 2021 serves as "no real date". A note starting
    // on 1 June 2021 is off until the server's date reaches that day and on from then. The
    // database server's clock is used, so a workstation's wrong date changes nothing.
    return d > EncodeDate(2021, 1, 1) && d <= U_Rotinas_BD::RetornaDataServidor();
}

// The number comes from a database sequence, so a number taken for a send that is later abandoned
// is not given out again and gaps are normal.
double TVisaoMDFe::gerarNumeroLoteMDFe() { return U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("korvel_fis.sq_mdfe_numero_lote")); }

// Saves the list as it stands in mdfe and needs id_mdfe filled.
void TVisaoMDFe::gravarTX2MDFe(const TMDFe& mdfe)
{
    // The stored copy only helps to read a send again; it never stops one.
    try {
        // The block commits by itself, which also commits any other change pending on the same
        // database session. Call it only when nothing there may still need a rollback.
        auto q = NovaConsulta(QStringLiteral("BEGIN\n"
                                             "  UPDATE KORVEL_FIS.MDFE SET ARQUIVO_TX2 = :TX2 WHERE ID_MDFE = :ID_MDFE;\n"
                                             "  COMMIT;\n"
                                             "END;"));
        // The lines are stored as one text with CR LF between them; the list in mdfe is not
        // changed.
        q->ParamByName(QStringLiteral("TX2"))->SetAsMemo(mdfe.MDFe.join(QStringLiteral("\r\n")));
        q->ParamByName(QStringLiteral("ID_MDFE"))->SetAsFloat(mdfe.id_mdfe);
        q->ExecSQL();
    } catch (const std::exception&) {
    }
}

// Needs mdfe.id_mdfe and a lot number from the caller; fills mdfe.MDFe and mdfe.chave_acesso. When
// it throws, the list may be empty or cut short and must not be sent.
void TVisaoMDFe::montarTX2MDFe(TMDFe& mdfe, double lote)
{
    // Starting from an empty list keeps a second call for the same manifest from adding to the
    // first text.
    mdfe.MDFe = QStringList();
    // A reference, so the lines added by the nested functions below land directly in mdfe.
    QStringList& lista = mdfe.MDFe;
    const double id = mdfe.id_mdfe;
    if (!f.Q_Parametros->Active())
        f.abrirParametros();

    // The technical responsible's hash covers this MDF-e's own key, read before the header.
    QString hash;
    // Tested again after the opening above, because the company may have no parameters row. In
    // that case no secret is asked for and the hash stays empty.
    if (f.Q_Parametros->Active() && !f.Q_Parametros->IsEmpty() && f.Q_Parametros->FieldByName(QStringLiteral("envia_hash_resp_tecnico"))->AsInteger() == 1) {
        auto chave = NovaConsulta(QStringLiteral("SELECT chave_acesso FROM KORVEL_FIS.MDFE WHERE id_mdfe = :ID_MDFE"));
        chave->ParamByName(QStringLiteral("ID_MDFE"))->SetAsFloat(id);
        chave->Open();
        // The CSRT is the installation's secret: never a column, never a built-in value.
        const QString csrt = RequiredInstallationSetting(QStringLiteral("EDOC_CSRT"));
        // The hash is made only from a full 44-character access key. Otherwise it stays empty,
        // which Oracle reads as NULL in hashCSRT_184.
        if (!chave->IsEmpty() && chave->Fields(0)->AsString().trimmed().size() == 44)
            hash = hashCSRT(csrt, chave->Fields(0)->AsString().trimmed());
    }

    // The hash is a parameter of this query, so it has to be ready before the query opens.
    auto cabecalho = NovaConsulta(kCabecalho);
    cabecalho->ParamByName(QStringLiteral("ID_MDFE"))->SetAsFloat(id);
    cabecalho->ParamByName(QStringLiteral("hashCSRT"))->SetAsString(hash);
    cabecalho->Open();
    // id_3 is the key with "MDFe" in front, so the reading starts after those four characters. A
    // manifest without a key yields just "MDFe" and therefore an empty string, which the next test
    // refuses.
    mdfe.chave_acesso = cabecalho->IsEmpty() ? QString() : cabecalho->FieldByName(QStringLiteral("id_3"))->AsString().mid(4, 44);
    if (mdfe.chave_acesso.trimmed().isEmpty())
        throw Exception(QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
    // The lot number is a double. Without the 'f' format and zero decimals, 1234567 would be
    // written as 1.23457e+06.
    lista << QStringLiteral("incluirenviMDFe") << QStringLiteral("idLote=") + QString::number(lote, 'f', 0)
          << QStringLiteral("versao=3.00");
    f.adicionarCamposTX2(lista, cabecalho.get());
    // The header is closed before any group is written; the groups below follow it in the text and
    // are not placed inside it.
    lista << QStringLiteral("salvarenviMDFe");
    cabecalho->Close();

    // Each switch is asked for the group that uses it, for this MDF-e.
    auto ligaNotas = [&](TQuery& q) {
        mdfe::liga(q, QStringLiteral("ID_MDFE"), Variant(id));
        // Finding out whether a note is in force costs database queries, so it is done only for a
        // switch that the statement names.
        for (const auto& [parametro, nota, versao] :
             {std::tuple{"NT_2021_001", "2021.001", "1.01"}, std::tuple{"NT_2021_002", "2021.002", "1.02"},
              std::tuple{"NT_2022_001", "2022.001", "1"}})
            for (int i = 0; i < q.ParamCount(); ++i)
                if (q.Params().Items(i)->Name().compare(QLatin1String(parametro), Qt::CaseInsensitive) == 0) {
                    // The SQL compares these switches with the number 1, hence an integer rather
                    // than a boolean.
                    mdfe::liga(q, QLatin1String(parametro),
                               Variant(qint64(notaTecnicaVigente(QLatin1String(nota), QLatin1String(versao), id) ? 1 : 0)));
                    // One call to liga fills every parameter of that name, so going on would only
                    // repeat the lookup.
                    break;
                }
    };
    // One group per row; inside, the groups a row holds.
    std::function<void(const Grupo&, const std::function<void(TQuery&)>&, const std::function<void(TQuery&)>&)> escreve =
        [&](const Grupo& g, const std::function<void(TQuery&)>& valores, const std::function<void(TQuery&)>& dentro) {
            // Each call has its own query. That lets a nested group run while the outer one is
            // still open on its current row.
            auto q = NovaConsulta(g.sql);
            // Values are bound before opening, since the query runs at that point.
            valores(*q);
            q->Open();
            GruposTX2(lista, *q, QLatin1String(g.abre), QLatin1String(g.fecha), [&] {
                // Called with the outer query on its current row, so the inner function can read
                // that row's fields to bind its own query. Groups with nothing inside pass an
                // empty function, which must not be called.
                if (dentro)
                    dentro(*q);
            });
        };

    for (const Grupo& g : gruposAntes())
        escreve(g, ligaNotas, {});
    escreve(Grupo{"incluirinfMunDescarga", "salvarinfMunDescarga", kMunicipioDescarga}, ligaNotas, [&](TQuery& municipio) {
        // Taken from the current town and bound below, so each town lists only its own documents.
        const QString ibge = municipio.FieldByName(QStringLiteral("cMunDescarga_46"))->AsString();
        for (const Grupo& d : gruposDescarga())
            escreve(d,
                    [&](TQuery& q) {
                        // The document queries need the manifest id as well as the town; the town
                        // alone would bring in documents of other manifests.
                        ligaNotas(q);
                        mdfe::liga(q, QStringLiteral("CODIGO_MUNICIPIO_IBGE"), Variant(ibge));
                    },
                    {});
    });
    for (const Grupo& g : gruposDepois()) {
        // Insurance is the one group of this list that holds another, so it is singled out here
        // and given an inner function.
        if (QLatin1String(g.abre) == QLatin1String("incluirseg")) {
            escreve(g, ligaNotas, [&](TQuery& seguro) {
                const Variant chave = seguro.FieldByName(QStringLiteral("chave"))->Value();
                // The endorsements query takes only the insurance id, so the manifest id and the
                // note switches are not bound for it.
                escreve(Grupo{"INCLUIRNAVER", "SALVARNAVER", kAverbacao},
                        [&](TQuery& q) { mdfe::liga(q, QStringLiteral("ID_MDFE_SEGURO"), chave); }, {});
            });
            // Without this the insurance would be written a second time by the general call below.
            continue;
        }
        escreve(g, ligaNotas, {});
    }
    // Saved only once the text is complete; an exception earlier leaves the previously stored copy
    // as it was.
    gravarTX2MDFe(mdfe);
}

} // namespace korvel::edoc
