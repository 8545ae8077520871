/*
 * Runs the dialog that gathers a reason and a justification for cancelling the documents selected
 * in a TF_eDoc manager, then hands them back through dadosCancelamento. It works directly on the
 * manager's Q_NFeSelecionada, so the query's cursor, filter and row values are state shared by the
 * grid, the checks and the manager. With one reader document the clerk fills in single edits; with
 * several, the values go into the grid rows. Under "Novo Faturamento" shipped items can be
 * transferred to a destination order while the dialog is still open. Closing without confirming
 * asks for those transfers to be undone, and vConfirma is what tells the two endings apart.
 */
#include "edoc/dialogs/U_eDocCancelamento.h"
#include "framework/core/U_Rotinas_BD.h"

#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/dialogs/U_ExportacaoProdutosExpedidos.h"

#include "framework/bases/U_PesquisaGlobal5.h"
#include "framework/forms/toolbar_strip.h"
#include "platform/core/exceptions.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/forms.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

TF_eDocCancelamento* F_eDocCancelamento = nullptr;

namespace {
namespace edoccancelamento_local {

using U_Rotinas_BD::NovaConsulta;

// Warns and then leaves the calling handler through Abort, so code after a call can rely on the
// tested condition being false.
[[noreturn]] void aviso(const QString& texto)
{
    MessageDlg(texto, mtWarning, {mbOK});
    Abort();
}

// An edit's whole number; text that is no number raises, as converting it for a check does.
qint64 inteiroDe(const QString& texto)
{
    bool ok = false;
    const qint64 v = texto.trimmed().toLongLong(&ok);
    // Empty text fails the conversion too, so callers test isEmpty() first when a blank edit is
    // allowed.
    if (!ok)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(texto));
    return v;
}

// The same, 0 when empty or no number.
qint32 inteiroOuZero(const QString& texto)
{
    // A value beyond 32 bits counts as no number: "1520" gives 1520, while "12a" and "3000000000"
    // both give 0.
    bool ok = false;
    const qint32 v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// Going through qint64 keeps all the digits, which matters because the result is pasted into SQL
// and into edits. QString::number on the double itself keeps six significant digits, so 1234567
// would come out as 1.23457e+06. Any fraction is cut off.
QString numero(double v) { return QString::number(qint64(v)); }

// Ends in the middle of a sentence on purpose: each use appends the quoted name of the transfer
// button. Keep the trailing space.
const QString kRestaramItens = QStringLiteral(
    "Não é possível prosseguir com o Cancelamento porque restaram itens da expedição pra serem transferidos para o Pedido de Destino! "
    "Por favor, clique novamente em ");

// Gives every section of the form the same borderless look, docked to the top. A caller that wants
// another alignment sets it afterwards, as the grid's panel does.
TPanel* painel(QWidget* pai, const char* nome, int altura)
{
    auto* p = new TPanel(pai);
    p->setObjectName(QString::fromLatin1(nome));
    p->SetCaption(QString());
    p->SetBevelOuter(bvNone);
    p->SetAlign(alTop);
    p->SetHeight(altura);
    return p;
}

TLabel* rotulo(QWidget* pai, const QString& texto, int x, int y, int w = 120)
{
    auto* l = new TLabel(pai);
    l->SetCaption(texto);
    l->SetBounds(x, y, w, 18);
    return l;
}

TSpeedButton* botao(QWidget* pai, const char* nome, const QString& texto, int x, int y, int w)
{
    auto* b = new TSpeedButton(pai);
    b->setObjectName(QString::fromLatin1(nome));
    b->SetCaption(texto);
    b->SetBounds(x, y, w, 24);
    return b;
}

} // namespace edoccancelamento_local
} // namespace

