// The tx2 block of one NF-e as the manager takes it: the header query with its rules, the
// referenced documents, the export and the taxpayer's observation, the items with their import
// declaration, additions and presumed credit, and the e-mail lines. Every column of a tag query is
// a field of the NF-e layout named by its layout id; the builder writes what the queries return.
#include "edoc/U_eDoc_GrupoTX2.h"
#include "edoc/U_eDoc_LinhaCampo.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "framework/core/U_Rotinas_BD.h"
#include "edoc/U_eDoc_Textos.h"

#include "platform/core/exceptions.h"
#include "platform/core/settings.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"

namespace korvel::edoc {

namespace {

using U_Rotinas_BD::NovaConsulta;

// A money or quantity column as the layout writes it, a point before the decimals.
QString valorNFe(const QString& coluna, const char* mascara = "FM999999999990.00")
{
    // The result is SQL text, not a value, so the argument must be a column or expression valid in
    // the query that embeds it. FM drops the padding blanks and the zeros in the mask force
    // digits: 1234.5 comes out as 1234.50 and 0 as 0.00. A NULL column stays NULL. A value with
    // more integer digits than the mask is returned by Oracle as a row of # signs.
    return QStringLiteral("TO_CHAR(%1, '%2')").arg(coluna, QLatin1String(mascara));
}
// For amounts that must be present even when nothing was recorded: NULL and zero both come out as
// 0.00.
QString zeroOuValor(const QString& coluna) { return valorNFe(QStringLiteral("NVL(%1, 0)").arg(coluna)); }
QString seValor(const QString& coluna, const char* mascara = "FM999999999990.00")
{
    // Keeps the difference between not recorded and zero: a NULL column stays NULL while a
    // recorded 0 gives 0.00. Choosing between this and zeroOuValor decides whether a missing
    // amount reaches the builder as empty or as a zero.
    return QStringLiteral("CASE WHEN %1 IS NOT NULL THEN %2 END").arg(coluna, valorNFe(coluna, mascara));
}
// A date with its time and the issuer state's offset, as the layout's date-time fields want it.
QString dataHoraNFe(const QString& coluna)
{
    // The T is joined as a separate literal because a bare letter inside a date mask would be read
    // as a format element. 5 March 2024 at 14:07:09 becomes 2024-03-05T14:07:09-03:00 when the
    // state has no offset of its own. The enclosing query must join the state table under the
    // alias est, and a NULL date gives NULL rather than a lone T and offset.
    return QStringLiteral("CASE WHEN %1 IS NOT NULL THEN TO_CHAR(%1, 'YYYY-MM-DD') || 'T' || TO_CHAR(%1, 'HH24:MI:SS') || NVL(est.fuso_horario, '-03:00') END")
        .arg(coluna);
}

// True for a company on a 3.x layout, judged by the first character: 3.10 gives 3. A missing
// version counts as 4.00, so the test is never unknown and NOT of it is its exact opposite, which
// the queries rely on. The enclosing query must join the NF-e parameters under the alias p.
const QString kVersao3 = QStringLiteral("SUBSTR(NVL(p.versao_xml, '4.00'), 1, 1) = '3'");

// The town code of a town by its name and state.
QString codigoCidade(const QString& cidade, const QString& uf)
{
    // Both arguments are SQL expressions, not literal names. MAX keeps this a single-value
    // subquery: towns registered twice yield one code instead of an error, and no match yields
    // NULL. The name is compared without regard to case, the state exactly as stored. A town
    // without an IBGE code falls back to its internal code, turned to text so both branches of NVL
    // have one type.
    return QStringLiteral("(SELECT MAX(NVL(ci.codigo_municipio_ibge, TO_CHAR(ci.codigo_cidade))) FROM KORVEL_FIN.cidade ci"
                          " WHERE UPPER(ci.nome) = UPPER(%1) AND ci.uf = %2)")
        .arg(cidade, uf);
}

// Builds the header SELECT from a list in which each entry carries its own expression and alias.
// The caller must bind id_nota, existeCST900, existeCSTMonofasica, impressora_edoc,
// NAO_ENVIA_TRANSP, AMBIENTE, MODELO_DOC and hashCSRT before opening it. It also reads ID_A03,
// tpNF_B11 and serie_B07 back by name, so renaming those aliases breaks montarTX2NFe and not just
// the output.
QString sqlCabecalho()
{
    // Used twice: as the emission time and, for a contingency note, as the time the contingency
    // began.
    const QString emitido = dataHoraNFe(QStringLiteral("n.data_emissao"));
    // A note with no recorded emission form counts as form 1, so its contingency time and
    // justification stay NULL.
    const QString contingencia = QStringLiteral("NVL(n.forma_emissao, 1) <> 1");
    // The vehicle goes out unless the company leaves it off outside its own town.
    const QString veiculo = QStringLiteral("(:NAO_ENVIA_TRANSP = 0 OR (c.uf = e.uf AND UPPER(c.cidade) = UPPER(e.cidade)))");
    // The placeholder takes a column name of the note, and the same test guards the ICMS base and
    // value. With regime 1 and a base of 500.00, the total goes out as 0 unless some item has CST
    // 900, in which case it is 500.00. If an item has one of the single-phase codes the normal
    // totals are 0 and the amounts move to qBCMono_W06b1 and vICMSMono_W06c.
    const QString semIcms = QStringLiteral("(n.%1 IS NULL OR (NVL(e.codigo_regime_tributario, 3) = 1 AND :existeCST900 = 0) OR :existeCSTMonofasica = 1)");
    // The responsible's hash needs all three: a layout other than 3.x, the company's switch on,
    // and the technical note already in force for this model and environment. If the function
    // returns NULL the comparison is unknown, and the CASE columns built on it stay NULL.
    const QString hashVigente = QStringLiteral(
        "(NOT %1 AND NVL(p.envia_hash_resp_tecnico, 0) = 1"
        " AND KORVEL_PDV.DataVigenciaNotaTecnica('2020.005', n.codigo_empresa, :MODELO_DOC, '1.20', :AMBIENTE) <= SYSDATE)")
                                    .arg(kVersao3);
    // The length of this number picks the recipient's field below: 14 characters fill the CNPJ, 11
    // the CPF. Any other length leaves both NULL for a recipient in Brazil.
    const QString cnpjDest = QStringLiteral("KORVEL.so_numero(c.cgc)");
    // The order of the branches matters: a foreign recipient gives 9 even with a registration on
    // file. A missing registration also gives 9, which covers a note with no client row. The word
    // ISENTO, in any case, gives 2, and everything else gives 1. The same expression guards
    // IE_E17, so the registration itself is sent only for 1, and the word ISENTO never reaches
    // that field.
    const QString indIEDest = QStringLiteral("CASE WHEN c.uf = 'EX' OR c.inscricao_estadual IS NULL THEN 9"
                                             " WHEN UPPER(c.inscricao_estadual) = 'ISENTO' THEN 2 ELSE 1 END");
    // Positions this query does not supply are still listed as NULL, so the result keeps their
    // names. A missing environment counts as 2, both in tpAmb_B24 and in the recipient's name,
    // which is then replaced by the homologation text. An unconfigured company therefore cannot
    // emit under the client's real name by accident. A foreign recipient has the town, town code
    // and country fields replaced, since the Brazilian town lookup does not apply to it.
    QStringList col;
    // Code and check digit are cut out of the access key instead of being read from columns, so
    // they cannot disagree with it: of its 44 characters, 36 to 43 are the code and the 44th is
    // the digit. ID_A03 puts the three letters NFe before the key, and montarTX2NFe depends on
    // that prefix length when it takes the key back out.
    col << QStringLiteral("NVL(p.versao_xml, '4.00') versao_A02") << QStringLiteral("'NFe' || n.chave_acesso ID_A03")
        << QStringLiteral("est.codigo_orgao_sefaz cUF_B02") << QStringLiteral("SUBSTR(n.chave_acesso, 36, 8) cNF_B03")
        << QStringLiteral("n.natureza_operacao natOp_B04")
        << QStringLiteral("CASE WHEN %1 THEN n.indicador_pagamento END indPag_B05").arg(kVersao3) << QStringLiteral(":MODELO_DOC mod_B06")
        << QStringLiteral("n.serie serie_B07") << QStringLiteral("n.numero_documento nNF_B08") << QStringLiteral("NULL dEmi_B09")
        << emitido + QStringLiteral(" dhEmi_B09") << QStringLiteral("NULL dSaiEnt_B10")
        << dataHoraNFe(QStringLiteral("n.data_saida_entrada")) + QStringLiteral(" dhSaiEnt_B10") << QStringLiteral("NULL hSaiEnt_B10a")
        << QStringLiteral("n.tipo_documento tpNF_B11") << codigoCidade(QStringLiteral("e.cidade"), QStringLiteral("e.uf")) + QStringLiteral(" cMunFG_B12")
        << QStringLiteral("1 tpImp_B21") << QStringLiteral("NVL(n.forma_emissao, 1) tpEmis_B22") << QStringLiteral("SUBSTR(n.chave_acesso, 44, 1) cDV_B23")
        << QStringLiteral("NVL(v.identificacao_ambiente_nfe, 2) tpAmb_B24") << QStringLiteral("NVL(n.finalidade_emissao, 1) finNFe_B25")
        << QStringLiteral("NVL(n.consumidor_final, 0) indFinal_B25a")
        << QStringLiteral("CASE WHEN n.finalidade_emissao IN (2, 3) THEN 0 ELSE 9 END indPres_B25b")
        << QStringLiteral("n.indicador_intermediador indIntermed_b25c") << QStringLiteral("0 procEmi_B26")
        << QStringLiteral("v.versao_processo_emissao_nfe verProc_B27")
        << QStringLiteral("CASE WHEN %1 THEN %2 END dhCont_B28").arg(contingencia, emitido)
        << QStringLiteral("CASE WHEN %1 THEN n.justificativa_contingencia END xJust_B29").arg(contingencia)
        // The issuer.
        << QStringLiteral("CASE WHEN NVL(e.tipo_pessoa, 'J') <> 'F' THEN KORVEL.so_numero(e.cgc) END CNPJ_C02")
        << QStringLiteral("CASE WHEN e.tipo_pessoa = 'F' THEN KORVEL.so_numero(e.cgc) END CPF_C02a")
        << QStringLiteral("e.razao_social xNome_C03") << QStringLiteral("e.nome_fantasia xFant_C04") << QStringLiteral("e.endereco xLgr_C06")
        << QStringLiteral("e.numero nro_C07") << QStringLiteral("NULL xCpl_C08") << QStringLiteral("e.bairro xBairro_C09")
        << codigoCidade(QStringLiteral("e.cidade"), QStringLiteral("e.uf")) + QStringLiteral(" cMun_C10") << QStringLiteral("e.cidade xMun_C11")
        << QStringLiteral("e.uf UF_C12") << QStringLiteral("KORVEL.so_numero(e.cep) CEP_C13") << QStringLiteral("'1058' cPais_C14")
        << QStringLiteral("'BRASIL' xPais_C15") << QStringLiteral("KORVEL.so_numero(e.fone) fone_C16")
        << QStringLiteral("KORVEL.so_numero(e.inscricao_estadual) IE_C17") << QStringLiteral("n.inscricao_subst_tributario IEST_C18")
        << QStringLiteral("NVL(e.codigo_regime_tributario, 3) CRT_C21")
        // The recipient: a foreign one, or one without a tax number, sends the tax number empty.
        << QStringLiteral("CASE WHEN c.uf = 'EX' OR %1 IS NULL THEN ' ' WHEN LENGTH(%1) = 14 THEN %1 END CNPJ_E02").arg(cnpjDest)
        << QStringLiteral("CASE WHEN NVL(c.uf, ' ') <> 'EX' AND LENGTH(%1) = 11 THEN %1 END CPF_E03").arg(cnpjDest)
        << QStringLiteral("CASE WHEN c.uf = 'EX' THEN ' ' END idEstrangeiro_E03a")
        << QStringLiteral("CASE WHEN NVL(v.identificacao_ambiente_nfe, 2) = 2 THEN 'NF-E EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL'"
                          " ELSE c.razao_social END xNome_E04")
        << indIEDest + QStringLiteral(" indIEDest_E16a") << QStringLiteral("c.endereco xLgr_E06") << QStringLiteral("c.numero nro_E07")
        << QStringLiteral("NULL xCpl_E08") << QStringLiteral("c.bairro xBairro_E09")
        << QStringLiteral("CASE WHEN c.uf = 'EX' THEN '9999999' ELSE %1 END cMun_E10").arg(codigoCidade(QStringLiteral("c.cidade"), QStringLiteral("c.uf")))
        << QStringLiteral("CASE WHEN c.uf = 'EX' THEN 'EXTERIOR' ELSE c.cidade END xMun_E11") << QStringLiteral("c.uf UF_E12")
        << QStringLiteral("CASE WHEN NVL(c.uf, ' ') <> 'EX' THEN KORVEL.so_numero(c.cep) END CEP_E13")
        << QStringLiteral("CASE WHEN c.uf = 'EX' THEN TO_CHAR(pa.codigo_bacen) ELSE '1058' END cPais_E14")
        << QStringLiteral("CASE WHEN c.uf = 'EX' THEN pa.descricao ELSE 'BRASIL' END xPais_E15")
        << QStringLiteral("KORVEL.so_numero(c.fone) fone_E16")
        << QStringLiteral("CASE WHEN %1 = 1 THEN KORVEL.so_numero(c.inscricao_estadual) END IE_E17").arg(indIEDest)
        << QStringLiteral("c.suframa ISUF_E18") << QStringLiteral("ce.e_mail email_E19")
        // Totals.
        << QStringLiteral("CASE WHEN %1 THEN '0' ELSE %2 END vBC_W03").arg(semIcms.arg(QStringLiteral("base_icms")), valorNFe(QStringLiteral("n.base_icms")))
        << QStringLiteral("CASE WHEN %1 THEN '0' ELSE %2 END vICMS_W04").arg(semIcms.arg(QStringLiteral("valor_icms")), valorNFe(QStringLiteral("n.valor_icms")))
        << zeroOuValor(QStringLiteral("n.valor_icms_desonerado")) + QStringLiteral(" vICMSDeson_W04a")
        << zeroOuValor(QStringLiteral("n.base_icms_st")) + QStringLiteral(" vBCST_W05") << zeroOuValor(QStringLiteral("n.valor_icms_st")) + QStringLiteral(" vST_W06")
        << zeroOuValor(QStringLiteral("n.valor_fcp_st")) + QStringLiteral(" vFCPST_W06a") << QStringLiteral("'0.00' vFCPSTRet_W06b")
        << QStringLiteral("CASE WHEN :existeCSTMonofasica = 1 THEN %1 END qBCMono_W06b1").arg(zeroOuValor(QStringLiteral("n.base_icms")))
        << QStringLiteral("CASE WHEN :existeCSTMonofasica = 1 THEN %1 END vICMSMono_W06c").arg(zeroOuValor(QStringLiteral("n.valor_icms")))
        << QStringLiteral("NULL qBCMonoReten_W06c1") << QStringLiteral("NULL vICMSMonoReten_W06d") << QStringLiteral("NULL qBCMonoRet_W06d1")
        << QStringLiteral("NULL vICMSMonoRet_W06e") << zeroOuValor(QStringLiteral("n.valor_produtos")) + QStringLiteral(" vProd_W07")
        << zeroOuValor(QStringLiteral("n.valor_frete")) + QStringLiteral(" vFrete_W08") << zeroOuValor(QStringLiteral("n.valor_seguro")) + QStringLiteral(" vSeg_W09")
        << zeroOuValor(QStringLiteral("n.valor_desconto")) + QStringLiteral(" vDesc_W10") << zeroOuValor(QStringLiteral("n.valor_ii")) + QStringLiteral(" vII_W11")
        << zeroOuValor(QStringLiteral("n.valor_ipi")) + QStringLiteral(" vIPI_W12") << QStringLiteral("'0.00' vIPIDevol_W12a")
        << zeroOuValor(QStringLiteral("n.valor_pis")) + QStringLiteral(" vPIS_W13") << zeroOuValor(QStringLiteral("n.valor_cofins")) + QStringLiteral(" vCOFINS_W14")
        << zeroOuValor(QStringLiteral("n.valor_outros")) + QStringLiteral(" vOutro_W15") << zeroOuValor(QStringLiteral("n.valor_total")) + QStringLiteral(" vNF_W16")
        << seValor(QStringLiteral("n.valor_tributos")) + QStringLiteral(" vTotTrib_W16a")
        // Transport.
        << QStringLiteral("NVL(n.modalidade_frete, 9) modFrete_X02")
        << QStringLiteral("CASE WHEN LENGTH(KORVEL.so_numero(t.cgc)) = 14 THEN KORVEL.so_numero(t.cgc) END CNPJ_X04")
        << QStringLiteral("CASE WHEN LENGTH(KORVEL.so_numero(t.cgc)) = 11 THEN KORVEL.so_numero(t.cgc) END CPF_X05")
        << QStringLiteral("t.razao_social xNome_X06") << QStringLiteral("KORVEL.so_numero(t.inscricao_estadual) IE_X07")
        << QStringLiteral("CASE WHEN t.endereco IS NOT NULL THEN t.endereco || NVL2(t.numero, ', ' || t.numero, '') END xEnder_X08")
        << QStringLiteral("t.cidade xMun_X09") << QStringLiteral("t.uf UF_X10")
        << QStringLiteral("CASE WHEN %1 THEN n.placa_veiculo END placa_X19").arg(veiculo)
        << QStringLiteral("CASE WHEN %1 THEN n.uf_veiculo END UF_X20").arg(veiculo) << QStringLiteral("CASE WHEN %1 THEN n.rntc END RNTC_X21").arg(veiculo)
        << QStringLiteral("CASE WHEN %1 THEN n.placa_reboque END placa_X23").arg(veiculo)
        << QStringLiteral("CASE WHEN %1 THEN n.uf_reboque END UF_X24").arg(veiculo) << QStringLiteral("n.quantidade_volumes qVol_X27")
        << QStringLiteral("n.especie_volumes esp_X28") << QStringLiteral("n.marca_volumes marca_X29")
        << seValor(QStringLiteral("n.peso_liquido"), "FM999999999990.000") + QStringLiteral(" pesoL_X31")
        << seValor(QStringLiteral("n.peso_bruto"), "FM999999999990.000") + QStringLiteral(" pesoB_X32") << QStringLiteral("NULL nLacre_X34")
        << QStringLiteral("n.inf_fisco infAdFisco_Z02") << QStringLiteral("n.inf_complementar infCpl_Z03")
        << QStringLiteral("CASE WHEN LENGTH(TRIM(:impressora_edoc)) > 0 THEN :impressora_edoc END impressora")
        << QStringLiteral("CASE WHEN c.uf = 'EX' THEN 3 WHEN c.uf = e.uf THEN 1 ELSE 2 END idDest_B11a")
        << seValor(QStringLiteral("n.valor_fcp_uf_dest")) + QStringLiteral(" vFCPUFDest_W04c")
        << seValor(QStringLiteral("n.valor_icms_uf_dest")) + QStringLiteral(" vICMSUFDest_W04e")
        << seValor(QStringLiteral("n.valor_icms_uf_remet")) + QStringLiteral(" vICMSUFRemet_W04g") << QStringLiteral("'0.00' vFCP_W04h")
        << QStringLiteral("NULL vServ_X12") << QStringLiteral("NULL vBCRet_X13") << QStringLiteral("NULL pICMSRet_X14") << QStringLiteral("NULL vICMSRet_X15")
        << QStringLiteral("NULL CFOP_X16") << QStringLiteral("NULL cMunFG_X17")
        // The technical responsible, from layout 4.00 on.
        << QStringLiteral("CASE WHEN NOT %1 THEN p.cnpj_resp_tecnico END CNPJ_ZD02").arg(kVersao3)
        << QStringLiteral("CASE WHEN NOT %1 THEN p.contato_resp_tecnico END XCONTATO_ZD04").arg(kVersao3)
        << QStringLiteral("CASE WHEN NOT %1 THEN p.email_resp_tecnico END EMAIL_ZD05").arg(kVersao3)
        << QStringLiteral("CASE WHEN NOT %1 THEN p.fone_resp_tecnico END FONE_ZD06").arg(kVersao3)
        << QStringLiteral("CASE WHEN %1 THEN p.id_csrt_resp_tecnico END idCSRT_ZD08").arg(hashVigente)
        << QStringLiteral("CASE WHEN %1 AND LENGTH(:hashCSRT) > 0 THEN :hashCSRT END hashCSRT_ZD09").arg(hashVigente)
        << QStringLiteral("n.id_nota_fiscal id_nota");
    // Only the view, the note and the issuing company are inner joins; the rest are left joins, so
    // a note without carrier, client or parameters still yields its header. A note the view marks
    // as not to be shown returns no row, which the caller reports as a missing access key. The
    // joined tables must match at most one row each, because the caller writes the header and its
    // attached blocks once per row returned.
    return QStringLiteral("SELECT ") + col.join(QStringLiteral(",\n       "))
           + QStringLiteral("\n  FROM KORVEL_NFE.vw_nfe2 x\n"
                            "  JOIN KORVEL_NFE.nota_fiscal n ON n.id_nota_fiscal = x.id_nota\n"
                            "  JOIN KORVEL_FIS.empresa e ON e.codigo_empresa = n.codigo_empresa\n"
                            "  LEFT JOIN KORVEL_NFE.parametros p ON p.codigo_empresa = n.codigo_empresa\n"
                            "  LEFT JOIN KORVEL_VEN.parametros v ON v.codigo_empresa = n.codigo_empresa\n"
                            "  LEFT JOIN KORVEL_MAT.estado est ON est.uf = e.uf\n"
                            "  LEFT JOIN KORVEL_FIN.cliente c ON c.codigo_cliente = n.codigo_cliente\n"
                            "  LEFT JOIN KORVEL_VEN.entidade ce ON ce.id_entidade = c.id_entidade\n"
                            "  LEFT JOIN KORVEL_FIS.pais pa ON pa.id_pais = ce.id_pais\n"
                            "  LEFT JOIN KORVEL_VEN.transportadora t ON t.sequencial_transportadora = n.sequencial_transportadora\n"
                            " WHERE x.id_nota = :id_nota\n"
                            "   AND x.visualizar = 1");
}

// Tells whether at least one item of the note has one of the listed ICMS codes. The list is
// spliced into the SQL as it stands, so it must be ready-quoted constants such as '002', '015' and
// never text typed by a user. The codes are compared with the whole column, origin digit included
// if one is stored.
bool existeCST(double id_nota, const QString& lista)
{
    auto q = NovaConsulta(QStringLiteral("SELECT MAX(id_nota_fiscal) FROM KORVEL_NFE.item_nota WHERE id_nota_fiscal = :id_nota AND cst_icms IN (%1)").arg(lista));
    q->ParamByName(QStringLiteral("id_nota"))->SetAsFloat(id_nota);
    q->Open();
    // An aggregate without grouping returns one row even when nothing matches, so the field can be
    // read without testing for an empty result; NULL in it means no item matched.
    return !q->Fields(0)->IsNull();
}

} // namespace

// Falls back to 55 in three cases: the note has no linked model, the note does not exist, or the
// stored code is blank. Callers can thus bind the result directly, without a check for empty text.
QString TVisaoNFe::retornaModeloNotaFiscal(double id_nota)
{
    auto q = NovaConsulta(QStringLiteral("SELECT NVL(m.codigo, '55') FROM KORVEL_NFE.nota_fiscal n\n"
                                         "  LEFT JOIN KORVEL_FIS.modelo_documento_efd m ON m.id_modelo_documento_efd = n.id_modelo_documento_efd\n"
                                         " WHERE n.id_nota_fiscal = :NOTA"));
    q->ParamByName(QStringLiteral("NOTA"))->SetAsFloat(id_nota);
    q->Open();
    return q->IsEmpty() || q->Fields(0)->AsString().trimmed().isEmpty() ? QStringLiteral("55") : q->Fields(0)->AsString().trimmed();
}

// Builds the whole block in nfe.NFe and also sets nfe.chave_acesso. Header and attached blocks
// come first, then items, payment and e-mail, and the block is handed to gravarTX2NFe only once it
// is complete. An exception on the way leaves the list partly filled and without its SALVAR line,
// so a caller that catches one must not use the list.
void TVisaoNFe::montarTX2NFe(TNFe& nfe)
{
    // Assigning a new list discards lines from an earlier run, so building the same note again
    // does not repeat them.
    nfe.NFe = QStringList{QStringLiteral("INCLUIR")};
    // A reference, not a copy: what the helpers append to lista lands in nfe.NFe.
    QStringList& lista = nfe.NFe;
    const double id = nfe.id_nota;
    const QString modelo = retornaModeloNotaFiscal(id);

    // The technical responsible's hash covers the document's own key, read before the header.
    QString hash;
    // The dataset may be closed or empty. In either case the hash stays empty, the header's length
    // test fails and hashCSRT_ZD09 is NULL.
    const bool parametros = f.Q_Parametros->Active() && !f.Q_Parametros->IsEmpty();
    // The secret is read only when the switch is on, so a company that does not send the hash does
    // not depend on that setting here. Having a hash is not enough to send it: the header query
    // tests the switch again for the note's own company, together with the layout and the date of
    // the technical note.
    if (parametros && f.Q_Parametros->FieldByName(QStringLiteral("envia_hash_resp_tecnico"))->AsInteger() == 1) {
        auto chave = NovaConsulta(QStringLiteral("SELECT chave_acesso FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = :id"));
        chave->ParamByName(QStringLiteral("id"))->SetAsFloat(id);
        chave->Open();
        // The CSRT is the installation's secret: never a column, never a built-in value.
        const QString csrt = RequiredInstallationSetting(QStringLiteral("EDOC_CSRT"));
        // The hash is calculated over the key, so a key that is not exactly 44 characters after
        // trimming gets none.
        if (!chave->IsEmpty() && chave->Fields(0)->AsString().trimmed().size() == 44)
            hash = hashCSRT(csrt, chave->Fields(0)->AsString().trimmed());
    }
    // Zero is the default and means the vehicle is always sent. A nonzero value keeps it only when
    // client and company share state and town.
    double naoEnviaTransp = 0;
    if (f.Q_ParametrosVendas->Active() && !f.Q_ParametrosVendas->IsEmpty())
        naoEnviaTransp = f.Q_ParametrosVendas->FieldByName(QStringLiteral("NAO_ENVIAR_TRANSP_OP_INTERMUN"))->AsFloat();

    // The bind names below must match those in sqlCabecalho. Several of them occur more than once
    // in the text but are set once by name.
    auto q = NovaConsulta(sqlCabecalho());
    try {
        q->ParamByName(QStringLiteral("id_nota"))->SetAsInteger(int(id));
        // Each of these two tests runs its own small query before the header opens. The answers go
        // in as 1 or 0 because the SQL compares them with numbers.
        q->ParamByName(QStringLiteral("existeCST900"))->SetAsInteger(existeCST(id, QStringLiteral("'900'")) ? 1 : 0);
        q->ParamByName(QStringLiteral("existeCSTMonofasica"))->SetAsInteger(existeCST(id, QStringLiteral("'002', '015', '053'")) ? 1 : 0);
        q->ParamByName(QStringLiteral("impressora_edoc"))->SetAsString(f.impressoraEDocSelecionada());
        q->ParamByName(QStringLiteral("NAO_ENVIA_TRANSP"))->SetAsFloat(naoEnviaTransp);
        q->ParamByName(QStringLiteral("AMBIENTE"))->SetAsString(f.letraAmbiente(true));
        q->ParamByName(QStringLiteral("MODELO_DOC"))->SetAsString(modelo);
        q->ParamByName(QStringLiteral("hashCSRT"))->SetAsString(hash);
        q->Open();
        // Skips the three letters of the prefix and takes the next 44 characters. When the note
        // has no key, Oracle joins NFe with NULL into just NFe, so nothing is left after position
        // 3 and the check below catches it.
        nfe.chave_acesso = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("ID_A03"))->AsString().mid(3, 44);
        // One test covers both a header without rows and a note without a key. At this point the
        // list holds only its INCLUIR line.
        if (nfe.chave_acesso.trimmed().isEmpty())
            throw Exception(QStringLiteral("Atenção! A Chave de acesso não foi gerada corretamente!"));
        // Without sales parameters the issuer is treated as not being a natural person for the
        // series check.
        const bool pessoaFisica = f.Q_ParametrosVendas->Active() && !f.Q_ParametrosVendas->IsEmpty()
                                  && f.Q_ParametrosVendas->FieldByName(QStringLiteral("TIPO_PESSOA"))->AsString() == QLatin1String("F");
        // One row is expected, since the query is filtered by the note's id. The category and
        // series checks come before the first header line is added. The blocks that follow open
        // queries of their own, so this cursor stays on its row until they are done.
        for (q->First(); !q->Eof(); q->Next()) {
            validarCategoriaEntrada(q->FieldByName(QStringLiteral("tpNF_B11"))->AsString(), id);
            validarSeriePessoaFisica(int(q->FieldByName(QStringLiteral("serie_B07"))->AsInteger()), pessoaFisica);
            f.adicionarCamposTX2(lista, q.get());
            adicionarReferenciasTX2NFe(lista, id);
            adicionarCobrancaTX2NFe(lista, id);
            adicionarExportacaoTX2NFe(lista, id);
            adicionarObservacaoContribuinteTX2(lista, id);
            adicionarParteAutorizacaoXML(lista, id);
        }
        // The header cursor is finished before the items are read; nothing below needs its fields.
        q->Close();
    } catch (...) {
        // Closes the cursor and rethrows the same exception, so the caller still sees the original
        // type and message.
        q->Close();
        throw;
    }
    // Items come after the header loop and not inside it, so they are written once regardless of
    // the header's rows.
    adicionarItensTX2NFe(lista, id);
    adicionarPartesPagamento(lista, id);
    adicionarEmailTX2NFe(nfe);
    // Ends the block begun with INCLUIR; lines added after this would fall outside it.
    lista << QStringLiteral("SALVAR");
    f.gravarTX2NFe(nfe);
}

