// Builds the invoice detail form from its layout rows and datasets, and holds its language table.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Textos.h"

#include "framework/bases/translation.h"
#include "framework/core/U_Rotinas_BD.h"
#include "framework/forms/leiaute_tela.h"
#include "framework/forms/screen_helpers.h"
#include "invoices/U_Consulta_Divergencia_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Anexos_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Custo_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Documentos_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Historico_Equipamento_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Item_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Ordem_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Outra_Tributacao_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Tributacao_Novo.h"
#include "invoices/U_Nota_Entrada_Frete_Novo.h"
#include "invoices/U_Nota_Entrada_Novo.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"
#include "platform/ui/timers.h"

#include <QDate>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>

namespace korvel::invoices {

using namespace korvel::ui;
namespace txt = detalhe_txt;

namespace {
namespace nota_entrada_detalhe_novo_tela_local {

// Language table of the form: a component name or IDS_ key with three text slots, of which the
// first is filled. It is a function-local static, built on first use and returned by reference, so
// the constructor and FormCreate work on the same entries. The menu entries repeat the names given
// to MontaMenu, so a renamed item has to be changed in both places.
const std::vector<framework::TranslationEntry>& tabelaTraducao()
{
    static const std::vector<framework::TranslationEntry> t = {
        {QStringLiteral("b_conferir_nota"), {txt::FecharNota, QString(), QString()}},
        {QStringLiteral("btnProtocolo"), {QStringLiteral("Protocolo"), QString(), QString()}},
        {QStringLiteral("b_EnviarAnalise"), {QStringLiteral("Enviar para Análise"), QString(), QString()}},
        {QStringLiteral("FecharNota1"), {txt::MenuFecharNota, QString(), QString()}},
        {QStringLiteral("BaixarDivergencias1"), {QStringLiteral("Baixar Divergências"), QString(), QString()}},
        {QStringLiteral("ReabrirDivergencias1"), {QStringLiteral("Reabrir Divergências"), QString(), QString()}},
        {QStringLiteral("Protocolo1"), {QStringLiteral("Protocolo"), QString(), QString()}},
        {QStringLiteral("IDS_0"), {txt::RegraFinanceira, QString(), QString()}},
        {QStringLiteral("IDS_1"), {txt::Solicitante, QString(), QString()}},
        {QStringLiteral("IDS_2"), {txt::SomaInvoices, QString(), QString()}},
        {QStringLiteral("IDS_3"), {txt::Divergencias, QString(), QString()}},
    };
    return t;
}

} // namespace nota_entrada_detalhe_novo_tela_local
} // namespace

// Builds the form in a fixed order: layout rows and datasets, then column stacking, language
// table, event handlers, the setup of each tab, and last the invoice's data source. Later steps
// use controls and datasets made by earlier ones through plain pointers, so moving a call up can
// make it reach something that does not exist yet.
TF_Nota_Entrada_Detalhe_Novo::TF_Nota_Entrada_Detalhe_Novo(QWidget* owner, TDataSource* notaEntrada)
    : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Novo"));
    registraNotaDeOrigem();
    SetCaption(txt::Caption);
    SetBorderIcons(biSystemMenu | biMinimize | biMaximize);
    SetClientSize(1280, 760);

    // The rows of the layout source, in the order a clerk tabs through them; the datasets come
    // before the grids that show them.
    auto monta = [this](const std::vector<framework::ItemLeiaute>& itens) {
        // Each layout call adds its header controls to boundHeader_, so the list grows across all
        // the calls below and follows their order.
        boundHeader_ << framework::MontaLeiaute(this, itens).cabecalho;
    };
    monta(leiauteCabecalho());
    // Each row gives the item's object name, its caption, the member that receives the created
    // item and, for some, the name of a button belonging to the same action. The caption "-" makes
    // N2 a separator line.
    framework::MontaMenu(this, PopupMenu1,
                         {{QStringLiteral("N2"), QStringLiteral("-"), &N2, {}},
                          {QStringLiteral("FecharNota1"), txt::MenuFecharNota, &FecharNota1, QStringLiteral("b_conferir_nota")},
                          {QStringLiteral("BaixarDivergencias1"), QStringLiteral("Baixar Divergências"), &BaixarDivergencias1, {}},
                          {QStringLiteral("ReabrirDivergencias1"), QStringLiteral("Reabrir Divergências"), &ReabrirDivergencias1, {}},
                          {QStringLiteral("Protocolo1"), QStringLiteral("Protocolo"), &Protocolo1, QStringLiteral("btnProtocolo")}});
    monta(leiauteColunas());
    monta(leiautePaginaInferior());
    monta(leiauteRodape());
    // The three groups of datasets are created between the layout blocks because the link rows,
    // pages and item grid that follow are bound to them.
    criaConsultasItens();
    criaConsultasFinanceiro();
    criaConsultasVinculos();
    monta(leiauteVinculos());
    monta(leiautePaginas());
    montaGradeItens();
    monta(leiauteAbasImpostosFinanceiro());
    monta(leiauteAbasDocumentos());
    // Has to follow the two blocks of tab rows above, since it uses the tax, cost, title and
    // related-document grids straight away.
    ligaGradesDasAbas();
    montaConferencia();