// Builds the controls in code and wires their events; no row is touched until the form is shown.
// The manager must not be null, because the grid is bound to its query here.
TF_eDocCancelamento::TF_eDocCancelamento(TF_eDoc* manager, QWidget* owner) : TF_Single_Form5(owner), manager_(manager)
{
    setObjectName(QStringLiteral("F_eDocCancelamento"));
    SetCaption(QStringLiteral("Cancelamento"));
    SetClientSize(640, 470);
    // The strip's first button confirms; a second one leaves.
    B_Sair->SetCaption(QStringLiteral("&OK"));
    B_Sair->SetHint(QStringLiteral("Confirma os dados"));
    // The handler names are crossed with the buttons. B_Sair confirms through SpeedButton3Click,
    // while SpeedButton3 and the menu's Sair1 leave through B_SairClick. Rewiring one of them
    // without the others would swap confirming and leaving.
    B_Sair->OnClick = [this](QObject* s) { SpeedButton3Click(s); };
    SpeedButton3 = framework::AddToolbarButton(ToolBar1, QStringLiteral("SpeedButton3"), QStringLiteral("&Sair"),
                                               QStringLiteral("Fecha a tela"), framework::ToolbarGlyph::Close);
    SpeedButton3->OnClick = [this](QObject* s) { B_SairClick(s); };
    Sair1->OnClick = [this](QObject* s) { B_SairClick(s); };

    auto* pnlJustificativa = edoccancelamento_local::painel(this, "pnlJustificativa", 132);
    edoccancelamento_local::rotulo(pnlJustificativa, QStringLiteral("Justificativa"), 8, 6);
    MemoJustificativaCancelamento = new TMemo(pnlJustificativa);
    MemoJustificativaCancelamento->setObjectName(QStringLiteral("MemoJustificativaCancelamento"));
    MemoJustificativaCancelamento->SetBounds(8, 26, 620, 100);

    pnlMotivoCancelamento = edoccancelamento_local::painel(this, "pnlMotivoCancelamento", 34);
    rdbDesistenciaVenda = new TRadioButton(pnlMotivoCancelamento);
    rdbDesistenciaVenda->setObjectName(QStringLiteral("rdbDesistenciaVenda"));
    rdbDesistenciaVenda->SetCaption(QStringLiteral("Desistência da Venda"));
    rdbDesistenciaVenda->SetBounds(8, 6, 200, 22);
    rdbNovoFaturamento = new TRadioButton(pnlMotivoCancelamento);
    rdbNovoFaturamento->setObjectName(QStringLiteral("rdbNovoFaturamento"));
    rdbNovoFaturamento->SetCaption(QStringLiteral("Novo Faturamento"));
    rdbNovoFaturamento->SetBounds(220, 6, 200, 22);
    // Qt emits clicked for a user's click and not for setChecked, so this default runs no handler.
    // The matching panel state is set later by arruma. For the same reason, code that changes the
    // reason itself has to call the handler by hand.
    rdbDesistenciaVenda->SetChecked(true);
    connect(rdbDesistenciaVenda, &QRadioButton::clicked, this, [this] { RunHandler(this, [this] { rdbDesistenciaVendaClick(rdbDesistenciaVenda); }); });
    connect(rdbNovoFaturamento, &QRadioButton::clicked, this, [this] { RunHandler(this, [this] { rdbNovoFaturamentoClick(rdbNovoFaturamento); }); });

    pnlRecepcaoFisica = edoccancelamento_local::painel(this, "pnlRecepcaoFisica", 50);
    edoccancelamento_local::rotulo(pnlRecepcaoFisica, QStringLiteral("Recepção Física"), 8, 2);
    edtRecepcaoFisica = new TEdit(pnlRecepcaoFisica);
    edtRecepcaoFisica->setObjectName(QStringLiteral("edtRecepcaoFisica"));
    edtRecepcaoFisica->SetBounds(8, 20, 120, 24);
    spBtnPesquisaRecepFisica = edoccancelamento_local::botao(pnlRecepcaoFisica, "spBtnPesquisaRecepFisica", QStringLiteral("..."), 132, 20, 28);

    pnlPedidoDestino = edoccancelamento_local::painel(this, "pnlPedidoDestino", 50);
    edoccancelamento_local::rotulo(pnlPedidoDestino, QStringLiteral("Pedido Destino"), 8, 2);
    edtPedidoDestino = new TEdit(pnlPedidoDestino);
    edtPedidoDestino->setObjectName(QStringLiteral("edtPedidoDestino"));
    edtPedidoDestino->SetBounds(8, 20, 120, 24);
    spBtnPesquisaPedidoDestino = edoccancelamento_local::botao(pnlPedidoDestino, "spBtnPesquisaPedidoDestino", QStringLiteral("..."), 132, 20, 28);
    btnTranferenciaExpedicao = edoccancelamento_local::botao(pnlPedidoDestino, "btnTranferenciaExpedicao", QStringLiteral("Transferir Expedição"), 170, 20, 160);
    btnTranferenciaExpedicao->SetHint(QStringLiteral("Transferir Expedição do Pedido Origem para o Pedido Destino"));

    pnlRealizouTransferencia = edoccancelamento_local::painel(this, "pnlRealizouTransferencia", 30);
    ckbRealizaTransferencia = new TCheckBox(pnlRealizouTransferencia);
    ckbRealizaTransferencia->setObjectName(QStringLiteral("ckbRealizaTransferencia"));
    ckbRealizaTransferencia->SetCaption(QStringLiteral("Realizou Transferência dos Produtos Expedidos"));
    ckbRealizaTransferencia->SetBounds(8, 4, 400, 22);
    // A mark of what the transfer did, never the clerk's choice.
    ckbRealizaTransferencia->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Ignoring the mouse would still leave the box reachable with Tab and the space bar, so
    // keyboard focus is refused as well.
    ckbRealizaTransferencia->setFocusPolicy(Qt::NoFocus);

    pnlDocumentosItensLeitor = edoccancelamento_local::painel(this, "pnlDocumentosItensLeitor", 200);
    // Replaces the top docking and the height of 200 given by painel, so the grid takes the space
    // the other panels leave free.
    pnlDocumentosItensLeitor->SetAlign(alClient);
    grpDocumentosItensLeitor = new TGroupBox(pnlDocumentosItensLeitor);
    grpDocumentosItensLeitor->setObjectName(QStringLiteral("grpDocumentosItensLeitor"));
    grpDocumentosItensLeitor->SetCaption(QStringLiteral(" Documentos com Leitor "));
    grpDocumentosItensLeitor->SetAlign(alClient);
    cxGrid2 = new TcxGrid(grpDocumentosItensLeitor);
    cxGrid2->setObjectName(QStringLiteral("cxGrid2"));
    cxGrid2->SetAlign(alClient);
    dtsDocumentosComLeitor = new TDataSource(this);
    dtsDocumentosComLeitor->setObjectName(QStringLiteral("dtsDocumentosComLeitor"));
    // The grid uses the manager's own query and not a copy. Moving in the grid therefore moves the
    // current row that the checks, the searches and empresaDaLinha read, and each loop over the
    // query moves the grid.
    dtsDocumentosComLeitor->SetDataSet(manager_->Q_NFeSelecionada);
    cxGrid2Level1NotasFat = new TcxGridDBTableView(this, QStringLiteral("cxGrid2Level1NotasFat"));
    cxGrid2Level1NotasFat->DataController()->SetDataSource(dtsDocumentosComLeitor);
    cxGrid2Level1NotasFat->SetMultiSelect(true);
    // Prefixes the object name with that of the view, so "Documento" becomes
    // cxGrid2Level1NotasFatDocumento, and binds the column to a field of the selection.
    auto coluna = [this](const char* nome, const char* campo, const QString& titulo, int largura) {
        TcxGridColumn* c = cxGrid2Level1NotasFat->CreateColumn(QStringLiteral("cxGrid2Level1NotasFat") + QString::fromLatin1(nome));
        c->SetFieldName(QString::fromLatin1(campo));
        c->SetCaption(titulo);
        c->SetWidth(largura);
        return c;
    };
    cxGrid2Level1NotasFatDocumento = coluna("Documento", "numero_documento", QStringLiteral("Documento"), 110);
    cxGrid2Level1NotasFatDocumento->SetEditing(false);
    cxGrid2Level1NotasFatRecepcaoFisica = coluna("RecepcaoFisica", "id_recepcao_produto", QStringLiteral("Recepção Física"), 130);
    cxGrid2Level1NotasFatRecepcaoFisica->SetKind(ckButton);
    cxGrid2Level1NotasFatRecepcaoFisica->SetButtonEditable(true);
    cxGrid2Level1NotasFatPedidoDestino = coluna("PedidoDestino", "sequencial_pedido_destino", QStringLiteral("Pedido Destino"), 130);
    cxGrid2Level1NotasFatPedidoDestino->SetKind(ckButton);
    cxGrid2Level1NotasFatPedidoDestino->SetButtonEditable(true);
    cxGrid2Level1NotasFatTransferenciaExpedicao =
        coluna("TransferenciaExpedicao", "finalizada_tranferencia_pedido", QStringLiteral("Transferência Expedição"), 150);
    cxGrid2Level1NotasFatTransferenciaExpedicao->SetKind(ckCheckBox);
    // These values must match what the transfer button's handler and DesfazerTransferencias write
    // to finalizada_tranferencia_pedido: 1 for a finished transfer, 0 otherwise.
    cxGrid2Level1NotasFatTransferenciaExpedicao->SetCheckValues(Variant(1), Variant(0));
    cxGrid2Level1NotasFatTransferenciaExpedicao->SetReadOnly(true);
    cxGrid2Level1NotasFatTransferenciaExpedicao->SetEditing(false);
    cxGrid2Level1NotasFatbotaoTranferenciaExpedicao =
        coluna("botaoTranferenciaExpedicao", "botao_tranferencia_pedido", QStringLiteral("Transferir"), 90);
    cxGrid2Level1NotasFatbotaoTranferenciaExpedicao->SetKind(ckButton);
    cxGrid2->SetView(cxGrid2Level1NotasFat);
    // The handler works on a plain int and reports a consumed key by setting it to 0. The original
    // key is changed in that case alone, so other keys reach the grid untouched.
    cxGrid2Level1NotasFat->OnEditKeyDown = [this](TcxGridTableView*, TcxGridColumn* item, TKey& key) {
        int k = int(key);
        cxGrid2Level1NotasFatEditKeyDown(item, k);
        if (k == 0)
            key = VK_NONE;
    };
    cxGrid2Level1NotasFatRecepcaoFisica->OnButtonClick = [this](TcxGridColumn*, int r) {
        cxGrid2Level1NotasFatRecepcaoFisicaPropertiesButtonClick(r);
    };
    cxGrid2Level1NotasFatPedidoDestino->OnButtonClick = [this](TcxGridColumn*, int r) {
        cxGrid2Level1NotasFatPedidoDestinoPropertiesButtonClick(r);
    };
    cxGrid2Level1NotasFatbotaoTranferenciaExpedicao->OnButtonClick = [this](TcxGridColumn*, int r) {
        cxGrid2Level1NotasFatbotaoTranferenciaExpedicaoPropertiesButtonClick(r);
    };

    edtRecepcaoFisica->OnExit = [this](QObject* s) { edtRecepcaoFisicaExit(s); };
    edtPedidoDestino->OnExit = [this](QObject* s) { edtPedidoDestinoExit(s); };
    // F3 stands in for the search button. Testing Enabled() makes the shortcut obey
    // HabilitaCamposMotivo, which disables the button when the chosen reason has no use for the
    // field.
    edtRecepcaoFisica->OnKeyDown = [this](QObject*, TKey& k, Qt::KeyboardModifiers) {
        if (k == VK_F3 && spBtnPesquisaRecepFisica->Enabled())
            spBtnPesquisaRecepFisica->Click();
    };
    edtPedidoDestino->OnKeyDown = [this](QObject*, TKey& k, Qt::KeyboardModifiers) {
        if (k == VK_F3 && spBtnPesquisaPedidoDestino->Enabled())
            spBtnPesquisaPedidoDestino->Click();
    };
    spBtnPesquisaRecepFisica->OnClick = [this](QObject* s) { spBtnPesquisaRecepFisicaClick(s); };
    spBtnPesquisaPedidoDestino->OnClick = [this](QObject* s) { spBtnPesquisaPedidoDestinoClick(s); };
    btnTranferenciaExpedicao->OnClick = [this](QObject* s) { btnTranferenciaExpedicaoClick(s); };
    dtsDocumentosComLeitor->OnDataChange = [this](TDataSource*, TField*) { dtsDocumentosComLeitorDataChange(); };

    // Assigning OnCreate replaces the handler the base class may have installed, so that one is
    // saved first and called before FormCreate. Dropping the saved copy would silently skip the
    // base's own set-up.
    auto criacaoBase = OnCreate;
    OnCreate = [this, criacaoBase](QObject* s) {
        if (criacaoBase)
            criacaoBase(s);
        FormCreate(s);
    };
    OnShow = [this](QObject* s) { FormShow(s); };
    // Despite its name, FormClose is attached to the close query, so it can still refuse to close
    // the form through the bool it receives.
    OnCloseQuery = [this](QObject* s, bool& pode) { FormClose(s, pode); };
}

