// A coupon's fate at the manager: the consult by access key read into a state letter, the
// contingency rules of the emission form in use, the state written into the coupon, the resolve
// of a document still in process and the discard of one the manager must forget.
#include "edoc/U_eDoc_Cupom.h"
#include "edoc/U_SAT.h"
#include "edoc/U_eDoc_Cupom_Interno.h"

#include "platform/core/exceptions.h"
#include "platform/ui/controls.h"
#include "platform/ui/dispatch.h"
#include "platform/ui/services.h"

namespace korvel::edoc {

using namespace korvel::ui;
using cupom::consulta;

namespace {

const QString kCampos = QStringLiteral("nprotenvio,chave,cstat,xmotivo,situacao,envemail,email,dtCancelamento,dtAutorizacao,nnf,serie,"
                                       "nprotcanc,xmldestinatario");

} // namespace

void TVisaoCupom::interpretarRetornoManagerNFCe(const QString& resposta, TRetornoManager& retorno, double idCupom)
{
    retorno = TRetornoManager();
    retorno.id_documento = idCupom;
    // A line short of a field its state needs settles nothing: the coupon stays as it was.
    const QString falta = lerLinhaConsulta(resposta, f.delimitador, VisaoConsulta::Cupom, retorno);
    if (!falta.isEmpty())
        throw ERetornoIncompleto(QStringLiteral("Retorno do Manager eDoc sem ") + falta + QStringLiteral("; o documento fica como estava: ")
                                 + f.semSegredos(resposta.trimmed().left(300)));
    if (!retorno.situacao.isEmpty())
        retorno.descricaoSituacao = retornaDescricaoSituacaoNFCe(retorno.situacao);
}

void TVisaoCupom::consultarNFCePorChave(const QString& chave, TTipoEnvioNFCe tipo, TRetornoManager& retorno, double idCupom)
{
    const QString visao = tipo == teNFCE ? QStringLiteral("TspdNFCe") : QStringLiteral("TspdNFe");
    const QString resposta = f.requisicaoGet(QStringLiteral("/ManagerAPIWeb/") + cupom::caminho(tipo) + QStringLiteral("/consulta?limite=1&Campos=")
                                           + kCampos + QStringLiteral("&Visao=") + visao + QStringLiteral("&Filtro=chave=") + CodificaURL(chave));
    interpretarRetornoManagerNFCe(resposta, retorno, idCupom);
    if (retorno.descricaoRetorno == QLatin1String("100") || retorno.codigoRetorno == QLatin1String("100")
        || retorno.codigoRetorno == QLatin1String("150")) {
        if (tipo != teNFCE)
            retorno.descricaoRetorno = QStringLiteral("Autorizado o uso da NFe");
        else if (retorno.codigoRetorno == QLatin1String("150"))
            retorno.descricaoRetorno = QStringLiteral("Autorizado o uso da NFCe, Autorização Fora Do Prazo");
        else
            retorno.descricaoRetorno = QStringLiteral("Autorizado o uso da NFCe");
    }
}

void TVisaoCupom::tratarContingenciaRetornoNFCe(const QString& chave, const QString& resposta, TRetornoManager& retorno,
                                            const QString& formaEmissao, TTipoEnvioNFCe tipo, double idCupom)
{
    Q_UNUSED(chave);
    const QString& modo = formaEmissao;
    const QString R = resposta.toUpper();
    bool contingencia = false;
    if (modo == QLatin1String("FS-DA"))
        contingencia = R.contains(QLatin1String("REGISTRADA")) && R.contains(QLatin1String("999"));
    else if (modo == QLatin1String("DPEC"))
        contingencia = R.contains(QLatin1String("DPEC")) && R.contains(QLatin1String("124")) && R.contains(QLatin1String("RECEBIDO"));
    else if (modo == QLatin1String("OFFLINE"))
        contingencia = R.contains(QLatin1String("REGISTRADA"));
    else if (modo == QLatin1String("FSDA") || modo == QLatin1String("Contingencia Offline"))
        contingencia = true;
    try {
        TRetornoManager lido;
        interpretarRetornoManagerNFCe(resposta, lido, idCupom);
        retorno.id_documento = idCupom;
        retorno.protocolo = lido.protocolo;
        retorno.chaveAcesso = lido.chaveAcesso;
        retorno.digitoChaveAcesso = lido.digitoChaveAcesso;
        retorno.codigoRetorno = lido.codigoRetorno;
        retorno.descricaoRetorno = lido.descricaoRetorno;
        retorno.situacao = lido.situacao;
        retorno.descricaoSituacao = lido.descricaoSituacao;
        retorno.eMailEnviado = lido.eMailEnviado;
        retorno.destinatariosEmail = lido.destinatariosEmail;
        retorno.descricaoFormaEmissao = lido.descricaoFormaEmissao;
        retorno.dataCancelamento = lido.dataCancelamento;
        retorno.dataAutorizacao = lido.dataAutorizacao;
        retorno.serie_documento = lido.serie_documento;
        retorno.numero_documento = lido.numero_documento;
        retorno.xmlDestinatario = lido.xmlDestinatario;
        if (!contingencia)
            return;
        if (modo == QLatin1String("FS-DA")) {
            retorno.codigoRetorno = QStringLiteral("999");
        } else if (modo == QLatin1String("DPEC")) {
            retorno.codigoRetorno = QStringLiteral("124");
        } else if (modo == QLatin1String("OFFLINE")) {
            retorno.situacao = QStringLiteral("R");
            retorno.descricaoSituacao = QStringLiteral("Em Digitação");
        } else if (retorno.situacao != QLatin1String("REGISTRADA")) {
            retorno.situacao = QStringLiteral("P");
            retorno.descricaoSituacao = QStringLiteral("Processamento");
        }
        retorno.descricaoRetorno = (tipo == TeNFE ? QStringLiteral("NFe emitida em Contingência ") : QStringLiteral("NFCe emitida em Contingência "))
                                   + modo;
        retorno.descricaoFormaEmissao = modo;
    } catch (const EAbort&) {
        throw;
    } catch (const std::exception& e) {
        throw Exception(QStringLiteral("Atenção! O Manager eDoc encontrou problemas com esta NFCe! Verifique! ") + QLatin1Char('\r')
                        + ExceptionMessage(e));
    }
}

void TVisaoCupom::atualizarSituacaoNFCe(const TRetornoManager& retorno, ui::TRichEdit* mmFita, TTipoEnvioNFCe tipo)
{
    const QString& s = retorno.situacao;
    if (s == QLatin1String("A")) {
        setarNFCeAutorizada(retorno);
    } else if (s == QLatin1String("G")) {
        setarNFCeAutorizada(retorno);
        setarNFCeDenegada(retorno.id_documento);
    } else if (s == QLatin1String("P")) {
        setarNFCeProcessamento(retorno.id_documento);
    } else if (s == QLatin1String("D")) {
        DescartarNFCe(retorno.id_documento, retorno.chaveAcesso, mmFita, tipo);
        setarNFCeDigitacao(retorno.id_documento);
    } else if (s.isEmpty() || s == QLatin1String("R") || s == QLatin1String("ENVIADA") || s == QLatin1String("RECEBIDA")
               || s == QLatin1String("REGISTRADA")) {
        setarNFCeDigitacao(retorno.id_documento);
    }
}

TRetornoManager TVisaoCupom::ConsultarNFCe(double id_Cupom, const QString& chave_Acesso, ui::TRichEdit* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    RegistrarLogNFCe(cupom::kSeparador, mmFita, 0);
    RegistrarLogNFCe(QStringLiteral("Consultando NFCe..."), mmFita, 0);
    RegistrarLogNFCe(QStringLiteral("   Aguardando retorno da SEFAZ..."), mmFita, 0);
    TRetornoManager retorno;
    consultarNFCePorChave(chave_Acesso, TipoEnvio, retorno, id_Cupom);
    RegistrarLogNFCe(QStringLiteral("   ") + retorno.descricaoRetorno, mmFita, 0);
    RegistrarLogNFCe(QStringLiteral("Término da Consulta."), mmFita, 0);
    RegistrarLogNFCe(cupom::kSeparador, mmFita, 0);
    return retorno;
}

QString TVisaoCupom::resolverNoManager(const QString& chave, TTipoEnvioNFCe tipo)
{
    return f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/") + cupom::caminho(tipo) + QStringLiteral("/resolve"),
                          {{QStringLiteral("chaveNota"), chave}});
}

