// The conference copy of the company's NF-e rows that the call named: one group per NF-e with
// the recipient, the tax calculation, the transport, the bill and the items, and the additional
// information at its foot.
#include "edoc/nfe_text/U_NFe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/print/U_Preview.h"
#include "platform/data/query.h"
#include "edoc/relatorio_bandas.h"
#include "platform/report/report.h"

namespace korvel::edoc {

using namespace korvel::report;

using namespace bandas;

namespace {

// The page header: the issuer and the document's number; gives the logo's image.
TQRImage* cabecalhoNota(TQuickRep* r, TDataSet* nota, int w)
{
    TQRBand* cabecalho = r->CreateBand(rbPageHeader);
    cabecalho->Name = QStringLiteral("ppHeaderBand1");
    cabecalho->Height = 84;
    caixa(cabecalho, 0, 0, w, 80);
    TQRImage* logo = logotipo(cabecalho, QStringLiteral("ppImage2"), 4, 4, 120, 72);
    dado(cabecalho, nota, "NOME_FANTASIA_EMIT", 130, 6, 380, 11)->Font = fonte(11, true);
    dado(cabecalho, nota, "ENDERECO_EMITENTE2", 130, 30, 380, 7);
    dado(cabecalho, nota, "ENDERECO_EMITENTE1", 130, 44, 380, 7);
    dado(cabecalho, nota, "FONE_EMITENTE", 130, 58, 380, 7);
    rotulo(cabecalho, QStringLiteral("Saída: 1"), 520, 10, 70, 7);
    rotulo(cabecalho, QStringLiteral("Entrada: 2"), 520, 24, 70, 7);
    caixa(cabecalho, 594, 12, 22, 22);
    dado(cabecalho, nota, "TIPO_NOTA", 598, 15, 16, 10, taCenter);
    rotulo(cabecalho, QStringLiteral("No."), 630, 10, 30, 8, true);
    dado(cabecalho, nota, "NUMERO_DOCUMENTO", 660, 10, 80, 9);
    rotulo(cabecalho, QStringLiteral("Série:"), 630, 30, 30, 8, true);
    dado(cabecalho, nota, "SERIE", 660, 30, 40, 9);
    rotulo(cabecalho, QStringLiteral("CNPJ"), 520, 48, 40, 6);
    dado(cabecalho, nota, "CNPJ_EMITENTE", 520, 58, 220, 8);

    return logo;
}

// The group header of one NF-e: recipient, payment, tax calculation and transport.
void quadrosNota(TQRBand* g, TDataSet* nota, int w)
{
    rotulo(g, QStringLiteral("Destinatário/Remetente"), 0, 2, 200, 7, true);
    campoCaixa(g, nota, QStringLiteral("Nome / Razão Social"), "NOME_DEST", 0, 14, 440);
    campoCaixa(g, nota, QStringLiteral("CNPJ / CPF"), "CNPJ_DESTINATARIO", 440, 14, 160);
    campoCaixa(g, nota, QStringLiteral("Data da Emissão"), "EMISSAO", 600, 14, w - 600);
    campoCaixa(g, nota, QStringLiteral("Endereço"), "ENDERECO_DESTINATARIO", 0, 44, 340);
    campoCaixa(g, nota, QStringLiteral("Bairro / Distrito"), "BAIRRO_DEST", 340, 44, 170);
    campoCaixa(g, nota, QStringLiteral("CEP"), "CEP_DEST", 510, 44, 90);
    campoCaixa(g, nota, QStringLiteral("Data da Saída/Entrada"), "SAIDA", 600, 44, w - 600);
    campoCaixa(g, nota, QStringLiteral("Município"), "MUNICIPIO_DEST", 0, 74, 260);
    campoCaixa(g, nota, QStringLiteral("Fone / Fax"), "FONE_DEST", 260, 74, 130);
    campoCaixa(g, nota, QStringLiteral("UF"), "UF_DEST", 390, 74, 40);
    campoCaixa(g, nota, QStringLiteral("Inscrição Estadual"), "IE_DEST", 430, 74, 170);
    campoCaixa(g, nota, QStringLiteral("Hora da Saída"), "HORA_SAIDA", 600, 74, w - 600);
    dado(g, nota, "DESCRICAO_FATURAMENTO", 0, 108, 300, 7);
    rotulo(g, QStringLiteral("Cálculo do Imposto"), 0, 122, 200, 7, true);
    const int c = w / 5;
    campoCaixa(g, nota, QStringLiteral("Base de Cálculo do ICMS"), "BASE_ICMS", 0, 134, c, taRightJustify, kMoeda);
    campoCaixa(g, nota, QStringLiteral("Valor do ICMS"), "VALOR_ICMS", c, 134, c, taRightJustify, kMoeda);
    campoCaixa(g, nota, QStringLiteral("Base de Cálculo ICMS Subst."), "BASE_ICMS_ST", 2 * c, 134, c, taRightJustify, kMoeda);
    campoCaixa(g, nota, QStringLiteral("Valor do ICMS Subst."), "VALOR_ICMS_ST", 3 * c, 134, c, taRightJustify, kMoeda);
    campoCaixa(g, nota, QStringLiteral("Valor Total dos Produtos"), "VALOR_PRODUTOS", 4 * c, 134, w - 4 * c, taRightJustify, kMoeda);
    const int d = w / 6;
    campoCaixa(g, nota, QStringLiteral("Valor do Frete"), "VALOR_FRETE", 0, 164, d, taRightJustify, kMoeda);
    campoCaixa(g, nota, QStringLiteral("Valor do Seguro"), "VALOR_SEGURO", d, 164, d, taRightJustify, kMoeda);
    campoCaixa(g, nota, QStringLiteral("Desconto"), "VALOR_DESCONTO", 2 * d, 164, d, taRightJustify, kMoeda);
    campoCaixa(g, nota, QStringLiteral("Outras Despesas"), "VALOR_OUTROS", 3 * d, 164, d, taRightJustify, kMoeda);
    campoCaixa(g, nota, QStringLiteral("Valor do IPI"), "VALOR_IPI", 4 * d, 164, d, taRightJustify, kMoeda);
    campoCaixa(g, nota, QStringLiteral("Valor Total da Nota"), "VALOR_NOTA", 5 * d, 164, w - 5 * d, taRightJustify, kMoeda);
    rotulo(g, QStringLiteral("Transportador / Volumes Transportados"), 0, 198, 300, 7, true);
    campoCaixa(g, nota, QStringLiteral("Nome / Razão Social"), "NOME_TRANSP", 0, 210, 290);
    caixa(g, 290, 210, 100, 30);
    rotulo(g, QStringLiteral("Frete por Conta"), 293, 211, 94);
    rotulo(g, QStringLiteral("1-Emitente"), 293, 221, 60);
    rotulo(g, QStringLiteral("2-Destinatario"), 293, 230, 60);
    dado(g, nota, "MODALIDADE_FRETES", 360, 222, 20, 9, taCenter);
    campoCaixa(g, nota, QStringLiteral("Placa do Veículo"), "PLACA", 390, 210, 90);
    campoCaixa(g, nota, QStringLiteral("UF"), "UF_PLACA", 480, 210, 40);
    campoCaixa(g, nota, QStringLiteral("CNPJ / CPF"), "CNPJ_TRANSPORTADOR", 520, 210, w - 520);
    campoCaixa(g, nota, QStringLiteral("Endereço"), "ENDERECO_TRANSP", 0, 240, 290);
    campoCaixa(g, nota, QStringLiteral("Município"), "MUNICIPIO_TRANSP", 290, 240, 190);
    campoCaixa(g, nota, QStringLiteral("UF"), "UF_TRANSP", 480, 240, 40);
    campoCaixa(g, nota, QStringLiteral("Inscrição Estadual"), "IE_TRANSP", 520, 240, w - 520);
    const int v = w / 6;
    campoCaixa(g, nota, QStringLiteral("Quantidade"), "QUANTIDADE_VOLUMES", 0, 270, v);
    campoCaixa(g, nota, QStringLiteral("Espécie"), "ESPECIE_VOLUMES", v, 270, v);
    campoCaixa(g, nota, QStringLiteral("Marca"), "MARCA_VOLUMES", 2 * v, 270, v);
    campoCaixa(g, nota, QStringLiteral("Numeração"), "NUMERACAO_VOLUMES", 3 * v, 270, v);
    campoCaixa(g, nota, QStringLiteral("Peso Bruto"), "PESO_BRUTO", 4 * v, 270, v);
    campoCaixa(g, nota, QStringLiteral("Peso Líquido"), "PESO_LIQUIDO", 5 * v, 270, w - 5 * v);

}

} // namespace

void TF_NFe::criaRelatorio()
{
    Relatorio = std::make_unique<TppReport>(this);
    Relatorio->setObjectName(QStringLiteral("Relatorio"));
    Relatorio->ReportTitle = QStringLiteral("NF-e - Conferência");
    paginaConferencia(Relatorio.get(), Q_Relatorio);
    Relatorio->BeforePrint = [this](TQuickRep*, bool&) { RelatorioBeforePrint(nullptr); };
    const int w = Relatorio->PrintableRect().width();
    ppImage2 = cabecalhoNota(Relatorio.get(), Q_Relatorio, w);

    // One group per NF-e: recipient, payment, tax calculation, transport, substitute's
    // registration; the bill follows as its sub-report.
    ppGroupHeaderBand2 = grupoDocumento(Relatorio.get(), QStringLiteral("ppGroupHeaderBand2"), QStringLiteral("ID_NOTA"), 300,
                                        [this] { ppGroupHeaderBand2BeforePrint(nullptr); });
    quadrosNota(ppGroupHeaderBand2, Q_Relatorio, w);

    // The bill, under the group header.
    auto* fatura = subRelatorio(Relatorio.get(), QStringLiteral("ppSubReportFatura"), Q_RelatorioFatura, ppGroupHeaderBand2, 16);
    fatura->PrintIfEmpty = true;
    auto* faturaTopo = faixaTitulo(Relatorio.get(), QStringLiteral("ppFaturaTitulo"), 30, QStringLiteral("Fatura"), 2, 100);
    rotulo(faturaTopo, QStringLiteral("Parcela"), 0, 16, 100, 6, true);
    rotulo(faturaTopo, QStringLiteral("Data Vencimento"), 110, 16, 100, 6, true);
    rotulo(faturaTopo, QStringLiteral("Valor"), 220, 16, 100, 6, true);
    fatura->HeaderBand = faturaTopo;
    dado(fatura, Q_RelatorioFatura, "NDUP", 0, 0, 100, 7);
    dado(fatura, Q_RelatorioFatura, "DVENC", 110, 0, 100, 7);
    dado(fatura, Q_RelatorioFatura, "VDUP", 220, 0, 80, 7, taRightJustify, kMoeda);
    auto* faturaPe = Relatorio->CreateBand(rbGroupFooter);
    faturaPe->Name = QStringLiteral("ppFaturaRodape");
    faturaPe->Height = 34;
    campoCaixa(faturaPe, Q_Relatorio, QStringLiteral("INSCRIÇÃO ESTADUAL DO SUBST. TRIBUTÁRIO"), "IE_SUBST_TRIBUTARIO", 0, 2, 260);
    fatura->FooterBand = faturaPe;

    // Detail: the item sub-report of the NF-e.
    ppDetailBand2 = faixaDetalhe(Relatorio.get(), QStringLiteral("ppDetailBand2"), [this] { ppDetailBand2BeforePrint(nullptr); });
    const Coluna colunasItens[] = {
        {"Código", "CODIGO_PRODUTO", 0, 44, taLeftJustify, ""},
        {"Descrição", "DESCRICAO", 46, 150, taLeftJustify, ""},
        {"NCM/SH", "NCM", 198, 44, taLeftJustify, ""},
        {"CST", "CST", 244, 22, taLeftJustify, ""},
        {"CFOP", "CFOP", 268, 26, taLeftJustify, ""},
        {"Un.", "UNIDADE", 296, 20, taLeftJustify, ""},
        {"Quant.", "QUANTIDADE", 318, 52, taRightJustify, "#,##0.0000"},
        {"Valor Unit.", "VALOR_UNITARIO_NUM", 372, 52, taRightJustify, "#,##0.0000"},
        {"Valor Total", "VALOR_TOTAL", 426, 56, taRightJustify, kMoeda},
        {"B. Cálc. ICMS", "BASE_ICMS", 484, 56, taRightJustify, kMoeda},
        {"Valor ICMS", "VALOR_ICMS", 542, 48, taRightJustify, kMoeda},
        {"Valor IPI", "VALOR_IPI", 592, 46, taRightJustify, kMoeda},
        {"Alíq. ICMS", "ALIQUOTA_ICMS", 640, 50, taRightJustify, kMoeda},
        {"Alíq. IPI", "ALIQUOTA_IPI", 692, 50, taRightJustify, kMoeda},
    };
    itensDocumento(Relatorio.get(), Q_RelatorioItens, ppDetailBand2, colunasItens);

    // Group footer: the additional information.
    auto* rodape = rodapeDadosAdicionais(Relatorio.get(), ppGroupHeaderBand2, 110);
    caixa(rodape, 0, 16, 500, 90);
    rotulo(rodape, QStringLiteral("Informações Complementares"), 3, 17, 300);
    auto* complementar = dado(rodape, Q_Relatorio, "INF_COMPLEMENTAR", 3, 30, 494, 6);
    complementar->WordWrap = true;
    complementar->Height = 74;
    caixa(rodape, 500, 16, w - 500, 90);
    rotulo(rodape, QStringLiteral("RESERVADO AO FISCO"), 503, 17, w - 506);
    auto* fisco = dado(rodape, Q_Relatorio, "INF_FISCO", 503, 30, w - 506, 6);
    fisco->WordWrap = true;
    fisco->Height = 74;}

void TF_NFe::RelatorioBeforePrint(QObject*)
{
    Q_Relatorio->Close();
    Q_Relatorio->Open();
}

void TF_NFe::ppGroupHeaderBand2BeforePrint(QObject*)
{
    Q_RelatorioFatura->Close();
    Q_RelatorioFatura->ParamByName(QStringLiteral("nota"))->SetAsInteger(Q_Relatorio->FieldByName(QStringLiteral("ID_NOTA"))->AsInteger());
    Q_RelatorioFatura->Open();
}

void TF_NFe::ppDetailBand2BeforePrint(QObject*)
{
    Q_RelatorioItens->Close();
    Q_RelatorioItens->ParamByName(QStringLiteral("nota"))->SetAsInteger(Q_Relatorio->FieldByName(QStringLiteral("ID_NOTA"))->AsInteger());
    Q_RelatorioItens->Open();
}

void TF_NFe::mostraRelatorio()
{
    if (ppImage2->Enabled && ppImage2->Tag == 0) {
        ppImage2->Tag = 1;
        // A logo that cannot be read leaves the image empty.
        try {
            if (auto logo = U_Rotinas_BD::CarregaLogotipoEmpresa())
                ppImage2->Picture = *logo;
        } catch (const std::exception&) {
        }
    }
    Relatorio->DeviceType = QStringLiteral("Screen");
    auto* preview = CreateForm<framework::TF_Preview>(this);
    struct Solta {
        framework::TF_Preview* p;
        ~Solta() { p->Free(); }
    } solta{preview};
    preview->Execute(Relatorio.get());
}

} // namespace korvel::edoc
