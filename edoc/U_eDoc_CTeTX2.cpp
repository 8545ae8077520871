// The CT-e's tx2 block: the main record of one CT-e from KORVEL_FIS.V_CTE and the company's NF-e
// parameters, in the branch of its own layout (2.00, 3.00 or 4.00), then its child groups, the
// recipients' e-mail line, and the batch header of the older layouts.
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_GrupoTX2.h"
#include "edoc/U_eDoc_Textos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"

namespace korvel::edoc {

namespace {

// The layout branches, as conditions on a CT-e row aliased v (or c).
QString v2(const char* a = "v") { return QStringLiteral("NVL(%1.versao_modal, ' ') NOT IN ('3.00', '4.00')").arg(QLatin1String(a)); }
// Together with v2 and v4 this splits the rows into three branches with no overlap. A null version
// makes this comparison unknown, and such a row falls to v2, whose NVL turns null into a blank.
QString v3(const char* a = "v") { return QStringLiteral("%1.versao_modal = '3.00'").arg(QLatin1String(a)); }
QString v4(const char* a = "v") { return QStringLiteral("%1.versao_modal = '4.00'").arg(QLatin1String(a)); }
// The exact opposite of v2, for fields that came in with 3.00 and stayed in 4.00. A new layout
// would have to be added to both, or its rows would be treated as 2.00.
QString v34(const char* a = "v") { return QStringLiteral("%1.versao_modal IN ('3.00', '4.00')").arg(QLatin1String(a)); }

// Writes an amount as text with two decimals and a point, whatever the session's number settings:
// 1234.5 becomes "1234.50" and 0.5 becomes "0.50". FM removes the leading blanks. A null stays
// null.
QString valor(const QString& e) { return QStringLiteral("TO_CHAR(%1, 'FM999999999990.00')").arg(e); }
// Same idea for percentages, with room for three digits before the point: 12 becomes "12.00". From
// 1000 on Oracle returns # signs instead of the number.
QString taxa(const QString& e) { return QStringLiteral("TO_CHAR(%1, 'FM990.00')").arg(e); }
QString data(const QString& e) { return QStringLiteral("TO_CHAR(%1, 'YYYY-MM-DD')").arg(e); }
// Joins date and time with a "T", so two in the afternoon ends in "T14:00:00". The test for null
// is needed because Oracle joins a null as empty text, and a missing date would come out as "TT"
// cut down to a lone "T".
QString dataHora(const QString& e)
{
    return QStringLiteral("CASE WHEN %1 IS NOT NULL THEN TO_CHAR(%1, 'YYYY-MM-DD') || 'T' || TO_CHAR(%1, 'HH24:MI:SS') END").arg(e);
}
// Yields the expression when the condition holds and null otherwise. This is how the single query
// serves the three layouts: each column is present for each CT-e and is simply null where it does
// not apply.
QString se(const QString& condicao, const QString& e) { return QStringLiteral("CASE WHEN %1 THEN %2 END").arg(condicao, e); }

// The inner single quotes belong to the value, because it is placed in the SQL as a literal.
const QString kHomologacao = QStringLiteral("'CT-E EMITIDO EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'");

// A party's name: in homologation the tax authority's text (the sender's name in 4.00); nothing
// for a party the CT-e does not have.
QString nomeParte(const QString& parte)
{
    // The order of the cases matters: a party with neither CNPJ nor CPF is ruled out first, or the
    // homologation text would name a party that does not exist. A null environment counts as 2, so
    // the real name goes out just when the environment is 1.
    return QStringLiteral("CASE WHEN v.%1_CNPJ IS NULL AND v.%1_CPF IS NULL THEN NULL"
                          " WHEN NVL(v.tipo_ambiente, 2) <> 1 THEN CASE WHEN %2 THEN v.remetente_razao_social ELSE %3 END"
                          " ELSE v.%1_RAZAO_SOCIAL END")
        .arg(parte, v4(), kHomologacao);
}

QString indicadorIE(const QString& parte)
{
    // The non-contributor flag is tested first and wins over whatever the IE column holds. An IE
    // of "isento", in capitals or not and with blanks around it, gives 2.
    return QStringLiteral("CASE WHEN v.%1_NAO_CONTRIBUINTE = 1 THEN 9 WHEN UPPER(TRIM(v.%1_IE)) = 'ISENTO' THEN 2 ELSE 1 END").arg(parte);
}

// One column of the main SELECT: the SQL expression and the alias under which it is read.
// sqlPrincipal joins the two in the order the fields were added.
struct Campo {
    QString expressao;
    // A bare pointer that owns nothing. The entries point at string literals, which live as long
    // as the program; a pointer into a temporary string would dangle by the time the SQL is
    // joined.
    const char* nome;
};

// The party block of the main record: the fields given, in order, each from its party column.
void parte(QList<Campo>& campos, const QString& p, const QString& condicao, std::initializer_list<std::pair<const char*, const char*>> lista)
{
    // Each pair gives the column's ending and the alias, and the order of the list becomes the
    // order in the SELECT.
    for (const auto& [coluna, nome] : lista) {
        // "NOME" is no column but a marker for the rules of nomeParte. Other endings are joined to
        // the party: REMETENTE and CNPJ give v.REMETENTE_CNPJ.
        QString e = QLatin1String(coluna) == QLatin1String("NOME") ? nomeParte(p) : QStringLiteral("v.%1_%2").arg(p, QLatin1String(coluna));
        campos.append({condicao.isEmpty() ? e : se(condicao, e), nome});
    }
}

// The identification, the payer and the contingency of the main record.
void camposIdentificacao(QList<Campo>& c)
{
    // Several fields come straight from the 44-digit access key: its first two digits go out as
    // cUF_5 and its last as cDV_16, so they cannot disagree with the key. The referenced CT-e goes
    // to a different field by layout: chCTE_1414 for a complement in 3.00, RefCTE_21 for types 1
    // and 2 in 2.00.
    c << Campo{QStringLiteral("CASE WHEN %1 THEN '2.00' ELSE v.versao_modal END").arg(v2()), "versao_2"}
      << Campo{QStringLiteral("'CTe' || v.chave_acesso"), "id_3"} << Campo{QStringLiteral("SUBSTR(v.chave_acesso, 1, 2)"), "cUF_5"}
      << Campo{QStringLiteral("v.codigo_numerico"), "cCT_6"} << Campo{QStringLiteral("v.cfop"), "CFOP_7"}
      << Campo{QStringLiteral("v.natureza_operacao"), "natOp_8"} << Campo{se(v2(), QStringLiteral("v.forma_pagamento")), "forpag_9"}
      << Campo{QStringLiteral("v.modelo"), "mod_10"} << Campo{QStringLiteral("v.serie"), "serie_11"}
      << Campo{QStringLiteral("v.numero_documento"), "nCT_12"}
      << Campo{dataHora(QStringLiteral("v.data_emissao")) + QStringLiteral(" || ") + se(v34(), QStringLiteral("v.fuso_horario")), "dhEmi_13"}
      << Campo{QStringLiteral("v.tipo_impressao"), "tpImp_14"} << Campo{QStringLiteral("v.forma_emissao"), "tpEmis_15"}
      << Campo{QStringLiteral("SUBSTR(v.chave_acesso, 44, 1)"), "cDV_16"} << Campo{QStringLiteral("v.tipo_ambiente"), "tpAmb_17"}
      << Campo{QStringLiteral("v.tipo_cte"), "tpCTE_18"}
      << Campo{se(v3() + QStringLiteral(" AND v.tipo_cte = 1"), QStringLiteral("v.chave_cte_referenciado")), "chCTE_1414"}
      << Campo{QStringLiteral("0"), "procEmi_19"} << Campo{QStringLiteral("v.versao_processo"), "verProc_20"}
      << Campo{se(v2() + QStringLiteral(" AND v.tipo_cte IN (1, 2)"), QStringLiteral("v.chave_cte_referenciado")), "RefCTE_21"}
      << Campo{QStringLiteral("v.codigo_municipio_envio"), "cMunEnv_672"} << Campo{QStringLiteral("v.municipio_envio"), "xMunEnv_673"}
      << Campo{QStringLiteral("v.uf_envio"), "UFEnv_674"} << Campo{QStringLiteral("v.modal"), "modal_25"}
      << Campo{QStringLiteral("v.tipo_servico"), "tpServ_26"} << Campo{QStringLiteral("v.codigo_municipio_inicio"), "cMunIni_27"}
      << Campo{QStringLiteral("v.municipio_inicio"), "xMunIni_28"} << Campo{QStringLiteral("v.uf_inicio"), "UFini_29"}
      << Campo{QStringLiteral("v.codigo_municipio_fim"), "cMunFim_30"} << Campo{QStringLiteral("v.municipio_fim"), "xMunFim_31"}
      << Campo{QStringLiteral("v.uf_fim"), "UFFim_32"} << Campo{QStringLiteral("v.retira"), "retira_33"};
    // The payer.
    c << Campo{se(v34(), QStringLiteral("CASE v.tomador_papel WHEN 0 THEN %1 WHEN 1 THEN %2 WHEN 2 THEN %3 WHEN 3 THEN %4 WHEN 4 THEN %5 END")
                             .arg(indicadorIE(QStringLiteral("REMETENTE")), indicadorIE(QStringLiteral("EXPEDIDOR")),
                                  indicadorIE(QStringLiteral("RECEBEDOR")), indicadorIE(QStringLiteral("DESTINATARIO")),
                                  indicadorIE(QStringLiteral("TOMADOR")))),
               "indIEToma_1406"}
      << Campo{se(QStringLiteral("v.tomador_papel BETWEEN 0 AND 3"), QStringLiteral("v.tomador_papel")), "toma_36"}
      << Campo{se(QStringLiteral("v.tomador_papel = 4"), QStringLiteral("4")), "toma_38"};
    // Roles 0 to 3 point at a party already in the record, so toma_36 with the role is enough.
    // Role 4 is a payer who is none of those: toma_38 is used instead and the payer's own data has
    // to be written out.
    const QString quarto = QStringLiteral("v.tomador_papel = 4");
    // The payer's columns, null unless the role is 4, so a payer who is also the sender is not
    // written twice.
    for (const auto& [coluna, nome] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CNPJ", "cnpj_39"}, {"CPF", "cpf_40"}, {"IE", "IE_41"}, {"RAZAO_SOCIAL", "xNome_42"}, {"FANTASIA", "xFant_43"},
             {"FONE", "fone_44"}, {"LOGRADOURO", "xlgr_46"}, {"NUMERO", "nro_47"}, {"COMPLEMENTO", "xcpl_48"}, {"BAIRRO", "xBairro_49"},
             {"CODIGO_MUNICIPIO", "cMun_50"}, {"MUNICIPIO", "xMun_51"}, {"CEP", "cep_52"}, {"UF", "uf_53"}, {"CODIGO_PAIS", "cPais_54"},
             {"PAIS", "xPais_55"}, {"EMAIL", "Email_601"}})
        c << Campo{se(quarto, QStringLiteral("v.TOMADOR_") + QLatin1String(coluna)), nome};
    // These depend on setarFormaEmissaoCTe having run first: it stores the date and the
    // justification for mode 5 and clears them for the others.
    c << Campo{dataHora(QStringLiteral("v.contingencia_data")), "dhCont_602"} << Campo{QStringLiteral("v.contingencia_justificativa"), "xJust_603"}
      << Campo{QStringLiteral("v.observacao"), "xObs_87"};
}

// The issuer, the sender, dispatcher, receiver and recipient, the 2.00 pickup place and the totals.
void camposPartes(QList<Campo>& c)
{
    // The issuer: the company.
    c << Campo{QStringLiteral("v.emitente_cnpj"), "cnpj_95"} << Campo{QStringLiteral("v.emitente_ie"), "ie_96"}
      << Campo{QStringLiteral("CASE WHEN NVL(v.tipo_ambiente, 2) <> 1 THEN CASE WHEN %1 THEN v.remetente_razao_social ELSE %2 END"
                              " ELSE v.emitente_razao_social END")
                   .arg(v4(), kHomologacao),
               "xNome_97"}
      << Campo{QStringLiteral("v.emitente_fantasia"), "xFant_98"} << Campo{QStringLiteral("v.emitente_logradouro"), "xLgr_100"}
      << Campo{QStringLiteral("v.emitente_numero"), "nro_101"} << Campo{QStringLiteral("v.emitente_complemento"), "xCpl_102"}
      << Campo{QStringLiteral("v.emitente_bairro"), "xBairro_103"} << Campo{QStringLiteral("v.emitente_codigo_municipio"), "cMun_104"}
      << Campo{QStringLiteral("v.emitente_municipio"), "xMun_105"} << Campo{QStringLiteral("v.emitente_cep"), "cep_106"}
      << Campo{QStringLiteral("v.emitente_uf"), "uf_107"} << Campo{QStringLiteral("v.emitente_fone"), "fone_110"}
      << Campo{se(v4(), QStringLiteral("v.regime_tributario")), "CRT_1573"};
    // The four parties are added without a condition. For one the CT-e does not have, the name is
    // held back by nomeParte, and the remaining fields carry whatever the view gives.
    parte(c, QStringLiteral("REMETENTE"), QString(),
          {{"CNPJ", "cnpj_112"}, {"CPF", "cpf_113"}, {"IE", "ie_114"}, {"NOME", "xNome_115"}, {"FANTASIA", "xFant_116"}, {"FONE", "fone_117"},
           {"LOGRADOURO", "xLgr_119"}, {"NUMERO", "nro_120"}, {"COMPLEMENTO", "xCpl_121"}, {"BAIRRO", "xBairro_122"},
           {"CODIGO_MUNICIPIO", "cMun_123"}, {"MUNICIPIO", "xMun_124"}, {"CEP", "cep_125"}, {"UF", "uf_126"}, {"CODIGO_PAIS", "cPais_127"},
           {"PAIS", "xPais_128"}, {"EMAIL", "email_604"}});
    parte(c, QStringLiteral("EXPEDIDOR"), QString(),
          {{"CNPJ", "cnpj_165"}, {"CPF", "cpf_166"}, {"IE", "ie_167"}, {"NOME", "xNome_168"}, {"FONE", "fone_169"}, {"LOGRADOURO", "xLgr_171"},
           {"NUMERO", "nro_172"}, {"COMPLEMENTO", "xCpl_173"}, {"BAIRRO", "xBairro_174"}, {"CODIGO_MUNICIPIO", "cMun_175"},
           {"MUNICIPIO", "xMun_176"}, {"CEP", "CEP_177"}, {"UF", "UF_178"}, {"CODIGO_PAIS", "cpais_179"}, {"PAIS", "xPais_180"}});
    parte(c, QStringLiteral("RECEBEDOR"), QString(),
          {{"CNPJ", "cnpj_182"}, {"CPF", "cpf_183"}, {"IE", "ie_184"}, {"NOME", "xNome_185"}, {"FONE", "fone_186"}, {"LOGRADOURO", "xLgr_188"},
           {"NUMERO", "nro_189"}, {"COMPLEMENTO", "xCpl_190"}, {"BAIRRO", "xBairro_191"}, {"CODIGO_MUNICIPIO", "cMun_192"},
           {"MUNICIPIO", "xMun_193"}, {"CEP", "CEP_194"}, {"UF", "UF_195"}, {"CODIGO_PAIS", "cpais_196"}, {"PAIS", "xPais_197"}});
    // The recipient is added in two calls so that isuf_204 falls between the phone and the
    // address, keeping the columns in the order of their numbers.
    parte(c, QStringLiteral("DESTINATARIO"), QString(),
          {{"CNPJ", "cnpj_199"}, {"CPF", "cpf_200"}, {"IE", "ie_201"}, {"NOME", "xNome_202"}, {"FONE", "fone_203"}});
    // The recipient's SUFRAMA registration: no entity of this schema carries one.
    c << Campo{QStringLiteral("CAST(NULL AS VARCHAR2(9))"), "isuf_204"};
    parte(c, QStringLiteral("DESTINATARIO"), QString(),
          {{"LOGRADOURO", "xLgr_206"}, {"NUMERO", "nro_207"}, {"COMPLEMENTO", "xCpl_208"}, {"BAIRRO", "xBairro_209"},
           {"CODIGO_MUNICIPIO", "cMun_210"}, {"MUNICIPIO", "xMun_211"}, {"CEP", "cep_212"}, {"UF", "uf_213"}, {"CODIGO_PAIS", "cPais_214"},
           {"PAIS", "xPais_215"}, {"EMAIL", "email_608"}});
    // The pickup place of the 2.00 layout.
    const QString retirada = v2() + QStringLiteral(" AND v.retirada_diferente = 1");
    // Null unless the layout is 2.00 and the pickup place is marked as different.
    for (const auto& [coluna, nome] : std::initializer_list<std::pair<const char*, const char*>>{
             {"CNPJ", "cnpj_217"}, {"RAZAO_SOCIAL", "xNome_219"}, {"LOGRADOURO", "xLgr_220"}, {"NUMERO", "nro_221"}, {"BAIRRO", "xBairro_223"},
             {"CODIGO_MUNICIPIO", "cMun_224"}, {"MUNICIPIO", "xMun_225"}, {"UF", "uf_226"}})
        c << Campo{se(retirada, QStringLiteral("v.RETIRADA_") + QLatin1String(coluna)), nome};
    // The total of the service and the amount to receive are separate columns of the view; neither
    // is worked out here.
    c << Campo{valor(QStringLiteral("v.valor_prestacao_servico_total")), "vTPrest_228"}
      << Campo{valor(QStringLiteral("v.valor_receber")), "vRec_229"};
}

// ICMS: one group by the tax code, and the simple-regime flag.
void camposICMS(QList<Campo>& c)
{
    // The common start of the tax groups, left open at the end so that each group adds its own
    // code. The codes exclude one another, so a CT-e fills the fields of one group and the rest
    // stay null. Companies under Simples Nacional match none of them and get indSN_635 instead.
    const QString icms = QStringLiteral("NVL(v.icms_simples_nacional, 0) <> 1 AND v.icms_cst = ");
    // The relief amount and the benefit code are the same two expressions in several groups; just
    // the alias they go out under differs.
    const QString deson = valor(QStringLiteral("v.valor_desoneracao_icms"));
    const QString benef = QStringLiteral("v.codigo_beneficio_icms");
    // Puts one condition on a whole list of fields, so the fields of a group appear or vanish
    // together.
    auto icmsCampos = [&](const QString& cond, std::initializer_list<std::pair<QString, const char*>> lista) {
        for (const auto& [e, nome] : lista)
            c << Campo{se(cond, e), nome};
    };
    // With code '00', for instance, cst_609 to vICMS_612 are filled, while cst_613 and the other
    // codes' fields are null in the same row.
    icmsCampos(icms + QStringLiteral("'00'"), {{QStringLiteral("v.icms_cst"), "cst_609"},
                                               {valor(QStringLiteral("v.icms_base")), "vBC_610"},
                                               {taxa(QStringLiteral("v.icms_aliquota")), "pICMS_611"},
                                               {valor(QStringLiteral("v.icms_valor")), "vICMS_612"}});
    icmsCampos(icms + QStringLiteral("'20'"), {{QStringLiteral("v.icms_cst"), "cst_613"},
                                               {taxa(QStringLiteral("v.icms_reducao_base")), "pRedBC_614"},
                                               {valor(QStringLiteral("v.icms_base")), "vBC_615"},
                                               {taxa(QStringLiteral("v.icms_aliquota")), "pICMS_616"},
                                               {valor(QStringLiteral("v.icms_valor")), "vICMS_617"}});
    // Relief and benefit code were given to the group in a call of its own because they need the
    // layout condition on top of the tax code.
    icmsCampos(icms + QStringLiteral("'20' AND ") + v34(), {{deson, "vICMSDeson_522"}, {benef, "cBenef_523"}});
    // chopped(3) cuts the " = " off the end of the common start, so that " IN (...)" can follow
    // the column name. A change to the end of that text, even one blank, would break the SQL built
    // here.
    icmsCampos(icms.chopped(3) + QStringLiteral(" IN ('40', '41', '51')"), {{QStringLiteral("v.icms_cst"), "cst_618"}});
    icmsCampos(icms.chopped(3) + QStringLiteral(" IN ('40', '41', '51', '45') AND ") + v34(),
               {{deson, "vICMSDeson_524"}, {benef, "cBenef_525"}});
    // Code '60' takes its base, amount and rate from the withheld-tax columns and not from the
    // ordinary ICMS ones.
    icmsCampos(icms + QStringLiteral("'60'"), {{QStringLiteral("v.icms_cst"), "cst_619"},
                                               {valor(QStringLiteral("v.icms_base_st_retido")), "vBCSTRet_620"},
                                               {valor(QStringLiteral("v.icms_valor_st_retido")), "vICMSSTRet_621"},
                                               {taxa(QStringLiteral("v.icms_aliquota_st_retido")), "pICMSSTRet_622"}});
    icmsCampos(icms + QStringLiteral("'60' AND ") + v34(), {{deson, "vICMSDeson_526"}, {benef, "cBenef_527"}});
    // Code '90' is split by place: this branch is for a service that starts in the issuer's own
    // state.
    const QString mesmaUF = icms + QStringLiteral("'90' AND v.uf_inicio = v.emitente_uf");
    icmsCampos(mesmaUF, {{QStringLiteral("v.icms_cst"), "cst_624"},
                         {taxa(QStringLiteral("v.icms_reducao_base")), "pRedBC_625"},
                         {valor(QStringLiteral("v.icms_base")), "vBC_626"},
                         {taxa(QStringLiteral("v.icms_aliquota")), "pICMS_627"},
                         {valor(QStringLiteral("v.icms_valor")), "vICMS_628"}});
    icmsCampos(mesmaUF + QStringLiteral(" AND ") + v34(), {{deson, "vICMSDeson_528"}, {benef, "cBenef_529"}});
    // The other half of code '90'. A start in SP with an issuer in MG goes here, and so does a row
    // where one of the two states is missing: NVL makes it a blank, which differs from the other
    // state, while the plain comparison above would not match it.
    const QString outraUF = icms + QStringLiteral("'90' AND NVL(v.uf_inicio, ' ') <> NVL(v.emitente_uf, ' ')");
    icmsCampos(outraUF, {{QStringLiteral("v.icms_cst"), "cst_630"},
                         {taxa(QStringLiteral("v.icms_reducao_base")), "pRedBCOutraUF_631"},
                         {valor(QStringLiteral("v.icms_base")), "vBCOutraUF_632"},
                         {taxa(QStringLiteral("v.icms_aliquota")), "pICMSOutraUF_633"},
                         {valor(QStringLiteral("v.icms_valor")), "vICMSOutraUF_634"}});
    icmsCampos(outraUF + QStringLiteral(" AND ") + v34(), {{deson, "vICMSDeson_530"}, {benef, "cBenef_531"}});
    // The counterpart of the NVL test in the common start: with the flag at 1 none of the code
    // groups applies and this field alone marks the regime.
    c << Campo{se(QStringLiteral("v.icms_simples_nacional = 1"), QStringLiteral("1")), "indSN_635"}
      << Campo{QStringLiteral("v.informacao_fisco"), "infAdFisco_267"};
}

// Cargo and billing, the substitute and annulment CT-e, the road modal, the destination state's
// share and the technical responsible.
void camposCargaEReferencias(QList<Campo>& c)
{
    // Types 0 and 3, the latter being the substitute handled further down, carry cargo, billing
    // and road data. For types 1 and 2 these fields are null.
    const QString tipo03 = QStringLiteral("v.tipo_cte IN (0, 3)");
    // Cargo and billing.
    c << Campo{se(tipo03, valor(QStringLiteral("v.valor_total_carga"))), "vCarga_671"}
      << Campo{se(tipo03, QStringLiteral("v.produto_predominante")), "proPred_271"}
      << Campo{se(tipo03, QStringLiteral("CASE WHEN %1 THEN '2.00' ELSE v.versao_modal END").arg(v2())), "versaoModal_636"}
      << Campo{se(tipo03, QStringLiteral("v.numero_documento")), "nfat_637"}
      << Campo{se(tipo03, valor(QStringLiteral("v.valor_prestacao_servico_total"))), "vOrig_638"}
      << Campo{QStringLiteral("CAST(NULL AS VARCHAR2(15))"), "vDesc_639"}
      << Campo{se(tipo03, valor(QStringLiteral("v.valor_prestacao_servico_total"))), "vLiq_640"};
    // A substitute CT-e.
    const QString sub = QStringLiteral("v.tipo_cte = 3");
    // For a substitute whose payer issued another kind of document: that document is described by
    // its CNPJ, number, value and date, where the flags of the NF-e and the CT-e give a key.
    const QString infTomador = sub + QStringLiteral(" AND v.ctesub_inf_nfe_cte_tomador = 1");
    c << Campo{se(sub, QStringLiteral("v.chave_cte_referenciado")), "chcte_452"}
      << Campo{se(sub + QStringLiteral(" AND ") + v4(), QStringLiteral("CASE WHEN v.ctesub_altera_tomador = 1 THEN 1 END")), "indAlteraToma_1412"}
      << Campo{se(sub + QStringLiteral(" AND v.ctesub_chv_nfe_emitido_tomador = 1"), QStringLiteral("v.ctesub_chave_nfe")), "refNFe_454"}
      << Campo{se(sub + QStringLiteral(" AND v.ctesub_chv_cte_emitido_tomador = 1 AND NOT ") + v4(), QStringLiteral("v.ctesub_chave_cte")),
               "refCTe_463"}
      << Campo{se(infTomador, QStringLiteral("v.ctesub_cnpj")), "cnpj_456"} << Campo{se(infTomador, QStringLiteral("v.ctesub_modelo")), "mod_457"}
      << Campo{se(infTomador, QStringLiteral("v.ctesub_serie")), "serie_458"} << Campo{se(infTomador, QStringLiteral("v.ctesub_numero")), "nro_460"}
      << Campo{se(infTomador, valor(QStringLiteral("v.ctesub_valor"))), "valor_461"}
      << Campo{se(infTomador, data(QStringLiteral("v.ctesub_data_emissao"))), "dEmi_462"}
      << Campo{se(sub + QStringLiteral(" AND v.ctesub_tomador_icms = 0 AND ") + v2(), QStringLiteral("v.ctesub_chave_cte")), "refCTeAnu_465"};
    // An annulment CT-e.
    const QString anula = QStringLiteral("v.tipo_cte = 2 AND NOT ") + v4();
    // In SQL the NOT in this condition covers just the comparison after it, not the rest joined by
    // AND. The referenced key and date go out here for type 2 outside 4.00.
    c << Campo{se(anula, QStringLiteral("v.chave_cte_referenciado")), "chCTe_509"}
      << Campo{se(anula, data(QStringLiteral("v.data_emissao_referenciado"))), "dEmi_510"};
    // Road modal, and the first driver.
    c << Campo{se(tipo03, QStringLiteral("v.rntrc")), "rntrc_305"} << Campo{se(v2(), data(QStringLiteral("v.data_prevista_entrega"))), "dPrev_306"}
      << Campo{se(v2(), QStringLiteral("v.lotacao")), "lota_307"} << Campo{se(v2(), QStringLiteral("v.ciot")), "CIOT_1001"}
      << Campo{se(tipo03, QStringLiteral("(SELECT m.nome FROM KORVEL_FIS.cte_motorista m WHERE m.id_cte_motorista = "
                                         "(SELECT MIN(m2.id_cte_motorista) FROM KORVEL_FIS.cte_motorista m2 WHERE m2.id_cte = v.id_cte))")),
               "xNome_354"}
      << Campo{se(tipo03, QStringLiteral("(SELECT LPAD(KORVEL.so_numero(m.cpf), 11, '0') FROM KORVEL_FIS.cte_motorista m WHERE m.id_cte_motorista = "
                                         "(SELECT MIN(m2.id_cte_motorista) FROM KORVEL_FIS.cte_motorista m2 WHERE m2.id_cte = v.id_cte))")),
               "cpf_355"};
    // The same referenced key again, for a complement in 2.00. The 3.00 complement has it under
    // chCTE_1414, and the 4.00 one gets it in gruposComplementoCTe.
    c << Campo{se(v2() + QStringLiteral(" AND v.tipo_cte = 1"), QStringLiteral("v.chave_cte_referenciado")), "chave_467"};
    // The share of the destination state.
    const QString partilha = QStringLiteral("NVL(v.icms_uf_fim_aliquota, 0) > 0");
    // The whole block hangs on the destination state's rate. With a rate that is null or 0 the
    // eight fields are null together, so no half-filled share goes out; with 18 the rate is
    // written as "18.00".
    c << Campo{se(partilha, valor(QStringLiteral("v.icms_uf_fim_base"))), "vBCUFFim_676"}
      << Campo{se(partilha, taxa(QStringLiteral("v.icms_uf_fim_aliquota"))), "pICMSUFFim_677"}
      << Campo{se(partilha, taxa(QStringLiteral("v.icms_inter_aliquota"))), "pICMSInter_678"}
      << Campo{se(partilha, taxa(QStringLiteral("v.icms_inter_partilha"))), "pICMSInterPart_679"}
      << Campo{se(partilha, valor(QStringLiteral("v.icms_uf_fim_valor"))), "vICMSUFFim_680"}
      << Campo{se(partilha, valor(QStringLiteral("v.icms_uf_inicio_valor"))), "vICMSUFIni_681"}
      << Campo{se(partilha, taxa(QStringLiteral("v.fcp_uf_fim_aliquota"))), "pFCPUFFim_682"}
      << Campo{se(partilha, valor(QStringLiteral("v.fcp_uf_fim_valor"))), "vFCPUFFim_683"};
    // The technical responsible.
    const QString hash = QStringLiteral("NVL(p.envia_hash_resp_tecnico, 0) = 1");
    // These come from the company's parameters. The hash is no column but the parameter :hashCSRT,
    // which montarTX2CTe must bind for each CT-e. The CAST gives the bound value a fixed type and
    // length inside the CASE.
    c << Campo{QStringLiteral("p.resp_tecnico_cnpj"), "CNPJ_471"} << Campo{QStringLiteral("p.resp_tecnico_contato"), "xContato_472"}
      << Campo{QStringLiteral("p.resp_tecnico_email"), "email_473"} << Campo{QStringLiteral("p.resp_tecnico_fone"), "fone_474"}
      << Campo{se(hash, QStringLiteral("p.id_csrt_resp_tecnico")), "idCSRT_475"}
      << Campo{se(hash, QStringLiteral("CAST(:hashCSRT AS VARCHAR2(40))")), "hashCSRT_476"};
}

// Builds the one SELECT behind the main record. It needs two parameters, id_cte and hashCSRT. The
// text does not depend on a CT-e, because the layout is decided by the conditions inside it, so it
// can be built once and run again.
QString sqlPrincipal()
{
    QList<Campo> c;
    // The order of these four calls is the order of the columns in the SELECT.
    camposIdentificacao(c);
    camposPartes(c);
    camposICMS(c);
    camposCargaEReferencias(c);
    QStringList linhas;
    // Each entry becomes one line, for example "v.modelo mod_10". The commas are added by the join
    // below, so a field can be added or removed without minding its neighbours.
    for (const Campo& campo : c)
        linhas << QStringLiteral("       ") + campo.expressao + QLatin1Char(' ') + QLatin1String(campo.nome);
    // Added after the loop, so the list ends with a plain column under its own name.
    linhas << QStringLiteral("       v.id_cte");
    // The (+) keeps the CT-e when its company has no parameter row; the fields of the technical
    // responsible are then null. Without it the query would be empty and montarTX2CTe would report
    // a missing access key.
    return QStringLiteral("SELECT\n") + linhas.join(QStringLiteral(",\n"))
           + QStringLiteral("\n  FROM KORVEL_FIS.V_CTE v, KORVEL_NFE.PARAMETROS p\n"
                            " WHERE p.codigo_empresa (+) = v.codigo_empresa\n"
                            "   AND v.id_cte = :id_cte");}

// Runs a group's query for the CT-e and writes each row as the group its name gives, at most
// `maximo` rows; the query is closed on the way out, also after a failure.
void grupo(QStringList& lista, const QString& sql, double id_cte, const std::function<QString(TQuery&)>& nomeGrupo,
           const std::function<void(TQuery&)>& dentro = {}, int maximo = -1)
{
    // Each call has a query of its own, so a group can call this function again for its inner
    // groups while the outer rows are still being read.
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(sql);
    // The texts passed in must contain :id_cte. It is set by name, which also covers a text that
    // uses it twice, as the UNION of the complement does.
    q.ParamByName(QStringLiteral("id_cte"))->SetAsFloat(id_cte);
    // Declared before the Open, so its destructor closes the query even if the Open or a group
    // fails. It holds a reference to q and is destroyed before it, being declared after it.
    struct Fecha {
        TQuery& q;
        ~Fecha() { q.Close(); }
    } fecha{q};
    q.Open();
    // A negative maximum means no limit. With 4 and six rows, the first four are written and the
    // loop stops, so the query's ORDER BY decides which ones are kept.
    for (int n = 0; !q.Eof() && (maximo < 0 || n < maximo); q.Next(), ++n) {
        // Asked for on each row, since one query can yield groups of different names. "InfNFe"
        // gives a group between "incluirInfNFe" and "salvarInfNFe".
        const QString nome = nomeGrupo(q);
        // The callback lets the caller write further groups inside this one, with the query still
        // on the row they belong to.
        GrupoTX2(lista, q, QStringLiteral("incluir") + nome, QStringLiteral("salvar") + nome, [&] {
            if (dentro)
                dentro(q);
        });
    }
}

// Shared by the two document queries: complements (1), annulments (2) and services 3 and 4 list no
// carried documents. The text needs the alias c and an open WHERE before it. A missing service
// type counts as 0 and passes. The last newline keeps it apart from the ORDER BY that follows.
const QString kTiposDocumentos = QStringLiteral("   AND c.tipo_cte NOT IN (1, 2)\n   AND NVL(c.tipo_servico, 0) NOT IN (3, 4)\n");

// The invoices the CT-e carries.
void gruposNotasCTe(QStringList& lista, double id)
{
    // Carried invoices: an NF-e by its key, a paper invoice by its values.
    grupo(lista, QStringLiteral(
              "SELECT CASE WHEN LPAD(d.modelo, 2, '0') <> '55' THEN LPAD(d.modelo, 2, '0') END mod_605,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') <> '55' THEN d.serie END serie_132,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') <> '55' THEN d.numero END nDoc_133,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') <> '55' THEN TO_CHAR(d.data_emissao, 'YYYY-MM-DD') END dEmi_134,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') <> '55' THEN TO_CHAR(d.valor_base_icms, 'FM999999999990.00') END vBC_135,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') <> '55' THEN TO_CHAR(d.valor_icms, 'FM999999999990.00') END vICMS_136,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') <> '55' THEN TO_CHAR(d.valor_base_st, 'FM999999999990.00') END vBCST_137,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') <> '55' THEN TO_CHAR(d.valor_st, 'FM999999999990.00') END vST_138,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') <> '55' THEN TO_CHAR(d.valor_produtos, 'FM999999999990.00') END vProd_139,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') <> '55' THEN TO_CHAR(d.valor_nota, 'FM999999999990.00') END vNF_140,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') <> '55' THEN d.cfop END nCFOP_141,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') <> '55' AND ")
              + v2("c") + QStringLiteral(" AND c.retirada_diferente = 1 THEN v.retirada_cnpj END cnpj_145,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') <> '55' AND ") + v2("c") + QStringLiteral(" AND c.retirada_diferente = 1 THEN v.retirada_razao_social END xNome_147,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') <> '55' AND ") + v2("c") + QStringLiteral(" AND c.retirada_diferente = 1 THEN v.retirada_logradouro END xLgr_148,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') <> '55' AND ") + v2("c") + QStringLiteral(" AND c.retirada_diferente = 1 THEN v.retirada_numero END nro_149,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') <> '55' AND ") + v2("c") + QStringLiteral(" AND c.retirada_diferente = 1 THEN v.retirada_bairro END xBairro_151,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') <> '55' AND ") + v2("c") + QStringLiteral(" AND c.retirada_diferente = 1 THEN v.retirada_codigo_municipio END cMun_152,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') <> '55' AND ") + v2("c") + QStringLiteral(" AND c.retirada_diferente = 1 THEN v.retirada_municipio END xMun_153,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') <> '55' AND ") + v2("c") + QStringLiteral(" AND c.retirada_diferente = 1 THEN v.retirada_uf END uf_154,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') = '55' THEN d.chave_acesso END chave_156,\n"
              "       CASE WHEN LPAD(d.modelo, 2, '0') = '55' THEN d.pin END pin_157,\n"
              "       d.id_cte_documento\n"
              "  FROM KORVEL_FIS.cte_documento d, KORVEL_FIS.cte c, KORVEL_FIS.V_CTE v\n"
              " WHERE c.id_cte = d.id_cte\n"
              "   AND v.id_cte = c.id_cte\n"
              "   AND d.id_cte = :id_cte\n"
              "   AND LPAD(d.modelo, 2, '0') IN ('01', '04', '55')\n") + kTiposDocumentos + QStringLiteral(
              " ORDER BY d.id_cte_documento"),
          id, [](TQuery& q) { return q.FieldByName(QStringLiteral("mod_605"))->IsNull() ? QStringLiteral("InfNFe") : QStringLiteral("InfNF"); });

    // Carried documents that are not invoices. The models here, 00, 10 and 99, and those of the
    // query above, 01, 04 and 55, do not overlap, so a document is written once. LPAD makes a
    // stored "0" match "00". Model 99 goes out with a fixed description, the others with their
    // own.
    grupo(lista, QStringLiteral(
              "SELECT LPAD(d.modelo, 2, '0') tpDoc_159, CASE WHEN LPAD(d.modelo, 2, '0') = '99' THEN 'Outros' ELSE d.descricao_outros END descOutros_160,\n"
              "       d.numero nDoc_161, TO_CHAR(d.data_emissao, 'YYYY-MM-DD') dEmi_162, TO_CHAR(d.valor_nota, 'FM999999999990.00') vDocFisc_163,\n"
              "       TO_CHAR(d.data_prevista, 'YYYY-MM-DD') dPrev_801, d.id_cte_documento\n"
              "  FROM KORVEL_FIS.cte_documento d, KORVEL_FIS.cte c\n"
              " WHERE c.id_cte = d.id_cte\n"
              "   AND d.id_cte = :id_cte\n"
              "   AND LPAD(d.modelo, 2, '0') IN ('00', '10', '99')\n") + kTiposDocumentos + QStringLiteral(
              " ORDER BY d.id_cte_documento"),
          id, [](TQuery&) { return QStringLiteral("InfOutros"); });

    // The parts that make up the service price, with names cut to 15 characters. Type 1 is left
    // out because a complement has components of its own, written in gruposComplementoCTe.
    grupo(lista, QStringLiteral(
              "SELECT SUBSTR(m.nome, 1, 15) xNome_231, TO_CHAR(s.valor, 'FM999999999990.00') vComp_232, s.id_cte_servico_componente\n"
              "  FROM KORVEL_FIS.cte_servico_componente s, KORVEL_MAT.material m, KORVEL_FIS.cte c\n"
              " WHERE m.codigo_material = s.codigo_material\n"
              "   AND c.id_cte = s.id_cte\n"
              "   AND s.id_cte = :id_cte\n"
              "   AND c.tipo_cte <> 1\n"
              " ORDER BY s.id_cte_servico_componente"),
          id, [](TQuery&) { return QStringLiteral("Comp"); });

    // The kind of measure is taken from the unit and, where the unit has none or is not found,
    // from the cargo row; the outer join keeps such rows. Quantities have four decimals, so 1500
    // becomes "1500.0000".
    grupo(lista, QStringLiteral(
              "SELECT g.codigo_unidade_cte cUnid_274, NVL(u.tipo_medida_cte, g.tipo_medida) tpMed_275,\n"
              "       TO_CHAR(g.quantidade, 'FM99999999990.0000') qCarga_276, g.id_cte_carga\n"
              "  FROM KORVEL_FIS.cte_carga g, KORVEL_MAT.unidade_medida u, KORVEL_FIS.cte c\n"
              " WHERE u.codigo_unidade_medida (+) = g.codigo_unidade_medida\n"
              "   AND c.id_cte = g.id_cte\n"
              "   AND g.id_cte = :id_cte\n"
              "   AND c.tipo_cte IN (0, 3)\n"
              " ORDER BY g.id_cte_carga"),
          id, [](TQuery&) { return QStringLiteral("infQ"); });

    // Insurance goes out as a group just in the 2.00 layout. A substitute, type 3, goes without
    // the endorsement number, and a cargo value of zero or null yields null instead of "0.00".
    grupo(lista, QStringLiteral(
              "SELECT s.responsavel_seguro respSeg_299, s.nome_seguradora xSeg_300, s.numero_apolice nApol_301,\n"
              "       CASE WHEN c.tipo_cte = 0 THEN s.numero_averbacao END nAver_302,\n"
              "       CASE WHEN NVL(s.valor_carga, 0) <> 0 THEN TO_CHAR(s.valor_carga, 'FM999999999990.00') END vCarga_675, s.id_cte_seguro\n"
              "  FROM KORVEL_FIS.cte_seguro s, KORVEL_FIS.cte c\n"
              " WHERE c.id_cte = s.id_cte\n"
              "   AND s.id_cte = :id_cte\n"
              "   AND c.tipo_cte IN (0, 3)\n"
              "   AND ") + v2("c") + QStringLiteral("\n"
              " ORDER BY s.id_cte_seguro"),
          id, [](TQuery&) { return QStringLiteral("seg"); });
}

// The documents the CT-e follows.
void gruposAnterioresCTe(QStringList& lista, double id)
{
    // Previous documents: one issuer, then one group per previous CT-e inside it.
    grupo(lista, QStringLiteral(
              "SELECT a.emissor_cnpj CNPJ_284, a.emissor_ie IE_286, a.emissor_uf UF_287, a.emissor_nome xNome_288, a.id_cte\n"
              "  FROM KORVEL_FIS.cte_documento_anterior a, KORVEL_FIS.cte c\n"
              " WHERE c.id_cte = a.id_cte\n"
              "   AND a.id_cte = :id_cte\n"
              "   AND NVL(c.tipo_servico, 0) NOT IN (3, 4)\n"
              " GROUP BY a.emissor_cnpj, a.emissor_ie, a.emissor_uf, a.emissor_nome, a.id_cte"),
          id, [](TQuery&) { return QStringLiteral("emiDocAnt"); },
          [&](TQuery&) {
              // The inner query filters by the CT-e and not by the issuer, so it returns the same
              // keys whichever outer row is current. The limit of 1 on the outer group is what
              // keeps this list from being written once for each issuer.
              grupo(lista, QStringLiteral(
                        "SELECT a.chave_cte chCTe_1410, a.id_cte_documento_anterior\n"
                        "  FROM KORVEL_FIS.cte_documento_anterior a, KORVEL_FIS.cte c\n"
                        " WHERE c.id_cte = a.id_cte\n"
                        "   AND a.id_cte = :id_cte\n"
                        "   AND NVL(c.tipo_servico, 0) NOT IN (3, 4)\n"
                        " ORDER BY a.id_cte_documento_anterior"),
                    id, [](TQuery&) { return QStringLiteral("idDocAntEle"); });
          },
          1);

    // Takes the same table as the group above but for service type 4, which that one excludes, so
    // a CT-e gets one of the two groups and never both.
    grupo(lista, QStringLiteral(
              "SELECT a.chave_cte ChCTeMultimodal_1415, a.id_cte_documento_anterior\n"
              "  FROM KORVEL_FIS.cte_documento_anterior a, KORVEL_FIS.cte c\n"
              " WHERE c.id_cte = a.id_cte\n"
              "   AND a.id_cte = :id_cte\n"
              "   AND c.tipo_servico = 4\n"
              " ORDER BY a.id_cte_documento_anterior"),
          id, [](TQuery&) { return QStringLiteral("infCTeMultimodal"); });
}

// The CT-e a complement completes.
void gruposComplementoCTe(QStringList& lista, double id)
{
    // A complement: its rows with their components; from layout 4.00 one row with the key.
    grupo(lista, QStringLiteral(
              "SELECT k.chave_cte chave_467, CAST(NULL AS VARCHAR2(44)) chCTE_1414, k.id_cte_complemento\n"
              "  FROM KORVEL_FIS.cte_complemento k, KORVEL_FIS.cte c\n"
              " WHERE c.id_cte = k.id_cte\n"
              "   AND k.id_cte = :id_cte\n"
              "   AND c.tipo_cte = 1\n"
              "   AND NVL(c.versao_modal, ' ') <> '4.00'\n"
              "UNION ALL\n"
              "SELECT CAST(NULL AS VARCHAR2(44)) chave_467, c.chave_cte_referenciado chCTE_1414, 0 id_cte_complemento\n"
              "  FROM KORVEL_FIS.cte c\n"
              " WHERE c.id_cte = :id_cte\n"
              "   AND c.tipo_cte = 1\n"
              "   AND c.versao_modal = '4.00'\n"
              " ORDER BY 3"),
          id, [](TQuery&) { return QStringLiteral("infCTeComp"); },
          [&](TQuery& k) {
              // The 4.00 half of the UNION has no complement row behind it and reports the id as
              // 0.
              const double complemento = k.FieldByName(QStringLiteral("id_cte_complemento"))->AsFloat();
              // With an id of 0 there are no components to look for; the group then holds just the
              // key.
              if (complemento <= 0)
                  return;
              // A query of its own, because k is still open on the complement's row and the outer
              // loop has to go on from there.
              TQuery q(nullptr);
              q.SetDatabaseName(QStringLiteral("Data_Base"));
              q.SQL().SetText(QStringLiteral(
                  "SELECT SUBSTR(m.nome, 1, 15) xNome_471, TO_CHAR(s.valor, 'FM999999999990.00') vComp_472, s.id_cte_complemento_componente\n"
                  "  FROM KORVEL_FIS.cte_complemento_componente s, KORVEL_MAT.material m\n"
                  " WHERE m.codigo_material = s.codigo_material\n"
                  "   AND s.id_cte_complemento = :id_complemento\n"
                  " ORDER BY s.id_cte_complemento_componente"));
              q.ParamByName(QStringLiteral("id_complemento"))->SetAsFloat(complemento);
              q.Open();
              GruposTX2(lista, q, QStringLiteral("incluircompComp"), QStringLiteral("salvarcompComp"));
          });

    // Toll vouchers, for the 2.00 layout alone. The CNPJ are brought to 14 digits with zeros on
    // the left, so one that lost a leading zero and has 13 digits is completed.
    grupo(lista, QStringLiteral(
              "SELECT LPAD(KORVEL.so_numero(p.cnpj_fornecedor), 14, '0') CNPJForn_1002, p.numero_compra nCompra_1003,\n"
              "       LPAD(KORVEL.so_numero(p.cnpj_pagador), 14, '0') CNPJPg_1004, p.id_cte_vale_pedagio\n"
              "  FROM KORVEL_FIS.cte_vale_pedagio p, KORVEL_FIS.cte c\n"
              " WHERE c.id_cte = p.id_cte\n"
              "   AND p.id_cte = :id_cte\n"
              "   AND c.tipo_cte IN (0, 3)\n"
              "   AND ") + v2("c") + QStringLiteral("\n"
              " ORDER BY p.id_cte_vale_pedagio"),
          id, [](TQuery&) { return QStringLiteral("valePed"); });
}

// The road modal's vehicles and drivers.
void gruposVeiculosCTe(QStringList& lista, double id)
{
    // Vehicles (the first four, traction first) and drivers: groups of their own in 2.00, remarks
    // from 3.00 on.
    const bool observacoes = [&] {
        // The layout is read from the CT-e itself and not from the company's parameters, so an
        // older CT-e keeps its form after the company moves to a new layout.
        TQuery q(nullptr);
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(QStringLiteral("SELECT versao_modal FROM KORVEL_FIS.cte WHERE id_cte = :id_cte"));
        q.ParamByName(QStringLiteral("id_cte"))->SetAsFloat(id);
        q.Open();
        // A CT-e that is not found counts as the older form; the vehicle and driver queries then
        // return nothing anyway, since they join the same row.
        const QString v = q.IsEmpty() ? QString() : q.Fields(0)->AsString();
        // The same division as v34(), repeated here because the answer picks the group names as
        // well as the SQL.
        return v == QLatin1String("3.00") || v == QLatin1String("4.00");
    }();
    // Both variants end with the vehicle's id and a newline, so the same FROM can follow. As a
    // remark a vehicle is just its plate. As a group it has its data, and the owner's when the
    // property type is 'T': 11 digits go to the CPF field, 14 to the CNPJ field, another length to
    // neither.
    const QString veiculos = observacoes
        ? QStringLiteral("SELECT 'PLACA' xCampo_89, e.placa xTexto_90, e.id_cte_veiculo\n")
        : QStringLiteral(
              "SELECT e.codigo_interno cInt_332, LPAD(e.renavam, 9, '0') renavam_333, e.placa placa_334, e.tara tara_335,\n"
              "       e.capacidade_kg capKG_336, e.capacidade_m3 capM3_337, e.tipo_propriedade_veiculo tpProp_338,\n"
              "       CASE WHEN e.tipo_rodado = '00' THEN 1 ELSE 0 END tpVeic_339, e.tipo_rodado tpRod_340, e.tipo_carroceria tpCar_341,\n"
              "       e.uf uf_342,\n"
              "       CASE WHEN e.tipo_propriedade_veiculo = 'T' AND LENGTH(KORVEL.so_numero(o.cpf_cnpj)) = 11 THEN KORVEL.so_numero(o.cpf_cnpj) END CPF_344,\n"
              "       CASE WHEN e.tipo_propriedade_veiculo = 'T' AND LENGTH(KORVEL.so_numero(o.cpf_cnpj)) = 14 THEN KORVEL.so_numero(o.cpf_cnpj) END CNPJ_345,\n"
              "       CASE WHEN e.tipo_propriedade_veiculo = 'T' THEN e.proprietario_rntrc END RNTRC_346,\n"
              "       CASE WHEN e.tipo_propriedade_veiculo = 'T' THEN o.nome END xNome_347,\n"
              "       CASE WHEN e.tipo_propriedade_veiculo = 'T' THEN o.rg_inscricao END IE_348,\n"
              "       CASE WHEN e.tipo_propriedade_veiculo = 'T' THEN e.proprietario_uf END UF_349,\n"
              "       CASE WHEN e.tipo_propriedade_veiculo = 'T' THEN 2 END tpProp_350, e.id_cte_veiculo\n");
    // The order decides what is kept, since four rows at most are written: a vehicle with no type
    // counts as 0 and comes first, and of five vehicles the last is dropped. The outer join on the
    // owner keeps vehicles that have none recorded.
    grupo(lista, veiculos + QStringLiteral(
              "  FROM KORVEL_FIS.cte_veiculo e, KORVEL_VEN.entidade o, KORVEL_FIS.cte c\n"
              " WHERE o.id_entidade (+) = e.proprietario_id_entidade\n"
              "   AND c.id_cte = e.id_cte\n"
              "   AND e.id_cte = :id_cte\n"
              "   AND c.tipo_cte IN (0, 3)\n"
              " ORDER BY NVL(e.tipo_veiculo, 0), e.id_cte_veiculo"),
          id, [observacoes](TQuery&) { return observacoes ? QStringLiteral("ObsCont") : QStringLiteral("veic"); }, {}, 4);
    // Drivers have no limit here. The main record has already given the one with the lowest id in
    // xNome_354 and cpf_355; this adds one group for each driver, under the remark name from 3.00
    // on.
    grupo(lista,
          (observacoes ? QStringLiteral("SELECT 'MOTORISTA' xCampo_89, m.nome xTexto_90, m.id_cte_motorista\n")
                       : QStringLiteral("SELECT m.nome xNome_354, LPAD(KORVEL.so_numero(m.cpf), 11, '0') CPF_355, m.id_cte_motorista\n"))
              + QStringLiteral("  FROM KORVEL_FIS.cte_motorista m, KORVEL_FIS.cte c\n"
                               " WHERE c.id_cte = m.id_cte\n"
                               "   AND m.id_cte = :id_cte\n"
                               "   AND c.tipo_cte IN (0, 3)\n"
                               " ORDER BY m.id_cte_motorista"),
          id, [observacoes](TQuery&) { return observacoes ? QStringLiteral("ObsCont") : QStringLiteral("moto"); });
}

} // namespace

