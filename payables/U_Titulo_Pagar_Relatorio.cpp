// The payables list's listing report: the titles shown, with the status boxes and company of the
// list in its header, their values summed at the end, and the print date, page and user below.
#include "payables/U_Titulo_Pagar.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/print/U_Preview.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/ui/controls.h"
#include "platform/ui/forms.h"

namespace korvel::payables {

using namespace korvel::report;

namespace {

// This order is shared: index i picks the field summed here, its slot in somas_ and its label in
// ppTotais, so it has to match the last four columns of the detail band.
const char* const camposSomados[4] = {"VALOR", "VALOR_ABERTO", "VALOR_ATUALIZADO", "VALOR_PAGO"};

QString valorListagem(double v)
{
    // Fixed to Brazilian format whatever the machine's regional settings, so 1234.5 becomes
    // 1.234,50. Being static, the locale is built on the first call only.
    static const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    return br.toString(v, 'f', 2);
}

TQRLabel* rotuloListagem(TQRBand* banda, const QString& texto, int x, int y, int w)
{
    auto* l = banda->Add<TQRLabel>();
    l->SetCaption(texto);
    l->Left = x;
    l->Top = y;
    l->Width = w;
    return l;
}

} // namespace

// Builds the bands and wires their events but prints nothing. The labels kept in members are
// filled later: the header ones by B_PrintClick, the user by ppRelatorioBeforePrint and the totals
// as the summary band prints. Q_TituloPagar must exist before this runs, because its pointer is
// stored in the report and in each detail field.
void TF_Titulo_Pagar::criaRelatorio()
{
    ppRelatorio = new TppReport(this);
    ppRelatorio->setObjectName(QStringLiteral("ppRelatorio"));
    ppRelatorio->DataSet = Q_TituloPagar;
    ppRelatorio->Page.TopMargin = ppRelatorio->Page.BottomMargin = 6.35;
    ppRelatorio->Page.LeftMargin = ppRelatorio->Page.RightMargin = 6.35;
    ppRelatorio->BeforePrint = [this](TQuickRep*, bool&) { ppRelatorioBeforePrint(); };

    auto* cabecalho = ppRelatorio->CreateBand(rbPageHeader);
    cabecalho->Height = 90;
    auto* titulo = rotuloListagem(cabecalho, QStringLiteral("Listagem de Títulos a Pagar"), 0, 0, 400);
    titulo->Font.setPointSize(12);
    titulo->Font.setBold(true);
    ppLabelMarcas = rotuloListagem(cabecalho, QString(), 0, 24, 420);
    ppLabelEmpresa = rotuloListagem(cabecalho, QString(), 0, 44, 500);
    ppImagemLogo = cabecalho->Add<TQRImage>();
    ppImagemLogo->Left = 650;
    ppImagemLogo->Top = 0;
    ppImagemLogo->Width = 90;
    ppImagemLogo->Height = 50;
    ppImagemLogo->Stretch = true;
    // Headings and detail fields are placed from two separate lists, so the widths here and in
    // campos must stay equal, entry by entry, for the columns to line up.
    const std::pair<const char*, int> colunas[] = {{"Emp.", 30}, {"Chave", 45}, {"Esp.", 35}, {"Número", 70}, {"Favorecido", 170},
                                                   {"Emissão", 62}, {"Vencimento", 62}, {"Vr. Original", 62}, {"Vr. Aberto", 62},
                                                   {"Vr. Atualizado", 62}, {"Vr.Pago", 62}};
    int x = 0;
    for (const auto& [legenda, largura] : colunas) {
        auto* l = rotuloListagem(cabecalho, QString::fromUtf8(legenda), x, 70, largura);
        l->Font.setBold(true);
        x += largura + 4;
    }

    auto* detalhe = ppRelatorio->CreateBand(rbDetail);
    detalhe->Height = 18;
    const std::pair<const char*, int> campos[] = {{"CODIGO_EMPRESA", 30}, {"SEQUENCIAL_TITULO_PAGAR", 45}, {"CODIGO_ESPECIE", 35},
                                                  {"NUMERO_TITULO", 70}, {"RAZAO_SOCIAL_FORNECEDOR", 170}, {"DATA_EMISSAO", 62},
                                                  {"DATA_VENCIMENTO", 62}, {"VALOR", 62}, {"VALOR_ABERTO", 62},
                                                  {"VALOR_ATUALIZADO", 62}, {"VALOR_PAGO", 62}};
    x = 0;
    for (const auto& [campo, largura] : campos) {
        auto* t = detalhe->Add<TQRDBText>();
        t->DataSet = Q_TituloPagar;
        t->DataField = QString::fromLatin1(campo);
        t->Left = x;
        t->Width = largura;
        // With a gap of 4 after each width, the columns start at 0, 34, 83, 122, 196, 370, 436,
        // 502, 568, 634 and 700. The test therefore catches just the four value columns, the first
        // at 502; changing a width can move a date past 500 or a value below it.
        if (x >= 500) {
            t->Mask = QStringLiteral("##,##0.00");
            t->Alignment = taRightJustify;
        }
        x += largura + 4;
    }
    // Adds up the record the query stands on as its row is about to print, so the totals cover the
    // rows the report went through.
    detalhe->BeforePrint = [this](TQRBand*, bool&) {
        for (int i = 0; i < 4; ++i)
            somas_[i] += Q_TituloPagar->FieldByName(QString::fromLatin1(camposSomados[i]))->AsFloat();
    };

    auto* resumo = ppRelatorio->CreateBand(rbSummary);
    resumo->Height = 22;
    rotuloListagem(resumo, QStringLiteral("Total"), 0, 2, 100)->Font.setBold(true);
    for (int i = 0; i < 4; ++i) {
        // Gives 502, 568, 634 and 700, the same starts as the value columns above; 66 is the width
        // of 62 plus the gap of 4.
        ppTotais[i] = rotuloListagem(resumo, QString(), 502 + i * 66, 2, 62);
        ppTotais[i]->Alignment = taRightJustify;
    }
    // The captions can't be set earlier, since the sums are complete only after the last detail
    // row.
    resumo->BeforePrint = [this](TQRBand*, bool&) {
        for (int i = 0; i < 4; ++i)
            ppTotais[i]->SetCaption(valorListagem(somas_[i]));
    };

    auto* rodape = ppRelatorio->CreateBand(rbPageFooter);
    rodape->Height = 22;
    rotuloListagem(rodape, QStringLiteral("KORVEL - Sistemas Corporativos"), 0, 2, 220);
    auto* emissao = rodape->Add<TQRSysData>();
    emissao->Data = qrsDateTime;
    emissao->Text = QStringLiteral("Emissão: ");
    emissao->Left = 230;
    emissao->Top = 2;
    emissao->Width = 200;
    auto* pagina = rodape->Add<TQRSysData>();
    pagina->Data = qrsPageNumber;
    pagina->Text = QStringLiteral("Página ");
    pagina->Left = 440;
    pagina->Top = 2;
    pagina->Width = 60;
    // Starts at 500, where the page number's box ends (440 + 60), so the two read as one phrase,
    // such as Página 2 de 5.
    auto* paginas = rodape->Add<TQRSysData>();
    paginas->Data = qrsPageCount;
    paginas->Text = QStringLiteral("de ");
    paginas->Left = 500;
    paginas->Top = 2;
    paginas->Width = 40;
    ppLabelUsuario = rotuloListagem(rodape, QString(), 550, 2, 200);
}

void TF_Titulo_Pagar::ppRelatorioBeforePrint()
{
    // The sums live in the form and outlast a print; without this reset a second run would add its
    // rows to the previous totals.
    for (double& s : somas_)
        s = 0;
    if (ppImagemLogo->Tag == 0) {
        // The logo is loaded once; a company without one prints none.
        ppImagemLogo->Tag = 1;
        if (auto logo = U_Rotinas_BD::CarregaLogotipoEmpresa())
            ppImagemLogo->Picture = *logo;
    }
    QString usuario;
    U_Rotinas_BD::RetornaUsuario(usuario);
    ppLabelUsuario->SetCaption(QStringLiteral("Usuário: ") + usuario);
}

void TF_Titulo_Pagar::B_PrintClick(QObject* Sender)
{
    if (Sender != B_Print)
        return;
    const auto marca = [](ui::TCheckBox* c, const QString& legenda) {
        return (c->Checked() ? QStringLiteral("(X) ") : QStringLiteral("( ) ")) + legenda;
    };
    // Read from the controls at the moment of the click, giving for example (X) Abertos   ( )
    // Liquidados.
    ppLabelMarcas->SetCaption(marca(CheckBox1, QStringLiteral("Abertos")) + QStringLiteral("   ") +
                              marca(CheckBox2, QStringLiteral("Liquidados")) + QStringLiteral("   ") +
                              marca(CheckBox3, QStringLiteral("Vencidos")) + QStringLiteral("   ") +
                              marca(CheckBox4, QStringLiteral("PagFor")));
    ppLabelEmpresa->SetCaption(QStringLiteral("Empresa: ") + Combo_Empresa->Text());
    // The report moves through the same query the list is bound to, so the bound controls are
    // detached to keep them from following each record. Each path out of the block below has to
    // enable them again.
    Q_TituloPagar->DisableControls();
    try {
        // The form is created without an owner, so the deleter's Free is what releases it. It goes
        // out of scope at the end of the try block, before the controls are enabled, and also when
        // Execute throws.
        std::unique_ptr<framework::TF_Preview, void (*)(framework::TF_Preview*)> preview(
            ui::CreateForm<framework::TF_Preview>(nullptr), [](framework::TF_Preview* p) { p->Free(); });
        preview->Execute(ppRelatorio);
    } catch (...) {
        Q_TituloPagar->EnableControls();
        throw;
    }
    Q_TituloPagar->EnableControls();
}

} // namespace korvel::payables
