// The bank pages of the payment-modality window: each bank's payment-form list, payee panels and
// sub-pages (credit, bill settlement, tax, vehicle tax, bills and taxes with bar code, PIX) with
// their named panels. The same-shaped controls come from tables; every named control is kept by
// name for the page configuration.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "payables/titulo_pagar_comum.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"

#include <functional>

namespace korvel::payables {

using namespace korvel::ui;

namespace {

// The tables hold accented captions as plain char text, so they are decoded as UTF-8. Codes and
// column names are ASCII and go through fromLatin1 instead.
QString L(const char* s) { return QString::fromUtf8(s); }

// Places the controls of one window and keeps the named ones.
struct Montador {
    // A reference to the window's own map, not a copy. Each page routine makes its own short-lived
    // Montador, yet all of them register into the same map, so names must be unique across every
    // bank page.
    QHash<QString, QWidget*>& reg;

    template <class C>
    C* novo(QWidget* pai, const QString& nome, int x, int y, int w, int h)
    {
        // Controls with an empty name are created but not registered, which suits captions nobody
        // looks up. Registering a name twice replaces the earlier entry, and lookups would then
        // reach the later control only.
        auto* c = comum::controle<C>(pai, nome, x, y, w, h);
        if (!nome.isEmpty())
            reg.insert(nome, c);
        return c;
    }
    // A row of a sheet: stacked under the rows before it, collapsing when hidden.
    TPanel* faixa(QWidget* pai, const QString& nome, int h = 28)
    {
        // Position and width are starting values, since the row is aligned to the top of its
        // parent. Rows stack in the order of the calls, so moving a call moves the row on the
        // screen.
        auto* p = novo<TPanel>(pai, nome, 0, 0, 900, h);
        p->SetAlign(alTop);
        p->SetBevelOuter(bvNone);
        return p;
    }
    TLabel* rotulo(QWidget* pai, const QString& nome, const QString& texto, int x, int y, int w = 190)
    {
        // A label is 16 high and an edit 22, so adding 3 to the same y centres the caption on the
        // edit beside it. Callers pass one y for both.
        auto* l = novo<TLabel>(pai, nome, x, y + 3, w, 16);
        l->SetCaption(texto);
        return l;
    }
    TDBEdit* edit(QWidget* pai, const QString& nome, const char* coluna, int x, int y, int w)
    {
        // Only the column name is set here. The data source is not assigned in this helper, so an
        // edit made with it still has to be bound to the row elsewhere.
        auto* e = novo<TDBEdit>(pai, nome, x, y, w, 22);
        e->SetDataField(QString::fromLatin1(coluna));
        return e;
    }
    TDBText* texto(QWidget* pai, const QString& nome, const char* coluna, int x, int y, int w)
    {
        // Shifted by 3 like rotulo, so a text column lines up with the edit and button of its row.
        auto* t = novo<TDBText>(pai, nome, x, y + 3, w, 16);
        t->SetDataField(QString::fromLatin1(coluna));
        return t;
    }
    TSpeedButton* pesquisa(QWidget* pai, const QString& nome, int x, int y)
    {
        auto* b = novo<TSpeedButton>(pai, nome, x, y, 24, 22);
        b->SetCaption(QStringLiteral("..."));
        return b;
    }
    // A row with a caption and an edit of the column.
    TDBEdit* linha(QWidget* pai, const QString& painel, const QString& legenda, const QString& nome, const char* coluna, int w,
                   const QString& nomeRotulo = QString())
    {
        // The row panel takes the first name and the edit the second; an empty panel name leaves
        // the row unregistered, so it cannot be hidden on its own. The edit is returned, not the
        // panel.
        TPanel* p = faixa(pai, painel);
        rotulo(p, nomeRotulo, legenda, 8, 3);
        return edit(p, nome, coluna, 200, 3, w);
    }
    TDBDateEdit* data(QWidget* pai, const QString& legenda, const QString& nome, const char* coluna)
    {
        // Unlike linha, the row and its caption get no names, so only the date edit can be looked
        // up, and only when a name is passed.
        TPanel* p = faixa(pai, QString());
        rotulo(p, QString(), legenda, 8, 3);
        auto* d = novo<TDBDateEdit>(p, nome, 200, 3, 100, 22);
        d->SetDataField(QString::fromLatin1(coluna));
        return d;
    }
    TDBRadioGroup* grupo(QWidget* pai, const QString& nome, const char* coluna, const QString& legenda, const QStringList& itens,
                         const QStringList& valores, int colunas, int h)
    {
        // The row is 4 higher than the group to leave 2 above and below: a group of 42 sits in a
        // row of 46. The row has no name, so a group that must be hidden with its row is built
        // with grupoEm in a named row.
        TPanel* p = faixa(pai, QString(), h + 4);
        return grupoEm(p, nome, coluna, legenda, itens, valores, colunas, 8, 2, 840, h);
    }
    TDBRadioGroup* grupoEm(QWidget* pai, const QString& nome, const char* coluna, const QString& legenda, const QStringList& itens,
                           const QStringList& valores, int colunas, int x, int y, int w, int h)
    {
        // Items and values are parallel lists: item i shows the caption and stores values[i] in
        // the column. Both must have the same length and order, and routines that choose an item
        // by index rely on that order.
        auto* g = novo<TDBRadioGroup>(pai, nome, x, y, w, h);
        g->SetCaption(legenda);
        g->SetDataField(QString::fromLatin1(coluna));
        g->SetItems(itens);
        g->SetValues(valores);
        g->SetColumns(colunas);
        return g;
    }
    TTabSheet* folha(TPageControl* pc, const QString& nome, const QString& legenda)
    {
        // Sheets are created directly under the page control instead of through novo, so the
        // object name and the registration are done here by hand. No check is made for an empty
        // name, so a sheet must be given one.
        auto* t = new TTabSheet(pc);
        t->setObjectName(nome);
        t->SetCaption(legenda);
        reg.insert(nome, t);
        return t;
    }
    TPageControl* folhas(QWidget* pai, const QString& nome)
    {
        // The size given is a starting value; the control fills what the rows above it leave free
        // on the page.
        auto* pc = novo<TPageControl>(pai, nome, 0, 0, 900, 400);
        pc->SetAlign(alClient);
        return pc;
    }
};

// Captions and stored values of the person type, used side by side: "Física" stores F and
// "Jurídica" stores J.
const QStringList kPessoa = {QStringLiteral("Física"), QStringLiteral("Jurídica")};
const QStringList kPessoaValores = {QStringLiteral("F"), QStringLiteral("J")};

// Identification kinds of a tax payment, in the radio order; two codings of the banks' layouts.
const QStringList kContribuinte = {QStringLiteral("CNPJ"), QStringLiteral("CPF"), QStringLiteral("NIT / PIS / PASEP"), QStringLiteral("CEI"),
                                   QStringLiteral("NB"), QStringLiteral("Nº do Título"), QStringLiteral("DEBCAD"), QStringLiteral("REFERÊNCIA")};
// The codings differ in the first two entries: CNPJ is "1" and CPF "2" in A, the reverse in B.
// Both skip 5, so the stored value is not the item's position plus one after the fourth entry.
// Using the wrong list swaps companies and individuals.
const QStringList kCodificacaoA = {"1", "2", "3", "4", "6", "7", "8", "9"};
const QStringList kCodificacaoB = {"2", "1", "3", "4", "6", "7", "8", "9"};

// A payment-form list's entries as "code text" pairs.
struct Entrada {
    // The code goes to the list's "codigos" property and the text to its visible items; both are
    // plain literals and outlive the table that holds them.
    const char* codigo;
    const char* texto;
};

} // namespace

QWidget* TF_Titulo_Pagar_Detalhe_Modalidade::Nomeado(const QString& Nome) const
{
    // A name missing from the map yields null, which is turned into an exception at once, with the
    // name in its text. A misspelt name thus fails at the lookup and not later through a null
    // pointer.
    QWidget* w = nomeados_.value(Nome);
    if (!w)
        throw std::logic_error("controle sem nome na janela de modalidade: " + Nome.toStdString());
    return w;
}

void TF_Titulo_Pagar_Detalhe_Modalidade::criaPaginas()
{
    // Has to run before anything looks up a control by name, because this is where the map starts
    // to be filled.
    Montador m{nomeados_};
    PageControl1 = m.novo<TPageControl>(this, QStringLiteral("PageControl1"), 0, 64, 900, 500);
    PageControl1->SetAlign(alClient);
    pnlObservacao = m.novo<TPanel>(this, QStringLiteral("pnlObservacao"), 0, 64, 900, 26);
    pnlObservacao->SetAlign(alTop);
    pnlObservacao->SetBevelOuter(bvNone);
    m.rotulo(pnlObservacao, QStringLiteral("lblObservacao"), QStringLiteral("Observação"), 8, 2, 860);

    // Each entry holds the address of a window member, so the loop below can both create the sheet
    // and set the member the page routines read. A page added to the table needs a member of its
    // own.
    struct Pagina { TTabSheet** tab; const char* nome; const char* legenda; };
    // The order here is the order of the tabs. Bradesco has two entries with the same caption, one
    // for each layout, told apart only by member and control name.
    const Pagina paginas[] = {
        {&TabBrasil, "TabBrasil", "Banco do Brasil"}, {&TabSantander, "TabSantander", "Santander"}, {&tabBanrisul, "tabBanrisul", "Banrisul"},
        {&TabBradesco, "TabBradesco", "Bradesco"}, {&TabBradescoCNAB240, "TabBradescoCNAB240", "Bradesco"}, {&TabItau, "TabItau", "Itaú"},
        {&TabReal, "TabReal", "Banco Real"}, {&TabHSBC, "TabHSBC", "HSBC"}, {&TabUnibanco, "TabUnibanco", "Unibanco"},
        {&tabSafra, "tabSafra", "Safra"}, {&tabSofisa, "tabSofisa", "Sofisa"}, {&TabCitibank, "TabCitibank", "CitiBank"},
        {&TbSSicoob, "TbSSicoob", "SICOOB"}};
    for (const Pagina& p : paginas)
        *p.tab = m.folha(PageControl1, QString::fromLatin1(p.nome), L(p.legenda));

    // The newer banks' lists and the tax sub-pages of their banks read the lookup views.
    auto fonte = [this](TQuery* q, const char* nome) {
        // The window is the parent of the source and deletes it, so the members need no cleaning
        // up.
        auto* ds = new TDataSource(this);
        ds->setObjectName(QString::fromLatin1(nome));
        ds->SetDataSet(q);
        return ds;
    };
    // These sources must exist before the newer banks' pages are built, since the transfer and tax
    // rows take the pointers as their list sources while being created.
    DS_FinalidadeDocPagto = fonte(Q_FinalidadeDocPagto, "DS_FinalidadeDocPagto");
    DS_CompTipoServicoPagto = fonte(Q_CompTipoServicoPagto, "DS_CompTipoServicoPagto");
    DS_FinalidadeTedPagto = fonte(Q_FinalidadeTedPagto, "DS_FinalidadeTedPagto");

    // Runs after the loop that fills the sheet members, since each routine starts from the sheet
    // of its bank.
    montaBancosFebraban();
    montaPagforHsbc();
    montaBancosNovos();
}

namespace {

// The parts a bank page is made of.
struct Paginador {
    // The constructor is written out because the struct also holds callbacks that are set
    // afterwards, and only by the pages that need them.
    Paginador(Montador& montador, TF_Titulo_Pagar_Detalhe_Modalidade* janela) : m(montador), w(janela) {}

    // Held by reference, so the Montador must outlive the Paginador. The page routines declare
    // both as locals in that order.
    Montador& m;
    TF_Titulo_Pagar_Detalhe_Modalidade* w;
    // The window's own sheets: the boleto capture and the bills and taxes with bar code.
    std::function<void(TTabSheet*)> capturaBoleto, contasTributos;

