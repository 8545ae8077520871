/*
 * Fills a bank payment slip (boleto) from database rows and returns the texts that are printed on
 * it. ComporBoleto clears the title object, takes the bank and method choices once into
 * TPassosComposicao, and passes that to a fixed sequence of steps. The steps write the title and
 * its parts through shared references, and some read what an earlier step left, so their order is
 * part of the logic. ResolveObservacao turns the markers of the configured observation into text
 * and reports which of two markers it met. The Carrega functions run the queries that give the
 * company, agency, observation and marker data the composition takes as arguments.
 */
#include "edoc/boletos/U_ComposicaoBoleto.h"

#include "boleto/beCodigoBarra.h"
#include "framework/text/U_Utilitarios_Texto.h"
#include "platform/core/datetime.h"
#include "platform/data/db.h"
#include "platform/data/query.h"

#include <QDateTime>
#include <memory>

namespace korvel::edoc::boletos {

namespace {

using namespace korvel::U_Utilitarios_Texto;


// A null value is formatted as zero, so with the pattern "####0.00" a missing fine prints as zero
// with two decimals instead of leaving its marker in the text.
QString Formata(const QString& formato, const Variant& v) { return FormatFloat(formato, v.IsNull() ? 0 : v.AsFloat()); }

// The field read as a number and written with the pattern, as the beneficiary codes are.
QString NumeroFormatado(const TLinhaBoleto& t, const QString& coluna, const QString& formato)
{
    return FormatFloat(formato, t.Numero(coluna));
}

// The conversion cuts the fraction off toward zero, so this suits flag and code columns, not
// amounts.
int Inteiro(const TLinhaBoleto& t, const QString& coluna) { return int(t.Numero(coluna)); }

// A null column becomes date zero, the same value ReiniciaBoleto uses for a date that is not set.
TDateTime Data(const TLinhaBoleto& t, const QString& coluna)
{
    const Variant v = t[coluna];
    return v.IsNull() ? TDateTime(0) : v.AsDateTime();
}

// Changes each character that Windows forbids in file names into a hyphen, so "123/4" becomes
// "123-4". The length stays the same, and two numbers that differ only in such characters come out
// equal.
QString DocumentoSemReservados(QString numero)
{
    for (QChar c : {u'"', u'*', u'/', u':', u'<', u'>', u'?', u'\\', u'|'})
        numero.replace(c, QLatin1Char('-'));
    return numero;
}

// Replaces every occurrence; a failure inside a step leaves that step's text as it was.
template <class F>
void Passo(QString& texto, F&& passo)
{
    // The step works on a copy that is assigned back only after it returns, so a step with several
    // replacements takes effect whole or not at all. Later steps still run after a failure. Only
    // the text is protected this way: variables a step changes through its captures are not
    // restored.
    QString copia = texto;
    try {
        passo(copia);
        texto = copia;
    } catch (const std::exception&) {
    }
}

// An empty result gives a default TLinhaBoleto instead of an error. The row is copied out before
// Close, while the query still stands on it.
TLinhaBoleto PrimeiraLinha(TQuery& q)
{
    q.Open();
    TLinhaBoleto linha;
    if (!q.IsEmpty())
        linha = TLinhaBoleto::DaLinhaAtual(q);
    q.Close();
    return linha;
}

} // namespace

// Puts back the default of every title field listed here, so a title object used for one slip
// carries nothing into the next. The beneficiary and remittance parts are replaced by new ones, so
// references into them must be taken after this call, as ComporBoleto does.
void ReiniciaBoleto(TbeTitulo& b)
{
    b.Cedente = TParte<TbeCedente>();
    b.Sacado = TbePessoa();
    b.Remessa = TParte<TbeDadosRemessa>();
    b.SeuNumero = TTextoTitulo();
    b.NossoNumero = TTextoTitulo();
    b.Carteira.clear();
    b.MotivoRejeicaoComando.clear();
    b.DataVencimento = b.DataCredito = 0;
    b.ValorDocumento = b.ValorDespesaCobranca = b.ValorAbatimento = b.ValorDesconto = b.ValorMoraJuros = 0;
    b.ValorIOF = b.ValorOutrasDespesas = b.ValorOutrosCreditos = 0;
    b.TipoOcorrencia = toRemessaRegistrar;
    // This kind stays on the slip unless PassosInstrucoes finds the species DM or DMI, or takes a
    // method branch that sets edFatura.
    b.EspecieDocumento = edRecibo;
}

// Each Passo replaces its own markers, so one unreadable column spoils only its own group. With
// gerar equal to 1 the deduction and protest markers become whole sentences, and with another
// value they become the bare amount or day count. The two output flags say whether those markers
// were in the text. Markers are matched with exact case and spelling.
QString ResolveObservacao(const QString& observacao, const TLinhaBoleto& t, const TDadosObservacao& dados,
                          int gerar, int opcaoValor, int& obsAbatimento, int& obsDiasProtesto)
{
    QString texto = observacao;
    obsAbatimento = 0;
    obsDiasProtesto = 0;
    Passo(texto, [&](QString& s) { s.replace(QStringLiteral("<numero nota>"), dados.NotaSaida); });
    Passo(texto, [&](QString& s) { s.replace(QStringLiteral("<numero pedido>"), dados.NumeroPedido); });
    Passo(texto, [&](QString& s) {
        s.replace(QStringLiteral("<codigo cliente>"), dados.CodigoCliente);
        s.replace(QStringLiteral("<codigo agente>"), dados.CodigoRepresentante);
    });
    Passo(texto, [&](QString& s) {
        const QString marca = QStringLiteral("<valor abatimento>");
        // This must be read before the replacement, since the marker is gone from the text
        // afterwards.
        const bool tinha = s.contains(marca);
        const double valor = t.Numero(QStringLiteral("desconto_abatimento"));
        QString novo;
        // With gerar 1 and a deduction of 12.5, the full sentence is written if opcaoValor is 0. A
        // zero deduction or another opcaoValor leaves novo empty, and the marker just disappears.
        if (gerar != 1)
            novo = FormatFloat(QStringLiteral(",0.00"), valor);
        else if (valor > 0 && opcaoValor == 0)
            novo = QStringLiteral(" Conceder Abatimento de R$") + FormatFloat(QStringLiteral(",0.00"), valor) +
                   QStringLiteral(" sobre o Valor do Título");
        s.replace(marca, novo);
        // The flag records that the marker was present, whatever text replaced it. PassosSacado
        // reads it to decide whether the deduction also goes into the remittance.
        obsAbatimento = tinha ? 1 : 0;
    });
    Passo(texto, [&](QString& s) { s.replace(QStringLiteral("<valor_multa>"), Formata(QStringLiteral("####0.00"), t[QStringLiteral("valor_multa")])); });
    Passo(texto, [&](QString& s) {
        const QString marca = QStringLiteral("<dias protesto>");
        const bool tinha = s.contains(marca);
        const double dias = t.Numero(QStringLiteral("dias_protesto"));
        QString novo;
        // Outside gerar 1 the column's text goes in unchanged. With gerar 1, a value of 5 gives
        // "Sujeito a Protesto após 5 dias do Vencimento", and zero days removes the marker without
        // a sentence.
        if (gerar != 1)
            novo = t.Texto(QStringLiteral("dias_protesto"));
        else if (dias > 0)
            novo = QStringLiteral("Sujeito a Protesto após ") + QString::number(qint64(dias)) + QStringLiteral(" dias do Vencimento");
        s.replace(marca, novo);
        obsDiasProtesto = tinha ? 1 : 0;
    });
    Passo(texto, [&](QString& s) {
        // Two columns serve three markers here: the amount comes from valor_multa, while "<multa>"
        // and "<percentual multa>" both come from multa.
        s.replace(QStringLiteral("<valor multa>"), Formata(QStringLiteral("####0.00"), t[QStringLiteral("valor_multa")]));
        s.replace(QStringLiteral("<multa>"), Formata(QStringLiteral("####0.00"), t[QStringLiteral("multa")]));
        s.replace(QStringLiteral("<percentual multa>"), Formata(QStringLiteral("####0.00"), t[QStringLiteral("multa")]));
    });
    Passo(texto, [&](QString& s) {
        s.replace(QStringLiteral("<valor mora diaria>"), Formata(QStringLiteral("####0.00"), t[QStringLiteral("mora_diaria")]));
        s.replace(QStringLiteral("<percentual mora diaria>"),
                  Formata(QStringLiteral("####0.00"), t[QStringLiteral("percentual_mora_diaria")]));
    });
    Passo(texto, [&](QString& s) {
        s.replace(QStringLiteral("<valor desconto>"), Formata(QStringLiteral("####0.00"), t[QStringLiteral("valor_desconto")]));
        s.replace(QStringLiteral("<percentual desconto>"), Formata(QStringLiteral("####0.00"), t[QStringLiteral("desconto")]));
    });
    Passo(texto, [&](QString& s) {
        // A null or empty date replaces the marker with nothing and is not converted, so no zero
        // date shows up in the text. The protest date below follows the same rule.
        const Variant d = t[QStringLiteral("data_desconto")];
        s.replace(QStringLiteral("<data desconto>"), d.IsNull() || d.AsString().isEmpty() ? QString() : FormatDateTime(QStringLiteral("dd/mm/yyyy"), d.AsDateTime()));
    });
    Passo(texto, [&](QString& s) {
        const Variant d = t[QStringLiteral("data_protesto")];
        s.replace(QStringLiteral("<data protesto>"), d.IsNull() || d.AsString().isEmpty() ? QString() : FormatDateTime(QStringLiteral("dd/mm/yyyy"), d.AsDateTime()));
    });
    return texto;
}

namespace {

// What every step of a composition reads: the title's row, the parameters, the beneficiary's and
// agency's rows, and the bank's choices taken once.
struct TPassosComposicao {
    // The reference members borrow ComporBoleto's arguments, its result and the title's parts, so
    // this struct must not outlive that call. It is filled by position in a braced list, so a new
    // or moved field needs the same change there.
    TbeTitulo& b;
    const TLinhaBoleto& t;
    const TParametrosComposicao& p;
    const TLinhaBoleto& ced;
    const TLinhaBoleto& ag;
    TComposicaoBoleto& saida;
    // The bank code of the title's row. It can differ from conta.Banco, which gets 237 for the
    // codes 107 and 741, so a test on one is not the same as a test on the other.
    int codigoBanco;
    QString metodo;
    // True when OpcaoValor is 2. The document value is still filled, but discount, deduction and
    // interest amounts stay at zero, the fine lines are left out and two closing notices are
    // added.
    bool semValores;
    QString bancoCorrespondente;
    // True for correspondent bank 320, which takes the beneficiary's data from the company row and
    // skips some of the instruction lines.
    bool correspondente320;
    TbeCedente& cedente;
    TbeContaBancaria& conta;
    TbeDadosRemessa& remessa;
};

// The place of payment, dates and kind of the remittance, the bank and the beneficiary.
void PassosRemessaECedente(TPassosComposicao& c)
{
    TbeTitulo& b = c.b;
    const TLinhaBoleto& t = c.t;
    const TParametrosComposicao& p = c.p;
    const TLinhaBoleto& ced = c.ced;
    const int codigoBanco = c.codigoBanco;
    TbeCedente& cedente = c.cedente;
    TbeContaBancaria& conta = c.conta;
    TbeDadosRemessa& remessa = c.remessa;
    // 1-2
    remessa.LocalPagamento = t.Texto(QStringLiteral("local_pagamento"));
    // Only a null column gets a default: a fixed sentence for bank 341 and the city of the title's
    // row for the others. Text that is present but empty is kept as it is.
    if (t[QStringLiteral("local_pagamento")].IsNull())
        remessa.LocalPagamento = codigoBanco == 341 ? QStringLiteral("APÓS O VENCIMENTO PAGUE SOMENTE NO ITAÚ")
                                                    : t.Texto(QStringLiteral("cidade"));
    cedente.LinhaDigitavelRecibPagador = t.Texto(QStringLiteral("linha_digitavel_recib_pagador"));
    b.DataVencimento = Data(t, QStringLiteral("DATA_VENCIMENTO"));
    remessa.DataJuliana = t.Texto(QStringLiteral("vencimento_juliano"));
    remessa.Parcela = t.Texto(QStringLiteral("parcela"));
    remessa.TipoIdentificadorBoleto = Inteiro(t, QStringLiteral("TIPO_IDENTIFICADOR_BOLETO"));
    remessa.CobrancaRegistrada = Inteiro(t, QStringLiteral("COBRANCA_REGISTRADA"));
    // 3
    conta.Banco.SetCodigo(codigoBanco == 107 || codigoBanco == 741 ? QStringLiteral("237") : QString::number(codigoBanco));
    // 4-5
    cedente.Nome = t.Texto(QStringLiteral("nome_cedente"));
    // The name on the title's row comes first, and the company's name fills in when it is empty.
    if (cedente.Nome.isEmpty())
        cedente.Nome = ced.Texto(QStringLiteral("CEDENTE"));
    // This comes after the fallback because, for bank 604 outside direct printing, the beneficiary
    // name replaces whatever was chosen above.
    if (codigoBanco == 604 && !p.ImpressaoDireta)
        cedente.Nome = t.Texto(QStringLiteral("nome_beneficiario"));
    if (Inteiro(t, QStringLiteral("IMPRIME_ENDERECO_CEDENTE")) == 1)
        cedente.Adicionais->EnderecoCedente = t.Texto(QStringLiteral("ENDERECO_CEDENTE"));
    cedente.IdentificacaoEmpresa = t.Texto(QStringLiteral("IDENTIFICACAO_EMPRESA_COBRANCA"));
    cedente.CodigoEmpresaBanco = t.Texto(QStringLiteral("CODIGO_EMPRESA_BANCO"));
}

// The beneficiary code, its digit and the agreement, as the bank and the printing way want them.
void PassosCodigoCedente(TPassosComposicao& c)
{
    const TLinhaBoleto& t = c.t;
    const TParametrosComposicao& p = c.p;
    const int codigoBanco = c.codigoBanco;
    TbeCedente& cedente = c.cedente;
    // 6-7
    const QString codigoCedente = t.Texto(QStringLiteral("CODIGO_CEDENTE"));
    // Direct printing is tested before the banks, so the columns particular to 707 and 224 are not
    // used there. The code is padded with zeros to nine digits, so 12345 becomes "000012345".
    if (p.ImpressaoDireta) {
        cedente.CodigoCedente = NumeroFormatado(t, QStringLiteral("CODIGO_CEDENTE"), QStringLiteral("000000000"));
        cedente.DigitoCodigoCedente = t.Texto(QStringLiteral("DIGITO_CEDENTE"));
        cedente.CodigoConvenio = t.Texto(QStringLiteral("CODIGO_EMPRESA_BANCO"));
    } else if (codigoBanco == 707) {
        cedente.CodigoCedente = NumeroFormatado(t, QStringLiteral("CODIGO_CEDENTE_DAYCOVAL"), QStringLiteral("000000000"));
        cedente.DigitoCodigoCedente = t.Texto(QStringLiteral("DIGITO_CEDENTE_DAYCOVAL"));
        cedente.CodigoConvenio = t.Texto(QStringLiteral("OPERACAO_DAYCOVAL"));
    } else if (codigoBanco == 224) {
        // Bank 224 shares only the agreement column with 707; its code and digit come from the
        // ordinary columns.
        cedente.CodigoCedente = NumeroFormatado(t, QStringLiteral("CODIGO_CEDENTE"), QStringLiteral("000000000"));
        cedente.DigitoCodigoCedente = t.Texto(QStringLiteral("DIGITO_CEDENTE"));
        cedente.CodigoConvenio = t.Texto(QStringLiteral("OPERACAO_DAYCOVAL"));
    } else {
        // The length is that of the column's text before formatting. For bank 33, "12345" becomes
        // "0012345", while the eight characters of "12345678" select the nine-digit pattern and
        // give "012345678".
        const bool sete = codigoBanco == 33 && codigoCedente.size() <= 7;
        cedente.CodigoCedente =
            NumeroFormatado(t, QStringLiteral("CODIGO_CEDENTE"), sete ? QStringLiteral("0000000") : QStringLiteral("000000000"));
        cedente.DigitoCodigoCedente = t.Texto(QStringLiteral("DIGITO_CEDENTE"));
        cedente.CodigoConvenio = t.Texto(QStringLiteral("CODIGO_EMPRESA_BANCO"));
    }
    // Measured on the raw text because the formatted code no longer shows its length: for bank
    // 104, "1234567" has already become "001234567". This flag is what keeps the fact that the
    // code had seven positions.
    cedente.Cedente7posicoes = !p.ImpressaoDireta && codigoBanco == 104 && codigoCedente.size() == 7;
}

// The account, the contract, a correspondent bank's beneficiary, the agency and what the slip keeps of it.
void PassosContaEAgencia(TPassosComposicao& c)
{
    const TLinhaBoleto& t = c.t;
    const TLinhaBoleto& ced = c.ced;
    const TLinhaBoleto& ag = c.ag;
    TComposicaoBoleto& saida = c.saida;
    const int codigoBanco = c.codigoBanco;
    const QString& bancoCorrespondente = c.bancoCorrespondente;
    const bool correspondente320 = c.correspondente320;
    TbeCedente& cedente = c.cedente;
    TbeContaBancaria& conta = c.conta;
    TbeDadosRemessa& remessa = c.remessa;
    // 8-9
    conta.NumeroConta = t.Texto(QStringLiteral("CONTA_CORRENTE_DEFAULT"));
    conta.DigitoConta = t.Texto(QStringLiteral("DIGITO_CONTA_CORRENTE_DEFAULT"));
    conta.TipoConta = t.Texto(QStringLiteral("TIPO_CONTA"));
    conta.BancoCorrespondente = bancoCorrespondente;
    conta.UsoBanco = t.Texto(QStringLiteral("USO_BANCO_COBRANCA"));
    conta.ImprimirDigitoBoleto = Inteiro(t, QStringLiteral("imprime_digito_verificador"));
    conta.CIP = t.Texto(QStringLiteral("CIP"));
    conta.NossoNumeroRegraPadrao = Inteiro(t, QStringLiteral("NOSSO_NUMERO_REGRA_PADRAO"));
    // A null responsibility counts as "B", while an empty text that is not null passes through.
    conta.BoletoResponsabilidade = t[QStringLiteral("boleto_responsabilidade")].IsNull()
                                       ? QStringLiteral("B") : t.Texto(QStringLiteral("boleto_responsabilidade"));
    // Only the exact text "S" means accepted; an empty value, a lower-case letter or another code
    // gives adNao.
    remessa.AceiteDocumento = t.Texto(QStringLiteral("aceite_cobranca")) == QLatin1String("S") ? adSim : adNao;
    // 10
    if (codigoBanco == 246 || codigoBanco == 643)
        cedente.CodigoConvenio = t.Texto(QStringLiteral("CODIGO_CONVENIO_PAGAMENTO"));
    if (codigoBanco == 453) {
        // The contract is cut from fixed positions counted from zero: "ABCD0112345678" gives type
        // "01", number "1234567" and digit "8". If the text is shorter, the parts past its end
        // come out short or empty.
        const QString id = t.Texto(QStringLiteral("identificacao_empresa_cobranca"));
        conta.TipoContrato = id.mid(4, 2);
        conta.NumeroContrato = id.mid(6, 7);
        conta.DigitoContrato = id.mid(13, 1);
    }
    // 11
    if (correspondente320) {
        // For correspondent 320 the name, registration number and address come from the company
        // row that CarregaDadosCedente reads. The postal code is cut to eight characters and the
        // state to two.
        cedente.Adicionais->RazaoSocial = ced.Texto(QStringLiteral("CEDENTE"));
        cedente.NumeroCPFCGC = FormataNumero15(ced.Texto(QStringLiteral("CGC")));
        TbeEndereco& e = *cedente.Endereco;
        e.Rua = ced.Texto(QStringLiteral("ENDERECO"));
        e.CEP = ced.Texto(QStringLiteral("CEP")).left(8);
        e.Bairro = ced.Texto(QStringLiteral("BAIRRO"));
        e.Cidade = ced.Texto(QStringLiteral("CIDADE"));
        e.Estado = ced.Texto(QStringLiteral("UF")).left(2);
    }
    // 12
    const int registrada = Inteiro(t, QStringLiteral("COBRANCA_REGISTRADA"));
    // Tests the code stored in conta.Banco, so PassosRemessaECedente must have run. The street
    // written here replaces the one set for correspondent 320 just above.
    if (conta.Banco.Codigo() == QLatin1String("399") && registrada == 0) {
        cedente.Endereco->Rua = t.Texto(QStringLiteral("endereco_cedente"));
        cedente.Endereco->Complemento = t.Texto(QStringLiteral("complemento_cedente"));
    }
    // 13
    conta.CodigoAgencia = ag.Texto(QStringLiteral("CODIGO_AGENCIA_DEFAULT"));
    conta.DigitoAgencia = ag.Texto(QStringLiteral("DIGITO_AGENCIA_DEFAULT"));
    conta.CodigoAgenciaCorrespondente = ag.Texto(QStringLiteral("CODIGO_AGENCIA_CORRESPONDENTE"));
    conta.DigitoAgenciaCorrespondente = ag.Texto(QStringLiteral("DIGITO_AGENCIA_CORRESPONDENTE"));
    conta.NumeroContaCorrespondente = ag.Texto(QStringLiteral("NUMERO_CONTA_CORRESPONDENTE"));
    conta.DigitoContaCorrespondente = ag.Texto(QStringLiteral("DIGITO_CONTA_CORRESPONDENTE"));
    conta.PostoAgencia = ag.Texto(QStringLiteral("POSTO_AGENCIA"));
    saida.V_PostoAgencia = conta.PostoAgencia;
    // Six values in a fixed order, where empty ones keep their place: agency 1234 with digit 5 and
    // no correspondent gives "1234|5||||". Whoever splits the text can rely on the positions.
    saida.V_DadosAgenciaBoleto = QStringList{conta.CodigoAgencia, conta.DigitoAgencia, conta.CodigoAgenciaCorrespondente,
                                             conta.DigitoAgenciaCorrespondente, conta.NumeroContaCorrespondente,
                                             conta.DigitoContaCorrespondente}.join(QLatin1Char('|'));
}

// The document, our number, the portfolio and the amounts.
void PassosDocumentoEValores(TPassosComposicao& c, const QString& nossoNumero)
{
    TbeTitulo& b = c.b;
    const TLinhaBoleto& t = c.t;
    const TParametrosComposicao& p = c.p;
    const int codigoBanco = c.codigoBanco;
    const QString& metodo = c.metodo;
    const bool semValores = c.semValores;
    TbeDadosRemessa& remessa = c.remessa;
    // 14
    const int registrada = Inteiro(t, QStringLiteral("COBRANCA_REGISTRADA"));
    remessa.DataDocumento = Data(t, QStringLiteral("DATA_EMISSAO"));
    remessa.NumeroDocumento = DocumentoSemReservados(t.Texto(QStringLiteral("NUMERO_TITULO")));
    // Taken from the clock at each composition, so composing the same title again changes this
    // value.
    remessa.DataProcessamento = ToDateTime(QDateTime::currentDateTime());
    b.NossoNumero = nossoNumero;
    // 15
    const int tipoCobrancaCarteira = Inteiro(t, QStringLiteral("TIPO_COBRANCA_CARTEIRA"));
    // A filled carteira_impressao is printed as it is, except for bank 741 and for bank 399 with
    // collection type 0 and a registration flag of 0 or 1. The branches further down apply only
    // when the column is null.
    if (!t[QStringLiteral("carteira_impressao")].IsNull()) {
        if (codigoBanco == 741)
            b.Carteira = QStringLiteral("19");
        else if (codigoBanco == 399 && registrada == 1 && tipoCobrancaCarteira == 0)
            b.Carteira = QStringLiteral("CSB");
        else if (codigoBanco == 399 && registrada == 0 && tipoCobrancaCarteira == 0)
            b.Carteira = QStringLiteral("CNR");
        else
            b.Carteira = t.Texto(QStringLiteral("carteira_impressao"));
    } else if (codigoBanco == 453) {
        b.Carteira = QStringLiteral("CS-46");
    } else if (codigoBanco == 422 && metodo == QLatin1String("METODO_H")) {
        b.Carteira = QStringLiteral("02");
    } else if (codigoBanco == 399) {
        // Without a print portfolio the collection type is not looked at, and a registration flag
        // other than 1 gives CNR. In the branch above, a flag that is neither 0 nor 1 prints the
        // column instead.
        b.Carteira = registrada == 1 ? QStringLiteral("CSB") : QStringLiteral("CNR");
    } else if (codigoBanco == 741) {
        b.Carteira = QStringLiteral("19");
    } else {
        b.Carteira = t.Texto(QStringLiteral("CARTEIRA"));
    }
    // 16-18
    const double valor = t.Numero(QStringLiteral("VALOR"));
    // Set before the semValores test, so the slip has its face value even when the other amounts
    // are held back.
    b.ValorDocumento = valor;
    if (!semValores) {
        // These three methods treat VALOR_DESCONTO as a deduction, and METODO_E alone also stores
        // its date. The other methods store the same column as a discount together with its date.
        if (metodo == QLatin1String("METODO_C") || metodo == QLatin1String("METODO_H") || metodo == QLatin1String("METODO_E")) {
            b.ValorAbatimento = t.Numero(QStringLiteral("VALOR_DESCONTO"));
            if (metodo == QLatin1String("METODO_E"))
                remessa.DataAbatimento = Data(t, QStringLiteral("DATA_DESCONTO"));
        } else {
            remessa.DataDesconto = Data(t, QStringLiteral("DATA_DESCONTO"));
            b.ValorDesconto = t.Numero(QStringLiteral("VALOR_DESCONTO"));
        }
        // Calculo_Mora is a separate setting from the billing method, though it uses the same kind
        // of text. With METODO_C the daily interest is a percentage, so 1000 at 0.2 gives 1000 *
        // 0.2 / 100 = 2. Otherwise the column is already the amount.
        b.ValorMoraJuros = p.Calculo_Mora == QLatin1String("METODO_C") ? valor * t.Numero(QStringLiteral("MORA_DIARIA")) / 100
                                                                        : t.Numero(QStringLiteral("MORA_DIARIA"));
    }
}

// The observation and the instruction lines of the bank, method and amounts; the resolved observation goes to obsResolvida.
QStringList PassosInstrucoes(TPassosComposicao& c, const TLinhaBoleto& obs, const TDadosObservacao& dadosObs, QString& obsResolvida)
{
    TbeTitulo& b = c.b;
    const TLinhaBoleto& t = c.t;
    const TParametrosComposicao& p = c.p;
    const TLinhaBoleto& ced = c.ced;
    TComposicaoBoleto& saida = c.saida;
    const int codigoBanco = c.codigoBanco;
    const QString& metodo = c.metodo;
    const bool semValores = c.semValores;
    const bool correspondente320 = c.correspondente320;
    TbeDadosRemessa& remessa = c.remessa;
    // The order of this list matters: when there is no observation to print, PassosSaida takes its
    // first eight entries, so a line added near the start can push a later one off the slip.
    QStringList instrucoes;
    // 19-20
    remessa.GeraObsevacaoPadraoVariaveis = 0;
    const Variant textoObs = obs[QStringLiteral("OBSERVACAO_BOLETO")];
    bool linhaObservacao = false;
    if (!textoObs.IsNull()) {
        if (!correspondente320)
            instrucoes << QStringLiteral("  ");
        const int gerar = Inteiro(obs, QStringLiteral("GERAR_OBS_PADRAO_VARIAVEIS"));
        remessa.GeraObsevacaoPadraoVariaveis = gerar;
        // Also fills the two flags in saida. PassosSacado needs the deduction flag, so this step
        // has to run before it.
        obsResolvida = ResolveObservacao(textoObs.AsString(), t, dadosObs, gerar, p.OpcaoValor,
                                         saida.ObservacaoValorAbatimento, saida.ObservacaoDiasProtesto);
        instrucoes << obsResolvida;
        linhaObservacao = true;
    }
    // Keeps the text as configured, with its markers still in place; the resolved text leaves
    // through obsResolvida.
    saida.V_ObservacaoBoleto = textoObs.IsNull() ? QString() : textoObs.AsString();
    // 21
    const QString especie = t.Texto(QStringLiteral("especie_boleto")).trimmed();
    // Other species keep the kind set by ReiniciaBoleto. The method branches below come later, so
    // where they set edFatura it wins over DM and DMI.
    if (especie == QLatin1String("DM"))
        b.EspecieDocumento = edDuplicataMercantil;
    else if (especie == QLatin1String("DMI"))
        b.EspecieDocumento = edDuplicataMercantialIndicacao;
    // 22
    const double valor = t.Numero(QStringLiteral("VALOR"));
    const QString multa = FloatToStr(t.Numero(QStringLiteral("MULTA")));
    if (metodo == QLatin1String("METODO_B") && Inteiro(t, QStringLiteral("EMPRESA_LOCAL")) == 1) {
        instrucoes << QStringLiteral("  ");
        // Values above 300 get five days before protest and the rest twenty, so exactly 300 gets
        // twenty. Direct printing leaves the protest line out.
        if (!p.ImpressaoDireta)
            instrucoes << (valor > 300 ? QStringLiteral("PROTESTAR APOS 05 DIAS CORRIDOS DO VENCIMENTO")
                                       : QStringLiteral("PROTESTAR APOS 20 DIAS CORRIDOS DO VENCIMENTO"))
                       << QStringLiteral("  ");
        instrucoes << QStringLiteral("C.N.P.J./CEDENTE - ") + ced.Texto(QStringLiteral("CGC")) << QStringLiteral("  ");
        // Outside correspondent 320, an observation has already added a blank line and its text.
        // These two blanks take their place, so the client and invoice line lands at the same
        // index either way.
        if (!linhaObservacao)
            instrucoes << QStringLiteral("  ") << QStringLiteral("  ");
        instrucoes << QStringLiteral("(") + t.Texto(QStringLiteral("codigo_cliente_representante")) + QStringLiteral(") (NF: ") +
                          FloatToStr(t.Numero(QStringLiteral("nota_saida"))) + QStringLiteral(")");
    } else if (metodo == QLatin1String("METODO_E") && !linhaObservacao) {
        if (codigoBanco == 453) {
            b.EspecieDocumento = edFatura;
            if (!semValores)
                instrucoes << QStringLiteral("Apos o vencimento cobrar ") + multa + QStringLiteral("%");
            instrucoes << QStringLiteral("Sujeito a protesto apos 05 dias do vencimento");
        } else if (!correspondente320) {
            // The kind is set before the printing way is tested, so bank 1 outside direct printing
            // still becomes edFatura though it receives no instruction lines.
            b.EspecieDocumento = edFatura;
            if (p.ImpressaoDireta) {
                if (!semValores)
                    instrucoes << QStringLiteral("Apos o vencimento cobrar ") + multa + QStringLiteral("%");
                if (saida.ObservacaoDiasProtesto == 0)
                    instrucoes << QStringLiteral("Sujeito a protesto apos 03 dias do vencimento");
                instrucoes << QStringLiteral("***Ordem de pagamento nao quita o boleto***");
            } else if (codigoBanco != 1) {
                if (!semValores)
                    instrucoes << QStringLiteral("Apos o vencimento cobrar ") + multa + QStringLiteral("%");
                instrucoes << QStringLiteral("***Ordem de pagamento nao quita o boleto***");
                if (saida.ObservacaoDiasProtesto == 0)
                    instrucoes << QStringLiteral("Sujeito a protesto apos 03 dias do vencimento");
            }
        }
    } else if (metodo == QLatin1String("METODO_H") && codigoBanco == 107) {
        b.EspecieDocumento = edFatura;
        // MULTA multiplies the document value directly and the result is printed as a daily amount
        // in currency, not as a percentage.
        if (!semValores)
            instrucoes << QStringLiteral("Após o vencimento cobrar R$") +
                              FormatFloat(QStringLiteral(",0.00"), valor * t.Numero(QStringLiteral("MULTA"))) +
                              QStringLiteral(" diários, referentes a mora.");
        instrucoes << QStringLiteral("Crédito empenhado ao banco BBM o pagamento somente pode ser feito por este boleto.");
    }
    // Independent of the method, so these notices close whatever list the branches above built.
    if (semValores)
        instrucoes << QStringLiteral("ESTE BOLETO DESTINA-SE A PAGAMENTO EXCLUSIVO ATÉ A DATA EXPRESSA NO CAMPO VENCIMENTO.")
                   << QStringLiteral("VALOR COBRADO ATUALIZADO COM JUROS, MULTA E DEDUÇÕES DEVIDOS.");
    // The remittance receives the complete lines; the limit of eight lines of 70 characters
    // applies only to the printed copy made in PassosSaida.
    remessa.Instrucoes = instrucoes;
    return instrucoes;
}

// The payer, the deduction, the guarantor and the delivery receipt.
void PassosSacado(TPassosComposicao& c)
{
    TbeTitulo& b = c.b;
    const TLinhaBoleto& t = c.t;
    const TParametrosComposicao& p = c.p;
    // Already holds the flags written by PassosInstrucoes. If the observation had the deduction
    // marker, DescontoAbatimento is set to zero below, so the deduction is not stated both in the
    // text and in its field.
    TComposicaoBoleto& saida = c.saida;
    // ImprimeComprovanteEntrega is written only when TemParametrosFinanceiro is set; otherwise it
    // keeps the value of a newly created remittance part.
    TbeDadosRemessa& remessa = c.remessa;
    // 23
    TbePessoa& sacado = b.Sacado;
    sacado.Nome = t.Texto(QStringLiteral("NOME_CLIENTE"));
    // Anything but "F", an empty type included, is treated as a company and has its number passed
    // through FormataNumero15. A person's number is stored as it comes from the row.
    if (t.Texto(QStringLiteral("TIPO_INSCRICAO")) != QLatin1String("F")) {
        sacado.TipoInscricao = tiPessoaJuridica;
        sacado.NumeroCPFCGC = FormataNumero15(t.Texto(QStringLiteral("CNPJ_CLIENTE")));
    } else {
        sacado.TipoInscricao = tiPessoaFisica;
        sacado.NumeroCPFCGC = t.Texto(QStringLiteral("CNPJ_CLIENTE"));
    }
    TbeEndereco& end = *sacado.Endereco;
    end.Rua = t.Texto(QStringLiteral("ENDERECO"));
    end.CEP = t.Texto(QStringLiteral("CEP")).left(8);
    end.Bairro = t.Texto(QStringLiteral("BAIRRO"));
    end.Cidade = t.Texto(QStringLiteral("CIDADE"));
    end.Estado = t.Texto(QStringLiteral("UF")).left(2);
    // 24
    remessa.DescontoAbatimento =
        (!p.DescontoAbatimentoBoleto.IsNull() && p.DescontoAbatimentoBoleto.AsFloat() == 1 && saida.ObservacaoValorAbatimento == 0)
            ? t.Numero(QStringLiteral("desconto_abatimento")) : 0;
    // 25
    if (!p.Banco_Correspondente.IsNull() || Inteiro(t, QStringLiteral("imprime_sacador_avalista")) == 1) {
        TbePessoa& avalista = *remessa.SacadoAvalista;
        avalista.Nome = t.Texto(QStringLiteral("sacador_avalista"));
        // Punctuation is removed so that the text can be read as a number. No digits at all gives
        // a number made only of zeros, and otherwise the zero pattern puts back the leading zeros
        // lost in the conversion.
        const QString digitos = SoNumeros(t.Texto(QStringLiteral("Sacador_Avalista_CNPJ")));
        avalista.NumeroCPFCGC = digitos.isEmpty() ? QStringLiteral("000000000000000")
                                                  : FormatFloat(QStringLiteral("#00000000000000"), digitos.toDouble());
    }
    // 26
    if (p.TemParametrosFinanceiro)
        remessa.ImprimeComprovanteEntrega =
            !p.ImprimeComprovanteEntrega.IsNull() && p.ImprimeComprovanteEntrega.AsFloat() == 1 ? aSim : aNao;
}

// The typed line, the place of payment and the eight instruction lines the slip prints.
void PassosSaida(TPassosComposicao& c, const QString& obsResolvida, const QStringList& instrucoes)
{
    TbeTitulo& b = c.b;
    TComposicaoBoleto& saida = c.saida;
    TbeDadosRemessa& remessa = c.remessa;
    // 27
    saida.LinhaDigitavel = b.CodigoBarra()->LinhaDigitavel();
    saida.LocalPagamento = remessa.LocalPagamento.left(70);
    // An observation that is not blank supplies the printed lines alone, and the instruction list
    // then reaches only the remittance.
    if (!obsResolvida.trimmed().isEmpty()) {
        QString resto = obsResolvida;
        resto.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        for (QString& linha : saida.Instrucoes) {
            // Each line takes the text up to the next full stop, so "Pagar no banco. Nao dobrar."
            // gives "Pagar no banco." and "Nao dobrar.". When no full stop is left, the remaining
            // lines are cleared.
            const qsizetype ponto = resto.indexOf(QLatin1Char('.'));
            if (ponto < 0) {
                linha.clear();
                continue;
            }
            // Trimming comes before the cut, so the space after the previous full stop does not
            // use up one of the 70 characters. The whole sentence is then removed from resto, so
            // what passes 70 does not run on into the next line.
            linha = resto.left(ponto + 1).trimmed().left(70);
            resto.remove(0, ponto + 1);
        }
    } else {
        // Bounded by both sizes, so a short list leaves the remaining lines at their initial
        // value.
        for (int i = 0; i < 8 && i < instrucoes.size(); ++i)
            saida.Instrucoes[size_t(i)] = instrucoes[i].left(70);
    }
}

} // namespace

// Everything the title held in the fields that ReiniciaBoleto clears is lost, so the caller must
// not rely on values set there before. The rows and the number are only read; the result carries
// the printed texts and the observation flags.
TComposicaoBoleto ComporBoleto(TbeTitulo& b, const TLinhaBoleto& t, const QString& nossoNumero,
                               const TParametrosComposicao& p, const TLinhaBoleto& ced, const TLinhaBoleto& ag,
                               const TLinhaBoleto& obs, const TDadosObservacao& dadosObs)
{
    TComposicaoBoleto saida;
    ReiniciaBoleto(b);
    const int codigoBanco = Inteiro(t, QStringLiteral("codigo_banco"));
    const QString metodo = p.Metodo_Faturamento;
    const bool semValores = p.OpcaoValor == 2;
    // The number is reduced to whole digits, so a numeric 320 compares equal to the text "320"
    // whatever its decimals looked like. A null correspondent gives an empty string.
    const QString bancoCorrespondente =
        p.Banco_Correspondente.IsNull() ? QString()
                                        : QString::number(qint64(TLinhaBoleto::NumeroDe(p.Banco_Correspondente)));
    const bool correspondente320 = bancoCorrespondente == QLatin1String("320");
    // Taken after ReiniciaBoleto, which replaces the parts these references point into.
    TbeCedente& cedente = *b.Cedente;
    TbeContaBancaria& conta = *cedente.ContaBancaria;
    TbeDadosRemessa& remessa = *b.Remessa;

    TPassosComposicao c{b, t, p, ced, ag, saida, codigoBanco, metodo, semValores, bancoCorrespondente, correspondente320, cedente, conta, remessa};
    PassosRemessaECedente(c);
    PassosCodigoCedente(c);
    // Follows PassosCodigoCedente because banks 246 and 643 replace the agreement code set there
    // with the payment agreement.
    PassosContaEAgencia(c);
    PassosDocumentoEValores(c, nossoNumero);
    QString obsResolvida;
    const QStringList instrucoes = PassosInstrucoes(c, obs, dadosObs, obsResolvida);
    PassosSacado(c);
    // Comes last because the typed line is read from the title's bar code, and by now the bank,
    // account, number, portfolio, due date and value are filled in.
    PassosSaida(c, obsResolvida, instrucoes);
    return saida;
}

// Under METODO_E, companies 1 and 2 are read as 3 and 4, and the other codes stand for themselves.
// If the configuration table has no row, the inner query yields null, no company matches and the
// result is an empty row.
TLinhaBoleto CarregaDadosCedente(const Variant& empresa)
{
    auto q = ConsultaBoleto(QStringLiteral(
        "SELECT E.RAZAO_SOCIAL CEDENTE, E.CGC, E.ENDERECO, E.CEP, E.BAIRRO, E.CIDADE, E.UF FROM KORVEL_FIS.EMPRESA E "
        " WHERE E.CODIGO_EMPRESA = (SELECT CASE WHEN C.CALCULO_FATURAMENTO = 'METODO_E' AND :EMPRESA = 1 THEN 3 "
        "                                       WHEN C.CALCULO_FATURAMENTO = 'METODO_E' AND :EMPRESA = 2 THEN 4 "
        "                                       ELSE :EMPRESA END FROM KORVEL.CONFIG_KORVEL C WHERE ROWNUM = 1)"));
    q->ParamByName(QStringLiteral("EMPRESA"))->SetValue(empresa);
    return PrimeiraLinha(*q);
}

// Merges two accounts into one row: each half of the union leaves the other's columns null, and
// MAX keeps the filled value. POSTO_AGENCIA comes from both halves, so the greater one wins. An
// aggregate without grouping returns a row even when neither account exists, with nulls in it. The
// outer join keeps an account that has no agency.
TLinhaBoleto CarregaAgenciaBoleto(const Variant& seqDefault, const Variant& seqCorrespondente)
{
    auto q = ConsultaBoleto(QStringLiteral(
        "SELECT MAX(CODIGO_AGENCIA_DEFAULT) CODIGO_AGENCIA_DEFAULT, MAX(DIGITO_AGENCIA_DEFAULT) DIGITO_AGENCIA_DEFAULT, "
        "       MAX(NUMERO_CONTA_DEFAULT) NUMERO_CONTA_DEFAULT, MAX(DIGITO_CONTA_DEFAULT) DIGITO_CONTA_DEFAULT, "
        "       MAX(PREFIXO_BOLETO_DEFAULT) PREFIXO_BOLETO_DEFAULT, "
        "       MAX(CODIGO_AGENCIA_CORRESPONDENTE) CODIGO_AGENCIA_CORRESPONDENTE, "
        "       MAX(DIGITO_AGENCIA_CORRESPONDENTE) DIGITO_AGENCIA_CORRESPONDENTE, "
        "       MAX(NUMERO_CONTA_CORRESPONDENTE) NUMERO_CONTA_CORRESPONDENTE, "
        "       MAX(DIGITO_CONTA_CORRESPONDENTE) DIGITO_CONTA_CORRESPONDENTE, "
        "       MAX(PREFIXO_BOLETO_CORRESPONDENTE) PREFIXO_BOLETO_CORRESPONDENTE, MAX(POSTO_AGENCIA) POSTO_AGENCIA "
        "  FROM (SELECT A.CODIGO_AGENCIA CODIGO_AGENCIA_DEFAULT, A.DIGITO_AGENCIA DIGITO_AGENCIA_DEFAULT, "
        "               C.NUMERO_CONTA NUMERO_CONTA_DEFAULT, C.DIGITO DIGITO_CONTA_DEFAULT, C.PREFIXO_BOLETO PREFIXO_BOLETO_DEFAULT, "
        "               NULL CODIGO_AGENCIA_CORRESPONDENTE, NULL DIGITO_AGENCIA_CORRESPONDENTE, NULL NUMERO_CONTA_CORRESPONDENTE, "
        "               NULL DIGITO_CONTA_CORRESPONDENTE, NULL PREFIXO_BOLETO_CORRESPONDENTE, C.POSTO_AGENCIA "
        "          FROM KORVEL_FIN.CONTA_CORRENTE C, KORVEL_FIN.AGENCIA A "
        "         WHERE C.SEQUENCIAL_AGENCIA = A.SEQUENCIAL_AGENCIA(+) AND C.SEQUENCIAL_CONTA_CORRENTE = :SEQUENCIAL_CONTA_CORRENTE "
        "        UNION ALL "
        "        SELECT NULL, NULL, NULL, NULL, NULL, A.CODIGO_AGENCIA, A.DIGITO_AGENCIA, C.NUMERO_CONTA, C.DIGITO, "
        "               C.PREFIXO_BOLETO, C.POSTO_AGENCIA "
        "          FROM KORVEL_FIN.CONTA_CORRENTE C, KORVEL_FIN.AGENCIA A "
        "         WHERE C.SEQUENCIAL_AGENCIA = A.SEQUENCIAL_AGENCIA(+) AND C.SEQUENCIAL_CONTA_CORRENTE = :SEQ_CONTA_CORRESPONDENTE)"));
    q->ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))->SetValue(seqDefault);
    q->ParamByName(QStringLiteral("SEQ_CONTA_CORRESPONDENTE"))->SetValue(seqCorrespondente);
    return PrimeiraLinha(*q);
}

