// The attachments tab of the invoice detail form: the invoice's own files together with those of
// its payable titles, kept in the database with their bytes; the invoice's own ones are added,
// modified and deleted through the attachment dialog, and any of them is opened from the list.
#include "invoices/U_Nota_Entrada_Detalhe_Novo.h"
#include "invoices/U_Nota_Entrada_Detalhe_Anexos_Novo.h"
#include "framework/files/anexo_armazenado.h"
#include "invoices/U_Nota_Entrada_Detalhe_Novo_Comum.h"

#include "framework/files/U_Rotinas_BD_Arquivos.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/menus.h"
#include "platform/ui/services.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace korvel::invoices {

using namespace korvel::ui;
using namespace detalhe;

namespace {
namespace nota_entrada_detalhe_novo_anexos_local {

namespace txt {
const QString SemArquivo = QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É Obrigatório anexar um arquivo. Por favor verifique.");
const QString SemDescricao =
    QStringLiteral("OPERAÇÃO NÃO PERMITIDA! É Obrigatório informar a Descrição do Arquivo. Por favor verifique.");
// The same text as the ORIGEM literal in the list query, so a new row reads alike before and after
// the reload.
const QString NotaEntrada = QStringLiteral("Nota Entrada");
} // namespace txt

const QString kChaveNota = QStringLiteral("SEQUENCIAL_NOTA_ENTRADA");

} // namespace nota_entrada_detalhe_novo_anexos_local
} // namespace

