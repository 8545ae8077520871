#pragma once
// The manager form's messages, in one place.
#include <QString>
#include "platform/core/nao_disponivel.h"

namespace korvel::edoc::txt {

inline const QString& NaoDisponivel = NaoDisponivelNestaVersao();
inline const QString NenhumDocumento = QStringLiteral("Nenhum documento eletrônico (Próprio) a ser gerenciado");
inline const QString ErroProcesso =
    QStringLiteral("Ocorreu um erro ao tentar executar o processo solicitado. Segue abaixo o erro retornado.");

// Connection parameters.
inline const QString HostNaoConfigurado = QStringLiteral("Atenção! Host não configurado!");
inline const QString PortaNaoConfigurada = QStringLiteral("Atenção! Porta não configurada!");
inline const QString GrupoNaoConfigurado = QStringLiteral("Atenção! Grupo não configurado!");
inline const QString UsuarioNaoConfigurado = QStringLiteral("Atenção! Usuario não configurado!");
inline const QString SenhaNaoConfigurada = QStringLiteral("Atenção! Senha não configurada!");
inline const QString DelimitadorNaoConfigurado = QStringLiteral("Atenção! Delimitador não configurado!");
inline const QString ErroParametros =
    QStringLiteral("Ocorreu um erro ao configurar os Parâmetros do eDoc. Segue abaixo o erro retornado.");
inline const QString ProblemasDocumento =
    QStringLiteral("Atenção! O Manager eDoc encontrou problemas com este documento! Verifique! ");
inline const QString RespostaVazia = QStringLiteral("O Manager eDoc não enviou resposta.");

// Selection checks.
inline const QString SelecioneNota = QStringLiteral("Atenção! Selecione uma nota para prosseguir! ");
inline const QString SelecioneCTe = QStringLiteral("Atenção! Selecione uma CTe para prosseguir! ");

// Modes, status and certificate.
inline const QString FalhaComunicacao =
    QStringLiteral("Atenção! Falha de comunicação com o Manager eDoc! Verifique se ele está ativo. [");
inline const QString ProblemasModo = QStringLiteral("Problemas ao alterar Modo!");
inline const QString ModoNaoConfirmado = QStringLiteral("O Manager eDoc não confirmou a alteração do modo: ");
inline const QString IntervaloEpec = QStringLiteral(
    "Intervalo para o Controle de Contingência EPEC não configurado nos Parametros da NFe. Por favor Verique!");
inline const QString CertificadoNaoEncontrado = QStringLiteral(
    "Não foi possível localizar o certificado digital. Favor verifique o cadastro no Manager eDoc!");
inline const QString FsdaDesabilitado = QStringLiteral("O Modo \"FS-DA\" está desabilitado nos Parâmetros Comerciais.");

} // namespace korvel::edoc::txt