    // A FEBRABAN page's payment-form list and payee panels.
    TDBComboBox* cabecalhoBanco(TTabSheet* tab, const QString& suf, const QString& lista, const std::vector<Entrada>& entradas)
    {
        // The list row is made before the payee panel and so appears above it. The suffix gives
        // the panel names: "Real" makes "pnlFavorecidoReal" and "pnlDadosFavorecidoReal".
        auto* c = listaFixa(tab, lista, entradas);
        favorecido(tab, QStringLiteral("pnlFavorecido") + suf, QStringLiteral("pnlDadosFavorecido") + suf, suf);
        return c;
    }
    TTabSheet* folhaCredito(TPageControl* pc, const QString& suf, const QString& banco, const QString& busca)
    {
        // The sheet name is built from the suffix, as in "TabCreditoCCItau". The sheet is returned
        // so that the page can add its own service-type rows under the account.
        TTabSheet* f = m.folha(pc, QStringLiteral("TabCreditoCC") + suf, QStringLiteral("Crédito em Conta Corrente"));
        contaFebraban(f, suf, banco, busca);
        return f;
    }
    TTabSheet* folhaDuplicata(TPageControl* pc, const QString& suf)
    {
        TTabSheet* f = m.folha(pc, QStringLiteral("TabDupBancaria") + suf, QStringLiteral("Liquidação de Títulos em Carteira de Cobrança"));
        // The capture is built by a callback the page routine must have set beforehand; calling an
        // empty std::function throws. The dates are added afterwards so that they come under the
        // capture.
        capturaBoleto(f);
        datasBoleto(f);
        return f;
    }
    void folhaContasCodigoBarras(TPageControl* pc, const QString& nome)
    {
        // Needs the contasTributos callback. Among the fixed-list pages only Santander and
        // Bradesco CNAB 240 set it, and only they call this.
        contasTributos(m.folha(pc, nome, QStringLiteral("Contas e Tributos com Código de Barras")));
    }

    // The newer banks' pages.
    TDBLookupComboBox* listaNova(TTabSheet* tab, const QString& nome)
    {
        TPanel* p = linhaLista(tab, QString());
        auto* c = m.novo<TDBLookupComboBox>(p, nome, 140, 5, 410, 22);
        // The same column is the key in the lookup list and the target in the row, so choosing a
        // description stores its code. The fixed lists differ: they are bound to the description.
        c->SetDataField(QStringLiteral("MODALIDADE_PAGAMENTO"));
        // This source is not among those made in criaPaginas, so it must already exist when the
        // pages are built; otherwise the list would be given a null source.
        c->SetListSource(w->DS_ModalidadePagFor);
        c->SetKeyField(QStringLiteral("MODALIDADE_PAGAMENTO"));
        c->SetListField(QStringLiteral("DESCRICAO_MODALIDADE"));
        return c;
    }
    // The payee's name and document in one panel.
    void favorecidoNovo(QWidget* pai, const QString& nome, const QString& suf)
    {
        TPanel* p = m.faixa(pai, nome, 66);
        m.rotulo(p, QString(), QStringLiteral("Favorecido"), 8, 3);
        // SICOOB's payee edit has a name of its own; the other banks follow the pattern, for
        // example "edtSafraFavorecido".
        const QString campo = suf == QLatin1String("Sicoob") ? QStringLiteral("dbeFavorecidoSicoob") : QStringLiteral("edt") + suf + QStringLiteral("Favorecido");
        m.edit(p, campo, "RAZAO_SOCIAL_FAVORECIDO", 200, 3, 420);
        // The group starts at 28 and is 36 high, ending at 64 inside the row of 66.
        m.grupoEm(p, QStringLiteral("rgTipoPessoa") + suf, "TIPO_PESSOA_FAVORECIDO", QString(), kPessoa, kPessoaValores, 2, 8, 28, 180, 36);
        m.rotulo(p, QString(), QStringLiteral("CPF/CNPJ"), 200, 36, 70);
        m.edit(p, QStringLiteral("dbeCnpjCpfFavorecido") + suf, "CNPJ_CPF_FAVORECIDO", 270, 36, 150);
    }
    void transferencia(QWidget* folha, const QString& suf)
    {
        // The column name serves as both data field and key field, so the views must expose the
        // code under the same name as the payment row. Only the description column differs.
        auto lookup = [&](const QString& legenda, const QString& nome, const char* coluna, TDataSource* ds, const char* descricao) {
            TPanel* p = m.faixa(folha, QString());
            m.rotulo(p, QString(), legenda, 8, 3);
            auto* c = m.novo<TDBLookupComboBox>(p, nome + suf, 200, 3, 360, 22);
            c->SetDataField(QString::fromLatin1(coluna));
            c->SetListSource(ds);
            c->SetKeyField(QString::fromLatin1(coluna));
            c->SetListField(QString::fromLatin1(descricao));
        };
        // The suffix is added inside the helper, giving names such as "cmbFinalidadeDocSofisa".
        // The three rows appear in the order of these calls.
        lookup(QStringLiteral("Finalidade DOC"), QStringLiteral("cmbFinalidadeDoc"), "FINALIDADE_DOC", w->DS_FinalidadeDocPagto, "DESCRICAO_FINALIDADE_DOC");
        lookup(QStringLiteral("Finalidade TED"), QStringLiteral("cmbFinalidadeTed"), "FINALIDADE_TED", w->DS_FinalidadeTedPagto, "DESCRICAO_FINALIDADE_TED");
        lookup(QStringLiteral("Complemento Tipo Serviço"), QStringLiteral("cmbCompTipoServico"), "COMP_TIPO_SERVICO", w->DS_CompTipoServicoPagto,
               "DESCRICAO_COMP_TIPO_SERVICO");
    }
    void tributoNovo(TPageControl* pc, const QString& folha, const QString& legenda, const QString& banco, bool sicoob)
    {
        TTabSheet* t = m.folha(pc, folha, legenda);
        Paginador::Tributo tb;
        tb.suf = banco;
        // With this coding the first item, CNPJ, is stored as "2", the value inicioLimpeza writes
        // to a new row.
        tb.codificacaoB = true;
        tb.parcela = false;
        tb.receitaIeDivida = false;
        tb.codigoPagamento = true;
        // The service type comes from the lookup view here, not from a fixed set of options.
        tb.finalidade = 2;
        tb.fgts = QStringLiteral("CkBPgtoFGTS") + banco;
        if (sicoob) {
            // These names are repeated in the SICOOB branch of banco, which uses them to show and
            // hide the reference and payment code. A change here has to be made there as well.
            tb.lblExercicio = QStringLiteral("LblExercicioSicoob");
            tb.edtExercicio = QStringLiteral("DBEditExercicioSicoob");
            tb.lblReferencia = QStringLiteral("Label310");
            tb.edtReferencia = QStringLiteral("DBEdit189");
            tb.lblCodigo = QStringLiteral("Label320");
            tb.edtCodigo = QStringLiteral("Edt_CodigoPagamentoSicoob");
            tb.btnCodigo = QStringLiteral("SpBCodigoPagamentoSicoob");
            tb.descCodigo = QStringLiteral("DBText25");
        } else {
            // The same pattern as nomesTributo uses for these banks: "Sofisa" gives
            // "edtSofisaTributoCodPagamento" in both places.
            tb.lblExercicio = QStringLiteral("LblExercicio") + banco;
            tb.edtExercicio = QStringLiteral("edtExercicio") + banco;
            tb.lblReferencia = QStringLiteral("lbl") + banco + QStringLiteral("TributoNumeroReferencia");
            tb.edtReferencia = QStringLiteral("edt") + banco + QStringLiteral("TributoNumeroReferencia");
            tb.lblCodigo = QStringLiteral("lbl") + banco + QStringLiteral("TributoCodPagamento");
            tb.edtCodigo = QStringLiteral("edt") + banco + QStringLiteral("TributoCodPagamento");
            tb.btnCodigo = QStringLiteral("btn") + banco + QStringLiteral("TributoCodPagamento");
            tb.descCodigo = QStringLiteral("ett") + banco + QStringLiteral("TributoCodPagamento");
        }
        tributo(t, tb);
    }
    void contaNova(QWidget* folha, const QString& banco, const QString& busca, const QString& prefixo, const QString& suf)
    {
        // Joins the prefix to the fixed endings: "edtSafra" gives "edtSafraAgenciaFornecedor". The
        // bank edit and its search button are passed in full, because SICOOB's do not follow the
        // prefix.
        conta(folha, banco, busca, prefixo + QStringLiteral("AgenciaFornecedor"), prefixo + QStringLiteral("DigitoAgenciaFornecedor"),
                 prefixo + QStringLiteral("ContaCorrenteFornecedor"), prefixo + QStringLiteral("DigitoContaCorrenteFornecedor"), suf);
    }

    // List row of a page: the caption, the list and the code it wrote.
    TPanel* linhaLista(QWidget* tab, const QString& nomePainel)
    {
        TPanel* p = m.faixa(tab, nomePainel, 32);
        m.rotulo(p, QString(), QStringLiteral("Forma de Lançamento"), 8, 5, 130);
        // Shows the code column itself, next to the list that displays descriptions, so the user
        // sees which code a choice has led to.
        m.texto(p, QString(), "MODALIDADE_PAGAMENTO", 560, 5, 40);
        return p;
    }
    TDBComboBox* listaFixa(QWidget* tab, const QString& nome, const std::vector<Entrada>& entradas)
    {
        TPanel* p = linhaLista(tab, QString());
        auto* c = m.novo<TDBComboBox>(p, nome, 140, 5, 410, 22);
        // The combo is bound to the description, not the code. The matching codes travel in a
        // property, because the control stores only the text.
        c->SetDataField(QStringLiteral("DESCRICAO_MODALIDADE"));
        QStringList itens, codigos;
        for (const Entrada& e : entradas) {
            itens << L(e.texto);
            codigos << QString::fromLatin1(e.codigo);
        }
        c->SetItems(itens);
        // The codes are parallel to the items: the position chosen in the list is also the
        // position of its code. Sorting or filtering one list without the other would pair texts
        // with wrong codes.
        c->setProperty("codigos", codigos);
        // A closed list, so a description that has no code cannot be typed.
        c->SetStyle(csDropDownList);
        return c;
    }
    // Payee panel with its document panel inside.
    void favorecido(QWidget* tab, const QString& nomePainel, const QString& nomeDocumento, const QString& suf, const QString& nome = QString(),
                    const QString& documento = QString())
    {
        TPanel* p = m.faixa(tab, nomePainel, 66);
        m.rotulo(p, QString(), QStringLiteral("Favorecido"), 8, 3);
        // A page may give its payee edit a name outside the pattern; an empty argument means the
        // pattern, as in "dbeFavorecidoBB".
        m.edit(p, nome.isEmpty() ? QStringLiteral("dbeFavorecido") + suf : nome, "RAZAO_SOCIAL_FAVORECIDO", 200, 3, 420);
        // The document fields have a panel of their own inside the payee row, so they can be
        // hidden while the name stays visible. It begins at 28 and is 38 high, filling the row of
        // 66.
        auto* d = m.novo<TPanel>(p, nomeDocumento, 0, 28, 900, 38);
        d->SetBevelOuter(bvNone);
        m.grupoEm(d, QStringLiteral("rgTipoPessoa") + suf, "TIPO_PESSOA_FAVORECIDO", QString(), kPessoa, kPessoaValores, 2, 8, 0, 180, 36);
        m.rotulo(d, QString(), QStringLiteral("CPF/CNPJ"), 200, 8, 70);
        m.edit(d, documento.isEmpty() ? QStringLiteral("dbeCnpjCpfFavorecido") + suf : documento, "CNPJ_CPF_FAVORECIDO", 270, 8, 150);
    }
    // Beneficiary's account of a credit sub-page.
    void conta(QWidget* folha, const QString& banco, const QString& busca, const QString& ag, const QString& digAg, const QString& cc,
               const QString& digCc, const QString& suf)
    {
        TPanel* p = m.faixa(folha, QString());
        m.rotulo(p, QString(), QStringLiteral("Banco"), 8, 3);
        m.edit(p, banco, "CODIGO_BANCO_FORNECEDOR", 200, 3, 60);
        // The search button is also collected in the window's list of payee-bank searches, so the
        // caller need not do it. montaBancosNovos later takes three of these buttons out again.
        w->PesquisasBancoFavorecido << m.pesquisa(p, busca, 262, 3);
        m.texto(p, QString(), "BANCO_CREDITO", 292, 3, 360);
        // p is reused for each new row; the earlier panels remain with their parent sheet.
        p = m.faixa(folha, QString());
        // The captions are named with the suffix, so the suffix must differ between two account
        // blocks of the same bank. PAGFOR uses "Pagfor" and "DocPagfor" for that reason.
        m.rotulo(p, QStringLiteral("lblAgForn") + suf, QStringLiteral("Agência"), 8, 3, 60);
        m.edit(p, ag, "CODIGO_AGENCIA_FORNECEDOR", 200, 3, 80);
        m.rotulo(p, QStringLiteral("lblDigAgForn") + suf, QStringLiteral("Dígito"), 290, 3, 40);
        m.edit(p, digAg, "DIGITO_AGENCIA_FORNECEDOR", 334, 3, 30);
        p = m.faixa(folha, QString());
        m.rotulo(p, QStringLiteral("lblContaForn") + suf, QStringLiteral("Conta Corrente"), 8, 3, 100);
        m.edit(p, cc, "CONTA_CORRENTE_FORNECEDOR", 200, 3, 120);
        m.rotulo(p, QStringLiteral("lblDigContaForn") + suf, QStringLiteral("Dígito"), 330, 3, 40);
        m.edit(p, digCc, "DIGITO_CONTA_FORNECEDOR", 374, 3, 30);
    }
    void contaFebraban(QWidget* folha, const QString& suf, const QString& banco, const QString& busca)
    {
        // Adds the suffix to the edit names the fixed-list banks share, such as "dbAgFornItau";
        // only the bank edit and its search button have to be named by the page.
        conta(folha, banco, busca, QStringLiteral("dbAgForn") + suf, QStringLiteral("dbDigAgForn") + suf, QStringLiteral("dbCcForn") + suf,
              QStringLiteral("dbDigCcForn") + suf, suf);
    }
    // The dates of a boleto settled, under the sheet's capture.
    void datasBoleto(QWidget* folha)
    {
        // The dates have no names, so they cannot be reached through Nomeado; they work through
        // their columns alone.
        m.data(folha, QStringLiteral("Vencimento"), QString(), "DATA_VENCIMENTO_BOLETO");
        m.data(folha, QStringLiteral("Data Pagamento"), QString(), "DATA_PAGAMENTO_BOLETO");
    }

