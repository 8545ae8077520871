/*
 * Obtains a title's bank number from a database procedure and watches how much of the account's
 * number range is left. AtribuiNossoNumero is the full path: it loads the range, refuses when the
 * next number would pass the limit, has the number generated and then runs the check that shows
 * messages. TFaixaNossoNumero carries the counter, the limit and the names from the query to the
 * tests and the message texts. A range that is not found means no limit is applied.
 */
#include "edoc/boletos/U_NossoNumeroBoleto.h"

#include "boleto/U_MensagemNossoNumero.h"
#include "framework/core/unidade_trabalho.h"
#include "platform/core/exceptions.h"
#include "platform/data/database.h"
#include "platform/data/query.h"

#include <memory>

namespace korvel::edoc::boletos {

namespace {

const QString kSavepoint = QStringLiteral("NOSSO_NUMERO_TITULO");

// The cast to an integer prints every digit; QString::number on the double itself would turn
// 12345678 into 1.23457e+07.
QString Numero(double n) { return QString::number(qint64(n)); }

// Builds the text shared by the end and the warning messages. Numbering type B speaks of the range
// alone, and other types also name the account.
QString Mensagem(const TFaixaNossoNumero& f, double proximo, const QString& inicio, const QString& fimPorBanco,
                 const QString& fimPorConta)
{
    const QString x = f.TipoNumeracao == QLatin1String("B") ? fimPorBanco
                                                             : QStringLiteral("da conta corrente ") + f.NomeConta + QLatin1Char(' ') + fimPorConta;
    const QString cr = QStringLiteral("\r");
    return inicio + x + cr + QStringLiteral("Nosso-Número: ") + cr + QStringLiteral(" Atual  -> ") + Numero(proximo) + cr +
           QStringLiteral(" Limite -> ") + Numero(f.NossoNumeroFim) + cr + cr + QStringLiteral("Entre em contato com o Banco ") +
           f.NomeBanco + QStringLiteral(", para obter uma nova faixa.");
}

void Mostra(const QString& texto, const Variant& conta) { MostrarMensagemNossoNumero(texto, conta); }

} // namespace

TFaixaNossoNumero CarregaFaixaNossoNumero(const Variant& codigoBanco, const Variant& seqNumeroConta)
{
    // Type B takes the counter from the bank and type C from the account, with a Null type read as
    // B. A missing counter, or another type, gives 0. The limit comes from the account in both
    // cases.
    auto q = ConsultaBoleto(QStringLiteral(
        "SELECT /*PRG# 4405*/ NVL(B.TIPO_NUMERACAO_BOLETO, 'B') TIPO_NUMERACAO_BOLETO, "
        "       NVL(CASE NVL(B.TIPO_NUMERACAO_BOLETO, 'B') WHEN 'B' THEN B.NUMERO_BOLETO WHEN 'C' THEN CC.NUMERO_BOLETO END, 0) NUMERO_BOLETO, "
        "       B.NOME NOME_BANCO, CC.NUMERO_CONTA || '-' || CC.DIGITO || '(' || CC.NOME || ')' NOME_CONTA, "
        "       CC.NOSSO_NUMERO_INI, CC.NOSSO_NUMERO_FIM, CC.FLAG_MENSAGEM, CC.QUANTIDADE_RESTA_MSG "
        "  FROM KORVEL_FIN.BANCO B, KORVEL_FIN.AGENCIA AG, KORVEL_FIN.CONTA_CORRENTE CC "
        " WHERE AG.CODIGO_BANCO = B.CODIGO_BANCO AND CC.SEQUENCIAL_AGENCIA = AG.SEQUENCIAL_AGENCIA "
        "   AND B.CODIGO_BANCO = :CODIGO_BANCO AND CC.SEQUENCIAL_CONTA_CORRENTE = :SEQ_NUMERO_CONTA"));
    q->ParamByName(QStringLiteral("CODIGO_BANCO"))->SetValue(codigoBanco);
    q->ParamByName(QStringLiteral("SEQ_NUMERO_CONTA"))->SetValue(seqNumeroConta);
    q->Open();
    TFaixaNossoNumero f;
    // An account without a final number is reported as not found, so the callers apply no limit to
    // it.
    if (!q->IsEmpty() && !q->FieldByName(QStringLiteral("NOSSO_NUMERO_FIM"))->Value().IsNull()) {
        const auto v = [&](const char* c) { return q->FieldByName(QString::fromLatin1(c))->Value(); };
        f.Encontrada = true;
        f.TipoNumeracao = v("TIPO_NUMERACAO_BOLETO").AsString();
        f.NumeroBoleto = v("NUMERO_BOLETO").AsFloat();
        f.NossoNumeroFim = v("NOSSO_NUMERO_FIM").AsFloat();
        f.QuantidadeRestaMsg = v("QUANTIDADE_RESTA_MSG").AsFloat();
        f.FlagMensagem = int(v("FLAG_MENSAGEM").AsFloat());
        f.NomeBanco = VarToStr(v("NOME_BANCO"));
        f.NomeConta = VarToStr(v("NOME_CONTA"));
    }
    q->Close();
    return f;
}

QString MensagemFimFaixa(const TFaixaNossoNumero& f, double proximo)
{
    return Mensagem(f, proximo, QStringLiteral("A faixa de nosso-número "), QStringLiteral("acabou!"), QStringLiteral("acabou!"));
}

QString MensagemAvisoFaixa(const TFaixaNossoNumero& f, double proximo)
{
    return Mensagem(f, proximo, QStringLiteral("A faixa de nosso-número atual "), QStringLiteral("está acabando!!"),
                    QStringLiteral("está acabando!!"));
}

// Shows the message that fits the range and returns true when the next number is past the limit.
// With a limit of 100, a counter of 100 gives 101, the end message and true; a counter of 99 gives
// 100, the same message but false.
bool VerificaFaixaNossoNumero(const Variant& codigoBanco, const Variant& seqNumeroConta)
{
    bool resultado = false;
    try {
        const TFaixaNossoNumero f = CarregaFaixaNossoNumero(codigoBanco, seqNumeroConta);
        if (!f.Encontrada)
            return false;
        const double proximo = f.NumeroBoleto + 1;
        if (f.NossoNumeroFim <= proximo) {
            resultado = proximo > f.NossoNumeroFim;
            // The result is set before the message is shown, so an error while showing it does not
            // lose the answer.
            Mostra(MensagemFimFaixa(f, proximo), seqNumeroConta);
        } else if (f.NumeroBoleto + f.QuantidadeRestaMsg >= f.NossoNumeroFim && f.FlagMensagem == 1) {
            // With a limit of 100 and a margin of 20, the warning starts at counter 80, provided
            // FLAG_MENSAGEM is 1.
            Mostra(MensagemAvisoFaixa(f, proximo), seqNumeroConta);
        }
    } catch (const std::exception&) {
    }
    return resultado;
}

// Returns the title's number as text, or an empty text when the title does not exist. Errors of
// the procedure are not caught here.
QString GerarNossoNumero(const Variant& sequencialTituloReceber)
{
    TDatabase* db = TDatabase::FindDatabase(kDatabaseBoleto);
    if (!db)
        throw Exception(QStringLiteral("Conexão \"%1\" não encontrada").arg(kDatabaseBoleto));
    framework::UnidadeDeTrabalho(db, kSavepoint, [&] {
        auto q = ConsultaBoleto(QStringLiteral(
            "begin korvel_fin.pkg_titulo_receber.geranossonumero(:p_sequencial_titulo_receber); end;"));
        q->ParamByName(QStringLiteral("p_sequencial_titulo_receber"))->SetValue(sequencialTituloReceber);
        q->ExecSQL();
    });
    // The procedure is called with the title alone and hands nothing back, so the number is read
    // from the title's row once the unit of work is done.
    auto q = ConsultaBoleto(QStringLiteral(
        "SELECT NUMERO_TITULO_BANCO FROM KORVEL_FIN.TITULO_RECEBER WHERE SEQUENCIAL_TITULO_RECEBER = :T"));
    q->ParamByName(QStringLiteral("T"))->SetValue(sequencialTituloReceber);
    q->Open();
    const QString numero = q->IsEmpty() ? QString() : VarToStr(q->Fields(0)->Value());
    q->Close();
    return numero;
}

QString AtribuiNossoNumero(const Variant& titulo, const Variant& codigoBanco, const Variant& seqNumeroConta)
{
    const TFaixaNossoNumero f = CarregaFaixaNossoNumero(codigoBanco, seqNumeroConta);
    // Tested before generating, so a used-up range stops the title without calling the procedure.
    // The text travels in the exception instead of being shown here.
    if (f.Encontrada && f.NumeroBoleto + 1 > f.NossoNumeroFim)
        throw Exception(MensagemFimFaixa(f, f.NumeroBoleto + 1));
    const QString numero = GerarNossoNumero(titulo);
    // Loads the range again, so it sees the counter as it stands after the generation. Its result
    // is not needed: the number is already assigned and the call is made for its messages.
    VerificaFaixaNossoNumero(codigoBanco, seqNumeroConta);
    return numero;
}

} // namespace korvel::edoc::boletos
