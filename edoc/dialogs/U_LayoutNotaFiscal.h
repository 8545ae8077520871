#pragma once
// TF_LayoutNotaFiscal, "Layout Nota Fiscal": the paper-invoice layouts kept by name, each opened
// in the report designer through its detail form; and the custom paper form that the invoices
// print on, which here is a page size the job asks the print spooler for.
#include "framework/bases/C_EntryGrid5.h"

namespace korvel::ui {
class TDBGrid;
}

namespace korvel::edoc {

class TF_LayoutNotaFiscalDetalhe;

class TF_LayoutNotaFiscal : public framework::TF_EntryGrid5 {
    Q_OBJECT
public:
    explicit TF_LayoutNotaFiscal(QWidget* owner = nullptr);

    ui::TDBGrid* cxGrid1;

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void MainTableAfterInsert(TDataSet* DataSet);
    void B_NovoClick(QObject* Sender);
    void B_AlteraClick(QObject* Sender);
    void B_ExcluiClick(QObject* Sender);
    // A paper form of width x height centimetres under that name, selected for the jobs that
    // follow on the current printer; nothing when no printer is installed.
    void SetCustomForm(const QString& nome, double largura, double altura);
    // Selects a paper form the printer already knows by its name.
    void SetFormToPrinter(const QString& nome);
    // The job options the forms above chose ("media=..."), for the print spooler.
    static QStringList OpcoesImpressao();
    // The printers the print spooler knows.
    static QStringList ImpressorasInstaladas();
};

extern TF_LayoutNotaFiscal* F_LayoutNotaFiscal;

} // namespace korvel::edoc
