// The NF-e view's table: each dispatcher's NF-e column.
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc.h"

#include "edoc/U_eDoc_Retorno.h"
#include "platform/data/query.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

TVisaoNFe::TVisaoNFe(TF_eDoc& form) : TVisaoEDoc(form)
{
    operacoes_.enviar = [this] { f.enviarNFeFacade(f.selecionarNFe()); };
    operacoes_.resolver = [this] { f.resolverNFeFacade(f.selecionarNFe()); };
    operacoes_.consultarStatus = [this] { f.consultarStatusNFe(); };
    operacoes_.alterarModo = [this] {
        f.alterarModoNFe(f.retornaFormaEmissaoNFe().descricao);
        f.HabilitarControleContingenciaEPEC(true);
    };
    operacoes_.imprimir = [this] { f.imprimirNFe(); };
    operacoes_.preview = [this] { f.previewNFe(); };
    operacoes_.selecionar = [this] { return f.selecionarNFe(); };
    operacoes_.verificaSelecaoExportacao = [this](TQuery* q) { f.verificaSelecaoExportaXml(q); };
    operacoes_.exportarXml = [this](TQuery* linha, const QString& pasta) {
        f.exportarXmlNFe(linha->FieldByName(QStringLiteral("chave_acesso"))->AsString(), pasta,
                         linha->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat());
    };
    operacoes_.reenviarEmail = [this] { f.reenviarEmailNFe(); };
    operacoes_.cancelar = [this] {
        ReabilitaBotoes reabilita{&f};
        f.cancelarNFeSelecao();
    };
    operacoes_.consultarPorChave = [this](const QString& chave, TRetornoManager& retorno, double id) {
        f.consultarNFePorChave(chave, retorno, id);
    };
}

} // namespace korvel::edoc
