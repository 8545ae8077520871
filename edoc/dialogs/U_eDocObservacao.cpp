/*
 * Edits the observation text of the manager's current document in a memo bound to DS_Observacoes
 * and writes it to the documents the manager has selected. The save button leads to
 * gravaObservacoes, which picks the kind from the tipo field of Q_Observacoes; one method per kind
 * then hands its statement and key name to grava. There the text is read from the memo itself, a
 * confirmation is asked when several documents are selected, and the updates run in one
 * transaction.
 */
#include "edoc/dialogs/U_eDocObservacao.h"

#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_CTe.h"
#include "edoc/U_eDoc_MDFe.h"

#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/db.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QTextCursor>


namespace korvel::edoc {

using namespace korvel::ui;

namespace {
namespace edocobservacao_local {

void fimDoTexto(TDBMemo* memo)
{
    // textCursor() returns a copy, so the moved cursor has to be set back or the visible caret
    // would stay where it was.
    QTextCursor cursor = memo->textCursor();
    cursor.movePosition(QTextCursor::End);
    memo->setTextCursor(cursor);
}

// The memo shows its field again when it takes the focus, which puts the caret at the start: on
// its first entry the caret goes back after the last character, where the clerk goes on typing.
class TMemoObservacao : public TDBMemo {
public:
    using TDBMemo::TDBMemo;
    void DoEnter() override
    {
        // The base runs first because its reload of the field resets the caret; moving the caret
        // before it would have no effect.
        TDBMemo::DoEnter();
        if (!entrou_)
            fimDoTexto(this);
        entrou_ = true;
    }

private:
    // Set after the first entry, so that a clerk who leaves the memo and comes back is not moved
    // to the end again.
    bool entrou_ = false;
};

} // namespace edocobservacao_local
} // namespace

TF_eDocObservacao::TF_eDocObservacao(TF_eDoc* manager, QWidget* owner) : TF_DetailGrid5(owner), manager_(manager)
{
    setObjectName(QStringLiteral("F_eDocObservacao"));
    SetCaption(QStringLiteral("Observações"));
    SetClientSize(620, 330);
    B_Novo->SetVisible(false);
    B_Grava->SetCaption(QStringLiteral("&Grava"));
    B_Grava->SetHint(QStringLiteral("Gravar e fechar a tela"));
    B_Sair->SetCaption(QStringLiteral("&Sair"));
    B_Sair->SetHint(QStringLiteral("Fechar a janela"));

    auto* corpo = new TPanel(this);
    corpo->setObjectName(QStringLiteral("Panel1"));
    corpo->SetBevelOuter(bvNone);
    corpo->SetAlign(alClient);
    Label1 = new TLabel(corpo);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->SetCaption(QStringLiteral("Observações"));
    Label1->SetBounds(8, 8, 200, 18);
    DBMemo1 = new edocobservacao_local::TMemoObservacao(corpo);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->SetBounds(8, 28, 604, 212);
    // The memo shows the current row of the manager's own dataset, so manager_ must be valid when
    // the dialog is built.
    DBMemo1->SetDataSource(manager_->DS_Observacoes);
    DBMemo1->SetDataField(QStringLiteral("OBSERVACOES"));

    OnShow = [this](QObject* s) { FormShow(s); };
    B_Grava->OnClick = [this](QObject* s) { B_GravaClick(s); };
}

void TF_eDocObservacao::FormShow(QObject* Sender)
{
    TF_DetailGrid5::FormShow(Sender);
    // The NF-e selection decides, whatever the kind: a cancelled invoice's text is only read.
    TQuery* nfe = manager_->selecionarNFe();
    DBMemo1->SetReadOnly(nfe->FieldByName(QStringLiteral("situacao"))->AsString() == QLatin1String("C"));
    caretNoFim();
}

void TF_eDocObservacao::caretNoFim() { edocobservacao_local::fimDoTexto(DBMemo1); }

void TF_eDocObservacao::B_GravaClick(QObject*)
{
    gravaObservacoes();
    Close();
}

// The tipo codes are ne for incoming invoices, ns for outgoing ones, ct for CT-e and mdf for
// MDF-e; another value writes nothing. The CT-e and MDF-e selections come from their own views,
// the invoices' from the manager.
void TF_eDocObservacao::gravaObservacoes()
{
    const QString tipo = manager_->Q_Observacoes->FieldByName(QStringLiteral("tipo"))->AsString();
    if (tipo == QLatin1String("ne"))
        gravarObservacaoEntrada(manager_->selecionarNFe());
    else if (tipo == QLatin1String("ct"))
        gravarObservacaoCTe(manager_->visaoCTe->selecionarCTe());
    else if (tipo == QLatin1String("ns"))
        gravarObservacaoSaida(manager_->selecionarNFe());
    else if (tipo == QLatin1String("mdf"))
        gravarObservacaoMDFe(manager_->visaoMDFe->selecionarMDFe());
}

// Lines "a" and "b" give "a\r\nb\r\n": the last line is terminated too.
QString TF_eDocObservacao::textoGravado() const
{
    QString texto;
    for (const QString& linha : DBMemo1->Lines())
        texto += linha + QStringLiteral("\r\n");
    return texto;
}

void TF_eDocObservacao::gravarObservacaoEntrada(TQuery* Q_Notas)
{
    grava(Q_Notas, true,
          QStringLiteral("BEGIN\n  UPDATE KORVEL_MAT.nota_entrada SET observacoes_adicionais = :observacoes"
                         " WHERE id_nota_fiscal = :id_nota_fiscal;\nEND;"),
          QStringLiteral("id_nota_fiscal"));
}

void TF_eDocObservacao::gravarObservacaoSaida(TQuery* Q_Notas)
{
    grava(Q_Notas, true,
          QStringLiteral("BEGIN\n  UPDATE KORVEL_MAT.nota_saida SET observacoes_corpo = :observacoes"
                         " WHERE id_nota_fiscal = :id_nota_fiscal;\nEND;"),
          QStringLiteral("id_nota_fiscal"));
}

void TF_eDocObservacao::gravarObservacaoCTe(TQuery* Q_Notas)
{
    grava(Q_Notas, false,
          QStringLiteral("BEGIN\n  UPDATE KORVEL_FIS.cte SET observacoes_gerais = :observacoes WHERE id_cte = :id_cte;\nEND;"),
          QStringLiteral("id_cte"));
}

void TF_eDocObservacao::gravarObservacaoMDFe(TQuery* Q_Notas)
{
    grava(Q_Notas, false,
          QStringLiteral("BEGIN\n  UPDATE KORVEL_FIS.mdfe SET informacao_complementar = :observacoes WHERE id_mdfe = :id_mdfe;\nEND;"),
          QStringLiteral("id_mdfe"));
}

// chave serves twice, as the field read from Q_Notas and as the parameter name in sql, so both
// must carry the same name. The text parameter must be called observacoes.
void TF_eDocObservacao::grava(TQuery* Q_Notas, bool nfe, const QString& sql, const QString& chave)
{
    // This leaves the cursor on the last row; the First() of the loop below brings it back before
    // anything is written.
    if (nfe)
        Q_Notas->Last();
    if (Q_Notas->RecordCount() > 1) {
        const QString sigla = nfe ? QStringLiteral("NFe") : chave == QLatin1String("id_mdfe") ? QStringLiteral("MDFe") : QStringLiteral("CTe");
        const QString texto = QStringLiteral("Atenção! Existe mais de uma %1 selecionada. Esta observação será aplicada em todas %1´s selecionadas.").arg(sigla);
        // The second button is the default, so pressing Enter at once answers No and nothing is
        // written.
        if (MessageBox(texto + QLatin1Char('\r') + QStringLiteral("Cofirma a operação?"), QStringLiteral("Atenção"),
                       MB_YESNO | MB_DEFBUTTON2 | MB_ICONWARNING)
            != IDYES)
            return;
    }
    const QString observacoes = textoGravado();
    TDatabase* db = TDatabase::FindDatabase(QStringLiteral("Data_Base"));
    try {
        // A transaction that is already open is joined, not nested; the Commit or Rollback below
        // then ends it together with its earlier work.
        if (!db->InTransaction())
            db->StartTransaction();
        TQuery q(nullptr);
        q.SetDatabaseName(QStringLiteral("Data_Base"));
        q.SQL().SetText(sql);
        // The statement is set once and only its parameters change per row. An exception on one
        // row rolls back the rows already updated, so a selection is written whole or not at all.
        for (Q_Notas->First(); !Q_Notas->Eof(); Q_Notas->Next()) {
            q.ParamByName(QStringLiteral("observacoes"))->SetAsString(observacoes);
            q.ParamByName(chave)->SetAsFloat(Q_Notas->FieldByName(chave)->AsFloat());
            q.ExecSQL();
        }
        db->Commit();
    } catch (const std::exception& e) {
        if (db->InTransaction())
            db->Rollback();
        MessageDlg(QStringLiteral("Problemas ao gravar Observações!") + QLatin1Char('\r') + ExceptionMessage(e), mtError, {mbOK});
    }
}

} // namespace korvel::edoc