    // Tax sub-page: which fields it holds and the names its controls take.
    struct Tributo {
        // The defaults describe the plainest tax page, so a page sets only what differs. Banco do
        // Brasil, for instance, gives just the suffix and the name of its reference row.
        QString suf;
        bool ipva = false;
        bool codificacaoB = false;
        bool parcela = true;
        bool receitaIeDivida = true;
        bool codigoPagamento = false;
        bool honorario = false;
        bool tipoDocumento = false;
        bool novoRenavam = false;
        bool parcelaIpva = false;     // the vehicle-tax installment as a choice
        bool dpvat = false;           // ... with DPVAT among its options
        int finalidade = 0;           // 0: four options, 1: three options, 2: the bank's list
        QString pnlExercicio, lblExercicio, edtExercicio;
        QString pnlReferencia, lblReferencia, edtReferencia;
        QString pnlCodigo, lblCodigo, edtCodigo, btnCodigo, descCodigo;
        QString fgts;                 // the newer banks' "Pagamento de FGTS" box
    };
    void tributo(QWidget* folha, Tributo t)
    {
        // A vehicle-tax sheet gets "Ipva" before the bank, as in "rgTipoContribuinteIpvaReal".
        // Without it, the tax and vehicle-tax sheets of one bank would register the same names and
        // the second would replace the first.
        const QString s = (t.ipva ? QStringLiteral("Ipva") : QString()) + t.suf;
        // Takes the page's own name if there is one, otherwise the pattern.
        auto nome = [&](const QString& dado, const QString& padrao) { return dado.isEmpty() ? padrao : dado; };
        // The name doubles as the switch: a page without one gets no box.
        if (!t.fgts.isEmpty()) {
            TPanel* p = m.faixa(folha, QString());
            auto* ck = m.novo<TDBCheckBox>(p, t.fgts, 8, 3, 200, 22);
            ck->SetCaption(QStringLiteral("Pagamento de FGTS"));
            ck->SetDataField(QStringLiteral("PAGAMENTO_FGTS"));
            ck->SetValueChecked(QStringLiteral("1"));
            ck->SetValueUnchecked(QStringLiteral("0"));
        }
        // The captions are the same for all banks and only the stored codes change with the
        // coding, so the flag has to match the bank's layout.
        m.grupo(folha, QStringLiteral("rgTipoContribuinte") + s, "TIPO_CONTRIBUINTE", QStringLiteral("Tipo de Identificação do Contribuinte"),
                kContribuinte, t.codificacaoB ? kCodificacaoB : kCodificacaoA, 4, 62);
        m.linha(folha, QString(), QStringLiteral("Identificação Contribuinte"), QStringLiteral("dbeIdContribuinte") + s, "ID_CONTRIBUINTE", 160);
        m.linha(folha, QString(), QStringLiteral("Nome Contribuinte"), QStringLiteral("dbeNomeContribuinte") + s, "NOME_CONTRIBUINTE", 420);
        // The names in this branch are fixed and carry no suffix variable, so only one page may
        // set the flag; a second would overwrite the first one's entries.
        if (t.tipoDocumento) {
            // The Unibanco GPS code and its identification type come from the GPS list.
            TPanel* p = m.faixa(folha, QString());
            m.rotulo(p, QString(), QStringLiteral("Código Receita (Tributo)"), 8, 3);
            m.edit(p, QStringLiteral("dbeCodReceitaUnb"), "CODIGO_RECEITA_TRIBUTO", 200, 3, 80);
            m.pesquisa(p, QStringLiteral("psqCodPagGPSUnb"), 282, 3);
            p = m.faixa(folha, QStringLiteral("pnlTipoDocumentoTribUnb"));
            m.rotulo(p, QString(), QStringLiteral("Tipo Documento"), 8, 3);
            m.edit(p, QStringLiteral("dbeTipoDocUnb"), "TIPO_DOCUMENTO", 200, 3, 40);
            m.pesquisa(p, QStringLiteral("psqTipoDocUnb"), 242, 3);
        } else {
            m.linha(folha, QString(), QStringLiteral("Código Receita (Tributo)"), QStringLiteral("dbeCodReceita") + s, "CODIGO_RECEITA_TRIBUTO", 80);
        }
        // The panel, caption and edit names can each be replaced by the page. The caption is named
        // because the page configuration changes it between a full date and a month and year.
        m.linha(folha, nome(t.pnlExercicio, QStringLiteral("pnlDataExercicio") + s),
                t.ipva ? QStringLiteral("Exercício/Ano Base (AAAA)") : QStringLiteral("Exercício"), nome(t.edtExercicio, QStringLiteral("dbeExercicio") + s),
                "EXERCICIO", 80, nome(t.lblExercicio, QStringLiteral("lblExercicio") + s));
        if (t.parcelaIpva) {
            QStringList itens = {QStringLiteral("Parcela Única com Desconto"), QStringLiteral("Parcela Única sem Desconto")};
            QStringList valores = {"1", "2"};
            // The two single-payment options take 1 and 2, so the numbered installments are
            // shifted by two: "Parcela Nº 1" is stored as "3" and "Parcela Nº 6" as "8".
            for (int i = 1; i <= 6; ++i) {
                itens << QStringLiteral("Parcela Nº %1").arg(i);
                valores << QString::number(i + 2);
            }
            // Put in front of both lists together, which keeps captions and values paired. The
            // DPVAT option then has index 0 and value "0", and the others move down one position
            // without changing their values.
            if (t.dpvat) {
                itens.prepend(QStringLiteral("Pagamento de DPVAT"));
                valores.prepend(QStringLiteral("0"));
            }
            TPanel* p = m.faixa(folha, QStringLiteral("pnlParcelaIpva") + t.suf, 70);
            // Both installment forms write to NUMERO_PARCELA_NOTIFICACAO, so a sheet gets one or
            // the other. parcelaIpva is tested first and wins, even though parcela is true by
            // default.
            m.grupoEm(p, QStringLiteral("rgParcelaIpva") + t.suf, "NUMERO_PARCELA_NOTIFICACAO", QStringLiteral("Parcela"), itens, valores, 3, 8, 2, 840, 64);
        } else if (t.parcela) {
            m.linha(folha, QStringLiteral("pnlParcelaTributo") + s, QStringLiteral("Número da Parcela / Notificação"),
                    QStringLiteral("dbeParcela") + s, "NUMERO_PARCELA_NOTIFICACAO", 120);
        }
        if (t.ipva) {
            // These names use the bare suffix, since the fields exist on vehicle-tax sheets only
            // and cannot clash with the tax sheet.
            m.linha(folha, QString(), QStringLiteral("Renavam"), QStringLiteral("dbeRenavam") + t.suf, "RENAVAM", 120);
            if (t.novoRenavam)
                m.linha(folha, QString(), QStringLiteral("Novo Renavam"), QStringLiteral("dbeNovoRenavam") + t.suf, "NOVO_RENAVAM", 120);
            m.linha(folha, QString(), QStringLiteral("Unidade Federativa"), QStringLiteral("dbeUf") + t.suf, "UNIDADE_FEDERATIVA", 40);
            m.linha(folha, QString(), QStringLiteral("Código Município"), QStringLiteral("dbeMunicipio") + t.suf, "CODIGO_MUNICIPIO", 80);
            m.linha(folha, QString(), QStringLiteral("Placa"), QStringLiteral("dbePlaca") + t.suf, "PLACA", 90);
            // The rows further down belong to ordinary taxes. On a vehicle-tax sheet, flags such
            // as honorario, finalidade and codigoPagamento therefore have no effect.
            return;
        }
        // The three rows go together: a page has all of them or none.
        if (t.receitaIeDivida) {
            m.linha(folha, QStringLiteral("pnlReceitaTributo") + s, QStringLiteral("Valor Receita Bruta Acumulada"), QStringLiteral("dbeReceitaBruta") + s,
                    "VALOR_RECEITA_BRUTA_ACUMULADA", 120);
            m.linha(folha, QStringLiteral("pnlIeTributo") + s, QStringLiteral("Inscrição Estadual / Cód. Município / N° Declaração"),
                    QStringLiteral("dbeIe") + s, "INSCRICAO_ESTADUAL", 160);
            m.linha(folha, QStringLiteral("pnlDividaAtivaTributo") + s, QStringLiteral("Código Dívida Ativa / N° Etiqueta"),
                    QStringLiteral("dbeDividaAtiva") + s, "CODIGO_DIVIDA_ATIVA", 160);
        }
        m.linha(folha, QStringLiteral("pnlValorOutrasEntidades") + s, QStringLiteral("Valor Outras Entidades"), QStringLiteral("dbeOutrasEntidades") + s,
                "VALOR_OUTRAS_ENTIDADES", 120);
        if (t.honorario)
            m.linha(folha, QStringLiteral("pnlHonorario") + s, QStringLiteral("Valor Honorário"), QStringLiteral("dbeHonorario") + s, "VALOR_HONORARIO", 120);
        {
            // The row is named as a whole, so the identification and both seal fields are hidden
            // together. They are built for every ordinary tax page, whatever the fgts name says.
            TPanel* p = m.faixa(folha, QStringLiteral("pnlFGTS") + s);
            m.rotulo(p, QString(), QStringLiteral("Identificação do FGTS"), 8, 3);
            m.edit(p, QStringLiteral("dbeIdFgts") + s, "ID_FGTS", 200, 3, 160);
            m.rotulo(p, QString(), QStringLiteral("Lacre Conectividade Social"), 380, 3, 170);
            m.edit(p, QStringLiteral("dbeLacre") + s, "NUMERO_LACRE_CONECT_SOCIAL", 550, 3, 100);
            m.edit(p, QStringLiteral("dbeDigitoLacre") + s, "DIGITO_LACRE_CONECT_SOCIAL", 654, 3, 30);
        }
        const QString legendaServico =
            t.finalidade == 2 ? QStringLiteral("Tipo Serviço / Tipo do Pagamento") : QStringLiteral("Tipo do Serviço / Tipo do Pagamento");
        if (t.finalidade == 2) {
            TPanel* p = m.faixa(folha, QStringLiteral("pnlTipoServicoTributo") + s);
            m.rotulo(p, QString(), legendaServico, 8, 3);
            // Chooses from the view and stores the code in FINALIDADE_DOC, the same column that
            // the fixed options in the other branch write to.
            auto* c = m.novo<TDBLookupComboBox>(p, QStringLiteral("cmbTipoServicoTributo") + s, 200, 3, 360, 22);
            c->SetDataField(QStringLiteral("FINALIDADE_DOC"));
            c->SetListSource(w->DS_FinalidadeDocPagto);
            c->SetKeyField(QStringLiteral("FINALIDADE_DOC"));
            c->SetListField(QStringLiteral("DESCRICAO_FINALIDADE_DOC"));
        } else {
            QStringList itens = {QStringLiteral("Pagamento de Contas, Tributos e Impostos"), QStringLiteral("Pagamento Benefícios"),
                                 QStringLiteral("Pagamentos Diversos")};
            // Parallel to the captions. With finalidade 0 an option stored as "14" is put in front
            // of both lists, making four; with 1 only the first caption changes and its value
            // stays "22".
            QStringList valores = {"22", "90", "98"};
            if (t.finalidade == 0) {
                itens.prepend(QStringLiteral("Consulta de Tributos a pagar"));
                valores.prepend(QStringLiteral("14"));
            } else {
                itens[0] = QStringLiteral("Pagamento de Tributos");
            }
            TPanel* p = m.faixa(folha, QStringLiteral("pnlTipoServicoTributo") + s, 48);
            // As many columns as there are options, three or four, so they form a single line and
            // fit the height of 42.
            m.grupoEm(p, QStringLiteral("rgTipoServicoTributo") + s, "FINALIDADE_DOC", legendaServico, itens, valores, itens.size(), 8, 2, 840, 42);
        }
        // Reference number and payment code last: some pages hide their controls, not the row.
        {
            TPanel* p = m.faixa(folha, t.pnlReferencia);
            m.rotulo(p, nome(t.lblReferencia, QStringLiteral("lblReferenciaTributo") + s), QStringLiteral("Nº Referência (Tributo)"), 8, 3);
            m.edit(p, nome(t.edtReferencia, QStringLiteral("dbeReferenciaTributo") + s), "NUMERO_REFERENCIA_TRIBUTO", 200, 3, 200);
        }
        // The names in this row have no default pattern. Whatever a page leaves empty, such as the
        // caption on the Itaú and Bradesco pages, is created but cannot be looked up.
        if (t.codigoPagamento) {
            TPanel* p = m.faixa(folha, t.pnlCodigo);
            m.rotulo(p, t.lblCodigo, QStringLiteral("Código Pagamento"), 8, 3);
            m.edit(p, t.edtCodigo, "CODIGO_PARAMETRO_PAG_INSS", 200, 3, 80);
            m.pesquisa(p, t.btnCodigo, 282, 3);
            m.texto(p, t.descCodigo, "DESCRICAO_PARAMETRO_PAG_INSS", 312, 3, 540);
        }
    }
};

// Service types of a credit sub-page's groups.
const QStringList& servicosCreditoBradesco()
{
    // Seventeen captions, paired by position with kServicosBradescoValores. Both lists jump from
    // 13 to 16; a caption added without its value would shift the codes after it.
    static const QStringList l = {" Crédito em Conta", "Pagamento de Aluguel/Condomínio", "Pagamento de Duplicata/Títulos", "Pagamento de Dividendos",
                                  "Pagamento de Mensalidade Escolar", "Pagamento de Salários", "Pagamento a Fornecedores",
                                  "Operações de Câmbios/Fundos/Bolsa de Valores", "Repasse de Arrecadação/Pagamento de Tributos",
                                  "10", "11", "12", "13", "16", "17", "18", "19"};
    return l;
}
// The value of each caption above, in the same order: "Pagamento a Fornecedores" is the seventh
// and stores "07".
const QStringList kServicosBradescoValores = {"01", "02", "03", "04", "05", "06", "07", "08", "09", "10", "11", "12", "13", "16", "17", "18", "19"};
const QStringList kServicosItau = {"Dividendos", "Debêntures ", "Fornecedores", "Tributos", "Salários", "Fundos De Investimentos",
                                   "Sinistros De Seguros", "Despesas Viajante Em Trânsito", "Representantes Autorizados", "Benefícios", "Diversos"};
// Paired by position with the captions before it, eleven of each; the values are not consecutive,
// so the index cannot stand in for the code.
const QStringList kServicosItauValores = {"10", "15", "20", "22", "30", "40", "50", "60", "80", "90", "98"};
const QStringList kServicosDup = {"Pagamento Fornecedores", "Pagamentos Diversos", "Tributos"};
// The stored codes follow the captions and not numeric order: suppliers 20, sundry 98, taxes 22.
const QStringList kServicosDupValores = {"20", "98", "22"};

} // namespace

// Banco do Brasil, Banco Real, Unibanco, Citibank, Itaú, Santander and Bradesco CNAB 240: fixed
// lists of the common codes (Citibank and Unibanco their own).
// The FEBRABAN banks' pages, one routine per bank.
void TF_Titulo_Pagar_Detalhe_Modalidade::montaBancosFebraban()
{
    // Each routine registers its own controls and sets the members for its page, so none of them
    // depends on another having run.
    paginaBrasil();
    paginaReal();
    paginaUnibanco();
    paginaCitibank();
    paginaItau();
    paginaSantander();
    paginaBradesco();
}

// Banco do Brasil: its list is with the window (DefineModalidadeBancoBrasil).
void TF_Titulo_Pagar_Detalhe_Modalidade::paginaBrasil()
{
    Montador m{nomeados_};
    Paginador pg{m, this};
    // Wraps the window's own method so that the helper can call it. It must be set before
    // folhaDuplicata, which uses it straight away.
    pg.capturaBoleto = [this](TTabSheet* f) { criaCapturaBoleto(f); };
    TTabSheet* tab = TabBrasil;
    TPanel* p = pg.linhaLista(tab, QString());
    // Built here instead of through listaFixa, because this list gets no "codigos" property; its
    // descriptions are given without codes beside them.
    dbFormaLancamento = m.novo<TDBComboBox>(p, QStringLiteral("dbFormaLancamento"), 140, 5, 410, 22);
    dbFormaLancamento->SetDataField(QStringLiteral("DESCRICAO_MODALIDADE"));
    dbFormaLancamento->SetStyle(csDropDownList);
    dbFormaLancamento->SetItems({"Crédito em Conta Corrente", "Crédito Administrativo", "DOC/TED - Documento de Crédito", "Cartão Salário",
                                 "Crédito em Conta Poupança", "OP à disposição", "Liquidação de Títulos do próprio Banco",
                                 "Pagamento de Títulos de outros Bancos", "Pagamento de Contas e Tributos com Código de Barras",
                                 "Tributo - DARF Normal", "Tributo - GPS (Guia da Previdência Social)", "Tributo - DARF Simples",
                                 "Tributo - DARJ", "Tributo - GARE-SP ICMS", "Tributo - GARE-SP DR", "Tributo - GARE-SP ITCMD"});
    // Shares the list's row. It starts at 610, just past the code text, which runs from 560 to
    // 600.
    auto* ck = m.novo<TDBCheckBox>(p, QStringLiteral("ckPagFGTSBB"), 610, 5, 180, 22);
    ck->SetCaption(QStringLiteral("Pagamento de FGTS"));
    ck->SetDataField(QStringLiteral("PAGAMENTO_FGTS"));
    ck->SetValueChecked(QStringLiteral("1"));
    ck->SetValueUnchecked(QStringLiteral("0"));
    pg.favorecido(tab, QStringLiteral("pnlFavorecidoBB"), QStringLiteral("pnlDadosFavorecidoBB"), QStringLiteral("BB"));
    pgFormaLancBB = m.folhas(tab, QStringLiteral("pgFormaLancBB"));
    TTabSheet* c = pg.folhaCredito(pgFormaLancBB, QStringLiteral("BB"), QStringLiteral("dbeCodBancoForn"), QStringLiteral("psqBancoBB1"));
    TPanel* servico = m.faixa(c, QStringLiteral("pnlTipoServPagBB"), 70);
    // FINALIDADE_DOC is also behind the service groups of the boleto and tax sheets, each with its
    // own set of values. A change made on one sheet changes the column the others show.
    m.grupoEm(servico, QStringLiteral("rgTipoServicoBB"), "FINALIDADE_DOC", QStringLiteral("Tipo do Serviço"),
              {"Pagamento Fornecedor", "30", "50", "60", "70", "75", "80", "90", "98", "22"}, {"20", "30", "50", "60", "70", "75", "80", "90", "98", "22"},
              5, 8, 2, 840, 64);
    TTabSheet* d = pg.folhaDuplicata(pgFormaLancBB, QStringLiteral("BB"));
    m.grupo(d, QStringLiteral("rgTipoServicoDupBB"), "FINALIDADE_DOC", QStringLiteral("Tipo do Serviço"), kServicosDup, kServicosDupValores, 3, 42);
    TTabSheet* t = m.folha(pgFormaLancBB, QStringLiteral("TabTributoBB"), QStringLiteral("Tributo"));
    // Leaves the coding at A, so CNPJ is stored as "1", and takes the four-option service type.
    Paginador::Tributo tb;
    tb.suf = QStringLiteral("BB");
    tb.pnlReferencia = QStringLiteral("pnlNumReferenciaBB");
    pg.tributo(t, tb);
}

// Banco Real.
void TF_Titulo_Pagar_Detalhe_Modalidade::paginaReal()
{
    Montador m{nomeados_};
    Paginador pg{m, this};
    pg.capturaBoleto = [this](TTabSheet* f) { criaCapturaBoleto(f); };
    TTabSheet* tab = TabReal;
    dbFormaLancamentoReal = pg.cabecalhoBanco(tab, QStringLiteral("Real"), QStringLiteral("dbFormaLancamentoReal"),
                                      {{"01", "Crédito em Conta Corrente"}, {"02", "Cheque Pagamento / Administrativo"}, {"03", "DOC / TED"},
                                       {"10", "Recibo (OP à Disposição)"}, {"11", "Pagamento de Contas e Tributos com Código de Barras"},
                                       {"16", "Tributo - DARF Normal"}, {"17", "Tributo - GPS (Guia da Previdência Social)"},
                                       {"18", "Tributo - DARF Simples"}, {"20", "Pagamento com Autenticação"}, {"22", "Tributo - GARE SP ICMS"},
                                       {"23", "Tributo - GARE SP DR"}, {"24", "Tributo - GARE SP ITCMD"}, {"25", "Tributo - IPVA SP"},
                                       {"26", "Tributo - Licenciamento SP"}, {"27", "Tributo - DPVAT SP"},
                                       {"30", "Liquidação de Títulos do Próprio Banco"}, {"31", "Pagamento de Títulos de Outros Bancos"},
                                       {"41", "TED - Outra Titularidade"}, {"43", "TED - Mesma Titularidade"}});
    // The list row itself is not returned by cabecalhoBanco, so it is reached as the parent of the
    // combo and the box is placed beside the list.
    auto* ck = m.novo<TDBCheckBox>(dbFormaLancamentoReal->parentWidget(), QStringLiteral("ckPagFGTSReal"), 610, 5, 180, 22);
    ck->SetCaption(QStringLiteral("Pagamento de FGTS"));
    ck->SetDataField(QStringLiteral("PAGAMENTO_FGTS"));
    ck->SetValueChecked(QStringLiteral("1"));
    ck->SetValueUnchecked(QStringLiteral("0"));
    pgFormaLancReal = m.folhas(tab, QStringLiteral("pgFormaLancReal"));
    TTabSheet* c = pg.folhaCredito(pgFormaLancReal, QStringLiteral("Real"), QStringLiteral("dbeCodBancoFornReal"), QStringLiteral("psqBancoReal1"));
    // The clearing code and service type are plain edits for this bank, so the user types the code
    // instead of choosing it.
    m.linha(c, QString(), QStringLiteral("Câmara de Compensação"), QStringLiteral("dbeCamaraCompensacaoReal"), "CODIGO_COMPENSACAO", 60);
    m.linha(c, QString(), QStringLiteral("Tipo do Serviço"), QStringLiteral("dbeTipoServicoReal"), "FINALIDADE_DOC", 60);
    TTabSheet* d = pg.folhaDuplicata(pgFormaLancReal, QStringLiteral("Real"));
    m.grupo(d, QStringLiteral("rgTipoServicoDupReal"), "FINALIDADE_DOC", QStringLiteral("Tipo do Serviço"), kServicosDup, kServicosDupValores, 3, 42);
    TTabSheet* t = m.folha(pgFormaLancReal, QStringLiteral("TabTributoReal"), QStringLiteral("Tributo "));
    Paginador::Tributo tb;
    tb.suf = QStringLiteral("Real");
    // These controls have names without a bank suffix. The map holds a single entry per name, so
    // no other page may use "lblExercicio" or "pnlDataExercicio" unsuffixed.
    tb.pnlExercicio = QStringLiteral("pnlDataExercicio");
    tb.lblExercicio = QStringLiteral("lblExercicio");
    tb.lblReferencia = QStringLiteral("lblReferenciaTributo");
    tb.edtReferencia = QStringLiteral("dbeReferenciaTributo");
    pg.tributo(t, tb);
    TTabSheet* i = m.folha(pgFormaLancReal, QStringLiteral("TabIpvaReal"), QStringLiteral("Ipva"));
    // The vehicle-tax sheet reuses the suffix of the tax sheet; the ipva flag keeps the names
    // apart. Without dpvat the installment choice has eight options, stored as 1 to 8.
    Paginador::Tributo ti;
    ti.suf = QStringLiteral("Real");
    ti.ipva = true;
    ti.parcelaIpva = true;
    pg.tributo(i, ti);
}

// Unibanco: its own code set.
void TF_Titulo_Pagar_Detalhe_Modalidade::paginaUnibanco()
{
    Montador m{nomeados_};
    Paginador pg{m, this};
    pg.capturaBoleto = [this](TTabSheet* f) { criaCapturaBoleto(f); };
    TTabSheet* tab = TabUnibanco;
    // The codes mean something else at this bank: 05, 06 and 07 are taxes here, while elsewhere 05
    // is a savings or current-account credit and taxes start at 16. A code must always be read
    // together with its bank.
    dbFormaLancamentoUnb = pg.cabecalhoBanco(tab, QStringLiteral("Unb"), QStringLiteral("dbFormaLancamentoUnb"),
                                     {{"01", "Crédito em Conta Corrente de Outros Bancos (DOC / TED)"}, {"02", "Crédito em Conta Corrente do Unibanco"},
                                      {"03", "OCT (Ordem de Créd. por Teleprocessamento)/Cobrança Especial"}, {"04", "Ordem Pagamento/Cheque Administrativo"},
                                      {"30", "Liquidação de Títulos do Próprio Banco"}, {"31", "Pagamento de Títulos de Outros Bancos"},
                                      {"05", "Tributo - DARF Simples"}, {"06", "Tributo - DARF Normal"}, {"07", "Tributo - GPS (Guia da Previdência Social)"}});
    pgFormaLancUnb = m.folhas(tab, QStringLiteral("pgFormaLancUnb"));
    TTabSheet* c = pg.folhaCredito(pgFormaLancUnb, QStringLiteral("Unb"), QStringLiteral("dbeCodBancoFornUnb"), QStringLiteral("psqBancoUnb1"));
    // The clearing house is stored as "5", "7" or "8", not with the 700 and 018 that the Banrisul,
    // Sofisa and SICOOB pages write to the same column.
    m.grupo(c, QStringLiteral("rgCamaraCompensacaoUnb"), "CODIGO_COMPENSACAO", QStringLiteral("Câmara de Compensação"),
            {"DOC", "TED", "TED Especial"}, {"5", "7", "8"}, 3, 42);
    m.grupo(c, QStringLiteral("rgTipoServicoUnb"), "FINALIDADE_DOC", QStringLiteral("Tipo do Serviço"),
            {"Pagamento Salários", "Pagamento de Fornecedores", "Pagamento de Terceiros", "Seviços", "Ordem de Pagamento", "Cheque Administrativo"},
            {"1", "2", "3", "4", "7", "8"}, 3, 60);
    // The returned sheet is not needed, as this bank's settlement sheet has no service-type group.
    pg.folhaDuplicata(pgFormaLancUnb, QStringLiteral("Unb"));
    TTabSheet* t = m.folha(pgFormaLancUnb, QStringLiteral("TabTributoUnb"), QStringLiteral("Tributo"));
    Paginador::Tributo tb;
    tb.suf = QStringLiteral("Unb");
    tb.codificacaoB = true;
    // Replaces the plain revenue-code row with one that has a search, followed by a document-type
    // row.
    tb.tipoDocumento = true;
    pg.tributo(t, tb);
    // The reference number waits for the payment form that uses it.
    Ctl<TLabel>(QStringLiteral("lblReferenciaTributoUnb"))->SetEnabled(false);
    Ctl<TDBEdit>(QStringLiteral("dbeReferenciaTributoUnb"))->SetEnabled(false);
}

// Citibank: three-digit codes and its branch.
void TF_Titulo_Pagar_Detalhe_Modalidade::paginaCitibank()
{
    Montador m{nomeados_};
    Paginador pg{m, this};
    pg.capturaBoleto = [this](TTabSheet* f) { criaCapturaBoleto(f); };
    TTabSheet* tab = TabCitibank;
    // Three-digit codes, compared as text: "071" must keep its zero to match.
    dbFormaLancamentoCtb = pg.cabecalhoBanco(tab, QStringLiteral("Ctb"), QStringLiteral("dbFormaLancamentoCtb"),
                                     {{"071", "DOC COMPE"}, {"072", "Transf. de fundos de uma conta Citibank para outra conta Citibank"},
                                      {"073", "Cheque administrativo"}, {"081", "Pagamento de título bancário (Ficha de Compensação)"}, {"083", "TED (novo)"}});
    pgFormaLancCtb = m.folhas(tab, QStringLiteral("pgFormaLancCtb"));
    TTabSheet* c = pg.folhaCredito(pgFormaLancCtb, QStringLiteral("Ctb"), QStringLiteral("dbeCodBancoFornCtb"), QStringLiteral("psqBancoCtb1"));
    // The branch row is named so it can be hidden as a whole. The label at its end starts without
    // text and is registered, so the branch's name can be put there later.
    TPanel* p = m.faixa(c, QStringLiteral("pnlFilialCCCtb"));
    m.rotulo(p, QString(), QStringLiteral("Filial"), 8, 3);
    m.edit(p, QStringLiteral("dbeFilialCitiBank"), "CODIGO_FILIAL", 200, 3, 50);
    m.pesquisa(p, QStringLiteral("psqFilialCitiBank"), 252, 3);
    m.rotulo(p, QStringLiteral("lblFilialCitiBank"), QString(), 282, 3, 300);
    // The last sheet of this page: there is no tax sheet, in keeping with a list that offers no
    // tax form. Names such as "TabTributoCtb" therefore do not exist.
    pg.folhaDuplicata(pgFormaLancCtb, QStringLiteral("Ctb"));
}

// Itaú.
void TF_Titulo_Pagar_Detalhe_Modalidade::paginaItau()
{
    Montador m{nomeados_};
    Paginador pg{m, this};
    pg.capturaBoleto = [this](TTabSheet* f) { criaCapturaBoleto(f); };
    TTabSheet* tab = TabItau;
    // The order is the order on screen and does not follow the codes: 45 and 47 come after 60. The
    // code is found by position, so entries can be moved only as complete pairs.
    dbFormaLancamentoItau = pg.cabecalhoBanco(
        tab, QStringLiteral("Itau"), QStringLiteral("dbFormaLancamentoItau"),
        {{"01", "CRÉDITO EM CONTA CORRENTE NO ITAÚ"}, {"02", "CHEQUE PAGAMENTO/ADMINISTRATIVO"}, {"03", "DOC \"C\""},
         {"05", "CRÉDITO EM CONTA POUPANÇA NO ITAÚ"}, {"06", "CRÉDITO EM CONTA CORRENTE DE MESMA TITULARIDADE"}, {"07", "DOC \"D\""},
         {"10", "ORDEM DE PAGAMENTO À DISPOSIÇÃO"}, {"13", "PAGAMENTO DE CONCESSIONÁRIAS"}, {"16", "DARF NORMAL"},
         {"17", "GPS - GUIA DA PREVIDÊNCIA SOCIAL"}, {"18", "DARF SIMPLES"}, {"19", "IPTU"}, {"22", "GARE - SP ICMS"}, {"25", "IPVA"},
         {"27", "DPVAT"}, {"28", "GR-PR - COM CÓDIGO DE BARRAS"}, {"30", "PAGAMENTO DE TÍTULOS EM COBRANÇA NO ITAÚ"},
         {"31", "PAGAMENTO DE TÍTULOS EM COBRANÇA EM OUTROS BANCOS"}, {"41", "TED - OUTRO TITULAR"}, {"43", "TED - MESMO TITULAR"},
         {"60", "CARTÃO SALÁRIO"}, {"45", "PIX TRANSFERÊNCIA"}, {"47", "PIX QR-CODE"}});
    pgFormaLancItau = m.folhas(tab, QStringLiteral("pgFormaLancItau"));
    TTabSheet* c = pg.folhaCredito(pgFormaLancItau, QStringLiteral("Itau"), QStringLiteral("dbeCodBancoFornItau"), QStringLiteral("psqBancoItau1"));
    m.grupo(c, QStringLiteral("rgTipoServicoItau"), "FINALIDADE_DOC", QStringLiteral("Tipo do Serviço"), kServicosItau, kServicosItauValores, 4, 80);
    TTabSheet* d = pg.folhaDuplicata(pgFormaLancItau, QStringLiteral("Itau"));
    m.grupo(d, QStringLiteral("rgTipoServicoDupItau"), "FINALIDADE_DOC", QStringLiteral("Tipo do Serviço"), kServicosDup, kServicosDupValores, 3, 42);
    // Two blocks in one panel: the payer from 3 to 64 and the drawer from 68 to 129, inside a
    // height of 134. With a single panel, both are shown or hidden together.
    pnlPagadorItau = m.faixa(d, QStringLiteral("pnlPagadorItau"), 134);
    m.rotulo(pnlPagadorItau, QString(), QStringLiteral("Pagador"), 8, 3);
    m.edit(pnlPagadorItau, QStringLiteral("dbePagadorItau"), "RAZAO_SOCIAL_PAGADOR", 200, 3, 420);
    m.grupoEm(pnlPagadorItau, QStringLiteral("rgTipoPessoaPagadorItau"), "TIPO_PESSOA_PAGADOR", QString(), kPessoa, kPessoaValores, 2, 8, 28, 180, 36);
    m.edit(pnlPagadorItau, QStringLiteral("dbeCnpjCpfPagadorItau"), "CNPJ_CPF_PAGADOR", 200, 36, 150);
    m.rotulo(pnlPagadorItau, QString(), QStringLiteral("Sacador"), 8, 68);
    m.edit(pnlPagadorItau, QStringLiteral("dbeSacadorItau"), "RAZAO_SOCIAL_SACADOR", 200, 68, 420);
    m.grupoEm(pnlPagadorItau, QStringLiteral("rgTipoPessoaSacadorItau"), "TIPO_PESSOA_SACADOR", QString(), kPessoa, kPessoaValores, 2, 8, 93, 180, 36);
    m.edit(pnlPagadorItau, QStringLiteral("dbeCnpjCpfSacadorItau"), "CNPJ_CPF_SACADOR", 200, 101, 150);
    TTabSheet* t = m.folha(pgFormaLancItau, QStringLiteral("TabTributoItau"), QStringLiteral("Tributo"));
    Paginador::Tributo tb;
    tb.suf = QStringLiteral("Itau");
    tb.codificacaoB = true;
    // Three service options, with the first captioned as payment of taxes and no enquiry option.
    tb.finalidade = 1;
    tb.honorario = true;
    tb.codigoPagamento = true;
    tb.pnlReferencia = QStringLiteral("pnlNumReferenciaItau");
    // A name without the bank's suffix, used by this page alone; Bradesco's row is
    // "pnlCodigoPagamentoBradesco".
    tb.pnlCodigo = QStringLiteral("pnlCodigoPagamento");
    tb.edtCodigo = QStringLiteral("dbtCodigoPagamentoItau");
    tb.btnCodigo = QStringLiteral("psqCodigoPagamentoItau");
    tb.descCodigo = QStringLiteral("lblCodigoPagamentoItau");
    pg.tributo(t, tb);
    TTabSheet* i = m.folha(pgFormaLancItau, QStringLiteral("TabIpvaItau"), QStringLiteral("Ipva"));
    Paginador::Tributo ti;
    ti.suf = QStringLiteral("Itau");
    ti.ipva = true;
    ti.parcelaIpva = true;
    // Adds the DPVAT option, stored as "0", so this choice has nine items in three columns.
    ti.dpvat = true;
    pg.tributo(i, ti);
    // Only the sheet is created and registered in this routine; no field is added to it here.
    tbPIX = m.folha(pgFormaLancItau, QStringLiteral("tbPIX"), QStringLiteral("Pix"));
}

// Santander.
void TF_Titulo_Pagar_Detalhe_Modalidade::paginaSantander()
{
    Montador m{nomeados_};
    Paginador pg{m, this};
    pg.capturaBoleto = [this](TTabSheet* f) { criaCapturaBoleto(f); };
    // Set in addition to the boleto callback because this page has a sheet for bills and taxes
    // with bar code, which calls it.
    pg.contasTributos = [this](TTabSheet* f) { criaContasTributos(f); };
    TTabSheet* tab = TabSantander;
    dbFormaLancamentoSantander = pg.cabecalhoBanco(
        tab, QStringLiteral("Santander"), QStringLiteral("dbFormaLancamentoSantander"),
        {{"01", "Crédito em Conta Corrente"}, {"03", "Transferências para outros bancos (DOC, TED CIP e TED STR)"}, {"05", "Crédito em Conta Poupança"},
         {"10", "Ordem de Pagamento/Recibo"}, {"11", "Pagamento de Contas e Tributos com Código de Barras"}, {"16", "Tributo - DARF Normal"},
         {"17", "Tributo - GPS (Guia da Previdência Social)"}, {"18", "Tributo - DARF Simples"}, {"20", "Caixa \"Autenticação\""},
         {"22", "Tributo - GARE SP ICMS"}, {"23", "Tributo - GARE SP DR"}, {"24", "Tributo - GARE SP ITCMD"}, {"25", "Tributo - IPVA SP, RS e MG"},
         {"26", "Tributo - LICENCIAMENTO SP, RS e MG"}, {"27", "Tributo - DPVAT SP, RS e MG"}, {"30", "Liquidação de Títulos do Próprio Banco"},
         {"31", "Liquidação de Títulos outros Bancos"}, {"35", "Ordem de Crédito por Teleprocessamento - OCT"}});
    pgFormaLancSantander = m.folhas(tab, QStringLiteral("pgFormaLancSantander"));
    TTabSheet* c = pg.folhaCredito(pgFormaLancSantander, QStringLiteral("Santander"), QStringLiteral("dbeCodBancoFornSantander"),
                           QStringLiteral("psqBancoSantander1"));
    // Each of these rows has a named panel, unlike the same rows on the Banco Real page, so they
    // can be hidden one by one.
    m.linha(c, QStringLiteral("pnlTipoContaSantander"), QStringLiteral("Tipo de Conta"), QStringLiteral("dbeTipoContaSantander"), "TIPO_CONTA", 40);
    m.linha(c, QStringLiteral("pnlCamaraCompensacaoSantander"), QStringLiteral("Câmara de Compensação"), QStringLiteral("dbeCamaraSantander"),
            "CODIGO_COMPENSACAO", 60);
    m.linha(c, QStringLiteral("pnlTipoServicoSantander"), QStringLiteral("Tipo do Serviço"), QStringLiteral("dbeTipoServicoSantander"),
            "FINALIDADE_DOC", 60);
    pg.folhaDuplicata(pgFormaLancSantander, QStringLiteral("Santander"));
    TTabSheet* t = m.folha(pgFormaLancSantander, QStringLiteral("TabTributoSantander"), QStringLiteral("Tributo"));
    Paginador::Tributo tb;
    tb.suf = QStringLiteral("Santander");
    tb.codificacaoB = true;
    pg.tributo(t, tb);
    TTabSheet* i = m.folha(pgFormaLancSantander, QStringLiteral("TabIpvaSantander"), QStringLiteral("Ipva"));
    Paginador::Tributo ti;
    ti.suf = QStringLiteral("Santander");
    ti.ipva = true;
    // With parcela off and parcelaIpva left off, this vehicle-tax sheet has no installment field
    // in either form. The additional Renavam row appears on this page alone.
    ti.parcela = false;
    ti.novoRenavam = true;
    pg.tributo(i, ti);
    pg.folhaContasCodigoBarras(pgFormaLancSantander, QStringLiteral("TabContasTributosComCodigoBarrasSantander"));
}

// Bradesco, CNAB 240 layout.
void TF_Titulo_Pagar_Detalhe_Modalidade::paginaBradesco()
{
    Montador m{nomeados_};
    Paginador pg{m, this};
    pg.capturaBoleto = [this](TTabSheet* f) { criaCapturaBoleto(f); };
    pg.contasTributos = [this](TTabSheet* f) { criaContasTributos(f); };
    TTabSheet* tab = TabBradescoCNAB240;
    // Sorted by description, so the codes jump about: the first entry is 99 and the second 04.
    // Position, not order of codes, links a text to its code.
    DBCBFormaLancamentoBradesco = pg.cabecalhoBanco(
        tab, QStringLiteral("Bradesco"), QStringLiteral("DBCBFormaLancamentoBradesco"),
        {{"99", "Cadastro de favorecidos"}, {"04", "Cartão Salário"}, {"02", "Cheque Pagamento / Administrativo"}, {"01", "Crédito em Conta Corrente"},
         {"05", "Crédito em Conta Poupança"}, {"50", "Débito em Conta Corrente"}, {"71", "Depósito Judicial em Conta Corrente"},
         {"72", "Depósito Judicial em Poupança"}, {"03", "DOC/TED"}, {"40", "Extrato de Conta Corrente"}, {"73", "Extrato de Conta Investimento"},
         {"70", "Extrato para Gestão de Caixa"}, {"30", "Liquidação de Títulos do Próprio Banco"}, {"10", "OP à Disposição"},
         {"20", "Pagamento com Autenticação"}, {"11", "Pagamento de Contas e Tributos com Código de Barras"},
         {"31", "Pagamento de Títulos de Outros Bancos"}, {"47", "Pix QR-CODE"}, {"45", "Pix Transferência"}, {"43", "TED - Mesma Titularidade"},
         {"41", "TED - Outra Titularidade"}, {"44", "TED para Transferência de Conta Investimento"}, {"16", "Tributo - DARF Normal"},
         {"18", "Tributo - DARF Simples"}, {"21", "Tributo - DARJ"}, {"27", "Tributo - DPVAT"}, {"23", "Tributo - GARE-SP DR"},
         {"22", "Tributo - GARE-SP ICMS"}, {"24", "Tributo - GARE-SP ITCMD"}, {"17", "Tributo - GPS (Guia da Previdência Social)"},
         {"19", "Tributo - IPTU - Prefeituras"}, {"25", "Tributo - IPVA"}, {"26", "Tributo - Licenciamento"}});
    pgFormaLancBradesco = m.folhas(tab, QStringLiteral("pgFormaLancBradesco"));
    TTabSheet* c = pg.folhaCredito(pgFormaLancBradesco, QStringLiteral("Bradesco"), QStringLiteral("dbeCodBancoFornBradesco"),
                           QStringLiteral("psqBancoBradesco"));
    // Two columns: the long service names ("Repasse de Arrecadação/...") need half the width.
    m.grupo(c, QStringLiteral("rgTipoServicoBradesco"), "FINALIDADE_DOC", QStringLiteral("Tipo do Serviço"), servicosCreditoBradesco(),
            kServicosBradescoValores, 2, 190);
    TTabSheet* d = pg.folhaDuplicata(pgFormaLancBradesco, QStringLiteral("Bradesco"));
    m.grupo(d, QStringLiteral("rgTipoServicoDupBradesco"), "FINALIDADE_DOC", QStringLiteral("Tipo do Serviço"), kServicosDup, kServicosDupValores, 3, 42);
    TTabSheet* t = m.folha(pgFormaLancBradesco, QStringLiteral("TabTributoBradesco"), QStringLiteral("Tributo"));
    // The coding is not switched to B, so CNPJ is stored as "1" here, whereas the Itaú page,
    // otherwise configured alike, stores "2".
    Paginador::Tributo tb;
    tb.suf = QStringLiteral("Bradesco");
    tb.finalidade = 1;
    tb.honorario = true;
    tb.codigoPagamento = true;
    tb.pnlReferencia = QStringLiteral("pnlNumReferenciaBradesco");
    tb.pnlCodigo = QStringLiteral("pnlCodigoPagamentoBradesco");
    tb.edtCodigo = QStringLiteral("dbtCodigoPagamentoBradesco");
    tb.btnCodigo = QStringLiteral("psqCodigoPagamentoBradesco");
    tb.descCodigo = QStringLiteral("DBText22");
    pg.tributo(t, tb);
    // The name is a lookup key exactly as it is spelled here; code that asks for this sheet must
    // use the same spelling.
    TTabSheet* i = m.folha(pgFormaLancBradesco, QStringLiteral("TabIpvaBradeco"), QStringLiteral("Ipva"));
    Paginador::Tributo ti;
    ti.suf = QStringLiteral("Bradesco");
    ti.ipva = true;
    ti.parcelaIpva = true;
    ti.dpvat = true;
    pg.tributo(i, ti);
    // The name has no bank suffix, unlike Santander's sheet of the same kind, so it stands for
    // Bradesco's sheet in the shared map.
    pg.folhaContasCodigoBarras(pgFormaLancBradesco, QStringLiteral("TabContasTributosComCodigoBarras"));
    // Created and registered without fields, and kept in a member so they can be added to it.
    TabPix = m.folha(pgFormaLancBradesco, QStringLiteral("TabPix"), QStringLiteral("Pix"));
}

// Bradesco with its PAGFOR layout and HSBC: their lists arrange their pages themselves.
void TF_Titulo_Pagar_Detalhe_Modalidade::montaPagforHsbc()
{
    Montador m{nomeados_};
    // No callbacks are set here: the boleto capture is called directly below. folhaDuplicata and
    // folhaContasCodigoBarras therefore must not be used through this object.
    Paginador pg{m, this};
    {
        TTabSheet* tab = TabBradesco;
        // A code set apart from the bank's CNAB 240 page: here 03 is DOC alone, and TED has 07 and
        // 08 of its own instead of 41 and 43.
        DBComboBox1 = pg.listaFixa(tab, QStringLiteral("DBComboBox1"),
                                   {{"01", "Crédito Conta Corrente"}, {"02", "Cheque OP - Ordem Pagamento"}, {"03", "DOC - Documento Ordem de Crédito"},
                                    {"05", "Crédito Conta Corrente Real Time"}, {"07", "TED CIP"}, {"08", "TED STR"},
                                    {"31", "Título de Terceiro (Boleto Bancário)"}, {"30", "Rastreamento de Titulo (DDA)"}});
        // The payee edit is passed by name, and the document edit, left out, follows the pattern
        // as "dbeCnpjCpfFavorecidoPagfor".
        pg.favorecido(tab, QStringLiteral("pnlFavorecidoPagfor"), QStringLiteral("pnlDadosFavorecidoPagfor"), QStringLiteral("Pagfor"),
                      QStringLiteral("DBEdit32"));
        PageControl2 = m.folhas(tab, QStringLiteral("PageControl2"));
        TTabSheet* cc = m.folha(PageControl2, QStringLiteral("TabSheet_cc"), QStringLiteral("Crédito em Conta Corrente"));
        // The names are given one by one because this account block and the one on the DOC sheet
        // belong to the same bank and would otherwise collide.
        pg.conta(cc, QStringLiteral("DBEdit19"), QStringLiteral("SpeedButton2"), QStringLiteral("dbAgFornPagfor"), QStringLiteral("dbDigAgFornPagfor"),
                 QStringLiteral("dbCcFornPagfor"), QStringLiteral("dbDigCcFornPagfor"), QStringLiteral("Pagfor"));
        TPanel* p = m.faixa(cc, QString(), 48);
        m.rotulo(p, QStringLiteral("Label45"), QStringLiteral("Tipo de Documento"), 8, 14, 130);
        m.grupoEm(p, QStringLiteral("AdrockRadioGroup5"), "TIPO_DOCUMENTO", QString(), {"01", "02", "03", "04", "05 - Outros"},
                  {"01", "02", "03", "04", "05"}, 5, 200, 2, 500, 42);
        p = m.faixa(cc, QString());
        m.rotulo(p, QStringLiteral("Label3"), QStringLiteral("Hora Consulta Saldo"), 8, 3);
        // The mask admits two digits, a colon and two digits for the hour. The edit returned by
        // the helper is used directly, so no variable is needed.
        m.edit(p, QStringLiteral("AdrockDBDateTimeEdit1"), "HORA_CONSULTA_SALDO", 200, 3, 60)->SetEditMask(QStringLiteral("99:99;1;_"));

        TTabSheet* doc = m.folha(PageControl2, QStringLiteral("TabSheet_doc"), QStringLiteral("DOC - Documento de Ordem de Crédito"));
        pg.conta(doc, QStringLiteral("DBEdit26"), QStringLiteral("SpeedButton3"), QStringLiteral("dbAgFornDocPagfor"),
                 QStringLiteral("dbDigAgFornDocPagfor"), QStringLiteral("dbCcFornDocPagfor"), QStringLiteral("dbDigCcFornDocPagfor"), QStringLiteral("DocPagfor"));
        // Stores the letter in CAMPO_LIVRE, the column that the DDA sheet of the same page offers
        // as a free edit.
        m.grupo(doc, QStringLiteral("AdrockRadioGroup2"), "CAMPO_LIVRE", QStringLiteral("Tipo DOC/TED"),
                {"C (Outra Titularidade)", "D (Mesma Titularidade)"}, {"C", "D"}, 2, 42);
        QStringList finalidades;
        // The captions are the numbers themselves, so one list serves as both items and values.
        for (int i = 1; i <= 13; ++i)
            finalidades << QString::number(i);
        m.grupo(doc, QStringLiteral("AdrockRadioGroup3"), "FINALIDADE_DOC", QStringLiteral("Finalidade"), finalidades, finalidades, 13, 42);
        // A second group on the same column as the one above, limited to 1 and 12. Both belong to
        // the same row value, so choosing 12 here is the same as choosing 12 there.
        m.grupo(doc, QStringLiteral("AdrockRadioGroup4"), "FINALIDADE_DOC", QStringLiteral("Finalidade"),
                {"Crédito em Conta Corrente", "DOC para Depósito Judicial"}, {"1", "12"}, 2, 42);
        m.grupo(doc, QStringLiteral("AdrockDBRadioGroup1"), "TIPO_CONTA", QStringLiteral("Tipo Conta"), {"01", "02", "03", "11", "12", "13"},
                {"01", "02", "03", "11", "12", "13"}, 6, 42);
        p = m.faixa(doc, QString());
        m.rotulo(p, QStringLiteral("Label2"), QStringLiteral("Hora Consulta Saldo"), 8, 3);
        m.edit(p, QStringLiteral("AdrockDBDateTimeEdit4"), "HORA_CONSULTA_SALDO", 200, 3, 60)->SetEditMask(QStringLiteral("99:99;1;_"));

        TTabSheet* terceiro = m.folha(PageControl2, QStringLiteral("TabSheet_terceiro"), QStringLiteral("Título de Terceiro"));
        // The capture comes first and the dates under it, the order folhaDuplicata follows on the
        // other pages.
        criaCapturaBoleto(terceiro);
        pg.datasBoleto(terceiro);

        TTabSheet* cheque = m.folha(PageControl2, QStringLiteral("TabSheet_ChequeOp"), QStringLiteral("Cheque OP"));
        m.linha(cheque, QString(), QStringLiteral("Instrução"), QStringLiteral("dbeInstrucao"), "INSTRUCAO", 420);

        TTabSheet* dda = m.folha(PageControl2, QStringLiteral("TabDDA"), QStringLiteral("Rastreamento de Títulos (DDA)"));
        p = m.faixa(dda, QString());
        m.rotulo(p, QString(), QStringLiteral("Banco"), 8, 3);
        m.edit(p, QStringLiteral("DBEdit115"), "CODIGO_BANCO_FORNECEDOR", 200, 3, 60);
        // Made outside conta, so this button does not enter PesquisasBancoFavorecido; what the
        // window does to that list does not reach it.
        m.pesquisa(p, QStringLiteral("SpeedButton4"), 262, 3);
        m.texto(p, QString(), "BANCO_CREDITO", 292, 3, 360);
        m.linha(dda, QString(), QStringLiteral("Código Rastreamento"), QStringLiteral("dbeRastreamento"), "CODIGO_RASTREAMENTO", 240);
        m.grupo(dda, QStringLiteral("cxDBRadioGroup10"), "TIPO_CONTA", QStringLiteral("Tipo Conta"), {"01", "02", "03"}, {"01", "02", "03"}, 3, 42);
        m.grupo(dda, QStringLiteral("cxDBRadioGroup18"), "TIPO_DOCUMENTO", QStringLiteral("Tipo Documento"), {"01", "02", "03", "04", "05 - Outros"},
                {"01", "02", "03", "04", "05"}, 5, 42);
        // Holds the five rows built below: they start at 3 and advance by 27, so the last edit
        // runs from 111 to 133 within 140.
        auto* p14 = m.faixa(dda, QStringLiteral("Panel14"), 140);
        int y = 3;
        for (const auto& [legenda, coluna] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"Moeda", "MOEDA"}, {"Campo Livre", "CAMPO_LIVRE"}, {"Dígito Código de Barras", "DIGITO_CODIGO_BARRA"},
                 {"Reconhecimento Dívida", "RECONHECIMENTO_DIVIDA"}, {"Motivo Alegação", "CODIGO_MOTIVO_ALEGACAO"}}) {
            m.rotulo(p14, QString(), L(legenda), 8, y);
            m.edit(p14, QString(), coluna, 200, y, 240);
            y += 27;
        }
    }
    {
        TTabSheet* tab = TabHSBC;
        // Taxes are a single entry here, 34, not one code per kind of tax.
        DBComboBox2 = pg.listaFixa(tab, QStringLiteral("DBComboBox2"),
                                   {{"01", "Crédito Conta Corrente"}, {"02", "Crédito Administrativo"}, {"03", "DOC - Documento de Crédito"},
                                    {"05", "Crédito em Conta Poupança"}, {"07", "Emissão de Cheque Salário"}, {"34", "Arrecadação de Tributos Federais"},
                                    {"30", "Liquidação de Títulos em Carteira de Cobrança no HSBC"},
                                    {"31", "Liquidação de Títulos em Carteira em outros Bancos"}});
        // Both the name and the document edit have names of their own, so neither follows the
        // suffix pattern. Only the person-type group takes it, as "rgTipoPessoaHSBC".
        pg.favorecido(tab, QStringLiteral("pnlFavorecidoHSBC"), QStringLiteral("pnlDadosFavorecidoHSBC"), QStringLiteral("HSBC"), QStringLiteral("DBEdit4"),
                      QStringLiteral("DBEdit5"));
        PageControl3 = m.folhas(tab, QStringLiteral("PageControl3"));
        TTabSheet* s1 = m.folha(PageControl3, QStringLiteral("TabSheet1"), QStringLiteral("Crédito em Conta Corrente"));
        pg.conta(s1, QStringLiteral("DBEdit6"), QStringLiteral("SpeedButton8"), QStringLiteral("DBEdit7"), QStringLiteral("DBEdit9"), QStringLiteral("DBEdit8"),
                 QStringLiteral("DBEdit10"), QStringLiteral("HSBC"));
        m.grupo(s1, QStringLiteral("AdrockDBRadioGroup6"), "TIPO_CONTA", QStringLiteral("Tipo de Conta"),
                {QStringLiteral("1 - Conta Corrente"), QStringLiteral("2 - Poupança")}, {QStringLiteral("1"), QStringLiteral("2")}, 2, 42);
        m.linha(s1, QString(), QStringLiteral("Valor"), QStringLiteral("DBEdit3"), "VALOR", 120);
        // Despite its name this is a data edit, since linha creates one; a lookup must ask for
        // that type and not for a radio group.
        m.linha(s1, QString(), QStringLiteral("Tipo do Serviço"), QStringLiteral("AdrockDBRadioGroup12"), "FINALIDADE_DOC", 60);
        TPanel* p = m.faixa(s1, QString());
        // The INSS payment code sits on the credit sheet, because this page has no tax sheet.
        m.rotulo(p, QStringLiteral("Label17"), QStringLiteral("Código Pagamento INSS"), 8, 3);
        m.edit(p, QStringLiteral("DBEdit11"), "CODIGO_PARAMETRO_PAG_INSS", 200, 3, 80);
        m.pesquisa(p, QStringLiteral("SpeedButton9"), 282, 3);
        m.texto(p, QStringLiteral("DBText4"), "DESCRICAO_PARAMETRO_PAG_INSS", 312, 3, 540);
        TTabSheet* s2 = m.folha(PageControl3, QStringLiteral("TabSheet2"), QStringLiteral("Liquidação de Títulos em Carteira de Cobrança no HSBC"));
        criaCapturaBoleto(s2);
        pg.datasBoleto(s2);
    }
}

