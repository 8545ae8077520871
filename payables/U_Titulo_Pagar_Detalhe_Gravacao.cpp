// The payable detail form's saving, closing and printing: the checks of the save button, the new
// title, the save that keeps the form in edit for the child rows, the title number's clean-up, the
// minimum term from issue to due date, the reload of the stored row, what the close undoes, and
// the payment history with its summary on the screen and on paper.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/bases/protocolo_edicao.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/print/U_Preview.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/grids.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

#include <cmath>
#include <memory>

namespace korvel::payables {

using namespace korvel::ui;
using namespace comum;

namespace {

// Summary rows of the printed history, in millimetres below the top of the band.
constexpr double kLinhasResumo[5] = {9.26, 13.494, 17.727, 21.96, 26.194};
// Two sections, one for positive amounts and one for negative ones, so -1234.5 prints with its
// minus sign, grouped thousands and two decimals.
const QString kMascaraRelatorio = QStringLiteral("#,0.00;-#,0.00");

// Rounds to the nearest pixel instead of cutting off. The label and the value of a summary line
// both go through here with the same millimetre figure, so they land on the same pixel row.
int mmParaPx(double mm) { return int(std::lround(mm * report::PxPerMm)); }

// Places a fixed text on a band, in pixels from the band's corner. The height is left alone, so a
// caller with a larger font sets it afterwards, as the report title does.
report::TQRLabel* rotuloRelatorio(report::TQRBand* banda, const QString& texto, int x, int y, int w, int pontos = 8)
{
    auto* l = banda->Add<report::TQRLabel>();
    l->SetCaption(texto);
    l->Left = x;
    l->Top = y;
    l->Width = w;
    l->Font.setPointSize(pontos);
    return l;
}

// Places a text bound to a field of the given dataset. With valor set it also gets the money mask
// and right alignment. The pointer is returned so that a caller can change the result, as the
// header's amount does to go back to the left.
report::TQRDBText* textoRelatorio(report::TQRBand* banda, TDataSet* dados, const char* campo, int x, int y, int w, int pontos,
                                  bool valor = false)
{
    auto* t = banda->Add<report::TQRDBText>();
    t->DataSet = dados;
    t->DataField = QString::fromLatin1(campo);
    t->Left = x;
    t->Top = y;
    t->Width = w;
    t->Font.setPointSize(pontos);
    if (valor) {
        t->Mask = kMascaraRelatorio;
        t->Alignment = report::taRightJustify;
    }
    return t;
}

} // namespace

// Connects the events of saving, closing and printing, then builds the history queries, grid and
// on-screen summary. The queries are only prepared here. Q_Resumo gets its parameters and is
// opened in ReabreResumo, and the printed report is not built until the first print.
void TF_Titulo_Pagar_Detalhe::criaGravacao()
{
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    DBEdit1->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
    OnClose = [this](QObject* s, TCloseAction& a) { FormClose(s, a); };
    b_imprimir->OnClick = [this](QObject* s) { b_imprimirClick(s); };
    auto* imprime = PopupMenu1->Add(QStringLiteral("Imprime1"), QStringLiteral("Imprime"), TextToShortCut(QStringLiteral("Ctrl+P")));
    // The shortcut goes through the button's enabled state, so Ctrl+P does nothing while the
    // button is disabled.
    imprime->OnClick = [this](QObject*) {
        if (b_imprimir->Enabled())
            b_imprimirClick(b_imprimir);
    };

    // The payments of the title with their bank movement, and what is still open of it.
    Q_Baixa->SQL().Clear();
    Q_Baixa->SQL().SetText(SqlHistoricoPagamento());
    // The formats are set after opening because the handler works on the fields of the opened
    // result, and they are set again when the query is reopened. FieldByName expects these columns
    // to exist, so renaming one in SqlHistoricoPagamento means changing this list too.
    Q_Baixa->AfterOpen = [](TDataSet* d) {
        for (const char* n : {"Acrescimos", "Descontos", "Valor_Liquido", "Valor_Bruto", "Desconto_Diario", "Valor_Aberto", "VALOR_COTACAO"})
            d->FieldByName(QString::fromLatin1(n))->SetDisplayFormat(QStringLiteral("##,###,##0.00"));
        // Copies the format the loop has just given to Valor_Aberto, so this line has to stay
        // after the loop.
        d->FieldByName(QStringLiteral("Valor_Liquidado"))->SetDisplayFormat(d->FieldByName(QStringLiteral("Valor_Aberto"))->DisplayFormat());
    };
    auto* dsBaixa = new TDataSource(this);
    dsBaixa->setObjectName(QStringLiteral("DS_Baixa"));
    dsBaixa->SetDataSet(Q_Baixa);

    // What was settled in the national and in the foreign currencies.
    Q_Resumo = new TQuery(this);
    // Owned by the form through its constructor argument. The field names in the handler below
    // must match the column aliases of SqlResumoLiquidado, which the on-screen texts and the
    // report also bind to.
    Q_Resumo->setObjectName(QStringLiteral("Q_Resumo"));
    Q_Resumo->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_Resumo->SQL().SetText(SqlResumoLiquidado());
    Q_Resumo->AfterOpen = [](TDataSet* d) {
        for (const char* n : {"VALOR_LIQUIDADO_N", "VALOR_LIQUIDADO1_E", "VALOR_LIQUIDADO2_E"})
            d->FieldByName(QString::fromLatin1(n))->SetDisplayFormat(QStringLiteral(",0.00"));
    };
    auto* dsResumo = new TDataSource(this);
    dsResumo->setObjectName(QStringLiteral("DS_Resumo"));
    dsResumo->SetDataSet(Q_Resumo);

    // The history grid: reversal entries in red.
    DBGrid1 = new TDBGrid(TabSheet4);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // This top is provisional: it becomes 144 further down, once the summary panels have been
    // raised to a height of 100.
    DBGrid1->SetBounds(0, 104, 880, 220);
    DBGrid1->SetReadOnly(true);
    // Field name and caption of the grid's columns, in display order. The captions carry accents
    // and are decoded as UTF-8, while the field names are plain ASCII.
    const std::pair<const char*, const char*> colunas[] = {
        {"CONCILIADO", "Conc."},      {"DATA", "Data"},         {"CODIGO_TIPO_BAIXA", "Tipo"}, {"CIFRA", "Moeda"},
        {"VALOR_BRUTO", "Bruto"},     {"ACRESCIMOS", "Acréscimos"}, {"DESCONTOS", "Descontos"}, {"VALOR_LIQUIDO", "Líquido"},
        {"VALOR_COTACAO", "Cotação"}, {"CODIGO_BANCO", "Banco"}, {"CODIGO_AGENCIA", "Agência"}, {"NUMERO_CONTA", "Conta"},
        {"SITUACAO", "Situação"},     {"DOCUMENTO", "Documento"}, {"OBSERVACAO", "Observações"}, {"USUARIO", "Usuário"},
        {"DATA_CRIACAO", "Data Criação"}, {"DESCRICAO_ORIGEM_LANCAMENTO", "Origem"}};
    for (const auto& [campo, legenda] : colunas)
        DBGrid1->AddColumn(QString::fromLatin1(campo), QString::fromUtf8(legenda), 70);
    DBGrid1->SetDataSource(dsBaixa);
    // The colour is asked for by row number, so a reversal is red across the columns of its row.
    // The legend below shows the same red for "Estorno" and must change together with CorBaixa.
    DBGrid1->OnDrawColumnCell = [this](int linha, TColumn*, TCustomDBGrid::TCellStyle& estilo) { estilo.TextColor = CorBaixa(linha); };
    auto* legenda = new TLabel(pLegenda);
    legenda->SetCaption(QStringLiteral("Legenda"));
    legenda->SetBounds(4, 2, 80, 16);
    auto* liquidacao = new TLabel(pLegenda);
    liquidacao->SetCaption(QStringLiteral("Liquidação"));
    liquidacao->SetBounds(4, 20, 80, 16);
    auto* estorno = new TLabel(pLegenda);
    estorno->SetCaption(QStringLiteral("Estorno"));
    estorno->SetBounds(4, 38, 80, 16);
    estorno->setStyleSheet(QStringLiteral("color: red;"));

    // The summary on the screen: captions on the left, the national values beside them.
    auto rotulo = [](QWidget* pai, const char* nome, const QString& texto, int y) {
        auto* l = new TLabel(pai);
        l->setObjectName(QString::fromLatin1(nome));
        l->SetCaption(texto);
        l->SetBounds(4, y, 110, 14);
        return l;
    };
    // A null source leaves the text without one at this point. The original and updated amounts
    // are created that way, while the settled and open ones are tied to dsResumo or dsBaixa right
    // here.
    auto valor = [](QWidget* pai, const char* nome, TDataSource* fonte, const char* campo, int y) {
        auto* t = new TDBText(pai);
        t->setObjectName(QString::fromLatin1(nome));
        t->SetDataField(QString::fromLatin1(campo));
        if (fonte)
            t->SetDataSource(fonte);
        t->SetBounds(120, y, 100, 14);
        return t;
    };
    pMoedaNacional->SetHeight(100);
    pLegenda->SetHeight(100);
    DBGrid1->SetTop(144);
    // The lines of the panel are 14 pixels apart: heading at 0, original 14, updated 28, national
    // settled 42, the two foreign ones 56 and 70, open 84. AjustaResumo relies on these positions
    // when it closes the gap left by hidden lines, so a new line here has to be reflected there.
    lbMoedaNacional = rotulo(pMoedaNacional, "lbMoedaNacional", QStringLiteral("Moeda Nacional"), 0);
    lbMoedaNacional->SetLeft(120);
    rotulo(pMoedaNacional, "LbOriginal", QStringLiteral("Original"), 14);
    valor(pMoedaNacional, "DBTextOriginal", nullptr, "VALOR_TITULO", 14);
    rotulo(pMoedaNacional, "LbAtualizado", QStringLiteral("Atualizado"), 28);
    valor(pMoedaNacional, "DBTextAtualizado", nullptr, "VALOR_ATUALIZADO", 28);
    // The settled and open lines are kept in members because AjustaResumo changes their captions,
    // visibility or position for the title shown, and b_imprimirClick reads some of them to lay
    // out the paper.
    LbNacional = rotulo(pMoedaNacional, "LbNacional", QStringLiteral("Liquidado"), 42);
    DBTextLiquidadoNacional = valor(pMoedaNacional, "DBTextLiquidadoNacional", dsResumo, "VALOR_LIQUIDADO_N", 42);
    LbEstrangeira1 = rotulo(pMoedaNacional, "LbEstrangeira1", QStringLiteral("Liquidado"), 56);
    DBTextLiquidadoEstrangeiro = valor(pMoedaNacional, "DBTextLiquidadoEstrangeiro", dsResumo, "VALOR_LIQUIDADO1_E", 56);
    LbEstrangeira2 = rotulo(pMoedaNacional, "LbEstrangeira2", QStringLiteral("Liquidado"), 70);
    DBTextLiquidadoEstrangeiro2 = valor(pMoedaNacional, "DBTextLiquidadoEstrangeiro2", dsResumo, "VALOR_LIQUIDADO2_E", 70);
    LbEmAberto = rotulo(pMoedaNacional, "LbEmAberto", QStringLiteral("Em Aberto"), 84);
    DBTextEmAberto = valor(pMoedaNacional, "DBTextEmAberto", dsBaixa, "VALOR_ABERTO", 84);
    DS_Baixa = dsBaixa;
    lbMoedaEstrangeira = rotulo(pMoedaEstrangeira, "lbMoedaEstrangeira", QString(), 0);

}

// Builds the printed history once, and b_imprimirClick reuses it for later prints. The argument is
// not used: the rows come from Q_Baixa, the settled sums from Q_Resumo and the title's own data
// from the list form's query. Without a list form the title texts get a null dataset.
void TF_Titulo_Pagar_Detalhe::criaRelatorio(TDataSource*)
{
    TQuery* t = Browse ? Browse->Q_TituloPagar : nullptr;
    RB_Relatorio = new report::TppReport(this);
    RB_Relatorio->setObjectName(QStringLiteral("RB_Relatorio"));
    // The report runs over the payments, so the detail band prints once for a row of Q_Baixa. The
    // header and summary texts read the current record of their own datasets.
    RB_Relatorio->DataSet = Q_Baixa;
    RB_Relatorio->Page.TopMargin = RB_Relatorio->Page.BottomMargin = 6.35;
    RB_Relatorio->Page.LeftMargin = RB_Relatorio->Page.RightMargin = 6.35;
    RB_Relatorio->SetOrientation(report::poPortrait);
    // The handler reads rbLogo when printing starts, not now, which is why it can be set before
    // the image is created below.
    RB_Relatorio->BeforePrint = [this](report::TQuickRep*, bool&) {
        // The logo is loaded once; a failure leaves it empty and the print goes on.
        if (!rbLogo->Enabled || rbLogo->Tag != 0)
            return;
        // Tag serves as the "already tried" mark. It is set before the load, so a failed load is
        // not repeated on the next print of the same report.
        rbLogo->Tag = 1;
        try {
            if (auto logo = U_Rotinas_BD::CarregaLogotipoEmpresa())
                rbLogo->Picture = *logo;
        } catch (const std::exception&) {
        }
    };

    auto* cabecalho = RB_Relatorio->CreateBand(report::rbPageHeader);
    // The height has to hold the column captions at 100 and the closing line at 116, so it grows
    // with anything added below them.
    cabecalho->Height = 120;
    rbLogo = cabecalho->Add<report::TQRImage>();
    rbLogo->Left = 0;
    rbLogo->Top = 0;
    rbLogo->Width = 90;
    rbLogo->Height = 45;
    rbLogo->Stretch = true;
    auto* titulo = rotuloRelatorio(cabecalho, QStringLiteral("Histórico Pagamento"), 250, 4, 260, 14);
    titulo->Font.setBold(true);
    titulo->Height = 26;
    rotuloRelatorio(cabecalho, QStringLiteral("Empresa:"), 100, 50, 70);
    textoRelatorio(cabecalho, t, "RAZAO_SOCIAL_EMPRESA", 170, 50, 400, 8);
    rotuloRelatorio(cabecalho, QStringLiteral("Fornecedor:"), 100, 64, 70);
    textoRelatorio(cabecalho, t, "RAZAO_SOCIAL_FORNECEDOR", 170, 64, 360, 8);
    rotuloRelatorio(cabecalho, QStringLiteral("Vencimento:"), 540, 64, 70);
    textoRelatorio(cabecalho, t, "DATA_VENCIMENTO", 610, 64, 90, 8);
    rotuloRelatorio(cabecalho, QStringLiteral("N° Título:"), 100, 78, 70);
    textoRelatorio(cabecalho, t, "NUMERO_TITULO", 170, 78, 200, 8);
    rotuloRelatorio(cabecalho, QStringLiteral("Valor:"), 540, 78, 70);
    // Asking for a value brings the money mask but also right alignment. The alignment is turned
    // back so that the amount starts right beside its caption, like the due date above it.
    textoRelatorio(cabecalho, t, "VALOR", 610, 78, 90, 8, true)->Alignment = report::taLeftJustify;
    // A horizontal rule one pixel high, shared by the header and the footer.
    auto linha = [](report::TQRBand* banda, int y) {
        auto* s = banda->Add<report::TQRShape>();
        s->Shape = report::qrsHorLine;
        s->Left = 0;
        s->Top = y;
        s->Width = 740;
        s->Height = 1;
    };
    linha(cabecalho, 96);
    struct Coluna { const char* legenda; const char* campo; int largura; bool valor; };
    // One table drives both the caption in the page header and the field in the detail band, so
    // the two cannot drift apart. The flag marks the amounts, which are masked and right-aligned.
    const Coluna colunas[] = {{"Conc.", "CONCILIADO", 26, false},   {"Data", "DATA", 52, false},
                              {"Tipo", "CODIGO_TIPO_BAIXA", 28, false}, {"Moeda", "CIFRA", 32, false},
                              {"Bruto", "VALOR_BRUTO", 58, true},   {"Acréscimos", "ACRESCIMOS", 54, true},
                              {"Descontos", "DESCONTOS", 54, true}, {"Líquido", "VALOR_LIQUIDO", 58, true},
                              {"Banco", "CODIGO_BANCO", 34, false}, {"Agência", "CODIGO_AGENCIA", 42, false},
                              {"Conta", "NUMERO_CONTA", 56, false}, {"Documento", "DOCUMENTO", 110, false},
                              {"Usuário", "USUARIO", 90, false}};
    // The detail band is created before the loop because the loop fills it and the header side by
    // side.
    auto* detalhe = RB_Relatorio->CreateBand(report::rbDetail);
    detalhe->Height = 14;
    int x = 0;
    for (const Coluna& c : colunas) {
        auto* l = rotuloRelatorio(cabecalho, QString::fromUtf8(c.legenda), x, 100, c.largura, 7);
        l->Font.setBold(true);
        if (c.valor)
            l->Alignment = report::taRightJustify;
        textoRelatorio(detalhe, Q_Baixa, c.campo, x, 0, c.largura, 7, c.valor);
        // Leaves a gap of 4 pixels after a column. "Conc." starts at 0 and is 26 wide, so "Data"
        // starts at 30 and, being 52 wide, puts "Tipo" at 86.
        x += c.largura + 4;
    }
    linha(cabecalho, 116);

    // Original, updated, settled in each currency, and open.
    auto* resumo = RB_Relatorio->CreateBand(report::rbSummary);
    // The band reaches down to the last summary line plus 18 pixels for its text. It keeps this
    // height even when b_imprimirClick moves the open amount up a line.
    resumo->Height = mmParaPx(kLinhasResumo[4]) + 18;
    // Creates the caption and value of one summary line and returns both. The index picks the
    // height in kLinhasResumo, the same table b_imprimirClick uses to move them later.
    auto linhaResumo = [&](int i, const QString& legenda, TDataSet* dados, const char* campo) {
        auto* l = rotuloRelatorio(resumo, legenda, 420, mmParaPx(kLinhasResumo[i]), 100, 7);
        auto* v = textoRelatorio(resumo, dados, campo, 530, mmParaPx(kLinhasResumo[i]), 90, 7, true);
        return std::make_pair(l, v);
    };
    linhaResumo(0, QStringLiteral("Original"), t, "VALOR");
    // The updated amount comes from the title's VALOR_LIQUIDO, which RecarregaTitulo fills with
    // the same database function as VALOR_ATUALIZADO.
    linhaResumo(1, QStringLiteral("Atualizado"), t, "VALOR_LIQUIDO");
    // These three lines are kept in members since b_imprimirClick moves, hides or renames them
    // before a print. The first two stay as placed, so their pointers are dropped.
    std::tie(rbLiquidadoNacional, rbValorLiquidadoNacional) = linhaResumo(2, QStringLiteral("Liquidado"), Q_Resumo, "VALOR_LIQUIDADO_N");
    std::tie(rbLiquidadoEstrangeiro, rbValorLiquidadoEstrangeiro) = linhaResumo(3, QStringLiteral("Liquidado"), Q_Resumo, "VALOR_LIQUIDADO1_E");
    std::tie(rbEmAberto, rbValorEmAberto) = linhaResumo(4, QStringLiteral("Em Aberto"), Q_Baixa, "VALOR_ABERTO");

    auto* rodape = RB_Relatorio->CreateBand(report::rbPageFooter);
    rodape->Height = 20;
    linha(rodape, 0);
    rotuloRelatorio(rodape, QStringLiteral("KORVEL - Sistemas Corporativos (RB)"), 0, 4, 240, 7);
    auto* emissao = rodape->Add<report::TQRSysData>();
    emissao->Data = report::qrsDateTime;
    emissao->Text = QStringLiteral("Emissão : ");
    emissao->Left = 300;
    emissao->Top = 4;
    emissao->Width = 180;
    emissao->Font.setPointSize(7);
    // Page number and page count are two separate items placed next to each other, at 620 and 680,
    // so that they read as one phrase such as "Página 1 de 3".
    auto* pagina = rodape->Add<report::TQRSysData>();
    pagina->Data = report::qrsPageNumber;
    pagina->Text = QStringLiteral("Página ");
    pagina->Left = 620;
    pagina->Top = 4;
    pagina->Width = 60;
    pagina->Font.setPointSize(7);
    auto* paginas = rodape->Add<report::TQRSysData>();
    paginas->Data = report::qrsPageCount;
    paginas->Text = QStringLiteral("de ");
    paginas->Left = 680;
    paginas->Top = 4;
    paginas->Width = 50;
    paginas->Font.setPointSize(7);
}

// Reads the settled sums again for the title the list form stands on. The two currency codes are
// those AjustaResumo found, so it has to run for the same title first, or the sums would be asked
// for in the previous title's currencies. With no foreign payment the codes are null.
void TF_Titulo_Pagar_Detalhe::ReabreResumo()
{
    // Closed first so that the new parameter values take effect when the query is opened again.
    Q_Resumo->Close();
    Q_Resumo->ParamByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->SetValue(Browse->Q_TituloPagar->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value());
    Q_Resumo->ParamByName(QStringLiteral("moeda_internacional1"))->SetValue(moedasInternacionais_[0]);
    Q_Resumo->ParamByName(QStringLiteral("moeda_internacional2"))->SetValue(moedasInternacionais_[1]);
    Q_Resumo->Open();
}

void TF_Titulo_Pagar_Detalhe::AjustaResumo()
{
    // Which settled rows the summary shows, and the symbols in their captions.
    TQuery* t = Browse->Q_TituloPagar;
    // Both the payments looked up here and the sums in ReabreResumo belong to this key, the
    // current record of the list form.
    const Variant chave = t->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
    // The columns are read by position below: 0 is the national symbol, 1 the first foreign
    // symbol, 2 the account setting and 3 the national currency code. Adding a column in the
    // middle would shift them. The symbols come from subqueries, so a currency without a match
    // gives null and the row is still returned.
    auto cifras = abreConsulta(
        {QStringLiteral("SELECT /*PRG #4044*/ (SELECT I.CIFRA FROM KORVEL_FIN.INDICE I WHERE I.CODIGO_INDICE = C.MOEDA_NACIONAL) NACIONAL,"),
         QStringLiteral("       (SELECT I.CIFRA FROM KORVEL_FIN.INDICE I WHERE I.CODIGO_INDICE = C.MOEDA_ESTRANGEIRA1) ESTRANGEIRA1,"),
         QStringLiteral("       NVL(C.CONTA_MOEDA_INTERNACIONAL, 0) CONTA_MOEDA_INTERNACIONAL, C.MOEDA_NACIONAL"),
         QStringLiteral("  FROM KORVEL.CONFIG_KORVEL C")});
    // The first and second payments in a currency other than the national one, in bank order.
    Variant internacional[2];
    // Cleared before the search, so a title without foreign payments does not keep the codes of
    // the one shown before.
    moedasInternacionais_[0] = moedasInternacionais_[1] = Variant();
    if (!cifras->IsEmpty()) {
        // A payment with no currency is left out, because in SQL a comparison with null does not
        // hold. For the same reason nothing comes back when the configuration has no national
        // currency.
        auto pagamentos = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ I.CIFRA, P.MOEDA_PAGAMENTO FROM KORVEL_FIN.PAGAMENTO_TITULO P, KORVEL_FIN.INDICE I"),
                                        QStringLiteral(" WHERE P.SEQUENCIAL_TITULO_PAGAR = :CHAVE AND I.CODIGO_INDICE = P.MOEDA_PAGAMENTO"),
                                        QStringLiteral("   AND P.MOEDA_PAGAMENTO <> :NACIONAL ORDER BY P.SEQUENCIAL_MOVIMENTO_BANCARIO")},
                                       {{QStringLiteral("CHAVE"), chave}, {QStringLiteral("NACIONAL"), cifras->Fields(3)->Value()}});
        // Stops after two payments, since the summary has two foreign lines. With just one, the
        // second symbol and code stay null, which later hides the second line.
        for (int i = 0; i < 2 && !pagamentos->Eof(); ++i, pagamentos->Next())
        {
            internacional[i] = pagamentos->Fields(0)->Value();
            moedasInternacionais_[i] = pagamentos->Fields(1)->Value();
        }
    }
    // Appends the symbol in brackets with a space at the end: "Liquidado" and "US$" give
    // "Liquidado (US$) ".
    const auto sufixo = [](const QString& texto, const QString& cifra) { return texto + QStringLiteral(" (") + cifra + QStringLiteral(") "); };
    const auto mostra = [](TLabel* l, TDBText* v, bool on) {
        l->SetVisible(on);
        v->SetVisible(on);
    };
    // Tells whether both foreign lines are gone, in which case the open amount moves up into their
    // place.
    bool sobe = false;
    // Captions and visibility go back to a known state first, since the branches below change only
    // what differs for this title.
    LbNacional->SetCaption(QStringLiteral("Liquidado"));
    LbEstrangeira1->SetCaption(QStringLiteral("Liquidado"));
    LbEstrangeira2->SetCaption(QStringLiteral("Liquidado"));
    mostra(LbEstrangeira1, DBTextLiquidadoEstrangeiro, true);
    mostra(LbEstrangeira2, DBTextLiquidadoEstrangeiro2, true);
    // Without a configuration row there are no symbols to show, so just the national line remains.
    if (cifras->IsEmpty()) {
        mostra(LbEstrangeira1, DBTextLiquidadoEstrangeiro, false);
        mostra(LbEstrangeira2, DBTextLiquidadoEstrangeiro2, false);
        sobe = true;
    } else {
        const Variant e1 = cifras->Fields(1)->Value(), i1 = internacional[0], i2 = internacional[1];
        const int conta = inteiro(cifras->Fields(2)->Value());
        lbMoedaNacional->SetCaption(sufixo(QStringLiteral("Moeda Nacional"), cifras->Fields(0)->AsString()));
        // No foreign currency configured, the account setting at 0 and no foreign payment: only
        // the national line makes sense.
        if (e1.IsNull() && conta == 0 && i1.IsNull() && i2.IsNull()) {
            mostra(LbEstrangeira1, DBTextLiquidadoEstrangeiro, false);
            mostra(LbEstrangeira2, DBTextLiquidadoEstrangeiro2, false);
            sobe = true;
        } else if (conta != 1 && i1.IsNull() && i2.IsNull()) {
            // Nothing was paid in a foreign currency, but the setting is not 1, so one foreign
            // line appears with the configured symbol. With "US$" configured, a setting of 0 and
            // no foreign payments, the test above fails on the symbol and this one holds: the
            // caption is "Liquidado (US$) " and the second line is hidden.
            LbEstrangeira1->SetCaption(sufixo(QStringLiteral("Liquidado"), e1.AsString()));
            mostra(LbEstrangeira2, DBTextLiquidadoEstrangeiro2, false);
        } else {
            lbMoedaEstrangeira->SetCaption(sufixo(lbMoedaEstrangeira->Caption(), i1.IsNull() ? QString() : i1.AsString()));
            // Here the payments decide, not the configuration: a foreign line shows only if a
            // payment supplied its symbol. A setting of 1 with no foreign payments also ends up
            // here and hides both.
            mostra(LbEstrangeira1, DBTextLiquidadoEstrangeiro, !i1.IsNull());
            if (!i1.IsNull())
                LbEstrangeira1->SetCaption(sufixo(QStringLiteral("Liquidado"), i1.AsString()));
            mostra(LbEstrangeira2, DBTextLiquidadoEstrangeiro2, !i2.IsNull());
            if (!i2.IsNull())
                LbEstrangeira2->SetCaption(sufixo(QStringLiteral("Liquidado"), i2.AsString()));
            sobe = i1.IsNull() && i2.IsNull();
        }
    }
    // Moves the open amount from 84 up to the first foreign line at 56 when both foreign lines are
    // hidden. The other branch puts it back, as the labels are reused from title to title.
    LbEmAberto->SetTop(sobe ? LbEstrangeira1->Top() : 84);
    DBTextEmAberto->SetTop(LbEmAberto->Top());
}

