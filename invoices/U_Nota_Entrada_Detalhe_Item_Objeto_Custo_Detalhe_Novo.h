#pragma once
// One line of an incoming-invoice item's financial distribution: the ledger account, asset and
// cost object that receive part of the item's value, the fleet's fuel and odometer and the
// service order of a direct application. It edits the item editor's distribution query.
#include "framework/bases/C_DetailGrid2.h"

namespace korvel {
class TQuery;
}
namespace korvel::ui {
class TDBEdit;
class TDBText;
}

namespace korvel::invoices {

class TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo : public framework::TF_DetailGrid2 {
    Q_OBJECT
public:
    explicit TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo(QWidget* owner = nullptr);
    ~TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo() override;

    ui::TPanel* Panel1;
    ui::TDBText* DBTextDistribuido;
    ui::TDBText* DBTextADistribuir;
    ui::TDBEdit* DBEdit3;  // VALOR
    ui::TGroupBox* gbDestino;
    ui::TLabel* lblContaContabil;
    ui::TDBEdit* DBEdit2;  // CODIGO_EMPENHO
    ui::TSpeedButton* b_empenho;
    ui::TDBText* DBTextEmpenho;
    ui::TLabel* lblBem;
    ui::TDBEdit* DBEdit4;  // CODIGO_BEM
    ui::TSpeedButton* b_equipamento;
    ui::TDBText* DBTextBem;
    ui::TLabel* lblObjetoCusto;
    ui::TDBEdit* DBEdit1;  // CODIGO_OBJETO_CUSTO
    ui::TSpeedButton* b_objeto_custo;
    ui::TDBText* DBTextObjetoCusto;
    ui::TGroupBox* gbFrotas;
    ui::TDBEdit* DBEditQuantidade;  // QUANTIDADE_COMBUSTIVEL
    ui::TDBEdit* DBEditKm;          // KM_ATUAL
    ui::TGroupBox* gbManutencaoIndustrial;
    ui::TDBEdit* DBEditNROS;  // NUM_OS_MANUTENCAO_INDUSTRIAL
    ui::TSpeedButton* b_pesquisaOrdemServicoFrotas;
    ui::TDBEdit* DBEditQtdeOS;  // QUANTIDADE_OS_MANUTENCAO
    ui::TDBText* DBTextOS;
    ui::TGroupBox* gbOrdemServicoFrotas;
    ui::TDBEdit* DBEdit6;  // NUM_OS_FROTAS
    ui::TSpeedButton* b_OrdemServicoFrotas;
    ui::TDBEdit* DBEditQtdeOSFrotas;  // QUANTIDADE_OS_MANUTENCAO
    ui::TDBText* DBTextOSFrotas;

    TQuery* Q_INFORMAR_EQUIPAMENTO;
    TQuery* Q_ObjCusto;
    TQuery* Q_ContaContabil;

    int plano_contas_unificado = 0;

    void FormShow(QObject* Sender);
    void Atualiza_Valores();
    void verifica_conta_contabil(double codigo_empenho);
    void b_empenhoClick(QObject* Sender);
    void DBEdit2Exit(QObject* Sender);
    void b_objeto_custoClick(QObject* Sender);
    void DBEdit1Exit(QObject* Sender);
    void b_equipamentoClick(QObject* Sender);
    void DBEdit4Exit(QObject* Sender);
    void b_pesquisaOrdemServicoFrotasClick(QObject* Sender);
    void DBEditNROSExit(QObject* Sender);
    void b_OrdemServicoFrotasClick(QObject* Sender);
    void DBEdit6Exit(QObject* Sender);
    void DBEdit3Exit(QObject* Sender);
    void B_NovoClick(QObject* Sender);

    // Whether the category shows the asset row, the fleet group and each order group.
    bool MostraBem() const;
    bool MostraFrotas() const;
    bool MostraManutencao() const;
    bool MostraOrdemFrotas() const;

    // The searches' statements, as the clerk's search window runs them.
    QString SqlContaContabil(bool pesquisa) const;
    QString SqlObjetoCusto(bool pesquisa) const;
    // The ledger account key of the account query, which the cost objects of the unified chart follow.
    Variant contaDoObjeto() const;

private:
    TQuery* linha() const;
    void editaLinha();
    void travaDestino(bool travado);
    void habilitaObjeto(bool on);
    void ligaDados();
};

// The detail form's referenced-invoice indicator of the open invoice: 1 its accounts are those of
// the invoices it refers to, 2 the stock-expense account of the material's group, else free.
int NotaReferenciada();

extern TF_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo* F_Nota_Entrada_Detalhe_Item_Objeto_Custo_Detalhe_Novo;

} // namespace korvel::invoices
