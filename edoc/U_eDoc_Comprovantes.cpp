// Delivery receipts of authorised outgoing invoices, a page per thirteen items with the totals
// and the receipt sentence on the invoice's last page, and the list of invoice stubs; also the
// CT-e view's freight letter and trip-fuelling printouts, which need that view's selection.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/dialogs/U_eDoc_Impressao_Comprovantes.h"
#include "edoc/relatorio_bandas.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/print/U_Preview.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QDir>
#include <QLocale>
#include <QTemporaryFile>

namespace korvel::edoc {

using namespace korvel::report;
using namespace korvel::ui;

namespace {

// The receipt lines on one page.
constexpr int kLinhasPagina = 13;

// Adds a label of fixed size to the band. The height follows from the point size, so 7 points give
// 18 and 12 points give 28. AutoSize is off so that the given width holds, which right alignment
// needs. A label that is filled later must have a name, because achado looks it up by that name.
TQRLabel* rotuloComprovante(TQRBand* banda, const QString& nome, const QString& texto, int x, int y, int largura, int pontos = 7,
                 bool negrito = false, TAlignment alinhamento = taLeftJustify)
{
    auto* l = banda->Add<TQRLabel>();
    l->Name = nome;
    l->Caption = texto;
    l->Left = x;
    l->Top = y;
    l->Width = largura;
    l->Height = pontos * 2 + 4;
    l->AutoSize = false;
    l->Font = bandas::fonte(pontos, negrito);
    l->Alignment = alinhamento;
    return l;
}

// The locale is fixed, so the output does not depend on the workstation: 1234.5 becomes 1.234,50.
QString moeda(double v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2); }

QString texto(TQuery* q, const char* campo) { return q->FieldByName(QString::fromLatin1(campo))->AsString(); }

// Searches the report band by band and returns the first label with that name. The cast skips
// objects of other types, so a memo is not found this way. A missing name throws instead of
// returning null, which lets callers set the caption or the Enabled flag without a test.
TQRLabel* achado(TppReport* r, const QString& nome)
{
    for (const auto& b : r->Bands())
        if (auto* p = dynamic_cast<TQRLabel*>(b->Find(nome)))
            return p;
    throw Exception(QStringLiteral("Rótulo do comprovante não encontrado: ") + nome);
}

using U_Rotinas_BD::NovaConsulta;

// A column of a printed list: its title, place, width and alignment.
struct ColunaComprovante {
    // Held as UTF-8 because of the accents, so it has to be read with fromUtf8. The Latin-1
    // conversion used for field names would garble it.
    const char* titulo;
    int x, largura;
    TAlignment alinhamento;
};

// The item's position within its invoice, in the order of its key.
const char* const kPosicao =
    "(SELECT COUNT(*) FROM KORVEL_NFE.ITEM_NOTA I2 WHERE I2.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL AND I2.ID_ITEM_NOTA <= I.ID_ITEM_NOTA)";

} // namespace

