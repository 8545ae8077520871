#pragma once
// The payables browse form: the owner of the one read-and-write dataset of payable titles (its
// events carry the title rules) and a list screen with company, status boxes, a field search and
// a coloured grid; new, change and delete go through the payable detail form.
#include "framework/bases/C_EntryGrid2.h"
#include "platform/core/variant.h"

#include <QColor>
#include <QIcon>

namespace korvel {
class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;
}
namespace korvel::report {
class TQuickRep;
class TppReport;
class TQRLabel;
class TQRImage;
}
namespace korvel::ui {
class TDBGrid;
class TDBLookupComboBox;
}

namespace korvel::payables {

class TF_Titulo_Pagar_Detalhe;
class TF_Titulo_Pagar_DataPagamento;

// How the list draws a title: the text colour of an open overdue, an open or a settled title
// (invalid: the grid's default), and whether the "PagFor" cell shows the awaiting-return icon.
struct TCorTitulo {
    QColor texto;
    bool iconeRetorno = false;
};

class TF_Titulo_Pagar : public framework::TF_EntryGrid2 {
    Q_OBJECT
public:
    explicit TF_Titulo_Pagar(QWidget* owner = nullptr);
    ~TF_Titulo_Pagar() override;

    // Datasets.
    TQuery* Q_TituloPagar;
    TUpdateSQL* UpdateSQL1;
    TDataSource* DS_TituloPagar;
    TQuery* Q_Empresa;
    TDataSource* DS_Empresa;
    TQuery* Q_BloqueiaAlteracaoTitulo;
    TQuery* Q_Ocorrencias;
    TQuery* Q_ValidaEmpresa;
    // The cheque request: its rows and its print form.
    TQuery* Q_Relatorio;
    report::TQuickRep* QR_SolicitacaoCheque;
    // The listing of the titles shown.
    report::TppReport* ppRelatorio = nullptr;
    report::TQRLabel* ppLabelMarcas = nullptr;
    report::TQRLabel* ppLabelEmpresa = nullptr;
    report::TQRLabel* ppLabelUsuario = nullptr;
    report::TQRLabel* ppTotais[4] = {};
    report::TQRImage* ppImagemLogo = nullptr;
    void ppRelatorioBeforePrint();

    // Filters and search.
    ui::TPanel* Panel1;
    ui::TLabel* Label1;
    ui::TDBLookupComboBox* Combo_Empresa;
    ui::TCheckBox* CheckBox1;
    ui::TCheckBox* CheckBox2;
    ui::TCheckBox* CheckBox3;
    ui::TCheckBox* CheckBox4;
    ui::TComboBox* ComboBox1;
    ui::TComboBox* ComboBox2;
    ui::TEdit* Word_Search;
    ui::TRadioButton* RadioMaiuscula;
    ui::TRadioButton* RadioMinuscula;
    ui::TRadioButton* RadioIdentico;
    ui::TSpeedButton* B_Pesquisa;
    ui::TSpeedButton* B_Recibo;
    ui::TSpeedButton* b_solicitacao;
    ui::TDBGrid* DBGrid1;

    // The detail form, created with this form and living as long as it.
    TF_Titulo_Pagar_Detalhe* F_Detalhe = nullptr;
    // The payment-date dialog holding the receipts, made on the first receipt.
    TF_Titulo_Pagar_DataPagamento* F_DataPagamento = nullptr;

    // State read by the detail form and the dialogs.
    int titulo = 0;
    int utiliza_devolucao = 0;
    int v_CadastroContrato = 0;
    double v_ValorContrato = 0;
    int vCapitalGiro = 0;
    Variant v_EmpresaDevolucao;
    Variant v_ClienteDevolucao;
    Variant v_ValorDevolucao;
    QString v_origem;
    QString sql_titulo_pagar;

    // Handlers.
    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void FormKeyPress(QObject* Sender, QChar& Key);
    void FormKeyDown(QObject* Sender, ui::TKey& Key, Qt::KeyboardModifiers Shift);
    void Combo_EmpresaCloseUp(QObject* Sender);
    void B_PesquisaClick(QObject* Sender);
    void CheckBox4Click(QObject* Sender);
    void CheckBox2Click(QObject* Sender);
    void ComboBox1Change(QObject* Sender);
    void B_NovoClick(QObject* Sender);
    void B_AlteraClick(QObject* Sender);
    void B_ExcluiClick(QObject* Sender);
    void B_PrintClick(QObject* Sender);
    void B_ReciboClick(QObject* Sender);
    void b_solicitacaoClick(QObject* Sender);
    void DBGrid1MouseUp(QObject* Sender);
    // The colour of the current row of the list (selected cells of the focused grid are white).
    TCorTitulo DBGrid1DrawColumnCell(bool selecionada) const;
    TCorTitulo CorDaLinha(int Linha, bool selecionada) const;
    QIcon Image1;
    QIcon Image2;

    // Dataset events: the title rules.
    void Q_TituloPagarBeforeOpen(TDataSet* DataSet);
    void Q_TituloPagarAfterOpen(TDataSet* DataSet);
    void Q_TituloPagarAfterInsert(TDataSet* DataSet);
    void Q_TituloPagarBeforePost(TDataSet* DataSet);
    void Q_TituloPagarAfterPost(TDataSet* DataSet);
    void Q_TituloPagarAfterEdit(TDataSet* DataSet);
    void Q_TituloPagarAfterScroll(TDataSet* DataSet);
    void Q_TituloPagarBeforeDelete(TDataSet* DataSet);
    bool habilitarDataEmissao(TDataSet* DataSet);
    bool ValidaDataEmissao(TDataSet* DataSet);
    void AtualizaTipoDesconto();

    // Writes the pending audit text (in the caller's transaction) and clears it.
    void Registra_Log_Korvel(QString& Texto, const QString& Acao, const QString& NomeForm);

    // Sets the list's parameters for a company, the user and the status boxes, and opens it.
    void AbreTitulos(const Variant& Empresa, const Variant& Chave);

private:
    void criaConsultas();
    void criaRelatorioCheque();
    void montaFiltros();
    void montaGrade();
    void criaRelatorio();
    double somas_[4] = {};
    // The server's day of the list's last opening, which the overdue colour compares with.
    TDateTime hojeLista_ = 0;
    // Set while ticking "PagFor" clears "Liquidados", whose own click would untick "PagFor".
    bool marcandoPagFor_ = false;
    void composLog(bool exclusao);
    void origensComoEmEdicao();
};

extern TF_Titulo_Pagar* F_Titulo_Pagar;

} // namespace korvel::payables
