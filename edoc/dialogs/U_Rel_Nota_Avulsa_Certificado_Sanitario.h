#pragma once
// TF_Rel_Nota_Avulsa_Certificado_Inspecao, "Parâmetros de Impressão do Certificado / Guia": the
// parameters of a sanitary certificate or a transit guide for one outgoing invoice. The dialog
// reads the invoice's products, prepares the dot-matrix printer and hands itself to the customer's
// print routine, found by the configured name among the routines registered in this process.
#include "framework/print/C_Print_Form.h"

#include <QString>

#include <functional>

namespace korvel {
class TQuery;
}

namespace korvel::dotmatrix {
class TRDprint;
}

namespace korvel::ui {
class TEdit;
class TLabel;
class TMaskEdit;
class TMemo;
class TRadioGroup;
} // namespace korvel::ui

namespace korvel::edoc {

class TF_Rel_Nota_Avulsa_Certificado_Inspecao;

// A customer's print routine: it gets the variable holding the dialog, prints the body through the
// dialog's printer (opened before and closed after it) and may call the dialog's helpers.
using TRotinaImpressaoCertificado = std::function<void(TF_Rel_Nota_Avulsa_Certificado_Inspecao*& dialogo)>;
// The routines of this process by name (compared exactly, after trimming); registering an empty
// routine removes the name.
void RegistraRotinaImpressaoCertificado(const QString& nome, TRotinaImpressaoCertificado rotina);
TRotinaImpressaoCertificado BuscaRotinaImpressaoCertificado(const QString& nome);

class TF_Rel_Nota_Avulsa_Certificado_Inspecao : public framework::TF_Print_Form {
    Q_OBJECT
public:
    explicit TF_Rel_Nota_Avulsa_Certificado_Inspecao(QWidget* owner = nullptr);
    ~TF_Rel_Nota_Avulsa_Certificado_Inspecao() override;

    // The outgoing invoice and its company, set by the caller before showing the dialog.
    double vSequencialNotaSaida = 0;
    double vNotaSaida = 0;
    double vCodigoEmpresa = 0;
    // The manager's selected document's company city and name, printed when the company asks for
    // its data on the forms.
    QString vCidadeEmpresa;
    QString vNomeEmpresa;

    ui::TRadioGroup* rgTipoDocumento;
    ui::TEdit* edSerie;
    ui::TEdit* edGrau1;
    ui::TEdit* edGrau2;
    ui::TEdit* edVias;
    ui::TMaskEdit* AdrockDateTimeEdit3;
    ui::TEdit* edNumeroLacre;
    ui::TEdit* edtEstabelecimentoOrigem;
    ui::TEdit* edMeioTransporte;
    ui::TEdit* edPlaca;
    ui::TMemo* Memo1;
    ui::TEdit* EdtSif;
    ui::TLabel* LblSIF;
    dotmatrix::TRDprint* RDprint1;

    TQuery* Q_Relatorio;
    TQuery* Q_Verifica_Imprime_Dados;
    TQuery* Q_Parametro_Impressao;

    // State offered to the print routines.
    int LinIni = 0;
    int Lin = 0;
    int Col = 0;
    double Total_Quantidade = 0;
    double Total_Peso = 0;
    double Total_Formulario_Qtde = 0;
    double Total_Formulario_Peso = 0;
    QString Consignatario_Ini, Consignatario_Fim, Destino_Ini, Destino_Fim;
    bool ImprimeDiversos = false;
    bool ChecouDiversos = false;
    int layout_comestivel = 0;

    void FormShow(QObject* Sender);
    void B_VisualizaClick(QObject* Sender);
    void ExecutaImpressaoCertificado();
    void ExecutaImpressaoGuiaTransito();
    void VerificaDiversos();
    static QString RemoveChar(const QString& Line);
    int VerificaProdutoComestivelNaoComestivel();
    // The generic sanitary certificate's footer block, at absolute lines and at columns from Col;
    // the fixed inspection text is the installation setting CERTIFICADO_TEXTO_INSPECAO.
    void ImprimeTotaisCertificadoSanitario();
    // The other customers' forms: the same values at their own places.
    void ImprimeTotaisCertificadoSanitarioMarvesca();
    void ImprimeTotaisGuiaTransitoMarvesca();
    void ImprimeTotaisGuiaTransitoTusquel();
    void ImprimeTotaisGuiaTransitoTusquelCadrelo();
    void ImprimeTotaisGuiaTransitoLindorpe();

private:
    void configuraImpressora(bool guia, const QString& rotina);
    void executaRotina(const char* configuracao, const QString& falha);
    // The generic block, moved down by deslocamento lines (the date line stays), with the Tusquel
    // forms' origin line and city before the date, and a two-digit year when asked.
    void imprimeTotaisBase(int deslocamento, bool tusquel, bool anoCurto);
    bool imprimeDadosEmpresa() const;
    QString origemSif() const;
    QString sqlRelatorio_;
    QString sqlRelatorioTusquel_;
};

// The dialog while a caller has it open.
extern TF_Rel_Nota_Avulsa_Certificado_Inspecao* F_Rel_Nota_Avulsa_Certificado_Inspecao;

} // namespace korvel::edoc
