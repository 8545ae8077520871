#pragma once
// The attachment dialog of an incoming invoice: the clerk picks a file and describes it; the file's
// bytes are stored in the database with the attachment when it is saved.
#include "framework/bases/C_DetailGrid5.h"

namespace korvel {
class TDataSource;
}
namespace korvel::ui {
class TDBEdit;
class TDBMemo;
class TSpeedButton;
}

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Anexos_Novo : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Anexos_Novo(QWidget* owner = nullptr);

    ui::TDBEdit* edtArquivo;
    ui::TSpeedButton* B_Anexo;
    ui::TDBMemo* edtDescricao;
    // Full path of the file chosen in this showing, empty when none.
    QString arquivoAnexado;
    // The attachments' data source, over the dialog's MainTable.
    TDataSource* Fonte = nullptr;

    void FormShow(QObject* Sender);
    void B_AnexoClick(QObject* Sender);
    void edtArquivoKeyDown(QObject* Sender, ui::TKey& Key, Qt::KeyboardModifiers Shift);
    void B_NovoClick(QObject* Sender);
};

extern TF_Nota_Entrada_Detalhe_Anexos_Novo* F_Nota_Entrada_Detalhe_Anexos_Novo;

} // namespace korvel::invoices
