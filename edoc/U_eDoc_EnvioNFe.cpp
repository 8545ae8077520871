// The NF-e view's "Envia" and "Resolve": the selected invoices sent to the manager as one tx2
// batch and consulted by that batch, an EPEC document sent again alone, and the resolve of the
// invoices left in processing. Each invoice's state is written as its result says; an invoice whose
// block never left for the manager goes back to typing.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_NFe.h"
#include "edoc/U_eDoc_Textos.h"
#include "edoc/U_eDoc_Apoio.h"

#include "framework/core/U_Rotinas_BD.h"

#include "platform/core/exceptions.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;

namespace {

using U_Rotinas_BD::NovaConsulta;

bool tomarNFeParaEnvio(int id_nota)
{
    return tomarParaEnvio(QStringLiteral("BEGIN\n"
                                       "  UPDATE KORVEL_NFE.nota_fiscal SET situacao = 'P', usuario_transmissao = TRIM(USER)\n"
                                       "   WHERE id_nota_fiscal = :id_nota AND NVL(situacao, ' ') = 'D';\n"
                                       "  :linhas := SQL%ROWCOUNT;\n"
                                       "  COMMIT;\n"
                                       "END;"),
                          QStringLiteral("id_nota"), Variant(id_nota), QStringLiteral("Problemas ao setar a NFe em processamento"));
}

QString textoLote(double numero) { return QString::number(numero, 'g', 15); }

QString caminhoConsultaLote(double numero)
{
    return QStringLiteral("/ManagerAPIWeb/nfe/consulta?Campos=nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,"
                          "dtAutorizacao,nnf,serie,nprotcanc,xmldestinatario&Visao=TspdNFe&Filtro=lote=")
           + textoLote(numero);
}

QStringList linhasResposta(const QString& resposta)
{
    QString t = resposta;
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList r;
    for (const QString& l : t.split(QLatin1Char('\n')))
        if (!l.trimmed().isEmpty())
            r << l;
    return r;
}

// The second field of a consult line: the document's access key.
QString chaveDaLinha(const QString& linha, const QString& d)
{
    const int a = d.isEmpty() ? -1 : int(linha.indexOf(d));
    if (a < 0)
        return QString();
    const int b = int(linha.indexOf(d, a + d.size()));
    return (b < 0 ? linha.mid(a + d.size()) : linha.mid(a + d.size(), b - a - d.size())).trimmed();
}

// The romaneios of the sent invoices (key list 1) under key list 14, for the trip-monitoring
// integration, which walks that list.
void listaRomaneiosEnviados()
{
    U_Rotinas_BD::LimpaClausulaIn(14);
    auto q = NovaConsulta(QStringLiteral(
        "SELECT DISTINCT s.sequencial_romaneio FROM KORVEL_MAT.nota_saida s\n"
        " WHERE s.id_nota_fiscal IN (SELECT c.numero FROM KORVEL.CLAUSULA_IN c WHERE c.chave = 1)\n"
        "   AND s.sequencial_romaneio IS NOT NULL"));
    q->Open();
    for (; !q->Eof(); q->Next())
        U_Rotinas_BD::InsereClausulaIn(14, q->Fields(0)->Value());
}

// The trip-monitoring integration follows a send only for a company that uses it with layout "T"
// or "A"; the company is that of the view the invoices were sent from.
void integrarMonitoramentoAposEnvio(TF_eDoc& f)
{
    TQuery* ativa = f.retornaQueryAtiva();
    if (!ativa)
        return;
    auto Q_ValidaMonitoramentoInegracao = NovaConsulta(QStringLiteral(
        "SELECT NVL(p.utiliza_monitoramento_viagem, 0) utiliza_monitoramento_viagem, p.layout_integracao\n"
        "  FROM KORVEL_VEN.parametros p\n"
        " WHERE p.codigo_empresa = :codigo_empresa"));
    Q_ValidaMonitoramentoInegracao->ParamByName(QStringLiteral("codigo_empresa"))
        ->SetAsFloat(ativa->FieldByName(QStringLiteral("codigo_empresa"))->AsFloat());
    Q_ValidaMonitoramentoInegracao->Open();
    if (Q_ValidaMonitoramentoInegracao->IsEmpty()
        || Q_ValidaMonitoramentoInegracao->FieldByName(QStringLiteral("utiliza_monitoramento_viagem"))->AsInteger() != 1)
        return;
    const QString layout = Q_ValidaMonitoramentoInegracao->FieldByName(QStringLiteral("layout_integracao"))->AsString();
    if (layout != QLatin1String("T") && layout != QLatin1String("A"))
        return;
    listaRomaneiosEnviados();
    f.integrarMonitoramentoViagem();
}

} // namespace

