// The CF-e SAT client of a sales point and its data form: the till's SAT settings and their
// checks, the CF-e tx2 (header, items, payments), the send, the consult written into the coupon,
// the cancel and the print, all through the local manager service beside the device.
#include "edoc/U_SAT.h"
#include "edoc/U_eDoc_Cupom_Interno.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/settings.h"
#include "platform/data/query.h"
#include "platform/net/http.h"
#include "platform/net/secrets.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QDir>
#include <QHash>

namespace korvel::edoc {

using cupom::consulta;

// One data form shared by the TSAT objects: a constructor creates it when the pointer is null and
// ~TSAT deletes it. A constructor that throws runs no destructor, so the form then stays for the
// next TSAT.
TF_SAT* F_SAT = nullptr;

namespace {

// Time limit for calls to the local manager, in milliseconds. A setting that is blank, not a whole
// number, zero or negative falls back to 30000: "45000" gives 45000, while "45s" and "0" give
// 30000.
int tempoLimiteSATMs()
{
    bool ok = false;
    const int ms = InstallationSetting(QStringLiteral("EDOC_TIMEOUT_MS")).trimmed().toInt(&ok);
    return ok && ms > 0 ? ms : 30000;
}

// ICMS codes that get an origin tag (Orig_N06): those of kListaB plus 101, 102, 201, 202, 500 and
// 900. A code outside the list leaves the tag null, and GerarTags then omits it.
const QString kListaA = QStringLiteral("'000', '010', '020', '030', '040', '041', '050', '051', '060', '070', '090', '100', '101', '102', "
                                       "'110', '120', '130', '140', '141', '150', '151', '160', '170', '190', '200', '201', '202', '210', "
                                       "'220', '230', '240', '241', '250', '251', '260', '270', '290', '500', '900'");
// ICMS codes sent as a two-digit CST_N07, the last two of the three digits: '060' gives 60 and
// '120' gives 20. The codes that go out whole as CSOSN_N10 (101, 102, 201, 202, 500, 900) are
// absent here, so an item does not get both tags.
const QString kListaB = QStringLiteral("'000', '010', '020', '030', '040', '041', '050', '051', '060', '070', '090', '100', '110', '120', "
                                       "'130', '140', '141', '150', '151', '160', '170', '190', '200', '210', '220', '230', '240', '241', "
                                       "'250', '251', '260', '270', '290'");
// ICMS codes whose rate is sent as pICMS_N08. All but 900 are also in kListaB; codes such as '040'
// or '060' are left out and so carry no rate tag.
const QString kListaC = QStringLiteral("'000', '010', '020', '051', '070', '090', '100', '110', '120', '151', '170', '190', '200', '210', "
                                       "'220', '251', '270', '290', '900'");

// What the coupon constructor of TSAT reads and checks. The joins to PDV and PARAMETROS are inner,
// so a coupon without them gives no row; the others are outer, so a missing customer or city comes
// back as nulls for the checks to report. INFORMADO_CLIENTE is 0 only for the eleven-zero CPF: a
// null CPF falls to ELSE and counts as an identified customer.
const QString kSqlPdvCupom = QStringLiteral(
    "SELECT C.SEQUENCIAL_PDV, C.NUMERO_CUPOM, C.CHAVE_ACESSO, C.SITUACAO, C.CRIACAO_USER, C.TIPO_EMISSAO_NFCE, PDV.NFCE_IMPRESSORA,\n"
    "       P.SAT_DELIMITADOR, PDV.SAT_SERIE, PDV.SAT_PORTA, PDV.SAT_IP, P.CNPJ_SOFTWARE_HOUSE, PDV.SAT_VERSAO,\n"
    "       PE.SAT_ID_MODELO_DOCUMENTO, PDV.SAT_SIGN_AC, PDV.FORMA_IMPRESSAO,\n"
    "       CASE WHEN C.CPF = '00000000000' THEN 0 ELSE 1 END INFORMADO_CLIENTE,\n"
    "       TRIM(CASE WHEN C.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.ENDERECO ELSE CLI.ENDERECO END) CLI_END,\n"
    "       CASE WHEN C.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.BAIRRO ELSE CLI.BAIRRO END CLI_BAIRRO,\n"
    "       TRIM(INITCAP(CD.NOME)) CLI_MUNI, CD.UF CLI_UF\n"
    "  FROM KORVEL_PDV.CUPOM C\n"
    "  JOIN KORVEL_PDV.PDV PDV ON PDV.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV\n"
    "  JOIN KORVEL_PDV.PARAMETROS P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORVEL_PDV.PARAMETRO_EMPRESA PE ON PE.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
    "  LEFT JOIN KORVEL_PDV.CLIENTE CLI ON CLI.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
    "  LEFT JOIN KORVEL_PDV.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = C.ID_PROPRIEDADE_RURAL\n"
    "  LEFT JOIN KORVEL_PDV.CEP CEPD ON CEPD.CEP = CASE WHEN C.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.CEP ELSE CLI.CEP END\n"
    "  LEFT JOIN KORVEL_PDV.CIDADE CD ON CD.CODIGO_CIDADE = CEPD.CODIGO_CIDADE\n"
    " WHERE C.ID_CUPOM = :id_cupom");

// Builds the header query of the CF-e. Its column aliases are the tag names GerarTags writes, in
// this order and up to FIM, so renaming or moving a column changes the document. A null column is
// omitted, while a ' ' such as IM_C13 is not null and still writes its tag. With
// IDENTIFICACAO_AMBIENTE_NFCE 2, fixed numbers replace those of the company and the software
// house.
QString sqlTagsSat()
{
    const QString anonimo = QStringLiteral("C.CPF = '00000000000'");
    // Picks one address column: null for the eleven-zero CPF, the rural property's when the coupon
    // names one, else the customer's. destino("NUMERO") thus chooses between PR.NUMERO and
    // CLI.NUMERO.
    auto destino = [](const char* coluna) {
        return QStringLiteral("CASE WHEN C.CPF = '00000000000' THEN NULL WHEN C.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.%1 ELSE CLI.%1 END")
            .arg(QLatin1String(coluna));
    };
    // Without a rural property's CNPJ, a 14-character C.CPF goes out as CNPJ_E02 and a shorter one
    // as CPF_E03, and a customer in state EX gets neither number. numeroCaixa_B14 holds three
    // digits: till 7 becomes 007, and LPAD would cut 1234 to 123.
    return QStringLiteral(
               "SELECT TRIM(PDV.SAT_VERSAO) versaoDadosEnt_A03,\n"
               "       CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN '22222222222222' ELSE P.CNPJ_SOFTWARE_HOUSE END CNPJ_B11,\n"
               "       TRIM(PDV.SAT_SIGN_AC) signAC_B12,\n"
               "       LPAD(C.SEQUENCIAL_PDV, 3, '0') numeroCaixa_B14,\n"
               "       CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN '11111111111111' ELSE LPAD(KORVEL_PDV.SO_NUMERO(E.CGC), 14, '0') END CNPJ_C02,\n"
               "       CASE WHEN P.IDENTIFICACAO_AMBIENTE_NFCE = 2 THEN '111111111111' ELSE NVL(KORVEL_PDV.SO_NUMERO(E.INSCRICAO_ESTADUAL), ' ') END IE_C12,\n"
               "       ' ' IM_C13, ' ' cRegTribISSQN_C15, 'N' indRatISSQN_C16,\n"
               "       CASE WHEN PR.CNPJ IS NULL THEN\n"
               "              CASE WHEN LENGTH(C.CPF) = 14 AND C.CPF <> '00000000000' AND NVL(CD.UF, '-') <> 'EX' THEN C.CPF ELSE ' ' END\n"
               "            WHEN C.CPF IS NOT NULL THEN KORVEL_PDV.SO_NUMERO(PR.CNPJ) END CNPJ_E02,\n"
               "       CASE WHEN PR.CNPJ IS NULL AND LENGTH(C.CPF) < 14 AND C.CPF <> '00000000000' AND NVL(CD.UF, '-') <> 'EX'\n"
               "            THEN C.CPF END CPF_E03,\n"
               "       CLI.RAZAO_SOCIAL XNOME_E04,\n"
               "       TRIM(%2) xLgr_G02,\n"
               "       CASE WHEN %1 THEN NULL ELSE NVL(TRIM(%3), 'S/N') END nro_G03,\n"
               "       NULL xCpl_G04,\n"
               "       %4 xBairro_G05,\n"
               "       CASE WHEN %1 THEN NULL ELSE INITCAP(CD.NOME) END xMun_G06,\n"
               "       CASE WHEN %1 THEN NULL ELSE CD.UF END UF_G07,\n"
               "       KORVEL_PDV.FORMAT_VALOR_NFCE(CASE WHEN C.VALOR_APROXIMADO_TRIBUTOS > 0 THEN C.VALOR_APROXIMADO_TRIBUTOS\n"
               "                                         ELSE C.VALOR_TOTAL_TRIBUTOS END, 2) vCFeLei12741_W22,\n"
               "       '#FIM TAGS#' FIM\n"
               "  FROM KORVEL_PDV.CUPOM C\n"
               "  JOIN KORVEL_PDV.PDV PDV ON PDV.SEQUENCIAL_PDV = C.SEQUENCIAL_PDV\n"
               "  JOIN KORVEL_PDV.PARAMETROS P ON P.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
               "  JOIN KORVEL_PDV.EMPRESA E ON E.CODIGO_EMPRESA = C.CODIGO_EMPRESA\n"
               "  LEFT JOIN KORVEL_PDV.CLIENTE CLI ON CLI.CODIGO_CLIENTE = C.CODIGO_CLIENTE\n"
               "  LEFT JOIN KORVEL_PDV.PROPRIEDADE_RURAL PR ON PR.ID_PROPRIEDADE_RURAL = C.ID_PROPRIEDADE_RURAL\n"
               "  LEFT JOIN KORVEL_PDV.CEP CEPD ON CEPD.CEP = CASE WHEN C.ID_PROPRIEDADE_RURAL IS NOT NULL THEN PR.CEP ELSE CLI.CEP END\n"
               "  LEFT JOIN KORVEL_PDV.CIDADE CD ON CD.CODIGO_CIDADE = CEPD.CODIGO_CIDADE\n"
               " WHERE C.ID_CUPOM = :P_ID_CUPOM")
        .arg(anonimo, destino("ENDERECO"), destino("NUMERO"), destino("BAIRRO"));
}

// Builds the query that gives one row per coupon item. ROW_NUMBER uses the same order as the final
// ORDER BY, so nItem_H02 runs 1, 2, 3 down the rows even where SEQUENCIAL_INS has gaps. The outer
// joins keep an item whose product or fiscal class is missing; the tags taken from there are then
// omitted.
QString sqlTagsSatItem()
{
    const QString f2 = QStringLiteral("KORVEL_PDV.FORMAT_VALOR_NFCE(%1, 2)");
    // The two discounts of an item go out as one: 1.50 and 0.50 make 2.00. NVL is needed because
    // one null would make the whole sum null, and the query turns a sum of 0 into null so that the
    // tag is omitted.
    const QString descontos = QStringLiteral("(NVL(I.VALOR_DESCONTO, 0) + NVL(I.VALOR_DESCONTO_VENDA, 0))");
    const QString acrescimos = QStringLiteral("(NVL(I.VALOR_ACRESCIMO, 0) + NVL(I.VALOR_ACRESCIMO_VENDA, 0))");
    // NCM_I05 loses its dots and is filled to eight digits, so 101.21.00 gives 01012100, but '99'
    // is kept as it is. An ORIGEM of 9 is sent as 0. The PIS and COFINS percentages are divided by
    // 100, so 1.65 becomes 0.0165.
    return QStringLiteral(
               "SELECT ROW_NUMBER() OVER (ORDER BY I.ID_CUPOM, I.SEQUENCIAL_INS) nItem_H02,\n"
               "       I.CODIGO_PRODUTO cProd_I02, NULL cEAN_I03, PR.DESCRICAO xProd_I04,\n"
               "       CASE WHEN TRIM(CF.NCM) = '99' THEN '99' ELSE LPAD(TRIM(REPLACE(CF.NCM, '.', '')), 8, '0') END NCM_I05,\n"
               "       LPAD(REPLACE(CF.CEST, '.', ''), 7, '0') CEST_I05C,\n"
               "       I.CODIGO_NATUREZA CFOP_I06, PR.UNIDADE uCom_I07,\n"
               "       KORVEL_PDV.FORMAT_VALOR_NFCE(I.QUANTIDADE, 4) qCom_I08, %1 vUnCom_I09,\n"
               "       'A' indRegra_I11,\n"
               "       CASE WHEN %2 = 0 THEN NULL ELSE KORVEL_PDV.FORMAT_VALOR_NFCE(%2, 2) END vDesc_I12,\n"
               "       CASE WHEN %3 = 0 THEN NULL ELSE KORVEL_PDV.FORMAT_VALOR_NFCE(%3, 2) END vOutro_I13,\n"
               "       KORVEL_PDV.FORMAT_VALOR_NFCE(CASE WHEN I.VALOR_APROXIMADO_TRIBUTOS > 0 THEN I.VALOR_APROXIMADO_TRIBUTOS\n"
               "                                         ELSE I.VALOR_TOTAL_TRIBUTOS END, 2) VITEM12741_M02,\n"
               "       CASE WHEN I.ICMS_CST IN (%4) THEN CASE WHEN I.ORIGEM = 9 THEN 0 ELSE I.ORIGEM END END Orig_N06,\n"
               "       CASE WHEN I.ICMS_CST IN (%5) THEN SUBSTR(I.ICMS_CST, 2, 2) END CST_N07,\n"
               "       CASE WHEN I.ICMS_CST IN (%6) THEN KORVEL_PDV.FORMAT_VALOR_NFCE(I.ICMS_ALIQUOTA, 2) END pICMS_N08,\n"
               // The CF-e's CSOSN is the whole three-digit code (102, 500, 900).
               "       CASE WHEN I.ICMS_CST IN ('101', '102', '201', '202', '500', '900') THEN I.ICMS_CST END CSOSN_N10,\n"
               "       I.PIS_CST CST_Q07,\n"
               "       CASE WHEN I.PIS_CST NOT IN ('03', '04', '06', '07', '08', '09') THEN KORVEL_PDV.FORMAT_VALOR_NFCE(I.PIS_BASE, 2) END vBC_Q08,\n"
               "       CASE WHEN I.PIS_CST NOT IN ('03', '04', '06', '07', '08', '09') THEN KORVEL_PDV.FORMAT_VALOR_NFCE(I.PIS_ALIQUOTA / 100, 4) END pPIS_Q09,\n"
               "       CASE WHEN I.PIS_CST = '03' THEN TO_CHAR(I.QUANTIDADE) END qBCProd_Q11,\n"
               "       CASE WHEN I.PIS_CST = '03' THEN KORVEL_PDV.FORMAT_VALOR_NFCE(I.PIS_VALOR, 2) END vAliqProd_Q12,\n"
               "       I.COFINS_CST CST_S07,\n"
               "       CASE WHEN I.COFINS_CST NOT IN ('03', '04', '06', '07', '08', '09') THEN KORVEL_PDV.FORMAT_VALOR_NFCE(I.COFINS_BASE, 2) END vBC_S08,\n"
               "       CASE WHEN I.COFINS_CST NOT IN ('03', '04', '06', '07', '08', '09') THEN KORVEL_PDV.FORMAT_VALOR_NFCE(I.COFINS_ALIQUOTA / 100, 4) END pCOFINS_S09,\n"
               "       CASE WHEN I.COFINS_CST = '03' THEN KORVEL_PDV.FORMAT_VALOR_NFCE(I.QUANTIDADE, 2) END qBCProd_S11,\n"
               "       CASE WHEN I.COFINS_CST = '03' THEN KORVEL_PDV.FORMAT_VALOR_NFCE(I.COFINS_VALOR, 2) END vAliqProd_S12,\n"
               "       '#FIM TAGS#' FIM\n"
               "  FROM KORVEL_PDV.CUPOM_ITEM I\n"
               "  LEFT JOIN KORVEL_PDV.PRODUTO PR ON PR.CODIGO_PRODUTO = I.CODIGO_PRODUTO\n"
               "  LEFT JOIN KORVEL_PDV.CLASSIFICACAO_FISCAL CF ON CF.ID_CLASSIFICACAO_FISCAL = PR.ID_CLASSIFICACAO_FISCAL\n"
               " WHERE I.ID_CUPOM = :P_ID_CUPOM\n"
               " ORDER BY I.ID_CUPOM, I.SEQUENCIAL_INS")
        .arg(f2.arg(QStringLiteral("I.VALOR_UNITARIO")), descontos, acrescimos, kListaA, kListaB, kListaC);
}

// One row per payment. Code '01' with origin M has the change added back: a VALOR of 45 with a
// VALOR_TROCO of 5 gives 50. A null ORIGEM counts as M. A row of origin T is taken only if its
// code is not '01' and it has a TEF_OPERACAO of type CRT and none of type CNC. T rows come first
// and '01' last.
const QString kSqlRecebimentos = QStringLiteral(
    "SELECT F.CODIGO_FORMA_PGTO_SEFAZ cMP_WA03,\n"
    "       KORVEL_PDV.FORMAT_VALOR_NFCE(CASE WHEN F.CODIGO_FORMA_PGTO_SEFAZ = '01' AND NVL(R.ORIGEM, 'M') = 'M'\n"
    "                                         THEN R.VALOR + NVL(C.VALOR_TROCO, 0) ELSE R.VALOR END, 2) vMP_WA04,\n"
    "       NULL cAdmC_WA05,\n"
    "       '#FIM TAGS#' FIM\n"
    "  FROM KORVEL_PDV.CUPOM_RECEBIMENTO R\n"
    "  JOIN KORVEL_PDV.FORMA_PAGAMENTO F ON F.CODIGO_FORMA_PAGAMENTO = R.CODIGO_FORMA_PAGAMENTO\n"
    "  JOIN KORVEL_PDV.CUPOM C ON C.ID_CUPOM = R.ID_CUPOM\n"
    " WHERE R.ID_CUPOM = :P_ID_CUPOM\n"
    "   AND ((R.ORIGEM = 'T' AND F.CODIGO_FORMA_PGTO_SEFAZ <> '01'\n"
    "         AND EXISTS (SELECT 1 FROM KORVEL_PDV.TEF_OPERACAO T WHERE T.ID_CUPOM_RECEBIMENTO = R.ID_CUPOM_RECEBIMENTO AND T.TIPO = 'CRT')\n"
    "         AND NOT EXISTS (SELECT 1 FROM KORVEL_PDV.TEF_OPERACAO T WHERE T.ID_CUPOM_RECEBIMENTO = R.ID_CUPOM_RECEBIMENTO AND T.TIPO = 'CNC'))\n"
    "        OR NVL(R.ORIGEM, 'M') = 'M')\n"
    " ORDER BY CASE WHEN R.ORIGEM = 'T' THEN 1 WHEN F.CODIGO_FORMA_PGTO_SEFAZ <> '01' THEN 2 ELSE 3 END, R.ID_CUPOM_RECEBIMENTO");

// Field n (from 1) of a reply.
QString campoSAT(const QString& retorno, const QString& d, int n)
{
    // A number outside the reply gives an empty string rather than a bad index: with "A|B|C" and
    // the delimiter |, field 2 is B and field 4 is empty.
    const QStringList partes = retorno.split(d);
    return n >= 1 && n <= partes.size() ? partes.at(n - 1) : QString();
}

// The rest of a reply from the delimiter that ends field n on, that delimiter included.
QString restoApos(const QString& retorno, const QString& d, int n)
{
    // Starts one delimiter before the text so that the first search begins at 0. With
    // "P|C|06000|ok" and n = 3, p becomes 1, 3 and 9, and the result is "|ok". Fewer than n
    // delimiters give an empty string.
    int p = -int(d.size());
    for (int i = 0; i < n; ++i) {
        p = int(retorno.indexOf(d, p + d.size()));
        if (p < 0)
            return QString();
    }
    return retorno.mid(p);
}

} // namespace

TF_SAT::TF_SAT()
{
    auto nova = [](const QString& conexao, const QString& sql) {
        auto q = std::make_unique<TQuery>(nullptr);
        q->SetDatabaseName(conexao);
        q->SQL().SetText(sql);
        return q;
    };
    Q_PDV_CUPOM = nova(cupom::kConexaoPDV, kSqlPdvCupom);
    Q_PDV_CUPOM_DBE = nova(QStringLiteral("Data_Base"), kSqlPdvCupom);
    Q_PARAMETRO_PDV = nova(cupom::kConexaoPDV, QStringLiteral("SELECT SAT_PORTA, SAT_IP, SEQUENCIAL_PDV, NFCE_IMPRESSORA, SAT_SERIE, FORMA_IMPRESSAO"
                                                              " FROM KORVEL_PDV.PDV WHERE SEQUENCIAL_PDV = :sequencial_pdv"));
    Q_TagsSAT = nova(cupom::kConexaoPDV, sqlTagsSat());
    Q_TagsSatItem = nova(cupom::kConexaoPDV, sqlTagsSatItem());
    Q_TagsRecebCupom = nova(cupom::kConexaoPDV, kSqlRecebimentos);
    net::HttpOptions o;
    o.timeoutMs = tempoLimiteSATMs();
    // Connecting gets at most 10 seconds of the limit: 30000 gives 10000, while 5000 stays 5000.
    o.connectTimeoutMs = qMin(o.timeoutMs, 10000);
    o.cookies = true;
    o.raiseFromStatus = 300;
    IdHTTP1 = std::make_unique<net::HttpClient>(o);
}

TF_SAT::~TF_SAT() = default;

// Replaces accented letters one for one by plain ones, and º and ª by a dot: "São João nº 5"
// becomes "Sao Joao n. 5". The table is built on the first call and then reused; a character
// outside it is kept, so the length does not change.
QString TF_SAT::ReplaceCaracteres(const QString& valor)
{
    static const QHash<QChar, QChar> tabela = [] {
        QHash<QChar, QChar> t;
        const std::pair<const char16_t*, char16_t> grupos[] = {
            {u"áàâã", u'a'}, {u"éèêë", u'e'}, {u"íìî", u'i'}, {u"óòôõ", u'o'}, {u"úùûü", u'u'}, {u"ç", u'c'},
            {u"ÁÀÂÃ", u'A'}, {u"ÉÈÊË", u'E'}, {u"ÍÌÎ", u'I'}, {u"ÓÒÔÕ", u'O'}, {u"ÚÙÛÜ", u'U'}, {u"Ç", u'C'},
            {u"ºª", u'.'},
        };
        for (const auto& [letras, alvo] : grupos)
            for (const char16_t* c = letras; *c; ++c)
                t.insert(QChar(*c), QChar(alvo));
        return t;
    }();
    QString saida = valor;
    for (QChar& c : saida)
        c = tabela.value(c, c);
    return saida;
}

// Writes the current row as name=value lines, so the caller must have opened the dataset and
// placed it on a row. The column named FIM ends the tags, and columns after it are ignored. A null
// column gives no line.
void TF_SAT::GerarTags(QStringList& arquivo, TDataSet* Q_Tags)
{
    for (int i = 0; i < Q_Tags->FieldCount(); ++i) {
        TField* f = Q_Tags->Fields(i);
        if (f->FieldName().toUpper() == QLatin1String("FIM"))
            break;
        if (f->IsNull())
            continue;
        // One list entry is one line of the tx2, so a line break left inside a value would cut its
        // tag in two.
        arquivo << f->FieldName() + QLatin1Char('=') + U_Rotinas_BD::JuntaLinhas(ReplaceCaracteres(f->AsString())).trimmed();
    }
}

// Loads a coupon's till, SAT and customer settings and refuses to be built if one it checks is
// blank. F_SAT must exist first, as the query belongs to it, and preparaCliente comes last, since
// it uses the address read here.
TSAT::TSAT(double id_cupom, TTipoConexao tipoConexao)
{
    if (!F_SAT)
        F_SAT = new TF_SAT();
    TQuery* q = tipoConexao == tcDBE ? F_SAT->Q_PDV_CUPOM.get() : F_SAT->Q_PDV_CUPOM_DBE.get();
    // The form may be one left by an earlier TSAT, with this query still open on another coupon.
    q->Close();
    q->ParamByName(QStringLiteral("id_cupom"))->SetAsFloat(id_cupom);
    q->Open();
    // Without a row these fields read as empty, so an unknown coupon ends in the first of the
    // checks below, the one about communication.
    auto v = [q](const char* c) { return q->IsEmpty() ? QString() : q->FieldByName(QString::fromLatin1(c))->AsString(); };
    FPortaSat = v("SAT_PORTA").trimmed();
    FIpSat = v("SAT_IP").trimmed();
    FSequencialPDV = q->IsEmpty() ? 0 : q->FieldByName(QStringLiteral("SEQUENCIAL_PDV"))->AsFloat();
    FNumeroCupom = v("NUMERO_CUPOM");
    FDelimitador = v("SAT_DELIMITADOR");
    FNomeImpressora = v("NFCE_IMPRESSORA");
    FSerie = v("SAT_SERIE");
    FFormaImpressao = v("FORMA_IMPRESSAO");
    // With the default six digits, id 1234567 would become 1.23457e+06; fifteen keep it as
    // 1234567. This text is the IdIntegracao of the document and the key of the consult and the
    // updates.
    FIdCupom = QString::number(id_cupom, 'g', 15);
    const bool identificado = v("INFORMADO_CLIENTE") == QLatin1String("1");
    // The table's order is the order of the messages: the conditions are all worked out first,
    // then the first true one raises. The four customer checks apply only to an identified
    // customer, since the eleven-zero CPF has no address tags.
    const std::pair<bool, const char*> checagens[] = {
        {FPortaSat.isEmpty() || FIpSat.isEmpty(), "Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."},
        {FDelimitador.isEmpty(), "O delimitador de campo utilizado na leitura do arquivo de retorno não está configurado na korvel_pdv.parametros "
                                 "campo sat_delimitador."},
        {v("CNPJ_SOFTWARE_HOUSE").trimmed().isEmpty(), "O CNPJ da Software House não está parametrizado."},
        {v("SAT_VERSAO").trimmed().isEmpty(), "A versão do SAT utilizado não está parametrizada."},
        {v("SAT_ID_MODELO_DOCUMENTO").trimmed().isEmpty(), "O modelo de documento utilizado para o SAT não está parametrizado."},
        {v("SAT_SIGN_AC").trimmed().isEmpty(), "A assinatura do SAT não está parametrizada."},
        {identificado && v("CLI_UF").trimmed().isEmpty(), "A UF do cliente não foi informada. Por favor verifique se o CEP do cliente está cadastrado."},
        {identificado && v("CLI_MUNI").trimmed().isEmpty(),
         "O município do cliente não foi informado. Por favor verifique se o município está informado no cadastro do cliente."},
        {identificado && v("CLI_BAIRRO").trimmed().isEmpty(),
         "O bairro do cliente não foi informado. Por favor verifique se o bairro está informado no cadastro do cliente."},
        {identificado && v("CLI_END").trimmed().isEmpty(),
         "O endereço do cliente não foi informado. Por favor verifique se o endereço está informado no cadastro do cliente."},
    };
    for (const auto& [falta, mensagem] : checagens)
        if (falta)
            throw Exception(QString::fromUtf8(mensagem));
    preparaCliente();
}

// For work that needs the till but no coupon, such as printing by access key. It sets neither
// FDelimitador nor FIdCupom, so calls that split a reply or look a coupon up need the other
// constructor.
TSAT::TSAT(double sequencialPDV)
{
    if (!F_SAT)
        F_SAT = new TF_SAT();
    TQuery* q = F_SAT->Q_PARAMETRO_PDV.get();
    q->Close();
    q->ParamByName(QStringLiteral("sequencial_pdv"))->SetAsFloat(sequencialPDV);
    q->Open();
    auto v = [q](const char* c) { return q->IsEmpty() ? QString() : q->FieldByName(QString::fromLatin1(c))->AsString(); };
    FPortaSat = v("SAT_PORTA").trimmed();
    FIpSat = v("SAT_IP").trimmed();
    FSequencialPDV = sequencialPDV;
    FNomeImpressora = v("NFCE_IMPRESSORA");
    FSerie = v("SAT_SERIE");
    FFormaImpressao = v("FORMA_IMPRESSAO");
    if (FPortaSat.isEmpty() || FIpSat.isEmpty())
        throw Exception(QStringLiteral("Os parâmetros de comunicação do SAT não estão informados na Tela Parametros de PDV, aba SAT."));
    preparaCliente();
}

// Closes the six queries and deletes the shared form, whose HTTP client goes with it. The next
// TSAT builds a new form and so reads the time limit again.
TSAT::~TSAT()
{
    if (F_SAT) {
        for (TQuery* q : {F_SAT->Q_PDV_CUPOM.get(), F_SAT->Q_PDV_CUPOM_DBE.get(), F_SAT->Q_PARAMETRO_PDV.get(), F_SAT->Q_TagsSAT.get(),
                          F_SAT->Q_TagsSatItem.get(), F_SAT->Q_TagsRecebCupom.get()})
            q->Close();
        delete F_SAT;
        F_SAT = nullptr;
    }
}

// The port is put after whatever FIpSat holds, so that setting must not carry a port or a path of
// its own.
QString TSAT::base() const
{
    // An address written with its scheme says how the local manager is reached; a bare one is http.
    return (FIpSat.contains(QLatin1String("://")) ? FIpSat : QStringLiteral("http://") + FIpSat) + QLatin1Char(':') + FPortaSat;
}

// Builds the Cookie header for the manager. It calls base(), so FIpSat and FPortaSat must be set
// before. The values are encoded because a ; or & inside one would break up the cookie.
void TSAT::preparaCliente()
{
    // The local manager's identity: installation settings of the sales point, the password sent
    // only over an encrypted connection and never written anywhere.
    senha_ = InstallationSetting(QStringLiteral("SAT_MANAGER_SENHA"));
    QString cookie = QStringLiteral("ManagerAPIWeb=cnpj=") + CodificaURL(InstallationSetting(QStringLiteral("SAT_MANAGER_CNPJ")))
                     + QStringLiteral("&grupo=") + CodificaURL(InstallationSetting(QStringLiteral("SAT_MANAGER_GRUPO")))
                     + QStringLiteral("&usuario=") + CodificaURL(InstallationSetting(QStringLiteral("SAT_MANAGER_USUARIO")));
    if (base().startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        cookie += QStringLiteral("&senha=") + CodificaURL(senha_);
    cookie += QLatin1Char(';');
    // The client belongs to the shared form and may hold the header of an earlier TSAT; without
    // the clear, two cookies would be set.
    F_SAT->IdHTTP1->CustomHeaders().clear();
    F_SAT->IdHTTP1->CustomHeaders().append({QByteArrayLiteral("Cookie"), cookie.toUtf8()});
}

// Takes the password out of a text bound for an error message, both as written and URL-encoded,
// since preparaCliente sends the encoded form.
QString TSAT::semSegredos(QString texto) const
{
    // QString::replace with an empty search text would insert the marker between the characters,
    // so a blank password is passed over.
    if (!senha_.isEmpty()) {
        texto.replace(senha_, QLatin1String(net::kRedacted));
        texto.replace(CodificaURL(senha_), QLatin1String(net::kRedacted));
    }
    return texto;
}

// Carries the send, consult, cancel and print requests to the manager. The body is used only for
// POST, and a failure comes back as an Exception whose text has passed through semSegredos.
QString TSAT::requisicao(const QString& metodo, const QString& caminho, const QByteArray& corpo)
{
    net::HttpRequest r;
    r.method = metodo;
    r.url = base() + caminho;
    if (metodo == QLatin1String("POST")) {
        r.body = corpo;
        r.contentType = QStringLiteral("application/x-www-form-urlencoded");
    }
    try {
        return F_SAT->IdHTTP1->Send(r).Text();
    } catch (const std::exception& e) {
        throw Exception(semSegredos(ui::ExceptionMessage(e)));
    }
}

// Must pass before campoSAT is used: with a wrong delimiter the whole reply would count as field 1
// and the status would read as empty.
void TSAT::verificaDelimitador(const QString& retorno) const
{
    if (FDelimitador.isEmpty() || !retorno.contains(FDelimitador))
        throw Exception(QStringLiteral("O Delimitador de arquivo, para documentos do tipo CFE, configurado no sitema está diferente do "
                                       "Delimitador configurado no NeverStop, por favor verifique."));
}

// Raises when the word EXCEPTION stands anywhere in the reply, in any letter case. It is called
// before verificaDelimitador so that the manager's own error is told rather than a delimiter
// mismatch.
void TSAT::verificaExcecao(const QString& retorno) const
{
    if (!retorno.toUpper().contains(QLatin1String("EXCEPTION")))
        return;
    QString resto = retorno;
    // Drops the first two fields: with the delimiter |, "EXCEPTION|Tipo|sem papel" is raised as "
    // sem papel". A reply with fewer delimiters leaves resto empty.
    for (int i = 0; i < 2; ++i) {
        const int p = int(resto.indexOf(FDelimitador));
        resto = p < 0 ? QString() : resto.mid(p + FDelimitador.size());
    }
    throw Exception(semSegredos(QLatin1Char(' ') + resto));
}

// Builds the tx2 in rCFe.NFCe, replacing what was there: header tags, one INCLUIRITEM block per
// item, one PAGAMENTO block per payment, then SALVAR. The header is looked up by rCFe.id_NFCe but
// items and payments by FIdCupom, so both must name the same coupon.
void TSAT::GerarTX2Sat(int vExisteCST900, TNFCe& rCFe, TDataSet* q_Parametros, ui::TRichEdit* mmFita)
{
    Q_UNUSED(vExisteCST900);
    Q_UNUSED(mmFita);
    rCFe.NFCe = QStringList{QStringLiteral("Formato=tx2"), QStringLiteral("IdIntegracao=") + FIdCupom, QStringLiteral("INCLUIR")};
    QStringList& l = rCFe.NFCe;
    TQuery* cab = F_SAT->Q_TagsSAT.get();
    try {
        cab->Close();
        cab->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(rCFe.id_NFCe);
        cab->Open();
        if (!cab->IsEmpty())
            TF_SAT::GerarTags(l, cab);
        TQuery* itens = F_SAT->Q_TagsSatItem.get();
        itens->Close();
        itens->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsString(FIdCupom);
        itens->Open();
        for (; !itens->Eof(); itens->Next()) {
            l << QStringLiteral("INCLUIRITEM");
            TF_SAT::GerarTags(l, itens);
            l << QStringLiteral("SALVARITEM");
        }
        TQuery* pag = F_SAT->Q_TagsRecebCupom.get();
        pag->Close();
        pag->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsString(FIdCupom);
        pag->Open();
        for (; !pag->Eof(); pag->Next()) {
            l << QStringLiteral("INCLUIRPARTE=PAGAMENTO");
            TF_SAT::GerarTags(l, pag);
            l << QStringLiteral("SALVARPARTE=PAGAMENTO");
        }
        // The printer is named only for print form E, the one where ImprimirCFE also leaves the
        // printing to the manager.
        if (q_Parametros && q_Parametros->Active() && !q_Parametros->IsEmpty()
            && q_Parametros->FieldByName(QStringLiteral("FORMA_IMPRESSAO"))->AsString() == QLatin1String("E")
            && !q_Parametros->FieldByName(QStringLiteral("NFCE_IMPRESSORA"))->AsString().isEmpty())
            l << QStringLiteral("Impressora=") + q_Parametros->FieldByName(QStringLiteral("NFCE_IMPRESSORA"))->AsString();
        l << QStringLiteral("SALVAR");
    } catch (const std::exception& e) {
        cab->Close();
        throw Exception(ui::ExceptionMessage(e));
    }
    cab->Close();
}

// Sends the coupon and ends with it consulted, recorded and printed. The order is fixed: build,
// POST, store the text, judge the reply, consult, print. A step that raises stops those after it.
TRetornoManager TSAT::enviarCFESat(int vExisteCST900, TNFCe& rCFe, TDataSet* q_Parametros, ui::TRichEdit* mmFita)
{
    try {
        GerarTX2Sat(vExisteCST900, rCFe, q_Parametros, mmFita);
        const QString texto = rCFe.NFCe.join(QStringLiteral("\r\n"));
        const QString retorno = requisicao(QStringLiteral("POST"), QStringLiteral("/ManagerAPIWeb/nfce/envia"), CodificaURL(texto).toUtf8());
        try {
            // Stored after the POST but before the reply is judged, so a coupon the SAT refuses
            // also keeps the text that was sent.
            auto q = consulta(QStringLiteral("BEGIN UPDATE KORVEL_PDV.CUPOM SET TXT2 = :TXT2 WHERE ID_CUPOM = :ID_CUPOM; END;"));
            q->ParamByName(QStringLiteral("TXT2"))->SetAsMemo(texto);
            q->ParamByName(QStringLiteral("ID_CUPOM"))->SetAsString(FIdCupom);
            cupom::executa(*q);
        } catch (const std::exception& e) {
            throw Exception(QStringLiteral("Erro ao atualizar o TX2!") + QLatin1Char('\r') + ui::ExceptionMessage(e));
        }
        verificaExcecao(retorno);
        if (retorno.trimmed().isEmpty())
            throw Exception(QStringLiteral("Problema ao Enviar CFe ao SAT: O retorno não foi preenchido pelo SAT"));
        verificaDelimitador(retorno);
        // A send reply holds protocol, key and status, then the description; the consult and the
        // cancel place their fields differently.
        FProtocolo = campoSAT(retorno, FDelimitador, 1);
        FChave = campoSAT(retorno, FDelimitador, 2);
        FStat = campoSAT(retorno, FDelimitador, 3);
        FDescricao = restoApos(retorno, FDelimitador, 3);
        if (FStat != QLatin1String("06000"))
            throw Exception(QStringLiteral("Problema ao Enviar CFe ao SAT: ") + semSegredos(retorno));
        // The consult writes the coupon and reads FChave again from its own reply, so the print
        // that follows uses that key.
        TRetornoManager resultado = ConsultarCFeSAT();
        ImprimirCFE(FChave);
        return resultado;
    } catch (const EAbort&) {
        // Handlers are tried in order: placed after the general one, an abort could be turned into
        // an ordinary error.
        throw;
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Ocorreu um erro ao enviar o CF-e ao SAT. Segue abaixo o erro retornado.") + QLatin1Char('\r')
                        + semSegredos(ui::ExceptionMessage(e)));
    }
}

// Looks the coupon up by the IdIntegracao that GerarTX2Sat wrote, maps the status to a situation
// and writes it to KORVEL_PDV.CUPOM. Status 06000 gives A and code 100, 07000 gives C and code
// 101; another status sets neither situation, code nor description.
TRetornoManager TSAT::ConsultarCFeSAT()
{
    const QString retorno = requisicao(QStringLiteral("GET"), QStringLiteral("/ManagerAPIWeb/nfce/consultaoffline?consulta=sat&filtro=idintegracao=")
                                                                  + CodificaURL(FIdCupom));
    if (retorno.trimmed().isEmpty())
        throw Exception(QStringLiteral("Problema ao Consultar CFe no SAT: O retorno não foi preenchido pelo SAT"));
    // Tested before verificaExcecao so that a missing coupon keeps an exception type of its own,
    // which a caller can tell from a failure.
    if (retorno.toUpper().contains(QStringLiteral("Nenhum registro foi encontrado").toUpper()))
        throw TRegistroNaoEncontrado(QStringLiteral("O Cupom Consultado não foi encontrado no SAT."));
    verificaExcecao(retorno);
    verificaDelimitador(retorno);
    FChave = campoSAT(retorno, FDelimitador, 1);
    FStat = campoSAT(retorno, FDelimitador, 3);
    const QString data = campoSAT(retorno, FDelimitador, 5).remove(QLatin1Char('-'));
    // Without its dashes the date is read by position: 2024-05-17 becomes 20240517 and then
    // 17/05/2024.
    FDataEmissao = data.mid(6, 2) + QLatin1Char('/') + data.mid(4, 2) + QLatin1Char('/') + data.left(4);
    FHoraEmissao = campoSAT(retorno, FDelimitador, 6);
    FNumeroCupomConsulta = campoSAT(retorno, FDelimitador, 7);
    FNumeroCupom = FNumeroCupomConsulta;
    FDescricao = campoSAT(retorno, FDelimitador, 10);

    TRetornoManager r;
    r.numero_documento = FNumeroCupomConsulta;
    r.chaveAcesso = FChave;
    if (FStat == QLatin1String("06000")) {
        r.situacao = QStringLiteral("A");
        r.codigoRetorno = QStringLiteral("100");
        r.descricaoRetorno = QStringLiteral("Autorizado o uso da CFe pelo SAT.");
    } else if (FStat == QLatin1String("07000")) {
        r.situacao = QStringLiteral("C");
        r.codigoRetorno = QStringLiteral("101");
        r.descricaoRetorno = QStringLiteral("Cancelamento Homologado pelo SAT.");
    }
    try {
        const bool autorizado = r.situacao == QLatin1String("A");
        // The WHERE leaves alone a coupon that already has this situation, so repeating a consult
        // does not rewrite it, and nvl keeps the first authorisation date. The date parameter is
        // in the text only when authorised, which is why it is bound under the same condition
        // below.
        auto q = consulta(QStringLiteral("Begin UPDATE KORVEL_PDV.CUPOM SET situacao = :situacao, chave_Acesso = :chave_acesso,"
                                         " numero_documento = :numero_documento, serie_nfe = :serie_nfe")
                          + (autorizado ? QStringLiteral(", data_autorizacao = nvl(data_autorizacao, :data_autorizacao)") : QString())
                          + QStringLiteral(" WHERE situacao <> :situacao and id_cupom = :ID_CUPOM; END;"));
        q->ParamByName(QStringLiteral("situacao"))->SetAsString(r.situacao);
        q->ParamByName(QStringLiteral("chave_acesso"))->SetAsString(r.chaveAcesso);
        q->ParamByName(QStringLiteral("numero_documento"))->SetAsString(r.numero_documento);
        q->ParamByName(QStringLiteral("serie_nfe"))->SetAsString(FSerie);
        q->ParamByName(QStringLiteral("ID_CUPOM"))->SetAsString(FIdCupom);
        if (autorizado) {
            // The device's own day and time, read as written (dd/mm/yyyy and hh:mm:ss).
            const QDateTime quando = QDateTime::fromString(FDataEmissao + QLatin1Char(' ') + FHoraEmissao.trimmed(),
                                                           QStringLiteral("dd/MM/yyyy HH:mm:ss"));
            // A date that cannot be read stops the update as a whole, so the coupon is not marked
            // A without an authorisation date.
            if (!quando.isValid())
                throw Exception(QStringLiteral("'") + FDataEmissao + QLatin1Char(' ') + FHoraEmissao + QStringLiteral("' não é uma data válida"));
            q->ParamByName(QStringLiteral("data_autorizacao"))->SetAsDateTime(ToDateTime(quando));
        }
        cupom::executa(*q);
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Falha ao atualizar o cupom! ") + ui::ExceptionMessage(e));
    }
    return r;
}

// Asks for the cancellation and reports the outcome in the result only. An exception reply or a
// wrong delimiter raises but a refusal does not, so callers must test situacao, which is set to C
// solely for status 07000. The coupon row is not written here; ConsultarCFeSAT does that when it
// finds the status.
TRetornoManager TSAT::CancelarCFESAT(const QString& Chave_Acesso, const QString& justificativa)
{
    Q_UNUSED(justificativa);
    const QString retorno = requisicao(QStringLiteral("POST"), QStringLiteral("/ManagerAPIWeb/nfce/cancela"),
                                       CodificaURL(QStringLiteral("chavenota=") + Chave_Acesso).toUtf8());
    verificaExcecao(retorno);
    verificaDelimitador(retorno);
    FProtocolo = campoSAT(retorno, FDelimitador, 1);
    FStat = campoSAT(retorno, FDelimitador, 2);
    FDescricao = restoApos(retorno, FDelimitador, 2);
    TRetornoManager r;
    if (FStat == QLatin1String("07000")) {
        r.situacao = QStringLiteral("C");
        r.descricaoRetorno = FDescricao;
    } else {
        r.descricaoRetorno = QStringLiteral("\r Problema ao Cancelar CFe pelo SAT. \r") + FStat + QStringLiteral(": ") + FDescricao;
    }
    return r;
}

// Prints by access key in one of two ways. With form E the manager prints and its reply is
// returned; otherwise it answers with the address of a PDF, which is fetched and handed to the
// system's print command, and that address is returned.
QString TSAT::ImprimirCFE(const QString& chaveAcesso)
{
    try {
        if (FFormaImpressao == QLatin1String("E")) {
            QString caminho = QStringLiteral("/ManagerAPIWeb/nfce/imprime?ChaveNota=") + CodificaURL(chaveAcesso)
                              + QStringLiteral("&Url=0&ModoImpressao=impressora");
            if (!FNomeImpressora.isEmpty())
                caminho += QStringLiteral("&Impressora=") + CodificaURL(FNomeImpressora);
            return requisicao(QStringLiteral("GET"), caminho + QStringLiteral("&quantidade=1"));
        }
        const QString endereco = requisicao(QStringLiteral("GET"), QStringLiteral("/ManagerAPIWeb/nfce/imprime?ChaveNota=") + CodificaURL(chaveAcesso)
                                                                       + QStringLiteral("&Url=1&ModoImpressao=PDF"));
        const QString arquivo = cupom::baixarPDF(*F_SAT->IdHTTP1, base(), endereco, chaveAcesso);
        ui::ShellExecuteFile(QStringLiteral("print"), arquivo);
        return endereco;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw Exception(semSegredos(ui::ExceptionMessage(e)));
    }
}

} // namespace korvel::edoc
