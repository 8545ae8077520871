#pragma once
// One e-mail of the queue as its writer takes it: recipients, sender, subject and message with
// the recipient entity's substitution tags, and the files that go with it.
#include "platform/core/variant.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

namespace U_Notificacoes {

class TTag {
public:
    korvel::Variant variavel;  // the placeholder, such as "<LISTA_ANEXO>"
    korvel::Variant valor;     // its replacement
};

class TAnexo {
public:
    korvel::Variant nomeArquivo;
    korvel::Variant caminhoArquivo;
    korvel::Variant tamanhoArquivo;
    korvel::Variant idEntidade;  // unset or 0: meant for every recipient
};

// A list keyed by text that keeps the order things were added in.
template <class T>
using TListaNomeada = std::vector<std::pair<QString, std::shared_ptr<T>>>;

class TEntidade {
public:
    korvel::Variant idEntidade;
    TListaNomeada<TTag> ListaTags;

    bool adicionarTag(const std::shared_ptr<TTag>& tag);
    bool adicionarTag(const korvel::Variant& variavel, const korvel::Variant& valor);
    // The tag of that placeholder, found without regard to case; null when there is none.
    TTag* tag(const QString& variavel) const;
};

class TNotificacoes {
public:
    TNotificacoes();

    korvel::Variant chave;
    korvel::Variant tabela;
    korvel::Variant remetente;
    korvel::Variant destinatario;
    korvel::Variant assunto;
    korvel::Variant mensagem;
    korvel::Variant nome;
    korvel::Variant codigoEmpresa;
    korvel::Variant idProcesso;
    TListaNomeada<TAnexo> ListaAnexos;
    std::shared_ptr<TEntidade> Entidade;
};

using TListaNotificacoes = std::vector<std::shared_ptr<TNotificacoes>>;

} // namespace U_Notificacoes
