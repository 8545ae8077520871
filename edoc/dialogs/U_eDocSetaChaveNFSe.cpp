/*
 * Applies a verification key typed by the clerk to a rejected NFS-e in the outside manager's
 * database. The constructor lays out the dialog and prepares one parameterised update; B_OKClick
 * checks the input, opens the ODBC connection, runs the update and judges success by the number of
 * rows changed. The base's OK handling runs only after a row was changed.
 */
#include "edoc/dialogs/U_eDocSetaChaveNFSe.h"

#include "platform/core/exceptions.h"
#include "platform/odbc/odbc.h"
#include "platform/ui/controls.h"
#include "platform/ui/services.h"

#include <QDate>

namespace korvel::edoc {

using namespace korvel::ui;

// The connection is created without an owner, so the dialog has to delete it.
TF_eDocSetaChaveNFSe::~TF_eDocSetaChaveNFSe() { delete Database1; }

TF_eDocSetaChaveNFSe::TF_eDocSetaChaveNFSe(QWidget* owner) : TFilter(owner)
{
    setObjectName(QStringLiteral("F_eDocSetaChaveNFSe"));
    SetCaption(QStringLiteral("Informe Chave NFSe"));
    SetClientSize(481, 229);
    SetPosition(poScreenCenter);
    const int topo = 44;
    Label3 = new TLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->SetCaption(QStringLiteral("NFSe"));
    Label3->SetBounds(16, topo + 6, 120, 16);
    edNFSe = new TEdit(this);
    edNFSe->setObjectName(QStringLiteral("edNFSe"));
    edNFSe->SetBounds(16, topo + 24, 120, 24);
    // The clerk cannot type here: the number must be filled in by code before OK, because
    // B_OKClick refuses an empty one.
    edNFSe->SetEnabled(false);
    edNFSe->SetTabStop(false);
    Label1 = new TLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->SetCaption(QStringLiteral("Informe Chave Consultada na Prefeitura"));
    Label1->SetBounds(150, topo + 6, 310, 16);
    edChave = new TEdit(this);
    edChave->setObjectName(QStringLiteral("edChave"));
    edChave->SetBounds(150, topo + 24, 200, 24);
    edChave->SetCharCase(ecUpperCase);
    Label2 = new TLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->SetCaption(QStringLiteral("É necessário informar manualmente a chave da nota consultada na prefeitura. Porque por algum motivo "
                                      "a prefeitura não retornou essa chave da nota que é composta por 8 letras separadas por um hifen, "
                                      "por exemplo: ABCD-XYZW"));
    Label2->SetBounds(16, topo + 62, 450, 110);
    Label2->setWordWrap(true);
    Label2->setStyleSheet(QStringLiteral("color: red;"));

    // The manager's own database through the workstation's data source: no log-in, each
    // statement committed by the data source itself.
    Database1 = new odbc::TOdbcConnection(QStringLiteral("EdocNFSe"));
    // The placeholders are positional, so the value list in B_OKClick must keep this order: four
    // SET values, then the RPS number. Since a success turns REJEITADA into ENVIADA, a second run
    // for the same RPS matches no row.
    Q_SetaChave = QStringLiteral(
        "UPDATE \"TspdNFSe\"\n"
        "   SET \"nprotocolo\" = ?, \"dtautorizacao\" = ?, \"nnota\" = ?, \"codverificacao\" = ?, \"situacao\" = 'ENVIADA'\n"
        " WHERE \"nrps\" = ?\n"
        "   AND \"situacao\" = 'REJEITADA'");
    B_OK->OnClick = [this](QObject* s) { B_OKClick(s); };
}

void TF_eDocSetaChaveNFSe::B_OKClick(QObject* Sender)
{
    const QString chave = edChave->Text().trimmed().toUpper();
    const QString nfse = edNFSe->Text().trimmed();
    // Only the length is tested: ABCD-XYZW has 9 characters and ABCDXYZW has 8, and both pass.
    if (chave.size() < 8 || nfse.isEmpty()) {
        MessageDlg(QStringLiteral("Informe a chave!"), mtInformation, {mbOK});
        Abort();
    }
    Database1->Open();
    const QDate hoje = QDate::currentDate();
    // The protocol is the key, an underscore, today's date and a fixed tail, so ABCD-XYZW becomes
    // "ABCD-XYZW_dd/MM/yyyy 00:00:00_1_2705101" with the date filled in. nfse is bound twice, as
    // the new note number and as the RPS number looked for.
    const long alteradas = Database1->Execute(
        Q_SetaChave, {chave + QLatin1Char('_') + hoje.toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" 00:00:00_1_2705101"), hoje, nfse,
                      QStringLiteral(""), nfse});
    // Only a key that reached a rejected RPS was applied; anything else is said as it is.
    if (alteradas == 0) {
        MessageDlg(QStringLiteral("Nenhuma NFSe rejeitada com o RPS ") + nfse + QStringLiteral(" foi encontrada no Manager e-Doc. A chave não foi aplicada!"),
                   mtWarning, {mbOK});
        // Returning before the base handler means the dialog is not confirmed when no row changed.
        return;
    }
    MessageDlg(QStringLiteral("Ok, chave aplicada!"), mtInformation, {mbOK});
    TFilter::B_OKClick(Sender);
}

} // namespace korvel::edoc
