#pragma once
// "Inutilização CTe": disables a range of never-used CT-e numbers of a series at the tax authority
// through the outside e-document manager, for the chosen company and the carrier that issues the
// CT-e; each range the manager accepts is kept with its protocol and listed for that carrier.
#include "framework/bases/C_DetailGrid5.h"

namespace korvel {
class TDataSource;
class TQuery;
} // namespace korvel
namespace korvel::ui {
class TComboBox;
class TDBGrid;
class TEdit;
class TLabel;
class TSpeedButton;
} // namespace korvel::ui

namespace korvel::edoc {

class TF_eDoc;

class TF_Inutilizacao_CTe : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Inutilizacao_CTe(TF_eDoc* manager, QWidget* owner = nullptr);
    ~TF_Inutilizacao_CTe() override;

    void inutiliza();
    void enviarInutilizacao(const QString& inicial, const QString& final_, double empresa, const QString& serie, const QString& motivo);
    void validaException(const QString& retorno);
    void validaRetornoInutilizacao(const QString& retorno);
    void setarProtocolo(const QString& numero_protocolo);
    void setarRetorno(const QString& retorno_edoc);
    void setarEmitenteDefault();
    void atualizaGrid();
    static QString ultimoProtocolo();
    static QString ultimoRetorno();
    static double emitenteDefault();

    void FormShow(QObject* Sender);
    void B_GravaClick(QObject* Sender);
    // A new range begins: its key from the CT-e disabling sequence, nothing typed yet.
    void Q_inutilizacaoCTeAfterInsert();
    void sbEmitenteClick(QObject* Sender);
    void edtEmitenteExit(QObject* Sender);
    void DBLookupComboBox1CloseUp(QObject* Sender);

    QString ServerURL;
    ui::TEdit* DBEdit1;  // SERIE
    ui::TEdit* DBEdit2;  // NUMERO_INICIAL
    ui::TEdit* DBEdit3;  // NUMERO_FINAL
    ui::TEdit* DBEdit4;  // MOTIVO
    ui::TComboBox* DBLookupComboBox1;
    ui::TEdit* edtEmitente;
    ui::TSpeedButton* sbEmitente;
    ui::TLabel* lblEmitente;
    ui::TDBGrid* DBGrid1;
    TQuery* Q_Inutilizacoes;
    TDataSource* DS_Inutilizacoes;

    // The range being typed.
    double idCteInutilizacao = 0;
    Variant idEntidadeEmit;
    QString nomeEmitente;
    QList<double> empresas;  // the company box's codes, in its order

    double empresaEscolhida() const;

private:
    TF_eDoc* manager_;
};

} // namespace korvel::edoc