TF_eDocCancelamento::~TF_eDocCancelamento()
{
    // The manager's selection outlives the dialog: it is left unfiltered and unbound.
    if (TQuery* q = selecao())
        q->SetFiltered(false);
    dtsDocumentosComLeitor->SetDataSet(nullptr);
}

TQuery* TF_eDocCancelamento::selecao() const { return manager_ ? manager_->Q_NFeSelecionada : nullptr; }

bool TF_eDocCancelamento::selecaoAberta() const { return selecao() && selecao()->Active(); }

// Company of the row under the cursor, or 0 when the selection is closed or empty. The result goes
// into the queries as their company filter, so the cursor must stand on a valid row when they are
// built.
double TF_eDocCancelamento::empresaDaLinha() const
{
    return selecaoAberta() && !selecao()->IsEmpty() ? selecao()->FieldByName(QStringLiteral("codigo_empresa"))->AsFloat() : 0;
}

void TF_eDocCancelamento::validaReimpressao(const QString&) {}

// Until SpeedButton3Click sets vConfirma, closing the form counts as giving up and the transfers
// are up for undoing.
void TF_eDocCancelamento::FormCreate(QObject*) { vConfirma = false; }

void TF_eDocCancelamento::FormShow(QObject* Sender)
{
    TF_Single_Form5::FormShow(Sender);
    arruma();
}

// Resets the dialog each time it is shown. The order of the calls matters: the two walks over the
// rows produce the counts that CarregaParametrosCancelamento reads, HabilitaCamposMotivo then
// adjusts the panels that method set, and ExibeControlesTransferencia looks at the resulting
// visibility of the grid panel.
void TF_eDocCancelamento::arruma()
{
    fechando_ = true;  // the rows are rewritten below: no reception check on each of them
    oldPedido = 0;
    newPedido = 0;
    edtRecepcaoFisica->SetText(QString());
    edtPedidoDestino->SetText(QString());
    ckbRealizaTransferencia->SetChecked(false);
    VerificaPedidoItensLeitor();
    LimpaDocumentosComLeitor();
    CarregaParametrosCancelamento();
    HabilitaCamposMotivo();
    // The filter goes on after the rows have been walked, so in an unfiltered selection the
    // documents without reader items were cleared too. From here on, the grid and the loops that
    // check or undo see just the documents with at least one reader item.
    if (selecaoAberta()) {
        selecao()->SetFiltered(false);
        selecao()->SetFilter(QStringLiteral("qtd_itens_leitor >= 1"));
        selecao()->SetFiltered(true);
    }
    ExibeControlesTransferencia();
    fechando_ = false;
}

// Finds out whether any selected document has reader items and stops at the first that has. An
// empty or closed selection gives false. The cursor stays where the search ended.
void TF_eDocCancelamento::VerificaPedidoItensLeitor()
{
    vExistePedidoItensLeitor = false;
    if (!selecaoAberta())
        return;
    for (selecao()->First(); !selecao()->Eof(); selecao()->Next()) {
        vExistePedidoItensLeitor = selecao()->FieldByName(QStringLiteral("qtd_itens_leitor"))->AsInteger() >= 1;
        if (vExistePedidoItensLeitor)
            break;
    }
}

// Blanks the reception and destination order of each row, so values from an earlier opening are
// not taken as answers. It then counts the documents with reader items: quantities of 0, 3 and 1
// give a count of 2. That count decides between the single edits, for exactly 1, and the grid, for
// more.
void TF_eDocCancelamento::LimpaDocumentosComLeitor()
{
    if (!selecaoAberta())
        return;
    TQuery* q = selecao();
    vQtdNfeSelecComLeitor = 0;
    for (q->First(); !q->Eof(); q->Next()) {
        q->Edit();
        q->FieldByName(QStringLiteral("id_recepcao_produto"))->Clear();
        q->FieldByName(QStringLiteral("sequencial_pedido_destino"))->Clear();
        q->Post();
    }
    for (q->First(); !q->Eof(); q->Next())
        if (q->FieldByName(QStringLiteral("qtd_itens_leitor"))->AsInteger() > 0)
            ++vQtdNfeSelecComLeitor;
    // The loop ended past the last row. Returning to the first gives empresaDaLinha a current row
    // for the parameter query that follows.
    q->First();
}

// Reads the company's cancellation rules and derives the first visibility of the panels from them.
// The flags are reset at the top, so a closed selection ends with all four panels hidden and no
// rule active.
void TF_eDocCancelamento::CarregaParametrosCancelamento()
{
    vNotaFaturamento = false;
    vExigeRecepcaoFisicaDesistencia = false;
    vRecepcaoAutomatica = false;
    vVariosDocumentosComLeitor = false;
    auto escondePaineis = [this] {
        for (TPanel* p : {pnlMotivoCancelamento, pnlRecepcaoFisica, pnlPedidoDestino, pnlDocumentosItensLeitor})
            p->SetVisible(false);
    };
    if (!selecaoAberta()) {
        escondePaineis();
        return;
    }
    auto p = edoccancelamento_local::NovaConsulta(QStringLiteral("SELECT EXIGE_RECEPCAO_CANCELAMENTO, REALIZA_RECEPCAO_AUTO FROM KORVEL_VEN.PARAMETROS\n"
                                         " WHERE CODIGO_EMPRESA = :CODIGO_EMPRESA"));
    p->ParamByName(QStringLiteral("CODIGO_EMPRESA"))->SetAsFloat(empresaDaLinha());
    p->Open();
    // Whether the manager is showing its TabSheetRomaneio page decides if the reason, reception
    // and transfer logic applies at all. When it is false, confirming asks for the justification
    // alone.
    vNotaFaturamento = manager_->TabSheetRomaneio->TabVisible();
    // The two columns are read by position, so their order in the SELECT matters. A company
    // without a parameter row is treated as requiring no reception and having no automatic one.
    vExigeRecepcaoFisicaDesistencia = !p->IsEmpty() && p->Fields(0)->AsInteger() == 1;
    vRecepcaoAutomatica = !p->IsEmpty() && p->Fields(1)->AsInteger() == 1;
    // With reception required and one reader document, the edits for reception and destination
    // show and the grid stays hidden. With three such documents both edit panels hide and the grid
    // shows.
    const bool um = vExistePedidoItensLeitor && vQtdNfeSelecComLeitor == 1;
    const bool unico = vExigeRecepcaoFisicaDesistencia && um;
    pnlRecepcaoFisica->SetVisible(unico);
    pnlRecepcaoFisica->SetEnabled(unico);
    edtRecepcaoFisica->SetEnabled(unico);
    spBtnPesquisaRecepFisica->SetEnabled(edtRecepcaoFisica->Enabled());
    pnlPedidoDestino->SetVisible(um);
    pnlMotivoCancelamento->SetVisible(vExistePedidoItensLeitor);
    pnlDocumentosItensLeitor->SetVisible(vExigeRecepcaoFisicaDesistencia && vQtdNfeSelecComLeitor > 1);
    // Tells the validators to take their number from the current row even if an edit has text. It
    // is taken here once; later changes to the grid's visibility do not alter it.
    vVariosDocumentosComLeitor = pnlDocumentosItensLeitor->Visible();
    if (!vNotaFaturamento)
        escondePaineis();
}

