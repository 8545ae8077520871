// The papers of the documents button: the customer's return voucher still to be used, the
// invoices whose signed delivery stub has not come back, and the pallet voucher in four copies.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc.h"

#include "platform/data/query.h"
#include "platform/report/report.h"

namespace korvel::edoc {

using namespace korvel::report;

namespace {

QFont fonteDocumento(int pontos, bool negrito = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(pontos);
    f.setBold(negrito);
    return f;
}

TQRLabel* rotuloDocumento(TQRBand* banda, const QString& texto, int x, int y, int largura, int pontos = 8, bool negrito = false,
                 TAlignment alinhamento = taLeftJustify)
{
    auto* l = banda->Add<TQRLabel>();
    l->Caption = texto;
    l->Left = x;
    l->Top = y;
    l->Width = largura;
    l->Height = pontos * 2 + 4;
    l->AutoSize = false;
    l->Font = fonteDocumento(pontos, negrito);
    l->Alignment = alinhamento;
    return l;
}

TQRDBText* campoDocumento(TQRBand* banda, TDataSet* dados, const char* nome, int x, int y, int largura, int pontos = 8, bool negrito = false,
                 TAlignment alinhamento = taLeftJustify, const QString& mascara = QString())
{
    auto* t = banda->Add<TQRDBText>();
    t->DataSet = dados;
    t->DataField = QString::fromLatin1(nome);
    t->Left = x;
    t->Top = y;
    t->Width = largura;
    t->Height = pontos * 2 + 4;
    t->AutoSize = false;
    t->Font = fonteDocumento(pontos, negrito);
    t->Alignment = alinhamento;
    t->Mask = mascara;
    return t;
}

void linhaDocumento(TQRBand* banda, int x, int y, int largura)
{
    auto* s = banda->Add<TQRShape>();
    s->Shape = qrsHorLine;
    s->Left = x;
    s->Top = y;
    s->Width = largura;
    s->Height = 1;
}

// The company logo's place at the band's top left corner, filled when the report starts.
TQRImage* logo(TQRBand* banda, const char* nome)
{
    auto* i = banda->Add<TQRImage>();
    i->Name = QString::fromLatin1(nome);
    i->Left = 0;
    i->Top = 0;
    i->Width = 80;
    i->Height = 44;
    i->Stretch = true;
    return i;
}


TppReport* relatorio(QObject* dono, const char* nome, const QString& titulo, TDataSet* dados)
{
    auto* r = new TppReport(dono);
    r->setObjectName(QString::fromLatin1(nome));
    r->ReportTitle = titulo;
    r->DataSet = dados;
    r->PrintIfEmpty = false;
    return r;
}

constexpr int kLargura = 720;

} // namespace

void TF_eDoc::montaRelatoriosDocumentos()
{
    // The customer's credit from a sale returned with the voucher option, not used up yet.
    QVoucher = consultaForm(this, "QVoucher", QStringLiteral(
        "SELECT em.razao_social empresa, cl.razao_social cliente, cl.cgc cnpj_cliente, e.nota_entrada nota_devolucao, e.serie serie_devolucao,\n"
        "       e.data_entrada data_devolucao, b.id_boletim_ocorrencia_dev boletim,\n"
        "       NVL(e.voucher, 0) - NVL(e.voucher_utilizado, 0) valor_voucher, n.numero_documento nota_faturada\n"
        "  FROM KORVEL_NFE.nota_fiscal n, KORVEL_MAT.nota_saida s, KORVEL_VEN.boletim_ocorrencia_dev b, KORVEL_MAT.nota_entrada e,\n"
        "       KORVEL_FIN.cliente cl, KORVEL_FIS.empresa em\n"
        " WHERE n.id_nota_fiscal = :ID_NOTAFISCAL\n"
        "   AND s.id_nota_fiscal = n.id_nota_fiscal\n"
        "   AND b.codigo_cliente = s.codigo_cliente\n"
        "   AND b.opcao_devolucao = 'C'\n"
        "   AND e.id_boletim_ocorrencia_dev = b.id_boletim_ocorrencia_dev\n"
        "   AND NVL(e.voucher, 0) > NVL(e.voucher_utilizado, 0)\n"
        "   AND cl.codigo_cliente = s.codigo_cliente\n"
        "   AND em.codigo_empresa (+) = n.codigo_empresa\n"
        " ORDER BY e.data_entrada, e.nota_entrada"));
    // The authorised invoices of the romaneios' customers whose stub is late.
    Q_Relatorio = consultaForm(this, "Q_Relatorio", QStringLiteral(
        "SELECT cl.razao_social cliente, s.nota_saida, s.serie, n.data_emissao, s.valor_total,\n"
        "       TRUNC(SYSDATE) - TRUNC(n.data_emissao) dias, s.sequencial_romaneio\n"
        "  FROM KORVEL_MAT.nota_saida s, KORVEL_NFE.nota_fiscal n, KORVEL_FIN.cliente cl, KORVEL_VEN.parametros v\n"
        " WHERE s.codigo_cliente IN (SELECT p.codigo_cliente FROM KORVEL_VEN.pedido p\n"
        "                             WHERE p.sequencial_romaneio IN (SELECT k.numero FROM KORVEL.CLAUSULA_IN k WHERE k.chave = 14))\n"
        "   AND n.id_nota_fiscal = s.id_nota_fiscal\n"
        "   AND n.situacao = 'A'\n"
        "   AND s.data_retorno_canhoto IS NULL\n"
        "   AND v.codigo_empresa = s.codigo_empresa\n"
        "   AND NVL(v.imprime_canhoto_pendente_fat, 0) = 1\n"
        "   AND TRUNC(n.data_emissao) + NVL(v.canhoto_pendente_dias, 0) < TRUNC(SYSDATE)\n"
        "   AND cl.codigo_cliente = s.codigo_cliente\n"
        " ORDER BY cl.razao_social, n.data_emissao, s.nota_saida"));
    Q_ValePallet = consultaForm(this, "Q_ValePallet", QStringLiteral(
        "SELECT v.via, em.razao_social empresa, cl.razao_social cliente, tr.razao_social transportadora, s.nota_saida, s.serie,\n"
        "       n.data_emissao, s.quantidade_pallet, r.placa_veiculo, s.sequencial_romaneio\n"
        "  FROM KORVEL_NFE.nota_fiscal n, KORVEL_MAT.nota_saida s, KORVEL_FIN.cliente cl, KORVEL_FIS.empresa em, KORVEL_VEN.romaneio r,\n"
        "       KORVEL_VEN.transportadora tr,\n"
        "       (SELECT 1 ordem, '1º Via: Cliente' via FROM KORVEL.DUAL UNION ALL SELECT 2, '2º Via: Cliente' FROM KORVEL.DUAL\n"
        "        UNION ALL SELECT 3, '1º Via: Transportadora' FROM KORVEL.DUAL UNION ALL SELECT 4, '2º Via: Transportadora' FROM KORVEL.DUAL) v\n"
        " WHERE n.id_nota_fiscal = :P_ID_NOTA_FISCAL\n"
        "   AND s.id_nota_fiscal = n.id_nota_fiscal\n"
        "   AND NVL(s.quantidade_pallet, 0) > 0\n"
        "   AND cl.codigo_cliente (+) = s.codigo_cliente\n"
        "   AND em.codigo_empresa (+) = s.codigo_empresa\n"
        "   AND r.sequencial_romaneio (+) = s.sequencial_romaneio\n"
        "   AND tr.sequencial_transportadora (+) = r.sequencial_transportadora\n"
        " ORDER BY v.ordem"));

    ppVoucher = relatorio(this, "ppVoucher", QStringLiteral("Vale Devolução"), QVoucher);
    {
        auto* d = ppVoucher->CreateBand(rbDetail);
        d->Height = 230;
        ppImage7 = logo(d, "ppImage7");
        campoDocumento(d, QVoucher, "EMPRESA", 0, 0, kLargura, 11, true, taCenter);
        rotuloDocumento(d, QStringLiteral("VALE DEVOLUÇÃO"), 0, 28, kLargura, 12, true, taCenter);
        rotuloDocumento(d, QStringLiteral("Cliente:"), 0, 64, 90, 9, true);
        campoDocumento(d, QVoucher, "CLIENTE", 92, 64, 420, 9);
        campoDocumento(d, QVoucher, "CNPJ_CLIENTE", 520, 64, 200, 9);
        rotuloDocumento(d, QStringLiteral("Nota de devolução:"), 0, 88, 130, 9, true);
        campoDocumento(d, QVoucher, "NOTA_DEVOLUCAO", 132, 88, 80, 9);
        rotuloDocumento(d, QStringLiteral("Série:"), 220, 88, 50, 9, true);
        campoDocumento(d, QVoucher, "SERIE_DEVOLUCAO", 272, 88, 40, 9);
        rotuloDocumento(d, QStringLiteral("Data:"), 330, 88, 50, 9, true);
        campoDocumento(d, QVoucher, "DATA_DEVOLUCAO", 382, 88, 120, 9, false, taLeftJustify, QStringLiteral("dd/mm/yyyy"));
        rotuloDocumento(d, QStringLiteral("Boletim:"), 520, 88, 70, 9, true);
        campoDocumento(d, QVoucher, "BOLETIM", 592, 88, 120, 9);
        rotuloDocumento(d, QStringLiteral("Valor do vale: R$"), 0, 118, 150, 11, true);
        campoDocumento(d, QVoucher, "VALOR_VOUCHER", 152, 118, 160, 11, true, taLeftJustify, QStringLiteral("#,##0.00"));
        rotuloDocumento(d, QStringLiteral("Apresentado no faturamento da nota:"), 0, 148, 260, 8);
        campoDocumento(d, QVoucher, "NOTA_FATURADA", 262, 148, 100, 8);
        linhaDocumento(d, 0, 200, 330);
        rotuloDocumento(d, QStringLiteral("Assinatura do cliente"), 0, 204, 330, 7);
    }

    ppVoucher->BeforePrint = [this](TQuickRep*, bool&) { ppVoucherBeforePrint(nullptr); };

    ppRelatorio = relatorio(this, "ppRelatorio", QStringLiteral("Canhotos Pendentes"), Q_Relatorio);
    {
        auto* topo = ppRelatorio->CreateBand(rbPageHeader);
        topo->Height = 48;
        ppImage3 = logo(topo, "ppImage3");
        ppImage3->Height = 26;
        ppImage3->Width = 50;
        rotuloDocumento(topo, QStringLiteral("NOTAS FISCAIS COM CANHOTO PENDENTE"), 0, 0, kLargura, 11, true, taCenter);
        struct Coluna {
            const char* titulo;
            const char* campo;
            int x, largura;
            TAlignment alinhamento;
            const char* mascara;
        };
        const Coluna colunas[] = {{"Cliente", "CLIENTE", 0, 260, taLeftJustify, ""},
                                  {"Nota", "NOTA_SAIDA", 262, 70, taLeftJustify, ""},
                                  {"Série", "SERIE", 334, 40, taLeftJustify, ""},
                                  {"Emissão", "DATA_EMISSAO", 376, 90, taLeftJustify, "dd/mm/yyyy"},
                                  {"Dias", "DIAS", 468, 50, taRightJustify, ""},
                                  {"Valor", "VALOR_TOTAL", 520, 100, taRightJustify, "#,##0.00"},
                                  {"Romaneio", "SEQUENCIAL_ROMANEIO", 630, 90, taRightJustify, ""}};
        auto* d = ppRelatorio->CreateBand(rbDetail);
        d->Height = 20;
        for (const Coluna& c : colunas) {
            rotuloDocumento(topo, QString::fromUtf8(c.titulo), c.x, 28, c.largura, 8, true, c.alinhamento);
            campoDocumento(d, Q_Relatorio, c.campo, c.x, 2, c.largura, 8, false, c.alinhamento, QString::fromLatin1(c.mascara));
        }
    }

    ppRelatorio->BeforePrint = [this](TQuickRep*, bool&) { ppRelatorioBeforePrint(nullptr); };

    ValePallet = relatorio(this, "ValePallet", QStringLiteral("Vale Pallet"), Q_ValePallet);
    {
        auto* d = ValePallet->CreateBand(rbDetail);
        d->Height = 250;
        ppImage9 = logo(d, "ppImage9");
        campoDocumento(d, Q_ValePallet, "EMPRESA", 0, 0, kLargura, 11, true, taCenter);
        rotuloDocumento(d, QStringLiteral("VALE PALLET"), 0, 26, kLargura, 12, true, taCenter);
        campoDocumento(d, Q_ValePallet, "VIA", 520, 26, 200, 8, true, taRightJustify);
        rotuloDocumento(d, QStringLiteral("Cliente:"), 0, 62, 100, 9, true);
        campoDocumento(d, Q_ValePallet, "CLIENTE", 102, 62, 400, 9);
        rotuloDocumento(d, QStringLiteral("Transportadora:"), 0, 86, 100, 9, true);
        campoDocumento(d, Q_ValePallet, "TRANSPORTADORA", 102, 86, 400, 9);
        rotuloDocumento(d, QStringLiteral("Placa:"), 520, 86, 50, 9, true);
        campoDocumento(d, Q_ValePallet, "PLACA_VEICULO", 572, 86, 148, 9);
        rotuloDocumento(d, QStringLiteral("Nota fiscal:"), 0, 110, 100, 9, true);
        campoDocumento(d, Q_ValePallet, "NOTA_SAIDA", 102, 110, 80, 9);
        rotuloDocumento(d, QStringLiteral("Série:"), 190, 110, 50, 9, true);
        campoDocumento(d, Q_ValePallet, "SERIE", 242, 110, 40, 9);
        rotuloDocumento(d, QStringLiteral("Emissão:"), 300, 110, 70, 9, true);
        campoDocumento(d, Q_ValePallet, "DATA_EMISSAO", 372, 110, 120, 9, false, taLeftJustify, QStringLiteral("dd/mm/yyyy"));
        rotuloDocumento(d, QStringLiteral("Quantidade de pallets:"), 0, 140, 170, 11, true);
        campoDocumento(d, Q_ValePallet, "QUANTIDADE_PALLET", 172, 140, 100, 11, true);
        linhaDocumento(d, 0, 210, 330);
        rotuloDocumento(d, QStringLiteral("Assinatura do recebedor"), 0, 214, 330, 7);
        linhaDocumento(d, 0, 240, kLargura);
    }
    ValePallet->BeforePrint = [this](TQuickRep*, bool&) { ValePalletBeforePrint(nullptr); };
}

void TF_eDoc::ppVoucherBeforePrint(QObject*) { carregaLogoRelatorio(ppImage7); }

void TF_eDoc::ppRelatorioBeforePrint(QObject*) { carregaLogoRelatorio(ppImage3); }

void TF_eDoc::ValePalletBeforePrint(QObject*) { carregaLogoRelatorio(ppImage9); }

} // namespace korvel::edoc