// Creates the queries first and the two reports after them, since the report builders store the
// query pointers as their data sets. Nothing is opened here; each query is opened by the print
// methods or by the report's band events.
void TF_eDoc::montaComprovantes()
{
    auto nova = [this](const QString& nome, const QString& sql) {
        auto* q = new TQuery(this);
        q->setObjectName(nome);
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().SetText(sql);
        return q;
    };
    // Cuts each invoice into pages by item position. With 13 lines, item 14 gives CEIL(14 / 13) =
    // 2, and page 2 selects from 2 * 13 - 12 = 14 to 26. QUEBRA_FINAL divides by a literal 13, so
    // :linhas must be 13 too for the last page to be recognised. The grouping also folds the rows
    // repeated by the join with NOTA_SAIDA. The invoice ids come from key 1 of CLAUSULA_IN.
    Q_ComprovanteQuebra = nova(QStringLiteral("Q_ComprovanteQuebra"), QStringLiteral(
        "SELECT X.ID_NOTA_FISCAL, X.QUEBRA, MAX(X.QUEBRA_FINAL) QUEBRA_FINAL,\n"
        "       X.QUEBRA * :linhas - (:linhas - 1) INICIO_SELECAO, X.QUEBRA * :linhas FIM_SELECAO\n"
        "  FROM (SELECT I.ID_NOTA_FISCAL, CEIL(%1 / :linhas) QUEBRA,\n"
        "               CEIL((SELECT COUNT(*) FROM KORVEL_NFE.ITEM_NOTA I3 WHERE I3.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL) / 13) QUEBRA_FINAL\n"
        "          FROM KORVEL_NFE.NOTA_FISCAL N, KORVEL_MAT.NOTA_SAIDA S, KORVEL_NFE.ITEM_NOTA I\n"
        "         WHERE S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
        "           AND I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
        "           AND N.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM KORVEL.CLAUSULA_IN C WHERE C.CHAVE = 1)) X\n"
        " GROUP BY X.ID_NOTA_FISCAL, X.QUEBRA\n"
        " ORDER BY X.ID_NOTA_FISCAL, X.QUEBRA").arg(QLatin1String(kPosicao)));
    // The items of one page, with the heading data repeated on each row. A KG item is charged by
    // its quantity, another unit by its volumes, or by its quantity when the volumes are null. So
    // 5 volumes at 30.00 with 2.50 of VALOR_ICMS_ST make 152.50. The outer joins keep the item
    // lines when the company, customer or order is missing.
    Q_Comprovante = nova(QStringLiteral("Q_Comprovante"), QStringLiteral(
        "SELECT N.CODIGO_EMPRESA, N.NUMERO_DOCUMENTO, N.SERIE, N.DATA_EMISSAO, N.CHAVE_ACESSO, E.RAZAO_SOCIAL EMITENTE, E.CGC CNPJ_EMITENTE,\n"
        "       E.CIDADE || ' - ' || E.UF CIDADE_EMITENTE, E.FONE FONE_EMITENTE, CL.RAZAO_SOCIAL CLIENTE, CL.CGC CNPJ_CLIENTE,\n"
        "       CL.ENDERECO || ', ' || CL.NUMERO || ' - ' || CL.BAIRRO ENDERECO_CLIENTE, CL.CIDADE || ' - ' || CL.UF CIDADE_CLIENTE,\n"
        "       CL.FONE FONE_CLIENTE, S.SEQUENCIAL_ROMANEIO, S.SEQUENCIAL_PEDIDO, P.NUMERO_PEDIDO,\n"
        "       I.CODIGO_PRODUTO, I.DESCRICAO, I.UNIDADE_MEDIDA, I.QUANTIDADE, I.QUANTIDADE_VOLUMES, I.VALOR_UNITARIO,\n"
        "       ROUND(DECODE(I.UNIDADE_MEDIDA, 'KG', I.QUANTIDADE, NVL(I.QUANTIDADE_VOLUMES, I.QUANTIDADE)) * I.VALOR_UNITARIO\n"
        "             + NVL(I.VALOR_ICMS_ST, 0), 2) VALOR_LINHA\n"
        "  FROM KORVEL_NFE.NOTA_FISCAL N, KORVEL_FIS.EMPRESA E, KORVEL_MAT.NOTA_SAIDA S, KORVEL_FIN.CLIENTE CL, KORVEL_VEN.PEDIDO P,\n"
        "       KORVEL_NFE.ITEM_NOTA I\n"
        " WHERE E.CODIGO_EMPRESA (+) = N.CODIGO_EMPRESA\n"
        "   AND S.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
        "   AND CL.CODIGO_CLIENTE (+) = S.CODIGO_CLIENTE\n"
        "   AND P.SEQUENCIAL_PEDIDO (+) = S.SEQUENCIAL_PEDIDO\n"
        "   AND I.ID_NOTA_FISCAL = N.ID_NOTA_FISCAL\n"
        "   AND N.ID_NOTA_FISCAL = :id_nota_fiscal\n"
        "   AND %1 BETWEEN :inicio AND :fim\n"
        " ORDER BY I.ID_ITEM_NOTA").arg(QLatin1String(kPosicao)));
    // The titles are reached through the order of the outgoing invoice, so an invoice without an
    // order gets none.
    Q_ComprovanteTitulos = nova(QStringLiteral("Q_ComprovanteTitulos"), QStringLiteral(
        "SELECT T.NUMERO_TITULO, T.DATA_VENCIMENTO, T.VALOR_TITULO\n"
        "  FROM KORVEL_MAT.NOTA_SAIDA S, KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVEL_FIN.TITULO_RECEBER T\n"
        " WHERE R.SEQUENCIAL_PEDIDO = S.SEQUENCIAL_PEDIDO\n"
        "   AND T.SEQUENCIAL_TITULO_RECEBER = R.SEQUENCIAL_TITULO_RECEBER\n"
        "   AND S.ID_NOTA_FISCAL = :ID_NOTA_FISCAL\n"
        " ORDER BY T.DATA_VENCIMENTO, T.NUMERO_TITULO"));
    // Totals of the whole invoice, not of a page. Each line is rounded before the sum, with the
    // same expression as VALOR_LINHA above, so that the total agrees with the printed lines: three
    // lines of 0.334 give 0.99, not 1.00. Change both expressions together. The customer's name
    // goes through MAX because there is no GROUP BY, and for the same reason the query returns
    // exactly one row.
    Q_ComprovanteTotal = nova(QStringLiteral("Q_ComprovanteTotal"), QStringLiteral(
        "SELECT SUM(ROUND(DECODE(I.UNIDADE_MEDIDA, 'KG', I.QUANTIDADE, NVL(I.QUANTIDADE_VOLUMES, I.QUANTIDADE)) * I.VALOR_UNITARIO\n"
        "                 + NVL(I.VALOR_ICMS_ST, 0), 2)) TOTAL_GERAL,\n"
        "       SUM(DECODE(I.UNIDADE_MEDIDA, 'KG', I.QUANTIDADE, 0)) TOTAL_PESO, SUM(NVL(I.QUANTIDADE_VOLUMES, 0)) TOTAL_VOLUMES,\n"
        "       COUNT(*) TOTAL_ITENS, MAX(CL.RAZAO_SOCIAL) CLIENTE, MAX(CL.CGC) CNPJ_CLIENTE,\n"
        "       'Recebemos de ' || MAX(CL.RAZAO_SOCIAL) || ' (' || MAX(CL.CGC) || ') a importância de ' || 'R$ '\n"
        "       || TO_CHAR(SUM(ROUND(DECODE(I.UNIDADE_MEDIDA, 'KG', I.QUANTIDADE, NVL(I.QUANTIDADE_VOLUMES, I.QUANTIDADE)) * I.VALOR_UNITARIO\n"
        "                            + NVL(I.VALOR_ICMS_ST, 0), 2)), 'FM999G999G999G990D00') DADOS_RECIBO\n"
        "  FROM KORVEL_NFE.ITEM_NOTA I, KORVEL_MAT.NOTA_SAIDA S, KORVEL_FIN.CLIENTE CL\n"
        " WHERE S.ID_NOTA_FISCAL = I.ID_NOTA_FISCAL\n"
        "   AND CL.CODIGO_CLIENTE (+) = S.CODIGO_CLIENTE\n"
        "   AND I.ID_NOTA_FISCAL = :id_nota_fiscal"));
    // The slaughter behind the boxes shipped for the orders of the printed receipts.
    Q_ComprovanteRastreabilidade = nova(QStringLiteral("Q_ComprovanteRastreabilidade"), QStringLiteral(
        "SELECT X.SEQUENCIAL_ABATE, X.DATA_ABATE, X.PRODUTO, SUM(X.PESO) PESO, SUM(X.VALOR) VALOR\n"
        "  FROM (SELECT (SELECT MIN(RA.SEQUENCIAL_ABATE_LOTE) FROM KORVEL_PCP.QUARTEIO Q, KORVEL_PEC.REGISTRO_ABATE RA\n"
        "                 WHERE Q.ID_LOTE_ENTRADA = LE.ID_LOTE_ENTRADA AND RA.ID_REGISTRO_ABATE = Q.ID_REGISTRO_ABATE) SEQUENCIAL_ABATE,\n"
        "               LE.DATA_ABATE, PR.DESCRICAO PRODUTO, IPL.PESO, ROUND(IPL.PESO * IP.VALOR_UNITARIO, 2) VALOR\n"
        "          FROM KORVEL_VEN.ITEM_PEDIDO IP, KORVEL_VEN.ITEM_PEDIDO_LOTE IPL, KORVEL_PCP.LOTE_ENTRADA LE, KORVEL_VEN.PRODUTO PR\n"
        "         WHERE IP.SEQUENCIAL_PEDIDO IN (SELECT C.NUMERO FROM KORVEL.CLAUSULA_IN C WHERE C.CHAVE = 13)\n"
        "           AND IPL.SEQUENCIAL_ITEM_PEDIDO = IP.SEQUENCIAL_ITEM_PEDIDO\n"
        "           AND LE.ID_LOTE_ENTRADA = IPL.ID_LOTE_ENTRADA\n"
        "           AND PR.CODIGO_PRODUTO = IPL.CODIGO_PRODUTO) X\n"
        " GROUP BY X.SEQUENCIAL_ABATE, X.DATA_ABATE, X.PRODUTO\n"
        " ORDER BY X.SEQUENCIAL_ABATE, X.DATA_ABATE, X.PRODUTO"));
    // Each page of a receipt is printed twice, the customer's copy and the plant's.
    Q_ComprovanteVias = nova(QStringLiteral("Q_ComprovanteVias"),
                             QStringLiteral("SELECT 1 VIA FROM DUAL UNION ALL SELECT 2 VIA FROM DUAL"));
    // Here key 13 of CLAUSULA_IN must hold invoice ids, while the traceability query above reads
    // order numbers from the same key. The two lists therefore cannot be in use at once. A null
    // ESPECIE counts as NFe, and the outer joins keep an invoice that has no outgoing invoice,
    // customer or ROMANEIO row.
    Q_Canhotos = nova(QStringLiteral("Q_Canhotos"), QStringLiteral(
        "SELECT N.ID_NOTA_FISCAL, N.NUMERO_DOCUMENTO, N.SERIE, N.DATA_EMISSAO, N.VALOR_TOTAL, N.CHAVE_ACESSO,\n"
        "       CL.RAZAO_SOCIAL CLIENTE, S.SEQUENCIAL_ROMANEIO, R.PLACA_VEICULO, USER USUARIO\n"
        "  FROM KORVEL_NFE.NOTA_FISCAL N, KORVEL_MAT.NOTA_SAIDA S, KORVEL_FIN.CLIENTE CL, KORVEL_VEN.ROMANEIO R\n"
        " WHERE S.ID_NOTA_FISCAL (+) = N.ID_NOTA_FISCAL\n"
        "   AND CL.CODIGO_CLIENTE (+) = S.CODIGO_CLIENTE\n"
        "   AND R.SEQUENCIAL_ROMANEIO (+) = S.SEQUENCIAL_ROMANEIO\n"
        "   AND NVL(N.ESPECIE, 'NFe') = 'NFe'\n"
        "   AND N.ID_NOTA_FISCAL IN (SELECT C.NUMERO FROM KORVEL.CLAUSULA_IN C WHERE C.CHAVE = 13)\n"
        " ORDER BY N.NUMERO_DOCUMENTO"));
    // The display format is set after each opening, when the field is there to receive it.
    Q_Canhotos->AfterOpen = [this](TDataSet*) {
        if (TField* f = Q_Canhotos->FindField(QStringLiteral("VALOR_TOTAL")))
            f->SetDisplayFormat(QStringLiteral("#,0.00"));
    };

    // The receipt has to be built first, because the stub list takes its width from ppComprovante.
    montaRelatorioComprovante();
    montaRelacaoCanhotos();
}