// Draws the batch number and, for layouts other than 4.00, appends the batch header to the list.
// The number comes from a sequence, so two workstations never share one; a number drawn for a
// batch that then fails is not used again.
double TVisaoCTe::gerarNumeroLoteCTe(QStringList& lista)
{
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("SELECT korvel_fis.sq_cte_numero_lote.NEXTVAL FROM dual"));
    q.Open();
    // A double holds whole numbers exactly up to more than 15 digits, which is also the precision
    // used when the number is written out.
    const double numero = q.Fields(0)->AsFloat();
    if (!f.Q_Parametros->Active())
        f.abrirParametros();
    const QString versao = f.Q_Parametros->Active() && !f.Q_Parametros->IsEmpty()
                               ? f.Q_Parametros->FieldByName(QStringLiteral("versao_cte_modal"))->AsString()
                               : QString();
    // The 15 digits matter: with the default of six, 1234567 would be written as "1.23457e+06" and
    // would not match the batch in the later consult. The number written here and the one in the
    // consult's filter must have the same form.
    if (versao.trimmed() != QLatin1String("4.00"))
        lista << QStringLiteral("incluirenviCTe") << QStringLiteral("idLote=") + QString::number(numero, 'g', 15)
              << QStringLiteral("versao=") + versao << QStringLiteral("salvarenviCTe");
    return numero;
}