// Builds the list query and its write statements, then connects menu, buttons, grid and dataset
// events to the handlers below. The events must be in place before the dataset is first opened,
// since AfterOpen sets the buttons.
void TF_Nota_Entrada_Detalhe_Novo::configuraAnexos()
{
    Q_NotaEntradaAnexos->SQL().Clear();
    // Four selects share one column order. The first gives the invoice's own files as TIPO N; the
    // others give title files as T, reached by the title's own invoice key, by VENCIMENTOS_NOTA
    // and by ACERTO. UNION ALL keeps duplicates, so the two NOT EXISTS stop the direct path from
    // repeating a title that the later paths find. ID_ANEXO holds the key in the row's own table,
    // while ID_NOTA_ENTRADA_ANEXOS is null for titles. The lines are read as UTF-8 because of the
    // accented literals.
    for (const char* l : {
             "SELECT /*PRG #1754*/ 'N' TIPO, 'Nota Entrada' ORIGEM, A.DESCRICAO, A.NOME_ARQUIVO, A.ID_NOTA_ENTRADA_ANEXOS,",
             "       A.SEQUENCIAL_NOTA_ENTRADA, A.ID_NOTA_ENTRADA_ANEXOS ID_ANEXO",
             "  FROM KORVEL_MAT.NOTA_ENTRADA_ANEXOS A",
             " WHERE A.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
             "UNION ALL",
             "SELECT 'T' TIPO, 'Título' || ' - ' || T.NUMERO_TITULO ORIGEM, TA.DESCRICAO, TA.NOME_ARQUIVO,",
             "       NULL ID_NOTA_ENTRADA_ANEXOS, NULL SEQUENCIAL_NOTA_ENTRADA, TA.ID_TITULO_PAGAR_ANEXOS ID_ANEXO",
             "  FROM KORVEL_FIN.TITULO_PAGAR_ANEXOS TA, KORVEL_FIN.TITULO_PAGAR T",
             " WHERE T.SEQUENCIAL_TITULO_PAGAR = TA.SEQUENCIAL_TITULO_PAGAR",
             "   AND T.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
             "   AND NOT EXISTS (SELECT 1 FROM KORVEL_MAT.VENCIMENTOS_NOTA V",
             "                    WHERE V.SEQUENCIAL_NOTA_ENTRADA = T.SEQUENCIAL_NOTA_ENTRADA)",
             "   AND NOT EXISTS (SELECT 1 FROM KORVEL_PEC.ACERTO_FORMA_PAGAMENTO AF",
             "                    WHERE AF.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR)",
             "UNION ALL",
             "SELECT 'T' TIPO, 'Título' || ' - ' || T.NUMERO_TITULO ORIGEM, TA.DESCRICAO, TA.NOME_ARQUIVO,",
             "       NULL ID_NOTA_ENTRADA_ANEXOS, NULL SEQUENCIAL_NOTA_ENTRADA, TA.ID_TITULO_PAGAR_ANEXOS ID_ANEXO",
             "  FROM KORVEL_FIN.TITULO_PAGAR_ANEXOS TA, KORVEL_FIN.TITULO_PAGAR T, KORVEL_MAT.VENCIMENTOS_NOTA V",
             " WHERE V.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
             "   AND T.SEQUENCIAL_TITULO_PAGAR = V.SEQUENCIAL_TITULO_PAGAR",
             "   AND TA.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR",
             "UNION ALL",
             "SELECT 'T' TIPO, 'Título' || ' - ' || T.NUMERO_TITULO ORIGEM, TA.DESCRICAO, TA.NOME_ARQUIVO,",
             "       NULL ID_NOTA_ENTRADA_ANEXOS, NULL SEQUENCIAL_NOTA_ENTRADA, TA.ID_TITULO_PAGAR_ANEXOS ID_ANEXO",
             "  FROM KORVEL_FIN.TITULO_PAGAR_ANEXOS TA, KORVEL_FIN.TITULO_PAGAR T, KORVEL_PEC.ACERTO AC,",
             "       KORVEL_PEC.ACERTO_FORMA_PAGAMENTO AF, KORVEL_PEC.ACERTO_NOTA_FISCAL AN",
             " WHERE AN.SEQUENCIAL_NOTA_ENTRADA = :SEQUENCIAL_NOTA_ENTRADA",
             "   AND AC.ID_ACERTO = AN.ID_ACERTO",
             "   AND AF.ID_ACERTO = AC.ID_ACERTO",
             "   AND T.SEQUENCIAL_TITULO_PAGAR = AF.SEQUENCIAL_TITULO_PAGAR",
             "   AND TA.SEQUENCIAL_TITULO_PAGAR = T.SEQUENCIAL_TITULO_PAGAR"})
        Q_NotaEntradaAnexos->SQL().Add(QString::fromUtf8(l));
    // The file's bytes are not among the columns; Q_NotaEntradaAnexosAfterPost writes them once
    // the row exists.
    UPD_NotaEntradaAnexos->InsertSQL().SetText(QStringLiteral(
        "INSERT /*PRG #1754*/ INTO KORVEL_MAT.NOTA_ENTRADA_ANEXOS (DESCRICAO, NOME_ARQUIVO, ID_NOTA_ENTRADA_ANEXOS, SEQUENCIAL_NOTA_ENTRADA)\n"
        "VALUES (:DESCRICAO, :NOME_ARQUIVO, :ID_NOTA_ENTRADA_ANEXOS, :SEQUENCIAL_NOTA_ENTRADA)"));
    // The OLD_ prefix binds the key as it was before the edit. This statement and the delete
    // address only the invoice's own table, so title attachments are not written from here.
    UPD_NotaEntradaAnexos->ModifySQL().SetText(QStringLiteral(
        "UPDATE /*PRG #1754*/ KORVEL_MAT.NOTA_ENTRADA_ANEXOS SET DESCRICAO = :DESCRICAO, NOME_ARQUIVO = :NOME_ARQUIVO\n"
        " WHERE ID_NOTA_ENTRADA_ANEXOS = :OLD_ID_NOTA_ENTRADA_ANEXOS"));
    UPD_NotaEntradaAnexos->DeleteSQL().SetText(QStringLiteral(
        "DELETE /*PRG #1754*/ FROM KORVEL_MAT.NOTA_ENTRADA_ANEXOS WHERE ID_NOTA_ENTRADA_ANEXOS = :OLD_ID_NOTA_ENTRADA_ANEXOS"));

    // The file name is a link that opens the file; the description reads as text.
    if (TcxGridColumn* arquivo = view_Anexos->GetColumnByFieldName(QStringLiteral("NOME_ARQUIVO"))) {
        arquivo->SetKind(ckHyperLink);
        arquivo->SetReadOnly(true);
        arquivo->OnStartClick = [this](TcxGridColumn*, int record) {
            // The clicked record is focused first, because the handler opens the file of the
            // dataset's current row.
            view_Anexos->DataController()->SetFocusedRecordIndex(record);
            cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(view_Anexos);
        };
    }
    if (TcxGridColumn* descricao = view_Anexos->GetColumnByFieldName(QStringLiteral("DESCRICAO")))
        descricao->SetReadOnly(true);
    // With cell editing off, a double click on a cell is free to open the dialog.
    view_Anexos->SetEditing(false);

    PopupMenu14 = new TPopupMenu(this, QStringLiteral("PopupMenu14"));
    TMenuItem* adiciona = PopupMenu14->Add(QStringLiteral("Adiciona14"), QStringLiteral("Adiciona"), TextToShortCut(QStringLiteral("Ins")));
    TMenuItem* modifica =
        PopupMenu14->Add(QStringLiteral("Modifica14"), QStringLiteral("Modifica"), TextToShortCut(QStringLiteral("Alt+Enter")));
    TMenuItem* exclui = PopupMenu14->Add(QStringLiteral("Exclui14"), QStringLiteral("Exclui"), TextToShortCut(QStringLiteral("Ctrl+Del")));
    // Menu and buttons share the same handlers. A menu item or its shortcut does not pass through
    // the button, which is why each handler tests the button's Enabled itself.
    adiciona->OnClick = [this](QObject* s) { B_AdicionaAnexosClick(s); };
    modifica->OnClick = [this](QObject* s) { B_ModificaAnexosClick(s); };
    exclui->OnClick = [this](QObject* s) { B_ExcluiAnexosClick(s); };
    grd_Anexos->SetPopupMenu(PopupMenu14);

    B_AdicionaAnexos->OnClick = [this](QObject* s) { B_AdicionaAnexosClick(s); };
    B_ModificaAnexos->OnClick = [this](QObject* s) { B_ModificaAnexosClick(s); };
    B_ExcluiAnexos->OnClick = [this](QObject* s) { B_ExcluiAnexosClick(s); };
    view_Anexos->OnCellDblClick = [this](TcxGridTableView*, int, TcxGridColumn*) { view_AnexosDblClick(view_Anexos); };
    Q_NotaEntradaAnexos->AfterScroll = [this](TDataSet* d) { Q_NotaEntradaAnexosAfterScroll(d); };
    // Opening has its own hook so that the buttons are also right for the first row and for an
    // empty list.
    Q_NotaEntradaAnexos->AfterOpen = [this](TDataSet* d) { Q_NotaEntradaAnexosAfterScroll(d); };
    Q_NotaEntradaAnexos->AfterInsert = [this](TDataSet* d) { Q_NotaEntradaAnexosAfterInsert(d); };
    Q_NotaEntradaAnexos->BeforePost = [this](TDataSet* d) { Q_NotaEntradaAnexosBeforePost(d); };
    Q_NotaEntradaAnexos->AfterPost = [this](TDataSet* d) { Q_NotaEntradaAnexosAfterPost(d); };
    // Listens to the tab signal directly, beside the OnChange handler. The signal can arrive
    // before an invoice is open, so MainTable is tested before its status is read.
    QObject::connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        if (PageControl1->ActivePage() == tabAnexos && MainTable && MainTable->Active())
            habilitaAnexos(true);
    });
}

