#pragma once
// TF_ImprimeDocumento, "Impressão de Documentos": prints any document template whose folder the
// user's document groups may see. The clerk types or searches the template's number; the dialog
// builds one control per user parameter of the template (with its search and description where
// the template asks for them) and runs the template engine in its parameterised profile. The
// manager drives it without showing it, filling the controls from a parameter list.
#include "framework/print/C_Print_Form5.h"
#include "platform/core/variant.h"

#include <QList>
#include <QPair>

#include <memory>

namespace korvel {
class TDataSource;
class TQuery;
}
namespace korvel::ui {
class TEdit;
class TGroupBox;
class TLabel;
class TSpeedButton;
class TControl;
}
namespace korvel::report {
class TppDBPipeline;
}

namespace korvel::edoc {

class TMotorModeloDocumento;

class TF_ImprimeDocumento : public framework::TF_Print_Form5 {
    Q_OBJECT
public:
    explicit TF_ImprimeDocumento(QWidget* owner = nullptr);
    ~TF_ImprimeDocumento() override;

    ui::TLabel* Label1;
    ui::TEdit* edtDocumento;
    ui::TSpeedButton* btnDocumento;
    ui::TLabel* lblDocumento;
    ui::TGroupBox* gbParametros;
    TQuery* qryParametros;
    TQuery* Q_Reports;
    TDataSource* ppDS_Reports;
    report::TppDBPipeline* pp_Reports;

    QString NovoDocumento;
    QString AntigoDocumento;
    std::unique_ptr<TMotorModeloDocumento> Motor;

    using Parametros = QList<QPair<QString, Variant>>;
    void VisualizaDocumentoSemTela(double ID, const Parametros& Params, QObject* Sender);
    void ImprimeDocumentoSemTela(double ID, const Parametros& Params, QObject* Sender);

    void btnDocumentoClick(QObject* Sender);
    void edtDocumentoEnter(QObject* Sender);
    void edtDocumentoChange(QObject* Sender);
    void edtDocumentoExit(QObject* Sender);
    void edtDocumentoKeyDown(QObject* Sender, ui::TKey& Key, Qt::KeyboardModifiers Shift);
    void gbParametrosEnter(QObject* Sender);
    void B_VisualizaClick(QObject* Sender);
    void FormCreate(QObject* Sender);
    void FormClose(QObject* Sender);

    void LimpaParametros();
    void MontaParametros(int modelo);
    void ParametroKeyDown(QObject* Sender, ui::TKey& Key, Qt::KeyboardModifiers Shift);
    QString BuscaComandoPesquisa(int modelo, const QString& nome);
    void PesquisaParametro(QObject* Sender);
    void PesquisaParametroLista(QObject* Sender);
    void DescreveParametro(QObject* Sender);
    void AtribuiParametros(int modelo);

    // The parameter control of that name (case ignored) inside gbParametros.
    QWidget* ControleParametro(const QString& nome) const;

private:
    void executa(double ID, const Parametros& Params, QObject* Sender, bool imprimir);
    bool carregaModelo(int modelo, QString& tipo);
    int numeroModelo() const;
    // Every parameter control's value under its name, to bind a search's markers.
    QList<QPair<QString, Variant>> valoresControles() const;
    void preencheListas();
};

extern TF_ImprimeDocumento* F_ImprimeDocumento;

} // namespace korvel::edoc
