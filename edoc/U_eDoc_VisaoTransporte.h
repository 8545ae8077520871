#pragma once
// Steps the CT-e (and trip) and MDF-e views take alike: opening a view's list at its entry point,
// and the resolve of a batch and of one document at the manager. Each view gives what is its own
// (query, field names, paths, the settlement of the reply) and keeps the steps only it has.
#include <QString>

#include <functional>

namespace korvel {
class TQuery;
}

namespace korvel::edoc {

class TF_eDoc;
struct TRetornoManager;

// The list an entry point opens: empty, the warning and nothing shown; else the company and
// parameters of its first row, the certificate check, the contingency reasons, the view's modes,
// and the form shown modally.
struct TAberturaVisao {
    TQuery* consulta = nullptr;
    QString sql;                 // null: the query keeps its text
    QString avisoVazio;
    QString campoEmpresa;
    QString campoCNPJ;
    QString certificado;         // "cte" or "mdfe"
    std::function<void()> carregarModos;
};
void abrirVisaoTransporte(TF_eDoc& f, const TAberturaVisao& a);

// The resolve of a view's selected documents: Normal mode only, the selection's check, the service
// status, one resolve per document with an empty progress line after it, then the view's step
// after the operation (or, on a failure, the marks restored and the message in red).
struct TResolveLote {
    std::function<int()> codigoModo;
    std::function<bool()> validarSelecao;
    std::function<void()> consultarStatus;
    QString campoId;
    QString campoChave;
    bool desdeOPrimeiro = true;  // the CT-e view walks the whole selection, the MDF-e's from its current row
    std::function<void(double id, const QString& chave)> resolver;
    std::function<void()> aposSucesso;
    std::function<void()> aposFalha;
    std::function<QString(const QString&)> mensagem; // what the red line shows of a failure
};
void resolverLoteTransporte(TF_eDoc& f, TQuery* selecao, const TResolveLote& r);

// The resolve of one document: consulted by key; still open at the manager (P, empty, REGISTRADA,
// ENVIADA, REJEITADA) it is resolved there and consulted again through the contingency rules, else
// the consult's record stands with the view's default text; then the view settles and shows it.
struct TResolveDocumento {
    QString documento;           // "CTe" or "MDFe" in the progress lines and the default text
    QString caminho;             // the manager's resolve path
    std::function<void(const QString& chave, TRetornoManager& retorno, double id)> consultar;
    // The CT-e view ends quietly on a paralysed authority; the MDF-e view has no such check.
    std::function<bool(const QString& resposta)> paralisado;
    // The MDF-e view writes the reply into the audit log before checking it.
    std::function<void(const QString& resposta, const TRetornoManager& retorno)> registrarResposta;
    // A failed resolve: back to typing and discarded at the manager unless it does not know the
    // document; the views do the two in their own order.
    std::function<void(double id, const QString& chave, bool descartar)> desfazer;
    std::function<void(TRetornoManager& retorno)> tratarRetorno;
    std::function<void(const TRetornoManager& retorno)> exibirResultado;
    std::function<QString(const QString&)> mensagem;
};
void resolverDocumentoTransporte(TF_eDoc& f, const TResolveDocumento& r, double id, const QString& chave, TRetornoManager& retorno);

} // namespace korvel::edoc
