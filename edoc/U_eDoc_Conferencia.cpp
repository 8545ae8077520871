// The DANFE conference report of the manager: the selected NF-e the manager cannot render yet
// (or a cancelled one printed with its mark), each on its own page with the recipient, the tax
// totals, the duplicates and the items, under a three-word watermark. Also the lookups of a
// document's fiscal model and type.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Textos.h"

#include "framework/core/U_Rotinas_BD.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "edoc/relatorio_bandas.h"
#include "platform/report/report.h"

namespace korvel::edoc {

using namespace korvel::report;

using namespace bandas;

// Builds and feeds a printed check copy of NF-e documents, one group per document.
// criaRelatorioConferencia sets the SQL of three queries, creates the report and keeps pointers to
// the logo image and the three mark labels, so it must run before marcaDagua and the print
// handlers. While printing, Q_DanfeConferencia drives the rows: the group header handler reopens
// the duplicates for the current NF-e and the detail handler reopens its items. Those two queries
// also feed the NFS-e copy, which supplies only the id. retornaTipoDocumento stands apart and runs
// a query of its own.
void TF_eDoc::criaRelatorioConferencia()
{
    // The documents are the NUMERO values held in CLAUSULA_IN under key 5, so that list must be
    // filled before the query opens. ID_NOTA is selected again as ID_NOTA_FISCAL because the group
    // expression and both band handlers look it up by that name. The outer join keeps an NF-e that
    // has no NOTA_FISCAL row; its access key then prints empty.
    Q_DanfeConferencia->SQL().SetText(QStringLiteral(
        "SELECT V.*, V.ID_NOTA ID_NOTA_FISCAL,\n"
        "       KORVEL.FORMATA_CNPJ(V.CNPJ_EMIT) CNPJ_EMITENTE,\n"
        "       KORVEL.FORMATA_CNPJ(V.CNPJ_DEST) CNPJ_DESTINATARIO,\n"
        "       V.LOGRADOURO_EMIT || ', ' || V.NUMERO_EMIT || ' - ' || V.BAIRRO_EMIT ENDERECO_EMITENTE,\n"
        "       V.LOGRADOURO_DEST || ', ' || V.NUMERO_DEST ENDERECO_DESTINATARIO,\n"
        "       TO_DATE(V.DATA_EMISSAO, 'YYYY-MM-DD') EMISSAO,\n"
        "       N.CHAVE_ACESSO\n"
        "  FROM KORVEL_NFE.VW_NFE2 V, KORVEL_NFE.NOTA_FISCAL N\n"
        " WHERE N.ID_NOTA_FISCAL (+) = V.ID_NOTA\n"
        "   AND V.ID_NOTA IN (SELECT C.NUMERO FROM KORVEL.CLAUSULA_IN C WHERE C.CHAVE = 5)\n"
        " ORDER BY V.ID_NOTA"));
    // The unit value is handled as text with a decimal point: 12.5 becomes 12,5 before TO_NUMBER,
    // which relies on the session using a comma as its decimal separator. The NFS-e copy prints
    // from these same columns, so renaming one affects both reports.
    Q_DanfeConferenciaItem->SQL().SetText(QStringLiteral(
        "SELECT I.NUMERO_ITEM, I.CODIGO_PRODUTO, I.DESCRICAO, I.NCM, I.CST, I.CFOP, I.UNIDADE, I.QUANTIDADE,\n"
        "       TO_NUMBER(REPLACE(I.VALOR_UNITARIO, '.', ',')) VALOR_UNITARIO,\n"
        "       I.VALOR_TOTAL, I.BASE_ICMS, I.VALOR_ICMS, I.VALOR_IPI, I.ALIQUOTA_ICMS, I.ALIQUOTA_IPI\n"
        "  FROM KORVEL_NFE.VW_ITEM_NFE2 I\n"
        " WHERE I.ID_NOTA_FISCAL = :id_nota_fiscal\n"
        " ORDER BY I.NUMERO_ITEM"));
    // Duplicates that round to zero are left out: 0.004 becomes 0.00 and is dropped, 0.005 becomes
    // 0.01 and stays, and a null value fails the test too. DVENC is sorted as text, which gives
    // date order because it is written year first.
    Q_DanfeConferenciaFatura->SQL().SetText(QStringLiteral(
        "SELECT F.NDUP, F.VDUP, TO_DATE(F.DVENC, 'YYYY-MM-DD') DATA_VENCIMENTO\n"
        "  FROM KORVEL_NFE.VW_FATURA2 F\n"
        " WHERE F.ID_NOTA_FISCAL = :id_nota_fiscal\n"
        "   AND ROUND(F.VDUP, 2) > 0\n"
        " ORDER BY F.DVENC, F.NDUP"));

    Relatorio = new TppReport(this);
    Relatorio->setObjectName(QStringLiteral("Relatorio"));
    Relatorio->ReportTitle = QStringLiteral("DANFE - Conferência");
    paginaConferencia(Relatorio, Q_DanfeConferencia);
    Relatorio->DeviceType = QStringLiteral("Screen");
    Relatorio->BeforePrint = [this](TQuickRep*, bool&) { RelatorioBeforePrint(nullptr); };
    // Boxes that end a row take their width from w, so they reach the right margin whatever the
    // printable width is.
    const int w = Relatorio->PrintableRect().width();

    // One group per NF-e, each on its own page: the issuer, the recipient and the totals.
    auto* grupo = grupoDocumento(Relatorio, QStringLiteral("ppGroupHeaderBand2"), QStringLiteral("ID_NOTA_FISCAL"), 330,
                                 [this] { ppGroupHeaderBand2BeforePrint(nullptr); });
    TQRBand* g = grupo;
    caixa(g, 0, 0, w, 80);
    // Kept in a field because the picture is not loaded here but by RelatorioBeforePrint, when
    // printing starts.
    ppImage2 = logotipo(g, QStringLiteral("ppImage2"), 4, 4, 120, 72);
    dado(g, Q_DanfeConferencia, "NOME_FANTASIA_EMIT", 130, 6, 380, 11)->Font = fonte(11, true);
    dado(g, Q_DanfeConferencia, "ENDERECO_EMITENTE", 130, 30, 380, 7);
    dado(g, Q_DanfeConferencia, "CNPJ_EMITENTE", 130, 46, 380, 7);
    rotulo(g, QStringLiteral("DANFE"), 530, 4, 80, 10, true);
    rotulo(g, QStringLiteral("No."), 530, 26, 30, 8, true);
    dado(g, Q_DanfeConferencia, "NUMERO_DOCUMENTO", 560, 26, 90, 9);
    rotulo(g, QStringLiteral("Série:"), 530, 44, 30, 8, true);
    dado(g, Q_DanfeConferencia, "SERIE", 566, 44, 40, 9);
    dado(g, Q_DanfeConferencia, "CHAVE_ACESSO", 130, 62, w - 134, 7);
    // The watermark: "Documento para Conferência", or "Documento Cancelado".
    rotulo(g, QStringLiteral("Destinatário/Remetente"), 0, 86, 200, 7, true);
    campoCaixa(g, Q_DanfeConferencia, QStringLiteral("Nome / Razão Social"), "NOME_DEST", 0, 98, 440);
    campoCaixa(g, Q_DanfeConferencia, QStringLiteral("CNPJ / CPF"), "CNPJ_DESTINATARIO", 440, 98, 160);
    campoCaixa(g, Q_DanfeConferencia, QStringLiteral("Data da Emissão"), "EMISSAO", 600, 98, w - 600);
    campoCaixa(g, Q_DanfeConferencia, QStringLiteral("Endereço"), "ENDERECO_DESTINATARIO", 0, 128, 340);
    campoCaixa(g, Q_DanfeConferencia, QStringLiteral("Município"), "MUNICIPIO_DEST", 340, 128, 220);
    campoCaixa(g, Q_DanfeConferencia, QStringLiteral("UF"), "UF_DEST", 560, 128, 40);
    campoCaixa(g, Q_DanfeConferencia, QStringLiteral("Inscrição Estadual"), "IE_DEST", 600, 128, w - 600);
    rotulo(g, QStringLiteral("Cálculo do Imposto"), 0, 164, 200, 7, true);
    // Integer division can leave a remainder, which the last box absorbs: with w = 718, c is 143
    // and the fifth box is 718 - 572 = 146 wide.
    const int c = w / 5;
    campoCaixa(g, Q_DanfeConferencia, QStringLiteral("Base de Cálculo do ICMS"), "BASE_ICMS", 0, 176, c, taRightJustify, kMoeda);
    campoCaixa(g, Q_DanfeConferencia, QStringLiteral("Valor do ICMS"), "VALOR_ICMS", c, 176, c, taRightJustify, kMoeda);
    campoCaixa(g, Q_DanfeConferencia, QStringLiteral("Valor do Frete"), "VALOR_FRETE", 2 * c, 176, c, taRightJustify, kMoeda);
    campoCaixa(g, Q_DanfeConferencia, QStringLiteral("Valor Total dos Produtos"), "VALOR_PRODUTOS", 3 * c, 176, c, taRightJustify, kMoeda);
    campoCaixa(g, Q_DanfeConferencia, QStringLiteral("Valor Total da Nota"), "VALOR_NOTA", 4 * c, 176, w - 4 * c, taRightJustify, kMoeda);
    // The mark is split over three labels, 38 units apart, and each is kept in a field so that
    // marcaDagua can replace its word without rebuilding the report.
    ppLabel75 = marcaConferencia(g, QStringLiteral("ppLabel75"), QStringLiteral("Documento"), 212, w, 28, 60);
    ppLabel76 = marcaConferencia(g, QStringLiteral("ppLabel76"), QStringLiteral("para"), 250, w, 28, 60);
    ppLabel77 = marcaConferencia(g, QStringLiteral("ppLabel77"), QStringLiteral("Conferência"), 288, w, 28, 60);

    // The duplicates, under the group header.
    duplicatas(Relatorio, QStringLiteral("ppSubReportFatura"), QStringLiteral("ppFaturaTitulo"), Q_DanfeConferenciaFatura, grupo, 16, 30, 16);

    // The items, one detail band per NF-e row.
    auto* detalhe = faixaDetalhe(Relatorio, QStringLiteral("ppDetailBand2"), [this] { ppDetailBand2BeforePrint(nullptr); });
    // Each row gives heading, field, left, width, alignment and display mask. Left plus width
    // leaves a gap of 2 before the next column, as in 0 + 50 and then 52, so widening one column
    // means moving those after it.
    const Coluna colunasItens[] = {
        {"Código", "CODIGO_PRODUTO", 0, 50, taLeftJustify, ""},
        {"Descrição", "DESCRICAO", 52, 190, taLeftJustify, ""},
        {"NCM/SH", "NCM", 244, 48, taLeftJustify, ""},
        {"CST", "CST", 294, 24, taLeftJustify, ""},
        {"CFOP", "CFOP", 320, 30, taLeftJustify, ""},
        {"Un.", "UNIDADE", 352, 24, taLeftJustify, ""},
        {"Quant.", "QUANTIDADE", 378, 60, taRightJustify, "#,##0.0000"},
        {"Valor Unit.", "VALOR_UNITARIO", 440, 60, taRightJustify, "#,##0.0000"},
        {"Valor Total", "VALOR_TOTAL", 502, 64, taRightJustify, kMoeda},
        {"Valor ICMS", "VALOR_ICMS", 568, 56, taRightJustify, kMoeda},
        {"Alíq. ICMS", "ALIQUOTA_ICMS", 626, 50, taRightJustify, kMoeda},
    };
    // The rows come from Q_DanfeConferenciaItem, which ppDetailBand2BeforePrint reopens before the
    // detail band prints.
    itensDocumento(Relatorio, Q_DanfeConferenciaItem, detalhe, colunasItens);

    // The group footer closes the NF-e's page.
    auto* rodape = rodapeDadosAdicionais(Relatorio, grupo, 60);
    auto* complementar = dado(rodape, Q_DanfeConferencia, "INF_COMPLEMENTAR", 0, 18, w, 6);
    complementar->WordWrap = true;
    // Room for several wrapped lines: from 18 down to 58, which has to stay inside the footer.
    complementar->Height = 40;
}

// Replaces the three words of the mark. The captions last until the next call, so a caller that
// prints another kind of document must set all three again.
void TF_eDoc::marcaDagua(const QString& a, const QString& b, const QString& c)
{
    ppLabel75->Caption = a;
    ppLabel76->Caption = b;
    ppLabel77->Caption = c;
}

void TF_eDoc::RelatorioBeforePrint(QObject*)
{
    // The logo is read once per form; one that cannot be read leaves the image empty.
    if (ppImage2->Enabled && ppImage2->Tag == 0) {
        // Marked before the attempt, so a logo that fails to load is not tried again on the next
        // print.
        ppImage2->Tag = 1;
        try {
            // An empty result means there is no logo to show, and the image is left as it is.
            if (auto logo = U_Rotinas_BD::CarregaLogotipoEmpresa())
                ppImage2->Picture = *logo;
        } catch (const std::exception&) {
        }
    }
}

void TF_eDoc::ppGroupHeaderBand2BeforePrint(QObject*)
{
    // A new id takes effect only when the query runs again, hence close, set the parameter, open.
    // It is done in the header's event because the duplicates print directly under the header. The
    // id travels as a double, exact for whole numbers up to 2^53.
    Q_DanfeConferenciaFatura->Close();
    Q_DanfeConferenciaFatura->ParamByName(QStringLiteral("id_nota_fiscal"))
        ->SetAsFloat(Q_DanfeConferencia->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat());
    Q_DanfeConferenciaFatura->Open();
}

void TF_eDoc::ppDetailBand2BeforePrint(QObject*)
{
    // Same close, set and open sequence for the items, timed just before the detail band so that
    // the lines below it belong to the current NF-e.
    Q_DanfeConferenciaItem->Close();
    Q_DanfeConferenciaItem->ParamByName(QStringLiteral("id_nota_fiscal"))
        ->SetAsFloat(Q_DanfeConferencia->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat());
    Q_DanfeConferenciaItem->Open();
}

double TF_eDoc::retornaTipoDocumento(double id_nota_fiscal)
{
    // A local query without an owner, so it is released on return and also when Open throws.
    TQuery q(nullptr);
    q.SetDatabaseName(QStringLiteral("Data_Base"));
    q.SQL().SetText(QStringLiteral("SELECT TIPO_DOCUMENTO FROM KORVEL_NFE.NOTA_FISCAL WHERE ID_NOTA_FISCAL = :NOTA"));
    q.ParamByName(QStringLiteral("NOTA"))->SetAsFloat(id_nota_fiscal);
    q.Open();
    // An id with no row gives 0, which a caller cannot tell from a stored type of 0.
    return q.IsEmpty() ? 0 : q.Fields(0)->AsFloat();
}

} // namespace korvel::edoc
