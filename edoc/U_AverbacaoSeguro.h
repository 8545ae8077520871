#pragma once
// The endorsement of a CT-e's cargo insurance with the insurer's web service: what one call needs,
// read from the CT-e and its insurer, the call itself, and the service's answer as a typed reply.
#include <QString>

namespace korvel::edoc::U_AverbacaoSeguro {

enum TTipoRetorno { trAverbado, trErroAverbacao, trTeste, trNaoUtilizaWebService, trNaoPossuiSeguradora };

struct TEnvioAverbacao {
    bool utilizaWebService = false;
    QString usuario;
    QString senha;
    QString codAtm;
    QString xmlCte;
    QString xmlCteCancel;
    // 1 the web service is used, 0 not, -1 the CT-e has no insurance of the company's own.
    int retorno = -1;
};

struct TXMLAverbacao {
    QString XML;
    QString NumDoc;
    QString SerieDoc;
    QString FilialDoc;
    QString CNPJEmissor;
    QString DataAverbacao;
    QString HoraAverbacao;
    QString ProtocoloAverbacao;
    QString CodigoErro;
    QString ValorEnviado;
    QString ValorEsperado;
    QString Limite;
    QString DescCompletaErro;
    TTipoRetorno tipoRetorno = trErroAverbacao;
};

TEnvioAverbacao CarregaEnvioAverbacao(double id_cte);
// Kind 0 endorses the CT-e, 1 cancels its endorsement. A failing call or an answer that is no XML
// raises; the insurer's password never appears in what it raises.
TXMLAverbacao ExecutaAverbacaoCTe(int tipo, double id_cte);
TXMLAverbacao InterpretaRetornoAverbacao(const QString& texto);

} // namespace korvel::edoc::U_AverbacaoSeguro
