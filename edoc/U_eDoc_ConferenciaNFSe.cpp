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

void TF_eDoc::montaConferenciaNFSe()
{
    Q_DanfeConferenciaNFSe = new TQuery(this);
    Q_DanfeConferenciaNFSe->setObjectName(QStringLiteral("Q_DanfeConferenciaNFSe"));
    Q_DanfeConferenciaNFSe->SetDatabaseName(QStringLiteral("Data_Base"));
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
    RelatorioNFSe->DataSet = Q_DanfeConferenciaNFSe;
    RelatorioNFSe->DeviceType = QStringLiteral("Screen");
    RelatorioNFSe->PrintIfEmpty = false;
    RelatorioNFSe->Page.TopMargin = RelatorioNFSe->Page.BottomMargin = RelatorioNFSe->Page.LeftMargin = RelatorioNFSe->Page.RightMargin =
        6.35;
    RelatorioNFSe->BeforePrint = [this](TQuickRep*, bool&) { RelatorioNFSeBeforePrint(nullptr); };
    const int w = RelatorioNFSe->PrintableRect().width();

    auto* grupo = RelatorioNFSe->CreateGroup();
    grupo->Name = QStringLiteral("ppGroupHeaderBand9");
    grupo->Expression = QStringLiteral("ID_NOTA_FISCAL");
    grupo->Height = 250;
    grupo->BeforePrint = [this](TQRBand*, bool&) { ppGroupHeaderBand9BeforePrint(nullptr); };
    caixa(grupo, 0, 0, w, 80);
    ppImage5 = grupo->Add<TQRImage>();
    ppImage5->Name = QStringLiteral("ppImage5");
    ppImage5->Left = 4;
    ppImage5->Top = 4;
    ppImage5->Width = 110;
    ppImage5->Height = 72;
    ppImage5->Stretch = true;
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
    campoCaixa(grupo, Q_DanfeConferenciaNFSe, QStringLiteral("Inscrição Municipal"), "TOMADOR_IM", 600, 98, w - 600);
    campoCaixa(grupo, Q_DanfeConferenciaNFSe, QStringLiteral("Endereço"), "TOMADOR_ENDERECO", 0, 128, 440);
    campoCaixa(grupo, Q_DanfeConferenciaNFSe, QStringLiteral("Município"), "TOMADOR_CIDADE", 440, 128, w - 440);
    campoCaixa(grupo, Q_DanfeConferenciaNFSe, QStringLiteral("Natureza da Operação"), "NATUREZA_OPERACAO", 0, 158, 440);
    campoCaixa(grupo, Q_DanfeConferenciaNFSe, QStringLiteral("Atividade"), "CODIGO_ATIVIDADE_SERVICO", 440, 158, w - 440);
    auto* marca = rotulo(grupo, QStringLiteral("Documento para Conferência"), 0, 194, w, 26, true);
    marca->Name = QStringLiteral("ppLabelConferenciaNFSe");
    marca->Alignment = taCenter;
    marca->FontColor = QColor(190, 190, 190);
    marca->Height = 56;

    // The duplicates under the group header.
    auto* fatura = RelatorioNFSe->CreateSubDetail();
    fatura->Name = QStringLiteral("ppSubReportFaturaNFSe");
    fatura->DataSet = Q_DanfeConferenciaFatura;
    fatura->Master = grupo;
    fatura->Height = 14;
    auto* faturaTopo = RelatorioNFSe->CreateBand(rbGroupHeader);
    faturaTopo->Name = QStringLiteral("ppFaturaTituloNFSe");
    faturaTopo->Height = 28;
    rotulo(faturaTopo, QStringLiteral("Fatura"), 0, 2, 100, 7, true);
    rotulo(faturaTopo, QStringLiteral("Duplicata"), 0, 15, 100, 6, true);
    rotulo(faturaTopo, QStringLiteral("Vencimento"), 110, 15, 100, 6, true);
    rotulo(faturaTopo, QStringLiteral("Valor"), 220, 15, 80, 6, true)->Alignment = taRightJustify;
    fatura->HeaderBand = faturaTopo;
    dado(fatura, Q_DanfeConferenciaFatura, "NDUP", 0, 0, 100, 7);
    dado(fatura, Q_DanfeConferenciaFatura, "DATA_VENCIMENTO", 110, 0, 100, 7);
    dado(fatura, Q_DanfeConferenciaFatura, "VDUP", 220, 0, 80, 7, taRightJustify, kMoeda);

    // The services, one detail band per NFS-e.
    auto* detalhe = RelatorioNFSe->CreateBand(rbDetail);
    detalhe->Name = QStringLiteral("ppDetailBand19");
    detalhe->Height = 4;
    detalhe->BeforePrint = [this](TQRBand*, bool&) { ppDetailBand19BeforePrint(nullptr); };
    auto* itens = RelatorioNFSe->CreateSubDetail();
    itens->Name = QStringLiteral("ppSubReportItensNFSe");
    itens->DataSet = Q_DanfeConferenciaItem;
    itens->Master = detalhe;
    itens->Height = 14;
    auto* itensTopo = RelatorioNFSe->CreateBand(rbGroupHeader);
    itensTopo->Name = QStringLiteral("ppItensTituloNFSe");
    itensTopo->Height = 28;
    rotulo(itensTopo, QStringLiteral("Discriminação dos Serviços"), 0, 2, 200, 7, true);
    const Coluna colunasItens[] = {
        {"Código", "CODIGO_PRODUTO", 0, 60, taLeftJustify, ""},
        {"Descrição", "DESCRICAO", 62, 330, taLeftJustify, ""},
        {"Un.", "UNIDADE", 394, 30, taLeftJustify, ""},
        {"Quant.", "QUANTIDADE", 426, 80, taRightJustify, "#,##0.0000"},
        {"Valor Unit.", "VALOR_UNITARIO", 508, 80, taRightJustify, "#,##0.0000"},
        {"Valor Total", "VALOR_TOTAL", 590, 90, taRightJustify, kMoeda},
    };
    colunas(itensTopo, 15, 6, itens, Q_DanfeConferenciaItem, 0, 7, colunasItens);
    itens->HeaderBand = itensTopo;

    auto* rodape = RelatorioNFSe->CreateBand(rbGroupFooter);
    rodape->Name = QStringLiteral("ppGroupFooterBand9");
    rodape->Height = 90;
    grupo->FooterBand = rodape;
    const int c = w / 4;
    campoCaixa(rodape, Q_DanfeConferenciaNFSe, QStringLiteral("Valor dos Serviços"), "VALOR_PRODUTOS", 0, 6, c, taRightJustify, kMoeda);
    campoCaixa(rodape, Q_DanfeConferenciaNFSe, QStringLiteral("PIS"), "VALOR_PIS", c, 6, c, taRightJustify, kMoeda);
    campoCaixa(rodape, Q_DanfeConferenciaNFSe, QStringLiteral("COFINS"), "VALOR_COFINS", 2 * c, 6, c, taRightJustify, kMoeda);
    campoCaixa(rodape, Q_DanfeConferenciaNFSe, QStringLiteral("Valor Total da Nota"), "VALOR_TOTAL", 3 * c, 6, w - 3 * c, taRightJustify,
               kMoeda);
    rotulo(rodape, QStringLiteral("Observações"), 0, 42, 200, 7, true);
    auto* obs = dado(rodape, Q_DanfeConferenciaNFSe, "DISCRIMINACAO", 0, 56, w, 7);
    obs->WordWrap = true;
    obs->Height = 30;
}

void TF_eDoc::RelatorioNFSeBeforePrint(QObject*) { carregaLogoRelatorio(ppImage5); }

void TF_eDoc::ppGroupHeaderBand9BeforePrint(QObject*)
{
    Q_DanfeConferenciaFatura->Close();
    Q_DanfeConferenciaFatura->ParamByName(QStringLiteral("id_nota_fiscal"))
        ->SetAsFloat(Q_DanfeConferenciaNFSe->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat());
    Q_DanfeConferenciaFatura->Open();
}

void TF_eDoc::ppDetailBand19BeforePrint(QObject*)
{
    Q_DanfeConferenciaItem->Close();
    Q_DanfeConferenciaItem->ParamByName(QStringLiteral("id_nota_fiscal"))
        ->SetAsFloat(Q_DanfeConferenciaNFSe->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat());
    Q_DanfeConferenciaItem->Open();
}

} // namespace korvel::edoc