namespace {

// The reference fields of one source row, the old layout's position (B) for a version-2 row and
// the new one's (BA) otherwise; a key refers by itself, a paper document by its data.
QString campoPar(const QString& b, const QString& ba, const QString& expr)
{
    // Expands to two columns from one expression, and for any row at most one of them has a value.
    // A row of version 2 with a key fills refNFe_B13 and leaves refNFe_BA02 NULL; version 4 does
    // the reverse. A NULL version counts as 4, so it goes to the new position. Because the result
    // already carries both aliases, nothing may be appended to it.
    return QStringLiteral("CASE WHEN r.versao = 2 THEN %1 END %2, CASE WHEN NVL(r.versao, 4) <> 2 THEN %1 END %3").arg(expr, b, ba);
}
// A row with an access key is never a paper document, even if its other fields are filled. A
// missing model counts as 01, so the row still lands in this group instead of in none.
const QString kPapel = QStringLiteral("(r.chave_acesso IS NULL AND NVL(r.modelo, '01') <> '04')");
// The model must be exactly 04. With the key test this makes the three kinds exclusive: a row
// refers by key, as an ordinary paper document, or as a model 04 document.
const QString kProdutor = QStringLiteral("(r.chave_acesso IS NULL AND r.modelo = '04')");
// There is no ELSE, so a row that fails the condition gives NULL. This is what lets one query
// carry the fields of every kind of reference side by side.
QString seNFe(const QString& cond, const QString& expr) { return QStringLiteral("CASE WHEN %1 THEN %2 END").arg(cond, expr); }
// The state table must hold a single row per state: unlike the town lookup, this subquery has no
// MAX, and a second row would make the query fail. An unknown state gives NULL.
const QString kUF = QStringLiteral("(SELECT es.codigo_orgao_sefaz FROM KORVEL_MAT.estado es WHERE es.uf = r.uf)");
// Two digits of year and two of month: a document of March 2024 gives 2403.
const QString kAAMM = QStringLiteral("TO_CHAR(r.data_emissao, 'YYMM')");

// The source columns must use the alias r. The type is filled in by arg on the last literal only,
// since the call binds before the plus sign, so the column text is not touched by it. Ordering by
// the row's own id keeps references of one type in a stable sequence between runs.
QString sqlReferencia(const QStringList& colunas, int tipo)
{
    return QStringLiteral("SELECT ") + colunas.join(QStringLiteral(",\n       "))
           + QStringLiteral(", r.id_nota_fiscal id_nota\n  FROM KORVEL_NFE.nota_fiscal_referencia r\n"
                            " WHERE r.id_nota_fiscal = :id_nota\n   AND r.tipo_referencia = %1\n"
                            " ORDER BY r.id_nota_fiscal_referencia")
                 .arg(tipo);
}

// Shared by the five types that refer by key alone; it makes no distinction of version and uses
// the new position only.
QStringList colunasChave() { return {QStringLiteral("r.chave_acesso refNFe_BA02")}; }

// The returned documents: each field under its old and new position, one of them filled.
QStringList colunasDevolucao()
{
    // Each kind of reference has its own set of fields. For example, a row of version 4 without
    // key and with model 04 fills cUF_BA11 to nNF_BA18 and leaves the key, the ordinary paper
    // fields and every B position NULL. When adding a field, give it the condition of its kind, or
    // a single row would mix two kinds.
    const QString chave = QStringLiteral("r.chave_acesso IS NOT NULL");
    return {campoPar(QStringLiteral("refNFe_B13"), QStringLiteral("refNFe_BA02"), seNFe(chave, QStringLiteral("r.chave_acesso"))),
            campoPar(QStringLiteral("cUF_B15"), QStringLiteral("cUF_BA04"), seNFe(kPapel, kUF)),
            campoPar(QStringLiteral("cUF_B20b"), QStringLiteral("cUF_BA11"), seNFe(kProdutor, kUF)),
            campoPar(QStringLiteral("AAMM_B16"), QStringLiteral("AAMM_BA05"), seNFe(kPapel, kAAMM)),
            campoPar(QStringLiteral("AAMM_B20c"), QStringLiteral("AAMM_BA12"), seNFe(kProdutor, kAAMM)),
            campoPar(QStringLiteral("CNPJ_B17"), QStringLiteral("CNPJ_BA06"), seNFe(kPapel, QStringLiteral("r.cnpj"))),
            campoPar(QStringLiteral("CNPJ_B20d"), QStringLiteral("CNPJ_BA13"), seNFe(kProdutor, QStringLiteral("r.cnpj"))),
            campoPar(QStringLiteral("CPF_B20e"), QStringLiteral("CPF_BA14"), seNFe(kProdutor, QStringLiteral("r.cpf"))),
            campoPar(QStringLiteral("IE_B20f"), QStringLiteral("IE_BA15"), seNFe(kProdutor, QStringLiteral("r.inscricao_estadual"))),
            campoPar(QStringLiteral("mod_B18"), QStringLiteral("mod_BA07"), seNFe(kPapel, QStringLiteral("r.modelo"))),
            campoPar(QStringLiteral("mod_B20g"), QStringLiteral("mod_BA16"), seNFe(kProdutor, QStringLiteral("r.modelo"))),
            campoPar(QStringLiteral("serie_B19"), QStringLiteral("serie_BA08"), seNFe(kPapel, QStringLiteral("r.serie"))),
            campoPar(QStringLiteral("serie_B20h"), QStringLiteral("serie_BA17"), seNFe(kProdutor, QStringLiteral("r.serie"))),
            campoPar(QStringLiteral("nNF_B20"), QStringLiteral("nNF_BA09"), seNFe(kPapel, QStringLiteral("r.numero"))),
            campoPar(QStringLiteral("nNF_B20ha"), QStringLiteral("nNF_BA18"), seNFe(kProdutor, QStringLiteral("r.numero"))),
            QStringLiteral("NULL refCTe_BA19")};
}

// The model 04 fields in both positions, plus the key. The key needs no condition of its own: when
// it is present kProdutor is false and all the other fields are NULL, and when it is absent this
// column is NULL.
QStringList colunasProdutor()
{
    return {campoPar(QStringLiteral("cUF_B20b"), QStringLiteral("cUF_BA11"), seNFe(kProdutor, kUF)),
            campoPar(QStringLiteral("AAMM_B20c"), QStringLiteral("AAMM_BA12"), seNFe(kProdutor, kAAMM)),
            campoPar(QStringLiteral("CNPJ_B20d"), QStringLiteral("CNPJ_BA13"), seNFe(kProdutor, QStringLiteral("r.cnpj"))),
            campoPar(QStringLiteral("CPF_B20e"), QStringLiteral("CPF_BA14"), seNFe(kProdutor, QStringLiteral("r.cpf"))),
            campoPar(QStringLiteral("IE_B20f"), QStringLiteral("IE_BA15"), seNFe(kProdutor, QStringLiteral("r.inscricao_estadual"))),
            campoPar(QStringLiteral("mod_B20g"), QStringLiteral("mod_BA16"), seNFe(kProdutor, QStringLiteral("r.modelo"))),
            campoPar(QStringLiteral("serie_B20h"), QStringLiteral("serie_BA17"), seNFe(kProdutor, QStringLiteral("r.serie"))),
            campoPar(QStringLiteral("nNF_B20ha"), QStringLiteral("nNF_BA18"), seNFe(kProdutor, QStringLiteral("r.numero"))),
            QStringLiteral("r.chave_acesso REFNFE_BA02")};
}

// Lists the old positions first and then the new ones, instead of pairing them as colunasDevolucao
// does, so the columns come back in another order. Model 04 documents appear here under the new
// positions only.
QStringList colunasComplemento()
{
    const QString chave = QStringLiteral("r.chave_acesso IS NOT NULL");
    const QString antigo = QStringLiteral("r.versao = 2");
    // A NULL version satisfies this one and not the old test, so each row belongs to one layout.
    // The default must stay in step with the one in campoPar.
    const QString novo = QStringLiteral("NVL(r.versao, 4) <> 2");
    // Joins the kind of document with the layout. A row without key, model 01 and version 2 meets
    // papelAntigo and fills cUF_B15 to nNF_B20; with version 4 it meets papelNovo and fills
    // cUF_BA04 to nNF_BA09.
    const QString papelAntigo = QStringLiteral("(%1 AND %2)").arg(kPapel, antigo);
    const QString papelNovo = QStringLiteral("(%1 AND %2)").arg(kPapel, novo);
    const QString produtorNovo = QStringLiteral("(%1 AND %2)").arg(kProdutor, novo);
    // Here seNFe returns an expression without a name, so each one gets its alias appended;
    // forgetting one would leave the field without its layout name. The closing NULL columns keep
    // the remaining reference fields in the result.
    return {seNFe(QStringLiteral("(%1 AND %2)").arg(chave, antigo), QStringLiteral("r.chave_acesso")) + QStringLiteral(" refNFe_B13"),
            seNFe(papelAntigo, kUF) + QStringLiteral(" cUF_B15"), seNFe(papelAntigo, kAAMM) + QStringLiteral(" AAMM_B16"),
            seNFe(papelAntigo, QStringLiteral("r.cnpj")) + QStringLiteral(" CNPJ_B17"), seNFe(papelAntigo, QStringLiteral("r.modelo")) + QStringLiteral(" mod_B18"),
            seNFe(papelAntigo, QStringLiteral("r.serie")) + QStringLiteral(" serie_B19"), seNFe(papelAntigo, QStringLiteral("r.numero")) + QStringLiteral(" nNF_B20"),
            seNFe(QStringLiteral("(%1 AND %2)").arg(chave, novo), QStringLiteral("r.chave_acesso")) + QStringLiteral(" refNFe_BA02"),
            seNFe(papelNovo, kUF) + QStringLiteral(" cUF_BA04"), seNFe(papelNovo, kAAMM) + QStringLiteral(" AAMM_BA05"),
            seNFe(papelNovo, QStringLiteral("r.cnpj")) + QStringLiteral(" CNPJ_BA06"), seNFe(papelNovo, QStringLiteral("r.modelo")) + QStringLiteral(" mod_BA07"),
            seNFe(papelNovo, QStringLiteral("r.serie")) + QStringLiteral(" serie_BA08"), seNFe(papelNovo, QStringLiteral("r.numero")) + QStringLiteral(" nNF_BA09"),
            seNFe(produtorNovo, kUF) + QStringLiteral(" cUF_BA11"), seNFe(produtorNovo, kAAMM) + QStringLiteral(" AAMM_BA12"),
            seNFe(produtorNovo, QStringLiteral("r.cnpj")) + QStringLiteral(" CNPJ_BA13"), seNFe(produtorNovo, QStringLiteral("r.cpf")) + QStringLiteral(" CPF_BA14"),
            seNFe(produtorNovo, QStringLiteral("r.inscricao_estadual")) + QStringLiteral(" IE_BA15"),
            seNFe(produtorNovo, QStringLiteral("r.modelo")) + QStringLiteral(" mod_BA16"), seNFe(produtorNovo, QStringLiteral("r.serie")) + QStringLiteral(" serie_BA17"),
            seNFe(produtorNovo, QStringLiteral("r.numero")) + QStringLiteral(" nNF_BA18"), QStringLiteral("NULL refCTe_BA19"),
            QStringLiteral("NULL refECF_BA20"), QStringLiteral("NULL mod_BA21"), QStringLiteral("NULL nECF_BA22"), QStringLiteral("NULL nCOO_BA23")};
}

} // namespace

