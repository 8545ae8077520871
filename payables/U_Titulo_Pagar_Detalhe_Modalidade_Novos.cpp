// The Banrisul, Safra, Sofisa and SICOOB pages, whose payment forms come from the bank's view:
// the sub-page and controls of a payment form, and, on a new row, the columns of the other groups
// of payment forms emptied and the group's own defaults written.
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

// Whether a payment form is one of a list written as "01, 03, 05": the code must be one of the
// list's items. Looking for the code inside the text would let an empty code, or "1" or "OC",
// belong to lists they are not in.
bool CodigoNaLista(const QString& Codigo, const QString& Lista)
{
    // Both the code and each list item are trimmed, so a code padded with blanks still matches.
    // The comparison is on text, not numbers, and a leading zero counts: "3" is not in "01, 03,
    // 05".
    const QString c = Codigo.trimmed();
    if (c.isEmpty())
        return false;
    // Splitting "01, 03, 05" on the comma leaves " 03" with its blank, hence the trim of every
    // item. Empty parts are dropped, so a stray comma in a list adds no item.
    for (const QString& item : Lista.split(QLatin1Char(','), Qt::SkipEmptyParts))
        if (item.trimmed() == c)
            return true;
    return false;
}

namespace {

// Column groups for the array form of limpa. A payment form empties the groups it does not use; a
// column added to the row has to join the right group here or its old value survives a change of
// payment form.
const char* const kBoleto[] = {"CODIGO_BARRA_BOLETO", "LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2", "LINHA_DIGITAVEL_BLOCO3",
                               "LINHA_DIGITAVEL_BLOCO4", "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO"};
// TIPO_CONTRIBUINTE belongs to this group, so the value inicioLimpeza writes there is emptied
// again by the credit and boleto branches and remains for the tax branch.
const char* const kTributo[] = {"ID_FGTS", "NUMERO_LACRE_CONECT_SOCIAL", "DIGITO_LACRE_CONECT_SOCIAL", "CODIGO_RECEITA_TRIBUTO",
                                "NUMERO_REFERENCIA_TRIBUTO", "TIPO_CONTRIBUINTE", "ID_CONTRIBUINTE", "NOME_CONTRIBUINTE", "EXERCICIO",
                                "VALOR_OUTRAS_ENTIDADES", "CODIGO_PARAMETRO_PAG_INSS", "DESCRICAO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS"};
// FINALIDADE_DOC is left out on purpose of use: the boleto and tax branches write their own value
// to it instead of emptying it.
const char* const kTransferencia[] = {"CODIGO_COMPENSACAO", "COMP_TIPO_SERVICO", "FINALIDADE_TED", "INDICATIVO_FORMA_PAGAMENTO"};
const char* const kConta[] = {"CODIGO_BANCO_FORNECEDOR", "BANCO_CREDITO", "CODIGO_AGENCIA_FORNECEDOR", "DIGITO_AGENCIA_FORNECEDOR",
                              "CONTA_CORRENTE_FORNECEDOR", "DIGITO_CONTA_FORNECEDOR"};
const char* const kPix[] = {"TIPO_CHAVE", "CHAVE_PIX", "PIX_QRCODE"};

// The names one of the four pages gives its controls.
struct Novo {
    QString folhas;
    QString favorecido;
    QString compensacao;
    QString bancoCredito;
    QString bancoLiquidacao;
    QString entrada;
    QString rotuloBanco;
    QString rotuloTipo;
    QStringList conta;       // the five account edits and the bank search
    QStringList referencia;  // reference number controls of the tax sub-page
    QStringList codigo;      // payment-code controls of the tax sub-page
    QString rotuloExercicio;
    QString exercicio;
};

// These strings are lookup keys. They must equal, letter for letter, the names paginaBanrisul
// gives its controls, since the controls are found by name at run time and not checked by the
// compiler.
Novo banrisul()
{
    Novo n;
    n.folhas = QStringLiteral("pgcBanrisulTipoDocumentos");
    n.favorecido = QStringLiteral("PnlBanrisulFavorecido");
    n.compensacao = QStringLiteral("rgpBanrisulCamaraCompensacao");
    n.bancoCredito = QStringLiteral("edtBanrisulBancoFornecedor");
    n.bancoLiquidacao = QStringLiteral("edtBanrisulBancoFornecedorTT");
    n.entrada = QStringLiteral("edtBanrisulCodBarraTT");
    n.rotuloBanco = QStringLiteral("LblBancoFornBanrisul");
    n.rotuloTipo = QStringLiteral("LblTipoCodigoBarraBanrisul");
    return n;
}

// Builds the names that follow the common pattern from the bank's word: with "Safra",
// "edt%1BancoFornecedor" becomes "edtSafraBancoFornecedor". The account names must agree with what
// contaNova produces and the tax names with what tributoNovo produces.
void nomesTributo(Novo& n, const QString& banco)
{
    n.conta = QStringList{QStringLiteral("edt%1BancoFornecedor"), QStringLiteral("edt%1AgenciaFornecedor"), QStringLiteral("edt%1DigitoAgenciaFornecedor"),
                          QStringLiteral("edt%1ContaCorrenteFornecedor"), QStringLiteral("edt%1DigitoContaCorrenteFornecedor"),
                          QStringLiteral("btn%1BancoFornecedor")}
                  .replaceInStrings(QStringLiteral("%1"), banco);
    n.referencia = {QStringLiteral("lbl") + banco + QStringLiteral("TributoNumeroReferencia"), QStringLiteral("edt") + banco + QStringLiteral("TributoNumeroReferencia")};
    n.codigo = {QStringLiteral("lbl") + banco + QStringLiteral("TributoCodPagamento"), QStringLiteral("edt") + banco + QStringLiteral("TributoCodPagamento"),
                QStringLiteral("btn") + banco + QStringLiteral("TributoCodPagamento"), QStringLiteral("ett") + banco + QStringLiteral("TributoCodPagamento")};
    n.rotuloExercicio = QStringLiteral("LblExercicio") + banco;
    n.exercicio = QStringLiteral("edtExercicio") + banco;
}

// Maps a bank code to its control names. Unknown codes are not rejected: anything other than 41,
// 422 and 637 gets the SICOOB names, which is how the 756 passed by the SICOOB routines arrives
// there.
Novo banco(int codigo)
{
    Novo n;
    switch (codigo) {
    case 41:
        n = banrisul();
        nomesTributo(n, QStringLiteral("Banrisul"));
        break;
    case 422:
        n.folhas = QStringLiteral("pgcSafraTipoDocumentos");
        n.favorecido = QStringLiteral("PnlSafraFavorecido");
        n.compensacao = QStringLiteral("rgpSafraCamaraCompensacao");
        n.bancoCredito = QStringLiteral("edtSafraBancoFornecedor");
        n.bancoLiquidacao = QStringLiteral("edtSafraBancoFornecedorTT");
        n.entrada = QStringLiteral("edtSafraCodBarraTT");
        n.rotuloBanco = QStringLiteral("LblBancoFornSafra");
        n.rotuloTipo = QStringLiteral("LblTipoCodigoBarraSafra");
        nomesTributo(n, QStringLiteral("Safra"));
        break;
    case 637:
        n.folhas = QStringLiteral("pgcSofisaTipoDocumentos");
        n.favorecido = QStringLiteral("pnlSofisaFavorecido");
        n.compensacao = QStringLiteral("rgpSofisaCamaraCompensacao");
        n.bancoCredito = QStringLiteral("edtSofisaBancoFornecedor");
        n.bancoLiquidacao = QStringLiteral("edtSofisaBancoFornecedorTT");
        n.entrada = QStringLiteral("edtSofisaCodBarraTT");
        n.rotuloBanco = QStringLiteral("LblBancoFornSofisa");
        n.rotuloTipo = QStringLiteral("LblTipoCodigoBarraSofisa");
        nomesTributo(n, QStringLiteral("Sofisa"));
        break;
    default:
        n.folhas = QStringLiteral("PgCSicoob");
        n.favorecido = QStringLiteral("PnlFavorecidoCPF_CNPJSicoob");
        n.compensacao = QStringLiteral("cxDBRadioGroup28");
        n.bancoCredito = QStringLiteral("DBEdit156");
        n.bancoLiquidacao = QStringLiteral("DBEdtCodBancoFornSicoob");
        n.entrada = QStringLiteral("EdtCodBarraSicoob");
        n.rotuloBanco = QStringLiteral("LblBancoFornSicoob");
        n.rotuloTipo = QStringLiteral("LblTipoCodigoBarraSicoob");
        // SICOOB's controls do not follow the common name pattern, so they are spelled out. Its
        // conta list stays empty, which makes contaEditavel do nothing for this bank.
        n.referencia = {QStringLiteral("Label310"), QStringLiteral("DBEdit189")};
        n.codigo = {QStringLiteral("Label320"), QStringLiteral("Edt_CodigoPagamentoSicoob"), QStringLiteral("SpBCodigoPagamentoSicoob"), QStringLiteral("DBText25")};
        n.rotuloExercicio = QStringLiteral("LblExercicioSicoob");
        n.exercicio = QStringLiteral("DBEditExercicioSicoob");
        break;
    }
    return n;
}

// Helper a page routine builds on its stack from the window, the row's query and the control
// names. It owns none of them and holds no state of its own; every read of the payment form goes
// back to the row, so a change made halfway is seen by the next test.
struct Rotinas {
    TF_Titulo_Pagar_Detalhe_Modalidade* w;
    TQuery* m;
    Novo n;

