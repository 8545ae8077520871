#pragma once
// Disabling a range of never-used NF-e (or NFS-e) numbers of a series at the tax authority through
// the outside e-document manager; each range the manager accepts is kept with its protocol and
// listed below the entry fields.
#include "framework/bases/C_DetailGrid5.h"

#include <functional>

namespace korvel {
class TDataSource;
class TQuery;
}
namespace korvel::ui {
class TEdit;
class TComboBox;
class TDBGrid;
class TLabel;
}

namespace korvel::edoc {

class TF_eDoc;

class TF_Inutilizacao_eDoc : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    // The manager sends through its own client; the dialog only sets it for the company.
    explicit TF_Inutilizacao_eDoc(TF_eDoc* manager, QWidget* owner = nullptr);
    ~TF_Inutilizacao_eDoc() override;

    // 0 disables NF-e numbers, anything else NFS-e numbers; kept while the module is loaded.
    void setarTipoInutilizacao(double pnota_servico_eletronica);
    void inutiliza();
    void enviarInutilizacao(const QString& inicial, const QString& final_, double empresa, const QString& serie,
                            const QString& motivo);
    void validaException(const QString& retorno);
    void validaRetornoInutilizacao(const QString& retorno);
    void setarProtocolo(const QString& numero_protocolo);
    void setarRetorno(const QString& retorno_edoc);
    static double tipoInutilizacao();
    static QString ultimoProtocolo();
    static QString ultimoRetorno();

    void FormShow(QObject* Sender);
    void B_GravaClick(QObject* Sender);
    // The first keystroke in an entry field begins the new range.
    void Q_inutilizacaoEdocAfterInsert();

    QString ServerURL;

    ui::TEdit* DBEdit1;  // SERIE
    ui::TEdit* DBEdit2;  // NUMERO_INICIAL
    ui::TEdit* DBEdit3;  // NUMERO_FINAL
    ui::TEdit* DBEdit4;  // MOTIVO
    ui::TComboBox* cmbOperacao;
    ui::TDBGrid* DBGrid1;
    TQuery* Q_Inutilizacoes;
    TDataSource* DS_Inutilizacoes;

    // The range being typed: its key and operation once begun.
    double idInutilizacao = 0;
    int indicadorOperacao = 1;
    double codigoEmpresa = 0;

private:
    void abreLista();
    TF_eDoc* manager_;
};

// The checks of a range to disable, the same for every kind of document: a refusal shows its
// message and ends the step silently. `depoisDaSerie` runs the kind's own check in its place.
void validaFaixaInutilizacao(const QString& inicial, const QString& final_, const QString& serie, const QString& motivo,
                             const std::function<void()>& depoisDaSerie = {});

} // namespace korvel::edoc
