#pragma once
// The purchase-order dialog of an incoming invoice: the clerk types or picks the order's document
// number, sees its date, purchasing process and value, and saving links the order to the invoice
// (and, where the installation asks for it, has the database generate the invoice's items from it).
#include "framework/bases/C_DetailGrid2.h"

namespace korvel::ui {
class TDBEdit;
class TMenuItem;
}

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Novo;

class TF_Nota_Entrada_Detalhe_Ordem_Novo : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Ordem_Novo(QWidget* owner = nullptr);
    ~TF_Nota_Entrada_Detalhe_Ordem_Novo() override;

    TF_Nota_Entrada_Detalhe_Novo* Nota = nullptr;
    ui::TDBEdit* DBEdit1;          // NUMERO_ORDEM
    ui::TSpeedButton* b_pesquisa;
    ui::TLabel* lblData;
    ui::TLabel* lblProcesso;
    ui::TLabel* lblValor;
    ui::TMenuItem* Enter1;

    void Liga(TF_Nota_Entrada_Detalhe_Novo* Form);
    void FormShow(QObject* Sender);
    void b_pesquisaClick(QObject* Sender);
    void DBEdit1Exit(QObject* Sender);
    void B_NovoClick(QObject* Sender);
    void B_GravaClick(QObject* Sender);
    // Generates the invoice's items from the current link's order, when the installation generates
    // them and the items tab is shown. A link that cannot be saved is reported and nothing is generated.
    void GeraItemEntrada();
    // The invoice's products, services, IPI, discount and additions from its linked orders.
    void atualizaDados();

    // The open-order conditions of the search and the typed lookup: an approved item still to
    // receive, sent, approved, not written off, of a supplier of the invoice's group (:FORNECEDOR).
    static QString condicoesOrdemAberta();
    // The order's value in the invoice's currency day (:DATA_EMISSAO), as the search shows it.
    static QString valorIndexado(const QString& valor);
    // The suppliers of the invoice's group (:FORNECEDOR, the key tax number) for a column alias.
    static QString grupoFornecedor(const QString& alias);
    // The invoice's key tax number: its head office's when it has one, else the supplier's.
    QString cnpjChave() const;

private:
    void limpaRotulos();
    // Runs the database's item generation for one order of the invoice.
    void geraItens(const Variant& nota, const Variant& ano, const Variant& numero);
};

extern TF_Nota_Entrada_Detalhe_Ordem_Novo* F_Nota_Entrada_Detalhe_Ordem_Novo;

} // namespace korvel::invoices
