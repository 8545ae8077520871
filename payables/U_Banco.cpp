// The bank register: the bank list with its written columns and defaults, the detail form with
// the electronic-payment and cheque pages, the statement texts and the financial products, the
// cheque-position windows and the statement-text window.
#include "payables/U_Banco.h"

#include "framework/core/U_Rotinas_BD.h"
#include "framework/bases/consultas_formulario.h"
#include "payables/U_Banco_TipoCodBar.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/grids.h"
#include "platform/ui/services.h"

namespace korvel::payables {

using namespace korvel::ui;
using comum::rotulo;

// Builds the bank register in layers that share one record: the list owns the cached bank query,
// the detail form edits its current row, and the cheque windows edit further columns of that same
// row. Most edits are made without a data source and are bound later, by the form that creates
// their window. The statement texts and the financial products hang on the bank's code, so the
// detail form saves a pending bank edit before adding to them and rereads both lists afterwards.
TF_Banco* F_Banco = nullptr;
// Set by TF_Banco::FormCreate to the detail form it makes. FormDestroy empties it only while it
// still points at that list's own detail form, so closing one list does not wipe out the pointer
// set by another.
TF_Banco_Detalhe* F_Banco_Detalhe = nullptr;
// Set in TF_Banco_Detalhe::FormCreate to the statement-text window that the detail form creates
// for itself; the detail form's own methods go through Extrato instead.
TF_Banco_Detalhe_Extrato_Bancario* F_Banco_Detalhe_Extrato_Bancario = nullptr;

namespace {

// Makes an edit of fixed height 22 tied to one column. A null ds leaves it unbound on purpose: the
// form that creates the window later looks for controls without a source and gives them the right
// one. The name and column are read as Latin-1, so they must stay plain ASCII.
TDBEdit* campoBanco(QWidget* pai, const char* nome, const char* coluna, int x, int y, int w, TDataSource* ds)
{
    // The edit is made as a child of pai, which is how the later findChildren searches reach it
    // when they bind the data source.
    auto* e = comum::controle<TDBEdit>(pai, QString::fromLatin1(nome), x, y, w, 22);
    e->SetDataField(QString::fromLatin1(coluna));
    e->SetDataSource(ds);
    return e;
}

// Makes a query named nome, with dono as its owner, and leaves it closed. Each entry of linhas
// becomes a separate SQL line, so a line has to begin or end with a blank only where the text
// within it needs one.
TQuery* consultaBanco(QObject* dono, const char* nome, const QStringList& linhas)
{
    auto* q = new TQuery(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const QString& l : linhas)
        q->SQL().Add(l);
    return q;
}

// The columns the register writes; the others of the row are read only.
const QStringList& colunasBanco()
{
    // The list is built once and returned by reference, so the reference stays good for the life
    // of the library. It drives the INSERT, the UPDATE and the position defaults together: a
    // column added here is written by both statements, and it must also come out of the SELECT,
    // because its parameter is filled from the field of the same name.
    static const QStringList c = {
        "CODIGO_BANCO", "NOME", "HOME_PAGE", "BANCO_CORRESPONDENTE", "REMESSA_PAGAMENTO_ELETRONICO", "RETORNO_PAGAMENTO_ELETRONICO",
        "LEIAUTE_PAGFOR", "CODIGO_ISPB", "VERSAO_LEIAUTE_ARQUIVO_PAGFOR", "DENSIDADE_GRAVACAO_PAGFOR", "NUMERO_INICIAL_REMESSA_PAGFOR",
        "QUANTIDADE_CHEQUES", "QUANTIDADE_LINHAS", "LARGURA", "DIGITO_IMPRESSORA_CHEQUE", "LINHA_VALOR", "COLUNA_VALOR", "LINHA_EXTENSO1",
        "COLUNA_EXTENSO1", "LINHA_EXTENSO2", "COLUNA_EXTENSO2", "LINHA_NOMINAL", "COLUNA_NOMINAL", "LINHA_DATA", "COLUNA_DATA", "LINHA_ANO",
        "COLUNA_ANO", "ANO_QUANTIDADE_CASAS", "LINHA_VENCIMENTO", "COLUNA_VENCIMENTO", "DESCRICAO_VENCIMENTO", "COLUNA_VALOR_CHEQUE2",
        "COLUNA_EXTENSO1_CHEQUE2", "COLUNA_EXTENSO2_CHEQUE2", "COLUNA_NOMINAL_CHEQUE2", "COLUNA_DATA_CHEQUE2", "COLUNA_ANO_CHEQUE2",
        "COLUNA_VALOR_CHEQUE3", "COLUNA_EXTENSO1_CHEQUE3", "COLUNA_EXTENSO2_CHEQUE3", "COLUNA_NOMINAL_CHEQUE3", "COLUNA_DATA_CHEQUE3",
        "COLUNA_ANO_CHEQUE3", "IMPRESSAO_OITAVOS", "TIPO_NUMERACAO_BOLETO", "NUMERO_DOCUMENTO_BOLETO", "TAXA", "ENDERECO", "CIDADE", "CEP",
        "SEQUENCIAL_CONTA_GARANTIDA", "INCIDE_FLUXO", "SEQUENCIAL_CONTA_COBRANCA"};
    return c;
}

// Gives the SQL text that supplies a column's value, the same for insert and update. NOME gives
// ":NOME", while NUMERO_INICIAL_REMESSA_PAGFOR gives an nvl that turns null into 1.
// Q_BancoBeforePost guards the same column earlier, on the record itself.
QString valorEscrito(const QString& c)
{
    return c == QLatin1String("NUMERO_INICIAL_REMESSA_PAGFOR") ? QStringLiteral("nvl(:NUMERO_INICIAL_REMESSA_PAGFOR,1)") : QLatin1Char(':') + c;
}

// A field of a page: its edit, the column it shows, the caption before it, its width, its length
// limit (0 none) and letter case.
struct CampoDaPagina {
    // Object name of the edit. montaPagamentoEletronico also compares it to pick out the ISPB
    // edit, so that name must be the same in both places.
    const char* nome;
    const char* coluna;
    // Read as UTF-8 because captions carry accents, unlike the name and the column, which are read
    // as Latin-1.
    const char* legenda;
    int largura;
    int limite;
    TEditCharCase caixa;
};

} // namespace

// --- list -------------------------------------------------------------------------------------

TF_Banco::TF_Banco(QWidget* owner) : TF_EntryGrid2(owner)
{
    setObjectName(QStringLiteral("F_Banco"));
    SetCaption(QStringLiteral("Banco"));
    SetClientSize(640, 420);
    // The account number and name come from a LEFT JOIN, so a bank with no account still appears
    // in the list. They are for reading only and are absent from colunasBanco. The inner ORDER BY
    // gives the starting order by bank code.
    Q_Banco = consultaBanco(this, "Q_Banco", {
        QStringLiteral("SELECT * FROM (SELECT /*PRG# 3466*/ B.*, CC.NUMERO_CONTA, CC.NOME NOME_CONTA_CORRENTE"),
        QStringLiteral("                 FROM KORVEL_FIN.BANCO B"),
        QStringLiteral("                 LEFT JOIN KORVEL_FIN.CONTA_CORRENTE CC ON CC.SEQUENCIAL_CONTA_CORRENTE = B.SEQUENCIAL_CONTA_CORRENTE"),
        QStringLiteral("                ORDER BY B.CODIGO_BANCO)"),
        QStringLiteral("/* Clausula ORDER BY */")});
    // The query joins two tables, so its edits are held in the cache and written through the
    // statements of UpdateSQL1, which touch KORVEL_FIN.BANCO alone.
    Q_Banco->SetCachedUpdates(true);
    UpdateSQL1 = new TUpdateSQL(this);
    UpdateSQL1->setObjectName(QStringLiteral("UpdateSQL1"));
    QStringList valores, atribuicoes;
    // One pass fills both lists, so the n-th value always belongs to the n-th column of the
    // INSERT. For NOME, valores receives ":NOME" and atribuicoes receives "NOME = :NOME".
    for (const QString& c : colunasBanco()) {
        valores << valorEscrito(c);
        atribuicoes << c + QStringLiteral(" = ") + valorEscrito(c);
    }
    UpdateSQL1->InsertSQL().Add(QStringLiteral("INSERT /*PRG# 3466*/ INTO KORVEL_FIN.BANCO (") + colunasBanco().join(QStringLiteral(", ")) + QLatin1Char(')'));
    UpdateSQL1->InsertSQL().Add(QStringLiteral("VALUES (") + valores.join(QStringLiteral(", ")) + QLatin1Char(')'));
    UpdateSQL1->ModifySQL().Add(QStringLiteral("UPDATE /*PRG# 3466*/ KORVEL_FIN.BANCO SET ") + atribuicoes.join(QStringLiteral(", ")));
    // The OLD_ parameter carries the code the row had when it was read. The SET part also writes
    // CODIGO_BANCO, so with the new code here a bank changed from 10 to 20 would be looked for
    // under 20 and not found.
    UpdateSQL1->ModifySQL().Add(QStringLiteral(" WHERE CODIGO_BANCO = :OLD_CODIGO_BANCO"));
    UpdateSQL1->DeleteSQL().Add(QStringLiteral("DELETE /*PRG# 3466*/ FROM KORVEL_FIN.BANCO WHERE CODIGO_BANCO = :OLD_CODIGO_BANCO"));
    Q_Banco->SetUpdateObject(UpdateSQL1);
    DS_Banco = new TDataSource(this);
    DS_Banco->setObjectName(QStringLiteral("DS_Banco"));
    DS_Banco->SetDataSet(Q_Banco);

    DBGrid1 = comum::controle<TDBGrid>(this, QStringLiteral("DBGrid1"), 0, 40, 640, 380);
    DBGrid1->SetAlign(alClient);
    // The grid only shows and selects; changes go through the detail form, which the buttons and
    // the double-click open.
    DBGrid1->SetReadOnly(true);
    DBGrid1->AddColumn(QStringLiteral("CODIGO_BANCO"), QStringLiteral("Código"), 70);
    DBGrid1->AddColumn(QStringLiteral("NOME"), QStringLiteral("Nome"), 280);
    DBGrid1->AddColumn(QStringLiteral("HOME_PAGE"), QStringLiteral("Home Page"), 220);
    DBGrid1->SetDataSource(DS_Banco);
    // Grid and MainTable belong to the inherited form, so its common handling works on this grid
    // and this query.
    Grid = DBGrid1;
    MainTable = Q_Banco;
    AlignControls();

    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnDestroy = [this](QObject* s) { FormDestroy(s); };
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
    B_Altera->OnClick = [this](QObject* s) { B_AlteraClick(s); };
    B_Exclui->OnClick = [this](QObject* s) { B_ExcluiClick(s); };
    // A double-click on a row does the same as the change button, including its check for an empty
    // list.
    DBGrid1->OnDblClick = [this](QObject* s) { B_AlteraClick(s); };
    DBGrid1->OnTitleClick = [this](TColumn* c) { OnCliqueTitulo(c); };
    Q_Banco->AfterInsert = [this](TDataSet* d) { Q_BancoAfterInsert(d); };
    Q_Banco->BeforePost = [this](TDataSet* d) { Q_BancoBeforePost(d); };
}

TF_Banco::~TF_Banco()
{
    // The global is emptied only when it points at this very form, so destroying one instance
    // leaves another's pointer alone.
    if (F_Banco == this)
        F_Banco = nullptr;
}

// Creates the detail form once, together with the list, and keeps it for later inserts, changes
// and deletions. Lista has to be set before the detail form is used, because its methods reach the
// bank query and DS_Banco through it.
void TF_Banco::FormCreate(QObject* Sender)
{
    TF_EntryGrid2::FormCreate(Sender);
    Detalhe = ui::CreateForm<TF_Banco_Detalhe>(this);
    Detalhe->Lista = this;
    F_Banco_Detalhe = Detalhe;
    // Binds the detail form's controls to the bank record. Those that already have a source, such
    // as a grid on the statement texts or the products, keep it; without that test they would all
    // be pointed at the bank row.
    for (QWidget* w : Detalhe->findChildren<QWidget*>())
        if (auto* ligado = dynamic_cast<TDBControlBinding*>(w); ligado && !ligado->DataSource())
            ligado->SetDataSource(DS_Banco);
}

void TF_Banco::FormDestroy(QObject* Sender)
{
    // Runs before the inherited clean-up and compares pointers first, since another list may have
    // put its own detail form in the global.
    if (F_Banco_Detalhe == Detalhe)
        F_Banco_Detalhe = nullptr;
    TF_EntryGrid2::FormDestroy(Sender);
}

// Hands over the list's own query, not a copy, so the new row is made in the dataset the list
// shows. The defaults come from Q_BancoAfterInsert, which fires on an insert into that query.
void TF_Banco::B_NovoClick(QObject*)
{
    TQuery* q = Q_Banco;
    Detalhe->NovoRegistro(q);
}

// Does nothing when the query is closed or has no rows, because there would be no current bank to
// open. The inherited handler runs before the detail form is shown, so if it raises, the form does
// not open.
void TF_Banco::B_AlteraClick(QObject* Sender)
{
    if (!Q_Banco->Active() || Q_Banco->IsEmpty())
        return;
    TF_EntryGrid2::B_AlteraClick(Sender);
    TQuery* q = Q_Banco;
    Detalhe->AlteraRegistro(q);
}

// Keeps the same guard and order as the change button: no current row, no action; then the
// inherited handler; and last the detail form, which carries out the deletion on the list's query.
void TF_Banco::B_ExcluiClick(QObject* Sender)
{
    if (!Q_Banco->Active() || Q_Banco->IsEmpty())
        return;
    TF_EntryGrid2::B_ExcluiClick(Sender);
    TQuery* q = Q_Banco;
    Detalhe->ExcluiRegistro(q);
}

// Fills a new bank's defaults before the clerk sees it. The printing positions are found by prefix
// in colunasBanco, so a new LINHA_ or COLUNA_ column starts at zero without any change here.
void TF_Banco::Q_BancoAfterInsert(TDataSet* DataSet)
{
    auto f = [DataSet](const char* n) { return DataSet->FieldByName(QString::fromLatin1(n)); };
    f("BANCO_CORRESPONDENTE")->SetAsInteger(0);
    f("TIPO_NUMERACAO_BOLETO")->SetAsString(QStringLiteral("B"));
    f("NUMERO_DOCUMENTO_BOLETO")->SetAsString(QStringLiteral("T"));
    // This also reaches the positions of the second and third cheque, such as
    // COLUNA_VALOR_CHEQUE2. It sets LINHA_VENCIMENTO and COLUNA_VENCIMENTO to zero too, so the two
    // Clear calls must stay after this loop.
    for (const QString& c : colunasBanco())
        if (c.startsWith(QLatin1String("LINHA_")) || c.startsWith(QLatin1String("COLUNA_")))
            DataSet->FieldByName(c)->SetAsInteger(0);
    for (const char* n : {"QUANTIDADE_CHEQUES", "QUANTIDADE_LINHAS", "LARGURA", "IMPRESSAO_OITAVOS"})
        f(n)->SetAsInteger(0);
    // The due date has no position of its own until the clerk gives it one.
    f("LINHA_VENCIMENTO")->Clear();
    f("COLUNA_VENCIMENTO")->Clear();
    // Four year digits, one of the two choices, 4 and 2, that the year window offers.
    f("ANO_QUANTIDADE_CASAS")->SetAsInteger(4);
    f("DESCRICAO_VENCIMENTO")->SetAsString(QStringLiteral("BOM PARA "));
    // Must match an entry of the cbLeiaute list letter for letter for the box to show it as the
    // chosen layout.
    f("LEIAUTE_PAGFOR")->SetAsString(QStringLiteral("CNAB 240"));
    f("NUMERO_INICIAL_REMESSA_PAGFOR")->SetAsInteger(1);
}

// Keeps the first remittance number at 1 or more on each post. Empty text, text that is not a
// whole number, zero and negatives all end as 1, while "25" is left as typed.
void TF_Banco::Q_BancoBeforePost(TDataSet* DataSet)
{
    TField* f = DataSet->FieldByName(QStringLiteral("NUMERO_INICIAL_REMESSA_PAGFOR"));
    const QString texto = f->AsString().trimmed();
    // toLongLong gives 0 for text it cannot read, so such text falls under the same test as a real
    // zero.
    if ((texto.isEmpty() ? 0 : texto.toLongLong()) < 1)
        f->SetAsInteger(1);
}

// --- detail -----------------------------------------------------------------------------------

TF_Banco_Detalhe::TF_Banco_Detalhe(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Banco_Detalhe"));
    SetCaption(QStringLiteral("Detalhes do Banco"));
    SetClientSize(720, 520);
    // The header has to be built first: it also makes the page control and the tab sheets that the
    // following steps use as parents. The order of the tabs is the order in which it creates them.
    montaCabecalho();
    montaPagamentoEletronico();
    montaCheque();
    montaExtrato();
    montaProdutosFinanceiros();
    criaTiposCodBar();

    AlignControls();
    FirstTabField = DBEdit1;
    // The page shown the first time the form opens. After that the OnChange handler below keeps
    // this field up to date, and FormShow returns to the page last used.
    ultimaPagina_ = tsExtratoBancario;
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    DBEdit1->OnExit = [this](QObject* s) { DBEdit1Exit(s); };
    // The handler gets the key by reference, so it can change or drop the character before the
    // edit takes it.
    edtCodigoISPB->OnKeyPress = [this](QObject* s, QChar& k) { edtCodigoISPBKeyPress(s, k); };
    PageControl1->OnChange = [this](QObject*) { ultimaPagina_ = PageControl1->ActivePage(); };
}

// The bank's code, name and page, and the pages below them.
void TF_Banco_Detalhe::montaCabecalho()
{
    auto* cabecalho = comum::controle<TPanel>(this, QStringLiteral("Panel1"), 0, 0, 720, 64);
    cabecalho->SetAlign(alTop);
    rotulo(cabecalho, QStringLiteral("Banco"), 8, 8, 60);
    // The edits here are given no source; TF_Banco::FormCreate binds them to the bank record.
    DBEdit1 = campoBanco(cabecalho, "DBEdit1", "CODIGO_BANCO", 70, 8, 60, nullptr);
    rotulo(cabecalho, QStringLiteral("Nome"), 140, 8, 50);
    DBEdit2 = campoBanco(cabecalho, "DBEdit2", "NOME", 190, 8, 300, nullptr);
    rotulo(cabecalho, QStringLiteral("Página Web"), 8, 36, 80);
    DBEdit3 = campoBanco(cabecalho, "DBEdit3", "HOME_PAGE", 90, 36, 400, nullptr);
    cbBancoCorrespondente = comum::controle<TDBCheckBox>(cabecalho, QStringLiteral("cbBancoCorrespondente"), 510, 8, 190, 22);
    cbBancoCorrespondente->SetCaption(QStringLiteral("Banco Correspondente"));
    cbBancoCorrespondente->SetDataField(QStringLiteral("BANCO_CORRESPONDENTE"));
    // These two texts are the stored values, so ticking the box writes 1 and clearing it writes 0.
    // They agree with the 0 that a new bank starts with.
    cbBancoCorrespondente->SetValueChecked(QStringLiteral("1"));
    cbBancoCorrespondente->SetValueUnchecked(QStringLiteral("0"));

    PageControl1 = comum::controle<TPageControl>(this, QStringLiteral("PageControl1"), 0, 64, 720, 430);
    PageControl1->SetAlign(alClient);
    // Makes each tab sheet with the page control as its parent. The sheet is kept in a member,
    // since the later build steps and ultimaPagina_ refer to it.
    auto pagina = [this](const char* nome, const char* legenda) {
        auto* t = new TTabSheet(PageControl1);
        t->setObjectName(QString::fromLatin1(nome));
        t->SetCaption(QString::fromUtf8(legenda));
        return t;
    };
    tsPagamentoEletronico = pagina("tsPagamentoEletronico", "Pagamento Eletrônico");
    tsCheque = pagina("tsCheque", "Cheque");
    tsTiposCodigoBarra = pagina("tsTiposCodigoBarra", "Tipos de Códigos de Barra");
    tsExtratoBancario = pagina("tsExtratoBancario", "Extrato Bancário");
    tsProdutosFinanceiros = pagina("tsProdutosFinanceiros", "Produtos Financeiros");
}

// Electronic payment files.
void TF_Banco_Detalhe::montaPagamentoEletronico()
{
    QWidget* p = tsPagamentoEletronico;
    const CampoDaPagina campos[] = {
        {"edtGeraRemessa", "REMESSA_PAGAMENTO_ELETRONICO", "Gera Remessa", 300, 0, ecLowerCase},
        {"edtProcessaRetorno", "RETORNO_PAGAMENTO_ELETRONICO", "Processa Retorno", 300, 0, ecLowerCase},
        {"edtCodigoISPB", "CODIGO_ISPB", "Codigo ISPB", 100, 0, ecNormal},
        {"edtVersaoLayout", "VERSAO_LEIAUTE_ARQUIVO_PAGFOR", "Versão Layout Arquivo", 60, 3, ecLowerCase},
        {"edtDensidade", "DENSIDADE_GRAVACAO_PAGFOR", "Densidade Gravação Remessa", 80, 5, ecLowerCase},
        {"edtNumeroInicial", "NUMERO_INICIAL_REMESSA_PAGFOR", "Número Inícial Remessa", 80, 5, ecUpperCase}};
    // Rows are 28 pixels apart: the six fields stand at 8, 36, 64, 92, 120 and 148, and y leaves
    // the loop at 176, where the layout box goes. A field added to the table pushes the box down
    // by itself.
    int y = 8;
    for (const CampoDaPagina& c : campos) {
        rotulo(p, QString::fromUtf8(c.legenda), 8, y, 180);
        TDBEdit* e = campoBanco(p, c.nome, c.coluna, 200, y, c.largura, nullptr);
        // A limit of 0 means that none is set, so those edits keep the control's own default
        // length.
        if (c.limite > 0)
            e->SetMaxLength(c.limite);
        e->SetCharCase(c.caixa);
        // The ISPB edit is the one field of this table that needs a member, because the
        // constructor attaches a key filter to it.
        if (QLatin1String(c.nome) == QLatin1String("edtCodigoISPB"))
            edtCodigoISPB = e;
        y += 28;
    }
    rotulo(p, QStringLiteral("Leiaute"), 8, y, 180);
    cbLeiaute = comum::controle<TDBComboBox>(p, QStringLiteral("cbLeiaute"), 200, y, 120, 22);
    cbLeiaute->SetDataField(QStringLiteral("LEIAUTE_PAGFOR"));
    cbLeiaute->SetItems({QStringLiteral("CNAB 240"), QStringLiteral("CNAB 320"), QStringLiteral("CNAB 400"), QStringLiteral("CNAB 500"), QStringLiteral("CNAB 600")});
}

// The sample cheque: each button stands where its item prints.
void TF_Banco_Detalhe::montaCheque()
{
    QWidget* c = tsCheque;
    auto* cheque = comum::controle<TPanel>(c, QStringLiteral("pnlCheque"), 8, 8, 690, 250);
    // Makes each button on the cheque panel, so x and y are measured from the panel's corner and
    // not from the tab sheet.
    auto botao = [cheque](const char* nome, const QString& legenda, int x, int y, int w) {
        auto* b = comum::controle<TSpeedButton>(cheque, QString::fromLatin1(nome), x, y, w, 24);
        b->SetCaption(legenda);
        return b;
    };
    B_Valor = botao("B_Valor", QStringLiteral("&R$ 1.234,78"), 540, 10, 130);
    rotulo(cheque, QStringLiteral("Pague por este cheque"), 10, 50, 150);
    B_Extenso1 = botao("B_Extenso1", QStringLiteral("Um mil, duzentos e trinta e quatro reais e setenta e oito centavos"), 160, 46, 510);
    B_Extenso2 = botao("B_Extenso2", QStringLiteral("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"), 10, 78, 660);
    rotulo(cheque, QStringLiteral("Nominal a"), 10, 114, 80);
    B_Nominal = botao("B_Nominal", QStringLiteral("No&me da Empresa"), 90, 110, 400);
    B_Data = botao("B_Data", QStringLiteral("Goiânia, 15 de janeiro de"), 300, 146, 230);
    B_Ano = botao("B_Ano", QStringLiteral("&Ano"), 540, 146, 70);
    B_Vencimento = botao("B_Vencimento", QStringLiteral("&Vencimento"), 10, 146, 140);
    rotulo(cheque, QStringLiteral("Assinatura"), 440, 214, 100);
    const CampoDaPagina folha[] = {{"edtQuantidadeCheques", "QUANTIDADE_CHEQUES", "Quantidade Cheques", 60, 0, ecNormal},
                           {"edtQuantidadeLinhas", "QUANTIDADE_LINHAS", "Quantidade Linhas", 60, 0, ecNormal},
                           {"edtLargura", "LARGURA", "Largura", 60, 0, ecNormal},
                           {"edtDigitoImpressora", "DIGITO_IMPRESSORA_CHEQUE", "Digito Impressora", 60, 0, ecNormal}};
    int x = 8;
    // Lays the sheet measures out from left to right in steps of 170, at 8, 178, 348 and 518, with
    // the caption at 268 and its edit below it at 290.
    for (const CampoDaPagina& f : folha) {
        rotulo(c, QString::fromUtf8(f.legenda), x, 268, 160);
        campoBanco(c, f.nome, f.coluna, x, 290, f.largura, nullptr);
        x += 170;
    }
    // All seven buttons share one handler. The pointer b is captured by value, so each button
    // keeps its own identity for AbreCheque after the loop has ended.
    for (TSpeedButton* b : {B_Valor, B_Extenso1, B_Extenso2, B_Nominal, B_Data, B_Ano, B_Vencimento})
        b->OnClick = [this, b](QObject*) { AbreCheque(b); };
}

// Statement texts.
void TF_Banco_Detalhe::montaExtrato()
{
    // The same history table is joined twice, once for the credit code and once for the debit
    // code. Both are LEFT JOINs, so a text with only one of the two codes, or neither, still
    // appears, with the missing description null.
    Q_HistConcBanco = consultaBanco(this, "Q_HistConcBanco", {
        QStringLiteral("SELECT * FROM (SELECT /*PRG# 3467*/ H.*, HC.DESCRICAO DESC_HIST_CRE, HD.DESCRICAO DESC_HIST_DEB"),
        QStringLiteral("  FROM KORVEL_FIN.HISTORICO_CONCILIACAO_EXTRATO H"),
        QStringLiteral("  LEFT JOIN KORVEL_FIN.HISTORICO_BANCARIO HC ON HC.CODIGO_HISTORICO_BANCARIO = H.CODIGO_HISTORICO_BANCARIO"),
        QStringLiteral("  LEFT JOIN KORVEL_FIN.HISTORICO_BANCARIO HD ON HD.CODIGO_HISTORICO_BANCARIO = H.CODIGO_HISTORICO_BANCARIO_DEB"),
        QStringLiteral(" WHERE H.CODIGO_BANCO = :CODIGO_BANCO ORDER BY H.HISTORICO_CORRESPONDENTE)"),
        QStringLiteral("/* Clausula ORDER BY */")});
    Q_HistConcBanco->SetCachedUpdates(true);
    Upd_HistConcBanco = new TUpdateSQL(this);
    Upd_HistConcBanco->setObjectName(QStringLiteral("Upd_HistConcBanco"));
    // The two descriptions are not written: they belong to the joined table and only serve the
    // display.
    Upd_HistConcBanco->InsertSQL().Add(QStringLiteral(
        "INSERT /*PRG# 3467*/ INTO KORVEL_FIN.HISTORICO_CONCILIACAO_EXTRATO (ID_HISTOR_CONCILIACAO_EXTRATO, CODIGO_BANCO, HISTORICO_CORRESPONDENTE, "
        "CODIGO_HISTORICO_BANCARIO, CODIGO_HISTORICO_BANCARIO_DEB, FORMA_BUSCA_HIST_BANCARIO, ATUALIZA_EXTRATO) VALUES (:ID_HISTOR_CONCILIACAO_EXTRATO, "
        ":CODIGO_BANCO, :HISTORICO_CORRESPONDENTE, :CODIGO_HISTORICO_BANCARIO, :CODIGO_HISTORICO_BANCARIO_DEB, :FORMA_BUSCA_HIST_BANCARIO, :ATUALIZA_EXTRATO)"));
    // CODIGO_BANCO is left out of the SET part, so changing a statement text cannot move it to
    // another bank.
    Upd_HistConcBanco->ModifySQL().Add(QStringLiteral(
        "UPDATE /*PRG# 3467*/ KORVEL_FIN.HISTORICO_CONCILIACAO_EXTRATO SET HISTORICO_CORRESPONDENTE = :HISTORICO_CORRESPONDENTE, "
        "CODIGO_HISTORICO_BANCARIO = :CODIGO_HISTORICO_BANCARIO, CODIGO_HISTORICO_BANCARIO_DEB = :CODIGO_HISTORICO_BANCARIO_DEB, "
        "FORMA_BUSCA_HIST_BANCARIO = :FORMA_BUSCA_HIST_BANCARIO, ATUALIZA_EXTRATO = :ATUALIZA_EXTRATO "
        "WHERE ID_HISTOR_CONCILIACAO_EXTRATO = :OLD_ID_HISTOR_CONCILIACAO_EXTRATO"));
    Upd_HistConcBanco->DeleteSQL().Add(QStringLiteral(
        "DELETE /*PRG# 3467*/ FROM KORVEL_FIN.HISTORICO_CONCILIACAO_EXTRATO WHERE ID_HISTOR_CONCILIACAO_EXTRATO = :OLD_ID_HISTOR_CONCILIACAO_EXTRATO"));
    Q_HistConcBanco->SetUpdateObject(Upd_HistConcBanco);
    DS_HistConcBanco = new TDataSource(this);
    DS_HistConcBanco->setObjectName(QStringLiteral("DS_HistConcBanco"));
    DS_HistConcBanco->SetDataSet(Q_HistConcBanco);
    QWidget* e = tsExtratoBancario;
    B_AdicionaHistorico = comum::controle<TSpeedButton>(e, QStringLiteral("B_AdicionaHistorico"), 8, 6, 90, 24);
    B_AdicionaHistorico->SetCaption(QStringLiteral("&Adiciona"));
    B_ModificaHistorico = comum::controle<TSpeedButton>(e, QStringLiteral("B_ModificaHistorico"), 102, 6, 90, 24);
    B_ModificaHistorico->SetCaption(QStringLiteral("&Modifica"));
    B_ExcluiHistorico = comum::controle<TSpeedButton>(e, QStringLiteral("B_ExcluiHistorico"), 196, 6, 90, 24);
    B_ExcluiHistorico->SetCaption(QStringLiteral("&Exclui"));
    grdHistorico = comum::controle<TDBGrid>(e, QStringLiteral("grdHistorico"), 4, 36, 700, 350);
    grdHistorico->SetReadOnly(true);
    const std::pair<const char*, const char*> colunas[] = {
        {"HISTORICO_CORRESPONDENTE", "Descrição Extrato"}, {"CODIGO_HISTORICO_BANCARIO", "Histórico Crédito"}, {"DESC_HIST_CRE", "Descrição"},
        {"CODIGO_HISTORICO_BANCARIO_DEB", "Histórico Débito"}, {"DESC_HIST_DEB", "Descrição"}, {"FORMA_BUSCA_HIST_BANCARIO", "Forma Busca"},
        {"ATUALIZA_EXTRATO", "Atualiza Extrato"}};
    for (const auto& [coluna, legenda] : colunas)
        grdHistorico->AddColumn(QString::fromLatin1(coluna), QString::fromUtf8(legenda), 100);
    grdHistorico->SetDataSource(DS_HistConcBanco);
    grdHistorico->OnDblClick = [this](QObject* s) { B_ModificaHistoricoClick(s); };
    // Sorting by a title click works on this grid's own query and does not touch the bank list.
    grdHistorico->OnTitleClick = [this](TColumn* col) { framework::OrdenaGridPorColuna(grdHistorico, col); };
    B_AdicionaHistorico->OnClick = [this](QObject* s) { B_AdicionaHistoricoClick(s); };
    B_ModificaHistorico->OnClick = [this](QObject* s) { B_ModificaHistoricoClick(s); };
    B_ExcluiHistorico->OnClick = [this](QObject* s) { B_ExcluiHistoricoClick(s); };
    Q_HistConcBanco->AfterInsert = [this](TDataSet* d) { Q_HistConcBancoAfterInsert(d); };
    Q_HistConcBanco->BeforePost = [this](TDataSet* d) { Q_HistConcBancoBeforePost(d); };
}

// Financial products, written at once.
void TF_Banco_Detalhe::montaProdutosFinanceiros()
{
    // This query has no update object. Rows are added and removed by separate statements in the
    // two button handlers, and reabreListas then shows the result.
    Q_ProdutoFinanceiro = consultaBanco(this, "Q_ProdutoFinanceiro", {
        QStringLiteral("SELECT /*PRG# 3466*/ BP.ID_BANCO_PRODUTO_FINANCEIRO, BP.ID_PRODUTO_FINANCEIRO, BP.CODIGO_BANCO, P.DESCRICAO"),
        QStringLiteral("  FROM KORVEL_FIN.BANCO_PRODUTO_FINANCEIRO BP"),
        QStringLiteral("  JOIN KORVEL_FIN.PRODUTO_FINANCEIRO P ON P.ID_PRODUTO_FINANCEIRO = BP.ID_PRODUTO_FINANCEIRO"),
        QStringLiteral(" WHERE BP.CODIGO_BANCO = :CODIGO_BANCO ORDER BY P.DESCRICAO")});
    DS_ProdutoFinanceiro = new TDataSource(this);
    DS_ProdutoFinanceiro->setObjectName(QStringLiteral("DS_ProdutoFinanceiro"));
    DS_ProdutoFinanceiro->SetDataSet(Q_ProdutoFinanceiro);
    QWidget* pf = tsProdutosFinanceiros;
    B_AdicionaProduto = comum::controle<TSpeedButton>(pf, QStringLiteral("B_AdicionaProduto"), 8, 6, 90, 24);
    B_AdicionaProduto->SetCaption(QStringLiteral("Adiciona"));
    B_ExcluiProduto = comum::controle<TSpeedButton>(pf, QStringLiteral("B_ExcluiProduto"), 102, 6, 90, 24);
    B_ExcluiProduto->SetCaption(QStringLiteral("Exclui"));
    grdProduto = comum::controle<TDBGrid>(pf, QStringLiteral("grdProduto"), 4, 36, 700, 350);
    grdProduto->SetReadOnly(true);
    grdProduto->AddColumn(QStringLiteral("ID_PRODUTO_FINANCEIRO"), QStringLiteral("Código"), 80);
    grdProduto->AddColumn(QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 400);
    grdProduto->SetDataSource(DS_ProdutoFinanceiro);
    B_AdicionaProduto->OnClick = [this](QObject* s) { B_AdicionaProdutoClick(s); };
    B_ExcluiProduto->OnClick = [this](QObject* s) { B_ExcluiProdutoClick(s); };
}

// Creates the two child windows once, while the detail form is being created, and gives their
// controls a source. They are kept as members and opened again for each row.
void TF_Banco_Detalhe::FormCreate(QObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
    Extrato = ui::CreateForm<TF_Banco_Detalhe_Extrato_Bancario>(this);
    F_Banco_Detalhe_Extrato_Bancario = Extrato;
    // The statement-text window works on a single dataset, so its bound controls are pointed at
    // the statement texts without testing for an earlier source.
    for (QWidget* w : Extrato->findChildren<QWidget*>())
        if (auto* ligado = dynamic_cast<TDBControlBinding*>(w))
            ligado->SetDataSource(DS_HistConcBanco);
    TipoCodBar = ui::CreateForm<TF_TipoCodBar>(this);
    // The window needs its way back to this form before it is used, so Banco is set as soon as it
    // exists.
    TipoCodBar->Banco = this;
    F_TipoCodBar = TipoCodBar;
    // Here a control that already has a source keeps it, and only the unbound ones receive the
    // bar-code types.
    for (QWidget* w : TipoCodBar->findChildren<QWidget*>())
        if (auto* ligado = dynamic_cast<TDBControlBinding*>(w); ligado && !ligado->DataSource())
            ligado->SetDataSource(DS_TipoCodBar);
}

// Rereads the products and the statement texts for the bank now in the record. Called when the
// form is shown and after each change to either list, so that the joined descriptions are current.
// On a new bank with no code yet, the parameter is null and the SQL comparison matches no rows.
void TF_Banco_Detalhe::reabreListas()
{
    const Variant banco = MainTable->FieldByName(QStringLiteral("CODIGO_BANCO"))->Value();
    for (TQuery* q : {Q_ProdutoFinanceiro, Q_HistConcBanco}) {
        // The query is closed before its parameter changes, because the new value takes effect
        // only when it is opened again.
        q->Close();
        q->ParamByName(QStringLiteral("CODIGO_BANCO"))->SetValue(banco);
        q->Open();
    }
}

// Prepares the form each time it is shown, since one instance serves every bank: it notes the
// starting code, returns to the last page used, reloads the dependent lists and decides whether
// the bank's identity may be changed.
void TF_Banco_Detalhe::FormShow(QObject* Sender)
{
    // On an insert the noted code is null, so the first code typed counts as a change and
    // DBEdit1Exit looks it up. On an existing bank it is the stored code, so merely passing
    // through the field does nothing.
    codigoLido_ = MainTable->State() == dsInsert ? Variant() : MainTable->FieldByName(QStringLiteral("CODIGO_BANCO"))->Value();
    TF_DetailGrid2::FormShow(Sender);
    PageControl1->SetActivePage(ultimaPagina_);
    reabreListas();
    reabreTiposCodBar(Variant());
    HabilitaDadosBanco();
}

// Answers whether boletos are homologated for the bank, in two steps. The first looks for a
// homologation on one of the bank's own accounts; the second is run only if that finds none.
bool TF_Banco_Detalhe::BancoPossuiHomologacaoBoleto(const Variant& CodigoBanco)
{
    auto homologada = comum::abreConsulta(
        {QStringLiteral("SELECT 1 FROM KORVEL_FIN.HOMOLOGACAO_BOLETO HB, KORVEL_FIN.CONTA_CORRENTE CC, KORVEL_FIN.AGENCIA AG"),
         QStringLiteral(" WHERE HB.SEQUENCIAL_CONTA_CORRENTE = CC.SEQUENCIAL_CONTA_CORRENTE"),
         QStringLiteral("   AND CC.SEQUENCIAL_AGENCIA = AG.SEQUENCIAL_AGENCIA AND AG.CODIGO_BANCO = :codigo_banco")},
        {{QStringLiteral("codigo_banco"), CodigoBanco}});
    if (!homologada->IsEmpty())
        return true;
    // Looks for an account of this bank that another account names as its correspondent, where
    // that other account is homologated. If account 9 points at account 5, 5 is in this bank and 9
    // has a homologation, the answer is true, whichever bank 9 belongs to.
    auto correspondente = comum::abreConsulta(
        {QStringLiteral("SELECT 1 FROM KORVEL_FIN.CONTA_CORRENTE CC, KORVEL_FIN.AGENCIA AG"),
         QStringLiteral(" WHERE CC.SEQUENCIAL_AGENCIA = AG.SEQUENCIAL_AGENCIA AND AG.CODIGO_BANCO = :codigo_banco"),
         QStringLiteral("   AND EXISTS (SELECT 1 FROM KORVEL_FIN.CONTA_CORRENTE C2, KORVEL_FIN.HOMOLOGACAO_BOLETO HB"),
         QStringLiteral("                WHERE C2.SEQ_CONTA_CORRESPONDENTE = CC.SEQUENCIAL_CONTA_CORRENTE"),
         QStringLiteral("                  AND HB.SEQUENCIAL_CONTA_CORRENTE = C2.SEQUENCIAL_CONTA_CORRENTE)")},
        {{QStringLiteral("codigo_banco"), CodigoBanco}});
    return !correspondente->IsEmpty();
}

void TF_Banco_Detalhe::HabilitaDadosBanco()
{
    // A bank whose boletos are homologated keeps its identity.
    const bool livre = MainTable->State() == dsInsert ||
                       !BancoPossuiHomologacaoBoleto(MainTable->FieldByName(QStringLiteral("CODIGO_BANCO"))->Value());
    for (TDBEdit* e : {DBEdit1, DBEdit2}) {
        // Read-only rather than disabled, so the text can still be selected; the menu colour shows
        // the clerk that it is locked.
        e->SetReadOnly(!livre);
        e->SetColor(livre ? clWindow() : clMenu());
    }
    cbBancoCorrespondente->SetEnabled(livre);
}

// Leaving the code again without changing it keeps the name and page the clerk typed since.
void TF_Banco_Detalhe::DBEdit1Exit(QObject*)
{
    TQuery* q = MainTable;
    // Outside insert and edit there is nothing to fill in, and the record must not be changed just
    // by passing through the field.
    if (!comum::emEdicao(q))
        return;
    const Variant codigo = q->FieldByName(QStringLiteral("CODIGO_BANCO"))->Value();
    // With 10 noted on opening, leaving the field at 10 stops here. A change to 20 goes on and is
    // noted as 20, so leaving it again at 20 stops here too.
    if (codigo == codigoLido_)
        return;
    codigoLido_ = codigo;
    // Reads the name and page already stored under the code just typed.
    auto lido = comum::abreConsulta({QStringLiteral("SELECT NOME, HOME_PAGE FROM KORVEL_FIN.BANCO WHERE CODIGO_BANCO = :CODIGO_BANCO")},
                                    {{QStringLiteral("CODIGO_BANCO"), q->FieldByName(QStringLiteral("CODIGO_BANCO"))->Value()}});
    // When no bank has that code, both fields are set to null, so a name that came from the
    // previous code does not stay under the new one.
    q->FieldByName(QStringLiteral("NOME"))->SetValue(lido->IsEmpty() ? Variant() : lido->FieldByName(QStringLiteral("NOME"))->Value());
    q->FieldByName(QStringLiteral("HOME_PAGE"))->SetValue(lido->IsEmpty() ? Variant() : lido->FieldByName(QStringLiteral("HOME_PAGE"))->Value());
}

// Lets through only the digits 0 to 9 and backspace, character 8. Any other key is replaced by the
// null character, so it is not typed.
void TF_Banco_Detalhe::edtCodigoISPBKeyPress(QObject*, QChar& Key)
{
    if (Key != QChar(8) && !(Key >= QLatin1Char('0') && Key <= QLatin1Char('9')))
        Key = QChar();
    if (!edtCodigoISPB->Text().isEmpty())
        edtCodigoISPB->SetMaxLength(8);
}

// Opens the position window for the item clicked. The window edits the current bank row directly,
// so the positions are saved or dropped with the rest of that record and this method copies
// nothing back.
void TF_Banco_Detalhe::AbreCheque(TSpeedButton* Botao)
{
    // The pointer owns the window and destroys it on return, even if ShowModal raises. A new
    // window is therefore made on each click.
    std::unique_ptr<TF_Detalhe_Banco_Cheque> janela;
    if (Botao == B_Valor)
        janela.reset(ui::CreateForm<TF_Detalhe_Banco_Cheque_Valores>(this));
    else if (Botao == B_Extenso1)
        janela.reset(ui::CreateForm<TF_Detalhe_Banco_Cheque_Extenso>(this));
    else if (Botao == B_Extenso2)
        janela.reset(ui::CreateForm<TF_Detalhe_Banco_Cheque_Extenso2>(this));
    else if (Botao == B_Nominal)
        janela.reset(ui::CreateForm<TF_Detalhe_Banco_Cheque_Nominal>(this));
    else if (Botao == B_Data)
        janela.reset(ui::CreateForm<TF_Detalhe_Banco_Cheque_Data>(this));
    else if (Botao == B_Ano)
        janela.reset(ui::CreateForm<TF_Detalhe_Banco_Cheque_Ano>(this));
    else
        janela.reset(ui::CreateForm<TF_Detalhe_Banco_Cheque_Vencimento>(this));
    // The position edits were made unbound and are tied to the bank record here, before the window
    // appears. A control that already has its own source is left as it is.
    for (QWidget* w : janela->findChildren<QWidget*>())
        if (auto* ligado = dynamic_cast<TDBControlBinding*>(w); ligado && !ligado->DataSource())
            ligado->SetDataSource(Lista->DS_Banco);
    janela->ShowModal();
}

// Saves a pending bank edit before a dependent row is handled, then puts the record back into edit
// so the clerk can go on. If Grava raises, Edit is not reached and the calling handler stops too,
// before it touches the dependent row. When the bank is not being edited, nothing happens.
void TF_Banco_Detalhe::gravaBancoAntes()
{
    if (comum::emEdicao(MainTable)) {
        Grava();
        MainTable->Edit();
    }
}

// Saves the bank first, then lets the window insert the text, and rereads the lists last, because
// the joined descriptions come only from the database.
void TF_Banco_Detalhe::B_AdicionaHistoricoClick(QObject*)
{
    gravaBancoAntes();
    Extrato->NovoRegistro(Q_HistConcBanco);
    reabreListas();
}

// An empty list has no row to open, so the click is ignored before the bank is saved.
// Double-clicking the grid comes here as well.
void TF_Banco_Detalhe::B_ModificaHistoricoClick(QObject*)
{
    if (Q_HistConcBanco->IsEmpty())
        return;
    gravaBancoAntes();
    Extrato->AlteraRegistro(Q_HistConcBanco);
    reabreListas();
}

// Like the change handler, it ignores an empty list before saving the bank, and rereads the lists
// after the window has dealt with the row.
void TF_Banco_Detalhe::B_ExcluiHistoricoClick(QObject*)
{
    if (Q_HistConcBanco->IsEmpty())
        return;
    gravaBancoAntes();
    Extrato->ExcluiRegistro(Q_HistConcBanco);
    reabreListas();
}

// Prepares a new statement text. The key is taken from the sequence at insert time, so an entry
// given up later leaves a gap in the numbers. The bank code is copied from the list's current row,
// which ties the text to the bank being edited.
void TF_Banco_Detalhe::Q_HistConcBancoAfterInsert(TDataSet* DataSet)
{
    DataSet->FieldByName(QStringLiteral("ID_HISTOR_CONCILIACAO_EXTRATO"))
        ->SetAsFloat(U_Rotinas_BD::ProximoValorSequencia(QStringLiteral("KORVEL_FIN.SQ_HISTOR_CONCILIACAO_EXTRATO")));
    DataSet->FieldByName(QStringLiteral("CODIGO_BANCO"))->SetValue(Lista->Q_Banco->FieldByName(QStringLiteral("CODIGO_BANCO"))->Value());
    // The two defaults match the window's controls: 1 is the ticked state of "Atualiza Extrato"
    // and 0 is the choice "Texto Exato".
    DataSet->FieldByName(QStringLiteral("ATUALIZA_EXTRATO"))->SetAsInteger(1);
    DataSet->FieldByName(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO"))->SetAsInteger(0);
}

// Refuses a statement text with no description. Blanks are trimmed first, so a description made
// only of spaces is refused as well.
void TF_Banco_Detalhe::Q_HistConcBancoBeforePost(TDataSet* DataSet)
{
    if (DataSet->FieldByName(QStringLiteral("HISTORICO_CORRESPONDENTE"))->AsString().trimmed().isEmpty())
        comum::recusa(QStringLiteral("Campo descrição precisa ser preenchido."), mtInformation);
}

void TF_Banco_Detalhe::B_AdicionaProdutoClick(QObject*)
{
    gravaBancoAntes();
    const Variant banco = Lista->Q_Banco->FieldByName(QStringLiteral("CODIGO_BANCO"))->Value();
    // The NOT EXISTS leaves out products already linked to this bank, so the clerk is not offered
    // the same one twice.
    const Variant produto = framework::consultas::pesquisaGlobal5(
        QStringLiteral("SELECT p.id_produto_financeiro \"Código\", p.descricao \"Descrição\" FROM KORVEL_FIN.produto_financeiro p"
                       " WHERE not exists (SELECT 1 FROM KORVEL_FIN.banco_produto_financeiro bp"
                       " WHERE bp.id_produto_financeiro = p.id_produto_financeiro AND bp.codigo_banco = :codigo_banco)"),
        1, Variant(3), Variant(2), {{QStringLiteral("codigo_banco"), banco}}); // "Contendo" on "Descrição"
    // A null result means that no product was chosen. The bank edit saved above stays saved.
    if (produto.IsNull())
        return;
    // The link is written at once and committed alone: what else the session holds stays pending.
    comum::executaAParte({{{QStringLiteral("INSERT /*PRG# 3466*/ INTO KORVEL_FIN.BANCO_PRODUTO_FINANCEIRO (ID_BANCO_PRODUTO_FINANCEIRO, "
                                           "ID_PRODUTO_FINANCEIRO, CODIGO_BANCO)"),
                            QStringLiteral("VALUES (KORVEL_FIN.SQ_BANCO_PRODUTO_FINANCEIRO.NEXTVAL, :produto, :banco)")},
                           {{QStringLiteral("produto"), produto}, {QStringLiteral("banco"), banco}}}});
    reabreListas();
}

void TF_Banco_Detalhe::B_ExcluiProdutoClick(QObject*)
{
    if (Q_ProdutoFinanceiro->IsEmpty())
        return;
    // The bank goes into edit before the question is asked, so it is left in edit even when the
    // clerk answers no.
    if (!comum::emEdicao(MainTable))
        MainTable->Edit();
    if (MessageDlg(QStringLiteral("Deseja excluir o registro ?"), mtConfirmation, {mbYes, mbNo}) != mrYes)
        return;
    // Deletes by the link's own key, so the product itself and its links to other banks stay. It
    // takes the same separate path as the insert.
    comum::executaAParte({{{QStringLiteral("DELETE /*PRG# 3466*/ FROM KORVEL_FIN.BANCO_PRODUTO_FINANCEIRO WHERE ID_BANCO_PRODUTO_FINANCEIRO = :id")},
                           {{QStringLiteral("id"), Q_ProdutoFinanceiro->FieldByName(QStringLiteral("ID_BANCO_PRODUTO_FINANCEIRO"))->Value()}}}});
    reabreListas();
}

// --- statement text ---------------------------------------------------------------------------

TF_Banco_Detalhe_Extrato_Bancario::TF_Banco_Detalhe_Extrato_Bancario(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Banco_Detalhe_Extrato_Bancario"));
    SetCaption(QStringLiteral("Banco Extrato Bancário"));
    SetClientSize(560, 250);
    auto* p = comum::controle<TPanel>(this, QStringLiteral("Panel1"), 0, 0, 560, 220);
    p->SetAlign(alClient);
    rgFormaBusca = comum::controle<TDBRadioGroup>(p, QStringLiteral("rgFormaBusca"), 8, 4, 300, 40);
    rgFormaBusca->SetCaption(QStringLiteral("Forma Busca"));
    rgFormaBusca->SetDataField(QStringLiteral("FORMA_BUSCA_HIST_BANCARIO"));
    rgFormaBusca->SetItems({QStringLiteral("Texto Exato"), QStringLiteral("Texto Iniciado Por")});
    // Each value pairs with the caption in the same position above, so "Texto Exato" stores 0 and
    // "Texto Iniciado Por" stores 1. The two lists must keep the same length and order.
    rgFormaBusca->SetValues({QStringLiteral("0"), QStringLiteral("1")});
    rgFormaBusca->SetColumns(2);
    rotulo(p, QStringLiteral("Descrição"), 8, 54, 170);
    DBEdit1 = campoBanco(p, "DBEdit1", "HISTORICO_CORRESPONDENTE", 180, 54, 360, nullptr);
    DBEdit1->SetCharCase(ecUpperCase);
    rotulo(p, QStringLiteral("Histórico Bancário Crédito"), 8, 84, 170);
    DBEdit2 = campoBanco(p, "DBEdit2", "CODIGO_HISTORICO_BANCARIO", 180, 84, 60, nullptr);
    B_HistoricoCredito = comum::controle<TSpeedButton>(p, QStringLiteral("B_HistoricoCredito"), 242, 84, 24, 22);
    B_HistoricoCredito->SetCaption(QStringLiteral("..."));
    DBText1 = comum::controle<TDBText>(p, QStringLiteral("DBText1"), 272, 87, 270, 16);
    // The description shows a field of the joined query. saiHistorico fills it while the clerk
    // types, so the text appears before the list is reread.
    DBText1->SetDataField(QStringLiteral("DESC_HIST_CRE"));
    rotulo(p, QStringLiteral("Histórico Bancário Débito"), 8, 114, 170);
    DBEdit3 = campoBanco(p, "DBEdit3", "CODIGO_HISTORICO_BANCARIO_DEB", 180, 114, 60, nullptr);
    B_HistoricoDebito = comum::controle<TSpeedButton>(p, QStringLiteral("B_HistoricoDebito"), 242, 114, 24, 22);
    B_HistoricoDebito->SetCaption(QStringLiteral("..."));
    DBText2 = comum::controle<TDBText>(p, QStringLiteral("DBText2"), 272, 117, 270, 16);
    DBText2->SetDataField(QStringLiteral("DESC_HIST_DEB"));
    cbAtualizaExtrato = comum::controle<TDBCheckBox>(p, QStringLiteral("cbAtualizaExtrato"), 180, 144, 200, 22);
    cbAtualizaExtrato->SetCaption(QStringLiteral("Atualiza Extrato"));
    cbAtualizaExtrato->SetDataField(QStringLiteral("ATUALIZA_EXTRATO"));
    cbAtualizaExtrato->SetValueChecked(QStringLiteral("1"));
    cbAtualizaExtrato->SetValueUnchecked(QStringLiteral("0"));
    AlignControls();
    FirstTabField = DBEdit1;
    OnShow = [this](QObject* s) { FormShow(s); };
    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
    DBEdit3->OnExit = [this](QObject* s) { DBEdit3Exit(s); };
    // F3 presses the search button instead of calling the search itself, so keyboard and mouse
    // take the same path.
    DBEdit2->OnKeyDown = [this](QObject*, TKey& k, int) { if (k == VK_F3) B_HistoricoCredito->Click(); };
    DBEdit3->OnKeyDown = [this](QObject*, TKey& k, int) { if (k == VK_F3) B_HistoricoDebito->Click(); };
    B_HistoricoCredito->OnClick = [this](QObject* s) { B_HistoricoCreditoClick(s); };
    B_HistoricoDebito->OnClick = [this](QObject* s) { B_HistoricoDebitoClick(s); };
}

void TF_Banco_Detalhe_Extrato_Bancario::FormShow(QObject* Sender) { TF_DetailGrid2::FormShow(Sender); }

// Checks the history code when its edit is left and shows its description. An empty code is
// allowed and clears the description; a code that does not exist or is of the wrong type gives a
// message, returns to the field and aborts.
void TF_Banco_Detalhe_Extrato_Bancario::saiHistorico(TDBEdit* edit, const char* tipo, const char* descricao, const QString& mensagem)
{
    TQuery* q = MainTable;
    TField* codigo = q->FieldByName(edit->DataField());
    if (codigo->IsNull() || codigo->AsString().isEmpty()) {
        q->FieldByName(QString::fromLatin1(descricao))->Clear();
        return;
    }
    // The LEFT JOIN keeps a history that has no movement species. Its TIPO then reads as empty
    // text, so it is refused for its type and not reported as missing.
    auto h = comum::abreConsulta({QStringLiteral("SELECT hb.DESCRICAO, esp.TIPO FROM KORVEL_FIN.historico_bancario hb"),
                                  QStringLiteral("  LEFT JOIN KORVEL_FIN.especie_movimento esp ON esp.codigo_especie_movimento = hb.codigo_especie_movimento"),
                                  QStringLiteral(" WHERE hb.CODIGO_HISTORICO_BANCARIO = :codigo")},
                                 {{QStringLiteral("codigo"), codigo->Value()}});
    // Abort raises, so control does not come back from this helper. That is why the checks below
    // need no return, and why TIPO is not read from an empty result.
    auto volta = [&](const QString& texto) {
        MessageDlg(texto, mtInformation, {mbOK});
        if (edit->CanFocus())
            edit->setFocus();
        Abort();
    };
    if (h->IsEmpty())
        volta(QStringLiteral("Histórico Bancário Inexistente."));
    // The credit field expects "C" and the debit field "D". A debit history typed into the credit
    // field exists, passes the first check and is refused here.
    if (h->FieldByName(QStringLiteral("TIPO"))->AsString() != QLatin1String(tipo))
        volta(mensagem);
    q->FieldByName(QString::fromLatin1(descricao))->SetValue(h->FieldByName(QStringLiteral("DESCRICAO"))->Value());
}

void TF_Banco_Detalhe_Extrato_Bancario::DBEdit2Exit(QObject*)
{
    saiHistorico(DBEdit2, "C", "DESC_HIST_CRE", QStringLiteral("Histórico Bancário não é do tipo 'Crédito'."));
}

void TF_Banco_Detalhe_Extrato_Bancario::DBEdit3Exit(QObject*)
{
    saiHistorico(DBEdit3, "D", "DESC_HIST_DEB", QStringLiteral("Histórico Bancário não é do tipo 'Débito'."));
}

// Lets the clerk pick a history of the given type and puts its code in the edit's column. Only
// tipo is bound here; wordsearch is left to the search window.
void TF_Banco_Detalhe_Extrato_Bancario::pesquisaHistorico(TDBEdit* edit, const char* tipo)
{
    edit->SetFocus();
    const Variant r = framework::consultas::pesquisaGlobal(
        {QStringLiteral("SELECT hb.DESCRICAO \"Descrição\", hb.CODIGO_HISTORICO_BANCARIO \"Código\""),
         QStringLiteral("  FROM KORVEL_FIN.historico_bancario hb, KORVEL_FIN.especie_movimento esp"),
         QStringLiteral(" WHERE hb.codigo_especie_movimento = esp.codigo_especie_movimento"),
         QStringLiteral("   AND hb.DESCRICAO like :wordsearch AND esp.tipo = :tipo")},
        2, true, {{QStringLiteral("tipo"), QString::fromLatin1(tipo)}});
    if (r.IsNull())
        return;
    // The record may only be open for viewing, so it is put into edit before the chosen code is
    // written. A cancelled search returns earlier and leaves the state alone.
    if (!comum::emEdicao(MainTable))
        MainTable->Edit();
    MainTable->FieldByName(edit->DataField())->SetValue(r);
    // Setting the field from code does not count as leaving the edit, so the exit check is called
    // directly to fill in the description.
    edit->OnExit(edit);
}

void TF_Banco_Detalhe_Extrato_Bancario::B_HistoricoCreditoClick(QObject*) { pesquisaHistorico(DBEdit2, "C"); }
void TF_Banco_Detalhe_Extrato_Bancario::B_HistoricoDebitoClick(QObject*) { pesquisaHistorico(DBEdit3, "D"); }

// --- cheque positions -------------------------------------------------------------------------

TF_Detalhe_Banco_Cheque::TF_Detalhe_Banco_Cheque(QWidget* owner, const QString& nome, const QString& legenda, const char* linha, const char* coluna)
    : TF_Single_Form(owner)
{
    setObjectName(nome);
    SetCaption(legenda);
    SetClientSize(320, 150);
    auto* p = comum::controle<TPanel>(this, QStringLiteral("Panel1"), 0, 0, 320, 120);
    p->SetAlign(alClient);
    rotulo(p, QStringLiteral("Linha"), 8, 8, 60);
    // The base window serves every cheque item; only the two column names differ. The edits stay
    // unbound until AbreCheque ties them to the bank record.
    edtLinha = campoBanco(p, "edtLinha", linha, 80, 8, 60, nullptr);
    rotulo(p, QStringLiteral("Coluna"), 8, 36, 60);
    edtColuna = campoBanco(p, "edtColuna", coluna, 80, 36, 60, nullptr);
    OnShow = [this](QObject* s) { FormShow(s); };
    B_Sair->OnClick = [this](QObject* s) { B_SairClick(s); };
}

void TF_Detalhe_Banco_Cheque::FormShow(QObject* Sender)
{
    TF_Single_Form::FormShow(Sender);
    // Only the year window creates this query. It is reopened on each show because the lookup box
    // needs its rows; in the other windows the pointer is null and the step is skipped.
    if (Q_QuantidadeCasas) {
        Q_QuantidadeCasas->Close();
        Q_QuantidadeCasas->Open();
    }
    // The due-date window turns FocaLinha off. Elsewhere the clerk starts on the line number, if
    // the edit can take the focus at that moment.
    if (FocaLinha && edtLinha->CanFocus())
        edtLinha->SetFocus();
}

// Leaving the field first writes what is being typed into the bank record.
void TF_Detalhe_Banco_Cheque::B_SairClick(QObject* Sender)
{
    // This has to come before the inherited handler, which ends the window.
    SetActiveControl(nullptr);
    TF_Single_Form::B_SairClick(Sender);
}

// Supplies only a name, a title and the two position columns; behaviour comes from the base
// window. The classes that follow work the same way, and a mistyped column name would show up only
// at run time.
TF_Detalhe_Banco_Cheque_Valores::TF_Detalhe_Banco_Cheque_Valores(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, QStringLiteral("F_Detalhe_Banco_Cheque_Valores"), QStringLiteral("Detalhes do Valor..."), "LINHA_VALOR", "COLUNA_VALOR") {}
TF_Detalhe_Banco_Cheque_Extenso::TF_Detalhe_Banco_Cheque_Extenso(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, QStringLiteral("F_Detalhe_Banco_Cheque_Extenso"), QStringLiteral("Detalhes do Extenso 1..."), "LINHA_EXTENSO1", "COLUNA_EXTENSO1") {}
TF_Detalhe_Banco_Cheque_Extenso2::TF_Detalhe_Banco_Cheque_Extenso2(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, QStringLiteral("F_Detalhe_Banco_Cheque_Extenso2"), QStringLiteral("Detalhes do Extenso 2..."), "LINHA_EXTENSO2", "COLUNA_EXTENSO2") {}
TF_Detalhe_Banco_Cheque_Nominal::TF_Detalhe_Banco_Cheque_Nominal(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, QStringLiteral("F_Detalhe_Banco_Cheque_Nominal"), QStringLiteral("Detalhes do Nominal..."), "LINHA_NOMINAL", "COLUNA_NOMINAL") {}
TF_Detalhe_Banco_Cheque_Data::TF_Detalhe_Banco_Cheque_Data(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, QStringLiteral("F_Detalhe_Banco_Cheque_Data"), QStringLiteral("Detalhes da Cidade e Data..."), "LINHA_DATA", "COLUNA_DATA") {}

// Adds a third row for the number of year digits to the common line and column. The choice goes
// into ANO_QUANTIDADE_CASAS of the bank record.
TF_Detalhe_Banco_Cheque_Ano::TF_Detalhe_Banco_Cheque_Ano(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, QStringLiteral("F_Detalhe_Banco_Cheque_Ano"), QStringLiteral("Detalhes do Ano..."), "LINHA_ANO", "COLUNA_ANO")
{
    // The two choices are constants read from DUAL, so no table has to hold them. Choosing "2 -
    // AA" stores 2, and "4 - AAAA" stores 4.
    Q_QuantidadeCasas = consultaBanco(this, "Q_QuantidadeCasas", {QStringLiteral("SELECT 4 CODIGO, '4 - AAAA' DESCRICAO FROM DUAL UNION ALL SELECT 2, '2 - AA' FROM DUAL")});
    auto* ds = new TDataSource(this);
    ds->SetDataSet(Q_QuantidadeCasas);
    // The base constructor keeps no pointer to its panel, so it is found as the parent of the line
    // edit. The new row at 64 continues the 28-pixel spacing after 8 and 36.
    QWidget* p = edtLinha->parentWidget();
    rotulo(p, QStringLiteral("Qtd. Caracteres"), 8, 64, 70);
    cbQuantidadeCasas = comum::controle<TDBLookupComboBox>(p, QStringLiteral("cbQuantidadeCasas"), 80, 64, 120, 22);
    cbQuantidadeCasas->SetDataField(QStringLiteral("ANO_QUANTIDADE_CASAS"));
    // The box has two sources: this one lists the choices, while the record it writes to is bound
    // later by AbreCheque.
    cbQuantidadeCasas->SetListSource(ds);
    cbQuantidadeCasas->SetKeyField(QStringLiteral("CODIGO"));
    cbQuantidadeCasas->SetListField(QStringLiteral("DESCRICAO"));
}

TF_Detalhe_Banco_Cheque_Vencimento::TF_Detalhe_Banco_Cheque_Vencimento(QWidget* owner)
    : TF_Detalhe_Banco_Cheque(owner, QStringLiteral("F_Detalhe_Banco_Cheque_Vencimento"), QStringLiteral("Detalhes Vencimento"), "LINHA_VENCIMENTO", "COLUNA_VENCIMENTO")
{
    // Read when the window is shown, so setting it after the base constructor is early enough. It
    // keeps FormShow from moving the focus to the line number.
    FocaLinha = false;
    QWidget* p = edtLinha->parentWidget();
    rotulo(p, QStringLiteral("Descrição"), 8, 64, 70);
    // Holds the text that goes with the due date. A new bank starts with "BOM PARA ", while the
    // line and column start empty.
    edtDescricao = campoBanco(p, "edtDescricao", "DESCRICAO_VENCIMENTO", 80, 64, 200, nullptr);
}

} // namespace korvel::payables