    TControl* c(const QString& nome) const { return w->Ctl<TControl>(nome); }
    TField* f(const char* coluna) const { return m->FieldByName(QString::fromLatin1(coluna)); }
    QString codigo() const { return f("MODALIDADE_PAGAMENTO")->AsString(); }
    bool na(const char* lista) const { return CodigoNaLista(codigo(), QString::fromLatin1(lista)); }
    // True for a row being inserted, not for one opened for editing. The cleaning routines depend
    // on this difference so that stored rows keep their values.
    bool novo() const { return m->State() == dsInsert; }
    bool editando() const { return comum::emEdicao(m); }
    void poe(const char* coluna, const QString& valor) const { f(coluna)->SetAsString(valor); }
    void limpa(std::initializer_list<const char*> colunas) const
    {
        for (const char* col : colunas)
            f(col)->Clear();
    }
    // Takes a whole constant column group and deduces its length from the array, while the
    // overload above serves lists written in place with braces.
    template <size_t N>
    void limpa(const char* const (&colunas)[N]) const
    {
        for (const char* col : colunas)
            f(col)->Clear();
    }
    // Start of a page routine: no sub-page until a list names the payment form.
    void inicio() const
    {
        // All tabs are hidden first because folha shows one without touching the others. The payee
        // panel is shown again since tributo hides it and a later payment form may need it. With a
        // code in no list, the page control simply stays hidden.
        auto* pc = w->Ctl<TPageControl>(n.folhas);
        pc->SetVisible(false);
        for (int i = 0; i < pc->PageCount(); ++i)
            pc->Pages(i)->SetTabVisible(false);
        c(n.favorecido)->SetVisible(true);
    }
    void folha(const QString& nome, const QString& legenda = QString()) const
    {
        // Reaches the page control through the sheet, so only the sheet's name is needed. The tab
        // is made visible before it becomes the active page. An empty caption keeps the one the
        // sheet was created with.
        auto* t = w->Ctl<TTabSheet>(nome);
        auto* pc = t->PageControl();
        pc->SetVisible(true);
        t->SetTabVisible(true);
        pc->SetActivePage(t);
        if (!legenda.isEmpty())
            t->SetCaption(legenda);
    }
    // Editable with the window colour, or read-only in the button-face colour.
    void editavel(const QString& nome, bool on) const
    {
        TControl* x = c(nome);
        // A data edit becomes read-only instead of disabled; other controls, such as the bank
        // search button, have no read-only state here and are enabled or disabled.
        if (auto* e = dynamic_cast<TDBEdit*>(x)) {
            e->SetReadOnly(!on);
            e->SetColor(on ? clWindow() : clBtnFace());
        } else {
            x->SetEnabled(on);
        }
    }
    void contaEditavel() const
    {
        for (const QString& nome : n.conta)
            editavel(nome, true);
    }
    bool bancoCreditoPositivo() const { return comum::inteiro(f("CODIGO_BANCO_FORNECEDOR")->Value()) > 0; }
    void saiBanco(const QString& nome) const
    {
        TControl* e = c(nome);
        // The window and control pointers are copied into the closure. Capturing this would tie
        // the call to Rotinas, a local of the page routine, which may no longer exist when a
        // postponed call runs.
        w->adia([w = w, e] { w->BancoFavorecidoExit(dynamic_cast<QObject*>(e)); });
    }
    void saiBancoLiquidacaoPreenchido() const
    {
        if (!w->Ctl<TDBEdit>(n.bancoLiquidacao)->Text().trimmed().isEmpty())
            saiBanco(n.bancoLiquidacao);
    }
    void grade() const
    {
        w->adia([w = w] { w->MontaGradeCamposBoleto(); });
    }
    void leiaute(const QString& grupo) const
    {
        // The choice is read now, before the call is handed over. The second item or a later one
        // gives "L"; the first item, and no choice at all (-1), give "B".
        const QString modo = w->Ctl<TRadioGroup>(grupo)->ItemIndex() > 0 ? QStringLiteral("L") : QStringLiteral("B");
        w->adia([w = w, modo] { w->AlternaLayoutContasTributos(modo); });
    }
    // Tax sub-page: the reference and payment code only for DARF (16), the payee hidden.
    void tributo(const QString& nome, bool diaMesAno) const
    {
        folha(nome);
        // Everything is hidden first and shown again below for 16 alone, so moving from 16 to 17
        // leaves no control of the earlier form on the sheet.
        for (const QString& x : n.referencia + n.codigo)
            c(x)->SetVisible(false);
        c(n.favorecido)->SetVisible(false);
        c(n.rotuloExercicio)->SetCaption(diaMesAno ? QStringLiteral("Exercício (DDMMAAAA)") : QStringLiteral("Exercício (MMAAAA)"));
        // The length goes with the caption: eight characters for DDMMAAAA, six for MMAAAA. The
        // page routines pass true for 16 and 18, so 17 takes a month and year.
        w->Ctl<TDBEdit>(n.exercicio)->SetMaxLength(diaMesAno ? 8 : 6);
        if (codigo() == QLatin1String("16"))
            for (const QString& x : n.referencia + n.codigo)
                c(x)->SetVisible(true);
    }
    void compensacao(bool on) const { c(n.compensacao)->SetEnabled(on); }
    // The compensation code of a transfer: DOC for 03, TED for the TED codes of the list, else none.
    void codigoCompensacao(const char* teds) const
    {
        if (codigo() == QLatin1String("03"))
            poe("CODIGO_COMPENSACAO", QStringLiteral("700"));
        else if (na(teds))
            poe("CODIGO_COMPENSACAO", QStringLiteral("018"));
        else
            f("CODIGO_COMPENSACAO")->Clear();
    }
    void rotulosVazios() const
    {
        c(n.rotuloBanco)->SetCaption(QString());
        c(n.rotuloTipo)->SetCaption(QString());
    }
    void entradaVazia() const { w->Ctl<TEdit>(n.entrada)->SetText(QString()); }
    void inicioLimpeza() const
    {
        // A natural person only where the row names no person type: the supplier's stays.
        if (f("TIPO_PESSOA_FAVORECIDO")->AsString().trimmed().isEmpty())
            poe("TIPO_PESSOA_FAVORECIDO", QStringLiteral("F"));
        // The newer banks' tax pages use the coding in which "2" stands for CNPJ, so a new tax row
        // starts with that kind chosen.
        f("TIPO_CONTRIBUINTE")->SetAsInteger(2);
        // A zero bank code is turned into an empty column, so zero is not kept as if it were a
        // bank.
        if (comum::inteiro(f("CODIGO_BANCO_FORNECEDOR")->Value()) == 0)
            f("CODIGO_BANCO_FORNECEDOR")->Clear();
    }
    void lembra(TF_Titulo_Pagar_Detalhe_Modalidade* janela) const { janela->V_ModalidadePagamento = codigo(); }
    // The credit group of Sofisa and SICOOB on a new row.
    void limpaCreditoNovo(const char* anteriores, const char* compensados) const
    {
        limpa(kBoleto);
        limpa(kTributo);
        limpa({"INDICATIVO_FORMA_PAGAMENTO", "VALOR_DOCUMENTO"});
        // The earlier form is the one lembra stored on the last run. With "30" remembered and "01"
        // chosen the group has changed and the bar-code type is dropped; with "03" remembered, or
        // nothing yet, it is kept. lembra must therefore run after this test.
        const bool outroGrupo = !w->V_ModalidadePagamento.isEmpty() && !CodigoNaLista(w->V_ModalidadePagamento, QString::fromLatin1(anteriores));
        if (outroGrupo)
            f("ID_TIPO_CODBAR")->Clear();
        // These defaults are written whatever the columns held, unlike the Banrisul routine, which
        // fills only the empty ones.
        poe("FINALIDADE_TED", QStringLiteral("5"));
        poe("FINALIDADE_DOC", QStringLiteral("20"));
        poe("COMP_TIPO_SERVICO", QStringLiteral("01"));
        poe("INDICATIVO_FORMA_PAGAMENTO", QStringLiteral("01"));
        compensados_(compensados);
        // Enabled first and then disabled for the listed codes, because the control may still be
        // disabled from the earlier payment form.
        compensacao(true);
        if (na(compensados))
            compensacao(false);
        entradaVazia();
        if (outroGrupo)
            rotulosVazios();
        w->Q_Grid->Close();
        lembra(w);
    }
    void compensados_(const char* compensados) const
    {
        // The list has to contain 03 itself for it to get 700; other listed codes get 018. With
        // "03, 41, 43", 03 gives 700, 41 gives 018 and 01 leaves the column empty.
        if (!na(compensados))
            f("CODIGO_COMPENSACAO")->Clear();
        else
            poe("CODIGO_COMPENSACAO", codigo() == QLatin1String("03") ? QStringLiteral("700") : QStringLiteral("018"));
    }
    void limpaBoletoNovo() const
    {
        // The boleto columns are emptied too, although this is their own group: a new settlement
        // starts without the bar code and dates of an earlier one.
        limpa(kTransferencia);
        limpa(kTributo);
        limpa(kBoleto);
        poe("FINALIDADE_DOC", QStringLiteral("3"));
        lembra(w);
    }
    // The tax group, the same for the three banks that have one.
    void limpaTributoNovo() const
    {
        limpa(kTransferencia);
        limpa(kBoleto);
        limpa({"ID_TIPO_CODBAR", "VALOR_DOCUMENTO"});
        // Matches what tributo shows: the reference and payment code are visible for 16 alone, so
        // for other codes their values are removed and cannot stay in the row unseen.
        if (codigo() != QLatin1String("16"))
            limpa({"NUMERO_REFERENCIA_TRIBUTO", "CODIGO_PARAMETRO_PAG_INSS", "ID_PARAMETRO_PAGAMENTO_INSS", "DESCRICAO_PARAMETRO_PAG_INSS"});
        poe("FINALIDADE_DOC", QStringLiteral("3"));
        entradaVazia();
        rotulosVazios();
        w->Q_Grid->Close();
        lembra(w);
    }
};

// Picks a radio item: into the row while it is edited, on the control otherwise.
void escolhe(TDBRadioGroup* g, TQuery* m, int i)
{
    // Writing the column keeps the row and the control in step. The index is checked against the
    // upper end only, so callers must pass zero or more; beyond the last value the control is set
    // instead of the row.
    if (comum::emEdicao(m) && i < g->Values().size())
        m->FieldByName(g->DataField())->SetAsString(g->Values().at(i));
    else
        g->SetItemIndex(i);
}

} // namespace

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraPaginaBanrisul()
{
    const Rotinas r{this, MainTable, banco(41)};
    // A new row loses its clearing code and key type before the sheet is arranged, so the branches
    // below start from empty columns and not from those of the previous payment form.
    if (r.novo())
        r.limpa({"CODIGO_COMPENSACAO", "TIPO_CHAVE"});
    r.inicio();
    if (r.na("01, 03, 05, 10, 41, 43, 45")) {
        r.folha(QStringLiteral("tabBanrisulContaCorrente"));
        r.compensacao(true);
        // The PIX controls start disabled for the whole credit group and are enabled again further
        // down for 45, so leaving 45 switches them off.
        for (TControl* x : std::initializer_list<TControl*>{pnlBanrisulPix, ckb_Banrisul_tipo_chave_pix, ckb_Banrisul_tipo_conta_pix})
            x->SetEnabled(false);
        edt_Banrisul_chave_pix->SetReadOnly(true);
        r.contaEditavel();
        if (r.bancoCreditoPositivo())
            r.saiBanco(r.n.bancoCredito);
        // The clearing house follows from these codes, so the user cannot change it. In this group
        // 01 and 10 leave the choice open.
        if (r.na("03, 05, 41, 43, 45"))
            r.compensacao(false);
        if (r.editando()) {
            if (r.na("03, 05"))
                r.poe("CODIGO_COMPENSACAO", QStringLiteral("700"));
            else if (r.na("41, 43"))
                r.poe("CODIGO_COMPENSACAO", QStringLiteral("018"));
        }
        if (r.codigo() == QLatin1String("45")) {
            for (TControl* x : std::initializer_list<TControl*>{pnlBanrisulPix, ckb_Banrisul_tipo_chave_pix, ckb_Banrisul_tipo_conta_pix})
                x->SetEnabled(true);
            edt_Banrisul_chave_pix->SetReadOnly(false);
            r.compensacao(false);
            if (r.editando())
                r.poe("CODIGO_COMPENSACAO", QStringLiteral("009"));
        }
        // Called directly so that whatever depends on the key type is arranged even though nobody
        // clicked. It comes last, after the PIX controls have their final enabled state.
        ckb_Banrisul_tipo_chave_pixClick(ckb_Banrisul_tipo_chave_pix);
    } else if (r.na("20, 30, 31")) {
        r.folha(QStringLiteral("tabBanrisulTT"));
        r.grade();
        r.saiBancoLiquidacaoPreenchido();
    } else if (r.na("11")) {
        r.folha(QStringLiteral("tabBanrisulContasTributosComCodigoBarras"));
        r.leiaute(QStringLiteral("rgpBanrisulTipoLayout"));
    } else if (r.na("16, 17, 18")) {
        r.tributo(QStringLiteral("tabBanrisulTributo"), r.na("16, 18"));
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaCamposBanrisul()
{
    const Rotinas r{this, MainTable, banco(41)};
    // Outside an insert nothing is touched, so opening a stored payment never replaces its values
    // with defaults.
    if (!r.novo())
        return;
    r.inicioLimpeza();
    if (r.na("01, 03, 10, 41, 43, 45")) {
        r.limpa(kBoleto);
        r.limpa(kTributo);
        r.limpa({"INDICATIVO_FORMA_PAGAMENTO", "VALOR_DOCUMENTO"});
        const bool outroGrupo = !V_ModalidadePagamento.isEmpty() && !CodigoNaLista(V_ModalidadePagamento, QStringLiteral("01, 10, 03, 41, 43, 45"));
        if (outroGrupo)
            r.f("ID_TIPO_CODBAR")->Clear();
        // Only empty columns get a default, so a purpose or service type already in the row
        // survives a change among the credit forms.
        for (const auto& [col, valor] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"FINALIDADE_TED", "5"}, {"FINALIDADE_DOC", "20"}, {"COMP_TIPO_SERVICO", "01"}})
            if (r.f(col)->AsString().isEmpty())
                r.poe(col, QString::fromLatin1(valor));
        r.poe("INDICATIVO_FORMA_PAGAMENTO", QStringLiteral("01"));
        r.compensados_("03, 41, 43, 10");
        r.compensacao(true);
        if (r.na("03, 41, 43, 10"))
            r.compensacao(false);
        r.entradaVazia();
        if (outroGrupo)
            r.rotulosVazios();
        Q_Grid->Close();
        r.lembra(this);
        // Has to follow compensados_, which empties the clearing code for 45 because 45 is not in
        // its list. Written earlier, the 009 would be lost.
        if (r.codigo() == QLatin1String("45")) {
            r.poe("CODIGO_COMPENSACAO", QStringLiteral("009"));
            // For the first four key types, and when none is chosen (-1), the account and key are
            // emptied. From the fifth item on they stay as they are.
            if (ckb_Banrisul_tipo_chave_pix->ItemIndex() < 4) {
                r.limpa(kConta);
                r.limpa({"TIPO_CHAVE", "CHAVE_PIX"});
            }
            r.limpa({"PIX_QRCODE", "LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2", "LINHA_DIGITAVEL_BLOCO3", "LINHA_DIGITAVEL_BLOCO4",
                     "DATA_VENCIMENTO_BOLETO", "DATA_PAGAMENTO_BOLETO"});
            const Variant fornecedor = titulo()->FieldByName(QStringLiteral("Codigo_Fornecedor"))->Value();
            // The supplier's registered key and key type fill the gaps only; a value that survived
            // the clearing above is not replaced.
            for (const char* col : {"CHAVE_PIX", "TIPO_CHAVE"}) {
                if (!r.f(col)->AsString().isEmpty())
                    continue;
                Variant v;
                U_Rotinas_BD::BuscaValorCampo(QStringLiteral("KORVEL_MAT.Fornecedor"), QString::fromLatin1(col), QStringLiteral("Codigo_Fornecedor"), v,
                                              fornecedor, QString());
                r.f(col)->SetValue(v);
            }
            ckb_Banrisul_tipo_chave_pixClick(ckb_Banrisul_tipo_chave_pix);
        }
    } else if (r.na("20, 30, 31")) {
        r.limpaBoletoNovo();
    } else if (r.na("16, 17, 18")) {
        r.limpaTributoNovo();
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraPaginaSafra()
{
    const Rotinas r{this, MainTable, banco(422)};
    if (r.novo())
        r.limpa({"CODIGO_COMPENSACAO", "TIPO_CHAVE"});
    r.inicio();
    if (r.na("CC, DOC, TED, CHQ")) {
        const bool cheque = r.codigo() == QLatin1String("CHQ");
        r.folha(QStringLiteral("tabSafraContaCorrente"),
                cheque ? QStringLiteral("Cheque Administrativo") : QStringLiteral("DOC / TED / Crédito em Conta"));
        r.c(QStringLiteral("pnlSafraCamaraCompensacao"))->SetVisible(!cheque);
        if (!cheque) {
            // The indexes follow the item order set in paginaSafra: DOC is 0, TED is 1 and CC is
            // 2, stored as "01", "02" and "03". Reordering those items would store the wrong
            // clearing house.
            escolhe(Ctl<TDBRadioGroup>(r.n.compensacao), MainTable, r.codigo() == QLatin1String("DOC") ? 0 : r.codigo() == QLatin1String("TED") ? 1 : 2);
            r.compensacao(false);
        }
        r.contaEditavel();
        if (r.bancoCreditoPositivo())
            r.saiBanco(r.n.bancoCredito);
        // Item 5 of the document types is "Outros", stored as "OUT". The credit sheet sets it each
        // time, while the collection sheet below does so only when nothing is chosen.
        escolhe(Ctl<TDBRadioGroup>(QStringLiteral("rgSafraTipoDocumento")), MainTable, 5);
        Ctl<TRadioGroup>(QStringLiteral("rgSafraCodigoOcorrencia"))->SetItemIndex(0);
    } else if (r.na("CAB, COB")) {
        r.folha(QStringLiteral("tabSafraTitulo"), QStringLiteral("Liquidação de cobrança"));
        r.grade();
        r.saiBancoLiquidacaoPreenchido();
        auto* tipo = Ctl<TDBRadioGroup>(QStringLiteral("rgSafraTipoDocumentoTT"));
        if (tipo->ItemIndex() < 0)
            escolhe(tipo, MainTable, 5);
        auto* ocorrencia = Ctl<TRadioGroup>(QStringLiteral("rgSafraCodigoOcorrenciaTT"));
        if (ocorrencia->ItemIndex() < 0)
            ocorrencia->SetItemIndex(0);
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaCamposSafra()
{
    const Rotinas r{this, MainTable, banco(422)};
    if (!r.novo())
        return;
    r.inicioLimpeza();
    r.poe("INDICATIVO_FORMA_PAGAMENTO", QStringLiteral("01"));
    r.poe("TIPO_DOCUMENTO", QStringLiteral("OUT"));
    if (r.na("CC, DOC, TED, CHQ")) {
        r.limpa(kBoleto);
        r.limpa(kTributo);
        r.limpa({"VALOR_DOCUMENTO", "FINALIDADE_DOC"});
        r.entradaVazia();
        Q_Grid->Close();
        r.lembra(this);
    } else if (r.na("CAB, COB")) {
        // Three columns are named instead of using the transfer group, because that group would
        // also empty INDICATIVO_FORMA_PAGAMENTO, which was set to 01 just above.
        r.limpa({"CODIGO_COMPENSACAO", "COMP_TIPO_SERVICO", "FINALIDADE_TED"});
        r.limpa(kTributo);
        r.limpa(kBoleto);
        r.limpa({"FINALIDADE_DOC", "ID_TIPO_CODBAR"});
        r.rotulosVazios();
        r.lembra(this);
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraPaginaSofisa()
{
    const Rotinas r{this, MainTable, banco(637)};
    r.inicio();
    if (r.na("01, 03, 04, 05, 41, 43, 44, 50, 70")) {
        r.folha(QStringLiteral("tabSofisaContaCorrente"));
        r.compensacao(true);
        if (r.bancoCreditoPositivo())
            r.saiBanco(r.n.bancoCredito);
        if (r.na("03, 41, 43, 44"))
            r.compensacao(false);
        // Limited to a row under edit; on a new row limpaCreditoNovo writes the clearing code.
        if (MainTable->State() == dsEdit)
            r.codigoCompensacao("41, 43, 44");
    } else if (r.na("30, 31")) {
        r.folha(QStringLiteral("tabSofisaTT"));
        r.grade();
        r.saiBancoLiquidacaoPreenchido();
    } else if (r.na("11")) {
        r.folha(QStringLiteral("tabSofisaContasTributosComCodigoBarras"));
        r.leiaute(QStringLiteral("rgpSofisaTipoLayout"));
    } else if (r.na("16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27")) {
        r.tributo(QStringLiteral("tabSofisaTributo"), r.na("16, 18"));
    } else if (r.na("45, 47")) {
        r.folha(QStringLiteral("tabSofisaPIX"));
        // 45 pays to a key and 47 by QR code, so exactly one of the two inputs is enabled.
        const bool chave = r.codigo() == QLatin1String("45");
        ckb_Sofisa_tipo_chave_pix->SetEnabled(chave);
        edt_Sofisa_chave_pix->SetEnabled(chave);
        edt_sofisa_pix_qrcode->SetEnabled(!chave);
        escolhe(ckb_sofisa_tipo_do_pagamento, MainTable, 0);
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaCamposSofisa()
{
    const Rotinas r{this, MainTable, banco(637)};
    if (!r.novo())
        return;
    r.inicioLimpeza();
    if (r.na("01, 03, 05, 41, 43, 44, 50, 70")) {
        r.limpaCreditoNovo("01, 03, 05, 41, 43, 44", "03, 41, 43, 44");
    } else if (r.na("30, 31")) {
        r.limpaBoletoNovo();
    } else if (r.na("16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27")) {
        r.limpaTributoNovo();
    } else if (r.na("45, 47")) {
        // Account, key and QR code all start empty here, whichever of the two PIX forms was
        // chosen.
        r.limpa(kConta);
        r.limpa(kPix);
        r.limpa({"LINHA_DIGITAVEL_BLOCO1", "LINHA_DIGITAVEL_BLOCO2", "LINHA_DIGITAVEL_BLOCO3", "LINHA_DIGITAVEL_BLOCO4", "DATA_VENCIMENTO_BOLETO",
                 "DATA_PAGAMENTO_BOLETO"});
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::ConfiguraPaginaSicoob()
{
    // 756 has no case of its own in banco and takes the default branch.
    const Rotinas r{this, MainTable, banco(756)};
    r.inicio();
    if (r.na("01, 03, 05, 41, 43")) {
        r.folha(QStringLiteral("TbSCreditoCCSicoob"));
        r.compensacao(true);
        if (r.bancoCreditoPositivo())
            r.saiBanco(r.n.bancoCredito);
        if (r.na("03, 41, 43"))
            r.compensacao(false);
        if (MainTable->State() == dsEdit)
            r.codigoCompensacao("41, 43");
    } else if (r.na("30, 31")) {
        r.folha(QStringLiteral("TbSDupBancariaSicoob"));
        r.grade();
        r.saiBancoLiquidacaoPreenchido();
    } else if (r.na("11")) {
        r.folha(QStringLiteral("TbSContasTributosComCodigoBarrasSicoob"));
        r.leiaute(QStringLiteral("RdGTipoLayoutTributosSicoob"));
    } else if (r.na("16, 17, 18")) {
        r.tributo(QStringLiteral("TbSTributoSicoob"), r.na("16, 18"));
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::LimpaCamposSicoob()
{
    const Rotinas r{this, MainTable, banco(756)};
    if (!r.novo())
        return;
    r.inicioLimpeza();
    if (r.na("01, 03, 05, 41, 43"))
        r.limpaCreditoNovo("01, 03, 05, 41, 43", "03, 41, 43");
    else if (r.na("30, 31"))
        r.limpaBoletoNovo();
    else if (r.na("16, 17, 18"))
        r.limpaTributoNovo();
}

} // namespace korvel::payables