// Runs one query per reference type and passes its rows to PartesTX2 as Nref parts. The order of
// the table below is the order of the output: all references of type 1 come before the first of
// type 2, whatever order they were recorded in.
void TVisaoNFe::adicionarReferenciasTX2NFe(QStringList& lista, double id_nota)
{
    // In the order the manager expects them, each source with its own fields.
    const std::pair<QStringList, int> fontes[] = {
        {colunasComplemento(), 1}, {colunasChave(), 2}, {colunasDevolucao(), 3}, {colunasChave(), 4}, {colunasChave(), 5},
        {{QStringLiteral("'2D' mod_BA21"), QStringLiteral("r.numero_ecf nECF_BA22"), QStringLiteral("r.numero_coo nCOO_BA23")}, 6},
        {colunasChave(), 7}, {colunasProdutor(), 8}, {colunasChave(), 9}};
    // Type 6 is the one whose columns are written in the table itself, with the model fixed as 2D
    // and the ECF and COO numbers taken from the row. A new type needs an entry here, or its rows
    // are never read.
    for (const auto& [colunas, tipo] : fontes) {
        auto q = NovaConsulta(sqlReferencia(colunas, tipo));
        q->ParamByName(QStringLiteral("id_nota"))->SetAsFloat(id_nota);
        q->Open();
        // No test for an empty result here, unlike the places that call ParteTX2 or
        // adicionarCamposTX2: most types have no rows for a usual note, and the query is handed
        // over as it is.
        PartesTX2(lista, *q, QStringLiteral("Nref"));
    }
}