// The receipt: one detail band per page of an invoice, which prints its page in two copies.
void TF_eDoc::montaRelatorioComprovante()
{
    ppComprovante = new TppReport(this);
    ppComprovante->setObjectName(QStringLiteral("ppComprovante"));
    ppComprovante->ReportTitle = QStringLiteral("Comprovante de Entrega");
    // One record is one page of one invoice, so the report's main loop runs over pages and not
    // over invoices or items.
    ppComprovante->DataSet = Q_ComprovanteQuebra;
    ppComprovante->PrintIfEmpty = false;
    const int w = ppComprovante->PrintableRect().width();
    // Height kept free for the signature foot. The copy band is shortened by the same amount, so
    // both must change together.
    constexpr int kRodape = 40;
    auto* pagina = ppComprovante->CreateBand(rbDetail);
    pagina->Name = QStringLiteral("ppDetailBand9");
    // This band shows nothing itself. It exists for its BeforePrint, which loads the page's data
    // and fills the labels before the copies under it are printed.
    pagina->Height = 0;
    pagina->BeforePrint = [this](TQRBand*, bool&) { ppDetailBand9BeforePrint(); };
    auto* via = ppComprovante->CreateSubDetail();
    via->Name = QStringLiteral("ppDetailBand10");
    via->DataSet = Q_ComprovanteVias;
    // As a detail of the page band it runs through its two records for each page, so both copies
    // come out together before the next page is loaded.
    via->Master = pagina;
    // One copy takes nearly the whole printable height above the foot, so a second copy does not
    // fit on the same sheet and moves to the next.
    via->Height = ppComprovante->PrintableRect().height() - kRodape - 2;
    // Only the copy mark changes between the two prints; the other captions stay as
    // ppDetailBand9BeforePrint left them.
    via->BeforePrint = [this](TQRBand*, bool&) {
        achado(ppComprovante, QStringLiteral("lblVia"))->Caption =
            Q_ComprovanteVias->FieldByName(QStringLiteral("VIA"))->AsInteger() > 1 ? QStringLiteral("2a. Via") : QStringLiteral("1a. Via");
    };
    auto* b = via;
    rotuloComprovante(b, QStringLiteral("lblEmitente"), QString(), 0, 0, 520, 12, true);
    rotuloComprovante(b, QStringLiteral("lblEmitenteDados"), QString(), 0, 24, 520, 7);
    rotuloComprovante(b, QStringLiteral("lblTitulo"), QStringLiteral("COMPROVANTE DE ENTREGA"), 520, 0, w - 520, 10, true, taRightJustify);
    rotuloComprovante(b, QStringLiteral("lblPagina"), QString(), 520, 24, w - 520, 7, false, taRightJustify);
    rotuloComprovante(b, QStringLiteral("lblVia"), QString(), 360, 24, 150, 8, true, taRightJustify);
    bandas::linhaHorizontal(b, 0, 44, w);
    rotuloComprovante(b, QStringLiteral("lblNota"), QString(), 0, 50, 360, 9, true);
    rotuloComprovante(b, QStringLiteral("lblPedido"), QString(), 360, 50, w - 360, 8, false, taRightJustify);
    rotuloComprovante(b, QStringLiteral("lblCliente"), QString(), 0, 70, w, 9, true);
    rotuloComprovante(b, QStringLiteral("lblClienteDados"), QString(), 0, 90, w, 7);
    bandas::linhaHorizontal(b, 0, 110, w);
    // The column order is shared with the list of values in ppDetailBand9BeforePrint, and the
    // loops count seven columns. A new column needs a change in all of these places. The last one
    // takes the width that remains after 622.
    const ColunaComprovante colunas[] = {{"Código", 0, 60, taLeftJustify},         {"Descrição", 62, 300, taLeftJustify},
                              {"Un.", 364, 30, taLeftJustify},           {"Quantidade", 396, 80, taRightJustify},
                              {"Volumes", 478, 60, taRightJustify},      {"Valor Unit.", 540, 80, taRightJustify},
                              {"Valor", 622, w - 622, taRightJustify}};
    for (const ColunaComprovante& c : colunas)
        rotuloComprovante(b, QString(), QString::fromUtf8(c.titulo), c.x, 116, c.largura, 7, true, c.alinhamento);
    // Creates the whole grid of empty labels once, named by row and column, and each page only
    // changes their captions. The step of 18 equals the height of a 7 point label, so rows touch
    // without overlapping: row 0 starts at 136 and row 12 at 352.
    for (int l = 0; l < kLinhasPagina; ++l)
        for (int c = 0; c < 7; ++c)
            rotuloComprovante(b, QStringLiteral("lblItem%1_%2").arg(l).arg(c), QString(), colunas[c].x, 136 + l * 18, colunas[c].largura, 7, false,
                   colunas[c].alinhamento);
    // First free position under the grid: 136 + 13 * 18 + 8 = 378. What follows is placed relative
    // to it, so it moves down if the number of lines grows.
    const int base = 136 + kLinhasPagina * 18 + 8;
    bandas::linhaHorizontal(b, 0, base, w);
    // Shares its position with lblTotais below. The two must not be enabled on the same page,
    // which ppDetailBand9BeforePrint ensures by giving them opposite states.
    rotuloComprovante(b, QStringLiteral("lblContinua"), QStringLiteral("Continua na próxima página..."), 0, base + 6, w, 8, true);
    rotuloComprovante(b, QStringLiteral("lblTotais"), QString(), 0, base + 6, w, 8, true);
    rotuloComprovante(b, QStringLiteral("lblTitulos"), QStringLiteral("Títulos"), 0, base + 30, 200, 8, true);
    // A memo, since an invoice can have several titles. It spans 426 to 506, which leaves the
    // receipt sentence at 518 clear of it.
    auto* titulos = b->Add<TQRMemo>();
    titulos->Name = QStringLiteral("memoTitulos");
    titulos->Left = 0;
    titulos->Top = base + 48;
    titulos->Width = w;
    titulos->Height = 80;
    titulos->Font = bandas::fonte(7);
    rotuloComprovante(b, QStringLiteral("lblRecibo"), QString(), 0, base + 140, w, 8);

    // The receiver's signature at the foot of each receipt page.
    auto* rodape4 = ppComprovante->CreateBand(rbPageFooter);
    rodape4->Name = QStringLiteral("ppFooterBand4");
    rodape4->Height = kRodape;
    // Asked anew for each page, because the answer depends on whether the summary has been reached
    // and on which page it falls.
    rodape4->BeforePrint = [this](TQRBand*, bool& imprime) { imprime = rodapeComprovanteVisivel(); };
    bandas::linhaHorizontal(rodape4, 0, 12, 330);
    rotuloComprovante(rodape4, QString(), QStringLiteral("Data do recebimento"), 0, 16, 330, 7);
    bandas::linhaHorizontal(rodape4, 360, 12, w - 360);
    rotuloComprovante(rodape4, QString(), QStringLiteral("Identificação e assinatura do recebedor"), 360, 16, w - 360, 7);

    montaResumoRastreabilidade();
}

