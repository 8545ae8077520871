#pragma once
// The referenced-documents dialog of an incoming invoice: one page per kind of document (incoming
// and outgoing invoices, cattle receipts, producer invoices typed by hand, CT-e); the clerk types
// or picks the document, the dialog identifies it and fills the current row of the invoice's
// related-documents list, whose save rules decide what is stored.
#include "framework/bases/C_DetailGrid5.h"

namespace korvel {
class TDataSource;
class TQuery;
}
namespace korvel::ui {
class TDBEdit;
class TDBText;
class TDBComboBox;
class TDBLookupComboBox;
class TDBDateEdit;
class TPageControl;
class TTabSheet;
class TSpeedButton;
class TLabel;
}

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Novo;

class TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo : public framework::TF_DetailGrid5 {
    Q_OBJECT
public:
    explicit TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo(QWidget* owner = nullptr);
    ~TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo() override;

    TF_Nota_Entrada_Detalhe_Novo* Nota = nullptr;

    ui::TPageControl* pc_Notas;
    ui::TTabSheet* ts_nota_entrada;
    ui::TTabSheet* ts_nota_saida;
    ui::TTabSheet* TabNFP;
    ui::TTabSheet* TabNP;
    ui::TTabSheet* TabCTe;
    // Nota Entrada
    ui::TLabel* txt_empresa_ne;
    ui::TDBEdit* edt_fornecedor_cliente_ne;
    ui::TSpeedButton* b_fornecedor_cliente_ne;
    ui::TDBText* txt_fornecedor_cliente_ne;
    ui::TDBEdit* edt_numero_nota_ne;
    ui::TSpeedButton* b_numero_nota_ne;
    ui::TDBEdit* edt_especie_ne;
    ui::TDBEdit* edt_serie_ne;
    ui::TDBEdit* edt_chave_ne;
    ui::TDBText* txt_data_entrada_ne;
    ui::TLabel* lblValorRateio;
    ui::TDBEdit* DBEditValorRateio;
    // Nota Saída
    ui::TLabel* txt_empresa_ns;
    ui::TDBEdit* edt_romaneio_ns;
    ui::TSpeedButton* b_romaneio_ns;
    ui::TDBEdit* edt_numero_nota_ns;
    ui::TSpeedButton* b_numero_nota_ns;
    ui::TDBText* txt_numero_documento_ns;
    ui::TDBEdit* edt_especie_ns;
    ui::TDBEdit* edt_serie_ns;
    ui::TDBEdit* edt_chave_ns;
    // Recebimento de Gado
    ui::TLabel* txt_empresa_rg;
    ui::TDBEdit* edtforn;
    ui::TSpeedButton* B_FORN;
    ui::TDBText* txtDescricaoFornecedor;
    ui::TDBEdit* EDTnfp;
    ui::TSpeedButton* BT_NFP;
    ui::TDBText* txtDescricaoNota;
    ui::TDBEdit* edtSerie;
    ui::TDBEdit* Editvalor;
    ui::TDBEdit* edtRecebimento;
    ui::TSpeedButton* b_recebimento;
    ui::TDBText* txtValorFrete;
    // Nota Fiscal Produtor
    ui::TDBLookupComboBox* DBLookupComboBox1;
    ui::TDBComboBox* DBComboBox1;
    ui::TDBEdit* DBEdit10ChaveAcesso;
    ui::TDBEdit* DBEdit1;
    ui::TDBEdit* DBEdit8;
    ui::TDBEdit* DBEdit2;
    ui::TSpeedButton* SpeedButton3;
    ui::TDBText* txtPecuarista;
    ui::TDBEdit* DBEdit3;
    ui::TSpeedButton* SpeedButton12;
    ui::TDBText* txtPropriedade;
    ui::TDBDateEdit* AdrockDBDateTimeEdit2;
    TQuery* Q_modeloDocumentoFiscal = nullptr;
    TDataSource* DS_modeloDocumentoFiscal = nullptr;
    // CT-e
    ui::TDBEdit* edtNumeroCTe;
    ui::TSpeedButton* spbBuscaCTe;
    ui::TDBEdit* edt_especie_ct;
    ui::TDBEdit* edt_serie_ct;
    ui::TDBEdit* edt_chave_ct;
    ui::TDBText* txt_emissao_ct;