    // Each column stacks its boxes; a hidden box takes no room.
    for (const char* coluna : {"pnColunaDireita1", "pnColunaDireita2", "pnColunaDireita3"}) {
        // The columns are found by object name and used without a test, so these three names must
        // match the ones in the layout rows.
        auto* c = findChild<TPanel*>(QString::fromLatin1(coluna));
        for (TControl* box : c->ControlList())
            box->SetAlign(alTop);
        // The boxes are laid out inside each column first; the form itself is aligned after the
        // loop, once the columns have settled.
        c->AlignControls();
    }
    AlignControls();

    // Created before the handlers are attached because FormCreate passes this object to
    // AplicaTraducao.
    siLang_F_Nota_Entrada_Detalhe_Novo = framework::CriaTabelaTraducao(this, QStringLiteral("siLang_F_Nota_Entrada_Detalhe_Novo"),
                                                                      nota_entrada_detalhe_novo_tela_local::tabelaTraducao());
    // Only assigns the handler. FormCreate runs when the create event fires, not at this line, so
    // the auxiliary forms it makes are not available to the rest of the constructor.
    OnCreate = [this](QObject* s) { FormCreate(s); };
    montaCabecalho();
    OnShow = [this](QObject* s) { FormShow(s); };
    OnClose = [this](QObject* s, TCloseAction& a) { FormClose(s, a); };
    OnDestroy = [this](QObject* s) { FormDestroy(s); };
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    // A callable member that forwards to the method of nearly the same name, differing only in the
    // case of its first letter. It captures this form, so a copy of it must not be used after the
    // form is gone.
    EnviaWebHookReclassificacao = [this](bool exclusao) { enviaWebHookReclassificacao(exclusao); };
    configuraFechamento();

    configuraItensTributacao();
    configuraAnexos();
    configuraBoletins();
    configuraTitulosPagar();
    configuraCusto();
    configuraHistoricoEquipamento();
    configuraContrato();
    configuraOrdens();
    configuraDocumentos();
    configuraAbas();
    // Needs the key panel, its buttons and the timer from the layout, and reads the positions of
    // the panels to place its labels, so it comes after the alignment above.
    criaConsultaSefaz();
    // Comes last so that, when the invoice's data arrives, the controls, datasets and handlers
    // that may react to it are already in place.
    SetDS_Nota_Entrada(notaEntrada);
}

