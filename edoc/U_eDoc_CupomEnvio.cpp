// A sales-point coupon sent through the manager, as an NFC-e or as the NF-e its buyer asked for:
// the emission form recorded, the checks, the send text with its batch number, the consult of
// the key, the state the answer maps to and the tape's report; and the reconciliation of a coupon
// whose state disagrees with the manager's.
#include "edoc/U_eDoc_Cupom.h"
#include "edoc/U_eDoc_Cupom_Interno.h"

#include "platform/core/exceptions.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;
using cupom::consulta;

namespace {

std::unique_ptr<TQuery> abreCupom(double idCupom)
{
    auto q = consulta(QStringLiteral("SELECT SITUACAO, CHAVE_ACESSO, NUMERO_CUPOM, CRIACAO_USER, TIPO_EMISSAO_NFCE, SITUACAO_CUPOM_IGNORADO"
                                     " FROM KORVEL_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM"));
    q->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(idCupom);
    q->Open();
    return q;
}

QString situacaoAtual(double idCupom)
{
    auto q = consulta(QStringLiteral("SELECT SITUACAO FROM KORVEL_PDV.CUPOM WHERE ID_CUPOM = :P_ID_CUPOM"));
    q->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(idCupom);
    q->Open();
    return q->IsEmpty() ? QString() : q->Fields(0)->AsString();
}

const QString kCamposConsulta = QStringLiteral("nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,"
                                               "nprotcanc,xmldestinatario");

} // namespace

double TVisaoCupom::GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio)
{
    // Each batch draws its own number from its sequence, for the NF-e too.
    auto q = consulta(TipoEnvio == teNFCE ? QStringLiteral("SELECT KORVEL_PDV.SQ_NUMERO_LOTE_NFCE.NEXTVAL FROM DUAL")
                                          : QStringLiteral("SELECT KORVEL_PDV.SQ_NUMERO_LOTE_NFE.NEXTVAL FROM DUAL"));
    q->Open();
    return q->Fields(0)->AsFloat();
}

void TVisaoCupom::atualizarDataEmissaoNFCe(double idCupom)
{
    auto q = consulta(QStringLiteral(
        "BEGIN UPDATE KORVEL_PDV.CUPOM SET KORVEL_PDV.CUPOM.DATA_EMISSAO = current_date WHERE KORVEL_PDV.CUPOM.ID_CUPOM = :PID_CUPOM"
        " and extract(MONTH FROM CUPOM.DATA_EMISSAO) = extract(MONTH FROM sysdate) and extract(year FROM CUPOM.DATA_EMISSAO) ="
        " extract(year FROM sysdate) and CUPOM.DATA_AUTORIZACAO IS NULL; COMMIT; END;"));
    q->ParamByName(QStringLiteral("PID_CUPOM"))->SetAsFloat(idCupom);
    cupom::executa(*q);
}

bool TVisaoCupom::validarSituacaoEnvioNFCe(TQuery* q, const QString& modo, const TFormaEmissao& forma)
{
    const QString situacao = q->IsEmpty() ? QString() : q->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    if (modo == QLatin1String("E") && situacao != QLatin1String("D")) {
        MessageDlg(QStringLiteral("Atenção! Somente é permitido enviar NFCe em Digitação!\rUtilize o botão resolver caso tenha NFCe em Processamento."),
                   mtWarning, {mbOK});
        return false;
    }
    if (modo == QLatin1String("R") && situacao != QLatin1String("P")) {
        MessageDlg(QStringLiteral("Atenção! Somente é permitido resolver NFCe em Processamento!\rUtilize o botão enviar caso tenha NFCe em Digitação."),
                   mtWarning, {mbOK});
        return false;
    }
    if (modo == QLatin1String("E") && forma.codigo != 1 && forma.MotivoContingencia.trimmed().isEmpty()) {
        MessageDlg(QStringLiteral("Atenção! Informe o motivo da Contingência para prosseguir! "), mtWarning, {mbOK});
        return false;
    }
    return true;
}