// Banrisul, Safra, Sofisa and SICOOB: payment forms from the bank's view.
// The newer banks' pages, one routine per bank.
void TF_Titulo_Pagar_Detalhe_Modalidade::montaBancosNovos()
{
    // The pages are built before the search buttons are taken out of the list below, since
    // building the account rows is what puts them in.
    paginaBanrisul();
    paginaSafra();
    paginaSofisa();
    paginaSicoob();
    // Of the newer banks only SICOOB's beneficiary-bank search follows a payee of the title's own.
    for (const char* n : {"btnBanrisulBancoFornecedor", "btnSafraBancoFornecedor", "btnSofisaBancoFornecedor"})
        PesquisasBancoFavorecido.removeAll(Ctl<TControl>(QString::fromLatin1(n)));
}

// Banrisul.
void TF_Titulo_Pagar_Detalhe_Modalidade::paginaBanrisul()
{
    Montador m{nomeados_};
    Paginador pg{m, this};
    const QString credito = QStringLiteral("Crédito em Conta Corrente");
    const QString liquidacao = QStringLiteral("Liquidação de Títulos em Carteira de Cobrança");
    const QString contasCb = QStringLiteral("Contas e Tributos com Código de Barras");
    TTabSheet* tab = tabBanrisul;
    // The list source is the bank's view, so the codes offered are data. The page configuration
    // knows only the codes in its own lists, and a code outside them shows no sub-page.
    cmbBanrisulModalidade = pg.listaNova(tab, QStringLiteral("cmbBanrisulModalidade"));
    pg.favorecidoNovo(tab, QStringLiteral("PnlBanrisulFavorecido"), QStringLiteral("Banrisul"));
    pgcBanrisulTipoDocumentos = m.folhas(tab, QStringLiteral("pgcBanrisulTipoDocumentos"));
    TTabSheet* c = m.folha(pgcBanrisulTipoDocumentos, QStringLiteral("tabBanrisulContaCorrente"), credito);
    pg.contaNova(c, QStringLiteral("edtBanrisulBancoFornecedor"), QStringLiteral("btnBanrisulBancoFornecedor"), QStringLiteral("edtBanrisul"),
              QStringLiteral("Banrisul"));
    // Collects the account controls by name, so it must follow contaNova; before that, Nomeado
    // would throw. These are the same six names that nomesTributo puts together for this bank.
    for (const char* n : {"edtBanrisulBancoFornecedor", "btnBanrisulBancoFornecedor", "edtBanrisulAgenciaFornecedor", "edtBanrisulDigitoAgenciaFornecedor",
                          "edtBanrisulContaCorrenteFornecedor", "edtBanrisulDigitoContaCorrenteFornecedor"})
        contaBanrisul_ << dynamic_cast<TControl*>(Nomeado(QString::fromLatin1(n)));
    // The values are those the page configuration writes: 700 for DOC, 018 for TED and 009 for
    // PIX. If either side changes alone, the group no longer shows the code in the row.
    rgpBanrisulCamaraCompensacao = m.grupo(c, QStringLiteral("rgpBanrisulCamaraCompensacao"), "CODIGO_COMPENSACAO", QStringLiteral("Câmara de Compensação"),
                                           {"DOC", "TED", "PIX"}, {"700", "018", "009"}, 3, 42);
    pg.transferencia(c, QStringLiteral("Banrisul"));
    // Only the empty panel is made here, with the height its PIX controls need. The page
    // configuration enables it for payment form 45.
    pnlBanrisulPix = m.faixa(c, QStringLiteral("pnlBanrisulPix"), 156);
    TTabSheet* tt = m.folha(pgcBanrisulTipoDocumentos, QStringLiteral("tabBanrisulTT"), liquidacao);
    // Called directly, since this routine is a member of the window; the callbacks are for the
    // helpers of the fixed-list pages.
    criaCapturaBoleto(tt);
    pg.datasBoleto(tt);
    criaContasTributos(m.folha(pgcBanrisulTipoDocumentos, QStringLiteral("tabBanrisulContasTributosComCodigoBarras"), contasCb));
    // The last argument selects the control names: false gives the pattern built from the bank's
    // word, true the ones particular to SICOOB.
    pg.tributoNovo(pgcBanrisulTipoDocumentos, QStringLiteral("tabBanrisulTributo"), QStringLiteral("Tributo"), QStringLiteral("Banrisul"), false);
}

