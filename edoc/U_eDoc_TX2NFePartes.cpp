// The payment parts of an NF-e's tx2 block (YA per payment, YB for the marketplace that sold it)
// with the technical notes' dates they follow, and the order category's intermediary.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_GrupoTX2.h"
#include "framework/core/U_Rotinas_BD.h"
#include "edoc/U_eDoc_Textos.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <cmath>

namespace korvel::edoc {

namespace {

using U_Rotinas_BD::NovaConsulta;

QString vigente(const char* nota, const char* versao)
{
    return QStringLiteral("KORVEL_PDV.DataVigenciaNotaTecnica('%1', :EMPRESA, :MODELO_DOC, '%2', :AMBIENTE) <= SYSDATE")
        .arg(QLatin1String(nota), QLatin1String(versao));
}

QString sqlPagamentoCartao()
{
    // A card sale: the order's collection species is a card, its acquirer and latest transaction.
    return QStringLiteral(
               "SELECT NVL(n.forma_pgto_sefaz, '03') TPAG_YA02,\n"
               "       CASE WHEN NVL(n.forma_pgto_sefaz, '03') = '99' AND %1 THEN n.desc_meio_pagamento_sefaz END xPag_YA02a,\n"
               "       TO_CHAR(NVL(n.valor_total, 0), 'FM999999999999990.00') VPAG_YA03,\n"
               "       CASE WHEN n.tipo_documento = 1 THEN '1' END TPINTEGRA_YA04A,\n"
               "       NVL(CASE WHEN :ENVIOU_B25C = '1' THEN :CNPJ_INTERMED END, KORVEL.so_numero(cr.cnpj)) CNPJ_YA05,\n"
               "       DECODE(UPPER(TRIM(h.bandeira)), 'VISA', '01', 'MASTERCARD', '02', 'AMEREICAN EXPRESS', '03', 'SOROCRED', '04',\n"
               "              'DINERS CLUB', '05', 'ELO', '06', 'HIPERCARD', '07', 'AURA', '08', 'CABAL', '09', 'ALELO', '10',\n"
               "              'BANES CARD', '11', 'CALCARD', '12', 'CREDZ', '13', 'DISCOVER', '14', 'GOODCARD', '15', 'GREENCARD', '16',\n"
               "              'HIPER', '17', 'JCB', '18', 'MAIS', '19', 'MAXVAN', '20', 'POLICARD', '21', 'REDECOMPRAS', '22',\n"
               "              'SODEXO', '23', 'VALECARD', '24', 'VEROCHEQUE', '25', 'VR', '26', 'TICKET', '27', '99') TBAND_YA06,\n"
               "       h.codigo_autorizacao CAUT_YA07, '0.00' VTROCO_YA09,\n"
               "       CASE WHEN :ENVIOU_B25C = '1' THEN :CNPJ_INTERMED END CNPJ_YB02,\n"
               "       CASE WHEN :ENVIOU_B25C = '1' THEN :ID_PERFIL END idCadIntTran_YB02,\n"
               "       CASE WHEN %2 THEN LPAD(KORVEL.so_numero(cr.cnpj), 14, '0') END CNPJPag_YA03c,\n"
               "       NULL UFPag_YA03d,\n"
               "       CASE WHEN %2 THEN CASE WHEN (SELECT NVL(MAX(k.codigo_pais_empresa), 0) FROM KORVEL.config_korvel k) = 5860\n"
               "                              THEN KORVEL.so_numero(e.cgc)\n"
               "                              WHEN e.tipo_pessoa = 'F' THEN NULL\n"
               "                              ELSE LPAD(KORVEL.so_numero(e.cgc), 14, '0') END END CNPJReceb_YA07a,\n"
               "       n.id_nota_fiscal\n"
               "  FROM KORVEL_NFE.nota_fiscal n\n"
               "  JOIN KORVEL_FIS.empresa e ON e.codigo_empresa = n.codigo_empresa\n"
               "  JOIN KORVEL_MAT.nota_saida s ON s.id_nota_fiscal = n.id_nota_fiscal\n"
               "  JOIN KORVEL_VEN.pedido pd ON pd.sequencial_pedido = s.sequencial_pedido\n"
               "  JOIN KORVEL_FIN.especie_cobranca ec ON ec.id_especie_cobranca = pd.id_especie_cobranca AND ec.tipo = 'CT'\n"
               "  LEFT JOIN KORVEL_FIN.credenciadora_cartao cr ON cr.id_credenciadora_cartao = ec.tipo_integracao_api\n"
               "  LEFT JOIN KORVEL_VEN.historico_transacao_cartao h\n"
               "         ON h.id_historico_transacao_cartao = (SELECT MAX(h2.id_historico_transacao_cartao)\n"
               "                                                 FROM KORVEL_VEN.historico_transacao_cartao h2\n"
               "                                                WHERE h2.sequencial_pedido = pd.sequencial_pedido)\n"
               " WHERE n.id_nota_fiscal = :id_nota_fiscal\n"
               "   AND n.tipo_documento = 1")
        .arg(vigente("2020.006", "1.20"), vigente("2023.004", "1.11"));
}

QString sqlParteNFe()
{
    // One payment per row of the invoice's payments, or the invoice whole in its header's form.
    const QString forma = QStringLiteral(
        "CASE WHEN NVL(n.finalidade_emissao, 1) = 1\n"
        "     THEN NVL(NVL(pg.forma_pgto_sefaz, n.forma_pgto_sefaz),\n"
        "              CASE WHEN n.tipo_documento = 0 THEN '99'\n"
        "                   ELSE DECODE(ec.tipo, 'AV', '01', 'CH', '02', 'CA', '05', 'CO', '15', '99') END)\n"
        "     ELSE NVL(NVL(pg.forma_pgto_sefaz, n.forma_pgto_sefaz), '90') END");
    return QStringLiteral(
               "SELECT x.tpag TPAG_YA02, CASE WHEN %1 THEN x.descricao END XPAG_YA02A,\n"
               "       CASE WHEN x.tpag = '90' OR x.finalidade <> 1 THEN '0.00' ELSE TO_CHAR(x.valor, 'FM999999999999990.00') END VPAG_YA03,\n"
               "       CASE WHEN x.tipo_documento = 0 THEN NULL WHEN x.tpag IN ('03', '04') OR :ENVIOU_B25C = '1' THEN '1' END TPINTEGRA_YA04a,\n"
               "       CASE WHEN %2 AND x.tipo_documento = 1 AND :ENVIOU_B25C = '1' THEN :CNPJ_INTERMED END CNPJ_YA05,\n"
               "       CASE WHEN x.tpag = '15' AND %4 THEN LPAD(KORVEL.so_numero(x.cnpj_agencia), 14, '0') END CNPJPag_YA03c,\n"
               "       CASE WHEN x.tpag = '15' AND %4 THEN x.uf_agencia END UFPag_YA03d, NULL CNPJReceb_YA07a, x.id_nota_fiscal\n"
               "  FROM (SELECT %3 tpag, NVL(pg.desc_meio_pagamento_sefaz, n.desc_meio_pagamento_sefaz) descricao,\n"
               "               NVL(pg.valor, NVL(n.valor_total, 0)) valor, NVL(n.finalidade_emissao, 1) finalidade, n.tipo_documento,\n"
               "               n.id_nota_fiscal, NVL(pg.id_nota_fiscal_pagamento, 0) ordem, ag.cnpj cnpj_agencia, ag.uf uf_agencia\n"
               "          FROM KORVEL_NFE.nota_fiscal n\n"
               "          LEFT JOIN KORVEL_NFE.nota_fiscal_pagamento pg ON pg.id_nota_fiscal = n.id_nota_fiscal\n"
               "          LEFT JOIN KORVEL_FIN.especie_cobranca ec ON ec.id_especie_cobranca = n.id_especie_cobranca\n"
               "          LEFT JOIN KORVEL_NFE.parametros p ON p.codigo_empresa = n.codigo_empresa\n"
               // The agency of the account of the invoice's first receivable title.
               "          LEFT JOIN KORVEL_FIN.titulo_receber t\n"
               "                 ON t.sequencial_titulo_receber = (SELECT MIN(r.sequencial_titulo_receber)\n"
               "                                                     FROM KORVEL_FIN.relacionamento_titulo_receber r, KORVEL_MAT.nota_saida s\n"
               "                                                    WHERE r.sequencial_nota_saida = s.sequencial_nota_saida\n"
               "                                                      AND s.id_nota_fiscal = n.id_nota_fiscal)\n"
               "          LEFT JOIN KORVEL_FIN.conta_corrente cc ON cc.sequencial_conta_corrente = t.sequencial_conta_corrente\n"
               "          LEFT JOIN KORVEL_FIN.agencia ag ON ag.sequencial_agencia = cc.sequencial_agencia\n"
               "         WHERE n.id_nota_fiscal = :ID_NOTA_FISCAL\n"
               "           AND SUBSTR(NVL(p.versao_xml, '4.00'), 1, 1) <> '3') x\n"
               " ORDER BY x.ordem")
        .arg(vigente("2020.006", "1.20"), vigente("2020.006", "1.10"), forma, vigente("2023.004", "1.11"));
}

// The YB part's fields, each empty unless the header said the sale went through a marketplace.
const QString kParteYB = QStringLiteral("SELECT CASE WHEN :ENVIOU_B25C = '1' THEN :CNPJ_INTERMED END CNPJ_YB02,\n"
                                        "       CASE WHEN :ENVIOU_B25C = '1' THEN :ID_PERFIL END idCadIntTran_YB03, 'FIXO' chave\n"
                                        "  FROM dual");

bool codigoSoDepois(const QString& tpag)
{
    return tpag == QLatin1String("16") || tpag == QLatin1String("17") || tpag == QLatin1String("18") || tpag == QLatin1String("19");
}

// Whole days: a note is in force from its date's day on.
double dia(double data) { return std::floor(data); }

} // namespace

QString TVisaoNFe::retornaCnpjIntermediador(double id_nota)
{
    auto q = NovaConsulta(QStringLiteral("SELECT c.cnpj_intermediador FROM KORVEL_NFE.nota_fiscal n, KORVEL_VEN.categoria_pedido c\n"
                                         " WHERE c.sequencial_categoria_pedido = n.categoria AND n.id_nota_fiscal = :id"));
    q->ParamByName(QStringLiteral("id"))->SetAsFloat(id_nota);
    q->Open();
    return q->IsEmpty() ? QString() : q->Fields(0)->AsString().trimmed();
}

QString TVisaoNFe::retornaPerfilIntermediador(double id_nota)
{
    auto q = NovaConsulta(QStringLiteral("SELECT c.identificacao_perfil FROM KORVEL_NFE.nota_fiscal n, KORVEL_VEN.categoria_pedido c\n"
                                         " WHERE c.sequencial_categoria_pedido = n.categoria AND n.id_nota_fiscal = :id"));
    q->ParamByName(QStringLiteral("id"))->SetAsFloat(id_nota);
    q->Open();
    return q->IsEmpty() ? QString() : q->Fields(0)->AsString().trimmed();
}

void TVisaoNFe::adicionarPartesPagamento(QStringList& lista, double id_nota)
{
    // The header's intermediary line, written in the case the database reports its name.
    auto linhaIntermediador = [&]() -> int {
        for (int i = 0; i < lista.size(); ++i)
            if (lista.at(i).startsWith(QLatin1String("indIntermed_B25c="), Qt::CaseInsensitive))
                return i;
        return -1;
    };
    QString enviou = QStringLiteral("0");
    if (const int i = linhaIntermediador(); i >= 0) {
        bool ok = false;
        if (lista.at(i).mid(lista.at(i).indexOf(QLatin1Char('=')) + 1).trimmed().toInt(&ok) == 1 && ok)
            enviou = QStringLiteral("1");
    }

    QString ambienteTexto = f.lblAmbiente->Caption().trimmed();
    if (ambienteTexto.isEmpty()) {
        TStatusNFCe status;
        f.ValidarStatusNFeParametros(f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfce/status")), status);
        ambienteTexto = status.Ambiente.trimmed();
    }
    const QString letra = ambienteTexto.isEmpty() ? QStringLiteral("P") : ambienteTexto.left(1);

    const double empresa = f.retornaEmpresaDocumento(id_nota);
    const QString modelo = retornaModeloNotaFiscal(id_nota);
    const QString cnpjIntermediador = retornaCnpjIntermediador(id_nota);
    const QString perfil = retornaPerfilIntermediador(id_nota);
    auto dataNota = [&]() { return f.retornaDataVigenciaNotaTecnica(QStringLiteral("2020.006"), modelo, letra, QStringLiteral("1"), empresa); };
    Variant V = dataNota();
    const double hoje = dia(ui::Now());
    auto antesDe = [&](double d, const Variant& v) { return v.IsNull() || d < dia(v.AsDateTime()); };

    auto liga = [&](TQuery* q, bool comCartao) {
        q->ParamByName(QStringLiteral("ENVIOU_B25C"))->SetAsString(enviou);
        q->ParamByName(QStringLiteral("CNPJ_INTERMED"))->SetAsString(cnpjIntermediador);
        if (comCartao)
            q->ParamByName(QStringLiteral("ID_PERFIL"))->SetAsString(perfil);
        q->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(empresa);
        q->ParamByName(QStringLiteral("MODELO_DOC"))->SetAsString(modelo);
        q->ParamByName(QStringLiteral("AMBIENTE"))->SetAsString(letra);
    };
    // A payment means the authority accepts only from the note's date is refused before it.
    auto recusaAntesDaNota = [&](TQuery* q) {
        if (q->IsEmpty() || !codigoSoDepois(q->FieldByName(QStringLiteral("TPAG_YA02"))->AsString().trimmed()) || !antesDe(hoje, V))
            return;
        f.exibirLog(QStringLiteral("Atenção! Os Códigos de Meio de Pagamento (16, 17, 18 e 19) só estarão válidos a partir do dia ")
                      + (V.IsNull() ? QString() : DateTimeToStr(V.AsDateTime())) + QStringLiteral(" para o ambiente de ") + ambienteTexto
                      + QStringLiteral("."),
                  QColor(Qt::red));
        setarSituacaoNFeDigitacao(int(id_nota));
        Abort();
    };
    auto parteYB = [&]() {
        auto yb = NovaConsulta(kParteYB);
        yb->ParamByName(QStringLiteral("ENVIOU_B25C"))->SetAsString(enviou);
        yb->ParamByName(QStringLiteral("CNPJ_INTERMED"))->SetAsString(cnpjIntermediador);
        yb->ParamByName(QStringLiteral("ID_PERFIL"))->SetAsString(perfil);
        yb->Open();
        return yb;
    };
    auto escreveYA = [&](TQuery* q) {
        q->First();
        PartesTX2(lista, *q, QStringLiteral("YA"));
    };
    bool saida = false;
    {
        auto t = NovaConsulta(QStringLiteral("SELECT NVL(tipo_documento, 0) FROM KORVEL_NFE.nota_fiscal WHERE id_nota_fiscal = :id"));
        t->ParamByName(QStringLiteral("id"))->SetAsFloat(id_nota);
        t->Open();
        saida = !t->IsEmpty() && t->Fields(0)->AsInteger() == 1;
    }

    auto cartao = NovaConsulta(sqlPagamentoCartao());
    cartao->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsFloat(id_nota);
    liga(cartao.get(), true);
    cartao->Open();
    recusaAntesDaNota(cartao.get());
    auto yb = parteYB();
    if (!cartao->IsEmpty()) {
        escreveYA(cartao.get());
        if (enviou == QLatin1String("1") && saida && !antesDe(hoje, V) && !yb->IsEmpty()) {
            ParteTX2(lista, *yb, QStringLiteral("YB"));
        }
        return;
    }

    // Before note 2020.006 the header has no intermediary indicator: its line goes.
    V = dataNota();
    auto servidor = NovaConsulta(QStringLiteral("SELECT SYSDATE FROM dual"));
    servidor->Open();
    const double hojeServidor = dia(servidor->Fields(0)->AsDateTime());
    // The date-time counts days from 30/12/1899.
    const double inicio2021 = double(QDate(1899, 12, 30).daysTo(QDate(2021, 1, 1)));
    const bool naoVigente = V.IsNull() || dia(V.AsDateTime()) <= inicio2021 || hojeServidor < dia(V.AsDateTime());
    if (naoVigente) {
        if (const int i = linhaIntermediador(); i >= 0) {
            lista.removeAt(i);
            enviou = QStringLiteral("0");
        }
    }
    auto parte = NovaConsulta(sqlParteNFe());
    parte->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetAsFloat(id_nota);
    liga(parte.get(), false);
    parte->Open();
    recusaAntesDaNota(parte.get());
    yb = parteYB();
    escreveYA(parte.get());
    if (enviou == QLatin1String("1") && saida && !yb->IsEmpty()) {
        ParteTX2(lista, *yb, QStringLiteral("YB"));
    }
}

} // namespace korvel::edoc
