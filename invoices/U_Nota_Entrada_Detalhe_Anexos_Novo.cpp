/*
 * Lets the user attach a file to an invoice and describe it, both through controls bound to Fonte.
 * Fonte and MainTable have to be set before the dialog is shown, since FormShow does the binding.
 * Choosing a file splits it in two: the full path stays in arquivoAnexado and only the bare name
 * goes into the row.
 */
#include "invoices/U_Nota_Entrada_Detalhe_Anexos_Novo.h"

#include "platform/data/query.h"
#include "platform/ui/dbcontrols.h"
#include "platform/ui/services.h"

#include <QFileInfo>

namespace korvel::invoices {

using namespace korvel::ui;

TF_Nota_Entrada_Detalhe_Anexos_Novo* F_Nota_Entrada_Detalhe_Anexos_Novo = nullptr;

TF_Nota_Entrada_Detalhe_Anexos_Novo::TF_Nota_Entrada_Detalhe_Anexos_Novo(QWidget* owner) : TF_DetailGrid5(owner)
{
    setObjectName(QStringLiteral("F_Nota_Entrada_Detalhe_Anexos_Novo"));
    SetCaption(QStringLiteral("Detalhes Anexos"));
    SetClientSize(560, 200);
    auto rotulo = [this](const QString& t, int y) {
        auto* l = new TLabel(this);
        l->SetCaption(t);
        l->SetBounds(8, y + 4, 70, 18);
    };
    rotulo(QStringLiteral("Arquivo"), 48);
    edtArquivo = new TDBEdit(this);
    edtArquivo->setObjectName(QStringLiteral("edtArquivo"));
    edtArquivo->SetDataField(QStringLiteral("NOME_ARQUIVO"));
    // Read-only because the name must match arquivoAnexado, so it changes only through
    // B_AnexoClick.
    edtArquivo->SetReadOnly(true);
    edtArquivo->SetColor(clMenu());
    edtArquivo->SetBounds(80, 48, 440, 24);
    B_Anexo = new TSpeedButton(this);
    B_Anexo->setObjectName(QStringLiteral("B_Anexo"));
    B_Anexo->SetCaption(QStringLiteral("..."));
    B_Anexo->SetHint(QStringLiteral("Escolher o arquivo (F3)"));
    B_Anexo->SetBounds(524, 48, 28, 24);
    rotulo(QStringLiteral("Descrição"), 80);
    edtDescricao = new TDBMemo(this);
    edtDescricao->setObjectName(QStringLiteral("edtDescricao"));
    edtDescricao->SetDataField(QStringLiteral("DESCRICAO"));
    edtDescricao->SetBounds(80, 80, 472, 110);

    OnShow = [this](QObject* s) { FormShow(s); };
    B_Anexo->OnClick = [this](QObject* s) { B_AnexoClick(s); };
    edtArquivo->OnKeyDown = [this](QObject* s, TKey& k, Qt::KeyboardModifiers m) { edtArquivoKeyDown(s, k, m); };
    // Takes the button's click for this form, which is why B_NovoClick has to call Novo() itself.
    B_Novo->OnClick = [this](QObject* s) { B_NovoClick(s); };
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::FormShow(QObject* Sender)
{
    edtArquivo->SetDataSource(Fonte);
    edtDescricao->SetDataSource(Fonte);
    // Forgets the path from an earlier showing, so a row opened now is not paired with a file
    // picked for another one.
    arquivoAnexado.clear();
    FirstTabField = edtArquivo;
    edtArquivo->SetFocus();
    TF_DetailGrid5::FormShow(Sender);
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::B_AnexoClick(QObject*)
{
    FileDialogOptions opcoes;
    opcoes.Filter = QStringLiteral("*.*|*.*");
    QStringList escolhidos;
    // Cancelling leaves both the earlier path and the row as they were.
    if (!OpenDialog(opcoes, escolhidos) || escolhidos.isEmpty())
        return;
    arquivoAnexado = escolhidos.first();
    if (MainTable) {
        if (MainTable->State() != dsEdit && MainTable->State() != dsInsert)
            MainTable->Edit();
        // Stores the name without its folder: /tmp/nota.pdf becomes nota.pdf. The state check
        // above it keeps a new row in insert state.
        MainTable->FieldByName(QStringLiteral("NOME_ARQUIVO"))->SetAsString(QFileInfo(arquivoAnexado).fileName());
    }
    edtDescricao->SetFocus();
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::edtArquivoKeyDown(QObject* Sender, TKey& Key, Qt::KeyboardModifiers)
{
    if (Key == VK_F3)
        B_AnexoClick(Sender);
}

void TF_Nota_Entrada_Detalhe_Anexos_Novo::B_NovoClick(QObject*)
{
    edtArquivo->SetFocus();
    Novo();
}

} // namespace korvel::invoices