void TVisaoNFe::adicionarExportacaoTX2NFe(QStringList& lista, double id_nota)
{
    // The boarding state and place go out under the exit positions; the boarding ones stay empty.
    auto q = NovaConsulta(QStringLiteral("SELECT NULL UFEmbarq_ZA02, x.uf_embarque UFSaidaPais_ZA02, NULL xLocEmbarq_ZA03,\n"
                                         "       x.local_embarque xLocExporta_ZA03, x.id_nota_fiscal id_nota\n"
                                         "  FROM KORVEL_NFE.vw_comercio_exterior2 x\n"
                                         " WHERE x.id_nota_fiscal = :id_nota"));
    q->ParamByName(QStringLiteral("id_nota"))->SetAsFloat(id_nota);
    q->Open();
    // A note without a row in the foreign trade view adds no export lines at all, not even empty
    // ones.
    if (!q->IsEmpty())
        f.adicionarCamposTX2(lista, q.get());
}

// Called from inside the header loop, so these lines follow the export block and come before the
// items. The sort by id makes the order repeatable.
void TVisaoNFe::adicionarObservacaoContribuinteTX2(QStringList& lista, double id_nota)
{
    auto q = NovaConsulta(QStringLiteral("SELECT o.campo xCampo_Z05, o.texto xTexto_Z06, o.id_nota_fiscal id_nota\n"
                                         "  FROM KORVEL_NFE.nota_fiscal_obs_contribuinte o\n"
                                         " WHERE o.id_nota_fiscal = :id_nota\n"
                                         " ORDER BY o.id_nota_fiscal_obs_contribuinte"));
    q->ParamByName(QStringLiteral("id_nota"))->SetAsFloat(id_nota);
    q->Open();
    // Without observations the list is left as it was.
    if (!q->IsEmpty())
        f.adicionarCamposTX2(lista, q.get());
}