bool TVisaoCupom::EnviarNFCe(double idCupom, ui::TRichEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio)
{
    auto q = abreCupom(idCupom);
    // A refused coupon is left as it was: its emission form and date change only for a send.
    if (!validarSituacaoEnvioNFCe(q.get(), QStringLiteral("E"), FormaEmissaoSelecionada))
        return false;
    if (q->FieldByName(QStringLiteral("TIPO_EMISSAO_NFCE"))->AsInteger() != FormaEmissaoSelecionada.codigo) {
        auto u = consulta(QStringLiteral("UPDATE KORVEL_PDV.CUPOM SET TIPO_EMISSAO_NFCE = :P_ID_EMISSAO_CUPOM WHERE ID_CUPOM = :P_ID_CUPOM"
                                         " AND NVL(ID_TRANSMITIDO,0) = 0"));
        u->ParamByName(QStringLiteral("P_ID_EMISSAO_CUPOM"))->SetAsInteger(FormaEmissaoSelecionada.codigo);
        u->ParamByName(QStringLiteral("P_ID_CUPOM"))->SetAsFloat(idCupom);
        cupom::executa(*u);
    }
    atualizarDataEmissaoNFCe(idCupom);
    TRetornoManager retorno;
    if (TipoEnvio == TeNFE)
        retorno = enviarNFeCupomManager(mmFita, FormaEmissaoSelecionada, TipoEnvio, idCupom);
    else if (TipoEnvio == teNFCE)
        retorno = enviarNFCeManager(mmFita, FormaEmissaoSelecionada, TipoEnvio, idCupom);
    if (retorno.descricaoRetorno.contains(QLatin1String("Exception")))
        return false;
    const QString situacao = situacaoAtual(idCupom);
    return situacao == QLatin1String("A") || situacao == QLatin1String("G") || FormaEmissaoSelecionada.codigo != 1;
}

TRetornoManager TVisaoCupom::enviarNFCeManager(ui::TRichEdit* mmFita, const TFormaEmissao& forma, TTipoEnvioNFCe tipo, double idCupom)
{
    TRetornoManager retorno;
    auto linha = [&](const QString& texto, const QColor& cor, bool negrito) {
        corFita(mmFita, cor, negrito);
        RegistrarLogNFCe(texto, mmFita, idCupom);
    };
    const QColor preto = cupom::preto();
    try {
        f.verificaNumeracaoAutomatica(QStringLiteral("NFCE"));
        QStringList envio{QStringLiteral("Formato=tx2"), QStringLiteral("NumLote=") + QString::number(GerarNFCeNumeroLote(tipo), 'g', 15)};
        linha(QString(), preto, false);
        linha(cupom::kSeparador, preto, false);
        linha(QStringLiteral("Início do Envio da NFCe a SEFAZ"), preto, false);
        linha(QStringLiteral(" "), preto, false);
        setarNFCeProcessamento(idCupom);
        TNFCe nfce;
        nfce.id_NFCe = idCupom;
        nfce.TipoEnvio = tipo;
        montarTX2NFCe(nfce, mmFita);
        envio << nfce.NFCe;
        auto cupomQ = abreCupom(idCupom);
        const QString chave = cupomQ->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString();
        // A key issued offline (emission type 9) sent in another form asks the manager to take it
        // as it is.
        if (!chave.isEmpty() && chave.mid(34, 1) == QLatin1String("9") && chave.mid(34, 1) != QString::number(forma.codigo))
            envio << QStringLiteral("ignorarmodo=true");
        TNFCe guardar = nfce;
        guardar.NFCe = envio;
        gravarTX2NFCe(guardar);
        linha(QStringLiteral("   Enviando arquivo..."), preto, false);
        linha(QStringLiteral("   Aguardando retorno da SEFAZ..."), preto, false);
        const QString resposta = f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/nfce/envia"), {{QStringLiteral("arquivo"), envio.join(QStringLiteral("\r\n"))}});
        const QString consultaResposta = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfce/consulta?&Campos=") + kCamposConsulta
                                                       + QStringLiteral("&Visao=TspdNFCe&Filtro=chave=") + CodificaURL(chave)
                                                       + QStringLiteral("&Ordem=handle%20desc"));
        const QStringList campos = consultaResposta.split(f.delimitador);
        retorno.chaveAcesso = campos.value(1);
        linha(QStringLiteral("   Processando retorno da SEFAZ..."), preto, false);
        tratarContingenciaRetornoNFCe(retorno.chaveAcesso, consultaResposta, retorno, forma.descricao, tipo, idCupom);
        GravarXMLRetornoSefaz(retorno.xmlDestinatario, consultaResposta, idCupom);
        atualizarSituacaoNFCe(retorno, mmFita, tipo);
        if (retorno.situacao != QLatin1String("A"))
            f.validaException(resposta);
        const QString& s = retorno.situacao;
        if (s == QLatin1String("A")) {
            linha(QStringLiteral("   Autorizado o uso da NFCe"), cupom::verde(), true);
            ImprimirNFe_NFCeManagerEdoc(QString::number(idCupom, 'g', 15), retorno.chaveAcesso, teNFCE, QStringLiteral("I"));
        } else if (forma.codigo == 1) {
            linha(QStringLiteral("   ") + retorno.descricaoRetorno, cupom::vermelho(), true);
        } else if (s == QLatin1String("R") || s == QLatin1String("ENVIADA") || s == QLatin1String("REGISTRADA")) {
            linha(QStringLiteral("   ") + retorno.descricaoRetorno, cupom::verde(), true);
            ImprimirNFe_NFCeManagerEdoc(QString::number(idCupom, 'g', 15), retorno.chaveAcesso, teNFCE, QStringLiteral("I"));
        } else {
            linha(QStringLiteral("   ") + retorno.descricaoRetorno, cupom::vermelho(), true);
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        const QString msg = f.semSegredos(ExceptionMessage(e));
        linha(QStringLiteral("   ") + msg, cupom::vermelho(), true);
        retorno.descricaoRetorno = msg;
        exceptionStandBy = msg.toUpper().contains(QLatin1String("ESPDMANNFCESTANDBYEXCEPTION"));
    }
    linha(QStringLiteral(" "), preto, false);
    linha(QStringLiteral("Término do Envio da NFCe a SEFAZ"), preto, false);
    linha(cupom::kSeparador, preto, false);
    return retorno;
}

