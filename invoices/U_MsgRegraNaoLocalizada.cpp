// The window of missing entry-tax rules: the item's group on top, then one box per missing rule,
// stacked in the order ICMS, IPI, PIS/COFINS.
#include "invoices/U_MsgRegraNaoLocalizada.h"

#include "platform/data/query.h"
#include "platform/ui/dbcontrols.h"


namespace korvel::invoices {

using namespace korvel::ui;

namespace {
namespace msg_regra_nao_localizada_local {

// Client size in pixels; the panel widths and the button's position are derived from it.
const int kLarguraMsgRegra = 618;
const int kAlturaMsgRegra = 498;

// Places a caption with a data-bound, display-only edit under it, 36 pixels high in all. The edit
// is named after its column, and CODIGO_NCM appears in three boxes, so that name does not identify
// a single control.
TDBEdit* campoMsgRegra(QWidget* pai, const QString& legenda, TDataSource* fonte, const char* coluna, int x, int y, int w)
{
    auto* l = new TLabel(pai);
    l->SetCaption(legenda);
    l->SetBounds(x, y, w + 40, 15);
    auto* e = new TDBEdit(pai);
    e->setObjectName(QStringLiteral("edt") + QString::fromLatin1(coluna));
    e->SetBounds(x, y + 15, w, 21);
    e->SetDataSource(fonte);
    e->SetDataField(QString::fromLatin1(coluna));
    // Read-only, out of the tab order and in the button-face colour, so the field shows data
    // without looking editable.
    e->SetReadOnly(true);
    e->SetTabStop(false);
    e->SetColor(clBtnFace());
    return e;
}

// Looks the same as campoMsgRegra but has no data source, because its text is a description that
// ChamaTela derives from a numeric code.
TEdit* textoMsgRegra(QWidget* pai, const char* nome, const QString& legenda, int x, int y, int w)
{
    auto* l = new TLabel(pai);
    l->SetCaption(legenda);
    l->SetBounds(x, y, w + 40, 15);
    auto* e = new TEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->SetBounds(x, y + 15, w, 21);
    e->SetReadOnly(true);
    e->SetTabStop(false);
    e->SetColor(clBtnFace());
    return e;
}

// alTop stacks the boxes and lets the realignment in ChamaTela close the gap a hidden one leaves,
// so no box has a fixed top.
TGroupBox* caixaMsgRegra(QWidget* pai, const char* nome, const QString& legenda, int altura)
{
    auto* g = new TGroupBox(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->SetCaption(legenda);
    g->SetHeight(altura);
    g->SetAlign(alTop);
    return g;
}

} // namespace msg_regra_nao_localizada_local
} // namespace

// Both data sources are bound to the edits, but only nota is kept, since ChamaTela later reads
// codes from it.
TF_MsgRegraNaoLocalizada::TF_MsgRegraNaoLocalizada(QWidget* owner, TDataSource* nota, TDataSource* item) : TForm(owner), nota_(nota)
{
    setObjectName(QStringLiteral("F_MsgRegraNaoLocalizada"));
    SetCaption(QStringLiteral("ATENÇÃO"));
    SetClientSize(msg_regra_nao_localizada_local::kLarguraMsgRegra, msg_regra_nao_localizada_local::kAlturaMsgRegra);
    SetPosition(poScreenCenter);
    SetBorderStyle(bsSingle);
    SetBorderIcons(biSystemMenu);

    pnlTopo = new TPanel(this);
    pnlTopo->setObjectName(QStringLiteral("pnlTopo"));
    pnlTopo->SetBevelOuter(bvNone);
    // The height of 150 holds the title, which ends at 42, and the item box, which runs from 46 to
    // 146.
    pnlTopo->SetBounds(0, 0, msg_regra_nao_localizada_local::kLarguraMsgRegra, 150);
    pnlTopo->SetAlign(alTop);
    lblTitulo = new TLabel(pnlTopo);
    lblTitulo->setObjectName(QStringLiteral("lblTitulo"));
    lblTitulo->SetCaption(QStringLiteral("Não foram localizadas todas as Regras de Impostos necessárias para realizar a entrada desse produto."));
    lblTitulo->SetBounds(8, 8, msg_regra_nao_localizada_local::kLarguraMsgRegra - 16, 34);
    lblTitulo->setWordWrap(true);
    QFont fonte = lblTitulo->font();
    fonte.setBold(true);
    lblTitulo->SetFont(fonte);
    // Qt draws a label's text in the WindowText role, so changing that one colour is enough.
    QPalette paleta = lblTitulo->palette();
    paleta.setColor(QPalette::WindowText, Qt::red);
    lblTitulo->setPalette(paleta);
    gbItem = new TGroupBox(pnlTopo);
    gbItem->setObjectName(QStringLiteral("gbItem"));
    gbItem->SetCaption(QStringLiteral(" Ítem da Nota Entrada "));
    gbItem->SetBounds(8, 46, msg_regra_nao_localizada_local::kLarguraMsgRegra - 16, 100);
    msg_regra_nao_localizada_local::campoMsgRegra(gbItem, QStringLiteral("Data Entrada"), nota, "DATA_ENTRADA", 8, 16, 90);
    msg_regra_nao_localizada_local::campoMsgRegra(gbItem, QStringLiteral("Categoria"), nota, "SEQUENCIAL_CATEGORIA_ENTRADA", 106, 16, 60);
    msg_regra_nao_localizada_local::campoMsgRegra(gbItem, QString(), nota, "NOME_CATEGORIA", 172, 16, 420);
    // The second row starts at 56 because the first one, from 16, ends at 52.
    msg_regra_nao_localizada_local::campoMsgRegra(gbItem, QStringLiteral("Produto"), item, "CODIGO_MATERIAL", 8, 56, 90);
    msg_regra_nao_localizada_local::campoMsgRegra(gbItem, QString(), item, "NOME_MATERIAL", 106, 56, 486);

    pnlRegras = new TPanel(this);
    pnlRegras->setObjectName(QStringLiteral("pnlRegras"));
    pnlRegras->SetBevelOuter(bvNone);
    pnlRegras->SetAlign(alClient);
    // Heights follow the rows: 104 holds two, from 20 and from 60, and 68 holds one. All three
    // boxes together take 276, so they end at 426, above the button's top at 464.
    gbICMS = msg_regra_nao_localizada_local::caixaMsgRegra(pnlRegras, "gbICMS", QStringLiteral(" Regra de ICMS não localizada "), 104);
    msg_regra_nao_localizada_local::campoMsgRegra(gbICMS, QStringLiteral("UF Origem"), nota, "UF_CLIENTE_FORNECEDOR", 8, 20, 60);
    msg_regra_nao_localizada_local::campoMsgRegra(gbICMS, QStringLiteral("UF Destino"), nota, "UF_EMPRESA", 80, 20, 60);
    msg_regra_nao_localizada_local::campoMsgRegra(gbICMS, QStringLiteral("NCM"), item, "CODIGO_NCM", 152, 20, 100);
    DBEdit6 = msg_regra_nao_localizada_local::textoMsgRegra(gbICMS, "DBEdit6", QStringLiteral("Natureza"), 8, 60, 200);
    DBEdit7 = msg_regra_nao_localizada_local::textoMsgRegra(gbICMS, "DBEdit7", QStringLiteral("Enquadramento"), 216, 60, 200);
    gbIPI = msg_regra_nao_localizada_local::caixaMsgRegra(pnlRegras, "gbIPI", QStringLiteral(" Regra de IPI não localizada "), 68);
    msg_regra_nao_localizada_local::campoMsgRegra(gbIPI, QStringLiteral("NCM"), item, "CODIGO_NCM", 8, 20, 100);
    msg_regra_nao_localizada_local::campoMsgRegra(gbIPI, QStringLiteral("Fornecedor"), nota, "CODIGO_FORNECEDOR", 116, 20, 70);
    msg_regra_nao_localizada_local::campoMsgRegra(gbIPI, QString(), nota, "RAZAO_SOCIAL_FORNECEDOR", 192, 20, 400);
    gbPISCOFINS = msg_regra_nao_localizada_local::caixaMsgRegra(pnlRegras, "gbPISCOFINS", QStringLiteral(" Regra de PIS/COFINS não localizada "), 104);
    msg_regra_nao_localizada_local::campoMsgRegra(gbPISCOFINS, QStringLiteral("NCM"), item, "CODIGO_NCM", 8, 20, 100);
    msg_regra_nao_localizada_local::campoMsgRegra(gbPISCOFINS, QStringLiteral("Fornecedor"), nota, "CODIGO_FORNECEDOR", 116, 20, 70);
    msg_regra_nao_localizada_local::campoMsgRegra(gbPISCOFINS, QString(), nota, "RAZAO_SOCIAL_FORNECEDOR", 192, 20, 400);
    DBEdit15 = msg_regra_nao_localizada_local::textoMsgRegra(gbPISCOFINS, "DBEdit15", QStringLiteral("Enquadramento"), 8, 60, 200);

    // pnlRegras takes the rest of the client area, so the button lies over its lower part. Being
    // created after the panel puts it on top in Qt's sibling order.
    cxButton1 = new TButton(this);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    cxButton1->SetCaption(QStringLiteral("OK"));
    cxButton1->SetBounds(msg_regra_nao_localizada_local::kLarguraMsgRegra - 96, msg_regra_nao_localizada_local::kAlturaMsgRegra - 34, 88, 26);
    cxButton1->OnClick = [this](QObject* s) { cxButton1Click(s); };
    OnClose = [this](QObject* s, TCloseAction& a) { FormClose(s, a); };
    AlignControls();
    // Fixing the size comes after the alignment, so the window is frozen at its final layout.
    setFixedSize(size());
}

// Shows only the boxes whose flag is set, fills in the descriptions and blocks until the window
// closes. Closing asks for the form to be freed, so it must have been created with new and must
// not be used after this call.
void TF_MsgRegraNaoLocalizada::ChamaTela(bool FaltaICMS, bool FaltaIPI, bool FaltaPISCOFINS)
{
    gbICMS->SetVisible(FaltaICMS);
    gbIPI->SetVisible(FaltaIPI);
    gbPISCOFINS->SetVisible(FaltaPISCOFINS);
    // Needed after the visibility changes; otherwise a hidden box would leave its space empty.
    pnlRegras->AlignControls();
    TDataSet* nota = nota_ ? nota_->DataSet() : nullptr;
    // A missing dataset, a missing column and a null value all read as 0, which falls into the
    // default branch below.
    auto numero = [nota](const char* nome) {
        TField* f = nota ? nota->FindField(QString::fromLatin1(nome)) : nullptr;
        return !f || f->IsNull() ? 0 : int(f->AsInteger());
    };
    // Code 3 shows "Operador Logístico"; 0 or an unlisted code clears the field.
    switch (numero("NATUREZA_ESTABELECIMENTO")) {
    case 1: DBEdit6->SetText(QStringLiteral("Distribuidor")); break;
    case 2: DBEdit6->SetText(QStringLiteral("Fabricante")); break;
    case 3: DBEdit6->SetText(QStringLiteral("Operador Logístico")); break;
    case 4: DBEdit6->SetText(QStringLiteral("Importador")); break;
    default: DBEdit6->SetText(QString()); break;
    }
    switch (numero("ENQUADRAMENTO")) {
    case 1: DBEdit7->SetText(QStringLiteral("Consumidor")); break;
    case 2: DBEdit15->SetText(QStringLiteral("Simples Nacional")); break;
    default: DBEdit15->SetText(QString()); break;
    }
    ShowModal();
}

// Goes through Close, so the button and the system menu both end in FormClose.
void TF_MsgRegraNaoLocalizada::cxButton1Click(QObject*) { Close(); }

// caFree makes the form destroy itself once closed, so a new one is needed for the next message.
void TF_MsgRegraNaoLocalizada::FormClose(QObject*, TCloseAction& Action) { Action = caFree; }

// Neither the user nor the program changes its size.
void TF_MsgRegraNaoLocalizada::FormCanResize(QObject*, int&, int&, bool& Resize) { Resize = false; }

} // namespace korvel::invoices