namespace {

// Builds the item SELECT, which needs the binds id_nota_fiscal and EMPRESA. It ends with
// id_item_nota, which is not a layout field: adicionarItensTX2NFe reads it to find the parts that
// belong to each item.
QString sqlItem()
{
    // Decides how the one stored ICMS code is sent. For regime 1 the whole code goes to
    // CSOSN_N12a, for example 102. For the others the first digit is dropped and 060 becomes 60 in
    // CST_N12. One of the two is always NULL, and a company with no regime recorded counts as 3.
    const QString simples = QStringLiteral("NVL(e.codigo_regime_tributario, 3) = 1");
    // A product without a bar code sends a blank in the 3.x layout and the words SEM GTIN
    // otherwise. The same expression fills the commercial and the taxable code.
    const QString semGtin = QStringLiteral("CASE WHEN %1 THEN NVL(i.codigo_ean, ' ') ELSE NVL(i.codigo_ean, 'SEM GTIN') END").arg(kVersao3);
    // Four decimals for the quantity and ten for the unit price: 1.5 gives 1.5000 and 2.35 gives
    // 2.3500000000. Cutting the price to two decimals would stop quantity times price from
    // matching the item's total.
    const QString quantidade = valorNFe(QStringLiteral("i.quantidade"), "FM99999999990.0000");
    const QString unitario = valorNFe(QStringLiteral("i.valor_unitario"), "FM9999999990.0000000000");
    // For item charges zero and NULL both mean no charge and give NULL. This differs from the
    // header, where the same zero is written as 0.00: freight of 0 leaves vFrete_I15 empty but
    // vFrete_W08 holds 0.00. The first placeholder takes the column, the second its formatted
    // text.
    const QString positivo = QStringLiteral("CASE WHEN NVL(%1, 0) > 0 THEN %2 END");
    // Turns field names into NULL columns, so that layout positions this database does not supply
    // still appear in the result under their names. To start supplying one, take its name out of
    // the list: leaving it there as well would return two columns with the same name.
    auto nulos = [](std::initializer_list<const char*> nomes) {
        QStringList r;
        for (const char* n : nomes)
            r << QStringLiteral("NULL ") + QLatin1String(n);
        return r;
    };
    QStringList col;
    // Several fields depend on another being present. The ICMS base modes get their defaults, 3
    // and 4, only when the corresponding base exists, and the IPI class falls back to 999 only
    // when there is an IPI code. With an import base recorded, missing customs expenses, import
    // tax and IOF become 0.00; without that base the whole group is NULL. The fuel fields choose
    // their positions by layout, and the state of consumption also needs a fuel code.
    col << QStringLiteral("i.numero_item nItem_H02") << QStringLiteral("i.codigo_produto cProd_I02") << semGtin + QStringLiteral(" cEAN_I03")
        << QStringLiteral("NULL cBarra_I03a") << QStringLiteral("i.descricao xProd_I04") << QStringLiteral("i.ncm NCM_I05")
        << QStringLiteral("i.cest CEST_I05c") << nulos({"indEscala_I05d", "CNPJFab_I05e", "cBenef_I05f", "EXTIPI_I06"})
        << QStringLiteral("i.cfop CFOP_I08") << QStringLiteral("i.unidade_medida uCom_I09") << quantidade + QStringLiteral(" qCom_I10")
        << unitario + QStringLiteral(" vUnCom_I10a") << zeroOuValor(QStringLiteral("i.valor_total")) + QStringLiteral(" vProd_I11")
        << semGtin + QStringLiteral(" cEANTrib_I12") << QStringLiteral("NULL cBarraTrib_I71")
        << QStringLiteral("NVL(i.unidade_tributavel, i.unidade_medida) uTrib_I13") << quantidade + QStringLiteral(" qTrib_I14")
        << unitario + QStringLiteral(" vUnTrib_I14a")
        << positivo.arg(QStringLiteral("i.valor_frete"), valorNFe(QStringLiteral("i.valor_frete"))) + QStringLiteral(" vFrete_I15")
        << positivo.arg(QStringLiteral("i.valor_seguro"), valorNFe(QStringLiteral("i.valor_seguro"))) + QStringLiteral(" vSeg_I16")
        << positivo.arg(QStringLiteral("i.valor_desconto"), valorNFe(QStringLiteral("i.valor_desconto"))) + QStringLiteral(" vDesc_I17")
        << positivo.arg(QStringLiteral("i.valor_outros"), valorNFe(QStringLiteral("i.valor_outros"))) + QStringLiteral(" vOutro_I17a")
        << QStringLiteral("1 indTot_I17b") << nulos({"pDevol_UA02", "vIPIDevol_UA04"})
        << QStringLiteral("i.informacao_adicional infAdProd_V01") << QStringLiteral("NVL(i.origem_mercadoria, 0) orig_N11")
        << QStringLiteral("CASE WHEN NOT %1 THEN SUBSTR(i.cst_icms, 2, 2) END CST_N12").arg(simples)
        << QStringLiteral("CASE WHEN i.base_icms IS NOT NULL THEN NVL(i.modalidade_bc_icms, 3) END modBC_N13")
        << seValor(QStringLiteral("i.base_icms")) + QStringLiteral(" vBC_N15")
        << seValor(QStringLiteral("i.aliquota_icms"), "FM990.00") + QStringLiteral(" pICMS_N16") << seValor(QStringLiteral("i.valor_icms")) + QStringLiteral(" vICMS_N17")
        << nulos({"vBCFCP_N17a", "pFCP_N17b", "vFCP_N17c", "vBCFCPST_N23a", "pFCPST_N23b", "vFCPST_N23d", "pST_N26a", "vICMSSubstituto_N26b",
                  "vBCFCPSTRet_N27a", "pFCPSTRet_N27b", "vFCPSTRet_N27d", "vICMSDeson_N28a", "qBCMono_N37a", "adRemICMS_N38", "vICMSMono_N39"})
        << QStringLiteral("CASE WHEN i.base_icms_st IS NOT NULL THEN NVL(i.modalidade_bc_icms_st, 4) END modBCST_N18")
        << seValor(QStringLiteral("i.mva_icms_st"), "FM990.00") + QStringLiteral(" pMVAST_N19")
        << seValor(QStringLiteral("i.base_icms_st")) + QStringLiteral(" vBCST_N21")
        << seValor(QStringLiteral("i.aliquota_icms_st"), "FM990.00") + QStringLiteral(" pICMSST_N22")
        << seValor(QStringLiteral("i.valor_icms_st")) + QStringLiteral(" vICMSST_N23")
        << nulos({"qBCMonoReten_N39a", "adRemICMSReten_N40", "vICMSMonoReten_N41", "pRedAdRem_N47", "motRedAdRem_N48"})
        << seValor(QStringLiteral("i.perc_reducao_bc_icms"), "FM990.00") + QStringLiteral(" pRedBC_N14")
        << nulos({"pRedBCST_N20", "motDesICMS_N28", "indDeduzDeson_N28b", "cBenefRBC_N14a", "VICMSOP_N16A", "PDIF_N16B", "VICMSDIF_N16C",
                  "vICMSMonoOP_N41a", "pDif_n42", "vICMSMonoDif_N43", "vBCSTRet_N26", "vICMSSTRet_N27", "vBCSTDest_N31", "vICMSSTDest_N32",
                  "vICMSDeson_N27a", "qBCMonoRet_N43a", "adRemICMSRet_N44", "vICMSMonoRet_N45"})
        << QStringLiteral("CASE WHEN %1 THEN i.cst_icms END CSOSN_N12a").arg(simples) << nulos({"pCredSN_N29", "vCredICMSSN_N30"})
        << QStringLiteral("CASE WHEN i.cst_ipi IS NOT NULL THEN NVL(i.enquadramento_ipi, '999') END cEnq_O06")
        << QStringLiteral("i.cst_ipi CST_O09") << seValor(QStringLiteral("i.base_ipi")) + QStringLiteral(" vBC_O10")
        << seValor(QStringLiteral("i.aliquota_ipi"), "FM990.00") + QStringLiteral(" pIPI_O13") << seValor(QStringLiteral("i.valor_ipi")) + QStringLiteral(" vIPI_O14")
        << seValor(QStringLiteral("i.base_ii")) + QStringLiteral(" vBC_P02")
        << QStringLiteral("CASE WHEN i.base_ii IS NOT NULL THEN %1 END vDespAdu_P03").arg(zeroOuValor(QStringLiteral("i.despesas_aduaneiras")))
        << QStringLiteral("CASE WHEN i.base_ii IS NOT NULL THEN %1 END vII_P04").arg(zeroOuValor(QStringLiteral("i.valor_ii")))
        << QStringLiteral("CASE WHEN i.base_ii IS NOT NULL THEN %1 END vIOF_P05").arg(zeroOuValor(QStringLiteral("i.valor_iof")))
        << QStringLiteral("i.cst_pis CST_Q06") << seValor(QStringLiteral("i.base_pis")) + QStringLiteral(" vBC_Q07")
        << seValor(QStringLiteral("i.aliquota_pis"), "FM990.0000") + QStringLiteral(" pPis_Q08") << seValor(QStringLiteral("i.valor_pis")) + QStringLiteral(" vPIS_Q09")
        << nulos({"qBCProd_Q10", "vAliqProd_Q11"}) << QStringLiteral("i.cst_cofins CST_S06")
        << seValor(QStringLiteral("i.base_cofins")) + QStringLiteral(" vBC_S07")
        << seValor(QStringLiteral("i.aliquota_cofins"), "FM990.0000") + QStringLiteral(" pcofins_S08")
        << seValor(QStringLiteral("i.valor_cofins")) + QStringLiteral(" vcofins_S11") << nulos({"qBCProd_S09", "vAliqProd_S10"})
        // The fuel's groups: the old layout's positions, or the new ones.
        << QStringLiteral("CASE WHEN %1 THEN i.codigo_anp END cProdANP_L102").arg(kVersao3)
        << QStringLiteral("CASE WHEN %1 AND i.codigo_anp IS NOT NULL THEN i.uf_consumo END UFCons_L120").arg(kVersao3)
        << seValor(QStringLiteral("i.valor_tributos")) + QStringLiteral(" vTotTrib_M02")
        << QStringLiteral("CASE WHEN NOT %1 AND i.codigo_anp IS NOT NULL THEN i.uf_consumo END UFCons_LA06").arg(kVersao3)
        << QStringLiteral("CASE WHEN NOT %1 THEN i.codigo_anp END cProdANP_LA02").arg(kVersao3)
        << QStringLiteral("CASE WHEN NOT %1 THEN i.descricao_anp END descANP_LA03").arg(kVersao3)
        << QStringLiteral("CASE WHEN NOT %1 AND i.codigo_anp IS NOT NULL THEN %2 END pBio_LA17")
               .arg(kVersao3, seValor(QStringLiteral("i.perc_biodiesel"), "FM990.0000"))
        << nulos({"nRECOPI_LB01", "vBCUFDest_NA03", "vBCFCPUfDest_NA04", "pFCPUFDest_NA05", "pICMSUFDest_NA07", "pICMSInter_NA09",
                  "pICMSInterPart_NA11", "vFCPUFDest_NA13", "vICMSUFDest_NA15", "vICMSUFRemet_NA17"})
        << QStringLiteral("i.numero_pedido_cliente xPED_I30") << QStringLiteral("i.item_pedido_cliente nItemPed_I31")
        << nulos({"xPED_I60", "nItemPed_I61"}) << QStringLiteral("i.id_item_nota id_item_nota");
    // The company comes from the bind and not from the note, and it is an inner join: a company
    // number that does not exist returns no items. The parameters are a left join, so without them
    // the layout defaults to 4.00. The item id breaks ties between equal item numbers, which keeps
    // the order the same on each run.
    return QStringLiteral("SELECT ") + col.join(QStringLiteral(",\n       "))
           + QStringLiteral("\n  FROM KORVEL_NFE.item_nota i\n"
                            "  JOIN KORVEL_NFE.nota_fiscal n ON n.id_nota_fiscal = i.id_nota_fiscal\n"
                            "  JOIN KORVEL_FIS.empresa e ON e.codigo_empresa = :EMPRESA\n"
                            "  LEFT JOIN KORVEL_NFE.parametros p ON p.codigo_empresa = :EMPRESA\n"
                            " WHERE i.id_nota_fiscal = :id_nota_fiscal\n"
                            " ORDER BY i.numero_item, i.id_item_nota");
}

} // namespace

