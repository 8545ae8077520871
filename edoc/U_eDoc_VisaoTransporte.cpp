// The steps the CT-e and MDF-e views share: the entry point's list and the resolve at the manager.
#include "edoc/U_eDoc_VisaoTransporte.h"

#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_Apoio.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

#include <QList>
#include <QPair>

namespace korvel::edoc {

using namespace korvel::ui;

// Carries the parts of opening and resolving that do not depend on the document kind; what does
// depend on it arrives as texts, field names and callbacks in the structures passed in. Opening
// loads the company's settings from the list's first row before showing the form. Resolving a
// batch first gathers the documents and then hands them one by one to a callback, while resolving
// a single document consults its situation and asks the manager to resolve it if that situation
// calls for it.
void abrirVisaoTransporte(TF_eDoc& f, const TAberturaVisao& a)
{
    a.consulta->Close();
    // A null text keeps the SQL the query already has; an empty but non-null one would replace it.
    if (!a.sql.isNull())
        a.consulta->SQL().SetText(a.sql);
    a.consulta->Open();
    if (!temLinhas(a.consulta)) {
        MessageDlg(a.avisoVazio, mtWarning, {mbOK});
        return;
    }
    f.vCodigoEmpresa = a.consulta->FieldByName(a.campoEmpresa)->AsFloat();
    f.setarParametrosEDoc(a.consulta->FieldByName(a.campoCNPJ)->Value());
    f.VerificaVencimentoCertificado(a.certificado);
    f.carregarMotivosContingenciaDosParametros();
    a.carregarModos();
    // The global pointer is set before ShowModal, which does not return until the form closes.
    F_eDoc = &f;
    f.ShowModal();
}

void resolverLoteTransporte(TF_eDoc& f, TQuery* selecao, const TResolveLote& r)
{
    try {
        f.RichProgresso->clear();
        if (r.codigoModo() != 1) {
            MessageDlg(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"), mtWarning, {mbOK});
            return;
        }
        if (!r.validarSelecao())
            return;
        if (!selecao->IsEmpty())
            r.consultarStatus();
        // Ids and keys are copied out first, so the resolve loop does not depend on the query's
        // cursor staying put.
        QList<QPair<double, QString>> documentos;
        // Without this flag the walk starts at the current row and leaves out those before it.
        if (r.desdeOPrimeiro)
            selecao->First();
        for (; !selecao->Eof(); selecao->Next())
            documentos.append({selecao->FieldByName(r.campoId)->AsFloat(), selecao->FieldByName(r.campoChave)->AsString()});
        for (const auto& [id, chave] : documentos) {
            r.resolver(id, chave);
            f.exibirLog(QString(), QColor(Qt::black));
        }
        // Reached when no callback threw; an exception ends the batch and runs aposFalha instead.
        r.aposSucesso();
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        r.aposFalha();
        f.exibirLog(r.mensagem(ExceptionMessage(e)), QColor(Qt::red));
    }
}

void resolverDocumentoTransporte(TF_eDoc& f, const TResolveDocumento& r, double id, const QString& chave, TRetornoManager& retorno)
{
    try {
        f.exibirLog(QStringLiteral("Consultando ") + r.documento + QStringLiteral(" ..."), QColor(Qt::black));
        r.consultar(chave, retorno, id);
        const QString s = retorno.situacao;
        // An empty situation counts as unresolved, like P. Any other value outside this list skips
        // the request and gets a default text if it has none.
        if (s == QLatin1String("P") || s.isEmpty() || s == QLatin1String("REGISTRADA") || s == QLatin1String("ENVIADA")
            || s == QLatin1String("REJEITADA")) {
            f.exibirLog(QStringLiteral("Setando parâmetros ..."), QColor(Qt::black));
            f.exibirLog(QStringLiteral("Resolvendo ") + r.documento + QStringLiteral("..."), QColor(Qt::black));
            QString resposta;
            QString falha;
            bool falhou = false;
            bool paralisado = false;
            try {
                resposta = f.requisicaoPost(r.caminho, {{QStringLiteral("chaveNota"), chave}});
                if (r.registrarResposta)
                    r.registrarResposta(resposta, retorno);
                // The callback is optional. A response it recognises is not passed to
                // validaException.
                paralisado = r.paralisado && r.paralisado(resposta);
                if (!paralisado)
                    f.validaException(resposta);
            } catch (const EAbort&) {
                throw;
            } catch (const std::exception& e) {
                falhou = true;
                falha = ExceptionMessage(e);
            }
            if (paralisado || falhou) {
                // Both outcomes undo here, the last argument being false just when the failure
                // names that exception. Then a halted one returns quietly, while a failure is
                // thrown on to the outer handler for logging.
                r.desfazer(id, chave, !falha.contains(QLatin1String("EspdManCTeHandleNotFoundException")));
                if (paralisado)
                    return;
                throw Exception(falha);
            }
            f.visaoNFe->aplicarRegrasContingencia(id, chave, retorno, true, QString(), resposta);
        } else if (retorno.descricaoRetorno.isEmpty()) {
            retorno.descricaoRetorno = r.documento + QStringLiteral(" Resolvido, faça as correções e transmita novamente");
        }
        f.exibirLog(QStringLiteral("Processando retorno..."), QColor(Qt::black));
        r.tratarRetorno(retorno);
        r.exibirResultado(retorno);
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        f.exibirLog(r.mensagem(ExceptionMessage(e)), QColor(Qt::red));
    }
}

} // namespace korvel::edoc
