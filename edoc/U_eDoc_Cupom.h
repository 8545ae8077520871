#pragma once
// The sales-point coupons of the manager: NFC-e, the NF-e of a coupon and CF-e SAT, sent, consulted,
// resolved, cancelled and printed for the till, with the tape it writes. It has no page of the form;
// it reaches the manager and the parameters through the form.
#include "edoc/U_eDoc.h"
#include "edoc/U_eDoc_Visao.h"

namespace korvel::edoc {

class TVisaoCupom : public TVisaoEDoc {
public:
    explicit TVisaoCupom(TF_eDoc& form);

    // Set-up, tape and the coupon's state writes (U_eDoc_Cupom.cpp). The coupon statements run on
    // the sales point's connection, named "DBXConnection".
    void setarParametrosEDocNFCe(int empresa, TTipoConexao tipoConexao, double Sequencial_PDV, TOrigemEnvio_Log Origem_Envio_log);
    void RegistrarLogNFCe(const QString& Ocorrencia, ui::TRichEdit* mmFita, double idCupom);
    // The colour and weight of the tape's next lines.
    static void corFita(ui::TRichEdit* mmFita, const QColor& cor, bool negrito);
    void setarNFCeAutorizada(const TRetornoManager& retorno);
    void setarNFCeDenegada(double idCupom);
    void setarNFCeDigitacao(double idCupom);
    // A coupon the manager never got and the till had left ignored: not transmitted (B).
    void setarSituacaoNFCeNaoTransmitida(double idCupom);
    void setarNFCeProcessamento(double idCupom);
    QString retornaDescricaoSituacaoNFCe(const QString& situacao);
    TDateTime fDataServidor();
    TDateTime ServerDate();
    void GravarXMLRetornoSefaz(const QString& XMLEnvio_RetornadoSEFAZ, const QString& RetornoSEFAZ, double id_cupom);
    static QString removerCDATA(const QString& texto);
    QString retornaModeloCupom(double id_cupom);
    // The coupon's parameters, opened by the set-up (Q_Parametros_NFCe_DBE).
    TQuery* parametrosNFCe();
    // The coupon tx2 document (U_eDoc_CupomTX2.cpp).
    void montarTX2NFCe(TNFCe& nfce, ui::TRichEdit* mmFita);
    void adicionarItensTX2NFCe(QStringList& lista, ui::TRichEdit* mmFita, double idCupom);
    void adicionarPagamentosTX2NFCe(QStringList& lista, double idCupom);
    void adicionarEmailTX2NFCe(QStringList& lista, ui::TRichEdit* mmFita, TTipoEnvioNFCe tipo, double idCupom);
    void adicionarCamposTX2NFCe(QStringList& lista, TQuery* q);
    void gravarTX2NFCe(const TNFCe& nfce);
    // The environment letter: the label's, else the NFC-e service status's, else "P".
    QString ambienteNFCe(QString* texto = nullptr);
    Variant retornaDataVigenciaNotaTecnicaPDV(const QString& nota, const QString& modelo, const QString& ambiente,
                                              const QString& versao, double empresa);
    // Reply mapping, consult and resolve (U_eDoc_CupomConsulta.cpp).
    void consultarNFCePorChave(const QString& chave, TTipoEnvioNFCe tipo, TRetornoManager& retorno, double idCupom);
    void interpretarRetornoManagerNFCe(const QString& resposta, TRetornoManager& retorno, double idCupom);
    void tratarContingenciaRetornoNFCe(const QString& chave, const QString& resposta, TRetornoManager& retorno,
                                       const QString& formaEmissao, TTipoEnvioNFCe tipo, double idCupom);
    void atualizarSituacaoNFCe(const TRetornoManager& retorno, ui::TRichEdit* mmFita, TTipoEnvioNFCe tipo);
    TRetornoManager ConsultarNFCe(double id_Cupom, const QString& chave_Acesso, ui::TRichEdit* mmFita, TTipoEnvioNFCe TipoEnvio);
    QString ResolverNFCe(double id_cupom, const QString& chave_Acesso, ui::TRichEdit* mmFita, TTipoEnvioNFCe TipoEnvio);
    QString resolverNoManager(const QString& chave, TTipoEnvioNFCe tipo);
    void TratarRejeicaoManagerNFCe(const QString& retorno, double idCupom);
    void DescartarNFCe(double id_cupom, const QString& chave_Acesso, ui::TRichEdit* mmFita, TTipoEnvioNFCe TipoEnvio);
    // Service status, emission modes and the sales points' emission types (U_eDoc_CupomStatus.cpp).
    TStatusNFCe ConsultarStatusNFCe(ui::TRichEdit* mmFita);
    TStatusNFCe ConsultarStatusNFe(ui::TRichEdit* mmFita);
    static TStatusNFCe ValidarStatusNFCe(const QString& retorno);
    bool verificarManagerAtivoNFCe();
    QString ConsultaFormaEmissaoNFCE();
    QString ConsultaFormaEmissaoNFE();
    // True when the manager accepted the mode; a refusal or a failure is shown and gives false.
    bool SetarModoManagerNFCe(const QString& modo);
    void CarregarMotivosContingenciaNFCe(ui::TComboBox* Combo);
    void AtualizarTipoEmissaoPDVs(const QString& TipoEmissao, TTipoConexao TipoConexao, double Codigo_Empresa,
                                  const QString& Motivo_Contingencia, TDateTime Data_Contingencia);
    void InserirLogTipoEmissao(double SequencialPDV, double TipoEmissao, double IdUsuario, double CodigoEmpresa, const QString& Motivo,
                               const QString& Usuario, const QString& ContingenciaForma, TTipoConexao TipoConexao);
    // Coupon send and reconciliation (U_eDoc_CupomEnvio.cpp).
    bool EnviarNFCe(double idCupom, ui::TRichEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio);
    TRetornoManager enviarNFCeManager(ui::TRichEdit* mmFita, const TFormaEmissao& forma, TTipoEnvioNFCe tipo, double idCupom);
    TRetornoManager enviarNFeCupomManager(ui::TRichEdit* mmFita, const TFormaEmissao& forma, TTipoEnvioNFCe tipo, double idCupom);
    bool validarSituacaoEnvioNFCe(TQuery* q, const QString& modo, const TFormaEmissao& forma);
    void atualizarDataEmissaoNFCe(double idCupom);
    double GerarNFCeNumeroLote(TTipoEnvioNFCe TipoEnvio);
    bool ReenviarNFCe(double idCupom, ui::TRichEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, const QString& UserName,
                      TTipoEnvioNFCe TipoEnvio, int docPendente);
    // Coupon cancel, number disabling, printing, e-mail and XML recovery (U_eDoc_CupomOperacoes.cpp).
    void CancelarNFCe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, ui::TRichEdit* mmFita,
                      const QString& UserName, TTipoEnvioNFCe TipoEnvio);
    void cancelarCupomBanco(TDateTime data, const QString& motivo, const QString& usuario, double idCupom);
    bool existeFechamentoCaixa(double idCupom);
    TRetornoManager InutilizarNFCe(const QString& Serie, const QString& NotaIni, const QString& NotaFin, const QString& motivo,
                                   bool MostrarExcecao, TTipoEnvioNFCe TipoEnvio);
    QString ImprimirNFe_NFCeManagerEdoc(const QString& ID_CUPOM, const QString& chave_acesso, TTipoEnvioNFCe TipoEnvio,
                                        const QString& TipoImpressao);
    void ImprimirNFCe(const QString& chave_acesso, ui::TRichEdit* mmFita);
    void PreviewNFCe(const QString& chave_acesso, ui::TRichEdit* mmFita);
    void EnviarEmailNFCe(double idCupom, const QString& Emails, const QString& Chave_Acesso, ui::TRichEdit* mmFita, TTipoEnvioNFCe TipoEnvio);
    void RecuperarXMLNFCe(const QString& chave_acesso, ui::TRichEdit* mmFita, double id_Cupom, TTipoEnvioNFCe TipoEnvio);
    // CF-e SAT operations (U_eDoc_CupomSAT.cpp).
    TRetornoManager EnviarCFeSAT(double id_Cupom, ui::TRichEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, TTipoEnvioNFCe TipoEnvio);
    bool ReenviarCFe(double idCupom, ui::TRichEdit* mmFita, const TFormaEmissao& FormaEmissaoSelecionada, const QString& UserName,
                     TTipoEnvioNFCe TipoEnvio);
    void CancelarCFe(double id_Cupom, const QString& chave_Acesso, const QString& Justificativa, ui::TRichEdit* mmFita,
                     const QString& UserName, TTipoEnvioNFCe TipoEnvio);
    TTipoConexao FtipoConexao = tcDBE;
    TOrigemEnvio_Log fOrigemEnvioNota = oePDV;
    bool exceptionStandBy = false;
    TQuery* Q_Parametros_NFCe_DBE_ = nullptr;
};

} // namespace korvel::edoc