// Opens the items and lets GruposTX2 write them between INCLUIRITEM and SALVARITEM, with a
// callback that adds the parts found in other tables. Model and environment are worked out once
// before the loop, because they are the same for every item and would otherwise cost queries for
// each.
void TVisaoNFe::adicionarItensTX2NFe(QStringList& lista, double id_nota)
{
    const QString modelo = retornaModeloNotaFiscal(id_nota);
    const QString ambiente = f.letraAmbiente(false);
    auto q = NovaConsulta(sqlItem());
    q->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsInteger(int(id_nota));
    // Decides the tax regime and layout version applied to all items, since the item query takes
    // both from this company.
    q->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(f.retornaEmpresaDocumento(id_nota));
    q->Open();
    // The callback captures by reference and reads the current row of q, so it must run while q is
    // open and standing on the item being written.
    GruposTX2(lista, *q, QStringLiteral("INCLUIRITEM"), QStringLiteral("SALVARITEM"), [&] {
        // This id is the only link between the item and its parts; each helper below runs its own
        // query with it and leaves the item cursor alone.
        const double item = q->FieldByName(QStringLiteral("id_item_nota"))->AsFloat();
        adicionarDeclaracaoImportacaoTX2(lista, item, modelo, ambiente);
        adicionarCreditoPresumidoTX2(lista, item, modelo, ambiente);
        adicionarParteExportacaoItem(lista, item);
        adicionarParteDetExport(lista, item);
        adicionarParteOrigemCombustivel(lista, item);
    });
}