// Red for a row whose ESTORNO is 1, black for any other value or null. FindField gives null
// instead of failing when the column is absent, and the grid is then drawn all in black.
QColor TF_Titulo_Pagar_Detalhe::CorBaixa(int Linha) const
{
    TField* estorno = Q_Baixa->FindField(QStringLiteral("ESTORNO"));
    if (!estorno)
        return QColor(Qt::black);
    // Takes the value from the row being drawn, which is often not the current record of the
    // query.
    const Variant v = Q_Baixa->RowValue(Linha, estorno);
    return !v.IsNull() && v.AsInteger() == 1 ? QColor(Qt::red) : QColor(Qt::black);
}

// Replaces characters one for one, so the length stays the same: "NF 12º É" becomes "NF 12. E".
// Symbols of the first group turn into a dot and accented vowels into the plain vowel of the same
// case. Characters outside the table, such as "ç", "-" or "/", pass unchanged.
QString TF_Titulo_Pagar_Detalhe::LimpaNumeroTitulo(const QString& Numero)
{
    struct Troca { const char* de; QChar por; };
    static const Troca trocas[] = {{"$@^`~ª´º", QLatin1Char('.')}, {"ÀÁÂÃÄ", QLatin1Char('A')}, {"ÈÉÊË", QLatin1Char('E')},
                                   {"ÌÍÎÏ", QLatin1Char('I')},     {"ÒÓÔÕÖ", QLatin1Char('O')}, {"ÙÚÛÜ", QLatin1Char('U')},
                                   {"àáâãä", QLatin1Char('a')},    {"èéêë", QLatin1Char('e')},  {"ìíîï", QLatin1Char('i')},
                                   {"òóôõö", QLatin1Char('o')},    {"ùúûü", QLatin1Char('u')}};
    QString limpo = Numero;
    // Iterates by reference over the copy, so the argument is left as it was. The table texts are
    // decoded from UTF-8 before the search, so an accented letter is compared as one character and
    // not as its separate bytes.
    for (QChar& c : limpo)
        for (const Troca& t : trocas)
            if (QString::fromUtf8(t.de).contains(c)) {
                c = t.por;
                // Ends the search once a group matched; otherwise the replaced character would be
                // looked up again in the remaining groups.
                break;
            }
    return limpo;
}