void TVisaoNFe::enviarNFeFacade(TQuery* selecao)
{
    if (!verificaSelecaoEnvio(QStringLiteral("E")))
        return;
    try {
        f.RichProgresso->clear();
        const bool romaneio = f.PageControl1->ActivePage() == f.TabSheetRomaneio;
        f.vNotasCartaoRecusadas.clear();
        if (romaneio) {
            f.revalidarPreAutorizacoesSupplierPay();
            // A card-paid invoice its pre-authorisation does not cover waits in processing, out of the batch.
            f.verificarPagamentosCartao();
        }
        for (double id : f.vNotasCartaoRecusadas) {
            auto fora = NovaConsulta(QStringLiteral("DELETE FROM KORVEL.CLAUSULA_IN WHERE chave = 1 AND numero = :id"));
            fora->ParamByName(QStringLiteral("id"))->SetAsFloat(id);
            fora->ExecSQL();
        }
        if (!f.vNotasCartaoRecusadas.isEmpty()) {
            selecao->Close();
            selecao->Open();
            if (selecao->IsEmpty()) {
                f.remarcarSelecaoNFe(selecao);
                return;
            }
        }
        TRetornoManager retorno;
        enviarLoteNFe(selecao, retorno);
        if (romaneio) {
            f.enviarFaturamentoSupplierPay();
            f.solicitarBoletosSupplierPay();
            f.capturarTransacoesCartao();
        }
        f.exibirLog(QString(), QColor(Qt::black));
        f.gerarBoletosAposEnvio(selecao);
        try {
            f.Q_ValePallet->ParamByName(QStringLiteral("P_ID_NOTA_FISCAL"))
                ->SetAsFloat(selecao->IsEmpty() ? 0 : selecao->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat());
            f.previewDocumento(f.Q_ValePallet, f.ValePallet);
        } catch (const std::exception&) {
            // The pallet voucher never stops what follows the send.
        }
        f.remarcarSelecaoNFe(selecao);
        if (f.utilizaSistemaMonitoramento)
            f.enviarXMLMonitoramento();
        if (f.utilizaIntegracaoSafeTrace)
            f.enviarXMLSafeTrace();
        integrarMonitoramentoAposEnvio(f);
    } catch (const EAbort&) {
        f.remarcarSelecaoNFe(selecao);
    } catch (const std::exception& e) {
        f.remarcarSelecaoNFe(selecao);
        f.exibirLog(QString(), QColor(Qt::red));
        f.exibirLog(ExceptionMessage(e), QColor(Qt::red));
    }
}

