// The NFS-e conference copy of the manager: a selected service invoice the manager cannot render
// yet, with its provider, its taker, the services, the duplicates and the totals, under the mark
// "Documento para Conferência".
#include "edoc/U_eDoc.h"

#include "edoc/relatorio_bandas.h"
#include "platform/data/query.h"
#include "platform/report/report.h"

namespace korvel::edoc {

using namespace korvel::report;
using namespace bandas;

// Builds a check copy of service invoices, one group per invoice, and refills its lists while it
// prints. Q_DanfeConferenciaNFSe drives the rows and is created here, but duplicates and items
// come from Q_DanfeConferenciaFatura and Q_DanfeConferenciaItem, whose SQL
// criaRelatorioConferencia sets; that method must therefore have run before this report prints.
// The group header handler reopens the duplicates and the detail handler the items, each with the
// id of the current invoice. Because the NF-e report uses the same two queries, the two reports
// cannot print at the same time.
void TF_eDoc::montaConferenciaNFSe()
{
    Q_DanfeConferenciaNFSe = new TQuery(this);
    Q_DanfeConferenciaNFSe->setObjectName(QStringLiteral("Q_DanfeConferenciaNFSe"));
    Q_DanfeConferenciaNFSe->SetDatabaseName(QStringLiteral("Data_Base"));
    // Reads the same list as the NF-e report, CLAUSULA_IN under key 5, so the caller has to fill
    // it with service invoices before opening this query. The outer joins keep an invoice that
    // lacks its nota_saida, customer or company row, with those boxes empty. The layout expects
    // one row per invoice: a second matching nota_saida would print the detail band, and with it
    // the items, twice.
    Q_DanfeConferenciaNFSe->SQL().SetText(QStringLiteral(
        "SELECT n.id_nota_fiscal, n.numero_documento, n.serie, n.data_emissao, n.situacao, n.natureza_operacao,\n"
        "       n.valor_produtos, n.valor_pis, n.valor_cofins, n.valor_total,\n"
        "       e.razao_social prestador_nome, KORVEL.FORMATA_CNPJ(KORVEL.SO_NUMERO(e.cgc)) prestador_cnpj,\n"
        "       e.endereco || ', ' || e.numero || ' - ' || e.bairro || ' - ' || e.cidade || '/' || e.uf prestador_endereco,\n"
        "       cl.razao_social tomador_nome, cl.cgc tomador_cnpj, cl.inscricao_municipal tomador_im,\n"
        "       cl.endereco || ', ' || cl.numero || ' - ' || cl.bairro tomador_endereco, cl.cidade || '/' || cl.uf tomador_cidade,\n"
        "       s.codigo_atividade_servico, s.observacoes_corpo discriminacao\n"
        "  FROM KORVEL_NFE.nota_fiscal n, KORVEL_MAT.nota_saida s, KORVEL_FIN.cliente cl, KORVEL_FIS.empresa e\n"
        " WHERE n.id_nota_fiscal IN (SELECT k.numero FROM KORVEL.CLAUSULA_IN k WHERE k.chave = 5)\n"
        "   AND s.id_nota_fiscal (+) = n.id_nota_fiscal\n"
        "   AND cl.codigo_cliente (+) = n.codigo_cliente\n"
        "   AND e.codigo_empresa (+) = n.codigo_empresa\n"
        " ORDER BY n.serie, n.numero_documento"));

    RelatorioNFSe = new TppReport(this);
    RelatorioNFSe->setObjectName(QStringLiteral("RelatorioNFSe"));
    RelatorioNFSe->ReportTitle = QStringLiteral("NFS-e - Conferência");
    paginaConferencia(RelatorioNFSe, Q_DanfeConferenciaNFSe);
    RelatorioNFSe->DeviceType = QStringLiteral("Screen");
    // The start event loads only the logo; the data for each invoice is fetched by the band
    // handlers.
    RelatorioNFSe->BeforePrint = [this](TQuickRep*, bool&) { RelatorioNFSeBeforePrint(nullptr); };
    const int w = RelatorioNFSe->PrintableRect().width();

    auto* grupo = grupoDocumento(RelatorioNFSe, QStringLiteral("ppGroupHeaderBand9"), QStringLiteral("ID_NOTA_FISCAL"), 250,
                                 [this] { ppGroupHeaderBand9BeforePrint(nullptr); });
    caixa(grupo, 0, 0, w, 80);
    // Kept in a field for RelatorioNFSeBeforePrint, which fills in the picture.
    ppImage5 = logotipo(grupo, QStringLiteral("ppImage5"), 4, 4, 110, 72);
    dado(grupo, Q_DanfeConferenciaNFSe, "PRESTADOR_NOME", 120, 6, 390, 10)->Font = fonte(10, true);
    dado(grupo, Q_DanfeConferenciaNFSe, "PRESTADOR_ENDERECO", 120, 30, 390, 7);
    dado(grupo, Q_DanfeConferenciaNFSe, "PRESTADOR_CNPJ", 120, 46, 390, 7);
    rotulo(grupo, QStringLiteral("NOTA FISCAL DE SERVIÇO"), 520, 4, w - 524, 9, true);
    rotulo(grupo, QStringLiteral("RPS Nº"), 520, 26, 50, 7, true);
    dado(grupo, Q_DanfeConferenciaNFSe, "NUMERO_DOCUMENTO", 572, 26, 80, 9);
    rotulo(grupo, QStringLiteral("Série:"), 520, 44, 50, 7, true);
    dado(grupo, Q_DanfeConferenciaNFSe, "SERIE", 572, 44, 60, 9);
    rotulo(grupo, QStringLiteral("Emissão:"), 520, 60, 50, 7, true);
    dado(grupo, Q_DanfeConferenciaNFSe, "DATA_EMISSAO", 572, 60, 120, 8, taLeftJustify, "dd/mm/yyyy");
    rotulo(grupo, QStringLiteral("Tomador do Serviço"), 0, 86, 200, 7, true);
    campoCaixa(grupo, Q_DanfeConferenciaNFSe, QStringLiteral("Nome / Razão Social"), "TOMADOR_NOME", 0, 98, 440);
    campoCaixa(grupo, Q_DanfeConferenciaNFSe, QStringLiteral("CNPJ / CPF"), "TOMADOR_CNPJ", 440, 98, 160);
    // Takes the rest of the row after 440 + 160, so the boxes end at the right margin.
    campoCaixa(grupo, Q_DanfeConferenciaNFSe, QStringLiteral("Inscrição Municipal"), "TOMADOR_IM", 600, 98, w - 600);
    campoCaixa(grupo, Q_DanfeConferenciaNFSe, QStringLiteral("Endereço"), "TOMADOR_ENDERECO", 0, 128, 440);
    campoCaixa(grupo, Q_DanfeConferenciaNFSe, QStringLiteral("Município"), "TOMADOR_CIDADE", 440, 128, w - 440);
    campoCaixa(grupo, Q_DanfeConferenciaNFSe, QStringLiteral("Natureza da Operação"), "NATUREZA_OPERACAO", 0, 158, 440);
    campoCaixa(grupo, Q_DanfeConferenciaNFSe, QStringLiteral("Atividade"), "CODIGO_ATIVIDADE_SERVICO", 440, 158, w - 440);
    // Fixed text that is not kept in a field: marcaDagua changes only the labels of the NF-e
    // report and has no effect on this mark.
    marcaConferencia(grupo, QStringLiteral("ppLabelConferenciaNFSe"), QStringLiteral("Documento para Conferência"), 194, w, 26, 56);

    // The duplicates under the group header.
    duplicatas(RelatorioNFSe, QStringLiteral("ppSubReportFaturaNFSe"), QStringLiteral("ppFaturaTituloNFSe"), Q_DanfeConferenciaFatura, grupo, 14,
               28, 15);

    // The services, one detail band per NFS-e.
    auto* detalhe = faixaDetalhe(RelatorioNFSe, QStringLiteral("ppDetailBand19"), [this] { ppDetailBand19BeforePrint(nullptr); });
    // The item lines are a sub-report under the detail band, which prints once per invoice row;
    // its query is opened by ppDetailBand19BeforePrint just before.
    auto* itens = subRelatorio(RelatorioNFSe, QStringLiteral("ppSubReportItensNFSe"), Q_DanfeConferenciaItem, detalhe, 14);
    // The band is 28 high to hold two lines, the title at 2 and the column headings at 15.
    auto* itensTopo = faixaTitulo(RelatorioNFSe, QStringLiteral("ppItensTituloNFSe"), 28, QStringLiteral("Discriminação dos Serviços"), 2, 200);
    // A smaller set of the item columns than the NF-e report prints, with the freed space given to
    // the description. Columns are 2 units apart, as in 62 + 330 = 392 and then 394, and the last
    // ends at 680.
    const Coluna colunasItens[] = {
        {"Código", "CODIGO_PRODUTO", 0, 60, taLeftJustify, ""},
        {"Descrição", "DESCRICAO", 62, 330, taLeftJustify, ""},
        {"Un.", "UNIDADE", 394, 30, taLeftJustify, ""},
        {"Quant.", "QUANTIDADE", 426, 80, taRightJustify, "#,##0.0000"},
        {"Valor Unit.", "VALOR_UNITARIO", 508, 80, taRightJustify, "#,##0.0000"},
        {"Valor Total", "VALOR_TOTAL", 590, 90, taRightJustify, kMoeda},
    };
    // One table places both the headings in the title band and the fields in the item line, so the
    // two stay aligned when a column is moved.
    colunas(itensTopo, 15, 6, itens, Q_DanfeConferenciaItem, 0, 7, colunasItens);
    itens->HeaderBand = itensTopo;

    auto* rodape = RelatorioNFSe->CreateBand(rbGroupFooter);
    rodape->Name = QStringLiteral("ppGroupFooterBand9");
    rodape->Height = 90;
    // Links the footer to the invoice's group, so the totals print once at the end of each
    // invoice.
    grupo->FooterBand = rodape;
    // Four boxes share the row and the last takes the remainder: with w = 718, c is 179 and the
    // fourth is 718 - 537 = 181 wide.
    const int c = w / 4;
    campoCaixa(rodape, Q_DanfeConferenciaNFSe, QStringLiteral("Valor dos Serviços"), "VALOR_PRODUTOS", 0, 6, c, taRightJustify, kMoeda);
    campoCaixa(rodape, Q_DanfeConferenciaNFSe, QStringLiteral("PIS"), "VALOR_PIS", c, 6, c, taRightJustify, kMoeda);
    campoCaixa(rodape, Q_DanfeConferenciaNFSe, QStringLiteral("COFINS"), "VALOR_COFINS", 2 * c, 6, c, taRightJustify, kMoeda);
    campoCaixa(rodape, Q_DanfeConferenciaNFSe, QStringLiteral("Valor Total da Nota"), "VALOR_TOTAL", 3 * c, 6, w - 3 * c, taRightJustify,
               kMoeda);
    rotulo(rodape, QStringLiteral("Observações"), 0, 42, 200, 7, true);
    // Prints observacoes_corpo of the nota_saida row, selected under the alias discriminacao;
    // without such a row it stays empty.
    auto* obs = dado(rodape, Q_DanfeConferenciaNFSe, "DISCRIMINACAO", 0, 56, w, 7);
    obs->WordWrap = true;
    // From 56 down to 86, inside the footer's height of 90; the wrapped text has this space and no
    // more.
    obs->Height = 30;
}

// Goes through the shared logo rule, so printing again does not load the picture a second time.
void TF_eDoc::RelatorioNFSeBeforePrint(QObject*) { carregaLogoRelatorio(ppImage5); }

void TF_eDoc::ppGroupHeaderBand9BeforePrint(QObject*)
{
    // The query may still hold the duplicates of the previous invoice or of an NF-e, so it is
    // closed and run again with this invoice's id before the lines under the header print.
    Q_DanfeConferenciaFatura->Close();
    Q_DanfeConferenciaFatura->ParamByName(QStringLiteral("id_nota_fiscal"))
        ->SetAsFloat(Q_DanfeConferenciaNFSe->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat());
    Q_DanfeConferenciaFatura->Open();
}

void TF_eDoc::ppDetailBand19BeforePrint(QObject*)
{
    // The items are fetched here and not in the header's handler because they hang from the detail
    // band. The id is taken from this report's own query, not from Q_DanfeConferencia, which is
    // what makes the shared item query serve both reports.
    Q_DanfeConferenciaItem->Close();
    Q_DanfeConferenciaItem->ParamByName(QStringLiteral("id_nota_fiscal"))
        ->SetAsFloat(Q_DanfeConferenciaNFSe->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat());
    Q_DanfeConferenciaItem->Open();
}

} // namespace korvel::edoc