// Writes the item's import declaration as a DI part, with its additions nested in it.
void TVisaoNFe::adicionarDeclaracaoImportacaoTX2(QStringList& lista, double id_item_nota, const QString& modelo, const QString& ambiente)
{
    // The model and environment choose branches of the declaration's fields that this database's
    // declarations do not have.
    Q_UNUSED(modelo);
    Q_UNUSED(ambiente);
    // The AFRMM value is sent only for transport route 1, where a missing amount becomes 0.00; for
    // other routes it is NULL. The buyer's number goes to the CNPJ field with 14 characters and to
    // the CPF field with 11. It is measured as stored, so punctuation in the column would make it
    // fit neither.
    auto q = NovaConsulta(QStringLiteral(
        "SELECT d.numero_di nDI_I19, TO_CHAR(d.data_di, 'YYYY-MM-DD') dDI_I20, d.local_desembaraco xLocDesemb_I21,\n"
        "       d.uf_desembaraco UFDesemb_I22, d.uf_terceiro ufTerceiro_I23e, TO_CHAR(d.data_desembaraco, 'YYYY-MM-DD') dDesemb_I23,\n"
        "       d.via_transporte tpViaTransp_I23a,\n"
        "       CASE WHEN d.via_transporte = 1 THEN TO_CHAR(NVL(d.valor_afrmm, 0), 'FM999999999990.00') END vAFRMM_I23b,\n"
        "       d.tipo_intermedio tpIntermedio_I23c,\n"
        "       CASE WHEN LENGTH(d.cnpj_adquirente) = 14 THEN d.cnpj_adquirente END cnpj_I23d,\n"
        "       CASE WHEN LENGTH(d.cnpj_adquirente) = 11 THEN d.cnpj_adquirente END CPF_I23d1,\n"
        "       d.codigo_exportador cExportador_I24, d.id_item_nota\n"
        "  FROM KORVEL_NFE.item_nota_di d\n"
        " WHERE d.id_item_nota = :id_item_nota"));
    q->ParamByName(QStringLiteral("id_item_nota"))->SetAsFloat(id_item_nota);
    q->Open();
    // Most items are not imported. Leaving here skips the additions too, since they are only
    // reached through the declaration.
    if (q->IsEmpty())
        return;
    // The additions are written from the callback so that they fall within the declaration's part.
    // They are looked up by the item's id, not by the declaration's.
    ParteTX2(lista, *q, QStringLiteral("DI"), [&] { adicionarAdicoesTX2(lista, id_item_nota); });
}