// The grids' menus and the columns the form's code names.
void TF_Nota_Entrada_Detalhe_Novo::ligaGradesDasAbas()
{
    // The menu is owned by the form and shared with the grid by pointer only. Its items name the
    // buttons for adding and removing a tax, so menu and buttons stand for the same two actions.
    PopupMenu5 = new TPopupMenu(this, QStringLiteral("PopupMenu5"));
    framework::MontaMenu(this, PopupMenu5,
                         {{QStringLiteral("MenuItem1"), QStringLiteral("Adiciona"), &MenuItem1, QStringLiteral("b_adiciona_tributacao")},
                          {QStringLiteral("MenuItem3"), QStringLiteral("Exclui"), &MenuItem3, QStringLiteral("b_exclui_tributacao")}});
    grd_Tributacao->SetPopupMenu(PopupMenu5);
    // The columns are looked up once by field name and kept in members for the form's other code.
    // The names must match the fields in the layout rows of this grid; a renamed field has to be
    // changed here as well.
    view_DistribuicaoCustoDESCRICAO_EMPENHO = view_DistribuicaoCusto->GetColumnByFieldName(QStringLiteral("DESCRICAO_EMPENHO"));
    view_DistribuicaoCustoCONTA = view_DistribuicaoCusto->GetColumnByFieldName(QStringLiteral("CONTA"));
    view_DistribuicaoCustoDESCRICAO_CONTA_CONTABIL = view_DistribuicaoCusto->GetColumnByFieldName(QStringLiteral("DESCRICAO_CONTA_CONTABIL"));
    PopupMenuCusto = new TPopupMenu(this, QStringLiteral("PopupMenuCusto"));
    // These items, like those of the titles menu below, name no button, so their actions have to
    // be attached to the item members themselves.
    framework::MontaMenu(this, PopupMenuCusto,
                         {{QStringLiteral("AdicionaCusto1"), QStringLiteral("Adiciona"), &AdicionaCusto1, {}},
                          {QStringLiteral("ModificaCusto1"), QStringLiteral("Modifica"), &ModificaCusto1, {}},
                          {QStringLiteral("ExcluiCusto1"), QStringLiteral("Exclui"), &ExcluiCusto1, {}}});
    grd_DistribuicaoCusto->SetPopupMenu(PopupMenuCusto);
    PopupMenuTitulos = new TPopupMenu(this, QStringLiteral("PopupMenuTitulos"));
    framework::MontaMenu(this, PopupMenuTitulos,
                         {{QStringLiteral("AdicionaTitulo1"), QStringLiteral("Adiciona"), &AdicionaTitulo1, {}},
                          {QStringLiteral("ModificaTitulo1"), QStringLiteral("Modifica"), &ModificaTitulo1, {}},
                          {QStringLiteral("ExcluiTitulo1"), QStringLiteral("Exclui"), &ExcluiTitulo1, {}}});
    grd_Titulo_Pagar->SetPopupMenu(PopupMenuTitulos);
    view_DocRelacionadosRateio = view_DocRelacionados->GetColumnByFieldName(QStringLiteral("VALOR_RATEIO"));
}

// Runs after the constructor, when the whole form exists. The base class goes first so that its
// own setup is done before the texts are translated and the auxiliary forms are created.
void TF_Nota_Entrada_Detalhe_Novo::FormCreate(QObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
    framework::AplicaTraducao(this, siLang_F_Nota_Entrada_Detalhe_Novo, nota_entrada_detalhe_novo_tela_local::tabelaTraducao());
    // The result label starts empty and gets its text only from the key check and the
    // synchronization.
    LblResultadoSefaz->SetCaption(QString());
    // The auxiliary forms are created once here and kept for reuse instead of being built at each
    // opening. They are given no owner, so do not count on this form's destruction to remove them.
    F_Nota_Entrada_Frete_Novo = CreateForm<TF_Nota_Entrada_Frete_Novo>(nullptr);
    F_Nota_Entrada_Detalhe_Ordem_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Ordem_Novo>(nullptr);
    F_Nota_Entrada_Detalhe_Item_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Item_Novo>(nullptr);
    F_Nota_Entrada_Detalhe_Outra_Tributacao_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Outra_Tributacao_Novo>(nullptr);
    F_Consulta_Divergencia_Detalhe_Novo = CreateForm<TF_Consulta_Divergencia_Detalhe_Novo>(nullptr);
    F_Nota_Entrada_Detalhe_Custo_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Custo_Novo>(nullptr);
    F_Nota_Entrada_Detalhe_Historico_Equipamento_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Historico_Equipamento_Novo>(nullptr);
    F_Nota_Entrada_Detalhe_Tributacao_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Tributacao_Novo>(nullptr);
    F_Nota_Entrada_Detalhe_Documentos_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Documentos_Novo>(nullptr);
    // The documents form gets a plain pointer back to this one, set right after creation so that
    // it is there before the form is first used. It must not be used once this form has been
    // destroyed.
    F_Nota_Entrada_Detalhe_Documentos_Novo->Nota = this;
    F_Nota_Entrada_Detalhe_Anexos_Novo = CreateForm<TF_Nota_Entrada_Detalhe_Anexos_Novo>(nullptr);
    // Starts at zero, so no supplier code from a search is carried into a newly created form.
    codigo_fornecedor_pesquisa_lupa = 0;
}

} // namespace korvel::invoices