// Takes the text from the control and stores the cleaned number in the field. Outside edit or
// insert it does nothing, so merely passing through the field of a shown title does not start a
// change.
void TF_Titulo_Pagar_Detalhe::DBEdit1Exit(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (emEdicao(t))
        t->FieldByName(QStringLiteral("NUMERO_TITULO"))->SetAsString(LimpaNumeroTitulo(DBEdit1->Text()));
}

// Returns true when the title may be saved. The minimum comes from the company's parameters unless
// the commitment codes on the title's cost rows bring their own, and a title created by a
// conversion is exempt. On a refusal it shows the message and leads the user to the due date;
// stopping the save is up to the caller.
bool TF_Titulo_Pagar_Detalhe::VerificaPrazoMinimo()
{
    TQuery* t = Browse->Q_TituloPagar;
    auto f = [t](const char* n) { return t->FieldByName(QString::fromLatin1(n)); };
    // The database takes the difference between the two dates with their times cut off, so only
    // whole days count: issued on the 1st and due on the 11th gives 10.
    auto parametros = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ NVL(P.DIAS_MINIMO_VENCIMENTO, 0) DIAS_MINIMO_VENCIMENTO,"),
                                    QStringLiteral("       TRUNC(:data_vencimento) - TRUNC(:data_emissao) DIAS"),
                                    QStringLiteral("  FROM KORVEL_FIN.PARAMETROS P WHERE P.CODIGO_EMPRESA = :codigo_empresa")},
                                   {{QStringLiteral("data_vencimento"), f("DATA_VENCIMENTO")->Value()},
                                    {QStringLiteral("data_emissao"), f("DATA_EMISSAO")->Value()},
                                    {QStringLiteral("codigo_empresa"), f("CODIGO_EMPRESA_LOCAL")->Value()}});
    int minimo = parametros->IsEmpty() ? 0 : inteiro(parametros->Fields(0)->Value());
    const int dias = parametros->IsEmpty() ? 0 : inteiro(parametros->Fields(1)->Value());
    // MIN without grouping returns one row even if nothing matches, so the result is read without
    // an empty check. The -1 stands for "no rule found" and keeps that case apart from a
    // configured 0.
    auto empenhos = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ NVL(MIN(PE.DIAS_MINIMO_VENCIMENTO), -1)"),
                                  QStringLiteral("  FROM KORVEL_FIN.CUSTO_TITULO_PAGAR C, KORVEL_FIN.PARAMETROS P, KORVEL_FIN.PARAMETROS_EMPENHO PE"),
                                  QStringLiteral(" WHERE C.SEQUENCIAL_TITULO_PAGAR = :chave AND P.CODIGO_EMPRESA = :empresa"),
                                  QStringLiteral("   AND PE.ID_PARAMETRO = P.ID_PARAMETRO AND PE.CODIGO_EMPENHO = C.CODIGO_EMPENHO")},
                                 {{QStringLiteral("chave"), f("SEQUENCIAL_TITULO_PAGAR")->Value()}, {QStringLiteral("empresa"), f("CODIGO_EMPRESA")->Value()}});
    // The smallest commitment minimum replaces the company's, even when it is lower. With 10 days
    // to run and a company minimum of 15, a commitment minimum of 7 lets the title pass, while -1
    // leaves 15 in force and the check goes on. A commitment minimum of 0 turns the check off.
    const int doEmpenho = inteiro(empenhos->Fields(0)->Value());
    if (doEmpenho >= 0)
        minimo = doEmpenho;
    if (minimo <= 0 || dias >= minimo)
        return true;
    // Queried last, so the extra lookup is made only for a title that would otherwise be refused.
    auto conversao = abreConsulta({QStringLiteral("SELECT /*PRG #4044*/ 1 FROM KORVEL_FIN.ITEM_CONVERSAO_PAGAR WHERE SEQUENCIAL_TITULO_DESTINO = :chave")},
                                  {{QStringLiteral("chave"), f("SEQUENCIAL_TITULO_PAGAR")->Value()}});
    if (!conversao->IsEmpty())
        return true;
    MessageDlg(QStringLiteral("O prazo de vencimento deve ser maior que ") + QString::number(minimo) + QStringLiteral(" dias!"), mtInformation, {mbOK});
    // The page with the date is brought up first, as a control on a hidden page could not take the
    // focus.
    PageControl1->SetActivePage(TabSheet1);
    if (DBDateEdit2->CanFocus())
        DBDateEdit2->SetFocus();
    return false;
}