// The traceability summary on a page of its own, one line per slaughter, date and product.
void TF_eDoc::montaResumoRastreabilidade()
{
    const int w = ppComprovante->PrintableRect().width();
    auto* resumo = ppComprovante->CreateBand(rbSummary);
    resumo->Name = QStringLiteral("ppSummaryBand1");
    resumo->Height = 44;
    // The handler also opens the traceability query and records the page for the foot, so it has
    // to run even when the summary turns out not to print.
    resumo->BeforePrint = [this](TQRBand*, bool& imprime) { imprime = ppSummaryBand1BeforePrint(); };
    rotuloComprovante(resumo, QString(), QStringLiteral("RASTREABILIDADE"), 0, 0, w, 10, true);
    // The order must match camposRastreio below, since the same index picks the field, the
    // position and the alignment.
    const ColunaComprovante rastreio[] = {{"Seq. Abate", 0, 90, taRightJustify},   {"Data Abate", 100, 90, taLeftJustify},
                               {"Produto", 200, 330, taLeftJustify},     {"Peso", 540, 90, taRightJustify},
                               {"Valor", 640, w - 640, taRightJustify}};
    for (const ColunaComprovante& c : rastreio)
        rotuloComprovante(resumo, QString(), QString::fromUtf8(c.titulo), c.x, 24, c.largura, 7, true, c.alinhamento);
    auto* linhaRastreio = ppComprovante->CreateSubDetail();
    linhaRastreio->Name = QStringLiteral("ppDetailBandRastreabilidade");
    linhaRastreio->DataSet = Q_ComprovanteRastreabilidade;
    // Hung on the summary and not on the page band, so the lines print once after the last
    // receipt, when the orders of all the pages have been collected.
    linhaRastreio->Master = resumo;
    linhaRastreio->PrintIfEmpty = false;
    linhaRastreio->Height = 18;
    const char* camposRastreio[] = {"SEQUENCIAL_ABATE", "DATA_ABATE", "PRODUTO", "PESO", "VALOR"};
    for (int i = 0; i < 5; ++i) {
        auto* t = linhaRastreio->Add<TQRDBText>();
        t->DataSet = Q_ComprovanteRastreabilidade;
        t->DataField = QString::fromLatin1(camposRastreio[i]);
        t->Left = rastreio[i].x;
        t->Top = 1;
        t->Width = rastreio[i].largura;
        t->Height = 16;
        t->AutoSize = false;
        t->Alignment = rastreio[i].alinhamento;
        t->Font = bandas::fonte(7);
        // Index 3 is the weight, shown with three decimals, and index 4 the value, shown with two.
        if (i == 3)
            t->Mask = QStringLiteral("#,##0.000");
        if (i == 4)
            t->Mask = QStringLiteral("#,##0.00");
    }

}

