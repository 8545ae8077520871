/*
 * Builds and previews a report of the boleto settings that differ from the homologated ones. The
 * constructor sets up the query and then lays out the bands bound to it, so the layout exists once
 * per form and a print run only changes parameters, captions and the logo.
 * Pr_ImprimeDivergenciaHomologacao opens the query for one account and collection kind, shows the
 * preview, and releases both when it leaves. The header repeats account data taken from the
 * current row, while the detail band prints one changed field per row.
 */
#include "edoc/boletos/U_Rel_DivergenciaHomologacao.h"
#include "edoc/relatorio_bandas.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/print/U_Preview.h"
#include "platform/data/query.h"
#include "platform/report/report.h"

namespace korvel::edoc::boletos {

using namespace korvel::report;

namespace {

// Adds a text bound to a column, which also becomes its name. The height chooses the mode: the
// default 19 is a single line, while the 30 used in the detail band turns on word wrap for long
// values. AutoSize stays off so the given width and height hold.
TQRDBText* Dado(TQRBand* banda, TDataSet* ds, const char* coluna, int x, int y, int largura, int altura = 19)
{
    auto* t = banda->Add<TQRDBText>();
    t->Name = QString::fromLatin1(coluna);
    t->DataSet = ds;
    t->DataField = QString::fromLatin1(coluna);
    t->Left = x;
    t->Top = y;
    t->Width = largura;
    t->Height = altura;
    t->AutoSize = false;
    t->WordWrap = altura > 19;
    t->Font = bandas::fonte(8);
    return t;
}

} // namespace

TF_Rel_DivergenciaHomologacao::TF_Rel_DivergenciaHomologacao(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_Rel_DivergenciaHomologacao"));
    SetCaption(QStringLiteral("Divergências Homologação Boleto"));
    Q_DivergenciaHomologacaoBoleto = new TQuery(this);
    Q_DivergenciaHomologacaoBoleto->setObjectName(QStringLiteral("Q_DivergenciaHomologacaoBoleto"));
    Q_DivergenciaHomologacaoBoleto->SetDatabaseName(QStringLiteral("Data_Base"));
    // The joins are inner ones, so a divergence prints just when its account, title, company,
    // collection kind, agency and bank are found. The company comes from the title, not from the
    // account. Codes are joined to names here, as in '(03)' before the name of company 3, so that
    // each report field binds to one ready column.
    Q_DivergenciaHomologacaoBoleto->SQL().SetText(QStringLiteral(
        "SELECT D.ID_ESPECIE_COBRANCA || ' - ' || EC.DESCRICAO ESPECIE_COBRANCA_DESCRICAO, "
        "       '(' || LPAD(TO_CHAR(EMP.CODIGO_EMPRESA), 2, '0') || ')' || EMP.RAZAO_SOCIAL RAZAO_SOCIAL, "
        "       B.CODIGO_BANCO || ' - ' || B.NOME BANCO_DESCRICAO, AG.CODIGO_AGENCIA || ' - ' || AG.NOME AGENCIA_DESCRICAO, "
        "       CC.NUMERO_CONTA || '-' || CC.DIGITO || ' - ' || CC.NOME CONTA_DESCRICAO, "
        "       D.CAMPO_ALTERADO, D.VALOR_ANTIGO, D.VALOR_NOVO "
        "  FROM KORVEL_FIN.DIVERGENCIA_HOMOLOGACAO_BOLETO D "
        "  JOIN KORVEL_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = D.SEQUENCIAL_CONTA_CORRENTE "
        "  JOIN KORVEL_FIN.TITULO_RECEBER T ON T.SEQUENCIAL_TITULO_RECEBER = D.SEQUENCIAL_TITULO_RECEBER "
        "  JOIN KORVEL_FIS.EMPRESA EMP ON EMP.CODIGO_EMPRESA = T.CODIGO_EMPRESA "
        "  JOIN KORVEL_FIN.ESPECIE_COBRANCA EC ON EC.ID_ESPECIE_COBRANCA = D.ID_ESPECIE_COBRANCA "
        "  JOIN KORVEL_FIN.AGENCIA AG ON AG.SEQUENCIAL_AGENCIA = CC.SEQUENCIAL_AGENCIA "
        "  JOIN KORVEL_FIN.BANCO B ON B.CODIGO_BANCO = AG.CODIGO_BANCO "
        " WHERE D.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE AND D.ID_ESPECIE_COBRANCA = :ID_ESPECIE_COBRANCA "
        " ORDER BY D.CAMPO_ALTERADO"));
    // Comes after the query is created, because the report and its fields take the query pointer
    // as their dataset.
    criaRelatorio();
}

// Defined here and not in the header, where TppReport is just declared: unique_ptr needs the
// complete type to delete the report.
TF_Rel_DivergenciaHomologacao::~TF_Rel_DivergenciaHomologacao() = default;

void TF_Rel_DivergenciaHomologacao::criaRelatorio()
{
    ppRpDivergenciaHomologacao = std::make_unique<TppReport>(this);
    TppReport& r = *ppRpDivergenciaHomologacao;
    r.setObjectName(QStringLiteral("ppRpDivergenciaHomologacao"));
    r.DataSet = Q_DivergenciaHomologacaoBoleto;
    r.Page.PaperWidth = 215.9;   // letter
    r.Page.PaperHeight = 279.4;
    r.Page.TopMargin = r.Page.BottomMargin = r.Page.LeftMargin = r.Page.RightMargin = 6.35;
    const int w = r.PrintableRect().width();
    // The first column has a fixed width and the two value columns share the rest equally. With a
    // printable width of 770, c2 is (770 - 230) / 2 = 270, so the columns start at 0, 230 and 500.
    const int c1 = 230, c2 = (w - c1) / 2;
    TDataSet* ds = Q_DivergenciaHomologacaoBoleto;

    TQRBand* cabecalho = r.CreateBand(rbPageHeader);
    cabecalho->Name = QStringLiteral("ppHeaderBand1");
    cabecalho->Height = 150;
    ppImgLogo = cabecalho->Add<TQRImage>();
    ppImgLogo->Name = QStringLiteral("ppImgLogo");
    ppImgLogo->Left = 0;
    ppImgLogo->Top = 0;
    ppImgLogo->Width = 110;
    ppImgLogo->Height = 60;
    ppImgLogo->Stretch = true;
    ppLblTitulo = bandas::rotulo(cabecalho, QString(), 120, 8, w - 240, 13, true);
    ppLblTitulo->Name = QStringLiteral("ppLblTitulo");
    ppLblTitulo->Alignment = taCenter;
    const struct {
        const char* rotulo;
        const char* coluna;
    } linhas[] = {{"Empresa:", "RAZAO_SOCIAL"}, {"Banco:", "BANCO_DESCRICAO"}, {"Agência:", "AGENCIA_DESCRICAO"},
                  {"Conta Corrente:", "CONTA_DESCRICAO"}, {"Espécie Cobrança:", "ESPECIE_COBRANCA_DESCRICAO"}};
    // Five rows, 16 apart, start at 46, 62, 78, 94 and 110. The last field is 19 high and ends at
    // 129, just above the rule at 130, so another row would need the rule, the column titles and
    // the band height moved down.
    int y = 46;
    for (const auto& l : linhas) {
        bandas::rotulo(cabecalho, QString::fromUtf8(l.rotulo), 120, y, 110, 8, true);
        Dado(cabecalho, ds, l.coluna, 232, y, w - 232);
        y += 16;
    }
    bandas::linhaHorizontal(cabecalho, 0, 130, w);
    // The column titles sit in the page header, between the rules at 130 and 149, so they repeat
    // on each page.
    bandas::rotulo(cabecalho, QStringLiteral("Campo Alterado"), 0, 133, c1, 8, true);
    bandas::rotulo(cabecalho, QStringLiteral("Valor Antigo"), c1, 133, c2, 8, true);
    bandas::rotulo(cabecalho, QStringLiteral("Valor Novo"), c1 + c2, 133, c2, 8, true);
    bandas::linhaHorizontal(cabecalho, 0, 149, w);

    TQRBand* detalhe = r.CreateBand(rbDetail);
    detalhe->Name = QStringLiteral("ppDetailBand1");
    detalhe->Height = 34;
    Dado(detalhe, ds, "CAMPO_ALTERADO", 0, 2, c1 - 6, 30);
    Dado(detalhe, ds, "VALOR_ANTIGO", c1, 2, c2 - 6, 30);
    Dado(detalhe, ds, "VALOR_NOVO", c1 + c2, 2, c2 - 6, 30);

    TQRBand* rodape = r.CreateBand(rbPageFooter);
    rodape->Name = QStringLiteral("ppFooterBand1");
    rodape->Height = 24;
    bandas::linhaHorizontal(rodape, 0, 2, w);
    bandas::rotulo(rodape, QStringLiteral("Tolvex Software"), 0, 5, 120, 7);
    bandas::rotulo(rodape, QStringLiteral("Usuário:"), 140, 5, 50, 7, true);
    ppLblUsuario = bandas::rotulo(rodape, QString(), 190, 5, 140, 7);
    ppLblUsuario->Name = QStringLiteral("ppLblUsuario");
    bandas::rotulo(rodape, QStringLiteral("Emissão:"), 340, 5, 55, 7, true);
    auto* emissao = rodape->Add<TQRLabel>();
    emissao->Name = QStringLiteral("ppLblEmissao");
    emissao->Left = 395;
    emissao->Top = 5;
    emissao->Width = 120;
    emissao->Height = 17;
    emissao->AutoSize = false;
    emissao->Font = bandas::fonte(7);
    // The emission time is known once printing starts, so the caption is filled as the header is
    // about to print, ahead of the footer that shows it. The captured label belongs to the same
    // report, so it lives as long as this handler can run.
    cabecalho->BeforePrint = [this, emissao](TQRBand*, bool&) {
        emissao->Caption = FormatDateTime(QStringLiteral("dd/mm/yyyy h:nn"), ppRpDivergenciaHomologacao->PrintDateTime());
    };
    auto* pagina = rodape->Add<TQRSysData>();
    pagina->Name = QStringLiteral("ppSysPagina");
    pagina->Data = qrsPageNumber;
    pagina->Text = QStringLiteral("Página ");
    pagina->Left = w - 90;
    pagina->Top = 5;
    pagina->Width = 90;
    pagina->Height = 17;
    pagina->AutoSize = false;
    pagina->Alignment = taRightJustify;
    pagina->Font = bandas::fonte(7);
}

void TF_Rel_DivergenciaHomologacao::Pr_ImprimeDivergenciaHomologacao(const Variant& conta, const Variant& especie)
{
    // Guards are destroyed in reverse order: the preview form declared further down is freed
    // first, and then this one closes the query, so the data stays open while the form exists.
    struct Fecha {
        TQuery* q;
        ~Fecha() { q->Close(); }
    } fecha{Q_DivergenciaHomologacaoBoleto};
    Q_DivergenciaHomologacaoBoleto->Close();
    Q_DivergenciaHomologacaoBoleto->ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))->SetValue(conta);
    Q_DivergenciaHomologacaoBoleto->ParamByName(QStringLiteral("ID_ESPECIE_COBRANCA"))->SetValue(especie);
    Q_DivergenciaHomologacaoBoleto->Open();
    QString usuario;
    U_Rotinas_BD::RetornaUsuario(usuario);
    ppLblUsuario->Caption = usuario;
    ppLblTitulo->Caption = QStringLiteral("Divergências Homologação Boleto");
    // Tag marks that the logo was already tried. It is set before the load, so a missing or
    // unreadable logo is not tried again on later prints from the same form.
    if (ppImgLogo->Tag == 0) {
        ppImgLogo->Tag = 1;
        // A logo that cannot be read leaves the image empty.
        try {
            if (auto logo = U_Rotinas_BD::CarregaLogotipoEmpresa())
                ppImgLogo->Picture = *logo;
        } catch (const std::exception&) {
        }
    }
    ppRpDivergenciaHomologacao->DeviceType = QStringLiteral("Screen");
    auto* preview = CreateForm<framework::TF_Preview>(this);
    struct Solta {
        framework::TF_Preview* p;
        ~Solta() { p->Free(); }
    } solta{preview};
    preview->Execute(ppRpDivergenciaHomologacao.get());
}

} // namespace korvel::edoc::boletos