void TF_Titulo_Pagar_Detalhe::Grava()
{
    // The minimum term is checked while the edits are still there to be saved: an opened title
    // whose changes would be written, never one only shown.
    ExecutaOnExit();
    // Whether something changed is worked out before GravaRegistro, which leads to the record
    // being posted; afterwards these signs would be gone. A new title counts as changed even with
    // nothing pending.
    TQuery* t = MainTable;
    const bool alterado = t->State() == dsInsert || t->UpdatesPending() || framework::RegistroAlteradoBase(t);
    // The order matters: the term check queries the database and may show a message, so it runs
    // only after the cheap conditions hold. Abort leaves the method, and nothing is written.
    if (AtivaOuDesativa && !aprovacao && alterado && !VerificaPrazoMinimo())
        Abort();
    // From here the shared editing protocol takes over the save.
    framework::GravaRegistro(*this);
}

// Checks the number and the kind of title before saving. Both are trimmed, so a value of blanks
// counts as missing. Abort leaves the handler, which keeps the form open for correction.
void TF_Titulo_Pagar_Detalhe::B_GravaClick(QObject*)
{
    TQuery* t = Browse->Q_TituloPagar;
    if (t->FieldByName(QStringLiteral("NUMERO_TITULO"))->AsString().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Numero do Titulo Precisa Ser Preenchido !"), mtError, {mbOK});
        Abort();
    }
    if (t->FieldByName(QStringLiteral("CODIGO_ESPECIE"))->AsString().trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Espécie de Título não permitida para o usuário! Por favor, verifique!"), mtError, {mbOK});
        Abort();
    }
    if (!emEdicao(t))
        t->Edit();
    // Close is reached only if the save went through. A refused minimum term or a database error
    // leaves by exception, and the form stays open with the edits.
    Grava();
    Close();
}