// The stub list, an invoice a line with its access key as a bar code.
void TF_eDoc::montaRelacaoCanhotos()
{
    // Measured on the receipt report, which must exist by now. The columns of the stub list are
    // laid out for that width.
    const int w = ppComprovante->PrintableRect().width();
    ppCanhotos = new TppReport(this);
    ppCanhotos->setObjectName(QStringLiteral("ppCanhotos"));
    ppCanhotos->ReportTitle = QStringLiteral("Relação de Canhotos");
    ppCanhotos->DataSet = Q_Canhotos;
    ppCanhotos->PrintIfEmpty = false;
    auto* topo = ppCanhotos->CreateBand(rbPageHeader);
    topo->Height = 44;
    rotuloComprovante(topo, QString(), QStringLiteral("RELAÇÃO DE CANHOTOS"), 0, 0, w, 11, true);
    // Six titles for five text fields: the last one heads the bar code, whose left edge of 570 and
    // width are repeated further down.
    const ColunaComprovante cab[] = {{"Nota", 0, 70, taLeftJustify},   {"Cliente", 72, 250, taLeftJustify}, {"Romaneio", 324, 70, taLeftJustify},
                          {"Placa", 396, 70, taLeftJustify}, {"Valor", 468, 90, taRightJustify}, {"Chave de Acesso", 570, w - 570, taLeftJustify}};
    for (const ColunaComprovante& c : cab)
        rotuloComprovante(topo, QString(), QString::fromUtf8(c.titulo), c.x, 26, c.largura, 7, true, c.alinhamento);
    auto* det = ppCanhotos->CreateBand(rbDetail);
    det->Height = 40;
    // Matches the first five titles by index; the access key is left out because it is printed as
    // a bar code.
    const char* campos[] = {"NUMERO_DOCUMENTO", "CLIENTE", "SEQUENCIAL_ROMANEIO", "PLACA_VEICULO", "VALOR_TOTAL"};
    for (int i = 0; i < 5; ++i) {
        auto* t = det->Add<TQRDBText>();
        t->DataSet = Q_Canhotos;
        t->DataField = QString::fromLatin1(campos[i]);
        t->Left = cab[i].x;
        t->Top = 2;
        t->Width = cab[i].largura;
        t->Height = 18;
        t->AutoSize = false;
        t->Alignment = cab[i].alinhamento;
        t->Font = bandas::fonte(8);
    }
    auto* codigo = det->Add<TQRBarcode>();
    codigo->Name = QStringLiteral("ppBarCodeChave");
    codigo->Left = 570;
    codigo->Top = 2;
    codigo->Width = w - 570;
    codigo->Height = 30;
    // The bar code is given its text by hand, so it has to be refreshed from the current record
    // before each line is printed.
    det->BeforePrint = [codigo, this](TQRBand*, bool&) { codigo->Text = Q_Canhotos->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString(); };
    auto* rodape = ppCanhotos->CreateBand(rbPageFooter);
    rodape->Height = 20;
    auto* usuario = rodape->Add<TQRDBText>();
    usuario->DataSet = Q_Canhotos;
    // The database user, which the query selects on each row, so the foot can read it from
    // whatever record is current.
    usuario->DataField = QStringLiteral("USUARIO");
    usuario->Width = 300;
    usuario->Font = bandas::fonte(7);
}

