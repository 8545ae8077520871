#pragma once
// TF_eDocImpressaoBoleto, "Detalhe Nota Faturada": the boletos of the receivable titles of the
// invoices the manager selected, each stored as a PDF, e-mailed to the client's financial
// addresses and merged into one file that is printed or shown; and the duplicate report of the
// invoices whose financial documents are duplicates. The manager creates it, never shows it.
#include "framework/forms/C_Filter.h"

#include <QStringList>

#include <memory>

namespace korvel {
class TQuery;
class TbeTitulo;
}
namespace korvel::edoc::boletos {
class TLinhaBoleto;
struct TComposicaoBoleto;
}
namespace korvel::report {
class TppReport;
}
namespace korvel::ui {
class TSpeedButton;
}

namespace korvel::edoc {

class TF_eDoc;

enum TOperacaoBoleto : int { opEnviar, opReenviar, opVisualizar };

class TF_eDocImpressaoBoleto : public framework::TFilter {
    Q_OBJECT
public:
    explicit TF_eDocImpressaoBoleto(QWidget* owner = nullptr);
    ~TF_eDocImpressaoBoleto() override;

    // Settings the caller gives between creation and the call.
    double Empresa = 0;
    int EnviaBoletoApenasSeNaoExistir = 0;
    bool ImpressaoBoletoPelaTelaTituloReceber = false;
    double ID_SERASA_PEFIN_ITEM = 0;
    int Imprimir = 1;
    int Faturamento = 0;
    bool VDivergenciaHomologacao = false;
    // Agency data and observation of the current title, as the homologation check reads them.
    QString V_DadosAgenciaBoleto, V_PostoAgencia, V_ObservacaoBoleto;

    bool GerenciarGeracaoBoleto(TOperacaoBoleto Operacao, bool Enviar, bool SomenteLinhaDigitavel);
    bool GerarBoleto(const QString& Origem, const QString& Operacao, int OpcaoValor, TDateTime DataBase, const QString& Justificativa,
                     bool regerar, bool Enviar, bool SomenteLinhaDigitavel);
    // The newest stored boleto of a title written into a file of the temporary folder; empty when
    // the title has none or anything fails.
    QString carregarBoleto(double SequencialTitulo);
    bool ImprimeBoletoGerado(double SequencialTitulo, bool Visualizar);
    // The files merged into one "Merge" file, opened or printed (on the manager's chosen
    // printer) as the user's emission mode and Imprimir say; false when anything failed.
    bool ImprimeBoletosGerados(const QStringList& Boletos);
    // Queues the e-mail of one title with the PDF at Caminho (the stored boleto when empty).
    bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, const QString& Caminho, bool Enviar);
    bool GerarNotificacaoEnvioBoleto(double SequencialTitulo, bool Enviar);
    void B_ImpressaoLaserClick(QObject* Sender);
    void b_SairClick(QObject* Sender);
    // Reopens the duplicates of the invoices of key list 8 and previews the report when it has rows.
    void visualizarDuplicatas();

    // Generation (U_EdocImpressaoBoleto_Geracao.cpp): the run's selection and parameters, the
    // engine's slip and what the run keeps of the current title.
    TQuery* Q_Impressao_Boleto_Laser;
    TQuery* Q_Parametros;
    TQuery* Q_ParametrosFinanceiro;
    std::unique_ptr<TbeTitulo> beBoleto;
    // The title's our-number drawn by the database.
    QString GerarNossoNumero();
    // Stores the generated PDF with the title (or onto the protest-register item) together with
    // its typed line and instruction lines, all or nothing.
    void GravarBoletoGerado(const QString& ArquivoPDF, const boletos::TComposicaoBoleto& Composicao, const QStringList& Mensagem,
                            const QString& Origem, const QString& Justificativa);

    TQuery* Q_Duplicata;
    report::TppReport* ppRpDuplicata;
    ui::TSpeedButton* B_ImpressaoLaser;
    ui::TSpeedButton* b_Sair;

private:
    void erro(const QString& texto);
    void criaDuplicata();
    void criaGeracao();
    // The selection opened for the run; false when the dialog's error style refused it.
    void abreSelecao(const QString& desenho, bool notas, int OpcaoValor, TDateTime DataBase);
    void confereBancoEConta();
    void abreParametros();
    // The current row composed on beBoleto (and, for the component's accounts, as its slip);
    // the PDF written when pdf is not null.
    boletos::TComposicaoBoleto comporTitulo(const boletos::TLinhaBoleto& titulo, int OpcaoValor, bool direta, const QString& Origem,
                                            QString* pdf, QStringList* mensagem);

    QString Metodo_Faturamento, Calculo_Mora, Calculo_Multa;
    QString NumeroBoletoTitulo;
    double Seq_Titulo = 0, Codigo_Banco = 0;
    Variant Banco_Correspondente, conta_correspondente;
    double banco_NN = 0, sequencial_conta = 0;
    int ObservacaoValorAbatimento = 0, ObservacaoDiasProtesto = 0;
    QString sql_boleto_laser, sql_boleto_avulso;
};

// Set while the run has reported missing e-mail addresses once.
extern bool AvisoEmailExibido;

} // namespace korvel::edoc