// Adapts the fields to the chosen reason. It first disables both edits and their search buttons
// and then enables those the reason needs, so nothing stays open from the previous reason. Call
// ExibeControlesTransferencia afterwards, since this may show or hide the grid.
void TF_eDocCancelamento::HabilitaCamposMotivo()
{
    for (TControl* c : std::initializer_list<TControl*>{edtRecepcaoFisica, spBtnPesquisaRecepFisica, edtPedidoDestino, spBtnPesquisaPedidoDestino})
        c->SetEnabled(false);
    if (!(vNotaFaturamento && vExistePedidoItensLeitor))
        return;
    const bool desistencia = rdbDesistenciaVenda->Checked();
    const bool novo = rdbNovoFaturamento->Checked();
    if (vQtdNfeSelecComLeitor == 1) {
        if (desistencia) {
            // The transfer mark belongs to the destination order, so both go together. Undoing an
            // actual transfer is not done here; rdbDesistenciaVendaClick asks for that before
            // calling this method.
            if (!edtPedidoDestino->Text().isEmpty()) {
                edtPedidoDestino->SetText(QString());
                ckbRealizaTransferencia->SetChecked(false);
            }
            // The panel is shown even when no reception is required; in that case its edit and
            // search button stay disabled.
            pnlRecepcaoFisica->SetVisible(true);
            edtRecepcaoFisica->SetEnabled(vExigeRecepcaoFisicaDesistencia);
            spBtnPesquisaRecepFisica->SetEnabled(vExigeRecepcaoFisicaDesistencia);
        } else if (novo) {
            if (!edtRecepcaoFisica->Text().isEmpty())
                edtRecepcaoFisica->SetText(QString());
            edtPedidoDestino->SetEnabled(true);
            spBtnPesquisaPedidoDestino->SetEnabled(true);
        }
        return;
    }
    const int n = vQtdNfeSelecComLeitor;
    if (desistencia)
        pnlDocumentosItensLeitor->SetVisible((vExigeRecepcaoFisicaDesistencia && n > 1)
                                             || (!vExigeRecepcaoFisicaDesistencia && vRecepcaoAutomatica && n > 1));
    else if (novo)
        pnlDocumentosItensLeitor->SetVisible(n > 1);
    else
        pnlDocumentosItensLeitor->SetVisible(false);
    // The grid offers one input column per reason: the reception for "Desistência da Venda", the
    // destination order for "Novo Faturamento".
    cxGrid2Level1NotasFatRecepcaoFisica->SetVisible(desistencia);
    // With automatic reception the clerk has nothing to enter, so the column turns into plain text
    // without its search button.
    cxGrid2Level1NotasFatRecepcaoFisica->SetEditing(!vRecepcaoAutomatica);
    cxGrid2Level1NotasFatRecepcaoFisica->SetKind(vRecepcaoAutomatica ? ckText : ckButton);
    cxGrid2Level1NotasFatPedidoDestino->SetVisible(novo);
    // This has the last word over the visibility set above. Automatic reception always shows the
    // grid; without it, and with no reception required, only "Novo Faturamento" does. For example,
    // with both parameters 0 and three documents, "Desistência da Venda" hides the grid. If
    // reception is required and not automatic, the earlier result stands.
    if (vRecepcaoAutomatica)
        pnlDocumentosItensLeitor->SetVisible(true);
    else if (!vExigeRecepcaoFisicaDesistencia)
        pnlDocumentosItensLeitor->SetVisible(novo);
}

// Places the transfer controls where the data is entered: as columns when the grid is visible,
// otherwise as a button and a mark below the edits. Both forms appear under "Novo Faturamento"
// alone. VerificaTransferenciaConcluida later uses this same visibility to decide which mark to
// read.
void TF_eDocCancelamento::ExibeControlesTransferencia()
{
    const bool novo = rdbNovoFaturamento->Checked();
    const bool grade = pnlDocumentosItensLeitor->Visible();
    btnTranferenciaExpedicao->SetVisible(!grade && novo);
    pnlRealizouTransferencia->SetVisible(!grade && novo);
    cxGrid2Level1NotasFatTransferenciaExpedicao->SetVisible(grade && novo);
    cxGrid2Level1NotasFatbotaoTranferenciaExpedicao->SetVisible(grade && novo);
}

// Copies the screen into the members that are handed to the manager, keeping just the number that
// fits the reason. "Desistência da Venda" with reception 1520 gives "D", 1520 and order 0. It also
// refreshes vPedidoDestino, which DesfazerTransferencias uses, so it runs before a transfer and
// before leaving.
void TF_eDocCancelamento::CarregaDadosCancelamento()
{
    const bool desistencia = rdbDesistenciaVenda->Checked();
    vMotivoCancelamento = desistencia ? QStringLiteral("D") : QStringLiteral("N");
    vRecepcaoFisica = desistencia ? edoccancelamento_local::inteiroOuZero(edtRecepcaoFisica->Text()) : 0;
    vPedidoDestino = rdbNovoFaturamento->Checked() ? edoccancelamento_local::inteiroOuZero(edtPedidoDestino->Text()) : 0;
}

void TF_eDocCancelamento::validaJustificativa(const QString& justificativa)
{
    // The length is taken without trimming, so spaces count. A text of 14 characters stops here
    // and one of 15 passes.
    if (justificativa.size() < 15) {
        MessageDlg(QStringLiteral("A justificativa deve conter mais de 15 caracteres!"), mtError, {mbOK});
        Abort();
    }
}

void TF_eDocCancelamento::rdbNovoFaturamentoClick(QObject*)
{
    HabilitaCamposMotivo();
    ExibeControlesTransferencia();
}

void TF_eDocCancelamento::rdbDesistenciaVendaClick(QObject*)
{
    // The undo must come before HabilitaCamposMotivo, which disables and empties the destination
    // edit; the undo for a single document requires that edit to be enabled. If it is refused, the
    // previous reason is put back with its controls, because leaving the new one would detach the
    // screen from a transfer that still stands.
    if (!DesfazerTransferencias()) {
        rdbDesistenciaVenda->SetChecked(false);
        rdbNovoFaturamento->SetChecked(true);
        rdbNovoFaturamentoClick(rdbNovoFaturamento);
        Abort();
    }
    HabilitaCamposMotivo();
    ExibeControlesTransferencia();
}

// Lists the closed type 'N' receptions of the current row's note. The conditions are the same as
// in ValidarRecepcaoFisica, and the two must change together, or the search would offer receptions
// that the check then refuses. The company and note go in as plain digits through numero, so no
// quoting is needed.
QString TF_eDocCancelamento::SqlPesquisaRecepcaoFisica()
{
    const double nota = selecaoAberta() ? selecao()->FieldByName(QStringLiteral("sequencial_nota"))->AsFloat() : 0;
    return QStringLiteral("SELECT RP.ID_RECEPCAO_PRODUTO \"Nº Recepção Física\", RP.DATA_RECEPCAO \"Data Recepção\"\n"
                          "  FROM KORVEL_VEN.RECEPCAO_PRODUTO RP\n"
                          " WHERE RP.TIPO_RECEPCAO = 'N'\n"
                          "   AND RP.DATA_ENCERRAMENTO IS NOT NULL\n"
                          "   AND RP.CODIGO_EMPRESA = %1\n"
                          "   AND EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_SAIDA N, KORVEL_VEN.ITEM_PEDIDO P\n"
                          "                WHERE N.SEQUENCIAL_NOTA_SAIDA = RP.SEQUENCIAL_NOTA_SAIDA\n"
                          "                  AND N.SEQUENCIAL_NOTA_SAIDA = %2\n"
                          "                  AND P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO\n"
                          "                  AND P.MODO_EMBARQUE = 'L')\n"
                          "   AND EXISTS (SELECT 1 FROM KORVEL_VEN.ITEM_RECEPCAO_PRODUTO IRP WHERE IRP.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO)\n"
                          " ORDER BY RP.ID_RECEPCAO_PRODUTO DESC")
        .arg(edoccancelamento_local::numero(empresaDaLinha()), edoccancelamento_local::numero(nota));
}

