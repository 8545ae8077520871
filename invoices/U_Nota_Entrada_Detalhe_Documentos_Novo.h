#pragma once
// The documents picker of an incoming invoice: plain fields for an incoming invoice, an outgoing
// invoice or a whole romaneio, each relation written straight into the invoice's related
// documents with its own insert.
#include "framework/forms/C_Form5.h"
#include "platform/core/variant.h"

namespace korvel::ui {
class TEdit;
class TLabel;
class TPageControl;
class TTabSheet;
class TSpeedButton;
}

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Novo;

class TF_Nota_Entrada_Detalhe_Documentos_Novo : public framework::TF_Single_Form5 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Documentos_Novo(QWidget* owner = nullptr);
    ~TF_Nota_Entrada_Detalhe_Documentos_Novo() override;

    // The invoice the relations are written for.
    TF_Nota_Entrada_Detalhe_Novo* Nota = nullptr;

    ui::TSpeedButton* B_Novo;
    ui::TSpeedButton* B_Grava;
    ui::TPageControl* pc_Notas;
    ui::TTabSheet* ts_nota_entrada;
    ui::TTabSheet* ts_nota_saida;
    ui::TLabel* txt_empresa_ne;
    ui::TEdit* edt_fornecedor_cliente_ne;
    ui::TSpeedButton* b_fornecedor_cliente_ne;
    ui::TLabel* txt_fornecedor_cliente_ne;
    ui::TEdit* edt_numero_nota_ne;
    ui::TSpeedButton* b_numero_nota_ne;
    ui::TEdit* edt_serie_ne;
    ui::TEdit* edt_especie_ne;
    ui::TLabel* txt_empresa_ns;
    ui::TEdit* edt_romaneio_ns;
    ui::TSpeedButton* b_romaneio_ns;
    ui::TEdit* edt_numero_nota_ns;
    ui::TSpeedButton* b_numero_nota_ns;
    ui::TLabel* txt_numero_documento_ns;
    ui::TEdit* edt_serie_ns;
    ui::TEdit* edt_especie_ns;

    Variant result;
    Variant nota_entrada_relacionada;
    Variant nota_saida_relacionada;
    QString sql_busca;
    QString seq_anterior, seq_atual, cgc_anterior, cgc_atual, rom_anterior, rom_atual;

    void FormShow(QObject* Sender);
    void FormClose(QObject* Sender);
    void B_NovoClick(QObject* Sender);
    void B_GravaClick(QObject* Sender);
    void pc_NotasChange(QObject* Sender);
    void edt_fornecedor_cliente_neEnter(QObject* Sender);
    void edt_fornecedor_cliente_neExit(QObject* Sender);
    void b_fornecedor_cliente_neClick(QObject* Sender);
    void edt_numero_nota_neEnter(QObject* Sender);
    void edt_numero_nota_neExit(QObject* Sender);
    void b_numero_nota_neClick(QObject* Sender);
    void edt_romaneio_nsEnter(QObject* Sender);
    void edt_romaneio_nsExit(QObject* Sender);
    void b_romaneio_nsClick(QObject* Sender);
    void edt_numero_nota_nsEnter(QObject* Sender);
    void edt_numero_nota_nsExit(QObject* Sender);
    void b_numero_nota_nsClick(QObject* Sender);

private:
    // Stores the typed relation; false when refused (after its message).
    bool grava();
    bool gravaEntrada();
    bool gravaSaida();
    // The category's romaneio rule: false (after its message) when the outgoing invoice, or one
    // of the romaneio's, is in another incoming invoice already.
    bool romaneioLivre(const Variant& notaSaida, const QString& romaneio);
    void insere(const Variant& entrada, const Variant& saida);
    void limpaCampos();
    void focaPrimeiro();
    // A search's value goes into the edit and runs its exit; a cancelled one clears the edit.
    void pesquisa(ui::TEdit* edit, const QString& sql, int coluna, const std::vector<std::pair<QString, Variant>>& valores = {});
    Variant chaveNota() const;
};

extern TF_Nota_Entrada_Detalhe_Documentos_Novo* F_Nota_Entrada_Detalhe_Documentos_Novo;

} // namespace korvel::invoices