// Saves the current title and starts the next one in the same window. Costs and apportionment are
// handled while the old title is still the current record; after GravaEInsere they would apply to
// the new one.
void TF_Titulo_Pagar_Detalhe::B_NovoClick(QObject* Sender)
{
    TQuery* t = Browse->Q_TituloPagar;
    GeraCustoTituloPagar();
    Verifica_Rateio();
    if (!emEdicao(t))
        t->Edit();
    framework::GravaEInsere(*this, Sender);
    // The controls are released after the insert, because the title just left may have had them
    // locked.
    b_parcela->SetEnabled(true);
    if (B_Novo->Enabled() && RG_Origem->CanFocus())
        RG_Origem->SetFocus();
    DBEdit20->SetEnabled(true);
    DBEdit20->SetReadOnly(false);
    DBEdit20->SetColor(clWindow());
    b_Empresa->SetEnabled(true);
    for (TControl* c : std::initializer_list<TControl*>{AdrockDBCalcEdit4, DBDateEdit4, edmObservacao, edmObservacaoPagEletronico})
        c->SetEnabled(true);
}

// Writes the title's cached row and leaves the table in edit again. The row is posted to the
// cache, applied to the database, and only then are the invoices unlinked and the cost rows
// regenerated, since both steps depend on the title's row being written.
void TF_Titulo_Pagar_Detalhe::Gravar(TQuery* Tabela)
{
    // A regeneration of the invoice's cost rows that the post asked for runs right after the
    // title's row is written, so both wait for the same commit.
    TDatabase* db = Tabela->Database();
    // Opens a transaction of its own only when follow-up work is waiting and none is running. If
    // the caller already has one, the work joins it, and a failure here does not roll it back.
    const bool propria = (custoPendente_ || desvinculaNotas_) && db && !db->InTransaction();
    if (propria)
        db->StartTransaction();
    try {
        if (emEdicao(Tabela))
            Tabela->Post();
        // Sends the cached changes to the database but keeps them in the cache, so after a failure
        // they are still there for another attempt. CommitUpdates clears them once all steps have
        // passed.
        Tabela->ApplyUpdates();
        DesvinculaNotasNaGravacao();
        RegeneraCustoNaGravacao();
    } catch (...) {
        // The pending regeneration is dropped so that it does not carry over into a later save.
        // Only a transaction started here is rolled back, the record returns to edit so the user
        // can go on, and the error is passed to the caller.
        custoPendente_ = false;
        if (propria && db->InTransaction())
            db->Rollback();
        if (!emEdicao(Tabela))
            Tabela->Edit();
        throw;
    }
    // Clears the cached changes only; the database transaction is not committed here.
    Tabela->CommitUpdates();
    Tabela->Edit();
}

