#pragma once
// The product-mapping form of the oldest layouts (NF-e 2.00 and CT-e 1.04): the older-versions form
// with the differences of these layouts. The XML dialog creates, owns and shows it; the form reads
// the document type, the company and the access key from that dialog and reports the recipient's
// CNPJ to it. It has no automatic entry taxes and no cost-distribution grid; a tab lists the items
// of the linked purchase orders; its "&Grava" writes the invoice, left open, and closes.
#include "xml_import/U_Nota_Entrada_DE_PARA_Produtos_V2_Novo.h"

namespace procNFe_v200 {
class IXMLTNfeProc;
}
namespace procCTe_v104 {
class IXMLCteProc;
}
namespace korvel::ui {
class TPageControl;
class TTabSheet;
}

namespace korvel::xml_import {

class TF_Dados_XML_Novo;

class TF_Nota_Entrada_DE_PARA_Produtos : public TF_Nota_Entrada_DE_PARA_Produtos_V2_Novo {
    Q_OBJECT
public:
    // `owner` is the XML dialog that opens the form.
    explicit TF_Nota_Entrada_DE_PARA_Produtos(QWidget* owner);
    ~TF_Nota_Entrada_DE_PARA_Produtos() override;

    // The document through the bindings of these layouts (the newer layouts' roots stay unbound).
    Ref<procNFe_v200::IXMLTNfeProc> DocXML;
    Ref<procCTe_v104::IXMLCteProc> DocXMLCTe;
    // The issuer's supplier code, which its titles carry; codFornec holds its entity id until the
    // save finds the supplier.
    double CodigoFornecedorEmitente = 0;

    ui::TPageControl* pgcItens;
    ui::TTabSheet* tabItensNota;
    ui::TTabSheet* tabItensCompra;
    ui::TcxGrid* grdItensCompra;
    ui::TcxGridDBTableView* grdItensCompraDBTableView1;
    TQuery* qryItensCompra;
    TDataSource* dsItensCompra;

    // Binds the document the dialog placed in XMLDocument1 as the dialog's document type says and
    // reports the recipient's CNPJ (else CPF) to the dialog.
    void ExecutaWS();
    void FormCreate(QObject* Sender) override;
    void FormShow(QObject* Sender) override;
    void buscaDeParaCategoria() override;
    void B_GravaClick(QObject* Sender);

    // The entry CFOP: an entry nature of the supplier's state ('DE') or of another ('FE'), whose
    // default IPI code replaces the row's.
    void RxMemoryDataCfopParaValidate(TField* Sender);
    void RxMemoryDataIpiParaChange(TField* Sender);
    void B_OrdemCompraClick(QObject* Sender);
    void B_LimpaOCClick(QObject* Sender);
    // The items of the listed orders into the "Itens Compra" tab.
    void carregaItensCompra();
    void qryItensCompraAfterOpen(TDataSet* DataSet);
    void btnPreviewClick(QObject* Sender);

    TF_Dados_XML_Novo* dialogo() const;

protected:
    QString prefixoMensagem() const override { return QString(); }
    QString modalidadeFrete() const override;
    double fornecedorTitulos() const override { return CodigoFornecedorEmitente; }
    Ref<IXMLNode> infCteDocumento() const override;

private:
    void criaTelaV1();
    void ligaEventosV1();
    void carregaDocumento();
    double empresaDoDialogo() const;
    // The save's own steps.
    void confereCamposPara();
    std::vector<ItemAgrupado> agrupaItensV1();
    bool gravaItensV1(std::vector<ItemAgrupado>& itens);
    void gravaNaTransacaoV1();
};

extern TF_Nota_Entrada_DE_PARA_Produtos* F_Nota_Entrada_DE_PARA_Produtos;

} // namespace korvel::xml_import