// Safra: letter codes.
void TF_Titulo_Pagar_Detalhe_Modalidade::paginaSafra()
{
    Montador m{nomeados_};
    Paginador pg{m, this};
    const QString credito = QStringLiteral("Crédito em Conta Corrente");
    const QString liquidacao = QStringLiteral("Liquidação de Títulos em Carteira de Cobrança");
    TTabSheet* tab = tabSafra;
    cmbSafraModalidade = pg.listaNova(tab, QStringLiteral("cmbSafraModalidade"));
    pg.favorecidoNovo(tab, QStringLiteral("PnlSafraFavorecido"), QStringLiteral("Safra"));
    pgcSafraTipoDocumentos = m.folhas(tab, QStringLiteral("pgcSafraTipoDocumentos"));
    TTabSheet* c = m.folha(pgcSafraTipoDocumentos, QStringLiteral("tabSafraContaCorrente"), credito);
    pg.contaNova(c, QStringLiteral("edtSafraBancoFornecedor"), QStringLiteral("btnSafraBancoFornecedor"), QStringLiteral("edtSafra"), QStringLiteral("Safra"));
    // Built in a named row instead of through grupo, whose row has no name, because the page
    // configuration hides the whole row for an administrative cheque.
    TPanel* p = m.faixa(c, QStringLiteral("pnlSafraCamaraCompensacao"), 48);
    m.grupoEm(p, QStringLiteral("rgpSafraCamaraCompensacao"), "CODIGO_COMPENSACAO", QStringLiteral("Câmara de Compensação"), {"DOC", "TED", "CC"},
              {"01", "02", "03"}, 3, 8, 2, 840, 42);
    // The position matters as well as the text: the page configuration picks index 5, "Outros",
    // whose stored value is "OUT". Items added before it would change the default.
    const QStringList documentos = {"DUP", "NF", "REC", "NFF", "BLQ", "Outros", "NP"};
    const QStringList documentosValores = {"DUP", "NF", "REC", "NFF", "BLQ", "OUT", "NP"};
    m.grupo(c, QStringLiteral("rgSafraTipoDocumento"), "TIPO_DOCUMENTO", QStringLiteral("Tipo Documento"), documentos, documentosValores, 7, 42);
    // Not bound to any column: the group has a single item and is set by index from the page
    // configuration. The credit and the collection sheet each need their own, hence the name as a
    // parameter.
    auto ocorrencia = [&](QWidget* folha, const QString& nome) {
        TPanel* o = m.faixa(folha, QString(), 48);
        auto* g = m.novo<TRadioGroup>(o, nome, 8, 2, 300, 42);
        g->SetCaption(QStringLiteral("Código Ocorrência"));
        g->SetItems({QStringLiteral("Inclusão")});
    };
    ocorrencia(c, QStringLiteral("rgSafraCodigoOcorrencia"));
    TTabSheet* tt = m.folha(pgcSafraTipoDocumentos, QStringLiteral("tabSafraTitulo"), liquidacao);
    criaCapturaBoleto(tt);
    pg.datasBoleto(tt);
    m.grupo(tt, QStringLiteral("rgSafraTipoDocumentoTT"), "TIPO_DOCUMENTO", QStringLiteral("Tipo Documento"), documentos, documentosValores, 7, 42);
    // The final sheet of this bank has no tax or bar-code sheet after it, so tributo and leiaute
    // of the configuration helper have no controls to work on here.
    ocorrencia(tt, QStringLiteral("rgSafraCodigoOcorrenciaTT"));
}

