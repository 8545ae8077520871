/*
 * Prepares receivable titles for the PlugBoleto service and hands them over.
 * RegistraBoletosPlugBoleto drives the run: it has GeraNossoNumerosRegistro try to draw the
 * missing numbers, rereads the dataset, logs the failures and sends the rows that pass a filter.
 * NossoNumeroAusente decides both which titles need a number and which are held back, so the two
 * steps agree on what counts as missing. RetornaTipoRemessaPlugBoleto stands apart as a lookup on
 * the account.
 */
#include "edoc/boletos/U_RegistroBoletos.h"

#include "edoc/boletos/U_LinhaBoleto.h"
#include "edoc/boletos/U_NossoNumeroBoleto.h"
#include "integrations/PlugBoleto.Client.h"
#include "platform/data/query.h"
#include "platform/ui/controls.h"

#include <QColor>

namespace korvel::edoc::boletos {

QString RetornaTipoRemessaPlugBoleto(const Variant& conta)
{
    auto q = ConsultaBoleto(QStringLiteral(
        "SELECT CT.TIPO_REMESSA FROM KORVEL_FIN.CONTA_CORRENTE CT WHERE CT.SEQUENCIAL_CONTA_CORRENTE = :SEQ_CC"));
    q->ParamByName(QStringLiteral("SEQ_CC"))->SetValue(conta);
    q->Open();
    const QString tipo = q->IsEmpty() ? QString() : VarToStr(q->Fields(0)->Value()).trimmed();
    q->Close();
    return tipo.isEmpty() ? QStringLiteral("SM") : tipo;
}

bool NossoNumeroAusente(const Variant& n)
{
    if (n.IsNull())
        return true;
    const QString t = n.AsString().trimmed();
    return t.isEmpty() || t == QLatin1String(".");
}

bool gerarNossoNumeroTitulo(const Variant& titulo, QString& erro)
{
    // Turns the exception into a false result, so one title that fails does not stop the loop over
    // the others.
    try {
        GerarNossoNumero(titulo);
        return true;
    } catch (const std::exception& e) {
        erro = QString::fromUtf8(e.what());
        return false;
    }
}

QList<TNossoNumeroNaoGerado> GeraNossoNumerosRegistro(TDataSet& titulos)
{
    QList<TNossoNumeroNaoGerado> falhas;
    // Walks the cursor to the end and leaves it there. The rows keep the values read before the
    // drawing, so the caller must reopen the dataset to see the new numbers.
    for (titulos.First(); !titulos.Eof(); titulos.Next()) {
        if (!NossoNumeroAusente(titulos.FieldValues(QStringLiteral("NUMERO_TITULO_BANCO"))))
            continue;
        const Variant seq = titulos.FieldValues(QStringLiteral("SEQUENCIAL_TITULO_RECEBER"));
        QString erro;
        if (!gerarNossoNumeroTitulo(seq, erro)) {
            const TField* numero = titulos.FindField(QStringLiteral("NUMERO_TITULO"));
            falhas << TNossoNumeroNaoGerado{seq, numero ? VarToStr(numero->Value()) : QString(), erro};
        }
    }
    return falhas;
}

void RegistraBoletosPlugBoleto(TQuery& titulos, TDataSet& observacao, ui::TRichEdit* log)
{
    if (!titulos.Active())
        titulos.Open();
    const QList<TNossoNumeroNaoGerado> falhas = GeraNossoNumerosRegistro(titulos);
    // The filter below tests NUMERO_TITULO_BANCO in the loaded rows; without this reread, titles
    // numbered a moment ago would still look unnumbered and be left out.
    titulos.Close();
    titulos.Open();
    for (const TNossoNumeroNaoGerado& f : falhas)
        PlugBoleto::AdicionaLinhaLog(log,
                                     QStringLiteral("Boleto do título %1 não foi incluído: o nosso número não foi gerado. %2")
                                         .arg(f.NumeroTitulo.isEmpty() ? VarToStr(f.SequencialTituloReceber) : f.NumeroTitulo, f.Erro),
                                     QColor(Qt::red));
    // Whatever the drawing left without a number stays out of what is sent.
    titulos.SetOnFilterRecord([](TDataSet* ds, bool& aceita) {
        aceita = !NossoNumeroAusente(ds->FieldValues(QStringLiteral("NUMERO_TITULO_BANCO")));
    });
    titulos.SetFiltered(true);
    titulos.First();
    if (titulos.Eof()) {
        titulos.SetFiltered(false);
        return;
    }
    PlugBoleto::AdicionaLinhaLog(log, QStringLiteral("Incluindo Boletos no PlugBoleto. Por Favor, Aguarde..."), QColor(Qt::black));
    // The filter is lifted on success and on failure alike, so the caller gets its dataset back
    // with the held titles visible.
    try {
        PlugBoleto::IncluiBoletosPlugBoleto(titulos, observacao, log);
    } catch (...) {
        titulos.SetFiltered(false);
        throw;
    }
    titulos.SetFiltered(false);
}

} // namespace korvel::edoc::boletos