// Decides whether the current row can be modified or deleted. In a locked status it returns
// without touching the buttons, so they keep the state they had.
void TF_Nota_Entrada_Detalhe_Novo::habilitaAnexos(bool aoAtivarAba)
{
    // Without a MainTable the status is empty, which is not among the locked ones, and the row
    // alone decides.
    const QString situacao = MainTable ? MainTable->FieldByName(QStringLiteral("SITUACAO"))->AsString() : QString();
    QStringList travadas = {QStringLiteral("F"), QStringLiteral("C"), QStringLiteral("R")};
    if (aoAtivarAba)
        travadas << QStringLiteral("O");
    if (travadas.contains(situacao))
        return;
    // Only a row of the invoice's own table qualifies. A closed or empty list gives false through
    // the first two tests, before TIPO is read.
    const bool propria = Q_NotaEntradaAnexos->Active() && !Q_NotaEntradaAnexos->IsEmpty()
                         && Q_NotaEntradaAnexos->FieldByName(QStringLiteral("TIPO"))->AsString() == QLatin1String("N");
    B_ModificaAnexos->SetEnabled(propria);
    B_ExcluiAnexos->SetEnabled(propria);
}

// Moving to another row can switch between an own file and a title's, so the buttons are judged
// again each time.
void TF_Nota_Entrada_Detalhe_Novo::Q_NotaEntradaAnexosAfterScroll(TDataSet*) { habilitaAnexos(false); }

