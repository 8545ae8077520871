#pragma once
// TF_eDocImpressaoBoleto, "Detalhe Nota Faturada": the boletos of the receivable titles of the
// invoices the manager selected, each stored as a PDF, e-mailed to the client's financial
// addresses and merged into one file that is printed or shown; and the duplicate report of the
// invoices whose financial documents are duplicates. The manager creates it, never shows it.
#include "framework/forms/C_Filter.h"

#include <QStringList>

namespace korvel {
class TQuery;
}
namespace korvel::report {
class TppReport;
}
namespace korvel::ui {
class TSpeedButton;
}

namespace korvel::edoc {

class TF_eDoc;

enum TOperacaoBoleto { opEnviar, opReenviar, opVisualizar };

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

    TQuery* Q_Duplicata;
    report::TppReport* ppRpDuplicata;
    ui::TSpeedButton* B_ImpressaoLaser;
    ui::TSpeedButton* b_Sair;

private:
    void erro(const QString& texto);
    void criaDuplicata();
};

// Set while the run has reported missing e-mail addresses once.
extern bool AvisoEmailExibido;

} // namespace korvel::edoc
