#pragma once
// The bank register: the list of banks, the detail form of one bank with its electronic-payment,
// cheque, statement and financial-product pages, the cheque-position windows and the window of
// one statement text.
#include "framework/bases/C_DetailGrid2.h"
#include "framework/bases/C_EntryGrid2.h"
#include "framework/forms/C_Form.h"

#include <QSet>

namespace korvel {
class TDataSet;
class TDataSource;
class TQuery;
class TUpdateSQL;
}
namespace korvel::ui {
class TcxGrid;
class TcxGridDBTableView;
class TPopupMenu;
class TDBCheckBox;
class TDBComboBox;
class TDBEdit;
class TDBLookupComboBox;
class TDBRadioGroup;
class TDBText;
}

namespace korvel::payables {

class TF_Banco_Detalhe;
class TF_Banco_Detalhe_Extrato_Bancario;
class TF_TipoCodBar;

class TF_Banco : public framework::TF_EntryGrid2 {
    Q_OBJECT
public:
    explicit TF_Banco(QWidget* owner = nullptr);
    ~TF_Banco() override;

    TQuery* Q_Banco;
    TUpdateSQL* UpdateSQL1;
    TDataSource* DS_Banco;
    ui::TDBGrid* DBGrid1;
    TF_Banco_Detalhe* Detalhe = nullptr;

    void FormCreate(QObject* Sender);
    void FormDestroy(QObject* Sender);
    void B_NovoClick(QObject* Sender);
    void B_AlteraClick(QObject* Sender);
    void B_ExcluiClick(QObject* Sender);
    void Q_BancoAfterInsert(TDataSet* DataSet);
    void Q_BancoBeforePost(TDataSet* DataSet);
};

class TF_Banco_Detalhe : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Banco_Detalhe(QWidget* owner = nullptr);

    TF_Banco* Lista = nullptr;
    ui::TDBEdit* DBEdit1; // code
    ui::TDBEdit* DBEdit2; // name
    ui::TDBEdit* DBEdit3; // web page
    ui::TDBCheckBox* cbBancoCorrespondente;
    ui::TPageControl* PageControl1;
    ui::TTabSheet* tsPagamentoEletronico;
    ui::TTabSheet* tsCheque;
    ui::TTabSheet* tsTiposCodigoBarra;
    ui::TTabSheet* tsExtratoBancario;
    ui::TTabSheet* tsProdutosFinanceiros;
    ui::TDBEdit* edtCodigoISPB;
    ui::TDBComboBox* cbLeiaute;
    // Sample cheque: one button where each item prints.
    ui::TSpeedButton* B_Valor;
    ui::TSpeedButton* B_Extenso1;
    ui::TSpeedButton* B_Extenso2;
    ui::TSpeedButton* B_Nominal;
    ui::TSpeedButton* B_Data;
    ui::TSpeedButton* B_Ano;
    ui::TSpeedButton* B_Vencimento;
    // Statement texts.
    TQuery* Q_HistConcBanco;
    TUpdateSQL* Upd_HistConcBanco;
    TDataSource* DS_HistConcBanco;
    ui::TDBGrid* grdHistorico;
    ui::TSpeedButton* B_AdicionaHistorico;
    ui::TSpeedButton* B_ModificaHistorico;
    ui::TSpeedButton* B_ExcluiHistorico;
    // Financial products.
    TQuery* Q_ProdutoFinanceiro;
    TDataSource* DS_ProdutoFinanceiro;
    ui::TDBGrid* grdProduto;
    ui::TSpeedButton* B_AdicionaProduto;
    ui::TSpeedButton* B_ExcluiProduto;
    TF_Banco_Detalhe_Extrato_Bancario* Extrato = nullptr;

    void FormCreate(QObject* Sender);
    void FormShow(QObject* Sender);
    void DBEdit1Exit(QObject* Sender);
    void edtCodigoISPBKeyPress(QObject* Sender, QChar& Key);
    void HabilitaDadosBanco();
    bool BancoPossuiHomologacaoBoleto(const Variant& CodigoBanco);
    void AbreCheque(ui::TSpeedButton* Botao);
    void B_AdicionaHistoricoClick(QObject* Sender);
    void B_ModificaHistoricoClick(QObject* Sender);
    void B_ExcluiHistoricoClick(QObject* Sender);
    void Q_HistConcBancoAfterInsert(TDataSet* DataSet);
    void Q_HistConcBancoBeforePost(TDataSet* DataSet);
    void B_AdicionaProdutoClick(QObject* Sender);
    void B_ExcluiProdutoClick(QObject* Sender);

