#pragma once
// The module's global database routines: configuration, sequences, the server's clock, the
// session's company and user, generic lookups, key lists for IN conditions, SQL text rewriting
// and the audit log. Each routine runs its own query on the shared connection "Data_Base".
// Table, column, sequence and condition names pasted into SQL here come from the calling code;
// values are always bound.
#include "platform/core/variant.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <memory>

namespace korvel {
class TParams;
class TQuery;
}

namespace U_Rotinas_BD {

using korvel::TDateTime;
using korvel::Variant;

// Set when a browse form is created, never reset; the audit log is written only while it is set.
extern bool LogAuditoriaAtivo;

// Configuration and keys.
Variant BuscaConfiguracao(const QString& Chave, Variant& Valor);
double ProximoValorSequencia(const QString& Sequencia);
TDateTime RetornaDataServidor();

// Session, company and installation.
qint64 RetornaEmpresaAtual(Variant& Resultado);
QString RetornaNomeEmpresa(double Empresa);
std::unique_ptr<QImage> CarregaLogotipoEmpresa();
QString RetornaRamoAtividade(double Empresa);
QString RetornaNomeInstalacao(QString& Nome);
QString RetornaUsuario(QString& Usuario);
qint64 RetornaCodigoUsuario();
qint64 EntidadeAtiva(double IdEntidade);

// Generic lookups.
Variant BuscaValorCampo(const QString& Tabela, const QString& Campo, const QString& CampoChave, Variant& Resultado,
                        const Variant& ValorChave, const QString& CondicaoExtra = QString());
// One input-output parameter per result column of the first row (value as text, empty for
// Null), or nullptr when there is no row.
std::unique_ptr<korvel::TParams> BuscaValoresCampos(const QString& Tabela, const QString& Campos, const QString& CampoChave,
                                                    const Variant& ValorChave, const QString& CondicaoExtra = QString());
// A new open query on the shared connection; the caller releases it.
korvel::TQuery* AbreConsulta(korvel::TQuery*& Query, const QString& SQL);
// A query of the text on the shared connection, not yet open, owned by the caller.
std::unique_ptr<korvel::TQuery> NovaConsulta(const QString& SQL);

// Key lists of KORVEL.CLAUSULA_IN.
void LimpaClausulaIn(int Chave);
void InsereClausulaIn(int Chave, const Variant& Valor);

// SQL text.
QString SubstituiTexto(const QString& Texto, const QString& Antigo, const QString& Novo);
void SubstituiTextoSQL(korvel::TQuery& Query, const QString& Antigo, const QString& Novo);
QString JuntaLinhas(const QString& Texto);
void AtivaTrechoSQL(korvel::TQuery& Query, const QStringList& Blocos, bool Ativar);

// Checks and lookups of other domains.
QString RetornaMensagemErro(const QString& Mensagem, QString& Resultado);
bool IntegracaoApiAtiva(const QString& NomeApi, const QString& NomeRecurso);
qint64 VerificaLiberacaoVencimento(const QString& NumeroTitulo, const QString& Usuario, TDateTime DataVencimento,
                                   double CodigoFornecedor, double CodigoEmpresa);
bool VerificaPermissao(const QString& Acao, const QString& Form);
void VerificaPermissaoManifestarCTe();
bool VerificaHomologacaoBoleto(const QString& Conta, bool Avisa, double IdEspecieCobranca, double IdContaCorrente);

// Audit log.
void GravaLogAuditoria(const QString& Log, const QString& Acao, const QString& Form);

} // namespace U_Rotinas_BD
