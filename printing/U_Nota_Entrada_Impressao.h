#pragma once
// The pre-print dialog of an incoming invoice: the clerk confirms or completes the client, the
// carrier and the rural property that the forms print; OK saves them into the browse form's
// invoice record and keeps the property chosen for this print in the browse form's
// id_propriedade. The dialog's mode follows the installation's billing method.
#include "framework/forms/C_Filter.h"

namespace korvel {
class TDataSource;
class TQuery;
}
namespace korvel::ui {
class TDBEdit;
class TDBText;
class TEdit;
class TLabel;
class TSpeedButton;
}

namespace korvel::printing {

class TF_Nota_Entrada_Impressao : public framework::TFilter {
    Q_OBJECT
public:
    // The browse form's invoice query, its data source and its id_propriedade field.
    TF_Nota_Entrada_Impressao(QWidget* owner, TQuery* Q_Nota_Entrada, TDataSource* DS_Nota_Entrada, double* id_propriedade);

    ui::TLabel* Label2;
    ui::TDBEdit* DBEdit1;
    ui::TSpeedButton* b_Cliente;
    ui::TDBText* DBText1;
    ui::TLabel* Label3;
    ui::TDBEdit* DBEdit2;
    ui::TSpeedButton* b_transportadora;
    ui::TLabel* Lb_Transportadora;
    ui::TLabel* Label1;
    ui::TEdit* Edit_Propriedade;
    ui::TSpeedButton* b_propriedade;
    ui::TLabel* Lb_Propriedade;

    void FormShow(QObject* Sender);
    void B_OKClick(QObject* Sender);
    void B_CancelaClick(QObject* Sender);
    void b_ClienteClick(QObject* Sender);
    void DBEdit1Exit(QObject* Sender);
    void DBEdit1KeyDown(QObject* Sender, ui::TKey& Key, Qt::KeyboardModifiers Shift);
    void b_transportadoraClick(QObject* Sender);
    void DBEdit2Exit(QObject* Sender);
    void DBEdit2KeyDown(QObject* Sender, ui::TKey& Key, Qt::KeyboardModifiers Shift);
    void b_propriedadeClick(QObject* Sender);
    void Edit_PropriedadeExit(QObject* Sender);
    void Edit_PropriedadeKeyDown(QObject* Sender, ui::TKey& Key, Qt::KeyboardModifiers Shift);

    // The billing method read when the dialog was shown.
    QString Modo() const { return modo_; }

private:
    Variant pesquisa(const QString& sql, const QString& codigoCliente = QString());
    TQuery* nota_;
    double* id_propriedade_;
    QString modo_;
    // What Cancel puts back: the dialog's own edit is cancelled, an edit it found open gets
    // its values as they were when the dialog was shown.
    bool abriuEdicao_ = false;
    std::vector<std::pair<QString, Variant>> valoresIniciais_;
};

extern TF_Nota_Entrada_Impressao* F_Nota_Entrada_Impressao;

} // namespace korvel::printing