// Offers approved orders of the row's company that are on a romaneio and have no lot assigned to
// any of their items, newest first. Situation 'A' and the romaneio are also demanded by
// situacaoPedido when a number is typed by hand.
QString TF_eDocCancelamento::SqlPesquisaPedidoDestino()
{
    return QStringLiteral("SELECT P.SEQUENCIAL_PEDIDO \"Nº Pedido Destino\", p.codigo_cliente \"Cliente\", E.FANTASIA \"Nome Fantasia\",\n"
                          "       P.DATA_EMISSAO \"Data Emissao\"\n"
                          "  FROM KORVEL_VEN.PEDIDO P, KORVEL_VEN.ENTIDADE E\n"
                          " WHERE P.CODIGO_CLIENTE = E.CODIGO_ENTIDADE\n"
                          "   AND P.SITUACAO = 'A'\n"
                          "   AND P.SEQUENCIAL_ROMANEIO IS NOT NULL\n"
                          "   AND P.CODIGO_EMPRESA = %1\n"
                          "   AND NOT EXISTS (SELECT 1 FROM KORVEL_VEN.ITEM_PEDIDO_LOTE T, KORVEL_VEN.ITEM_PEDIDO I\n"
                          "                    WHERE T.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO\n"
                          "                      AND I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO)\n"
                          " ORDER BY P.SEQUENCIAL_PEDIDO DESC")
        .arg(edoccancelamento_local::numero(empresaDaLinha()));
}

// Checks that the reception given is closed and belongs to the current row's note and company. It
// runs when the edit is left and when the grid's data changes, and on failure it warns and aborts
// the handler.
void TF_eDocCancelamento::ValidarRecepcaoFisica()
{
    if (!selecaoAberta())
        return;
    TQuery* q = selecao();
    qint64 recepcao = 0;
    // The edit wins when it has text and the dialog is not in several-document mode; otherwise the
    // number comes from the current row.
    if (!vVariosDocumentosComLeitor && !edtRecepcaoFisica->Text().isEmpty())
        recepcao = edoccancelamento_local::inteiroDe(edtRecepcaoFisica->Text());
    else if (!q->IsEmpty() && !q->FieldByName(QStringLiteral("id_recepcao_produto"))->IsNull())
        recepcao = q->FieldByName(QStringLiteral("id_recepcao_produto"))->AsInteger();
    // Nothing entered is not an error at this point. Whether a reception is mandatory is decided
    // on confirming, so the clerk can pass through an empty field.
    if (recepcao == 0)
        return;
    auto c = edoccancelamento_local::NovaConsulta(QStringLiteral("SELECT COUNT(*) FROM KORVEL_VEN.RECEPCAO_PRODUTO RP\n"
                                         " WHERE RP.ID_RECEPCAO_PRODUTO = :RECEPCAO\n"
                                         "   AND RP.TIPO_RECEPCAO = 'N'\n"
                                         "   AND RP.DATA_ENCERRAMENTO IS NOT NULL\n"
                                         "   AND RP.CODIGO_EMPRESA = :EMPRESA\n"
                                         "   AND EXISTS (SELECT 1 FROM KORVEL_MAT.NOTA_SAIDA N, KORVEL_VEN.ITEM_PEDIDO P\n"
                                         "                WHERE N.SEQUENCIAL_NOTA_SAIDA = RP.SEQUENCIAL_NOTA_SAIDA\n"
                                         "                  AND N.SEQUENCIAL_NOTA_SAIDA = :NOTA\n"
                                         "                  AND P.SEQUENCIAL_PEDIDO = N.SEQUENCIAL_PEDIDO\n"
                                         "                  AND P.MODO_EMBARQUE = 'L')\n"
                                         "   AND EXISTS (SELECT 1 FROM KORVEL_VEN.ITEM_RECEPCAO_PRODUTO IRP\n"
                                         "                WHERE IRP.ID_RECEPCAO_PRODUTO = RP.ID_RECEPCAO_PRODUTO)"));
    c->ParamByName(QStringLiteral("RECEPCAO"))->SetAsFloat(double(recepcao));
    c->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(empresaDaLinha());
    c->ParamByName(QStringLiteral("NOTA"))->SetAsFloat(q->FieldByName(QStringLiteral("sequencial_nota"))->AsFloat());
    c->Open();
    // COUNT(*) always yields one row, so the first field can be read without testing for an empty
    // result. With several documents the message names the one at fault.
    if (c->Fields(0)->AsInteger() == 0)
        edoccancelamento_local::aviso(vVariosDocumentosComLeitor
                  ? QStringLiteral("Documento Nº ") + q->FieldByName(QStringLiteral("numero_documento"))->AsString()
                        + QStringLiteral(", não será possível cancelar a Nota porque a Recepção Física informada não foi Encerrado! Por favor, "
                                         "verifique!")
                  : QStringLiteral("Não é possível cancelar a Nota porque a Recepção Física informada não foi Encerrado! Por favor, verifique!"));
}

// Gathers the facts about a destination order in one row, which the caller owns. TOTAL is 0 when
// the order does not exist, is not approved, has no romaneio or belongs to another company.
// EXPEDIDO_PEDIDO counts lots of the other orders on the same romaneio. EXPEDIDO_PEDIDO_ATUAL
// counts those of the order itself and does not depend on the conditions behind TOTAL.
std::unique_ptr<TQuery> TF_eDocCancelamento::situacaoPedido(double pedido) const
{
    auto q = edoccancelamento_local::NovaConsulta(QStringLiteral(
        "SELECT COUNT(*) TOTAL, MAX(X.EXPEDIDO) EXPEDIDO, NVL(MAX(X.EXPEDIDO_PEDIDO), 0) EXPEDIDO_PEDIDO,\n"
        "       NVL((SELECT COUNT(*) FROM KORVEL_VEN.ITEM_PEDIDO_LOTE T, KORVEL_VEN.ITEM_PEDIDO I\n"
        "             WHERE T.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO AND I.SEQUENCIAL_PEDIDO = :PEDIDO2), 0) EXPEDIDO_PEDIDO_ATUAL\n"
        "  FROM (SELECT R.EXPEDIDO,\n"
        "               (SELECT COUNT(*) FROM KORVEL_VEN.ITEM_PEDIDO_LOTE T, KORVEL_VEN.ITEM_PEDIDO I, KORVEL_VEN.PEDIDO PP\n"
        "                 WHERE T.SEQUENCIAL_ITEM_PEDIDO = I.SEQUENCIAL_ITEM_PEDIDO\n"
        "                   AND PP.SEQUENCIAL_PEDIDO = I.SEQUENCIAL_PEDIDO\n"
        "                   AND PP.SEQUENCIAL_ROMANEIO = P.SEQUENCIAL_ROMANEIO\n"
        "                   AND I.SEQUENCIAL_PEDIDO <> P.SEQUENCIAL_PEDIDO) EXPEDIDO_PEDIDO\n"
        "          FROM KORVEL_VEN.PEDIDO P, KORVEL_VEN.ROMANEIO R\n"
        "         WHERE P.SEQUENCIAL_ROMANEIO = R.SEQUENCIAL_ROMANEIO\n"
        "           AND P.SITUACAO = 'A'\n"
        "           AND P.SEQUENCIAL_ROMANEIO IS NOT NULL\n"
        "           AND P.SEQUENCIAL_PEDIDO = :PEDIDO\n"
        "           AND P.CODIGO_EMPRESA = :EMPRESA) X"));
    q->ParamByName(QStringLiteral("PEDIDO"))->SetAsFloat(pedido);
    q->ParamByName(QStringLiteral("PEDIDO2"))->SetAsFloat(pedido);
    q->ParamByName(QStringLiteral("EMPRESA"))->SetAsFloat(empresaDaLinha());
    q->Open();
    return q;
}

// Judges a newly typed destination against the origin order and against the destination accepted
// before. It warns and returns false instead of aborting, so the caller can fall back on the old
// order. Origin 500 with destination 500 fails; destination 700 with old destination 700 passes
// without a query.
bool TF_eDocCancelamento::ValidaPedido(double vOrigem, double vDestino, double vOldDestino)
{
    bool resultado = vOrigem != vDestino;
    if (!resultado)
        MessageDlg(QStringLiteral("O Pedido de Destino informado não pode ser o mesmo que o Pedido Origem! "), mtWarning, {mbOK});
    // The previously accepted order is not tested for lots again. Otherwise, leaving the field a
    // second time could refuse an order because of the items transferred to it meanwhile.
    if (vOrigem != vDestino && vDestino != vOldDestino) {
        auto s = situacaoPedido(vDestino);
        if (s->FieldByName(QStringLiteral("EXPEDIDO_PEDIDO_ATUAL"))->AsInteger() > 0) {
            MessageDlg(QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado já esta expedido! Por favor, verifique!"),
                       mtWarning, {mbOK});
            resultado = false;
        }
    }
    return resultado;
}

