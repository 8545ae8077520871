#pragma once
// TF_Notify: the e-mail composer ("Notificação") and the queue writer behind it. The module sends
// no e-mail itself: each notification becomes a row of KORVEL.NOTIFICACAO, not yet sent, with its
// attachments in KORVEL.NOTIFICACAO_ANEXO; a process outside the module delivers them. The writer
// and its checks work without showing the form.
#include "framework/forms/C_Form5.h"
#include "integrations/U_Notificacoes.h"

#include <QString>

class QTableWidget;
class QTreeWidget;

namespace korvel::ui {
class TButton;
class TComboBox;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPanel;
class TSpeedButton;
} // namespace korvel::ui

namespace F_Notify {

using U_Notificacoes::TListaNotificacoes;

class TF_Notify : public korvel::framework::TF_Single_Form5 {
public:
    explicit TF_Notify(QWidget* owner = nullptr);

    double idProcesso = 0;
    double codigoEmpresa = 0;
    QString vTabela;
    U_Notificacoes::TListaNomeada<U_Notificacoes::TAnexo> listaAnexos;

    // Queues every notification of the list, each committed by itself. True only when every
    // notification and every attachment was written.
    bool notificar(const TListaNotificacoes& pListaNotificacoes);
    // The checks before sending; the first failure shows its warning and gives false.
    bool validarListaDeEmail(const TListaNotificacoes& pListaNotificacoes);
    bool validarEmail(const QString& email) const;
    QString SubstituiVariavelMensagem(const U_Notificacoes::TListaNomeada<U_Notificacoes::TTag>& ListaTags,
                                      const QString& mensagemOriginal) const;
    QString getTamanhoArquivoFormatado(const QString& Caminho) const;
    qint64 TamanhoArquivoBytes(const QString& arquivo) const;
    QString formatarTamanhoArquivo(qint64 bytes) const;

    // The composer screen: prepared for a process, the table to record and the entities to offer,
    // then shown by its opener.
    void gerenciarNotificacoes(double idTipoProcesso, const QString& tabela,
                               const U_Notificacoes::TListaNomeada<U_Notificacoes::TEntidade>& ListaEntidade,
                               double vCodigoEmpresa, bool vExibiListaAnexos);
    bool adicionarAnexo(const U_Notificacoes::TAnexo& anexo, const korvel::Variant& idEntidade);
    void removerAnexo(const QString& arquivo);

    void FormShow(QObject* Sender);
    void btnEnviarClick(QObject* Sender);
    void btnEmailDestinatarioClick(QObject* Sender);
    void btnLocalizarAssuntoClick(QObject* Sender);
    void btnAnexarArquivoClick(QObject* Sender);
    void btnRemoverAnexoClick(QObject* Sender);
    void lvAnexosDblClick(QObject* Sender);
    void b_SelecionarTodosClick(QObject* Sender);
    void b_DesmarcarTodosClick(QObject* Sender);
    void b_InverterSelecaoClick(QObject* Sender);

    korvel::ui::TSpeedButton* btnEnviar;
    korvel::ui::TComboBox* cmbRemetente;
    QTableWidget* gridDestinatarios;  // SELECIONADO, CODIGO_CLIENTE, RAZAO_SOCIAL, EMAIL; ID_ENTIDADE kept with the row
    korvel::ui::TButton* btnEmailDestinatario;
    korvel::ui::TButton* b_SelecionarTodos;
    korvel::ui::TButton* b_DesmarcarTodos;
    korvel::ui::TButton* b_InverterSelecao;
    korvel::ui::TEdit* edtAssunto;
    korvel::ui::TButton* btnLocalizarAssunto;
    korvel::ui::TMemo* meMensagens;
    korvel::ui::TPanel* pnlAnexo;
    QTreeWidget* lvAnexos;
    korvel::ui::TButton* btnAnexarArquivo;
    korvel::ui::TButton* btnRemoverAnexo;

private:
    void montaTela();
    void alimentarGridDestinatario(const U_Notificacoes::TListaNomeada<U_Notificacoes::TEntidade>& ListaEntidade);
    TListaNotificacoes alimentarListaNotificacoes();
    void gravarEmailsEntidade(const TListaNotificacoes& lista);
    bool existeDestinatarioSelecionado() const;
    void listarAnexos();
    QString tipoEmailDoProcesso() const;
    void marca(int modo);
    // The shared search form over a statement with bound values (Null ones left unbound); the
    // first column of the chosen row, or Null.
    korvel::Variant pesquisa(const QString& sql, const std::vector<std::pair<QString, korvel::Variant>>& valores);
    void gravarEdicaoPendente();

    U_Notificacoes::TListaNomeada<U_Notificacoes::TEntidade> ListaEntidades;
};

} // namespace F_Notify
