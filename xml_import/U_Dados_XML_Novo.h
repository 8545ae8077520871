#pragma once
// The XML dialog: takes one supplier document (an NF-e fetched by its access key from the manager
// service that keeps the XMLs the company received, a CT-e file, or the CT-e file carrying a key
// in a folder), reads its layout version and hands it to the product-mapping form of that version.
#include "framework/forms/C_Form.h"
#include "invoices/U_Manager_EDoc.h"

namespace korvel::framework {
class TF_DetailGrid5;
}

#include <QStringList>

namespace korvel {
class TQuery;
}
namespace korvel::ui {
class TEdit;
class TMenuItem;
class TLabel;
class TRadioGroup;
class TSpeedButton;
}

namespace korvel::xml_import {


class TF_Dados_XML_Novo : public framework::TF_Single_Form {
    Q_OBJECT
public:
    explicit TF_Dados_XML_Novo(QWidget* owner = nullptr);
    ~TF_Dados_XML_Novo() override;

    ui::TRadioGroup* RGPTIPO;
    ui::TRadioGroup* RGTipoImportacao;
    ui::TLabel* lblComando;
    ui::TEdit* edt_ChaveAcesso;
    ui::TSpeedButton* b_arquivo;
    ui::TSpeedButton* btnImportacaoPasta;
    ui::TLabel* lblChaveAcesso;
    ui::TEdit* edtChaveAcesso;
    ui::TLabel* lblCaminhoBackup;
    ui::TEdit* edtCaminhoBackup;
    ui::TSpeedButton* btnCaminhoBackup;
    ui::TSpeedButton* B_Importa;
    ui::TMenuItem* Importar1 = nullptr;  // the form's pop-up menu item "Importa"
    TQuery* Q_ParametrosEDoc;
    TQuery* Q_ConsultaNota;
    TQuery* Q_CNPJDestinatario;

    Variant codEmpresa;
    QString ServerURL;
    QString delimitador;
    // When set by the owner, the dialog imports CT-e only.
    bool FNotaEntradaNovo = false;
    QString CaminhoChaveAcesso;
    QString CaminhoChaveAcessoBackup;
    QString NomeArquivoImportado;  // the folder entry that was imported
    QStringList sXML;
    QString CNPJDestinatario;  // reported by the oldest mapping form

    // Prepares the manager connection of the company and shows the dialog.
    void ImportaXML(QObject* Sender, const Variant& CodigoEmpresa);
    void B_ImportaClick(QObject* Sender);
    // The document's layout version: the root element's `versao` attribute.
    QString retornaVersao(const QStringList& sfile, const QString& retorno);
    void inicializaDePara(const QStringList& sXML, const QString& sEspecie);
    // Raises the manager's error when the reply is one.
    void TrataRetornoManager(const QString& retorno);
    // The manager connection its opening prepared for the company.
    invoices::AcessoManager acessoManager() const { return {ServerURL, cnpj_, grupo_, usuario_, senha_}; }
    // The file imported from a folder goes to the backup folder once it is saved.
    void moverXML();
    static void salvarRegistro(const QString& dir, const QString& campo);
    static QString carregarRegistro(const QString& campo);

    void RGPTIPOClick(QObject* Sender);
    void RGTipoImportacaoClick(QObject* Sender);
    void b_arquivoClick(QObject* Sender);
    void btnImportacaoPastaClick(QObject* Sender);
    void btnCaminhoBackupClick(QObject* Sender);
    void edt_ChaveAcessoExit(QObject* Sender);
    void edtCaminhoBackupExit(QObject* Sender);
    void edtKeyDown(QObject* Sender, ui::TKey& Key);

private:
    QString usuario_, senha_, grupo_, cnpj_, ambiente_;
    // The mapping form of the document's version, created and not yet shown.
    framework::TF_DetailGrid5* dePara_ = nullptr;
    void mostraModoPasta(bool pasta);
    bool cte() const;
    bool pasta() const;
    QString buscaXmlManager(const QString& chave);
    template <class Form>
    Form* criaDePara(const QString& xml, const QString& especie);
    // The oldest layouts' form (NF-e 2.00, CT-e 1.04), bound to the document.
    framework::TF_DetailGrid5* criaDeParaV1(const QString& xml);
    void mostraDePara();
};

extern TF_Dados_XML_Novo* F_Dados_XML_Novo;

} // namespace korvel::xml_import