// Takes a refused destination off the screen: from the edit if that is in use and filled,
// otherwise from the current row. The row is left in edit state, not posted.
void TF_eDocCancelamento::tiraPedido()
{
    if (edtPedidoDestino->isVisibleTo(this) && edtPedidoDestino->CanFocus() && !edtPedidoDestino->Text().isEmpty()) {
        edtPedidoDestino->SetText(QString());
        ckbRealizaTransferencia->SetChecked(false);
    } else if (selecaoAberta() && !selecao()->IsEmpty() && !selecao()->FieldByName(QStringLiteral("sequencial_pedido_destino"))->IsNull()) {
        if (selecao()->State() != dsEdit)
            selecao()->Edit();
        selecao()->FieldByName(QStringLiteral("sequencial_pedido_destino"))->Clear();
    }
}

// Checks the destination order, taken from the edit or the current row by the same rule as the
// reception. It returns normally when the order is acceptable or there is nothing to check, and
// leaves through Abort otherwise, so a caller's next lines run just for an accepted order.
void TF_eDocCancelamento::ValidaPedidoDestino()
{
    TQuery* q = selecao();
    double pedido = 0;
    if (!vVariosDocumentosComLeitor && !edtPedidoDestino->Text().isEmpty())
        pedido = double(edoccancelamento_local::inteiroDe(edtPedidoDestino->Text()));
    else if (selecaoAberta() && !q->IsEmpty() && !q->FieldByName(QStringLiteral("sequencial_pedido_destino"))->IsNull())
        pedido = q->FieldByName(QStringLiteral("sequencial_pedido_destino"))->AsFloat();
    // Finds out whether the items were already transferred, from the mark or from the row's flag,
    // depending on which control is on screen. A finished transfer skips the checks below, which
    // would otherwise find the destination with a shipment of its own.
    bool feita = false;
    if (rdbNovoFaturamento->Checked() && pnlRealizouTransferencia->Visible())
        feita = ckbRealizaTransferencia->Checked();
    else if (rdbNovoFaturamento->Checked() && pnlDocumentosItensLeitor->Visible() && selecaoAberta())
        feita = q->FieldByName(QStringLiteral("finalizada_tranferencia_pedido"))->AsInteger() > 0;
    if (pedido == 0 || feita)
        return;
    auto s = situacaoPedido(pedido);
    const int expedido = int(s->FieldByName(QStringLiteral("EXPEDIDO"))->AsInteger());
    if (s->FieldByName(QStringLiteral("TOTAL"))->AsInteger() == 0)
        edoccancelamento_local::aviso(QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado não é valido, não possui Romaneio ou não está na "
                             "situação de Aprovado! Por favor, verifique!"));
    // A shipped romaneio is refused if other orders on it have lots, and the next test refuses it
    // if this order has some. Both take the order off the screen before aborting, so the clerk
    // starts again from an empty field.
    if (expedido == 1 && s->FieldByName(QStringLiteral("EXPEDIDO_PEDIDO"))->AsInteger() > 0) {
        MessageDlg(QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado possui Romaneio Expedido! Por favor, verifique!"),
                   mtWarning, {mbOK});
        tiraPedido();
        Abort();
    }
    if (expedido == 1 && s->FieldByName(QStringLiteral("EXPEDIDO_PEDIDO_ATUAL"))->AsInteger() > 0) {
        MessageDlg(QStringLiteral("Não é possível cancelar a Nota porque o Pedido informado possui expedição! Por favor, verifique!"), mtWarning,
                   {mbOK});
        tiraPedido();
        Abort();
    }
    // Looks for the order's products in GRUPO_PRODUTO, either as the product itself or as the one
    // replaced. One row is enough to warn that the transfer has to be done by hand. Unlike the two
    // refusals above, this leaves the number on the screen.
    auto similar = edoccancelamento_local::NovaConsulta(QStringLiteral("SELECT 1 FROM KORVEL_VEN.PEDIDO P, KORVEL_VEN.ITEM_PEDIDO I, KORVEL_VEN.GRUPO_PRODUTO G\n"
                                               " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
                                               "   AND G.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
                                               "UNION\n"
                                               "SELECT 1 FROM KORVEL_VEN.PEDIDO P, KORVEL_VEN.ITEM_PEDIDO I, KORVEL_VEN.GRUPO_PRODUTO G\n"
                                               " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO2 AND I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
                                               "   AND G.PRODUTO_SUBSTITUIDO = I.SEQUENCIAL_PRODUTO"));
    similar->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(pedido);
    similar->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO2"))->SetAsFloat(pedido);
    similar->Open();
    if (!similar->IsEmpty())
        edoccancelamento_local::aviso(QStringLiteral("O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado a fazer a transferência de "
                             "produtos Expedidos manualmente! "));
    auto composto = edoccancelamento_local::NovaConsulta(QStringLiteral("SELECT PR.ROMANEIO_COMPOSICAO, KORVEL_MAT.COMPOSICAO_VIRTUAL(PR.CODIGO_MATERIAL) COMPOSICAO_VIRTUAL\n"
                                                "  FROM KORVEL_VEN.PEDIDO P, KORVEL_VEN.ITEM_PEDIDO I, KORVEL_VEN.PRODUTO PR\n"
                                                " WHERE P.SEQUENCIAL_PEDIDO = :SEQUENCIAL_PEDIDO AND I.SEQUENCIAL_PEDIDO = P.SEQUENCIAL_PEDIDO\n"
                                                "   AND PR.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO"));
    composto->ParamByName(QStringLiteral("SEQUENCIAL_PEDIDO"))->SetAsFloat(pedido);
    composto->Open();
    if (!composto->IsEmpty()
        && (composto->Fields(0)->AsInteger() == 1 || composto->FieldByName(QStringLiteral("COMPOSICAO_VIRTUAL"))->AsInteger() == 1))
        edoccancelamento_local::aviso(QStringLiteral("O Pedido de Destino informado possui itens de Composição ou Similares e será obrigado a fazer a transferência de "
                             "produtos Expedidos manualmente!"));
}

void TF_eDocCancelamento::edtRecepcaoFisicaExit(QObject*) { ValidarRecepcaoFisica(); }

void TF_eDocCancelamento::edtPedidoDestinoExit(QObject*)
{
    ValidaPedidoDestino();
    // Text is known to convert when the check above read it from the edit, but an empty edit has
    // to be tested here since inteiroDe raises on it.
    newPedido = edtPedidoDestino->Text().isEmpty() ? 0 : double(edoccancelamento_local::inteiroDe(edtPedidoDestino->Text()));
    if (newPedido > 0 && !ValidaPedido(selecao()->FieldByName(QStringLiteral("sequencial_pedido"))->AsFloat(), newPedido, oldPedido))
        newPedido = oldPedido;
    // Leaving an accepted order for another one first undoes the transfer to it. With 700 accepted
    // and 800 typed, a refused undo writes 700 back to the edit and keeps it as the current order.
    // DesfazerTransferencias works on vPedidoDestino, which still has the order of the last
    // transfer because typing does not change it.
    if (oldPedido > 0 && oldPedido != newPedido && !DesfazerTransferencias()) {
        edtPedidoDestino->SetText(edoccancelamento_local::numero(oldPedido));
        newPedido = oldPedido;
    }
    oldPedido = newPedido;
}

// Lets the clerk pick a reception from the search form. Cancelling the search gives a null or
// empty choice, and the edit keeps what it had.
void TF_eDocCancelamento::spBtnPesquisaRecepFisicaClick(QObject*)
{
    if (edtRecepcaoFisica->CanFocus())
        edtRecepcaoFisica->SetFocus();
    Variant escolha;
    framework::F_PesquisaGlobal5->Open(SqlPesquisaRecepcaoFisica(), 1, escolha, QString(), framework::pgWordSearch,
                                       Variant(QStringLiteral("Contendo")), Variant(1));
    if (!escolha.IsNull() && !escolha.AsString().isEmpty()) {
        edtRecepcaoFisica->SetText(escolha.AsString());
        // Writing the text from code does not count as leaving the field, so the exit handler is
        // called directly to check the choice at once. The search for the destination order does
        // the same, which also keeps oldPedido up to date.
        edtRecepcaoFisicaExit(edtRecepcaoFisica);
    }
}