TRetornoManager TVisaoCupom::enviarNFeCupomManager(ui::TRichEdit* mmFita, const TFormaEmissao& forma, TTipoEnvioNFCe tipo, double idCupom)
{
    TRetornoManager devolvido;
    auto linha = [&](const QString& texto, const QColor& cor, bool negrito) {
        corFita(mmFita, cor, negrito);
        RegistrarLogNFCe(texto, mmFita, idCupom);
    };
    const QColor preto = cupom::preto();
    f.RichProgresso->clear();
    try {
        f.verificaNumeracaoAutomatica(QStringLiteral("NFE"));
        QStringList envio{QStringLiteral("Formato=tx2"), QStringLiteral("NumLote=") + QString::number(GerarNFCeNumeroLote(tipo), 'g', 15)};
        linha(QString(), preto, false);
        linha(cupom::kSeparador, preto, false);
        linha(QStringLiteral("Início do Envio da NFe a SEFAZ"), preto, false);
        linha(QStringLiteral(" "), preto, false);
        setarNFCeProcessamento(idCupom);
        TNFCe nfce;
        nfce.id_NFCe = idCupom;
        nfce.TipoEnvio = tipo;
        montarTX2NFCe(nfce, mmFita);
        envio << nfce.NFCe;
        TNFCe guardar = nfce;
        guardar.NFCe = envio;
        gravarTX2NFCe(guardar);
        const QString chave = abreCupom(idCupom)->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString();
        linha(QStringLiteral("   Enviando arquivo..."), preto, false);
        linha(QStringLiteral("   Aguardando retorno da SEFAZ..."), preto, false);
        const QString resposta = f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/nfe/envia"), {{QStringLiteral("arquivo"), envio.join(QStringLiteral("\r\n"))}});
        const QString consultaResposta = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/nfe/consulta?&Campos=") + kCamposConsulta
                                                       + QStringLiteral("&Visao=TspdNFe&Filtro=chave=") + CodificaURL(chave)
                                                       + QStringLiteral("&Ordem=handle%20desc"));
        TRetornoManager retorno;
        retorno.chaveAcesso = consultaResposta.split(f.delimitador).value(1);
        linha(QStringLiteral("   Processando retorno da SEFAZ..."), preto, false);
        tratarContingenciaRetornoNFCe(retorno.chaveAcesso, consultaResposta, retorno, forma.descricao, tipo, idCupom);
        GravarXMLRetornoSefaz(retorno.xmlDestinatario, consultaResposta, idCupom);
        atualizarSituacaoNFCe(retorno, mmFita, tipo);
        // The manager's refusal of the send is its exception, wherever the reply carries it.
        if (retorno.situacao != QLatin1String("A"))
            f.validaException(resposta);
        const QString& s = retorno.situacao;
        if (s == QLatin1String("A")) {
            linha(QStringLiteral("   Autorizado o uso da NFe"), cupom::verde(), true);
            ImprimirNFe_NFCeManagerEdoc(QString::number(idCupom, 'g', 15), retorno.chaveAcesso, TeNFE, QStringLiteral("I"));
        } else if (forma.codigo == 1) {
            linha(QStringLiteral("   ") + retorno.descricaoRetorno, cupom::vermelho(), true);
        } else if (s == QLatin1String("R") || s == QLatin1String("ENVIADA") || s == QLatin1String("REGISTRADA")) {
            linha(QStringLiteral("   ") + retorno.descricaoRetorno, cupom::verde(), true);
            ImprimirNFe_NFCeManagerEdoc(QString::number(idCupom, 'g', 15), retorno.chaveAcesso, TeNFE, QStringLiteral("I"));
        } else {
            linha(QStringLiteral("   ") + retorno.descricaoRetorno, cupom::vermelho(), true);
        }
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        const QString msg = f.semSegredos(ExceptionMessage(e));
        linha(QStringLiteral("   ") + msg, cupom::vermelho(), true);
        devolvido.descricaoRetorno = msg;
        exceptionStandBy = msg.toUpper().contains(QLatin1String("ESPDMANNFCESTANDBYEXCEPTION"));
    }
    linha(QStringLiteral(" "), preto, false);
    linha(QStringLiteral("Término do Envio da NFe a SEFAZ"), preto, false);
    linha(cupom::kSeparador, preto, false);
    return devolvido;
}

