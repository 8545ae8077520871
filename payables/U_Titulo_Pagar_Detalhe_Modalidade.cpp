// The payment-modality window: its bank panel, the thirteen bank pages with their account,
// bar-code and PIX sheets, the lookup views of the newer banks, and the statements it keeps.
#include "payables/U_Titulo_Pagar_Detalhe_Modalidade.h"

#include "framework/forms/toolbar_strip.h"
#include "payables/U_Titulo_Pagar_Detalhe.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"

#include <QHash>

namespace korvel::payables {

using namespace korvel::ui;
using comum::rotulo;

TF_Titulo_Pagar_Detalhe_Modalidade* F_Titulo_Pagar_Detalhe_Modalidade = nullptr;

namespace {

TDBEdit* campoModalidade(QWidget* pai, const QString& nome, const char* coluna, int x, int y, int w)
{
    auto* e = comum::controle<TDBEdit>(pai, nome, x, y, w, 22);
    e->SetDataField(QString::fromLatin1(coluna));
    return e;
}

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
    m->SetWantReturns(false);
    return m;
}

TTabSheet* folhaModalidade(TPageControl* pai, const QString& nome, const QString& legenda)
{
    auto* t = new TTabSheet(pai);
    t->setObjectName(nome);
    t->SetCaption(legenda);
    return t;
}

const QStringList kTiposChave = {QStringLiteral("Telefone"), QStringLiteral("E-mail"), QStringLiteral("CPF/CNPJ"), QStringLiteral("Chave Aleatória")};
const QStringList kValoresChave = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03"), QStringLiteral("04")};
const QStringList kTiposConta = {QStringLiteral("Conta Corrente"), QStringLiteral("Conta Pagamento"), QStringLiteral("Conta Poupança")};
const QStringList kValoresConta = {QStringLiteral("01"), QStringLiteral("02"), QStringLiteral("03")};

// Types of service of the Bradesco CNAB 240 and Sofisa PIX sheets.
const QStringList& servicosBradesco()
{
    static const QStringList l = {
        "01 - Crédito em Conta", "02 - Pagamento de Aluguel/Condomínio", "03 - Pagamento de Duplicata/Títulos", "04 - Pagamento de Dividendos",
        "05 - Pagamento de Mensalidade Escolar", "06 - Pagamento de Salários", "07 - Pagamento a Fornecedores",
        "08 - Operações de Câmbios/Fundos/Bolsa de Valores", "09 - Repasse de Arrecadação/Pagamento de Tributos",
        "10 - Transferência Internacional em Real", "11 - DOC para Poupança", "12 - DOC para Depósito Judicial", "13 - Outros",
        "16 - Pagamento de bolsa auxílio", "17 - Remuneração à cooperado", "18 - Pagamento de honorários",
        "19 - Pagamento de prebenda (Remuneração a padres e sacerdotes)"};
    return l;
}

QStringList codigosDe(const QStringList& itens)
{
    QStringList c;
    for (const QString& i : itens)
        c << i.section(QLatin1Char(' '), 0, 0);
    return c;
}

} // namespace

