#pragma once
// The attachment dialog of a payable title (the file chosen and its description) and the viewer
// of an incoming invoice's attachments together with those of the titles that pay it.
#include "framework/bases/C_DetailGrid5.h"
#include "framework/forms/C_Form.h"

#include <QByteArray>

namespace korvel {
class TDataSource;
class TQuery;
}
namespace korvel::ui {
class TDBEdit;
class TDBMemo;
class TcxGrid;
class TcxGridTableView;
}

namespace korvel::payables {

class TF_Titulo_Pagar_Detalhe_Anexos : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Titulo_Pagar_Detalhe_Anexos(QWidget* owner = nullptr);

    ui::TDBEdit* edtArquivo;
    ui::TSpeedButton* B_Arquivo;
    ui::TDBMemo* edtDescricao;
    TDataSource* Fonte = nullptr;
    // Full path of the file chosen in this showing, empty when none.
    QString arquivoAnexado;
    // The chosen file's bytes, read before the row is posted.
    QByteArray conteudoAnexado;

    void FormShow(QObject* Sender);
    void B_ArquivoClick(QObject* Sender);
    void B_NovoClick(QObject* Sender);
};

class TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada : public framework::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Titulo_Pagar_Detalhe_Anexos_Nota_Entrada(QWidget* owner = nullptr);

    TQuery* Q_Anexos;
    TDataSource* DS_Anexos;
    ui::TcxGrid* cxGrid1;
    ui::TcxGridTableView* view_Anexos;

    // Opens the list of the invoice; true when it has rows.
    bool AbreAnexos(const Variant& SequencialNotaEntrada);
    void AbreArquivo();
};

extern TF_Titulo_Pagar_Detalhe_Anexos* F_Titulo_Pagar_Detalhe_Anexos;

} // namespace korvel::payables
