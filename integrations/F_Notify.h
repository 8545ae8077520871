#pragma once
// TF_Notify: the e-mail composer ("Notificação") and the queue writer behind it. The module sends
// no e-mail itself: each notification becomes a row of KORVEL.NOTIFICACAO, not yet sent, with its
// attachments in KORVEL.NOTIFICACAO_ANEXO; a process outside the module delivers them. The writer
// and its checks work without showing the form.
#include "framework/forms/C_Form5.h"
#include "integrations/U_Notificacoes.h"

#include <QString>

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

    // The composer screen.
    void gerenciarNotificacoes(double idTipoProcesso, const QString& tabela,
                               const U_Notificacoes::TListaNomeada<U_Notificacoes::TEntidade>& ListaEntidade,
                               double vCodigoEmpresa, bool vExibiListaAnexos);
    void btnEnviarClick(QObject* Sender);
};

} // namespace F_Notify
