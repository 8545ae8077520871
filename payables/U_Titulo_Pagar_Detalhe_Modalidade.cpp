// The payment-modality window: its bank panel, the thirteen bank pages with their account,
// bar-code and PIX sheets, the lookup views of the newer banks, and the statements it keeps.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "framework/forms/toolbar_strip.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/data/query.h"
#include "platform/serial/comport.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"

#include <QHash>

namespace korvel::payables {

using namespace korvel::ui;
using comum::rotulo;

// Set outside the constructor, since nothing in it assigns this pointer. The destructor resets it
// to null only while it still points to the window being destroyed.
TF_Titulo_Pagar_Detalhe_Modalidade* F_Titulo_Pagar_Detalhe_Modalidade = nullptr;

namespace {

// Makes a text field of fixed height 22 bound to a column by name only. No data source is given
// here, so the field shows nothing until it is tied to the modality rows, which LigaDetalhe does
// for the whole window.
TDBEdit* campoModalidade(QWidget* pai, const QString& nome, const char* coluna, int x, int y, int w)
{
    auto* e = comum::controle<TDBEdit>(pai, nome, x, y, w, 22);
    e->SetDataField(QString::fromLatin1(coluna));
    return e;
}

// Item i of itens is the text shown and value i of valores is what goes into the column, so both
// lists need the same length and order. Inserting an item in one list alone would make every later
// choice store its neighbour's code.
TDBRadioGroup* grupoModalidade(QWidget* pai, const char* nome, const char* coluna, const QString& legenda, const QStringList& itens,
                     const QStringList& valores, int x, int y, int w, int h, int colunas = 1)
{
    auto* g = comum::controle<TDBRadioGroup>(pai, QString::fromLatin1(nome), x, y, w, h);
    g->SetCaption(legenda);
    g->SetDataField(QString::fromLatin1(coluna));
    g->SetItems(itens);
    g->SetValues(valores);
    g->SetColumns(colunas);
    return g;
}

TDBMemo* memoModalidade(QWidget* pai, const char* nome, const char* coluna, int x, int y, int w, int h)
{
    auto* m = comum::controle<TDBMemo>(pai, QString::fromLatin1(nome), x, y, w, h);
    m->SetDataField(QString::fromLatin1(coluna));
    // Enter adds no line break to the text, so a PIX key or QR-code typed here stays on one line.
    m->SetWantReturns(false);
    return m;
}

// Paired by position with kValoresChave: "CPF/CNPJ" is third and stores "03". The Banrisul group
// appends one more entry to both lists, "Dados Bancários" with "05", so a new key type added here
// would shift that pairing unless its value is added too.
const QStringList kTiposChave = {QStringLiteral("Telefone"), QStringLiteral("E-mail"), QStringLiteral("CPF/CNPJ"), QStringLiteral("Chave Aleatória")};
const QStringList kValoresChave = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04")};
// Paired by position with kValoresConta, so "Conta Poupança" stores "03". The four PIX sheets
// share these two lists.
const QStringList kTiposConta = {QStringLiteral("Conta Corrente"), QStringLiteral("Conta Pagamento"), QStringLiteral("Conta Poupança")};
const QStringList kValoresConta = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")};

// Types of service of the Bradesco CNAB 240 and Sofisa PIX sheets.
const QStringList& servicosBradesco()
{
    // Built once, on the first call. Codes 14 and 15 are absent, and the entries from "10" on
    // carry no description, which codigosDe also accepts.
    static const QStringList l = {
        "01 - Crédito em Conta", "02 - Pagamento de Aluguel/Condomínio", "03 - Pagamento de Duplicata/Títulos", "04 - Pagamento de Dividendos",
        "05 - Pagamento de Mensalidade Escolar", "06 - Pagamento de Salários", "07 - Pagamento a Fornecedores",
        "08 - Operações de Câmbios/Fundos/Bolsa de Valores", "09 - Repasse de Arrecadação/Pagamento de Tributos", "10", "11", "12", "13",
        "16", "17", "18", "19"};
    return l;
}

// Derives the stored values from the shown texts, so the two lists cannot drift apart. Each code
// is what stands before the first space: "07 - Pagamento a Fornecedores" gives "07", and a bare
// "10" gives "10". An item that began with a space would give an empty code.
QStringList codigosDe(const QStringList& itens)
{
    QStringList c;
    for (const QString& i : itens)
        c << i.section(QLatin1Char(' '), 0, 0);
    return c;
}

} // namespace

// Looks the code up as text after trimming, so " 45 " finds "Pix Transferência", while "5" without
// its leading zero finds nothing and gives an empty string.
QString DescricaoModalidadePagamento(const QString& Codigo)
{
    // The table is made on the first call and kept for later ones. Codes are not contiguous (09,
    // 12, 14 and 15 have no entry, for instance), so a caller must be ready for the empty result.
    static const QHash<QString, QString> t = {
        {"01", "Crédito em Conta Corrente"}, {"02", "Cheque Pagamento / Administrativo"}, {"03", "DOC/TED"}, {"04", "Cartão Salário"},
        {"05", "Crédito em Conta Poupança"}, {"06", "CRÉDITO EM CONTA CORRENTE DE MESMA TITULARIDADE"}, {"07", "TED CIP"}, {"08", "TED STR"},
        {"10", "OP à Disposição"}, {"11", "Pagamento de Contas e Tributos com Código de Barras"}, {"13", "PAGAMENTO DE CONCESSIONÁRIAS"},
        {"16", "Tributo - DARF Normal"}, {"17", "Tributo - GPS (Guia da Previdência Social)"}, {"18", "Tributo - DARF Simples"},
        {"19", "Tributo - IPTU - Prefeituras"}, {"20", "Pagamento com Autenticação"}, {"21", "Tributo - DARJ"}, {"22", "Tributo - GARE-SP ICMS"},
        {"23", "Tributo - GARE-SP DR"}, {"24", "Tributo - GARE-SP ITCMD"}, {"25", "Tributo - IPVA"}, {"26", "Tributo - Licenciamento"},
        {"27", "Tributo - DPVAT"}, {"28", "GR-PR - COM CÓDIGO DE BARRAS"}, {"30", "Liquidação de Títulos do Próprio Banco"},
        {"31", "Pagamento de Títulos de Outros Bancos"}, {"34", "Arrecadação de Tributos Federais"},
        {"35", "Ordem de Crédito por Teleprocessamento - OCT"}, {"40", "Extrato de Conta Corrente"}, {"41", "TED - Outra Titularidade"},
        {"43", "TED - Mesma Titularidade"}, {"44", "TED para Transferência de Conta Investimento"}, {"45", "Pix Transferência"},
        {"47", "Pix QR-CODE"}, {"50", "Débito em Conta Corrente"}, {"60", "CARTÃO SALÁRIO"}, {"70", "Extrato para Gestão de Caixa"},
        {"71", "Depósito Judicial em Conta Corrente"}, {"72", "Depósito Judicial em Poupança"}, {"73", "Extrato de Conta Investimento"},
        {"99", "Cadastro de favorecidos"}};
    return t.value(Codigo.trimmed());
}

// Builds the window in a fixed order: the bank panel, the queries, the pages and their controls,
// then the name table, and the event handlers last. In the name table the first widget registered
// under a name stays, so an entry made while the pages were built is not replaced by the scan. A
// control created after that scan is not picked up by it and must be registered separately to be
// found by name.
TF_Titulo_Pagar_Detalhe_Modalidade::TF_Titulo_Pagar_Detalhe_Modalidade(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"));
    SetCaption(QStringLiteral("Modalidade de Pagamento"));
    SetClientSize(980, 760);

    B_AtualizaCadForn = framework::AddToolbarButton(ToolBar1, QStringLiteral("B_AtualizaCadForn"), QStringLiteral("&Atualizar Fornecedor"),
                                                    QStringLiteral("Atualizar dados de conta corrente no cadastro do fornecedor"));
    B_Leitor = framework::AddToolbarButton(ToolBar1, QStringLiteral("B_Leitor"), QStringLiteral("&Leitor"), QStringLiteral("Leitor de código de barras"));

    // Aligned to the top, the panel takes its width from the window; of the numbers given here the
    // height of 64 is the one that matters.
    Panel1 = comum::controle<TPanel>(this, QStringLiteral("Panel1"), 0, 0, 900, 64);
    Panel1->SetAlign(alTop);
    rotulo(Panel1, QStringLiteral("Banco"), 8, 8, 60);
    DBEdit2 = campoModalidade(Panel1, QStringLiteral("DBEdit2"), "CODIGO_BANCO_MODALIDADE", 70, 8, 60);
    SpeedButton6 = comum::controle<TSpeedButton>(Panel1, QStringLiteral("SpeedButton6"), 132, 8, 24, 22);
    SpeedButton6->SetCaption(QStringLiteral("..."));
    SpeedButton6->SetHint(QStringLiteral("Pesquisa Banco"));
    DBText1 = comum::controle<TDBText>(Panel1, QStringLiteral("DBText1"), 162, 11, 330, 16);
    DBText1->SetDataField(QStringLiteral("BANCO_MODALIDADE"));
    SpeedButton7 = comum::controle<TSpeedButton>(Panel1, QStringLiteral("SpeedButton7"), 500, 8, 130, 22);
    SpeedButton7->SetCaption(QStringLiteral("Cadastrar Bancos"));
    rotulo(Panel1, QStringLiteral("Valor"), 8, 36, 60);
    DBEdit1 = campoModalidade(Panel1, QStringLiteral("DBEdit1"), "VALOR", 70, 36, 120);

    // The newer banks' lists, filtered by the bank of the modality.
    auto visao = [this](const char* nome, const char* sql) {
        // The window is the query's parent, so it is deleted with the window. The query is only
        // described here, not opened: the :codigo_banco parameter must have a value before the
        // rows are read, and the query must be reopened when the bank changes.
        auto* q = new TQuery(this);
        q->setObjectName(QString::fromLatin1(nome));
        q->SetDatabaseName(QStringLiteral("Data_Base"));
        q->SQL().Add(QString::fromUtf8(sql));
        return q;
    };
    Q_ModalidadePagFor = visao("Q_ModalidadePagFor",
                               "SELECT MODALIDADE_PAGAMENTO, DESCRICAO_MODALIDADE, CODIGO_BANCO, TIPO, EVIAR_OBSERVACAO FROM KORVEL_FIN.V_DESCRICAO_MODALIDADE_PAGTO WHERE CODIGO_BANCO = :codigo_banco ORDER BY DESCRICAO_MODALIDADE");
    Q_FinalidadeDocPagto = visao("Q_FinalidadeDocPagto",
                                 "SELECT FINALIDADE_DOC, DESCRICAO_FINALIDADE_DOC FROM KORVEL_FIN.V_FINALIDADE_DOC_PAGTO WHERE CODIGO_BANCO = :codigo_banco");
    Q_CompTipoServicoPagto = visao("Q_CompTipoServicoPagto",
                                   "SELECT COMP_TIPO_SERVICO, DESCRICAO_COMP_TIPO_SERVICO FROM KORVEL_FIN.V_COMP_TIPO_SERVICO_PAGTO WHERE CODIGO_BANCO = :codigo_banco");
    Q_FinalidadeTedPagto = visao("Q_FinalidadeTedPagto",
                                 "SELECT FINALIDADE_TED, DESCRICAO_FINALIDADE_TED FROM KORVEL_FIN.V_FINALIDADE_TED_PAGTO WHERE CODIGO_BANCO = :codigo_banco");
    DS_ModalidadePagFor = new TDataSource(this);
    DS_ModalidadePagFor->setObjectName(QStringLiteral("DS_ModalidadePagFor"));
    DS_ModalidadePagFor->SetDataSet(Q_ModalidadePagFor);
    Q_Grid = new TQuery(this);
    Q_Grid->setObjectName(QStringLiteral("Q_Grid"));
    Q_Grid->SetDatabaseName(QStringLiteral("Data_Base"));
    // Posted edits stay in the dataset's own cache instead of going straight to the database,
    // which lets the grid be edited over rows that come from a SELECT on dual.
    Q_Grid->SetCachedUpdates(true);
    Q_Grid->BeforeInsert = [this](TDataSet* d) { Q_GridBeforeInsert(d); };
    Q_Grid->BeforeScroll = [this](TDataSet* d) { Q_GridBeforeScroll(d); };
    Q_Grid->AfterScroll = [this](TDataSet* d) { Q_GridAfterScroll(d); };
    criaLeitor();
    criaPaginas();
    // Must follow the page set-up, because criaPix uses tbPIX, TabPix, tabSofisaPIX and
    // pnlBanrisulPix as parents for its controls.
    criaPix();
    // Every named control of the pages is found by its name, whichever concern made it.
    for (QWidget* w : findChildren<QWidget*>())
        if (!w->objectName().isEmpty() && !nomeados_.contains(w->objectName()))
            nomeados_.insert(w->objectName(), w);

    AlignControls();
    FirstTabField = DBEdit2;
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    // Attached after the pages exist, so page changes during construction do not run
    // PageControl1Change on a half-built window.
    PageControl1->OnChange = [this](QObject* s) { PageControl1Change(s); };
    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
    DBEdit2->OnKeyDown = [this](QObject* s, TKey& k, int sh) { DBEdit2KeyDown(s, k, sh); };
    SpeedButton6->OnClick = [this](QObject* s) { SpeedButton6Click(s); };
    SpeedButton7->OnClick = [this](QObject* s) { SpeedButton7Click(s); };
    B_AtualizaCadForn->OnClick = [this](QObject* s) { B_AtualizaCadFornClick(s); };
    // The three wiring steps come last because by now the controls exist and the name table is
    // filled.
    ligaPix();
    ligaPaginas();
    ligaConsultasBanco();
}

// This body runs before the members and the child widgets are destroyed, so the port's closing can
// still reach the page records and their controls. Left to the automatic destruction of children,
// the port could close after the page records were gone.
TF_Titulo_Pagar_Detalhe_Modalidade::~TF_Titulo_Pagar_Detalhe_Modalidade()
{
    // The reader's lights tell their pages when the port closes: it closes while the pages stand.
    if (ComPortLeitor)
        ComPortLeitor->Close();
    // The test keeps the pointer of another instance intact if one has taken this window's place.
    if (F_Titulo_Pagar_Detalhe_Modalidade == this)
        F_Titulo_Pagar_Detalhe_Modalidade = nullptr;
}

// Each bank gets its own controls, but they write the same columns of the modality row:
// TIPO_CHAVE, CHAVE_PIX and TIPO_CONTA on all four sheets, PIX_QRCODE and FINALIDADE_DOC on all
// but Banrisul's. A value entered on one bank's sheet therefore also appears on another's for the
// same row.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaPix()
{
    // Itaú.
    cxTipoChave = grupoModalidade(tbPIX, "cxTipoChave", "TIPO_CHAVE", QStringLiteral("Tipo de Chave"), kTiposChave, kValoresChave, 8, 8, 560, 44, 4);
    rotulo(tbPIX, QStringLiteral("Chave Pix"), 8, 60);
    memoChave = memoModalidade(tbPIX, "memoChave", "CHAVE_PIX", 130, 60, 420, 40);
    rotulo(tbPIX, QStringLiteral("Pix QR-CODE"), 8, 106);
    memoQRCode = memoModalidade(tbPIX, "memoQRCode", "PIX_QRCODE", 130, 106, 600, 60);
    rgTipoConta = grupoModalidade(tbPIX, "rgTipoConta", "TIPO_CONTA", QStringLiteral("Tipo de Conta"), kTiposConta, kValoresConta, 8, 172, 390, 44, 3);
    // These codes share the FINALIDADE_DOC column with the Bradesco and Sofisa lists but are a
    // different set. A stored "20" selects "20 - Fornecedores" here and matches nothing there;
    // only "10" is in both, as "10 - Dividendos" here and as a bare code there.
    const QStringList servicosItau = {"10 - Dividendos", "15 - Debêntures", "20 - Fornecedores", "22 - Tributos", "30 - Salários",
                                      "40 - Fundos De Investimentos", "50 - Sinistros De Seguros", "60 - Despesas Viajante Em Trânsito",
                                      "80 - Representantes Autorizados", "90 - Benefícios", "98 - Diversos"};
    cxDBRG_itau_pix = grupoModalidade(tbPIX, "cxDBRG_itau_pix", "FINALIDADE_DOC", QStringLiteral("Tipo de Serviço"), servicosItau, codigosDe(servicosItau),
                            404, 172, 464, 150, 2);
    // Bradesco CNAB 240.
    cxDBRG_tipo_chave_pix = grupoModalidade(TabPix, "cxDBRG_tipo_chave_pix", "TIPO_CHAVE", QStringLiteral("Tipo de Chave"), kTiposChave, kValoresChave, 8, 8, 560, 44, 4);
    rotulo(TabPix, QStringLiteral("Chave Pix"), 8, 60);
    DBM_chave_pix = memoModalidade(TabPix, "DBM_chave_pix", "CHAVE_PIX", 130, 60, 420, 40);
    rotulo(TabPix, QStringLiteral("Pix QR-CODE"), 8, 106);
    DBM_pix_qrcode = memoModalidade(TabPix, "DBM_pix_qrcode", "PIX_QRCODE", 130, 106, 600, 60);
    cxDBRG_tipo_conta = grupoModalidade(TabPix, "cxDBRG_tipo_conta", "TIPO_CONTA", QStringLiteral("Tipo de Conta"), kTiposConta, kValoresConta, 8, 172, 420, 44, 3);
    // Texts and codes come from the same list, so choosing "06 - Pagamento de Salários" stores
    // "06".
    cxDBRG_tipo_do_pagamento = grupoModalidade(TabPix, "cxDBRG_tipo_do_pagamento", "FINALIDADE_DOC", QStringLiteral("Tipo do Pagamento"), servicosBradesco(),
                                     codigosDe(servicosBradesco()), 8, 222, 860, 170, 3);
    // Sofisa.
    ckb_Sofisa_tipo_chave_pix = grupoModalidade(tabSofisaPIX, "ckb_Sofisa_tipo_chave_pix", "TIPO_CHAVE", QStringLiteral("Tipo de Chave"), kTiposChave, kValoresChave, 8, 8, 560, 44, 4);
    rotulo(tabSofisaPIX, QStringLiteral("Chave Pix"), 8, 60);
    edt_Sofisa_chave_pix = memoModalidade(tabSofisaPIX, "edt_Sofisa_chave_pix", "CHAVE_PIX", 130, 60, 420, 40);
    rotulo(tabSofisaPIX, QStringLiteral("Pix QR-CODE"), 8, 106);
    edt_sofisa_pix_qrcode = memoModalidade(tabSofisaPIX, "edt_sofisa_pix_qrcode", "PIX_QRCODE", 130, 106, 600, 60);
    cxDBRadioGroup34 = grupoModalidade(tabSofisaPIX, "cxDBRadioGroup34", "TIPO_CONTA", QStringLiteral("Tipo de Conta"), kTiposConta, kValoresConta, 8, 172, 420, 44, 3);
    ckb_sofisa_tipo_do_pagamento = grupoModalidade(tabSofisaPIX, "ckb_sofisa_tipo_do_pagamento", "FINALIDADE_DOC", QStringLiteral("Tipo do Pagamento"),
                                         servicosBradesco(), codigosDe(servicosBradesco()), 8, 222, 860, 170, 3);
    // Banrisul: the key or, with "Dados Bancários", the account of the credit sheet.
    ckb_Banrisul_tipo_chave_pix = grupoModalidade(pnlBanrisulPix, "ckb_Banrisul_tipo_chave_pix", "TIPO_CHAVE", QStringLiteral("Tipo PIX"),
                                        kTiposChave + QStringList{QStringLiteral("Dados Bancários")}, kValoresChave + QStringList{QStringLiteral("05")},
                                        4, 4, 760, 44, 5);
    rotulo(pnlBanrisulPix, QStringLiteral("Chave Pix"), 4, 56);
    edt_Banrisul_chave_pix = memoModalidade(pnlBanrisulPix, "edt_Banrisul_chave_pix", "CHAVE_PIX", 126, 56, 420, 40);
    // Banrisul has no QR-code memo and no service type, so its panel ends with the account type.
    ckb_Banrisul_tipo_conta_pix = grupoModalidade(pnlBanrisulPix, "ckb_Banrisul_tipo_conta_pix", "TIPO_CONTA", QStringLiteral("Tipo de Conta"), kTiposConta,
                                        kValoresConta, 4, 104, 420, 44, 3);
    // Each key memo starts with a limit of 40 characters, recorded beside its pointer for
    // LimiteChave to read. The QR-code memos get no entry. A key memo for another bank has to be
    // added to this list.
    for (TDBMemo* m : {memoChave, DBM_chave_pix, edt_Sofisa_chave_pix, edt_Banrisul_chave_pix})
        limites_.push_back({m, 40});
}

// Prepares three SELECT texts that read only from dual, so the lists they feed need no tables.
// Nothing is run here; the texts are kept in members for later use.
void TF_Titulo_Pagar_Detalhe_Modalidade::FormCreate(QObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
    // Social-security (GPS) payment codes of the Unibanco tax sheet. Only the codes whose
    // description and identification type are known here carry them; the others are listed by
    // code alone.
    static const int codigos[] = {1007, 1104, 1120, 1147, 1201, 1406, 1457, 1503, 1554, 1600, 1651, 1708, 2003, 2011, 2020, 2100, 2119, 2208, 2216,
                                  2305, 2321, 2402, 2429, 2437, 2445, 2500, 2607, 2615, 2631, 2640, 2658, 2682, 2704, 2712, 2801, 2810, 2909, 2917,
                                  3000, 3107, 3204, 4006, 4103, 4200, 4308, 4316, 5037, 5045, 5053, 5061, 5088, 5096, 5100, 5118, 5126, 5134, 6009,
                                  6106, 6203, 6300, 6408, 6432, 6440, 6459, 6467, 8001, 8109, 8133, 8141, 8150, 8168, 8176, 8206, 8257, 9008, 9016};
    struct Conhecido { int codigo; const char* descricao; const char* tipo; };
    static const Conhecido conhecidos[] = {{1007, "Contribuinte Individual - Recolhimento Mensal - NIT/PIS/PASEP", "7"},
                                           {2100, "Empresas em Geral CNPJ", "3"},
                                           {2208, "Empresas em Geral CEI", "6"}};
    QStringList linhas;
    for (int codigo : codigos) {
        // NULL is written without quotes, so a code with no known description yields a real SQL
        // null and not the word. The quotes are added below, only when a description is found.
        QString descricao = QStringLiteral("NULL");
        QString tipo = QStringLiteral("NULL");
        for (const Conhecido& c : conhecidos)
            if (c.codigo == codigo) {
                // Apostrophes are doubled so that one inside a description does not end the SQL
                // literal early.
                descricao = QLatin1Char('\'') + QString::fromUtf8(c.descricao).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
                tipo = QLatin1Char('\'') + QString::fromLatin1(c.tipo) + QLatin1Char('\'');
            }
        // The program mark goes into the first SELECT only. Code 1104 becomes SELECT 1104
        // "Código", NULL "Descrição", NULL "Tipo documento" FROM dual. The description and type
        // are filled in by one two-argument call, so a percent sign followed by a digit in the
        // description would not be taken for a placeholder.
        linhas << QStringLiteral("SELECT %1%2 \"Código\", %3 \"Descrição\", %4 \"Tipo documento\" FROM dual")
                      .arg(linhas.isEmpty() ? QStringLiteral("/*PRG #6018 */ ") : QString())
                      .arg(codigo)
                      .arg(descricao, tipo);
    }
    // In a UNION the column names come from the first SELECT, so the sort refers to its alias.
    // Oracle puts nulls last in ascending order: 2100 (type 3), 2208 (type 6) and 1007 (type 7)
    // lead the list, followed by the codes without a type in no set order.
    SQL_TipoDocUnb = linhas.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY \"Tipo documento\"");

