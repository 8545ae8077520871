// The papers of the documents button: the customer's return voucher still to be used, the
// invoices whose signed delivery stub has not come back, and the pallet voucher in four copies.
#include "edoc/U_eDoc_Apoio.h"
#include "edoc/U_eDoc.h"

#include "edoc/relatorio_bandas.h"
#include "platform/data/query.h"
#include "platform/report/report.h"

namespace korvel::edoc {

using namespace korvel::report;

using namespace bandas;

namespace {

// Builds three printed papers, each from a query, a report over it and bands laid out by the small
// helpers here. montaRelatoriosDocumentos creates all of them and keeps the queries, reports and
// logo images in the form's members, so it must run before anything is previewed.
// btnDocumentosClick later sets the parameters and previewDocumento opens the query and prints. At
// that point the report's BeforePrint loads the logo into the image kept for it.
TppReport* relatorio(QObject* dono, const char* nome, const QString& titulo, TDataSet* dados)
{
    auto* r = new TppReport(dono);
    r->setObjectName(QString::fromLatin1(nome));
    r->ReportTitle = titulo;
    r->DataSet = dados;
    // Goes with the emptiness test in previewDocumento: a query without rows gives no blank sheet.
    r->PrintIfEmpty = false;
    return r;
}

// Full width of the bands; the rightmost columns end exactly on it, such as Romaneio at 630 + 90.
constexpr int kLargura = 720;

// The head of a voucher: the company's logo at the top left, its name centred over the page, the
// voucher's title centred below it.
TQRImage* cabecalhoVale(TQRBand* d, TDataSet* dados, const QString& logo, const QString& titulo, int yTitulo)
{
    auto* imagem = logotipo(d, logo, 0, 0, 80, 44);
    // Spans the whole width rather than the space beside the logo, which keeps the name centred on
    // the page.
    dado(d, dados, "EMPRESA", 0, 0, kLargura, 11, taCenter)->Font = fonte(11, true);
    rotulo(d, titulo, 0, yTitulo, kLargura, 12, true)->Alignment = taCenter;
    return imagem;
}

// A caption and, two points after it, its value.
struct Par {
    const char* rotulo;
    // The value's position is not stored: it follows from x and the caption's width, so widening a
    // caption moves its value too.
    int x, larguraRotulo;
    const char* campo;
    int largura;
    // Display format for dates and money; an empty string where the field needs none.
    const char* mascara;
};

// How a line of pairs is weighed: bold captions over plain values, all bold, or all plain.
enum class Peso { Rotulos, Tudo, Nada };

// One line of caption and value pairs at y.
template <std::size_t N>
void pares(TQRBand* d, TDataSet* dados, int y, int pontos, Peso peso, const Par (&lista)[N])
{
    // "Série:" at 220 with a caption of 50 puts its value at 272; being 40 wide, it ends at 312,
    // clear of "Data:" at 330. Nothing here checks for overlaps, so a new pair needs the same sum.
    for (const Par& p : lista) {
        // The captions are char literals with accents, hence the decoding from UTF-8.
        rotulo(d, QString::fromUtf8(p.rotulo), p.x, y, p.larguraRotulo, pontos, peso != Peso::Nada);
        auto* valor = dado(d, dados, p.campo, p.x + p.larguraRotulo + 2, y, p.largura, pontos, taLeftJustify, p.mascara);
        if (peso == Peso::Tudo)
            valor->Font = fonte(pontos, true);
    }
}

// Where the voucher is signed: the line, and whose signature it is below it.
void assinatura(TQRBand* d, int y, const QString& quem)
{
    // The caption goes 4 points under the line, so the band must be higher than y + 4 plus the
    // text: y = 200 fits the voucher's height of 230.
    linhaHorizontal(d, 0, y, 330);
    rotulo(d, quem, 0, y + 4, 330, 7);
}

} // namespace

// Each query is created before its report, since relatorio takes the pointer at once. QVoucher
// looks for open credits of the invoice's customer, not only those from this invoice, and gives
// one row, thus one voucher, per return entry. The value is what remains: 500 granted and 120 used
// give 380, while a credit used up entirely drops out.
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
    // The inline view v has no join condition, so the invoice's row is repeated for its four
    // lines, and "ordem" keeps the copies in sequence. An invoice without pallets gives no row and
    // no voucher. The outer joins keep the copies when the romaneio or its carrier is missing;
    // those fields are just empty.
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
        // Everything sits in the detail band, head included, so each credit prints as a complete
        // voucher.
        auto* d = ppVoucher->CreateBand(rbDetail);
        d->Height = 230;
        ppImage7 = cabecalhoVale(d, QVoucher, QStringLiteral("ppImage7"), QStringLiteral("VALE DEVOLUÇÃO"), 28);
        pares(d, QVoucher, 64, 9, Peso::Rotulos, {{"Cliente:", 0, 90, "CLIENTE", 420, ""}});
        // Has no caption of its own: it stands to the right of the customer's name, whose value
        // ends at 512.
        dado(d, QVoucher, "CNPJ_CLIENTE", 520, 64, 200, 9);
        const Par devolucao[] = {{"Nota de devolução:", 0, 130, "NOTA_DEVOLUCAO", 80, ""},
                                 {"Série:", 220, 50, "SERIE_DEVOLUCAO", 40, ""},
                                 {"Data:", 330, 50, "DATA_DEVOLUCAO", 120, "dd/mm/yyyy"},
                                 {"Boletim:", 520, 70, "BOLETIM", 120, ""}};
        pares(d, QVoucher, 88, 9, Peso::Rotulos, devolucao);
        pares(d, QVoucher, 118, 11, Peso::Tudo, {{"Valor do vale: R$", 0, 150, "VALOR_VOUCHER", 160, kMoeda}});
        // The invoice being billed now, as opposed to the return invoice in the line of pairs
        // above.
        pares(d, QVoucher, 148, 8, Peso::Nada, {{"Apresentado no faturamento da nota:", 0, 260, "NOTA_FATURADA", 100, ""}});
        assinatura(d, 200, QStringLiteral("Assinatura do cliente"));
    }

    // The logo is loaded at print time, not when the form builds its reports. The handler ignores
    // its sender, so null is passed.
    ppVoucher->BeforePrint = [this](TQuickRep*, bool&) { ppVoucherBeforePrint(nullptr); };

    // An invoice is late only after the tolerance has fully passed: issued on the 1st with 10 days
    // allowed, it is listed from the 12th, as the 11th is not yet below the current date.
    // Companies without the setting imprime_canhoto_pendente_fat at 1 contribute no rows.
    ppRelatorio = relatorio(this, "ppRelatorio", QStringLiteral("Canhotos Pendentes"), Q_Relatorio);
    {
        // Title, logo and captions are in the page header, so they repeat when the list runs over
        // several pages.
        auto* topo = ppRelatorio->CreateBand(rbPageHeader);
        topo->Height = 48;
        ppImage3 = logotipo(topo, QStringLiteral("ppImage3"), 0, 0, 50, 26);
        rotulo(topo, QStringLiteral("NOTAS FISCAIS COM CANHOTO PENDENTE"), 0, 0, kLargura, 11, true)->Alignment = taCenter;
        const Coluna lista[] = {{"Cliente", "CLIENTE", 0, 260, taLeftJustify, ""},
                                {"Nota", "NOTA_SAIDA", 262, 70, taLeftJustify, ""},
                                {"Série", "SERIE", 334, 40, taLeftJustify, ""},
                                {"Emissão", "DATA_EMISSAO", 376, 90, taLeftJustify, "dd/mm/yyyy"},
                                {"Dias", "DIAS", 468, 50, taRightJustify, ""},
                                {"Valor", "VALOR_TOTAL", 520, 100, taRightJustify, kMoeda},
                                {"Romaneio", "SEQUENCIAL_ROMANEIO", 630, 90, taRightJustify, ""}};
        auto* d = ppRelatorio->CreateBand(rbDetail);
        d->Height = 20;
        // The captions in the header and the values in the detail come from the same list, which
        // keeps them aligned when a column is moved.
        colunas(topo, 28, 8, d, Q_Relatorio, 2, 8, lista);
    }

    ppRelatorio->BeforePrint = [this](TQuickRep*, bool&) { ppRelatorioBeforePrint(nullptr); };

    ValePallet = relatorio(this, "ValePallet", QStringLiteral("Vale Pallet"), Q_ValePallet);
    {
        auto* d = ValePallet->CreateBand(rbDetail);
        d->Height = 250;
        ppImage9 = cabecalhoVale(d, Q_ValePallet, QStringLiteral("ppImage9"), QStringLiteral("VALE PALLET"), 26);
        // Tells the four copies apart; right-aligned on the title's line, it stays clear of the
        // centred title.
        dado(d, Q_ValePallet, "VIA", 520, 26, 200, 8, taRightJustify)->Font = fonte(8, true);
        pares(d, Q_ValePallet, 62, 9, Peso::Rotulos, {{"Cliente:", 0, 100, "CLIENTE", 400, ""}});
        pares(d, Q_ValePallet, 86, 9, Peso::Rotulos,
              {{"Transportadora:", 0, 100, "TRANSPORTADORA", 400, ""}, {"Placa:", 520, 50, "PLACA_VEICULO", 148, ""}});
        // Widths add up as in the other pairs: "Série:" has its value from 242 to 282, before
        // "Emissão:" at 300.
        const Par nota[] = {{"Nota fiscal:", 0, 100, "NOTA_SAIDA", 80, ""},
                            {"Série:", 190, 50, "SERIE", 40, ""},
                            {"Emissão:", 300, 70, "DATA_EMISSAO", 120, "dd/mm/yyyy"}};
        pares(d, Q_ValePallet, 110, 9, Peso::Rotulos, nota);
        pares(d, Q_ValePallet, 140, 11, Peso::Tudo, {{"Quantidade de pallets:", 0, 170, "QUANTIDADE_PALLET", 100, ""}});
        assinatura(d, 210, QStringLiteral("Assinatura do recebedor"));
        // Closes the copy near the foot of its 250-high band, marking it off from the next one.
        linhaHorizontal(d, 0, 240, kLargura);
    }
    ValePallet->BeforePrint = [this](TQuickRep*, bool&) { ValePalletBeforePrint(nullptr); };
}

// The image is the one cabecalhoVale returned when the report was built; the two handlers below do
// the same for theirs.
void TF_eDoc::ppVoucherBeforePrint(QObject*) { carregaLogoRelatorio(ppImage7); }

void TF_eDoc::ppRelatorioBeforePrint(QObject*) { carregaLogoRelatorio(ppImage3); }

void TF_eDoc::ValePalletBeforePrint(QObject*) { carregaLogoRelatorio(ppImage9); }

} // namespace korvel::edoc