// Brings the current record in line with the database, for example for values calculated there.
// Edits not yet saved in the columns read are overwritten. If the row no longer exists, the record
// stays as it is. The cost rows are reopened in all cases, after an error too.
void TF_Titulo_Pagar_Detalhe::RecarregaTitulo()
{
    // The cached record takes the stored row's values and forgets them as changes: nothing is
    // written, and the title's checks do not run on values that are already stored.
    TQuery* t = Browse->Q_TituloPagar;
    const Variant chave = t->FieldByName(QStringLiteral("SEQUENCIAL_TITULO_PAGAR"))->Value();
    // The handlers are kept to be put back on both ways out. Leaving them empty after an error
    // would let later saves of this form skip their checks.
    auto antesPost = t->BeforePost;
    auto depoisPost = t->AfterPost;
    try {
        // The two calculated amounts use today's date without the time, so they can differ from
        // one day to the next without a change to the title.
        auto lido = abreConsulta({QStringLiteral("SELECT /*PRG #4043*/ T.*, E.CODIGO_ESPECIE,"),
                                  QStringLiteral("       KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE)) VALOR_LIQUIDO,"),
                                  QStringLiteral("       KORVEL_FIN.PKG_TITULO_PAGAR.VALOR_ATUALIZADO(T.SEQUENCIAL_TITULO_PAGAR, TRUNC(SYSDATE)) VALOR_ATUALIZADO"),
                                  QStringLiteral("  FROM KORVEL_FIN.TITULO_PAGAR T, KORVEL_FIN.ESPECIE_TITULO E"),
                                  QStringLiteral(" WHERE E.SEQUENCIAL_ESPECIE_TITULO = T.SEQUENCIAL_ESPECIE_TITULO AND T.SEQUENCIAL_TITULO_PAGAR = :CHAVE")},
                                 {{QStringLiteral("CHAVE"), chave}});
        if (!lido->IsEmpty()) {
            if (!emEdicao(t))
                t->Edit();
            // Columns are matched by name, and those the list's query does not have are skipped,
            // so the two queries need not have the same columns.
            for (int i = 0; i < lido->FieldCount(); ++i)
                if (TField* campo = t->FindField(lido->Fields(i)->FieldName()))
                    campo->SetValue(lido->Fields(i)->Value());
            t->BeforePost = nullptr;
            t->AfterPost = nullptr;
            // Post moves the values into the cache and CommitUpdates then marks them as settled.
            // With no ApplyUpdates in between, no statement is sent to the database.
            t->Post();
            t->CommitUpdates();
        }
    } catch (...) {
        t->BeforePost = antesPost;
        t->AfterPost = depoisPost;
        ReabreCustos();
        throw;
    }
    t->BeforePost = antesPost;
    t->AfterPost = depoisPost;
    ReabreCustos();
}

