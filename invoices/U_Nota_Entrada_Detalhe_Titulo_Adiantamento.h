#pragma once
// The advance picker of an invoice's title generation: the supplier group's paid advance and
// contract titles with an open value, which the clerk links to the invoice.
#include "framework/forms/C_Form.h"
#include "platform/core/variant.h"

namespace korvel {
class TDataSet;
class TDataSource;
class TQuery;
}
namespace korvel::ui {
class TDBGrid;
class TColumn;
}

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Titulo_Adiantamento : public framework::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Titulo_Adiantamento(QWidget* owner = nullptr);

    TQuery* Q_Titulo_Adiantamento;
    TDataSource* DS_Titulo_Adiantamento;
    ui::TDBGrid* DBGrid1;
    ui::TSpeedButton* SpeedButton1;

    // Opens the list for the supplier's tax number and the invoice's company.
    void AbreAdiantamentos(const QString& CgcFornecedor, const Variant& CodigoEmpresa);
    void FormShow(QObject* Sender);
    void Q_Titulo_AdiantamentoAfterOpen(TDataSet* DataSet);
    void DBGrid1TitleClick(ui::TColumn* Column);
    void SpeedButton1Click(QObject* Sender);

private:
    QString cgc_;
    Variant empresa_;
};

// Points a paid advance or contract title at the invoice. The database keeps the part of the
// title the invoice uses in its due-date links; the engine runs no triggers, so the link calls the
// trigger's stand-in right after its update.
void VinculaTituloNotaEntrada(const Variant& SequencialNotaEntrada, const Variant& SequencialTituloPagar);

extern TF_Nota_Entrada_Detalhe_Titulo_Adiantamento* F_Nota_Entrada_Detalhe_Titulo_Adiantamento;

} // namespace korvel::invoices