// Sofisa.
void TF_Titulo_Pagar_Detalhe_Modalidade::paginaSofisa()
{
    Montador m{nomeados_};
    Paginador pg{m, this};
    const QString credito = QStringLiteral("Crédito em Conta Corrente");
    const QString liquidacao = QStringLiteral("Liquidação de Títulos em Carteira de Cobrança");
    const QString contasCb = QStringLiteral("Contas e Tributos com Código de Barras");
    TTabSheet* tab = tabSofisa;
    cmbSofisaModalidade = pg.listaNova(tab, QStringLiteral("cmbSofisaModalidade"));
    pg.favorecidoNovo(tab, QStringLiteral("pnlSofisaFavorecido"), QStringLiteral("Sofisa"));
    pgcSofisaTipoDocumentos = m.folhas(tab, QStringLiteral("pgcSofisaTipoDocumentos"));
    TTabSheet* c = m.folha(pgcSofisaTipoDocumentos, QStringLiteral("tabSofisaContaCorrente"), credito);
    pg.contaNova(c, QStringLiteral("edtSofisaBancoFornecedor"), QStringLiteral("btnSofisaBancoFornecedor"), QStringLiteral("edtSofisa"), QStringLiteral("Sofisa"));
    // DOC and TED only. PIX has a sheet of its own at this bank, so the 009 offered on the
    // Banrisul page is not among these values.
    m.grupo(c, QStringLiteral("rgpSofisaCamaraCompensacao"), "CODIGO_COMPENSACAO", QStringLiteral("Câmara de Compensação"), {"DOC", "TED"},
            {"700", "018"}, 2, 42);
    pg.transferencia(c, QStringLiteral("Sofisa"));
    TTabSheet* tt = m.folha(pgcSofisaTipoDocumentos, QStringLiteral("tabSofisaTT"), liquidacao);
    criaCapturaBoleto(tt);
    pg.datasBoleto(tt);
    criaContasTributos(m.folha(pgcSofisaTipoDocumentos, QStringLiteral("tabSofisaContasTributosComCodigoBarras"), contasCb));
    // The sheet name must match the one ConfiguraPaginaSofisa passes to tributo, which serves
    // codes 16 to 27 with this one sheet.
    pg.tributoNovo(pgcSofisaTipoDocumentos, QStringLiteral("tabSofisaTributo"), QStringLiteral("Tributo"), QStringLiteral("Sofisa"), false);
    // Created empty here. The key type, key and QR code that the page configuration switches
    // between 45 and 47 are not added in this routine.
    tabSofisaPIX = m.folha(pgcSofisaTipoDocumentos, QStringLiteral("tabSofisaPIX"), QStringLiteral("PIX"));
}