    // The documents identified so far (Null while none), the last search's value and the texts
    // remembered when a field was entered.
    Variant nota_entrada_relacionada;
    Variant nota_saida_relacionada;
    Variant result;
    QString sql_busca;
    QString seq_anterior, seq_atual, cgc_anterior, cgc_atual, rom_anterior, rom_atual, cte_anterior;
    double vPecuaristaOld = 0;
    double CODIGO_PECUARISTA_NOTA = 0;
    // The key of the row of a whole romaneio: it only carries the romaneio into the save rules,
    // which store one row per outgoing invoice; it goes inside the same save.
    Variant chaveLinhaRomaneio;

    void Liga(TF_Nota_Entrada_Detalhe_Novo* Form);
    void criaPaginaNotaEntrada();
    void criaPaginaNotaSaida();
    void criaPaginaRecebimentoGado();
    void criaPaginaNotaProdutor();
    void criaPaginaCTe();
    void FormShow(QObject* Sender);
    void limparCampos();
    void pc_NotasChange(QObject* Sender);
    void B_NovoClick(QObject* Sender);
    void B_GravaClick(QObject* Sender);
    // Opens a search returning the 1-based column; a value is written into the edit's field and
    // the edit's exit runs with the sender; a cancelled search clears the edit.
    void b_pesquisaClick(ui::TDBEdit* edit, const QString& sql, QObject* sender, int coluna,
                         const std::vector<std::pair<QString, Variant>>& valores = {});

    // Nota Entrada
    void edt_fornecedor_cliente_neEnter(QObject* Sender);
    void edt_fornecedor_cliente_neExit(QObject* Sender);
    void b_fornecedor_cliente_neClick(QObject* Sender);
    void edt_numero_nota_neEnter(QObject* Sender);
    void edt_numero_nota_neExit(QObject* Sender);
    void b_numero_nota_neClick(QObject* Sender);
    // Nota Saída
    void edt_romaneio_nsEnter(QObject* Sender);
    void edt_romaneio_nsExit(QObject* Sender);
    void b_romaneio_nsClick(QObject* Sender);
    void edt_numero_nota_nsEnter(QObject* Sender);
    void edt_numero_nota_nsExit(QObject* Sender);
    void b_numero_nota_nsClick(QObject* Sender);
    // Recebimento de Gado
    void edtfornExit(QObject* Sender);
    void B_FORNClick(QObject* Sender);
    void EDTnfpExit(QObject* Sender);
    void BT_NFPClick(QObject* Sender);
    void edtRecebimentoExit(QObject* Sender);
    void b_recebimentoClick(QObject* Sender);
    // Nota Fiscal Produtor
    void DBLookupComboBox1Exit(QObject* Sender);
    void DBEdit2Enter(QObject* Sender);
    void DBEdit2Exit(QObject* Sender);
    void SpeedButton3Click(QObject* Sender);
    void DBEdit3Exit(QObject* Sender);
    void SpeedButton12Click(QObject* Sender);
    // CT-e
    void edtNumeroCTeEnter(QObject* Sender);
    void edtNumeroCTeExit(QObject* Sender);
    void spbBuscaCTeClick(QObject* Sender);

private:
    TQuery* linha() const;
    void editaLinha();
    Variant chaveNota() const;
    // The entity of the invoice's partner in CT-e: its supplier's, else its client's.
    Variant entidadeParceiro() const;
    void mostraPagina(ui::TTabSheet* pagina);
    void habilitaCampo(ui::TControl* c, bool on);
    bool pesquisando_ = false;
};

extern TF_Nota_entrada_Detalhe_Documento_Referenciados_Novo* F_Nota_entrada_Detalhe_Documento_Referenciados_Novo;

} // namespace korvel::invoices