// Prepares one receipt page before its copies print. It reopens the item, title and copy queries
// for the current record of Q_ComprovanteQuebra, then rewrites the captions of the shared labels.
// The same labels serve all pages, so whatever a page does not use has to be cleared or disabled
// here.
void TF_eDoc::ppDetailBand9BeforePrint()
{
    const double id = Q_ComprovanteQuebra->FieldByName(QStringLiteral("ID_NOTA_FISCAL"))->AsFloat();
    // On the first page the summary has not been reached, so the page number from an earlier run
    // of the report is dropped. Otherwise the foot could disappear from receipt pages when the
    // same report runs again.
    if (Q_ComprovanteQuebra->RecNo() <= 1)
        paginaResumoComprovante = 0;
    // Reopening puts the copies back at the first one for this page.
    Q_ComprovanteVias->Close();
    Q_ComprovanteVias->Open();
    Q_Comprovante->Close();
    Q_Comprovante->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsFloat(id);
    // The range counts item positions within the invoice, not item keys: page 2 asks for positions
    // 14 to 26.
    Q_Comprovante->ParamByName(QStringLiteral("inicio"))->SetAsFloat(Q_ComprovanteQuebra->FieldByName(QStringLiteral("INICIO_SELECAO"))->AsFloat());
    Q_Comprovante->ParamByName(QStringLiteral("fim"))->SetAsFloat(Q_ComprovanteQuebra->FieldByName(QStringLiteral("FIM_SELECAO"))->AsFloat());
    Q_Comprovante->Open();
    // Collects the orders for the traceability query, which is opened only at the summary. An
    // invoice of several pages adds its order once per page; the query tests with IN, so a
    // repeated number does not multiply its rows. A null order is left out.
    if (!Q_Comprovante->IsEmpty() && !Q_Comprovante->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->IsNull())
        U_Rotinas_BD::InsereClausulaIn(13, Q_Comprovante->FieldByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->Value());
    Q_ComprovanteTitulos->Close();
    Q_ComprovanteTitulos->ParamByName(QStringLiteral("ID_NOTA_FISCAL"))->SetAsFloat(id);
    Q_ComprovanteTitulos->Open();

    const int quebra = int(Q_ComprovanteQuebra->FieldByName(QStringLiteral("QUEBRA"))->AsInteger());
    const int final = int(Q_ComprovanteQuebra->FieldByName(QStringLiteral("QUEBRA_FINAL"))->AsInteger());
    // Decides below whether the page ends with the totals or with the continuation line.
    const bool ultima = quebra == final;
    TppReport* r = ppComprovante;
    if (!Q_Comprovante->IsEmpty()) {
        TQuery* q = Q_Comprovante;
        achado(r, QStringLiteral("lblEmitente"))->Caption = texto(q, "EMITENTE");
        achado(r, QStringLiteral("lblEmitenteDados"))->Caption =
            QStringLiteral("CNPJ ") + texto(q, "CNPJ_EMITENTE") + QStringLiteral(" - ") + texto(q, "CIDADE_EMITENTE")
            + QStringLiteral(" - Fone ") + texto(q, "FONE_EMITENTE");
        achado(r, QStringLiteral("lblNota"))->Caption = QStringLiteral("Nota Fiscal ") + texto(q, "NUMERO_DOCUMENTO")
                                                         + QStringLiteral(" Série ") + texto(q, "SERIE") + QStringLiteral(" de ")
                                                         + FormatDateTime(QStringLiteral("dd/mm/yyyy"), q->FieldByName(QStringLiteral("DATA_EMISSAO"))->AsDateTime());
        achado(r, QStringLiteral("lblPedido"))->Caption = QStringLiteral("Pedido ") + texto(q, "NUMERO_PEDIDO") + QStringLiteral("   Romaneio ")
                                                           + texto(q, "SEQUENCIAL_ROMANEIO");
        achado(r, QStringLiteral("lblCliente"))->Caption = texto(q, "CLIENTE");
        achado(r, QStringLiteral("lblClienteDados"))->Caption = QStringLiteral("CNPJ ") + texto(q, "CNPJ_CLIENTE") + QStringLiteral(" - ")
                                                                 + texto(q, "ENDERECO_CLIENTE") + QStringLiteral(" - ") + texto(q, "CIDADE_CLIENTE")
                                                                 + QStringLiteral(" - Fone ") + texto(q, "FONE_CLIENTE");
    }
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    int l = 0;
    // The limit protects the label lookup: there are rows 0 to 12, and achado would throw for a
    // row 13.
    for (Q_Comprovante->First(); !Q_Comprovante->Eof() && l < kLinhasPagina; Q_Comprovante->Next(), ++l) {
        TQuery* q = Q_Comprovante;
        // In the order of the columns of the grid. Quantities carry three decimals, unit prices
        // four and line values two, all in Brazilian format.
        const QStringList valores{texto(q, "CODIGO_PRODUTO"), texto(q, "DESCRICAO"), texto(q, "UNIDADE_MEDIDA"),
                                  br.toString(q->FieldByName(QStringLiteral("QUANTIDADE"))->AsFloat(), 'f', 3),
                                  texto(q, "QUANTIDADE_VOLUMES"), br.toString(q->FieldByName(QStringLiteral("VALOR_UNITARIO"))->AsFloat(), 'f', 4),
                                  moeda(q->FieldByName(QStringLiteral("VALOR_LINHA"))->AsFloat())};
        for (int c = 0; c < 7; ++c)
            achado(r, QStringLiteral("lblItem%1_%2").arg(l).arg(c))->Caption = valores.at(c);
    }
    // Blanks the rows the page does not fill. A page of 4 items printed after a full one would
    // otherwise still show 9 items of the page before.
    for (; l < kLinhasPagina; ++l)
        for (int c = 0; c < 7; ++c)
            achado(r, QStringLiteral("lblItem%1_%2").arg(l).arg(c))->Caption.clear();
    // For an invoice of 30 items the pages read 1 de 3, 2 de 3 and 3 de 3. The count starts again
    // with each invoice and does not include the second copies.
    achado(r, QStringLiteral("lblPagina"))->Caption = QStringLiteral("Página %1 de %2").arg(quebra).arg(final);

    // The totals, the titles and the receipt sentence go on the invoice's last page only.
    achado(r, QStringLiteral("lblContinua"))->Enabled = !ultima;
    // Set in both directions on each page, since the next record may be the first page of another
    // invoice.
    for (const char* nome : {"lblTotais", "lblTitulos", "lblRecibo"})
        achado(r, QString::fromLatin1(nome))->Enabled = ultima;
    // Looked up apart from the labels because achado returns labels only. The cast is unchecked,
    // so the band name, the memo name and its type must stay as montaRelatorioComprovante created
    // them.
    auto* memo = static_cast<TQRMemo*>(r->FindBand(QStringLiteral("ppDetailBand10"))->Find(QStringLiteral("memoTitulos")));
    // Cleared before the early return, so the titles of one invoice never stay in the memo for the
    // next.
    memo->Lines.clear();
    memo->Enabled = ultima;
    // The total and receipt captions keep their old text on such a page, which does not show
    // because those labels are disabled above.
    if (!ultima)
        return;
    for (Q_ComprovanteTitulos->First(); !Q_ComprovanteTitulos->Eof(); Q_ComprovanteTitulos->Next())
        memo->Lines << texto(Q_ComprovanteTitulos, "NUMERO_TITULO") + QStringLiteral("   Vencimento ")
                           + FormatDateTime(QStringLiteral("dd/mm/yyyy"), Q_ComprovanteTitulos->FieldByName(QStringLiteral("DATA_VENCIMENTO"))->AsDateTime())
                           + QStringLiteral("   R$ ") + moeda(Q_ComprovanteTitulos->FieldByName(QStringLiteral("VALOR_TITULO"))->AsFloat());
    // Opened only for the last page, and by invoice id alone, so it covers the items of the
    // earlier pages as well.
    Q_ComprovanteTotal->Close();
    Q_ComprovanteTotal->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsFloat(id);
    Q_ComprovanteTotal->Open();
    TQuery* t = Q_ComprovanteTotal;
    const double total = t->FieldByName(QStringLiteral("TOTAL_GERAL"))->AsFloat();
    achado(r, QStringLiteral("lblTotais"))->Caption =
        QStringLiteral("Itens: ") + texto(t, "TOTAL_ITENS") + QStringLiteral("   Peso: ") + br.toString(t->FieldByName(QStringLiteral("TOTAL_PESO"))->AsFloat(), 'f', 3)
        + QStringLiteral(" kg   Volumes: ") + texto(t, "TOTAL_VOLUMES") + QStringLiteral("   Total: R$ ") + moeda(total);
    // The sentence comes ready from the query, with the same rounded sum as TOTAL_GERAL.
    achado(r, QStringLiteral("lblRecibo"))->Caption = texto(t, "DADOS_RECIBO");
}