// The base form settles unsaved changes first, and the remaining steps run only if the form really
// closes. Resetting before that answer would unlock the fields and discard the edits of a user who
// chose to stay.
void TF_Titulo_Pagar_Detalhe::FormClose(QObject* Sender, TCloseAction& Action)
{
    // 1. Unsaved changes: Yes saves (with the minimum term), No drops them, Cancel stays.
    TF_DetailGrid2::FormClose(Sender, Action);
    if (Action == caNone)
        return;

    // 2. After installments the list starts again from all open titles.
    if (AtivaOuDesativa && gerou_parcela == 1) {
        // The filters are reset one after another and the search is started last, so the list is
        // read once with the complete set.
        TF_Titulo_Pagar* b = Browse;
        b->Q_TituloPagar->Close();
        b->Q_TituloPagar->ParamByName(QStringLiteral("chave"))->SetValue(Variant(0));
        b->Combo_Empresa->SetKeyValue(Variant(0));
        b->CheckBox1->SetChecked(true);
        b->CheckBox2->SetChecked(false);
        b->CheckBox3->SetChecked(false);
        b->ComboBox1->SetItemIndex(0);
        // The handler is called directly so that what depends on the first combo is adjusted
        // before the search runs.
        b->ComboBox1Change(b->ComboBox1);
        b->ComboBox2->SetItemIndex(0);
        b->Word_Search->SetText(QString());
        b->B_Pesquisa->Click();
    }

    // 3-4. Captions and controls as a next opening expects them.
    LbNacional->SetCaption(QStringLiteral("Liquidado"));
    LbEstrangeira1->SetCaption(QStringLiteral("Liquidado"));
    lbMoedaNacional->SetCaption(QStringLiteral("Moeda Nacional"));
    // The controls an opened title may have locked are enabled again, without looking at which
    // ones were. A control that some state disables must be in this list, or it stays locked at
    // the next opening.
    for (TControl* c : std::initializer_list<TControl*>{
             DBEdit1, DBEdit2, DBEdit13, DBEdit15, DBEdit18, DBEdit20, DBEdit4, DBEdit7, dbMultaPerc, dbMoraPerc, DBEdit12, DBEdit8,
             DBEdit9, DBEdit14, DBEdit11, DBEdit16, DBEdit10, dbEdtTaxaBoleto, dbdtDocumento, B_Local, b_Empresa, B_Especie, b_Fornecedor,
             B_Contrato, b_Matricula, b_indice, b_Banco, DBDateEdit2, DBDateEdit3, DBDateEdit4, edmObservacao, edmObservacaoPagEletronico,
             DBComboBox1, AdrockDBCalcEdit4, RG_Origem})
        c->SetEnabled(true);

    // 5.
    framework::CancelaPendente(MainTable);
}