// SICOOB.
void TF_Titulo_Pagar_Detalhe_Modalidade::paginaSicoob()
{
    Montador m{nomeados_};
    Paginador pg{m, this};
    const QString credito = QStringLiteral("Crédito em Conta Corrente");
    const QString liquidacao = QStringLiteral("Liquidação de Títulos em Carteira de Cobrança");
    const QString contasCb = QStringLiteral("Contas e Tributos com Código de Barras");
    TTabSheet* tab = TbSSicoob;
    DBLkC_ModalidadeSicoob = pg.listaNova(tab, QStringLiteral("DBLkC_ModalidadeSicoob"));
    // The payee block is nested: this outer row holds the panel with the name and document. The
    // configuration hides the inner one for taxes and leaves the outer one alone.
    TPanel* externo = m.faixa(tab, QStringLiteral("PnlFavorecidoSicoob"), 56);
    pg.favorecidoNovo(externo, QStringLiteral("PnlFavorecidoCPF_CNPJSicoob"), QStringLiteral("Sicoob"));
    PgCSicoob = m.folhas(tab, QStringLiteral("PgCSicoob"));
    TTabSheet* c = m.folha(PgCSicoob, QStringLiteral("TbSCreditoCCSicoob"), credito);
    // The bank edit, "DBEdit156", is the name banco gives as bancoCredito. The remaining account
    // edits take the prefix, as in "DBEdtSicoobAgenciaFornecedor".
    pg.contaNova(c, QStringLiteral("DBEdit156"), QStringLiteral("SpeedButton29"), QStringLiteral("DBEdtSicoob"), QStringLiteral("Sicoob"));
    // The name is the one banco gives as compensacao for this bank, which is how the group gets
    // enabled and disabled. Its values, 700 and 018, are those codigoCompensacao writes.
    m.grupo(c, QStringLiteral("cxDBRadioGroup28"), "CODIGO_COMPENSACAO", QStringLiteral("Câmara de Compensação"), {"DOC", "TED"}, {"700", "018"}, 2, 42);
    pg.transferencia(c, QStringLiteral("Sicoob"));
    TTabSheet* tt = m.folha(PgCSicoob, QStringLiteral("TbSDupBancariaSicoob"), liquidacao);
    criaCapturaBoleto(tt);
    pg.datasBoleto(tt);
    criaContasTributos(m.folha(PgCSicoob, QStringLiteral("TbSContasTributosComCodigoBarrasSicoob"), contasCb));
    // True picks the control names that banco lists for SICOOB, such as "Label310" and
    // "DBEdit189"; with false, the configuration would look for names that were never registered.
    pg.tributoNovo(PgCSicoob, QStringLiteral("TbSTributoSicoob"), QStringLiteral("Tributo "), QStringLiteral("Sicoob"), true);
}

} // namespace korvel::payables