// Decides whether the traceability summary prints and leaves behind what rodapeComprovanteVisivel
// needs. If the receipts end on page 6 and there are lines, the recorded page is 7, so page 6
// keeps its foot. Without lines it is 6, and the foot of that page then depends on the sales
// parameters.
bool TF_eDoc::ppSummaryBand1BeforePrint()
{
    // Opened this late on purpose: its list of orders in key 13 grows while the receipt pages are
    // prepared. An earlier opening would miss orders.
    Q_ComprovanteRastreabilidade->Close();
    Q_ComprovanteRastreabilidade->Open();
    const bool linhas = !Q_ComprovanteRastreabilidade->IsEmpty();
    // With lines the summary cannot share the last receipt page, which the copy fills.
    paginaResumoComprovante = ppComprovante->PageNumber() + (linhas ? 1 : 0);
    rastreabilidadeComprovante = linhas;
    // The sales parameters of the company of the receipts just printed.
    if (Q_Comprovante->Active() && !Q_Comprovante->IsEmpty()) {
        // Q_Comprovante still holds the last page prepared, so with several companies in one run
        // the company of the last receipt supplies the parameters.
        Q_ParametrosVendas->Close();
        Q_ParametrosVendas->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetValue(Q_Comprovante->FieldByName(QStringLiteral("CODIGO_EMPRESA"))->Value());
        Q_ParametrosVendas->Open();
    }
    return linhas;
}

// The signature foot goes on every receipt page; on the page the summary ends on, only when
// there is no traceability and the sales parameters ask for the payment receipt.
bool TF_eDoc::rodapeComprovanteVisivel() const
{
    // Zero means that the summary has not been reached yet, so the page is a receipt page. The
    // page numbers are the report's own and not those of an invoice.
    if (paginaResumoComprovante == 0 || ppComprovante->PageNumber() < paginaResumoComprovante)
        return true;
    // The parameter query may be closed or have no record for the company, and both count as not
    // asking for the foot.
    return !rastreabilidadeComprovante && Q_ParametrosVendas->Active() && !Q_ParametrosVendas->IsEmpty()
           && Q_ParametrosVendas->FieldByName(QStringLiteral("IMPRIME_RECIBO_PGTO_ENTREGA"))->AsInteger() == 1;
}

// Reads the flag of the order category through the outgoing invoice. The result is 0 when the flag
// is null and also when the joins find no row, so a missing category is treated like one that does
// not set the flag.
int TF_eDoc::geraDocSemValidadeFiscal(double id_nota_fiscal)
{
    auto q = NovaConsulta(QStringLiteral("SELECT NVL(C.GERA_DOC_SEM_VALIDADE_FISCAL, 0)\n"
                                         "  FROM KORVEL_VEN.CATEGORIA_PEDIDO C, KORVEL_MAT.NOTA_SAIDA S\n"
                                         " WHERE C.SEQUENCIAL_CATEGORIA_PEDIDO = S.SEQUENCIAL_CATEGORIA_PEDIDO\n"
                                         "   AND S.ID_NOTA_FISCAL = :id_nota_fiscal"));
    q->ParamByName(QStringLiteral("id_nota_fiscal"))->SetAsFloat(id_nota_fiscal);
    q->Open();
    return q->IsEmpty() ? 0 : int(q->Fields(0)->AsInteger());
}

