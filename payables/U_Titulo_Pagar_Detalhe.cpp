// The payable detail form: its controls bound to the browse form's title dataset, its pages and
// the satellite datasets it reads, and its creation and release.
#include "payables/U_Titulo_Pagar_Detalhe.h"

#include "framework/core/U_Rotinas_BD.h"
#include "payables/U_Titulo_Pagar.h"
#include "payables/titulo_pagar_comum.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/dbcontrols.h"

namespace korvel::payables {

using namespace korvel::ui;

// Starts null and is cleared again by the destructor when the form it points to goes away, so code
// that reads it must be ready for nullptr.
TF_Titulo_Pagar_Detalhe* F_Titulo_Pagar_Detalhe = nullptr;

namespace {

// Builds the query closed, with one SQL line per entry of linhas and dono as its owner. Parameters
// stay unset: whoever opens the query binds them by name first, as ReabreTotal does.
TQuery* consultaDetalhe(QObject* dono, const char* nome, const QStringList& linhas)
{
    auto* q = new TQuery(dono);
    q->setObjectName(QString::fromLatin1(nome));
    q->SetDatabaseName(QStringLiteral("Data_Base"));
    for (const QString& l : linhas)
        q->SQL().Add(l);
    return q;
}

// Returns the concrete type, so the result can go straight into a typed form member. C needs a
// constructor taking the parent widget; x and y count from that parent's corner, not the form's.
template <class C>
C* controle(QWidget* pai, const char* nome, int x, int y, int w, int h)
{
    auto* c = new C(pai);
    c->setObjectName(QString::fromLatin1(nome));
    c->SetBounds(x, y, w, h);
    return c;
}

// Sets only the field name, not a data source. The height is fixed at 22, which the label offset
// in rotuloDetalhe relies on.
TDBEdit* campoDetalhe(QWidget* pai, const char* nome, const char* campo, int x, int y, int w)
{
    auto* e = controle<TDBEdit>(pai, nome, x, y, w, 22);
    e->SetDataField(QString::fromLatin1(campo));
    return e;
}

// The width is fixed at 90: the header's dates at x 580 end at 670, just clear of the column that
// starts at 680.
TDBDateEdit* dataDetalhe(QWidget* pai, const char* nome, const char* campo, int x, int y)
{
    auto* e = controle<TDBDateEdit>(pai, nome, x, y, 90, 22);
    e->SetDataField(QString::fromLatin1(campo));
    return e;
}

// The default width of 24 suits the "..." buttons beside an edit. An edit at 290 with width 60
// ends at 350, its button goes at 352 and ends at 376. No click handler is attached here.
TSpeedButton* botaoDetalhe(QWidget* pai, const char* nome, const QString& legenda, int x, int y, int w = 24)
{
    auto* b = controle<TSpeedButton>(pai, nome, x, y, w, 22);
    b->SetCaption(legenda);
    return b;
}

// The 3 added to y centres a label 16 high on an edit 22 high: (22 - 16) / 2 = 3. The default
// width of 110 takes a label at 180 right up to its edit at 290. Nothing is returned, so a label
// whose text or visibility must change later is built with controle and kept in a member instead,
// as Label6 is.
void rotuloDetalhe(QWidget* pai, const QString& texto, int x, int y, int w = 110)
{
    auto* l = new TLabel(pai);
    l->SetCaption(texto);
    l->SetBounds(x, y + 3, w, 16);
}

} // namespace

// Builds the controls and datasets first and attaches the events last. Work that needs the
// configuration or the finished controls is left to FormCreate, which runs through OnCreate.
TF_Titulo_Pagar_Detalhe::TF_Titulo_Pagar_Detalhe(QWidget* owner) : TF_DetailGrid2(owner)
{
    setObjectName(QStringLiteral("F_Titulo_Pagar_Detalhe"));
    SetCaption(QStringLiteral("Título Pagar Detalhe"));
    // Wide enough for the whole strip of pages in the screens' font, "Favorecido" included.
    SetClientSize(980, 600);

    // ToolBar1 is used before anything in this constructor creates it, so it has to come from the
    // base constructor.
    b_parcela = botaoDetalhe(ToolBar1, "b_parcela", QStringLiteral("G&erar Parcelas"), 160, 0, 100);
    ToolButton1 = new TToolButton(ToolBar1);
    ToolButton1->setObjectName(QStringLiteral("ToolButton1"));

    // The order matters: montaPaginas creates the tab sheets that montaPaginaDocumento and
    // montaBotoesPaginas use as parents, so neither can move above it.
    montaCabecalho();
    montaPaginas();
    montaPaginaDocumento();
    montaBotoesPaginas();
    criaConsultasTitulo();

    // Runs once every panel and page exists, so that the alTop and alClient settings are applied
    // to the complete set of controls.
    AlignControls();
    OnCreate = [this](QObject* s) { FormCreate(s); };
    OnShow = [this](QObject* s) { FormShow(s); };
    OnDestroy = [this](QObject* s) { FormDestroy(s); };
    // DBEdit13 and DBEdit20 are dereferenced here, so these two assignments must stay below
    // montaCabecalho, which creates them.
    DBEdit13->OnExit = [this](QObject* s) { DBEdit13Exit(s); };
    DBEdit20->OnExit = [this](QObject* s) { DBEdit20Exit(s); };
}

// The header: origin, company, location, species, number, party, dates, currency and value.
void TF_Titulo_Pagar_Detalhe::montaCabecalho()
{
    Panel1 = controle<TPanel>(this, "Panel1", 0, 0, 900, 210);
    Panel1->SetAlign(alTop);
    // Gets its field here but no options: FormCreate fills them in, because the list depends on
    // the configuration.
    RG_Origem = controle<TDBRadioGroup>(Panel1, "RG_Origem", 8, 4, 160, 200);
    RG_Origem->SetCaption(QStringLiteral("Origem"));
    RG_Origem->SetDataField(QStringLiteral("ORIGEM"));
    QWidget* h = Panel1;
    rotuloDetalhe(h, QStringLiteral("Empresa"), 180, 6);
    DBEdit20 = campoDetalhe(h, "DBEdit20", "CODIGO_EMPRESA", 290, 6, 60);
    b_Empresa = botaoDetalhe(h, "b_Empresa", QStringLiteral("..."), 352, 6);
    rotuloDetalhe(h, QStringLiteral("Local de cobrança"), 180, 32);
    DBEdit13 = campoDetalhe(h, "DBEdit13", "CODIGO_EMPRESA_LOCAL", 290, 32, 60);
    B_Local = botaoDetalhe(h, "B_Local", QStringLiteral("..."), 352, 32);
    rotuloDetalhe(h, QStringLiteral("Espécie"), 180, 58);
    DBEdit15 = campoDetalhe(h, "DBEdit15", "CODIGO_ESPECIE", 290, 58, 60);
    B_Especie = botaoDetalhe(h, "B_Especie", QStringLiteral("..."), 352, 58);
    rotuloDetalhe(h, QStringLiteral("Número"), 180, 84);
    DBEdit1 = campoDetalhe(h, "DBEdit1", "NUMERO_TITULO", 290, 84, 140);
    rotuloDetalhe(h, QStringLiteral("Fornecedor"), 180, 110);
    DBEdit2 = campoDetalhe(h, "DBEdit2", "CODIGO_FORNECEDOR", 290, 110, 60);
    b_Fornecedor = botaoDetalhe(h, "b_Fornecedor", QStringLiteral("..."), 352, 110);
    DBText1 = controle<TDBText>(h, "DBText1", 380, 113, 320, 16);
    DBText1->SetDataField(QStringLiteral("RAZAO_SOCIAL_FORNECEDOR"));
    rotuloDetalhe(h, QStringLiteral("Contrato"), 180, 136);
    // The contract edit (290 to 350) and the document edit (290 to 390) occupy the same row and
    // start at the same point, so only one of the two pairs can be used at a time.
    DBEdit18 = campoDetalhe(h, "DBEdit18", "ID_CONTRATO", 290, 136, 60);
    B_Contrato = botaoDetalhe(h, "B_Contrato", QStringLiteral("..."), 352, 136);
    dbdtDocumento = campoDetalhe(h, "dbdtDocumento", "DOCUMENTO", 290, 136, 100);
    b_Matricula = botaoDetalhe(h, "b_Matricula", QStringLiteral("..."), 392, 136);
    // Placed by hand at 9, which is the edit's 6 plus the 3 that rotuloDetalhe would add. Label45
    // follows the same rule with 58 + 3 = 61.
    Label6 = controle<TLabel>(h, "Label6", 460, 9, 100, 16);
    Label6->SetCaption(QStringLiteral("Emissão"));
    DBDateEdit1 = dataDetalhe(h, "DBDateEdit1", "DATA_EMISSAO", 580, 6);
    // The issue date is shown from its field, but the user cannot change it in this control.
    DBDateEdit1->SetEnabled(false);
    rotuloDetalhe(h, QStringLiteral("Vencto Original"), 460, 32);
    DBDateEdit2 = dataDetalhe(h, "DBDateEdit2", "DATA_VENCIMENTO_ORIGINAL", 580, 32);
    rotuloDetalhe(h, QStringLiteral("Vencimento"), 460, 58);
    DBDateEdit3 = dataDetalhe(h, "DBDateEdit3", "DATA_VENCIMENTO", 580, 58);
    rotuloDetalhe(h, QStringLiteral("Moeda"), 680, 6, 60);
    DBEdit4 = campoDetalhe(h, "DBEdit4", "CODIGO_INDICE", 740, 6, 50);
    b_indice = botaoDetalhe(h, "b_indice", QStringLiteral("..."), 792, 6);
    rotuloDetalhe(h, QStringLiteral("Valor"), 680, 32, 60);
    DBEdit7 = campoDetalhe(h, "DBEdit7", "VALOR", 740, 32, 120);
    Label45 = controle<TLabel>(h, "Label45", 680, 61, 80, 16);
    Label45->SetCaption(QStringLiteral("Cotação Dia"));
    DBTextCotacao = controle<TDBText>(h, "DBTextCotacao", 760, 61, 130, 16);
    DBTextCotacao->SetDataField(QStringLiteral("COTACAO_DIA"));
    Label32 = controle<TLabel>(h, "Label32", 460, 88, 200, 16);
    Label32->SetCaption(QStringLiteral("Emissão"));
    // Hidden from the start, and lblOrdemVenda with it, being its child. Code that has a sales
    // order to show must make the panel visible.
    pnlOrdemVenda = controle<TPanel>(h, "pnlOrdemVenda", 460, 158, 420, 24);
    lblOrdemVenda = controle<TLabel>(pnlOrdemVenda, "lblOrdemVenda", 4, 4, 400, 16);
    pnlOrdemVenda->SetVisible(false);
    pnlFechamentoCambio = controle<TPanel>(h, "pnlFechamentoCambio", 680, 84, 210, 70);
    pnlFechamentoCambio->SetVisible(false);
}

// The pages below the header.
void TF_Titulo_Pagar_Detalhe::montaPaginas()
{
    // The top of 210 equals the height of Panel1. With alClient the control then takes whatever
    // space the header leaves, so the size given here is only a starting value.
    PageControl1 = controle<TPageControl>(this, "PageControl1", 0, 210, 900, 360);
    PageControl1->SetAlign(alClient);
    // Uses PageControl1 as the parent of each sheet, so it can only be called after the assignment
    // above.
    auto pagina = [this](const char* nome, const QString& legenda) {
        auto* t = new TTabSheet(PageControl1);
        t->setObjectName(QString::fromLatin1(nome));
        t->SetCaption(legenda);
        return t;
    };
    TabSheet1 = pagina("TabSheet1", QStringLiteral("Documento"));
    TabSheet2 = pagina("TabSheet2", QStringLiteral("Distribuição Financeira"));
    TabSheet3 = pagina("TabSheet3", QStringLiteral("Modalidade Pagamento"));
    TabSheet4 = pagina("TabSheet4", QStringLiteral("Pagamentos"));
    TabSheet5 = pagina("TabSheet5", QStringLiteral("Ocorrências"));
    TabSheet6 = pagina("TabSheet6", QStringLiteral("Nota Entrada"));
    TabSheet7 = pagina("TabSheet7", QStringLiteral("Histórico Cancelamento PagFor"));
    TabSheetAprovacao = pagina("TabSheetAprovacao", QStringLiteral("Histórico Aprovação"));
    TabSheetConversao = pagina("TabSheetConversao", QStringLiteral("Conversão"));
    TabSheetAdiantamento = pagina("TabSheetAdiantamento", QStringLiteral("Títulos de Adiantamento"));
    TabSheetAnexos = pagina("TabSheetAnexos", QStringLiteral("Anexos"));
}

// The document page: charges, discounts, the bank and the observations.
void TF_Titulo_Pagar_Detalhe::montaPaginaDocumento()
{
    QWidget* d = TabSheet1;
    // Each row holds the address of a form member, so a single loop can both create the edit and
    // store it in the right member. To add a field, declare its member and add a row here.
    struct Valor { TDBEdit** e; const char* nome; const char* campo; const char* legenda; int x; int y; };
    const Valor valores[] = {
        {&DBEdit8, "DBEdit8", "MULTA", "Multa", 8, 8},           {&dbMultaPerc, "dbMultaPerc", "JUROS_MULTA", "Multa %", 8, 34},
        {&DBEdit9, "DBEdit9", "MORA_DIARIA", "Mora diária", 8, 60}, {&dbMoraPerc, "dbMoraPerc", "JUROS_MORA", "Juros mora %", 8, 86},
        {&DBEdit12, "DBEdit12", "VALOR_JUROS", "Valor juros", 8, 112}, {&DBEdit14, "DBEdit14", "DESPESAS", "Despesas", 260, 8},
        {&DBEdit16, "DBEdit16", "DESCONTO_DIARIO", "Desconto diário", 260, 34},
        {&AdrockDBCalcEdit4, "AdrockDBCalcEdit4", "DESCONTO", "Desconto", 260, 60},
        {&DBEdit11, "DBEdit11", "NUMERO_TITULO_BANCO", "Nº título banco", 520, 34},
        {&dbEdtTaxaBoleto, "dbEdtTaxaBoleto", "TAXA_BOLETO", "Taxa boleto", 520, 60},
    };
    // Label and edit share a row, the edit 110 to the right. For MULTA at x 8 the label starts at
    // 8 and the edit runs from 118 to 228, clear of the second column at 260.
    for (const Valor& v : valores) {
        // The captions contain accented letters and are decoded as UTF-8; the object and field
        // names are plain ASCII, so Latin-1 is enough for them.
        rotuloDetalhe(d, QString::fromUtf8(v.legenda), v.x, v.y);
        *v.e = campoDetalhe(d, v.nome, v.campo, v.x + 110, v.y, 110);
    }
    // Sits right after the DESCONTO edit, which ends at 260 + 110 + 110 = 480, and says whether
    // that discount is a percentage or an amount.
    DBComboBox1 = controle<TDBComboBox>(d, "DBComboBox1", 484, 60, 30, 22);
    DBComboBox1->SetDataField(QStringLiteral("DESC_TIPO_DESCONTO"));
    DBComboBox1->SetItems({QStringLiteral("%"), QStringLiteral("$")});
    rotuloDetalhe(d, QStringLiteral("Data desconto"), 260, 86);
    DBDateEdit4 = dataDetalhe(d, "DBDateEdit4", "DATA_DESCONTO", 370, 86);
    rotuloDetalhe(d, QStringLiteral("Banco"), 520, 8);
    DBEdit10 = campoDetalhe(d, "DBEdit10", "CODIGO_BANCO", 630, 8, 60);
    b_Banco = botaoDetalhe(d, "b_Banco", QStringLiteral("..."), 692, 8);
    // A second page control nested in the document page, so the two observation texts share the
    // same area. Each memo fills its own sheet through alClient.
    PageControlObservacao = controle<TPageControl>(d, "PageControlObservacao", 8, 144, 870, 170);
    TabSheetObservacao = new TTabSheet(PageControlObservacao);
    TabSheetObservacao->setObjectName(QStringLiteral("TabSheetObservacao"));
    TabSheetObservacao->SetCaption(QStringLiteral("Observação"));
    TabSheetObservacaoPagEletronico = new TTabSheet(PageControlObservacao);
    TabSheetObservacaoPagEletronico->setObjectName(QStringLiteral("TabSheetObservacaoPagEletronico"));
    TabSheetObservacaoPagEletronico->SetCaption(QStringLiteral("Observação Pagamento Eletrônico"));
    edmObservacao = controle<TDBMemo>(TabSheetObservacao, "edmObservacao", 0, 0, 860, 140);
    edmObservacao->SetDataField(QStringLiteral("OBSERVACAO"));
    edmObservacao->SetAlign(alClient);
    edmObservacaoPagEletronico = controle<TDBMemo>(TabSheetObservacaoPagEletronico, "edmObservacaoPagEletronico", 0, 0, 860, 140);
    edmObservacaoPagEletronico->SetDataField(QStringLiteral("OBSERVACAO_PAGFOR"));
    edmObservacaoPagEletronico->SetAlign(alClient);
}

// The other pages' buttons, panels and boxes.
void TF_Titulo_Pagar_Detalhe::montaBotoesPaginas()
{
    Panel12 = controle<TPanel>(TabSheet2, "Panel12", 0, 0, 880, 30);
    b_adiciona = botaoDetalhe(TabSheet2, "b_adiciona", QStringLiteral("&Adiciona"), 8, 36, 80);
    b_modifica = botaoDetalhe(TabSheet2, "b_modifica", QStringLiteral("M&odifica"), 92, 36, 80);
    b_exclui = botaoDetalhe(TabSheet2, "b_exclui", QStringLiteral("E&xclui"), 176, 36, 80);
    SpeedButton1 = botaoDetalhe(TabSheet3, "SpeedButton1", QStringLiteral("Ad&iciona"), 8, 8, 80);
    SpeedButton2 = botaoDetalhe(TabSheet3, "SpeedButton2", QStringLiteral("&Modifica"), 92, 8, 80);
    SpeedButton3 = botaoDetalhe(TabSheet3, "SpeedButton3", QStringLiteral("Excl&ui"), 176, 8, 80);
    b_imprimir = botaoDetalhe(TabSheet4, "b_imprimir", QStringLiteral("Im&prime"), 8, 8, 80);
    pLegenda = controle<TPanel>(TabSheet4, "pLegenda", 0, 40, 180, 60);
    pMoedaNacional = controle<TPanel>(TabSheet4, "pMoedaNacional", 185, 40, 608, 60);
    pCotacao = controle<TPanel>(TabSheet4, "pCotacao", 602, 40, 76, 60);
    pMoedaEstrangeira = controle<TPanel>(TabSheet4, "pMoedaEstrangeira", 680, 40, 190, 60);
    b_add_ocorrencia = botaoDetalhe(TabSheet5, "b_add_ocorrencia", QStringLiteral("&Adiciona"), 8, 8, 80);
    b_del_ocorrencia = botaoDetalhe(TabSheet5, "b_del_ocorrencia", QStringLiteral("E&xclui"), 92, 8, 80);
    p_Total = controle<TPanel>(TabSheet6, "p_Total", 0, 0, 880, 40);
    // Starts at 40, under p_Total, and ends at 40 + 132 = 172, where gbTipoBaixa begins. Changing
    // one height means moving the boxes below it.
    gbNotaEntrada = controle<TGroupBox>(TabSheet6, "gbNotaEntrada", 0, 40, 880, 132);
    gbNotaEntrada->SetCaption(QStringLiteral("Nota Entrada"));
    gbTipoBaixa = controle<TGroupBox>(TabSheet6, "gbTipoBaixa", 0, 172, 880, 150);
    gbTipoBaixa->SetCaption(QStringLiteral("Tipo Baixa"));
    cxGridAnexos = controle<TcxGrid>(TabSheetAnexos, "cxGridAnexos", 0, 0, 880, 320);
}

// Satellite datasets, each for the title's key.
void TF_Titulo_Pagar_Detalhe::criaConsultasTitulo()
{
    // A SUM without GROUP BY returns one row even when the title has no payments, but its value is
    // then null. NVL turns that into 0, so readers get a number.
    Q_Total = consultaDetalhe(this, "Q_Total", {QStringLiteral("SELECT /*PRG #4044*/ NVL(SUM(P.VALOR_LIQUIDO), 0) TOTAL_PAGO FROM KORVEL_FIN.PAGAMENTO_TITULO P WHERE P.SEQUENCIAL_TITULO_PAGAR = :Chave")});
    // Comparing with :HOJE + 1 keeps payments made at any hour of the day. With HOJE at midnight
    // on the 10th, one at 18:30 on the 10th is included and one at 00:00 on the 11th is not.
    Q_Baixa = consultaDetalhe(this, "Q_Baixa", {QStringLiteral("SELECT /*PRG #4044*/ P.DATA, P.VALOR_LIQUIDO FROM KORVEL_FIN.PAGAMENTO_TITULO P"),
                                                QStringLiteral(" WHERE P.SEQUENCIAL_TITULO_PAGAR = :sequencial AND P.DATA < :HOJE + 1 ORDER BY P.DATA")});
    Q_ConfigKorvel = consultaDetalhe(this, "Q_ConfigKorvel", {QStringLiteral("SELECT /*PRG #4044*/ MOEDA_NACIONAL, MOEDA_ESTRANGEIRA1, MOEDA_ESTRANGEIRA2, CONTA_MOEDA_INTERNACIONAL FROM KORVEL.CONFIG_KORVEL")});
    Q_Custo_Titulo_Pagar = consultaDetalhe(this, "Q_Custo_Titulo_Pagar", {QStringLiteral("SELECT /*PRG #4044*/ C.* FROM KORVEL_FIN.CUSTO_TITULO_PAGAR C WHERE C.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR ORDER BY C.ID_CUSTO_TITULO_PAGAR")});
    DS_Custo_Titulo_Pagar = new TDataSource(this);
    DS_Custo_Titulo_Pagar->setObjectName(QStringLiteral("DS_Custo_Titulo_Pagar"));
    DS_Custo_Titulo_Pagar->SetDataSet(Q_Custo_Titulo_Pagar);
    Q_Titulo_Modalidade = consultaDetalhe(this, "Q_Titulo_Modalidade", {QStringLiteral("SELECT /*PRG #4044*/ M.* FROM KORVEL_FIN.TITULO_PAGAR_MODALIDADE M WHERE M.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR")});
    // This is an inner join: a history row whose occurrence is not found in OCORRENCIA_PAGAR does
    // not appear.
    Q_HistoricoOcorrencia = consultaDetalhe(this, "Q_HistoricoOcorrencia", {QStringLiteral("SELECT /*PRG #4044*/ H.*, O.DESCRICAO FROM KORVEL_FIN.HISTORICO_OCORRENCIA H, KORVEL_FIN.OCORRENCIA_PAGAR O"),
                                                                            QStringLiteral(" WHERE O.ID_OCORRENCIA_PAGAR = H.ID_OCORRENCIA_PAGAR AND H.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR")});
    Q_TituloPagarAnexos = consultaDetalhe(this, "Q_TituloPagarAnexos", {QStringLiteral("SELECT /*PRG #4044*/ A.ID_TITULO_PAGAR_ANEXOS, A.SEQUENCIAL_TITULO_PAGAR, A.DESCRICAO, A.NOME_ARQUIVO"),
                                                                        QStringLiteral("  FROM KORVEL_FIN.TITULO_PAGAR_ANEXOS A WHERE A.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR")});
    // The left join keeps a cancellation in the list even when its electronic payment row is gone;
    // number and payment date are then null. Latest cancellations come first.
    Q_HistoricoCancelamentoPagFor = consultaDetalhe(this, "Q_HistoricoCancelamentoPagFor", {
        QStringLiteral("SELECT /*PRG #4044*/ H.SEQUENCIAL_PAGAMENTO, P.NUMERO_PAGAMENTO, P.DATA_PAGAMENTO, H.RETORNO, H.DATA_CANCELAMENTO, H.USUARIO"),
        QStringLiteral("  FROM KORVEL_FIN.HISTORICO_CANCELAMENTO_PAGFOR H"),
        QStringLiteral("  LEFT JOIN KORVEL_FIN.PAGAMENTO_ELETRONICO P ON P.SEQUENCIAL_PAGAMENTO = H.SEQUENCIAL_PAGAMENTO"),
        QStringLiteral(" WHERE H.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR ORDER BY H.DATA_CANCELAMENTO DESC")});
    // A null or zero company takes the maximum over all companies; otherwise only that company's
    // rows count. A null quantity counts as 1, so rows of null and 3 give 3. If no row matches,
    // the result is null and not 1, because NVL works inside MAX.
    Q_Parametros = consultaDetalhe(this, "Q_Parametros", {QStringLiteral("SELECT /*PRG #4044*/ MAX(NVL(QTDE_APROVACAO_FINANCEIRA, 1)) QTDE FROM KORVEL_FIN.PARAMETROS"),
                                                          QStringLiteral(" WHERE NVL(:CODIGO_EMPRESA, 0) = 0 OR CODIGO_EMPRESA = :CODIGO_EMPRESA")});
    Q_HistoricoAprovacao = consultaDetalhe(this, "Q_HistoricoAprovacao", {QStringLiteral("SELECT /*PRG #4044*/ A.TIPO, A.USUARIO, A.DATA FROM KORVEL_FIN.TITULO_PAGAR_APROVACAO A WHERE A.SEQUENCIAL_TITULO_PAGAR = :SEQUENCIAL_TITULO_PAGAR ORDER BY A.DATA")});
    // The title's key is compared with the advance column and not with the title's own key, so
    // this finds the other titles that point to this one as their advance.
    Q_TitulosAdiantamento = consultaDetalhe(this, "Q_TitulosAdiantamento", {QStringLiteral("SELECT /*PRG #4044*/ T.SEQUENCIAL_TITULO_PAGAR FROM KORVEL_FIN.TITULO_PAGAR T WHERE T.ID_ADIANTAMENTO_FORNECEDOR = :SEQUENCIAL_TITULO_PAGAR")});
    // The subquery picks the lowest conversion in which the title is origin or destination, and
    // the outer query lists that conversion's destination titles. A title in conversions 12 and 15
    // gets those of 12. Without any conversion MIN gives null, the comparison fails and no row
    // comes back.
    Q_ConversaoDestino = consultaDetalhe(this, "Q_ConversaoDestino", {
        QStringLiteral("SELECT /*PRG #4044*/ I.SEQUENCIAL_TITULO_DESTINO FROM KORVEL_FIN.ITEM_CONVERSAO_PAGAR I"),
        QStringLiteral(" WHERE I.SEQUENCIAL_CONVERSAO = (SELECT MIN(C.SEQUENCIAL_CONVERSAO) FROM KORVEL_FIN.ITEM_CONVERSAO_PAGAR C"),
        QStringLiteral("        WHERE C.SEQUENCIAL_TITULO_ORIGEM = :SEQUENCIAL_TITULO_PAGAR OR C.SEQUENCIAL_TITULO_DESTINO = :SEQUENCIAL_TITULO_PAGAR)"),
        QStringLiteral("   AND I.SEQUENCIAL_TITULO_DESTINO IS NOT NULL")});
}

// The comparison matters when another instance has taken over the global pointer: destroying this
// form must not clear the other one's.
TF_Titulo_Pagar_Detalhe::~TF_Titulo_Pagar_Detalhe()
{
    if (F_Titulo_Pagar_Detalhe == this)
        F_Titulo_Pagar_Detalhe = nullptr;
}

// Runs the base step first, then fills the origin options, and only then calls the routines that
// set up the remaining parts of the form.
void TF_Titulo_Pagar_Detalhe::FormCreate(QObject* Sender)
{
    TF_DetailGrid2::FormCreate(Sender);
    QStringList itens = {QStringLiteral("Notas de Entradas"), QStringLiteral("Contratos"), QStringLiteral("Adiantamento"),
                         QStringLiteral("Outras Despesas"), QStringLiteral("Previsões")};
    // Parallel to itens: the value at a position is the code stored in ORIGEM for the caption at
    // the same position, such as index 2, "Adiantamento" and "A". Both lists must grow together
    // and in the same order.
    QStringList valores = {QStringLiteral("M"), QStringLiteral("T"), QStringLiteral("A"), QStringLiteral("D"), QStringLiteral("P")};
    // The optional entry goes in the middle, so later positions shift: "O" is at index 5 without
    // it and at 6 with it. For that reason options are looked up by code, through IndiceOrigem,
    // and not by a fixed index.
    if (comum::configuracaoIgual(QStringLiteral("utiliza_academico"), 1)) {
        itens << QStringLiteral("Acadêmico");
        valores << QStringLiteral("C");
    }
    itens << QStringLiteral("Conversão") << QStringLiteral("Folha Pagamento");
    valores << QStringLiteral("O") << QStringLiteral("L");
    RG_Origem->SetItems(itens);
    RG_Origem->SetValues(valores);
    // Must follow SetItems and SetValues, since it looks up the code among the values and then
    // needs the button at that index.
    HabilitaItemOrigem(QStringLiteral("A"), AdiantamentoFornecedorDetalhe);
    CriaModalidades();
    CriaCustos();
    criaGravacao();
    criaPartes();
    criaValores();
    criaDistribuicao();
    criaParcelas();
    criaHistoricos();
    criaOrigens();
    criaPagamentos();
}

// Does nothing: the queries have the form as their owner, and the global pointer is reset in the
// destructor. It remains as the target of OnDestroy.
void TF_Titulo_Pagar_Detalhe::FormDestroy(QObject*) {}

// Gives -1 when the code is not among the options, as for "C" when the academic module is off. The
// match is case-sensitive.
int TF_Titulo_Pagar_Detalhe::IndiceOrigem(const QString& Codigo) const { return int(RG_Origem->Values().indexOf(Codigo)); }

// A code that is not on offer, or one without a button, is silently ignored, so callers need not
// check the configuration first.
void TF_Titulo_Pagar_Detalhe::HabilitaItemOrigem(const QString& Codigo, bool Habilita)
{
    const int i = IndiceOrigem(Codigo);
    if (i >= 0 && RG_Origem->Buttons(i))
        RG_Origem->Buttons(i)->setEnabled(Habilita);
}

// Closes before binding, so that Open runs the query again with the new key instead of leaving the
// previous title's total in place. A null key matches no payment and gives a total of 0.
void TF_Titulo_Pagar_Detalhe::ReabreTotal(const Variant& Chave)
{
    Q_Total->Close();
    Q_Total->ParamByName(QStringLiteral("Chave"))->SetValue(Chave);
    Q_Total->Open();
}

} // namespace korvel::payables
