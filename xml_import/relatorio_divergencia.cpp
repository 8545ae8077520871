// The mapping forms' divergence report: the divergences the tax authority returned for the
// company's XMLs imported today, with the user who imported each, shown in the preview window.
#include "xml_import/relatorio_divergencia.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/print/U_Preview.h"
#include "platform/data/query.h"
#include "platform/report/report.h"
#include "platform/ui/forms.h"

#include <cmath>
#include <memory>

namespace korvel::xml_import::comum {

using namespace korvel::report;

namespace {

// Builds a landscape report over a query, refreshes its header texts before printing and shows it
// for one company and the current day. criaRelatorioDivergencia must run first; it leaves the
// query closed and returns the pointers that the other two functions use. mostraDivergencias binds
// the parameters, opens the query and hands the report to the preview. Printing triggers the
// callback given at creation, which is where a caller can run antesDeImprimirDivergencia to fill
// in the logo, company and user.
TQRLabel* rotulo(TQRBand* banda, const QString& texto, int x, int y, int w)
{
    auto* l = banda->Add<TQRLabel>();
    l->SetCaption(texto);
    l->Left = x;
    l->Top = y;
    l->Width = w;
    return l;
}

// One entry drives both a heading and the data field beneath it, so campo must be a column of the
// query's SELECT.
struct Coluna {
    const char* legenda;
    const char* campo;
    int largura;
};

// A4 landscape: 1123 pixels less the margins.
const Coluna kColunas[] = {
    {"Data Importação", "DATA_IMPORTACAO", 120}, {"Usuário", "USUARIO_IMPORTACAO", 110}, {"Cód. Divergencia", "CODIGO_RETORNO_SEFAZ", 95},
    {"Descrição Divergencia", "DESCRICAO_SEFAZ", 400}, {"Chave NFe", "CHAVE_NFE", 330},
};

} // namespace

// Copies of the returned struct share the same objects and are valid only while dono lives.
// antesDeImprimir must hold a callable, as calling an empty std::function throws.
RelatorioDivergencia criaRelatorioDivergencia(QObject* dono, std::function<void()> antesDeImprimir)
{
    RelatorioDivergencia r;
    TQuery*& Q_Divergencia = r.Q_Divergencia;
    TppReport*& ppRDivergencia = r.ppRDivergencia;
    Q_Divergencia = new TQuery(dono);
    Q_Divergencia->setObjectName(QStringLiteral("Q_Divergencia"));
    Q_Divergencia->SetDatabaseName(QStringLiteral("Data_Base"));
    // The (+) outer joins keep a divergence whose return code has no description or whose company
    // has no row; those columns are then null. TRUNC drops the time of the import so that it can
    // equal a whole day.
    for (const char* l : {"SELECT /*PRG #1754*/ D.DATA_IMPORTACAO, D.USUARIO_IMPORTACAO, D.CHAVE_NFE, D.CODIGO_EMPRESA,",
                          "       D.CODIGO_RETORNO_SEFAZ, S.DESCRICAO_SEFAZ, E.RAZAO_SOCIAL",
                          "  FROM KORVEL_MAT.DIVERGENCIA_XML D, KORVEL_MAT.DIVERGENCIAS_SEFAZ S, KORVEL_FIS.EMPRESA E",
                          " WHERE S.CODIGO_RETORNO_SEFAZ(+) = D.CODIGO_RETORNO_SEFAZ",
                          "   AND E.CODIGO_EMPRESA(+) = D.CODIGO_EMPRESA",
                          "   AND D.CODIGO_EMPRESA = :CODIGO_EMPRESA",
                          "   AND TRUNC(D.DATA_IMPORTACAO) = :DATA_IMPORTACAO",
                          " ORDER BY D.DATA_IMPORTACAO, D.CHAVE_NFE"})
        Q_Divergencia->SQL().Add(QString::fromUtf8(l));

    ppRDivergencia = new TppReport(dono);
    ppRDivergencia->setObjectName(QStringLiteral("ppRDivergencia"));
    ppRDivergencia->DataSet = Q_Divergencia;
    ppRDivergencia->DeviceType = QStringLiteral("Screen");
    ppRDivergencia->SetOrientation(poLandscape);
    ppRDivergencia->Page.TopMargin = ppRDivergencia->Page.BottomMargin = 6.35;
    ppRDivergencia->Page.LeftMargin = ppRDivergencia->Page.RightMargin = 6.35;
    ppRDivergencia->BeforePrint = [antesDeImprimir](TQuickRep*, bool&) { antesDeImprimir(); };

    auto* cabecalho = ppRDivergencia->CreateBand(rbPageHeader);
    cabecalho->Height = 92;
    r.logo = cabecalho->Add<TQRImage>();
    r.logo->Left = 0;
    r.logo->Top = 0;
    r.logo->Width = 90;
    r.logo->Height = 50;
    r.logo->Stretch = true;
    auto* titulo = rotulo(cabecalho, QStringLiteral("RELATÓRIO DE DIVERGENCIAS DA IMPORTAÇÃO DO XML DA NFe - ENTRADA"), 100, 4, 900);
    titulo->Font.setPointSize(12);
    titulo->Font.setBold(true);
    r.empresa = rotulo(cabecalho, QStringLiteral("Empresa:"), 100, 34, 700);
    int x = 0;
    // Each column starts 4 pixels after the previous one ends: 0, 124, 238, 337 and 741, the last
    // ending at 1071. A wider column must still fit the printable width.
    for (const Coluna& c : kColunas) {
        rotulo(cabecalho, QString::fromUtf8(c.legenda), x, 72, c.largura)->Font.setBold(true);
        x += c.largura + 4;
    }

    auto* detalhe = ppRDivergencia->CreateBand(rbDetail);
    detalhe->Height = 18;
    x = 0;
    // Repeats the heading's steps, gap included; changing just one of the loops would shift the
    // data away from its caption.
    for (const Coluna& c : kColunas) {
        auto* t = detalhe->Add<TQRDBText>();
        t->DataSet = Q_Divergencia;
        t->DataField = QString::fromLatin1(c.campo);
        t->Left = x;
        t->Width = c.largura;
        x += c.largura + 4;
    }

    auto* rodape = ppRDivergencia->CreateBand(rbPageFooter);
    rodape->Height = 22;
    rotulo(rodape, QStringLiteral("Sistemas Corporativos - KORVEL"), 0, 2, 240);
    r.usuario = rotulo(rodape, QStringLiteral("Usuário:"), 260, 2, 220);
    auto* emissao = rodape->Add<TQRSysData>();
    emissao->Data = qrsDateTime;
    emissao->Text = QStringLiteral("Emissão: ");
    emissao->Left = 500;
    emissao->Top = 2;
    emissao->Width = 220;
    auto* pagina = rodape->Add<TQRSysData>();
    pagina->Data = qrsPageNumber;
    pagina->Text = QStringLiteral("Página ");
    pagina->Left = 900;
    pagina->Top = 2;
    pagina->Width = 70;
    auto* paginas = rodape->Add<TQRSysData>();
    paginas->Data = qrsPageCount;
    paginas->Text = QStringLiteral("de ");
    // Starts where the page number's field ends (900 + 70), so the two read as one phrase, such as
    // Página 2 de 5.
    paginas->Left = 970;
    paginas->Top = 2;
    paginas->Width = 60;
    return r;
}

void antesDeImprimirDivergencia(RelatorioDivergencia& r, double CodigoEmpresa)
{
    if (r.logo->Tag == 0) {
        // The logo is loaded once; a company without one prints none.
        r.logo->Tag = 1;
        // Tag is already 1 here, so an empty result is not tried again on the next print.
        if (auto logo = U_Rotinas_BD::CarregaLogotipoEmpresa())
            r.logo->Picture = *logo;
    }
    Variant razao;
    U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_FIS.EMPRESA"), QStringLiteral("RAZAO_SOCIAL"), QStringLiteral("CODIGO_EMPRESA"),
                                  razao, Variant(CodigoEmpresa));
    // A null name leaves just the prefix in the caption.
    r.empresa->SetCaption(QStringLiteral("Empresa: ") + (razao.IsNull() ? QString() : razao.AsString()));
    QString usuario;
    U_Rotinas_BD::RetornaUsuario(usuario);
    r.usuario->SetCaption(QStringLiteral("Usuário: ") + usuario);
}

void mostraDivergencias(RelatorioDivergencia& r, double CodigoEmpresa)
{
    TQuery* Q_Divergencia = r.Q_Divergencia;
    // Closing first makes a repeated call run the query again with the new values.
    Q_Divergencia->Close();
    Q_Divergencia->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(CodigoEmpresa);
    // floor cuts the time of day, 45000.75 becoming 45000, to match the TRUNC in the query.
    Q_Divergencia->ParamByName(QStringLiteral("DATA_IMPORTACAO"))->SetAsDate(std::floor(U_Rotinas_BD::RetornaDataServidor()));
    Q_Divergencia->Open();
    // The window has no owner, so the deleter releases it through Free, also when Execute throws.
    // It is gone as soon as this function ends.
    std::unique_ptr<framework::TF_Preview, void (*)(framework::TF_Preview*)> preview(ui::CreateForm<framework::TF_Preview>(nullptr),
                                                                                   [](framework::TF_Preview* p) { p->Free(); });
    preview->Execute(r.ppRDivergencia);
}

} // namespace korvel::xml_import::comum