// Checks the selection, lets the user choose what to print, and then prints. The checks are all or
// nothing: one blocked invoice stops the print for the whole selection, and the message lists the
// number of each blocked one.
void TF_eDoc::btnComprovanteClick(QObject*)
{
    try {
        TQuery* selecao = selecionarNFe();
        if (selecao->IsEmpty()) {
            MessageDlg(QStringLiteral("Nenhum Documento Selecionado para Impressão do Comprovante!"), mtWarning, {mbOK});
            Abort();
        }
        QStringList bloqueadas;
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            const QString s = selecao->FieldByName(QStringLiteral("situacao"))->AsString();
            // An invoice is blocked only if all the conditions hold: a situacao other than A or C,
            // a forma_emissao of 1 and a category flag of 0. One with another forma_emissao passes
            // whatever its situacao. The flag is tested last because it costs a query per invoice.
            if (s != QLatin1String("A") && s != QLatin1String("C") && selecao->FieldByName(QStringLiteral("forma_emissao"))->AsInteger() == 1
                && geraDocSemValidadeFiscal(selecao->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat()) == 0)
                bloqueadas << selecao->FieldByName(QStringLiteral("numero_documento"))->AsString();
        }
        if (!bloqueadas.isEmpty()) {
            MessageDlg(QStringLiteral("Os Comprovantes não serão impressos, pois os Documentos ") + bloqueadas.join(QStringLiteral(", "))
                           + QStringLiteral(" não se encontram Autorizados ou Cancelados!"),
                       mtWarning, {mbOK});
            return;
        }
        // Empties the list before the receipt pages add their orders to it, so that the
        // traceability covers only this run.
        U_Rotinas_BD::LimpaClausulaIn(13);
    } catch (const std::exception&) {
        // An exception raised during the checks ends the click here, before the choice dialog is
        // created.
        return;
    }
    auto* escolha = CreateForm<TF_eDoc_Impressao_Comprovantes>(this);
    // Frees the dialog on each way out, including a cancel or an exception while printing. It has
    // to live until the end of the method, because its check boxes and vVisualiza are still read
    // between the two prints.
    struct Solta {
        TF_eDoc_Impressao_Comprovantes* d;
        ~Solta() { d->Free(); }
    } solta{escolha};
    if (escolha->ShowModal() != mrOk)
        return;
    // The receipts go first: their traceability needs the orders in key 13, which the stub list
    // replaces with invoice ids. The 13 passed here is the number of lines per page, not that key.
    if (escolha->cbxComprovanteEntrega->Checked())
        imprimeComprovante(13, escolha->vVisualiza);
    if (escolha->cbxRelacaoCanhotos->Checked())
        imprimeRelacaoCanhotos(escolha->vVisualiza);
}

// The number of lines must equal kLinhasPagina, since the label grid has that many rows and the
// query computes the last page with the same figure. A larger value would select items that have
// no row to print in.
void TF_eDoc::imprimeComprovante(int linhas, bool Visualiza)
{
    Q_ComprovanteQuebra->Close();
    Q_ComprovanteQuebra->ParamByName(QStringLiteral("linhas"))->SetAsInteger(linhas);
    Q_ComprovanteQuebra->Open();
    // Both fields describe the previous run until its summary is replaced, so they are reset
    // before the first foot is evaluated.
    paginaResumoComprovante = 0;
    rastreabilidadeComprovante = false;
    imprimeRelatorio(ppComprovante, Visualiza);
}

void TF_eDoc::imprimeRelacaoCanhotos(bool Visualiza)
{
    // The key may still hold orders from the receipts. Left there, they would be read as invoice
    // ids and could bring in unrelated invoices.
    U_Rotinas_BD::LimpaClausulaIn(13);
    // Rebuilds the list from the selection. If the selection is not open the list stays empty, and
    // nothing is printed.
    if (Q_NFeSelecionada->Active())
        for (Q_NFeSelecionada->First(); !Q_NFeSelecionada->Eof(); Q_NFeSelecionada->Next())
            U_Rotinas_BD::InsereClausulaIn(13, Variant(Q_NFeSelecionada->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat()));
    // Reopened only after the list is complete, because the query reads it when it opens.
    Q_Canhotos->Close();
    Q_Canhotos->Open();
    if (!Q_Canhotos->IsEmpty())
        imprimeRelatorio(ppCanhotos, Visualiza);
}

// Sends either report to the preview or to paper. Paper goes through a temporary PDF, which is
// written in full before it is handed to the print command.
void TF_eDoc::imprimeRelatorio(TppReport* relatorio, bool Visualiza)
{
    if (Visualiza) {
        relatorio->DeviceType = QStringLiteral("Screen");
        auto* preview = CreateForm<framework::TF_Preview>(this);
        // The preview is freed when this block is left, also on an exception, so it must have
        // finished with the report when Execute returns.
        struct Solta {
            framework::TF_Preview* p;
            ~Solta() { p->Free(); }
        } solta{preview};
        preview->Execute(relatorio);
        return;
    }
    // On paper through the desktop's print command, on the printer the clerk chose.
    QTemporaryFile reserva(QDir(QDir::tempPath()).filePath(relatorio->objectName() + QStringLiteral("-XXXXXX.pdf")));
    // The file gets its unique name only when it is opened, so this has to succeed before fileName
    // is used below.
    if (!reserva.open())
        throw Exception(QStringLiteral("Não foi possível criar um arquivo na pasta temporária: ") + reserva.errorString());
    // Closing releases the handle so that the report can write to the path. The file and its name
    // remain, because QTemporaryFile deletes the file only when the object is destroyed.
    reserva.close();
    relatorio->DeviceType = QStringLiteral("PDFFile");
    relatorio->TextFileName = reserva.fileName();
    relatorio->Print();
    // The temporary file is removed when this method ends, so imprimirPDF must be done with the
    // path when it returns.
    imprimirPDF(reserva.fileName());
}

} // namespace korvel::edoc