// Prints the payments currently loaded. An empty history ends with a message before the report is
// built.
void TF_Titulo_Pagar_Detalhe::b_imprimirClick(QObject*)
{
    if (Q_Baixa->IsEmpty()) {
        MessageDlg(QStringLiteral("Não há Dados para Imprimir! "), mtInformation, {mbOK});
        Abort();
    }
    if (!RB_Relatorio)
        criaRelatorio(DS_Baixa);
    // The printed summary shows the settled rows the screen shows.
    const auto poe = [](report::TQRPrintable* p, int linha) { p->Top = mmParaPx(kLinhasResumo[linha]); };
    // The report object is kept between prints, so visibility, positions and captions are reset
    // first. Otherwise a title with foreign payments would inherit the shortened layout of the one
    // printed before.
    for (report::TQRPrintable* p : {static_cast<report::TQRPrintable*>(rbLiquidadoNacional), static_cast<report::TQRPrintable*>(rbValorLiquidadoNacional),
                                    static_cast<report::TQRPrintable*>(rbLiquidadoEstrangeiro), static_cast<report::TQRPrintable*>(rbValorLiquidadoEstrangeiro)})
        p->Enabled = true;
    poe(rbLiquidadoNacional, 2);
    poe(rbValorLiquidadoNacional, 2);
    poe(rbLiquidadoEstrangeiro, 3);
    poe(rbValorLiquidadoEstrangeiro, 3);
    poe(rbEmAberto, 4);
    poe(rbValorEmAberto, 4);
    rbLiquidadoNacional->SetCaption(QStringLiteral("Liquidado"));
    rbLiquidadoEstrangeiro->SetCaption(QStringLiteral("Liquidado"));
    if (!LbEstrangeira1->Visible()) {
        // No foreign line on the screen: the open amount moves from 26.194 mm up to 21.96 mm, the
        // place that became free, and the national caption is taken from the screen.
        rbLiquidadoEstrangeiro->Enabled = false;
        rbValorLiquidadoEstrangeiro->Enabled = false;
        poe(rbEmAberto, 3);
        poe(rbValorEmAberto, 3);
        rbLiquidadoNacional->SetCaption(LbNacional->Caption());
    } else if (!LbNacional->Visible()) {
        // The opposite case: the foreign amount takes the national line's place at 17.727 mm, with
        // its on-screen caption and symbol, and the open amount follows at 21.96 mm.
        rbLiquidadoNacional->Enabled = false;
        rbValorLiquidadoNacional->Enabled = false;
        poe(rbLiquidadoEstrangeiro, 2);
        poe(rbValorLiquidadoEstrangeiro, 2);
        poe(rbEmAberto, 3);
        poe(rbValorEmAberto, 3);
        rbLiquidadoEstrangeiro->SetCaption(LbEstrangeira1->Caption());
    }
    RB_Relatorio->DeviceType = QStringLiteral("Screen");
    // The preview form is released through Free and not by delete, and the smart pointer makes
    // sure this also happens when Execute throws.
    std::unique_ptr<framework::TF_Preview, void (*)(framework::TF_Preview*)> preview(
        ui::CreateForm<framework::TF_Preview>(this), [](framework::TF_Preview* p) { p->Free(); });
    preview->Execute(RB_Relatorio);
}

} // namespace korvel::payables