// ROW_NUMBER uses the same ordering as the final ORDER BY, so the sequence rises with the rows. It
// runs through the whole item and does not restart for each addition: additions 1, 1 and 2 are
// numbered 1, 2 and 3. An item with no link to an entry item matches nothing, and a discount of
// zero or NULL is left empty.
void TVisaoNFe::adicionarAdicoesTX2(QStringList& lista, double id_item_nota)
{
    // The additions of the entry item the NF-e item came from, numbered in order.
    auto q = NovaConsulta(QStringLiteral(
        "SELECT a.numero_adicao nAdicao_I26, ROW_NUMBER() OVER (ORDER BY a.numero_adicao, a.id_item_entrada_adicao) nSeqAdic_I27,\n"
        "       TO_CHAR(a.codigo_fabricante) cFabricante_I28,\n"
        "       CASE WHEN NVL(a.desconto, 0) > 0 THEN TO_CHAR(a.desconto, 'FM999999999990.00') END vDescDI_I29,\n"
        "       a.numero_drawback nDraw_I29a, i.id_item_nota\n"
        "  FROM KORVEL_NFE.item_nota i, KORVEL_MAT.item_entrada_adicao a\n"
        " WHERE a.sequencial_item_entrada = i.sequencial_item_entrada\n"
        "   AND i.id_item_nota = :id_item_nota\n"
        " ORDER BY a.numero_adicao, a.id_item_entrada_adicao"));
    q->ParamByName(QStringLiteral("id_item_nota"))->SetAsFloat(id_item_nota);
    q->Open();
    PartesTX2(lista, *q, QStringLiteral("ADI"));
}

// All the conditions are in the WHERE clause, so an empty result means the credit does not apply.
// If the function gives no date for the technical note, the comparison is unknown and the row is
// dropped as well. The company used for layout and date is the one on the note itself.
void TVisaoNFe::adicionarCreditoPresumidoTX2(QStringList& lista, double id_item_nota, const QString& modelo, const QString& ambiente)
{
    // Only a positive credit, outside the 3.x layout, once technical note 2019.001 v1.62 is in force.
    auto q = NovaConsulta(QStringLiteral(
        "SELECT i.codigo_cred_presumido cCredPresumido_I05h, TO_CHAR(i.perc_cred_presumido, 'FM990.0000') pCredPresumido_I05i,\n"
        "       TO_CHAR(i.valor_cred_presumido, 'FM9999999999990.00') vCredPresumido_I05j, i.id_item_nota\n"
        "  FROM KORVEL_NFE.item_nota i\n"
        "  JOIN KORVEL_NFE.nota_fiscal n ON n.id_nota_fiscal = i.id_nota_fiscal\n"
        "  LEFT JOIN KORVEL_NFE.parametros p ON p.codigo_empresa = n.codigo_empresa\n"
        " WHERE i.id_item_nota = :id_item_nota\n"
        "   AND NVL(i.valor_cred_presumido, 0) > 0\n"
        "   AND SUBSTR(NVL(p.versao_xml, '4.00'), 1, 1) <> '3'\n"
        "   AND KORVEL_PDV.DataVigenciaNotaTecnica('2019.001', n.codigo_empresa, :MODELO_DOC, '1.62', :AMBIENTE) <= SYSDATE"));
    // Model and environment are passed in by adicionarItensTX2NFe, and they only serve to find the
    // date the technical note takes effect.
    q->ParamByName(QStringLiteral("id_item_nota"))->SetAsFloat(id_item_nota);
    q->ParamByName(QStringLiteral("MODELO_DOC"))->SetAsString(modelo);
    q->ParamByName(QStringLiteral("AMBIENTE"))->SetAsString(ambiente);
    q->Open();
    // Without this return an item that has no credit would go on to open an I05G part.
    if (q->IsEmpty())
        return;
    ParteTX2(lista, *q, QStringLiteral("I05G"));
}

// Adds the e-mail lines after items and payment and before the closing SALVAR.
// buscarEmailsDestinatario receives the three texts to fill: d becomes the recipient, t the blind
// copy and n the end of the subject.
void TVisaoNFe::adicionarEmailTX2NFe(TNFe& nfe)
{
    QString d, n, t;
    f.buscarEmailsDestinatario(nfe.id_nota, d, n, t);
    // Without addresses the subject still names the invoice's own number.
    if (n.isEmpty()) {
        // Only a lookup of the document number; if the note is not found n stays empty and the
        // subject ends after its colon.
        auto q = NovaConsulta(QStringLiteral("SELECT numero_documento FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = :id"));
        q->ParamByName(QStringLiteral("id"))->SetAsFloat(nfe.id_nota);
        q->Open();
        if (!q->IsEmpty())
            n = q->Fields(0)->AsString();
    }
    // With both addresses, d is the recipient and t the blind copy. With just one, that one
    // becomes the recipient, even if it came as the copy, so a blind copy is never sent without a
    // recipient. With neither, no address line is written. Blanks alone count as no address.
    if (!d.trimmed().isEmpty() && !t.trimmed().isEmpty())
        nfe.NFe << LinhaCampo(QStringLiteral("EmailDestinatario"), d) << LinhaCampo(QStringLiteral("EmailCCo"), t);
    else if (!d.trimmed().isEmpty() || !t.trimmed().isEmpty())
        nfe.NFe << LinhaCampo(QStringLiteral("EmailDestinatario"), d.trimmed().isEmpty() ? t : d);
    // Subject, text and PDF switch are added in every case, also when no address was found.
    nfe.NFe << QStringLiteral("Assunto=NOTA FISCAL ELETRÔNICA : ") + n
            << QStringLiteral("Texto=Segue em anexo o XML e o PDF da Nota Fiscal Eletrônica ") << QStringLiteral("AnexaPDF=1");
}

} // namespace korvel::edoc