void TF_eDocCancelamento::spBtnPesquisaPedidoDestinoClick(QObject*)
{
    if (edtPedidoDestino->CanFocus())
        edtPedidoDestino->SetFocus();
    Variant escolha;
    framework::F_PesquisaGlobal5->Open(SqlPesquisaPedidoDestino(), 1, escolha, QString(), framework::pgWordSearch,
                                       Variant(QStringLiteral("Contendo")), Variant(2));
    if (!escolha.IsNull() && !escolha.AsString().isEmpty()) {
        edtPedidoDestino->SetText(escolha.AsString());
        edtPedidoDestinoExit(edtPedidoDestino);
    }
}

// Runs one transfer from origem to destino, or its undoing, through a form created for that single
// call. The result says whether the transfer finished or the undo succeeded. All transfers and
// undos of this dialog go through here.
bool TF_eDocCancelamento::transferir(double origem, double destino, bool desfazer)
{
    F_ExportacaoProdutosExpedidos = CreateForm<TF_ExportacaoProdutosExpedidos>(this);
    // Frees the form on each way out, including an exception, and clears the global pointer so it
    // cannot refer to a destroyed form. The return values below are read before this destructor
    // runs, so taking vFinalizadaTransferencia from the form is in order.
    struct Libera {
        ~Libera()
        {
            if (F_ExportacaoProdutosExpedidos)
                F_ExportacaoProdutosExpedidos->Free();
            F_ExportacaoProdutosExpedidos = nullptr;
        }
    } libera;
    if (desfazer)
        return F_ExportacaoProdutosExpedidos->DesfazerTransferenciaPedidoOrigemDestino(origem, destino);
    F_ExportacaoProdutosExpedidos->SetarPedidoOrigemDestino(origem, destino);
    return F_ExportacaoProdutosExpedidos->vFinalizadaTransferencia;
}

void TF_eDocCancelamento::btnTranferenciaExpedicaoClick(QObject*)
{
    // Refreshes vPedidoDestino from the edit first. An empty or unreadable number gives 0 and the
    // click does nothing.
    CarregaDadosCancelamento();
    if (vPedidoDestino < 1 || !selecaoAberta())
        return;
    const bool finalizada = transferir(selecao()->FieldByName(QStringLiteral("sequencial_pedido"))->AsFloat(), vPedidoDestino, false);
    ckbRealizaTransferencia->SetChecked(finalizada);
    // Recorded even when the transfer is incomplete, because part of the items may have moved.
    // Changing the order later then goes through the undo in edtPedidoDestinoExit.
    oldPedido = vPedidoDestino;
    if (finalizada)
        MessageDlg(QStringLiteral("Transferência Concluída"), mtInformation, {mbOK});
    else
        MessageDlg(edoccancelamento_local::kRestaramItens + QStringLiteral("\"Transferência Expedição\""), mtWarning, {mbOK});
}

void TF_eDocCancelamento::dtsDocumentosComLeitorDataChange()
{
    // Data changes also arrive while arruma rewrites the rows and before the form is visible.
    // Checking then would raise warnings about values the clerk never entered.
    if (!fechando_ && rdbDesistenciaVenda->Checked() && Visible())
        ValidarRecepcaoFisica();
}

// Enter in the reason's input column checks the row and moves to the next one, so the clerk can
// fill in the documents in sequence. Other keys and columns are left alone. A failed check aborts
// before the move, which keeps the cursor on the row to be corrected.
void TF_eDocCancelamento::cxGrid2Level1NotasFatEditKeyDown(TcxGridColumn* Item, int& Key)
{
    const bool desistencia = rdbDesistenciaVenda->Checked();
    TcxGridColumn* editavel = desistencia ? cxGrid2Level1NotasFatRecepcaoFisica : cxGrid2Level1NotasFatPedidoDestino;
    if (Key != int(VK_RETURN) || Item != editavel)
        return;
    if (selecaoAberta()) {
        TQuery* q = selecao();
        if (Item == cxGrid2Level1NotasFatPedidoDestino) {
            // The order the row held before this entry is the last one accepted for it.
            const double anterior = q->FieldByName(QStringLiteral("sequencial_pedido_destino"))->OldValue().IsNull()
                                        ? 0
                                        : q->FieldByName(QStringLiteral("sequencial_pedido_destino"))->OldValue().AsFloat();
            const double atual = q->FieldByName(QStringLiteral("sequencial_pedido_destino"))->AsFloat();
            // Replacing an order means undoing the transfer to it. If a row goes from 700 to 800
            // and the undo for 700 is refused, 700 is written back so the row keeps naming the
            // order that holds the items.
            if (anterior > 0 && atual != anterior
                && !DesfazerTransferenciaAnterior(q->FieldByName(QStringLiteral("sequencial_pedido"))->AsFloat(), anterior)) {
                if (q->State() != dsEdit)
                    q->Edit();
                q->FieldByName(QStringLiteral("sequencial_pedido_destino"))->SetAsFloat(anterior);
            }
        }
        ValidaPedidoDestino();
    }
    if (selecaoAberta() && !selecao()->Eof())
        selecao()->Next();
    Key = 0;
}

void TF_eDocCancelamento::cxGrid2Level1NotasFatRecepcaoFisicaPropertiesButtonClick(int)
{
    Variant escolha;
    framework::F_PesquisaGlobal5->Open(SqlPesquisaRecepcaoFisica(), 1, escolha, QString(), framework::pgWordSearch,
                                       Variant(QStringLiteral("Contendo")), Variant(1));
    if (!escolha.IsNull() && !escolha.AsString().isEmpty()) {
        // The query is put in edit state before the field is written, unless the clerk was already
        // editing the row. The change is not posted here.
        if (selecao()->State() != dsEdit)
            selecao()->Edit();
        selecao()->FieldByName(QStringLiteral("id_recepcao_produto"))->SetAsFloat(escolha.AsFloat());
    }
}

void TF_eDocCancelamento::cxGrid2Level1NotasFatPedidoDestinoPropertiesButtonClick(int)
{
    Variant escolha;
    framework::F_PesquisaGlobal5->Open(SqlPesquisaPedidoDestino(), 1, escolha, QString(), framework::pgWordSearch,
                                       Variant(QStringLiteral("Contendo")), Variant(2));
    if (!escolha.IsNull() && !escolha.AsString().isEmpty()) {
        if (selecao()->State() != dsEdit)
            selecao()->Edit();
        selecao()->FieldByName(QStringLiteral("sequencial_pedido_destino"))->SetAsFloat(escolha.AsFloat());
    }
}

// Transfers the items of one grid row. Success is reported at once; an incomplete transfer is
// recorded in the row's flag, and the clerk is warned about it on confirming, by
// VerificaTransferenciaConcluida.
void TF_eDocCancelamento::cxGrid2Level1NotasFatbotaoTranferenciaExpedicaoPropertiesButtonClick(int)
{
    if (!selecaoAberta())
        return;
    TQuery* q = selecao();
    vPedidoDestino = rdbNovoFaturamento->Checked() ? qint32(q->FieldByName(QStringLiteral("sequencial_pedido_destino"))->AsInteger()) : 0;
    if (vPedidoDestino <= 0)
        return;
    const bool finalizada = transferir(q->FieldByName(QStringLiteral("sequencial_pedido"))->AsFloat(), vPedidoDestino, false);
    if (finalizada)
        MessageDlg(QStringLiteral("Transferência Concluída"), mtInformation, {mbOK});
    if (q->State() != dsEdit)
        q->Edit();
    q->FieldByName(QStringLiteral("finalizada_tranferencia_pedido"))->SetAsInteger(finalizada ? 1 : 0);
    q->Post();
}