void TF_Nota_Entrada_Detalhe_Novo::Q_NotaEntradaAnexosAfterInsert(TDataSet* DataSet)
{
    // The key is taken from the sequence before the row is posted, because the update that stores
    // the bytes finds the row by it.
    auto q = abre({QStringLiteral("SELECT /*PRG #1754*/ KORVEL_MAT.SQ_NOTA_ENTRADA_ANEXOS.NEXTVAL ID FROM DUAL")});
    const Variant id = q->Fields(0)->Value();
    DataSet->FieldByName(QStringLiteral("ID_NOTA_ENTRADA_ANEXOS"))->SetValue(id);
    DataSet->FieldByName(nota_entrada_detalhe_novo_anexos_local::kChaveNota)->SetValue(MainTable->FieldByName(nota_entrada_detalhe_novo_anexos_local::kChaveNota)->Value());
    // TIPO, ORIGEM and ID_ANEXO are not part of the INSERT. They are filled so that the new row
    // looks like one read by the query, and N makes habilitaAnexos treat it as the invoice's own.
    DataSet->FieldByName(QStringLiteral("TIPO"))->SetAsString(QStringLiteral("N"));
    DataSet->FieldByName(QStringLiteral("ORIGEM"))->SetAsString(nota_entrada_detalhe_novo_anexos_local::txt::NotaEntrada);
    DataSet->FieldByName(QStringLiteral("ID_ANEXO"))->SetValue(id);
}

// Abort stops the post, so a row reaches the database only with both a file name and a
// description. Text made only of spaces counts as empty, and the file is checked first, so a
// wholly blank row shows just that message.
void TF_Nota_Entrada_Detalhe_Novo::Q_NotaEntradaAnexosBeforePost(TDataSet* DataSet)
{
    if (DataSet->FieldByName(QStringLiteral("NOME_ARQUIVO"))->AsString().trimmed().isEmpty()) {
        MessageDlg(nota_entrada_detalhe_novo_anexos_local::txt::SemArquivo, mtError, {mbOK});
        Abort();
    }
    if (DataSet->FieldByName(QStringLiteral("DESCRICAO"))->AsString().trimmed().isEmpty()) {
        MessageDlg(nota_entrada_detalhe_novo_anexos_local::txt::SemDescricao, mtError, {mbOK});
        Abort();
    }
}

