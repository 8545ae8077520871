#pragma once
// A title composed for the outside boleto component of accounts marked UTILIZA_COBREBEMX: the
// component's account and collection document with every property the dialog sets, and the
// slip rendered to PDF by our own renderer from the HTML receipt (the bank's template with its
// tags filled, or the built-in top-receipt layout) with the bar code drawn as an image.
//
// Template tags are the property names in brackets: [NomeSacado], [CNPJSacado], [CPFSacado],
// [EnderecoSacado], [BairroSacado], [CidadeSacado], [EstadoSacado], [CepSacado],
// [NumeroDocumento], [DataDocumento], [DataVencimento], [DataProcessamento], [ValorDocumento],
// [ValorJurosDiaAtraso], [PercentualJurosDiaAtraso], [valorMultaAtraso], [PercentualMultaAtraso],
// [ValorDesconto], [NossoNumero], [CodigoAgencia], [NumeroContaCorrente], [CodigoCedente],
// [InstrucoesCaixa], [Demonstrativo], [LinhaDigitavel], [CodigoBarras] (the bar-code image) and
// [Logotipo] (the logo image).
#include "edoc/boletos/U_ComposicaoBoleto.h"
#include "edoc/boletos/U_LinhaBoleto.h"

#include <QString>
#include <vector>

namespace korvel::edoc {

struct TDocumentoCobranca {
    QString NumeroDocumento, NomeSacado, CPFSacado, CNPJSacado, EnderecoSacado, BairroSacado, CidadeSacado, EstadoSacado, CepSacado;
    QString DataDocumento, DataVencimento, DataProcessamento;
    double ValorDocumento = 0, ValorJurosDiaAtraso = 0, PercentualJurosDiaAtraso = 0, valorMultaAtraso = 0, PercentualMultaAtraso = 0,
           ValorDesconto = 0;
    int ValorOutrosAcrescimos = 0;
    QString NossoNumero;
    bool CalculaDacNossoNumero = false;
    QString Demonstrativo, InstrucoesCaixa;
    QString EmailNome, EmailEndereco;
    int Imprime = 0, EnviaEmail = 0, GravaRemessa = 0;
};

struct TContaCorrenteComponente {
    QString CodigoAgencia, NumeroContaCorrente, CodigoCedente, InicioNossoNumero, FimNossoNumero, ProximoNossoNumero;
    int MascaraNossoNumero = 0;
    QString LayoutBoleto, HTMLReciboPersonalizado, CaminhoImagensCodigoBarras, ArquivoLogotipo;
    int MargemSuperior = 0;
    // The component's e-mail settings, from the installation's settings (none is built in).
    QString URLImagensCodigoBarras, URLLogotipo, SmtpServidor, SmtpUsuario, SmtpSenha;
    int SmtpPorta = 0;
    QString Assunto, EmailFromEndereco, EmailFromNome;
    int FormaEnvio = 0;
    std::vector<TDocumentoCobranca> DocumentosCobranca;
};

struct TParametrosComponente {
    Variant CaminhoImagens;            // CAMINHO_IMAGENS_COBREBEMX of the financial parameters
    QString Calculo_Mora, Calculo_Multa;
    Variant DescontoAbatimentoBoleto;  // DESCONTO_ABATIMENTO_BOLETO of the sales parameters
    Variant HtmlTemplate;              // HTML_BOLETO_COBREBEMX of the title's bank
    TDateTime Hoje = 0;
};

// The account and its one document for the title; raises with the Part's texts for a missing
// images folder or a blank our-number.
TContaCorrenteComponente ComporBoletoComponente(const boletos::TLinhaBoleto& titulo, const boletos::TLinhaBoleto& agencia,
                                                const boletos::TLinhaBoleto& observacao, const boletos::TDadosObservacao& dados,
                                                const QString& nossoNumero, const TParametrosComponente& parametros);

// The receipt HTML of the document with its tags filled.
QString HtmlBoletoComponente(const TContaCorrenteComponente& conta, const TDocumentoCobranca& documento, const QString& linhaDigitavel);

// The slip as a PDF: the HTML laid out by Qt's text document, the bar code (44 digits,
// interleaved 2 of 5) and the logo file as its images.
void RenderizarBoletoComponente(const TContaCorrenteComponente& conta, const TDocumentoCobranca& documento,
                                const QString& linhaDigitavel, const QString& codigoBarras, const QString& arquivoPDF);

} // namespace korvel::edoc