QString DescricaoModalidadePagamento(const QString& Codigo)
{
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

TF_Titulo_Pagar_Detalhe_Modalidade::TF_Titulo_Pagar_Detalhe_Modalidade(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe_Modalidade"));
    SetCaption(QStringLiteral("Modalidade de Pagamento"));
    SetClientSize(900, 600);

    B_AtualizaCadForn = framework::AddToolbarButton(ToolBar1, QStringLiteral("B_AtualizaCadForn"), QStringLiteral("&Atualizar Fornecedor"),
                                                    QStringLiteral("Atualizar dados de conta corrente no cadastro do fornecedor"));
    B_Leitor = framework::AddToolbarButton(ToolBar1, QStringLiteral("B_Leitor"), QStringLiteral("&Leitor"), QStringLiteral("Leitor de código de barras"));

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

    criaPaginas();
    criaPix();

    // The newer banks' lists, filtered by the bank of the modality.
    auto visao = [this](const char* nome, const char* sql) {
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
    for (TDBLookupComboBox* c : {cbModalidadeBanrisul, cbModalidadeSafra, cbModalidadeSofisa, cbModalidadeSicoob}) {
        c->SetListSource(DS_ModalidadePagFor);
        c->SetKeyField(QStringLiteral("MODALIDADE_PAGAMENTO"));
        c->SetListField(QStringLiteral("DESCRICAO_MODALIDADE"));
    }
    Q_Grid = new TQuery(this);
    Q_Grid->setObjectName(QStringLiteral("Q_Grid"));
    Q_Grid->SetDatabaseName(QStringLiteral("Data_Base"));
    Q_Grid->SetCachedUpdates(true);
    Q_Grid->BeforeInsert = [this](TDataSet* d) { Q_GridBeforeInsert(d); };
    Q_Grid->BeforeScroll = [this](TDataSet* d) { Q_GridBeforeScroll(d); };
    Q_Grid->AfterScroll = [this](TDataSet* d) { Q_GridAfterScroll(d); };
    criaCodigoBarras();
    criaContasTributos();

    AlignControls();
    FirstTabField = DBEdit2;
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
    PageControl1->OnChange = [this](QObject* s) { PageControl1Change(s); };
    DBEdit2->OnExit = [this](QObject* s) { DBEdit2Exit(s); };
    DBEdit2->OnKeyDown = [this](QObject* s, int& k, int sh) { DBEdit2KeyDown(s, k, sh); };
    SpeedButton6->OnClick = [this](QObject* s) { SpeedButton6Click(s); };
    SpeedButton7->OnClick = [this](QObject* s) { SpeedButton7Click(s); };
    B_AtualizaCadForn->OnClick = [this](QObject* s) { B_AtualizaCadFornClick(s); };
    dbFormaLancamento->OnChange = [this](QObject*) { DefineModalidadeBancoBrasil(); };
    for (TDBEdit* e : codigosModalidade_)
        e->OnExit = [this](QObject* s) { modalidadeDigitada(s); };
    ligaConsultasBanco();
    ligaPix();
}

TF_Titulo_Pagar_Detalhe_Modalidade::~TF_Titulo_Pagar_Detalhe_Modalidade()
{
    if (F_Titulo_Pagar_Detalhe_Modalidade == this)
        F_Titulo_Pagar_Detalhe_Modalidade = nullptr;
}

// Each page: how the bank's payment form is chosen, then the account, bar-code and (for the PIX
// banks) PIX sheets; the per-payment-form choice of sheets belongs to the page configuration.
void TF_Titulo_Pagar_Detalhe_Modalidade::criaPaginas()
{
    PageControl1 = comum::controle<TPageControl>(this, QStringLiteral("PageControl1"), 0, 64, 900, 500);
    PageControl1->SetAlign(alClient);
    struct Pagina { TTabSheet** tab; const char* nome; const char* legenda; };
    const Pagina paginas[] = {
        {&TabBrasil, "TabBrasil", "Banco do Brasil"}, {&TabSantander, "TabSantander", "Santander"}, {&tabBanrisul, "tabBanrisul", "Banrisul"},
        {&TabBradesco, "TabBradesco", "Bradesco"}, {&TabBradescoCNAB240, "TabBradescoCNAB240", "Bradesco"}, {&TabItau, "TabItau", "Itaú"},
        {&TabReal, "TabReal", "Banco Real"}, {&TabHSBC, "TabHSBC", "HSBC"}, {&TabUnibanco, "TabUnibanco", "Unibanco"},
        {&tabSafra, "tabSafra", "Safra"}, {&tabSofisa, "tabSofisa", "Sofisa"}, {&TabCitibank, "TabCitibank", "CitiBank"},
        {&TbSSicoob, "TbSSicoob", "SICOOB"}};
    for (const Pagina& p : paginas) {
        const QString nome = QString::fromLatin1(p.nome);
        TTabSheet* tab = folhaModalidade(PageControl1, nome, QString::fromUtf8(p.legenda));
        *p.tab = tab;
        rotulo(tab, QStringLiteral("Forma de Lançamento"), 8, 8);
        if (tab == TabBrasil) {
            dbFormaLancamento = comum::controle<TDBComboBox>(tab, QStringLiteral("dbFormaLancamento"), 130, 8, 380, 22);
            dbFormaLancamento->SetDataField(QStringLiteral("DESCRICAO_MODALIDADE"));
            dbFormaLancamento->SetItems({"Crédito em Conta Corrente", "Crédito Administrativo", "DOC/TED - Documento de Crédito", "Cartão Salário",
                                         "Crédito em Conta Poupança", "OP à disposição", "Liquidação de Títulos do próprio Banco",
                                         "Pagamento de Títulos de outros Bancos", "Pagamento de Contas e Tributos com Código de Barras",
                                         "Tributo - DARF Normal", "Tributo - GPS (Guia da Previdência Social)", "Tributo - DARF Simples",
                                         "Tributo - DARJ", "Tributo - GARE-SP ICMS", "Tributo - GARE-SP DR", "Tributo - GARE-SP ITCMD"});
        } else if (tab == tabBanrisul || tab == tabSafra || tab == tabSofisa || tab == TbSSicoob) {
            auto* c = comum::controle<TDBLookupComboBox>(tab, QStringLiteral("cbModalidade") + nome.mid(3), 130, 8, 380, 22);
            c->SetDataField(QStringLiteral("MODALIDADE_PAGAMENTO"));
            (tab == tabBanrisul ? cbModalidadeBanrisul : tab == tabSafra ? cbModalidadeSafra : tab == tabSofisa ? cbModalidadeSofisa : cbModalidadeSicoob) = c;
        } else {
            codigosModalidade_.push_back(campoModalidade(tab, nome + QStringLiteral("_MODALIDADE_PAGAMENTO"), "MODALIDADE_PAGAMENTO", 130, 8, 40));
            auto* d = comum::controle<TDBText>(tab, nome + QStringLiteral("_DESCRICAO_MODALIDADE"), 176, 11, 400, 16);
            d->SetDataField(QStringLiteral("DESCRICAO_MODALIDADE"));
        }

        auto* folhas = comum::controle<TPageControl>(tab, nome + QStringLiteral("_Folhas"), 4, 38, 880, 420);
        TTabSheet* credito = folhaModalidade(folhas, nome + QStringLiteral("_Credito"), QStringLiteral("Crédito em Conta Corrente"));
        QWidget* c = credito;
        rotulo(c, QStringLiteral("Favorecido"), 8, 8);
        campoModalidade(c, nome + QStringLiteral("_RAZAO_SOCIAL_FAVORECIDO"), "RAZAO_SOCIAL_FAVORECIDO", 130, 8, 380);
        grupoModalidade(c, (nome + QStringLiteral("_TIPO_PESSOA_FAVORECIDO")).toLatin1().constData(), "TIPO_PESSOA_FAVORECIDO", QStringLiteral("Tipo Pessoa"),
              {QStringLiteral("Física"), QStringLiteral("Jurídica")}, {QStringLiteral("F"), QStringLiteral("J")}, 520, 2, 200, 40, 2);
        rotulo(c, QStringLiteral("CPF/CNPJ"), 8, 34);
        campoModalidade(c, nome + QStringLiteral("_CNPJ_CPF_FAVORECIDO"), "CNPJ_CPF_FAVORECIDO", 130, 34, 160);
        rotulo(c, QStringLiteral("Banco"), 8, 60);
        QList<TControl*> conta;
        conta << campoModalidade(c, nome + QStringLiteral("_CODIGO_BANCO_FORNECEDOR"), "CODIGO_BANCO_FORNECEDOR", 130, 60, 60);
        auto* pesquisa = comum::controle<TSpeedButton>(c, nome + QStringLiteral("_PesquisaBancoFavorecido"), 192, 60, 24, 22);
        pesquisa->SetCaption(QStringLiteral("..."));
        conta << pesquisa;
        auto* nomeBanco = comum::controle<TDBText>(c, nome + QStringLiteral("_BANCO_CREDITO"), 222, 63, 300, 16);
        nomeBanco->SetDataField(QStringLiteral("BANCO_CREDITO"));
        rotulo(c, QStringLiteral("Agência / Dígito"), 8, 86);
        conta << campoModalidade(c, nome + QStringLiteral("_CODIGO_AGENCIA_FORNECEDOR"), "CODIGO_AGENCIA_FORNECEDOR", 130, 86, 80);
        conta << campoModalidade(c, nome + QStringLiteral("_DIGITO_AGENCIA_FORNECEDOR"), "DIGITO_AGENCIA_FORNECEDOR", 214, 86, 30);
        rotulo(c, QStringLiteral("Conta / Dígito"), 8, 112);
        conta << campoModalidade(c, nome + QStringLiteral("_CONTA_CORRENTE_FORNECEDOR"), "CONTA_CORRENTE_FORNECEDOR", 130, 112, 120);
        conta << campoModalidade(c, nome + QStringLiteral("_DIGITO_CONTA_FORNECEDOR"), "DIGITO_CONTA_FORNECEDOR", 254, 112, 30);
        rotulo(c, QStringLiteral("Finalidade"), 8, 138);
        campoModalidade(c, nome + QStringLiteral("_FINALIDADE_DOC"), "FINALIDADE_DOC", 130, 138, 60);
        if (tab == tabBanrisul) {
            contaBanrisul_ = conta;
            rgpBanrisulCamaraCompensacao = grupoModalidade(c, "rgpBanrisulCamaraCompensacao", "CODIGO_COMPENSACAO", QStringLiteral("Câmara de Compensação"),
                                                 {QStringLiteral("DOC"), QStringLiteral("TED"), QStringLiteral("PIX")},
                                                 {QStringLiteral("700"), QStringLiteral("018"), QStringLiteral("009")}, 520, 50, 200, 44, 3);
            pnlBanrisulPix = comum::controle<TPanel>(c, QStringLiteral("pnlBanrisulPix"), 8, 170, 860, 200);
        }
        if (tab == TabItau) {
            pnlPagadorItau = comum::controle<TPanel>(c, QStringLiteral("pnlPagadorItau"), 8, 170, 860, 60);
            pnlPagadorItau->SetVisible(false);
        }

        TTabSheet* boleto = folhaModalidade(folhas, nome + QStringLiteral("_Boleto"), QStringLiteral("Código de Barras"));
        QWidget* b = boleto;
        rotulo(b, QStringLiteral("Código de Barras"), 8, 8);
        campoModalidade(b, nome + QStringLiteral("_CODIGO_BARRA_BOLETO"), "CODIGO_BARRA_BOLETO", 130, 8, 380);
        rotulo(b, QStringLiteral("Linha Digitável"), 8, 34);
        campoModalidade(b, nome + QStringLiteral("_LINHA_DIGITAVEL_BOLETO"), "LINHA_DIGITAVEL_BOLETO", 130, 34, 400);
        rotulo(b, QStringLiteral("Vencimento"), 8, 60);
        auto* vencimento = comum::controle<TDBDateEdit>(b, nome + QStringLiteral("_DATA_VENCIMENTO_BOLETO"), 130, 60, 100, 22);
        vencimento->SetDataField(QStringLiteral("DATA_VENCIMENTO_BOLETO"));
        rotulo(b, QStringLiteral("Pagamento"), 250, 60, 80);
        auto* pagamento = comum::controle<TDBDateEdit>(b, nome + QStringLiteral("_DATA_PAGAMENTO_BOLETO"), 330, 60, 100, 22);
        pagamento->SetDataField(QStringLiteral("DATA_PAGAMENTO_BOLETO"));
        rotulo(b, QStringLiteral("Valor Documento"), 8, 86);
        campoModalidade(b, nome + QStringLiteral("_VALOR_DOCUMENTO"), "VALOR_DOCUMENTO", 130, 86, 120);

        if (tab == TabItau)
            tbPIX = folhaModalidade(folhas, QStringLiteral("tbPIX"), QStringLiteral("Pix"));
        else if (tab == TabBradescoCNAB240)
            TabPix = folhaModalidade(folhas, QStringLiteral("TabPix"), QStringLiteral("Pix"));
        else if (tab == tabSofisa)
            tabSofisaPIX = folhaModalidade(folhas, QStringLiteral("tabSofisaPIX"), QStringLiteral("PIX"));
        folhas->SetActivePage(credito);
    }
}

void TF_Titulo_Pagar_Detalhe_Modalidade::criaPix()
{
    // Itaú.
    cxTipoChave = grupoModalidade(tbPIX, "cxTipoChave", "TIPO_CHAVE", QStringLiteral("Tipo de Chave"), kTiposChave, kValoresChave, 8, 8, 560, 44, 4);
    rotulo(tbPIX, QStringLiteral("Chave Pix"), 8, 60);
    memoChave = memoModalidade(tbPIX, "memoChave", "CHAVE_PIX", 130, 60, 420, 40);
    rotulo(tbPIX, QStringLiteral("Pix QR-CODE"), 8, 106);
    memoQRCode = memoModalidade(tbPIX, "memoQRCode", "PIX_QRCODE", 130, 106, 600, 60);
    rgTipoConta = grupoModalidade(tbPIX, "rgTipoConta", "TIPO_CONTA", QStringLiteral("Tipo de Conta"), kTiposConta, kValoresConta, 8, 172, 390, 44, 3);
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
    ckb_Banrisul_tipo_conta_pix = grupoModalidade(pnlBanrisulPix, "ckb_Banrisul_tipo_conta_pix", "TIPO_CONTA", QStringLiteral("Tipo de Conta"), kTiposConta,
                                        kValoresConta, 4, 104, 420, 44, 3);
    for (TDBMemo* m : {memoChave, DBM_chave_pix, edt_Sofisa_chave_pix, edt_Banrisul_chave_pix})
        limites_.push_back({m, 40});
}

void TF_Titulo_Pagar_Detalhe_Modalidade::FormCreate(QObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
    // Social-security payment codes of the Unibanco tax sheet, by document type.
    struct Gps { int codigo; const char* descricao; char tipo; };
    static const Gps gps[] = {
        {1007, "Contribuinte Individual - Recolhimento Mensal - NIT/PIS/PASEP", '7'},
        {1104, "Contribuinte Individual - Recolhimento Trimestral - NIT/PIS/PASEP", '7'},
        {1120, "Contribuinte Individual - Recolhimento Mensal - Com dedução de 45% (Lei 9.876/99) - NIT/PIS/PASEP", '7'},
        {1147, "Contribuinte Individual - Recolhimento Trimestral - Com dedução de 45% (Lei 9.876/99) - NIT/PIS/PASEP", '7'},
        {1201, "Contribuinte Individual - Recolhimento Mensal - Complementação - NIT/PIS/PASEP", '7'},
        {1406, "Segurado Facultativo - Recolhimento Mensal - NIT/PIS/PASEP", '7'},
        {1457, "Segurado Facultativo - Recolhimento Trimestral - NIT/PIS/PASEP", '7'},
        {1503, "Segurado Especial - Recolhimento Mensal - NIT/PIS/PASEP", '7'},
        {1554, "Segurado Especial - Recolhimento Trimestral - NIT/PIS/PASEP", '7'},
        {1600, "Empregado Doméstico - Recolhimento Mensal - NIT/PIS/PASEP", '7'},
        {1651, "Empregado Doméstico - Recolhimento Trimestral - NIT/PIS/PASEP", '7'},
        {1708, "Recolhimento após a competência - NIT/PIS/PASEP", '7'},
        {2003, "Empresas Optantes pelo SIMPLES - CNPJ", '3'},
        {2011, "Empresas Optantes pelo SIMPLES - CEI", '6'},
        {2020, "Empresas Optantes pelo SIMPLES - Órgão do Poder Público - CNPJ", '3'},
        {2100, "Empresas em Geral CNPJ", '3'},
        {2119, "Empresas em Geral - Recolhimento exclusivo para Outras Entidades - CNPJ", '3'},
        {2208, "Empresas em Geral CEI", '6'},
        {2216, "Empresas em Geral - Recolhimento exclusivo para Outras Entidades - CEI", '6'},
        {2305, "Entidades Filantrópicas com Isenção Total ou Parcial - CNPJ", '3'},
        {2321, "Entidades Filantrópicas com Isenção Total ou Parcial - CEI", '6'},
        {2402, "Órgão do Poder Público - CNPJ", '3'},
        {2429, "Órgão do Poder Público - CEI", '6'},
        {2437, "Órgão do Poder Público - Recolhimento sobre aquisição de produto rural do Produtor Rural Pessoa Física - CNPJ", '3'},
        {2445, "Órgão do Poder Público - Recolhimento sobre contratação de transportador rodoviário autônomo - CNPJ", '3'},
        {2500, "Recolhimento sobre Receita Bruta de Espetáculos Desportivos e Contratos de Patrocínio - CNPJ", '3'},
        {2607, "Recolhimento sobre aquisição de produto rural do Produtor Rural Pessoa Física - CNPJ", '3'},
        {2615, "Recolhimento sobre aquisição de produto rural do Produtor Rural Pessoa Física - CEI", '6'},
        {2631, "Contribuição retida sobre a NF/Fatura da Empresa Prestadora de Serviço - CNPJ", '3'},
        {2640, "Contribuição retida sobre a NF/Fatura da Prestadora de Serviço - CNPJ (uso exclusivo do Órgão do Poder Público)", '3'},
        {2658, "Contribuição retida sobre a NF/Fatura da Empresa Prestadora de Serviço - CEI", '6'},
        {2682, "Contribuição retida sobre a NF/Fatura da Prestadora de Serviço - CEI (uso exclusivo do Órgão do Poder Público)", '6'},
        {2704, "Recolhimento sobre comercialização de produto rural - CNPJ (Produtor Rural Pessoa Jurídica)", '3'},
        {2712, "Recolhimento sobre comercialização de produto rural - CNPJ (Agroindústria)", '3'},
        {2801, "Reclamatória Trabalhista - CEI", '6'},
        {2810, "Reclamatória Trabalhista - CEI - Recolhimento exclusivo para Outras Entidades", '6'},
        {2909, "Reclamatória Trabalhista - CNPJ", '3'},
        {2917, "Reclamatória Trabalhista - CNPJ - Recolhimento exclusivo para Outras Entidades", '3'},
        {3000, "Recolhimento de Pessoa Física no Programa de Parcelamento - NIT/PIS/PASEP", '7'},
        {3107, "Recolhimento de Pessoa Física no Programa de Parcelamento - CEI", '6'},
        {3204, "Recolhimento de Pessoa Física no Programa de Parcelamento - CNPJ", '3'},
        {4006, "Pagamento de Débito - DEBCAD (preenchimento obrigatório do campo Competência)", '1'},
        {4103, "Pagamento de Débito - DEBCAD - Recolhimento exclusivo para Outras Entidades", '1'},
        {4200, "Pagamento de Débito Administrativo - NB", '8'},
        {4308, "Pagamento de Débito Administrativo - Referência", '2'},
        {4316, "Pagamento de Débito Administrativo - Número do Título de Cobrança", '9'},
        {5037, "Parcelamento de Débito - DEBCAD", '1'},
        {5045, "Parcelamento de Débito - CNPJ", '3'},
        {5053, "Parcelamento de Débito - CEI", '6'},
        {5061, "Parcelamento de Débito - Recolhimento exclusivo para Outras Entidades - DEBCAD", '1'},
        {5088, "Parcelamento de Débito - NIT/PIS/PASEP", '7'},
        {5096, "Parcelamento de Débito - Referência", '2'},
        {5100, "Parcelamento de Débito - Número do Título de Cobrança", '9'},
        {5118, "Parcelamento de Débito - CNPJ - Recolhimento exclusivo para Outras Entidades", '3'},
        {5126, "Parcelamento de Débito - CEI - Recolhimento exclusivo para Outras Entidades", '6'},
        {5134, "Parcelamento de Débito - NIT/PIS/PASEP - Recolhimento exclusivo para Outras Entidades", '7'},
        {6009, "Contribuinte Individual - Recolhimento Mensal - NIT/PIS/PASEP (Filiado a partir de 29/11/1999)", '7'},
        {6106, "Contribuinte Individual - Recolhimento Trimestral - NIT/PIS/PASEP (Filiado a partir de 29/11/1999)", '7'},
        {6203, "Contribuinte Individual - Recolhimento Mensal - Com dedução de 45% - NIT/PIS/PASEP (Filiado a partir de 29/11/1999)", '7'},
        {6300, "Contribuinte Individual - Recolhimento Trimestral - Com dedução de 45% - NIT/PIS/PASEP (Filiado a partir de 29/11/1999)", '7'},
        {6408, "Segurado Facultativo - Recolhimento Mensal - NIT/PIS/PASEP (Filiado a partir de 29/11/1999)", '7'},
        {6432, "Segurado Facultativo - Recolhimento Mensal - Plano Simplificado - NIT/PIS/PASEP", '7'},
        {6440, "Segurado Facultativo - Recolhimento Trimestral - Plano Simplificado - NIT/PIS/PASEP", '7'},
        {6459, "Contribuinte Individual - Recolhimento Mensal - Plano Simplificado - NIT/PIS/PASEP", '7'},
        {6467, "Contribuinte Individual - Recolhimento Trimestral - Plano Simplificado - NIT/PIS/PASEP", '7'},
        {8001, "Financiamento Imobiliário - CNPJ", '3'},
        {8109, "Financiamento Imobiliário - CEI", '6'},
        {8133, "Financiamento Imobiliário - Referência", '2'},
        {8141, "Financiamento Imobiliário - DEBCAD", '1'},
        {8150, "Financiamento Imobiliário - NIT/PIS/PASEP", '7'},
        {8168, "Financiamento Imobiliário - Número do Título de Cobrança", '9'},
        {8176, "Financiamento Imobiliário - NB", '8'},
        {8206, "Dívida Ativa - Cobrança Amigável - DEBCAD", '1'},
        {8257, "Dívida Ativa - Parcelamento - DEBCAD", '1'},
        {9008, "Dívida Ativa - Ação Judicial - DEBCAD", '1'},
        {9016, "Dívida Ativa - Ação Judicial - Parcelamento - DEBCAD", '1'}};
    QStringList linhas;
    for (const Gps& g : gps) {
        QString descricao = QString::fromUtf8(g.descricao);
        descricao.replace(QLatin1Char('\''), QStringLiteral("''"));
        linhas << QStringLiteral("SELECT %1%2 \"Código\", '%3' \"Descrição\", '%4' \"Tipo documento\" FROM dual")
                      .arg(linhas.isEmpty() ? QStringLiteral("/*PRG #6018 */ ") : QString())
                      .arg(g.codigo)
                      .arg(descricao)
                      .arg(QLatin1Char(g.tipo));
    }
    SQL_TipoDocUnb = linhas.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY \"Tipo documento\"");

    const char* filiais[][2] = {{"001", "SÃO PAULO"}, {"003", "RIO DE JANEIRO"}, {"004", "CAMPINAS"}, {"006", "RECIFE"}, {"007", "SALVADOR"},
                                {"008", "BRASILIA"}, {"009", "BELO HORIZONTE"}, {"010", "CURITUBA"}, {"011", "PORTO ALEGRE"},
                                {"016", "RIBEIRÃO PRETO"}, {"021", "CAMPO GRANDE"}};
    QStringList f;
    for (const auto& fl : filiais)
        f << QStringLiteral("SELECT %1'%2' \"Código\", '%3' \"Filial\" FROM dual")
                 .arg(f.isEmpty() ? QStringLiteral("/*PRG #6018 */ ") : QString(), QString::fromLatin1(fl[0]), QString::fromUtf8(fl[1]));
    SQL_FilialCitiBank = f.join(QStringLiteral(" UNION ALL "));
    SQL_Boleto = QStringLiteral(" SELECT /*PRG #6018 */ '/*DESCRICAO_CAMPO*/' DESCRICAO_CAMPO, '/*VALOR_CAMPO*/' VALOR_CAMPO, '/*NOME_CAMPO*/' NOME_CAMPO FROM DUAL ");
}

} // namespace korvel::payables
