/*
 * Builds two small windows entirely in code: one collects the data of a recipient-manifestation
 * event, the other lists the events recorded for one access key. The first does no sending: its
 * buttons only set the modal result, so whoever opened it reads the keys, date, offset, event and
 * justification from its controls afterwards. The second hangs a grid and a memo on one query
 * through a shared data source, so the web service return shown belongs to the grid's current row.
 * Its constructor leaves the query closed, and the key must be bound to :CHAVE before the query is
 * opened.
 */
#include "invoices/U_Notas_Destinadas_Mde.h"

#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

namespace korvel::invoices {

using namespace korvel::ui;

namespace {
namespace notas_destinadas_mde_local {
// The coordinates are relative to pai, which is why the same helper serves both the form and the
// bottom panel of the history. The height is fixed at 18, so the dialog's controls start 20 below
// their label, as with 156 and 176.
TLabel* rotulo(QWidget* pai, const QString& texto, int left, int top, int width)
{
    auto* l = new TLabel(pai);
    l->SetCaption(texto);
    l->SetBounds(left, top, width, 18);
    return l;
}
} // namespace notas_destinadas_mde_local
} // namespace

TF_Notas_Destinadas_Mde::TF_Notas_Destinadas_Mde(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_Notas_Destinadas_Mde"));
    SetCaption(QStringLiteral("Manifestação do Destinatário"));
    SetClientSize(560, 400);
    notas_destinadas_mde_local::rotulo(this, QStringLiteral("Chaves"), 8, 8, 100);
    Memo1 = new TMemo(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->SetReadOnly(true);
    Memo1->SetBounds(8, 28, 544, 120);
    notas_destinadas_mde_local::rotulo(this, QStringLiteral("Data Evento"), 8, 156, 100);
    cxDataEvento = new TcxDateEdit(this);
    cxDataEvento->setObjectName(QStringLiteral("cxDataEvento"));
    // FormCreate stores a time as well as a day, and this makes that time visible and editable.
    cxDataEvento->SetShowTime(true);
    cxDataEvento->SetBounds(8, 176, 160, 24);
    notas_destinadas_mde_local::rotulo(this, QStringLiteral("Fuso"), 176, 156, 60);
    edFuso = new TEdit(this);
    edFuso->setObjectName(QStringLiteral("edFuso"));
    // The offset is kept as text apart from the date edit, starts at -03:00 and can be changed by
    // the user.
    edFuso->SetText(QStringLiteral("-03:00"));
    edFuso->SetBounds(176, 176, 64, 24);
    notas_destinadas_mde_local::rotulo(this, QStringLiteral("Evento"), 248, 156, 100);
    ComboBox1 = new TComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The list style keeps the user to the six entries, so the choice can be read as an index from
    // 0 to 5 in the order given here. Reordering the entries changes what each index means.
    ComboBox1->SetStyle(csDropDownList);
    ComboBox1->SetItems({QStringLiteral("Conhecimento da Operação"), QStringLiteral("Confirmação da Operação"),
                         QStringLiteral("Desconhecimento da Operação"), QStringLiteral("Operação não realizada"),
                         QStringLiteral("Desacordo"), QStringLiteral("Cancelamento Desacordo")});
    ComboBox1->SetItemIndex(0);
    ComboBox1->SetBounds(248, 176, 304, 24);
    notas_destinadas_mde_local::rotulo(this, QStringLiteral("Justificativa"), 8, 208, 100);
    Memo2 = new TMemo(this);
    Memo2->setObjectName(QStringLiteral("Memo2"));
    Memo2->SetBounds(8, 228, 544, 120);
    B_Envia = new TButton(this);
    B_Envia->setObjectName(QStringLiteral("B_Envia"));
    B_Envia->SetCaption(QStringLiteral("Envia"));
    B_Envia->SetBounds(376, 360, 84, 30);
    B_Cancela = new TButton(this);
    B_Cancela->setObjectName(QStringLiteral("B_Cancela"));
    B_Cancela->SetCaption(QStringLiteral("&Cancela"));
    B_Cancela->SetBounds(468, 360, 84, 30);
    // Nothing is checked before mrOk is set, so the caller receives the fields as typed, including
    // an empty justification.
    B_Envia->OnClick = [this](QObject*) { SetModalResult(mrOk); };
    B_Cancela->OnClick = [this](QObject*) { SetModalResult(mrCancel); };
    OnCreate = [this](QObject* s) { FormCreate(s); };
}

void TF_Notas_Destinadas_Mde::FormCreate(QObject*)
{
    // The event's date and time: the edit's own setter keeps the day only.
    cxDataEvento->setDateTime(ToQDateTime(ui::Now()));
}

TF_HistoricoManifesto::TF_HistoricoManifesto(QWidget* owner) : TForm(owner)
{
    setObjectName(QStringLiteral("F_HistoricoManifesto"));
    SetCaption(QStringLiteral("Histórico de Manifestação do Destinatário"));
    SetClientSize(900, 420);
    Q_Historico = new TQuery(this);
    Q_Historico->setObjectName(QStringLiteral("Q_Historico"));
    Q_Historico->SetDatabaseName(QStringLiteral("Data_Base"));
    // DECODE accepts a digit or a two-letter code for the same event, so '1' and 'CO' both read
    // "Confirmação da Operação"; a code outside the list gives a null description. H.* keeps the
    // raw EVENTO beside it. The newest event comes first, and of two with the same date the higher
    // identifier wins.
    Q_Historico->SQL().SetText(QStringLiteral(
        "SELECT H.*, DECODE(H.EVENTO, '1', 'Confirmação da Operação', 'CO', 'Confirmação da Operação',\n"
        "                             '2', 'Ciência da Operação', 'CC', 'Ciência da Operação',\n"
        "                             '3', 'Desconhecimento', 'DO', 'Desconhecimento',\n"
        "                             '4', 'Operação não Realizada', 'OR', 'Operação não Realizada',\n"
        "                             'X', 'Desacordo') DESCR_EVENTO\n"
        "  FROM KORVEL_NFE.HISTORICO_MANIFESTO H\n"
        " WHERE H.CHAVE_ACESSO = :CHAVE\n"
        " ORDER BY H.DATA_EVENTO DESC, H.ID_HISTORICO_MANIFESTO DESC"));
    DS_Historico = new TDataSource(this);
    DS_Historico->SetDataSet(Q_Historico);

    auto* topo = new TPanel(this);
    topo->SetAlign(alTop);
    topo->SetHeight(38);
    B_Grava = new TButton(topo);
    B_Grava->setObjectName(QStringLiteral("B_Grava"));
    B_Grava->SetCaption(QStringLiteral("&Sincronizar"));
    B_Grava->SetHint(QStringLiteral("Envia Ciencia da Operação para verificar situação da nota"));
    B_Grava->SetBounds(8, 4, 110, 30);
    B_Grava->SetVisible(false);
    auto* rodape = new TPanel(this);
    rodape->SetAlign(alBottom);
    rodape->SetHeight(110);
    notas_destinadas_mde_local::rotulo(rodape, QStringLiteral("   Retorno Web Service"), 0, 2, 200);
    mmRetorno = new TDBMemo(rodape);
    mmRetorno->setObjectName(QStringLiteral("mmRetorno"));
    mmRetorno->SetDataSource(DS_Historico);
    mmRetorno->SetDataField(QStringLiteral("WEBSERVICE_RETORNO"));
    mmRetorno->SetReadOnly(true);
    mmRetorno->SetBounds(4, 22, 892, 84);
    grd_Historico = new TcxGrid(this);
    grd_Historico->setObjectName(QStringLiteral("grd_Historico"));
    grd_Historico->SetAlign(alClient);
    // Editing is off because the grid only displays the history.
    view_Historico = new TcxGridDBTableView(this, QStringLiteral("view_Historico"));
    view_Historico->SetEditing(false);
    view_Historico->DataController()->SetDataSource(DS_Historico);
    struct Coluna {
        const char* campo;
        const char* titulo;
        int largura;
        bool visivel;
    };
    // The last two columns are created but hidden, which keeps the identifier and the raw event
    // code in the view without showing them.
    static const Coluna colunas[] = {
        {"CHAVE_ACESSO", "Chave", 300, true}, {"DESCR_EVENTO", "Evento", 170, true}, {"DATA_EVENTO", "Data Evento", 130, true},
        {"USUARIO", "Usuário", 90, true},     {"JUSTIFICATIVA", "Justificativa", 200, true},
        {"ID_HISTORICO_MANIFESTO", "Id", 40, false}, {"EVENTO", "Código", 40, false},
    };
    for (const Coluna& c : colunas) {
        TcxGridColumn* col = view_Historico->CreateColumn(QStringLiteral("view_Historico") + QString::fromLatin1(c.campo));
        // Titles carry accents, as in "Usuário", and need UTF-8 decoding, while the field names
        // are plain ASCII.
        col->SetCaption(QString::fromUtf8(c.titulo));
        col->SetFieldName(QString::fromLatin1(c.campo));
        col->SetWidth(c.largura);
        col->SetVisible(c.visivel);
    }
    grd_Historico->SetView(view_Historico);
    // Runs once the panels and grid have their alignment: of the 420 height, the top takes 38 and
    // the bottom 110, which leaves 272 to the grid.
    AlignControls();
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
}

// Closing first makes Open run the statement again, with the key already bound to :CHAVE, so rows
// recorded since the last reading appear.
void TF_HistoricoManifesto::B_GravaClick(QObject*)
{
    Q_Historico->Close();
    Q_Historico->Open();
}

} // namespace korvel::invoices
