// The page of the bank of the modality arranged for the row's payment form: which sub-page is
// active and shown, which panels and fields, the captions, and the payee defaults copied from the
// payable title into a new row.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "framework/core/U_Rotinas_BD.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"

namespace korvel::payables {

using namespace korvel::ui;

namespace {

// An exact, case-sensitive comparison of the text, so "1" does not match "01"; an empty code
// matches nothing unless the list holds an empty string.
bool em(const QString& codigo, std::initializer_list<const char*> codigos)
{
    for (const char* c : codigos)
        if (codigo == QLatin1String(c))
            return true;
    return false;
}

// Panels of a tax sub-page that a payment form shows; the others of the set are hidden.
enum Painel : unsigned {
    // Each flag is a single bit, so a payment form's panels can be joined with | and tested one by
    // one in Pagina::paineis().
    Exerc = 1u << 0,
    Parc = 1u << 1,
    Rec = 1u << 2,
    Outr = 1u << 3,
    Ie = 1u << 4,
    Div = 1u << 5,
    TSv = 1u << 6,
    Hon = 1u << 7,
    CodPag = 1u << 8,
    Ref = 1u << 9,
    // The highest flag, and the bound of the loop in Pagina::paineis(): a flag added after it is
    // not reached until that bound moves too, and it also needs a name in Pagina::painel().
    TipoDoc = 1u << 10,
};
// The seven panels that each tax branch below sets, bits 0 to 6, which make 127. Hon, CodPag and
// Ref are joined to the set for Itaú and Bradesco, and TipoDoc for Unibanco, so their control
// names are asked for on those pages alone.
constexpr unsigned kPaineisComuns = Exerc | Parc | Rec | Outr | Ie | Div | TSv;

// The payee area is an outer panel and a document panel. NomeEDocumento shows both, SoNome hides
// the document panel, Nenhum hides both; padroesFavorecido() later reads that visibility to decide
// what a new row keeps.
enum class Favorecido { NomeEDocumento, SoNome, Nenhum };

} // namespace

// While a page is being arranged the step is queued, and ConfiguraPaginaBanco() runs the queue at
// its end in the order of the calls; at other times it runs at once. A queued step outlives the
// function that made it, so it may capture the window but not a local of that function.
void TF_Titulo_Pagar_Detalhe_Modalidade::adia(std::function<void()> passo)
{
    if (configurando_)
        adiados_.push_back(std::move(passo));
    else
        passo();
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraPaginaBanco()
{
    TQuery* m = MainTable;
    if (!m || !m->Active())
        return;
    // The steps of other concerns (field list, bar-code layout, bank-name lookups) run once the
    // page and the defaults are set, so that one of them failing leaves the page arranged.
    const bool externo = !configurando_;
    // The outer call is recognised by the flag's old value, which is why that is read before this
    // line raises it. A nested call finds it raised, arranges the page again and leaves both the
    // flag and the queue to the outer call.
    configurando_ = true;
    // Both controls are hidden before the bank is known, because the window is reused from row to
    // row: the Bradesco Pix forms show this tab again and some Santander forms show the
    // observation panel.
    TabPix->SetTabVisible(false);
    pnlObservacao->SetVisible(false);
    // The bank number picks the branch, and the payment code is then read by that bank's own
    // rules. The same code can mean different pages: "05" opens the credit page for Itaú and the
    // tax page for Unibanco.
    const int banco = comum::inteiro(m->FieldByName(QStringLiteral("CODIGO_BANCO_MODALIDADE"))->Value());
    const QString codigo = m->FieldByName(QStringLiteral("MODALIDADE_PAGAMENTO"))->AsString();
    try {
        switch (banco) {
        case 1: configuraBrasil(codigo); break;
        case 33: configuraSantander(codigo); break;
        case 341: configuraItau(codigo); break;
        case 356: configuraReal(codigo); break;
        case 409: configuraUnibanco(codigo); break;
        case 237: configuraBradesco(codigo); break;
        case 41:
            ConfiguraPaginaBanrisul();
            LimpaCamposBanrisul();
            break;
        case 422:
            ConfiguraPaginaSafra();
            LimpaCamposSafra();
            break;
        case 637:
            ConfiguraPaginaSofisa();
            LimpaCamposSofisa();
            break;
        case 745: configuraCitibank(codigo); break;
        case 756:
            ConfiguraPaginaSicoob();
            LimpaCamposSicoob();
            break;
        default: break;
        }
        // Has to follow the bank's branch, since it decides what to copy or clear from the panels
        // and tabs that the branch has just shown or hidden.
        padroesFavorecido();
    } catch (...) {
        // The outermost call alone resets the state; a nested one rethrows and leaves that to it.
        // Without the reset, later steps would be queued with nobody to run them, and the steps of
        // the failed arrangement would run after the next one.
        if (externo) {
            configurando_ = false;
            adiados_.clear();
        }
        throw;
    }
    // A nested call stops here with its steps still queued, so they run after the outer call has
    // finished its own page and defaults.
    if (!externo)
        return;
    // The flag falls and the queue is emptied before the first step runs. A step that calls adia()
    // then runs its work directly, and one that arranges the page again starts from an empty
    // queue. If a step throws, those after it are dropped with the local list.
    configurando_ = false;
    auto passos = std::move(adiados_);
    adiados_.clear();
    for (auto& passo : passos)
        passo();
}

namespace {

// What the branches share: a sub-page alone on its control, panels shown or hidden, enabling.
struct Pagina {
    TF_Titulo_Pagar_Detalhe_Modalidade* w;
    TQuery* m;
    // The ending of the bank's control names: with "BB", the payee panel is looked up as
    // "pnlFavorecidoBB". The few names that do not follow the pattern are handled in painel() and
    // exercicio().
    QString suf;

    TControl* c(const QString& nome) const { return w->Ctl<TControl>(nome); }
    TTabSheet* folha(const QString& nome) const { return w->Ctl<TTabSheet>(nome); }
    void mostra(const QString& nome, bool on) const { c(nome)->SetVisible(on); }
    void habilita(const QString& nome, bool on) const { c(nome)->SetEnabled(on); }
    void legenda(const QString& nome, const QString& texto) const { c(nome)->SetCaption(texto); }
    // Only this sub-page: active, its tab shown, the other tabs of its control hidden.
    void so(const QString& nome) const
    {
        // The sub-page's own page control is the one walked, so tabs on other controls keep their
        // state. The page is made active after its tab has been shown.
        TTabSheet* x = folha(nome);
        TPageControl* pc = x->PageControl();
        for (int i = 0; i < pc->PageCount(); ++i)
            pc->Pages(i)->SetTabVisible(pc->Pages(i) == x);
        pc->SetActivePage(x);
    }
    // Unlike so(), this leaves the sibling tabs as they are, for forms that may need two tabs at
    // once, such as code "11" with FGTS; the caller then sets the siblings through aba().
    void ativa(const QString& nome) const
    {
        TTabSheet* x = folha(nome);
        x->SetTabVisible(true);
        x->PageControl()->SetActivePage(x);
    }
    void aba(const QString& nome, bool on) const { folha(nome)->SetTabVisible(on); }
    // With no names given, both panels come from the suffix: for "Itau" they are
    // "pnlFavorecidoItau" and "pnlDadosFavorecidoItau".
    void favorecido(Favorecido f, const QString& nome = QString(), const QString& documento = QString()) const
    {
        mostra(nome.isEmpty() ? QStringLiteral("pnlFavorecido") + suf : nome, f != Favorecido::Nenhum);
        mostra(documento.isEmpty() ? QStringLiteral("pnlDadosFavorecido") + suf : documento, f == Favorecido::NomeEDocumento);
    }
    QString painel(Painel p) const
    {
        switch (p) {
        // The Real page's exercise panel has no suffix, and neither has Itaú's payment-code panel
        // below, so for these the bank has to be tested before the name is built.
        case Exerc: return suf == QLatin1String("Real") ? QStringLiteral("pnlDataExercicio") : QStringLiteral("pnlDataExercicio") + suf;
        case Parc: return QStringLiteral("pnlParcelaTributo") + suf;
        case Rec: return QStringLiteral("pnlReceitaTributo") + suf;
        case Outr: return QStringLiteral("pnlValorOutrasEntidades") + suf;
        case Ie: return QStringLiteral("pnlIeTributo") + suf;
        case Div: return QStringLiteral("pnlDividaAtivaTributo") + suf;
        case TSv: return QStringLiteral("pnlTipoServicoTributo") + suf;
        case Hon: return QStringLiteral("pnlHonorario") + suf;
        case CodPag: return suf == QLatin1String("Itau") ? QStringLiteral("pnlCodigoPagamento") : QStringLiteral("pnlCodigoPagamento") + suf;
        case Ref: return QStringLiteral("pnlNumReferencia") + suf;
        case TipoDoc: return QStringLiteral("pnlTipoDocumentoTribUnb");
        }
        return QString();
    }
    // The panels of the set: those named shown, the others hidden.
    void paineis(unsigned mostrados, unsigned conjunto) const
    {
        // Panels outside the set keep their state, and a bit in mostrados that is not in the set
        // has no effect. Example: Exerc | Outr is 1 + 8 = 9; over the common set of 127 it shows
        // bits 1 and 8 and hides 2, 4, 16, 32 and 64.
        for (unsigned bit = 1; bit <= TipoDoc; bit <<= 1)
            if (conjunto & bit)
                mostra(painel(Painel(bit)), (mostrados & bit) != 0);
    }
    void exercicio(const QString& texto) const
    {
        legenda(suf == QLatin1String("Real") ? QStringLiteral("lblExercicio") : QStringLiteral("lblExercicio") + suf, texto);
    }
    void escreve(const char* coluna, const QString& valor) const
    {
        // Outside an edit the value is silently not written, so arranging the page for a row that
        // is merely being looked at does not change it.
        if (comum::emEdicao(m))
            m->FieldByName(QString::fromLatin1(coluna))->SetAsString(valor);
    }
    void opcao(const QString& grupo, int i, bool on) const
    {
        // A position without a button is passed over, so callers may use fixed positions without
        // first asking how many options the group has.
        if (QRadioButton* b = w->Ctl<TDBRadioGroup>(grupo)->Buttons(i))
            b->setEnabled(on);
    }
    // Asked by the branches of code "11" for Banco do Brasil and Real: when true, the tax tab is
    // shown beside the bill page to hold the FGTS panel.
    bool fgts() const { return comum::inteiro(m->FieldByName(QStringLiteral("PAGAMENTO_FGTS"))->Value()) == 1; }
};

// Service-type options of the Bradesco CNAB 240 and Itaú credit and bill sub-pages.
bool opcaoServico(bool itau, int opcao, const QString& c)
{
    // The case number is the position of the radio button in the group, so reordering the options
    // on the form means reordering these lists. Example: "01" allows all positions but 3, while
    // "30" allows position 2 alone; "13" allows position 2 for Itaú and none for Bradesco.
    switch (opcao) {
    case 0: return em(c, {"01", "02", "03", "05", "10", "41"});
    case 1: return em(c, {"01", "02", "03", "10", "41"});
    case 2:
        return itau ? em(c, {"01", "02", "03", "05", "06", "07", "10", "13", "30", "31", "41", "43"})
                    : em(c, {"01", "02", "03", "05", "10", "30", "31", "41", "43"});
    case 3: return itau ? em(c, {"16", "17", "18", "19", "21", "22", "25", "27", "28", "29"}) : em(c, {"16", "17", "18", "19", "21", "22", "25", "27"});
    case 4: return itau ? em(c, {"01", "02", "03", "10", "41", "60"}) : em(c, {"01", "02", "03", "04", "10", "41"});
    case 5: return em(c, {"01", "02", "03", "05", "10", "41"});
    // Positions 6 and 7 differ from the default in leaving out "05"; the default serves position 8
    // and beyond.
    case 6:
    case 7: return em(c, {"01", "02", "03", "10", "41"});
    default: return em(c, {"01", "02", "03", "05", "10", "41"});
    }
}
bool opcaoServicoDup(bool itau, int opcao, const QString& c)
{
    // The same scheme for the three options of the bill page. "30" allows positions 0 and 1, "19"
    // allows position 2, and "13" allows 0 and 1 for Itaú but just 1 for Bradesco.
    switch (opcao) {
    case 0: return itau ? em(c, {"13", "30", "31"}) : em(c, {"30", "31"});
    case 1: return em(c, {"13", "30", "31"});
    default: return em(c, {"19", "28"});
    }
}

// Sets both groups whichever sub-page is showing, so options disabled for the previous payment
// code are enabled again when the new code allows them.
void servicos(const Pagina& p, const QString& grupo, const QString& grupoDup, bool itau, const QString& c)
{
    auto* g = p.w->Ctl<TDBRadioGroup>(grupo);
    for (int i = 0; i < g->Items().size(); ++i)
        p.opcao(grupo, i, opcaoServico(itau, i, c));
    // The three positions match the three cases of opcaoServicoDup(), where anything past 1 falls
    // into the default.
    for (int i = 0; i < 3; ++i)
        p.opcao(grupoDup, i, opcaoServicoDup(itau, i, c));
    g->update();
    p.w->Ctl<TDBRadioGroup>(grupoDup)->update();
}

void contaHabilitada(const Pagina& p, const QString& suf, bool on)
{
    // Fields and their labels are switched together, so a disabled account is also greyed in its
    // captions.
    for (const char* n : {"dbAgForn", "dbDigAgForn", "dbCcForn", "dbDigCcForn", "lblAgForn", "lblDigAgForn", "lblContaForn", "lblDigContaForn"})
        p.habilita(QString::fromLatin1(n) + suf, on);
}

} // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::configuraBrasil(const QString& c)
{
    const Pagina p{this, MainTable, QStringLiteral("BB")};
    if (em(c, {"01", "02", "03", "04", "05", "10"})) {
        p.so(QStringLiteral("TabCreditoCCBB"));
        p.favorecido(Favorecido::NomeEDocumento);
    } else if (em(c, {"30", "31"})) {
        p.so(QStringLiteral("TabDupBancariaBB"));
        p.favorecido(Favorecido::NomeEDocumento);
        adia([this] { MontaGradeCamposBoleto(); });
    } else if (c == QLatin1String("11")) {
        // Code "11" keeps the bill page active and may show the tax tab with it. With FGTS marked,
        // the tax tab appears with its FGTS panel and none of the common panels; otherwise the tab
        // is hidden and FINALIDADE_DOC is set to "98".
        p.ativa(QStringLiteral("TabDupBancariaBB"));
        p.aba(QStringLiteral("TabCreditoCCBB"), false);
        p.aba(QStringLiteral("TabTributoBB"), p.fgts());
        p.favorecido(Favorecido::SoNome);
        p.mostra(QStringLiteral("pnlFGTSBB"), p.fgts());
        p.paineis(0, kPaineisComuns);
        if (!p.fgts())
            p.escreve("FINALIDADE_DOC", QStringLiteral("98"));
        adia([this] { MontaGradeCamposBoleto(); });
    } else if (em(c, {"16", "17", "18", "21", "22", "23", "24"})) {
        p.so(QStringLiteral("TabTributoBB"));
        p.favorecido(Favorecido::Nenhum);
        // The exercise panel is common to all these codes and each code adds its own. "17" ends
        // with Exerc | Outr; the last branch serves "22", "23" and "24" and ends with Exerc | Parc
        // | Outr | Ie | Div.
        unsigned paineis = Exerc;
        QString exercicio = QStringLiteral("Exercício (MMAAAA)");
        if (c == QLatin1String("16")) {
            paineis |= Outr;
            exercicio = QStringLiteral("Exercício (DDMMAAAA)");
        } else if (c == QLatin1String("17")) {
            paineis |= Outr;
        } else if (c == QLatin1String("18")) {
            paineis |= Rec | Outr;
        } else if (c == QLatin1String("21")) {
            paineis |= Ie;
            exercicio = QStringLiteral("Exercício (MMAAAA) / N° Parcela");
        } else {
            paineis |= Parc | Outr | Ie | Div;
        }
        p.paineis(paineis, kPaineisComuns);
        p.exercicio(exercicio);
        // A row with code "11" may have left this panel showing, so the other tax forms hide it
        // explicitly.
        p.mostra(QStringLiteral("pnlFGTSBB"), false);
        p.mostra(QStringLiteral("pnlTipoServicoTributoBB"), false);
    }
    // From here on the settings apply to any code, even one that matched no branch above. Each is
    // written as a condition that gives both on and off, which undoes what the previous row left.
    p.habilita(QStringLiteral("dbeCodBancoForn"), c != QLatin1String("10"));
    // Codes "02" and "10" lock the payee's branch and account, whereas the bank field above is
    // locked by "10" alone.
    for (const char* n : {"dbAgFornBB", "dbDigAgFornBB", "dbCcFornBB", "dbDigCcFornBB"})
        p.habilita(QString::fromLatin1(n), !em(c, {"02", "10"}));
    p.opcao(QStringLiteral("rgTipoServicoBB"), 0, c != QLatin1String("05"));
    p.habilita(QStringLiteral("rgTipoServicoDupBB"), !em(c, {"30", "31"}));
    p.mostra(QStringLiteral("pnlTipoServPagBB"), c != QLatin1String("04"));
    p.mostra(QStringLiteral("ckPagFGTSBB"), c == QLatin1String("11"));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::configuraSantander(const QString& c)
{
    const Pagina p{this, MainTable, QStringLiteral("Santander")};
    // The text shown in the payment-form control is preferred as the tab caption; the row's own
    // description stands in while that control is empty.
    const QString lista = dbFormaLancamentoSantander->Text();
    const QString t = lista.isEmpty() ? MainTable->FieldByName(QStringLiteral("DESCRICAO_MODALIDADE"))->AsString() : lista;
    const QString prefixo = QStringLiteral("Tributos e Impostos SEM código de barras - ") + t;
    PageControl1->SetActivePage(TabSantander);
    // The account-type and clearing-house panels go together and are shown for code "03" alone;
    // the other credit forms pass false.
    auto credito = [&](bool contaECamara) {
        p.so(QStringLiteral("TabCreditoCCSantander"));
        p.legenda(QStringLiteral("TabCreditoCCSantander"), t);
        p.favorecido(Favorecido::NomeEDocumento);
        p.mostra(QStringLiteral("pnlTipoContaSantander"), contaECamara);
        p.mostra(QStringLiteral("pnlCamaraCompensacaoSantander"), contaECamara);
        p.mostra(QStringLiteral("pnlTipoServicoSantander"), true);
    };
    // The caption of the tax tab is the fixed prefix followed by the payment form's name, and the
    // payee area is hidden, which makes padroesFavorecido() clear the payee's name and document on
    // a new row.
    auto tributo = [&](unsigned paineis, const QString& exercicio) {
        p.so(QStringLiteral("TabTributoSantander"));
        p.legenda(QStringLiteral("TabTributoSantander"), prefixo);
        p.favorecido(Favorecido::Nenhum);
        p.paineis(paineis, kPaineisComuns);
        p.exercicio(exercicio);
    };
    auto referencia = [&](bool on) {
        p.habilita(QStringLiteral("lblReferenciaTributoSantander"), on);
        p.habilita(QStringLiteral("dbeReferenciaTributoSantander"), on);
    };
    if (em(c, {"01", "05", "10"})) {
        credito(false);
        p.mostra(QStringLiteral("pnlFGTSSantander"), false);
    } else if (c == QLatin1String("03")) {
        credito(true);
        p.mostra(QStringLiteral("pnlFGTSSantander"), false);
    } else if (em(c, {"20", "35"})) {
        credito(false);
    } else if (c == QLatin1String("11")) {
        p.so(QStringLiteral("TabContasTributosComCodigoBarrasSantander"));
        p.legenda(QStringLiteral("TabContasTributosComCodigoBarrasSantander"), t);
        p.favorecido(Favorecido::NomeEDocumento);
        // Queued, as is the grid step below, while FINALIDADE_DOC between them is written at once.
        // The column therefore has its value before either step runs, and the layout is switched
        // before the grid is built.
        adia([this] { AlternaLayoutContasTributos(QStringLiteral("B")); });
        p.escreve("FINALIDADE_DOC", QStringLiteral("98"));
        adia([this] { MontaGradeCamposBoleto(); });
    } else if (c == QLatin1String("16")) {
        tributo(Exerc | Outr | TSv, QStringLiteral("Exercício (\"DDMMAAAA\")"));
        p.mostra(QStringLiteral("pnlFGTSSantander"), false);
        referencia(true);
    } else if (c == QLatin1String("17")) {
        tributo(Exerc | Outr | TSv, QStringLiteral("Exercício (\"MMAAAA\")"));
        p.mostra(QStringLiteral("pnlFGTSSantander"), false);
        referencia(false);
    } else if (c == QLatin1String("18")) {
        tributo(Exerc | Rec | Outr | TSv, QStringLiteral("Exercício (\"DDMMAAAA\")"));
    } else if (em(c, {"22", "23", "24"})) {
        tributo(Exerc | Parc | Ie | Div | TSv, QStringLiteral("Exercício (\"MMAAAA\")"));
    } else if (em(c, {"25", "26", "27"})) {
        p.so(QStringLiteral("TabIpvaSantander"));
        p.legenda(QStringLiteral("TabIpvaSantander"), prefixo);
        p.favorecido(Favorecido::Nenhum);
    } else if (em(c, {"30", "31"})) {
        p.so(QStringLiteral("TabDupBancariaSantander"));
        p.legenda(QStringLiteral("TabDupBancariaSantander"), t);
        p.favorecido(Favorecido::NomeEDocumento);
        adia([this] { MontaGradeCamposBoleto(); });
    }
    // When the title names a registered payee, padroesFavorecido() copies that payee's bank and
    // account into a new row, so the bank field and its search button are locked here. Code "01"
    // locks them whatever the payee.
    const bool favorecidoProprio = comum::inteiro(titulo()->FieldByName(QStringLiteral("CODIGO_FAVORECIDO"))->Value()) != 0;
    p.habilita(QStringLiteral("dbeCodBancoFornSantander"), c != QLatin1String("01") && !favorecidoProprio);
    p.habilita(QStringLiteral("psqBancoSantander1"), c != QLatin1String("01") && !favorecidoProprio);
    // Narrower than the credit page itself: "35" opens the same page but leaves the panel hidden.
    pnlObservacao->SetVisible(em(c, {"01", "03", "05", "10", "20"}));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::configuraItau(const QString& c)
{
    const Pagina p{this, MainTable, QStringLiteral("Itau")};
    if (em(c, {"01", "02", "03", "05", "06", "07", "10", "41", "43", "60"})) {
        p.so(QStringLiteral("TabCreditoCCItau"));
        p.favorecido(Favorecido::NomeEDocumento);
    } else if (em(c, {"13", "19", "28", "30", "31"})) {
        p.so(QStringLiteral("TabDupBancariaItau"));
        p.favorecido(Favorecido::NomeEDocumento);
        // The payer panel belongs to "30" and "31"; "13", "19" and "28" use the same page without
        // it.
        pnlPagadorItau->SetVisible(em(c, {"30", "31"}));
        adia([this] { MontaGradeCamposBoleto(); });
    } else if (em(c, {"16", "17", "18", "22"})) {
        p.ativa(QStringLiteral("TabTributoItau"));
        for (const char* n : {"TabDupBancariaItau", "TabIpvaItau", "tbPIX"})
            p.aba(QString::fromLatin1(n), false);
        p.favorecido(Favorecido::SoNome);
        // The panels build up by code from Exerc | TSv. "17" adds Outr, "18" adds Rec and Outr,
        // and "16" adds Outr, CodPag and Ref, giving 1 + 64 + 8 + 256 + 512 = 841. "22" adds Parc,
        // Ie, Div and Hon instead, giving 243.
        unsigned paineis = Exerc | TSv;
        if (c == QLatin1String("22"))
            paineis |= Parc | Ie | Div | Hon;
        if (c == QLatin1String("18"))
            paineis |= Rec;
        if (em(c, {"16", "17", "18"}))
            paineis |= Outr;
        if (c == QLatin1String("16"))
            paineis |= CodPag | Ref;
        p.paineis(paineis, kPaineisComuns | Hon | CodPag | Ref);
        // The caption tells the user which date form to type: day, month and year for "16" and
        // "18", month and year for "17" and "22".
        p.exercicio(em(c, {"16", "18"}) ? QStringLiteral("Exercício (DDMMAAAA)") : QStringLiteral("Exercício (MMAAAA)"));
    } else if (em(c, {"25", "27"})) {
        p.so(QStringLiteral("TabIpvaItau"));
        p.favorecido(Favorecido::SoNome);
    } else if (em(c, {"45", "47"})) {
        p.aba(QStringLiteral("tbPIX"), true);
        for (const char* n : {"TabDupBancariaItau", "TabTributoItau", "TabIpvaItau"})
            p.aba(QString::fromLatin1(n), false);
        // "45" pays by Pix key and "47" by QR code, so either the key type and key are enabled or
        // the QR text is, not both.
        const bool chave = c == QLatin1String("45");
        cxTipoChave->SetEnabled(chave);
        memoChave->SetEnabled(chave);
        memoQRCode->SetEnabled(!chave);
        // The option is preselected just while the row is being edited, so that browsing a stored
        // row does not try to change it.
        if (comum::emEdicao(MainTable))
            cxDBRG_itau_pix->SetItemIndex(2);
    }
    // These two calls run for each code, the tax and Pix forms included, so the credit and bill
    // pages are already right when a later code brings them back.
    contaHabilitada(p, QStringLiteral("Itau"), !em(c, {"02", "10"}));
    servicos(p, QStringLiteral("rgTipoServicoItau"), QStringLiteral("rgTipoServicoDupItau"), true, c);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::configuraReal(const QString& c)
{
    const Pagina p{this, MainTable, QStringLiteral("Real")};
    // An empty caption leaves the label as it was. Code "19" uses this because its one panel is
    // TSv, which hides the exercise panel and its label anyway.
    auto tributo = [&](unsigned paineis, const QString& exercicio) {
        p.so(QStringLiteral("TabTributoReal"));
        p.favorecido(Favorecido::Nenhum);
        p.paineis(paineis, kPaineisComuns);
        if (!exercicio.isEmpty())
            p.exercicio(exercicio);
    };
    auto referencia = [&](bool on) {
        p.habilita(QStringLiteral("lblReferenciaTributo"), on);
        p.habilita(QStringLiteral("dbeReferenciaTributo"), on);
    };
    if (em(c, {"01", "02", "03", "10", "20", "41", "43"})) {
        p.so(QStringLiteral("TabCreditoCCReal"));
        p.favorecido(Favorecido::NomeEDocumento);
        if (em(c, {"01", "02", "03", "10"})) {
            // On this bank's page the exercise panel carries no suffix, so this is the same
            // control that painel(Exerc) names.
            p.mostra(QStringLiteral("pnlDataExercicio"), false);
            p.mostra(QStringLiteral("pnlFGTSReal"), false);
        }
    } else if (c == QLatin1String("11")) {
        // Arranged as for Banco do Brasil's "11": the bill page is active, and the tax tab joins
        // it when FGTS is marked. The credit and IPVA tabs are hidden by name, because ativa()
        // does not touch the siblings.
        p.ativa(QStringLiteral("TabDupBancariaReal"));
        p.aba(QStringLiteral("TabCreditoCCReal"), false);
        p.aba(QStringLiteral("TabIpvaReal"), false);
        p.aba(QStringLiteral("TabTributoReal"), p.fgts());
        p.favorecido(Favorecido::SoNome);
        p.mostra(QStringLiteral("pnlFGTSReal"), p.fgts());
        p.paineis(0, kPaineisComuns);
        if (!p.fgts())
            p.escreve("FINALIDADE_DOC", QStringLiteral("98"));
        adia([this] { MontaGradeCamposBoleto(); });
    } else if (c == QLatin1String("16")) {
        tributo(Exerc | Outr | TSv, QStringLiteral("Exercício (\"DDMMAAAA\")"));
        p.mostra(QStringLiteral("pnlFGTSReal"), false);
        referencia(true);
    } else if (c == QLatin1String("17")) {
        tributo(Exerc | Outr | TSv, QStringLiteral("Exercício (\"MMAAAA\")"));
        p.mostra(QStringLiteral("pnlFGTSReal"), false);
        referencia(false);
    } else if (c == QLatin1String("18")) {
        tributo(Exerc | Rec | Outr | TSv, QStringLiteral("Exercício (\"DDMMAAAA\")"));
    } else if (c == QLatin1String("19")) {
        tributo(TSv, QString());
    } else if (em(c, {"22", "23", "24"})) {
        tributo(Exerc | Parc | Ie | Div | TSv, QStringLiteral("Exercício (\"MMAAAA\")"));
    } else if (em(c, {"25", "26", "27"})) {
        p.so(QStringLiteral("TabIpvaReal"));
        p.favorecido(Favorecido::Nenhum);
    } else if (em(c, {"30", "31"})) {
        p.so(QStringLiteral("TabDupBancariaReal"));
        p.favorecido(Favorecido::NomeEDocumento);
        adia([this] { MontaGradeCamposBoleto(); });
    }
    // The IPVA instalment panel is dropped for "27" and kept for all other codes; on those outside
    // the IPVA page this has no visible effect.
    p.mostra(QStringLiteral("pnlParcelaIpvaReal"), c != QLatin1String("27"));
    p.habilita(QStringLiteral("dbeCodBancoFornReal"), c != QLatin1String("01"));
    p.habilita(QStringLiteral("psqBancoReal1"), c != QLatin1String("01"));
    p.habilita(QStringLiteral("dbCcFornReal"), !em(c, {"02", "10"}));
    p.habilita(QStringLiteral("dbDigCcFornReal"), !em(c, {"02", "10"}));
    p.habilita(QStringLiteral("rgTipoServicoDupReal"), !em(c, {"30", "31"}));
    p.mostra(QStringLiteral("ckPagFGTSReal"), c == QLatin1String("11"));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::configuraUnibanco(const QString& c)
{
    const Pagina p{this, MainTable, QStringLiteral("Unb")};
    // TipoDoc is added to the set so that its panel is hidden again when the code moves from "07",
    // the one form that shows it, to "05" or "06".
    auto tributo = [&](unsigned paineis, const QString& exercicio, bool referencia) {
        p.so(QStringLiteral("TabTributoUnb"));
        p.favorecido(Favorecido::SoNome);
        p.paineis(paineis, kPaineisComuns | TipoDoc);
        p.exercicio(exercicio);
        p.habilita(QStringLiteral("lblReferenciaTributoUnb"), referencia);
        p.habilita(QStringLiteral("dbeReferenciaTributoUnb"), referencia);
    };
    if (em(c, {"01", "02", "03", "04"})) {
        p.so(QStringLiteral("TabCreditoCCUnb"));
        p.favorecido(Favorecido::NomeEDocumento);
    } else if (em(c, {"30", "31"})) {
        p.so(QStringLiteral("TabDupBancariaUnb"));
        p.favorecido(Favorecido::NomeEDocumento);
        adia([this] { MontaGradeCamposBoleto(); });
    } else if (c == QLatin1String("05")) {
        tributo(Exerc | Rec | Outr | TSv, QStringLiteral("Exercício (AAAAMMDD)"), false);
        p.mostra(QStringLiteral("pnlFGTSUnb"), false);
    } else if (c == QLatin1String("06")) {
        tributo(Exerc | Outr | TSv, QStringLiteral("Exercício (AAAAMMDD)"), true);
    } else if (c == QLatin1String("07")) {
        tributo(Exerc | Outr | TSv | TipoDoc, QStringLiteral("Exercício (AAAAMM)"), true);
    }
    p.mostra(QStringLiteral("pnlReceitaTributoUnb"), c == QLatin1String("05"));
    p.mostra(QStringLiteral("psqCodPagGPSUnb"), c == QLatin1String("07"));
    // Position 2, the third clearing-house option, is open to "01" alone.
    p.opcao(QStringLiteral("rgCamaraCompensacaoUnb"), 2, c == QLatin1String("01"));
    // The service options split in two groups: "01" and "02" open positions 0 to 3, while "04"
    // opens 4 and 5. A row whose code has not been chosen yet also gets 4 and 5.
    for (int i = 0; i < 4; ++i)
        p.opcao(QStringLiteral("rgTipoServicoUnb"), i, em(c, {"01", "02"}));
    for (int i = 4; i < 6; ++i)
        p.opcao(QStringLiteral("rgTipoServicoUnb"), i, c.isEmpty() || c == QLatin1String("04"));
}

void TF_Titulo_Pagar_Detalhe_Modalidade::configuraBradesco(const QString& c)
{
    // The other layout has a page of its own, arranged elsewhere. The return skips everything
    // below, but padroesFavorecido() still runs afterwards and takes TabBradesco as the page that
    // shows the payee.
    if (leiaute_pagfor != QLatin1String("CNAB 240")) {
        ArrumaPaginaPagfor(c, false);
        return;
    }
    const Pagina p{this, MainTable, QStringLiteral("Bradesco")};
    if (em(c, {"01", "02", "03", "04", "05", "10", "41", "43"})) {
        p.so(QStringLiteral("TabCreditoCCBradesco"));
        p.favorecido(Favorecido::NomeEDocumento);
    } else if (c == QLatin1String("11")) {
        p.so(QStringLiteral("TabContasTributosComCodigoBarras"));
        p.favorecido(Favorecido::NomeEDocumento);
        adia([this] { AlternaLayoutContasTributos(QStringLiteral("B")); });
    } else if (em(c, {"19", "30", "31"})) {
        p.so(QStringLiteral("TabDupBancariaBradesco"));
        p.favorecido(Favorecido::NomeEDocumento);
        adia([this] { MontaGradeCamposBoleto(); });
    } else if (em(c, {"16", "17", "18", "22"})) {
        p.so(QStringLiteral("TabTributoBradesco"));
        p.favorecido(Favorecido::SoNome);
        // Builds the same combinations as Itaú: "22" takes the instalment, registration,
        // active-debt and fee panels, and "16" the payment-code and reference panels. A change of
        // rule for one bank does not reach the other.
        unsigned paineis = Exerc | TSv;
        if (c == QLatin1String("22"))
            paineis |= Parc | Ie | Div | Hon;
        if (c == QLatin1String("18"))
            paineis |= Rec;
        if (em(c, {"16", "17", "18"}))
            paineis |= Outr;
        if (c == QLatin1String("16"))
            paineis |= CodPag | Ref;
        p.paineis(paineis, kPaineisComuns | Hon | CodPag | Ref);
        p.exercicio(em(c, {"16", "18"}) ? QStringLiteral("Exercício (DDMMAAAA)") : QStringLiteral("Exercício (MMAAAA)"));
    } else if (em(c, {"25", "27"})) {
        p.so(QStringLiteral("TabIpvaBradeco"));
        p.favorecido(Favorecido::SoNome);
    } else if (em(c, {"45", "47"})) {
        // Shows the tab that ConfiguraPaginaBanco() hid at its start and hides its siblings. As
        // for Itaú, "45" enables the key fields and "47" the QR text.
        p.so(QStringLiteral("TabPix"));
        const bool chave = c == QLatin1String("45");
        cxDBRG_tipo_chave_pix->SetEnabled(chave);
        DBM_chave_pix->SetEnabled(chave);
        DBM_pix_qrcode->SetEnabled(!chave);
        if (comum::emEdicao(MainTable))
            cxDBRG_tipo_do_pagamento->SetItemIndex(0);
    }
    contaHabilitada(p, QStringLiteral("Bradesco"), !em(c, {"02", "10"}));
    servicos(p, QStringLiteral("rgTipoServicoBradesco"), QStringLiteral("rgTipoServicoDupBradesco"), false, c);
}

void TF_Titulo_Pagar_Detalhe_Modalidade::configuraCitibank(const QString& c)
{
    const Pagina p{this, MainTable, QStringLiteral("Ctb")};
    // This bank's codes have three digits, so the two-digit codes of the other banks match neither
    // branch.
    if (em(c, {"071", "072", "073", "083"})) {
        p.so(QStringLiteral("TabCreditoCCCtb"));
        p.favorecido(Favorecido::NomeEDocumento);
    } else if (c == QLatin1String("081")) {
        p.so(QStringLiteral("TabDupBancariaCtb"));
        p.favorecido(Favorecido::NomeEDocumento);
        adia([this] { MontaGradeCamposBoleto(); });
    }
    p.mostra(QStringLiteral("pnlFilialCCCtb"), c == QLatin1String("073"));
    // Runs the branch field's exit handler as though the user had just left the field. It is
    // deferred so that a failure in it cannot interrupt the arranging of the page.
    if (p.folha(QStringLiteral("TabCreditoCCCtb"))->TabVisible())
        adia([this] { dbeFilialCitiBankExit(Ctl<TDBEdit>(QStringLiteral("dbeFilialCitiBank"))); });
}

// A new row takes the payee from the title's supplier (or its registered payee) where the bank's
// page shows the payee, and loses it where the page does not.
void TF_Titulo_Pagar_Detalhe_Modalidade::padroesFavorecido()
{
    // The numbered steps depend on their order: 2 reads the payee name that 1 may have filled, 4
    // reads the document that 3 may have filled, and 6-7 come last so they can clear what the
    // earlier steps wrote. On a row already stored, 2 and 4 are the ones that can still apply.
    TQuery* m = MainTable;
    TQuery* t = titulo();
    auto f = [m](const char* n) { return m->FieldByName(QString::fromLatin1(n)); };
    auto tf = [t](const char* n) { return t->FieldByName(QString::fromLatin1(n)); };
    // Null and empty text count alike as not filled; a value made of spaces counts as filled and
    // is kept.
    auto vazio = [&](const char* n) { return f(n)->IsNull() || f(n)->AsString().isEmpty(); };
    // A tab is judged by its own tab visibility. For other controls isHidden() tells whether the
    // control itself was hidden, not whether it is on screen, so a panel on an inactive page still
    // counts as shown unless its branch hid it.
    auto visivel = [this](const char* n) {
        QWidget* w = Nomeado(QString::fromLatin1(n));
        if (auto* tab = dynamic_cast<TTabSheet*>(w))
            return tab->TabVisible();
        return !w->isHidden();
    };
    auto algum = [&](std::initializer_list<const char*> nomes) {
        for (const char* n : nomes)
            if (visivel(n))
                return true;
        return false;
    };
    const bool novo = m->State() == dsInsert;
    if (!comum::emEdicao(m))
        return;
    // 1.
    if (novo && vazio("RAZAO_SOCIAL_FAVORECIDO") &&
        algum({"pnlFavorecidoBradesco", "pnlFavorecidoBB", "pnlFavorecidoReal", "pnlFavorecidoSantander", "pnlFavorecidoUnb", "pnlFavorecidoCtb",
               "PnlFavorecidoSicoob", "TabBradesco", "TabBradescoCNAB240", "TabHSBC"}))
        f("RAZAO_SOCIAL_FAVORECIDO")->SetValue(tf("RAZAO_SOCIAL_FORNECEDOR")->Value());
    // 2.
    // The Itaú parties belong to the Itaú page: another bank's row, whose page is the one shown,
    // is not given them (it would then count as changed when nothing was typed).
    const bool itau = visivel("pnlFavorecidoItau") && visivel("TabItau");
    if (itau) {
        // The query is closed before its parameter changes and opened again, so that it reads the
        // company of the current title and not the previous one.
        Q_EmpresaLocal->Close();
        Q_EmpresaLocal->ParamByName(QStringLiteral("codigo_empresa"))->SetValue(tf("CODIGO_EMPRESA_LOCAL")->Value());
        Q_EmpresaLocal->Open();
        if (vazio("RAZAO_SOCIAL_SACADOR"))
            f("RAZAO_SOCIAL_SACADOR")->SetValue(f("RAZAO_SOCIAL_FAVORECIDO")->Value());
        // The empty payer name decides for all three fields: name, person type and document are
        // taken together from one company record, and a payer already named is left whole.
        if (!Q_EmpresaLocal->IsEmpty() && vazio("RAZAO_SOCIAL_PAGADOR")) {
            f("RAZAO_SOCIAL_PAGADOR")->SetValue(Q_EmpresaLocal->FieldByName(QStringLiteral("RAZAO_SOCIAL"))->Value());
            f("TIPO_PESSOA_PAGADOR")->SetValue(Q_EmpresaLocal->FieldByName(QStringLiteral("TIPO_PESSOA"))->Value());
            f("CNPJ_CPF_PAGADOR")->SetValue(Q_EmpresaLocal->FieldByName(QStringLiteral("CGC"))->Value());
        }
    }
    // 3.
    if (novo && vazio("CNPJ_CPF_FAVORECIDO") &&
        algum({"TabHSBC", "TabBradesco", "pnlDadosFavorecidoBB", "pnlDadosFavorecidoReal", "pnlDadosFavorecidoUnb", "pnlDadosFavorecidoCtb",
               "pnlFavorecidoSantander", "pnlFavorecidoBradesco", "PnlFavorecidoSicoob"})) {
        // Type and document travel together, and the empty document is the test, so a person type
        // set beforehand is replaced to fit the copied number.
        f("TIPO_PESSOA_FAVORECIDO")->SetValue(tf("TIPO_PESSOA_FORNECEDOR")->Value());
        f("CNPJ_CPF_FAVORECIDO")->SetValue(tf("CGC_FORNECEDOR")->Value());
    }
    // 4.
    if (itau && vazio("CNPJ_CPF_SACADOR")) {
        f("TIPO_PESSOA_SACADOR")->SetValue(f("TIPO_PESSOA_FAVORECIDO")->Value());
        f("CNPJ_CPF_SACADOR")->SetValue(f("CNPJ_CPF_FAVORECIDO")->Value());
    }
    // 5. A registered payee of the title is paid in its own account.
    if (novo && comum::inteiro(tf("CODIGO_FAVORECIDO")->Value()) != 0) {
        // Unlike the steps above, this one does not ask whether the fields are empty: for a new
        // row the registered payee replaces the supplier's name and document already copied, and
        // brings its own bank, branch and account.
        f("TIPO_PESSOA_FAVORECIDO")->SetValue(tf("TIPO_PESSOA_FORNECEDOR")->Value());
        f("CNPJ_CPF_FAVORECIDO")->SetAsString(tf("CGC_FAVORECIDO")->AsString());
        f("CODIGO_BANCO_FORNECEDOR")->SetValue(tf("CODIGO_BANCO_FAVORECIDO_CCE")->Value());
        f("CODIGO_AGENCIA_FORNECEDOR")->SetValue(tf("AGENCIA_FAVORECIDO_CCE")->Value());
        f("CONTA_CORRENTE_FORNECEDOR")->SetValue(tf("CONTA_FAVORECIDO_CCE")->Value());
        f("DIGITO_AGENCIA_FORNECEDOR")->SetValue(tf("DIGITO_AGENCIA_CCE")->Value());
        f("DIGITO_CONTA_FORNECEDOR")->SetValue(tf("DIGITO_CONTA_FAVORECIDO_CCE")->Value());
        f("RAZAO_SOCIAL_FAVORECIDO")->SetValue(tf("RAZAO_FAVORECIDO")->Value());
    }
    // 6-7. What the bank's page does not show is not sent.
    if (!novo)
        return;
    // For each bank, the control whose visibility stands for the payee's name and the one that
    // stands for the document. Pages with a single payee panel repeat its name. A bank added to
    // the window needs a row here to have its hidden payee cleared.
    struct Controles { int banco; const char* nome; const char* documento; };
    static const Controles controles[] = {
        {1, "pnlFavorecidoBB", "pnlDadosFavorecidoBB"}, {33, "pnlFavorecidoSantander", "pnlDadosFavorecidoSantander"},
        {41, "PnlBanrisulFavorecido", "PnlBanrisulFavorecido"}, {341, "pnlFavorecidoItau", "pnlDadosFavorecidoItau"},
        {356, "pnlFavorecidoReal", "pnlDadosFavorecidoReal"}, {399, "TabHSBC", "TabHSBC"}, {409, "pnlFavorecidoUnb", "pnlDadosFavorecidoUnb"},
        {422, "PnlSafraFavorecido", "PnlSafraFavorecido"}, {637, "pnlSofisaFavorecido", "pnlSofisaFavorecido"},
        {745, "pnlFavorecidoCtb", "pnlDadosFavorecidoCtb"}, {756, "PnlFavorecidoCPF_CNPJSicoob", "PnlFavorecidoCPF_CNPJSicoob"}};
    const int banco = comum::inteiro(f("CODIGO_BANCO_MODALIDADE")->Value());
    const char* nome = nullptr;
    const char* documento = nullptr;
    if (banco == 237) {
        // Bank 237 is not in the table because its control depends on the layout: a panel under
        // CNAB 240, otherwise the whole tab.
        nome = documento = leiaute_pagfor == QLatin1String("CNAB 240") ? "pnlDadosFavorecidoBradesco" : "TabBradesco";
    } else {
        for (const Controles& c : controles)
            if (c.banco == banco) {
                nome = c.nome;
                documento = c.documento;
            }
    }
    // A bank with no entry keeps whatever payee the steps above gave the row.
    if (!nome)
        return;
    // Example: for Banco do Brasil, "16" hides both panels, so name, type and document are all
    // cleared, whereas "11" shows the name panel and loses just the type and document. Fields that
    // are already null are left alone, which avoids a needless write.
    if (!f("RAZAO_SOCIAL_FAVORECIDO")->IsNull() && !visivel(nome))
        f("RAZAO_SOCIAL_FAVORECIDO")->Clear();
    if (!f("CNPJ_CPF_FAVORECIDO")->IsNull() && !visivel(documento)) {
        f("TIPO_PESSOA_FAVORECIDO")->Clear();
        f("CNPJ_CPF_FAVORECIDO")->Clear();
    }
}

} // namespace korvel::payables