// The account's own observation is used only when its flag is 1, and the bank's otherwise. The
// bank's text comes with the generation flag at 0, so ResolveObservacao writes bare values into
// it. The outer join keeps the bank's row when the account is not found.
TLinhaBoleto CarregaObservacaoBanco(const Variant& banco, const Variant& seqConta)
{
    auto q = ConsultaBoleto(QStringLiteral(
        "SELECT CASE WHEN C.UTILIZA_OBSERVACAO_BOLETO = 1 THEN C.OBSERVACAO_BOLETO ELSE B.OBSERVACAO_BOLETO END OBSERVACAO_BOLETO, "
        "       CASE WHEN C.UTILIZA_OBSERVACAO_BOLETO = 1 THEN NVL(C.GERAR_OBS_PADRAO_VARIAVEIS, 0) ELSE 0 END GERAR_OBS_PADRAO_VARIAVEIS "
        "  FROM KORVEL_FIN.BANCO B, KORVEL_FIN.CONTA_CORRENTE C "
        " WHERE B.CODIGO_BANCO = :BANCO AND C.SEQUENCIAL_CONTA_CORRENTE(+) = :SEQUENCIAL_CONTA_CORRENTE"));
    q->ParamByName(QStringLiteral("BANCO"))->SetValue(banco);
    q->ParamByName(QStringLiteral("SEQUENCIAL_CONTA_CORRENTE"))->SetValue(seqConta);
    return PrimeiraLinha(*q);
}