    // --- Bar-code types of the bank ------------------------------------------------------------
    TQuery* Q_TipoCodBar = nullptr;
    TUpdateSQL* Upd_TipoCodBar = nullptr;
    TDataSource* DS_TipoCodBar = nullptr;
    ui::TcxGrid* grdTipoCodBar = nullptr;
    ui::TcxGridDBTableView* tvTipoCodBar = nullptr;
    ui::TSpeedButton* bt_AdicionaTpCodBar = nullptr;
    ui::TSpeedButton* bt_ModificaTpCodBar = nullptr;
    ui::TSpeedButton* bt_ExcluirTpCodBar = nullptr;
    ui::TSpeedButton* b_copiaTpCodBar = nullptr;
    ui::TPopupMenu* pmTipoCodBar = nullptr;
    TF_TipoCodBar* TipoCodBar = nullptr;
    void Q_TipoCodBarAfterInsert(TDataSet* DataSet);
    void Q_TipoCodBarBeforePost(TDataSet* DataSet);
    void bt_ExcluirTpCodBarClick(QObject* Sender);
    void b_copiaTpCodBarClick(QObject* Sender);
    void reabreTiposCodBar(const Variant& Posicao);

private:
    void montaCabecalho();
    void montaPagamentoEletronico();
    void montaCheque();
    void montaExtrato();
    void montaProdutosFinanceiros();
    void criaTiposCodBar();
    void abreTipoCodBar(bool novo);
    bool tipoPadraoNaLinha(int record) const;
    void OrdenaTiposCodBar(const QString& campo);
    QSet<QString> padroes_;
    // A new or changed bank is saved before its rows, which must never precede it.
    void gravaBancoAntes();
    void reabreListas();
    ui::TTabSheet* ultimaPagina_ = nullptr;
    Variant codigoLido_;
};

class TF_Banco_Detalhe_Extrato_Bancario : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Banco_Detalhe_Extrato_Bancario(QWidget* owner = nullptr);

    ui::TDBRadioGroup* rgFormaBusca;
    ui::TDBEdit* DBEdit1; // statement text
    ui::TDBEdit* DBEdit2; // credit history
    ui::TSpeedButton* B_HistoricoCredito;
    ui::TDBText* DBText1;
    ui::TDBEdit* DBEdit3; // debit history
    ui::TSpeedButton* B_HistoricoDebito;
    ui::TDBText* DBText2;
    ui::TDBCheckBox* cbAtualizaExtrato;

    void FormShow(QObject* Sender);
    void DBEdit2Exit(QObject* Sender);
    void DBEdit3Exit(QObject* Sender);
    void B_HistoricoCreditoClick(QObject* Sender);
    void B_HistoricoDebitoClick(QObject* Sender);

private:
    void saiHistorico(ui::TDBEdit* edit, const char* tipo, const char* descricao, const QString& mensagem);
    void pesquisaHistorico(ui::TDBEdit* edit, const char* tipo);
};

// One cheque item's print position: line and column (and, for some items, one setting more),
// edited in the bank record and written when the bank is saved.
class TF_Detalhe_Banco_Cheque : public framework::TF_Single_Form {
    Q_OBJECT
public:
    TF_Detalhe_Banco_Cheque(QWidget* owner, const QString& nome, const QString& legenda, const char* linha, const char* coluna);
    ui::TDBEdit* edtLinha;
    ui::TDBEdit* edtColuna;
    ui::TDBLookupComboBox* cbQuantidadeCasas = nullptr;
    ui::TDBEdit* edtDescricao = nullptr;
    TQuery* Q_QuantidadeCasas = nullptr;
    bool FocaLinha = true;
    void FormShow(QObject* Sender);
    void B_SairClick(QObject* Sender);
};

#define KORVEL_CHEQUE(NOME)                                                  \
    class NOME : public TF_Detalhe_Banco_Cheque {                            \
                                                                             \
    public:                                                                  \
        explicit NOME(QWidget* owner = nullptr);                             \
    };
KORVEL_CHEQUE(TF_Detalhe_Banco_Cheque_Valores)
KORVEL_CHEQUE(TF_Detalhe_Banco_Cheque_Extenso)
KORVEL_CHEQUE(TF_Detalhe_Banco_Cheque_Extenso2)
KORVEL_CHEQUE(TF_Detalhe_Banco_Cheque_Nominal)
KORVEL_CHEQUE(TF_Detalhe_Banco_Cheque_Data)
KORVEL_CHEQUE(TF_Detalhe_Banco_Cheque_Ano)
KORVEL_CHEQUE(TF_Detalhe_Banco_Cheque_Vencimento)
#undef KORVEL_CHEQUE

extern TF_Banco* F_Banco;
extern TF_Banco_Detalhe* F_Banco_Detalhe;
extern TF_Banco_Detalhe_Extrato_Bancario* F_Banco_Detalhe_Extrato_Bancario;

} // namespace korvel::payables
