// The boleto component's account and document composed from a title, and the slip rendered from
// its HTML receipt.
#include "edoc/boleto_printing/U_BoletoComponente.h"

#include "framework/files/U_Rotinas_BD_Arquivos.h"
#include "platform/core/exceptions.h"
#include "platform/core/settings.h"
#include "platform/report/report.h"

#include <QFile>
#include <QImage>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextDocument>
#include <QUrl>

namespace korvel::edoc {

using boletos::TLinhaBoleto;

namespace {
namespace boletocomponente_local {

QString data(TDateTime d) { return FormatDateTime(QStringLiteral("dd/mm/yyyy"), d); }

// Fixed to Brazilian format whatever the machine's locale: 1234.5 becomes "1.234,50".
QString moeda(double v) { return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(v, 'f', 2); }

// The built-in layout: the receipt on top, the slip with its typed line and bar code below.
const char* const kLayoutPadrao = R"(<html><body style="font-family: Arial; font-size: 9pt">
<table width="100%" border="1" cellspacing="0" cellpadding="3">
<tr><td colspan="4"><b>RECIBO DO SACADO</b></td></tr>
<tr><td colspan="3">Sacado<br><b>[NomeSacado]</b> [CNPJSacado][CPFSacado]</td><td>Vencimento<br><b>[DataVencimento]</b></td></tr>
<tr><td>Agência / Código do Cedente<br>[CodigoAgencia] / [CodigoCedente]</td><td>Nosso Número<br>[NossoNumero]</td>
    <td>Número do Documento<br>[NumeroDocumento]</td><td>Valor do Documento<br><b>[ValorDocumento]</b></td></tr>
</table>
<p>&nbsp;</p>
<table width="100%" border="1" cellspacing="0" cellpadding="3">
<tr><td>[Logotipo]</td><td colspan="3" align="right"><b>[LinhaDigitavel]</b></td></tr>
<tr><td colspan="3">Local de Pagamento<br>Pagável em qualquer banco até o vencimento</td><td>Vencimento<br><b>[DataVencimento]</b></td></tr>
<tr><td>Data do Documento<br>[DataDocumento]</td><td>Número do Documento<br>[NumeroDocumento]</td>
    <td>Data do Processamento<br>[DataProcessamento]</td><td>Nosso Número<br>[NossoNumero]</td></tr>
<tr><td colspan="3">Instruções<br>[InstrucoesCaixa]<br>Juros ao dia: [PercentualJurosDiaAtraso]% (R$ [ValorJurosDiaAtraso])<br>
    Multa: [PercentualMultaAtraso]% (R$ [valorMultaAtraso])</td>
    <td>(=) Valor do Documento<br>[ValorDocumento]<br>(-) Desconto<br>[ValorDesconto]</td></tr>
<tr><td colspan="4">Sacado: [NomeSacado] - [EnderecoSacado] - [BairroSacado] - [CidadeSacado]/[EstadoSacado] - CEP [CepSacado]</td></tr>
</table>
<p>[CodigoBarras]</p>
</body></html>)";

// Values come from the database and go into markup, so a name such as "A & B" must become "A &amp;
// B" before it enters the HTML.
QString escapa(const QString& t) { return t.toHtmlEscaped(); }

// The interleaved 2 of 5 bars of the code, black on white with quiet zones.
QImage imagemCodigoBarras(const QString& codigo)
{
    // Bars gives each bar as a start and a width counted in modules, and leaves the width of the
    // whole symbol in total. The image can therefore be sized before anything is drawn.
    double total = 0;
    const auto barras = report::TQRBarcode::Bars(report::bcInterleaved2of5, codigo, total);
    // Pixels per module, quiet zone on each side, and image height. A symbol of 100 modules makes
    // an image 100 * 3 + 2 * 40 = 380 pixels wide, and a bar starting at module 10 with width 3 is
    // painted from x = 70, 9 pixels wide and 130 high.
    const int modulo = 3, margem = 40, altura = 150;
    QImage img(int(total * modulo) + 2 * margem, altura, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    for (const auto& [inicio, largura] : barras)
        p.fillRect(QRectF(margem + inicio * modulo, 10, largura * modulo, altura - 20), Qt::black);
    return img;
}

} // namespace boletocomponente_local
} // namespace

// Fills the account first, then its single document, and stops with an exception at either end: a
// null images folder before anything is read, an unusable our-number after the document is
// composed. A caller that gets a result back can count on one document with a numeric, non-zero
// NossoNumero.
TContaCorrenteComponente ComporBoletoComponente(const TLinhaBoleto& titulo, const TLinhaBoleto& agencia, const TLinhaBoleto& observacao,
                                                const boletos::TDadosObservacao& dados, const QString& nossoNumero,
                                                const TParametrosComponente& p)
{
    TContaCorrenteComponente c;
    if (p.CaminhoImagens.IsNull())
        throw Exception(QStringLiteral("É necessário informar o caminho das imagens nos Parâmetros Financeiro!"));
    c.CodigoAgencia = agencia.Texto(QStringLiteral("CODIGO_AGENCIA_DEFAULT"));
    // The check digit is optional: agency 1234 with digit 5 gives "1234-5", with a blank digit
    // just "1234", without a dangling hyphen.
    if (!agencia.Texto(QStringLiteral("DIGITO_AGENCIA_DEFAULT")).trimmed().isEmpty())
        c.CodigoAgencia += QLatin1Char('-') + agencia.Texto(QStringLiteral("DIGITO_AGENCIA_DEFAULT"));
    c.NumeroContaCorrente = titulo.Texto(QStringLiteral("conta_corrente_default")) + QLatin1Char('-')
                            + titulo.Texto(QStringLiteral("digito_conta_corrente_default"));
    c.CodigoCedente = titulo.Texto(QStringLiteral("CODIGO_CEDENTE_FORMATADO")).trimmed();
    c.InicioNossoNumero = QStringLiteral("1");
    c.FimNossoNumero = QStringLiteral("4");
    c.ProximoNossoNumero = QStringLiteral("2");
    // The component's mail is never used (no document is e-mailed); its settings are the installation's.
    c.SmtpServidor = InstallationSetting(QStringLiteral("COBREBEMX_SMTP_SERVIDOR"));
    // A port setting that is empty or not a number becomes 0, because toInt raises nothing.
    c.SmtpPorta = InstallationSetting(QStringLiteral("COBREBEMX_SMTP_PORTA")).toInt();
    c.SmtpUsuario = InstallationSetting(QStringLiteral("COBREBEMX_SMTP_USUARIO"));
    c.SmtpSenha = InstallationSetting(QStringLiteral("COBREBEMX_SMTP_SENHA"));
    c.URLImagensCodigoBarras = InstallationSetting(QStringLiteral("COBREBEMX_URL_IMAGENS"));
    c.URLLogotipo = InstallationSetting(QStringLiteral("COBREBEMX_URL_LOGOTIPO"));
    c.Assunto = QStringLiteral("Boleto de Cobrança");
    c.EmailFromEndereco = titulo.Texto(QStringLiteral("EMAIL_FINANCEIRO"));
    c.EmailFromNome = titulo.Texto(QStringLiteral("NOME_EMPRESA"));
    c.FormaEnvio = 0;
    QString caminho = p.CaminhoImagens.AsString();
    // The separator is added when it is missing, so a folder stored with or without its final
    // backslash gives the same logo path. The path stays in Windows form here;
    // RenderizarBoletoComponente turns the slashes when it loads the file.
    if (!caminho.endsWith(QLatin1Char('\\')))
        caminho += QLatin1Char('\\');
    c.CaminhoImagensCodigoBarras = caminho;
    c.ArquivoLogotipo = caminho + QStringLiteral("BannerCBX.gif");
    // In millimetres as the renderer uses it: added to its base of 10, it makes a top margin of
    // 13.
    c.MargemSuperior = 3;
    c.MascaraNossoNumero = nossoNumero.size();

    c.DocumentosCobranca.clear();
    // A bank with a null or an empty template gets the built-in layout. HtmlBoletoComponente
    // chooses by comparing LayoutBoleto with "PadraoReciboPersonalizado", so that text must stay
    // the same in both places; with another name the template in HTMLReciboPersonalizado is
    // ignored.
    if (!p.HtmlTemplate.IsNull() && !p.HtmlTemplate.AsString().isEmpty()) {
        c.LayoutBoleto = QStringLiteral("PadraoReciboPersonalizado");
        c.HTMLReciboPersonalizado = p.HtmlTemplate.AsString();
    } else {
        c.LayoutBoleto = QStringLiteral("CarnetReciboTopo");
    }
    TDocumentoCobranca d;
    QString numero;
    // The slip shows the number as the file-name cleaner returns it, which can differ from the
    // title's own text.
    U_Rotinas_BD::LimpaNomeArquivo(titulo.Texto(QStringLiteral("numero_documento")), numero);
    d.NumeroDocumento = numero;
    d.NomeSacado = titulo.Texto(QStringLiteral("nome_cliente"));
    // Just one of the two fields is filled: "F" selects the CPF, and other values, an empty one
    // included, select the CNPJ. The built-in layout sets both tags side by side and relies on the
    // other being empty.
    if (titulo.Texto(QStringLiteral("tipo_inscricao")) != QLatin1String("F"))
        d.CNPJSacado = titulo.Texto(QStringLiteral("cnpj_cliente"));
    else
        d.CPFSacado = titulo.Texto(QStringLiteral("cnpj_cliente"));
    d.EnderecoSacado = titulo.Texto(QStringLiteral("endereco"));
    d.BairroSacado = titulo.Texto(QStringLiteral("bairro"));
    d.CidadeSacado = titulo.Texto(QStringLiteral("cidade"));
    d.EstadoSacado = titulo.Texto(QStringLiteral("uf"));
    d.CepSacado = titulo.Texto(QStringLiteral("cep"));
    d.DataDocumento = boletocomponente_local::data(p.Hoje);
    // Without a due date the text stays empty and the slip prints a blank, not the date that a
    // zero TDateTime would give.
    if (!titulo[QStringLiteral("data_vencimento")].IsNull())
        d.DataVencimento = boletocomponente_local::data(titulo[QStringLiteral("data_vencimento")].AsDateTime());
    d.DataProcessamento = boletocomponente_local::data(p.Hoje);
    d.ValorDocumento = titulo.Numero(QStringLiteral("valor"));
    // The interest as the company computes it: a value a day, or a daily percentage that the
    // slip keeps (it is not written over afterwards).
    if (p.Calculo_Mora != QLatin1String("METODO_C"))
        d.ValorJurosDiaAtraso = titulo.Numero(QStringLiteral("MORA_DIARIA"));
    else
        d.PercentualJurosDiaAtraso = titulo.Numero(QStringLiteral("MORA_DIARIA"));
    // METODO_A reads the fine as a percentage, other methods as an amount, and the field not
    // chosen keeps 0. With METODO_A and a fine of 2, the built-in layout prints "Multa: 2,00% (R$
    // 0,00)".
    if (p.Calculo_Multa != QLatin1String("METODO_A"))
        d.valorMultaAtraso = titulo.Numero(QStringLiteral("Multa"));
    else
        d.PercentualMultaAtraso = titulo.Numero(QStringLiteral("Multa"));
    // Both start at 0, so a title without an observation still reaches the discount test below
    // with abatimento at 0.
    int abatimento = 0, protesto = 0;
    QString texto;
    if (!observacao[QStringLiteral("OBSERVACAO_BOLETO")].IsNull())
        texto = boletos::ResolveObservacao(observacao.Texto(QStringLiteral("OBSERVACAO_BOLETO")), titulo, dados,
                                           int(observacao.Numero(QStringLiteral("GERAR_OBS_PADRAO_VARIAVEIS"))), 0, abatimento, protesto);
    // The discount is printed when the sales parameter is 1 and abatimento is still 0 after the
    // observation was resolved. A desconto_abatimento of 15 then shows as "15,00"; with abatimento
    // at 1 the slip shows "0,00".
    d.ValorDesconto = !p.DescontoAbatimentoBoleto.IsNull() && p.DescontoAbatimentoBoleto.AsFloat() == 1 && abatimento == 0
                          ? titulo.Numero(QStringLiteral("desconto_abatimento"))
                          : 0;
    d.ValorOutrosAcrescimos = 0;
    d.Demonstrativo.clear();
    d.InstrucoesCaixa = texto;
    d.EmailNome = d.NomeSacado;
    d.EmailEndereco.clear();
    d.Imprime = d.EnviaEmail = d.GravaRemessa = 0;
    d.NossoNumero = nossoNumero;
    // The mask is the length of this same number, so the comparison holds for a non-empty one: 11
    // digits give 11 < 12. The flag is for the component's document; HtmlBoletoComponente does not
    // read it and prints NossoNumero as it was given.
    if (!d.NossoNumero.isEmpty() && d.NossoNumero.size() < c.MascaraNossoNumero + 1)
        d.CalculaDacNossoNumero = true;
    bool ok = false;
    // The conversion serves the test alone. The printed number stays text, so leading zeros and
    // digits beyond a double's precision are kept. Empty, "123-4" and "000" are all refused.
    const double nn = d.NossoNumero.toDouble(&ok);
    if (d.NossoNumero.isEmpty() || !ok || nn == 0)
        throw Exception(QStringLiteral("Nosso Número em branco ou Inválido (") + d.NossoNumero + QStringLiteral(")"));
    c.DocumentosCobranca.push_back(d);
    return c;
}

// Takes the template, puts the escaped values in place of their tags, then the two image tags. It
// reads nothing but its arguments, and the images it names exist only once
// RenderizarBoletoComponente has registered them.
QString HtmlBoletoComponente(const TContaCorrenteComponente& c, const TDocumentoCobranca& d, const QString& linhaDigitavel)
{
    // The built-in layout is a plain char array with accented letters, so it has to be decoded as
    // UTF-8.
    QString html = c.LayoutBoleto == QLatin1String("PadraoReciboPersonalizado") ? c.HTMLReciboPersonalizado : QString::fromUtf8(boletocomponente_local::kLayoutPadrao);
    const QLocale br(QLocale::Portuguese, QLocale::Brazil);
    // Each row pairs a tag with its finished text, and a new tag needs just a row here. Matching
    // is case-sensitive, so valorMultaAtraso keeps its small first letter. Daily interest gets
    // four decimals because it is small: 0.0333 would shrink to "0,03" with two.
    const std::pair<const char*, QString> tags[] = {
        {"NomeSacado", d.NomeSacado},
        {"CNPJSacado", d.CNPJSacado},
        {"CPFSacado", d.CPFSacado},
        {"EnderecoSacado", d.EnderecoSacado},
        {"BairroSacado", d.BairroSacado},
        {"CidadeSacado", d.CidadeSacado},
        {"EstadoSacado", d.EstadoSacado},
        {"CepSacado", d.CepSacado},
        {"NumeroDocumento", d.NumeroDocumento},
        {"DataDocumento", d.DataDocumento},
        {"DataVencimento", d.DataVencimento},
        {"DataProcessamento", d.DataProcessamento},
        {"ValorDocumento", boletocomponente_local::moeda(d.ValorDocumento)},
        {"ValorJurosDiaAtraso", boletocomponente_local::moeda(d.ValorJurosDiaAtraso)},
        {"PercentualJurosDiaAtraso", br.toString(d.PercentualJurosDiaAtraso, 'f', 4)},
        {"valorMultaAtraso", boletocomponente_local::moeda(d.valorMultaAtraso)},
        {"PercentualMultaAtraso", br.toString(d.PercentualMultaAtraso, 'f', 2)},
        {"ValorDesconto", boletocomponente_local::moeda(d.ValorDesconto)},
        {"NossoNumero", d.NossoNumero},
        {"CodigoAgencia", c.CodigoAgencia},
        {"NumeroContaCorrente", c.NumeroContaCorrente},
        {"CodigoCedente", c.CodigoCedente},
        {"InstrucoesCaixa", d.InstrucoesCaixa},
        {"Demonstrativo", d.Demonstrativo},
        {"LinhaDigitavel", linhaDigitavel},
    };
    // Replaces each occurrence, as the built-in layout repeats tags such as [DataVencimento]. A
    // tag the template lacks changes nothing, and a bracketed name not in the list stays on the
    // slip as written.
    for (const auto& [tag, valor] : tags)
        html.replace(QLatin1Char('[') + QLatin1String(tag) + QLatin1Char(']'), boletocomponente_local::escapa(valor));
    // These two are markup, so they stay out of the loop above, whose escaping would print the img
    // elements as text. The src names must match the resources added in
    // RenderizarBoletoComponente.
    html.replace(QStringLiteral("[CodigoBarras]"), QStringLiteral("<img src=\"codigobarras\" width=\"420\" height=\"50\">"));
    html.replace(QStringLiteral("[Logotipo]"), QStringLiteral("<img src=\"logotipo\" height=\"40\">"));
    return html;
}

// The order matters: images are registered, then the HTML is set, then the page is measured and
// the document laid out on it, and last it is printed.
void RenderizarBoletoComponente(const TContaCorrenteComponente& c, const TDocumentoCobranca& d, const QString& linhaDigitavel,
                                const QString& codigoBarras, const QString& arquivoPDF)
{
    QTextDocument documento;
    documento.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("codigobarras")), boletocomponente_local::imagemCodigoBarras(codigoBarras));
    // The logo file is the component's (a Windows path of the images folder); one that cannot be
    // read leaves the image empty.
    QImage logo;
    logo.load(QString(c.ArquivoLogotipo).replace(QLatin1Char('\\'), QLatin1Char('/')));
    // The 1 x 1 white image keeps the name "logotipo" resolvable, so a missing logo does not stop
    // the slip.
    if (logo.isNull()) {
        logo = QImage(1, 1, QImage::Format_RGB32);
        logo.fill(Qt::white);
    }
    documento.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("logotipo")), logo);
    documento.setHtml(HtmlBoletoComponente(c, d, linhaDigitavel));
    QPdfWriter pdf(arquivoPDF);
    pdf.setPageSize(QPageSize(QPageSize::A4));
    // The writer and paintRectPixels below must use the same 96 dots per inch, so that a pixel of
    // the layout is a pixel of the page. A4 less two side margins of 10 mm leaves 190 mm, about
    // 718 pixels.
    pdf.setResolution(96);
    pdf.setPageMargins(QMarginsF(10, 10 + c.MargemSuperior, 10, 10), QPageLayout::Millimeter);
    // With an explicit page size Qt prints the pages as they were laid out; without one it would
    // paginate again and add margins of its own to those of the writer.
    documento.setPageSize(pdf.pageLayout().paintRectPixels(96).size());
    documento.print(&pdf);
    // print returns no result, so the presence of the file is what gets checked.
    if (!QFile::exists(arquivoPDF))
        throw Exception(QStringLiteral("Não foi possível gravar o boleto em ") + arquivoPDF);
}

} // namespace korvel::edoc