void TVisaoNFe::enviarLoteNFe(TQuery* selecao, TRetornoManager& retorno)
{
    f.verificaNumeracaoAutomatica(QStringLiteral("NFE"));
    if (f.PageControl1->ActivePage() == f.TabSheetOrdemCompra) {
        // The rancher's return refers to the settlement's entry, which must be authorised first.
        int saidas = 0, entradas = 0;
        for (selecao->First(); !selecao->Eof(); selecao->Next())
            ++(selecao->FieldByName(QStringLiteral("tipo_documento"))->AsInteger() == 1 ? saidas : entradas);
        selecao->First();
        if (saidas > 0 && entradas > 0) {
            MessageDlg(QStringLiteral("Por favor, selecione e envie primeiro a Nota de Entrada e depois a Nota de Devolução!"), mtError, {mbOK});
            Abort();
        }
    }
    f.exibirLog(QStringLiteral("Montando lote de envio NFe..."), QColor(Qt::black));
    QStringList lote;
    const double numero = gerarNumeroLote(lote);
    lote << QStringLiteral("Formato=tx2");

    // Until the batch leaves, an invoice put in processing for it has reached nobody: a failure
    // sends each of them back to typing, so that none waits for a result that cannot come.
    QList<int> emProcessamento;
    try {
        for (selecao->First(); !selecao->Eof(); selecao->Next()) {
            TNFe nfe;
            nfe.id_nota = int(selecao->FieldByName(QStringLiteral("id_nota_fiscal"))->AsInteger());
            // The invoice is this send's before anything of it is written: another
            // workstation's send of it keeps its own emission mode.
            if (!tomarNFeParaEnvio(nfe.id_nota)) {
                MessageDlg(QStringLiteral("Atenção! Somente é permitido enviar NFe em Digitação!\rUtilize o botão resolver caso tenha NFe "
                                          "em Processamento."),
                           mtWarning, {mbOK});
                Abort();
            }
            emProcessamento << nfe.id_nota;
            if (selecao->FieldByName(QStringLiteral("forma_emissao"))->AsInteger() == 1)
                gravarFormaEmissaoNFe(nfe);
            validarRegraTransportadora(nfe.id_nota);
            f.atualizarNumeroDocumento(selecao);
            montarTX2NFe(nfe);
            lote << nfe.NFe;
            f.exibirLog(QStringLiteral("NFe ") + selecao->FieldByName(QStringLiteral("numero_documento"))->AsString()
                          + QStringLiteral(" adicionado ao lote."),
                      QColor(Qt::black));
        }
    } catch (...) {
        for (int id : emProcessamento) {
            try {
                setarSituacaoNFeDigitacao(id);
            } catch (const std::exception& e) {
                f.exibirLog(ExceptionMessage(e), QColor(Qt::red));
            }
        }
        throw;
    }

    // From here the manager may hold the batch: a failure leaves the invoices in processing, for
    // the resolve to settle with what the manager knows of them.
    f.exibirLog(QStringLiteral("Enviando Lote...aguardando retorno da SEFAZ"), QColor(Qt::black));
    f.validaException(f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/nfe/envia"), {{QStringLiteral("arquivo"), lote.join(QStringLiteral("\r\n"))}}));
    f.exibirLog(QStringLiteral("Processando retorno..."), QColor(Qt::black));
    const QString resposta = f.requisicaoGet(caminhoConsultaLote(numero));
    for (const QString& linha : linhasResposta(resposta)) {
        const QString chave = chaveDaLinha(linha, f.delimitador);
        if (chave.isEmpty() || !selecao->Locate(QStringLiteral("chave_acesso"), Variant(chave)))
            continue;
        const TFormaEmissao modo = f.retornaFormaEmissaoNFe();
        aplicarRegrasContingencia(selecao->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat(), chave, retorno, false, modo.descricao,
                                  linha);
        tratarRetornoNFe(retorno, true);
        f.exibirRetornoDocumento(retorno, QStringLiteral("NFe"));
    }
}

void TVisaoNFe::enviarNFe(const QString& id_nota, const QString& chave, TRetornoManager& retorno)
{
    f.exibirLog(QStringLiteral("Envio NFe..."), QColor(Qt::black));
    QStringList lote;
    const double numero = gerarNumeroLote(lote);
    lote << QStringLiteral("Formato=tx2");
    TNFe nfe;
    nfe.id_nota = id_nota.toInt();
    setarSituacaoNFeProcessamento(nfe.id_nota);
    try {
        montarTX2NFe(nfe);
    } catch (...) {
        // Nothing left for the manager: the invoice is typed again rather than left waiting.
        setarSituacaoNFeDigitacao(nfe.id_nota);
        throw;
    }
    lote << nfe.NFe << QStringLiteral("ignorarmodo=true");
    f.exibirLog(QStringLiteral("Enviando NFe...aguardando retorno da SEFAZ"), QColor(Qt::black));
    f.validaException(f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/nfe/envia"), {{QStringLiteral("arquivo"), lote.join(QStringLiteral("\r\n"))}}));
    f.exibirLog(QStringLiteral("Processando retorno..."), QColor(Qt::black));
    const QStringList linhas = linhasResposta(f.requisicaoGet(caminhoConsultaLote(numero)));
    aplicarRegrasContingencia(nfe.id_nota, chave, retorno, false, f.retornaFormaEmissaoNFe().descricao, linhas.value(0));
    tratarRetornoNFe(retorno, false);
    f.exibirRetornoDocumento(retorno, QStringLiteral("NFe"));
}

void TVisaoNFe::resolverNFeFacade(TQuery* selecao)
{
    f.RichProgresso->clear();
    const int modo = f.retornaFormaEmissaoNFe().codigo;
    if (modo != 1 && modo != 3) {
        MessageDlg(QStringLiteral("Atenção! Somente é possível utilizar o Resolve no modo Normal!"), mtWarning, {mbOK});
        return;
    }
    try {
        if (!verificaSelecaoEnvio(QStringLiteral("R")))
            return;
        for (; !selecao->Eof(); selecao->Next()) {
            const int id = int(selecao->FieldByName(QStringLiteral("id_nota_fiscal"))->AsInteger());
            const QString chave = selecao->FieldByName(QStringLiteral("chave_acesso"))->AsString().trimmed();
            if (!chave.isEmpty()) {
                TRetornoManager retorno;
                resolverNFe(id, chave, retorno);
            } else {
                f.exibirLog(QStringLiteral("Resolvendo NFe..."), QColor(Qt::black));
                setarSituacaoNFeDigitacao(id);
                f.exibirLog(QStringLiteral("NFe Resolvida!!"), QColor(Qt::black));
            }
            f.exibirLog(QString(), QColor(Qt::black));
        }
        f.remarcarSelecaoNFe(selecao);
        f.enviarFaturamentoSupplierPay();
        f.solicitarBoletosSupplierPay();
        f.capturarTransacoesCartao();
        for (selecao->First(); !selecao->Eof(); selecao->Next())
            f.cancelarFaturamentoSupplierPay(selecao->FieldByName(QStringLiteral("id_nota_fiscal"))->AsFloat());
    } catch (const EAbort&) {
        f.remarcarSelecaoNFe(selecao);
    } catch (const std::exception& e) {
        f.remarcarSelecaoNFe(selecao);
        f.exibirLog(ExceptionMessage(e), QColor(Qt::red));
    }
}

} // namespace korvel::edoc