void TF_Nota_Entrada_Detalhe_Novo::Q_NotaEntradaAnexosAfterPost(TDataSet* DataSet)
{
    // The row goes to the database at once, inside the dialog's save transaction, so that the
    // file's bytes can follow it; the dialog's own apply then has nothing left to write.
    DataSet->ApplyUpdates();
    TF_Nota_Entrada_Detalhe_Anexos_Novo* dialogo = F_Nota_Entrada_Detalhe_Anexos_Novo;
    // The path is empty when no new file was chosen, for example when only the description
    // changed; the stored bytes then stay as they are.
    if (dialogo && !dialogo->arquivoAnexado.isEmpty()) {
        QFile arquivo(dialogo->arquivoAnexado);
        // The exception leaves before CommitUpdates, so the cached change is not marked as done
        // and the failure reaches the code that posted the row.
        if (!arquivo.open(QIODevice::ReadOnly))
            throw Exception(QStringLiteral("Não foi possível ler o arquivo \"%1\": %2").arg(dialogo->arquivoAnexado, arquivo.errorString()));
        // The whole file is held in memory before it is sent.
        const QByteArray bytes = arquivo.readAll();
        auto q = consulta({QStringLiteral("UPDATE KORVEL_MAT.NOTA_ENTRADA_ANEXOS"),
                           QStringLiteral("   SET ARQUIVO = :ARQUIVO"),
                           QStringLiteral(" WHERE ID_NOTA_ENTRADA_ANEXOS = :ID_NOTA_ENTRADA_ANEXOS")});
        // The update finds its row because ApplyUpdates has already sent the insert.
        q->ParamByName(QStringLiteral("ARQUIVO"))->SetAsBlob(bytes);
        q->ParamByName(QStringLiteral("ID_NOTA_ENTRADA_ANEXOS"))->SetValue(DataSet->FieldByName(QStringLiteral("ID_NOTA_ENTRADA_ANEXOS"))->Value());
        q->ExecSQL();
        // Cleared so that a later post without a new file does not send the same bytes again.
        dialogo->arquivoAnexado.clear();
    }
    // Drops the cached changes, which are in the database by now, so that they are not applied
    // twice.
    DataSet->CommitUpdates();
}

void TF_Nota_Entrada_Detalhe_Novo::B_AdicionaAnexosClick(QObject*)
{
    // The Ins shortcut and the menu reach this point even while the button is disabled.
    if (!B_AdicionaAnexos->Enabled())
        return;
    // A header being edited is saved first, so that the invoice is stored before an attachment
    // refers to its key. If the save raises, the dialog does not open. Afterwards the header goes
    // back to edit mode, so the user can carry on where they were.
    if (emEdicao(MainTable)) {
        Grava();
        if (!emEdicao(MainTable))
            MainTable->Edit();
    }
    // The dialog inserts into this dataset, so it has to be open.
    if (!Q_NotaEntradaAnexos->Active())
        reabre(Q_NotaEntradaAnexos);
    F_Nota_Entrada_Detalhe_Anexos_Novo->Fonte = DS_NotaEntradaAnexos;
    TQuery* anexos = Q_NotaEntradaAnexos;
    F_Nota_Entrada_Detalhe_Anexos_Novo->NovoRegistro(anexos);
    // Reads the list again so that it shows what the database holds, whether the dialog was saved
    // or cancelled.
    reabre(Q_NotaEntradaAnexos);
}