// Last gate before confirming: reads the mark for a single document, or requires the flag to be 1
// on each row of the visible grid. Flags of 1, 0 and 1 give false. When neither control is on
// screen there is nothing to verify and the answer is true.
bool TF_eDocCancelamento::VerificaTransferenciaConcluida()
{
    bool resultado = true;
    try {
        if (pnlRealizouTransferencia->Visible() && vNotaFaturamento) {
            resultado = ckbRealizaTransferencia->Checked();
        } else if (pnlDocumentosItensLeitor->Visible() && selecaoAberta()) {
            for (selecao()->First(); !selecao()->Eof(); selecao()->Next())
                resultado = resultado && selecao()->FieldByName(QStringLiteral("finalizada_tranferencia_pedido"))->AsInteger() == 1;
        }
    } catch (const std::exception&) {
        // A failure while reading the rows counts as unfinished, so an error blocks the
        // confirmation instead of letting it through.
        resultado = false;
    }
    if (!resultado)
        MessageDlg(QStringLiteral("ATENÇÃO!\r") + edoccancelamento_local::kRestaramItens + QStringLiteral("\"Transferência Expedição."), mtWarning, {mbOK});
    return resultado;
}

// Undoes the transfers made from this dialog and returns false if one could not be undone. Callers
// use that to keep the old order, the old reason or the form itself. After confirmation, outside
// the romaneio case or with a closed selection there is nothing to undo and it returns true.
bool TF_eDocCancelamento::DesfazerTransferencias()
{
    bool resultado = true;
    if (!(vNotaFaturamento && selecaoAberta() && !vConfirma))
        return resultado;
    TQuery* q = selecao();
    // A known order number is enough to get here, even if no transfer was made. What there is to
    // undo is left to DesfazerTransferenciaPedidoOrigemDestino.
    if (edtPedidoDestino->isVisibleTo(this) && edtPedidoDestino->isEnabled() && vPedidoDestino > 0) {
        resultado = transferir(q->FieldByName(QStringLiteral("sequencial_pedido"))->AsFloat(), vPedidoDestino, true);
    } else if (pnlDocumentosItensLeitor->Visible()) {
        for (q->First(); !q->Eof(); q->Next()) {
            vPedidoDestino = rdbNovoFaturamento->Checked() ? qint32(q->FieldByName(QStringLiteral("sequencial_pedido_destino"))->AsInteger()) : 0;
            // After a refusal the remaining rows are walked but not undone. With destinations 700,
            // 800 and 900 and a refusal at 800, the first row is undone and has its flag cleared,
            // while the other two keep theirs. The flags therefore still tell which transfers
            // stand.
            if (vPedidoDestino > 0 && resultado) {
                resultado = transferir(q->FieldByName(QStringLiteral("sequencial_pedido"))->AsFloat(), vPedidoDestino, true);
                if (resultado) {
                    if (q->State() != dsEdit)
                        q->Edit();
                    q->FieldByName(QStringLiteral("finalizada_tranferencia_pedido"))->SetAsInteger(0);
                    q->Post();
                }
            }
        }
    }
    return resultado;
}

// Undoes the transfer of a single row to the order it had before, leaving the other rows alone.
// With no valid pair of orders, or after confirmation, it returns true so the caller accepts the
// new value.
bool TF_eDocCancelamento::DesfazerTransferenciaAnterior(double AOrigem, double ADestino)
{
    if (!(vNotaFaturamento && selecaoAberta() && !vConfirma && AOrigem > 0 && ADestino > 0))
        return true;
    return transferir(AOrigem, ADestino, true);
}

// Confirms the cancellation. The steps go from cheap to final: justification, reason, mandatory
// fields, finished transfers and then the hand-over to the manager. Each failing step leaves the
// form open with nothing handed over.
void TF_eDocCancelamento::SpeedButton3Click(QObject*)
{
    validaJustificativa(MemoJustificativaCancelamento->Text());
    if (vNotaFaturamento) {
        const bool desistencia = rdbDesistenciaVenda->Checked();
        const bool novo = rdbNovoFaturamento->Checked();
        if (!desistencia && !novo)
            edoccancelamento_local::aviso(QStringLiteral("ATENÇÃO! Informe o Motivo do Cancelamento. Por favor verifique!"));
        if (pnlDocumentosItensLeitor->Visible() && selecaoAberta()) {
            TQuery* q = selecao();
            // Stopping inside the loop leaves the cursor on the incomplete document, so the grid
            // stands on the row that the message names.
            for (q->First(); !q->Eof(); q->Next()) {
                const QString doc = q->FieldByName(QStringLiteral("numero_documento"))->AsString();
                if (desistencia && q->FieldByName(QStringLiteral("id_recepcao_produto"))->IsNull() && vExigeRecepcaoFisicaDesistencia) {
                    MessageDlg(QStringLiteral("ATENÇÃO!\rPara o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção Física "
                                              "encerrada para Documento Nº ")
                                   + doc + QStringLiteral(",\r e a mesma se encontra sem preenchimento! Por favor, verifique!"),
                               mtWarning, {mbOK});
                    return;
                }
                if (novo && q->FieldByName(QStringLiteral("sequencial_pedido_destino"))->IsNull()) {
                    MessageDlg(QStringLiteral("ATENÇÃO!\rPara o motivo \"Novo Faturamento\" é obrigatório informar um Pedido de Destino para "
                                              "Documento Nº ")
                                   + doc + QStringLiteral(",\r e o mesmo se encontra sem preenchimento! Por favor, verifique!"),
                               mtWarning, {mbOK});
                    return;
                }
            }
        } else {
            // A reception is demanded just when the company's parameter requires it and reader
            // items exist, whereas a destination order is always demanded for "Novo Faturamento".
            // The focus goes to the empty field before aborting.
            if (desistencia && vExistePedidoItensLeitor && vExigeRecepcaoFisicaDesistencia && edtRecepcaoFisica->Text().isEmpty()) {
                MessageDlg(QStringLiteral("ATENÇÃO! Para o motivo \"Desistência da Venda\" é obrigatório informar uma Recepção Física encerrada e "
                                          "a mesma se encontra sem preenchimento! Por favor, verifique!"),
                           mtWarning, {mbOK});
                if (edtRecepcaoFisica->CanFocus())
                    edtRecepcaoFisica->SetFocus();
                Abort();
            }
            if (novo && edtPedidoDestino->Text().isEmpty()) {
                MessageDlg(QStringLiteral("ATENÇÃO! Para o motivo \"Novo Faturamento\" é obrigatório informar uma Pedido de Destino e o mesmo se "
                                          "encontra sem preenchimento! Por favor, verifique!"),
                           mtWarning, {mbOK});
                if (edtPedidoDestino->CanFocus())
                    edtPedidoDestino->SetFocus();
                Abort();
            }
        }
        if (!VerificaTransferenciaConcluida())
            return;
    }
    // Lifted before the hand-over, so the manager sees the whole selection again, including
    // documents without reader items.
    if (selecaoAberta())
        selecao()->SetFiltered(false);
    // Companies that use NF-e have imprime forced to 0; for the others the member goes to the
    // manager with the value it already has.
    if (!manager_->Q_ParametrosVendas->IsEmpty() && manager_->Q_ParametrosVendas->FieldByName(QStringLiteral("utiliza_nfe"))->AsInteger() == 1)
        imprime = 0;
    CarregaDadosCancelamento();
    manager_->dadosCancelamento(MemoJustificativaCancelamento->Text(), vMotivoCancelamento, imprime, vRecepcaoFisica, vPedidoDestino, true);
    // Must be set before Close(), because closing runs DesfazerTransferencias through the close
    // query. With vConfirma still false, the transfers just confirmed would be undone.
    vConfirma = true;
    Close();
}

// Leaves without cancelling: the last argument, false, tells the manager so, while the typed
// values are still passed along. Reading the fields first also gives the undo that runs on closing
// the order number currently in the edit.
void TF_eDocCancelamento::B_SairClick(QObject*)
{
    CarregaDadosCancelamento();
    manager_->dadosCancelamento(MemoJustificativaCancelamento->Text(), vMotivoCancelamento, 0, vRecepcaoFisica, vPedidoDestino, false);
    if (selecaoAberta())
        selecao()->SetFiltered(false);
    Close();
}

void TF_eDocCancelamento::FormClose(QObject*, bool& permitir)
{
    // If a transfer cannot be undone the form stays open, since closing would leave items moved
    // for a cancellation that was never confirmed. After a confirmation DesfazerTransferencias
    // returns true at once and the form closes.
    permitir = DesfazerTransferencias();
    if (permitir && selecaoAberta())
        selecao()->SetFiltered(false);
}

} // namespace korvel::edoc