bool TVisaoCupom::ReenviarNFCe(double idCupom, ui::TRichEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, const QString& UserName,
                           TTipoEnvioNFCe TipoEnvio, int docPendente)
{
    auto q = abreCupom(idCupom);
    if (q->IsEmpty())
        return false;
    const QString chave = q->FieldByName(QStringLiteral("CHAVE_ACESSO"))->AsString();
    const QString situacao = q->FieldByName(QStringLiteral("SITUACAO"))->AsString();
    if (chave.isEmpty())
        return false;
    auto fitaLinha = [&](const QString& texto) { RegistrarLogNFCe(texto, mmFita, idCupom); };
    TRetornoManager r;
    consultarNFCePorChave(chave, TipoEnvio, r, idCupom);
    const QString& manager = r.situacao;
    if (manager == QLatin1String("A")) {
        if (situacao != QLatin1String("A")) {
            fitaLinha(QStringLiteral("O Cupom está AUTORIZADO na SEFAZ e no sistema não. Será feita a atualização da situação no sistema."));
            setarNFCeAutorizada(r);
            fitaLinha(QStringLiteral("Atualização realizada!"));
            fitaLinha(r.descricaoRetorno);
        }
        return true;
    }
    if (manager == QLatin1String("C")) {
        fitaLinha(QStringLiteral("O Cupom está CANCELADO na SEFAZ e no sistema não. Será feita a atualização da situação no sistema."));
        if (situacao != QLatin1String("C")) {
            TDateTime quando = fDataServidor();
            QDateTime lida;
            if (lerDataHoraManager(r.dataCancelamento, lida))
                quando = ToDateTime(lida);
            cancelarCupomBanco(quando, QStringLiteral("Cancelamento da NFCe"), UserName, idCupom);
            fitaLinha(QStringLiteral("Atualização realizada!"));
            fitaLinha(r.descricaoRetorno);
        }
        return false;
    }
    if (manager == QLatin1String("RECEBIDA") || manager == QLatin1String("ENVIADA") || manager == QLatin1String("REGISTRADA")
        || manager == QLatin1String("P")) {
        const QString resposta = ResolverNFCe(idCupom, chave, mmFita, TipoEnvio);
        if (docPendente == 1)
            TratarRejeicaoManagerNFCe(resposta, idCupom);
        TRetornoManager depois;
        consultarNFCePorChave(chave, TipoEnvio, depois, idCupom);
        atualizarSituacaoNFCe(depois, mmFita, TipoEnvio);
        return depois.situacao == QLatin1String("A");
    }
    if (!manager.isEmpty()) {
        TRetornoManager depois;
        consultarNFCePorChave(chave, TipoEnvio, depois, idCupom);
        fitaLinha(depois.descricaoRetorno);
        return !depois.descricaoRetorno.toUpper().contains(QLatin1String("EXCEPTION"));
    }
    // The manager does not know the key.
    if (situacao == QLatin1String("P"))
        setarNFCeDigitacao(idCupom);
    if (q->FieldByName(QStringLiteral("SITUACAO_CUPOM_IGNORADO"))->AsString() == QLatin1String("N") && situacao == QLatin1String("I")) {
        setarSituacaoNFCeNaoTransmitida(idCupom);
        fitaLinha(QStringLiteral("Documento Não encontrado. Cupom foi ANULADA"));
        return false;
    }
    return EnviarNFCe(idCupom, mmFita, FormaEmissaoSelecionada, TipoEnvio);
}

} // namespace korvel::edoc
