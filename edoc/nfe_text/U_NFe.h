#pragma once
// " Nota Fiscal Eletrônica": turns the chosen invoices of one document kind into the import text
// of the tax authority's NF-e emitter program, writes it as one file into the company's NF-e
// folder, keeps each invoice's text in its log table, lists the invoices that got no text, and
// shows the conference copy of the company's NF-e rows. The caller creates it, shows it, calls
// gerarNFe and releases it.
#include "platform/core/variant.h"
#include "platform/ui/controls.h"
#include "platform/ui/forms.h"

#include <QString>
#include <QStringList>
#include <array>
#include <memory>

class QTableWidget;

namespace korvel {
class TQuery;
class TField;
}
namespace korvel::report {
class TppReport;
class TQRImage;
class TQRBand;
class TQRSubDetail;
class TQRGroup;
}

namespace korvel::edoc {

// Keys of the chosen invoices, positions 1..200 (position 0 unused).
using TNronf = std::array<int, 201>;
// Selected invoices, rows 1..200 of four texts: key, number, series, counterpart.
using TMnota = std::array<std::array<QString, 5>, 201>;

class TF_NFe : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_NFe(QWidget* owner = nullptr);
    ~TF_NFe() override;

    ui::TLabel* lblBuscandoNFs;
    ui::TLabel* lblMontandoNFe;
    ui::TLabel* lblGravandoNFe;
    ui::TProgressBar* GaugeProgressao;

    // The working queries and those of the kind being generated.
    TQuery* Q_NF;
    TQuery* Q_NFItem;
    TQuery* Q_NF_Referenciadas;
    TQuery* Q_NF_EntradaSuprimento;
    TQuery* Q_NFItem_EntradaSuprimento;
    TQuery* Q_NF_Cooperados;
    TQuery* Q_NFItem_Cooperados;
    TQuery* Q_NF_DevolucaoSaida;
    TQuery* Q_NFItem_DevolucaoSaida;
    TQuery* Q_NF_ReferenciadasDevSaida;
    TQuery* Q_NF_DevolucaoEntrada;
    TQuery* Q_NFItem_DevolucaoEntrada;
    TQuery* Q_NF_ReferenciadasDevEntrada;
    TQuery* Q_infCpl;
    TQuery* Q_Selecao;
    TQuery* Q_SelecaoCliente;
    TQuery* Q_SelecaoFornecedor;
    // Sales billing
    TQuery* Q_NF_Faturamento;
    TQuery* Q_NFItem_Faturamento;
    TQuery* Q_Titulo;
    TQuery* Q_SelecaoSaidaCliente;
    // Standalone invoices
    TQuery* Q_NF_Avulsa;
    TQuery* Q_NFItem_Avulsa;
    TQuery* Q_NF_ReferenciadasAvulsa;
    // Cattle purchases the company enters itself
    TQuery* Q_NF_FaturamentoEntrada;
    TQuery* Q_NFItem_FaturamentoEntrada;
    TQuery* Q_TotalNFP;
    TQuery* Q_NPR;

    // The conference copy.
    std::unique_ptr<report::TppReport> Relatorio;
    TQuery* Q_Relatorio;
    TQuery* Q_RelatorioItens;
    TQuery* Q_RelatorioFatura;
    report::TQRImage* ppImage2 = nullptr;
    report::TQRGroup* ppGroupHeaderBand2 = nullptr;
    report::TQRBand* ppDetailBand2 = nullptr;

    void gerarNFe(const TNronf& nronf, int count, const QString& tpnf, double nfini, int funcaoEmissor);

    void RelatorioBeforePrint(QObject* Sender);
    void ppGroupHeaderBand2BeforePrint(QObject* Sender);
    void ppDetailBand2BeforePrint(QObject* Sender);

    // What the last call wrote: the file's full path (empty when none) and its bytes.
    QString ArquivoGerado;

private:
    struct Parametros {
        QString pasta, ip, porta;
        int ambiente = 0, tipoEmissor = 0, imprimeConferencia = 0;
    };
    Parametros leParametros();
    int selecionaNotas(const TNronf& nronf, int count, const QString& tpnf, TMnota& notas);
    void preparaConsultas(const QString& tpnf);
    // The block of the current row of Q_NF: the records of one invoice, each line ended by a
    // carriage return.
    QString montaBloco(const QString& tpnf, const QString& nNF, const QString& textoAdicional);
    QString registrosIdentificacao(const QString& tpnf, const QString& nNF);
    // The additional text of the current row of Q_NF, gathered before its block; for the kinds
    // with referenced invoices it opens Q_NF_Referenciadas, which the block then writes.
    QString textoAdicional(const QString& tpnf);
    void atualizaInscricaoSubstituto(const Variant& idNotaFiscal);
    // A cattle entry's producer invoices total and the split of its settlement's payments.
    QString textoGado(const Variant& chave);
    QString registrosItens(const QString& tpnf);
    QString registrosFechamento(const QString& tpnf, const QString& textoAdicional, const QString& nNF);
    // Sales billing: the delivery place, and the bill's titles.
    QString registroEntrega();
    QString registrosCobranca(const QString& nNF);
    void gravaLog(const QString& tpnf, const Variant& chave, const QString& bloco);
    void criaRelatorio();
    void mostraRelatorio();
    void etapa(ui::TLabel* label, bool negrito);

    QString campo(const char* nome) const;
};

extern TF_NFe* F_NFe;

// "Atenção": the invoices for which no NF-e text was written.
class TF_NFe_Msg : public ui::TForm {
    Q_OBJECT
public:
    explicit TF_NFe_Msg(QWidget* owner = nullptr);

    ui::TLabel* Label1;
    QTableWidget* StringGrid1;
    ui::TButton* BitBtn_Dica;
    ui::TButton* BitBtn_Ok;
    ui::TPanel* Panel_Dica;
    ui::TMemo* Memo_Dica;

    void preencher_grid(const TMnota& mtx_nota, short mtx_linha);
    void FormShow(QObject* Sender);
    void BitBtn_DicaClick(QObject* Sender);
    void BitBtn_OkClick(QObject* Sender);
};

extern TF_NFe_Msg* F_NFe_Msg;

} // namespace korvel::edoc