QString TVisaoCupom::ResolverNFCe(double id_cupom, const QString& chave_Acesso, ui::TRichEdit* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    RegistrarLogNFCe(cupom::kSeparador, mmFita, 0);
    RegistrarLogNFCe(QStringLiteral("Consultando a ") + cupom::palavra(TipoEnvio) + QStringLiteral("..."), mmFita, 0);
    QString resultado;
    try {
        TRetornoManager retorno;
        consultarNFCePorChave(chave_Acesso, TipoEnvio, retorno, id_cupom);
        static const QStringList resolviveis = {QStringLiteral("P"), QStringLiteral("REGISTRADA"), QStringLiteral("ENVIADA"),
                                                QStringLiteral("RECEBIDA"), QStringLiteral("REJEITADA")};
        if (!resolviveis.contains(retorno.situacao)) {
            RegistrarLogNFCe(QStringLiteral("Somente os Cupons com a situação em: Processamento, Registrado, Enviado ou Recebido podem ser resolvidos!"),
                             mmFita, 0);
            RegistrarLogNFCe(cupom::kSeparador, mmFita, 0);
            return resultado;
        }
        RegistrarLogNFCe(QStringLiteral("Resolvendo..."), mmFita, 0);
        ProcessMessages();
        const QString resposta = resolverNoManager(chave_Acesso, TipoEnvio);
        ProcessMessages();
        resultado = TF_SAT::ReplaceCaracteres(resposta);
        f.validaException(resposta);
        TRetornoManager depois;
        consultarNFCePorChave(chave_Acesso, TipoEnvio, depois, id_cupom);
        atualizarSituacaoNFCe(depois, mmFita, TipoEnvio);
        RegistrarLogNFCe(depois.descricaoRetorno, mmFita, 0);
    } catch (const EAbort&) {
        throw;
    } catch (const ERetornoIncompleto& e) {
        // Nothing is known of the coupon: it is neither discarded nor put back to typing.
        RegistrarLogNFCe(QStringLiteral("   ") + e.Message(), mmFita, 0);
    } catch (const std::exception& e) {
        const QString msg = f.semSegredos(ExceptionMessage(e));
        RegistrarLogNFCe(QStringLiteral("   ") + msg, mmFita, 0);
        exceptionStandBy = msg.toUpper().contains(QLatin1String("ESPDMANNFCESTANDBYEXCEPTION"));
        try {
            // A manager in contingency or stand-by still holds the document, and one that does
            // not know it has nothing to forget.
            if (!msg.contains(QLatin1String("EspdManNFCeHandleNotFoundException"))
                && !msg.contains(QStringLiteral("O ManagerEdoc está em modo de contingência"))
                && !msg.contains(QLatin1String("EspdManNFCeStandByException")))
                DescartarNFCe(id_cupom, chave_Acesso, mmFita, TipoEnvio);
            setarNFCeDigitacao(id_cupom);
        } catch (...) {
            RegistrarLogNFCe(cupom::kSeparador, mmFita, 0);
            throw;
        }
    }
    RegistrarLogNFCe(cupom::kSeparador, mmFita, 0);
    return resultado;
}