TDadosObservacao CarregaDadosObservacao(const Variant& titulo)
{
    TDadosObservacao d;
    // Runs one lookup on its own, so a failing query gives an empty text and the others still run;
    // the matching marker then disappears from the observation. Each SQL passed in must bind the
    // title as T and name its result column V.
    const auto valor = [&](const QString& sql) {
        try {
            auto q = ConsultaBoleto(sql);
            q->ParamByName(QStringLiteral("T"))->SetValue(titulo);
            const TLinhaBoleto l = PrimeiraLinha(*q);
            return l.Texto(QStringLiteral("V"));
        } catch (const std::exception&) {
            return QString();
        }
    };
    // A title can be linked to several invoices, and MIN settles on the smallest number so that
    // one value comes back. With no link the aggregate still returns a row, holding null. The
    // order number below works the same way.
    d.NotaSaida = valor(QStringLiteral(
        "SELECT MIN(N.NOTA_SAIDA) V FROM KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVEL_MAT.NOTA_SAIDA N "
        " WHERE R.SEQUENCIAL_TITULO_RECEBER = :T AND N.SEQUENCIAL_NOTA_SAIDA = R.SEQUENCIAL_NOTA_SAIDA"));
    d.NumeroPedido = valor(QStringLiteral(
        "SELECT MIN(P.NUMERO_PEDIDO) V FROM KORVEL_FIN.RELACIONAMENTO_TITULO_RECEBER R, KORVEL_VEN.PEDIDO P "
        " WHERE R.SEQUENCIAL_TITULO_RECEBER = :T AND P.SEQUENCIAL_PEDIDO = R.SEQUENCIAL_PEDIDO"));
    d.CodigoCliente = valor(QStringLiteral("SELECT CODIGO_CLIENTE V FROM KORVEL_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T"));
    d.CodigoRepresentante =
        valor(QStringLiteral("SELECT CODIGO_REPRESENTANTE V FROM KORVEL_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T"));
    return d;
}

} // namespace korvel::edoc::boletos