    // Branch codes are text, unlike the numeric payment codes above, so "001" keeps its zeros. A
    // name added here must have any apostrophe doubled, as it is put between quotes unchanged.
    const char* filiais[][2] = {{"001", "SÃO PAULO"}, {"003", "RIO DE JANEIRO"}, {"004", "CAMPINAS"}, {"006", "RECIFE"}, {"007", "SALVADOR"},
                                {"008", "BRASILIA"}, {"009", "BELO HORIZONTE"}, {"010", "CURITUBA"}, {"011", "PORTO ALEGRE"},
                                {"016", "RIBEIRÃO PRETO"}, {"021", "CAMPO GRANDE"}};
    QStringList f;
    for (const auto& fl : filiais)
        f << QStringLiteral("SELECT %1'%2' \"Código\", '%3' \"Filial\" FROM dual")
                 .arg(f.isEmpty() ? QStringLiteral("/*PRG #6018 */ ") : QString(), QString::fromLatin1(fl[0]), QString::fromUtf8(fl[1]));
    SQL_FilialCitiBank = f.join(QStringLiteral(" UNION ALL "));
    // The markers stand inside quotes, so the database sees them as text and not as comments. Run
    // as it is, the statement returns one row holding the marker texts themselves; a value put in
    // a marker's place must remain a valid quoted literal.
    SQL_Boleto = QStringLiteral(" SELECT /*PRG #6018 */ '/*DESCRICAO_CAMPO*/' DESCRICAO_CAMPO, '/*VALOR_CAMPO*/' VALOR_CAMPO, '/*NOME_CAMPO*/' NOME_CAMPO FROM DUAL ");
}

} // namespace korvel::payables