void TVisaoCupom::TratarRejeicaoManagerNFCe(const QString& retorno, double idCupom)
{
    const QString R = retorno.toUpper();
    if (!R.contains(QLatin1String("DATA-HORA DE EMISSAO ATRASADA")) && !R.contains(QLatin1String("ESPDMANNFCESTANDBYEXCEPTION")))
        return;
    auto q = consulta(QStringLiteral("update korvel_pdv.cupom set resolver_contingencia_offline = 0"
                                     " where resolver_contingencia_offline = 1 and id_Cupom = :id_Cupom"));
    q->ParamByName(QStringLiteral("id_Cupom"))->SetAsFloat(idCupom);
    cupom::executa(*q);
}

void TVisaoCupom::DescartarNFCe(double id_cupom, const QString& chave_Acesso, ui::TRichEdit* mmFita, TTipoEnvioNFCe TipoEnvio)
{
    RegistrarLogNFCe(cupom::kSeparador, mmFita, id_cupom);
    RegistrarLogNFCe(QStringLiteral("   Descartando ") + cupom::palavra(TipoEnvio) + QStringLiteral("..."), mmFita, id_cupom);
    const QString resposta = f.requisicaoPost(QStringLiteral("/ManagerAPIWeb/") + cupom::caminho(TipoEnvio) + QStringLiteral("/descarta"),
                                            {{QStringLiteral("chaveNota"), chave_Acesso}});
    if (f.validaExceptionSemRetornarExcecao(resposta)) {
        try {
            f.validaException(resposta);
        } catch (const Exception& e) {
            throw Exception(QStringLiteral("Problemas ao descartar no Manager e-Doc! ") + e.Message());
        }
    }
    RegistrarLogNFCe(QStringLiteral("   ") + resposta, mmFita, id_cupom);
    RegistrarLogNFCe(cupom::kSeparador, mmFita, id_cupom);
}

} // namespace korvel::edoc