void TF_Nota_Entrada_Detalhe_Novo::B_ModificaAnexosClick(QObject*)
{
    // The button is off on a title's row, so this test also keeps title attachments out of the
    // dialog.
    if (!B_ModificaAnexos->Enabled() || !Q_NotaEntradaAnexos->Active() || Q_NotaEntradaAnexos->IsEmpty())
        return;
    if (emEdicao(MainTable)) {
        Grava();
        if (!emEdicao(MainTable))
            MainTable->Edit();
    }
    // Kept before the dialog opens, because the reload loses the current position; Locate uses it
    // at the end to return to the same row.
    const Variant id = Q_NotaEntradaAnexos->FieldByName(QStringLiteral("ID_ANEXO"))->Value();
    F_Nota_Entrada_Detalhe_Anexos_Novo->Fonte = DS_NotaEntradaAnexos;
    F_Nota_Entrada_Detalhe_Anexos_Novo->MainTable = Q_NotaEntradaAnexos;
    TQuery* anexos = Q_NotaEntradaAnexos;
    F_Nota_Entrada_Detalhe_Anexos_Novo->AlteraRegistro(anexos);
    reabre(Q_NotaEntradaAnexos);
    Q_NotaEntradaAnexos->Locate(QStringLiteral("ID_ANEXO"), id);
}

void TF_Nota_Entrada_Detalhe_Novo::B_ExcluiAnexosClick(QObject*)
{
    // The same conditions as for modifying: an enabled button and a current row.
    if (!B_ExcluiAnexos->Enabled() || !Q_NotaEntradaAnexos->Active() || Q_NotaEntradaAnexos->IsEmpty())
        return;
    if (emEdicao(MainTable)) {
        Grava();
        if (!emEdicao(MainTable))
            MainTable->Edit();
    }
    F_Nota_Entrada_Detalhe_Anexos_Novo->Fonte = DS_NotaEntradaAnexos;
    F_Nota_Entrada_Detalhe_Anexos_Novo->MainTable = Q_NotaEntradaAnexos;
    TQuery* anexos = Q_NotaEntradaAnexos;
    int resposta = 0;
    F_Nota_Entrada_Detalhe_Anexos_Novo->ExcluiRegistro(anexos, true, resposta);
    // No position is restored here, since the row that was current may be gone.
    reabre(Q_NotaEntradaAnexos);
}

// On a title's row the double click does nothing, as the Enabled test in the called handler ends
// it.
void TF_Nota_Entrada_Detalhe_Novo::view_AnexosDblClick(QObject* Sender) { B_ModificaAnexosClick(Sender); }

// Opens own and title files alike and does not look at the buttons, so a file can still be viewed
// when the invoice is locked.
void TF_Nota_Entrada_Detalhe_Novo::cxGridAnexosDBTVNOME_ARQUIVOPropertiesStartClick(QObject*)
{
    if (!Q_NotaEntradaAnexos->Active() || Q_NotaEntradaAnexos->IsEmpty())
        return;
    // TIPO picks the table in which ID_ANEXO is a key. Both selects use the same bind and column
    // names, so the code after them serves either case.
    const bool propria = Q_NotaEntradaAnexos->FieldByName(QStringLiteral("TIPO"))->AsString() == QLatin1String("N");
    auto q = abre({propria ? QStringLiteral("SELECT NOME_ARQUIVO, ARQUIVO FROM KORVEL_MAT.NOTA_ENTRADA_ANEXOS WHERE ID_NOTA_ENTRADA_ANEXOS = :ID_ANEXO")
                           : QStringLiteral("SELECT NOME_ARQUIVO, ARQUIVO FROM KORVEL_FIN.TITULO_PAGAR_ANEXOS WHERE ID_TITULO_PAGAR_ANEXOS = :ID_ANEXO")},
                  {{QStringLiteral("ID_ANEXO"), Q_NotaEntradaAnexos->FieldByName(QStringLiteral("ID_ANEXO"))->Value()}});
    // The row may have been deleted since the list was loaded; then nothing is opened and no
    // message appears.
    if (q->IsEmpty())
        return;
    // The bytes are fetched only for the file being opened, as the list query does not select
    // ARQUIVO.
    framework::AbreAnexoArmazenado(q->FieldByName(QStringLiteral("NOME_ARQUIVO"))->AsString(), q->FieldByName(QStringLiteral("ARQUIVO"))->AsBytes());
}

} // namespace korvel::invoices