// Builds the complete tx2 of one CT-e into cte.CTe and sets its access key. The caller gives the
// id and must have stored the emission mode before. The old content is cleared first, so a failure
// while the groups are built leaves the list empty and not with another run's lines.
void TVisaoCTe::montarTX2CTe(TCTe& cte)
{
    cte.CTe = QStringList();
    if (!f.Q_Parametros->Active())
        f.abrirParametros();
    // Stays empty unless the company's flag is on, and is bound to the main query either way,
    // since the parameter is part of its text.
    QString hash;
    {
        // The hash is made of the CT-e's own key, stored on it before any send.
        TQuery k(nullptr);
        k.SetDatabaseName(QStringLiteral("Data_Base"));
        k.SQL().SetText(QStringLiteral("SELECT c.chave_acesso, NVL(p.envia_hash_resp_tecnico, 0) envia, p.resp_tecnico_csrt\n"
                                       "  FROM KORVEL_FIS.cte c, KORVEL_NFE.PARAMETROS p\n"
                                       " WHERE p.codigo_empresa (+) = c.codigo_empresa AND c.id_cte = :id_cte"));
        k.ParamByName(QStringLiteral("id_cte"))->SetAsFloat(cte.id_cte);
        k.Open();
        // The NVL and the outer join make a company without a parameter row count as not sending
        // the hash.
        if (!k.IsEmpty() && k.FieldByName(QStringLiteral("envia"))->AsInteger() == 1)
            hash = hashCSRT(k.FieldByName(QStringLiteral("resp_tecnico_csrt"))->AsString(), k.FieldByName(QStringLiteral("chave_acesso"))->AsString().trimmed());
    }
    // Made on the first use and kept for the later CT-e, with the form as its owner, so it is not
    // deleted here. Its text is the same for each CT-e; just the parameters change.
    if (!f.Q_TagsCTe) {
        f.Q_TagsCTe = new TQuery(&f);
        f.Q_TagsCTe->setObjectName(QStringLiteral("Q_TagsCTe"));
        f.Q_TagsCTe->SetDatabaseName(QStringLiteral("Data_Base"));
        f.Q_TagsCTe->SQL().SetText(sqlPrincipal());
    }
    QStringList lista;
    const double id = cte.id_cte;
    // The query outlives this call, so it has to be closed on each way out, including the
    // exception for a missing key further down.
    struct Fecha {
        TQuery* q;
        ~Fecha() { q->Close(); }
    } fecha{f.Q_TagsCTe};
    // Closed before the parameters are set, so that the Open below runs the query anew and does
    // not keep the previous CT-e's row.
    f.Q_TagsCTe->Close();
    f.Q_TagsCTe->ParamByName(QStringLiteral("id_cte"))->SetAsFloat(id);
    f.Q_TagsCTe->ParamByName(QStringLiteral("hashCSRT"))->SetAsString(hash);
    f.Q_TagsCTe->Open();
    // id_3 is the text "CTe" joined to the key, 47 characters when the key is whole. Taking 44
    // from position 3 leaves the key alone.
    const QString id3 = f.Q_TagsCTe->IsEmpty() ? QString() : f.Q_TagsCTe->FieldByName(QStringLiteral("id_3"))->AsString();
    cte.chave_acesso = id3.mid(3, 44);
    // With a null key Oracle still returns "CTe", so the check is made on the part after it, which
    // is then empty. An id not found ends here as well, before a line is written.
    if (cte.chave_acesso.trimmed().isEmpty())
        throw Exception(QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
    // The main record opens the list, and the groups below are added after it.
    GrupoTX2(lista, *f.Q_TagsCTe, QStringLiteral("incluirCTe"), QStringLiteral("salvarCTe"));

    // The groups append to the same list, so the order of these four calls is the order in the
    // text sent to the manager.
    gruposNotasCTe(lista, id);
    gruposAnterioresCTe(lista, id);
    gruposComplementoCTe(lista, id);
    gruposVeiculosCTe(lista, id);

    // Handed over just when the groups are complete; the two calls below work on cte and need the
    // list and the key in place.
    cte.CTe = lista;
    adicionarEmailDestinatarioCTe(cte);
    // Comes last, so that what it is given already includes the e-mail line added just before.
    f.gravarTX2CTe(cte);
}

} // namespace korvel::edoc
