// The recipient manifestation of the browse form: one event for up to 50 marked documents of the
// import tab, sent key by key through the database's fiscal package, and the history of a key
// opened from the "MDe" cells of both lists.
#include "invoices/U_Nota_Entrada_Novo.h"

#include "framework/forms/cursor_espera.h"
#include "invoices/U_Notas_Destinadas_Mde.h"
#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/cxgrid.h"
#include "platform/ui/cxgrid_db.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <memory>

namespace korvel::invoices {

using namespace korvel::ui;

namespace {
namespace nota_entrada_novo_manifestacao_local {

namespace txt {
const QString NenhumaMarcada = QStringLiteral("Nenhuma nota foi selecionada para Manifestar!");
const QString Limite = QStringLiteral("Selecione no mímino 1 chave e no máximo 50 chaves.");
const QString Diferentes = QStringLiteral("As chaves selecionadas estão com situação MDe Diferentes. Por favor verifique!");
const QString Sucesso = QStringLiteral("Operação executada com sucesso!");
const QString JaExecutada = QStringLiteral("Essa operação já foi executada!");
// Matched against the upper-cased MDEDESCRICAO of the marked CT-es in b_mdeClick, so it must stay
// in capitals.
const QString Desacordo = QStringLiteral("DESACORDO");
} // namespace txt

// The event the package receives for each position of the dialog's list. A CT-e's disagreement
// and its cancellation go as the codes the history records for them, so that the history and
// the lists show what was sent.
QString codigoEvento(int posicao, const QString& especie)
{
    // The comparison is case-sensitive; b_mdeClick upper-cases the species before it gets here.
    const bool cte = especie == QLatin1String("CTE");
    switch (posicao) {
    case 0: return QStringLiteral("2");
    case 1: return QStringLiteral("1");
    case 2: return QStringLiteral("3");
    case 3: return QStringLiteral("4");
    // Positions 4 and 5 mean something of their own only for a CT-e. For another species they
    // repeat the codes of positions 1 and 0, and b_mdeClick cuts those two entries from the list
    // before showing it.
    case 4: return cte ? QStringLiteral("X") : QStringLiteral("1");
    case 5: return cte ? QStringLiteral("CX") : QStringLiteral("2");
    default: return QString();
    }
}

// Reads the value from the grid record that was clicked, not from the dataset's current row, which
// may be another one. A view without a column for the field gives a null string instead of an
// error.
QString valorDoRegistro(TcxGridTableView* view, int record, const char* campo)
{
    TcxGridColumn* c = view->GetColumnByFieldName(QString::fromLatin1(campo));
    return c ? view->DataController()->Values(record, c->Index()).AsString() : QString();
}

} // namespace nota_entrada_novo_manifestacao_local
} // namespace

// Collects the marked keys into the dialog, fixes which events it may offer, and hands the
// confirmed choice to EnviaManifestacao. Nothing is sent from here, so each refusal before that
// call leaves the documents untouched.
void TF_Nota_Entrada_Novo::b_mdeClick(QObject*)
{
    if (!Q_ImportaXML->Active() || Q_ImportaXML->IsEmpty())
        return;
    if (QuantidadeMarcadas() == 0) {
        AdicionaResultado(nota_entrada_novo_manifestacao_local::txt::NenhumaMarcada, Qt::red);
        return;
    }
    ConectaManagerEDoc();
    auto* dlg = CreateForm<TF_Notas_Destinadas_Mde>(this);
    // Frees the dialog on every way out, including the early returns for the key limit and for
    // mixed situations. Without it the dialog would stay alive under its owner, this form, after
    // each refused attempt.
    std::unique_ptr<TF_Notas_Destinadas_Mde, void (*)(TF_Notas_Destinadas_Mde*)> guarda(
        dlg, [](TF_Notas_Destinadas_Mde* f) { f->Free(); });
    dlg->edFuso->SetText(Q_ParametrosEDoc->FieldByName(QStringLiteral("FUSO_HORARIO"))->AsString());
    dlg->Memo1->clear();

    QStringList chaves;
    QString especie;
    QStringList nomesCte;
    // The scan walks the same dataset the clerk is looking at, so the current row is remembered
    // and the bound controls are held still until it has been put back.
    const TBookmark atual = Q_ImportaXML->GetBookmark();
    Q_ImportaXML->DisableControls();
    for (Q_ImportaXML->First(); !Q_ImportaXML->Eof(); Q_ImportaXML->Next()) {
        if (Q_ImportaXML->FieldByName(QStringLiteral("CHECK_XML"))->AsInteger() != 1)
            continue;
        chaves << Q_ImportaXML->FieldByName(QStringLiteral("CHAVE"))->AsString().trimmed();
        // Upper-cased because this method, EnviaManifestacao and codigoEvento all compare it with
        // capitals.
        especie = Q_ImportaXML->FieldByName(QStringLiteral("ESPECIE"))->AsString().toUpper();
        if (especie == QLatin1String("CTE"))
            nomesCte << Q_ImportaXML->FieldByName(QStringLiteral("MDEDESCRICAO"))->AsString().toUpper();
    }
    if (Q_ImportaXML->BookmarkValid(atual))
        Q_ImportaXML->GotoBookmark(atual);
    Q_ImportaXML->EnableControls();
    dlg->Memo1->SetLines(chaves);

    // The first CT-e description that isn't empty becomes the reference. A batch is mixed when a
    // description differs from it and one of the two is DESACORDO: an empty one beside DESACORDO
    // is mixed, while two different descriptions, neither of them DESACORDO, still go together. If
    // all are empty the reference stays empty and nothing is mixed.
    QString referencia;
    for (const QString& n : nomesCte)
        if (!n.isEmpty()) {
            referencia = n;
            break;
        }
    bool misturado = false;
    for (const QString& n : nomesCte)
        if (n != referencia && (n == nota_entrada_novo_manifestacao_local::txt::Desacordo || referencia == nota_entrada_novo_manifestacao_local::txt::Desacordo))
            misturado = true;

    redtResultado->clear();
    if (chaves.size() < 1 || chaves.size() > 50) {
        AdicionaResultado(nota_entrada_novo_manifestacao_local::txt::Limite, Qt::red);
        return;
    }
    if (especie != QLatin1String("CTE")) {
        // Keeps positions 0 to 3; the two entries after them belong to the CT-e.
        QStringList itens = dlg->ComboBox1->Items().mid(0, 4);
        dlg->ComboBox1->SetItems(itens);
        dlg->ComboBox1->SetItemIndex(0);
        dlg->ComboBox1->SetEnabled(true);
    } else {
        if (misturado) {
            AdicionaResultado(nota_entrada_novo_manifestacao_local::txt::Diferentes, Qt::red);
            return;
        }
        // The event follows from the current situation, so the list is locked: CT-es already in
        // disagreement get position 5, sent as CX to cancel it, and the others get position 4,
        // sent as X.
        dlg->ComboBox1->SetItemIndex(referencia == nota_entrada_novo_manifestacao_local::txt::Desacordo ? 5 : 4);
        dlg->ComboBox1->SetEnabled(false);
    }
    if (dlg->ShowModal() != mrOk)
        return;
    // Keys are read back from Memo1, so what is sent is what the dialog held when it was
    // confirmed.
    EnviaManifestacao(dlg->Memo1->Lines(), dlg->ComboBox1->ItemIndex(), especie, dlg->Memo2->Text());
}

// Sends one key per call and then reads the stored answer back for the result box. Each key stands
// alone: if the third call raises, the first two are already committed, the rest aren't tried, and
// the exception goes on to the caller after the bar is hidden.
void TF_Nota_Entrada_Novo::EnviaManifestacao(const QStringList& chaves, int evento, const QString& especie,
                                             const QString& justificativa)
{
    framework::CursorEspera espera;
    redtResultado->clear();
    ConectaManagerEDoc();
    ProgressBar1->SetMin(0);
    // Positions are the zero-based loop index, so ten keys need a maximum of 9; the lower bound
    // keeps an empty list from giving -1.
    ProgressBar1->SetMax(std::max(0, int(chaves.size()) - 1));
    ProgressBar1->SetVisible(true);
    auto fim = [this] { ProgressBar1->SetVisible(false); };
    try {
        for (int i = 0; i < chaves.size(); ++i) {
            const QString chave = chaves[i].trimmed();
            if (chave.isEmpty())
                continue;
            ProgressBar1->SetPosition(i);
            QString texto = justificativa;
            if (especie == QLatin1String("NFE")) {
                // For an NF-e the justification goes along only with positions 2 and 3, codes 3
                // and 4; with another event the typed text is dropped. A CT-e's text is passed on
                // as typed.
                if (evento != 2 && evento != 3)
                    texto.clear();
                AdicionaResultado(QStringLiteral("Chave: ") + chave, Qt::black);
                AdicionaResultado(QStringLiteral("Enviando MDe a Sefaz..."), Qt::blue);
            }
            TQuery envio(nullptr);
            envio.SetDatabaseName(QStringLiteral("Data_Base"));
            envio.SQL().Add(QStringLiteral("BEGIN"));
            envio.SQL().Add(QStringLiteral("  KORVEL_FIS.PKG_MDE.MANIFESTO_MDE_INDIVIDUAL(:pv_manifesto_tipo, :pv_tipo_consulta,"));
            envio.SQL().Add(QStringLiteral("    :pv_chave, :pv_codigo_empresa, :pv_justificativa);"));
            // Committing inside the block makes each event permanent before the next key is tried.
            envio.SQL().Add(QStringLiteral("  COMMIT;"));
            envio.SQL().Add(QStringLiteral("END;"));
            envio.ParamByName(QStringLiteral("pv_manifesto_tipo"))->SetAsString(nota_entrada_novo_manifestacao_local::codigoEvento(evento, especie));
            envio.ParamByName(QStringLiteral("pv_tipo_consulta"))->SetAsString(especie);
            envio.ParamByName(QStringLiteral("pv_chave"))->SetAsString(chave);
            envio.ParamByName(QStringLiteral("pv_codigo_empresa"))->SetValue(empresaSelecionada());
            envio.ParamByName(QStringLiteral("pv_justificativa"))->SetAsString(texto);
            envio.ExecSQL();

            // The query has to be closed and reopened for each key, or it would still hold the
            // previous key's answer.
            Q_ResultadoCiencia->Close();
            Q_ResultadoCiencia->ParamByName(QStringLiteral("CHAVE"))->SetAsString(chave);
            Q_ResultadoCiencia->Open();
            const QString retorno = Q_ResultadoCiencia->FieldByName(QStringLiteral("WEBSERVICE_RETORNO"))->AsString();
            // The word counts as success only with the delimiter or a comma right behind it. The
            // three tests are independent, so an answer that matches none of them adds no line.
            if (retorno.contains(QStringLiteral("AUTORIZADA") + e_delimitador) || retorno.contains(QLatin1String("AUTORIZADA,")))
                AdicionaResultado(nota_entrada_novo_manifestacao_local::txt::Sucesso, QColor(0x00, 0x80, 0x00));
            if (retorno.contains(QLatin1String("Duplicidade de evento")))
                AdicionaResultado(nota_entrada_novo_manifestacao_local::txt::JaExecutada, QColor(0x00, 0x80, 0x00));
            if (retorno.contains(QLatin1String("REJEITADA")) || retorno.contains(QLatin1String("EXCEPTION")))
                AdicionaResultado(retorno, Qt::red);
        }
    } catch (...) {
        fim();
        throw;
    }
    fim();
}

// Serves both lists: the column's view tells which one was clicked and therefore which key field
// to read. A null Sender is handled as the import tab.
void TF_Nota_Entrada_Novo::cxEditRepository1ButtonItem1PropertiesButtonClick(TcxGridColumn* Sender, int Record)
{
    auto* hist = CreateForm<TF_HistoricoManifesto>(this);
    std::unique_ptr<TF_HistoricoManifesto, void (*)(TF_HistoricoManifesto*)> guarda(
        hist, [](TF_HistoricoManifesto* f) { f->Free(); });
    const bool daLista = Sender && Sender->GridView() == view_NotasEntrada;
    QString chave;
    if (daLista) {
        chave = nota_entrada_novo_manifestacao_local::valorDoRegistro(view_NotasEntrada, Record, "CHAVE_ACESSO_NFE");
        // Falls back to the dataset's current row when the grid record yields no key.
        if (chave.isEmpty() && Q_Nota_Entrada->Active() && !Q_Nota_Entrada->IsEmpty())
            chave = Q_Nota_Entrada->FieldByName(QStringLiteral("CHAVE_ACESSO_NFE"))->AsString();
        // Saving is offered only from the invoice list, the one case in which the species and
        // company are handed to the form as well.
        hist->B_Grava->SetVisible(true);
        hist->sEspecie = Q_Nota_Entrada->FieldByName(QStringLiteral("ESPECIE"))->AsString();
        hist->empresa = empresaSelecionada().AsString();
    } else {
        chave = nota_entrada_novo_manifestacao_local::valorDoRegistro(view_ImportacaoXml, Record, "CHAVE");
        hist->B_Grava->SetVisible(false);
    }
    hist->Q_Historico->ParamByName(QStringLiteral("CHAVE"))->SetAsString(chave.trimmed());
    hist->Q_Historico->Open();
    hist->ShowModal();
}

} // namespace korvel::invoices
